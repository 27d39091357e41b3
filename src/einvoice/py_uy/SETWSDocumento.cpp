// The Paraguayan electronic document (DE) of the synchronous receive
// request: envelope, issuer and receiver; type-specific data, payment and
// items; totals, associated documents and the QR base.
#include "einvoice/py_uy/SETWS.h"
#include "einvoice/py_uy/SETWSEmision.h"

#include "codes/RutinasPelvorValidadores.h"
#include "codes/RutinasZebrioIdentificadores.h"
#include "codes/RutinasZebrioTextos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "rules/RutinasZebrioLeyendas.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace SETWS {

using Types::ParametrosEmpresa;

namespace {

// The same namespace goes on rEnviDe, on rDE and into the schema location that ArmarDE writes, so
// the three stay equal through this constant.
const QString kNsSifen = QStringLiteral("http://ekuatia.set.gov.py/sifen/xsd");

// Values the voucher does not hold escaped.
QString X(const QString& s) { return ClsCtacliWSFE::CorregirCaracteres(s); }

// A text the voucher holds escaped, as the document's reader sees it.
QString Desescapado(const QString& escapado)
{
    // Turns the five predefined XML entities back into characters, so that lengths and cuts work
    // on the text itself. "A &amp; B" has 9 characters as stored and 5 as the reader sees it.
    QString s = escapado;
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand has to come last. The stored text "&amp;lt;" stands for the literal "&lt;";
    // replacing the ampersand first would make it "&lt;" and the earlier rules would then turn
    // that into "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Lengths as the schema counts them: characters (code points), not UTF-16
// units; a character outside the basic plane is one, and a cut never splits it.
qsizetype Caracteres(const QString& s)
{
    qsizetype n = 0;
    // Skips a low surrogate only when a high one stands right before it, so a pair counts once and
    // an unpaired surrogate still counts as one. A letter followed by an emoji has size 3 and
    // counts 2.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!(s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate())) ++n;
    return n;
}
QString Primeros(const QString& s, qsizetype n)
{
    qsizetype i = 0;
    // Advances two units over a complete surrogate pair and one over anything else, so i always
    // stops on a character boundary. A text with n characters or fewer comes back whole.
    for (qsizetype k = 0; i < s.size() && k < n; ++k)
        i += s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
    return s.left(i);
}

// An escaped text cut to n characters of its own, never inside an entity.
QString CortaEscapado(const QString& escapado, int n) { return X(Primeros(Desescapado(escapado), n).trimmed()); }

// Decimals of the schema's number types: every number is written within
// its type, rounded half away from zero.
constexpr int kMonto = 8;        // tMontoBase
constexpr int kMonto4 = 4;       // tMontoBase4 (payments)
constexpr int kCantidad = 4;     // tdCantProSer
constexpr int kCambio = 4;       // tTipoCambioBase
constexpr int kPorcentaje = 8;   // tPorcDesc8
constexpr int kTasa = 0;         // tdTasaIVA
constexpr int kRedondeo = 4;     // tdCRed

// Items and Totales use this same rounding before adding up, so the totals are built from the
// values the reader finds in the document and not from hidden decimals.
double Redondeado(double v, int decimales) { return RutinasGenerales::RedondeaDecimales(v, qint16(decimales)); }

// Builds the XML as one growing string. It keeps no stack of open elements: each A needs its C
// from the caller, in the right nesting order, and elements with attributes are appended to s
// directly because A writes a bare name.
class Texto {
public:
    void E(const char* nombre, const QString& valor)
    {
        // The value is written as it comes, without escaping. Callers wrap raw values in X and
        // pass the texts the voucher already holds escaped as they are; wrapping those too would
        // turn "&amp;" into "&amp;amp;". An empty value still writes an opening and a closing tag.
        s += QLatin1Char('<') + QLatin1String(nombre) + QLatin1Char('>') + valor + QStringLiteral("</") +
             QLatin1String(nombre) + QLatin1Char('>');
    }
    // a number rounded to the decimals of its type
    void N(const char* nombre, double valor, int decimales) { E(nombre, TextoNumero(Redondeado(valor, decimales))); }
    void A(const char* nombre) { s += QLatin1Char('<') + QLatin1String(nombre) + QLatin1Char('>'); }
    void C(const char* nombre) { s += QStringLiteral("</") + QLatin1String(nombre) + QLatin1Char('>'); }
    QString s;
};

// The voucher keeps dates as OLE serial numbers. This form writes the day alone, and FechaHora is
// for the fields that also carry a time.
QString Fecha(double f) { return Vb::DesdeOle(f).toString(QStringLiteral("yyyy-MM-dd")); }
QString FechaHora(double f) { return Vb::DesdeOleHora(f).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }

bool Simula(QChar letra)
{
    // A simulated error needs both the test mode "T" and its letter in the company's parameter, so
    // letters left configured have no effect in production. Each letter spoils one value of the
    // document at the place where it is tested.
    return ParametrosEmpresa.WSModo == QLatin1String("T") && ParametrosEmpresa.WSSimularErrores.contains(letra);
}

// SIFEN's partial exemption (dBasExe) from its start date in each environment.
bool ExencionParcial()
{
    // Written as year, month and day with fixed width, dates compare as text in calendar order:
    // "20230420" is below "20230421", so the exemption is still off that day in the test mode. The
    // day comes from Hoy, which can be replaced.
    const QString hoy = Hoy().toString(QStringLiteral("yyyyMMdd"));
    if (ParametrosEmpresa.WSModo == QLatin1String("T")) return hoy >= QLatin1String("20230421");
    if (ParametrosEmpresa.WSModo == QLatin1String("P")) return hoy >= QLatin1String("20230617");
    return false;
}

// Running sums of the document. Items fills them line by line and Totales rounds and writes them.
// For a self-invoice ("4") Items adds only the discounts, and Totales takes the taxed and exempt
// amounts from the voucher's IVA table.
struct Sumas {
    double descuentos = 0, descuentosGlobales = 0, exento = 0, exonerado = 0, sub5 = 0, sub10 = 0, iva5 = 0, iva10 = 0,
           base5 = 0, base10 = 0;
};

// RUC with its check digit: digits and letters only, "0" when empty, a single character gets a "0" in front.
QString RucConDigito(const QString& texto)
{
    QString n = RutinasGenerales::SoloDigitosCuit(texto);
    if (n.isEmpty()) n = QStringLiteral("0");
    // Callers split the result into everything but the last character and the last character, so
    // at least two are needed to leave both parts filled. "5" becomes "05", and an empty text
    // becomes "0" and then "00".
    if (n.size() == 1) n.prepend(QLatin1Char('0'));
    return n;
}

// Writes the company's branch address under the element names the caller gives, since issuer,
// self-invoice receiver and place of the operation differ only in those names. A null name for the
// address or the house number leaves that element out; the six place names are required.
void LugarEmisor(Texto& t, const char* dir, const char* numCas, const char* dep, const char* desDep, const char* dis,
                 const char* desDis, const char* ciu, const char* desCiu)
{
    const auto& p = ParametrosEmpresa;
    if (dir) t.E(dir, X(Vb::Trim(p.WSSucursalDireccion)));
    if (numCas) t.E(numCas, X(Vb::Trim(p.WSSucursalDireccionCasa)));
    t.E(dep, CodigoNumero(p.WSSucursalCodigoProvincia));
    t.E(desDep, X(Vb::Trim(p.WSSucursalNombreDepartamento)));
    t.E(dis, CodigoNumero(p.WSSucursalCodigoDistrito));
    t.E(desDis, X(Vb::Trim(p.WSSucursalNombreDistrito)));
    t.E(ciu, CodigoNumero(p.WSSucursalCodigoCiudad));
    t.E(desCiu, X(Vb::Trim(p.WSSucursalLocalidad)));
}

// Writes a place from DatosDE under the caller's element names. The codes are written without
// escaping, while the names go through X. With simular set, the department code is replaced by the
// letters "DP" to provoke an error.
void LugarDe(Texto& t, const Lugar& l, const char* dep, const char* desDep, const char* dis, const char* desDis,
             const char* ciu, const char* desCiu, bool simular = false)
{
    t.E(dep, simular ? QStringLiteral("DP") : l.departamento);
    t.E(desDep, X(l.nombreDepartamento.trimmed()));
    t.E(dis, l.distrito);
    t.E(desDis, X(l.nombreDistrito.trimmed()));
    t.E(ciu, l.ciudad);
    t.E(desCiu, X(l.nombreCiudad.trimmed()));
}

// The e-mail address the schema accepts (tEmail).
bool EmailValido(const QString& email)
{
    // Built once and kept for later calls. Anchoring makes the whole address match, so text before
    // or after a valid address makes it fail.
    static const QRegularExpression patron(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9a-zA-Z#$%]([-.\\w]*[0-9a-zA-Z#$%'\\\\.\\\\\\-_])*@([0-9a-zA-Z][-\\w]*[0-9a-zA-Z]\\.)+[a-zA-Z]{2,9})")));
    return !email.isEmpty() && patron.match(email).hasMatch();
}

void Emisor(Texto& t)
{
    const auto& p = ParametrosEmpresa;
    t.A("gEmis");
    // CuitNumerico carries the check digit as its last character: "12345678" is written as RUC
    // "1234567" and digit "8".
    t.E("dRucEm", X(p.CuitNumerico.left(p.CuitNumerico.size() - 1)));
    t.E("dDVEmi", X(p.CuitNumerico.right(1)));
    t.E("iTipCont", p.TipoPersona == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("2"));
    // Only mode "P" shows the company's real name. In any other mode the name is a fixed legend
    // saying that the document has no commercial or fiscal value.
    t.E("dNomEmi", p.WSModo == QLatin1String("P") ? X(Vb::RTrim(p.NombreEmpresa).trimmed())
                                                   : QStringLiteral("DE generado en ambiente de prueba - sin valor comercial ni fiscal"));
    LugarEmisor(t, "dDirEmi", "dNumCas", "cDepEmi", "dDesDepEmi", "cDisEmi", "dDesDisEmi", "cCiuEmi", "dDesCiuEmi");
    // The cut comes before the escaping, so it counts real characters and cannot split an entity.
    // The trim comes after the cut because the cut may end on a space.
    t.E("dTelEmi", X(Primeros(p.WSSucursalTelefono, 15).trimmed()));
    t.E("dEmailE", X(Primeros(p.WSSucursalEMail, 80).trimmed()));
    const QString sucursal = Primeros(p.WSSucursalNombre, 30).trimmed();
    // The branch name is optional and is left out when blank, so no empty element is written.
    if (!sucursal.isEmpty()) t.E("dDenSuc", X(sucursal));
    t.A("gActEco");
    t.E("cActEco", X(Vb::Trim(p.DatoDG56a)));
    t.E("dDesActEco", X(Vb::Trim(p.DatoDG57)));
    t.C("gActEco");
    t.C("gEmis");
}

// Writes the receiver from what PrepararDatosDE left in d. It does not check the required values;
// ReceptorRechazado does that, so it should be consulted before the document is built.
void Receptor(Texto& t, const ClsCtacliWSFE& c, const DatosDE& d)
{
    const auto& p = ParametrosEmpresa;
    t.A("gDatRec");
    if (c.CodigoAFIP == QLatin1String("4")) {
        // a self-invoice names the company itself
        t.E("iNatRec", QStringLiteral("1"));
        // In a self-invoice the company is its own receiver, and the other party, the seller, goes
        // into gCamAE in ArmarDE. This branch therefore uses nothing from d and returns before the
        // ordinary receiver is written.
        t.E("iTiOpe", QStringLiteral("2"));
        t.E("cPaisRec", QStringLiteral("PRY"));
        t.E("dDesPaisRe", QStringLiteral("Paraguay"));
        t.E("iTiContRec", p.TipoPersona == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("2"));
        t.E("dRucRec", X(p.CuitNumerico.left(p.CuitNumerico.size() - 1)));
        t.E("dDVRec", X(p.CuitNumerico.right(1)));
        t.E("dNomRec", X(Vb::Trim(p.NombreEmpresa)));
        LugarEmisor(t, "dDirRec", "dNumCasRec", "cDepRec", "dDesDepRec", "cDisRec", "dDesDisRec", "cCiuRec", "dDesCiuRec");
        t.E("dTelRec", X(Primeros(p.WSSucursalTelefono, 15).trimmed()));
        t.E("dEmailRec", X(Primeros(p.WSSucursalEMail, 80).trimmed()));
        t.C("gDatRec");
        return;
    }
    const bool contribuyente = d.claseIdentidad == QLatin1String("C");
    t.E("iNatRec", contribuyente ? QStringLiteral("1") : QStringLiteral("2"));
    // A taxpayer gives "1". Otherwise a voucher marked as foreign whose concept is "2" gives "4",
    // and the rest give "2". The taxpayer test comes first, so a foreign mark does not change a
    // taxpayer's code.
    t.E("iTiOpe", contribuyente ? QStringLiteral("1")
                  : (c.EXTERIOR == QLatin1String("S") && c.Concepto() == QLatin1String("2")) ? QStringLiteral("4")
                                                                                              : QStringLiteral("2"));
    t.E("cPaisRec", X(RutinasPelvor::CodigoPaisISO(c.CodPais, QStringLiteral("ISO")).toUpper()));
    t.E("dDesPaisRe", X(RutinasPelvor::CodigoPaisISO(c.CodPais, QStringLiteral("NL"))));
    if (contribuyente) {
        t.E("iTiContRec", c.PERSONA == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("2"));
        // RucConDigito has already made sure of at least two characters, so neither the number nor
        // the check digit is empty here.
        t.E("dRucRec", X(d.numeroIdentidad.left(d.numeroIdentidad.size() - 1)));
        t.E("dDVRec", X(d.numeroIdentidad.right(1)));
    } else {
        t.E("iTipIDRec", d.iTipIDRec);
        t.E("dDTipIDRec", X(d.dDTipIDRec));
        t.E("dNumIDRec", X(d.numeroIdentidad));
    }
    // The voucher holds the name already escaped, so it is written without X. The unnamed kind "5"
    // gets a fixed text instead of whatever name the voucher carries.
    t.E("dNomRec", d.iTipIDRec == QLatin1String("5") ? QStringLiteral("Sin Nombre") : c.RAZONSOCIAL().trimmed());
    // the address and its house number are optional together: no empty address
    if (!Desescapado(c.DOMICILIO()).trimmed().isEmpty()) {
        t.E("dDirRec", c.DOMICILIO().trimmed());
        t.E("dNumCasRec", QStringLiteral("0"));
    }
    // no place for a passport ("3") or an identity the kinds do not name
    if (d.claseIdentidad != QLatin1String("2") && d.claseIdentidad != QLatin1String("3") &&
        d.claseIdentidad != QLatin1String("9"))
        LugarDe(t, d.receptor, "cDepRec", "dDesDepRec", "cDisRec", "dDesDisRec", "cCiuRec", "dDesCiuRec", Simula(QLatin1Char('D')));
    // optional values the schema would refuse are left out
    if (Caracteres(d.telefono) >= 6) t.E("dTelRec", X(d.telefono));
    // An address that does not match is dropped instead of stopping the document, because the
    // element is optional. The receiver's telephone and the customer code are treated the same
    // way.
    if (EmailValido(d.email)) t.E("dEmailRec", X(d.email));
    // Simplifying first removes outer spaces and joins inner runs into one, so the limits of 3 and
    // 15 apply to the text that is actually written.
    const QString cliente = c.NROREALCLI.simplified();
    if (Caracteres(cliente) >= 3 && Caracteres(cliente) <= 15) t.E("dCodCliente", X(cliente));
    t.C("gDatRec");
}

// The payment entry's type in SIFEN's list, and its description.
void TipoPago(ClsCtacliWSFE& c, int i, bool contribuyente, QString& descripcion)
{
    // The original code is read before anything changes, because the last line stores the mapped
    // code over it. An entry must pass through here once: a cheque goes from "3" to "2", and a
    // second pass would read that "2" as a transfer.
    const QString tipo = c.MedioPagoTipo(i);
    QString nuevo = tipo;
    descripcion = c.MedioPagoDescripcion(i);
    if (tipo == QLatin1String("0") || tipo == QLatin1String("1") || tipo == QLatin1String("5") ||
        tipo == QLatin1String("6") || tipo == QLatin1String("7")) {
        // These five kinds share one SIFEN code, and the voucher's own description keeps them
        // apart. A code that matches no branch also keeps its description and passes through
        // unchanged.
        nuevo = QStringLiteral("1");
    } else if (tipo == QLatin1String("2")) {
        // The same voucher code "2" is reported in two ways: "5", a transfer, when the receiver is
        // a taxpayer, and "6", a giro, when not.
        nuevo = contribuyente ? QStringLiteral("5") : QStringLiteral("6");
        descripcion = contribuyente ? QStringLiteral("Transferencia") : QStringLiteral("Giro");
    } else if (tipo == QLatin1String("3")) {
        nuevo = QStringLiteral("2");
        descripcion = QStringLiteral("Cheque");
    } else if (tipo == QLatin1String("4")) {
        nuevo = QStringLiteral("3");
        descripcion = QStringLiteral("Tarjeta de crédito");
    } else if (tipo == QLatin1String("8")) {
        nuevo = QStringLiteral("4");
        descripcion = QStringLiteral("Tarjeta de débito");
    } else if (tipo == QLatin1String("9")) {
        nuevo = QStringLiteral("8");
        descripcion = QStringLiteral("Tarjeta empresarial");
    }
    // Pago reads the code back from here to write iTiPago and to decide whether card or cheque
    // data must follow.
    c.MedioPagoTipo.Fijar(i, nuevo);
}

QString Marca(const QString& codigo, const QString& descripcion)
{
    static const char* marcas[] = {"Visa", "Mastercard", "American Express", "Maestro", "Panal", "Cabal"};
    bool ok = false;
    const int n = codigo.trimmed().toInt(&ok);
    // Codes 1 to 6 pick the name at position n - 1, so "2" gives Mastercard. Text that is not a
    // number, or a number out of range, falls back to the entry's description. Either way the
    // result is cut to 20 characters.
    const QString nombre = ok && n >= 1 && n <= 6 ? QLatin1String(marcas[n - 1]) : descripcion;
    return Primeros(nombre, 20).trimmed();
}

QString Ciclo(const QString& periodicidad)
{
    // Going through a double accepts a number of months written with decimals: "3.0" gives 3 and
    // so "Trimestral". A count without a name of its own is spelled out, as 5 gives "Cada 5
    // Meses".
    const int n = int(periodicidad.trimmed().toDouble());
    switch (n) {
    case 1: return QStringLiteral("Mensual");
    case 2: return QStringLiteral("Bimestral");
    case 3: return QStringLiteral("Trimestral");
    case 4: return QStringLiteral("Cuatrimestral");
    case 6: return QStringLiteral("Semestral");
    case 12: return QStringLiteral("Anual");
    default: return QStringLiteral("Cada ") + QString::number(n) + QStringLiteral(" Meses");
    }
}

QString AfectacionIVA(const QString& indicador)
{
    if (indicador == QLatin1String("1")) return QStringLiteral("Gravado IVA");
    if (indicador == QLatin1String("2")) return QStringLiteral("Exonerado (Art. 83- Ley 125/91)");
    if (indicador == QLatin1String("3")) return QStringLiteral("Exento");
    return QStringLiteral("Gravado parcial (Grav- Exento)");
}

// The total in guaraníes after the company's cash rounding, and the difference.
void RedondeoCaja(const ClsCtacliWSFE& c, const DatosDE& d, double total, double& redondeado, double& diferencia)
{
    // Both results are set before the test, so callers get the plain total and a zero difference
    // whenever no rounding applies, that is, in another currency or with CalcularSEDECO off.
    redondeado = total;
    diferencia = 0;
    if (c.MONEDAISO == QLatin1String("PYG") && c.CalcularSEDECO)
        RutinasZebrio::RedondeaTotalComprobante(QStringLiteral("L"), QStringLiteral("L"), d.clase, c.IMPUESTOAFIP, c.LETRA,
                                                total, redondeado, diferencia);
}

// Writes how the document is paid. Credit gives only a term; cash gives one block for each payment
// entry of an invoice, or a single cash block when there are none. TipoPago changes the entries of
// c on the way, which is why c is not const.
void Pago(Texto& t, ClsCtacliWSFE& c, const DatosDE& d)
{
    const QString tipo = c.CodigoAFIP;
    t.A("gCamCond");
    // Cash means that the due date is the day of issue. A self-invoice is always cash, whatever
    // its due date.
    const bool contado =
        tipo == QLatin1String("4") ||
        Vb::DesdeOle(c.FECVENC).toString(QStringLiteral("ddMMyyyy")) == Vb::DesdeOle(c.FecEmision).toString(QStringLiteral("ddMMyyyy"));
    if (!contado) {
        t.E("iCondOpe", QStringLiteral("2"));
        t.E("dDCondOpe", QStringLiteral("Crédito"));
        t.A("gPagCred");
        t.E("iCondCred", QStringLiteral("1"));
        t.E("dDCondCred", QStringLiteral("Plazo"));
        // The absolute value makes the term independent of which date comes first: issued on 1
        // March and due on 31 March gives "30 Día(s)". Qt counts zero days when one of the dates
        // is invalid, and the next line raises that to one.
        qint64 dias = std::llabs(Vb::DesdeOle(c.FecEmision).daysTo(Vb::DesdeOle(c.FECVENC)));
        if (dias == 0) dias = 1;
        t.E("dPlazoCre", QString::number(dias) + QStringLiteral(" Día(s)"));
        t.C("gPagCred");
        t.C("gCamCond");
        // A credit operation ends here, after closing both of its groups, so the voucher's payment
        // entries are neither mapped nor written.
        return;
    }
    t.E("iCondOpe", QStringLiteral("1"));
    t.E("dDCondOpe", QStringLiteral("Contado"));
    // Counts the blocks actually written. Skipped entries do not count, so an invoice whose
    // entries are all empty or zero still gets the single cash block below. A self-invoice never
    // enters the loop and always ends there.
    int entradas = 0;
    if (tipo == QLatin1String("1")) {
        const bool contribuyente = d.claseIdentidad == QLatin1String("C");
        for (int i = 0; i <= 20; ++i) {
            // An entry needs both a type and an amount to be written. The skip comes before
            // TipoPago, so empty entries keep their type untouched.
            if (c.MedioPagoTipo(i).isEmpty() || c.MedioPagoValor(i) == 0) continue;
            QString descripcion;
            TipoPago(c, i, contribuyente, descripcion);
            const QString nuevo = c.MedioPagoTipo(i);
            t.A("gPaConEIni");
            t.E("iTiPago", X(nuevo));
            t.E("dDesTiPag", X(descripcion));
            if (c.MedioPagoMoneda(i) != QLatin1String("E")) {
                // The amount uses the local currency's decimals but never more than the four its
                // schema type allows: 0 decimals stay 0, and 6 would become 4.
                t.N("dMonTiPag", c.MedioPagoValor(i), std::min(int(c.DecimalesMonLocal), kMonto4));
                t.E("cMoneTiPag", QStringLiteral("PYG"));
                t.E("dDMoneTiPag", QStringLiteral("Guarani"));
            } else {
                // Currency "E" is written as US dollars with two decimals and, unlike the guaraní
                // branch, must also give the exchange rate.
                t.N("dMonTiPag", c.MedioPagoValor(i), 2);
                t.E("cMoneTiPag", QStringLiteral("USD"));
                t.E("dDMoneTiPag", QStringLiteral("US Dollar"));
                t.N("dTiCamTiPag", c.Cotizacion, kCambio);
            }
            // These tests use the mapped codes: "3" and "4" are credit and debit card, and "2" is
            // a cheque. In the voucher's own codes the same numbers mean other things, so
            // comparing with the original type would attach the wrong block.
            if (nuevo == QLatin1String("3") || nuevo == QLatin1String("4")) {
                t.A("gPagTarCD");
                t.E("iDenTarj", X(c.MedioPagoCodigo(i)));
                t.E("dDesDenTarj", X(Marca(c.MedioPagoCodigo(i), c.MedioPagoDescripcion(i))));
                t.E("iForProPa", QStringLiteral("1"));
                t.C("gPagTarCD");
            } else if (nuevo == QLatin1String("2")) {
                t.A("gPagCheq");
                // Always gives eight characters: "1234" becomes "00001234", and a longer number
                // keeps its last eight.
                t.E("dNumCheq", X(Vb::Right(QStringLiteral("00000000") + c.MedioPagoNroCheque(i), 8)));
                t.E("dBcoEmi", X(Primeros(c.MedioPagoDescripcion(i), 20).trimmed()));
                t.C("gPagCheq");
            }
            t.C("gPaConEIni");
            ++entradas;
        }
    }
    if (entradas == 0) {
        // The fallback pays the whole total in cash. For an invoice it first goes through the same
        // cash rounding that Totales applies to the general total; a self-invoice skips it in both
        // places.
        double total = RutinasGenerales::RedondeaDecimales(c.TOTALML, c.DecimalesMonOrig);
        if (tipo == QLatin1String("1")) {
            double redondeado = total, diferencia = 0;
            RedondeoCaja(c, d, total, redondeado, diferencia);
            total = redondeado;
        }
        t.A("gPaConEIni");
        t.E("iTiPago", QStringLiteral("1"));
        t.E("dDesTiPag", QStringLiteral("Efectivo"));
        t.N("dMonTiPag", total, kMonto4);
        t.E("cMoneTiPag", X(c.MONEDAISO));
        t.E("dDMoneTiPag", X(d.monedaDescripcion));
        // The rate is written only for a foreign currency, the same condition under which ArmarDE
        // writes dTiCam.
        if (c.MONEDAISO != QLatin1String("PYG")) t.N("dTiCamTiPag", c.Cotizacion, kCambio);
        t.C("gPaConEIni");
    }
    t.C("gCamCond");
}

bool ItemEscrito(const ClsCtacliWSFE& c, int i)
{
    // A line counts as used when any one of these fields has content, so a line with only a
    // description is written too. A line without a code qualifies as well, and Items then gives it
    // one.
    return !c.ITCODIGO(i).isEmpty() || !c.ITDESCRIPCION(i).isEmpty() || c.ITIMPORTE(i) != 0 || c.ITBOAITE(i) != 0 ||
           c.ITBONITE(i) != 0 || c.ITCANTIDAD(i) != 0;
}

// Writes the used lines and adds them to s, so it must run before Totales. It also stores back
// into the voucher the filled-in codes, the test legend, the zeroed prices, the taxable share, the
// indicator and the corrected rate.
void Items(Texto& t, ClsCtacliWSFE& c, Sumas& s)
{
    const QString tipo = c.CodigoAFIP;
    const bool parcial = ExencionParcial();
    bool primero = true;
    for (int i = 0; i <= ClsCtacliWSFE::ITCount; ++i) {
        if (!ItemEscrito(c, i)) continue;
        // A missing code is made from the line's position, counted from one and followed by a dot:
        // the first position gives "1.".
        if (c.ITCODIGO(i).isEmpty()) c.ITCODIGO.Fijar(i, QString::number(i + 1) + QLatin1Char('.'));
        // In test mode the first line written, not necessarily the first position, carries the
        // legend in place of its description. The flag is cleared for every line in any mode, so
        // the legend appears once.
        if (primero && ParametrosEmpresa.WSModo == QLatin1String("T"))
            c.ITDESCRIPCION.Fijar(i, QStringLiteral("DOCUMENTO ELECTRÓNICO SIN VALOR COMERCIAL NI FISCAL - GENERADO EN AMBIENTE DE PRUEBA"));
        primero = false;
        // Without a quantity there is no unit price to report, so the price is set to zero and the
        // line keeps only its amounts.
        if (c.ITCANTIDAD(i) == 0) c.ITPRECIO.Fijar(i, 0);
        // Done before the quantity is read below, so the simulated negative sign reaches both the
        // written quantity and the discount sums.
        if (Simula(QLatin1Char('U'))) c.ITCANTIDAD.Fijar(i, -c.ITCANTIDAD(i));
        t.A("gCamItem");
        // The code is written without X, as are the extended description and other texts the
        // voucher holds escaped.
        t.E("dCodInt", c.ITCODIGO(i));
        // The description is stored escaped, so it is unescaped, cut to 120 characters and escaped
        // again. Cutting the stored text directly could leave half an entity, such as "&am", and
        // break the XML.
        t.E("dDesProSer", CortaEscapado(c.ITDESCRIPCION(i), 120));
        t.E("cUniMed", X(c.ITPRESENTACIONFISCO(i)));
        t.E("dDesUniMed", X(c.ITUNIDADMEDIDA(i)));
        // the sums add up the values as written
        const double cantidad = Redondeado(c.ITCANTIDAD(i), kCantidad);
        // Rounded here once and used for both the element and the sums. N rounds again when
        // writing, which leaves an already rounded value as it is.
        const double importe = Redondeado(c.ITIMPORTE(i), kMonto);
        t.N("dCantProSer", cantidad, kCantidad);
        const QString extendida = c.ITDESCRIPCIONEXT(i).trimmed();
        if (!extendida.isEmpty()) t.E("dInfItem", extendida);
        // A remission note ("7") moves goods without selling them, so its lines carry neither
        // prices nor tax.
        if (tipo != QLatin1String("7")) {
            t.A("gValorItem");
            t.N("dPUniProSer", c.ITPRECIO(i), kMonto);
            t.N("dTotBruOpeItem", c.ITIMPBRUTO(i), kMonto);
            t.A("gValorRestaItem");
            if (c.ITBOAITE(i) != 0) {
                t.N("dDescItem", c.ITBOAITE(i), kMonto);
                t.N("dPorcDesIt", c.ITDESCUENTO(i), kPorcentaje);
                // The discount is per unit, so it is multiplied by the quantity as written: 2.5
                // off each of 4 units adds 10. The global discount below works the same way but
                // has its own sum, because Totales writes the two apart.
                s.descuentos += Redondeado(c.ITBOAITE(i), kMonto) * cantidad;
            }
            if (c.ITBONITE(i) != 0) {
                t.N("dDescGloItem", c.ITBONITE(i), kMonto);
                s.descuentosGlobales += Redondeado(c.ITBONITE(i), kMonto) * cantidad;
            }
            t.N("dTotOpeItem", importe, kMonto);
            t.C("gValorRestaItem");
            t.C("gValorItem");
        }
        // A self-invoice has prices but no tax group on its lines, so nothing is added to the tax
        // sums here; Totales adds them from the IVA table.
        if (tipo != QLatin1String("7") && tipo != QLatin1String("4")) {
            const double grav = Redondeado(c.ITGRAVADO(i), kMonto), nograv = Redondeado(c.ITNOGRAVADO(i), kMonto);
            const double iva = Redondeado(c.ITIVA(i), kMonto);
            // The taxable share in whole percent: 30 taxed and 70 untaxed gives 30. With both at
            // zero the share is taken as 100, which also avoids dividing by zero.
            c.ITPORCGRAV.Fijar(i, grav + nograv == 0 ? 100.0 : std::round(grav / (grav + nograv) * 100.0));
            QString ind = c.ITIVAAlic(i) == 0 ? QStringLiteral("3") : QStringLiteral("1");
            // A line with only an untaxed amount is exempt even if it carries a rate. The rate is
            // cleared in the voucher as well, because dTasaIVA is read from there further down.
            if (grav == 0 && nograv != 0) {
                ind = QStringLiteral("3");
                c.SetITIVAAlic(i, 0);
            }
            // Checked last so that it overrides the earlier choice: a line with both a taxed and
            // an untaxed part is "4", partially taxed.
            if (grav != 0 && nograv != 0) ind = QStringLiteral("4");
            c.ITINDICADOR.Fijar(i, ind);
            const double tasa = c.ITIVAAlic(i);
            if (ind == QLatin1String("1")) {
                // For a fully taxed line the subtotal takes the whole line amount, while the tax
                // and its base are added apart. Only the rates 5 and 10 have sums.
                if (tasa == 5) { s.sub5 += importe; s.iva5 += iva; s.base5 += grav; }
                else if (tasa == 10) { s.sub10 += importe; s.iva10 += iva; s.base10 += grav; }
            } else if (ind == QLatin1String("2")) {
                c.ITPORCGRAV.Fijar(i, 0);
                s.exonerado += importe;
            } else if (ind == QLatin1String("3")) {
                // An exempt line reports a taxable share of zero, replacing the 100 computed above
                // for a line whose amounts are both zero.
                c.ITPORCGRAV.Fijar(i, 0);
                s.exento += importe;
            } else {
                // A mixed line splits its amount: the taxed part with its tax goes to the rate's
                // subtotal. With 100 taxed, 50 untaxed and 10 of tax at 10 percent, sub10 grows by
                // 110, iva10 by 10 and base10 by 100.
                if (tasa == 5) { s.sub5 += grav + iva; s.iva5 += iva; s.base5 += grav; }
                else if (tasa == 10) { s.sub10 += grav + iva; s.iva10 += iva; s.base10 += grav; }
                // Once the partial exemption is in force, the untaxed part counts as exempt in the
                // totals. The same flag decides whether the line shows it in dBasExe, so line and
                // totals change together.
                if (parcial) s.exento += nograv;
            }
            t.A("gCamIVA");
            t.E("iAfecIVA", ind);
            t.E("dDesAfecIVA", AfectacionIVA(ind));
            t.N("dPropIVA", c.ITPORCGRAV(i), kPorcentaje);
            t.N("dTasaIVA", c.ITIVAAlic(i), kTasa);
            t.N("dBasGravIVA", grav, kMonto);
            t.N("dLiqIVAItem", iva, kMonto);
            // The element exists only from the start date on. From then every line with a tax
            // group has it, with zero unless the line is partially taxed.
            if (parcial) t.N("dBasExe", ind == QLatin1String("4") ? nograv : 0, kMonto);
            t.C("gCamIVA");
        }
        // batch, expiry and serial of the goods
        if (ParametrosEmpresa.CodigoInstalacion != QLatin1String("PYRT")) {
            // In the ordinary case either a batch or a serial is enough for the group, and each is
            // written only if present. The other branch, for installation "PYRT", needs the batch
            // and both registration numbers, or writes no group at all.
            const QString partida = c.ITPARTIDA(i).trimmed(), serie = c.ITSERIE(i).trimmed();
            if (!partida.isEmpty() || !serie.isEmpty()) {
                t.A("gRasMerc");
                if (!partida.isEmpty()) {
                    t.E("dNumLote", X(partida));
                    // An expiry of up to 100 is taken as no date: as an OLE serial number it would
                    // fall in early 1900.
                    if (c.ITPARTIDAVTO(i) > 100) t.E("dVencMerc", Fecha(c.ITPARTIDAVTO(i)));
                }
                // Keeps the last ten characters of the serial, where the other texts here keep the
                // first ones.
                if (!serie.isEmpty()) t.E("dNSerie", X(serie.right(10).trimmed()));
                t.C("gRasMerc");
            }
        } else if (!c.ITPARTIDA(i).trimmed().isEmpty() && !c.ITAUXILIARES(i, 2).trimmed().isEmpty() &&
                   !c.ITAUXILIARES(i, 3).trimmed().isEmpty()) {
            t.A("gRasMerc");
            t.E("dNumLote", X(c.ITPARTIDA(i).trimmed()));
            if (c.ITPARTIDAVTO(i) > 100) t.E("dVencMerc", Fecha(c.ITPARTIDAVTO(i)));
            t.E("dNumReg", X(Primeros(c.ITAUXILIARES(i, 2), 20).trimmed()));
            t.E("dNumRegEntCom", X(Primeros(c.ITAUXILIARES(i, 3), 20).trimmed()));
            const QString aux4 = c.ITAUXILIARES(i, 4);
            // The product name falls back to the item's description when the auxiliary field is
            // empty. The description is stored escaped and so needs CortaEscapado, while the
            // auxiliary text is raw and is cut first and then escaped.
            t.E("dNomPro", aux4.isEmpty() ? CortaEscapado(c.ITDESCRIPCION(i), 30) : X(Primeros(aux4, 30).trimmed()));
            t.C("gRasMerc");
        }
        t.C("gCamItem");
    }
}

// Writes the transport of a remission note; ArmarDE calls it for type "7" only. Most values come
// by number from the voucher's transport data, and the departure and delivery places come from d,
// which must already hold them.
void Transporte(Texto& t, ClsCtacliWSFE& c, const DatosDE& d)
{
    auto dato = [&](int n) { return c.TRANSPORTEDatos(n); };
    t.A("gTransp");
    t.E("iTipTrans", X(dato(1)));
    t.E("dDesTipTrans", dato(1) == QLatin1String("1") ? QStringLiteral("Propio") : QStringLiteral("Tercero"));
    t.E("iModTrans", X(c.VIAEXPORTACION));
    t.E("dDesModTrans", X(c.VIAEXPORTACIONDESC));
    t.E("iRespFlete", X(dato(3)));
    if (!c.INCOTERMS.trimmed().isEmpty()) t.E("cCondNeg", X(c.INCOTERMS.trimmed()));
    if (!c.Manifiesto.trimmed().isEmpty()) t.E("dNuManif", X(c.Manifiesto.trimmed()));
    // The voucher's due date serves as both the start and the end of the transport, so the two
    // elements are equal.
    t.E("dIniTras", Fecha(c.FECVENC));
    t.E("dFinTras", Fecha(c.FECVENC));
    if (!c.PAISDESTINO.isEmpty()) {
        t.E("cPaisDest", X(RutinasPelvor::CodigoPaisISO(c.PAISDESTINO, QStringLiteral("ISO")).toUpper()));
        t.E("dDesPaisDest", X(RutinasPelvor::CodigoPaisISO(c.PAISDESTINO, QStringLiteral("NL"))));
    }
    t.A("gCamSal");
    // The departure and delivery addresses are held escaped by the voucher, hence no X here,
    // unlike the carrier's data below.
    t.E("dDirLocSal", c.DOMSAL().trimmed());
    t.E("dNumCasSal", QStringLiteral("0"));
    LugarDe(t, d.salida, "cDepSal", "dDesDepSal", "cDisSal", "dDesDisSal", "cCiuSal", "dDesCiuSal");
    t.C("gCamSal");
    t.A("gCamEnt");
    t.E("dDirLocEnt", c.DOMENT());
    t.E("dNumCasEnt", QStringLiteral("0"));
    LugarDe(t, d.entrega, "cDepEnt", "dDesDepEnt", "cDisEnt", "dDesDisEnt", "cCiuEnt", "dDesCiuEnt");
    t.C("gCamEnt");
    t.A("gVehTras");
    t.E("dTiVehTras", X(c.VIAEXPORTACIONDESC));
    t.E("dMarVeh", X(dato(5)));
    t.E("dTipIdenVeh", QStringLiteral("2"));
    t.E("dNroMatVeh", X(dato(6)));
    t.C("gVehTras");
    t.A("gCamTrans");
    t.E("iNatTrans", X(dato(7)));
    t.E("dNomTrans", X(dato(8)));
    if (dato(7) == QLatin1String("1")) {
        // A carrier that is a taxpayer is identified by RUC and check digit. The padding in
        // RucConDigito keeps both parts filled even when the voucher has no number. A carrier of
        // kind "2" gives a document and a nationality instead.
        const QString ruc = RucConDigito(dato(9));
        t.E("dRucTrans", X(ruc.left(ruc.size() - 1)));
        t.E("dDVTrans", X(ruc.right(1)));
    } else if (dato(7) == QLatin1String("2")) {
        const QString k = dato(14);
        t.E("iTipIDTrans", X(k));
        // Codes "4", "3" and "2" have their own text, and anything else is described as a
        // Paraguayan identity card. The code itself is written as it stands in the voucher.
        t.E("dDTipIDTrans", k == QLatin1String("4")   ? QStringLiteral("Carnet de residencia")
                            : k == QLatin1String("3") ? QStringLiteral("Cédula extranjera")
                            : k == QLatin1String("2") ? QStringLiteral("Pasaporte")
                                                      : QStringLiteral("Cédula paraguaya"));
        t.E("dNumIDTrans", X(dato(9)));
        t.E("cNacTrans", X(RutinasPelvor::CodigoPaisISO(dato(15), QStringLiteral("ISO")).toUpper()));
        t.E("dDesNacTrans", X(RutinasPelvor::CodigoPaisISO(dato(15), QStringLiteral("NL"))));
    }
    t.E("dNumIDChof", X(dato(10)));
    t.E("dNomChof", X(dato(11)));
    t.E("dDomFisc", X(dato(12)));
    t.E("dDirChof", X(dato(13)));
    t.C("gCamTrans");
    t.C("gTransp");
}

// Takes the sums by value, so the self-invoice amounts and the simulated errors added here do not
// reach the caller's copy.
void Totales(Texto& t, ClsCtacliWSFE& c, const DatosDE& d, Sumas s)
{
    const QString tipo = c.CodigoAFIP;
    const int dec = c.DecimalesMonOrig;
    auto r = [dec](double v) { return RutinasGenerales::RedondeaDecimales(v, qint16(dec)); };
    if (tipo == QLatin1String("4")) {
        // A self-invoice gets its amounts from the IVA table because Items left them out. At 10
        // percent, a base of 100 with 10 of tax adds 110 to sub10. The base of a rate other than 5
        // or 10 counts as exempt, together with the ungravated and exempt bases.
        for (int i = 0; i <= ClsCtacliWSFE::IVACount; ++i) {
            s.exento += c.IVABaseNOGrav(i) + c.IVABaseExen(i);
            const double tasa = c.IVAAlic(i);
            if (tasa == 5) { s.sub5 += c.IVABaseImp(i) + c.IVAImporte(i); s.iva5 += c.IVAImporte(i); s.base5 += c.IVABaseImp(i); }
            else if (tasa == 10) { s.sub10 += c.IVABaseImp(i) + c.IVAImporte(i); s.iva10 += c.IVAImporte(i); s.base10 += c.IVABaseImp(i); }
            else s.exento += c.IVABaseImp(i);
        }
    }
    // The subtotals are rounded to the voucher currency's decimals before they are added, so the
    // total equals the sum of the subtotals as written. Adding first could differ in the last
    // decimal.
    const double exento = r(s.exento), exonerado = r(s.exonerado), sub5 = r(s.sub5), sub10 = r(s.sub10);
    double totalOpe = r(exento + exonerado + sub5 + sub10);
    const double descuentos = r(s.descuentos), globales = r(s.descuentosGlobales);
    const double totalDesc = r(descuentos + globales);
    // Without cash rounding the general total equals the operation total. With it, redondeo takes
    // the difference that is written in dRedon.
    double general = totalOpe, redondeo = 0;
    if (tipo != QLatin1String("4")) RedondeoCaja(c, d, totalOpe, general, redondeo);
    // The simulations come after the general total is worked out, so "S" changes only the
    // operation total and "T" only the general one, and the two stop agreeing. "I" and "G" change
    // a sum before its rounding below, so dTotIVA or dTBasGraIVA moves by the same amount.
    if (Simula(QLatin1Char('S'))) totalOpe += 30000;
    if (Simula(QLatin1Char('I'))) s.iva10 += 6000;
    if (Simula(QLatin1Char('G'))) s.base10 += 12000;
    if (Simula(QLatin1Char('T'))) general += 30000;
    if (Simula(QLatin1Char('E'))) general = -general;
    const double iva5 = r(s.iva5), iva10 = r(s.iva10), totalIva = r(iva5 + iva10);
    const double base5 = r(s.base5), base10 = r(s.base10), totalBase = r(base5 + base10);
    // The voucher's discount percentage is reported only when no line has its own discount;
    // otherwise it is zero and the amounts alone tell the discount.
    const double porcentaje = s.descuentos != 0 ? 0 : c.BONIFPORC;

    t.A("gTotSub");
    if (tipo != QLatin1String("4")) {
        t.N("dSubExe", exento, kMonto);
        t.N("dSubExo", exonerado, kMonto);
        t.N("dSub5", sub5, kMonto);
        t.N("dSub10", sub10, kMonto);
    }
    t.N("dTotOpe", totalOpe, kMonto);
    t.N("dTotDesc", descuentos, kMonto);
    t.N("dTotDescGlotem", globales, kMonto);
    t.E("dTotAntItem", QStringLiteral("0"));
    t.E("dTotAnt", QStringLiteral("0"));
    t.N("dPorcDescTotal", porcentaje, kPorcentaje);
    t.N("dDescTotal", totalDesc, kMonto);
    t.E("dAnticipo", QStringLiteral("0"));
    t.N("dRedon", redondeo, kRedondeo);
    t.E("dComi", QStringLiteral("0"));
    t.N("dTotGralOpe", general, kMonto);
    // A self-invoice leaves out the tax totals. The simulations "I" and "G" bring the group back
    // even for it, since the values they alter are written only here.
    if (tipo != QLatin1String("4") || Simula(QLatin1Char('I')) || Simula(QLatin1Char('G'))) {
        t.N("dIVA5", iva5, kMonto);
        t.N("dIVA10", iva10, kMonto);
        t.E("dLiqTotIVA5", QStringLiteral("0"));
        t.E("dLiqTotIVA10", QStringLiteral("0"));
        t.E("dIVAComi", QStringLiteral("0"));
        t.N("dTotIVA", totalIva, kMonto);
        t.N("dBaseGrav5", base5, kMonto);
        t.N("dBaseGrav10", base10, kMonto);
        t.N("dTBasGraIVA", totalBase, kMonto);
        // at the exchange rate as the document writes it
        if (c.MONEDAISO != QLatin1String("PYG"))
            t.N("dTotalGs", Redondeado(general * Redondeado(c.Cotizacion, kCambio), c.DecimalesMonLocal), kMonto);
    }
    t.C("gTotSub");
}

void Asociados(Texto& t, const ClsCtacliWSFE& c, const DatosDE& d)
{
    const QString tipo = c.CodigoAFIP;
    // Describes a paper document by its stamp number, number and date. The number is taken as
    // thirteen digits without separators: with Vb::Mid counting from one, "0010020000123" gives
    // establishment "001", point "002" and number "0000123".
    auto impreso = [&](const QString& timbrado, const QString& numero, const QString& tipoDoc, const QString& descripcion,
                       double emision) {
        t.E("iTipDocAso", QStringLiteral("2"));
        t.E("dDesTipDocAso", QStringLiteral("Impreso"));
        t.E("dNTimDI", X(timbrado));
        t.E("dEstDocAso", X(numero.left(3)));
        t.E("dPExpDocAso", X(Vb::Mid(numero, 4, 3)));
        t.E("dNumDocAso", X(numero.right(7)));
        t.E("iTipoDocAso", X(tipoDoc));
        t.E("dDTipoDocAso", X(descripcion));
        t.E("dFecEmiDI", Fecha(emision));
    };
    if (tipo == QLatin1String("4")) {
        t.A("gCamDEAsoc");
        t.E("iTipDocAso", QStringLiteral("3"));
        t.E("dDesTipDocAso", QStringLiteral("Constancia Electrónica"));
        const QString id = c.IDTRIBUTARIA1.trimmed();
        // The seller's tax identity decides the kind of certificate: when present it is a
        // micro-producer's, when blank it is the one for a person who is not a taxpayer.
        if (!id.isEmpty()) {
            t.E("iTipCons", QStringLiteral("2"));
            t.E("dDesTipCons", QStringLiteral("Constancia de microproductores"));
            // The identity holds two numbers joined by the first hyphen: "123-45" gives
            // certificate "123" and control number "45".
            const int guion = id.indexOf(QLatin1Char('-'));
            t.E("dNumCons", guion >= 1 ? X(id.left(guion).trimmed()) : QString());
            t.E("dNumControl", guion >= 1 ? X(id.mid(guion + 1).trimmed()) : QString());
        } else {
            t.E("iTipCons", QStringLiteral("1"));
            t.E("dDesTipCons", QStringLiteral("Constancia de no ser contribuyente"));
        }
        t.C("gCamDEAsoc");
    } else if (tipo == QLatin1String("5") || tipo == QLatin1String("6")) {
        t.A("gCamDEAsoc");
        // Credit and debit notes point to the document they apply to. If that one is electronic
        // ("E"), its CDC alone identifies it; otherwise the paper details are needed.
        if (c.FiscalAplicado != QLatin1String("E")) {
            impreso(c.CAIAPLICADO, c.APLICADO, c.CodigoAplicadoAFIP, d.asociadoDescripcion, c.EMISAPLICADO);
        } else {
            t.E("iTipDocAso", QStringLiteral("1"));
            t.E("dDesTipDocAso", QStringLiteral("Electrónico"));
            t.E("dCdCDERef", X(c.CDCAPLICADO));
        }
        t.C("gCamDEAsoc");
    } else if (tipo == QLatin1String("1") && !c.Remito.isEmpty() && (!c.REMITOCAI.isEmpty() || !c.REMITOCDC.isEmpty())) {
        t.A("gCamDEAsoc");
        // An invoice refers to its remission note by the same rule, CDC for an electronic one and
        // paper details for the rest. Kind and description are fixed because the associated
        // document is always a remission note.
        if (c.REMITOFISCAL != QLatin1String("E")) {
            impreso(c.REMITOCAI, c.Remito, QStringLiteral("4"), QStringLiteral("Nota de remisión"), c.REMITOEMISION);
        } else {
            t.E("iTipDocAso", QStringLiteral("1"));
            t.E("dDesTipDocAso", QStringLiteral("Electrónico"));
            t.E("dCdCDERef", X(c.REMITOCDC));
        }
        t.C("gCamDEAsoc");
    }
}

} // namespace

// The current day as a replaceable function, so another date can be put in its place; the start of
// the partial exemption depends on it. It must always hold a function, since calling an empty
// std::function throws.
std::function<QDate()> Hoy = [] { return QDate::currentDate(); };

void RedondeoCajaDE(const ClsCtacliWSFE& c, const QString& Clase, double Total, double& Redondeado, double& Diferencia)
{
    // The rounding reads only the class from DatosDE, so a fresh one with that single field is
    // enough and callers need not prepare the rest.
    DatosDE d;
    d.clase = Clase;
    RedondeoCaja(c, d, Total, Redondeado, Diferencia);
}

// the same number text as the Argentine requests
QString TextoNumero(double valor) { return AFIPWS::TextoNumero(valor); }

QString CodigoNumero(const QString& codigo)
{
    bool ok = false;
    const qlonglong n = codigo.trimmed().toLongLong(&ok);
    // Going through a number drops leading zeros, so "05" becomes "5". A code that is not a whole
    // number is returned trimmed, and an empty one stays empty.
    return ok ? QString::number(n) : codigo.trimmed();
}

QString BaseQR(const QString& Modo)
{
    // Only mode "T" gives the test address; any other value gives the production one. Both end in
    // the question mark, so parameters can follow directly.
    return Modo == QLatin1String("T") ? QStringLiteral("https://ekuatia.set.gov.py/consultas-test/qr?")
                                      : QStringLiteral("https://ekuatia.set.gov.py/consultas/qr?");
}

// Must run before ReceptorRechazado and ArmarDE, which read the currency and identity it sets. It
// also changes the voucher: the ISO currency, and the name of an unnamed receiver. The request id,
// security code, type description, rounding class and places in d are not set here and have to
// come from the caller.
void PrepararDatosDE(ClsCtacliWSFE& c, DatosDE& d)
{
    // currency
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI331") + c.MONEDAEXPORTACION);
    // The currency row is fixed-width text: the description in positions 1 to 30 and the ISO code
    // in 36 to 38. A row without an ISO code leaves the voucher's own currency code in use.
    const QString iso = Vb::Trim(Vb::Mid(fila, 36, 3)).toUpper();
    c.MONEDAISO = iso.isEmpty() ? c.MONEDAEXPORTACION : iso;
    d.monedaDescripcion = Vb::Trim(Vb::Mid(fila, 1, 30));
    // Only dollars and guaraníes have a description of their own when the table gives none; for
    // another currency it stays empty.
    if (d.monedaDescripcion.isEmpty()) {
        if (c.MONEDAISO == QLatin1String("USD")) d.monedaDescripcion = QStringLiteral("US Dollar");
        else if (c.MONEDAISO == QLatin1String("PYG")) d.monedaDescripcion = QStringLiteral("Guarani");
    }
    // receiver's identity
    const QString clase = RutinasZebrio::TipoCodigoCuit(c.CODIGOCUIT);
    d.claseIdentidad = clase;
    // Cleared first because a taxpayer sets neither field, and a reused d would otherwise keep the
    // previous receiver's document kind.
    d.iTipIDRec.clear();
    d.dDTipIDRec.clear();
    d.numeroIdentidad = c.CUIT;
    if (clase == QLatin1String("C")) {
        d.numeroIdentidad = RucConDigito(c.CUIT);
    } else if (clase == QLatin1String("1")) {
        // The company's identity classes and the document kinds of the electronic document are
        // numbered differently: class "1" becomes kind "3" and class "4" becomes kind "1". Later
        // code must be clear about which of the two it compares.
        d.iTipIDRec = QStringLiteral("3");
        d.dDTipIDRec = QStringLiteral("Cédula extranjera");
    } else if (clase == QLatin1String("3")) {
        d.iTipIDRec = QStringLiteral("2");
        d.dDTipIDRec = QStringLiteral("Pasaporte");
    } else if (clase == QLatin1String("4")) {
        d.iTipIDRec = QStringLiteral("1");
        d.dDTipIDRec = QStringLiteral("Cédula paraguaya");
        d.numeroIdentidad = RutinasGenerales::SoloDigitosCuit(c.CUIT);
    } else if (clase == QLatin1String("5")) {
        d.iTipIDRec = QStringLiteral("4");
        d.dDTipIDRec = QStringLiteral("Carnet de residencia");
    } else if (clase == QLatin1String("7")) {
        d.iTipIDRec = QStringLiteral("5");
        d.dDTipIDRec = QStringLiteral("Innominado");
        // The unnamed receiver gets number "0", which satisfies the document pattern in
        // ReceptorRechazado, and a fixed name in the voucher itself.
        d.numeroIdentidad = QStringLiteral("0");
        c.SetRAZONSOCIAL(QStringLiteral("Sin Nombre"));
    } else if (clase == QLatin1String("8")) {
        d.iTipIDRec = QStringLiteral("6");
        d.dDTipIDRec = QStringLiteral("Tarjeta Diplomática de exoneración fiscal");
    } else {
        // Any other class becomes kind "9" with its description from the table. Receptor leaves
        // out the place by comparing claseIdentidad with "9", which is the class and not this
        // kind.
        d.iTipIDRec = QStringLiteral("9");
        d.dDTipIDRec = RutinasZebrio::DescripcionCodigoCuit(c.CODIGOCUIT);
    }
    d.email = Primeros(RutinasZebrio::PrimerEmail(c.EMAIL), 80).trimmed();
    const QString telefono = c.TELEFONO.trimmed();
    // Only the first of several telephones is kept, up to 15 characters. A semicolon takes
    // precedence as the separator: "A;B" gives "A", while "A,B;C" gives "A,B". With no separator
    // the whole text is used.
    d.telefono.clear();
    if (!telefono.isEmpty())
        d.telefono =
            Primeros(telefono.section(telefono.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(','), 0, 0), 15)
                .trimmed();
    if (c.CodigoAFIP == QLatin1String("1") && c.Concepto() == QLatin1String("2")) {
        // A missing start falls back to the issue date and a missing end to the start, so a billed
        // service always has a period, if only of one day.
        d.periodoDesde = c.PeriodoDesde != 0 ? c.PeriodoDesde : c.FecEmision;
        d.periodoHasta = c.PeriodoHasta != 0 ? c.PeriodoHasta : d.periodoDesde;
    }
}

// Returns the first problem as a message for the user, or an empty text when the receiver can be
// sent. In a self-invoice the same fields of c and d describe the seller, so limits and element
// names in the messages change with it.
QString ReceptorRechazado(const ClsCtacliWSFE& c, const DatosDE& d)
{
    const bool autofactura = c.CodigoAFIP == QLatin1String("4");
    auto comillas = [](const QString& v) { return QStringLiteral(" \"") + v + QStringLiteral("\"."); };
    // the name (of the seller in a self-invoice)
    if (autofactura || d.iTipIDRec != QLatin1String("5")) {
        // Measured on the unescaped text, because the limits count what the reader sees; an
        // ampersand is one character and not the five of its entity.
        const QString nombre = Desescapado(c.RAZONSOCIAL()).trimmed();
        const int maximo = autofactura ? 60 : 255;
        if (Caracteres(nombre) < 4 || Caracteres(nombre) > maximo)
            return QStringLiteral("El Nombre o Razón Social ") + (autofactura ? QStringLiteral("del vendedor (dNomVen)")
                                                                                 : QStringLiteral("del receptor (dNomRec)")) +
                   QStringLiteral(" debe tener entre 4 y ") + QString::number(maximo) + QStringLiteral(" caracteres:") +
                   comillas(nombre);
    }
    // the taxpayer's RUC and check digit, or the document number
    if (!autofactura && d.claseIdentidad == QLatin1String("C")) {
        // The number must start with 1 to 9 and may end in a letter from A to D. This also turns
        // away the padding that RucConDigito adds, since a padded number starts with zero.
        static const QRegularExpression ruc(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]*[0-9A-D]?")));
        const QString numero = d.numeroIdentidad.left(d.numeroIdentidad.size() - 1);
        if (Caracteres(numero) < 3 || Caracteres(numero) > 8 || !ruc.match(numero).hasMatch())
            return QStringLiteral("El R.U.C. del receptor (dRucRec) debe tener entre 3 y 8 caracteres, sin ceros a la "
                                  "izquierda, seguidos de su dígito verificador:") +
                   comillas(c.CUIT);
        // Taking the first character is valid here because the check above has already required at
        // least three characters before this one.
        if (!d.numeroIdentidad.right(1).at(0).isDigit())
            return QStringLiteral("El dígito verificador del R.U.C. del receptor (dDVRec) debe ser un dígito:") + comillas(c.CUIT);
    } else {
        // Covers other receivers and every seller, who is identified by a document even when its
        // class is "C". An empty number fails, as at least one character is needed.
        static const QRegularExpression documento(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z\\-]{1,20}")));
        if (!documento.match(d.numeroIdentidad).hasMatch())
            return QStringLiteral("El número de documento ") +
                   (autofactura ? QStringLiteral("del vendedor (dNumIDVen)") : QStringLiteral("del receptor (dNumIDRec)")) +
                   QStringLiteral(" debe tener entre 1 y 20 letras, dígitos o guiones:") + comillas(d.numeroIdentidad);
    }
    // the address: required of the seller, at most 255 characters
    const QString direccion = Desescapado(c.DOMICILIO()).trimmed();
    // An empty address is refused only for the seller, whose element ArmarDE always writes. For a
    // receiver Receptor simply leaves it out.
    if (autofactura && direccion.isEmpty())
        return QStringLiteral("La dirección del vendedor (dDirVen) no puede estar vacía.");
    if (Caracteres(direccion) > 255)
        return QStringLiteral("La dirección ") +
               (autofactura ? QStringLiteral("del vendedor (dDirVen)") : QStringLiteral("del receptor (dDirRec)")) +
               QStringLiteral(" no puede tener más de 255 caracteres.");
    return {};
}

// Builds the whole request in the order the schema fixes for the elements, so blocks cannot be
// moved freely. It needs d already completed, and changes c through Pago, Items and some
// simulations.
QString ArmarDE(ClsCtacliWSFE& c, const DatosDE& d)
{
    const QString tipo = c.CodigoAFIP;
    // Fiscal kinds "E" and "G" count as normal emission, and any other is reported as contingency.
    const bool normal = c.FISCAL == QLatin1String("E") || c.FISCAL == QLatin1String("G");
    Texto t;
    // Room for 69632 characters up front, so that the many small appends rarely have to move the
    // text.
    t.s.reserve(4096 + 1024 * 64);
    t.s += QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header/><soap:Body>");
    t.s += QStringLiteral("<rEnviDe xmlns=\"") + kNsSifen + QStringLiteral("\">");
    t.E("dId", d.dId);
    t.A("xDE");
    t.s += QStringLiteral("<rDE xmlns=\"") + kNsSifen +
           QStringLiteral("\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"") + kNsSifen +
           QStringLiteral(" siRecepDE_v150.xsd\">");
    t.E("dVerFor", QStringLiteral("150"));
    t.s += QStringLiteral("<DE Id=\"") + X(c.CDC) + QStringLiteral("\">");
    // The check digit is the last character of the CDC, the same code that identifies the DE
    // element.
    t.E("dDVId", X(c.CDC.right(1)));
    t.E("dFecFirma", FechaHora(c.FECHAFIRMA));
    t.E("dSisFact", QStringLiteral("1"));
    t.A("gOpeDE");
    t.E("iTipEmi", normal ? QStringLiteral("1") : QStringLiteral("2"));
    t.E("dDesTipEmi", normal ? QStringLiteral("Normal") : QStringLiteral("Contingencia"));
    t.E("dCodSeg", d.codigoSeguridad);
    if (tipo == QLatin1String("1") && (c.LETRA == QLatin1String("E") || c.LETRA == QLatin1String("Z")))
        t.E("dInfoFisc", X(QStringLiteral("Exportación;") + c.INCOTERMS + QLatin1Char(';') +
                           RutinasPelvor::CodigoPaisISO(c.PAISDESTINO, QStringLiteral("NL")) + QLatin1Char(';') +
                           c.FleteraoExportador + QLatin1Char(';') + c.AgenteTransporte + QLatin1Char(';') + c.PagoCliente +
                           QLatin1Char(';') + c.Despacho + QLatin1Char(';') + c.Manifiesto + QLatin1Char(';') + c.Barcaza +
                           QStringLiteral(";Información adicional")));
    t.C("gOpeDE");
    t.A("gTimb");
    t.E("iTiDE", X(tipo));
    t.E("dDesTiDE", X(d.tipoDescripcion));
    t.E("dNumTim", X(c.Cai));
    // Splits the voucher number like the associated documents: first three characters, positions
    // four to six, and last seven.
    t.E("dEst", X(c.NROREAL.left(3)));
    t.E("dPunExp", X(Vb::Mid(c.NROREAL, 4, 3)));
    t.E("dNumDoc", X(c.NROREAL.right(7)));
    t.E("dFeIniT", Fecha(c.VTOCAI));
    t.C("gTimb");
    t.A("gDatGralOpe");
    t.E("dFeEmiDE", FechaHora(c.FecEmision));
    // A remission note has no commercial operation, so it skips the concept, tax and currency here
    // and the totals further down.
    if (tipo != QLatin1String("7")) {
        t.A("gOpeCom");
        if (tipo == QLatin1String("1") || tipo == QLatin1String("4")) {
            t.E("iTipTra", X(c.Concepto()));
            t.E("dDesTipTra", X(c.ConceptoDescripcion));
        }
        // An unset tax parameter means "1". A value outside 2 to 5 keeps its code but is described
        // as IVA.
        const QString impuesto = ParametrosEmpresa.DatoDG56b.isEmpty() ? QStringLiteral("1") : ParametrosEmpresa.DatoDG56b;
        t.E("iTImp", X(impuesto));
        t.E("dDesTImp", impuesto == QLatin1String("2")   ? QStringLiteral("ISC")
                        : impuesto == QLatin1String("3") ? QStringLiteral("Renta")
                        : impuesto == QLatin1String("4") ? QStringLiteral("Ninguno")
                        : impuesto == QLatin1String("5") ? QStringLiteral("IVA - Renta")
                                                         : QStringLiteral("IVA"));
        t.E("cMoneOpe", X(c.MONEDAISO));
        t.E("dDesMoneOpe", X(d.monedaDescripcion));
        if (c.MONEDAISO != QLatin1String("PYG")) {
            t.E("dCondTiCam", QStringLiteral("1"));
            t.N("dTiCam", c.Cotizacion, kCambio);
        }
        t.C("gOpeCom");
    }
    Emisor(t);
    Receptor(t, c, d);
    t.C("gDatGralOpe");

    Sumas s;
    t.A("gDtipDE");
    if (tipo == QLatin1String("1")) {
        // A service (concept "2") with a periodicity is a cyclic operation. The same condition
        // adds the gCamEsp group after the items, so the two must change together.
        const bool ciclica = c.Concepto() == QLatin1String("2") && !c.PERIODICIDAD.isEmpty();
        t.A("gCamFE");
        t.E("iIndPres", ciclica ? QStringLiteral("6") : QStringLiteral("1"));
        t.E("dDesIndPres", ciclica ? QStringLiteral("Operación cíclica") : QStringLiteral("Operación presencial"));
        t.C("gCamFE");
    } else if (tipo == QLatin1String("4")) {
        t.A("gCamAE");
        t.E("iNatVen", QStringLiteral("1"));
        t.E("dDesNatVen", QStringLiteral("No contribuyente"));
        t.E("iTipIDVen", d.iTipIDRec);
        t.E("dDTipIDVen", X(d.dDTipIDRec));
        t.E("dNumIDVen", X(d.numeroIdentidad));
        t.E("dNomVen", c.RAZONSOCIAL().trimmed());
        t.E("dDirVen", c.DOMICILIO().trimmed());
        t.E("dNumCasVen", QStringLiteral("0"));
        LugarDe(t, d.receptor, "cDepVen", "dDesDepVen", "cDisVen", "dDesDisVen", "cCiuVen", "dDesCiuVen");
        // The null name leaves out the house number, which this group does not take for the place
        // of the operation.
        LugarEmisor(t, "dDirProv", nullptr, "cDepProv", "dDesDepProv", "cDisProv", "dDesDisProv", "cCiuProv", "dDesCiuProv");
        t.C("gCamAE");
    } else if (tipo == QLatin1String("5") || tipo == QLatin1String("6")) {
        t.A("gCamNCDE");
        t.E("iMotEmi", X(c.MOTEMISION));
        t.E("dDesMotEmi", X(c.MOTEMISIONDESC));
        t.C("gCamNCDE");
    } else if (tipo == QLatin1String("7")) {
        // Replaces the reason before it is used for both the code and the description lookup
        // below.
        if (Simula(QLatin1Char('M'))) c.MOTIVOTRAS = QStringLiteral("MT");
        t.A("gCamNRE");
        t.E("iMotEmiNR", X(c.MOTIVOTRAS.trimmed()));
        t.E("dDesMotEmiNR", X(Primeros(RutinasQuimel::LeerTablas(QStringLiteral("SI421") + c.MOTIVOTRAS), 50).trimmed()));
        t.E("iRespEmiNR", QStringLiteral("1"));
        t.E("dDesRespEmiNR", QStringLiteral("Emisor de la factura"));
        // A distance is always written; when the voucher has none, it is "1".
        t.E("dKmR", c.DistanciaENT.trimmed().isEmpty() ? QStringLiteral("1") : X(c.DistanciaENT.trimmed()));
        t.C("gCamNRE");
    }
    // Comes before the items because of the order of the elements. It can, since it takes the
    // total from the voucher and not from the sums.
    if (tipo == QLatin1String("1") || tipo == QLatin1String("4")) Pago(t, c, d);
    // Runs for every document type. Totales needs the sums it leaves in s, so it has to come
    // first.
    Items(t, c, s);
    if (tipo == QLatin1String("1") && c.Concepto() == QLatin1String("2") && !c.PERIODICIDAD.isEmpty()) {
        t.A("gCamEsp");
        t.A("gGrupAdi");
        t.E("dCiclo", Ciclo(c.PERIODICIDAD));
        t.E("dFecIniC", Fecha(d.periodoDesde));
        t.E("dFecFinC", Fecha(d.periodoHasta));
        if (!c.REFERENCIA.trimmed().isEmpty()) t.E("dContrato", X(c.REFERENCIA.trimmed()));
        t.C("gGrupAdi");
        t.C("gCamEsp");
    }
    if (tipo == QLatin1String("7")) Transporte(t, c, d);
    t.C("gDtipDE");
    if (tipo != QLatin1String("7")) {
        Totales(t, c, d, s);
        if (!c.Pedido.isEmpty()) {
            t.A("gCamGen");
            t.E("dOrdVta", X(c.Pedido));
            t.C("gCamGen");
        }
        Asociados(t, c, d);
    }
    t.C("DE");
    t.A("gCamFuFD");
    // Only the base address goes in here, without parameters. It has no character that XML
    // reserves, so it needs no escaping.
    t.E("dCarQR", BaseQR(ParametrosEmpresa.WSModo));
    t.C("gCamFuFD");
    // Closes the elements opened at the start in reverse order. They were opened as plain text
    // because they carry attributes or prefixes, except xDE, which was opened with A.
    t.s += QStringLiteral("</rDE></xDE></rEnviDe></soap:Body></soap:Envelope>");
    return t.s;
}

} // namespace SETWS
