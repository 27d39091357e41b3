// Interactive queries: a document by its CDC, a taxpayer at SIFEN, the
// basic operation check, and a taxpayer in the local list or on the tax
// authority's public page.
#include "einvoice/py_uy/SETWSOperaciones.h"

#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSComun.h"
#include "einvoice/py_uy/SETWSEmision.h"
#include "einvoice/py_uy/SETWSTransporte.h"

#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"


namespace SETWS {

using namespace Comun;
namespace CI = ConstantesInicio;
using Interfaz::MsgBox;
using Types::ParametrosEmpresa;

namespace {

const QString kTituloDE = QStringLiteral("Consultar Comprobante al SIFEN");
const QString kTituloRUC = QStringLiteral("Consultar RUC");
const QString kTituloVerificacion = QStringLiteral("Verificación básica de funcionamiento");
const QString kTituloTabla = QStringLiteral("Consultar el RUC en la tabla SETRUCS");
const QString kTituloPagina = QStringLiteral("Consultar el RUC en la Página WEB de la SET");
// These two paths only name the element in error texts. The reading itself goes by the short local
// path below the response nodes, so changing a prefix here does not change what is found.
const QString kRespConsDE = kCuerpo + QStringLiteral("ns2:rEnviConsDeResponse/");
const QString kRespConsRUC = kCuerpo + QStringLiteral("ns2:rResEnviConsRUC/");

// Common text for an answer that carries just a code and a message, used by the document query and
// the taxpayer query.
QString RespuestaCodigo(const QString& codigo, const QString& mensaje)
{
    return QStringLiteral("Respuesta del SIFEN") + Interfaz::DosLineas() + QStringLiteral("Código de respuesta = ") +
           codigo + CRLF + QStringLiteral("Mensaje de respuesta = ") + mensaje;
}

QString Reducido(const QString& ruc) { return RutinasGenerales::SoloDigitosCuit(ruc); }

} // namespace

// ---------------------------------------------------------------- requests

QString PedidoConsultaDocumento(const QString& dId, const QString& CDC)
{
    // The CDC passes through CorregirCaracteres, but dId is inserted as it comes, so it must be
    // text that needs no escaping in XML.
    return SobreSIFEN(QStringLiteral("<rEnviConsDeRequest xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") + dId +
                      QStringLiteral("</dId><dCDC>") + ClsCtacliWSFE::CorregirCaracteres(CDC) +
                      QStringLiteral("</dCDC></rEnviConsDeRequest>"));
}

// Serves both ConsultarRUC and VerificarFuncionamiento. Each keeps the RUC it passes here in a
// variable, because the answer is later compared with that same text.
QString PedidoConsultaContribuyente(const QString& dId, const QString& RUC)
{
    return SobreSIFEN(QStringLiteral("<rEnviConsRUC xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") + dId +
                      QStringLiteral("</dId><dRUCCons>") + ClsCtacliWSFE::CorregirCaracteres(RUC) +
                      QStringLiteral("</dRUCCons></rEnviConsRUC>"));
}

// ---------------------------------------------------------------- SIFEN queries

bool ConsultarDE(ClsCtacliWSFE& c)
{
    // Runs one query from request row to saved result. It returns true only when SIFEN answers 422
    // and the answer really carries the document; other codes, refusals and errors return false,
    // but their outcome is still stored in the row.
    ClsSIFENWSFE r;
    r.ConexionActiva(CI::ConexionGestionDatos);
    // Starts as "E" so that a call that fails in transport is saved with that letter without
    // further steps.
    QString letra = QStringLiteral("E");
    // Cleared before the row is sought, so that an early return does not leave the answer of a
    // previous query in the voucher.
    c.XMLRecibido.clear();
    // The row has to exist before the request is built: its ID becomes part of dId and also names
    // the dump files.
    if (BuscaRegistroSIFEN(c, r, ServicioConsDE, QString()) == 0) return false;

    const QString pedido = PedidoConsultaDocumento(IdentificadorSolicitud(c.SUCURSALEMISION, r.ID()), c.CDC);
    QString respuesta, descripcion, codigo, mensaje;
    qint32 numero = 0;
    bool exito = false;
    // declared here so a failure's dump reads the answer as it was loaded
    DocumentoXml::Documento d;
    try {
        // When the call fails the whole block is skipped, and the number and description it set go
        // into the row below.
        if (ConsumirServicioSIFEN(Identidad::Op::SifenConsultarDE, Endpoint(RutaConsDE), ServicioConsDE, r.ID(), pedido,
                                  respuesta, d, numero, descripcion)) {
            // Provisional: the checks that follow change it to "E" or "R" where the answer is
            // refused. It stays "B" for an answer with a plain code, including codes other than
            // 422.
            letra = QStringLiteral("B");
            // nothing of an answer that carries another document is read
            ConsultaDE de;
            PuertaConsultaDE(d, c.CDC, de);
            if (!de.otro.isEmpty()) {
                // Set before the throw because the handler below does not touch letra.
                letra = QStringLiteral("E");
                throw ErrorEjecucion{kFaltaElemento, de.otro};
            }
            // copies of the answer that give other results decide nothing
            QStringList codigos, mensajes;
            if (!LeerResultadosCopias(Resultados(d, de.respuesta), codigos, mensajes)) {
                letra = QStringLiteral("E");
                throw ErrorEjecucion{kFaltaElemento, ResultadosDistintos()};
            }
            // A processing result takes precedence over the response's own code. value(0) gives an
            // empty string for an empty list, so an answer without results goes on to the else
            // branch. The row keeps the first code and message, while the box receives the full
            // lists.
            if (!codigos.value(0).isEmpty()) {
                codigo = codigos.value(0);
                mensaje = mensajes.value(0);
                letra = QStringLiteral("R");
                MostrarErroresSIFEN(respuesta, r.ID(), QString(), codigos, mensajes,
                                    Interfaz::DosLineas() + QStringLiteral("CDC consultado: ") + c.CDC, kTituloDE);
                Dumps(r.ID(), pedido, respuesta, &d);
            } else {
                // The code is required and the message is not: a missing dCodRes raises error 91,
                // a missing dMsgRes gives an empty text.
                codigo = Decisivo(de.respuesta, QStringLiteral("dCodRes"), kRespConsDE + QStringLiteral("ns2:dCodRes"));
                mensaje = Texto(de.respuesta, QStringLiteral("dMsgRes"));
                // Compared as a number, so "0422" would count as 422 too, and a code that is not a
                // number becomes 0 and ends in the information box.
                if (ValorCodigo(codigo) == 422) {
                    // found names a document: none is no answer about ours
                    if (!de.cargado) {
                        letra = QStringLiteral("E");
                        throw ErrorEjecucion{kFaltaElemento, SinDocumento()};
                    }
                    exito = true;
                } else
                    MsgBox(RespuestaCodigo(codigo, mensaje), Interfaz::vbInformation, kTituloDE);
            }
        }
    } catch (const ErrorEjecucion& e) {
        // Replaces the values left by the transport, so the saved row tells why the answer was not
        // accepted.
        numero = e.numero;
        descripcion = e.descripcion;
        // a row that decides nothing keeps no code of the answer
        codigo.clear();
        mensaje.clear();
        CajaError(e, QStringLiteral("Error Consultar Comprobante al SIFEN"));
        Dumps(r.ID(), pedido, respuesta, d.Cargado() ? &d : nullptr);
        exito = false;
    }
    // Reached after success, refusal and error alike once a row exists. The request and the result
    // are set on r first, and a single save then writes them together.
    r.XMLEnviado(pedido);
    GuardarResultado(r, numero, descripcion, respuesta, letra, codigo, mensaje);
    GrabarRegistroSIFEN(r);
    // The raw answer is handed over even when it was refused, so a caller must check the return
    // value before using it as the document.
    c.XMLRecibido = respuesta;
    return exito;
}

bool ConsultarRUC(const QString& RUC, QString& Respuesta)
{
    // Works without a request row: segundos, passed to IdentificadorConsulta, takes the place of
    // the row ID in the messages. True means that SIFEN answered and the answer was shown, even if
    // it was a refusal; false means that the call failed or the answer decided nothing.
    qint32 segundos = 0, numero = 0;
    QString descripcion;
    // the answer is compared with exactly what goes out
    const QString enviado = Reducido(RUC);
    const QString pedido = PedidoConsultaContribuyente(IdentificadorConsulta(segundos), enviado);
    Respuesta.clear();
    DocumentoXml::Documento d;
    if (!ConsumirServicioSIFEN(Identidad::Op::SifenConsultarRUC, Endpoint(RutaConsRUC), ServicioConsRUC, segundos, pedido,
                               Respuesta, d, numero, descripcion))
        return false;
    try {
        // The first of two checks. This one also lets through an answer without taxpayer data, so
        // that its code and message can be read; data that name another RUC end in the error box.
        const QList<DocumentoXml::Nodo> respuestaRUC = Puerta(Identidad::Op::SifenConsultarRUC, d, {enviado}).errores;
        QStringList codigos, mensajes;
        ResultadosUnicos(d, respuestaRUC, codigos, mensajes);
        if (!codigos.value(0).isEmpty()) {
            MostrarErroresSIFEN(Respuesta, segundos, QString(), codigos, mensajes,
                                Interfaz::DosLineas() + QStringLiteral("RUC consultado: ") + RUC, kTituloRUC);
            return true;
        }
        const QString codigo = Decisivo(respuestaRUC, QStringLiteral("dCodRes"), kRespConsRUC + QStringLiteral("ns2:dCodRes"));
        const QString mensaje = Texto(respuestaRUC, QStringLiteral("dMsgRes"));
        // With 502 the data must be present, so the answer is checked again by the stricter
        // Nuestros, which raises the error if they do not name the RUC sent.
        if (ValorCodigo(codigo) == 502) {
            // the data of another taxpayer are not shown as the one asked
            const QList<DocumentoXml::Nodo> g = Nuestros(Identidad::Op::SifenConsultarRUC, d, {enviado});
            // The fields are read before the box is built, so copies with different values lead to
            // the error box and no partial data are shown. A field left out becomes empty text.
            const QString ruc = Texto(g, QStringLiteral("dRUCCons"));
            const QString razon = Texto(g, QStringLiteral("dRazCons"));
            const QString estado = Texto(g, QStringLiteral("dCodEstCons")).toUpper();
            const QString descEstado = Texto(g, QStringLiteral("dDesEstCons"));
            // Upper case makes "s" and "S" equal; another value, or none, is shown as "NO".
            const QString electronico = Texto(g, QStringLiteral("dRUCFactElec")).toUpper();
            MsgBox(QStringLiteral("Respuesta del SIFEN") + Interfaz::DosLineas() + QStringLiteral("Datos del Contribuyente:") +
                       Interfaz::DosLineas() + QStringLiteral("R.U.C. Consultado = ") + ruc + CRLF +
                       QStringLiteral("Razón Social = ") + razon + CRLF + QStringLiteral("Facturador Electrónico = ") +
                       (electronico == QLatin1String("S") ? QStringLiteral("SI") : QStringLiteral("NO")) + CRLF +
                       QStringLiteral("Código Estado = ") + estado + CRLF + QStringLiteral("Descripción Estado = ") +
                       descEstado,
                   Interfaz::vbInformation, kTituloRUC);
        } else {
            MsgBox(RespuestaCodigo(codigo, mensaje), Interfaz::vbInformation, kTituloRUC);
        }
    } catch (const ErrorEjecucion& e) {
        CajaError(e, QStringLiteral("Error al Consultar RUC"));
        return false;
    }
    return true;
}

bool VerificarFuncionamiento()
{
    // Tests the service by asking for the company's own RUC. True means that an answer was read
    // and judged, so it is also returned after the box about missing permissions; the caller
    // cannot tell the two apart.
    qint32 segundos = 0, numero = 0;
    QString descripcion, respuesta;
    const QString ruc = ParametrosEmpresa.CuitNumerico;
    // The query takes the RUC without its check digit, the last character of CuitNumerico:
    // "800123457" is sent as "80012345".
    const QString enviado = Vb::Left(ruc, ruc.size() - 1);
    const QString pedido = PedidoConsultaContribuyente(IdentificadorConsulta(segundos), enviado);
    DocumentoXml::Documento d;
    if (!ConsumirServicioSIFEN(Identidad::Op::SifenConsultarRUC, Endpoint(RutaConsRUC), ServicioConsRUC, segundos, pedido,
                               respuesta, d, numero, descripcion))
        return false;
    try {
        const QList<DocumentoXml::Nodo> respuestaRUC = Puerta(Identidad::Op::SifenConsultarRUC, d, {enviado}).errores;
        QStringList codigos, mensajes;
        ResultadosUnicos(d, respuestaRUC, codigos, mensajes);
        // Unlike in ConsultarRUC, a processing result counts as failure here: it is shown, dumped
        // and returned as false.
        if (!codigos.value(0).isEmpty()) {
            MostrarErroresSIFEN(respuesta, segundos, QString(), codigos, mensajes, QString(), kTituloVerificacion);
            Dumps(segundos, pedido, respuesta, &d);
            return false;
        }
        // Only 501 is reported as a problem. Any other code shows that the service replied, and is
        // reported as satisfactory whatever it says about the taxpayer.
        if (ValorCodigo(Decisivo(respuestaRUC, QStringLiteral("dCodRes"), kRespConsRUC + QStringLiteral("ns2:dCodRes"))) == 501)
            MsgBox(QStringLiteral("Respuesta del SIFEN !!!") + Interfaz::DosLineas() + QStringLiteral("El RUC ") +
                       ParametrosEmpresa.Cuit.trimmed() + QStringLiteral(" no tiene permisos para utilizar los Web-Service."),
                   Interfaz::vbCritical, kTituloVerificacion);
        else
            MsgBox(QStringLiteral("Verificación básica de funcionamiento satisfactoria !!!"), Interfaz::vbInformation,
                   kTituloVerificacion);
    } catch (const ErrorEjecucion& e) {
        CajaError(e, kTituloVerificacion);
        Dumps(segundos, pedido, respuesta, &d);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- taxpayer list and page

bool ConsultarRUCSET(const QString& RUC, QString& Nombre, QString& RUCDV, bool OfrecerActualizar, bool& Actualizado,
                     bool MostrarMensajes)
{
    // Set first so that each return leaves a defined value. Nombre and RUCDV change only when the
    // user answers Yes, so a caller should read them as new data only if Actualizado is true.
    Actualizado = false;
    const QString ruc = Reducido(RUC);
    // Both sources may try again without the last character, so at least two are needed for that
    // second try to have something to look for. Shorter input is no error and shows no message.
    if (ruc.size() < 2) return true;
    Interfaz::RelojArena(true);
    Interfaz::DoEvents();

    QString nombre, numero, dv;
    // The setting picks one source: with the local list in use, a RUC that is not in it is
    // reported as missing and the public page is not asked.
    if (ParametrosEmpresa.HayPadronRUC) {
        // Stays false when the query cannot be opened as well as when it finds no row; either way
        // the second search runs. Only the first row found is used.
        bool hay = false;
        auto buscar = [&](const QString& sql) {
            Recordset rs;
            if (RutinasBaseDatos::AbrirGestion(rs, sql) && !rs.Eof()) {
                hay = true;
                nombre = rs.Field(QStringLiteral("CONTRIBUYENTE")).toString().trimmed();
                numero = rs.Field(QStringLiteral("RUC")).toString().trimmed();
                dv = rs.Field(QStringLiteral("DV")).toString().trimmed();
            }
            rs.Close();
        };
        // Tried as typed first. For "800123457" stored without its check digit this finds nothing,
        // and the next search asks for RUC "80012345" with DV "7".
        buscar(QStringLiteral("SELECT * FROM SETRUCS WHERE RUC=") + RutinasBaseDatos::Comillas(ruc));
        // a RUC typed with its check digit, stored without it
        if (!hay)
            buscar(QStringLiteral("SELECT * FROM SETRUCS WHERE RUC=") + RutinasBaseDatos::Comillas(Vb::Left(ruc, ruc.size() - 1)) +
                   QStringLiteral(" AND DV=") + RutinasBaseDatos::Comillas(Vb::Right(ruc, 1)));
        // Switched off before a message box can open, on this path as on the page path below.
        Interfaz::RelojArena(false);
        if (!MostrarMensajes) return true;
        if (!hay) {
            MsgBox(QStringLiteral("No existe información en la tabla SETRUCS para el RUC ") + RUC + CRLF,
                   Interfaz::vbExclamation, kTituloTabla);
            return true;
        }
        const QString texto = QStringLiteral("Datos de la tabla SETRUCS") + Interfaz::DosLineas() +
                              QStringLiteral("Nombre/Razón Social = ") + nombre + Interfaz::DosLineas() +
                              QStringLiteral("RUC = ") + numero + Interfaz::DosLineas() + QStringLiteral("DV = ") + dv;
        if (OfrecerActualizar) {
            // The second button, No, is the default, so pressing Enter by habit does not replace
            // the customer's data.
            if (MsgBox(texto + Interfaz::DosLineas() +
                           QStringLiteral("Desea actualizar el Nombre/Razón Social y el RUC+DV con los datos obtenidos ?"),
                       Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, kTituloTabla) == Interfaz::vbYes) {
                Actualizado = true;
                Nombre = nombre;
                RUCDV = numero + QLatin1Char('-') + dv;
            }
        } else {
            MsgBox(texto, Interfaz::vbInformation, kTituloTabla);
        }
        return true;
    }

    // the public page, bounded at its 15 seconds; once more without the last
    // character when it gives nothing
    QString texto, url, descripcion;
    // Holds the HTTP status of the last page request, tested against 200 below.
    long estado = 0;
    qint32 numeroError = 0;
    bool llego = ConsultarPaginaSET(Identidad::Op::SETPagina, ruc, texto, estado, numeroError, descripcion, url);
    Interfaz::DoEvents();
    // Only an empty text from a page that answered leads to the second request. A failed
    // connection is not tried again and goes straight to the error box.
    if (llego && texto.isEmpty()) {
        llego = ConsultarPaginaSET(Identidad::Op::SETPagina, Vb::Left(ruc, ruc.size() - 1), texto, estado, numeroError,
                                   descripcion, url);
        Interfaz::DoEvents();
    }
    Interfaz::RelojArena(false);
    // Shown even when MostrarMensajes is false, and the only case in which this function returns
    // false.
    if (!llego) {
        MsgBox(QStringLiteral("Descripción: ") + descripcion + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") +
                   QString::number(numeroError) + Interfaz::DosLineas() + QStringLiteral("URL:") + CRLF + url,
               Interfaz::vbCritical, kTituloPagina);
        return false;
    }

    // Filled by the last condition of the test below, which runs only for a non-empty text with
    // status 200.
    QList<MiembroJSON> miembros;
    // an error page, or a text that is not the page's JSON, holds no taxpayer
    if (texto.isEmpty() || estado != 200 || !MiembrosJSON(texto, miembros)) {
        if (MostrarMensajes)
            MsgBox(QStringLiteral("No existe información en la SET para el RUC ") + RUC +
                       QStringLiteral(" o no se recibio respuesta.") + Interfaz::DosLineas() +
                       QStringLiteral("Posibles causas:") + Interfaz::DosLineas() +
                       QStringLiteral("-Los servidores de la SET están saturados.") + CRLF +
                       QStringLiteral("-Los servidores de la SET no funcionan.") + CRLF +
                       QStringLiteral("-La página WEB de consulta no responde.") + CRLF +
                       QStringLiteral("-No hay conexión a Internet o se produjo un fallo.") + CRLF +
                       QStringLiteral("-No hay conectividad a la página WEB de consulta."),
                   Interfaz::vbExclamation, kTituloPagina);
        return true;
    }
    if (!MostrarMensajes) return true;
    QString nombrePagina, rucPagina, dvPagina;
    // One call builds the text to show and also extracts name, RUC and check digit, which are
    // copied out below if the user accepts.
    const QString mostrar = TextoRespuestaSET(miembros, nombrePagina, rucPagina, dvPagina);
    if (OfrecerActualizar) {
        if (MsgBox(mostrar + Interfaz::DosLineas() +
                       QStringLiteral("Desea actualizar el Nombre/Razón Social y el RUC+DV con los datos obtenidos de la SET ?"),
                   Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, kTituloPagina) == Interfaz::vbYes) {
            Actualizado = true;
            Nombre = nombrePagina;
            RUCDV = rucPagina + QLatin1Char('-') + dvPagina;
        }
    } else {
        MsgBox(mostrar, Interfaz::vbInformation, kTituloPagina);
    }
    return true;
}

} // namespace SETWS
