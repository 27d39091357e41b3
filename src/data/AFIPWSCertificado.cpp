/*
 * Opens PKCS#12 files with OpenSSL to give the certificate's name, its dates and names, or a
 * signed CMS message. The name lookup does its own loading and cleanup and shows a failure in a
 * message box; the other two load through a shared holder that frees what it loaded, and hand the
 * failure back as text. OpenSSL's reasons come from the calling thread's error queue, so they have
 * to be read before that queue is cleared. Nothing is kept between calls: the file is read again
 * each time.
 */
#include "data/AFIPWSCertificado.h"

#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace AFIPWS {

namespace {

// Takes the earliest queued error, usually the closest to the cause, and drops the rest so that a
// later failure doesn't report them. An empty queue gives "Error desconocido".
QString ErrorOpenSsl()
{
    const unsigned long e = ERR_get_error();
    if (e == 0) return QStringLiteral("Error desconocido");
    char texto[256];
    ERR_error_string_n(e, texto, sizeof texto);
    ERR_clear_error();
    return QString::fromLatin1(texto);
}

// The DNS name of the subject alternative names, else the common name.
QString NombreSujeto(X509* cert)
{
    QString nombre;
    auto* alternativos = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (alternativos) {
        // Stops at the first DNS entry that isn't empty; entries of other kinds are passed over.
        for (int i = 0; i < sk_GENERAL_NAME_num(alternativos) && nombre.isEmpty(); ++i) {
            const GENERAL_NAME* g = sk_GENERAL_NAME_value(alternativos, i);
            if (g->type == GEN_DNS)
                nombre = QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(g->d.dNSName)),
                                           ASN1_STRING_length(g->d.dNSName));
        }
        GENERAL_NAMES_free(alternativos);
    }
    if (nombre.isEmpty()) {
        X509_NAME* sujeto = X509_get_subject_name(cert);
        const int i = X509_NAME_get_index_by_NID(sujeto, NID_commonName, -1);
        if (i >= 0) {
            unsigned char* utf8 = nullptr;
            // The conversion allocates utf8, which is freed below; on failure n is negative and
            // the pointer stays null, which OPENSSL_free accepts.
            const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(sujeto, i)));
            if (n >= 0) nombre = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
            OPENSSL_free(utf8);
        }
    }
    return nombre;
}

} // namespace

QString LeerCNCertificado(const QString& archivo, const QString& clave, const QString& indicar,
                          const QString& etiqueta)
{
    if (indicar != QLatin1String("S") || archivo.isEmpty()) return {};
    QString paso = QStringLiteral("Cargando el Certificado Digital");
    QString error;
    // Zero means success and decides below whether the message is shown. A certificate with
    // neither name leaves it at zero, so the result is empty without a message.
    int numero = 0;
    QString nombre;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        numero = 53;
    } else {
        const QByteArray datos = f.readAll();
        // d2i_PKCS12 moves the pointer it is given past what it read, so it gets this one and not
        // the buffer's own.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(datos.constData());
        PKCS12* p12 = d2i_PKCS12(nullptr, &p, datos.size());
        EVP_PKEY* llave = nullptr;
        X509* cert = nullptr;
        const QByteArray pass = Vb::Trim(clave).isEmpty() ? QByteArray() : clave.toUtf8();
        if (!p12 || !PKCS12_parse(p12, pass.constData(), &llave, &cert, nullptr) || !cert) {
            error = ErrorOpenSsl();
            numero = -1;
        } else {
            paso = QStringLiteral("Leyendo el CN del Certificado Digital");
            nombre = NombreSujeto(cert);
        }
        // Reached on success and on failure alike: these functions accept null, and nombre already
        // holds its own copy of the text.
        X509_free(cert);
        EVP_PKEY_free(llave);
        PKCS12_free(p12);
    }
    if (numero != 0) {
        Interfaz::MsgBox(QStringLiteral("Descripción: ") + error + QStringLiteral("\r\n\r\nError Nº: ")
                             + QString::number(numero) + QStringLiteral("\r\n\r\nLínea de Proceso: ") + paso,
                         Interfaz::vbCritical, QStringLiteral("Obteniendo el CN del certificado ") + etiqueta);
        return {};
    }
    return nombre;
}

namespace {

// The key, certificate and chain of a PKCS#12 file; freed with it.
struct Pkcs12 {
    // Owned by this object and freed once in the destructor, so it must not be copied, and Cargar
    // is meant to run once per object.
    EVP_PKEY* llave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* cadena = nullptr;
    ~Pkcs12()
    {
        EVP_PKEY_free(llave);
        X509_free(cert);
        sk_X509_pop_free(cadena, X509_free);
    }
    bool Cargar(const QString& archivo, const QString& clave, QString& error)
    {
        // Errors left by earlier OpenSSL calls on this thread would otherwise come out first as
        // the reason of this failure.
        ERR_clear_error();
        QFile f(archivo);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("No se pudo abrir el certificado ") + archivo + QStringLiteral(": ") + f.errorString();
            return false;
        }
        const QByteArray datos = f.readAll();
        const unsigned char* p = reinterpret_cast<const unsigned char*>(datos.constData());
        PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(datos.size()));
        const QByteArray pass = Vb::Trim(clave).isEmpty() ? QByteArray() : clave.toUtf8();
        // A file can parse and still lack the certificate or its key, and signing needs both, so
        // either one missing counts as a failure.
        const bool ok = p12 && PKCS12_parse(p12, pass.constData(), &llave, &cert, &cadena) && cert && llave;
        PKCS12_free(p12);
        if (!ok) error = QStringLiteral("No se pudo leer el certificado (contraseña incorrecta o archivo dañado): ") + ErrorOpenSsl();
        return ok;
    }
};

QDateTime FechaAsn1(const ASN1_TIME* t)
{
    struct tm tm {};
    // A null time has to be stopped here, since ASN1_TIME_to_tm would take it as the current time.
    // Failure gives an invalid QDateTime.
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
    // The fields count years from 1900 and months from 0: tm_year 125 with tm_mon 0 is January
    // 2025.
    const QDateTime utc(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                        Qt::UTC);
    return utc.toLocalTime();
}

QString NombreCompleto(const X509_NAME* n)
{
    BIO* b = BIO_new(BIO_s_mem());
    // Without ESC_MSB an accented letter stays as UTF-8 instead of turning into \C3\B1 escapes;
    // without SPC_EQ the text reads "CN=x", not "CN = x".
    X509_NAME_print_ex(b, n, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SPC_EQ);
    char* datos = nullptr;
    const long largo = BIO_get_mem_data(b, &datos);
    // datos points into the BIO's own memory, so the text is copied before the BIO is freed.
    const QString r = QString::fromUtf8(datos, int(largo));
    BIO_free(b);
    return r;
}

} // namespace

bool LeerDatosCertificado(const QString& archivo, const QString& clave, DatosCertificado& datos, QString& error)
{
    Pkcs12 p;
    // On failure datos is left as the caller passed it.
    if (!p.Cargar(archivo, clave, error)) return false;
    datos.desde = FechaAsn1(X509_get0_notBefore(p.cert));
    datos.hasta = FechaAsn1(X509_get0_notAfter(p.cert));
    datos.sujeto = NombreCompleto(X509_get_subject_name(p.cert));
    datos.emisor = NombreCompleto(X509_get_issuer_name(p.cert));
    return true;
}

bool FirmarCMS(const QString& archivo, const QString& clave, const QByteArray& contenido, QString& base64, QString& error)
{
    // Cleared first, so a failure at any step leaves no earlier signature in it.
    base64.clear();
    Pkcs12 p;
    if (!p.Cargar(archivo, clave, error)) return false;
    // This BIO reads contenido in place without copying it; CMS_sign consumes it whole, so it can
    // be freed right after.
    BIO* entrada = BIO_new_mem_buf(contenido.constData(), int(contenido.size()));
    // the content as bytes (no MIME line-end translation), attached
    CMS_ContentInfo* cms = CMS_sign(p.cert, p.llave, p.cadena, entrada, CMS_BINARY);
    BIO_free(entrada);
    if (!cms) {
        error = QStringLiteral("No se pudo firmar: ") + ErrorOpenSsl();
        return false;
    }
    BIO* salida = BIO_new(BIO_s_mem());
    const bool ok = i2d_CMS_bio(salida, cms) == 1;
    // Freed before the check because both outcomes are done with it; the encoded bytes are already
    // in salida.
    CMS_ContentInfo_free(cms);
    if (!ok) {
        BIO_free(salida);
        error = QStringLiteral("No se pudo codificar la firma: ") + ErrorOpenSsl();
        return false;
    }
    char* datos = nullptr;
    const long largo = BIO_get_mem_data(salida, &datos);
    base64 = QString::fromLatin1(QByteArray(datos, int(largo)).toBase64());
    BIO_free(salida);
    return true;
}

} // namespace AFIPWS
