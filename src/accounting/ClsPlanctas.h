#pragma once
// One fund account (cash or bank account of the funds module): a row of
// PLANCTAS. Its movements live in MOVFDOSI.
#include "records/engine/RegistroEntidad.h"

#define CLSPLANCTAS_COLUMNAS(X)                 \
    X(NROCUENTA, Texto, NroCuenta, "")          \
    X(TIPOCUENTA, Texto, TIPOCUENTA, "")        \
    X(NOMCUENTA, Texto, NOMCUENTA, "")          \
    X(CTCONTABLE, Texto, CTCONTABLE, "")        \
    X(CODMONEDA, Texto, CODMONEDA, "")          \
    X(GENCCOSTO, Texto, GENCCOSTO, "")          \
    X(MODELOCHEQ, Texto, MODELOCHEQ, "")        \
    X(EQUIVALENC, Texto, EQUIVALENC, "")        \
    X(IMPUTABLE, Texto, IMPUTABLE, "")          \
    X(CHKCCOSTO, Texto, CHKCCosto, "")          \
    X(DATANET, Texto, DATANET, "")              \
    X(FECALTA, FechaPos, FECALTA, 0.0)          \
    X(USUARIO, Texto, USUARIO, "")              \
    X(FECMODI, FechaPos, FECMODI, 0.0)          \
    X(USRMODI, Texto, USRMODI, "")              \
    X(GENANEGOC, Texto, GENANEGOC, "")          \
    X(CHKANEGOC, Texto, CHKANegoc, "")          \
    X(CTAEFE, Texto, CTAEFE, "")                \
    X(FILLER, Texto, FILLER, "")

class ClsPlanctas : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSPLANCTAS_COLUMNAS)

    ClsPlanctas();
    static const Registros::Definicion& Definicion();

    // A key "=" + text reads the account by its equivalence code.
    bool Leer(const QString& IDNroCuenta = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    bool Existe(const QString& IDNroCuenta = QString(), bool MensajeExistente = false);
    // Only the account row; callers check VerificarEliminacion first.
    bool Eliminar(const QString& IDNroCuenta = QString());
    // True when the account has no movements.
    bool VerificarEliminacion(const QString& IDNroCuenta = QString(), bool MensajeEliminacion = false);
    // Movements first, then the account; no transaction of its own.
    bool Renumerar(const QString& NroAnterior, const QString& NroNuevo = QString());

protected:
    void AntesDeInsertar() override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloLeer() const override { return QStringLiteral("Leyendo Ctas de Fondos"); }
};
