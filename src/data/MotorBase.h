#pragma once
// The engine behind a connection, one object per engine: how long it waits
// for another terminal's lock, which of its failures are a lock, end the
// transaction or mean the connection is gone, whether a statement may be
// tried again, and the session it needs. The connection asks it and never
// looks at the engine's name itself.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

class QSqlError;

// A failure as the connection keeps it (the ADO shape of the system).
struct ErrorMotor {
    int numero = 0;
    QString descripcion, origen, estadoSQL, errorNativo, archivoAyuda;
    int contextoAyuda = 0;
};

// The connection's transaction as a failure is judged.
struct TransaccionMotor {
    bool enCurso = false;     // begun (its opening may still be held back)
    bool enviada = false;     // its opening reached the engine
    bool sinPuntos = false;   // its statements carry no save point: any failure dooms it
};

// What a session is set up with.
struct PedidoSesion {
    int comandoTimeOut = 120;       // seconds: the server's limit of a statement
    int esperaMotorMs = 1000;       // the engine's own wait for a lock before it reports it
    qint64 limiteBloqueoMs = 0;     // the bound of a whole lock wait, without the statement limit
    bool diarioAnticipado = true;   // SQLite: the write-ahead log
    // told at each statement's answer: the program's bound of the wait runs again
    std::function<void()> alResponder;
};

// What a session learnt of its server as it was set up.
struct SesionMotor {
    qint64 limiteComandoMs = 0;   // the statement limit set; 0 none
    std::optional<bool> cadenasEstandar;
    QString versionServidor;
    bool diarioAnticipado = false;   // a SQLite file opened with its write-ahead log
};

// The unique key of a number a statement draws: a row already holding the
// number is the only repeated key that statement lets pass; any other one (a
// unique index or a trigger of the installation) fails it.
struct ClaveNumero {
    QStringList columnas;
    QStringList valores;   // the number's row, as text (a date as yyyy-MM-dd)
    QString indice;        // the key's name on the server; empty: the primary key
    QString tabla;         // the table the number is drawn for
};

// A lock between processes by name, as the engine keeps it for a session.
// The lock lives on a session of its own, which the holder keeps alive and
// the server ends after a silence: a workstation that vanishes frees it.
struct BloqueoSesion {
    QString toma;     // takes it: binds the name (and, with espera, the whole seconds to wait); answers whether it did
    QString suelta;   // releases it: binds the name
    bool espera = false;   // the server waits for it itself; else taking it is tried again until the bound
    // the session ends after the silence asked for, however the link dies
    // (each statement on its own: one the server lacks fails alone)
    QStringList silencio;
    QString opciones;   // the client library's options of the session's link
    QString sesion;     // answers the session's number and the server's clock (seconds since 1970)
    QString nombra;     // binds the holder's text, which waiters read; empty: the pulse carries it
    // the holder's sign of life; "%1": its text in hex. espera: the server
    // waits in it, and the program may cut that wait (interrumpe, "%1" the
    // session's number, run on another session)
    QString pulso;
    bool pulsoEspera = false;
    qint64 esperaPulsoMs = 0;   // how long the server waits in it
    QString interrumpe;
    QString quien;      // binds the name: the holder's address, user on the server and text
    QString vigente;    // binds the name and a session's number: answers 1 while that session holds it
};

class MotorBase {
public:
    virtual ~MotorBase() = default;
    // The object of a Qt driver: QSQLITE, QPSQL, QMYSQL; any other is taken as
    // ODBC. tipo: the engine kind of the settings, upper-cased (through ODBC
    // it names the server behind).
    static std::unique_ptr<MotorBase> Para(const QString& driver, const QString& tipo = QString());
    const QString& Driver() const { return driver_; }
    const QString& Tipo() const { return tipo_; }

    // ---- what the engine is
    // A file the program opens itself: statements kept compiled, dates as text, other files attached.
    virtual bool Archivo() const { return false; }
    // A server reached by host, port, base and user (else an ODBC string).
    virtual bool Servidor() const { return false; }
    // The base a list of the server's bases is asked from.
    virtual QString BaseDelCatalogo() const { return {}; }
    // Writes inside a transaction may be held back to travel with the next statement that needs an answer.
    virtual bool Agrupa() const { return false; }
    // Statements inside a transaction run under a save point, so that a failed one undoes itself alone.
    virtual bool PuntosDeGuardado() const { return false; }
    // The server bounds each statement by the command time-out.
    virtual bool LimitaSentencias() const { return false; }
    // A read's rows come as the position reaches them.
    virtual bool LeeAlPaso(bool diarioAnticipado) const
    {
        Q_UNUSED(diarioAnticipado);
        return false;
    }

    // The dialect the schema scripts name the engine by ("--@sqlite"); empty: none of its own.
    virtual QString Dialecto() const { return {}; }
    // An UPDATE can give back columns of the rows it wrote (RETURNING).
    virtual bool DevuelveFilas() const { return false; }
    // What an INSERT carries so that a row of the same unique key does not
    // fail it: where the engine can, that row takes cambios (a SET list) in the
    // same statement (actualiza); else the insert turns into nothing, no row
    // written. Empty cola: the engine has neither.
    struct AnteRepetida {
        QString cola;
        bool actualiza = false;
    };
    virtual AnteRepetida AnteClaveRepetida(const QString& cambios) const
    {
        Q_UNUSED(cambios);
        return {};
    }
    // What the INSERT of a drawn number carries so that a row already holding
    // that key turns it into nothing, while any other repeated key still
    // fails it. Empty: the engine's failure is judged instead (ClaveRepetida).
    virtual QString AnteNumeroTomado(const ClaveNumero& clave) const
    {
        Q_UNUSED(clave);
        return {};
    }

    // ---- the session
    // The driver's options (connection time-out in seconds, the engine's own
    // lock wait, the program's bound of a wait for an answer in ms, 0 none;
    // the connection watches that bound on the link itself, see Socket).
    virtual QString OpcionesConexion(int segundosConexion, int esperaMotorMs, qint64 esperaRespuestaMs) const = 0;
    // The socket of the open connection's link to the server (-1 none): the
    // program watches its own wait for an answer there (Plazo).
    virtual int Socket(const QSqlDatabase& db) const
    {
        Q_UNUSED(db);
        return -1;
    }
    // Sets up a session just opened: the lock waits, the statement limit (the
    // command time-out), what the translation must know of the server.
    virtual SesionMotor Prepara(QSqlDatabase& db, const PedidoSesion& p) = 0;
    // Lifts the statement limit (0) or sets it again; true when the server took it.
    virtual bool LimiteSentencia(QSqlDatabase& db, qint64 segundos)
    {
        Q_UNUSED(db);
        Q_UNUSED(segundos);
        return false;
    }
    // What a transaction's opening sends, its lock wait included (limiteMs,
    // the bound); conPunto: with the statements' save point. Empty: the driver's own.
    virtual QByteArray Apertura(qint64 limiteMs, bool conPunto) const
    {
        Q_UNUSED(limiteMs);
        Q_UNUSED(conPunto);
        return {};
    }
    // Before a transaction opens: the statement that sets the session's lock
    // wait to this bound, when the engine ends a transaction at its first
    // time-out and the wait set differs; empty otherwise (the usual case).
    virtual QString AjusteEspera(qint64 limiteMs)
    {
        Q_UNUSED(limiteMs);
        return {};
    }

    // A long read on a connection of its own: the statements that open it as a
    // cursor planned for its first rows, the last one fetching the first batch
    // of lote rows. Empty: the statement is run as it is.
    virtual QStringList AbreCursor(const QString& sentencia, int lote) const
    {
        Q_UNUSED(sentencia);
        Q_UNUSED(lote);
        return {};
    }
    // The statement that fetches the cursor's next batch.
    virtual QString SiguienteLote(int lote) const
    {
        Q_UNUSED(lote);
        return {};
    }
    // A lock by name held by the server for the session; empty toma: the engine
    // has none (a lock file of the company folder stands for it).
    // silencioMs: how long a holder may be silent before the server ends its session.
    virtual BloqueoSesion BloqueoPorNombre(qint64 silencioMs) const
    {
        Q_UNUSED(silencioMs);
        return {};
    }
    // The statement that holds the rows of tabla where condicion holds until
    // the transaction ends: a locking read where the engine locks rows, else a
    // write that sets columna to itself (the file engine's writer lock).
    virtual QString BloqueaFilas(const QString& tabla, const QString& columna, const QString& condicion) const;
    // How a transaction keeps other writers of a table out until it ends, so
    // that a look-up and the insert it decides are one step: a statement run
    // first inside it, or (porNombre) a lock by name taken before it opens.
    struct BloqueoTabla {
        QString sentencia;
        bool porNombre = false;
    };
    virtual BloqueoTabla BloqueaTabla(const QString& tabla, const QString& columna) const;

    // ---- questions about the server: a query of one column each; empty, none
    // Its date and time (FECHA); none: the local ones stand for them.
    virtual QString ConsultaFecha() const { return {}; }
    // Its databases (NOMBRE).
    virtual QString ConsultaBases() const { return {}; }
    // The size of the base named by the literal, in kilobytes (TAMANIO); an
    // empty literal: no base named.
    virtual QString ConsultaTamanio(const QString& base) const
    {
        Q_UNUSED(base);
        return {};
    }
    // The size is the database file's own.
    virtual bool TamanioDelArchivo() const { return false; }
    // The key just generated for the column of the table (ULTIMOID).
    virtual QString ConsultaUltimoId(const QString& tabla, const QString& campo) const;

    // ---- failures
    // The failures a Qt error stands for.
    virtual std::vector<ErrorMotor> Errores(const QSqlError& e) const;
    // A lock conflict that trying the statement again may get past.
    virtual bool EsBloqueo(const ErrorMotor& e, const TransaccionMotor& t) const = 0;
    // The engine ended the open transaction with this failure (called with the opening sent).
    virtual bool TerminaTransaccion(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db,
                                    const TransaccionMotor& t) const = 0;
    // The connection is gone: nothing more can be sent on it, not even a rollback.
    virtual bool ConexionPerdida(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db) const
    {
        Q_UNUSED(errores);
        Q_UNUSED(db);
        return false;
    }
    // The failure is the server's own word about the statement it names (it
    // ended the session there): what was sent after it did not run. Else the
    // link or the client library made it up when no answer came, and what the
    // server did with the statements sent is not known.
    virtual bool RespuestaDelServidor(const ErrorMotor& e) const
    {
        Q_UNUSED(e);
        return true;
    }
    // A repeat of the number's key that undid only the statement that met it:
    // the transaction goes on, and the caller takes the number as taken.
    virtual bool ClaveRepetida(const ErrorMotor& e, const ClaveNumero& clave) const
    {
        Q_UNUSED(e);
        Q_UNUSED(clave);
        return false;
    }
    // Where the failure names the key but not its table (a trigger's table of
    // the same key shape): a read of the number's row in its own table, with
    // the key's values bound in order; it answers a row when the repeat was
    // the number's. Empty: the failure alone tells.
    virtual QString LecturaNumeroTomado(const ClaveNumero& clave) const
    {
        Q_UNUSED(clave);
        return {};
    }
    // Whether the failed statement may be tried again (within the bound):
    // a lock, while the engine neither ended the transaction nor the connection.
    bool Reintentable(const std::vector<ErrorMotor>& errores, const QSqlDatabase& db, const TransaccionMotor& t) const;

protected:
    // One statement of the session's setting up; its answer renews the bound.
    static bool Ejecuta(QSqlQuery& q, const QString& sentencia, const PedidoSesion& p);
    explicit MotorBase(QString driver) : driver_(std::move(driver)) {}
    ErrorMotor Base(const QSqlError& e) const;

    QString tipo_;

private:
    QString driver_;
};
