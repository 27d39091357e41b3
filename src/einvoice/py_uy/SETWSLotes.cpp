// Batches: a queued document (or a batch the caller built) zipped, sent in
// Base64 to SIFEN's receive-batch service, and the batch's result asked for
// later by its number.
#include "einvoice/py_uy/SETWSOperaciones.h"

#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSComun.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "einvoice/py_uy/SETWSTransporte.h"

#include "data/Conexiones.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/Types.h"
#include "einvoice/EncriptaBarras.h"
#include "platform/ArchivoZip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace SETWS {

using namespace Comun;
namespace CI = ConstantesInicio;
using Interfaz::MsgBox;
using Types::ParametrosEmpresa;

namespace {

// Wraps signed documents in a batch, zips it in a private working folder, sends it as Base64 and
// later asks for the result. Two pairs of functions share the helpers: EnviarLoteDE and
// ConsultarLote work on the row of one document and write the outcome back to it, while
// EnviarLoteXML and ConsultarLoteSinMensajes serve batches built by the caller and report through
// output parameters. Each exchange has a row of its own, saved before the send and again with the
// outcome. The batch number returned by the send is what the later query needs. The functions
// return whether an answer was obtained, so the result letter must be read to know what it said.
const QString kTituloLote = QStringLiteral("Error al Enviar el Lote al SIFEN");
const QString kTituloConsulta = QStringLiteral("Consultar Lote al SIFEN");
const QString kTituloErrorConsulta = QStringLiteral("Error al Consultar el Lote al SIFEN");
const QString kRechazoLote = QStringLiteral("     ¡¡¡ Solicitud Rechazada por el SIFEN !!!") + QStringLiteral("\r\n\r\n");
const QString kRechazoDE = QStringLiteral("     ¡¡¡ Documento Rechazado por el SIFEN !!!") + QStringLiteral("\r\n\r\n");
// Path prefixes completed with an element name, so that an error about a missing or contradictory
// value can say which element it means.
const QString kRespLote = kCuerpo + QStringLiteral("ns2:rResEnviLoteDe/");
const QString kRespConsLote = kCuerpo + QStringLiteral("ns2:rResEnviConsLoteDe/");
const QString kTextoZip = QStringLiteral(" al zipear el archivo xml");
const QString kTextoBase64 = QStringLiteral("Error al convertir el archivo xml zipeado a Base64");
const QString kTituloBase64 = QStringLiteral("Convirtiendo el archivo xml zipeado a Base64");

// The batch content written and zipped in the private folder: the Base64
// of the archive, or empty with the step's message in error.
struct Archivado {
    // Empty means failure; error and titulo then hold the text and caption of the box, which the
    // caller shows.
    QString base64;
    QString error;
    QString titulo;
};
// Writes contenido to base.xml, zips the same bytes into base.zip and reads the archive back as
// Base64. Showing the returned error is left to the caller, since EnviarLoteXML may have been
// asked to stay silent.
Archivado Archivar(const QString& base, const QString& contenido)
{
    const QString xml = base + QStringLiteral(".xml");
    const QString zip = base + QStringLiteral(".zip");
    QFile::remove(xml);
    QFile f(xml);
    const QByteArray bytes = contenido.toUtf8();
    // A short write counts as a failure, so a truncated file does not go on to the zip step.
    bool escrito = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    f.close();
    QFile::setPermissions(xml, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString razon;
    // The zip is made from the bytes in memory, and its entry has the bare file name: a base
    // ending in WSSIFENEnvLote12 gives the entry WSSIFENEnvLote12.xml, without the folder.
    if (!escrito || !ArchivoZip::ComprimirUno(zip, QFileInfo(xml).fileName(), bytes, &razon)) {
        // the archive facility reports a number; ours gives its reason apart
        return {QString(), QStringLiteral("Error Nro: 1") + kTextoZip, QStringLiteral("Zipeando el archivo xml")};
    }
    QFile::setPermissions(zip, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Read back from disk, so what is sent is the archive as it was written.
    const QString b64 = LeerZipBase64(zip);
    if (b64.isEmpty()) return {QString(), kTextoBase64, kTituloBase64};
    return {b64, QString(), QString()};
}

// Called once an answer has been handled. When the send gets no answer or the handling throws, the
// files stay in the folder; the next Archivar with the same base removes the old xml before
// writing.
void BorrarTrabajo(const QString& base)
{
    QFile::remove(base + QStringLiteral(".xml"));
    QFile::remove(base + QStringLiteral(".zip"));
}

// Shows where the stored request failed to parse, with line, position in the line, position in the
// file and the source text.
void MostrarParseo(const DocumentoXml::ErrorParser& e)
{
    MsgBox(QStringLiteral("Error Nº: ") + QString::number(e.codigo) + QStringLiteral("  ") + e.razon + CRLF +
               QStringLiteral("Linea: ") + QString::number(e.linea) + CRLF + QStringLiteral("Linea Posición: ") +
               QString::number(e.posicionLinea) + CRLF + QStringLiteral("Posición en el Archivo: ") +
               QString::number(e.posicionArchivo) + CRLF + QStringLiteral("Texto Fuente: ") + e.textoFuente,
           Interfaz::vbCritical, QStringLiteral("Preparando el archivo xml para zipear"));
}

// What a batch result says about one document: the states and processing
// results of the groups the gate hands, those whose CDC (id) is the
// document's (a group of another document is that document's; two ids
// decide nothing).
struct ResultadoDocumento {
    // Every dEstRes of the groups read, left for LeerEstado to reduce to one letter.
    QList<DocumentoXml::Nodo> estados;
    // Parallel lists that start with one empty entry, so index 0 exists even when the group has no
    // results.
    QStringList codigos{QString()}, mensajes{QString()};
    bool distintos = false; // copies of the group give other results, or a result its code or message twice
};
QString SinResultado(const QString& cdc) { return QStringLiteral("La respuesta del SIFEN no trae el resultado del documento ") + cdc; }

// Takes the groups of this CDC from the gate and merges their results, requiring the copies to
// agree. Throws when the answer gives conflicting ids or has no group for the document, so a
// caller that gets a value knows that its document was found.
ResultadoDocumento ResultadoDe(const DocumentoXml::Documento& d, const QString& cdc)
{
    const Identidad::Paso p = Identidad::Revisar(Identidad::Op::SifenConsultarLote, d, {cdc});
    // Tested before the general refusal, so that conflicting ids are reported with the field and
    // the values received and not as a missing result.
    if (p.veredicto.varios) throw ErrorEjecucion{kFaltaElemento, ValoresDistintos(p.veredicto.campo, p.veredicto.recibido)};
    if (!p.Abierto()) throw ErrorEjecucion{kFaltaElemento, SinResultado(cdc)};
    ResultadoDocumento r;
    // Runs on across the groups and is not reset for each copy: two equal copies with one result
    // each leave two entries, the second repeating the first.
    qsizetype n = 0;
    QStringList primeros;
    for (const DocumentoXml::Nodo& g : p.nodos) {
        r.estados += g.Todos(QStringLiteral("dEstRes"));
        // copies of our group that give other results decide nothing, and
        // so does a result that gives its code or its message twice,
        // whatever their values (as the send and the events read them): no
        // code or message of one of them is kept
        QStringList estos;
        for (const DocumentoXml::Nodo& e : g.Todos(QStringLiteral("gResProc"))) {
            const QList<DocumentoXml::Nodo> codigos = e.Todos(QStringLiteral("dCodRes")), mensajes = e.Todos(QStringLiteral("dMsgRes"));
            if (codigos.size() > 1 || mensajes.size() > 1) r.distintos = true;
            if (r.distintos) break;
            // The first result fills the entry already there and later ones add their own: at n =
            // 0 the size is 1 and nothing is appended, at n = 1 both lists grow to 2.
            if (n >= r.codigos.size()) {
                r.codigos.append(QString());
                r.mensajes.append(QString());
            }
            r.codigos[n] = Decisivo(codigos, QStringLiteral("dCodRes"), false);
            r.mensajes[n] = Decisivo(mensajes, QStringLiteral("dMsgRes"), false);
            // Code and message are kept in order as a flat list, so copies match only with the
            // same results in the same sequence.
            estos << r.codigos[n] << r.mensajes[n];
            ++n;
        }
        if (r.distintos) break;
        // Compares addresses to recognise the first group. This works because p is const, so
        // neither the loop nor first() makes a separate copy of the list.
        if (&g == &p.nodos.first()) primeros = estos;
        else if (estos != primeros) r.distintos = true;
    }
    // Drops what was collected before the disagreement showed up, so no half-read code reaches the
    // row.
    if (r.distintos) {
        r.codigos = QStringList{QString()};
        r.mensajes = QStringList{QString()};
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------- pure parts

namespace {

// A folder of ours: owner only (0700), made when missing; false when the name
// is a link, another owner's, or cannot be made so.
bool CarpetaPropia(const QString& carpeta)
{
    const QByteArray ruta = QFile::encodeName(carpeta);
    // A folder that already exists is accepted here and judged by the checks below; any other
    // failure ends the attempt.
    if (::mkdir(ruta.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat looks at the name itself and does not follow a link, so a link to a folder fails
    // S_ISDIR. The owner must be the user running the program.
    if (::lstat(ruta.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // A folder of ours with other permissions, say 0755, is brought to 0700; if that fails the
    // folder is not used.
    return (st.st_mode & 0777) == 0700 || ::chmod(ruta.constData(), 0700) == 0;
}

} // namespace

// Returns the working folder with a final slash, so callers just append a file name, or an empty
// text when it cannot be prepared. Callers must test for empty, or the files would land in the
// current directory.
QString CarpetaLotes()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Falls back to the general temporary folder when the variable is unset or does not name a
    // folder.
    if (base.isEmpty() || !QFileInfo(base).isDir()) base = RutinasGenerales::DirectorioTemporal();
    // The user id in the name keeps users who share the temporary folder apart.
    const QString usuario = QDir(base).filePath(QStringLiteral("rivi12-sifen-%1").arg(::getuid()));
    // The parent comes first because mkdir creates one level at a time.
    if (!CarpetaPropia(usuario)) return {};
    // The files are named by the request row, which is unique only within a
    // company: each company's files go to a folder of their own, so that two
    // programs of one user never write the same file.
    const QByteArray empresa = QCryptographicHash::hash(QFile::encodeName(QDir(ConstantesInicio::CarpetaEmpresa).absolutePath()),
                                                        QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16);
    // The company part is the first 16 hex digits of the SHA-256 of the company folder's absolute
    // path, so the same path gives the same folder on each run, and the path's own characters do
    // not appear in the name.
    const QString carpeta = usuario + QStringLiteral("/empresa-") + QString::fromLatin1(empresa);
    if (!CarpetaPropia(carpeta)) return {};
    return carpeta + QLatin1Char('/');
}

// The Base64 text goes in unchanged, as its alphabet has no character that XML would need escaped.
QString PedidoLote(const QString& dId, const QString& Base64Zip)
{
    return SobreSIFEN(QStringLiteral("<rEnvioLote xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") + dId +
                      QStringLiteral("</dId><xDE>") + Base64Zip + QStringLiteral("</xDE></rEnvioLote>"));
}

// Takes the signed rDE out of a stored single-document request and wraps it in rLoteDE. Empty
// stands both for a request that does not load and for one without rDE; EnviarLoteDE loads the
// request itself beforehand to report the two apart.
QString ContenidoLote(const QString& XMLEnviado)
{
    DocumentoXml::Documento d;
    if (!d.Cargar(XMLEnviado)) return {};
    const QString rde = d.Xml(QStringLiteral("/soap:Envelope/soap:Body/rEnviDe/xDE/rDE"));
    return rde.isEmpty() ? QString() : QStringLiteral("<rLoteDE>") + rde + QStringLiteral("</rLoteDE>");
}

// Lote comes from a stored row, so it goes through CorregirCaracteres before it is placed in the
// XML.
QString PedidoConsultaLote(const QString& dId, const QString& Lote)
{
    return SobreSIFEN(QStringLiteral("<rEnviConsLoteDe xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") + dId +
                      QStringLiteral("</dId><dProtConsLote>") + ClsCtacliWSFE::CorregirCaracteres(Lote) +
                      QStringLiteral("</dProtConsLote></rEnviConsLoteDe>"));
}

// Returns the whole file as Base64, or empty after showing a box of its own. Archivar then returns
// its own error too, which its caller may show as a second box.
QString LeerZipBase64(const QString& Archivo)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly)) {
        // The number shown depends on whether the file exists: 75 when it is there but does not
        // open, 53 when it is not.
        const qint32 numero = f.exists() ? 75 : 53;
        MsgBox(f.errorString() + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") + QString::number(numero) +
                   Interfaz::DosLineas() + QStringLiteral("Archivo: ") + Archivo,
               Interfaz::vbCritical, QStringLiteral("Abrir archivo zipeado"));
        return {};
    }
    const QByteArray bytes = f.readAll();
    // Comparing with the file size also catches a read that ended early without reporting an
    // error.
    if (f.error() != QFileDevice::NoError || bytes.size() != f.size()) {
        MsgBox(f.errorString() + Interfaz::DosLineas() + QStringLiteral("Error Nº: 62") + Interfaz::DosLineas() +
                   QStringLiteral("Archivo: ") + Archivo,
               Interfaz::vbCritical, QStringLiteral("Abrir archivo zipeado"));
        return {};
    }
    return EncriptaBarras::Base64Encode(bytes);
}

// ---------------------------------------------------------------- sending

bool EnviarLoteDE(ClsSIFENWSFE& w, const QString& RazonSocial, bool MostrarMensajes)
{
    // Two rows are in play: w is the document's own row and lote the row of the batch request. The
    // outcome is written to w in memory; this function saves lote only, so saving w is up to the
    // caller.
    ClsSIFENWSFE lote;
    lote.ConexionActiva(CI::ConexionGestionDatos);
    // Set first, so that each early return below leaves the document as F unless something later
    // replaces it.
    w.RESULTADO(QStringLiteral("F"));

    DocumentoXml::Documento d;
    // Loaded here for the parser's error details, which ContenidoLote does not report. The same
    // variable later receives SIFEN's answer.
    if (!d.Cargar(w.XMLEnviado())) {
        MostrarParseo(d.Error());
        w.DESCRIPCIONERROR(QStringLiteral("Preparando el archivo xml para zipear"));
        return false;
    }
    const QString contenido = ContenidoLote(w.XMLEnviado());
    if (contenido.isEmpty()) {
        // a stored request without its signed document cannot make a batch
        const QString texto = QStringLiteral("La solicitud guardada no contiene el documento firmado (rDE).");
        MsgBox(texto, Interfaz::vbCritical, QStringLiteral("Preparando el archivo xml para zipear"));
        w.DESCRIPCIONERROR(QStringLiteral("Preparando el archivo xml para zipear"));
        return false;
    }
    const QString carpeta = CarpetaLotes();
    if (carpeta.isEmpty()) {
        const QString texto = QStringLiteral("Error Nro: 1") + kTextoZip;
        w.DESCRIPCIONERROR(texto);
        MsgBox(texto + Interfaz::DosLineas() + QStringLiteral("No se pudo preparar la carpeta de trabajo de los lotes."),
               Interfaz::vbCritical, QStringLiteral("Zipeando el archivo xml"));
        return false;
    }
    // The row number in the name keeps the files of different documents apart within the company's
    // folder.
    const QString base = carpeta + QStringLiteral("WSSIFENEnvLote") + QString::number(w.ID());
    const Archivado a = Archivar(base, contenido);
    if (a.base64.isEmpty()) {
        w.DESCRIPCIONERROR(a.error);
        MsgBox(a.error, Interfaz::vbCritical, a.titulo);
        return false;
    }

    QString letra = QStringLiteral("E");
    ClsCtacliWSFE c = TransferenciaDe(w, RazonSocial);
    // Finds or prepares the batch row for this voucher; 0 means there is none to work with, and
    // nothing is sent.
    if (BuscaRegistroSIFEN(c, lote, ServicioRecepLoteDE, QString()) == 0) return false;
    const QString previo = lote.RESULTADO();
    // a batch that carried an earlier document of the voucher (refused by
    // its result, then issued anew) does not stand for this one
    const bool otroDocumento = !lote.CDC().isEmpty() && lote.CDC() != w.CDC();
    // A, F and E are the letters this function stores once a send has ended, so any of them marks
    // the batch row as used before.
    const bool terminado = previo == QLatin1String("A") || previo == QLatin1String("F") || previo == QLatin1String("E");
    if (terminado) lote.REPROCESO(QStringLiteral("S"));
    // The earlier outcome is copied to the document's row. With A the function returns there; with
    // F or E it goes on and sends again, so a failed batch can be retried.
    if (terminado && !otroDocumento) {
        GrabarRegistroSIFEN(lote);
        w.REPROCESO(lote.REPROCESO());
        w.RESULTADO(lote.RESULTADO());
        w.XMLDEVUELTO(lote.XMLDEVUELTO());
        if (previo == QLatin1String("A")) {
            // already in a received batch: never a second one
            w.RESULTADO(QStringLiteral("V"));
            w.XMLDEVUELTO(QString());
            // The number of the batch already received is handed over, because ConsultarLote asks
            // by it.
            w.LOTE(lote.LOTE());
            return true;
        }
    }

    // Built after the row is found, since the identifier uses its number.
    const QString pedido = PedidoLote(IdentificadorSolicitud(c.NROREAL, lote.ID()), a.base64);
    PrepararEnvio(lote, c, pedido);
    // Records which document the batch carries; the next call compares this CDC to decide whether
    // an earlier batch stands for the document.
    lote.CDC(w.CDC());
    if (!GrabarRegistroSIFEN(lote)) return false;

    QString respuesta, descripcion, codigo, mensaje, numeroLote;
    qint32 numero = 0;
    bool respondio = false;
    try {
        respondio = ConsumirServicioSIFEN(Identidad::Op::SifenEnviarLote, Endpoint(RutaRecepLoteDE), ServicioRecepLoteDE,
                                          lote.ID(), pedido, respuesta, d, numero, descripcion);
        if (respondio) {
            // the answer names nothing of the batch: its response is what is read
            const QList<DocumentoXml::Nodo> resp = Identidad::Revisar(Identidad::Op::SifenEnviarLote, d, {}).nodos;
            QStringList codigos, mensajes;
            ResultadosUnicos(d, resp, codigos, mensajes);
            // A processing result with a code means that the request itself was turned down: both
            // rows get E and the batch number stays empty. Without one, the response's own dCodRes
            // decides.
            if (!codigos.value(0).isEmpty()) {
                codigo = codigos.value(0);
                mensaje = mensajes.value(0);
                letra = QStringLiteral("E");
                w.RESULTADO(letra);
                Dumps(lote.ID(), pedido, respuesta, &d);
            } else {
                codigo = Decisivo(resp, QStringLiteral("dCodRes"), kRespLote + QStringLiteral("ns2:dCodRes"));
                mensaje = Texto(resp, QStringLiteral("dMsgRes"));
                const long n = ValorCodigo(codigo);
                // On 300 the batch is received but its documents are not yet judged: the document
                // becomes V with the batch number to ask about, while the batch row becomes A. For
                // example, a later call that finds this A takes the number from the row and does
                // not send.
                if (n == 300) {
                    numeroLote = Decisivo(resp, QStringLiteral("dProtConsLote"), kRespLote + QStringLiteral("ns2:dProtConsLote"));
                    w.RESULTADO(QStringLiteral("V"));
                    w.LOTE(numeroLote);
                    letra = QStringLiteral("A");
                } else {
                    // Any other code leaves both rows as F, a letter the check above lets through
                    // for another send.
                    letra = QStringLiteral("F");
                    w.RESULTADO(letra);
                    if (MostrarMensajes) {
                        QString detalle = DetalleComprobante(c.CLTEPROV, c.NROREALCLI, RazonSocial, c.NROREAL, c.CODIGO);
                        // For code 301 the box also tells the user to try again later.
                        if (n == 301) detalle += Interfaz::DosLineas() + QStringLiteral("Volver a intentar mas tarde.");
                        MostrarErroresSIFEN(respuesta, lote.ID(), kRechazoLote, {codigo}, {mensaje}, detalle, kTituloLote);
                    }
                    Dumps(lote.ID(), pedido, respuesta, &d);
                }
            }
            // Reached for accepted and refused batches alike, since the request text itself goes
            // to the row and, on refusal, to the dump.
            BorrarTrabajo(base);
        }
    } catch (const ErrorEjecucion& e) {
        // an answer that decides nothing leaves no code of it on the row
        GuardarResultado(lote, e.numero, e.descripcion, respuesta, letra, QString(), QString());
        GrabarRegistroSIFEN(lote);
        CajaError(e, kTituloLote);
        return false;
    }
    GuardarResultado(lote, numero, descripcion, respuesta, letra, codigo, mensaje);
    // Empty unless the code was 300, so a refused batch clears any number left on the row by an
    // earlier send.
    lote.LOTE(numeroLote);
    w.CodigoRespuesta(codigo);
    w.MENSAJERESPUESTA(mensaje);
    GrabarRegistroSIFEN(lote);
    // True says that SIFEN answered, even with a refusal; w.RESULTADO tells which.
    return respondio;
}

bool EnviarLoteXML(const QString& XMLGuardar, const QString& Contenido, const QString& TipoPunto, bool MostrarMensajes,
                   qint32& NumeroError, QString& DescripcionError, QString& Resultado, QString& CodigoRespuesta,
                   QString& MensajeRespuesta, QString& Lote)
{
    // The output parameters are cleared before anything can fail, so the caller does not read
    // values from a previous call.
    NumeroError = 0;
    DescripcionError.clear();
    CodigoRespuesta.clear();
    MensajeRespuesta.clear();
    Lote.clear();
    Resultado = QStringLiteral("F");

    const QString carpeta = CarpetaLotes();
    Archivado a;
    // Without a working folder the zip step is not tried, but the error takes the same form, so
    // one block below reports both cases.
    if (carpeta.isEmpty())
        a = {QString(), QStringLiteral("Error Nro: 1") + kTextoZip, QStringLiteral("Zipeando el archivo xml")};
    else
        a = Archivar(carpeta + QStringLiteral("WSSIFENEnvLote50"), Contenido);
    if (a.base64.isEmpty()) {
        DescripcionError = a.error;
        if (MostrarMensajes) MsgBox(a.error, Interfaz::vbCritical, a.titulo);
        return false;
    }
    const QString base = carpeta + QStringLiteral("WSSIFENEnvLote50");

    ClsCtacliWSFE c;
    // TipoPunto joins the type and the branch: with a branch length of 3, "1001" gives type 1 and
    // branch 001.
    c.CodigoAFIP = Vb::Left(TipoPunto, 1);
    c.SUCURSALEMISION = Vb::Mid(TipoPunto, 2, ParametrosEmpresa.LongitudSucursal);
    c.FecEmision = Vb::Ahora();
    c.CLTEPROV = QStringLiteral("L");
    ClsSIFENWSFE lote;
    lote.ConexionActiva(CI::ConexionGestionDatos);
    // Asks for a new row on each call instead of looking for an earlier one, so repeated sends are
    // not recognised here; that is up to the caller.
    if (NuevoRegistroSIFEN(c, lote, ServicioRecepLoteDE, QString()) == 0) return false;
    const QString pedido = PedidoLote(IdentificadorSolicitud(c.SUCURSALEMISION, lote.ID()), a.base64);
    // The row is prepared with the caller's XMLGuardar, while pedido is what goes to SIFEN and
    // into the dumps.
    PrepararEnvio(lote, c, XMLGuardar);
    if (!GrabarRegistroSIFEN(lote)) return false;

    QString respuesta, letra = QStringLiteral("E");
    bool respondio = false;
    try {
        DocumentoXml::Documento d;
        // NumeroError and DescripcionError are handed straight to the send, so a failed connection
        // reaches the caller through them.
        respondio = ConsumirServicioSIFEN(Identidad::Op::SifenEnviarLote, Endpoint(RutaRecepLoteDE), ServicioRecepLoteDE,
                                          lote.ID(), pedido, respuesta, d, NumeroError, DescripcionError);
        if (respondio) {
            const QList<DocumentoXml::Nodo> resp = Identidad::Revisar(Identidad::Op::SifenEnviarLote, d, {}).nodos;
            QStringList codigos, mensajes;
            ResultadosUnicos(d, resp, codigos, mensajes);
            // As in EnviarLoteDE, a coded processing result comes before the response's own code
            // and gives E.
            if (!codigos.value(0).isEmpty()) {
                CodigoRespuesta = codigos.value(0);
                MensajeRespuesta = mensajes.value(0);
                letra = Resultado = QStringLiteral("E");
                if (MostrarMensajes)
                    MostrarErroresSIFEN(respuesta, lote.ID(), kRechazoLote, {CodigoRespuesta}, {MensajeRespuesta}, QString(), kTituloLote);
                Dumps(lote.ID(), pedido, respuesta, &d);
            } else {
                CodigoRespuesta = Decisivo(resp, QStringLiteral("dCodRes"), kRespLote + QStringLiteral("ns2:dCodRes"));
                MensajeRespuesta = Texto(resp, QStringLiteral("dMsgRes"));
                const long n = ValorCodigo(CodigoRespuesta);
                // Only 300 yields a batch number. Resultado is set after the number is read, so if
                // that reading throws the caller still sees F and not V.
                if (n == 300) {
                    Lote = Decisivo(resp, QStringLiteral("dProtConsLote"), kRespLote + QStringLiteral("ns2:dProtConsLote"));
                    Resultado = QStringLiteral("V");
                    letra = QStringLiteral("A");
                } else {
                    // A refused batch is R here, for the row and the caller alike, where
                    // EnviarLoteDE uses F.
                    letra = Resultado = QStringLiteral("R");
                    if (MostrarMensajes)
                        MostrarErroresSIFEN(respuesta, lote.ID(), kRechazoLote, {CodigoRespuesta}, {MensajeRespuesta},
                                            n == 301 ? Interfaz::DosLineas() + QStringLiteral("Volver a intentar mas tarde.")
                                                     : QString(),
                                            kTituloLote);
                    Dumps(lote.ID(), pedido, respuesta, &d);
                }
            }
            BorrarTrabajo(base);
        }
    } catch (const ErrorEjecucion& e) {
        // The codes are cleared before the row is written, so an answer that could not be decided
        // leaves none in the row or with the caller.
        NumeroError = e.numero;
        DescripcionError = e.descripcion;
        CodigoRespuesta.clear();
        MensajeRespuesta.clear();
        GuardarResultado(lote, e.numero, e.descripcion, respuesta, letra, CodigoRespuesta, MensajeRespuesta);
        GrabarRegistroSIFEN(lote);
        if (MostrarMensajes) CajaError(e, kTituloLote);
        return false;
    }
    GuardarResultado(lote, NumeroError, DescripcionError, respuesta, letra, CodigoRespuesta, MensajeRespuesta);
    // Stores the number with the batch row, or empties it when the batch was not accepted.
    lote.LOTE(Lote);
    GrabarRegistroSIFEN(lote);
    return respondio;
}

// ---------------------------------------------------------------- results

bool ConsultarLote(ClsSIFENWSFE& w, const QString& RazonSocial, bool MostrarMensajes)
{
    // As in the send, w is the document's row and consulta the row of this query; only consulta is
    // saved here.
    ClsSIFENWSFE consulta;
    consulta.ConexionActiva(CI::ConexionGestionDatos);
    // The starting letter, which w keeps if the query cannot be started or its answer throws.
    w.RESULTADO(QStringLiteral("L"));
    QString letra = QStringLiteral("E");

    ClsCtacliWSFE c = TransferenciaDe(w, RazonSocial);
    if (BuscaRegistroSIFEN(c, consulta, ServicioResultLoteDE, QString()) == 0) return false;
    const QString previo = consulta.RESULTADO();
    // a finished query stands only for the batch it asked about: a document
    // issued anew after a refusal goes out in another batch
    if ((previo == QLatin1String("A") || previo == QLatin1String("R") || previo == QLatin1String("O")) &&
        consulta.LOTE() == w.LOTE()) {
        // The finished answer is reused without calling SIFEN: the letter and the answer text are
        // copied to the document's row.
        consulta.REPROCESO(QStringLiteral("S"));
        GrabarRegistroSIFEN(consulta);
        w.REPROCESO(consulta.REPROCESO());
        w.RESULTADO(consulta.RESULTADO());
        w.XMLDEVUELTO(consulta.XMLDEVUELTO());
        return true;
    }

    const QString pedido = PedidoConsultaLote(IdentificadorSolicitud(c.NROREAL, consulta.ID()), w.LOTE());
    PrepararEnvio(consulta, c, pedido);
    // The batch number and the CDC are stored with the query, and the number is what the reuse
    // check above compares next time.
    consulta.LOTE(w.LOTE());
    consulta.CDC(w.CDC());
    if (!GrabarRegistroSIFEN(consulta)) return false;

    QString respuesta, descripcion, codigo, mensaje;
    qint32 numero = 0;
    bool respondio = false;
    // declared here so a failure's dump reads the answer as it was loaded
    DocumentoXml::Documento d;
    try {
        respondio = ConsumirServicioSIFEN(Identidad::Op::SifenConsultarLote, Endpoint(RutaResultLoteDE), ServicioResultLoteDE,
                                          consulta.ID(), pedido, respuesta, d, numero, descripcion);
        if (respondio) {
            // the batch's code names the batch; of its documents' groups
            // only ours is read, through the gate
            const QList<DocumentoXml::Nodo> resp = Comun::Respuesta(d, QStringLiteral("rResEnviConsLoteDe"));
            // First the batch's code, which says how to read the rest: 362 leads to the group of
            // each document, other codes speak of the batch as a whole.
            codigo = Decisivo(resp, QStringLiteral("dCodResLot"), kRespConsLote + QStringLiteral("ns2:dCodResLot"));
            mensaje = Texto(resp, QStringLiteral("dMsgResLot"));
            if (ValorCodigo(codigo) == 362) {
                // only the result group of this document counts
                const ResultadoDocumento propio = ResultadoDe(d, w.CDC());
                const EstadoRespuesta estado = LeerEstado(propio.estados);
                // Neither text nor reason means that the group has no dEstRes. This is raised as
                // an error so that a missing state is not stored as if SIFEN had decided.
                if (estado.texto.isEmpty() && estado.razon.isEmpty())
                    throw ErrorEjecucion{kFaltaElemento, QStringLiteral("La respuesta del SIFEN no contiene ") + kRespConsLote +
                                                             QStringLiteral("ns2:gResProcLote/ns2:dEstRes")};
                // A contradictory or unknown state is reported before differing results, and both
                // stop the reading before letra changes from E.
                if (!estado.razon.isEmpty()) throw ErrorEjecucion{kFaltaElemento, estado.razon};
                if (propio.distintos)
                    throw ErrorEjecucion{kFaltaElemento, ResultadosDistintos()};
                letra = estado.letra;
                const QStringList& codigos = propio.codigos;
                const QStringList& mensajes = propio.mensajes;
                if ((letra == QLatin1String("R") || letra == QLatin1String("E")) && !codigos.value(0).isEmpty()) {
                    if (MostrarMensajes)
                        MostrarErroresSIFEN(respuesta, consulta.ID(), kRechazoDE, codigos, mensajes,
                                            DetalleComprobante(c.CLTEPROV, c.NROREALCLI, RazonSocial, c.NROREAL, c.CODIGO),
                                            kTituloConsulta);
                    Dumps(consulta.ID(), pedido, respuesta, &d);
                }
                // The document's own code replaces the batch's 362, and the switch below then runs
                // on it. An approved document whose code has no case there keeps the letter read
                // from its state.
                codigo = codigos.value(0);
                mensaje = mensajes.value(0);
                w.XMLDEVUELTO(respuesta);
            }
            switch (ValorCodigo(codigo)) {
            case 360:
                // For 360 the document is marked R, a letter that closes the query for this batch
                // number.
                letra = QStringLiteral("R");
                Dumps(consulta.ID(), pedido, respuesta, &d);
                break;
            case 361:
                // T is not among the letters that end a query, so the next call asks SIFEN again
                // with the same batch number.
                letra = QStringLiteral("T");
                break;
            case 364: {
                // the batch is gone from SIFEN's queue: ask for the document itself
                QString documento, otro;
                // Three ways out: 1 means that SIFEN has the document, 0 that it does not, and -1
                // that nothing could be established.
                const qint16 r = ConsultarDESinMensajes(w.CDC(), documento, &otro);
                if (r == 1) {
                    letra = QStringLiteral("A");
                    w.XMLDEVUELTO(documento);
                } else if (r == 0) {
                    // SIFEN has neither the batch nor the document, so it is treated as refused,
                    // whereas the undecided case below stays at L and can be asked again.
                    letra = QStringLiteral("R");
                    w.XMLDEVUELTO(documento);
                } else {
                    letra = QStringLiteral("L");
                    // another document's answer is none of ours: said on the row
                    if (!otro.isEmpty()) {
                        numero = kFaltaElemento;
                        descripcion = otro;
                        // Shown directly instead of thrown, so the flow goes on to the normal save
                        // with letter L and this error on the row.
                        if (MostrarMensajes) CajaError({numero, descripcion}, kTituloErrorConsulta);
                    }
                }
                break;
            }
            case 1001:
                letra = QStringLiteral("A");
                break;
            default:
                break;
            }
        }
    } catch (const ErrorEjecucion& e) {
        // An answer that arrived is dumped even when its reading failed; the parsed document goes
        // along only if it loaded.
        if (!respuesta.isEmpty()) Dumps(consulta.ID(), pedido, respuesta, d.Cargado() ? &d : nullptr);
        // Keeps whatever code and message were read before the failure, unlike the sending
        // functions, which clear them.
        GuardarResultado(consulta, e.numero, e.descripcion, respuesta, letra, codigo, mensaje);
        GrabarRegistroSIFEN(consulta);
        CajaError(e, kTituloErrorConsulta);
        return false;
    }
    GuardarResultado(consulta, numero, descripcion, respuesta, letra, codigo, mensaje);
    // Copied from the query row after GuardarResultado, so the document's row shows the same
    // outcome as the row that is saved.
    w.RESULTADO(consulta.RESULTADO());
    w.CodigoRespuesta(consulta.CodigoRespuesta());
    w.MENSAJERESPUESTA(consulta.MENSAJERESPUESTA());
    GrabarRegistroSIFEN(consulta);
    return respondio;
}

bool ConsultarLoteSinMensajes(const ClsSIFENWSFE& Registro, bool MostrarMensajes, qint32& NumeroError,
                              QString& DescripcionError, QString& Resultado, QString& CodigoRespuesta,
                              QString& MensajeRespuesta, QString& Respuesta)
{
    // Cleared before any step can fail; with Resultado at L, an early return reads as a batch
    // still without an answer.
    NumeroError = 0;
    DescripcionError.clear();
    CodigoRespuesta.clear();
    MensajeRespuesta.clear();
    Respuesta.clear();
    Resultado = QStringLiteral("L");
    QString letra = QStringLiteral("E");

    ClsCtacliWSFE c;
    // There is no single voucher behind the query, so a minimal one is made from the type and
    // branch of the batch's row and the current time.
    c.CodigoAFIP = Registro.CodigoSifen();
    c.SUCURSALEMISION = Registro.Sucursal();
    c.FecEmision = Vb::Ahora();
    c.CLTEPROV = QStringLiteral("L");
    ClsSIFENWSFE consulta;
    consulta.ConexionActiva(CI::ConexionGestionDatos);
    // A new row for each query: earlier answers are not reused as they are in ConsultarLote.
    if (NuevoRegistroSIFEN(c, consulta, ServicioResultLoteDE, QString()) == 0) return false;
    const QString pedido = PedidoConsultaLote(IdentificadorSolicitud(c.SUCURSALEMISION, consulta.ID()), Registro.LOTE());
    PrepararEnvio(consulta, c, pedido);
    consulta.LOTE(Registro.LOTE());
    if (!GrabarRegistroSIFEN(consulta)) return false;

    bool respondio = false;
    try {
        DocumentoXml::Documento d;
        respondio = ConsumirServicioSIFEN(Identidad::Op::SifenConsultarLote, Endpoint(RutaResultLoteDE), ServicioResultLoteDE,
                                          consulta.ID(), pedido, Respuesta, d, NumeroError, DescripcionError);
        if (respondio) {
            // a batch of many documents: its response names the batch, and
            // only its code and message are read
            const QList<DocumentoXml::Nodo> resp = Comun::Respuesta(d, QStringLiteral("rResEnviConsLoteDe"));
            // Read before Resultado changes, so a code that is missing or contradictory leaves the
            // caller with L.
            CodigoRespuesta = Decisivo(resp, QStringLiteral("dCodResLot"), kRespConsLote + QStringLiteral("ns2:dCodResLot"));
            MensajeRespuesta = Texto(resp, QStringLiteral("dMsgResLot"));
            // A here means that the batch's answer was read, not that its documents were approved:
            // a 362 gives A whatever the documents' states are. The cases below replace it for the
            // codes that say otherwise.
            letra = Resultado = QStringLiteral("A");
            switch (ValorCodigo(CodigoRespuesta)) {
            case 360:
                letra = Resultado = QStringLiteral("R");
                Dumps(consulta.ID(), pedido, Respuesta, &d);
                break;
            case 361:
                // For 361 both the row and the caller get T, the same letter ConsultarLote gives
                // that code.
                letra = Resultado = QStringLiteral("T");
                break;
            case 364:
                // the caller asks for the document by its CDC
                Resultado = QStringLiteral("C");
                break;
            default:
                break;
            }
        }
    } catch (const ErrorEjecucion& e) {
        NumeroError = e.numero;
        DescripcionError = e.descripcion;
        // The row gets the error together with any code and message already read, and the caller
        // keeps them too.
        GuardarResultado(consulta, e.numero, e.descripcion, Respuesta, letra, CodigoRespuesta, MensajeRespuesta);
        GrabarRegistroSIFEN(consulta);
        if (MostrarMensajes) CajaError(e, kTituloErrorConsulta);
        return false;
    }
    GuardarResultado(consulta, NumeroError, DescripcionError, Respuesta, letra, CodigoRespuesta, MensajeRespuesta);
    GrabarRegistroSIFEN(consulta);
    // False when no answer came; Resultado is then still L, with the error in NumeroError and
    // DescripcionError.
    return respondio;
}

} // namespace SETWS
