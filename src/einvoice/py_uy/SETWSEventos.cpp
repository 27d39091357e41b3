// Events about approved documents: the issuer's cancellation and number
// void, and the receiver's conformity, disconformity, non-recognition and
// notice of receipt. One signed request document, one answer handling.
#include "einvoice/py_uy/SETWSOperaciones.h"

#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSComun.h"
#include "einvoice/py_uy/SETWSTransporte.h"

#include "data/Types.h"
#include "platform/ZozeZadiziZud.h"

#include <QDateTime>
#include <cmath>

namespace SETWS {

using namespace Comun;
namespace CI = ConstantesInicio;
using Interfaz::MsgBox;
using Types::ParametrosEmpresa;

namespace {

// Six thin entry points each pick an event and hand the voucher to EnviarEvento, which drives the
// whole exchange. ClaseDe gives the event's fixed texts and codes, Grupo builds its element from
// the voucher, and PedidoEvento wraps that in the request, which is signed, stored on a row and
// sent. EstadoEvento turns the answer into a letter (A, O, R or E), a reason and parallel lists of
// codes and messages, and the row and the voucher take their outcome from these. The row must
// exist before the request is built, because its number is the event's Id and the answer is
// matched against it.
const QString kRechazo = QStringLiteral("     ¡¡¡ Solicitud Rechazada por el SIFEN !!!\r\n\r\n");
const QString kRespuesta = QStringLiteral("     ¡¡¡ Respuesta del SIFEN !!!\r\n\r\n");
const QString kConsulte = QStringLiteral("Consulte con su asesor técnico.");

enum class Evento { Cancelacion, Inutilizacion, Conformidad, Disconformidad, Desconocimiento, Recepcion };

// The per-event differences EnviarEvento needs, so that its flow has no branch for each text. An
// aceptado of 0 switches off the "already held" path, as for the receiver's events.
struct Clase {
    QString codigo;        // the row's event
    QString grupo;         // the event group element
    QString motivo;        // default reason; empty: the group has none
    QString tituloTipo;    // box of a voucher outside the documents
    QString tituloError;   // refusal display, mail offer, run-time error
    QString tituloRespuesta; // the issuer's accepted-with-code answer
    long aceptado = 0;     // that code (issuer events)
    bool receptor = false;
};

// Fills the fields by position, so the order of the initialisers must follow the order of the
// members of Clase. Recepcion leaves the switch and gets the final return, so every value of e
// yields a complete record.
Clase ClaseDe(Evento e)
{
    switch (e) {
    case Evento::Cancelacion:
        return {QStringLiteral("CA"), QStringLiteral("rGeVeCan"), QStringLiteral("Condiciones incorrecctas"),
                QStringLiteral("Error al Enviar la Cancelación al SIFEN"), QStringLiteral("Error al Enviar la Cancelación al SIFEN"),
                QStringLiteral("Respuesta al Enviar la Cancelación al SIFEN"), 4003, false};
    case Evento::Inutilizacion:
        return {QStringLiteral("NI"), QStringLiteral("rGeVeInu"), QStringLiteral("Fallas en los contadores internos del ERP"),
                QStringLiteral("Error al Enviar Números Inutilizados al SIFEN"),
                QStringLiteral("Error al Enviar Números Inutilizados al SIFEN"),
                QStringLiteral("Respuesta al Enviar Números Inutilizados al SIFEN"), 4066, false};
    case Evento::Conformidad:
        return {QStringLiteral("CO"), QStringLiteral("rGeVeConf"), QString(),
                QStringLiteral("Error al Enviar el Evento de Conformidad al SIFEN"),
                QStringLiteral("Error al Enviar la Conformidad al SIFEN"), QString(), 0, true};
    case Evento::Disconformidad:
        return {QStringLiteral("DI"), QStringLiteral("rGeVeDisconf"), QStringLiteral("Disconforme con el documento electrónico"),
                QStringLiteral("Error al Enviar el Evento de Disconformidad al SIFEN"),
                QStringLiteral("Error al Enviar la Disconformidad al SIFEN"), QString(), 0, true};
    case Evento::Desconocimiento:
        return {QStringLiteral("DE"), QStringLiteral("rGeVeDescon"), QStringLiteral("Desconozco el documento electrónico"),
                QStringLiteral("Error al Enviar el Evento del Receptor al SIFEN"),
                QStringLiteral("Error al Enviar el Desconocimiento al SIFEN"), QString(), 0, true};
    case Evento::Recepcion:
        break;
    }
    return {QStringLiteral("NR"), QStringLiteral("rGeVeNotRec"), QString(),
            QStringLiteral("Error al Enviar el Evento del Receptor al SIFEN"),
            QStringLiteral("Error al Enviar la Recepción al SIFEN"), QString(), 0, true};
}

// Puts valor between the tags exactly as given. Free text therefore goes through X first, while
// literals, formatted dates and numbers are passed directly.
QString E(const char* nombre, const QString& valor)
{
    const QString n = QLatin1String(nombre);
    return QLatin1Char('<') + n + QLatin1Char('>') + valor + QStringLiteral("</") + n + QLatin1Char('>');
}
QString X(const QString& s) { return ClsCtacliWSFE::CorregirCaracteres(s); }
// Takes a date serial whose whole part is the day and whose fraction is the time, and writes it
// with seconds and without a time zone.
QString FechaHora(double ole)
{
    return Vb::DesdeOleHora(ole).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
// The reason: its default when blank, kept in the voucher for the caller.
QString Motivo(ClsCtacliWSFE& c, const Clase& k)
{
    if (c.MOTIVOEVENTO.trimmed().isEmpty()) c.MOTIVOEVENTO = k.motivo;
    return E("mOtEve", X(c.MOTIVOEVENTO));
}

// Builds the inner elements for the event and wraps them in the element named by k.grupo. It may
// change the voucher, since Motivo fills in a blank reason. EnviarEvento must have set
// c.CodigoAFIP before this runs, because the number void writes it as iTiDE.
QString Grupo(Evento e, ClsCtacliWSFE& c, const Clase& k)
{
    QString g;
    switch (e) {
    case Evento::Cancelacion:
        g = E("Id", X(c.CDC)) + Motivo(c, k);
        break;
    case Evento::Inutilizacion:
        // NROREAL is cut by position: "0010020000123" gives dEst 001, dPunExp 002 and dNumIn
        // 0000123. The end of the range comes from the last seven characters of HASTAFAC, so both
        // numbers share the establishment and point of NROREAL.
        g = E("dNumTim", X(c.Cai)) + E("dEst", X(Vb::Mid(c.NROREAL, 1, 3))) + E("dPunExp", X(Vb::Mid(c.NROREAL, 4, 3))) +
            E("dNumIn", X(Vb::Right(c.NROREAL, 7))) + E("dNumFin", X(Vb::Right(c.HASTAFAC, 7))) +
            E("iTiDE", X(c.CodigoAFIP)) + Motivo(c, k);
        break;
    case Evento::Conformidad:
        g = E("Id", X(c.CDC)) + E("iTipConf", QStringLiteral("1"));
        break;
    case Evento::Disconformidad:
        g = E("Id", X(c.CDC)) + Motivo(c, k);
        break;
    case Evento::Desconocimiento:
    case Evento::Recepcion: {
        // The last character is the check digit and the rest is the RUC: "12345678" is sent as
        // dRucRec 1234567 and dDVRec 8.
        const QString ruc = ParametrosEmpresa.CuitNumerico;
        g = E("Id", X(c.CDC)) + E("dFecEmi", FechaHora(c.FecEmision)) + E("dFecRecep", FechaHora(c.FECVENC)) +
            E("iTipRec", QStringLiteral("1")) + E("dNomRec", X(ParametrosEmpresa.NombreEmpresa.trimmed())) +
            E("dRucRec", X(Vb::Left(ruc, ruc.size() - 1))) + E("dDVRec", X(Vb::Right(ruc, 1)));
        // These two events share every element but the last: a notice of receipt ends with the
        // total, a non-recognition with the reason.
        g += e == Evento::Recepcion ? E("dTotalGs", TextoNumero(c.TOTALML)) : Motivo(c, k);
        break;
    }
    }
    return QLatin1Char('<') + k.grupo + QLatin1Char('>') + g + QStringLiteral("</") + k.grupo + QLatin1Char('>');
}

// True when the first processing result of every copy of ours names one
// code only: a refusal counts as done only on a code that is not contradicted.
bool CodigoUnico(const QList<DocumentoXml::Nodo>& copias)
{
    // Looks at the first gResProc of each copy. A copy without a result group, or with a first
    // dCodRes that is not unique, makes the answer false, and so does an empty list.
    for (const DocumentoXml::Nodo& n : copias) {
        const QList<DocumentoXml::Nodo> grupos = n.Todos(QStringLiteral("gResProc"));
        if (grupos.isEmpty() || !DocumentoXml::LeerDecisiva(grupos[0].Todos(QStringLiteral("dCodRes"))).Unica()) return false;
    }
    return !copias.isEmpty();
}

// The name an approved event is kept under in the CDC folder.
QString NombreGuardado(Evento e, const ClsCtacliWSFE& c, const Clase& k)
{
    // A number void covers a range, so its name is made of the formatted first number, the last
    // seven characters of HASTAFAC and the document type: a range ending in 0000130 of type 1 ends
    // in "-0000130-1rGeVeInu".
    if (e == Evento::Inutilizacion)
        return RutinasZebrio::FormatoNroComprobante(c.NROREAL) + QLatin1Char('-') + Vb::Right(c.HASTAFAC, 7) +
               QLatin1Char('-') + c.CodigoAFIP.trimmed() + k.grupo;
    return c.CDC + k.grupo;
}

// Runs one event from start to finish: document type, row, request, signature, save, send, reading
// of the answer, save again. True means the event is approved, was approved on an earlier call, or
// was refused with the code that says SIFEN already holds it. The voucher is changed on the way:
// CodigoAFIP, FECHAFIRMA, possibly MOTIVOEVENTO, FecEmision for issuer events and EstadoFisco for
// receiver events.
bool EnviarEvento(Evento e, ClsCtacliWSFE& c)
{
    const Clase k = ClaseDe(e);
    ClsSIFENWSFE r;
    r.ConexionActiva(CI::ConexionGestionDatos);
    // Starts as E, so a failure before an answer is read is stored as an error and not as an
    // outcome.
    QString letra = QStringLiteral("E");

    // the document type of the voucher
    QString tipo;
    // Receiver events look the type up among received documents. A cancellation works it out again
    // even when CodigoAFIP is filled, while a number void keeps the type the caller gave and works
    // it out only when that is blank.
    if (k.receptor) {
        TipoDERecibido(c.CODIGO, tipo);
    } else if (e == Evento::Cancelacion || c.CodigoAFIP.trimmed().isEmpty()) {
        QString descripcion, clase;
        TipoDESIFEN(c.CODIGO, c.LETRA, QString(), tipo, descripcion, clase);
    } else {
        tipo = c.CodigoAFIP;
    }
    // Written back because Grupo and NombreGuardado read the type from the voucher.
    c.CodigoAFIP = tipo;
    if (tipo.isEmpty()) {
        MsgBox((k.receptor ? QStringLiteral("Comprobante no incluido en los eventos del receptor !!!")
                           : QStringLiteral("Comprobante no incluido en la emisión electrónica de comprobantes !!!")) +
                   Interfaz::DosLineas() + kConsulte,
               Interfaz::vbCritical, k.tituloTipo);
        return false;
    }
    if (!k.receptor) {
        // the date of the voucher with the time of the event
        const QTime ahora = QTime::currentTime();
        // The whole part keeps the day and the milliseconds since midnight become the fraction: at
        // 06:00, 21600000 / 86400000 = 0.25, so a voucher dated 45000.8 becomes 45000.25.
        c.FecEmision = std::floor(c.FecEmision) + ahora.msecsSinceStartOfDay() / 86400000.0;
    }

    // k.codigo tells apart the rows of different events on the same voucher. Without a row there
    // is no Id for the event, so nothing is sent.
    if (BuscaRegistroSIFEN(c, r, ServicioRecepEvento, k.codigo) == 0) return false;
    // An event already approved, with or without observations, is not sent again: the row is
    // marked as reprocessed and the call succeeds.
    if (r.RESULTADO() == QLatin1String("A") || r.RESULTADO() == QLatin1String("O")) {
        r.REPROCESO(QStringLiteral("S"));
        if (k.receptor) c.EstadoFisco = r.RESULTADO();
        GrabarRegistroSIFEN(r);
        return true;
    }

    const QString dId = IdentificadorSolicitud(k.receptor ? c.SUCURSALEMISION : c.NROREAL, r.ID());
    // The clock is read once, so that the date kept in the voucher and the dFecFirma of the
    // request name the same moment.
    const QDateTime firma = QDateTime::currentDateTime();
    c.FECHAFIRMA = Vb::FechaOle(firma);
    const QString documento =
        PedidoEvento(dId, r.ID(), firma.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), Grupo(e, c, k));

    QString pedido, respuesta, descripcion, codigo, mensaje;
    qint32 numero = 0;
    bool exito = false;
    try {
        ZozeZadiziZud::FirmarXMLSIFEN f;
        f.CSCId = ParametrosEmpresa.WSClaveSecretaID;
        f.CSCValor = ParametrosEmpresa.WSClaveSecreta;
        f.CertificadoArchivo = ParametrosEmpresa.WSCertificado;
        f.CertificadoContrasenia = ParametrosEmpresa.WSCertificadoClave;
        f.XMLFirmar = documento;
        f.FirmarEventoXML();
        // The signer reports through its fields instead of throwing. Empty output with error
        // number 0 is raised as error 1, so that it reaches the handler below as a failure.
        if (f.ErrNumero != 0 || f.XMLFirmado.isEmpty())
            throw ErrorEjecucion{f.ErrNumero ? f.ErrNumero : 1, f.ErrDescripcion};
        pedido = f.XMLFirmado;

        PrepararEnvio(r, c, pedido);
        // The signed request is stored before the send. If the row cannot be saved the event does
        // not go out, so SIFEN gets no event the row knows nothing about.
        if (!GrabarRegistroSIFEN(r)) return false;

        DocumentoXml::Documento d;
        if (ConsumirServicioSIFEN(Identidad::Op::SifenEvento, Endpoint(RutaRecepEvento), ServicioRecepEvento, r.ID(), pedido,
                                  respuesta, d, numero, descripcion)) {
            QList<DocumentoXml::Nodo> nodos;
            QStringList codigos, mensajes;
            const EstadoRespuesta estado =
                EstadoEvento(d, r.ID(), e == Evento::Inutilizacion ? QString() : c.CDC, &nodos, &codigos, &mensajes);
            // The lists start with the first result, and that one is what the row keeps; value(0)
            // gives an empty text when there is none.
            letra = estado.letra;
            codigo = codigos.value(0);
            mensaje = mensajes.value(0);
            const QString detalle =
                e == Evento::Inutilizacion
                    ? QString()
                    : DetalleComprobante(k.receptor ? QStringLiteral("P") : c.CLTEPROV, c.NROREALCLI, c.RAZONSOCIALREAL(),
                                         c.NROREAL, c.CODIGO);
            // Tested before the letter, because a reason means that the answer decides nothing,
            // whatever else it carries.
            if (!estado.razon.isEmpty()) {
                // a state that is no outcome: kept as received, never taken for an approval
                numero = kFaltaElemento;
                descripcion = estado.razon;
                MsgBox(estado.razon + detalle, Interfaz::vbCritical, k.tituloError);
                Dumps(r.ID(), pedido, respuesta, &d);
            } else if (letra == QLatin1String("A") || letra == QLatin1String("O")) {
                // What is kept is the signed request, not SIFEN's answer, and only when the
                // company's setting is "S".
                if (ParametrosEmpresa.WSGuardarXMLCDC == QLatin1String("S"))
                    c.GuardarXMLCDC(pedido, ParametrosEmpresa.WSCarpetaXMLCDC, NombreGuardado(e, c, k));
                exito = true;
            } else if (letra == QLatin1String("R") && k.aceptado != 0 && ValorCodigo(codigo) == k.aceptado &&
                       !codigo.isEmpty() && CodigoUnico(nodos)) {
                // SIFEN already holds the event: it counts as done
                MostrarErroresSIFEN(respuesta, r.ID(), kRespuesta, codigos, mensajes, detalle, k.tituloRespuesta);
                Dumps(r.ID(), pedido, respuesta, &d);
                // The call succeeds but letra stays R, so the row records the refusal as SIFEN
                // gave it, along with its code.
                exito = true;
            } else if (!codigos.value(0).isEmpty()) {
                MostrarErroresSIFEN(respuesta, r.ID(), kRechazo, codigos, mensajes, detalle, k.tituloError);
                Dumps(r.ID(), pedido, respuesta, &d);
                AFIPWS::EnviarErrorPorEmail(k.tituloError, pedido, respuesta, detalle);
            }
        }
    } catch (const ErrorEjecucion& x) {
        // The voucher gets the letter reached so far, which is still E when the signature or the
        // send failed.
        if (k.receptor) c.EstadoFisco = letra;
        GuardarResultado(r, x.numero, x.descripcion, respuesta, letra, codigo, mensaje);
        if (r.ID() > 0) GrabarRegistroSIFEN(r);
        CajaError(x, k.tituloError);
        return false;
    }
    if (k.receptor) c.EstadoFisco = letra;
    // Also reached when no answer came: numero and descripcion then carry what the send left in
    // them, and letra is still E.
    GuardarResultado(r, numero, descripcion, respuesta, letra, codigo, mensaje);
    GrabarRegistroSIFEN(r);
    return exito;
}

} // namespace

// Compares whole phrases after trimming and collapsing spaces, ignoring case: "APROBADO" gives A,
// and "Aprobado  con observación" gives O. A phrase that merely begins with an approval word falls
// through to E.
QString LetraEstado(const QString& Estado)
{
    // the words the authority answers with, with or without the accent
    const QString e = Estado.simplified();
    auto es = [&](const char* palabra) { return e.compare(QString::fromUtf8(palabra), Qt::CaseInsensitive) == 0; };
    if (es("Aprobado")) return QStringLiteral("A");
    if (es("Aprobado con observación") || es("Aprobado con observacion")) return QStringLiteral("O");
    if (es("Rechazado")) return QStringLiteral("R");
    return QStringLiteral("E");
}

// Reduces all copies of dEstRes to one letter. A missing state gives E with no text and no reason,
// and callers can tell it by that; contradictory states or an unknown word give E with a reason.
EstadoRespuesta LeerEstado(const QList<DocumentoXml::Nodo>& Copias)
{
    EstadoRespuesta r;
    r.letra = QStringLiteral("E");
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(Copias);
    // The text is kept apart from the letter so that ConsultarLote can tell a missing state from
    // an unusable one.
    r.texto = l.valor;
    switch (l.estado) {
    case DocumentoXml::Decisiva::Falta:
        break;
    case DocumentoXml::Decisiva::Ambigua:
        r.razon = QStringLiteral("La respuesta del SIFEN trae más de un estado distinto (dEstRes: ") + l.motivo +
                  QStringLiteral("): no se toma como aprobación.");
        break;
    case DocumentoXml::Decisiva::Unica:
        r.letra = LetraEstado(r.texto);
        if (r.letra == QLatin1String("E"))
            r.razon = QStringLiteral("El estado de la respuesta del SIFEN (dEstRes) no es una aprobación ni un rechazo: \"") +
                      r.texto + QStringLiteral("\".");
        break;
    }
    return r;
}

// Reads the results and the state of the copies together, and lets the state stand only if neither
// contradicts itself. SinId true says the answer names no document, in which case an approval is
// turned into E while a refusal is kept.
EstadoRespuesta EstadoCopias(const QList<DocumentoXml::Nodo>& Copias, bool SinId, QStringList& Codigos, QStringList& Mensajes)
{
    const bool unicos = LeerResultadosCopias(Copias, Codigos, Mensajes);
    EstadoRespuesta r = LeerEstado(Hojas(Copias, QStringLiteral("dEstRes")));
    // Tested only when LeerEstado found nothing wrong, so the first reason found is the one
    // reported.
    if (r.razon.isEmpty() && !unicos) {
        r.letra = QStringLiteral("E");
        r.razon = ResultadosDistintos();
    }
    if (r.razon.isEmpty() && SinId && !Copias.isEmpty() && (r.letra == QLatin1String("A") || r.letra == QLatin1String("O"))) {
        r.letra = QStringLiteral("E");
        r.razon = AprobacionSinId();
    }
    // a row that decides nothing keeps no code: an E row with 0260 or 0600
    // reads as approved
    if (!r.razon.isEmpty()) {
        // One empty entry instead of an empty list keeps both lists the same length.
        Codigos = QStringList{QString()};
        Mensajes = QStringList{QString()};
    }
    return r;
}

// Tries the event form of the answer first and the document form second. The three output pointers
// are optional and are filled on every way out.
EstadoRespuesta EstadoEvento(const DocumentoXml::Documento& Respuesta, qint32 IdEvento, const QString& CDC,
                             QList<DocumentoXml::Nodo>* Nodos, QStringList* Codigos, QStringList* Mensajes)
{
    QStringList codigos{QString()}, mensajes{QString()};
    // The lists are captured by reference. The EstadoCopias call in the argument of fin runs
    // before its body, so the lists already hold the results when they are copied out.
    const auto fin = [&](const EstadoRespuesta& r, const QList<DocumentoXml::Nodo>& nodos) {
        if (Nodos) *Nodos = nodos;
        if (Codigos) *Codigos = codigos;
        if (Mensajes) *Mensajes = mensajes;
        return r;
    };
    // An answer that did not load gives E without a reason, so the caller does not report it as a
    // contradictory state.
    if (!Respuesta.Cargado()) return fin({QStringLiteral("E"), QString(), QString()}, {});
    // a result that names another event, or another document, is none of this one
    // an answer that does not name the event (or, in a document's form, its
    // CDC) decides nothing either: each result group passes the gate
    QList<DocumentoXml::Nodo> propios;
    // Each group goes through the gate alone, so one group that is not ours ends the reading even
    // if another matches the event.
    for (const DocumentoXml::Nodo& g : Respuesta.TodosLocal(Identidad::Op::SifenEvento.nodo)) {
        const QList<DocumentoXml::Nodo> uno{g};
        const Identidad::Paso p = Identidad::Revisar(Identidad::Op::SifenEvento, Respuesta, {QString::number(IdEvento)}, Identidad::Clase::Respuesta, &uno);
        if (!p.Abierto()) return fin({QStringLiteral("E"), QString(), OtroQueElEnviado(p.veredicto)}, {});
        propios += p.nodos;
    }
    // SinId is false here because each group had to pass the check against IdEvento.
    if (!propios.isEmpty()) return fin(EstadoCopias(propios, false, codigos, mensajes), propios);
    // the document's form; an answer of neither form has no state either:
    // LeerEstado says so. In that form only a refusal may name nothing: an
    // approval is of the document it names
    const Identidad::Paso p = Identidad::Revisar(Identidad::Op::SifenEventoDE, Respuesta, {CDC});
    if (!p.Abierto()) return fin({QStringLiteral("E"), QString(), OtroQueElEnviado(p.veredicto)}, {});
    // Omitido means that the answer names no CDC; passed as SinId, it makes EstadoCopias reject an
    // approval and keep a refusal.
    return fin(EstadoCopias(p.nodos, p.veredicto.estado == Identidad::Estado::Omitido, codigos, mensajes), p.nodos);
}

// Builds the unsigned request. Grupo is inserted as ready-made XML, and IdRegistro becomes the Id
// of rEve, the same number EstadoEvento looks for in the answer.
QString PedidoEvento(const QString& dId, qint32 IdRegistro, const QString& FechaFirma, const QString& Grupo)
{
    return SobreSIFEN(QStringLiteral("<rEnviEventoDe xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") + dId +
                      QStringLiteral("</dId><dEvReg><gGroupGesEve xsi:schemaLocation=\"") + EspacioSifen +
                      QStringLiteral(" siRecepEvento_v150.xsd\" xmlns=\"") + EspacioSifen +
                      QStringLiteral("\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><rGesEve><rEve Id=\"") +
                      QString::number(IdRegistro) + QStringLiteral("\"><dFecFirma>") + FechaFirma +
                      QStringLiteral("</dFecFirma><dVerFor>150</dVerFor><gGroupTiEvt>") + Grupo +
                      QStringLiteral("</gGroupTiEvt></rEve></rGesEve></gGroupGesEve></dEvReg></rEnviEventoDe>"));
}

bool EnviarCancelacion(ClsCtacliWSFE& c) { return EnviarEvento(Evento::Cancelacion, c); }
bool EnviarInutilizacion(ClsCtacliWSFE& c) { return EnviarEvento(Evento::Inutilizacion, c); }
bool EnviarConformidad(ClsCtacliWSFE& c) { return EnviarEvento(Evento::Conformidad, c); }
bool EnviarDisconformidad(ClsCtacliWSFE& c) { return EnviarEvento(Evento::Disconformidad, c); }
bool EnviarDesconocimiento(ClsCtacliWSFE& c) { return EnviarEvento(Evento::Desconocimiento, c); }
bool EnviarNotificacionRecepcion(ClsCtacliWSFE& c) { return EnviarEvento(Evento::Recepcion, c); }

} // namespace SETWS
