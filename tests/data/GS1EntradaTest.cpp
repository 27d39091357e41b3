// GS1 texts a scanner garbled: only six digits make a date, and a group
// separator inside a fixed-length value stops the reading with a message.
#include "support/Soporte.h"

#include "data/RutinasGeneralesGS1.h"

using namespace RutinasGenerales;

namespace {

const QChar GS(0x1D);
const QDate kHoy(2026, 12, 13);

class GS1Entrada : public Soporte::PruebaConUi {};

} // namespace

TEST_F(GS1Entrada, SoloSeisDigitosSonUnaFecha)
{
    const QString gtin = QStringLiteral("0107791234567890");
    struct Caso {
        QString dato;
        QString esperado;
    };
    for (const Caso& c : {Caso{QStringLiteral("261231"), QStringLiteral("31/12/2026")},
                          Caso{QStringLiteral("260200"), QStringLiteral("28/02/2026")},
                          Caso{QStringLiteral("-1-1-1"), QStringLiteral("-1-1-1")},
                          Caso{QStringLiteral("+1+1+1"), QStringLiteral("+1+1+1")},
                          Caso{QStringLiteral(" 1 1 1"), QStringLiteral(" 1 1 1")},
                          Caso{QStringLiteral("2612 1"), QStringLiteral("2612 1")},
                          Caso{QStringLiteral("26１２31"), QStringLiteral("26１２31")}}) {
        const QString codigo = gtin + QStringLiteral("17") + c.dato + QStringLiteral("10LOTE");
        EXPECT_EQ(ValorIdentificadorGS1(codigo, QStringLiteral("17"), kHoy), c.esperado) << c.dato.toStdString();
        EXPECT_EQ(ValorIdentificadorGS1(codigo, QStringLiteral("10"), kHoy), QStringLiteral("LOTE")) << c.dato.toStdString();
    }
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(GS1Entrada, UnSeparadorDentroDeUnDatoDeLargoFijoDetieneLaLectura)
{
    // a GTIN cut short by the separator: what follows would be read as its digits
    const QString codigo = QStringLiteral("10LOTE7") + GS + QStringLiteral("0107791234") + GS + QStringLiteral("21SERIE12345678");
    TablaGS1 t;
    IdentificadoresGS1(codigo, t);
    EXPECT_EQ(t[0].valor, QStringLiteral("LOTE7"));
    EXPECT_TRUE(t[1].identificador.isEmpty());   // no GTIN holding the separator, nothing after it
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Código GS1"));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("separador de grupo dentro del dato del identificador 01")))
        << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(ValorIdentificadorGS1(codigo, QStringLiteral("01"), kHoy).isEmpty());
    EXPECT_TRUE(ValorIdentificadorGS1(codigo, QStringLiteral("21"), kHoy).isEmpty());
    // a date with the separator in it
    ui().cajas.clear();
    EXPECT_TRUE(ValorIdentificadorGS1(QStringLiteral("0107791234567890172612") + GS + QStringLiteral("3110LOTE"), QStringLiteral("17"), kHoy).isEmpty());
    EXPECT_EQ(ui().cajas.size(), 1u);
}
