#include "platform/Reemplazo.h"

#include "platform/ErroresSistema.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kBloque = 64 * 1024;

// Every byte written, or the errno of the failure: a short write is retried
// so that the call that cannot go on reports why.
int EscribirTodo(int fd, const char* p, qsizetype n, off_t desde = -1)
{
    while (n > 0) {
        const ssize_t w = desde < 0 ? ::write(fd, p, size_t(n)) : ::pwrite(fd, p, size_t(n), desde);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= w;
        if (desde >= 0) desde += w;
    }
    return 0;
}

} // namespace

Reemplazo::Reemplazo(const QString& ruta, bool directoSinCarpeta)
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
    for (int intento = 0; intento < 100 && fd_ < 0; ++intento) {
        temporal_ = carpeta + "/." + nombre + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd_ = ::open(temporal_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = errno;
        temporal_.clear();
        if (directoSinCarpeta && existia_ && (error_ == EACCES || error_ == EPERM)
            && ::access(destino_.constData(), W_OK) == 0) {
            directo_ = true;
            error_ = 0;
        }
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
    if (!directo_ && pendiente_.size() >= kBloque) return Volcar();
    return true;
}

int Reemplazo::ConfirmarDirecto()
{
    // the new length is reserved first: when the disk or a limit does not
    // allow it the file keeps its bytes and its length
    const int fd = ::open(destino_.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    const off_t nuevo = off_t(pendiente_.size());
    int e = 0;
    if (nuevo > st.st_size) {
        e = ::posix_fallocate(fd, 0, nuevo);
        if (e != 0 && e != EOPNOTSUPP && e != EINVAL) {
            (void)::ftruncate(fd, st.st_size);
            ::close(fd);
            return e;
        }
        e = 0;
    }
    e = EscribirTodo(fd, pendiente_.constData(), pendiente_.size(), 0);
    if (e == 0 && ::ftruncate(fd, nuevo) != 0) e = errno;
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    return e;
}

int Reemplazo::Confirmar()
{
    if (directo_) {
        error_ = ConfirmarDirecto();
        directo_ = false;
        pendiente_.clear();
        return error_;
    }
    if (fd_ < 0) return error_ != 0 ? error_ : EBADF;
    Volcar();
    if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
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
    temporal_.clear();
    return error_;
}

void Reemplazo::Descartar()
{
    pendiente_.clear();
    directo_ = false;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporal_.isEmpty()) {
        ::unlink(temporal_.constData());
        temporal_.clear();
    }
}

int ReemplazarArchivo(const QString& ruta, QByteArrayView datos, bool directoSinCarpeta)
{
    Reemplazo r(ruta, directoSinCarpeta);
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
