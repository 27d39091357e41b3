/*
 * Writes the XML that sends a Uruguayan electronic voucher (CFE) to one of two providers, and
 * reads their answers back into the voucher record. On the way out, UCFE gets the CFE document
 * inside a CDATA section, while GFE gets a record of its own, escaped whole; both are drawn from
 * the same record and prepared ValoresCFE and written on one buffer. On the way in,
 * Identidad::Revisar first decides whether the answer is about the voucher sent, then Decisivas
 * and DatosDGI check the values, and only Aceptacion lets them reach the record. Answers that fail
 * a check end in NoAutoriza, and those with an error code in Rechazo. The company settings in
 * ParametrosEmpresa are shared state that both directions read, so they must be loaded before a
 * call.
 */
#include "einvoice/py_uy/DGIWSDocumentos.h"

#include "einvoice/Identidad.h"

#include "einvoice/py_uy/DGIWS.h"
#include "einvoice/py_uy/DGIWSValores.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EncriptaBarras.h"
#include "einvoice/EscritorLineas.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>

#include <functional>

namespace DGIWS {

namespace {

using AFIPWS::EscritorLineas;
using Types::ParametrosEmpresa;

// Besides the message boxes, this break goes into the item description DescripcionItem builds, so
// it can also be part of the XML sent.
const QString CRLF = QStringLiteral("\r\n");
// Declared on the CFE root as the default namespace, so the elements inside belong to it without a
// prefix.
const QString kNsCFE = QStringLiteral("http://cfe.dgi.gub.uy");
const QString kNsSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// A value the record does not keep escaped.
QString E(const QString& t) { return ClsCtacliWSFE::CorregirCaracteres(t); }

// A text made of escaped and plain parts (and perhaps cut inside an
// entity): back to plain text, then escaped once.
QString EUnaVez(QString t)
{
    // The ampersand must be the last one turned back. For the text "&amp;lt;" the order here gives
    // the plain "&lt;"; with the ampersand first, the same text would go on to become "<" and lose
    // its meaning. An entity cut short, such as "&am", matches none of the replacements and is
    // taken as plain text.
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return E(t);
}

QString Monto(double v, int decimales) { return TextoMonto(v, decimales); }
QString Fecha(double d) { return TextoFechaCFE(d); }
// Compares calendar days and not the raw doubles, so a time of day in either value does not count:
// 45000.25 and 45000.75 are the same day. Both builders use it to decide the form of payment and
// whether payment lines are written.
bool MismoDia(double a, double b) { return Vb::DesdeOle(a) == Vb::DesdeOle(b); }
// Neither delivery note, export delivery note nor withholding voucher.
bool Ordinario(const QString& t) { return !EsRemito(t) && !EsRemitoExportacion(t) && !EsResguardo(t); }
// Says which voucher types may carry the receiver's further tax identification. The builders also
// ask for a national document and a non-empty IDTRIBUTARIA1, so a true here is not enough to write
// the element.
bool ConInfoAdicional(const QString& t)
{
    // The types come in pairs of a 1xx and a 2xx number, 111 with 211 and so on; a type added in
    // one series normally needs its partner. Being static, the list is built on the first call
    // only.
    static const QStringList tipos = {QStringLiteral("111"), QStringLiteral("112"), QStringLiteral("113"),
                                      QStringLiteral("211"), QStringLiteral("212"), QStringLiteral("213"),
                                      QStringLiteral("181"), QStringLiteral("281")};
    return tipos.contains(t) || EsExportacion(t);
}
// Switches the item descriptions and the receiver's delivery and purchase elements of the CFE
// document to the layout of one installation. The GFE record does not consult it.
bool Qoba() { return ParametrosEmpresa.CodigoInstalacion == QLatin1String("QOBA"); }
// Gives exactly largo characters: a short text is filled with blanks on the right and a long one
// is cut. With a width of 5, "ABC" becomes "ABC" and two blanks, and "ABCDEFG" becomes "ABCDE".
QString Ajustado(const QString& t, int largo) { return t.leftJustified(largo, QLatin1Char(' '), true); }

// The description of a QOBA item: the further lines, then the units per box.
QString DescripcionItem(const ClsCtacliWSFE& r, const LineaCFE& l)
{
    QString d = l.descripcion;
    if (Qoba()) {
        // The units become three digits without sign or decimals: -12 gives "012". Padding does
        // not shorten a longer number, so the next line keeps its last three digits, and 1234 ends
        // as "234".
        QString cajas = QString::number(qAbs(int(r.ITUNIDADESPORCAJA(l.indice)))).rightJustified(3, QLatin1Char('0'));
        cajas = cajas.right(3);
        // The break only separates the box count from a text before it; without a description the
        // count stands alone, as in "[012CS]". For this installation the result is therefore never
        // empty.
        if (!d.isEmpty()) d += CRLF;
        d += QLatin1Char('[') + cajas + QStringLiteral("CS]");
    }
    return d;
}

// The text is cut to four characters before it is trimmed, so leading blanks use up room: "Unidad"
// gives "Unid", but three blanks and "kg" give only "k". Escaping comes last, because a cut after
// it could split an entity.
QString UnidadMedida(const ClsCtacliWSFE& r, int i) { return E(r.ITUNIDADMEDIDA(i).left(4).trimmed()); }

// Tasa of a withholding line; a base of zero is refused before building
// (RetencionSinBase), so it never divides here.
double TasaRetencion(double retencion, double sujeto) { return sujeto == 0 ? 0 : retencion / sujeto * 100; }

// Room for a document, generous: a message is written into one buffer
// sized once (what is reserved and never written costs nothing), each item
// line taking at most porLinea characters of markup and twice its own texts
// (escaped).
qsizetype Reserva(const ClsCtacliWSFE& r, const ValoresCFE& v, qsizetype porLinea)
{
    // the footer discounts and payment lines (21 each), references, and a
    // withholding voucher's lines
    qsizetype n = 8192 + 2 * v.adenda.size() + 42 * porLinea / 2 + qsizetype(v.referencias.size()) * porLinea / 2;
    // A withholding voucher writes its lines from the record's withholding slots and not from
    // v.lineas, so the loop below does not account for them. With 1024 per line, a slot is given
    // 256 characters.
    if (EsResguardo(v.tipo)) n += (ClsCtacliWSFE::RetCodCount + ClsCtacliWSFE::RetCodTCount) * porLinea / 4;
    for (const LineaCFE& l : v.lineas) {
        // indice is the item's place in the record's arrays, while numero is the line number
        // printed in the document. Reading the record with numero would fetch another item's data.
        const int i = l.indice;
        // Texts count twice to leave room for escaping. With 1024 per line, a name of 20
        // characters, a description of 30 and a code of 5, the other texts being empty, add 1024 +
        // 2 * 55 = 1134.
        n += porLinea + 2 * (l.nombre.size() + l.descripcion.size() + r.ITCODIGO(i).size() + r.ITCODIGOMTX(i).size() +
                             r.ITUNIDADMEDIDA(i).size() + r.ITNCMERCOSUR(i).size() + l.indicador.size());
    }
    return n;
}
constexpr qsizetype kPorLineaCFE = 1024;   // an item of the CFE document
constexpr qsizetype kPorLineaGFE = 2048;   // of the inbox record, escaped

// The CFE document's lines, written on.
void EscribirCFE(EscritorLineas& w, const ClsCtacliWSFE& r, const ValoresCFE& v);
// The inbox record's input structure, written on.
void EscribirEntradaGFE(EscritorLineas& w, const ClsCtacliWSFE& r, const ValoresCFE& v);

} // namespace

// ====================================================================== CFE

QString ArmarCFE(const ClsCtacliWSFE& r, const ValoresCFE& v)
{
    EscritorLineas w(Reserva(r, v, kPorLineaCFE));
    EscribirCFE(w, r, v);
    return w.Texto();
}

namespace {

// The order of the calls is the order of the elements in the document, so moving a call moves its
// element. Levels grow by two with the nesting, and an Abre needs its Cierra with the same level
// and name. Conditions that depend on the kind of voucher use ordinario and the Es... tests; much
// the same conditions stand in EscribirEntradaGFE under other element names, so a change here
// usually has to be made there too.
void EscribirCFE(EscritorLineas& w, const ClsCtacliWSFE& r, const ValoresCFE& v)
{
    const auto& p = ParametrosEmpresa;
    const QString& tipo = v.tipo;
    const bool ordinario = Ordinario(tipo);
    w.Linea(0, QStringLiteral("<CFE version=\"1.0\" xmlns=\"") + kNsCFE + QStringLiteral("\">"));
    w.Abre(2, v.nodo);
    w.Abre(4, QStringLiteral("Encabezado"));

    // ---- IdDoc
    w.Abre(6, QStringLiteral("IdDoc"));
    w.Hoja(8, QStringLiteral("TipoCFE"), tipo);
    // When the provider numbers the voucher, the series and number are left out altogether. They
    // come back with the answer, where DatosDGI checks them and GuardarResultadosCFE puts them in
    // the record.
    if (!v.numeraProveedor) {
        w.Hoja(8, QStringLiteral("Serie"), E(v.serie));
        w.Hoja(8, QStringLiteral("Nro"), E(v.numero));
    }
    w.Hoja(8, QStringLiteral("FchEmis"), Fecha(r.FecEmision));
    // The period belongs to concept "2" only, and delivery notes and withholding vouchers never
    // carry it, whatever their concept says.
    if (ordinario && r.Concepto() == QLatin1String("2")) {
        w.Hoja(8, QStringLiteral("PeriodoDesde"), Fecha(v.periodoDesde));
        w.Hoja(8, QStringLiteral("PeriodoHasta"), Fecha(v.periodoHasta));
    }
    if (ordinario) {
        // The form is 1 when the voucher falls due on the day of issue and 2 otherwise. The
        // MediosPago section below uses the same test, so payment lines appear only with form 1;
        // keep both tests alike.
        w.Hoja(8, QStringLiteral("FmaPago"), MismoDia(r.FecEmision, r.FECVENC) ? QStringLiteral("1") : QStringLiteral("2"));
        w.Hoja(8, QStringLiteral("FchVenc"), Fecha(r.FECVENC));
    }
    // A fechaValor of zero means that there is no such date, and then the element is left out.
    if (EsResguardo(tipo) && v.fechaValor != 0) w.Hoja(8, QStringLiteral("FchValor"), Fecha(v.fechaValor));
    if (EsRemito(tipo) || EsRemitoExportacion(tipo))
        w.Hoja(8, QStringLiteral("TipoTraslado"),
               r.MOTIVOTRAS == QLatin1String("01") ? QStringLiteral("1") : QStringLiteral("2"));
    // The terms of sale go with ordinary vouchers of letter E and with export delivery notes. An
    // ordinary voucher of letter Z does not get them, although its totals are written in the same
    // way as an export's.
    if ((ordinario && r.LETRA == QLatin1String("E")) || EsRemitoExportacion(tipo)) {
        w.Hoja(8, QStringLiteral("ClauVenta"), E(r.INCOTERMS));
        w.Hoja(8, QStringLiteral("ModVenta"), E(r.TIPOEXPORTACION));
        w.Hoja(8, QStringLiteral("ViaTransp"), E(r.VIAEXPORTACION));
    }
    w.Cierra(6, QStringLiteral("IdDoc"));

    // ---- Emisor
    w.Abre(6, QStringLiteral("Emisor"));
    w.Hoja(8, QStringLiteral("RUCEmisor"), E(p.CuitNumerico));
    w.Hoja(8, QStringLiteral("RznSoc"), E(p.NombreEmpresa.trimmed()));
    // Cut to 20 characters before escaping, so the limit counts the characters of the telephone
    // itself and no entity is split.
    w.Hoja(8, QStringLiteral("Telefono"), E(p.WSSucursalTelefono.left(20).trimmed()));
    w.Hoja(8, QStringLiteral("EmiSucursal"), E(p.WSSucursalNombre.trimmed()));
    w.Hoja(8, QStringLiteral("CdgDGISucur"), E(p.WSSucursalDGI));
    w.Hoja(8, QStringLiteral("DomFiscal"), E(p.WSSucursalDireccion.trimmed()));
    w.Hoja(8, QStringLiteral("Ciudad"), E(p.WSSucursalLocalidad.trimmed()));
    w.Hoja(8, QStringLiteral("Departamento"), E(p.WSSucursalNombreDepartamento.trimmed()));
    w.Cierra(6, QStringLiteral("Emisor"));

    // ---- Receptor
    const bool nacional = DocumentoNacional(v.tipoDocReceptor);
    w.Abre(6, QStringLiteral("Receptor"));
    w.Hoja(8, QStringLiteral("TipoDocRecep"), v.tipoDocReceptor);
    w.Hoja(8, QStringLiteral("CodPaisRecep"), E(v.paisCodigo));
    // The kind of the receiver's document decides the name of the element, not its value: CUIT
    // goes in DocRecep for a national document and in DocRecepExt for another. The GFE record
    // makes the same choice.
    w.Hoja(8, nacional ? QStringLiteral("DocRecep") : QStringLiteral("DocRecepExt"), E(r.CUIT));
    // This value and the two after it go without E because the record keeps them escaped already.
    // A second escaping would turn an "&amp;" into "&amp;amp;" and show the entity to the
    // receiver.
    w.Hoja(8, QStringLiteral("RznSocRecep"), r.RAZONSOCIAL());
    w.Hoja(8, QStringLiteral("DirRecep"), r.DOMICILIO());
    w.Hoja(8, QStringLiteral("CiudadRecep"), r.LOCALIDAD());
    w.Hoja(8, QStringLiteral("DeptoRecep"), E(v.provinciaReceptor));
    w.Hoja(8, QStringLiteral("PaisRecep"), E(v.paisNombre));
    w.Hoja(8, QStringLiteral("CP"), E(v.codigoPostal));
    if (ConInfoAdicional(tipo) && nacional && !r.IDTRIBUTARIA1.isEmpty())
        w.Hoja(8, QStringLiteral("InfoAdicional"), E(r.IDTRIBUTARIA1));
    if (!Qoba()) {
        // The condition looks at DOMENT, while the text written is the prepared lugarEntrega. That
        // text can mix escaped and plain parts, so it needs EUnaVez and not E.
        if (!r.DOMENT().trimmed().isEmpty()) w.Hoja(8, QStringLiteral("LugarDestEnt"), EUnaVez(v.lugarEntrega));
        if (!r.IdentCompra.isEmpty()) w.Hoja(8, QStringLiteral("CompraID"), E(r.IdentCompra));
    } else if (!EsResguardo(tipo)) {
        // These two elements are fixed-width fields here and are written even when their values
        // are empty, as blanks. The padding comes before the escaping, so that the widths count
        // real characters.
        w.Hoja(8, QStringLiteral("LugarDestEnt"), E(Ajustado(r.GLNENT, 13)));
        // Two fields of 20 share one element, and the reader can split them only by position. A
        // REFERENCIA "A1" with a Pedido "77" gives "A1", 18 blanks, "77" and 18 blanks, so Pedido
        // always starts at character 21.
        w.Hoja(8, QStringLiteral("CompraID"), E(Ajustado(r.REFERENCIA, 20) + Ajustado(r.Pedido, 20)));
    }
    w.Cierra(6, QStringLiteral("Receptor"));

    // ---- Totales
    w.Abre(6, QStringLiteral("Totales"));
    const TotalesCFE& t = v.totales;
    // The line count is the one prepared with the totals, not the size of v.lineas, which a
    // withholding voucher does not use for its detail.
    const QString lineas = QString::number(t.lineas);
    auto tasas = [&](const char* suspenso, const char* netoMin, const char* netoBas, const char* tasaMin,
                     const char* tasaBas, const char* ivaMin, const char* ivaBas) {
        // the elements of a rate only when its line exists with a base
        if (t.suspenso.hay) w.Hoja(8, QLatin1String(suspenso), Monto(t.suspenso.base, 2));
        // The elements are grouped by what they hold and not by rate: first the bases, then the
        // percentages, then the taxes. With only a basic rate of 22 on a base of 1000, the three
        // elements written are MntNetoIVATasaBasica with 1000, IVATasaBasica with 22 and
        // MntIVATasaBasica with 220.
        if (t.minima.hay) w.Hoja(8, QLatin1String(netoMin), Monto(t.minima.base, 2));
        if (t.basica.hay) w.Hoja(8, QLatin1String(netoBas), Monto(t.basica.base, 2));
        if (t.minima.hay) w.Hoja(8, QLatin1String(tasaMin), TextoTasa(t.minima.alicuota));
        if (t.basica.hay) w.Hoja(8, QLatin1String(tasaBas), TextoTasa(t.basica.alicuota));
        if (t.minima.hay) w.Hoja(8, QLatin1String(ivaMin), Monto(t.minima.importe, 2));
        if (t.basica.hay) w.Hoja(8, QLatin1String(ivaBas), Monto(t.basica.importe, 2));
    };
    // caso was settled when the values were prepared, and it alone picks the set of totals; the
    // voucher type is not looked at again. A new case needs a branch here and another in
    // EscribirEntradaGFE, or its Totales would stay empty.
    switch (t.caso) {
    case CasoTotales::Domestico:
        w.Hoja(8, QStringLiteral("TpoMoneda"), E(t.moneda));
        if (t.conCotizacion) w.Hoja(8, QStringLiteral("TpoCambio"), Monto(t.cotizacion, 3));
        // An untaxed amount of zero leaves its element out, while the total and the amount to pay
        // further down are written even when they are zero.
        if (t.noGravado != 0) w.Hoja(8, QStringLiteral("MntNoGrv"), Monto(t.noGravado, 2));
        tasas("MntIVaenSusp", "MntNetoIvaTasaMin", "MntNetoIVATasaBasica", "IVATasaMin", "IVATasaBasica", "MntIVATasaMin",
              "MntIVATasaBasica");
        w.Hoja(8, QStringLiteral("MntTotal"), Monto(t.total, 2));
        w.Hoja(8, QStringLiteral("CantLinDet"), lineas);
        w.Hoja(8, QStringLiteral("MntPagar"), Monto(t.pagar, 2));
        break;
    case CasoTotales::DomesticoZ:
    case CasoTotales::Exportacion:
        w.Hoja(8, QStringLiteral("TpoMoneda"), E(t.moneda));
        if (t.conCotizacion) w.Hoja(8, QStringLiteral("TpoCambio"), Monto(t.cotizacion, 3));
        // For these two cases the amount goes in a single element, with no split by VAT rate.
        w.Hoja(8, QStringLiteral("MntExpoyAsim"), Monto(t.exportacion, 2));
        w.Hoja(8, QStringLiteral("MntTotal"), Monto(t.total, 2));
        w.Hoja(8, QStringLiteral("CantLinDet"), lineas);
        w.Hoja(8, QStringLiteral("MntPagar"), Monto(t.pagar, 2));
        break;
    case CasoTotales::Remito:
        w.Hoja(8, QStringLiteral("CantLinDet"), lineas);
        break;
    case CasoTotales::Retencion:
        w.Hoja(8, QStringLiteral("TpoMoneda"), E(t.moneda));
        w.Hoja(8, QStringLiteral("MntTotRetenido"), Monto(t.totalRetenido, 2));
        w.Hoja(8, QStringLiteral("MntTotCredFisc"), Monto(t.creditoFiscal, 2));
        w.Hoja(8, QStringLiteral("CantLinDet"), lineas);
        // There is one element for each withholding code already added up in t.retenciones,
        // whereas the detail below goes back to the slots of the record.
        for (const RetencionTotal& x : t.retenciones) {
            w.Abre(8, QStringLiteral("RetencPercep"));
            w.Hoja(10, QStringLiteral("CodRet"), E(x.codigo));
            w.Hoja(10, QStringLiteral("ValRetPerc"), Monto(x.importe, 2));
            w.Cierra(8, QStringLiteral("RetencPercep"));
        }
        break;
    }
    w.Cierra(6, QStringLiteral("Totales"));
    w.Cierra(4, QStringLiteral("Encabezado"));

    // ---- Detalle
    w.Abre(4, QStringLiteral("Detalle"));
    if (!EsResguardo(tipo)) {
        // The test on the last two digits catches both series of a type: "121" and "221" both end
        // in "21". Other types write no NCM, even when the item has one.
        const bool ncm = tipo.endsWith(QLatin1String("21")) || tipo.endsWith(QLatin1String("22")) ||
                         tipo.endsWith(QLatin1String("23")) || tipo.endsWith(QLatin1String("24"));
        const bool precio = !EsRemito(tipo);
        // The two flags give three layouts: a delivery note has neither price nor discount, an
        // export delivery note has prices only, and the other vouchers that reach this branch have
        // both.
        const bool descuento = precio && !EsRemitoExportacion(tipo);
        for (const LineaCFE& l : v.lineas) {
            const int i = l.indice;
            w.Abre(6, QStringLiteral("Item"));
            w.Hoja(8, QStringLiteral("NroLinDet"), QString::number(l.numero));
            // The EAN code is nested in this condition, so an item without an internal code writes
            // no code at all, even if ITCODIGOMTX is filled.
            if (!r.ITCODIGO(i).isEmpty()) {
                w.Abre(8, QStringLiteral("CodItem"));
                w.Hoja(10, QStringLiteral("TpoCod"), QStringLiteral("INT1"));
                // The codes, like the name further down, are written without E, as the record's
                // texts that are already escaped.
                w.Hoja(10, QStringLiteral("Cod"), r.ITCODIGO(i));
                w.Cierra(8, QStringLiteral("CodItem"));
                if (!r.ITCODIGOMTX(i).isEmpty()) {
                    w.Abre(8, QStringLiteral("CodItem"));
                    w.Hoja(10, QStringLiteral("TpoCod"), QStringLiteral("EAN"));
                    w.Hoja(10, QStringLiteral("Cod"), r.ITCODIGOMTX(i));
                    w.Cierra(8, QStringLiteral("CodItem"));
                }
            }
            if (l.conIndicador) w.Hoja(8, QStringLiteral("IndFact"), E(l.indicador));
            w.Hoja(8, QStringLiteral("NomItem"), l.nombre);
            if (ncm && !r.ITNCMERCOSUR(i).trimmed().isEmpty())
                w.Hoja(8, QStringLiteral("NCM"), E(r.ITNCMERCOSUR(i).trimmed()));
            const QString dsc = DescripcionItem(r, l);
            if (!dsc.isEmpty()) w.Hoja(8, QStringLiteral("DscItem"), dsc);
            w.Hoja(8, QStringLiteral("Cantidad"), Monto(r.ITCANTIDAD(i), 3));
            w.Hoja(8, QStringLiteral("UniMed"), UnidadMedida(r, i));
            if (precio) w.Hoja(8, QStringLiteral("PrecioUnitario"), Monto(r.ITPRECIO(i), 4));
            // The amount decides and not the percentage: an item with a percentage but a discount
            // amount of zero writes neither element.
            if (descuento && r.ITBONIFICACION(i) != 0) {
                w.Hoja(8, QStringLiteral("DescuentoPct"), Monto(r.ITDESCUENTO(i), 3));
                w.Hoja(8, QStringLiteral("DescuentoMonto"), Monto(r.ITBONIFICACION(i), 2));
            }
            if (precio) w.Hoja(8, QStringLiteral("MontoItem"), Monto(r.ITIMPORTE(i), 2));
            w.Cierra(6, QStringLiteral("Item"));
        }
    } else {
        // A withholding voucher has a single item, numbered 1, and its withholdings are repeated
        // inside it instead of taking a line each.
        w.Abre(6, QStringLiteral("Item"));
        w.Hoja(8, QStringLiteral("NroLinDet"), QStringLiteral("1"));
        for (int i = 0; i <= ClsCtacliWSFE::RetCodCount; ++i) {
            // Slots can be empty anywhere in the array, so the loop skips them and does not stop
            // at the first. A slot counts only with both a code and an amount withheld.
            if (r.RetCod(i).isEmpty() || r.RetRetencion(i) == 0) continue;
            w.Abre(8, QStringLiteral("RetencPercep"));
            w.Hoja(10, QStringLiteral("CodRet"), E(r.RetCod(i)));
            // The percentage is worked out here from the two amounts: 30 withheld on a base of
            // 1000 gives 30 / 1000 * 100 = 3, written with three decimals.
            w.Hoja(10, QStringLiteral("Tasa"), Monto(TasaRetencion(r.RetRetencion(i), r.RetSujeto(i)), 3));
            w.Hoja(10, QStringLiteral("MntSujetoaRet"), Monto(r.RetSujeto(i), 2));
            w.Hoja(10, QStringLiteral("ValRetPerc"), Monto(r.RetRetencion(i), 2));
            w.Cierra(8, QStringLiteral("RetencPercep"));
        }
        w.Cierra(6, QStringLiteral("Item"));
    }
    w.Cierra(4, QStringLiteral("Detalle"));

    // ---- footer discounts, payments, references
    if (ordinario) {
        w.Abre(4, QStringLiteral("DscRcgGlobal"));
        // n counts the discounts written and not the slots visited, so the numbers have no gaps:
        // discounts in slots 0 and 5 come out as 1 and 2.
        int n = 0;
        for (int i = 0; i <= 20; ++i) {
            if (r.PIEBONIFICACION(i) == 0) continue;
            w.Abre(6, QStringLiteral("DRG_Item"));
            w.Hoja(8, QStringLiteral("NroLinDR"), QString::number(++n));
            w.Hoja(8, QStringLiteral("TpoMovDR"), QStringLiteral("D"));
            w.Hoja(8, QStringLiteral("TpoDR"), QStringLiteral("1"));
            w.Hoja(8, QStringLiteral("GlosaDR"), QStringLiteral("Bonificación"));
            w.Hoja(8, QStringLiteral("ValorDR"), Monto(r.PIEBONIFICACION(i), 2));
            w.Hoja(8, QStringLiteral("IndFactDR"), E(r.PIEindfact(i)));
            w.Cierra(6, QStringLiteral("DRG_Item"));
        }
        w.Cierra(4, QStringLiteral("DscRcgGlobal"));
    }
    // Payment lines need a voucher due on its day of issue and at least one payment in the record.
    // MedioPagoCantidadItems only opens the section; the loop still goes through the 21 slots and
    // picks the filled ones.
    if (ordinario && MismoDia(r.FecEmision, r.FECVENC) && r.MedioPagoCantidadItems() > 0) {
        w.Abre(4, QStringLiteral("MediosPago"));
        int n = 0;
        for (int i = 0; i <= 20; ++i) {
            if (r.MedioPagoCodigo(i).isEmpty() || r.MedioPagoValor(i) == 0) continue;
            // The same number serves as line number and as payment order, so it is taken once; a
            // second ++n would make the two differ.
            const QString numero = QString::number(++n);
            w.Abre(6, QStringLiteral("MedioPago"));
            w.Hoja(8, QStringLiteral("NroLinMP"), numero);
            w.Hoja(8, QStringLiteral("CodMP"), E(r.MedioPagoCodigo(i)));
            w.Hoja(8, QStringLiteral("GlosaMP"), E(r.MedioPagoDescripcion(i)));
            w.Hoja(8, QStringLiteral("OrdenMP"), numero);
            w.Hoja(8, QStringLiteral("ValorPago"), Monto(r.MedioPagoValor(i), 2));
            w.Cierra(6, QStringLiteral("MedioPago"));
        }
        w.Cierra(4, QStringLiteral("MediosPago"));
    }
    // Whether there is a section is asked of the record, while the references themselves come from
    // v. The two must therefore describe the same voucher.
    if (ConReferencias(r)) {
        w.Abre(4, QStringLiteral("Referencia"));
        int n = 0;
        for (const ReferenciaCFE& ref : v.referencias) {
            w.Abre(6, QStringLiteral("Referencia"));
            w.Hoja(8, QStringLiteral("NroLinRef"), QString::number(++n));
            // A global reference is marked with IndGlobal and carries a reason in place of the
            // type of the voucher referred to.
            if (ref.global) {
                w.Hoja(8, QStringLiteral("IndGlobal"), QStringLiteral("1"));
                w.Hoja(8, QStringLiteral("Serie"), E(ref.serie));
                // Keeps the last seven characters, which is as long as a CFE number can be.
                // Leading zeros within those seven stay: "00000123" gives "0000123".
                w.Hoja(8, QStringLiteral("NroCFERef"), E(ref.numero.right(7)));
                w.Hoja(8, QStringLiteral("RazonRef"), E(ref.razon));
            } else {
                w.Hoja(8, QStringLiteral("TpoDocRef"), E(ref.tipo));
                w.Hoja(8, QStringLiteral("Serie"), E(ref.serie));
                w.Hoja(8, QStringLiteral("NroCFERef"), E(ref.numero.right(7)));
            }
            w.Hoja(8, QStringLiteral("FechaCFEref"), Fecha(ref.fecha));
            w.Cierra(6, QStringLiteral("Referencia"));
        }
        w.Cierra(4, QStringLiteral("Referencia"));
    }
    w.Cierra(2, v.nodo);
    w.Linea(0, QStringLiteral("</CFE>"));
}

} // namespace

// ==================================================================== UCFE

namespace {

// The Invoke message of type 310; documento writes the CFE into its CDATA
// section, on the same buffer.
QString MensajeUCFE(const ClsCtacliWSFE& r, const ValoresCFE& v, const QString& cabecera, qsizetype reserva,
                    const std::function<void(EscritorLineas&)>& documento)
{
    const auto& p = ParametrosEmpresa;
    // The first digit separates the 1xx types from the 2xx ones. Printing and mailing by the
    // provider are asked for only with the 1xx types.
    const bool normal = v.tipo.startsWith(QLatin1Char('1'));
    // Trimmed and escaped once, since both codes are needed twice: in the inner request and again
    // in the outer one.
    const QString comercio = E(p.WSCodigoComercio.trimmed()), terminal = E(p.WSCodigoTerminal.trimmed());
    bool impresora = !p.WSImpresoraDelegada.isEmpty() && normal;
    // A printer named in the settings is not enough: letters A and B need WSDelegarImpresion set
    // to "S", and letters E and Z need WSDelegarImpresionExportacion. With another letter both
    // conditions fail and no printer is sent.
    if (impresora) {
        const bool local = (r.LETRA == QLatin1String("A") || r.LETRA == QLatin1String("B")) &&
                           p.WSDelegarImpresion == QLatin1String("S");
        const bool exterior = (r.LETRA == QLatin1String("E") || r.LETRA == QLatin1String("Z")) &&
                              p.WSDelegarImpresionExportacion == QLatin1String("S");
        impresora = local || exterior;
    }

    EscritorLineas w(reserva + cabecera.size());
    w.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + kNsSoap + QStringLiteral("\" xmlns:web=\"") +
                   NamespaceUCFE + QStringLiteral("\">"));
    // The header comes ready-made from the caller and is written as it stands, so it must already
    // be well-formed XML.
    w.Linea(0, cabecera);
    w.Abre(3, QStringLiteral("soapenv:Body"));
    w.Abre(7, QStringLiteral("web:Invoke"));
    w.Abre(11, QStringLiteral("web:req"));
    w.Abre(15, QStringLiteral("web:Req"));
    if (!v.adenda.isEmpty()) w.Hoja(19, QStringLiteral("web:Adenda"), v.adenda);
    // Inside the CDATA section the document keeps its own markup and is not escaped again. The
    // callback has to run between this opening and the closing marker, on this same writer.
    w.Linea(19, QStringLiteral("<web:CfeXmlOTexto><![CDATA[")).Unir();
    documento(w);
    w.Agregar(QStringLiteral("]]></web:CfeXmlOTexto>"));
    w.Hoja(19, QStringLiteral("web:CodComercio"), comercio);
    w.Hoja(19, QStringLiteral("web:CodTerminal"), terminal);
    // The receiver's address is sent only when the provider is to mail the PDF, there is an
    // address, and the type is a 1xx one. In other cases the element is missing, not empty.
    if (p.WSDelegarEnvioPDF == QLatin1String("S") && !r.EMAIL.isEmpty() && normal)
        w.Hoja(19, QStringLiteral("web:EmailEnvioPdfReceptor"), E(r.EMAIL));
    // Date, hour and the RequestDate below come from one stamp, so they cannot disagree, even when
    // the message is built around midnight.
    w.Hoja(19, QStringLiteral("web:FechaReq"), SelloFecha(v.sello));
    w.Hoja(19, QStringLiteral("web:HoraReq"), SelloHora(v.sello));
    w.Hoja(19, QStringLiteral("web:IdReq"), QStringLiteral("1"));
    w.Hoja(19, QStringLiteral("web:TipoCfe"), v.tipo);
    if (impresora) w.Hoja(19, QStringLiteral("web:Impresora"), E(p.WSImpresoraDelegada));
    w.Hoja(19, QStringLiteral("web:TipoMensaje"), QStringLiteral("310"));
    // The document code identifies the request to the provider. EnviadoUCFE puts the row's
    // document code among the values the answer is compared with.
    w.Hoja(19, QStringLiteral("web:Uuid"), E(v.codigoDocumento));
    w.Cierra(15, QStringLiteral("web:Req"));
    w.Hoja(15, QStringLiteral("web:RequestDate"), SelloFechaHora(v.sello));
    w.Hoja(15, QStringLiteral("web:Tout"), QStringLiteral("30000"));
    w.Hoja(15, QStringLiteral("web:CodComercio"), comercio);
    w.Hoja(15, QStringLiteral("web:CodTerminal"), terminal);
    w.Cierra(11, QStringLiteral("web:req"));
    w.Cierra(7, QStringLiteral("web:Invoke"));
    w.Cierra(3, QStringLiteral("soapenv:Body"));
    w.Linea(0, QStringLiteral("</soapenv:Envelope>"));
    return w.Texto();
}

} // namespace

QString ArmarMensajeUCFE(const ClsCtacliWSFE& r, const ValoresCFE& v, const QString& cabecera)
{
    // The CFE is written straight into the message buffer, without a separate copy of the
    // document. The lambda holds references, which is enough because MensajeUCFE calls it before
    // returning.
    return MensajeUCFE(r, v, cabecera, Reserva(r, v, kPorLineaCFE), [&](EscritorLineas& w) { EscribirCFE(w, r, v); });
}

QString ArmarMensajeUCFE(const ClsCtacliWSFE& r, const ValoresCFE& v, const QString& cabecera,
                         const QString& documentoCFE)
{
    // Here the CFE text already exists and is sent unchanged; r and v fill only the envelope
    // around it, so they must belong to the same voucher. The document needs no doubling in the
    // size because it goes into CDATA without escaping.
    return MensajeUCFE(r, v, cabecera, 4096 + 2 * v.adenda.size() + documentoCFE.size(),
                       [&](EscritorLineas& w) { w.Linea(0, documentoCFE); });
}

// ===================================================================== GFE

QString ArmarEntradaGFE(const ClsCtacliWSFE& r, const ValoresCFE& v)
{
    // Half the space per line is enough, because this text is returned without the further
    // escaping that ArmarMensajeGFE applies.
    EscritorLineas w(Reserva(r, v, kPorLineaGFE / 2));
    EscribirEntradaGFE(w, r, v);
    return w.Texto();
}

namespace {

// Writes the voucher as the flat record GFE takes, with the same data and mostly the same
// conditions as EscribirCFE. The differences matter when one is changed: this record has no NCM,
// no FchValor and no layout for the QOBA installation, and it adds instructions about the PDF and
// the mail.
void EscribirEntradaGFE(EscritorLineas& w, const ClsCtacliWSFE& r, const ValoresCFE& v)
{
    const auto& p = ParametrosEmpresa;
    const QString& tipo = v.tipo;
    const bool ordinario = Ordinario(tipo);
    const bool normal = tipo.startsWith(QLatin1Char('1'));
    // One flag governs whether a PDF is asked for, the folder named for it, and the mailing.
    // LeerRespuestaGFE looks for the PDF under the same two conditions, so they have to change
    // together.
    const bool pdf = p.WSDelegarEnvioPDF == QLatin1String("S") && normal;
    const int b = 20; // the record's elements
    w.Linea(0, QStringLiteral("<XMLEntrada>"));
    w.Abre(4, QStringLiteral("Datos"));
    w.Abre(8, QStringLiteral("Dato"));
    w.Abre(12, QStringLiteral("Valor"));
    // The record travels as text inside this CDATA section, whose end is written together with the
    // closing tag of bandeja near the bottom. A return added in between would leave the section
    // open.
    w.Linea(16, QStringLiteral("<![CDATA["));
    w.Linea(16, QStringLiteral("<bandeja xmlns=\"GFE_Client\">"));

    w.Hoja(b, QStringLiteral("EmpCod"), E(p.WSCodigoComercio.trimmed()));
    w.Hoja(b, QStringLiteral("BanDocCodERP"), E(v.codigoDocumento));
    w.Hoja(b, QStringLiteral("BanVersionCFE"), QString());
    w.Hoja(b, QStringLiteral("BanTpoCFE"), tipo);
    // Unlike the CFE document, which drops both elements, the record keeps them when the provider
    // numbers the voucher: the series empty and the number "0".
    if (v.numeraProveedor) {
        w.Hoja(b, QStringLiteral("BanSerCFE"), QString());
        w.Hoja(b, QStringLiteral("BanNumCFE"), QStringLiteral("0"));
    } else {
        w.Hoja(b, QStringLiteral("BanSerCFE"), E(v.serie));
        w.Hoja(b, QStringLiteral("BanNumCFE"), E(v.numero));
    }
    w.Hoja(b, QStringLiteral("BanFchCFE"), Fecha(r.FecEmision));
    if (ordinario && r.Concepto() == QLatin1String("2")) {
        w.Hoja(b, QStringLiteral("BanPerDesde"), Fecha(v.periodoDesde));
        w.Hoja(b, QStringLiteral("BanPerHasta"), Fecha(v.periodoHasta));
    }
    if (ordinario) {
        w.Hoja(b, QStringLiteral("BanForPag"), MismoDia(r.FecEmision, r.FECVENC) ? QStringLiteral("1") : QStringLiteral("2"));
        w.Hoja(b, QStringLiteral("BanFchVen"), Fecha(r.FECVENC));
    }
    if (EsRemito(tipo) || EsRemitoExportacion(tipo))
        w.Hoja(b, QStringLiteral("BanIndTpoTra"),
               r.MOTIVOTRAS == QLatin1String("01") ? QStringLiteral("1") : QStringLiteral("2"));
    if ((ordinario && r.LETRA == QLatin1String("E")) || EsRemitoExportacion(tipo)) {
        w.Hoja(b, QStringLiteral("BanClaVen"), E(r.INCOTERMS));
        w.Hoja(b, QStringLiteral("BanModVen"), E(r.TIPOEXPORTACION));
        w.Hoja(b, QStringLiteral("BanViaTra"), E(r.VIAEXPORTACION));
    }
    w.Hoja(b, QStringLiteral("BanRucEmi"), E(p.CuitNumerico));
    w.Hoja(b, QStringLiteral("BanNomEmi"), E(p.NombreEmpresa.trimmed()));
    w.Hoja(b, QStringLiteral("BanTelEmi1"), E(p.WSSucursalTelefono.left(20).trimmed()));
    w.Hoja(b, QStringLiteral("BanDirFisEmi"), E(p.WSSucursalDireccion.trimmed()));
    w.Hoja(b, QStringLiteral("BanCiuNomEmi"), E(p.WSSucursalLocalidad.trimmed()));
    w.Hoja(b, QStringLiteral("BanDepNomEmi"), E(p.WSSucursalNombreDepartamento.trimmed()));

    const bool nacional = DocumentoNacional(v.tipoDocReceptor);
    w.Hoja(b, QStringLiteral("BanCodTpoDocRec"), v.tipoDocReceptor);
    w.Hoja(b, QStringLiteral("BanCodPaisRec"), E(v.paisCodigo));
    w.Hoja(b, nacional ? QStringLiteral("BanNumDocRec") : QStringLiteral("BanNumDocRecExt"), E(r.CUIT));
    w.Hoja(b, QStringLiteral("BanNomRec"), r.RAZONSOCIAL());
    w.Hoja(b, QStringLiteral("BanDirRec"), r.DOMICILIO());
    w.Hoja(b, QStringLiteral("BanCiuRec"), r.LOCALIDAD());
    w.Hoja(b, QStringLiteral("BanDepRec"), E(v.provinciaReceptor));
    w.Hoja(b, QStringLiteral("BanPaisRec"), E(v.paisNombre));
    w.Hoja(b, QStringLiteral("BanCodPosRec"), E(v.codigoPostal));
    // The identification and the legal text share one element, with two "Ç" characters as the mark
    // between them: "123" is sent as "123ÇÇDec 220 ...". The CFE document carries the
    // identification alone.
    if (ConInfoAdicional(tipo) && nacional && !r.IDTRIBUTARIA1.isEmpty())
        w.Hoja(b, QStringLiteral("BanInfAdi"),
               E(r.IDTRIBUTARIA1) + QString(2, QChar(0x00C7)) +
                   QStringLiteral("Dec 220 del 12/08/1998, Art 34 lit 7, Art 158 y Ley Nro 15.921"));
    if (!r.DOMENT().trimmed().isEmpty()) w.Hoja(b, QStringLiteral("BanLugDesEnt"), EUnaVez(v.lugarEntrega));
    if (!r.IdentCompra.isEmpty()) w.Hoja(b, QStringLiteral("BanNroIdeCom"), E(r.IdentCompra));

    // ---- totals
    const TotalesCFE& t = v.totales;
    const QString lineas = QString::number(t.lineas);
    // The same five cases as in EscribirCFE, with the same conditions and decimals, so both
    // providers are told the same amounts.
    switch (t.caso) {
    case CasoTotales::Domestico:
        w.Hoja(b, QStringLiteral("BanTpoMonTra"), E(t.moneda));
        if (t.conCotizacion) w.Hoja(b, QStringLiteral("BanTpoCam"), Monto(t.cotizacion, 3));
        if (t.noGravado != 0) w.Hoja(b, QStringLiteral("BanTMonNoGra"), Monto(t.noGravado, 2));
        if (t.suspenso.hay) w.Hoja(b, QStringLiteral("BanTMonIVASus"), Monto(t.suspenso.base, 2));
        if (t.minima.hay) w.Hoja(b, QStringLiteral("BanTMonNetIMin"), Monto(t.minima.base, 2));
        if (t.basica.hay) w.Hoja(b, QStringLiteral("BanTMonNetIBas"), Monto(t.basica.base, 2));
        if (t.minima.hay) w.Hoja(b, QStringLiteral("BanTasaIVAMin"), TextoTasa(t.minima.alicuota));
        if (t.basica.hay) w.Hoja(b, QStringLiteral("BanTasaIVABas"), TextoTasa(t.basica.alicuota));
        if (t.minima.hay) w.Hoja(b, QStringLiteral("BanTotIVAMin"), Monto(t.minima.importe, 2));
        if (t.basica.hay) w.Hoja(b, QStringLiteral("BanTotIVABas"), Monto(t.basica.importe, 2));
        w.Hoja(b, QStringLiteral("BanTotMonTot"), Monto(t.total, 2));
        w.Hoja(b, QStringLiteral("BanCanLin"), lineas);
        w.Hoja(b, QStringLiteral("BanMonTotPag"), Monto(t.pagar, 2));
        break;
    case CasoTotales::DomesticoZ:
    case CasoTotales::Exportacion:
        w.Hoja(b, QStringLiteral("BanTpoMonTra"), E(t.moneda));
        if (t.conCotizacion) w.Hoja(b, QStringLiteral("BanTpoCam"), Monto(t.cotizacion, 3));
        w.Hoja(b, QStringLiteral("BanTMonExpAsi"), Monto(t.exportacion, 2));
        w.Hoja(b, QStringLiteral("BanTotMonTot"), Monto(t.total, 2));
        w.Hoja(b, QStringLiteral("BanCanLin"), lineas);
        w.Hoja(b, QStringLiteral("BanMonTotPag"), Monto(t.pagar, 2));
        break;
    case CasoTotales::Remito:
        w.Hoja(b, QStringLiteral("BanCanLin"), lineas);
        break;
    case CasoTotales::Retencion:
        w.Hoja(b, QStringLiteral("BanTpoMonTra"), E(t.moneda));
        w.Hoja(b, QStringLiteral("BanTotMonRet"), Monto(t.totalRetenido, 2));
        w.Hoja(b, QStringLiteral("BanTotCreFis"), Monto(t.creditoFiscal, 2));
        w.Hoja(b, QStringLiteral("BanCanLin"), lineas);
        w.Abre(b, QStringLiteral("BanPerRet"));
        for (const RetencionTotal& x : t.retenciones) {
            w.Abre(b + 4, QStringLiteral("BanPerRetItem"));
            w.Hoja(b + 8, QStringLiteral("PerRetNum"), E(x.codigo));
            w.Hoja(b + 8, QStringLiteral("PerRetVal"), Monto(x.importe, 2));
            w.Cierra(b + 4, QStringLiteral("BanPerRetItem"));
        }
        w.Cierra(b, QStringLiteral("BanPerRet"));
        break;
    }

    w.Hoja(b, QStringLiteral("BanXMLCFE"), QString());
    w.Hoja(b, QStringLiteral("BanGenRepImp"), pdf ? QStringLiteral("S") : QStringLiteral("N"));
    w.Hoja(b, QStringLiteral("BanSucCodErp"), E(p.WSCodigoTerminal.trimmed()));
    // An emission point left blank in the settings writes no element, whereas the terminal code
    // above is written even when it is empty.
    if (!p.WSPuntoEmision.trimmed().isEmpty()) w.Hoja(b, QStringLiteral("BanPeCodErp"), E(p.WSPuntoEmision.trimmed()));
    if (!v.adenda.isEmpty()) w.Hoja(b, QStringLiteral("BanAdenda"), v.adenda);
    // The folder where GFE is to leave the PDF is the record's image folder. RutaPDFGFE later
    // accepts only a path inside that same folder, so both must use the same value.
    w.Hoja(b, QStringLiteral("BanRutaPDF"), pdf ? E(r.DirectorioImagen) : QString());
    w.Hoja(b, QStringLiteral("BanEsEmisor"), QString());
    // One element holds several named values, with ";" between name and value and "|" between
    // pairs, for example "CODPOSTAL;11000|CONDVTA;Contado|REMGES;". A value with either character
    // in it would shift the pairs after it.
    w.Hoja(b, QStringLiteral("BanAtrPart"),
           QStringLiteral("CODPOSTAL;") + E(p.WSSucursalCodigoPostal.trimmed()) + QStringLiteral("|CONDVTA;") +
               r.CONDVENTA().trimmed() + QStringLiteral("|REMGES;"));
    // Mailing depends on the PDF: without one the answer is "N" and the list of addresses goes
    // empty, even if the receiver has an address.
    const bool mail = pdf && !r.EMAIL.isEmpty();
    w.Hoja(b, QStringLiteral("BanEnvFactMail"), mail ? QStringLiteral("S") : QStringLiteral("N"));
    w.Hoja(b, QStringLiteral("BanMailsFact"), mail ? E(r.EMAIL) : QString());

    // ---- lines
    w.Abre(b, QStringLiteral("BanLin"));
    if (!EsResguardo(tipo)) {
        const bool precio = !EsRemito(tipo);
        const bool descuento = precio && !EsRemitoExportacion(tipo);
        for (const LineaCFE& l : v.lineas) {
            const int i = l.indice;
            w.Abre(b + 4, QStringLiteral("BanLinItem"));
            const int c = b + 8;
            w.Hoja(c, QStringLiteral("NumLin"), QString::number(l.numero));
            // Only the name of the element changes with the class of voucher: IndFact for class DR
            // and IndFac for the others. The value is the same indicator.
            if (l.conIndicador)
                w.Hoja(c, v.clase == QLatin1String("DR") ? QStringLiteral("IndFact") : QStringLiteral("IndFac"),
                       E(l.indicador));
            w.Hoja(c, QStringLiteral("ItemNom"), l.nombre);
            // Takes the prepared description directly and not through DescripcionItem, so the
            // units per box are not added here.
            if (!l.descripcion.isEmpty()) w.Hoja(c, QStringLiteral("ItemDes"), l.descripcion);
            w.Hoja(c, QStringLiteral("ItemCan"), Monto(r.ITCANTIDAD(i), 3));
            w.Hoja(c, QStringLiteral("ItemUniMed"), UnidadMedida(r, i));
            if (precio) w.Hoja(c, QStringLiteral("ItemPreUni"), Monto(r.ITPRECIO(i), 4));
            if (descuento && r.ITBONIFICACION(i) != 0) {
                w.Hoja(c, QStringLiteral("ItemDesPor"), Monto(r.ITDESCUENTO(i), 3));
                w.Hoja(c, QStringLiteral("ItemMonDes"), Monto(r.ITBONIFICACION(i), 2));
            }
            if (precio) w.Hoja(c, QStringLiteral("ItemMon"), Monto(r.ITIMPORTE(i), 2));
            if (!r.ITCODIGO(i).isEmpty()) {
                w.Abre(c, QStringLiteral("BanLinCod"));
                // Both codes are entries of a single BanLinCod list, whereas the CFE document
                // repeats CodItem side by side.
                w.Abre(c + 4, QStringLiteral("BanLinCodItem"));
                w.Hoja(c + 8, QStringLiteral("TpoCodItem"), QStringLiteral("INT1"));
                w.Hoja(c + 8, QStringLiteral("CodItem"), r.ITCODIGO(i));
                w.Cierra(c + 4, QStringLiteral("BanLinCodItem"));
                if (!r.ITCODIGOMTX(i).isEmpty()) {
                    w.Abre(c + 4, QStringLiteral("BanLinCodItem"));
                    w.Hoja(c + 8, QStringLiteral("TpoCodItem"), QStringLiteral("EAN"));
                    w.Hoja(c + 8, QStringLiteral("CodItem"), r.ITCODIGOMTX(i));
                    w.Cierra(c + 4, QStringLiteral("BanLinCodItem"));
                }
                w.Cierra(c, QStringLiteral("BanLinCod"));
            }
            w.Cierra(b + 4, QStringLiteral("BanLinItem"));
        }
    } else {
        w.Abre(b + 4, QStringLiteral("BanLinItem"));
        w.Hoja(b + 8, QStringLiteral("NumLin"), QStringLiteral("1"));
        w.Abre(b + 8, QStringLiteral("BanLinPer"));
        for (int i = 0; i <= ClsCtacliWSFE::RetCodCount; ++i) {
            if (r.RetCod(i).isEmpty() || r.RetRetencion(i) == 0) continue;
            const int c = b + 16;
            w.Abre(b + 12, QStringLiteral("BanLinPerItem"));
            w.Hoja(c, QStringLiteral("ItemCodRet"), E(r.RetCod(i)));
            w.Hoja(c, QStringLiteral("ItemTasaPor"), Monto(TasaRetencion(r.RetRetencion(i), r.RetSujeto(i)), 3));
            // The two names are close but the amounts differ: ItemMonRetPer takes the base subject
            // to withholding and ItemValRetPer the amount withheld. For 30 withheld on 1000 they
            // are 1000 and 30.
            w.Hoja(c, QStringLiteral("ItemMonRetPer"), Monto(r.RetSujeto(i), 2));
            w.Hoja(c, QStringLiteral("ItemValRetPer"), Monto(r.RetRetencion(i), 2));
            w.Cierra(b + 12, QStringLiteral("BanLinPerItem"));
        }
        w.Cierra(b + 8, QStringLiteral("BanLinPer"));
        w.Cierra(b + 4, QStringLiteral("BanLinItem"));
    }
    w.Cierra(b, QStringLiteral("BanLin"));

    if (ordinario) {
        w.Abre(b, QStringLiteral("BanDesRec"));
        // The numbering follows the entries written, so skipped slots leave no gaps, as in the
        // CFE's discounts.
        int n = 0;
        for (int i = 0; i <= 20; ++i) {
            if (r.PIEBONIFICACION(i) == 0) continue;
            w.Abre(b + 4, QStringLiteral("BanDesRecItem"));
            w.Hoja(b + 8, QStringLiteral("DesRecNum"), QString::number(++n));
            w.Hoja(b + 8, QStringLiteral("DesRecTpoMov"), QStringLiteral("D"));
            w.Hoja(b + 8, QStringLiteral("DesRecTpo"), QStringLiteral("1"));
            w.Hoja(b + 8, QStringLiteral("DesRecGlo"), QStringLiteral("Bonificación"));
            w.Hoja(b + 8, QStringLiteral("DesRecVal"), Monto(r.PIEBONIFICACION(i), 2));
            w.Hoja(b + 8, QStringLiteral("DesRecInFac"), E(r.PIEindfact(i)));
            w.Cierra(b + 4, QStringLiteral("BanDesRecItem"));
        }
        w.Cierra(b, QStringLiteral("BanDesRec"));
    }
    // The same condition as for BanForPag with value 1: a voucher due on a later day sends no
    // payment lines, even if the record has some.
    if (ordinario && MismoDia(r.FecEmision, r.FECVENC) && r.MedioPagoCantidadItems() > 0) {
        w.Abre(b, QStringLiteral("BanMedPag"));
        int n = 0;
        for (int i = 0; i <= 20; ++i) {
            if (r.MedioPagoCodigo(i).isEmpty() || r.MedioPagoValor(i) == 0) continue;
            const QString numero = QString::number(++n);
            w.Abre(b + 4, QStringLiteral("BanMedPagItem"));
            w.Hoja(b + 8, QStringLiteral("MedPagNum"), numero);
            w.Hoja(b + 8, QStringLiteral("MedPagCod"), E(r.MedioPagoCodigo(i)));
            w.Hoja(b + 8, QStringLiteral("MedPagGlo"), E(r.MedioPagoDescripcion(i)));
            w.Hoja(b + 8, QStringLiteral("MedPagOrd"), numero);
            w.Hoja(b + 8, QStringLiteral("MedPagVal"), Monto(r.MedioPagoValor(i), 2));
            w.Cierra(b + 4, QStringLiteral("BanMedPagItem"));
        }
        w.Cierra(b, QStringLiteral("BanMedPag"));
    }
    if (ConReferencias(r)) {
        w.Abre(b, QStringLiteral("BanInfRef"));
        int n = 0;
        for (const ReferenciaCFE& ref : v.referencias) {
            w.Abre(b + 4, QStringLiteral("BanInfRefItem"));
            const int c = b + 8;
            w.Hoja(c, QStringLiteral("InfRefNum"), QString::number(++n));
            if (ref.global) {
                w.Hoja(c, QStringLiteral("InfRefInd"), QStringLiteral("1"));
                w.Hoja(c, QStringLiteral("InfRefCFESerRef"), E(ref.serie));
                // The same cut to seven characters as in the CFE, so that a reference names the
                // same number with either provider.
                w.Hoja(c, QStringLiteral("InfRefCFENumRef"), E(ref.numero.right(7)));
                w.Hoja(c, QStringLiteral("InfRefRazRef"), E(ref.razon));
            } else {
                w.Hoja(c, QStringLiteral("InfRefCFERef"), E(ref.tipo));
                w.Hoja(c, QStringLiteral("InfRefCFESerRef"), E(ref.serie));
                w.Hoja(c, QStringLiteral("InfRefCFENumRef"), E(ref.numero.right(7)));
            }
            w.Hoja(c, QStringLiteral("InfRefFchRef"), Fecha(ref.fecha));
            w.Cierra(b + 4, QStringLiteral("BanInfRefItem"));
        }
        w.Cierra(b, QStringLiteral("BanInfRef"));
    }
    w.Linea(16, QStringLiteral("</bandeja>]]>"));
    w.Cierra(12, QStringLiteral("Valor"));
    w.Cierra(8, QStringLiteral("Dato"));
    w.Cierra(4, QStringLiteral("Datos"));
    w.Linea(0, QStringLiteral("</XMLEntrada>"));
}

// The GRABAR message; entrada writes the input structure, escaped whole as
// it is written, on the same buffer.
QString MensajeGFE(qsizetype reserva, const std::function<void(EscritorLineas&)>& entrada)
{
    EscritorLineas w(reserva);
    w.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"") + kNsSoap + QStringLiteral("\" xmlns:gfe=\"GFE_Client\">"));
    w.Linea(0, QStringLiteral("<soapenv:Header/>"));
    w.Abre(3, QStringLiteral("soapenv:Body"));
    w.Abre(7, QStringLiteral("gfe:WSExterno.GRABAR"));
    w.Abre(11, QStringLiteral("gfe:Xmlentrada"));
    w.Linea(14, QString()).Unir();
    // Escaping is on only while the record is written, so that it becomes the text of Xmlentrada:
    // "<bandeja" goes out as "&lt;bandeja". Values already escaped by E are escaped a second time,
    // which is right: reading the envelope undoes one level and reading the record undoes the
    // other.
    w.Escapar(true);
    entrada(w);
    // It has to be off again before the closing tags, or these would become text too and leave the
    // envelope open.
    w.Escapar(false);
    w.Cierra(11, QStringLiteral("gfe:Xmlentrada"));
    w.Cierra(7, QStringLiteral("gfe:WSExterno.GRABAR"));
    w.Cierra(3, QStringLiteral("soapenv:Body"));
    w.Linea(0, QStringLiteral("</soapenv:Envelope>"));
    return w.Texto();
}

} // namespace

QString ArmarMensajeGFE(const ClsCtacliWSFE& r, const ValoresCFE& v)
{
    // Uses the larger space per line, since the markup of the record grows when it is escaped into
    // the envelope.
    return MensajeGFE(Reserva(r, v, kPorLineaGFE), [&](EscritorLineas& w) { EscribirEntradaGFE(w, r, v); });
}

QString ArmarMensajeGFE(const QString& entrada)
{
    // Sends an input structure built beforehand. Blanks around it are dropped, and twice its
    // length is set aside because it is escaped on the way.
    const QString t = entrada.trimmed();
    return MensajeGFE(1024 + 2 * t.size(), [&](EscritorLineas& w) { w.Linea(0, t); });
}

// ================================================================= answers

namespace {

// The code of a text (blanks around it skipped); 0 when the text is
// anything else: "1 rechazado" is no result 1.
qint32 Entero(const QString& texto)
{
    // Since 0 also stands for an unreadable text, a caller that must tell a real 0 from a missing
    // code has to ask CodigoEntero itself, as LeerRespuestaGFE does before it records a refusal.
    qint32 codigo = 0;
    return CodigoEntero(texto, codigo) ? codigo : 0;
}

// Pads to two characters and keeps the last two: 3 gives "03" and 11 gives "11", but 103 would
// also give "03". The full code is therefore passed separately to the message box.
QString DosDigitos(qint32 codigo) { return (QStringLiteral("00") + QString::number(codigo)).right(2); }

// The run-time error of a node read that is not there.
constexpr qint32 kErrorObjeto = 91;

// Answers are read by local names below: a prefix or a default namespace is
// the peer's choice.

bool SoloDigitos(const QString& t)
{
    // Accepts the digits 0 to 9 only; signs, blanks and digits of other scripts fail, and so does
    // an empty text. The conversions to numbers and dates that follow rely on this.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !t.isEmpty();
}

// The DGI's forms: a CAE number of up to 11 digits; a CFE number from 1 to
// 9999999; a series of one or two capital letters; a date of the year,
// month and day (yyyy-mm-dd, or the eight digits alone).
bool CaeDGI(const QString& t) { return SoloDigitos(t) && t.size() <= 11 && t.toLongLong() > 0; }

bool NumeroDGI(const QString& t, QString& numero)
{
    if (!SoloDigitos(t)) return false;
    // Leading zeros are skipped but the last character always stays: "0000123" gives "123", and
    // "000" gives "0", which the next check refuses.
    qsizetype i = 0;
    while (i < t.size() - 1 && t[i] == QLatin1Char('0')) ++i;
    const QString cifras = t.mid(i);
    // The length is tested before the conversion, so toInt sees seven digits at most and cannot
    // overflow. "12345678" is refused for its length. On a failure numero keeps the value it had.
    if (cifras.size() > 7 || cifras.toInt() < 1) return false;
    numero = cifras;
    return true;
}

bool SerieDGI(const QString& t)
{
    // Only the letters A to Z count; lower case, accented letters and digits are refused, and so
    // is an empty series.
    if (t.isEmpty() || t.size() > 2) return false;
    for (QChar c : t)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
    return true;
}

bool FechaDGI(const QString& t, QDate& fecha)
{
    QString d = t;
    // The dash further to the right is removed first, because removing the other one would shift
    // it: "2025-01-31" becomes "2025-0131" and then "20250131". Mixed forms with a single dash do
    // not pass the length check below.
    if (d.size() == 10 && d[4] == QLatin1Char('-') && d[7] == QLatin1Char('-')) d.remove(7, 1).remove(4, 1);
    if (d.size() != 8 || !SoloDigitos(d)) return false;
    // fecha is assigned even when the date does not exist, such as 30 February, so the caller may
    // use it only when the result is true.
    fecha = QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.right(2).toInt());
    return fecha.isValid();
}

// A value of an answer or a request in a reason: quoted, its start only.
QString Muestra(const QString& t)
{
    return QLatin1Char('"') + (t.size() > 40 ? t.left(40) + QStringLiteral("...") : t) + QLatin1Char('"');
}

// The leaves that decide an answer, each read with every copy it has in the
// part that is read: a missing, ambiguous or malformed one stops the
// reading with its reason, and the answer authorises nothing.
class Decisivas {
public:
    // The part of the answer the gate hands; an answer it refuses says why.
    explicit Decisivas(const Identidad::Paso& p) : nodos_(p.nodos)
    {
        // A refusal by the gate leaves its reason set before anything is read. Callers therefore
        // test Motivo() right after building the object and read no value if it holds a text.
        if (!p.Abierto()) No(OtroQueElEnviado(p.veredicto));
    }
    // The one value at the path below the nodes, trimmed ("" when missing or
    // empty); false when its copies differ or one holds markup.
    bool Valor(const QString& ruta, const QString& nodo, QString& texto)
    {
        // A missing value is not a failure here: the result is true with an empty text. Callers
        // that need the value use Requerido, or test for the empty text themselves.
        const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(Copias(ruta));
        texto = l.valor;
        if (!l.Ambigua()) return true;
        return No(QStringLiteral("trae ") + nodo + QStringLiteral(" con más de un valor (") + l.motivo + QLatin1Char(')'));
    }
    // Whether the copies at the path agree (every copy the same text, or
    // none): a text the row keeps is of the answer, never of one copy.
    bool Unico(const QString& ruta, const QString& nodo)
    {
        QString t;
        return Valor(ruta, nodo, t);
    }
    // The text of the first copy at the path read with a default: "" when
    // missing or not a value.
    QString Libre(const QString& ruta) const
    {
        // Neither checks that the copies agree nor sets a reason. The readers below call Unico on
        // the same path first, so that taking the first copy is not a choice between different
        // texts.
        const QList<DocumentoXml::Nodo> c = Copias(ruta);
        return c.isEmpty() ? QString() : c.first().Texto();
    }
    QList<DocumentoXml::Nodo> Copias(const QString& ruta) const
    {
        QList<DocumentoXml::Nodo> r;
        // Copies are gathered across the nodes the gate handed over, so two nodes with one value
        // each count as two copies and must agree.
        for (const DocumentoXml::Nodo& n : nodos_) r += n.Todos(ruta);
        return r;
    }
    // The same, and the value must be there.
    bool Requerido(const QString& ruta, const QString& nodo, QString& texto)
    {
        if (!Valor(ruta, nodo, texto)) return false;
        // No and Forma record the reason and return false, so "condition || No(...)" gives the
        // result and the explanation in one step. The checks that follow use the same form.
        return !texto.isEmpty() || No(QStringLiteral("no trae ") + nodo);
    }
    // A code: an optional sign and digits, nothing else.
    bool Codigo(const QString& ruta, const QString& nodo, qint32& codigo)
    {
        QString t;
        if (!Requerido(ruta, nodo, t)) return false;
        return CodigoEntero(t, codigo) || Forma(nodo, t, QStringLiteral("un código numérico"));
    }
    // The CAE number.
    bool Cae(const QString& ruta, const QString& nodo, QString& cae)
    {
        if (!Requerido(ruta, nodo, cae)) return false;
        return CaeDGI(cae) || Forma(nodo, cae, QStringLiteral("un número de CAE de hasta 11 dígitos"));
    }
    // A value that is not of the form the DGI issues.
    bool Forma(const QString& nodo, const QString& texto, const QString& forma)
    {
        // an answer may bring a value of any length: the reason shows its start
        return No(QStringLiteral("trae ") + nodo + QLatin1Char(' ') + Muestra(texto) + QStringLiteral(", que no es ") + forma);
    }
    bool No(const QString& motivo)
    {
        // The sentence is completed around the reason: "no trae CAE_ID" becomes "La respuesta del
        // proveedor no trae CAE_ID: no autoriza el comprobante." A later failure would replace an
        // earlier one, so readers stop at the first false.
        motivo_ = QStringLiteral("La respuesta del proveedor ") + motivo + QStringLiteral(": no autoriza el comprobante.");
        return false;
    }
    const QString& Motivo() const { return motivo_; }

private:
    // Paths given to the methods start below these nodes and not at the root of the answer.
    QList<DocumentoXml::Nodo> nodos_;
    // Empty for as long as nothing has failed, which is what the callers test.
    QString motivo_;
};

// The number, series and due date of an acceptance, in the DGI's forms; the
// number and series only when the provider numbers the voucher, the due
// date (when given) not before the voucher. numero comes back without its
// leading zeros, vencimiento as the eight digits.
bool DatosDGI(Decisivas& l, const ClsCtacliWSFE& r, const QString& rutaSerie, const QString& nodoSerie,
              const QString& rutaNumero, const QString& nodoNumero, const QString& rutaVencimiento,
              const QString& nodoVencimiento, QString& serie, QString& numero, QString& vencimiento)
{
    QString n;
    // The three values are read before any of them is judged, so conflicting copies stop the
    // answer even for a voucher that came numbered and will not use the number. In that case
    // numero stays empty, and GuardarResultadosCFE ignores it because the record has its own.
    if (!l.Valor(rutaSerie, nodoSerie, serie) || !l.Valor(rutaNumero, nodoNumero, n) ||
        !l.Valor(rutaVencimiento, nodoVencimiento, vencimiento))
        return false;
    // a voucher that came numbered keeps its number: the provider's is not read
    if (r.NROREAL.isEmpty()) {
        if (n.isEmpty()) return l.No(QStringLiteral("no trae ") + nodoNumero);
        if (!NumeroDGI(n, numero)) return l.Forma(nodoNumero, n, QStringLiteral("un número de CFE de 1 a 9999999"));
        if (serie.isEmpty()) return l.No(QStringLiteral("no trae ") + nodoSerie);
        if (!SerieDGI(serie)) return l.Forma(nodoSerie, serie, QStringLiteral("una serie de una o dos letras mayúsculas"));
        // a number cut to fit would be another voucher's: refused whole
        if (!CabeNumero(serie, numero))
            return l.No(QStringLiteral("trae la serie ") + serie + QStringLiteral(" y el número ") + n +
                        QStringLiteral(", que no caben en los 8 caracteres de serie y número del comprobante"));
    }
    // A missing due date is accepted and stays empty; GuardarResultadosCFE then leaves the
    // record's date as it was.
    if (vencimiento.isEmpty()) return true;
    QDate fecha;
    if (!FechaDGI(vencimiento, fecha))
        return l.Forma(nodoVencimiento, vencimiento, QStringLiteral("una fecha válida"));
    // A due date on the day of issue is accepted, and only an earlier one is refused: for a
    // voucher of 10 March, 9 March fails. Without an issue date there is nothing to compare, and
    // the check is skipped.
    if (r.FecEmision != 0 && fecha < Vb::DesdeOle(r.FecEmision))
        return l.No(QStringLiteral("trae ") + nodoVencimiento + QStringLiteral(" ") + vencimiento +
                    QStringLiteral(", anterior a la fecha del comprobante (") +
                    Vb::DesdeOle(r.FecEmision).toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')'));
    // Both accepted forms leave here as eight digits, so "2025-01-31" becomes "20250131", the one
    // form GuardarResultadosCFE then hands to FechaDeMascara.
    vencimiento = fecha.toString(QStringLiteral("yyyyMMdd"));
    return true;
}

// GFE's return structure below its Xmlretorno (the node the gate hands).
const QString kRetornoGFE = QStringLiteral("XMLRetorno/");

// The security code of a GFE answer: the first six characters of its
// hashcfe, at any depth of the return structure.
QString HashGFE(const Decisivas& l) { return l.Libre(kRetornoGFE + QStringLiteral("/hashcfe")).left(6).trimmed(); }

// What a GFE query sent that its answer names: the document code, the
// CFE's type and issuer (Identidad::Op::GFEConsultar).
QStringList EnviadoConsultaGFE(qint32 id, const QString& tipo)
{
    // The values carry no names, so their position in the list is what tells Identidad which one
    // is which. A value added or moved here needs the same change in the list of the operation
    // there.
    return {CodigoDocumento(id), tipo, ParametrosEmpresa.CuitNumerico};
}
// GRABAR's answer names the voucher too: its receiver (either field) and
// date (Identidad::Op::GFEEnviar).
QStringList EnviadoGFE(qint32 id, const QString& tipo, const ClsCtacliWSFE& r)
{
    // The receiver goes in twice because the answer may name it in the national or in the foreign
    // field, and each has its own position. The date is put in the CFE's form so that it can match
    // the one in the returned document.
    return EnviadoConsultaGFE(id, tipo) << r.CUIT << r.CUIT << Fecha(r.FecEmision);
}
QStringList EnviadoUCFE(qint32 id, const QString& tipo)
{
    // The order differs from GFE's list: here the type comes first and the document code second.
    return {tipo, CodigoDocumento(id), ParametrosEmpresa.WSCodigoComercio, ParametrosEmpresa.WSCodigoTerminal};
}
QString Detalle(const ClsCtacliWSFE& r)
{
    return CRLF + CRLF + QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF + QStringLiteral("Razón Social = ") +
           r.RAZONSOCIALREAL() + CRLF + QStringLiteral("Comprobante = ") + RutinasZebrio::FormatoNroComprobante(r.NROREAL) +
           CRLF + QStringLiteral("Codigo = ") + r.CODIGO;
}

// d: the answer as it was loaded (not parsed again for the dump)
void Volcar(const ContextoRespuesta& c, const DocumentoXml::Documento& d, const QString& respuesta)
{
    // The files are named after the row, for example WSFEEnv12 and WSFEResp12, so a later dump for
    // the same row uses the same names. The names are joined directly to CarpetaEmpresa, which
    // must bring its own separator.
    const QString id = QString::number(c.id);
    AFIPWS::GuardarArchivoXML(c.xmlEnviado, ConstantesInicio::CarpetaEmpresa + QStringLiteral("WSFEEnv") + id);
    AFIPWS::GuardarArchivoXML(&d, respuesta, ConstantesInicio::CarpetaEmpresa + QStringLiteral("WSFEResp") + id);
}

// A file step that failed after the provider accepted: the CFE stands and
// must not be issued twice, so it is a warning and the row keeps the error.
void AvisoArchivo(ResultadoCFE& res, qint32 numero, const QString& que, const QString& descripcion)
{
    // aceptado and RESULTADO are left as they are, so the voucher stays accepted with an error
    // noted beside it. If two file steps fail, the row keeps the error of the second.
    res.CODIGOERROR = numero;
    res.DESCRIPCIONERROR = descripcion;
    Interfaz::MsgBox(QStringLiteral("El CFE fue aceptado, pero no se pudo guardar ") + que + QLatin1Char('.') + CRLF + CRLF +
                         QStringLiteral("Descripción: ") + descripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                         QString::number(numero),
                     Interfaz::vbExclamation, QStringLiteral("Error al Solicitar CFE"));
    Interfaz::DoEvents();
}

// An answer without a leaf the reading needs, with two values of one, or
// with one that is not of the DGI's form is no authorisation: the run-time
// error path (dumps, the box, the row "E" with the reason), never an
// acceptance with a number and CAE made up of nothing.
bool NoAutoriza(const ContextoRespuesta& c, const DocumentoXml::Documento& d, const QString& respuesta, ResultadoCFE& res,
                const QString& motivo)
{
    // The reading may already have stored a code and an "Ok" before it found the fault; both are
    // cleared so that the row shows no trace of success. The record is not even passed in, so the
    // voucher stays unchanged. The result is always false, so that callers can return it directly.
    res.aceptado = false;
    res.RESULTADO = QStringLiteral("E");
    res.CodigoRespuesta.clear();
    res.MENSAJERESPUESTA.clear();
    res.CODIGOERROR = kErrorObjeto;
    res.DESCRIPCIONERROR = motivo;
    Volcar(c, d, respuesta);
    MostrarErrorSolicitarCFE(res.CODIGOERROR, res.DESCRIPCIONERROR);
    return false;
}

void Rechazo(ClsCtacliWSFE& r, const ContextoRespuesta& c, const DocumentoXml::Documento& d, const QString& respuesta, qint32 codigo,
             const QString& mensaje, const QString& asunto)
{
    // The files are written before the boxes are shown, so they exist whatever the user does next.
    // The result of the row is not set here: the caller decides first whether the code really
    // refuses the CFE.
    Volcar(c, d, respuesta);
    MostrarRechazoCFE(r, codigo, mensaje);
    OfrecerErrorCFE(r, asunto, c.xmlEnviado, respuesta);
}

// Results of an acceptance into the record, then the answer file.
void Aceptacion(ClsCtacliWSFE& r, const ContextoRespuesta& c, ResultadoCFE& res, const QString& serie,
                const QString& numero, const QString& cae, const QString& vencimiento, const QString& seguridad,
                const QString& respuesta)
{
    res.aceptado = true;
    res.RESULTADO = QStringLiteral("A");
    // The caller must have set res.Estado before, since it is copied to the record here. A false
    // means only that the answer file was not written; the acceptance stands, and it becomes a
    // warning.
    if (!GuardarResultadosCFE(r, serie, numero, cae, vencimiento, seguridad, res.Estado, c.clase, respuesta))
        AvisoArchivo(res, 75, QStringLiteral("el XML de la respuesta"),
                     QStringLiteral("No se pudo escribir el archivo en ") + r.DirectorioImagen);
    // The number and the due date are read back from the record, so these lines must follow
    // GuardarResultadosCFE. Before it, a voucher numbered by the provider would still have an
    // empty NROREAL.
    res.COMPROBANTE = r.NROREAL;
    res.CAE = cae;
    res.VENCIMIENTOCAE = r.VTOCAI;
    res.CODIGOSEGURIDAD = seguridad;
}

} // namespace

QString OtroQueElEnviado(const Identidad::Veredicto& v)
{
    // An empty text means that no difference was found. Otherwise the three causes are told apart
    // in this order: several values, no value, and a value different from the one sent.
    if (!v.Otro()) return {};
    if (v.varios) return QStringLiteral("trae ") + v.campo + QStringLiteral(" con más de un valor (") + v.recibido + QLatin1Char(')');
    if (v.falta) return QStringLiteral("no trae ") + v.campo;
    return QStringLiteral("trae ") + v.campo + QLatin1Char(' ') + Muestra(v.recibido) + QStringLiteral(" y se envió ") +
           Muestra(v.enviado);
}

Identidad::Paso PasoCFE(const DocumentoXml::Documento& d, qint32 id, const QString& tipo, const ClsCtacliWSFE* r, QString& otro)
{
    // One provider name selects UCFE and any other setting is treated as GFE. For GFE, a record
    // means the answer to a sending, with receiver and date compared too, and a null pointer means
    // the answer to a query. UCFE compares the same values either way and does not use r.
    const bool ucfe = ParametrosEmpresa.WSProveedor == QLatin1String("Uruware");
    const Identidad::Paso p = ucfe ? Identidad::Revisar(Identidad::Op::UCFEEnviar, d, EnviadoUCFE(id, tipo))
                              : r  ? Identidad::Revisar(Identidad::Op::GFEEnviar, d, EnviadoGFE(id, tipo, *r))
                                   : Identidad::Revisar(Identidad::Op::GFEConsultar, d, EnviadoConsultaGFE(id, tipo));
    // Cleared first, so a text left from an earlier call cannot pass for a refusal; after the call
    // otro is empty exactly when the step is open.
    otro.clear();
    if (!p.Abierto())
        otro = QStringLiteral("La respuesta del proveedor ") + OtroQueElEnviado(p.veredicto) +
               QStringLiteral(": no es del comprobante consultado.");
    return p;
}

bool CabeNumero(const QString& serie, const QString& numero)
{
    // Leading zeros do not count, since they can be dropped without changing the number. "A" with
    // "0001234567" takes 1 + 7 = 8 and fits, while "AB" with "1234567" takes 9 and does not.
    qsizetype i = 0;
    while (i < numero.size() - 1 && numero[i] == QLatin1Char('0')) ++i;
    return serie.size() + numero.size() - i <= 8;
}

QString NumeroProveedor(const QString& sucursal, const QString& serie, const QString& numero)
{
    // A number that does not fit gives an empty text and not a shortened number, which would name
    // another voucher.
    if (!CabeNumero(serie, numero)) return {};
    const int largo = qMax(0, 8 - int(serie.size()));
    // The number fills what the series leaves of the eight characters: "A" and "123" leave seven,
    // so the result is the branch followed by "A0000123". Surplus zeros in front are cut here, and
    // the check above makes sure that no other digit is.
    return sucursal + serie + (QStringLiteral("00000000") + numero).right(largo);
}

namespace {

// The PDF path GFE names in its representacionimpresa, accepted only when it
// is a regular file inside carpeta; "" otherwise (rechazada: a path was
// named but refused).
QString RutaPDFGFE(const Decisivas& l, const QString& carpeta, bool* rechazada)
{
    // Reset first, so that after the call an empty path with rechazada false means that none was
    // named, and with true that one was named and not accepted.
    if (rechazada) *rechazada = false;
    // at any depth of the return structure
    QString ruta = l.Libre(kRetornoGFE + QStringLiteral("/representacionimpresa")).trimmed();
    if (ruta.isEmpty()) return {};
    // The path may come with Windows separators; both paths are brought to "/" so that they can be
    // compared.
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString dir = carpeta.trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // only a regular file inside the folder the request named
    const QFileInfo archivo(ruta);
    // Canonical paths have links and ".." resolved, and are empty when the folder or file does not
    // exist. An empty base or real therefore means no match, and a blank folder in the record
    // accepts no path.
    const QString base = dir.isEmpty() ? QString() : QDir(dir).canonicalPath();
    const QString real = archivo.canonicalFilePath();
    // The "/" added to the base matters: without it a file in "/pdf2" would count as being inside
    // "/pdf".
    const bool dentro = !base.isEmpty() && !real.isEmpty() && archivo.isFile() && !archivo.isSymLink() &&
                        real.startsWith(base + QLatin1Char('/'));
    if (!dentro) {
        if (rechazada) *rechazada = true;
        return {};
    }
    // Returns the resolved path, the one that was compared, and not the text of the answer.
    return real;
}

} // namespace

bool GuardarResultadosCFE(ClsCtacliWSFE& r, const QString& serie, const QString& numero, const QString& cae,
                          const QString& vencimiento, const QString& codigoSeguridad, const QString& estado,
                          const QString& clase, const QString& respuesta)
{
    // A number already in the record is never replaced; series and number count only when the
    // provider was to assign them.
    if (r.NROREAL.isEmpty()) r.NROREAL = NumeroProveedor(r.SUCURSALEMISION, serie, numero);
    r.Cai = cae;
    // The eight digits prepared by DatosDGI are turned into a date here; an empty text keeps the
    // date the record had.
    if (!vencimiento.isEmpty()) r.VTOCAI = RutinasGenerales::FechaDeMascara(vencimiento, QStringLiteral("A"));
    r.CODIGOSEGURIDAD = codigoSeguridad;
    r.EstadoFisco = estado;
    // Having nothing to write is a success: with saving turned off or no folder given, the result
    // is true. A false can come only from GuardarXML, and by then the record already holds its new
    // values.
    if (ParametrosEmpresa.WSGuardarXML != QLatin1String("S") || r.DirectorioImagen.trimmed().isEmpty()) return true;
    return r.GuardarXML(respuesta, clase, RutinasGenerales::LetraRemitos);
}

bool LeerRespuestaGFE(ClsCtacliWSFE& r, const ContextoRespuesta& c, const QString& respuesta, ResultadoCFE& res)
{
    DocumentoXml::Documento d;
    // The text is parsed once and passed along with the document, because the raw answer is still
    // needed for the dumps and for XMLDEVUELTO.
    d.Cargar(respuesta);
    return LeerRespuestaGFE(r, c, d, respuesta, res);
}

bool LeerRespuestaGFE(ClsCtacliWSFE& r, const ContextoRespuesta& c, const DocumentoXml::Documento& d, const QString& respuesta,
                      ResultadoCFE& res)
{
    // Set before the first check, so that the early exits also leave the answer received and the
    // voucher's number in the result.
    res.aceptado = false;
    res.XMLDEVUELTO = respuesta;
    res.COMPROBANTE = r.NROREAL;
    // an acceptance counts only for the voucher sent: GFE's document code,
    // and the type, issuer, receiver and date of the CFE it returns; an
    // answer about another voucher decides nothing of ours, not even a
    // refusal. The answer of the reprocess check's query (a state found)
    // names the request as a query's does: its CFE's data were compared then.
    Decisivas l(c.estadoReproceso != 0
                    ? Identidad::Revisar(Identidad::Op::GFEConsultar, d, EnviadoConsultaGFE(c.id, c.tipo))
                    : Identidad::Revisar(Identidad::Op::GFEEnviar, d, EnviadoGFE(c.id, c.tipo, r)));
    if (!l.Motivo().isEmpty()) return NoAutoriza(c, d, respuesta, res, l.Motivo());
    const QString& ruta = kRetornoGFE;
    // without a result of 1 (also without one at all) it is a rejection
    QString resultado;
    if (!l.Valor(ruta + QStringLiteral("Resultado"), QStringLiteral("Resultado"), resultado))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    // A missing or unreadable Resultado gives 0, so it takes the rejection path below with "00" as
    // its code.
    const qint32 codigo = Entero(resultado);
    res.CodigoRespuesta = DosDigitos(codigo);
    res.MENSAJERESPUESTA = QStringLiteral("Ok");
    if (codigo != 1) {
        if (!l.Unico(ruta + QStringLiteral("Descripcion"), QStringLiteral("Descripcion")))
            return NoAutoriza(c, d, respuesta, res, l.Motivo());
        // a result code refuses the CFE sent under this document code;
        // without one nothing says what GFE holds, nor after GFE said it
        // holds the CFE under it (the error is the code taken): the row
        // stays to be asked about
        qint32 dado = 0;
        // The text is read again because codigo cannot tell a real 0 from an unreadable value. A
        // "5" marks the row "R" unless GFE is known to hold the CFE; an empty text leaves
        // RESULTADO as it was.
        if (CodigoEntero(resultado, dado) && !c.tenidoPorGFE) res.RESULTADO = QStringLiteral("R");
        res.MENSAJERESPUESTA = l.Libre(ruta + QStringLiteral("Descripcion"));
        Rechazo(r, c, d, respuesta, codigo, res.MENSAJERESPUESTA, QStringLiteral("Respuesta de GFE"));
        return false;
    }
    // The constant already ends in "/", so the path holds "//" and finds the CFE at any depth
    // below XMLRetorno; c.nodo is the element of the voucher's kind inside it.
    const QString raiz = kRetornoGFE + QStringLiteral("/CFE/") + c.nodo;
    QString cae, serie, numero, vencimiento;
    // Tested on its own so that the reason says the whole CFE is missing; otherwise the checks
    // below would blame the CAE number.
    if (l.Copias(raiz).isEmpty()) {
        l.No(QStringLiteral("no trae CFE"));
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    }
    if (!l.Cae(raiz + QStringLiteral("/CAEData/CAE_ID"), QStringLiteral("CAE_ID"), cae) ||
        !DatosDGI(l, r, raiz + QStringLiteral("/Encabezado/IdDoc/Serie"), QStringLiteral("Serie"),
                  raiz + QStringLiteral("/Encabezado/IdDoc/Nro"), QStringLiteral("Nro"), raiz + QStringLiteral("/CAEData/FecVenc"),
                  QStringLiteral("FecVenc"), serie, numero, vencimiento))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    // what the voucher carries of the answer: one value in every copy
    if (!l.Unico(kRetornoGFE + QStringLiteral("/hashcfe"), QStringLiteral("hashcfe")) ||
        !l.Unico(kRetornoGFE + QStringLiteral("/representacionimpresa"), QStringLiteral("representacionimpresa")))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    // Must be set before Aceptacion, which copies it to the record. A state found by the reprocess
    // check is kept in two digits, so 5 gives "05"; otherwise an acceptance is stored as "03".
    res.Estado = c.estadoReproceso != 0 ? DosDigitos(c.estadoReproceso) : QStringLiteral("03");
    if (c.filaAnterior) res.REPROCESO = QStringLiteral("S");
    Aceptacion(r, c, res, serie, numero, cae, vencimiento, HashGFE(l), respuesta);
    // The conditions under which the record asked GFE for a PDF, so no file is looked for when
    // none was requested.
    if (ParametrosEmpresa.WSDelegarEnvioPDF == QLatin1String("S") && c.tipo.startsWith(QLatin1Char('1'))) {
        bool rechazada = false;
        const QString pdf = RutaPDFGFE(l, r.DirectorioImagen, &rechazada);
        // There are three outcomes: a path that was refused and a file that could not be moved
        // both give a warning, while an answer that names no PDF passes silently.
        if (rechazada)
            AvisoArchivo(res, 53, QStringLiteral("el PDF del comprobante"),
                         QStringLiteral("El PDF indicado por el proveedor no es un archivo de la carpeta ") +
                             r.DirectorioImagen);
        else if (!pdf.isEmpty() && !r.GuardarPDF(pdf, c.clase, RutinasGenerales::LetraRemitos))
            AvisoArchivo(res, 75, QStringLiteral("el PDF del comprobante"),
                         QStringLiteral("No se pudo mover el archivo ") + pdf);
    }
    // Still true after a PDF warning, because the CFE has been accepted and only the file is
    // lacking.
    return true;
}

bool LeerRespuestaUCFE(ClsCtacliWSFE& r, const ContextoRespuesta& c, const QString& respuesta, ResultadoCFE& res)
{
    DocumentoXml::Documento d;
    d.Cargar(respuesta);
    return LeerRespuestaUCFE(r, c, d, respuesta, res);
}

bool LeerRespuestaUCFE(ClsCtacliWSFE& r, const ContextoRespuesta& c, const DocumentoXml::Documento& d, const QString& respuesta,
                       ResultadoCFE& res)
{
    res.aceptado = false;
    res.XMLDEVUELTO = respuesta;
    res.COMPROBANTE = r.NROREAL;
    // the same of UCFE's answer: type, document code, company and terminal
    Decisivas l(Identidad::Revisar(Identidad::Op::UCFEEnviar, d, EnviadoUCFE(c.id, c.tipo)));
    if (!l.Motivo().isEmpty()) return NoAutoriza(c, d, respuesta, res, l.Motivo());
    // below InvokeResult, the node the gate hands
    const QString ruta;
    // without its codes an answer (a notice, a page of the provider's) says
    // nothing about the CFE
    qint32 error = 0;
    // Unlike GFE's Resultado, a missing or malformed code here is not a rejection but an
    // unreadable answer, and it ends in NoAutoriza with the row marked "E".
    if (!l.Codigo(ruta + QStringLiteral("ErrorCode"), QStringLiteral("ErrorCode"), error))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    res.CodigoRespuesta = DosDigitos(error);
    res.MENSAJERESPUESTA = QStringLiteral("Ok");
    // An error at this level sets no RESULTADO: the message failed, and nothing was decided about
    // the CFE itself. Only CodRta further down can mark the row "R".
    if (error != 0) {
        if (!l.Unico(ruta + QStringLiteral("ErrorMessage"), QStringLiteral("ErrorMessage")))
            return NoAutoriza(c, d, respuesta, res, l.Motivo());
        res.MENSAJERESPUESTA = l.Libre(ruta + QStringLiteral("ErrorMessage"));
        Rechazo(r, c, d, respuesta, error, res.MENSAJERESPUESTA, QStringLiteral("Respuesta de UCFE"));
        return false;
    }
    const QString resp = ruta + QStringLiteral("Resp/");
    qint32 codigo = 0;
    if (!l.Codigo(resp + QStringLiteral("CodRta"), QStringLiteral("CodRta"), codigo))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    // Replaces the "00" left by ErrorCode: from here on the code shown is the one given for the
    // voucher.
    res.CodigoRespuesta = DosDigitos(codigo);
    // Both 0 and 11 go on as an acceptance, and res.Estado later keeps which one it was, "00" or
    // "11". Other codes end here, with or without the mark "R".
    if (codigo != 0 && codigo != 11) {
        if (!l.Unico(resp + QStringLiteral("MensajeRta"), QStringLiteral("MensajeRta")))
            return NoAutoriza(c, d, respuesta, res, l.Motivo());
        // a code that says nothing of the CFE leaves the row to be asked about
        if (RechazaUCFE(codigo)) res.RESULTADO = QStringLiteral("R");
        res.MENSAJERESPUESTA = l.Libre(resp + QStringLiteral("MensajeRta"));
        Rechazo(r, c, d, respuesta, codigo, res.MENSAJERESPUESTA, QStringLiteral("Respuesta de UCFE"));
        return false;
    }
    // an acceptance names the CAE, and the number when the provider gives it
    QString cae, serie, numero, vencimiento;
    // Nothing has been written to the record up to this point, so a missing or malformed value
    // leaves the voucher as it was.
    if (!l.Cae(resp + QStringLiteral("IdCae"), QStringLiteral("IdCae"), cae) ||
        !DatosDGI(l, r, resp + QStringLiteral("Serie"), QStringLiteral("Serie"), resp + QStringLiteral("NumeroCfe"),
                  QStringLiteral("NumeroCfe"), resp + QStringLiteral("VencimientoCae"), QStringLiteral("VencimientoCae"), serie,
                  numero, vencimiento))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    // what the voucher carries of the answer: one value in every copy
    if (!l.Unico(resp + QStringLiteral("CodigoSeguridad"), QStringLiteral("CodigoSeguridad")) ||
        !l.Unico(resp + QStringLiteral("ImagenQr"), QStringLiteral("ImagenQr")))
        return NoAutoriza(c, d, respuesta, res, l.Motivo());
    res.Estado = res.CodigoRespuesta;
    if (c.filaAnterior && (c.resultadoReproceso == 0 || c.resultadoReproceso == 11)) res.REPROCESO = QStringLiteral("S");
    // Read from the parsed document, which still holds the image; only the text copy is emptied on
    // the next line.
    const QString qr = l.Libre(resp + QStringLiteral("ImagenQr"));
    // the image stays out of the stored answer
    res.XMLDEVUELTO = VaciarElementoXML(QStringLiteral("ImagenQr"), respuesta);
    // Takes the text without the image, so the saved answer file matches what the row keeps.
    Aceptacion(r, c, res, serie, numero, cae, vencimiento, l.Libre(resp + QStringLiteral("CodigoSeguridad")),
               res.XMLDEVUELTO);
    if (c.tipo.startsWith(QLatin1Char('1'))) {
        QByteArray imagen;
        // Inside this block numero is the error number of the decoding and hides the voucher
        // number of the same name declared above.
        qint32 numero = 0;
        QString descripcion;
        // Decoding reports its own number and description, and a failed write gets a fixed one. In
        // both cases it is only a warning, and the acceptance already stored remains.
        if (!EncriptaBarras::Base64Decode(qr, imagen, numero, descripcion))
            AvisoArchivo(res, numero, QStringLiteral("la imagen QR"), descripcion);
        else if (!r.GuardarQR(imagen, c.clase, RutinasGenerales::LetraRemitos))
            AvisoArchivo(res, 75, QStringLiteral("la imagen QR"),
                         QStringLiteral("No se pudo escribir el archivo en ") + r.DirectorioImagen);
    }
    return true;
}

void MostrarRechazoCFE(const ClsCtacliWSFE& r, qint32 codigo, const QString& mensaje)
{
    // Shows the code in full and not in two digits, so a longer code can still be read here when
    // CodigoRespuesta kept only its last two.
    Interfaz::MsgBox(QStringLiteral("       ¡¡¡ Respuesta con Error !!!") + CRLF + CRLF + QStringLiteral("Código de error = ") +
                         QString::number(codigo) + CRLF + CRLF + QStringLiteral("Descripción = ") + mensaje + CRLF + CRLF +
                         QStringLiteral("Cliente = ") + r.NROREALCLI + CRLF + QStringLiteral("Razón Social = ") +
                         r.RAZONSOCIALREAL(),
                     Interfaz::vbCritical, QStringLiteral("Respuesta con Error"));
    Interfaz::DoEvents();
}

void OfrecerErrorCFE(const ClsCtacliWSFE& r, const QString& asunto, const QString& xmlEnviado, const QString& respuesta)
{
    // The details of the customer and the voucher are added from the record, so the mail can be
    // understood without opening the two XML texts.
    AFIPWS::EnviarErrorPorEmail(asunto, xmlEnviado, respuesta, Detalle(r));
}

void MostrarErrorSolicitarCFE(qint32 numero, const QString& descripcion)
{
    // NoAutoriza reports through this box, which has the critical icon because the voucher is left
    // without authorisation. AvisoArchivo uses the same title with a milder icon for a CFE that
    // was accepted.
    Interfaz::MsgBox(QStringLiteral("Descripción: ") + descripcion + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                         QString::number(numero),
                     Interfaz::vbCritical, QStringLiteral("Error al Solicitar CFE"));
    Interfaz::DoEvents();
}

} // namespace DGIWS
