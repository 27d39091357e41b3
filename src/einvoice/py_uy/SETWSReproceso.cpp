// The checks before a document is issued again, and the taxpayer check.
#include "einvoice/py_uy/SETWSEmision.h"

#include "codes/RutinasZebrioIdentificadores.h"
#include "data/Conexiones.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/Identidad.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSComun.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QLocale>
#include <cmath>

namespace SETWS {

using namespace Interfaz;
namespace CI = ConstantesInicio;
using Types::ParametrosEmpresa;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kTituloConsulta = QStringLiteral("Consultar Comprobante al SIFEN");
const QString kTituloControl = QStringLiteral("Control de Datos de Reproceso");
const QString kTituloFacturador = QStringLiteral("Consultar si es Facturador Electrónico");
const QString kRutaConsDE = QStringLiteral("/env:Envelope/env:Body/ns2:rEnviConsDeResponse/");
const QString kRutaConsRUC = QStringLiteral("/env:Envelope/env:Body/ns2:rResEnviConsRUC/");

// The cdc passes through ReemplazarEntidadesXML before it enters the element, while dId goes in as
// given, so a caller must pass an identifier with no markup characters in it.
QString PedidoConsultaDE(const QString& dId, const QString& cdc)
{
    return SobreSIFEN(QStringLiteral("<rEnviConsDeRequest xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") + dId +
                      QStringLiteral("</dId><dCDC>") + AFIPWS::ReemplazarEntidadesXML(true, cdc) +
                      QStringLiteral("</dCDC></rEnviConsDeRequest>"));
}

// The query's code (dCodRes) and message (dMsgRes) below the response,
// every copy read: false when either holds two different values, an answer
// that decides nothing about the document.
bool CodigoConsulta(const QList<DocumentoXml::Nodo>& respuesta, QString& codigo, QString& mensaje)
{
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(Comun::Hojas(respuesta, QStringLiteral("dCodRes"))),
                                m = DocumentoXml::LeerDecisiva(Comun::Hojas(respuesta, QStringLiteral("dMsgRes")));
    // Both outputs are written even when the method returns false, so a caller has to test the
    // return value before it trusts either one. ConsultarDEReproceso clears the code in that case.
    codigo = l.valor;
    mensaje = m.valor;
    return !l.Ambigua() && !m.Ambigua();
}
const QString kCodigosDistintos = QStringLiteral("La respuesta del SIFEN trae valores distintos en dCodRes o dMsgRes");

using Comun::Dumps;


// Text that Entero does not accept becomes -1. The callers compare with 420, 422 and 502, so -1
// matches none of them and falls into the branch that decides nothing.
qint64 CodigoRespuestaNumero(const QString& codigo)
{
    qint64 n = -1;
    return DocumentoXml::Entero(codigo, n) ? n : -1;
}

// Reads an amount as the XML writes it, with a decimal point whatever the user's locale: "1234.50"
// gives 1234.5. Blank or non-numeric text gives 0, so an element absent from the document compares
// and displays as a zero amount.
double Numero(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Display only: the same amount in the user's locale with as many decimals as it needs.
// Comparisons must go through Numero, since this text changes with the locale.
QString Importe(const QString& texto) { return QLocale().toString(Numero(texto), 'f', QLocale::FloatingPointShortest); }

// Puts largo zeros in front and keeps the rightmost largo characters: "45" with 8 becomes
// "0000000045" and then "00000045". Text longer than largo loses its leading characters, so "1234"
// with 3 gives "234".
QString Relleno(const QString& texto, int largo) { return Vb::Right(QString(largo, QLatin1Char('0')) + texto.trimmed(), largo); }

} // namespace

namespace {

// The registered document (rDE) inside a text, up to the last document's
// end: a second document stays in, and the text, no one document, decides
// nothing.
QString TextoDE(const QString& TextoDado)
{
    QString texto = TextoDado;
    // The search leaves out the closing ">" because the root element may carry attributes such as
    // its namespace. With no match the text stays whole and the parser decides.
    if (const qsizetype i = texto.indexOf(QStringLiteral("<rDE")); i >= 0) texto = texto.mid(i);
    // Searched after the first cut, so the position belongs to the shortened text. The 6 is the
    // length of "</rDE>", which keeps the closing tag inside the result.
    if (const qsizetype f = texto.lastIndexOf(QStringLiteral("</rDE>")); f >= 0) texto = texto.left(f + 6);
    return texto.trimmed();
}

} // namespace

namespace {

// Declared ahead because ControlaDatosReproceso calls it before its definition. Both declarations
// must stay in an unnamed namespace to name the same function.
bool ControlaDatosCargados(ClsCtacliWSFE& c, const QList<DocumentoXml::Nodo>& rde);

} // namespace

QString SinDocumento()
{
    return QStringLiteral("La respuesta del SIFEN no trae el documento consultado (rDE): no se toma como resultado.");
}

// Fills Consulta from a loaded answer, and its callers read it in a fixed order. A non-empty otro
// means that the answer must not be used at all. Next comes the answer's own code, and cargado
// matters only when that code says the document was found. The nodos are filled only when the
// identity check opens, so they can be compared with the voucher without checking the CDC again.
void PuertaConsultaDE(const DocumentoXml::Documento& Respuesta, const QString& CDC, ConsultaDE& Consulta)
{
    Consulta.respuesta = Comun::Respuesta(Respuesta, QStringLiteral("rEnviConsDeResponse"));
    // Cleared first because the paths below return early, and a reused Consulta would otherwise
    // keep the nodes or the reason of an earlier answer.
    Consulta.nodos.clear();
    Consulta.otro.clear();
    // the registered document comes escaped (or as character data) in
    // xContenDE, read whole; copies that agree are one document, copies
    // that differ decide nothing
    const QList<DocumentoXml::Nodo> copias = Comun::Hojas(Consulta.respuesta, QStringLiteral("xContenDE"));
    const DocumentoXml::Lectura contenido = DocumentoXml::LeerDecisiva(copias);
    if (contenido.Ambigua()) {
        // one copy holding markup holds no document
        Consulta.devuelto.Cargar(QString());
        Consulta.cargado = false;
        // Only differing copies give a reason in otro. A single unreadable copy leaves it empty,
        // so the caller still reads the answer's code: with 422 it ends as a document that is not
        // there, and with 420 the absence stands.
        if (copias.size() > 1)
            Consulta.otro = QStringLiteral("La respuesta del SIFEN trae documentos distintos en xContenDE (") + contenido.motivo +
                            QLatin1Char(')');
        return;
    }
    Consulta.cargado = Consulta.devuelto.Cargar(TextoDE(contenido.valor));
    // Leaving here keeps otro empty on purpose: an answer that carries no document can still hold
    // a valid code, and 420 is accepted that way.
    if (!Consulta.cargado) return;
    // the DE's Id, its issuer, and the CDC its QR names
    const QString ruc = ParametrosEmpresa.CuitNumerico;
    // The three expected values follow the order of the checks named above. The issuer goes
    // without its last digit, so a CuitNumerico of "800123456" is compared as "80012345".
    const Identidad::Paso p = Identidad::Revisar(Identidad::Op::SifenConsultarDE, Consulta.devuelto, {CDC, ruc.left(ruc.size() - 1), CDC});
    Consulta.otro = Comun::OtroQueElEnviado(p.veredicto);
    if (p.Abierto()) Consulta.nodos = p.nodos;
}

// Compares the voucher with a document text already at hand, without asking SIFEN.
// ConsultarDEReproceso uses it with the XML stored in the row. It returns false when the text does
// not parse or when ControlaDatosCargados finds a difference, and either way the user has already
// seen the box.
bool ControlaDatosReproceso(ClsCtacliWSFE& c, const QString& TextoDado, qint32 IdSolicitud)
{
    const QString texto = TextoDE(TextoDado);
    DocumentoXml::Documento d;
    if (!d.Cargar(texto)) {
        const DocumentoXml::ErrorParser& e = d.Error();
        MsgBox(QStringLiteral("Error Nº: ") + QString::number(e.codigo) + QStringLiteral("  ") + e.razon + CRLF +
                   QStringLiteral("Linea: ") + QString::number(e.linea) + CRLF + QStringLiteral("Linea Posición: ") +
                   QString::number(e.posicionLinea) + CRLF + QStringLiteral("Posición en el Archivo: ") +
                   QString::number(e.posicionArchivo) + CRLF + QStringLiteral("Texto Fuente: ") + e.textoFuente,
               vbCritical, kTituloConsulta);
        // Keeps the text as it was received, before TextoDE cut it, so whatever surrounded the
        // document can still be examined. IdSolicitud makes the file name specific to the request.
        AFIPWS::GuardarArchivoXML(TextoDado, CI::CarpetaEmpresa + QStringLiteral("WSSIFENResp") + QString::number(IdSolicitud));
        return false;
    }
    return ControlaDatosCargados(c, d.TodosLocal(QStringLiteral("/rDE")));
}

namespace {

// The QR of the registered document below its nodes, by the gate's rule
// for copies: a blank copy names nothing, two values (or markup) are none.
DocumentoXml::Lectura LeerQR(const QList<DocumentoXml::Nodo>& rde)
{
    QList<DocumentoXml::Nodo> copias;
    for (const DocumentoXml::Nodo& n : Comun::Hojas(rde, QStringLiteral("gCamFuFD/dCarQR"))) {
        QString t;
        // Only a readable leaf with blank text is dropped. A node that Hoja does not accept stays
        // in the list, so LeerDecisiva still takes it into account.
        if (n.Hoja(t) && t.trimmed().isEmpty()) continue;
        copias << n;
    }
    return DocumentoXml::LeerDecisiva(copias);
}

// Reads the registered fields, builds one text block with them, and compares them with the voucher
// in c. A failed comparison shows its own box with the whole block and the checks go on, so the
// user sees the differences one after another instead of just the first. The document type decides
// which fields count: type 7 has no currency or totals to compare, type 4 has no subtotals, the
// transaction type belongs to 1 and 4, and the issue reason to 5 and 6.
bool ControlaDatosCargados(ClsCtacliWSFE& c, const QList<DocumentoXml::Nodo>& rde)
{
    // below the registered document's node: "/rDE/" starts every path
    // by the gate's rule for copies: two values are none
    auto v = [&](const char* ruta) {
        // The 5 is the length of "/rDE/": "/rDE/DE/gTimb/iTiDE" is looked up as "DE/gTimb/iTiDE".
        // A path that does not begin with that prefix would lose part of its first name.
        return DocumentoXml::LeerDecisiva(Comun::Hojas(rde, QString::fromLatin1(ruta).mid(5))).valor;
    };
    const QString tipo = v("/rDE/DE/gTimb/iTiDE");
    // Joins establishment, point and number at fixed widths of 3, 3 and 8, the form NROREAL is
    // compared in. Values "1", "1" and "1234" give "00100100001234".
    const QString numero = Relleno(v("/rDE/DE/gTimb/dEst"), 3) + Relleno(v("/rDE/DE/gTimb/dPunExp"), 3) +
                           Relleno(v("/rDE/DE/gTimb/dNumDoc"), 8);
    // The first ten characters are the yyyy-MM-dd part, so the time of issue takes no part in the
    // comparison.
    const QString fecha = v("/rDE/DE/gDatGralOpe/dFeEmiDE").left(10);
    QString receptor;
    // The other party's number sits in different places. Type 4 names the seller. Otherwise
    // iNatRec equal to 1 means a RUC, rebuilt with its check digit as "80012345-6", and any other
    // value means a plain identity document.
    if (tipo == QLatin1String("4"))
        receptor = v("/rDE/DE/gDtipDE/gCamAE/dNumIDVen");
    else if (v("/rDE/DE/gDatGralOpe/gDatRec/iNatRec") == QLatin1String("1"))
        receptor = v("/rDE/DE/gDatGralOpe/gDatRec/dRucRec") + QLatin1Char('-') + v("/rDE/DE/gDatGralOpe/gDatRec/dDVRec");
    else
        receptor = v("/rDE/DE/gDatGralOpe/gDatRec/dNumIDRec");
    const QString moneda = v("/rDE/DE/gDatGralOpe/gOpeCom/cMoneOpe");
    const QString transaccion = v("/rDE/DE/gDatGralOpe/gOpeCom/dDesTipTra");
    const QString motivo = v("/rDE/DE/gDtipDE/gCamNCDE/iMotEmi");
    // For type 4 the subtotals stay blank, so the block shows them as 0 and the subtotal
    // comparisons further down are skipped.
    const bool sinSubtotales = tipo == QLatin1String("4");
    const QString exento = sinSubtotales ? QString() : v("/rDE/DE/gTotSub/dSubExe");
    const QString exonerado = sinSubtotales ? QString() : v("/rDE/DE/gTotSub/dSubExo");
    const QString sub5 = sinSubtotales ? QString() : v("/rDE/DE/gTotSub/dSub5");
    const QString sub10 = sinSubtotales ? QString() : v("/rDE/DE/gTotSub/dSub10");
    const QString total = v("/rDE/DE/gTotSub/dTotGralOpe");
    const QString totalGs = v("/rDE/DE/gTotSub/dTotalGs");
    const DocumentoXml::Lectura qr = LeerQR(rde);
    // Set before any comparison, so c carries the registered QR even when the method returns
    // false. A caller must look at the result before using it.
    c.ValorQR = qr.valor;

    QString bloque = QStringLiteral("Datos del comprobante registrado en el SIFEN") + CRLF + CRLF;
    bloque += QStringLiteral("Tipo de Comprobante...................: ") + tipo + QStringLiteral(" - ") +
              v("/rDE/DE/gTimb/dDesTiDE") + CRLF;
    bloque += QStringLiteral("Número de Comprobante..............: ") + RutinasZebrio::FormatoNroComprobante(numero) + CRLF;
    // A date that does not parse is shown as received, so the user sees the odd value instead of
    // an empty field.
    const QDate dia = QDate::fromString(fecha, QStringLiteral("yyyy-MM-dd"));
    bloque += QStringLiteral("Fecha de Emisión.........................: ") +
              (dia.isValid() ? dia.toString(QStringLiteral("dd/MM/yyyy")) : fecha) + CRLF;
    bloque += (tipo == QLatin1String("4") ? QStringLiteral("Documento del Vendedor.............: ")
                                          : QStringLiteral("RUC o Documento del Comprador: ")) +
              receptor + CRLF;
    if (tipo != QLatin1String("7")) {
        bloque += QStringLiteral("Moneda del Comprobante.............: ") + moneda + CRLF;
        if (tipo == QLatin1String("1") || tipo == QLatin1String("4"))
            bloque += QStringLiteral("Tipo de Transacción.....................: ") + transaccion + CRLF;
        if (tipo == QLatin1String("5") || tipo == QLatin1String("6"))
            bloque += QStringLiteral("Motivo de Emisión.........................: ") + motivo + QStringLiteral(" - ") +
                      v("/rDE/DE/gDtipDE/gCamNCDE/dDesMotEmi") + CRLF;
        bloque += QStringLiteral("Subtotal Exento ............................: ") + Importe(exento) + CRLF;
        bloque += QStringLiteral("Subtotal Exonerado ......................: ") + Importe(exonerado) + CRLF;
        bloque += QStringLiteral("Subtotal IVA 5%.............................: ") + Importe(sub5) + CRLF;
        bloque += QStringLiteral("Subtotal IVA 10%...........................: ") + Importe(sub10) + CRLF;
        bloque += QStringLiteral("TOTAL del Comprobante...............: ") + Importe(total) + CRLF;
        if (moneda != QLatin1String("PYG"))
            bloque += QStringLiteral("TOTAL en Guaranies.....................: ") + Importe(totalGs) + CRLF;
    }

    // Captures bloque by reference and shows it whole, so this must be called only after the block
    // is complete.
    auto diferencia = [&](const QString& mensaje) {
        MsgBox(mensaje + CRLF + CRLF + bloque, vbCritical, kTituloControl);
    };
    // The result starts from the type comparison, and from here on it can only turn false: no
    // later check sets it back to true.
    bool resultado = tipo == c.CodigoAFIP;
    if (!resultado) diferencia(QStringLiteral("El Tipo de Comprobante no coincide con el registrado en el SIFEN."));
    if (qr.Ambigua()) {
        diferencia(Comun::ValoresDistintos(QStringLiteral("dCarQR"), qr.motivo));
        resultado = false;
    }
    // Does nothing on a match. The messages are plain literals with accented letters, hence
    // fromUtf8 when one is shown.
    auto compara = [&](bool igual, const char* mensaje) {
        if (igual) return;
        diferencia(QString::fromUtf8(mensaje));
        resultado = false;
    };
    compara(numero == c.NROREAL, "El número de comprobante no coincide con el registrado en el SIFEN.");
    // FecEmision holds an OLE date number. It is written in the document's own date form so that
    // two strings are compared, with no time of day involved.
    compara(fecha == Vb::DesdeOle(c.FecEmision).toString(QStringLiteral("yyyy-MM-dd")),
            "La fecha de emisión del comprobante no coincide con el registrado en el SIFEN.");
    // a document compares as a document in the three countries
    compara(Identidad::Iguales(Identidad::Forma::Documento, receptor, c.CUIT, QStringLiteral("PY")),
            "El número de documento o R.U.C. no coincide con el registrado en el SIFEN.");
    if (tipo != QLatin1String("7"))
        compara(moneda == c.MONEDAISO, "La moneda del comprobante no coincide con el registrado en el SIFEN.");
    if (tipo == QLatin1String("1") || tipo == QLatin1String("4"))
        compara(transaccion == c.ConceptoDescripcion, "El tipo de transacción no coincide con el registrado en el SIFEN.");
    if (tipo == QLatin1String("5") || tipo == QLatin1String("6"))
        compara(motivo == c.MOTEMISION, "El motivo de emisión no coincide con el registrado en el SIFEN.");
    // Type 7 ends here with the result so far, as it has no amounts to compare.
    if (tipo == QLatin1String("7")) return resultado;

    // the voucher's sums from its VAT table
    double sExento = 0, s5 = 0, s10 = 0;
    if (!sinSubtotales) {
        // The bound is inclusive, so IVACount is itself the last index read.
        for (int i = 0; i <= ClsCtacliWSFE::IVACount; ++i) {
            sExento += c.IVABaseNOGrav(i) + c.IVABaseExen(i);
            const double tasa = c.IVAAlic(i);
            // The registered 5% and 10% subtotals include the tax, so base and tax are added
            // together: a 10% row with base 1000 and tax 100 adds 1100 to s10. At any other rate
            // just the base is added, and it goes to the exempt sum.
            if (tasa == 5) s5 += c.IVABaseImp(i) + c.IVAImporte(i);
            else if (tasa == 10) s10 += c.IVABaseImp(i) + c.IVAImporte(i);
            else sExento += c.IVABaseImp(i);
        }
    }
    const qint16 dec = c.DecimalesMonOrig;
    // Rounds to the decimals of the voucher's currency. Each subtotal is rounded before the total
    // is added up, so the total agrees with the subtotals as they are compared.
    auto r = [dec](double x) { return RutinasGenerales::RedondeaDecimales(x, dec); };
    sExento = r(sExento);
    s5 = r(s5);
    s10 = r(s10);
    // like with like: the registered total is after the cash rounding
    double sTotal = r(sExento + s5 + s10), redondeo = 0;
    if (tipo != QLatin1String("4")) RedondeoCajaDE(c, ClaseComprobante(c.CODIGO), sTotal, sTotal, redondeo);
    // Allows a difference of up to one unit of the currency for rounding. A registered 100001
    // against 100000 passes, and 100002 does not. A registered value that is blank counts as 0, so
    // it differs as soon as the voucher's own amount is above 1.
    auto difiere = [&](const QString& registrado, double propio) {
        return std::fabs(r(Numero(registrado) - propio)) > 1;
    };
    if (!sinSubtotales) {
        compara(!difiere(exento, sExento), "El subtotal exento del comprobante no coincide con el registrado en el SIFEN.");
        // The voucher's table gives no exonerated sum, so the registered one is expected to be
        // zero within the same tolerance.
        compara(!difiere(exonerado, 0), "El subtotal exonerado del comprobante no coincide con el registrado en el SIFEN.");
        compara(!difiere(sub5, s5), "El subtotal del IVA al 5% del comprobante no coincide con el registrado en el SIFEN.");
        compara(!difiere(sub10, s10), "El subtotal del IVA al 10% del comprobante no coincide con el registrado en el SIFEN.");
    }
    compara(!difiere(total, sTotal), "El TOTAL del comprobante no coincide con el registrado en el SIFEN.");
    // The registered currency decides this, not the voucher's, since dTotalGs is read from the
    // registered document. With a total of 100 and a rate of 7350.12344, the rate becomes
    // 7350.1234 and the product 735012.34, which is 735012 with no local decimals.
    if (moneda != QLatin1String("PYG")) {
        // at the rate as the document writes it (4 decimals)
        const double gs =
            RutinasGenerales::RedondeaDecimales(sTotal * RutinasGenerales::RedondeaDecimales(c.Cotizacion, 4), c.DecimalesMonLocal);
        if (difiere(totalGs, gs)) {
            diferencia(QStringLiteral("El TOTAL del comprobante en Guaranies no coincide con el registrado en el SIFEN."));
            return false;
        }
    }
    return resultado;
}

} // namespace

// Decides whether a voucher that already has a row may go on, and true means it may. The caller
// tells the two ways apart by Registro.CDC: empty, the voucher is issued as a new document on that
// row; still there, the document exists and its data agree with the voucher. False means that
// nothing may be issued now, because of a difference, a failure or an unclear answer.
bool ConsultarDEReproceso(ClsSIFENWSFE& Registro, ClsCtacliWSFE& c)
{
    if (Registro.TIPOWS() == QLatin1String("A")) {
        // refused by its batch result: SIFEN holds nothing under that code, so
        // the corrected voucher is issued anew on the same row
        if (Registro.RESULTADO() == QLatin1String("R")) {
            Registro.CDC(QString());
            return true;
        }
        // A row of type "A" that was not refused is judged on the XML kept in it, with no new
        // query to SIFEN.
        return ControlaDatosReproceso(c, Registro.XMLEnviado(), Registro.ID());
    }
    // The query gets a record of its own, so its request, answer and errors do not overwrite those
    // of the document's row in Registro.
    ClsSIFENWSFE consulta;
    consulta.ConexionActiva(CI::ConexionGestionDatos);
    // The CDC is lent to c just for the lookup of the query's row and is cleared straight after,
    // so c does not carry the old code on any of the later exits.
    c.CDC = Registro.CDC();
    const qint32 id = BuscaRegistroSIFEN(c, consulta, ServicioConsDE, QString());
    c.CDC.clear();
    // With no row there is no identifier for the request, so it stops before anything is sent.
    if (id == 0) return false;
    // The letter saved with the query: "E" while no usable answer exists, "B" once the service
    // answers, "R" when the answer carries a process error, and back to "E" when it cannot be tied
    // to our document. A failed transport leaves the initial "E", with its number and description
    // filled by the call.
    QString letra = QStringLiteral("E"), respuesta, descripcion, codigo, mensaje;
    qint32 numero = 0;
    bool resultado = false;
    const QString cdc = Registro.CDC();
    const QString pedido = PedidoConsultaDE(IdentificadorSolicitud(c.SUCURSALEMISION, id), cdc);
    if (DocumentoXml::Documento d; ConsumirServicioSIFEN(Identidad::Op::SifenConsultarDE, Endpoint(RutaConsDE), ServicioConsDE,
                                                           id, pedido, respuesta, d, numero, descripcion)) {
        resultado = true;
        letra = QStringLiteral("B");
        ConsultaDE de;
        PuertaConsultaDE(d, cdc, de);
        // nor do copies of the answer that give other results
        QString otro = de.otro;
        QStringList codigos, mensajes;
        // Results are read only from an answer that passed the gate. When otro is already set the
        // call is skipped, and codigos stays empty.
        if (otro.isEmpty() && !LeerResultadosCopias(Comun::Resultados(d, de.respuesta), codigos, mensajes))
            otro = Comun::ResultadosDistintos();
        if (!otro.isEmpty()) {
            // another document's data (and QR) are never taken for ours,
            // whatever the answer's code
            letra = QStringLiteral("E");
            numero = Comun::kFaltaElemento;
            descripcion = otro;
            Dumps(id, pedido, respuesta, &d);
            Comun::CajaError({numero, descripcion}, kTituloConsulta);
            // A code in the first result group is a refusal of the query itself. It says nothing
            // about the document, so the reprocess stops.
            resultado = false;
        } else if (!codigos.value(0).isEmpty()) {
            codigo = codigos[0];
            mensaje = mensajes.value(0);
            letra = QStringLiteral("R");
            MostrarErroresSIFEN(respuesta, id, QString(), codigos, mensajes, CRLF + CRLF + QStringLiteral("CDC consultado: ") + cdc,
                                kTituloConsulta);
            Dumps(id, pedido, respuesta, &d);
            resultado = false;
        } else {
            const bool unico = CodigoConsulta(de.respuesta, codigo, mensaje);
            // two codes or messages: none of them is the row's
            if (!unico) {
                codigo.clear();
                mensaje = kCodigosDistintos;
            }
            // An ambiguous answer becomes -1, which sends it to the last branch: it is shown and
            // dumped, and nothing is issued.
            const qint64 n = unico ? CodigoRespuestaNumero(codigo) : -1;
            if (n == 420) {
                // SIFEN does not have it: a new document on the same row
                Registro.CDC(QString());
            } else if (n == 422) {
                // found: the document the gate passed, which must be there
                if (!de.cargado) {
                    letra = QStringLiteral("E");
                    numero = Comun::kFaltaElemento;
                    descripcion = SinDocumento();
                    Dumps(id, pedido, respuesta, &d);
                    Comun::CajaError({numero, descripcion}, kTituloConsulta);
                    resultado = false;
                } else {
                    // Stored before the comparison, so c holds the answer even if the data differ.
                    // The query's letter remains "B" in that case, since the query worked and only
                    // the return value carries the mismatch.
                    c.XMLRecibido = respuesta;
                    resultado = ControlaDatosCargados(c, de.nodos);
                }
            } else {
                // 421, and any code SIFEN does not document for this query:
                // the document's fate is unknown, so nothing is issued
                MsgBox(QStringLiteral("Respuesta del SIFEN !!!") + CRLF + CRLF + QStringLiteral("Código de respuesta = ") +
                           codigo + CRLF + QStringLiteral("Mensaje de respuesta = ") + mensaje,
                       vbCritical, kTituloConsulta);
                Dumps(id, pedido, respuesta, &d);
                resultado = false;
            }
        }
    }
    // Reached by failed, refused and successful queries alike, so each one that got a row leaves
    // its trace. A failed call has emptied respuesta, and the row is saved with a blank answer.
    // Only consulta is saved here; a CDC cleared in Registro is not written by this call.
    consulta.XMLEnviado(pedido);
    consulta.XMLDEVUELTO(respuesta);
    consulta.RESULTADO(letra);
    consulta.CodigoRespuesta(codigo);
    consulta.MENSAJERESPUESTA(mensaje);
    consulta.CODIGOERROR(numero);
    consulta.DESCRIPCIONERROR(descripcion);
    GrabarRegistroSIFEN(consulta);
    return resultado;
}

// Asks for a CDC and reduces the answer to three values: 1 when the document is registered and
// passed the gate, 0 when SIFEN says it does not have it, and -1 when nothing can be concluded. A
// caller must not treat -1 as absent, or it could issue a document twice. Motivo may be null; it
// is filled for an answer about another document, for copies that disagree, and for 422 without a
// document.
qint16 ConsultarDESinMensajes(const QString& CDC, QString& Respuesta, QString* Motivo)
{
    if (Motivo) Motivo->clear();
    qint32 segundos = 0, numero = 0;
    // This call also fills segundos, which identifies the request below, so the request has to be
    // built before the service is called.
    const QString pedido = PedidoConsultaDE(IdentificadorConsulta(segundos), CDC);
    QString descripcion;
    Respuesta.clear();
    DocumentoXml::Documento d;
    if (!ConsumirServicioSIFEN(Identidad::Op::SifenConsultarDE, Endpoint(RutaConsDE), ServicioConsDE, segundos, pedido,
                               Respuesta, d, numero, descripcion))
        return -1;
    ConsultaDE de;
    PuertaConsultaDE(d, CDC, de);
    if (!de.otro.isEmpty()) {
        if (Motivo) *Motivo = de.otro;
        return -1;
    }
    QStringList codigos, mensajes;
    if (!LeerResultadosCopias(Comun::Resultados(d, de.respuesta), codigos, mensajes)) {
        if (Motivo) *Motivo = Comun::ResultadosDistintos();
        return -1;
    }
    // A process error refuses the query, so it gives -1 even if the response also holds a code of
    // its own.
    if (!codigos.value(0).isEmpty()) return -1;
    QString codigo, mensaje;
    if (!CodigoConsulta(de.respuesta, codigo, mensaje)) return -1;
    const qint64 n = CodigoRespuestaNumero(codigo);
    if (n == 422) {
        // found: a document the gate passed, or none, which decides nothing
        if (de.cargado) return 1;
        if (Motivo) *Motivo = SinDocumento();
        return -1;
    }
    if (n == 420) return 0;
    // 421 and the codes this query does not document: not known to be absent
    return -1;
}

// Returns whether the caller may go on, and leaves the answer in Facturador: "N" when the question
// does not apply, the value SIFEN gives when the taxpayer is found, and "I" while it is not known.
// The two can disagree: if the user declines to continue, the result is false although Facturador
// already holds SIFEN's value.
bool ConsultarFacturadorElectronico(const QString&, const QString&, const QString& Omitir, const QString& TipoDocumento,
                                    const QString& RUC, QString& Facturador, bool Preguntar)
{
    if (Omitir == QLatin1String("S")) {
        Facturador = QStringLiteral("N");
        return true;
    }
    Facturador = QStringLiteral("I");
    // A document type whose code is not "C" settles the answer as "N" without a query. A blank
    // type goes on to the query.
    if (!TipoDocumento.trimmed().isEmpty() && RutinasZebrio::TipoCodigoCuit(TipoDocumento) != QLatin1String("C")) {
        Facturador = QStringLiteral("N");
        return true;
    }
    const QString numero = RutinasGenerales::SoloDigitosCuit(RUC);
    bool ceros = true;
    for (const QChar ch : numero)
        if (ch != QLatin1Char('0')) ceros = false;
    // The last digit is dropped from the query, so a number of one digit would ask for an empty
    // RUC. An empty number and one made of zeros are stopped here too, before any request is sent.
    if (numero.size() <= 1 || ceros) {
        MsgBox(QStringLiteral("El RUC ") + RUC + QStringLiteral(" es incorrecto !!!.") + CRLF + CRLF +
                   QStringLiteral("No se realizará la consulta al SIFEN si es Facturador Electónico porque será rechazada.") +
                   CRLF + CRLF +
                   QStringLiteral("Si esta intentando emitir un comprobante electrónico el mismo será rechazado por el SIFEN."),
               vbInformation, kTituloFacturador);
        Facturador = QStringLiteral("N");
        return false;
    }
    qint32 segundos = 0, error = 0;
    // The RUC is asked without its last digit: "800123456" is sent as "80012345". The same
    // shortened value is what the gate expects back, so the two must be cut alike.
    const QString pedido = SobreSIFEN(QStringLiteral("<rEnviConsRUC xmlns=\"") + EspacioSifen + QStringLiteral("\"><dId>") +
                                      IdentificadorConsulta(segundos) + QStringLiteral("</dId><dRUCCons>") +
                                      AFIPWS::ReemplazarEntidadesXML(true, numero.left(numero.size() - 1)) +
                                      QStringLiteral("</dRUCCons></rEnviConsRUC>"));
    QString respuesta, descripcion;
    DocumentoXml::Documento d;
    if (!ConsumirServicioSIFEN(Identidad::Op::SifenConsultarRUC, Endpoint(RutaConsRUC), ServicioConsRUC, segundos, pedido,
                               respuesta, d, error, descripcion))
        return false;
    // the response's code and message, and the taxpayer's data, as the gate hands them
    QList<DocumentoXml::Nodo> respuestaRUC, contribuyente;
    // Captures contribuyente by reference, so it reads the nodes assigned later inside the try
    // block and not the empty list that exists here.
    auto v = [&](const QString& hoja) { return Comun::Texto(contribuyente, hoja); };
    QString codigo, mensaje;
    try {
        // the data of another taxpayer say nothing of the one asked, whatever the code
        const QStringList enviado{numero.left(numero.size() - 1)};
        const Identidad::Paso p = Comun::Puerta(Identidad::Op::SifenConsultarRUC, d, enviado);
        respuestaRUC = p.errores;
        contribuyente = p.nodos;
        QStringList codigos, mensajes;
        Comun::ResultadosUnicos(d, respuestaRUC, codigos, mensajes);
        if (!codigos.value(0).isEmpty()) {
            MostrarErroresSIFEN(respuesta, segundos, QString(), codigos, mensajes,
                                CRLF + CRLF + QStringLiteral("RUC consultado: ") + RUC, kTituloFacturador);
            return false;
        }
        // the leaves that decide have one value among their copies
        codigo = Comun::Decisivo(respuestaRUC, QStringLiteral("dCodRes"), kRutaConsRUC + QStringLiteral("ns2:dCodRes"));
        mensaje = Comun::Texto(respuestaRUC, QStringLiteral("dMsgRes"));
        if (CodigoRespuestaNumero(codigo) == 502) {
            // a taxpayer found comes with its data
            contribuyente = Comun::Nuestros(Identidad::Op::SifenConsultarRUC, d, enviado);
            const QString electronico =
                Comun::Decisivo(contribuyente, QStringLiteral("dRUCFactElec"), kRutaConsRUC + QStringLiteral("ns2:xContRUC/ns2:dRUCFactElec"))
                    .toUpper();
            // Both values are read before Facturador is assigned, so an ErrorEjecucion raised by
            // either read leaves it at "I".
            const QString estado =
                Comun::Decisivo(contribuyente, QStringLiteral("dCodEstCons"), kRutaConsRUC + QStringLiteral("ns2:xContRUC/ns2:dCodEstCons"))
                    .toUpper();
            Facturador = electronico;
            // An active taxpayer, or a caller that does not want to ask, goes straight on.
            // Otherwise the user decides, and the default button is No, so pressing Enter by habit
            // stops the process.
            if (estado == QLatin1String("ACT") || !Preguntar) return true;
            return MsgBox(QStringLiteral("Respuesta del SIFEN") + CRLF + CRLF + QStringLiteral("Datos del Contribuyente:") + CRLF +
                              CRLF + QStringLiteral("Razón Social = ") + v(QStringLiteral("dRazCons")) + CRLF +
                              QStringLiteral("R.U.C. = ") + RUC + CRLF + QStringLiteral("Estado = ") +
                              v(QStringLiteral("dDesEstCons")) + CRLF + CRLF +
                              QStringLiteral("Si continua con este proceso puede ser que el documento que desea emitir sea "
                                             "rechazado por el SIFEN.") +
                              CRLF + CRLF + QStringLiteral("Desea continuar con este proceso ?."),
                          vbYesNo | vbQuestion | vbDefaultButton2, kTituloFacturador) == vbYes;
        }
    } catch (const Comun::ErrorEjecucion& e) {
        // The document is handed to the dump only when it is loaded; otherwise a null pointer is
        // passed.
        Dumps(segundos, pedido, respuesta, d.Cargado() ? &d : nullptr);
        Comun::CajaError(e, kTituloFacturador);
        return false;
    }
    // Reached with any code other than 502. Facturador keeps its "I", so the caller cannot take
    // this for a "N".
    MsgBox(QStringLiteral("Respuesta del SIFEN") + CRLF + CRLF + QStringLiteral("Código de respuesta = ") + codigo + CRLF +
               QStringLiteral("Mensaje de respuesta = ") + mensaje,
           vbInformation, kTituloFacturador);
    return false;
}

} // namespace SETWS
