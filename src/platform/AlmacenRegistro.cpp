#include "platform/AlmacenRegistro.h"

#include "platform/ErroresSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/file.h>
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
};

// Keys in file order, looked up by their lower-cased path.
struct Hive {
    std::vector<Clave> claves;
    Clave* Buscar(const QString& ruta)
    {
        const QString k = ruta.toLower();
        for (auto& c : claves)
            if (c.ruta.toLower() == k) return &c;
        return nullptr;
    }
    bool Existe(const QString& ruta)
    {
        if (ruta.isEmpty() || Buscar(ruta)) return true;
        const QString prefijo = ruta.toLower() + QLatin1Char('\\');
        for (auto& c : claves)
            if (c.ruta.toLower().startsWith(prefijo)) return true;
        return false;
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

QString Escapar(const QString& s)
{
    QString r;
    for (QChar c : s) {
        if (c == QLatin1Char('\\')) r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"')) r += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n')) r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) r += QStringLiteral("\\r");
        else r += c;
    }
    return r;
}

// Reads a quoted text at s[i] (on the opening quote); i ends past the closing one.
bool LeerCitado(const QString& s, qsizetype& i, QString& out)
{
    if (i >= s.size() || s[i] != QLatin1Char('"')) return false;
    out.clear();
    for (++i; i < s.size(); ++i) {
        QChar c = s[i];
        if (c == QLatin1Char('"')) {
            ++i;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            QChar n = s[++i];
            out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
        } else {
            out += c;
        }
    }
    return false;
}

Hive Cargar(const QString& archivo, bool* ok = nullptr)
{
    Hive h;
    if (ok) *ok = true;
    QFile f(archivo);
    if (!f.exists()) return h;
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return h;
    }
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    Clave* actual = nullptr;
    for (QString l : lineas) {
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString ruta = Normal(t.mid(1, t.size() - 2));
            actual = h.Buscar(ruta);
            if (!actual) {
                h.claves.push_back(Clave{ruta, {}});
                actual = &h.claves.back();
            }
            continue;
        }
        if (!actual) continue;
        qsizetype i = 0;
        Valor v;
        if (!LeerCitado(t, i, v.nombre) || i >= t.size() || t[i] != QLatin1Char('=')) continue;
        ++i;
        const QString resto = t.mid(i);
        if (resto.startsWith(QLatin1Char('"'))) {
            qsizetype j = 0;
            QString texto;
            LeerCitado(resto, j, texto);
            v.tipo = REG_SZ;
            v.dato = texto;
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
            for (const QString& x : resto.mid(dos + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                b.append(static_cast<char>(x.trimmed().toUInt(nullptr, 16)));
            v.dato = b;
        } else {
            continue;
        }
        bool reemplazado = false;
        for (auto& w : actual->valores)
            if (w.nombre.compare(v.nombre, Qt::CaseInsensitive) == 0) {
                w = v;
                reemplazado = true;
            }
        if (!reemplazado) actual->valores.push_back(v);
    }
    return h;
}

long Guardar(const QString& archivo, const Hive& h)
{
    QString s = QStringLiteral("; Rivi12\r\n");
    for (const auto& c : h.claves) {
        s += QStringLiteral("\r\n[") + c.ruta + QStringLiteral("]\r\n");
        for (const auto& v : c.valores) {
            s += QLatin1Char('"') + Escapar(v.nombre) + QStringLiteral("\"=");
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
            s += QStringLiteral("\r\n");
        }
    }
    QSaveFile f(archivo);
    if (!f.open(QIODevice::WriteOnly)) return ERROR_ACCESS_DENIED;
    const QByteArray b = s.toUtf8();
    if (f.write(b) != b.size()) {
        f.cancelWriting();
        return ERROR_DISK_FULL;
    }
    return f.commit() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Holds the store's lock file for a read-modify-write.
class Cerrojo {
public:
    explicit Cerrojo(const QString& archivo)
    {
        QDir().mkpath(QFileInfo(archivo).absolutePath());
        fd_ = ::open(QFile::encodeName(archivo + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0660);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~Cerrojo()
    {
        if (fd_ >= 0) ::close(fd_);
    }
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
    Cerrojo cerrojo(archivo);
    if (!cerrojo.ok()) return ERROR_ACCESS_DENIED;
    bool ok = true;
    Hive h = Cargar(archivo, &ok);
    if (!ok) return ERROR_ACCESS_DENIED;
    const long r = cambio(h);
    return r == kGuardar ? Guardar(archivo, h) : r;
}

} // namespace

QString RutaArchivo(HKEY raiz)
{
    if (raiz == HKEY_LOCAL_MACHINE) {
        const QString e = qEnvironmentVariable("RIVI12_REGISTRO_MAQUINA");
        return e.isEmpty() ? QStringLiteral("/etc/rivi12/registro.ini") : e;
    }
    const QString e = qEnvironmentVariable("RIVI12_REGISTRO_USUARIO");
    if (!e.isEmpty()) return e;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rivi12/registro.ini");
}

long AbrirClave(HKEY raiz, const QString& subclave, HKEY& clave)
{
    clave = 0;
    if (!RaizValida(raiz)) return ERROR_INVALID_HANDLE;
    const QString ruta = Normal(subclave);
    bool ok = true;
    Hive h = Cargar(RutaArchivo(raiz), &ok);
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
    const long r = Modifica(RutaArchivo(raiz), [&](Hive& h) {
        if (h.Buscar(ruta) || ruta.isEmpty()) return ERROR_SUCCESS;
        h.claves.push_back(Clave{ruta, {}});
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
    Hive h = Cargar(RutaArchivo(a->raiz), &ok);
    if (!ok) return ERROR_ACCESS_DENIED;
    Clave* c = h.Buscar(a->ruta);
    if (!c) return ERROR_FILE_NOT_FOUND;
    for (const auto& v : c->valores) {
        if (v.nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
            tipo = v.tipo;
            valor = v.dato;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

long EscribirValor(HKEY clave, const QString& nombre, int tipo, const QVariant& valor)
{
    const Abierta* a = Handle(clave);
    if (!a) return ERROR_INVALID_HANDLE;
    return Modifica(RutaArchivo(a->raiz), [&](Hive& h) {
        Clave* c = h.Buscar(a->ruta);
        if (!c) {
            if (!h.Existe(a->ruta)) return ERROR_FILE_NOT_FOUND; // deleted since it was opened
            h.claves.push_back(Clave{a->ruta, {}});
            c = &h.claves.back();
        }
        Valor v{nombre, tipo, tipo == REG_SZ ? QVariant(valor.toString())
                              : tipo == REG_DWORD ? QVariant(valor.toUInt())
                                                  : QVariant(valor.toByteArray())};
        for (auto& w : c->valores)
            if (w.nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
                w = v;
                return kGuardar;
            }
        c->valores.push_back(v);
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
        for (auto it = c->valores.begin(); it != c->valores.end(); ++it)
            if (it->nombre.compare(nombre, Qt::CaseInsensitive) == 0) {
                c->valores.erase(it);
                return kGuardar;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}

long BorrarClave(HKEY raiz, const QString& subclave)
{
    if (!RaizValida(raiz)) return ERROR_INVALID_HANDLE;
    const QString ruta = Normal(subclave);
    if (ruta.isEmpty()) return ERROR_ACCESS_DENIED;
    return Modifica(RutaArchivo(raiz), [&](Hive& h) {
        if (!h.Existe(ruta)) return ERROR_FILE_NOT_FOUND;
        const QString prefijo = ruta.toLower() + QLatin1Char('\\');
        for (const auto& c : h.claves)
            if (c.ruta.toLower().startsWith(prefijo)) return ERROR_ACCESS_DENIED; // has sub-keys
        for (auto it = h.claves.begin(); it != h.claves.end(); ++it)
            if (it->ruta.toLower() == ruta.toLower()) {
                h.claves.erase(it);
                break;
            }
        return kGuardar;
    });
}

} // namespace AlmacenRegistro
