// Issuing one Paraguayan electronic document, and the document by mail.
#include "einvoice/py_uy/SETWSEmision.h"

#include "codes/RutinasPelvorIdentificadores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSComun.h"
#include "einvoice/py_uy/SETWSOperaciones.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"
#include "platform/ZozeZadiziZud.h"

#include <QDateTime>
#include <cmath>

namespace SETWS {

using namespace Interfaz;
namespace CI = ConstantesInicio;
using Types::ParametrosEmpresa;

// Base address with no trailing slash, because the mail text appends "/consultas/" to it. It is
// not const, so a value assigned at run time appears in mails built afterwards.
QString HostConsultas = QStringLiteral("https://ekuatia.set.gov.py");

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Also handed to the error mail, so the message boxes and that mail carry the same title.
const QString kTituloEnvio = QStringLiteral("Error al Enviar el DE al SIFEN");

// A place validated with its warning; the codes as whole numbers.
bool ValidarLugar(const QString& provincia, const QString& postal, SETWS::Lugar& l)
{
    // All the codes and names of the place are filled through the reference arguments; a false
    // result skips the conversion below, and the callers stop issuing.
    if (!RutinasPelvor::ValidaGeografica(provincia, postal, l.departamento, l.distrito, l.ciudad, l.nombreDepartamento,
                                         l.nombreDistrito, l.nombreCiudad, true))
        return false;
    l.departamento = CodigoNumero(l.departamento);
    l.distrito = CodigoNumero(l.distrito);
    l.ciudad = CodigoNumero(l.ciudad);
    return true;
}

// The voucher's date with the current time of day (a time it held is replaced).
double ConHoraActual(double fecha)
{
    // The clock is read once, so hour, minute and second belong to the same instant. Milliseconds
    // are dropped: a voucher of 5 March sent at 14:30:12.750 gets 5 March 14:30:12.
    const QDateTime ahora = QDateTime::currentDateTime();
    return Vb::FechaOle(QDateTime(Vb::DesdeOle(fecha), QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second())));
}

// Begins with a blank line so that it can be appended directly to another message. Only "P" is
// labelled as supplier; every other CLTEPROV value, empty included, reads as customer.
QString Detalle(const ClsCtacliWSFE& c)
{
    return CRLF + CRLF + (c.CLTEPROV == QLatin1String("P") ? QStringLiteral("Proveedor = ") : QStringLiteral("Cliente = ")) +
           c.NROREALCLI + CRLF + QStringLiteral("Razón Social = ") + c.RAZONSOCIALREAL() + CRLF +
           QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(c.NROREAL) + CRLF +
           QStringLiteral("Codigo = ") + c.CODIGO;
}

// Takes the row for a new document: only while it still holds the control
// code it was read with. A second process that read the row before finds it
// taken and issues nothing, so one voucher never gets two documents.
bool ReclamarFila(ClsSIFENWSFE& r, const QString& cdc)
{
    auto con = r.ConexionActiva();
    if (!con) return false;
    // The comparison uses the stored value and not r.CDC(), which the re-query in EnviarDE may
    // have emptied in the object by now. For the same reason the claim must come before the new
    // code is assigned to r.
    const QString previo = r.Guardado(ClsSIFENWSFE::cCDC).toString().trimmed();
    QString sql = QStringLiteral("UPDATE SIFENWSFE SET CDC=") + r.Comillas(cdc) + QStringLiteral(" WHERE ID=") +
                  QString::number(r.ID()) + QStringLiteral(" AND ");
    // NULL needs its own test because in SQL an equality never matches it. The parentheses matter:
    // AND binds tighter than OR, so without them the update would reach the rows of other vouchers
    // whose CDC is empty, whatever their ID.
    sql += previo.isEmpty() ? QStringLiteral("(CDC IS NULL OR CDC=") + r.Comillas(QString()) + QLatin1Char(')')
                            : QStringLiteral("CDC=") + r.Comillas(previo);
    qint64 filas = 0;
    // The claim is a transaction of its own, finished before the caller saves the remaining
    // fields, so a competing process can see the taken row early.
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = r.EjecutarEscritura(sql, QStringLiteral("Actualizando SIFEN wsfe"), &filas);
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    // A statement that ran but changed no row means that the stored code is no longer the one
    // read. A failed statement also returns false, but gets no box here.
    if (ok && filas == 0)
        MsgBox(QStringLiteral("Otro proceso está emitiendo el documento electrónico de este comprobante.") + CRLF + CRLF +
                   QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.COMPROBANTE()) + CRLF + CRLF +
                   QStringLiteral("No se emitirá otro documento: consulte su estado antes de reintentar."),
               vbExclamation, kTituloEnvio);
    return ok && filas > 0;
}

// The state of the direct send's answer and its processing results, read
// below the protocol the gate hands: one that names another document
// (rProtDe/Id, which the answer may leave out) decides nothing, nor do
// copies of ours that disagree (EstadoCopias).
EstadoRespuesta EstadoEnvio(const DocumentoXml::Documento& d, const QString& cdc, QStringList& codigos, QStringList& mensajes)
{
    const Identidad::Paso p = Identidad::Revisar(Identidad::Op::SifenEnviarDE, d, {cdc});
    if (!p.Abierto()) {
        // One empty code and one empty message keep the lists in step, so the caller stores blanks
        // and relies on the reason given in the returned state.
        codigos = QStringList{QString()};
        mensajes = QStringList{QString()};
        return {QStringLiteral("E"), QString(), Comun::OtroQueElEnviado(p.veredicto)};
    }
    // an approval naming no document is none, as at the events (the next
    // attempt queries by CDC); a refusal of the message may name none
    return EstadoCopias(p.nodos, p.veredicto.estado == Identidad::Estado::Omitido, codigos, mensajes);
}

} // namespace

// Returns true when the voucher has a document on record and no refusal or error was met. In
// deferred mode that means signed and stored but not yet sent. The order is fixed: validate, find
// the row, settle any earlier attempt, sign, claim the row, save, send, save the outcome. Saving
// before sending lets a later call find the control code and query it if this one is interrupted.
bool EnviarDE(ClsCtacliWSFE& c)
{
    ClsSIFENWSFE r;
    r.ConexionActiva(CI::ConexionGestionDatos);
    const QString url = Endpoint(RutaRecepDE);
    // Starts as an error, so a failed signature or a failed service call is recorded as "E"
    // without further assignments.
    QString letra = QStringLiteral("E");

    DatosDE d;
    TipoDESIFEN(c.CODIGO, c.LETRA, QString(), c.CodigoAFIP, d.tipoDescripcion, d.clase);
    if (c.CodigoAFIP.isEmpty()) {
        MsgBox(QStringLiteral("Comprobante no incluido en la emisión electrónica de comprobantes !!!") + CRLF + CRLF +
                   QStringLiteral("Consulte con su asesor técnico."),
               vbCritical, kTituloEnvio);
        return false;
    }
    // The class of the associated document goes into a local that is discarded; d.clase must
    // remain that of the voucher itself, since it is used for the saved files.
    if (!c.APLICADO.isEmpty() && !c.CODAPLICADO.isEmpty()) {
        QString clase;
        TipoDESIFEN(c.CODAPLICADO, c.LETRA, c.FiscalAplicado, c.CodigoAplicadoAFIP, d.asociadoDescripcion, clase);
    }
    PrepararDatosDE(c, d);
    // a field the authority's schema refuses stops the document before anything is written
    if (const QString rechazo = ReceptorRechazado(c, d); !rechazo.isEmpty()) {
        MsgBox(rechazo + CRLF + CRLF + QStringLiteral("Corrija los datos del cliente y vuelva a enviar el comprobante."),
               vbCritical, kTituloEnvio);
        return false;
    }
    // No box is needed on failure because the validation has already shown its warning.
    if (!ValidarLugar(c.PROVINCIA, c.CODPOSTAL, d.receptor)) return false;
    // Type "7" needs two more valid places, delivery and departure; for other types these are not
    // checked and stay as they were.
    if (c.CodigoAFIP == QLatin1String("7") &&
        (!ValidarLugar(c.PROVENT, c.CPOENT, d.entrega) || !ValidarLugar(c.PROVSAL, c.CPOSAL, d.salida)))
        return false;
    // Must happen before the control code and the XML are built, since both take this date and the
    // row stores the same value.
    c.FecEmision = ConHoraActual(c.FecEmision);

    if (BuscaRegistroSIFEN(c, r, ServicioRecepDE, QString()) == 0) return false;

    // A control code on the row means that an earlier attempt got as far as claiming it. Its fate
    // is queried first: a failed query stops here, a code still present afterwards ends the call
    // with that document, and an emptied one lets a new document be issued.
    if (!r.CDC().isEmpty()) {
        if (!ConsultarDEReproceso(r, c)) return false;
        if (!r.CDC().isEmpty()) {
            // the document of the earlier attempt is the voucher's: never a second one
            c.CDC = r.CDC();
            // The recorded date replaces the one just stamped with the current time, so the
            // voucher agrees with the document already issued.
            c.FecEmision = r.FechaEmision();
            c.EstadoFisco = r.RESULTADO();
            // Only rows of direct sending whose result is neither "A" nor "O" are rewritten. For
            // example, a row still at "S" because the process stopped before saving the outcome
            // becomes "C", with the old error data cleared and the XML received kept.
            if (r.RESULTADO() != QLatin1String("A") && r.RESULTADO() != QLatin1String("O") &&
                r.TIPOWS() == QLatin1String("S")) {
                r.RESULTADO(QStringLiteral("C"));
                r.REPROCESO(QStringLiteral("S"));
                r.CODIGOERROR(0);
                r.DESCRIPCIONERROR(QString());
                r.CodigoRespuesta(QString());
                r.MENSAJERESPUESTA(QString());
                r.XMLDEVUELTO(c.XMLRecibido);
                c.EstadoFisco = QStringLiteral("C");
                if (!GrabarRegistroSIFEN(r)) return false;
            }
            // The file is written from the XML stored on the row, so it is the earlier document
            // and not a rebuilt one.
            if (ParametrosEmpresa.WSGuardarXML == QLatin1String("S"))
                c.GuardarXML(r.XMLEnviado(), d.clase, RutinasGenerales::LetraRemitos);
            c.GuardarQRImagen(c.ValorQR, d.clase, RutinasGenerales::LetraRemitos);
            return true;
        }
    }

    // a new document on this row
    d.codigoSeguridad = CodigoSeguridad();
    // The security code is an input of the control code, so without it no document can be built.
    if (d.codigoSeguridad.isEmpty()) {
        MsgBox(QStringLiteral("No se pudo obtener el código de seguridad del generador de números aleatorios."), vbCritical,
               kTituloEnvio);
        return false;
    }
    const QString cdc = CodigoControl(c.CodigoAFIP, c.NROREAL, c.FecEmision, c.FISCAL, d.codigoSeguridad);
    // Uses the row's ID, so the row must have been found before this point.
    d.dId = IdentificadorSolicitud(c.NROREAL, r.ID());
    // The control code and signing time are set on the voucher first because ArmarDE builds the
    // XML from it.
    c.CDC = cdc;
    c.FECHAFIRMA = Vb::Ahora();
    QString pedido = ArmarDE(c, d);

    ZozeZadiziZud::FirmarXMLSIFEN firma;
    firma.CSCId = ParametrosEmpresa.WSClaveSecretaID;
    firma.CSCValor = ParametrosEmpresa.WSClaveSecreta;
    firma.CertificadoArchivo = ParametrosEmpresa.WSCertificado;
    firma.CertificadoContrasenia = ParametrosEmpresa.WSCertificadoClave;
    firma.XMLFirmar = pedido;
    firma.FirmarXML();
    // The row is saved with the error, but the new control code has not been assigned to it. The
    // failed document therefore leaves no code behind that a later attempt would have to query.
    if (firma.ErrNumero != 0) {
        r.RESULTADO(letra);
        r.CODIGOERROR(firma.ErrNumero);
        r.DESCRIPCIONERROR(firma.ErrDescripcion);
        GrabarRegistroSIFEN(r);
        MsgBox(QStringLiteral("Descripción: ") + firma.ErrDescripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                   QString::number(firma.ErrNumero) + CRLF + CRLF + QStringLiteral("Linea de Proceso: ") +
                   firma.ErrLineaProceso,
               vbCritical, QStringLiteral("Error al Firmar el archivo xml"));
        return false;
    }
    // From here on this is the signed text: the same string is stored, written to file and sent.
    pedido = firma.XMLFirmado;
    const QString qr = firma.QRValor;

    // the signed document is on record before anything is sent
    const bool sincronico = ParametrosEmpresa.WSSincronico == QLatin1String("S");
    // Comes before the full save, so the process that loses the race returns without overwriting
    // the row of the one that won.
    if (!ReclamarFila(r, cdc)) return false;
    r.CDC(cdc);
    r.XMLEnviado(pedido);
    // The row may hold the error and answer of a previous attempt; they are cleared so that they
    // are not read as belonging to this document.
    r.CODIGOERROR(0);
    r.DESCRIPCIONERROR(QString());
    r.CodigoRespuesta(QString());
    r.MENSAJERESPUESTA(QString());
    r.XMLDEVUELTO(QString());
    r.FechaEmision(c.FecEmision);
    r.FISCAL(c.FISCAL);
    r.Numero(c.NROREALCLI);
    r.CLTEPROV(c.CLTEPROV);
    r.RUC(c.CUIT);
    r.LETRA(c.LETRA);
    r.CODIGO(c.CODIGO);
    r.LOTE(QString());
    r.TIPOWS(sincronico ? QStringLiteral("S") : QStringLiteral("A"));
    // A provisional result, "S" for direct sending and "N" for deferred. It is what remains on the
    // row if the process stops before the final save.
    r.RESULTADO(sincronico ? QStringLiteral("S") : QStringLiteral("N"));
    if (!GrabarRegistroSIFEN(r)) return false;

    if (ParametrosEmpresa.WSGuardarXML == QLatin1String("S")) c.GuardarXML(pedido, d.clase, RutinasGenerales::LetraRemitos);
    if (ParametrosEmpresa.WSGuardarXMLCDC == QLatin1String("S"))
        c.GuardarXMLCDC(pedido, ParametrosEmpresa.WSCarpetaXMLCDC, QString());
    c.ValorQR = qr;
    c.GuardarQRImagen(qr, d.clase, RutinasGenerales::LetraRemitos);

    bool resultado = false;
    QString respuesta, descripcion, codigo, mensaje;
    qint32 numero = 0;
    // Nothing is sent in deferred mode: the row stays at "N" with an empty lot, and the final save
    // below repeats that state.
    if (!sincronico) {
        letra = QStringLiteral("N");
        resultado = true;
    } else if (DocumentoXml::Documento doc; ConsumirServicioSIFEN(Identidad::Op::SifenEnviarDE, url, ServicioRecepDE, r.ID(),
                                                                    pedido, respuesta, doc, numero, descripcion)) {
        resultado = true;
        QStringList codigos, mensajes;
        const EstadoRespuesta estado = EstadoEnvio(doc, cdc, codigos, mensajes);
        letra = estado.letra;
        // value(0) yields an empty string when the list is empty. Only the first code and message
        // are stored on the row; the box receives the full lists.
        codigo = codigos.value(0);
        mensaje = mensajes.value(0);
        if (letra == QLatin1String("R") || letra == QLatin1String("E")) {
            resultado = false;
            const QString detalle = Detalle(c);
            if (!estado.razon.isEmpty()) {
                // a state that is no outcome: kept as received, never taken for an
                // approval; its one box says why (the results may speak of another document)
                numero = Comun::kFaltaElemento;
                descripcion = estado.razon;
                MsgBox(estado.razon + detalle, vbCritical, kTituloEnvio);
            } else if (!codigo.isEmpty())
                MostrarErroresSIFEN(respuesta, r.ID(), QStringLiteral("     ¡¡¡ Solicitud Rechazada por el SIFEN !!!") + CRLF + CRLF, codigos,
                                    mensajes, detalle, kTituloEnvio);
            // With neither a code nor a reason there is nothing to report, so no files or mail are
            // produced, although the result is still false. The file names carry the row ID to tie
            // them to the record.
            if (!codigo.isEmpty() || !estado.razon.isEmpty()) {
                AFIPWS::GuardarArchivoXML(pedido, CI::CarpetaEmpresa + QStringLiteral("WSSIFENEnv") + QString::number(r.ID()));
                AFIPWS::GuardarArchivoXML(&doc, respuesta,
                                          CI::CarpetaEmpresa + QStringLiteral("WSSIFENResp") + QString::number(r.ID()));
                AFIPWS::EnviarErrorPorEmail(kTituloEnvio, pedido, respuesta, detalle);
            }
        }
    }

    // Reached after a failed send too. The row keeps its control code then, so the next call
    // queries that document before considering a new one.
    c.EstadoFisco = letra;
    r.CODIGOERROR(numero);
    r.DESCRIPCIONERROR(descripcion);
    r.XMLDEVUELTO(respuesta);
    r.RESULTADO(letra);
    r.CodigoRespuesta(codigo);
    r.MENSAJERESPUESTA(mensaje);
    // the outcome stands only once it is on record
    if (!GrabarRegistroSIFEN(r)) return false;
    return resultado;
}

// Returns 0 when the mail went out and also when the file or the recipient is blank, in which case
// nothing is attempted. Any other value is the code of the last failed try, after the user
// declined to repeat it.
qint32 EnviarDEPorCorreo(const QString& Archivo, const QString& Destinatario, const QString& CDC)
{
    if (Archivo.trimmed().isEmpty() || Destinatario.trimmed().isEmpty()) return 0;
    const auto& p = ParametrosEmpresa;
    QString cuerpo = QStringLiteral("Estimado Cliente:") + CRLF + CRLF +
                     QStringLiteral("Se adjunta archivo XML del documento electrónico.") + CRLF + CRLF;
    // The consultation paragraph is left out without a control code, since the customer would have
    // nothing to look up.
    if (!CDC.isEmpty())
        cuerpo += QStringLiteral("Consulte la validez del mismo con el número de CDC:") + CRLF + CDC + CRLF +
                  QStringLiteral("en: ") + HostConsultas + QStringLiteral("/consultas/") + CRLF + CRLF;
    // The signature uses the branch name and falls back to the company name when that is blank.
    cuerpo += (p.WSSucursalNombre.trimmed().isEmpty() ? p.NombreEmpresa.trimmed() : p.WSSucursalNombre.trimmed()) + CRLF;
    cuerpo += p.WSSucursalDireccion.trimmed();
    if (!p.WSSucursalDireccionCasa.trimmed().isEmpty()) cuerpo += QStringLiteral(" Nº ") + p.WSSucursalDireccionCasa.trimmed();
    cuerpo += CRLF + p.WSSucursalLocalidad.trimmed() + QStringLiteral(" - ") + p.WSSucursalNombreDepartamento.trimmed() + CRLF;
    cuerpo += QStringLiteral("Tel.: ") + p.WSSucursalTelefono.trimmed() + CRLF;
    cuerpo += QStringLiteral("Mail: ") + p.WSSucursalEMail.trimmed();
    qint32 resultado = 0;
    // Repeats until the send returns 0 or the user answers anything but yes; there is no limit on
    // tries. The error text is declared inside the loop, so each box shows only the latest
    // failure.
    for (;;) {
        QString texto;
        resultado = RutinasGenerales::EnviaMailMAPI(Destinatario, QStringLiteral("Documento electrónico"), cuerpo, 0, texto,
                                                    Archivo);
        if (resultado == 0) break;
        if (MsgBox(texto + CRLF + CRLF + QStringLiteral("Desea Reintentar ?"), vbYesNo | vbQuestion,
                   QStringLiteral("Envío del Comprobante por correo")) != vbYes)
            break;
    }
    return resultado;
}

} // namespace SETWS
