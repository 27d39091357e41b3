#pragma once
// Independent tools the Paraguayan tests check with: openssl makes the
// signer's PKCS#12, xmlsec1 verifies signatures, xmllint validates against
// the authority's v150 schemas (offline, through their catalog).
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "ServicioFalso.h"
#include "support/Soporte.h"

namespace HerramientasSifen {

inline const QString kNs = QStringLiteral("http://ekuatia.set.gov.py/sifen/xsd");
// A folder of the authorities' published files: $RIVI12_REFERENCIA, else
// ../shared/reference beside the checkout (or beside the folder of
// worktrees); the one holding archivo, else the usual place.
inline QString Referencia(const QString& carpeta, const QString& archivo)
{
    QStringList lugares;
    if (qEnvironmentVariableIsSet("RIVI12_REFERENCIA")) lugares << qEnvironmentVariable("RIVI12_REFERENCIA");
    lugares << QStringLiteral(RIVI_SOURCE_DIR "/../shared/reference") << QStringLiteral(RIVI_SOURCE_DIR "/../../shared/reference");
    for (const QString& l : lugares)
        if (QFileInfo::exists(l + QLatin1Char('/') + carpeta + QLatin1Char('/') + archivo)) return l + QLatin1Char('/') + carpeta;
    return lugares.value(lugares.size() - 2) + QLatin1Char('/') + carpeta;
}
// Said by a test that skips for want of them: where a user gets the folder.
inline const char* kDondeReferencia =
    " (../shared/reference beside the checkout, or $RIVI12_REFERENCIA: the authorities' published files, not kept in "
    "the repository; the README, \"Platform and prerequisites\", says where to get them)";
// The SIFEN v150 schemas.
inline QString Esquemas() { return Referencia(QStringLiteral("sifen-v150"), QStringLiteral("siRecepDE_v150_local.xsd")); }
inline bool HayEsquemas() { return QFileInfo::exists(Esquemas() + QStringLiteral("/siRecepDE_v150_local.xsd")); }

struct Salida {
    int codigo = -1;
    QString texto;
};

inline Salida Correr(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {},
                     const QStringList& entorno = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!entorno.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& v : entorno) e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(e);
    }
    p.start(programa, argumentos);
    if (!p.waitForStarted(10000)) return {-1, programa + QStringLiteral(" no arrancó")};
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

inline bool Instalado(const char* programa)
{
    for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':')))
        if (QFileInfo(dir + QLatin1Char('/') + QLatin1String(programa)).isExecutable()) return true;
    return false;
}

inline bool Escribir(const QString& ruta, const QString& texto)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(texto.toUtf8());
    return true;
}

inline QString Leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

inline QString Datos(const QString& nombre)
{
    return Leer(QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/py_uy/datos/") + nombre).trimmed();
}

// The CDC the recorded answers of the direct send name (rProtDe/Id): the fake
// service gives the CDC of the document it was sent in its place, as SIFEN
// answers for the document sent.
inline const QString kCdcGrabado = QStringLiteral("01800695631001001000000612026121411234567893");
inline ServicioFalso::Respuesta RespuestaRecepcion(const QString& cuerpo)
{
    ServicioFalso::Respuesta r = ServicioFalso::Respuesta::Texto(200, cuerpo);
    r.ecos = {{kCdcGrabado, QStringLiteral("<DE Id=\"(\\d+)\"")}};
    return r;
}

// The fields of a registered document outside its signature, as written in
// it: the QR, whose Id parameter names the document's CDC.
inline QString CamposFuera(const QString& cdc)
{
    return QStringLiteral("<gCamFuFD><dCarQR>https://ekuatia.set.gov.py/consultas-test/qr?nVersion=150&amp;Id=") + cdc +
           QStringLiteral("&amp;dFeEmiDE=323032362d31322d31345431303a31353a3030&amp;dRucRec=80021477&amp;dTotGralOpe=1050"
                          "&amp;IdCSC=0001&amp;cHashQR=9f1c0b7d2e4a6c8b</dCarQR></gCamFuFD>");
}

// A recorded answer (written with "env" and "ns2") in another of the shapes
// the service writes: 1, prefix "soap" and the SIFEN namespace as default;
// 2, prefixes "S" and "x"; 0, as recorded.
inline QString Forma(QString t, int forma)
{
    if (forma == 0) return t;
    const QString sobre = forma == 1 ? QStringLiteral("soap") : QStringLiteral("S");
    const QString sifen = forma == 1 ? QString() : QStringLiteral("x:");
    t.replace(QStringLiteral("xmlns:env="), QStringLiteral("xmlns:") + sobre + QLatin1Char('='));
    t.replace(QStringLiteral("<env:"), QLatin1Char('<') + sobre + QLatin1Char(':'));
    t.replace(QStringLiteral("</env:"), QStringLiteral("</") + sobre + QLatin1Char(':'));
    t.replace(QStringLiteral("xmlns:ns2="), forma == 1 ? QStringLiteral("xmlns=") : QStringLiteral("xmlns:x="));
    t.replace(QStringLiteral("<ns2:"), QLatin1Char('<') + sifen);
    t.replace(QStringLiteral("</ns2:"), QStringLiteral("</") + sifen);
    return t;
}

// A self-signed certificate and its PKCS#12 in carpeta; empty on success, else why not.
inline QString CrearCertificado(const QString& carpeta, const QString& clave, QString& cert, QString& p12)
{
    cert = carpeta + QStringLiteral("cert.pem");
    p12 = carpeta + QStringLiteral("firma.p12");
    Salida s = Correr(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), carpeta + QStringLiteral("clave.pem"),
                       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=EMPRESA DE PRUEBA S.A./serialNumber=RUC80069563-1")});
    if (s.codigo != 0) return s.texto;
    s = Correr(QStringLiteral("openssl"),
               {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), carpeta + QStringLiteral("clave.pem"),
                QStringLiteral("-in"), cert, QStringLiteral("-out"), p12, QStringLiteral("-passout"), QStringLiteral("pass:") + clave});
    return s.codigo == 0 ? QString() : s.texto;
}

// xmlsec1's verdict on a signed text, the signed element found by its Id.
inline Salida Verificar(const QString& carpeta, const QString& cert, const QString& texto, const QString& elemento)
{
    const QString ruta = carpeta + QStringLiteral("verificar.xml");
    Escribir(ruta, texto);
    return Correr(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), cert,
                                              QStringLiteral("--id-attr:Id"), kNs + QLatin1Char(':') + elemento, ruta});
}

inline Salida Validar(const QString& carpeta, const QString& texto, const QString& esquema)
{
    const QString ruta = carpeta + QStringLiteral("validar.xml");
    Escribir(ruta, texto);
    return Correr(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                              Esquemas() + QLatin1Char('/') + esquema, ruta},
                  {}, {QStringLiteral("XML_CATALOG_FILES=") + Esquemas() + QStringLiteral("/catalog.xml")});
}

inline QString Entre(const QString& texto, const QString& desde, const QString& hasta)
{
    const int i = texto.indexOf(desde);
    const int j = texto.indexOf(hasta, i);
    if (i < 0 || j < 0) return {};
    return texto.mid(i, j + hasta.size() - i);
}

// The "not at SIFEN" answer to a query with its response twice, the second
// copy's message otro.
inline QString DosRespuestas(const QString& mensaje, const QString& otro)
{
    const QString t = Datos(QStringLiteral("sifen_consde_420.xml"));
    const QString r = Entre(t, QStringLiteral("<ns2:rEnviConsDeResponse"), QStringLiteral("</ns2:rEnviConsDeResponse>"));
    return QString(t).replace(r, r + QString(r).replace(mensaje, otro));
}

// The signed unit as the authority reads it out of a request: rDE, or an
// event's gGroupGesEve.
inline QString Unidad(const QString& texto)
{
    return texto.contains(QStringLiteral("<rDE")) ? Entre(texto, QStringLiteral("<rDE"), QStringLiteral("</rDE>"))
                                                   : Entre(texto, QStringLiteral("<gGroupGesEve"), QStringLiteral("</gGroupGesEve>"));
}

} // namespace HerramientasSifen

// The schema tests read ../shared: missing, they skip with the reason, and fail under CI.
#define RIVI_REQUIERE_ESQUEMAS()                                                              \
    do {                                                                                      \
        if (!::HerramientasSifen::HayEsquemas()) {                                            \
            if (::Soporte::EnCI()) FAIL() << "the v150 schemas are missing under CI";         \
            GTEST_SKIP() << "the SIFEN v150 schemas are missing" << ::HerramientasSifen::kDondeReferencia; \
        }                                                                                     \
    } while (0)
