#pragma once
// Paths a program prints, as the files they name: a build configured
// through a symbolic link writes its paths through the link, while a program
// finds its own resolved, so both name the same file by other texts.
#include <QString>
#include <QStringList>

namespace Soporte {

// Both paths name one existing file, through whatever links.
bool MismoArchivo(const QString& a, const QString& b);

// The words of a command as a shell reads them, its quotes undone; empty
// when the shell cannot read it.
QStringList PalabrasShell(const QString& comando);

} // namespace Soporte
