#pragma once
// The set-up's server part: the door of its links, the checks before a
// server company is written, its build aside and the one step that puts it
// in place, and what a later start asks the server of a run that did not end.
#include "Cerrojo.h"
#include "Instalacion.h"
#include "Puesta.h"

#include "data/EsquemaSql.h"
#include "data/clsConexion.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class MotorBase;

namespace Instalacion {

// The door of the set-up's links to a server, by connection name: the
// program's own (clsConexion's), with its bound, the link left under the
// server's own modes. A silent server is a lost link past the bound, and a
// signal noted during a wait cuts that wait as the bound does.
class PuertaEnlace {
public:
    explicit PuertaEnlace(const QSqlDatabase& db) : nombre_(db.connectionName())
    {
        puerta_.SetMostrarErrores(false);
        Todas().insert(nombre_, this);
    }
    ~PuertaEnlace() { Todas().remove(nombre_); }
    PuertaEnlace(const PuertaEnlace&) = delete;
    PuertaEnlace& operator=(const PuertaEnlace&) = delete;
    static PuertaEnlace* De(const QSqlDatabase& db) { return Todas().value(db.connectionName()); }
    // An opening the program cut (a signal, a silent server) is noted as
    // any cut call: the driver's text then blames a link the program shut.
    bool Abrir(QSqlDatabase& db)
    {
        bool cortada = false;
        const bool abierta = puerta_.AbreEnlacePropio(db, &cortada);
        cortada_ = cortada_ || cortada;
        return abierta;
    }
    // False when the program cut the call.
    bool Llama(const QSqlDatabase& db, const std::function<void()>& llamada)
    {
        const bool cortada = puerta_.Puerta(db, [&](Plazo&) { llamada(); });
        cortada_ = cortada_ || cortada;
        return !cortada;
    }
    // A call was cut: the link is no longer of use.
    bool Cortada() const { return cortada_; }
    // The bound of a login, as Abrir's.
    qint64 IngresoMs() const { return qint64(std::max(1, puerta_.ConeccionTimeOut())) * 1000; }

private:
    static QHash<QString, PuertaEnlace*>& Todas()
    {
        static QHash<QString, PuertaEnlace*> t;
        return t;
    }
    const QString nombre_;
    clsConexion puerta_;
    bool cortada_ = false;
};

// A call on db through its door (a file has none): false when it failed or was cut.
bool PorPuerta(const QSqlDatabase& db, const std::function<bool()>& llamada);
bool Abrir(QSqlDatabase& db);
// The scripts' statements through db's door.
EsquemaSql::Puerta PuertaScripts(const QSqlDatabase& db);

// A statement on a link of the set-up: what waits on the server goes through the link's door.
class Consulta : public QSqlQuery {
public:
    explicit Consulta(const QSqlDatabase& db) : QSqlQuery(db), db_(db) {}
    bool exec(const QString& sql) { return PorPuerta(db_, [&] { return QSqlQuery::exec(sql); }); }
    bool exec() { return PorPuerta(db_, [&] { return QSqlQuery::exec(); }); }
    bool prepare(const QString& sql) { return PorPuerta(db_, [&] { return QSqlQuery::prepare(sql); }); }
    bool next() { return PorPuerta(db_, [&] { return QSqlQuery::next(); }); }

private:
    QSqlDatabase db_;
};

bool EsServidor(const Opciones& o);
bool EsPostgres(const Opciones& o);

// The company's scripts on an open database; *creados gets what they made.
bool EjecutarScripts(QSqlDatabase& db, const Opciones& o, QString* error, QStringList* creados = nullptr,
                     const EsquemaSql::AntesDeCrear& antes = {});

// A server company made aside, then put in place in one step that has no
// middle: PostgreSQL builds it in one transaction, whose commit is that
// step; MariaDB makes every table in the company's database under a name
// only this run uses ("r12o" and the run's id), and one RENAME TABLE moves
// them all to their names in both databases. Nothing any entry opens sees
// the company before that step.
class ObraServidor {
public:
    // corrida: the run's id (hex), which names its tables on MariaDB.
    ObraServidor(const Opciones& o, const QString& corrida);
    ~ObraServidor();
    ObraServidor(const ObraServidor&) = delete;
    ObraServidor& operator=(const ObraServidor&) = delete;

    // Checks, then builds aside; false with the reason in *error. *version
    // gets the server's version (PostgreSQL: the statement translation
    // casts ROUND's argument only with a known one). anotar gets, once the
    // checks passed and before the first write, the lines that let a later
    // start remove what this run leaves on the server (none on PostgreSQL,
    // whose transaction ends with its link); false stops the build.
    bool Construir(QString* error, QString* version, const std::function<bool(const QStringList&, QString*)>& anotar);
    // The record's lines of the server's part, to be written before Poner:
    // what a later start asks the server to learn whether it was put.
    QStringList Lineas() const { return lineas_; }
    // The one step: PostgreSQL's commit; MariaDB's rename. False with the
    // reason in *error; Dudosa() then says whether only the server knows.
    bool Poner(QString* error);
    // The step was sent and its answer lost: only the server can say whether it took effect.
    bool Dudosa() const { return dudosa_; }
    // That answer was not lost: the program cut its wait (a signal, the bound).
    bool EsperaCortada() const { return dudosa_ && puerta_ && puerta_->Cortada(); }
    // Lets go of the build's link: an uncommitted transaction ends with it,
    // and so does the run's lock on MariaDB.
    void Soltar();

private:
    const Opciones o_;
    const bool postgres_;
    std::unique_ptr<MotorBase> motor_;
    const QString conexion_, prefijo_;
    QStringList lineas_;
    QList<QPair<QString, QString>> tablas_;   // MariaDB: run's name, and "BASE\tNAME" it takes
    bool controlada_ = false, dudosa_ = false;
    std::optional<PuertaEnlace> puerta_;
};

using EnServidor = Puesta::EnServidor;
// Asks the server of the record's lines (Lineas()), on a link of its own
// with the password clave; on MariaDB puts the tables in their places when
// the run's are all still there.
EnServidor ResolverServidor(const QList<QStringList>& lineas, const QString& clave, QString* motivo);
// Removes what a run that never wrote its record left on the server (the
// lines anotar got): on MariaDB its tables, by the run's names, once its
// build's session is gone. False with the reason in *motivo: nothing then
// was touched.
bool QuitarDelServidor(const QStringList& nota, const QString& clave, QString* motivo);
// Lines split at their tabs, as a record's reader gives them.
QList<QStringList> Partidas(const QStringList& lineas);
// "USER on HOST:PORT" of the server lines, for asking the password.
QString CuentaDeLineas(const QList<QStringList>& lineas);

} // namespace Instalacion
