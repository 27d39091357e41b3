/*
 * Sizes a text matrix and reaches its cells, which lie row after row in a single vector.
 */
#include "codes/MatrizTexto.h"

void MatrizTexto::Redim(int ultimaColumna, int ultimaFila)
{
    // The arguments are highest indexes, so 0 means one column and a negative value means none.
    columnas_ = ultimaColumna < 0 ? 0 : ultimaColumna + 1;
    filas_ = ultimaFila < 0 ? 0 : ultimaFila + 1;
    celdas_.assign(static_cast<size_t>(columnas_) * static_cast<size_t>(filas_), QString());
}

void MatrizTexto::RedimPreserve(int ultimaColumna, int ultimaFila)
{
    MatrizTexto nueva(ultimaColumna, ultimaFila);
    for (int c = 0; c < columnas_ && c < nueva.columnas_; ++c)
        for (int f = 0; f < filas_ && f < nueva.filas_; ++f)
            nueva(c, f) = (*this)(c, f);
    columnas_ = nueva.columnas_;
    filas_ = nueva.filas_;
    celdas_ = std::move(nueva.celdas_);
}

QString& MatrizTexto::operator()(int columna, int fila)
{
    if (!Dentro(columna, fila)) {
        // The spare cell is emptied each time, so a value written outside earlier is not read
        // back.
        descarte_.clear();
        return descarte_;
    }
    // With 3 columns, column 1 of row 2 is cell 2 * 3 + 1 = 7.
    return celdas_[static_cast<size_t>(fila) * columnas_ + columna];
}

const QString& MatrizTexto::operator()(int columna, int fila) const
{
    static const QString vacio;
    if (!Dentro(columna, fila)) return vacio;
    return celdas_[static_cast<size_t>(fila) * columnas_ + columna];
}
