#pragma once
// Withholdings a customer applied to one of the company's vouchers, table
// CTACLIRETEN: one row per kind and jurisdiction, without stamps.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSCTACLIRETEN_COLUMNAS(X) \
    X(CLIENTE, Texto, Cliente, "")           \
    X(NROINTERNO, Texto, NROINTERNO, "")     \
    X(CODIGO, Texto, CODIGO, "")             \
    X(TIPO, Texto, TIPO, "")                 \
    X(JURISDICCION, Texto, Jurisdiccion, "") \
    X(FECRETEN, Fecha, FECRETEN, 0.0)        \
    X(NROOP, Texto, NROOP, "")               \
    X(IMPRETEN, Doble, IMPRETEN, 0)          \
    X(CARTA, Texto, Carta, "")               \
    X(REGIMEN, Texto, REGIMEN, "")           \
    X(ALICUOTA, Simple, Alicuota, 0)         \
    X(BASECALCULO, Doble, BaseCalculo, 0)    \
    X(COMPROBANTE, Texto, COMPROBANTE, "")   \
    X(CABEZA, Texto, Cabeza, "")             \
    X(CODCABEZA, Texto, CODCABEZA, "")

class ClsCtaclireten : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSCTACLIRETEN_COLUMNAS)

    ClsCtaclireten();
    static const Registros::Definicion& Definicion();

    bool Leer(const QString& IDCliente = QString(), const QString& IDNrointerno = QString(),
              const QString& IDCodigo = QString(), const QString& IDTipo = QString(),
              const QString& IDJurisdiccion = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    bool Existe(const QString& IDCliente = QString(), const QString& IDNrointerno = QString(),
                const QString& IDCodigo = QString(), const QString& IDTipo = QString(),
                const QString& IDJurisdiccion = QString(), bool MensajeExistente = false);
    // Every withholding of the voucher, whatever its kind and jurisdiction.
    bool Eliminar(const QString& IDCliente = QString(), const QString& IDNrointerno = QString(),
                  const QString& IDCodigo = QString());

protected:
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
};
