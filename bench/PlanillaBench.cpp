// Sheet imports of tiny hostile workbooks, each refused or read in bounded
// time and memory (target: within 2 s and under 512 MB each), set against
// the import of an ordinary sheet of the same 1,000 x 100 numbers:
// - 300 sheets naming one part of 1,000 x 100 numbers (refused);
// - 100 sheets naming that part, opened with the sheet chooser and by name
//   (the one sheet read);
// - one sheet of 1,220 rows with a number in the last column, XFD (refused).
// Each import runs in a child process of its own: the time is the best of 3
// runs, the memory the child's peak resident size (the bare child's is
// printed first: the share of the parent it starts with).
#include "grids/RutinasBaseDatosImportacion.h"
#include "platform/Interfaz.h"
#include "support/LibroZip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Medida {
    double ms = 1e300;   // best
    long kb = 0;         // peak resident size
    int codigo = -1;
};

// f in a child, three times (told which is the first): its exit code, the
// best wall time and the peak resident size.
Medida EnHijo(const std::function<int(bool)>& f)
{
    Medida m;
    for (int i = 0; i < 3; ++i) {
        std::fflush(nullptr);
        QElapsedTimer t;
        t.start();
        const pid_t pid = ::fork();
        if (pid < 0) return m;
        if (pid == 0) {
            const int c = f(i == 0);
            std::fflush(nullptr);
            ::_exit(c);
        }
        int estado = 0;
        rusage u{};
        if (::wait4(pid, &estado, 0, &u) < 0) return m;
        m.ms = std::min(m.ms, t.nsecsElapsed() / 1e6);
        m.kb = std::max(m.kb, long(u.ru_maxrss));
        m.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    return m;
}

// 0 read, 1 refused with its box (printed once), 2 refused without one.
int Importa(const QString& ruta, const QString& nombre, bool informa)
{
    auto ui = std::make_shared<Interfaz::PuertoGuionado>();
    Interfaz::Establecer(ui);
    RutinasBaseDatos::ElegirHoja = [](const QString&) { return QStringLiteral("Hoja50$"); };
    RecordsetGrilla rs;
    QString hoja = nombre;
    if (RutinasBaseDatos::AbrirHojaExcel(rs, ruta, hoja, QString())) return rs.RecordCount() == 1000 ? 0 : 2;
    if (ui->cajas.empty()) return 2;
    if (informa) std::printf("    box: %s\n", ui->Ultima().texto.section(QLatin1Char('\r'), 0, 0).toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    struct Caso {
        const char* nombre;
        std::map<QByteArray, Soporte::ParteZip> partes;
        QString hoja;   // empty: the sheet chooser
    };
    const Caso casos[] = {
        {"ordinary: 1 sheet of 1,000 x 100 (floor)", Soporte::HojasDeUnaParte(1, 1000, 100), QString()},
        {"300 sheets naming one part of 1,000 x 100", Soporte::HojasDeUnaParte(300, 1000, 100), QString()},
        {"100 sheets naming one part, chooser", Soporte::HojasDeUnaParte(100, 1000, 100), QString()},
        {"100 sheets naming one part, by name", Soporte::HojasDeUnaParte(100, 1000, 100), QStringLiteral("Hoja50$")},
        {"1 sheet of 1,220 rows x XFD", Soporte::HojaHastaXFD(1220), QString()},
    };
    const Medida vacio = EnHijo([](bool) { return 0; });
    std::printf("bare child: peak %ld kB\n", vacio.kb);
    double piso = 0;
    int n = 0;
    // RIVI12_BENCH_BREVE=1: the first case alone, to see the run end
    const bool breve = qEnvironmentVariableIntValue("RIVI12_BENCH_BREVE") == 1;
    for (const Caso& c : casos) {
        if (breve && n > 0) break;
        const QString ruta = dir.filePath(QStringLiteral("libro%1.xlsx").arg(n++));
        if (!Soporte::EscribeZip(ruta, c.partes)) return 1;
        std::printf("%s (%lld bytes)\n", c.nombre, static_cast<long long>(QFile(ruta).size()));
        const Medida m = EnHijo([&](bool primera) { return Importa(ruta, c.hoja, primera); });
        if (piso == 0) piso = m.ms;
        std::printf("  %s: %.1f ms (%.1fx the floor), peak %ld kB (%.0f MB)\n",
                    m.codigo == 0 ? "read" : m.codigo == 1 ? "refused" : "FAILED", m.ms, m.ms / piso, m.kb, m.kb / 1024.0);
    }
    return 0;
}
