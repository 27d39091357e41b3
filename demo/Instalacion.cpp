#include "Instalacion.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "shell/ConstantesInicio.h"
#include "platform/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QUuid>
#include <optional>

namespace Instalacion {

QString ConBarra(const QString& carpeta)
{
    QString c = QDir::cleanPath(carpeta);
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

namespace {

// Owner and group only, like the users file: the settings file keeps the
// server password (scrambled, not ciphered).
constexpr QFileDevice::Permissions kSoloGrupo = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

bool Escribir(const QString& ruta, const QString& texto, QString* error,
              std::optional<QFileDevice::Permissions> permisos = std::nullopt)
{
    QFile f(ruta);
    // an existing file keeps its rights on open: narrow them before the text goes in
    const bool abierto = permisos ? f.open(QIODevice::WriteOnly | QIODevice::Truncate, *permisos)
                                  : f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!abierto || (permisos && !f.setPermissions(*permisos))) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta;
        return false;
    }
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    f.write(Ansi::Codificar(t));
    return true;
}

bool EsServidor(const Opciones& o)
{
    return o.Motor == QLatin1String("POSTGRESQL") || o.Motor == QLatin1String("MYSQL");
}

// The external database of a server company: its scripts run in a schema of
// the company's database (PostgreSQL) or in a database beside it (MariaDB).
bool CrearTerceros(QSqlDatabase& db, const Opciones& o, QString* error)
{
    QSqlQuery q(db);
    const QString nombre = PrefijoTerceros(o).chopped(1);
    const bool postgres = o.Motor == QLatin1String("POSTGRESQL");
    const QString crear = postgres ? QStringLiteral("CREATE SCHEMA ") + nombre
                                   : QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + nombre
                                         + QStringLiteral(" CHARACTER SET utf8mb4");
    const QString entrar = postgres ? QStringLiteral("SET search_path TO ") + nombre : QStringLiteral("USE ") + nombre;
    const QString volver = postgres ? QStringLiteral("SET search_path TO public") : QStringLiteral("USE ") + o.BaseServidor;
    if (!q.exec(crear) || !q.exec(entrar)) {
        if (error) *error = QStringLiteral("No se puede crear la base externa ") + nombre + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    bool ok = EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquemaTerceros, error);
    for (const QString& s : o.ScriptsTerceros)
        if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error);
    if (!q.exec(volver) && ok) {
        if (error) *error = q.lastError().text();
        ok = false;
    }
    return ok;
}

bool CrearBase(const Opciones& o, QString* error, QString* version = nullptr)
{
    const QString nombre = QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        const bool servidor = EsServidor(o);
        const QString driver = o.Motor == QLatin1String("POSTGRESQL") ? QStringLiteral("QPSQL")
                               : o.Motor == QLatin1String("MYSQL")    ? QStringLiteral("QMYSQL")
                                                                      : QStringLiteral("QSQLITE");
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, nombre);
        if (servidor) {
            db.setHostName(o.Servidor);
            if (!o.Puerto.isEmpty()) db.setPort(o.Puerto.toInt());
            db.setUserName(o.UsuarioServidor);
            db.setPassword(o.ClaveServidor);
            db.setDatabaseName(o.BaseServidor);
        } else {
            const QString archivo = o.CarpetaEmpresa + o.ArchivoBase;
            QFile::remove(archivo);
            for (const QString& aparte : EsquemaSql::ArchivosAparte(archivo, o.CarpetaEsquema)) QFile::remove(aparte);
            db.setDatabaseName(archivo);
        }
        if (!db.open()) {
            if (error) *error = QStringLiteral("No se puede abrir la base: ") + db.lastError().text();
            ok = false;
        } else if (servidor && !db.tables().isEmpty()) {
            // the scripts create every table: an earlier company is never mixed in
            if (error) *error = QStringLiteral("La base ") + o.BaseServidor
                                + QStringLiteral(" del servidor ya tiene tablas: la empresa se crea en una base vacía.");
            ok = false;
        }
        // the statement translation casts ROUND's argument only with a known version
        if (ok && version && o.Motor == QLatin1String("POSTGRESQL")) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SHOW server_version_num")) && q.next())
                *version = QString::number(q.value(0).toInt() / 10000);
        }
        if (ok && !o.CarpetaEsquema.isEmpty()) ok = EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquema, error);
        for (const QString& s : o.ScriptsDatos)
            if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error);
        if (ok && !PrefijoTerceros(o).isEmpty()) ok = CrearTerceros(db, o, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

bool CrearUsuarios(const Opciones& o, QString* error)
{
    std::vector<RutinasGenerales::RegistroUsuario> usuarios;
    // Every users file holds the built-in security administrator (without a
    // password: security off) and the supervisor.
    QStringList codigos = o.Usuarios;
    for (const QString& propio : {QStringLiteral("DOVOZ"), QStringLiteral("DOROZ")})
        if (!codigos.contains(propio)) codigos.prepend(propio);
    for (const QString& codigo : codigos) {
        RutinasGenerales::RegistroUsuario u;
        u.Codigo = codigo;
        u.Nombre = codigo;
        u.Nivel = QStringLiteral("9");
        usuarios.push_back(u);
    }
    const QString ruta = o.CarpetaEmpresa + QStringLiteral("Kel2Pas.dat");
    if (!RutinasGenerales::EscribeArchivoUsuarios(ruta, RutinasGenerales::CabeceraUsuarios{}, usuarios)) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta;
        return false;
    }
    return true;
}

} // namespace

QString PrefijoTerceros(const Opciones& o)
{
    if (!EsServidor(o) || o.CarpetaEsquemaTerceros.isEmpty()) return {};
    return o.Motor == QLatin1String("POSTGRESQL") ? QStringLiteral("terc.") : o.BaseServidor + QStringLiteral("_terc.");
}

QString TextoKel2Base(const Opciones& o)
{
    QString t = QStringLiteral("[DATABASE]\n");
    if (EsServidor(o)) {
        t += QStringLiteral("BASE=") + o.Motor + QLatin1Char('\n');
        t += QStringLiteral("SERVER=") + o.Servidor
             + (o.Puerto.isEmpty() ? QString() : QLatin1Char(':') + o.Puerto) + QLatin1Char('\n');
        t += QStringLiteral("ARCHIVO=") + o.BaseServidor + QLatin1Char('\n');
        t += QStringLiteral("USUARIO=") + o.UsuarioServidor + QLatin1Char('\n');
        if (!o.ClaveServidor.isEmpty())
            t += QStringLiteral("PWD=") + RutinasBaseDatos::CodificaClave(o.ClaveServidor, true) + QLatin1Char('\n');
        if (!o.VersionBase.isEmpty()) t += QStringLiteral("VERSIONBASE=") + o.VersionBase + QLatin1Char('\n');
        // The SQL forms of the server: without them the file engine's ones
        // apply (#dates#, "DELETE * FROM", "&"), which a server refuses.
        t += QStringLiteral("FECHA='\nDELETE_FROM=DELETE FROM\nFORMATOFECHA=YYYY-MM-DD\n");
        if (o.Motor == QLatin1String("POSTGRESQL")) t += QStringLiteral("CONCATENACION=||\n");
    } else {
        t += QStringLiteral("BASE=ACCESS\n");
        t += QStringLiteral("ARCHIVO=") + o.ArchivoBase + QLatin1Char('\n');
    }
    t += QStringLiteral("TRANSACCIONES=S\nE-MAIL=NULL\n\n[CONTABILIDAD]\nBASE=SIN CONEXION\n\n[TERCEROS]\nARCHIVO=")
         + PrefijoTerceros(o) + QLatin1Char('\n');
    return t;
}

bool Crear(Opciones o, QString* error)
{
    o.CarpetaInstalacion = ConBarra(o.CarpetaInstalacion);
    if (o.CarpetaEmpresa.isEmpty()) o.CarpetaEmpresa = o.CarpetaInstalacion + o.CodigoEmpresa + QLatin1Char('/');
    o.CarpetaEmpresa = ConBarra(o.CarpetaEmpresa);
    if (!QDir().mkpath(o.CarpetaEmpresa)) {
        if (error) *error = QStringLiteral("No se puede crear ") + o.CarpetaEmpresa;
        return false;
    }
    if (!CrearBase(o, error, &o.VersionBase)) return false;
    if (!Escribir(o.CarpetaEmpresa + QStringLiteral("Kel2Base.ini"), TextoKel2Base(o), error, kSoloGrupo))
        return false;

    // The registry: installation folder and default company and user.
    if (o.RegistroMaquina.isEmpty()) o.RegistroMaquina = o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini");
    if (o.RegistroUsuario.isEmpty()) o.RegistroUsuario = o.CarpetaInstalacion + QStringLiteral("registro/usuario.ini");
    QDir().mkpath(QFileInfo(o.RegistroMaquina).absolutePath());
    QDir().mkpath(QFileInfo(o.RegistroUsuario).absolutePath());
    qputenv("RIVI12_REGISTRO_MAQUINA", o.RegistroMaquina.toLocal8Bit());
    qputenv("RIVI12_REGISTRO_USUARIO", o.RegistroUsuario.toLocal8Bit());
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    Registry::GrabaValorMaquina(QStringLiteral("Varios"), QStringLiteral("Directorio"), o.CarpetaInstalacion);
    if (Registry::LeerValorMaquina(QStringLiteral("Varios"), QStringLiteral("Directorio")) != o.CarpetaInstalacion) {
        if (error) *error = QStringLiteral("No se puede escribir el registro en ") + o.RegistroMaquina;
        return false;
    }
    // This terminal has the PDF logical printer "P" enabled.
    const QString impresoras = QStringLiteral("Impresoras\\") + o.CodigoEmpresa;
    for (const QString& clave : {impresoras, QStringLiteral("Impresoras")})
        Registry::GrabaValor(clave, QStringLiteral("P"), QStringLiteral("PDF (archivo)"));
    for (const QString& clave : {impresoras + QStringLiteral("\\P"), QStringLiteral("Impresoras\\P")}) {
        Registry::GrabaValor(clave, QStringLiteral("Tipo"), QStringLiteral("Windows"));
        Registry::GrabaValor(clave, QStringLiteral("Nombre"), QStringLiteral("Rivi12 PDF"));
        Registry::GrabaValor(clave, QStringLiteral("PDFAutomatico"), QStringLiteral("S"));
    }
    // The companies list names the company only once it is whole: a failed
    // creation leaves an earlier company as it was, and none half made.
    return CrearUsuarios(o, error)
           && Escribir(o.CarpetaInstalacion + QStringLiteral("Kel2Emp.dat"),
                       o.CodigoEmpresa + QLatin1Char(',') + o.CarpetaEmpresa + QLatin1Char('\n'), error);
}

} // namespace Instalacion
