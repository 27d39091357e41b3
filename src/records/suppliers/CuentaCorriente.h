#pragma once
// What the supplier and customer current accounts share: head rows that open
// an amount and application rows applied to them, the open balances kept on
// the head row and the head currency copied into every row of the head. The
// table, the party column and the amount sets are parameters.
#include "records/engine/RegistroEntidad.h"

#include <vector>

namespace Registros {

struct ParametrosCuenta {
    const char* tabla;      // "CTAPRO"
    const char* parte;      // party column: "PROVEEDOR"
    // Amount sets in balance order: total column and its open-balance column.
    std::vector<std::pair<const char*, const char*>> importes;
    // The not-found and found boxes name the row's key after this text; a
    // null one shows only "Movimiento Inexistente." / "Movimiento Existente.".
    const char* nombreEnMensajes = nullptr;
};

class CuentaCorriente : public RegistroEntidad {
public:
    // APLICADO made only of zeros (an empty one too).
    static bool EsCabeza(const QString& aplicado);

    // The first row written by a voucher.
    bool LeerPorInterno(const QString& IDParte = QString(), const QString& IDNumeroInterno = QString(),
                        const QString& IDCodigo = QString(), bool MensajeInexistente = false);
    bool Eliminar(const QString& IDParte = QString(), const QString& IDCabeza = QString(),
                  const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                  const QString& IDCodaplicad = QString());
    // Cancels one row: zero amounts and signs; an application row's head is
    // recomputed.
    bool Anular(const QString& IDParte = QString(), const QString& IDCabeza = QString(),
                const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                const QString& IDCodaplicad = QString());
    // Recomputes the open balances of one head row from all rows of the head.
    bool ActualizarSaldo(const QString& IDParte, const QString& IDCabeza, const QString& IDCodcabeza);
    // Copies the head voucher's currency into every row of the head.
    bool ActualizarMonedaCab(const QString& IDParte, const QString& IDCabeza, const QString& IDCodcabeza);

protected:
    CuentaCorriente(const Definicion& def, const ParametrosCuenta& p);

    void AntesDeInsertar() override;
    void AntesDeActualizar() override;
    bool SeguirSinCambios() const override { return true; }
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloClausula() const override { return QStringLiteral("Cuenta Corriente"); }

    // " WHERE PARTE = p AND CABEZA = h AND CODCABEZA = hc"
    QString CondicionCabeza(const QString& parte, const QString& cabeza, const QString& codCabeza) const;
    // " AND APLICADO = '000…' AND CODAPLICAD = hc": the head row of the head
    QString CondicionFilaCabeza(const QString& cabeza, const QString& codCabeza) const;

    const ParametrosCuenta* par_;
    // columns by role
    int iParte_, iCabeza_, iCodCabeza_, iAplicado_, iCodAplicad_, iNroInterno_, iMonedaOrig_, iMonedaCab_, iSigno_,
        iSignoSaldo_;
    std::vector<std::pair<int, int>> iImportes_;
};

} // namespace Registros
