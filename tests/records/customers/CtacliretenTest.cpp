/*
 * Exercises the customer withholding record through inserts, reads, updates and deletes, checking
 * both the rows left in CTACLIRETEN and the message boxes raised. Rows enter through Alta on a
 * separate object, so the object under test has to load its values by key. A full key has five
 * parts, and an update depends on the read before it, because its statement holds what changed
 * since then.
 */
#include "BaseClientes.h"

#include "data/Vb.h"
#include "records/customers/ClsCtaclireten.h"

#include <QDate>

using namespace PruebasClientes;

namespace {

// The using-declaration puts SentenciaUpdate in a public section, so a test can compare the SQL
// text before saving.
struct RetencionVista : ClsCtaclireten {
    using ClsCtaclireten::SentenciaUpdate;
};

class CtacliretenTest : public BaseClientes {
protected:
    // Client C1, code RC and the date are fixed, so rows differ by the three key arguments and the
    // amount. An ASSERT in a void helper returns from the helper alone: a failed insert marks the
    // test failed, but the caller runs on.
    void Alta(const QString& interno, const QString& tipo, const QString& jurisdiccion, double importe)
    {
        ClsCtaclireten r;
        r.ConexionActiva(con);
        r.Cliente(QStringLiteral("C1"));
        r.NROINTERNO(interno);
        r.CODIGO(QStringLiteral("RC"));
        r.TIPO(tipo);
        r.Jurisdiccion(jurisdiccion);
        r.IMPRETEN(importe);
        ASSERT_TRUE(r.Propiedad(QStringLiteral("FECRETEN"), Vb::FechaOle(QDate(2024, 2, 1))));
        ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    }
};
RIVI_MOTORES(CtacliretenTest);

} // namespace

TEST_P(CtacliretenTest, EliminarTodasLasDelComprobante)
{
    // Two kinds times two jurisdictions give four rows for voucher 1. The delete by three keys
    // must take those four and leave the single row of voucher 2.
    for (const char* t : {"G", "B"})
        for (const char* j : {"BA", "CF"}) Alta(QStringLiteral("1"), QLatin1String(t), QLatin1String(j), 10);
    Alta(QStringLiteral("2"), QStringLiteral("G"), QStringLiteral("BA"), 10);
    ClsCtaclireten r;
    r.ConexionActiva(con);
    ASSERT_TRUE(r.Eliminar(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("RC")));
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLIRETEN")), 1);
    // The row left has kind G, so asking for B misses.
    EXPECT_FALSE(r.Leer(QStringLiteral("C1"), QStringLiteral("2"), QStringLiteral("RC"), QStringLiteral("B"),
                        QStringLiteral("BA"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral(" Retención C1 2 RC B BA Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Retenciones Clientes"));
}

TEST_P(CtacliretenTest, ImporteSoloPorLasCincoClavesSinSellos)
{
    Alta(QStringLiteral("1"), QStringLiteral("G"), QStringLiteral("BA"), 10);
    RetencionVista r;
    r.ConexionActiva(con);
    ASSERT_TRUE(r.Leer(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("RC"), QStringLiteral("G"),
                       QStringLiteral("BA")));
    // Nothing changed since the read, so the statement is empty, and saving still counts as
    // success.
    EXPECT_EQ(r.SentenciaUpdate(), QString());
    EXPECT_TRUE(r.Grabar(QStringLiteral("U")));
    r.IMPRETEN(12.5);
    EXPECT_EQ(r.SentenciaUpdate(), QStringLiteral("UPDATE CTACLIRETEN SET IMPRETEN= 12.5 WHERE CLIENTE = 'C1' AND "
                                                  "NROINTERNO = '1' AND CODIGO = 'RC' AND TIPO = 'G' AND "
                                                  "JURISDICCION = 'BA'"));
    EXPECT_EQ(r.Diferencias(), QStringLiteral("IMPRETEN = 10 - 12.5"));
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT IMPRETEN FROM CTACLIRETEN")).toDouble(), 12.5);

    // an empty key reads the object's own row; a NULL date reads as 0
    Sql(QStringLiteral("UPDATE CTACLIRETEN SET FECRETEN=NULL"));
    ASSERT_TRUE(r.Leer());
    EXPECT_EQ(r.FECRETEN(), 0.0);
    EXPECT_TRUE(r.Existe(QString(), QString(), QString(), QString(), QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Retención C1 1 RC G BA Existente."));
}

TEST_P(CtacliretenTest, SinJurisdiccionSeGrabaYSeLee)
{
    // a kind without jurisdiction (blank written as NULL) must not lose its row
    Alta(QStringLiteral("1"), QStringLiteral("G"), QString(), 7);
    Alta(QStringLiteral("1"), QStringLiteral("I"), QString(), 3);
    EXPECT_EQ(Cuenta(QStringLiteral("CTACLIRETEN")), 2);
    RetencionVista r;
    r.ConexionActiva(con);
    ASSERT_TRUE(r.Leer(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("RC"), QStringLiteral("G"), QString()));
    EXPECT_EQ(r.IMPRETEN(), 7.0);
    r.IMPRETEN(8);
    // In SQL a comparison with NULL is never true, so an equals sign here would match no row.
    EXPECT_EQ(r.SentenciaUpdate(), QStringLiteral("UPDATE CTACLIRETEN SET IMPRETEN= 8 WHERE CLIENTE = 'C1' AND "
                                                  "NROINTERNO = '1' AND CODIGO = 'RC' AND TIPO = 'G' AND "
                                                  "JURISDICCION IS NULL"));
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    // 8 + 3 = 11. An update that hit no row would leave 10, and one that hit both kinds would give
    // 16.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(IMPRETEN) FROM CTACLIRETEN")).toDouble(), 11.0);
}
