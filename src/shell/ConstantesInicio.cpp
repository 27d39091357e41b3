/*
 * Runs the program from its command line to its exit status, and also builds the commands shown in
 * messages and reads the list of companies. Main sets the constants, splits
 * "TAREA/EMPRESA/USUARIO", finds the company's folder through LeeEmpresa, checks the user and lets
 * IniciaSesion open the databases and run the task. It then waits for open windows and closes
 * everything in FinalizaPrograma. The steps share globals, so order matters: file names come
 * before the company list, and the company folder before the users file and the connections.
 * CierreFinal repeats the closing when the process ends by another way.
 */
#include "shell/ConstantesInicio.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "platform/ObjetoPDF.h"
#include "platform/Proceso.h"
#include "shell/AjustesServiciosWeb.h"
#include "shell/Modificaciones.h"
#include "shell/EnlacesInicio.h"
#include "shell/RutinasPelvor.h"
#include "shell/RutinasZebrioSeguridad.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <sys/stat.h>

namespace ConstantesInicio {

// Milliseconds between two looks at the PDF printer while it closes. With at most four looks the
// default waits 400 ms in all; a negative value counts as 0.
int EsperaImpresoraPDFMs = 100;

// Reports on standard error, so it works before there is a window or a connection. The program
// name in front tells its lines apart from those of other programs.
void Aviso(const QString& texto)
{
    std::fprintf(stderr, "rivi12: %s\n", qUtf8Printable(texto));
    std::fflush(stderr);
}

namespace {

// Windows that are still open (the task's modal form, or others it left).
int VentanasAbiertas()
{
    // Widgets exist only under a QApplication. With a plain core application, or none, there is
    // nothing to count and the wait in Main ends at once.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++n;
    return n;
}

} // namespace

// Fills the names that the rest of the start-up builds its paths, keys and queries from, so it
// must run before the company list or a settings file is looked for.
void CargaConstantes()
{
    ClaveRegistroBase = QStringLiteral("SOFTWARE\\Tarvesco Software\\Rivi12\\");
    CodigoAplicacion = QStringLiteral("Rivi12");
    TituloSistema = QStringLiteral("Sistema de Merovan");
    ArchivoIniBase = QStringLiteral("Kel2Base.ini");
    ArchivoEmpresas = QStringLiteral("Kel2Emp.dat");
    ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
    BaseTemporal = QStringLiteral("Rivi12Tmp.mdb");
    BaseLocal = QStringLiteral("Rivi12.mdb");
    ArchivoLog = QStringLiteral("Rivi12.log");
    TablaParametros = QStringLiteral("TABLAS");
    CodigoSistema = QStringLiteral("SI");
    TablaAuditoria = QStringLiteral("AUDITA");
    TablaMensajes = QStringLiteral("MENSAJES");
    TablaMensajesPara = QStringLiteral("MENSAJESPARA");
    TablaReportesSQL = QStringLiteral("REPORTESSQL");
    TablaCuadernoTareas = QStringLiteral("CUADERNOTAREAS");
    TablaIdioma = QStringLiteral("IDIOMAG");
    TablaConsultasSQL = QStringLiteral("CONSULTASSQL");
    TablaConsultasSQLUsuarios = QStringLiteral("CONSULTASSQLUSUARIOS");
    NombreComputadoraSesion = Enlaces::NombreComputadora();
    UsuarioWindowsSesion = Enlaces::UsuarioWindows();
}

// Takes out tabs wherever they stand, so a line with a tab before the first slash still gives a
// task code without it. Spaces stay and are trimmed part by part afterwards.
QString LeerComandoSinTabs(const QString& comando)
{
    QString s = comando;
    s.remove(QLatin1Char('\t'));
    return s;
}

// Splits the line at the slashes and trims each part: "00/DEMO/DEMO" gives task 00, company DEMO
// and user DEMO. A part that is missing or empty, as the company in "00//DEMO", comes from the
// registry; the task has no such fallback. Parts after the third are ignored.
void LeerLineaComandos(const QString& comando)
{
    LineaComandos = LeerComandoSinTabs(comando);
    const QStringList partes = LineaComandos.split(QLatin1Char('/'));
    TareaComando = partes.size() > 0 ? Vb::Trim(partes[0]) : QString();
    EmpresaComando = partes.size() > 1 ? Vb::Trim(partes[1]) : QString();
    UsuarioComando = partes.size() > 2 ? Vb::Trim(partes[2]) : QString();
    if (EmpresaComando.isEmpty())
        EmpresaComando = Vb::Trim(Enlaces::LeerRegistro(QStringLiteral("Varios"), QStringLiteral("Empresa")));
    if (UsuarioComando.isEmpty())
        UsuarioComando = Vb::Trim(Enlaces::LeerRegistro(QStringLiteral("Varios"), QStringLiteral("Usuario")));
}

// Opens the databases, passes the security check and runs the task. False means security refused
// the user; a database that does not open gives no false, because AbreBaseDatos ends the process.
bool IniciaSesion()
{
    Enlaces::CargaMailErrores();
    AbreBaseDatos();
    Enlaces::CargaMailErrores();
    // The delimited outputs need the list separator of the regional settings.
    RutinasGenerales::ControlaConfiguracionRegional();
    const QString usuario = Vb::Trim(Enlaces::CodigoUsuarioActual());
    // The pointers are tested because a connection may not have been created. The user goes to all
    // four again, as AbrirConexiones created new objects.
    for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
        if (c) c->SetAppUserLoggin(usuario);
    if (ConexionGestion) ConexionGestion->SetTalle(true);
    if (ConexionGestionDatos) ConexionGestionDatos->SetTalle(true);
    // Security on: the user must give its password before any work. A
    // damaged users file ends the run as well.
    if (!RutinasZebrio::ControlaSeguridadInicio()) return false;
    if (RutinasGenerales::SeguridadActiva && !RutinasGenerales::Encontrado) return false;
    Modificaciones::EjecutaTarea();
    // Lets the events the task left in the queue run before Main begins to look for open windows.
    Interfaz::DoEvents();
    return true;
}

// Opens the connections, then loads what depends on them. A failed opening ends the process with
// status 1, so the caller can take the connections as open when this returns.
void AbreBaseDatos()
{
    if (!AbrirConexiones()) {
        // The opening closed every connection already.
        Proceso::Terminar(1);
    }
    RutinasPelvor::CargaTablaComprobantes();
    // Asks the accounting database for a column, so it can only be answered once AbrirConexiones
    // has settled TipoBaseContable.
    Types::ParametrosEmpresa.AsientoConUsuarioOrigen = RutinasZebrio::ExisteUsuarioOrigenAsiento();
}

// Records the leave while the user and the connections still exist, then blanks the user and
// closes the connections. Without a current user nothing is recorded, but the closing still takes
// place.
void RegistraSalidaSistema()
{
    const QString usuario = Vb::Trim(Enlaces::CodigoUsuarioActual());
    if (!usuario.isEmpty()) {
        Enlaces::RegistraFechaUsuario(usuario, QStringLiteral("LO"));
        // The server was lost, and the work that lost it said so: the leave
        // cannot reach it, and the end is no new use of the connection. A
        // loss met by the leave itself (the server ended the idle session)
        // is not the work's: no box, no end of its own (the error log has it).
        for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
            if (c) c->SetFinDePrograma(true);
        // Asked again before each step, because writing the audit record may itself find the
        // server gone; the notification is then skipped. A connection that does not exist counts
        // as not lost.
        const auto perdida = [] { return ConexionGestion && ConexionGestion->ConexionPerdida(); };
        if (!perdida()) Enlaces::GrabaAuditoriaSalida();
        if (!perdida()) Enlaces::NotificaSalida();
    }
    // Comes after the leave is recorded, since those steps work for the user still set here.
    Enlaces::BlanqueaCodigoUsuarioActual();
    Enlaces::CierraConexiones();
}

// The normal end. The leave is registered first because it needs the connections, which are
// released right after it; the PDF printer comes last.
void FinalizaPrograma()
{
    RegistraSalidaSistema();
    // Dropping the four pointers frees the objects. Where accounting shares a management
    // connection, the object goes with its last pointer.
    ConexionGestion.reset();
    ConexionGestionDatos.reset();
    ConexionContable.reset();
    ConexionContableDatos.reset();
    CierraImpresoraPDF();
}

void CierraImpresoraPDF()
{
    // The driver is outside the program: nothing it does may stop the end.
    try {
        // An object that was never created, or is already released, needs no closing.
        if (ObjetoPDFCreado && ObjetoPDF) {
            if (ObjetoPDF->cClose()) {
                int sondeos = 0;
                // Looks at most four times, handling events and sleeping in between, and leaves as
                // soon as the printer program has ended. One that keeps running does not hold back
                // the exit.
                while (sondeos < 4 && ObjetoPDF->cProgramIsRunning()) {
                    ++sondeos;
                    Interfaz::DoEvents();
                    QThread::msleep(static_cast<unsigned long>(std::max(0, EsperaImpresoraPDFMs)));
                }
            }
        }
    } catch (...) {
    }
    // Outside the try block, so the object is released even when closing it threw.
    ObjetoPDF.reset();
}

namespace {

// Closes what the drivers and outside programs hold while they still exist:
// also on a fatal end, before the process's own destructors run.
void CierreFinal()
{
    Enlaces::CierraConexiones();
    ConexionGestion.reset();
    ConexionGestionDatos.reset();
    ConexionContable.reset();
    ConexionContableDatos.reset();
    ObjetoPDF.reset();
    RutinasGenerales::VaciaCopiasCorreo();
}

} // namespace

// Each check has to pass before the next one is made, and a refusal still goes through the waiting
// loop and the closing below. The result is 0 only for an accepted session with a known task.
int Main(const QString& comando)
{
    // The static variable makes the registration happen once, even if Main is called again in the
    // same process. The comma expression only gives it a value to hold.
    static const bool cierreRegistrado = (Proceso::AlTerminar(CierreFinal), true);
    Q_UNUSED(cierreRegistrado);
    Enlaces::InicializaTablasNivel();
    // Gives the table 51 empty texts, so indexes 0 to 50 are valid from here on.
    ConstantesInicio::TablaTextos.assign(51, QString());
    Types::ParametrosEmpresa.NombreEmpresa.clear();
    Types::ParametrosEmpresa.NombreEmpresa2.clear();
    Types::ParametrosEmpresa.NombreEmpresa3.clear();
    Types::ParametrosEmpresa.Pais.clear();

    EnlacesFormularios::Instalar();
    // Comes before LeeEmpresa and the settings file, whose paths are put together from the names
    // set here.
    CargaConstantes();
    PreparaTablaOpciones();
    Enlaces::InicializaUsuarioActual();
    RutinasGenerales::LimpiaVectores();
    RutinasZebrio::InicializaAcumStock();
    RutinasPelvor::InicializaTablasGlobales();

    Enlaces::LeerRegistroInicial();
    LeerAjustesServiciosWeb();
    CarpetaModelo = CarpetaInstalacion + QStringLiteral("Modelo");

    // Unopened connections, so that code running before the databases are open finds objects and
    // not empty pointers. AbrirConexiones later puts new ones in their place.
    ConexionGestion = Enlaces::NuevaConexion(QStringLiteral("Gestión"));
    ConexionGestion->SetMostrarErrores(false);
    ConexionGestionDatos = Enlaces::NuevaConexion(QStringLiteral("Gestión"));
    ConexionContable = Enlaces::NuevaConexion(QStringLiteral("Contabilidad"));
    ConexionContable->SetMostrarErrores(false);
    ConexionContableDatos = Enlaces::NuevaConexion(QStringLiteral("Contabilidad"));

    // Follows the reading of the registry because a missing company or user is taken from there.
    LeerLineaComandos(comando);

    // A start-up that refuses to go on shows no box of its own, as before,
    // but says why in one line on standard error and in its exit status.
    bool aceptado = false;
    const auto uso = [](const QString& falta) {
        Aviso(QStringLiteral("la línea de comandos \"") + LineaComandos + QStringLiteral("\" no da ") + falta
              + QStringLiteral(". Uso: rivi12 \"TAREA/EMPRESA/USUARIO\", por ejemplo rivi12 \"00/DEMO/DEMO\"."));
    };
    if (TareaComando.isEmpty()) {
        uso(QStringLiteral("la tarea"));
    } else if (EmpresaComando.isEmpty()) {
        uso(QStringLiteral("la empresa, ni el registro (Varios / Empresa)"));
    } else {
        CodigoEmpresa = EmpresaComando;
        // The company is resolved before the user is checked, since the users file lies in the
        // company's folder. An empty folder means the company cannot be opened.
        CarpetaEmpresa = RutinasGenerales::LeeEmpresa(CodigoEmpresa);
        if (CarpetaEmpresa.isEmpty()) {
            // LeeEmpresa said why already
        } else if (UsuarioComando.isEmpty()) {
            // Reached only when neither the command line nor the registry gave a user.
            uso(QStringLiteral("el usuario, ni el registro (Varios / Usuario)"));
        } else if (!ValidaUsuarioComando(UsuarioComando)) {
            // The absolute path is shown, and whether the file exists chooses between the two
            // explanations in the message.
            const QString usuarios = QFileInfo(CarpetaEmpresa + ArchivoUsuarios).absoluteFilePath();
            Aviso(QStringLiteral("el usuario ") + UsuarioComando + QStringLiteral(" no se encontró en el archivo de usuarios ")
                  + usuarios
                  + (QFileInfo::exists(usuarios) ? QStringLiteral(" (o está bloqueado, rechazado o vencido)")
                                                 : QStringLiteral(", que no existe"))
                  + QStringLiteral(": no se ejecuta la tarea."));
        } else {
            aceptado = IniciaSesion();
        }
    }

    // There is no event loop running at this point, so events are handled here until the last
    // visible window closes. The 10 ms pause keeps the wait from taking the whole processor.
    while (VentanasAbiertas() > 0) {
        Interfaz::DoEvents();
        QThread::msleep(10);
    }
    // Must follow the wait: a window still open may be using the connections this releases.
    FinalizaPrograma();
    RutinasGenerales::VaciaCopiasCorreo();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::closeAllWindows();
    // The condition covers both tests: a session that was accepted but whose task does not exist
    // also ends with SalidaRechazada.
    return aceptado && Modificaciones::ExisteTarea(TareaComando) ? 0 : SalidaRechazada;
}

// Makes a word fit for a POSIX shell. Plain words such as build/rivi12 stay as they are; others go
// in single quotes, and a quote inside closes, escapes and reopens them, so it's becomes
// 'it'\''s'. An empty word does not match the pattern and gives ''.
QString Citado(const QString& palabra)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (simple.match(palabra).hasMatch()) return palabra;
    return QLatin1Char('\'') + QString(palabra).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

namespace {

// The runner of a lot beside the program (build/demo/rivi12-demo-ejecutar
// beside build/rivi12, or the runner itself).
// A demo program of this build (build/demo/NAME beside build/rivi12); empty when there is none.
QString ProgramaDemo(const QString& nombre)
{
    // Looks in the demo folder below the program, then beside the program, then in a demo folder
    // next to its own. From build that finds build/demo/NAME first; a program inside build/demo
    // finds its neighbour with the second place.
    const QString carpeta = QCoreApplication::applicationDirPath();
    for (const QString& ruta : {carpeta + QStringLiteral("/demo/"), carpeta + QLatin1Char('/'), carpeta + QStringLiteral("/../demo/")})
        if (QFileInfo(ruta + nombre).isExecutable()) return QFileInfo(ruta + nombre).absoluteFilePath();
    return {};
}

QString EjecutorLote() { return ProgramaDemo(QStringLiteral("rivi12-demo-ejecutar")); }

// The registry hives named by the environment, as assignments for a new shell.
QString HivesDelEntorno()
{
    // The paths are made absolute so that the command still works from another folder. Each
    // assignment ends with a space, so the text can go straight in front of a command, and it is
    // empty when neither variable is set.
    QString t;
    for (const char* variable : {"RIVI12_REGISTRO_MAQUINA", "RIVI12_REGISTRO_USUARIO"}) {
        const QString valor = qEnvironmentVariable(variable);
        if (!valor.isEmpty())
            t += QLatin1String(variable) + QLatin1Char('=') + Citado(QFileInfo(valor).absoluteFilePath()) + QLatin1Char(' ');
    }
    return t;
}

} // namespace

// Gives the command that runs a task over a lot, where LOTE stands for the name the reader has to
// fill in. A launcher named by the environment comes first and is not quoted, so it may carry
// arguments of its own. The result is empty when there is no runner either, and callers have to
// allow for that.
QString ComandoLote(const QString& lineaComandos)
{
    const QString linea = QLatin1Char('"') + lineaComandos + QLatin1Char('"');
    const QString lanzador = qEnvironmentVariable("RIVI12_LANZADOR").trimmed();
    if (!lanzador.isEmpty()) return lanzador + QStringLiteral(" --lote LOTE ") + linea;
    const QString ejecutor = EjecutorLote();
    if (ejecutor.isEmpty()) return {};
    return HivesDelEntorno() + Citado(ejecutor) + QLatin1Char(' ') + linea + QStringLiteral(" LOTE");
}

// Falls back to the bare program name when it is not found, so a message always has a command to
// show, unlike ComandoLote.
QString ComandoDemo(const QString& nombre, const QString& argumentos)
{
    const QString ruta = ProgramaDemo(nombre);
    return (ruta.isEmpty() ? nombre : Citado(ruta)) + (argumentos.isEmpty() ? QString() : QLatin1Char(' ') + argumentos);
}

// Options go before the quoted command line. The launcher of the environment is preferred, then
// the first executable script found, and at last a relative name, so the result is not empty.
QString ComandoPrograma(const QString& lineaComandos, const QString& opciones)
{
    const QString linea = (opciones.isEmpty() ? QString() : opciones + QLatin1Char(' ')) + QLatin1Char('"') + lineaComandos
                          + QLatin1Char('"');
    const QString lanzador = qEnvironmentVariable("RIVI12_LANZADOR").trimmed();
    if (!lanzador.isEmpty()) return lanzador + QLatin1Char(' ') + linea;
    // the demo's launcher in the sources this program was built from (the
    // build folder may be anywhere), else in a source folder beside the build
    QStringList lugares = {QStringLiteral(RIVI12_FUENTES "/scripts/rivi12")};
    QString carpeta = QCoreApplication::applicationDirPath();
    // Two levels are tried: for a program in build these are build/../scripts/rivi12 and
    // build/../../scripts/rivi12.
    for (int i = 0; i < 2; ++i) {
        lugares << carpeta + QStringLiteral("/../scripts/rivi12");
        carpeta += QStringLiteral("/..");
    }
    for (const QString& lugar : lugares) {
        // The canonical path is empty for a file that does not exist, and otherwise has its links
        // and ".." steps resolved, so the command shown is short.
        const QString guion = QFileInfo(lugar).canonicalFilePath();
        if (!guion.isEmpty() && QFileInfo(guion).isExecutable()) return Citado(guion) + QLatin1Char(' ') + linea;
    }
    return QStringLiteral("scripts/rivi12 ") + linea;
}

} // namespace ConstantesInicio

namespace RutinasGenerales {

// Splits the list into lines and keeps the original bytes of each, line end included.
// ListaConEmpresa depends on this to write the other companies back unchanged.
QList<LineaEmpresas> LineasEmpresas(const QByteArray& datos)
{
    QList<LineaEmpresas> lineas;
    qsizetype inicio = 0;
    while (inicio < datos.size()) {
        qsizetype fin = inicio;
        while (fin < datos.size() && datos[fin] != '\n' && datos[fin] != '\r') ++fin;
        qsizetype siguiente = fin;
        // A "\r\n" pair counts as one line end and a lone "\r" or "\n" as another. In "A,x\r\nB,y"
        // the first text ends at 3 and the next line starts at 5; counting the pair as two would
        // add an empty line.
        if (siguiente < datos.size()) siguiente += datos[siguiente] == '\r' && siguiente + 1 < datos.size() && datos[siguiente + 1] == '\n' ? 2 : 1;
        LineaEmpresas l;
        l.bytes = datos.mid(inicio, siguiente - inicio);
        const QString texto = Ansi::Decodificar(datos.mid(inicio, fin - inicio));
        // Only the first comma separates, so a folder may contain commas. A line without one is
        // kept in the list but is not taken for a company.
        const qsizetype coma = texto.indexOf(QLatin1Char(','));
        if (coma >= 0) {
            l.empresa = true;
            l.codigo = CodigoComparable(texto.left(coma));
            l.carpeta = Vb::Trim(texto.mid(coma + 1));
        }
        lineas << l;
        inicio = siguiente;
    }
    return lineas;
}

// Codes are compared without outer spaces or case: " demo" and "DEMO" are the same company. Both
// sides of a comparison have to pass through here.
QString CodigoComparable(const QString& codigo) { return Vb::Trim(codigo).toUpper(); }

// Returns the list with the company's line replaced where it first appears, or added at the end;
// later lines of the same code are dropped. For "A,x\r\nB,y", code "b" and folder "z" it gives
// "A,x\r\nb,z\r\n": the code is written as passed, not in upper case.
QByteArray ListaConEmpresa(const QByteArray& datos, const QString& codigo, const QString& carpeta)
{
    const QString buscado = CodigoComparable(codigo);
    const QByteArray propia = Ansi::Codificar(codigo + QLatin1Char(',') + carpeta) + QByteArrayLiteral("\r\n");
    QByteArray lista;
    bool puesta = false;
    for (const LineaEmpresas& l : LineasEmpresas(datos)) {
        if (l.empresa && l.codigo == buscado) {
            if (!puesta) lista += propia;
            puesta = true;
        } else {
            lista += l.bytes;
        }
    }
    if (!puesta) {
        // a last line without its end gets one before the company's
        if (!lista.isEmpty() && !lista.endsWith('\n') && !lista.endsWith('\r')) lista += QByteArrayLiteral("\r\n");
        lista += propia;
    }
    return lista;
}

// Finds the company's folder and returns it ready to have file names appended. An empty result
// means it cannot be opened, and except for a blank code the reason has been shown by then, so the
// caller adds no message.
QString LeeEmpresa(const QString& codigo)
{
    const QString buscado = CodigoComparable(codigo);
    if (buscado.isEmpty()) return {};
    const QString lista = ConstantesInicio::CarpetaInstalacion + ConstantesInicio::ArchivoEmpresas;
    // Only a regular file of a sane size is read (never a device or a FIFO).
    QByteArray datos;
    const Archivos::Lectura lectura = Archivos::LeerCompleto(lista, datos);
    if (lectura == Archivos::Lectura::NoExiste) {
        // Say where it was looked for and which setting pointed there.
        const QString directorio = Registry::LeerValorMaquina(QStringLiteral("Varios"), QStringLiteral("Directorio"));
        Interfaz::MsgBox(QStringLiteral("No se encontró el archivo de empresas ") + QFileInfo(lista).absoluteFilePath()
                             + QStringLiteral(".\r\n\r\nLa carpeta de instalación es el valor \"Directorio\" de la clave \"Varios\" del registro de la máquina (")
                             + AlmacenRegistro::RutaArchivo(AlmacenRegistro::HKEY_LOCAL_MACHINE) + QStringLiteral("), que ")
                             + (Vb::Trim(directorio).isEmpty() ? QStringLiteral("no está definido: se buscó en la carpeta actual.")
                                                               : QStringLiteral("vale \"") + directorio + QStringLiteral("\"."))
                             + QStringLiteral("\r\n\r\nLa instalación de demostración se corre con `")
                             + ConstantesInicio::ComandoPrograma(ConstantesInicio::LineaComandos)
                             + QStringLiteral("`; otra, con la variable RIVI12_REGISTRO_MAQUINA nombrando su registro de la máquina."),
                         Interfaz::vbCritical, ConstantesInicio::TituloSistema);
        return {};
    }
    if (lectura != Archivos::Lectura::Leido) {
        Interfaz::MsgBox(Archivos::MotivoLectura(lectura, lista), Interfaz::vbCritical, ConstantesInicio::TituloSistema);
        return {};
    }
    QString carpeta;
    // The first line with the code wins, the same one ListaConEmpresa keeps. If its folder is
    // empty the company is reported as not listed.
    for (const LineaEmpresas& l : LineasEmpresas(datos))
        if (l.empresa && l.codigo == buscado) {
            carpeta = l.carpeta;
            break;
        }
    if (carpeta.isEmpty()) {
        ConstantesInicio::Aviso(QStringLiteral("la empresa ") + Vb::Trim(codigo) + QStringLiteral(" no está en el archivo de empresas ")
                                + QFileInfo(lista).absoluteFilePath() + QStringLiteral(": no se ejecuta la tarea."));
        return {};
    }
    // A NUL would cut the path short and name another file.
    if (Archivos::RutaConControles(carpeta)) {
        Interfaz::MsgBox(QStringLiteral("La carpeta de la empresa ") + buscado + QStringLiteral(" en ")
                             + ConstantesInicio::ArchivoEmpresas
                             + QStringLiteral(" contiene caracteres de control: la empresa no se abre."),
                         Interfaz::vbCritical, ConstantesInicio::TituloSistema);
        return {};
    }
    // A company a set-up has not finished putting in place (its record is
    // there, in its folder or its installation's) is never opened: the
    // installation's next start finishes it.
    const QString empresa = AgregaBarra(carpeta);
    // An empty installation folder stands for the current one. It is made absolute because it goes
    // into the command the message suggests.
    const QString instalacion = QFileInfo(ConstantesInicio::CarpetaInstalacion.isEmpty() ? QStringLiteral(".") : ConstantesInicio::CarpetaInstalacion)
                                    .absoluteFilePath();
    // The folder may be written with backslashes, but lstat receives the path directly and needs
    // forward slashes.
    for (const QString& lugar : {QString(empresa).replace(QLatin1Char('\\'), QLatin1Char('/')), AgregaBarra(instalacion)}) {
        struct stat st {};
        // lstat looks at the entry itself, so a link that leads nowhere still counts as a pending
        // record. A non-zero result means none could be found in this place, and the next one is
        // tried.
        if (::lstat(QFile::encodeName(lugar + QStringLiteral(".rivi12-demo.puesta")).constData(), &st) != 0) continue;
        ConstantesInicio::Aviso(QStringLiteral("la empresa ") + buscado + QStringLiteral(" en ") + empresa
                                + QStringLiteral(" no está terminada: una creación dejó pendiente ponerla en su lugar (") + lugar
                                + QStringLiteral(".rivi12-demo.puesta), y no se abre. El próximo inicio de su instalación la termina: corra `")
                                + ConstantesInicio::ComandoDemo(QStringLiteral("rivi12-demo"), QStringLiteral("--reponer ") + ConstantesInicio::Citado(instalacion))
                                + QStringLiteral("` y después esto de nuevo."));
        return {};
    }
    // File names are joined to the folder with one separator.
    return empresa;
}

// Makes sure the list of companies exists and gives an empty one its two model companies. A file
// that already has content is left as it is, so calling this again adds no duplicates.
bool CreaArchivoEmpresas()
{
    const QString ruta = ConstantesInicio::CarpetaInstalacion + ConstantesInicio::ArchivoEmpresas;
    int numero = -1;
    qint64 largo = 0;
    AbrirArchivo(ruta, QStringLiteral("A"), numero, largo, false, true);
    // A negative number means the file could not be opened, so there is nothing to close.
    if (numero < 0) return false;
    Archivos::Error error;
    bool ok = true;
    if (Archivos::Largo(numero) == 0) {
        // The second line is written only if the first one was, and error then describes the write
        // that failed.
        ok = Archivos::EscribirLinea(numero, QStringLiteral("Empresa Modelo,") + ConstantesInicio::CarpetaInstalacion
                                                 + QStringLiteral("Modelo\\"), &error)
             && Archivos::EscribirLinea(numero, QStringLiteral("Empresa Modelo Con Talle,")
                                                    + ConstantesInicio::CarpetaInstalacion
                                                    + QStringLiteral("ModeloConTalle\\"), &error);
    }
    // Closed before the message box, so the file is not held open while the box waits for an
    // answer.
    Archivos::Cerrar(numero);
    if (!ok) {
        Interfaz::MsgBox(error.descripcion + QStringLiteral("\r\n\r\nError Nº: ") + QString::number(error.numero),
                         Interfaz::vbCritical, QStringLiteral("Archivo de Empresas Inicia"));
        return false;
    }
    return true;
}

} // namespace RutinasGenerales

namespace RutinasZebrio {

// Tells whether the accounting entries have the column for the originating user. With the link off
// the answer is false without a query, because the connection object may exist without being open.
bool ExisteUsuarioOrigenAsiento()
{
    if (ConstantesInicio::TipoBaseContable.isEmpty() || !ConstantesInicio::ConexionContableDatos) return false;
    return ConstantesInicio::ConexionContableDatos->ExisteCampo(QStringLiteral("ASIENTOC"), QStringLiteral("USRORIG"));
}

} // namespace RutinasZebrio

