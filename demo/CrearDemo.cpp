// rivi12-demo: creates the demo installation and company.
//   rivi12-demo CARPETA [--empresa COD] [--usuario COD] [--esquema DIR] [--datos ARCHIVO.sql]...
//               [--registro-maquina RUTA] [--registro-usuario RUTA]
//               [--terceros DIR] [--datos-terceros ARCHIVO.sql]...
//               [--motor POSTGRESQL|MYSQL --servidor HOST [--puerto N] --base BASE --usuario-base USUARIO]
//     --terceros builds the external database (TERC.db beside the company
//     file on SQLite). On a server the password comes from
//     RIVI12_DEMO_PASSWORD (never the command line); the database must
//     exist and be empty.
//   rivi12-demo --clave
//     Prints the scrambled form (PWD of Kel2Base.ini) of the password read
//     from the first line of standard input.
//   rivi12-demo --reponer CARPETA
//     Puts back what a build in CARPETA that did not end (killed) left, or
//     removes its work folder, saying so in one line; status 0 when there
//     was nothing or all went back, 1 otherwise; 3, touching nothing, when
//     the server's part needs RIVI12_DEMO_PASSWORD and it is not set (the
//     prompt for it, naming the account, on standard output). Stopped by a
//     signal, it ends by that signal.
//   A build stopped by SIGINT, SIGTERM or SIGHUP puts back what it changed
//   and ends by that signal; one that came before the build began ends it
//   so with nothing written, and one after the company was whole leaves
//   status 0 and a line saying so.
//   rivi12-demo --help
#include "AvisosControladores.h"
#include "Cerrojo.h"
#include "Puesta.h"
#include "Instalacion.h"
#include "data/RutinasBaseDatosClave.h"
#include "platform/Ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>

namespace {

// One line, whatever lines a server's reason came in.
void Linea(QString texto)
{
    texto.replace(QRegularExpression(QStringLiteral("\\s*\n\\s*")), QStringLiteral(" "));
    std::fprintf(stderr, "rivi12-demo: %s\n", texto.toLocal8Bit().constData());
}

// Kel2Base.ini is Windows-1252: a character outside it would be kept as "?"
// and the password read back would never match. False, said, for such a one.
bool ClaveEscribible(const QString& clave, const char* quien)
{
    for (qsizetype i = 0; i < clave.size(); ++i) {
        const QChar c = clave[i];
        if (c == QLatin1Char('?') || Ansi::Codigo(c) != Ansi::Codigo(QLatin1Char('?'))) continue;
        const QString cual = c.isHighSurrogate() ? clave.mid(i, 2) : QString(c);
        std::fprintf(stderr,
                     "%s: the password holds \"%s\", which Windows-1252 (the code page of Kel2Base.ini) cannot "
                     "write: PWD would never match it; choose a password without it\n",
                     quien, qUtf8Printable(cual));
        return false;
    }
    return true;
}

// A signal that came while the build's own handlers did not stand: before
// it began, or once it had ended.
volatile std::sig_atomic_t gFuera = 0;

void AnotarFuera(int senal) { gFuera = senal; }

// Ends as an interrupted command does.
[[noreturn]] void TerminarPor(int senal)
{
    std::fflush(nullptr);
    std::signal(senal, SIG_DFL);
    ::raise(senal);
    std::_Exit(128 + senal);
}

} // namespace

int main(int argc, char** argv)
{
    // scripts/demo starts this in the background, where SIGINT comes
    // ignored: noted from the start, it stops the build before it begins,
    // and one after the build's end is said, never lost
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, AnotarFuera);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("--clave")) {
        QTextStream entrada(stdin);
        const QString clave = entrada.readLine();
        if (clave.isEmpty()) {
            std::fprintf(stderr, "rivi12-demo --clave: no password on standard input\n");
            return 2;
        }
        if (!ClaveEscribible(clave, "rivi12-demo --clave")) return 2;
        std::printf("%s\n", RutinasBaseDatos::CodificaClave(clave, true).toLatin1().constData());
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--reponer")) {
        // a server part that needs the password is never tried without it: nothing is touched
        const QString quien = Instalacion::ClavePendiente(args[2]);
        if (!quien.isEmpty() && qEnvironmentVariable("RIVI12_DEMO_PASSWORD").isNull()) {
            std::printf("Password of %s: ", qUtf8Printable(quien));
            Linea(QStringLiteral("Una creación anterior en ") + Instalacion::ConBarra(args[2])
                  + QStringLiteral(" no terminó y reponerla necesita la clave de ") + quien
                  + QStringLiteral(" (RIVI12_DEMO_PASSWORD): no se tocó nada."));
            return 3;
        }
        QString error;
        const bool repuesta = Instalacion::Reponer(args[2], Linea, &error);
        if (!repuesta) Linea(error);
        // interrupted meanwhile: the replay ended, and so does this, by that signal
        if (const int senal = Instalacion::SenalRecibida()) TerminarPor(senal);
        if (gFuera) TerminarPor(gFuera);
        return repuesta ? 0 : 1;
    }
    Instalacion::Opciones o;
    o.Usuarios.clear();
    o.Aviso = Linea;
    const char* uso = "uso: rivi12-demo CARPETA [--empresa COD] [--usuario COD] [--esquema DIR] [--datos ARCHIVO.sql]...\n"
                      "                   [--registro-maquina RUTA] [--registro-usuario RUTA]\n"
                      "                   [--terceros DIR] [--datos-terceros ARCHIVO.sql]...\n"
                      "                   [--motor POSTGRESQL|MYSQL --servidor HOST [--puerto N] --base BASE --usuario-base USUARIO]\n"
                      "                   (clave: RIVI12_DEMO_PASSWORD)\n"
                      "   o: rivi12-demo --clave < archivo-con-la-clave\n"
                      "   o: rivi12-demo --reponer CARPETA\n";
    const auto mal = [&](const QString& a, const char* motivo) {
        std::fprintf(stderr, "rivi12-demo: %s: %s\n%s", qUtf8Printable(a), motivo, uso);
        return 2;
    };
    static const QStringList conValor = {
        QStringLiteral("--empresa"), QStringLiteral("--usuario"), QStringLiteral("--esquema"),
        QStringLiteral("--datos"), QStringLiteral("--registro-maquina"), QStringLiteral("--registro-usuario"),
        QStringLiteral("--motor"), QStringLiteral("--servidor"), QStringLiteral("--puerto"), QStringLiteral("--base"),
        QStringLiteral("--usuario-base"), QStringLiteral("--terceros"), QStringLiteral("--datos-terceros")};
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString valor = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(uso, stdout);
            return 0;
        }
        // an option is never taken for the folder
        if (a.startsWith(QLatin1Char('-')) && !conValor.contains(a)) return mal(a, "opción desconocida");
        if (conValor.contains(a) && i + 1 >= args.size()) return mal(a, "falta su valor");
        if (a == QLatin1String("--empresa")) { o.CodigoEmpresa = valor; ++i; }
        else if (a == QLatin1String("--usuario")) { o.Usuarios << valor; ++i; }
        else if (a == QLatin1String("--esquema")) { o.CarpetaEsquema = valor; ++i; }
        else if (a == QLatin1String("--datos")) { o.ScriptsDatos << valor; ++i; }
        else if (a == QLatin1String("--registro-maquina")) { o.RegistroMaquina = valor; ++i; }
        else if (a == QLatin1String("--registro-usuario")) { o.RegistroUsuario = valor; ++i; }
        else if (a == QLatin1String("--motor")) { o.Motor = valor.toUpper(); ++i; }
        else if (a == QLatin1String("--servidor")) { o.Servidor = valor; ++i; }
        else if (a == QLatin1String("--puerto")) { o.Puerto = valor; ++i; }
        else if (a == QLatin1String("--base")) { o.BaseServidor = valor; ++i; }
        else if (a == QLatin1String("--usuario-base")) { o.UsuarioServidor = valor; ++i; }
        else if (a == QLatin1String("--terceros")) { o.CarpetaEsquemaTerceros = valor; ++i; }
        else if (a == QLatin1String("--datos-terceros")) { o.ScriptsTerceros << valor; ++i; }
        else if (o.CarpetaInstalacion.isEmpty()) o.CarpetaInstalacion = a;
        else return mal(a, "sobra: ya se dio la carpeta");
    }
    const bool servidor = o.Motor == QLatin1String("POSTGRESQL") || o.Motor == QLatin1String("MYSQL");
    if (o.CarpetaInstalacion.isEmpty() || (o.Motor != QLatin1String("ACCESS") && !servidor)
        || (servidor && (o.Servidor.isEmpty() || o.BaseServidor.isEmpty() || o.UsuarioServidor.isEmpty()))) {
        std::fputs(uso, stderr);
        return 2;
    }
    if (servidor) {
        o.ClaveServidor = qEnvironmentVariable("RIVI12_DEMO_PASSWORD");
        if (!ClaveEscribible(o.ClaveServidor, "rivi12-demo: RIVI12_DEMO_PASSWORD")) return 2;
    }
    if (o.Usuarios.isEmpty()) o.Usuarios << QStringLiteral("DEMO");
    // The drivers' lines wait until the build ends: then the company's log
    // takes them, or, with no company folder left, the temporary folder's.
    const QString empresa = Instalacion::ConBarra(o.CarpetaInstalacion) + o.CodigoEmpresa + QLatin1Char('/');
    AvisosControladores::AlRegistro({});
    Instalacion::Paso("inicio");
    if (const int senal = gFuera) {
        Linea(QStringLiteral("La creación se interrumpió (") + QString::fromLatin1(sigabbrev_np(senal)).prepend(QStringLiteral("SIG"))
              + QStringLiteral(") antes de empezar: no se escribió nada."));
        TerminarPor(senal);
    }
    QString error;
    const bool creada = Instalacion::Crear(o, &error);
    Instalacion::Paso("creada");
    // A build left pending keeps its folder for the next start, which
    // removes only what the run made: the drivers' lines go elsewhere then.
    const bool pendiente = Instalacion::Puesta::Pendiente(o.CarpetaInstalacion);
    AvisosControladores::AlRegistro([&] {
        return QFileInfo(empresa).isDir() && !pendiente ? empresa + QStringLiteral("Rivi12.log")
                                                        : QDir::temp().filePath(QStringLiteral("rivi12-demo.log"));
    });
    AvisosControladores::Guardar();
    if (!creada) {
        Linea(error);
        // stopped by a signal: everything put back, it ends as an interrupted command does
        if (const int senal = Instalacion::SenalRecibida()) TerminarPor(senal);
        return 1;
    }
    // the company is whole: the status says so, whatever came after (a
    // signal the build took was named in its line)
    if (const int senal = gFuera; senal && !Instalacion::SenalRecibida())
        Linea(QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó creada completa en ") + Instalacion::ConBarra(o.CarpetaInstalacion)
              + QStringLiteral("; la señal SIG") + QString::fromLatin1(sigabbrev_np(senal)) + QStringLiteral(" llegó después de terminar."));
    return 0;
}
