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
    if (motor == Motor::Postgres) {
        basePostgres_ = CrearBasePostgres(QStringLiteral("empresa"));
        if (basePostgres_.isEmpty()) {
            error_ = QStringLiteral("no se pudo crear la base PostgreSQL");
            return;
        }
        o.Motor = QStringLiteral("POSTGRESQL");
        o.ServidorPostgres = ValorPostgres(QStringLiteral("host"));
        o.PuertoPostgres = ValorPostgres(QStringLiteral("port"));
        o.UsuarioPostgres = ValorPostgres(QStringLiteral("user"));
        o.BasePostgres = basePostgres_;
    }
    QString error;
    if (!Instalacion::Crear(o, &error)) error_ = error;
    conexion_ = QStringLiteral("empresa_prueba_") + QUuid::createUuid().toString(QUuid::Id128);
}

EmpresaPrueba::~EmpresaPrueba()
{
    if (QSqlDatabase::contains(conexion_)) {
        QSqlDatabase::database(conexion_, false).close();
        QSqlDatabase::removeDatabase(conexion_);
    }
}

QString EmpresaPrueba::SeccionBase() const
{
    Instalacion::Opciones o;
    if (motor_ == Motor::Postgres) {
        o.Motor = QStringLiteral("POSTGRESQL");
        o.ServidorPostgres = ValorPostgres(QStringLiteral("host"));
        o.PuertoPostgres = ValorPostgres(QStringLiteral("port"));
        o.UsuarioPostgres = ValorPostgres(QStringLiteral("user"));
        o.BasePostgres = basePostgres_;
    }
    QString t = Instalacion::TextoKel2Base(o);
    return t.left(t.indexOf(QStringLiteral("TRANSACCIONES")));
}

void EmpresaPrueba::EscribirIni(const QString& texto) const
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    EscribirBytes(RutaIni(), Ansi::Codificar(t));
}

QSqlDatabase EmpresaPrueba::Base() const
{
    if (QSqlDatabase::contains(conexion_)) return QSqlDatabase::database(conexion_);
    QSqlDatabase db;
    if (motor_ == Motor::Postgres) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conexion_);
        db.setHostName(ValorPostgres(QStringLiteral("host")));
        db.setPort(ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(ValorPostgres(QStringLiteral("user")));
        db.setDatabaseName(basePostgres_);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
        db.setDatabaseName(empresa_ + QStringLiteral("Rivi12.db"));
    }
    db.open();
    return db;
}

bool EmpresaPrueba::Ejecutar(const QString& sql) const
{
    QSqlDatabase db = Base();
    QSqlQuery q(db);
    for (const QString& s : EsquemaSql::Sentencias(sql, EsquemaSql::MotorDe(db))) {
        if (!q.exec(s)) {
            ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << s.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace Soporte
