/*
 * Sends a transport-document request file to the agency and takes the permit number and integrity
 * code from its answer. SolicitarCOT drives the sequence: it reads the file, picks credentials and
 * host, refuses or warns about a host without HTTPS, posts the form and saves the answer. Only
 * then does it judge that answer, in the order HTTP status, general error, and finally the entry
 * of the note that was sent. The number stays empty until the last check has passed, so an empty
 * number means failure for the caller. AjustesActuales is shared state, and the registry values
 * are laid over a copy of it each time the settings are needed.
 */
#include "einvoice/ARBAWS.h"
#include "einvoice/Identidad.h"

#include "data/Credenciales.h"
#include "data/Registry.h"
#include "data/Types.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ARBAWS {

// Holds the built-in settings. AjustesEfectivos works on a copy, so registry values never end up
// in here.
Ajustes AjustesActuales;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TituloRespuesta = QStringLiteral("Respuesta de ARBA");
const QString TituloEnvio = QStringLiteral("Error al enviar el archivo para solicitar el C.O.T.");

// Never returns an empty text, so LeerErrorARBA can hand it back as an error and SolicitarCOT
// stops on an answer that did not parse.
QString TextoParser(const DocumentoXml::ErrorParser& e)
{
    return QStringLiteral("Error Nº: ") + QString::number(e.codigo) + QStringLiteral("  ") + e.razon + CRLF +
           QStringLiteral("Linea: ") + QString::number(e.linea) + CRLF + QStringLiteral("Linea Posición: ") +
           QString::number(e.posicionLinea) + CRLF + QStringLiteral("Posición en el Archivo: ") +
           QString::number(e.posicionArchivo) + CRLF + QStringLiteral("Texto Fuente: ") + e.textoFuente;
}

// The answer's bytes as text: the declared single-byte encodings as
// Windows-1252, anything else as UTF-8 (invalid UTF-8 as Windows-1252).
QString TextoRespuesta(const QByteArray& cuerpo)
{
    // Only the first 100 bytes are searched, so an encoding name further down in the data has no
    // effect. Lower-casing lets "ISO-8859-1" match as well.
    const QByteArray prologo = cuerpo.left(100).toLower();
    if (prologo.startsWith("<?xml") &&
        (prologo.contains("iso-8859-1") || prologo.contains("windows-1252") || prologo.contains("latin1")))
        return Ansi::Decodificar(cuerpo);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = utf8.decode(cuerpo);
    // The error flag is meaningful only after the decode above. A byte F3 ("ó" in Windows-1252)
    // followed by a plain letter is invalid UTF-8, so the whole body is decoded again instead of
    // keeping replacement characters.
    return utf8.hasError() ? Ansi::Decodificar(cuerpo) : t;
}

// Effective settings: the machine hive's values over the built-in ones.
Ajustes AjustesEfectivos()
{
    Ajustes a = AjustesActuales;
    const QString seccion = QStringLiteral("Varios");
    const QString p = Registry::LeerValorMaquina(seccion, QStringLiteral("COT Servidor Produccion")).trimmed();
    const QString t = Registry::LeerValorMaquina(seccion, QStringLiteral("COT Servidor Pruebas")).trimmed();
    // A missing or blank registry value leaves the built-in host in place.
    if (!p.isEmpty()) a.servidorProduccion = p;
    if (!t.isEmpty()) a.servidorPruebas = t;
    // The registry can only switch this on: " s " counts as "S", and any other value leaves the
    // setting as it was.
    if (Registry::LeerValorMaquina(seccion, QStringLiteral("COT Pruebas HTTP")).trimmed().toUpper() == QLatin1String("S"))
        a.pruebasHttp = true;
    return a;
}

// Looks at the scheme alone and ignores case. A host configured without any scheme therefore
// counts as not HTTPS.
bool EsHttps(const QString& url) { return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive); }

} // namespace

// An empty result stands for an empty file, a missing file and a failed read alike. The box is
// what tells the user about a failure, so callers just stop on empty text.
QString LeerArchivo(const QString& ruta)
{
    const QString local = Archivos::RutaLocal(ruta);
    QFileInfo info(local);
    // a missing file in an existing folder is an empty request, silently
    if (!info.exists() && info.dir().exists()) return {};
    QFile f(local);
    QString falla;
    int numero = 0;
    if (!info.isFile()) {
        // The missing file in an existing folder has already returned, so what is left here is a
        // path that exists but is not a file, or a folder that is not there.
        numero = info.exists() ? Archivos::ErrAccesoRuta : Archivos::ErrRutaNoEncontrada;
    } else if (!f.open(QIODevice::ReadOnly)) {
        numero = Archivos::ErrPermisoDenegado;
        falla = f.errorString();
    } else {
        const QByteArray datos = f.readAll();
        // The size comparison catches a read that ended early without an error. Half a request
        // file must not be uploaded as if it were complete.
        if (f.error() == QFileDevice::NoError && datos.size() == f.size()) return Ansi::Decodificar(datos);
        numero = Archivos::ErrEntradaSalida;
        falla = f.errorString();
    }
    // The branch for paths that are not files sets only a number, so its text is looked up here.
    // The other branches normally bring the system's own wording.
    if (falla.isEmpty()) falla = Archivos::DescripcionError(numero);
    Interfaz::MsgBox(falla + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") + QString::number(numero) +
                         Interfaz::DosLineas() + QStringLiteral("Archivo: ") + Interfaz::DosLineas() + ruta,
                     Interfaz::vbCritical, QStringLiteral("Abrir Archivo"));
    Interfaz::DoEvents();
    return {};
}

QString LeerErrorARBA(const QString& respuesta)
{
    DocumentoXml::Documento d;
    // The result of the load is not tested here because the overload below asks Cargado() and
    // turns a failure into text.
    d.Cargar(respuesta);
    return LeerErrorARBA(d);
}

QString LeerErrorARBA(const DocumentoXml::Documento& d)
{
    if (!d.Cargado()) return TextoParser(d.Error());
    // An empty text is the signal to go on: the answer has no general error, though the note
    // itself may still have been refused.
    return d.Local(QStringLiteral("/TBError/mensajeError")).Texto().trimmed();
}

QString RemitoDelArchivo(const QString& texto)
{
    // Fields are counted from 0, so "02|A|B|C" gives "B". The first "02|" line decides, and
    // trimming also drops the CR left by the split when the field ends its line.
    for (const QString& linea : texto.split(QLatin1Char('\n')))
        if (linea.startsWith(QLatin1String("02|"))) return linea.section(QLatin1Char('|'), 2, 2).trimmed();
    return {};
}

void LeerRespuestaCOT(const QString& respuesta, QString& numero, QString& codigo, const QString& cuitEnviado,
                      const QString& remito)
{
    DocumentoXml::Documento d;
    d.Cargar(respuesta);
    LeerRespuestaCOT(d, numero, codigo, cuitEnviado, remito);
}

// Runs one chain of checks in which each branch either sets a message or, in the last one, fills
// the outputs. The box is shown once, after the chain, so a caller gets a number or a message but
// not both.
void LeerRespuestaCOT(const DocumentoXml::Documento& d, QString& numero, QString& codigo, const QString& cuitEnviado,
                      const QString& remito)
{
    // Cleared before any check, so a refused answer cannot leave the permit of an earlier call in
    // the caller's variables.
    numero.clear();
    codigo.clear();
    QString mensaje;
    Identidad::Paso paso;
    if (!d.Cargado()) {
        mensaje = TextoParser(d.Error());
    } else if (paso = Identidad::Revisar(Identidad::Op::COT, d, {cuitEnviado, remito}); !paso.Abierto()) {
        // another company's lot, or no entry (or two) of our note: nothing of it is ours
        mensaje = QStringLiteral("La respuesta no corresponde a lo enviado: ") + Identidad::Motivo(paso.veredicto) +
                  QLatin1Char('.') + Interfaz::DosLineas() + QStringLiteral("Error Nº: 91");
    } else {
        // every value from our note's entry and the lot it passed in
        const DocumentoXml::Nodo nota = paso.nodos.value(0);
        const DocumentoXml::Lectura procesado = DocumentoXml::LeerDecisiva(nota.Todos(QStringLiteral("procesado")));
        // These two values are looked up in the whole operation and not in the note's entry,
        // because the permit belongs to the lot.
        const DocumentoXml::Lectura permiso = DocumentoXml::LeerDecisiva(
                                        AFIPWS::Emision::Copias(paso.operacion, QStringLiteral("numeroComprobante"))),
                                    integridad = DocumentoXml::LeerDecisiva(
                                        AFIPWS::Emision::Copias(paso.operacion, QStringLiteral("codigoIntegridad")));
        auto texto = [&](const QString& ruta) { return nota.Ruta(ruta).Texto().trimmed(); };
        // The first three characters are dropped for display: "91 R0001" is shown as "R0001".
        const QString comprobante = QStringLiteral("Numero de Comprobante: ") + texto(QStringLiteral("numeroUnico")).mid(3).trimmed();
        const QString error = texto(QStringLiteral("errores/error/codigo"));
        // The state word is judged before the permit, so a number that comes beside a refusal or a
        // missing state is never handed out.
        if (!procesado.Unica() || procesado.valor.isEmpty()) {
            // an approval needs its state word: without it (or with two) the note is not taken as processed
            mensaje = (procesado.Ambigua() ? QStringLiteral("La respuesta trae valores distintos de procesado del remito (") +
                                                 procesado.motivo + QStringLiteral(").")
                                           : QStringLiteral("La respuesta no dice si el remito fue procesado (no trae procesado).")) +
                      Interfaz::DosLineas() + QStringLiteral("Error Nº: 91") + Interfaz::DosLineas() + comprobante;
        } else if (procesado.valor.toUpper() != QLatin1String("SI") && error.isEmpty()) {
            // The received word is cut to 40 characters to keep the box readable whatever the
            // answer contains.
            mensaje = QStringLiteral("El remito no fue procesado (procesado = \"") + procesado.valor.left(40) +
                      QStringLiteral("\") y la respuesta no trae el error.") + Interfaz::DosLineas() +
                      QStringLiteral("Error Nº: 91") + Interfaz::DosLineas() + comprobante;
        } else if (procesado.valor.toUpper() != QLatin1String("SI")) {
            mensaje = QStringLiteral("Error Nº: ") + error + Interfaz::DosLineas() + texto(QStringLiteral("errores/error/descripcion")) +
                      Interfaz::DosLineas() + comprobante;
        } else if (permiso.Ambigua() || integridad.Ambigua()) {
            // When both values are ambiguous, the reason shown is the permit number's.
            mensaje = QStringLiteral("La respuesta trae valores distintos del C.O.T. (") +
                      (permiso.Ambigua() ? permiso.motivo : integridad.motivo) + QStringLiteral(").") + Interfaz::DosLineas() +
                      QStringLiteral("Error Nº: 91");
        } else if (permiso.valor.isEmpty()) {
            // a processed note whose lot brings no number: nothing to store, and the user is told
            mensaje = QStringLiteral("La respuesta no trae el número del C.O.T.") + Interfaz::DosLineas() +
                      QStringLiteral("Error Nº: 91");
        } else {
            numero = permiso.valor;
            // The integrity code may be empty here: an ambiguous code blocks the permit, but a
            // missing one does not.
            codigo = integridad.valor;
        }
    }
    if (!mensaje.isEmpty()) {
        Interfaz::MsgBox(mensaje, Interfaz::vbCritical, TituloRespuesta);
        Interfaz::DoEvents();
    }
}

QByteArray FormularioCOT(const QString& campo1, const QString& valor1, const QString& campo2, const QString& valor2,
                         const QString& nombreArchivo, const QString& texto)
{
    // the agency reads the form as Windows-1252, names and values alike
    return TransporteHttp::CuerpoFormulario(
        Frontera, {{Ansi::Codificar(campo1), Ansi::Codificar(valor1), {}, {}},
                   {Ansi::Codificar(campo2), Ansi::Codificar(valor2), {}, {}},
                   {"file", Ansi::Codificar(texto), Ansi::Codificar(nombreArchivo), "text/plain"}});
}

// Walks the parts one by one, copying headers as they are and replacing each value with a fixed
// "****", which also hides its length. The file's content is kept, and the result then goes
// through the general credential filter.
QByteArray FormularioSinCredenciales(const QByteArray& formulario)
{
    // the value of every part but the file's is a credential
    const QByteArray delimitador = QByteArray("--") + Frontera;
    QByteArray r;
    qsizetype i = 0;
    for (;;) {
        // The CR LF after the delimiter leaves out the closing "--AaB03x--", so the loop ends
        // there and the tail is copied after it.
        const qsizetype parte = formulario.indexOf(delimitador + "\r\n", i);
        if (parte < 0) break;
        const qsizetype vacia = formulario.indexOf("\r\n\r\n", parte);
        if (vacia < 0) break;
        const qsizetype fin = formulario.indexOf("\r\n" + delimitador, vacia + 2);
        if (fin < 0) break;
        // Only the part's headers are searched, so a value that contains "filename=" is still
        // masked.
        const bool archivo = formulario.mid(parte, vacia - parte).contains("filename=");
        // The 4 covers the CR LF CR LF that ends the headers, so the copy stops exactly where the
        // value starts.
        r += formulario.mid(i, vacia + 4 - i);
        r += archivo ? formulario.mid(vacia + 4, fin - vacia - 4) : QByteArray("****");
        // Points at the CR LF before the next delimiter, which the next round or the final copy
        // carries over. The form keeps its line structure.
        i = fin;
    }
    r += formulario.mid(i);
    // The filter works on text, so the bytes are decoded for it and encoded back to Windows-1252.
    return Ansi::Codificar(Credenciales::Ocultar(Ansi::Decodificar(r)));
}

TransporteHttp::Respuesta EnviarFormulario(const Identidad::Operacion& op, const QString& url, const QByteArray& formulario,
                                           bool permitirHttp)
{
    // A copy of the transport's settings: the changes below apply to this upload and not to the
    // program's other requests.
    TransporteHttp::Ajustes a = TransporteHttp::AjustesActuales;
    const Ajustes propios = AjustesEfectivos();
    if (!propios.archivoCA.isEmpty()) a.archivoCA = propios.archivoCA;
    // a bounded wait: the answer or the time-out, never an endless one
    a.msTotal = propios.msEspera;
    // Connecting is part of the whole wait. With a total of 30000 and a connection limit of 60000,
    // the latter drops to 30000.
    if (a.msConexion > a.msTotal) a.msConexion = a.msTotal;
    TransporteHttp::Opciones o;
    o.permitirHttp = permitirHttp;
    Identidad::Enviando(op);
    return TransporteHttp::Post(url, {{QByteArray("Content-Type"), TransporteHttp::TipoFormulario(Frontera)}}, formulario, a, o);
}

// Folder and file name are simply joined, so carpeta must end in a separator. The answer's name is
// made by cutting four characters from archivo, so a three-letter extension is expected:
// "lote.txt" gives "lote".
bool SolicitarCOT(const QString& carpeta, const QString& archivo, const QString& modo, const QString& agip,
                  const QString& usuario, const QString& clave, QString& numero, QString& codigo,
                  const QString& credencialUsuario, const QString& credencialClave)
{
    numero.clear();
    codigo.clear();
    // server credentials are not used by this program's callers
    Q_UNUSED(credencialUsuario);
    Q_UNUSED(credencialClave);
    const QString texto = LeerArchivo(carpeta + archivo);
    // Silent on purpose: LeerArchivo has already shown a box if the read failed.
    if (texto.isEmpty()) return false;

    const Ajustes a = AjustesEfectivos();
    QString campo1, valor1, campo2, valor2;
    bool produccion;
    QString ruta;
    // Only an exact "S" takes the ticket route. Any other value sends the user and password.
    if (agip != QLatin1String("S")) {
        campo1 = QStringLiteral("user");
        valor1 = usuario;
        campo2 = QStringLiteral("password");
        valor2 = clave;
        // Only an exact "P" reaches the production server, so an empty or unknown mode goes to
        // testing.
        produccion = modo == QLatin1String("P");
        ruta = QLatin1String(RutaUsuario);
    } else {
        // The hook can be empty, so it is tested before the call.
        if (!AFIPWS::ObtenerTokenYSign) {
            // the login library fills the hook; without it no ticket can be had
            Interfaz::MsgBox(QStringLiteral("No está disponible la obtención del ticket de acceso de AGIP: no se solicitó el C.O.T."),
                             Interfaz::vbCritical, TituloEnvio);
            Interfaz::DoEvents();
            return false;
        }
        // the login reports its own failures
        if (!AFIPWS::ObtenerTokenYSign(QStringLiteral("arba_remito_elec"))) return false;
        // Token and sign are read only after the login has succeeded.
        campo1 = QStringLiteral("token");
        valor1 = Types::ParametrosEmpresa.WSToken;
        campo2 = QStringLiteral("sign");
        valor2 = Types::ParametrosEmpresa.WSSign;
        // On this route the mode comes from the company's parameters and the modo argument is not
        // looked at.
        produccion = Types::ParametrosEmpresa.WSModoAGIP == QLatin1String("P");
        ruta = QLatin1String(RutaAgip);
    }
    const QString servidor = produccion ? a.servidorProduccion : a.servidorPruebas;
    const QString url = servidor + ruta;
    bool permitirHttp = false;
    // Checked on the final address and before the form is built, because a registry value may have
    // replaced the host.
    if (!EsHttps(url)) {
        // credentials in clear: never in production, on testing only when allowed
        if (produccion || !a.pruebasHttp) {
            Interfaz::MsgBox(QStringLiteral("El servidor de ARBA configurado no usa una conexión segura (HTTPS):") + CRLF + url +
                                 Interfaz::DosLineas() +
                                 QStringLiteral("El usuario y la clave no se envían sin cifrar. No se solicitó el C.O.T."),
                             Interfaz::vbCritical, TituloEnvio);
            Interfaz::DoEvents();
            return false;
        }
        // This box only informs: the upload goes on once it is closed.
        Interfaz::MsgBox(QStringLiteral("Atención: el servidor de pruebas de ARBA no usa una conexión segura (HTTPS):") + CRLF +
                             url + Interfaz::DosLineas() +
                             QStringLiteral("El usuario y la clave viajarán sin cifrar."),
                         Interfaz::vbExclamation, QStringLiteral("Solicitar el C.O.T."));
        permitirHttp = true;
    }

    // The form carries the bare file name. The local folder is not sent.
    const QByteArray formulario = FormularioCOT(campo1, valor1, campo2, valor2, archivo, texto);
    Interfaz::RelojArena(true);
    const TransporteHttp::Respuesta r = EnviarFormulario(Identidad::Op::COT, url, formulario, permitirHttp);
    // The wait cursor is taken off before any of the boxes below can appear.
    Interfaz::RelojArena(false);
    if (!r.enviado) {
        QString descripcion = r.descripcionError;
        AFIPWS::MensajeErrorConexion(TituloEnvio, r.numeroError, descripcion, QString());
        Interfaz::DoEvents();
        return false;
    }
    const QString respuesta = TextoRespuesta(r.cuerpo);
    // loaded once: the dump, the error and the note's permit read this document
    DocumentoXml::Documento d;
    // A body that is not XML does not stop here: it is still passed on as text to be saved, and
    // LeerErrorARBA reports the parse error later.
    d.Cargar(respuesta);
    // the answer beside the request file (same name, ".xml")
    AFIPWS::GuardarArchivoXML(&d, respuesta, carpeta + archivo.left(archivo.size() - 4));
    // Comes after the save, so the body of a failed request is also kept for diagnosis.
    if (r.estado != 200) {
        Interfaz::MsgBox(QStringLiteral("ARBA respondió con el estado HTTP ") + QString::number(r.estado) +
                             QStringLiteral(": el archivo no fue presentado y no se obtuvo el C.O.T.") +
                             Interfaz::DosLineas() + QStringLiteral("Archivo: ") + carpeta + archivo,
                         Interfaz::vbCritical, TituloRespuesta);
        Interfaz::DoEvents();
        return false;
    }
    // Covers both a general error from the agency and an answer that could not be parsed.
    const QString error = LeerErrorARBA(d);
    if (!error.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Error de respuesta = ") + error, Interfaz::vbCritical, TituloRespuesta);
        Interfaz::DoEvents();
        return false;
    }
    // the file's first line names the company ("01|<CUIT>"), its "02" line the note
    LeerRespuestaCOT(d, numero, codigo, texto.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('|'), 1, 1).trimmed(),
                     RemitoDelArchivo(texto));
    Interfaz::DoEvents();
    // The number alone decides: the result can be true with an empty codigo.
    return !numero.isEmpty();
}

} // namespace ARBAWS
