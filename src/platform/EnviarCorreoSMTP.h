#pragma once
// The maker's mail component, as a layer of ours on the SMTP client: the
// caller writes its properties, calls EnviarCorreo and reads ErrNumero,
// ErrDescripcion and ErrLineaProceso. It always requires TLS.
#include <QString>

namespace ZozeZadiziZud {

class EnviarCorreoSMTP {
public:
    QString ServidorSMTP, USUARIO, Password, Puerto;
    bool SSL = false, TLS = true, CtaGenerica = false;
    QString DE, DominioCorreo;
    QString Envia, EnviaNombre;
    QString PARA;        // the system's recipient list ("CC:", "CCO:", trailing "@")
    QString Adjuntos;    // paths separated by ";"
    QString Asunto, Cuerpo, PRIORIDAD;

    void EnviarCorreo();
    qint32 ErrNumero = 0;
    QString ErrDescripcion;
    QString ErrLineaProceso;
};

} // namespace ZozeZadiziZud
