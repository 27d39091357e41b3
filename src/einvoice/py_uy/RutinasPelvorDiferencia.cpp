// Exchange-difference notes of one customer or supplier account row.
#include "einvoice/py_uy/RutinasPelvor.h"

#include "accounting/RutinasZebrioAsientos.h"
#include "accounting/RutinasZebrioAsientosGenera.h"
#include "accounting/RutinasZebrioImputaciones.h"
#include "codes/RutinasZebrioPermisos.h"
#include "data/Conexiones.h"
#include "data/FormatoMascara.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "platform/VentanaLeyenda.h"
#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtacli.h"
#include "records/customers/ClsCtaclicomp.h"
#include "records/suppliers/ClsCtapro.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "records/suppliers/ClsProveedo.h"
#include "rules/RutinasZebrioAutorizaciones.h"
#include "rules/RutinasZebrioPercepciones.h"
#include "rules/RutinasZebrioTasas.h"

#include <QDate>
#include <cmath>

namespace RutinasPelvor {

using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaDecimales;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace {

const QString kTitulo = QStringLiteral("Diferencia de Cambio");
const QString kCRLF = QStringLiteral("\r\n");

// The account row's fields the routine reads, whichever party it belongs to.
struct FilaCuenta {
    // Both GeneraDiferenciaCambio overloads fill this struct by position, so a change in the order
    // of the fields must be repeated there.
    QString parte, Cabeza, CODCABEZA, APLICADO, CODAPLICAD;
    double Cotizacion = 0, TOTALML = 0, TOTALME = 0, FecEmision = 0;
};

// The four voucher options an electronic note changes for one call come
// back on every way out.
class GuardaOpcionesDG06 {
public:
    // Restores from the stored twin of each option, not from values saved at construction, so
    // those twins must hold the company's real settings whenever a note is made.
    ~GuardaOpcionesDG06()
    {
        auto& p = ParametrosEmpresa;
        p.OpcionDG06p55 = p.OpcionDG06p55b;
        p.NotasConNumeracionFactura = p.NotasConNumeracionFacturaOriginal;
        p.OpcionDG06p65 = p.OpcionDG06p65b;
        p.OpcionDG06p32 = p.OpcionDG06p32b;
    }
};

// The amounts of a note in one currency.
struct Montos {
    // Customer and supplier notes share this shape. The commission is filled for customers, while
    // percadu, gravgan, percva and percotr are filled for suppliers.
    double grav = 0, nograv = 0, exento = 0, iva = 0, ivanoi = 0, percib = 0, perciva = 0, impint = 0, comision = 0,
           percadu = 0, gravgan = 0, percva = 0, percotr = 0, total = 0;
};

// Substring test against a slash-separated list. The empty check is needed because every string
// contains the empty one, so a missing type would otherwise match.
bool En(const QString& lista, const QString& valor) { return !valor.isEmpty() && lista.contains(valor); }

// Makes the note for one account row, or two notes when the recomputed form is split. Ejecutar
// fixes the sign, code and amounts, asks the person, takes a number, completes the voucher and its
// account row, and saves them. The steps pass their results through the members, so their order
// matters; an object serves one run.
class Generador {
public:
    // The row is copied, but the answer, the sign and both totals are references: what the steps
    // assign to them reaches the caller at once, also on an early return.
    Generador(qint16& respuesta, const QString& tipo, const FilaCuenta& fila, double fechaNota, QString& signo, double r,
              double s, double& totalML, double& totalME)
        : respuesta_(respuesta), tipo_(tipo), fila_(fila), fechaNota_(fechaNota), signoSalida_(signo), r_(r), s_(s),
          totalML_(totalML), totalME_(totalME)
    {
    }
    bool Ejecutar();

private:
    // Every type other than "P" is handled as a customer.
    bool Cliente() const { return tipo_ != QLatin1String("P"); }
    QString Pais() const { return Vb::Left(ParametrosEmpresa.Pais, 1); }
    // Valid only after Ejecutar has set signo_; SinPercepciones and DebitoArgentino depend on it
    // too.
    bool Credito() const { return signo_ == QLatin1String("H"); }
    // Credit notes can leave perceptions out. The divisor of the ratio then leaves them out as
    // well, so the remaining parts still add up to the whole difference.
    bool SinPercepciones() const { return Credito() && ParametrosEmpresa.OpcionDifCambio6 == QLatin1String("S"); }
    bool DebitoArgentino() const { return Cliente() && !Credito() && ParametrosEmpresa.Pais == QLatin1String(" "); }
    // Cuts a piece out of the voucher-code row, counting from 1. Positions 16-17 hold the note
    // type, 19 the counter, 26 the electronic or authorisation flag, 27 the commission flag and 60
    // the sign.
    QString Fila(int pos, int largo = 1) const { return Vb::Mid(filaCodigo_, pos, largo); }
    bool Comisiones() const { return !Fila(27).trimmed().isEmpty(); }
    double CabezaDoble(const char* campo) const;
    // The rate the difference is computed at (local per foreign): the note
    // carries it, so a foreign-currency note never goes out at 1.
    double Cotizacion() const { return s_ != 0 ? r_ / s_ : 0; }

    // Amount building; both return false when the note cannot be made.
    bool ArmaExtranjera();
    // pasada 1 takes the difference itself as the taxed base; 3 builds the adjustment from the
    // first note still held in nc_.
    void ArmaLocalRecalculada(int pasada);
    void ArmaLocalProporcional();
    void CierraLocal(Montos& c, double esperado, double objetivo);
    void Escribe(const Montos& m, bool local);

    bool Pregunta();
    // false: stop with the result in resultado_.
    bool Numera(QString& numero, QString& interno);
    void CompletaProveedor();
    bool GrabaProveedor();
    void CompletaCliente(const QString& concepto);
    bool AutorizaYGraba(bool ajuste);
    QString Referencia() const;
    void AvisoAutorizadaNoGrabada();
    void DevuelveNumero();

    qint16& respuesta_;
    QString tipo_;
    FilaCuenta fila_;
    double fechaNota_;
    QString& signoSalida_;
    // The new rate pair, local r_ for foreign s_. Either one may be 0, so it is checked before it
    // is used as a divisor.
    double r_, s_;
    double& totalML_;
    double& totalME_;

    QString modo_, sucursal_, parte_, letra_, codigo_, filaCodigo_, tipoNota_, nombreNota_, signo_;
    QString clave_, numero_, interno_, cai_;
    double vtoCai_ = 0;
    qint16 contador_ = 1;
    // dif_ is the target amount, positive once the sign has been taken. difCopia_ keeps it for the
    // second build of a split note, and razon_ is the share of the head voucher that the note
    // represents.
    double dif_ = 0, difCopia_ = 0, razon_ = 0;
    // numeroTomado_ tells whether a number is out and could be given back; autorizada_ forbids
    // giving it back.
    bool extranjera_ = false, electronica_ = false, autorizada_ = false, numeroTomado_ = false;
    bool resultado_ = true;

    // The head voucher being corrected is in cabC_ or cabP_, the new note in nc_ or np_, and the
    // note's account row in cc_ or cp_. Only the pair of the party in hand is saved.
    ClsCtaclicomp cabC_, nc_;
    ClsCtaprocomp cabP_, np_;
    ClsCtacli cc_;
    ClsCtapro cp_;
    ClsClientes cli_;
    ClsProveedo prov_;
    TablaTexto gML_{RutinasZebrio::UltimaFilaTasas, RutinasZebrio::UltimaColumnaTasas};
    TablaTexto gME_{RutinasZebrio::UltimaFilaTasas, RutinasZebrio::UltimaColumnaTasas};
    TablaTexto gP_;
    // c_ collects the amounts both parties share. p_ holds the supplier-only ones until Totales
    // copies the shared amounts into it.
    Montos c_, p_;
};

// Reads a head amount by property name, which lets the builders treat both parties alike. The
// compiler does not check the name.
double Generador::CabezaDoble(const char* campo) const
{
    const QString n = QString::fromLatin1(campo);
    return Cliente() ? cabC_.Propiedad(n).toDouble() : cabP_.Propiedad(n).toDouble();
}

// Writes the amounts of one currency into both note objects, joining root and suffix: "IVAT1" and
// "ME" give IVAT1ME. The customer object takes m and the supplier object p_, so Totales must
// already have completed p_. The other currency's fields are left alone.
void Generador::Escribe(const Montos& m, bool local)
{
    const QString suf = local ? QStringLiteral("ML") : QStringLiteral("ME");
    auto pon = [&](Registros::RegistroEntidad& v, const char* raiz, double valor) {
        v.Propiedad(QString::fromLatin1(raiz) + suf, valor);
    };
    for (Registros::RegistroEntidad* v : {static_cast<Registros::RegistroEntidad*>(&nc_), static_cast<Registros::RegistroEntidad*>(&np_)}) {
        const Montos& x = v == &nc_ ? m : p_;
        pon(*v, "GRAVT1", x.grav);
        pon(*v, "NOGRAVT1", x.nograv);
        pon(*v, "EXENTO", x.exento);
        pon(*v, "IVAT1", x.iva);
        pon(*v, "IVANOIT1", x.ivanoi);
        pon(*v, "PERCIB", x.percib);
        pon(*v, "PERCIVA", x.perciva);
        pon(*v, "IMPINT", x.impint);
        pon(*v, "TOTAL", x.total);
    }
    pon(nc_, "COMISION", m.comision);
    pon(np_, "PERCADU", p_.percadu);
    pon(np_, "GRAVGAN", p_.gravgan);
    pon(np_, "PERCVA", p_.percva);
    pon(np_, "PERCOTR", p_.percotr);
}

// Totals of both voucher objects and the rounding adjustment on the party's
// one; objetivo is the amount the note must reach.
static void Totales(Montos& c, Montos& p, bool cliente, int decimales, TablaTexto& grilla, double objetivo,
                    double esperado)
{
    auto red = [decimales](double v) { return RedondeaDecimales(v, qint16(decimales)); };
    // For country "Z" the total adds just the taxed, non-taxed and VAT-perception amounts;
    // elsewhere VAT, exempt, perceptions and internal tax count too.
    const bool z = Vb::Left(ParametrosEmpresa.Pais, 1) == QLatin1String("Z");
    const double base = z ? c.grav + c.nograv + c.perciva
                          : c.grav + c.nograv + c.exento + c.iva + c.ivanoi + c.percib + c.perciva + c.impint;
    // gravgan is carried on the note but is not part of its total.
    const double extras = p.percadu + p.percva + p.percotr;
    // The copy of c over p would wipe the four supplier-only amounts, so they are set aside first
    // and put back afterwards.
    const Montos sueltos = p;
    p = c;
    p.percadu = sueltos.percadu;
    p.gravgan = sueltos.gravgan;
    p.percva = sueltos.percva;
    p.percotr = sueltos.percotr;
    c.total = red(base);
    p.total = red(base + extras);
    Montos& m = cliente ? c : p;
    if (m.total != 0) {
        // Parts rounded one by one can miss the target: with a target of 100.00 and a sum of
        // 99.99, the missing 0.01 goes to the non-taxed amount if there is one, otherwise to the
        // taxed one. The same difference is passed on for the matching grid column, 3 or 2, so
        // that grid and voucher can agree.
        const double d = red(objetivo - m.total);
        if (d != 0) {
            if (m.nograv == 0) {
                RutinasZebrio::AjustaRedondeoMayor(grilla, decimales, 2, d);
                m.grav = red(m.grav + d);
            } else {
                RutinasZebrio::AjustaRedondeoMayor(grilla, decimales, 3, d);
                m.nograv = red(m.nograv + d);
            }
            m.total = red(m.total + d);
        }
    } else {
        // When the parts add up to nothing, the expected amount becomes the total and is shown as
        // non-taxed.
        m.total = esperado;
        m.nograv = esperado;
    }
}

// Builds a foreign-currency note for a head voucher in local currency by scaling each foreign
// amount of the head with one ratio.
bool Generador::ArmaExtranjera()
{
    const double totalCab = CabezaDoble("TOTALME");
    // Example: a head total of 124 with perceptions of 3 and a difference of 12.10 gives 12.10 /
    // 121 = 0.1 when perceptions are left out.
    const double divisor = SinPercepciones() ? totalCab - CabezaDoble("PERCIBME") : totalCab;
    if (divisor == 0 || totalCab == 0) return false;
    razon_ = dif_ / divisor;
    extranjera_ = true;
    for (auto* v : {static_cast<Registros::RegistroEntidad*>(&nc_), static_cast<Registros::RegistroEntidad*>(&np_)}) {
        v->Propiedad(QStringLiteral("MONEDAIMP"), QStringLiteral("E"));
        v->Propiedad(QStringLiteral("MONEDAORIG"), QStringLiteral("E"));
    }
    cc_.MONEDAORIG(QStringLiteral("E"));
    cp_.MONEDAORIG(QStringLiteral("E"));
    c_ = {};
    p_ = {};
    c_.perciva = Redondea2(razon_ * CabezaDoble("PERCIVAME"));
    c_.impint = Redondea2(razon_ * CabezaDoble("IMPINTME"));
    const QString ni = Cliente() ? cabC_.NROINTERNO() : cabP_.NROINTERNO();
    const QString cod = Cliente() ? cabC_.CODIGO() : cabP_.CODIGO();
    // The last two arguments are the ratios for the local and the foreign grid. Local is 0 here;
    // ArmaLocalProporcional passes them the other way round.
    RutinasZebrio::CargaGrillaTasas(tipo_, parte_, ni, cod, gML_, gME_, 0, razon_);
    RutinasZebrio::TotalizaTasas(gME_, 2, c_.grav, c_.nograv, c_.exento, c_.iva, c_.ivanoi);
    double tML = 0, tME = 0;
    RutinasZebrio::CargaGrillaPercepciones(tipo_, parte_, ni, cod, QString(), gP_, 0, SinPercepciones() ? 0 : razon_,
                                           tML, tME);
    c_.percib = tME;
    if (!Cliente()) {
        p_.percadu = Redondea2(razon_ * cabP_.PERCADUME());
        p_.gravgan = Redondea2(razon_ * cabP_.GRAVGANME());
        p_.percva = Redondea2(razon_ * cabP_.PERCVAME());
        p_.percotr = Redondea2(razon_ * cabP_.PERCOTRME());
    } else if (Comisiones()) {
        c_.comision = Redondea2(razon_ * cabC_.COMISIONME());
    }
    const double esperado = Redondea2(razon_ * totalCab);
    // Must follow the supplier amounts above, because they enter the supplier total. The target is
    // the difference itself; the expected amount matters only when the parts sum to 0.
    Totales(c_, p_, Cliente(), 2, gME_, dif_, esperado);
    Escribe(c_, false);
    return true;
}

// Builds the note from a new taxed base, working out VAT and perceptions afresh instead of scaling
// those of the head voucher.
void Generador::ArmaLocalRecalculada(int pasada)
{
    const QString ni = Cliente() ? cabC_.NROINTERNO() : cabP_.NROINTERNO();
    const QString cod = Cliente() ? cabC_.CODIGO() : cabP_.CODIGO();
    // The previous amounts of the note are read before CierraLocal overwrites them; pass 3 needs
    // them.
    const double antGrav = nc_.GRAVT1ML(), antNoGrav = nc_.NOGRAVT1ML(), antExento = nc_.EXENTOML();
    RutinasZebrio::LeeTasasComprobante(tipo_, parte_, ni, cod, gML_, gME_);
    RutinasZebrio::LimpiaGrillaTasas(gML_, gME_);
    const int f = RutinasZebrio::IndiceMayorImporte(gML_);
    RutinasZebrio::CargaPercepcionesComprobante(tipo_, parte_, ni, cod, gP_, QString());
    RutinasZebrio::LimpiaColumnasPercepcion(gP_);
    if (DebitoArgentino()) {
        // An Argentine debit note uses the "BA" rate looked up now for this customer, in place of
        // the one loaded with the head voucher.
        const double nueva = RutinasZebrio::LeeAlicuotasPercepcion(QStringLiteral("C"), cabC_.NROREALCLI(), QStringLiteral("BA"));
        for (int i = 0; i <= gP_.UBoundFilas(); ++i)
            if (gP_(i, 0).trimmed() == QLatin1String("BA")) gP_(i, 4) = RutinasZebrio::TextoImporte(nueva);
    }
    c_ = {};
    p_ = {};
    // Pass 3 takes as base the part of the first note that was not base. If the first note had
    // base 1000, VAT 210 and total 1210, the new base is 210 and its VAT at 21 is 44.10, a total
    // of 254.10. Both bases then add up to the difference of 1210.
    c_.grav = pasada == 3 ? RedondeaMonedaLocal(totalML_ - antGrav - antNoGrav - antExento) : dif_;
    c_.iva = RedondeaMonedaLocal(c_.grav * ValorNumerico(gML_(f, 1)) / 100.0);
    gML_(f, 2) = RutinasZebrio::TextoImporte(c_.grav);
    gML_(f, 4) = RutinasZebrio::TextoImporte(c_.iva);
    const double gravCab = CabezaDoble("GRAVT1ML");
    // These two have no rate of their own here, so they follow the head's proportion to its taxed
    // base: 60 on 2000 becomes 30 on 1000. A head without a taxed base gives 0 rather than a
    // division by zero.
    c_.perciva = gravCab == 0 ? 0 : RedondeaMonedaLocal(c_.grav * CabezaDoble("PERCIVAML") / gravCab);
    c_.impint = gravCab == 0 ? 0 : RedondeaMonedaLocal(c_.grav * CabezaDoble("IMPINTML") / gravCab);
    if (!SinPercepciones()) {
        // The second and third bases include internal tax, and the second also VAT and the VAT
        // perception, so those amounts must be ready before the perceptions are worked out.
        const std::vector<double> bases{c_.grav, RedondeaMonedaLocal(c_.grav + c_.iva + c_.impint + c_.perciva),
                                        RedondeaMonedaLocal(c_.grav + c_.impint), c_.grav};
        for (int i = 0; i <= gP_.UBoundFilas(); ++i) {
            const double v = RedondeaDecimales(
                RutinasZebrio::CalculaPercepcionJurisdiccion(tipo_, i, bases, gP_, QString(), QString()),
                qint16(ParametrosEmpresa.DecimalesImporte));
            gP_(i, 5) = RutinasZebrio::TextoImporte(v);
            c_.percib = RedondeaMonedaLocal(c_.percib + v);
        }
    }
    const double total = RedondeaMonedaLocal(c_.grav + c_.iva + c_.perciva + c_.impint + c_.percib);
    totalML_ = total;
    // Total and target are the same value here, so as a rule no rounding adjustment is left to
    // make.
    CierraLocal(c_, total, totalML_);
}

// Scales the head's local amounts by razon_, which Ejecutar must have set. It serves as the normal
// local form and as the first note of a split pair.
void Generador::ArmaLocalProporcional()
{
    const QString ni = Cliente() ? cabC_.NROINTERNO() : cabP_.NROINTERNO();
    const QString cod = Cliente() ? cabC_.CODIGO() : cabP_.CODIGO();
    c_ = {};
    p_ = {};
    c_.perciva = RedondeaMonedaLocal(razon_ * CabezaDoble("PERCIVAML"));
    c_.impint = RedondeaMonedaLocal(razon_ * CabezaDoble("IMPINTML"));
    RutinasZebrio::CargaGrillaTasas(tipo_, parte_, ni, cod, gML_, gME_, razon_, 0);
    RutinasZebrio::TotalizaTasas(gML_, ParametrosEmpresa.DecimalesImporte, c_.grav, c_.nograv, c_.exento, c_.iva,
                                 c_.ivanoi);
    double tML = 0, tME = 0;
    RutinasZebrio::CargaGrillaPercepciones(tipo_, parte_, ni, cod, QString(), gP_, SinPercepciones() ? 0 : razon_, 0,
                                           tML, tME);
    if (DebitoArgentino()) {
        const double nueva = RutinasZebrio::LeeAlicuotasPercepcion(QStringLiteral("C"), cabC_.NROREALCLI(), QStringLiteral("BA"));
        for (int i = 0; i <= gP_.UBoundFilas(); ++i) {
            const double vieja = ValorNumerico(gP_(i, 4));
            // Rows of other jurisdictions, rows already at the current rate and rows with rate 0,
            // which would divide by zero, stay as they are.
            if (gP_(i, 0).trimmed() != QLatin1String("BA") || vieja == 0 || vieja == nueva) continue;
            const double antes = ValorNumerico(gP_(i, 5));
            // Rescales the perception to the new rate: 30 at rate 3 becomes 40 at rate 4.
            const double despues = RedondeaMonedaLocal(antes / vieja * nueva);
            gP_(i, 5) = RutinasZebrio::TextoImporte(despues);
            gP_(i, 4) = RutinasZebrio::TextoImporte(nueva);
            const double cambio = despues - antes;
            tML = RedondeaMonedaLocal(tML + cambio);
            // The target grows by the same change. Without this, Totales would take the extra
            // perception back out of the taxed or non-taxed amount to reach the old difference.
            dif_ = RedondeaMonedaLocal(dif_ + cambio);
            difCopia_ = RedondeaMonedaLocal(difCopia_ + cambio);
        }
    }
    c_.percib = tML;
    if (!Cliente()) {
        p_.percadu = RedondeaMonedaLocal(razon_ * cabP_.PERCADUML());
        p_.gravgan = RedondeaMonedaLocal(razon_ * cabP_.GRAVGANML());
        p_.percva = RedondeaMonedaLocal(razon_ * cabP_.PERCVAML());
        p_.percotr = RedondeaMonedaLocal(razon_ * cabP_.PERCOTRML());
    } else if (Comisiones()) {
        c_.comision = RedondeaMonedaLocal(razon_ * cabC_.COMISIONML());
    }
    // the note must reach the difference itself
    CierraLocal(c_, RedondeaMonedaLocal(razon_ * CabezaDoble("TOTALML")), dif_);
}

void Generador::CierraLocal(Montos& c, double esperado, double objetivo)
{
    // Totals and rounding come first, because Escribe copies the finished amounts into the
    // vouchers.
    Totales(c, p_, Cliente(), ParametrosEmpresa.DecimalesImporte, gML_, objetivo, esperado);
    Escribe(c, true);
}

// Decides whether the note is made, from the mode, the user's permission and the answer kept from
// earlier rows. False means no note for this row, which Ejecutar reports as success.
bool Generador::Pregunta()
{
    const double total = extranjera_ ? nc_.TOTALME() : nc_.TOTALML();
    if (total == 0) return false;
    // Modes "D" and "V" decide again for each note. The others decide while the answer is still 0
    // and then follow it for the rest of the batch.
    if (respuesta_ == 0 || modo_ == QLatin1String("D") || modo_ == QLatin1String("V")) {
        QString usuario, opciones;
        // Reads the user's option string and looks at one position: 7 of "RC" for customers, 14 of
        // "OP" for suppliers.
        auto permite = [&] {
            RutinasZebrio::LeeOpcionesUsuario(usuario, Cliente() ? QStringLiteral("RC") : QStringLiteral("OP"), opciones);
            return Vb::Mid(opciones, Cliente() ? 7 : 14, 1) == QLatin1String("S");
        };
        bool preguntar = false;
        // "G" accepts without asking. "U" and "V" accept when the user has the permission and ask
        // otherwise, "U" once and "V" for each note. "D" asks for each note, and other values ask
        // once.
        if (modo_ == QLatin1String("G")) {
            if (respuesta_ == 0) respuesta_ = Interfaz::vbYes;
        } else if (modo_ == QLatin1String("U")) {
            if (respuesta_ == 0) {
                if (permite()) respuesta_ = Interfaz::vbYes;
                else preguntar = true;
            }
        } else if (modo_ == QLatin1String("V")) {
            if (permite()) respuesta_ = Interfaz::vbYes;
            else preguntar = true;
        } else if (modo_ == QLatin1String("D")) {
            preguntar = true;
        } else {
            preguntar = respuesta_ == 0;
        }
        if (preguntar) {
            const QString importe = extranjera_
                                        ? ParametrosEmpresa.MonedaExtranjera.trimmed() + QLatin1Char(' ')
                                              + RutinasZebrio::FormatoMascara(nc_.TOTALME(), ParametrosEmpresa.MascaraImporte2)
                                        : ParametrosEmpresa.MonedaLocal + QLatin1Char(' ')
                                              + RutinasZebrio::FormatoMascara(nc_.TOTALML(), ParametrosEmpresa.MascaraImporte).trimmed();
            const QString numeroCabeza = RutinasZebrio::FormatoNroComprobante(Cliente() ? cabC_.NROREAL() : cabP_.NROREAL());
            respuesta_ = qint16(Interfaz::MsgBox(QStringLiteral("Desea generar la ") + nombreNota_
                                                     + QStringLiteral(" por Diferencia de Cambio por un Total de ") + importe
                                                     + QStringLiteral(" para el Comprobante ") + numeroCabeza,
                                                 Interfaz::vbQuestion + Interfaz::vbYesNo, kTitulo));
            Interfaz::DoEvents();
        }
    }
    if (respuesta_ == Interfaz::vbNo) return false;
    // Set after the answer, so a refused note leaves the caller's sign as it was.
    signoSalida_ = signo_;
    return true;
}

// Finds a free number for the note. False means that no note can be made; Ejecutar then ends
// without a save error.
bool Generador::Numera(QString& numero, QString& interno)
{
    // A split pair comes through here twice, so nothing of the first note, such as its
    // authorisation code, may remain for the second.
    numero.clear();
    interno.clear();
    cai_.clear();
    vtoCai_ = 0;
    numeroTomado_ = false;
    // A Uruguayan electronic customer note goes out without a number; the issuer supplies it and
    // AutorizaYGraba copies it on to the account row.
    if (Pais() == QLatin1String("U") && Cliente() && electronica_) return true;
    // an existing number is skipped: the loop ends when the counter runs past
    // the used ones, or when the counter gives nothing
    for (;;) {
        clave_ = QStringLiteral("SI091") + tipoNota_ + sucursal_ + letra_;
        // The counter is taken from the code row again on each turn of the loop.
        contador_ = qint16(ValorNumerico(Fila(19)));
        const QString n = RutinasZebrio::ObtieneNumeracion(clave_, contador_);
        if (n.isEmpty()) {
            Interfaz::MsgBox(QStringLiteral("No existe numeración para ") + tipoNota_ + QLatin1Char(' ') + sucursal_
                                 + QLatin1Char(' ') + letra_ + kCRLF + kCRLF
                                 + QStringLiteral("Ingrese a opciones de numeraciones y defina el número inicial.") + kCRLF
                                 + kCRLF + QStringLiteral("La diferencia de cambio no se generara."),
                             Interfaz::vbInformation, kTitulo);
            Interfaz::DoEvents();
            return false;
        }
        numero = sucursal_ + n;
        numeroTomado_ = true;
        if (!Cliente()) {
            ClsCtaprocomp existe;
            existe.ConexionActiva(ConstantesInicio::ConexionGestion);
            // Supplier notes use one number for both purposes, so the real number is the one
            // checked. A used number is passed over and the next one requested.
            if (existe.Existe(parte_, numero, codigo_)) continue;
            interno = numero;
            return true;
        }
        // A copy keeps contador_ as it was for the real number, since DevuelveNumero needs it
        // together with clave_.
        qint16 contadorInterno = contador_;
        interno = RutinasZebrio::ProximoNumeroInterno(clave_, contadorInterno);
        // Without an internal counter, the real number doubles as the internal one. The check
        // below is made on the internal number because the customer voucher is stored under it.
        if (interno.isEmpty()) interno = numero;
        ClsCtaclicomp existe;
        existe.ConexionActiva(ConstantesInicio::ConexionGestion);
        if (existe.Existe(parte_, interno, codigo_)) continue;
        break;
    }
    // Notes that are neither electronic nor in the internal branch need a valid authorisation when
    // position 26 is "S". The check supplies the code and expiry date that CompletaCliente writes;
    // if it fails, the number goes back.
    if (!electronica_ && sucursal_ != RutinasGenerales::SucursalInterna && Fila(26) == QLatin1String("S")) {
        double inicio = 0;
        if (!RutinasZebrio::ControlaAutorizacionComprobante(tipoNota_, numero, letra_, QStringLiteral("N"), fechaNota_, cai_,
                                                            vtoCai_, inicio, true)) {
            DevuelveNumero();
            return false;
        }
    }
    return true;
}

void Generador::DevuelveNumero()
{
    // Does nothing when no number was taken, as with Uruguayan electronic notes. Clearing the flag
    // at the end keeps the same number from being returned twice.
    if (!numeroTomado_) return;
    RutinasZebrio::ActualizaNumeracion(clave_, contador_, numero_.isEmpty() ? QString() : numero_);
    numeroTomado_ = false;
}

// Text naming the head voucher in the note's concept: letter, number and date as dd/MM/yyyy.
// Paraguay and Uruguay omit the letter.
QString Generador::Referencia() const
{
    const QString letra = Cliente() ? cabC_.LETRA() : cabP_.LETRA();
    const QString nro = RutinasZebrio::FormatoNroComprobante(Cliente() ? cabC_.NROREAL() : cabP_.NROREAL());
    const QString fecha = Vb::DesdeOle(Cliente() ? cabC_.FecEmision() : cabP_.FecEmision()).toString(QStringLiteral("dd/MM/yyyy"));
    const bool pyUy = Pais() == QLatin1String("P") || Pais() == QLatin1String("U");
    return (pyUy ? QString() : letra + QLatin1Char(' ')) + nro + QStringLiteral(" del ") + fecha + QLatin1Char('.');
}

// Position 60 of the code row gives the sign: "-" is -1, and anything else, a blank included, is
// 1.
static qint16 SignoCodigo(const QString& fila)
{
    const QString c = Vb::Mid(fila, 60, 1);
    return c == QLatin1String("-") ? -1 : 1;
}

// Copies the head's data into the note and then builds the account row, partly from the note. The
// amounts must already be in np_, because the row and the caller's totals are read from it.
void Generador::CompletaProveedor()
{
    const qint16 signo = SignoCodigo(filaCodigo_);
    np_.Proveedor(parte_);
    np_.NROINTERNO(numero_);
    np_.NROREAL(numero_);
    np_.CODIGO(codigo_);
    // Supplier notes carry the date of the account row; customer notes carry the requested note
    // date.
    np_.FecEmision(fila_.FecEmision);
    np_.FECVENC(fila_.FecEmision);
    np_.FECCONTAB(fila_.FecEmision);
    np_.LETRA(letra_);
    np_.Cotizacion(Cotizacion());
    np_.RAZSOCIAL(cabP_.RAZSOCIAL());
    np_.CUIT(cabP_.CUIT());
    np_.Operacion(cabP_.Operacion());
    np_.CODRETGAN(cabP_.CODRETGAN());
    np_.ORDENCPRA(cabP_.ORDENCPRA());
    np_.Remito(cabP_.Remito());
    np_.Despacho(cabP_.Despacho());
    np_.Origen(cabP_.Origen());
    np_.ORDENIMPORT(cabP_.ORDENIMPORT());
    np_.ADUANA(cabP_.ADUANA());
    np_.DESTINACION(cabP_.DESTINACION());
    np_.FOLIO(cabP_.FOLIO());
    np_.GASTOIMPORT(cabP_.GASTOIMPORT());
    np_.ANIODESP(cabP_.ANIODESP());
    np_.MONEDAIMPORTACION(cabP_.MONEDAIMPORTACION());
    np_.FISCAL(cabP_.FISCAL());
    np_.REFERENCIA(cabP_.REFERENCIA());
    np_.Clasificacion(cabP_.Clasificacion());
    np_.RETENERIIBB(cabP_.RETENERIIBB());
    np_.PROVINCIA(cabP_.PROVINCIA());
    if (cabP_.FECHADESP() != 0) np_.FECHADESP(cabP_.FECHADESP());
    // Stores code and number of the row that caused the note, joined in one text.
    np_.USOINTERNO(fila_.CODAPLICAD + fila_.APLICADO);
    np_.SIGNO(signo);
    np_.SIGNOSALDO(1);
    np_.CONDCOMPRA(ParametrosEmpresa.CondicionCompraDefecto);
    np_.MOTEMISION(QStringLiteral("8"));
    np_.Concepto(QStringLiteral("Diferencia de cambio correspondiente") + kCRLF + QStringLiteral("al comprobante:") + kCRLF
                 + Referencia());
    np_.NROASOCIADO(fila_.Cabeza);
    np_.CODASOCIADO(fila_.CODCABEZA);

    cp_.Proveedor(parte_);
    // The new row stays under the original head while its applied number and code are those of the
    // note, so the note joins that voucher's account.
    cp_.Cabeza(fila_.Cabeza);
    cp_.CODCABEZA(fila_.CODCABEZA);
    cp_.NROINTERNO(numero_);
    cp_.APLICADO(numero_);
    cp_.NROREAL(numero_);
    cp_.CODAPLICAD(codigo_);
    cp_.LETRA(letra_);
    cp_.RAZSOCIAL(cabP_.RAZSOCIAL());
    cp_.REFERENCIA(cabP_.REFERENCIA());
    cp_.FecEmision(np_.FecEmision());
    cp_.FECVENC(np_.FECVENC());
    cp_.FECCONTAB(np_.FecEmision());
    cp_.USOINTERNO(np_.USOINTERNO());
    cp_.SIGNO(signo);
    cp_.SIGNOSALDO(1);
    cp_.CONDCOMPRA(np_.CONDCOMPRA());
    cp_.TOTALML(np_.TOTALML());
    cp_.TOTALME(np_.TOTALME());
    totalML_ = np_.TOTALML();
    totalME_ = np_.TOTALME();
}

bool Generador::GrabaProveedor()
{
    prov_.ConexionActiva(ConstantesInicio::ConexionGestion);
    // The supplier record is needed for the accounting entry. If it cannot be read, false tells
    // the caller to roll back before anything has been written.
    if (!prov_.Leer(parte_)) {
        respuesta_ = 2;
        return false;
    }
    TablaTexto lineas(RutinasZebrio::UltimaFilaImputaciones, RutinasZebrio::UltimaColumnaImputaciones);
    const QString modelo = Fila(50);
    // Entry lines are suggested only for models "O" and "P" and a note with some amount; otherwise
    // lineas stays as created.
    if ((modelo == QLatin1String("O") || modelo == QLatin1String("P")) && (np_.TOTALML() != 0 || np_.TOTALME() != 0)) {
        TablaImportes imp(100, 1);
        // Column 0 takes the local amount and column 1 the foreign one. The row numbers are the
        // positions SugiereAsientoProveedor receives, so they must not be renumbered here alone.
        auto pon = [&](int i, double ml, double me) {
            imp(i, 0) = ml;
            imp(i, 1) = me;
        };
        pon(1, np_.GRAVT1ML(), np_.GRAVT1ME());
        pon(2, np_.NOGRAVT1ML(), np_.NOGRAVT1ME());
        pon(3, np_.IVAT1ML(), np_.IVAT1ME());
        pon(4, np_.IVANOIT1ML(), np_.IVANOIT1ME());
        using RutinasZebrio::ImporteTasaAsiento;
        const QString a = QStringLiteral("A");
        auto tasa = [&](int n, const QString& comp) {
            return std::make_pair(ImporteTasaAsiento(n, gML_, comp, a), ImporteTasaAsiento(n, gME_, comp, a));
        };
        // The first four rates fill three blocks, VAT in 5-8, taxed in 38-41 and non-taxed in
        // 42-45. Rate 2, for instance, goes to 6, 39 and 43.
        for (int n = 1; n <= 4; ++n) {
            auto iv = tasa(n, QStringLiteral("IV"));
            pon(4 + n, iv.first, iv.second);
            auto gr = tasa(n, QStringLiteral("GR"));
            pon(37 + n, gr.first, gr.second);
            auto ng = tasa(n, QStringLiteral("NG"));
            pon(41 + n, ng.first, ng.second);
        }
        // Rates 5 and 6 do not fit in those blocks and go to 51-56: rate 5 fills 51, 53 and 55,
        // rate 6 fills 52, 54 and 56.
        for (int n = 5; n <= 6; ++n) {
            auto gr = tasa(n, QStringLiteral("GR"));
            pon(46 + n, gr.first, gr.second);
            auto ng = tasa(n, QStringLiteral("NG"));
            pon(48 + n, ng.first, ng.second);
            auto iv = tasa(n, QStringLiteral("IV"));
            pon(50 + n, iv.first, iv.second);
        }
        pon(9, np_.IMPINTML(), np_.IMPINTME());
        pon(10, np_.PERCIVAML(), np_.PERCIVAME());
        pon(11, np_.PERCADUML(), np_.PERCADUME());
        pon(12, np_.PERCIBML(), np_.PERCIBME());
        pon(13, np_.TOTALML(), np_.TOTALME());
        pon(14, np_.RECFINML(), np_.RECFINME());
        pon(15, np_.DESCARTML(), np_.DESCARTME());
        pon(16, np_.BONIFICML(), np_.BONIFICME());
        pon(32, np_.PERCVAML(), np_.PERCVAME());
        pon(33, np_.PERCOTRML(), np_.PERCOTRME());
        for (int f = 0; f < 5; ++f) pon(46 + f, ValorNumerico(gP_(f, 5)), ValorNumerico(gP_(f, 6)));
        pon(57, np_.EXENTOML(), np_.EXENTOME());
        RutinasZebrio::SugiereAsientoProveedor(Fila(51, 2), sucursal_, Fila(60), Fila(71, 12), lineas, imp, gP_, true,
                                               np_.MONEDAORIG(), prov_);
    }
    // The chain stops at the first failure. What was already written is not undone here; the false
    // result makes the caller roll back.
    bool ok = np_.Grabar(QStringLiteral("I"));
    ok = ok && cp_.Grabar(QStringLiteral("I"));
    ok = ok && RutinasZebrio::GrabaTasasComprobante(QStringLiteral("P"), parte_, numero_, codigo_, gML_, gME_, QString());
    ok = ok && RutinasZebrio::GrabaPercepcionesComprobante(QStringLiteral("P"), parte_, numero_, codigo_, gP_);
    ok = ok && RutinasZebrio::GrabaImputacionesProveedor(parte_, numero_, codigo_, lineas);
    ok = ok && RutinasZebrio::GeneraAsientoProveedor(QStringLiteral("N"), np_, lineas, QString());
    respuesta_ = 2;
    return ok;
}

// Fills the customer note and its account row, and is called once for each note of a split pair.
// It needs the amounts already in nc_ and the number from Numera.
void Generador::CompletaCliente(const QString& concepto)
{
    const qint16 signo = SignoCodigo(filaCodigo_);
    nc_.Cliente(parte_);
    nc_.NROINTERNO(interno_);
    nc_.CODIGO(codigo_);
    nc_.NROREAL(numero_);
    nc_.FecEmision(fechaNota_);
    nc_.FECVENC(fechaNota_);
    nc_.FecEntrega(fechaNota_);
    nc_.LETRA(letra_);
    nc_.Cotizacion(Cotizacion());
    nc_.RAZSOCIAL(cabC_.RAZSOCIAL());
    nc_.REFERENCIA(cabC_.REFERENCIA());
    nc_.Operacion(cabC_.Operacion());
    nc_.Vendedor(cabC_.Vendedor());
    nc_.Pedido(cabC_.Pedido());
    nc_.Remito(cabC_.Remito());
    nc_.RemitoREAL(cabC_.RemitoREAL());
    nc_.NROREALCLI(cabC_.NROREALCLI());
    nc_.PROVINCIA(cabC_.PROVINCIA());
    nc_.TIPOFACTURACION(cabC_.TIPOFACTURACION());
    nc_.PeriodoDesde(cabC_.PeriodoDesde());
    nc_.PeriodoHasta(cabC_.PeriodoHasta());
    nc_.PEDIDOCLTE(cabC_.PEDIDOCLTE());
    nc_.TIPOEXPORTACION(cabC_.TIPOEXPORTACION());
    nc_.VIAEXPORTACION(cabC_.VIAEXPORTACION());
    nc_.Despacho(cabC_.Despacho());
    nc_.INCOTERMS(cabC_.INCOTERMS());
    // Tax data come from the customer record read now, not from the head voucher, in line with the
    // letter Ejecutar takes from the same record.
    nc_.CUIT(cli_.CUIT());
    nc_.INGBRT(cli_.IGRBRT());
    nc_.IMPUESTO(cli_.IMPUESTO());
    nc_.CODIGOCUIT(cli_.CODIGOCUIT());
    if (Comisiones()) nc_.FECLIQCOM(fechaNota_);
    nc_.USOINTERNO(fila_.CODAPLICAD + fila_.APLICADO);
    nc_.SIGNO(signo);
    nc_.SIGNOSALDO(1);
    nc_.CONDCOMPRA(ParametrosEmpresa.CondicionVentaDefecto);
    nc_.MOTEMISION(QStringLiteral("8"));
    nc_.Concepto(concepto);
    // Electronic notes are marked "E" and other Uruguayan ones "C"; elsewhere the field is not
    // set.
    if (electronica_) nc_.FISCAL(QStringLiteral("E"));
    else if (Pais() == QLatin1String("U")) nc_.FISCAL(QStringLiteral("C"));
    // Empty and 0 unless Numera checked an authorisation. For an electronic note the issuer's
    // values replace them later.
    nc_.Cai(cai_);
    nc_.VTOCAI(vtoCai_);
    nc_.NROASOCIADO(fila_.Cabeza);
    nc_.CODASOCIADO(fila_.CODCABEZA);
    totalML_ = nc_.TOTALML();
    totalME_ = nc_.TOTALME();

    cc_.Cliente(parte_);
    cc_.Cabeza(fila_.Cabeza);
    cc_.CODCABEZA(fila_.CODCABEZA);
    cc_.NROINTERNO(interno_);
    // On the normal path the row applies to the note itself under the original head. Ejecutar
    // changes these keys for an adjustment note.
    cc_.APLICADO(interno_);
    cc_.CODAPLICAD(codigo_);
    cc_.NROREAL(numero_);
    cc_.LETRA(letra_);
    cc_.RAZSOCIAL(cabC_.RAZSOCIAL());
    cc_.Vendedor(cabC_.Vendedor());
    cc_.NROREALCLI(cabC_.NROREALCLI());
    cc_.REFERENCIA(cabC_.REFERENCIA());
    cc_.FecEmision(nc_.FecEmision());
    cc_.FECVENC(nc_.FECVENC());
    cc_.USOINTERNO(nc_.USOINTERNO());
    cc_.SIGNO(signo);
    cc_.SIGNOSALDO(1);
    cc_.CONDCOMPRA(nc_.CONDCOMPRA());
    cc_.TOTALML(nc_.TOTALML());
    cc_.TOTALME(nc_.TOTALME());
}

void Generador::AvisoAutorizadaNoGrabada()
{
    QString autorizacion;
    if (Pais() == QLatin1String("P")) autorizacion = QStringLiteral("CDC: ") + nc_.CDC();
    else if (Pais() == QLatin1String("U"))
        autorizacion = QStringLiteral("CFE: ") + RutinasZebrio::FormatoNroComprobante(nc_.NROREAL())
                       + QStringLiteral(" CAE: ") + nc_.Cai();
    else autorizacion = QStringLiteral("CAE: ") + nc_.Cai();
    Interfaz::MsgBox(QStringLiteral("La ") + nombreNota_ + QLatin1Char(' ') + tipoNota_ + QLatin1Char(' ') + nc_.LETRA()
                         + QLatin1Char(' ') + RutinasZebrio::FormatoNroComprobante(nc_.NROREAL())
                         + QStringLiteral(" fue autorizada por el fisco pero no pudo grabarse.") + kCRLF + autorizacion
                         + kCRLF + kCRLF
                         + QStringLiteral("Su número no se reutilizará: registre el comprobante autorizado antes de "
                                          "volver a generar la diferencia de cambio."),
                     Interfaz::vbCritical, kTitulo);
}

// Authorises first and saves afterwards, so a refused note leaves no rows behind. ajuste says that
// the note is its own head, which matters when the number arrives from the issuer.
bool Generador::AutorizaYGraba(bool ajuste)
{
    autorizada_ = false;
    // An electronic note is saved without calling the service when UsarWS is not "S".
    if (electronica_ && ParametrosEmpresa.UsarWS == QLatin1String("S")) {
        RutinasGenerales::AuxiliarAlfa[0] = tipoNota_;
        RutinasGenerales::AuxiliarAlfa[1] = nc_.LETRA();
        RutinasGenerales::AuxiliarAlfa[2] = nc_.NROREAL();
        VentanaLeyenda::Actual().Mostrar(3, {RutinasGenerales::AuxiliarAlfa[0], RutinasGenerales::AuxiliarAlfa[1],
                                             RutinasGenerales::AuxiliarAlfa[2]});
        Interfaz::DoEvents();
        // The head voucher goes along as the applied one, and nc_ comes back with number, code and
        // expiry date.
        const bool ok = ArmaWSFEDiferenciaCambio(nc_, cli_, gML_, gME_, gP_, cabC_, sucursal_, tipoNota_);
        // The Uruguayan number is known only now, so the account row built with an empty one gets
        // its keys here. An adjustment also becomes its own head with nothing applied.
        if (ok && Pais() == QLatin1String("U")) {
            if (ajuste) cc_.Cabeza(nc_.NROINTERNO());
            cc_.NROINTERNO(nc_.NROINTERNO());
            cc_.APLICADO(ajuste ? RutinasGenerales::AplicadoVacio : nc_.NROINTERNO());
            cc_.NROREAL(nc_.NROREAL());
        }
        VentanaLeyenda::Actual().Cerrar();
        Interfaz::DoEvents();
        RutinasGenerales::RespuestaFormulario.clear();
        // Without authorisation the number can be used again, so it is returned before the caller
        // rolls back.
        if (!ok) {
            DevuelveNumero();
            respuesta_ = 2;
            return false;
        }
        autorizada_ = true;
    }
    // Read after the authorisation, because the issuer may have supplied this number; the rates
    // and perceptions are stored under it.
    const QString ni = nc_.NROINTERNO();
    TablaTexto sinLineas;
    bool ok = nc_.Grabar(QStringLiteral("I"));
    ok = ok && cc_.Grabar(QStringLiteral("I"));
    ok = ok && RutinasZebrio::GrabaTasasComprobante(QStringLiteral("C"), parte_, ni, codigo_, gML_, gME_, QString());
    ok = ok && RutinasZebrio::GrabaPercepcionesComprobante(QStringLiteral("C"), parte_, ni, codigo_, gP_);
    ok = ok && RutinasZebrio::GeneraAsientoCliente(QStringLiteral("N"), nc_, sinLineas, QString());
    if (!ok) {
        // an authorised number belongs to a voucher the authority knows:
        // never handed out again, and the person is told which one it is
        if (autorizada_) AvisoAutorizadaNoGrabada();
        else DevuelveNumero();
        respuesta_ = 2;
    }
    return ok;
}

// Runs the whole job for one row. Conditions that rule a note out return true, since nothing had
// to be done; false comes from the supplier lookup, the authorisation or the save.
bool Generador::Ejecutar()
{
    auto& p = ParametrosEmpresa;
    totalML_ = 0;
    totalME_ = 0;
    parte_ = fila_.parte;
    modo_ = Cliente() ? p.OpcionDifCambio1 : p.OpcionDifCambio2;
    const QString sucursalFila = Vb::Left(fila_.APLICADO, p.LongitudSucursal);
    if (Cliente()) sucursal_ = p.OpcionDG06p55 != QLatin1String("N") ? sucursalFila : RutinasGenerales::SucursalInterna;
    else sucursal_ = p.OpcionDifCambio3 != QLatin1String("S") ? sucursalFila : RutinasGenerales::SucursalInterna;

    // A row with nothing applied or without a rate has no exchange difference to compute.
    if (fila_.APLICADO == RutinasGenerales::AplicadoVacio || fila_.Cotizacion == 0) return true;
    // An earlier No holds for the rest of the batch, except in the modes that decide for each
    // note.
    if (respuesta_ == Interfaz::vbNo && modo_ != QLatin1String("D") && modo_ != QLatin1String("V")) return true;
    // The 2 left by the previous note becomes 1, so the batch goes on without asking again in the
    // modes that ask once.
    if (respuesta_ == 1 || respuesta_ == 2) respuesta_ = 1;
    // Declared before any option is changed, so the options come back on each return below.
    GuardaOpcionesDG06 guarda;

    for (auto* v : std::initializer_list<Registros::RegistroEntidad*>{&cabC_, &nc_, &cabP_, &np_, &cc_, &cp_, &cli_, &prov_})
        v->ConexionActiva(ConstantesInicio::ConexionGestion);
    QString moneda, tipoCabeza;
    if (Cliente()) {
        if (!cabC_.Leer(parte_, fila_.Cabeza, fila_.CODCABEZA)) return true;
        moneda = cabC_.MONEDAORIG();
        letra_ = cabC_.LETRA();
        const QString filaCabeza = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + cabC_.CODIGO());
        if (filaCabeza.trimmed().isEmpty()) return true;
        tipoCabeza = Vb::Mid(filaCabeza, 16, 2);
    } else {
        if (!cabP_.Leer(parte_, fila_.Cabeza, fila_.CODCABEZA)) return true;
        moneda = cabP_.MONEDAORIG();
        letra_ = cabP_.LETRA();
        const QString filaCabeza = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + cabP_.CODIGO());
        if (filaCabeza.trimmed().isEmpty()) return true;
        tipoCabeza = Vb::Mid(filaCabeza, 16, 2);
    }
    if (En(QStringLiteral("RC/RR/OP/FF/"), tipoCabeza)) return true;

    // the difference, in the other currency of the head
    totalML_ = RedondeaMonedaLocal(fila_.TOTALML);
    totalME_ = Redondea2(fila_.TOTALME);
    const bool cabezaLocal = moneda == QLatin1String("L");
    if (cabezaLocal) {
        if (r_ == 0 || totalML_ == 0) return true;
        // Local head: what the row holds in foreign currency less what its local amount is worth
        // at the new rate. With 100000 local, 110 foreign and a rate of 1000 to 1, the result is
        // 110 - 100 = 10, a debit.
        dif_ = Redondea2(totalML_ * (totalME_ / totalML_ - s_ / r_));
    } else {
        if (s_ == 0 || totalME_ == 0) return true;
        // Foreign head, the same comparison in local currency: 100 foreign booked as 110000 local
        // at a new rate of 1000 to 1 gives 110000 - 100000 = 10000.
        dif_ = RedondeaMonedaLocal(totalME_ * (totalML_ / totalME_ - r_ / s_));
    }
    if (dif_ == 0) return true;
    const bool debito = dif_ > 0;
    // The sign is kept before dif_ is made positive below; from then on signo_ alone tells debit
    // from credit.
    signo_ = debito ? QStringLiteral("D") : QStringLiteral("H");
    nombreNota_ = debito ? QStringLiteral("Nota de Débito") : QStringLiteral("Nota de Crédito");
    if (cabezaLocal) {
        if (Cliente()) codigo_ = debito ? p.CodigoDifCambioND : p.CodigoDifCambioNC;
        else codigo_ = debito ? p.CodigoDifCambio4 : p.CodigoDifCambio2;
    } else if (Cliente()) {
        // A head of type "FR" uses its own pair of note codes.
        const bool fce = tipoCabeza == QLatin1String("FR");
        codigo_ = debito ? (fce ? p.CodigoNDDifCambioFCE : p.CodigoDG07p43) : (fce ? p.CodigoNCDifCambioFCE : p.CodigoDG07p41);
    } else {
        codigo_ = debito ? p.CodigoDG07p47 : p.CodigoDG07p45;
    }
    // A blank code in the settings means that no note of this kind is made.
    if (codigo_.trimmed().isEmpty()) return true;
    filaCodigo_ = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo_);
    if (filaCodigo_.trimmed().isEmpty()) return true;
    dif_ = std::fabs(dif_);
    difCopia_ = dif_;
    tipoNota_ = Fila(16, 2);
    if (!En(Cliente() ? QStringLiteral("ND/NC/CJ/DJ") : QStringLiteral("DP/CP"), tipoNota_)) return true;

    // A split pair is made for customers with a foreign-currency head when OpcionDifCambio4 is
    // "S".
    const bool dosNotas = Cliente() && !cabezaLocal && p.OpcionDifCambio4 == QLatin1String("S");
    if (cabezaLocal) {
        if (!ArmaExtranjera()) return true;
    } else {
        const double totalCab = CabezaDoble("TOTALML");
        const double divisor = SinPercepciones() ? totalCab - CabezaDoble("PERCIBML") : totalCab;
        if (divisor == 0 || totalCab == 0) return true;
        razon_ = dif_ / divisor;
        for (auto* v : {static_cast<Registros::RegistroEntidad*>(&nc_), static_cast<Registros::RegistroEntidad*>(&np_)}) {
            v->Propiedad(QStringLiteral("MONEDAIMP"), QStringLiteral("L"));
            v->Propiedad(QStringLiteral("MONEDAORIG"), QStringLiteral("L"));
        }
        cc_.MONEDAORIG(QStringLiteral("L"));
        cp_.MONEDAORIG(QStringLiteral("L"));
        // For a split pair this first build only gives the amount to show. With a difference of
        // 1210 and VAT at 21 it is 1464.10, the same as the two notes together: 1210 and 254.10.
        const bool recalculada = Cliente() ? p.OpcionDifCambio4 == QLatin1String("S") : p.OpcionDifCambio5 == QLatin1String("S");
        if (recalculada) ArmaLocalRecalculada(1);
        else ArmaLocalProporcional();
    }

    // Asked before a number is taken, so a refusal uses up none.
    if (!Pregunta()) return true;

    if (Cliente()) {
        cli_.ConexionActiva(ConstantesInicio::ConexionGestion);
        if (!cli_.Leer(cabC_.NROREALCLI())) return true;
        // The letter follows the customer's present tax condition and replaces the head's. It must
        // be known before the branch is chosen and Numera builds its key.
        letra_ = Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI021C") + cli_.IMPUESTO()), 18, 1).trimmed();
        // the mail list is read last: the other conditions cost no statement
        electronica_ = Pais() != QLatin1String("P") && Fila(26) == QLatin1String("S") && p.HabilitarFE == QLatin1String("S")
                       && !cli_.LeerEmail(QStringLiteral("FE"), tipoNota_).isEmpty();
        if (electronica_) {
            p.OpcionDG06p55 = QStringLiteral("S");
            p.NotasConNumeracionFactura = QStringLiteral("N");
            p.OpcionDG06p65 = QStringLiteral("N");
            p.OpcionDG06p32 = QStringLiteral("N");
            // The note stays in the head's branch when that voucher was electronic and the setting
            // asks for it; otherwise export letters and the rest each have their own electronic
            // branch.
            if (cabC_.FISCAL() == QLatin1String("E") && p.SucursalCabezaDifCambio == QLatin1String("S"))
                sucursal_ = Vb::Left(cabC_.NROREAL(), p.LongitudSucursal);
            else sucursal_ = (letra_ == QLatin1String("E") || letra_ == QLatin1String("Z")) ? p.SucursalFEX : p.SucursalFE;
        }
    }

    if (!Numera(numero_, interno_)) return true;

    if (!Cliente()) {
        CompletaProveedor();
        return GrabaProveedor();
    }

    const QString referencia = Referencia();
    if (dosNotas) {
        // the note saved is built proportionally; the recomputed amounts
        // come back as an adjustment note
        totalML_ = difCopia_;
        // Back to the original difference, and the proportional build then replaces the recomputed
        // amounts in nc_ and the grids.
        dif_ = difCopia_;
        ArmaLocalProporcional();
    }
    CompletaCliente(QStringLiteral("Diferencia de cambio correspondiente") + kCRLF + QStringLiteral("al comprobante:") + kCRLF
                    + referencia);
    if (!AutorizaYGraba(false)) return false;
    // A 2 tells the batch that a note was just made.
    if (!dosNotas) {
        respuesta_ = 2;
        return true;
    }

    // adjustment note
    const double primero = nc_.TOTALML();
    totalML_ = primero;
    ArmaLocalRecalculada(3);
    // If the first note had no taxes to correct, it stands alone and its total is the result.
    if (nc_.TOTALML() == 0) {
        totalML_ = primero;
        respuesta_ = 2;
        return true;
    }
    // The first note is already saved, so a missing number for the adjustment ends the job with
    // that one note and still counts as success.
    if (!Numera(numero_, interno_)) {
        totalML_ = primero;
        respuesta_ = 2;
        return true;
    }
    const double este = nc_.TOTALML();
    CompletaCliente(QStringLiteral("Ajuste diferencia de cambio") + kCRLF + QStringLiteral("correspondiente al comprobante:")
                    + kCRLF + referencia);
    nc_.HASTAFAC(QString());
    // The adjustment opens its own entry in the account: it is its own head and is applied to
    // nothing, unlike the first note, which stays under the original voucher.
    cc_.Cabeza(interno_);
    cc_.NROINTERNO(interno_);
    cc_.CODCABEZA(codigo_);
    cc_.CODAPLICAD(codigo_);
    cc_.APLICADO(RutinasGenerales::AplicadoVacio);
    cc_.NROREAL(numero_);
    // Comes after CompletaCliente, which puts just the adjustment's total there. The caller gets
    // the sum of both notes, for example 1210 + 254.10 = 1464.10.
    totalML_ = RedondeaMonedaLocal(primero + este);
    // False here concerns the pair: the first note was already written, and the caller's rollback
    // takes in both.
    const bool ok = AutorizaYGraba(true);
    respuesta_ = 2;
    return ok;
}

} // namespace

// Copies the customer row into the neutral form and runs the generator. tipoParte, not the
// overload, decides which party's records are used, so it must not be "P" here.
bool GeneraDiferenciaCambio(qint16& respuesta, const QString& tipoParte, ClsCtacli& fila, double fechaNota,
                            QString& signo, double r, double s, double& totalML, double& totalME)
{
    FilaCuenta f{fila.Cliente(), fila.Cabeza(), fila.CODCABEZA(), fila.APLICADO(), fila.CODAPLICAD(),
                 fila.Cotizacion(), fila.TOTALML(), fila.TOTALME(), fila.FecEmision()};
    Generador g(respuesta, tipoParte, f, fechaNota, signo, r, s, totalML, totalME);
    return g.Ejecutar();
}

// The supplier form of the same call; tipoParte must be "P" for the supplier records to be used.
bool GeneraDiferenciaCambio(qint16& respuesta, const QString& tipoParte, ClsCtapro& fila, double fechaNota,
                            QString& signo, double r, double s, double& totalML, double& totalME)
{
    FilaCuenta f{fila.Proveedor(), fila.Cabeza(), fila.CODCABEZA(), fila.APLICADO(), fila.CODAPLICAD(),
                 fila.Cotizacion(), fila.TOTALML(), fila.TOTALME(), fila.FecEmision()};
    Generador g(respuesta, tipoParte, f, fechaNota, signo, r, s, totalML, totalME);
    return g.Ejecutar();
}

} // namespace RutinasPelvor
