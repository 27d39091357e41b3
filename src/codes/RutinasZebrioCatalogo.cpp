/*
 * Makes sure the parameter table has a heading row for each family of entries. The fixed list
 * gives the key, title and two-character width of each heading, and CreaEncabezadosTablas writes
 * them in list order, choosing insert or update by whether the key exists. The heading SI67, last
 * in the list, doubles as the mark that the work is done, so later calls end after a single query.
 */
#include "codes/RutinasZebrioCatalogo.h"

#include "codes/FilasParametros.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasTablasParametros.h"
#include "data/Vb.h"

namespace RutinasZebrio {

namespace {

// Compares the complete key, so an entry of a family does not count as its heading. The recordset
// is closed before the answer is returned, which leaves none open while the caller writes.
bool Existe(const QString& clave)
{
    Recordset rs;
    const bool hay = FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave));
    rs.Close();
    return hay;
}

} // namespace

// The list is built on the first call and shared afterwards by reference, so callers must not
// change it. Its order matters: SI67 has to stay last because CreaEncabezadosTablas takes that row
// as proof that the others were written. A key may appear twice; the second time it is already in
// the table and is updated, so the later title stays, as with "LEYENDAS IMPORTACION" for SI69.
const std::vector<EncabezadoTabla>& CatalogoTablas()
{
    static const std::vector<EncabezadoTabla> catalogo = {
        {"LPTS000000000", u"IMPRESORAS", "03"},
        {"SI00000000000", u"DATOS GENERALES", "02"},
        {"SI01000000000", u"PRESENTACIONES", "02"},
        {"SI02000000000", u"IMPUESTOS", "03"},
        {"SI03000000000", u"PROVINCIAS", "02"},
        {"SI04000000000", u"ESTADOS DE PEDIDOS", "02"},
        {"SI05000000000", u"OPCIONES USUARIOS", "12"},
        {"SI07000000000", u"TRANSPORTES", "04"},
        {"SI08000000000", u"CONDICIONES CPRA/VTA", "02"},
        {"SI09000000000", u"NUMERACIONES", "09"},
        {"SI10000000000", u"ORIGENES", "02"},
        {"SI11000000000", u"COMENTARIOS", "04"},
        {"SI12000000000", u"CODIGOS COMPROBANTES", "02"},
        {"SI14000000000", u"COPIAS COMPROBANTES", "04"},
        {"SI15000000000", u"DEPOSITOS", "02"},
        {"SI16000000000", u"CUOTAS", "03"},
        {"SI18000000000", u"ACTUAL.ESTADISTICAS", "03"},
        {"SI19000000000", u"CODIGOS DE TALLES", "06"},
        {"SI20000000000", u"LISTAS DE PRECIOS", "02"},
        {"SI21000000000", u"CODIGOS DE CUIT", "02"},
        {"SI22000000000", u"PROYECCION", "03"},
        {"SI23000000000", u"ANTIGUEDAD", "03"},
        {"SI24000000000", u"OPERACIONES VENTA", "02"},
        {"SI25000000000", u"OPERACIONES COMPRA", "02"},
        {"SI30000000000", u"ESTADISTICAS", "04"},
        {"SI34000000000", u"CODIGOS DE VALORES", "02"},
        {"SI35000000000", u"BANCOS", "03"},
        {"SI37000000000", u"COTIZACION DIARIA", "08"},
        {"SI40000000000", u"MARCAS", "03"},
        {"SI43000000000", u"CUENTAS CONTABLES", "12"},
        {"SI44000000000", u"CENTROS DE COSTOS", "12"},
        {"SI46000000000", u"COMPLEMENTOS", "02"},
        {"SI48000000000", u"RETENCION I.V.A.", "02"},
        {"SI49000000000", u"RETENCION GANANCIAS", "02"},
        {"SI51000000000", u"CAMPOS AUXILIARES", "03"},
        {"SI52000000000", u"REGIMENES AFIP", "03"},
        {"SI53000000000", u"RETENCION IIBB", "04"},
        {"SI55000000000", u"INDICES DE AJUSTE", "06"},
        {"SI56000000000", u"ASIENTOS", "10"},
        {"SI57000000000", u"ASIENTO IMPORTACION", "04"},
        {"SI58000000000", u"CUENTAS DE FONDOS", "11"},
        {"SI64000000000", u"FORMATO COMPROBANTES", "05"},
        {"SI65000000000", u"ESTADOS IMPORTACION", "02"},
        {"SI68000000000", u"POSICION ARANCELARIA", "15"},
        {"SI69000000000", u"LEYENDAS GASTOS", "02"},
        {"SI70000000000", u"FERIADOS BANCARIOS", "04"},
        {"SI71000000000", u"CODIGOS EXTRACTOS", "14"},
        {"SI72000000000", u"SELECCION CUENTAS", "04"},
        {"SI73000000000", u"TEXTO FONDOS", "03"},
        {"SI74000000000", u"MODELO DE CHEQUES", "05"},
        {"SI75000000000", u"SECTORES", "05"},
        {"SI77000000000", u"MONEDAS GES.COMPRAS", "01"},
        {"SI80000000000", u"RUBROS ARTICULOS", "12"},
        {"SIRE000000000", u"REPORTES", "07"},
        {"SI26000000000", u"SUCURSALES", "06"},
        {"SI57000000000", u"ASIENTO IMPORTACION", "04"},
        {"SI65000000000", u"ESTADO IMPORTACION", "02"},
        {"SI68000000000", u"POSICION ARANCELARIA", "15"},
        {"SI69000000000", u"LEYENDAS IMPORTACION", "02"},
        {"SI27000000000", u"NUMEROS C.A.I.", "10"},
        {"SI06000000000", u"ADUANAS", "03"},
        {"SI13000000000", u"DESTINACIONES", "04"},
        {"SI63000000000", u"CODIGOS USUARIOS", "15"},
        {"SI38000000000", u"CONTROL CHEQUERAS", "15"},
        {"SI78000000000", u"DEPARTAMENTOS", "05"},
        {"SI79000000000", u"DATANET", "08"},
        {"SI81000000000", u"COMPRADORES", "08"},
        {"SI82000000000", u"RUBROS CLIENTES", "06"},
        {"SI83000000000", u"RUBROS PROVEEDORES", "06"},
        {"SI84000000000", u"COTIZACIONES MONEDAS", "09"},
        {"SI91000000000", u"INGR/EGR. DE FONDOS", "03"},
        {"SI17000000000", u"REGLAS DE SEGURIDAD", "07"},
        {"SI29000000000", u"LEYENDA", "03"},
        {"SI32000000000", u"CODIGOS OTROS SIST.", "12"},
        {"SI39000000000", u"ACTUALIZACIONES", "08"},
        {"SI31000000000", u"INSTANTANEAS", "11"},
        {"SI54000000000", u"RET. MONOTRIBUTISTAS", "02"},
        {"SI41000000000", u"UBICACIONES", "10"},
        {"SI28000000000", u"PAISES", "03"},
        {"SI33000000000", u"MONEDAS", "03"},
        {"SI62000000000", u"CONF.USUARIOS", "12"},
        {"SI61000000000", u"OPCIONES SUCURSALES", "12"},
        {"SI36000000000", u"CODIGOS MTX", "13"},
        {"SI85000000000", u"MOTIVOS", "02"},
        {"SI86000000000", u"TAREAS", "02"},
        {"SI87000000000", u"TAREAS/USUARIOS", "10"},
        {"SI88000000000", u"NOTIFICACIONES", "11"},
        {"SI89000000000", u"TAREAS/MOTIVOS", "04"},
        {"SI42000000000", u"MOTIVOS DE TRASLADO", "02"},
        {"SI92000000000", u"CLASIFICACIONES", "02"},
        {"SI59000000000", u"SECTORES/USUARIOS", "13"},
        {"SI60000000000", u"NOTIFIC.RECLAMOS", "13"},
        {"SI76000000000", u"CONCEPTOS MRP", "02"},
        {"SI50000000000", u"MOTIVO BONIFICACION", "02"},
        {"SI66000000000", u"CUENTAS COMITENTES", "03"},
        {"SICD000000000", u"CERTIFICADOS DIGITAL", "02"},
        {"SICA000000000", u"CAMINOS ARCHIVOS", "02"},
        {"SIMA000000000", u"MODULOS ANEXOS", "02"},
        {"SI67000000000", u"CODIGOS ANULACION", "04"},
    };
    return catalogo;
}

void CreaEncabezadosTablas()
{
    // If a run stops halfway this row is still absent, and the next call goes through the whole
    // list again, updating the headings already there. The same test means that a heading newly
    // added to the list does not reach a table that already has SI67.
    if (Existe(QStringLiteral("SI67000000000"))) return;
    // Must come before the first GrabaTablas, since the arrays are shared and could still hold
    // values from an earlier write. Once is enough here because the loop itself puts nothing into
    // them.
    RutinasGenerales::LimpiaVectores();
    for (const EncabezadoTabla& e : CatalogoTablas()) {
        // Keys and widths are plain ASCII and the titles UTF-16 literals, hence the two different
        // conversions.
        const QString clave = QString::fromLatin1(e.clave);
        // The title takes exactly 20 characters so that the width lands in positions 21 and 22:
        // "MARCAS" is followed by 14 blanks and then "03". Joining them without the fixed length
        // would move the digits with every title.
        const QString funcion = Vb::Fijo(QString::fromUtf16(e.titulo), 20) + QString::fromLatin1(e.ancho);
        // the side columns are left as they are: the hand-over arrays are empty
        GrabaTablas(Existe(clave) ? QStringLiteral("U") : QStringLiteral("I"), clave, funcion);
    }
}

} // namespace RutinasZebrio
