#include "platform/AlmacenRegistro.h"

#include "platform/Archivos.h"
#include "platform/ErroresSistema.h"
#include "platform/Interfaz.h"
#include "platform/Reemplazo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AlmacenRegistro {

using namespace ErroresSistema;

namespace {

struct Valor {
    QString nombre;
    int tipo = REG_SZ;
    QVariant dato;
};

struct Clave {
    QString ruta;
    std::vector<Valor> valores;
    QHash<QString, size_t> indice;   // lower-cased name -> position in valores

    Valor* BuscarValor(const QString& nombre)
    {
        auto it = indice.constFind(nombre.toLower());
        return it == indice.constEnd() ? nullptr : &valores[*it];
    }
    const Valor* BuscarValor(const QString& nombre) const { return const_cast<Clave*>(this)->BuscarValor(nombre); }
    // Adds or replaces a value.
    void Poner(const Valor& v)
    {
        if (Valor* w = BuscarValor(v.nombre)) {
            *w = v;
            return;
        }
        indice.insert(v.nombre.toLower(), valores.size());
        valores.push_back(v);
    }
    bool Quitar(const QString& nombre)
    {
        auto it = indice.find(nombre.toLower());
        if (it == indice.end()) return false;
        valores.erase(valores.begin() + static_cast<std::ptrdiff_t>(*it));
        indice.clear();
        for (size_t i = 0; i < valores.size(); ++i) indice.insert(valores[i].nombre.toLower(), i);
        return true;
    }
};

// One line of a hive file: a key's section, a value, or anything else (a
// blank, a comment, a line not understood).
struct Linea {
    enum { Otra, Seccion, DeValor } tipo = Otra;
    QString ruta;    // of a section
    QString clave;   // lower-cased: a section's path, a value's name
    Valor valor;
};

// Keys in file order, looked up by their lower-cased path through an index;
// every ancestor of a key is known too, so that it "exists".
struct Hive {
    // The file as read or last written, line by line (each with its "\n",
    // the last one may lack it), and what each line is: a write keeps every
    // line it does not change, and never analyses them again.
    QList<QByteArray> lineas;
    QList<Linea> analisis;
    std::vector<Clave> claves;
    QHash<QString, size_t> indice;       // lower-cased path -> position in claves
    QHash<QString, int> descendientes;   // lower-cased path -> keys below it

    Clave* Buscar(const QString& ruta)
    {
        auto it = indice.constFind(ruta.toLower());
        return it == indice.constEnd() ? nullptr : &claves[*it];
    }
    const Clave* Buscar(const QString& ruta) const { return const_cast<Hive*>(this)->Buscar(ruta); }
    bool Existe(const QString& ruta) const
    {
        if (ruta.isEmpty()) return true;
        const QString k = ruta.toLower();
        return indice.contains(k) || descendientes.value(k) > 0;
    }
    bool TieneSubclaves(const QString& ruta) const { return descendientes.value(ruta.toLower()) > 0; }
    // The key, added at the end when missing.
    Clave& Agregar(const QString& ruta)
    {
        if (Clave* c = Buscar(ruta)) return *c;
        const QString k = ruta.toLower();
        indice.insert(k, claves.size());
        for (qsizetype i = k.lastIndexOf(QLatin1Char('\\')); i > 0; i = k.lastIndexOf(QLatin1Char('\\'), i - 1))
            ++descendientes[k.left(i)];
        claves.push_back(Clave{ruta, {}, {}});
        return claves.back();
    }
    void Quitar(const QString& ruta)
    {
        const QString k = ruta.toLower();
        auto it = indice.find(k);
        if (it == indice.end()) return;
        claves.erase(claves.begin() + static_cast<std::ptrdiff_t>(*it));
        for (qsizetype i = k.lastIndexOf(QLatin1Char('\\')); i > 0; i = k.lastIndexOf(QLatin1Char('\\'), i - 1))
            if (--descendientes[k.left(i)] <= 0) descendientes.remove(k.left(i));
        indice.clear();
        for (size_t i = 0; i < claves.size(); ++i) indice.insert(claves[i].ruta.toLower(), i);
    }
};

struct Abierta {
    HKEY raiz;
    QString ruta;
};

std::map<HKEY, Abierta>& Handles()
{
    static std::map<HKEY, Abierta> h;
    return h;
}

HKEY& Siguiente()
{
    static HKEY s = 0x1000;
    return s;
}

QString Normal(const QString& ruta)
{
    QStringList partes;
    for (const QString& p : ruta.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty()) partes << p;
    return partes.join(QLatin1Char('\\'));
}

// A text as a quoted value writes it: \ " CR LF escaped. The runs between
// escapes are copied whole, so a long value costs its length once.
QString Escapar(const QString& s)
{
    QString r;
    r.reserve(s.size() + 8);
    qsizetype desde = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const char* e = c == u'\\' ? "\\\\" : c == u'"' ? "\\\"" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : nullptr;
        if (!e) continue;
        r += QStringView(s).mid(desde, i - desde);
        r += QLatin1String(e);
        desde = i + 1;
    }
    r += QStringView(s).mid(desde);
    return r;
}

// Reads a quoted text at s[i] (on the opening quote); i ends past the closing
// one. The runs between escapes are copied whole.
bool LeerCitado(QStringView s, qsizetype& i, QString& out)
{
    if (i >= s.size() || s[i] != QLatin1Char('"')) return false;
    out.clear();
    qsizetype desde = ++i;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) {
            out += s.mid(desde, i - desde);
            ++i;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            out += s.mid(desde, i - desde);
            const QChar n = s[++i];
            out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
            desde = i + 1;
        }
    }
    out += s.mid(desde);
    return false;
}

long gAnalizados = 0;
qint64 gBytesAnalizados = 0;

Linea AnalizarLinea(const QString& t)
{
    Linea l;
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return l;
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        l.tipo = Linea::Seccion;
        l.ruta = Normal(t.mid(1, t.size() - 2));
        l.clave = l.ruta.toLower();
        return l;
    }
    qsizetype i = 0;
    Valor& v = l.valor;
    if (!LeerCitado(t, i, v.nombre) || i >= t.size() || t[i] != QLatin1Char('=')) return l;
    ++i;
    const QStringView resto = QStringView(t).mid(i);
    if (resto.startsWith(QLatin1Char('"'))) {
        qsizetype j = 0;
        QString valor;
        LeerCitado(resto, j, valor);
        v.tipo = REG_SZ;
        v.dato = valor;
    } else if (resto.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
        v.tipo = REG_DWORD;
        v.dato = resto.mid(6).toUInt(nullptr, 16);
    } else if (resto.startsWith(QStringLiteral("hex"), Qt::CaseInsensitive)) {
        // "hex:" is REG_BINARY; "hex(n):" keeps the type n.
        qsizetype dos = resto.indexOf(QLatin1Char(':'));
        v.tipo = REG_BINARY;
        if (resto.size() > 3 && resto[3] == QLatin1Char('('))
            v.tipo = resto.mid(4, resto.indexOf(QLatin1Char(')')) - 4).toInt(nullptr, 16);
        QByteArray b;
        for (const QStringView x : resto.mid(dos + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            b.append(static_cast<char>(x.trimmed().toUInt(nullptr, 16)));
        v.dato = b;
    } else {
        return l;
    }
    l.tipo = Linea::DeValor;
    l.clave = v.nombre.toLower();
    return l;
}

Linea AnalizarLinea(const QByteArray& linea)
{
    gBytesAnalizados += linea.size();
    return AnalizarLinea(QString::fromUtf8(linea).trimmed());
}

// Parses a hive's text in one pass.
Hive Analizar(const QByteArray& bytes)
{
    ++gAnalizados;
    Hive h;
    Clave* actual = nullptr;
    for (qsizetype desde = 0; desde < bytes.size();) {
        qsizetype hasta = bytes.indexOf('\n', desde);
        hasta = hasta < 0 ? bytes.size() : hasta + 1;
        h.lineas << bytes.mid(desde, hasta - desde);
        desde = hasta;
        h.analisis << AnalizarLinea(h.lineas.last());
        const Linea& l = h.analisis.last();
        if (l.tipo == Linea::Seccion) actual = &h.Agregar(l.ruta);
        // no key is added before the next section: the pointer holds
        else if (l.tipo == Linea::DeValor && actual) actual->Poner(l.valor);
    }
    return h;
}

// What tells whether a hive file changed since it was parsed.
struct Huella {
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    off_t largo = 0;
    qint64 modificado = 0, cambiado = 0;   // nanoseconds
    bool operator==(const Huella&) const = default;
};

Huella HuellaDe(const QString& archivo)
{
    Huella h;
    struct stat st {};
    if (::stat(QFile::encodeName(archivo).constData(), &st) != 0) return h;
    h.existe = true;
    h.dispositivo = st.st_dev;
    h.nodo = st.st_ino;
    h.largo = st.st_size;
    h.modificado = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    h.cambiado = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return h;
}

// Largest hive read: the program's own settings are far smaller.
constexpr qint64 kMaximoHive = 64 * 1024 * 1024;

struct EnMemoria {
    Huella huella;
    Hive hive;
    bool ok = true;
};

std::map<QString, EnMemoria>& Memoria()
{
    static std::map<QString, EnMemoria> m;
    return m;
}

// The parsed hive of a file, parsed again only when the file changed.
// A file that is not a regular file of a sane size is refused (once, with
// a message) and reads as not accessible.
const Hive& Cargar(const QString& archivo, bool* ok = nullptr)
{
    const Huella huella = HuellaDe(archivo);
    EnMemoria& m = Memoria()[archivo];
    if (!(m.huella == huella) || !huella.existe) {
        m = EnMemoria{};
        m.huella = huella;
        if (huella.existe) {
            QByteArray bytes;
            const Archivos::Lectura l = Archivos::LeerCompleto(archivo, bytes, kMaximoHive);
            if (l == Archivos::Lectura::Leido) {
                m.hive = Analizar(bytes);
            } else if (l != Archivos::Lectura::NoExiste) {
                m.ok = false;
                // Told once for each state of the file.
                if (l == Archivos::Lectura::NoRegular || l == Archivos::Lectura::Grande)
                    Interfaz::MsgBox(Archivos::MotivoLectura(l, archivo, kMaximoHive), Interfaz::vbCritical,
                                     QStringLiteral("Registro"));
            }
        }
    }
    if (ok) *ok = m.ok;
    return m.hive;
}

// A value's line, as the store writes it.
QByteArray LineaDeValor(const Valor& v)
{
    QString s = QLatin1Char('"') + Escapar(v.nombre) + QStringLiteral("\"=");
    if (v.tipo == REG_SZ) {
        s += QLatin1Char('"') + Escapar(v.dato.toString()) + QLatin1Char('"');
    } else if (v.tipo == REG_DWORD) {
        s += QStringLiteral("dword:%1").arg(v.dato.toUInt(), 8, 16, QLatin1Char('0'));
    } else {
        s += v.tipo == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.tipo, 0, 16);
        QStringList bytes;
        for (char b : v.dato.toByteArray())
            bytes << QStringLiteral("%1").arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0'));
        s += bytes.join(QLatin1Char(','));
    }
    return s.toUtf8() + QByteArrayLiteral("\r\n");
}

Linea LineaNueva(const Valor& v)
{
    Linea l;
    l.tipo = Linea::DeValor;
    l.clave = v.nombre.toLower();
    l.valor = v;
    return l;
}

bool MismoValor(const Valor& a, const Valor& b) { return a.nombre == b.nombre && a.tipo == b.tipo && a.dato == b.dato; }

// The hive's lines over those of the file it was read from, from what each
// line was found to be when read (no line is analysed again): the lines of
// what did not change stay as they were (comments, blanks, bytes that are no
// UTF-8); a changed value takes its line's place, a new one goes after the
// last value of its key, a new key at the end; a deleted value or key loses
// its lines. h gets the new lines.
void Componer(Hive& h)
{
    QHash<QString, QSet<QString>> enArchivo;   // key -> names with a line in the file
    QString ruta;
    for (const Linea& l : h.analisis) {
        if (l.tipo == Linea::Seccion) ruta = l.clave;
        else if (l.tipo == Linea::DeValor && !ruta.isNull()) enArchivo[ruta].insert(l.clave);
    }
    QList<QByteArray> lineas;
    QList<Linea> analisis;
    const auto agregar = [&](const QByteArray& bytes, const Linea& l) {
        if (!lineas.isEmpty() && !lineas.last().endsWith('\n')) lineas.last() += QByteArrayLiteral("\r\n");
        lineas << bytes;
        analisis << l;
    };
    if (h.lineas.isEmpty()) agregar(QByteArrayLiteral("; Rivi12\r\n"), Linea{});
    QSet<QString> vistas, escritos;
    const Clave* clave = nullptr;
    bool enSeccion = false, primera = false;
    qsizetype despues = -1;   // where the key's new values go: past its last value
    const auto cerrar = [&] {
        if (!clave || !primera) return;
        QList<QByteArray> nuevas;
        QList<Linea> suyas;
        const QSet<QString> tiene = enArchivo.value(clave->ruta.toLower());
        for (const Valor& v : clave->valores)
            if (!tiene.contains(v.nombre.toLower())) {
                nuevas << LineaDeValor(v);
                suyas << LineaNueva(v);
            }
        if (nuevas.isEmpty()) return;
        if (despues > 0 && !lineas[despues - 1].endsWith('\n')) lineas[despues - 1] += QByteArrayLiteral("\r\n");
        for (qsizetype i = 0; i < nuevas.size(); ++i) {
            lineas.insert(despues + i, nuevas[i]);
            analisis.insert(despues + i, suyas[i]);
        }
    };
    for (qsizetype i = 0; i < h.lineas.size(); ++i) {
        const Linea& l = h.analisis[i];
        if (l.tipo == Linea::Seccion) {
            cerrar();
            enSeccion = true;
            clave = h.Buscar(l.ruta);
            if (!clave) continue;   // a deleted key
            primera = !vistas.contains(l.clave);
            vistas.insert(l.clave);
            agregar(h.lineas[i], l);
            despues = lineas.size();
        } else if (l.tipo == Linea::DeValor && enSeccion) {
            if (!clave) continue;
            const Valor* v = clave->BuscarValor(l.valor.nombre);
            if (!v) continue;   // a deleted value
            const QString id = clave->ruta.toLower() + QLatin1Char('\n') + l.clave;
            if (MismoValor(*v, l.valor)) agregar(h.lineas[i], l);
            else if (!escritos.contains(id)) agregar(LineaDeValor(*v), LineaNueva(*v));
            else continue;
            escritos.insert(id);
            despues = lineas.size();
        } else {
            agregar(h.lineas[i], l);
        }
    }
    cerrar();
    for (const Clave& c : h.claves) {
        if (vistas.contains(c.ruta.toLower())) continue;
        agregar(QByteArrayLiteral("\r\n"), Linea{});
        Linea seccion;
        seccion.tipo = Linea::Seccion;
        seccion.ruta = c.ruta;
        seccion.clave = c.ruta.toLower();
        agregar(QByteArrayLiteral("[") + c.ruta.toUtf8() + QByteArrayLiteral("]\r\n"), seccion);
        for (const Valor& v : c.valores) agregar(LineaDeValor(v), LineaNueva(v));
    }
    h.lineas = std::move(lineas);
    h.analisis = std::move(analisis);
}

// Writes the changed hive; once written it is the parsed hive of the file,
// which is not read again.
long Guardar(const QString& archivo, Hive& h)
{
    Componer(h);
    qsizetype largo = 0;
    for (const QByteArray& l : h.lineas) largo += l.size();
    QByteArray texto;
    texto.reserve(largo);
    for (const QByteArray& l : h.lineas) texto += l;
    // whole or not at all: a cut hive never takes the place of the last good one
    const int e = ReemplazarArchivo(archivo, texto);
    if (e != 0) return e == EISDIR ? ERROR_ACCESS_DENIED : ErroresSistema::DesdeErrno(e);
    EnMemoria& m = Memoria()[archivo];
    m.huella = HuellaDe(archivo);
    m.hive = std::move(h);
    m.ok = true;
    return ERROR_SUCCESS;
}

// Holds the store's lock file for a read-modify-write.
class Cerrojo {
public:
    explicit Cerrojo(const QString& archivo)
    {
        QDir().mkpath(QFileInfo(archivo).absolutePath());
        fd_ = ::open(QFile::encodeName(archivo + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0660);
        if (fd_ < 0) return;
        // a signal cuts the wait (handlers without SA_RESTART): wait again, never go on unlocked
        int r;
        while ((r = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {}
        if (r != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Cerrojo()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // the lock is held
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

const Abierta* Handle(HKEY clave)
{
    auto it = Handles().find(clave);
    return it == Handles().end() ? nullptr : &it->second;
}

HKEY NuevoHandle(HKEY raiz, const QString& ruta)
{
    HKEY h = Siguiente()++;
    Handles()[h] = Abierta{raiz, ruta};
    return h;
}

bool RaizValida(HKEY raiz) { return raiz == HKEY_CURRENT_USER || raiz == HKEY_LOCAL_MACHINE; }

// Returned by a change to have the store saved.
constexpr long kGuardar = -1;

// Read-modify-write of a store under its lock: cambio returns kGuardar to
// have the hive saved, any other code to leave the file as it was.
long Modifica(const QString& archivo, const std::function<long(Hive&)>& cambio)
{
    // Never a lock file beside a device, nor a FIFO replaced by a write.
    bool ok = true;
    Cargar(archivo, &ok);
    if (!ok) return ERROR_ACCESS_DENIED;
    Cerrojo cerrojo(archivo);
    if (!cerrojo.ok()) return ERROR_ACCESS_DENIED;
    Hive h = Cargar(archivo, &ok);   // a copy: the change may not be saved
    if (!ok) return ERROR_ACCESS_DENIED;
    const long r = cambio(h);
    return r == kGuardar ? Guardar(archivo, h) : r;
}

} // namespace

int ReponerArchivo(const QString& archivo, const QByteArray& bytes)
{
    Cerrojo cerrojo(archivo);
    if (!cerrojo.ok()) return EACCES;
    Memoria().erase(archivo);
    if (!bytes.isNull()) return ReemplazarArchivo(archivo, bytes);
    return ::unlink(QFile::encodeName(archivo).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

int PonerArchivo(const QString& archivo, const QString& nuevo)
{
    Cerrojo cerrojo(archivo);
    if (!cerrojo.ok()) return EACCES;
    Memoria().erase(archivo);
    if (::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(archivo).constData()) != 0) return errno;
    // the new name survives a crash too
    const int dir = ::open(QFile::encodeName(QFileInfo(archivo).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return 0;
}

QString ValorEnArchivo(const QString& archivo, const QString& clave, const QString& nombre)
{
    QByteArray bytes;
    if (Archivos::LeerCompleto(archivo, bytes) != Archivos::Lectura::Leido) return {};
    const QString buscada = Normal(clave).toLower(), valor = nombre.toLower();
    bool enClave = false;
    for (const QByteArray& linea : bytes.split('\n')) {
        const Linea l = AnalizarLinea(QString::fromUtf8(linea).trimmed());
        if (l.tipo == Linea::Seccion) enClave = l.clave == buscada;
        else if (enClave && l.tipo == Linea::DeValor && l.clave == valor && l.valor.tipo == REG_SZ) return l.valor.dato.toString();
    }
    return {};
}

long HivesAnalizados() { return gAnalizados; }

qint64 BytesAnalizados() { return gBytesAnalizados; }

std::function<QString(const QString&)>& DesvioHiveDelSistema()
{
    static std::function<QString(const QString&)> f;
    return f;
}

QString RutaArchivo(HKEY raiz)
{
    const QString maquina = QStringLiteral("/etc/rivi12/registro.ini");
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    const QString usuario = base + QStringLiteral("/rivi12/registro.ini");
    const QString e = qEnvironmentVariable(raiz == HKEY_LOCAL_MACHINE ? "RIVI12_REGISTRO_MAQUINA" : "RIVI12_REGISTRO_USUARIO");
    const QString ruta = !e.isEmpty() ? e : raiz == HKEY_LOCAL_MACHINE ? maquina : usuario;
    if (DesvioHiveDelSistema()) {
        const QString limpia = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
        if (e.isEmpty() || limpia == maquina || limpia == usuario ||
            limpia == QDir::homePath() + QStringLiteral("/.config/rivi12/registro.ini"))
            return DesvioHiveDelSistema()(ruta);
    }
    return ruta;
}

long AbrirClave(HKEY raiz, const QString& subclave, HKEY& clave)
{
    clave = 0;
    if (!RaizValida(raiz)) return ERROR_INVALID_HANDLE;
    const QString ruta = Normal(subclave);
    bool ok = true;
    const Hive& h = Cargar(RutaArchivo(raiz), &ok);
    if (!ok) return ERROR_ACCESS_DENIED;
    if (!h.Existe(ruta)) return ERROR_FILE_NOT_FOUND;
    clave = NuevoHandle(raiz, ruta);
    return ERROR_SUCCESS;
}

long CrearClave(HKEY raiz, const QString& subclave, HKEY& clave)
{
    clave = 0;
    if (!RaizValida(raiz)) return ERROR_INVALID_HANDLE;
    const QString ruta = Normal(subclave);
    // a line feed would end the key's section line: later readers would take its values for the key above
    if (ruta.contains(QLatin1Char('\n'))) return ERROR_INVALID_DATA;
    const long r = Modifica(RutaArchivo(raiz), [&](Hive& h) {
        if (h.Buscar(ruta) || ruta.isEmpty()) return ERROR_SUCCESS;
        h.Agregar(ruta);
        return kGuardar;
    });
    if (r != ERROR_SUCCESS) return r;
    clave = NuevoHandle(raiz, ruta);
    return ERROR_SUCCESS;
}

long CerrarClave(HKEY clave)
{
    return Handles().erase(clave) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long LeerValor(HKEY clave, const QString& nombre, int& tipo, QVariant& valor)
{
    tipo = REG_NONE;
    valor = QVariant();
    const Abierta* a = Handle(clave);
    if (!a) return ERROR_INVALID_HANDLE;
    bool ok = true;
    const Hive& h = Cargar(RutaArchivo(a->raiz), &ok);
    if (!ok) return ERROR_ACCESS_DENIED;
    const Clave* c = h.Buscar(a->ruta);
    if (!c) return ERROR_FILE_NOT_FOUND;
    const Valor* v = c->BuscarValor(nombre);
    if (!v) return ERROR_FILE_NOT_FOUND;
    tipo = v->tipo;
    valor = v->dato;
    return ERROR_SUCCESS;
}

long EscribirValor(HKEY clave, const QString& nombre, int tipo, const QVariant& valor)
{
    const Abierta* a = Handle(clave);
    if (!a) return ERROR_INVALID_HANDLE;
    return Modifica(RutaArchivo(a->raiz), [&](Hive& h) {
        Clave* c = h.Buscar(a->ruta);
        if (!c) {
            if (!h.Existe(a->ruta)) return ERROR_FILE_NOT_FOUND; // deleted since it was opened
            c = &h.Agregar(a->ruta);
        }
        Valor v{nombre, tipo, tipo == REG_SZ ? QVariant(valor.toString())
                              : tipo == REG_DWORD ? QVariant(valor.toUInt())
                                                  : QVariant(valor.toByteArray())};
        c->Poner(v);
        return kGuardar;
    });
}

long BorrarValor(HKEY clave, const QString& nombre)
{
    const Abierta* a = Handle(clave);
    if (!a) return ERROR_INVALID_HANDLE;
    return Modifica(RutaArchivo(a->raiz), [&](Hive& h) {
        Clave* c = h.Buscar(a->ruta);
        if (!c) return ERROR_FILE_NOT_FOUND;
        return c->Quitar(nombre) ? kGuardar : ERROR_FILE_NOT_FOUND;
    });
}

long BorrarClave(HKEY raiz, const QString& subclave)
{
    if (!RaizValida(raiz)) return ERROR_INVALID_HANDLE;
    const QString ruta = Normal(subclave);
    if (ruta.isEmpty()) return ERROR_ACCESS_DENIED;
    return Modifica(RutaArchivo(raiz), [&](Hive& h) {
        if (!h.Existe(ruta)) return ERROR_FILE_NOT_FOUND;
        if (h.TieneSubclaves(ruta)) return ERROR_ACCESS_DENIED;
        h.Quitar(ruta);
        return kGuardar;
    });
}

} // namespace AlmacenRegistro
