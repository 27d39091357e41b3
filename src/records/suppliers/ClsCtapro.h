#pragma once
// Supplier current-account row, table CTAPRO: a head row per voucher that
// opens an amount and an application row per voucher applied to it. The head
// row holds the open balances, recomputed after every change of its rows.
#include "records/suppliers/RegistroEntidad.h"

class ClsCtapro : public Registros::RegistroEntidad {
public:
    enum Columna : int {
        cPROVEEDOR,
        cCABEZA,
        cCODCABEZA,
        cAPLICADO,
        cCODAPLICAD,
        cNROINTERNO,
        cLETRA,
        cNROREAL,
        cCONDCOMPRA,
        cMONEDAORIG,
        cMONEDACAB,
        cFECCONTAB,
        cFECEMISION,
        cFECVENC,
        cSIGNO,
        cSIGNOSALDO,
        cTOTALML,
        cSALDOML,
        cTOTALME,
        cSALDOME,
        cCOTIZACION,
        cRAZSOCIAL,
        cUSOINTERNO,
        cFECALTA,
        cUSUARIO,
        cFECMOD,
        cUSRMOD,
        cFECTRANS,
        cFECANULACION,
        cUSRANULACION,
        cREFERENCIA,
        cCOTIZACIONT,
        cTOTALMT,
        cSALDOMT,
        cESTADOFCE,
        cOPCIONFCE,
        cXFILLER,
        cCantidad
    };

    ClsCtapro();
    static const Registros::Definicion& Definicion();

    RIVI_TEXTO(Proveedor, cPROVEEDOR)
    RIVI_TEXTO(Cabeza, cCABEZA)
    RIVI_TEXTO(CODCABEZA, cCODCABEZA)
    RIVI_TEXTO(APLICADO, cAPLICADO)
    RIVI_TEXTO(CODAPLICAD, cCODAPLICAD)
    RIVI_TEXTO(NROINTERNO, cNROINTERNO)
    RIVI_TEXTO(LETRA, cLETRA)
    RIVI_TEXTO(NROREAL, cNROREAL)
    RIVI_TEXTO(CONDCOMPRA, cCONDCOMPRA)
    RIVI_TEXTO(MONEDAORIG, cMONEDAORIG)
    RIVI_TEXTO(MONEDACAB, cMONEDACAB)
    RIVI_FECHA(FECCONTAB, cFECCONTAB)
    RIVI_FECHA(FecEmision, cFECEMISION)
    RIVI_FECHA(FECVENC, cFECVENC)
    RIVI_ENTERO(SIGNO, cSIGNO)
    RIVI_ENTERO(SIGNOSALDO, cSIGNOSALDO)
    RIVI_DOBLE(TOTALML, cTOTALML)
    RIVI_DOBLE(SALDOML, cSALDOML)
    RIVI_DOBLE(TOTALME, cTOTALME)
    RIVI_DOBLE(SALDOME, cSALDOME)
    RIVI_DOBLE(Cotizacion, cCOTIZACION)
    RIVI_TEXTO(RAZSOCIAL, cRAZSOCIAL)
    RIVI_TEXTO(USOINTERNO, cUSOINTERNO)
    RIVI_FECHA(FECALTA, cFECALTA)
    RIVI_TEXTO(USUARIO, cUSUARIO)
    RIVI_FECHA(FECMOD, cFECMOD)
    RIVI_TEXTO(USRMOD, cUSRMOD)
    RIVI_FECHA(FECTRANS, cFECTRANS)
    RIVI_FECHA(FECANULACION, cFECANULACION)
    RIVI_TEXTO(USRANULACION, cUSRANULACION)
    RIVI_TEXTO(REFERENCIA, cREFERENCIA)
    RIVI_DOBLE(Cotizaciont, cCOTIZACIONT)
    RIVI_DOBLE(TOTALMT, cTOTALMT)
    RIVI_DOBLE(SALDOMT, cSALDOMT)
    RIVI_TEXTO(EstadoFCE, cESTADOFCE)
    RIVI_TEXTO(OpcionFCE, cOPCIONFCE)
    RIVI_TEXTO(XFILLER, cXFILLER)

    bool Leer(const QString& IDProveedor = QString(), const QString& IDCabeza = QString(),
              const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
              const QString& IDCodaplicad = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // The first row written by a voucher.
    bool LeerPorInterno(const QString& IDProveedor = QString(), const QString& IDNumeroInterno = QString(),
                        const QString& IDCodigo = QString(), bool MensajeInexistente = false);
    bool Existe(const QString& IDProveedor = QString(), const QString& IDCabeza = QString(),
                const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                const QString& IDCodaplicad = QString(), bool MensajeExistente = false);
    bool Eliminar(const QString& IDProveedor = QString(), const QString& IDCabeza = QString(),
                  const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                  const QString& IDCodaplicad = QString());
    // Cancels one row: zero amounts and signs; an application row's head is
    // recomputed.
    bool Anular(const QString& IDProveedor = QString(), const QString& IDCabeza = QString(),
                const QString& IDCodcabeza = QString(), const QString& IDAplicado = QString(),
                const QString& IDCodaplicad = QString());
    // Recomputes the open balances of one head row from all rows of the head.
    bool ActualizarSaldo(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza);
    // Copies the head voucher's currency into every row of the head.
    bool ActualizarMonedaCab(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza);

    // APLICADO made only of zeros (an empty one too).
    static bool EsCabeza(const QString& aplicado);

protected:
    void AntesDeInsertar() override;
    void AntesDeActualizar() override;
    bool SeguirSinCambios() const override { return true; }
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList&) const override { return QStringLiteral("Movimiento Inexistente."); }
    QString TextoExistente(const QStringList&) const override { return QStringLiteral("Movimiento Existente."); }
    QString TituloClausula() const override { return QStringLiteral("Cuenta Corriente"); }
};
