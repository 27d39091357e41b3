// The generic lookup: statements per kind, mode and installation, the rows
// they list, the hand-over per kind and the launchers.
#include "BaseConsulta.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "grids/ComandosGrilla.h"
#include "grids/TDBGrid.h"
#include "lookup/FRMConsulta.h"

#include <QLineEdit>

using Types::ParametrosEmpresa;

using namespace PruebaConsulta;
namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace CG = ConsultaGeneral;

namespace {

// Builds the statement without running it and joins base, condition and order with bars, leaving
// out the third output, f. The bars let an expected text pin down where a part ends or that it is
// empty: "FROM CONTRATOS|| ORDER BY NUMERO" means there is no WHERE.
QString Sql(int tipo, const QString& modo = {}, const QString& parametro = {}, int lc = 0, int ld = 0)
{
    CG::Entrada e;
    e.tipo = tipo;
    e.modo = modo;
    e.parametro = parametro;
    e.largoCodigo = lc;
    e.largoDescripcion = ld;
    QString b, c, f, o;
    CG::ProcesaSQL(e, CG::Campos(CG::Columnas(tipo, modo)), b, c, f, o);
    return b + QStringLiteral("|") + c + QStringLiteral("|") + o;
}

} // namespace

// Needs no engine: the dialect is chosen through globals, so even Oracle statements can be checked
// without a server.
class ConsultaGeneralTexto : public ConUi {};

TEST_F(ConsultaGeneralTexto, SentenciasPorTipoModoEInstalacion)
{
    // The dialect decides how the outer join is written, and the concatenation operator shows up
    // in the supplier condition further down.
    CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
    CI::OperadorConcatenacion = QStringLiteral("||");
    struct Caso { int tipo; const char* modo; const char* param; int lc, ld; const char* esperado; };
    // For kind 4 the code starts right after the prefix, counting from 1: SI121 has 5 characters,
    // so MID$(CLAVE,6,2); SIRE101 has 7, so position 8; SIRE101001 has 10, so position 11. The
    // upper limit is the prefix plus zzzzz. SIRE prefixes also need conditions on the remaining
    // digits, to separate one level from those below it.
    const Caso casos[] = {
        {0, "D", "", 0, 0, "SELECT NUMERO,DESCRIP,AGRUPMIEN,EQUIVALENC,MARCA,PRESVENTA,PRESCOMPRA,FECINHAB,INHABILITADO FROM ARTICULO| WHERE (DESPACHO = 'S' OR PARTIDA = 'S')| ORDER BY NUMERO"},
        {0, "F", "", 0, 0, "| WHERE FACTURABLE = 'S'|"},
        {1, "F", "", 0, 0, "FROM CLIENTES| WHERE FACTURABLE = 'S'|"},
        {1, "SE", "", 0, 0, "CLIENTES.PROVINCIA"},
        {4, "", "SI121", 2, 17, "SELECT MID$(CLAVE,6,2) AS CODIGO , LEFT$(FUNCION,17) AS DESCRIPCION FROM TABLAS| WHERE CLAVE>='SI121' AND CLAVE<='SI121zzzzz'| ORDER BY MID$(CLAVE,6,2)"},
        {4, "CC", "SI121", 2, 17, "zzzzz' AND MID$(FUNCION,16,1) = 'C' AND (MID$(FUNCION,18,1) = 'C' OR MID$(FUNCION,18,1) = 'T') |"},
        {4, "", "SIRE1", 2, 30, " MID$(CLAVE,6,2) AS CODIGO , LEFT$(FUNCION,30) AS DESCRIPCION FROM TABLAS| WHERE CLAVE>='SIRE1' AND CLAVE<='SIRE1zzzzz' AND MID$(CLAVE,8,5) = '00000'| ORDER BY CLAVE"},
        {4, "CC", "SIRE101", 3, 30, " MID$(CLAVE,8,3) AS CODIGO , LEFT$(FUNCION,30) AS DESCRIPCION FROM TABLAS| WHERE CLAVE>='SIRE101' AND CLAVE<='SIRE101zzzzz' AND MID$(CLAVE,8,3) <> '000' AND MID$(CLAVE,11,2) = '00'|"},
        {4, "", "SIRE101001", 2, 30, " AND MID$(CLAVE,11,2) <> '00'|"},
        {4, "", "SI1'; DROP", 2, 10, "WHERE CLAVE>='SI1''; DROP' AND CLAVE<='SI1''; DROPzzzzz'"},
        {5, "", "P'1", 0, 0, "FROM NOTAPEDIDO| WHERE PROVEEDOR='P''1' AND ESTADO='A'| ORDER BY PROVEEDOR,NUMERO"},
        {5, "", "", 0, 0, "FROM NOTAPEDIDO|| ORDER BY PROVEEDOR,NUMERO"},
        {6, "", "", 0, 0, "SELECT PRODUCTO,CASE WHEN DESCRIP IS NULL THEN 'Composición' ELSE DESCRIP END AS DESCRIP FROM COMPOSIC LEFT JOIN ARTICULO ON COMPOSIC.PRODUCTO=ARTICULO.NUMERO || GROUP BY PRODUCTO,DESCRIP ORDER BY PRODUCTO"},
        {8, "", "", 0, 0, "FROM CONTRATOS|| ORDER BY NUMERO"},
    };
    for (const Caso& c : casos) {
        const QString s = Sql(c.tipo, QString::fromUtf8(c.modo), QString::fromUtf8(c.param), c.lc, c.ld);
        // Only a fragment is compared, so a case proves what is present and not that nothing else
        // was added. The message prints the whole statement for when one fails.
        EXPECT_TRUE(s.contains(QString::fromUtf8(c.esperado))) << c.tipo << " " << c.modo << " " << c.param << "\n" << s.toStdString();
    }
    // Oracle gets the outer join as (+) in the WHERE, so the condition part, empty for the other
    // dialect, is now filled.
    CI::TipoBaseDatos = QStringLiteral("ORACLE");
    EXPECT_TRUE(Sql(6).contains(QStringLiteral("FROM COMPOSIC,ARTICULO| WHERE COMPOSIC.PRODUCTO=ARTICULO.NUMERO(+) |")));
    // Back to the first dialect before the supplier check, whose text is written with ||.
    CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("TEMG");
    RG::UsuarioActual.Nivel = QStringLiteral("3");
    // Joining an empty string to AUXILIAR1 makes the comparison with the user's level one between
    // texts.
    EXPECT_TRUE(Sql(2).contains(QStringLiteral("FROM PROVEEDO| WHERE AUXILIAR1 || ''<='3' |")));
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("KWOR");
    EXPECT_EQ(CG::Columnas(1).size(), 10u);
    // a manifest customer and delivery note reach SQL only as literals
    CG::Entrada e;
    e.tipo = 7;
    e.cliente = QStringLiteral("C'1");
    e.remito = QStringLiteral("R1");
    QString b, c, f, o;
    // The column list is empty because only the condition is checked. NROCERT IS NULL leaves out
    // items that already have a certificate.
    CG::ProcesaSQL(e, {}, b, c, f, o);
    EXPECT_EQ(c, QStringLiteral(" WHERE MANIFC.CLIENTE = 'C''1' AND MANIFI.NROCERT IS NULL AND MANIFI.REMITO = 'R1'"));
    // The globals changed above outlive this test, so they are put back. The checks are EXPECT and
    // not ASSERT, so a mismatch does not stop the test before this line.
    CI::RestableceGlobales();
}

// Holds at least one row for each kind of lookup, plus rows that must be filtered out, such as the
// key SI131, which sorts after SI121zzzzz.
class ConsultaGeneralBase : public ConBase {
protected:
    void SetUp() override
    {
        ConBase::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped engine has to be
        // noticed here.
        if (IsSkipped() || HasFatalFailure()) return;
        // The SIRE keys nest three levels in 12 characters: SIRE1, then 2, 3 and 2 digits, with
        // zeros for unused levels. SIRE10110000 is 01, 100, 00, a second-level row. N2 differs
        // from N1 in its state, and M2 has no items.
        const QStringList filas = {
            "INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI12101','Factura A          x')",
            "INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI12102','Nota de Credito')",
            "INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI131','fuera del prefijo')",
            "INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SIRE10100000','Nivel uno')",
            "INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SIRE10110000','Nivel dos')",
            "INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SIRE10110001','Nivel tres')",
            "INSERT INTO ARTICULO (NUMERO,DESCRIP) VALUES ('A1','Tornillo')",
            "INSERT INTO CLIENTES (NUMERO,RAZONSOC) VALUES ('C1','Cliente Uno')",
            "INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('P1','Proveedor Uno')",
            "INSERT INTO VENDEDOR (NUMERO,APEYNOM) VALUES ('V1','Vendedor Uno')",
            "INSERT INTO NOTAPEDIDO (NUMERO,PROVEEDOR,ESTADO,NOMBRE) VALUES ('N1','P1','A','x')",
            "INSERT INTO NOTAPEDIDO (NUMERO,PROVEEDOR,ESTADO,NOMBRE) VALUES ('N2','P1','S','x')",
            "INSERT INTO COMPOSIC (PRODUCTO,MATPRIMA,CANTIDAD) VALUES ('SINART','A1',1)",
            "INSERT INTO MANIFC (MANIFIESTO,TIPOMANIF,CLIENTE,RAZONSOC,NROREQ) VALUES ('M1','T','C1','Cliente Uno','R1')",
            "INSERT INTO MANIFC (MANIFIESTO,TIPOMANIF,CLIENTE,RAZONSOC,NROREQ) VALUES ('M2','T','C2','Otro','R2')",
            "INSERT INTO MANIFI (ARTICULO,CLIENTE,NROREQ,ITEM,CANTFRE,BULTFRE) VALUES ('A1','C1','R1','1',2.5,3)",
            "INSERT INTO MANIFI (ARTICULO,CLIENTE,NROREQ,ITEM,NROCERT) VALUES ('A1','C1','R1','2','CERT')",
            "INSERT INTO CONTRATOS (CLIENTE,NUMERO,DESCRIPCION) VALUES ('C1','K1','Contrato')",
        };
        // The qualified name picks the function that runs the statement; the free Sql above only
        // builds text.
        for (const QString& s : filas) ASSERT_TRUE(ConBase::Sql(s));
    }
};

// Goes through the hand-over by globals: the kind arrives in RespuestaFormulario, which the window
// empties when built and fills with the chosen code on accepting.
TEST_P(ConsultaGeneralBase, EntregaPorTipo)
{
    struct Caso { const char* letra; const char* param; const char* codigo; const char* descripcion; int filas; };
    // X with supplier P1 lists only notes in state A, so 1 row, and without a supplier it lists
    // both. M gives 3 rows: the two items of M1, and M2, which is listed although it has no items.
    const Caso casos[] = {
        {"A", "", "A1", "Tornillo", 1},   {"C", "", "C1", "Cliente Uno", 1}, {"P", "", "P1", "Proveedor Uno", 1},
        {"V", "", "V1", "Vendedor Uno", 1}, {"X", "P1", "N1", "", 1},       {"X", "", "N1", "", 2},
        {"F", "", "SINART", "Composición", 1}, {"M", "", "M1", "M1", 3},      {"K", "", "K1", "Contrato", 1},
    };
    for (const Caso& c : casos) {
        RG::RespuestaFormulario = QString::fromUtf8(c.letra);
        // The same slot carries the parameter in and the description out, so it is set again on
        // each turn; otherwise the last description would be taken as a parameter.
        RG::AuxiliarAlfa[0] = QString::fromUtf8(c.param);
        RG::ModoConsulta.clear();
        FRMConsulta f;
        ASSERT_TRUE(f.Valida()) << c.letra;
        EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
        EXPECT_EQ(f.Consulta().Recordset.RecordCount(), c.filas) << c.letra;
        f.Tabla->grilla().SetFilaActual(0);
        f.Aceptar();
        EXPECT_EQ(RG::RespuestaFormulario, QString::fromUtf8(c.codigo)) << c.letra;
        // Kind X is left out of the description check; the others are trimmed before comparing.
        if (QByteArray(c.letra) != "X") { EXPECT_EQ(RG::AuxiliarAlfa[0].trimmed(), QString::fromUtf8(c.descripcion)) << c.letra; }
        EXPECT_TRUE(RG::ModoConsulta.isEmpty());
    }
    // kind M hands the whole row over
    RG::RespuestaFormulario = QStringLiteral("M");
    // Slot 2 carries the customer. With C1, M2 falls out because it belongs to C2.
    RG::AuxiliarAlfa[2] = QStringLiteral("C1");
    {
        FRMConsulta f;
        EXPECT_EQ(f.Consulta().Recordset.RecordCount(), 1);   // the certified item is left out
        f.Tabla->grilla().SetFilaActual(0);
        f.Aceptar();
        // Besides the code, the columns of the row are spread over the numbered slots, texts and
        // numbers apart; 2.5 is the CANTFRE of item 1.
        EXPECT_EQ(RG::AuxiliarAlfa[6], QStringLiteral("A1"));
        EXPECT_DOUBLE_EQ(RG::AuxiliarNume[7], 2.5);
    }
    // cancel: nothing handed back, the parameter stays
    RG::RespuestaFormulario = QStringLiteral("X");
    RG::AuxiliarAlfa[0] = QStringLiteral("P1");
    RG::ModoConsulta = QStringLiteral("F");
    {
        FRMConsulta f;
        f.CMDCancelar->click();
    }
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
    EXPECT_EQ(RG::AuxiliarAlfa[0], QStringLiteral("P1"));
    EXPECT_TRUE(RG::ModoConsulta.isEmpty());
    // an unknown kind: a message and a cancel
    RG::RespuestaFormulario = QStringLiteral("Z");
    {
        FRMConsulta f;
        EXPECT_FALSE(f.Valida());
        // Nothing here presses a button, so exec has to come back by itself with a rejection; if
        // an invalid window stayed open, the test would hang.
        EXPECT_EQ(f.exec(), int(QDialog::Rejected));
    }
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("no existe")));
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
}

TEST_P(ConsultaGeneralBase, PresetsEInstalaciones)
{
    QStringList dialogos;
    // Notes each dialog that the grid opens and rejects it at once, so that no modal window waits
    // for a user.
    RutinasGrilla::AlMostrarDialogo = [&](QDialog& d) {
        dialogos << QString::fromLatin1(d.metaObject()->className());
        d.reject();
    };
    for (const char* modo : {"FN", "BD"}) {
        RG::RespuestaFormulario = QStringLiteral("C");
        RG::ModoBusquedaTecla = QString::fromLatin1(modo);
        FRMConsulta f;
        // Called by hand because the window is never shown. It uses up the search mode, which must
        // end empty so the next window does not repeat the search.
        f.Activacion();
        EXPECT_TRUE(RG::ModoBusquedaTecla.isEmpty());
        // The first letter decides the column: F searches by code in column 0, B by description in
        // column 1. Each mode opens one dialog, hence 2 in total.
        EXPECT_EQ(f.Tabla->grilla().Col, modo[0] == 'F' ? 0 : 1);
    }
    EXPECT_EQ(dialogos.size(), 2);
    // DUFT: a mode "Z" + title names the customer window
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("DUFT");
    RG::RespuestaFormulario = QStringLiteral("C");
    // The Z is stripped and the rest becomes the title; the grid name is the same text in lower
    // case. The mode must be set before the window is built, which consumes it.
    RG::ModoConsulta = QStringLiteral("ZClientes de Servicio");
    FRMConsulta f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Clientes de Servicio"));
    EXPECT_EQ(f.NombreGrilla(), QStringLiteral("clientes de servicio"));
    EXPECT_TRUE(RG::ModoConsulta.isEmpty());
    EXPECT_EQ(f.Consulta().Recordset.RecordCount(), 1);
}

// Calls the launchers as a form would, replacing the function that shows the window. The first
// part answers the lookup; the second only counts showings and looks at the globals.
TEST_P(ConsultaGeneralBase, LanzadoresYNivelesDeTablas)
{
    QStringList codigos;
    QString caption;
    // Plays the user: it writes down the title and rows, picks the first row and accepts. A failed
    // ASSERT in here leaves only this function, not the test, so later checks still run.
    RutinasQuimel::MostrarFormulario = [&](QDialog& d) {
        auto* f = qobject_cast<FRMConsulta*>(&d);
        ASSERT_NE(f, nullptr);
        caption = f->windowTitle();
        RecordsetGrilla rs = f->Consulta().Recordset;
        codigos.clear();
        for (int i = 0; i < rs.RecordCount(); ++i) codigos << rs.Valor(i, 0).toString().trimmed() + QLatin1Char('=') + rs.Valor(i, 1).toString().trimmed();
        f->Tabla->grilla().SetFilaActual(0);
        f->Aceptar();
    };
    QLineEdit control;
    RutinasQuimel::ConsultaCodigosComprobante(&control);
    EXPECT_EQ(caption, QStringLiteral("Seleccione el Código Correspondiente"));
    // The x at the end of the first row lies beyond the width requested, so it is cut off and
    // trimming leaves "Factura A". SI131 is outside the prefix.
    EXPECT_EQ(codigos, QStringList({QStringLiteral("01=Factura A"), QStringLiteral("02=Nota de Credito")}));
    EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("01"));
    EXPECT_TRUE(control.isEnabled());

    // Going down one level at a time, each prefix returns only its own level, though the deeper
    // rows start with it too. The width of 10 is just enough for "Nivel tres".
    RutinasQuimel::ConsultaTablas(&control, QStringLiteral("SIRE1"), 2, 10);
    EXPECT_EQ(codigos, QStringList({QStringLiteral("01=Nivel uno")}));
    RutinasQuimel::ConsultaTablas(&control, QStringLiteral("SIRE101"), 3, 10);
    EXPECT_EQ(codigos, QStringList({QStringLiteral("100=Nivel dos")}));
    RutinasQuimel::ConsultaTablas(&control, QStringLiteral("SIRE101100"), 2, 10);
    EXPECT_EQ(codigos, QStringList({QStringLiteral("01=Nivel tres")}));

    // the cost-centre launcher shows nothing unless the mode allows it
    int mostrados = 0;
    // This one does not accept, so RespuestaFormulario keeps what the launcher put there and can
    // be checked as the request.
    RutinasQuimel::MostrarFormulario = [&](QDialog&) { ++mostrados; };
    QDialog otro;
    ParametrosEmpresa.ModoCentroCosto = QStringLiteral("T");
    // Leftover text that the launcher must clear even when it refuses to show the window;
    // otherwise the caller could take it for an answer.
    RG::RespuestaFormulario = QStringLiteral("x");
    RutinasQuimel::MuestraFormularioCampo(QStringLiteral("AN"), &control, otro);
    EXPECT_EQ(mostrados, 0);
    EXPECT_TRUE(RG::RespuestaFormulario.isEmpty());
    ParametrosEmpresa.ModoCentroCosto = QStringLiteral("C");
    RutinasQuimel::MuestraFormularioCampo(QStringLiteral("AN"), &control, otro);
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(RG::RespuestaFormulario, QStringLiteral("AN"));
    // an empty date box passes the funds range start up to 31/12/2099
    QLineEdit fecha;
    fecha.setText(QStringLiteral("________"));
    RutinasQuimel::ConsultaDesdeFecha(&control, &fecha, QStringLiteral("X"), otro);
    EXPECT_DOUBLE_EQ(RG::AuxiliarFecha[0], ParametrosEmpresa.FechaDesdeFondos);
    // The upper limit is in the same day count as the lower one: 31/12/2099 is 73050.
    EXPECT_DOUBLE_EQ(RG::AuxiliarFecha[1], QDate(1899, 12, 30).daysTo(QDate(2099, 12, 31)));
    EXPECT_EQ(RG::ModoConsulta, QStringLiteral("X"));
    // Puts back a function that shows the window modally, because the one above refers to a local
    // counter and must not be called once the test has ended.
    RutinasQuimel::MostrarFormulario = [](QDialog& f) { RutinasGrilla::MostrarModal(f); };
}

// Runs each database test once per engine, so a statement has to give the same rows on both.
INSTANTIATE_TEST_SUITE_P(Motores, ConsultaGeneralBase, ::testing::Values(Motor::Sqlite, Motor::Postgres), NombrePrueba);
