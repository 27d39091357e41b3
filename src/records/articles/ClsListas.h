#pragma once
// Price of one article in one price list, table LISTAS: the list's general
// price (customer "0") or the price agreed with one customer.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSLISTAS_COLUMNAS(X)             \
    X(ARTICULO, Texto, Articulo, "")      \
    X(CLIENTE, Texto, Cliente, "")        \
    X(LISTA, Texto, Lista, "")            \
    X(MONEDA, Texto, MONEDA, "L")         \
    X(INCLUYEIMP, Texto, INCLUYEIMP, "N") \
    X(PRECIO, Doble, Precio, 0)           \
    X(FECULTACT, Fecha, FECULTACT, 0.0)   \
    X(DESCTO, Simple, DESCTO, 0)

class ClsListas : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSLISTAS_COLUMNAS)

    ClsListas();
    static const Registros::Definicion& Definicion();

    bool Leer(const QString& IDArticulo = QString(), const QString& IDCliente = QString(),
              const QString& IDLista = QString(), bool MensajeInexistente = false, const QString& poClausula = QString());
    bool Existe(const QString& IDArticulo = QString(), const QString& IDCliente = QString(),
                const QString& IDLista = QString(), bool MensajeExistente = false);
    // Deletes every price matching the key parts given (or the object's);
    // without any part it refuses.
    bool Eliminar(const QString& IDArticulo = QString(), const QString& IDCliente = QString(),
                  const QString& IDLista = QString());
    // "A" all prices of an article, "C" of a customer, "L" of a list.
    bool EliminarPor(const QString& Opcion, const QString& IDClave);
    bool Grabar(const QString& Opcion, const QString& poClausula = QString()) override;

protected:
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
};
