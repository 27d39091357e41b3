/*
 * Runs an article lookup dialog: a filterable list on the first tab and six detail tabs that
 * follow the chosen article. The constructor builds the widgets, restores settings, takes its
 * input from shared globals and runs the first query. Moving in the list reaches CambioFila, which
 * sets articulo_ and marks every detail tab stale in refrescar_; MuestraTab then reloads a tab
 * only when it is on show and stale. Aceptar hands the article back through
 * RG::RespuestaFormulario and RG::AuxiliarAlfa[0], and must do so before the dialog closes,
 * because Descarga then saves the settings and closes the recordsets, once.
 */
#include "lookup/FRMConsultaArticulos.h"

#include "codes/RutinasPelvorLectores.h"
#include "codes/RutinasPelvorNiveles.h"
#include "codes/RutinasZebrioPermisos.h"
#include "codes/RutinasZebrioValores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesRegistro.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "grids/ComandosGrilla.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using Types::ParametrosEmpresa;

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace CA = ConsultaArticulos;
using CA::Vista;
using Interfaz::MsgBox;

namespace {

// Despite its name, this section holds the view flags of both the article list and the dispatch
// tab; kSeccion keeps the window position and the range check box.
const QString kSeccionDespacho = QStringLiteral("CONSULTA ARTICULOS\\DESPACHO");
const QString kSeccion = QStringLiteral("Consulta Articulos\\");

// One grid column: campo is the recordset or array field it shows and also the key by which
// Formato and Visible find it later. The captions hold accents and are decoded as UTF-8, the field
// names as Latin-1.
struct Col {
    const char* caption;
    const char* campo;
};

// The article list's columns, in order.
const Col kColumnasLista[] = {
    {"Número", "NUMERO"},          {"Descripción", "DESCRIP"},           {"Equivalencia", "EQUIVALENC"},
    {"Agrupamiento", "AGRUPMIEN"}, {"Código Barras", "CODBARRAS"},       {"Marca", "ALFA01"},
    {"Prs.Compra", "PRESCOMPRA"},  {"Presentación Compra", "DESPRSCOMPRA"}, {"Prs.Venta", "PRESVENTA"},
    {"Presentación Venta", "DESPRSVENTA"}, {"Descuento", "DESCUENTO"},   {"Descuento Especial", "DESCUENTOESP"},
    {"Origen", "ORIGEN"},          {"Inhabilitación", "FECINHAB"},       {"Discontinuado", "INHABILITADO"},
    {"D.Unid.", "DOBLEMED"},       {"Despacho", "DESPACHO"},             {"Partida", "PARTIDA"},
    {"Serie", "NROSERIE"},         {"Kit", "KIT"},                       {"Auxiliar 1", "AUXILIAR1"},
    {"Auxiliar 2", "AUXILIAR2"},   {"Auxiliar 3", "AUXILIAR3"},          {"Auxiliar 4", "AUXILIAR4"},
    {"Depósito", "DEPOSITO"},      {"Bultos", "BULTO"},                  {"Unidades", "UNIDAD"},
    {"Lista de Precio", "LISTAPRECIO"},
};

// Gives the Qt widget and its inner grid the same name. The parent owns the result, so no caller
// deletes it.
TDBGrid* NuevaGrilla(QWidget* padre, const QString& nombre)
{
    auto* g = new TDBGrid(padre);
    g->setObjectName(nombre);
    g->grilla().Name = nombre;
    return g;
}

void Columnas(TDBGrid* g, std::initializer_list<Col> cols)
{
    for (const Col& c : cols) g->grilla().AgregaColumna(QString::fromUtf8(c.caption), QString::fromLatin1(c.campo));
}

// A field the grid doesn't have is skipped silently, so a mistyped name shows up only as an
// unformatted column.
void Formato(TDBGrid* g, const QString& campo, const QString& formato)
{
    if (auto* c = g->grilla().ColumnaPorCampo(campo)) c->NumberFormat = formato;
}

// Changes the column description only; AplicaVista follows its calls with AplicaColumnas to bring
// the widget into line. Unknown fields are ignored.
void Visible(TDBGrid* g, const QString& campo, bool v)
{
    if (auto* c = g->grilla().ColumnaPorCampo(campo)) c->Visible = v;
}

// An array-fed grid from rows of texts.
void LlenaArreglo(TDBGrid* g, const std::vector<CA::Fila>& filas, int columnas)
{
    // Redim takes the highest indexes, not counts: 3 rows of 13 columns become Redim(2, 12), and
    // an empty list gives -1 for the rows, after which nothing is copied.
    TablaTexto& t = g->grilla().Arreglo;
    t.Redim(int(filas.size()) - 1, columnas - 1);
    // Both limits apply to the columns: a row shorter than columnas copies just what it has, and a
    // longer one is cut.
    for (int f = 0; f < int(filas.size()); ++f)
        for (int c = 0; c < columnas && c < int(filas[f].size()); ++c) t(f, c) = filas[f][c];
    // The grid is told last, once the array is complete, so it doesn't read half-filled rows.
    g->grilla().AvisaDatos();
}

// Yields an empty string when the recordset is closed or not on a row, so callers can compare the
// result with "S" or test it for emptiness without checking the recordset first.
QString Valor(const RecordsetGrilla& rs, const QString& campo)
{
    if (!rs.IsOpen() || rs.Eof() || rs.Bof()) return {};
    return rs.Field(campo).toString();
}

// The hook, when set, takes the place of the blocking exec. Either way the callers read
// RG::ComandoMenuGrilla straight afterwards, so a replacement must have stored the choice there by
// the time it returns.
void MostrarMenu(QMenu& m)
{
    if (RutinasGrilla::MostrarMenu) RutinasGrilla::MostrarMenu(m);
    else m.exec(QCursor::pos());
}

} // namespace

// The order matters: widgets, columns, stored settings and formats, input from the globals, the
// row hooks, the first query, and the signal connections last, so that changes made during setup
// don't set off the connected handlers.
FRMConsultaArticulos::FRMConsultaArticulos(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMConsultaArticulos"));
    setWindowTitle(QStringLiteral("Consulta de Artículos"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The hourglass stays on until the first query is done, further down in this constructor.
    Interfaz::RelojArena(true);

    auto* raiz = new QVBoxLayout(this);
    TabDatos = new QTabWidget(this);
    TabDatos->setObjectName(QStringLiteral("TabDatos"));
    raiz->addWidget(TabDatos);

    // tab 0: range, category and list
    auto* t0 = new QWidget(TabDatos);
    auto* v0 = new QVBoxLayout(t0);
    CHKPedirRangos = new QCheckBox(QStringLiteral("&Solicitar Desde-Hasta Número de Artículo"), t0);
    CHKPedirRangos->setObjectName(QStringLiteral("CHKPedirRangos"));
    v0->addWidget(CHKPedirRangos);
    auto* filtros = new QHBoxLayout;
    auto* marcoRango = new QGroupBox(t0);
    auto* hr = new QHBoxLayout(marcoRango);
    for (int i = 0; i < 2; ++i) {
        auto* etiqueta = new QLabel(i == 0 ? QStringLiteral("&Desde") : QStringLiteral("&Hasta"), marcoRango);
        TXTDHArticulo[i] = new QLineEdit(marcoRango);
        TXTDHArticulo[i]->setObjectName(QStringLiteral("TXTDHArticulo%1").arg(i));
        etiqueta->setBuddy(TXTDHArticulo[i]);
        hr->addWidget(etiqueta);
        hr->addWidget(TXTDHArticulo[i]);
    }
    CMDContinuar = new QPushButton(QStringLiteral("Ac&eptar"), marcoRango);
    CMDContinuar->setObjectName(QStringLiteral("CMDContinuar"));
    hr->addWidget(CMDContinuar);
    auto* marcoRubro = new QGroupBox(t0);
    auto* hc = new QHBoxLayout(marcoRubro);
    COMRubros = new QComboBox(marcoRubro);
    COMRubros->setObjectName(QStringLiteral("COMRubros"));
    hc->addWidget(COMRubros, 1);
    CMDRubros = new QPushButton(QStringLiteral("Ac&eptar"), marcoRubro);
    CMDRubros->setObjectName(QStringLiteral("CMDRubros"));
    hc->addWidget(CMDRubros);
    filtros->addWidget(marcoRango);
    filtros->addWidget(marcoRubro);
    v0->addLayout(filtros);
    Tabla = NuevaGrilla(t0, QStringLiteral("Tabla"));
    v0->addWidget(Tabla, 1);
    TablaStock = NuevaGrilla(t0, QStringLiteral("TablaStock"));
    TablaStock->hide();
    v0->addWidget(TablaStock);
    TablaSustitutos = NuevaGrilla(t0, QStringLiteral("TablaSustitutos"));
    // Stays hidden and disabled unless jolt_ is set below; the grid is built in either case so
    // that the later code can refer to it.
    TablaSustitutos->hide();
    TablaSustitutos->setEnabled(false);
    v0->addWidget(TablaSustitutos);
    TabDatos->addTab(t0, QStringLiteral("A&rtículos"));

    // Adds a tab holding one grid, stores that grid through the reference and returns the tab's
    // layout so a second widget can be placed underneath. The order of these calls fixes the tab
    // numbers used by MuestraTab, refrescar_, consultas_ and setTabEnabled: prices 1, depots 2,
    // dispatches 3, series 4, movements 5, components 6.
    auto pestania = [&](const QString& titulo, TDBGrid*& g, const QString& nombre) {
        auto* w = new QWidget(TabDatos);
        auto* v = new QVBoxLayout(w);
        g = NuevaGrilla(w, nombre);
        v->addWidget(g, 1);
        TabDatos->addTab(w, titulo);
        return v;
    };
    pestania(QStringLiteral("Precios de &Listas"), TListas, QStringLiteral("TListas"));
    // The lower grid is created with the dialog as parent, and adding it to the layout moves it to
    // the tab page. It stays hidden until AbreUbicaciones fills it.
    pestania(QStringLiteral("&Stock por Depósitos"), TablaDepT, QStringLiteral("TablaDepT"))
        ->addWidget(TablaUbicaciones = NuevaGrilla(this, QStringLiteral("TablaUbicaciones")));
    TablaUbicaciones->hide();
    pestania(QStringLiteral("&Despachos"), TablaDespacho, QStringLiteral("TablaDespacho"))
        ->addWidget(TablaStockDesp = NuevaGrilla(this, QStringLiteral("TablaStockDesp")));
    TablaStockDesp->hide();
    pestania(QStringLiteral("S&eries"), TablaSerie, QStringLiteral("TablaSerie"))
        ->addWidget(LabelSeries = new QLabel(this));
    pestania(QStringLiteral("&Movimientos"), TablaMovimientos, QStringLiteral("TablaMovimientos"));
    pestania(QStringLiteral("Componentes del &KIT"), TablaComponentes, QStringLiteral("TablaComponentes"));

    auto* pie = new QHBoxLayout;
    LBLTexto = new QLabel(QStringLiteral("Solo los artículos facturables"), this);
    LBLTexto->setObjectName(QStringLiteral("LBLTexto"));
    QFont negrita = LBLTexto->font();
    negrita.setBold(true);
    LBLTexto->setFont(negrita);
    LBLStock = new QLabel(this);
    LBLStock->setObjectName(QStringLiteral("LBLStock"));
    LBLStock->setFont(negrita);
    LBLStock->hide();
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDAceptar->setObjectName(QStringLiteral("CMDAceptar"));
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    pie->addWidget(LBLTexto);
    pie->addWidget(LBLStock);
    pie->addStretch(1);
    pie->addWidget(CMDAceptar);
    pie->addWidget(CMDCancelar);
    raiz->addLayout(pie);

    // columns
    for (const Col& c : kColumnasLista) {
        Tabla->grilla().AgregaColumna(QString::fromUtf8(c.caption), QString::fromLatin1(c.campo));
        // The five fields left out here are the ones that the SELECT in ArticulosSustitutos
        // doesn't return. A column added to the list needs its field added there too, or an
        // exclusion here.
        if (QByteArray(c.campo) != "DESPRSCOMPRA" && QByteArray(c.campo) != "DESPRSVENTA" &&
            QByteArray(c.campo) != "PRESCOMPRA" && QByteArray(c.campo) != "PRESVENTA" &&
            QByteArray(c.campo) != "DESCUENTOESP")
            TablaSustitutos->grilla().AgregaColumna(QString::fromUtf8(c.caption), QString::fromLatin1(c.campo));
    }
    Columnas(TListas, {{"Lista", "C0"}, {"Nombre", "C1"}, {"Moneda", "C2"}, {"Incluye I.V.A.", "C3"},
                       {"Actualización", "C4"}, {"Precio Moneda Lista", "C5"}, {"Precio Cliente", "C6"},
                       {"Descuento", "C7"}, {"Precio Moneda Contraria", "C8"}, {"Vigencia", "C9"}});
    // This grid and TablaDepT use mode 1 and get their rows from LlenaArreglo, with C0, C1 and so
    // on naming array positions. The array is filled 13 wide, so positions 10 to 12 are carried
    // without a column.
    TListas->grilla().DataMode = 1;
    Columnas(TablaDepT, {{"Código", "C0"}, {"Depósito", "C1"}, {"Tipo", "C2"}, {"Total", "C3"}});
    // The size columns follow the four fixed ones: T1 reads C4 and T15 reads C18. Depositos relies
    // on this when it addresses size k, counted from 0, as column 4 + k.
    for (int k = 1; k <= 15; ++k) TablaDepT->grilla().AgregaColumna(QStringLiteral("T%1").arg(k), QStringLiteral("C%1").arg(k + 3));
    TablaDepT->grilla().DataMode = 1;
    Columnas(TablaDespacho, {{"Despacho", "DESPACHO"}, {"Partida", "PARTIDA"}, {"Origen", "ORIGEN"}, {"Aduana", "ADUANA"},
                             {"Destinación", "DESTINACION"}, {"Embarque", "EMBARQUE"}, {"Vencimiento", "FECHAVTO"},
                             {"Entrada", "FECENTRADA"}, {"Comprobante", "COMENTRADA"}, {"Proveedor", "PROVEEDOR"},
                             {"Razón Social", "RAZSOCPROV"}, {"Observaciones", "OBSER"}, {"Depósito", "DEPOSITO"},
                             {"Bultos", "BULTO"}, {"Unidades", "UNIDAD"}});
    Columnas(TablaSerie, {{"Serie", "NUMERO"}, {"Entrada", "FECENTRADA"}, {"Comprobante", "COMENTRADA"},
                          {"Proveedor", "PROVEEDOR"}, {"Razón Social", "RAZSOCPROV"}, {"Anulación", "FECANULACION"},
                          {"Salida", "FECSALIDA"}, {"Comprobante", "COMSALIDAREAL"}, {"Cliente", "CLIENTE"},
                          {"Razón Social", "RAZSOCCLI"}, {"Depósito", "DEPOSITO"}, {"Ubicación", "UBICACION"},
                          {"Vencimiento", "FECHAVTO"}, {"Despacho", "DESPACHO"}, {"Partida", "PARTIDA"},
                          {"Observaciones", "OBSER"}});
    Columnas(TablaMovimientos, {{"Emisión", "FECEMISION"}, {"Código", "CODMOV"}, {"Descripción", "ALFA01"},
                                {"Comprobante", "NROREAL"}, {"Letra", "LETRA"}, {"Depósito", "REGISTRO"},
                                {"Ubicación", "UBICACION"}, {"Entradas", "ENTRADAS"}, {"Salidas", "SALIDAS"},
                                {"Despacho", "DESPACHO"}, {"Partida", "PARTIDA"}, {"Clte/Prov", "CLTEPROV"},
                                {"Número", "CLIENTE"}, {"Razón Social", "RAZONSOC"}, {"Operación", "OPERACION"},
                                {"Orden de Producción", "NROORDPRO"}, {"Anulación", "FECANULACION"}});
    Columnas(TablaComponentes, {{"Artículo", "MATPRIMA"}, {"Descripción", "DESCRIP"}, {"Cantidad", "CANTIDAD"}});
    for (TDBGrid* g : {TablaStock, TablaStockDesp}) {
        Columnas(g, {{"Depósito", "REGISTRO"}, {"Descripción", "DEPDES"}, {"Ubicación", "UBICA"}, {"Unidades", "STOCK"},
                     {"Bultos", "BULTO"}});
        // Captions count from 1 but fields from 0 with two digits: "StockTalle 1" shows STKTalle00
        // and "StockTalle 15" shows STKTalle14.
        for (int k = 0; k < 15; ++k)
            g->grilla().AgregaColumna(QStringLiteral("StockTalle %1").arg(k + 1), QStringLiteral("STKTalle%1").arg(k, 2, 10, QLatin1Char('0')));
    }
    Columnas(TablaUbicaciones, {{"Ubicación", "UBICA"}, {"Unidades", "STOCK"}, {"Bultos", "BULTO"}});
    for (int k = 0; k < 15; ++k)
        TablaUbicaciones->grilla().AgregaColumna(QStringLiteral("StockTalle %1").arg(k + 1),
                                                 QStringLiteral("STKTalle%1").arg(k, 2, 10, QLatin1Char('0')));

    // loading, in order
    depositosLista_ = RG::LeeConfigFormulario(kSeccionDespacho, QStringLiteral("Depositos Articulos"));
    stockLista_ = RG::LeeConfigFormulario(kSeccionDespacho, QStringLiteral("Stock Articulos"));
    // The two views exclude each other, so a stored pair with both on is dropped to neither.
    // ComandoLista keeps the same rule while the dialog is open.
    if (depositosLista_ && stockLista_) depositosLista_ = stockLista_ = false;
    const auto& P = ParametrosEmpresa;
    Formato(Tabla, QStringLiteral("DESCUENTO"), QStringLiteral("##0.00"));
    Formato(Tabla, QStringLiteral("DESCUENTOESP"), QStringLiteral("##0.00"));
    Formato(Tabla, QStringLiteral("BULTO"), P.MascaraBultos);
    Formato(Tabla, QStringLiteral("UNIDAD"), P.MascaraCantidad);
    for (const char* c : {"DOBLEMED", "DESPACHO", "PARTIDA", "NROSERIE", "KIT"})
        RutinasZebrio::CargaSiNo(Tabla->grilla().Valores(), QString::fromLatin1(c));
    RutinasZebrio::CargaSegunCliente(Tabla->grilla().Valores(), QStringLiteral("LISTAPRECIO"));
    // These columns are addressed by position: 3 is the tax flag, 5, 6 and 8 are prices and 7 is
    // the discount. Inserting a column into TListas shifts them all.
    TListas->grilla().Columna(3).Caption = QStringLiteral("Incluye ") + RG::LeyendaIva;
    for (int c : {5, 6, 8}) TListas->grilla().Columna(c).NumberFormat = P.MascaraCosto;
    TListas->grilla().Columna(7).NumberFormat = QStringLiteral("##0.00");
    Formato(TablaComponentes, QStringLiteral("CANTIDAD"), P.MascaraDG06p20);
    // A single installation code turns on the substitutes grid and the stock label.
    // PreparaArticulos and CambioFila test the same flag, so elsewhere no substitute query is run.
    jolt_ = P.CodigoInstalacion == QLatin1String("JOLT");
    if (jolt_) {
        TablaSustitutos->show();
        TablaSustitutos->setEnabled(true);
        Formato(TablaSustitutos, QStringLiteral("BULTO"), P.MascaraBultos);
        Formato(TablaSustitutos, QStringLiteral("UNIDAD"), P.MascaraCantidad);
        for (const char* c : {"DOBLEMED", "DESPACHO", "PARTIDA", "NROSERIE", "KIT"})
            RutinasZebrio::CargaSiNo(TablaSustitutos->grilla().Valores(), QString::fromLatin1(c));
        LBLStock->show();
        // Uses the same configuration key as the main list, so both grids draw on one stored
        // layout.
        RutinasGrilla::AplicaConfiguracion(TablaSustitutos->grilla(), QStringLiteral("CONSULTA ARTICULOS"));
        RutinasGrilla::LeerCamposAuxiliares(QStringLiteral("A"), TablaSustitutos->grilla());
    }
    depositosDesp_ = RG::LeeConfigFormulario(kSeccionDespacho, QStringLiteral("Depositos"));
    stockDesp_ = RG::LeeConfigFormulario(kSeccionDespacho, QStringLiteral("Stock"));
    // Same rule as for the article list: both flags on counts as neither.
    if (depositosDesp_ && stockDesp_) depositosDesp_ = stockDesp_ = false;
    Formato(TablaDespacho, QStringLiteral("BULTO"), P.MascaraBultos);
    Formato(TablaDespacho, QStringLiteral("UNIDAD"), P.MascaraCantidad);
    Formato(TablaDespacho, QStringLiteral("COMENTRADA"), QStringLiteral("&&&&-&&&&&&&&"));
    Formato(TablaSerie, QStringLiteral("COMENTRADA"), QStringLiteral("&&&&-&&&&&&&&"));
    Formato(TablaSerie, QStringLiteral("COMSALIDAREAL"), QStringLiteral("&&&&-&&&&&&&&"));
    Formato(TablaMovimientos, QStringLiteral("NROREAL"), QStringLiteral("&&&&-&&&&&&&&"));
    Formato(TablaMovimientos, QStringLiteral("NROORDPRO"), QStringLiteral("&&&&-&&&&&&&&"));
    // In a Visual Basic style format the third section applies to zero, and # prints no digit for
    // it, so a movement leaves its unused side, entries or exits, blank.
    Formato(TablaMovimientos, QStringLiteral("ENTRADAS"), P.MascaraCantidad + QStringLiteral(";;#"));
    Formato(TablaMovimientos, QStringLiteral("SALIDAS"), P.MascaraCantidad + QStringLiteral(";;#"));
    RutinasZebrio::CargaTiposOrigen(TablaMovimientos->grilla().Valores(), QStringLiteral("CLTEPROV"));
    RutinasZebrio::CargaEstadosPedido(TablaMovimientos->grilla().Valores(), QStringLiteral("OPERACION"));
    // The original's 754 x 418 cuts the tab captions and squeezes the list
    // with this toolkit's fonts: the window opens at least as large as its
    // tab bar and its controls ask, within the screen.
    {
        QSize t = raiz->sizeHint().expandedTo(QSize(754, 418));
        const QMargins m = raiz->contentsMargins();
        t.setWidth(std::max(t.width(), TabDatos->tabBar()->sizeHint().width() + m.left() + m.right() + 8));
        // room for the list's first columns (number, description, equivalence)
        int columnas = Tabla->verticalHeader()->sizeHint().width() + Tabla->verticalScrollBar()->sizeHint().width() + 8;
        // Column widths are in twips, 15 to a pixel at 96 dots per inch: a width of 1500 adds 100
        // pixels.
        for (int c = 0; c < 3 && c < Tabla->grilla().CantidadColumnas(); ++c)
            columnas += int(Tabla->grilla().Columna(c).Width / 15);
        t.setWidth(std::max(t.width(), columnas + m.left() + m.right()));
        // The screen limit comes last so that it wins over the minimums worked out above.
        if (const QScreen* pantalla = screen()) t = t.boundedTo(pantalla->availableGeometry().size());
        resize(t);
    }
    RG::InicioFormulario(this, false);
    // The three secondary stock grids are set up once here; later openings only replace their
    // rows.
    for (TDBGrid* g : {TablaStock, TablaStockDesp, TablaUbicaciones}) ConfiguroGrillasMasStock(g);
    QString usuario = RG::UsuarioActual.Codigo;
    RutinasZebrio::LeeOpcionesUsuario(usuario, QStringLiteral("AR"), opciones_);
    // Has to follow the resize above, or the default size would override what is restored.
    // Descarga saves under the same section.
    RG::RestauraPosicionFormulario(this, kSeccion);
    // Must be read before the check box is tested below, since it decides whether the list is
    // queried at once.
    RG::LeePedirRangos(CHKPedirRangos, kSeccion);
    for (int c = 3; c < TablaDepT->grilla().CantidadColumnas(); ++c)
        TablaDepT->grilla().Columna(c).NumberFormat = P.MascaraCantidad;
    const std::pair<TDBGrid*, const char*> layouts[] = {
        {Tabla, "CONSULTA ARTICULOS"}, {TablaDepT, "CONSULTA ARTICULOS\\DEPOSITO"}, {TListas, "CONSULTA ARTICULOS\\PRECIOS"},
        {TablaDespacho, "CONSULTA ARTICULOS\\DESPACHO"}, {TablaSerie, "CONSULTA ARTICULOS\\SERIE"},
        {TablaMovimientos, "CONSULTA ARTICULOS\\MOVIMIENTOS"}, {TablaComponentes, "CONSULTA ARTICULOS\\COMPONENTES"},
        {TablaUbicaciones, "DEPOSITOS STOCK"}};
    // Needs the columns and their formats to be in place already. Each string is a key to stored
    // settings, so renaming one loses what users saved under the old key.
    for (const auto& l : layouts) RutinasGrilla::AplicaConfiguracion(l.first->grilla(), QString::fromLatin1(l.second));
    RutinasGrilla::LeerCamposAuxiliares(QStringLiteral("A"), Tabla->grilla());

    // The mode arrives in a global that Descarga clears. Only in mode "F" is slot 99 read as the
    // branch, and it is emptied at once so that a later dialog doesn't pick it up.
    facturable_ = RG::ModoConsulta == QLatin1String("F");
    LBLTexto->setVisible(facturable_);
    if (facturable_) {
        sucursal_ = RG::AuxiliarAlfa[99].trimmed();
        RG::AuxiliarAlfa[99].clear();
    }
    // The categories have to be loaded before the first query, because ArmoWhereArticulos reads
    // the combo box.
    CargaRubros();
    PreparaArticulos();
    PreparaDespachos();
    // The rows of price lists and depots are loaded once, with no article. ListasPrecios and
    // Depositos later pass the same vectors on to be worked out for the current article.
    listas_ = CA::CargaListas(facturable_, sucursal_);
    LlenaArreglo(TListas, listas_, 13);
    depositos_ = CA::CargaDepositos();
    LlenaArreglo(TablaDepT, depositos_, 20);
    // Position 13 counts from 1, as in Visual Basic: an "S" as the thirteenth character of the
    // user's options bars the price tab. The options must have been read by then.
    if (Vb::Mid(opciones_, 13, 1) == QLatin1String("S")) {
        TListas->setEnabled(false);
        TabDatos->setTabEnabled(1, false);
    }
    // The customer comes in through the same global that carries the answer out. Clearing it here
    // means that a cancelled dialog leaves it empty instead of handing the customer code back as
    // an article.
    cliente_ = RG::RespuestaFormulario.trimmed();
    RG::RespuestaFormulario.clear();
    // Slot 100 may name an article to start on; Activacion looks it up once the dialog is shown.
    posicionar_ = RG::AuxiliarAlfa[100].trimmed();
    RG::AuxiliarAlfa[100].clear();
    cotizacion_ = RG::AuxiliarNume[0];
    RG::AuxiliarNume[0] = 0;
    // Zero means the caller passed no exchange rate. Today's buying rate is then used, and if that
    // is zero too the rate becomes 1: a caller's 950 is kept, while 0 with no rate for today ends
    // as 1.
    if (cotizacion_ == 0) {
        double compra = 0, venta = 0;
        QString fila;
        RutinasPelvor::LeerCotizacion(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), compra, venta, fila);
        cotizacion_ = compra;
    }
    if (cotizacion_ == 0) cotizacion_ = 1;
    // Dispatches, series and components stay closed until CambioFila has read the flags of an
    // actual article.
    for (int t : {3, 4, 6}) TabDatos->setTabEnabled(t, false);
    // The row hooks are set before the first call to Articulos, so that selecting its first row
    // already reaches CambioFila.
    Tabla->grilla().AlMoverActual = [this] { CambioFila(); };
    TablaSustitutos->grilla().AlMoverActual = [this] {
        EligeSustituto(TablaSustitutos->grilla().FilaActual());
    };
    // With ranges requested the list starts empty and waits for the user to press the accept
    // button.
    if (!CHKPedirRangos->isChecked()) Articulos();
    Interfaz::RelojArena(false);

    // events
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMConsultaArticulos::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Both accept buttons share this step. The preparation comes first because it clears the
    // grid's filter and sets the order that the query uses.
    auto continuar = [this] {
        PreparaArticulos();
        Articulos();
        RG::PonerFoco(Tabla);
    };
    connect(CMDContinuar, &QPushButton::clicked, this, continuar);
    connect(CMDRubros, &QPushButton::clicked, this, continuar);
    // Keeps exactly one of the two frames usable: the range when the box is ticked, the category
    // otherwise. It is also called once by hand, since clicked isn't emitted when code sets the
    // box.
    auto marcos = [this, marcoRango, marcoRubro] {
        marcoRango->setEnabled(CHKPedirRangos->isChecked());
        marcoRubro->setEnabled(!CHKPedirRangos->isChecked());
    };
    marcos();
    connect(CHKPedirRangos, &QCheckBox::clicked, this, marcos);
    for (QLineEdit* e : TXTDHArticulo)
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // An empty bound is accepted as it stands; only typed text goes through the code
            // check, which receives the field itself.
            if (!e->text().trimmed().isEmpty()) RutinasPelvor::ValidaLongitudCodigo(e, QStringLiteral("A"));
        });
    connect(Tabla, &QAbstractItemView::doubleClicked, this, &FRMConsultaArticulos::Aceptar);
    connect(TablaSustitutos, &QAbstractItemView::doubleClicked, this, &FRMConsultaArticulos::Aceptar);
    // Shift is read at the moment the menu is asked for: with it comes the general grid menu,
    // without it the dialog's own.
    connect(Tabla, &TDBGrid::MenuPedido, this, [this] { MenuLista(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(TablaDespacho, &TDBGrid::MenuPedido, this,
            [this] { MenuDespachos(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(Tabla, &TDBGrid::FiltroPedido, this, [this](int col) {
        RutinasGrilla::FiltroColumna(this, Tabla->grilla(), lista_.Recordset, *CI::ConexionGestionDatos, lista_.Base,
                                     lista_.Condicion, lista_.Filtro, lista_.Orden, col, nullptr);
    });
    // Connected at the very end, so no tab is loaded while the dialog is being built.
    connect(TabDatos, &QTabWidget::currentChanged, this, &FRMConsultaArticulos::MuestraTab);
}

// Covers a dialog destroyed without passing through done; after a normal close the guard in
// Descarga makes this do nothing.
FRMConsultaArticulos::~FRMConsultaArticulos() { Descarga(); }

// The view is worked out from the two flags on every call instead of being stored, so it can't
// fall out of step after a menu command. The flags are never both true.
Vista FRMConsultaArticulos::VistaLista() const { return CA::VistaDe(depositosLista_, stockLista_); }
Vista FRMConsultaArticulos::VistaDespachos() const { return CA::VistaDe(depositosDesp_, stockDesp_); }

// Shared by grids with different columns, so each field is looked up and skipped when absent;
// TablaUbicaciones, for example, has no DEPDES.
void FRMConsultaArticulos::ConfiguroGrillasMasStock(TDBGrid* g)
{
    Grilla& gr = g->grilla();
    RutinasGrilla::FormatoGrillaConsulta(gr);
    if (auto* c = gr.ColumnaPorCampo(QStringLiteral("DEPDES"))) c->Width = 1544;
    if (auto* c = gr.ColumnaPorCampo(QStringLiteral("UBICA"))) c->Width = 3374;
    if (auto* c = gr.ColumnaPorCampo(QStringLiteral("STOCK"))) {
        c->Width = 1005;
        c->NumberFormat = ParametrosEmpresa.MascaraCantidad;
    }
    // Comes before the loop by index because it shifts the positions: in TablaStock the first size
    // column moves from 5 to 4.
    RutinasGrilla::QuitaColumnas(gr, QStringLiteral("BULTO"));
    for (int i = 4; i < gr.CantidadColumnas(); ++i) gr.Columna(i).NumberFormat = ParametrosEmpresa.MascaraCantidad;
    RutinasGrilla::AplicaConfiguracion(gr, QStringLiteral("DEPOSITOS STOCK"));
    g->AplicaColumnas();
}

// Units appear in both stock views, the depot only in the view by depot, and packages in none.
// TablaSustitutos and TablaDespacho go through the same rule as the main list.
void FRMConsultaArticulos::AplicaVista(TDBGrid* g, Vista v, bool lista)
{
    Visible(g, QStringLiteral("UNIDAD"), v != Vista::Simple);
    Visible(g, QStringLiteral("DEPOSITO"), v == Vista::PorDeposito);
    Visible(g, QStringLiteral("BULTO"), false);
    g->AplicaColumnas();
    Q_UNUSED(lista);
}

void FRMConsultaArticulos::CargaRubros()
{
    COMRubros->clear();
    for (const QString& item : CA::CargaRubros()) {
        // Each item is a text and a code joined by a semicolon, split at the last one so that the
        // text may contain others: "Tubos; varios;07" shows "Tubos; varios" and keeps "07". With
        // no semicolon, the whole item serves as both text and code.
        const int p = item.lastIndexOf(QLatin1Char(';'));
        COMRubros->addItem(item.left(p), item.mid(p + 1));
    }
    // ArmoWhereArticulos treats entry 0 as no category, so the list starts unfiltered by category.
    COMRubros->setCurrentIndex(0);
}

// Fits the grid to the current view and drops the user's filter and order, but runs no query;
// callers follow it with Articulos. lista_.Orden is set here, so skipping this step after a view
// change would leave the order of the previous view.
void FRMConsultaArticulos::PreparaArticulos()
{
    const Vista v = VistaLista();
    AplicaVista(Tabla, v, true);
    lista_.Orden = CA::OrdenArticulos(v);
    RutinasGrilla::LimpiaOrdenFiltro(Tabla->grilla(), lista_.Filtro);
    if (jolt_) {
        AplicaVista(TablaSustitutos, v, true);
        RutinasGrilla::LimpiaOrdenFiltro(TablaSustitutos->grilla(), sustitutos_.Filtro);
    }
    TablaStock->hide();
}

// Both bounds and the category are handed over whatever the check box says; rangos tells the
// builder whether ranges were asked for. An index of 0, or -1 for an empty combo box, sends no
// category.
QString FRMConsultaArticulos::ArmoWhereArticulos() const
{
    CA::FiltroArticulos f;
    f.rangos = CHKPedirRangos->isChecked();
    f.desde = TXTDHArticulo[0]->text();
    f.hasta = TXTDHArticulo[1]->text();
    if (COMRubros->currentIndex() > 0) f.rubro = COMRubros->currentData().toString();
    f.facturable = facturable_;
    return CA::ArmoWhereArticulos(f, VistaLista());
}

// Rebuilds the SELECT and the WHERE for the current view, while the order must already have been
// set by PreparaArticulos.
void FRMConsultaArticulos::Articulos()
{
    lista_.Base = CA::SentenciaArticulos(VistaLista());
    lista_.Condicion = ArmoWhereArticulos();
    RutinasGrilla::AbreConsultaGrilla(Tabla->grilla(), lista_, *CI::ConexionGestionDatos);
    // Selecting row 0 leads to CambioFila through the hook. An empty result has no row to select,
    // so CambioFila is called directly; otherwise articulo_ would keep the article of the previous
    // list.
    if (lista_.Recordset.IsOpen() && !lista_.Recordset.Eof()) Tabla->grilla().SetFilaActual(0);
    else CambioFila();
}

QString FRMConsultaArticulos::ValorLista(const QString& campo) const { return Valor(lista_.Recordset, campo); }

// Everything that depends on the current article starts here. articulo_ is cleared first and set
// again only when the row has a number, so with an empty list Aceptar has nothing to return.
void FRMConsultaArticulos::CambioFila()
{
    articulo_.clear();
    const QString numero = ValorLista(QStringLiteral("NUMERO")).trimmed();
    if (!numero.isEmpty()) {
        // The dispatch tab serves dispatches and batches alike, so one flag is enough: DESPACHO
        // "N" with PARTIDA "S" still opens it.
        const bool desp = ValorLista(QStringLiteral("DESPACHO")) == QLatin1String("S")
            || ValorLista(QStringLiteral("PARTIDA")) == QLatin1String("S");
        TablaDespacho->setEnabled(desp);
        TabDatos->setTabEnabled(3, desp);
        const bool serie = ValorLista(QStringLiteral("NROSERIE")) == QLatin1String("S");
        TablaSerie->setEnabled(serie);
        TabDatos->setTabEnabled(4, serie);
        const bool kit = ValorLista(QStringLiteral("KIT")) == QLatin1String("S");
        TablaComponentes->setEnabled(kit);
        TabDatos->setTabEnabled(6, kit);
        // The tabs are only marked here, not loaded, so moving through the list doesn't run a
        // query for each hidden tab.
        refrescar_.fill(true);
        articulo_ = numero;
    }
    TablaStock->hide();
    // Has to follow the assignment of articulo_, which the substitutes query and the stock total
    // both use.
    if (jolt_) ArticulosSustitutos();
    // the tab on show follows the article at once
    if (TabDatos->currentIndex() > 0) MuestraTab(TabDatos->currentIndex());
}

// Can be called as often as needed: each of the six loaders returns at once unless its refrescar_
// flag is set. Pending events are processed first, so the window can repaint before a slow query.
void FRMConsultaArticulos::MuestraTab(int indice)
{
    Interfaz::DoEvents();
    switch (indice) {
    case 0: RG::PonerFoco(Tabla); break;
    case 1: ListasPrecios(); break;
    case 2: Depositos(); break;
    case 3: Despachos(); break;
    case 4: Series(); break;
    case 5: Movimientos(); break;
    case 6: Componentes(); break;
    default: break;
    }
}

// The pattern shared by the detail loaders: leave if the tab is current, drop the flag before the
// work, then query. consultas_ counts the loads actually made, not the visits to the tab.
void FRMConsultaArticulos::ListasPrecios()
{
    if (!refrescar_[1]) return;
    refrescar_[1] = false;
    ++consultas_[1];
    // Works on the rows loaded by the constructor and leaves the results in them; the grid holds
    // its own copy, so it has to be filled again afterwards.
    CA::ListasPrecios(listas_, articulo_, cliente_, cotizacion_);
    LlenaArreglo(TListas, listas_, 13);
}

void FRMConsultaArticulos::Depositos()
{
    if (!refrescar_[2]) return;
    refrescar_[2] = false;
    ++consultas_[2];
    Interfaz::RelojArena(true);
    // sizes: only when the size code changed
    const QString talle = ValorLista(QStringLiteral("CODTALLE"));
    // The headings are rebuilt only when the code differs from the last one loaded, so moving
    // between articles that share a size code skips both the lookup and the column refresh.
    if (talle != talleCargado_) {
        talleCargado_ = talle;
        CA::CargaTalles(talle, talles_);
        for (int k = 0; k < 15; ++k) {
            ColumnaDatos& c = TablaDepT->grilla().Columna(4 + k);
            c.Caption = talles_[k];
            // An unused size has an empty name and its column is hidden: with 4 names, columns 4
            // to 7 show and 8 to 18 don't.
            c.Visible = !talles_[k].isEmpty();
        }
        TablaDepT->AplicaColumnas();
    }
    // Needs talles_ to match this article, so it must stay after the size check above.
    CA::Depositos(depositos_, articulo_, talles_);
    LlenaArreglo(TablaDepT, depositos_, 20);
    // The locations shown belong to a depot row of the previous content.
    TablaUbicaciones->hide();
    Interfaz::RelojArena(false);
}

// Counterpart of PreparaArticulos for the dispatch tab: it sets the columns, clears the filter and
// hides the stock panel, and leaves the query to Despachos.
void FRMConsultaArticulos::PreparaDespachos()
{
    AplicaVista(TablaDespacho, VistaDespachos(), false);
    RutinasGrilla::LimpiaOrdenFiltro(TablaDespacho->grilla(), despachos_.Filtro);
    TablaStockDesp->hide();
}

void FRMConsultaArticulos::Despachos()
{
    if (!refrescar_[3]) return;
    refrescar_[3] = false;
    ++consultas_[3];
    // Base, Condicion and Orden are rebuilt for each article, since the article and the view are
    // written into them. Filtro isn't passed, so it isn't reset here.
    CA::PartesDespachos(VistaDespachos(), articulo_, despachos_.Base, despachos_.Condicion, despachos_.Orden);
    RutinasGrilla::AbreConsultaGrilla(TablaDespacho->grilla(), despachos_, *CI::ConexionGestionDatos);
}

void FRMConsultaArticulos::Series()
{
    if (!refrescar_[4]) return;
    refrescar_[4] = false;
    ++consultas_[4];
    CA::PartesSeries(articulo_, series_.Base, series_.Condicion, series_.Orden);
    RutinasGrilla::AbreConsultaGrilla(TablaSerie->grilla(), series_, *CI::ConexionGestionDatos);
    // summary of the series shown
    int total = 0, salidos = 0, anulados = 0;
    RecordsetGrilla& rs = series_.Recordset;
    // Rows are read by number, which leaves the current record where it is. A date that isn't null
    // means the event took place, and a missing field simply counts nothing. With 10 series, 4 of
    // them gone out and 1 other annulled, 5 are available.
    if (rs.IsOpen()) {
        for (int f = 0; f < rs.RecordCount(); ++f) {
            ++total;
            const int ci = rs.FieldIndex(QStringLiteral("FECSALIDA")), ca = rs.FieldIndex(QStringLiteral("FECANULACION"));
            if (ci >= 0 && !rs.Valor(f, ci).isNull()) ++salidos;
            if (ca >= 0 && !rs.Valor(f, ca).isNull()) ++anulados;
        }
    }
    // With no series the label is emptied instead of showing a row of zeros.
    LabelSeries->setText(total == 0 ? QString()
                                    : QStringLiteral(" Total Números de Serie=%1,  Salidos=%2,  Anulados=%3,  Disponibles=%4")
                                          .arg(total).arg(salidos).arg(anulados).arg(total - salidos - anulados));
}

void FRMConsultaArticulos::Movimientos()
{
    if (!refrescar_[5]) return;
    refrescar_[5] = false;
    // Without an article the grid is emptied and no query is run or counted. The grid is unbound
    // before its recordset is replaced, so that it doesn't stay tied to the old one.
    if (articulo_.isEmpty()) {
        TablaMovimientos->grilla().Desenlaza();
        movimientos_.Recordset = RecordsetGrilla();
        return;
    }
    ++consultas_[5];
    CA::PartesMovimientos(articulo_, movimientos_.Base, movimientos_.Condicion, movimientos_.Orden);
    RutinasGrilla::AbreConsultaGrilla(TablaMovimientos->grilla(), movimientos_, *CI::ConexionGestionDatos);
}

// CambioFila opens this tab only for articles whose KIT field is "S"; the query itself doesn't
// check it again.
void FRMConsultaArticulos::Componentes()
{
    if (!refrescar_[6]) return;
    refrescar_[6] = false;
    ++consultas_[6];
    CA::PartesComponentes(articulo_, componentes_.Base, componentes_.Condicion, componentes_.Orden);
    RutinasGrilla::AbreConsultaGrilla(TablaComponentes->grilla(), componentes_, *CI::ConexionGestionDatos);
}

// Lists the articles recorded in SUSTITUTOS as replacements for articulo_: the filter is on
// SUSTITUTOS.ARTICULO, while the join takes the article data from SUSTITUTOS.SUSTITUTO. The SQL
// depends on the view, as it does for the main list.
void FRMConsultaArticulos::ArticulosSustitutos()
{
    const Vista v = VistaLista();
    const QString a = RutinasBaseDatos::Comillas(articulo_);
    // Brand names sit in the general table TABLAS under a prefixed key: brand 07 is looked up as
    // SI40107, and its ALFA01 feeds the Marca column.
    const QString marca = RutinasBaseDatos::Concatenar(QStringLiteral("'SI401'"), QStringLiteral("ARTICULO.MARCA"));
    // The same text goes into the SELECT and the GROUP BY. In the stock views each plain column
    // selected must also be grouped, so a field added here reaches both, while one added outside
    // has to be repeated by hand, as LISTAPRECIO is.
    const QString campos = QStringLiteral(
        "ARTICULO.NUMERO,ARTICULO.DESCRIP,ARTICULO.EQUIVALENC,ARTICULO.AGRUPMIEN,ARTICULO.CODBARRAS,TABLAS.ALFA01,"
        "ARTICULO.INHABILITADO,ARTICULO.DESCUENTO,ARTICULO.ORIGEN,ARTICULO.FECINHAB,ARTICULO.IMAGEN,ARTICULO.DOBLEMED,"
        "ARTICULO.DESPACHO,ARTICULO.PARTIDA,ARTICULO.NROSERIE,ARTICULO.AUXILIAR1,ARTICULO.AUXILIAR2,ARTICULO.AUXILIAR3,"
        "ARTICULO.AUXILIAR4,ARTICULO.KIT");
    // Without a stock view there is nothing to sum, so STOCKS isn't joined and no grouping is
    // needed.
    if (v == Vista::Simple) {
        sustitutos_.Base = QStringLiteral("SELECT ") + campos + QStringLiteral(",ARTICULO.LISTAPRECIO")
            + QStringLiteral(" FROM (ARTICULO INNER JOIN SUSTITUTOS ON ARTICULO.NUMERO=SUSTITUTOS.SUSTITUTO)")
            + QStringLiteral(" LEFT JOIN TABLAS ON TABLAS.CLAVE=") + marca;
        sustitutos_.Condicion = QStringLiteral(" WHERE SUSTITUTOS.ARTICULO=") + a;
        sustitutos_.Orden = QStringLiteral(" ORDER BY NUMERO");
    } else {
        // STOCKS is joined from the left, so a substitute with no stock rows still appears, with
        // null sums. By depot, an article stocked in three depots gives three rows; otherwise it
        // gives one total.
        sustitutos_.Base = QStringLiteral("SELECT ") + campos
            + (v == Vista::PorDeposito ? QStringLiteral(",STOCKS.DEPOSITO,SUM(STOCKS.BULTOS) AS BULTO")
                                       : QStringLiteral(",SUM(STOCKS.BULTOS) AS BULTO"))
            + QStringLiteral(",SUM(STOCKS.UNIDADES) AS UNIDAD,ARTICULO.LISTAPRECIO")
            + QStringLiteral(" FROM ((ARTICULO LEFT JOIN STOCKS ON ARTICULO.NUMERO=STOCKS.ARTICULO) LEFT JOIN TABLAS ON TABLAS.CLAVE=")
            + marca + QStringLiteral(") INNER JOIN SUSTITUTOS ON ARTICULO.NUMERO=SUSTITUTOS.SUSTITUTO");
        sustitutos_.Condicion = QStringLiteral(" WHERE SUSTITUTOS.ARTICULO=") + a;
        // The GROUP BY travels inside Orden because SQL wants it after the WHERE, and Orden is the
        // part that follows the condition.
        sustitutos_.Orden = QStringLiteral(" GROUP BY ") + campos
            + (v == Vista::PorDeposito ? QStringLiteral(",STOCKS.DEPOSITO,ARTICULO.LISTAPRECIO ORDER BY ARTICULO.NUMERO,STOCKS.DEPOSITO")
                                       : QStringLiteral(",ARTICULO.LISTAPRECIO ORDER BY ARTICULO.NUMERO"));
    }
    RutinasGrilla::AbreConsultaGrilla(TablaSustitutos->grilla(), sustitutos_, *CI::ConexionGestionDatos);
    // The label is refreshed along with the substitutes, so that both describe the same article.
    TotalStock();
}

void FRMConsultaArticulos::TotalStock()
{
    // Starts as true, so the label turns red unless CA::TotalStock sets it to false.
    bool rojo = true;
    LBLStock->setText(CA::TotalStock(articulo_, rojo));
    LBLStock->setAutoFillBackground(true);
    LBLStock->setStyleSheet(rojo ? QStringLiteral("background-color: #ff0000; color: #ffffff;")
                                 : QStringLiteral("background-color: #80ff80;"));
    // Keeps the state as a plain property, so it can be read without parsing the style sheet.
    LBLStock->setProperty("rojo", rojo);
}

// Makes the substitute the current article for the detail tabs and for Aceptar, without moving the
// main list. Nothing is reloaded at this point: the grid sits on tab 0, and the stale marks take
// effect when another tab is opened.
void FRMConsultaArticulos::EligeSustituto(int fila)
{
    // A negative row means that none is current. This and an empty number leave the article as it
    // was.
    if (fila < 0) return;
    const QString numero = TablaSustitutos->grilla().ValorCelda(fila, 0).toString().trimmed();
    if (numero.isEmpty()) return;
    refrescar_.fill(true);
    articulo_ = numero;
}

void FRMConsultaArticulos::MenuLista(bool shift)
{
    // Emptied first, so that closing the menu without a choice gives ComandoLista an empty
    // command, which it ignores.
    RG::ComandoMenuGrilla.clear();
    if (shift) {
        RutinasGrilla::MenuGrilla(this, Tabla->grilla(), lista_, *CI::ConexionGestionDatos);
        return;
    }
    // The menu belongs to the main window and MenuDespachos uses the same entries, so texts, check
    // marks and states are set again each time it opens.
    auto& m = MDIMenuPrincipal::Instancia();
    m.XMenu2[1]->setText(QStringLiteral("Visualizar los Depósitos Por Artículo"));
    m.XMenu2[1]->setCheckable(true);
    m.XMenu2[1]->setChecked(depositosLista_);
    m.XMenu2[2]->setText(QStringLiteral("Visualizar el Stock Por Artículo"));
    m.XMenu2[2]->setEnabled(true);
    m.XMenu2[2]->setCheckable(true);
    m.XMenu2[2]->setChecked(stockLista_);
    m.XMenu2[3]->setVisible(false);
    m.XMenu2[4]->setVisible(false);
    m.XMenu2[5]->setEnabled(!ValorLista(QStringLiteral("NUMERO")).isEmpty());
    MostrarMenu(*m.zMenu2);
    // Copied before the next call, which works on the shared menu, so that nothing done there can
    // change the command carried out.
    const QString comando = RG::ComandoMenuGrilla;
    RG::MenuContextual();
    ComandoLista(comando);
}

// "N" toggles the view by depot and "E" the stock view. Turning one on turns the other off, and
// turning it off leaves neither: with stock showing, "N" switches to depots and a second "N" goes
// back to the plain list.
void FRMConsultaArticulos::ComandoLista(const QString& comando)
{
    if (comando == QLatin1String("N")) {
        depositosLista_ = !depositosLista_;
        if (depositosLista_) stockLista_ = false;
    } else if (comando == QLatin1String("E")) {
        stockLista_ = !stockLista_;
        if (stockLista_) depositosLista_ = false;
    } else if (comando == QLatin1String("I")) {
        const QString imagen = ValorLista(QStringLiteral("IMAGEN")).trimmed();
        // The image key is "A" followed by the IMAGEN field, or by the article number when that
        // field is blank: article 1020 without one gives "A1020". The list isn't queried again,
        // hence the early return.
        RG::SeleccionaImagen(QStringLiteral("A") + (imagen.isEmpty() ? ValorLista(QStringLiteral("NUMERO")).trimmed() : imagen));
        return;
    } else {
        return;
    }
    // A change of view alters the visible columns, the order and the SELECT, so both steps are
    // needed, in this order.
    PreparaArticulos();
    Articulos();
}

void FRMConsultaArticulos::MenuDespachos(bool shift)
{
    RG::ComandoMenuGrilla.clear();
    if (shift) {
        RutinasGrilla::MenuGrilla(this, TablaDespacho->grilla(), despachos_, *CI::ConexionGestionDatos);
        return;
    }
    auto& m = MDIMenuPrincipal::Instancia();
    m.XMenu2[1]->setText(QStringLiteral("Visualizar los Depósitos Por Despacho"));
    m.XMenu2[1]->setCheckable(true);
    m.XMenu2[1]->setChecked(depositosDesp_);
    m.XMenu2[2]->setText(QStringLiteral("Visualizar el Stock Por Despacho"));
    m.XMenu2[2]->setEnabled(true);
    m.XMenu2[2]->setCheckable(true);
    m.XMenu2[2]->setChecked(stockDesp_);
    // The dispatch menu offers only its first two entries; ComandoDespachos likewise knows only
    // "N" and "E".
    for (int i = 3; i <= 5; ++i) m.XMenu2[i]->setVisible(false);
    MostrarMenu(*m.zMenu2);
    const QString comando = RG::ComandoMenuGrilla;
    RG::MenuContextual();
    ComandoDespachos(comando);
}

// Follows the same toggling rule as ComandoLista, on the separate pair of flags kept for
// dispatches.
void FRMConsultaArticulos::ComandoDespachos(const QString& comando)
{
    if (comando == QLatin1String("N")) {
        depositosDesp_ = !depositosDesp_;
        if (depositosDesp_) stockDesp_ = false;
    } else if (comando == QLatin1String("E")) {
        stockDesp_ = !stockDesp_;
        if (stockDesp_) depositosDesp_ = false;
    } else {
        return;
    }
    PreparaDespachos();
    // The article hasn't changed, so the tab still counts as current; without this mark Despachos
    // would return and leave the old view's rows.
    refrescar_[3] = true;
    Despachos();
}

// Opens the stock panel under the list and returns whether it did. It declines with no article,
// and in the view by depot, where the list already breaks stock down that way. CambioFila hides
// the panel again on the next move.
bool FRMConsultaArticulos::AbreStockArticulo()
{
    if (articulo_.isEmpty() || VistaLista() == Vista::PorDeposito) return false;
    // The arguments after the article narrow the stock by dispatch, batch and depot, and empty
    // ones are passed where there is nothing to narrow by. The statement is complete in Base, so
    // the other parts are cleared to keep remains of an earlier query out.
    stock_.Base = CA::SentenciaStockDeposito(articulo_, QString(), QString(), QString());
    stock_.Condicion.clear();
    stock_.Filtro.clear();
    stock_.Orden.clear();
    RutinasGrilla::AbreConsultaGrilla(TablaStock->grilla(), stock_, *CI::ConexionGestionDatos);
    TablaStock->show();
    return true;
}

bool FRMConsultaArticulos::AbreStockDespacho(int fila)
{
    if (VistaDespachos() == Vista::PorDeposito) return false;
    // Cells 0 and 1 are the dispatch and the batch, following the column order set in the
    // constructor. A row without a dispatch opens nothing, while an empty batch is passed on as it
    // is.
    const QString despacho = TablaDespacho->grilla().ValorCelda(fila, 0).toString().trimmed();
    if (despacho.isEmpty()) return false;
    const QString partida = TablaDespacho->grilla().ValorCelda(fila, 1).toString().trimmed();
    stockDespacho_.Base = CA::SentenciaStockDeposito(articulo_, despacho, partida, QString());
    stockDespacho_.Condicion.clear();
    stockDespacho_.Filtro.clear();
    stockDespacho_.Orden.clear();
    RutinasGrilla::AbreConsultaGrilla(TablaStockDesp->grilla(), stockDespacho_, *CI::ConexionGestionDatos);
    TablaStockDesp->show();
    return true;
}

bool FRMConsultaArticulos::AbreUbicaciones(int fila)
{
    // Reads the depot code from the array behind the grid, so fila must be a row that Depositos or
    // the constructor has filled. The panel is hidden again when Depositos reloads.
    const QString deposito = TablaDepT->grilla().Arreglo(fila, 0).trimmed();
    if (deposito.isEmpty()) return false;
    ubicaciones_.Base = CA::SentenciaStockDeposito(articulo_, QString(), QString(), deposito);
    ubicaciones_.Condicion.clear();
    ubicaciones_.Filtro.clear();
    ubicaciones_.Orden.clear();
    RutinasGrilla::AbreConsultaGrilla(TablaUbicaciones->grilla(), ubicaciones_, *CI::ConexionGestionDatos);
    TablaUbicaciones->show();
    return true;
}

// Showing can happen more than once; Activacion itself makes sure its start-up work is done a
// single time.
void FRMConsultaArticulos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Activacion();
}

void FRMConsultaArticulos::Activacion()
{
    // With ranges requested it leaves without setting activado_, so a later showing can still do
    // the work.
    if (activado_ || CHKPedirRangos->isChecked()) return;
    activado_ = true;
    // A copy is kept because the lambdas below clear the global once the mode is used, so that it
    // doesn't act on the next lookup.
    const QString modo = RG::ModoBusquedaTecla;
    auto columna = [&](int c) {
        Tabla->grilla().Col = c;
        RG::ModoBusquedaTecla.clear();
    };
    auto filtro = [&](int c) {
        columna(c);
        RutinasGrilla::FiltroColumna(this, Tabla->grilla(), lista_.Recordset, *CI::ConexionGestionDatos, lista_.Base,
                                     lista_.Condicion, lista_.Filtro, lista_.Orden, c, nullptr);
    };
    auto buscar = [&](int c) {
        columna(c);
        RutinasGrilla::BuscarEnGrilla(Tabla->grilla(), lista_.Recordset);
    };
    // The first letter picks the action, F to filter or B to search, and the second the column: N
    // number (0), D description (1), E equivalence (2). "BC" searches the description just like
    // "BD".
    if (modo == QLatin1String("FN")) filtro(0);
    else if (modo == QLatin1String("FD")) filtro(1);
    else if (modo == QLatin1String("FE")) filtro(2);
    else if (modo == QLatin1String("BN")) buscar(0);
    else if (modo == QLatin1String("BD") || modo == QLatin1String("BC")) buscar(1);
    else if (modo == QLatin1String("BE")) buscar(2);
    else {
        RG::PonerFoco(Tabla);
        RecordsetGrilla& rs = lista_.Recordset;
        if (!posicionar_.isEmpty() && rs.IsOpen() && !rs.Eof()) {
            rs.Find(QStringLiteral("NUMERO=") + RutinasBaseDatos::Comillas(posicionar_), 0, 1);
            // Reaching the end means the article isn't in this list, so the first row is selected
            // and the list stays on show.
            if (rs.Eof()) {
                Tabla->grilla().SetFilaActual(0);
            } else {
                // The row is selected before the tab changes, so that the depot stock loads for
                // the article that was found.
                Tabla->grilla().SetFilaActual(rs.FilaActual());
                TabDatos->setCurrentIndex(2);
            }
            Tabla->SincronizaActual();
        }
    }
}

// Does nothing while there is no article, so the dialog can't be accepted with an empty answer.
// The globals are filled before accept because that leads to done and Descarga, which closes the
// list; ValorLista would then return an empty description.
void FRMConsultaArticulos::Aceptar()
{
    if (articulo_.isEmpty()) return;
    RG::RespuestaFormulario = articulo_;
    RG::AuxiliarAlfa[0] = ValorLista(QStringLiteral("DESCRIP"));
    accept();
}

void FRMConsultaArticulos::keyPressEvent(QKeyEvent* e)
{
    // Enter is handled here so that QDialog doesn't press its default button: on either article
    // grid it accepts, and anywhere else it moves on to the next control.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        if (f == Tabla || f == TablaSustitutos) Aceptar();
        else RG::SiguienteControl(this);
        return;
    }
    // Plus opens the stock panel only from the main list, so it can still be typed in the text
    // fields. The key is used up even when the panel doesn't open.
    if (e->key() == Qt::Key_Plus && focusWidget() == Tabla) {
        AbreStockArticulo();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Both accept and reject pass through here, so cancelling saves the settings as well. Descarga
// runs first, while the dialog is still on show.
void FRMConsultaArticulos::done(int r)
{
    Descarga();
    QDialog::done(r);
}

void FRMConsultaArticulos::Descarga()
{
    // Called from done and again from the destructor; the flag keeps the second call from saving
    // twice or closing the recordsets again.
    if (descargado_) return;
    descargado_ = true;
    RG::GuardaPosicionFormulario(this, kSeccion);
    RG::GuardaPedirRangos(CHKPedirRangos, kSeccion);
    // Cleared so that a later lookup isn't limited to billable articles by mistake.
    RG::ModoConsulta.clear();
    RG::GuardaConfigFormulario(kSeccionDespacho, QStringLiteral("Depositos Articulos"), depositosLista_);
    RG::GuardaConfigFormulario(kSeccionDespacho, QStringLiteral("Stock Articulos"), stockLista_);
    RG::GuardaConfigFormulario(kSeccionDespacho, QStringLiteral("Depositos"), depositosDesp_);
    RG::GuardaConfigFormulario(kSeccionDespacho, QStringLiteral("Stock"), stockDesp_);
    // A new query member has to be added to this list, or its recordset isn't closed here.
    for (ConsultaGrilla* c : {&lista_, &despachos_, &series_, &stock_, &stockDespacho_, &movimientos_, &componentes_,
                              &sustitutos_, &ubicaciones_})
        c->Recordset.Close();
}
