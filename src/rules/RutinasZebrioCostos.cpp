/*
 * Keeps an article's average cost (PPP) and last-purchase cost up to date when an item is added or
 * removed, moves the stock with it, and reads back the costs that applied on a given date. In
 * ActualizaCostoArticulo the stock moves before the average is worked out on A and after it on B,
 * so the stock figure includes the item both times. The article is saved next, and its costs are
 * stamped on an incoming item; CostosArticuloAFecha later reads those stamps. A failing step
 * returns false without undoing earlier ones, so the caller must hold the transaction.
 */
#include "rules/RutinasZebrioCostos.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/ModifEsp.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsDespacho.h"
#include "records/articles/ClsItitems.h"
#include "records/articles/ClsStock.h"
#include "rules/RutinasZebrioRedondeo.h"
#include "rules/RutinasZebrioStock.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using Types::ParametrosEmpresa;

namespace RutinasPelvor {

// Works on the item's own connection, so that the stock movement belongs to the same transaction
// as the item.
bool ActualizaStockItem(const QString& opcion, ClsItitems& item)
{
    ClsStock stock;
    stock.ConexionActiva(item.ConexionActiva());
    return stock.ActualizarStock(opcion, item, ParametrosEmpresa.DecimalesBultos, ParametrosEmpresa.DecimalesCantidad);
}

bool ActualizaCostoArticulo(const QString& momento, const QString& actualizaUltimaCompra, const QString& actualizaPPP,
                            const QString& origen, const QString& aduana, const QString& destinacion,
                            const QString& embarque, const QString& fechaVto, const QString& fechaDespacho,
                            const QString& anioDespacho, const QString& proveedor, const QString& razonSocial,
                            ClsArticulo& articulo, ClsItitems& item)
{
    const bool alta = momento == QLatin1String("A");
    const bool baja = momento == QLatin1String("B");
    const bool ucp = actualizaUltimaCompra == QLatin1String("S");
    const bool ppp = actualizaPPP == QLatin1String("S");
    if (alta && !ActualizaStockItem(QStringLiteral("A"), item)) return false;

    const QString pais = ParametrosEmpresa.Pais;
    const double unidades = item.UNIDADES();
    double costoML = item.GRAVT1ML() + item.NOGRAVT1ML() + item.EXENTOML();
    double costoME = item.GRAVT1ME() + item.NOGRAVT1ME() + item.EXENTOME();
    // Country Z takes IVAT1 out of the cost for both the average and the last purchase. Country B,
    // further down, adds it to the last-purchase cost alone.
    if (pais == QLatin1String("Z")) {
        costoML -= item.IVAT1ML();
        costoME -= item.IVAT1ME();
    }
    bool ok = true;
    double pppML = articulo.PPPML(), pppME = articulo.PPPME();
    if (ppp) {
        double b = 0, stock = 0;
        RutinasZebrio::Talles t{};
        RutinasZebrio::CantidadEnStock(articulo.Numero(), QString(), QString(), QString(), QString(), b, stock, t);
        double anterior, nuevo;
        // Example for A: 10 units at 100 and 10 more costing 1200 in total. Stock is now 20,
        // anterior 10 and nuevo 20, and (1000 + 1200) / 20 gives 110. Removing the same item with
        // B starts from 20 units worth 2200 and returns to 1000 / 10 = 100.
        if (alta) {
            anterior = stock - unidades;
            // Negative stock before the entry has no value to average with, so the item alone sets
            // the cost. With -3 units before and 5 received, nuevo is 5 and not 2.
            if (anterior < 0) {
                anterior = 0;
                nuevo = unidades;
            } else {
                nuevo = stock;
            }
        } else {
            anterior = stock;
            nuevo = stock - unidades;
        }
        anterior = RutinasZebrio::RedondeaCantidad(anterior);
        nuevo = RutinasZebrio::RedondeaCantidad(nuevo);
        // The old value must be taken from the article before its average is overwritten below.
        const double valorAntML = RedondeaMonedaLocal(articulo.PPPML() * anterior);
        const double valorAntME = Redondea2(articulo.PPPME() * anterior);
        const double signo = baja ? -1 : 1;
        const double valorML = RedondeaMonedaLocal(valorAntML + signo * costoML);
        const double valorME = Redondea2(valorAntME + signo * costoME);
        // When no stock or a negative value would remain, the division has no sensible result, and
        // the item's own unit cost is used instead. One negative currency is enough to switch
        // both.
        if (nuevo <= 0 || valorML < 0 || valorME < 0) {
            pppML = unidades == 0 ? 0 : costoML / unidades;
            pppME = unidades == 0 ? 0 : costoME / unidades;
        } else {
            pppML = valorML / nuevo;
            pppME = valorME / nuevo;
        }
        pppML = RutinasZebrio::RedondeaCostoML(pppML);
        pppME = RutinasZebrio::RedondeaCostoME(pppME);
        articulo.PPPML(pppML);
        articulo.PPPME(pppME);
    }
    if (ucp) {
        // Copies, so the additions for the last purchase do not alter the base cost.
        double ml = costoML, me = costoME;
        if (pais == QLatin1String("B")) {
            ml += item.IVAT1ML();
            me += item.IVAT1ME();
        }
        double uML, uME;
        const QString modo = ParametrosEmpresa.ActualizaCostoModo;
        if (modo == QLatin1String("C") || modo == QLatin1String("I")) {
            if (modo == QLatin1String("I")) {
                ml += item.IMPINTML();
                me += item.IMPINTME();
            }
            if (unidades == 0 || (ml == 0 && me == 0)) {
                uML = 0;
                uME = 0;
            } else {
                uML = ml / unidades;
                uME = me / unidades;
            }
        } else {
            uML = item.PrecioML();
            uME = item.PRECIOME();
        }
        articulo.FECULTCPA(item.FecEmision());
        articulo.CANTULTCPA(unidades);
        articulo.PRULTCPAML(RutinasZebrio::RedondeaCostoML(uML));
        articulo.PRULTCPAME(RutinasZebrio::RedondeaCostoME(uME));
        if (articulo.INTERNOFIJO() == QLatin1String("S") && unidades != 0) {
            // The unit amount replaces the article's value only when positive, so a purchase
            // without it keeps the earlier one.
            const double interno = RutinasZebrio::RedondeaCostoML(item.IMPINTML() / unidades);
            if (interno > 0) articulo.INTERNOVALOR(interno);
        }
    }
    // One save covers both cost updates. With neither requested the article is not written.
    if (ucp || ppp) ok = articulo.Grabar(QStringLiteral("U"));
    if (ok && alta && item.ES() == QLatin1String("E")) {
        // Taken from the article after its update, so the item gets the new cost if ucp was set
        // and the earlier one if not. The average is stamped only when it was recalculated.
        item.PUCML(RutinasZebrio::RedondeaCostoML(articulo.PRULTCPAML()));
        item.PUCME(RutinasZebrio::RedondeaCostoME(articulo.PRULTCPAME()));
        if (ppp) {
            item.PPPML(pppML);
            item.PPPME(pppME);
        }
        ok = item.Grabar(QStringLiteral("U"));
    }
    // The installation hooks do nothing here: they count as done and never
    // turn a failure into a success or a success into a failure.
    const QString instalacion = ParametrosEmpresa.CodigoInstalacion;
    if (ok && alta && instalacion == QLatin1String("LUDA"))
        ModifEsp::ProcesaItemAlta(actualizaUltimaCompra, actualizaPPP, articulo, item);
    // Codes are compared untrimmed, so "DRQ " matches only with its trailing blank.
    if (ok
        && (instalacion == QLatin1String("DRQ ") || instalacion == QLatin1String("YARK")
            || instalacion == QLatin1String("QELT")))
        ModifEsp::ProcesaItemCosto(momento, actualizaUltimaCompra, actualizaPPP, articulo, item);
    // Had the stock gone down earlier, stock - unidades above would have taken the item off twice.
    if (ok && baja && !ActualizaStockItem(QStringLiteral("B"), item)) return false;
    if (ok && alta && (articulo.Despacho() == QLatin1String("S") || articulo.Partida() == QLatin1String("S"))) {
        ClsDespacho d;
        d.ConexionActiva(item.ConexionActiva());
        // An existing record for the same article, despacho and partida is left as it is; the data
        // passed in fills new records only.
        if (!d.Existe(item.Articulo(), item.Despacho(), item.Partida(), false)) {
            d.Limpiar();
            d.Articulo(item.Articulo());
            d.Despacho(item.Despacho());
            d.Partida(item.Partida());
            // A blank origin falls back to the article's, and a blank clearance date to the item's
            // date of issue.
            d.Origen(origen.trimmed().isEmpty() ? articulo.Origen() : origen);
            d.ADUANA(aduana);
            d.DESTINACION(destinacion);
            d.Proveedor(proveedor);
            d.RAZSOCPROV(razonSocial);
            d.EMBARQUE(embarque);
            d.COMENTRADA(item.NROCOMP());
            d.FECENTRADA(item.FecEmision());
            d.FECHAVTO(RutinasGenerales::FechaDeMascara(fechaVto, QStringLiteral("D")));
            d.FECHADESP(fechaDespacho.trimmed().isEmpty() ? item.FecEmision()
                                                          : RutinasGenerales::FechaDeMascara(fechaDespacho, QStringLiteral("D")));
            QString anio;
            // The year comes from anioDespacho, else from the end of the date text (15/03/2024
            // gives 2024), else from the date of issue. The date text therefore has to end in a
            // four-digit year.
            if (!anioDespacho.trimmed().isEmpty()) anio = Vb::Right(anioDespacho.trimmed(), 4);
            else if (!fechaDespacho.trimmed().isEmpty()) anio = Vb::Right(fechaDespacho.trimmed(), 4);
            else anio = Vb::DesdeOle(item.FecEmision()).toString(QStringLiteral("yyyy"));
            d.ANIODESP(anio);
            ok = d.Grabar(QStringLiteral("I"));
        }
    }
    return ok;
}

} // namespace RutinasPelvor

namespace RutinasZebrio {

// Takes the costs stamped on the latest item not annulled up to and including fecha.
void CostosArticuloAFecha(const QString& articulo, const QString& deposito, double fecha, double& pppML, double& pppME,
                          double& pucML, double& pucME)
{
    // Zeros remain when no item qualifies, so the caller cannot tell that from a real cost of
    // zero.
    pppML = pppME = pucML = pucME = 0;
    // The row limit is requested at both ends of the statement, because SQL dialects differ on its
    // place (TOP after SELECT, LIMIT at the end).
    QString sql = QStringLiteral("SELECT ") + RutinasBaseDatos::LimiteRegistros(1, true)
        + QStringLiteral(" ITITEMS.PPPML,ITITEMS.PPPME,ITITEMS.PUCML,ITITEMS.PUCME FROM ITITEMS,TABLAS")
        + QStringLiteral(" WHERE ITITEMS.ARTICULO=") + Comillas(articulo);
    // A blank deposit searches all of them.
    if (!deposito.trimmed().isEmpty()) sql += QStringLiteral(" AND ITITEMS.REGISTRO=") + Comillas(deposito);
    // TABLAS is joined for ALFA15, which helps order items of the same day. The join also drops
    // items whose CODMOV has no SI121 row. Later entries and higher item numbers come first among
    // the remaining ties.
    sql += QStringLiteral(" AND ITITEMS.FECEMISION<=") + RutinasBaseDatos::FechaSQL(static_cast<qint32>(fecha))
        + QStringLiteral(" AND ITITEMS.FECANULACION IS NULL AND TABLAS.CLAVE=")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI121'"), QStringLiteral("ITITEMS.CODMOV"))
        + QStringLiteral(" ORDER BY ITITEMS.FECEMISION DESC,TABLAS.ALFA15,ITITEMS.ES,ITITEMS.FECALTA DESC,ITITEMS.ITEM DESC ")
        + RutinasBaseDatos::LimiteRegistros(1, false);
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion) && !rs.Eof()) {
        pppML = rs.Numero(QStringLiteral("PPPML"));
        pppME = rs.Numero(QStringLiteral("PPPME"));
        pucML = rs.Numero(QStringLiteral("PUCML"));
        pucME = rs.Numero(QStringLiteral("PUCME"));
    }
    rs.Close();
}

} // namespace RutinasZebrio
