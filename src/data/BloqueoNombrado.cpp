#include "data/BloqueoNombrado.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "platform/Archivos.h"
#include "platform/Esperas.h"
#include "platform/Interfaz.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

QString BloqueoNombrado::ArchivoDe(const clsConexion& con, const QString& nombre)
{
    QString carpeta = ConstantesInicio::CarpetaEmpresa;
    const QSqlDatabase db = con.ConexionActiva();
    if (con.Motor().Archivo() && !db.databaseName().isEmpty() &&
        db.databaseName() != QLatin1String(":memory:"))
        carpeta = QFileInfo(db.databaseName()).absolutePath() + QLatin1Char('/');
    if (carpeta.trimmed().isEmpty()) return {};
    carpeta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    static const QRegularExpression otros(QStringLiteral("[^A-Za-z0-9_.-]"));
    QString limpio = QString(nombre).replace(otros, QStringLiteral("_"));
    if (limpio.startsWith(QLatin1Char('.'))) limpio.prepend(QLatin1Char('_'));
    return carpeta + limpio + QStringLiteral(".lck");
}

BloqueoNombrado::BloqueoNombrado(std::shared_ptr<clsConexion> con, const QString& nombre, qint64 limiteMs, bool mostrar)
    : con_(std::move(con)), nombre_(nombre)
{
    Tomar(limiteMs, mostrar);
}

void BloqueoNombrado::Tomar(qint64 limiteMs, bool mostrar)
{
    const qint64 limite = limiteMs < 0 ? clsConexion::LimiteBloqueoMs : limiteMs;
    const QString prefijo = QStringLiteral("No se pudo obtener el bloqueo ") + nombre_ + QStringLiteral(": ");
    auto falla = [&](const QString& razon) {
        error_ = prefijo + razon;
        if (mostrar) Interfaz::MsgBox(error_, Interfaz::vbCritical, nombre_);
    };
    const QString ocupado = QStringLiteral("otro proceso lo retiene.");
    if (!con_ || con_->State() != 1) return falla(QStringLiteral("la base no está abierta."));
    QSqlDatabase db = con_->ConexionActiva();
    const BloqueoSesion b = con_->Motor().BloqueoPorNombre();
    suelta_ = b.suelta;
    // a call the program cut: the connection is gone, and the server did not answer
    auto cortada = [&] { return falla(con_->CortadaPorPlazo().descripcion); };
    if (b.espera) {
        QSqlQuery q(db);
        // the driver prepares the statement on the server: a call as any
        if (con_->Puerta(db, [&](Plazo&) { q.prepare(b.toma); })) return cortada();
        q.addBindValue(nombre_);
        q.addBindValue(int((limite + 999) / 1000));
        bool bien = false;
        // the server's own wait for the lock is no silence
        if (con_->Puerta(db, [&](Plazo&) { bien = q.exec() && q.next(); }, (limite + 999) / 1000 * 1000))
            return cortada();
        if (!bien) return falla(q.lastError().text());
        tomado_ = q.value(0).toInt() == 1;
        if (!tomado_) falla(ocupado);
        return;
    }
    QString ruta;
    if (b.toma.isEmpty()) {
        ruta = ArchivoDe(*con_, nombre_);
        if (ruta.isEmpty()) return falla(QStringLiteral("no se conoce la carpeta de la empresa."));
    }
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        if (!b.toma.isEmpty()) {
            QSqlQuery q(db);
            bool bien = false;
            if (con_->Puerta(db, [&](Plazo&) {
                    q.prepare(b.toma);
                    q.addBindValue(nombre_);
                    bien = q.exec() && q.next();
                }))
                return cortada();
            if (!bien) return falla(q.lastError().text());
            tomado_ = q.value(0).toBool();
        } else {
            // a lock file of the company folder, taken without blocking
            const int n = Archivos::LibreArchivo();
            if (n == 0) return falla(Archivos::DescripcionError(Archivos::ErrNumeroIncorrecto));
            Archivos::Error e;
            if (Archivos::Abrir(n, ruta, Archivos::Modo::Aleatorio, 1, Archivos::Bloqueo::Exclusivo, &e)) {
                archivo_ = n;
                tomado_ = true;
            } else if (e.numero != Archivos::ErrPermisoDenegado) {
                return falla(ruta + QStringLiteral(": ") + e.descripcion);
            }
        }
        if (tomado_) return;
        const qint64 pausa = Esperas::Pausa(limite, reloj.elapsed());
        if (pausa <= 0) break;
        QThread::msleep(static_cast<unsigned long>(pausa));
    }
    falla(ocupado);
}

void BloqueoNombrado::Liberar()
{
    if (!tomado_) return;
    tomado_ = false;
    if (suelta_.isEmpty()) {
        Archivos::Cerrar(archivo_);   // closing the file ends its lock
        archivo_ = 0;
        return;
    }
    // a session that is gone has given its locks back with it
    if (!con_ || con_->State() != 1) return;
    QSqlDatabase db = con_->ConexionActiva();
    QSqlQuery q(db);
    con_->Puerta(db, [&](Plazo&) {
        q.prepare(suelta_);
        q.addBindValue(nombre_);
        q.exec();
    });
}

BloqueoNombrado::~BloqueoNombrado() { Liberar(); }
