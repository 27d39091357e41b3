/*
 * Turns an SQL text with its values written in into a template with ? marks plus a list of values,
 * and keeps prepared SQLite statements so that texts of the same shape share one. Parametriza
 * reads the text once, token by token, and refuses what it can't read. The cache looks statements
 * up by template: Busca comes first, since it also records the connection, and Guarda prepares and
 * stores a statement when none was found. The values then go in by position, either through Enlaza
 * on the Qt query or through Escribe, which binds and runs a write directly on the SQLite handle.
 * The cache owns the queries it returns, so emptying it ends those pointers.
 */
#include "data/SentenciasPreparadas.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace SentenciasPreparadas {

namespace {

// Nada fills the history before three tokens have been read, so tests on earlier tokens simply
// fail at the start of the text.
enum class Tipo { Nada, Palabra, Comparacion, Coma, Abre, Cierra, Literal, Otro };

// The keywords that matter here.
enum class Clave { Otra, Select, Insert, Update, Delete, From, Set, Where, Values };

struct Token {
    Tipo tipo = Tipo::Nada;
    Clave clave = Clave::Otra;
};

// The length picks the few candidates first, so most words cost no comparison. Case is ignored:
// "where" and "WHERE" both give Clave::Where.
Clave ClaveDe(QStringView w)
{
    auto es = [&](const char* k) { return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    switch (w.size()) {
    case 3: return es("SET") ? Clave::Set : Clave::Otra;
    case 4: return es("FROM") ? Clave::From : Clave::Otra;
    case 5: return es("WHERE") ? Clave::Where : Clave::Otra;
    case 6:
        if (es("SELECT")) return Clave::Select;
        if (es("INSERT")) return Clave::Insert;
        if (es("UPDATE")) return Clave::Update;
        if (es("DELETE")) return Clave::Delete;
        if (es("VALUES")) return Clave::Values;
        return Clave::Otra;
    default: return Clave::Otra;
    }
}

bool EsPalabra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
bool EsDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Where a value stands, as far as binding it is concerned.
enum class Lugar { Ninguno, Comparacion, Fila, Asignacion };

} // namespace

// UPDATE T SET A = 'x', B = 1.5 WHERE C = 7 becomes UPDATE T SET A = ?, B = CAST(? AS REAL) WHERE
// C = ?, with the values "x", "1.5" and 7 in that order. On false both outputs may be half filled
// and must not be used. Values in other places stay in the template, so texts that differ there
// get different templates.
bool Parametriza(const QString& sql, QString& plantilla, std::vector<QVariant>& valores)
{
    plantilla.clear();
    valores.clear();
    // a template is short however long its values (an answer of megabytes)
    plantilla.reserve(std::min<qsizetype>(sql.size(), 1024));
    const qsizetype n = sql.size();
    std::array<Token, 3> ult;   // the last three significant tokens, [0] the latest
    auto empuja = [&](Tipo t, Clave clave = Clave::Otra) {
        ult[2] = ult[1];
        ult[1] = ult[0];
        ult[0] = Token{t, clave};
    };
    // the text is copied in pieces: up to each value that becomes a parameter
    qsizetype copiado = 0;
    // Copies the untouched text since the last value, then the replacement for [desde, hasta).
    // Calls must come in rising order of position, and the last piece is added only at the end of
    // Parametriza.
    auto sustituye = [&](qsizetype desde, qsizetype hasta, QLatin1String por) {
        plantilla += QStringView(sql).mid(copiado, desde - copiado);
        plantilla += por;
        copiado = hasta;
    };
    Clave primera = Clave::Otra;
    bool hayPrimera = false;
    int profundidad = 0;
    bool listaSelect = false;   // the column list of the outer SELECT
    bool enSet = false;         // an UPDATE's assignments
    int profundidadValues = -1; // depth of the VALUES keyword

    auto siguiente = [&](qsizetype j) {
        while (j < n && sql[j].isSpace()) ++j;
        return j;
    };
    // What follows a value must end it for a row or an assignment.
    auto terminaFila = [&](qsizetype j) {
        j = siguiente(j);
        return j < n && (sql[j] == QLatin1Char(',') || sql[j] == QLatin1Char(')'));
    };
    // An assignment ends at the end of the text, at a comma or at the whole word WHERE; the
    // character after it is tested so that a longer word such as WHEREX doesn't count.
    auto terminaAsignacion = [&](qsizetype j) {
        j = siguiente(j);
        if (j >= n || sql[j] == QLatin1Char(',')) return true;
        return sql.mid(j, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0
               && (j + 5 >= n || !EsPalabra(sql[j + 5]));
    };
    // Judges by the tokens before the value and the text from fin on, so it must run before the
    // value itself is pushed. In VALUES (1, 2 + 3) only the 1 is Fila: 2 is followed by a plus and
    // 3 is preceded by one. In SET A = 5 + B the 5 fails the assignment test and falls through to
    // Comparacion.
    auto lugar = [&](qsizetype fin) {
        if (enSet && profundidad == 0 && ult[0].tipo == Tipo::Comparacion && ult[1].tipo == Tipo::Palabra
            && ((ult[2].tipo == Tipo::Palabra && ult[2].clave == Clave::Set) || ult[2].tipo == Tipo::Coma)
            && terminaAsignacion(fin))
            return Lugar::Asignacion;
        if (profundidadValues >= 0 && profundidad == profundidadValues + 1
            && (ult[0].tipo == Tipo::Abre || ult[0].tipo == Tipo::Coma) && terminaFila(fin))
            return Lugar::Fila;
        if (ult[0].tipo == Tipo::Comparacion && !listaSelect) return Lugar::Comparacion;
        return Lugar::Ninguno;
    };
    // A number at k (after an optional minus); false if it is not one we can read.
    auto numero = [&](qsizetype k, qsizetype& fin, bool& entero) {
        qsizetype j = k;
        entero = true;
        while (j < n && EsDigito(sql[j])) ++j;
        if (j < n && sql[j] == QLatin1Char('.')) {
            entero = false;
            ++j;
            while (j < n && EsDigito(sql[j])) ++j;
        }
        if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
            qsizetype m = j + 1;
            if (m < n && (sql[m] == QLatin1Char('+') || sql[m] == QLatin1Char('-'))) ++m;
            if (m >= n || !EsDigito(sql[m])) return false;
            entero = false;
            j = m;
            while (j < n && EsDigito(sql[j])) ++j;
        }
        // Letters stuck to the digits make the reading fail, and with it the whole Parametriza,
        // rather than splitting the text in a wrong place.
        if (j < n && EsPalabra(sql[j])) return false;   // 0x1F, 1abc
        fin = j;
        return true;
    };
    auto esNumero = [&](qsizetype k) {
        return k < n && (EsDigito(sql[k]) || (sql[k] == QLatin1Char('.') && k + 1 < n && EsDigito(sql[k + 1])));
    };
    // Writes the number that starts at i (its digits at k); true if done.
    auto ponNumero = [&](qsizetype i, qsizetype k, bool negativo, qsizetype& fin) {
        bool entero = true;
        if (!numero(k, fin, entero)) return false;
        const QStringView digitos = QStringView(sql).mid(k, fin - k);
        const Lugar l = lugar(fin);
        // Eighteen digits always fit in 64 bits, whose limit is about 9.2e18; a longer whole
        // number stays in the text. Decimals are replaced only in rows and assignments, so in
        // WHERE A > 1.5 the 1.5 remains part of the template.
        if (entero && digitos.size() <= 18 && l != Lugar::Ninguno) {
            const qlonglong v = digitos.toLongLong();
            valores.emplace_back(negativo ? -v : v);
            sustituye(i, fin, QLatin1String("?"));
        } else if (!entero && (l == Lugar::Fila || l == Lugar::Asignacion)) {
            // the engine reads the text as it reads the literal; the minus is applied after, as to the literal
            valores.emplace_back(digitos.toString());
            sustituye(i, fin, negativo ? QLatin1String("-CAST(? AS REAL)") : QLatin1String("CAST(? AS REAL)"));
        }
        empuja(Tipo::Literal);
        return true;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            QString v;
            qsizetype j = i + 1;
            bool cerrada = false;
            for (;;) {
                const qsizetype q = sql.indexOf(QLatin1Char('\''), j);
                if (q < 0) break;
                v += QStringView(sql).mid(j, q - j);
                // A doubled quote stands for one quote inside the text: 'O''B' gives O'B, and the
                // search goes on after the pair.
                if (q + 1 < n && sql[q + 1] == QLatin1Char('\'')) {
                    v += QLatin1Char('\'');
                    j = q + 2;
                    continue;
                }
                cerrada = true;
                j = q + 1;
                break;
            }
            if (!cerrada) return false;
            const Lugar l = lugar(j);
            // an empty text stays as it is: a bound empty text could reach the engine as NULL
            if (!v.isEmpty() && l != Lugar::Ninguno) {
                sustituye(i, j, QLatin1String("?"));
                valores.emplace_back(v);
            }
            empuja(Tipo::Literal);
            i = j;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype j = sql.indexOf(cierre, i + 1);
            if (j < 0) return false;
            // A quoted name is pushed without a keyword, so a column called "SET" or [FROM] can't
            // switch the clause flags.
            empuja(Tipo::Palabra);
            i = j + 1;
            continue;
        }
        if (esNumero(i)) {
            qsizetype fin = i;
            if (!ponNumero(i, i, false, fin)) return false;
            i = fin;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < n && EsPalabra(sql[j])) ++j;
            const Clave clave = ClaveDe(QStringView(sql).mid(i, j - i));
            if (j < n && sql[j] == QLatin1Char('\'')) return false;   // X'..' and the like
            if (!hayPrimera) {
                hayPrimera = true;
                primera = clave;
                if (primera != Clave::Select && primera != Clave::Insert && primera != Clave::Update
                    && primera != Clave::Delete)
                    return false;
                listaSelect = primera == Clave::Select;
            }
            // Only words outside parentheses change the clause. The FROM of a subquery in the
            // column list leaves listaSelect on, so the comparisons there keep their literals
            // until the outer FROM.
            if (profundidad == 0) {
                if (clave == Clave::From) listaSelect = false;
                else if (clave == Clave::Set && primera == Clave::Update) enSet = true;
                else if (clave == Clave::Where) enSet = false;
            }
            // Only the first VALUES counts. Its depth is kept because row values stand exactly one
            // level deeper; an argument in VALUES (F('x')) is two levels down and stays literal.
            if (clave == Clave::Values && profundidadValues < 0) profundidadValues = profundidad;
            empuja(Tipo::Palabra, clave);
            i = j;
            continue;
        }
        const QChar d = i + 1 < n ? sql[i + 1] : QChar();
        switch (c.unicode()) {
        case '(':
            ++profundidad;
            empuja(Tipo::Abre);
            ++i;
            continue;
        case ')':
            if (--profundidad < 0) return false;
            empuja(Tipo::Cierra);
            ++i;
            continue;
        case ',':
            empuja(Tipo::Coma);
            ++i;
            continue;
        case '=':
        case '<':
        case '>':
        case '!': {
            qsizetype largo = 1;
            Tipo t = Tipo::Comparacion;
            if (c == QLatin1Char('=')) largo = d == QLatin1Char('=') ? 2 : 1;
            else if (c == QLatin1Char('<')) {
                // The shifts << and >> are read whole as Otro; taken as two comparison signs, they
                // would make the number after them look like a compared value.
                if (d == QLatin1Char('>') || d == QLatin1Char('=')) largo = 2;
                else if (d == QLatin1Char('<')) largo = 2, t = Tipo::Otro;
            } else if (c == QLatin1Char('>')) {
                if (d == QLatin1Char('=')) largo = 2;
                else if (d == QLatin1Char('>')) largo = 2, t = Tipo::Otro;
            } else {
                if (d != QLatin1Char('=')) return false;
                largo = 2;
            }
            empuja(t);
            i += largo;
            continue;
        }
        case '-': {
            if (d == QLatin1Char('-')) return false;   // a comment
            const qsizetype k = siguiente(i + 1);
            // After a literal, a word or a closing parenthesis the minus is a subtraction and
            // stays in the text: A = -5 binds -5, while A - 5 binds nothing.
            if (esNumero(k) && ult[0].tipo != Tipo::Literal && ult[0].tipo != Tipo::Palabra
                && ult[0].tipo != Tipo::Cierra) {
                // a negative number where a value starts
                qsizetype fin = k;
                if (!ponNumero(i, k, true, fin)) return false;
                i = fin;
                continue;
            }
            empuja(Tipo::Otro);
            ++i;
            continue;
        }
        case '/':
            // Comments are refused because quotes or parentheses inside them would be read as part
            // of the statement.
            if (d == QLatin1Char('*')) return false;
            [[fallthrough]];
        case '*':
        case '+':
        case '%':
        case '|':
        case '&':
        case '~':
        case '.':
            empuja(Tipo::Otro);
            ++i;
            continue;
        default:
            // placeholders of its own (? : @ $), several statements (;), anything else
            return false;
        }
    }
    if (profundidad != 0 || !hayPrimera) return false;
    plantilla += QStringView(sql).mid(copiado);
    return true;
}

Cache::Cache() = default;
Cache::~Cache()
{
    // The hook is dropped first so that emptying the cache during destruction doesn't call it.
    AntesDeVaciar = nullptr;
    Vacia();
}

// Drops the statements but keeps conexion_, so Guarda can go on storing for the same connection.
// The hook runs while the statements still exist, and anexos_ goes before them. With no statements
// held, the hook isn't called.
void Cache::Suelta()
{
    if (sentencias_.empty()) return;
    if (AntesDeVaciar) AntesDeVaciar();
    anexos_.clear();
    sentencias_.clear();
}

void Cache::Vacia()
{
    Suelta();
    conexion_ = nullptr;
}

namespace {
// The variant stores the handle pointer itself, so its data is read as a pointer to a pointer. The
// type name is checked first, because the cast would accept a handle of any other kind.
void* Manejador(const QVariant& h, const char* tipo)
{
    return h.isValid() && qstrcmp(h.typeName(), tipo) == 0 ? *static_cast<void* const*>(h.constData()) : nullptr;
}
} // namespace

// Returns null when nothing usable is stored. A changed connection handle empties the cache, since
// prepared statements belong to the connection that made them. The handle of the found statement
// is checked as well, because a reopened connection may get the same address as the old one. After
// that second case conexion_ is null, and Guarda stores nothing until Busca has run again.
QSqlQuery* Cache::Busca(const QSqlDatabase& db, const QString& plantilla)
{
    void* conexion = db.driver() ? Manejador(db.driver()->handle(), "sqlite3*") : nullptr;
    if (conexion != conexion_) {
        Vacia();
        conexion_ = conexion;
    }
    if (!conexion) return nullptr;
    const auto it = sentencias_.find(plantilla);
    if (it == sentencias_.end()) return nullptr;
    // a connection closed behind our back has let go of its statements
    if (!it->second->result() || !Manejador(it->second->result()->handle(), "sqlite3_stmt*")) {
        Vacia();
        return nullptr;
    }
    return it->second.get();
}

// Needs the connection that Busca recorded. The key is plantilla but the text prepared is
// sentenciaMotor, so both must have the same parameters in the same order. When 256 statements are
// held all are dropped before the new one, which ends the pointers handed out earlier. A failed
// preparation stores nothing and returns null.
QSqlQuery* Cache::Guarda(const QSqlDatabase& db, const QString& plantilla, const QString& sentenciaMotor)
{
    if (!conexion_) return nullptr;
    // statements whose shape never repeats must not pile up
    if (sentencias_.size() >= 256) Suelta();
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // the plain run reports the error as before
    if (!q->prepare(sentenciaMotor) || !q->result() || !Manejador(q->result()->handle(), "sqlite3_stmt*"))
        return nullptr;
    return sentencias_.insert_or_assign(plantilla, std::move(q)).first->second.get();
}

// Positions count from 0 here, in the order in which Parametriza found the values. The caller
// still has to execute the query.
void Cache::Enlaza(QSqlQuery& q, const std::vector<QVariant>& valores)
{
    for (size_t k = 0; k < valores.size(); ++k) q.bindValue(int(k), valores[k]);
}

// Needs a query whose statement is live, as Busca and Guarda return it, because st is used
// unchecked. afectados is written only on success; each path leaves the statement reset for its
// next use.
QSqlError Cache::Escribe(QSqlQuery& q, const std::vector<QVariant>& valores, qint32& afectados)
{
    auto* st = static_cast<sqlite3_stmt*>(Manejador(q.result()->handle(), "sqlite3_stmt*"));
    sqlite3* con = sqlite3_db_handle(st);
    // the error as the driver words it for a statement it runs
    auto error = [&](int codigo) {
        return QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                         QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(con))), QSqlError::ConnectionError,
                         QString::number(codigo));
    };
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    sqlite3_reset(st);
    for (size_t k = 0; k < valores.size(); ++k) {
        const QVariant& v = valores[k];
        int r;
        // Whole numbers come from Parametriza as LongLong; the rest goes as text, including
        // decimals, which the CAST in the template turns into numbers. SQLite counts parameters
        // from 1, hence k + 1.
        if (v.typeId() == QMetaType::LongLong) {
            r = sqlite3_bind_int64(st, int(k) + 1, v.toLongLong());
        } else {
            const QString t = v.toString();
            // The length is in bytes, two per character. SQLITE_TRANSIENT makes SQLite copy the
            // text, which is needed because t is gone before the step runs.
            r = sqlite3_bind_text16(st, int(k) + 1, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        if (r != SQLITE_OK) {
            const QSqlError e(QCoreApplication::translate("QSQLiteResult", "Unable to bind parameters"),
                              QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(con))),
                              QSqlError::StatementError, QString::number(r));
            sqlite3_reset(st);
            return e;
        }
    }
    int r = sqlite3_step(st);
    if (r == SQLITE_DONE || r == SQLITE_ROW) {
        afectados = sqlite3_changes(con);
        sqlite3_reset(st);
        return QSqlError();
    }
    QSqlError e;
    if (r == SQLITE_ERROR) {
        // the generic code: the reset gives the specific one
        r = sqlite3_reset(st);
        e = error(r);
    } else {
        // The message is read before the reset, as it belongs to the connection's latest call and
        // a later one may replace it.
        e = error(r);
        sqlite3_reset(st);
    }
    return e;
}

} // namespace SentenciasPreparadas
