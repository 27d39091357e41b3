// rivi12-demo-ejecutar: runs task "00" on a company without a display, for
// the demo on a machine with no screen. It goes through the real start-up
// and the real batch form; only the person is replaced: the lot is typed
// from the command line and the confirmation of the run is answered Yes.
//   rivi12-demo-ejecutar "00/COMPANY/USER" LOT
// Status: 0 only when the lot ran to "** Proceso Terminado **"; 1 when the
// run was cancelled (or the program ended under it); 2 when the lot was not
// run (a lot number refused, no report begun) or the start-up refused or
// failed (the company did not open).
#include "AvisosControladores.h"
#include "Instalacion.h"
#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"
#include "shell/ConstantesInicio.h"
#include "shell/Modificaciones.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

namespace {

// Console boxes, but the one question that starts the run is answered Yes.
class PuertoDemo : public Interfaz::PuertoConsola {
public:
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override
    {
        if ((estilo & 7) == Interfaz::vbYesNo && texto.contains(QStringLiteral("Ejecutar este Proceso")))
            return Mostrar(texto, estilo, titulo, Interfaz::vbYes);
        return Interfaz::PuertoConsola::MsgBox(texto, estilo, titulo);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ConstantesInicio::CallaAvisosEsperados();
    // the drivers' lines go to the company's log once the company is known
    AvisosControladores::AlRegistro([] {
        return ConstantesInicio::CarpetaEmpresa.isEmpty() ? QString() : ConstantesInicio::CarpetaEmpresa + ConstantesInicio::ArchivoLog;
    });
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 3) {
        std::fprintf(stderr, "uso: rivi12-demo-ejecutar \"00/EMPRESA/USUARIO\" LOTE\n");
        return 2;
    }
    Interfaz::Establecer(std::make_shared<PuertoDemo>());
    const QString lote = a[2];
    bool corrio = false;
    // The report grows with every run of the lot, and another run at the
    // same time writes into it too: only the lines this run wrote are shown.
    QString informe, parte;
    const FRMAltaCtaPro* enCurso = nullptr;
    bool mostrado = false;
    const auto muestraInforme = [&] {
        if (informe.isEmpty() || mostrado) return;
        mostrado = true;
        if (enCurso) parte = enCurso->InformeEscrito();
        if (parte.isEmpty()) return;
        std::fprintf(stdout, "\n== %s ==\n%s", qPrintable(informe), parte.toLocal8Bit().constData());
    };
    // A fatal end leaves the program from inside the run: what the run wrote is shown all the same.
    Proceso::AlTerminar([&] {
        muestraInforme();
        AvisosControladores::Guardar();
    });
    bool empezo = false;
    const auto noEmpezo = [&](int codigo) {
        std::fprintf(stderr, "rivi12-demo-ejecutar: the task did not start (company, user or settings)%s\n",
                     // started by scripts/rivi12 the hint would name this very command
                     qUtf8Printable(codigo == ConstantesInicio::SalidaRechazada
                                            && qEnvironmentVariable("RIVI12_LANZADOR").trimmed().isEmpty()
                                        ? QStringLiteral("; on the demo a lot runs with `")
                                              + ConstantesInicio::ComandoPrograma(a[1], QStringLiteral("--lote ") + lote)
                                              + QLatin1Char('`')
                                        : QString()));
    };
    // A fatal end before the lot began (the company did not open: a full
    // disk, a settings file gone) is a lot not run: status 2, as a refused
    // start-up. Under the lot it stays the run's failure.
    Proceso::EstablecerManejador([&](int codigo) {
        Proceso::EjecutarCierres();
        if (!empezo) {
            noEmpezo(codigo);
            codigo = ConstantesInicio::SalidaRechazada;
        }
        std::fflush(nullptr);
        std::exit(codigo);
    });
    Modificaciones::MostrarAltaCtaPro = [&] {
        empezo = true;
        informe = ConstantesInicio::CarpetaEmpresa + QStringLiteral("Lote") + lote.trimmed() + QStringLiteral(".txt");
        FRMAltaCtaPro formulario;
        formulario.TXTLote->setText(lote);
        enCurso = &formulario;
        formulario.CMDAceptar_Click();
        parte = formulario.InformeEscrito();
        enCurso = nullptr;
        corrio = true;
    };
    // what scripts/rivi12 checks first, for a lot run directly too: never on another installation's company
    const QString ajeno = Instalacion::Ajeno(AlmacenRegistro::RutaArchivo(AlmacenRegistro::HKEY_LOCAL_MACHINE));
    if (!ajeno.isEmpty()) {
        std::fprintf(stderr, "rivi12-demo-ejecutar: %s\n", qUtf8Printable(ajeno));
        return ConstantesInicio::SalidaRechazada;
    }
    const int codigo = ConstantesInicio::Main(a[1]);
    // another task code: the start-up said already that it does not exist
    if (!corrio && !ConstantesInicio::TareaComando.isEmpty() && !Modificaciones::ExisteTarea(ConstantesInicio::TareaComando))
        return codigo ? codigo : ConstantesInicio::SalidaRechazada;
    if (!corrio) {
        noEmpezo(codigo);
        return ConstantesInicio::SalidaRechazada;
    }
    muestraInforme();
    if (codigo) return codigo;
    // A script tells a lot that ran from one refused or cancelled by the status.
    if (parte.isEmpty()) {
        std::fprintf(stderr, "rivi12-demo-ejecutar: lot %s was not run (see the message above); nothing was imported\n",
                     qUtf8Printable(lote));
        return ConstantesInicio::SalidaRechazada;
    }
    if (!parte.trimmed().endsWith(QStringLiteral("** Proceso Terminado **"))) {
        std::fprintf(stderr, "rivi12-demo-ejecutar: lot %s did not run to its end (** Proceso Cancelado **)\n", qUtf8Printable(lote));
        return 1;
    }
    return 0;
}
