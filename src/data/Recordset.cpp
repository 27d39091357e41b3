/*
 * Gives access to the rows of a read in two ways: forward-only (adelante), which keeps just the
 * current row in actual, or as the list filas with a position, which may still be filling from a
 * live query (vivo). A move in the list has Hasta fetch the rows the new position needs. Server
 * calls made through PorPuerta may leave cortada set, and then the read counts as failed, not as
 * ended. Edits are made on copies beside the row, which the next move drops. ColumnasLectura turns
 * names into indices through a hash table and a memo.
 */
#include "data/Recordset.h"

#include "data/RecordsetDatos.h"

#include "data/DialectoSqlite.h"
#include "data/Vb.h"

#include <QSqlError>
#include <QSqlQuery>

Recordset::Recordset() : d_(std::make_shared<Datos>()) {}

int Recordset::State() const { return d_->abierto ? 1 : 0; }

// Lets go of the query first and then of the local state. Afterwards State is 0, and Eof and Bof
// are both true.
void Recordset::Close()
{
    if (d_->vivo || d_->consulta) {
        // a read let go before its end may still read what the server sends
        if (d_->cortada) {
            // Suelta goes before the reset: vivo may point into the query that consulta owns, and
            // must not be left pointing at a destroyed one.
            d_->Suelta();
            d_->consulta.reset();
        } else {
            d_->PorPuerta([&](Plazo&) {
                d_->Suelta();
                d_->consulta.reset();
            });
        }
    }
    d_->abierto = false;
    d_->filas.clear();
    d_->actual.clear();
    d_->nombres.clear();
    d_->columnas.reset();
    d_->pos = -1;
    d_->modoEdicion = 0;
}

// An empty list is at Eof and Bof at once. With 3 rows, position 3 is Eof. Nothing is read here:
// MoveNext has already tried to fetch the row it moved to.
bool Recordset::Eof() const
{
    if (!d_->abierto) return true;
    if (d_->adelante) return d_->finAdelante;
    return d_->filas.empty() || d_->pos >= int(d_->filas.size());
}

bool Recordset::Bof() const
{
    if (!d_->abierto) return true;
    if (d_->adelante) return d_->vacioAdelante;
    return d_->filas.empty() || d_->pos < 0;
}

// A forward-only read keeps no earlier rows, so it goes back by running its query again, and the
// rows may differ from those of the first pass. A list only resets its position.
bool Recordset::MoveFirst()
{
    if (!d_->abierto) return false;
    CancelUpdate();
    if (d_->adelante) {
        d_->Reejecutar();
        return !d_->finAdelante;
    }
    d_->pos = d_->filas.empty() ? -1 : 0;
    return !d_->filas.empty();
}

bool Recordset::MoveNext()
{
    if (!d_->abierto) return false;
    CancelUpdate();
    if (d_->adelante) {
        if (d_->finAdelante) return false;
        d_->Siguiente();
        return !d_->finAdelante;
    }
    // While the query is live, filas holds just the rows read so far, but the current one is among
    // them; so this holds only once Hasta has found no further row. With 3 rows the position goes
    // from 2 to 3 and returns false, and later calls leave it at 3.
    if (d_->pos >= int(d_->filas.size())) return false;
    ++d_->pos;
    d_->Hasta(d_->pos);
    return d_->pos < int(d_->filas.size());
}

// From past the end this lands on the last row (3 to 2 with 3 rows), and from row 0 on -1, which
// is Bof.
bool Recordset::MovePrevious()
{
    if (!d_->abierto || d_->adelante) return false;
    CancelUpdate();
    if (d_->pos < 0) return false;
    --d_->pos;
    return d_->pos >= 0;
}

bool Recordset::MoveLast()
{
    if (!d_->abierto || d_->adelante) return false;
    CancelUpdate();
    // The last index is unknown while rows are still to come, so the list is completed before its
    // size is used.
    d_->Completar();
    d_->pos = int(d_->filas.size()) - 1;
    return !d_->filas.empty();
}

// Counts from 0; -1 stands for closed, before the first row or past the last.
int Recordset::AbsolutePosition() const
{
    if (!d_->abierto) return -1;
    if (d_->adelante) return d_->finAdelante ? -1 : d_->posAdelante;
    return (d_->pos >= 0 && d_->pos < int(d_->filas.size())) ? d_->pos : -1;
}

// Though const, this completes the list before counting, so on a live read it can wait for the
// server. A forward-only read gives -1, as its total is not known.
int Recordset::RecordCount() const
{
    if (!d_->abierto) return -1;
    if (d_->adelante) return -1;
    d_->Completar();
    return int(d_->filas.size());
}

int Recordset::CursorType() const { return d_->cursor; }
QString Recordset::Source() const { return d_->Fuente(); }
int Recordset::FieldCount() const { return int(d_->nombres.size()); }

QString Recordset::FieldName(int indice) const
{
    return (indice >= 0 && indice < d_->nombres.size()) ? d_->nombres.at(indice) : QString();
}

// Blanks around the name and its case are ignored, and the first of two equal names wins, whether
// through columnas or the plain search.
int Recordset::FieldIndex(const QString& nombre) const
{
    if (d_->columnas) return d_->columnas->Indice(nombre);
    const QStringView t = QStringView(nombre).trimmed();
    for (int i = 0; i < d_->nombres.size(); ++i)
        if (QStringView(d_->nombres.at(i)).compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList Recordset::FieldNames() const { return d_->nombres; }

// During an edit the pending values are given, so a caller sees what it has just set. An index out
// of range gives an empty QVariant; the overload by name relies on that for the -1 of an unknown
// column.
QVariant Recordset::Field(int indice) const
{
    if (indice < 0 || indice >= d_->nombres.size()) return {};
    if (d_->modoEdicion != 0) return d_->valores[indice];
    const auto* f = d_->FilaActual();
    return f ? (*f)[indice] : QVariant();
}

QVariant Recordset::Field(const QString& nombre) const { return Field(FieldIndex(nombre)); }

// Dates get a fixed day-first form whatever the locale: 5 March 2024 gives "05/03/2024". A
// QDateTime shows its time even at midnight. A null or unknown column gives an empty text.
QString Recordset::Texto(const QString& nombre) const
{
    const QVariant v = Field(nombre);
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default: return v.toString();
    }
}

// A null or unknown column counts as 0. Text goes through Vb::Val and dates through Vb::FechaOle,
// not through QVariant's own conversion.
double Recordset::Numero(const QString& nombre) const
{
    const QVariant v = Field(nombre);
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: return Vb::Val(v.toString());
    case QMetaType::QDateTime: return Vb::FechaOle(v.toDateTime());
    case QMetaType::QDate: return Vb::FechaOle(v.toDate());
    default: return v.toDouble();
    }
}

// During an edit this is the row as it was before the first SetField; after AddNew each original
// is empty.
QVariant Recordset::OriginalValue(const QString& nombre) const
{
    const int i = FieldIndex(nombre);
    if (i < 0) return {};
    if (d_->modoEdicion != 0) return d_->originales[i];
    const auto* f = d_->FilaActual();
    return f ? (*f)[i] : QVariant();
}

int Recordset::EditMode() const { return d_->modoEdicion; }

// The new row lives only in valores: filas and the position are untouched, so CancelUpdate brings
// the current row back into view.
bool Recordset::AddNew()
{
    if (!d_->abierto) return false;
    CancelUpdate();
    d_->modoEdicion = 2;
    d_->originales.assign(d_->nombres.size(), QVariant());
    d_->valores.assign(d_->nombres.size(), QVariant());
    d_->cambiados.assign(d_->nombres.size(), false);
    return true;
}

bool Recordset::SetField(int indice, const QVariant& valor)
{
    if (!d_->abierto || indice < 0 || indice >= d_->nombres.size()) return false;
    // The first change to a row opens the edit by copying it, so filas keeps the old values. After
    // AddNew the mode is already 2 and no current row is needed. The mode is set after the check,
    // so a refused call leaves no edit half open.
    if (d_->modoEdicion == 0) {
        const auto* f = d_->FilaActual();
        if (!f) return false;   // no current row
        d_->modoEdicion = 1;
        d_->originales = *f;
        d_->valores = *f;
        d_->cambiados.assign(d_->nombres.size(), false);
    }
    d_->valores[indice] = valor;
    // Marks the column as set, even when the new value equals the old one.
    d_->cambiados[indice] = true;
    return true;
}

bool Recordset::SetField(const QString& nombre, const QVariant& valor) { return SetField(FieldIndex(nombre), valor); }

// The moves that go ahead call this first, so changes still pending when the position moves are
// lost.
void Recordset::CancelUpdate()
{
    d_->modoEdicion = 0;
    d_->originales.clear();
    d_->valores.clear();
    d_->cambiados.clear();
}

// ============================================================ rows as asked

Recordset::Datos::~Datos()
{
    // With no query held there is nothing to release, and the door is not needed.
    if (!vivo && !consulta) return;
    // a read let go before its end may still read what the server sends: through the door, as Close
    if (cortada) {
        Suelta();
        consulta.reset();
        return;
    }
    PorPuerta([&](Plazo&) {
        Suelta();
        consulta.reset();
    });
}

// A driver can take a result cut short for one without rows and report no error, so a cut read
// gets this fixed error instead of the driver's.
QSqlError Recordset::Datos::ErrorCortada()
{
    return QSqlError(QStringLiteral("Lost connection"), QString(), QSqlError::ConnectionError, QStringLiteral("2013"));
}

// Reads just as far as row i: with 1 row held and i at 3 it fetches 3 more. At the end or on a
// failure it lets the query go, so later calls return at once; the rows already read stay.
void Recordset::Datos::Hasta(int i)
{
    while (vivo && int(filas.size()) <= i) {
        bool hay = false;
        PorPuerta([&](Plazo&) { hay = vivo->next(); });
        // The link may be cut during next itself, so cortada is looked at after the call and a row
        // that came with the cut is not kept.
        if (hay && !cortada) {
            filas.push_back(LeerFila(*vivo));
            continue;
        }
        // a cut read is a failed one, never its end
        const QSqlError e = cortada ? ErrorCortada() : vivo->lastError();
        // The error was copied first because this may destroy the query it came from.
        Suelta();
        if (e.isValid() && alFallar) alFallar(e, Fuente());
    }
}

// When vivoPropio is set the query goes with consulta; otherwise it is only finished, and its
// object stays with whoever holds it.
void Recordset::Datos::Suelta()
{
    if (!vivo) return;
    if (vivoPropio) consulta.reset();
    else vivo->finish();
    vivo = nullptr;
    vivoPropio = false;
}

// ================================================================ names

namespace {

// The name folded as a case-insensitive compare folds it.
inline char16_t Pliega(char16_t c)
{
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// Folds each character before mixing it in, so "Id" and "ID" get the same hash. This must fold
// exactly as MismoNombre does, or equal names would be looked for in different slots.
size_t HashNombre(QStringView n)
{
    size_t h = 1469598103934665603ull;
    for (QChar c : n) h = (h ^ Pliega(c.unicode())) * 1099511628211ull;
    return h;
}

bool MismoNombre(QStringView a, QStringView b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y && Pliega(x) != Pliega(y)) return false;
    }
    return true;
}

} // namespace

// Builds an open-addressing table of indices into nombres, so it must run again whenever nombres
// changes. The size is a power of two, for the mask, and at least twice the columns: 20 columns
// give 64 slots. At least half stay at -1, which ends each search.
void ColumnasLectura::Indexa()
{
    ranuras.clear();
    // a few columns are found faster one by one
    if (nombres.size() <= 8) return;
    size_t tam = 16;
    while (tam < size_t(2 * nombres.size())) tam *= 2;
    ranuras.assign(tam, -1);
    for (int i = 0; i < nombres.size(); ++i) {
        const QStringView n = nombres.at(i);
        size_t s = HashNombre(n) & (tam - 1);
        bool repetido = false;
        while (ranuras[s] >= 0) {
            if (MismoNombre(nombres.at(ranuras[s]), n)) { repetido = true; break; }   // the first keeps the name
            s = (s + 1) & (tam - 1);
        }
        if (!repetido) ranuras[s] = i;
    }
}

// The quick way compares the address and length of the text, not its characters, so a repeated
// lookup with the same QString costs neither hash nor folding. Anything else goes to Recuerda.
int ColumnasLectura::Indice(const QString& nombre) const
{
    const QChar* datos = nombre.constData();
    // a null text has no address of its own
    if (!memo_ || nombre.isNull() || nombre.size() > 0x7fffffff) return Recuerda(nombre);
    const Memo& m = *memo_;
    const Memo::Clave* c = m.claves.data() + m.Conjunto(datos) * Memo::kVias;
    const qint32 tam = qint32(nombre.size());
    for (int v = 0; v < Memo::kVias; ++v)
        if (c[v].datos == datos && c[v].tam == tam) return c[v].indice;
    return Recuerda(nombre);
}

// Does the real search and notes the answer, -1 for an unknown name included. It writes memo_
// although const, so lookups on one object must not run in two threads at once.
int ColumnasLectura::Recuerda(const QString& nombre) const
{
    const int i = Indice(QStringView(nombre));
    if (nombre.isNull() || nombre.size() > 0x7fffffff) return i;
    if (!memo_) {
        memo_ = std::make_unique<Memo>();
        // The number of sets is the first power of two that covers the columns, from 2 up to
        // 65536: 20 columns give 5 bits, 32 sets of kVias entries.
        int bits = 1;
        while (bits < 16 && (qsizetype(1) << bits) < nombres.size()) ++bits;
        memo_->bits = bits;
        memo_->claves.resize(size_t(Memo::kVias) << bits);
        memo_->textos.resize(size_t(Memo::kVias) << bits);
    }
    Memo& m = *memo_;
    const size_t s = m.Conjunto(nombre.constData());
    Memo::Clave* c = m.claves.data() + s * Memo::kVias;
    QString* t = m.textos.data() + s * Memo::kVias;
    // the newest goes first; the oldest leaves
    for (int v = Memo::kVias - 1; v > 0; --v) {
        c[v] = c[v - 1];
        t[v].swap(t[v - 1]);
    }
    // The copy shares the caller's buffer and keeps it alive, so its address cannot come to hold
    // another text while the entry stands. Without it the comparison by address could give the
    // wrong column.
    t[0] = nombre;
    c[0] = {nombre.constData(), qint32(nombre.size()), i};
    return i;
}

int ColumnasLectura::Indice(QStringView nombre) const
{
    const QStringView t = nombre.trimmed();
    if (ranuras.empty()) {
        for (int i = 0; i < nombres.size(); ++i)
            if (MismoNombre(nombres.at(i), t)) return i;
        return -1;
    }
    const size_t m = ranuras.size() - 1;
    // Has no bound of its own: it ends at the name or at a free slot, which the table's size
    // guarantees.
    for (size_t s = HashNombre(t) & m;; s = (s + 1) & m) {
        const int i = ranuras[s];
        if (i < 0) return -1;
        if (MismoNombre(nombres.at(i), t)) return i;
    }
}

// The reads of a row and the moves of a forward-only read.

std::vector<QVariant> Recordset::Datos::LeerFila(const QSqlQuery& q) const
{
    // Gives exactly one value per name, so an index checked against nombres is valid in the row
    // too.
    const int n = int(nombres.size());
    std::vector<QVariant> f;
    f.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        QVariant v = q.value(i);
        if (v.isNull()) {
            f.emplace_back();   // an empty QVariant
            continue;
        }
        // SQLite hands these dates over as text. In a column of class 1, "2024-05-01 00:00:00"
        // becomes a QDate, while one at 10:30 stays a QDateTime; a text that LeerFecha cannot read
        // is left as it is.
        if (sqlite && clasesFecha[size_t(i)] != 0 && v.typeId() == QMetaType::QString) {
            const QDateTime fecha = DialectoSqlite::LeerFecha(v.toString());
            // a date column that holds a time keeps it
            if (fecha.isValid())
                v = clasesFecha[size_t(i)] == 1 && fecha.time() == QTime(0, 0) ? QVariant(fecha.date()) : QVariant(fecha);
        }
        f.push_back(std::move(v));
    }
    return f;
}

// Replaces the one row kept. posAdelante starts at -1, so the first row gets 0.
void Recordset::Datos::Siguiente()
{
    if (consulta && Avanza()) {
        actual = LeerFila(*consulta);
        finAdelante = false;
        ++posAdelante;
    } else {
        FinAdelante();
    }
}

void Recordset::Datos::FinAdelante()
{
    actual.clear();
    finAdelante = true;
    if (!consulta) return;
    // a row that failed is not the end of the rows
    // past the last row: let the engine release what the read holds (it may
    // read what the server still sends)
    if (!cortada) {
        // finish clears the query's error, so it is copied before.
        const QSqlError antes = consulta->lastError();
        PorPuerta([&](Plazo&) { consulta->finish(); });
        // Finishing may itself run into the cut, so the flag is looked at again; a cut then takes
        // the path below and is reported once, as a lost connection.
        if (!cortada) {
            if (antes.isValid() && alFallar) alFallar(antes, Fuente());
            return;
        }
    }
    consulta->finish();
    const QSqlError e = ErrorCortada();
    if (e.isValid() && alFallar) alFallar(e, Fuente());
}

void Recordset::Datos::Reejecutar()
{
    if (!consulta) return;
    // A refusal by antesDeEnviar leaves an empty read, at Eof and Bof, without sending anything or
    // calling alFallar.
    if (antesDeEnviar && !antesDeEnviar()) {
        actual.clear();
        finAdelante = vacioAdelante = true;
        posAdelante = -1;
        consulta->finish();
        return;
    }
    PorPuerta([&](Plazo&) { consulta->exec(fuente); });
    posAdelante = -1;
    Siguiente();
}
