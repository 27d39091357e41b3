/*
 * Gives grids a scrollable recordset over a query result or over rows built in memory, pulling
 * rows from the database only as far as a caller needs them. Abrir runs the statement and leaves
 * its stream in an Almacen, whose Siguiente appends one row at a time. A Vista holds the position,
 * filter and sort over those rows, and Clone puts a second Vista on the same Almacen. Without
 * filter or sort a view row is the stored row number; with them it goes through a list of row
 * numbers, built once the stream has been read to its end.
 */
#include "grids/RecordsetGrilla.h"

#include "data/RecordsetDatos.h"
#include "data/RutinasBaseDatos.h"
#include "data/clsConexion.h"
#include "data/DialectoSqlite.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace TipoCampo {
bool EsFecha(int t) { return t == 7 || t == 133 || t == 135; }
bool EsNumero(int t) { return t == 2 || t == 3 || t == 4 || t == 5 || t == 14 || t == 131 || t == 139; }
bool EsTexto(int t) { return t == 129 || t == 130 || t == 200 || t == 201 || t == 202 || t == 203; }
} // namespace TipoCampo

namespace {

// Integer types of all widths become one field type, a time alone counts as date and time, and a
// type not listed is treated as text.
int TipoDe(QMetaType::Type t)
{
    switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return TipoCampo::Entero;
    case QMetaType::Double: case QMetaType::Float:
        return TipoCampo::Doble;
    case QMetaType::Bool:
        return TipoCampo::SiNo;
    case QMetaType::QDate:
        return TipoCampo::Fecha;
    case QMetaType::QDateTime: case QMetaType::QTime:
        return TipoCampo::FechaHora;
    case QMetaType::QByteArray:
        return TipoCampo::Binario;
    default:
        return TipoCampo::Texto;
    }
}

// Numbers the connection names, because a second connection under the same name would replace the
// first in Qt's registry.
QAtomicInteger<int> contadorClones;

} // namespace

// The rows in blocks of a fixed number of rows: a new row never moves the
// rows read before it (a single growing array copied every value at each
// growth and touched twice the memory, which made a long read grow faster
// than its rows).
struct TablaFilas {
    // 256 rows a block, a power of two so that the block and the place inside it come from a shift
    // and a mask.
    static constexpr int BitsBloque = 8;
    static constexpr size_t FilasBloque = size_t(1) << BitsBloque;
    int ancho = 0;
    size_t n = 0;
    std::vector<std::unique_ptr<QVariant[]>> bloques;
    size_t size() const { return n; }
    QVariant* operator[](size_t r)
    {
        // Row 300 is in block 1 (300 >> 8) at place 44 (300 & 255); with 5 columns it starts at
        // value 220. Nothing checks the range: r must be below n.
        return bloques[r >> BitsBloque].get() + (r & (FilasBloque - 1)) * size_t(ancho);
    }
    const QVariant* operator[](size_t r) const
    {
        return bloques[r >> BitsBloque].get() + (r & (FilasBloque - 1)) * size_t(ancho);
    }
    // Hands out the next row, its values still empty, and adds a block when the last one is full:
    // with n at 256 and one block, 256 >> 8 is 1, so a second is made. ancho must be set before
    // the first call, as it sizes the blocks.
    QVariant* Nueva()
    {
        if ((n >> BitsBloque) >= bloques.size())
            bloques.push_back(std::make_unique<QVariant[]>(FilasBloque * size_t(ancho)));
        return (*this)[n++];
    }
    void push_back(std::vector<QVariant>&& f)
    {
        QVariant* d = Nueva();
        // Values beyond ancho are dropped, and a shorter row leaves its remaining columns empty.
        for (int i = 0; i < ancho && i < int(f.size()); ++i) d[i] = std::move(f[size_t(i)]);
    }
};

// Texts repeat down a column (places, codes, conditions): a text equal to
// one kept a moment ago shares that copy instead of holding one more, so a
// long read holds far less memory. A column whose texts seldom repeat stops
// being looked at after a few thousand rows.
struct TextosRepetidos {
    static constexpr size_t Ranuras = 256;   // per column, by the text's hash
    static constexpr int Muestra = 4096;
    static constexpr qsizetype LargoMaximo = 64;
    // One flat table for all columns: column c owns the 256 slots from c * 256, and a slot holds
    // the last text that hashed there.
    std::vector<QString> ranuras;
    std::vector<int> vistos, aciertos;
    std::vector<char> activa;

    // Replaces v with the kept copy of an equal text. QString shares its data between copies, so
    // both values then use one buffer.
    void Comparte(int columna, QVariant& v)
    {
        if (v.typeId() != QMetaType::QString) return;
        if (activa.empty()) {
            // the width is known at the first text
            activa.assign(size_t(columna) + 1 > anchoInicial ? size_t(columna) + 1 : anchoInicial, 1);
            vistos.assign(activa.size(), 0);
            aciertos.assign(activa.size(), 0);
            ranuras.resize(activa.size() * Ranuras);
        }
        if (size_t(columna) >= activa.size() || !activa[size_t(columna)]) return;
        const QString& texto = *static_cast<const QString*>(v.constData());
        // an empty text stays as it came (null and empty are different values)
        if (texto.isEmpty() || texto.size() > LargoMaximo) return;
        // Two texts that fall in the same slot push each other out. That costs a missed share and
        // never a wrong value, because the texts themselves are compared.
        QString& guardado = ranuras[size_t(columna) * Ranuras + (qHash(texto) & (Ranuras - 1))];
        const int vistosColumna = ++vistos[size_t(columna)];
        if (guardado == texto) {
            ++aciertos[size_t(columna)];
            v = QVariant(guardado);
        } else {
            guardado = texto;
        }
        // Judged once, at the 4096th text counted: fewer than 512 hits turn the column off for the
        // rest of the read.
        if (vistosColumna == Muestra && aciertos[size_t(columna)] < Muestra / 8) activa[size_t(columna)] = 0;
    }
    // Set by Abrir to the column count before the first row is read, so that the slots cover all
    // the columns.
    size_t anchoInicial = 0;
};

// The rows read so far and the stream that supplies more: fuente when conFuente is set, otherwise
// consulta. Views hold it through a shared_ptr, and the destructor closes the stream when the last
// of them lets go.
struct RecordsetGrilla::Almacen {
    std::vector<CampoGrilla> campos;
    TablaFilas filas;
    TextosRepetidos repetidos;
    // True when no more rows will come. It starts true so that a set built in memory does not try
    // to read.
    bool completo = true;
    int tipoCursor = 3;
    int ubicacion = 3;
    QString sql;
    // Not owned: the connection must outlive the reads and the Requery made through this pointer.
    // Null for a set built in memory.
    clsConexion* con = nullptr;

    // stream on the connection itself (file engine)
    Recordset fuente;
    bool conFuente = false;
    // Opening fuente already reads one row; this tells whether that row has been taken into filas.
    bool primeraTomada = false;
    // stream on a connection of its own (server engines)
    std::unique_ptr<QSqlQuery> consulta;
    QString nombreClon;
    // an engine that plans a plain statement for its last row streams
    // through a cursor, fetched a batch at a time
    bool cursor = false;
    // Statement that fetches the next batch. enLote counts the rows taken from the current one.
    QString siguienteLote;
    int enLote = 0;
    static constexpr int LoteCursor = 256;

    ~Almacen() { Cerrar(); }

    // The list's own connection, kept while it streams.
    QSqlDatabase clon;
    // The connection's door of a call to the server, on the list's own
    // connection; true when the program cut it (the read then fails).
    bool cortada = false;
    template <class F>
    bool Puerta(F&& llamada)
    {
        // Without a connection or a valid clone the call runs directly and counts as not cut.
        if (!con || !clon.isValid()) {
            Plazo ninguno;
            llamada(ninguno);
            return false;
        }
        // cortada is set and not cleared again, so after one cut the later calls report it as
        // well.
        if (con->Puerta(clon, std::forward<F>(llamada))) cortada = true;
        return cortada;
    }

    // Siguiente calls this at the end of the rows and the destructor calls it again, which then
    // finds nothing left to close.
    void Cerrar()
    {
        if (conFuente) {
            fuente.Close();
            conFuente = false;
        }
        if (consulta) {
            // a list let go before its end may still read what the server sends
            if (cortada) consulta.reset();
            else Puerta([&](Plazo&) { consulta.reset(); });
            // Qt expects no query or copy of a connection to be in use when its name is removed:
            // first the query goes, then clon, then the name.
            clon = QSqlDatabase();
            const QString n = nombreClon;
            nombreClon.clear();
            if (!n.isEmpty()) {
                // The false keeps database() from reopening a connection that is fetched only to
                // be closed.
                QSqlDatabase::database(n, false).close();
                QSqlDatabase::removeDatabase(n);
            }
        }
    }

    // Appends one row to filas. At the end of the stream, or on a failed read, it closes the
    // stream and returns false, so callers see both as no more rows.
    bool Siguiente()
    {
        if (completo) return false;
        const int n = int(campos.size());
        if (conFuente) {
            // the stream's own rows, read straight from its query (the open
            // already read the first one)
            auto d = fuente.datos();
            if (!primeraTomada) {
                primeraTomada = true;
                // If finAdelante is already set there is no first row, and control falls through
                // to the close below.
                if (!d->finAdelante) {
                    filas.push_back(std::move(d->actual));
                    return true;
                }
            } else if (d->consulta && d->Avanza()) {
                LeerFila(*d);
                return true;
            } else {
                d->FinAdelante();   // a row that failed is reported by the connection
            }
            completo = true;
            Cerrar();
            return false;
        }
        if (!consulta || (cursor && !consulta->isActive())) return Fin();
        if (!Avanza()) {
            // Only a full batch can have more behind it: 600 rows come as 256, 256 and 88, and the
            // 88 ends the read. With exactly 512 rows a third, empty fetch finds the end.
            if (Fallida() || !cursor || enLote != LoteCursor) return Fin();
            // the batch is done and may not be the last: fetch the next one
            enLote = 0;
            bool hay = false;
            Puerta([&](Plazo&) { hay = consulta->exec(siguienteLote); });
            if (!hay || !Avanza()) {
                // Called for its report; the read ends whether the fetch failed or came back
                // empty.
                Fallida();
                return Fin();
            }
        }
        return Toma(n);
    }

    bool Avanza()
    {
        bool hay = false;
        Puerta([&](Plazo&) { hay = consulta->next(); });
        // A row that arrives in a call that was cut does not count.
        return hay && !cortada;
    }

    // A read of the list's own connection that failed part-way (or that the
    // program cut: the connection is gone): reported through the connection
    // as a failed read, never taken as its end.
    bool Fallida()
    {
        // A cut read is reported with ErrorCortada, not with the query's own last error.
        const QSqlError e = cortada ? Recordset::Datos::ErrorCortada() : consulta->lastError();
        if (!e.isValid()) return false;
        if (con) con->ReportaLecturaFallida(e, sql, QStringLiteral("Abrir Recordset"));
        return true;
    }

    bool Toma(int n)
    {
        {
            ++enLote;
            QVariant* f = filas.Nueva();
            for (int i = 0; i < n; ++i) {
                QVariant v = consulta->value(i);
                // A null is left out because the new row already holds empty values, which Cumple
                // and Compara treat as null.
                if (v.isNull()) continue;
                repetidos.Comparte(i, v);
                f[i] = std::move(v);
            }
            return true;
        }
    }

    bool Fin()
    {
        completo = true;
        Cerrar();
        return false;
    }

    // The file engine keeps dates as text: each distinct text is turned into
    // a date once (the conversion asks the time zone), as the connection's
    // own reads turn them.
    std::vector<QHash<QString, QVariant>> fechas;
    void LeerFila(const Recordset::Datos& d)
    {
        const int n = int(campos.size());
        // One cache per column, since the same text can end up different: at midnight it becomes a
        // plain date in a column of class 1, but a date with time in another nonzero class.
        if (fechas.size() != size_t(n)) fechas.resize(n);
        QVariant* f = filas.Nueva();
        const QSqlQuery& q = *d.consulta;
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (v.isNull()) continue;
            // Class 0, also used for columns beyond clasesFecha, leaves the value as the driver
            // gave it.
            const int clase = i < int(d.clasesFecha.size()) ? d.clasesFecha[i] : 0;
            if (clase != 0 && v.typeId() == QMetaType::QString) {
                auto& cache = fechas[i];
                const QString texto = v.toString();
                auto it = cache.constFind(texto);
                if (it != cache.constEnd()) {
                    f[i] = *it;
                    continue;
                }
                // A text that is not a valid date stays text and is cached like the others, so it
                // is not parsed again.
                const QDateTime fecha = DialectoSqlite::LeerFecha(texto);
                if (fecha.isValid())
                    v = clase == 1 && fecha.time() == QTime(0, 0) ? QVariant(fecha.date()) : QVariant(fecha);
                // This bounds the cache: once it holds 8192 texts, new ones are converted each
                // time they appear.
                if (cache.size() < 8192) cache.insert(texto, v);
            } else {
                repetidos.Comparte(i, v);
            }
            f[i] = std::move(v);
        }
    }

    // Returns the rows really added, fewer than cantidad when the stream ends first.
    int Leer(int cantidad)
    {
        int k = 0;
        while (k < cantidad && Siguiente()) ++k;
        return k;
    }
    void LeerTodo()
    {
        while (Siguiente()) {
        }
    }
};

// One position, filter and order over a shared Almacen. With identidad the view can still grow
// from the stream; otherwise indices lists the stored rows in view order, as Reaplicar built it.
struct RecordsetGrilla::Vista {
    std::shared_ptr<Almacen> a;
    bool abierto = false;
    bool identidad = true;
    std::vector<int> indices;
    int pos = -1;            // 0-based in the view; -1 before the first; size = after the last
    QString filtro, orden;

    int Tamanio() const { return identidad ? int(a->filas.size()) : int(indices.size()); }
    // From view row to stored row: with indices {4, 0, 7}, view row 2 is stored row 7.
    int Base(int fila) const { return identidad ? fila : indices[fila]; }
    // Makes row fila available when it exists; false when the set is shorter.
    bool Asegura(int fila) const
    {
        if (fila < Tamanio()) return true;
        // Such a view was built after the whole stream was read, so reading on could not lengthen
        // it.
        if (!identidad) return false;
        // Being const covers only the Vista: rows are added to the shared Almacen, where its
        // clones see them too.
        while (fila >= Tamanio() && a->Siguiente()) {
        }
        return fila < Tamanio();
    }
    // Null when closed, before the first row or past the last, so it also serves as the test for
    // having a current row. It may read from the stream to find out.
    const QVariant* Actual() const
    {
        if (!abierto || pos < 0 || !Asegura(pos)) return nullptr;
        return a->filas[size_t(Base(pos))];
    }
    bool Reaplicar(QString* error);
};

// A new set is closed but has an empty Almacen, so the methods can follow v_->a without testing
// for null.
RecordsetGrilla::RecordsetGrilla() : v_(std::make_shared<Vista>())
{
    v_->a = std::make_shared<Almacen>();
}

// Server engines first try a cloned connection of their own. The file engine, and a server attempt
// that failed without being cut, go through con itself. rs is replaced only at the very end, so a
// failed open leaves it as it was.
bool RecordsetGrilla::Abrir(RecordsetGrilla& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                            clsConexion& con, bool fatal)
{
    auto a = std::make_shared<Almacen>();
    a->tipoCursor = tipoCursor;
    a->ubicacion = ubicacionCursor;
    a->sql = sql;
    a->con = &con;
    a->completo = false;

    const bool archivo = con.Motor().Archivo();
    bool abierto = false;
    if (!archivo && con.State() == 1) {
        // a connection of its own, so that other statements do not end the stream
        bool ok = true;
        const QString s = con.SentenciaParaMotor(sql, &ok);
        if (ok) {
            const QString nombre = QStringLiteral("grilla_%1").arg(contadorClones.fetchAndAddRelaxed(1));
            QSqlDatabase db = QSqlDatabase::cloneDatabase(con.ConexionActiva(), nombre);
            bool cortada = false;
            if (con.AbrePorPuerta(db, &cortada)) {
                auto q = std::make_unique<QSqlQuery>(db);
                // Forward only spares the driver from keeping rows already passed; going back is
                // served from filas.
                q->setForwardOnly(true);
                // An empty list means that the engine streams the plain statement. Otherwise the
                // statements are sent in order, and all_of stops at the first that fails.
                const QStringList cursor = con.Motor().AbreCursor(s, Almacen::LoteCursor);
                bool ejecutada = false;
                // each statement sent is a call to the server through the connection's door
                const auto envia = [&](const QString& x) {
                    bool hecho = false;
                    if (con.Puerta(db, [&](Plazo&) { hecho = q->exec(x); })) cortada = true;
                    return hecho && !cortada;
                };
                if (!cursor.isEmpty()) {
                    ejecutada = std::all_of(cursor.begin(), cursor.end(), envia);
                    if (ejecutada) a->siguienteLote = con.Motor().SiguienteLote(Almacen::LoteCursor);
                    a->cursor = ejecutada;
                } else {
                    ejecutada = envia(s);
                }
                if (ejecutada) {
                    // The fields come from the result's record and not from a first row, so an
                    // empty result has them too.
                    const QSqlRecord r = q->record();
                    for (int i = 0; i < r.count(); ++i) {
                        const QSqlField f = r.field(i);
                        CampoGrilla c;
                        c.Name = f.name();
                        c.Type = TipoDe(static_cast<QMetaType::Type>(f.metaType().id()));
                        // A negative length means that the driver does not know it; it is stored
                        // as 0.
                        c.DefinedSize = f.length() > 0 ? f.length() : 0;
                        c.BaseTableName = f.tableName();
                        a->campos.push_back(c);
                    }
                    // From here on the Almacen owns the query and the cloned connection, and
                    // Cerrar disposes of both.
                    a->consulta = std::move(q);
                    a->nombreClon = nombre;
                    a->clon = db;
                    abierto = true;
                } else {
                    q.reset();
                }
            }
            if (!abierto) {
                db.close();
                // The local copy is emptied before the name is removed, for the same reason as in
                // Cerrar.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(nombre);
            }
            // a list the program cut is a failed read on a lost connection: said once, never run again
            if (cortada) {
                con.ReportaLecturaFallida(Recordset::Datos::ErrorCortada(), sql, QStringLiteral("Abrir Recordset"));
                return false;
            }
        }
    }
    if (!abierto) {
        // the file engine streams on its own connection; a failure on a server
        // engine runs here again so that it is reported as every read is
        Recordset fuente;
        if (fatal) {
            // Both calls ask for type 0 whatever tipoCursor says; the caller's type is only kept
            // for CursorType and Requery.
            RutinasBaseDatos::AbrirRecordset(fuente, sql, 0, ubicacionCursor, con);
        } else {
            con.OpenRecordset(sql, fuente, 0, ubicacionCursor, QStringLiteral("Abrir Recordset"));
            if (con.ErrorLevantado()) {
                if (!con.MostrarErrores())
                    Interfaz::MsgBox(con.ErrDescription() + QStringLiteral("\r\nError Nº: ")
                                         + QString::number(con.ErrNumber()),
                                     Interfaz::vbCritical, QStringLiteral("Abrir Recordset"));
                return false;
            }
        }
        if (fuente.State() != 1) return false;
        auto d = fuente.datos();
        QSqlRecord r;
        if (d->consulta) r = d->consulta->record();
        for (int i = 0; i < fuente.FieldCount(); ++i) {
            CampoGrilla c;
            c.Name = fuente.FieldName(i);
            // A field beyond the driver's record keeps the default type and size of CampoGrilla.
            if (i < r.count()) {
                const QSqlField f = r.field(i);
                c.Type = TipoDe(static_cast<QMetaType::Type>(f.metaType().id()));
                c.DefinedSize = f.length() > 0 ? f.length() : 0;
                c.BaseTableName = f.tableName();
            }
            // Dates of the file engine arrive as text, so the driver's type would mislead. The
            // class overrides it: 1 is a date, other nonzero values are date and time.
            if (i < int(d->clasesFecha.size()) && d->clasesFecha[i] != 0)
                c.Type = d->clasesFecha[i] == 1 ? TipoCampo::Fecha : TipoCampo::FechaHora;
            a->campos.push_back(c);
        }
        a->fuente = fuente;
        a->conFuente = true;
    }
    // Both widths must be set before the Asegura below, which reads the first row and allocates
    // with them.
    a->filas.ancho = int(a->campos.size());
    a->repetidos.anchoInicial = a->campos.size();
    auto v = std::make_shared<Vista>();
    v->a = a;
    v->abierto = true;
    // The first row is read at once, so an empty result is known here: pos stays at -1 and Eof is
    // true.
    v->pos = v->Asegura(0) ? 0 : -1;
    rs.v_ = v;
    return true;
}

// Bytes of the row blocks alone, without the texts the values point to. Rows are rounded up to
// whole blocks: 300 rows give (300 + 255) / 256 = 2 blocks, that is 512 rows of values plus two
// block pointers.
qint64 RecordsetGrilla::MemoriaFilas(qint64 filas, qint64 campos)
{
    const qint64 bloques = (filas + qint64(TablaFilas::FilasBloque) - 1) / qint64(TablaFilas::FilasBloque);
    return bloques * (qint64(TablaFilas::FilasBloque) * campos * qint64(sizeof(QVariant)) + qint64(sizeof(std::unique_ptr<QVariant[]>)));
}

// completo stays true and con null, so the set grows through AgregarFila, and Requery only applies
// filter and sort again.
RecordsetGrilla RecordsetGrilla::EnMemoria(const std::vector<CampoGrilla>& campos, int ubicacionCursor)
{
    RecordsetGrilla rs;
    rs.v_->a->campos = campos;
    rs.v_->a->filas.ancho = int(campos.size());
    rs.v_->a->ubicacion = ubicacionCursor;
    rs.v_->a->tipoCursor = 3;
    rs.v_->abierto = true;
    return rs;
}

int RecordsetGrilla::State() const { return v_->abierto ? 1 : 0; }

void RecordsetGrilla::Close()
{
    // A fresh Almacen is swapped in instead of clearing the old one, because clones may still be
    // reading it. If nobody else holds it, the swap destroys it and closes its stream.
    auto a = std::make_shared<Almacen>();
    v_->a = a;
    v_->abierto = false;
    v_->identidad = true;
    v_->indices.clear();
    v_->pos = -1;
    v_->filtro.clear();
    v_->orden.clear();
}

bool RecordsetGrilla::Conectado() const { return !v_->a->completo; }
bool RecordsetGrilla::DeConsulta() const { return v_->a->con != nullptr; }
// Reading to the end is what closes the stream; the rows stay available and Conectado turns false.
void RecordsetGrilla::Desconectar() { v_->a->LeerTodo(); }
int RecordsetGrilla::CursorType() const { return v_->a->tipoCursor; }
int RecordsetGrilla::CursorLocation() const { return v_->a->ubicacion; }
QString RecordsetGrilla::Source() const { return v_->a->sql; }
int RecordsetGrilla::FieldCount() const { return int(v_->a->campos.size()); }
CampoGrilla RecordsetGrilla::Campo(int i) const
{
    return i >= 0 && i < FieldCount() ? v_->a->campos[i] : CampoGrilla{};
}

// Ignores case and outer spaces. Where a name is repeated the first column is returned, and an
// unknown name gives -1.
int RecordsetGrilla::FieldIndex(const QString& nombre) const
{
    const QString n = nombre.trimmed();
    for (int i = 0; i < FieldCount(); ++i)
        if (v_->a->campos[i].Name.compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList RecordsetGrilla::FieldNames() const
{
    QStringList l;
    for (const auto& c : v_->a->campos) l << c.Name;
    return l;
}

void RecordsetGrilla::SetBaseTableName(int i, const QString& tabla)
{
    // The change is made in the shared Almacen, so clones see it; an index out of range is
    // ignored.
    if (i >= 0 && i < FieldCount()) v_->a->campos[i].BaseTableName = tabla;
}

bool RecordsetGrilla::Eof() const
{
    if (!v_->abierto) return true;
    // Before the first row the set is at its end only if it has no rows, and finding that out may
    // read one.
    if (v_->pos < 0) return !v_->Asegura(0);
    return !v_->Asegura(v_->pos);
}

bool RecordsetGrilla::Bof() const
{
    if (!v_->abierto) return true;
    // An empty set is at its beginning and at its end at once.
    return v_->pos < 0 || !v_->Asegura(0);
}

bool RecordsetGrilla::MoveFirst()
{
    if (!v_->abierto) return false;
    v_->pos = v_->Asegura(0) ? 0 : -1;
    return v_->pos == 0;
}

bool RecordsetGrilla::MoveNext()
{
    if (!v_->abierto) return false;
    // Once past the end pos is not raised further. From -1 the test is for a first row, so an
    // empty set stays at -1.
    if (!v_->Asegura(v_->pos < 0 ? 0 : v_->pos)) return false;   // already past the end
    ++v_->pos;
    // Leaving the last row returns false, yet pos has moved past it, and that is what makes Eof
    // true.
    return v_->Asegura(v_->pos);
}

bool RecordsetGrilla::MovePrevious()
{
    if (!v_->abierto || v_->pos < 0) return false;
    // From past the end, pos is first set to the size so that the step back lands on the last row.
    // Stepping back from row 0 leaves -1 and returns false.
    if (!v_->Asegura(v_->pos)) v_->pos = v_->Tamanio();
    --v_->pos;
    return v_->pos >= 0;
}

bool RecordsetGrilla::MoveLast()
{
    if (!v_->abierto) return false;
    v_->a->LeerTodo();
    v_->pos = v_->Tamanio() - 1;
    return v_->pos >= 0;
}

bool RecordsetGrilla::Move(int filas)
{
    if (!v_->abierto) return false;
    // Before the first row counts as -1, so Move(1) from there reaches row 0. A target too low is
    // held at -1 and one too high at the size: with 10 rows, Move(5) from row 7 ends at 10 and
    // returns false.
    int destino = std::max(-1, (v_->pos < 0 ? -1 : v_->pos) + filas);
    if (destino >= 0 && !v_->Asegura(destino)) destino = v_->Tamanio();
    v_->pos = destino;
    return destino >= 0 && destino < v_->Tamanio();
}

int RecordsetGrilla::AbsolutePosition() const
{
    // Positions seen by callers count from 1, and 0 means that there is no current row.
    return v_->Actual() ? v_->pos + 1 : 0;
}

void RecordsetGrilla::SetAbsolutePosition(int posicion)
{
    if (!v_->abierto || posicion < 1) return;
    // A position beyond the last row leaves the set past its end instead of failing.
    v_->pos = v_->Asegura(posicion - 1) ? posicion - 1 : v_->Tamanio();
}

QVariant RecordsetGrilla::Field(int i) const
{
    const QVariant* f = v_->Actual();
    // No current row or an index out of range gives an empty value, and so does the overload by
    // name for an unknown field, whose index is -1.
    return f && i >= 0 && i < FieldCount() ? f[i] : QVariant();
}

QVariant RecordsetGrilla::Field(const QString& nombre) const { return Field(FieldIndex(nombre)); }

QVariant RecordsetGrilla::Bookmark() const
{
    // The bookmark is the stored row number, not the view row, so it names the same row after a
    // sort or filter and in a clone. Requery reads the rows anew, and the number may then name
    // another row.
    return v_->Actual() ? QVariant(v_->Base(v_->pos)) : QVariant();
}

bool RecordsetGrilla::SetBookmark(const QVariant& marca)
{
    // A bookmark whose row is not in the view leaves the position alone.
    const int f = FilaDeMarca(marca);
    if (f < 0) return false;
    v_->pos = f;
    return true;
}

// Counts what is there without reading on, whereas RecordCount reads the stream to its end.
int RecordsetGrilla::FilasLeidas() const { return v_->abierto ? v_->Tamanio() : 0; }
bool RecordsetGrilla::PuedeLeerMas() const { return v_->abierto && v_->identidad && !v_->a->completo; }

int RecordsetGrilla::LeerMas(int cantidad)
{
    if (!PuedeLeerMas()) return 0;
    return v_->a->Leer(cantidad);
}

void RecordsetGrilla::LeerTodo() { v_->a->LeerTodo(); }

int RecordsetGrilla::RecordCount() const
{
    if (!v_->abierto) return 0;
    v_->a->LeerTodo();
    return v_->Tamanio();
}

// Looks at a view row without moving the position or fetching: a row not read yet gives an empty
// value.
QVariant RecordsetGrilla::Valor(int fila, int columna) const
{
    if (!v_->abierto || fila < 0 || fila >= v_->Tamanio()) return {};
    const QVariant* f = v_->a->filas[size_t(v_->Base(fila))];
    return columna >= 0 && columna < FieldCount() ? f[columna] : QVariant();
}

QVariant RecordsetGrilla::MarcaDeFila(int fila) const
{
    // Unlike Valor, this reads on as far as needed to reach the row.
    if (!v_->abierto || fila < 0 || !v_->Asegura(fila)) return {};
    return v_->Base(fila);
}

int RecordsetGrilla::FilaDeMarca(const QVariant& marca) const
{
    if (!v_->abierto || !marca.isValid() || marca.isNull()) return -1;
    bool ok = false;
    const int b = marca.toInt(&ok);
    if (!ok || b < 0) return -1;
    // With identidad the bookmark is the view row itself. Otherwise it is searched for along
    // indices, and a row the filter left out gives -1.
    if (v_->identidad) return v_->Asegura(b) ? b : -1;
    const auto it = std::find(v_->indices.begin(), v_->indices.end(), b);
    return it == v_->indices.end() ? -1 : int(it - v_->indices.begin());
}

int RecordsetGrilla::FilaActual() const { return v_->Actual() ? v_->pos : -1; }

// Adds a row in memory and makes it current; columns without a value stay empty. In a filtered or
// sorted view it goes last, without being tested or placed until the next Reaplicar.
void RecordsetGrilla::AgregarFila(const std::vector<QVariant>& valores)
{
    QVariant* f = v_->a->filas.Nueva();
    for (size_t i = 0; i < v_->a->campos.size() && i < valores.size(); ++i) f[i] = valores[i];
    if (!v_->identidad) v_->indices.push_back(int(v_->a->filas.size()) - 1);
    v_->pos = v_->Tamanio() - 1;
}

bool RecordsetGrilla::SetField(int i, const QVariant& valor)
{
    if (!v_->Actual() || i < 0 || i >= FieldCount()) return false;
    // Only the stored row in memory changes. Clones see it at once, and filter and order are not
    // applied again.
    v_->a->filas[size_t(v_->Base(v_->pos))][i] = valor;
    return true;
}

// ---------------------------------------------------------------- conditions

namespace CondicionGrilla {
namespace {

// Takes off the outer brackets, then everything up to the last dot: [T.Fecha] gives Fecha.
QString SinCalificador(const QString& campo)
{
    QString c = campo.trimmed();
    if (c.startsWith(QLatin1Char('[')) && c.endsWith(QLatin1Char(']'))) c = c.mid(1, c.size() - 2);
    const int p = c.lastIndexOf(QLatin1Char('.'));
    return p >= 0 ? c.mid(p + 1) : c;
}

QVariant LeerFechaLiteral(const QString& t)
{
    // #MM/DD/YYYY[ hh:mm:ss]#, 'YYYY-MM-DD[ hh:mm:ss]', {d 'YYYY-MM-DD'}
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    auto m = us.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        // A time group that did not match is empty and converts to 0, so a date alone means
        // midnight.
        const QTime h(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        return QDateTime(d, h);
    }
    m = iso.match(t);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime h(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // An impossible date such as 2024-02-31 falls through to the invalid result, and Analizar
        // then keeps a quoted value as plain text.
        if (d.isValid()) return QDateTime(d, h);
    }
    return {};
}

struct Lector {
    QString s;
    int i = 0;
    void Blancos()
    {
        while (i < s.size() && s[i].isSpace()) ++i;
    }
    // Matches a whole word in any case: AND accepts "and" but not "ANDES". Blanks before it are
    // skipped even when the word does not match.
    bool Palabra(const QString& p)
    {
        Blancos();
        if (s.mid(i, p.size()).compare(p, Qt::CaseInsensitive) != 0) return false;
        const int fin = i + p.size();
        if (fin < s.size() && (s[fin].isLetterOrNumber() || s[fin] == QLatin1Char('_'))) return false;
        i = fin;
        return true;
    }
};

} // namespace

// Reads field, operator and value groups joined by AND into salida, so all of them must hold.
// Blank text succeeds with an empty list. On failure salida may already hold the conditions read
// before the error, and error may be null.
bool Analizar(const QString& texto, std::vector<Condicion>& salida, QString* error)
{
    salida.clear();
    Lector l{texto};
    auto falla = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    l.Blancos();
    if (l.i >= l.s.size()) return true;
    int parentesis = 0;
    for (;;) {
        l.Blancos();
        // Parentheses are only counted, since grouping changes nothing among conditions joined by
        // AND.
        while (l.i < l.s.size() && l.s[l.i] == QLatin1Char('(')) {
            ++parentesis;
            ++l.i;
            l.Blancos();
        }
        // field
        const int ini = l.i;
        // Between brackets a name may hold anything, blanks included; outside them it ends at the
        // first character that is not a letter, digit, underscore or dot.
        if (l.i < l.s.size() && l.s[l.i] == QLatin1Char('[')) {
            while (l.i < l.s.size() && l.s[l.i] != QLatin1Char(']')) ++l.i;
            ++l.i;
        } else {
            while (l.i < l.s.size() && (l.s[l.i].isLetterOrNumber() || l.s[l.i] == QLatin1Char('_')
                                        || l.s[l.i] == QLatin1Char('.')))
                ++l.i;
        }
        Condicion c;
        c.campo = SinCalificador(l.s.mid(ini, l.i - ini));
        if (c.campo.isEmpty()) return falla(QStringLiteral("Falta el nombre del campo en: ") + texto);
        l.Blancos();
        // Operators of two characters come first: with "<" ahead of them, "<=" would be cut short
        // and its "=" taken as the start of the value.
        static const char* ops[] = {"<=", ">=", "<>", "=", "<", ">"};
        bool hay = false;
        for (const char* op : ops) {
            const QString o = QString::fromLatin1(op);
            if (l.s.mid(l.i, o.size()) == o) {
                c.operador = o;
                l.i += o.size();
                hay = true;
                break;
            }
        }
        if (!hay) {
            if (l.Palabra(QStringLiteral("LIKE"))) c.operador = QStringLiteral("LIKE");
            else return falla(QStringLiteral("Falta el operador en: ") + texto);
        }
        l.Blancos();
        if (l.i >= l.s.size()) return falla(QStringLiteral("Falta el valor en: ") + texto);
        const QChar q = l.s[l.i];
        if (q == QLatin1Char('\'') || q == QLatin1Char('"')) {
            QString v;
            ++l.i;
            for (;;) {
                if (l.i >= l.s.size()) return falla(QStringLiteral("Texto sin cerrar en: ") + texto);
                if (l.s[l.i] == q) {
                    // A doubled quote stands for one inside the text: 'L''Eau' gives L'Eau.
                    if (l.i + 1 < l.s.size() && l.s[l.i + 1] == q) {
                        v += q;
                        l.i += 2;
                        continue;
                    }
                    ++l.i;
                    break;
                }
                v += l.s[l.i++];
            }
            // A quoted text in date form is compared as a date, except with LIKE, whose value must
            // stay a pattern.
            const QVariant f = c.operador == QLatin1String("LIKE") ? QVariant() : LeerFechaLiteral(v);
            c.valor = f.isValid() ? f : QVariant(v);
        } else if (q == QLatin1Char('#')) {
            // Between # signs only a date is accepted, with no falling back to text.
            const int fin = l.s.indexOf(QLatin1Char('#'), l.i + 1);
            if (fin < 0) return falla(QStringLiteral("Fecha sin cerrar en: ") + texto);
            c.valor = LeerFechaLiteral(l.s.mid(l.i + 1, fin - l.i - 1).trimmed());
            if (!c.valor.isValid()) return falla(QStringLiteral("Fecha inválida en: ") + texto);
            l.i = fin + 1;
        } else if (q == QLatin1Char('{')) {
            const int fin = l.s.indexOf(QLatin1Char('}'), l.i);
            if (fin < 0) return falla(QStringLiteral("Fecha sin cerrar en: ") + texto);
            const QString dentro = l.s.mid(l.i, fin - l.i);
            // In {d '2024-05-01'} only the part between the first and the last quote is used; the
            // letter before it is not checked.
            const int a = dentro.indexOf(QLatin1Char('\'')), b = dentro.lastIndexOf(QLatin1Char('\''));
            c.valor = a >= 0 && b > a ? LeerFechaLiteral(dentro.mid(a + 1, b - a - 1)) : QVariant();
            if (!c.valor.isValid()) return falla(QStringLiteral("Fecha inválida en: ") + texto);
            l.i = fin + 1;
        } else if (l.Palabra(QStringLiteral("NULL"))) {
            c.nulo = true;
        } else {
            const int ini2 = l.i;
            while (l.i < l.s.size() && !l.s[l.i].isSpace() && l.s[l.i] != QLatin1Char(')')) ++l.i;
            bool ok = false;
            const double n = l.s.mid(ini2, l.i - ini2).toDouble(&ok);
            if (!ok) return falla(QStringLiteral("Valor inválido en: ") + texto);
            c.valor = n;
        }
        salida.push_back(c);
        l.Blancos();
        // A closing parenthesis that was never opened is left in place and then fails the test for
        // AND.
        while (parentesis > 0 && l.i < l.s.size() && l.s[l.i] == QLatin1Char(')')) {
            --parentesis;
            ++l.i;
            l.Blancos();
        }
        // a range "(A>=x AND A<=y)" keeps its parenthesis open across the AND
        if (l.i >= l.s.size()) break;
        if (!l.Palabra(QStringLiteral("AND"))) return falla(QStringLiteral("Se esperaba AND en: ") + texto);
    }
    return parentesis == 0 || falla(QStringLiteral("Falta cerrar un paréntesis en: ") + texto);
}

// Turns a LIKE pattern into a regular expression, with all but the four wildcards escaped. It is
// anchored at both ends and ignores case, so ca% matches Casa but not Vaca.
bool Parecido(const QString& texto, const QString& patron)
{
    QString rx;
    for (const QChar ch : patron) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('*')) rx += QStringLiteral(".*");
        else if (ch == QLatin1Char('_') || ch == QLatin1Char('?')) rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(QString(ch));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(texto).hasMatch();
}

// Doubles the quotes in the way Analizar undoes them. A text in date form still comes back as a
// date unless the operator is LIKE.
QString Literal(const QString& texto)
{
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString LiteralFecha(const QDateTime& fecha)
{
    // Month first, as LeerFechaLiteral reads that form; milliseconds are lost.
    return QLatin1Char('#') + fecha.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QLatin1Char('#');
}

// The type of the condition's value picks the comparison: a date as date and time, a number as
// double, anything else as text without regard to case.
bool Cumple(const Condicion& c, const QVariant& valor)
{
    // Against NULL only = and <> can hold; other operators give false.
    if (c.nulo) {
        const bool esNulo = valor.isNull() || !valor.isValid();
        return c.operador == QLatin1String("<>") ? !esNulo : (c.operador == QLatin1String("=") && esNulo);
    }
    // As in SQL, an empty field fails the remaining conditions, <> included: Codigo <> 'A' does
    // not return rows without a Codigo.
    if (valor.isNull() || !valor.isValid()) return false;
    if (c.operador == QLatin1String("LIKE")) return Parecido(valor.toString(), c.valor.toString());
    int cmp = 0;
    const int tv = valor.typeId();
    if (c.valor.typeId() == QMetaType::QDateTime) {
        QDateTime d;
        // A plain date counts as midnight: 2024-05-01 equals #05/01/2024#, while 10:30 on that day
        // is greater.
        if (tv == QMetaType::QDate) d = QDateTime(valor.toDate(), QTime(0, 0));
        else if (tv == QMetaType::QDateTime) d = valor.toDateTime();
        else d = QDateTime::fromString(valor.toString(), Qt::ISODate);
        const QDateTime o = c.valor.toDateTime();
        cmp = d < o ? -1 : (d > o ? 1 : 0);
    } else if (c.valor.typeId() == QMetaType::Double) {
        bool ok = false;
        // True counts as -1, so a yes/no field is found with = -1 or <> 0, and = 1 finds nothing.
        const double d = tv == QMetaType::Bool ? (valor.toBool() ? -1.0 : 0.0) : valor.toString().toDouble(&ok);
        // A field that does not read as a number fails here, even with <>.
        if (tv != QMetaType::Bool && !ok) return false;
        const double o = c.valor.toDouble();
        cmp = d < o ? -1 : (d > o ? 1 : 0);
    } else {
        cmp = QString::compare(valor.toString(), c.valor.toString(), Qt::CaseInsensitive);
        cmp = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    }
    if (c.operador == QLatin1String("=")) return cmp == 0;
    if (c.operador == QLatin1String("<>")) return cmp != 0;
    if (c.operador == QLatin1String("<")) return cmp < 0;
    if (c.operador == QLatin1String(">")) return cmp > 0;
    if (c.operador == QLatin1String("<=")) return cmp <= 0;
    if (c.operador == QLatin1String(">=")) return cmp >= 0;
    return false;
}

} // namespace CondicionGrilla

// ---------------------------------------------------------------- sort, filter, find

namespace {

struct Clave {
    int campo;
    bool desc;
};

// Order for the sort: nulls come first and are equal among themselves, then Qt's own comparison
// decides, and values that Qt cannot order against each other are compared as text.
int Compara(const QVariant& a, const QVariant& b)
{
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less) return -1;
    if (o == QPartialOrdering::Greater) return 1;
    if (o == QPartialOrdering::Equivalent) return 0;
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace

// Rebuilds indices from filtro and orden and goes to the first row. Whatever can fail comes before
// identidad, indices and pos are touched, so after an error the view still shows its former rows.
bool RecordsetGrilla::Vista::Reaplicar(QString* error)
{
    // Needed before anything else: indices can only list rows already in filas, and Asegura does
    // not read on for such a view.
    a->LeerTodo();
    std::vector<CondicionGrilla::Condicion> conds;
    if (!CondicionGrilla::Analizar(filtro, conds, error)) return false;
    // campos[j] is the column of conds[j], resolved once so that the loop over the rows works by
    // index.
    std::vector<int> campos;
    for (const auto& c : conds) {
        int k = -1;
        for (int i = 0; i < int(a->campos.size()); ++i)
            if (a->campos[i].Name.compare(c.campo, Qt::CaseInsensitive) == 0) k = i;
        if (k < 0) {
            if (error) *error = QStringLiteral("No existe el campo ") + c.campo;
            return false;
        }
        campos.push_back(k);
    }
    std::vector<Clave> claves;
    // "Obra, [Fecha] DESC" gives two keys, Obra ascending and Fecha descending. A second word
    // other than DESC sorts ascending.
    const QStringList partes = orden.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& p : partes) {
        QStringList w = p.simplified().split(QLatin1Char(' '));
        if (w.isEmpty() || w[0].isEmpty()) continue;
        bool desc = w.size() > 1 && w[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        QString n = w[0];
        if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
        const int pt = n.lastIndexOf(QLatin1Char('.'));
        if (pt >= 0) n = n.mid(pt + 1);
        int k = -1;
        for (int i = 0; i < int(a->campos.size()); ++i)
            if (a->campos[i].Name.compare(n, Qt::CaseInsensitive) == 0) k = i;
        if (k < 0) {
            if (error) *error = QStringLiteral("No existe el campo ") + n;
            return false;
        }
        claves.push_back({k, desc});
    }
    std::vector<int> nuevos;
    nuevos.reserve(a->filas.size());
    // Without conditions every row is kept, which is what a sort alone needs.
    for (int r = 0; r < int(a->filas.size()); ++r) {
        bool ok = true;
        for (size_t j = 0; j < conds.size() && ok; ++j) ok = CondicionGrilla::Cumple(conds[j], a->filas[r][campos[j]]);
        if (ok) nuevos.push_back(r);
    }
    if (!claves.empty()) {
        const auto& filas = a->filas;
        // A stable sort keeps rows with equal keys in the order they were read.
        std::stable_sort(nuevos.begin(), nuevos.end(), [&](int x, int y) {
            for (const auto& c : claves) {
                const int k = Compara(filas[x][c.campo], filas[y][c.campo]);
                // The first key that differs decides. DESC reverses the sign, which also puts
                // nulls last.
                if (k != 0) return c.desc ? k > 0 : k < 0;
            }
            return false;
        });
    }
    // With neither conditions nor keys the list is dropped and the view goes back to plain row
    // numbers.
    identidad = conds.empty() && claves.empty();
    indices = identidad ? std::vector<int>() : std::move(nuevos);
    pos = Tamanio() > 0 ? 0 : -1;
    return true;
}

QString RecordsetGrilla::Filter() const { return v_->filtro; }

bool RecordsetGrilla::SetFilter(const QString& filtro, QString* error)
{
    const QString antes = v_->filtro;
    v_->filtro = filtro.trimmed();
    if (!v_->Reaplicar(error)) {
        // The former filter is put back and applied again, which leaves the position on the first
        // row.
        v_->filtro = antes;
        v_->Reaplicar(nullptr);
        return false;
    }
    return true;
}

QString RecordsetGrilla::Sort() const { return v_->orden; }

bool RecordsetGrilla::SetSort(const QString& orden, QString* error)
{
    // Taken before the rebuild, which moves to the first row; the stored row number then finds the
    // same record at its new place.
    const QVariant marca = Bookmark();
    const QString antes = v_->orden;
    v_->orden = orden.trimmed();
    if (!v_->Reaplicar(error)) {
        v_->orden = antes;
        v_->Reaplicar(nullptr);
        return false;
    }
    if (marca.isValid()) SetBookmark(marca);
    return true;
}

// Takes a single condition. False means a bad criterion or an unknown field; a search without a
// match returns true and leaves the position past the end, or before the first row when going
// backwards.
bool RecordsetGrilla::Find(const QString& criterio, int salto, int direccion, QString* error)
{
    std::vector<CondicionGrilla::Condicion> conds;
    if (!CondicionGrilla::Analizar(criterio, conds, error)) return false;
    if (conds.size() != 1) {
        if (error) *error = QStringLiteral("Criterio de búsqueda inválido: ") + criterio;
        return false;
    }
    const int k = FieldIndex(conds[0].campo);
    if (k < 0) {
        if (error) *error = QStringLiteral("No existe el campo ") + conds[0].campo;
        return false;
    }
    v_->a->LeerTodo();
    const int n = v_->Tamanio();
    // From before the first row a forward search counts from row 0, while a backward one has
    // nothing behind it.
    int p = v_->pos < 0 ? (direccion < 0 ? -1 : 0) : v_->pos;
    if (p >= n && direccion >= 0) {
        v_->pos = n;
        return true;
    }
    // salto rows are passed before the first test: 0 tests the current row as well, 1 starts with
    // its neighbour, as needed to go on after a match.
    p += direccion < 0 ? -salto : salto;
    while (p >= 0 && p < n) {
        if (CondicionGrilla::Cumple(conds[0], v_->a->filas[v_->Base(p)][k])) {
            v_->pos = p;
            return true;
        }
        p += direccion < 0 ? -1 : 1;
    }
    v_->pos = direccion < 0 ? -1 : n;
    return true;
}

// Shares rows and stream but not filter, sort or position: the clone starts unfiltered on the
// first row, and rows read or fields changed through either show in both.
RecordsetGrilla RecordsetGrilla::Clone() const
{
    RecordsetGrilla c;
    c.v_->a = v_->a;
    c.v_->abierto = v_->abierto;
    c.v_->pos = v_->abierto && v_->Asegura(0) ? 0 : -1;
    return c;
}

bool RecordsetGrilla::Requery()
{
    auto a = v_->a;
    if (!a->con) return v_->Reaplicar(nullptr);
    RecordsetGrilla nuevo;
    // Opened into a separate set, so a failure leaves this one with its rows and position. After
    // success clones still hold the old Almacen.
    if (!Abrir(nuevo, a->sql, a->tipoCursor, a->ubicacion, *a->con, false)) return false;
    v_->a = nuevo.v_->a;
    v_->abierto = true;
    // Without filter and sort the new stream stays open; Reaplicar would read all of it at once.
    if (v_->filtro.isEmpty() && v_->orden.isEmpty()) {
        v_->identidad = true;
        v_->indices.clear();
        v_->pos = v_->Asegura(0) ? 0 : -1;
        return true;
    }
    return v_->Reaplicar(nullptr);
}
