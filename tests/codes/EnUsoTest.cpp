// Code-table routines over the management database: the code-in-use check,
// current-account applications, user conditions and pickers, extra fields,
// stored queries and the improvement check.
#include "BaseCodigos.h"
#include "codes/RutinasPelvorCuentas.h"
#include "codes/RutinasZebrioCampos.h"
#include "codes/RutinasZebrioCombosFijos.h"
#include "codes/RutinasZebrioEnUso.h"
#include "codes/RutinasZebrioSeleccion.h"
#include "codes/RutinasZebrioSelectores.h"
#include "codes/RutinasZebrioTextos.h"
#include "data/ConsultasSQL.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesMejoras.h"
#include "data/RutinasGeneralesUtilidades.h"
#include "platform/ControlesLista.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace RutinasZebrio;
using RutinasBaseDatos::Comillas;
namespace CI = ConstantesInicio;

namespace {

// A failed statement marks the test as failed and prints its SQL, but ends just this helper, not
// the test that called it.
void Sql(const QString& sql) { ASSERT_TRUE(CI::ConexionGestion->Execute(sql)) << sql.toStdString(); }

// Returns the first column of the first row, so the query must yield one; SELECT COUNT(*) does so
// even when nothing matches.
qint64 Contar(const QString& sql)
{
    Recordset rs;
    EXPECT_TRUE(RutinasBaseDatos::AbrirRecordset(rs, sql, CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion));
    const qint64 n = rs.Field(0).toLongLong();
    rs.Close();
    return n;
}

QStringList Items(const QWidget* w)
{
    QStringList r;
    for (int i = 0; i < Controles::CantidadItems(w); ++i) r << Controles::TextoItem(w, i);
    return r;
}

} // namespace

// Fixture for routines that take the names of their tables from global constants.
class Periferia : public BaseCodigos {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that the constants below have the last word.
        BaseCodigos::SetUp();
        // the program constants the start-up sets
        CI::TablaParametros = QStringLiteral("TABLAS");
        // The keys stored in these tests begin with this SI.
        CI::CodigoSistema = QStringLiteral("SI");
        CI::TablaIdioma = QStringLiteral("IDIOMAG");
        CI::TablaConsultasSQL = QStringLiteral("CONSULTASSQL");
        CI::TablaConsultasSQLUsuarios = QStringLiteral("CONSULTASSQLUSUARIOS");
        CI::CodigoAplicacion = QStringLiteral("Rivi12");
    }
};

// CodigoTablaEnUso returns true when the code is free and false when it is in use, in which case
// it also shows a box. The first four characters of the key choose which tables are searched.
EN_AMBOS_MOTORES(Periferia, CodeInUseWalksTheFamilyChain)
{
    // a presentation used only by a movement item: the article query counts 0, the second finds it
    Sql("INSERT INTO ARTICULO (NUMERO,PRESVENTA,PRESCOMPRA) VALUES ('A1','UN','UN')");
    Sql("INSERT INTO ITITEMS (CODMOV,NROCOMP,PRESENTA) VALUES ('IT','1','CJ')");
    EXPECT_FALSE(CodigoTablaEnUso("SI01", "CJ"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QString::fromUtf8("Eliminar Código"));
    EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8("El Código CJ está en uso, NO puede ser Eliminado."));
    EXPECT_FALSE(CodigoTablaEnUso("SI01", "UN"));
    EXPECT_TRUE(CodigoTablaEnUso("SI01", "BX"));
    EXPECT_TRUE(CodigoTablaEnUso("SI01", ""));   // NULL matches nothing

    // tax codes: the first letter picks the table, the rest is the code
    Sql("INSERT INTO ARTICULO (NUMERO,IMPUESTOS) VALUES ('A2','21')");
    // A21 looks for 21 among the articles and finds it in A2. P21 looks elsewhere for the same 21
    // and X has no table to look in, so both are free.
    EXPECT_FALSE(CodigoTablaEnUso("SI02", "A21"));
    EXPECT_TRUE(CodigoTablaEnUso("SI02", "P21"));
    EXPECT_TRUE(CodigoTablaEnUso("SI02", "X21"));

    // values: a code on fund movements only without bank is free
    Sql("INSERT INTO MOVFDOSI (CODIGO,NUMERO,CODCOMP,BANCO) VALUES ('I','1','EF',NULL)");
    EXPECT_TRUE(CodigoTablaEnUso("SI34", "EF"));
    Sql("INSERT INTO MOVFDOSI (CODIGO,NUMERO,CODCOMP,BANCO) VALUES ('I','2','EF','07')");
    // The same value now also appears with bank 07, and that one row is enough to block it.
    EXPECT_FALSE(CodigoTablaEnUso("SI34", "EF"));

    // the compound withholding query and a family without a chain
    Sql("INSERT INTO PROVRETEN (PROVEEDOR,ENTREGA,JURISDICCION,CODIGO) VALUES ('P1','01','BA','G')");
    // BAG joins the jurisdiction BA and the code G. BAS shares the jurisdiction alone, so it is
    // free.
    EXPECT_FALSE(CodigoTablaEnUso("SI53", "BAG"));
    EXPECT_TRUE(CodigoTablaEnUso("SI53", "BAS"));
    EXPECT_TRUE(CodigoTablaEnUso("SI05", "01"));
    // One box for each refusal: CJ, UN, A21, EF and BAG.
    EXPECT_EQ(ui().cajas.size(), 5u);
}

// A supplier voucher passes CuentaMovimientosVigentes when it is not cancelled itself and its
// applications are all cancelled. The routine compares the two counts, which the remarks beside
// the calls give.
EN_AMBOS_MOTORES(Periferia, AppliedVouchersAndFiscalMark)
{
    // Must match the thirteen zeros in the last CTAPRO row, which stand for no application.
    RutinasGenerales::AplicadoVacio = QStringLiteral("0000000000000");
    Sql("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,FISCAL) VALUES ('P1','100','FC',' C ')");
    Sql("INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO,FECANULACION) VALUES ('P1','200','FC',"
        + RutinasBaseDatos::FechaSQL(45000) + ")");
    // Opens the voucher and hands over its current row. CODIGO is selected a second time as
    // CODCABEZA, the name the application rows use. The answer is kept in r so that the recordset
    // can be closed before returning.
    auto vigentes = [](const QString& nro) {
        Recordset rs;
        EXPECT_TRUE(RutinasBaseDatos::AbrirRecordset(
            rs, "SELECT PROVEEDOR,NROINTERNO,CODIGO,CODIGO AS CODCABEZA,FECANULACION FROM CTAPROCOMP WHERE NROINTERNO='" + nro + "'",
            CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion));
        const bool r = RutinasPelvor::CuentaMovimientosVigentes("p", "N", rs);
        rs.Close();
        return r;
    };
    EXPECT_TRUE(vigentes("100"));    // 0 = 0
    EXPECT_FALSE(vigentes("200"));   // cancelled voucher
    // The voucher exists but has no row in CTAPRO yet, and that is what this function looks for.
    EXPECT_FALSE(RutinasPelvor::ExisteMovimientoCuenta("P", "P1", "100", "FC"));
    Sql("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,FECANULACION) VALUES "
        "('P1','100','FC','0000000000009','OP'," + RutinasBaseDatos::FechaSQL(45000) + ")");
    EXPECT_TRUE(vigentes("100"));    // 1 = 1
    // An application that is not cancelled: two in total against one cancelled.
    Sql("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD) VALUES ('P1','100','FC','0000000000010','OP')");
    // APLICADO equals AplicadoVacio, so this row is left out and the total stays at 2 instead of
    // 3.
    Sql("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD) VALUES ('P1','100','FC','0000000000000','FC')");
    EXPECT_FALSE(vigentes("100"));   // 2 != 1
    EXPECT_TRUE(RutinasPelvor::ExisteMovimientoCuenta("P", "P1", "100", "FC"));
    // The column holds " C " and comes back trimmed; a voucher that does not exist gives an empty
    // string.
    EXPECT_EQ(RutinasPelvor::LeerFiscalComprobanteProveedor("P1", "100", "FC"), "C");
    EXPECT_EQ(RutinasPelvor::LeerFiscalComprobanteProveedor("P1", "999", "FC"), "");
}

// Tests the SQL conditions and the lists that depend on a user's departments and sectors, then
// buyers and values by code.
EN_AMBOS_MOTORES(Periferia, UserConditionsAndPickers)
{
    Usuario("ANA");
    // The user has no rows yet. An IN list needs at least one value, so a filler keeps the
    // condition valid.
    EXPECT_EQ(CondicionDepartamentosUsuario("ANA", "DEP", ""), "DEP IN ('xz')");
    Sql("INSERT INTO RUDITEMS (USUARIO,DEPARTAMENTO,SECTOR) VALUES ('ANA','D2','S1')");
    Sql("INSERT INTO RUDITEMS (USUARIO,DEPARTAMENTO,SECTOR) VALUES ('ANA','D1','S2')");
    // Repeats D1 and S1, so the conditions below must list each value once, in ascending order.
    Sql("INSERT INTO RUDITEMS (USUARIO,DEPARTAMENTO,SECTOR) VALUES ('ANA','D1','S1')");
    EXPECT_EQ(CondicionDepartamentosUsuario("ANA", "DEP", ""), "DEP IN (" + Comillas("D1") + "," + Comillas("D2") + ")");
    // The user is trimmed before the search, and the third argument is put in front of each
    // sector: S1 becomes XS1.
    EXPECT_EQ(CondicionSectoresUsuario(" ANA ", "SEC", "X"), "SEC IN (" + Comillas("XS1") + "," + Comillas("XS2") + ")");
    Sql("INSERT INTO TABLAS (CLAVE,ALFA01) VALUES ('SI781D1','Ventas')");
    Sql("INSERT INTO TABLAS (CLAVE,ALFA01) VALUES ('SI781D2','Compras')");
    Sql("INSERT INTO TABLAS (CLAVE,ALFA01) VALUES ('SI751S1','Caja')");
    QComboBox c;
    CargaComboDepartamentosUsuario(&c, "ANA");
    EXPECT_EQ(Items(&c), QStringList({"D1;Ventas", "D2;Compras"}));
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.currentIndex(), 0);
    // an apostrophe in the user goes through the literal routine
    CargaComboDepartamentosUsuario(&c, "O'BRIEN");
    EXPECT_EQ(c.count(), 0);
    EXPECT_TRUE(ui().cajas.empty());
    CargaComboSectoresUsuario(&c, "ANA", "D1");
    // In D1 the user has S1 and S2, but SI751 describes S1 alone, so S2 gets no item.
    EXPECT_EQ(Items(&c), QStringList({"S1;Caja"}));

    // buyers: the article's own and the ones for every article
    Fila("SI811C1", "");
    Sql("UPDATE TABLAS SET ALFA01='JUAN',ALFA02='N' WHERE CLAVE='SI811C1'");
    Fila("SI811C2", "");
    Sql("UPDATE TABLAS SET ALFA01='LUIS',ALFA02='S' WHERE CLAVE='SI811C2'");
    Sql("INSERT INTO RCAITEMS (COMPRADOR,ARTICULO) VALUES ('C1','A1')");
    // C1 is tied to article A1 in RCAITEMS; C2 comes from its S in ALFA02. With a blank article
    // just C2 remains.
    CargaComboCompradores(&c, "A1");
    EXPECT_EQ(Items(&c), QStringList({"C1;JUAN", "C2;LUIS"}));
    CargaComboCompradores(&c, " ");
    EXPECT_EQ(Items(&c), QStringList({"C2;LUIS"}));

    // numbers per code and the longest instalment
    Fila("SI991A01", Texto({{5, "A"}, {6, "01"}, {8, "07"}}));
    Fila("SI991A02", Texto({{5, "A"}, {6, "02"}, {8, "09"}}));
    Fila("SI991A03", Texto({{5, "A"}, {6, "03"}, {8, "11"}}));
    // Filled with -1 so that untouched slots can be recognised.
    QVector<qint16> valores(5, -1);
    // The number at 6 is the index and the value at 8 is what gets stored: 01 puts 7 in slot 1 and
    // 02 puts 9 in slot 2. Number 03 is not in "0102", so its 11 is not stored.
    LeeValoresPorCodigo("SI991", "0102", valores);
    EXPECT_EQ(valores, QVector<qint16>({-1, 7, 9, -1, -1}));
}

// Extra fields are defined by rows whose kind is at position 21. Each slot has a label and one
// control per kind, and the kind decides which control is shown.
EN_AMBOS_MOTORES(Periferia, ExtraFieldsFillFourSlots)
{
    // six definitions, one with a blank kind: four slots, in key order
    Fila("SI511C01", Texto({{1, "Color"}, {21, "A"}, {22, "10"}}));
    Fila("SI511C02", Texto({{1, "Nada"}, {21, " "}}));
    Fila("SI511C03", Texto({{1, "Alta"}, {21, "F"}}));
    Fila("SI511C04", Texto({{1, "Peso"}, {21, "N"}, {22, "05"}, {24, "03"}}));
    Fila("SI511C05", Texto({{1, "Activo"}, {21, "B"}}));
    Fila("SI511C06", Texto({{1, "Sexto"}, {21, "A"}}));
    // The widgets live in these arrays and the Ranuras below hold pointers to them, so the arrays
    // must outlast the calls.
    std::array<QLabel, 4> et;
    std::array<QLineEdit, 4> fe, tx, nu;
    std::array<QComboBox, 4> co;
    Ranuras e{&et[0], &et[1], &et[2], &et[3]}, f{&fe[0], &fe[1], &fe[2], &fe[3]}, t{&tx[0], &tx[1], &tx[2], &tx[3]},
        n{&nu[0], &nu[1], &nu[2], &nu[3]}, c{&co[0], &co[1], &co[2], &co[3]};
    for (auto* w : {&et[0], &et[1], &et[2], &et[3]}) w->hide();
    QVector<QString> tipos;
    // Starts at a value the routine cannot give with four slots, so the 3 checked below has to
    // come from the call.
    qint16 ultimo = 9;
    // C02 has a blank kind and takes no slot, so C01, C03, C04 and C05 fill slots 0 to 3. C06
    // finds none left.
    ConfiguraCamposAdicionales("C", e, f, t, n, c, tipos, ultimo);
    EXPECT_EQ(ultimo, 3);
    EXPECT_EQ(tipos, QVector<QString>({"A", "F", "N", "B"}));
    EXPECT_EQ(et[1].text(), "Alta");
    EXPECT_EQ(et[3].text(), "Activo");
    // A widget without a parent starts hidden, so this shows that the routine made the text
    // control visible.
    EXPECT_FALSE(tx[0].isHidden());
    EXPECT_EQ(tx[0].maxLength(), 10);
    EXPECT_FALSE(fe[1].isHidden());
    // The Peso row has 05 at 22 and 03 at 24, read as five whole digits and three decimals.
    EXPECT_EQ(nu[2].property("FmtIntDigits").toInt(), 5);
    EXPECT_EQ(nu[2].property("FmtDecDigits").toInt(), 3);
    EXPECT_EQ(Items(&co[3]), QStringList({"S;Si", "N;No"}));
    EXPECT_EQ(co[3].currentIndex(), 0);

    // the print catalogue's names: the blank kind takes no entry
    std::array<QString, 11> nombres;
    ListaCamposAuxiliares("C", nombres);
    // The fifth name is empty although C06 is defined, so this list also stops at four.
    EXPECT_EQ(QStringList(nombres.begin(), nombres.begin() + 5), QStringList({"Color", "Alta", "Peso", "Activo", ""}));
    QVector<QString> ninguno;
    ConfiguraCamposAdicionales("P", e, f, t, n, c, ninguno, ultimo);
    // No rows exist for P; the index of the last slot used is then -1.
    EXPECT_EQ(ultimo, -1);

    // the record's values, a date written with its pieces
    Sql("INSERT INTO TABLAS (CLAVE) VALUES ('SI511Z01')");
    // Makes the second field of Z a date; this is why AUXILIAR2 is formatted and AUXILIAR1 is
    // copied as it is.
    Fila("SI511Z02", Texto({{21, "F"}}));
    Recordset rs;
    // The fixed values take the place of a real record's AUXILIAR columns; the row in TABLAS is
    // there just to yield one result row.
    ASSERT_TRUE(RutinasBaseDatos::AbrirRecordset(rs, "SELECT 'x' AS AUXILIAR1, '1503' AS AUXILIAR2 FROM TABLAS WHERE CLAVE='SI511Z01'",
                                                 CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion));
    QVector<QString> valores(4);
    LeeCamposAdicionales("Z", rs, valores);
    // "1503" is split into 15, 03 and an empty year, and the separators are written all the same.
    EXPECT_EQ(valores, QVector<QString>({"x", "15/03/", "", ""}));
}

// Short routines that return one value or fill one combo, each tried with and without data.
EN_AMBOS_MOTORES(Periferia, SmallLookups)
{
    EXPECT_EQ(PrimerTransporte(), "000");
    Fila("SI071005", "Expreso Sur");
    Fila("SI071002", "Correo");
    // The lowest code wins, not the first one stored; without rows the answer was "000".
    EXPECT_EQ(PrimerTransporte(), "002");
    EXPECT_EQ(DescripcionCodigoTabla("SI07", "005", 30), "Expreso Sur");
    EXPECT_EQ(DescripcionCodigoTabla("SI07", "005", 3), "Exp");
    EXPECT_EQ(DescripcionCodigoTabla("SI07", " ", 30), "");
    EXPECT_EQ(MonedaSinCotizacion(), "P");
    Fila("SI841D20240101", "    1.0000     2.0000");
    Fila("SI841E20240101", "    0.0000     0.0000");
    // D has rates above zero and E has zeros, so E is returned. With no rows at all the answer was
    // P.
    EXPECT_EQ(MonedaSinCotizacion(), "E");

    QComboBox c;
    Sql("INSERT INTO GEOGRAFICA (CODDEP,CODDIS,CODCIU,DEPARTAMENTO) VALUES ('02','1','1','Sur')");
    Sql("INSERT INTO GEOGRAFICA (CODDEP,CODDIS,CODCIU,DEPARTAMENTO) VALUES ('01','1','1','Norte')");
    // Department 01 now has two cities, yet it must give a single item.
    Sql("INSERT INTO GEOGRAFICA (CODDEP,CODDIS,CODCIU,DEPARTAMENTO) VALUES ('01','1','2','Norte')");
    CargaDepartamentos(&c, true);
    EXPECT_EQ(Items(&c), QStringList({";Todos", "01;Norte", "02;Sur"}));
    EXPECT_EQ(c.currentIndex(), 0);

    Fila("SI531BAG", "Ganancias BA   X");
    Fila("SI531BAS", "Sellos         Y");
    Fila("SI531BAS01", "sub-row");
    c.setEditable(true);
    // The text is set with the blanks an item will have, since the load looks for an equal item
    // and selects it: the current index becomes 1.
    c.setEditText("S;Sellos         ");
    CargaComboRetencionIIBB("BA", &c);
    // The description is cut to 15 characters and keeps its blanks, which drops the X and the Y.
    // The longer key BAS01 is not an entry.
    EXPECT_EQ(Items(&c), QStringList({"G;Ganancias BA   ", "S;Sellos         "}));
    EXPECT_EQ(c.currentIndex(), 1);
    CargaComboRetencionIIBB("", &c);
    EXPECT_EQ(c.count(), 0);
}

// GrabaConsultaSQL writes a query and its users as one unit: N inserts and returns the number
// through its argument, U updates the number given.
EN_AMBOS_MOTORES(Periferia, StoredQueries)
{
    // The last part of the test relies on a rollback, so transactions are switched on first.
    CI::UsaTransacciones = true;
    Usuario("ANA");
    qint16 numero = 0;
    ASSERT_TRUE(RutinasGenerales::GrabaConsultaSQL("N", numero, QString(120, 'T'), "SELECT {FD}", "N", {"ANA", " ", "LUIS"},
                                                   "A", "B", "C", "D", 2));
    EXPECT_EQ(numero, 1);
    // Three users were passed and the blank one is skipped.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQLUSUARIOS WHERE NUMEROSQL=1"), 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQL WHERE CONVERTIR='N' AND USUARIO='ANA'"), 1);
    qint16 segundo = 0;
    ASSERT_TRUE(RutinasGenerales::GrabaConsultaSQL("N", segundo, "Otra", "SELECT 1", "N", {}, "", "", "", "", 0));
    EXPECT_EQ(segundo, 2);
    EXPECT_EQ(RutinasGenerales::ProximoNumeroConsultaSQL(), 3);

    // an update replaces the user rows
    ASSERT_TRUE(RutinasGenerales::GrabaConsultaSQL("U", numero, "Nuevo", "SELECT 2", "S", {"PEPE"}, "", "", "", "", 0));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQLUSUARIOS WHERE NUMEROSQL=1"), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQL WHERE NUMERO=1 AND TITULO='Nuevo' AND USRMOD='ANA'"), 1);
    // An empty list on an update removes the user rows that were there.
    ASSERT_TRUE(RutinasGenerales::GrabaConsultaSQL("U", numero, "Nuevo", "SELECT 2", "S", {}, "", "", "", "", 0));
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQLUSUARIOS WHERE NUMEROSQL=1"), 0);

    // a failing user row rolls the whole save back
    qint16 tercero = 0;
    // The repeated ANA makes the second user row fail after the query itself has been written.
    EXPECT_FALSE(RutinasGenerales::GrabaConsultaSQL("N", tercero, "Mala", "SELECT 3", "N", {"ANA", "ANA"}, "", "", "", "", 0));
    // The number was assigned before the failure and stays in the caller's variable, although no
    // query 3 is stored.
    EXPECT_EQ(tercero, 3);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQL"), 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM CONSULTASSQLUSUARIOS WHERE NUMEROSQL=3"), 0);
}

// ControlaMejoras looks for the column of each improvement in the list and records those it finds
// under SI391, so that later runs skip them.
EN_AMBOS_MOTORES(Periferia, ImprovementCheck)
{
    Usuario("ANA");
    auto& con = *CI::ConexionGestion;
    // Adds whatever columns the test schema lacks, so the first run finds them all and shows no
    // box.
    for (const auto& m : RutinasGenerales::ListaMejoras())
        if (!con.ExisteCampo(m.tabla, m.columna))
            Sql("ALTER TABLE " + m.tabla + " ADD COLUMN " + m.columna + " VARCHAR(20)");
    RutinasGenerales::ControlaMejoras();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABLAS WHERE CLAVE LIKE 'SI391%'"), 4);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABLAS WHERE CLAVE='SI39112.0.008' AND FUNCION LIKE '%          ANA'"), 1);
    // recorded improvements are not tested again, even when the column goes
    Sql("ALTER TABLE PDCABEZA DROP COLUMN CORREO");
    RutinasGenerales::ControlaMejoras();
    EXPECT_TRUE(ui().cajas.empty());
    // an unrecorded one missing its column warns on every run
    Sql("DELETE FROM TABLAS WHERE CLAVE='SI39112.0.008'");
    RutinasGenerales::ControlaMejoras();
    RutinasGenerales::ControlaMejoras();
    // Two runs gave two boxes: the warning does not record the improvement.
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().Ultima().titulo, "Control de Mejoras");
    EXPECT_TRUE(ui().Ultima().texto.contains(QString::fromUtf8("la mejora de la versión 12.0.008 !!!")));
    // Of the four records one was deleted, and as its column is missing it is not written again.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM TABLAS WHERE CLAVE LIKE 'SI391%'"), 3);
}

// Covers supplier names, the condition for permitted branches and the VAT totals of a voucher that
// does not exist.
EN_AMBOS_MOTORES(Periferia, NamesPermittedBranchesAndVatTotals)
{
    Sql("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('P1','PROVEEDORA DEL SUR SOCIEDAD ANONIMA')");
    QLineEdit tipo("P"), codigo("P1"), nombre;
    EXPECT_TRUE(RutinasQuimel::NombreClienteProveedor(&tipo, &codigo, &nombre));
    // The name is cut to its first 20 characters.
    EXPECT_EQ(nombre.text(), "PROVEEDORA DEL SUR S");
    codigo.setText("O'X");
    EXPECT_FALSE(RutinasQuimel::NombreClienteProveedor(&tipo, &codigo, &nombre));
    EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8("El Código no existe"));
    EXPECT_EQ(ui().Ultima().titulo, "Proveedores");
    tipo.setText("Z");
    const auto antes = ui().cajas.size();
    // An unknown type is refused without a message, while an unknown code shows one.
    EXPECT_FALSE(RutinasQuimel::NombreClienteProveedor(&tipo, &codigo, &nombre));
    EXPECT_EQ(ui().cajas.size(), antes);

    Types::ParametrosEmpresa.CodigosPermitidos = "";
    // With no permitted codes there is no restriction, and the condition passed in is not returned
    // either.
    EXPECT_EQ(RutinasGenerales::CondicionCodigosPermitidos("SUCURSAL", " X=1"), "");
    // The blank entry and the closing semicolon must not add empty values to the IN list.
    Types::ParametrosEmpresa.CodigosPermitidos = "0001; ;0003;";
    EXPECT_EQ(RutinasGenerales::CondicionCodigosPermitidos("SUCURSAL", ""),
              " WHERE SUCURSAL IN (" + Comillas("0001") + "," + Comillas("0003") + ") ");
    // The second argument is the condition already built: empty calls for WHERE, otherwise AND
    // continues it.
    EXPECT_TRUE(RutinasGenerales::CondicionCodigosPermitidos("SUCURSAL", "A=1").startsWith(" AND "));

    double v[6];
    // The array starts without values, so the zeros checked below are written by the call.
    RutinasGenerales::TotalesIvaComprobanteProveedor("P1", "1", "FC", "A", v[0], v[1], v[2], v[3], v[4], v[5]);
    for (double x : v) EXPECT_EQ(x, 0);
}
