/*
 * Runs external tools for the tests and prepares their arguments, environment and folders. Lanzar
 * starts a process and Terminar collects its output and status; Correr does both, and the mount
 * and backup helpers are built on it. Those helpers return an empty string on success and a reason
 * otherwise. They run their tools in "/", so the paths given to them should be absolute.
 */
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <unistd.h>

namespace Soporte {

void Lanzar(QProcess& p, const QString& programa, const QStringList& argumentos, const QString& cwd, const Variables& variables,
            const QByteArray& entrada, const std::function<void()>& enHijo)
{
    auto env = QProcessEnvironment::systemEnvironment();
    // Applied in order, so a later entry for the same name wins.
    for (const auto& [nombre, valor] : variables) {
        if (valor.isEmpty()) env.remove(nombre);
        else env.insert(nombre, valor);
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    // Runs between fork and exec, where only async-signal-safe calls are sound; enHijo is captured
    // by value because the process object keeps the modifier.
    p.setChildProcessModifier([enHijo] {
        ::setsid();
        if (enHijo) enHijo();
    });
    p.start(programa, argumentos);
    p.write(entrada);
    // Closes standard input once entrada has been written, so a tool that reads to the end does
    // not wait for more.
    p.closeWriteChannel();
}

Salida Terminar(QProcess& p)
{
    Salida s;
    s.terminada = p.waitForFinished(120000);
    if (!s.terminada) {
        // Reached after two minutes. The kill goes to the program alone, not to the other
        // processes of its session.
        p.kill();
        p.waitForFinished();
    }
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128;
    s.salida = QString::fromUtf8(p.readAllStandardOutput());
    s.errores = QString::fromUtf8(p.readAllStandardError());
    return s;
}

Salida Correr(const QString& programa, const QStringList& argumentos, const QString& cwd, const Variables& variables, const QByteArray& entrada)
{
    QProcess p;
    Lanzar(p, programa, argumentos, cwd, variables, entrada);
    return Terminar(p);
}

QStringList CompaniaPequena(const QTemporaryDir& dir)
{
    return CompaniaPequena(dir.filePath(QStringLiteral("demo")), dir.filePath(QStringLiteral("esquema")));
}

// SenalTras("x", 15) gives the value "x:15".
QPair<QString, QString> SenalTras(const char* paso, int senal)
{
    return {QStringLiteral("RIVI12_INSTALACION_SENAL"), QLatin1String(paso) + QLatin1Char(':') + QString::number(senal)};
}

Variables VariablesDemo(const QString& programa, const QString& carpeta, const Variables& mas)
{
    // An empty value makes Lanzar remove the variable. mas comes last, so a test can override
    // these: a QT_QPA_PLATFORM in it is set again after the removal.
    return Variables{{QStringLiteral("DISPLAY"), QString()},
                     {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                     {QStringLiteral("QT_QPA_PLATFORM"), QString()},
                     {QStringLiteral("XDG_RUNTIME_DIR"), QString()},
                     {QStringLiteral("RIVI12_DEMO_SIN_CONSTRUIR"), QStringLiteral("1")},
                     {QStringLiteral("BUILD_DIR"), QFileInfo(programa).absolutePath()},
                     {QStringLiteral("RIVI12_DEMO_DIR"), carpeta},
                     {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), QString()},
                     {QStringLiteral("RIVI12_REGISTRO_USUARIO"), QString()}}
           + mas;
}

QStringList CompaniaPequena(const QString& carpeta, const QString& esquema)
{
    // QFile::copy does not overwrite and fails on an existing file, so the check lets a second
    // call with the same folder succeed.
    if (!QDir().mkpath(esquema)
        || (!QFileInfo::exists(esquema + QStringLiteral("/13_py_uy_padron.sql"))
            && !QFile::copy(QStringLiteral(RIVI_SOURCE_DIR "/db/13_py_uy_padron.sql"), esquema + QStringLiteral("/13_py_uy_padron.sql"))))
        return {};
    return {carpeta, QStringLiteral("--esquema"), esquema, QStringLiteral("--registro-maquina"), carpeta + QStringLiteral("/registro/maquina.ini"),
            QStringLiteral("--registro-usuario"), carpeta + QStringLiteral("/registro/usuario.ini")};
}

QStringList CompaniaDemo(const QString& carpeta)
{
    return {carpeta,
            QStringLiteral("--esquema"), QStringLiteral(RIVI_SOURCE_DIR "/db"),
            QStringLiteral("--datos"), QStringLiteral(RIVI_SOURCE_DIR "/demo/datos.sql"),
            QStringLiteral("--datos"), QStringLiteral(RIVI_SOURCE_DIR "/demo/lote.sql"),
            QStringLiteral("--registro-maquina"), carpeta + QStringLiteral("/registro/maquina.ini"),
            QStringLiteral("--registro-usuario"), carpeta + QStringLiteral("/registro/usuario.ini"),
            QStringLiteral("--terceros"), QStringLiteral(RIVI_SOURCE_DIR "/db/terceros"),
            QStringLiteral("--datos-terceros"), QStringLiteral(RIVI_SOURCE_DIR "/demo/terceros.sql")};
}

QString Atadura::Atar(const QString& desde, const QString& hacia)
{
    if (::geteuid() != 0) return QStringLiteral("a bind mount needs root");
    QDir().mkpath(hacia);
    const Salida s = Correr(QStringLiteral("mount"), {QStringLiteral("--bind"), desde, hacia}, QStringLiteral("/"));
    if (s.codigo != 0) return QStringLiteral("mount --bind: ") + s.errores.trimmed();
    // Set only once the mount has succeeded, so the destructor unmounts nothing it did not make.
    // One object remembers one mount point.
    punto_ = hacia;
    return {};
}

Atadura::~Atadura()
{
    if (!punto_.isEmpty()) Correr(QStringLiteral("umount"), {punto_}, QStringLiteral("/"));
}

QString ConRsync(const QString& carpeta, const QString& aparte)
{
    // The first turn makes the backup, the second restores it. carpeta is removed only at the
    // start of the second, when the copy is known to have succeeded.
    for (const auto& [desde, hacia] : {std::pair{carpeta, aparte}, std::pair{aparte, carpeta}}) {
        if (hacia == carpeta && !QDir(carpeta).removeRecursively()) return QStringLiteral("no se pudo quitar ") + carpeta;
        // The "/" after the source makes rsync copy the folder's contents and not the folder
        // itself.
        const Salida s = Correr(QStringLiteral("rsync"), {QStringLiteral("-a"), desde + QLatin1Char('/'), hacia + QLatin1Char('/')}, QStringLiteral("/"));
        if (s.codigo != 0) return QStringLiteral("rsync: ") + s.errores;
    }
    return {};
}

QString ConCp(const QString& carpeta, const QString& aparte)
{
    for (const auto& [desde, hacia] : {std::pair{carpeta, aparte}, std::pair{aparte, carpeta}}) {
        if (hacia == carpeta && !QDir(carpeta).removeRecursively()) return QStringLiteral("no se pudo quitar ") + carpeta;
        // aparte must not exist beforehand: cp -r would then put the copy inside it, as
        // aparte/name, and the restore would bring back one level too many.
        const Salida s = Correr(QStringLiteral("cp"), {QStringLiteral("-r"), desde, hacia}, QStringLiteral("/"));
        if (s.codigo != 0) return QStringLiteral("cp: ") + s.errores;
    }
    return {};
}

QString ConTar(const QString& carpeta, const QString& aparte)
{
    const QString archivo = aparte + QStringLiteral(".tar");
    const QFileInfo i(carpeta);
    // The archive holds only the folder's own name: "/tmp/x/demo" is stored as demo from within
    // /tmp/x, and so unpacks at its old place. carpeta must have no trailing "/", which would
    // leave fileName() empty.
    Salida s = Correr(QStringLiteral("tar"), {QStringLiteral("-cf"), archivo, QStringLiteral("-C"), i.absolutePath(), i.fileName()}, QStringLiteral("/"));
    if (s.codigo != 0) return QStringLiteral("tar: ") + s.errores;
    // Removed only after the archive has been written without error.
    if (!QDir(carpeta).removeRecursively()) return QStringLiteral("no se pudo quitar ") + carpeta;
    s = Correr(QStringLiteral("tar"), {QStringLiteral("-xf"), archivo, QStringLiteral("-C"), i.absolutePath()}, QStringLiteral("/"));
    return s.codigo == 0 ? QString() : QStringLiteral("tar: ") + s.errores;
}

} // namespace Soporte
