#pragma once
// Supplier-article relation, table RPAITEMS: the last purchase of an article
// from a supplier. The key SECUENCIA is given by the database.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSRPAITEMS_COLUMNAS(X) \
    X(SECUENCIA, LargoPropio, SECUENCIA, 0) \
    X(PROVEEDOR, Texto, Proveedor, "")      \
    X(ARTICULO, Texto, Articulo, "")        \
    X(FECULTCPRA, Fecha, FECULTCPRA, 0.0)   \
    X(PRECIO, Doble, Precio, 0)             \
    X(CANULTCPRA, Doble, CANULTCPRA, 0)     \
    X(MONEDA, Texto, MONEDA, "")

class ClsRpaitems : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSRPAITEMS_COLUMNAS)

    ClsRpaitems();
    static const Registros::Definicion& Definicion();

    qint32 SECUENCIA() const { return LeeLargo(cSECUENCIA); }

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
