// rivi12-demo: creates the demo installation and company.
//   rivi12-demo CARPETA [--empresa COD] [--usuario COD] [--esquema DIR] [--datos ARCHIVO.sql]...
//               [--registro-maquina RUTA] [--registro-usuario RUTA]
//   rivi12-demo --help
#include "Instalacion.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Instalacion::Opciones o;
    o.Usuarios.clear();
    const char* uso = "uso: rivi12-demo CARPETA [--empresa COD] [--usuario COD] [--esquema DIR] [--datos ARCHIVO.sql]...\n"
                      "                   [--registro-maquina RUTA] [--registro-usuario RUTA]\n";
    const auto mal = [&](const QString& a, const char* motivo) {
        std::fprintf(stderr, "rivi12-demo: %s: %s\n%s", qUtf8Printable(a), motivo, uso);
        return 2;
    };
    static const QStringList conValor = {
        QStringLiteral("--empresa"), QStringLiteral("--usuario"), QStringLiteral("--esquema"),
        QStringLiteral("--datos"), QStringLiteral("--registro-maquina"), QStringLiteral("--registro-usuario")};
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
        else if (o.CarpetaInstalacion.isEmpty()) o.CarpetaInstalacion = a;
        else return mal(a, "sobra: ya se dio la carpeta");
    }
    if (o.CarpetaInstalacion.isEmpty()) {
        std::fputs(uso, stderr);
        return 2;
    }
    if (o.Usuarios.isEmpty()) o.Usuarios << QStringLiteral("DEMO");
    QString error;
    if (!Instalacion::Crear(o, &error)) {
        std::fprintf(stderr, "rivi12-demo: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
