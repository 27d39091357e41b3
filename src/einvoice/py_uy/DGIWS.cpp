#include "einvoice/py_uy/DGIWS.h"

#include "data/Conexiones.h"
#include "data/Credenciales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "einvoice/Identidad.h"
#include "einvoice/py_uy/ClsUcfews.h"
#include "einvoice/py_uy/DGIWSDocumentos.h"
#include "einvoice/py_uy/SETWS.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"
#include "platform/TransporteHttp.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace DGIWS {

using namespace Interfaz;
using Types::ParametrosEmpresa;
namespace CI = ConstantesInicio;

// The UCFE inbox service's namespace, as its service definition publishes
// it; its SOAP action appends "/ICfeService/Invoke".
const QString NamespaceUCFE = QStringLiteral("http://www.uruware.com/ucfe/inbox/webservice");

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kSobreSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSecext =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
const QString kUtility =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
const QString kPasswordVacio = QStringLiteral("<wsse:Password></wsse:Password>");

// The run-time error of a node read that is not there.
constexpr qint32 kErrorObjeto = 91;
const QString kTextoErrorObjeto = QStringLiteral("Variable de objeto o bloque With no establecida");

// A run-time failure of an operation: number and description for its box.
struct Falla {
    qint32 numero = 0;
    QString descripcion;
    bool Hay() const { return numero != 0; }
};

QString Comillas(const QString& s) { return RutinasBaseDatos::Comillas(s); }

// A code as the 16 bits the query boxes show: one beyond them keeps its sign,
// so it never reads as 0.
qint16 Codigo16(qint32 codigo)
{
    return qint16(std::clamp<qint32>(codigo, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

// A node that an answer gives more than one value, and the values.
QString TextoAmbiguo(const QString& ruta, const QString& valores)
{
    return QStringLiteral("La respuesta trae ") + ruta.section(QLatin1Char('/'), -1) + QStringLiteral(" con más de un valor (") +
           valores + QStringLiteral("): no se puede leer.");
}

// A node whose value is no code.
QString TextoNoCodigo(const QString& ruta, const QString& t)
{
    return QStringLiteral("La respuesta trae ") + ruta.section(QLatin1Char('/'), -1) + QStringLiteral(" \"") +
           (t.size() > 40 ? t.left(40) + QStringLiteral("...") : t) + QStringLiteral("\", que no es un código numérico.");
}

// The part of an answer the gate hands (Identidad), read by paths of local
// names below its nodes (a prefix or a default namespace is the peer's
// choice); nodes that are read must be there. An answer the gate refuses
// reads as its reason.
class Lector {
public:
    Lector(const Identidad::Paso& paso, const QString& motivo) : nodos_(paso.nodos)
    {
        if (!paso.Abierto()) falla_ = {kErrorObjeto, motivo};
    }
    // Nodes of a document of our own (the CFE of the request), or of none.
    explicit Lector(const QList<DocumentoXml::Nodo>& nodos) : nodos_(nodos) {}
    // The node's text, trimmed (the cleaning of the answer puts a line break
    // inside an empty element); a missing node, or one holding markup, is
    // the object error. Every copy at the path is read: an answer that
    // gives a node two values decides nothing.
    QString Texto(const QString& ruta)
    {
        if (falla_.Hay()) return {};
        QList<DocumentoXml::Nodo> copias;
        for (const DocumentoXml::Nodo& n : nodos_) copias += n.Todos(ruta);
        const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
        if (l.Falta()) falla_ = {kErrorObjeto, kTextoErrorObjeto};
        else if (l.Ambigua()) falla_ = {kErrorObjeto, TextoAmbiguo(ruta, l.motivo)};
        return l.valor;
    }
    // A code at the path: an optional sign and digits. Anything else is no
    // code (never a 0, which would read as an acceptance).
    qint16 Codigo(const QString& ruta)
    {
        const QString t = Texto(ruta);
        if (falla_.Hay()) return 0;
        qint32 codigo = 0;
        if (CodigoEntero(t, codigo)) return Codigo16(codigo);
        falla_ = {kErrorObjeto, TextoNoCodigo(ruta, t)};
        return 0;
    }
    // The text of the first copy at the path, trimmed; "" when there is
    // none. Only for a value that informs and decides nothing.
    QString Libre(const QString& ruta) const
    {
        for (const DocumentoXml::Nodo& n : nodos_)
            for (const DocumentoXml::Nodo& c : n.Todos(ruta)) return c.Texto().trimmed();
        return {};
    }
    const QList<DocumentoXml::Nodo>& Nodos() const { return nodos_; }
    const Falla& Error() const { return falla_; }

private:
    QList<DocumentoXml::Nodo> nodos_;
    Falla falla_;
};

// Below GFE's Xmlretorno (UCFE's paths are below its InvokeResult).
const QString kGfeResultado = QStringLiteral("XMLRetorno/Resultado");
const QString kGfeDescripcion = QStringLiteral("XMLRetorno/Descripcion");

// The gate of an answer that names no CFE (the next number, the echo): the
// part of it that is ours; its reason says why it answers another message,
// company or terminal.
Lector Puerta(const DocumentoXml::Documento& d, const Identidad::Operacion& op, const QStringList& enviados)
{
    const Identidad::Paso p = Identidad::Revisar(op, d, enviados);
    return Lector(p, QStringLiteral("La respuesta del proveedor ") + OtroQueElEnviado(p.veredicto) +
                         QStringLiteral(": no es de lo consultado."));
}

// What the echo sent that its answer names (Identidad::Op::UCFEEco); the
// next-number query names the CFE type before them (UCFEProximo).
QStringList EnviadoEcoUCFE(const QString& mensaje)
{
    return {ParametrosEmpresa.WSCodigoComercio.trimmed(), ParametrosEmpresa.WSCodigoTerminal.trimmed(), mensaje};
}

void MostrarFalla(const Falla& f, const QString& titulo)
{
    MsgBox(QStringLiteral("Descripción: ") + f.descripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
               QString::number(f.numero),
           vbCritical, titulo);
    DoEvents();
}

// A document inside our own request (the text of its CDATA): from the
// first "<" + elemento to the end of the first closing tag after it.
QString Corte(const QString& texto, const QString& elemento)
{
    QString t = texto;
    const int i = t.indexOf(QLatin1Char('<') + elemento);
    if (i >= 0) t = t.mid(i);
    const QString cierre = QStringLiteral("</") + elemento + QLatin1Char('>');
    const int j = t.indexOf(cierre);
    if (j >= 0) t = t.left(j + cierre.size());
    return t;
}
QString CorteCFE(const QString& texto) { return Corte(texto, QStringLiteral("CFE")); }

} // namespace

// ---------------------------------------------------------------- types and states

namespace {

// The CFE type of each voucher kind by letter; the entry vouchers (e-Boleta)
// of one kind of the row by fiscal mode "G" / "H", whatever the letter.
struct FilaTipo {
    std::initializer_list<const char*> clases;
    const char* az;        // letter "A" or "Z"
    const char* b;
    const char* e;
    const char* otra;      // any other letter
    const char* boleta;    // the kind with e-Boleta types, or null
    const char* g;
    const char* h;
};
const FilaTipo kTipos[] = {
    {{"FC", "FO", "FP", "FF", "RF"}, "111", "101", "121", "", "FP", "151", "251"},
    {{"TQ"}, "101", "101", "101", "101", nullptr, nullptr, nullptr},
    {{"ND", "DP"}, "113", "103", "123", "", "DP", "153", "253"},
    {{"NC", "CP", "FN"}, "112", "102", "122", "", "CP", "152", "252"},
    {{"RE", "RP", "DR"}, "181", "181", "124", "181", nullptr, nullptr, nullptr},
    {{"OP"}, "182", "182", "182", "182", nullptr, nullptr, nullptr},
};

// Root element by the last two digits of a type beginning with 1 or 2.
struct FilaNodo {
    std::initializer_list<int> finales;
    const char* nodo;
};
const FilaNodo kNodos[] = {
    {{1, 2, 3}, "eTck"},       {{11, 12, 13}, "eFact"}, {{21, 22, 23}, "eFact_Exp"}, {{24}, "eRem_Exp"},
    {{51, 52, 53}, "eBoleta"}, {{81}, "eRem"},          {{82}, "eResg"},
};

} // namespace

void TipoCFE(const QString& codigo, const QString& letra, const QString& fiscal, QString& clase, QString& tipo)
{
    if (clase.isEmpty()) clase = SETWS::ClaseComprobante(codigo);
    tipo.clear();
    const bool g = fiscal == QLatin1String("G"), h = fiscal == QLatin1String("H");
    if (fiscal != QLatin1String("E") && fiscal != QLatin1String("C") && !g && !h) return;
    for (const FilaTipo& f : kTipos) {
        if (std::none_of(f.clases.begin(), f.clases.end(), [&](const char* c) { return clase == QLatin1String(c); }))
            continue;
        const char* t = (letra == QLatin1String("A") || letra == QLatin1String("Z")) ? f.az
                        : letra == QLatin1String("B")                                 ? f.b
                        : letra == QLatin1String("E")                                 ? f.e
                                                                                      : f.otra;
        if (f.boleta && clase == QLatin1String(f.boleta) && (g || h)) t = g ? f.g : f.h;
        tipo = QString::fromLatin1(t);
        break;
    }
    // contingency: the same type under 2xx
    if ((fiscal == QLatin1String("C") || h) && !tipo.isEmpty()) tipo = QStringLiteral("2") + Vb::Right(tipo, 2);
}

QString NodoCFE(const QString& tipo)
{
    if (tipo.size() != 3 || (tipo[0] != QLatin1Char('1') && tipo[0] != QLatin1Char('2'))) return {};
    bool ok = false;
    const int n = tipo.mid(1).toInt(&ok);
    if (!ok) return {};
    for (const FilaNodo& f : kNodos)
        if (std::find(f.finales.begin(), f.finales.end(), n) != f.finales.end()) return QString::fromLatin1(f.nodo);
    return {};
}

void CargaEstadosCFE(const QString& proveedor, QVector<QString>& e)
{
    e = QVector<QString>(101);
    if (proveedor != QLatin1String("Uruware")) {
        const QString guion = QString(QChar(0x2013));
        e[1] = QStringLiteral("Registrado en la bandeja (estado inicial)");
        e[2] = QStringLiteral("Registrado en la bandeja ") + guion + QStringLiteral(" Error");
        e[3] = QStringLiteral("Firmado");
        e[4] = QStringLiteral("Firmado ") + guion + QStringLiteral(" Error");
        e[5] = QStringLiteral("Registrado en GFE-Servidor");
        e[6] = QStringLiteral("Acuse recibido por DGI");
        e[7] = QStringLiteral("Aceptado por la DGI");
        e[8] = QStringLiteral("Rechazado por la DGI");
        e[9] = QStringLiteral("Anulado e informado al ERP");
        e[10] = QStringLiteral("Anulado y enviado a GFE-Servidor");
        e[11] = QStringLiteral("Observado por la DGI");
        e[12] = QStringLiteral("Confirmado e informado al ERP");
        e[13] = QStringLiteral("Confirmado y enviado a GFE-Servidor");
        e[14] = QStringLiteral("Para revisión");
        e[15] = QStringLiteral("Anulado Interno, uso interno de GFE");
        e[16] = QStringLiteral("No requirió envío a la DGI por no superar las 10000 UI");
        e[17] = QStringLiteral("No requiere envío a la DGI e informado al ERP");
    } else {
        e[0] = QStringLiteral("Aceptado por la DGI");
        e[1] = QStringLiteral("Rechazado por la DGI");
        e[3] = QStringLiteral("Problemas de configuración de UCFE");
        e[5] = QStringLiteral("Rechazado por la DGI");
        e[11] = QStringLiteral("Aceptado por UCFE, pero aún falta la confirmación definitiva de la DGI");
        e[30] = QStringLiteral("Falta algún dato requerido para el mensaje que se esta enviando");
        e[31] = QStringLiteral("Error en el formato del CFE o CFC");
        e[89] = e[3];
        e[96] = QStringLiteral("Error interno en UCFE, disco lleno, bug, etc.");
    }
}

bool EsUCFE() { return ParametrosEmpresa.WSProveedor == QLatin1String("Uruware"); }

namespace {
QString TextoEstado(int codigo)
{
    QVector<QString> e;
    CargaEstadosCFE(ParametrosEmpresa.WSProveedor, e);
    return codigo >= 0 && codigo <= 100 ? e[codigo] : QString();
}
} // namespace

// ---------------------------------------------------------------- transport

QString AccionUCFE() { return NamespaceUCFE + QStringLiteral("/ICfeService/Invoke"); }

QString CabeceraSeguridad()
{
    const QString usuario = ParametrosEmpresa.WSUsuario.trimmed();
    if ((usuario + ParametrosEmpresa.WSClaveSecreta.trimmed()).isEmpty()) return QStringLiteral("   <soapenv:Header/>");
    AFIPWS::EscritorLineas w;
    w.Linea(3, QStringLiteral("<soapenv:Header>"));
    w.Linea(7, QStringLiteral("<wsse:Security xmlns:wsse=\"") + kSecext + QStringLiteral("\" xmlns:wsu=\"") + kUtility +
                   QStringLiteral("\">"));
    w.Linea(11, QStringLiteral("<wsse:UsernameToken>"));
    // escaped like the password: a "&" or "<" must not break the request
    w.Linea(15, QStringLiteral("<wsse:Username>") +
                    AFIPWS::ReemplazarEntidadesXML(true, ParametrosEmpresa.WSCodigoTerminal.trimmed() + QLatin1Char('@') +
                                                             usuario) +
                    QStringLiteral("</wsse:Username>"));
    w.Linea(15, kPasswordVacio);
    w.Linea(11, QStringLiteral("</wsse:UsernameToken>"));
    w.Linea(7, QStringLiteral("</wsse:Security>"));
    w.Linea(3, QStringLiteral("</soapenv:Header>"));
    return w.Texto();
}

QString VaciarElementoXML(const QString& nombre, const QString& xml)
{
    const QString t = xml.trimmed();
    if (nombre.isEmpty() || t.isEmpty()) return t;
    // under whatever prefix the peer gave it
    const QRegularExpressionMatch abre =
        QRegularExpression(QStringLiteral("<((?:[A-Za-z_][\\w.\\-]*:)?)") + QRegularExpression::escape(nombre) +
                           QLatin1Char('>'))
            .match(t);
    if (!abre.hasMatch()) return t;
    const int j = t.indexOf(QStringLiteral("</") + abre.captured(1) + nombre + QLatin1Char('>'));
    if (j < 0) return t;
    // a closing tag before the opening one leaves the text as it is
    if (j < abre.capturedEnd()) return t;
    return t.left(abre.capturedEnd()) + t.mid(j);
}

QString LeerErrorRespuesta(const DocumentoXml::Documento& d)
{
    if (!d.Cargado()) {
        const DocumentoXml::ErrorParser& e = d.Error();
        return QStringLiteral("Error Nº: ") + QString::number(e.codigo) + QStringLiteral("  ") + e.razon + CRLF +
               QStringLiteral("Linea: ") + QString::number(e.linea) + CRLF + QStringLiteral("Linea Posición: ") +
               QString::number(e.posicionLinea) + CRLF + QStringLiteral("Posición en el Archivo: ") +
               QString::number(e.posicionArchivo) + CRLF + QStringLiteral("Texto Fuente: ") + e.textoFuente;
    }
    QString f = d.Texto(QStringLiteral("s:Envelope/s:Body/s:Fault/faultstring")).trimmed();
    if (f.isEmpty()) f = d.Texto(QStringLiteral("SOAP-ENV:Envelope/SOAP-ENV:Body//SOAP-ENV:Fault/faultstring")).trimmed();
    if (!f.isEmpty()) return f;
    // a fault of any prefix, SOAP 1.1 or 1.2, is a fault too, even without
    // its text
    return d.Fault(true).Descripcion();
}

bool ConsumirServicioCFE(const Identidad::Operacion& op, const QString& accion, const QString& request, QString& respuesta,
                         bool decodificar, qint32& numeroError, QString& descripcionError,
                         DocumentoXml::Documento& documento)
{
    documento.Cargar(QString());
    const QString clave = ParametrosEmpresa.WSClaveSecreta.trimmed();
    // the password never shows in a trace, dump, row, box or mail of this run
    Credenciales::RegistrarSecreto(clave);
    QString crudo;
    auto dumps = [&] {
        AFIPWS::GuardarArchivoXML(request, CI::CarpetaEmpresa + QStringLiteral("WSDGIFEEnv"));
        AFIPWS::GuardarArchivoXML(crudo, CI::CarpetaEmpresa + QStringLiteral("WSDGIFEResp"));
    };
    auto fallaTransporte = [&](qint32 numero, const QString& descripcion, const QString& paso) {
        RelojArena(false);
        numeroError = numero;
        descripcionError = Credenciales::Ocultar(descripcion);
        dumps();
        AFIPWS::MensajeErrorConexion(QStringLiteral("Consumiendo Servicio Web"), numeroError, descripcionError, paso);
        DoEvents();
        return false;
    };
    QString paso = QStringLiteral("Dimensionando Msxml2.XMLHTTP");
    RelojArena(true);
    paso = QStringLiteral("Dimensionando Variables");
    const QString url =
        (ParametrosEmpresa.WSModo == QLatin1String("T") ? ParametrosEmpresa.WSURLTesting : ParametrosEmpresa.WSURLProduccion)
            .trimmed();
    paso = QStringLiteral("Abriendo Post");
    // the user token's password travels only inside TLS with the server checked
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        QString d = QStringLiteral("La dirección del servicio web debe comenzar con https://: ") + url;
        if (!clave.isEmpty()) d += CRLF + QStringLiteral("La contraseña del servicio web no se envía sin cifrar.");
        return fallaTransporte(TransporteHttp::ErrorEsquemaNoReconocido, d, paso);
    }
    paso = QStringLiteral("Agregando Contraseña al XML");
    QString copia = request;
    copia.replace(kPasswordVacio, QStringLiteral("<wsse:Password>") + AFIPWS::ReemplazarEntidadesXML(true, clave) +
                                      QStringLiteral("</wsse:Password>"));
    paso = QStringLiteral("Cargando XML en Parser");
    {
        DocumentoXml::Documento d;
        if (!d.Cargar(copia)) {
            // a request that does not parse is not sent at all
            return fallaTransporte(d.Error().codigo ? d.Error().codigo : -1,
                                   QStringLiteral("El XML a enviar no es válido: ") + d.Error().razon, paso);
        }
    }
    paso = QStringLiteral("Enviando el XML");
    Identidad::Enviando(op);
    const TransporteHttp::Respuesta r =
        TransporteHttp::PostSoapServicio(url, TransporteHttp::VersionSoap::Soap11, accion.toUtf8(), copia.toUtf8(), "utf-8",
                                         TransporteHttp::AjustesActuales, {}, false);   // the fault reader reads no pages
    copia.fill(QLatin1Char(' '));
    if (!r.enviado) return fallaTransporte(r.numeroError, r.descripcionError, paso);
    paso = QStringLiteral("Recibiendo el XML");
    crudo = DocumentoXml::Decodificar(r.cuerpo, r.Charset).trimmed();
    respuesta = crudo;
    if (decodificar) {
        paso = QStringLiteral("Decodificando el XML");
        respuesta = AFIPWS::ReemplazarEntidadesXML(false, respuesta);
    }
    // loaded as it came (its certificate emptied), before the text kept is
    // laid out a tag a line: every value as the parser gives it
    const QString recibida = respuesta;
    paso = QStringLiteral("Limpiando el XML");
    respuesta = AFIPWS::FormatearXML(respuesta);
    paso = QStringLiteral("Eliminando el TAG Certificado");
    respuesta = VaciarElementoXML(QStringLiteral("Certificado"), respuesta);
    paso = QStringLiteral("Analizando Fault Code");
    documento.Cargar(VaciarElementoXML(QStringLiteral("Certificado"), recibida));
    const QString falla = LeerErrorRespuesta(documento);
    RelojArena(false);
    if (falla.isEmpty()) {
        DoEvents();
        return true;
    }
    documento.Cargar(QString());
    dumps();
    MsgBox(QStringLiteral("Error de respuesta = ") + Credenciales::Ocultar(falla), vbCritical,
           QStringLiteral("Error al Consumir el WS"));
    DoEvents();
    respuesta.clear();
    return false;
}

// ---------------------------------------------------------------- request rows

qint32 BuscaRegistroUCFE(ClsCtacliWSFE& r, ClsUcfews& fila, const QString& mensaje)
{
    const QString tipo = r.CodigoAFIP;
    const QString terminal = ParametrosEmpresa.WSCodigoTerminal;
    auto llenar = [&] {
        fila.Limpiar();
        fila.MODO(ParametrosEmpresa.WSModo);
        fila.FISCAL(r.FISCAL);
        fila.MENSAJE(mensaje);
        fila.COMERCIO(ParametrosEmpresa.WSCodigoComercio);
        fila.TERMINAL(terminal);
        fila.PUNTOEMISION(ParametrosEmpresa.WSPuntoEmision);
        fila.SUCURSALDGI(ParametrosEmpresa.WSSucursalDGI);
        fila.Cliente(r.NROREALCLI);
        fila.CLTEPROV(r.CLTEPROV);
        fila.LETRA(r.LETRA);
        fila.COMPROBANTE(r.NROREAL);
        fila.CODIGO(r.CODIGO);
        fila.FechaEmision(r.FecEmision);
        fila.CODIGODGI(tipo);
    };
    llenar();
    // the request identity of a voucher the provider numbers is its type
    // and terminal while it has no number: a retry under another date or
    // customer finds the earlier row, and the reprocess check decides
    QString donde = QStringLiteral(" FROM UCFEWS WHERE CODIGODGI=") + Comillas(tipo) + QStringLiteral(" AND TERMINAL=") +
                    Comillas(terminal);
    if (NumeraProveedor(tipo))
        donde += QStringLiteral(" AND COMPROBANTE IS NULL");
    else
        donde += QStringLiteral(" AND COMPROBANTE=") + Comillas(r.NROREAL);
    // a document code whose CFE was rejected names that CFE at the provider
    // for good, and one another voucher's request never reached stands
    // aside: the next request of the type gets a row of its own
    donde += QStringLiteral(" AND (RESULTADO IS NULL OR RESULTADO NOT IN (") + Comillas(QStringLiteral("R")) + QLatin1Char(',') +
             Comillas(QStringLiteral("N")) + QStringLiteral("))");
    donde += QStringLiteral(" AND MODO=") + Comillas(ParametrosEmpresa.WSModo) + QStringLiteral(" ORDER BY ID DESC");
    // a row once logged is never deleted: found, it needs no lock
    if (fila.Leer(0, false, QStringLiteral("SELECT *") + donde)) {
        r.XMLEnviado = fila.XMLEnviado();
        return -fila.ID();
    }
    // else found or inserted under one lock: two processes get one row
    llenar();
    const qint32 id = AFIPWS::BuscarEInsertar(QStringLiteral("UCFEWS"), QStringLiteral("ID"), QStringLiteral("SELECT ID") + donde,
                                              fila.SentenciaAlta(), QStringLiteral("UCFEWS"));
    if (id == 0) return 0;
    if (id > 0) {
        fila.Insertada(id);
        return id;
    }
    if (!fila.Leer(-id)) return 0;
    r.XMLEnviado = fila.XMLEnviado();
    return id;
}

QString NombreTurnoCFE(const QString& tipo, const QString& numero)
{
    QString n = QStringLiteral("UCFEWS.") + tipo + QLatin1Char('.') + ParametrosEmpresa.WSCodigoTerminal.trimmed() +
                QLatin1Char('.') + ParametrosEmpresa.WSModo;
    if (!numero.isEmpty()) n += QLatin1Char('.') + numero;
    return n;
}

bool GrabarRegistroUCFE(ClsUcfews& fila)
{
    auto con = fila.ConexionActiva();
    if (!con) return false;
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = fila.Grabar(QStringLiteral("U"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

// ---------------------------------------------------------------- queries

QString CodigoDocumento(qint32 id) { return ParametrosEmpresa.WSCodigoTerminal.trimmed() + QLatin1Char('-') + QString::number(id); }

QString DocumentoConsultaGFE(const QString& codigo)
{
    AFIPWS::EscritorLineas w;
    w.Linea(0, QStringLiteral("<Xmlentrada>"));
    w.Linea(3, QStringLiteral("<Datos>"));
    w.Linea(7, QStringLiteral("<Dato>"));
    w.Linea(11, QStringLiteral("<Valor>"));
    w.Linea(15, QStringLiteral("<![CDATA[<Xmlparametros xmlns=\"GFE_Client\">"));
    w.Hoja(19, QStringLiteral("Empresa"), ParametrosEmpresa.WSCodigoComercio.trimmed());
    w.Linea(19, QStringLiteral("<RangoEnviados>"));
    w.Hoja(23, QStringLiteral("DocCodERPInicial"), codigo);
    w.Hoja(23, QStringLiteral("DocCodERPFinal"), codigo);
    w.Linea(23, QStringLiteral("<FiltrarEstadoNoProcesado>false</FiltrarEstadoNoProcesado>"));
    w.Linea(19, QStringLiteral("</RangoEnviados>"));
    w.Linea(19, QStringLiteral("<RangoRecibidos>"));
    w.Linea(23, QStringLiteral("<TipoDocumentoCFEInicial>999</TipoDocumentoCFEInicial>"));
    w.Linea(23, QStringLiteral("<TipoDocumentoCFEFinal>999</TipoDocumentoCFEFinal>"));
    w.Linea(23, QStringLiteral("<SerieDocumentoCFEInicial>ZZ</SerieDocumentoCFEInicial>"));
    w.Linea(23, QStringLiteral("<SerieDocumentoCFEFinal>ZZ</SerieDocumentoCFEFinal>"));
    w.Linea(23, QStringLiteral("<ComprobanteCFEInicial>999999999</ComprobanteCFEInicial>"));
    w.Linea(23, QStringLiteral("<ComprobanteCFEFinal>999999999</ComprobanteCFEFinal>"));
    w.Linea(19, QStringLiteral("</RangoRecibidos>"));
    w.Linea(15, QStringLiteral("</Xmlparametros>]]>"));
    w.Linea(11, QStringLiteral("</Valor>"));
    w.Linea(7, QStringLiteral("</Dato>"));
    w.Linea(3, QStringLiteral("</Datos>"));
    w.Linea(0, QStringLiteral("</Xmlentrada>"));
    return w.Texto();
}

QString SobreGFE(const QString& op, const QString& interno, int s)
{
    AFIPWS::EscritorLineas w;
    w.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + kSobreSoap + QStringLiteral("\" xmlns:gfe=\"GFE_Client\">"));
    w.Linea(0, QStringLiteral("<soapenv:Header/>"));
    w.Linea(3 + s, QStringLiteral("<soapenv:Body>"));
    w.Linea(7 + s, QStringLiteral("<gfe:WSExterno.") + op + QLatin1Char('>'));
    w.Linea(11 + s, QStringLiteral("<gfe:Xmlentrada>"));
    w.Linea(15 + s, AFIPWS::ReemplazarEntidadesXML(true, interno));
    w.Linea(11 + s, QStringLiteral("</gfe:Xmlentrada>"));
    w.Linea(7 + s, QStringLiteral("</gfe:WSExterno.") + op + QLatin1Char('>'));
    w.Linea(3 + s, QStringLiteral("</soapenv:Body>"));
    w.Linea(0, QStringLiteral("</soapenv:Envelope>"));
    return w.Texto();
}

QString MensajeConsultaUCFE(const QString& tipoMensaje, const QString& tipoCfe, const QString& uuid,
                            const QDateTime& sello)
{
    const QString comercio = ParametrosEmpresa.WSCodigoComercio.trimmed();
    const QString terminal = ParametrosEmpresa.WSCodigoTerminal.trimmed();
    AFIPWS::EscritorLineas w;
    w.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + kSobreSoap + QStringLiteral("\" xmlns:web=\"") +
                   NamespaceUCFE + QStringLiteral("\">"));
    w.Linea(0, CabeceraSeguridad());
    w.Abre(3, QStringLiteral("soapenv:Body"));
    w.Abre(7, QStringLiteral("web:Invoke"));
    w.Abre(11, QStringLiteral("web:req"));
    w.Abre(15, QStringLiteral("web:Req"));
    w.Hoja(19, QStringLiteral("web:CodComercio"), comercio);
    w.Hoja(19, QStringLiteral("web:CodTerminal"), terminal);
    w.Hoja(19, QStringLiteral("web:FechaReq"), SelloFecha(sello));
    w.Hoja(19, QStringLiteral("web:HoraReq"), SelloHora(sello));
    if (tipoMensaje == QLatin1String("360") || tipoMensaje == QLatin1String("650"))
        w.Hoja(19, QStringLiteral("web:TipoCfe"), tipoCfe);
    w.Hoja(19, QStringLiteral("web:TipoMensaje"), tipoMensaje);
    if (tipoMensaje == QLatin1String("360")) w.Hoja(19, QStringLiteral("web:Uuid"), uuid);
    w.Cierra(15, QStringLiteral("web:Req"));
    w.Hoja(15, QStringLiteral("web:RequestDate"), SelloFechaHora(sello));
    w.Hoja(15, QStringLiteral("web:Tout"), QStringLiteral("30000"));
    w.Hoja(15, QStringLiteral("web:CodComercio"), comercio);
    w.Hoja(15, QStringLiteral("web:CodTerminal"), terminal);
    w.Cierra(11, QStringLiteral("web:req"));
    w.Cierra(7, QStringLiteral("web:Invoke"));
    w.Cierra(3, QStringLiteral("soapenv:Body"));
    w.Linea(0, QStringLiteral("</soapenv:Envelope>"));
    return w.Texto();
}

bool CodigoEntero(const QString& texto, qint32& codigo)
{
    qint64 v = 0;
    if (!DocumentoXml::Entero(texto, v) || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    codigo = qint32(v);
    return true;
}

bool RechazaUCFE(qint32 codigo) { return codigo == 1 || codigo == 5 || codigo == 30 || codigo == 31; }

bool EstadoGFE(const QList<DocumentoXml::Nodo>& nodos, qint16& estado, bool& cerrado, QString* motivo)
{
    estado = 0;
    cerrado = false;
    if (motivo) motivo->clear();
    for (const char* nombre : {"ESTADO", "Estado", "estado"}) {
        QList<DocumentoXml::Nodo> copias;
        for (const DocumentoXml::Nodo& n : nodos) copias += n.Todos(QStringLiteral("XMLRetorno//") + QLatin1String(nombre));
        if (copias.isEmpty()) continue;
        const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
        // markup in a copy is an open state; two values are no state at all
        if (l.Ambigua()) {
            if (motivo && copias.size() > 1) *motivo = TextoAmbiguo(QLatin1String(nombre), l.motivo);
            return true;
        }
        // an empty state counts 0; a word is no state
        qint32 codigo = 0;
        if (!l.valor.isEmpty() && !CodigoEntero(l.valor, codigo)) {
            if (motivo) *motivo = TextoNoCodigo(QLatin1String(nombre), l.valor);
            return true;
        }
        cerrado = true;
        estado = Codigo16(codigo);
        return true;
    }
    return false;
}

namespace {

// The query of the voucher's CFE for either provider.
QString PedidoConsulta(qint32 id, const QString& tipoCfe, const QDateTime& sello, int sangriaGFE = 0)
{
    if (EsUCFE()) return MensajeConsultaUCFE(QStringLiteral("360"), tipoCfe, CodigoDocumento(id), sello);
    return SobreGFE(QStringLiteral("CONSULTARCFE"), DocumentoConsultaGFE(CodigoDocumento(id)), sangriaGFE);
}

QString AccionConsulta() { return EsUCFE() ? AccionUCFE() : QStringLiteral("CONSULTARCFE"); }
const Identidad::Operacion& OperacionConsulta() { return EsUCFE() ? Identidad::Op::UCFEEnviar : Identidad::Op::GFEConsultar; }

void CajaRespuestaError(const QString& titulo, qint32 codigo, const QString& descripcion, const QString& extra = QString())
{
    MsgBox(QStringLiteral("       ¡¡¡ Respuesta con Error !!!") + CRLF + CRLF + QStringLiteral("Código de error = ") +
               QString::number(codigo) + CRLF + CRLF + QStringLiteral("Descripción = ") + descripcion + extra,
           vbCritical, titulo);
    DoEvents();
}

} // namespace

bool ConsultarCFE(qint32 id, ClsCtacliWSFE& registro)
{
    const QString titulo = QStringLiteral("Consultar Comprobante");
    const QDateTime sello = SelloSolicitud();
    const QString pedido = PedidoConsulta(id, registro.CodigoAFIP, sello);
    registro.XMLEnviado = pedido;
    registro.XMLRecibido.clear();
    QString respuesta, desc;
    qint32 num = 0;
    DocumentoXml::Documento d;
    ConsumirServicioCFE(OperacionConsulta(), AccionConsulta(), pedido, respuesta, !EsUCFE(), num, desc, d);
    registro.XMLRecibido = respuesta;
    if (respuesta.isEmpty()) return false;
    // the state of another CFE is none of this one's
    QString otro;
    const Identidad::Paso p = PasoCFE(d, id, registro.CodigoAFIP, nullptr, otro);
    if (!otro.isEmpty()) {
        MostrarFalla({kErrorObjeto, otro}, titulo);
        return false;
    }
    Lector l(p, otro);
    qint32 codigo = 0;
    QString mensaje, primera;
    if (!EsUCFE()) {
        primera = QStringLiteral("Respuesta de GFE");
        codigo = l.Codigo(kGfeResultado);
        if (codigo == 1) {
            qint16 estado = 0;
            bool cerrado = false;
            QString motivo;
            if (EstadoGFE(l.Nodos(), estado, cerrado, &motivo)) {
                if (!motivo.isEmpty()) {
                    MostrarFalla({kErrorObjeto, motivo}, titulo);
                    return false;
                }
                if (cerrado) codigo = estado;
                if (codigo < 0 || codigo > 100) {
                    MostrarFalla({9, QStringLiteral("Subíndice fuera del intervalo")}, titulo);
                    return false;
                }
                mensaje = TextoEstado(codigo);
            } else {
                mensaje = QStringLiteral("El comprobante no existe en GFE");
            }
        } else {
            mensaje = l.Texto(kGfeDescripcion);
        }
    } else {
        primera = QStringLiteral("Respuesta de UCFE");
        codigo = l.Codigo(QStringLiteral("ErrorCode"));
        if (codigo != 0) {
            mensaje = l.Texto(QStringLiteral("ErrorMessage"));
        } else {
            codigo = l.Codigo(QStringLiteral("Resp/CodRta"));
            mensaje = l.Texto(QStringLiteral("Resp/MensajeRta"));
            if (mensaje.isEmpty()) mensaje = TextoEstado(codigo);
        }
    }
    if (l.Error().Hay()) {
        MostrarFalla(l.Error(), titulo);
        return false;
    }
    MsgBox(primera + CRLF + CRLF + QStringLiteral("Código de Respuesta = ") + QString::number(codigo) + CRLF +
               QStringLiteral("Mensaje = ") + mensaje,
           vbInformation, titulo);
    DoEvents();
    return true;
}

bool ConsultarCFEDGI(qint32 id, const QString& tipoCfe, qint16& estado, QString& texto)
{
    const QString titulo = QStringLiteral("Consultar Comprobante en la DGI");
    estado = 0;
    texto.clear();
    const QDateTime sello = SelloSolicitud();
    QString respuesta, desc;
    qint32 num = 0;
    DocumentoXml::Documento d;
    ConsumirServicioCFE(OperacionConsulta(), AccionConsulta(), PedidoConsulta(id, tipoCfe, sello), respuesta, !EsUCFE(), num,
                        desc, d);
    if (respuesta.isEmpty()) return false;
    QString otro;
    const Identidad::Paso p = PasoCFE(d, id, tipoCfe, nullptr, otro);
    if (!otro.isEmpty()) {
        MostrarFalla({kErrorObjeto, otro}, titulo);
        return false;
    }
    Lector l(p, otro);
    bool ok = true;
    if (!EsUCFE()) {
        estado = l.Codigo(kGfeResultado);
        if (!l.Error().Hay()) {
            if (estado == 1) {
                qint16 e = 0;
                bool cerrado = false;
                QString motivo;
                if (EstadoGFE(l.Nodos(), e, cerrado, &motivo)) {
                    if (!motivo.isEmpty()) {
                        MostrarFalla({kErrorObjeto, motivo}, titulo);
                        return false;
                    }
                    if (cerrado) estado = e;
                    if (estado < 0 || estado > 100) {
                        MostrarFalla({9, QStringLiteral("Subíndice fuera del intervalo")}, titulo);
                        return false;
                    }
                    texto = TextoEstado(estado);
                } else {
                    texto = QStringLiteral("El comprobante no existe en GFE");
                    estado = -1;
                }
            } else {
                texto = l.Texto(kGfeDescripcion);
                ok = false;
            }
        }
    } else {
        const qint16 error = l.Codigo(QStringLiteral("ErrorCode"));
        if (error != 0) {
            estado = error;
            texto = l.Texto(QStringLiteral("ErrorMessage"));
            ok = false;
        } else {
            estado = l.Codigo(QStringLiteral("Resp/CodRta"));
            texto = l.Texto(QStringLiteral("Resp/MensajeRta"));
            if (texto.isEmpty()) texto = TextoEstado(estado);
            if (estado == 1) estado = -1;
        }
    }
    if (l.Error().Hay()) {
        MostrarFalla(l.Error(), titulo);
        return false;
    }
    if (!ok) CajaRespuestaError(titulo, estado, texto);
    DoEvents();
    return ok;
}

void ConsultarCAEGFE()
{
    AFIPWS::EscritorLineas w;
    w.Linea(0, QStringLiteral("<XMLEntrada>"));
    w.Linea(3, QStringLiteral("<Datos>"));
    w.Linea(7, QStringLiteral("<Dato>"));
    w.Linea(11, QStringLiteral("<Valor>"));
    w.Linea(15, QStringLiteral("<![CDATA[<XMLparametros xmlns=\"GFE_Client\">"));
    w.Hoja(19, QStringLiteral("Empresa"), ParametrosEmpresa.WSCodigoComercio.trimmed());
    w.Linea(19, QStringLiteral("<TipoCFE>124</TipoCFE>"));
    w.Linea(19, QStringLiteral("<SucursalGFE>S01</SucursalGFE>"));
    w.Linea(15, QStringLiteral("</XMLparametros>]]>"));
    w.Linea(11, QStringLiteral("</Valor>"));
    w.Linea(7, QStringLiteral("</Dato>"));
    w.Linea(3, QStringLiteral("</Datos>"));
    w.Linea(0, QStringLiteral("</XMLEntrada>"));
    QString respuesta, desc;
    qint32 num = 0;
    DocumentoXml::Documento d;
    ConsumirServicioCFE(Identidad::Op::GFECAE, QStringLiteral("CONSULTACAE"), SobreGFE(QStringLiteral("CONSULTACAE"), w.Texto()),
                        respuesta, true, num, desc, d);
}

// ---------------------------------------------------------------- reprocess check

bool ControlaDatosReproceso(ClsCtacliWSFE& r, const QString& emision, const QString& vencimiento,
                            const QString& documento, const QString& lineas, const QString& total)
{
    const QString titulo = QStringLiteral("Control de Datos de Reproceso");
    bool ok = true;
    auto caja = [&](const QString& t) {
        MsgBox(t, vbCritical, titulo);
        DoEvents();
        ok = false;
    };
    // a day compares as a day, in the forms the identity check takes
    // ("2026-12-14-03:00" is the 14th); no date on either side is the same
    auto mismoDia = [](const QString& registrada, double propia) {
        const QString t = TextoFechaCFE(propia);
        if (registrada.trimmed().isEmpty() || t.isEmpty()) return registrada.trimmed().isEmpty() && t.isEmpty();
        return Identidad::Iguales(Identidad::Forma::Fecha, registrada, t);
    };
    if (!mismoDia(emision, r.FecEmision))
        caja(QStringLiteral("La fecha de emisión del comprobante informado no coincide con el registrado en la DGI."));
    if (!mismoDia(vencimiento, r.FECVENC))
        caja(QStringLiteral("La fecha de vencimiento del comprobante informado no coincide con el registrado en la DGI."));
    // a document compares as a document: "21-999983-0019" is "219999830019"
    if (!Identidad::Iguales(Identidad::Forma::Documento, documento, r.CUIT, QStringLiteral("UY")))
        caja(QStringLiteral("El número de documento o R.U.C. informado no coincide con el registrado en la DGI."));
    if (!EsResguardo(r.CodigoAFIP) && qint16(r.CantidadItems()) != qint16(Vb::Val(lineas)))
        caja(QStringLiteral(
            "La cantidad de items o detalle del comprobante informado no coincide con el registrado en la DGI."));
    if (RutinasGenerales::RedondeaMonedaLocal(r.TOTALML) != RutinasGenerales::RedondeaMonedaLocal(Vb::Val(total)))
        caja(QStringLiteral("El total del comprobante informado no coincide con el registrado en la DGI."));
    return ok;
}

namespace {

// Where a document gives the compared values.
struct RutasComparadas {
    QString emision, tipoDoc, documento, documentoExt, lineas, retenido, pagar, vencimiento;
};

// Reads the compared values at their paths below the nodes and checks them
// against the voucher.
bool Compara(ClsCtacliWSFE& r, const QList<DocumentoXml::Nodo>& nodos, const RutasComparadas& k, Falla& falla)
{
    Lector l(nodos);
    const QString tipo = r.CodigoAFIP;
    const QString emision = l.Texto(k.emision).trimmed();
    const QString tipoDoc = l.Texto(k.tipoDoc).trimmed();
    const QString documento = l.Texto(DocumentoNacional(tipoDoc) ? k.documento : k.documentoExt).trimmed();
    const QString lineas = l.Texto(k.lineas).trimmed();
    QString total, vencimiento;
    if (EsRemitoExportacion(tipo) || EsRemito(tipo)) {
        total = QStringLiteral("0");
        r.TOTALML = 0;
        vencimiento = TextoFechaCFE(r.FECVENC);
    } else if (EsResguardo(tipo)) {
        total = l.Texto(k.retenido).trimmed();
        vencimiento = TextoFechaCFE(r.FECVENC);
    } else {
        total = l.Texto(k.pagar).trimmed();
        vencimiento = l.Texto(k.vencimiento).trimmed();
    }
    if (l.Error().Hay()) {
        falla = l.Error();
        return false;
    }
    return ControlaDatosReproceso(r, emision, vencimiento, documento, lineas, total);
}

// The CFE's root element (CFE/<type's node>) at any depth below the nodes
// (GFE's answer below the part the gate hands, or our own request) against
// the voucher.
bool ComparaCFE(ClsCtacliWSFE& r, const QList<DocumentoXml::Nodo>& nodos, Falla& falla)
{
    const QString raiz = QStringLiteral("//CFE/") + NodoCFE(r.CodigoAFIP) + QStringLiteral("/Encabezado/");
    const RutasComparadas k{raiz + QStringLiteral("IdDoc/FchEmis"),      raiz + QStringLiteral("Receptor/TipoDocRecep"),
                            raiz + QStringLiteral("Receptor/DocRecep"),  raiz + QStringLiteral("Receptor/DocRecepExt"),
                            raiz + QStringLiteral("Totales/CantLinDet"), raiz + QStringLiteral("Totales/MntTotRetenido"),
                            raiz + QStringLiteral("Totales/MntPagar"),   raiz + QStringLiteral("IdDoc/FchVenc")};
    return Compara(r, nodos, k, falla);
}

// The inbox record of our own GRABAR request against the voucher: the
// input structure is escaped whole inside Xmlentrada, so one decoding
// gives the record as its CDATA holds it.
bool ComparaBandeja(ClsCtacliWSFE& r, const QString& guardado, Falla& falla)
{
    DocumentoXml::Documento sobre, propio;
    sobre.Cargar(guardado);
    propio.Cargar(QStringLiteral("<r>") + Corte(sobre.Local(QStringLiteral("//Xmlentrada")).Texto(), QStringLiteral("bandeja")) +
                  QStringLiteral("</r>"));
    const QString b = QStringLiteral("//bandeja/");
    const RutasComparadas k{b + QStringLiteral("BanFchCFE"),    b + QStringLiteral("BanCodTpoDocRec"),
                            b + QStringLiteral("BanNumDocRec"), b + QStringLiteral("BanNumDocRecExt"),
                            b + QStringLiteral("BanCanLin"),    b + QStringLiteral("BanTotMonRet"),
                            b + QStringLiteral("BanMonTotPag"), b + QStringLiteral("BanFchVen")};
    return Compara(r, propio.TodosLocal(QStringLiteral("/r")), k, falla);
}

// GFE's states of a CFE it holds that stands: signed, sent, acknowledged,
// accepted, confirmed or exempt from sending. A voided one (9, 10) is none.
bool EsEstadoExistente(int e)
{
    switch (e) {
    case 3: case 5: case 6: case 7: case 12: case 13: case 14: case 16: case 17: return true;
    default: return false;
    }
}

// GFE's states of a CFE it holds refused: in error at the inbox or after
// signing, rejected by the DGI, or voided (informed to the ERP, sent to
// GFE's server, or inside GFE).
bool EsEstadoRechazado(int e) { return e == 2 || e == 4 || e == 8 || e == 9 || e == 10 || e == 15; }

// GFE's query answer for a document code it has no document under.
bool NoExisteGFE(qint32 resultado, const QString& descripcion)
{
    QString d = descripcion.trimmed();
    if (d.endsWith(QLatin1Char('.'))) d.chop(1);
    return resultado == 2 && d.compare(QStringLiteral("No existe el documento"), Qt::CaseInsensitive) == 0;
}

// A CFE as the comparison reads it: each line trimmed, blank ones dropped,
// and without what changes from one attempt of a sale to the next: GFE's
// document code (the row's) and the folder GFE leaves the PDF in (the
// workstation's). UCFE's stamp, Uuid and password travel outside the CFE.
QString FormaComparada(const QString& t)
{
    static const QRegularExpression variable(QStringLiteral("^<(BanDocCodERP|BanRutaPDF)[\\s/>]"));
    QStringList l;
    for (const QString& linea : t.split(QLatin1Char('\n'))) {
        const QString x = linea.trimmed();
        if (!x.isEmpty() && !variable.match(x).hasMatch()) l << x;
    }
    return l.join(QLatin1Char('\n'));
}

} // namespace

QString CFEDelPedido(const QString& pedido)
{
    if (EsUCFE()) return pedido.contains(QStringLiteral("<CFE")) ? FormaComparada(CorteCFE(pedido)) : QString();
    // the input structure is escaped whole inside Xmlentrada
    DocumentoXml::Documento sobre;
    if (!sobre.Cargar(pedido)) return {};
    const QString entrada = sobre.Local(QStringLiteral("//Xmlentrada")).Texto();
    return entrada.contains(QStringLiteral("<bandeja")) ? FormaComparada(Corte(entrada, QStringLiteral("bandeja"))) : QString();
}

QString CFEDelComprobante(const ClsCtacliWSFE& registro)
{
    // on a copy: the values write into the record, and the issuer works
    // them out on its own once more
    ClsCtacliWSFE r = registro;
    ValoresCFE v;
    TipoCFE(r.CODIGO, r.LETRA, r.FISCAL, v.clase, v.tipo);
    if (v.tipo.isEmpty()) return {};
    r.CodigoAFIP = v.tipo;
    v.signo = v.clase == QLatin1String("DR") ? -1 : 1;
    v.nodo = NodoCFE(v.tipo);
    QString claseReferida, tipoReferido;
    if (!r.APLICADO.isEmpty() && !r.CODAPLICADO.isEmpty())
        TipoCFE(r.CODAPLICADO, r.LETRA, r.FiscalAplicado, claseReferida, tipoReferido);
    TotalesCFE totales;
    CalcularValores(r, tipoReferido, claseReferida, v, totales);
    return FormaComparada(EsUCFE() ? ArmarCFE(r, v) : Corte(ArmarEntradaGFE(r, v), QStringLiteral("bandeja")));
}

bool MismoCFE(const ClsCtacliWSFE& registro, const QString& pedido)
{
    const QString guardado = CFEDelPedido(pedido);
    return !guardado.isEmpty() && guardado == CFEDelComprobante(registro);
}

qint16 ConsultarCFEReproceso(qint32 id, ClsCtacliWSFE& r, QString& respuestaOut, qint16& estadoOut)
{
    DocumentoXml::Documento d;
    return ConsultarCFEReproceso(id, r, respuestaOut, estadoOut, d);
}

qint16 ConsultarCFEReproceso(qint32 id, ClsCtacliWSFE& r, QString& respuestaOut, qint16& estadoOut, DocumentoXml::Documento& d,
                             RechazoCFE* rechazo, Veredicto* veredicto)
{
    const QString titulo = QStringLiteral("Error al Consultar el Comprobante");
    const QDateTime sello = SelloSolicitud();
    const QString guardado = r.XMLEnviado;
    // the check's own GFE form: one blank more on the body lines
    const QString pedido = PedidoConsulta(id, r.CodigoAFIP, sello, 1);
    QString respuesta, desc;
    qint32 num = 0;
    ConsumirServicioCFE(OperacionConsulta(), AccionConsulta(), pedido, respuesta, !EsUCFE(), num, desc, d);
    if (respuesta.isEmpty()) {
        if (veredicto) *veredicto = Veredicto::Pendiente;
        DoEvents();
        return -1;
    }
    // an answer about another CFE decides nothing of this one, not even
    // that it is missing (that would send it again), whatever its code
    QString otro;
    const Identidad::Paso p = PasoCFE(d, id, r.CodigoAFIP, nullptr, otro);
    Lector l(p, otro);
    Falla falla;
    qint16 resultado = -1;
    Veredicto juicio = Veredicto::Pendiente;
    RechazoCFE rechazado;
    auto rechazar = [&](qint32 codigo, const QString& mensaje) {
        rechazado = {true, (QStringLiteral("00") + QString::number(codigo)).right(2),
                     mensaje.isEmpty() ? TextoEstado(codigo) : mensaje, respuesta};
        juicio = Veredicto::Rechazado;
    };
    // whether the row's request carried this voucher's CFE, compared whole:
    // the compared values only tell the user how another's differs
    const bool propio = MismoCFE(r, guardado);
    // nothing under the code: the voucher goes under it only when the row's
    // request was its own
    auto nada = [&] {
        resultado = 1;
        rechazado.respuesta = respuesta;
        juicio = propio ? Veredicto::Nada : Veredicto::NadaAjeno;
    };
    auto errorRespuesta = [&](qint32 codigo, const QString& mensaje, const QString& asunto) {
        AFIPWS::GuardarArchivoXML(pedido, CI::CarpetaEmpresa + QStringLiteral("WSFEEnv") + QString::number(id));
        AFIPWS::GuardarArchivoXML(&d, respuesta, CI::CarpetaEmpresa + QStringLiteral("WSFEResp") + QString::number(id));
        CajaRespuestaError(QStringLiteral("Consultar Comprobante"), codigo, mensaje,
                           CRLF + CRLF + QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF +
                               QStringLiteral("Razón Social = ") + r.RAZONSOCIALREAL());
        AFIPWS::EnviarErrorPorEmail(asunto, pedido, respuesta,
                                    CRLF + CRLF + QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF +
                                        QStringLiteral("Razón Social = ") + r.RAZONSOCIALREAL() + CRLF +
                                        QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.NROREAL) +
                                        CRLF + QStringLiteral("Codigo = ") + r.CODIGO);
    };
    if (!otro.isEmpty()) {
        falla = {kErrorObjeto, otro};
    } else if (!EsUCFE()) {
        const qint16 codigo = l.Codigo(kGfeResultado);
        if (l.Error().Hay()) {
            falla = l.Error();
        } else if (codigo == 1) {
            qint16 estado = 0;
            bool cerrado = false;
            QString motivo;
            if (!EstadoGFE(l.Nodos(), estado, cerrado, &motivo)) {
                nada();
            } else if (!motivo.isEmpty()) {
                falla = {kErrorObjeto, motivo};
            } else if (EsEstadoExistente(estado)) {
                respuestaOut = respuesta;
                estadoOut = estado;
                // GFE's copy is compared too: its values tell how another's differs
                const bool iguales = ComparaCFE(r, l.Nodos(), falla);
                resultado = iguales && propio ? estado : -1;
                juicio = resultado != -1           ? Veredicto::Propio
                         : propio && falla.Hay() ? Veredicto::Pendiente
                                                 : Veredicto::Ajeno;
            } else if (cerrado && EsEstadoRechazado(estado)) {
                rechazar(estado, QString());
                resultado = 1;
            } else if (propio) {
                // GFE holds, neither found nor refused, the CFE our request
                // under this code carried, and it is this voucher's: the
                // same CFE goes again under the code
                resultado = 1;
                juicio = Veredicto::Propio;
            } else {
                Falla ilegible;
                ComparaBandeja(r, guardado, ilegible);
                juicio = Veredicto::Ajeno;
                // another voucher's CFE (the comparison has said how), or a
                // request that shows none: nothing goes under the code
                // until GFE says which
                const QString texto = TextoEstado(estado);
                falla = {kErrorObjeto,
                         QStringLiteral("GFE tiene el comprobante ") + CodigoDocumento(id) +
                             (cerrado ? QStringLiteral(" en el estado ") + QString::number(estado) +
                                            (texto.isEmpty() ? QString() : QStringLiteral(" (") + texto + QLatin1Char(')'))
                                      : QStringLiteral(" en un estado que no se puede leer")) +
                             QStringLiteral(", que no dice si fue aceptado o rechazado: no se envía de nuevo hasta que lo diga.")};
            }
        } else {
            const QString d = l.Texto(kGfeDescripcion);
            if (l.Error().Hay()) {
                falla = l.Error();
            } else if (NoExisteGFE(codigo, d)) {
                nada();
            } else {
                errorRespuesta(codigo, d, QStringLiteral("Respuesta de GFE"));
                resultado = -1;
            }
        }
    } else {
        const qint16 error = l.Codigo(QStringLiteral("ErrorCode"));
        if (l.Error().Hay()) {
            falla = l.Error();
        } else if (error != 0) {
            const QString m = l.Texto(QStringLiteral("ErrorMessage"));
            if (l.Error().Hay()) falla = l.Error();
            else errorRespuesta(error, m, QStringLiteral("Respuesta de UCFE"));
            resultado = -1;
        } else {
            const qint16 codigo = l.Codigo(QStringLiteral("Resp/CodRta"));
            if (l.Error().Hay()) falla = l.Error();
            else if (codigo == 0 || codigo == 11) {
                // UCFE holds the CFE our request under the code carried: this
                // voucher's goes on; of another's, the compared values of our
                // own request tell how it differs
                if (propio) {
                    resultado = codigo;
                    juicio = Veredicto::Propio;
                } else {
                    DocumentoXml::Documento pedido;
                    pedido.Cargar(QStringLiteral("<r>") + CorteCFE(guardado) + QStringLiteral("</r>"));
                    ComparaCFE(r, pedido.TodosLocal(QStringLiteral("/r")), falla);
                    juicio = Veredicto::Ajeno;
                }
            } else if (RechazaUCFE(codigo)) {
                // refused, as the sign-and-send would have said it
                rechazar(codigo, l.Libre(QStringLiteral("Resp/MensajeRta")));
                resultado = codigo;
            } else {
                // no word on the CFE: nothing goes again until there is one
                const QString m = l.Libre(QStringLiteral("Resp/MensajeRta"));
                errorRespuesta(codigo, m.isEmpty() ? TextoEstado(codigo) : m, QStringLiteral("Respuesta de UCFE"));
                resultado = -1;
            }
        }
    }
    if (falla.Hay()) {
        MostrarFalla(falla, titulo);
        resultado = -1;
        // another's CFE held stays another's, whatever else the check met
        if (juicio != Veredicto::Ajeno) juicio = Veredicto::Pendiente;
    }
    if (rechazo && resultado != -1) *rechazo = rechazado;
    if (veredicto) *veredicto = juicio;
    DoEvents();
    return resultado;
}

// ---------------------------------------------------------------- next number and echo

bool ConsultarProximoNumero(const QString& tipoCfe, QString& respuesta, bool mostrar)
{
    const QString titulo = QStringLiteral("Consultar Próximo Número de Comprobante");
    qint32 num = 0;
    QString desc;
    respuesta.clear();
    DocumentoXml::Documento d;
    ConsumirServicioCFE(Identidad::Op::UCFEProximo, AccionUCFE(),
                        MensajeConsultaUCFE(QStringLiteral("650"), tipoCfe, QString(), SelloSolicitud()), respuesta, false, num,
                        desc, d);
    if (respuesta.isEmpty()) return false;
    Lector l = Puerta(d, Identidad::Op::UCFEProximo, QStringList{tipoCfe} << EnviadoEcoUCFE(QStringLiteral("650")));
    const qint16 codigo = l.Codigo(QStringLiteral("Resp/CodRta"));
    const QString mensaje = codigo != 0 ? l.Texto(QStringLiteral("Resp/MensajeRta"))
                                        : QStringLiteral("Ejecutando y respondiendo");
    if (l.Error().Hay()) {
        MostrarFalla(l.Error(), titulo);
        return false;
    }
    if (mostrar) {
        MsgBox(codigo != 0 ? QStringLiteral("Respuesta de UCFE") + CRLF + CRLF + QStringLiteral("Código de Error = ") +
                                 QString::number(codigo) + CRLF + QStringLiteral("Mensaje = ") + mensaje
                           : QStringLiteral("Respuesta de UCFE") + CRLF + CRLF + mensaje,
               vbInformation, titulo);
    }
    DoEvents();
    return true;
}

bool EcoUCFE(QString& respuesta, bool mostrar)
{
    qint32 num = 0;
    QString desc;
    respuesta.clear();
    DocumentoXml::Documento d;
    ConsumirServicioCFE(Identidad::Op::UCFEEco, AccionUCFE(),
                        MensajeConsultaUCFE(QStringLiteral("820"), QString(), QString(), SelloSolicitud()), respuesta, false, num,
                        desc, d);
    if (respuesta.isEmpty()) return false;
    Lector l = Puerta(d, Identidad::Op::UCFEEco, EnviadoEcoUCFE(QStringLiteral("820")));
    qint16 codigo = l.Codigo(QStringLiteral("ErrorCode"));
    QString mensaje;
    if (codigo != 0) {
        mensaje = l.Texto(QStringLiteral("ErrorMessage"));
    } else {
        codigo = l.Codigo(QStringLiteral("Resp/CodRta"));
        mensaje = codigo != 0 ? l.Texto(QStringLiteral("Resp/MensajeRta"))
                              : QStringLiteral("Ejecutando y respondiendo");
    }
    if (l.Error().Hay()) {
        MostrarFalla(l.Error(), QStringLiteral("Error WS ECO"));
        return false;
    }
    const bool ok = codigo == 0;
    if (mostrar)
        MsgBox(ok ? QStringLiteral("Respuesta de UCFE") + CRLF + CRLF + mensaje
                  : QStringLiteral("Respuesta de UCFE") + CRLF + CRLF + QStringLiteral("Código de Error = ") +
                        QString::number(codigo) + CRLF + QStringLiteral("Mensaje = ") + mensaje,
               vbInformation, QStringLiteral("WS ECO"));
    DoEvents();
    return ok;
}

} // namespace DGIWS
