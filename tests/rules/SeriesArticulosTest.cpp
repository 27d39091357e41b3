// Serial numbers and their history, size curves, article descriptions,
// availability, last-sale dates and line captions, on every engine.
#include "support/BaseLote.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItitems.h"
#include "rules/RutinasZebrioArticulos.h"
#include "rules/RutinasZebrioSeries.h"

#include <QDate>
#include <QSqlQuery>

using namespace PruebasLote;
using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Drops the company's server database once the fixture has closed it.
void BorraBase(const QString& base, Motor m)
{
    // SQLite has no server database to drop. Any engine other than MySQL that gets this far is
    // treated as PostgreSQL.
    if (m != Motor::Sqlite) Soporte::BorrarBaseServidor(m == Motor::Mysql ? QStringLiteral("mysql") : QStringLiteral("postgresql"), base);
}

double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }
// Turns a day number into a date literal for SQL text; the cast drops any time of day.
QString F(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }
// Pads to 15 characters, the width of one slot in the serial number lists, which have no
// separators. A longer text is not cut and would shift the slots after it.
QString Campo(const QString& s, int n = 15) { return s.leftJustified(n, QLatin1Char(' ')); }

// Fixture for the article and serial number rules on each engine. On top of the shared setup it
// switches serial numbers on and removes the server database that the test created.
class Series : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ParametrosEmpresa.DecimalesCantidad = 0;
        ParametrosEmpresa.UsaNumerosSerie = "S";
        // the server's version, as the settings give it: ROUND is cast on it
        if (motor == Motor::Postgres) ConstantesInicio::ConexionGestion->SetVersionBaseDeDatos("16.0");
    }
    void TearDown() override
    {
        // The name has to be taken before the base TearDown closes the company, and the drop has
        // to come after it, since a server may refuse to drop a database in use. The pointer can
        // be null when SetUp did not finish.
        const QString base = empresa ? empresa->BaseServidor() : QString();
        LoteParam::TearDown();
        BorraBase(base, motor);
    }
    // A movement line of serial article S1 on voucher RC 0000100000001 X. The tests vary the
    // direction ("E" in, "S" out), date, item and deposit, and change the voucher code afterwards
    // where they need to.
    ClsItitems Linea(const QString& es, double fecha, const QString& item, const QString& dep = "01")
    {
        ClsItitems i;
        i.ConexionActiva(ConstantesInicio::ConexionGestion);
        i.FecEmision(fecha);
        i.CodMov("RC");
        i.NROCOMP("0000100000001");
        i.LETRA("X");
        i.Item(item);
        i.Articulo("S1");
        i.REGISTRO(dep);
        i.Ubicacion("U1");
        i.Despacho("D1");
        i.ES(es);
        return i;
    }
    // The date of the first column, as a QDate.
    QDate Dia10(const QString& sql)
    {
        const QVariant v = Valor(sql);
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    // Built in memory without an ARTICULO row; the history rules here need just the number and the
    // serial flag.
    static ClsArticulo ConSerie()
    {
        ClsArticulo a;
        a.Numero("S1");
        a.NROSERIE("S");
        return a;
    }
};

} // namespace

TEST_P(Series, HistoryEntryExitAndReturn)
{
    ClsArticulo a = ConSerie();
    // Three slots of 15 characters with the middle one blank, and below it three dates of 10
    // characters run together. The blank slot must produce no row.
    const QString lista = Campo("SER1") + Campo("") + Campo("SER2");
    const QString vtos = QStringLiteral("01/05/202502/06/202503/07/2025");
    ClsItitems quieta = Linea("E", Dia(2024, 3, 1), "0009");
    // With sign 0 the line moves no stock, so the call succeeds and writes nothing.
    quieta.SIGNO(0);
    ASSERT_TRUE(GrabaHistoricoSerie("M", lista, vtos, "", "P001", "Proveedor", a, quieta, ""));
    EXPECT_TRUE(Filas("SELECT NROSERIE FROM ITSERIE").isEmpty());

    ClsItitems entrada = Linea("E", Dia(2024, 3, 1), "0001");
    ASSERT_TRUE(GrabaHistoricoSerie("M", lista, vtos, "", "P001", "Proveedor", a, entrada, ""));
    EXPECT_EQ(Filas("SELECT NROSERIE,ITEM,ITEMPED FROM ITSERIE ORDER BY NROSERIE"), (QStringList{"SER1|0001|NULL", "SER2|0001|NULL"}));
    // the second number takes the second due date, not the third
    EXPECT_EQ(Dia10("SELECT FECHAVTO FROM NROSERIE WHERE NUMERO='SER2'"), QDate(2025, 6, 2));
    // An entry writes to both tables: ITSERIE gets a history row per movement and NROSERIE one row
    // per unit with its current place, supplier and entry voucher.
    EXPECT_EQ(Filas("SELECT NUMERO,DEPOSITO,UBICACION,DESPACHO,PROVEEDOR,COMENTRADA FROM NROSERIE ORDER BY NUMERO"),
              (QStringList{"SER1|01|U1|D1|P001|0000100000001", "SER2|01|U1|D1|P001|0000100000001"}));
    EXPECT_FALSE(SerieConMovimientos("S1", "SER1"));

    // sold on an invoice, then returned to another deposit
    ClsItitems venta = Linea("S", Dia(2024, 3, 5), "0001");
    venta.CodMov("FC");
    // SER1 is in stock and SER9 never came in. The last argument is the printed number, stored on
    // the unit as COMSALIDAREAL.
    ASSERT_TRUE(GrabaHistoricoSerie("F", Campo("SER1") + Campo("SER9"), "", "0002", "C01", "Cliente", a, venta, "A0001-00000007"));
    EXPECT_EQ(Filas("SELECT CLIENTE,COMSALIDAREAL FROM NROSERIE WHERE NUMERO='SER1'"), QStringList{"C01|A0001-00000007"});
    EXPECT_TRUE(SerieConMovimientos("S1", "SER1"));
    EXPECT_EQ(Filas("SELECT NROSERIE FROM ITSERIE WHERE NROSERIE='SER9'"), QStringList{"SER9"});   // history, no unit row
    EXPECT_TRUE(Filas("SELECT NUMERO FROM NROSERIE WHERE NUMERO='SER9'").isEmpty());
    EXPECT_TRUE(SeriesComprobanteSalidas(Dia(2024, 3, 5), "FC", "0000100000001", "X", ""));
    // SER1 left on 5 March, after this receipt of 1 March. The next check, from the invoice's own
    // date, finds nothing later, and it has to run before the return of 8 March is recorded.
    EXPECT_TRUE(SeriesMovidasDespues(Dia(2024, 3, 1), "RC", "0000100000001", "X", "0001"));
    EXPECT_FALSE(SeriesMovidasDespues(Dia(2024, 3, 5), "FC", "0000100000001", "X", ""));
    // An empty item asks about the whole voucher. Naming item 0002 answers False because the
    // receipt has serial numbers on item 0001 alone.
    EXPECT_TRUE(ComprobanteTieneSeries(Dia(2024, 3, 1), "RC", "0000100000001", "X", ""));
    EXPECT_FALSE(ComprobanteTieneSeries(Dia(2024, 3, 1), "RC", "0000100000001", "X", "0002"));

    ClsItitems devolucion = Linea("E", Dia(2024, 3, 8), "0001", "02");
    devolucion.CodMov("NC");
    // The return clears the exit date and the customer, so the unit is available again, and moves
    // it to the deposit of the returning line, 02 instead of 01.
    ASSERT_TRUE(GrabaHistoricoSerie("F", Campo("SER1"), "", "", "C01", "Cliente", a, devolucion, ""));
    EXPECT_EQ(Filas("SELECT FECSALIDA,CLIENTE,DEPOSITO FROM NROSERIE WHERE NUMERO='SER1'"), QStringList{"NULL|NULL|02"});

    // agreement with the stored dispatch, lot and location
    ASSERT_TRUE(Sql("UPDATE NROSERIE SET PARTIDA=NULL WHERE NUMERO='SER2'"));
    MatrizTexto series(0, 3);
    series(0, 0) = "SER2";
    // A number without a unit row passes the check: there is nothing stored to disagree with.
    series(0, 1) = "NOHAY";
    EXPECT_TRUE(ControlaNroSerie("F", "S1", "D1", "CUALQUIERA", "U1", series));
    ui().cajas.clear();
    // SER2 is stored with dispatch D1, so D2 is refused in kind "F", while the same data passes in
    // kind "R" below.
    EXPECT_FALSE(ControlaNroSerie("F", "S1", "D2", "", "U1", series));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El despacho del número de serie SER2 no coincide con el ingresado."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de números de serie"));
    EXPECT_TRUE(ControlaNroSerie("R", "S1", "D2", "", "U1", series));
    series(0, 0) = "";
    series(0, 1) = "SER2";   // odd second index: a pair's other half in kind "M"
    EXPECT_TRUE(ControlaNroSerie("M", "S1", "D2", "", "U1", series));
    // Kind "F" does look at the odd index. The dispatch matches this time, so the message is about
    // the location, U9 against the stored U1.
    EXPECT_FALSE(ControlaNroSerie("F", "S1", "D1", "", "U9", series));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La ubicacion del número de serie SER2 no coincide con el ingresado."));
}

TEST_P(Series, AssignmentSummaryAndDescriptionLines)
{
    // N1 and N3 are free and assigned to item 1, N2 belongs to item 2, N4 is assigned to item 1
    // but has already left, and N5 is cancelled. N3 is inserted first so that the order of the
    // result is not just the order of insertion.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO NROSERIE (ARTICULO,NUMERO,CLIASIG,PEDASIG,ITASIG,FECSALIDA,FECANULACION,OBSER) VALUES "
                                   "('S1','N3','C1','P1','1',NULL,NULL,'Con garantia'),('S1','N1','C1','P1','1',NULL,NULL,NULL),"
                                   "('S1','N2','C1','P1','2',NULL,NULL,NULL),('S1','N4','C1','P1','1',%1,NULL,NULL),"
                                   "('S1','N5',NULL,NULL,NULL,NULL,%1,NULL)")
                        .arg(F(Dia(2024, 1, 1)))));
    // Leaves its result in the global table TablaNumeros, sorted by number and ended by an empty
    // entry. N4 is left out because it has an exit date.
    CargaSeriesAsignadas("C1", "P1", "1");
    EXPECT_EQ(RutinasPelvor::TablaNumeros[0], QStringLiteral("N1"));
    EXPECT_EQ(RutinasPelvor::TablaNumeros[1], QStringLiteral("N3"));
    EXPECT_TRUE(RutinasPelvor::TablaNumeros[2].isEmpty());
    Recordset rs;
    ASSERT_TRUE(RutinasBaseDatos::AbrirRecordset(rs, "SELECT * FROM NROSERIE ORDER BY NUMERO", ConstantesInicio::TipoCursorGestion,
                                                 ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion));
    // Puts the cursor on N2 first. The summary walks the whole recordset and must leave the caller
    // on the row where it was.
    rs.MoveNext();
    // N4 is the one gone out and N5 the cancelled one, so 5 - 1 - 1 = 3 are available.
    EXPECT_EQ(ResumenNrosSerie(rs), QStringLiteral(" Total Números de Serie=5,  Salidos=1,  Anulados=1,  Disponibles=3"));
    EXPECT_EQ(rs.Texto("NUMERO"), QStringLiteral("N2"));
    rs.Close();
    // Unlike the load above, this also releases N4, which has left. A blank item, further down,
    // releases what remains of the order.
    ASSERT_TRUE(EliminaAsignacionSeries("C1", "P1", "1"));
    EXPECT_EQ(Filas("SELECT NUMERO FROM NROSERIE WHERE CLIASIG IS NOT NULL"), QStringList{"N2"});
    EXPECT_TRUE(EliminaAsignacionSeries("", "P1", ""));
    ASSERT_TRUE(EliminaAsignacionSeries("C1", "P1", ""));
    EXPECT_TRUE(Filas("SELECT NUMERO FROM NROSERIE WHERE CLIASIG IS NOT NULL").isEmpty());

    // 100 numbers of 10 characters: five to a line of at most 64
    QString lista;
    for (int i = 0; i < 100; ++i) lista += Campo(QStringLiteral("A%1").arg(i, 9, 10, QLatin1Char('0')));
    std::vector<QString> lineas(40);
    ObservacionNroSerie(lista, lineas, 10, 0, "S1");
    EXPECT_TRUE(lineas[9].isEmpty());
    for (int l = 10; l < 30; ++l) {
        EXPECT_LE(lineas[size_t(l)].size(), 64);
        EXPECT_EQ(lineas[size_t(l)].split(' ', Qt::SkipEmptyParts).size(), 5) << l;
    }
    EXPECT_TRUE(lineas[30].isEmpty());
    std::vector<QString> obs(5);
    // The fourth argument is the line where the unit's own remark goes, here 3; the call above
    // passed 0.
    ObservacionNroSerie(Campo("N3"), obs, 1, 3, "S1");
    EXPECT_EQ(obs[1], QStringLiteral("N3 "));
    EXPECT_EQ(obs[3], QStringLiteral("Con garantia"));
}

TEST_P(Series, SizeCurvesAndDescriptions)
{
    QStringList valores;
    // Codes 00 to 50 with texts T000 to T050: 51 sizes, one more than the limit.
    for (int i = 0; i < 51; ++i)
        valores << QStringLiteral("('SI191%1   1','%2')").arg(i, 2, 10, QLatin1Char('0')).arg(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')));
    valores << QStringLiteral("('SI19100','Curva cero')");
    ASSERT_TRUE(Sql("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES " + valores.join(',')));
    int cantidad = -1;
    std::vector<QString> talles;
    CargaTalles(1, cantidad, talles);
    EXPECT_EQ(cantidad, 50);
    // Sizes start at index 1, so 50 of them need 51 elements. T049 is the last one kept; T050 is
    // dropped with a warning.
    EXPECT_EQ(talles.size(), 51u);
    EXPECT_EQ(talles[1].trimmed(), QStringLiteral("T000"));
    EXPECT_EQ(talles[50].trimmed(), QStringLiteral("T049"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La cantidad de códigos de talles excede el límite de 50 elementos."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Códigos de talles"));
    // 03 is the fourth code after 00, 01 and 02, hence index 4. An unknown code gives -1, and a
    // first argument of 0 gives 0 without complaint.
    EXPECT_EQ(IndiceTalle(1, talles, "03"), 4);   // a two-character code padded before the "1"
    EXPECT_EQ(IndiceTalle(1, talles, "77"), -1);
    EXPECT_EQ(IndiceTalle(0, talles, "03"), 0);
    CargaTalles(0, cantidad, talles);
    EXPECT_EQ(cantidad, 0);

    ClsArticulo art;
    art.Numero("A1");
    art.CodTalle("00");
    std::vector<QString> renglon(60);
    Matriz<float> cantidades(14, 2);
    cantidades(0, 1) = 3;
    cantidades(2, 1) = 12;
    DescripcionTalleArticulo(art, renglon, cantidades, 1);
    EXPECT_EQ(renglon[16].trimmed(), QStringLiteral("Curva cero"));
    EXPECT_EQ(renglon[17].trimmed(), QStringLiteral("T000"));
    // Each size takes four characters: "   3" for size 0, four spaces for the empty size 1 and "
    // 12" for size 2. The 15 sizes of the matrix fill 15 * 4 = 60.
    EXPECT_EQ(renglon[18], QStringLiteral("   3      12") + QString(48, ' '));

    QSqlQuery q(empresa->Base());
    q.prepare("INSERT INTO DESCRIPCIONES (ARTICULO,TIPO,CLIPROV,NUMERO,DESCRIPCION) VALUES (?,?,?,?,?)");
    for (const QStringList& f : {QStringList{"A1", "C", "0", "GEN-1", "Linea uno\r\nLinea dos\r\nLinea tres"},
                                 QStringList{"A1", "C", "C7", "PROPIO", ""}}) {
        // An empty text is bound as NULL, so customer C7 has a code of its own but no description.
        for (const QString& v : f) q.addBindValue(v.isEmpty() ? QVariant() : QVariant(v));
        ASSERT_TRUE(q.exec());
    }
    renglon[1] = "A1";
    renglon[2] = "Articulo uno";
    // C5 has no row, so the general one, stored under "0", applies. Its code goes to element 38
    // and its text is split at the line breaks from 39 on.
    DescripcionArticuloRenglon(renglon, art, "C", "C5");
    EXPECT_EQ(renglon[38], QStringLiteral("GEN-1"));
    EXPECT_EQ(renglon[39], QStringLiteral("Linea uno"));
    EXPECT_EQ(renglon[41], QStringLiteral("Linea tres"));
    QString codigo = "A1", descripcion = "Articulo uno";
    // The code is replaced by the customer's own. The missing description leaves the caller's
    // text, so both variables must come in filled.
    DescripcionArticuloTercero("A1", "C", "C7", codigo, descripcion);
    EXPECT_EQ(codigo, QStringLiteral("PROPIO"));
    EXPECT_EQ(descripcion, QStringLiteral("Articulo uno"));
    // With this flag the code and description of the line itself, elements 1 and 2, win over the
    // stored general description.
    art.MODIFDESCR("S");
    DescripcionArticuloRenglon(renglon, art, "C", "C5");
    EXPECT_EQ(renglon[38], QStringLiteral("A1"));
    EXPECT_EQ(renglon[39], QStringLiteral("Articulo uno"));
}

TEST_P(Series, AvailabilityLastSaleDatesAndCaptions)
{
    ClsArticulo a;
    a.Numero("A1");
    // The date is when the article stops being usable: tomorrow still passes and yesterday does
    // not. A 0 means no date.
    a.FECINHAB(Vb::Hoy() + 1);
    EXPECT_TRUE(ControlaArticuloHabilitado("FM", a, "Articulos"));
    a.FECINHAB(Vb::Hoy() - 1);
    EXPECT_FALSE(ControlaArticuloHabilitado("FM", a, "Articulos"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("El Artículo A1 está Inhabilitado desde el ")));
    a.FECINHAB(0);
    // A discontinued article cannot be ordered or requested (PE, RQ), but an FC voucher still
    // accepts it.
    a.INHABILITADO(Dia(2024, 1, 2));
    for (const char* t : {"PE", "RQ"}) {
        EXPECT_FALSE(ControlaArticuloHabilitado(QLatin1String(t), a, "Articulos")) << t;
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El Artículo A1 está Discontinuado desde el 02/01/2024"));
    }
    EXPECT_TRUE(ControlaArticuloHabilitado("FC", a, "Articulos"));
    a.INHABILITADO(0);
    a.Facturable("N");
    EXPECT_FALSE(ControlaArticuloHabilitado("FN", a, "Articulos"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El Artículo A1 No es Facturable"));

    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,FECULTVTA,AUTORIZARFACTURA,AUTORIZARIMPAGAS,"
                                   "AUTORIZARDESCUENTOS) VALUES ('C1','Uno',%1,'S','S','S'),('C2','Dos',NULL,'N','N','N')")
                        .arg(F(Dia(2024, 3, 10)))));
    // an earlier sale keeps the date but uses up the authorisations
    ASSERT_TRUE(ActualizaFechaUltimaVenta("C", "FC", "C1", "C1", Dia(2024, 3, 5)));
    EXPECT_EQ(Dia10("SELECT FECULTVTA FROM CLIENTES WHERE NUMERO='C1'"), QDate(2024, 3, 10));
    EXPECT_EQ(Filas("SELECT AUTORIZARFACTURA,AUTORIZARIMPAGAS,AUTORIZARDESCUENTOS FROM CLIENTES WHERE NUMERO='C1'"),
              QStringList{"N|N|N"});
    // the account holder gets the date too
    ASSERT_TRUE(ActualizaFechaUltimaVenta("C", "FC", "C2", "C1", Dia(2024, 3, 20)));
    EXPECT_EQ(Dia10("SELECT FECULTVTA FROM CLIENTES WHERE NUMERO='C2'"), QDate(2024, 3, 20));
    EXPECT_EQ(Dia10("SELECT FECULTVTA FROM CLIENTES WHERE NUMERO='C1'"), QDate(2024, 3, 20));
    ASSERT_TRUE(ActualizaFechaUltimaVenta("C", "NC", "C2", "C2", Dia(2024, 4, 1)));   // not a sale
    EXPECT_EQ(Dia10("SELECT FECULTVTA FROM CLIENTES WHERE NUMERO='C2'"), QDate(2024, 3, 20));
    ASSERT_TRUE(Sql("INSERT INTO ARTICULO (NUMERO,DESCRIP) VALUES ('A1','Uno')"));
    ASSERT_TRUE(ActualizaFechaUltimaVentaArticulo("TQ", "A1", Dia(2024, 3, 20)));
    // An older sale entered later must not move the date back from 20 March.
    ASSERT_TRUE(ActualizaFechaUltimaVentaArticulo("TQ", "A1", Dia(2024, 3, 1)));
    EXPECT_EQ(Dia10("SELECT FECULTVTA FROM ARTICULO WHERE NUMERO='A1'"), QDate(2024, 3, 20));

    // The names come from ALFA01: key SI781 plus the department and SI751 plus the sector. S9,
    // used by the second item, gets no row.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI781D1','x','Compras'),('SI751S1','x','Planta')")));
    ASSERT_TRUE(Sql("INSERT INTO REQITEMS (DEPARTAMENTO,NUMERO,ITEM,SECTOR,SOLICITANTE,DESADIC) VALUES "
                    "('D1','R1',1,'S1','Juan','Urgente'),('D1','R1',2,'S9','Ana','')"));
    QString dd, s, ds, sol, ad;
    LeeDatosRequisicion("D1", "R1", "1", dd, s, ds, sol, ad);
    EXPECT_EQ(QStringList({dd, s, ds, sol, ad}), (QStringList{"Compras", "S1", "Planta", "Juan", "Urgente"}));
    // The variables still hold the values of item 1. They come back empty, even the department
    // that does exist, so a missing sector blanks the result instead of leaving old data.
    LeeDatosRequisicion("D1", "R1", "2", dd, s, ds, sol, ad);   // a sector without its row
    EXPECT_TRUE(dd.isEmpty() && s.isEmpty() && sol.isEmpty());

    // With 0 the caption speaks of the sheet carried from, 5 - 2 = 3; with -1 it names the given
    // sheet as the one carried to.
    EXPECT_EQ(LeyendaTransporteHoja(5, 0), QStringLiteral("Transporte de la Hoja 3."));
    EXPECT_EQ(LeyendaTransporteHoja(5, -1), QStringLiteral("Transporte a la Hoja 5."));
}

INSTANTIATE_TEST_SUITE_P(Motores, Series, Motores(), NombreMotor);
