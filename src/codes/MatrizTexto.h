#pragma once
// Two-dimensional arrays indexed (column, row), both from 0: the shape in
// which code tables, grid arrays and rate tables travel between routines.
#include <QString>
#include <vector>

template <class T>
class Matriz {
public:
    Matriz() = default;
    Matriz(int ultimaColumna, int ultimaFila) { Redim(ultimaColumna, ultimaFila); }

    // Re-dimensions to columns 0..ultimaColumna and rows 0..ultimaFila; every
    // cell takes the empty value (what the array held before is lost).
    void Redim(int ultimaColumna, int ultimaFila)
    {
        columnas_ = ultimaColumna < 0 ? 0 : ultimaColumna + 1;
        filas_ = ultimaFila < 0 ? 0 : ultimaFila + 1;
        celdas_.assign(static_cast<size_t>(columnas_) * static_cast<size_t>(filas_), T{});
    }
    // Keeps the cells that still fit (the original's ReDim Preserve).
    void RedimPreserve(int ultimaColumna, int ultimaFila)
    {
        Matriz nueva(ultimaColumna, ultimaFila);
        for (int c = 0; c < columnas_ && c < nueva.columnas_; ++c)
            for (int f = 0; f < filas_ && f < nueva.filas_; ++f) nueva(c, f) = (*this)(c, f);
        *this = std::move(nueva);
    }

    // Highest index of each dimension; -1 when the array is empty.
    int UBoundColumnas() const { return columnas_ - 1; }
    int UBoundFilas() const { return filas_ - 1; }
    bool Vacia() const { return columnas_ == 0 || filas_ == 0; }

    // A cell outside the array reads as the empty value; a write outside it
    // is lost rather than corrupting memory.
    T& operator()(int columna, int fila)
    {
        if (!Dentro(columna, fila)) {
            descarte_ = T{};
            return descarte_;
        }
        return celdas_[static_cast<size_t>(fila) * columnas_ + columna];
    }
    const T& operator()(int columna, int fila) const
    {
        static const T vacio{};
        if (!Dentro(columna, fila)) return vacio;
        return celdas_[static_cast<size_t>(fila) * columnas_ + columna];
    }
    T Celda(int columna, int fila) const { return (*this)(columna, fila); }

private:
    bool Dentro(int columna, int fila) const
    {
        return columna >= 0 && fila >= 0 && columna < columnas_ && fila < filas_;
    }
    int columnas_ = 0;
    int filas_ = 0;
    std::vector<T> celdas_;
    T descarte_{};
};

using MatrizTexto = Matriz<QString>;
using MatrizNumeros = Matriz<double>;
