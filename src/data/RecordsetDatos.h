#pragma once
// Internal state of a Recordset, shared by Recordset.cpp and clsConexion.cpp.
#include "data/Recordset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>
#include <vector>

struct Recordset::Datos {
    bool abierto = false;
    int cursor = 3;
    QString fuente;            // the statement sent (see Fuente())
    // A read through a kept statement gives its text only when asked.
    std::function<QString()> fuenteDiferida;
    const QString& Fuente()
    {
        if (fuenteDiferida) {
            fuente = fuenteDiferida();
            fuenteDiferida = nullptr;
        }
        return fuente;
    }
    QStringList nombres;
    // per column: 0 plain, 1 date-only, 2 date and time (SQLite text dates)
    std::vector<int> clasesFecha;
    bool sqlite = false;

    // static, keyset, dynamic: all rows
    std::vector<std::vector<QVariant>> filas;
    int pos = -1;

    // forward-only: the live query and its current row
    bool adelante = false;
    std::unique_ptr<QSqlQuery> consulta;
    std::vector<QVariant> actual;
    bool finAdelante = true;
    bool vacioAdelante = true;
    int posAdelante = -1;

    // editing
    int modoEdicion = 0;
    std::vector<QVariant> originales, valores;
    std::vector<bool> cambiados;

    const std::vector<QVariant>* FilaActual() const
    {
        if (!abierto) return nullptr;
        if (adelante) return finAdelante ? nullptr : &actual;
        if (pos < 0 || pos >= int(filas.size())) return nullptr;
        return &filas[pos];
    }

    // Reads the columns of the query into a row, converting SQLite text dates.
    std::vector<QVariant> LeerFila(const QSqlQuery& q) const;
    void Siguiente();
    void Reejecutar();
};
