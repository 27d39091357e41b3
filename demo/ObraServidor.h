#pragma once
// The set-up's server part: the door of its links, the checks before a
// server company is written, the build and its undo, whether a commit took
// effect and what a journal's server entries name, each on a link of its own.
#include "Diario.h"
#include "Instalacion.h"

#include "data/EsquemaSql.h"
#include "data/clsConexion.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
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

// What a MariaDB build found before it wrote anything, and what it made: the
// objects of each database ("KIND NAME"), whether <base>_terc was there and
// whether the build made it, and the tables it made, by database, in the
// order made.
struct ObraMysql {
    QMap<QString, QStringList> antes;
    bool tercHabia = false, tercCreada = false;
    QMap<QString, QStringList> creados;
};

// A MariaDB session as the server names it: the start of the server
// instance that runs it (seconds since the epoch, another one after each
// restart), its id there, which a restarted server gives to any client, and
// the client's end of its link as the server sees it ("host:port"); with the
// user and the databases its link may be in.
struct SesionMysql {
    QString inicio, hilo, anfitrion, usuario;
    QStringList bases;
    bool Vacia() const { return inicio.isEmpty() || hilo.isEmpty() || anfitrion.isEmpty(); }
};
// The session of an open link, its values read in one statement; empty
// when they cannot be read (*motivo says why).
SesionMysql SesionDe(QSqlDatabase& db, QString* motivo = nullptr);
// What became of a session the undo ends.
enum class FinSesion {
    Terminada,   // it was there, and it is gone
    Ausente,     // it was not there (ended, or another instance of the server): nothing was ended
    Sigue,       // ended, it was still there when espera ran out
    Fallo,       // it could not be looked at or ended
};
// Ends the session s on db, a link of its own to the same server, only
// while it is that one: id, client's end, user, database and the server's
// instance are checked in the statement that ends it. Then waits, within espera, for it
// to be gone, so that nothing it was making comes after what the caller
// reads next. *motivo says why on Sigue and Fallo.
FinSesion TerminarSesion(QSqlDatabase& db, const SesionMysql& s, const QDeadlineTimer& espera, QString* motivo);

// What the undo of a MariaDB run found on the server, step by step, and
// what it did; its message is made from this alone.
struct DeshechoMysql {
    bool entera = false;     // the base holds the whole company the run made: nothing of it goes
    bool leido = false;      // what is left of the run was read in every database it names
    int vistos = 0;          // objects of the run's seen there
    QStringList borrados;    // those dropped ("BASE.NAME", or a database)
    QStringList enviados;    // those whose drop was sent and never answered: gone or not, the server knows
    QStringList ajenos;      // under the run's names, not the run's: untouched
    bool hecho = false;      // all of the run's is gone
    bool vencido = false;    // the undo's time ran out
    QString fallo;           // why it stopped, when it did
    // the build's own undo: what its databases hold now against before it
    bool comparado = false;
    QStringList diferencias;
};
// The undo's line from what it found; cual names the run ("esta creación").
QString TextoDeshecho(const DeshechoMysql& d, const QString& base, const QString& cual);

// A server company is checked, then built, and stays undoable until every
// file of the company is in place: PostgreSQL builds it in one transaction,
// committed last; MariaDB writes each table at once and drops what it made.
class ObraServidor {
public:
    explicit ObraServidor(const Opciones& o);
    ~ObraServidor();
    ObraServidor(const ObraServidor&) = delete;
    ObraServidor& operator=(const ObraServidor&) = delete;

    // Checks, then builds; false with the reason in *error. *version gets
    // the server's version (PostgreSQL: the statement translation casts
    // ROUND's argument only with a known one). antesDeEscribir runs once
    // the checks passed, before the first write; false stops the build.
    // antesDeCrear gets each object (database, kind, name) before it is made.
    bool Construir(QString* error, QString* version, const std::function<bool(const QStringList&, QString*)>& antesDeEscribir,
                   const std::function<bool(const QString&, const QString&, const QString&, QString*)>& antesDeCrear);

    // The company stays: PostgreSQL commits. False with the reason in *error.
    // antesDeConfirmar gets the transaction's id before the commit is sent
    // (a replay asks the server whether it took effect); false stops.
    bool Confirmar(QString* error, const std::function<bool(const QString&, QString*)>& antesDeConfirmar);

    // Lets go of the build's own link, which no undo uses: a transaction
    // never committed ends on it when it still answers.
    void Soltar();
    // The undo of what the journal says the build made, on a new link (the
    // replay's way), within plazo: what became of the server, for the
    // message; *ok false when some of it is left (journaled).
    QString Deshacer(const QStringList& campos, const QStringList& objetos, bool* ok, const QDeadlineTimer& plazo);
    // The commit was sent and its answer lost: only the server can say whether it took effect.
    bool Dudosa() const { return dudosa_; }
    // That answer was not lost: the program cut its wait (a signal, the bound).
    bool EsperaCortada() const { return dudosa_ && puerta_ && puerta_->Cortada(); }

private:
    // The mark of the whole company, with the tables it made in each part.
    QString MarcaHecha() const;
    const Opciones o_;
    const bool postgres_;
    std::unique_ptr<MotorBase> motor_;
    const QString conexion_;
    ObraMysql obra_;
    bool controlada_ = false, dudosa_ = false;
    // what marks this run's objects on the server
    const QString marca_;
    std::optional<PuertaEnlace> puerta_;
};

// The server's part of a run that did not end, on a link of its own that
// needs none of the run's databases: PostgreSQL's transaction ended with its
// connection; on MariaDB the run's session, when the journal names it and
// it is still there, is ended first; then each object the journal
// says the run was to make goes when it carries that run's mark (the tables
// of a database in one statement), and any other found under its name is
// named, untouched (another build's, made since). Past plazo nothing more
// is sent. *ok false when it could not all be undone. obra: what the build
// itself found before it wrote, to say whether the databases are as they were.
QString DeshacerEnServidor(const QStringList& campos, QStringList objetos, const QString& clave, bool* ok,
                           const QString& cual = QStringLiteral("esa creación"), const QDeadlineTimer& plazo = QDeadlineTimer::Forever,
                           const ObraMysql* obra = nullptr);
// A killed run's, with the password from RIVI12_DEMO_PASSWORD.
QString DeshacerCortado(const QStringList& campos, const QStringList& objetos, bool* ok);
// Whether the commit a run sent took effect, asked on a link of its own:
// only when the base it names carries the run's own mark of a whole company
// and every table that mark names, in each part (PostgreSQL waits briefly
// for a transaction still running; a server made anew since, whose ids have
// not reached the run's, is asked by the mark alone; a base the server
// refused as not there, by its SQL state, did not keep it). A company marked
// whole with a part gone is not known as either: *motivo says what is
// missing. The password comes from clave.
Diario::Confirmada ConfirmadaEnServidor(const QStringList& campos, const QString& marca, const QString& clave, QString* motivo);
// A killed run's, with the password from RIVI12_DEMO_PASSWORD.
Diario::Confirmada ConfirmadaCortada(const QStringList& campos, const QString& marca, QString* motivo);

} // namespace Instalacion
