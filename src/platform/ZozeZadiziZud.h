#pragma once
// The maker's signing and transport component for the Paraguayan electronic
// documents, on our own libraries: XML signatures with xmlsec1 (OpenSSL),
// the document's QR text with OpenSSL's SHA-256.
//
// FirmarXMLSIFEN signs the document DE of a request (a SOAP request holding
// rDE, or rDE alone) by its Id: an enveloped XML signature placed right after
// DE in rDE, SignedInfo in inclusive canonical form (C14N 1.0), the
// reference with the enveloped-signature and exclusive canonical transforms,
// RSA-SHA256 and SHA-256, the signer's certificate in KeyInfo. rDE is signed
// as a document of its own, so the signature verifies on rDE cut out of the
// request (as the authority and a batch read it). It then writes the QR text
// into gCamFuFD/dCarQR (whose text, as the request brings it, is the base
// address) and gives it as QRValor. FirmarEventoXML signs rEve of an event
// request the same way, placing the signature after rEve in rGesEve, on
// gGroupGesEve as a document of its own.
#include <QString>
#include <QStringList>

namespace ZozeZadiziZud {

// The QR text's parameters, in the order they are written.
struct DatosQR {
    QString nVersion;      // dVerFor
    QString Id;            // the control code
    QString dFeEmiDE;      // as the document holds it; written in hexadecimal
    QString nombreReceptor = QStringLiteral("dRucRec");   // or "dNumIDRec"
    QString receptor;
    QString dTotGralOpe;
    QString dTotIVA;
    QString cItems;
    QString DigestValue;   // as the signature holds it (Base64); written in hexadecimal
};

// The text in hexadecimal, two lower-case digits per UTF-8 byte.
QString Hexadecimal(const QString& texto);
// The parameters "nVersion=...&...&IdCSC=..." of the QR text.
QString ParametrosQR(const DatosQR& datos, const QString& idCSC);
// base + parameters + "&cHashQR=" + SHA-256 (hexadecimal, lower case) of
// the parameters followed by the CSC.
QString TextoQR(const QString& base, const DatosQR& datos, const QString& idCSC, const QString& csc);

// Where the QR text points when the request brings no base address.
inline const char* BaseQRProduccion = "https://ekuatia.set.gov.py/consultas/qr?";

class FirmarXMLSIFEN {
public:
    // inputs
    QString CSCId;
    QString CSCValor;
    QString CertificadoArchivo;       // PKCS#12
    QString CertificadoContrasenia;
    QString XMLFirmar;
    // outputs
    QString XMLFirmado;
    QString QRValor;
    qint32 ErrNumero = 0;
    QString ErrDescripcion;
    QString ErrLineaProceso;

    void FirmarXML();
    void FirmarEventoXML();

private:
    void Firmar(bool evento);
    void Falla(qint32 numero, const QString& descripcion);
};

} // namespace ZozeZadiziZud

#include "platform/TransporteHttp.h"

namespace ZozeZadiziZud {

// The component's SOAP 1.2 post (the SIFEN services): the request as given,
// the action in the Content-Type, the PKCS#12 of CertificadoArchivo as
// client certificate when one is given. TLS is 1.2 or later whatever
// TLSValor asks (a lower value is not honoured).
class ConsumirWS {
public:
    // inputs
    QString CertificadoArchivo;
    QString CertificadoContrasenia;
    QString URL;
    QString SOAPAction;
    QString XMLEnviar;
    QString TLSValor;
    // the transport's limits (the caller sets its own time-outs)
    TransporteHttp::Ajustes Ajustes = TransporteHttp::AjustesActuales;
    // outputs
    QString XMLRespuesta;
    qint32 ErrNumero = 0;
    QString ErrDescripcion;
    QString ErrLineaProceso;

    // True when an answer came back (any HTTP status: the caller looks for faults).
    bool Consumir();
};

} // namespace ZozeZadiziZud
