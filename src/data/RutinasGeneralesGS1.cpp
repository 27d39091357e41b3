/*
 * Splits the text of a GS1 barcode into pairs of identifier and value, and reads single values out
 * of it. A fixed table of identifiers drives the split, since it tells whether a value has a set
 * length or runs up to a separator. The functions that return one value split the whole text again
 * on each call, so nothing is remembered between calls. Dates get their century from a reference
 * day, which a caller can pass to get repeatable results.
 */
#include "data/RutinasGeneralesGS1.h"

#include "platform/Interfaz.h"

namespace RutinasGenerales {

namespace {

struct Identificador {
    const char* codigo;
    const char* descripcion;
    int largo;   // 0 = variable, closed by a separator or the end of the text
};

// Busca compares exactly two characters, so a code of another length would never match. The
// descriptions are stored as UTF-8 and need fromUtf8 when they are copied out.
const Identificador kIdentificadores[] = {
    {"00", "Código Seriado de Contenedor", 18},
    {"01", "Número Mundial de Artículo Comercial", 14},
    {"02", "GTIN de Artículos Comerciales Contenidos en una Unidad Logística", 14},
    {"10", "Número de Lote o Partida", 0},
    {"11", "Fecha de Producción", 6},
    {"12", "Fecha de Vencimiento de Pago", 6},
    {"13", "Fecha de Envasado", 6},
    {"15", "Fecha de Mínima Duración", 6},
    {"17", "Fecha de Mínima Duración, Vencimiento", 6},
    {"20", "Variante del Producto", 2},
    {"21", "Número de Serie", 0},
};

// The group separator, and what scanners in a Windows-1252 keyboard layout
// send in its place (codes 202 and 232).
bool EsSeparador(QChar c)
{
    return c == QChar(0x1D) || c == QChar(0xCA) || c == QChar(0xE8);
}

const Identificador* Busca(QStringView dos)
{
    for (const Identificador& i : kIdentificadores)
        if (dos == QLatin1String(i.codigo)) return &i;
    return nullptr;
}

} // namespace

// The result lies between 49 years behind the reference year and 50 ahead. With hoy in 2024, 74
// gives 2074 (difference 50) but 75 gives 1975 (difference 51); with hoy in 2060, 10 gives 2110
// (difference -50).
int AnioGS1(int aa, const QDate& hoy)
{
    const int actual = hoy.year();
    const int siglo = actual - actual % 100;
    const int diferencia = aa - actual % 100;
    if (diferencia >= 51) return siglo - 100 + aa;
    if (diferencia <= -50) return siglo + 100 + aa;
    return siglo + aa;
}

void IdentificadoresGS1(const QString& CodigoGS1, TablaGS1& Descompuesto)
{
    // Refilled before the length test, so a text that is too short leaves 101 empty rows and not
    // those of an earlier call.
    Descompuesto.assign(FilasGS1, FilaGS1{});
    const QString texto = CodigoGS1.trimmed();
    if (texto.size() < 24) return;
    int p = 0;
    int fila = 0;
    while (p < texto.size() && fila < FilasGS1) {
        const Identificador* id = Busca(QStringView(texto).mid(p, 2));
        if (!id) break;
        p += 2;
        QString valor;
        if (id->largo > 0) {
            // At the end of the text mid returns fewer characters than asked for, so a
            // fixed-length value can come out short; p then passes the end and the loop stops.
            valor = texto.mid(p, id->largo);
            p += id->largo;
            // a separator inside a fixed-length value: the code was read wrongly
            for (const QChar c : valor)
                if (EsSeparador(c)) {
                    Interfaz::MsgBox(QStringLiteral("El código GS1 tiene un separador de grupo dentro del dato del identificador ")
                                         + QLatin1String(id->codigo) + QStringLiteral(" (") + QString::fromUtf8(id->descripcion)
                                         + QStringLiteral("), que tiene largo fijo de ") + QString::number(id->largo)
                                         + QStringLiteral(" caracteres: se deja de leer el código."),
                                     Interfaz::vbExclamation, QStringLiteral("Código GS1"));
                    // The rows filled before this point stay in the table, so the caller can still
                    // use them.
                    return;
                }
        } else {
            // The separator is consumed but not stored: "10AB", a separator and "17..." give the
            // value "AB" and leave p on the "17".
            while (p < texto.size()) {
                const QChar c = texto.at(p++);
                if (EsSeparador(c)) break;
                valor += c;
            }
        }
        // An identifier without data takes no row, so the filled rows have no gaps.
        if (!valor.isEmpty()) {
            Descompuesto[size_t(fila)] = {QLatin1String(id->codigo), QString::fromUtf8(id->descripcion), valor};
            ++fila;
        }
    }
}

QString ValorIdentificadorGS1(const QString& CodigoGS1, const QString& Dato, const QDate& hoyDado)
{
    TablaGS1 t;
    IdentificadoresGS1(CodigoGS1, t);
    QString valor;
    for (const FilaGS1& f : t) {
        if (!f.identificador.isEmpty() && f.identificador == Dato) {
            valor = f.valor;
            break;
        }
    }
    const bool fecha = Dato == QLatin1String("11") || Dato == QLatin1String("15") || Dato == QLatin1String("17");
    if (!fecha || valor.isEmpty()) return valor;
    // only six digits are a date: anything else comes back as it is
    if (valor.size() != 6) return valor;
    for (const QChar c : valor)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return valor;
    int aa = valor.mid(0, 2).toInt();
    int mm = valor.mid(2, 2).toInt();
    const int dd = valor.mid(4, 2).toInt();
    const QDate hoy = hoyDado.isValid() ? hoyDado : QDate::currentDate();
    if (aa == 0) aa = hoy.year() % 100;
    if (mm == 0) mm = hoy.month();
    const int anio = AnioGS1(aa, hoy);
    // Counting from the first of the month always gives a real date: "240200" becomes 29/02/2024,
    // and "240431" rolls over to 01/05/2024.
    const QDate primero = QDate(anio, 1, 1).addMonths(mm - 1);
    const QDate d = dd == 0 ? primero.addMonths(1).addDays(-1) : primero.addDays(dd - 1);
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString VencimientoGS1(const QString& CodigoGS1, const QDate& hoy)
{
    const QString v = ValorIdentificadorGS1(CodigoGS1, QStringLiteral("17"), hoy);
    return v.isEmpty() ? CodigoGS1 : v;
}

QString SerieGS1(const QString& CodigoGS1)
{
    QString v = ValorIdentificadorGS1(CodigoGS1, QStringLiteral("21"));
    if (v.isEmpty()) v = CodigoGS1;
    // The second trim removes a space that the cut may leave in front.
    return v.trimmed().right(15).trimmed();
}

} // namespace RutinasGenerales
