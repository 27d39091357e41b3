/*
 * Tells files that would run code from plain documents, opens files and starts programs through
 * Qt, and splits configured commands. Abridor and Lanzador, when set, take the place of the real
 * calls and supply their result.
 */
#include "platform/Programas.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Programas {

std::function<bool(const QString&)> Abridor;
std::function<bool(const QString&, const QStringList&, const QString&)> Lanzador;

bool EsEjecutable(const QString& ruta)
{
    const QFileInfo fi(ruta);
    if (fi.isFile() && fi.isExecutable()) return true;
    static const QStringList tipos = {
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"), QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-perl"), QStringLiteral("text/x-python"),
        QStringLiteral("application/x-java-archive"), QStringLiteral("application/x-ms-shortcut"),
    };
    QMimeDatabase db;
    // Looks at content and name separately, and either is enough: a script named notes.txt is
    // caught by its content, an empty file with a script's extension by its name. inherits also
    // accepts subtypes of those listed.
    for (const QMimeType& t : {db.mimeTypeForFile(fi, QMimeDatabase::MatchContent),
                               db.mimeTypeForFile(fi, QMimeDatabase::MatchExtension)}) {
        for (const QString& x : tipos)
            if (t.inherits(x)) return true;
    }
    return false;
}

bool AbrirConAsociada(const QString& ruta)
{
    if (Abridor) return Abridor(ruta);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

bool IniciarPrograma(const QString& programa, const QStringList& argumentos, const QString& carpeta)
{
    // Tested before Lanzador, so a blank program never reaches the replacement either.
    if (programa.trimmed().isEmpty()) return false;
    if (Lanzador) return Lanzador(programa, argumentos, carpeta);
    return QProcess::startDetached(programa, argumentos, carpeta);
}

void PartirComando(const QString& comando, QString& programa, QStringList& argumentos)
{
    // Double quotes keep spaces together: "my viewer" -p 2 gives the program my viewer and the
    // arguments -p and 2.
    argumentos = QProcess::splitCommand(comando.trimmed());
    programa = argumentos.isEmpty() ? QString() : argumentos.takeFirst();
}

QString PrimerProgramaDisponible(const QStringList& candidatos)
{
    for (const QString& c : candidatos) {
        QString p;
        QStringList a;
        PartirComando(c, p, a);
        // Returns the whole command, arguments included, not just the program.
        if (!p.isEmpty() && !QStandardPaths::findExecutable(p).isEmpty()) return c;
    }
    // An empty list gives an empty string.
    return candidatos.value(0);
}

} // namespace Programas
