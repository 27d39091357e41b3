#include "Diario.h"

#include "data/Plazo.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Reemplazo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <iterator>
#include <unistd.h>

namespace Instalacion {

namespace {

volatile std::sig_atomic_t gSenal = 0;

extern "C" void AnotarSenal(int senal)
{
    if (gSenal == 0) gSenal = senal;
    // a wait on a server in course is cut, as its bound would cut it
    Plazo::Interrumpe();
}

QString Motivo(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Every byte, or the errno of the failure.
int EscribirTodo(int fd, const QByteArray& datos)
{
    const char* p = datos.constData();
    qsizetype n = datos.size();
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        p += w;
        n -= w;
    }
    return 0;
}

// The folder's new names survive a crash too.
void SincronizarCarpeta(const QString& carpeta)
{
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

QByteArray Enlace(const QString& ruta)
{
    char texto[4096];
    const ssize_t n = ::readlink(QFile::encodeName(ruta).constData(), texto, sizeof texto);
    return n < 0 ? QByteArray() : QByteArray(texto, n);
}

bool EsArchivo(const QString& ruta)
{
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

int SenalRecibida() { return gSenal; }

namespace {
constexpr int kSenales[] = {SIGINT, SIGTERM, SIGHUP};
}

QString Interrupcion()
{
    const int s = gSenal;
    const QString nombre = s == SIGINT ? QStringLiteral("SIGINT") : s == SIGTERM ? QStringLiteral("SIGTERM")
                         : s == SIGHUP ? QStringLiteral("SIGHUP") : QStringLiteral("señal %1").arg(s);
    return QStringLiteral("La creación se interrumpió (") + nombre + QStringLiteral(").");
}

AtencionSenales::AtencionSenales() : antes_(new struct sigaction[std::size(kSenales)])
{
    gSenal = 0;
    struct sigaction sa {};
    sa.sa_handler = AnotarSenal;
    sigemptyset(&sa.sa_mask);
    // no SA_RESTART: a wait is cut, and the build stops at its next step
    for (size_t i = 0; i < std::size(kSenales); ++i) ::sigaction(kSenales[i], &sa, &antes_[i]);
    Plazo::Atiende(true);
}

void SenalAtendida() { Plazo::InterrupcionAtendida(); }

AtencionSenales::~AtencionSenales()
{
    Plazo::Atiende(false);
    for (size_t i = 0; i < std::size(kSenales); ++i) ::sigaction(kSenales[i], &antes_[i], nullptr);
    delete[] antes_;
}

void Paso(const char* nombre)
{
    const QByteArray pedido = qgetenv("RIVI12_INSTALACION_SENAL");
    const qsizetype dos = pedido.lastIndexOf(':');
    if (dos < 0 || pedido.left(dos) != nombre) return;
    ::kill(0, pedido.mid(dos + 1).toInt());
}

Diario::Diario(QString carpeta)
    : carpeta_(std::move(carpeta)), diario_(carpeta_ + QStringLiteral(".rivi12-demo.diario")),
      copias_(carpeta_ + QStringLiteral(".rivi12-demo.diario.d/")), cerrojo_(carpeta_ + QStringLiteral(".rivi12-demo.cerrojo"))
{
}

Diario::~Diario()
{
    if (fd_ < 0) return;
    // removed while still held: a build that opened it meanwhile sees another file and takes the new one
    ::unlink(QFile::encodeName(cerrojo_).constData());
    ::close(fd_);
}

bool Diario::Tomar(QString* error)
{
    const QByteArray ruta = QFile::encodeName(cerrojo_);
    for (int intento = 0; intento < 100; ++intento) {
        const int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error) *error = QStringLiteral("No se puede crear ") + cerrojo_ + QStringLiteral(": ") + Motivo(errno) + QStringLiteral(". No se escribió nada.");
            return false;
        }
        int r;
        while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR && !gSenal) {}
        if (r != 0) {
            const int e = errno;
            char pid[32] = {};
            (void)!::pread(fd, pid, sizeof pid - 1, 0);
            ::close(fd);
            if (error)
                *error = e == EWOULDBLOCK ? QStringLiteral("Otra creación de la empresa trabaja en ") + carpeta_
                                                + (pid[0] ? QStringLiteral(" (proceso ") + QString::fromLatin1(pid).trimmed() + QLatin1Char(')') : QString())
                                                + QStringLiteral(": no se escribió nada; corra esta de nuevo cuando aquella termine.")
                                          : QStringLiteral("No se puede tomar ") + cerrojo_ + QStringLiteral(": ") + Motivo(e)
                                                + QStringLiteral(". No se escribió nada.");
            return false;
        }
        // a build ending meanwhile removed the file it held: this one is another's now
        struct stat abierto {}, ahora {};
        if (::fstat(fd, &abierto) == 0 && ::stat(ruta.constData(), &ahora) == 0 && abierto.st_ino == ahora.st_ino
            && abierto.st_dev == ahora.st_dev) {
            const QByteArray pid = QByteArray::number(::getpid()) + '\n';
            if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    if (error) *error = QStringLiteral("No se puede tomar ") + cerrojo_ + QStringLiteral(". No se escribió nada.");
    return false;
}

bool Diario::Pendiente() const { return QFileInfo::exists(diario_); }

bool Diario::Anotar(const QStringList& campos, QString* error)
{
    if (gSenal) {
        if (error) *error = Interrupcion();
        return false;
    }
    QByteArray linea;
    for (const QString& c : campos) linea += (linea.isEmpty() ? "" : " ") + c.toUtf8().toPercentEncoding("/.-_", " ");
    linea += '\n';
    const bool nuevo = !Pendiente();
    const int fd = ::open(QFile::encodeName(diario_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    int e = fd < 0 ? errno : EscribirTodo(fd, linea);
    if (fd >= 0) {
        if (e == 0 && ::fdatasync(fd) != 0) e = errno;
        ::close(fd);
    }
    if (e == 0 && nuevo) SincronizarCarpeta(carpeta_);
    if (e != 0 && error) *error = QStringLiteral("No se puede escribir ") + diario_ + QStringLiteral(": ") + Motivo(e) + QLatin1Char('.');
    return e == 0;
}

bool Diario::Carpeta(const QString& ruta, QString* error) { return Anotar({QStringLiteral("C"), ruta}, error); }

bool Diario::Obra(const QString& ruta, QString* error) { return Anotar({QStringLiteral("O"), ruta}, error); }

bool Diario::Apartado(const QString& ruta, const QString& aparte, QString* error)
{
    return Anotar({QStringLiteral("M"), ruta, aparte}, error);
}

bool Diario::Servidor(const QStringList& campos, QString* error) { return Anotar(QStringList{QStringLiteral("S")} + campos, error); }

bool Diario::Confirmacion(const QString& marca, QString* error) { return Anotar({QStringLiteral("K"), marca}, error); }

bool Diario::Archivo(const QString& ruta, const QString& nombre, bool hive, QString* error)
{
    const QFileInfo i(ruta);
    const QByteArray enlace = Enlace(ruta);
    // a link to nothing: a write through it makes the file it names
    if (i.isSymLink() && !i.exists()) {
        if (!Anotar({QStringLiteral("A"), i.symLinkTarget(), QString(), QStringLiteral("0"), QStringLiteral("N")}, error)) return false;
        return Anotar({QStringLiteral("A"), ruta, nombre, QStringLiteral("0"), QStringLiteral("L"), QString::fromLocal8Bit(enlace)}, error);
    }
    const QString h = hive ? QStringLiteral("1") : QStringLiteral("0");
    if (!i.exists() && !i.isSymLink()) return Anotar({QStringLiteral("A"), ruta, nombre, h, QStringLiteral("N")}, error);
    // a device or a folder there is no file the build rewrites: named, not copied
    if (!i.isFile()) return Anotar({QStringLiteral("A"), ruta, nombre, h, QStringLiteral("O")}, error);
    QFile f(ruta);
    QByteArray bytes;
    if (!f.open(QIODevice::ReadOnly) || (bytes = f.readAll()).size() != f.size()) {
        if (error) *error = QStringLiteral("No se puede leer ") + ruta + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (!QDir().mkpath(copias_)) {
        if (error) *error = QStringLiteral("No se puede crear ") + copias_;
        return false;
    }
    // the copy is on disk before the entry that names it
    const QString copia = copias_ + QString::number(++copias_hechas_);
    const int e = ReemplazarArchivo(copia, bytes);
    if (e != 0) {
        if (error) *error = FalloEscritura(copia, e);
        return false;
    }
    return Anotar({QStringLiteral("A"), ruta, nombre, h, QStringLiteral("F"), copia, QString::number(int(i.permissions()))}, error);
}

Diario::Resultado Diario::Reponer(const std::function<QString(const QStringList&, bool*)>& deshacer, const Consulta& consulta)
{
    Resultado r;
    QFile f(diario_);
    QList<QStringList> entradas;
    // a journal that is there but cannot be read is no empty one: it stays for the next start
    if (f.exists() && !f.open(QIODevice::ReadOnly)) {
        r.noRepuestos << diario_;
        return r;
    }
    if (f.isOpen()) {
        QList<QByteArray> lineas = f.readAll().split('\n');
        // a line cut by a full disk or a crash names a path cut short: its change never ran
        lineas.removeLast();
        for (const QByteArray& linea : std::as_const(lineas)) {
            if (linea.isEmpty()) continue;
            QStringList campos;
            for (const QByteArray& c : linea.split(' ')) campos << QString::fromUtf8(QByteArray::fromPercentEncoding(c));
            entradas << campos;
        }
    }
    f.close();
    const auto campo = [](const QStringList& c, int i) { return i < c.size() ? c[i] : QString(); };
    QStringList servidor;
    for (const QStringList& e : std::as_const(entradas)) {
        if (e[0] == QLatin1String("A") && !campo(e, 2).isEmpty()) r.nombrados << campo(e, 2);
        if (e[0] == QLatin1String("S")) servidor = e.mid(1);
        // the commit was sent: undoing the files of a company the server kept would split them
        if (e[0] == QLatin1String("K") && consulta) {
            QString motivo;
            const Confirmada c = consulta(servidor, campo(e, 1), &motivo);
            if (c == Confirmada::No) continue;
            r.nombrados.clear();
            if (c == Confirmada::Si) {
                r.conservada = true;
                Terminar();
            } else {
                r.servidorPendiente = r.intacto = true;
                r.servidor = motivo;
            }
            return r;
        }
    }
    for (qsizetype n = entradas.size() - 1; n >= 0; --n) {
        const QStringList& e = entradas[n];
        const QString tipo = e[0], ruta = campo(e, 1);
        if (tipo == QLatin1String("C") || tipo == QLatin1String("O")) {
            // a work folder keeps what a file not put back held, for the next try
            if (tipo == QLatin1String("O") && !r.noRepuestos.isEmpty()) continue;
            if (QFileInfo(ruta).isDir() && !QFileInfo(ruta).isSymLink() && !QDir(ruta).removeRecursively()) r.noRepuestos << ruta;
        } else if (tipo == QLatin1String("M")) {
            const QString aparte = campo(e, 2);
            const QByteArray lugar = QFile::encodeName(ruta);
            if (aparte.isEmpty()) {
                if (EsArchivo(ruta) && ::unlink(lugar.constData()) != 0) r.noRepuestos << ruta;
            } else if (QFileInfo::exists(aparte) && ::rename(QFile::encodeName(aparte).constData(), lugar.constData()) != 0) {
                r.noRepuestos << ruta;
            }
        } else if (tipo == QLatin1String("S")) {
            bool ok = true;
            r.servidor += deshacer(e.mid(1), &ok);
            r.servidorPendiente = r.servidorPendiente || !ok;
        } else if (tipo == QLatin1String("A")) {
            const bool hive = campo(e, 3) == QLatin1String("1");
            const QString estado = campo(e, 4);
            if (estado == QLatin1String("L")) {
                const QByteArray enlace = campo(e, 5).toLocal8Bit(), lugar = QFile::encodeName(ruta);
                struct stat st {};
                if (Enlace(ruta) != enlace
                    && ((::lstat(lugar.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(lugar.constData()) != 0)
                        || ::symlink(enlace.constData(), lugar.constData()) != 0))
                    r.noRepuestos << ruta;
            } else if (estado == QLatin1String("N")) {
                if (!EsArchivo(ruta)) continue;
                const int err = hive ? AlmacenRegistro::ReponerArchivo(ruta, QByteArray())
                                     : (::unlink(QFile::encodeName(ruta).constData()) == 0 ? 0 : errno);
                if (err != 0) r.noRepuestos << ruta;
            } else if (estado == QLatin1String("F")) {
                QFile copia(campo(e, 5));
                const auto permisos = QFileDevice::Permissions(campo(e, 6).toInt());
                QByteArray antes;
                if (!copia.open(QIODevice::ReadOnly) || (antes = copia.readAll()).size() != copia.size()) {
                    r.noRepuestos << ruta;
                    continue;
                }
                QFile ahora(ruta);
                if (EsArchivo(ruta) && ahora.permissions() == permisos && ahora.open(QIODevice::ReadOnly) && ahora.readAll() == antes)
                    continue;
                ahora.close();
                if (antes.isNull()) antes = QByteArray("");
                const int err = hive ? AlmacenRegistro::ReponerArchivo(ruta, antes) : ReemplazarArchivo(ruta, antes);
                if (err != 0 || !QFile::setPermissions(ruta, permisos)) r.noRepuestos << ruta;
            }
        }
    }
    // what could not be put back waits in the journal for the next start
    if (r.noRepuestos.isEmpty() && !r.servidorPendiente) Terminar();
    return r;
}

void Diario::Terminar()
{
    // the journal first: copies without it are only left over, never files
    // that a replay would find missing and wait on for ever
    QFile::remove(diario_);
    SincronizarCarpeta(carpeta_);
    Paso("terminada");
    QDir(copias_).removeRecursively();
}

QString Diario::CopiasSueltas() const { return !Pendiente() && QFileInfo(copias_).isDir() ? copias_ : QString(); }

} // namespace Instalacion
