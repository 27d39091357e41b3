#include "Diario.h"
#include "platform/Archivos.h"

#include "Carpetas.h"

#include "data/Plazo.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Reemplazo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <climits>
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

// A link's target, read through the folder fd (AT_FDCWD: from here).
QByteArray EnlaceEn(int fd, const char* nombre)
{
    char texto[4096];
    const ssize_t n = ::readlinkat(fd, nombre, texto, sizeof texto);
    return n < 0 ? QByteArray() : QByteArray(texto, n);
}

QByteArray Enlace(const QString& ruta) { return EnlaceEn(AT_FDCWD, QFile::encodeName(ruta).constData()); }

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
QString IdentidadVieja(int fd, const char* nombre)
{
    struct statx sx {};
    if (::statx(fd, nombre, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME, &sx) != 0) return {};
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

// A file's bytes digested (SHA-256, hex); empty when it cannot be read.
QString DigestoEn(int carpeta, const char* nombre)
{
    const int fd = ::openat(carpeta, nombre, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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

QString Digesto(const QString& ruta) { return DigestoEn(AT_FDCWD, QFile::encodeName(ruta).constData()); }

// What is at nombre in the folder fd (AT_FDCWD: a path from here), itself
// (a link is not followed), empty when nothing. It survives whatever keeps
// the bytes (a copy, a backup restored, a move to another disk): a file is
// the digest of its bytes ("f:DIGEST"); a link is its target ("l:TARGET");
// a folder is only one ("d:"): what it holds says whether it is still the run's.
QString IdentidadEn(int fd, const char* nombre)
{
    struct stat st {};
    if (::fstatat(fd, nombre, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (S_ISREG(st.st_mode)) {
        const QString d = DigestoEn(fd, nombre);
        return d.isEmpty() ? QStringLiteral("f:?") : QStringLiteral("f:") + d;
    }
    if (S_ISLNK(st.st_mode)) return QStringLiteral("l:") + QString::fromUtf8(EnlaceEn(fd, nombre).toPercentEncoding());
    return S_ISDIR(st.st_mode) ? QStringLiteral("d:") : QStringLiteral("o:");
}

QString IdentidadDe(const QString& ruta) { return IdentidadEn(AT_FDCWD, QFile::encodeName(ruta).constData()); }

// Whether an identity the journal named is a folder's (an older journal's too).
bool DeCarpeta(const QString& anotada)
{
    if (!anotada.isEmpty() && anotada.front().isDigit()) return anotada.section(QLatin1Char(':'), 2, 2) == QLatin1String("d");
    return anotada.startsWith(QLatin1String("d:"));
}

// Whether nombre in the folder fd (AT_FDCWD: a path from here) now is what
// the journal named (empty: nothing).
bool CoincideEn(int fd, const char* nombre, const QString& anotada)
{
    if (!anotada.isEmpty() && anotada.front().isDigit()) return MismaVieja(IdentidadVieja(fd, nombre), anotada);
    const QString ahora = IdentidadEn(fd, nombre);
    if (ahora.isEmpty() || anotada.isEmpty()) return ahora == anotada;
    return ahora == anotada && ahora != QLatin1String("f:?") && !DeCarpeta(anotada);
}

bool Coincide(const QString& ruta, const QString& anotada) { return CoincideEn(AT_FDCWD, QFile::encodeName(ruta).constData(), anotada); }

using Carpetas::Real;

// A folder itself, never a link to one: what a recursive removal may enter.
bool CarpetaPropia(const QString& ruta)
{
    struct stat st {};
    QString r = ruta;
    while (r.endsWith(QLatin1Char('/')) && r.size() > 1) r.chop(1);
    return ::lstat(QFile::encodeName(r).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each name in the folder nombre of padre (not "." nor ".."), with the
// folder's descriptor, the folder opened as one that is no link; cada
// returns false to stop. 0, or the errno of why it cannot be opened.
int CadaEntrada(int padre, const char* nombre, const std::function<bool(int fd, const char* entrada)>& cada)
{
    const int fd = ::openat(padre, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (!cada(fd, e->d_name)) break;
    }
    ::closedir(d);
    return 0;
}

// Removes the folder dentro of the open folder padre and all it holds,
// entering no link: each level is opened as a folder that is no link.
bool QuitarDentro(int padre, const char* dentro)
{
    bool ok = true;
    const int abierta = CadaEntrada(padre, dentro, [&](int fd, const char* entrada) {
        struct stat st {};
        if (::fstatat(fd, entrada, &st, AT_SYMLINK_NOFOLLOW) != 0
            || (S_ISDIR(st.st_mode) ? !QuitarDentro(fd, entrada) : ::unlinkat(fd, entrada, 0) != 0))
            ok = false;
        return true;
    });
    return abierta == 0 && ok && ::unlinkat(padre, dentro, AT_REMOVEDIR) == 0;
}

// A folder and all it holds, never through a link: a link there is left.
bool QuitarCarpeta(const QString& ruta)
{
    QString r = ruta;
    while (r.endsWith(QLatin1Char('/')) && r.size() > 1) r.chop(1);
    return CarpetaPropia(r) && QuitarDentro(AT_FDCWD, QFile::encodeName(r).constData());
}

using Carpetas::Dentro;

constexpr QLatin1String kDiario(".rivi12-demo.diario"), kCopias(".rivi12-demo.diario.d");
// In a company folder while a build of it has not ended: names the installation.
constexpr QLatin1String kMarca(".rivi12-demo.creacion");

// What the journal says the run put where, by path relative to its folder:
// the folders it made, and what it wrote at each path (by identity; "*" a
// write the run had begun and not yet named, whatever is there).
struct Puestos {
    QSet<QString> carpetas;
    QMap<QString, QStringList> archivos;
};

Puestos LoPuesto(const QList<QStringList>& entradas)
{
    Puestos p;
    const auto campo = [](const QStringList& c, int i) { return i < c.size() ? c[i] : QString(); };
    QSet<QString> nombrados;
    for (const QStringList& e : entradas) {
        if (e[0] == QLatin1String("I") && e.size() > 2) nombrados << QDir::cleanPath(e[1]);
        // a file kept aside, named by its bytes once the link is made
        if (e[0] == QLatin1String("M") && !campo(e, 2).isEmpty() && !campo(e, 3).isEmpty()) nombrados << QDir::cleanPath(campo(e, 2));
    }
    for (const QStringList& e : entradas) {
        const QString tipo = e[0];
        if (tipo == QLatin1String("I") && e.size() > 2) {
            if (DeCarpeta(e[2])) p.carpetas << QDir::cleanPath(e[1]);
            else p.archivos[QDir::cleanPath(e[1])] << e[2];
        } else if (tipo == QLatin1String("A") || tipo == QLatin1String("P")) {
            for (qsizetype i = 1; i < (tipo == QLatin1String("P") ? e.size() : qMin<qsizetype>(e.size(), 2)); ++i)
                if (!nombrados.contains(QDir::cleanPath(e[i]))) p.archivos[QDir::cleanPath(e[i])] << QStringLiteral("*");
        } else if (tipo == QLatin1String("M")) {
            // what was kept aside, and what took the place
            if (!campo(e, 2).isEmpty() && !campo(e, 3).isEmpty()) p.archivos[QDir::cleanPath(campo(e, 2))] << campo(e, 3);
            if (!campo(e, 4).isEmpty()) p.archivos[QDir::cleanPath(campo(e, 1))] << campo(e, 4);
        }
    }
    return p;
}

// Whether the folder rel of the installation carpeta (with its "/") is the
// run's: one it made, itself (no link), holding only what the run put
// there (files by their bytes, folders by this same rule; the installation
// folder its journal too). Survives any copy that keeps the bytes; a file
// of anyone else's keeps it. *extranos gets what the run did not put there.
bool DeLaCorrida(const Puestos& p, const QString& carpeta, const QString& rel, QStringList* extranos = nullptr)
{
    if (!p.carpetas.contains(rel)) return false;
    const QString lugar = rel == QLatin1String(".") ? carpeta.chopped(1) : carpeta + rel;
    bool suya = true;
    const int abierta = CadaEntrada(AT_FDCWD, QFile::encodeName(lugar).constData(), [&](int fd, const char* entrada) {
        const QString nombre = QFile::decodeName(entrada);
        if (rel == QLatin1String(".") && (nombre == kDiario || nombre == kCopias)) return true;
        const QString hijo = rel == QLatin1String(".") ? nombre : rel + QLatin1Char('/') + nombre;
        struct stat st {};
        bool es = false;
        if (::fstatat(fd, entrada, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            es = DeLaCorrida(p, carpeta, hijo);
            // a folder the run made is named by itself, with what it holds
            if (!es && extranos && p.carpetas.contains(hijo)) {
                suya = false;
                return true;
            }
        } else {
            const QStringList ids = p.archivos.value(hijo);
            es = ids.contains(QStringLiteral("*"));
            for (qsizetype i = 0; i < ids.size() && !es; ++i) es = Coincide(carpeta + hijo, ids[i]);
        }
        if (es) return true;
        suya = false;
        if (!extranos) return false;
        *extranos << nombre;
        return true;
    });
    return abierta == 0 && suya;
}

// In the folder rel the run made, what cannot be read, added to
// *ilegibles: the folder itself, or what is in it that cannot be looked at,
// or a file at a name the journal gives whose bytes cannot be read.
void Ilegibles(const Puestos& p, const QString& carpeta, const QString& rel, QStringList* ilegibles)
{
    const QString lugar = rel == QLatin1String(".") ? carpeta.chopped(1) : carpeta + rel;
    const int e = CadaEntrada(AT_FDCWD, QFile::encodeName(lugar).constData(), [&](int fd, const char* entrada) {
        const QString nombre = QFile::decodeName(entrada);
        if (rel == QLatin1String(".") && (nombre == kDiario || nombre == kCopias)) return true;
        const QString hijo = rel == QLatin1String(".") ? nombre : rel + QLatin1Char('/') + nombre;
        struct stat st {};
        if (::fstatat(fd, entrada, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            *ilegibles << carpeta + hijo;
            return true;
        }
        const QStringList ids = p.archivos.value(hijo);
        if (S_ISREG(st.st_mode) && !ids.isEmpty() && !ids.contains(QStringLiteral("*")) && Digesto(carpeta + hijo).isEmpty())
            *ilegibles << carpeta + hijo;
        return true;
    });
    // none there, or no folder: the replay's own checks say what it is
    if (e != 0 && e != ENOENT && e != ENOTDIR && e != ELOOP) *ilegibles << lugar;
}

// Each folder named once, not with what lies in it.
void UnaVez(QStringList& rutas)
{
    rutas.sort();
    QStringList una;
    for (const QString& r : std::as_const(rutas))
        if (una.isEmpty() || (r != una.last() && !r.startsWith(una.last() + QLatin1Char('/')))) una << r;
    rutas = una;
}

// A work folder (or a folder below it) as a removal leaves it.
struct Quitada {
    bool quitada = false;   // it went
    QStringList extranos;   // what stays that the run did not put there, or that came after it was judged
    QString donde;          // what of the run's could not go, and why (errno): the journal stays
    int error = 0;
};

bool SinVaciar(int e) { return e == ENOTEMPTY || e == EEXIST; }

// Whether the open folder fd lets no entry go (immutable, append-only).
bool Cerrada(int fd)
{
    int atributos = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &atributos) == 0 && (atributos & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// The folder nombre of the open folder padre, which the run made (rel):
// judged once, entry by entry through its own descriptor (no link
// followed); then what was judged the run's goes, by name through that
// descriptor, and the folder with it once empty. What the run did not put
// there, and anything that came after the judgement, stays. tope: the step
// between judgement and removal is noted.
Quitada QuitarDeLaCorrida(const Puestos& p, const QString& carpeta, const QString& rel, int padre, const QByteArray& nombre, bool tope = true)
{
    Quitada q;
    const QString lugar = carpeta + rel;
    const int fd = ::openat(padre, nombre.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        q.error = errno;
        q.donde = lugar;
        return q;
    }
    const bool suya = p.carpetas.contains(rel);
    // what was judged, as it was then: a name standing for something else
    // by the removal (replaced, written into) is not what was judged
    struct Entrada {
        QByteArray nombre;
        bool carpeta = false;
        struct stat st {};
    };
    // (a folder by itself only: what it holds is judged in its turn)
    const auto igual = [](const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT)
               && (S_ISDIR(a.st_mode) || (a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec));
    };
    QList<Entrada> juzgadas;
    QSet<QByteArray> dejadas;
    // the judgement: what the run put here, by the journal
    {
        DIR* d = ::fdopendir(::dup(fd));
        if (!d) {
            q.error = errno;
            q.donde = lugar;
            ::close(fd);
            return q;
        }
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const QByteArray n(e->d_name);
            const QString hijo = rel + QLatin1Char('/') + QFile::decodeName(n);
            struct stat st {};
            bool es = false, esCarpeta = false;
            if (suya && ::fstatat(fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                esCarpeta = S_ISDIR(st.st_mode);
                if (esCarpeta) es = p.carpetas.contains(hijo);
                else {
                    const QStringList ids = p.archivos.value(hijo);
                    es = ids.contains(QStringLiteral("*"));
                    for (qsizetype i = 0; i < ids.size() && !es; ++i) es = CoincideEn(fd, n.constData(), ids[i]);
                }
            }
            if (es) juzgadas.append({n, esCarpeta, st});
            else dejadas << n;
        }
        ::closedir(d);
    }
    if (tope) Paso("juzgada");
    // the removal: only what was judged
    for (const Entrada& e : std::as_const(juzgadas)) {
        struct stat ahora {};
        if (::fstatat(fd, e.nombre.constData(), &ahora, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && !q.error) {
                q.error = errno;
                q.donde = lugar;
            }
            continue;
        }
        if (!igual(ahora, e.st)) {
            dejadas << e.nombre;
            continue;
        }
        if (e.carpeta) {
            const Quitada h = QuitarDeLaCorrida(p, carpeta, rel + QLatin1Char('/') + QFile::decodeName(e.nombre), fd, e.nombre, false);
            if (h.error && !q.error) {
                q.error = h.error;
                q.donde = h.donde;
            }
            if (!h.quitada && !h.extranos.isEmpty()) dejadas << e.nombre;
        } else if (::unlinkat(fd, e.nombre.constData(), 0) != 0 && errno != ENOENT && !q.error) {
            // the folder is what stops it, or, refused while the folder is open to it, the file itself
            // (immutable, append-only, another's under a sticky folder)
            q.error = errno;
            q.donde = q.error == EPERM && !Cerrada(fd) ? lugar + QLatin1Char('/') + QFile::decodeName(e.nombre) : lugar;
        }
    }
    if (::unlinkat(padre, nombre.constData(), AT_REMOVEDIR) == 0) {
        q.quitada = true;
    } else if (SinVaciar(errno)) {
        // what holds it: what it held that was not the run's, and what came since
        QSet<QByteArray> juzgadasNombres;
        for (const Entrada& e : std::as_const(juzgadas)) juzgadasNombres << e.nombre;
        CadaEntrada(padre, nombre.constData(), [&](int, const char* entrada) {
            const QByteArray n(entrada);
            if (dejadas.contains(n) || !juzgadasNombres.contains(n)) q.extranos << QFile::decodeName(n);
            return true;
        });
        q.extranos.sort();
    } else if (!q.error) {
        q.error = errno;
        q.donde = lugar;
    }
    ::close(fd);
    return q;
}

// A work folder the run made (rel), from its parent as it is now.
Quitada QuitarObra(const Puestos& p, const QString& carpeta, const QString& rel)
{
    const QString lugar = carpeta + rel;
    Quitada q;
    const int padre = ::open(QFile::encodeName(QFileInfo(lugar).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (padre < 0) {
        q.error = errno;
        q.donde = lugar;
        return q;
    }
    q = QuitarDeLaCorrida(p, carpeta, rel, padre, QFile::encodeName(QFileInfo(lugar).fileName()));
    ::close(padre);
    return q;
}

// What a removal left, in the replay's result: the run's own that could not
// go keeps the journal; the rest is named as no longer the run's.
void Dejada(const Quitada& q, const QString& lugar, Diario::Resultado* r)
{
    if (q.quitada) return;
    if (q.error) r->sinQuitar << q.donde + QLatin1Char('|') + Motivo(q.error);
    if (!q.extranos.isEmpty()) r->extranos[lugar] = q.extranos;
    if (!q.extranos.isEmpty() || !q.error) {
        r->ajenos << lugar;
        r->obrasAjenas << lugar;
    }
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

Diario::Diario(QString carpeta)
    : carpeta_(Absoluta(carpeta)), diario_(carpeta_ + kDiario), copias_(carpeta_ + kCopias + QLatin1Char('/'))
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
    const QString a = Carpetas::Limpia(ruta), c = carpeta_.chopped(1);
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
    const QString id = IdentidadDe(ruta);
    // nothing there: nothing of the run's to name
    return id.isEmpty() || Anotar({QStringLiteral("I"), r, id}, error);
}

bool Diario::Ausentes(const QStringList& rutas, QString* error)
{
    for (const QString& ruta : rutas) {
        QString r;
        if (!Relativa(ruta, r, error)) return false;
        // named as nothing: whatever later comes at that name is not the run's
        if (!Hay(ruta) && !Anotar({QStringLiteral("I"), r, QString()}, error)) return false;
    }
    return true;
}

bool Diario::Escritos(const QStringList& rutas, QString* error)
{
    QStringList campos = {QStringLiteral("P")};
    for (const QString& ruta : rutas) {
        QString r;
        if (!Relativa(ruta, r, error)) return false;
        campos << r;
    }
    return Anotar(campos, error);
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
    const bool habia = Hay(copias_.chopped(1));
    if (!QDir().mkpath(copias_)) {
        if (error) *error = QStringLiteral("No se puede crear ") + copias_;
        return false;
    }
    // the copy is on disk before the entry that names it (a new file: one a run left there is no path out)
    const QString copia = QString::number(++copias_hechas_);
    (void)::unlink(QFile::encodeName(copias_ + copia).constData());
    const int e = ReemplazarArchivo(copias_ + copia, bytes);
    if (e != 0) {
        // a copies folder made for this copy alone goes with it: no entry names it
        if (!habia) (void)::rmdir(QFile::encodeName(copias_).constData());
        if (error) *error = FalloEscritura(copias_ + copia, e);
        return false;
    }
    return Anotar({QStringLiteral("A"), rel, nombre, h, QStringLiteral("F"), kCopias + QLatin1Char('/') + copia,
                   QString::number(int(i.permissions()))},
                  error);
}

QList<QStringList> Diario::Entradas(bool* legible) const
{
    QList<QStringList> entradas;
    *legible = true;
    // a journal that is there but cannot be read (nor a FIFO or a device,
    // which would hang or flood the read) is no empty one
    QByteArray datos;
    if (Archivos::LeerCompleto(diario_, datos) != Archivos::Lectura::Leido) {
        *legible = !Pendiente();
        return entradas;
    }
    QList<QByteArray> lineas = datos.split('\n');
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

void Diario::QuitarObras(const QList<QStringList>& entradas, Resultado* r)
{
    const QString real = Real(carpeta_);
    const Puestos puestos = LoPuesto(entradas);
    for (const QStringList& e : entradas) {
        if (e[0] != QLatin1String("O") || e.size() < 2) continue;
        const QString limpia = QDir::cleanPath(e[1]);
        if (limpia.isEmpty() || limpia == QLatin1String(".") || QDir::isAbsolutePath(limpia) || limpia == QLatin1String("..")
            || limpia.startsWith(QLatin1String("../")))
            continue;
        const QString lugar = carpeta_ + limpia;
        if (!Hay(lugar)) continue;
        // never through a link, in a folder that leads inside
        const QString padre = Real(QFileInfo(lugar).absolutePath());
        if (!CarpetaPropia(lugar) || real.isEmpty() || !Dentro(padre, real)) {
            r->ajenos << lugar;
            continue;
        }
        Dejada(QuitarObra(puestos, carpeta_, limpia), lugar, r);
    }
}

namespace {

// The journal's folder as a replay sees it: the paths its entries name,
// each inside it, what its folders lead to through links included.
struct Lugares {
    QString carpeta, real;   // with its "/"; resolved

    // The path of rel, false when it lies outside.
    bool Adentro(const QString& rel, QString* ruta) const
    {
        const QString limpia = QDir::cleanPath(rel);
        if (rel.isEmpty() || QDir::isAbsolutePath(rel) || limpia == QLatin1String("..") || limpia.startsWith(QLatin1String("../"))) return false;
        *ruta = limpia == QLatin1String(".") ? carpeta.chopped(1) : carpeta + limpia;
        if (limpia == QLatin1String(".")) return true;
        const QString padre = Real(QFileInfo(*ruta).absolutePath());
        return padre.isEmpty() || real.isEmpty() || Dentro(padre, real);
    }
    QString Ruta(const QString& rel) const
    {
        QString a;
        Adentro(rel, &a);
        return a;
    }
    // As an act is done, its path resolved again: its folder, and a link at
    // it that a write would follow, lead inside.
    bool Aun(const QString& lugar) const
    {
        if (real.isEmpty() || lugar == carpeta.chopped(1)) return true;
        const QString padre = Real(QFileInfo(lugar).absolutePath());
        if (!padre.isEmpty() && !Dentro(padre, real)) return false;
        const QString destino = QFileInfo(lugar).isSymLink() ? Real(lugar) : QString();
        return destino.isEmpty() || Dentro(destino, real);
    }
};

QString Campo(const QStringList& c, int i) { return i < c.size() ? c[i] : QString(); }

// One act of a replay, decided before any is done.
struct Acto {
    enum class Tipo {
        Quitar,     // the file the run wrote goes (a hive under the store's lock)
        Devolver,   // the file kept aside is renamed back over the place
        Escribir,   // the file gets its earlier bytes and rights back
        Enlazar,    // the link that was there comes back
        Servidor,   // the server's part is undone by the caller
    } tipo = Tipo::Quitar;
    qsizetype entrada = -1;   // the journal's entry
    QString nombre;           // how messages name the file once done (empty: not named)
    QString rel, lugar, aparteRel, aparte;
    QByteArray datos;         // the earlier bytes, or the link's target
    QFileDevice::Permissions permisos;
    bool hive = false;
    QStringList servidor;
};

Acto NuevoActo(Acto::Tipo tipo, qsizetype entrada, const QString& nombre = {}, const QString& rel = {}, const QString& lugar = {})
{
    Acto a;
    a.tipo = tipo;
    a.entrada = entrada;
    a.nombre = nombre;
    a.rel = rel;
    a.lugar = lugar;
    return a;
}

} // namespace

// What a replay is to do: decided whole before anything is done, so that
// it acts on every entry or on none.
struct Diario::Plan {
    enum class Curso {
        Nada,      // nothing is touched; r says why
        Ordenar,   // the build was whole (it ended, or the server kept it): its work folders, copies and journal go
        Reponer,   // the acts in order, then the folders the run made and the journal go
    } curso = Curso::Nada;
    Resultado r;                        // each entry's verdict, as far as decided
    QList<QStringList> entradas;
    Lugares lugares;
    Puestos puestos;
    bool repuesta = false;              // an earlier replay put everything back and was stopped as it tidied
    QList<Acto> actos;
    QMap<qsizetype, QString> nombrados; // by entry: found as it was
    QStringList carpetas;               // the folders the run made, deepest first
    QStringList objetos;                // the server objects the run was to make
};

Diario::Plan Diario::Decidir(const Consulta& consulta, const Objecion& objecion) const
{
    Plan p;
    Resultado& r = p.r;
    bool legible = false;
    p.entradas = Entradas(&legible);
    const QList<QStringList>& entradas = p.entradas;
    // a journal that is there but cannot be read stays for the next start
    if (!legible) {
        r.noRepuestos << diario_;
        return p;
    }
    const auto tiene = [&](const char* tipo) {
        for (const QStringList& e : entradas)
            if (e[0] == QLatin1String(tipo)) return true;
        return false;
    };
    // a build that had ended left its journal, and maybe its work folders
    // and copies: nothing is undone, they only go
    if (tiene("T")) {
        r.terminada = true;
        // its work folders go by what they hold: one that cannot be read keeps the journal
        const Puestos puestos = LoPuesto(entradas);
        for (const QStringList& e : entradas) {
            const QString rel = QDir::cleanPath(Campo(e, 1));
            if (e[0] == QLatin1String("O") && !rel.isEmpty() && !QDir::isAbsolutePath(rel) && rel != QLatin1String("..")
                && !rel.startsWith(QLatin1String("../")))
                Ilegibles(puestos, carpeta_, rel, &r.ilegibles);
        }
        UnaVez(r.ilegibles);
        if (r.ilegibles.isEmpty()) p.curso = Plan::Curso::Ordenar;
        return p;
    }
    p.repuesta = tiene("R");
    p.lugares = {carpeta_, Real(carpeta_)};
    const Lugares& l = p.lugares;
    const QString& real = l.real;
    // Every path the journal names is inside its folder, or nothing is
    // touched: a journal copied, moved or written by hand never reaches out.
    QMap<QString, QString> identidades;
    for (const QStringList& e : entradas) {
        QStringList rutas;
        const QString tipo = e[0];
        if (tipo == QLatin1String("C") || tipo == QLatin1String("O") || tipo == QLatin1String("I")) rutas << Campo(e, 1);
        else if (tipo == QLatin1String("P")) rutas << e.mid(1);
        else if (tipo == QLatin1String("M")) rutas << Campo(e, 1) << (Campo(e, 2).isEmpty() ? QStringLiteral(".") : Campo(e, 2));
        else if (tipo == QLatin1String("A")) {
            rutas << Campo(e, 1);
            if (Campo(e, 4) == QLatin1String("F")) rutas << Campo(e, 5);
        }
        for (const QString& rel : std::as_const(rutas)) {
            QString ruta;
            if (!l.Adentro(rel, &ruta)) r.fuera << rel;
            // a folder the run made is one a removal enters: where it leads is inside too
            else if ((tipo == QLatin1String("C") || tipo == QLatin1String("O")) && !real.isEmpty() && !Real(ruta).isEmpty()
                     && !Dentro(Real(ruta), real))
                r.fuera << rel;
            // a link put back leads inside: what is later written or removed through it would not be
            else if (tipo == QLatin1String("A") && Campo(e, 4) == QLatin1String("L") && !real.isEmpty()) {
                const QString enlace = Campo(e, 5);
                const QString destino = QDir::isAbsolutePath(enlace) ? enlace : QFileInfo(ruta).absolutePath() + QLatin1Char('/') + enlace;
                if (enlace.isEmpty() || !Dentro(Resuelta(destino), real)) r.fuera << rel;
            }
        }
        if (tipo == QLatin1String("I")) identidades[QDir::cleanPath(Campo(e, 1))] = Campo(e, 2);
    }
    if (!r.fuera.isEmpty()) {
        r.fuera.removeDuplicates();
        return p;
    }
    p.puestos = LoPuesto(entradas);
    // An earlier builder named a work folder by a mark on it and never what
    // it wrote there: the half-built files in it cannot be told from anyone
    // else's, nor is it known whether the mark survived a restore. Nothing
    // is touched while such a folder holds anything.
    QMap<QString, QString> deCarpetas;
    for (const QStringList& e : entradas)
        if (e[0] == QLatin1String("I") && DeCarpeta(Campo(e, 2))) deCarpetas[QDir::cleanPath(Campo(e, 1))] = Campo(e, 2);
    for (const QStringList& e : entradas) {
        const QString rel = QDir::cleanPath(Campo(e, 1)), id = deCarpetas.value(rel);
        if (e[0] != QLatin1String("O") || id.isEmpty() || id == QLatin1String("d:")) continue;
        const QString lugar = l.Ruta(rel);
        QStringList extranos;
        if (!CarpetaPropia(lugar) || !l.Aun(lugar) || DeLaCorrida(p.puestos, carpeta_, rel, &extranos) || extranos.isEmpty()) continue;
        r.sinNombre << lugar + QLatin1Char('|') + extranos.join(QStringLiteral(", "));
    }
    // A folder of the run's that cannot be read is never taken for empty,
    // nor for someone else's: nothing is touched until it can be.
    for (const QString& rel : std::as_const(p.puestos.carpetas)) {
        const QString lugar = l.Ruta(rel);
        if (!lugar.isEmpty() && l.Aun(lugar)) Ilegibles(p.puestos, carpeta_, rel, &r.ilegibles);
    }
    UnaVez(r.ilegibles);
    if (!r.sinNombre.isEmpty() || !r.ilegibles.isEmpty()) {
        r.detenida = true;
        return p;
    }
    // the file at rel is what the run wrote there (none named: unknown)
    const auto suyo = [&](const QString& rel) {
        const QString id = identidades.value(QDir::cleanPath(rel));
        return id.isEmpty() ? std::optional<bool>() : std::optional<bool>(Coincide(l.Ruta(rel), id));
    };
    QStringList servidor;
    for (const QStringList& e : entradas) {
        if (e[0] == QLatin1String("S")) servidor = e.mid(1);
        if (e[0] == QLatin1String("X")) p.objetos << Campo(e, 1) + QLatin1Char(' ') + Campo(e, 2) + QLatin1Char(' ') + Campo(e, 3);
        // the commit was sent: undoing the files of a company the server kept would split them
        if (e[0] == QLatin1String("K") && consulta && !p.repuesta) {
            QString motivo;
            const Confirmada c = consulta(servidor, Campo(e, 1), &motivo);
            if (c == Confirmada::No) continue;
            if (c == Confirmada::Si) {
                r.conservada = true;
                p.curso = Plan::Curso::Ordenar;
            } else {
                r.servidorPendiente = r.intacto = true;
                r.servidor = motivo;
            }
            return p;
        }
    }
    // Every entry, last first: put back, removed, as it was, or left
    // (someone else's). When one cannot be acted on nothing is touched, and
    // the journal keeps what it kept aside.
    QStringList ajenosArchivos;
    // a mark goes with the tidy, once everything else is back: never while the journal would still undo
    QSet<QString> marcas;
    for (const QStringList& e : entradas)
        if (e[0] == QLatin1String("E")) marcas << QDir::cleanPath(Campo(e, 1));
    for (qsizetype n = entradas.size() - 1; n >= 0; --n) {
        const QStringList& e = entradas[n];
        const QString tipo = e[0], rel = Campo(e, 1), lugar = l.Ruta(rel);
        if (tipo == QLatin1String("C") || tipo == QLatin1String("O")) {
            p.carpetas << rel;
            continue;
        }
        // an earlier replay put every file back: only folders are left to go
        if (p.repuesta || (tipo == QLatin1String("A") && marcas.contains(QDir::cleanPath(rel)))) continue;
        if (tipo == QLatin1String("M")) {
            const QString aparte = Campo(e, 2).isEmpty() ? QString() : l.Ruta(Campo(e, 2));
            const QString idAparte = Campo(e, 3), idNuevo = Campo(e, 4);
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
                if (hay) p.actos << NuevoActo(Acto::Tipo::Quitar, n, QString(), rel, lugar);
            } else if (Coincide(aparte, idAparte)) {
                Acto a = NuevoActo(Acto::Tipo::Devolver, n, QString(), rel, lugar);
                a.aparteRel = Campo(e, 2);
                a.aparte = aparte;
                p.actos << a;
            } else {
                (Hay(aparte) ? r.cambiados : r.faltan) << lugar + QLatin1Char('|') + aparte;
            }
        } else if (tipo == QLatin1String("S")) {
            Acto a = NuevoActo(Acto::Tipo::Servidor, n);
            a.servidor = e.mid(1);
            p.actos << a;
        } else if (tipo == QLatin1String("A")) {
            const bool hive = Campo(e, 3) == QLatin1String("1");
            const QString estado = Campo(e, 4), nombre = Campo(e, 2);
            struct stat st {};
            const bool hay = ::lstat(QFile::encodeName(lugar).constData(), &st) == 0;
            const QByteArray enlace = Campo(e, 5).toLocal8Bit();
            QByteArray antes;
            const auto permisos = QFileDevice::Permissions(Campo(e, 6).toInt());
            if (estado == QLatin1String("F")) {
                QFile copia(l.Ruta(Campo(e, 5)));
                if (!copia.open(QIODevice::ReadOnly) || (antes = copia.readAll()).size() != copia.size()) {
                    r.sinCopia << lugar;
                    continue;
                }
                if (antes.isNull()) antes = QByteArray("");
            }
            // as it was already (nothing written there, or put back by a replay stopped since;
            // a device or a folder the build did not rewrite)
            QFile ahora(lugar);
            if ((estado == QLatin1String("N") && !hay) || (estado == QLatin1String("O") && hay && !S_ISREG(st.st_mode))
                || (estado == QLatin1String("L") && hay && S_ISLNK(st.st_mode) && Enlace(lugar) == enlace)
                || (estado == QLatin1String("F") && hay && S_ISREG(st.st_mode) && ahora.permissions() == permisos && ahora.open(QIODevice::ReadOnly)
                    && ahora.readAll() == antes)) {
                if (!nombre.isEmpty()) p.nombrados[n] = nombre;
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
                return p;
            }
            Acto a = NuevoActo(Acto::Tipo::Quitar, n, nombre, rel, lugar);
            a.hive = hive;
            if (estado == QLatin1String("L")) {
                a.tipo = Acto::Tipo::Enlazar;
                a.datos = enlace;
            } else if (estado == QLatin1String("N")) {
                if (!EsArchivo(lugar)) {
                    r.ajenos << lugar;
                    continue;
                }
            } else if (estado == QLatin1String("F")) {
                a.tipo = Acto::Tipo::Escribir;
                a.datos = antes;
                a.permisos = permisos;
            } else {
                continue;
            }
            p.actos << a;
        }
    }
    if (!r.faltan.isEmpty() || !r.cambiados.isEmpty() || !r.sinCopia.isEmpty()) {
        r.detenida = true;
        r.ajenos.removeDuplicates();
        return p;
    }
    // the caller's check, on the files left and the folders that would go
    if (objecion && !p.repuesta) {
        QStringList quitadas;
        for (const QString& rel : std::as_const(p.carpetas))
            if (DeLaCorrida(p.puestos, carpeta_, QDir::cleanPath(rel))) quitadas << l.Ruta(rel);
        r.objecion = objecion(ajenosArchivos, quitadas);
        if (!r.objecion.isEmpty()) {
            r.detenida = true;
            r.ajenos.removeDuplicates();
            return p;
        }
    }
    p.curso = Plan::Curso::Reponer;
    return p;
}

Diario::Resultado Diario::Cumplir(Plan p, const Deshacer& deshacer)
{
    Resultado& r = p.r;
    QString motivo;
    if (p.curso == Plan::Curso::Nada) return r;
    if (p.curso == Plan::Curso::Ordenar) {
        // the build was whole: only its work folders, copies and journal go
        const bool marcada = r.terminada || Anotar({QStringLiteral("T")}, &motivo, true);
        QuitarObras(p.entradas, &r);
        // one of the run's own that could not go keeps the journal; the marks go just before it, or
        // after it when it could not say the build ended
        if (marcada && r.sinQuitar.isEmpty()) QuitarMarcas(p.entradas, &r);
        if (r.sinQuitar.isEmpty()) {
            r.quitado = Quitar(&motivo, marcada);
            if (!r.quitado) r.noRepuestos << diario_;
            else if (!marcada) QuitarMarcas(p.entradas, &r);
        }
        r.ajenos.removeDuplicates();
        return r;
    }
    const Lugares& l = p.lugares;
    for (const Acto& a : std::as_const(p.actos)) {
        r.actuada = true;
        // a path that leads outside now stops the replay there
        if (a.tipo != Acto::Tipo::Servidor && !l.Aun(a.lugar)) {
            r.fuera << a.rel;
            break;
        }
        if (a.tipo == Acto::Tipo::Devolver && !l.Aun(a.aparte)) {
            r.fuera << a.aparteRel;
            break;
        }
        const QByteArray lugar = QFile::encodeName(a.lugar);
        int error = 0;
        switch (a.tipo) {
        case Acto::Tipo::Servidor: {
            bool ok = true;
            r.servidor += deshacer(a.servidor, p.objetos, &ok);
            r.servidorPendiente = r.servidorPendiente || !ok;
            break;
        }
        case Acto::Tipo::Quitar:
            error = a.hive ? AlmacenRegistro::ReponerArchivo(a.lugar, QByteArray())
                           : (::unlink(lugar.constData()) == 0 || errno == ENOENT ? 0 : errno);
            break;
        case Acto::Tipo::Devolver:
            error = ::rename(QFile::encodeName(a.aparte).constData(), lugar.constData()) == 0 ? 0 : errno;
            break;
        case Acto::Tipo::Escribir:
            error = a.hive ? AlmacenRegistro::ReponerArchivo(a.lugar, a.datos) : ReemplazarArchivo(a.lugar, a.datos);
            if (error == 0 && !QFile::setPermissions(a.lugar, a.permisos)) error = EPERM;
            break;
        case Acto::Tipo::Enlazar: {
            struct stat st {};
            if ((::lstat(lugar.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(lugar.constData()) != 0)
                || ::symlink(a.datos.constData(), lugar.constData()) != 0)
                error = errno;
            break;
        }
        }
        if (error != 0) r.noRepuestos << a.lugar;
        else if (!a.nombre.isEmpty()) p.nombrados[a.entrada] = a.nombre;
        Paso("reponiendo");
    }
    for (auto it = p.nombrados.cbegin(); it != p.nombrados.cend(); ++it) r.nombrados << it.value();
    if (!r.fuera.isEmpty()) {
        r.fuera.removeDuplicates();
        return r;
    }
    // while anything is pending the journal, its copies and the folders stay for the next start
    if (!r.noRepuestos.isEmpty() || r.servidorPendiente) return r;
    // from here a replay stopped only tidies: everything is back
    const bool marcada = p.repuesta || Anotar({QStringLiteral("R")}, &motivo, true);
    Paso("ordenando");
    // everything is back: the company is no longer being built
    QuitarMarcas(p.entradas, &r);
    // Folders go only when they are the ones the run made and hold nothing
    // more, as the acts left them: anything another put there keeps them.
    // The installation folder itself goes last, its journal with it.
    bool instalacion = false;
    for (const QString& rel : std::as_const(p.carpetas)) {
        const QString lugar = l.Ruta(rel), limpia = QDir::cleanPath(rel);
        const QFileInfo i(lugar);
        if (!i.exists() && !i.isSymLink()) continue;
        // a link where the run made a folder is never the run's: removing would go through it
        if (!l.Aun(lugar) || !CarpetaPropia(lugar)) {
            r.ajenos << lugar;
            continue;
        }
        // a work folder goes by what is judged in it, and only that: what
        // the run put there (nothing, killed before its identity was named)
        if (p.entradas.contains(QStringList{QStringLiteral("O"), rel})) {
            Dejada(QuitarObra(p.puestos, carpeta_, limpia), lugar, &r);
            continue;
        }
        // someone else's file keeps the folder, named with what it holds
        QStringList extranos;
        if (!DeLaCorrida(p.puestos, carpeta_, limpia, &extranos)) {
            r.ajenos << lugar;
            if (!extranos.isEmpty()) r.extranos[lugar] = extranos;
            continue;
        }
        if (limpia == QLatin1String(".")) {
            instalacion = true;
            continue;
        }
        if (::rmdir(QFile::encodeName(lugar).constData()) == 0) continue;
        const int e = errno;
        // what came since it was judged keeps it, named; what the run put there and could not go is named already
        if (SinVaciar(e) && (DeLaCorrida(p.puestos, carpeta_, limpia, &extranos), !extranos.isEmpty())) {
            r.ajenos << lugar;
            r.extranos[lugar] = extranos;
        } else if (!SinVaciar(e) || r.sinQuitar.isEmpty()) {
            r.sinQuitar << lugar + QLatin1Char('|') + Motivo(e);
        }
    }
    // a folder of the run's own that could not go keeps the journal: the next start only tidies
    if (!r.sinQuitar.isEmpty()) {
        r.ajenos.removeDuplicates();
        return r;
    }
    if (!Quitar(&motivo, marcada)) {
        r.noRepuestos << diario_;
        return r;
    }
    r.quitado = true;
    if (instalacion && ::rmdir(QFile::encodeName(carpeta_).constData()) != 0) {
        const int e = errno;
        if (SinVaciar(e)) r.ajenos << carpeta_.chopped(1);
        else r.sinQuitar << carpeta_.chopped(1) + QLatin1Char('|') + Motivo(e);
    }
    r.ajenos.removeDuplicates();
    return r;
}

Diario::Resultado Diario::Reponer(const Deshacer& deshacer, const Consulta& consulta, const Objecion& objecion)
{
    return Cumplir(Decidir(consulta, objecion), deshacer);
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

bool Diario::Terminar(QString* error, bool pese, Resultado* quedan)
{
    // the journal says the build ended before anything goes: a replay that finds it only tidies
    if (Pendiente() && !Anotar({QStringLiteral("T")}, error, pese)) return false;
    Paso("terminando");
    bool legible = false;
    Resultado r;
    const QList<QStringList> entradas = Entradas(&legible);
    QuitarObras(entradas, &r);
    if (r.sinQuitar.isEmpty()) QuitarMarcas(entradas, &r);
    if (quedan) *quedan = r;
    // one of the run's own that could not go keeps the journal, which says the build ended
    if (!r.sinQuitar.isEmpty()) {
        if (error)
            *error = QStringLiteral("No se puede quitar ") + r.sinQuitar.first().section(QLatin1Char('|'), 0, 0) + QStringLiteral(": ")
                     + r.sinQuitar.first().section(QLatin1Char('|'), 1) + QLatin1Char('.');
        return false;
    }
    return Quitar(error);
}

bool Diario::Marcar(const QString& carpetaEmpresa, QString* error)
{
    const QString ruta = QDir::cleanPath(carpetaEmpresa) + QLatin1Char('/') + kMarca;
    QString rel;
    if (!Relativa(ruta, rel, error) || !Archivo(ruta, QString(), false, error) || !Anotar({QStringLiteral("E"), rel}, error)) return false;
    // written in place, never through a temporary: a kill midway leaves only the file the entry names
    const QByteArray texto = QFile::encodeName(carpeta_) + '\n';
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    int e = fd < 0 ? errno : EscribirTodo(fd, texto);
    if (fd >= 0) {
        if (e == 0 && ::fdatasync(fd) != 0) e = errno;
        ::close(fd);
    }
    if (e != 0) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta + QStringLiteral(": ") + Motivo(e) + QLatin1Char('.');
        return false;
    }
    return Identidad(ruta, error);
}

QString Diario::Marcada(const QString& carpetaEmpresa)
{
    const QString ruta = QDir::cleanPath(carpetaEmpresa) + QLatin1Char('/') + kMarca;
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    char texto[PATH_MAX + 2];
    const ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, texto, sizeof texto) : -1;
    ::close(fd);
    if (n <= 1 || texto[n - 1] != '\n') return {};
    const QString instalacion = QFile::decodeName(QByteArray(texto, n - 1));
    return QDir::isAbsolutePath(instalacion) ? instalacion : QString();
}

QString Diario::EnCreacion(const QString& carpetaEmpresa)
{
    const QString instalacion = Marcada(carpetaEmpresa);
    if (instalacion.isEmpty()) return {};
    // a mark the build's end or its undo did not get to remove says nothing: its journal decides
    const Diario suyo(instalacion);
    return suyo.Pendiente() && !suyo.Terminada() ? suyo.carpeta_ : QString();
}

void Diario::QuitarMarcas(const QList<QStringList>& entradas, Resultado* r)
{
    QMap<QString, QString> identidades;
    for (const QStringList& e : entradas)
        if (e[0] == QLatin1String("I")) identidades[QDir::cleanPath(Campo(e, 1))] = Campo(e, 2);
    const QString real = Real(carpeta_);
    for (const QStringList& e : entradas) {
        if (e[0] != QLatin1String("E")) continue;
        const QString limpia = QDir::cleanPath(Campo(e, 1)), id = identidades.value(limpia);
        if (limpia.isEmpty() || limpia == QLatin1String(".") || QDir::isAbsolutePath(limpia) || limpia == QLatin1String("..")
            || limpia.startsWith(QLatin1String("../")))
            continue;
        const QString lugar = carpeta_ + limpia, padre = Real(QFileInfo(lugar).absolutePath());
        // only the mark the run wrote (not yet named by its bytes: whatever file is there), in a folder that leads inside
        if (padre.isEmpty() || real.isEmpty() || !Dentro(padre, real) || (id.isEmpty() ? !EsArchivo(lugar) || QFileInfo(lugar).isSymLink() : !Coincide(lugar, id)))
            continue;
        if (::unlink(QFile::encodeName(lugar).constData()) != 0 && errno != ENOENT) r->sinQuitar << lugar + QLatin1Char('|') + Motivo(errno);
    }
}


} // namespace Instalacion
