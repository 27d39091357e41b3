#pragma once
// The data-access wrappers: every reader and writer goes through them, and
// they add the one error policy of the program:
// - a failed read (recordset open) or transaction command is reported, the
//   error mail is offered, every connection is closed and the process ends
//   (through Proceso::Terminar);
// - a failed statement or row update is reported and returns false, so that
//   the caller can roll its transaction back;
// - while the stored-query tool runs (ModoConsulta "ConsultaSQL") statements
//   run untranslated and a failed read returns false.
// A connection with MostrarErrores on boxes its own errors; the wrappers then
// box none, so no error is shown twice.
#include "data/RutinasBaseDatosLiterales.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class clsConexion;
class Recordset;
struct ClaveNumero;

namespace RutinasBaseDatos {

// The error mail sender, filled by the mail library at start-up: recipient
// list, subject, body, show the mail client, outcome text (out), attachments
// separated by ";". Returns 0 when the mail was handed over. While it is
// empty no error mail is offered.
using EnviadorMail = std::function<qint32(const QString& destinatarios, const QString& asunto,
                                          const QString& cuerpo, bool mostrarCliente, QString& resultado,
                                          const QString& adjuntos)>;
extern EnviadorMail FRMMailMAPISend;

// ---- reads: true when the recordset holds rows, false when it holds none ----
// A failed read ends the program; a held-back write that failed when sent with
// the read is reported as a failed write is, and the read gives false (so does
// a read failed inside a transaction under LecturasEnTransaccion).
bool AbrirRecordset(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor, clsConexion& con);
bool AbrirRecordsetBookmark(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor, clsConexion& con);
bool AbrirRecordsetAsincronico(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                               clsConexion& con);

// ---- statements: true when the statement ran ----
bool Ejecutar(const QString& sql, clsConexion& con, const QString& titulo);
bool EjecutarCR(const QString& sql, clsConexion& con, const QString& titulo, qint32& registrosAfectados);
// An insert of one row that leaves it out, with no error, when a row of the
// number's key (clave) is there: filas 0. Any other repeated key fails it.
// Another terminal's row not yet committed is waited for as any lock.
bool InsertarSinDuplicar(const QString& alta, clsConexion& con, const QString& titulo, qint32& filas,
                         const ClaveNumero& clave);

// ---- transactions: "B" begin, "C" commit, "R" roll back (any case) ----
// Acts only when UsaTransacciones is on or forzada; a begin inside an open
// transaction starts nothing, and the next commit or roll-back ends it.
void Transaccion(clsConexion& con, const QString& operacion, bool forzada = false);
// The commit of a caller that ends its transaction step by step: false, with
// the connection's error kept, when it cannot be made (the transaction is
// then over), instead of ending the program.
bool Confirmar(clsConexion& con);

// While one lives, a read that fails inside an open transaction, or on a
// connection that is gone, gives false with the connection's error kept,
// instead of ending the program: for a caller that checks every step of its
// transaction and rolls it back.
class LecturasEnTransaccion {
public:
    LecturasEnTransaccion();
    ~LecturasEnTransaccion();
    LecturasEnTransaccion(const LecturasEnTransaccion&) = delete;
    LecturasEnTransaccion& operator=(const LecturasEnTransaccion&) = delete;
};
// Whether a read that failed on con is given back to such a caller: one
// inside an open transaction, or one on a connection that is gone (between
// two transactions too), which the caller ends as a cut transaction.
bool LecturaFallidaDevuelta(const clsConexion& con);

// ---- opening and closing ----
bool AbrirBase(clsConexion& con, const QString& proveedor, const QString& servidor, const QString& archivo,
               const QString& usuario, const QString& clave, const QString& cadenaConexion, const QString& titulo,
               const QString& systemMdw, bool sspi);
bool AbrirServidor(clsConexion& con, const QString& proveedor, const QString& servidor, const QString& usuario,
                   const QString& clave, const QString& cadenaConexion, const QString& titulo, bool sspi);
void CerrarBase(clsConexion& con);

// Writes the changed current row. titulo is set to "Error en la grabación"
// when blank. On failure the row's pending changes are cancelled.
bool ActualizarRecordset(Recordset& rs, bool avisar, QString& titulo, clsConexion& con);

// Offers to mail an error report with the error log and the settings file
// attached (the sender removes the settings file's passwords).
void EnviaErrorPorMail(const QString& titulo, const QString& textoError);

// The server's date and time; warns when it is more than two minutes off.
QDateTime ControlaFechaServidor(clsConexion& con, bool avisar);

// Names of the workstation and its user.
QString NombreClienteTerminal();
QString NombreComputadora();
QString UsuarioWindows();

// ---- small utilities ----
QString CorrigeSQLGestion(const QString& sql);
bool ExisteTablaSinError(clsConexion& con, const QString& tabla);
bool HayRegistrosSinError(clsConexion& con, const QString& tabla);
qint32 CantidadRegistrosProgreso(clsConexion& con, Recordset& rs);
// Narrows a from-to range of a text column to the values present.
void AjustaRango(const QString& columna, const QString& tabla, QString& desde, QString& hasta, clsConexion& con);
void RefrescaCacheJet(clsConexion& con);
// Zero-length texts are always allowed on the engines used here: nothing to do.
// On the file engine the external database (the connection's TERCEROS
// prefix without its dot) is the file of that name + ".db" in the given
// folder, attached to the connection once under that name. True when it is
// attached, when there is no prefix, or on a server engine (the prefix
// names a schema or database there); false, reported, when it cannot be.
bool AdjuntaBaseTerceros(clsConexion& con, const QString& carpeta);
void PermitirLongitudCero(clsConexion& con, const QString& tabla, const QString& columna, bool permitir);
// Sequence-generated keys on ConexionGestion.
QString AutonumericoInsert(const QString& campo);
QString AutonumericoValue(const QString& tabla, const QString& campo);

// The same wrappers for the global connection pointers. A missing connection
// is a failure of the call, under the same policy.
bool AbrirRecordset(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                    const std::shared_ptr<clsConexion>& con);
bool AbrirRecordsetBookmark(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                            const std::shared_ptr<clsConexion>& con);
bool AbrirRecordsetAsincronico(Recordset& rs, const QString& sql, int tipoCursor, int ubicacionCursor,
                               const std::shared_ptr<clsConexion>& con);
bool Ejecutar(const QString& sql, const std::shared_ptr<clsConexion>& con, const QString& titulo);
// A read on ConexionGestion with its cursor settings, as the business routines make it.
bool AbrirGestion(Recordset& rs, const QString& sql);
bool EjecutarCR(const QString& sql, const std::shared_ptr<clsConexion>& con, const QString& titulo,
                qint32& registrosAfectados);
bool InsertarSinDuplicar(const QString& alta, const std::shared_ptr<clsConexion>& con, const QString& titulo,
                         qint32& filas, const ClaveNumero& clave);
void Transaccion(const std::shared_ptr<clsConexion>& con, const QString& operacion, bool forzada = false);
bool ActualizarRecordset(Recordset& rs, bool avisar, QString& titulo, const std::shared_ptr<clsConexion>& con);
void CerrarBase(const std::shared_ptr<clsConexion>& con);

} // namespace RutinasBaseDatos

namespace ConstantesInicio {
// Closes the four global connections (the shut-down and the fatal path).
void CierraConexiones();
} // namespace ConstantesInicio
