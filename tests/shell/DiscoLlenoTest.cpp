// A company that opens on a full disk: the reason told and logged is the
// disk's, and a lot asked for ends as a lot not run.
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// The disk: a small memory file system mounted over the company folder in a
// mount namespace of the child's own, so that it goes when the child ends
// (as root, or in a user namespace of its own). The company's files are
// copied in, the log gets a first byte (its page holds what follows), then
// a filler takes every free byte left.
const char* kGuion = R"(set -u
copia="$1"; empresa="$2"; salida="$3"; shift 3
cp -a "$empresa/." "$copia/" || exit 90
mount -t tmpfs -o size=32m,mode=0755 tmpfs "$empresa" || exit 91
cp -a "$copia/." "$empresa/" || exit 92
printf '\n' >> "$empresa/Rivi12.log"
dd if=/dev/zero of="$empresa/relleno" bs=4k 2>/dev/null
estado=0
"$@" || estado=$?
cp "$empresa/Rivi12.log" "$salida/Rivi12.log"
exit "$estado"
)";

struct Corrida {
    int estado = -1;
    QString salida, log;
};

// Runs the command on the company with its folder on a full disk; false
// when no namespace could be made here (the reason in *motivo).
bool EnDiscoLleno(const QString& empresa, const QStringList& comando, Corrida& c, QString* motivo)
{
    QTemporaryDir copia, salida;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        *motivo = QStringLiteral("no unshare here");
        return false;
    }
    // root mounts in a namespace of its own; anyone else in a user namespace too
    for (const QStringList& opciones : {QStringList{QStringLiteral("-m")}, QStringList{QStringLiteral("-r"), QStringLiteral("-m")}}) {
        if (::geteuid() != 0 && opciones.size() == 1) continue;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(unshare, opciones + QStringList{QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("bash"),
                                                QStringLiteral("-c"), QString::fromLatin1(kGuion), QStringLiteral("guion"),
                                                copia.path(), empresa, salida.path()}
                             + comando);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            *motivo = QStringLiteral("the run did not end");
            return false;
        }
        c.salida = QString::fromUtf8(p.readAll());
        c.estado = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128;
        if (c.estado >= 90 && c.estado <= 92) {
            *motivo = QStringLiteral("no memory file system could be mounted: ") + c.salida;
            continue;
        }
        c.log = QString::fromLatin1(Soporte::LeerBytes(salida.filePath(QStringLiteral("Rivi12.log"))));
        return true;
    }
    return false;
}

} // namespace

// The company opened with its folder on a full disk, by the program and by
// a lot asked for by hand: the reason given and written to the company's
// log is the disk's (never a statement's "Parameter count mismatch"), the
// program ends as a failed start-up, and the lot as a lot not run (2).
TEST(DiscoLleno, OpeningTheCompanyTellsAndLogsTheDisk)
{
    Soporte::EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    struct Caso {
        const char* nombre;
        QStringList comando;
        int estado;
    } casos[] = {
        {"program", {QStringLiteral(RIVI12_PROGRAMA), QStringLiteral("00/PRUEBA/DEMO")}, 1},
        {"lot", {QStringLiteral(RIVI12_DEMO_EJECUTAR), QStringLiteral("00/PRUEBA/DEMO"), QStringLiteral("1001")}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Corrida r;
        QString motivo;
        if (!EnDiscoLleno(QDir::cleanPath(e.CarpetaEmpresa()), c.comando, r, &motivo)) {
            if (Soporte::EnCI()) FAIL() << motivo.toStdString();
            GTEST_SKIP() << motivo.toStdString();
        }
        EXPECT_EQ(r.estado, c.estado) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("disk"))) << r.salida.toStdString();
        EXPECT_FALSE(r.salida.contains(QStringLiteral("mismatch"))) << r.salida.toStdString();
        EXPECT_TRUE(r.log.contains(QStringLiteral("disk"))) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains(QStringLiteral("mismatch"))) << r.log.toStdString();
        if (c.estado == 2) {
            EXPECT_TRUE(r.salida.contains(QStringLiteral("the task did not start"))) << r.salida.toStdString();
        }
    }
}
