/*
 * Builds the pieces of SQL text that change with the database engine: quoted texts, date literals,
 * date differences, row limits, concatenations and conditions. The functions in Dialecto work from
 * the engine, version and formats passed to them, while those after them mostly fill these in from
 * the program's global settings, read anew at each call. Nothing is executed here: each result is
 * a fragment that the caller places in its own statement, so the blanks and keywords around it
 * matter.
 */
#include "data/RutinasBaseDatosLiterales.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace RutinasBaseDatos {

namespace Dialecto {

// Blanks around the name and its case are ignored here, while the other engine tests compare the
// setting exactly or after upper-casing alone.
bool EsArchivo(const QString& tipoBase)
{
    const QString t = tipoBase.trimmed().toUpper();
    return t == QLatin1String("ACCESS") || t == QLatin1String("ACCESS ATACHADO");
}

namespace {

QString SinBlancosFinales(const QString& s) { return Vb::RTrim(s); }

// Drops one trailing occurrence of fin.
void QuitaFinal(QString& s, QLatin1String fin)
{
    if (s.endsWith(fin)) s.chop(fin.size());
}

// Number of the first three characters of the version ("9.1", "15", "" = 0).
double NumeroVersion(const QString& version) { return Vb::Val(Vb::Left(version, 3)); }

// Day and second of the day, rounded to the second as the date formats show it.
void Partes(double valor, QDate& fecha, QTime& hora)
{
    // The day is the whole part and the time the fraction, so 36526.5 is noon of day 36526.
    double dias = std::floor(valor);
    long long segundos = std::llround((valor - dias) * 86400.0);
    // Rounding can reach a full day: 10.999999 gives 86400 seconds, which becomes day 11 at
    // 00:00:00. Without the carry QTime would wrap to midnight of day 10, almost a day early.
    if (segundos >= 86400) { dias += 1; segundos -= 86400; }
    fecha = Vb::DesdeOle(dias);
    hora = QTime(0, 0).addSecs(static_cast<int>(segundos));
}

QString Dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// Walks the pattern from left to right, replacing the codes YYYY, MM, DD, HH and SS in either case
// and copying the rest. Value 36526.5 with "YYYY-MM-DD HH:MM:SS" gives "2000-01-01 12:00:00".
QString FormateaFecha(double valor, const QString& patron)
{
    QDate f;
    QTime h;
    Partes(valor, f, h);
    const QString p = patron.toUpper();
    QString r;
    int i = 0;
    while (i < p.size()) {
        if (p.mid(i, 4) == QLatin1String("YYYY")) {
            r += QStringLiteral("%1").arg(f.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (p.mid(i, 2) == QLatin1String("DD")) {
            r += Dos(f.day());
            i += 2;
        } else if (p.mid(i, 2) == QLatin1String("HH")) {
            r += Dos(h.hour());
            i += 2;
        } else if (p.mid(i, 2) == QLatin1String("SS")) {
            r += Dos(h.second());
            i += 2;
        } else if (p.mid(i, 2) == QLatin1String("MM")) {
            // minutes right after "HH:", the month anywhere else
            const bool minutos = i >= 3 && p.mid(i - 3, 3) == QLatin1String("HH:");
            r += Dos(minutos ? h.minute() : f.month());
            i += 2;
        } else {
            // Taken from patron and not from its upper-case copy, so letters that form no code
            // keep their case.
            r += patron.at(i);
            ++i;
        }
    }
    return r;
}

namespace {

// The text between quotes in one copy: a value may be an answer of megabytes.
QString EntreComillas(QStringView texto)
{
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('\'');
    r += texto;
    r += QLatin1Char('\'');
    return r;
}

} // namespace

// Returns the complete literal, quotes included, or the bare word NULL when nothing is left of the
// text, so the caller must add no quotes of its own. For example, it's becomes 'it''s', and on
// MySQL a\b becomes 'a\\b'.
QString Comillas(const QString& texto, const QString& tipoBase, const QString& version,
                 std::optional<bool> cadenasEstandar)
{
    // Most texts hold nothing to trim, replace or double: they go as they are.
    if (!texto.isEmpty()) {
        const QChar ultimo = texto.back();
        // Any white space at the end, line breaks and tabs included, sends the text down the long
        // path, where the exact trimming is decided.
        bool comun = !ultimo.isSpace() && ultimo != QChar(0) && ultimo != QChar(255);
        for (qsizetype i = 0; comun && i < texto.size(); ++i) {
            const QChar c = texto[i];
            comun = c != QLatin1Char('\'') && c != QLatin1Char('\\') && c != QChar(0) && c != QChar(255);
        }
        // The engine need not be looked at here: with no quote and no backslash in the text, the
        // doubling rules below would change nothing.
        if (comun) return EntreComillas(texto);
    }
    QString s = SinBlancosFinales(texto);
    if (!s.isEmpty()) {
        s.replace(QChar(0), QLatin1Char(' '));
        s.replace(QChar(255), QLatin1Char(' '));
        // Trimmed again because a character 0 or 255 at the end has just become a blank.
        s = SinBlancosFinales(s);
        // Each call drops at most one ending, and the order counts: the pair goes before its
        // single characters, and a tab standing before a final line feed is dropped as well.
        QuitaFinal(s, QLatin1String("\r\n"));
        QuitaFinal(s, QLatin1String("\n"));
        QuitaFinal(s, QLatin1String("\r"));
        QuitaFinal(s, QLatin1String("\t"));
        s = SinBlancosFinales(s);
    }
    // Tested after the cleaning, so a text holding just a character 0 gives NULL too.
    if (s.isEmpty()) return QStringLiteral("NULL");
    // Doubling comes after the trimming so that it works on the text finally stored, and applies
    // on every engine, unlike the doubling of backslashes.
    s.replace(QLatin1String("'"), QLatin1String("''"));
    const QString t = tipoBase.toUpper();
    // PostgreSQL reads a backslash as an escape only with standard_conforming_strings
    // off: what the server said on opening, else a version below 9.1 (an
    // unknown version is a current server).
    const bool barraEscapa =
        t.startsWith(QLatin1String("MYSQL")) ||
        (t == QLatin1String("POSTGRESQL") &&
         (cadenasEstandar ? !*cadenasEstandar
                          : !Vb::Trim(version).isEmpty() && NumeroVersion(version) < 9.1));
    if (barraEscapa) s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return EntreComillas(s);
}

// Writes an OLE day number as a date literal. The file engine is settled first and ignores formato
// and delimitador; for the others formato is either one of the special words TO_DATE and TS, a
// pattern for FormateaFecha, or empty.
QString Fecha(double valor, bool conHora, const QString& formato, const QString& delimitador,
              const QString& tipoBase, const QString& version)
{
    // SQLite keeps dates as ISO texts in one form, the time always written,
    // so that they sort and compare as the dates do.
    if (EsArchivo(tipoBase))
        return QLatin1Char('\'') +
               FormateaFecha(conHora ? valor : std::floor(valor), QStringLiteral("YYYY-MM-DD HH:MM:SS")) +
               QLatin1Char('\'');
    const QString f = formato.toUpper();
    // With no format the date goes as a plain number, 36526.5 with its time and 36526 without; 15
    // digits keep the seconds.
    if (f.isEmpty()) return QString::number(conHora ? valor : std::floor(valor), 'g', 15);
    if (f == QLatin1String("TO_DATE")) {
        // Text and mask must describe the same layout, but in two notations: FormateaFecha knows
        // minutes as the MM after "HH:", while the server's mask calls them MI and needs HH24 for
        // a 24-hour clock.
        if (conHora)
            return QStringLiteral("TO_DATE(") +
                   Comillas(FormateaFecha(valor, QStringLiteral("MM/DD/YYYY HH:MM:SS")), tipoBase, version) +
                   QLatin1Char(',') + Comillas(QStringLiteral("MM/DD/YYYY HH24:MI:SS"), tipoBase, version) +
                   QLatin1Char(')');
        return QStringLiteral("TO_DATE(") +
               Comillas(FormateaFecha(valor, QStringLiteral("MM/DD/YYYY")), tipoBase, version) +
               QLatin1Char(',') + Comillas(QStringLiteral("MM/DD/YYYY"), tipoBase, version) + QLatin1Char(')');
    }
    // These are the ODBC escape forms, {ts '...'} for date with time and {d '...'} for a date
    // alone, which the driver turns into the server's own syntax.
    if (f == QLatin1String("TS")) {
        if (conHora)
            return QStringLiteral("{ts ") +
                   Comillas(FormateaFecha(valor, QStringLiteral("YYYY-MM-DD HH:MM:SS")), tipoBase, version) +
                   QLatin1Char('}');
        return QStringLiteral("{d ") +
               Comillas(FormateaFecha(valor, QStringLiteral("YYYY-MM-DD")), tipoBase, version) + QLatin1Char('}');
    }
    // The original formato is used, not its upper-case copy, to keep the case of its fixed
    // letters. With "YYYYMMDD" and a quote as delimiter, 36526.5 gives '20000101 12:00:00'.
    const QString patron = conHora ? formato + QStringLiteral(" HH:MM:SS") : formato;
    return delimitador + FormateaFecha(valor, patron) + delimitador;
}

} // namespace Dialecto

using namespace ConstantesInicio;

namespace {

bool EsMySqlODb2(const QString& t)
{
    return t == QLatin1String("MYSQL") || t == QLatin1String("MYSQL UNIX") || t == QLatin1String("DB2 EXPRESS");
}

QString FechaPrincipal(double valor, bool conHora)
{
    return Dialecto::Fecha(valor, conHora, FormatoFechaSQL, DelimitadorFecha, TipoBaseDatos, VersionBaseDatos);
}

// Parts of an ISO date text as whole numbers, for SQLite date differences.
QString Anio(const QString& e) { return QStringLiteral("CAST(strftime('%Y',") + e + QStringLiteral(") AS INTEGER)"); }
QString Mes(const QString& e) { return QStringLiteral("CAST(strftime('%m',") + e + QStringLiteral(") AS INTEGER)"); }

} // namespace

QString Comillas(const QString& texto)
{
    // The management server's own answer, when its connection is open.
    std::optional<bool> estandar;
    // Without an open connection the value stays unset, and the configured version decides about
    // backslashes instead.
    if (ConexionGestion && ConexionGestion->State() == 1) estandar = ConexionGestion->CadenasEstandar();
    return Dialecto::Comillas(texto, TipoBaseDatos, VersionBaseDatos, estandar);
}

// Makes a one-line text with no quoting: the result is not a SQL literal and still has to go
// through Comillas to become one.
QString LimpiaTexto(const QString& texto)
{
    QString s = Vb::RTrim(texto);
    if (s.isEmpty()) return s;
    s.replace(QChar(0), QLatin1Char(' '));
    s.replace(QChar(255), QLatin1Char(' '));
    // The pair is replaced before its single characters, so a Windows line break leaves one blank
    // and not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return Vb::RTrim(s);
}

// All three arguments are SQL text and go in unchanged, so literal values must arrive already
// quoted.
QString ArmaCondicional(const QString& condicion, const QString& siVerdadero, const QString& siFalso)
{
    if (TipoBaseDatos == QLatin1String("ACCESS"))
        return QStringLiteral("IIF(") + condicion + QLatin1Char(',') + siVerdadero + QLatin1Char(',') + siFalso +
               QLatin1Char(')');
    return QStringLiteral("CASE WHEN ") + condicion + QStringLiteral(" THEN ") + siVerdadero +
           QStringLiteral(" ELSE ") + siFalso + QStringLiteral(" END");
}

// Returns a SQL expression for hasta minus desde, negative when hasta is the earlier. Both
// arguments are SQL expressions, such as column names or ready literals, and are not quoted here.
QString DiferenciaFechas(const QString& intervalo, const QString& desde, const QString& hasta)
{
    if (Dialecto::EsArchivo(TipoBaseDatos)) {
        // The intervals of the file engine: years, quarters, months, weeks; days otherwise.
        const QString i = intervalo.trimmed().toLower();
        // Years, months and quarters count calendar boundaries crossed, not time elapsed: from
        // 2023-12-31 to 2024-01-01 each of the three gives 1.
        if (i == QLatin1String("yyyy"))
            return QLatin1Char('(') + Anio(hasta) + QLatin1Char('-') + Anio(desde) + QLatin1Char(')');
        if (i == QLatin1String("m"))
            return QStringLiteral("((") + Anio(hasta) + QStringLiteral("*12+") + Mes(hasta) + QStringLiteral(")-(") +
                   Anio(desde) + QStringLiteral("*12+") + Mes(desde) + QStringLiteral("))");
        // The integer division (month-1)/3 numbers the quarters 0 to 3. December 2023 is 2023*4+3
        // = 8095 and January 2024 is 2024*4+0 = 8096, one quarter apart.
        if (i == QLatin1String("q"))
            return QStringLiteral("((") + Anio(hasta) + QStringLiteral("*4+(") + Mes(hasta) +
                   QStringLiteral("-1)/3)-(") + Anio(desde) + QStringLiteral("*4+(") + Mes(desde) +
                   QStringLiteral("-1)/3))");
        // date() drops the time first, so 23:00 to 01:00 of the next day counts as one day.
        const QString dias = QStringLiteral("CAST(julianday(date(") + hasta + QStringLiteral("))-julianday(date(") +
                             desde + QStringLiteral(")) AS INTEGER)");
        // Both operands are integers, so the division drops the remainder: 13 days are 1 week.
        if (i == QLatin1String("w") || i == QLatin1String("ww")) return QLatin1Char('(') + dias + QStringLiteral("/7)");
        return dias;
    }
    QString cabeza;
    if (intervalo == QLatin1String("y"))
        cabeza = QStringLiteral("DATEDIFF(YY,");
    else if (intervalo == QLatin1String("m"))
        cabeza = QStringLiteral("DATEDIFF(m,");
    else
        cabeza = QStringLiteral("DATEDIFF(y,");
    return cabeza + desde + QLatin1Char(',') + hasta + QLatin1Char(')');
}

// Meant to be called for both places in a SELECT, after the keyword (alInicio) and at the end; at
// most one of the two calls returns text. For 10 rows MySQL gets "" and "LIMIT 10", an engine with
// TOP gets "TOP 10" and "". The text has no blanks around it.
QString LimiteRegistros(qint32 cantidad, bool alInicio)
{
    const QString& t = TipoBaseDatos;
    const QString n = QString::number(cantidad);
    if (t == QLatin1String("MYSQL") || t == QLatin1String("MYSQL UNIX") || t == QLatin1String("POSTGRESQL") ||
        Dialecto::EsArchivo(t))
        return alInicio ? QString() : QStringLiteral("LIMIT ") + n;
    // Neither place gets a limit on Oracle, so the statement returns all its rows unless the
    // caller restricts them itself.
    if (t == QLatin1String("ORACLE") || t == QLatin1String("ORACLE 10G")) return QString();
    return alInicio ? QStringLiteral("TOP ") + n : QString();
}

// Joins two to four SQL expressions. An empty c or d is left out, while a and b are written even
// when empty and so must be given.
QString Concatenar(const QString& a, const QString& b, const QString& c, const QString& d)
{
    if (EsMySqlODb2(TipoBaseDatos)) {
        QString r = QStringLiteral("CONCAT(") + a + QLatin1Char(',') + b;
        if (!c.isEmpty()) r += QLatin1Char(',') + c;
        if (!d.isEmpty()) r += QLatin1Char(',') + d;
        return r + QLatin1Char(')');
    }
    // "&" is a bitwise operator on SQLite: the file engine always joins with "||".
    const QString op = QLatin1Char(' ') +
                       (Dialecto::EsArchivo(TipoBaseDatos) ? QStringLiteral("||") : OperadorConcatenacion) +
                       QLatin1Char(' ');
    QString r = a + op + b;
    if (!c.isEmpty()) r += op + c;
    if (!d.isEmpty()) r += op + d;
    return r;
}

// Ends in FROM in both forms, so the caller must still write the table after it, followed by its
// joins or conditions.
QString ArmaDelete(const QString& tabla)
{
    // SQLite has no joined delete; its head names no table.
    if (Dialecto::EsArchivo(TipoBaseDatos)) return QStringLiteral("DELETE FROM");
    return QStringLiteral("DELETE ") + tabla + QStringLiteral(" FROM");
}

// Builds a condition open at either end: a blank limit is left out, and with neither limit the
// result is empty. Column C from "A" to "M" gives C>='A' AND C<='M'.
QString ArmaRango(const QString& columna, const QString& desde, const QString& hasta,
                  const QString& condicionExistente)
{
    Interfaz::DoEvents();
    QString r;
    if (!Vb::Trim(desde).isEmpty()) r = QLatin1Char(' ') + columna + QStringLiteral(">=") + Comillas(desde);
    const QString h = Vb::Trim(hasta).toUpper();
    // An upper limit made of Z alone, in either case, means no limit. Compared literally, "ZZZ"
    // would shut out a value such as "ZZZ1", which sorts after it.
    const bool soloZetas = !h.isEmpty() && h.count(QLatin1Char('Z')) == h.size();
    if (!h.isEmpty() && !soloZetas) {
        if (!r.isEmpty()) r += QStringLiteral(" AND ");
        r += QLatin1Char(' ') + columna + QStringLiteral("<=") + Comillas(hasta);
    }
    if (r.isEmpty()) return r;
    // condicionExistente just chooses the joining word and is not part of the result; the caller
    // puts this text after it.
    return (Vb::Trim(condicionExistente).isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + r;
}

QString FechaONulo(qint32 fecha)
{
    // Day 0 and below stand for no date. FechaSQL differs: it raises such values to a real date
    // and never gives NULL.
    if (fecha <= 0) return QStringLiteral("NULL");
    return FechaPrincipal(fecha, false);
}

// Day 2 is 1900-01-01 in OLE numbering, the earliest date written here.
QString FechaSQL(qint32 fecha) { return FechaPrincipal(fecha < 2 ? 2 : fecha, false); }
// The lower bound is applied before the conversion to integer, so a large negative value cannot
// overflow it.
QString FechaSQLDeVariant(double dia) { return FechaSQL(static_cast<qint32>(std::floor(dia < 2 ? 2 : dia))); }

// Uses the second pair of format and delimiter but the same engine and version as FechaSQL, so on
// the file engine both give the same text.
QString FechaSQLDatos(qint32 fecha)
{
    return Dialecto::Fecha(fecha < 2 ? 2 : fecha, false, FormatoFechaSQLDatos, DelimitadorFechaDatos, TipoBaseDatos,
                           VersionBaseDatos);
}

QString FechaHoraSQL(double fechaHora)
{
    // Any value above 0 is written as it stands, even 0.5, whereas FechaHoraSQLSinNulo raises
    // everything below 2 to day 2.
    if (fechaHora <= 0) return QStringLiteral("NULL");
    return FechaPrincipal(fechaHora, true);
}

QString FechaHoraSQLSinNulo(double fechaHora) { return FechaPrincipal(fechaHora < 2 ? 2.0 : fechaHora, true); }

QString FechaActualSQL() { return FechaONulo(static_cast<qint32>(Vb::Hoy())); }

QString FechaHoraActualSQL() { return FechaHoraSQL(Vb::Ahora()); }

// Gives the ODBC form whatever date format is configured: 36526 becomes {d '2000-01-01'}.
QString FechaODBC(qint32 fecha)
{
    if (fecha < 2) fecha = 2;
    return QStringLiteral("{d ") + Comillas(Dialecto::FormateaFecha(fecha, QStringLiteral("YYYY-MM-DD"))) +
           QLatin1Char('}');
}

QString CondicionIgual(const QString& valor, const QString& columna)
{
    if (valor == QLatin1String("Todos")) return QString();
    return QStringLiteral(" AND ") + columna + QLatin1Char('=') + Comillas(valor) + QLatin1Char(' ');
}

} // namespace RutinasBaseDatos
