#pragma once
// Stock of one article in one deposit, for one location, customs dispatch and
// lot, table STOCKS. Rows are made and changed only by ActualizarStock, which
// applies one movement item; an empty dispatch, lot or location is NULL.
#include "records/engine/RegistroEntidad.h"

class ClsItitems;

// The columns: X(column, kind, property, default).
#define CLSSTOCK_COLUMNAS(X)                   \
    X(IDSTOCK, Largo, IDSTOCK, 0)              \
    X(ARTICULO, Texto, Articulo, "")           \
    X(DEPOSITO, Texto, Deposito, "")           \
    X(DESPACHO, Texto, Despacho, "")           \
    X(PARTIDA, Texto, Partida, "")             \
    X(UBICACION, Texto, Ubicacion, "")         \
    X(UNIDADES, Doble, UNIDADES, 0)            \
    X(BULTOS, Doble, BULTOS, 0)                \
    X(TALLE00, DoblePropio, TALLE00, 0)        \
    X(TALLE01, DoblePropio, TALLE01, 0)        \
    X(TALLE02, DoblePropio, TALLE02, 0)        \
    X(TALLE03, DoblePropio, TALLE03, 0)        \
    X(TALLE04, DoblePropio, TALLE04, 0)        \
    X(TALLE05, DoblePropio, TALLE05, 0)        \
    X(TALLE06, DoblePropio, TALLE06, 0)        \
    X(TALLE07, DoblePropio, TALLE07, 0)        \
    X(TALLE08, DoblePropio, TALLE08, 0)        \
    X(TALLE09, DoblePropio, TALLE09, 0)        \
    X(TALLE10, DoblePropio, TALLE10, 0)        \
    X(TALLE11, DoblePropio, TALLE11, 0)        \
    X(TALLE12, DoblePropio, TALLE12, 0)        \
    X(TALLE13, DoblePropio, TALLE13, 0)        \
    X(TALLE14, DoblePropio, TALLE14, 0)

class ClsStock : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSSTOCK_COLUMNAS)

    ClsStock();
    static const Registros::Definicion& Definicion();

    // Units of size Index (0 to 14); an index outside them reads 0 and is not stored.
    double Talle(int Index) const;
    void Talle(int Index, double vData);

    bool Leer(const QString& IDArticulo = QString(), const QString& IDDeposito = QString(),
              const QString& IDUbicacion = QString(), const QString& IDDespacho = QString(),
              const QString& IDPartida = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // On success IDSTOCK holds the row's key.
    bool Existe(const QString& IDArticulo = QString(), const QString& IDDeposito = QString(),
                const QString& IDUbicacion = QString(), const QString& IDDespacho = QString(),
                const QString& IDPartida = QString(), bool MensajeExistente = false);
    // "A" applies the item to its row, any other option takes it back.
    bool ActualizarStock(const QString& Opcion, ClsItitems& TBi, int DecimalesBultos, int DecimalesUnidades);

private:
    QString Condicion(const QString& a, const QString& d, const QString& u, const QString& de, const QString& p) const;
};
