/*
 * Price-list rules on the management database: whether a list is in force on a day, which list a
 * quantity selects, what an article costs a customer, and how a changed general price reaches the
 * lists that inherit it. The functions keep no state between calls and hand results back through
 * reference parameters or a stored record. Parameter rows arrive as fixed-width text, so their
 * fields are cut out by position. ActualizaListasHeredadas is the one that writes; it relies on
 * the global Encontrado, which has to be read straight after each ValidaListaPrecios.
 */
#include "rules/RutinasZebrioListas.h"

#include "codes/MatrizTexto.h"
#include "codes/RutinasPelvorValidadores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesStock.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsListas.h"
#include "records/engine/RegistroEntidad.h"
#include "rules/RutinasZebrioPrecios.h"
#include "rules/RutinasZebrioRedondeo.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

constexpr auto Abrir = RutinasBaseDatos::AbrirGestion;

// A DDMMYYYY field as a day number, or the fallback when blank.
double FechaCampo(const QString& texto, double siBlanco)
{
    // The callers pass the day under test as the fallback, so a blank limit leaves that side of
    // the range open. An impossible date such as 31022024 gives an invalid QDate and is treated as
    // blank.
    if (texto.trimmed().isEmpty()) return siBlanco;
    const QDate d(texto.mid(4, 4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    return d.isValid() ? Vb::FechaOle(d) : siBlanco;
}

} // namespace

// Refuses with a message box, one text for each reason. Both limits are inclusive: a list is
// usable on its first and on its last day.
bool ControlaVigenciaLista(const QString& lista, double fecha)
{
    const QString titulo = QStringLiteral("Control Vigencia Lista de Precios");
    // After the trim, a row of blanks counts as a missing list.
    const QString fila = Vb::RTrim(RutinasQuimel::LeerTablas(QStringLiteral("SI201") + lista));
    if (fila.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("Lista de Precios ") + lista + QStringLiteral(" Inexistente."), Interfaz::vbCritical, titulo);
        return false;
    }
    // Positions count from 1: the start date is in characters 21 to 28 and the end date in 31 to
    // 38.
    const QString desde = Vb::Mid(fila, 21, 8), hasta = Vb::Mid(fila, 31, 8);
    if (desde.trimmed().isEmpty() && hasta.trimmed().isEmpty()) return true;
    // The time of day is cut off so that the last day holds to its end: 45000.75 becomes 45000,
    // which is not past a limit of 45000.
    const double dia = std::floor(fecha);
    if (FechaCampo(desde, dia) > dia) {
        Interfaz::MsgBox(QStringLiteral("La Lista de Precios ") + lista + QStringLiteral(" aun no Entro en Vigencia."),
                         Interfaz::vbCritical, titulo);
        return false;
    }
    if (FechaCampo(hasta, dia) < dia) {
        Interfaz::MsgBox(QStringLiteral("La Lista de Precios ") + lista + QStringLiteral(" ya no esta en Vigencia."),
                         Interfaz::vbCritical, titulo);
        return false;
    }
    return true;
}

// The three result flags are reset before anything else, but lista is written just when a band is
// found, so otherwise the entry keeps the text it had.
void BuscaListaCantidad(const QString& articulo, const QString& cliente, double cantidad, Plataforma::EntradaTexto& lista,
                        bool& encontrado, float& descuento, bool& aplicaDescuento)
{
    encontrado = false;
    descuento = 0;
    aplicaDescuento = false;
    // With the sign dropped, -12 picks the same band as 12; a quantity of 0 picks none.
    cantidad = std::fabs(cantidad);
    if (articulo.trimmed().isEmpty() || cantidad == 0) return;
    const QString base = QStringLiteral("SELECT * FROM LISTASCANTIDAD WHERE ARTICULO=") + Comillas(articulo)
        + QStringLiteral(" AND CLIENTE=") + Comillas(cliente);
    const QString q = Registros::TextoNumero(cantidad);
    Recordset rs;
    // Ascending order puts the tightest band first: with limits 10, 50 and 100, a quantity of 12
    // reads the row of 50.
    Abrir(rs, base + QStringLiteral(" AND HASTA>=") + q + QStringLiteral(" ORDER BY HASTA"));
    if (rs.Eof()) {
        rs.Close();
        // Reached when the quantity exceeds the limits found for this customer. Descending order
        // puts the highest first, so 150 takes the band of 100.
        Abrir(rs, base + QStringLiteral(" AND HASTA<=") + q + QStringLiteral(" ORDER BY HASTA DESC"));
    }
    if (!rs.Eof()) {
        lista.PonerTexto(rs.Texto(QStringLiteral("LISTA")).trimmed());
        encontrado = true;
        descuento = float(rs.Numero(QStringLiteral("DESCTO")));
        aplicaDescuento = rs.Texto(QStringLiteral("APLICARDTO")) == QLatin1String("S");
    }
    rs.Close();
}

// Tries up to three rows in turn: the customer's, the account holder's and the general one. The
// descuento passed in survives unless one of the branches below assigns it.
void PrecioArticuloLista(const QString& articulo, const QString& cliente, const QString& lista, double& descuento,
                         double& precio)
{
    precio = 0;
    const QString base = QStringLiteral("SELECT * FROM LISTAS ") + QStringLiteral(" WHERE ARTICULO = ") + Comillas(articulo);
    const QString condLista = QStringLiteral(" AND LISTA = ") + Comillas(lista);
    Recordset rs;
    Abrir(rs, base + QStringLiteral(" AND CLIENTE=") + Comillas(cliente) + condLista);
    bool hallado = !rs.Eof();
    if (!hallado) {
        rs.Close();
        Recordset c;
        QString cuenta;
        bool existe = false;
        if (Abrir(c, QStringLiteral("SELECT NUMCTACTE FROM CLIENTES WHERE NUMERO=") + Comillas(cliente)) && !c.Eof()) {
            existe = true;
            cuenta = c.Texto(QStringLiteral("NUMCTACTE")).trimmed();
        }
        c.Close();
        // The account holder is tried when it is a different customer; the same number would just
        // repeat the query that has already failed.
        if (existe && !cuenta.isEmpty() && cuenta != cliente.trimmed()) {
            Abrir(rs, base + QStringLiteral(" AND CLIENTE=") + Comillas(cuenta) + condLista);
            hallado = !rs.Eof();
        }
    }
    if (hallado) {
        precio = rs.Numero(QStringLiteral("PRECIO"));
        // A row with price 0 acts as a discount row: its DESCTO is kept and the price comes from
        // the general row below. PRECIO 0 with DESCTO 15 and a general price of 200 gives 200 and
        // 15.
        if (precio == 0) descuento = rs.Numero(QStringLiteral("DESCTO"));
    }
    rs.Close();
    if (!hallado || precio == 0) {
        // Customer '0' holds the general prices.
        Abrir(rs, base + QStringLiteral(" AND CLIENTE='0'") + condLista);
        if (!rs.Eof()) {
            precio = rs.Numero(QStringLiteral("PRECIO"));
            // In this installation the general row's discount replaces the one taken from the
            // customer's row, even when it is 0.
            if (ParametrosEmpresa.CodigoInstalacion == QLatin1String("JOPR"))
                descuento = rs.Numero(QStringLiteral("DESCTO"));
        } else {
            precio = 0;
        }
        rs.Close();
    }
}

// Recomputes the article's price in the lists that inherit from listaPrincipal and stores it. A
// customer's own price does not spread, so any cliente but 0 returns true at once, as does an
// unknown main list. False means a save failed: the loop stops there, and the lists saved before
// it are not undone here.
bool ActualizaListasHeredadas(const QString& articulo, const QString& cliente, const QString& impuesto,
                              const QString& impuestoFijo, double importeFijo, const QString& listaPrincipal,
                              double precio, double cotizacion)
{
    if (cliente.trimmed() != QLatin1String("0")) return true;
    QString descripcion, monedaP, ivaP, fila;
    RutinasPelvor::ValidaListaPrecios(listaPrincipal, descripcion, monedaP, ivaP, false, fila);
    if (!RutinasGenerales::Encontrado) return true;
    QString letra, filaImp;
    MatrizTexto descripciones(10, 3);
    MatrizNumeros tasas(10, 3);
    // The tax is read once before the loop, since the article's rates are the same for all the
    // inheriting lists.
    RutinasPelvor::ValidaImpuesto(QStringLiteral("A") + impuesto, letra, descripciones, tasas, false, filaImp);
    const double t1 = tasas(1, 3), t2 = tasas(2, 3), t3 = tasas(3, 3);
    const QString tipoTasa3 = descripciones(3, 3);
    // The TABLAS key is 'SI201' plus the list code, so the join brings the parameter row of each
    // inheriting list. Links without such a row or with a multiplier of 0 or less drop out.
    const QString sql = QStringLiteral("SELECT LISTASHEREDADAS.*,TABLAS.FUNCION FROM LISTASHEREDADAS,TABLAS")
        + QStringLiteral(" WHERE LISTASHEREDADAS.LISTAPRINCIPAL=") + Comillas(listaPrincipal)
        + QStringLiteral(" AND LISTASHEREDADAS.MULTIPLICADOR>0 AND TABLAS.CLAVE=")
        + RutinasBaseDatos::Concatenar(QStringLiteral("'SI201'"), QStringLiteral("LISTASHEREDADAS.LISTAHEREDADA"))
        + QStringLiteral(" ORDER BY LISTASHEREDADAS.LISTAHEREDADA");
    Recordset rs;
    Abrir(rs, sql);
    bool ok = true;
    for (; ok && !rs.Eof(); rs.MoveNext()) {
        // A link is not enough: the inheriting list must also carry an H in character 40 of its
        // own row.
        if (Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 40, 1) != QLatin1String("H")) continue;
        const QString heredada = rs.Texto(QStringLiteral("LISTAHEREDADA")).trimmed();
        QString d2, monedaH, ivaH, f2;
        RutinasPelvor::ValidaListaPrecios(heredada, d2, monedaH, ivaH, false, f2);
        if (!RutinasGenerales::Encontrado) continue;
        // without a rate a price cannot change currency: stored unconverted
        // or as 0 it would pass for a real price
        if (monedaP != monedaH && cotizacion == 0 &&
            (monedaP == QLatin1String("E") || monedaH == QLatin1String("E"))) {
            Interfaz::MsgBox(QStringLiteral("La lista ") + heredada + QStringLiteral(" hereda de la lista ") +
                                 listaPrincipal + QStringLiteral(" en otra moneda y la cotización es 0: no se actualiza su precio del artículo ") +
                                 articulo + QLatin1Char('.'),
                             Interfaz::vbExclamation, QStringLiteral("Actualizando Listas Heredadas"));
            continue;
        }
        // The multiplier sits between two tax conversions. When only the main list is marked S the
        // price is converted before it, when only the inheriting list is marked S, after it; with
        // equal marks neither runs.
        double p = precio;
        if (ivaP != ivaH && ivaP == QLatin1String("S"))
            p = ConvierteIvaIncluido(QStringLiteral("S"), p, impuestoFijo, importeFijo, t1, t2, t3, tipoTasa3);
        p *= rs.Numero(QStringLiteral("MULTIPLICADOR"));
        if (ivaP != ivaH && ivaH == QLatin1String("S"))
            p = ConvierteIvaIncluido(QStringLiteral("P"), p, impuestoFijo, importeFijo, t1, t2, t3, tipoTasa3);
        // The check above has already skipped a rate of 0 for these two cases, so the division is
        // defined. At a rate of 1000, 5000 in L becomes 5 in E, and 5 in E becomes 5000 in L.
        if (monedaP == QLatin1String("L") && monedaH == QLatin1String("E")) {
            p /= cotizacion;
        } else if (monedaP == QLatin1String("E") && monedaH == QLatin1String("L")) {
            p *= cotizacion;
        }
        // Rounding comes last and follows the inheriting list's currency, because a later
        // conversion would spoil the rounded figure.
        if (monedaH == QLatin1String("E"))
            p = RedondeaMultiplo(p, ParametrosEmpresa.RedondeoListasME, ParametrosEmpresa.SignoRedondeoME);
        else
            p = RedondeaMultiplo(p, ParametrosEmpresa.RedondeoListasML, ParametrosEmpresa.SignoRedondeoML);
        ClsListas l;
        l.ConexionActiva(ConexionGestion);
        // A row that can be read is updated; otherwise the record is cleared, so that the insert
        // starts from blank fields.
        QString opcion = QStringLiteral("U");
        if (!l.Leer(articulo, cliente, heredada, false)) {
            l.Limpiar();
            opcion = QStringLiteral("I");
        }
        l.Articulo(articulo);
        l.Cliente(cliente);
        l.Lista(heredada);
        l.MONEDA(monedaH);
        l.INCLUYEIMP(ivaH);
        l.FECULTACT(Vb::Hoy());
        l.Precio(p);
        ok = l.Grabar(opcion);
    }
    rs.Close();
    return ok;
}

} // namespace RutinasZebrio
