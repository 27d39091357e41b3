#pragma once
// Routines of the entry forms over the text arrays behind their grids
// (indexed column, row) and a few controls: first empty row, deleting the
// selected rows, pasting from the clipboard, chained percentages, the
// previous month and an article's picture.
#include "codes/MatrizTexto.h"

#include <QDate>
#include <QString>
#include <QVector>

class QObject;

// What the row deletion needs of the grid over the array.
class GrillaArreglo {
public:
    virtual ~GrillaArreglo() = default;
    virtual int FilaActual() const = 0;
    // Rows (array indexes) of the selected bookmarks.
    virtual QVector<int> FilasSeleccionadas() const = 0;
    virtual void Refrescar() = 0;
    virtual void DarFoco() = 0;
};

namespace RutinasPelvor {

// First row whose cell in the column is exactly empty (-1 when none);
// fromEnd 1 scans from the last row.
qint16 BuscaFilaVacia(const MatrizTexto& arreglo, int columna, qint16 desdeFinal);
// Asks, empties the selected rows and closes the gaps keeping the order.
void EliminaRenglonesGrilla(GrillaArreglo& grilla, MatrizTexto& arreglo, MatrizTexto& segundo,
                            const QString& tambienSegundo);

} // namespace RutinasPelvor

namespace RutinasZebrio {

// The clipboard's text as pairs into four columns (two pairs per row).
void PegaParesEnGrilla(MatrizTexto& arreglo);
void PegaParesEnGrilla(MatrizTexto& arreglo, const QString& texto);
// The clipboard's lines into the first blank cells of five columns.
void PegaTextosEnGrilla(MatrizTexto& arreglo);
void PegaTextosEnGrilla(MatrizTexto& arreglo, const QString& texto);
// "(10+5)+2,50" for 10, 5 and 2.5.
QString TextoPorcentajesEncadenados(double primero, double segundo, double tercero);
// First and last day of the month before today's (date controls take the
// values through their "date" property).
void PeriodoMesAnterior(QObject* desde, QObject* hasta);
void PeriodoMesAnterior(const QDate& hoy, QDate& desde, QDate& hasta);
// "A" + name + extension of the article's picture in CarpetaImagenes, or empty.
QString ArchivoImagenArticulo(const QString& codigo, const QString& codigoImagen);
// Loads the picture into the control's "pixmap"; cleared when none or unreadable.
void MuestraImagenArticulo(const QString& mostrar, const QString& codigo, const QString& codigoImagen, QObject* imagen);

} // namespace RutinasZebrio
