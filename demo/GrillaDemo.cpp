// rivi12-demo-grilla: the demo company's supplier vouchers in a data grid
// with the whole grid pop-up menu (sort, find, filter, refresh, columns,
// layouts and the exports). It goes through the real start-up; when the
// company has no vouchers yet, the sample lot is run first as
// rivi12-demo-ejecutar does.
//   rivi12-demo-grilla "00/COMPANY/USER" [LOT]
// Without a display it lists the grid's first rows and the menu's items and
// saves a picture of the window in the company folder (Grilla.png).
#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/MDIMenuPrincipal.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/clsConexion.h"
#include "grids/ComandosGrilla.h"
#include "grids/RutinasGrilla.h"
#include "grids/RutinasZebrioGrillas.h"
#include "grids/TDBGrid.h"
#include "platform/Interfaz.h"
#include "shell/ConstantesInicio.h"
#include "shell/Modificaciones.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cstdio>

namespace CI = ConstantesInicio;

namespace {

// One non-empty variable is enough. The display itself is not tried, and a system that sets
// neither variable is treated as having no screen.
bool Pantalla()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Console boxes with the run of the sample lot confirmed.
class PuertoDemo : public Interfaz::PuertoConsola {
public:
    // The base call is made for what it shows and its answer is dropped. The low three bits of the
    // style hold the button set: 36 (yes/no plus the question icon) & 7 gives 4, vbYesNo. Other
    // questions get the default answer for their style, so nothing waits for a person.
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override
    {
        Interfaz::PuertoConsola::MsgBox(texto, estilo, titulo);
        if ((estilo & 7) == Interfaz::vbYesNo && texto.contains(QStringLiteral("Ejecutar este Proceso"))) return Interfaz::vbYes;
        return Interfaz::RespuestaPorDefecto(estilo);
    }
};

// The grid's query state is a member because the signal handlers go on changing it long after the
// constructor has returned.
class FRMComprobantes : public QDialog {
public:
    FRMComprobantes()
    {
        setWindowTitle(QStringLiteral("Comprobantes de Proveedores"));
        resize(1000, 500);
        TDBGrid1 = new TDBGrid(this);
        TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("Botón derecho sobre la grilla: menú de la grilla. Mayúsculas + clic en un "
                                               "título: ordenar por esa columna. Doble clic en un título: filtrar."), this));
        l->addWidget(TDBGrid1);
        Grilla& g = TDBGrid1->grilla();
        g.Name = QStringLiteral("TDBGrid1");
        g.Caption = QStringLiteral("Comprobantes de Proveedores");
        g.FilterBar = true;
        // Titles carry accents and are decoded as UTF-8; field names are plain ASCII. The order
        // here is the order in which the columns are added.
        const struct {
            const char* titulo;
            const char* campo;
        } columnas[] = {{"Proveedor", "PROVEEDOR"}, {"Nro. Interno", "NROINTERNO"}, {"Código", "CODIGO"}, {"Letra", "LETRA"},
                        {"Número", "NROREAL"}, {"Contabilizado", "FECCONTAB"}, {"Emisión", "FECEMISION"},
                        {"Vencimiento", "FECVENC"}, {"Total ML", "TOTALML"}, {"Gravado ML", "GRAVT1ML"},
                        {"I.V.A. ML", "IVAT1ML"}, {"Percepciones ML", "PERCIBML"}, {"CAI", "CAI"}, {"Vto. CAI", "VTOCAI"}};
        for (const auto& c : columnas) {
            auto& col = g.AgregaColumna(QString::fromUtf8(c.titulo), QString::fromLatin1(c.campo));
            col.FilterButton = true;
        }
        // The columns exist by now, since the set-up calls below work on the grid's own columns.
        // The rows are loaded after that and the columns adjusted last.
        RutinasGenerales::InicioFormulario(this, false);
        RutinasGrilla::IniciaGrilla(g);
        RutinasZebrio::AdaptaColumnasGrilla(QStringLiteral("PC"), QString(), g);
        RutinasGrilla::AplicaConfiguracion(g, c.NombreGrilla);
        // Base and order are kept apart, along with condition and filter, so sorting or filtering
        // can change one part and leave the rest.
        c.Base = QStringLiteral("SELECT * FROM CTAPROCOMP");
        c.Orden = QStringLiteral("ORDER BY PROVEEDOR,NROINTERNO");
        c.ConClon = true;
        RutinasGrilla::AbreConsultaGrilla(g, c, *CI::ConexionGestionDatos);
        RutinasGrilla::AjustaColumnas(g);
        // The global command is cleared first so that a choice from an earlier menu is not taken
        // for this one.
        QObject::connect(TDBGrid1, &TDBGrid::MenuPedido, this, [this](QPoint) {
            RutinasGenerales::ComandoMenuGrilla.clear();
            RutinasGrilla::MenuGrilla(this, TDBGrid1->grilla(), c, *CI::ConexionGestionDatos);
        });
        // The signal's column number is ignored; the sort works from the grid itself. The clone
        // goes along with the recordset, as ConClon is on.
        QObject::connect(TDBGrid1, &TDBGrid::ColumnaAgrupada, this, [this](int) {
            RutinasGrilla::OrdenaPorColumna(TDBGrid1->grilla(), c.Recordset, *CI::ConexionGestionDatos, c.Base, c.Condicion,
                                            c.Filtro, c.Orden, &c.Clon);
        });
        QObject::connect(TDBGrid1, &TDBGrid::FiltroPedido, this, [this](int columna) {
            RutinasGrilla::FiltroColumna(this, TDBGrid1->grilla(), c.Recordset, *CI::ConexionGestionDatos, c.Base, c.Condicion,
                                         c.Filtro, c.Orden, columna, &c.Clon);
        });
    }
    TDBGrid* TDBGrid1;
    ConsultaGrilla c = Consulta();

    // Runs as a member initialiser, before the constructor body, so the name is ready when
    // AplicaConfiguracion asks for the layout. The menu listing in main uses the same name.
    static ConsultaGrilla Consulta()
    {
        ConsultaGrilla c;
        c.NombreGrilla = QStringLiteral("Comprobantes Proveedores");
        return c;
    }
};

// A query that fails counts as zero vouchers, which makes main run the sample lot.
int Vouchers()
{
    QSqlQuery q(CI::ConexionGestion->ConexionActiva());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")) && q.next() ? q.value(0).toInt() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool pantalla = Pantalla();
    // Has to precede QApplication, which picks its platform plugin when it is built.
    if (!pantalla) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "uso: rivi12-demo-grilla \"00/EMPRESA/USUARIO\" [LOTE]\n");
        return 2;
    }
    const QString lote = a.value(2, QStringLiteral("1001"));
    if (!pantalla) Interfaz::Establecer(std::make_shared<PuertoDemo>());
    bool mostro = false;
    // Installed before CI::Main, which reaches it through the start-up. If the company does not
    // open, the hook is not run and mostro stays false.
    Modificaciones::MostrarAltaCtaPro = [&] {
        if (pantalla) Interfaz::EstablecerSegunEntorno();
        // Vouchers already there are left alone. Even with a screen the lot runs under the console
        // port, so its confirmation is answered without a person; the usual port is put back
        // before the window opens.
        if (Vouchers() == 0) {
            auto anterior = std::make_shared<PuertoDemo>();
            Interfaz::Establecer(anterior);
            FRMAltaCtaPro f;
            f.TXTLote->setText(lote);
            f.CMDAceptar_Click();
            if (pantalla) Interfaz::EstablecerSegunEntorno();
        }
        FRMComprobantes f;
        mostro = true;
        if (pantalla) {
            f.exec();
            return;
        }
        // no screen: what the grid shows and what its menu offers
        Grilla& g = f.TDBGrid1->grilla();
        std::printf("%d vouchers in the grid\n", g.DataSource.RecordCount());
        // The limits shrink with the grid: three rows print three lines. Eight of the fourteen
        // columns are shown, ending at Vencimiento.
        for (int r = 0; r < std::min(5, g.FilasMostradas()); ++r) {
            QStringList celdas;
            for (int i = 0; i < std::min(8, g.CantidadColumnas()); ++i) celdas << g.TextoCelda(r, i);
            std::printf("  %s\n", qPrintable(celdas.join(QStringLiteral(" | "))));
        }
        auto& m = MDIMenuPrincipal::Instancia();
        // Picks the first row and column, as a user would before opening the menu, so the item
        // states are worked out for a real cell.
        g.SelBookmarks = {g.MarcaDeFila(0)};
        g.Col = 0;
        const auto h = RutinasGrilla::HabilitacionMenu(RutinasGrilla::EstadoMenu(g, g.DataSource, f.c.Base, f.c.NombreGrilla));
        std::printf("grid pop-up menu:\n");
        // Index 0 is skipped and empty slots are passed over. The enabled flags share the menu's
        // indexes, so both are read with the same i.
        for (int i = 1; i < int(m.XMenu3.size()); ++i)
            if (m.XMenu3[i]) std::printf("  %2d %-32s %s\n", i, qPrintable(m.XMenu3[i]->text()), h[i] ? "" : "(disabled)");
        // Showing the window and handling one round of events lets it lay itself out before the
        // picture is taken. If saving fails, no line is printed and the status is unchanged.
        f.show();
        QApplication::processEvents();
        const QString png = CI::CarpetaEmpresa + QStringLiteral("Grilla.png");
        if (f.grab().save(png)) std::printf("picture: %s\n", qPrintable(png));
    };
    const int codigo = CI::Main(a[1]);
    // A start-up that returns 0 without reaching the grid still ends with status 1.
    if (!mostro) {
        std::fprintf(stderr, "rivi12-demo-grilla: the grid did not open (company, user or settings)\n");
        return codigo ? codigo : 1;
    }
    return codigo;
}
