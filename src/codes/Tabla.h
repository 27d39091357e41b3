#pragma once
// Two-dimensional arrays indexed (row, column), both from 0, in which rate
// grids, entry tables and amount tables travel between routines. Reads
// outside the bounds give the empty value; writes outside them are lost.
#include <QString>
#include <vector>

template <class T>
class Tabla {
public:
    Tabla() = default;
    Tabla(int ultimaFila, int ultimaColumna) { Redim(ultimaFila, ultimaColumna); }

    // Rows 0..ultimaFila, columns 0..ultimaColumna, every cell empty.
    void Redim(int ultimaFila, int ultimaColumna)
    {
        filas_ = ultimaFila < 0 ? 0 : ultimaFila + 1;
        columnas_ = ultimaColumna < 0 ? 0 : ultimaColumna + 1;
        celdas_.assign(static_cast<size_t>(filas_) * static_cast<size_t>(columnas_), T{});
    }
    // Every cell empty, bounds kept.
    void Vaciar() { celdas_.assign(celdas_.size(), T{}); }

    int UBoundFilas() const { return filas_ - 1; }
    int UBoundColumnas() const { return columnas_ - 1; }

    T& operator()(int fila, int columna)
    {
        if (!Dentro(fila, columna)) {
            descarte_ = T{};
            return descarte_;
        }
        return celdas_[static_cast<size_t>(fila) * columnas_ + columna];
    }
    const T& operator()(int fila, int columna) const
    {
        static const T vacio{};
        if (!Dentro(fila, columna)) return vacio;
        return celdas_[static_cast<size_t>(fila) * columnas_ + columna];
    }

private:
    bool Dentro(int fila, int columna) const
    {
        return fila >= 0 && columna >= 0 && fila < filas_ && columna < columnas_;
    }
    int filas_ = 0;
    int columnas_ = 0;
    std::vector<T> celdas_;
    T descarte_{};
};

using TablaTexto = Tabla<QString>;
using TablaImportes = Tabla<double>;
