#pragma once
// One connection to one database: settings, opening and closing, recordsets,
// statements, transactions with the lock-conflict retry, the error report with
// its error log and SQL trace, and the SQL dialect translation.
//
// Properties are getter/setter pairs: `X()` reads, `SetX(v)` writes.
//
// Failures. Operations never throw. Where an operation of the original
// "reports and raises", this one reports (box, error log, trace) and returns
// with the kept error set: ErrNumber() != 0 and ErrorLevantado() true until
// the next operation starts. So:
//   bool hay = con.OpenRecordset(sql, rs, 3, 2);
//   if (con.ErrorLevantado()) { ...failure... } else if (!hay) { ...no rows... }
// Execute/Transaction/UpdateRecordset/OpenDB return false on failure too.
//
// Statements on PostgreSQL inside a transaction run under a save point, so a
// failed or lock-retried statement leaves the transaction usable (as on the
// other engines); the caller still decides to commit or roll back. A failure
// that leaves nothing of the transaction to trust fails it instead: see
// TransaccionFallida.
//
// Engines. TipoDeBase picks the Qt driver: "ACCESS"/"ACCESS ATACHADO" open a
// SQLite file (DataSource, else InitialCatalog); "POSTGRESQL" QPSQL; "MYSQL"/
// "MYSQL UNIX" QMYSQL; any other kind QODBC with the ODBC connection string.
// Each object owns a QSqlDatabase with a connection name of its own. What
// differs between engines (lock waits, which failures are a lock, end the
// transaction or lose the connection, the session's settings) is asked of
// the engine's object (MotorBase.h), never of the driver's name.
#include "data/MotorBase.h"
#include "data/Plazo.h"
#include "data/Recordset.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
class QSqlQuery;
namespace SentenciasPreparadas {
class Cache;
}

// The calling application: folder, file name without extension and version.
struct AplicacionLlamadora {
    QString Path;       // folder, without trailing separator
    QString EXEName;    // file name without extension
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};
// This process as the calling application, when none was set.
AplicacionLlamadora AplicacionDelProceso();

class clsConexion {
public:
    clsConexion();
    ~clsConexion();
    clsConexion(const clsConexion&) = delete;
    clsConexion& operator=(const clsConexion&) = delete;

    // ---- waits that tests shorten (process-wide) ----
    // Wait between two tries after a lock conflict (the original's 2 seconds).
    static inline int EsperaBloqueoMs = 2000;
    // Bound of the lock-conflict retry (the original's 180 seconds), for statements
    // and recordsets alike. On a server the command time-out bounds it too (a lock
    // wait counts in it), whether the server waits or the statement is tried again.
    static inline int LimiteBloqueoMs = 180000;
    // How long the engine itself waits for a lock before it reports the
    // conflict (SQLite busy time-out, PostgreSQL lock_timeout, MySQL lock wait).
    // Inside a PostgreSQL transaction the server waits up to LimiteBloqueoMs,
    // so that its deadlock check runs.
    static inline int EsperaMotorBloqueoMs = 1000;
    // A SQLite file is opened with its write-ahead log; tests of the rollback
    // journal's lock conflicts open it without.
    static inline bool DiarioAnticipado = true;
    // On SQLite, statements of the same shape are compiled once per connection
    // and run with their values bound; tests compare against the plain run.
    static inline bool ReusaSentencias = true;
    // The program's own margin over the command time-out in its wait for a
    // server's answer: a server silent for the time-out and this margin (a
    // network partition, a hung backend) is a lost connection. The bound
    // counts silence: it starts when a call is sent and runs again from each
    // answer the server hands back (a statement's result, a row).
    static inline int MargenRespuestaMs = 10000;
    // Tests: SQLite holds writes back inside a transaction as the servers do
    // (see AgrupaEscrituras), sending them one by one, so that the path of a
    // held-back statement that fails runs without a server.
    static inline bool RetieneEnSqlite = false;

    // ---- settings (defaults as the original) ----
    bool TrazaDelete() const { return trazaDelete_; }
    void SetTrazaDelete(bool v) { trazaDelete_ = v; }
    bool TrazaUpdate() const { return trazaUpdate_; }
    void SetTrazaUpdate(bool v) { trazaUpdate_ = v; }
    bool TrazaInsert() const { return trazaInsert_; }
    void SetTrazaInsert(bool v) { trazaInsert_ = v; }
    bool TrazaSelect() const { return trazaSelect_; }
    void SetTrazaSelect(bool v) { trazaSelect_ = v; }
    bool TrazaTransaccion() const { return trazaTransaccion_; }
    void SetTrazaTransaccion(bool v) { trazaTransaccion_ = v; }

    QString DirectorioEmpresa() const { return directorioEmpresa_; }
    void SetDirectorioEmpresa(const QString& v) { directorioEmpresa_ = v; }
    QString NMOD() const { return nmod_; }
    void SetNMOD(const QString& v) { nmod_ = v; }
    QString PAIS() const { return pais_; }
    void SetPAIS(const QString& v) { pais_ = v; }
    int LongitudSucursal() const { return longitudSucursal_; }
    void SetLongitudSucursal(int v) { longitudSucursal_ = v; }
    int TipoDeCursor() const { return tipoDeCursor_; }
    void SetTipoDeCursor(int v) { tipoDeCursor_ = v; }
    int ComandoTimeOut() const { return comandoTimeOut_; }
    void SetComandoTimeOut(int v) { comandoTimeOut_ = v <= 0 ? 120 : v; }
    int ConeccionTimeOut() const { return coneccionTimeOut_; }
    void SetConeccionTimeOut(int v) { coneccionTimeOut_ = v; }
    QString VersionBaseDeDatos() const { return versionBaseDeDatos_; }
    // PostgreSQL's standard_conforming_strings as read on opening; empty when
    // the server did not say (then the version decides the backslashes).
    std::optional<bool> CadenasEstandar() const { return cadenasEstandar_; }
    // The server's version as it said on opening (PostgreSQL: "15.4"); empty
    // when it did not say. It rules over VERSIONBASE of the settings.
    QString VersionServidor() const { return versionServidor_; }
    void SetVersionBaseDeDatos(const QString& v);
    bool ConvertirSentencia() const { return convertirSentencia_; }
    void SetConvertirSentencia(bool v);
    QString EntrecomilladorFecha() const { return entrecomilladorFecha_; }
    void SetEntrecomilladorFecha(const QString& v) { entrecomilladorFecha_ = v; }
    int UbicacionCursor() const { return ubicacionCursor_; }
    void SetUbicacionCursor(int v) { ubicacionCursor_ = v; }
    QString FormatoFecha() const { return formatoFecha_; }
    void SetFormatoFecha(const QString& v) { formatoFecha_ = v; }
    QString DeleteFrom() const { return deleteFrom_; }
    void SetDeleteFrom(const QString& v) { deleteFrom_ = v; }
    QString UserName() const { return userName_; }
    void SetUserName(const QString& v) { userName_ = v; }
    QString ComputerName() const { return computerName_; }
    void SetComputerName(const QString& v) { computerName_ = v; }
    QString DBNTerceros() const { return dbnTerceros_; }
    void SetDBNTerceros(const QString& v) { dbnTerceros_ = v; }
    QString Concatenacion() const { return concatenacion_; }
    void SetConcatenacion(const QString& v) { concatenacion_ = v; }
    QString WildCard() const { return wildCard_; }
    void SetWildCard(const QString& v);
    bool Transacciones() const { return transacciones_; }
    void SetTransacciones(bool v) { transacciones_ = v; }
    bool Talle() const { return talle_; }
    void SetTalle(bool v) { talle_ = v; }
    bool TransaccionEnCurso() const { return transaccionEnCurso_; }
    // Begins inside an open transaction join it: only the outermost commit
    // commits. A roll-back by an inner one marks the whole transaction, and
    // the outermost commit then rolls back and fails.
    int ProfundidadTransaccion() const { return profundidad_; }
    bool TransaccionParaDeshacer() const { return paraDeshacer_; }
    // The open transaction failed: a statement of it met a lock past the
    // bound, a held-back one failed, one failed where nothing can be undone
    // alone, or the engine ended the transaction (a deadlock, a lock wait
    // that rolls back, a cancelled statement, a full disk). Nothing more is
    // sent on it but the rollback: every later call, the commit included,
    // fails at once with that first error (ErrDescription is the engine's own
    // reason), without a box. Cleared when the transaction ends.
    bool TransaccionFallida() const { return fallo_.has_value(); }
    // Which transaction is open: a new number at every outermost begin, never
    // the same on two connections of the process (what a routine kept for a
    // transaction rolled back is not taken for another connection's).
    quint64 NumeroTransaccion() const { return numeroTransaccion_; }
    // Runs just before the outermost commit is sent (statements it runs go
    // with the transaction); false rolls the transaction back instead.
    std::function<bool()> AntesDeConfirmar;

    // PostgreSQL and MariaDB, inside a transaction: the opening and the statements whose
    // result the caller does not ask for travel with the next statement that
    // needs an answer (a read, a row count, the commit), in one round trip.
    // A held-back statement that fails is reported under its own title when
    // it is sent, that later operation fails, and the transaction can no
    // longer be committed. For callers that roll back on any failure (the
    // batch import): a transaction begun so carries no statement save points
    // (a lock is waited for on the server up to LimiteBloqueoMs, and any
    // failed statement dooms it). MariaDB groups the same way (there a
    // statement undoes itself alone). Other engines: no effect.
    bool AgrupaEscrituras() const { return agrupaEscrituras_; }
    void SetAgrupaEscrituras(bool v);
    // Sends what is held back. With Confirmar the commit goes with it and
    // ends the transaction (the caller's commit then finds none open); inside
    // a nested transaction (depth > 1) the statements go without the commit.
    bool EnviaPendientes(bool Confirmar = false);
    // The last operation failed on a held-back statement sent with it (its own
    // statement did not run): the failure is that write's.
    bool FalloRetenida() const { return falloRetenida_; }
    // Round trips to a server engine since the object was made (benchmarks).
    qint64 ViajesAlServidor() const { return viajes_; }
    // The server or the link ended the session (the engine object's judgement
    // of a failure): nothing more is sent on it. The failed transaction still
    // ends (its rollback sends nothing); the next call that would reach the
    // engine says so in one box and ends the program as a refused start does.
    // Cleared by OpenDB and CloseDB.
    bool ConexionPerdida() const { return conexionPerdida_; }
    // What the box says, and the end box of the work that lost it.
    static QString TextoConexionPerdida();
    // What a failure says when the program itself shut a silent link: the
    // server did not answer within the bound (ms).
    static QString TextoSinRespuesta(qint64 ms);
    // The one door of every call to a server on db (this connection's, or
    // one of its own made from it, as a list's): it arms the program's bound
    // (the command time-out in force and the margin; ademasMs: a wait the
    // server was asked to make itself, a lock it waits for, on top), makes
    // the call, which renews the bound at each answer the server hands back
    // (Plazo::Renueva: a statement's result, a row), and turns a fired bound
    // into the lost connection's path. True when the call was cut: whatever
    // the driver made of it, it failed, and CortadaPorPlazo says how.
    template <class F>
    bool Puerta(const QSqlDatabase& db, F&& llamada, qint64 ademasMs = 0)
    {
        Plazo plazo = Vigila(db, ademasMs);
        llamada(plazo);
        return Cortada(plazo);
    }
    // The door of a driver's opening of db (this connection's or a list's):
    // its login within the connection time-out, then, from the login's end,
    // the driver's own statements within the command time-out and the margin. False when it
    // failed; cortada: the program shut the silent link (then closed).
    bool AbrePorPuerta(QSqlDatabase& db, bool* cortada = nullptr);
    // A link the caller sets up, opens and drives itself under the server's
    // own modes, without this connection's session (the set-up builds a
    // company as an administrator would): opened through AbrePorPuerta with
    // OpenDB's time-outs, and from then on every call on it goes through
    // Puerta, bound by the command time-out and the margin as the program's
    // calls are. The engine is the driver's of db. False when it failed;
    // cortada: the program shut the silent link.
    bool AbreEnlacePropio(QSqlDatabase& db, bool* cortada = nullptr);
    // The failure of a call the door cut: the server did not answer within
    // the bound applied, and the connection is gone.
    ErrorMotor CortadaPorPlazo();
    // The call that finds the connection gone: that box, and the end of the
    // program as a refused start (at the program's end: nothing, see FinDePrograma).
    void FinConexionPerdida();
    // The program is ending (it records the user's leave): a lost connection
    // met then shows no box (the error log has it) and ends nothing; the
    // call fails, and the program ends with the status of its work. Cleared by OpenDB.
    bool FinDePrograma() const { return finDePrograma_; }
    void SetFinDePrograma(bool v) { finDePrograma_ = v; }
    // The last commit was sent and the connection was lost before the
    // server's answer: the transaction may be saved, and only reading it
    // again tells. Cleared by the next begin and by OpenDB.
    bool ConfirmacionIncierta() const { return confirmacionIncierta_; }

    QString Provider() const { return provider_; }
    void SetProvider(const QString& v) { provider_ = v; }
    QString DataSource() const { return dataSource_; }
    void SetDataSource(const QString& v) { dataSource_ = v; }
    bool SSPI() const { return sspi_; }
    void SetSSPI(bool v) { sspi_ = v; }
    bool OcupadoAbriendoRS() const { return ocupadoAbriendoRS_; }
    bool OcupadoEjecutando() const { return ocupadoEjecutando_; }
    QString InitialCatalog() const { return initialCatalog_; }
    void SetInitialCatalog(const QString& v) { initialCatalog_ = v; }
    int MODO() const { return modo_; }
    void SetMODO(int v) { modo_ = v; }
    QString UserID() const { return userID_; }
    void SetUserID(const QString& v) { userID_ = v; }
    QString Password() const { return password_; }
    void SetPassword(const QString& v) { password_ = v; }
    QString ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString& v) { connectionString_ = v; }
    // The connection as opened (password written as "****"); empty when closed.
    QString ConnectionStringADO() const { return connectionStringADO_; }
    QString SystemMdw() const { return systemMdw_; }
    void SetSystemMdw(const QString& v) { systemMdw_ = v; }
    int Engine() const { return engine_; }
    void SetEngine(int v);
    QString ArchivoDeLog() const { return archivoDeLog_; }
    void SetArchivoDeLog(const QString& v) { archivoDeLog_ = v; }
    QString Nombre() const { return nombre_; }
    void SetNombre(const QString& v) { nombre_ = v; }
    bool MostrarErrores() const { return mostrarErrores_; }
    void SetMostrarErrores(bool v) { mostrarErrores_ = v; }
    bool ClaseServidora() const { return claseServidora_; }
    void SetClaseServidora(bool v) { claseServidora_ = v; }
    QString TipoDeBase() const { return tipoDeBase_; }
    void SetTipoDeBase(const QString& v);
    int State() const { return state_; }
    void SetAppLlamadora(const AplicacionLlamadora& app) { app_ = app; }
    std::optional<AplicacionLlamadora> AppLlamadora() const { return app_; }
    QString AppUserLoggin() const { return appUserLoggin_; }
    void SetAppUserLoggin(const QString& v) { appUserLoggin_ = v; }

    // ---- kept error ----
    int ErrNumber() const { return err_.numero; }
    QString ErrDescription() const { return err_.descripcion; }
    QString ErrSource() const { return err_.origen; }
    QString ErrHelpFile() const { return err_.archivoAyuda; }
    int ErrHelpContext() const { return err_.contextoAyuda; }
    // The last operation failed and "raised" its kept error.
    bool ErrorLevantado() const { return levantado_; }

    // ---- opening, closing, server questions ----
    bool OpenDB(const QString& Titulo = QString(), bool CatalogoBases = false);
    void CloseDB();
    // The underlying Qt connection (invalid before the first OpenDB).
    QSqlDatabase ConexionActiva() const;
    QDateTime FechayHoraDelServidor();
    bool BasesDeDatos(QStringList& Bases);
    qint32 BaseDeDatosSize();
    QStringList Tablas(bool Views = false);
    bool ExisteTabla(const QString& Tabla);
    bool ExisteCampo(const QString& Tabla, const QString& Campo);
    bool HayRegistros(const QString& Tabla);

    // SQLite only: attaches another database file under a schema name, so
    // that its tables are reached as Esquema + "." + table (the external
    // tables' prefix). Other engines reach such tables natively: true, nothing done.
    bool AdjuntarBase(const QString& Archivo, const QString& Esquema);
    // A failure of something the connection needs beyond its statements (a
    // file of its own that cannot be made): shown and written to the error
    // log as the connection's own failures are, and raised.
    void ReportaFalla(const QString& Titulo, const QString& Descripcion, const QString& Sentencia = QString());

    // ---- recordsets, statements, transactions ----
    // True when the recordset holds at least one row (see "Failures" above).
    bool OpenRecordset(const QString& Sentencia, Recordset& Rst, int CursorType, int CursorLocation,
                       const QString& Titulo = QString());
    // The "asynchronous" forms run to their end before returning and then
    // process pending window events; the recordset form writes no trace.
    bool OpenRecordsetAsincronico(const QString& Sentencia, Recordset& Rst, int CursorType,
                                  int CursorLocation, const QString& Titulo = QString());
    void CloseRecordset(Recordset& RS);
    bool Execute(const QString& Sentencia, const QString& Titulo = QString(),
                 qint32* RegistrosAfectados = nullptr);
    bool ExecuteAsincronico(const QString& Sentencia, const QString& Titulo = QString(),
                            qint32* RegistrosAfectados = nullptr);
    // Execute of an insert that must not take a number twice: a repeat of the
    // number's key (clave), where the engine undid that statement alone, is no
    // failure (no box, nothing raised) and counts no row; any other repeated
    // key is. Sent at once, so that its count is known.
    bool ExecuteSinDuplicar(const QString& Sentencia, const QString& Titulo, qint32& RegistrosAfectados,
                            const ClaveNumero& clave);
    // 0 begin, 1 commit, 2 roll back.
    bool Transaction(int Action);
    // Writes the edited or added current row. A row changed by another
    // terminal since it was read gives the kept error -2147217864 without box
    // or log entry.
    bool UpdateRecordset(Recordset& RS, const QString& Titulo = QString());
    // A read that failed after its open (a row read as the position reached
    // it, a list's own stream): reported as a failed open is, and raised.
    // Titulo empty: the open's own title.
    void ReportaLecturaFallida(const QSqlError& Error, const QString& Sentencia, const QString& Titulo = QString());
    // Nothing to do: SetField on the recordset starts the edit.
    bool EditRecordset(Recordset& RS);
    qint32 RecordsetRecordCount(Recordset& Rst);
    // Nothing to refresh on the engines behind this class: does nothing.
    void RefreshJet();

    QString AutonumericoInsert(const QString& Campo) const;
    QString AutonumericoValue(const QString& Tabla, const QString& Campo) const;
    qint32 AutonumericoInsertado(const QString& Tabla, const QString& Campo);

    // ---- dialect and literals ----
    // ok (optional) is false when a rewritten call lacks its comma or closing
    // parenthesis; the text is then returned unchanged.
    QString CorrigeSQL(const QString& Sentencia, bool* ok = nullptr) const;
    QString Comillas(const QString& vData) const;
    QString Fecha(const QDateTime& vData) const;
    QString Fecha(double vData) const;          // OLE day number
    QString FechaHora(const QDateTime& vData) const;
    QString FechaHora(double vData) const;      // OLE day number with time
    QString FechaNow() const;
    QString FechaHoraNow() const;
    QString Concatenar(const QString& vData1, const QString& vData2,
                       const QString& vData3 = QString(), const QString& vData4 = QString()) const;
    static double Redondear(double Importe, int Decimales);

    // The LIKE rewrite to the file engine's "*" wildcard (DAO path only).
    QString CorrigeLike(const QString& Sentencia) const;
    static QString CorrigeUcase(const QString& Sentencia);

    // The statement exactly as it will reach the engine: CorrigeSQL (when
    // ConvertirSentencia is on) and then the forms of the engine behind it
    // (the SQLite forms for the file engine).
    QString SentenciaParaMotor(const QString& Sentencia, bool* ok = nullptr) const;

    // The connection string of the original's rules (before mapping onto the
    // Qt driver); with the password written as it is. For tests and the README.
    QString CadenaConexion(bool CatalogoBases = false) const;
    // The Qt driver this engine kind maps to.
    QString Driver() const;
    // The engine behind the connection (the one it was opened on while open).
    const MotorBase& Motor() const { return *motor_; }

private:
    using ErrorBd = ErrorMotor;

    // The process ends: every connection still open is closed while Qt's
    // drivers stand; later on no connection touches them.
    static void Cierre();

    void TrazaFinTransaccion(const QString& texto, bool conError);
    void DeshaceLote();
    // the asynchronous operations run without the command time-out
    void LimiteSentencia(bool quitar);

    // error report, log, trace
    void LimpiaError();
    void ReportaErrores(const QString& Titulo, const QString& Sentencia, const std::vector<ErrorBd>& errores);
    void MuestraError(const QString& Titulo, const ErrorBd& e);
    void GrabaLogErrores(const QString& Titulo, const ErrorBd& e, const QString& Sentencia);
    int EscribeLogErrores(const QString& Ruta, const QString& Cabecera, const QString& Titulo,
                          const ErrorBd& e, const QString& Sentencia);
    void GrabaTraza(const QString& Tipo, const QString& Texto, QString& Sello);
    void EscribeTraza(const QString& Ruta, const QString& Tipo, const QString& Texto, QString& Sello);
    AplicacionLlamadora Aplicacion() const;
    QString Enmascara(const QString& texto) const;
    void Levanta() { levantado_ = true; }

    // The one rule for a failed statement: true (after the pause) when it met
    // a lock that the bound (transcurrido ms spent of it) still lets it wait for; otherwise false and, inside
    // a transaction, the failure fails the transaction when nothing of it can
    // be trusted any more (see TransaccionFallida). retenida: the statement
    // was held back, so the caller went on believing it written.
    bool Reintenta(qint64 transcurrido, const std::vector<ErrorBd>& errores, bool retenida = false);
    // The transaction failed: the call fails at once with its first error.
    bool RepiteFallo();
    // Whether these failures mean the connection is gone (asked of the
    // engine object once the connection was opened); it is kept.
    bool Perdida(const std::vector<ErrorBd>& errores);
    // The opening held back failed when it travelled: the transaction fails
    // with that reason, as a statement of it would.
    void FallaApertura(const std::vector<ErrorBd>& errores);
    // The one way to the engine: every call to it takes the connection here.
    // Once the transaction failed it gives none (the call then fails with the
    // first error, without a box): nothing more is sent but the rollback.
    QSqlDatabase Sesion();
    // What a call that found no connection fails with.
    ErrorBd ErrorSinSesion() const;
    // The rollback of a failed transaction, the one thing still sent; nothing
    // when the connection is gone.
    void Deshace(QSqlDatabase& db);
    // The transaction as the engine's rules see it.
    TransaccionMotor EstadoTransaccion() const;
    // How long one operation waits for another terminal's lock, tries and pauses together.
    qint64 LimiteEspera() const;
    // The program's own bound of a wait for the server's answer to one call
    // (the command time-out in force and the margin, however many statements
    // the call carries); 0 none. Vigila watches it on db's link from now
    // while what it returns lives: every wait on the server goes through it.
    qint64 EsperaRespuesta() const;
    // A loss met by the round trip that carried the commit: whether the server may have committed.
    void MarcaConfirmacion(const std::vector<ErrorBd>& errores, bool antesDeConfirmar);
    std::vector<ErrorBd> ErroresDe(const QSqlError& e) const;
    // What the engine says of a statement on a closed connection.
    ErrorBd ErrorCerrado() const;
    // titulo: the open's title, under which a row that fails later on is reported.
    bool AbrirInterno(const QString& sql, Recordset& Rst, int CursorType, std::vector<ErrorBd>& errores,
                      const QString& titulo, QSqlQuery* preparada = nullptr,
                      const std::vector<QVariant>* valores = nullptr);
    // Runs a statement through a kept compiled one on SQLite: 1 done, 0 failed
    // (reported), -1 not a statement for that (run it as before).
    int Reutilizada(const QString& Sentencia, const QString& titulo, Recordset* Rst, int CursorType,
                    qint32& afectados);
    bool EjecutarInterno(const QString& sql, bool contar, qint32& afectados, std::vector<ErrorBd>& errores);
    // Runs one attempt on the engine's form s of a statement (valida false: the
    // statement could not be turned), retrying while a lock holds it back;
    // traces it and reports a failure.
    // tolerada: the number's key whose repeat the statement lets pass.
    bool Intenta(const QString& titulo, const QString& original, const QString& s, bool valida, bool traza,
                 QString& sello, const std::function<bool(std::vector<ErrorBd>&)>& intento,
                 const ClaveNumero* tolerada = nullptr);
    // These failures are the repeat of the number's key the statement lets pass.
    bool RepetidaAdmitida(const std::vector<ErrorBd>& errores, const ClaveNumero* tolerada);
    bool Ejecuta(const QString& Sentencia, const QString& Titulo, qint32* RegistrosAfectados,
                 const ClaveNumero* tolerada);
    bool EsSqlite() const;
    // The engine object stands for the kind now set.
    bool MotorVigente() const;
    // PostgreSQL inside a transaction: statements carry the move of the save point.
    bool ConPuntoGuardado() const;
    // PostgreSQL, a transaction opened while writes were grouped: its
    // statements carry no save point (a failed one dooms the transaction).
    bool SinPuntos() const;
    // Undoes the statement that just failed (with these errors) inside a
    // PostgreSQL transaction; nothing on a connection that is gone.
    void VuelveAlPunto(const std::vector<ErrorBd>& errores);
    void TerminaTransaccion();
    bool Agrupando() const;
    // Sends the held-back statements, then `final` when given (a read whose
    // rows go to Rst, or a statement whose row count goes to afectados), then
    // the commit when asked, in one round trip; lock conflicts are waited for.
    bool EnviaLote(const QString* final, const QString& tituloFinal, const QString& originalFinal, Recordset* Rst,
                   int CursorType, qint32* afectados, bool confirmar, const ClaveNumero* tolerada = nullptr);
    struct Pendiente;
    bool EnviaLoteMysql(std::vector<Pendiente>& lote, size_t diferidas, bool hayFinal, Recordset* Rst, int CursorType,
                        qint32* afectados, bool confirmar, const ClaveNumero* tolerada);
    bool EnviaLoteSqlite(std::vector<Pendiente>& lote, size_t diferidas, bool hayFinal, Recordset* Rst, int CursorType,
                         qint32* afectados, bool confirmar);
    const QString& TipoMayus() const { return tipoMayus_; }
    // The translation's rules this engine applies (a set of bits), worked out
    // when the kind or version changes; and whether a text may need one.
    unsigned reglas_ = 0;
    void CalculaReglas();
    bool HayQueCorregir(QStringView texto) const;
    // CorrigeSQL on a text whose literals are protected; ok false as CorrigeSQL.
    QString CorrigeProtegido(const QString& texto, bool& ok) const;
    // The engine's form of each statement shape already translated.
    struct Formas;
    std::unique_ptr<Formas> formas_;
    // Reads still open on a kept SQLite statement or reading rows as asked:
    // their rows are read out before the next operation of the connection.
    std::vector<std::weak_ptr<Recordset::Datos>> lecturasAbiertas_;
    bool diarioAnticipado_ = false;   // the SQLite file was opened with its write-ahead log
    void LeeLecturasAbiertas();
    double NumeroVersion() const;

    // settings
    bool trazaDelete_ = false, trazaUpdate_ = false, trazaInsert_ = false, trazaSelect_ = false,
         trazaTransaccion_ = false;
    QString directorioEmpresa_, nmod_, pais_;
    int longitudSucursal_ = 4;
    int tipoDeCursor_ = 3;
    int comandoTimeOut_ = 120;
    int coneccionTimeOut_ = 60;
    QString versionBaseDeDatos_;
    std::optional<bool> cadenasEstandar_;
    QString versionServidor_;
    bool convertirSentencia_ = true;
    QString entrecomilladorFecha_ = QStringLiteral("#");
    int ubicacionCursor_ = 2;
    QString formatoFecha_ = QStringLiteral("MM/DD/YYYY");
    QString deleteFrom_ = QStringLiteral("DELETE * FROM");
    QString userName_, computerName_, dbnTerceros_;
    QString concatenacion_ = QStringLiteral("&");
    QString wildCard_ = QStringLiteral("%");
    bool transacciones_ = true;
    bool talle_ = false;
    bool transaccionEnCurso_ = false;
    int profundidad_ = 0;
    quint64 numeroTransaccion_ = 0;
    static inline quint64 ultimaTransaccion_ = 0;
    bool paraDeshacer_ = false;
    std::optional<ErrorBd> fallo_;   // the first error of a failed transaction
    bool agrupaEscrituras_ = false;
    struct Pendiente {
        QString titulo, original, texto;
    };
    std::vector<Pendiente> pendientes_;
    bool comienzoPendiente_ = false;
    bool falloRetenida_ = false;
    qint64 limiteComandoMs_ = 0;   // the server's statement limit in force; 0 none
    bool conPuntos_ = true;   // the open transaction has the statements' save point
    qint64 viajes_ = 0;
    QString provider_ = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    QString dataSource_;
    bool sspi_ = false;
    bool ocupadoAbriendoRS_ = false, ocupadoEjecutando_ = false;
    QString initialCatalog_;
    int modo_ = 16;
    QString userID_ = QStringLiteral("Admin");
    QString password_;
    QString connectionString_, connectionStringADO_, systemMdw_;
    int engine_ = 0;
    QString archivoDeLog_, nombre_;
    bool mostrarErrores_ = true;
    bool claseServidora_ = false;
    QString tipoDeBase_ = QStringLiteral("Access");
    QString tipoMayus_ = QStringLiteral("ACCESS");
    int state_ = 0;
    std::optional<AplicacionLlamadora> app_;
    QString appUserLoggin_ = QStringLiteral("DOVOZ");

    ErrorBd err_;
    bool levantado_ = false;
    QString nombreConexion_;   // the QSqlDatabase connection name
    std::unique_ptr<MotorBase> motor_;   // the engine behind the connection
    bool rechazada_ = false;   // this operation found the session closed by a failed transaction
    bool perdida_ = false;     // the transaction failed because the connection is gone
    bool conexionPerdida_ = false;   // the session is gone: see ConexionPerdida
    bool finDePrograma_ = false;
    bool confirmacionIncierta_ = false;
    // the program shut the link of a wait that ran past its bound
    mutable std::atomic<bool> sinRespuesta_{false};
    // while the object lives: what it handed out (a read's bound of its waits) knows it is gone
    std::shared_ptr<const bool> vida_ = std::make_shared<const bool>(true);
    // A lost connection's failures, when the program itself shut the link:
    // they say the server did not answer.
    void SinRespuesta(std::vector<ErrorBd>& errores) const;
    // The program's bound of one wait on db, from now while the object lives
    // (see Puerta, the only one that arms it).
    Plazo Vigila(const QSqlDatabase& db, qint64 ademasMs = 0) const;
    // The driver's options of an opening of db: its time-outs (see AbrePorPuerta).
    QString OpcionesApertura(const QSqlDatabase& db) const;
    // The bound fired: the connection is gone, and the limit applied is kept for the box.
    bool Cortada(const Plazo& plazo);
    QStringList SinTablas(const QString& titulo);
    // The bound of the last wait the program cut, in ms (0 none since the opening).
    qint64 cortadoMs_ = 0;
    std::unique_ptr<SentenciasPreparadas::Cache> preparadas_;
};
