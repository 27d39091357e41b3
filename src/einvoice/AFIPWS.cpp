#include "einvoice/AFIPWS.h"

#include "data/Conexiones.h"
#include "data/BloqueoNombrado.h"
#include "data/Credenciales.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"
#include "rules/RutinasZebrioDuplicados.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

#include <libxml/tree.h>

namespace AFIPWS {

using namespace Interfaz;
namespace CI = ConstantesInicio;

Hosts HostsActuales;
std::function<bool(const QString& servicio)> ObtenerTokenYSign;
std::function<QString(int motivo)> MensajeRechazoCAE = [](int motivo) {
    std::array<QString, 21> tabla;
    RutinasZebrio::CargaMensajesRechazoCAE(tabla);
    return motivo >= 0 && motivo < int(tabla.size()) ? tabla[size_t(motivo)] : QString();
};

namespace {

const QString CRLF = QStringLiteral("\r\n");

Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

QString Host(const ParHosts& par)
{
    return P().WSModo == QLatin1String("T") ? par.testing : par.produccion;
}

// Files the program writes for itself: owner and group only.
void SoloDuenioYGrupo(const QString& archivo)
{
    QFile::setPermissions(archivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

QString Usuario() { return Vb::RTrim(RutinasGenerales::UsuarioActual.Codigo); }
QString Computadora() { return CI::NombreComputadoraSesion.left(15); }

QString Q(const QString& s) { return RutinasBaseDatos::Comillas(s); }

} // namespace

// ------------------------------------------------------------------ endpoints

QString Endpoint(const QString& tipo)
{
    const Hosts& h = HostsActuales;
    if (tipo == QLatin1String("FCE")) return Host(h.primero) + QStringLiteral("/wsfecred/FECredService");
    if (tipo == QLatin1String("REC")) return Host(h.primero) + QStringLiteral("/wsremcarne/RemCarneService");
    if (tipo == QLatin1String("CI")) return Host(h.segundo) + QStringLiteral("/sr-padron/webservices/personaServiceA5");
    if (tipo == QLatin1String("E") || tipo == QLatin1String("Z"))
        return Host(h.tercero) + (P().WSVersionXMLFEX == QLatin1String("1") ? QStringLiteral("/wsfexv1/service.asmx")
                                                                            : QStringLiteral("/wsfex/service.asmx"));
    if (P().WSRGFE == QLatin1String("2904")) return Host(h.primero) + QStringLiteral("/wsmtxca/services/MTXCAService");
    if (P().WSVersionXML == QLatin1String("1")) return Host(h.tercero) + QStringLiteral("/wsfev1/service.asmx");
    return Host(h.tercero) + QStringLiteral("/wsfe/service.asmx");
}

QString EndpointLogin(const QString& conjunto, const QString& modo)
{
    const bool ciudad = conjunto == QLatin1String("AGIP");
    const ParHosts& par = ciudad ? HostsActuales.loginCiudad : HostsActuales.login;
    return (modo == QLatin1String("T") ? par.testing : par.produccion) +
           (ciudad ? QStringLiteral("/claveciudad/webservice/LoginWS") : QStringLiteral("/ws/services/LoginCms"));
}

// ------------------------------------------------------------------ utilities

QString FormatearXML(const QString& texto)
{
    // One pass over an answer that may run to megabytes, the output written
    // in place: ">" and a lone LF become ">" CR LF, "> </" becomes "></", and
    // every "><" (those made by the previous step too) gets a CR LF between.
    const QStringView s = QStringView(texto).trimmed();
    const QChar* const e = s.data();
    const qsizetype n = s.size();
    const qsizetype mayores = s.count(QLatin1Char('>'));
    QString r(n + 2 * mayores, Qt::Uninitialized);
    QChar* o = r.data();
    auto pon = [&o](const char* t) {
        for (; *t; ++t) *o++ = QLatin1Char(*t);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = e[i];
        if (c != QLatin1Char('>') || i + 1 == n) {
            *o++ = c;
            ++i;
        } else if (e[i + 1] == QLatin1Char('\n')) {
            pon(">\r\n");
            i += 2;
        } else if (e[i + 1] == QLatin1Char('<')) {
            pon(">\r\n<");
            i += 2;
        } else if (i + 3 < n && e[i + 1] == QLatin1Char(' ') && e[i + 2] == QLatin1Char('<') && e[i + 3] == QLatin1Char('/')) {
            pon(">\r\n</");
            i += 4;
        } else {
            *o++ = c;
            ++i;
        }
    }
    r.truncate(o - r.constData());
    return std::move(r).trimmed();
}

QString ReemplazarEntidadesXML(bool escapar, const QString& texto)
{
    QString s = texto.trimmed();
    if (escapar) {
        s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
        s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    } else {
        s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    }
    return s.trimmed();
}

QString SinCredenciales(const QString& xml) { return Credenciales::Ocultar(xml); }

bool ComponenteArchivoValido(const QString& nombre)
{
    return !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')) &&
           !nombre.contains(QStringLiteral(".."));
}

namespace {

// The dump's file in place of any earlier one, readable by owner and group only.
void EscribirVolcado(const QString& archivo, const QByteArray& bytes)
{
    QFile::remove(archivo);
    DoEvents();
    QFile f(archivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    SoloDuenioYGrupo(archivo);
    DoEvents();
}

} // namespace

void GuardarArchivoXML(const QString& textoDado, const QString& ruta)
{
    // every dump hides the run's secrets, whoever calls
    const QString texto = SinCredenciales(textoDado);
    if (texto.trimmed().isEmpty()) return;
    // hidden again in what the writer writes: the parser decodes references
    // and normalises line ends, so a secret hidden in none of the text's
    // forms may come out whole
    DocumentoXml::Documento d;
    EscribirVolcado(ruta + QStringLiteral(".xml"), d.Cargar(texto) ? Credenciales::Volcado(d) : (Credenciales::VolcadoTexto(texto) + CRLF).toUtf8());
}

void GuardarArchivoXML(const DocumentoXml::Documento* cargado, const QString& texto, const QString& ruta)
{
    if (!cargado) return GuardarArchivoXML(texto, ruta);
    if (texto.trimmed().isEmpty()) return;
    // the document as it is written, its secrets hidden in that: the text is not parsed again
    const QByteArray volcado = cargado->Cargado() ? Credenciales::Volcado(*cargado) : (Credenciales::VolcadoTexto(texto) + CRLF).toUtf8();
    if (volcado.trimmed().isEmpty()) return;
    EscribirVolcado(ruta + QStringLiteral(".xml"), volcado);
}

void EnviarErrorPorEmail(const QString& asunto, const QString& xmlEnviado, const QString& xmlRecibido,
                         const QString& detalle)
{
    if (RutinasGenerales::MailErrores.toUpper() == QLatin1String("NULL")) return;
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = QStringLiteral("1.0.0");
    const QString cuerpo = QStringLiteral("Empresa: ") + P().NombreEmpresa.trimmed() + CRLF + QStringLiteral("Sistema: ") +
                           CI::TituloSistema + CRLF + QStringLiteral("Version: ") + version + detalle + CRLF + CRLF +
                           QStringLiteral("xml enviado:") + CRLF + CRLF + Credenciales::VolcadoDeTexto(xmlEnviado) + CRLF + CRLF +
                           QStringLiteral("xml recibido:") + CRLF + CRLF + Credenciales::VolcadoDeTexto(xmlRecibido);
    if (MsgBox(RutinasGenerales::PreguntaMailErrores, vbYesNo | vbQuestion, QStringLiteral("Enviar el error por E-Mail")) !=
        vbYes)
        return;
    if (!RutinasBaseDatos::FRMMailMAPISend) return;
    RelojArena(true);
    QString resultado;
    RutinasBaseDatos::FRMMailMAPISend(RutinasGenerales::MailErrores, asunto, cuerpo, false, resultado, QString());
    RelojArena(false);
    MsgBox(resultado, vbInformation, QStringLiteral("Envío de correo"));
}

// ------------------------------------------------------------------ faults

QString LeerFaultCode(const QString& respuesta)
{
    DocumentoXml::Documento d;
    d.Cargar(respuesta.trimmed());
    return LeerFaultCode(d, respuesta);
}

QString LeerFaultCode(const DocumentoXml::Documento& d, const QString& respuesta)
{
    if (d.Cargado()) {
        const QString pagina = d.EncabezadoHtml();
        if (!pagina.isEmpty()) return pagina;
        for (const char* ruta : {"/soap:Envelope/soap:Body/soap:Fault/faultstring",
                                 "/soapenv:Envelope/soapenv:Body/soapenv:Fault/faultstring",
                                 "S:Envelope/S:Body/ns2:Fault/faultstring", "S:Envelope/S:Body/S:Fault/faultstring"}) {
            const QString t = d.Texto(QString::fromLatin1(ruta)).trimmed();
            if (!t.isEmpty()) return t;
        }
        // any prefix, SOAP 1.1 or 1.2, wrapped in the response or not
        return d.Fault(true).Descripcion();
    }
    const QString& s = respuesta;
    QString titulo, parrafo;
    qsizetype i = s.indexOf(QStringLiteral("<h1>"));
    if (i >= 0) {
        QString resto = s.mid(i + 4);
        const qsizetype f = resto.indexOf(QStringLiteral("</h1>"));
        if (f >= 0) {
            titulo = resto.left(f);
            resto = resto.mid(f + 5);
        }
        const qsizetype p = resto.indexOf(QStringLiteral("<p>"));
        if (p >= 0) {
            const QString tras = resto.mid(p + 3);
            const qsizetype fp = tras.indexOf(QStringLiteral("</p>"));
            if (fp >= 0) parrafo = tras.left(fp);
        }
        QString r;
        if (!titulo.isEmpty() && !parrafo.isEmpty()) r = titulo + CRLF + CRLF + parrafo;
        else if (!parrafo.isEmpty()) r = parrafo;
        else r = titulo;
        if (!r.isEmpty()) return r;
    }
    const DocumentoXml::ErrorParser& e = d.Error();
    return QStringLiteral("Error Nº: ") + QString::number(e.codigo) + QStringLiteral("  ") + e.razon + CRLF +
           QStringLiteral("Linea: ") + QString::number(e.linea) + CRLF + QStringLiteral("Linea Posición: ") +
           QString::number(e.posicionLinea) + CRLF + QStringLiteral("Posición en el Archivo: ") +
           QString::number(e.posicionArchivo) + CRLF + QStringLiteral("Texto Fuente: ") + e.textoFuente;
}

void MensajeErrorConexion(const QString& titulo, qint32 numero, QString& descripcion, const QString& paso)
{
    auto quita = [&](const QString& pieza) {
        if (descripcion.size() > pieza.size() && descripcion.endsWith(pieza)) descripcion.chop(pieza.size());
    };
    quita(CRLF);
    quita(QStringLiteral("\r"));
    quita(QStringLiteral("\n"));
    quita(QStringLiteral("\r"));
    QString t = QStringLiteral("Descripción: ") + descripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                QString::number(numero);
    if (!paso.isEmpty()) t += CRLF + CRLF + QStringLiteral("Línea de Proceso: ") + paso;
    if (numero == -2147012894 || numero == -2147012889 || numero == -2147012866 || numero == -2146697211 ||
        numero == -2146697208 || numero == TransporteHttp::ErrorEstadoHttp) {
        QStringList l;
        const QString pais = P().Pais;
        if (pais == QLatin1String("P") || pais == QLatin1String("U")) {
            const bool py = pais == QLatin1String("P");
            l << (py ? QStringLiteral("-Los servidores web del SIFEN están saturados.")
                     : QStringLiteral("-Los servidores web-service están saturados."))
              << (py ? QStringLiteral("-Los servidores web del SIFEN no funcionan.")
                     : QStringLiteral("-Los servidores web-service no funcionan."))
              << QStringLiteral("-No hay conexión a Internet o se produjo un fallo.")
              << (py ? QStringLiteral("-No hay conectividad a los servidores web del SIFEN.")
                     : QStringLiteral("-No hay conectividad a los servidores web-service."))
              << QStringLiteral("-Si instaló un FireWall o posee un servidor Proxy puede")
              << QStringLiteral(" ser que deba configurar excepciones.")
              << QStringLiteral(" Consulte con el administrador de la red.")
              << QStringLiteral("-No se activaron las casillas Usar SSL x.x y Usar TLS x.x")
              << QStringLiteral(" en la solapa Opciones avanzadas de las Opciones de Internet.");
        } else {
            l << QStringLiteral("-Los servidores web de la AFIP están saturados.")
              << QStringLiteral("-Los servidores web de la AFIP no funcionan.")
              << QStringLiteral("-No hay conexión a Internet o se produjo un fallo.")
              << QStringLiteral("-No hay conectividad a los servidores web de la AFIP.")
              << QStringLiteral("-Si instaló un FireWall o posee un servidor Proxy puede")
              << QStringLiteral(" ser que deba configurar excepciones.")
              << QStringLiteral(" Realice la verificación básica de funcionamiento para")
              << QStringLiteral(" ver las excepciones.")
              << QStringLiteral("-No se activaron las casillas Usar SSL x.x y Usar TLS x.x")
              << QStringLiteral(" en la solapa Opciones avanzadas de las Opciones de Internet.");
        }
        t += CRLF + CRLF + QStringLiteral("Posibles causas:") + CRLF + CRLF + l.join(CRLF);
    }
    MsgBox(t, vbCritical, titulo);
}

// ------------------------------------------------------------------ transport

namespace {

bool Postear(const Identidad::Operacion& op, const QString& url, const QByteArray& charset, const QString& soapAction, const QString& request,
             bool login, const QString& servicio, QString& respuesta, DocumentoXml::Documento& d, qint32& numeroError,
             QString& descripcionError)
{
    QString paso = QStringLiteral("Dimensionando Msxml2.XMLHTTP");
    RelojArena(true);
    paso = login ? QStringLiteral("Post") : QStringLiteral("Abriendo Post");
    paso = QStringLiteral("Seteo de Cabecera");
    paso = QStringLiteral("Seteo de SoapAction");
    paso = QStringLiteral("Enviando el XML");
    Identidad::Enviando(op);
    // The answer is loaded once, as it is kept: an error status is judged on
    // that document. The login's answer loads unescaped, no longer the body
    // as received: its status is judged on the body.
    TransporteHttp::Respuesta r =
        login ? TransporteHttp::PostSoapServicio(url, TransporteHttp::VersionSoap::Soap11, soapAction.toUtf8(), request.toUtf8(), charset)
              : TransporteHttp::PostSoap(url, TransporteHttp::VersionSoap::Soap11, soapAction.toUtf8(), request.toUtf8(), charset);
    if (!login && r.enviado) {
        // the declared encoding (a Latin-1 or UTF-16 fault), else the answer's charset, else UTF-8;
        // loaded as it came: every value as the parser gives it (a state
        // in character data too). The text kept is one tag a line.
        const QString recibida = DocumentoXml::Decodificar(r.cuerpo, r.Charset).trimmed();
        d.Cargar(recibida);
        respuesta = FormatearXML(recibida);
        TransporteHttp::ExigirEstadoSoap(r, d);
    }
    if (!r.enviado) {
        RelojArena(false);
        numeroError = r.numeroError;
        descripcionError = r.descripcionError;
        respuesta.clear();
        d.Cargar(QString());
        MensajeErrorConexion(login ? QStringLiteral("Consumiendo Servicio Web LoginCMS")
                                   : QStringLiteral("Consumiendo Servicio Web"),
                             numeroError, descripcionError, paso);
        return false;
    }
    if (login) {
        paso = QStringLiteral("Recibiendo el XML");
        // kept and loaded as it came: the ticket is the value of
        // loginCmsReturn (escaped, with character references or as character
        // data, with its own declaration), a document of its own that
        // LeerTicket reads from this one, never from a text rewritten
        respuesta = DocumentoXml::Decodificar(r.cuerpo, r.Charset).trimmed();
        d.Cargar(respuesta);
    }
    paso = QStringLiteral("Analizando Fault Code");
    // loaded once: the status, the fault, the ticket's refusal and the caller's gate read this document
    const QString falla = LeerFaultCode(d, respuesta);
    RelojArena(false);
    const QString carpeta = CI::CarpetaEmpresa;
    if (falla.isEmpty()) return true;
    GuardarArchivoXML(SinCredenciales(request), carpeta + (login ? QStringLiteral("WSAAEnviado") : QStringLiteral("WSAFIPEnv")));
    GuardarArchivoXML(&d, respuesta, carpeta + (login ? QStringLiteral("WSAARecibido") : QStringLiteral("WSAFIPResp")));
    if (login) {
        QString t = falla;
        if (falla.trimmed().toUpper() == QLatin1String("COMPUTADOR NO AUTORIZADO A ACCEDER AL SERVICIO"))
            t += CRLF + CRLF + QStringLiteral("Debe asociar el certificado digital al web service de negocio (WSN):") + CRLF +
                 CRLF + servicio;
        MsgBox(t, vbCritical, QStringLiteral("Error al Consumir el servicio web LoginCMS"));
    } else {
        MsgBox(QStringLiteral("Error o respuesta = ") + falla, vbCritical, QStringLiteral("Error al Consumir o Respuesta del WS"));
    }
    descripcionError = falla;
    respuesta.clear();
    d.Cargar(QString());
    return false;
}

} // namespace

namespace {

// The error of a ticket the service no longer takes (ValidacionDeToken).
constexpr qint32 TicketRechazado = 600;

// The cached ticket, refused by a service: out of the cache and, through
// its row's error, out of the table, so that no terminal takes it again.
void DescartarTicket(const QString& motivo)
{
    auto& p = P();
    auto& con = CI::ConexionGestionDatos;
    if (p.WSIdTicket > 0 && con) {
        RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
        const bool ok = RutinasBaseDatos::Ejecutar(QStringLiteral("UPDATE AFIPWSAA SET CODIGOERROR=") +
                                                       QString::number(TicketRechazado) + QStringLiteral(",DESCRIPCIONERROR=") +
                                                       Q(motivo.left(4000)) + QStringLiteral(" WHERE UNIQUEID=") +
                                                       QString::number(p.WSIdTicket),
                                                   con, QStringLiteral("AFIPWSAA"));
        RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    }
    p.WSToken.clear();
    p.WSSign.clear();
    p.WSServicio.clear();
    p.WSExpiracion = 0;
    p.WSIdTicket = 0;
}

} // namespace

bool ConsumirServicioWeb(const Identidad::Operacion& op, const QString& tipoServicio, const QString& soapAction, const QString& request,
                         QString& respuesta, qint32& numeroError, QString& descripcionError, DocumentoXml::Documento* documento)
{
    DocumentoXml::Documento propio;
    DocumentoXml::Documento& d = documento ? *documento : propio;
    const QString url = Endpoint(tipoServicio);
    if (!Postear(op, url, "utf-8", soapAction, request, false, QString(), respuesta, d, numeroError, descripcionError))
        return false;
    // the ticket's refusal is the service's answer: read in the response
    // when the Body holds it alone, never in a header or beside it
    Codigos c;
    Mensajes m;
    if (const QList<DocumentoXml::Nodo> cuerpo = d.TodosLocal(QStringLiteral("/Envelope/Body/*")); cuerpo.size() == 1)
        LeerErrores(cuerpo, c, m);
    // The service refused the cached ticket (revoked, or issued for another
    // certificate): left in place it would fail every call until it
    // expires. It is dropped, the login runs once more and the call is
    // repeated once with the new ticket; a second refusal is the answer.
    // Beside another error the refusal decides nothing (SoloError): the
    // answer stands, the ticket stays and nothing is sent again.
    if (!SoloError(c, TicketRechazado)) return true;
    auto& p = P();
    const QString token = p.WSToken.trimmed(), sign = p.WSSign.trimmed(), servicio = p.WSServicio.trimmed();
    if (token.isEmpty() || sign.isEmpty() || servicio.isEmpty() || !request.contains(token) || !ObtenerTokenYSign)
        return true;
    DescartarTicket(m.value(int(c.indexOf(TicketRechazado))));
    if (!ObtenerTokenYSign(servicio)) return true;   // the login showed why; the refusal stays the answer
    QString nuevo = request;
    nuevo.replace(token, p.WSToken.trimmed()).replace(sign, p.WSSign.trimmed());
    return Postear(op, url, "utf-8", soapAction, nuevo, false, QString(), respuesta, d, numeroError, descripcionError);
}

bool ConsumirWSLoginCMS(const Identidad::Operacion& op, const QString& url, const QString& soapAction, const QString& servicio,
                        const QString& request, QString& respuesta, qint32& numeroError, QString& descripcionError,
                        DocumentoXml::Documento* cargado)
{
    DocumentoXml::Documento propio;
    return Postear(op, url, "UTF-8", soapAction, request, true, servicio, respuesta, cargado ? *cargado : propio, numeroError,
                   descripcionError);
}

// ------------------------------------------------------------------ readers

namespace {

// The entries of one list, as read: an entry is one code and one message,
// whatever the order of its leaves, and ends with its element.
struct Lista {
    Codigos& c;
    Mensajes& m;
    qint32 cuenta = 0;
    bool abierta = false, descartada = false;
    void Lugar()
    {
        while (c.size() <= cuenta) {
            c.append(0);
            m.append(QString());
        }
        abierta = true;
    }
    void Codigo(qint32 v)
    {
        Lugar();
        c[cuenta] = v;
    }
    void Mensaje(const QString& t)
    {
        Lugar();
        m[cuenta] = t;
    }
    // an entry the readers drop (1111): its place goes to the next one
    void Descartar() { descartada = true; }
    void Cerrar(bool completa)
    {
        if (abierta && (descartada || !completa)) {
            c[cuenta] = 0;
            m[cuenta].clear();
        } else if (abierta) {
            ++cuenta;
        }
        abierta = descartada = false;
    }
};

QString Local(const _xmlNode* e) { return QString::fromUtf8(reinterpret_cast<const char*>(e->name)); }

// A leaf's whole text, as every reader takes it (DocumentoXml::ValorDe).
// One that holds markup has no value: it reads as the markup shown, never
// as a number.
QString TextoHoja(const _xmlNode* hoja)
{
    QString t;
    return DocumentoXml::ValorDe(hoja, t) ? t : QLatin1Char('<') + Local(hoja) + QStringLiteral(">...");
}

// Whether an entry nested in an element lies in its own list: an entry in
// any other element (one wrapped beside our node) is another's. FEXErr,
// FEXEvents and evento are the node's own children, never nested.
bool EnSuLista(const QString& entrada, const QString& lista)
{
    if (entrada == QLatin1String("Err")) return lista == QLatin1String("Errors");
    if (entrada == QLatin1String("Obs")) return lista == QLatin1String("Observaciones");
    if (entrada == QLatin1String("Evt")) return lista == QLatin1String("Events");
    if (entrada == QLatin1String("codigoDescripcion"))
        return lista == QLatin1String("arrayErrores") || lista == QLatin1String("arrayObservaciones") ||
               lista == QLatin1String("arrayObservacion") || lista == QLatin1String("observaciones");
    if (entrada == QLatin1String("codigoDescripcionString")) return lista == QLatin1String("arrayErroresFormato");
    return false;
}

// The nodes whose own lists are read: of a method's response handed whole,
// the result it holds ("xResult", "xReturn"), each copy apart; any other
// node itself. A result inside any other node is an element wrapped in ours,
// no list of ours.
QList<DocumentoXml::Nodo> Duenos(const QList<DocumentoXml::Nodo>& nodos)
{
    QList<DocumentoXml::Nodo> duenos;
    for (const DocumentoXml::Nodo& n : nodos) {
        if (!n.Existe()) continue;
        const qsizetype antes = duenos.size();
        if (n.Nombre().endsWith(QLatin1String("Response")))
            for (const DocumentoXml::Nodo& h : n.Todos(QStringLiteral("*")))
                if (h.Nombre().endsWith(QLatin1String("Result")) || h.Nombre().endsWith(QLatin1String("Return"))) duenos << h;
        if (duenos.size() == antes) duenos << n;
    }
    return duenos;
}

// What a leaf of an entry is to a reader.
enum class Campo { Otro, Codigo, Mensaje };

// A kind of list: how a reason names it, the entries it reads, which field
// each leaf of an entry is (by its local name, the entry's and the list's,
// empty for an entry that is the node's child), and how the code's text
// goes into the entry (false ends the walk).
struct Clase {
    const char* nombre;
    QStringList entradas;
    // the entry the schema gives once in its node (an export answer's
    // result and events), or null
    const char* unica;
    Campo (*campo)(const QString& hoja, const QString& entrada, const QString& lista);
    bool (*codigo)(Lista& l, const QString& texto, const QString& entrada);
};

// The lists that are the node's own: a list its child (list/entry/leaf), or
// an entry its child (entry/leaf). One nested deeper lies in another entry
// (another voucher's detail) and says nothing of ours; only the entries of
// the kind are read, so the walk never converts the texts of the details.
// Each field of an entry is read as every deciding leaf is
// (DocumentoXml::LeerDecisiva): its copies in the entry that agree are one
// value; two values decide nothing, and neither does the list: the reason
// comes back and the list is one entry, code -1 (never the 0 of none).
QString Leer(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes, const Clase& clase)
{
    codigos = Codigos{0};
    mensajes = Mensajes{QString()};
    Lista l{codigos, mensajes};
    QString dudosa;
    // an entry in its list (a list may be an entry too: its leaves first)
    const auto anidada = [&](const DocumentoXml::Nodo& e, const QString& lista) {
        return clase.entradas.contains(e.Nombre()) && EnSuLista(e.Nombre(), lista);
    };
    const auto entrada = [&](const DocumentoXml::Nodo& e, const QString& lista) {
        const QString nombre = e.Nombre();
        QList<DocumentoXml::Nodo> campos[3];
        for (const DocumentoXml::Nodo& h : e.Todos(QStringLiteral("*")))
            if (!anidada(h, nombre)) campos[int(clase.campo(h.Nombre(), nombre, lista))] << h;
        QString textos[3];
        for (const Campo c : {Campo::Codigo, Campo::Mensaje}) {
            const QList<DocumentoXml::Nodo>& copias = campos[int(c)];
            if (copias.isEmpty()) continue;
            if (copias.size() > 1) {
                const DocumentoXml::Lectura v = DocumentoXml::LeerDecisiva(copias);
                if (v.Ambigua()) {
                    QStringList hojas;
                    for (const DocumentoXml::Nodo& h : copias)
                        if (!hojas.contains(h.Nombre())) hojas << h.Nombre();
                    dudosa = QStringLiteral("la respuesta trae valores distintos de ") + hojas.join(QLatin1Char('/')) +
                             QStringLiteral(" en una entrada de ") + QLatin1String(clase.nombre) + QStringLiteral(" (") + v.motivo +
                             QLatin1Char(')');
                    return false;
                }
            }
            textos[int(c)] = TextoHoja(copias.first().Manejador());
        }
        if (!campos[int(Campo::Codigo)].isEmpty() && !clase.codigo(l, textos[int(Campo::Codigo)], nombre)) {
            l.Cerrar(false);
            return false;
        }
        if (!campos[int(Campo::Mensaje)].isEmpty()) l.Mensaje(textos[int(Campo::Mensaje)]);
        l.Cerrar(true);
        return true;
    };
    [&] {
        for (const DocumentoXml::Nodo& dueno : Duenos(nodos)) {
            int unicas = 0;
            for (const DocumentoXml::Nodo& a : dueno.Todos(QStringLiteral("*"))) {
                const QString nombreA = a.Nombre();
                // given twice, it names no one result: the first as none
                // and the second as an error would pass for an approval
                if (clase.unica && nombreA == QLatin1String(clase.unica) && ++unicas > 1) {
                    dudosa = QStringLiteral("la respuesta trae ") + nombreA + QStringLiteral(" más de una vez en ") + dueno.Nombre();
                    return;
                }
                if (clase.entradas.contains(nombreA) && !entrada(a, QString())) return;
                for (const DocumentoXml::Nodo& b : a.Todos(QStringLiteral("*")))
                    if (anidada(b, nombreA) && !entrada(b, nombreA)) return;
            }
        }
    }();
    if (dudosa.isEmpty()) return {};
    codigos = Codigos{-1};
    mensajes = Mensajes{dudosa};
    return dudosa;
}

// A code that must be a whole number within 32 bits: anything else ends the walk.
bool CodigoEntero(const QString& t, qint32& codigo)
{
    qint64 v = 0;
    if (!DocumentoXml::Entero(t, v) || v != qint32(v)) return false;
    codigo = qint32(v);
    return true;
}

const Clase Errores{
    "errores",
    {QStringLiteral("Err"), QStringLiteral("FEXErr"), QStringLiteral("codigoDescripcionString"), QStringLiteral("codigoDescripcion")},
    "FEXErr",
    [](const QString& p, const QString& g, const QString& gg) {
        auto par = [&](const char* codigo, const char* mensaje) {
            return p == QLatin1String(codigo) ? Campo::Codigo : p == QLatin1String(mensaje) ? Campo::Mensaje : Campo::Otro;
        };
        if (g == QLatin1String("Err")) return par("Code", "Msg");
        if (g == QLatin1String("FEXErr")) return par("ErrCode", "ErrMsg");
        if ((g == QLatin1String("codigoDescripcionString") && gg == QLatin1String("arrayErroresFormato")) ||
            (g == QLatin1String("codigoDescripcion") && gg == QLatin1String("arrayErrores")))
            return par("codigo", "descripcion");
        return Campo::Otro;
    },
    [](Lista& l, const QString& t, const QString& g) {
        // a format error's code is its place; a code that is not a number
        // still marks an error entry
        if (g == QLatin1String("codigoDescripcionString")) {
            l.Codigo(100 + l.cuenta);
            return true;
        }
        const qint32 v = Codigo(t);
        l.Codigo(v);
        if (g == QLatin1String("codigoDescripcion") && v == 1111) l.Descartar();
        return true;
    }};

const Clase Observaciones{
    "observaciones",
    {QStringLiteral("Obs"), QStringLiteral("observaciones"), QStringLiteral("codigoDescripcion")},
    nullptr,
    [](const QString& p, const QString& g, const QString& gg) {
        if (g != QLatin1String("Obs") && g != QLatin1String("observaciones") && g != QLatin1String("codigoDescripcion"))
            return Campo::Otro;
        // wsfecred names the list arrayObservacion in three of its answers
        const bool anidado = gg == QLatin1String("observaciones") ||
                             ((gg == QLatin1String("arrayObservaciones") || gg == QLatin1String("arrayObservacion")) &&
                              g == QLatin1String("codigoDescripcion"));
        if (p == QLatin1String("Code") || (p == QLatin1String("codigo") && anidado)) return Campo::Codigo;
        if (p == QLatin1String("Msg") || (p == QLatin1String("descripcion") && anidado)) return Campo::Mensaje;
        return Campo::Otro;
    },
    [](Lista& l, const QString& t, const QString&) {
        qint32 v = 0;
        if (!CodigoEntero(t, v)) return false;
        l.Codigo(v);
        return true;
    }};

const Clase Eventos{
    "eventos",
    {QStringLiteral("Evt"), QStringLiteral("evento"), QStringLiteral("FEXEvents")},
    "FEXEvents",
    [](const QString& p, const QString& g, const QString&) {
        if (g != QLatin1String("Evt") && g != QLatin1String("evento") && g != QLatin1String("FEXEvents")) return Campo::Otro;
        if (p == QLatin1String("Code") || p == QLatin1String("codigo") || p == QLatin1String("EventCode")) return Campo::Codigo;
        if (p == QLatin1String("Msg") || p == QLatin1String("descripcion") || p == QLatin1String("EventMsg")) return Campo::Mensaje;
        return Campo::Otro;
    },
    [](Lista& l, const QString& t, const QString&) {
        qint32 v = 0;
        if (!CodigoEntero(t, v)) return false;
        l.Codigo(v);
        if (v == 1111) l.Descartar();
        return true;
    }};

} // namespace

qint32 Codigo(const QString& texto)
{
    qint64 v = 0;
    return DocumentoXml::Entero(texto, v) && v == qint32(v) ? qint32(v) : -1;
}

QString LeerErrores(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes)
{
    return Leer(nodos, codigos, mensajes, Errores);
}

QString LeerObservaciones(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes)
{
    return Leer(nodos, codigos, mensajes, Observaciones);
}

QString LeerEventos(const QList<DocumentoXml::Nodo>& nodos, Codigos& codigos, Mensajes& mensajes)
{
    return Leer(nodos, codigos, mensajes, Eventos);
}

QString ListaDistinta(const QList<DocumentoXml::Nodo>& copias, LectorLista lector, const QString& nombre)
{
    // each copy of the result apart, also two in one response
    const QList<DocumentoXml::Nodo> nodos = Duenos(copias);
    if (nodos.isEmpty()) return {};
    // a list as a reason shows it: its codes (its texts, when only they
    // differ), or that it has none
    auto texto = [](const Codigos& c, const Mensajes& m, bool textos) {
        QStringList t;
        for (qsizetype i = 0; i < c.size(); ++i)
            if (c[i] != 0) t << (textos ? m.value(i).left(40) : QString::number(c[i]));
        return QLatin1Char('"') + (t.isEmpty() ? QStringLiteral("ninguno") : t.join(QStringLiteral(", "))) + QLatin1Char('"');
    };
    // an entry that gives a leaf twice decides nothing, in one copy too
    Codigos primeros;
    Mensajes textos;
    if (const QString dudosa = lector({nodos.first()}, primeros, textos); !dudosa.isEmpty()) return dudosa;
    for (qsizetype i = 1; i < nodos.size(); ++i) {
        Codigos c;
        Mensajes m;
        if (const QString dudosa = lector({nodos[i]}, c, m); !dudosa.isEmpty()) return dudosa;
        if (c != primeros || m != textos) {
            const bool porTexto = c == primeros;
            return QStringLiteral("la respuesta trae ") + nombre + QStringLiteral(" distintos en sus copias (") +
                   texto(primeros, textos, porTexto) + QStringLiteral(" y ") + texto(c, m, porTexto) + QLatin1Char(')');
        }
    }
    return {};
}

QString ListasDistintas(const QList<DocumentoXml::Nodo>& nodos)
{
    QString r = ListaDistinta(nodos, LeerErrores, QStringLiteral("errores"));
    if (r.isEmpty()) r = ListaDistinta(nodos, LeerObservaciones, QStringLiteral("observaciones"));
    if (r.isEmpty()) r = ListaDistinta(nodos, LeerEventos, QStringLiteral("eventos"));
    return r;
}

QString ListaDeCopias(const QList<DocumentoXml::Nodo>& nodos, LectorLista lector, const QString& nombre, Codigos& codigos,
                      Mensajes& mensajes)
{
    const QString distintos = ListaDistinta(nodos, lector, nombre);
    if (distintos.isEmpty()) return lector(Duenos(nodos).mid(0, 1), codigos, mensajes);
    lector({}, codigos, mensajes);
    return distintos;
}

Identidad::Paso RevisarRespuesta(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QString& elemento)
{
    const QList<DocumentoXml::Nodo> nodos = d.TodosLocal(QStringLiteral("/Envelope/Body/") + elemento);
    if (nodos.isEmpty()) {
        // without it nothing is ours: another element in its place is another
        // operation's answer, and no element at all is a response left out
        Identidad::Paso p;
        p.veredicto.estado = Identidad::Estado::Otro;
        const DocumentoXml::Nodo otro = d.Local(QStringLiteral("/Envelope/Body/*"));
        if (otro.Existe() && otro.Nombre() != QLatin1String("Fault")) {
            p.veredicto.ajena = true;
            p.veredicto.recibido = otro.Nombre();
        } else {
            p.veredicto.falta = true;
            p.veredicto.campo = elemento;
        }
        return p;
    }
    // the response as a whole: the operation's fields lie deeper, and a
    // caller that reads them passes its own gate
    Identidad::Operacion respuesta = op;
    respuesta.campos.clear();
    respuesta.detalle.clear();
    respuesta.clave = -1;
    respuesta.unico = false;
    respuesta.errores.clear();
    return Identidad::Revisar(respuesta, d, {}, Identidad::Clase::Respuesta, &nodos);
}

bool SoloError(const Codigos& c, qint32 codigo)
{
    if (c.value(0) != codigo) return false;
    for (qint32 v : c)
        if (v != 0 && v != codigo) return false;
    return true;
}

// ------------------------------------------------------------------ displays

namespace {
QString Msg(const Mensajes& m, int i) { return i < m.size() ? m[i] : QString(); }
} // namespace

CajasRespuesta::CajasRespuesta(QString respuesta, QString volcado)
    : respuesta_(std::move(respuesta)), volcado_(std::move(volcado))
{
}

CajasRespuesta::~CajasRespuesta() { Resto(); }

CajasRespuesta CajasRespuesta::AFIP(const QString& respuesta)
{
    return CajasRespuesta(respuesta, CI::CarpetaEmpresa + QStringLiteral("WSAFIPResp"));
}

qsizetype CajasRespuesta::CajasPorEntrada(qsizetype n, const std::function<bool(qsizetype)>& hay,
                                          const std::function<void(qsizetype)>& caja, const QString& titulo, int icono)
{
    qsizetype propias = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!hay(i)) continue;
        if (mostradas_ < MaximoCajasPorRespuesta) {
            caja(i);
            ++mostradas_;
            ++propias;
            continue;
        }
        if (quedan_++ == 0) {
            titulo_ = titulo;
            icono_ = icono;
        }
    }
    return propias;
}

void CajasRespuesta::Resto()
{
    if (quedan_ == 0) return;
    QString texto = QStringLiteral("Hay ") + QString::number(quedan_) +
                    (quedan_ == 1 ? QStringLiteral(" mensaje más en la respuesta.") : QStringLiteral(" mensajes más en la respuesta."));
    quedan_ = 0;
    if (!volcado_.isEmpty()) {
        GuardarArchivoXML(respuesta_, volcado_);
        texto += CRLF + CRLF + QStringLiteral("Véalos en el archivo: ") + volcado_ + QStringLiteral(".xml");
    }
    MsgBox(texto, icono_, titulo_);
}

void MuestraErroresWS(CajasRespuesta& cajas, const Codigos& c, const Mensajes& m, const QString& detalle,
                      const QString& titulo)
{
    cajas.CajasPorEntrada(
        c.size(), [&](qsizetype i) { return c[i] != 0; },
        [&](qsizetype i) {
            MsgBox(QStringLiteral("Código de Error = ") + QString::number(c[i]) + CRLF + CRLF +
                       QStringLiteral("Descripción del Error = ") + Msg(m, int(i)) + detalle,
                   vbCritical, titulo);
        },
        titulo, vbCritical);
}

void MostrarCodigos(CajasRespuesta& cajas, const QString& encabezado, const Codigos& c, const Mensajes& m,
                    const QString& detalle, const QString& titulo)
{
    cajas.CajasPorEntrada(
        c.size(), [&](qsizetype i) { return c[i] != 0; },
        [&](qsizetype i) {
            MsgBox(encabezado + CRLF + CRLF + QStringLiteral("Código = ") + QString::number(c[i]) + CRLF + CRLF +
                       QStringLiteral("Descripción = ") + Msg(m, int(i)) + detalle,
                   vbCritical, titulo);
        },
        titulo, vbCritical);
}

namespace {
const QString Rechazada = QStringLiteral("       ¡¡¡ Solicitud Rechazada por la AFIP !!!");
}

void MostrarRechazo(CajasRespuesta& cajas, const Codigos& c, const Mensajes& m, const QString& detalle)
{
    const QString titulo = QStringLiteral("Rechazo de la Solicitud");
    cajas.CajasPorEntrada(
        c.size(), [&](qsizetype i) { return c[i] != 0; },
        [&](qsizetype i) {
            MsgBox(Rechazada + CRLF + CRLF + QStringLiteral("Motivo = ") + QString::number(c[i]) + CRLF + CRLF +
                       QStringLiteral("Descripción = ") + Msg(m, int(i)) + detalle,
                   vbCritical, titulo);
        },
        titulo, vbCritical);
}

void MostrarEventos(CajasRespuesta& cajas, const Codigos& c, const Mensajes& m)
{
    if (P().WSMostrarEventos) return;
    const QString titulo = QStringLiteral("Mensaje de la AFIP");
    const qsizetype mostradas = cajas.CajasPorEntrada(
        c.size(), [&](qsizetype i) { return c[i] != 0; },
        [&](qsizetype i) {
            MsgBox(QStringLiteral("Código de Evento: ") + QString::number(c[i]) + CRLF + CRLF + QStringLiteral("Mensaje: ") +
                       Msg(m, int(i)),
                   vbInformation, titulo);
        },
        titulo, vbInformation);
    cajas.Resto();
    if (mostradas == 0) return;
    const int r = MsgBox(QStringLiteral("Desea no visualizar los mensajes de la AFIP mientras se encuentra en esta opción del sistema ?"),
                         vbYesNo | vbDefaultButton2 | vbQuestion, QStringLiteral("Mensajes de la AFIP"));
    P().WSMostrarEventos = r == vbYes ? 1 : 0;
}

void MostrarMotivosRechazo(CajasRespuesta& cajas, const QString& motivos, const QString& detalle)
{
    if (motivos.isEmpty()) return;
    const QStringList partes = motivos.split(QLatin1Char(';'));
    const QString titulo = QStringLiteral("Rechazo de la Solicitud");
    cajas.CajasPorEntrada(
        partes.size(), [](qsizetype) { return true; },
        [&](qsizetype i) {
            const QString& parte = partes[i];
            const qint32 n = Codigo(parte);
            const QString texto = MensajeRechazoCAE && n >= 1 && n <= 13 ? MensajeRechazoCAE(n) : QString();
            MsgBox(Rechazada + CRLF + CRLF + QStringLiteral("Motivo = ") + parte + CRLF + CRLF +
                       QStringLiteral("Descripción = ") + texto + detalle,
                   vbCritical, titulo);
        },
        titulo, vbCritical);
}

void MuestraRespuestaDummy(const QString& app, const QString& db, const QString& auth, const QString& titulo)
{
    MsgBox(QStringLiteral("Respuesta de la AFIP:") + CRLF + CRLF + QStringLiteral("Servidor de Aplicaciones = ") + app + CRLF +
               QStringLiteral("Servidor de Base de Datos = ") + db + CRLF + QStringLiteral("Servidor de Autorización = ") +
               auth + CRLF + CRLF +
               QStringLiteral("Si las respuestas fueron todas OK, puede realizar otras consultas para verificar que") +
               QStringLiteral(" la conectividad a los Servidores y Servicios Web de la AFIP funcionen correctamente."),
           vbInformation, titulo);
}

// ------------------------------------------------------------------ ticket log

namespace {

// The key of the row just inserted on ConexionGestionDatos; 0 when the
// engine gave none.
qint32 ClaveInsertada(const QString& tabla, const QString& campo)
{
    return CI::ConexionGestionDatos->AutonumericoInsertado(tabla, campo);
}

void SinClave(const QString& tabla)
{
    MsgBox(QStringLiteral("No se obtuvo el identificador del registro insertado en ") + tabla + QLatin1Char('.'), vbCritical,
           tabla);
}

} // namespace

QString NombreBloqueoLogin(const QString& servicio, const QString& modo)
{
    return QStringLiteral("AFIPWSAA.") + servicio.trimmed() + QLatin1Char('.') + modo.trimmed();
}

qint32 InsertarAFIPWSAA(const QString& servicio, const QString& modo)
{
    auto& con = CI::ConexionGestionDatos;
    if (!con) return 0;
    const QString ahora = RutinasBaseDatos::FechaHoraActualSQL();
    const QString sql = QStringLiteral("INSERT INTO AFIPWSAA (") + con->AutonumericoInsert(QStringLiteral("UNIQUEID")) +
                        QStringLiteral("SERVICIO,MODO,CODIGOERROR,USUARIO,COMPUTADORA,FECHAALTA) VALUES (") +
                        con->AutonumericoValue(QStringLiteral("AFIPWSAA"), QStringLiteral("UNIQUEID")) + Q(servicio) +
                        QLatin1Char(',') + Q(modo) + QStringLiteral(",0,") + Q(Usuario()) + QLatin1Char(',') +
                        Q(Computadora()) + QLatin1Char(',') + ahora + QLatin1Char(')');
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    if (!RutinasBaseDatos::Ejecutar(sql, con, QStringLiteral("AFIPWSAA"))) {
        RutinasBaseDatos::Transaccion(con, QStringLiteral("R"));
        return 0;
    }
    const qint32 id = ClaveInsertada(QStringLiteral("AFIPWSAA"), QStringLiteral("UNIQUEID"));
    if (id <= 0) {
        // never guessed from the date, user and computer: two terminals may share them
        RutinasBaseDatos::Transaccion(con, QStringLiteral("R"));
        SinClave(QStringLiteral("AFIPWSAA"));
        return 0;
    }
    RutinasBaseDatos::Transaccion(con, QStringLiteral("C"));
    return id;
}

bool ActualizoAFIPWSAA(qint32 uniqueId, double generacion, double expiracion, const QString& xmlEnviado,
                       const QString& xmlRecibido, qint32 numeroError, const QString& descripcionError)
{
    auto& con = CI::ConexionGestionDatos;
    if (!con) return false;
    // the ticket stays in the row for other terminals; the trace and the
    // error log show it as "****"; the request holds no secret
    const QString sql = QStringLiteral("UPDATE AFIPWSAA SET GENERATIONTIME=") + RutinasBaseDatos::FechaHoraSQL(generacion) +
                        QStringLiteral(",EXPIRATIONTIME=") + RutinasBaseDatos::FechaHoraSQL(expiracion) +
                        QStringLiteral(",XMLENVIADO=") + Q(xmlEnviado) + QStringLiteral(",XMLDEVUELTO=") + Q(xmlRecibido) +
                        QStringLiteral(",CODIGOERROR=") + QString::number(numeroError) +
                        QStringLiteral(",DESCRIPCIONERROR=") + Q(descripcionError) + QStringLiteral(" WHERE UNIQUEID=") +
                        QString::number(uniqueId);
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = RutinasBaseDatos::Ejecutar(sql, con, QStringLiteral("AFIPWSAA"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

TicketLeido LeerTicket(const DocumentoXml::Documento& d)
{
    TicketLeido t;
    if (!d.Cargado()) return t;
    // the AFIP's answer brings the ticket as the text of loginCmsReturn,
    // read whole (every piece, references decoded): a document of its own
    const QList<DocumentoXml::Nodo> retornos = d.TodosLocal(QStringLiteral("/Envelope/Body/loginCmsResponse/loginCmsReturn"));
    // the city agency's ticket, and a row stored with the ticket written in
    const char* const bases[] = {"/Envelope/Body/loginCmsResponse/loginCmsReturn/loginTicketResponse",
                                 "/Envelope/Body/getLoginTicketFromCMSResponse/loginTicketResponse", "/loginTicketResponse"};
    // one ticket, escaped or written as elements: two, alike or not (an
    // escaped text beside elements, in one loginCmsReturn or in two), name
    // no one ticket
    qsizetype tickets = 0;
    for (const DocumentoXml::Nodo& r : retornos)
        for (const xmlNode* c = r.Manejador()->children; c; c = c->next)
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content &&
                !QString::fromUtf8(reinterpret_cast<const char*>(c->content)).trimmed().isEmpty()) {
                ++tickets;
                break;
            }
    for (const char* base : bases) tickets += d.TodosLocal(QString::fromLatin1(base)).size();
    if (tickets > 1) return t;
    DocumentoXml::Documento interno;
    const DocumentoXml::Lectura retorno = DocumentoXml::LeerDecisiva(retornos);
    const bool hayInterno = retorno.Unica() && interno.Cargar(retorno.valor);
    // by local names: the services answer with "ns1:", other prefixes or a
    // default namespace as they please. A value holding markup is none, and
    // so is one the answer gives twice with different values.
    auto leer = [&](const char* hoja) {
        QList<DocumentoXml::Nodo> copias;
        for (const char* base : bases) copias += d.TodosLocal(QString::fromLatin1(base) + QLatin1Char('/') + QLatin1String(hoja));
        if (hayInterno) copias += interno.TodosLocal(QStringLiteral("/loginTicketResponse/") + QLatin1String(hoja));
        // a leaf given twice in one credentials (or header) decides nothing,
        // even with the same value: that ticket names no one token
        QSet<const xmlNode*> registros;
        for (const DocumentoXml::Nodo& c : copias) {
            const qsizetype antes = registros.size();
            registros.insert(c.Manejador()->parent);
            if (registros.size() == antes) return QString();
        }
        QString v;
        return DocumentoXml::HojaDecisiva(copias, v) == DocumentoXml::Decisiva::Unica ? v : QString();
    };
    t.token = leer("credentials/token");
    t.sign = leer("credentials/sign");
    t.generacion = leer("header/generationTime");
    t.expiracion = leer("header/expirationTime");
    return t;
}

QString LeerToken(const DocumentoXml::Documento& d) { return LeerTicket(d).token; }
QString LeerSign(const DocumentoXml::Documento& d) { return LeerTicket(d).sign; }
QString LeerGenerationTime(const DocumentoXml::Documento& d) { return LeerTicket(d).generacion; }
QString LeerExpirationTime(const DocumentoXml::Documento& d) { return LeerTicket(d).expiracion; }
namespace {
QString DelTexto(const QString& r, QString (*leer)(const DocumentoXml::Documento&))
{
    DocumentoXml::Documento d;
    d.Cargar(r);
    return leer(d);
}
} // namespace
QString LeerToken(const QString& r) { return DelTexto(r, LeerToken); }
QString LeerSign(const QString& r) { return DelTexto(r, LeerSign); }
QString LeerGenerationTime(const QString& r) { return DelTexto(r, LeerGenerationTime); }
QString LeerExpirationTime(const QString& r) { return DelTexto(r, LeerExpirationTime); }

// ------------------------------------------------------------------ request log

qint32 BuscarEInsertar(const QString& tabla, const QString& campoClave, const QString& buscar, const QString& insertar,
                       const QString& nombreBloqueo)
{
    auto& con = CI::ConexionGestionDatos;
    if (!con) return 0;
    // the first row only, streamed
    auto previo = [&]() -> qint32 {
        Recordset rs;
        qint32 id = 0;
        if (RutinasBaseDatos::AbrirRecordset(rs, buscar, 0, CI::UbicacionCursorGestion, con))
            id = qint32(rs.Numero(campoClave));
        rs.Close();
        return id;
    };
    // a logged row is never deleted: found, it needs no lock
    if (const qint32 id = previo(); id > 0) return -id;
    // else find again and insert under one write lock, so that two processes
    // get one new row and one re-send; the engine says which lock that is
    const MotorBase::BloqueoTabla escritura = con->Motor().BloqueaTabla(tabla, campoClave);
    std::optional<BloqueoNombrado> bloqueo;
    if (escritura.porNombre) {
        bloqueo.emplace(con, nombreBloqueo, -1, false);
        if (!bloqueo->Tomado()) {
            MsgBox(QStringLiteral("No se pudo bloquear la tabla ") + tabla + QStringLiteral(": otro proceso la retiene."),
                   vbCritical, tabla);
            return 0;
        }
    }
    auto terminar = [&](const QString& como, qint32 resultado) {
        RutinasBaseDatos::Transaccion(con, como, true);
        if (bloqueo) bloqueo->Liberar();
        return resultado;
    };
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"), true);
    if (!escritura.sentencia.isEmpty() && !RutinasBaseDatos::Ejecutar(escritura.sentencia, con, tabla))
        return terminar(QStringLiteral("R"), 0);
    if (const qint32 id = previo(); id > 0) return terminar(QStringLiteral("C"), -id);
    if (!RutinasBaseDatos::Ejecutar(insertar, con, tabla)) return terminar(QStringLiteral("R"), 0);
    const qint32 id = ClaveInsertada(tabla, campoClave);
    if (id <= 0) {
        terminar(QStringLiteral("R"), 0);
        SinClave(tabla);
        return 0;
    }
    return terminar(QStringLiteral("C"), id);
}

qint32 InsertarAFIPWSFE(const ClsCtacliWSFE& r, const QString& resultadoInicial, bool trasRechazo)
{
    auto& con = CI::ConexionGestionDatos;
    if (!con) return 0;
    const QString modo = P().WSModo;
    // the newest request of the voucher, environment and action
    const QString buscar = QStringLiteral("SELECT ID FROM AFIPWSFE WHERE CODIGOAFIP=") + Q(r.CodigoAFIP) +
                           QStringLiteral(" AND COMPROBANTE=") + Q(r.NROREAL) + QStringLiteral(" AND MODO=") + Q(modo) +
                           QStringLiteral(" AND ACCION=") + Q(r.ACCION) +
                           (trasRechazo ? QStringLiteral(" AND (RESULTADO IS NULL OR RESULTADO<>") + Q(QStringLiteral("R")) +
                                              QLatin1Char(')')
                                        : QString()) +
                           QStringLiteral(" ORDER BY ID DESC");
    const QString sql =
        QStringLiteral("INSERT INTO AFIPWSFE (") + con->AutonumericoInsert(QStringLiteral("ID")) +
        QStringLiteral("IDWSAA,MODO,ACCION,CLTEPROV,CLIENTE,LETRA,COMPROBANTE,CODIGO,CODIGOAFIP,RESULTADO,CODIGOERROR,"
                       "USUARIO,COMPUTADORA,FECHAALTA) VALUES (") +
        con->AutonumericoValue(QStringLiteral("AFIPWSFE"), QStringLiteral("ID")) + QString::number(P().WSIdTicket) +
        QLatin1Char(',') + Q(modo) + QLatin1Char(',') + Q(r.ACCION) + QLatin1Char(',') + Q(r.CLTEPROV) + QLatin1Char(',') +
        Q(r.NROREALCLI) + QLatin1Char(',') + Q(r.LETRA) + QLatin1Char(',') + Q(r.NROREAL) + QLatin1Char(',') + Q(r.CODIGO) +
        QLatin1Char(',') + Q(r.CodigoAFIP) + QLatin1Char(',') + Q(resultadoInicial) + QStringLiteral(",0,") + Q(Usuario()) +
        QLatin1Char(',') + Q(Computadora()) + QLatin1Char(',') + RutinasBaseDatos::FechaHoraActualSQL() + QLatin1Char(')');
    return BuscarEInsertar(QStringLiteral("AFIPWSFE"), QStringLiteral("ID"), buscar, sql, QStringLiteral("AFIPWSFE"));
}

bool EnviadoAFIPWSFE(qint32 id, QString& enviado)
{
    enviado.clear();
    auto& con = CI::ConexionGestionDatos;
    if (!con) return false;
    Recordset rs;
    const bool leida = RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT XMLENVIADO FROM AFIPWSFE WHERE ID=") + QString::number(id),
                                                        0, CI::UbicacionCursorGestion, con);
    if (leida && !rs.Eof()) enviado = rs.Texto(QStringLiteral("XMLENVIADO"));
    rs.Close();
    return leida;
}

bool ActualizoAFIPWSFE(qint32 id, const QString& xmlEnviado, const QString& xmlRecibido, const QString& resultado,
                       const QString& motivo, const QString& reproceso, qint32 numeroError,
                       const QString& descripcionError, const ClsCtacliWSFE& r)
{
    auto& con = CI::ConexionGestionDatos;
    if (!con) return false;
    // an answer of megabytes: each piece appended once, never the whole
    // statement copied per piece
    const QString enviado = xmlEnviado.trimmed().isEmpty() ? QString() : Q(SinCredenciales(xmlEnviado));
    const QString recibido = Q(xmlRecibido);
    QString sql;
    sql.reserve(enviado.size() + recibido.size() + descripcionError.size() + 512);
    sql += QStringLiteral("UPDATE AFIPWSFE SET ");
    if (!enviado.isEmpty()) {
        sql += QStringLiteral("XMLENVIADO=");
        sql += enviado;
        sql += QLatin1Char(',');
    }
    sql += QStringLiteral("XMLDEVUELTO=");
    sql += recibido;
    sql += QStringLiteral(",RESULTADO=") + Q(resultado) + QStringLiteral(",MOTIVO=") + Q(motivo.left(10)) +
           QStringLiteral(",REPROCESO=") + Q(reproceso) + QStringLiteral(",CODIGOERROR=") + QString::number(numeroError) +
           QStringLiteral(",DESCRIPCIONERROR=") + Q(descripcionError) + QStringLiteral(",CLIENTE=") + Q(r.NROREALCLI) +
           QStringLiteral(",LETRA=") + Q(r.LETRA) + QStringLiteral(",CODIGO=") + Q(r.CODIGO) + QStringLiteral(" WHERE ID=") +
           QString::number(id);
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = RutinasBaseDatos::Ejecutar(sql, con, QStringLiteral("AFIPWSFE"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

bool InsertarAFIPWSFEXML(const ClsCtacliWSFE& r, const QString& xmlEnviado, const QString& xmlRecibido,
                         const QString& resultado, const QString& motivo, const QString& reproceso, qint32 numeroError,
                         const QString& descripcionError)
{
    auto& con = CI::ConexionGestionDatos;
    if (!con) return false;
    // MOTIVO holds 10 characters: cut like the update, so strict engines keep the row
    const QString sql =
        QStringLiteral("INSERT INTO AFIPWSFE (") + con->AutonumericoInsert(QStringLiteral("ID")) +
        QStringLiteral("IDWSAA,MODO,ACCION,CLTEPROV,CLIENTE,LETRA,COMPROBANTE,CODIGO,CODIGOAFIP,XMLENVIADO,"
                       "XMLDEVUELTO,RESULTADO,MOTIVO,REPROCESO,CODIGOERROR,DESCRIPCIONERROR,USUARIO,COMPUTADORA,FECHAALTA"
                       ") VALUES (") +
        con->AutonumericoValue(QStringLiteral("AFIPWSFE"), QStringLiteral("ID")) + QString::number(P().WSIdTicket) +
        QLatin1Char(',') + Q(P().WSModo) + QLatin1Char(',') + Q(r.ACCION) + QLatin1Char(',') + Q(r.CLTEPROV) +
        QLatin1Char(',') + Q(r.NROREALCLI) + QLatin1Char(',') + Q(r.LETRA) + QLatin1Char(',') + Q(r.NROREAL) +
        QLatin1Char(',') + Q(r.CODIGO) + QLatin1Char(',') + Q(r.CodigoAFIP) + QLatin1Char(',') +
        Q(SinCredenciales(xmlEnviado)) + QLatin1Char(',') + Q(xmlRecibido) + QLatin1Char(',') + Q(resultado) +
        QLatin1Char(',') + Q(motivo.left(10)) + QLatin1Char(',') + Q(reproceso) + QLatin1Char(',') +
        QString::number(numeroError) + QLatin1Char(',') + Q(descripcionError) + QLatin1Char(',') + Q(Usuario()) +
        QLatin1Char(',') + Q(Computadora()) + QLatin1Char(',') + RutinasBaseDatos::FechaHoraActualSQL() + QLatin1Char(')');
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = RutinasBaseDatos::Ejecutar(sql, con, QStringLiteral("AFIPWSFE"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

} // namespace AFIPWS
