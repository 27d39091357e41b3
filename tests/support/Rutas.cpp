/*
 * Compares paths after resolving their links, and splits a command line by letting bash parse it
 * instead of imitating its quoting rules.
 */
#include "support/Rutas.h"

#include <QFileInfo>
#include <QProcess>

namespace Soporte {

bool MismoArchivo(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    // A path that does not exist resolves to an empty text; without the first test, two missing
    // files would count as the same.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QStringList PalabrasShell(const QString& comando)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment());
    // The command travels as an argument, so its quotes cannot break the script. eval also
    // performs expansions and substitutions. For a 'b c' the output is a, NUL, b c, NUL.
    p.start(QStringLiteral("/bin/bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"),
                                         QStringLiteral("eval \"set -- $1\" && printf '%s\\0' \"$@\""), QStringLiteral("bash"), comando});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    QStringList palabras = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0));
    palabras.removeLast();   // after the last NUL
    return palabras;
}

} // namespace Soporte
