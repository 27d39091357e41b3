/*
 * Turns a kit line into two internal movements, components first and kit second, because the kit's
 * cost is the sum of the component lines. Each movement follows the same path: its code row is
 * read, a numbered header is inserted, lines are saved and then posted to stock, and the
 * accounting entry comes last. Posting and entry go through two replaceable function objects, and
 * an unset one counts as success. The voucher line passed in is changed in memory only and ends up
 * carrying the costs.
 */
#include "rules/RutinasZebrioKits.h"
#include "rules/RutinasZebrioCostos.h"

#include "data/Conexiones.h"
#include "data/ModifEsp.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItcabeza.h"
#include "records/articles/ClsItitems.h"
#include "rules/RutinasZebrioRedondeo.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

std::function<bool(const QString&, ClsItcabeza&, TablaTexto&, const QString&)> GeneraAsientoStockKit;
std::function<bool(const QString&, const QString&, const QString&, ClsArticulo&, ClsItitems&)> ActualizaCostoArticuloKit =
    [](const QString& momento, const QString& uc, const QString& ppp, ClsArticulo& a, ClsItitems& l) {
        // internal movements: no dispatch data
        const QString v;
        return RutinasPelvor::ActualizaCostoArticulo(momento, uc, ppp, v, v, v, v, v, v, v, v, v, a, l);
    };

namespace {

// What a movement code's row gives the explosion.
struct CodigoKit {
    bool existe = false;
    QString tipo, sentido, depositoKit, depositoComponentes, actualizaPPP, actualizaUltima;
    qint16 contador = 1;
};

// Cuts the fixed-width table row by 1-based positions. A blank row means the code is not defined.
// Both update flags are reduced to S or N, so a blank counts as N.
CodigoKit LeeCodigo(const QString& codigo)
{
    CodigoKit c;
    const QString fila = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo);
    if (Vb::Trim(fila).isEmpty()) return c;
    c.existe = true;
    c.tipo = Vb::Mid(fila, 16, 2);
    c.contador = qint16(Vb::Val(Vb::Mid(fila, 19, 1)));
    c.sentido = Vb::Mid(fila, 22, 1);
    c.actualizaPPP = Vb::Mid(fila, 23, 1) == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    c.actualizaUltima = Vb::Mid(fila, 24, 1) == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N");
    c.depositoKit = Vb::Trim(Vb::Mid(fila, 54, 2));
    c.depositoComponentes = Vb::Trim(Vb::Mid(fila, 56, 2));
    return c;
}

// The comparison is exact and includes the trailing blank of the first code, so a trimmed
// installation code would not match it.
bool InstalacionPrecio()
{
    const QString& i = ParametrosEmpresa.CodigoInstalacion;
    return i == QLatin1String("DRQ ") || i == QLatin1String("YARK") || i == QLatin1String("QELT");
}

// The header of an internal movement of the voucher, numbered and inserted.
bool CreaCabecera(ClsItcabeza& h, const ClsItcabeza& v, const ClsItitems& linea, const CodigoKit& c)
{
    const QString sucursal = v.NROCOMP().left(ParametrosEmpresa.LongitudSucursal);
    QString clave = QStringLiteral("SI091") + c.tipo + sucursal + QStringLiteral("X");
    qint16 contador = c.contador;
    const QString numero = ObtieneNumeracion(clave, contador);
    if (numero.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("No hay numeración para el movimiento del KIT (") + clave + QStringLiteral(")."),
                         Interfaz::vbCritical, QStringLiteral("Movimientos del KIT"));
        return false;
    }
    h.ConexionActiva(v.ConexionActiva());
    h.Limpiar();
    h.FecEmision(v.FecEmision());
    h.Cotizacion(v.Cotizacion());
    h.FECVENC(v.FecEmision());
    // The reference keeps the voucher's number, and LoteProd below keeps the item of the kit line,
    // so the movement can be traced back to that line.
    h.NROREF(v.NROCOMP());
    h.NROCOMP(sucursal + numero);
    h.LETRA(QStringLiteral("X"));
    h.MONEDAORIG(QStringLiteral("L"));
    h.MONEDAIMP(QStringLiteral("L"));
    h.LoteProd(qint16(Vb::Val(linea.Item())));
    // VP marks the exit of components; any other type is written as the entry of the kit.
    if (c.tipo == QLatin1String("VP")) {
        h.CodMov(ParametrosEmpresa.DepositoKitSalida);
        h.TRANSPORTE(v.TRANSPORTE());
        h.LEYENDA(QStringLiteral("Egresos de los Componentes del KIT"));
    } else {
        h.CodMov(ParametrosEmpresa.DepositoKitEntrada);
        h.TRANSPORTE(QStringLiteral("000"));
        h.LEYENDA(QStringLiteral("Ingreso del KIT"));
    }
    return h.Grabar(QStringLiteral("I"));
}

// The fields every line of the two movements shares.
void LineaBase(ClsItitems& l, const ClsItcabeza& h, const ClsItitems& kit, const ClsArticulo& a, const CodigoKit& c,
               int item)
{
    l.ConexionActiva(h.ConexionActiva());
    l.Limpiar();
    // Padded with zeros to four digits: item 7 becomes 0007.
    l.Item(QStringLiteral("%1").arg(item, 4, 10, QLatin1Char('0')));
    l.FecEmision(kit.FecEmision());
    l.Articulo(a.Numero());
    l.CodMov(h.CodMov());
    l.NROCOMP(h.NROCOMP());
    l.LETRA(QStringLiteral("X"));
    l.ES(c.sentido);
    l.PRESENTA(kit.PRESENTA());
    l.TASA(QStringLiteral("1"));
    l.LISTAPRE(QStringLiteral("B"));
    // The description is stored only for articles whose description may be modified.
    l.DESCART(a.MODIFDESCR() == QLatin1String("S") ? a.DESCRIP() : QString());
}

// Called after the line has been saved; false stops the whole generation.
bool Postea(const QString& uc, const QString& ppp, ClsArticulo& a, ClsItitems& l)
{
    return !ActualizaCostoArticuloKit || ActualizaCostoArticuloKit(QStringLiteral("A"), uc, ppp, a, l);
}

// Annul, then new: the entry of a movement written once.
bool Asiento(ClsItcabeza& h)
{
    if (!GeneraAsientoStockKit) return true;
    TablaTexto t;
    if (!GeneraAsientoStockKit(QStringLiteral("A"), h, t, QString())) return false;
    return GeneraAsientoStockKit(QStringLiteral("N"), h, t, QString());
}

} // namespace

// True means done or nothing to do; false means that a number, a save, a posting or an entry
// failed. Nothing written before a failure is undone here.
bool GeneraMovimientosKit(ClsItcabeza& v, ClsItitems& linea)
{
    const QString operacion = Vb::Trim(linea.Operacion());
    // Stays 0 for operations FR and DPR and for a direction other than E or S, and then no
    // movement is generated.
    int factor = 0;
    if (operacion != QLatin1String("FR") && operacion != QLatin1String("DPR")) {
        if (linea.ES() == QLatin1String("E")) factor = 1;
        else if (linea.ES() == QLatin1String("S")) factor = -1;
    }
    if (Vb::Trim(ParametrosEmpresa.DepositoKitSalida).isEmpty() || factor == 0 || linea.SIGNO() == 0) return true;
    const CodigoKit salida = LeeCodigo(ParametrosEmpresa.DepositoKitSalida);
    if (!salida.existe) return true;

    ClsItcabeza cabeza;
    bool conCabeza = false;
    double totalML = 0, totalME = 0;
    int item = 0;
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM COMPOSIC WHERE PRODUCTO=") + Comillas(linea.Articulo())
                                                 + QStringLiteral(" ORDER BY PRODUCTO,SECUENCIA"),
                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
        for (; !rs.Eof(); rs.MoveNext()) {
            ClsArticulo componente;
            componente.ConexionActiva(v.ConexionActiva());
            // A component whose article cannot be read is skipped and adds nothing to the cost.
            if (!componente.Leer(rs.Texto(QStringLiteral("MATPRIMA")).trimmed())) continue;
            // The header waits for the first readable component, so a kit without any uses up no
            // number and leaves no empty movement.
            if (!conCabeza) {
                if (!CreaCabecera(cabeza, v, linea, salida)) return false;
                conCabeza = true;
            }
            ClsItitems l;
            LineaBase(l, cabeza, linea, componente, salida, ++item);
            const bool vp = salida.tipo == QLatin1String("VP");
            // The components' own warehouse applies only to type VP; otherwise they use the
            // warehouse of the kit line.
            const QString deposito = vp && !salida.depositoComponentes.isEmpty() ? salida.depositoComponentes : linea.REGISTRO();
            l.REGISTRO(deposito);
            // An S line has factor -1, so f is the plain quantity per kit: 3 kits with 2 of a
            // component give 6 units. An E line turns the sign and gives -6.
            const double f = rs.Numero(QStringLiteral("CANTIDAD")) * factor * -1;
            l.BULTOS(RedondeaCantidad(f * linea.BULTOS()));
            l.UNIDADES(RedondeaCantidad(f * linea.UNIDADES()));
            for (int t = 0; t <= 14; ++t) l.CANTALLE(t, RedondeaCantidad(f * linea.CANTALLE(t)));
            // Reads the packages just set on the line, so it must follow them.
            l.PIEZAS(componente.DOBLEMED() == QLatin1String("S") ? l.BULTOS() : 0);
            // the average costs go in first, so an installation hook that changes
            // nothing leaves them as the prices
            double precioML = componente.PPPML(), precioME = componente.PPPME();
            l.PPPML(precioML);
            l.PPPME(precioME);
            l.PUCML(componente.PRULTCPAML());
            l.PUCME(componente.PRULTCPAME());
            // The adjustment works on the average costs in the line, which are then read back as
            // prices; the total below must therefore be computed after it.
            if (InstalacionPrecio()) {
                ModifEsp::AjustaItemPrecio(l);
                precioML = l.PPPML();
                precioME = l.PPPME();
            }
            l.PrecioML(precioML);
            l.PRECIOME(precioME);
            l.PRECIOIMML(precioML);
            l.PRECIOIMME(precioME);
            l.PPPML(precioML);
            l.PPPME(precioME);
            l.TOTALML(RedondeaMonedaLocal(precioML * l.UNIDADES()));
            l.NOGRAVT1ML(l.TOTALML());
            l.TOTALME(Redondea2(precioME * l.UNIDADES()));
            l.NOGRAVT1ME(l.TOTALME());
            // Adds the rounded line totals, so the kit's cost matches the lines as saved.
            totalML = RedondeaMonedaLocal(totalML + l.TOTALML());
            totalME = Redondea2(totalME + l.TOTALME());
            if (!l.Grabar(QStringLiteral("I"))) return false;
            // Both flags are N: a component going out changes neither its last purchase cost nor
            // its average.
            if (!Postea(QStringLiteral("N"), QStringLiteral("N"), componente, l)) return false;
        }
    }
    rs.Close();
    if (conCabeza && !Asiento(cabeza)) return false;
    // Unit cost of the kit: components worth 600 for 3 units give 200. Zero units give 0 instead
    // of a division by zero.
    const double costoML = linea.UNIDADES() != 0 ? RedondeaCostoML(totalML / linea.UNIDADES()) : 0;
    const double costoME = linea.UNIDADES() != 0 ? RedondeaCostoME(totalME / linea.UNIDADES()) : 0;
    // Set before the entry movement, because the early returns below leave the line with these
    // costs.
    linea.PPPML(costoML);
    linea.PUCML(costoML);
    linea.PPPME(costoME);
    linea.PUCME(costoME);

    if (Vb::Trim(ParametrosEmpresa.DepositoKitEntrada).isEmpty()) return true;
    const CodigoKit entrada = LeeCodigo(ParametrosEmpresa.DepositoKitEntrada);
    if (!entrada.existe) return true;
    ClsArticulo kit;
    kit.ConexionActiva(v.ConexionActiva());
    if (!kit.Leer(linea.Articulo())) return true;
    ClsItcabeza cabezaKit;
    if (!CreaCabecera(cabezaKit, v, linea, entrada)) return false;
    ClsItitems l;
    LineaBase(l, cabezaKit, linea, kit, entrada, 1);
    l.REGISTRO(!entrada.depositoKit.isEmpty() ? entrada.depositoKit : linea.REGISTRO());
    // Same sign rule as for the components, with one kit per kit: an S line of 3 enters 3 units.
    const double f = double(factor) * -1;
    l.BULTOS(linea.BULTOS() * f);
    l.UNIDADES(linea.UNIDADES() * f);
    for (int t = 0; t <= 14; ++t) l.CANTALLE(t, linea.CANTALLE(t) * f);
    l.PIEZAS(kit.DOBLEMED() == QLatin1String("S") ? l.BULTOS() : 0);
    l.PrecioML(costoML);
    l.PRECIOIMML(costoML);
    // The component total is used, not units times the rounded cost, so both movements carry the
    // same value: 100 over 3 units stays 100 and does not become 99.99.
    l.TOTALML(totalML);
    l.NOGRAVT1ML(totalML);
    l.PRECIOME(costoME);
    l.PRECIOIMME(costoME);
    l.TOTALME(totalME);
    l.NOGRAVT1ME(totalME);
    // The costs the article has before this entry is posted.
    l.PPPML(kit.PPPML());
    l.PPPME(kit.PPPME());
    l.PUCML(kit.PRULTCPAML());
    l.PUCME(kit.PRULTCPAME());
    if (InstalacionPrecio()) ModifEsp::AjustaItemPrecio(l);
    if (!l.Grabar(QStringLiteral("I"))) return false;
    if (!Postea(entrada.actualizaUltima, entrada.actualizaPPP, kit, l)) return false;
    // Read again because the posting may have changed the article's costs; the voucher line then
    // takes the current ones instead of the component sum.
    kit.Leer(linea.Articulo());
    linea.PPPML(kit.PPPML());
    linea.PUCML(kit.PRULTCPAML());
    linea.PPPME(kit.PPPME());
    linea.PUCME(kit.PRULTCPAME());
    return Asiento(cabezaKit);
}

} // namespace RutinasZebrio
