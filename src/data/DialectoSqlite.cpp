/*
 * Rewrites SQL statements from a dialect with #dates#, TOP, LEFT(, RIGHT(, & and DELETE * into
 * what SQLite accepts, and supplies the functions the result may call. A statement passes a quick
 * filter, has its quoted literals swapped for numbered markers, is rewritten, and then gets its
 * literals back, so the rewriting does not touch quoted text. The rewritten text may call
 * IZQUIERDA and DERECHA, which exist only on a connection that has been through the registration,
 * so that comes first for each connection. Dates written by the rewriting and by the formatter
 * share one text form, which the date reader also accepts.
 */
#include "data/DialectoSqlite.h"

#include "data/Vb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

#include <cmath>
#include <utility>

namespace DialectoSqlite {

namespace {

// Private-use characters that frame the index of a protected literal: the third literal of a
// statement stands in the text as kAbre, "2", kCierra.
constexpr QChar kAbre(0xE000);
constexpr QChar kCierra(0xE001);

// The text is asked for before its byte count because the first call may convert the value to
// UTF-8, and the count must be that of the converted form. A null pointer gives a null string.
QString Texto(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void DevolverTexto(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; b is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Each SQL function here starts with this test, so a NULL in any argument makes the whole result
// NULL.
bool AlgunNulo(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    const int inicio = sqlite3_value_int(argv[1]);
    // Positions count from 1. A start of 0 or less fails the statement instead of being clamped;
    // with two arguments the length goes on as -1.
    if (inicio < 1) return sqlite3_result_error(ctx, "MID: el inicio debe ser mayor que 0", -1);
    DevolverTexto(ctx, Vb::Mid(Texto(argv[0]), inicio, argc > 2 ? sqlite3_value_int(argv[2]) : -1));
}

void FnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    // Counts UTF-16 units, not bytes: "ñ" is 1, while a character outside the basic plane is 2.
    sqlite3_result_int(ctx, int(Texto(argv[0]).size()));
}

void FnUcase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    // QString's conversion covers letters beyond ASCII, such as ñ to Ñ, which SQLite's built-in
    // upper() leaves alone by default.
    DevolverTexto(ctx, Texto(argv[0]).toUpper());
}

void FnLcase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    DevolverTexto(ctx, Texto(argv[0]).toLower());
}

void FnIzquierda(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    DevolverTexto(ctx, Vb::Left(Texto(argv[0]), sqlite3_value_int(argv[1])));
}

void FnDerecha(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    DevolverTexto(ctx, Vb::Right(Texto(argv[0]), sqlite3_value_int(argv[1])));
}

// A numeric value is taken as a day serial, anything else as text for LeerFecha. The result is
// invalid when the text is no date, so callers test isValid().
QDateTime FechaDeValor(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Vb::DesdeOleHora(sqlite3_value_double(v));
    return LeerFecha(Texto(v));
}

// Parte picks the field at compile time: 0 the year, 1 the month, any other the day. One body thus
// serves YEAR, MONTH and DAY, and an unreadable date gives NULL, not an error.
template <int Parte>
void FnParteFecha(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    const QDateTime f = FechaDeValor(argv[0]);
    if (!f.isValid()) return sqlite3_result_null(ctx);
    const QDate d = f.date();
    sqlite3_result_int(ctx, Parte == 0 ? d.year() : Parte == 1 ? d.month() : d.day());
}

// DATEDIFF(interval, from, to) with the file engine's interval letters.
void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AlgunNulo(argc, argv)) return sqlite3_result_null(ctx);
    const QString i = Texto(argv[0]).toLower();
    const QDateTime a = FechaDeValor(argv[1]);
    const QDateTime b = FechaDeValor(argv[2]);
    if (!a.isValid() || !b.isValid()) return sqlite3_result_null(ctx);
    qint64 r = 0;
    // Years, quarters and months count boundaries crossed, not elapsed time: from 2023-12-31 to
    // 2024-01-01 "yyyy" gives 1, and "q" gives 8096 - 8095 = 1. The result is negative when the
    // second date is the earlier one.
    if (i == QLatin1String("yyyy")) r = b.date().year() - a.date().year();
    else if (i == QLatin1String("q"))
        r = (b.date().year() * 4 + (b.date().month() - 1) / 3) - (a.date().year() * 4 + (a.date().month() - 1) / 3);
    else if (i == QLatin1String("m"))
        r = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month());
    else if (i == QLatin1String("d") || i == QLatin1String("y")) r = a.date().daysTo(b.date());
    else if (i == QLatin1String("w") || i == QLatin1String("ww")) r = a.date().daysTo(b.date()) / 7;
    else if (i == QLatin1String("h")) r = (b.toSecsSinceEpoch() / 3600) - (a.toSecsSinceEpoch() / 3600);
    else if (i == QLatin1String("n")) r = (b.toSecsSinceEpoch() / 60) - (a.toSecsSinceEpoch() / 60);
    else if (i == QLatin1String("s")) r = a.secsTo(b);
    else return sqlite3_result_error(ctx, "DATEDIFF: intervalo no válido", -1);
    sqlite3_result_int64(ctx, r);
}

// Tells a whole word from the tail of a longer name when function names are replaced.
bool EsIdentificador(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

bool RegistrarFunciones(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return false;
    QVariant h = db.driver()->handle();
    // The cast below is valid only if the variant really holds a sqlite3*, so the type name is
    // checked first; another driver's handle ends here with false.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return false;
    // constData() points at the pointer stored in the variant, hence the extra dereference. The
    // connection still belongs to the driver and is not closed here.
    sqlite3* con = *static_cast<sqlite3* const*>(h.constData());
    if (!con) return false;
    struct Fn {
        const char* nombre;
        int args;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    };
    // SQLite tells functions apart by name and argument count, so MID is listed once for each
    // form.
    const Fn fns[] = {
        {"MID", 2, FnMid},          {"MID", 3, FnMid},        {"LEN", 1, FnLen},
        {"UCASE", 1, FnUcase},      {"LCASE", 1, FnLcase},    {"IZQUIERDA", 2, FnIzquierda},
        {"DERECHA", 2, FnDerecha},  {"YEAR", 1, FnParteFecha<0>}, {"MONTH", 1, FnParteFecha<1>},
        {"DAY", 1, FnParteFecha<2>}, {"DATEDIFF", 3, FnDateDiff},
    };
    bool ok = true;
    // The call stands before "&& ok" so that one failure does not stop the remaining functions
    // from being registered.
    for (const auto& f : fns)
        ok = sqlite3_create_function_v2(con, f.nombre, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        f.f, nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    return ok;
}

// Replaces each quoted run, quotes included, by its marker: a='x' AND b='y' becomes a=(0) AND
// b=(1), with (n) for the marker, and the literals list holds 'x' and 'y'. The number in a marker
// is the literal's index in that list, so the list's order must not change before restoring.
TextoProtegido ProtegerLiterales(const QString& s)
{
    TextoProtegido r;
    r.texto.reserve(s.size());
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (s.at(j) == c) {
                    // A doubled quote is an escaped quote inside the literal: 'it''s' stays one
                    // literal instead of ending after "it". The other kind of quote is ordinary
                    // text here.
                    if (j + 1 < n && s.at(j + 1) == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            const int fin = j < n ? j + 1 : n;   // an unclosed literal runs to the end
            r.texto += kAbre + QString::number(r.literales.size()) + kCierra;
            r.literales << s.mid(i, fin - i);
            i = fin;
        } else {
            r.texto += c;
            ++i;
        }
    }
    return r;
}

// Restored literals go into r and are not scanned again, so marker characters inside a literal
// come through unchanged.
QString RestaurarLiterales(const QString& texto, const QStringList& literales)
{
    if (literales.isEmpty()) return texto;
    QString r;
    r.reserve(texto.size() + 16 * literales.size());
    int i = 0;
    const int n = int(texto.size());
    while (i < n) {
        if (texto.at(i) == kAbre) {
            const int j = int(texto.indexOf(kCierra, i));
            bool ok = false;
            // A marker without its closing character, with no number or with an index outside the
            // list is not an error: its characters are copied as they stand.
            const int k = j > i ? texto.mid(i + 1, j - i - 1).toInt(&ok) : -1;
            if (ok && k >= 0 && k < literales.size()) {
                r += literales.at(k);
                i = j + 1;
                continue;
            }
        }
        r += texto.at(i++);
    }
    return r;
}

// Fixed-width fields from year to second make text comparison in SQLite agree with date order. The
// form is that of the date literals TraducirProtegido writes, without the quotes.
QString TextoFecha(const QDateTime& valor)
{
    return valor.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// Reads digits at i, at least `min` and at most `max`; -1 when too few.
int Digitos(QStringView t, qsizetype& i, int min, int max)
{
    // i moves past the digits read even when the answer is -1. Digits beyond max stay unread, for
    // the caller's next test to accept or reject.
    int v = 0, n = 0;
    while (i < t.size() && n < max && t[i] >= u'0' && t[i] <= u'9') {
        v = v * 10 + (t[i].unicode() - u'0');
        ++i;
        ++n;
    }
    return n >= min ? v : -1;
}
} // namespace

// Tries the written date first and the day serial only if the shape does not fit. "2024-3-5" is 5
// March at midnight; "2024" alone has no dash after the year, so it is read as serial 2024, not as
// a year.
QDateTime LeerFecha(const QString& texto)
{
    const QStringView t = QStringView(texto).trimmed();
    if (t.isEmpty()) return {};
    // YYYY-M[M]-D[D], then optionally " " or "T", H[H]:MM, optionally :SS and a fraction
    qsizetype i = 0;
    const int y = Digitos(t, i, 4, 4);
    bool forma = y >= 0 && i < t.size() && t[i] == u'-';
    int mo = -1, d = -1, h = 0, mi = 0, se = 0;
    if (forma) {
        ++i;
        mo = Digitos(t, i, 1, 2);
        forma = mo >= 0 && i < t.size() && t[i] == u'-';
    }
    if (forma) {
        ++i;
        d = Digitos(t, i, 1, 2);
        forma = d >= 0;
    }
    if (forma && i < t.size()) {
        forma = t[i] == u' ' || t[i] == u'T';
        if (forma) {
            ++i;
            h = Digitos(t, i, 1, 2);
            forma = h >= 0 && i < t.size() && t[i] == u':';
        }
        if (forma) {
            ++i;
            mi = Digitos(t, i, 2, 2);
            forma = mi >= 0;
        }
        if (forma && i < t.size()) {
            forma = t[i] == u':';
            if (forma) {
                ++i;
                se = Digitos(t, i, 2, 2);
                forma = se >= 0;
            }
            if (forma && i < t.size()) {
                forma = t[i] == u'.';
                ++i;
                // The fraction is checked for digits and then dropped: 10:30:15.9 reads as
                // 10:30:15.
                if (forma) forma = Digitos(t, i, 1, 1 << 30) >= 0;
            }
        }
        // The whole text must be used up; leftover characters after the time spoil the shape.
        forma = forma && i == t.size();
    }
    if (forma) {
        const QDate fecha(y, mo, d);
        const QTime hora(h, mi, se);
        // A text of the right shape with impossible values, such as 2024-02-30 or hour 25, ends as
        // an invalid date and is not retried as a number.
        if (fecha.isValid() && hora.isValid()) return QDateTime(fecha, hora);
        return {};
    }
    bool ok = false;
    const double dias = t.toDouble(&ok);
    if (ok) return Vb::DesdeOleHora(dias);
    return {};
}

// May answer true needlessly, for a word inside a literal or a longer name, which costs only the
// full pass. It must not answer false for something TraducirProtegido would rewrite, so a new
// rewriting there needs its trigger here.
bool HayQueTraducir(QStringView sentencia)
{
    // one pass, not one per word: a statement may carry a value of megabytes
    static const QLatin1String palabras[] = {QLatin1String("LEFT("), QLatin1String("RIGHT("), QLatin1String("DELETE"),
                                             QLatin1String("TOP")};
    const qsizetype n = sentencia.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sentencia[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('&')) return true;
        // Setting bit 0x20 lowers an ASCII letter cheaply: L (0x4C) becomes l (0x6C).
        const char16_t f = c.unicode() < 128 ? char16_t(c.unicode() | 0x20) : c.toCaseFolded().unicode();
        // These are the first letters of palabras; a word starting with another letter would need
        // it added here too.
        if (f != u'l' && f != u'r' && f != u'd' && f != u't') continue;
        for (const QLatin1String& p : palabras)
            if (f == char16_t(p[0].toLatin1() | 0x20) && sentencia.mid(i).startsWith(p, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// For example, SELECT TOP 5 * FROM t WHERE f > #3/15/2024#; becomes SELECT * FROM t WHERE f >
// '2024-03-15 00:00:00' LIMIT 5;
QString Traducir(const QString& sentencia)
{
    // Most statements hold nothing to rewrite: they skip the literal protection and its copies.
    if (!HayQueTraducir(sentencia)) return sentencia;
    TextoProtegido p = ProtegerLiterales(sentencia);
    QStringList nuevos;
    // The new literals are numbered from the count of those already protected and appended in the
    // same order, which keeps each marker pointing at its own text.
    TraducirProtegido(p.texto, p.literales.size(), nuevos);
    p.literales << nuevos;
    return RestaurarLiterales(p.texto, p.literales);
}

// Expects s with its literals already replaced by markers; otherwise an & or # inside a quoted
// value would be rewritten too. base is the number of literals the caller holds, and the caller
// must append nuevos after them before restoring.
void TraducirProtegido(QString& s, qsizetype base, QStringList& nuevos)
{
    // Date literals.
    static const QRegularExpression reFecha(QStringLiteral(
        R"(#\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*#)"));
    static const QRegularExpression reFechaIso(QStringLiteral(
        R"(#\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*#)"));
    auto cambiarFechas = [&](const QRegularExpression& re, bool iso) {
        QString r;
        int ultimo = 0;
        auto it = re.globalMatch(s);
        while (it.hasNext()) {
            const auto m = it.next();
            // Slashed dates are read month first: #3/4/2024# is 4 March. In #15/3/2024# the 15
            // cannot be a month, so the two are swapped and it is 15 March.
            const int y = m.captured(iso ? 1 : 3).toInt();
            int mo = m.captured(iso ? 2 : 1).toInt();
            int d = m.captured(iso ? 3 : 2).toInt();
            // as the file engine does: a first number that cannot be a month is the day
            if (!iso && mo > 12 && d <= 12) std::swap(mo, d);
            QString lit = QStringLiteral("'%1-%2-%3").arg(y, 4, 10, QLatin1Char('0'))
                              .arg(mo, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
            // the one form of a date on SQLite: the time always written
            lit += QStringLiteral(" %1:%2:%3").arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
                       .arg(m.captured(5).toInt(), 2, 10, QLatin1Char('0'))
                       .arg(m.captured(6).toInt(), 2, 10, QLatin1Char('0'));
            lit += QLatin1Char('\'');
            r += s.mid(ultimo, m.capturedStart() - ultimo);
            // the new literal is protected like the others
            r += kAbre + QString::number(base + nuevos.size()) + kCierra;
            nuevos << lit;
            ultimo = int(m.capturedEnd());
        }
        r += s.mid(ultimo);
        s = r;
    };
    cambiarFechas(reFecha, false);
    cambiarFechas(reFechaIso, true);

    // LEFT( and RIGHT( are keywords for SQLite: call our own functions.
    auto renombrar = [&](const QString& de, const QString& a) {
        int i = 0;
        while ((i = int(s.indexOf(de, i, Qt::CaseInsensitive))) >= 0) {
            // A match preceded by an identifier character is the end of another name, as in
            // MYLEFT(, and is stepped over.
            if (i > 0 && EsIdentificador(s.at(i - 1))) { i += int(de.size()); continue; }
            s.replace(i, de.size(), a);
            i += int(a.size());
        }
    };
    // The parenthesis is part of the search, so LEFT JOIN and RIGHT JOIN are not affected.
    renombrar(QStringLiteral("LEFT("), QStringLiteral("IZQUIERDA("));
    renombrar(QStringLiteral("RIGHT("), QStringLiteral("DERECHA("));

    // Concatenation.
    s.replace(QLatin1String("&"), QLatin1String("||"));

    // Head of a delete.
    static const QRegularExpression reDelete(QStringLiteral(R"(^(\s*)DELETE\s+\*\s+FROM\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Anchored at the start of the statement; the captured leading blanks are put back.
    s.replace(reDelete, QStringLiteral("\\1DELETE FROM"));

    // Row limit at the head of the statement.
    static const QRegularExpression reTop(QStringLiteral(R"(^(\s*SELECT\s+(?:DISTINCT\s+)?)TOP\s+(\d+)\s+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = reTop.match(s);
    if (m.hasMatch()) {
        const QString n = m.captured(2);
        // Group 1 keeps SELECT and an optional DISTINCT, so only TOP and its number drop out.
        s.replace(m.capturedStart(), m.capturedLength(), m.captured(1));
        // SQLite wants LIMIT as the last clause, but before the semicolon, so trailing blanks and
        // semicolons are stepped over and put back after it.
        int fin = int(s.size());
        while (fin > 0 && (s.at(fin - 1).isSpace() || s.at(fin - 1) == QLatin1Char(';'))) --fin;
        s = s.left(fin) + QStringLiteral(" LIMIT ") + n + s.mid(fin);
    }
}

} // namespace DialectoSqlite
