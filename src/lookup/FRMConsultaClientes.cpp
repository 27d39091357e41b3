/*
 * Builds and runs one lookup dialog that serves both customers and suppliers: a master list on the
 * first tab, with the current account and the payment values of the chosen entity on two more. The
 * Entidad description in e_ supplies captions, tables and columns, and its clientes flag picks the
 * branches where the two kinds differ. List filters are gathered into a condition, placed in a
 * ConsultaGrilla and opened on the shared connection; the detail tabs are blanked when the current
 * row has changed and load when an update button or a menu command asks. Callers talk to the
 * dialog through RutinasGenerales globals, which must be set before construction or, for the
 * search mode, before the first activation. The answer goes back through the same globals, and
 * Descarga stores the user's settings once at the end.
 */
#include "lookup/FRMConsultaClientes.h"

#include "codes/RutinasPelvorNiveles.h"
#include "codes/RutinasZebrioValores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesRegistro.h"
#include "data/TablasInicio.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "grids/ComandosGrilla.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using Types::ParametrosEmpresa;

namespace CI = ConstantesInicio;
namespace RG = RutinasGenerales;
namespace CE = ConsultaEntidades;

namespace {

// Day zero of the serial dates used here. Day 2, for example, is 01/01/1900, and 45292 is
// 01/01/2024.
const QDate kCero(1899, 12, 30);
// The cast drops any fraction, so a time of day stored in the serial number does not affect the
// text.
QString TextoFecha(double dia) { return kCero.addDays(qint64(dia)).toString(QStringLiteral("dd/MM/yyyy")); }

// Each pair holds the field first and the caption second, while AgregaColumna takes the caption
// first. The order of a list fixes the column indexes, and the rest of the code addresses columns
// by those numbers, so a new column in the middle shifts them.
void Columnas(TDBGrid* g, const QList<QPair<QString, QString>>& cols)
{
    for (const auto& c : cols) g->grilla().AgregaColumna(c.second, c.first);
}

// When the RutinasGrilla hook is set it takes the place of the blocking exec at the cursor, which
// lets a menu be handled without a user.
void MostrarMenu(QMenu& m)
{
    if (RutinasGrilla::MostrarMenu) RutinasGrilla::MostrarMenu(m);
    else m.exec(QCursor::pos());
}

// Rewrites an entry of the main window's shared context menu. An index past the end or a null
// entry is skipped. Every property is set each time because the same actions are reused for all
// three grids and keep what the last menu left in them.
void Item(int i, const QString& texto, bool marcado, bool visible = true)
{
    auto& m = MDIMenuPrincipal::Instancia();
    QAction* a = i < int(m.XMenu2.size()) ? m.XMenu2[i] : nullptr;
    if (!a) return;
    a->setText(texto);
    a->setCheckable(true);
    a->setChecked(marcado);
    a->setVisible(visible);
    a->setEnabled(true);
}

} // namespace

// The steps depend on each other: widgets and columns come first, then the stored settings that
// act on them, then the caller's globals, then the queries built from both. Signals are connected
// last, so filling the controls here does not run the handlers.
FRMConsultaEntidad::FRMConsultaEntidad(const CE::Entidad& entidad, QWidget* padre) : QDialog(padre), e_(entidad)
{
    setObjectName(e_.clientes ? QStringLiteral("FRMConsultaClientes") : QStringLiteral("FRMConsultaProveedores"));
    setWindowTitle(e_.caption);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    Interfaz::RelojArena(true);
    resize(e_.clientes ? 785 : 656, 411);
    const auto& P = ParametrosEmpresa;

    auto* raiz = new QVBoxLayout(this);
    TabDatos = new QTabWidget(this);
    raiz->addWidget(TabDatos, 1);
    // tab 0
    auto* t0 = new QWidget(TabDatos);
    auto* v0 = new QVBoxLayout(t0);
    CHKPedirRangos = new QCheckBox(e_.textoRango, t0);
    v0->addWidget(CHKPedirRangos);
    auto* filtros = new QHBoxLayout;
    Frame = new QGroupBox(t0);
    auto* hf = new QHBoxLayout(Frame);
    for (int i = 0; i < 2; ++i) {
        TXTDHCliente[i] = new QLineEdit(Frame);
        TXTDHCliente[i]->setObjectName(QStringLiteral("TXTDHCliente%1").arg(i));
        hf->addWidget(TXTDHCliente[i]);
    }
    CMDContinuar = new QPushButton(QStringLiteral("Ac&eptar"), Frame);
    hf->addWidget(CMDContinuar);
    Frame1 = new QGroupBox(QStringLiteral(" &Rubros"), t0);
    auto* hr = new QHBoxLayout(Frame1);
    COMRubros = new QComboBox(Frame1);
    hr->addWidget(COMRubros, 1);
    CMDRubros = new QPushButton(QStringLiteral("Ac&eptar"), Frame1);
    hr->addWidget(CMDRubros);
    filtros->addWidget(Frame);
    filtros->addWidget(Frame1);
    v0->addLayout(filtros);
    CHKClientePrincipal = new QCheckBox(QStringLiteral("Visualizar sólo los Clientes Principales"), t0);
    // Stays disabled until the list has been prepared; it is then enabled for customers only, and
    // for suppliers it is hidden as well.
    CHKClientePrincipal->setEnabled(false);
    CHKClientePrincipal->setVisible(e_.clientes);
    v0->addWidget(CHKClientePrincipal);
    Tabla = new TDBGrid(t0);
    Tabla->setObjectName(QStringLiteral("Tabla"));
    // The grid's Name doubles as the key its configuration is applied from further down, so
    // changing it would detach the user's stored layout.
    Tabla->grilla().Name = e_.seccion;
    v0->addWidget(Tabla, 1);
    TabDatos->addTab(t0, e_.primeraPestania);
    // tab 1 and 2
    auto pestania = [&](const QString& titulo, QLineEdit*& d, QLineEdit*& h, QPushButton*& b, TDBGrid*& g, const QString& nombre) {
        auto* w = new QWidget(TabDatos);
        auto* v = new QVBoxLayout(w);
        auto* fila = new QHBoxLayout;
        d = new QLineEdit(w);
        h = new QLineEdit(w);
        // With this mask an empty box still reads as "//", so emptiness cannot be tested with
        // isEmpty; FechaCaja relies on the date failing to parse instead.
        for (QLineEdit* x : {d, h}) x->setInputMask(QStringLiteral("99/99/9999"));
        b = new QPushButton(QStringLiteral("Ac&tualizar"), w);
        fila->addWidget(d);
        fila->addWidget(h);
        fila->addWidget(b);
        fila->addStretch(1);
        v->addLayout(fila);
        g = new TDBGrid(w);
        g->setObjectName(nombre);
        g->grilla().Name = e_.seccion + (nombre == QLatin1String("Tabla2") ? QStringLiteral("/CtaCte") : QStringLiteral("/Valores"));
        g->grilla().ColumnFooters = true;
        v->addWidget(g, 1);
        TabDatos->addTab(w, titulo);
    };
    pestania(QStringLiteral("C&uenta Corriente"), TXTDesde, TXTHasta, CMDActualizaCtaCte, Tabla2, QStringLiteral("Tabla2"));
    pestania(QStringLiteral("&Valores"), TXTDesdeV, TXTHastaV, CMDActualizaValores, Tabla3, QStringLiteral("Tabla3"));
    auto* pie = new QHBoxLayout;
    LBLTexto = new QLabel(QStringLiteral("Solo los clientes facturables"), this);
    QFont negrita = LBLTexto->font();
    negrita.setBold(true);
    LBLTexto->setFont(negrita);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    pie->addWidget(LBLTexto);
    pie->addStretch(1);
    pie->addWidget(CMDAceptar);
    pie->addWidget(CMDCancelar);
    raiz->addLayout(pie);

    // Column 0 must stay the number and column 1 the name: NumeroActual and Aceptar read them by
    // position, and the search modes of Activacion use 0, 1 and 2.
    Columnas(Tabla, {{"NUMERO", "Número"}, {"RAZONSOC", "Razón Social"}, {"FANTASIA", "Nombre de Fantasía"},
                     {"DIRECCION", "Dirección"}, {"LOCALIDAD", RG::LeyendaLocalidad}, {"CODPOSTAL", "Código Postal"},
                     {"PROVINCIA", RG::LeyendaProvincia}, {"TELEFONOS", "Teléfonos"},
                     {"CUIT", QStringLiteral("Número de ") + RG::LeyendaCuit}, {"AGRUPA", "Agrupamiento"},
                     {"IMPUESTO", "Impuesto"}, {"FECINHAB", "Inhabilitación"}, {"AUXILIAR1", "Auxiliar 1"},
                     {"AUXILIAR2", "Auxiliar 2"}, {"AUXILIAR3", "Auxiliar 3"}, {"AUXILIAR4", "Auxiliar 4"},
                     {"SALDOML", "Saldo Cta.Cte. M.L."}, {"SALDOME", "Saldo Cta.Cte. M.E."}});
    // Positions 10, 11 and 13 carry the footer label and the two balances, and 0 and 4 the number
    // masks set below.
    Columnas(Tabla2, {{"CABEZA", "Número Interno"}, {"CODCABEZA", "Código"}, {"ALFA01", "Descripción"}, {"LETRA", "Letra"},
                      {"NROREAL", "Número Real"}, {"FECEMISION", "Emisión"}, {"FECVENC", "Vencimiento"},
                      {e_.columnaFecha7, e_.caption7}, {"MONEDAORIG", "Moneda"}, {"COTIZACION", "Cotización"},
                      {"TOTALML", "Importe M.L."}, {"SALDOML", "SALDO M.L."}, {"TOTALME", "Importe M.E."},
                      {"SALDOME", "SALDO M.E."}});
    Tabla2->grilla().Columna(0).NumberFormat = QStringLiteral("&&&&-&&&&&&&&");
    Tabla2->grilla().Columna(4).NumberFormat = QStringLiteral("&&&&-&&&&&&&&");
    // IMPLOCAL and IMPEXTR sit at positions 13 and 14, where ActualizaValores writes the totals.
    Columnas(Tabla3, {{"CODVALOR", "C.V."}, {"SUCVALOR", "Sucursal"}, {"NROVALOR", "Número"}, {"FECHA", "Emisión"},
                      {"CODIGO", "Cód."}, {"CASA", "Sucursal"}, {"NUMERO", "Comprobante"}, {"RNG", "Rng."},
                      {"TALON", "Talón"}, {"BANCO", "Banco"}, {"CLEARING", "Clearing"}, {"FVTO", "Vencimiento"},
                      {"CANTCUOTAS", "Cuotas"}, {"IMPLOCAL", e_.captionImporteLocal}, {"IMPEXTR", "Importe M.Ext."},
                      {"CDE", "Estado"}, {"CDT", "Tipo"}, {"MONEDA", "Moneda"}, {"FECDEN", "F.Dep./Ent."},
                      {"CTAORIGEN", "Cta.Orig."}, {"ORIGEN", "Origen"}, {"CTADESTINO", "Cta.Dest."}, {"DESTINO", "Destino"},
                      {"CODRECH", "Rech."}, {"AUTORIZ", "Autoriz."}, {"NUMTARJ", "Nro.Tarjeta"}});
    RutinasZebrio::CargaEstadosCheque(Tabla3->grilla().Valores(), QStringLiteral("CDE"));
    RutinasZebrio::CargaTiposValor(Tabla3->grilla().Valores(), QStringLiteral("CDT"));
    RG::InicioFormulario(this, true);
    const QString seccion = e_.seccion + QStringLiteral("\\");
    RG::RestauraPosicionFormulario(this, seccion);
    RG::LeePedirRangos(CHKPedirRangos, seccion);
    // This runs after the columns exist, since the stored configuration is applied to them.
    for (TDBGrid* g : {Tabla, Tabla2, Tabla3}) RutinasGrilla::AplicaConfiguracion(g->grilla(), g->grilla().Name);
    RutinasGrilla::LeerCamposAuxiliares(e_.tipoNivel, Tabla->grilla());
    // Has to be read before PreparaListaDeCampos, which uses it to choose the selected fields and
    // the visible columns.
    saldos_ = RG::LeeValorUsuario(seccion, QStringLiteral("Ver Saldo Cta.Cte.")) == QLatin1String("S");
    CHKClientePrincipal->setChecked(e_.clientes && RG::LeeValorUsuario(seccion, QStringLiteral("Cliente Principal")) == QLatin1String("S"));
    porFecha_ = RG::LeeConfigFormulario(e_.seccion + QStringLiteral("/CtaCte"), QStringLiteral("Ordenar Por Fecha"));
    ambasMonedas_ = RG::LeeConfigFormulario(e_.seccion + QStringLiteral("/CtaCte"), QStringLiteral("Ver Ambas Monedas"));

    // Only the customer dialog honours mode "F", which limits the list to invoiceable customers
    // and shows the bold notice. Descarga clears the global so that the mode does not carry over
    // to the next lookup.
    facturable_ = e_.clientes && RG::ModoConsulta == QLatin1String("F");
    LBLTexto->setVisible(facturable_);
    TabDatos->setCurrentIndex(0);
    const double d = e_.clientes ? P.FechaDesdeVentas : P.FechaDesdeProveedores;
    const double h = e_.clientes ? P.FechaHastaVentas : P.FechaHastaProveedores;
    TXTDesde->setText(TextoFecha(d));
    TXTDesdeV->setText(TextoFecha(d));
    TXTHasta->setText(TextoFecha(h));
    TXTHastaV->setText(TextoFecha(h));
    // RespuestaFormulario works in both directions: on entry it holds the selection mode, on exit
    // the answer. Clearing it here means a cancelled dialog leaves it empty.
    modoSeleccion_ = RG::RespuestaFormulario;
    RG::RespuestaFormulario.clear();
    if (e_.clientes) preset_ = RG::AuxiliarAlfa[100].trimmed();
    // Cleared for suppliers too, although only customers use the preset number, so a leftover
    // value cannot reach a later lookup.
    RG::AuxiliarAlfa[100].clear();
    if (modoSeleccion_ == QLatin1String("V")) Tabla->setSelectionMode(QAbstractItemView::MultiSelection);

    PreparaListaDeCampos();
    CE::FiltroLista f;
    f.facturable = facturable_;
    f.principales = CHKClientePrincipal->isChecked();
    lista_.Condicion = CE::CondicionInicial(e_, f);
    lista_.Orden = QStringLiteral(" ORDER BY NUMERO");
    // Newest first when ordering by date, with the issue date for customers and the accounting
    // date for suppliers. The number and code break ties.
    cuenta_.Orden = porFecha_ ? (e_.clientes ? QStringLiteral(" ORDER BY FECEMISION DESC,CABEZA,CODCABEZA")
                                             : QStringLiteral(" ORDER BY FECCONTAB DESC,CABEZA,CODCABEZA"))
                              : QStringLiteral(" ORDER BY CABEZA,CODCABEZA");
    valores_.Orden = QStringLiteral(" ORDER BY CODVALOR,SUCVALOR,NROVALOR");
    CargaRubros();
    Tabla2->grilla().Columna(10).FooterText = QStringLiteral("Saldos");
    Tabla3->grilla().Columna(12).FooterText = QStringLiteral("Totales");
    // With ranges requested the list stays closed until the user presses a button and Continuar
    // runs the query.
    if (!CHKPedirRangos->isChecked()) RutinasGrilla::AbreConsultaGrilla(Tabla->grilla(), lista_, *CI::ConexionGestionDatos);
    CHKClientePrincipal->setEnabled(e_.clientes);
    // For customers one of the two filter frames is enabled at a time: the range boxes when the
    // check is on, the category otherwise. For suppliers the category frame stays enabled in both
    // cases.
    auto marcos = [this] {
        Frame->setEnabled(CHKPedirRangos->isChecked());
        if (e_.clientes) Frame1->setEnabled(!CHKPedirRangos->isChecked());
    };
    marcos();
    Interfaz::RelojArena(false);

    // The clicked signal fires on user action and not on setChecked, which is why marcos was also
    // called by hand above.
    connect(CHKPedirRangos, &QCheckBox::clicked, this, marcos);
    connect(CMDContinuar, &QPushButton::clicked, this, &FRMConsultaEntidad::Continuar);
    connect(CMDRubros, &QPushButton::clicked, this, &FRMConsultaEntidad::Continuar);
    connect(CHKClientePrincipal, &QCheckBox::clicked, this, &FRMConsultaEntidad::Continuar);
    connect(CMDActualizaCtaCte, &QPushButton::clicked, this, &FRMConsultaEntidad::ActualizaCtaCte);
    connect(CMDActualizaValores, &QPushButton::clicked, this, &FRMConsultaEntidad::ActualizaValores);
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMConsultaEntidad::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Tabla, &QAbstractItemView::doubleClicked, this, &FRMConsultaEntidad::Aceptar);
    connect(TabDatos, &QTabWidget::currentChanged, this, &FRMConsultaEntidad::CambioPestania);
    // Moving through the list only sets a flag. The detail grids are dealt with at the next tab
    // change, so browsing rows costs no extra queries.
    Tabla->grilla().AlMoverActual = [this] { filaCambiada_ = true; };
    for (int i = 0; i < 3; ++i) {
        TDBGrid* g = i == 0 ? Tabla : i == 1 ? Tabla2 : Tabla3;
        connect(g, &TDBGrid::MenuPedido, this, [this, i] { Menu(i, QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    }
    // An empty box is left alone, so a range may be open at either end; anything else goes through
    // the code length check for this kind of entity.
    for (QLineEdit* caja : {TXTDHCliente[0], TXTDHCliente[1]})
        connect(caja, &QLineEdit::editingFinished, this, [this, caja] {
            if (!caja->text().trimmed().isEmpty()) RutinasPelvor::ValidaLongitudCodigo(caja, e_.tipoNivel);
        });
    for (QLineEdit* caja : {TXTDesde, TXTHasta, TXTDesdeV, TXTHastaV}) {
        const bool desde = caja == TXTDesde || caja == TXTDesdeV;
        connect(caja, &QLineEdit::editingFinished, this, [this, caja, desde, d, h] {
            // Leaving the box by way of the Cancel button must not raise a message about a
            // half-typed date.
            if (focusWidget() == CMDCancelar) return;
            // The default of -1 marks an unreadable date. A real date before day zero is also
            // negative, so 29/12/1899 is rejected in the same way, while day zero itself passes.
            if (FechaCaja(caja, -1) >= 0) return;
            Interfaz::MsgBox(QStringLiteral("Fecha inválida"), Interfaz::vbInformation, windowTitle());
            // Falls back to the company's range as it stood when the dialog was built, since d and
            // h are captured by value.
            caja->setText(TextoFecha(desde ? d : h));
            if (e_.clientes) RG::PonerFoco(caja);
        });
    }
}

// Covers a dialog destroyed without passing through done; after a normal close the call does
// nothing.
FRMConsultaEntidad::~FRMConsultaEntidad() { Descarga(); }

// Turns the box text into a serial day, the reverse of TextoFecha: 31/12/1899 gives 1. Text that
// is not a complete, existing date gives the caller's default.
double FRMConsultaEntidad::FechaCaja(QLineEdit* caja, double defecto) const
{
    const QDate f = QDate::fromString(caja->text(), QStringLiteral("dd/MM/yyyy"));
    return f.isValid() ? double(kCero.daysTo(f)) : defecto;
}

// Brings the field list and the visible columns in line with saldos_. The two balance columns are
// hidden, not removed, so the other column indexes hold. The list has to be reopened afterwards
// for the new Base to take effect.
void FRMConsultaEntidad::PreparaListaDeCampos()
{
    lista_.Base = CE::ListaDeCampos(e_, saldos_);
    for (const char* c : {"SALDOML", "SALDOME"})
        if (auto* col = Tabla->grilla().ColumnaPorCampo(QString::fromLatin1(c))) col->Visible = saldos_;
    Tabla->AplicaColumnas();
}

// Collects the state of the controls into a filter and leaves the SQL to ConsultaEntidades. It
// changes nothing, so it can be called at any time.
QString FRMConsultaEntidad::ArmoWhere() const
{
    CE::FiltroLista f;
    f.rangos = CHKPedirRangos->isChecked();
    f.desde = TXTDHCliente[0]->text();
    f.hasta = TXTDHCliente[1]->text();
    // The first entry of the combo, or no selection at all, leaves the category empty.
    if (COMRubros->currentIndex() > 0) f.rubro = COMRubros->currentData().toString();
    f.facturable = facturable_;
    f.principales = e_.clientes && CHKClientePrincipal->isChecked();
    return CE::ArmoWhere(e_, f);
}

void FRMConsultaEntidad::CargaRubros()
{
    COMRubros->clear();
    for (const QString& r : CE::CargaRubros(e_)) {
        // An entry such as "12;Varios" is shown as "12 Varios" and keeps "12" as its data, which
        // is the value ArmoWhere reads.
        const int p = r.indexOf(QLatin1Char(';'));
        COMRubros->addItem(r.left(p) + QStringLiteral(" ") + r.mid(p + 1), r.left(p).trimmed());
    }
    COMRubros->setCurrentIndex(0);
}

// Shared by both filter buttons and the main-customers check, because the condition is always
// rebuilt from all the controls.
void FRMConsultaEntidad::Continuar()
{
    lista_.Condicion = ArmoWhere();
    // The grid's own order and filter are reset before opening, so a column filter set on the
    // former list does not narrow the new one.
    RutinasGrilla::LimpiaOrdenFiltro(Tabla->grilla(), lista_.Filtro);
    RutinasGrilla::AbreConsultaGrilla(Tabla->grilla(), lista_, *CI::ConexionGestionDatos);
    RG::PonerFoco(Tabla);
}

// Empty when the list has no current row; callers must allow for that.
QString FRMConsultaEntidad::NumeroActual() const
{
    const int f = Tabla->grilla().FilaActual();
    return f < 0 ? QString() : Tabla->grilla().ValorCelda(f, 0).toString();
}

// Blanks both detail grids when the current row has changed, so the figures of one entity never
// stand beside another. Nothing is loaded here. Returning to the list and back without moving the
// row keeps what was loaded.
void FRMConsultaEntidad::CambioPestania(int indice)
{
    Interfaz::DoEvents();
    if (indice == 0) {
        RG::PonerFoco(Tabla);
    } else if (filaCambiada_) {
        for (int c : {11, 13}) Tabla2->grilla().Columna(c).FooterText.clear();
        for (int c : {13, 14}) Tabla3->grilla().Columna(c).FooterText.clear();
        cuenta_.Base = QStringLiteral("SELECT ") + e_.columnaCuenta + QStringLiteral(" FROM ") + e_.tablaCuenta;
        // Asking for a null key is meant to match no rows, which empties the grid while still
        // leaving it with an open recordset.
        cuenta_.Condicion = QStringLiteral(" WHERE ") + e_.columnaCuenta + QStringLiteral(" IS NULL");
        cuenta_.Filtro.clear();
        QString orden = cuenta_.Orden;
        // The usual order names columns that this one-column query does not select, so it is taken
        // out for the opening and put back afterwards for the next real load.
        cuenta_.Orden.clear();
        RutinasGrilla::AbreConsultaGrilla(Tabla2->grilla(), cuenta_, *CI::ConexionGestionDatos);
        cuenta_.Orden = orden;
        valores_.Base = QStringLiteral("SELECT CODVALOR FROM VALOR");
        valores_.Condicion = QStringLiteral(" WHERE CODVALOR IS NULL");
        valores_.Filtro.clear();
        orden = valores_.Orden;
        valores_.Orden.clear();
        RutinasGrilla::AbreConsultaGrilla(Tabla3->grilla(), valores_, *CI::ConexionGestionDatos);
        valores_.Orden = orden;
        // Cleared once both grids are blank, so loading the account and then switching to the
        // values tab does not wipe the account again.
        filaCambiada_ = false;
    }
    Interfaz::DoEvents();
}

// Rebuilds the account query from the current row, the dates and the menu options, then opens it.
// PartesCuenta fills the base, condition and order together, so all three always match the chosen
// currencies and sorting.
void FRMConsultaEntidad::ActualizaCtaCte()
{
    Interfaz::RelojArena(true);
    QString orden;
    // A copy is passed, so the marks shown in the menu stay as the user set them whatever the call
    // does to its argument.
    CE::FiltrosSaldo f = filtros_;
    CE::PartesCuenta(e_, NumeroActual(), FechaCaja(TXTDesde, 0), FechaCaja(TXTHasta, 0), ambasMonedas_, f, porFecha_, cuenta_.Base,
                     cuenta_.Condicion, orden);
    cuenta_.Orden = orden;
    RutinasGrilla::AbreConsultaGrilla(Tabla2->grilla(), cuenta_, *CI::ConexionGestionDatos);
    double l = 0, x = 0;
    // The totals are taken from the open recordset, so this must follow the opening.
    CE::TotalesCuenta(cuenta_.Recordset, l, x);
    Grilla& g = Tabla2->grilla();
    g.Columna(10).FooterText = QStringLiteral("Saldos");
    g.Columna(11).FooterText = FormateaValorGrilla(l, ParametrosEmpresa.MascaraImporte);
    g.Columna(13).FooterText = FormateaValorGrilla(x, ParametrosEmpresa.MascaraImporte2);
    Tabla2->AplicaColumnas();
    Interfaz::RelojArena(false);
}

// Counterpart of ActualizaCtaCte for the values tab. An unreadable date counts as day 0 in both.
void FRMConsultaEntidad::ActualizaValores()
{
    Interfaz::RelojArena(true);
    valores_.Base = QStringLiteral("SELECT * FROM VALOR");
    valores_.Condicion = CE::CondicionValores(e_, NumeroActual(), FechaCaja(TXTDesdeV, 0), FechaCaja(TXTHastaV, 0), filtroValores_);
    RutinasGrilla::AbreConsultaGrilla(Tabla3->grilla(), valores_, *CI::ConexionGestionDatos);
    double l = 0, x = 0;
    // Unlike the account, the totals are worked out from the condition text and not from the
    // recordset, so a filter held in valores_.Filtro is not part of what is passed.
    CE::TotalesValores(valores_.Condicion, l, x);
    Grilla& g = Tabla3->grilla();
    g.Columna(11).FooterText = QStringLiteral("Totales");
    g.Columna(13).FooterText = FormateaValorGrilla(l, ParametrosEmpresa.MascaraImporte);
    g.Columna(14).FooterText = FormateaValorGrilla(x, ParametrosEmpresa.MascaraImporte2);
    Tabla3->AplicaColumnas();
    Interfaz::RelojArena(false);
}

void FRMConsultaEntidad::Aceptar()
{
    Grilla& g = Tabla->grilla();
    if (modoSeleccion_ == QLatin1String("V")) {
        Interfaz::RelojArena(true);
        // Several choices come back wrapped in slashes, such as "/12/15/", so a search for "/1/"
        // does not match 12. Accepting with nothing selected returns "/", which differs from the
        // empty text of a cancel.
        QString r = QStringLiteral("/");
        for (const QModelIndex& i : Tabla->selectionModel() ? Tabla->selectionModel()->selectedRows() : QModelIndexList{})
            r += g.ValorCelda(i.row(), 0).toString().trimmed() + QStringLiteral("/");
        RG::RespuestaFormulario = r;
        Interfaz::RelojArena(false);
    } else {
        const QString numero = NumeroActual().trimmed();
        // Without a current number the dialog stays open and the globals are untouched.
        if (numero.isEmpty()) return;
        RG::RespuestaFormulario = numero;
        // The name travels beside the number, so the caller need not look it up again.
        RG::AuxiliarAlfa[0] = g.ValorCelda(g.FilaActual(), 1).toString();
    }
    accept();
}

void FRMConsultaEntidad::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Activacion();
}

// Runs the caller's one-time start action: filter, search, or placing the cursor on a preset
// customer. While ranges are requested it returns without marking itself done, since the list is
// not open yet, and a later show can still perform it.
void FRMConsultaEntidad::Activacion()
{
    if (activado_ || CHKPedirRangos->isChecked()) return;
    // Set before DoEvents, because events handled there could bring control back here.
    activado_ = true;
    if (e_.clientes) Interfaz::DoEvents();
    const QString modo = RG::ModoBusquedaTecla;
    RG::ModoBusquedaTecla.clear();
    Grilla& g = Tabla->grilla();
    if (modo == QLatin1String("FN") || modo == QLatin1String("FD")) {
        // The first letter chooses filter or search and the second the column: N is 0, D is 1 and
        // C is 2. So "BC" searches by trade name, and there is no filter mode for that column.
        g.Col = modo == QLatin1String("FN") ? 0 : 1;
        RutinasGrilla::FiltroColumna(this, g, lista_.Recordset, *CI::ConexionGestionDatos, lista_.Base, lista_.Condicion,
                                     lista_.Filtro, lista_.Orden, g.Col, nullptr);
    } else if (modo == QLatin1String("BN") || modo == QLatin1String("BD") || modo == QLatin1String("BC")) {
        g.Col = modo == QLatin1String("BN") ? 0 : modo == QLatin1String("BD") ? 1 : 2;
        RutinasGrilla::BuscarEnGrilla(g, lista_.Recordset);
    } else {
        RG::PonerFoco(Tabla);
        RecordsetGrilla& rs = lista_.Recordset;
        if (e_.clientes && !preset_.isEmpty() && rs.IsOpen() && !rs.Eof()) {
            rs.Find(QStringLiteral("NUMERO=") + RutinasBaseDatos::Comillas(preset_), 0, 1);
            // A preset number that is not in the list ends at Eof, and the first row becomes
            // current instead.
            g.SetFilaActual(rs.Eof() ? 0 : rs.FilaActual());
            Tabla->SincronizaActual();
        }
    }
}

// Shows the context menu of a grid, numbered 0 to 2 like the tabs, and dispatches the chosen
// command. With Shift held, the general grid menu appears instead and nothing is dispatched.
void FRMConsultaEntidad::Menu(int grilla, bool shift)
{
    // Clearing first means that a dismissed menu gives an empty command, which all three handlers
    // ignore.
    RG::ComandoMenuGrilla.clear();
    if (shift) {
        ConsultaGrilla& c = grilla == 0 ? lista_ : grilla == 1 ? cuenta_ : valores_;
        TDBGrid* g = grilla == 0 ? Tabla : grilla == 1 ? Tabla2 : Tabla3;
        RutinasGrilla::MenuGrilla(this, g->grilla(), c, *CI::ConexionGestionDatos);
        return;
    }
    auto& m = MDIMenuPrincipal::Instancia();
    if (grilla == 0) {
        Item(1, QStringLiteral("Visualizar el Saldo en Cta.Cte."), saldos_);
        for (int i = 2; i <= 4; ++i) m.XMenu2[i]->setVisible(false);
        // The attachment key needs a number, so the entry is disabled when there is no current
        // row.
        m.XMenu2[5]->setEnabled(!NumeroActual().trimmed().isEmpty());
    } else if (grilla == 1) {
        Item(1, QStringLiteral("Visualizar Todos los Comprobantes"), todos_);
        Item(2, QStringLiteral("Visualizar los Comprobantes con Saldo < 0"), filtros_[0]);
        Item(3, QStringLiteral("Visualizar los Comprobantes con Saldo > 0"), filtros_[1]);
        Item(4, QStringLiteral("Visualizar los Comprobantes con Saldo = 0"), filtros_[2]);
        Item(5, QStringLiteral("Visualizar los Comprobantes con Saldo <> 0"), filtros_[3]);
        Item(6, QStringLiteral("Visualizar Ambas Monedas"), ambasMonedas_);
        // The separator takes position 7, which is why the sort entry after it answers to command
        // "8". Inserting an entry here changes the numbers ComandoCuenta compares.
        m.AgregaItemMenu2(QStringLiteral("-"));
        QAction* a = m.AgregaItemMenu2(e_.ordenPorFecha);
        a->setCheckable(true);
        a->setChecked(porFecha_);
    } else {
        Item(1, QStringLiteral("Cheques"), filtroValores_.cheques);
        Item(2, QStringLiteral("Documentos"), filtroValores_.documentos);
        Item(3, QStringLiteral("Tarjetas"), filtroValores_.tarjetas);
        m.XMenu2[4]->setVisible(false);
        m.XMenu2[5]->setVisible(false);
        Item(6, QStringLiteral("-"), false);
        // Here the two sort entries are 7 and 8, the separator 9 and the customers' last entry 10,
        // matching ComandoValores.
        QAction* a7 = m.AgregaItemMenu2(QStringLiteral("Ordenar Por Fecha de &Emision"));
        a7->setCheckable(true);
        a7->setChecked(filtroValores_.porEmision);
        QAction* a8 = m.AgregaItemMenu2(QStringLiteral("Ordenar Por Fecha de &Vencimiento"));
        a8->setCheckable(true);
        a8->setChecked(!filtroValores_.porEmision);
        if (e_.clientes) {
            m.AgregaItemMenu2(QStringLiteral("-"));
            QAction* a10 = m.AgregaItemMenu2(QStringLiteral("En Cartera"));
            a10->setCheckable(true);
            a10->setChecked(filtroValores_.enCartera);
        }
    }
    MostrarMenu(*m.zMenu2);
    // Copied to a local before the menu is reset, so the choice survives whatever the reset does
    // to the global.
    const QString comando = RG::ComandoMenuGrilla;
    RG::MenuContextual();
    if (grilla == 0) ComandoLista(comando);
    else if (grilla == 1) ComandoCuenta(comando);
    else ComandoValores(comando);
}

void FRMConsultaEntidad::ComandoLista(const QString& comando)
{
    if (comando == QLatin1String("N")) {
        saldos_ = !saldos_;
        PreparaListaDeCampos();
        // The selected fields have changed, so the query has to run again; the filters stay as
        // they were.
        RutinasGrilla::AbreConsultaGrilla(Tabla->grilla(), lista_, *CI::ConexionGestionDatos);
        RG::PonerFoco(Tabla);
    } else if (comando == QLatin1String("I")) {
        // the record key of its attachments: the kind letter, then the number
        RG::SeleccionaImagen(e_.tipoNivel + NumeroActual().trimmed());
    }
}

void FRMConsultaEntidad::ComandoCuenta(const QString& comando)
{
    static const QString letras = QStringLiteral("NEMCI");
    // The position of the letter is the option number: "N" gives 0 for all, and "E" to "I" give 1
    // to 4 for filtros_[0] to filtros_[3]. The size test matters because indexOf finds an empty
    // text at 0, and a dismissed menu would otherwise select all.
    const int i = comando.size() == 1 ? int(letras.indexOf(comando)) : -1;
    if (i >= 0) CE::EligeFiltroSaldo(todos_, filtros_, i);
    else if (comando == QLatin1String("6")) ambasMonedas_ = !ambasMonedas_;
    else if (comando == QLatin1String("8")) porFecha_ = !porFecha_;
    else return;
    ActualizaCtaCte();
}

// The three kinds toggle independently, while 7 and 8 set one shared flag and so exclude each
// other. An unknown or empty command returns before the query is repeated.
void FRMConsultaEntidad::ComandoValores(const QString& comando)
{
    if (comando == QLatin1String("N")) filtroValores_.cheques = !filtroValores_.cheques;
    else if (comando == QLatin1String("E")) filtroValores_.documentos = !filtroValores_.documentos;
    else if (comando == QLatin1String("M")) filtroValores_.tarjetas = !filtroValores_.tarjetas;
    else if (comando == QLatin1String("7")) filtroValores_.porEmision = true;
    else if (comando == QLatin1String("8")) filtroValores_.porEmision = false;
    else if (comando == QLatin1String("10") && e_.clientes) filtroValores_.enCartera = !filtroValores_.enCartera;
    else return;
    ActualizaValores();
}

void FRMConsultaEntidad::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter accepts only from the list; elsewhere it moves to the next control. Both cases
        // stop here, since QDialog would otherwise press its default button. Other keys, Escape
        // included, keep their usual effect.
        if (focusWidget() == Tabla) Aceptar();
        else RG::SiguienteControl(this);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Accept, cancel and the window's close button all end here, so the settings are saved while the
// window still has its final position.
void FRMConsultaEntidad::done(int r)
{
    Descarga();
    QDialog::done(r);
}

void FRMConsultaEntidad::Descarga()
{
    // Both done and the destructor call this, and the flag keeps the second call from saving again
    // or closing the recordsets twice.
    if (descargado_) return;
    descargado_ = true;
    const QString seccion = e_.seccion + QStringLiteral("\\");
    RG::GuardaPosicionFormulario(this, seccion);
    RG::GuardaPedirRangos(CHKPedirRangos, seccion);
    // The keys must match those the constructor reads. The balance and value filters are not
    // stored and start afresh with each dialog.
    RG::GuardaConfigFormulario(e_.seccion + QStringLiteral("/CtaCte"), QStringLiteral("Ordenar Por Fecha"), porFecha_);
    RG::GuardaConfigFormulario(e_.seccion + QStringLiteral("/CtaCte"), QStringLiteral("Ver Ambas Monedas"), ambasMonedas_);
    if (e_.clientes)
        RG::GuardaValorUsuario(seccion, QStringLiteral("Cliente Principal"),
                               CHKClientePrincipal->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    RG::GuardaValorUsuario(seccion, QStringLiteral("Ver Saldo Cta.Cte."), saldos_ ? QStringLiteral("S") : QStringLiteral("N"));
    RG::ModoConsulta.clear();
    for (ConsultaGrilla* c : {&lista_, &cuenta_, &valores_}) c->Recordset.Close();
}

// The two dialogs add nothing of their own; the description passed to the base makes the whole
// difference.
FRMConsultaClientes::FRMConsultaClientes(QWidget* padre) : FRMConsultaEntidad(ConsultaEntidades::Clientes(), padre) {}
FRMConsultaProveedores::FRMConsultaProveedores(QWidget* padre) : FRMConsultaEntidad(ConsultaEntidades::Proveedores(), padre) {}
