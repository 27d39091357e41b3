#pragma once
// Our own recordset over QSqlQuery, with the moves and states the business
// code expects of a recordset.
//
// A Recordset is a handle: copies share the same rows and position (as two
// variables holding the same recordset object). It is filled by
// clsConexion::OpenRecordset and written back by clsConexion::UpdateRecordset.
//
// - Fields by name (case-insensitive) or by 0-based index; a null column is an
//   empty QVariant. A column that does not exist also reads as an empty
//   QVariant: test it with HasField when that matters.
// - Static, keyset and dynamic cursors (3, 1, 2) read all rows at the open;
//   a forward-only cursor (0) streams: MovePrevious/MoveLast are refused,
//   RecordCount is -1 and MoveFirst runs the query again.
// - Eof() is true past the last row, Bof() before the first; both are true on
//   an empty recordset. (Named Eof/Bof because EOF is a C macro.)
// - Editing: SetField changes the current row (edit mode 1); AddNew starts a
//   new row (edit mode 2) that SetField fills. UpdateRecordset of the
//   connection writes it; CancelUpdate drops the pending changes.
// - Dates come back as QDateTime (QDate for date-only columns) on every engine.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;
class clsConexion;

class Recordset {
public:
    Recordset();

    // 0 closed, 1 open.
    int State() const;
    bool IsOpen() const { return State() == 1; }
    void Close();

    bool Eof() const;
    bool Bof() const;
    // False when the move is refused (closed, forward-only backwards) or
    // goes past an end (then Eof/Bof tell which).
    bool MoveFirst();
    bool MoveNext();
    bool MovePrevious();
    bool MoveLast();
    // Position of the current row, 0-based; -1 before the first or after the last.
    int AbsolutePosition() const;

    // Rows read (all cursors but forward-only); -1 when unknown.
    int RecordCount() const;
    int CursorType() const;
    // The statement as it was sent to the engine.
    QString Source() const;

    int FieldCount() const;
    QString FieldName(int indice) const;
    int FieldIndex(const QString& nombre) const;   // -1 when absent
    bool HasField(const QString& nombre) const { return FieldIndex(nombre) >= 0; }
    QStringList FieldNames() const;

    QVariant Field(const QString& nombre) const;
    QVariant Field(int indice) const;
    QVariant operator[](const QString& nombre) const { return Field(nombre); }
    QVariant operator[](int indice) const { return Field(indice); }
    bool IsNull(const QString& nombre) const { return Field(nombre).isNull(); }
    // Conveniences for the common "value & """ and "Val(value)" reads:
    // null gives "" and 0.
    QString Texto(const QString& nombre) const;
    double Numero(const QString& nombre) const;
    // The value as read, before any SetField of the current row.
    QVariant OriginalValue(const QString& nombre) const;

    // Editing of the current row (see the header comment).
    // 0 none, 1 current row edited, 2 new row being added.
    int EditMode() const;
    bool AddNew();
    bool SetField(const QString& nombre, const QVariant& valor);
    bool SetField(int indice, const QVariant& valor);
    void CancelUpdate();

    // Internal: shared state; the connection fills and writes it.
    struct Datos;
    std::shared_ptr<Datos> datos() const { return d_; }

private:
    std::shared_ptr<Datos> d_;
    friend class clsConexion;
};
