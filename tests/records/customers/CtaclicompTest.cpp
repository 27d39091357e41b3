/*
 * Takes ClsCtaclicomp, the voucher kept in CTACLICOMP under customer, internal number and code,
 * through insert, update, renumbering, changes of state, cancelling and deletion. Grabar completes
 * blank numbers, delivery note and service period before it writes, so the tests look at the
 * object as well as the row. Several operations also reach the rows of the same voucher in CTACLI,
 * CTACLITASAS, CTACLIPERCEP or CTACLIRETEN, which Cta and Fila put there by plain SQL. When the
 * key is left out, several methods use the one the object holds.
 */
#include "BaseClientes.h"

#include "data/Vb.h"
#include "records/customers/ClsCtaclicomp.h"

#include <QDate>
#include <functional>

using namespace PruebasClientes;

namespace {

struct ComprobanteVisto : ClsCtaclicomp {
    using ClsCtaclicomp::SentenciaInsert;
    using ClsCtaclicomp::SentenciaUpdate;
};

// Twelve digits. The last eight, 00000123, are what HASTAFAC is expected to hold.
const QString kInterno = QStringLiteral("000100000123");

class CtaclicompTest : public BaseClientes {
protected:
    double Dia(int d) { return Vb::FechaOle(QDate(2024, 3, d)); }
    // Fills the caller's object rather than returning one, so it also serves ComprobanteVisto.
    // NROREAL, HASTAFAC, NROREALCLI and the delivery note stay blank for Grabar to complete.
    void Nuevo(ClsCtaclicomp& c, const QString& interno = kInterno)
    {
        c.ConexionActiva(con);
        c.Cliente(QStringLiteral("C1"));
        c.NROINTERNO(interno);
        c.CODIGO(QStringLiteral("FA"));
        c.FecEmision(Dia(5));
        c.TOTALML(121);
    }
    // The default condition is enough while the table holds a single FA voucher.
    QString Columna(const char* col, const QString& donde = QStringLiteral("CODIGO='FA'"))
    {
        return Texto(QStringLiteral("SELECT ") + QLatin1String(col) + QStringLiteral(" FROM CTACLICOMP WHERE ") + donde);
    }
    // The table decides the extra columns, and both conditionals must agree. CTACLIRETEN takes
    // TIPO and JURISDICCION with G and BA, CTACLITASAS takes TASA with 1, and any other table
    // takes JURISDICCION with 1.
    void Fila(const QString& tabla, const QString& interno)
    {
        Sql(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (CLIENTE,NROINTERNO,CODIGO,") +
            (tabla == QLatin1String("CTACLITASAS") ? QStringLiteral("TASA")
             : tabla == QLatin1String("CTACLIRETEN") ? QStringLiteral("TIPO,JURISDICCION")
                                                    : QStringLiteral("JURISDICCION")) +
            QStringLiteral(") VALUES ('C1','") + interno + QStringLiteral("','FA',") +
            (tabla == QLatin1String("CTACLIRETEN") ? QStringLiteral("'G','BA')") : QStringLiteral("'1')")));
    }
    void Cta(const QString& cabeza, const QString& codCabeza, const QString& aplicado, const QString& codAplicado,
             const QString& interno)
    {
        // %5 is used twice: the printed number starts equal to the internal one, so a later change
        // of either can be seen.
        Sql(QStringLiteral("INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROINTERNO,NROREAL) "
                           "VALUES ('C1','%1','%2','%3','%4','%5','%5')")
                .arg(cabeza, codCabeza, aplicado, codAplicado, interno));
    }
};
RIVI_MOTORES(CtaclicompTest);

} // namespace

TEST_P(CtaclicompTest, CompletaNumerosYRemitosAlInsertar)
{
    ClsCtaclicomp c;
    Nuevo(c);
    // Only one of the two delivery note fields is set. The insert copies it to the other, and the
    // second voucher below checks the opposite direction.
    c.RemitoREAL(QStringLiteral("R-77"));
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    EXPECT_EQ(c.NROREAL(), kInterno);
    EXPECT_EQ(c.HASTAFAC(), QStringLiteral("00000123"));
    EXPECT_EQ(c.NROREALCLI(), QStringLiteral("C1"));
    EXPECT_EQ(c.Remito(), QStringLiteral("R-77"));
    EXPECT_EQ(Columna("NROREAL"), kInterno);
    EXPECT_EQ(Columna("HASTAFAC"), QStringLiteral("00000123"));
    EXPECT_EQ(Columna("REMITO"), QStringLiteral("R-77"));
    EXPECT_EQ(Columna("USUARIO"), QStringLiteral("PEDRO"));
    EXPECT_EQ(c.USUARIO(), QStringLiteral("PEDRO"));   // stamps written from the object
    // A date counts as its midnight, so a stamp with a time of day is greater than today's date.
    EXPECT_GE(c.FECALTA(), Vb::FechaOle(QDate::currentDate()));
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLICOMP WHERE FECMOD IS NULL AND CONTROL IS NULL")), 1);

    ClsCtaclicomp r;
    Nuevo(r, QStringLiteral("000100000124"));
    r.Remito(QStringLiteral("R-78"));
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    EXPECT_EQ(r.RemitoREAL(), QStringLiteral("R-78"));
}

TEST_P(CtaclicompTest, PeriodoDeServicioPorTipoDeFacturacion)
{
    struct Caso {
        const char* tipo;
        double desde, hasta, emision;
        double esperadoDesde, esperadoHasta;
    };
    const double d5 = Dia(5), d9 = Dia(9);
    // For types 2 and 3 a blank start takes the issue date and a blank end takes the start. The
    // second case proves the latter: start 9, end blank and issue 5 give 9 and 9, not 5. Type 1 is
    // left alone, and without an issue date there is nothing to copy.
    const Caso casos[] = {
        {"2", 0, 0, d5, d5, d5},
        {"3", d9, 0, d5, d9, d9},
        {"1", 0, 0, d5, 0, 0},
        {"2", 0, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.tipo);
        ClsCtaclicomp c;
        // One digit is added to eleven, which keeps the number at twelve while n stays below 10.
        Nuevo(c, QStringLiteral("00010000020") + QString::number(n++));
        c.TIPOFACTURACION(QLatin1String(k.tipo));
        // Has to come after Nuevo, which sets the issue date to day 5.
        c.FecEmision(k.emision);
        c.PeriodoDesde(k.desde);
        c.PeriodoHasta(k.hasta);
        ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
        EXPECT_EQ(c.PeriodoDesde(), k.esperadoDesde);
        EXPECT_EQ(c.PeriodoHasta(), k.esperadoHasta);
        // A second object reads the row back, so the check does not rest on what c still has in
        // memory. A date of 0 comes back as 0.
        ClsCtaclicomp l;
        l.ConexionActiva(con);
        ASSERT_TRUE(l.Leer(c.Cliente(), c.NROINTERNO(), c.CODIGO()));
        EXPECT_EQ(l.PeriodoHasta(), k.esperadoHasta);
        EXPECT_EQ(l.FecEmision(), k.emision);
    }
}

TEST_P(CtaclicompTest, ControlSoloDondeElPaisLoLleva)
{
    struct Caso {
        const char* pais;
        // Length of the column list of the insert: 107 without CONTROL, 108 with it.
        int columnas;
    } casos[] = {{" ", 107}, {"P", 107}, {"B", 108}, {"U", 108}};
    int n = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.pais);
        // The country is taken from the connection, so it must be set before the statements are
        // built.
        con->SetPAIS(QLatin1String(k.pais));
        ComprobanteVisto c;
        Nuevo(c, QStringLiteral("00010000030") + QString::number(n++));
        c.Control(QStringLiteral("K-1"));
        const QString s = c.SentenciaInsert();
        // Takes the text between the first opening and the first closing bracket, which is the
        // list of columns. This works because no column name has brackets in it.
        const QString lista = s.mid(s.indexOf(QLatin1Char('(')) + 1, s.indexOf(QLatin1Char(')')) - s.indexOf(QLatin1Char('(')) - 1);
        EXPECT_EQ(lista.split(QLatin1Char(',')).size(), k.columnas);
        EXPECT_EQ(lista.endsWith(QStringLiteral(",CONTROL")), k.columnas == 108);
        ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
        // an update of CONTROL alone: written only where the column is
        c.Control(QStringLiteral("K-2"));
        EXPECT_EQ(c.SentenciaUpdate().contains(QStringLiteral("CONTROL='K-2'")), k.columnas == 108);
        // Where CONTROL is not written the update has nothing to do, and that counts as success.
        EXPECT_TRUE(c.Grabar(QStringLiteral("U")));
        // Where the column exists the change is still reported after the save: updating does not
        // renew the kept value.
        EXPECT_EQ(c.Diferencias().isEmpty(), k.columnas == 107);
        // the operation follows the insert: "B" and "U"
        EXPECT_TRUE(c.ActualizaControl(c.Cliente(), c.NROINTERNO(), c.CODIGO(), QStringLiteral("K-3")));
        // In the other countries ActualizaControl returned true as well, but the column stays
        // empty.
        EXPECT_EQ(Texto(QStringLiteral("SELECT CONTROL FROM CTACLICOMP WHERE NROINTERNO='") + c.NROINTERNO() +
                        QLatin1Char('\'')),
                  k.columnas == 108 ? QStringLiteral("K-3") : QString());
    }
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
}

TEST_P(CtaclicompTest, ActualizacionYDiferencias)
{
    ClsCtaclicomp c;
    Nuevo(c);
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    ComprobanteVisto u;
    u.ConexionActiva(con);
    ASSERT_TRUE(u.Leer(QStringLiteral("C1"), kInterno, QStringLiteral("FA")));
    u.USRANULACION(QStringLiteral("X"));
    // USRANULACION is the reverse of the fields below: it is reported as a difference, but the
    // general update does not write it.
    EXPECT_EQ(u.SentenciaUpdate(), QString());
    EXPECT_EQ(u.Diferencias(), QStringLiteral("USRANULACION =  - X"));
    u.USRANULACION(QString());
    u.CDC(QStringLiteral("cdc"));
    u.PROVINCIA(QStringLiteral("BA"));
    // CDC and PROVINCIA have both changed and neither is reported. PROVINCIA is saved all the
    // same, as the read further down shows.
    EXPECT_EQ(u.Diferencias(), QString());
    u.COMENTARIO(QStringLiteral("  texto  "));
    ASSERT_TRUE(u.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Columna("USRMOD"), QStringLiteral("PEDRO"));
    // Without arguments the key already in the object is used.
    ASSERT_TRUE(u.Leer());
    EXPECT_EQ(u.COMENTARIO(), QStringLiteral("  texto"));   // trailing blanks only
    EXPECT_EQ(u.PROVINCIA(), QStringLiteral("BA"));
    // The name is found in lower case too. A date of -1 is accepted but ends up as 0, no date.
    EXPECT_TRUE(u.Propiedad(QStringLiteral("fecemision"), -1));
    EXPECT_EQ(u.FecEmision(), 0.0);
    // The column exists and has its own method, ActualizaCtaComitente, but it cannot be set by
    // name.
    EXPECT_FALSE(u.Propiedad(QStringLiteral("CTACOMITENTE"), QStringLiteral("x")));

    ClsCtaclicomp l;
    l.ConexionActiva(con);
    l.NROREALCLI(QStringLiteral("C1"));
    l.NROREAL(kInterno);
    l.CODIGO(QStringLiteral("FA"));
    l.FecEmision(Dia(5));
    // Finds the voucher by its printed number, which the test never gave: the insert had completed
    // it from the internal one. The read then supplies NROINTERNO.
    EXPECT_TRUE(l.LeerPorClienteReal());
    EXPECT_EQ(l.NROINTERNO(), kInterno);
    EXPECT_FALSE(l.Existe(QStringLiteral("C1"), QStringLiteral("000199999999")));
    // The blank keys are replaced by those of the object, as the text shows. The failed search
    // just before did not disturb them.
    EXPECT_TRUE(l.Existe(QString(), QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Comprobante C1 ") + kInterno + QStringLiteral(" FA Existente."));
}

TEST_P(CtaclicompTest, RenumerarLlevaTasasPercepcionesRetencionesYCuenta)
{
    const QString nuevo = QStringLiteral("000200000009");
    ClsCtaclicomp c;
    Nuevo(c);
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    for (const char* t : {"CTACLITASAS", "CTACLIPERCEP", "CTACLIRETEN"}) Fila(QLatin1String(t), kInterno);
    Cta(kInterno, QStringLiteral("FA"), QStringLiteral("000000000000"), QStringLiteral("FA"), kInterno);
    // a receipt applied to the invoice, and the invoice applied to a note
    Cta(kInterno, QStringLiteral("FA"), QStringLiteral("000100000555"), QStringLiteral("RC"),
        QStringLiteral("000100000555"));
    // Here the invoice is the applied side, so its number stands in APLICADO and not in CABEZA.
    // Renumbering has to handle both positions.
    Cta(QStringLiteral("000100000777"), QStringLiteral("NC"), kInterno, QStringLiteral("FA"), kInterno);

    // same number: only the description, whatever printed number is given
    ASSERT_TRUE(c.ActualizaNroreal(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), kInterno,
                                   QStringLiteral("X"), QStringLiteral("Nota")));
    EXPECT_EQ(Columna("CONCEPTO"), QStringLiteral("Nota"));
    // The printed number X was ignored because the internal number does not change.
    EXPECT_EQ(Columna("NROREAL"), kInterno);
    // With the same number and a blank description there is nothing to write, and the answer is
    // still true.
    EXPECT_TRUE(c.ActualizaNroreal(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), kInterno,
                                   QStringLiteral("X"), QStringLiteral("  ")));

    ASSERT_TRUE(c.ActualizaNroreal(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), nuevo,
                                   QStringLiteral("B-0002-00000009"), QString()));
    EXPECT_EQ(Columna("NROINTERNO"), nuevo);
    // HASTAFAC is the last eight characters of the printed number: B-0002-00000009 gives 00000009.
    EXPECT_EQ(Columna("HASTAFAC"), QStringLiteral("00000009"));
    for (const char* t : {"CTACLITASAS", "CTACLIPERCEP", "CTACLIRETEN"})
        EXPECT_EQ(Cuenta(QLatin1String(t) + QStringLiteral(" WHERE NROINTERNO='") + nuevo + QLatin1Char('\'')), 1) << t;
    // the head row takes the new numbers
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE CABEZA='%1' AND APLICADO='000000000000' AND NROINTERNO='%1' "
                                    "AND NROREAL='B-0002-00000009'")
                         .arg(nuevo)),
              1);
    // the receipt under it changes head but keeps its own numbers
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE CABEZA='%1' AND APLICADO='000100000555' AND "
                                    "NROINTERNO='000100000555'")
                         .arg(nuevo)),
              1);
    // the invoice applied under another head follows the new number
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLI WHERE CABEZA='000100000777' AND APLICADO='%1' AND NROINTERNO='%1'")
                         .arg(nuevo)),
              1);
    // a short printed number is taken whole
    ASSERT_TRUE(c.ActualizaNroreal(QStringLiteral("C1"), nuevo, QStringLiteral("FA"), kInterno, QStringLiteral("123"),
                                   QString()));
    // 123 has fewer than eight characters, so there is nothing to cut. This call also gives the
    // voucher its first number back.
    EXPECT_EQ(Columna("HASTAFAC"), QStringLiteral("123"));
    EXPECT_TRUE(ui().cajas.empty());
    // a blank key finds nothing: refused
    EXPECT_FALSE(c.ActualizaNroreal(QString(), kInterno, QStringLiteral("FA"), nuevo, nuevo, QString()));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Numero Real/Interno"));
}

TEST_P(CtaclicompTest, EstadoOpcionYAnulacion)
{
    ClsCtaclicomp c;
    Nuevo(c);
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    Cta(kInterno, QStringLiteral("FA"), QStringLiteral("000000000000"), QStringLiteral("FA"), kInterno);
    // Starts at a value that no row count can have, to tell whether the call wrote to it.
    qint32 filas = -1;
    ASSERT_TRUE(c.ActualizaEstado(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), QString(),
                                  QStringLiteral("SCA"), 0, filas));
    // The count is of rows changed in CTACLI; with that table emptied, further down, it comes back
    // as 0.
    EXPECT_EQ(filas, 1);
    EXPECT_EQ(Columna("OPCIONFCE"), QStringLiteral("SCA"));
    // A blank state is not written: the column stays null instead of receiving an empty text.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT ESTADOFCE FROM CTACLICOMP")).isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COTIZACIONFCE FROM CTACLICOMP")).toDouble(), 0.0);
    EXPECT_EQ(Texto(QStringLiteral("SELECT OPCIONFCE FROM CTACLI")), QStringLiteral("SCA"));
    ASSERT_TRUE(c.ActualizaEstado(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), QStringLiteral("A"), QString(),
                                  1050.5, filas));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COTIZACIONFCE FROM CTACLICOMP")).toDouble(), 1050.5);
    EXPECT_EQ(Texto(QStringLiteral("SELECT ESTADOFCE FROM CTACLI")), QStringLiteral("A"));
    filas = -1;
    EXPECT_TRUE(c.ActualizaEstado(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), QString(), QString(), 5, filas));
    // State and option are both blank, so the call returns true before it touches filas. The rate
    // of 5 is not enough to cause an update.
    EXPECT_EQ(filas, -1);   // nothing to do
    Sql(QStringLiteral("DELETE FROM CTACLI"));
    // A voucher without rows in CTACLI is no failure: the result is true and the count 0.
    EXPECT_TRUE(c.ActualizaEstado(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), QStringLiteral("R"), QString(),
                                  0, filas));
    EXPECT_EQ(filas, 0);

    // the option already set: nothing changes, still true
    EXPECT_TRUE(c.ActualizaOpcionTransferencia(QStringLiteral("C1"), kInterno, QStringLiteral("FA"),
                                               QStringLiteral("SCA")));
    EXPECT_TRUE(c.ActualizaOpcionTransferencia(QStringLiteral("C1"), kInterno, QStringLiteral("FA"),
                                               QStringLiteral("ADC")));
    EXPECT_EQ(Columna("OPCIONFCE"), QStringLiteral("ADC"));
    EXPECT_TRUE(c.ActualizaCtaComitente(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), QStringLiteral("CC1")));
    EXPECT_EQ(Columna("CTACOMITENTE"), QStringLiteral("CC1"));
    EXPECT_TRUE(c.ActualizaEstadoFisco(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), Dia(5),
                                       QStringLiteral("AP")));
    EXPECT_EQ(Columna("ESTADOFISCO"), QStringLiteral("AP"));
    // Takes no key and works on the object's own, which is why the empty object below is refused.
    EXPECT_TRUE(c.ActualizaAsientoGenerado());
    EXPECT_EQ(Columna("GENERADO"), QStringLiteral("S"));
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();

    // blank keys name no voucher: refused with the not-found box
    struct Caso {
        const char* titulo;
        // std::function gives the lambdas one common type. They capture c and filas by reference
        // and run inside this test, while both exist.
        std::function<bool()> op;
    } casos[] = {
        {"Actualizando Estado y Transferencia en Comprobante de Crédito",
         [&] { return c.ActualizaEstado(QStringLiteral("C1"), QString(), QStringLiteral("FA"), QStringLiteral("A"),
                                        QString(), 0, filas); }},
        {"Actualizando la opción de transferencia",
         [&] { return c.ActualizaOpcionTransferencia(QString(), kInterno, QStringLiteral("FA"), QStringLiteral("X")); }},
        {"Actualizando la Cuenta Comitente",
         [&] { return c.ActualizaCtaComitente(QStringLiteral("C1"), kInterno, QString(), QStringLiteral("X")); }},
        {"Actualizando Estado Fiscal",
         [&] { return c.ActualizaEstadoFisco(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), 0,
                                             QStringLiteral("X")); }},
    };
    // The last case has a full key; what it lacks is the date, 0 where the good call passed
    // Dia(5). Clearing the boxes each time makes sure that the title comes from the operation just
    // run.
    for (const Caso& k : casos) {
        ui().cajas.clear();
        EXPECT_FALSE(k.op()) << k.titulo;
        // The titles have accented letters, which need UTF-8 decoding; QLatin1String would spoil
        // them.
        EXPECT_EQ(ui().Ultima().titulo, QString::fromUtf8(k.titulo));
    }
    ClsCtaclicomp vacio;
    vacio.ConexionActiva(con);
    EXPECT_FALSE(vacio.ActualizaAsientoGenerado());

    // cancelling: blank keys are the object's own; a second time writes again
    ASSERT_TRUE(c.Anular(QString(), QString(), QString(), QStringLiteral("01"), QStringLiteral("Error")));
    EXPECT_EQ(Columna("MOTANULACION"), QStringLiteral("Error"));
    // Cancelling sets the sign to 0 and keeps the amount, so TOTALML is still 121.
    EXPECT_EQ(Columna("SIGNO"), QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOTALML FROM CTACLICOMP")).toDouble(), 121.0);
    ASSERT_TRUE(c.Anular(QStringLiteral("C1"), kInterno, QStringLiteral("FA"), QStringLiteral("02"),
                         QStringLiteral("Duplicado")));
    // The second cancellation replaced the code of the first, 01, with its own.
    EXPECT_EQ(Columna("CODANULACION"), QStringLiteral("02"));
    EXPECT_EQ(Columna("USRANULACION"), QStringLiteral("PEDRO"));
}

TEST_P(CtaclicompTest, EliminarConSusFilas)
{
    ClsCtaclicomp c;
    Nuevo(c);
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    Fila(QStringLiteral("CTACLIRETEN"), kInterno);
    // Belongs to another voucher and must outlive the deletion. It shows that the child rows are
    // deleted by key.
    Fila(QStringLiteral("CTACLITASAS"), QStringLiteral("000100000999"));
    // Uses the key that Nuevo put into the object and removes the CTACLIRETEN row together with
    // the voucher.
    ASSERT_TRUE(c.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLICOMP")) + Cuenta(QStringLiteral("CTACLIRETEN")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLITASAS")), 1);
}
