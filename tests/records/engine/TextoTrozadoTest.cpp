// Long texts kept in chunk columns: the split on its own, as a pure function.
#include "records/engine/RegistroEntidad.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using Registros::DividirTexto;

namespace {

// A row of the table the test walks through: the arguments given to DividirTexto and the outcome
// expected from them.
struct Caso {
    const char* nombre;
    QString texto;
    int cantidad;
    // Without cortar the limit does not apply: 100000 characters stay in the first chunk.
    bool cortar;
    bool recortar;
    std::vector<int> largos;   // length of each chunk produced (the rest empty)
    // False when the text outgrows cantidad chunks: three of them hold 3 * 3950 = 11850
    // characters, so a text of 11855 leaves 5 out.
    bool cabe;
};

QString Letras(int n, QChar c = QLatin1Char('x')) { return QString(n, c); }

std::vector<Caso> Casos()
{
    // The long blank case has 5002 characters. Its first 3950 end in blanks, so the cut goes back
    // to just after the x. The next 3950 are nothing but blanks; going back there would give an
    // empty chunk and no progress, so they stay whole. The last chunk takes the remaining 1050
    // blanks and the z: 1051.
    return {
        {"whole elsewhere, any length", Letras(100000), 9, false, true, {100000}, true},
        {"trailing blanks removed", Letras(10) + QStringLiteral("   "), 9, false, true, {10}, true},
        {"trailing blanks kept without trimming", Letras(10) + QStringLiteral("  "), 3, false, false, {12}, true},
        {"exactly the limit is one chunk", Letras(3950), 9, true, true, {3950}, true},
        {"one past the limit", Letras(3951), 9, true, true, {3950, 1}, true},
        // character 3950 is a blank: cut after 3949, the next chunk starts with the blank
        {"blank at the limit", Letras(3949) + QStringLiteral(" ") + Letras(10), 9, true, true, {3949, 11}, true},
        {"line break at the limit", Letras(3948) + QStringLiteral("\r\nabc"), 9, true, true, {3948, 5}, true},
        {"nothing but blanks within the limit still ends", QStringLiteral("x") + Letras(5000, QLatin1Char(' ')) +
                                                              QStringLiteral("z"),
         9, true, true, {1, 3950, 1051}, true},
        {"nine full chunks fit", Letras(9 * 3950), 9, true, true, {3950, 3950, 3950, 3950, 3950, 3950, 3950, 3950, 3950},
         true},
        {"one more character does not", Letras(9 * 3950 + 1), 9, true, true,
         {3950, 3950, 3950, 3950, 3950, 3950, 3950, 3950, 3950}, false},
        {"three chunks", Letras(3 * 3950 + 5), 3, true, false, {3950, 3950, 3950}, false},
        {"empty", QString(), 9, true, true, {}, true},
    };
}

} // namespace

TEST(TextoTrozado, SplitsAsTheEngineNeeds)
{
    for (const Caso& c : Casos()) {
        SCOPED_TRACE(c.nombre);
        // Starts as the opposite of the expected answer, so the check fails if DividirTexto leaves
        // the flag unwritten.
        bool cabe = !c.cabe;
        const QStringList trozos = DividirTexto(c.texto, c.cantidad, c.cortar, 3950, c.recortar, &cabe);
        // Has to stop the test on a mismatch, since the loop below indexes trozos up to cantidad.
        ASSERT_EQ(trozos.size(), c.cantidad);
        EXPECT_EQ(cabe, c.cabe);
        for (int k = 0; k < c.cantidad; ++k) {
            const int esperado = k < int(c.largos.size()) ? c.largos[size_t(k)] : 0;
            EXPECT_EQ(trozos[k].size(), esperado) << "chunk " << k + 1;
            // every chunk but the last ends on a character the quoting keeps
            if (k + 1 < int(c.largos.size()) && !trozos[k].isEmpty()) {
                const QChar u = trozos[k].back();
                // A full chunk passes whatever it ends on, so this bears on the chunks that were
                // cut short.
                EXPECT_TRUE((u != QLatin1Char(' ') && u != QLatin1Char('\r') && u != QLatin1Char('\n')) ||
                            trozos[k].trimmed().isEmpty() || trozos[k].size() == 3950);
            }
        }
        // what fits joins back to the text as trimmed
        if (c.cabe) {
            const QString esperado = c.recortar ? QString(c.texto).remove(QRegularExpression(QStringLiteral(" +$")))
                                                : c.texto;
            EXPECT_EQ(trozos.join(QString()), esperado);
        }
    }
}
