#pragma once
// Start-up and shut-down of the program: constants, command line, company and
// user check, the start of work and the close of everything at the end.
#include "data/Conexiones.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace ConstantesInicio {

// What main() runs: the application object (unless one exists), the user
// interface port for the display or the console, then Main on the command
// line's words joined by blanks.
int Programa(int argc, char** argv);
// Drops Qt's warnings about what the program handles itself (no runtime
// folder, a display that does not open); every other message goes on.
void CallaAvisosEsperados();

// The process entry: start-up, the task, shut-down. Returns the exit code:
// 0 when the task ran, SalidaRechazada when the start-up refused to go on
// (bad command line, unknown company or user, damaged users file, password
// not given). A fatal error ends the process with status 1.
int Main(const QString& comando);

void CargaConstantes();
// The command text without tab characters.
QString LeerComandoSinTabs(const QString& comando);
// Fills LineaComandos, TareaComando, EmpresaComando and UsuarioComando;
// empty company or user codes come from the registry.
void LeerLineaComandos(const QString& comando);
// The start of work: connections, parameters, tables, the task. False when
// the security switch refused the run.
bool IniciaSesion();
// Opens the connections and loads the start-up tables; ends the process
// when the opening fails.
void AbreBaseDatos();
// Reads the company settings file and opens the four connections.
bool AbrirConexiones();
void FinalizaPrograma();
void RegistraSalidaSistema();
void CierraImpresoraPDF();

// One line on standard error ("rivi12: " + texto): why a run ends without
// doing its task, where no box says it.
void Aviso(const QString& texto);

// The command that runs a lot of task "00" without a display on this
// installation, from a new shell, with LOTE for the lot: the launcher that
// started the program (RIVI12_LANZADOR, set by scripts/rivi12 and
// scripts/demo), else the headless runner beside the program with the
// registry hives this run reads. Empty when there is no such runner.
QString ComandoLote(const QString& lineaComandos);
// The demo launcher's command for this command line, with the options given
// before it ("scripts/rivi12 --lote 1001 "00/DEMO/DEMO"").
QString ComandoPrograma(const QString& lineaComandos, const QString& opciones = QString());

// A demo program of this build (build/demo/NAME) with its arguments, as a
// new shell types it: by its full path, or its name when it is not found.
QString ComandoDemo(const QString& nombre, const QString& argumentos = QString());

// A word as a shell takes it back unchanged (quoted where it must be): a
// path in a command the program prints for the user to run.
QString Citado(const QString& palabra);

// Pause between two polls of the PDF driver at shut-down (tests shorten it).
extern int EsperaImpresoraPDFMs;

} // namespace ConstantesInicio

namespace RutinasGenerales {

// The folder of a company in the companies list; empty when the code is
// blank or not listed.
QString LeeEmpresa(const QString& codigo);

// One line of the companies list as the program reads it: a line ends at
// CR LF, LF or a lone CR. bytes keeps the line as the file has it, its end
// included, so that a list written again keeps the other lines byte for byte.
struct LineaEmpresas {
    QByteArray bytes;
    bool empresa = false;   // it has a comma: a code before it, a folder after it
    QString codigo;         // as compared (CodigoComparable)
    QString carpeta;        // blanks trimmed
};
QList<LineaEmpresas> LineasEmpresas(const QByteArray& datos);
// A company code as the list's codes are compared: blanks trimmed (only
// blanks), upper case.
QString CodigoComparable(const QString& codigo);
// The list with the company's line (ended CR LF) in place of the first line
// of its code; later lines of the code go; every other line stays as it was.
QByteArray ListaConEmpresa(const QByteArray& datos, const QString& codigo, const QString& carpeta);
// Writes the sample companies list when the file is empty or new.
bool CreaArchivoEmpresas();

} // namespace RutinasGenerales

namespace RutinasZebrio {

// True with an accounting link whose entry header table has USRORIG.
bool ExisteUsuarioOrigenAsiento();

} // namespace RutinasZebrio
