#pragma once
// Workbooks written part by part for the import tests and benchmarks: a part
// may be a head, a unit repeated many times and a tail, produced as libzip
// asks for it (never held whole), so that a file of a few KB can claim
// hundreds of MB once inflated.
#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace Soporte {

struct ParteZip {
    QByteArray cabeza;
    QByteArray unidad;
    qint64 veces = 0;
    QByteArray cola;
    int nivel = 9;   // deflate level
};

// The spreadsheet namespace declaration of a part's root element.
extern const QByteArray kEspacioPlanilla;

inline ParteZip TextoZip(const QByteArray& t) { return ParteZip{t, {}, 0, {}, 9}; }

// Writes the parts (by name) into a new zip at ruta.
bool EscribeZip(const QString& ruta, const std::map<QByteArray, ParteZip>& partes);

// The workbook and its relationships for sheets Hoja1, Hoja2, … whose parts
// are the targets given (under xl/); the sheet parts themselves are the caller's.
std::map<QByteArray, ParteZip> LibroZip(const std::vector<QByteArray>& destinos);

// A worksheet part holding these rows.
QByteArray HojaZip(const QByteArray& filas);

// A workbook of `hojas` sheets that all name one part: a header row of texts
// C1, C2, … and `filas` rows of `columnas` numbers (one row written once,
// repeated): a few KB.
std::map<QByteArray, ParteZip> HojasDeUnaParte(int hojas, int filas, int columnas);

// A workbook of one sheet of `filas` rows, each with one number in the
// format's last column (XFD).
std::map<QByteArray, ParteZip> HojaHastaXFD(int filas);

} // namespace Soporte
