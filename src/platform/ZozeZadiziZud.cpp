/*
 * Signs an XML document or event with the key of a PKCS#12 file, using libxml2 and xmlsec, and for
 * a document also writes its QR text. Firmar parses the input, copies the unit to sign into a
 * document of its own, signs it there, puts the copy back and saves the whole as text. The QR step
 * must follow the signing because it carries the signature's digest. ErrLineaProceso names the
 * step under way and stays at the one that failed, with ErrNumero and ErrDescripcion giving the
 * reason; XMLFirmado is filled only at the end.
 */
#include "platform/ZozeZadiziZud.h"

#include <QCryptographicHash>
#include <QFile>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace ZozeZadiziZud {

namespace {


// Errors of the component: the number tells the step.
enum : qint32 {
    ErrInicio = 1001,
    ErrXml = 1002,
    ErrNodo = 1003,
    ErrCertificado = 1004,
    ErrFirma = 1005,
    ErrQR = 1006,
};

QString Texto(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

QString Contenido(xmlNodePtr n)
{
    if (!n) return {};
    // libxml2 returns a new string here, which must be freed; Texto has made its own copy by then.
    xmlChar* c = xmlNodeGetContent(n);
    const QString s = Texto(c);
    xmlFree(c);
    return s;
}

// Compares the local name only, so namespace and prefix play no part.
bool Llamado(xmlNodePtr n, const char* nombre)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nombre));
}

// Direct children only. A null parent gives null, so lookups can be chained and tested once at the
// end.
xmlNodePtr Hijo(xmlNodePtr padre, const char* nombre)
{
    if (!padre) return nullptr;
    for (xmlNodePtr n = padre->children; n; n = n->next)
        if (Llamado(n, nombre)) return n;
    return nullptr;
}

// The first element of that name in document order.
xmlNodePtr Buscar(xmlNodePtr desde, const char* nombre)
{
    // Depth first: the node, its descendants, then the siblings after it. A search started at an
    // element therefore goes on past that element when nothing inside it matches.
    for (xmlNodePtr n = desde; n; n = n->next) {
        if (Llamado(n, nombre)) return n;
        if (xmlNodePtr h = Buscar(n->children, nombre)) return h;
    }
    return nullptr;
}

// Counts at any depth, and like Buscar it goes on through the siblings after desde.
int Contar(xmlNodePtr desde, const char* nombre)
{
    int c = 0;
    for (xmlNodePtr n = desde; n; n = n->next) {
        if (Llamado(n, nombre)) ++c;
        c += Contar(n->children, nombre);
    }
    return c;
}

// Follows one child per name. A missing step gives an empty string, because Hijo and Contenido
// both accept null.
QString Ruta(xmlNodePtr desde, std::initializer_list<const char*> nombres)
{
    xmlNodePtr n = desde;
    for (const char* nombre : nombres) n = Hijo(n, nombre);
    return Contenido(n).trimmed();
}

// The template's line breaks out: the document travels without any.
void SinBlancos(xmlNodePtr n)
{
    for (xmlNodePtr h = n->children; h;) {
        // Taken before the node may be freed below.
        xmlNodePtr siguiente = h->next;
        if (h->type == XML_TEXT_NODE && xmlIsBlankNode(h)) {
            xmlUnlinkNode(h);
            xmlFreeNode(h);
        } else if (h->type == XML_ELEMENT_NODE) {
            SinBlancos(h);
        }
        h = siguiente;
    }
}

// Base64 texts of the signature in one line (values the signature does not cover).
void UnaLinea(xmlNodePtr firma)
{
    // Only the first element of each name is rewritten: the inner loop ends after one pass.
    for (const char* nombre : {"SignatureValue", "X509Certificate"})
        for (xmlNodePtr n = Buscar(firma, nombre); n; n = nullptr) {
            QString t = Contenido(n);
            t.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')).remove(QLatin1Char(' '));
            const QByteArray b = t.toLatin1();
            // xmlNodeSetContent expects escaped text. Base64 has no "&" or "<", so it can go in as
            // it is.
            xmlNodeSetContent(n, reinterpret_cast<const xmlChar*>(b.constData()));
        }
}

// xmlsec's messages, gathered for the error description.
thread_local QStringList* mensajesXmlsec = nullptr;

// The callback is one for the whole process but the list belongs to the thread, so each signing
// thread gathers its own messages, and outside Firmar they are dropped.
void ErroresXmlsec(const char* file, int line, const char* func, const char* errorObject, const char* errorSubject,
                   int reason, const char* msg)
{
    if (!mensajesXmlsec) return;
    QString m;
    // Walks xmlsec's table, which ends at a null message, to turn the reason number into text.
    for (int i = 0; xmlSecErrorsGetMsg(i); ++i)
        if (xmlSecErrorsGetCode(i) == reason) {
            m = QString::fromUtf8(xmlSecErrorsGetMsg(i));
            break;
        }
    if (msg && *msg) m += (m.isEmpty() ? QString() : QStringLiteral(": ")) + QString::fromUtf8(msg);
    // One failure can be reported at several levels of the library; the same text is kept once.
    if (!m.isEmpty() && !mensajesXmlsec->contains(m)) mensajesXmlsec->append(m);
}

// Starts the libraries once per process and remembers the outcome. After a failure, later calls
// get the same false and the same motivo, with no second attempt.
bool Iniciar(QString& error)
{
    static std::once_flag una;
    static bool ok = false;
    static QString motivo;
    std::call_once(una, [] {
        xmlInitParser();
        if (xmlSecInit() < 0) {
            motivo = QStringLiteral("No se pudo iniciar la biblioteca de firma XML.");
            return;
        }
        // Only 1 means that the library loaded matches the headers compiled against; 0 and
        // negative results are refused.
        if (xmlSecCheckVersion() != 1) {
            motivo = QStringLiteral("La versión de la biblioteca de firma XML no es compatible.");
            return;
        }
        if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) {
            motivo = QStringLiteral("No se pudo iniciar el motor criptográfico de la firma XML.");
            return;
        }
        xmlSecErrorsSetCallback(ErroresXmlsec);
        ok = true;
    });
    error = motivo;
    return ok;
}

// Frees its pointer on leaving scope, as the next two structs do, so the many early returns of
// Firmar release what they hold. Do not copy them: two copies would free the same pointer.
struct Documento {
    xmlDocPtr doc = nullptr;
    ~Documento() { if (doc) xmlFreeDoc(doc); }
};
// Holds the key only until the signing context takes it over. The pointer must then be set to
// null, because the context destroys its signKey.
struct Clave {
    xmlSecKeyPtr clave = nullptr;
    ~Clave() { if (clave) xmlSecKeyDestroy(clave); }
};
struct Contexto {
    xmlSecDSigCtxPtr ctx = nullptr;
    ~Contexto() { if (ctx) xmlSecDSigCtxDestroy(ctx); }
};

// The document as text, without the XML declaration (the request is sent as built).
QString Volcar(xmlDocPtr doc)
{
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing flushes the saver, so the buffer is read only after this.
    xmlSaveClose(save);
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    // the saver ends the document with a line break the request did not have
    while (s.endsWith(QLatin1Char('\n'))) s.chop(1);
    return s;
}

} // namespace

// Encodes the UTF-8 bytes of the text: "2024" becomes "32303234".
QString Hexadecimal(const QString& texto) { return QString::fromLatin1(texto.toUtf8().toHex()); }

// The order and spelling matter, because TextoQR hashes this very string. The date and the digest
// go in as hex and the rest as given; the name of the receiver's parameter varies with the kind of
// receiver.
QString ParametrosQR(const DatosQR& d, const QString& idCSC)
{
    return QStringLiteral("nVersion=") + d.nVersion + QStringLiteral("&Id=") + d.Id + QStringLiteral("&dFeEmiDE=") +
           Hexadecimal(d.dFeEmiDE) + QLatin1Char('&') + d.nombreReceptor + QLatin1Char('=') + d.receptor +
           QStringLiteral("&dTotGralOpe=") + d.dTotGralOpe + QStringLiteral("&dTotIVA=") + d.dTotIVA +
           QStringLiteral("&cItems=") + d.cItems + QStringLiteral("&DigestValue=") + Hexadecimal(d.DigestValue) +
           QStringLiteral("&IdCSC=") + idCSC;
}

QString TextoQR(const QString& base, const DatosQR& datos, const QString& idCSC, const QString& csc)
{
    const QString parametros = ParametrosQR(datos, idCSC);
    // csc enters the hash but not the text returned, where only its idCSC appears. The base
    // address is left out of the hash.
    const QByteArray hash = QCryptographicHash::hash((parametros + csc).toUtf8(), QCryptographicHash::Sha256);
    return base + parametros + QStringLiteral("&cHashQR=") + QString::fromLatin1(hash.toHex());
}

void FirmarXMLSIFEN::FirmarXML() { Firmar(false); }

void FirmarXMLSIFEN::FirmarEventoXML() { Firmar(true); }

// Returns void so that Firmar can record the error and leave in one statement.
void FirmarXMLSIFEN::Falla(qint32 numero, const QString& descripcion)
{
    ErrNumero = numero;
    ErrDescripcion = descripcion;
}

void FirmarXMLSIFEN::Firmar(bool evento)
{
    // The results of an earlier run go first, so a failure cannot leave an old signed text to be
    // taken for the new one.
    XMLFirmado.clear();
    QRValor.clear();
    ErrNumero = 0;
    ErrDescripcion.clear();
    ErrLineaProceso = QStringLiteral("Iniciando la firma");
    QString error;
    if (!Iniciar(error)) return Falla(ErrInicio, error);
    QStringList mensajes;
    mensajesXmlsec = &mensajes;
    // Clears the thread's pointer on every way out. The list dies with this frame, and a later
    // xmlsec message would otherwise be written into it.
    struct Limpia {
        ~Limpia() { mensajesXmlsec = nullptr; }
    } limpia;
    auto conMensajes = [&](const QString& texto) {
        return mensajes.isEmpty() ? texto : texto + QStringLiteral(" (") + mensajes.join(QStringLiteral("; ")) + QLatin1Char(')');
    };

    ErrLineaProceso = QStringLiteral("Leyendo el XML a firmar");
    const QByteArray entrada = XMLFirmar.toUtf8();
    Documento d;
    // XML_PARSE_NONET keeps the parser off the network. The encoding is stated because toUtf8 has
    // just produced these bytes, whatever the declaration in the text says.
    d.doc = xmlReadMemory(entrada.constData(), int(entrada.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!d.doc) {
        const xmlError* e = xmlGetLastError();
        return Falla(ErrXml, QStringLiteral("El XML a firmar no es válido: ") +
                                 (e && e->message ? QString::fromUtf8(e->message).trimmed() : QString()));
    }
    xmlNodePtr raiz = xmlDocGetRootElement(d.doc);
    const char* contenedor = evento ? "rGesEve" : "rDE";
    const char* firmado = evento ? "rEve" : "DE";
    xmlNodePtr original = Buscar(raiz, contenedor);
    // original may be null here. Hijo then gives null as well, so this one test covers a missing
    // container and a missing signed element, and original can be used freely after it.
    if (!Hijo(original, firmado))
        return Falla(ErrNodo, QStringLiteral("El XML a firmar no contiene ") + QLatin1String(contenedor) +
                                  QLatin1Char('/') + QLatin1String(firmado) + QLatin1Char('.'));
    // The unit is signed in a document of its own: the root of the
    // authority's schema (rDE, an event's gGroupGesEve). The inclusive form
    // of SignedInfo takes in every namespace in scope, and the authority
    // reads the unit out of the request, as a batch carries it.
    xmlNodePtr unidad = evento && Llamado(original->parent, "gGroupGesEve") ? original->parent : original;
    Documento u;
    u.doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr copia = u.doc ? xmlDocCopyNode(unidad, u.doc, 1) : nullptr;
    if (!copia) return Falla(ErrXml, QStringLiteral("No se pudo preparar el XML a firmar."));
    xmlDocSetRootElement(u.doc, copia);
    // When the unit is the container itself, so is the copy; when it is gGroupGesEve, the
    // container is its first rGesEve child.
    xmlNodePtr padre = unidad == original ? copia : Hijo(copia, contenedor);
    xmlNodePtr nodo = Hijo(padre, firmado);
    xmlChar* atributo = xmlGetProp(nodo, reinterpret_cast<const xmlChar*>("Id"));
    const QString id = Texto(atributo).trimmed();
    xmlFree(atributo);
    // The reference is "#" plus this Id, so without one the signature would have nothing to point
    // at.
    if (id.isEmpty())
        return Falla(ErrNodo, QStringLiteral("El elemento ") + QLatin1String(firmado) + QStringLiteral(" no tiene Id."));
    // Stops a second run over a text already signed from adding another signature.
    if (Hijo(padre, "Signature"))
        return Falla(ErrNodo, QStringLiteral("El XML ya está firmado."));
    // the reference finds the signed element by its Id
    const xmlChar* nombresId[] = {reinterpret_cast<const xmlChar*>("Id"), nullptr};
    // Without a DTD libxml2 does not know that "Id" is an identifier. It is registered by hand, or
    // the reference would find no element when signing.
    xmlSecAddIDs(u.doc, nodo, nombresId);

    ErrLineaProceso = QStringLiteral("Armando la firma");
    // SignedInfo in inclusive C14N 1.0, the reference enveloped and exclusive:
    // the form of the authority's signed samples
    xmlNodePtr firma = xmlSecTmplSignatureCreate(u.doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    if (!firma) return Falla(ErrFirma, conMensajes(QStringLiteral("No se pudo armar la firma.")));
    // after the signed element, before the fields outside the signature
    xmlAddNextSibling(nodo, firma);
    const QByteArray uri = (QStringLiteral("#") + id).toUtf8();
    xmlNodePtr ref = xmlSecTmplSignatureAddReference(firma, xmlSecTransformSha256Id, nullptr,
                                                     reinterpret_cast<const xmlChar*>(uri.constData()), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(firma, nullptr);
    xmlNodePtr x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // The transforms are applied in the order added. The certificate node is still an empty
    // template, which the signing fills from the key.
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformExclC14NId) || !x509 ||
        !xmlSecTmplX509DataAddCertificate(x509))
        return Falla(ErrFirma, conMensajes(QStringLiteral("No se pudo armar la firma.")));

    // Must come before the signing: blanks inside SignedInfo are part of the bytes signed, and
    // taking them out later would break the signature.
    SinBlancos(firma);

    ErrLineaProceso = QStringLiteral("Leyendo el certificado");
    QFile archivo(CertificadoArchivo);
    if (CertificadoArchivo.trimmed().isEmpty() || !archivo.open(QIODevice::ReadOnly))
        return Falla(ErrCertificado, QStringLiteral("No se puede leer el certificado ") + CertificadoArchivo + QLatin1Char('.'));
    const QByteArray p12 = archivo.readAll();
    archivo.close();
    const QByteArray clave = CertificadoContrasenia.toUtf8();
    Clave k;
    // No password callback is given, so nothing is asked of the user: a wrong password ends in a
    // null key.
    k.clave = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(p12.constData()), static_cast<xmlSecSize>(p12.size()),
                                           xmlSecKeyDataFormatPkcs12, clave.constData(), nullptr, nullptr);
    if (!k.clave)
        return Falla(ErrCertificado, QStringLiteral("No se pudo leer la clave del certificado ") + CertificadoArchivo +
                                         QStringLiteral(" (¿contraseña incorrecta?)."));

    ErrLineaProceso = QStringLiteral("Firmando el XML");
    Contexto c;
    c.ctx = xmlSecDSigCtxCreate(nullptr);
    if (!c.ctx) return Falla(ErrFirma, conMensajes(QStringLiteral("No se pudo preparar la firma.")));
    c.ctx->signKey = k.clave;
    k.clave = nullptr;   // the context owns it now
    // Fills the template in place: the digest, the signature value and the certificate.
    if (xmlSecDSigCtxSign(c.ctx, firma) < 0)
        return Falla(ErrFirma, conMensajes(QStringLiteral("No se pudo firmar el XML.")));
    UnaLinea(firma);

    // An event has no QR and goes straight to saving. What this block writes lies beside the
    // signed element, not inside it, so the digest just computed still holds.
    if (!evento) {
        ErrLineaProceso = QStringLiteral("Armando el QR");
        xmlNodePtr de = nodo;
        xmlNodePtr gral = Hijo(de, "gDatGralOpe");
        xmlNodePtr rec = Hijo(gral, "gDatRec");
        xmlNodePtr tot = Hijo(de, "gTotSub");
        DatosQR q;
        q.nVersion = Ruta(padre, {"dVerFor"});
        q.Id = id;
        q.dFeEmiDE = Ruta(gral, {"dFeEmiDE"});
        // a taxpayer receiver by RUC, any other by its document number
        if (Ruta(rec, {"iNatRec"}) == QLatin1String("1")) {
            // nombreReceptor is not set in this branch, so it keeps the default of DatosQR.
            q.receptor = Ruta(rec, {"dRucRec"});
        } else {
            q.nombreReceptor = QStringLiteral("dNumIDRec");
            q.receptor = Ruta(rec, {"dNumIDRec"});
            // A receiver without a number, or no gDatRec at all, goes as "0", as the missing
            // totals below do.
            if (q.receptor.isEmpty()) q.receptor = QStringLiteral("0");
        }
        q.dTotGralOpe = tot ? Ruta(tot, {"dTotGralOpe"}) : QString();
        if (q.dTotGralOpe.isEmpty()) q.dTotGralOpe = QStringLiteral("0");
        q.dTotIVA = tot ? Ruta(tot, {"dTotIVA"}) : QString();
        if (q.dTotIVA.isEmpty()) q.dTotIVA = QStringLiteral("0");
        // With no gDtipDE the count starts from null and gives "0".
        q.cItems = QString::number(Contar(Hijo(de, "gDtipDE"), "gCamItem"));
        xmlNodePtr digest = Buscar(firma, "DigestValue");
        // The Base64 text as it stands in the signature. ParametrosQR turns these characters into
        // hex, not the bytes they encode.
        q.DigestValue = Contenido(digest).trimmed();
        if (q.dFeEmiDE.isEmpty() || q.DigestValue.isEmpty())
            return Falla(ErrQR, QStringLiteral("El DE no tiene los datos del QR (dFeEmiDE)."));
        xmlNodePtr fuera = Hijo(padre, "gCamFuFD");
        // Created when the input lacks it, right after the signature and in the container's
        // namespace.
        if (!fuera) {
            fuera = xmlNewNode(padre->ns, reinterpret_cast<const xmlChar*>("gCamFuFD"));
            xmlAddNextSibling(firma, fuera);
        }
        xmlNodePtr car = Hijo(fuera, "dCarQR");
        if (!car) {
            car = xmlNewNode(fuera->ns, reinterpret_cast<const xmlChar*>("dCarQR"));
            // Goes ahead of whatever gCamFuFD already holds.
            if (fuera->children) xmlAddPrevSibling(fuera->children, car);
            else xmlAddChild(fuera, car);
        }
        // Text already in dCarQR is taken as the base address, which lets the caller choose one;
        // the complete QR text then replaces it.
        QString base = Contenido(car).trimmed();
        if (base.isEmpty()) base = QLatin1String(BaseQRProduccion);
        QRValor = TextoQR(base, q, CSCId, CSCValor);
        // Emptied first and then filled with xmlNodeAddContent, which takes raw text: the "&"
        // between parameters is escaped on saving. xmlNodeSetContent would read it as the start of
        // an entity.
        xmlNodeSetContent(car, nullptr);
        const QByteArray qr = QRValor.toUtf8();
        xmlNodeAddContent(car, reinterpret_cast<const xmlChar*>(qr.constData()));
    }

    ErrLineaProceso = QStringLiteral("Guardando el XML firmado");
    // the signed unit back in its place, its namespace declarations its own
    xmlNodePtr firmada = xmlDocCopyNode(xmlDocGetRootElement(u.doc), d.doc, 1);
    if (!firmada) return Falla(ErrXml, QStringLiteral("No se pudo guardar el XML firmado."));
    // xmlReplaceNode only unlinks the old node, which is why it is freed next. unidad and original
    // must not be used after that.
    xmlReplaceNode(unidad, firmada);
    xmlFreeNode(unidad);
    XMLFirmado = Volcar(d.doc);
    // An empty step together with ErrNumero 0 marks success.
    ErrLineaProceso.clear();
}

} // namespace ZozeZadiziZud
