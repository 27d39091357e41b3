#pragma once
// What the supplier and customer e-mail lists share: one row per party and
// kind of document, all addresses of the kind in one text separated by ";".
// Columns: the party, TIPO and EMAIL, in that order.
#include "records/engine/RegistroEntidad.h"

namespace Registros {

struct ParametrosEmails {
    const char* parte;              // party column: "PROVEEDOR"
    const char* inexistente;        // start of the not-found text
    const char* existente;          // start of the found text
    bool errorConTituloCompleto;    // a failed save is reported under the statement's title
};

class EmailsPorTipo : public RegistroEntidad {
public:
    // CR LF, then CR, then LF become ";".
    static QString UnaLinea(QString texto);

    QString EMAIL() const { return LeeTexto(2); }
    // The list is kept on one line: line breaks become ";".
    void EMAIL(const QString& vData) { PoneTexto(2, UnaLinea(vData)); }
    QString TIPO() const { return LeeTexto(1); }
    void TIPO(const QString& vData) { PoneTexto(1, vData); }

    bool Leer(const QString& IDParte = QString(), const QString& IDTipo = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    bool Existe(const QString& IDParte = QString(), const QString& IDTipo = QString(), bool MensajeExistente = false);
    // An empty kind (argument and object) deletes every kind of the party.
    bool Eliminar(const QString& IDParte = QString(), const QString& IDTipo = QString());
    // The addresses of one kind, used as given; "" when there is no row.
    QString LeerEmail(const QString& IDParte, const QString& IDTipo);

protected:
    EmailsPorTipo(const Definicion& def, const ParametrosEmails& p) : RegistroEntidad(def), par_(&p) {}

    void DespuesDeLeerFila() override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloErrorGrabar(const QString& titulo) const override
    {
        return par_->errorConTituloCompleto ? titulo : Def().sustantivo;
    }

    const ParametrosEmails* par_;
};

} // namespace Registros
