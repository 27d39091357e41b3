/*
 * Asks the user to confirm a process through a message box, using standard Spanish texts when the
 * caller gives none. The three public functions differ only in those texts and share one helper
 * that fills the defaults, shows the box and returns its answer.
 */
#include "data/RutinasZebrioConfirmaciones.h"

#include "platform/Interfaz.h"

namespace RutinasZebrio {

namespace {
// Both texts are filled in place, so a caller reusing the same variables for a second question
// shows the first text again unless it clears them. The result is the raw MsgBox value, not a
// boolean, and has to be compared with the button constants.
int Confirma(QString& mensaje, QString& titulo, const QString& mensajeEstandar, const QString& tituloEstandar)
{
    if (mensaje.isEmpty()) mensaje = mensajeEstandar;
    if (titulo.isEmpty()) titulo = tituloEstandar;
    const int r = Interfaz::MsgBox(mensaje, Interfaz::vbYesNo + Interfaz::vbInformation + Interfaz::vbDefaultButton2,
                                   titulo);
    Interfaz::DoEvents();
    return r;
}
// Shared middle of the three messages; it ends in a blank because each caller continues the
// sentence with "antes de".
const QString Copia = QStringLiteral("Se recomienda hacer una copia de seguridad de la base de datos ");
} // namespace

int ConfirmaProceso(QString& mensaje, QString& titulo)
{
    return Confirma(mensaje, titulo,
                    QStringLiteral("Está seguro que desea Ejecutar este Proceso ?.\r\n\r\n") + Copia
                        + QStringLiteral("antes de Ejecutar este Proceso ya que la información será "
                                         "modificada o agregada y no podrá volver a su estado anterior."),
                    QStringLiteral("Proceso"));
}

int ConfirmaActualizacion(QString& mensaje, QString& titulo)
{
    return Confirma(mensaje, titulo,
                    QStringLiteral("Está seguro que desea Ejecutar el Proceso de Actualización ?.\r\n\r\n") + Copia
                        + QStringLiteral("antes de Ejecutar este Proceso ya que la información será "
                                         "actualizada y no podrá volver a su estado anterior."),
                    QStringLiteral("Actualización"));
}

int ConfirmaDepuracion(QString& mensaje, QString& titulo)
{
    return Confirma(mensaje, titulo,
                    QStringLiteral("Está seguro que desea Depurar ?.\r\n\r\n"
                                   "Si ejecuta el proceso de Depuración no podrá "
                                   "emitir los listados correspondientes ya que la "
                                   "información será Eliminada de la base de datos.\r\n\r\n")
                        + Copia
                        + QStringLiteral("antes de ejecutar el proceso de Depuración ya que la información será "
                                         "eliminada y no podrá recurrir a ella."),
                    QStringLiteral("Depuración"));
}

} // namespace RutinasZebrio
