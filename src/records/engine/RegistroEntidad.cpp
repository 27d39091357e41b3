/*
 * Keeps one database row in memory and reads, compares, inserts, updates and deletes it from a
 * column table instead of code written per table. Preparar must run on a definition before an
 * object is built over it, because the constructor ends the program otherwise. Current values live
 * in actual_ and the values last read or saved in guardado_; the difference between the two
 * decides what an update writes and what Diferencias tells. LeerDeRecordset fills both, callers
 * change actual_ by property name, and Grabar turns the result into SQL that EjecutarEscritura
 * runs on con_. A failed read normally ends the process, while a failed write is reported and
 * returned as false.
 */
#include "records/engine/RegistroEntidad.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace Registros {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A column without a default gets the zero of its type, so that a slot holds something that
// comparisons and literals can convert. Dates share the Doble case because they are kept as day
// counts, with 0 meaning no date.
QVariant DefectoDe(const DefColumna& c)
{
    switch (c.tipo) {
    case TipoCampo::Texto: {
        // "" in a column list is the null text, as an unset default
        const QString s = c.defecto.isValid() ? c.defecto.toString() : QString();
        return QVariant(s.isEmpty() ? QString() : s);
    }
    case TipoCampo::Fecha:
    case TipoCampo::Doble: return QVariant(c.defecto.isValid() ? c.defecto.toDouble() : 0.0);
    case TipoCampo::Simple: return QVariant(c.defecto.isValid() ? c.defecto.toFloat() : 0.0f);
    case TipoCampo::Entero: return QVariant(c.defecto.isValid() ? c.defecto.toInt() : 0);
    case TipoCampo::Largo: return QVariant(qlonglong(c.defecto.isValid() ? c.defecto.toLongLong() : 0));
    }
    return {};
}

// A value read from a recordset or passed by a caller as a date (OLE days).
bool ComoFecha(const QVariant& v, double& salida)
{
    if (v.isNull() || !v.isValid()) return false;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return false;
        salida = Vb::FechaOle(dt);
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid()) return false;
        salida = Vb::FechaOle(d);
        return true;
    }
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return false;
        bool ok = false;
        // A text that is itself a number is taken as the day count before a date format is tried:
        // "45000.5" gives 45000.5. An ISO date such as "2024-03-05" fails here and goes on to the
        // formats.
        const double n = s.toDouble(&ok);
        if (ok) {
            salida = n;
            return true;
        }
        // The whole text has to match, so the longer formats can come first: "05/03/2024" passes
        // over the first four and is read by the last as 5 March.
        for (const char* formato : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                    "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
            const QDateTime dt = QDateTime::fromString(s, QLatin1String(formato));
            if (dt.isValid()) {
                salida = Vb::FechaOle(dt);
                return true;
            }
        }
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid()) {
            salida = Vb::FechaOle(d);
            return true;
        }
        return false;
    }
    default: {
        bool ok = false;
        const double n = v.toDouble(&ok);
        if (!ok) return false;
        salida = n;
        return true;
    }
    }
}

// Numbers as VB converts them: halves to the even neighbour for integers.
bool ComoNumero(const QVariant& v, TipoCampo tipo, QVariant& salida)
{
    // On failure salida is left as it was. LeerDeRecordset relies on that to keep the column's
    // default, and the Propiedad setter turns it into a conversion error.
    if (v.isNull() || !v.isValid()) return false;
    bool ok = false;
    double n = 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        n = s.toDouble(&ok);
        if (!ok) {
            // Second try with a decimal comma: "3,5" is read as 3.5. Grouped text does not pass,
            // as "1.234,5" becomes "1.234.5" and is refused.
            QString t = s;
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            n = t.toDouble(&ok);
        }
    } else if (v.typeId() == QMetaType::Bool) {
        // True is -1 in VB, and not the 1 that a C++ conversion would give.
        n = v.toBool() ? -1 : 0;
        ok = true;
    } else {
        n = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(n)) return false;
    switch (tipo) {
    case TipoCampo::Doble: salida = n; return true;
    case TipoCampo::Simple:
        // Beyond the range of a float the value is refused, since the cast could not hold it.
        if (std::fabs(n) > 3.402823e38) return false;
        salida = float(n);
        return true;
    case TipoCampo::Entero: {
        // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
        // rounding, so 32767.4 is accepted as 32767 while 32767.5 becomes 32768 and is refused.
        const double r = std::nearbyint(n);
        if (r < -32768 || r > 32767) return false;
        salida = int(r);
        return true;
    }
    case TipoCampo::Largo: {
        // The value is held as a 64-bit integer, but the limits are those of 32 bits, the size of
        // a VB Long.
        const double r = std::nearbyint(n);
        if (r < -2147483648.0 || r > 2147483647.0) return false;
        salida = qlonglong(r);
        return true;
    }
    // Text and dates do not come through here: the callers treat them apart before asking for a
    // number.
    default: return false;
    }
}

// The form shown to people in messages and difference texts. The SQL form is made by Literal,
// which quotes texts and writes numbers with a sign position.
QString TextoVisible(const QVariant& v, TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Texto: return v.toString();
    case TipoCampo::Fecha: return TextoFechaPlano(v.toDouble());
    case TipoCampo::Simple: return TextoNumeroPlano(v.toFloat(), true);
    case TipoCampo::Doble: return TextoNumeroPlano(v.toDouble());
    case TipoCampo::Entero:
    case TipoCampo::Largo: return QString::number(v.toLongLong());
    }
    return {};
}

// Both sides are converted to the column's type first, so a null text equals an empty one and an
// int equals a 64-bit integer of the same value. Comparing the variants themselves would make the
// answer depend on how each value was stored.
bool Distintos(const QVariant& a, const QVariant& b, TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Texto: return a.toString() != b.toString();
    case TipoCampo::Fecha:
    case TipoCampo::Doble: return a.toDouble() != b.toDouble();
    case TipoCampo::Simple: return a.toFloat() != b.toFloat();
    case TipoCampo::Entero:
    case TipoCampo::Largo: return a.toLongLong() != b.toLongLong();
    }
    return false;
}

} // namespace

// Splits a text into exactly cantidad pieces, adding empty ones or dropping the surplus. A cut is
// moved back before any blanks at the limit, so that a column does not end in blanks that the
// database or a right trim would lose: "abcd efgh" with a limit of 5 gives "abcd" and " efgh", and
// joining the two gives the text again.
QStringList DividirTexto(const QString& texto, int cantidad, bool cortar, int corte, bool recortar, bool* cabe)
{
    QStringList trozos;
    QString resto = recortar ? Vb::RTrim(texto) : texto;
    if (cortar && corte > 0) {
        auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
        while (resto.size() > corte) {
            qsizetype fin = corte - 1;
            while (fin >= 0 && blanco(resto[fin])) --fin;
            // nothing but blanks within the limit: cut at the limit, so the split ends
            if (fin < 0) fin = corte - 1;
            trozos << resto.left(fin + 1);
            resto = resto.mid(fin + 1);
        }
    }
    trozos << resto;
    // This has to be asked before the list is brought to cantidad pieces; after the two loops the
    // count matches whatever the text's length was.
    if (cabe) *cabe = trozos.size() <= cantidad;
    while (trozos.size() > cantidad) trozos.removeLast();
    while (trozos.size() < cantidad) trozos << QString();
    return trozos;
}

// Serves both as the test for splitting in PoneTextoTrozado and as the condition Preparar puts on
// the later chunk columns, so the split and the columns written follow one rule.
bool CortaTextos(const clsConexion& con) { return con.TipoDeBase().toUpper().startsWith(QLatin1String("ORACLE")); }

// Number as it goes into a SQL sentence. The sign position is kept, as VB's Str does: 12 gives "
// 12", 0.5 gives " .5" and -0.5 gives "-.5".
QString TextoNumero(double valor, bool simple)
{
    QString s = TextoNumeroPlano(valor, simple);
    // no leading zero before the decimal point, as the original writes
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return valor < 0 ? s : QStringLiteral(" ") + s;
}

QString TextoNumeroPlano(double valor, bool simple)
{
    if (valor == 0) return QStringLiteral("0");
    QString s = QString::number(simple ? double(float(valor)) : valor, 'g', simple ? 7 : 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) s[e] = QLatin1Char('E');
    return s;
}

// Shows just the parts that carry something: day 0 gives the time alone, a whole day count gives
// the date alone, and anything else gives both. The test for day 0 comes first, so 0 itself is
// shown as a time.
QString TextoFechaPlano(double fecha)
{
    const QDateTime dt = Vb::DesdeOleHora(fecha);
    const double fraccion = fecha - std::floor(fecha);
    if (std::floor(fecha) == 0) return dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (fraccion == 0) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

namespace {

// Plain ASCII letters are folded by arithmetic, which spares the Unicode lookup for ordinary
// column names.
inline char16_t Mayuscula(char16_t u)
{
    if (u < 128) return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u;
    return QChar(u).toUpper().unicode();
}

// The case is folded before mixing, so names that differ only in case start at the same slot. It
// must use the same folding as MismoNombre, or a name that is present could be searched for in the
// wrong place.
quint32 HashNombre(QStringView n)
{
    quint32 h = 2166136261u;
    for (QChar c : n) {
        h ^= Mayuscula(c.unicode());
        h *= 16777619u;
    }
    return h;
}

// Compares without regard to case against a zero-ended Latin-1 name. The cast through uchar keeps
// characters above 127 from turning negative, and the final length test refuses a name that merely
// begins with the column's, such as "FECHA" against "FEC".
bool MismoNombre(QStringView n, const char* columna)
{
    qsizetype i = 0;
    for (; columna[i]; ++i)
        if (i >= n.size() || Mayuscula(n[i].unicode()) != Mayuscula(char16_t(uchar(columna[i])))) return false;
    return i == n.size();
}

// Looks a name up by linear probing. The table size must be a power of two for the mask to work,
// and at least one slot must be -1, since an empty slot is what ends the search for an unknown
// name. Preparar ensures both.
int BuscaRanura(const std::vector<int>& ranuras, const std::vector<DefColumna>& columnas, QStringView nombre)
{
    const size_t mascara = ranuras.size() - 1;
    for (size_t s = HashNombre(nombre) & mascara;; s = (s + 1) & mascara) {
        const int i = ranuras[s];
        if (i < 0) return -1;
        if (MismoNombre(nombre, columnas[size_t(i)].nombre)) return i;
    }
}

} // namespace

namespace {

// Names seen before, known by their text's address: the memo holds each text,
// so that while it is here it cannot change or go away (callers pass literals
// and kept lists). Four ways a set, so that the names of one loop do not push
// each other out; one table per thread: no lock on the common path. The keys
// are plain data, read without any set-up; the texts they hold are apart.
constexpr int kVias = 4;
constexpr int kBitsConjuntos = 8;
struct ClaveMemo {
    // Number of the definition the entry belongs to, so one text asked of two definitions keeps
    // two answers. Preparar numbers from 1, so a zeroed entry matches none.
    quint64 serie;
    // Compared as an address and not read through; the matching entry in TextosMemo keeps the
    // characters alive.
    const QChar* datos;
    qint32 tam;
    // Position of the column, or -1 for a name the definition lacks, so that misses are remembered
    // too.
    qint32 indice;
};
struct ConjuntoMemo {
    ClaveMemo claves[kVias];
};
thread_local ConjuntoMemo memoClaves[1 << kBitsConjuntos];

struct TextosMemo {
    QString textos[1 << kBitsConjuntos][kVias];
    // the keys go with the texts that hold them
    ~TextosMemo() { std::memset(static_cast<void*>(memoClaves), 0, sizeof memoClaves); }
};

// Picks the set from the top 8 bits of the product, where a multiplication gathers the influence
// of all lower bits, giving 0 to 255. The series is mixed in so that the same literal used with
// several definitions does not crowd one set.
inline size_t ConjuntoDe(quint64 serie, const QChar* datos)
{
    // texts are allocated at a fixed stride: a multiplicative mix spreads them
    const quint64 mezcla = (quint64(reinterpret_cast<quintptr>(datos)) ^ (serie << 17)) * 0x9E3779B97F4A7C15ull;
    return size_t(mezcla >> (64 - kBitsConjuntos));
}

// A name the memo does not hold: found in the table and kept.
[[gnu::noinline]] int Recuerda(quint64 serie, const std::vector<int>& ranuras,
                               const std::vector<DefColumna>& columnas, const QString& nombre)
{
    // Built on the first miss of the thread. Kept inside this function so that the hit path in
    // IndiceMemo reads memoClaves alone, without a test for initialisation.
    static thread_local TextosMemo memoTextos;
    const int i = BuscaRanura(ranuras, columnas, nombre);
    const size_t s = ConjuntoDe(serie, nombre.constData());
    ClaveMemo* c = memoClaves[s].claves;
    QString* t = memoTextos.textos[s];
    // the newest goes first; the oldest leaves
    for (int v = kVias - 1; v > 0; --v) {
        // Keys and texts must shift together: a key whose text sits in another way could outlive
        // the characters its address stands for.
        c[v] = c[v - 1];
        t[v].swap(t[v - 1]);
    }
    // The swaps have carried the oldest text down to way 0, so this assignment is what lets go of
    // it. The copy shares its characters with the caller's string, so the address stored next
    // stays taken while the entry lives.
    t[0] = nombre;
    c[0] = {serie, nombre.constData(), qint32(nombre.size()), i};
    return i;
}

// Before Preparar there is no slot table, so the columns are walked in order. The first match
// wins, the same answer the table gives for a repeated name.
[[gnu::noinline]] int IndiceSinMemo(const Definicion& d, const std::vector<int>& ranuras, const QString& nombre)
{
    if (!d.Preparada()) {
        for (size_t i = 0; i < d.columnas.size(); ++i)
            if (MismoNombre(nombre, d.columnas[i].nombre)) return int(i);
        return -1;
    }
    return BuscaRanura(ranuras, d.columnas, nombre);
}

} // namespace

namespace {

// The memo's common path, inline where a name is asked for often.
inline int IndiceMemo(const Definicion& d, const QString& nombre)
{
    const QChar* datos = nombre.constData();
    // a null text has no address of its own
    if (!d.Preparada() || nombre.isNull() || nombre.size() > 0x7fffffff)
        return IndiceSinMemo(d, d.Cacheado().ranuras, nombre);
    const quint64 serie = d.Cacheado().serie;
    const ConjuntoMemo& c = memoClaves[ConjuntoDe(serie, datos)];
    const qint32 tam = qint32(nombre.size());
    // The length is compared as well as the address, because two strings laid over the same raw
    // characters can begin at one address and end at different places.
    for (const ClaveMemo& k : c.claves)
        if (k.datos == datos && k.serie == serie && k.tam == tam) return k.indice;
    return Recuerda(serie, d.Cacheado().ranuras, d.columnas, nombre);
}

} // namespace

int Definicion::Indice(const QString& nombre) const { return IndiceMemo(*this, nombre); }

// Works out what depends on the definition alone: the name table, the key and stamp marks and,
// where possible, the fixed start of the INSERT. The columns must be complete by then, since later
// changes would not reach the cache. It returns the object itself as an rvalue, so it can close
// the expression that builds a definition.
Definicion&& Definicion::Preparar()
{
    // the chunks after the first exist only where texts are cut
    for (const DefTrozado& t : trozados)
        for (int k = 1; k < t.cantidad; ++k) {
            DefColumna& col = columnas[size_t(t.primera + k)];
            // The condition governs writes and Diferencias; the flag on the next line extends it
            // to reading, where LeerDeRecordset looks at the flag before asking the condition.
            col.condicion = CortaTextos;
            col.banderas |= LeeConCondicion;
        }
    Cache c;
    // Doubling from 8 keeps the size a power of two, and going on to twice the column count leaves
    // at least half the slots empty: 4 columns take 8 slots, 5 take 16.
    size_t tam = 8;
    while (tam < 2 * columnas.size()) tam *= 2;
    c.ranuras.assign(tam, -1);
    c.esClave.assign(columnas.size(), 0);
    c.esSello.assign(columnas.size(), 0);
    for (size_t i = 0; i < columnas.size(); ++i) {
        const QString n = QString::fromLatin1(columnas[i].nombre);
        if (BuscaRanura(c.ranuras, columnas, n) >= 0) continue;   // a repeated name keeps its first column
        size_t s = HashNombre(n) & (tam - 1);
        while (c.ranuras[s] >= 0) s = (s + 1) & (tam - 1);
        c.ranuras[s] = int(i);
        if (columnas[i].condicion) c.conCondiciones = true;
    }
    // Held in capitals because the setter looks them up with the given name in capitals.
    for (const QString& n : escrituraIgnorada) c.ignoradas << n.toUpper();
    for (int k : clave) c.esClave[size_t(k)] = 1;
    // A stamp that is not named, or names no column, becomes -1, and its users test for that
    // before indexing.
    auto indice = [&](const QString& n) { return n.isEmpty() ? -1 : BuscaRanura(c.ranuras, columnas, n); };
    c.iFecAlta = indice(selloFecAlta);
    c.iUsuario = indice(selloUsuario);
    c.iFecMod = indice(selloFecMod);
    c.iUsrMod = indice(selloUsrMod);
    // Marked columns are left out of the comparison in ListaActualizacion. For the modification
    // stamps this also prevents naming a column twice in one UPDATE, as SentenciaUpdate adds them
    // itself. With no stamping in force they stay ordinary columns.
    if (sellos != FormaSellos::Ninguna || sellosModificacion)
        for (int i : {c.iFecAlta, c.iUsuario, c.iFecMod, c.iUsrMod})
            if (i >= 0) c.esSello[size_t(i)] = 1;
    // The column list can be fixed just when it does not depend on the connection. Its order and
    // its SinInsertar filter must stay equal to those of the loop in SentenciaInsert, or values
    // would land under other columns.
    if (!c.conCondiciones && columnaAutonumerica < 0) {
        QStringList nombres;
        for (const DefColumna& col : columnas)
            if (!(col.banderas & SinInsertar)) nombres << QLatin1String(col.nombre);
        c.cabezaInsert = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + nombres.join(QLatin1Char(',')) +
                         QStringLiteral(") VALUES (");
    }
    // Atomic, so that definitions prepared on different threads do not share a number; the name
    // memo tells definitions apart by it.
    static std::atomic<quint64> series{0};
    c.serie = ++series;
    cache_ = std::move(c);
    preparada_ = true;
    return std::move(*this);
}

// Keeps a pointer to the definition, which therefore has to outlive the object. The value lists
// are sized here, one slot per column, and are indexed by column position from then on.
RegistroEntidad::RegistroEntidad(const Definicion& def)
    : def_(&def), actual_(def.columnas.size()), guardado_(def.columnas.size()),
      trozadoTexto_(def.trozados.size()), trozadoExcede_(def.trozados.size(), 0)
{
    // a definition is prepared once, where the class builds it
    if (!def.Preparada()) qFatal("Registros: definicion de %s sin preparar", qPrintable(def.tabla));
    InicializaCampos();
    // A new object starts with both copies equal, so no column counts as changed.
    GuardaValoresOriginales();
}

RegistroEntidad::~RegistroEntidad() = default;

// Resets the current values and leaves guardado_ alone; callers that want the defaults to count as
// saved must copy them afterwards, as the constructor does.
void RegistroEntidad::InicializaCampos()
{
    for (size_t i = 0; i < def_->columnas.size(); ++i) actual_[i] = DefectoDe(def_->columnas[i]);
    for (size_t t = 0; t < trozadoTexto_.size(); ++t) {
        trozadoTexto_[t].clear();
        trozadoExcede_[t] = 0;
    }
}

// Keeps the whole text beside the pieces, so that an overflow can be reported with its true
// length. Where the connection does not cut texts, or there is no connection, the first column
// takes the whole text and the others are emptied. The overflow mark stays until the text is set
// again or the fields are reset, and TrozadosCaben refuses to save while it is on.
void RegistroEntidad::PoneTextoTrozado(int t, const QString& texto)
{
    const DefTrozado& d = def_->trozados[size_t(t)];
    bool cabe = true;
    const QStringList trozos = DividirTexto(texto, d.cantidad, con_ && CortaTextos(*con_), d.corte, d.recortar, &cabe);
    for (int k = 0; k < d.cantidad; ++k) actual_[size_t(d.primera + k)] = trozos[k].isEmpty() ? QString() : trozos[k];
    trozadoTexto_[size_t(t)] = texto;
    trozadoExcede_[size_t(t)] = cabe ? 0 : 1;
}

bool RegistroEntidad::TrozadosCaben(const QString& titulo)
{
    for (size_t t = 0; t < trozadoExcede_.size(); ++t) {
        if (!trozadoExcede_[t]) continue;
        const DefTrozado& d = def_->trozados[t];
        // never stored cut: the caller keeps the whole text and learns why
        Rechazo(titulo, QStringLiteral("El texto de ") + QLatin1String(d.nombre) + QStringLiteral(" (") +
                            QString::number(trozadoTexto_[t].size()) + QStringLiteral(" caracteres) no cabe en las ") +
                            QString::number(d.cantidad) + QStringLiteral(" columnas de ") +
                            QString::number(d.corte) + QStringLiteral(" caracteres de ") + def_->tabla +
                            QStringLiteral(". No se grabó."));
        return false;
    }
    return true;
}

void RegistroEntidad::GuardaValoresOriginales() { guardado_ = actual_; }

// The saved values stay. After a row has been read, clearing the object makes its old key count as
// changed, and Grabar then refuses an update.
void RegistroEntidad::Limpiar() { InicializaCampos(); }

bool RegistroEntidad::Cambio(int col) const
{
    return Distintos(actual_[col], guardado_[col], def_->columnas[col].tipo);
}

// A column without a condition is active even with no connection. One with a condition is inactive
// until there is a connection to ask.
bool RegistroEntidad::ColumnaActiva(int col) const
{
    const Condicion c = def_->columnas[size_t(col)].condicion;
    return !c || (con_ && c(*con_));
}

void RegistroEntidad::LeerDeRecordset(const Recordset& RS)
{
    // Starting from the defaults gives a meaning to fields that are missing, null or not
    // convertible: they keep the default instead of the previous row's value.
    InicializaCampos();
    // Which column each field of the row fills, worked out once per field list
    // (a recordset hands the same shared list for every row); the first field
    // of a name wins, as a read by name would give.
    const QStringList campos = RS.FieldNames();
    if (campos != camposLeidos_) {
        camposLeidos_ = campos;
        // -1 marks a field that fills no column, either because the name is unknown or because an
        // earlier field of that name took it.
        columnaDeCampo_.assign(size_t(campos.size()), -1);
        std::vector<char> visto(def_->columnas.size(), 0);
        for (int f = 0; f < campos.size(); ++f) {
            const int i = def_->Indice(campos[f].trimmed());
            if (i < 0 || visto[size_t(i)]) continue;
            visto[size_t(i)] = 1;
            columnaDeCampo_[size_t(f)] = i;
        }
    }
    for (int f = 0; f < campos.size(); ++f) {
        const int i = columnaDeCampo_[size_t(f)];
        if (i < 0) continue;
        const DefColumna& c = def_->columnas[size_t(i)];
        if (c.banderas & SinLeer) continue;
        if ((c.banderas & LeeConCondicion) && !ColumnaActiva(i)) continue;
        const QVariant v = RS.Field(f);
        if (c.tipo == TipoCampo::Texto) {
            QString s = v.isNull() ? QString() : v.toString();
            // Padding from fixed-width columns is removed on both sides unless the column asks to
            // keep its leading blanks.
            actual_[i] = (c.banderas & SoloRecortaDerecha) ? Vb::RTrim(s) : Vb::Trim(s);
        } else if (c.tipo == TipoCampo::Fecha) {
            double fecha = 0;
            if (ComoFecha(v, fecha)) actual_[i] = fecha;
        } else {
            QVariant n;
            if (ComoNumero(v, c.tipo, n)) actual_[i] = n;
        }
    }
    // Joins the chunks again in column order. Chunks that were not read still hold their default,
    // so where texts are not cut the first column normally supplies the whole.
    for (size_t t = 0; t < def_->trozados.size(); ++t) {
        const DefTrozado& d = def_->trozados[t];
        QString entero;
        for (int k = 0; k < d.cantidad; ++k) entero += actual_[size_t(d.primera + k)].toString();
        trozadoTexto_[t] = entero;
    }
    // The hook runs before the copy is taken, so whatever it adjusts belongs to the row as read
    // and does not show up as a change to save.
    DespuesDeLeerFila();
    GuardaValoresOriginales();
}

// Builds a list of old and new values for the changed columns. Each entry is written with its
// separator in front, as " ; Precio = 10 - 12", and the final mid(3) drops the first one, giving
// "Precio = 10 - 12". With no changes the result is empty.
QString RegistroEntidad::Diferencias() const
{
    QString texto;
    auto agrega = [&](int i) {
        const DefColumna& c = def_->columnas[i];
        if (c.banderas & SinDiferencias) return;
        if (c.condicion && !ColumnaActiva(i)) return;
        if (!Distintos(actual_[i], guardado_[i], c.tipo)) return;
        texto += QStringLiteral(" ; ") + QLatin1String(c.etiqueta ? c.etiqueta : c.nombre) + QStringLiteral(" = ") +
                 TextoVisible(guardado_[i], c.tipo) + QStringLiteral(" - ") + TextoVisible(actual_[i], c.tipo);
    };
    if (def_->ordenDiferencias.empty()) {
        for (size_t i = 0; i < def_->columnas.size(); ++i) agrega(int(i));
    } else {
        for (int i : def_->ordenDiferencias) agrega(i);
    }
    return texto.mid(3);
}

const QVariant& RegistroEntidad::Propiedad(const QString& strNombre) const
{
    // The method returns a reference, so an unknown name needs a value that outlives the call. An
    // invalid variant together with errorPropiedad_ tells the caller that the name failed. A known
    // name returns the live slot in actual_, which follows later assignments.
    static const QVariant desconocida;
    auto& err = const_cast<ErrorRegistro&>(errorPropiedad_);
    // the common read finds no error to clear
    if (err.numero != 0 || !err.descripcion.isNull() || !err.origen.isNull()) err = {};
    const int i = IndiceMemo(*def_, strNombre);
    if (i < 0) {
        err = {ErrorObjetoDefinido, QStringLiteral("La propiedad ") + strNombre + QStringLiteral(" no existe."),
               def_->tabla};
        return desconocida;
    }
    return actual_[i];
}

bool RegistroEntidad::Propiedad(const QString& strNombre, const QVariant& varValor)
{
    if (errorPropiedad_.numero != 0 || !errorPropiedad_.descripcion.isNull() || !errorPropiedad_.origen.isNull())
        errorPropiedad_ = {};
    int i = def_->Indice(strNombre);
    // A read-only column is treated as unknown. It can still be listed in escrituraIgnorada, and
    // then the assignment is accepted and dropped without an error.
    if (i >= 0 && (def_->columnas[size_t(i)].banderas & SoloLectura)) i = -1;
    if (i < 0) {
        if (def_->Cacheado().ignoradas.contains(strNombre.toUpper())) return true;
        errorPropiedad_ = {ErrorObjetoDefinido,
                           QStringLiteral("La propiedad ") + strNombre + QStringLiteral(" no existe."), def_->tabla};
        return false;
    }
    const DefColumna& c = def_->columnas[i];
    switch (c.tipo) {
    case TipoCampo::Texto:
        actual_[i] = varValor.isNull() ? QString() : varValor.toString();
        return true;
    case TipoCampo::Fecha: {
        double f = 0;
        // Assigning something that is no date does not fail: it becomes 0, as do negative day
        // counts, and 0 is written as NULL.
        if (!ComoFecha(varValor, f)) f = 0;
        actual_[i] = f > 0 ? f : 0.0;
        return true;
    }
    default: {
        QVariant n;
        // A number that cannot be converted leaves the old value in place: 40000 given to an
        // Entero column is outside its range and returns false with the type error set.
        if (!ComoNumero(varValor, c.tipo, n)) {
            errorPropiedad_ = {ErrorConversion, QStringLiteral("No coinciden los tipos"), def_->tabla};
            return false;
        }
        actual_[i] = n;
        return true;
    }
    }
}

// ---------------------------------------------------------------- literals

QString RegistroEntidad::Comillas(const QString& texto) const
{
    return con_ ? con_->Comillas(texto) : RutinasBaseDatos::Comillas(texto);
}

QString RegistroEntidad::LiteralFecha(double fecha) const
{
    // Zero stands for no date throughout the object, so it must become NULL here and not the first
    // day of the calendar.
    if (fecha <= 0) return QStringLiteral("NULL");
    // Without a connection the time of day is cut off before formatting: 45000.75 is written as
    // day 45000.
    return con_ ? con_->Fecha(fecha) : RutinasBaseDatos::FechaHoraSQL(std::floor(fecha));
}

QString RegistroEntidad::LiteralFechaHora(double fecha) const
{
    if (fecha <= 0) return QStringLiteral("NULL");
    return con_ ? con_->FechaHora(fecha) : RutinasBaseDatos::FechaHoraSQL(fecha);
}

QString RegistroEntidad::Usuario() const { return con_ ? con_->AppUserLoggin() : QString(); }

QString RegistroEntidad::FechaNow() const { return con_ ? con_->FechaNow() : RutinasBaseDatos::FechaActualSQL(); }

QString RegistroEntidad::FechaHoraNow() const
{
    return con_ ? con_->FechaHoraNow() : RutinasBaseDatos::FechaHoraActualSQL();
}

QString RegistroEntidad::BorraDe() const
{
    return con_ ? con_->DeleteFrom() : ConstantesInicio::SentenciaDeleteFrom;
}

// Writes the current value, not the saved one, in SQL form. ConHora decides whether a date column
// keeps its time of day.
QString RegistroEntidad::Literal(int col) const
{
    const DefColumna& c = def_->columnas[col];
    const QVariant& v = actual_[col];
    switch (c.tipo) {
    case TipoCampo::Texto: return Comillas(v.toString());
    case TipoCampo::Fecha: return (c.banderas & ConHora) ? LiteralFechaHora(v.toDouble()) : LiteralFecha(v.toDouble());
    case TipoCampo::Doble: return TextoNumero(v.toDouble());
    case TipoCampo::Simple: return TextoNumero(v.toFloat(), true);
    case TipoCampo::Entero:
    // Passing through a double loses nothing for values that came from ComoNumero: 32 bits need at
    // most 10 digits, and 15 are written.
    case TipoCampo::Largo: return TextoNumero(double(v.toLongLong()));
    }
    return {};
}

// ---------------------------------------------------------------- keys

QStringList RegistroEntidad::ResolverClaves(const QStringList& argumentos) const
{
    QStringList valores;
    for (size_t k = 0; k < def_->clave.size(); ++k) {
        const int col = def_->clave[k];
        // Arguments match the key columns by position, and missing ones count as empty.
        const QString arg = k < size_t(argumentos.size()) ? argumentos[int(k)] : QString();
        const DefColumna& c = def_->columnas[col];
        if (c.tipo == TipoCampo::Largo) {
            // An omitted numeric key therefore stays empty and is not taken from the object.
            // CondicionColumna would write it as 0, or as IS NULL where the column has ClaveNula.
            valores << arg;   // numeric keys are used as passed
        } else if (c.tipo == TipoCampo::Fecha) {
            bool ok = false;
            const double f = arg.toDouble(&ok);
            // An empty, zero or non-numeric date argument falls back to the object's own date. It
            // travels as text with 17 digits, enough to get the same double back.
            valores << ((ok && f != 0) ? arg : QString::number(actual_[col].toDouble(), 'g', 17));
        } else {
            // A text key is looked for in three places: the argument, then the object's current
            // value, then the column's key default. Blanks count as empty at both steps.
            QString v = Vb::Trim(arg).isEmpty() ? actual_[col].toString() : arg;
            if (c.claveDefecto && Vb::Trim(v).isEmpty()) v = QLatin1String(c.claveDefecto);
            valores << v;
        }
    }
    return valores;
}

QString RegistroEntidad::CondicionColumna(int col, const QString& valor, const QString& igual) const
{
    const DefColumna& c = def_->columnas[col];
    // In SQL a comparison with NULL is never true, so an empty nullable key needs IS NULL. When
    // the operator given is "<>", the opposite test is written instead.
    if ((c.banderas & ClaveNula) && Vb::Trim(valor).isEmpty())
        return QLatin1String(c.nombre) +
               (igual.trimmed() == QLatin1String("<>") ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    QString lit;
    if (c.tipo == TipoCampo::Texto) lit = Comillas(valor);
    else if (c.tipo == TipoCampo::Fecha) lit = LiteralFecha(valor.toDouble());
    else lit = QString::number(valor.toLongLong());
    return QLatin1String(c.nombre) + igual + lit;
}

// Takes the values in the order of def_->clave and joins one condition per key column with AND. A
// value missing from the list is treated as empty.
QString RegistroEntidad::CondicionClave(const QStringList& valores, const QString& igual) const
{
    QString s = QStringLiteral(" WHERE ");
    for (size_t k = 0; k < def_->clave.size(); ++k) {
        if (k > 0) s += QStringLiteral(" AND ");
        s += CondicionColumna(def_->clave[k], valores.value(int(k)), igual);
    }
    return s;
}

QString RegistroEntidad::CondicionClaveActual(const QString& igual) const
{
    QStringList valores;
    for (int col : def_->clave) {
        const DefColumna& c = def_->columnas[col];
        // CondicionColumna turns this text back into a number, so the date is written with all the
        // digits a double needs to survive the trip.
        if (c.tipo == TipoCampo::Fecha) valores << QString::number(actual_[col].toDouble(), 'g', 17);
        else valores << actual_[col].toString();
    }
    return CondicionClave(valores, igual);
}

QString RegistroEntidad::TextoInexistente(const QStringList&) const
{
    return def_->sustantivo + QStringLiteral(" Inexistente.");
}

QString RegistroEntidad::TextoExistente(const QStringList&) const
{
    return def_->sustantivo + QStringLiteral(" Existente.");
}

// ---------------------------------------------------------------- reads

bool RegistroEntidad::AbrirLectura(const QString& sentencia, Recordset& rs, const QString& titulo)
{
    // The next line uses con_ without a further test, so this depends on FallaLectura ending the
    // process.
    if (!con_) FallaLectura(titulo);
    const bool hay = con_->OpenRecordset(sentencia, rs, con_->TipoDeCursor(), con_->UbicacionCursor(), titulo);
    // Without a raised error, false simply means that no row was found.
    if (!con_->ErrorLevantado()) return hay;
    // a caller that ends a cut transaction itself takes a lost connection back
    // (nothing more is ever sent on it, so no later step reads "no rows" into a write)
    if (!con_->ConexionPerdida() || !RutinasBaseDatos::LecturaFallidaDevuelta(*con_)) FallaLectura(titulo);
    InformaError(titulo);
    return false;
}

void RegistroEntidad::CerrarLectura(Recordset& rs)
{
    if (con_) con_->CloseRecordset(rs);
    else rs.Close();
}

// When no row is found the object is left untouched, so it still holds whatever it had before. The
// result tells whether a row was read, and the message appears only on request.
bool RegistroEntidad::LeerSentencia(const QString& sentencia, const QString& titulo, bool MensajeInexistente,
                                    const QString& textoInexistente)
{
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, titulo);
    if (hay) {
        LeerDeRecordset(rs);
    } else if (MensajeInexistente) {
        Interfaz::MsgBox(textoInexistente, Interfaz::vbExclamation, titulo);
    }
    CerrarLectura(rs);
    return hay;
}

bool RegistroEntidad::LeerClave(const QStringList& argumentos, bool MensajeInexistente, const QString& poClausula)
{
    QString sentencia;
    QStringList valores;
    if (!Vb::Trim(poClausula).isEmpty()) {
        // The clause given is a complete sentence that replaces the SELECT, not a condition added
        // to it. No key is resolved then, so TextoInexistente receives an empty list.
        sentencia = poClausula;
    } else {
        valores = ResolverClaves(argumentos);
        sentencia = QStringLiteral("SELECT * FROM ") + def_->tabla + CondicionClave(valores);
    }
    return LeerSentencia(sentencia, TituloLeer(), MensajeInexistente, TextoInexistente(valores));
}

bool RegistroEntidad::ExisteClave(const QStringList& argumentos, bool MensajeExistente)
{
    const QStringList valores = ResolverClaves(argumentos);
    // One column is enough to learn whether the row exists. Without a chosen column the first key
    // column is used, so the definition must have a key.
    const int col = def_->columnaExiste >= 0 ? def_->columnaExiste : def_->clave.front();
    const QString sentencia = QStringLiteral("SELECT ") + QLatin1String(def_->columnas[col].nombre) +
                              QStringLiteral(" FROM ") + def_->tabla + CondicionClave(valores);
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, TituloLeer());
    if (hay && MensajeExistente) Interfaz::MsgBox(TextoExistente(valores), Interfaz::vbExclamation, TituloLeer());
    CerrarLectura(rs);
    return hay;
}

bool RegistroEntidad::EliminarClave(const QStringList& argumentos, const QString& titulo)
{
    const QStringList valores = ResolverClaves(argumentos);
    for (size_t k = 0; k < def_->clave.size(); ++k) {
        const DefColumna& c = def_->columnas[def_->clave[k]];
        // Refuses an empty key part before any SQL is built, since an empty number would otherwise
        // be written as 0 and aim at another row. Columns with ClaveNula are let through, because
        // there an empty value means IS NULL.
        if (!(c.banderas & ClaveNula) && Vb::Trim(valores.value(int(k))).isEmpty()) {
            Rechazo(titulo, TextoInexistente(valores));
            return false;
        }
    }
    qint64 filas = 0;
    if (!EjecutarEscritura(BorraDe() + QLatin1Char(' ') + def_->tabla + CondicionClave(valores), titulo, &filas))
        return false;
    // A DELETE that matches nothing is no error for the database, so the row count is what tells
    // the caller that the record was not there.
    if (filas == 0) {
        Rechazo(titulo, TextoInexistente(valores));
        return false;
    }
    return true;
}

// Each pair holds a query for rows that stand in the way and the text that explains them. The
// first query that finds a row ends the check with false, so at most one message is shown and the
// order of the list decides which. True means that none reported a row.
bool RegistroEntidad::VerificarEnOrden(const std::vector<std::pair<QString, QString>>& consultas,
                                       bool MensajeEliminacion, const QString& titulo)
{
    for (const auto& [sentencia, texto] : consultas) {
        Recordset rs;
        const bool hay = AbrirLectura(sentencia, rs, titulo);
        CerrarLectura(rs);
        if (hay) {
            if (MensajeEliminacion) Interfaz::MsgBox(texto, Interfaz::vbCritical, titulo);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- writes

bool RegistroEntidad::EjecutarEscritura(const QString& sentencia, const QString& titulo, qint64* afectados,
                                        const QString& tituloError)
{
    const QString tituloInforme = tituloError.isEmpty() ? titulo : tituloError;
    if (!con_) {
        InformaError(tituloInforme, {91, QStringLiteral("Variable de objeto o bloque With no establecido"), def_->tabla});
        return false;
    }
    qint32 filas = 0;
    // the count only when asked: a write nobody counts can travel with the next statement
    const bool ok = con_->Execute(sentencia, titulo, afectados ? &filas : nullptr);
    // The raised error is checked as well as the result, so a statement counts as done only when
    // both agree.
    if (!ok || con_->ErrorLevantado()) {
        InformaError(tituloInforme);
        return false;
    }
    // Written on success alone; after a failure the caller's variable keeps its initial value.
    if (afectados) *afectados = filas;
    return true;
}

// For reads made in the course of a write: 1 means a row, 0 none and -1 a reported failure, so the
// caller can give up the write where AbrirLectura would end the process. With 1 or 0 the recordset
// is left for the caller to close.
int RegistroEntidad::AbrirLecturaDeEscritura(const QString& sentencia, Recordset& rs, const QString& titulo,
                                              const QString& tituloError)
{
    if (!con_) {
        InformaError(tituloError, {91, QStringLiteral("Variable de objeto o bloque With no establecido"), def_->tabla});
        return -1;
    }
    const bool hay = con_->OpenRecordset(sentencia, rs, con_->TipoDeCursor(), con_->UbicacionCursor(), titulo);
    if (con_->ErrorLevantado()) {
        // Reported before the recordset is closed, because InformaError takes the error's number
        // and text from the connection.
        InformaError(tituloError);
        CerrarLectura(rs);
        return -1;
    }
    return hay ? 1 : 0;
}

// Unlike EliminarClave, this makes no exception for nullable key columns: one blank value is
// enough to refuse.
bool RegistroEntidad::ClaveCompleta(const QStringList& valores, const QString& titulo)
{
    for (const QString& v : valores) {
        if (Vb::Trim(v).isEmpty()) {
            Rechazo(titulo, TextoInexistente(valores));
            return false;
        }
    }
    return true;
}

// For a statement meant to reach an existing row. A blank key is refused beforehand and a count of
// zero afterwards, so true means that the statement touched at least one row.
bool RegistroEntidad::EjecutarEnFila(const QString& sentencia, const QString& titulo, const QStringList& valores,
                                     const QString& tituloError)
{
    if (!ClaveCompleta(valores, tituloError.isEmpty() ? titulo : tituloError)) return false;
    qint64 filas = 0;
    if (!EjecutarEscritura(sentencia, titulo, &filas, tituloError)) return false;
    if (filas == 0) {
        Rechazo(tituloError.isEmpty() ? titulo : tituloError, TextoInexistente(valores));
        return false;
    }
    return true;
}

// Stops at the first step that fails. Nothing here undoes the steps already run, so a caller that
// needs all or nothing has to provide the transaction around it.
bool RegistroEntidad::EjecutarEnOrden(const std::vector<std::pair<QString, QString>>& pasos)
{
    for (const auto& [sentencia, titulo] : pasos)
        if (!EjecutarEscritura(sentencia, titulo)) return false;
    return true;
}

void RegistroEntidad::SellosInsert()
{
    const Definicion::Cache& c = def_->Cacheado();
    // A new row has not been modified yet: the date is set to 0, which is written as NULL, and the
    // user to an empty text.
    if (def_->sellosModificacion) {
        if (c.iFecMod >= 0) actual_[c.iFecMod] = 0.0;
        if (c.iUsrMod >= 0) actual_[c.iUsrMod] = QString();
    }
    // In this form the stamps are put into the object and written like any other value. In the
    // Sentencia form SentenciaInsert writes them straight into the SQL, and the object's own
    // values stay as they were.
    if (def_->sellos == FormaSellos::Objeto) {
        if (c.iFecAlta >= 0) actual_[c.iFecAlta] = Vb::Ahora();
        if (c.iUsuario >= 0) actual_[c.iUsuario] = Usuario();
    }
    // an empty defaulted key column is stored with its default, and the object keeps it
    for (int k : def_->clave) {
        const DefColumna& col = def_->columnas[k];
        if (col.claveDefecto && col.tipo == TipoCampo::Texto && Vb::Trim(actual_[k].toString()).isEmpty())
            actual_[k] = QString::fromLatin1(col.claveDefecto);
    }
}

QString RegistroEntidad::SentenciaInsert()
{
    // Stamps first, then the hook, then the literals: the hook can see and change the stamps, and
    // its changes still reach the sentence.
    SellosInsert();
    AntesDeInsertar();
    const Definicion::Cache& cache = def_->Cacheado();
    const bool sentencia = def_->sellos == FormaSellos::Sentencia;
    QString valores;
    QString columnas;
    const bool cabezaFija = !cache.cabezaInsert.isEmpty();
    if (!cabezaFija && def_->columnaAutonumerica >= 0 && con_) {
        // engines that take the key from a named sequence list it first
        const QString columna = QLatin1String(def_->columnas[def_->columnaAutonumerica].nombre);
        const QString nombre = con_->AutonumericoInsert(columna);
        if (!nombre.isEmpty()) {
            // The name and the value each arrive with one trailing character, which is dropped
            // here; commas are put in front in this method, and the first is removed at the end by
            // mid(1).
            columnas += QLatin1Char(',') + nombre.left(nombre.size() - 1);
            const QString valor = con_->AutonumericoValue(def_->tabla, columna);
            valores += QLatin1Char(',') + valor.left(valor.size() - 1);
        }
    }
    for (size_t i = 0; i < def_->columnas.size(); ++i) {
        const DefColumna& c = def_->columnas[i];
        if (c.banderas & SinInsertar) continue;
        // The automatic key is not written from the object: it was listed above where the engine
        // needs it named, and is otherwise left to the engine.
        if (int(i) == def_->columnaAutonumerica) continue;
        if (c.condicion && !ColumnaActiva(int(i))) continue;
        // Columns and values grow in the same pass, which keeps them paired. With a fixed head the
        // names are already there and just the values are added.
        if (!cabezaFija) columnas += QLatin1Char(',') + QLatin1String(c.nombre);
        valores += QLatin1Char(',');
        if (sentencia && int(i) == cache.iFecAlta)
            valores += FechaHoraNow();
        else if (sentencia && int(i) == cache.iUsuario)
            valores += Comillas(Usuario());
        else
            valores += Literal(int(i));
    }
    // The copy is taken before the statement has run. Grabar keeps the earlier values and puts
    // them back after a failure when guardaTrasGrabar is set.
    GuardaValoresOriginales();
    const QString cabeza = cabezaFija ? cache.cabezaInsert
                                      : QStringLiteral("INSERT INTO ") + def_->tabla + QStringLiteral(" (") +
                                            columnas.mid(1) + QStringLiteral(") VALUES (");
    return cabeza + valores.mid(1) + QLatin1Char(')');
}

// Returns the assignments with a comma in front of each, as ",PRECIO= 12", or an empty text when
// there is nothing to write; SentenciaUpdate removes the first comma. Keys and stamps are left out
// even if they differ.
QString RegistroEntidad::ListaActualizacion() const
{
    const Definicion::Cache& cache = def_->Cacheado();
    QString lista;
    auto comparada = [&](int i) {
        const DefColumna& c = def_->columnas[i];
        if (c.banderas & (SinComparar | SiempreEnU)) return;
        if (cache.esClave[size_t(i)] || cache.esSello[size_t(i)]) return;
        if (c.condicion && !ColumnaActiva(i)) return;
        if (!Cambio(i)) return;
        lista += QLatin1Char(',') + QLatin1String(c.nombre) + QLatin1Char('=') + Literal(i);
    };
    if (def_->ordenActualizacion.empty()) {
        for (size_t i = 0; i < def_->columnas.size(); ++i) comparada(int(i));
    } else {
        for (int i : def_->ordenActualizacion) comparada(i);
    }
    // then the columns written whether they changed or not
    for (size_t i = 0; i < def_->columnas.size(); ++i) {
        const DefColumna& c = def_->columnas[i];
        // The first pass skipped the SiempreEnU columns, so none is assigned twice. SinComparar
        // wins where a column has both flags.
        if (!(c.banderas & SiempreEnU) || (c.banderas & SinComparar)) continue;
        if (c.condicion && !ColumnaActiva(int(i))) continue;
        lista += QLatin1Char(',') + QLatin1String(c.nombre) + QLatin1Char('=') + Literal(int(i));
    }
    return lista;
}

QString RegistroEntidad::SentenciaUpdate()
{
    QString lista = ListaActualizacion();
    // Tested before the modification stamps are added, so an unchanged record is neither written
    // nor stamped as modified. Grabar reads the empty text as nothing to do.
    if (lista.isEmpty()) return {};
    if (def_->sellosModificacion)
        lista += QLatin1Char(',') + def_->selloUsrMod + QLatin1Char('=') + Comillas(Usuario()) + QLatin1Char(',') +
                 def_->selloFecMod + QLatin1Char('=') + FechaHoraNow();
    return QStringLiteral("UPDATE ") + def_->tabla + QStringLiteral(" SET ") + lista.mid(1) + CondicionClaveActual();
}

// Saves as an insert for "I" and as an update for "U"; any other option returns true without
// writing. A non-blank poClausula is run as it is in place of the built sentence, which skips the
// chunk and key checks, the hooks before writing and the update of the saved values.
bool RegistroEntidad::Grabar(const QString& Opcion, const QString& poClausula)
{
    QString sentencia, titulo;
    // Copied before the sentence is built, because SentenciaInsert overwrites guardado_ and a
    // failed write has to bring it back.
    const std::vector<QVariant> previos = def_->guardaTrasGrabar ? guardado_ : std::vector<QVariant>();
    const bool propia = Vb::Trim(poClausula).isEmpty();
    if (!propia) {
        sentencia = poClausula;
        titulo = TituloClausula();
    } else if (Opcion == QLatin1String("I")) {
        titulo = QStringLiteral("Insertando ") + def_->sustantivo;
        // Checked before SentenciaInsert, which already changes stamps and saved values in the
        // object.
        if (!TrozadosCaben(TituloErrorGrabar(titulo))) return false;
        sentencia = SentenciaInsert();
    } else if (Opcion == QLatin1String("U")) {
        titulo = QStringLiteral("Actualizando ") + def_->sustantivo;
        if (!TrozadosCaben(TituloErrorGrabar(titulo))) return false;
        // The update is keyed by the current key: a key changed since the
        // read would write the read row's values into another row.
        if (ClaveCambiada()) {
            Rechazo(titulo, QStringLiteral("La clave de ") + def_->sustantivo + QStringLiteral(" cambió desde que se leyó (") +
                                ValoresClave(guardado_).join(QLatin1Char('-')) +
                                QStringLiteral("): no se actualiza otro registro."));
            return false;
        }
        AntesDeActualizar();
        sentencia = SentenciaUpdate();
        // Nothing to write counts as success. SeguirSinCambios decides whether DespuesDeGrabar
        // still runs, and its false argument tells it that no statement was sent.
        if (sentencia.isEmpty()) return SeguirSinCambios() ? DespuesDeGrabar(Opcion, false) : true;
    } else {
        return true;
    }
    qint64 filas = -1;
    if (!EjecutarEscritura(sentencia, titulo, &filas, TituloErrorGrabar(titulo))) {
        if (def_->guardaTrasGrabar && propia) guardado_ = previos;
        return false;
    }
    if (Opcion == QLatin1String("U") && Vb::Trim(poClausula).isEmpty() && filas == 0) {
        // an update that reached no row saved nothing
        if (def_->guardaTrasGrabar && propia) guardado_ = previos;
        Rechazo(TituloErrorGrabar(titulo), TextoInexistente(ValoresClave(actual_)));
        return false;
    }
    // From here on the written values are the reference, so a second save with no further changes
    // finds no difference in the compared columns.
    if (def_->guardaTrasGrabar && propia) GuardaValoresOriginales();
    if (Opcion == QLatin1String("I") && Vb::Trim(poClausula).isEmpty() && def_->columnaAutonumerica >= 0) {
        // the new row's key, so that a following update reaches this row
        const int col = def_->columnaAutonumerica;
        const qint32 id = con_->AutonumericoInsertado(def_->tabla, QLatin1String(def_->columnas[col].nombre));
        if (id > 0) {
            // The new key goes into both copies. If actual_ alone had it, ClaveCambiada could take
            // it for a changed key and refuse the next update.
            actual_[col] = qlonglong(id);
            guardado_[col] = qlonglong(id);
        }
    }
    return DespuesDeGrabar(Opcion, true);
}

// The key of either copy as shown in messages; trimmed so that padded text keys read well when
// joined with hyphens.
QStringList RegistroEntidad::ValoresClave(const std::vector<QVariant>& valores) const
{
    QStringList r;
    for (int col : def_->clave) r << TextoVisible(valores[size_t(col)], def_->columnas[size_t(col)].tipo).trimmed();
    return r;
}

bool RegistroEntidad::ClaveCambiada() const
{
    // an object never read nor inserted keeps blank key values: nothing to compare
    bool leida = false;
    for (int col : def_->clave) {
        const QVariant& v = guardado_[size_t(col)];
        const TipoCampo t = def_->columnas[size_t(col)].tipo;
        // One key part that is neither blank nor zero is enough to treat the object as read. With
        // a saved key of 7 and a current one of 8 the answer is true; with a saved 0 it is false
        // whatever the current key is.
        if (t == TipoCampo::Texto ? !Vb::Trim(v.toString()).isEmpty() : v.toDouble() != 0) leida = true;
    }
    if (!leida) return false;
    for (int col : def_->clave)
        if (Cambio(col)) return true;
    return false;
}

// ---------------------------------------------------------------- errors

void RegistroEntidad::InformaError(const QString& titulo)
{
    ErrorRegistro e;
    // Without a connection the default error is reported, so callers that know the cause pass
    // their own to the other overload.
    if (con_) e = {con_->ErrNumber(), con_->ErrDescription(), con_->ErrSource()};
    InformaError(titulo, e);
}

void RegistroEntidad::InformaError(const QString& titulo, const ErrorRegistro& e)
{
    // A connection whose MostrarErrores is true opens no box here, and the text handed on below is
    // then empty. Without a connection the box is shown.
    const bool muestra = !con_ || !con_->MostrarErrores();
    QString texto;
    if (muestra) {
        texto = QStringLiteral("Error Nº: ") + QString::number(e.numero) + kCrLf + kCrLf + e.descripcion + kCrLf + kCrLf;
        if (!e.origen.isEmpty()) texto += QStringLiteral("(Origen: ") + e.origen + QStringLiteral(")") + kCrLf + kCrLf;
        Interfaz::MsgBox(texto, Interfaz::vbCritical, titulo);
    }
    if (!con_ || !con_->ClaseServidora()) RutinasBaseDatos::EnviaErrorPorMail(titulo, texto);
}

void RegistroEntidad::FallaLectura(const QString& titulo)
{
    // The report comes before the connections are closed, since it reads the error from con_.
    InformaError(titulo);
    ConstantesInicio::CierraConexiones();
    Proceso::Terminar(1);
}

// For requests refused by a rule and not by a database error: it shows the message and, unlike
// InformaError, sends no mail.
void RegistroEntidad::Rechazo(const QString& titulo, const QString& texto)
{
    Interfaz::MsgBox(texto, Interfaz::vbExclamation, titulo);
}

} // namespace Registros
