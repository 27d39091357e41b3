/*
 * Offers two ways to reach files. The first group checks, reads or opens a path in one call and
 * reports a Lectura or a reason text, accepting only regular files. The second keeps a
 * process-wide table of files known by number: Abrir adds an entry, the line, data and record
 * functions find it by number and check its mode, and Cerrar removes it and drops its lock. Input
 * is read ahead through a buffer, while writes go straight to the descriptor, so closing has
 * nothing to flush.
 */
#include "platform/Archivos.h"

#include "platform/Ansi.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Archivos {

namespace {

// File numbers run from 1 to this value; 0 is left free to mean "none" in LibreArchivo.
constexpr int kMaximo = 511;

// One open file. The entry owns fd: copying it does not duplicate the descriptor, and Cerrar or
// CerrarTodos must close it before the entry goes.
struct Abierto_ {
    int fd = -1;
    Modo modo = Modo::Entrada;
    int largoRegistro = 128;
    QString ruta;
    QByteArray buffer; // read-ahead of an input file
    // Next unread byte of buffer; when it equals the buffer's size, Llenar has to read again.
    qsizetype posicion = 0;
    bool fin = false;
};

std::map<int, Abierto_>& Tabla()
{
    static std::map<int, Abierto_> t;
    return t;
}

// The pointer stays good until that number is closed, since map entries do not move when others
// come and go.
Abierto_* Buscar(int numero)
{
    auto it = Tabla().find(numero);
    return it == Tabla().end() ? nullptr : &it->second;
}

void Poner(Error* e, int numero)
{
    if (e) *e = Error{numero, DescripcionError(numero)};
}

int DesdeErrno(int err, Modo modo)
{
    switch (err) {
    // An input file is opened without O_CREAT, so ENOENT means the file itself is missing. A mode
    // that creates its file gets it only when a folder of the path is missing.
    case ENOENT: return modo == Modo::Entrada ? ErrNoEncontrado : ErrRutaNoEncontrada;
    case ENOTDIR: return ErrRutaNoEncontrada;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ErrAccesoRuta;
    case EWOULDBLOCK: return ErrPermisoDenegado;
    default: return ErrEntradaSalida;
    }
}

// One write may take fewer bytes than asked: of 10 bytes it may take 4, and the loop goes on with
// the other 6. A call interrupted by a signal is repeated. On failure, part of the data may
// already be in the file.
bool EscribirTodo(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// Fills the read-ahead buffer; false at the end of the file.
bool Llenar(Abierto_& a)
{
    // Bytes still unread must not be overwritten, so the buffer is replaced only once it is used
    // up. This also makes repeated calls harmless.
    if (a.posicion < a.buffer.size()) return true;
    char tmp[8192];
    ssize_t r;
    do {
        r = ::read(a.fd, tmp, sizeof tmp);
    } while (r < 0 && errno == EINTR);
    // A failed read ends the input just as the end of the file does.
    if (r <= 0) {
        a.fin = true;
        return false;
    }
    a.buffer = QByteArray(tmp, static_cast<qsizetype>(r));
    a.posicion = 0;
    return true;
}

} // namespace

// Judges a path by stat alone, without opening it. Leido here means a regular file within the
// bound; whether it may be read is not tested. Symbolic links are followed.
Lectura ControlaArchivoPropio(const QString& ruta, qint64 maximo)
{
    if (ruta.trimmed().isEmpty() || RutaConControles(ruta)) return Lectura::Error;
    struct stat st {};
    if (::stat(QFile::encodeName(RutaLocal(ruta)).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Lectura::NoExiste : Lectura::Error;
    if (!S_ISREG(st.st_mode)) return Lectura::NoRegular;
    if (st.st_size > maximo) return Lectura::Grande;
    return Lectura::Leido;
}

// Opens a file for reading without waiting (a FIFO never blocks) and says
// whether it is a regular file within the bound; fd is -1 when not opened.
Lectura AbrirRegular(const QString& ruta, qint64 maximo, int& fd)
{
    fd = -1;
    if (ruta.trimmed().isEmpty() || RutaConControles(ruta)) return Lectura::Error;
    fd = ::open(QFile::encodeName(RutaLocal(ruta)).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Lectura::NoExiste : Lectura::Error;
    struct stat st {};
    // From here on fd is open even when the result is a refusal, so the caller must close it
    // whenever it is not -1.
    if (::fstat(fd, &st) != 0) return Lectura::Error;
    if (!S_ISREG(st.st_mode)) return Lectura::NoRegular;
    if (st.st_size > maximo) return Lectura::Grande;
    return Lectura::Leido;
}

// Reads the whole file or gives nothing: datos is emptied first, and again if the outcome is not
// Leido, so a caller never sees part of a file.
Lectura LeerCompleto(const QString& ruta, QByteArray& datos, qint64 maximo)
{
    datos.clear();
    int fd = -1;
    Lectura r = AbrirRegular(ruta, maximo, fd);
    if (fd < 0) return r;
    while (r == Lectura::Leido) {
        char tmp[65536];
        const ssize_t n = ::read(fd, tmp, sizeof tmp);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) r = Lectura::Error;
        if (n <= 0) break;
        // The size seen at opening is no guarantee, so the bound is checked again before each
        // block is added. With a bound of 100000, a second full block of 65536 would make 131072
        // and is refused.
        if (datos.size() + n > maximo) r = Lectura::Grande;   // grew while being read
        else datos.append(tmp, static_cast<qsizetype>(n));
    }
    ::close(fd);
    if (r != Lectura::Leido) datos.clear();
    return r;
}

// Like LeerCompleto but leaves the contents to be read through archivo, which is closed first if
// it was in use. Only on Leido is it open.
Lectura AbrirLectura(QFile& archivo, const QString& ruta, qint64 maximo)
{
    archivo.close();
    int fd = -1;
    Lectura r = AbrirRegular(ruta, maximo, fd);
    if (fd < 0) return r;
    // O_NONBLOCK served only to keep the opening from waiting; it is cleared before the descriptor
    // is handed over.
    if (r == Lectura::Leido) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // With AutoCloseHandle the QFile owns the descriptor from here, so the success path must
        // not close it.
        if (archivo.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return r;
        r = Lectura::Error;
    }
    ::close(fd);
    return r;
}

bool AbrirEscrituraPropia(QFile& archivo, const QString& ruta, QString* motivo)
{
    archivo.close();
    // A copy for the messages only, with control characters shown as "?" so that they cannot break
    // the text; the path opened is the one given.
    QString nombre = ruta;
    for (QChar& c : nombre)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
    auto falla = [&](const QString& texto) {
        if (motivo) *motivo = texto;
        return false;
    };
    if (ruta.trimmed().isEmpty() || RutaConControles(ruta))
        return falla(QStringLiteral("Nombre de archivo inválido: ") + nombre);
    // O_TRUNC is left out on purpose: the file is emptied only after fstat has shown it to be a
    // regular one. O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a
    // symbolic link; links among the folders above it are still followed.
    const int fd = ::open(QFile::encodeName(RutaLocal(ruta)).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0660);
    if (fd < 0 && errno == ELOOP)
        return falla(QStringLiteral("El archivo ") + nombre + QStringLiteral(" es un enlace simbólico: no se escribe a través de él."));
    if (fd < 0) return falla(QStringLiteral("No se puede escribir el archivo ") + nombre + QLatin1Char('.'));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return falla(QStringLiteral("El archivo ") + nombre
                     + QStringLiteral(" no es un archivo común (es una carpeta, un dispositivo o una tubería): no se escribe."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) != 0 || !archivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return falla(QStringLiteral("No se puede escribir el archivo ") + nombre + QLatin1Char('.'));
    }
    return true;
}

// The maximo given here must be the one used for the reading, or the message names the wrong
// limit.
QString MotivoLectura(Lectura lectura, const QString& ruta, qint64 maximo)
{
    QString nombre = ruta;
    for (QChar& c : nombre)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
    switch (lectura) {
    case Lectura::Leido: return {};
    case Lectura::NoExiste: return QStringLiteral("No se encontró el archivo ") + nombre + QLatin1Char('.');
    case Lectura::NoRegular:
        return QStringLiteral("El archivo ") + nombre
               + QStringLiteral(" no es un archivo común (es una carpeta, un dispositivo o una tubería): no se lee.");
    case Lectura::Grande:
        // Whole units of 1048576 bytes, rounded down: 67108864 shows as 64, and a limit under one
        // unit shows as 0.
        return QStringLiteral("El archivo ") + nombre + QStringLiteral(" supera el tamaño máximo de ")
               + QString::number(maximo / (1024 * 1024)) + QStringLiteral(" MB: no se lee.");
    case Lectura::Error: break;
    }
    return QStringLiteral("No se puede leer el archivo ") + nombre + QLatin1Char('.');
}

QString DescripcionError(int numero)
{
    switch (numero) {
    case ErrNumeroIncorrecto: return QStringLiteral("Nombre o número de archivo incorrecto");
    case ErrNoEncontrado: return QStringLiteral("No se encontró el archivo");
    case ErrYaAbierto: return QStringLiteral("El archivo ya está abierto");
    case ErrEntradaSalida: return QStringLiteral("Error de E/S de dispositivo");
    case ErrFinArchivo: return QStringLiteral("La entrada sobrepasa el final del archivo");
    case ErrPermisoDenegado: return QStringLiteral("Permiso denegado");
    case ErrAccesoRuta: return QStringLiteral("Error de acceso a la ruta o el archivo");
    case ErrRutaNoEncontrada: return QStringLiteral("No se encontró la ruta de acceso");
    default: return QStringLiteral("Error de aplicación");
    }
}

QString RutaLocal(const QString& ruta)
{
    QString r = ruta;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

// Gives the lowest free number, or 0 when all are taken. Nothing is reserved: until Abrir
// succeeds, a second call returns the same number.
int LibreArchivo()
{
    for (int i = 1; i <= kMaximo; ++i)
        if (!Buscar(i)) return i;
    return 0;
}

bool RutaConControles(const QString& ruta)
{
    for (QChar c : ruta)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// The order matters: arguments, open, file type, lock, emptying, and the table entry last. Every
// failure after the open closes the descriptor, so a refused file leaves no entry and no lock
// behind.
bool Abrir(int numero, const QString& ruta, Modo modo, int largoRegistro, Bloqueo bloqueo, Error* error, bool crear)
{
    if (numero < 1 || numero > kMaximo || ruta.trimmed().isEmpty() || RutaConControles(ruta)) {
        Poner(error, ErrNumeroIncorrecto);
        return false;
    }
    if (Buscar(numero)) {
        Poner(error, ErrYaAbierto);
        return false;
    }
    const QByteArray local = QFile::encodeName(RutaLocal(ruta));
    // Non-blocking while opening: a FIFO must not hold the program.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (modo) {
    case Modo::Entrada: flags |= O_RDONLY; break;
    case Modo::Salida: flags |= O_WRONLY | O_CREAT; break; // emptied after the lock is taken
    case Modo::Agregar: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case Modo::Aleatorio: flags |= O_RDWR | (crear ? O_CREAT : 0); break;
    }
    // Owner and group only: these files hold company data.
    int fd = ::open(local.constData(), flags, 0660);
    // A record file that may only be read is still open to readers.
    if (fd < 0 && modo == Modo::Aleatorio && bloqueo != Bloqueo::Exclusivo && (errno == EACCES || errno == EROFS))
        fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // With crear false a missing file is reported as not found, where DesdeErrno would blame
        // the path for any mode but Entrada.
        Poner(error, !crear && errno == ENOENT ? ErrNoEncontrado : DesdeErrno(errno, modo));
        return false;
    }
    struct stat st {};
    const bool escritura = modo == Modo::Salida || modo == Modo::Agregar;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (escritura && S_ISCHR(st.st_mode)))) {
        ::close(fd);
        Poner(error, ErrAccesoRuta);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (bloqueo != Bloqueo::Ninguno) {
        // LOCK_NB makes a file held by another opener fail at once, reported as
        // ErrPermisoDenegado, instead of waiting. The lock is advisory: it binds only those who
        // also call flock.
        int op = (bloqueo == Bloqueo::Exclusivo ? LOCK_EX : LOCK_SH) | LOCK_NB;
        if (::flock(fd, op) != 0) {
            int e = errno;
            ::close(fd);
            Poner(error, e == EWOULDBLOCK ? ErrPermisoDenegado : ErrEntradaSalida);
            return false;
        }
    }
    // Emptying waits for the lock, so an attempt that is turned away does not wipe what the holder
    // has written.
    if (modo == Modo::Salida && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        Poner(error, ErrAccesoRuta);
        return false;
    }
    Abierto_ a;
    a.fd = fd;
    a.modo = modo;
    a.largoRegistro = largoRegistro > 0 ? largoRegistro : 128;
    a.ruta = ruta;
    Tabla()[numero] = a;
    if (error) *error = Error{};
    return true;
}

// A number that is not open is ignored, so closing twice does no harm.
void Cerrar(int numero)
{
    auto it = Tabla().find(numero);
    if (it == Tabla().end()) return;
    ::close(it->second.fd); // releases the lock too
    Tabla().erase(it);
}

void CerrarTodos()
{
    for (auto& [n, a] : Tabla()) ::close(a.fd);
    Tabla().clear();
}

bool Abierto(int numero) { return Buscar(numero) != nullptr; }

// The size comes from the file itself, so read-ahead does not affect it. -1 means not open or not
// measurable, as opposed to 0 for an empty file.
qint64 Largo(int numero)
{
    Abierto_* a = Buscar(numero);
    if (!a) return -1;
    struct stat st {};
    if (::fstat(a->fd, &st) != 0) return -1;
    return static_cast<qint64>(st.st_size);
}

// Finding the end may need a real read: the buffer is filled if used up, and those bytes stay
// there for LeerLinea. Numbers not open or not in input mode report true, so a loop that reads
// until the end stops at once.
bool Fin(int numero)
{
    Abierto_* a = Buscar(numero);
    if (!a) return true;
    if (a->modo != Modo::Entrada) return true;
    return !Llenar(*a);
}

bool LeerLinea(int numero, QString& linea, Error* error)
{
    Abierto_* a = Buscar(numero);
    linea.clear();
    if (!a || a->modo != Modo::Entrada) {
        Poner(error, ErrNumeroIncorrecto);
        return false;
    }
    // Tested before the loop to tell the end of the file from an empty line, which succeeds with
    // an empty text. A last line without a line end is also returned normally; the error comes on
    // the next call.
    if (!Llenar(*a)) {
        Poner(error, ErrFinArchivo);
        return false;
    }
    QByteArray bytes;
    while (Llenar(*a)) {
        char c = a->buffer[a->posicion++];
        if (c == '\n') break;
        if (c == '\r') {
            // The LF of a pair may lie in the next block, hence the refill before looking. It is
            // skipped only if present, so "a\r\nb" and "a\rb" both give "a" and then "b".
            if (Llenar(*a) && a->buffer[a->posicion] == '\n') ++a->posicion;
            break;
        }
        bytes.append(c);
    }
    linea = Ansi::Decodificar(bytes);
    if (error) *error = Error{};
    return true;
}

// Accepts any mode but input. On a record file the bytes go to the descriptor's own position,
// which LeerRegistro and EscribirRegistro do not move.
bool EscribirDatos(int numero, const QByteArray& datos, Error* error)
{
    Abierto_* a = Buscar(numero);
    if (!a || a->modo == Modo::Entrada) {
        Poner(error, ErrNumeroIncorrecto);
        return false;
    }
    if (!EscribirTodo(a->fd, datos.constData(), datos.size())) {
        Poner(error, ErrEntradaSalida);
        return false;
    }
    if (error) *error = Error{};
    return true;
}

bool Escribir(int numero, const QString& texto, Error* error)
{
    return EscribirDatos(numero, Ansi::Codificar(texto), error);
}

bool EscribirLinea(int numero, const QString& texto, Error* error)
{
    // Text and line end are joined first so that they go out as one block.
    return EscribirDatos(numero, Ansi::Codificar(texto) + QByteArrayLiteral("\r\n"), error);
}

int LargoRegistro(int numero)
{
    Abierto_* a = Buscar(numero);
    return a ? a->largoRegistro : 0;
}

namespace {

// The open random-access file numero, when registro can be one of its
// records; null (with the error set) otherwise.
Abierto_* ParaRegistro(int numero, qint64 registro, Error* error)
{
    Abierto_* a = Buscar(numero);
    if (a && a->modo == Modo::Aleatorio && registro >= 1) return a;
    Poner(error, ErrNumeroIncorrecto);
    return nullptr;
}

} // namespace

// Always gives a full record on success, filled with zeros where the file has no bytes.
bool LeerRegistro(int numero, qint64 registro, QByteArray& datos, Error* error)
{
    Abierto_* a = ParaRegistro(numero, registro, error);
    if (!a) return false;
    datos = QByteArray(a->largoRegistro, '\0');
    // Records count from 1: with a length of 128, record 3 starts at byte 256. The product is made
    // in 64 bits because registro is a qint64.
    const off_t desde = static_cast<off_t>((registro - 1) * a->largoRegistro);
    qsizetype leidos = 0;
    while (leidos < datos.size()) {
        ssize_t r = ::pread(a->fd, datos.data() + leidos, static_cast<size_t>(datos.size() - leidos),
                            desde + leidos);
        if (r < 0) {
            if (errno == EINTR) continue;
            Poner(error, ErrEntradaSalida);
            return false;
        }
        if (r == 0) break; // past the end: zeros, as a fresh record
        leidos += r;
    }
    if (error) *error = Error{};
    return true;
}

bool EscribirRegistro(int numero, qint64 registro, const QByteArray& datos, Error* error)
{
    Abierto_* a = ParaRegistro(numero, registro, error);
    if (!a) return false;
    // Longer data is cut and shorter data padded with zeros, so a write covers exactly one record
    // and leaves its neighbours alone. With a length of 128, 100 bytes get 28 zeros.
    QByteArray r = datos.left(a->largoRegistro);
    if (r.size() < a->largoRegistro) r.append(QByteArray(a->largoRegistro - r.size(), '\0'));
    const off_t desde = static_cast<off_t>((registro - 1) * a->largoRegistro);
    qsizetype escritos = 0;
    while (escritos < r.size()) {
        // Writing past the end makes the file grow, and the records skipped over read back as
        // zeros.
        ssize_t w = ::pwrite(a->fd, r.constData() + escritos, static_cast<size_t>(r.size() - escritos),
                             desde + escritos);
        if (w < 0) {
            if (errno == EINTR) continue;
            Poner(error, ErrEntradaSalida);
            return false;
        }
        escritos += w;
    }
    if (error) *error = Error{};
    return true;
}

} // namespace Archivos
