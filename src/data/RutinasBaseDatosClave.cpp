/*
 * Turns a text into a string of digits, four for each character, and back again; one flag picks
 * the direction. Both directions share the digit permutation, which encoding applies last and
 * decoding first, so a change to one side must be matched in the other. No state is kept between
 * calls.
 */
#include "data/RutinasBaseDatosClave.h"

#include "data/Vb.h"
#include "platform/Ansi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RutinasBaseDatos {

namespace {

constexpr int kDesplazamiento = 101;
constexpr int kPeso1 = 3;
constexpr int kPeso2 = 5;

QString Intercambia(const QString& digitos)
{
    QString s = digitos;
    const qsizetype largo = s.size();
    const qsizetype grupos = (largo + 3) / 4;
    auto cambia = [&](qsizetype a, qsizetype b) { // 0-based positions
        // Positions past the end are left alone, so a text whose last group is incomplete still
        // passes through.
        if (a < largo && b < largo) std::swap(s[a], s[b]);
    };
    for (qsizetype g = 0; g < grupos; ++g) cambia(4 * g, 4 * g + 2);
    for (qsizetype g = 0; g < grupos / 2; ++g) {
        const qsizetype h = grupos - 1 - g;
        cambia(4 * g + 1, 4 * h + 1);
        cambia(4 * g + 3, 4 * h + 3);
    }
    return s;
}

} // namespace

QString CodificaClave(const QString& texto, bool direccion)
{
    if (direccion) {
        const int n = static_cast<int>(texto.size());
        // Slot 0 is unused and the two slots past n stay 32, so the last characters find their
        // blank neighbours without a special case.
        std::vector<int> c(static_cast<size_t>(n) + 3, 32);
        for (int i = 1; i <= n; ++i) c[i] = Ansi::Codigo(texto[i - 1]);
        QString digitos;
        for (int i = 1; i <= n; ++i) {
            // For "A" alone: 65 + 1 + 101 + 3*32 + 5*32 = 423, written "0423" and permuted to
            // "2403".
            const int v = c[i] + i + kDesplazamiento + kPeso1 * c[i + 1] + kPeso2 * c[i + 2];
            digitos += QStringLiteral("%1").arg(v % 10000, 4, 10, QLatin1Char('0'));
        }
        return Intercambia(digitos);
    }
    const QString s = Intercambia(Vb::Trim(texto));
    const int n = static_cast<int>(std::min<qsizetype>((s.size() + 3) / 4, 1 << 20));
    std::vector<qint64> c(static_cast<size_t>(n) + 3, 32);
    // A text that was not made by the encoder makes the values grow five-fold
    // a step: they are held within a bound (any of them is already no
    // character), so nothing overflows.
    constexpr qint64 kCota = qint64(1) << 40;
    // Runs backwards because each character is solved from the two after it, which must already be
    // decoded.
    for (int i = n; i >= 1; --i) {
        const double d = Vb::Val(Vb::Mid(s, 4 * i - 3, 4));   // "9E99" is a number too
        const qint64 v = std::isfinite(d) ? static_cast<qint64>(std::clamp<double>(d, -kCota, kCota)) : kCota;
        c[i] = std::clamp<qint64>(v - i - kDesplazamiento - kPeso1 * c[i + 1] - kPeso2 * c[i + 2], -kCota, kCota);
    }
    QString r;
    for (int i = 1; i <= n; ++i) r += (c[i] >= 0 && c[i] <= 255) ? Ansi::Caracter(static_cast<int>(c[i])) : QChar(u'?');
    return Vb::Trim(r);
}

} // namespace RutinasBaseDatos
