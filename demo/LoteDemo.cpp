// rivi12-demo-lote: gives the demo company its external database, the file
// <company folder>/TERC.db with the source table of task "00" and the sample
// lots, and points the TERCEROS section of the settings file at it.
//   rivi12-demo-lote CARPETA_EMPRESA CARPETA_ESQUEMA_TERCEROS DATOS.sql
#include "Instalacion.h"
#include "data/EsquemaSql.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4) {
        std::fprintf(stderr, "uso: rivi12-demo-lote CARPETA_EMPRESA CARPETA_ESQUEMA_TERCEROS DATOS.sql\n");
        return 2;
    }
    QString carpeta = a[1];
    if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    const QString archivo = carpeta + QStringLiteral("TERC.db");
    QString error;
    // built whole beside the company, or the earlier file stays
    const bool hecho = Instalacion::ConstruirSqlite(
        archivo,
        [&](QSqlDatabase& db, QString* motivo) {
            return db.transaction() && EsquemaSql::EjecutarCarpeta(db, a[2], motivo) && EsquemaSql::EjecutarArchivo(db, a[3], motivo)
                   && db.commit();
        },
        &error);
    if (!hecho) {
        std::fprintf(stderr, "rivi12-demo-lote: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The prefix of the external tables: the schema name the file is attached under.
    QFile ini(carpeta + QStringLiteral("Kel2Base.ini"));
    if (!ini.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rivi12-demo-lote: no se puede leer %s\n", ini.fileName().toLocal8Bit().constData());
        return 1;
    }
    QByteArray texto = ini.readAll();
    ini.close();
    const int seccion = texto.indexOf("[TERCEROS]");
    if (seccion < 0) {
        texto += "\r\n[TERCEROS]\r\nARCHIVO=TERC.\r\n";
    } else {
        const int clave = texto.indexOf("ARCHIVO=", seccion);
        if (clave < 0) {
            texto.insert(seccion + 10, "\r\nARCHIVO=TERC.");
        } else {
            int fin = texto.indexOf('\r', clave);
            if (fin < 0) fin = texto.indexOf('\n', clave);
            if (fin < 0) fin = int(texto.size());
            texto.replace(clave, fin - clave, "ARCHIVO=TERC.");
        }
    }
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(texto) != texto.size()) {
        std::fprintf(stderr, "rivi12-demo-lote: no se puede escribir %s\n", ini.fileName().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
