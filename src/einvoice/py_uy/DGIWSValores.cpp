/*
 * Turns a voucher held in ClsCtacliWSFE into the plain values a CFE request is built from:
 * receiver data, item lines, references to other documents and totals. CalcularValores drives the
 * work and expects the caller to have set tipo, clase and signo in v; it then fills the rest, and
 * the type predicates near the top steer most choices. The voucher is not just read: its exchange
 * rate, sale condition, item indicators and empty descriptions are rewritten on the way, and
 * AjustarUruguay runs on it. Lines are therefore built before totals. RetencionSinBase stands
 * apart, as a check the issuing flow runs before any of this.
 */
#include "einvoice/py_uy/DGIWSValores.h"

#include "einvoice/py_uy/DGIWS.h"

#include "codes/RutinasPelvorValidadores.h"
#include "codes/RutinasZebrioIdentificadores.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/EscritorLineas.h"

#include <cmath>

namespace DGIWS {

using Types::ParametrosEmpresa;

namespace {

// Comments and item descriptions are split and joined on this exact pair, so a lone line feed does
// not start a new line.
const QString CRLF = QStringLiteral("\r\n");

// Text that is not a number gives 0, which falls outside the ranges tested in EsExportacion.
int Numero(const QString& tipo) { return tipo.trimmed().toInt(); }

// Splits a document number for a reference: the series is returned and the digits go out through
// digitos. A number without a series gets "A", and only the last seven digits are kept, so
// "0001234567" becomes "1234567".
QString Serie(const QString& numero, QString& digitos)
{
    QString serie;
    RutinasZebrio::SeparaSerieNumeroCFE(numero, serie, digitos);
    if (serie.isEmpty()) serie = QStringLiteral("A");
    digitos = Vb::Right(digitos, 7);
    return serie;
}

// Dates are OLE serials, whole days plus a fraction for the time, so 45000.25 and 45000.75 count
// as the same day.
bool MismoDia(double a, double b) { return std::floor(a) == std::floor(b); }

} // namespace

// ---------------------------------------------------------------- groups

bool EsExportacion(const QString& tipo)
{
    // The ranges take in 124 and 224, which EsRemitoExportacion also matches, while EsRemito does
    // not; an export remito is thus totalled as an export.
    const int n = Numero(tipo);
    return (n >= 121 && n <= 124) || (n >= 221 && n <= 224);
}
bool EsRemito(const QString& tipo) { return tipo == QLatin1String("181") || tipo == QLatin1String("281"); }
bool EsRemitoExportacion(const QString& tipo) { return tipo == QLatin1String("124") || tipo == QLatin1String("224"); }
bool EsResguardo(const QString& tipo) { return tipo == QLatin1String("182") || tipo == QLatin1String("282"); }
bool EsBoleta(const QString& tipo)
{
    // The length test keeps a longer or shorter code that merely ends in these digits from
    // matching; 151 and 251 both do.
    const QString f = Vb::Right(tipo, 2);
    return tipo.size() == 3 && (f == QLatin1String("51") || f == QLatin1String("52") || f == QLatin1String("53"));
}
bool EsContingencia(const QString& tipo) { return tipo.startsWith(QLatin1Char('2')); }

// ---------------------------------------------------------------- text forms

QString TextoMonto(double valor, int decimales)
{
    // Rounds before converting, so the text carries the rounded amount; TextoTasa below passes its
    // value on unrounded.
    return AFIPWS::TextoNumero(RutinasGenerales::RedondeaDecimales(valor, qint16(decimales)));
}

QString TextoTasa(double valor) { return AFIPWS::TextoNumero(valor); }

QString TextoFechaCFE(double fecha)
{
    // Zero stands for no date and gives empty text instead of the OLE base date.
    if (fecha == 0) return {};
    return Vb::DesdeOle(fecha).toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime SelloSolicitud(const QDateTime& ahora)
{
    // An invalid time means now. The configured shift is in hours and may be negative: -3 moves
    // the stamp back 10800 seconds. The three formatters below only print the result, so one stamp
    // gives them the same instant.
    const QDateTime base = ahora.isValid() ? ahora : QDateTime::currentDateTime();
    return base.addSecs(qint64(ParametrosEmpresa.WSCambioHorario) * 3600);
}
QString SelloFecha(const QDateTime& s) { return s.toString(QStringLiteral("yyyyMMdd")); }
QString SelloHora(const QDateTime& s) { return s.toString(QStringLiteral("HHmmss")); }
QString SelloFechaHora(const QDateTime& s) { return s.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

// ---------------------------------------------------------------- receiver

QString TipoDocumentoReceptor(const QString& codigoCuit)
{
    // Maps the class of the tax id code to the document type of the receiver. Any class not
    // listed, an empty one included, ends as "2", which LineasItems and DocumentoNacional both
    // test for.
    const QString clase = RutinasZebrio::TipoCodigoCuit(codigoCuit);
    if (clase == QLatin1String("2")) return QStringLiteral("6");
    if (clase == QLatin1String("3")) return QStringLiteral("5");
    if (clase == QLatin1String("4")) return QStringLiteral("3");
    if (clase == QLatin1String("5")) return QStringLiteral("4");
    if (clase == QLatin1String("7")) return QStringLiteral("7");
    return QStringLiteral("2");
}

bool DocumentoNacional(const QString& t) { return t == QLatin1String("2") || t == QLatin1String("3"); }

QString CodigoPostalCFE(const QString& codPostal)
{
    // Pads on the left to five digits: "123" becomes "0000123" and then "00123". A longer code
    // keeps its last five.
    return Vb::Right(QStringLiteral("0000") + RutinasGenerales::SoloDigitosCuit(codPostal).trimmed(), 5);
}

QString NombreProvincia(const QString& codigo)
{
    return Vb::Left(RutinasQuimel::LeerTablas(QStringLiteral("SI031") + codigo), 20).trimmed();
}

QString LugarEntrega(const ClsCtacliWSFE& r)
{
    // The street address decides: without it the result is empty even if town, province or country
    // are filled in.
    QString lugar = r.DOMENT().trimmed();
    if (lugar.isEmpty()) return {};
    auto agrega = [&](const QString& parte) {
        if (!parte.isEmpty()) lugar += QLatin1Char(' ') + parte;
    };
    agrega(r.LOCENT().trimmed());
    agrega(r.CPOENT.trimmed());
    // The raw code is tested first, so a blank province or country is not looked up at all.
    if (!r.PROVENT.trimmed().isEmpty()) agrega(NombreProvincia(r.PROVENT));
    if (!r.PAISENT.trimmed().isEmpty()) agrega(RutinasPelvor::CodigoPaisISO(r.PAISENT, QString()));
    // The cut applies to the joined text, so a long address can push out the later parts; the trim
    // removes a space left at the cut.
    return Vb::Left(lugar, 100).trimmed();
}

QString TextoAdenda(const QString& comentario)
{
    const QStringList lineas = comentario.split(CRLF);
    // A comment of fewer than three lines gives no adenda, whatever the settings say.
    if (lineas.size() < 3) return {};
    QStringList tomadas;
    auto toma = [&](int desde, int hasta) {
        for (int i = desde; i <= hasta && i <= lineas.size(); ++i) {
            const QString l = lineas[i - 1].trimmed();
            if (!l.isEmpty()) tomadas << l;
        }
    };
    if (ParametrosEmpresa.WSComentarioCabezaAdenda == QLatin1String("S")) toma(1, 10);
    if (ParametrosEmpresa.WSComentarioPieAdenda == QLatin1String("S")) toma(11, 20);
    return tomadas.join(CRLF);
}

bool NumeraProveedor(const QString& tipo)
{
    // Contingency types keep the voucher's own number whatever the setting. For the others,
    // anything but "N", even an empty setting, leaves numbering to the provider. The issuing flow
    // uses the same answer to name its lock, so a change here also changes which requests exclude
    // each other.
    return !EsContingencia(tipo) && ParametrosEmpresa.WSDelegarNumeraciones != QLatin1String("N");
}

double FechaValorResguardo(const ClsCtacliWSFE& r)
{
    // Finds the first withheld document dated on another day than the voucher and returns its
    // date; 0 means there is none. Slots without a code are passed over and do not end the scan.
    const int n = r.CantidadRetencionComprobantes();
    for (int i = 0; i <= n; ++i) {
        if (r.RetCODAPLICADO(i).isEmpty()) continue;
        const double f = r.RetEMISAPLICADO(i);
        if (!MismoDia(f, r.FecEmision)) return f;
    }
    return 0;
}

// ---------------------------------------------------------------- item lines

QVector<LineaCFE> LineasItems(ClsCtacliWSFE& r, const QString& clase, const QString& tipo,
                              const QString& tipoDocumento)
{
    // Builds the printable lines and also updates r: indicators, accumulated discounts and empty
    // descriptions are written back for the steps that follow.
    QVector<LineaCFE> lineas;
    const bool dr = clase == QLatin1String("DR");
    const bool sinIndicador = EsRemitoExportacion(tipo) || EsRemito(tipo);
    for (int i = 0; i <= ClsCtacliWSFE::ITCount; ++i) {
        // A slot is dropped only when description, amount, discount and quantity are all empty; a
        // price alone does not keep it.
        if (r.ITDESCRIPCION(i).isEmpty() && r.ITIMPORTE(i) == 0 && r.ITBONIFICACION(i) == 0 && r.ITCANTIDAD(i) == 0)
            continue;
        LineaCFE l;
        l.indice = i;
        // Numbering is consecutive over the kept slots while indice keeps the slot's position:
        // with slots 0 and 2 filled, the lines are 1 and 2 with indices 0 and 2.
        l.numero = lineas.size() + 1;
        // Lines of this class get a fixed indicator that is neither stored in r nor added to its
        // discounts.
        if (dr) {
            l.conIndicador = true;
            l.indicador = QStringLiteral("8");
        } else if (sinIndicador) {
            l.conIndicador = false;
        } else {
            // The zero tests below use the rounded values, so a price of 0.00004 with an amount of
            // 0.004 counts as zero.
            const double precio = RutinasGenerales::RedondeaDecimales(r.ITPRECIO(i), 4);
            const double importe = RutinasGenerales::RedondeaDecimales(r.ITIMPORTE(i), 2);
            // The order of these tests is a priority, since each may overwrite the one before: the
            // voucher's own indicator, then the zero line, then the boleta types, and last the
            // letters E and Z. A zero line of a boleta therefore gets "13" or "14", not "5",
            // unless the letter is E or Z.
            QString ind = r.ITINDICADOR(i);
            if (precio == 0 && importe == 0) ind = QStringLiteral("5");
            if (EsBoleta(tipo)) ind = tipoDocumento == QLatin1String("2") ? QStringLiteral("14") : QStringLiteral("13");
            if (r.LETRA == QLatin1String("E") || r.LETRA == QLatin1String("Z"))
                ind = (precio != 0 || importe != 0) ? QStringLiteral("10") : QStringLiteral("5");
            r.ITINDICADOR.Fijar(i, ind);
            l.conIndicador = true;
            l.indicador = ind;
            // Needs the final indicator, so it must stay after the overrides above.
            r.AcumularBonificacion(i, ind);
        }
        // Keeps the line's name from being empty; the first text line becomes the name and the
        // others the description.
        if (r.ITDESCRIPCION(i).isEmpty()) r.ITDESCRIPCION.Fijar(i, QStringLiteral("."));
        const QStringList partes = r.ITDESCRIPCION(i).split(CRLF);
        l.nombre = partes.first().trimmed();
        QStringList resto;
        for (int k = 1; k < partes.size(); ++k) resto << partes[k].trimmed();
        l.descripcion = resto.join(CRLF);
        // Blank further lines still join into bare line breaks, which must not pass for a
        // description.
        if (l.descripcion.trimmed().isEmpty()) l.descripcion.clear();
        lineas << l;
    }
    return lineas;
}

// ---------------------------------------------------------------- references

bool ConReferencias(const ClsCtacliWSFE& r)
{
    // CalcularValores calls Referencias only when this holds.
    return !r.APLICADO.isEmpty() || !r.Remito.isEmpty() || r.CantidadRetencionComprobantes() > 0;
}

QVector<ReferenciaCFE> Referencias(const ClsCtacliWSFE& r, const QString& tipo, const QString& tipoReferido,
                                   const QString& claseReferida)
{
    // References come out in a fixed order: the applied document, the remito, then the withheld
    // documents.
    QVector<ReferenciaCFE> refs;
    if (!r.APLICADO.isEmpty()) {
        ReferenciaCFE f;
        f.serie = Serie(r.APLICADO, f.numero);
        f.fecha = r.EMISAPLICADO;
        // Without a CFE type for the applied document the reference becomes global and carries a
        // reason in words. The caller leaves type and class empty when the voucher has no applied
        // code, and the reason is then "Factura".
        if (!tipoReferido.isEmpty()) {
            f.tipo = tipoReferido;
        } else {
            f.global = true;
            const QString& c = claseReferida;
            f.razon = c == QLatin1String("NC")   ? QStringLiteral("Nota de Credito")
                      : c == QLatin1String("ND") ? QStringLiteral("Nota de Debito")
                      : c == QLatin1String("DC") ? QStringLiteral("Documento")
                      : c == QLatin1String("RC") ? QStringLiteral("Recibo")
                      : (c == QLatin1String("RE") || c == QLatin1String("DR") || c == QLatin1String("RP"))
                          ? QStringLiteral("Remito")
                          : QStringLiteral("Factura");
        }
        refs << f;
    }
    if (!r.Remito.isEmpty()) {
        ReferenciaCFE f;
        f.serie = Serie(r.Remito, f.numero);
        // The first digit of the voucher's own type carries over, so a contingency voucher refers
        // to a contingency remito: 111 gives 181, 211 gives 281, and 121 with letter E gives 124.
        f.tipo = Vb::Left(tipo, 1) + (r.LETRA == QLatin1String("E") ? QStringLiteral("24") : QStringLiteral("81"));
        f.fecha = r.REMITOEMISION;
        refs << f;
    }
    const int n = r.CantidadRetencionComprobantes();
    for (int i = 0; i <= n; ++i) {
        if (r.RetCODAPLICADO(i).isEmpty()) continue;
        ReferenciaCFE f;
        f.serie = Serie(r.RetAPLICADO(i), f.numero);
        f.fecha = r.RetEMISAPLICADO(i);
        QString clase, tipoRet;
        TipoCFE(r.RetCODAPLICADO(i), r.RetLETRAAPLICADO(i), r.RetFISCALAPLICADO(i), clase, tipoRet);
        // Class "OP" is referred to globally even when TipoCFE finds a type for it.
        if (!tipoRet.isEmpty() && clase != QLatin1String("OP")) {
            f.tipo = tipoRet;
        } else {
            f.global = true;
            f.razon = (clase == QLatin1String("CP") || clase == QLatin1String("FN")) ? QStringLiteral("Nota de Credito")
                      : clase == QLatin1String("DP")                                 ? QStringLiteral("Nota de Debito")
                      : clase == QLatin1String("DA")                                 ? QStringLiteral("Documento")
                      : clase == QLatin1String("OP")                                 ? QStringLiteral("Orden de Pago")
                                                                                     : QStringLiteral("Factura");
        }
        refs << f;
    }
    return refs;
}

// ---------------------------------------------------------------- totals

CasoTotales CasoDeTotales(const QString& tipo, const QString& letra)
{
    // The letter counts only for types in none of the three groups, so a resguardo with letter Z
    // is still a Retencion.
    if (EsExportacion(tipo)) return CasoTotales::Exportacion;
    if (EsRemito(tipo)) return CasoTotales::Remito;
    if (EsResguardo(tipo)) return CasoTotales::Retencion;
    return letra == QLatin1String("Z") ? CasoTotales::DomesticoZ : CasoTotales::Domestico;
}

TotalesCFE CalcularTotales(ClsCtacliWSFE& r, const QString& tipo, int signo)
{
    // Changes r, so it must come before any amount or letter is read below.
    r.AjustarUruguay();
    TotalesCFE t;
    t.caso = CasoDeTotales(tipo, r.LETRA);
    t.cotizacion = r.Cotizacion;
    t.lineas = r.CantidadItems();
    t.total = r.TOTALML;
    t.pagar = r.TOTALML;
    // A rate that is missing or has a zero base returns before hay is set, so no base, percentage
    // or amount is filled in for it.
    auto tasa = [&](const QString& codigo) {
        TasaIVA v;
        const int i = r.IndiceTasa(codigo);
        if (i < 0 || r.IVABaseImp(i) == 0) return v;
        v.hay = true;
        v.base = r.IVABaseImp(i);
        v.alicuota = r.IVAAlic(i);
        v.importe = r.IVAImporte(i);
        return v;
    };
    switch (t.caso) {
    case CasoTotales::Domestico:
        // Any currency other than USD is reported here as UYU, and only USD carries an exchange
        // rate.
        t.moneda = r.MONEDAEXPORTACION == QLatin1String("USD") ? QStringLiteral("USD") : QStringLiteral("UYU");
        t.conCotizacion = t.moneda == QLatin1String("USD");
        t.noGravado = r.NOGRAVT1ML;
        t.suspenso = tasa(QStringLiteral("4"));
        t.minima = tasa(QStringLiteral("2"));
        t.basica = tasa(QStringLiteral("1"));
        break;
    case CasoTotales::DomesticoZ:
        t.moneda = r.MONEDAEXPORTACION;
        t.conCotizacion = r.MONEDAEXPORTACION != QLatin1String("UYU");
        t.exportacion = r.TOTALML;
        break;
    case CasoTotales::Remito:
        // A remito carries no money: the totals read above are cleared.
        t.total = t.pagar = 0;
        break;
    case CasoTotales::Retencion:
        t.moneda = QStringLiteral("UYU");
        // The withheld amounts replace the sale totals, and the line count is fixed at 1 instead
        // of the number of items. Only codes with a nonzero total are listed.
        t.total = t.pagar = 0;
        t.totalRetenido = r.RetTotalRetencion;
        t.creditoFiscal = r.RetTotalCreditoFiscal();
        t.lineas = 1;
        for (int i = 0; i <= ClsCtacliWSFE::RetCodTCount; ++i)
            if (!r.RetCodT(i).isEmpty() && r.RetRetencionT(i) != 0) t.retenciones.push_back({r.RetCodT(i), r.RetRetencionT(i)});
        break;
    case CasoTotales::Exportacion:
        t.moneda = r.MONEDAEXPORTACION;
        t.conCotizacion = r.MONEDAEXPORTACION != QLatin1String("UYU");
        // The caller passes signo as -1 for class "DR" and 1 otherwise, so 500 becomes -500 for
        // that class. No other case applies the sign.
        t.exportacion = r.TOTALML * signo;
        t.total = r.TOTALML * signo;
        break;
    }
    return t;
}

int RetencionSinBase(const ClsCtacliWSFE& r)
{
    // Returns the index, from 0, of the first withholding with an amount but no base, or -1. The
    // caller refuses the voucher on any index and shows it to the user plus one.
    for (int i = 0; i <= ClsCtacliWSFE::RetCodCount; ++i)
        if (!r.RetCod(i).isEmpty() && r.RetRetencion(i) != 0 && r.RetSujeto(i) == 0) return i;
    return -1;
}

// ---------------------------------------------------------------- all of them

void CalcularValores(ClsCtacliWSFE& r, const QString& tipoReferido, const QString& claseReferida, ValoresCFE& v,
                     TotalesCFE& totales, const QDateTime& sello)
{
    // A missing start falls back to the issue date, and a missing end to the start just chosen, so
    // a voucher with only a start covers that single day.
    v.periodoDesde = r.PeriodoDesde != 0 ? r.PeriodoDesde : r.FecEmision;
    v.periodoHasta = r.PeriodoHasta != 0 ? r.PeriodoHasta : v.periodoDesde;
    // Done before CalcularTotales copies the rate; a zero rate becomes 1 in any currency.
    if (r.MONEDAEXPORTACION == QLatin1String("UYU") || r.Cotizacion == 0) r.Cotizacion = 1;
    // trimmed as typed: the setter escapes it once more, so it takes the text
    // unescaped
    const QString condicion = AFIPWS::ReemplazarEntidadesXML(false, r.CONDVENTA());
    r.SetCONDVENTA(condicion.isEmpty() ? QStringLiteral("Contado") : condicion);
    // Must precede LineasItems, which picks the boleta indicator from it.
    v.tipoDocReceptor = TipoDocumentoReceptor(r.CODIGOCUIT);
    v.adenda = TextoAdenda(r.COMENTARIO());
    v.sello = SelloSolicitud(sello);
    v.numeraProveedor = NumeraProveedor(v.tipo);
    v.serie.clear();
    v.numero.clear();
    // Series and number stay empty when the provider assigns them. Otherwise they come from the
    // voucher as split, without the "A" default and the seven-digit cut that references get.
    if (!v.numeraProveedor) {
        RutinasZebrio::SeparaSerieNumeroCFE(r.NROREAL, v.serie, v.numero);
        if (v.numero.isEmpty()) v.numero = QStringLiteral("0");
    }
    v.fechaValor = EsResguardo(v.tipo) ? FechaValorResguardo(r) : 0;
    v.provinciaReceptor = NombreProvincia(r.PROVINCIA);
    v.paisCodigo = RutinasPelvor::CodigoPaisISO(r.CodPais, QStringLiteral("ISO")).toUpper();
    v.paisNombre = RutinasPelvor::CodigoPaisISO(r.CodPais, QStringLiteral("NL"));
    v.codigoPostal = CodigoPostalCFE(r.CODPOSTAL);
    v.lugarEntrega = LugarEntrega(r);
    // Stays before CalcularTotales: both change r, and AjustarUruguay is to run with the
    // indicators and discounts of these lines already in place.
    v.lineas = LineasItems(r, v.clase, v.tipo, v.tipoDocReceptor);
    v.referencias = ConReferencias(r) ? Referencias(r, v.tipo, tipoReferido, claseReferida) : QVector<ReferenciaCFE>();
    v.totales = CalcularTotales(r, v.tipo, v.signo);
    // The caller gets its own copy, equal to the one kept in v.
    totales = v.totales;
}

} // namespace DGIWS
