#pragma once
// Reading of spreadsheet workbooks: ".xls" (BIFF 2 to 8) and ".xlsx" (the
// sheet XML and the shared strings inside the zip). A sheet comes back as
// rows of values (texts, numbers, dates), the first row as it stands.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct HojaPlanilla {
    QString nombre;
    std::vector<std::vector<QVariant>> filas;   // row 0 first; trailing empty cells dropped
    // Only the head was read (the first two rows): true when a later row
    // holds a cell, which the read stopped at.
    bool siguen = false;
};

namespace LectorPlanilla {

// Bounds of a read. A file of a few hundred bytes may claim gigabytes once
// inflated or padded; each bound ends the read with its reason, so that a
// workbook is read in bounded time and memory (the file, 32 bytes a cell,
// the texts below; the parts are streamed, never held whole nor built into
// a tree):
// - the file: at most MaximoPlanilla bytes, held while it is read;
// - a part of the zip: at most MaximoParte bytes inflated and MaximaCompresion
//   times its compressed size (past LibreCompresion), refused at once from
//   the sizes the zip declares and held to them while inflating (a part that
//   gives more than it declares is damaged);
// - the workbook: MaximoInflado bytes inflated over all its parts, counted
//   from the sizes the zip declares when it is opened, before any sheet is
//   read (a part named by several sheets counts once for each);
// - what a read holds: MaximoCeldas cells over the sheets read (the empty
//   cells before a cell in its row and the empty rows before a row count:
//   they are held too) and MaximoTexto bytes of text (2 a character plus 96
//   a text); a sheet holding more than a quarter of a million cells is
//   measured before it is read, so that one past the bound is refused
//   before its cells take memory.
// Running out of memory is reported as a reason too: it never ends the program.
inline constexpr qint64 MaximoPlanilla = 256LL * 1024 * 1024;
inline constexpr qint64 MaximoParte = 256LL * 1024 * 1024;
inline constexpr qint64 MaximoInflado = 512LL * 1024 * 1024;
// Sheets and shared texts deflate 10 to 30 times, a bloated styles part a few
// hundred; a deflate bomb gives about a thousand.
inline constexpr qint64 MaximaCompresion = 200;
inline constexpr qint64 LibreCompresion = 16LL * 1024 * 1024;
// Some 192 MB of cells (32 bytes each): a sheet and the recordset made of
// it fit in 512 MB.
inline constexpr qint64 MaximoCeldas = 6000000;
// The bytes a dense copy of the cells (a recordset: every row as wide as the
// widest, rows held in blocks) may take.
inline constexpr qint64 MaximoMemoriaCeldas = 192LL * 1024 * 1024;
inline constexpr qint64 MaximoTexto = 512LL * 1024 * 1024;
inline constexpr int MaximoFilas = 1048576, MaximoColumnas = 16384;

// An open workbook: the file held, its sheets listed and (".xlsx") its
// shared texts and styles read; a sheet's cells are read when asked for, so
// that opening one sheet reads that sheet alone.
class Libro {
public:
    Libro();
    ~Libro();
    Libro(const Libro&) = delete;
    Libro& operator=(const Libro&) = delete;
    // False with the reason when the file cannot be read: not a regular file,
    // too large, damaged, a part missing or not XML, a DTD, a sheet without
    // its part, or a bound above passed.
    bool Abrir(const QString& archivo, QString* error);
    // The sheets' names in the workbook's order.
    QStringList Hojas() const;
    // The sheet's rows (trailing empty rows dropped). cabeza: only its first
    // two rows, and whether a later row holds a cell (HojaPlanilla::siguen);
    // the read stops at that row (rows come in order in a sheet).
    // False with the reason: a cell outside the format's grid, a shared text
    // that does not exist, a number that is not one, or a bound above passed.
    bool Leer(int indice, HojaPlanilla& hoja, QString* error, bool cabeza = false);

    struct Datos;   // the open file, kept in LectorPlanilla.cpp

private:
    std::unique_ptr<Datos> d_;
};

// The workbook's sheets in their order, each read whole.
bool Leer(const QString& archivo, std::vector<HojaPlanilla>& hojas, QString* error);

} // namespace LectorPlanilla
