// The engines' batch senders: statements held back inside a transaction
// travel with the next one that needs an answer, in one round trip
// (PostgreSQL's pipeline, MariaDB's texts of several statements), and a
// failed batch that carried the commit is rolled back.
#include "data/ConexionInterna.h"
#include "data/PostgresDirecto.h"
#include "data/RecordsetDatos.h"
#include "data/clsConexion.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

using namespace ConexionInterna;

// How a transaction ended, in the trace: the entry of its end, when it has one, and the error mark.
void clsConexion::TrazaFinTransaccion(const QString& texto, bool conError)
{
    if (!trazaTransaccion_) return;
    QString sello;
    if (!texto.isEmpty()) GrabaTraza(QStringLiteral("E"), texto, sello);
    if (conError) {
        QString sinSello;
        GrabaTraza(QStringLiteral("R"), QStringLiteral("** Error en Transaccion **"), sinSello);
    }
}

// A failed batch that carried the commit: the transaction is rolled back, and the trace says so.
void clsConexion::DeshaceLote()
{
    QSqlDatabase db = ConexionActiva();
    Deshace(db);
    TerminaTransaccion();
    TrazaFinTransaccion(QStringLiteral("Transaccion [Deshacer]"), false);
}

bool clsConexion::EnviaLote(const QString* final, const QString& tituloFinal, const QString& originalFinal,
                            Recordset* Rst, int CursorType, qint32* afectados, bool confirmar,
                            const ClaveNumero* tolerada)
{
    std::vector<Pendiente> lote = std::move(pendientes_);
    pendientes_.clear();
    const size_t diferidas = lote.size();
    if (final) lote.push_back({tituloFinal, originalFinal, *final});
    QSqlDatabase db = Sesion();
    void* pg = PostgresDirecto::Conexion(db);
    auto reporta = [&](const QString& titulo, const QString& sentencia, const std::vector<ErrorBd>& errores) {
        ReportaErrores(titulo, sentencia, errores);
        Levanta();
        return false;
    };
    if (!db.isOpen()) {
        // a failed transaction stays for its caller's rollback; a closed connection has none
        if (!fallo_) TerminaTransaccion();
        return reporta(final ? tituloFinal : QStringLiteral("Execute"), final ? *final : QString(), {ErrorSinSesion()});
    }
    // PostgreSQL's pipeline through libpq; the file engine one by one; else texts of several statements
    if (motor_->Archivo()) return EnviaLoteSqlite(lote, diferidas, final != nullptr, Rst, CursorType, afectados, confirmar);
    if (!pg) return EnviaLoteMysql(lote, diferidas, final != nullptr, Rst, CursorType, afectados, confirmar, tolerada);
    size_t desde = 0;
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        std::vector<QByteArray> textos;
        for (size_t i = desde; i < lote.size(); ++i) textos.push_back(lote[i].texto.toUtf8());
        PostgresDirecto::ResultadoVarias r;
        std::shared_ptr<ColumnasLectura> columnas;
        std::vector<std::vector<QVariant>> filas;
        const bool leer = Rst && final;
        ++viajes_;
        const bool puntos = comienzoPendiente_ ? false : conPuntos_;
        bool bien = false;
        // the bound runs again from each statement's answer, the opening's and the commit's included;
        // the door is left before a box is shown or a pause made (no wait on the server)
        const bool cortada = Puerta(db, [&](Plazo& plazo) {
            bien = PostgresDirecto::EjecutarVarias(
                pg, comienzoPendiente_ ? motor_->Apertura(LimiteEspera(), false) : QByteArray(), textos,
                puntos ? QByteArray(kMuevePunto) : QByteArray(), confirmar ? QByteArrayLiteral("COMMIT") : QByteArray(), r,
                leer ? std::function<void(const void*)>([&](const void* res) {
                    columnas = ColumnasPostgres(res);
                    PostgresDirecto::LeerFilas(res, filas);
                })
                     : std::function<void(const void*)>(),
                [&plazo] { plazo.Renueva(); });
        });
        if (cortada) {
            bien = false;
            if (r.fallida == -1) r.fallida = textos.empty() ? -3 : int(textos.size()) - 1;
        }
        if (r.fallida != -2 && comienzoPendiente_) {
            comienzoPendiente_ = false;
            conPuntos_ = false;
        }
        if (bien) {
            if (confirmar) {
                TerminaTransaccion();
                TrazaFinTransaccion(QStringLiteral("Transaccion [Finalizar]"), false);
            }
            if (afectados && final) *afectados = r.afectados.back();
            if (leer) {
                auto d = std::make_shared<Recordset::Datos>();
                d->cursor = CursorType;
                d->fuente = *final;
                // a read whose result never came has no columns
                if (!columnas) columnas = std::make_shared<ColumnasLectura>();
                d->nombres = columnas->nombres;
                d->clasesFecha = columnas->clasesFecha;
                d->columnas = columnas;
                d->filas = std::move(filas);
                d->pos = d->filas.empty() ? -1 : 0;
                d->abierto = true;
                Rst->d_ = d;
            }
            return true;
        }
        std::vector<ErrorBd> errores(1);
        errores[0].numero = kErrProveedor;
        errores[0].descripcion =
            r.falla.mensaje.isEmpty() ? QStringLiteral("Error no especificado") : r.falla.mensaje;
        errores[0].origen = motor_->Driver();
        errores[0].estadoSQL = r.falla.estado;
        errores[0].errorNativo = QStringLiteral("0");
        if (cortada) errores = {CortadaPorPlazo()};
        if (confirmar) MarcaConfirmacion(errores, r.fallida != -3);
        if (r.fallida == -2) {
            FallaApertura(errores);
            return reporta(QStringLiteral("Transaccion [Comenzar]"), QString(), errores);
        }
        if (r.fallida == -3) {
            // a commit that fails ends the transaction on the server
            TerminaTransaccion();
            TrazaFinTransaccion(QStringLiteral("Transaccion [Finalizar]"), true);
            return reporta(QStringLiteral("Transaccion [Finalizar]"), QString(), errores);
        }
        const size_t fallida = desde + size_t(std::max(r.fallida, 0));
        // without the save point there is nothing to go back to: the transaction can only be rolled back
        if (puntos) VuelveAlPunto(errores);
        // the caller went on believing a held-back statement written
        const bool retenida = fallida < diferidas;
        if (Reintenta(reloj.elapsed(), errores, retenida)) {
            // the statement that met the lock is sent again, with those after it
            desde = fallida;
            continue;
        }
        falloRetenida_ = retenida;
        if (confirmar) DeshaceLote();
        return reporta(lote[fallida].titulo, lote[fallida].texto, errores);
    }
}

// MariaDB runs the statements of one text in order and stops at the first
// that fails; each gives one result. A statement that met a lock is undone
// alone there, so it is sent again with those after it.
bool clsConexion::EnviaLoteMysql(std::vector<Pendiente>& lote, size_t diferidas, bool hayFinal, Recordset* Rst,
                                 int CursorType, qint32* afectados, bool confirmar, const ClaveNumero* tolerada)
{
    QSqlDatabase db = Sesion();
    size_t desde = 0;
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        const bool comienzo = comienzoPendiente_;
        QString texto;
        if (comienzo) texto = QStringLiteral("START TRANSACTION;\n");
        for (size_t i = desde; i < lote.size(); ++i) {
            QString t = lote[i].texto.trimmed();
            if (t.endsWith(QLatin1Char(';'))) t.chop(1);
            texto += t;
            // after a line break: a comment at the end of a statement does not swallow it
            if (i + 1 < lote.size() || confirmar) texto += QStringLiteral("\n;\n");
        }
        if (confirmar) texto += QStringLiteral("COMMIT");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        ++viajes_;
        // -2 the opening, index of a statement, -3 the commit
        const int primero = comienzo ? -2 : int(desde);
        auto indice = [&](int resultado) {
            if (comienzo && resultado == 0) return -2;
            const int k = int(desde) + resultado - (comienzo ? 1 : 0);
            return k >= int(lote.size()) ? -3 : k;
        };
        int fallida = -1;
        QSqlError error;
        std::shared_ptr<Recordset::Datos> d;
        qint32 ultimoAfectados = 0;
        // the bound runs again from each statement's result and each row; the
        // door is left before a box is shown or a pause made (no wait on the server)
        const bool cortada = Puerta(db, [&](Plazo& plazo) {
            if (!q.exec(texto)) {
                fallida = primero;
                error = q.lastError();
            } else {
                for (int resultado = 0;; ++resultado) {
                    plazo.Renueva();
                    const int k = indice(resultado);
                    if (k >= 0 && size_t(k) + 1 == lote.size() && hayFinal) {
                        if (Rst) {
                            d = std::make_shared<Recordset::Datos>();
                            d->cursor = CursorType;
                            d->fuente = lote[size_t(k)].texto;
                            auto columnas = LeeColumnas(q, false);
                            d->columnas = columnas;
                            d->nombres = columnas->nombres;
                            d->clasesFecha = columnas->clasesFecha;
                            while (q.next()) {
                                d->filas.push_back(d->LeerFila(q));
                                plazo.Renueva();
                            }
                        } else {
                            ultimoAfectados = qint32(q.numRowsAffected());
                        }
                    }
                    if (!q.nextResult()) {
                        if (q.lastError().isValid()) {
                            fallida = indice(resultado + 1);
                            error = q.lastError();
                        }
                        break;
                    }
                }
            }
        });
        // results cut short by the program's bound may look complete to the driver: they failed
        if (cortada && fallida == -1) fallida = primero;
        if (comienzo && fallida != -2) comienzoPendiente_ = false;
        if (fallida == -1) {
            if (confirmar) {
                TerminaTransaccion();
                TrazaFinTransaccion(QStringLiteral("Transaccion [Finalizar]"), false);
            }
            if (afectados && hayFinal) *afectados = ultimoAfectados;
            if (d) {
                d->pos = d->filas.empty() ? -1 : 0;
                d->abierto = true;
                Rst->d_ = d;
            }
            return true;
        }
        const std::vector<ErrorBd> errores = cortada ? std::vector<ErrorBd>{CortadaPorPlazo()} : ErroresDe(error);
        if (confirmar) MarcaConfirmacion(errores, fallida != -3);
        auto reporta = [&](const QString& titulo, const QString& sentencia) {
            ReportaErrores(titulo, sentencia, errores);
            Levanta();
            return false;
        };
        if (fallida == -2) {
            FallaApertura(errores);
            return reporta(QStringLiteral("Transaccion [Comenzar]"), QString());
        }
        if (fallida == -3) {
            if (!Perdida(errores)) Deshace(db);
            TerminaTransaccion();
            TrazaFinTransaccion(QStringLiteral("Transaccion [Finalizar]"), true);
            return reporta(QStringLiteral("Transaccion [Finalizar]"), QString());
        }
        // the row the final insert left out: those before it were written
        if (hayFinal && !Rst && !confirmar && size_t(fallida) + 1 == lote.size() &&
            RepetidaAdmitida(errores, tolerada)) {
            if (afectados) *afectados = 0;
            return true;
        }
        const bool retenida = size_t(fallida) < diferidas;
        if (Reintenta(reloj.elapsed(), errores, retenida)) {
            desde = size_t(fallida);
            continue;
        }
        falloRetenida_ = retenida;
        if (confirmar) DeshaceLote();
        return reporta(lote[size_t(fallida)].titulo, lote[size_t(fallida)].texto);
    }
}

// SQLite holds statements back for tests only: they are run one by one, in
// order, under the same failure rule as the servers' batches.
bool clsConexion::EnviaLoteSqlite(std::vector<Pendiente>& lote, size_t diferidas, bool hayFinal, Recordset* Rst,
                                  int CursorType, qint32* afectados, bool confirmar)
{
    size_t i = 0;
    QElapsedTimer reloj;
    reloj.start();
    while (i < lote.size()) {
        std::vector<ErrorBd> errores;
        qint32 n = 0;
        const bool esFinal = hayFinal && i + 1 == lote.size();
        const bool bien = esFinal && Rst ? AbrirInterno(lote[i].texto, *Rst, CursorType, errores, lote[i].titulo)
                                         : EjecutarInterno(lote[i].texto, true, n, errores);
        if (bien) {
            if (esFinal && afectados) *afectados = n;
            ++i;
            reloj.restart();
            continue;
        }
        const bool retenida = i < diferidas;
        if (Reintenta(reloj.elapsed(), errores, retenida)) continue;
        falloRetenida_ = retenida;
        if (confirmar) DeshaceLote();
        ReportaErrores(lote[i].titulo, lote[i].texto, errores);
        Levanta();
        return false;
    }
    if (!confirmar) return true;
    ++viajes_;
    QSqlDatabase db = Sesion();
    const bool bien = db.commit();
    const std::vector<ErrorBd> errores = bien ? std::vector<ErrorBd>{} : ErroresDe(db.lastError());
    if (!bien) db.rollback();
    TerminaTransaccion();
    TrazaFinTransaccion(QStringLiteral("Transaccion [Finalizar]"), !bien);
    if (bien) return true;
    ReportaErrores(QStringLiteral("Transaccion [Finalizar]"), QString(), errores);
    Levanta();
    return false;
}
