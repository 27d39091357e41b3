#pragma once
// What the Uruguayan peers check of a CFE request, for the tests: the UCFE
// service its SOAP action and the namespace of its body, the DGI the CFE
// against its schema set (with what the provider adds before signing) and
// the RUT check digits the schema cannot see.
#include "HerramientasSifen.h"
#include "ServicioFalso.h"

#include "platform/DocumentoXml.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace HerramientasCfe {

using HerramientasSifen::Correr;
using HerramientasSifen::Escribir;
using HerramientasSifen::Salida;

// The UCFE inbox service as its service definition publishes it.
inline const QString kNsUCFE = QStringLiteral("http://www.uruware.com/ucfe/inbox/webservice");
inline const QString kAccionUCFE = kNsUCFE + QStringLiteral("/ICfeService/Invoke");
inline const QString kNsSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The DGI schema set beside the checkout; empty when it is not there.
inline QString EsquemasCFE()
{
    const QString c = HerramientasSifen::Referencia(QStringLiteral("uy-cfe"), QStringLiteral("CFEType.xsd"));
    return QFileInfo::exists(c + QStringLiteral("/CFEType.xsd")) ? c : QString();
}

// What the provider adds before the DGI sees the CFE (the series and number
// of a voucher it numbers, signing stamp, CAE data, signature), so the
// unsigned document can be checked against the schema of the signed one.
inline QString ComoFirmado(const QString& cfe, const QString& nodo)
{
    QString t = cfe;
    if (!t.contains(QStringLiteral("<Serie>")) || t.indexOf(QStringLiteral("<Serie>")) > t.indexOf(QStringLiteral("</IdDoc>")))
        t.replace(QRegularExpression(QStringLiteral("(<TipoCFE>\\d+</TipoCFE>)")), QStringLiteral("\\1<Serie>A</Serie><Nro>1</Nro>"));
    const QString abre = QLatin1Char('<') + nodo + QLatin1Char('>');
    t.replace(abre, abre + QStringLiteral("<TmstFirma>2026-12-14T10:30:05-03:00</TmstFirma>"));
    t.replace(QStringLiteral("</") + nodo + QLatin1Char('>'),
              QStringLiteral("<CAEData><CAE_ID>90260000001</CAE_ID><DNro>1</DNro><HNro>9999999</HNro>"
                             "<FecVenc>2027-12-31</FecVenc></CAEData></") +
                  nodo + QLatin1Char('>'));
    t.replace(QStringLiteral("</CFE>"),
              QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                             "<Reference URI=\"\"><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                             "<DigestValue>AAAA</DigestValue></Reference></SignedInfo>"
                             "<SignatureValue>AAAA</SignatureValue></Signature></CFE>"));
    return t;
}

// A RUT: 12 digits, the last the check digit of the first eleven (weights
// 4 3 2 9 8 7 6 5 4 3 2, modulo 11).
inline bool RutValido(const QString& rut)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{12}$"));
    if (!forma.match(rut).hasMatch()) return false;
    static const int pesos[] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (int i = 0; i < 11; ++i) suma += rut[i].digitValue() * pesos[i];
    int dv = 11 - suma % 11;
    if (dv == 11) dv = 0;
    if (dv == 10) dv = 1;
    return rut[11].digitValue() == dv;
}

// The name of the first element below the root (the CFE's kind).
inline QString NodoDe(const QString& cfe)
{
    QXmlStreamReader x(cfe);
    int nivel = 0;
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && ++nivel == 2) return x.name().toString();
    }
    return {};
}

// The DGI's verdict on an unsigned CFE: "" when the schema set accepts it as
// the provider would sign it and its RUTs are sound; else why not.
inline QString ValidarCFE(const QString& carpeta, const QString& cfe)
{
    QString errores;
    DocumentoXml::Documento d;
    if (!d.Cargar(cfe)) return QStringLiteral("not XML: ") + d.Error().razon;
    const QString raiz = QStringLiteral("CFE/") + NodoDe(cfe) + QStringLiteral("/Encabezado/");
    const QString emisor = d.Texto(raiz + QStringLiteral("Emisor/RUCEmisor"));
    if (!RutValido(emisor)) errores += QStringLiteral("issuer RUT ") + emisor + QStringLiteral(" is not valid\n");
    if (d.Texto(raiz + QStringLiteral("Receptor/TipoDocRecep")) == QLatin1String("2")) {
        const QString receptor = d.Texto(raiz + QStringLiteral("Receptor/DocRecep"));
        if (!RutValido(receptor)) errores += QStringLiteral("receiver RUT ") + receptor + QStringLiteral(" is not valid\n");
    }
    const QString ruta = carpeta + QStringLiteral("cfe_recibido.xml");
    Escribir(ruta, ComoFirmado(cfe, NodoDe(cfe)));
    // CFEDGI.xsd declares the CFE element of CFEType.xsd
    const Salida s = Correr(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                                        EsquemasCFE() + QStringLiteral("/CFEDGI.xsd"), ruta});
    if (s.codigo != 0) errores += s.texto;
    return errores;
}

// The CFE document inside a sign-and-send request (the text of its CDATA).
inline QString CFEDelPedido(const QString& pedido)
{
    DocumentoXml::Documento d;
    if (!d.Cargar(pedido)) return {};
    return d.Texto(QStringLiteral("soapenv:Envelope/soapenv:Body/web:Invoke/web:req/web:Req/web:CfeXmlOTexto"));
}

// What the UCFE service says of a request it does not know: its SOAP action
// and its body in the service's namespace (Invoke, req, Req and the fields
// under them). "" when the service knows it.
inline QString PedidoUCFEAjeno(const ServicioFalso::Pedido& p)
{
    const QByteArray accion = p.Cabecera("SOAPAction").trimmed();
    if (accion != kAccionUCFE.toUtf8() && accion != '"' + kAccionUCFE.toUtf8() + '"')
        return QStringLiteral("SOAP action ") + QString::fromUtf8(accion);
    QXmlStreamReader x(p.cuerpo);
    QStringList pila;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::EndElement) {
            pila.removeLast();
            continue;
        }
        if (t != QXmlStreamReader::StartElement) continue;
        pila << x.name().toString();
        if (pila.size() <= 2) {
            if (x.namespaceUri() != kNsSoap11) return QStringLiteral("envelope element ") + pila.join(QLatin1Char('/'));
            continue;
        }
        if (pila[1] != QLatin1String("Body")) continue;   // the security header
        if (x.namespaceUri() != kNsUCFE)
            return QStringLiteral("body element ") + pila.join(QLatin1Char('/')) + QStringLiteral(" in \"") +
                   x.namespaceUri().toString() + QLatin1Char('"');
        if (pila.size() == 3 && pila[2] != QLatin1String("Invoke")) return QStringLiteral("operation ") + pila[2];
    }
    if (x.hasError()) return QStringLiteral("not XML: ") + x.errorString();
    return {};
}

} // namespace HerramientasCfe
