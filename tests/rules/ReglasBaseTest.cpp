// Perception, retention, authorisation, credit, period and numbering
// routines on the management database, SQLite and PostgreSQL.
#include "support/BaseLote.h"

#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Vb.h"
#include "records/customers/ClsCtaclicomp.h"
#include "rules/RutinasZebrioAutorizaciones.h"
#include "rules/RutinasZebrioControles.h"
#include "rules/RutinasZebrioCredito.h"
#include "rules/RutinasZebrioImpresion.h"
#include "rules/RutinasZebrioPrecios.h"
#include "rules/RutinasZebrioNumeros.h"
#include "rules/RutinasZebrioPercepciones.h"
#include "rules/RutinasZebrioRetenciones.h"
#include "rules/RutinasZebrioTasas.h"

#include <QDate>
#include <QScopeGuard>

using namespace PruebasLote;
using namespace RutinasZebrio;
using Types::ParametrosEmpresa;

namespace {

// Turns a calendar date into the numeric date the routines take, so expected values can be written
// as year, month and day and moved by whole days: Dia(2026, 5, 1) plus ten days compares equal to
// Dia(2026, 5, 11).
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

// Fixture for the parameterised tests below. The helpers write rows straight into the database, a
// routine under test runs, and the results are read back from grids, output arguments, tables or
// the message boxes that ui() collects. Grid sizes are upper bounds, not counts: TablaTexto(5, 8)
// has 6 rows and 9 columns.
class Reglas : public LoteParam {
protected:
    // NumeradorRecibos is a replaceable global hook that NextReceiptNumbersSkipUsedOnes
    // overwrites. It is pointed back at ObtieneNumeracion here, so a stub cannot leak into the
    // next test, even when a test stops early on a failed assertion.
    void TearDown() override
    {
        NumeradorRecibos = [](QString& clave, qint16& contador) { return ObtieneNumeracion(clave, contador); };
        LoteParam::TearDown();
    }
    // A jurisdiction row: name, customer local and multilateral aliquots,
    // minimum, supplier local and multilateral aliquots, base kind.
    void Jurisdiccion(const QString& codigo, const QString& nombre, const QString& local, const QString& multi,
                      const QString& minimo, const QString& localP, const QString& multiP, const QString& base)
    {
        // Funcion takes pairs of a one-based position and a text, so the numbers are column
        // offsets inside the packed FUNCION field and must match what the routines read. A failed
        // ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01) VALUES ('SI031%1','%2','%3')")
                            .arg(codigo,
                                 Funcion({{1, nombre}, {31, local}, {36, multi}, {41, minimo}, {49, localP}, {54, multiP}, {60, base}}),
                                 nombre)));
    }
    // The three rows differ on purpose. BA has a minimum of 1000 and a blank base, CF has its own
    // base "I", and TU has a blank base with no minimum. Expected grids below draw names, minimums
    // and default aliquots from here.
    void Jurisdicciones()
    {
        Jurisdiccion("BA", "Buenos Aires", "3", "2.5", "1000", "4", "3.5", "");
        Jurisdiccion("CF", "CABA", "3.5", "1.75", "0", "5", "4.5", "I");
        Jurisdiccion("TU", "Tucuman", "2", "1", "0", "2", "1", "");
    }
    // Adds one perception setup row for a customer or supplier at a delivery address. Coefficient
    // and aliquots go into the SQL unquoted, so they must be numeric text; "0" stands for a value
    // that is not set.
    void Setup(const QString& tabla, const QString& entidad, const QString& entrega, const QString& jurisdiccion,
               const QString& coeficiente, const QString& local, const QString& multi, const QString& situacion)
    {
        // The two setup tables differ in the name of their key column: PROVPERCEP uses PROVEEDOR,
        // and any other table name passed here is taken to use CLIENTE.
        const QString columna = tabla == QLatin1String("PROVPERCEP") ? QStringLiteral("PROVEEDOR") : QStringLiteral("CLIENTE");
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO %1 (%2,ENTREGA,JURISDICCION,COEFICIENTE,ALICUOTALOCAL,ALICUOTAMULTI,SITUACION)"
                                       " VALUES ('%3','%4','%5',%6,%7,%8,'%9')")
                            .arg(tabla, columna, entidad, entrega, jurisdiccion, coeficiente, local, multi, situacion)));
    }
    // Copies a grid row into a list so that a whole row is compared in one expectation. The loop
    // includes the upper bound, so an 8 gives nine values.
    QStringList Fila(const TablaTexto& g, int f)
    {
        QStringList l;
        for (int c = 0; c <= g.UBoundColumnas(); ++c) l << g(f, c);
        return l;
    }
};

} // namespace

TEST_P(Reglas, PerceptionGridFromTheSetupOfADeliveryAddress)
{
    Jurisdicciones();
    Setup("CLTESPERCEP", "C01", "1", "BA", "0", "0", "0", "1");
    Setup("CLTESPERCEP", "C01", "1", "CF", "50", "0", "0", "2");
    // Has an aliquot of its own, 2.2, which must win over the 2 of the jurisdiction row.
    Setup("CLTESPERCEP", "C01", "1", "TU", "100", "2.2", "0", "0");
    Setup("CLTESPERCEP", "C01", "2", "BA", "0", "0", "1.2", "2");
    Setup("CLTESPERCEP", "C01", "2", "CF", "0", "0", "0", "9");
    Setup("CLTESPERCEP", "C01", "2", "XX", "0", "0", "0", "1");   // no jurisdiction row
    TablaTexto g;
    ArmaPercepcionesEntrega("C", "C01", "1", "S", g);
    EXPECT_EQ(g.UBoundFilas(), 5);
    EXPECT_EQ(g.UBoundColumnas(), 8);
    // Situation 1 with no own aliquot takes the local 3 of the jurisdiction, and the stored
    // coefficient 0 is shown as 100. Columns 5 and 6, the amounts, stay blank because no voucher
    // is involved.
    EXPECT_EQ(Fila(g, 0), (QStringList{"BA", "Buenos Aires", "1", "1000", "3", "", "", "100", "S"}));
    // Situation 2 takes the multilateral 1.75 instead of the local 3.5. The coefficient 50 is kept
    // as stored, and the base "I" comes from the jurisdiction row.
    EXPECT_EQ(Fila(g, 1), (QStringList{"CF", "CABA", "2", "0", "1.75", "", "", "50", "I"}));
    EXPECT_EQ(Fila(g, 2), (QStringList{"TU", "Tucuman", "0", "0", "2.2", "", "", "100", "T"}));
    EXPECT_TRUE(g(3, 0).isEmpty());
    // The same grid is reused, so this also checks that earlier contents go: row 2 held TU and
    // must now be blank, since the XX setup row has no jurisdiction to describe it and is left
    // out.
    ArmaPercepcionesEntrega("C", "C01", "2", "S", g);
    EXPECT_EQ(Fila(g, 0), (QStringList{"BA", "Buenos Aires", "2", "1000", "1.2", "", "", "100", "S"}));
    // Situation 9 gives aliquot 0 even though the jurisdiction row has 3.5 and 1.75.
    EXPECT_EQ(Fila(g, 1).mid(0, 5), (QStringList{"CF", "CABA", "9", "0", "0"}));
    EXPECT_TRUE(g(2, 0).isEmpty());
    // With "N" as the fourth argument the setup is not used: the grid is emptied but keeps its six
    // rows.
    ArmaPercepcionesEntrega("C", "C01", "1", "N", g);
    EXPECT_EQ(g.UBoundFilas(), 5);
    EXPECT_TRUE(g(0, 0).isEmpty());
    // No delivery address is passed. C01 has CF twice, with situation 2 at address 1 and situation
    // 9 at address 2, and the answer is the 1.75 of address 1. A jurisdiction without setup gives
    // 0.
    EXPECT_DOUBLE_EQ(LeeAlicuotasPercepcion("C", "C01", "CF"), 1.75);
    EXPECT_EQ(LeeAlicuotasPercepcion("C", "C01", "SF"), 0);
    // supplier side: its own aliquot positions
    Setup("PROVPERCEP", "P01", "1", "BA", "0", "0", "0", "1");
    // The 4 is the supplier's local aliquot of BA, stored at position 49; the customer's would be
    // the 3 at position 31.
    EXPECT_DOUBLE_EQ(LeeAlicuotasPercepcion("P", "P01", "BA"), 4);
    // seven setup rows: the grid grows to hold them
    for (const char* j : {"A1", "A2", "A3", "A4", "A5", "A6", "A7"}) {
        Jurisdiccion(j, j, "1", "1", "0", "1", "1", "");
        Setup("CLTESPERCEP", "C02", "1", j, "0", "0", "0", "1");
    }
    ArmaPercepcionesEntrega("C", "C02", "1", "S", g);
    // Six rows are the minimum, not a limit: seven setup rows give an upper bound of 6, with A7 in
    // the last one.
    EXPECT_EQ(g.UBoundFilas(), 6);
    EXPECT_EQ(g(6, 0), QStringLiteral("A7"));
}

TEST_P(Reglas, VoucherPerceptionRowsAreReplacedWhole)
{
    Jurisdicciones();
    TablaTexto g(5, 8);
    // Columns are jurisdiction, name, situation, minimum, aliquot, local amount, foreign amount,
    // coefficient and base. CF carries no amounts, and TU carries none either but has situation 9,
    // so the two show which zero rows are stored.
    const QStringList filas[] = {{"BA", "Buenos Aires", "1", "1000", "3", "30", "0.3", "0", "S"},
                                 {"CF", "CABA", "2", "0", "1.75", "0", "0", "100", "I"},
                                 {"TU", "Tucuman", "9", "0", "0", "0", "0", "100", "T"}};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 9; ++c) g(f, c) = filas[f][c];
    ASSERT_TRUE(GrabaPercepcionesComprobante("C", "C01", "0000100000001", "FCA", g));
    // CF is dropped because its amounts are zero, while TU is kept for its situation 9. The
    // coefficient 0 of BA is stored as 100.
    EXPECT_EQ(Filas("SELECT JURISDICCION,SITUACION,ALICUOTA,IMPORTEML,IMPORTEME,COEFICIENTE,BASECALCULO FROM CTACLIPERCEP"
                    " ORDER BY JURISDICCION"),
              (QStringList{"BA|1|3|30|0.3|100|S", "TU|9|0|0|0|100|T"}));
    // scaled: the local amounts doubled, the foreign zeroed
    TablaTexto h;
    // Started at -1 so that a total the routine failed to set could not pass for a computed 0.
    double totalML = -1, totalME = -1;
    // The two numbers after the grid multiply the local and foreign amounts: 30 times 2 gives 60,
    // and 0.3 times 0 gives 0. The totals add the scaled rows, here 60 from BA and nothing from
    // TU. Name and minimum are not in the voucher row and come from the jurisdiction.
    CargaGrillaPercepciones("C", "C01", "0000100000001", "FCA", "1", h, 2, 0, totalML, totalME);
    EXPECT_EQ(h.UBoundFilas(), 5);
    EXPECT_EQ(Fila(h, 0), (QStringList{"BA", "Buenos Aires", "1", "1000", "3", "60", "0", "100", "S"}));
    EXPECT_EQ(totalML, 60);
    EXPECT_EQ(totalME, 0);
    // as stored, then merged into a grid without the jurisdiction
    CargaPercepcionesComprobante("C", "C01", "0000100000001", "FCA", h, "N");
    EXPECT_EQ(h(0, 5), QStringLiteral("30"));
    EXPECT_EQ(h(1, 0), QStringLiteral("TU"));
    TablaTexto m(5, 8);
    m(0, 0) = QStringLiteral("CF");
    m(1, 0) = QStringLiteral("BA");
    // With "S" the grid's own jurisdictions decide. BA is filled in at row 1, where it already
    // stands; CF has no stored row and stays without an amount; TU is stored but not in the grid,
    // so it is not added.
    CargaPercepcionesComprobante("C", "C01", "0000100000001", "FCA", m, "S");
    EXPECT_TRUE(m(0, 5).isEmpty());
    EXPECT_EQ(m(1, 5), QStringLiteral("30"));
    EXPECT_EQ(m(1, 2), QStringLiteral("1"));
    EXPECT_TRUE(m(2, 0).isEmpty());
    // Empties the two amount columns, 5 and 6.
    LimpiaColumnasPercepcion(m);
    EXPECT_TRUE(m(1, 5).isEmpty() && m(1, 6).isEmpty());
    // a supplier that computes no perceptions and a voucher without rows
    ASSERT_TRUE(Sql("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,CALCPIBPR) VALUES ('P09','Sin percepciones','N')"));
    // The setup row exists from the start, so the blank grid that follows can only be due to
    // CALCPIBPR being "N".
    Setup("PROVPERCEP", "P09", "1", "BA", "0", "0", "0", "1");
    CargaGrillaPercepciones("P", "P09", "X", "FCP", "1", h, 1, 1, totalML, totalME);
    EXPECT_EQ(h.UBoundFilas(), 5);
    EXPECT_TRUE(h(0, 0).isEmpty());
    EXPECT_EQ(totalML, 0);
    ASSERT_TRUE(Sql("UPDATE PROVEEDO SET CALCPIBPR='S' WHERE NUMERO='P09'"));
    CargaGrillaPercepciones("P", "P09", "X", "FCP", "1", h, 1, 1, totalML, totalME);
    // Once the supplier computes perceptions, a voucher with no stored rows falls back on the
    // setup, and BA brings the supplier's local aliquot 4.
    EXPECT_EQ(h(0, 4), QStringLiteral("4"));
    // the first failed insert answers False with the statement's box
    TablaTexto doble(5, 8);
    for (int f = 0; f < 2; ++f) {
        doble(f, 0) = QStringLiteral("BA");
        // A nonzero amount keeps both rows from being skipped as empty, so the second BA row
        // reaches the insert and collides with the first.
        doble(f, 5) = QStringLiteral("1");
    }
    ui().cajas.clear();
    EXPECT_FALSE(GrabaPercepcionesComprobante("C", "C01", "0000100000001", "FCA", doble));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Grabando Percepciones"));
    // the rows go with an empty grid
    ASSERT_TRUE(GrabaPercepcionesComprobante("C", "C01", "0000100000001", "FCA", TablaTexto(5, 8)));
    EXPECT_TRUE(Filas("SELECT JURISDICCION FROM CTACLIPERCEP").isEmpty());
}

TEST_P(Reglas, PerceptionSetupRowsAndTheirLimit)
{
    Jurisdicciones();
    TablaTexto t(500, 6);
    // Columns are delivery address, jurisdiction, coefficient, local aliquot, multilateral aliquot
    // and situation. The third row has no delivery address and must not be saved.
    const QStringList filas[] = {{"1", "BA", "", "2.5", "", "1"}, {"1", "CF", "80", "", "", "2"}, {"", "TU", "", "", "", "1"}};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 6; ++c) t(f, c) = filas[f][c];
    ASSERT_TRUE(GrabaJurisdiccionesPercepcion("C", "C05", t, "S"));
    EXPECT_EQ(Filas("SELECT ENTREGA,JURISDICCION,COEFICIENTE,ALICUOTALOCAL,ALICUOTAMULTI,SITUACION FROM CLTESPERCEP"
                    " WHERE CLIENTE='C05' ORDER BY JURISDICCION"),
              (QStringList{"1|BA|0|2.5|0|1", "1|CF|80|0|0|2"}));
    TablaTexto l;
    ASSERT_TRUE(CargaJurisdiccionesPercepcion("C", "C05", l));
    EXPECT_EQ(l.UBoundFilas(), 500);
    // Saving turns blank numbers into 0, and loading shows 0 as blank again, so the grid survives
    // the round trip. Column 6 adds the jurisdiction name, which is not saved with the setup.
    EXPECT_EQ(Fila(l, 0), (QStringList{"1", "BA", "", "2.5", "", "1", "Buenos Aires"}));
    EXPECT_EQ(Fila(l, 1), (QStringList{"1", "CF", "80", "", "", "2", "CABA"}));
    // "N" as the last argument deletes the customer's setup and ignores the rows in the grid.
    ASSERT_TRUE(GrabaJurisdiccionesPercepcion("C", "C05", t, "N"));
    EXPECT_TRUE(Filas("SELECT JURISDICCION FROM CLTESPERCEP WHERE CLIENTE='C05'").isEmpty());
    // 502 setup rows: refused with a box, nothing cut or overrun
    QStringList valores;
    // The grid's upper bound of 500 holds 501 rows, so 502 is the smallest count that does not
    // fit. Zero-padded numbers from 000 to 501 give each row a different delivery address.
    for (int i = 0; i < 502; ++i) valores << QStringLiteral("('C06','%1','BA',0,0,0,'1')").arg(i, 3, 10, QLatin1Char('0'));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CLTESPERCEP (CLIENTE,ENTREGA,JURISDICCION,COEFICIENTE,ALICUOTALOCAL,"
                                   "ALICUOTAMULTI,SITUACION) VALUES ")
                    + valores.join(QLatin1Char(','))));
    ui().cajas.clear();
    EXPECT_FALSE(CargaJurisdiccionesPercepcion("C", "C06", l));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Jurisdicciones Percepción"));
    // The grid still held the rows of C05 before this call, so a refused load must also clear it;
    // otherwise one customer's setup would appear under another.
    EXPECT_TRUE(l(0, 0).isEmpty());
    EXPECT_EQ(l.UBoundFilas(), 500);
}

TEST_P(Reglas, SupplierRetentionSetup)
{
    // The due date goes into the SQL as it is written, so callers pass either a quoted date or
    // NULL.
    auto fila = [&](const char* entrega, const char* j, const char* c, const char* vto, const char* alicuota,
                    const char* situacion, const char* coef) {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVRETEN (PROVEEDOR,ENTREGA,JURISDICCION,CODIGO,FECVTO,ALICUOTA,SITUACION,COEFICIENTE)"
                                       " VALUES ('P01','%1','%2','%3',%4,%5,'%6',%7)")
                            .arg(entrega, j, c, vto, alicuota, situacion, coef)));
    };
    fila("1", "BA", "1", "'2026-12-31'", "0", "", "0");
    fila("2", "BA", "1", "NULL", "3", "2", "50");
    fila("1", "CF", "2", "NULL", "1.5", "1", "0");
    ClavesRetencionProveedor v;
    CargaClavesRetencionProveedor("P01", v);
    // A key joins delivery address, jurisdiction and code, and the keys come in that order:
    // address 1, BA, code 1 gives "1BA1". There are three keys but only two value slots, because
    // the BA rows share one.
    EXPECT_EQ(v.Claves[0], QStringLiteral("1BA1"));
    EXPECT_EQ(v.Claves[1], QStringLiteral("1CF2"));
    EXPECT_EQ(v.Claves[2], QStringLiteral("2BA1"));
    // one slot for the two delivery addresses: values the first lacks come from the second
    EXPECT_EQ(v.Jurisdicciones[0], QStringLiteral("BA"));
    // The first BA row has aliquot 0, coefficient 0 and no situation, which count as missing, so
    // 3, 50 and "2" are taken from the row of address 2.
    EXPECT_EQ(v.Alicuotas[0], 3);
    EXPECT_EQ(v.Coeficientes[0], 50);
    EXPECT_EQ(v.Situaciones[0], QStringLiteral("2"));
    EXPECT_EQ(v.Jurisdicciones[1], QStringLiteral("CF"));
    // No CF row has a coefficient, so it defaults to 100, as in the perception grid.
    EXPECT_EQ(v.Coeficientes[1], 100);
    EXPECT_TRUE(v.Jurisdicciones[2].isEmpty());
    TablaTexto t;
    ASSERT_TRUE(CargaRetencionesProveedor("P01", t));
    EXPECT_EQ(t.UBoundFilas(), 500);
    EXPECT_EQ(t.UBoundColumnas(), 10);
    // Column 2 joins jurisdiction and code, the date is shown as day/month/year, and the zero
    // coefficient and aliquot are shown as blanks. Row 2 has the coefficient 50 before the aliquot
    // 3.
    EXPECT_EQ(Fila(t, 0).mid(0, 6), (QStringList{"1", "BA", "BA1", "31/12/2026", "", ""}));
    EXPECT_EQ(Fila(t, 2).mid(0, 6), (QStringList{"2", "BA", "BA1", "", "50", "3"}));
    // Saving the loaded grid under another supplier checks the way back: "BA1" is split into its
    // code 1, blank numbers become 0 and blank dates become NULL, which gives the two NULL due
    // dates counted below.
    ASSERT_TRUE(GrabaRetencionesProveedor("P02", t));
    EXPECT_EQ(Filas("SELECT ENTREGA,JURISDICCION,CODIGO,ALICUOTA,COEFICIENTE FROM PROVRETEN WHERE PROVEEDOR='P02'"
                    " ORDER BY ENTREGA,JURISDICCION"),
              (QStringList{"1|BA|1|0|0", "1|CF|2|1.5|0", "2|BA|1|3|50"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PROVRETEN WHERE PROVEEDOR='P02' AND FECVTO IS NULL").toInt(), 2);
    TablaTexto u;
    ASSERT_TRUE(CargaRetencionesProveedor("P02", u));
    EXPECT_EQ(u(0, 3), QStringLiteral("31/12/2026"));
    // 502 setup rows are refused
    QStringList valores;
    for (int i = 0; i < 502; ++i) valores << QStringLiteral("('P03','%1','BA','1')").arg(i, 3, 10, QLatin1Char('0'));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVRETEN (PROVEEDOR,ENTREGA,JURISDICCION,CODIGO) VALUES ")
                    + valores.join(QLatin1Char(','))));
    EXPECT_FALSE(CargaRetencionesProveedor("P03", u));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Jurisdicciones Retenciones"));
    EXPECT_TRUE(u(0, 0).isEmpty());
}

TEST_P(Reglas, CompanyAuthorisations)
{
    // The key is SI271 followed by voucher kind, branch, letter and a sequence number. The packed
    // field holds first number, last number, authorisation number, due date and start date.
    auto fila = [&](const QString& clave, const QString& desde, const QString& hasta, const QString& numero, const QString& vto,
                    const QString& inicio) {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('%1','%2')")
                            .arg(clave, Funcion({{1, desde}, {11, hasta}, {21, numero}, {41, vto}, {52, inicio}}))));
    };
    fila("SI271FC00001A01", "00000001", "00000500", "11111111111111", "31/03/2026", "01/01/2026");
    fila("SI271FC00001A02", "00000001", "00000500", "22222222222222", "30/04/2026", "01/01/2026");
    fila("SI271FC00001A03", "00000501", "00001000", "33333333333333", "31/12/2026", "");
    // the due date is valid on its own day, not the day after
    EXPECT_TRUE(RutinasGenerales::ControlaAutorizacionVigente("FC", "00001", "A", Dia(2026, 12, 31)));
    EXPECT_FALSE(RutinasGenerales::ControlaAutorizacionVigente("FC", "00001", "A", Dia(2027, 1, 1)));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Existencia del CAI"));
    EXPECT_EQ(ui().Ultima().texto,
              QStringLiteral("CAI Vencido o Inexistente para el Comprobante: \r\n\r\nFactura\r\nSucursal 00001\r\nLetra A\r\n\r\n"
                             "Ingrese a Opciones --> Comprobantes --> Solapa Números CAI\r\n"
                             "y agregue el CAI y su vencimiento para el lote de comprobantes."));
    // credit notes under the invoice numbering are controlled as invoices
    ParametrosEmpresa.NotasConNumeracionFactura = QStringLiteral("S");
    EXPECT_TRUE(RutinasGenerales::ControlaAutorizacionVigente("NC", "00001", "A", Dia(2026, 3, 1)));
    QString cai;
    double vto = 0, inicio = 0;
    ui().cajas.clear();
    EXPECT_FALSE(ControlaAutorizacionComprobante("NC", "0000100000001", "B", "N", Dia(2026, 3, 1), cai, vto, inicio, true));
    // Letter B has no rows, so the check fails, and the message names an invoice although "NC" was
    // asked for, because the kind was switched before the lookup.
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("\r\n\r\nFactura\r\nNúmero ")));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("\r\nLetra B")));
    ParametrosEmpresa.NotasConNumeracionFactura = QStringLiteral("N");
    // With the parameter off, credit notes need rows of their own, and there are none.
    EXPECT_TRUE(RutinasGenerales::ControlaAutorizacionVigente("NC", "00001", "A", Dia(2026, 3, 1)) == false);
    // two rows over one range: the earlier due date while it holds, the later after it
    EXPECT_TRUE(ControlaAutorizacionComprobante("FC", "0000100000010", "A", "N", Dia(2026, 3, 31), cai, vto, inicio, true));
    EXPECT_EQ(cai, QStringLiteral("11111111111111"));
    EXPECT_EQ(vto, Dia(2026, 3, 31));
    EXPECT_EQ(inicio, Dia(2026, 1, 1));
    EXPECT_TRUE(ControlaAutorizacionComprobante("FC", "0000100000010", "A", "N", Dia(2026, 4, 1), cai, vto, inicio, true));
    EXPECT_EQ(cai, QStringLiteral("22222222222222"));
    // Number 600 falls in the third range. Its start date is blank, which comes back as 0 and does
    // not block the voucher.
    EXPECT_TRUE(ControlaAutorizacionComprobante("FC", "0000100000600", "A", "N", Dia(2026, 4, 1), cai, vto, inicio, true));
    EXPECT_EQ(cai, QStringLiteral("33333333333333"));
    EXPECT_EQ(inicio, 0);
    // electronic: no row, no authorisation, yet a due date ten days on
    ui().cajas.clear();
    // The outputs still hold the previous result, so the authorisation must be cleared, not left
    // alone. The due date is 1 May plus ten days, and the final false suppresses the message box.
    EXPECT_FALSE(ControlaAutorizacionComprobante("FC", "0000200000001", "A", "E", Dia(2026, 5, 1), cai, vto, inicio, false));
    EXPECT_TRUE(cai.isEmpty());
    EXPECT_EQ(vto, Dia(2026, 5, 11));
    EXPECT_TRUE(ui().cajas.empty());
    // a kind without lookup needs none
    EXPECT_TRUE(ControlaAutorizacionComprobante("RC", "0000200000001", "A", "N", Dia(2026, 5, 1), cai, vto, inicio, true));
}

TEST_P(Reglas, TimbradosAndTheUruguayanRange)
{
    ParametrosEmpresa.Pais = QStringLiteral("P");
    // The branch takes six digits here, so voucher numbers have fourteen characters: 001001
    // followed by 00000007.
    ParametrosEmpresa.LongitudSucursal = 6;
    auto fila = [&](const QString& clave, const QString& numero, const QString& vto, const QString& inicio) {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('%1','%2')")
                            .arg(clave, Funcion({{1, "00000001"}, {11, "00000500"}, {21, numero}, {41, vto}, {52, inicio}}))));
    };
    fila("SI271FC001001A1", "0000AB12345678", "31/12/2026", "01/01/2026");
    // Has a start date but no due date, the case on which the two lookups below differ.
    fila("SI271NC001001A1", "     87654321", "", "01/06/2026");
    QString t;
    double d1 = 0, d2 = 0, d3 = 0;
    EXPECT_TRUE(ControlaAutorizacionComprobante("FC", "00100100000007", "A", "N", Dia(2026, 2, 1), t, d1, d2, true));
    // What precedes the eight digits is dropped, both the "0000AB" here and the leading blanks of
    // the credit note row.
    EXPECT_EQ(t, QStringLiteral("12345678"));
    // ControlaAutorizacionComprobante rejects the row without a due date even after its start,
    // while BuscaTimbrado accepts it from the start date on: refused on 31 May, found on 1 June.
    EXPECT_FALSE(ControlaAutorizacionComprobante("NC", "00100100000007", "A", "N", Dia(2026, 7, 1), t, d1, d2, false));
    EXPECT_FALSE(BuscaTimbrado("NC", "00100100000007", "A", {}, Dia(2026, 5, 31), t, d1, d2, true));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Número de Timbrado"));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Timbrado Inexistente para el Comprobante: \r\n\r\nNota de Crédito\r\n")));
    EXPECT_TRUE(BuscaTimbrado("NC", "00100100000007", "A", {}, Dia(2026, 6, 1), t, d1, d3, true));
    EXPECT_EQ(t, QStringLiteral("87654321"));
    EXPECT_EQ(d1, Dia(2026, 6, 1));
    EXPECT_EQ(d3, Dia(2026, 6, 1));
    // A voucher kind that has no such rows is accepted without one.
    EXPECT_TRUE(BuscaTimbrado("XX", "00100100000007", "A", {}, Dia(2026, 6, 1), t, d1, d3, true));
    // Uruguay: the range legend without leading zeros
    ParametrosEmpresa.Pais = QStringLiteral("U");
    ParametrosEmpresa.LongitudSucursal = 5;
    // The row is stored under RE, yet the first lookup asks for RP and finds it. The letter is
    // part of the range limits, and the authorisation number is padded with zeros that the
    // comparison must ignore.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI271RE00001A1','%1')")
                        .arg(Funcion({{1, "A0000001"}, {11, "A0000500"}, {21, "000" + QStringLiteral("90123456789")}, {41, "30/09/2027"}}))));
    std::vector<QString> campos(10);
    ControlaRangoCFE("00001A0000042", "RP", "A", "90123456789", Dia(2027, 9, 30), campos);
    // The vector starts with 10 elements and the routine enlarges it to reach index 46. The ASSERT
    // stops the test before a read past the end.
    ASSERT_GE(campos.size(), 47u);
    EXPECT_EQ(campos[46], QStringLiteral("Serie A Nº 1 al 500"));
    ControlaRangoCFE("00001A0000042", "RE", "A", "90123456780", Dia(2027, 9, 30), campos);
    // The number differs only in its last digit, so no row matches, and the legend left by the
    // previous call must be erased.
    EXPECT_TRUE(campos[46].isEmpty());
}

TEST_P(Reglas, SupplierCaiRows)
{
    // The answer is the grid's upper bound rather than a count of rows: 49 with nothing stored and
    // 52 with three rows, which leaves fifty blank lines for new entries.
    EXPECT_EQ(CantidadCAIsProveedor("P01"), 49);
    TablaTexto g(2, 4);
    const QStringList filas[] = {{"FC", "A", "00003", "71234567890123", "31/12/2026"},
                                 {"NC", "A", "00003", "", "31/12/2026"},
                                 {"FC", "B", "00003", "71234567890999", "30/06/2026"}};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 5; ++c) g(f, c) = filas[f][c];
    ASSERT_TRUE(GrabaCAIsProveedor("P01", g));
    // The credit note row has no authorisation number and is not saved.
    EXPECT_EQ(Filas("SELECT TIPOCOMP,LETRA,CAI FROM PROVCAIS ORDER BY LETRA"),
              (QStringList{"FC|A|71234567890123", "FC|B|71234567890999"}));
    ASSERT_TRUE(Sql("INSERT INTO PROVCAIS (PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI) VALUES ('P01','ND','A','00003','7')"));
    EXPECT_EQ(CantidadCAIsProveedor("P01"), 52);
    TablaTexto l;
    ASSERT_TRUE(CargaCAIsProveedor("P01", l));
    EXPECT_EQ(l.UBoundFilas(), 52);
    EXPECT_EQ(Fila(l, 0), (QStringList{"ND", "A", "00003", "7", ""}));
    EXPECT_EQ(Fila(l, 1), (QStringList{"FC", "A", "00003", "71234567890123", "31/12/2026"}));
    // A marker value: it shows whether the lookup writes the argument or leaves it as it was.
    QString cai = QStringLiteral("previo");
    double vto = -1;
    BuscaCAIProveedor("P01", "FC", "A", "N", "00003", Dia(2026, 7, 1), cai, vto);
    EXPECT_EQ(cai, QStringLiteral("71234567890123"));
    EXPECT_EQ(vto, Dia(2026, 12, 31));
    // The letter B row expired on 30 June, one day before the date asked for, so both outputs are
    // cleared instead of keeping the result for letter A.
    BuscaCAIProveedor("P01", "FC", "B", "N", "00003", Dia(2026, 7, 1), cai, vto);
    EXPECT_TRUE(cai.isEmpty());
    EXPECT_EQ(vto, 0);
    cai = QStringLiteral("previo");
    // For kind "E" the stored rows are not consulted: the number passed in stays, and the due date
    // becomes the voucher date plus ten days, 11 July.
    BuscaCAIProveedor("P01", "FC", "A", "E", "00003", Dia(2026, 7, 1), cai, vto);
    EXPECT_EQ(cai, QStringLiteral("previo"));
    EXPECT_EQ(vto, Dia(2026, 7, 11));
    TablaTexto doble(1, 4);
    // Copies the same row twice, so the second insert collides with the first and the save answers
    // false.
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 5; ++c) doble(f, c) = filas[0][c];
    ui().cajas.clear();
    EXPECT_FALSE(GrabaCAIsProveedor("P01", doble));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Grabando CAIS Proveedores"));
    ASSERT_TRUE(GrabaCAIsProveedor("P01", TablaTexto(5, 4)));
    EXPECT_TRUE(Filas("SELECT CAI FROM PROVCAIS").isEmpty());
}

TEST_P(Reglas, CustomerValuesCountedAgainstTheCredit)
{
    // The two dates go into the SQL as written, so callers pass quoted dates or NULL.
    auto valor = [&](const char* moneda, double local, double extr, const char* cde, const QString& fvto, const QString& fecden) {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO VALOR (COPORIGEN,CTAORIGEN,MONEDA,IMPLOCAL,IMPEXTR,CDE,FVTO,FECDEN,CODVALOR)"
                                       " VALUES ('C','C01','%1',%2,%3,'%4',%5,%6,'CH')")
                            .arg(moneda).arg(local).arg(extr).arg(cde, fvto, fecden)));
    };
    // The local amounts 100, 20, 3 and 1000 are chosen so that each sum tells which rows were
    // counted: 103 can only be 100 plus 3. The 7.5 in foreign currency is totalled apart.
    valor("L", 100, 0, "C", "NULL", "NULL");
    valor("E", 0, 7.5, "C", "NULL", "NULL");
    valor("L", 20, 0, "D", "'2026-06-09'", "'2026-06-08'");
    valor("L", 3, 0, "E", "'2026-06-11'", "NULL");
    valor("L", 1000, 0, "X", "NULL", "NULL");
    const double ref = Dia(2026, 6, 10);
    // Each flag string is a parameter of four S or N characters. The C row counts in these cases
    // whatever the flags. The D row needs the first and fourth together, as "SNNN" still gives
    // 100. The E row needs the second or the third. The X row is not counted even with "SSSS".
    const struct { const char* banderas; double local; } casos[] = {
        {"NNNN", 100}, {"SNNN", 100}, {"SNNS", 120}, {"NSNN", 103}, {"NNSN", 103}, {"SSSS", 123}};
    for (const auto& c : casos) {
        ParametrosEmpresa.DatoDG06p81 = QString::fromLatin1(c.banderas);
        // Declared inside the loop because the routine takes the date by reference and may change
        // it, as the call after the loop shows: a date of 0 comes back as today.
        double fecha = ref, l = -1, e = -1;
        ValoresEnCarteraCliente("C01", fecha, l, e);
        EXPECT_EQ(l, c.local) << c.banderas;
        EXPECT_EQ(e, 7.5) << c.banderas;
    }
    double fecha = 0, l, e;
    ValoresEnCarteraCliente("C01", fecha, l, e);
    EXPECT_EQ(fecha, Vb::Hoy());
}

TEST_P(Reglas, PeriodsByUserAndDisabledSuppliers)
{
    const QString usuario = RutinasGenerales::UsuarioActual.Codigo;
    // The current user is global state, so it is restored when the test ends, including an early
    // exit on a failed ASSERT.
    const auto restaura = qScopeGuard([&] { RutinasGenerales::UsuarioActual.Codigo = usuario; });
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("ANA");
    // The user code is padded to eight characters before "CC". Sixteen N and one S put the
    // permission at option 17.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI051ANA     CC','%1')")
                        .arg(QString(16, QLatin1Char('N')) + QStringLiteral("S"))));
    auto& p = ParametrosEmpresa;
    p.FechaDesdeVentas = p.FechaDesdeFondos = Dia(2026, 1, 1);
    p.FechaHastaVentas = p.FechaHastaFondos = Dia(2026, 1, 31);
    // option 17 of "CC" exempts the user from the sales period, not from funds
    EXPECT_TRUE(ControlaFechasModulos(Dia(2026, 3, 1), true, false, false, false, true));
    EXPECT_FALSE(ControlaFechasModulos(Dia(2026, 3, 1), true, false, false, false, false));
    // The third flag adds the funds module, whose period is the same January but which the option
    // does not cover, so the sales exemption is not enough.
    EXPECT_FALSE(ControlaFechasModulos(Dia(2026, 3, 1), true, false, true, false, true));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("módulo Fondos ")));
    // a supplier disabled today is still accepted today
    const QString hoy = QDate::currentDate().toString(Qt::ISODate), ayer = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,FECINHAB) VALUES ('P1','Hoy SA','%1')").arg(hoy)));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC,FECINHAB) VALUES ('P2','Ayer SA','%1')").arg(ayer)));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('P3','Nunca SA')")));
    ui().cajas.clear();
    // Here false means the supplier may be used. An unknown code and a blank one also answer false
    // without a message, so this check does not tell whether the supplier exists.
    EXPECT_FALSE(ControlaProveedorInhabilitado("P1", true));
    EXPECT_FALSE(ControlaProveedorInhabilitado("P3", true));
    EXPECT_FALSE(ControlaProveedorInhabilitado("NOESTA", true));
    EXPECT_FALSE(ControlaProveedorInhabilitado(" ", true));
    EXPECT_TRUE(ui().cajas.empty());
    // The last argument only controls the message box; the answer is the same with or without it.
    EXPECT_TRUE(ControlaProveedorInhabilitado("P2", false));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_TRUE(ControlaProveedorInhabilitado("P2", true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Proveedor P2 Ayer SA Inhabilitado."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Inhabilitación"));
    // a salesperson disabled on the voucher date is accepted for that date
    ASSERT_TRUE(Sql("INSERT INTO VENDEDOR (NUMERO,APEYNOM,FECINHAB) VALUES ('V01','Vendedor','2026-05-10')"));
    ASSERT_TRUE(Sql("INSERT INTO VENDEDOR (NUMERO,APEYNOM) VALUES ('V02','Activo')"));
    ui().cajas.clear();
    EXPECT_FALSE(ControlaVendedorInhabilitado(Dia(2026, 5, 10), "V01"));
    EXPECT_FALSE(ControlaVendedorInhabilitado(Dia(2030, 1, 1), "V02"));
    EXPECT_FALSE(ControlaVendedorInhabilitado(Dia(2030, 1, 1), "V99"));
    EXPECT_TRUE(ui().cajas.empty());
    // The date compared is the voucher's, not today's: 10 May, the day of the disabling, still
    // passes and 11 May does not.
    EXPECT_TRUE(ControlaVendedorInhabilitado(Dia(2026, 5, 11), "V01"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Vendedor/Cobrador Inhabilitado."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control del Vendedor/Cobrador"));
    // a disabled voucher code read from its row
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121FXX','%1')")
                        .arg(Funcion({{1, "Factura vieja"}, {67, "S"}}))));
    // The S at position 67 disables the code, and a code without a row counts as enabled.
    EXPECT_TRUE(ControlaMovimientoInhabilitado("FXX", "", false));
    EXPECT_FALSE(ControlaMovimientoInhabilitado("FYY", "", false));
}

TEST_P(Reglas, NextReceiptNumbersSkipUsedOnes)
{
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121RCA','%1')")
                        .arg(Funcion({{1, "Recibo"}, {19, "2"}}))));
    // Two eight-digit counters share the field, 9 at position 1 and 5 at position 9. The numbers
    // below continue from 5, so it is the second that advances.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('SI091RC00001','%1')")
                        .arg(Funcion({{1, "00000009"}, {9, "00000005"}}))));
    ASSERT_TRUE(Sql("INSERT INTO CTACLICOMP (CLIENTE,NROINTERNO,CODIGO) VALUES ('C01','0000100000006','RCA')"));
    ClsCtaclicomp comprobante;
    // The counter goes from 5 to 6, but C01 already has receipt 6, so the next one, 7, is given.
    EXPECT_EQ(ProximoNumeroComprobante("00001", "C01", "RCA", comprobante), QStringLiteral("0000100000007"));
    // The 7 is not given again although no voucher was saved with it: asking for a number already
    // uses it up.
    EXPECT_EQ(ProximoNumeroComprobante("00001", "C02", "RCA", comprobante), QStringLiteral("0000100000008"));
    // mid() counts from zero, so mid(8, 8) reads the counter at position 9 and confirms that 8 was
    // written back.
    EXPECT_EQ(Valor("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091RC00001'").toString().mid(8, 8),
              QStringLiteral("00000008"));
    // a numbering that keeps giving a used number stops with a message
    NumeradorRecibos = [](QString&, qint16&) { return QStringLiteral("00000006"); };
    ui().cajas.clear();
    EXPECT_TRUE(ProximoNumeroComprobante("00001", "C01", "RCA", comprobante).isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Próximo Número de Comprobante"));
    // the engine gives no number: no receipt number, not the branch alone
    NumeradorRecibos = [](QString&, qint16&) { return QString(); };
    EXPECT_TRUE(ProximoNumeroComprobante("00001", "C01", "RCA", comprobante).isEmpty());
}

TEST_P(Reglas, NextCodesWithinTheLevels)
{
    for (const char* n : {"010001", "010007", "020001", "990050"})
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('%1','x')").arg(n)));
    // The first digit is the number of levels and the rest are their widths: "224" means two
    // levels, of 2 and 4 characters.
    ParametrosEmpresa.NivelesProveedores = QStringLiteral("224");
    EXPECT_EQ(ProximoCodigo("P", "", "01"), QStringLiteral("010008"));
    // Without a prefix, the first level is taken from the code passed in: 019999 gives 01, whose
    // highest stored code is 010007, hence 010008.
    EXPECT_EQ(ProximoCodigo("P", "019999", ""), QStringLiteral("010008"));
    // A prefix with no codes yet starts at 1, padded to the width of the last level.
    EXPECT_EQ(ProximoCodigo("P", "", "04"), QStringLiteral("040001"));
    ParametrosEmpresa.NivelesProveedores = QStringLiteral("16");
    // A single level of six characters: the highest code is 990050, but it is passed over and
    // 020001 leads to 020002.
    EXPECT_EQ(ProximoCodigo("P", "", ""), QStringLiteral("020002"));   // "99" codes do not drive the sequence
    // a full last level: two levels of 2 and 1, codes up to 9
    ParametrosEmpresa.NivelesProveedores = QStringLiteral("221");
    ASSERT_TRUE(Sql("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('058','x')"));
    EXPECT_EQ(ProximoCodigo("P", "", "05"), QStringLiteral("059"));
    ASSERT_TRUE(Sql("INSERT INTO PROVEEDO (NUMERO,RAZONSOC) VALUES ('059','x')"));
    ui().cajas.clear();
    // After 059 the one-digit level has no room left, so the answer is empty with a message
    // instead of a longer code or one from the next group.
    EXPECT_TRUE(ProximoCodigo("P", "", "05").isEmpty());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Próximo Código"));
    // wildcards of a typed prefix match themselves
    EXPECT_EQ(ProximoCodigo("P", "", "_%"), QStringLiteral("_%1"));
}

TEST_P(Reglas, SmallReadsOfRatesListsAndPurchases)
{
    ASSERT_TRUE(Sql("INSERT INTO CTAPROTASAS (PROVEEDOR,NROINTERNO,CODIGO,TASA,GRAVADOML,GRAVADOME) VALUES ('P1','N1','FCP','4',120.5,1.25)"));
    double ml = -1, me = -1;
    LeeGravadoTasaSuspenso("P", "P1", "N1", "FCP", ml, me);
    EXPECT_EQ(ml, 120.5);
    EXPECT_EQ(me, 1.25);
    // The row belongs to a supplier account, so the same keys asked for as customer find nothing,
    // and both outputs are reset to 0 instead of keeping 120.5 and 1.25.
    LeeGravadoTasaSuspenso("C", "P1", "N1", "FCP", ml, me);
    EXPECT_EQ(ml, 0);
    EXPECT_EQ(me, 0);
    EXPECT_FALSE(ExistenListasHeredadas());
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI20101','%1')").arg(Funcion({{1, "Lista 1"}}))));
    EXPECT_FALSE(ExistenListasHeredadas());
    // The H at position 40 marks the list as inherited; the first list, without the mark, does not
    // count.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI20102','%1')").arg(Funcion({{1, "Lista 2"}, {40, "H"}}))));
    EXPECT_TRUE(ExistenListasHeredadas());
    ASSERT_TRUE(Sql("INSERT INTO RPAITEMS (SECUENCIA,PROVEEDOR,ARTICULO,PRECIO) VALUES (1,'P1','ART1',10)"));
    EXPECT_TRUE(ExisteArticuloProveedor("ART1", "P1"));
    // Article and supplier must match together: ART1 exists, but only for P1.
    EXPECT_FALSE(ExisteArticuloProveedor("ART1", "P2"));
}

// Runs each test above once per engine that Motores() returns, with NombreMotor naming the runs.
// The SQL written in the tests therefore has to be valid on each of those engines.
INSTANTIATE_TEST_SUITE_P(Motores, Reglas, Motores(), NombreMotor);
