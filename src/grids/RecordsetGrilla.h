#pragma once
// The recordset a data grid is bound to. It reads its rows lazily: the open
// runs the statement and keeps the stream; rows are read as the grid asks for
// them (FilasLeidas/LeerMas), and every operation that needs the whole set
// (RecordCount, MoveLast, Sort, Filter, Find, a move past the rows read)
// completes the read first.
//
// A RecordsetGrilla is a handle: copies share the rows and the position.
// Clone gives a second handle on the same rows with a position, filter and
// sort of its own. A recordset can also be built in memory (EnMemoria) and
// filled row by row: imports and array exports use that form, disconnected.
//
// Field kinds are the numbers the grid routines test: 3 integer, 5 double,
// 11 yes/no, 131 numeric, 133 date, 135 date and time, 200 text, 205 binary.
// Bookmarks are the row's number in the read order (a QVariant int); they stay
// valid through sorts and filters of every handle on the same rows.
//
// AbsolutePosition is 1-based (0 when there is no current row).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class clsConexion;

struct CampoGrilla {
    QString Name;
    int Type = 200;
    int DefinedSize = 0;         // 0 when the engine does not tell
    QString BaseTableName;       // empty when unknown
};

// ADO-like field kinds.
namespace TipoCampo {
inline constexpr int Entero = 3, Doble = 5, SiNo = 11, Numerico = 131, Fecha = 133, FechaHora = 135,
                     Texto = 200, Binario = 205;
bool EsFecha(int tipo);      // 7, 133, 135
bool EsNumero(int tipo);     // 2, 3, 4, 5, 14, 131, 139
bool EsTexto(int tipo);      // 129, 130, 200, 201, 202, 203
} // namespace TipoCampo

class RecordsetGrilla {
public:
    RecordsetGrilla();

    // Opens the statement on the connection. fatal: a failure takes the fatal
    // path of the data-access wrappers (report, close, end); otherwise it is
    // reported in the "Abrir Recordset" box and false is returned with the
    // recordset left closed. True when the statement opened (with or without rows).
    static bool Abrir(RecordsetGrilla& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                      clsConexion& con, bool fatal);
    // A disconnected recordset with these fields and no rows.
    static RecordsetGrilla EnMemoria(const std::vector<CampoGrilla>& campos, int ubicacionCursor = 3);
    // The bytes that many rows of that many fields take in memory (every row
    // as wide as the fields, held in blocks of rows), their texts aside.
    static qint64 MemoriaFilas(qint64 filas, qint64 campos);

    int State() const;
    bool IsOpen() const { return State() == 1; }
    void Close();
    bool Conectado() const;   // false for in-memory and disconnected sets
    bool DeConsulta() const;  // read from a statement on a connection (false for in-memory sets)
    void Desconectar();       // reads the rest and drops the connection

    int CursorType() const;
    int CursorLocation() const;
    QString Source() const;

    // ---- fields ----
    int FieldCount() const;
    CampoGrilla Campo(int i) const;
    int FieldIndex(const QString& nombre) const;   // -1 when absent (case-insensitive)
    QStringList FieldNames() const;
    void SetBaseTableName(int i, const QString& tabla);

    // ---- current row ----
    bool Eof() const;
    bool Bof() const;
    bool MoveFirst();
    bool MoveNext();
    bool MovePrevious();
    bool MoveLast();
    bool Move(int filas);
    int AbsolutePosition() const;
    void SetAbsolutePosition(int posicion);
    QVariant Field(int i) const;
    QVariant Field(const QString& nombre) const;
    QVariant Bookmark() const;
    bool SetBookmark(const QVariant& marca);

    // ---- rows as the grid sees them (after filter and sort) ----
    int FilasLeidas() const;                  // rows available without reading further
    bool PuedeLeerMas() const;
    int LeerMas(int cantidad);                // rows added to the view
    void LeerTodo();
    int RecordCount() const;                  // reads everything first
    QVariant Valor(int fila, int columna) const;   // fila 0-based in the view
    QVariant MarcaDeFila(int fila) const;
    int FilaDeMarca(const QVariant& marca) const;  // -1 when not in the view
    int FilaActual() const;                        // 0-based, -1 none

    // ---- in memory ----
    void AgregarFila(const std::vector<QVariant>& valores);
    bool SetField(int i, const QVariant& valor);   // current row

    // ---- operations of the whole set ----
    QString Filter() const;
    // Conditions joined by AND: KEY op value (op =, <>, <, >, <=, >=, LIKE),
    // ranges in parentheses; values as numbers, 'text', #date# or 'date'.
    // False with the reason when the text cannot be applied (the old filter stays).
    bool SetFilter(const QString& filtro, QString* error = nullptr);
    QString Sort() const;
    // "KEY [ASC|DESC], ..." (a qualifier before "." is ignored).
    bool SetSort(const QString& orden, QString* error = nullptr);
    // One condition; salto rows skipped from the current row; direccion 1
    // forward, -1 backward. Not found: Eof (forward) or Bof (backward).
    bool Find(const QString& criterio, int salto, int direccion, QString* error = nullptr);
    RecordsetGrilla Clone() const;
    // Runs the statement again; filter and sort are applied anew.
    bool Requery();

    bool operator==(const RecordsetGrilla& o) const { return v_ == o.v_; }

    struct Almacen;
    struct Vista;

private:
    std::shared_ptr<Vista> v_;
};

// Evaluation of one condition of a filter or find text against a value.
namespace CondicionGrilla {
struct Condicion {
    QString campo;
    QString operador;   // "=", "<>", "<", ">", "<=", ">=", "LIKE"
    QVariant valor;     // null for NULL
    bool nulo = false;
};
// Splits a filter text into conditions (AND only). False on a syntax error.
bool Analizar(const QString& texto, std::vector<Condicion>& salida, QString* error);
bool Cumple(const Condicion& c, const QVariant& valor);
// A LIKE pattern with % or * as any text and _ or ? as one character.
bool Parecido(const QString& texto, const QString& patron);
// Literals of a filter or find text, which only Analizar reads (never an
// engine): a text between single quotes (each one doubled) and a date as
// #MM/DD/YYYY hh:mm:ss#, whatever the engine's own escapes and date forms.
QString Literal(const QString& texto);
QString LiteralFecha(const QDateTime& fecha);
} // namespace CondicionGrilla
