// scripts/install-deps against a package manager another installer holds,
// played by stand-ins on PATH: the real package system is never touched.
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void Guion(const QString& ruta, const QByteArray& texto)
{
    Soporte::EscribirBytes(ruta, "#!/bin/sh\n" + texto);
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The lock held at first (the lists refused at once, then apt's own wait for
// the dpkg lock): the script says so once, waits, and goes on to the end;
// every apt-get call asks apt to wait for the lock itself.
TEST(InstalacionPaquetes, ALockHeldByAnotherInstallerIsWaitedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin")), llamadas = dir.filePath(QStringLiteral("llamadas"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // nothing installed yet
    Guion(bin + QStringLiteral("/dpkg-query"), "exit 1\n");
    Guion(bin + QStringLiteral("/sudo"), "exec \"$@\"\n");
    // the first call finds the lists locked; later ones wait for the dpkg
    // lock only when asked to (apt without the option fails at once)
    Guion(bin + QStringLiteral("/apt-get"),
          "echo \"$*\" >> '" + QFile::encodeName(llamadas) + "'\n"
          "if [ \"$(wc -l < '" + QFile::encodeName(llamadas) + "')\" -eq 1 ]; then\n"
          "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)' >&2; exit 100\n"
          "fi\n"
          "case \"$*\" in\n"
          "  *DPkg::Lock::Timeout=*) echo 'Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. "
          "It is held by process 4242 (unattended-upgr)'; exit 0 ;;\n"
          "  *) echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)' >&2; "
          "exit 100 ;;\n"
          "esac\n");
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("RIVI12_PAUSA_CERROJO"), QStringLiteral("0"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RIVI_SOURCE_DIR "/scripts/install-deps"), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString salida = QString::fromUtf8(p.readAllStandardOutput()), errores = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << errores.toStdString();
    EXPECT_TRUE(salida.endsWith(QStringLiteral("install-deps: done\n"))) << salida.toStdString();
    EXPECT_EQ(errores.count(QStringLiteral("another installer holds the package manager's lock")), 1) << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("waiting for it, up to 10 minutes"))) << errores.toStdString();
    const QStringList hechas = QString::fromUtf8(Soporte::LeerBytes(llamadas)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(hechas.size(), 3);
    EXPECT_TRUE(hechas[0].endsWith(QStringLiteral("update -q")) && hechas[1].endsWith(QStringLiteral("update -q")))
        << hechas.join(QLatin1Char('\n')).toStdString();
    for (const QString& h : hechas) EXPECT_TRUE(h.startsWith(QStringLiteral("-o DPkg::Lock::Timeout=600 "))) << h.toStdString();
}
