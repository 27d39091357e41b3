/*
 * Checks how ClsCtaprocomp stores supplier vouchers in CTAPROCOMP and what its operations do to
 * the tables around it, such as PROVCAIS for authorisation codes and CTAPROTASAS, CTAPROASTO and
 * CTAPROPERCEP for the detail. Nuevo gives the tests a voucher ready to insert, always under the
 * same supplier and internal number unless a test changes them. Results are mostly read back with
 * SQL, so they show what reached the table and not what the object holds. The voucher codes have
 * to be in TABLAS before Grabar runs, because the kind found there decides whether an
 * authorisation code is recorded.
 */
#include "BaseProveedores.h"

#include "data/Vb.h"
#include "records/suppliers/ClsCtaprocomp.h"

#include <QDate>

using namespace PruebasProveedores;

namespace {

// OLE dates count days, so a date without time is a whole number and can be compared exactly.
double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

class CtaprocompTest : public BaseProveedores {
protected:
    // The base fixture goes first, since the inserts need its database.
    void SetUp() override
    {
        BaseProveedores::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own SetUp; without
        // this check the inserts would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        // voucher codes: kind at positions 16-17 of FUNCION
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121FA','FACTURA A      FF')"));
        // The blanks matter: "NOTA CREDITO" is 12 characters, 3 blanks bring it to 15, and FN
        // lands on positions 16-17.
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121NC','NOTA CREDITO   FN')"));
        Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI121RE','RECIBO         RC')"));
    }

    // A voucher ready to insert.
    ClsCtaprocomp Nuevo(const QString& codigo = QStringLiteral("FA"))
    {
        ClsCtaprocomp c;
        c.ConexionActiva(con);
        c.Proveedor(QStringLiteral("P1"));
        c.NROINTERNO(QStringLiteral("000100000001"));
        c.CODIGO(codigo);
        // Branch 0002 followed by the eight digits of the number.
        c.NROREAL(QStringLiteral("000200000123"));
        c.FecEmision(Dia(2024, 3, 5));
        c.FECCONTAB(Dia(2024, 3, 6));
        c.Cai(QStringLiteral("12345678901234"));
        c.VTOCAI(Dia(2024, 6, 30));
        c.TOTALML(1210);
        c.GRAVT1ML(1000);
        c.IVAT1ML(210);
        // Stays outside the 1000 + 210 = 1210 of the total; the cancelling test uses it as an
        // amount that survives.
        c.EXENTOML(7);
        return c;
    }
};
RIVI_MOTORES(CtaprocompTest);

} // namespace

TEST_P(CtaprocompTest, CodigoDeAutorizacionSegunModeloPaisYSucursal)
{
    struct Caso {
        // For Argentina longitud plays no part: the second case sets it to 4 and still expects the
        // five characters 00002.
        const char* fiscal; const char* pais; int longitud; const char* proveedor; const char* nroreal;
        const char* codigo; const char* cai; const char* sucursal;   // nullptr: nothing recorded
    };
    // In Argentina the branch is what precedes the last eight digits of NROREAL: 12 - 8 = 4, 13 -
    // 8 = 5. In the cases for country "P" the configured length of 3 cuts 001 from the front. The
    // cases that expect nothing change one condition at a time from the first one.
    const Caso casos[] = {
        {"N", " ", 4, "P1", "000200000123", "FA", "C1", "0002"},     // Argentina, 12 characters: 4
        {"A", "", 4, "P1", "0000200000123", "FA", "C1", "00002"},    // 13 characters: 5
        {"N", "P", 3, "P1", "00100100000123", "NC", "C1", "001"},    // another country: its length
        {"E", "P", 3, "P1", "00100100000123", "FA", "C1", "001"},    // electronic in Paraguay
        {"E", " ", 4, "P1", "000200000123", "FA", "C1", nullptr},    // electronic elsewhere
        {"N", " ", 4, "P1", "000200000123", "FA", "", nullptr},      // no code
        {"N", " ", 4, "9901", "000200000123", "FA", "C1", nullptr},  // supplier beginning 99
        {"N", " ", 4, "P1", "000200000123", "RE", "C1", nullptr},    // kind not recorded
        {"N", " ", 4, "P1", "000200000123", "ZZ", "C1", nullptr},    // code without its row
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fiscal) + "/" + c.pais + "/" + c.codigo + "/" + c.proveedor);
        // The cases reuse one voucher key and count the rows of PROVCAIS, so both tables start
        // empty for each.
        Sql(QStringLiteral("DELETE FROM PROVCAIS"));
        Sql(QStringLiteral("DELETE FROM CTAPROCOMP"));
        // Country and branch length are held by the connection, which the cases share, so every
        // case sets them again.
        con->SetPAIS(QString::fromLatin1(c.pais));
        con->SetLongitudSucursal(c.longitud);
        ClsCtaprocomp v = Nuevo(QString::fromLatin1(c.codigo));
        v.FISCAL(QString::fromLatin1(c.fiscal));
        v.Proveedor(QString::fromLatin1(c.proveedor));
        v.NROREAL(QString::fromLatin1(c.nroreal));
        v.Cai(QString::fromLatin1(c.cai));
        ASSERT_TRUE(v.Grabar(QStringLiteral("I")));
        if (!c.sucursal) {
            // The voucher itself was saved, as the ASSERT above shows; only its authorisation code
            // is left out.
            EXPECT_EQ(Cuenta(QStringLiteral("PROVCAIS")), 0);
        } else {
            EXPECT_EQ(Cuenta(QStringLiteral("PROVCAIS")), 1);
            EXPECT_EQ(Valor(QStringLiteral("SELECT SUCURSAL FROM PROVCAIS")).toString(), QString::fromLatin1(c.sucursal));
            // The kind in TABLAS is translated on the way: FF of the invoice is stored as FP and
            // FN of the credit note as CP.
            EXPECT_EQ(Valor(QStringLiteral("SELECT TIPOCOMP FROM PROVCAIS")).toString(),
                      QString::fromLatin1(QByteArray(c.codigo) == "NC" ? "CP" : "FP"));
        }
    }
    // Leaving a code out is not an error, so no message appears in any case.
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(CtaprocompTest, VencimientoDelCodigoYFilaExistente)
{
    // "V": December 31 of the issue year, whatever VTOCAI holds
    ClsCtaprocomp v = Nuevo();
    v.FISCAL(QStringLiteral("V"));
    ASSERT_TRUE(v.Grabar(QStringLiteral("I")));
    // Nuevo sets VTOCAI to June 30, 2024, and the issue date of March 5, 2024 supplies the year.
    EXPECT_EQ(Valor(QStringLiteral("SELECT VTOCAI FROM PROVCAIS")).toDate(), QDate(2024, 12, 31));

    // an earlier expiry does not replace a later one; a later one does
    ClsCtaprocomp w = Nuevo();
    // Another voucher, but with the same supplier, branch and kind, so it competes for the same
    // PROVCAIS row.
    w.NROINTERNO(QStringLiteral("000100000002"));
    w.Cai(QStringLiteral("VIEJO"));
    w.VTOCAI(Dia(2024, 7, 1));
    ASSERT_TRUE(w.Grabar(QStringLiteral("I")));
    // July 1, 2024 comes before the stored December 31, 2024, so the first code stays.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAI FROM PROVCAIS")).toString(), QStringLiteral("12345678901234"));
    ClsCtaprocomp x = Nuevo();
    x.NROINTERNO(QStringLiteral("000100000003"));
    x.Cai(QStringLiteral("NUEVO"));
    x.VTOCAI(Dia(2025, 1, 15));
    ASSERT_TRUE(x.Grabar(QStringLiteral("I")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAI FROM PROVCAIS")).toString(), QStringLiteral("NUEVO"));
    // The later code took over the existing row instead of adding a second one.
    EXPECT_EQ(Cuenta(QStringLiteral("PROVCAIS")), 1);
}

TEST_P(CtaprocompTest, InsercionYActualizacion)
{
    ClsCtaprocomp v = Nuevo();
    v.SIGNOSALDO(0);
    v.FECSUB(Dia(2020, 1, 1));
    v.COMENTARIO(QStringLiteral("  con sangria  "));
    ASSERT_TRUE(v.Grabar(QStringLiteral("I")));
    // Grabar replaced the 2020 date with FECCONTAB, in the object as well as in the row.
    EXPECT_EQ(v.FECSUB(), Dia(2024, 3, 6));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FECSUB FROM CTAPROCOMP")).toDate(), QDate(2024, 3, 6));
    // After an insert the object counts as unchanged, so its stored values are the new base for
    // comparison.
    EXPECT_EQ(v.Diferencias(), QString());

    ClsCtaprocomp l;
    l.ConexionActiva(con);
    ASSERT_TRUE(l.Leer(QStringLiteral("P1"), QStringLiteral("000100000001"), QStringLiteral("FA")));
    // Blanks at the end are lost on the way to the table and back; the leading ones are kept.
    EXPECT_EQ(l.COMENTARIO(), QStringLiteral("  con sangria"));
    EXPECT_EQ(l.TOTALML(), 1210.0);
    // USRANULACION alone is never written by "U"
    l.USRANULACION(QStringLiteral("X"));
    // With the table gone, an UPDATE sent by Grabar would fail. Success without a message shows
    // that no statement ran. This has to be the last step, as nothing can be read afterwards.
    Sql(QStringLiteral("DROP TABLE CTAPROCOMP"));
    EXPECT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(CtaprocompTest, LeerPorNroRealYExiste)
{
    ASSERT_TRUE(Nuevo().Grabar(QStringLiteral("I")));
    ClsCtaprocomp l;
    l.ConexionActiva(con);
    // The issue date is part of the search: the same number and code one day earlier find nothing
    // below.
    EXPECT_TRUE(l.LeerPorNroReal(QStringLiteral("P1"), QStringLiteral("000200000123"), QStringLiteral("FA"), Dia(2024, 3, 5)));
    EXPECT_EQ(l.NROINTERNO(), QStringLiteral("000100000001"));
    EXPECT_FALSE(l.LeerPorNroReal(QStringLiteral("P1"), QStringLiteral("000200000123"), QStringLiteral("FA"), Dia(2024, 3, 4)));
    EXPECT_TRUE(l.Existe(QStringLiteral("P1"), QStringLiteral("000100000001"), QStringLiteral("FA"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Comprobante Existente."));
    // Another supplier with the same number and code is a different voucher.
    EXPECT_FALSE(l.Existe(QStringLiteral("P2"), QStringLiteral("000100000001"), QStringLiteral("FA")));
}

TEST_P(CtaprocompTest, AnularDejaLaFilaEnCero)
{
    ClsCtaprocomp v = Nuevo();
    ASSERT_TRUE(v.Grabar(QStringLiteral("I")));
    // One detail row in each of three tables, to tell which ones Anular clears.
    Sql(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR,NROINTERNO,CODIGO,TASA) VALUES ('P1','000100000001','FA','01')"));
    Sql(QStringLiteral("INSERT INTO CTAPROASTO (PROVEEDOR,NROINTERNO,CODIGO) VALUES ('P1','000100000001','FA')"));
    Sql(QStringLiteral("INSERT INTO CTAPROPERCEP (PROVEEDOR,NROINTERNO,CODIGO,JURISDICCION) VALUES ('P1','000100000001','FA','BA')"));
    // empty key arguments take the object's own key
    ASSERT_TRUE(v.Anular(QString(), QString(), QString(), QStringLiteral("01"), QStringLiteral("Error de carga")));
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROTASAS")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROASTO")), 0);
    // Unlike the other two detail tables, CTAPROPERCEP keeps its row when a voucher is cancelled.
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROPERCEP")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOTALML FROM CTAPROCOMP")).toDouble(), 0.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT IVAT1ML FROM CTAPROCOMP")).toDouble(), 0.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT SIGNO FROM CTAPROCOMP")).toInt(), 0);
    // Not among the columns set to zero: the 7 from Nuevo is still there.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXENTOML FROM CTAPROCOMP")).toDouble(), 7.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT FECANULACION FROM CTAPROCOMP")).toDate(), QDate::currentDate());
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRANULACION FROM CTAPROCOMP")).toString(), QStringLiteral("PEDRO"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT MOTANULACION FROM CTAPROCOMP")).toString(), QStringLiteral("Error de carga"));
    // Anular writes to the table directly, so v has to be read again before its amounts reflect
    // the cancelling.
    EXPECT_EQ(v.TOTALML(), 1210.0);   // the object is not changed
}

TEST_P(CtaprocompTest, OperacionesDeComprobanteDeCredito)
{
    ASSERT_TRUE(Nuevo().Grabar(QStringLiteral("I")));
    // ActualizaEstado also writes to CTAPRO, so the voucher needs a row there for the check
    // further down.
    Sql(QStringLiteral("INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD,NROINTERNO) "
                       "VALUES ('P1','000100000001','FA','000000000000','FA','000100000001')"));
    const QString p = QStringLiteral("P1"), n = QStringLiteral("000100000001"), c = QStringLiteral("FA");
    // Never loaded: these operations take the key as arguments and change the row in place.
    ClsCtaprocomp o;
    o.ConexionActiva(con);

    ASSERT_TRUE(o.Aceptar(p, n, c, 1.5));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COTIZACIONFCE FROM CTAPROCOMP")).toDouble(), 1.5);
    // The date is stored without a time of day.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FECRECACEP FROM CTAPROCOMP")).toDateTime().time(), QTime(0, 0));

    ASSERT_TRUE(o.Rechazar(p, n, c, QStringLiteral("R1"), QStringLiteral(" Motivo "), QStringLiteral("Detalle")));
    // The reason is trimmed and an empty line separates it from the detail. With no detail, as in
    // the next call, the separator is left out too.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MOTANULACION FROM CTAPROCOMP")).toString(), QStringLiteral("Motivo\r\n\r\nDetalle"));
    ASSERT_TRUE(o.Rechazar(p, n, c, QStringLiteral("R1"), QStringLiteral("Motivo"), QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT MOTANULACION FROM CTAPROCOMP")).toString(), QStringLiteral("Motivo"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CODRECHAZO FROM CTAPROCOMP")).toString(), QStringLiteral("R1"));

    ASSERT_TRUE(o.EventoReceptor(p, n, c, QStringLiteral("EV"), QString(), QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTADOFCE FROM CTAPROCOMP")).toString(), QStringLiteral("EV"));
    // The empty texts passed to EventoReceptor leave the reason of the earlier rejection in place.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MOTANULACION FROM CTAPROCOMP")).toString(), QStringLiteral("Motivo"));

    // A value no row count can have, to show whether the call writes to it.
    qint32 filas = -1;
    ASSERT_TRUE(o.ActualizaEstado(p, n, c, QString(), QString(), filas));
    // With neither state nor option there is nothing to update: the call succeeds and filas is not
    // touched.
    EXPECT_EQ(filas, -1);
    ASSERT_TRUE(o.ActualizaEstado(p, n, c, QString(), QStringLiteral("SCA"), filas));
    // Reports 1 although a row changes in both CTAPROCOMP and CTAPRO.
    EXPECT_EQ(filas, 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT OPCIONFCE FROM CTAPROCOMP")).toString(), QStringLiteral("SCA"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT OPCIONFCE FROM CTAPRO")).toString(), QStringLiteral("SCA"));
    // The empty state was skipped, so "EV" remains while the option changes.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTADOFCE FROM CTAPROCOMP")).toString(), QStringLiteral("EV"));

    // A state made of blanks returns true and shows no message.
    EXPECT_TRUE(o.ActualizaEstadoFisco(p, n, c, QStringLiteral("  ")));
    ASSERT_TRUE(o.ActualizaEstadoFisco(p, n, c, QStringLiteral("A")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTADOFISCO FROM CTAPROCOMP")).toString(), QStringLiteral("A"));
    EXPECT_TRUE(ui().cajas.empty());

    // ActualizaAsientoGenerado takes no key arguments, so the object's own key must be set first.
    o.Proveedor(p);
    o.NROINTERNO(n);
    o.CODIGO(c);
    ASSERT_TRUE(o.ActualizaAsientoGenerado());
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM CTAPROCOMP")).toString(), QStringLiteral("S"));
}

TEST_P(CtaprocompTest, OperacionSinClaveOSinFilaDevuelveFalso)
{
    // A stored voucher that none of the refused calls below may alter.
    ASSERT_TRUE(Nuevo().Grabar(QStringLiteral("I")));
    ClsCtaprocomp o;
    o.ConexionActiva(con);
    // an object whose key is empty names no voucher
    EXPECT_FALSE(o.ActualizaAsientoGenerado());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Asiento Generado"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Comprobante Inexistente."));
    // One missing part is enough to refuse, because the object has no key of its own to fill it
    // from.
    EXPECT_FALSE(o.Aceptar(QStringLiteral("P1"), QString(), QStringLiteral("FA"), 1));
    EXPECT_FALSE(o.Anular(QString(), QString(), QString(), QString(), QString()));
    // a key that names no voucher changes nothing
    EXPECT_FALSE(o.ActualizaEstadoFisco(QStringLiteral("P1"), QStringLiteral("999"), QStringLiteral("FA"), QStringLiteral("A")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Actualizando Estado Fiscal"));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT GENERADO FROM CTAPROCOMP")).isNull());
}

TEST_P(CtaprocompTest, EliminarSeDetieneEnElPrimerFallo)
{
    ClsCtaprocomp v = Nuevo();
    ASSERT_TRUE(v.Grabar(QStringLiteral("I")));
    Sql(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR,NROINTERNO,CODIGO,TASA) VALUES ('P1','000100000001','FA','01')"));
    Sql(QStringLiteral("INSERT INTO CTAPROPERCEP (PROVEEDOR,NROINTERNO,CODIGO,JURISDICCION) VALUES ('P1','000100000001','FA','BA')"));
    // Takes away the table of the second step, so that deletion fails halfway through.
    Sql(QStringLiteral("ALTER TABLE CTAPROASTO RENAME TO CTAPROASTO_FUERA"));
    EXPECT_FALSE(v.Eliminar());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Eliminando Imputaciones"));
    // The order shows here: CTAPROTASAS is already cleared when CTAPROASTO fails, while
    // CTAPROPERCEP and the voucher itself are still to come.
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROTASAS")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROPERCEP")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROCOMP")), 1);
    Sql(QStringLiteral("ALTER TABLE CTAPROASTO_FUERA RENAME TO CTAPROASTO"));
    // The retry finds CTAPROTASAS already empty; having nothing to delete does not count as a
    // failure.
    EXPECT_TRUE(v.Eliminar());
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROPERCEP")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("CTAPROCOMP")), 0);
}
