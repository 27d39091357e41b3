/*
 * Turns a customer voucher and its rate grids into one transfer record, sends it to the
 * authorisation service that country, letter and company settings call for, and copies the answer
 * back into the voucher. ArmaWSFEDiferenciaCambio drives the run: Comunes fills what the routes
 * share, one route function then adds amounts and lines or replaces shared values, and Llamar runs
 * the slot taken from the Emisores table. The results reach the voucher after a successful call,
 * not before. The slots must be filled before the first dispatch, because an empty one ends it
 * with a message.
 */
#include "einvoice/py_uy/RutinasPelvor.h"

#include "codes/RutinasZebrioIdentificadores.h"
#include "codes/RutinasZebrioTablas.h"
#include "data/Conexiones.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/RutinasZebrioWSFE.h"
#include "platform/Interfaz.h"
#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtaclicomp.h"

#include <QStringList>

namespace RutinasPelvor {

using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

// Hands out the one live table by reference, so a slot assigned at start-up is seen by every later
// dispatch. The local static is built on the first call, which keeps registration independent of
// the order in which other globals are initialised.
TablaEmisores& Emisores()
{
    static TablaEmisores t;
    return t;
}

QString EmisorElegido(const QString& pais, const QString& letra)
{
    // exact comparisons, in this order; every other country is Argentine
    if (pais == QLatin1String("U")) return QStringLiteral("SolicitarCFE");
    if (pais == QLatin1String("P")) return QStringLiteral("EnviarDE");
    // The export letters are tested before the two settings, so a voucher with letter "E" goes to
    // SolicitarCAEWSFEX even when WSRGFE is "2904".
    if (letra == QLatin1String("E") || letra == QLatin1String("Z")) return QStringLiteral("SolicitarCAEWSFEX");
    if (ParametrosEmpresa.WSRGFE == QLatin1String("2904")) return QStringLiteral("SolicitarCAEWSMTXCA");
    if (ParametrosEmpresa.WSVersionXML == QLatin1String("1")) return QStringLiteral("SolicitarCAEWSFEv1");
    return QStringLiteral("SolicitarCAEWSFE");
}

namespace {

// Grid cells are text, so amounts are converted on each read. In the rate grids column 0 is the
// rate code, 1 the rate, 2 the taxed base, 3 the non-taxed amount, 4 the VAT, 5 a second VAT
// amount and 6 the exempt amount.
double Celda(const TablaTexto& g, int fila, int columna) { return ValorNumerico(g(fila, columna)); }

// The concept split into lines, at least three.
QStringList LineasDescripcion(const QString& concepto)
{
    // Splits at CR LF pairs; a lone line feed stays inside its line. An empty concept gives three
    // empty lines, and one of five lines keeps all five.
    QStringList l = concepto.split(QStringLiteral("\r\n"));
    while (l.size() < 3) l << QString();
    return l;
}

bool Llamar(const Emisor& emisor, const QString& nombre, ClsCtacliWSFE& r)
{
    // Calling an empty std::function would throw, so a missing slot becomes a message and a plain
    // refusal that the caller handles like a rejected voucher.
    if (!emisor) {
        Interfaz::MsgBox(QStringLiteral("No está disponible el servicio de autorización ") + nombre
                             + QStringLiteral(" en este programa."),
                         Interfaz::vbCritical, QStringLiteral("Autorización Electrónica"));
        return false;
    }
    return emisor(r);
}

// Must name the same letters as the export test in EmisorElegido; the Paraguayan and Uruguayan
// fillers use this one to decide whether export data go into the record.
bool EsExportacion(const QString& letra) { return letra == QLatin1String("E") || letra == QLatin1String("Z"); }

// Runs before the route functions, which rely on it: Domestico reads IMPUESTOAFIP and LETRA from
// the record, and several routes overwrite the address, currency or applied-voucher fields set
// here.
void Comunes(ClsCtacliWSFE& r, ClsCtaclicomp& c, ClsClientes& cli, ClsCtaclicomp& aplicado)
{
    r.DirectorioImagen = ConstantesInicio::CarpetaImagenes;
    r.Cliente = c.Cliente();
    r.PERSONA = cli.PERSONA();
    r.EXTERIOR = cli.EXTERIOR();
    r.NROREALCLI = c.NROREALCLI();
    r.LETRA = c.LETRA();
    r.NROREAL = c.NROREAL();
    r.FecEmision = c.FecEmision();
    r.FECVENC = c.FECVENC();
    r.CODIGO = c.CODIGO();
    r.CUIT = c.CUIT();
    r.CODIGOCUIT = cli.CODIGOCUIT();
    r.IMPUESTO = cli.IMPUESTO();
    r.IMPUESTOAFIP = RutinasZebrio::CodigoAfipCondicionIva(QStringLiteral("C"), cli.IMPUESTO());
    r.Cotizacion = c.Cotizacion();
    r.SetConcepto(c.TIPOFACTURACION());
    // The description is looked up with the value held by the record, so SetConcepto has to come
    // first; the reason code and its description below follow the same order.
    r.ConceptoDescripcion = RutinasZebrio::DescripcionTipoOperacion(QStringLiteral("C"), r.Concepto());
    r.MOTEMISION = c.MOTEMISION();
    r.MOTEMISIONDESC = RutinasZebrio::DescripcionMotivoNota(r.MOTEMISION);
    // Vb::Mid counts from 1, so this is the 19th character of the tax-condition row.
    r.LETRAIVA = Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI021C") + cli.IMPUESTO()), 19, 1).trimmed();
    r.SetRAZONSOCIAL(cli.RAZONSOC());
    r.SetDOMICILIO(cli.DIRECCION());
    r.SetLOCALIDAD(cli.LOCALIDAD());
    r.CODPOSTAL = cli.CODPOSTAL();
    r.PROVINCIA = cli.PROVINCIA();
    r.TELEFONO = cli.TELEFONOS();
    r.CodPais = cli.CodPais();
    r.SetDOMENT(cli.DIREENT());
    r.SetLOCENT(cli.LOCENT());
    r.CPOENT = cli.CPOENT();
    r.PROVENT = cli.PROENT();
    r.PAISENT = cli.PAISENT();
    r.GLNENT = cli.GLNENT();
    r.SetCONDVENTA(Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI081") + c.CONDCOMPRA()), 1, 30).trimmed());
    r.REFERENCIA = c.REFERENCIA();
    // Here the applied voucher counts only when it carries an authorisation code. Uruguay and
    // Paraguay test its number instead and fill these same fields again, so they also take one
    // without a code.
    if (!aplicado.Cai().isEmpty()) {
        r.APLICADO = aplicado.NROREAL();
        r.CODAPLICADO = aplicado.CODIGO();
        r.FiscalAplicado = aplicado.FISCAL();
        r.LETRAAPLICADO = aplicado.LETRA();
        r.EMISAPLICADO = aplicado.FecEmision();
        r.RAZONAPLICADO.clear();
    }
}

void ExportacionArgentina(ClsCtacliWSFE& r, ClsCtaclicomp& c, ClsClientes& cli)
{
    r.IDIOMACOMP = cli.IDIOMACOMP();
    r.IDTRIBUTARIA1 = cli.IDTRIBUTARIA1();
    r.IDTRIBUTARIA2 = cli.IDTRIBUTARIA2();
    r.MONEDAEXPORTACION = c.MONEDAORIG() != QLatin1String("L") ? cli.MONEDAEXPORTACION() : QStringLiteral("PES");
    r.Despacho = c.Despacho();
    r.INCOTERMS = c.INCOTERMS();
    r.TIPOEXPORTACION = c.TIPOEXPORTACION();
    r.VIAEXPORTACION = c.VIAEXPORTACION();
    // Replaces the address from Comunes with one line made of address, postal code, locality and
    // the first 20 characters of the province row. Parts are trimmed and joined by single blanks;
    // an empty part still leaves its blank.
    r.SetDOMICILIO(cli.DIRECCION().trimmed() + QLatin1Char(' ') + cli.CODPOSTAL().trimmed() + QLatin1Char(' ')
                   + cli.LOCALIDAD().trimmed() + QLatin1Char(' ')
                   + Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI031") + cli.PROVINCIA()), 1, 20).trimmed());
    const double total = c.MONEDAORIG() == QLatin1String("E") ? c.TOTALME() : c.TOTALML();
    r.TOTALML = total;
    const QStringList lineas = c.Concepto().split(QStringLiteral("\r\n"));
    for (int n = 0; n < lineas.size(); ++n) {
        r.ITDESCRIPCION.Fijar(n, lineas[n]);
        r.ITPRESENTACIONFISCOEX.Fijar(n, QStringLiteral("00"));
        // The whole total sits on the first line and the others carry 0, so the lines still add up
        // to TOTALML: a three-line concept with a total of 150 gives 150, 0, 0.
        r.ITIMPORTE.Fijar(n, n == 0 ? total : 0.0);
    }
}

// The plain route: totals in local currency, with no VAT lines and no items.
void VersionCero(ClsCtacliWSFE& r, ClsCtaclicomp& c)
{
    r.TOTALML = c.TOTALML();
    r.GRAVT1ML = c.GRAVT1ML();
    r.NOGRAVT1ML = c.NOGRAVT1ML();
    r.EXENTOML = c.EXENTOML();
    r.IVAT1ML = c.IVAT1ML();
    r.IVANOIT1ML = c.IVANOIT1ML();
    r.PERCIVAML = c.PERCIVAML();
}

// WSFEv1 and WSMTXCA: amounts, VAT and tribute lines; with items for WSMTXCA.
void Domestico(ClsCtacliWSFE& r, ClsCtaclicomp& c, const TablaTexto& gML, const TablaTexto& gME, const TablaTexto& gP,
               bool conItems)
{
    // With WSOpcionDG16p32 at "S" a foreign-currency voucher is reported from its local amounts as
    // "PES". This one flag picks the totals, the grid, the rounding and the tribute column, so
    // they cannot end up in different currencies.
    const bool extranjera = c.MONEDAORIG() != QLatin1String("L") && ParametrosEmpresa.WSOpcionDG16p32 != QLatin1String("S");
    auto red = [extranjera](double v) { return extranjera ? Redondea2(v) : RedondeaMonedaLocal(v); };
    const TablaTexto& g = extranjera ? gME : gML;
    r.MONEDAEXPORTACION = extranjera ? QStringLiteral("DOL") : QStringLiteral("PES");
    if (extranjera) {
        r.TOTALML = c.TOTALME();
        r.GRAVT1ML = c.GRAVT1ME();
        r.NOGRAVT1ML = c.NOGRAVT1ME();
        r.EXENTOML = c.EXENTOME();
        r.IVAT1ML = c.IVAT1ME();
        r.IVANOIT1ML = c.IVANOIT1ME();
        r.PERCIVAML = c.PERCIVAME();
        r.IMPINTML = c.IMPINTME();
        r.PERCIBML = c.PERCIBME();
    } else {
        r.TOTALML = c.TOTALML();
        r.GRAVT1ML = c.GRAVT1ML();
        r.NOGRAVT1ML = c.NOGRAVT1ML();
        r.EXENTOML = c.EXENTOML();
        r.IVAT1ML = c.IVAT1ML();
        r.IVANOIT1ML = c.IVANOIT1ML();
        r.PERCIVAML = c.PERCIVAML();
        r.IMPINTML = c.IMPINTML();
        r.PERCIBML = c.PERCIBML();
    }
    r.SUBTOTALML = red(r.GRAVT1ML + r.NOGRAVT1ML + r.EXENTOML);
    r.TRIBUTOML = red(r.PERCIVAML + r.IMPINTML + r.PERCIBML);
    r.BASEIMPINTML = red(r.GRAVT1ML + r.NOGRAVT1ML + r.EXENTOML);
    r.BASEPERCIVAML = red(r.GRAVT1ML);
    // For tax condition "07" the perception base includes VAT: a taxed base of 100 with VAT of 21
    // gives 121 instead of 100.
    if (r.IMPUESTOAFIP == QLatin1String("07")) r.BASEPERCIVAML = red(r.BASEPERCIVAML + r.IVAT1ML);
    for (int i = 0; i <= g.UBoundFilas(); ++i) {
        r.SetIVAAlic(i, Celda(g, i, 1));
        r.IVABaseImp.Fijar(i, Celda(g, i, 2));
        r.IVAImporte.Fijar(i, Celda(g, i, 4));
        // A second VAT amount becomes a VAT line of its own, 20 places further on, with the same
        // rate and base: row 1 fills entries 1 and 21. The two ranges stay apart while the grid
        // has no more than 20 rows.
        if (Celda(g, i, 5) != 0) {
            r.SetIVAAlic(i + 20, Celda(g, i, 1));
            r.IVABaseImp.Fijar(i + 20, Celda(g, i, 2));
            r.IVAImporte.Fijar(i + 20, Celda(g, i, 5));
        }
    }
    // The perception grid holds local amounts in column 5 and foreign ones in column 6.
    RutinasZebrio::CargaTributosWSFE(r, gP, extranjera ? 6 : 5);
    if (!conItems) return;
    int n = 0;
    // Writes the item at the current n and does not advance it, so the caller can still correct
    // that same line before moving on. Each item has quantity 1, which makes price and amount
    // equal at first.
    auto item = [&](double alicuota, const QString& letraIva, double importe) {
        r.ITCODIGOMTX.Fijar(n, QStringLiteral("7790001001047"));
        r.SetITIVAAlic(n, alicuota);
        r.ITLETRAIVA.Fijar(n, letraIva);
        r.ITCANTIDADMTX.Fijar(n, 1.0);
        r.ITPRESENTACIONFISCO.Fijar(n, QStringLiteral("07"));
        r.ITCANTIDAD.Fijar(n, 1);
        r.ITIMPORTE.Fijar(n, importe);
        r.ITPRECIO.Fijar(n, importe);
        r.ITDESCRIPCION.Fijar(n, c.Concepto());
    };
    for (int i = 0; i <= g.UBoundFilas(); ++i) {
        const double alicuota = Celda(g, i, 1);
        if (Celda(g, i, 2) != 0) {
            item(alicuota, QStringLiteral("D"), red(Celda(g, i, 2) + Celda(g, i, 4)));
            // Letter "B" keeps the price with VAT inside. For other letters price and VAT are
            // split while the amount stays gross: base 100 and VAT 21 give amount 121, price 100
            // and ITIVA 21.
            if (r.LETRA != QLatin1String("B")) {
                r.ITPRECIO.Fijar(n, Celda(g, i, 2));
                r.ITIVA.Fijar(n, Celda(g, i, 4));
            }
            ++n;
        }
        // The comma keeps the increment under the condition, so a zero amount leaves no gap in the
        // numbering. One grid row can yield up to three items: taxed "D", non-taxed "C" and exempt
        // "E".
        if (Celda(g, i, 3) != 0) item(alicuota, QStringLiteral("C"), Celda(g, i, 3)), ++n;
        if (Celda(g, i, 6) != 0) item(alicuota, QStringLiteral("E"), Celda(g, i, 6)), ++n;
    }
}

void Paraguay(ClsCtacliWSFE& r, ClsCtaclicomp& c, ClsClientes& cli, const TablaTexto& gML, const TablaTexto& gME,
              ClsCtaclicomp& aplicado, const QString& tipoComprobante)
{
    const auto& p = ParametrosEmpresa;
    r.DecimalesMonLocal = qint16(p.DecimalesImporte);
    r.DecimalesMonLocalP = qint16(p.DecimalesCostoML);
    r.Cai = c.Cai();
    r.VTOCAI = c.VTOCAI();
    // Repeats the applied-voucher data without asking for an authorisation code, and adds the CDC
    // and the code that Comunes does not copy.
    if (!aplicado.NROREAL().isEmpty()) {
        r.APLICADO = aplicado.NROREAL();
        r.CODAPLICADO = aplicado.CODIGO();
        r.EMISAPLICADO = aplicado.FecEmision();
        r.RAZONAPLICADO.clear();
        r.FiscalAplicado = aplicado.FISCAL();
        r.LETRAAPLICADO = aplicado.LETRA();
        r.CDCAPLICADO = aplicado.CDC();
        r.CAIAPLICADO = aplicado.Cai();
    }
    const bool extranjera = c.MONEDAORIG() != QLatin1String("L");
    auto red = [extranjera](double v) { return extranjera ? Redondea2(v) : RedondeaMonedaLocal(v); };
    const TablaTexto& g = extranjera ? gME : gML;
    int n = 0;
    // The row count comes from the local grid while the amounts come from the grid of the
    // voucher's currency, so both grids must have the same rows.
    for (int i = 0; i <= gML.UBoundFilas(); ++i) {
        const double gravado = Celda(g, i, 2), noGravado = Celda(g, i, 3), exento = Celda(g, i, 6), iva = Celda(g, i, 4);
        // Empty rate rows are skipped without advancing n, which keeps the item lines consecutive
        // from 0.
        if (gravado == 0 && noGravado == 0 && exento == 0 && iva == 0) continue;
        // The line price includes VAT: a taxed base of 100 with VAT of 10 is written as 110, with
        // the parts kept apart in ITGRAVADO and ITIVA.
        const double precio = red(gravado + noGravado + exento + iva);
        r.ITCANTIDAD.Fijar(n, 1);
        r.ITPRECIO.Fijar(n, precio);
        r.ITIMPBRUTO.Fijar(n, precio);
        r.ITIMPORTE.Fijar(n, precio);
        r.ITGRAVADO.Fijar(n, gravado);
        r.ITNOGRAVADO.Fijar(n, red(noGravado + exento));
        r.ITIVA.Fijar(n, iva);
        r.SetITIVAAlic(n, RutinasGenerales::RedondeaDecimales(Celda(g, i, 1), 0));
        ++n;
    }
    const QStringList lineas = LineasDescripcion(c.Concepto());
    for (int k = 0; k < lineas.size(); ++k) {
        r.ITDESCRIPCION.Fijar(k, lineas[k]);
        r.ITPRESENTACIONFISCO.Fijar(k, QStringLiteral("77"));
        r.ITUNIDADMEDIDA.Fijar(k, QStringLiteral("UNI"));
        if (r.ITINDICADOR(k).isEmpty()) r.ITINDICADOR.Fijar(k, QStringLiteral("3"));
    }
    // Amount lines beyond the description lines get "." as their text: with three descriptions and
    // four amounts, index 3 is filled here.
    for (int k = lineas.size(); k < n; ++k) {
        r.ITDESCRIPCION.Fijar(k, QStringLiteral("."));
        r.ITPRESENTACIONFISCO.Fijar(k, QStringLiteral("77"));
        r.ITUNIDADMEDIDA.Fijar(k, QStringLiteral("UNI"));
    }
    r.EMAIL = cli.LeerEmail(QStringLiteral("FE"), tipoComprobante);
    r.IDTRIBUTARIA1 = cli.IDTRIBUTARIA1();
    if (!EsExportacion(c.LETRA())) {
        if (extranjera) {
            r.MONEDAEXPORTACION = QStringLiteral("USD");
            r.DecimalesMonOrig = 2;
            r.DecimalesMonOrigP = qint16(p.DecimalesCostoME);
            r.TOTALML = c.TOTALME();
            // The exempt total is folded into the non-taxed one, as the item lines do with
            // ITNOGRAVADO.
            r.NOGRAVT1ML = c.NOGRAVT1ME() + c.EXENTOME();
        } else {
            r.MONEDAEXPORTACION = QStringLiteral("PYG");
            r.DecimalesMonOrig = qint16(p.DecimalesImporte);
            r.DecimalesMonOrigP = qint16(p.DecimalesCostoML);
            r.TOTALML = c.TOTALML();
            r.NOGRAVT1ML = c.NOGRAVT1ML() + c.EXENTOML();
        }
        for (int i = 0; i <= g.UBoundFilas(); ++i) {
            r.IVATASA.Fijar(i, g(i, 0));
            r.SetIVAAlic(i, Celda(g, i, 1));
            r.IVABaseImp.Fijar(i, Celda(g, i, 2));
            r.IVABaseNOGrav.Fijar(i, Celda(g, i, 3));
            r.IVABaseExen.Fijar(i, Celda(g, i, 6));
            r.IVAImporte.Fijar(i, Celda(g, i, 4));
        }
    } else {
        r.IDIOMACOMP = cli.IDIOMACOMP();
        r.IDTRIBUTARIA2 = cli.IDTRIBUTARIA2();
        r.MONEDAEXPORTACION = cli.MONEDAEXPORTACION();
        // The trade terms come from the applied voucher here, whereas the Uruguayan route takes
        // them from the note itself.
        r.INCOTERMS = aplicado.INCOTERMS();
        r.TIPOEXPORTACION = aplicado.TIPOEXPORTACION();
        r.VIAEXPORTACION = aplicado.VIAEXPORTACION();
    }
}

void Uruguay(ClsCtacliWSFE& r, ClsCtaclicomp& c, ClsClientes& cli, const TablaTexto& gML, const TablaTexto& gME,
             ClsCtaclicomp& aplicado)
{
    if (!aplicado.NROREAL().isEmpty()) {
        r.APLICADO = aplicado.NROREAL();
        r.CODAPLICADO = aplicado.CODIGO();
        r.FiscalAplicado = aplicado.FISCAL();
        r.LETRAAPLICADO = aplicado.LETRA();
        r.EMISAPLICADO = aplicado.FecEmision();
        r.RAZONAPLICADO.clear();
    }
    const QStringList lineas = LineasDescripcion(c.Concepto());
    const bool extranjera = c.MONEDAORIG() != QLatin1String("L");
    const TablaTexto& g = extranjera ? gME : gML;
    int n = 0;
    double resto = 0;
    for (int i = 0; i <= gML.UBoundFilas(); ++i) {
        // The rate code is read from the local grid even when the amounts come from the foreign
        // one, so row i must mean the same rate in both.
        const QString tasa = gML(i, 0).trimmed();
        const double gravado = Celda(g, i, 2);
        // Taxed amounts under any other rate code are gathered in resto and leave later with the
        // non-taxed total. For example, 500 under code "1", 40 under code "3" and 10 non-taxed
        // give a line of 500 with indicator "3" and one of 50 with indicator "1".
        if (tasa != QLatin1String("1") && tasa != QLatin1String("2")) {
            resto += gravado;
            continue;
        }
        if (gravado == 0) continue;
        r.ITIMPORTE.Fijar(n, gravado);
        r.ITPRECIO.Fijar(n, gravado);
        r.ITCANTIDAD.Fijar(n, 1);
        r.ITINDICADOR.Fijar(n, tasa == QLatin1String("1") ? QStringLiteral("3") : QStringLiteral("2"));
        ++n;
    }
    const double otros = extranjera ? Redondea2(resto + c.NOGRAVT1ME()) : RedondeaMonedaLocal(resto + c.NOGRAVT1ML());
    if (otros != 0) {
        r.ITIMPORTE.Fijar(n, otros);
        r.ITPRECIO.Fijar(n, otros);
        r.ITCANTIDAD.Fijar(n, 1);
        r.ITINDICADOR.Fijar(n, QStringLiteral("1"));
        ++n;
    }
    for (int k = 0; k < lineas.size(); ++k) {
        r.ITDESCRIPCION.Fijar(k, lineas[k]);
        // Fills the indicator only where the amount loops left none, so a description line without
        // an amount gets "1" and a taxed line keeps its own.
        if (r.ITINDICADOR(k).isEmpty()) r.ITINDICADOR.Fijar(k, QStringLiteral("1"));
    }
    r.MONEDAEXPORTACION = extranjera ? QStringLiteral("USD") : QStringLiteral("UYU");
    r.TOTALML = extranjera ? c.TOTALME() : c.TOTALML();
    r.NOGRAVT1ML = extranjera ? c.NOGRAVT1ME() : c.NOGRAVT1ML();
    for (int i = 0; i <= g.UBoundFilas(); ++i) {
        r.IVATASA.Fijar(i, g(i, 0));
        r.SetIVAAlic(i, Celda(g, i, 1));
        r.IVABaseImp.Fijar(i, Celda(g, i, 2));
        r.IVAImporte.Fijar(i, Celda(g, i, 4));
    }
    r.IDTRIBUTARIA1 = cli.IDTRIBUTARIA1();
    if (EsExportacion(c.LETRA())) {
        r.IDIOMACOMP = cli.IDIOMACOMP();
        r.IDTRIBUTARIA2 = cli.IDTRIBUTARIA2();
        r.Despacho = c.Despacho();
        r.INCOTERMS = c.INCOTERMS();
        r.TIPOEXPORTACION = c.TIPOEXPORTACION();
        r.VIAEXPORTACION = c.VIAEXPORTACION();
        r.MONEDAEXPORTACION = extranjera ? cli.MONEDAEXPORTACION() : QStringLiteral("UYU");
    }
    r.EMAIL = cli.LeerEmail(QStringLiteral("FE"), QString());
}

} // namespace

bool ArmaWSFEDiferenciaCambio(ClsCtaclicomp& comprobante, ClsClientes& cliente, const TablaTexto& grillaML,
                              const TablaTexto& grillaME, const TablaTexto& grillaPercepciones,
                              ClsCtaclicomp& aplicado, const QString& puntoEmision, const QString& tipoComprobante)
{
    ClsCtacliWSFE r;
    r.Limpiar();
    Comunes(r, comprobante, cliente, aplicado);
    // Only the first character of the country setting takes part in the choice.
    const QString pais = Vb::Left(ParametrosEmpresa.Pais, 1);
    const QString emisor = EmisorElegido(pais, comprobante.LETRA());
    const TablaEmisores& t = Emisores();
    bool ok = false;
    if (emisor == QLatin1String("SolicitarCFE")) {
        Uruguay(r, comprobante, cliente, grillaML, grillaME, aplicado);
        r.SUCURSALEMISION = puntoEmision;
        ok = Llamar(t.SolicitarCFE, emisor, r);
    } else if (emisor == QLatin1String("EnviarDE")) {
        Paraguay(r, comprobante, cliente, grillaML, grillaME, aplicado, tipoComprobante);
        r.SUCURSALEMISION = puntoEmision;
        ok = Llamar(t.EnviarDE, emisor, r);
    } else if (emisor == QLatin1String("SolicitarCAEWSFEX")) {
        ExportacionArgentina(r, comprobante, cliente);
        ok = Llamar(t.SolicitarCAEWSFEX, emisor, r);
    } else if (emisor == QLatin1String("SolicitarCAEWSMTXCA")) {
        Domestico(r, comprobante, grillaML, grillaME, grillaPercepciones, true);
        ok = Llamar(t.SolicitarCAEWSMTXCA, emisor, r);
    } else if (emisor == QLatin1String("SolicitarCAEWSFEv1")) {
        Domestico(r, comprobante, grillaML, grillaME, grillaPercepciones, false);
        ok = Llamar(t.SolicitarCAEWSFEv1, emisor, r);
    } else {
        VersionCero(r, comprobante);
        ok = Llamar(t.SolicitarCAEWSFE, emisor, r);
    }
    // On refusal nothing is copied back, so the caller can still return the number the voucher was
    // given.
    if (!ok) return false;
    comprobante.Cai(r.Cai);
    comprobante.VTOCAI(r.VTOCAI);
    comprobante.CDC(r.CDC);
    // The number comes back from the record because the issuer may have assigned it. An internal
    // number already present is kept; an empty one, as on a Uruguayan electronic note, takes the
    // issuer's number.
    comprobante.NROREAL(r.NROREAL);
    if (comprobante.NROINTERNO().isEmpty()) comprobante.NROINTERNO(r.NROREAL);
    comprobante.Control(r.CODIGOSEGURIDAD);
    comprobante.EstadoFisco(r.EstadoFisco);
    return true;
}

} // namespace RutinasPelvor
