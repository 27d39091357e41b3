/*
 * Declares the record class for rows of CTAPRO together with the column list it is built from. The
 * list is an X-macro that RIVI_COLUMNAS expands inside the class, so the members follow the list
 * and are not written out by hand. One row is addressed by five values, the supplier, the head's
 * number and code, and the applied voucher's number and code, which Leer and Existe take in that
 * order.
 */
#pragma once
// Supplier current-account row, table CTAPRO: a head row per voucher that
// opens an amount and an application row per voucher applied to it. The head
// row holds the open balances, recomputed after every change of its rows.
#include "records/suppliers/CuentaCorriente.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSCTAPRO_COLUMNAS(X) \
    X(PROVEEDOR, Texto, Proveedor, "")        \
    X(CABEZA, Texto, Cabeza, "")              \
    X(CODCABEZA, Texto, CODCABEZA, "")        \
    X(APLICADO, Texto, APLICADO, "")          \
    X(CODAPLICAD, Texto, CODAPLICAD, "")      \
    X(NROINTERNO, Texto, NROINTERNO, "")      \
    X(LETRA, Texto, LETRA, "A")               \
    X(NROREAL, Texto, NROREAL, "")            \
    X(CONDCOMPRA, Texto, CONDCOMPRA, "")      \
    X(MONEDAORIG, Texto, MONEDAORIG, "L")     \
    X(MONEDACAB, Texto, MONEDACAB, "L")       \
    X(FECCONTAB, Fecha, FECCONTAB, 0.0)       \
    X(FECEMISION, Fecha, FecEmision, 0.0)     \
    X(FECVENC, Fecha, FECVENC, 0.0)           \
    X(SIGNO, Entero, SIGNO, 1)                \
    X(SIGNOSALDO, Entero, SIGNOSALDO, 1)      \
    X(TOTALML, Doble, TOTALML, 0)             \
    X(SALDOML, Doble, SALDOML, 0)             \
    X(TOTALME, Doble, TOTALME, 0)             \
    X(SALDOME, Doble, SALDOME, 0)             \
    X(COTIZACION, Doble, Cotizacion, 0)       \
    X(RAZSOCIAL, Texto, RAZSOCIAL, "")        \
    X(USOINTERNO, Texto, USOINTERNO, "")      \
    X(FECALTA, Fecha, FECALTA, 0.0)           \
    X(USUARIO, Texto, USUARIO, "")            \
    X(FECMOD, Fecha, FECMOD, 0.0)             \
    X(USRMOD, Texto, USRMOD, "")              \
    X(FECTRANS, Fecha, FECTRANS, 0.0)         \
    X(FECANULACION, Fecha, FECANULACION, 0.0) \
    X(USRANULACION, Texto, USRANULACION, "")  \
    X(REFERENCIA, Texto, REFERENCIA, "")      \
    X(COTIZACIONT, Doble, Cotizaciont, 0)     \
    X(TOTALMT, Doble, TOTALMT, 0)             \
    X(SALDOMT, Doble, SALDOMT, 0)             \
    X(ESTADOFCE, Texto, EstadoFCE, "")        \
    X(OPCIONFCE, Texto, OpcionFCE, "")        \
    X(XFILLER, Texto, XFILLER, "")

// Column and property names can differ: the column FECEMISION is reached through FecEmision and
// ESTADOFCE through EstadoFCE. SQL text needs the first form, C++ callers the second.
class ClsCtapro : public Registros::CuentaCorriente {
public:
    // The order of the list is significant, because it is also the insert order. Move an entry
    // only together with whatever counts on that order.
    RIVI_COLUMNAS(CLSCTAPRO_COLUMNAS)

    ClsCtapro();
    static const Registros::Definicion& Definicion();

    // A caller with its own poClausula must still pass the five keys and the flag before it, since
    // C++ fills default arguments only from the right.
    bool Leer(const QString& IDProveedor = QString(), const QString& IDCabeza = QString(),
              const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
              const QString& IDCodaplicad = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // The keys come in the same order as in Leer, but there is no clause argument, so the test is
    // by key alone.
    bool Existe(const QString& IDProveedor = QString(), const QString& IDCabeza = QString(),
                const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                const QString& IDCodaplicad = QString(), bool MensajeExistente = false);
};
