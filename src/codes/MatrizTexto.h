#pragma once
// A two-dimensional text array indexed (column, row), both from 0: the shape
// in which code tables and grid arrays travel between routines.
#include <QString>
#include <vector>

class MatrizTexto {
public:
    MatrizTexto() = default;
    MatrizTexto(int ultimaColumna, int ultimaFila) { Redim(ultimaColumna, ultimaFila); }

    // Re-dimensions to columns 0..ultimaColumna and rows 0..ultimaFila; every
    // cell becomes an empty text (what the array held before is lost).
    void Redim(int ultimaColumna, int ultimaFila);
    // Keeps the cells that still fit (the original's ReDim Preserve).
    void RedimPreserve(int ultimaColumna, int ultimaFila);

    // Highest index of each dimension; -1 when the array is empty.
    int UBoundColumnas() const { return columnas_ - 1; }
    int UBoundFilas() const { return filas_ - 1; }
    bool Vacia() const { return columnas_ == 0 || filas_ == 0; }

    // A cell outside the array reads as an empty text; a write outside it is
    // lost rather than corrupting memory.
    QString& operator()(int columna, int fila);
    const QString& operator()(int columna, int fila) const;
    QString Celda(int columna, int fila) const { return (*this)(columna, fila); }

private:
    bool Dentro(int columna, int fila) const
    {
        return columna >= 0 && fila >= 0 && columna < columnas_ && fila < filas_;
    }
    int columnas_ = 0;
    int filas_ = 0;
    std::vector<QString> celdas_;
    QString descarte_;
};
