/*
 * Tells other users about an action, by mail, by internal message or by both. NotificaAccion finds
 * the description of the action, reads two parameter rows through Funcion to learn the channel and
 * the recipients, builds one body and hands it to the channels chosen. EnviaMensajeInterno can
 * also be called on its own: it sorts a recipient list separated by semicolons into three kinds
 * and saves a ClsMensajes record. Both leave the current user out of the recipients and stop
 * quietly when there is nothing to send.
 */
#include "data/RutinasGeneralesMensajes.h"

#include "data/ClsMensajes.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QDateTime>

namespace RutinasGenerales {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// FUNCION of a parameter row, padded to 100 characters; empty when missing.
QString Funcion(const QString& clave)
{
    using namespace ConstantesInicio;
    Recordset rs;
    QString f;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM ") + TablaParametros
                                                 + QStringLiteral(" WHERE CLAVE = ") + RutinasBaseDatos::Comillas(clave),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)
        && !rs.Eof())
        f = rs.Field(0).toString();
    rs.Close();
    // Callers read flags at fixed positions up to 100, so a short value has to be padded. An empty
    // one stays empty.
    return f.isEmpty() ? f : Vb::Fijo(f, 100);
}

} // namespace

void NotificaAccion(const QString& codigoAccion, const QString& textoExtra)
{
    using namespace ConstantesInicio;
    if (!SeguridadActiva) return;
    QString descripcion;
    for (const auto& fila : TablaOpciones) {
        // A blank code matches no row, so blank entries of TablaOpciones cannot lend their
        // description.
        if (Vb::Trim(fila[0]) == Vb::Trim(codigoAccion) && !Vb::Trim(fila[0]).isEmpty()) {
            descripcion = fila[1];
            break;
        }
    }
    if (Vb::Trim(descripcion).isEmpty()) return;
    descripcion = Vb::Trim(descripcion);

    // Position 51 of this general row picks the channel: "S" for mail, "M" for an internal
    // message, "A" for both. Any other value turns notifications off.
    const QString modo = Vb::Trim(Vb::Mid(Funcion(CodigoSistema + QStringLiteral("1710000000")), 51, 1));
    if (modo != QLatin1String("S") && modo != QLatin1String("M") && modo != QLatin1String("A")) return;
    const QString accion = Funcion(CodigoSistema + QStringLiteral("171") + Vb::Trim(codigoAccion));
    // In the row of the action, positions 1 to 98 hold the recipients, 99 the task flag and 100
    // the priority.
    const QString destinatarios = Vb::Trim(Vb::Mid(accion, 1, 98));
    if (destinatarios.isEmpty()) return;
    const QString tarea = Vb::Trim(Vb::Mid(accion, 99, 1)) == QLatin1String("S") ? QStringLiteral("Si") : QStringLiteral("No");
    // The last character is position 100 only because Funcion pads the row; a blank there becomes
    // priority "3".
    QString prioridad = Vb::Trim(Vb::Right(accion, 1));
    if (prioridad.isEmpty()) prioridad = QStringLiteral("3");

    QString cuerpo;
    if (!textoExtra.isEmpty()) cuerpo += textoExtra + CrLf + CrLf;
    cuerpo += QStringLiteral("Fecha y Hora: ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + CrLf;
    cuerpo += QStringLiteral("Empresa: ") + Vb::Trim(Types::ParametrosEmpresa.NombreEmpresa) + CrLf;
    cuerpo += QStringLiteral("Aplicación: ") + Vb::Trim(TituloSistema) + CrLf;
    cuerpo += QStringLiteral("Usuario del sistema: ") + Vb::Trim(UsuarioActual.Codigo) + QStringLiteral("- ")
              + Vb::Trim(UsuarioActual.Nombre) + CrLf;
    cuerpo += QStringLiteral("Usuario de Windows: ") + UsuarioWindowsSesion + CrLf;
    cuerpo += QStringLiteral("Computadora: ") + NombreComputadoraSesion + CrLf;
    cuerpo += QStringLiteral("Código de acción: ") + codigoAccion + CrLf;
    cuerpo += QStringLiteral("Descripción de la acción: ") + descripcion;

    if (modo == QLatin1String("M") || modo == QLatin1String("A"))
        EnviaMensajeInterno(descripcion, cuerpo, prioridad, tarea, destinatarios);
    if (modo == QLatin1String("S") || modo == QLatin1String("A")) {
        const QString remitente = Vb::Trim(UsuarioActual.EMail);
        QStringList lista;
        for (QString e : destinatarios.split(QLatin1Char(';'))) {
            // An entry without "@" is taken as a user code and turned into a mail address; one
            // that gives no address is dropped.
            if (!Vb::Trim(e).isEmpty() && !e.contains(QLatin1Char('@'))) e = MailUsuario(Vb::Trim(e));
            if (Vb::Trim(e).isEmpty()) continue;
            // Comparing only the tail, without regard to case, also catches the sender's own
            // address when a mark such as "CC:" stands before it.
            if (!remitente.isEmpty() && Vb::Right(Vb::Trim(e), static_cast<int>(remitente.size())).compare(remitente, Qt::CaseInsensitive) == 0)
                continue;
            lista << Vb::Trim(e);
        }
        QString resultado;
        // The text returned in resultado is not looked at, so a mail failure does not reach the
        // caller of NotificaAccion.
        EnviaMailSMTP(remitente, lista.join(QLatin1Char(';')), descripcion, cuerpo, prioridad, resultado, QString());
    }
}

void EnviaMensajeInterno(const QString& asunto, const QString& texto, const QString& prioridad,
                         const QString& tarea, const QString& destinatarios)
{
    using namespace ConstantesInicio;
    if (!ConexionGestion) return;
    QStringList para, cc, cco;
    const QString propio = Vb::Trim(UsuarioActual.Codigo);
    for (const QString& crudo : destinatarios.split(QLatin1Char(';'))) {
        QString e = Vb::Trim(crudo);
        if (e.isEmpty()) continue;
        QStringList* destino = &para;
        // The mark is stripped and chooses the list, so "CC:ANA" puts ANA among the copies. An
        // entry without a mark goes to para, the same as one with "PARA:".
        if (e.startsWith(QLatin1String("CC:"), Qt::CaseInsensitive)) {
            destino = &cc;
            e = Vb::Trim(e.mid(3));
        } else if (e.startsWith(QLatin1String("CCO:"), Qt::CaseInsensitive)) {
            destino = &cco;
            e = Vb::Trim(e.mid(4));
        } else if (e.startsWith(QLatin1String("PARA:"), Qt::CaseInsensitive)) {
            e = Vb::Trim(e.mid(5));
        }
        // Only user codes of up to 8 characters pass. Mail addresses are skipped here, since the
        // same recipient text may serve both channels.
        if (e.isEmpty() || e.compare(propio, Qt::CaseInsensitive) == 0 || e.contains(QLatin1Char('@')) || e.size() > 8)
            continue;
        *destino << e;
    }
    if (para.isEmpty() && cc.isEmpty() && cco.isEmpty()) return;

    ClsMensajes m;
    m.SetConexionActiva(ConexionGestion);
    m.Fecha = Vb::Ahora();
    m.Asunto = asunto;
    m.NOTA = texto;
    // "2" is high and "4" is low; anything else, including the default "3", is normal.
    m.PRIORIDAD = prioridad == QLatin1String("2")   ? QStringLiteral("Alta")
                  : prioridad == QLatin1String("4") ? QStringLiteral("Baja")
                                                    : QStringLiteral("Normal");
    m.CumplirTarea = tarea;
    m.DE = propio;
    // The index runs on across the three lists, so the slots fill without gaps: para first, then
    // cc, then cco. MaximoDestinatarios is the last index used, and recipients beyond it are left
    // out.
    int i = 0;
    for (const auto& [lista, destino] : {std::pair<const QStringList&, QString>{para, QStringLiteral("Para")},
                                         {cc, QStringLiteral("CC")}, {cco, QStringLiteral("CCO")}}) {
        for (const QString& d : lista) {
            if (i > ClsMensajes::MaximoDestinatarios) break;
            m.DESTINO[i] = destino;
            m.DESTINATARIO[i] = d;
            ++i;
        }
    }
    // Inside a transaction opened by someone else the message is only saved, which leaves the
    // commit or rollback to whoever opened it.
    if (ConexionGestion->TransaccionEnCurso()) {
        m.Grabar(QStringLiteral("I"));
        return;
    }
    RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"));
    const bool ok = m.Grabar(QStringLiteral("I"));
    // With no transaction open, this one belongs to the function and is closed on both outcomes,
    // by commit if Grabar succeeded and by rollback if not.
    RutinasBaseDatos::Transaccion(ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"));
}

} // namespace RutinasGenerales
