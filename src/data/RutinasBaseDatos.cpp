/*
 * Stands between the program and its database connections: it opens recordsets, runs statements
 * and transaction commands, writes rows, and turns a failure into a box and, in many cases, an
 * offer to mail it. Reads and statements go through AbrirComun and EjecutarComun, which share the
 * same error text and reporting. A failed statement or row update returns false, while a failed
 * read or transaction command normally closes the connections and ends the process. The overloads
 * taking a shared pointer check it for null and forward to those taking a reference. The rest
 * adjusts ranges, compares clocks, names the computer and user, and attaches a database file.
 */
#include "data/RutinasBaseDatos.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "platform/Proceso.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace RutinasBaseDatos {

// The routine that sends the error mail. While it is unset, EnviaErrorPorMail returns before
// asking the user anything.
EnviadorMail FRMMailMAPISend;

namespace {

using namespace Interfaz;
namespace CI = ConstantesInicio;

const QString kCrLf = QStringLiteral("\r\n");
// The two numbers of a row changed by another terminal since it was read.
constexpr int kCambioConcurrenteAdo = -2147217864;
constexpr int kCambioConcurrenteDao = 3197;

// Callers alive that check every step of their transactions.
int lecturasEnTransaccion = 0;

// In this mode statements go out with conversion switched off, and a failure is handed back to the
// caller with no mail and no end of the run.
bool EnModoConsulta() { return RutinasGenerales::ModoConsulta == QLatin1String("ConsultaSQL"); }

// The text of a failure as every wrapper shows and mails it.
QString TextoError(const clsConexion& con)
{
    QString t = con.ErrDescription() + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(con.ErrNumber()) +
                kCrLf + kCrLf;
    // Source and help details are added only when the connection does not box its own errors, that
    // is, when this text is the one the user will see.
    if (!con.MostrarErrores()) {
        t += QStringLiteral("(Origen: ") + con.ErrSource() + QLatin1Char(')') + kCrLf;
        if (!con.ErrHelpFile().isEmpty()) {
            t += QStringLiteral("(Archivo de Ayuda: ") + con.ErrHelpFile() + QLatin1Char(')') + kCrLf;
            t += QStringLiteral("(Contexto de Ayuda: ") + QString::number(con.ErrHelpContext()) + QLatin1Char(')') + kCrLf;
        }
    }
    return t;
}

// Boxes the error when the connection did not box it itself (at the
// program's end a lost connection is no box).
void MuestraSiCorresponde(const clsConexion& con, const QString& texto, const QString& titulo)
{
    if (con.MostrarErrores() || (con.ConexionPerdida() && con.FinDePrograma())) return;
    MsgBox(texto, vbCritical, titulo);
    DoEvents();
}

// The end of the run on a failed read or transaction command.
[[noreturn]] void CaminoFatal(bool claseServidora, const QString& titulo, const QString& texto)
{
    // The mail is offered while the connections are still open, as nothing after Terminar runs. A
    // server-class connection ends the run without the offer.
    if (!claseServidora) EnviaErrorPorMail(titulo, texto);
    CI::CierraConexiones();
    Proceso::Terminar(1);
}

// The same for a failure of the connection: one that is gone takes the
// lost connection's end instead (its box, no error mail, no status 1), and
// at the program's end none: then it returns.
void CaminoFatal(clsConexion& con, const QString& titulo, const QString& texto)
{
    if (con.ConexionPerdida()) return con.FinConexionPerdida();
    CaminoFatal(con.ClaseServidora(), titulo, texto);
}

// A wrapper called without a connection: the caller's fault, reported as a failure.
QString TextoSinConexion()
{
    return QStringLiteral("No hay conexión con la base de datos.") + kCrLf + kCrLf;
}

// The common path of the reads. The result is what the open returned, but a raised error is judged
// apart from it: a false without an error goes straight back to the caller, with no box and no end
// of the run.
bool AbrirComun(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor, clsConexion& con,
                const QString& titulo, bool asincronico)
{
    const bool consulta = EnModoConsulta();
    // Conversion is set back to true on each way out that returns, not to its former value, so
    // true is the state expected between calls.
    if (consulta) con.SetConvertirSentencia(false);
    const bool hay = asincronico ? con.OpenRecordsetAsincronico(sql, rs, tipoCursor, ubicacionCursor, QString())
                                 : con.OpenRecordset(sql, rs, tipoCursor, ubicacionCursor, QString());
    if (!con.ErrorLevantado()) {
        con.SetConvertirSentencia(true);
        return hay;
    }
    const QString texto = TextoError(con);
    MuestraSiCorresponde(con, texto, titulo);
    // A held-back write sent with the read failed (another terminal's lock): the
    // read never ran, and the failure is the write's, as when a write fails on
    // its own. The transaction can no longer be committed; the caller rolls it back.
    if (consulta || con.FalloRetenida() || LecturaFallidaDevuelta(con)) {
        // Query mode, a server-class connection and a lost connection get no mail; the box, where
        // one is due, has been shown by now.
        if (!consulta && !con.ClaseServidora() && !con.ConexionPerdida()) EnviaErrorPorMail(QStringLiteral("Execute"), texto);
        con.SetConvertirSentencia(true);
        return false;
    }
    CaminoFatal(con, titulo, texto);
    // Reached only when CaminoFatal returned, which happens for a lost connection at the program's
    // end. The caller then gets a plain false and must cope with a recordset that was not opened.
    con.SetConvertirSentencia(true);
    return false;
}

bool EjecutarComun(const QString& sql, clsConexion& con, const QString& titulo, qint32* afectados,
                   const QString& tituloMail, const ClaveNumero* tolerada = nullptr)
{
    const bool consulta = EnModoConsulta();
    if (consulta) con.SetConvertirSentencia(false);
    // With a tolerated key the row count is dereferenced, so afectados must not be null then;
    // without one it may be, as Ejecutar does.
    bool ok = tolerada ? con.ExecuteSinDuplicar(sql, titulo, *afectados, *tolerada) : con.Execute(sql, titulo, afectados);
    // Either sign of failure counts: a false result, or an error left raised on the connection
    // although the call returned true.
    if (!ok || con.ErrorLevantado()) {
        ok = false;
        const QString texto = TextoError(con);
        MuestraSiCorresponde(con, texto, titulo);
        if (!consulta && !con.ClaseServidora() && !con.ConexionPerdida()) EnviaErrorPorMail(tituloMail, texto);
    }
    con.SetConvertirSentencia(true);
    return ok;
}

// The program as the error mail names it: the connections' calling
// application when the start-up gave one, else this process.
AplicacionLlamadora Programa()
{
    if (CI::ConexionGestion && CI::ConexionGestion->AppLlamadora()) return *CI::ConexionGestion->AppLlamadora();
    return AplicacionDelProceso();
}

// Minutes counted from a fixed day, for counting minute boundaries.
qint64 Minutos(const QDateTime& dt)
{
    // Seconds are dropped, so 10:00:59 and 10:01:00 lie one minute apart while 10:01:00 and
    // 10:01:59 lie none apart. The Julian day number keeps differences right across midnight.
    return dt.date().toJulianDay() * 1440 + dt.time().hour() * 60 + dt.time().minute();
}

} // namespace

// ---------------------------------------------------------------- reads

bool AbrirRecordset(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor, clsConexion& con)
{
    return AbrirComun(rs, sql, tipoCursor, ubicacionCursor, con, QStringLiteral("Abrir Recordset"), false);
}

// The engine is told from the start of the configured TipoBaseDatos, not from con, and the
// comparison is case-sensitive. For the two engines below, the caller's cursor location is
// replaced.
bool AbrirRecordsetBookmark(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor, clsConexion& con)
{
    // these engines keep bookmarks only on client-side cursors
    if (Vb::Left(CI::TipoBaseDatos, 6) == QLatin1String("ORACLE") ||
        Vb::Left(CI::TipoBaseDatos, 5) == QLatin1String("MYSQL"))
        ubicacionCursor = 3;
    return AbrirComun(rs, sql, tipoCursor, ubicacionCursor, con, QStringLiteral("Abrir Recordset Bookmark"), false);
}

bool AbrirRecordsetAsincronico(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                               clsConexion& con)
{
    return AbrirComun(rs, sql, tipoCursor, ubicacionCursor, con, QStringLiteral("Abrir Recordset Asincronico"), true);
}

// ---------------------------------------------------------------- statements

bool Ejecutar(const QString& sql, clsConexion& con, const QString& titulo)
{
    return EjecutarComun(sql, con, titulo, nullptr, QStringLiteral("Execute"));
}

bool EjecutarCR(const QString& sql, clsConexion& con, const QString& titulo, qint32& registrosAfectados)
{
    // Zeroed before the call, so a failure does not leave the count of an earlier statement in the
    // caller's variable.
    registrosAfectados = 0;
    return EjecutarComun(sql, con, titulo, &registrosAfectados, QStringLiteral("ExecuteCR"));
}

bool InsertarSinDuplicar(const QString& alta, clsConexion& con, const QString& titulo, qint32& filas,
                         const ClaveNumero& clave)
{
    filas = 0;
    // a clause that turns the insert into nothing on that key alone; else the engine's failure decides
    const QString cola = con.State() == 1 ? con.Motor().AnteNumeroTomado(clave) : QString();
    // On this route a taken number is no error: the statement succeeds and inserts nothing. The
    // caller therefore has to look at filas as well as at the result. A connection that is not
    // open gives no clause and takes the route below.
    if (!cola.isEmpty()) return EjecutarComun(alta + cola, con, titulo, &filas, QStringLiteral("ExecuteCR"));
    return EjecutarComun(alta, con, titulo, &filas, QStringLiteral("ExecuteCR"), &clave);
}

// ---------------------------------------------------------------- transactions

void Transaccion(clsConexion& con, const QString& operacion, bool forzada)
{
    // The connection's own setting is saved here and put back on the failure path as well as on
    // the normal one, because the command below needs it switched on.
    const bool antes = con.Transacciones();
    const QString letra = operacion.toUpper();
    bool fallo = false;
    if (CI::UsaTransacciones || forzada) {
        con.SetTransacciones(true);
        // B, C and R in either case map to 0, 1 and 2. Any other letter stays at -1: no command is
        // sent and no failure is raised, yet the refresh further down still runs.
        int accion = -1;
        if (letra == QLatin1String("B")) accion = 0;
        else if (letra == QLatin1String("C")) accion = 1;
        else if (letra == QLatin1String("R")) accion = 2;
        if (accion >= 0) fallo = !con.Transaction(accion) || con.ErrorLevantado();
    }
    if (fallo) {
        const QString texto = TextoError(con);
        // Put back before the box and the fatal path, since the latter may not return.
        con.SetTransacciones(antes);
        MuestraSiCorresponde(con, texto, QStringLiteral("Transaccion"));
        CaminoFatal(con, QStringLiteral("Transaccion"), texto);
        return;
    }
    // After anything but a begin, both this connection and the global data connection are
    // refreshed. This also happens when transactions are switched off and no command was sent.
    if (letra != QLatin1String("B")) {
        RefrescaCacheJet(con);
        DoEvents();
        if (CI::ConexionGestionDatos) RefrescaCacheJet(*CI::ConexionGestionDatos);
        DoEvents();
    }
    con.SetTransacciones(antes);
}

// Commits like Transaccion with "C", but hands a failure back instead of ending the run, so the
// caller can still react. It sends the commit whatever UsaTransacciones says, offers no mail and
// refreshes no cache.
bool Confirmar(clsConexion& con)
{
    const bool antes = con.Transacciones();
    con.SetTransacciones(true);
    const bool ok = con.Transaction(1) && !con.ErrorLevantado();
    con.SetTransacciones(antes);
    if (!ok) MuestraSiCorresponde(con, TextoError(con), QStringLiteral("Transaccion"));
    return ok;
}

// A counter, not a flag, so that scopes can nest: with two alive, the end of the inner one leaves
// 1 and reads are still handed back. It is shared by all connections.
LecturasEnTransaccion::LecturasEnTransaccion() { ++lecturasEnTransaccion; }
LecturasEnTransaccion::~LecturasEnTransaccion() { --lecturasEnTransaccion; }

bool LecturaFallidaDevuelta(const clsConexion& con)
{
    // A caller that checks its steps gets a failed read back only while its connection has a
    // transaction running or has been lost. Otherwise, even inside such a scope, the read takes
    // the fatal path.
    return lecturasEnTransaccion > 0 && (con.TransaccionEnCurso() || con.ConexionPerdida());
}

// ---------------------------------------------------------------- opening and closing

bool AbrirBase(clsConexion& con, const QString& proveedor, const QString& servidor, const QString& archivo,
               const QString& usuario, const QString& clave, const QString& cadenaConexion, const QString& titulo,
               const QString& systemMdw, bool sspi)
{
    // All settings are assigned before OpenDB, including empty ones, so nothing from an earlier
    // use of the same connection object remains.
    RelojArena(true);
    con.SetProvider(proveedor);
    con.SetDataSource(servidor);
    con.SetInitialCatalog(archivo);
    con.SetUserID(usuario);
    con.SetPassword(clave);
    con.SetSSPI(sspi);
    con.SetConnectionString(cadenaConexion);
    con.SetSystemMdw(systemMdw);
    const bool ok = con.OpenDB(titulo, false) && !con.ErrorLevantado();
    // Switched off before the result is examined, so that neither the error box nor the mail
    // question comes up with it still on.
    RelojArena(false);
    if (ok) return true;
    const QString texto = TextoError(con);
    MuestraSiCorresponde(con, texto, titulo);
    // A lost connection does not hold back the mail here, unlike in the statement wrappers; only a
    // server-class connection does.
    if (!con.ClaseServidora()) EnviaErrorPorMail(QStringLiteral("Abrir base de datos"), texto);
    return false;
}

// Opens the server itself rather than one database: the catalogue and the system file are emptied
// and OpenDB gets true as its second argument. A failure is boxed but not mailed.
bool AbrirServidor(clsConexion& con, const QString& proveedor, const QString& servidor, const QString& usuario,
                   const QString& clave, const QString& cadenaConexion, const QString& titulo, bool sspi)
{
    RelojArena(true);
    con.SetProvider(proveedor);
    con.SetDataSource(servidor);
    con.SetInitialCatalog(QString());
    con.SetUserID(usuario);
    con.SetPassword(clave);
    con.SetSSPI(sspi);
    con.SetConnectionString(cadenaConexion);
    con.SetSystemMdw(QString());
    const bool ok = con.OpenDB(titulo, true) && !con.ErrorLevantado();
    RelojArena(false);
    if (ok) return true;
    MuestraSiCorresponde(con, TextoError(con), titulo);
    return false;
}

void CerrarBase(clsConexion& con) { con.CloseDB(); }

// ---------------------------------------------------------------- row update

bool ActualizarRecordset(Recordset& rs, bool avisar, QString& titulo, clsConexion& con)
{
    // The title is passed by reference, so the caller's blank title is replaced too and can be
    // used for its own later messages.
    if (Vb::Trim(titulo).isEmpty()) titulo = QStringLiteral("Error en la grabación");
    bool ok = con.UpdateRecordset(rs, titulo);
    if (ok && !con.ErrorLevantado()) return true;
    const int numero = con.ErrNumber();
    // Another terminal's change is an expected outcome, not a program error: no mail is offered,
    // and the notice appears only if avisar is set and the connection does not box errors itself.
    if (numero == kCambioConcurrenteAdo || numero == kCambioConcurrenteDao) {
        if (!con.MostrarErrores() && avisar) {
            MsgBox(QStringLiteral("Los datos han sido cambiados por otra terminal. Oprima ACEPTAR para volver a intentar."),
                   vbInformation, titulo);
            DoEvents();
        }
    } else {
        const QString texto = TextoError(con);
        MuestraSiCorresponde(con, texto, titulo);
        if (!con.ClaseServidora() && !con.ConexionPerdida()) EnviaErrorPorMail(QStringLiteral("Graba"), texto);
    }
    // Runs after each kind of failure and drops the pending values. A caller that tries again must
    // first set its fields, or call AddNew, once more.
    rs.CancelUpdate();
    return false;
}

// ---------------------------------------------------------------- error mail

void EnviaErrorPorMail(const QString& titulo, const QString& textoError)
{
    // The address setting doubles as a switch: the word NULL, in any case, turns the mail off
    // altogether.
    if (RutinasGenerales::MailErrores.toUpper() == QLatin1String("NULL")) return;
    // without the mail library there is nothing to offer
    if (!FRMMailMAPISend) return;
    const AplicacionLlamadora app = Programa();
    const QString asunto = QStringLiteral("Error ") + app.EXEName + QLatin1Char(' ') + titulo;
    const QString sistema = CI::TituloSistema.isEmpty() ? QCoreApplication::applicationName() : CI::TituloSistema;
    const QString cuerpo = QStringLiteral("Empresa: ") + Vb::Trim(Types::ParametrosEmpresa.NombreEmpresa) + kCrLf +
                           QStringLiteral("Sistema: ") + sistema + kCrLf + QStringLiteral("Versión: ") +
                           QString::number(app.Major) + QLatin1Char('.') + QString::number(app.Minor) +
                           QLatin1Char('.') + QString::number(app.Revision) + kCrLf + kCrLf + textoError;
    const QString pregunta = RutinasGenerales::PreguntaMailErrores.isEmpty()
                                 ? QStringLiteral("Desea enviar el error por e-mail?")
                                 : RutinasGenerales::PreguntaMailErrores;
    if (MsgBox(pregunta, vbYesNo | vbQuestion, QStringLiteral("Enviar el error por E-Mail")) == vbYes) {
        RelojArena(true);
        QString resultado;
        DoEvents();
        // the sender takes the passwords out of the settings file before it leaves
        const QString adjuntos = CI::CarpetaEmpresa + CI::ArchivoLog + QLatin1Char(';') + CI::CarpetaEmpresa +
                                 CI::ArchivoIniBase;
        // The attachments are the log and the settings file, joined by a semicolon. Whatever the
        // sender leaves in resultado is shown to the user, whether the mail went out or not.
        FRMMailMAPISend(RutinasGenerales::MailErrores, asunto, cuerpo, false, resultado, adjuntos);
        RelojArena(false);
        MsgBox(resultado, vbInformation, QStringLiteral("Envío de correo"));
        DoEvents();
    }
    DoEvents();
}

// ---------------------------------------------------------------- server clock and names

QDateTime ControlaFechaServidor(clsConexion& con, bool avisar)
{
    const QDateTime servidor = con.FechayHoraDelServidor();
    // Without a valid server time the local clock is returned and no warning is given.
    if (!servidor.isValid()) return QDateTime::currentDateTime();
    const QDateTime local = QDateTime::currentDateTime();
    // The limit counts minute boundaries, not elapsed time: 10:00:59 against 10:03:00 differs by 3
    // and warns, while 10:00:00 against 10:02:59 differs by 2 and does not. The server's time is
    // returned either way.
    if (std::llabs(Minutos(servidor) - Minutos(local)) > 2 && avisar) {
        const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
        MsgBox(QStringLiteral("La fecha y hora de esta computadora, ") + local.toString(formato) +
                   QStringLiteral(", NO esta sincronizada con la Fecha y hora del Servidor, ") +
                   servidor.toString(formato) + QLatin1Char('.'),
               vbCritical, QStringLiteral("Sincronización con la Fecha del Servidor"));
        DoEvents();
    }
    return servidor;
}

QString NombreClienteTerminal()
{
    // No terminal-services sessions here: the workstation is the computer itself.
    return QString();
}

// The result is never empty: the terminal name comes first, then the host name, then a fixed word.
QString NombreComputadora()
{
    QString n = Vb::Trim(NombreClienteTerminal());
    if (n.isEmpty()) n = Vb::Trim(QSysInfo::machineHostName());
    return n.isEmpty() ? QStringLiteral("Desconocida") : n;
}

QString UsuarioWindows()
{
    QString n;
    // Looks up the effective user, not the one who started the process. The USER variable, which
    // anyone can set, serves only when the lookup gives no name.
    if (const passwd* pw = getpwuid(geteuid())) n = QString::fromLocal8Bit(pw->pw_name);
    if (n.isEmpty()) n = qEnvironmentVariable("USER");
    n = Vb::Trim(n);
    return n.isEmpty() ? QStringLiteral("Desconocido") : n;
}

// ---------------------------------------------------------------- small utilities

QString CorrigeSQLGestion(const QString& sql)
{
    return CI::ConexionGestion ? CI::ConexionGestion->CorrigeSQL(sql) : sql;
}

// A failed check counts as a missing table, without box or mail, so false does not prove that the
// table is absent. HayRegistrosSinError works the same way.
bool ExisteTablaSinError(clsConexion& con, const QString& tabla)
{
    const bool r = con.ExisteTabla(tabla);
    return r && !con.ErrorLevantado();
}

bool HayRegistrosSinError(clsConexion& con, const QString& tabla)
{
    const bool r = con.HayRegistros(tabla);
    return r && !con.ErrorLevantado();
}

qint32 CantidadRegistrosProgreso(clsConexion& con, Recordset& rs)
{
    const qint32 n = con.RecordsetRecordCount(rs);
    // An empty or unknown count becomes 100, so a progress total is never zero or negative; a
    // count of 1 stays 1.
    return n <= 0 ? 100 : n;
}

void AjustaRango(const QString& columna, const QString& tabla, QString& desde, QString& hasta, clsConexion& con)
{
    // Built once, before either limit changes, so that both queries below look at the range the
    // caller asked for.
    const QString rango = ArmaRango(columna, desde, hasta, QString());
    auto extremo = [&](const QString& funcion, const QString& alias) {
        QString valor;
        Recordset rs;
        if (AbrirRecordset(rs,
                           QStringLiteral("SELECT ") + funcion + QLatin1Char('(') + columna + QStringLiteral(") AS ") +
                               alias + QStringLiteral(" FROM ") + tabla + QLatin1Char(' ') + rango,
                           CI::TipoCursorGestion, CI::UbicacionCursorGestion, con))
            valor = Vb::Trim(rs.Texto(alias));
        // Reached after a failed open too, when that open returned instead of ending the run.
        con.CloseRecordset(rs);
        return valor;
    };
    const QString minimo = extremo(QStringLiteral("MIN"), QStringLiteral("DESDE"));
    const QString maximo = extremo(QStringLiteral("MAX"), QStringLiteral("HASTA"));
    // Limits only move inwards, and they are compared as text: "A" to "ZZZ" with codes from "C010"
    // to "M200" becomes "C010" to "M200", but "10" sorts before "9". With no rows both extremes
    // are empty: desde stays, as an empty text is never greater, and hasta needs the explicit test
    // or it would be blanked.
    if (QString::compare(minimo, desde) > 0) desde = minimo;
    if (!maximo.isEmpty() && QString::compare(maximo, hasta) < 0) hasta = maximo;
}

void RefrescaCacheJet(clsConexion& con) { con.RefreshJet(); }

void PermitirLongitudCero(clsConexion&, const QString&, const QString&, bool) {}

QString AutonumericoInsert(const QString& campo)
{
    return CI::ConexionGestion ? CI::ConexionGestion->AutonumericoInsert(campo) : QString();
}

QString AutonumericoValue(const QString& tabla, const QString& campo)
{
    return CI::ConexionGestion ? CI::ConexionGestion->AutonumericoValue(tabla, campo) : QString();
}

// ---------------------------------------------------------------- global connection pointers

namespace {
// Never returns, which is what lets its callers dereference the pointer right after their null
// test. It passes false for the server class, so the mail is offered before the end.
[[noreturn]] void LecturaSinConexion(const QString& titulo)
{
    const QString texto = TextoSinConexion();
    MsgBox(texto, vbCritical, titulo);
    DoEvents();
    CaminoFatal(false, titulo, texto);
}
} // namespace

bool AbrirRecordset(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                    const std::shared_ptr<clsConexion>& con)
{
    if (!con) LecturaSinConexion(QStringLiteral("Abrir Recordset"));
    return AbrirRecordset(rs, sql, tipoCursor, ubicacionCursor, *con);
}

bool AbrirGestion(Recordset& rs, const QString& sql)
{
    using namespace ConstantesInicio;
    return AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

bool AbrirRecordsetBookmark(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                            const std::shared_ptr<clsConexion>& con)
{
    if (!con) LecturaSinConexion(QStringLiteral("Abrir Recordset Bookmark"));
    return AbrirRecordsetBookmark(rs, sql, tipoCursor, ubicacionCursor, *con);
}

bool AbrirRecordsetAsincronico(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                               const std::shared_ptr<clsConexion>& con)
{
    if (!con) LecturaSinConexion(QStringLiteral("Abrir Recordset Asincronico"));
    return AbrirRecordsetAsincronico(rs, sql, tipoCursor, ubicacionCursor, *con);
}

bool Ejecutar(const QString& sql, const std::shared_ptr<clsConexion>& con, const QString& titulo)
{
    // A statement without a connection is reported and returns false, and the program goes on; a
    // read without one ends the run.
    if (con) return Ejecutar(sql, *con, titulo);
    MsgBox(TextoSinConexion(), vbCritical, titulo);
    DoEvents();
    return false;
}

bool EjecutarCR(const QString& sql, const std::shared_ptr<clsConexion>& con, const QString& titulo,
                qint32& registrosAfectados)
{
    if (con) return EjecutarCR(sql, *con, titulo, registrosAfectados);
    registrosAfectados = 0;
    MsgBox(TextoSinConexion(), vbCritical, titulo);
    DoEvents();
    return false;
}

bool InsertarSinDuplicar(const QString& alta, const std::shared_ptr<clsConexion>& con, const QString& titulo,
                         qint32& filas, const ClaveNumero& clave)
{
    if (con) return InsertarSinDuplicar(alta, *con, titulo, filas, clave);
    filas = 0;
    MsgBox(TextoSinConexion(), vbCritical, titulo);
    DoEvents();
    return false;
}

void Transaccion(const std::shared_ptr<clsConexion>& con, const QString& operacion, bool forzada)
{
    if (!con) LecturaSinConexion(QStringLiteral("Transaccion"));
    Transaccion(*con, operacion, forzada);
}

bool ActualizarRecordset(Recordset& rs, bool avisar, QString& titulo, const std::shared_ptr<clsConexion>& con)
{
    if (con) return ActualizarRecordset(rs, avisar, titulo, *con);
    if (Vb::Trim(titulo).isEmpty()) titulo = QStringLiteral("Error en la grabación");
    MsgBox(TextoSinConexion(), vbCritical, titulo);
    DoEvents();
    // The pending edit is dropped here as well, so a failure leaves the recordset in the same
    // state with or without a connection.
    rs.CancelUpdate();
    return false;
}

void CerrarBase(const std::shared_ptr<clsConexion>& con)
{
    // A null pointer is skipped, which CierraConexiones relies on for connections that were never
    // set up.
    if (con) CerrarBase(*con);
}

} // namespace RutinasBaseDatos

namespace ConstantesInicio {

void CierraConexiones()
{
    // The braced list holds copies of the shared pointers, so each connection object stays alive
    // through the loop. The globals themselves are not reset here.
    for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
        RutinasBaseDatos::CerrarBase(c);
}

} // namespace ConstantesInicio

namespace RutinasBaseDatos {

bool AdjuntaBaseTerceros(clsConexion& con, const QString& carpeta)
{
    // True means that nothing stands in the way, not that something was attached: engines that are
    // not a file, and an empty schema name, need no attaching.
    if (!Dialecto::EsArchivo(con.TipoDeBase())) return true;
    QString esquema = con.DBNTerceros().trimmed();
    // The setting may carry the dot used in front of table names: "terceros." gives the schema
    // "terceros".
    if (esquema.endsWith(QLatin1Char('.'))) esquema.chop(1);
    if (esquema.isEmpty()) return true;
    QSqlQuery q(con.ConexionActiva());
    // Column 1 of this SQLite list is the schema name. A schema already attached ends the work, so
    // repeated calls do no harm; SQLite refuses a second attachment under a name in use. If the
    // list cannot be read, the attachment is tried anyway.
    if (q.exec(QStringLiteral("PRAGMA database_list")))
        while (q.next())
            if (q.value(1).toString().compare(esquema, Qt::CaseInsensitive) == 0) return true;
    // The folder is joined without a separator and must bring its own: "/datos/" with "terceros"
    // gives "/datos/terceros.db".
    return con.AdjuntarBase(carpeta + esquema + QStringLiteral(".db"), esquema);
}

} // namespace RutinasBaseDatos
