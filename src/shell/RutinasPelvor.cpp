/*
 * Loads the settings of one company into the shared Types::ParametrosEmpresa structure from
 * fixed-width rows of TABLAS, from the registry and from built-in defaults. CargaParametrosEmpresa
 * drives the work: it resets the structure, scans rows by key prefix, passes each to the function
 * for its two-character group, corrects the result and lets registry values override part of it.
 * Order matters, since the country, the decimals and the branch length decide how later values are
 * built. ConexionGestion must be open beforehand, and LeerFechasCierre also writes renewed periods
 * back to the table.
 */
#include "shell/RutinasPelvor.h"

#include "codes/RutinasPelvorIdentificadores.h"
#include "codes/RutinasPelvorLectores.h"
#include "codes/RutinasPelvorNiveles.h"
#include "data/AFIPWSCertificado.h"
#include "data/Conexiones.h"
#include "data/Credenciales.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QDate>
#include <cmath>

namespace RutinasPelvor {

QString DireccionQRAfip = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");

namespace {

using namespace ConstantesInicio;

// Gives a reference to the one shared structure, so each assignment through it is visible to the
// whole program at once.
Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// Positions are one-based. The result is not trimmed, so a blank option comes back as " ", and the
// comparisons with a single blank further down rely on that.
QString M(const QString& f, int pos, int largo = 1) { return Vb::Mid(f, pos, largo); }
// The trimmed variant, for texts and for tests with isEmpty.
QString T(const QString& f, int pos, int largo = 1) { return Vb::Trim(Vb::Mid(f, pos, largo)); }
QString Fijo(const QString& s, int n) { return Vb::Fijo(s, n); }
double Numero(const QString& s) { return Vb::Val(s); }
int Entero(const QString& s) { return Vb::EnteroAcotado(Vb::Val(s), 0); }
// SN and NS differ only in their default: for a blank or unknown letter SN gives "N" and NS gives
// "S". Choosing between them decides how an option behaves in a row that was never filled in.
QString SN(const QString& c) { return c == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"); }
QString NS(const QString& c) { return c == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("S"); }
double Fecha(const QString& f, int pos) { return RutinasGenerales::FechaDeMascara(M(f, pos, 8), QString()); }
QString Absoluta(const QString& ruta)
{
    // An empty path stays empty instead of turning into the company folder, so "no file" can still
    // be told apart later.
    return ruta.isEmpty() ? QString() : RutinasGenerales::RutaCompleta(ruta, CarpetaEmpresa);
}
QString Decodifica(const QString& s) { return RutinasBaseDatos::CodificaClave(s, false); }
// "P" gives "P", anything else "T".
QString Modo(const QString& s) { return s == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("T"); }

// The country letter as every rule reads it: anything unknown is Argentina.
QString PaisNormalizado(const QString& pais)
{
    // The length test is needed because QString::contains is also true for an empty text and for a
    // run such as "PB".
    static const QString conocidos = QStringLiteral("PBRUZMC");
    return (pais.size() == 1 && conocidos.contains(pais)) ? pais : QStringLiteral(" ");
}
// Tests the normalized letter, so an unknown country counts as Argentina even before AplicaPais
// has replaced it. The tests for the other two countries can compare the letter directly.
bool Argentina() { return PaisNormalizado(P().Pais) == QLatin1String(" "); }
bool Paraguay() { return P().Pais == QLatin1String("P"); }
bool Uruguay() { return P().Pais == QLatin1String("U"); }

// The rows of a prefix scan, in key order: key and FUNCION as 100 characters.
std::vector<std::pair<QString, QString>> Filas(const QString& prefijo)
{
    std::vector<std::pair<QString, QString>> filas;
    // Dereferenced without a test: the connection must exist before any function here that reads
    // rows is called.
    auto& con = *ConexionGestion;
    Recordset rs;
    const QString sql = QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE LIKE ")
                        + RutinasBaseDatos::Comillas(prefijo + Comodin) + QStringLiteral(" ORDER BY CLAVE");
    // A false return leaves the list empty, and the callers then keep the defaults they already
    // set. The key order produced by the statement matters too: texts split over several rows are
    // joined in it, and a later row may replace a value of an earlier one.
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, con)) {
        while (!rs.Eof()) {
            // Padding to 100 characters lets the group functions cut any position up to 100, even
            // when the database returns the text without its trailing blanks.
            filas.emplace_back(rs.Texto(QStringLiteral("CLAVE")), Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100));
            rs.MoveNext();
        }
    }
    con.CloseRecordset(rs);
    return filas;
}

// FUNCION of one row (100 characters), or empty when the row is missing.
QString LeerFuncion(const QString& clave, bool* existe = nullptr)
{
    auto& con = *ConexionGestion;
    Recordset rs;
    const QString sql = QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave);
    // A row that is not found yields an empty text rather than 100 blanks. A caller that must tell
    // a missing row from a blank one passes existe.
    const bool hay = RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, con);
    const QString f = hay ? Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100) : QString();
    con.CloseRecordset(rs);
    if (existe) *existe = hay;
    return f;
}

// Per-company registry value of this computer.
QString Reg(const QString& nombre) { return Registry::LeerValor(QStringLiteral("Varios\\") + nombre, CodigoEmpresa); }
// Applies a registry value only when it is set.
template <typename F> void SiHay(const QString& nombre, F aplicar)
{
    // An empty value counts as not set, so the registry cannot be used to blank a field through
    // this function; the value from the rows stays.
    const QString v = Reg(nombre);
    if (!v.isEmpty()) aplicar(v);
}

// Builds a number format from the count of decimals and of leading "#" signs. Mascara(2, 10) gives
// "##########,##0.00", and with 0 decimals the point and the zeros after it are left out.
QString Mascara(int decimales, int numerales)
{
    const QString base = QString(numerales, QLatin1Char('#')) + QStringLiteral(",##0");
    return decimales < 1 ? base : base + QLatin1Char('.') + QString(decimales, QLatin1Char('0'));
}

// Must run after the decimals are read, which is why Grupo06 calls it as its last step. Amounts
// without decimals get 11 leading signs instead of 10.
void Mascaras()
{
    auto& p = P();
    p.MascaraImporte = Mascara(p.DecimalesImporte, p.DecimalesImporte < 1 ? 11 : 10);
    p.MascaraImporte2 = QStringLiteral("##########,##0.00");
    // Totals show at least two decimals: with 0, 1 or 2 decimals for amounts the two-decimal mask
    // is used, and from 3 on the mask of the amounts themselves.
    p.MascaraImporteTotal = p.DecimalesImporte < 3 ? p.MascaraImporte2 : p.MascaraImporte;
    p.MascaraCantidad = Mascara(p.DecimalesCantidad, 9);
    p.MascaraBultos = Mascara(p.DecimalesBultos, 9);
    p.MascaraCostoML = Mascara(p.DecimalesCostoML, 9);
    p.MascaraCostoME = Mascara(p.DecimalesCostoME, 9);
    p.MascaraDG06p20 = Mascara(p.DecimalesDG06p20, 9);
    p.MascaraDG06p16 = Mascara(p.DecimalesDG06p16, 9);
    p.MascaraDG06p17 = Mascara(p.DecimalesDG06p17, 9);
    p.MascaraDG06p14 = Mascara(p.DecimalesDG06p14, 9);
    // The general cost mask follows whichever currency has more decimals, so neither cost is shown
    // cut short.
    p.MascaraCosto = p.DecimalesCostoML < p.DecimalesCostoME ? p.MascaraCostoME : p.MascaraCostoML;
}

// Carries what one row alone cannot settle: passwords split over several rows, which are decoded
// once they are complete, and the period rule of each of the five modules, which LeerFechasCierre
// applies at the end of the load.
struct Estado {
    QString claveMail;
    bool hayMail = false;
    QString secretoPY;
    QString reglas[5];
};

// Supplies the country and installation code. The country is put in upper case here because later
// comparisons are made against capital letters.
void Grupo00(const QString& f)
{
    auto& p = P();
    p.NombreEmpresa = M(f, 1, 40);
    p.NombreEmpresa2 = QString(40, QLatin1Char(' '));
    p.Pais = M(f, 70).toUpper();
    p.CodigoInstalacion = M(f, 61, 4).toUpper();
    const QString pais = PaisNormalizado(p.Pais);
    // Only these three countries get QR defaults. They are starting values: a "QR" row handled in
    // the second pass replaces them.
    if (pais == QLatin1String(" ") || pais == QLatin1String("P") || pais == QLatin1String("U")) {
        p.QRNivelCorreccion = QStringLiteral("G");
        p.QRTipo = pais == QLatin1String("U") ? QStringLiteral("M") : QStringLiteral("L");
        p.QRMargen = pais == QLatin1String("U") ? 2 : 0;
        p.QRTamanio = pais == QLatin1String("U") ? 106 : 0;
        if (pais != QLatin1String("U")) p.QRMedidaImpresion = 0;
    }
    if (pais == QLatin1String(" ")) {
        // The base address is kept in a second field so that a "QR" row without an address can
        // fall back to it.
        p.QRURLBaseAFIP = DireccionQRAfip;
        p.QRURLBase = p.QRURLBaseAFIP;
    }
}

void Grupo06(const QString& f)
{
    auto& p = P();
    p.AuditaOperaciones = M(f, 69) == QLatin1String("S");
    p.AuditaTablas = M(f, 71) == QLatin1String("S");
    // Reads a count of decimals from a single character of the row.
    auto d = [&f](int pos) { return Entero(M(f, pos)); };
    p.DecimalesImporte = d(21);
    p.DecimalesCostoML = d(22);
    const QString me = M(f, 18);
    // Accepts only "0" to "4". "3" gives 3, while a blank, which sorts before "0", and a "7" both
    // give 2.
    p.DecimalesCostoME = (me < QLatin1String("0") || me > QLatin1String("4")) ? 2 : me.toInt();
    p.DecimalesCantidad = d(23);
    p.DecimalesDG06p20 = d(20);
    p.DecimalesDG06p25 = d(25);
    p.DecimalesBultos = d(24);
    p.DecimalesDG06p16 = d(16);
    p.DecimalesDG06p17 = d(17);
    p.DecimalesDG06p14 = d(14);
    p.ControlaCierrePPP = M(f, 41);
    p.NotasConNumeracionFactura = M(f, 60).toUpper();
    p.OpcionDG06p55 = M(f, 55).toUpper();
    p.OpcionDG06p65 = M(f, 65);
    p.OpcionDG06p32 = M(f, 32);
    p.OpcionDG06p39 = M(f, 39);
    p.ControlaStockMinimo = M(f, 42);
    p.ControlaStockNegativo = M(f, 43);
    p.ControlaCreditoModo = M(f, 40);
    p.ControlaFacturasVencidas = Fijo(T(f, 91), 1);
    p.ModoCentroCosto = M(f, 38);
    // Mode "C" is kept only when an accounting database is configured; otherwise it becomes "T".
    if (p.ModoCentroCosto == QLatin1String("C") && TipoBaseContable.isEmpty()) p.ModoCentroCosto = QStringLiteral("T");
    p.OpcionDG06p61 = M(f, 61);
    p.OpcionDG06p63 = M(f, 63);
    p.ControlaBalanceAsiento = M(f, 62);
    p.OpcionDG06p70 = M(f, 70);
    p.OpcionDG06p72 = M(f, 72);
    p.OpcionDG06p19 = M(f, 19);
    p.OpcionDG06p73 = M(f, 73);
    p.OpcionDG06p74 = M(f, 74);
    p.OpcionDG06p80 = M(f, 80);
    p.OpcionDG06p77 = M(f, 77);
    p.OpcionDG06p76 = M(f, 76);
    p.ActualizaCostoModo = M(f, 78);
    p.ControlaComprobanteDuplicado = M(f, 79);
    p.DatoDG06p81 = Fijo(M(f, 81, 4), 10);
    p.RegistraControl = M(f, 68);
    p.OpcionDG06p85 = M(f, 85);
    p.OpcionDG06p86 = M(f, 86);
    p.OpcionDG06p87 = M(f, 87);
    p.OpcionDG06p88 = M(f, 88);
    p.UsaNumerosSerie = M(f, 66);
    p.OpcionDG06p67 = M(f, 67);
    p.ComodinAyuda = T(f, 89);
    // A blank wildcard falls back to "*", so the field is not left empty.
    if (p.ComodinAyuda.isEmpty()) p.ComodinAyuda = QStringLiteral("*");
    Mascaras();
}

void Grupo07(const QString& f)
{
    auto& p = P();
    p.Sucursal = T(f, 62, 6);
    p.MonedaLocal = M(f, 11, 10);
    p.MonedaExtranjera = M(f, 21, 10);
    // Read only when the country letter is blank; for other letters the field keeps its default.
    if (p.Pais == QLatin1String(" ")) p.OpcionDG07p52 = M(f, 52);
    p.ValorDG07p54 = Entero(M(f, 54, 2));
    p.ValorDG07p57 = Entero(M(f, 57, 2));
    p.OpcionDG07p49 = M(f, 49);
    p.OpcionDG07p59 = M(f, 59);
    p.CodigoDG07p41 = M(f, 41, 2);
    p.CodigoDG07p45 = M(f, 45, 2);
    p.CodigoDG07p43 = M(f, 43, 2);
    p.CodigoDG07p47 = M(f, 47, 2);
    p.ValorDG07p4 = static_cast<float>(Numero(M(f, 4, 7)));
    // A blank counts as "S" here, while any other character is kept as it stands, unlike with NS.
    p.OpcionDG07p71 = M(f, 71) == QLatin1String(" ") ? QStringLiteral("S") : M(f, 71);
    // The letter "C" alone in the ten-character field means today's rate, which must therefore be
    // loaded before the rows. Otherwise the field itself is the rate.
    p.CotizacionDefecto = T(f, 31, 10) == QLatin1String("C") ? p.CotizacionHoy : Numero(M(f, 31, 10));
    // A rate of zero, from a blank field or a day without a quotation, becomes 1.
    if (p.CotizacionDefecto == 0) p.CotizacionDefecto = 1;
    p.DepositoKitSalida = M(f, 73, 2);
    p.DepositoKitEntrada = M(f, 75, 2);
    p.MantieneITTransitorio = M(f, 60);
    p.MonedaSugerida = T(f, 69) == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("L");
    p.OpcionDG07p77 = M(f, 77);
    p.OpcionDG07p78 = NS(M(f, 78));
    p.OpcionDG07p79 = NS(M(f, 79));
    p.ReciboSugerido = T(f, 80, 2);
    p.OpcionAsientoCliente = M(f, 83);
    // The same position has opposite defaults: in Paraguay only an explicit "S" turns the option
    // on, elsewhere only an explicit "N" turns it off.
    p.OpcionDG07p84 = Paraguay() ? SN(M(f, 84)) : NS(M(f, 84));
    p.ValorDG07p86 = Entero(M(f, 86, 2));
    p.OpcionDG07p89 = T(f, 89).isEmpty() ? QStringLiteral("1") : T(f, 89);
    p.IngresaSucursal = M(f, 51);
    p.OpcionDG07p50 = M(f, 50);
}

void Grupo11(const QString& f)
{
    auto& p = P();
    p.ValorDG11p1 = Numero(M(f, 1, 10));
    p.ValorDG11p11 = Numero(M(f, 11, 10));
    p.ValorDG11p21 = Numero(M(f, 21, 10));
    p.OpcionDG11p41 = M(f, 41);
    p.ValorDG11p71 = Numero(M(f, 71, 10));
    // A rounding step of zero means that none was given. CargaParametrosEmpresa replaces it
    // afterwards with a step derived from the decimals, and puts "+" for a sign that is neither
    // "+" nor "-".
    p.RedondeoListasML = Numero(T(f, 31, 10));
    p.SignoRedondeoML = Fijo(T(f, 45), 1);
    p.RedondeoListasME = Numero(T(f, 51, 10));
    p.SignoRedondeoME = Fijo(T(f, 65), 1);
    p.ValorDG11p81 = Numero(M(f, 81, 10));
    p.ValorDG11p91 = Numero(M(f, 91, 5));
    p.RedondeoTotalComprobante = Numero(M(f, 96, 5));
}

void Grupo13(const QString& f)
{
    auto& p = P();
    p.CodigoDifCambioNC = M(f, 41, 2);
    p.CodigoDifCambio2 = M(f, 45, 2);
    p.CodigoDifCambioND = M(f, 43, 2);
    p.CodigoDifCambio4 = M(f, 47, 2);
    p.OpcionDifCambio1 = M(f, 50);
    p.OpcionDifCambio2 = M(f, 51);
    // Blank and "S" both give "S", but any other character gives "N". That differs from NS, which
    // would turn an unknown letter into "S".
    p.OpcionDifCambio3 = (M(f, 52) == QLatin1String(" ") || M(f, 52) == QLatin1String("S")) ? QStringLiteral("S") : QStringLiteral("N");
    p.OpcionDifCambio4 = M(f, 61);
    p.OpcionDifCambio5 = M(f, 66);
    p.OpcionDifCambio6 = M(f, 67);
    p.ValorDG13p81 = Numero(M(f, 81, 10));
    p.ValorDG13p91 = Numero(M(f, 91, 5));
    p.ValorDG13p71 = Numero(M(f, 71, 10));
}

// The layout of this row depends on the country: position 9, for instance, holds the working mode
// in Uruguay and the synchronous option in Paraguay. The country must be known first, and for
// countries other than these three the fields keep their defaults.
void Grupo16(const QString& f)
{
    auto& p = P();
    const QString pais = PaisNormalizado(p.Pais);
    if (pais == QLatin1String(" ")) {
        // For Argentina the switches come from the row itself, each with its own default: this one
        // is on unless the row says "N", whereas UsarWS below is off unless it says "S".
        p.PrestacionServiciosFE = NS(M(f, 6));
        p.OpcionDG16p7 = NS(M(f, 7));
        p.SucursalCabezaDifCambio = SN(M(f, 18));
        p.SugerirSucursalFE = T(f, 49);
        p.SucursalFE = T(f, 51, 5);
        p.SucursalFEX = T(f, 58, 5);
        p.SucursalREFE = T(f, 65, 5);
        p.UsarWS = SN(M(f, 8));
        p.WSGuardarXML = SN(M(f, 16));
        p.WSOpcionDG16p32 = SN(M(f, 32));
        p.WSVersionXML = M(f, 17) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        p.WSVersionXMLFEX = M(f, 23) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        p.WSRGFE = T(f, 24, 4);
        p.WSRGFEX = T(f, 28, 4);
    } else if (pais == QLatin1String("U")) {
        // Uruguay has no position in the row for these options, so they get fixed values. The same
        // goes for the certificate warnings and XML versions below.
        p.PrestacionServiciosFE = QStringLiteral("N");
        p.OpcionDG16p7 = QStringLiteral("N");
        p.SucursalCabezaDifCambio = SN(M(f, 18));
        p.SugerirSucursalFE = T(f, 49);
        p.SucursalFE = T(f, 1, 4);
        p.SucursalFEX = T(f, 12, 4);
        p.SucursalCRC = T(f, 19, 4);
        p.UsarWS = QStringLiteral("S");
        p.WSModo = Modo(M(f, 9));
        p.WSCambioHorario = Entero(T(f, 10, 2));
        p.WSDllInterna = QStringLiteral("N");
        p.WSAvisoVencimiento = QStringLiteral("N");
        p.WSAvisoDias = 0;
        p.WSGuardarXML = QStringLiteral("N");
        p.WSOpcionDG16p32 = QStringLiteral("N");
        p.WSVersionXML = QStringLiteral("0");
        p.WSVersionXMLFEX = QStringLiteral("0");
        p.WSRGFE.clear();
        p.WSRGFEX.clear();
        p.WSCodigoComercio = T(f, 60, 15);
        p.WSCodigoTerminal = T(f, 75, 15);
        p.WSSucursalDGI = T(f, 90, 4);
        p.WSPuntoEmision = T(f, 95, 6);
        p.WSDelegarImpresion = SN(M(f, 54));
        p.WSDelegarImpresionExportacion = SN(M(f, 55));
        p.WSComentarioCabezaAdenda = SN(M(f, 56));
        p.WSComentarioPieAdenda = SN(M(f, 57));
        p.WSDelegarEnvioPDF = SN(M(f, 58));
    } else if (pais == QLatin1String("P")) {
        p.PrestacionServiciosFE = QStringLiteral("N");
        p.OpcionDG16p7 = QStringLiteral("N");
        p.SugerirSucursalFE = T(f, 49);
        p.SucursalFE = T(f, 19, 6);
        p.SucursalFEX = T(f, 25, 6);
        p.SucursalREFE = T(f, 37, 6);
        p.SucursalCRC = T(f, 31, 6);
        p.UsarWS = QStringLiteral("S");
        p.WSGuardarXML = QStringLiteral("S");
        p.WSOpcionDG16p32 = QStringLiteral("N");
        // Both versions are fixed for Paraguay and are not read from the row.
        p.WSVersionXML = QStringLiteral("150");
        p.WSVersionXMLFEX = QStringLiteral("150");
        p.WSRGFE.clear();
        p.WSRGFEX.clear();
        p.KudeFacturadoresElectronicos = NS(M(f, 4));
        p.WSSincronico = SN(M(f, 9));
        p.WSGuardarXMLCDC = SN(M(f, 10));
        p.WSConsultarRUC = SN(M(f, 11));
    }
}

// Expects a module from 0 to 4, since it is also the index into reglas; PrimeraPasada passes only
// 50 to 54 less 50. The default branch therefore stands for module 4. All five rows share
// positions 1 to 41 for the same kind of data, and module 2 carries the accounting link as well.
void GrupoModulo(int modulo, const QString& f, Estado& e)
{
    auto& p = P();
    // The letter that says how the period renews itself. It is only stored here, because
    // LeerFechasCierre runs after all rows have been read.
    e.reglas[modulo] = M(f, 43);
    switch (modulo) {
    case 0:
        p.CodigoAsientoVentas = M(f, 1, 2);
        p.FechaDesdeVentas = Fecha(f, 3); p.FechaHastaVentas = Fecha(f, 11);
        p.FechaDG50p19 = Fecha(f, 19); p.FechaDG50p27 = Fecha(f, 27);
        p.OpcionDG50p41 = M(f, 41);
        break;
    case 1:
        p.CodigoAsientoProveedores = M(f, 1, 2);
        p.FechaDesdeProveedores = Fecha(f, 3); p.FechaHastaProveedores = Fecha(f, 11);
        p.FechaDG51p19 = Fecha(f, 19); p.FechaDG51p27 = Fecha(f, 27);
        p.OpcionDG51p41 = M(f, 41);
        p.OpcionAsientoProveedores = M(f, 42);
        break;
    case 2:
        p.CodigoAsientoFondos = M(f, 1, 2);
        p.FechaDesdeFondos = Fecha(f, 3); p.FechaHastaFondos = Fecha(f, 11);
        p.FechaDG52p19 = Fecha(f, 19); p.FechaDG52p27 = Fecha(f, 27);
        p.OpcionDG52p41 = M(f, 41);
        p.EnlaceContable = M(f, 35);
        p.TipoEnlaceContable = M(f, 37);
        p.OpcionEnlaceContable3 = M(f, 38);
        p.OpcionEnlaceContable4 = M(f, 39);
        p.UsuarioContable = Fijo(T(f, 45, 12), 12);
        // A blank date leaves the field at its default instead of converting eight blanks.
        if (!T(f, 57, 8).isEmpty()) p.FechaEnlaceContable = Fecha(f, 57);
        break;
    case 3:
        p.CodigoAsientoStock = M(f, 1, 2);
        p.FechaDesdeStock = Fecha(f, 3); p.FechaHastaStock = Fecha(f, 11);
        p.FechaDG53p19 = Fecha(f, 19); p.FechaDG53p27 = Fecha(f, 27);
        p.OpcionDG53p41 = M(f, 41);
        break;
    default:
        p.CodigoAsientoDG54 = M(f, 1, 2);
        p.FechaDesdeDG54 = Fecha(f, 3); p.FechaHastaDG54 = Fecha(f, 11);
        p.FechaDG54p19 = Fecha(f, 19); p.FechaDG54p27 = Fecha(f, 27);
        p.OpcionDG54p41 = M(f, 41);
        break;
    }
}

void PrimeraPasada(const QString& grupo, const QString& f, Estado& e)
{
    auto& p = P();
    // Groups with a letter, such as "QR", "U0" or "P5", give -1 and fall through to the default
    // branch; SegundaPasada takes care of them.
    const int n = grupo.size() == 2 && grupo[0].isDigit() && grupo[1].isDigit() ? grupo.toInt() : -1;
    switch (n) {
    case 0: Grupo00(f); break;
    case 1:
        p.DatoDG01a = M(f, 1, 40);
        p.DatoDG01b = M(f, 41, 20);
        p.DominioCorreo = T(f, 61, 30);
        break;
    case 2:
        p.DatoDG02a = M(f, 1, 8);
        p.DatoDG02b = M(f, 11, 20);
        break;
    case 3:
        p.NombreProvincia = M(f, 1, 30);
        p.CodigoProvincia = Fijo(T(f, 31, 2), 2);
        break;
    case 4:
        p.CondicionIva = M(f, 1, 2);
        p.Cuit = M(f, 3, 15);
        p.TipoPersona = M(f, 18) == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("J");
        p.DatoDG04c = M(f, 20, 20);
        p.DatoDG04d = M(f, 46, 15);
        break;
    case 5:
        p.DatoDG05a = M(f, 1, 40);
        p.DatoDG05b = M(f, 41, 40);
        break;
    case 6: Grupo06(f); break;
    case 7: Grupo07(f); break;
    case 8:
        p.NivelesArticulos = f;
        // CargaNiveles leaves its result in the shared LongitudCodigo, which the next two groups
        // overwrite. The length must be copied right after each call.
        CargaNiveles(f);
        p.LongitudCodigoArticulos = LongitudCodigo;
        break;
    case 9:
        p.NivelesClientes = f;
        CargaNiveles(f);
        p.LongitudCodigoClientes = LongitudCodigo;
        break;
    case 10:
        p.NivelesProveedores = f;
        CargaNiveles(f);
        p.LongitudCodigoProveedores = LongitudCodigo;
        break;
    case 11: Grupo11(f); break;
    // Kept as written in the row; CargaParametrosEmpresa turns it into a full path once all rows
    // are read.
    case 12: CarpetaImagenes = Vb::Trim(f); break;
    case 13: Grupo13(f); break;
    case 14:
        p.DatoDG14a = T(f, 1, 15);
        p.DatoDG14b = T(f, 40, 22);
        p.DatoDG14c = T(f, 65, 30);
        // Groups 70 and 71 set these same two fields. Rows arrive in key order, so where those
        // rows exist their values replace the ones taken here.
        p.ValorDG70 = Entero(M(f, 31, 2));
        p.ValorDG71 = Entero(M(f, 34, 2));
        break;
    case 16: Grupo16(f); break;
    case 17:
        p.CodigoNCDifCambioFCE = T(f, 12, 2);
        p.CodigoNDDifCambioFCE = T(f, 15, 2);
        p.OrigenTransferenciaFCE = T(f, 18, 3);
        p.InformarCBUPagadorFCE = T(f, 22);
        p.CBUPagadorFCE = T(f, 24, 22);
        break;
    case 20:
        p.OpcionDG20p3 = M(f, 3); p.OpcionDG20p4 = M(f, 4); p.OpcionDG20p5 = M(f, 5);
        p.OpcionDG20p6 = M(f, 6); p.OpcionDG20p7 = M(f, 7);
        break;
    case 21:
        p.ValorDG21p1 = Numero(M(f, 1, 10));
        p.ValorDG21p11 = Numero(M(f, 11, 5));
        p.ValorDG21p16 = Numero(M(f, 16, 5));
        p.ValorDG21p21 = Numero(M(f, 21, 10));
        p.DatoDG21p31 = T(f, 31, 3);
        break;
    case 23: p.ArchivoLogo = Vb::Trim(f); break;
    case 25:
        p.DatoDG25a = M(f, 1, 50);
        p.DatoDG25b = M(f, 51, 20);
        p.OpcionDG25p71 = M(f, 71);
        break;
    case 26:
        p.RedondeoDG26a = Numero(T(f, 1, 10));
        p.SignoDG26a = Fijo(T(f, 11), 1);
        p.RedondeoDG26b = Numero(T(f, 15, 10));
        p.SignoDG26b = Fijo(T(f, 25), 1);
        break;
    case 27: p.ClaveCodigoControl = Vb::Trim(f); break;
    // Turns the group into a module number: group 52 is handled as module 2.
    case 50: case 51: case 52: case 53: case 54: GrupoModulo(n - 50, f, e); break;
    case 56:
        p.DatoDG56a = T(f, 1, 8);
        p.DatoDG56b = T(f, 10).isEmpty() ? QStringLiteral("1") : T(f, 10);
        break;
    case 57: p.DatoDG57 = Vb::Trim(f); break;
    case 60:
        p.MailServidorSMTP = T(f, 1, 40);
        p.MailUsuario = T(f, 41, 60);
        break;
    case 61: case 64: case 65:
        // The mail password is spread over up to three rows, joined in key order. It is decoded
        // only after the whole pass, since a part alone is not the complete text.
        e.claveMail += Vb::Trim(f);
        e.hayMail = true;
        break;
    case 62:
        // A blank port is the standard one, not a port 0.
        p.MailPuerto = T(f, 1, 9).isEmpty() ? QStringLiteral("25") : T(f, 1, 9);
        p.MailSSL = M(f, 10) == QLatin1String("S");
        p.MailUsaSMTP = M(f, 11) == QLatin1String("S");
        p.MailCuentaGenerica = M(f, 12) == QLatin1String("S");
        p.MailTLS = M(f, 13) == QLatin1String("S");
        break;
    case 63: p.MailRemitente = Vb::Trim(f); break;
    case 70:
        p.ValorDG70 = Entero(M(f, 1, 2));
        p.MedidaDG70a = static_cast<float>(Numero(M(f, 3, 6)));
        p.MedidaDG70b = static_cast<float>(Numero(M(f, 9, 6)));
        // Positions 15 to 99 hold the path, which is completed from the company folder when it is
        // relative.
        p.ArchivoDG70 = Absoluta(T(f, 15, 85));
        break;
    case 71:
        p.ValorDG71 = Entero(M(f, 1, 2));
        p.MedidaDG71a = static_cast<float>(Numero(M(f, 3, 6)));
        p.MedidaDG71b = static_cast<float>(Numero(M(f, 9, 6)));
        p.ArchivoDG71 = Absoluta(T(f, 15, 85));
        break;
    default: break;
    }
}

// Groups that belong to one country's services: U0..U5 and P0..P8, and QR.
void SegundaPasada(const QString& grupo, const QString& f, Estado& e)
{
    auto& p = P();
    // This group applies to any country. Each blank field falls back to a default, and the address
    // to the one Grupo00 stored; where that was never set, it stays empty.
    if (grupo == QLatin1String("QR")) {
        p.QRNivelCorreccion = T(f, 1).isEmpty() ? QStringLiteral("G") : T(f, 1);
        p.QRTipo = T(f, 3).isEmpty() ? QStringLiteral("L") : T(f, 3);
        p.QRMargen = Entero(T(f, 5));
        p.QRTamanio = Entero(T(f, 7, 4));
        p.QRMedidaImpresion = static_cast<float>(Numero(T(f, 13, 5)));
        p.QRURLBase = T(f, 20, 50).isEmpty() ? p.QRURLBaseAFIP : T(f, 20, 50);
        return;
    }
    // The letter of the group must match the country, so rows left over from another country are
    // ignored. "P3" and "P4" are passed over here.
    const bool uy = Uruguay() && grupo.startsWith(QLatin1Char('U'));
    const bool py = Paraguay() && grupo.startsWith(QLatin1Char('P')) && grupo != QLatin1String("P3")
                    && grupo != QLatin1String("P4");
    if (!uy && !py) return;
    const QString g = grupo.mid(1);
    if (g == QLatin1String("0")) {
        // Group 0 has the same layout in both countries except for its first 40 characters, which
        // only Uruguay uses as the user name.
        if (uy) p.WSUsuario = T(f, 1, 40);
        p.WSProveedor = T(f, 41, 10);
        p.WSSucursalNombre = T(f, 51, 20);
        p.WSSucursalTelefono = T(f, 71, 20);
        p.WSSucursalCodigoPostal = T(f, 91, 8);
    } else if (uy) {
        if (g == QLatin1String("1")) p.WSClaveSecreta = Decodifica(Vb::Trim(f));
        else if (g == QLatin1String("2")) p.WSURLTesting = Vb::Trim(f);
        else if (g == QLatin1String("3")) p.WSURLProduccion = Vb::Trim(f);
        else if (g == QLatin1String("4")) p.WSImpresoraDelegada = Vb::Trim(f);
        else if (g == QLatin1String("5")) {
            p.WSSucursalDireccion = T(f, 1, 40);
            p.WSSucursalLocalidad = T(f, 41, 20);
            p.WSSucursalCodigoProvincia = T(f, 61, 2);
            p.WSMinimoUI = Numero(T(f, 66, 10));
        }
    } else {
        if (g == QLatin1String("1")) {
            // Paraguay's secret starts at position 10 of group 1 and continues in group 2. Group 1
            // assigns and group 2 appends, so the first must come before the second; the key order
            // ensures it. CargaParametrosEmpresa decodes the joined text.
            p.WSClaveSecretaID = T(f, 1, 4);
            e.secretoPY = T(f, 10, 91);
        } else if (g == QLatin1String("2")) {
            e.secretoPY += Vb::Trim(f);
        } else if (g == QLatin1String("5")) {
            p.WSSucursalDireccion = T(f, 1, 50);
            p.WSSucursalDireccionCasa = T(f, 51, 6);
            p.WSSucursalLocalidad = T(f, 61, 20);
            p.WSSucursalCodigoProvincia = T(f, 81, 2);
        } else if (g == QLatin1String("6")) {
            p.WSSucursalEMail = T(f, 1, 80);
        } else if (g == QLatin1String("7")) {
            p.WSCarpetaXMLCDC = Vb::Trim(f);
        } else if (g == QLatin1String("8")) {
            p.WSLibreriasNET = SN(M(f, 1));
            p.WSVersionTLS = T(f, 2, 6);
        }
    }
}

// The tax authority rows "SICD1": A- and S-rows fill the same fields.
void FilasAutoridad()
{
    auto& p = P();
    for (const auto& [claveLeida, f] : Filas(QStringLiteral("SICD1"))) {
        const QString clave = Vb::Trim(claveLeida);
        // Here the offset is zero-based: "SICD1A1" leaves "A1".
        const QString r = clave.mid(5);
        // If a table holds both kinds of row, the one that comes later in key order overwrites the
        // other. The "G" rows fill a separate set of fields ending in AGIP, so the two
        // certificates do not interfere.
        if (r == QLatin1String("A1") || r == QLatin1String("S1")) {
            p.WSModo = Modo(M(f, 1));
            p.WSCambioHorario = Entero(T(f, 2, 2));
            p.WSDllInterna = NS(M(f, 4));
            p.WSAvisoVencimiento = SN(M(f, 5));
            p.WSAvisoDias = Entero(T(f, 6, 2));
            p.WSIndicarCertificado = T(f, 8);
        } else if (r == QLatin1String("A2") || r == QLatin1String("S2")) {
            p.WSCertificado = Absoluta(Vb::Trim(f));
        } else if (r == QLatin1String("A3") || r == QLatin1String("S3")) {
            p.WSCertificadoClave = Decodifica(Vb::Trim(f));
        } else if (r == QLatin1String("G1")) {
            p.WSModoAGIP = Modo(M(f, 1));
            p.WSCambioHorarioAGIP = Entero(T(f, 2, 2));
            p.WSDllInternaAGIP = NS(M(f, 4));
            p.WSAvisoVencimientoAGIP = SN(M(f, 5));
            p.WSAvisoDiasAGIP = Entero(T(f, 6, 2));
            p.WSIndicarCertificadoAGIP = T(f, 8);
        } else if (r == QLatin1String("G2")) {
            p.WSCertificadoAGIP = Absoluta(Vb::Trim(f));
        } else if (r == QLatin1String("G3")) {
            p.WSCertificadoClaveAGIP = Decodifica(Vb::Trim(f));
        }
    }
}

// The department name of a province row "SI031" (its first 20 characters).
QString NombreDepartamento(const QString& codigo)
{
    // The lookup also fills a second text, which is not needed here.
    QString nombre, fila;
    RutinasPelvor::NombreProvincia(codigo, nombre, fila);
    return Vb::Trim(Vb::Left(nombre, 20));
}

// The per-company registry values of the electronic documents, the credit
// invoice, the screens and the certificates.
void RegistroDocumentos()
{
    // Runs late in the load so that the settings of this computer win over the rows. Most values
    // go through SiHay and change a field only when they are set; those assigned directly from Reg
    // take the registry value even when it is empty.
    auto& p = P();
    // Each of these builds a small setter for one field. The inner function keeps a reference to
    // the member of the shared structure, which outlives the call, and differs only in how it
    // treats the text: as is, through SN, through NS or as a number.
    auto texto = [](QString& campo) { return [&campo](const QString& v) { campo = v; }; };
    auto sn = [](QString& campo) { return [&campo](const QString& v) { campo = SN(v); }; };
    auto ns = [](QString& campo) { return [&campo](const QString& v) { campo = NS(v); }; };
    auto entero = [](int& campo) { return [&campo](const QString& v) { campo = Entero(v); }; };
    if (Uruguay()) {
        SiHay(QStringLiteral("WS Proveedor"), texto(p.WSProveedor));
        // Comes after the registry value, so the default applies only when neither the rows nor
        // the registry name a provider.
        if (Vb::Trim(p.WSProveedor).isEmpty()) p.WSProveedor = QStringLiteral("Uruware");
        SiHay(QStringLiteral("Sucursal FE"), texto(p.SucursalFE));
        SiHay(QStringLiteral("Sucursal FEX"), texto(p.SucursalFEX));
        SiHay(QStringLiteral("Sucursal CRC"), texto(p.SucursalCRC));
        SiHay(QStringLiteral("Habilitar FE"), sn(p.HabilitarFE));
        SiHay(QStringLiteral("WS Modo de Funcionamiento"), [&p](const QString& v) { p.WSModo = Modo(v); });
        SiHay(QStringLiteral("WS Cambio de Horario"), entero(p.WSCambioHorario));
        SiHay(QStringLiteral("Sucursal Cabeza Dif.Cbio FE"), texto(p.SucursalCabezaDifCambio));
        SiHay(QStringLiteral("Sugerir Sucursal FE"), texto(p.SugerirSucursalFE));
        SiHay(QStringLiteral("WS URL Testing"), texto(p.WSURLTesting));
        SiHay(QStringLiteral("WS URL Produccion"), texto(p.WSURLProduccion));
        SiHay(QStringLiteral("WS Usuario"), texto(p.WSUsuario));
        SiHay(QStringLiteral("WS Clave Secreta"), [&p](const QString& v) { p.WSClaveSecreta = Decodifica(v); });
        SiHay(QStringLiteral("WS Codigo Comercio"), texto(p.WSCodigoComercio));
        SiHay(QStringLiteral("WS Codigo Terminal"), texto(p.WSCodigoTerminal));
        SiHay(QStringLiteral("WS Punto Emision"), texto(p.WSPuntoEmision));
        SiHay(QStringLiteral("WS Delegar Impresion"), sn(p.WSDelegarImpresion));
        SiHay(QStringLiteral("WS Impresora Delegada"), texto(p.WSImpresoraDelegada));
        SiHay(QStringLiteral("WS Delegar Impresion Exportacion"), sn(p.WSDelegarImpresionExportacion));
        SiHay(QStringLiteral("WS Comentario Cabeza a Adenda"), sn(p.WSComentarioCabezaAdenda));
        SiHay(QStringLiteral("WS Comentario Pie a Adenda"), sn(p.WSComentarioPieAdenda));
        SiHay(QStringLiteral("WS Delegar Envio PDF"), sn(p.WSDelegarEnvioPDF));
        p.WSDelegarNumeraciones = QStringLiteral("S");
        SiHay(QStringLiteral("WS Sucursal DGI"), texto(p.WSSucursalDGI));
        SiHay(QStringLiteral("WS Sucursal Nombre"), texto(p.WSSucursalNombre));
        SiHay(QStringLiteral("WS Sucursal Direccion"), texto(p.WSSucursalDireccion));
        SiHay(QStringLiteral("WS Sucursal Localidad"), texto(p.WSSucursalLocalidad));
        SiHay(QStringLiteral("WS Sucursal Codigo Provincia"), texto(p.WSSucursalCodigoProvincia));
        SiHay(QStringLiteral("WS Sucursal Telefono"), texto(p.WSSucursalTelefono));
        SiHay(QStringLiteral("WS Sucursal Codigo Postal"), texto(p.WSSucursalCodigoPostal));
        SiHay(QStringLiteral("WS Minimo UI"), [&p](const QString& v) { p.WSMinimoUI = Numero(Vb::Trim(v)); });
        // Looked up last, because the registry may just have replaced the province code.
        p.WSSucursalNombreDepartamento = NombreDepartamento(p.WSSucursalCodigoProvincia);
    } else if (Paraguay()) {
        SiHay(QStringLiteral("WS Proveedor"), texto(p.WSProveedor));
        if (Vb::Trim(p.WSProveedor).isEmpty()) p.WSProveedor = QStringLiteral("Tarvesco");
        SiHay(QStringLiteral("Sucursal FE"), texto(p.SucursalFE));
        SiHay(QStringLiteral("Sucursal FEX"), texto(p.SucursalFEX));
        p.SucursalCRC = Reg(QStringLiteral("Sucursal CRE"));
        SiHay(QStringLiteral("Habilitar FE"), sn(p.HabilitarFE));
        SiHay(QStringLiteral("Sugerir Sucursal FE"), texto(p.SugerirSucursalFE));
        SiHay(QStringLiteral("Kude a Facturadores Electronicos"), ns(p.KudeFacturadoresElectronicos));
        SiHay(QStringLiteral("WS Sincronico"), sn(p.WSSincronico));
        SiHay(QStringLiteral("WS Consultar RUC"), sn(p.WSConsultarRUC));
        SiHay(QStringLiteral("WS Clave Secreta ID"), texto(p.WSClaveSecretaID));
        SiHay(QStringLiteral("WS Clave Secreta"), [&p](const QString& v) { p.WSClaveSecreta = Decodifica(v); });
        SiHay(QStringLiteral("WS Simular Errores"), texto(p.WSSimularErrores));
        SiHay(QStringLiteral("WS Sucursal Nombre"), texto(p.WSSucursalNombre));
        SiHay(QStringLiteral("WS Sucursal Direccion"), texto(p.WSSucursalDireccion));
        SiHay(QStringLiteral("WS Sucursal Direccion Casa"), texto(p.WSSucursalDireccionCasa));
        SiHay(QStringLiteral("WS Sucursal Localidad"), texto(p.WSSucursalLocalidad));
        SiHay(QStringLiteral("WS Sucursal Codigo Provincia"), texto(p.WSSucursalCodigoProvincia));
        SiHay(QStringLiteral("WS Sucursal Telefono"), texto(p.WSSucursalTelefono));
        SiHay(QStringLiteral("WS Sucursal Codigo Postal"), texto(p.WSSucursalCodigoPostal));
        SiHay(QStringLiteral("WS Sucursal E-Mail"), texto(p.WSSucursalEMail));
        // The issuer's address completed from the geographic reference.
        p.WSSucursalCodigoDistrito = Vb::Trim(Vb::Mid(p.WSSucursalCodigoPostal, 1, 3));
        // The postal code holds two codes in one: with "001234" the district is "001" and the city
        // "234".
        p.WSSucursalCodigoCiudad = Vb::Trim(Vb::Mid(p.WSSucursalCodigoPostal, 4));
        QString departamento, distrito, ciudad, localidad;
        RutinasPelvor::ValidaGeografica(p.WSSucursalCodigoProvincia, p.WSSucursalCodigoPostal, departamento, distrito,
                                        ciudad, p.WSSucursalNombreDepartamento, p.WSSucursalNombreDistrito, localidad,
                                        false);
        // The province code and the locality are replaced by what the lookup left in the local
        // variables, so its result wins over both the rows and the registry.
        p.WSSucursalCodigoProvincia = departamento;
        p.WSSucursalLocalidad = localidad;
        SiHay(QStringLiteral("WS Guardar XMLCDC"), sn(p.WSGuardarXMLCDC));
        SiHay(QStringLiteral("WS Carpeta XMLCDC"), [&p](const QString& v) { p.WSCarpetaXMLCDC = Absoluta(v); });
        SiHay(QStringLiteral("WS Librerias NET"), sn(p.WSLibreriasNET));
        SiHay(QStringLiteral("WS TLS Version"), [&p](const QString& v) { p.WSVersionTLS = Vb::Trim(v); });
    } else if (Argentina()) {
        SiHay(QStringLiteral("Sucursal FE"), texto(p.SucursalFE));
        SiHay(QStringLiteral("Sucursal FEX"), texto(p.SucursalFEX));
        p.SucursalREFE = Reg(QStringLiteral("Sucursal REFE"));
        SiHay(QStringLiteral("Prestacion Servicios FE"), ns(p.PrestacionServiciosFE));
        SiHay(QStringLiteral("Habilitar FE"), sn(p.HabilitarFE));
        SiHay(QStringLiteral("Usar WS"), sn(p.UsarWS));
        SiHay(QStringLiteral("WS Guardar XML FE"), texto(p.WSGuardarXML));
        SiHay(QStringLiteral("WS Version XML"), texto(p.WSVersionXML));
        SiHay(QStringLiteral("Sucursal Cabeza Dif.Cbio FE"), texto(p.SucursalCabezaDifCambio));
        SiHay(QStringLiteral("Sugerir Sucursal FE"), texto(p.SugerirSucursalFE));
        SiHay(QStringLiteral("WS Version XML FEX"), texto(p.WSVersionXMLFEX));
        SiHay(QStringLiteral("WS RG FE"), texto(p.WSRGFE));
        SiHay(QStringLiteral("WS RG FEX"), texto(p.WSRGFEX));
        // Applied after the rows and the registry, so a blank from either source still ends with a
        // value.
        if (Vb::Trim(p.WSRGFE).isEmpty()) p.WSRGFE = QStringLiteral("2485");
        if (Vb::Trim(p.WSRGFEX).isEmpty()) p.WSRGFEX = QStringLiteral("2758");
    }

    p.CodigoNCDifCambioFCE = Vb::Trim(Reg(QStringLiteral("NC DifCbio FCE")));
    p.CodigoNDDifCambioFCE = Vb::Trim(Reg(QStringLiteral("ND DifCbio FCE")));
    SiHay(QStringLiteral("Origen Transferencia FCE"), [&p](const QString& v) { p.OrigenTransferenciaFCE = Vb::Trim(v); });
    // Only two codes are accepted; anything else, including an empty field, becomes "ADC".
    if (p.OrigenTransferenciaFCE != QLatin1String("ADC") && p.OrigenTransferenciaFCE != QLatin1String("SCA"))
        p.OrigenTransferenciaFCE = QStringLiteral("ADC");
    SiHay(QStringLiteral("Informar CBU Pagador FCE"), [&p](const QString& v) { p.InformarCBUPagadorFCE = Vb::Trim(v); });
    if (p.InformarCBUPagadorFCE != QLatin1String("S")) p.InformarCBUPagadorFCE = QStringLiteral("N");
    SiHay(QStringLiteral("CBU Pagador FCE"), [&p](const QString& v) { p.CBUPagadorFCE = Vb::Trim(v); });

    // Screen preferences belong to this computer alone, so they are taken from the registry as
    // they are, with no value from the rows behind them.
    p.ImagenMovimientos = Reg(QStringLiteral("ImagenMovimientos"));
    p.ImagenOrdenCompra = Reg(QStringLiteral("ImagenOrdenCompra"));
    p.ImagenRecepcion = Reg(QStringLiteral("ImagenRecepcion"));
    p.ImagenMayorista = Reg(QStringLiteral("ImagenMayorista"));
    p.ImagenMostrador = Reg(QStringLiteral("ImagenMostrador"));
    p.ImagenPedidos = Reg(QStringLiteral("ImagenPedidos"));
    p.MostrarStockEnCero = Reg(QStringLiteral("MostrarStockEnCero"));
    p.ImagenOrdenImportacion = Reg(QStringLiteral("ImagenOrdenImportacion"));
    p.ImprimirEtiquetasEnvio = Reg(QStringLiteral("ImprimirEtiquetasEnvio"));

    if (Argentina() || Paraguay()) {
        // A local certificate replaces path, password and mode together, since a certificate only
        // works with its own password and the mode it was set up for. A mode that is not "P"
        // becomes "T".
        if (Reg(QStringLiteral("WS Certificado Local")) == QLatin1String("S")) {
            p.WSCertificado = Absoluta(Reg(QStringLiteral("WS Certificado")));
            p.WSCertificadoClave = Decodifica(Reg(QStringLiteral("WS Certificado Password")));
            p.WSModo = Modo(Reg(QStringLiteral("WS Modo de Funcionamiento")));
            p.WSCertificadoLocal = QStringLiteral("S");
        }
        SiHay(QStringLiteral("WS Cambio de Horario"), entero(p.WSCambioHorario));
        SiHay(QStringLiteral("WS Aviso Vencimiento"), texto(p.WSAvisoVencimiento));
        SiHay(QStringLiteral("WS Aviso Dias Anticipacion"), entero(p.WSAvisoDias));
        SiHay(QStringLiteral("WS Aviso Vencimiento Ultimo"), texto(p.WSAvisoUltimo));
        // Set regardless of what the authority rows said.
        p.WSDllInterna = QStringLiteral("S");
        p.WSCIClientes = Reg(QStringLiteral("WS CI Clientes")) == QLatin1String("S");
        p.WSCIProveedores = Reg(QStringLiteral("WS CI Proveedores")) == QLatin1String("S");
        SiHay(QStringLiteral("WS CI Validez"), entero(p.WSCIValidez));
        SiHay(QStringLiteral("WS Indicar Certificado"), texto(p.WSIndicarCertificado));
        // Must follow the local override and the indicator above, so that the name is read from
        // the certificate that will really be used.
        p.WSCertificadoSujeto = AFIPWS::LeerCNCertificado(p.WSCertificado, p.WSCertificadoClave, p.WSIndicarCertificado,
                                                          Paraguay() ? QStringLiteral("SIFEN") : QStringLiteral("AFIP"));
    }

    // Follows the same pattern as the certificate above, but is not tied to a country; only the
    // reading of the certificate's name at the end is limited to Argentina.
    if (Reg(QStringLiteral("WS Certificado Local AGIP")) == QLatin1String("S")) {
        p.WSCertificadoAGIP = Absoluta(Reg(QStringLiteral("WS Certificado AGIP")));
        p.WSCertificadoClaveAGIP = Decodifica(Reg(QStringLiteral("WS Certificado Password AGIP")));
        p.WSModoAGIP = Modo(Reg(QStringLiteral("WS Modo de Funcionamiento AGIP")));
        p.WSOpcionAGIP = QStringLiteral("S");
    }
    SiHay(QStringLiteral("WS Cambio de Horario AGIP"), entero(p.WSCambioHorarioAGIP));
    SiHay(QStringLiteral("WS Aviso Vencimiento AGIP"), texto(p.WSAvisoVencimientoAGIP));
    SiHay(QStringLiteral("WS Aviso Dias Anticipacion AGIP"), entero(p.WSAvisoDiasAGIP));
    SiHay(QStringLiteral("WS Aviso Vencimiento Ultimo AGIP"), texto(p.WSAvisoUltimoAGIP));
    SiHay(QStringLiteral("WS Indicar Certificado AGIP"), texto(p.WSIndicarCertificadoAGIP));
    p.WSDllInternaAGIP = QStringLiteral("S");
    if (Argentina())
        p.WSCertificadoSujetoAGIP = AFIPWS::LeerCNCertificado(p.WSCertificadoAGIP, p.WSCertificadoClaveAGIP,
                                                              p.WSIndicarCertificadoAGIP, QStringLiteral("AGIP"));
}

bool CodigoInstalacionConocido(const QString& codigo)
{
    // Codes are compared with their full four characters, so the three-letter ones carry a
    // trailing blank, just as Grupo00 cuts them from the row.
    static const QStringList codigos = {
        QStringLiteral("DENU"), QStringLiteral("VUSK"), QStringLiteral("MIDO"), QStringLiteral("ZUMP"),
        QStringLiteral("LUDA"), QStringLiteral("FESK"), QStringLiteral("KARF"), QStringLiteral("WOZ "),
        QStringLiteral("VIRP"), QStringLiteral("WEFA"), QStringLiteral("QURA"), QStringLiteral("HULV"),
        QStringLiteral("GIRK"), QStringLiteral("PEVA"), QStringLiteral("KOPT"), QStringLiteral("DRQ "),
        QStringLiteral("SAFU"), QStringLiteral("YARK"), QStringLiteral("SOTU"), QStringLiteral("MUFO"),
        QStringLiteral("XUNE"), QStringLiteral("TUVO"), QStringLiteral("RAZY"), QStringLiteral("QELT"),
        QStringLiteral("PYRT"), QStringLiteral("LEZA")};
    return codigos.contains(codigo);
}

// One line of country data: the letter used in Pais, the branch length and the captions shown for
// that country. The texts are UTF-8 and are converted when applied.
struct DatosPais {
    const char* letra;
    const char* nombre;
    int sucursal;
    const char *provincia, *localidad, *iva, *jurisdiccion, *cuit, *iibb, *patente;
};

// The letters must match those PaisNormalizado accepts, plus the blank for Argentina. A letter
// accepted there but absent here would keep the default name, length and captions.
const DatosPais kPaises[] = {
    {" ", "Argentina", 5, "Provincia", "Localidad", "I.V.A.", "Jurisdicción", "C.U.I.T.", "Número de IIBB", "Patente"},
    {"P", "Paraguay", 6, "Departamento", "Ciudad", "I.V.A.", "Departamento", "R.U.C.", "R.D.E.", "Matrícula"},
    {"B", "Bolivia", 4, "Departamento", "Localidad", "I.V.A.", "Departamento", "N.I.T.", "Uso Particular", "Patente"},
    {"R", "Peru", 4, "Departamento", "Localidad", "I.G.V.", "Departamento", "R.U.C.", "Uso Particular", "Patente"},
    {"U", "Uruguay", 4, "Departamento", "Localidad", "I.V.A.", "Departamento", "R.U.C.", "Uso Particular", "Patente"},
    {"Z", "Brasil", 4, "Estado", "Localidad", "I.C.M.S.", "Estado", "C.N.P.T", "Inscricao Estadual", "Patente"},
    {"M", "Mexico", 4, "Estado", "Localidad", "I.V.A.", "Estado", "R.F.C.", "Uso Particular", "Patente"},
    {"C", "Chile", 4, "Región", "Localidad", "I.V.A.", "Región", "R.U.T.", "Uso Particular", "Patente"},
};

void AplicaPais()
{
    auto& p = P();
    // Starts from the default length of 4, which is right for the countries that get no mask of
    // their own further down.
    p.MascaraSucursal = QString(p.LongitudSucursal, QLatin1Char('&'));
    p.MascaraComprobante = p.MascaraSucursal + QStringLiteral("-&&&&&&&&");
    RutinasGenerales::LeyendaPatente = QStringLiteral("Patente");
    // From here on the stored letter is normalized too, so an unknown country matches the blank
    // line of the table.
    p.Pais = PaisNormalizado(p.Pais);
    for (const auto& d : kPaises) {
        if (p.Pais != QLatin1String(d.letra)) continue;
        p.NombrePais = Fijo(QString::fromUtf8(d.nombre), 30);
        p.LongitudSucursal = d.sucursal;
        RutinasGenerales::LeyendaProvincia = QString::fromUtf8(d.provincia);
        RutinasGenerales::LeyendaLocalidad = QString::fromUtf8(d.localidad);
        RutinasGenerales::LeyendaIva = QString::fromUtf8(d.iva);
        RutinasGenerales::LeyendaJurisdiccion = QString::fromUtf8(d.jurisdiccion);
        RutinasGenerales::LeyendaCuit = QString::fromUtf8(d.cuit);
        RutinasGenerales::LeyendaIIBB = QString::fromUtf8(d.iibb);
        RutinasGenerales::LeyendaPatente = QString::fromUtf8(d.patente);
    }
    if (p.Pais == QLatin1String(" ")) {
        // Built again because the table has just changed the length: with 5 the branch mask is
        // "&&&&&" and the voucher mask "&&&&&-&&&&&&&&".
        p.MascaraSucursal = QString(p.LongitudSucursal, QLatin1Char('&'));
        p.MascaraComprobante = p.MascaraSucursal + QStringLiteral("-&&&&&&&&");
    } else if (p.Pais == QLatin1String("P")) {
        // The six characters of the branch are shown as two groups of three, so the mask is one
        // character longer than LongitudSucursal.
        p.MascaraSucursal = QStringLiteral("&&&-&&&");
        p.MascaraComprobante = p.MascaraSucursal + QStringLiteral("-&&&&&&&&");
    } else if (p.Pais == QLatin1String("B")) {
        p.MascaraSucursal = QString(p.LongitudSucursal, QLatin1Char('&'));
        // Bolivia's voucher mask has no hyphen: 4 branch places and 8 number places give 12 in a
        // row.
        p.MascaraComprobante = QString(p.LongitudSucursal + 8, QLatin1Char('&'));
    }
}

// Digits of a tax identifier (letters too in Paraguay).
QString Digitos(const QString& texto) { return RutinasGenerales::SoloDigitosCuit(texto); }

} // namespace

// Rebuilds all company settings from scratch and can be run again for another company, because the
// structure is reset first. The numbered steps depend on one another: rows before corrections,
// corrections before the country data, and registry values before the module periods and the
// default branch.
void CargaParametrosEmpresa()
{
    auto& p = P();
    // 1. Defaults.
    p = Types::TipoParametrosEmpresa{};
    // Names are kept padded to a fixed width, so a company without rows still has texts of the
    // expected length.
    p.NombreEmpresa = QString(40, QLatin1Char(' '));
    p.NombreEmpresa2 = QString(40, QLatin1Char(' '));
    p.NombreEmpresa3 = QString(40, QLatin1Char(' '));
    p.NombrePais = Fijo(QStringLiteral("Argentina"), 30);
    p.LongitudSucursal = 4;
    // Lives outside the structure, so the reset above does not clear it and a folder from an
    // earlier load would remain.
    CarpetaImagenes.clear();
    Estado e;

    // 2. Today's exchange rates, before the rows so that group 07 can use them.
    QString fila;
    LeerCotizacion(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), p.CotizacionHoy, p.CotizacionHoy2, fila);
    // Without a second rate for today, the first one stands in for it.
    if (p.CotizacionHoy2 == 0) p.CotizacionHoy2 = p.CotizacionHoy;

    // 3 and 4. The general rows, twice.
    const auto filas = Filas(QStringLiteral("SI001"));
    // The key is cut at position 6: "SI00106" gives group "06". The first pass handles the numeric
    // groups and so settles the country before the second pass looks at the groups that depend on
    // it.
    for (const auto& [clave, f] : filas) PrimeraPasada(Vb::Mid(clave, 6, 2), f, e);
    for (const auto& [clave, f] : filas) SegundaPasada(Vb::Mid(clave, 6, 2), f, e);
    if (Paraguay() && !e.secretoPY.isEmpty()) p.WSClaveSecreta = Decodifica(e.secretoPY);

    // 5. The tax authority rows.
    if (Argentina() || Paraguay()) FilasAutoridad();

    // 6. Corrections.
    if (p.ValorDG07p54 == 0) p.ValorDG07p54 = 36;
    // A missing step becomes the smallest unit the decimals allow: 2 decimals give 1 / 100 = 0.01,
    // and 0 decimals give 1. The decimals come from group 06, so this cannot be done while the
    // rows are being read.
    if (p.RedondeoListasML == 0) p.RedondeoListasML = 1 / std::pow(10.0, p.DecimalesCostoML);
    if (p.SignoRedondeoML != QLatin1String("+") && p.SignoRedondeoML != QLatin1String("-")) p.SignoRedondeoML = QStringLiteral("+");
    if (p.RedondeoListasME == 0) p.RedondeoListasME = 1 / std::pow(10.0, p.DecimalesCostoME);
    if (p.SignoRedondeoME != QLatin1String("+") && p.SignoRedondeoME != QLatin1String("-")) p.SignoRedondeoME = QStringLiteral("+");
    if (p.RedondeoDG26a == 0) p.RedondeoDG26a = 1 / std::pow(10.0, p.DecimalesImporte);
    if (p.SignoDG26a != QLatin1String("+") && p.SignoDG26a != QLatin1String("-")) p.SignoDG26a = QStringLiteral("+");
    if (p.RedondeoDG26b == 0) p.RedondeoDG26b = 0.01;
    if (p.SignoDG26b != QLatin1String("+") && p.SignoDG26b != QLatin1String("-")) p.SignoDG26b = QStringLiteral("+");
    // Without an accounting database, or with the link switched off, the three link fields are
    // forced to one consistent state whatever the rows said.
    if (TipoBaseContable.isEmpty() || p.EnlaceContable == QLatin1String("N") || p.TipoEnlaceContable == QLatin1String("M")) {
        p.TipoEnlaceContable = QStringLiteral("M");
        p.OpcionEnlaceContable4 = QStringLiteral("N");
        p.UsuarioContable = QString(12, QLatin1Char(' '));
    }

    // 7. The "SI541" rows.
    for (const auto& [clave, f] : Filas(QStringLiteral("SI541"))) {
        const QString g = Vb::Mid(clave, 6, 2);
        if (g == QLatin1String("01")) {
            p.ValorSI541a = Numero(T(f, 1, 14));
            p.ValorSI541b = Numero(T(f, 15, 14));
        } else if (g == QLatin1String("02")) {
            p.ValorSI541c = Numero(T(f, 11, 10));
            p.TextoSI541 = T(f, 21, 3);
        }
    }

    // 8. The tax identifier's digits.
    const QString digitos = Digitos(p.Cuit);
    // Argentina's number is padded on the left to 11 digits: "123" becomes "00000000123".
    // Elsewhere the length is left alone and an empty identifier becomes "0", so the field always
    // has content.
    if (Argentina()) p.CuitNumerico = Vb::Right(QString(11, QLatin1Char('0')) + digitos, 11);
    else p.CuitNumerico = digitos.isEmpty() ? QStringLiteral("0") : digitos;
    p.DatoDG25bNumerico = Digitos(p.DatoDG25b);
    if (p.DatoDG25bNumerico.isEmpty()) p.DatoDG25bNumerico = QStringLiteral("0");

    // 9. Option interlocks and their copies.
    if (p.OpcionDG06p55 == QLatin1String("S")) p.OpcionDG06p32 = QStringLiteral("N");
    // With option 55 at "S", option 65 is left as read; otherwise an "S" in option 65 is turned
    // into "N".
    if (p.OpcionDG06p55 != QLatin1String("S") && p.OpcionDG06p65 == QLatin1String("S")) p.OpcionDG06p65 = QStringLiteral("N");
    // The copies are taken after the interlocks, so they hold the corrected letters and not those
    // of the rows.
    p.OpcionDG06p55b = p.OpcionDG06p55;
    p.NotasConNumeracionFacturaOriginal = p.NotasConNumeracionFactura;
    p.OpcionDG06p65b = p.OpcionDG06p65;
    p.OpcionDG06p32b = p.OpcionDG06p32;

    // 10. Folders.
    CarpetaImagenes = CarpetaImagenes.isEmpty() ? CarpetaEmpresa : Absoluta(CarpetaImagenes);
    // A company without a logo keeps an empty path, because Absoluta does not complete an empty
    // text.
    p.ArchivoLogo = Absoluta(p.ArchivoLogo);

    // 11. Serial numbers.
    if (p.UsaNumerosSerie != QLatin1String("N")) p.UsaNumerosSerie = QStringLiteral("S");
    // Working with serial numbers lowers the limit from 1200 to 40.
    p.LimiteSeries = p.UsaNumerosSerie == QLatin1String("S") ? 40 : 1200;

    // 12. The mail password.
    if (e.hayMail) p.MailClave = RutinasGenerales::CodificaUsuario(0, e.claveMail);

    // 13. Default conditions.
    CargaCondicionesCompra();

    // 14. Installation code.
    if (!CodigoInstalacionConocido(p.CodigoInstalacion)) p.CodigoInstalacion = QString(4, QLatin1Char(' '));
    // Compared after unknown codes have been blanked, so only a listed code can switch this on.
    p.JurisdiccionExtra = p.CodigoInstalacion == QLatin1String("GIRK");

    // 15. Country.
    AplicaPais();

    // 16. Texts derived from the branch length.
    RutinasGenerales::AplicadoVacio = QString(p.LongitudSucursal + 8, QLatin1Char('0'));
    // These texts follow the length AplicaPais has just set, so that call must come first. For
    // Argentina, with 5, the internal branch is "88888" and the zero branch "00000".
    RutinasGenerales::SucursalInterna = QString(p.LongitudSucursal, QLatin1Char('8'));
    RutinasGenerales::SucursalCero = QString(p.LongitudSucursal, QLatin1Char('0'));
    RutinasGenerales::CerosDespacho = QString(16, QLatin1Char('0'));
    RutinasGenerales::LetraRemitos = RutinasZebrio::LetraRemito();

    // 17. The company's voucher letter.
    if (!Vb::Trim(p.CondicionIva).isEmpty()) {
        // The row of the company's tax condition holds the letter at position 18. A missing row
        // gives an empty text, and the letter then keeps its default.
        const QString letra = Vb::Mid(LeerFuncion(QStringLiteral("SI021C") + p.CondicionIva), 18, 1);
        if (!Vb::Trim(letra).isEmpty()) p.LetraEmpresa = letra;
    }

    // 18. Registry values of this computer.
    const QString varios = QStringLiteral("Varios");
    // An empty value and "95" both count as 97.
    auto version = [&varios](const char* nombre) {
        QString v = Registry::LeerValor(varios, QString::fromLatin1(nombre));
        if (v.isEmpty() || v == QLatin1String("95")) v = QStringLiteral("97");
        return Entero(v);
    };
    RutinasGenerales::VersionExcel = version("ExcelVersion");
    RutinasGenerales::VersionWord = version("WordVersion");
    const QString ultimas = Registry::LeerValor(varios, QStringLiteral("Ultimas Empresas"));
    p.UltimasEmpresas = ultimas.isEmpty() ? 9 : Entero(ultimas);
    // Keeps the number within 0 to 9; a negative or larger value becomes 9, the same as an unset
    // one.
    if (p.UltimasEmpresas < 0 || p.UltimasEmpresas > 9) p.UltimasEmpresas = 9;
    RutinasGenerales::IdiomaActual = Vb::Trim(Registry::LeerValor(varios, QStringLiteral("Idioma")));

    // 19. Per-company registry values.
    SiHay(QStringLiteral("Sucursal"), [&p](const QString& v) { p.Sucursal = v; });
    SiHay(QStringLiteral("IngresaSucursal"), [&p](const QString& v) { p.IngresaSucursal = v; });
    // The registry can only switch the suggested currency to "E"; any other value leaves what
    // group 07 decided.
    if (Reg(QStringLiteral("Moneda Sugerida")) == QLatin1String("E")) p.MonedaSugerida = QStringLiteral("E");
    p.ReciboSugerido = Reg(QStringLiteral("Recibo Sugerido"));
    p.SincronizarFechaServidor = Vb::Trim(Reg(QStringLiteral("SincronizarFechaServidor"))) == QLatin1String("S");
    p.CongelaPrecios = Vb::Trim(Reg(QStringLiteral("CongelaPrecios")));
    p.CongelaCotizacion = Vb::Trim(Reg(QStringLiteral("CongelaCotizacion")));
    RegistroDocumentos();

    // 20. Module periods.
    LeerFechasCierre(QStringLiteral("0"), e.reglas[0], p.FechaDesdeVentas, p.FechaHastaVentas);
    // Each call may move the two dates it receives by reference, using the rule letter its
    // module's row supplied.
    LeerFechasCierre(QStringLiteral("1"), e.reglas[1], p.FechaDesdeProveedores, p.FechaHastaProveedores);
    LeerFechasCierre(QStringLiteral("2"), e.reglas[2], p.FechaDesdeFondos, p.FechaHastaFondos);
    LeerFechasCierre(QStringLiteral("3"), e.reglas[3], p.FechaDesdeStock, p.FechaHastaStock);
    LeerFechasCierre(QStringLiteral("4"), e.reglas[4], p.FechaDesdeDG54, p.FechaHastaDG54);

    // 21. Default branch.
    if (Vb::Trim(p.Sucursal).isEmpty())
        p.Sucursal = Paraguay() ? QStringLiteral("001001") : Vb::Right(QString(p.LongitudSucursal, QLatin1Char('0')) + QStringLiteral("1"), p.LongitudSucursal);

    // 22 and 23.
    ConexionGestion->SetNMOD(p.CodigoInstalacion);
    ConexionGestion->SetPAIS(p.Pais);
    ConexionGestion->SetLongitudSucursal(p.LongitudSucursal);
    // Copied only now, when the branch has passed through the rows, the registry and the default.
    p.SucursalFiscal = p.Sucursal;

    // 24 and 25.
    RutinasZebrio::CargaTasasIva();
    p.HayUbicaciones = RutinasZebrio::CargaUbicaciones();

    // The run's secrets, hidden from here on in every dump, trace, log, mail and box.
    for (const QString& secreto : {p.WSCertificadoClave, p.WSCertificadoClaveAGIP, p.WSClaveSecreta, p.MailClave})
        Credenciales::RegistrarSecreto(secreto);
}

// Picks the default sale and purchase conditions from the "SI081" rows by the lowest weight
// MaximoPlazoCuotas gives. One pass serves both, and a side without a candidate is left empty.
void CargaCondicionesCompra()
{
    auto& p = P();
    p.CondicionVentaDefecto.clear();
    p.CondicionCompraDefecto.clear();
    // The starting weight acts as the limit: a condition is taken only if its weight is below
    // 10000.
    int pesoVenta = 10000, pesoCompra = 10000;
    for (const auto& [clave, f] : Filas(QStringLiteral("SI081"))) {
        // Only rows with "NN" at positions 31 and 32 and a blank at 33 are candidates.
        if (M(f, 31, 2) != QLatin1String("NN") || M(f, 33) != QLatin1String(" ")) continue;
        const QString codigo = Vb::Mid(clave, 6, 2);
        const int peso = RutinasZebrio::MaximoPlazoCuotas(codigo);
        const QString clase = M(f, 38);
        // A blank class serves both sales and purchases. The comparison is strict, so among equal
        // weights the first in key order stays: weights 30, 0 and 0 pick the second row.
        if ((clase == QLatin1String("V") || clase == QLatin1String(" ")) && peso < pesoVenta) {
            pesoVenta = peso;
            p.CondicionVentaDefecto = codigo;
        }
        if ((clase == QLatin1String("C") || clase == QLatin1String(" ")) && peso < pesoCompra) {
            pesoCompra = peso;
            p.CondicionCompraDefecto = codigo;
        }
    }
}

// Moves a module's period forward by its rule letter, returns the new dates through desde and
// hasta and stores them in the module's row. An unknown or empty letter changes nothing.
void LeerFechasCierre(const QString& modulo, const QString& regla, double& desde, double& hasta)
{
    // Today comes from the server, so computers with different clocks renew the shared period on
    // the same day.
    const QDate hoy = ConexionGestion->FechayHoraDelServidor().date();
    const QDate s = Vb::DesdeOle(desde), e = Vb::DesdeOle(hasta);
    QDate nd = s, nh = e;
    const QDate ayer = hoy.addDays(-1), manana = hoy.addDays(1);
    if (regla == QLatin1String("O")) {
        // The yearly rule acts only once the stored end lies in an earlier year, and goes straight
        // to the current one: an end in 2022 seen in 2025 gives 1 January to 31 December 2025.
        if (hoy.year() > e.year()) { nd = QDate(hoy.year(), 1, 1); nh = QDate(hoy.year(), 12, 31); }
    } else if (regla == QLatin1String("S")) {
        // Counting months from year zero makes the year change work: December 2024 is 24300 and
        // January 2025 is 24301, so the period is renewed.
        if (hoy.year() * 12 + hoy.month() > e.year() * 12 + e.month()) {
            nd = QDate(hoy.year(), hoy.month(), 1);
            nh = QDate(hoy.year(), hoy.month(), hoy.daysInMonth());
        }
    } else if (regla == QLatin1String("D")) {
        // The rules from here on follow the current day, so they replace any period that does not
        // match exactly, even one that lies in the future.
        if (!(s == hoy && e == hoy)) { nd = hoy; nh = hoy; }
    } else if (regla == QLatin1String("A")) {
        if (!(s == ayer && e == hoy)) { nd = ayer; nh = hoy; }
    } else if (regla == QLatin1String("H")) {
        if (!(s == hoy && e == manana)) { nd = hoy; nh = manana; }
    } else if (regla == QLatin1String("Y")) {
        if (!(s == ayer && e == manana)) { nd = ayer; nh = manana; }
    } else if (regla == QLatin1String("M")) {
        // Qt numbers Monday as 1, so on a Wednesday, day 3, this goes back two days. The week then
        // runs to the Sunday, six days after.
        const QDate lunes = hoy.addDays(1 - hoy.dayOfWeek());
        if (!(s == lunes && e == s.addDays(6))) { nd = lunes; nh = lunes.addDays(6); }
    } else {
        return;
    }
    // Avoids writing the row on each start when the period is already current.
    if (nd == s && nh == e) return;
    // The caller's dates change before the row is written, so the rest of the load works with the
    // new period.
    desde = Vb::FechaOle(nd);
    hasta = Vb::FechaOle(nh);

    // Gives the key of the row the period came from: module "2" makes "SI00152", which is group 52
    // of the first pass.
    const QString clave = QStringLiteral("SI0015") + modulo;
    bool existe = false;
    QString f = LeerFuncion(clave, &existe);
    // A new row starts as 100 blanks, so that the replacements below fall inside the text.
    if (!existe) f = QString(100, QLatin1Char(' '));
    // QString counts from 0, so offsets 2 and 10 are the positions 3 and 11 that GrupoModulo
    // reads. Exactly eight characters replace eight, so the rest of the row, the rule letter at 43
    // included, keeps its place.
    f.replace(2, 8, nd.toString(QStringLiteral("yyyyMMdd")));
    f.replace(10, 8, nh.toString(QStringLiteral("yyyyMMdd")));
    const QString sql = existe ? QStringLiteral(" UPDATE TABLAS SET FUNCION=") + RutinasBaseDatos::Comillas(f)
                                     + QStringLiteral(" WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave)
                               : QStringLiteral(" INSERT INTO TABLAS (CLAVE,FUNCION) VALUES (") + RutinasBaseDatos::Comillas(clave)
                                     + QLatin1Char(',') + RutinasBaseDatos::Comillas(f) + QLatin1Char(')');
    RutinasBaseDatos::Ejecutar(sql, *ConexionGestion, QStringLiteral("Fechas de Cierre"));
}

} // namespace RutinasPelvor
