#include "Diario.h"

#include "Carpetas.h"

#include "data/Plazo.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Reemplazo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <iterator>
#include <optional>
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

bool Hay(const QString& ruta)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0;
}

bool EsArchivo(const QString& ruta)
{
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// What is at ruta as an older journal named it: "device:inode:type:time".
QString IdentidadVieja(const QString& ruta)
{
    const QByteArray r = QFile::encodeName(ruta);
    struct statx sx {};
    if (::statx(AT_FDCWD, r.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME, &sx) != 0) return {};
    const mode_t m = sx.stx_mode;
    const QChar tipo = S_ISDIR(m) ? QLatin1Char('d') : S_ISREG(m) ? QLatin1Char('f') : S_ISLNK(m) ? QLatin1Char('l') : QLatin1Char('o');
    QString id = QString::number(qulonglong(makedev(sx.stx_dev_major, sx.stx_dev_minor))) + QLatin1Char(':') + QString::number(qulonglong(sx.stx_ino))
                 + QLatin1Char(':') + tipo;
    const auto tiempo = [](const struct statx_timestamp& t) { return QString::number(qlonglong(t.tv_sec)) + QLatin1Char('.') + QString::number(t.tv_nsec); };
    if (sx.stx_mask & STATX_BTIME) id += QStringLiteral(":b") + tiempo(sx.stx_btime);
    else if (S_ISREG(m) && (sx.stx_mask & STATX_CTIME)) id += QStringLiteral(":c") + tiempo(sx.stx_ctime);
    return id;
}

// An older journal's identity: every field named is the same.
bool MismaVieja(const QString& ahora, const QString& anotada)
{
    if (ahora.isEmpty() || anotada.isEmpty()) return ahora == anotada;
    const QStringList a = ahora.split(QLatin1Char(':')), b = anotada.split(QLatin1Char(':'));
    return b.size() >= 2 && b == a.mid(0, b.size());
}

// The attribute that carries the run's mark on a folder it made.
constexpr char kAtributoMarca[] = "user.rivi12-demo.obra";

// The mark on a folder; *soporta false when its file system keeps none.
QString MarcaDe(const QString& ruta, bool* soporta)
{
    char valor[128];
    const ssize_t n = ::lgetxattr(QFile::encodeName(ruta).constData(), kAtributoMarca, valor, sizeof valor);
    *soporta = n >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
    return n > 0 ? QString::fromLatin1(valor, int(n)) : QString();
}

// A file's bytes digested (SHA-256, hex); empty when it cannot be read.
QString Digesto(const QString& ruta)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    char bloque[65536];
    ssize_t n;
    while ((n = ::read(fd, bloque, sizeof bloque)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return {};
        }
        h.addData(QByteArrayView(bloque, n));
    }
    ::close(fd);
    return QString::fromLatin1(h.result().toHex());
}

// What is at ruta, itself (a link is not followed), empty when nothing. It
// survives what keeps a folder whole (a copy, a move to another disk, a
// remount): a file is the digest of its bytes ("f:DIGEST"); a folder is the
// run's mark on it, with its inode and birth time for a file system that
// keeps no marks ("d:MARK:INODE:BIRTH"); a link is its target ("l:TARGET").
QString IdentidadDe(const QString& ruta)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, QFile::encodeName(ruta).constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0) return {};
    const mode_t m = sx.stx_mode;
    if (S_ISREG(m)) {
        const QString d = Digesto(ruta);
        return d.isEmpty() ? QStringLiteral("f:?") : QStringLiteral("f:") + d;
    }
    if (S_ISLNK(m)) return QStringLiteral("l:") + QString::fromUtf8(Enlace(ruta).toPercentEncoding());
    if (!S_ISDIR(m)) return QStringLiteral("o:");
    bool soporta = false;
    const QString nacida = sx.stx_mask & STATX_BTIME ? QString::number(qlonglong(sx.stx_btime.tv_sec)) + QLatin1Char('.') + QString::number(sx.stx_btime.tv_nsec)
                                                     : QString();
    return QStringLiteral("d:") + MarcaDe(ruta, &soporta) + QLatin1Char(':') + QString::number(qulonglong(sx.stx_ino)) + QLatin1Char(':') + nacida;
}

// Whether what is at ruta now is what the journal named (empty: nothing).
// A folder marked is known by its mark alone; one whose file system keeps
// no marks, by its inode and birth time (a remount changes the device).
bool Coincide(const QString& ruta, const QString& anotada)
{
    if (!anotada.isEmpty() && anotada.front().isDigit()) return MismaVieja(IdentidadVieja(ruta), anotada);
    const QString ahora = IdentidadDe(ruta);
    if (ahora.isEmpty() || anotada.isEmpty()) return ahora == anotada;
    if (!anotada.startsWith(QLatin1String("d:"))) return ahora == anotada && ahora != QLatin1String("f:?");
    if (!ahora.startsWith(QLatin1String("d:"))) return false;
    const QStringList a = ahora.split(QLatin1Char(':')), b = anotada.split(QLatin1Char(':'));
    if (a.size() != 4 || b.size() != 4) return false;
    bool soporta = false;
    MarcaDe(ruta, &soporta);
    if (!b[1].isEmpty() && soporta) return a[1] == b[1];
    return !b[3].isEmpty() && a[2] == b[2] && a[3] == b[3];
}

using Carpetas::Real;

// A folder itself, never a link to one: what a recursive removal may enter.
bool CarpetaPropia(const QString& ruta)
{
    struct stat st {};
    QString r = ruta;
    while (r.endsWith(QLatin1Char('/')) && r.size() > 1) r.chop(1);
    return ::lstat(QFile::encodeName(r).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes the folder dentro of the open folder padre and all it holds,
// entering no link: each level is opened as a folder that is no link.
bool QuitarDentro(int padre, const char* dentro)
{
    const int fd = ::openat(padre, dentro, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode) ? !QuitarDentro(fd, e->d_name) : ::unlinkat(fd, e->d_name, 0) != 0) ok = false;
    }
    ::closedir(d);
    return ok && ::unlinkat(padre, dentro, AT_REMOVEDIR) == 0;
}

// A folder and all it holds, never through a link: a link there is left.
bool QuitarCarpeta(const QString& ruta)
{
    QString r = ruta;
    while (r.endsWith(QLatin1Char('/')) && r.size() > 1) r.chop(1);
    return CarpetaPropia(r) && QuitarDentro(AT_FDCWD, QFile::encodeName(r).constData());
}

using Carpetas::Dentro;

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
QString Cerrojo(const QString& carpeta)
{
    QString c = QDir::cleanPath(carpeta);
    const QString real = Real(c), padre = Real(QFileInfo(c).absolutePath());
    if (!real.isEmpty()) c = real;
    else if (!padre.isEmpty()) c = QDir::cleanPath(padre + QLatin1Char('/') + QFileInfo(c).fileName());
    const QFileInfo i(c);
    return i.absolutePath() + QStringLiteral("/.") + i.fileName() + QStringLiteral(".rivi12-demo.cerrojo");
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

Diario::Diario(QString carpeta)
    : carpeta_(Absoluta(carpeta)), diario_(carpeta_ + QStringLiteral(".rivi12-demo.diario")),
      copias_(carpeta_ + QStringLiteral(".rivi12-demo.diario.d/")), marca_(QUuid::createUuid().toString(QUuid::Id128))
{
}

Diario::~Diario()
{
    if (fdCarpeta_ >= 0) ::close(fdCarpeta_);
    if (fd_ < 0) return;
    // removed while still held: a build that opened it meanwhile sees another file and takes the new one
    ::unlink(QFile::encodeName(cerrojo_).constData());
    ::close(fd_);
}

bool Diario::Tomar(QString* error)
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
        const QByteArray beside = QFile::encodeName(Cerrojo(carpeta_));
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
    cerrojo_ = Cerrojo(carpeta_);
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

bool Diario::TomarCarpeta(QString* error)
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

bool Diario::Pendiente() const { return QFileInfo::exists(diario_) || QFileInfo(diario_).isSymLink(); }

bool Diario::Relativa(const QString& ruta, QString& relativa, QString* error) const
{
    const QString a = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath()), c = carpeta_.chopped(1);
    // the nearest folder above that is there, links resolved, is inside too:
    // a replay would refuse what a link led outside
    QString arriba = QFileInfo(a).absolutePath(), real = Real(arriba);
    while (real.isEmpty() && arriba != QFileInfo(arriba).absolutePath()) {
        arriba = QFileInfo(arriba).absolutePath();
        real = Real(arriba);
    }
    const QString base = Real(c);
    const bool enlazada = a != c && !real.isEmpty() && !base.isEmpty() && !Dentro(real, base);
    // the names below the folder, which the path may reach by another way (a link to it, a bind mount)
    QString sobre = a;
    QStringList debajo;
    while (!Carpetas::Misma(sobre, c) && sobre != QFileInfo(sobre).absolutePath()) {
        debajo.prepend(QFileInfo(sobre).fileName());
        sobre = QFileInfo(sobre).absolutePath();
    }
    const bool alcanzada = Carpetas::Misma(sobre, c);
    if (a == c || (alcanzada && debajo.isEmpty())) relativa = QStringLiteral(".");
    else if (a.startsWith(carpeta_) && !enlazada) relativa = a.mid(carpeta_.size());
    else if (alcanzada && !enlazada) relativa = debajo.join(QLatin1Char('/'));
    else {
        if (error)
            *error = ruta + QStringLiteral(" está fuera de la carpeta de instalación ") + carpeta_
                     + QStringLiteral(": la creación sólo cambia lo que está dentro de ella.");
        return false;
    }
    return true;
}

bool Diario::Anotar(const QStringList& campos, QString* error, bool pese)
{
    if (gSenal && !pese) {
        if (error) *error = Interrupcion();
        return false;
    }
    QByteArray linea;
    for (const QString& c : campos) linea += (linea.isEmpty() ? "" : " ") + c.toUtf8().toPercentEncoding("/.-_:", " ");
    linea += '\n';
    const bool nuevo = !Pendiente();
    const int fd = ::open(QFile::encodeName(diario_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    int e = fd < 0 ? errno : EscribirTodo(fd, linea);
    if (fd >= 0) {
        if (e == 0 && ::fdatasync(fd) != 0) e = errno;
        ::close(fd);
    }
    if (e == 0 && nuevo) SincronizarCarpeta(carpeta_);
    if (e != 0 && error) *error = QStringLiteral("No se puede escribir ") + diario_ + QStringLiteral(": ") + Motivo(e) + QLatin1Char('.');
    return e == 0;
}

bool Diario::Carpeta(const QString& ruta, QString* error)
{
    QString r;
    return Relativa(ruta, r, error) && Anotar({QStringLiteral("C"), r}, error);
}

bool Diario::Identidad(const QString& ruta, QString* error)
{
    QString r;
    if (!Relativa(ruta, r, error)) return false;
    // a folder the run made carries its mark, which a copy or a move keeps
    if (CarpetaPropia(ruta)) (void)::lsetxattr(QFile::encodeName(ruta).constData(), kAtributoMarca, marca_.toLatin1().constData(), size_t(marca_.size()), 0);
    const QString id = IdentidadDe(ruta);
    // nothing there: nothing of the run's to name
    return id.isEmpty() || Anotar({QStringLiteral("I"), r, id}, error);
}

bool Diario::Obra(const QString& ruta, QString* error)
{
    QString r;
    return Relativa(ruta, r, error) && Anotar({QStringLiteral("O"), r}, error);
}

bool Diario::Apartado(const QString& ruta, const QString& aparte, const QString& nuevo, QString* error)
{
    QString r, a;
    if (!Relativa(ruta, r, error) || (!aparte.isEmpty() && !Relativa(aparte, a, error))) return false;
    // what was kept aside and what takes the place, by identity: a replay
    // renames back only the one over the other
    return Anotar({QStringLiteral("M"), r, a, aparte.isEmpty() ? QString() : IdentidadDe(aparte), nuevo.isEmpty() ? QString() : IdentidadDe(nuevo)},
                  error);
}

bool Diario::Servidor(const QStringList& campos, QString* error) { return Anotar(QStringList{QStringLiteral("S")} + campos, error); }

bool Diario::Objeto(const QString& base, const QString& tipo, const QString& nombre, QString* error)
{
    return Anotar({QStringLiteral("X"), base, tipo, nombre}, error);
}

bool Diario::Confirmacion(const QString& marca, QString* error) { return Anotar({QStringLiteral("K"), marca}, error); }

bool Diario::Archivo(const QString& ruta, const QString& nombre, bool hive, QString* error)
{
    QString rel;
    if (!Relativa(ruta, rel, error)) return false;
    const QFileInfo i(ruta);
    const QByteArray enlace = Enlace(ruta);
    // a link to nothing: a write through it makes the file it names
    if (i.isSymLink() && !i.exists()) {
        QString destino;
        if (!Relativa(i.symLinkTarget(), destino, error)) return false;
        if (!Anotar({QStringLiteral("A"), destino, QString(), QStringLiteral("0"), QStringLiteral("N")}, error)) return false;
        return Anotar({QStringLiteral("A"), rel, nombre, QStringLiteral("0"), QStringLiteral("L"), QString::fromLocal8Bit(enlace)}, error);
    }
    // a write through a link changes the file it names, which a replay puts back: that one must be inside too
    if (i.isSymLink() && i.isFile()) {
        QString destino;
        if (!Relativa(Real(ruta), destino, error)) return false;
    }
    const QString h = hive ? QStringLiteral("1") : QStringLiteral("0");
    if (!i.exists() && !i.isSymLink()) return Anotar({QStringLiteral("A"), rel, nombre, h, QStringLiteral("N")}, error);
    // a device or a folder there is no file the build rewrites: named, not copied
    if (!i.isFile()) return Anotar({QStringLiteral("A"), rel, nombre, h, QStringLiteral("O")}, error);
    QFile f(ruta);
    QByteArray bytes;
    if (!f.open(QIODevice::ReadOnly) || (bytes = f.readAll()).size() != f.size()) {
        if (error) *error = QStringLiteral("No se puede leer ") + ruta + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // the copies go in a folder of the journal's own, never through a link
    if (Hay(copias_.chopped(1)) && !CarpetaPropia(copias_)) {
        if (error) *error = copias_ + QStringLiteral(" no es una carpeta: no se puede guardar allí cómo estaba ") + ruta + QLatin1Char('.');
        return false;
    }
    if (!QDir().mkpath(copias_)) {
        if (error) *error = QStringLiteral("No se puede crear ") + copias_;
        return false;
    }
    // the copy is on disk before the entry that names it (a new file: one a run left there is no path out)
    const QString copia = QString::number(++copias_hechas_);
    (void)::unlink(QFile::encodeName(copias_ + copia).constData());
    const int e = ReemplazarArchivo(copias_ + copia, bytes);
    if (e != 0) {
        if (error) *error = FalloEscritura(copias_ + copia, e);
        return false;
    }
    return Anotar({QStringLiteral("A"), rel, nombre, h, QStringLiteral("F"), QStringLiteral(".rivi12-demo.diario.d/") + copia,
                   QString::number(int(i.permissions()))},
                  error);
}

QList<QStringList> Diario::Entradas(bool* legible) const
{
    QList<QStringList> entradas;
    QFile f(diario_);
    *legible = true;
    // a journal that is there but cannot be read is no empty one
    if (!f.open(QIODevice::ReadOnly)) {
        *legible = !Pendiente();
        return entradas;
    }
    QList<QByteArray> lineas = f.readAll().split('\n');
    // a line cut by a full disk or a crash names a path cut short: its change never ran
    lineas.removeLast();
    for (const QByteArray& linea : std::as_const(lineas)) {
        if (linea.isEmpty()) continue;
        QStringList campos;
        for (const QByteArray& c : linea.split(' ')) campos << QString::fromUtf8(QByteArray::fromPercentEncoding(c));
        entradas << campos;
    }
    return entradas;
}

QStringList Diario::ServidorPendiente(bool* confirmacion) const
{
    bool legible = false;
    QStringList servidor;
    if (confirmacion) *confirmacion = false;
    for (const QStringList& e : Entradas(&legible)) {
        if (e[0] == QLatin1String("T")) return {};
        if (e[0] == QLatin1String("S")) servidor = e.mid(1);
        if (e[0] == QLatin1String("K") && confirmacion) *confirmacion = true;
    }
    return servidor;
}

bool Diario::Terminada() const
{
    bool legible = false;
    for (const QStringList& e : Entradas(&legible))
        if (e[0] == QLatin1String("T")) return true;
    return false;
}

namespace {

using Carpetas::Resuelta;

} // namespace

void Diario::QuitarObras(const QList<QStringList>& entradas, QStringList* ajenos)
{
    const QString real = Real(carpeta_);
    QMap<QString, QString> identidades;
    for (const QStringList& e : entradas)
        if (e[0] == QLatin1String("I") && e.size() > 2) identidades[QDir::cleanPath(e[1])] = e[2];
    for (const QStringList& e : entradas) {
        if (e[0] != QLatin1String("O") || e.size() < 2) continue;
        const QString limpia = QDir::cleanPath(e[1]);
        if (limpia.isEmpty() || limpia == QLatin1String(".") || QDir::isAbsolutePath(limpia) || limpia == QLatin1String("..")
            || limpia.startsWith(QLatin1String("../")))
            continue;
        const QString lugar = carpeta_ + limpia;
        if (!Hay(lugar)) continue;
        // by its identity, never through a link, in a folder that leads inside
        const QString padre = Real(QFileInfo(lugar).absolutePath());
        const QString id = identidades.value(limpia);
        if (id.isEmpty() || !Coincide(lugar, id) || !CarpetaPropia(lugar) || real.isEmpty() || !Dentro(padre, real) || !QuitarCarpeta(lugar))
            *ajenos << lugar;
    }
}

Diario::Resultado Diario::Reponer(const Deshacer& deshacer, const Consulta& consulta, const Objecion& objecion)
{
    Resultado r;
    bool legible = false;
    const QList<QStringList> entradas = Entradas(&legible);
    // a journal that is there but cannot be read stays for the next start
    if (!legible) {
        r.noRepuestos << diario_;
        return r;
    }
    const auto campo = [](const QStringList& c, int i) { return i < c.size() ? c[i] : QString(); };
    const auto tiene = [&](const char* tipo) {
        for (const QStringList& e : entradas)
            if (e[0] == QLatin1String(tipo)) return true;
        return false;
    };
    // a build that had ended left its journal, and maybe its work folders
    // and copies: nothing is undone, they only go
    if (tiene("T")) {
        r.terminada = true;
        QuitarObras(entradas, &r.ajenos);
        QString motivo;
        if (!Quitar(&motivo)) r.noRepuestos << diario_;
        r.ajenos.removeDuplicates();
        return r;
    }
    // an earlier replay put everything back and was stopped as it tidied
    const bool repuesta = tiene("R");
    // Every path the journal names is inside its folder, or nothing is
    // touched: a journal copied, moved or written by hand never reaches out.
    const QString real = Real(carpeta_);
    const auto adentro = [&](const QString& rel, QString* ruta) {
        const QString limpia = QDir::cleanPath(rel);
        if (rel.isEmpty() || QDir::isAbsolutePath(rel) || limpia == QLatin1String("..") || limpia.startsWith(QLatin1String("../")))
            return false;
        *ruta = limpia == QLatin1String(".") ? carpeta_.chopped(1) : carpeta_ + limpia;
        if (limpia == QLatin1String(".")) return true;
        // and so is what its folders lead to through links
        const QString padre = Real(QFileInfo(*ruta).absolutePath());
        return padre.isEmpty() || real.isEmpty() || Dentro(padre, real);
    };
    QMap<QString, QString> identidades;
    for (const QStringList& e : entradas) {
        QStringList rutas;
        const QString tipo = e[0];
        if (tipo == QLatin1String("C") || tipo == QLatin1String("O") || tipo == QLatin1String("I")) rutas << campo(e, 1);
        else if (tipo == QLatin1String("M")) rutas << campo(e, 1) << (campo(e, 2).isEmpty() ? QStringLiteral(".") : campo(e, 2));
        else if (tipo == QLatin1String("A")) {
            rutas << campo(e, 1);
            if (campo(e, 4) == QLatin1String("F")) rutas << campo(e, 5);
        }
        for (const QString& rel : std::as_const(rutas)) {
            QString ruta;
            if (!adentro(rel, &ruta)) r.fuera << rel;
            // a folder the run made is one a removal enters: where it leads is inside too
            else if ((tipo == QLatin1String("C") || tipo == QLatin1String("O")) && !real.isEmpty() && !Real(ruta).isEmpty()
                     && !Dentro(Real(ruta), real))
                r.fuera << rel;
            // a link put back leads inside: what is later written or removed through it would not be
            else if (tipo == QLatin1String("A") && campo(e, 4) == QLatin1String("L") && !real.isEmpty()) {
                const QString enlace = campo(e, 5);
                const QString destino = QDir::isAbsolutePath(enlace) ? enlace : QFileInfo(ruta).absolutePath() + QLatin1Char('/') + enlace;
                if (enlace.isEmpty() || !Dentro(Resuelta(destino), real)) r.fuera << rel;
            }
        }
        if (tipo == QLatin1String("I")) identidades[QDir::cleanPath(campo(e, 1))] = campo(e, 2);
    }
    if (!r.fuera.isEmpty()) {
        r.fuera.removeDuplicates();
        return r;
    }
    const auto ruta = [&](const QString& rel) {
        QString a;
        adentro(rel, &a);
        return a;
    };
    // what is at rel is what the run made there (none recorded: unknown)
    const auto suyo = [&](const QString& rel) {
        const QString id = identidades.value(QDir::cleanPath(rel));
        return id.isEmpty() ? std::optional<bool>() : std::optional<bool>(Coincide(ruta(rel), id));
    };
    // Each act resolves its path again as it is done: its folder, and a
    // link at it that a write would follow, lead inside.
    const auto aun = [&](const QString& lugar) {
        if (real.isEmpty() || lugar == carpeta_.chopped(1)) return true;
        const QString padre = Real(QFileInfo(lugar).absolutePath());
        if (!padre.isEmpty() && !Dentro(padre, real)) return false;
        const QString destino = QFileInfo(lugar).isSymLink() ? Real(lugar) : QString();
        return destino.isEmpty() || Dentro(destino, real);
    };
    QStringList servidor, objetos;
    for (const QStringList& e : std::as_const(entradas)) {
        if (e[0] == QLatin1String("S")) servidor = e.mid(1);
        if (e[0] == QLatin1String("X")) objetos << campo(e, 1) + QLatin1Char(' ') + campo(e, 2) + QLatin1Char(' ') + campo(e, 3);
        // the commit was sent: undoing the files of a company the server kept would split them
        if (e[0] == QLatin1String("K") && consulta && !repuesta) {
            QString motivo;
            const Confirmada c = consulta(servidor, campo(e, 1), &motivo);
            if (c == Confirmada::No) continue;
            if (c == Confirmada::Si) {
                r.conservada = true;
                // the build was whole: only its work folders, copies and journal go
                const bool marcada = Anotar({QStringLiteral("T")}, &motivo, true);
                QuitarObras(entradas, &r.ajenos);
                if (!Quitar(&motivo, marcada)) r.noRepuestos << diario_;
            } else {
                r.servidorPendiente = r.intacto = true;
                r.servidor = motivo;
            }
            return r;
        }
    }
    // Every entry is decided before anything is done: what is to be put
    // back, removed or left (someone else's). When one cannot be acted on
    // nothing is touched, and the journal keeps what it kept aside.
    QList<std::function<bool()>> actos;   // false: stop, the path led outside
    QMap<qsizetype, QString> nombrados;   // by entry: put back, or found as it was
    QStringList carpetas;                 // the folders the run made, deepest first
    QStringList ajenosArchivos;
    for (qsizetype n = entradas.size() - 1; n >= 0 && !repuesta; --n) {
        const QStringList& e = entradas[n];
        const QString tipo = e[0], rel = campo(e, 1), lugar = ruta(rel);
        if (tipo == QLatin1String("C") || tipo == QLatin1String("O")) {
            carpetas << rel;
        } else if (tipo == QLatin1String("M")) {
            const QString aparte = campo(e, 2).isEmpty() ? QString() : ruta(campo(e, 2));
            const QString idAparte = campo(e, 3), idNuevo = campo(e, 4);
            const bool hay = Hay(lugar);
            // the earlier file is in its place already (put back by a replay stopped since, or never moved)
            if (!aparte.isEmpty() && hay && Coincide(lugar, idAparte)) continue;
            if (hay && !Coincide(lugar, idNuevo)) {
                // someone else's file in the place: left, but never while the earlier one waits aside
                if (aparte.isEmpty()) r.ajenos << lugar;
                else r.cambiados << lugar + QLatin1Char('|') + aparte;
                continue;
            }
            if (aparte.isEmpty()) {
                if (hay)
                    actos << [&r, &aun, rel, lugar] {
                        if (!aun(lugar)) return r.fuera << rel, false;
                        if (::unlink(QFile::encodeName(lugar).constData()) != 0 && errno != ENOENT) r.noRepuestos << lugar;
                        return true;
                    };
            } else if (Coincide(aparte, idAparte)) {
                actos << [&r, &aun, rel, lugar, aparte, aparteRel = campo(e, 2)] {
                    if (!aun(lugar)) return r.fuera << rel, false;
                    if (!aun(aparte)) return r.fuera << aparteRel, false;
                    if (::rename(QFile::encodeName(aparte).constData(), QFile::encodeName(lugar).constData()) != 0) r.noRepuestos << lugar;
                    return true;
                };
            } else {
                (Hay(aparte) ? r.cambiados : r.faltan) << lugar + QLatin1Char('|') + aparte;
            }
        } else if (tipo == QLatin1String("S")) {
            actos << [&r, &deshacer, &objetos, e] {
                bool ok = true;
                r.servidor += deshacer(e.mid(1), objetos, &ok);
                r.servidorPendiente = r.servidorPendiente || !ok;
                return true;
            };
        } else if (tipo == QLatin1String("A")) {
            const bool hive = campo(e, 3) == QLatin1String("1");
            const QString estado = campo(e, 4), nombre = campo(e, 2);
            const auto nombrar = [&nombrados, n, nombre] {
                if (!nombre.isEmpty()) nombrados[n] = nombre;
            };
            struct stat st {};
            const bool hay = ::lstat(QFile::encodeName(lugar).constData(), &st) == 0;
            const QByteArray enlace = campo(e, 5).toLocal8Bit();
            QByteArray antes;
            const auto permisos = QFileDevice::Permissions(campo(e, 6).toInt());
            if (estado == QLatin1String("F")) {
                QFile copia(ruta(campo(e, 5)));
                if (!copia.open(QIODevice::ReadOnly) || (antes = copia.readAll()).size() != copia.size()) {
                    r.sinCopia << lugar;
                    continue;
                }
                if (antes.isNull()) antes = QByteArray("");
            }
            // as it was already (nothing written there, or put back by a replay stopped since;
            // a device or a folder the build did not rewrite)
            QFile ahora(lugar);
            if ((estado == QLatin1String("N") && !hay) || (estado == QLatin1String("O") && hay && !S_ISREG(st.st_mode)) || (estado == QLatin1String("L") && hay && S_ISLNK(st.st_mode) && Enlace(lugar) == enlace)
                || (estado == QLatin1String("F") && hay && S_ISREG(st.st_mode) && ahora.permissions() == permisos && ahora.open(QIODevice::ReadOnly)
                    && ahora.readAll() == antes)) {
                nombrar();
                continue;
            }
            // a file that is no longer the one the run wrote is someone else's now
            // (a folder there is no file: putting it back fails, and waits)
            if (hay && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && suyo(rel) == false) {
                r.ajenos << lugar;
                ajenosArchivos << lugar;
                continue;
            }
            // a write follows a link: the file it reaches is inside too
            const QString destino = Real(lugar);
            if ((estado == QLatin1String("F") || estado == QLatin1String("N")) && EsArchivo(lugar) && !destino.isEmpty() && !real.isEmpty()
                && !Dentro(destino, real)) {
                r.fuera << rel;
                break;
            }
            if (estado == QLatin1String("L")) {
                actos << [&r, &aun, nombrar, rel, lugar, enlace] {
                    if (!aun(lugar)) return r.fuera << rel, false;
                    const QByteArray l = QFile::encodeName(lugar);
                    struct stat st {};
                    if ((::lstat(l.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(l.constData()) != 0)
                        || ::symlink(enlace.constData(), l.constData()) != 0)
                        r.noRepuestos << lugar;
                    else
                        nombrar();
                    return true;
                };
            } else if (estado == QLatin1String("N")) {
                if (!EsArchivo(lugar)) {
                    r.ajenos << lugar;
                    continue;
                }
                actos << [&r, &aun, nombrar, rel, lugar, hive] {
                    if (!aun(lugar)) return r.fuera << rel, false;
                    const int err = hive ? AlmacenRegistro::ReponerArchivo(lugar, QByteArray())
                                         : (::unlink(QFile::encodeName(lugar).constData()) == 0 || errno == ENOENT ? 0 : errno);
                    if (err != 0) r.noRepuestos << lugar;
                    else nombrar();
                    return true;
                };
            } else if (estado == QLatin1String("F")) {
                actos << [&r, &aun, nombrar, rel, lugar, hive, antes, permisos] {
                    if (!aun(lugar)) return r.fuera << rel, false;
                    const int err = hive ? AlmacenRegistro::ReponerArchivo(lugar, antes) : ReemplazarArchivo(lugar, antes);
                    if (err != 0 || !QFile::setPermissions(lugar, permisos)) r.noRepuestos << lugar;
                    else nombrar();
                    return true;
                };
            }
        }
    }
    if (!r.fuera.isEmpty()) {
        r.fuera.removeDuplicates();
        return r;
    }
    if (!r.faltan.isEmpty() || !r.cambiados.isEmpty() || !r.sinCopia.isEmpty()) {
        r.detenida = true;
        r.ajenos.removeDuplicates();
        return r;
    }
    // the folders that would go, for the caller's check
    if (repuesta)
        for (qsizetype n = entradas.size() - 1; n >= 0; --n)
            if (entradas[n][0] == QLatin1String("C") || entradas[n][0] == QLatin1String("O")) carpetas << campo(entradas[n], 1);
    QStringList quitadas;
    for (const QString& rel : std::as_const(carpetas))
        if (suyo(rel) == true && CarpetaPropia(ruta(rel))) quitadas << ruta(rel);
    if (objecion && !repuesta) {
        r.objecion = objecion(ajenosArchivos, quitadas);
        if (!r.objecion.isEmpty()) {
            r.detenida = true;
            r.ajenos.removeDuplicates();
            return r;
        }
    }
    for (const auto& acto : std::as_const(actos)) {
        r.actuada = true;
        if (!acto()) break;
        Paso("reponiendo");
    }
    for (auto it = nombrados.cbegin(); it != nombrados.cend(); ++it) r.nombrados << it.value();
    if (!r.fuera.isEmpty()) {
        r.fuera.removeDuplicates();
        return r;
    }
    // while anything is pending the journal, its copies and the folders stay for the next start
    if (!r.noRepuestos.isEmpty() || r.servidorPendiente) return r;
    // from here a replay stopped only tidies: everything is back
    QString motivo;
    const bool marcada = repuesta || Anotar({QStringLiteral("R")}, &motivo, true);
    Paso("ordenando");
    // Folders go only when they are the ones the run made and hold nothing
    // more: anything another put there keeps them. The installation folder
    // itself goes last, its journal with it.
    bool instalacion = false;
    for (const QString& rel : std::as_const(carpetas)) {
        const QString lugar = ruta(rel);
        const QFileInfo i(lugar);
        if (!i.exists() && !i.isSymLink()) continue;
        const bool obra = entradas.contains(QStringList{QStringLiteral("O"), rel});
        // a work folder killed before its identity was named holds nothing yet: it goes only empty
        if (obra && !suyo(rel).has_value() && CarpetaPropia(lugar) && aun(lugar)) {
            if (::rmdir(QFile::encodeName(lugar).constData()) != 0) r.ajenos << lugar;
            continue;
        }
        // a link where the run made a folder is never the run's: removing would go through it
        if (suyo(rel) != true || !CarpetaPropia(lugar) || !aun(lugar)) {
            r.ajenos << lugar;
            continue;
        }
        if (QDir::cleanPath(rel) == QLatin1String(".")) {
            instalacion = true;
            continue;
        }
        if (obra ? !QuitarCarpeta(lugar) : ::rmdir(QFile::encodeName(lugar).constData()) != 0) r.ajenos << lugar;
    }
    if (!Quitar(&motivo, marcada)) {
        r.noRepuestos << diario_;
        return r;
    }
    if (instalacion && ::rmdir(QFile::encodeName(carpeta_).constData()) != 0) r.ajenos << carpeta_.chopped(1);
    r.ajenos.removeDuplicates();
    return r;
}

bool Diario::Quitar(QString* error, bool marcado)
{
    // A journal that says its replay or its build is over goes after its
    // copies: stopped between, it only tidies again. One that could not
    // say so goes first: copies without it are only left over, never files
    // a replay would find missing and wait on for ever.
    if (marcado && CarpetaPropia(copias_)) QuitarCarpeta(copias_);
    if (marcado) Paso("terminada");
    if (::unlink(QFile::encodeName(diario_).constData()) != 0 && errno != ENOENT) {
        if (error) *error = QStringLiteral("No se puede quitar ") + diario_ + QStringLiteral(": ") + Motivo(errno) + QLatin1Char('.');
        return false;
    }
    SincronizarCarpeta(carpeta_);
    if (!marcado) Paso("terminada");
    if (!marcado && CarpetaPropia(copias_)) QuitarCarpeta(copias_);
    return true;
}

bool Diario::Terminar(QString* error)
{
    // the journal says the build ended before anything goes: a replay that finds it only tidies
    if (Pendiente() && !Anotar({QStringLiteral("T")}, error)) return false;
    Paso("terminando");
    bool legible = false;
    QStringList ajenos;
    QuitarObras(Entradas(&legible), &ajenos);
    return Quitar(error);
}


} // namespace Instalacion
