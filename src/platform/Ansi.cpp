/*
 * Converts text to and from a single-byte code page, one byte per UTF-16 unit, so text and bytes
 * have the same length in both directions. Only the codes 0x80 to 0x9F go through the table
 * kAltos; the others equal their character value. Caracter and Codigo treat one character, and the
 * string functions loop over them.
 */
#include "platform/Ansi.h"

#include <array>

namespace Ansi {

namespace {
// Bytes 0x80 to 0x9F; the rest of the page is ISO-8859-1.
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QChar Caracter(int codigo)
{
    // Only the low byte counts: 0x180 becomes 0x80 and gives 0x20AC.
    codigo &= 0xFF;
    if (codigo >= 0x80 && codigo <= 0x9F) return QChar(kAltos[codigo - 0x80]);
    return QChar(static_cast<char16_t>(codigo));
}

int Codigo(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    // The index gives the byte back: 0x201C sits at index 19, so it becomes 0x93.
    for (int i = 0; i < 32; ++i)
        if (kAltos[i] == u) return 0x80 + i;
    return '?';
}

QByteArray Codificar(const QString& texto)
{
    QByteArray b;
    Agregar(b, texto);
    return b;
}

void Agregar(QByteArray& destino, const QString& texto)
{
    const qsizetype base = destino.size(), n = texto.size();
    destino.resize(base + n);
    char* d = destino.data() + base;
    const QChar* c = texto.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        d[i] = static_cast<char>(u < 0x80 ? u : Codigo(c[i]));
    }
}

QString Decodificar(const QByteArray& bytes)
{
    QString s;
    s.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) s[i] = Caracter(static_cast<unsigned char>(bytes[i]));
    return s;
}

} // namespace Ansi
