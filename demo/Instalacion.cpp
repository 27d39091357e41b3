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
    // on MariaDB the checks made the database already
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

// The first value of a query; empty when it fails or gives no row.
QString Valor(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

QString Literal(const QString& texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

constexpr const char* kNadaEscrito = " No se escribió nada en el servidor.";

// Before anything is written, the server company's checks: the database is
// empty and the user may build in it, and so is the external one. On
// MariaDB a missing <base>_terc is made here (*tercCreada says so, for the
// undo). False with one line naming what to grant or drop.
bool ControlarServidor(QSqlDatabase& db, const Opciones& o, bool* tercCreada, QString* error)
{
    const bool postgres = o.Motor == QLatin1String("POSTGRESQL");
    const QString terc = PrefijoTerceros(o).chopped(1);
    auto falla = [&](const QString& texto) {
        if (error) *error = texto + QString::fromUtf8(kNadaEscrito);
        return false;
    };
    if (!db.tables().isEmpty())
        return falla(QStringLiteral("La base ") + o.BaseServidor
                     + QStringLiteral(" del servidor ya tiene tablas: la empresa se crea en una base vacía (bórrela y créela de nuevo)."));
    if (postgres) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT has_database_privilege(current_database(), 'CREATE'), "
                                   "has_schema_privilege('public', 'CREATE'), pg_get_userbyid(datdba), current_user "
                                   "FROM pg_database WHERE datname = current_database()"))
            || !q.next())
            return falla(QStringLiteral("No se pueden leer los permisos de la base ") + o.BaseServidor + QStringLiteral(": ")
                         + q.lastError().text());
        if (!q.value(0).toBool() || !q.value(1).toBool())
            return falla(QStringLiteral("La base ") + o.BaseServidor + QStringLiteral(" es de ") + q.value(2).toString()
                         + QStringLiteral(": debe pertenecer al usuario ") + q.value(3).toString()
                         + QStringLiteral(" (como administrador: ALTER DATABASE ") + o.BaseServidor + QStringLiteral(" OWNER TO ")
                         + q.value(3).toString() + QStringLiteral(")."));
        if (!terc.isEmpty()
            && !Valor(db, QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = ") + Literal(terc)).isEmpty())
            return falla(QStringLiteral("La base ") + o.BaseServidor + QStringLiteral(" ya tiene el esquema ") + terc
                         + QStringLiteral(" de la base externa: bórrelo (DROP SCHEMA ") + terc + QStringLiteral(" CASCADE)."));
        return true;
    }
    // MariaDB: the external tables live in a database beside the company's.
    if (terc.isEmpty()) return true;
    const QString cuenta = Valor(db, QStringLiteral("SELECT CURRENT_USER()"));
    const int arroba = cuenta.lastIndexOf(QLatin1Char('@'));
    const QString quien = arroba < 0 ? o.UsuarioServidor
                                     : Literal(cuenta.left(arroba)) + QLatin1Char('@') + Literal(cuenta.mid(arroba + 1));
    const QString conceder = QStringLiteral(" (como administrador: GRANT ALL ON ") + terc + QStringLiteral(".* TO ") + quien
                             + QStringLiteral(").");
    QSqlQuery q(db);
    const bool existia = !Valor(db, QStringLiteral("SELECT schema_name FROM information_schema.schemata WHERE schema_name = ")
                                        + Literal(terc))
                              .isEmpty();
    if (existia) {
        if (!Valor(db, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ") + Literal(terc)
                           + QStringLiteral(" LIMIT 1"))
                 .isEmpty())
            return falla(QStringLiteral("La base externa ") + terc + QStringLiteral(" ya tiene tablas: bórrela (DROP DATABASE ")
                         + terc + QStringLiteral(") o vacíela."));
    } else if (!q.exec(QStringLiteral("CREATE DATABASE ") + terc + QStringLiteral(" CHARACTER SET utf8mb4"))) {
        return falla(QStringLiteral("El usuario ") + o.UsuarioServidor + QStringLiteral(" no puede crear la base externa ") + terc
                     + QStringLiteral(", que la empresa necesita junto a ") + o.BaseServidor + conceder);
    } else {
        *tercCreada = true;
    }
    // Both databases take a table: the rights are those the scripts need.
    for (const QString& base : {o.BaseServidor, terc}) {
        const QString prueba = base + QStringLiteral(".rivi12_instalacion_prueba");
        const bool creada = q.exec(QStringLiteral("CREATE TABLE ") + prueba + QStringLiteral(" (x INT)"));
        if (creada && q.exec(QStringLiteral("DROP TABLE ") + prueba)) continue;
        const QString motivo = q.lastError().text();
        const QString texto = QStringLiteral("El usuario ") + o.UsuarioServidor + QStringLiteral(" no puede crear tablas en ")
                              + base + QStringLiteral(" (") + motivo + QStringLiteral(")")
                              + (base == terc ? conceder
                                              : QStringLiteral(" (como administrador: GRANT ALL ON ") + base
                                                    + QStringLiteral(".* TO ") + quien + QStringLiteral(")."));
        // what this check made and could not undo is named, never passed off as nothing
        QStringList quedan;
        if (*tercCreada && !q.exec(QStringLiteral("DROP DATABASE ") + terc)) quedan << QStringLiteral("DROP DATABASE ") + terc;
        // a probe made in a database that was dropped went with it
        if (creada && !(*tercCreada && base == terc)) quedan << QStringLiteral("DROP TABLE ") + prueba;
        if (quedan.isEmpty()) return falla(texto);
        if (error)
            *error = texto + QStringLiteral(" Quedó en el servidor lo que esta prueba hizo (como administrador: ")
                     + quedan.join(QStringLiteral("; ")) + QStringLiteral(").");
        return false;
    }
    return true;
}

// MariaDB writes its tables at once: a failed build drops what it made (the
// databases were empty), and a <base>_terc it made. The text says what was
// left when that fails too.
QString DeshacerMysql(QSqlDatabase& db, const Opciones& o, bool tercCreada)
{
    const QString terc = PrefijoTerceros(o).chopped(1);
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    QStringList quedan;
    QStringList bases = {o.BaseServidor};
    if (!terc.isEmpty() && !tercCreada) bases << terc;
    for (const QString& base : bases) {
        QSqlQuery t(db);
        if (!t.exec(QStringLiteral("SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = ")
                    + Literal(base))) {
            quedan << base;
            continue;
        }
        QStringList objetos;
        while (t.next())
            objetos << (t.value(1).toString() == QLatin1String("VIEW") ? QStringLiteral("VIEW ") : QStringLiteral("TABLE "))
                           + base + QLatin1Char('.') + t.value(0).toString();
        for (const QString& objeto : objetos)
            if (!q.exec(QStringLiteral("DROP ") + objeto)) quedan << objeto.section(QLatin1Char(' '), 1);
    }
    if (tercCreada && !q.exec(QStringLiteral("DROP DATABASE ") + terc)) quedan << terc;
    q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    return quedan.isEmpty() ? QString() : quedan.join(QStringLiteral(", "));
}

bool CrearBase(const Opciones& o, QString* error, QString* version = nullptr)
{
    const QString nombre = QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        const bool servidor = EsServidor(o);
        const bool postgres = o.Motor == QLatin1String("POSTGRESQL");
        const QString driver = postgres                              ? QStringLiteral("QPSQL")
                               : o.Motor == QLatin1String("MYSQL") ? QStringLiteral("QMYSQL")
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
        bool tercCreada = false, controlada = false;
        if (!db.open()) {
            if (error) *error = QStringLiteral("No se puede abrir la base: ") + db.lastError().text();
            ok = false;
        } else if (servidor) {
            // everything checked before anything is written
            ok = controlada = ControlarServidor(db, o, &tercCreada, error);
        }
        // the statement translation casts ROUND's argument only with a known version
        if (ok && version && postgres) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SHOW server_version_num")) && q.next())
                *version = QString::number(q.value(0).toInt() / 10000);
        }
        // PostgreSQL builds the whole company in one transaction: a failure
        // leaves the database as it was.
        if (ok && postgres && !db.transaction()) {
            if (error) *error = db.lastError().text();
            ok = false;
        }
        if (ok && !o.CarpetaEsquema.isEmpty()) ok = EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquema, error);
        for (const QString& s : o.ScriptsDatos)
            if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, error);
        if (ok && !PrefijoTerceros(o).isEmpty()) ok = CrearTerceros(db, o, error);
        if (postgres && controlada) {
            if (ok && !db.commit()) {
                if (error) *error = db.lastError().text();
                ok = false;
            }
            if (!ok) {
                db.rollback();
                if (error) *error += QStringLiteral(" Nada quedó escrito en la base ") + o.BaseServidor + QLatin1Char('.');
            }
        } else if (!ok && controlada) {
            const QString quedan = DeshacerMysql(db, o, tercCreada);
            if (error)
                *error += quedan.isEmpty() ? QStringLiteral(" Se deshizo lo creado: las bases quedaron como estaban.")
                                           : QStringLiteral(" No se pudo borrar lo creado; bórrelo como administrador: ") + quedan
                                                 + QLatin1Char('.');
        }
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
    // folders this run makes go again when the database cannot be built
    const bool habiaInstalacion = QFileInfo::exists(o.CarpetaInstalacion), habiaEmpresa = QFileInfo::exists(o.CarpetaEmpresa);
    if (!QDir().mkpath(o.CarpetaEmpresa)) {
        if (error) *error = QStringLiteral("No se puede crear ") + o.CarpetaEmpresa;
        return false;
    }
    if (!CrearBase(o, error, &o.VersionBase)) {
        if (!habiaEmpresa) QDir().rmdir(o.CarpetaEmpresa);
        if (!habiaInstalacion) QDir().rmdir(o.CarpetaInstalacion);
        return false;
    }
    // From here the database holds the company: a later failure says what stays.
    auto queda = [&] {
        if (error && EsServidor(o)) {
            const QString terc = o.Motor == QLatin1String("MYSQL") ? PrefijoTerceros(o).chopped(1) : QString();
            *error += QStringLiteral(" La base ") + o.BaseServidor
                      + (terc.isEmpty() ? QString() : QStringLiteral(" (y ") + terc + QLatin1Char(')'))
                      + QStringLiteral(" del servidor quedó con las tablas de la empresa: bórrela antes de crearla de nuevo.");
        }
        return false;
    };
    if (!Escribir(o.CarpetaEmpresa + QStringLiteral("Kel2Base.ini"), TextoKel2Base(o), error, kSoloGrupo)) return queda();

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
        return queda();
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
    return (CrearUsuarios(o, error)
            && Escribir(o.CarpetaInstalacion + QStringLiteral("Kel2Emp.dat"),
                        o.CodigoEmpresa + QLatin1Char(',') + o.CarpetaEmpresa + QLatin1Char('\n'), error))
           || queda();
}

} // namespace Instalacion
