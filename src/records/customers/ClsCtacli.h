#pragma once
// Customer current-account row, table CTACLI: the customer twin of the
// supplier account (head rows, application rows, balances kept on the head
// row), in local and foreign currency, with salesperson, real customer and
// commissions.
#include "records/suppliers/CuentaCorriente.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSCTACLI_COLUMNAS(X) \
    X(CLIENTE, Texto, Cliente, "")            \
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
    X(FECEMISION, Fecha, FecEmision, 0.0)     \
    X(FECVENC, Fecha, FECVENC, 0.0)           \
    X(VENDEDOR, Texto, Vendedor, "")          \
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
    X(NROREALCLI, Texto, NROREALCLI, "")      \
    X(REFERENCIA, Texto, REFERENCIA, "")      \
    X(ESTADOFCE, Texto, EstadoFCE, "")        \
    X(OPCIONFCE, Texto, OpcionFCE, "")        \
    X(XFILLER, Texto, XFILLER, "")            \
    X(COMISIONML, Doble, COMISIONML, 0)       \
    X(COMISIONME, Doble, COMISIONME, 0)

class ClsCtacli : public Registros::CuentaCorriente {
public:
    RIVI_COLUMNAS(CLSCTACLI_COLUMNAS)

    ClsCtacli();
    static const Registros::Definicion& Definicion();

    bool Leer(const QString& IDCliente = QString(), const QString& IDCabeza = QString(),
              const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
              const QString& IDCodaplicad = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    bool Existe(const QString& IDCliente = QString(), const QString& IDCabeza = QString(),
                const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                const QString& IDCodaplicad = QString(), bool MensajeExistente = false);
    // Clears the collection assignment of a head row.
    bool BlanqueoCobranza(const QString& IDCliente, const QString& IDCabeza, const QString& IDCodcabeza);
    // Writes the changed due date, salesperson, reference and spare text into
    // every row the object's voucher wrote.
    bool ActualizaVendedor();

protected:
    void AntesDeInsertar() override;
};
