/*
 * Builds a throwaway installation with one company and gives tests access to its settings file and
 * database. The constructor prepares paths and, for a server engine, a new database, then hands
 * everything to Instalacion::Crear; a failure is kept in error_, so a test checks Valida() first.
 * Base() opens one named connection on first use and Ejecutar shares it. The destructor closes
 * that connection before dir_ removes the folder.
 */
#include "support/EmpresaPrueba.h"

#include "Instalacion.h"
#include "data/EsquemaSql.h"
#include "platform/Ansi.h"
#include "support/Soporte.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace Soporte {

// Reads baseServidor_, so the constructor calls it only after the database has been created.
void EmpresaPrueba::Servidor(Instalacion::Opciones& o) const
{
    const bool mysql = motor_ == Motor::Mysql;
    auto valor = [mysql](const char* clave) {
        return mysql ? ValorMysql(QString::fromLatin1(clave)) : ValorPostgres(QString::fromLatin1(clave));
    };
    o.Motor = mysql ? QStringLiteral("MYSQL") : QStringLiteral("POSTGRESQL");
    o.Servidor = valor("host");
    o.Puerto = valor("port");
    o.UsuarioServidor = valor("user");
    o.BaseServidor = baseServidor_;
}

EmpresaPrueba::EmpresaPrueba(Motor motor, const QString& codigo, const QStringList& usuarios)
    : dir_(std::make_unique<QTemporaryDir>()), codigo_(codigo), motor_(motor)
{
    instalacion_ = Instalacion::ConBarra(dir_->path() + QStringLiteral("/instalacion"));
    empresa_ = instalacion_ + codigo + QLatin1Char('/');
    Instalacion::Opciones o;
    o.CarpetaInstalacion = instalacion_;
    o.CodigoEmpresa = codigo;
    o.CarpetaEmpresa = empresa_;
    o.Usuarios = usuarios;
    o.CarpetaEsquema = QStringLiteral(RIVI_SOURCE_DIR "/db");
    if (motor != Motor::Sqlite) {
        baseServidor_ = motor == Motor::Mysql ? CrearBaseMysql(QStringLiteral("empresa"))
                                              : CrearBasePostgres(QStringLiteral("empresa"));
        if (baseServidor_.isEmpty()) {
            error_ = QStringLiteral("no se pudo crear la base en el servidor");
            // Leaves before the installation is written, so the settings section and the
            // connection name stay empty.
            return;
        }
        Servidor(o);
    }
    QString error;
    if (!Instalacion::Crear(o, &error)) error_ = error;
    // the section as the installation wrote it (VERSIONBASE comes from the server)
    QString t = Ansi::Decodificar(LeerBytes(RutaIni()));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Keeps what stands before TRANSACCIONES, with LF ends so that tests can join text to it;
    // EscribirIni puts CR LF back.
    seccionBase_ = t.left(t.indexOf(QStringLiteral("TRANSACCIONES")));
    // A unique name keeps two companies in one process from sharing a Qt connection.
    conexion_ = QStringLiteral("empresa_prueba_") + QUuid::createUuid().toString(QUuid::Id128);
}

EmpresaPrueba::~EmpresaPrueba()
{
    if (QSqlDatabase::contains(conexion_)) {
        // false fetches the connection without opening it. The handle is a temporary, gone before
        // removeDatabase, which warns if a copy is still in use.
        QSqlDatabase::database(conexion_, false).close();
        QSqlDatabase::removeDatabase(conexion_);
    }
}

QString EmpresaPrueba::SeccionBase() const
{
    return seccionBase_;
}

void EmpresaPrueba::EscribirIni(const QString& texto) const
{
    QString t = texto;
    // CR LF is first reduced to LF so that it is not doubled: "a\r\nb\n" becomes "a\r\nb\r\n".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    EscribirBytes(RutaIni(), Ansi::Codificar(t));
}

QSqlDatabase EmpresaPrueba::Base() const
{
    if (QSqlDatabase::contains(conexion_)) return QSqlDatabase::database(conexion_);
    QSqlDatabase db;
    if (motor_ != Motor::Sqlite) {
        Instalacion::Opciones o;
        Servidor(o);
        db = QSqlDatabase::addDatabase(motor_ == Motor::Mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"),
                                       conexion_);
        db.setHostName(o.Servidor);
        db.setPort(o.Puerto.toInt());
        db.setUserName(o.UsuarioServidor);
        db.setDatabaseName(baseServidor_);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
        db.setDatabaseName(empresa_ + QStringLiteral("Rivi12.db"));
    }
    // The result is not checked here; a failed open shows in the returned handle's isOpen() and
    // lastError().
    db.open();
    return db;
}

bool EmpresaPrueba::Ejecutar(const QString& sql) const
{
    QSqlDatabase db = Base();
    QSqlQuery q(db);
    // Stops at the first statement that fails and marks the test as failed; no transaction is
    // begun here to undo the earlier ones.
    for (const QString& s : EsquemaSql::Sentencias(sql, EsquemaSql::MotorDe(db))) {
        if (!q.exec(s)) {
            ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << s.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace Soporte
