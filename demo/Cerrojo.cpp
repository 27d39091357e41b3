#include "Cerrojo.h"

#include "Carpetas.h"

#include "data/Plazo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Instalacion {

namespace {

using Carpetas::Real;

volatile std::sig_atomic_t gSenal = 0;

extern "C" void AnotarSenal(int senal)
{
    if (gSenal == 0) gSenal = senal;
    // a wait on a server in course is cut, as its bound would cut it
    Plazo::Interrumpe();
}

QString Motivo(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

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

namespace {

// The lock's file while the folder is not made: beside it, in its parent,
// so that it is taken before the folder is made.
// Named from the folder's resolved path (its parent's, with its name, while
// it is not made), so that every path to one folder meets one lock.
QString JuntoA(const QString& carpeta)
{
    QString c = QDir::cleanPath(carpeta);
    const QString real = Real(c), padre = Real(QFileInfo(c).absolutePath());
    if (!real.isEmpty()) c = real;
    else if (!padre.isEmpty()) c = QDir::cleanPath(padre + QLatin1Char('/') + QFileInfo(c).fileName());
    const QFileInfo i(c);
    const QString sufijo = QStringLiteral(".rivi12-demo.cerrojo");
    QString nombre = QLatin1Char('.') + i.fileName() + sufijo;
    // a name the file system would refuse (a folder's name near its limit):
    // its digest stands for it, the same for every path to the folder
    if (QFile::encodeName(nombre).size() > NAME_MAX)
        nombre = QLatin1Char('.')
                 + QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(i.fileName()), QCryptographicHash::Sha256).toHex().left(40))
                 + sufijo;
    return i.absolutePath() + QLatin1Char('/') + nombre;
}

QString Absoluta(const QString& carpeta)
{
    QString c = QDir::cleanPath(QFileInfo(carpeta).absoluteFilePath());
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

// flock without waiting, a signal's interruption retried until one is noted.
int SinEsperar(int fd)
{
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR && !gSenal) {}
    return r == 0 ? 0 : errno;
}

} // namespace

Cerrojo::Cerrojo(QString carpeta) : carpeta_(Absoluta(carpeta)) {}

Cerrojo::~Cerrojo()
{
    if (fdCarpeta_ >= 0) ::close(fdCarpeta_);
    if (fd_ < 0) return;
    // removed while still held: a build that opened it meanwhile sees another file and takes the new one
    ::unlink(QFile::encodeName(cerrojo_).constData());
    ::close(fd_);
}

bool Cerrojo::Tomar(QString* error)
{
    const auto ocupada = [&](const QString& pid) {
        if (error)
            *error = QStringLiteral("Otra creación de la empresa trabaja en ") + carpeta_
                     + (pid.isEmpty() ? QString() : QStringLiteral(" (proceso ") + pid + QLatin1Char(')'))
                     + QStringLiteral(": no se escribió nada; corra esta de nuevo cuando aquella termine.");
        return false;
    };
    // A folder that is there is held by itself: no write right outside it
    // is needed. A build that is making it holds the file beside it first.
    if (QFileInfo(carpeta_).isDir()) {
        if (!TomarCarpeta(error)) return false;
        const QByteArray beside = QFile::encodeName(JuntoA(carpeta_));
        const int fd = ::open(beside.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return true;
        struct stat st {};
        const bool propio = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const int e = propio ? SinEsperar(fd) : 0;
        char pid[32] = {};
        if (e == EWOULDBLOCK) (void)!::pread(fd, pid, sizeof pid - 1, 0);
        // one a killed build left: it goes while held (one who opened it meanwhile sees another file), where the parent lets it
        else if (propio && e == 0) (void)::unlink(beside.constData());
        ::close(fd);
        if (e != EWOULDBLOCK) return true;
        ::close(fdCarpeta_);
        fdCarpeta_ = -1;
        return ocupada(QString::fromLatin1(pid).trimmed());
    }
    // resolved as it is taken: the folder's parent is there by now
    cerrojo_ = JuntoA(carpeta_);
    const QByteArray ruta = QFile::encodeName(cerrojo_);
    for (int intento = 0; intento < 100; ++intento) {
        // never through a link: the pid is written over what it opens
        const int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (error) *error = QStringLiteral("No se puede crear ") + cerrojo_ + QStringLiteral(": ") + Motivo(errno) + QStringLiteral(". No se escribió nada.");
            return false;
        }
        const int e = SinEsperar(fd);
        if (e != 0) {
            char pid[32] = {};
            (void)!::pread(fd, pid, sizeof pid - 1, 0);
            ::close(fd);
            if (e == EWOULDBLOCK) return ocupada(QString::fromLatin1(pid).trimmed());
            if (error) *error = QStringLiteral("No se puede tomar ") + cerrojo_ + QStringLiteral(": ") + Motivo(e) + QStringLiteral(". No se escribió nada.");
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

bool Cerrojo::TomarCarpeta(QString* error)
{
    const QByteArray ruta = QFile::encodeName(carpeta_);
    if (fdCarpeta_ >= 0) {
        // still the folder there (a replay may have removed the one held, and a build make it anew)
        struct stat tomada {}, ahora {};
        if (::fstat(fdCarpeta_, &tomada) == 0 && ::stat(ruta.constData(), &ahora) == 0 && tomada.st_ino == ahora.st_ino && tomada.st_dev == ahora.st_dev)
            return true;
        ::close(fdCarpeta_);
        fdCarpeta_ = -1;
    }
    const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = QStringLiteral("No se puede abrir ") + carpeta_ + QStringLiteral(": ") + Motivo(errno) + QStringLiteral(". No se escribió nada.");
        return false;
    }
    // A build holding the file beside the folder while it makes it takes
    // the folder too: one that met the folder meanwhile lets it go at once.
    int e = SinEsperar(fd);
    for (int vez = 0; e == EWOULDBLOCK && fd_ >= 0 && vez < 200 && !gSenal; ++vez) {
        ::usleep(10000);
        e = SinEsperar(fd);
    }
    if (e != 0) {
        ::close(fd);
        if (error)
            *error = e == EWOULDBLOCK ? QStringLiteral("Otra creación de la empresa trabaja en ") + carpeta_
                                            + QStringLiteral(": no se escribió nada; corra esta de nuevo cuando aquella termine.")
                                      : QStringLiteral("No se puede tomar ") + carpeta_ + QStringLiteral(": ") + Motivo(e) + QStringLiteral(". No se escribió nada.");
        return false;
    }
    fdCarpeta_ = fd;
    return true;
}

} // namespace Instalacion
