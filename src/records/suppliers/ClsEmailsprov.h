#pragma once
// Supplier e-mail addresses by kind of document, table EMAILSPROV: all the
// addresses of one kind in one text, separated by ";".
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSEMAILSPROV_COLUMNAS(X) \
    X(PROVEEDOR, Texto, Proveedor, "") \
    X(TIPO, Texto, TIPO, "")           \
    X(EMAIL, TextoPropio, EMAIL, "")

class ClsEmailsprov : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSEMAILSPROV_COLUMNAS)

    ClsEmailsprov();
    static const Registros::Definicion& Definicion();

    QString EMAIL() const { return LeeTexto(cEMAIL); }
    // The list is kept on one line: line breaks become ";".
    void EMAIL(const QString& vData);

    bool Leer(const QString& IDProveedor = QString(), const QString& IDTipo = QString(),
              bool MensajeInexistente = false, const QString& poClausula = QString());
    bool Existe(const QString& IDProveedor = QString(), const QString& IDTipo = QString(),
                bool MensajeExistente = false);
    // An empty kind (argument and object) deletes every kind of the supplier.
    bool Eliminar(const QString& IDProveedor = QString(), const QString& IDTipo = QString());
    // The addresses of one kind, used as given; "" when there is no row.
    QString LeerEmail(const QString& IDProveedor, const QString& IDTipo);

    // CR LF, then CR, then LF become ";".
    static QString UnaLinea(QString texto);

protected:
    void DespuesDeLeerFila() override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloErrorGrabar(const QString&) const override { return QStringLiteral("Emails Proveedor"); }
};
