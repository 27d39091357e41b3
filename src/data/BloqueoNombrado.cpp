#include "data/BloqueoNombrado.h"

#include "data/Conexiones.h"
#include "data/MotorBase.h"
#include "data/Plazo.h"
#include "data/clsConexion.h"
#include "platform/Archivos.h"
#include "platform/Esperas.h"
#include "platform/Interfaz.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> sesiones{0};

// "2 minutos", "1 minuto", "90 segundos".
QString Duracion(qint64 ms)
{
    const qint64 s = std::max<qint64>(1, (ms + 999) / 1000);
    if (s % 60 == 0) return s == 60 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minutos").arg(s / 60);
    return s == 1 ? QStringLiteral("1 segundo") : QStringLiteral("%1 segundos").arg(s);
}

// Who holds a lock, as the server and the holder's own text tell.
struct Tenedor {
    QString equipo, usuario, direccion;
    qint64 desde = 0;   // seconds since 1970, the server's clock when it took the lock
};

// The holder's text: when it took the lock, the program's user and the
// workstation, in that order (a server that cuts it cuts the workstation).
QString TextoTenedor(qint64 desde, const QString& usuario, const QString& equipo)
{
    static const QRegularExpression raya(QStringLiteral("[|\\r\\n]"));
    return QString::number(desde) + QLatin1Char('|') + QString(usuario).replace(raya, QStringLiteral(" ")).trimmed() +
           QLatin1Char('|') + QString(equipo).replace(raya, QStringLiteral(" ")).trimmed();
}

// The holder's text as a server keeps it in limite bytes of printable ASCII
// (PostgreSQL turns any other byte into "?"): every other byte, and "%",
// percent-encoded, cut only between letters.
QString EnAscii(const QString& texto, qsizetype limite)
{
    QString r;
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        QByteArray letra;
        for (const char c : texto.mid(i, n).toUtf8()) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b < 0x7F && b != '%')
                letra += c;
            else
                letra += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        }
        if (r.size() + letra.size() > limite) break;
        r += QLatin1String(letra);
        i += n;
    }
    return r;
}

Tenedor LeerTenedor(const QString& direccion, const QString& texto)
{
    Tenedor t;
    // MariaDB's host is "address:port": the port tells nothing of the workstation
    static const QRegularExpression puerto(QStringLiteral(":\\d+$"));
    t.direccion = QString(direccion).remove(puerto).trimmed();
    QString claro = texto;
    // on MariaDB the text travels in hex inside the holder's pulse
    static const QRegularExpression hex(QStringLiteral("X'([0-9A-Fa-f]*)'"));
    if (const auto m = hex.match(texto); m.hasMatch())
        claro = QString::fromUtf8(QByteArray::fromHex(m.captured(1).toLatin1()));
    else
        claro = QString::fromUtf8(QByteArray::fromPercentEncoding(texto.toUtf8()));
    const QStringList partes = claro.split(QLatin1Char('|'));
    if (partes.size() >= 3) {
        bool ok = false;
        const qint64 desde = partes[0].toLongLong(&ok);
        if (ok && desde > 0) t.desde = desde;
        t.usuario = partes[1].trimmed();
        t.equipo = partes.mid(2).join(QLatin1Char('|')).trimmed();
    }
    return t;
}

// What a waiter is told after "No se pudo obtener el bloqueo <name>: ".
QString Ocupado(const Tenedor* t, qint64 silencioMs)
{
    QString quien;
    if (t && (!t->equipo.isEmpty() || !t->direccion.isEmpty())) {
        quien = QStringLiteral("lo retiene el equipo ") + (t->equipo.isEmpty() ? t->direccion : t->equipo);
        if (!t->equipo.isEmpty() && !t->direccion.isEmpty()) quien += QStringLiteral(" (") + t->direccion + QLatin1Char(')');
        if (!t->usuario.isEmpty()) quien += QStringLiteral(", usuario ") + t->usuario;
        if (t->desde > 0) {
            const QDateTime desde = QDateTime::fromSecsSinceEpoch(t->desde);
            quien += QStringLiteral(", desde el ") + desde.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" a las ") + desde.toString(QStringLiteral("HH:mm:ss"));
        }
        quien += QLatin1Char('.');
    } else {
        quien = QStringLiteral("otro proceso lo retiene.");
    }
    return quien + QStringLiteral(" Espere a que termine y vuelva a intentarlo; si ese equipo se apagó o perdió la "
                                  "conexión, el servidor libera el bloqueo a más tardar ") +
           Duracion(silencioMs) + QStringLiteral(" después de su última comunicación.");
}

} // namespace

// The lock's own session on a server. Its thread makes the link, takes the
// lock, tells the caller, and then keeps the session alive until it is let go
// or the server stops answering; every call on it is bound (Plazo).
struct BloqueoNombrado::Sesion {
    enum class Fase { Tomando, Tomado, Ocupado, Fallo, Perdido, Terminado };

    // copied in the caller's thread: the link is made in this one
    QString driver, tipo, host, base, usuario, clave, opciones, nombre, usuarioPrograma, equipo;
    int puerto = -1;
    qint64 aperturaMs = 0, respuestaMs = 0, limiteMs = 0, silencioMs = 0;
    BloqueoSesion b;

    std::mutex m;
    std::condition_variable cv;
    Fase fase = Fase::Tomando;
    bool soltar = false;
    bool enPulso = false;
    QString razon;
    bool hayTenedor = false;
    Tenedor tenedor;
    qint64 numero = 0;   // the session's number on the server
    int socket = -1;     // its link's, while a pulse runs on it
    std::thread hilo;

    void Fija(Fase f, const QString& r = QString())
    {
        std::lock_guard<std::mutex> l(m);
        fase = f;
        razon = r;
        cv.notify_all();
    }

    void Corre()
    {
        const QString nombreCon = QStringLiteral("bloqueo_nombrado_%1").arg(sesiones.fetch_add(1) + 1);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, nombreCon);
            Trabaja(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(nombreCon);
    }

    void Trabaja(QSqlDatabase& db)
    {
        const std::unique_ptr<MotorBase> motor = MotorBase::Para(driver, tipo);
        db.setHostName(host);
        if (puerto > 0) db.setPort(puerto);
        db.setDatabaseName(base);
        db.setUserName(usuario);
        db.setPassword(clave);
        db.setConnectOptions(opciones);
        bool abierta = false;
        {
            std::atomic<bool> vencida{false};
            const Plazo plazo = Plazo::Apertura(aperturaMs, std::max(0, puerto), &vencida);
            abierta = db.open();
            if (plazo.Vencido()) return Fija(Fase::Fallo, clsConexion::TextoSinRespuesta(aperturaMs));
        }
        if (!abierta) return Fija(Fase::Fallo, db.lastError().text());

        // One statement within ms; false when it failed, cortada when the bound shut the link.
        bool cortada = false;
        auto corre = [&](QSqlQuery& q, const QString& sql, const QVariantList& valores, qint64 ms) {
            const Plazo plazo(motor->Socket(db), ms);
            bool bien;
            if (valores.isEmpty()) {
                bien = q.exec(sql);
            } else {
                bien = q.prepare(sql);
                for (const QVariant& v : valores) q.addBindValue(v);
                bien = bien && q.exec();
            }
            if (plazo.Vencido()) cortada = true;
            return bien && !cortada;
        };
        auto sinRespuesta = [&](qint64 ms) { return clsConexion::TextoSinRespuesta(ms); };

        for (const QString& s : b.silencio) {
            QSqlQuery q(db);
            corre(q, s, {}, respuestaMs);   // a setting the server lacks is no failure
            if (cortada) return Fija(Fase::Fallo, sinRespuesta(respuestaMs));
        }
        bool tomado = false;
        if (b.espera) {
            const qint64 segundos = (limiteMs + 999) / 1000;
            QSqlQuery q(db);
            // the server's own wait for the lock is no silence
            const bool bien = corre(q, b.toma, {nombre, int(segundos)}, respuestaMs + segundos * 1000) && q.next();
            if (cortada) return Fija(Fase::Fallo, sinRespuesta(respuestaMs + segundos * 1000));
            if (!bien) return Fija(Fase::Fallo, q.lastError().text());
            tomado = q.value(0).toInt() == 1;
        } else {
            QElapsedTimer reloj;
            reloj.start();
            for (;;) {
                QSqlQuery q(db);
                const bool bien = corre(q, b.toma, {nombre}, respuestaMs) && q.next();
                if (cortada) return Fija(Fase::Fallo, sinRespuesta(respuestaMs));
                if (!bien) return Fija(Fase::Fallo, q.lastError().text());
                tomado = q.value(0).toBool();
                if (tomado) break;
                const qint64 pausa = Esperas::Pausa(limiteMs, reloj.elapsed());
                if (pausa <= 0) break;
                QThread::msleep(static_cast<unsigned long>(pausa));
            }
        }
        if (!tomado) {
            QSqlQuery q(db);
            if (!b.quien.isEmpty() && corre(q, b.quien, {nombre}, respuestaMs) && q.next()) {
                hayTenedor = true;
                tenedor = LeerTenedor(q.value(0).toString(), q.value(2).toString());
                if (tenedor.equipo.isEmpty() && tenedor.direccion.isEmpty()) hayTenedor = false;
            }
            return Fija(Fase::Ocupado);
        }

        qint64 desde = 0;
        {
            QSqlQuery q(db);
            // without its number the holder could not tell later whether it still holds it
            if (!corre(q, b.sesion, {}, respuestaMs) || !q.next())
                return Fija(Fase::Fallo, cortada ? sinRespuesta(respuestaMs) : q.lastError().text());
            numero = q.value(0).toLongLong();
            desde = q.value(1).toLongLong();
        }
        const QString texto = TextoTenedor(desde, usuarioPrograma, equipo);
        if (!b.nombra.isEmpty()) {
            QSqlQuery q(db);
            // a server keeps 63 bytes of it: the workstation's end goes first
            corre(q, b.nombra, {EnAscii(texto, 63)}, respuestaMs);
            if (cortada) return Fija(Fase::Fallo, sinRespuesta(respuestaMs));
        }
        const QString pulso =
            b.pulso.contains(QLatin1String("%1")) ? b.pulso.arg(QString::fromLatin1(texto.toUtf8().toHex())) : b.pulso;
        Fija(Fase::Tomado);

        // alive until let go; a pulse the server does not answer within the
        // silence means the server has ended the session, and the lock with it
        const auto pausa = std::chrono::milliseconds(b.pulsoEspera ? 0 : std::max<qint64>(100, silencioMs / 6));
        const qint64 cotaPulso = silencioMs + b.esperaPulsoMs;
        const int enlace = motor->Socket(db);
        for (;;) {
            {
                std::unique_lock<std::mutex> l(m);
                if (pausa.count() > 0) cv.wait_for(l, pausa, [&] { return soltar; });
                if (soltar) break;
                enPulso = true;
                socket = enlace;
            }
            QSqlQuery q(db);
            const bool bien = corre(q, pulso, {}, cotaPulso);
            bool soltando = false;
            {
                std::lock_guard<std::mutex> l(m);
                enPulso = false;
                soltando = soltar;
                cv.notify_all();
            }
            // a pulse cut short to let go is no loss
            if (soltando && !cortada) break;
            if (!bien) return Fija(Fase::Perdido, cortada ? sinRespuesta(cotaPulso) : q.lastError().text());
        }
        QSqlQuery q(db);
        // closing the session frees it anyway; releasing first frees it before the answer comes
        corre(q, b.suelta, {nombre}, respuestaMs);
        Fija(Fase::Terminado);
    }
};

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
    : con_(std::move(con)), nombre_(nombre), mostrar_(mostrar)
{
    Tomar(limiteMs);
}

void BloqueoNombrado::Tomar(qint64 limiteMs)
{
    const qint64 limite = limiteMs < 0 ? clsConexion::LimiteBloqueoMs : limiteMs;
    const QString prefijo = QStringLiteral("No se pudo obtener el bloqueo ") + nombre_ + QStringLiteral(": ");
    auto falla = [&](const QString& razon) {
        error_ = prefijo + razon;
        if (mostrar_) Interfaz::MsgBox(error_, Interfaz::vbCritical, nombre_);
    };
    if (!con_ || con_->State() != 1) return falla(QStringLiteral("la base no está abierta."));
    const BloqueoSesion b = con_->Motor().BloqueoPorNombre(SilencioMs);
    if (b.toma.isEmpty()) {
        if (!TomarArchivo(limite)) falla(error_);
        return;
    }

    auto s = std::make_unique<Sesion>();
    const QSqlDatabase db = con_->ConexionActiva();
    s->driver = db.driverName();
    s->tipo = con_->TipoDeBase().trimmed().toUpper();
    s->host = db.hostName();
    s->puerto = db.port();
    s->base = db.databaseName();
    s->usuario = db.userName();
    s->clave = db.password();
    s->opciones = db.connectOptions();
    if (!b.opciones.isEmpty()) s->opciones += (s->opciones.isEmpty() ? QString() : QStringLiteral(";")) + b.opciones;
    s->nombre = nombre_;
    s->usuarioPrograma = con_->AppUserLoggin();
    s->equipo = !con_->ComputerName().trimmed().isEmpty()                        ? con_->ComputerName()
                : !ConstantesInicio::NombreComputadoraSesion.trimmed().isEmpty() ? ConstantesInicio::NombreComputadoraSesion
                                                                                 : QSysInfo::machineHostName();
    // the bounds of the program's own calls: an opening, then each answer
    s->respuestaMs = qint64(con_->ComandoTimeOut()) * 1000 + std::max(0, clsConexion::MargenRespuestaMs);
    s->aperturaMs = qint64(std::max(1, con_->ConeccionTimeOut())) * 1000 + s->respuestaMs;
    s->limiteMs = limite;
    s->silencioMs = SilencioMs;
    s->b = b;
    Sesion* p = s.get();
    s->hilo = std::thread([p] { p->Corre(); });
    Sesion::Fase fase;
    {
        std::unique_lock<std::mutex> l(s->m);
        s->cv.wait(l, [&] { return s->fase != Sesion::Fase::Tomando; });
        fase = s->fase;
    }
    if (fase == Sesion::Fase::Tomado) {
        tomado_ = true;
        sesion_ = std::move(s);
        return;
    }
    s->hilo.join();
    if (fase == Sesion::Fase::Ocupado) return falla(Ocupado(s->hayTenedor ? &s->tenedor : nullptr, SilencioMs));
    falla(s->razon);
}

bool BloqueoNombrado::TomarArchivo(qint64 limite)
{
    const QString ruta = ArchivoDe(*con_, nombre_);
    if (ruta.isEmpty()) {
        error_ = QStringLiteral("no se conoce la carpeta de la empresa.");
        return false;
    }
    const QByteArray camino = QFile::encodeName(ruta);
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        const int fd = ::open(camino.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            const int e = errno;
            error_ = ruta + QStringLiteral(": ") +
                     Archivos::DescripcionError(e == ENOENT || e == ENOTDIR ? Archivos::ErrRutaNoEncontrada
                                                                            : Archivos::ErrAccesoRuta);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // its last holder may have removed it meanwhile: the lock counts
            // only on the file the name still leads to
            struct stat abierto {}, actual {};
            if (::fstat(fd, &abierto) == 0 && ::stat(camino.constData(), &actual) == 0 &&
                abierto.st_dev == actual.st_dev && abierto.st_ino == actual.st_ino) {
                archivo_ = fd;
                ruta_ = ruta;
                tomado_ = true;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int e = errno;
        ::close(fd);
        if (e != EWOULDBLOCK && e != EINTR) {
            error_ = ruta + QStringLiteral(": ") + Archivos::DescripcionError(Archivos::ErrEntradaSalida);
            return false;
        }
        const qint64 pausa = Esperas::Pausa(limite, reloj.elapsed());
        if (pausa <= 0) break;
        QThread::msleep(static_cast<unsigned long>(pausa));
    }
    error_ = QStringLiteral("otro proceso lo retiene.");
    return false;
}

bool BloqueoNombrado::Vigente() const
{
    if (!tomado_) return false;
    if (!sesion_) return true;   // a lock file is held while this process keeps it open
    bool perdido = false;
    {
        std::lock_guard<std::mutex> l(sesion_->m);
        perdido = sesion_->fase == Sesion::Fase::Perdido;
    }
    QString razon;
    if (!perdido) {
        if (!con_ || con_->State() != 1) {
            razon = QStringLiteral("la base no está abierta.");
        } else if (con_->TransaccionFallida()) {
            // nothing but the rollback goes on that connection: the session's own word stands
            return true;
        } else {
            QSqlDatabase db = con_->ConexionActiva();
            QSqlQuery q(db);
            bool bien = false;
            const bool cortada = con_->Puerta(db, [&](Plazo&) {
                q.prepare(sesion_->b.vigente);
                q.addBindValue(nombre_);
                q.addBindValue(sesion_->numero);
                bien = q.exec() && q.next();
            });
            if (cortada) razon = con_->CortadaPorPlazo().descripcion;
            else if (!bien) razon = q.lastError().text();
            else if (q.value(0).toInt() == 1) return true;
            else perdido = true;
        }
    }
    if (perdido)
        razon = QStringLiteral("el servidor lo liberó porque no supo de este equipo durante ") + Duracion(SilencioMs) +
                QStringLiteral(", y otro equipo pudo tomarlo.");
    error_ = QStringLiteral("Se perdió el bloqueo ") + nombre_ + QStringLiteral(": ") + razon +
             QStringLiteral(" La operación no siguió; vuelva a intentarla.");
    if (mostrar_) Interfaz::MsgBox(error_, Interfaz::vbCritical, nombre_);
    return false;
}

void BloqueoNombrado::Liberar()
{
    if (!tomado_) return;
    tomado_ = false;
    if (!sesion_) {
        // removed while still locked: a process that opened it meanwhile finds
        // the name no longer leads to its file and opens the name again
        ::unlink(QFile::encodeName(ruta_).constData());
        ::close(archivo_);
        archivo_ = -1;
        return;
    }
    Sesion& s = *sesion_;
    {
        std::lock_guard<std::mutex> l(s.m);
        s.soltar = true;
        s.cv.notify_all();
    }
    // A pulse waiting on the server is cut short from the program's own
    // connection (a failed transaction sends nothing but its rollback); a
    // cut that found the statement not yet begun is sent again. Failing
    // that, its link is shut: the server sees it within seconds and frees
    // the lock then.
    for (int intento = 0;; ++intento) {
        std::unique_lock<std::mutex> l(s.m);
        if (s.cv.wait_for(l, std::chrono::milliseconds(intento == 0 ? 0 : 250), [&] {
                return s.fase != Sesion::Fase::Tomado || !s.enPulso;
            }))
            break;
        if (s.b.interrumpe.isEmpty()) continue;
        const bool puede = con_ && con_->State() == 1 && !con_->ConexionPerdida() && !con_->TransaccionFallida();
        if (!puede || intento > 8) {
            ::shutdown(s.socket, SHUT_RDWR);   // open while the pulse runs: the thread closes it only after
            break;
        }
        l.unlock();
        QSqlDatabase db = con_->ConexionActiva();
        QSqlQuery q(db);
        con_->Puerta(db, [&](Plazo&) { q.exec(s.b.interrumpe.arg(s.numero)); });
    }
    s.hilo.join();
    sesion_.reset();
}

BloqueoNombrado::~BloqueoNombrado() { Liberar(); }
