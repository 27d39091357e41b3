/*
 * Posts one SOAP 1.2 request built from the object's input fields and leaves either the decoded
 * answer or the error number and text in its output fields.
 */
#include "platform/DocumentoXml.h"
#include "platform/ZozeZadiziZud.h"

namespace ZozeZadiziZud {

bool ConsumirWS::Consumir()
{
    XMLRespuesta.clear();
    ErrNumero = 0;
    ErrDescripcion.clear();
    ErrLineaProceso = QStringLiteral("Preparando el Envio");
    TransporteHttp::Opciones opciones;
    if (!CertificadoArchivo.isEmpty()) {
        opciones.certificadoP12 = CertificadoArchivo;
        opciones.claveP12 = CertificadoContrasenia;
    }
    ErrLineaProceso = QStringLiteral("Enviando el XML");
    const TransporteHttp::Respuesta r = TransporteHttp::PostSoapServicio(URL, TransporteHttp::VersionSoap::Soap12, SOAPAction.toUtf8(),
                                                                 XMLEnviar.toUtf8(), "utf-8", Ajustes, opciones);
    // On failure ErrLineaProceso keeps the step that was running, here Enviando el XML; it is
    // blanked only after the answer is decoded.
    if (!r.enviado) {
        ErrNumero = r.numeroError;
        ErrDescripcion = r.descripcionError;
        return false;
    }
    ErrLineaProceso = QStringLiteral("Recibiendo el XML");
    XMLRespuesta = DocumentoXml::Decodificar(r.cuerpo, r.Charset);
    ErrLineaProceso.clear();
    return true;
}

} // namespace ZozeZadiziZud
