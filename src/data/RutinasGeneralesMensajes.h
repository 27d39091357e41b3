#pragma once
// Action notifications (by mail, internal message or both, as the parameter
// table says) and the one writer of new internal messages. Both act only
// while security is on.
#include <QString>

namespace RutinasGenerales {

void NotificaAccion(const QString& codigoAccion, const QString& textoExtra);
void EnviaMensajeInterno(const QString& asunto, const QString& texto, const QString& prioridad,
                         const QString& tarea, const QString& destinatarios);

} // namespace RutinasGenerales
