#include "Carpetas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <sys/stat.h>

namespace Instalacion::Carpetas {

QString Real(const QString& ruta)
{
    char* r = ::realpath(QFile::encodeName(ruta).constData(), nullptr);
    if (!r) return {};
    const QString t = QFile::decodeName(r);
    std::free(r);
    return t;
}

QString Resuelta(const QString& ruta)
{
    QString actual = QStringLiteral("/");
    bool hay = true;
    // never cleaned first: "a/.." is not where it reads when "a" is a link
    const QString entera = QDir::isAbsolutePath(ruta) ? ruta : QDir::currentPath() + QLatin1Char('/') + ruta;
    for (const QString& n : entera.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (n == QLatin1String(".")) continue;
        if (n == QLatin1String("..")) {
            if (!hay) return {};
            actual = QFileInfo(actual).absolutePath();
            continue;
        }
        const QString siguiente = (actual == QLatin1String("/") ? actual : actual + QLatin1Char('/')) + n;
        const QString r = hay ? Real(siguiente) : QString();
        hay = !r.isEmpty();
        actual = hay ? r : siguiente;
    }
    return actual;
}

QString Limpia(const QString& ruta)
{
    // never QFileInfo's absolute path: it reads ".." as text
    const QString absoluta = QDir::isAbsolutePath(ruta) ? ruta : QDir::currentPath() + QLatin1Char('/') + ruta;
    if (absoluta.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
        const QString r = Resuelta(absoluta);
        if (!r.isEmpty()) return r;
    }
    return QDir::cleanPath(absoluta);
}

namespace {

struct Identidad {
    bool hay = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// seguir false: a link is itself, not the folder it leads to
Identidad De(const QString& ruta, bool seguir = true)
{
    struct stat st {};
    const QByteArray r = QFile::encodeName(ruta);
    if ((seguir ? ::stat(r.constData(), &st) : ::lstat(r.constData(), &st)) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}

bool Igual(const Identidad& a, const Identidad& b) { return a.hay && b.hay && a.dev == b.dev && a.ino == b.ino; }

QString Unir(const QStringList& nombres) { return QLatin1Char('/') + nombres.join(QLatin1Char('/')); }

// A resolved path as the nearest folder above it that is there (itself when
// it is), and the names below that one.
struct Lugar {
    Identidad id;
    QStringList resto;
};

Lugar Ubicar(const QString& resuelta)
{
    QStringList nombres = resuelta.split(QLatin1Char('/'), Qt::SkipEmptyParts), resto;
    for (;;) {
        const Identidad id = De(Unir(nombres));
        if (id.hay) return {id, resto};
        if (nombres.isEmpty()) return {};
        resto.prepend(nombres.takeLast());
    }
}

// ruta resolved, its last name left as it is when seguirUltimo is false.
QString ResueltaHasta(const QString& ruta, bool seguirUltimo)
{
    // a relative one from where the program runs: "DEMO" has a folder above it too
    QString r = QDir::isAbsolutePath(ruta) ? ruta : QDir::currentPath() + QLatin1Char('/') + ruta;
    while (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    const int barra = r.lastIndexOf(QLatin1Char('/'));
    const QString nombre = r.mid(barra + 1);
    if (seguirUltimo || barra < 0 || nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String(".."))
        return Resuelta(r);
    const QString padre = Resuelta(barra == 0 ? QStringLiteral("/") : r.left(barra));
    if (padre.isEmpty()) return {};
    return (padre == QLatin1String("/") ? padre : padre + QLatin1Char('/')) + nombre;
}

} // namespace

bool Misma(const QString& a, const QString& b)
{
    const QString ra = Resuelta(a), rb = Resuelta(b);
    if (ra.isEmpty() || rb.isEmpty()) return false;
    const Lugar la = Ubicar(ra), lb = Ubicar(rb);
    return Igual(la.id, lb.id) && la.resto == lb.resto;
}

bool Dentro(const QString& ruta, const QString& carpeta, bool seguirUltimo)
{
    const QString r = ResueltaHasta(ruta, seguirUltimo), c = Resuelta(carpeta);
    if (r.isEmpty() || c.isEmpty()) return false;
    const Lugar lugar = Ubicar(c);
    if (!lugar.id.hay) return false;
    // every folder above ruta's, up to the root, against the folder's identity
    QStringList nombres = r.split(QLatin1Char('/'), Qt::SkipEmptyParts), debajo;
    for (;;) {
        // ruta's last name as named: a link there is not the folder it leads to
        if (debajo.size() >= lugar.resto.size() && debajo.mid(0, lugar.resto.size()) == lugar.resto
            && Igual(De(Unir(nombres), seguirUltimo || !debajo.isEmpty()), lugar.id))
            return true;
        if (nombres.isEmpty()) return false;
        debajo.prepend(nombres.takeLast());
    }
}

} // namespace Instalacion::Carpetas
