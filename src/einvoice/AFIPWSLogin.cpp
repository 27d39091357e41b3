/*
 * Gets an access ticket (token and sign) for a web service and leaves it in the company
 * parameters. The lookup goes from the cheapest source to the dearest: the cached ticket, the
 * newest usable row of AFIPWSAA, and last a new login made under a named lock. A login inserts its
 * row first, since the row's id numbers the request, then sends the signed request, reads the
 * answer, completes the row and fills the cache. Both logins end with the expiry check of the
 * certificate, which runs at most once a day after a good reading.
 */
#include "einvoice/AFIPWSLogin.h"

#include "data/AFIPWSCertificado.h"
#include "data/BloqueoNombrado.h"
#include "data/Conexiones.h"
#include "data/Credenciales.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/EscritorLineas.h"
#include "platform/Ansi.h"
#include "platform/ComponenteLogin.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace AFIPWS {

using namespace Interfaz;
namespace CI = ConstantesInicio;

// The clock behind each time decision here, in days with the time as the fraction. Being a
// replaceable function, it lets a caller fix the hour and test expiry margins without waiting.
std::function<double()> RelojLogin = [] { return Vb::Ahora(); };

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TituloLogin = QStringLiteral("Consumiendo Servicio Web LoginCMS");

Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// One of the two configuration sets: "AGIP" for the provincial transport
// upload, "AFIP" for every other service.
struct Conjunto {
    // Selects the endpoint and the envelope, and also appears in the titles and in the registry
    // value of the expiry notice.
    QString etiqueta;
    QString dllInterna, modo, certificado, clave, aviso;
    // horas is the clock correction added to both the clock and the answer's times; dias is how
    // many days before expiry the notice starts.
    int horas = 0, dias = 0;
    // Points into the live company parameters while the other fields are copies, so the date of
    // the last check outlives this struct.
    QString* ultimo = nullptr;
};

// Picks the set by service name, ignoring surrounding blanks. The braces fill Conjunto by
// position, and five of its members in a row are QString: changing the field order there would
// still compile but would swap values such as the certificate and its key.
Conjunto ConjuntoDe(const QString& servicio)
{
    auto& p = P();
    if (servicio.trimmed() == QLatin1String("arba_remito_elec"))
        return {QStringLiteral("AGIP"), p.WSDllInternaAGIP, p.WSModoAGIP,    p.WSCertificadoAGIP, p.WSCertificadoClaveAGIP,
                p.WSAvisoVencimientoAGIP, p.WSCambioHorarioAGIP, p.WSAvisoDiasAGIP, &p.WSAvisoUltimoAGIP};
    return {QStringLiteral("AFIP"), p.WSDllInterna,       p.WSModo,        p.WSCertificado, p.WSCertificadoClave,
            p.WSAvisoVencimiento,   p.WSCambioHorario,    p.WSAvisoDias,   &p.WSAvisoUltimo};
}

// Whole milliseconds: the 60-second margin compares exactly.
qint64 Ms(double dias) { return qRound64(dias * 86400000.0); }
// The way back from Ms: limits are added up in whole milliseconds and turned into days once, at
// the end, so fractions of a day don't pile up rounding errors.
double Dias(qint64 ms) { return double(ms) / 86400000.0; }

// Hours as a fraction of a day, to be added to a date: 3 gives 0.125, and a negative correction
// moves the time back.
double Horas(int horas) { return double(horas) / 24.0; }

// A stored date-time as days; SQLite keeps it as ISO text.
double FechaDe(const QVariant& v)
{
    // Zero stands for no date, both for a null and for text that none of the formats below can
    // read.
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QDateTime) return Vb::FechaOle(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return Vb::FechaOle(v.toDate());
    const QString t = v.toString().trimmed();
    // Cutting at 19 characters drops any fraction of a second, which the format would not accept.
    // The T form is tried next, and last the date alone, taken as midnight.
    QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt.isValid() ? Vb::FechaOle(dt) : 0;
}

// The offset is fixed text, not taken from the QDateTime, so the hour passed in must already be
// the one meant for -03:00.
QString TextoTRA(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00"); }

// An answer's ISO time (date, T, time, fraction, offset) as days, plus the offset in hours.
bool TiempoRespuesta(const QString& t, int horas, double& dias)
{
    // Read by position, leaving out the fraction and the offset: "2024-05-10T08:30:00.000-03:00"
    // with horas 1 becomes 09:30 of that day. When either part is invalid, dias keeps the value it
    // had.
    const QDate d(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    const QTime h = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !h.isValid()) return false;
    dias = Vb::FechaOle(QDateTime(d, h)) + Horas(horas);
    return true;
}

// Fills the cache with a ticket; token and sign are hidden from every trace from now on.
void Cachear(const QString& token, const QString& sign, const QString& servicio, qint32 id, double expiracion)
{
    // Registered before being stored, so there is no moment when the cache holds a value that a
    // trace could still print.
    Credenciales::RegistrarSecreto(token);
    Credenciales::RegistrarSecreto(sign);
    auto& p = P();
    p.WSToken = token;
    p.WSSign = sign;
    // There is one cached ticket for the whole program, whatever the service. Asking for another
    // service replaces it, and the id and expiry must change along with it or the next check would
    // judge the wrong ticket.
    p.WSServicio = servicio;
    p.WSIdTicket = id;
    p.WSExpiracion = expiracion;
}

// The newest usable row of AFIPWSAA into the cache. False when there is
// none; error set when the read failed.
bool TicketDeTabla(const QString& servicio, const Conjunto& c, QString& paso, QString& error)
{
    // The clock is read on each call, so the second search, made after waiting for the lock, uses
    // the hour at that point and not the one from before the wait.
    const double ahora = RelojLogin();
    // Same margin as the cache check: with the clock at 12:00:00 and horas 0, a row must expire
    // after 12:01:00. This leaves a minute to use the ticket before it runs out.
    const double limite = Dias(Ms(ahora) + Ms(Horas(c.horas)) + 60000);
    paso = QStringLiteral("Armando Clausula para AFIPWSAA");
    const QString sql = ConsultaTicket(servicio, c.modo, limite, ahora);
    paso = QStringLiteral("Llamada a ArmarRecordset");
    Recordset rs;
    // false: no row (a failing read is reported by the wrapper)
    if (!RutinasBaseDatos::AbrirRecordset(rs, sql, CI::TipoCursorGestion, CI::UbicacionCursorGestion,
                                          CI::ConexionGestionDatos) ||
        rs.Eof()) {
        rs.Close();
        return false;
    }
    const QString xml = rs.Texto(QStringLiteral("XMLDEVUELTO"));
    const qint32 id = qint32(rs.Numero(QStringLiteral("UNIQUEID")));
    const double expiracion = FechaDe(rs.Field(QStringLiteral("EXPIRATIONTIME")));
    rs.Close();
    paso = QStringLiteral("Cargando WSAAXMLResp al parser");
    DocumentoXml::Documento d;
    // The result of loading is not looked at; what decides is whether token and sign come out with
    // text.
    d.Cargar(xml);
    paso = QStringLiteral("Llamando a LeerTicket");
    const TicketLeido ticket = LeerTicket(d);
    const QString token = ticket.token, sign = ticket.sign;
    if (token.isEmpty() || sign.isEmpty()) {
        // Setting error is what separates a damaged row from no row at all: the caller stops and
        // shows it instead of going on to a login.
        error = QStringLiteral("El ticket de acceso registrado en AFIPWSAA (") + QString::number(id) +
                QStringLiteral(") no se puede leer.");
        return false;
    }
    Cachear(token, sign, servicio, id, expiracion);
    return true;
}

// The envelope of the login request of a set.
QString Sobre(const QString& etiqueta, const QString& cms)
{
    // The two services expect different namespaces and operation names, and the signed request
    // travels in CMS for one and in request for the other. The text is built line by line with the
    // given indents.
    EscritorLineas e;
    e.Linea(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    if (etiqueta == QLatin1String("AGIP")) {
        e.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                  "xmlns:soap=\"http://soap.login.claveciudad.agip.gob.ar/\">"))
            .Linea(4, QStringLiteral("<soapenv:Header/>"))
            .Abre(4, QStringLiteral("soapenv:Body"))
            .Abre(8, QStringLiteral("soap:getLoginTicketFromCMS"))
            .Hoja(12, QStringLiteral("CMS"), cms)
            .Cierra(8, QStringLiteral("soap:getLoginTicketFromCMS"))
            .Cierra(4, QStringLiteral("soapenv:Body"));
    } else {
        e.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                  "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                  "xmlns:ser=\"http://wsaa.view.sua.dvadac.desein.afip.gov\">"))
            .Linea(3, QStringLiteral("<soapenv:Header/>"))
            .Abre(3, QStringLiteral("soapenv:Body"))
            .Abre(7, QStringLiteral("ser:loginCms"))
            .Hoja(11, QStringLiteral("request"), cms)
            .Cierra(7, QStringLiteral("ser:loginCms"))
            .Cierra(3, QStringLiteral("soapenv:Body"));
    }
    // Shared by both branches, as each opens soapenv:Envelope with its own namespaces.
    e.Cierra(0, QStringLiteral("soapenv:Envelope"));
    return e.Texto();
}

// Reads and stores the ticket of a login answer (steps shared by both
// logins). False with the error set when the answer holds no ticket.
struct Lectura {
    QString token, sign;
    // Both times already include the set's hour correction, so they compare only with a clock that
    // has it too.
    double generacion = 0, expiracion = 0;
};
bool LeerRespuestaLogin(const QString& respuesta, const DocumentoXml::Documento* cargado, int horas, Lectura& l, QString& paso,
                        qint32& numero, QString& error)
{
    paso = QStringLiteral("Cargando WSAAXMLResp al parser");
    DocumentoXml::Documento propio;
    // The transport may have parsed the answer already; that document is used when it is loaded,
    // and the text is parsed here only otherwise, as for the component login, which passes none.
    if (!cargado || !cargado->Cargado()) {
        if (!propio.Cargar(respuesta)) {
            numero = propio.Error().codigo;
            error = QStringLiteral("La respuesta del servicio de login no es XML: ") + propio.Error().razon;
            return false;
        }
        // propio lives until the function returns, so the pointer stays valid for the whole
        // reading.
        cargado = &propio;
    }
    const DocumentoXml::Documento& d = *cargado;
    paso = QStringLiteral("Llamada a LeerTicket");
    const TicketLeido t = LeerTicket(d);
    l.token = t.token;
    l.sign = t.sign;
    paso = QStringLiteral("Leyendo rGenerationTime y rExpirationTime");
    // All four values are required. A token without a readable expiry could not be compared with
    // the clock later, so it is refused like a missing one.
    if (l.token.isEmpty() || l.sign.isEmpty() || !TiempoRespuesta(t.generacion, horas, l.generacion) ||
        !TiempoRespuesta(t.expiracion, horas, l.expiracion)) {
        numero = 13;
        error = QStringLiteral("La respuesta del servicio de login no contiene un ticket de acceso completo.");
        return false;
    }
    return true;
}

// The ticket reached the program but not the table: it serves this run,
// other terminals cannot see it.
void AvisoTicketNoRegistrado(qint32 id)
{
    MsgBox(QStringLiteral("El ticket de acceso obtenido no se pudo registrar en la tabla AFIPWSAA (UNIQUEID ") +
               QString::number(id) + QStringLiteral(").") + CRLF + CRLF +
               QStringLiteral("Se utilizará en esta sesión, pero las demás terminales no podrán compartirlo."),
           vbExclamation, TituloLogin);
}

void ControlVencimiento(const Conjunto& c)
{
    // Works on a copy and writes it back through the pointer, which is how the stamp set by the
    // check reaches the company parameters.
    QString ultimo = *c.ultimo;
    MensajeVencimientoCertificado(c.certificado, c.clave, c.aviso, c.dias, ultimo, c.etiqueta, false);
    *c.ultimo = ultimo;
}

// What both logins share once the request exists: the answer read, the
// row completed and the cache filled.
bool Completar(const QString& servicio, const Conjunto& c, qint32 id, const QString& tra, const QString& respuesta,
               QString& paso, qint32& numero, QString& error, const DocumentoXml::Documento* cargado = nullptr)
{
    Lectura l;
    // Neither this failure nor the expired ticket below writes the row: numero and error go back
    // to the login, which records them and shows the message.
    if (!LeerRespuestaLogin(respuesta, cargado, c.horas, l, paso, numero, error)) return false;
    // a ticket already expired when it arrives (a clock set wrong here or
    // there) would be refused by every service: it is not stored
    const double ahora = RelojLogin();
    // The correction is on both sides, so it cancels out: with horas 3, an answer expiring at
    // 12:00 is held as 15:00 and compared with the clock plus 3 hours. There is no one-minute
    // margin here, only tickets already expired are turned away.
    if (Ms(l.expiracion) <= Ms(ahora) + Ms(Horas(c.horas))) {
        const QString formato = QStringLiteral("dd/MM/yyyy HH:mm:ss");
        numero = -1;
        // The correction is taken off again, so the user sees the hour the answer gave: 15:00 held
        // with horas 3 is shown as 12:00.
        error = QStringLiteral("El ticket de acceso recibido ya está vencido: vence el ") +
                Vb::DesdeOleHora(l.expiracion - Horas(c.horas)).toString(formato) +
                QStringLiteral(" y la fecha y hora de este equipo es ") + Vb::DesdeOleHora(ahora).toString(formato) +
                QStringLiteral(". Verifique la fecha, la hora y la zona horaria del equipo.");
        return false;
    }
    paso = QStringLiteral("Llamada a ActualizoAFIPWSAA");
    // The whole answer is saved, not just token and sign, because TicketDeTabla parses it again
    // when another terminal or a later run reads the row.
    const bool registrado = ActualizoAFIPWSAA(id, l.generacion, l.expiracion, tra, respuesta, 0, QString());
    // a ticket the authority issued serves this run even when the row
    // could not take it: a second login would be refused while it lives
    Cachear(l.token, l.sign, servicio, id, l.expiracion);
    if (!registrado) AvisoTicketNoRegistrado(id);
    return true;
}

} // namespace

QString ConsultaTicket(const QString& servicio, const QString& modo, double limite, double ahora)
{
    // Only rows with an answer and error code 0 qualify, which leaves out logins that failed or
    // are still under way. The order matters: the caller reads just the first row, so it must be
    // the newest.
    return QStringLiteral("SELECT UNIQUEID,XMLDEVUELTO,EXPIRATIONTIME FROM AFIPWSAA") + QStringLiteral(" WHERE EXPIRATIONTIME>") +
           RutinasBaseDatos::FechaHoraSQL(limite) + QStringLiteral(" AND GENERATIONTIME<=") +
           RutinasBaseDatos::FechaHoraSQL(ahora) + QStringLiteral(" AND MODO=") + RutinasBaseDatos::Comillas(modo) +
           QStringLiteral(" AND SERVICIO=") + RutinasBaseDatos::Comillas(servicio) +
           QStringLiteral(" AND XMLDEVUELTO IS NOT NULL") + QStringLiteral(" AND CODIGOERROR=0") +
           QStringLiteral(" ORDER BY UNIQUEID DESC");
}

QString ArmarTRA(qint32 uniqueId, double t, const QString& servicio)
{
    // The request is valid from ten minutes before t to ten minutes after, which tolerates a clock
    // slightly off: for t 12:00:00 it says 11:50:00 and 12:10:00. The callers add the hour
    // correction to t beforehand.
    const QDateTime base = Vb::DesdeOleHora(t);
    EscritorLineas e;
    e.Linea(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        .Linea(0, QStringLiteral("<loginTicketRequest version=\"1.0\">"))
        .Abre(3, QStringLiteral("header"))
        .Hoja(7, QStringLiteral("uniqueId"), QString::number(uniqueId))
        .Hoja(7, QStringLiteral("generationTime"), TextoTRA(base.addSecs(-600)))
        .Hoja(7, QStringLiteral("expirationTime"), TextoTRA(base.addSecs(600)))
        .Cierra(3, QStringLiteral("header"))
        .Hoja(3, QStringLiteral("service"), servicio.trimmed())
        .Cierra(0, QStringLiteral("loginTicketRequest"));
    return e.Texto();
}

// True means that the company parameters hold a ticket for this service with over a minute left,
// or one just obtained by login. Callers should ask before using the token, since a request for
// another service may have replaced it. On failure the message has normally been shown by the step
// that failed.
bool ObtenerTokenYSignTicket(const QString& servicio)
{
    auto& p = P();
    const Conjunto c = ConjuntoDe(servicio);
    const double ahora = RelojLogin();
    const qint64 limite = Ms(ahora) + Ms(Horas(c.horas)) + 60000;
    // Strictly greater, in whole milliseconds: an expiry exactly 60 seconds ahead is no longer
    // reused. The service must match too, since a ticket is good for one service only.
    if (Ms(p.WSExpiracion) > limite && servicio.trimmed() == p.WSServicio.trimmed()) return true;

    QString paso = QStringLiteral("Dim de Variables");
    if (!CI::ConexionGestionDatos) {
        MsgBox(QStringLiteral("No hay conexión con la base de datos para leer los tickets de acceso (AFIPWSAA)."),
               vbCritical, QStringLiteral("Obtener Token y Sign"));
        return false;
    }
    RelojArena(true);
    p.WSMostrarEventos = 0;
    QString error;
    // Puts the normal pointer back before the box opens and returns false, so each failing step
    // can end with a single return.
    auto falla = [&]() {
        RelojArena(false);
        MsgBox(QStringLiteral("Descripción: ") + error + CRLF + CRLF + QStringLiteral("Error Nº: ") + QString::number(-1) +
                   CRLF + CRLF + QStringLiteral("Línea de Proceso: ") + paso,
               vbCritical, QStringLiteral("Obtener Token y Sign"));
        return false;
    };
    if (TicketDeTabla(servicio, c, paso, error)) {
        RelojArena(false);
        return true;
    }
    if (!error.isEmpty()) return falla();
    // The authority gives one ticket per certificate and service at a time:
    // one terminal logs in, the others wait and then read its row.
    BloqueoNombrado bloqueo(CI::ConexionGestionDatos, NombreBloqueoLogin(servicio, c.modo));
    if (!bloqueo.Tomado()) {
        RelojArena(false);
        return false;   // the lock showed why
    }
    // Looks again now that the lock is held: another terminal may have logged in during the wait,
    // and its row spares a second login. The lock object lives to the end of the function, so it
    // covers the login below as well.
    if (TicketDeTabla(servicio, c, paso, error)) {
        RelojArena(false);
        return true;
    }
    if (!error.isEmpty()) return falla();
    bool r;
    if (c.dllInterna == QLatin1String("S")) {
        paso = QStringLiteral("Llamando a LoginCMSNuestra");
        r = LoginCMSNuestra(servicio);
    } else {
        paso = QStringLiteral("Llamando a LoginCMS");
        r = LoginCMS(servicio);
    }
    RelojArena(false);
    return r;
}

// Login with the program's own signing and transport. Steps run while ok holds, and paso names the
// current one for the message. An id below 1 means no row, so nothing is sent.
bool LoginCMSNuestra(const QString& servicio)
{
    RelojArena(true);
    const Conjunto c = ConjuntoDe(servicio);
    Credenciales::RegistrarSecreto(c.clave);
    QString paso = QStringLiteral("Llamada a InsertarAFIPWSAA");
    // The row comes first because its id goes into the request as uniqueId and into the address as
    // ID.
    const qint32 id = InsertarAFIPWSAA(servicio, c.modo);
    bool resultado = false;
    if (id >= 1) {
        QString tra, respuesta, error;
        double generacion = 0, expiracion = 0;
        qint32 numero = 0;
        const double t = RelojLogin() + Horas(c.horas);
        bool ok = true;
        paso = QStringLiteral("Armando WSAAXML");
        tra = ArmarTRA(id, t, servicio);
        paso = QStringLiteral("Cargando el Certificado Digital");
        // Checked apart from signing so that a missing file gets its own message and number.
        if (!QFileInfo::exists(c.certificado)) {
            numero = 53;
            error = QStringLiteral("No se encontró el archivo del certificado digital: ") + c.certificado;
            ok = false;
        }
        QString cms;
        if (ok) {
            paso = QStringLiteral("Convirtiendo WSAAXML a Unicode");
            const QByteArray contenido = Ansi::Codificar(tra);
            paso = QStringLiteral("Firmando WSAAXML");
            if (!FirmarCMS(c.certificado, c.clave, contenido, cms, error)) {
                // Signing also opens the certificate, so a failure here is reported under that
                // step.
                paso = QStringLiteral("Cargando el Certificado Digital");
                numero = -1;
                ok = false;
            }
        }
        if (ok) {
            paso = QStringLiteral("Armando WSAAFirmado");
            const QString sobre = Sobre(c.etiqueta, cms);
            paso = QStringLiteral("Llamada a ConsumirWSLoginCMS");
            const QString url = EndpointLogin(c.etiqueta, c.modo);
            qint32 numeroTransporte = 0;
            QString descripcionTransporte;
            DocumentoXml::Documento cargado;
            ConsumirWSLoginCMS(Identidad::Op::WSAA, url + QStringLiteral("?ID=") + QString::number(id), url, servicio, sobre, respuesta,
                               numeroTransporte, descripcionTransporte, &cargado);
            // An empty answer leaves ok true on purpose: the row is closed here with the
            // transport's error, and the block below would write it again and show a second box.
            if (respuesta.isEmpty()) {
                // shown by the transport; the row stays without answer and is never chosen
                ActualizoAFIPWSAA(id, 0, 0, tra, QString(), numeroTransporte, descripcionTransporte);
            } else if (Completar(servicio, c, id, tra, respuesta, paso, numero, error, &cargado)) {
                resultado = true;
            } else {
                ok = false;
            }
        }
        if (!ok) {
            // Records the failure in the row with its number and text, along with any answer
            // received. The dates are still zero, so the row can't pass for a live ticket.
            ActualizoAFIPWSAA(id, generacion, expiracion, tra, respuesta, numero, error);
            RelojArena(false);
            MsgBox(QStringLiteral("Descripción: ") + error + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                       QString::number(numero) + CRLF + CRLF + QStringLiteral("Línea de Proceso: ") + paso + CRLF + CRLF +
                       QStringLiteral("Servicio: ") + servicio,
                   vbCritical, TituloLogin);
        }
    }
    ControlVencimiento(c);
    RelojArena(false);
    return resultado;
}

// Same path as LoginCMSNuestra, but an external component signs and sends. It is created before
// the row is inserted, so a machine without it leaves no row behind.
bool LoginCMS(const QString& servicio)
{
    RelojArena(true);
    const Conjunto c = ConjuntoDe(servicio);
    QString paso = QStringLiteral("Dim de WSAALentaro");
    qint32 numero = 0, id = 0;
    QString error, tra, respuesta;
    bool resultado = false, ok = true;
    auto componente = ComponenteLogin::Nuevo(ProgIdComponenteLogin);
    if (!componente) {
        numero = ComponenteLogin::ErrorCreacion;
        error = ComponenteLogin::TextoErrorCreacion;
        ok = false;
    } else {
        paso = QStringLiteral("Llamada a InsertarAFIPWSAA");
        id = InsertarAFIPWSAA(servicio, c.modo);
        if (id >= 1) {
            paso = QStringLiteral("Armando WSAAXML");
            tra = ArmarTRA(id, RelojLogin() + Horas(c.horas), servicio);
            paso = QStringLiteral("Asignando URL a WSAALentaro");
            const QString url = EndpointLogin(c.etiqueta, c.modo) + QStringLiteral("?ID=") + QString::number(id);
            paso = QStringLiteral("Cargando el certificado en WSAALentaro");
            paso = QStringLiteral("Invocando LoginCMS en WSAALentaro");
            respuesta = componente->LoginCMS(url, tra, c.certificado);
            if (!respuesta.isEmpty()) {
                // No parsed document is passed, so Completar parses the text itself.
                if (Completar(servicio, c, id, tra, respuesta, paso, numero, error)) resultado = true;
                else ok = false;
            }
        }
    }
    if (!ok) {
        // id is still 0 when the component could not be created, and then there is no row to
        // complete.
        if (id >= 1) ActualizoAFIPWSAA(id, 0, 0, tra, respuesta, numero, error);
        RelojArena(false);
        MensajeErrorConexion(TituloLogin, numero, error, paso);
    }
    ControlVencimiento(c);
    RelojArena(false);
    return resultado;
}

// Warns about a certificate near its expiry. With mostrarSiempre it skips the conditions, shows
// the data whatever the days left, adds the subject and leaves the daily stamp alone.
void MensajeVencimientoCertificado(const QString& certificado, const QString& clave, const QString& avisar, int dias,
                                   QString& ultimoControl, const QString& etiqueta, bool mostrarSiempre)
{
    const QDate hoy = Vb::DesdeOleHora(RelojLogin()).date();
    const QString textoHoy = hoy.toString(QStringLiteral("dd/MM/yyyy"));
    // The last check is compared as dd/MM/yyyy text, the same form in which it is stamped below;
    // changing one format without the other would repeat the check on each login.
    if (!mostrarSiempre &&
        (avisar != QLatin1String("S") || ultimoControl == textoHoy || certificado.isEmpty()))
        return;
    Credenciales::RegistrarSecreto(clave);
    QString paso = QStringLiteral("Cargando el Certificado Digital");
    DatosCertificado d;
    QString error;
    if (!LeerDatosCertificado(certificado, clave, d, error)) {
        MsgBox(QStringLiteral("Descripción: ") + error + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                   QString::number(QFileInfo::exists(certificado) ? -1 : 53) + CRLF + CRLF +
                   QStringLiteral("Línea de Proceso: ") + paso,
               vbCritical, QStringLiteral("Control vencimiento del certificado ") + etiqueta);
        // Leaves without stamping the day, so an unreadable certificate is reported again at the
        // next login.
        return;
    }
    paso = QStringLiteral("Leyendo el Vencimiento del Certificado Digital");
    // Whole calendar days, ignoring the hour: from 1 to 10 March gives 9, so dias 10 warns and
    // dias 5 does not. An expiry at any hour of today gives 0, and a past one is negative.
    const qint64 lapso = hoy.daysTo(d.hasta.date());
    if (dias >= lapso || mostrarSiempre) {
        const QLocale es(QLocale::Spanish, QLocale::Argentina);
        const QString formato = QStringLiteral("dddd, dd 'de' MMMM 'de' yyyy HH:mm:ss");
        QString t = QStringLiteral("El certificado digital otorgado es válido:") + CRLF + CRLF + QStringLiteral("Desde el ") +
                    es.toString(d.desde, formato) + CRLF + QStringLiteral("Hasta el ") + es.toString(d.hasta, formato) +
                    CRLF + CRLF;
        int icono = vbInformation;
        if (lapso < 0) {
            t += QStringLiteral("¡¡¡ El certificado expiró hace ") + QString::number(-lapso) + QStringLiteral(" día(s) !!!");
            icono = vbCritical;
        } else if (lapso > 0) {
            t += QStringLiteral("Faltan ") + QString::number(lapso) + QStringLiteral(" día(s) para renovarlo.");
        } else {
            t += QStringLiteral("¡¡¡ El certificado expira hoy !!!");
        }
        if (mostrarSiempre) t += CRLF + CRLF + QStringLiteral("Asunto del Certificado:") + CRLF + d.sujeto;
        t += CRLF + CRLF + QStringLiteral("Emisor:") + CRLF + d.emisor;
        MsgBox(t, icono, QStringLiteral("Certificado Digital ") + etiqueta);
    }
    if (avisar != QLatin1String("S") || mostrarSiempre) return;
    // stamped on every check of the day: the certificate is opened once a day per set
    ultimoControl = textoHoy;
    // AFIP and SIFEN share the value without a suffix; other sets add their label, so that
    // checking one set doesn't silence the notice of another.
    const QString valor = etiqueta == QLatin1String("AFIP") || etiqueta == QLatin1String("SIFEN")
                              ? QStringLiteral("Varios\\WS Aviso Vencimiento Ultimo")
                              : QStringLiteral("Varios\\WS Aviso Vencimiento Ultimo ") + etiqueta;
    Registry::GrabaValor(valor, CI::CodigoEmpresa, textoHoy);
}

} // namespace AFIPWS
