/*
 * Builds the SELECT for one of nine kinds of record, shows its rows in a grid dialog and hands the
 * accepted row back through global variables. The dialog constructor consumes the request left in
 * those globals, creates the columns, and opens the query from the statement parts that the free
 * functions assemble. The launchers at the end fill the globals, show a form and return once it
 * has closed. Because the globals are shared, a request must be in place before FRMConsulta is
 * constructed, and the answer read before another lookup starts.
 */
#include "lookup/FRMConsulta.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesRegistro.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "grids/ComandosGrilla.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Types::ParametrosEmpresa;

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
using RutinasBaseDatos::Comillas;

namespace ConsultaGeneral {

namespace {
bool Instalacion(const char* codigo) { return ParametrosEmpresa.CodigoInstalacion == QLatin1String(codigo); }
Columna C(const QString& campo, const QString& caption, char al = ' ', const QString& formato = {})
{
    return Columna{campo, caption, QChar(QLatin1Char(al)), formato};
}
} // namespace

// Both arrays are indexed by the position of the letter in Tipos, so K, at position 8, gives
// "Consulta de Contratos". A new letter needs an entry in each array, a wider bound here and a
// case in both switches. An index out of range leaves the two outputs untouched.
void Titulos(int tipo, const QString& titulo, QString& caption, QString& nombre)
{
    static const char* captions[] = {"Consulta de Artículos", "Consulta de Clientes", "Consulta de Proveedores",
                                     "Consulta de Vendedores", "", "Consulta de Notas de Pedido",
                                     "Consulta de Composiciones", "Consulta de Manifiestos", "Consulta de Contratos"};
    static const char* nombres[] = {"Consulta de Articulos", "Consulta de Clientes", "Consulta de Proveedores",
                                    "Consulta de Vendedores", "Consulta Tablas", "Consulta Nota Pedido",
                                    "Consulta de Composiciones", "Consulta Manifiestos", "Consulta Contratos"};
    if (tipo < 0 || tipo > 8) return;
    caption = QString::fromUtf8(captions[tipo]);
    nombre = QString::fromUtf8(nombres[tipo]);
    // The general tables kind has no caption of its own: the caller's title is used, or a standard
    // prompt when that title is blank.
    if (tipo == 4)
        caption = titulo.trimmed().isEmpty() ? QStringLiteral("Seleccione el Código Correspondiente") : titulo.trimmed();
}

// Column order is a contract with Aceptar, which reads cells by position: 0 is the code and 1 the
// description for every kind. Add new columns at the end, or adjust the indexes there.
std::vector<Columna> Columnas(int tipo, const QString& modo)
{
    using RG::LeyendaCuit;
    using RG::LeyendaLocalidad;
    using RG::LeyendaProvincia;
    switch (tipo) {
    case 0:
        return {C("NUMERO", "Número"), C("DESCRIP", "Descripción"), C("AGRUPMIEN", "Agrupamiento"),
                C("EQUIVALENC", "Equivalencia"), C("MARCA", "Marca", 'C'), C("PRESVENTA", "Pres.Vta", 'C'),
                C("PRESCOMPRA", "Pres.Cpa", 'C'), C("FECINHAB", "Inhabilitación", 'C'), C("INHABILITADO", "Discontinuado", 'C')};
    case 1: {
        // In mode SE the statement reads CLIENTES and SERVICIO together, so the table prefix ties
        // the province to the customer.
        std::vector<Columna> r = {C("NUMERO", "Número"), C("RAZONSOC", "Razón Social"), C("DIRECCION", "Dirección"),
                                  C("LOCALIDAD", LeyendaLocalidad), C("CODPOSTAL", "Código Postal", 'C'),
                                  C(modo == QLatin1String("SE") ? "CLIENTES.PROVINCIA" : "PROVINCIA", LeyendaProvincia, 'C'),
                                  C("CUIT", LeyendaCuit), C("AGRUPA", "Agrupamiento"), C("FECINHAB", "Inhabilitación", 'C')};
        // Pushed after the nine fixed columns, this one lands at index 9, the cell Aceptar copies
        // for the same installation.
        if (Instalacion("KWOR")) r.push_back(C("AUXILIAR1", "Facturación", 'C'));
        return r;
    }
    case 2:
        return {C("NUMERO", "Número"), C("RAZONSOC", "Razón Social"), C("DIRECCION", "Dirección"),
                C("LOCALIDAD", LeyendaLocalidad), C("CODPOSTAL", "Código Postal", 'C'), C("PROVINCIA", LeyendaProvincia, 'C'),
                C("CUIT", LeyendaCuit), C("AGRUPA", "Agrupamiento")};
    case 3:
        return {C("NUMERO", "Número"), C("APEYNOM", "Nombre y Apellido"), C("MAXDESC", "Max. Descuento", 'R'),
                C("MODIFPREC", "Modifica Precios", 'C')};
    case 4: return {C("CODIGO", "Código"), C("DESCRIPCION", "Descripción")};
    case 5:
        return {C("NUMERO", "Número", 'L'), C("FECHAEMISION", "Emisión", 'C'), C("FECHAVENCIMIENTO", "Vencimiento", 'C'),
                C("CANTIDAD", "Cantidad", 'R'), C("PRECIO", "Precio", 'R'), C("IMPORTE", "Importe", 'R'),
                C("SALDO", "SALDO", 'R'), C("ESTADO", "Estado", 'C'), C("AREA", "Area", 'L'), C("NOMBRE", "Nombre", 'L'),
                C("PROVEEDOR", "Proveedor", 'L'), C("MONEDAORIG", "M.Origen", 'C')};
    case 6: return {C("PRODUCTO", "Producto"), C("DESCRIP", "Descripción")};
    case 7:
        // Aceptar hands all fourteen cells back by index, and the SELECT for this kind lists its
        // fields in this same order.
        return {C("MANIFIESTO", "Manifiesto"), C("TIPOMANIF", "Tipo Manif."), C("CLIENTE", "Generador"),
                C("RAZONSOC", "Razón Social"), C("NROREQ", "Nro.Requerim."), C("ITEM", "Item"), C("ARTICULO", "Articulo"),
                C("CANTFRE", "Ca/Co/..", 'R', QStringLiteral("#0.000")), C("BULTFRE", "Kg/Lt/..", 'R', QStringLiteral("#0.000")),
                C("PROCESADO", "Proc."), C("REMITO", "Pre-Factura"), C("FECHAREM", "Fecha PF"), C("CLIENTEREM", "Cliente"),
                C("RAZONSOCREM", "Razón Social")};
    case 8:
        return {C("NUMERO", "Número", 'L'), C("DESCRIPCION", "Descripción", 'L'), C("CLIENTE", "Cliente", 'C'),
                C("RAZONSOCIAL", "Razón Social", 'L'), C("PROVEEDOR", "Proveedor", 'C'),
                C("RAZONSOCIALPROV", "Razón Social", 'L'), C("INICIO", "Inicio", 'C'),
                C("INHABILITACION", "Inhabilitación", 'C'), C("CIERRE", "Cierre", 'C')};
    default: return {};
    }
}

QString Campos(const std::vector<Columna>& columnas)
{
    QStringList r;
    for (const Columna& c : columnas)
        if (!c.campo.trimmed().isEmpty()) r << c.campo;
    return r.join(QLatin1Char(','));
}

// The condition comes out either empty or starting with WHERE, so later pieces know whether to
// join with WHERE or AND. The ordering part may also carry a GROUP BY, which has to stay in front
// of its ORDER BY.
void ProcesaSQL(const Entrada& e, const QString& campos, QString& base, QString& condicion, QString& filtro, QString& orden)
{
    condicion.clear();
    // Rebuilding the statement also drops a column filter held in this part, for instance when the
    // closed-contracts box is clicked.
    filtro.clear();
    orden = QStringLiteral(" ORDER BY NUMERO");
    const QString modo = e.modo;
    switch (e.tipo) {
    case 0: base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ARTICULO"); break;
    case 1:
        if (modo == QLatin1String("SE")) {
            base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM CLIENTES,SERVICIO");
            condicion = QStringLiteral(" WHERE CLIENTES.NUMERO=SERVICIO.CLIENTE");
            // Grouping by every selected field collapses the join: a customer with three SERVICIO
            // rows would otherwise be listed three times.
            orden = QStringLiteral(" GROUP BY ") + campos + QStringLiteral(" ORDER BY NUMERO");
        } else {
            base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM CLIENTES");
        }
        break;
    case 2:
        base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM PROVEEDO");
        // This installation lists only suppliers whose AUXILIAR1 is not above the user's level, an
        // empty level counting as "0". The comparison is between texts, so "10" ranks below "9".
        if (Instalacion("TEMG"))
            condicion = QStringLiteral(" WHERE ") + RutinasBaseDatos::Concatenar(QStringLiteral("AUXILIAR1"), QStringLiteral("''"))
                + QStringLiteral("<=") + Comillas(RG::UsuarioActual.Nivel.isEmpty() ? QStringLiteral("0") : RG::UsuarioActual.Nivel)
                + QStringLiteral(" ");
        break;
    case 3: base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM VENDEDOR"); break;
    case 4: {
        const QString prefijo = e.parametro.trimmed();
        const QString lc = QString::number(e.largoCodigo), ld = QString::number(e.largoDescripcion);
        // MID$ counts from 1, so the code starts right after a five-character prefix: with length
        // 2, the key SI12101 yields the code 01. The ordering repeats the expression instead of
        // using the alias.
        QString columnaCodigo = QStringLiteral("MID$(CLAVE,6,") + lc + QStringLiteral(") AS CODIGO , ");
        orden = QStringLiteral(" ORDER BY MID$(CLAVE,6,") + lc + QStringLiteral(")");
        QString extra;
        if (modo == QLatin1String("CC"))
            extra = QStringLiteral(" AND MID$(FUNCION,16,1) = 'C' AND (MID$(FUNCION,18,1) = 'C' OR MID$(FUNCION,18,1) = 'T') ");
        else if (modo == QLatin1String("CP"))
            extra = QStringLiteral(" AND MID$(FUNCION,16,1) = 'P' AND (MID$(FUNCION,18,1) = 'C' AND MID$(FUNCION,46,2) = 'CH') ");
        // Keys under this prefix hold three levels, in positions 6-7, 8-10 and 11-12, and the
        // prefix length selects the level listed. Prefix SIRE101 has 7 characters, so the code
        // starts at 6+7-5=8, and SIRE10102000 qualifies because positions 8-10 are 020 and 11-12
        // are 00. The assignments here replace any condition set by modes CC or CP.
        if (prefijo.left(5) == QLatin1String("SIRE1")) {
            const int l = int(prefijo.size());
            columnaCodigo = QStringLiteral(" MID$(CLAVE,") + QString::number(6 + l - 5) + QStringLiteral(",") + lc
                + QStringLiteral(") AS CODIGO , ");
            orden = QStringLiteral(" ORDER BY CLAVE");
            if (l == 5) extra = QStringLiteral(" AND MID$(CLAVE,8,5) = '00000'");
            else if (l == 7) extra = QStringLiteral(" AND MID$(CLAVE,8,3) <> '000' AND MID$(CLAVE,11,2) = '00'");
            else extra = QStringLiteral(" AND MID$(CLAVE,11,2) <> '00'");
        }
        // The description is the first characters of FUNCION, up to the requested length. The
        // range in the condition selects keys that begin with the prefix: SI12101 falls between
        // SI121 and SI121zzzzz.
        base = QStringLiteral("SELECT ") + columnaCodigo + QStringLiteral("LEFT$(FUNCION,") + ld
            + QStringLiteral(") AS DESCRIPCION FROM TABLAS");
        // the prefix reaches SQL only as a literal
        condicion = QStringLiteral(" WHERE CLAVE>=") + Comillas(prefijo) + QStringLiteral(" AND CLAVE<=")
            + Comillas(prefijo + QStringLiteral("zzzzz")) + extra;
        break;
    }
    case 5:
        base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM NOTAPEDIDO");
        orden = QStringLiteral(" ORDER BY PROVEEDOR,NUMERO");
        // With a supplier given, only its approved notes are listed; without one, notes of every
        // supplier and state appear.
        if (!e.parametro.trimmed().isEmpty())
            condicion = QStringLiteral(" WHERE PROVEEDOR=") + Comillas(e.parametro.trimmed()) + QStringLiteral(" AND ESTADO='A'");
        break;
    case 6:
        // The field list passed in is not used here, because DESCRIP has to be computed. The outer
        // join keeps products that have no article row, and their null description is replaced by
        // a fixed word.
        base = QStringLiteral("SELECT PRODUCTO,")
            + RutinasBaseDatos::ArmaCondicional(QStringLiteral("DESCRIP IS NULL"), QStringLiteral("'Composición'"),
                                                QStringLiteral("DESCRIP"))
            + QStringLiteral(" AS DESCRIP");
        // Oracle gets its own (+) notation for the same outer join, which puts the join in the
        // condition instead of in the base.
        if (CI::TipoBaseDatos == QLatin1String("ORACLE")) {
            base += QStringLiteral(" FROM COMPOSIC,ARTICULO");
            condicion = QStringLiteral(" WHERE COMPOSIC.PRODUCTO=ARTICULO.NUMERO(+) ");
        } else {
            base += QStringLiteral(" FROM COMPOSIC LEFT JOIN ARTICULO ON COMPOSIC.PRODUCTO=ARTICULO.NUMERO ");
        }
        // A product with several COMPOSIC rows appears once.
        orden = QStringLiteral(" GROUP BY PRODUCTO,DESCRIP ORDER BY PRODUCTO");
        break;
    case 7:
        // Fields are spelled out with their table because CLIENTE and NROREQ exist in both, and
        // unqualified names would be ambiguous. The left join keeps manifests that have no items.
        base = QStringLiteral("SELECT MANIFC.MANIFIESTO, MANIFC.TIPOMANIF, MANIFC.CLIENTE, MANIFC.RAZONSOC, MANIFC.NROREQ, "
                              "MANIFI.ITEM, MANIFI.ARTICULO, MANIFI.CANTFRE, MANIFI.BULTFRE, MANIFI.PROCESADO, MANIFI.REMITO, "
                              "MANIFI.FECHAREM, MANIFI.CLIENTEREM, MANIFI.RAZONSOCREM FROM MANIFC LEFT JOIN MANIFI"
                              " ON MANIFC.CLIENTE = MANIFI.CLIENTE AND MANIFC.NROREQ = MANIFI.NROREQ");
        orden = QStringLiteral(" ORDER BY MANIFC.MANIFIESTO, MANIFC.TIPOMANIF");
        // A manifest without items passes the NROCERT test too, since its joined columns are null.
        // The REMITO test below excludes it, because null never equals a value.
        if (!e.cliente.trimmed().isEmpty())
            condicion = QStringLiteral(" WHERE MANIFC.CLIENTE = ") + Comillas(e.cliente.trimmed())
                + QStringLiteral(" AND MANIFI.NROCERT IS NULL");
        if (!e.remito.trimmed().isEmpty())
            condicion += (condicion.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND"))
                + QStringLiteral(" MANIFI.REMITO = ") + Comillas(e.remito.trimmed());
        break;
    case 8:
        base = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM CONTRATOS");
        if (e.sinCerrados) condicion = QStringLiteral(" WHERE CIERRE IS NULL");
        break;
    // An unknown kind leaves an empty base and returns before any mode condition is added.
    default: base.clear(); return;
    }
    QString extra;
    if (e.tipo == 0) {
        // The brackets keep the OR together if the condition is later extended with AND.
        if (modo == QLatin1String("D")) extra = QStringLiteral("(DESPACHO = 'S' OR PARTIDA = 'S')");
        else if (modo == QLatin1String("S")) extra = QStringLiteral("NROSERIE = 'S'");
        else if (modo == QLatin1String("I")) extra = QStringLiteral("INVENTARIO = 'S'");
        else if (modo == QLatin1String("E")) extra = QStringLiteral("MODIFDESCR = 'N'");
    }
    if ((e.tipo == 0 || e.tipo == 1) && modo == QLatin1String("F")) extra = QStringLiteral("FACTURABLE = 'S'");
    if (!extra.isEmpty()) condicion += (condicion.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + extra;
}

} // namespace ConsultaGeneral

namespace CG = ConsultaGeneral;

// Everything up to opening the query happens here, before the window is shown. The columns must
// exist before ProcesaSQL runs, because it takes the field list from the grid.
FRMConsulta::FRMConsulta(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMConsulta"));
    setWindowTitle(QStringLiteral("Consulta General"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    Interfaz::RelojArena(true);
    auto* v = new QVBoxLayout(this);
    CHKNoMostrarCerrados = new QCheckBox(QStringLiteral("E&xcluir los Contratos Cerrados"), this);
    CHKNoMostrarCerrados->setObjectName(QStringLiteral("CHKNoMostrarCerrados"));
    CHKNoMostrarCerrados->hide();
    CHKNoMostrarCerrados->setEnabled(false);
    v->addWidget(CHKNoMostrarCerrados);
    Tabla = new TDBGrid(this);
    Tabla->setObjectName(QStringLiteral("Tabla"));
    v->addWidget(Tabla, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    h->addWidget(CMDAceptar);
    h->addWidget(CMDCancelar);
    v->addLayout(h);
    resize(433, 380);

    const QString letra = RG::RespuestaFormulario;
    // An empty letter means articles, and an unknown one gives -1. Longer texts are rejected
    // separately because indexOf would accept a run of letters: "CP" would be found at 1.
    tipo_ = letra.isEmpty() ? 0 : int(CG::Tipos.indexOf(letra));
    if (letra.size() > 1) tipo_ = -1;
    // Cleared at once so that a cancelled lookup leaves an empty answer; in this class only
    // Aceptar fills it again.
    RG::RespuestaFormulario.clear();
    entrada_.tipo = tipo_;
    entrada_.modo = RG::ModoConsulta;
    // The inputs are copied because the statement can be rebuilt while the window is open, and
    // Aceptar reuses some of these globals for its answer.
    entrada_.parametro = RG::AuxiliarAlfa[0];
    entrada_.cliente = RG::AuxiliarAlfa[2];
    entrada_.remito = RG::AuxiliarAlfa[10];
    entrada_.largoCodigo = RG::AuxiliarEntero[0];
    entrada_.largoDescripcion = RG::AuxiliarEntero[1];
    if (tipo_ < 0) {
        // an unknown kind builds no statement: the window says so and closes as a cancel
        Interfaz::RelojArena(false);
        Interfaz::MsgBox(QStringLiteral("El tipo de consulta \"") + letra + QStringLiteral("\" no existe."), Interfaz::vbExclamation,
                         QStringLiteral("Consulta General"));
        RG::ModoConsulta.clear();
        // Leaving here means no columns, no query and no connected buttons. The object still
        // exists, so exec and Activacion test Valida before going on.
        return;
    }
    QString caption;
    CG::Titulos(tipo_, RG::AuxiliarAlfa[1], caption, nombreGrilla_);
    // The title serves one lookup; left in place, it would caption the next tables lookup that
    // gives none.
    if (tipo_ == 4) RG::AuxiliarAlfa[1].clear();
    // For this installation a mode starting with Z carries the window title: "ZObras" shows
    // "Obras". The mode is then emptied, before the columns and the statement are built, so it
    // adds no condition.
    if (tipo_ == 1 && ParametrosEmpresa.CodigoInstalacion == QLatin1String("DUFT") && entrada_.modo.startsWith(QLatin1Char('Z'))) {
        caption = nombreGrilla_ = entrada_.modo.mid(1);
        entrada_.modo.clear();
        RG::ModoConsulta.clear();
    }
    setWindowTitle(caption);
    // The lower-case name identifies the grid, its saved layout and the window position, so
    // changing it would detach settings already stored.
    nombreGrilla_ = nombreGrilla_.toLower();
    Grilla& g = Tabla->grilla();
    g.Name = nombreGrilla_;
    for (const CG::Columna& c : CG::Columnas(tipo_, entrada_.modo)) {
        ColumnaDatos& col = g.AgregaColumna(c.caption, c.campo);
        // The grid's alignment codes are 0 for left, 1 for right and 2 for centre; a blank keeps
        // the grid's default.
        if (c.alineacion == QLatin1Char('L')) col.Alignment = col.HeadAlignment = 0;
        else if (c.alineacion == QLatin1Char('R')) col.Alignment = col.HeadAlignment = 1;
        else if (c.alineacion == QLatin1Char('C')) col.Alignment = col.HeadAlignment = 2;
        col.NumberFormat = c.formato;
    }
    if (tipo_ == 5) {
        // The grid shows words for the stored letters, while the SQL condition goes on comparing
        // the letter itself.
        if (auto* c = g.ColumnaPorCampo(QStringLiteral("ESTADO"))) {
            c->AgregarItem(ValueItem{QStringLiteral("S"), QStringLiteral("En Suspenso")});
            c->AgregarItem(ValueItem{QStringLiteral("A"), QStringLiteral("Aprobado")});
            c->AgregarItem(ValueItem{QStringLiteral("N"), QStringLiteral("No Aprobado")});
            c->SetTranslate(true);
        }
    }
    // The tables kind has no filter bar: its two columns are aliases of expressions, which
    // standard SQL does not let a WHERE clause name.
    g.FilterBar = tipo_ != 4;
    // each filter cell offers the column filter dialog
    for (int i = 0; i < g.CantidadColumnas(); ++i) g.Columna(i).FilterButton = g.FilterBar;
    Tabla->AplicaColumnas();
    RG::InicioFormulario(this, true);
    // The result is kept because Activacion adjusts the column widths only when it is false.
    layout_ = RutinasGrilla::AplicaConfiguracion(g, nombreGrilla_);
    RG::RestauraPosicionFormulario(this, nombreGrilla_ + QStringLiteral("\\"));
    if (tipo_ == 8) {
        CHKNoMostrarCerrados->show();
        CHKNoMostrarCerrados->setEnabled(true);
        // The saved state has to be restored before the first ProcesaSQL, which reads the box.
        // Other kinds leave it hidden and unchecked.
        CHKNoMostrarCerrados->setChecked(
            Registry::LeerValor(nombreGrilla_ + QStringLiteral("\\") + RG::UsuarioActual.Codigo.trimmed(), QStringLiteral("Cerrados"))
            == QLatin1String("S"));
        connect(CHKNoMostrarCerrados, &QCheckBox::clicked, this, [this] {
            ProcesaSQL();
            RutinasGrilla::AbreConsultaGrilla(Tabla->grilla(), c_, *CI::ConexionGestionDatos);
        });
    }
    ProcesaSQL();
    RutinasGrilla::AbreConsultaGrilla(g, c_, *CI::ConexionGestionDatos);
    Interfaz::RelojArena(false);

    connect(CMDAceptar, &QPushButton::clicked, this, &FRMConsulta::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tabla, &QAbstractItemView::doubleClicked, this, &FRMConsulta::Aceptar);
    connect(Tabla, &TDBGrid::MenuPedido, this, [this] {
        RG::ComandoMenuGrilla.clear();
        RutinasGrilla::MenuGrilla(this, Tabla->grilla(), c_, *CI::ConexionGestionDatos);
    });
    connect(Tabla, &TDBGrid::FiltroPedido, this, [this](int col) {
        RutinasGrilla::FiltroColumna(this, Tabla->grilla(), c_.Recordset, *CI::ConexionGestionDatos, c_.Base, c_.Condicion,
                                     c_.Filtro, c_.Orden, col, nullptr);
    });
}

// Covers a window destroyed without passing through done; after a normal close the call does
// nothing.
FRMConsulta::~FRMConsulta() { Descarga(); }

// Refreshes the parts in c_ but does not run them; the caller must reopen the grid's query
// afterwards. Only the field name of each column matters here, so the rest is left blank.
void FRMConsulta::ProcesaSQL()
{
    entrada_.sinCerrados = CHKNoMostrarCerrados->isChecked();
    std::vector<CG::Columna> cols;
    for (int i = 0; i < Tabla->grilla().CantidadColumnas(); ++i)
        cols.push_back(CG::Columna{Tabla->grilla().Columna(i).DataField, {}, QChar(), {}});
    CG::ProcesaSQL(entrada_, CG::Campos(cols), c_.Base, c_.Condicion, c_.Filtro, c_.Orden);
}

// For an unknown kind this returns at once as a cancel, without entering the event loop or calling
// done, so the cleanup is left to the destructor.
int FRMConsulta::exec()
{
    if (!Valida()) return QDialog::Rejected;
    return QDialog::exec();
}

void FRMConsulta::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Activacion();
}

// Runs once, on the first show, even if the window is shown again later.
void FRMConsulta::Activacion()
{
    if (activado_ || !Valida()) return;
    activado_ = true;
    if (!layout_) RutinasGrilla::AjustaColumnas(Tabla->grilla());
    const QString modo = RG::ModoBusquedaTecla;
    // The search request is consumed before it is acted on, so it cannot reach the next lookup.
    RG::ModoBusquedaTecla.clear();
    // The first letter picks the action, F to filter or B to search, and the second the column, N
    // for the code and D for the description. "FD" thus opens the filter on column 1; other values
    // do nothing.
    const int col = modo.endsWith(QLatin1Char('N')) ? 0 : 1;
    if (modo == QLatin1String("FN") || modo == QLatin1String("FD")) {
        Tabla->grilla().Col = col;
        RutinasGrilla::FiltroColumna(this, Tabla->grilla(), c_.Recordset, *CI::ConexionGestionDatos, c_.Base, c_.Condicion,
                                     c_.Filtro, c_.Orden, col, nullptr);
    } else if (modo == QLatin1String("BN") || modo == QLatin1String("BD")) {
        Tabla->grilla().Col = col;
        RutinasGrilla::BuscarEnGrilla(Tabla->grilla(), c_.Recordset);
    }
}

void FRMConsulta::Aceptar()
{
    Grilla& g = Tabla->grilla();
    const int fila = g.FilaActual();
    const QString codigo = fila < 0 ? QString() : g.ValorCelda(fila, 0).toString().trimmed();
    // With no current row, or a blank code, the window stays open and nothing is handed over.
    if (codigo.isEmpty()) {
        RG::PonerFoco(Tabla);
        return;
    }
    RG::RespuestaFormulario = codigo;
    // This replaces the input parameter with the description, so callers must set the parameter
    // again for each lookup.
    RG::AuxiliarAlfa[0] = g.ValorCelda(fila, 1).toString();
    // Column 9 exists only under this same condition, so the two tests have to change together.
    if (tipo_ == 1 && ParametrosEmpresa.CodigoInstalacion == QLatin1String("KWOR"))
        RG::AuxiliarAlfa[9] = g.ValorCelda(fila, 9).toString();
    // Manifests return the whole row, each cell under its own index, which overwrites the
    // description just stored in position 0 with the manifest number. The two quantities, cells 7
    // and 8, go to the numeric array, so text positions 7 and 8 are not written.
    if (tipo_ == 7) {
        for (int c = 0; c <= 6; ++c) RG::AuxiliarAlfa[c] = g.TextoCelda(fila, c);
        RG::AuxiliarNume[7] = RG::ValorNumerico(g.TextoCelda(fila, 7));
        RG::AuxiliarNume[8] = RG::ValorNumerico(g.TextoCelda(fila, 8));
        for (int c = 9; c <= 13; ++c) RG::AuxiliarAlfa[c] = g.TextoCelda(fila, c);
    }
    RG::ModoConsulta.clear();
    accept();
}

void FRMConsulta::keyPressEvent(QKeyEvent* e)
{
    // Enter accepts the row only while the grid has the focus; otherwise QDialog applies its usual
    // handling of Enter and Escape.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == Tabla) {
        Aceptar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Accepting, cancelling and closing the window all pass through here. The cleanup comes first, so
// the position is saved while the window is still visible.
void FRMConsulta::done(int r)
{
    Descarga();
    QDialog::done(r);
}

void FRMConsulta::Descarga()
{
    // Both done and the destructor call this. Without the flag, the second call could wipe a
    // ModoConsulta set in the meantime for another lookup.
    if (descargado_) return;
    descargado_ = true;
    // The name is empty when the kind was unknown, and there is then no key to save the position
    // under.
    if (!nombreGrilla_.trimmed().isEmpty()) RG::GuardaPosicionFormulario(this, nombreGrilla_ + QStringLiteral("\\"));
    RG::ModoConsulta.clear();
    c_.Recordset.Close();
    if (tipo_ == 8) RG::GuardaConfigFormulario(nombreGrilla_, QStringLiteral("Cerrados"), CHKNoMostrarCerrados->isChecked());
}

// ---------------------------------------------------------------- launchers

namespace RutinasQuimel {

std::function<void(QDialog&)> MostrarFormulario = [](QDialog& f) { RutinasGrilla::MostrarModal(f); };

namespace {
// The calling control is disabled while the form is open, and pending events are processed before
// it is enabled again, so leftover clicks on it do not start a second lookup. A null control is
// accepted; any other must outlive the form, since it is used after closing.
void Muestra(QWidget* control, QDialog& formulario)
{
    if (control) {
        control->setFocus();
        control->setEnabled(false);
    }
    MostrarFormulario(formulario);
    Interfaz::DoEvents();
    if (control) {
        control->setEnabled(true);
        control->setFocus();
    }
}
} // namespace

// The globals must be filled before the form is declared, because its constructor reads them. "G"
// is position 4 in Tipos, and the cleared title selects the standard caption. Afterwards
// RespuestaFormulario holds the code, or is empty on cancel.
void ConsultaTablas(QWidget* control, const QString& prefijo, int largoCodigo, int largoDescripcion)
{
    RG::ModoConsulta.clear();
    RG::RespuestaFormulario = QStringLiteral("G");
    RG::AuxiliarAlfa[0] = prefijo;
    RG::AuxiliarEntero[0] = largoCodigo;
    RG::AuxiliarEntero[1] = largoDescripcion;
    RG::AuxiliarAlfa[1].clear();
    FRMConsulta f;
    Muestra(control, f);
}

// Two-character codes, with descriptions cut at 17 characters.
void ConsultaCodigosComprobante(QWidget* control) { ConsultaTablas(control, QStringLiteral("SI121"), 2, 17); }

void MuestraFormularioModal(QWidget* control, QDialog& formulario) { Muestra(control, formulario); }

// Cost-centre mode N opens nothing, C opens the form for every type, and other modes open it for
// every type except AN. When nothing opens, the cleared answer reads like a cancel.
void MuestraFormularioCampo(const QString& tipo, QWidget* control, QDialog& formulario)
{
    const QString modo = ParametrosEmpresa.ModoCentroCosto;
    if (modo == QLatin1String("N") || (modo != QLatin1String("C") && tipo == QLatin1String("AN"))) {
        RG::RespuestaFormulario.clear();
        return;
    }
    // The form already exists at this point, so it has to read the type when shown; one that reads
    // it in its constructor, as FRMConsulta does, would miss it.
    RG::RespuestaFormulario = tipo;
    Muestra(control, formulario);
}

// Unlike the other launchers it takes no calling control, and it leaves RespuestaFormulario and
// ModoConsulta as they were.
void MuestraFormulario(const QString& texto0, const QString& texto1, QDialog& formulario)
{
    RG::AuxiliarAlfa[0] = texto0;
    RG::AuxiliarAlfa[1] = texto1;
    for (int i = 2; i <= 4; ++i) RG::AuxiliarAlfa[i].clear();
    RG::AuxiliarFecha[0] = ParametrosEmpresa.FechaDesdeFondos;
    RG::AuxiliarFecha[1] = ParametrosEmpresa.FechaHastaFondos;
    MostrarFormulario(formulario);
    Interfaz::DoEvents();
}

namespace {
// The default is used for a missing box, an empty text, an unfilled mask or a date that converts
// to 0, so callers get a usable limit without checking the entry.
double FechaDeCaja(QLineEdit* caja, double defecto)
{
    if (!caja) return defecto;
    const QString t = caja->text();
    if (t.isEmpty() || t == QLatin1String("________")) return defecto;
    const double f = RG::FechaDeMascara(t, QStringLiteral("D"));
    return f == 0 ? defecto : f;
}
} // namespace

void ConsultaDesdeFecha(QWidget* control, QLineEdit* fecha, const QString& modo, QDialog& formulario)
{
    RG::ModoConsulta = modo;
    RG::AuxiliarAlfa[0].clear();
    RG::AuxiliarFecha[0] = FechaDeCaja(fecha, ParametrosEmpresa.FechaDesdeFondos);
    // Dates travel as day counts from 30 December 1899, so this open upper limit is 73050, the
    // last day of 2099.
    RG::AuxiliarFecha[1] = QDate(1899, 12, 30).daysTo(QDate(2099, 12, 31));
    Muestra(control, formulario);
}

void ConsultaMovimientosFechas(QWidget* control, QLineEdit* desde, QLineEdit* hasta, QDialog& formulario)
{
    RG::ModoConsulta = QStringLiteral("MOV");
    RG::AuxiliarAlfa[0].clear();
    // Each limit falls back on its own, so one box may be filled and the other left blank.
    RG::AuxiliarFecha[0] = FechaDeCaja(desde, ParametrosEmpresa.FechaDesdeFondos);
    RG::AuxiliarFecha[1] = FechaDeCaja(hasta, ParametrosEmpresa.FechaHastaFondos);
    Muestra(control, formulario);
}

} // namespace RutinasQuimel
