#include "Puesta.h"

#include "Cerrojo.h"
#include "data/Registry.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Archivos.h"
#include "platform/ErroresSistema.h"
#include "platform/Reemplazo.h"
#include "shell/ConstantesInicio.h"

#include <QUrl>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Instalacion::Puesta {

namespace {

constexpr QLatin1String kCabecera("rivi12-demo puesta 1");
constexpr QLatin1String kFin("fin");
// a record is a few lines: anything larger is no record of ours
constexpr qint64 kLargoMaximo = 64 * 1024;
// the acts this process did, counted for the tests' cuts
int gActos = 0;

QString ConBarra(const QString& c) { return c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/'); }

QString Motivo(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

void SincronizarCarpeta(const QString& carpeta)
{
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool Hay(const QString& ruta)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0;
}

// A path of a record: relative, every name a plain one. enObra: whether one
// of its names is a run's folder (a source) or none is (a destination).
bool RutaValida(const QString& ruta, bool enObra)
{
    if (ruta.isEmpty() || ruta.startsWith(QLatin1Char('/'))) return false;
    bool obra = false;
    for (const QString& n : ruta.split(QLatin1Char('/'))) {
        if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return false;
        if (n.startsWith(QLatin1String(kPrefijo))) obra = true;
    }
    return obra == enObra;
}

// A file of ours read whole as a regular file of a sane size only (never a
// FIFO, a device or a link, which could hang or flood the read); false when
// it is not that.
bool LeerPropio(const QString& ruta, QByteArray& datos)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargoMaximo;
    if (ok) {
        datos.resize(kLargoMaximo + 1);
        qint64 n = 0;
        for (ssize_t r; n < datos.size() && (r = ::read(fd, datos.data() + n, datos.size() - n)) != 0; n += r)
            if (r < 0) {
                if (errno == EINTR) { r = 0; continue; }
                ok = false;
                break;
            }
        datos.truncate(n);
        ok = ok && n <= kLargoMaximo;
    }
    if (fd >= 0) ::close(fd);
    return ok;
}

// The record's lines: its acts, and apart its server lines; false with why
// in *error when it is there and not a whole record.
bool Leer(const QString& carpeta, QList<QStringList>& actos, QString* error, QList<QStringList>* servidor = nullptr)
{
    const QString ruta = carpeta + QLatin1String(kRegistro);
    QByteArray datos;
    bool ok = LeerPropio(ruta, datos);
    QStringList lineas = QString::fromUtf8(datos).split(QLatin1Char('\n'));
    if (ok) ok = lineas.size() >= 3 && lineas.first() == kCabecera && lineas.last().isEmpty() && lineas[lineas.size() - 2] == kFin;
    for (qsizetype i = 1; ok && i + 2 < lineas.size(); ++i) {
        const QStringList c = lineas[i].split(QLatin1Char('\t'));
        const QString& tipo = c.first();
        if ((tipo == QLatin1String("poner") || tipo == QLatin1String("registro")) && c.size() == 3)
            ok = RutaValida(c[1], true) && RutaValida(c[2], false);
        else if (tipo == QLatin1String("empresa") && c.size() == 2)
            ok = RutaValida(c[1], false);
        else if (tipo == QLatin1String("lista") && c.size() == 4)
            ok = RutaValida(c[1], false) && !c[2].isEmpty() && !c[3].isEmpty();
        else if (tipo == QLatin1String("valores") && c.size() >= 5 && (c.size() - 2) % 3 == 0)
            ok = RutaValida(c[1], false);
        else if ((tipo == QLatin1String("servidor") && c.size() >= 2) || (tipo == QLatin1String("tabla") && c.size() == 4)) {
            if (servidor) *servidor << c;
            continue;
        } else
            ok = false;
        if (ok) actos << c;
    }
    if (!ok && error)
        *error = ruta + QStringLiteral(" no es un registro de puesta en su lugar que pueda leerse entero (un archivo común con sus líneas)");
    return ok;
}

// A run's note of its server part: its lines; empty when it has none or it
// cannot be read whole (written whole, or not at all).
QStringList LeerNota(const QString& obra)
{
    QByteArray datos;
    if (!LeerPropio(obra + QStringLiteral("servidor"), datos) || !datos.endsWith('\n')) return {};
    return QString::fromUtf8(datos).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Decodificado(const QString& v) { return QUrl::fromPercentEncoding(v.toLatin1()); }

// The companies list with the company's line, merged into the list as it is
// now (a line another hand added meanwhile stays), replaced whole with its
// rights kept. Done again by a later start, it changes nothing more.
bool PonerLinea(const QString& carpeta, const QStringList& acto, QString* error)
{
    const QString ruta = carpeta + acto[1];
    QByteArray datos;
    const Archivos::Lectura lectura = Archivos::LeerCompleto(ruta, datos);
    if (lectura != Archivos::Lectura::Leido && lectura != Archivos::Lectura::NoExiste) {
        if (error) *error = Archivos::MotivoLectura(lectura, ruta);
        return false;
    }
    const QByteArray lista = RutinasGenerales::ListaConEmpresa(datos, Decodificado(acto[2]), Decodificado(acto[3]));
    if (lista == datos && lectura == Archivos::Lectura::Leido) return true;
    if (const int e = ReemplazarArchivo(ruta, lista); e != 0) {
        if (error) *error = FalloEscritura(ruta, e);
        return false;
    }
    return true;
}

// A rename of the record's, done only while its source is there. A file
// it replaces keeps its rights: the new one takes them first.
bool Poner(const QString& carpeta, const QStringList& acto, QString* error)
{
    if (acto[0] == QLatin1String("lista")) return PonerLinea(carpeta, acto, error);
    // the hive's values, into the hive as it is now (see EscribirValores)
    if (acto[0] == QLatin1String("valores")) return EscribirValores(carpeta + acto[1], acto, error);
    const QString origen = carpeta + acto[1], destino = carpeta + acto[2];
    if (!Hay(origen)) {
        // put already: the run's folder that held it goes only after the
        // record, so with that folder gone what was left to put is not known
        QString obra = carpeta;
        for (const QString& n : acto[1].split(QLatin1Char('/'))) {
            obra += n;
            if (n.startsWith(QLatin1String(kPrefijo))) break;
            obra += QLatin1Char('/');
        }
        if (Hay(obra)) return true;
        if (error)
            *error = QStringLiteral("falta la carpeta de trabajo ") + obra + QStringLiteral(", que guardaba ") + destino
                     + QStringLiteral(" para ponerlo en su lugar: no se sabe qué quedaba por poner");
        return false;
    }
    struct stat viejo {};
    if (::stat(QFile::encodeName(destino).constData(), &viejo) == 0 && S_ISREG(viejo.st_mode))
        (void)::chmod(QFile::encodeName(origen).constData(), viejo.st_mode & 07777);
    if (acto[0] == QLatin1String("registro")) {
        if (const int e = AlmacenRegistro::PonerArchivo(destino, origen); e != 0) {
            if (error) *error = QStringLiteral("no se pudo poner ") + destino + QStringLiteral(" en su lugar: ") + Motivo(e);
            return false;
        }
        return true;
    }
    // an old database's logs beside the new file would be replayed into it:
    // they go aside into the run's folder first
    const QString obra = QFileInfo(origen).absolutePath() + QLatin1Char('/');
    for (const char* cola : {"-wal", "-shm", "-journal"}) {
        const QString viejo = destino + QLatin1String(cola);
        if (!Hay(viejo)) continue;
        const QString aparte = obra + QStringLiteral("anterior-") + QFileInfo(destino).fileName() + QLatin1String(cola);
        if (::rename(QFile::encodeName(viejo).constData(), QFile::encodeName(aparte).constData()) != 0) {
            if (error) *error = QStringLiteral("no se pudo apartar ") + viejo + QStringLiteral(": ") + Motivo(errno);
            return false;
        }
    }
    if (::rename(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData()) != 0) {
        if (error) *error = QStringLiteral("no se pudo poner ") + destino + QStringLiteral(" en su lugar: ") + Motivo(errno);
        return false;
    }
    return true;
}

// Finishes the record of carpeta (with its "/"); profundidad stops a record
// that names itself.
bool TerminarCarpeta(const QString& carpeta, Hecho* hecho, QString* error, const Servidor& servidor, int profundidad = 0)
{
    if (!Hay(carpeta + QLatin1String(kRegistro))) return true;
    QList<QStringList> actos, lineas;
    if (!Leer(carpeta, actos, error, &lineas)) return false;
    // a server's part first: its own step decides whether the acts follow
    if (!lineas.isEmpty()) {
        QString motivo;
        const EnServidor en = servidor.resolver ? servidor.resolver(lineas, &motivo) : EnServidor::NoSe;
        if (en == EnServidor::NoSe) {
            hecho->servidor = true;
            if (error)
                *error = servidor.resolver ? motivo
                                           : carpeta + QLatin1String(kRegistro) + QStringLiteral(" necesita el servidor que nombra: nada se tocó");
            return false;
        }
        if (en == EnServidor::Nula) {
            // nothing was put: the record goes, and its company folder's with it
            for (const QStringList& acto : std::as_const(actos))
                if (acto[0] == QLatin1String("empresa") && profundidad == 0
                    && !TerminarCarpeta(ConBarra(carpeta + acto[1]), hecho, error, servidor, profundidad + 1))
                    return false;
            if (::unlink(QFile::encodeName(carpeta + QLatin1String(kRegistro)).constData()) != 0 && errno != ENOENT) {
                if (error) *error = QStringLiteral("no se pudo quitar ") + carpeta + QLatin1String(kRegistro) + QStringLiteral(": ") + Motivo(errno);
                return false;
            }
            SincronizarCarpeta(carpeta);
            hecho->anulada = true;
            return true;
        }
    }
    for (const QStringList& acto : std::as_const(actos)) {
        const bool ok = acto[0] == QLatin1String("empresa")
                            ? profundidad == 0 && TerminarCarpeta(ConBarra(carpeta + acto[1]), hecho, error, servidor, profundidad + 1)
                            : Poner(carpeta, acto, error);
        if (!ok) {
            if (error && error->isEmpty()) *error = carpeta + acto[1] + QStringLiteral(" nombra otro registro");
            return false;
        }
        // tests cut the acts one by one
        Paso(QStringLiteral("acto-%1").arg(++gActos).toLatin1().constData());
    }
    SincronizarCarpeta(carpeta);
    if (::unlink(QFile::encodeName(carpeta + QLatin1String(kRegistro)).constData()) != 0 && errno != ENOENT) {
        if (error) *error = QStringLiteral("no se pudo quitar ") + carpeta + QLatin1String(kRegistro) + QStringLiteral(": ") + Motivo(errno);
        return false;
    }
    SincronizarCarpeta(carpeta);
    hecho->terminada = true;
    return true;
}

QStringList Obras(const QString& carpeta)
{
    return QDir(carpeta).entryList({QLatin1String(kPrefijo) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
}

// carpeta, the folders right below it and extras, each with its "/".
QStringList Lugares(const QString& c, const QStringList& extras)
{
    QStringList carpetas = {c};
    // a folder reached through a link may be another installation's: its own start finishes it
    for (const QString& n : QDir(c).entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot))
        if (!n.startsWith(QLatin1String(kPrefijo))) carpetas << c + n + QLatin1Char('/');
    for (const QString& e : extras)
        if (!carpetas.contains(ConBarra(e))) carpetas << ConBarra(e);
    return carpetas;
}

// The run's folders in carpeta that no live run holds go, by their names,
// each once what its note says the run made on a server is gone. False,
// with why in *error, when that could not go: its folder stays.
bool QuitarObras(const QString& carpeta, Hecho* hecho, const Servidor& servidor, QString* error)
{
    bool ok = true;
    for (const QString& n : Obras(carpeta)) {
        const QString obra = carpeta + n + QLatin1Char('/');
        const int fd = ::open(QFile::encodeName(obra).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // its run still lives: it holds the folder's lock
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const QStringList nota = LeerNota(obra);
            QString motivo;
            // a note there that cannot be read whole names what the run made on a server all the same
            if (nota.isEmpty() && Hay(obra + QStringLiteral("servidor"))) {
                if (ok && error) *error = obra + QStringLiteral("servidor no se puede leer entera: nada se tocó");
                hecho->servidor = true;
                ok = false;
            } else if (!nota.isEmpty() && !(servidor.quitar && servidor.quitar(nota, &motivo))) {
                if (ok && error) *error = servidor.quitar ? motivo : obra + QStringLiteral(" nombra lo que hizo en un servidor: nada se tocó");
                hecho->servidor = true;
                ok = false;
            } else if (QDir(obra).removeRecursively()) {
                ++hecho->quitadas;
            }
        }
        ::close(fd);
    }
    return ok;
}

// texto written whole at destino: first at aparte (in a run's folder),
// synced, then renamed there, so that it is either there whole or not at all.
bool EscribirEntero(const QString& aparte, const QString& destino, const QByteArray& texto, mode_t modo, QString* error)
{
    const int fd = ::open(QFile::encodeName(aparte).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo);
    bool ok = fd >= 0 && ::write(fd, texto.constData(), texto.size()) == texto.size() && ::fsync(fd) == 0;
    int e = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(QFile::encodeName(aparte).constData(), QFile::encodeName(destino).constData()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        if (error) *error = QStringLiteral("No se puede escribir ") + destino + QStringLiteral(": ") + Motivo(e) + QLatin1Char('.');
        return false;
    }
    SincronizarCarpeta(QFileInfo(destino).absolutePath());
    return true;
}

} // namespace

Corrida::Corrida() : nombre_(QLatin1String(kPrefijo) + QUuid::createUuid().toString(QUuid::Id128).left(12)) {}

Corrida::~Corrida()
{
    for (const int fd : std::as_const(cerrojos_)) ::close(fd);
}

QString Corrida::Obra(const QString& carpeta, QString* error)
{
    const QString obra = ConBarra(QDir::cleanPath(carpeta)) + nombre_ + QLatin1Char('/');
    if (obras_.contains(obra)) return obra;
    if (::mkdir(QFile::encodeName(obra).constData(), 0700) != 0) {
        if (error) *error = QStringLiteral("No se puede crear la carpeta de trabajo ") + obra + QStringLiteral(": ") + Motivo(errno) + QLatin1Char('.');
        return {};
    }
    obras_ << obra;
    const int fd = ::open(QFile::encodeName(obra).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (error) *error = QStringLiteral("No se puede tomar la carpeta de trabajo ") + obra + QStringLiteral(": ") + Motivo(errno) + QLatin1Char('.');
        if (fd >= 0) ::close(fd);
        return {};
    }
    cerrojos_ << fd;
    return obra;
}

bool Corrida::Asentar(QString* error)
{
    for (const QString& o : std::as_const(obras_)) {
        QStringList carpetas = {o};
        for (QDirIterator it(o, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
            const QString ruta = it.next();
            const QFileInfo i = it.fileInfo();
            if (i.isSymLink()) continue;
            if (i.isDir()) {
                carpetas << ruta;
                continue;
            }
            const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            const bool ok = fd >= 0 && ::fsync(fd) == 0;
            const int e = errno;
            if (fd >= 0) ::close(fd);
            if (!ok) {
                if (error) *error = QStringLiteral("No se puede asentar ") + ruta + QStringLiteral(": ") + Motivo(e) + QLatin1Char('.');
                return false;
            }
        }
        for (const QString& d : std::as_const(carpetas)) SincronizarCarpeta(d);
    }
    return true;
}

void Corrida::Quitar(const QString& salvo)
{
    for (const QString& o : std::as_const(obras_))
        if (o != salvo) QDir(o).removeRecursively();
    obras_.removeIf([&](const QString& o) { return o != salvo; });
}

bool Anotar(const QString& carpeta, const QString& obra, const QStringList& lineas, QString* error)
{
    const QByteArray texto = (QStringList{kCabecera} + lineas + QStringList{kFin}).join(QLatin1Char('\n')).toUtf8() + '\n';
    return EscribirEntero(obra + QLatin1String(kRegistro), ConBarra(carpeta) + QLatin1String(kRegistro), texto, 0644, error);
}

bool AnotarServidor(const QString& obra, const QStringList& lineas, QString* error)
{
    return EscribirEntero(obra + QStringLiteral("servidor.nuevo"), obra + QStringLiteral("servidor"), lineas.join(QLatin1Char('\n')).toUtf8() + '\n',
                          0600, error);
}

QList<QStringList> LineasServidor(const QString& carpeta, const QStringList& extras)
{
    QList<QStringList> lineas;
    for (const QString& d : Lugares(ConBarra(carpeta), extras)) {
        QList<QStringList> actos;
        if (Hay(d + QLatin1String(kRegistro))) Leer(d, actos, nullptr, &lineas);
        for (const QString& n : Obras(d))
            for (const QString& l : LeerNota(d + n + QLatin1Char('/'))) lineas << l.split(QLatin1Char('\t'));
    }
    return lineas;
}

QStringList Nota(const QString& obra) { return LeerNota(ConBarra(obra)); }

bool EscribirValores(const QString& hive, const QStringList& acto, QString* error)
{
    if (!QDir().mkpath(QFileInfo(hive).absolutePath())) {
        if (error) *error = QStringLiteral("no se puede crear ") + QFileInfo(hive).absolutePath();
        return false;
    }
    const QByteArray antes = qgetenv("RIVI12_REGISTRO_MAQUINA");
    const bool habia = qEnvironmentVariableIsSet("RIVI12_REGISTRO_MAQUINA");
    qputenv("RIVI12_REGISTRO_MAQUINA", QFile::encodeName(hive));
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    long r = 0;
    for (qsizetype i = 2; r == 0 && i + 2 < acto.size(); i += 3) {
        AlmacenRegistro::HKEY clave = 0;
        r = AlmacenRegistro::CrearClave(AlmacenRegistro::HKEY_LOCAL_MACHINE,
                                        ConstantesInicio::ClaveRegistroBase + Registry::NormalizaClave(Decodificado(acto[i])), clave);
        if (r != 0) break;
        r = AlmacenRegistro::EscribirValor(clave, Registry::NormalizaClave(Decodificado(acto[i + 1])), AlmacenRegistro::REG_SZ,
                                           Decodificado(acto[i + 2]));
        AlmacenRegistro::CerrarClave(clave);
    }
    if (habia) qputenv("RIVI12_REGISTRO_MAQUINA", antes);
    else qunsetenv("RIVI12_REGISTRO_MAQUINA");
    if (r != 0 && error) *error = QStringLiteral("no se puede escribir el registro en ") + hive + QStringLiteral(": ") + ErroresSistema::Mensaje(r).simplified();
    return r == 0;
}


bool Pendiente(const QString& carpeta) { return Hay(ConBarra(carpeta) + QLatin1String(kRegistro)); }

bool Quedan(const QString& carpeta, const QStringList& extras)
{
    for (const QString& d : Lugares(ConBarra(carpeta), extras))
        if (Hay(d + QLatin1String(kRegistro)) || !Obras(d).isEmpty()) return true;
    return false;
}

bool Terminar(const QString& carpeta, const QStringList& extras, Hecho* hecho, QString* error, const Servidor& servidor)
{
    const QString c = ConBarra(carpeta);
    Hecho nada;
    if (!hecho) hecho = &nada;
    QString motivo;
    if (!TerminarCarpeta(c, hecho, &motivo, servidor)) {
        if (error) *error = motivo;
        return false;
    }
    bool ok = true;
    for (const QString& d : Lugares(c, extras)) {
        // a company's record whose installation's record went (a copy of the
        // company alone): finished by its own lines
        if (d != c && !TerminarCarpeta(d, hecho, &motivo, servidor)) {
            if (error) *error = motivo;
            return false;
        }
        if (!QuitarObras(d, hecho, servidor, ok ? &motivo : nullptr) && ok) {
            ok = false;
            if (error) *error = motivo;
        }
    }
    return ok;
}

} // namespace Instalacion::Puesta
