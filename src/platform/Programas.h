#pragma once
// Opening files with the desktop's application and starting programs, in
// place of the shell's "open" action and program start. Programs always get
// an argument vector (never a shell line); files that would run code when
// opened (executables, scripts, desktop entries) are refused.
#include <QString>
#include <QStringList>
#include <functional>

namespace Programas {

// True when opening the file would run code: the exec bit, or an
// executable, script or desktop-entry type.
bool EsEjecutable(const QString& ruta);

// The desktop's "open" action on a file. False when it could not start.
bool AbrirConAsociada(const QString& ruta);
// Starts a program detached, with its argument vector and working folder.
bool IniciarPrograma(const QString& programa, const QStringList& argumentos, const QString& carpeta);

// A program setting ("program arg ...", split without a shell) into the
// program and its leading arguments; empty program when the text is blank.
void PartirComando(const QString& comando, QString& programa, QStringList& argumentos);
// The first of the candidate commands whose program is found on the PATH,
// else the first candidate.
QString PrimerProgramaDisponible(const QStringList& candidatos);

// Tests replace these to record what would be started.
extern std::function<bool(const QString& ruta)> Abridor;
extern std::function<bool(const QString& programa, const QStringList& argumentos, const QString& carpeta)> Lanzador;

} // namespace Programas
