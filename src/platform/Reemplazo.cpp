#include "platform/Reemplazo.h"

#include "platform/ErroresSistema.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kBloque = 64 * 1024;

// Every byte written, or the errno of the failure: a short write is retried
// so that the call that cannot go on reports why.
int EscribirTodo(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= w;
    }
    return 0;
}

// ".<name>.<random>.tmp" with the random part as the constructor writes it.
bool EsTemporalDe(const char* entrada, const QByteArray& nombre)
{
    const QByteArrayView e(entrada);
    const QByteArrayView fin(".tmp");
    if (e.size() < nombre.size() + 2 + 1 + fin.size() || e[0] != '.' || !e.sliced(1).startsWith(nombre)
        || e[1 + nombre.size()] != '.' || !e.endsWith(fin))
        return false;
    const QByteArrayView azar = e.sliced(2 + nombre.size(), e.size() - 2 - nombre.size() - fin.size());
    if (azar.isEmpty() || azar.size() > 13) return false;
    for (char c : azar)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Removes the temporaries of this file that no writer holds any more: a
// writer keeps its temporary locked until it has taken the file's place, and
// a writer that was killed lost its lock with it.
void QuitarRestos(const QByteArray& carpeta, const QByteArray& nombre)
{
    DIR* d = ::opendir(carpeta.constData());
    if (!d) return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        struct stat antes {};
        // only regular files are opened: a device or a FIFO under that name is left alone
        if (!EsTemporalDe(e->d_name, nombre) || ::fstatat(dfd, e->d_name, &antes, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(antes.st_mode))
            continue;
        int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::openat(dfd, e->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat abierto {}, ahora {};
        if (::fstat(fd, &abierto) == 0 && S_ISREG(abierto.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dfd, e->d_name, &ahora, AT_SYMLINK_NOFOLLOW) == 0 && ahora.st_ino == abierto.st_ino
            && ahora.st_dev == abierto.st_dev)
            (void)::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace

Reemplazo::Reemplazo(const QString& ruta)
{
    QString local = ruta;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo fi(local);
    if (fi.isSymLink()) {
        const QString real = fi.canonicalFilePath();
        if (!real.isEmpty()) fi.setFile(real);
    }
    destino_ = QFile::encodeName(fi.absoluteFilePath());
    struct stat st {};
    existia_ = ::stat(destino_.constData(), &st) == 0;
    if (existia_ && !S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return;
    }
    const QByteArray carpeta = QFile::encodeName(fi.absolutePath());
    const QByteArray nombre = QFile::encodeName(fi.fileName());
    QuitarRestos(carpeta, nombre);
    for (int intento = 0; intento < 100 && fd_ < 0; ++intento) {
        temporal_ = carpeta + "/." + nombre + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd_ = ::open(temporal_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        // locked before anything is written (where the file system has no
        // locks, no clean-up can take it either)
        struct stat propio {};
        if (::flock(fd_, LOCK_EX) != 0 || ::fstat(fd_, &propio) != 0 || propio.st_nlink > 0) break;
        // another writer's clean-up removed it between its creation and the lock
        ::close(fd_);
        fd_ = -1;
        errno = EEXIST;
    }
    if (fd_ < 0) {
        // a folder that takes no new file fails here: the file is never rewritten in place
        error_ = errno;
        temporal_.clear();
        return;
    }
    if (existia_) {
        ::fchmod(fd_, st.st_mode & 07777);
        if (::geteuid() == 0) (void)::fchown(fd_, st.st_uid, st.st_gid);
    }
}

Reemplazo::~Reemplazo() { Descartar(); }

bool Reemplazo::Volcar()
{
    if (error_ == 0 && fd_ >= 0 && !pendiente_.isEmpty()) error_ = EscribirTodo(fd_, pendiente_.constData(), pendiente_.size());
    pendiente_.clear();
    return error_ == 0;
}

bool Reemplazo::Escribir(QByteArrayView datos)
{
    if (error_ != 0) return false;
    if (!Abierto()) {
        error_ = EBADF;
        return false;
    }
    pendiente_.append(datos.data(), datos.size());
    if (pendiente_.size() >= kBloque) return Volcar();
    return true;
}

int Reemplazo::Confirmar()
{
    if (fd_ < 0) return error_ != 0 ? error_ : EBADF;
    Volcar();
    if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
    // the lock stays with a second handle until the new file is in place, so
    // that no other writer's clean-up takes the temporary for a leftover
    const int cerrojo = ::dup(fd_);
    const int cierre = ::close(fd_);
    fd_ = -1;
    if (error_ == 0 && cierre != 0) error_ = errno;
    if (error_ == 0 && ::rename(temporal_.constData(), destino_.constData()) != 0) error_ = errno;
    if (error_ != 0) {
        ::unlink(temporal_.constData());
    } else {
        // the new name survives a crash too
        const qsizetype barra = destino_.lastIndexOf('/');
        const int dir = ::open(barra > 0 ? destino_.left(barra).constData() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    if (cerrojo >= 0) ::close(cerrojo);
    temporal_.clear();
    return error_;
}

void Reemplazo::Descartar()
{
    pendiente_.clear();
    // removed while still locked, so no clean-up meets it half gone
    if (!temporal_.isEmpty()) {
        ::unlink(temporal_.constData());
        temporal_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int ReemplazarArchivo(const QString& ruta, QByteArrayView datos)
{
    Reemplazo r(ruta);
    if (!r.Abierto()) return r.Error() != 0 ? r.Error() : EBADF;
    r.Escribir(datos);
    return r.Confirmar();
}

QString FalloEscritura(const QString& ruta, int error)
{
    const long codigo = ErroresSistema::DesdeErrno(error);
    const QString motivo = codigo == ErroresSistema::ERROR_INVALID_DATA ? qt_error_string(error)
                                                                        : ErroresSistema::Mensaje(codigo).trimmed();
    return QStringLiteral("No se pudo escribir el archivo ") + ruta + QStringLiteral(": ") + motivo;
}
