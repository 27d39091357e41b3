/*
 * Judges what the tax service answered about a voucher, and words the boxes and row texts that
 * follow from it. Identidad::Revisar first decides whose answer it is and OtroComprobante puts a
 * mismatch into words; then the error lists of repeated results are compared, and last the leaves
 * are read through Copias and DocumentoXml::LeerDecisiva. Many of these functions return a reason
 * as text, where empty means accepted, so callers must test it before they use the values given
 * back. LeerConsulta and RevisarAutorizacion tie the steps together for queries and
 * authorisations, and their ajena or ajeno has to be looked at before errors or nodes are. The
 * length of the point of sale comes from the shared company settings.
 */
#include "einvoice/AFIPWSEmision.h"

#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace AFIPWS::Emision {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

// A text already escaped holds an ampersand and would go through the conversion again, so this
// belongs at one place on a value's way into the request.
QString Escapar(const QString& valor)
{
    // most values are plain codes: no copy for them
    for (QChar c : valor)
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
            c == QLatin1Char('\''))
            return ClsCtacliWSFE::CorregirCaracteres(valor);
    return valor;
}

QString Cortar(const QString& escapado, int largo)
{
    if (escapado.size() <= largo) return escapado;
    QString t = escapado.left(largo);
    // an "&" whose ";" fell beyond the limit starts a split entity
    const qsizetype amp = t.lastIndexOf(QLatin1Char('&'));
    // With largo 5, two letters followed by a five-character entity are first cut to the letters,
    // the ampersand and two more characters. amp is then 2, no semicolon follows it, and the
    // truncation leaves the two letters. An entity that ends within the limit stays whole.
    if (amp >= 0 && t.indexOf(QLatin1Char(';'), amp) < 0) t.truncate(amp);
    return t;
}

QString Once(const QString& cuit)
{
    // The zeros go in front and the right end is kept, so the result has 11 characters whatever
    // comes in: digits 123 give 00000000123, no digits give eleven zeros, and a longer text loses
    // its first digits.
    return (QString(11, QLatin1Char('0')) + RutinasGenerales::SoloDigitosCuit(cuit)).right(11);
}

// With a LongitudSucursal of 4, 000500001234 splits here into 0005 and, in Numero, 00001234. Both
// use the same length, so the two parts put together give the stored number again.
QString PuntoVenta(const QString& numero) { return numero.left(Types::ParametrosEmpresa.LongitudSucursal); }
QString Numero(const QString& numero) { return numero.mid(Types::ParametrosEmpresa.LongitudSucursal); }
QString IdSolicitud(const QString& numero, qint32 fila)
{
    // The width is 10 in base 10, filled with zeros: row 123 of point of sale 0005 gives
    // 00050000000123.
    return PuntoVenta(numero) + QStringLiteral("%1").arg(fila, 10, 10, QLatin1Char('0'));
}

bool IdDeLaFila(const QString& numero, qint32 fila, const QString& elemento, QString& id)
{
    QString guardado;
    // On this return id is left as the caller passed it, so the result must be tested before id is
    // used.
    if (!EnviadoAFIPWSFE(fila, guardado)) return false;
    // elemento becomes part of the pattern as it is, so it must be a plain element name. The
    // opening tag is matched without prefix or attributes, and 19 digits is the most a 64-bit
    // number can have.
    const QRegularExpression patron(QLatin1Char('<') + elemento + QStringLiteral(">(\\d{1,19})</") + elemento + QLatin1Char('>'));
    // A request sent again keeps the number it first went out with, whatever form that had; a new
    // one is built when the stored text holds none.
    id = patron.match(guardado).captured(1);
    if (id.isEmpty()) id = IdSolicitud(numero, fila);
    return true;
}

double FechaDeTexto(const QString& t, int mes, int dia)
{
    // Positions count from 1, hence the minus 1: "2024-03-15" with 6 and 9 gives month 03 and day
    // 15. Text that is no number converts to 0, which makes the date invalid. Separators and
    // anything after the day are not looked at, unlike in FechaEstricta.
    const QDate d(t.mid(0, 4).toInt(), t.mid(mes - 1, 2).toInt(), t.mid(dia - 1, 2).toInt());
    return d.isValid() ? Vb::FechaOle(d) : 0;
}

QString FechaGuiones(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyy-MM-dd")); }
QString FechaCompacta(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyyMMdd")); }

QString Identificacion(const ClsCtacliWSFE& r)
{
    return CRLF + CRLF + QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF + QStringLiteral("Razón Social = ") +
           r.RAZONSOCIALREAL() + CRLF + QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.NROREAL) +
           CRLF + QStringLiteral("Codigo = ") + r.CODIGO;
}

void ResultadoInvalido(const QString& resultado, const QString& detalle)
{
    Interfaz::MsgBox(QStringLiteral("La respuesta de la AFIP no trae un resultado válido de la solicitud (Resultado = \"") +
                         resultado + QStringLiteral("\"). El comprobante no fue autorizado.") + detalle,
                     Interfaz::vbCritical, QStringLiteral("Error al Solicitar el CAE"));
}

QString Ceros(const QString& texto, int largo)
{
    // The size is compared first so that the count of zeros cannot be negative.
    return texto.size() >= largo ? texto : QString(largo - texto.size(), QLatin1Char('0')) + texto;
}

bool Entero(const QString& texto, qint64& valor) { return DocumentoXml::Entero(texto, valor); }

bool CaeValido(const QString& cae)
{
    if (cae.size() != 14) return false;
    bool cero = true;
    for (QChar c : cae) {
        // Compared with the plain digits, as QChar's own digit test would also accept those of
        // other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (c != QLatin1Char('0')) cero = false;
    }
    return !cero;
}

double FechaEstricta(const QString& texto, bool guiones)
{
    QString t = texto.trimmed();
    QString digitos = t;
    if (guiones) {
        // a time zone after the day (xs:date) names the same day
        if (t.size() > 10 && (t[10] == QLatin1Char('T') || !Identidad::Dia(t).isValid())) return 0;
        // A suffix that passed the test above is dropped here, so both forms of date end as the
        // same ten characters before the hyphens are checked.
        t = t.left(10);
        if (t.size() != 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return 0;
        // "2024-03-15" becomes 20240315, so the two forms share the checks below.
        digitos = t.left(4) + t.mid(5, 2) + t.mid(8, 2);
    }
    if (digitos.size() != 8) return 0;
    for (QChar c : digitos)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    // Eight digits may still be no day: 20240230 is refused by the calendar here.
    const QDate d(digitos.left(4).toInt(), digitos.mid(4, 2).toInt(), digitos.mid(6, 2).toInt());
    return d.isValid() ? Vb::FechaOle(d) : 0;
}

namespace {
// A value read from an answer, short enough for a box.
QString Corto(const QString& t) { return t.size() > 40 ? t.left(40) + QStringLiteral("...") : t; }
} // namespace

QList<DocumentoXml::Nodo> Copias(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta)
{
    // Nodes without the leaf add nothing, so an empty list means that none of them has it; the
    // readers below report that as left out.
    QList<DocumentoXml::Nodo> copias;
    for (const DocumentoXml::Nodo& n : nodos) copias += n.Todos(ruta);
    return copias;
}

QString Requerido(const QList<DocumentoXml::Nodo>& nodos, const QString& ruta, QString& texto)
{
    // texto is set before the reading is judged, so it means something only when the returned
    // reason is empty. An element that is present but empty is neither left out nor ambiguous: it
    // passes, with an empty texto.
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(Copias(nodos, ruta));
    texto = l.valor;
    if (l.Falta()) return QStringLiteral("La respuesta no tiene el elemento ") + ruta;
    if (l.Ambigua()) return QStringLiteral("La respuesta trae valores distintos de ") + ruta + QStringLiteral(" (") + l.motivo + QLatin1Char(')');
    return {};
}

DocumentoXml::Lectura Decisivo(const QList<DocumentoXml::Nodo>& copias, bool estado)
{
    DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
    // one copy holding markup holds no value
    if (l.Ambigua() && copias.size() == 1) l = {};
    // Raised after LeerDecisiva has compared the copies, so this plays no part in whether they
    // agree.
    if (estado) l.valor = l.valor.toUpper();
    return l;
}

QString Texto(const DocumentoXml::Lectura& l)
{
    return l.Ambigua() ? QStringLiteral("valores distintos: ") + l.motivo : l.valor;
}

QString LeerAutorizacion(const QList<DocumentoXml::Nodo>& nodos, const QString& elementoCae,
                         const QString& elementoVencimiento, bool guiones, double fecha, QString& cae,
                         QString& vencimiento)
{
    // Emptied first and filled together at the very end, so no return with a reason leaves a CAE,
    // or one value without the other.
    cae.clear();
    vencimiento.clear();
    const QList<DocumentoXml::Nodo> caes = Copias(nodos, elementoCae), vencimientos = Copias(nodos, elementoVencimiento);
    const DocumentoXml::Lectura lc = Decisivo(caes), lv = Decisivo(vencimientos);
    const QString c = lc.valor, v = lv.valor;
    if (lc.Ambigua()) return QStringLiteral("la respuesta trae CAE distintos (") + lc.motivo + QLatin1Char(')');
    if (c.size() == 14 && !CaeValido(c))
        return QStringLiteral("el CAE de la respuesta (\"") + c + QStringLiteral("\") es de ceros");
    if (!CaeValido(c))
        return QStringLiteral("el CAE de la respuesta (\"") + Corto(c) + QStringLiteral("\") no tiene 14 dígitos");
    if (lv.Ambigua())
        return QStringLiteral("la respuesta trae vencimientos del CAE distintos (") + lv.motivo + QLatin1Char(')');
    // A date from FechaEstricta is a whole day number, so the time of day is cut from fecha before
    // comparing: a voucher of day 45366.75 with a CAE due on 45366 falls on the same day and
    // passes.
    const double vence = FechaEstricta(v, guiones);
    if (vence == 0)
        return QStringLiteral("el vencimiento del CAE de la respuesta (\"") + Corto(v) + QStringLiteral("\") no es una fecha válida");
    // a CAE due before its voucher authorises nothing
    if (fecha > 0 && vence < std::floor(fecha))
        return QStringLiteral("el vencimiento del CAE de la respuesta (\"") + v + QStringLiteral("\") es anterior a la fecha del comprobante (") +
               Vb::DesdeOle(fecha).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
    cae = c;
    // Kept as the answer wrote it, so with guiones it may still carry a zone after the day; a
    // caller that needs a date has to convert it.
    vencimiento = v;
    return {};
}

QString LeerAutorizacion(const DocumentoXml::Nodo& nodo, const QString& elementoCae, const QString& elementoVencimiento,
                         bool guiones, double fecha, QString& cae, QString& vencimiento)
{
    return LeerAutorizacion(QList<DocumentoXml::Nodo>{nodo}, elementoCae, elementoVencimiento, guiones, fecha, cae,
                            vencimiento);
}

QString OtroComprobante(const Identidad::Veredicto& v, const ClsCtacliWSFE& r)
{
    if (!v.Otro()) return {};
    // When the voucher itself is not what differs, or a field is repeated, the reason stands
    // alone; putting the number sent before it would point at the wrong field.
    if (!v.comprobante || v.repetido) return Identidad::Motivo(v);
    return QStringLiteral("la respuesta no trae el comprobante enviado (punto de venta ") + PuntoVenta(r.NROREAL) +
           QStringLiteral(", tipo ") + r.CodigoAFIP + QStringLiteral(", número ") + Numero(r.NROREAL) + QStringLiteral("): ") +
           Identidad::Motivo(v);
}

QString ConsultaSinDecision(const Identidad::Veredicto& v, const ClsCtacliWSFE& r)
{
    // an answer about another voucher decides nothing of ours, whatever its
    // result; the reprocess check compares only the rest, and has no range
    const bool rango = v.campo == QStringLiteral("último número del rango");
    // rango compares the field's label by its text, so a label reworded in the operation's
    // description must be changed here too, or a range mismatch could be left to the reprocess
    // check.
    return v.Otro() && (v.varios || v.falta || v.comprobante || rango) ? OtroComprobante(v, r) : QString();
}

Consulta LeerConsulta(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviado,
                      qint32 noRegistrado, const ClsCtacliWSFE& r)
{
    Consulta c;
    // Judged as a refusal, because an error list may name nothing of the voucher asked for.
    c.paso = Identidad::Revisar(op, d, enviado, Identidad::Clase::Rechazo);
    c.ajena = OtroComprobante(c.paso.veredicto, r);
    if (!c.paso.Abierto()) return c;
    // copies of the result that list other errors or events, or an entry
    // that gives its code or text twice, decide nothing: neither "not
    // registered" nor a code of one of them
    if (const QString distintos = ListasDistintas(c.paso.errores); !distintos.isEmpty()) {
        c.ajena = distintos;
        return c;
    }
    LeerErrores(c.paso.errores, c.errores, c.mensajes);
    // A noRegistrado of 0 turns the absence test off, for a query with no such code. Any second
    // error beside the code also ends here, with noRegistrado still false.
    if (noRegistrado == 0 || !SoloError(c.errores, noRegistrado)) return c;
    // The same answer is judged again under the stricter reading of an absence. When this gate
    // refuses, ajena is filled though errores already holds the code, so callers must look at
    // ajena first.
    const Identidad::Paso ausencia = Identidad::Revisar(op, d, enviado, Identidad::Clase::Ausencia);
    c.ajena = OtroComprobante(ausencia.veredicto, r);
    c.noRegistrado = ausencia.Abierto() && ausencia.operacion.isEmpty();
    return c;
}

QString Registrado(const QList<DocumentoXml::Nodo>& nodos, const QString& hoja, QString& distintos)
{
    const DocumentoXml::Lectura l = Decisivo(Copias(nodos, hoja));
    // distintos is written here but not emptied, so a caller passes the same text, empty at the
    // start, through all its leaves and tests it once after the last.
    if (l.Ambigua() && distintos.isEmpty())
        distintos = QStringLiteral("la respuesta trae valores distintos de ") + hoja + QStringLiteral(" (") + l.motivo + QLatin1Char(')');
    return l.valor;
}

QString UltimoNumero(const QList<DocumentoXml::Nodo>& copias, bool requerido, QString& numero)
{
    numero.clear();
    // markup where the number goes is no number, not a number left out
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
    if (l.Ambigua()) return QStringLiteral("la respuesta trae últimos números distintos (") + l.motivo + QLatin1Char(')');
    if (l.Falta()) {
        if (requerido) return QStringLiteral("la respuesta no trae el último número autorizado");
        // The same eight-digit form as a number that was read, so the caller needs no special case
        // for a point of sale without vouchers.
        numero = QStringLiteral("00000000");
        return {};
    }
    // empty is no value: only a number left out means none issued yet
    if (l.valor.isEmpty())
        return requerido ? QStringLiteral("la respuesta no trae el último número autorizado")
                         : QStringLiteral("la respuesta trae vacío el último número autorizado");
    qint64 n = 0;
    // 99999999 is the largest number that fits the eight digits built below, where 1234 becomes
    // 00001234.
    if (!Entero(l.valor, n) || n < 0 || n > 99999999)
        return QStringLiteral("el último número de la respuesta (\"") + Corto(l.valor) + QStringLiteral("\") no es un número válido");
    numero = Ceros(QString::number(n), 8);
    return {};
}

void UltimoInvalido(const QString& motivo, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("La respuesta de la AFIP no trae un último número válido: ") + motivo +
                         QStringLiteral(". No se toma ningún número de ella."),
                     Interfaz::vbCritical, titulo);
}

void RespuestaAjena(const QString& motivo, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("La respuesta de la AFIP no corresponde a lo consultado: ") + motivo +
                         QStringLiteral(". No se toma ningún dato de ella.") + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                         QString::number(ErrorOtroComprobante),
                     Interfaz::vbCritical, titulo);
}

Autorizacion RevisarAutorizacion(const Identidad::Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviado,
                                 const ClsCtacliWSFE& r, const QList<DocumentoXml::Nodo>* nodos)
{
    Autorizacion a;
    a.paso = Identidad::Revisar(op, d, enviado, Identidad::Clase::Respuesta, nodos);
    a.falla = OtroComprobante(a.paso.veredicto, r);
    if (!a.falla.isEmpty()) {
        // This second verdict replaces the first, and with it the nodes, while falla stays set. A
        // caller that finds falla filled may therefore read a refusal from the nodes, but not an
        // approval.
        a.paso = Identidad::Revisar(op, d, enviado, Identidad::Clase::Rechazo, nodos);
        a.ajeno = OtroComprobante(a.paso.veredicto, r);
    }
    // copies of the result that list other errors, observations or events,
    // or an entry that gives its code or text twice, decide nothing: no code
    // of one of them; the detail's observations alike
    if (a.ajeno.isEmpty()) a.ajeno = ListasDistintas(a.paso.errores);
    // Tried when nothing earlier has given a reason, so the first one found is the one told. The
    // observations hang from the voucher's own nodes and not from the result's error list, hence a
    // comparison of their own.
    if (a.ajeno.isEmpty()) a.ajeno = ListaDistinta(a.paso.nodos, LeerObservaciones, QStringLiteral("observaciones"));
    return a;
}

QString CopiasDistintas(const QString& motivo, const QString& titulo, const QString& detalle)
{
    const QString texto = QStringLiteral("La respuesta de la AFIP no decide nada del comprobante: ") + motivo + QLatin1Char('.');
    Interfaz::MsgBox(texto + QStringLiteral(" No se toma ningún dato de ella.") + detalle + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                         QString::number(ErrorOtroComprobante),
                     Interfaz::vbCritical, titulo);
    // The row gets the sentence without detalle and the error number, which belong to the box.
    return texto;
}

bool ListaUnica(const QList<DocumentoXml::Nodo>& nodos, LectorLista lector, const QString& nombre, const QString& titulo,
                Codigos& codigos, Mensajes& mensajes)
{
    const QString distintos = ListaDeCopias(nodos, lector, nombre, codigos, mensajes);
    // The box is shown here, so on false the caller has to stop but not to tell the user again.
    if (!distintos.isEmpty()) CopiasDistintas(distintos, titulo);
    return distintos.isEmpty();
}

bool ErroresUnicos(const QList<DocumentoXml::Nodo>& errores, const QString& titulo, Codigos& codigos, Mensajes& mensajes)
{
    // the observations and events beside them decide nothing either when
    // they do not decide: the caller reads them after
    if (const QString distintos = ListasDistintas(errores); !distintos.isEmpty()) {
        // Reads from no nodes, so that neither list holds a code of the copies that disagree.
        LeerErrores({}, codigos, mensajes);
        CopiasDistintas(distintos, titulo);
        return false;
    }
    return ListaUnica(errores, LeerErrores, QStringLiteral("errores"), titulo, codigos, mensajes);
}

QString RechazoAjeno(const QString& motivo)
{
    RespuestaAjena(motivo, QStringLiteral("Error al Solicitar el CAE"));
    return QStringLiteral("La respuesta de la AFIP no corresponde a lo enviado: ") + motivo + QLatin1Char('.');
}

void ConsultaAjena(const QString& motivo, const QString& respuesta, ClsCtacliWSFE& r, QString& resultado, QString& cae,
                   QString& vencimiento, QString* rechazo)
{
    RespuestaAjena(motivo, QStringLiteral("Respuesta de la AFIP"));
    resultado = QStringLiteral("E");
    cae.clear();
    vencimiento.clear();
    r.XMLRecibido = respuesta;
    // rechazo may be null, when the caller wants the box but has no use for the row's text.
    if (rechazo) *rechazo = QStringLiteral("La respuesta de la AFIP no corresponde a lo consultado: ") + motivo + QLatin1Char('.');
}

void SinRespuesta(ClsCtacliWSFE& r)
{
    r.Cai.clear();
    r.REPROCESO.clear();
    r.RESULTADO = QStringLiteral("E");
    r.MOTIVO.clear();
}

void RegistroDeOtro(QString& resultado, QString& cae, QString& vencimiento)
{
    // Sets the same three outputs as ConsultaAjena, but shows no box and does not touch the
    // record.
    resultado = QStringLiteral("E");
    cae.clear();
    vencimiento.clear();
}

void AutorizacionInvalida(const QString& motivo, const QString& detalle, const QString& titulo)
{
    Interfaz::MsgBox(QStringLiteral("La respuesta de la AFIP aprueba el comprobante pero no trae una autorización válida: ") +
                         motivo + QStringLiteral(". El comprobante no fue autorizado.") + detalle,
                     Interfaz::vbCritical, titulo);
}

QString ErrorDeConsulta(qint32 codigo, const QString& mensaje)
{
    // The service's message is cut to 40 characters and dots, which keeps the row's text short.
    return QStringLiteral("La consulta del comprobante en la AFIP devolvió el error ") + QString::number(codigo) +
           QStringLiteral(": ") + Corto(mensaje);
}

QString DatosDistintos()
{
    return QStringLiteral("Los datos del comprobante registrado en la AFIP no coinciden con los del comprobante.");
}

QString ReprocesoConfirmado(bool consulta, const QString& rechazo, const ClsCtacliWSFE& r, const QString& cae,
                            const QString& detalle)
{
    // Without an answered query the record says nothing about the register, so its fields are not
    // looked at. The query's own reason is passed on without a second box, and the general
    // sentence serves when it gave none.
    if (!consulta)
        return rechazo.isEmpty() ? QStringLiteral("La AFIP no confirmó la autorización del comprobante reprocesado.") : rechazo;
    QString falla;
    // Whether it is registered comes first, as a CAE in the record proves nothing otherwise. cae
    // is compared as it is while r.Cai is trimmed, so it must arrive without blanks, as
    // LeerAutorizacion returns it.
    if (!r.RegistradoEnAFIP)
        falla = QStringLiteral("la AFIP no registra el comprobante reprocesado");
    else if (r.Cai.trimmed() != cae)
        falla = QStringLiteral("la AFIP registra otro CAE (\"") + Corto(r.Cai.trimmed()) +
                QStringLiteral("\") para el comprobante reprocesado");
    if (falla.isEmpty()) return {};
    AutorizacionInvalida(falla, detalle);
    return QStringLiteral("La AFIP aprobó sin una autorización válida: ") + falla + QLatin1Char('.');
}

void Volcar(const QString& prefijo, qint32 id, const QString& enviado, const QString& recibido,
            const DocumentoXml::Documento* cargado)
{
    // The folder is joined with no separator, so it must end in its own. Prefix WS and id 57 give
    // the names WSEnv57 and WSResp57.
    const QString carpeta = ConstantesInicio::CarpetaEmpresa;
    GuardarArchivoXML(enviado, carpeta + prefijo + QStringLiteral("Env") + QString::number(id));
    GuardarArchivoXML(cargado, recibido, carpeta + prefijo + QStringLiteral("Resp") + QString::number(id));
}

} // namespace AFIPWS::Emision
