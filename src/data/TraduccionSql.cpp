// The connection's SQL translation: the forms each database kind takes,
// rewritten outside quoted literals only, and the forms kept per statement shape.
#include "data/ConexionInterna.h"
#include "data/DialectoSqlite.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <functional>

using namespace ConexionInterna;

// Gives the text to send to the engine, working once per shape: the literals are taken out, the
// shape is looked up in formas_ and translated if new, and the statement's own literals are put
// back. Statements that differ only in quoted values thus share one entry. If a rule cannot be
// applied, ok turns false and the statement comes back as it was; ok may be null.
QString clsConexion::SentenciaParaMotor(const QString& Sentencia, bool* ok) const
{
    if (ok) *ok = true;
    const bool sqlite = EsSqlite();
    // The LIKE rewrite gives the file engine's "*" (DAO path); it changes
    // literals, so such a connection translates each text whole.
    if (convertirSentencia_ && !sqlite && CorrigeLike(QStringLiteral("LIKE '%'")) != QLatin1String("LIKE '%'")) {
        bool bien = true;
        QString s = CorrigeSQL(Sentencia, &bien);
        if (bien) s = CorrigeLike(s);
        if (ok) *ok = bien;
        return s;
    }
    // Most statements hold nothing to rewrite: no work at all.
    const bool corrige = convertirSentencia_ && HayQueCorregir(Sentencia);
    if (!corrige && !(sqlite && DialectoSqlite::HayQueTraducir(Sentencia))) return Sentencia;

    auto p = DialectoSqlite::ProtegerLiterales(Sentencia);
    QString clave = p.texto;
    // T or L keeps apart the forms made with and without the conversion, since the same text can
    // give a different result under each.
    clave.append(convertirSentencia_ ? QLatin1Char('T') : QLatin1Char('L'));
    auto& mapa = formas_->mapa;
    auto it = mapa.find(clave);
    if (it == mapa.end()) {
        Formas::Forma f;
        f.texto = p.texto;
        if (convertirSentencia_) f.texto = CorrigeProtegido(p.texto, f.ok);
        // Works on the result of the engine rules, and only if they succeeded. The literals it
        // adds are kept with the form in f.nuevos.
        if (f.ok && sqlite) DialectoSqlite::TraducirProtegido(f.texto, p.literales.size(), f.nuevos);
        // A full map is emptied whole, which bounds it at 512 forms. This must come before
        // emplace, as clearing afterwards would invalidate the iterator used below.
        if (mapa.size() >= 512) mapa.clear();
        it = mapa.emplace(std::move(clave), std::move(f)).first;
    }
    const Formas::Forma& f = it->second;
    // Failed shapes are kept too, so the next statement of that shape fails without being
    // translated again.
    if (!f.ok) {
        if (ok) *ok = false;
        return Sentencia;
    }
    // The added literals go after the statement's own, in keeping with the count handed to
    // TraducirProtegido.
    if (!f.nuevos.isEmpty()) p.literales << f.nuevos;
    return DialectoSqlite::RestaurarLiterales(f.texto, p.literales);
}

namespace {

// The rules of the translation, on a text whose literals are protected.
struct Reglas {
    // The text being rewritten. Once ok is false it may be half rewritten and must not be used.
    QString s;
    bool ok = true;

    // Each rule is repeated "from the start" until no occurrence remains. The
    // text before the last rewrite held none, so the search resumes a
    // pattern's length before it: the same result without rescanning.
    static int Atras(int p) { return std::max(0, p - 8); }

    // A name matches whole only: WEEKDAY( holds no DAY( call, STRLEN( no LEN(.
    int Busca(const QString& que, int desde = 0) const
    {
        // A pattern that starts with a letter is a name and needs the check of the character
        // before it; " AS " starts with a blank and matches as it stands.
        const bool nombre = !que.isEmpty() && que.at(0).isLetter();
        int p = int(s.indexOf(que, desde, Qt::CaseInsensitive));
        while (nombre && p > 0) {
            const QChar c = s.at(p - 1);
            if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$')) break;
            p = int(s.indexOf(que, p + 1, Qt::CaseInsensitive));
        }
        return p;
    }

    // LEFT$ -> F x ",1" (comma and what follows stay)
    void Left(const QString& F)
    {
        // LEFT$(NOMBRE,3) with " SUBSTRING(" as F becomes " SUBSTRING(NOMBRE,1,3)". The argument
        // is read up to the first comma, so it must hold none itself.
        int p = 0;
        while (ok && (p = Busca(QStringLiteral("LEFT$("), Atras(p))) >= 0) {
            const int c = int(s.indexOf(QLatin1Char(','), p));
            if (c < 0) { ok = false; return; }
            const QString x = s.mid(p + 6, c - p - 6);
            s.replace(p, c - p, F + x + QStringLiteral(",1"));
        }
    }
    void Mid(const QString& F)
    {
        // Only the name changes, since MID$ and the substring functions take text, start and
        // length in the same order.
        int p = 0;
        while ((p = Busca(QStringLiteral("MID$("), Atras(p))) >= 0) s.replace(p, 5, F);
    }
    void Right(const QString& F, const QString& L)
    {
        // RIGHT$(NOMBRE,3) becomes " SUBSTRING(NOMBRE,LEN(NOMBRE)-2,3)": the start is the length
        // less n - 1, and the ",3)" left in place serves as the length. The count is evaluated
        // here and not by the engine, so it must be a written number.
        int p = 0;
        while (ok && (p = Busca(QStringLiteral("RIGHT$("), Atras(p))) >= 0) {
            const int c = int(s.indexOf(QLatin1Char(','), p));
            const int e = c < 0 ? -1 : int(s.indexOf(QLatin1Char(')'), c));
            if (c < 0 || e < 0) { ok = false; return; }
            const QString x = s.mid(p + 7, c - p - 7);
            const double k = Vb::Val(s.mid(c + 1, e - c - 1)) - 1;
            s.replace(p, c - p, F + x + L + x + QStringLiteral(")-") + QString::number(k));
        }
    }
    void Renombra(const QString& de, const QString& a)
    {
        // The new name must not contain the old pattern as a whole name, or the loop would never
        // end. LENGTH( can replace LEN( because it does not contain "LEN(".
        int p = 0;
        while ((p = Busca(de, Atras(p))) >= 0) s.replace(p, de.size(), a);
    }
    void ParteFecha(const QString& nombre, const std::function<QString(const QString&)>& forma)
    {
        // The call ends at the first closing parenthesis, so its argument must hold none. What
        // forma returns must not contain the call again, or it would be found anew.
        int p = 0;
        const QString buscado = nombre + QLatin1Char('(');
        while (ok && (p = Busca(buscado, Atras(p))) >= 0) {
            const int e = int(s.indexOf(QLatin1Char(')'), p));
            if (e < 0) { ok = false; return; }
            const QString x = s.mid(p + buscado.size(), e - p - buscado.size());
            s.replace(p, e - p + 1, forma(x));
        }
    }
    void RoundCast()
    {
        // The result still holds ROUND(, so this search moves forward instead of stepping back.
        // The position e dates from before 17 characters were inserted, so it falls short of the
        // call's end and nothing after the call is missed.
        int desde = 0, p;
        while (ok && (p = Busca(QStringLiteral("ROUND("), desde)) >= 0) {
            const int c = int(s.indexOf(QLatin1Char(','), p));
            const int e = c < 0 ? -1 : int(s.indexOf(QLatin1Char(')'), c));
            if (c < 0 || e < 0) { ok = false; return; }
            const QString x = s.mid(p + 6, c - p - 6);
            // PostgreSQL offers ROUND with a number of decimals for NUMERIC but not for double
            // precision. ROUND(TOTAL,2) becomes ROUND(CAST(TOTAL AS NUMERIC),2).
            s.replace(p, c - p, QStringLiteral("ROUND(CAST(") + x + QStringLiteral(" AS NUMERIC)"));
            desde = e;
        }
    }
    void RoundFuera()
    {
        // Drops the rounding and leaves the first argument: ROUND(TOTAL,2) becomes TOTAL.
        int p = 0;
        while (ok && (p = Busca(QStringLiteral("ROUND("), Atras(p))) >= 0) {
            const int c = int(s.indexOf(QLatin1Char(','), p));
            const int e = c < 0 ? -1 : int(s.indexOf(QLatin1Char(')'), c));
            if (c < 0 || e < 0) { ok = false; return; }
            const QString x = s.mid(p + 6, c - p - 6);
            s.replace(p, e - p + 1, x);
        }
    }
    void Subcadenas(const QString& F, const QString& L)
    {
        Left(F);
        Mid(F);
        Right(F, L);
    }
    void Extract()
    {
        // YEAR(FECHA) becomes " EXTRACT(YEAR FROM FECHA)", which no longer holds "YEAR(", so the
        // search in ParteFecha comes to an end.
        for (const char* n : {"YEAR", "MONTH", "DAY"}) {
            const QString nombre = QString::fromLatin1(n);
            ParteFecha(nombre, [&](const QString& x) {
                return QStringLiteral(" EXTRACT(") + nombre + QStringLiteral(" FROM ") + x + QStringLiteral(")");
            });
        }
    }
    void ToChar()
    {
        // YEAR(FECHA) becomes " TO_NUMBER(TO_CHAR(FECHA,'YYYY'))"; TO_CHAR alone would give text
        // where a number is expected.
        const std::pair<const char*, const char*> partes[] = {{"YEAR", "YYYY"}, {"MONTH", "MM"}, {"DAY", "DD"}};
        for (const auto& [n, f] : partes) {
            ParteFecha(QString::fromLatin1(n), [&](const QString& x) {
                return QStringLiteral(" TO_NUMBER(TO_CHAR(") + x + QStringLiteral(",'") + QString::fromLatin1(f) +
                       QStringLiteral("'))");
            });
        }
    }
};

} // namespace

namespace {
// The calls an engine's rules rewrite, as bits.
enum : unsigned {
    kSubcadenas = 1,    // LEFT$( MID$( RIGHT$(
    kPartesFecha = 2,   // YEAR( MONTH( DAY(
    kLen = 4,
    kUcase = 8,
    kRound = 16,
    kAlias = 32,        // " AS "
};

// Whether the word just before the "(" at p is one of the rules' calls (a
// name matches whole only, as the rules find it).
bool EsLlamada(QStringView s, qsizetype p, unsigned reglas)
{
    // Walks back to the start of the name. With a blank before the parenthesis the word is empty
    // and nothing matches, in line with the rules, whose patterns include the parenthesis.
    qsizetype i = p;
    while (i > 0) {
        const QChar c = s[i - 1];
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$')) break;
        --i;
    }
    const QStringView w = s.mid(i, p - i);
    auto es = [&](const char* n) { return w.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // The length, "$" included, selects the names to compare, so a new call must go under the case
    // of its own length.
    switch (w.size()) {
    case 3: return ((reglas & kLen) && es("LEN")) || ((reglas & kPartesFecha) && es("DAY"));
    case 4: return ((reglas & kSubcadenas) && es("MID$")) || ((reglas & kPartesFecha) && es("YEAR"));
    case 5:
        return ((reglas & kSubcadenas) && es("LEFT$")) || ((reglas & kUcase) && es("UCASE")) ||
               ((reglas & kRound) && es("ROUND")) || ((reglas & kPartesFecha) && es("MONTH"));
    case 6: return (reglas & kSubcadenas) && es("RIGHT$");
    default: return false;
    }
}
} // namespace

// Must run again when the engine type or version changes, since reglas_ and the kept forms depend
// on both. The bits must cover the rules CorrigeProtegido applies to each engine: without its bit,
// a statement holding only that call is never rewritten. An unlisted type gets 0 and none of these
// rules.
void clsConexion::CalculaReglas()
{
    const QString& t = tipoMayus_;
    if (t == QLatin1String("ACCESS") || t == QLatin1String("ACCESS ATACHADO")) reglas_ = kSubcadenas;
    else if (t == QLatin1String("SQL SERVER") || t == QLatin1String("SYBASE ANYWHERE") ||
             t == QLatin1String("SYBASE ENTERPRISE"))
        reglas_ = kSubcadenas | kUcase;
    else if (t == QLatin1String("MYSQL") || t == QLatin1String("MYSQL UNIX") || t == QLatin1String("DB2 EXPRESS"))
        reglas_ = kSubcadenas | kLen | kUcase;
    else if (t == QLatin1String("ORACLE") || t == QLatin1String("ORACLE 10G"))
        reglas_ = kSubcadenas | kAlias | kPartesFecha | kLen | kUcase;
    else if (t == QLatin1String("POSTGRESQL"))
        reglas_ = kSubcadenas | kPartesFecha | kLen | kUcase | (NumeroVersion() >= 7.3 ? kRound : 0u);
    else if (t == QLatin1String("INTERBASE")) reglas_ = kRound | kUcase;
    else reglas_ = 0;
    if (formas_) formas_->mapa.clear();
}

// May say yes too often, as when a call stands inside a quoted literal, which only costs work. A
// no ends the translation, so a call that has a rule must not be missed.
bool clsConexion::HayQueCorregir(QStringView texto) const
{
    if (reglas_ == 0) return false;
    // only Oracle drops the AS of an alias: elsewhere an alias costs nothing
    if ((reglas_ & kAlias) && texto.contains(QLatin1String(" AS "), Qt::CaseInsensitive)) return true;
    for (qsizetype p = texto.indexOf(QLatin1Char('(')); p >= 0; p = texto.indexOf(QLatin1Char('('), p + 1))
        if (EsLlamada(texto, p, reglas_)) return true;
    return false;
}

QString clsConexion::CorrigeSQL(const QString& Sentencia, bool* ok) const
{
    if (ok) *ok = true;
    // Most statements hold none of the calls at all and skip the literal protection.
    if (!HayQueCorregir(Sentencia)) return Sentencia;
    // Only the text outside quoted literals is rewritten: stored text is never altered.
    auto protegido = DialectoSqlite::ProtegerLiterales(Sentencia);
    bool bien = true;
    const QString r = CorrigeProtegido(protegido.texto, bien);
    if (!bien) {
        if (ok) *ok = false;
        return Sentencia;
    }
    // Nothing changed, as when the only call stood inside a literal, so the statement is returned
    // without restoring anything.
    if (r == protegido.texto) return Sentencia;
    return DialectoSqlite::RestaurarLiterales(r, protegido.literales);
}

// Applies the rules of the engine to a text whose literals are already out. If one fails, the
// caller gets the untouched text and not the half rewritten one.
QString clsConexion::CorrigeProtegido(const QString& texto, bool& ok) const
{
    ok = true;
    if (!HayQueCorregir(texto)) return texto;
    const QString& t = tipoMayus_;
    Reglas r{texto};
    // The blank in front keeps the new name apart from what precedes it; the comma in the length
    // forms separates the arguments that Right builds.
    const QString substring = QStringLiteral(" SUBSTRING("), substr = QStringLiteral(" SUBSTR(");
    const QString len = QStringLiteral(",LEN("), length = QStringLiteral(",LENGTH(");
    if (t == QLatin1String("ACCESS") || t == QLatin1String("ACCESS ATACHADO")) {
        r.Renombra(QStringLiteral("LEFT$("), QStringLiteral("LEFT("));
        r.Renombra(QStringLiteral("MID$("), QStringLiteral("MID("));
        r.Renombra(QStringLiteral("RIGHT$("), QStringLiteral("RIGHT("));
    } else if (t == QLatin1String("SQL SERVER") || t == QLatin1String("SYBASE ANYWHERE") ||
               t == QLatin1String("SYBASE ENTERPRISE")) {
        r.Subcadenas(substring, len);
        r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    } else if (t == QLatin1String("MYSQL") || t == QLatin1String("MYSQL UNIX")) {
        r.Subcadenas(substring, length);
        r.Renombra(QStringLiteral("LEN("), QStringLiteral("LENGTH("));
        r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    } else if (t == QLatin1String("ORACLE") || t == QLatin1String("ORACLE 10G")) {
        r.Subcadenas(substr, length);
        r.Renombra(QStringLiteral(" AS "), QStringLiteral(" "));
        r.ToChar();
        r.Renombra(QStringLiteral("LEN("), QStringLiteral("LENGTH("));
        r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    } else if (t == QLatin1String("POSTGRESQL")) {
        r.Subcadenas(substr, length);
        r.Extract();
        // The same version limit stands in CalculaReglas; the two must change together.
        if (NumeroVersion() >= 7.3) r.RoundCast();
        r.Renombra(QStringLiteral("LEN("), QStringLiteral("LENGTH("));
        r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    } else if (t == QLatin1String("DB2 EXPRESS")) {
        r.Subcadenas(substr, length);
        r.Renombra(QStringLiteral("LEN("), QStringLiteral("LENGTH("));
        r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    } else if (t == QLatin1String("INTERBASE")) {
        r.RoundFuera();
        r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    }
    if (!r.ok) {
        ok = false;
        return texto;
    }
    return r.s;
}

// Applies the UCASE rule alone, whatever the engine. Literals are not protected here, so quoted
// text is searched as well.
QString clsConexion::CorrigeUcase(const QString& Sentencia)
{
    Reglas r{Sentencia};
    r.Renombra(QStringLiteral("UCASE("), QStringLiteral("UPPER("));
    return r.s;
}

// Turns the "%" beside a quote into "*", so LIKE '%AB%' becomes LIKE '*AB*'. Unless all three
// conditions hold the text comes back unchanged, and SentenciaParaMotor uses this to probe whether
// the rewrite is active.
QString clsConexion::CorrigeLike(const QString& Sentencia) const
{
    if (TipoMayus() != QLatin1String("ACCESS") || engine_ != 1 || wildCard_ != QLatin1String("%")) return Sentencia;
    QString s = Sentencia;
    int p = int(s.indexOf(QLatin1String("LIKE"), 0, Qt::CaseInsensitive));
    while (p >= 0) {
        const std::pair<const char*, const char*> cambios[] = {{"'%", "'*"}, {"' %", "' *"}, {"%'", "*'"}, {"% '", "* '"}};
        for (const auto& [de, a] : cambios) {
            const int i = int(s.indexOf(QLatin1String(de), p));
            if (i >= 0) s.replace(i, int(qstrlen(de)), QLatin1String(a));
        }
        // Each replacement is as long as what it replaces, so p is still valid and the search
        // resumes just after this LIKE.
        p = int(s.indexOf(QLatin1String("LIKE"), p + 4, Qt::CaseInsensitive));
    }
    return s;
}

