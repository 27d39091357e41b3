/*
 * Turns supplier vouchers, stock movements and customer vouchers into journal entries and posts
 * them. A Genera routine first decides from the company settings and the code's SI121 row whether
 * an entry is due, and returns true when it is not. For stock and customers the rows are built by
 * running the lines of an entry model through an ArmadorAsiento, one pass per voucher or item;
 * supplier rows are posted as received. The voucher's data then goes in a DatosAsiento to
 * LlenaAsiento, which fills header and lines for the online posting. Only after that succeeds is
 * the source record marked as having its entry. The numbered ml and me amounts must keep the same
 * meaning in every pass, because one set of model lines reads them.
 */
#include "accounting/RutinasZebrioAsientosGenera.h"

#include "accounting/RutinasQuimelContable.h"
#include "accounting/RutinasQuimelOnLine.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "accounting/RutinasZebrioAsientos.h"
#include "accounting/RutinasZebrioModeloAsiento.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "records/articles/ClsItcabeza.h"
#include "records/customers/ClsCtaclicomp.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "rules/RutinasZebrioTasas.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

// When this is true the callers still post, but return before marking the voucher or movement as
// having its entry.
bool PosteoDetenido()
{
    return ParametrosEmpresa.TipoEnlaceContable == QLatin1String("O") && !ParametrosEmpresa.AsientoConUsuarioOrigen;
}

// Fills the header first and the lines from it, so the two agree on entry code, branch, number and
// users. Both outputs are overwritten, whatever they held before. An operation other than M, E or
// A counts as an insertion.
void LlenaAsiento(const DatosAsiento& d, const TablaTexto& tablaDada, CabeceraAsiento& c, RenglonesAsiento& renglones)
{
    const QString& op = d.operacion;
    TablaTexto vacia(1, 14);
    const bool borra = op == QLatin1String("E") || op == QLatin1String("A");
    // Operations E and A need no detail, so the caller's rows are ignored and a blank table takes
    // their place; what the caller passes in those cases has no effect.
    const TablaTexto& tabla = borra ? vacia : tablaDada;
    const bool f = op == QLatin1String("F");
    const int largo = ParametrosEmpresa.LongitudSucursal;
    const QString fecha = RutinasQuimel::TextoDeDia(d.fecha);
    const QString fechaMov = RutinasQuimel::TextoDeDia(d.fechaMov);
    const QString usuario = Vb::Trim(RutinasGenerales::UsuarioActual.Codigo);

    c = CabeceraAsiento();
    // The operation letter becomes the posting mode: M stays M, E becomes D, A stays A, and the
    // rest, such as N and F, become I.
    c.Modo = op == QLatin1String("M") ? QStringLiteral("M")
        : op == QLatin1String("E")    ? QStringLiteral("D")
        : op == QLatin1String("A")    ? QStringLiteral("A")
                                      : QStringLiteral("I");
    c.FECHA = fecha;
    c.ASIENTO = d.codigoAsiento;
    c.FECHAMOV = fecha;
    c.CODIGO = d.codigo;
    // The internal number is split in two: the leading characters, as many as the configured
    // branch length, and the last 8. With a length of 4, "000100001234" gives "0001" and
    // "00001234".
    c.CASA = d.nroInterno.left(largo);
    c.NUMERO = d.nroInterno.right(8);
    c.LETRA = d.letra;
    c.CLTEPROV = d.cltProv;
    c.NROREAL = d.nroReal.right(8);
    c.ORIGEN = d.origen;
    c.CODTEXT = QString();
    c.TEXTO = Vb::Trim(d.texto);
    c.USUARIO = usuario;
    // The modification date and user are filled only for M; for other operations they stay as the
    // fresh header left them, and the lines copy them in that state.
    if (op == QLatin1String("M")) {
        c.FECMODI = RutinasQuimel::TextoDeDia(Vb::Hoy());
        c.USRMODI = usuario;
    }
    // A record without a creation date (zero or less) gets today's date, and one without a user
    // gets the current user, so both origin fields are filled for new records too.
    c.FECORIG = RutinasQuimel::TextoDeDia(d.fecAlta > 0 ? d.fecAlta : Vb::Hoy());
    c.USRORIG = Vb::Trim(d.usuario).isEmpty() ? c.USUARIO.s() : d.usuario;

    const int filas = tabla.UBoundFilas() + 1;
    // The lines are numbered from 1: element 0 stays a blank line and table row i goes to element
    // i + 1. Three rows therefore give four elements, and a reader must start at 1.
    renglones.assign(size_t(filas + 1), RenglonAsiento());
    for (int i = 0; i < filas; ++i) {
        RenglonAsiento& r = renglones[size_t(i + 1)];
        r.FECHA = fecha;
        r.ASIENTO = c.ASIENTO.s();
        r.CUENTA = tabla(i, 0);
        r.CCOSTO = tabla(i, 2);
        r.ANEGOC = tabla(i, 4);
        // Under F each row brings its own voucher in columns 11 to 14 and its own rate in column
        // 10, so one entry can cover several vouchers. Under other operations these columns are
        // not read and the header's voucher is repeated on each line.
        r.CODIGO = f ? tabla(i, 11) : d.codigo;
        r.CASA = f ? tabla(i, 12) : c.CASA.s();
        r.NUMERO = f ? tabla(i, 13) : c.NUMERO.s();
        r.NROREAL = f ? tabla(i, 14) : c.NROREAL.s();
        r.DH = tabla(i, 6);
        r.IMPLOCAL = ValorNumerico(tabla(i, 7));
        r.IMPEXTR = ValorNumerico(tabla(i, 8));
        r.COTIZACION = f ? ValorNumerico(tabla(i, 10)) : d.cotizacion;
        r.CONCEPTO = tabla(i, 9);
        r.LETRA = d.letra;
        r.FECHAMOV = fechaMov;
        r.FAJUSTE = fecha;
        r.FECMODI = c.FECMODI.s();
        r.USUARIO = c.USUARIO.s();
        r.FECALTA = c.FECALTA.s();
        r.USRMODI = c.USRMODI.s();
    }
}

namespace {

// The entry of one voucher or movement, filled and posted.
bool PosteaAsiento(const DatosAsiento& d, const TablaTexto& tabla)
{
    CabeceraAsiento c;
    RenglonesAsiento r;
    LlenaAsiento(d, tabla, c, r);
    return RutinasQuimel::GeneraAsientoOnLine(c, r);
}

} // namespace

// Posts the rows in tabla as they come; unlike the stock and customer routines it does not build
// them. True means posted or nothing to post, so a caller cannot tell the two apart by the result.
// False means that the posting or the later marking failed.
bool GeneraAsientoProveedor(const QString& operacion, ClsCtaprocomp& v, TablaTexto& tabla, const QString& texto)
{
    if (ParametrosEmpresa.TipoEnlaceContable != QLatin1String("O")) return true;
    // Vouchers whose real number begins with the internal branch get no entry, unless the supplier
    // option is "S". The stock and customer routines have no such option.
    if (v.NROREAL().startsWith(RutinasGenerales::SucursalInterna)
        && ParametrosEmpresa.OpcionAsientoProveedores != QLatin1String("S"))
        return true;
    // Position 50 of the code's SI121 row holds the entry type. Only O, P and F lead to a supplier
    // entry; a blank type ends here as well.
    const QString tipo = Vb::Trim(Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI121") + v.CODIGO()), 50, 1));
    if (tipo != QLatin1String("O") && tipo != QLatin1String("P") && tipo != QLatin1String("F")) return true;
    DatosAsiento d;
    d.operacion = operacion;
    d.codigoAsiento = ParametrosEmpresa.CodigoAsientoProveedores;
    d.fecha = v.FECCONTAB();
    d.fechaMov = v.FecEmision();
    d.codigo = v.CODIGO();
    d.nroInterno = v.NROINTERNO();
    d.nroReal = v.NROREAL();
    d.letra = v.LETRA();
    d.cltProv = v.Proveedor();
    d.origen = QStringLiteral("PR");
    // The voucher's business name serves as the entry text when the caller gives only blanks.
    d.texto = Vb::Trim(texto).isEmpty() ? v.RAZSOCIAL() : texto;
    d.cotizacion = v.Cotizacion();
    d.fecAlta = v.FECALTA();
    d.usuario = v.USUARIO();
    if (!PosteaAsiento(d, tabla)) return false;
    // Only N and F create an entry, so only they mark the voucher. The mark comes after the
    // posting so that a failed posting never leaves a voucher marked.
    if (operacion == QLatin1String("N") || operacion == QLatin1String("F")) {
        if (PosteoDetenido()) return true;
        return v.ActualizaAsientoGenerado();
    }
    return true;
}

namespace {

// The sign of a voucher code: its character followed by "1".
int Signo(const QString& caracter)
{
    // Only "-" gives -1; a blank or any other character counts as positive. The customer builder
    // rejects a blank before calling this.
    return caracter == QLatin1String("-") ? -1 : 1;
}

// The cast drops the fraction of the day number, so a time of day never reaches the SQL date.
QString Fecha(double dia) { return RutinasBaseDatos::FechaSQL(qint32(dia)); }

} // namespace

// Rebuilds the rows of one movement from the database, applying the whole model once per item. The
// early returns leave before any model line is applied and without calling Termina. A cancelled
// movement yields no items, so only Termina runs.
void ArmaRenglonesAsientoStock(double fecEmision, const QString& codMov, const QString& nroComp, const QString& letra,
                               TablaTexto& tabla)
{
    ArmadorAsiento armador(tabla);
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codMov);
    if (Vb::Trim(fila).isEmpty()) return;
    const QString tipo = Vb::Trim(Vb::Mid(fila, 50, 1));
    const QString modelo = Vb::Trim(Vb::Mid(fila, 51, 2));
    if ((tipo != QLatin1String("V") && tipo != QLatin1String("S")) || modelo.isEmpty()) return;
    // With "T" in position 22 only items whose ES is "S" take part. The customer builder reads the
    // same mark differently: it drops the "E" items and keeps any others.
    const bool soloSalidas = Vb::Mid(fila, 22, 1) == QLatin1String("T");
    const int signo = Signo(Vb::Mid(fila, 60, 1));
    const QString cuentaDefecto = Vb::Trim(Vb::Mid(fila, 71, 12));
    const QStringList lineas = LineasModelo(modelo, nroComp.left(ParametrosEmpresa.LongitudSucursal));
    Recordset rs;
    // The article join is an inner one, so an item whose article is not on file brings no row. The
    // order by item fixes the sequence in which the model is applied.
    const QString sql = QStringLiteral(
        "SELECT ITCABEZA.CUENTA,ITCABEZA.CCOSTOS,ITCABEZA.ANEGOCIO,ITCABEZA.COTIZACION,"
        "ITITEMS.*,ARTICULO.IMPCOMPRA,ARTICULO.IMPVENTA,ARTICULO.IMPCOSTVTA,ARTICULO.CCCOMPRA,"
        "ARTICULO.CCVENTAS,ARTICULO.COSCOSTVTA,ARTICULO.ANCOMPRA,ARTICULO.ANVENTAS,"
        "ARTICULO.ANCOSTVTA,ARTICULO.MARCA FROM ITCABEZA,ITITEMS,ARTICULO WHERE ITCABEZA.FECEMISION=")
        + Fecha(fecEmision) + QStringLiteral(" AND ITCABEZA.CODMOV=") + Comillas(codMov)
        + QStringLiteral(" AND ITCABEZA.NROCOMP=") + Comillas(nroComp) + QStringLiteral(" AND ITCABEZA.LETRA=")
        + Comillas(letra)
        + QStringLiteral(" AND ITCABEZA.FECANULACION IS NULL AND ITCABEZA.FECEMISION=ITITEMS.FECEMISION"
                         " AND ITCABEZA.CODMOV=ITITEMS.CODMOV AND ITCABEZA.NROCOMP=ITITEMS.NROCOMP"
                         " AND ITCABEZA.LETRA=ITITEMS.LETRA AND ITITEMS.ARTICULO=ARTICULO.NUMERO ORDER BY ITITEMS.ITEM");
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
        for (; !rs.Eof(); rs.MoveNext()) {
            auto t = [&](const char* c) { return rs.Texto(QLatin1String(c)).trimmed(); };
            auto n = [&](const char* c) { return rs.Numero(QLatin1String(c)); };
            if (soloSalidas && t("ES") != QLatin1String("S")) continue;
            PaseModelo p;
            p.moneda = QStringLiteral("L");
            p.signo = signo;
            p.cotizacion = n("COTIZACION");
            p.unidades = n("UNIDADES");
            p.articulo = t("ARTICULO");
            const QString articulo = p.articulo;
            // An account left blank falls back to the article number, so the slot still has
            // something to post to. The contra account first tries the movement's own account,
            // then the default from the SI121 row, and only then the article.
            auto o = [&](const QString& v) { return v.isEmpty() ? articulo : v; };
            QString cuenta = t("CUENTA");
            if (cuenta.isEmpty()) cuenta = cuentaDefecto;
            RanurasPase& r = p.ranuras;
            r.ml[RanurasPase::Contra] = Ranura(o(cuenta), t("CCOSTOS"), t("ANEGOCIO"));
            // The item's own account wins as a set: once it is filled, its cost centre and
            // business area are used even when blank, instead of being mixed with the article's.
            r.ml[RanurasPase::Compras] = t("IMPUTACIONIT").isEmpty()
                ? Ranura(o(t("IMPCOMPRA")), t("CCCOMPRA"), t("ANCOMPRA"))
                : Ranura(t("IMPUTACIONIT"), t("CCOSTOSIT"), t("ANEGOCIOIT"));
            r.ml[RanurasPase::Ventas] = Ranura(o(t("IMPVENTA")), t("CCVENTAS"), t("ANVENTAS"));
            r.ml[RanurasPase::Costo] = Ranura(o(t("IMPCOSTVTA")),
                                              ParametrosEmpresa.CodigoInstalacion == QLatin1String("OPKU") ? t("CCOSTOS")
                                                                                                            : t("COSCOSTVTA"),
                                              t("ANCOSTVTA"));
            // For this installation, sales and cost lines of type V take the cost centre and
            // business area of the movement, not of the article. The accounts stay as chosen
            // above.
            if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("NOLF") && tipo == QLatin1String("V"))
                for (int s : {int(RanurasPase::Ventas), int(RanurasPase::Costo)}) {
                    r.ml[size_t(s)].ccosto = Ranura(QString(), t("CCOSTOS"), QString()).ccosto;
                    r.ml[size_t(s)].anegoc = Ranura(QString(), QString(), t("ANEGOCIO")).anegoc;
                }
            // Stock accounts do not depend on the currency. The copy must come after all the
            // changes to the local slots, or the foreign side would miss them.
            r.me = r.ml;
            auto par = [&](int i, const char* ml, const char* me) {
                p.ml[size_t(i)] = n(ml);
                p.me[size_t(i)] = n(me);
            };
            par(1, "GRAVT1ML", "GRAVT1ME");
            par(2, "NOGRAVT1ML", "NOGRAVT1ME");
            par(3, "IVAT1ML", "IVAT1ME");
            par(4, "IVANOIT1ML", "IVANOIT1ME");
            par(9, "IMPINTML", "IMPINTME");
            par(10, "PERCIVAML", "PERCIVAME");
            par(12, "PERCIBML", "PERCIBME");
            par(13, "TOTALML", "TOTALME");
            par(14, "RECFINML", "RECFINME");
            par(15, "DESCARTML", "DESCARTME");
            par(16, "BONIFICML", "BONIFICME");
            par(57, "EXENTOML", "EXENTOME");
            // Entries 20 and 21 value the item at units times the PPP and PUC unit prices. Three
            // units at 12.50 give 37.50. Local amounts follow the local currency's rounding,
            // foreign ones two decimals.
            p.ml[20] = RedondeaMonedaLocal(p.unidades * n("PPPML"));
            p.me[20] = Redondea2(p.unidades * n("PPPME"));
            p.ml[21] = RedondeaMonedaLocal(p.unidades * n("PUCML"));
            p.me[21] = Redondea2(p.unidades * n("PUCME"));
            const int tasa = int(Vb::Val(t("TASA")));
            int iva = 0, grav = 0, nograv = 0;
            // An item has a single rate, so its whole tax, taxable and non-taxable amounts also go
            // to that rate's entries. Rate 2 uses 6, 39 and 43; rates 5 and 6 sit in a separate
            // block, so 5 uses 55, 51 and 53. Any other code leaves the indices at 0 and no split
            // is made. The customer builder uses the same layout.
            if (tasa >= 1 && tasa <= 4) iva = 4 + tasa, grav = 37 + tasa, nograv = 41 + tasa;
            else if (tasa == 5 || tasa == 6) iva = 50 + tasa, grav = 46 + tasa, nograv = 48 + tasa;
            if (iva) {
                p.ml[size_t(iva)] = p.ml[3], p.me[size_t(iva)] = p.me[3];
                p.ml[size_t(grav)] = p.ml[1], p.me[size_t(grav)] = p.me[1];
                p.ml[size_t(nograv)] = p.ml[2], p.me[size_t(nograv)] = p.me[2];
            }
            // These accounts are read from the finished slots, so the fallbacks above are already
            // applied.
            p.fuenteInterrogacion = r.ml[RanurasPase::Ventas].cuenta;
            p.fuentePesos = r.ml[RanurasPase::Contra].cuenta;
            p.fuentePorcentaje = r.ml[RanurasPase::Compras].cuenta;
            p.nroInterno = nroComp;
            p.codigo = codMov;
            armador.Aplica(lineas, p);
        }
    }
    rs.Close();
    // Runs once after the last item, also when the query failed or gave nothing.
    armador.Termina();
}

// Posts the entry of a stock movement of type S that has a model. Type V movements can be built by
// the routine above but are not posted from here. The result reads as in the supplier routine:
// true also covers having nothing to post.
bool GeneraAsientoStock(const QString& operacion, ClsItcabeza& m, TablaTexto& tabla, const QString& texto)
{
    if (ParametrosEmpresa.TipoEnlaceContable != QLatin1String("O")) return true;
    if (m.NROCOMP().startsWith(RutinasGenerales::SucursalInterna)) return true;
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + m.CodMov());
    if (Vb::Trim(Vb::Mid(fila, 50, 1)) != QLatin1String("S") || Vb::Trim(Vb::Mid(fila, 51, 2)).isEmpty()) return true;
    // The rows are rebuilt from the stored movement only for N and M, so the movement must already
    // be saved with its items. The table is the caller's and keeps the built rows afterwards.
    if (operacion == QLatin1String("N") || operacion == QLatin1String("M"))
        ArmaRenglonesAsientoStock(m.FecEmision(), m.CodMov(), m.NROCOMP(), m.LETRA(), tabla);
    DatosAsiento d;
    d.operacion = operacion;
    d.codigoAsiento = ParametrosEmpresa.CodigoAsientoStock;
    d.fecha = m.FecEmision();
    d.fechaMov = m.FecEmision();
    d.codigo = m.CodMov();
    d.nroInterno = m.NROCOMP();
    d.nroReal = m.NROREAL();
    d.letra = m.LETRA();
    d.cltProv = m.Cliente();
    d.origen = QStringLiteral("ST");
    d.texto = Vb::Trim(texto).isEmpty() ? m.LEYENDA() : texto;
    d.cotizacion = m.Cotizacion();
    d.fecAlta = m.FECALTA();
    d.usuario = m.USUARIO();
    if (!PosteaAsiento(d, tabla)) return false;
    // Only a new entry marks the movement; a change or a removal leaves the mark as it is.
    if (operacion == QLatin1String("N") && !PosteoDetenido()) return m.ActualizaAsientoGenerado();
    return true;
}

namespace {

// The codes are compared exactly, so the trailing blank in the last one is part of the code.
bool InstalacionComision()
{
    const QString& i = ParametrosEmpresa.CodigoInstalacion;
    return i == QLatin1String("MEKO") || i == QLatin1String("KEBU") || i == QLatin1String("TEWO")
        || i == QLatin1String("WOZ ");
}

// Entry of a withholding type (and jurisdiction) in the amount tables.
int IndiceRetencion(const QString& tipo, const QString& jurisdiccion)
{
    if (tipo == QLatin1String("I")) return 17;
    if (tipo == QLatin1String("G")) return 18;
    // Type B is the only one that depends on the jurisdiction: CF has its own entry and all the
    // others share 24.
    if (tipo == QLatin1String("B")) return jurisdiccion == QLatin1String("CF") ? 19 : 24;
    if (tipo == QLatin1String("S")) return 22;
    if (tipo == QLatin1String("N")) return 23;
    if (tipo == QLatin1String("L")) return 34;
    if (tipo == QLatin1String("D")) return 35;
    if (tipo == QLatin1String("T")) return 36;
    // Unknown types gather in 25, so no withholding is lost from the total.
    return 25;
}

// Must list every index IndiceRetencion can return. One left out would get no foreign amount and
// would not be deducted from the net in entry 37.
const int kRetenciones[] = {17, 18, 19, 22, 23, 24, 25, 34, 35, 36};

} // namespace

// Builds the rows of a customer voucher in one or two passes with the same model lines. The first
// uses the voucher's totals. If the SI121 row asks for items, a second applies the model to each
// item with the article's accounts, and the rounding difference is then put on a sales line.
void ArmaRenglonesAsientoCliente(const QString& cliente, const QString& nroInterno, const QString& codigo,
                                 TablaTexto& tabla)
{
    ArmadorAsiento armador(tabla);
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo);
    if (Vb::Trim(fila).isEmpty()) return;
    const QString clase = Vb::Mid(fila, 16, 2);
    const QString porItem = Vb::Mid(fila, 22, 1);
    const QString caracterSigno = Vb::Mid(fila, 60, 1);
    const QString cuentaDefecto = Vb::Mid(fila, 71, 12);
    const QString modelo = Vb::Trim(Vb::Mid(fila, 51, 2));
    QString tipo = Vb::Trim(Vb::Mid(fila, 50, 1));
    // Type Q is built exactly like V; the type is changed only in this local copy.
    if (tipo == QLatin1String("Q")) tipo = QStringLiteral("V");
    if (tipo != QLatin1String("V") || Vb::Trim(caracterSigno).isEmpty() || modelo.isEmpty()) return;
    const int signo = Signo(caracterSigno);
    // Any non-blank character turns the item pass on; "T" also filters the items there.
    const bool conItems = !Vb::Trim(porItem).isEmpty();
    const bool instNolf = ParametrosEmpresa.CodigoInstalacion == QLatin1String("NOLF");

    Recordset rc;
    const QString donde = QStringLiteral(" WHERE CLIENTE = ") + Comillas(cliente) + QStringLiteral(" AND NROINTERNO = ")
        + Comillas(nroInterno) + QStringLiteral(" AND CODIGO = ") + Comillas(codigo);
    if (!RutinasBaseDatos::AbrirRecordset(
            rc,
            QStringLiteral("SELECT CLIENTES.IMPUTACML,CLIENTES.IMPUTACME,CLIENTES.CCOSTOSML,CLIENTES.CCOSTOSME,"
                           "CLIENTES.ANEGOCIOML,CLIENTES.ANEGOCIOME,CLIENTES.IMPUTACRML,CLIENTES.IMPUTACRME,"
                           "CLIENTES.CCOSTOSRML,CLIENTES.CCOSTOSRME,CLIENTES.ANEGOCIORML,CLIENTES.ANEGOCIORME,"
                           "CTACLICOMP.* FROM CTACLICOMP,CLIENTES WHERE CTACLICOMP.CLIENTE=")
                + Comillas(cliente) + QStringLiteral(" AND CTACLICOMP.NROINTERNO=") + Comillas(nroInterno)
                + QStringLiteral(" AND CTACLICOMP.CODIGO=") + Comillas(codigo)
                + QStringLiteral(" AND CTACLICOMP.FECANULACION IS NULL AND CTACLICOMP.NROREALCLI=CLIENTES.NUMERO"),
            TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
        rc.Close();
        return;
    }
    auto t = [&](const char* c) { return rc.Texto(QLatin1String(c)).trimmed(); };
    auto n = [&](const char* c) { return rc.Numero(QLatin1String(c)); };
    const QString nroRealCli = rc.Texto(QStringLiteral("NROREALCLI")).left(7);
    const QString moneda = rc.Texto(QStringLiteral("MONEDAORIG")).left(1) == QLatin1String("L") ? QStringLiteral("L")
                                                                                                 : QStringLiteral("E");
    const QString letra = t("LETRA");
    // The item query needs the issue date as a day number, and it is taken now because the
    // voucher's recordset is closed before that query runs.
    const double fecEmision = Vb::FechaOle(rc.Field(QStringLiteral("FECEMISION")).toDateTime());
    const double cotizacion = n("COTIZACION");

    PaseModelo p;
    p.signo = signo;
    p.moneda = moneda;
    p.nroInterno = nroInterno;
    p.codigo = codigo;
    p.cliente = cliente;
    // Set for the voucher pass only; the item passes carry no perceptions and keep the default.
    p.dividePercepciones = true;
    auto o = [&](const QString& v) { return v.isEmpty() ? nroRealCli : v; };
    auto oo = [&](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
    RanurasPase& r = p.ranuras;
    r.ml[RanurasPase::Contra] = Ranura(o(t("IMPUTACML")), t("CCOSTOSML"), t("ANEGOCIOML"));
    r.me[RanurasPase::Contra] = Ranura(o(t("IMPUTACME")), t("CCOSTOSME"), t("ANEGOCIOME"));
    // Account, cost centre and business area fall back one by one from the voucher to the
    // customer, so a voucher's account may go with a customer's cost centre.
    const Ranura vml(oo(t("IMPUTACION"), t("IMPUTACRML")), oo(t("CCOSTOS"), t("CCOSTOSRML")),
                     oo(t("ANEGOCIO"), t("ANEGOCIORML")));
    const Ranura vme(oo(t("IMPUTACION"), t("IMPUTACRME")), oo(t("CCOSTOS"), t("CCOSTOSRME")),
                     oo(t("ANEGOCIO"), t("ANEGOCIORME")));
    // At voucher level there is no article to tell sales, purchases and cost apart, so the three
    // slots share one account.
    for (int s : {int(RanurasPase::Ventas), int(RanurasPase::Compras), int(RanurasPase::Costo)}) {
        r.ml[size_t(s)] = vml;
        r.me[size_t(s)] = vme;
    }
    // Only the local sales account is tested. When it is blank, the default from the SI121 row
    // replaces the account in all three slots and in both currencies, while cost centres and
    // business areas stay.
    if (r.ml[RanurasPase::Ventas].cuenta.trimmed().isEmpty())
        for (int s : {int(RanurasPase::Ventas), int(RanurasPase::Compras), int(RanurasPase::Costo)}) {
            r.ml[size_t(s)].cuenta = Ranura(cuentaDefecto, {}, {}).cuenta;
            r.me[size_t(s)].cuenta = r.ml[size_t(s)].cuenta;
        }
    // Shared by both passes. It copies from the contra slot, so it must run after that slot is
    // filled, and it leaves the accounts alone.
    auto nolf = [&](RanurasPase& rp) {
        if (!instNolf) return;
        for (int s : {int(RanurasPase::Ventas), int(RanurasPase::Costo)}) {
            rp.ml[size_t(s)].ccosto = rp.ml[RanurasPase::Contra].ccosto;
            rp.ml[size_t(s)].anegoc = rp.ml[RanurasPase::Contra].anegoc;
            rp.me[size_t(s)].ccosto = rp.me[RanurasPase::Contra].ccosto;
            rp.me[size_t(s)].anegoc = rp.me[RanurasPase::Contra].anegoc;
        }
    };
    nolf(r);

    // the reader fills grids of the rate list's size; an unsized grid takes no row
    TablaTexto tasasML(UltimaFilaTasas, UltimaColumnaTasas), tasasME(UltimaFilaTasas, UltimaColumnaTasas);
    LeeTasasComprobante(QStringLiteral("C"), cliente, nroInterno, codigo, tasasML, tasasME);
    auto par = [&](int i, const char* ml, const char* me) {
        p.ml[size_t(i)] = n(ml);
        p.me[size_t(i)] = n(me);
    };
    par(1, "GRAVT1ML", "GRAVT1ME");
    par(2, "NOGRAVT1ML", "NOGRAVT1ME");
    par(3, "IVAT1ML", "IVAT1ME");
    par(4, "IVANOIT1ML", "IVANOIT1ME");
    par(9, "IMPINTML", "IMPINTME");
    par(10, "PERCIVAML", "PERCIVAME");
    par(12, "PERCIBML", "PERCIBME");
    par(13, "TOTALML", "TOTALME");
    par(14, "RECFINML", "RECFINME");
    par(15, "DESCARTML", "DESCARTME");
    par(16, "BONIFICML", "BONIFICME");
    par(57, "EXENTOML", "EXENTOME");
    // Takes one component of one rate from the grids read above: IV for tax, GR for taxable, NG
    // for non-taxable. Unlike an item, a voucher may mix several rates.
    auto tasa = [&](int i, int codigoTasa, const char* componente) {
        p.ml[size_t(i)] = ImporteTasaAsiento(codigoTasa, tasasML, QLatin1String(componente), QStringLiteral("A"));
        p.me[size_t(i)] = ImporteTasaAsiento(codigoTasa, tasasME, QLatin1String(componente), QStringLiteral("A"));
    };
    for (int k = 1; k <= 4; ++k) {
        tasa(4 + k, k, "IV");
        tasa(37 + k, k, "GR");
        tasa(41 + k, k, "NG");
    }
    // Rates 5 and 6 have their own block: 51 and 52 taxable, 53 and 54 non-taxable, 55 and 56 tax.
    for (int k = 5; k <= 6; ++k) {
        tasa(46 + k, k, "GR");
        tasa(48 + k, k, "NG");
        tasa(50 + k, k, "IV");
    }
    Recordset rr;
    // Withholdings are added up because several rows can share a type, or fall together in 24 or
    // 25. Only a local amount is read; the foreign one is worked out next.
    if (RutinasBaseDatos::AbrirRecordset(rr, QStringLiteral("SELECT TIPO,JURISDICCION,IMPRETEN FROM CTACLIRETEN") + donde
                                                 + QStringLiteral(" ORDER BY TIPO"),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion))
        for (; !rr.Eof(); rr.MoveNext())
            p.ml[size_t(IndiceRetencion(rr.Texto(QStringLiteral("TIPO")).trimmed(),
                                        rr.Texto(QStringLiteral("JURISDICCION")).trimmed()))] += rr.Numero(QStringLiteral("IMPRETEN"));
    rr.Close();
    double sumaML = 0, sumaME = 0;
    for (int i : kRetenciones) {
        // Each foreign amount is rounded before it is summed, so the sum matches the amounts
        // posted one by one. A rate of zero gives zero instead of a division by zero.
        p.me[size_t(i)] = cotizacion != 0 ? Redondea2(p.ml[size_t(i)] / cotizacion) : 0;
        sumaML += p.ml[size_t(i)];
        sumaME += p.me[size_t(i)];
    }
    // Entry 37 is the total less all withholdings. With a total of 1000, withholdings of 30 and 20
    // and a rate of 10, the local net is 950 and the foreign sum deducted is 3 + 2 = 5.
    p.ml[37] = RedondeaMonedaLocal(p.ml[13] - sumaML);
    p.me[37] = Redondea2(n("TOTALME") - sumaME);
    // In these installations entry 24 carries the commission instead of a withholding. It has to
    // be set after the sums above, or the commission would be deducted from the net in 37.
    if (InstalacionComision()) par(24, "COMISIONML", "COMISIONME");
    // The detail goes to entries 46 to 50 by its place in jurisdiction order, not by which
    // jurisdiction it is: the first row is 46 whatever its code. At most five rows are read.
    if (n("PERCIBML") != 0 || n("PERCIBME") != 0) {
        Recordset rp;
        if (RutinasBaseDatos::AbrirRecordset(rp, QStringLiteral("SELECT IMPORTEML,IMPORTEME FROM CTACLIPERCEP") + donde
                                                     + QStringLiteral(" ORDER BY JURISDICCION"),
                                             TipoCursorGestion, UbicacionCursorGestion, ConexionGestion))
            for (int i = 46; i <= 50 && !rp.Eof(); ++i, rp.MoveNext()) {
                p.ml[size_t(i)] += rp.Numero(QStringLiteral("IMPORTEML"));
                p.me[size_t(i)] += rp.Numero(QStringLiteral("IMPORTEME"));
            }
        rp.Close();
    }
    double x = 0, y = 0;
    // Keeps the signed net of the voucher before it is blanked, to compare it with the items
    // later. A net of 1000 with a negative sign gives x = -1000.
    if (clase != QLatin1String("RC") && conItems) {
        x = RedondeaMonedaLocal((p.ml[1] + p.ml[2] + p.ml[57]) * signo);
        y = Redondea2((p.me[1] + p.me[2] + p.me[57]) * signo);
        // The net amounts and their split by rate will come from the items, so they are cleared
        // here or they would be posted twice. Tax, perceptions, the total and entry 37 are not in
        // the list and stay with the voucher pass.
        for (int i : {1, 2, 9, 14, 15, 16, 17, 18, 19, 38, 39, 40, 41, 42, 43, 44, 45, 51, 52, 53, 54, 57}) {
            p.ml[size_t(i)] = 0;
            p.me[size_t(i)] = 0;
        }
    }
    // The helpers t and n read from this recordset, so every use of them has to come before this
    // point. What the item pass still needs is already in local variables.
    rc.Close();
    p.fuenteInterrogacion = r.ml[RanurasPase::Ventas].cuenta;
    p.fuentePesos = r.ml[RanurasPase::Contra].cuenta;
    p.fuenteNumeral = r.me[RanurasPase::Contra].cuenta;
    p.fuentePorcentaje = r.ml[RanurasPase::Compras].cuenta;
    const QStringList lineas = LineasModelo(modelo, nroInterno.left(ParametrosEmpresa.LongitudSucursal));
    armador.Aplica(lineas, p);

    if (conItems) {
        // the item pass keeps its own memory of the largest sales line
        armador.ReiniciaVentas();
        double itemsML = 0, itemsME = 0;
        Recordset ri;
        const QString sql = QStringLiteral(
            "SELECT ITCABEZA.CLIENTE,ITCABEZA.MONEDAORIG,ITCABEZA.COTIZACION,ITCABEZA.CONDVENTA,ITCABEZA.NROREF,ITITEMS.*,"
            "CLIENTES.IMPUTACML,CLIENTES.IMPUTACME,CLIENTES.CCOSTOSML,CLIENTES.CCOSTOSME,CLIENTES.ANEGOCIOML,CLIENTES.ANEGOCIOME,"
            "ARTICULO.IMPCOMPRA,ARTICULO.IMPVENTA,ARTICULO.IMPCOSTVTA,ARTICULO.CCCOMPRA,ARTICULO.CCVENTAS,ARTICULO.IMPVENTAME,"
            "ARTICULO.CCVENTASME,ARTICULO.COSCOSTVTA,ARTICULO.ANCOMPRA,ARTICULO.ANVENTAS,ARTICULO.ANCOSTVTA,ARTICULO.MARCA,"
            "ARTICULO.ANVENTASME FROM ITCABEZA,ITITEMS,ARTICULO,CLIENTES WHERE ITCABEZA.FECEMISION=")
            + Fecha(fecEmision) + QStringLiteral(" AND ITCABEZA.CODMOV=") + Comillas(codigo)
            + QStringLiteral(" AND ITCABEZA.NROCOMP=") + Comillas(nroInterno) + QStringLiteral(" AND ITCABEZA.LETRA=")
            + Comillas(letra)
            + QStringLiteral(" AND ITCABEZA.FECANULACION IS NULL AND ITCABEZA.FECEMISION=ITITEMS.FECEMISION"
                             " AND ITCABEZA.CODMOV=ITITEMS.CODMOV AND ITCABEZA.NROCOMP=ITITEMS.NROCOMP"
                             " AND ITCABEZA.LETRA=ITITEMS.LETRA AND ITCABEZA.CLIENTE=CLIENTES.NUMERO"
                             " AND ITITEMS.ARTICULO=ARTICULO.NUMERO ORDER BY ITITEMS.ITEM");
        ArmadorAsiento* a = &armador;
        if (RutinasBaseDatos::AbrirRecordset(ri, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
            for (; !ri.Eof(); ri.MoveNext()) {
                auto ti = [&](const char* c) { return ri.Texto(QLatin1String(c)).trimmed(); };
                auto ni = [&](const char* c) { return ri.Numero(QLatin1String(c)); };
                // With "T", incoming items are left out. They are not added to the item sums
                // either, so their net would show up in the remainder below.
                if (porItem == QLatin1String("T") && ti("ES") == QLatin1String("E")) continue;
                PaseModelo q;
                q.signo = signo;
                q.moneda = ri.Texto(QStringLiteral("MONEDAORIG")).left(1) == QLatin1String("L") ? QStringLiteral("L")
                                                                                               : QStringLiteral("E");
                q.cotizacion = ni("COTIZACION");
                q.unidades = ni("UNIDADES");
                q.articulo = ti("ARTICULO");
                q.nroInterno = nroInterno;
                q.codigo = codigo;
                q.cliente = cliente;
                // Only the whole part of SIGNO counts, without its sign; the direction comes from
                // the voucher code. Zero becomes 1 unless the customer option is "S", in which
                // case the item's valuation at 20 and 21 is zero.
                double factor = std::fabs(double(qint64(ni("SIGNO"))));
                if (factor == 0 && ParametrosEmpresa.OpcionAsientoCliente != QLatin1String("S")) factor = 1;
                const QString art = q.articulo;
                auto oa = [&](const QString& v) { return v.isEmpty() ? art : v; };
                RanurasPase& s = q.ranuras;
                // The contra slot belongs to the customer, so its fallback is the customer number,
                // while the article's slots fall back to the article number.
                s.ml[RanurasPase::Contra] = Ranura(o(ti("IMPUTACML")), ti("CCOSTOSML"), ti("ANEGOCIOML"));
                s.me[RanurasPase::Contra] = Ranura(o(ti("IMPUTACME")), ti("CCOSTOSME"), ti("ANEGOCIOME"));
                s.ml[RanurasPase::Ventas] = Ranura(oa(ti("IMPVENTA")), ti("CCVENTAS"), ti("ANVENTAS"));
                s.me[RanurasPase::Ventas] = Ranura(oa(ti("IMPVENTAME")), ti("CCVENTASME"), ti("ANVENTASME"));
                s.ml[RanurasPase::Compras] = Ranura(oa(ti("IMPCOMPRA")), ti("CCCOMPRA"), ti("ANCOMPRA"));
                s.me[RanurasPase::Compras] = s.ml[RanurasPase::Compras];
                s.ml[RanurasPase::Costo] = Ranura(oa(ti("IMPCOSTVTA")), ti("COSCOSTVTA"), ti("ANCOSTVTA"));
                s.me[RanurasPase::Costo] = s.ml[RanurasPase::Costo];
                if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("OPKU"))
                    s.ml[RanurasPase::Costo].ccosto = Ranura({}, ti("CCOSTOSML"), {}).ccosto;
                // Here the sales cost centre for letter E comes from the movement's reference
                // number, in both currencies.
                if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("RIBO") && ti("LETRA") == QLatin1String("E")) {
                    s.ml[RanurasPase::Ventas].ccosto = Ranura({}, ti("NROREF"), {}).ccosto;
                    s.me[RanurasPase::Ventas].ccosto = s.ml[RanurasPase::Ventas].ccosto;
                }
                nolf(s);
                auto pi = [&](int i, const char* ml, const char* me) {
                    q.ml[size_t(i)] = ni(ml);
                    q.me[size_t(i)] = ni(me);
                };
                pi(1, "GRAVT1ML", "GRAVT1ME");
                pi(2, "NOGRAVT1ML", "NOGRAVT1ME");
                pi(57, "EXENTOML", "EXENTOME");
                pi(9, "IMPINTML", "IMPINTME");
                pi(14, "RECFINML", "RECFINME");
                pi(15, "DESCARTML", "DESCARTME");
                pi(16, "BONIFICML", "BONIFICME");
                // Same valuation as in the stock builder, times the factor: 3 units at 12.50 with
                // SIGNO -1 give 37.50, since the factor is 1.
                q.ml[20] = RedondeaMonedaLocal(factor * q.unidades * ni("PPPML"));
                q.me[20] = Redondea2(factor * q.unidades * ni("PPPME"));
                q.ml[21] = RedondeaMonedaLocal(factor * q.unidades * ni("PUCML"));
                q.me[21] = Redondea2(factor * q.unidades * ni("PUCME"));
                const int codigoTasa = int(Vb::Val(ti("TASA")));
                // Same indices as in the voucher pass, which cleared them when it left the net to
                // the items. No tax entry is filled here, because the voucher pass has already
                // applied the tax.
                if (codigoTasa >= 1 && codigoTasa <= 4) {
                    q.ml[size_t(37 + codigoTasa)] = q.ml[1], q.me[size_t(37 + codigoTasa)] = q.me[1];
                    q.ml[size_t(41 + codigoTasa)] = q.ml[2], q.me[size_t(41 + codigoTasa)] = q.me[2];
                } else if (codigoTasa == 5 || codigoTasa == 6) {
                    q.ml[size_t(46 + codigoTasa)] = q.ml[1], q.me[size_t(46 + codigoTasa)] = q.me[1];
                    q.ml[size_t(48 + codigoTasa)] = q.ml[2], q.me[size_t(48 + codigoTasa)] = q.me[2];
                }
                // The payment condition's row gives an account and a surcharge percentage. The
                // surcharge is taken as already contained in the item's net, so it is extracted
                // and not added: at 10 percent, a net of 110 gives 110 - 110 / 1.10 = 10.
                if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("YELF")) {
                    const QString condicion = RutinasQuimel::LeerTablas(QStringLiteral("SI081") + ti("CONDVENTA"));
                    s.cuentaCondicion = Vb::Mid(condicion, 85, 12);
                    const double recargo = Vb::Val(Vb::Mid(condicion, 40, 5)) / 100.0;
                    const double tml = RedondeaMonedaLocal(q.ml[1] + q.ml[2]), tme = Redondea2(q.me[1] + q.me[2]);
                    q.ml[22] = RedondeaMonedaLocal(tml - tml / (1 + recargo));
                    q.me[22] = Redondea2(tme - tme / (1 + recargo));
                }
                q.fuenteInterrogacion = s.ml[RanurasPase::Ventas].cuenta;
                q.fuentePesos = s.ml[RanurasPase::Contra].cuenta;
                q.fuenteNumeral = s.me[RanurasPase::Contra].cuenta;
                q.fuentePorcentaje = s.ml[RanurasPase::Compras].cuenta;
                // Adds the same three amounts, with the same sign, that made up x and y, so the
                // difference below compares like with like.
                itemsML += (q.ml[1] + q.ml[2] + q.ml[57]) * signo;
                itemsME += (q.me[1] + q.me[2] + q.me[57]) * signo;
                a->Aplica(lineas, q);
            }
        }
        ri.Close();
        // Items rounded one by one may not add up to the voucher. With x = 100.00 and three items
        // of 33.33, the remaining 0.01 goes to the sales line remembered during this pass. Without
        // a sales line there is nowhere to put it and nothing is written.
        if (a->HuboVentas()) {
            double restoML = RedondeaMonedaLocal(x - itemsML);
            double restoME = Redondea2(y - itemsME);
            const QString clave = a->ClaveVentas();
            // QString counts from zero, so 36 is the character after three fields of 12: the side.
            // On a debit line a negative remainder is turned positive; -0.01 becomes 0.01. The
            // local amount decides and the foreign one turns with it.
            if (clave.mid(36, 1) == QLatin1String("D") && restoML < 0) {
                restoML = -restoML;
                restoME = -restoME;
            }
            if (restoML != 0 || restoME != 0) a->Escribe(clave, restoML, restoME);
        }
    }
    // Comes after both passes and the remainder, so that the last adjustment is part of the
    // finished table.
    armador.Termina();
}

// Posts the entry of a customer voucher and, for a new one, marks both the voucher and the stock
// movement with the same key. The result is true when nothing is due, and false when the posting
// or either mark fails.
bool GeneraAsientoCliente(const QString& operacion, ClsCtaclicomp& v, TablaTexto& tabla, const QString& texto)
{
    ClsItcabeza movimiento;
    // The movement takes over the voucher's connection before anything else, so both marks are
    // written through the same one.
    movimiento.ConexionActiva(v.ConexionActiva());
    if (ParametrosEmpresa.TipoEnlaceContable != QLatin1String("O")) return true;
    if (v.NROREAL().startsWith(RutinasGenerales::SucursalInterna)) return true;
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + v.CODIGO());
    const QString tipo = Vb::Trim(Vb::Mid(fila, 50, 1));
    const QString modelo = Vb::Trim(Vb::Mid(fila, 51, 2));
    if (tipo != QLatin1String("Q") && tipo != QLatin1String("V") && tipo != QLatin1String("F")) return true;
    // Only type V is turned away here for lack of a model; Q and F go on to the posting.
    if (tipo == QLatin1String("V") && modelo.isEmpty()) return true;
    // N and M rebuild the rows from the stored voucher. F keeps the caller's rows, which carry
    // their own vouchers, and only sorts them. For E and A the rows do not matter, as LlenaAsiento
    // ignores them.
    if (operacion == QLatin1String("N") || operacion == QLatin1String("M"))
        ArmaRenglonesAsientoCliente(v.Cliente(), v.NROINTERNO(), v.CODIGO(), tabla);
    else if (operacion == QLatin1String("F"))
        OrdenaRenglonesAsiento(tabla);
    DatosAsiento d;
    d.operacion = operacion;
    d.codigoAsiento = ParametrosEmpresa.CodigoAsientoVentas;
    d.fecha = v.FecEmision();
    d.fechaMov = v.FecEmision();
    d.codigo = v.CODIGO();
    d.nroInterno = v.NROINTERNO();
    d.nroReal = v.NROREAL();
    d.letra = v.LETRA();
    d.cltProv = v.Cliente();
    d.origen = QStringLiteral("CL");
    d.texto = Vb::Trim(texto).isEmpty() ? v.RAZSOCIAL() : texto;
    d.cotizacion = v.Cotizacion();
    d.fecAlta = v.FECALTA();
    d.usuario = v.USUARIO();
    if (!PosteaAsiento(d, tabla)) return false;
    if (operacion != QLatin1String("N") && operacion != QLatin1String("F")) return true;
    if (PosteoDetenido()) return true;
    // The entry is already posted at this point, so a false from here on means that a mark failed,
    // not the posting. The movement is not touched if the voucher's mark fails.
    if (!v.ActualizaAsientoGenerado()) return false;
    // Date, number, code and letter identify the movement; they are the same four fields the item
    // query uses to find it.
    movimiento.FecEmision(v.FecEmision());
    movimiento.NROCOMP(v.NROINTERNO());
    movimiento.CodMov(v.CODIGO());
    movimiento.LETRA(v.LETRA());
    return movimiento.ActualizaAsientoGenerado();
}

} // namespace RutinasZebrio
