// rivi12-demo: creates the demo installation and company.
//   rivi12-demo CARPETA [--empresa COD] [--usuario COD] [--esquema DIR] [--datos ARCHIVO.sql]...
//               [--registro-maquina RUTA] [--registro-usuario RUTA]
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
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString valor = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--empresa")) { o.CodigoEmpresa = valor; ++i; }
        else if (a == QLatin1String("--usuario")) { o.Usuarios << valor; ++i; }
        else if (a == QLatin1String("--esquema")) { o.CarpetaEsquema = valor; ++i; }
        else if (a == QLatin1String("--datos")) { o.ScriptsDatos << valor; ++i; }
        else if (a == QLatin1String("--registro-maquina")) { o.RegistroMaquina = valor; ++i; }
        else if (a == QLatin1String("--registro-usuario")) { o.RegistroUsuario = valor; ++i; }
        else o.CarpetaInstalacion = a;
    }
    if (o.CarpetaInstalacion.isEmpty()) {
        std::fprintf(stderr, "uso: rivi12-demo CARPETA [--empresa COD] [--usuario COD] [--esquema DIR] [--datos ARCHIVO]\n");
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
