#pragma once
// Supplier-article relation, table RPAITEMS: the last purchase of an article
// from a supplier. The key SECUENCIA is given by the database.
#include "records/suppliers/RegistroEntidad.h"

class ClsRpaitems : public Registros::RegistroEntidad {
public:
    enum Columna : int {
        cSECUENCIA,
        cPROVEEDOR,
        cARTICULO,
        cFECULTCPRA,
        cPRECIO,
        cCANULTCPRA,
        cMONEDA,
        cCantidad
    };

    ClsRpaitems();
    static const Registros::Definicion& Definicion();

    qint32 SECUENCIA() const { return LeeLargo(cSECUENCIA); }
    RIVI_TEXTO(Proveedor, cPROVEEDOR)
    RIVI_TEXTO(Articulo, cARTICULO)
    RIVI_FECHA(FECULTCPRA, cFECULTCPRA)
    RIVI_DOBLE(Precio, cPRECIO)
    RIVI_DOBLE(CANULTCPRA, cCANULTCPRA)
    RIVI_TEXTO(MONEDA, cMONEDA)

    // The numeric key is used as passed, 0 included.
    bool Leer(qint32 IDSecuencia, bool MensajeInexistente = false, const QString& poClausula = QString());
    bool Existe(qint32 IDSecuencia, bool MensajeExistente = false);
    // Whether at least one relation joins the article and the supplier.
    bool ExisteArtProv(const QString& IDArticulo, const QString& IDProveedor);
    bool Eliminar(qint32 IDSecuencia);

protected:
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
};
