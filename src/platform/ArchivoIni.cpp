/*
 * Works on a settings file held as a list of lines: Leer splits the file into a Texto, Valor and
 * Poner search and edit those lines, and Guardar writes them all back. There is no index: a lookup
 * scans from the top, so the first of two equal section or key names is the one used. Poner
 * changes memory only, and nothing reaches the disk until Guardar runs.
 */
#include "platform/ArchivoIni.h"

#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/ErroresSistema.h"
#include "platform/Reemplazo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace ArchivoIni {

namespace {

QString Recortar(const QString& s)
{
    qsizetype i = 0, j = s.size();
    auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (i < j && blanco(s[i])) ++i;
    while (j > i && blanco(s[j - 1])) --j;
    return s.mid(i, j - i);
}

bool EsSeccion(const QString& linea, QString* nombre)
{
    const QString t = Recortar(linea);
    if (!t.startsWith(QLatin1Char('['))) return false;
    qsizetype fin = t.indexOf(QLatin1Char(']'));
    // Text after the closing bracket is dropped and a missing bracket is tolerated: "[ Uno ] x"
    // and "[Uno" both give "Uno".
    if (nombre) *nombre = Recortar(fin < 0 ? t.mid(1) : t.mid(1, fin - 1));
    return true;
}

bool EsClave(const QString& linea, QString* clave, QString* valor)
{
    // Splits at the first equals sign, so "a=b=c" gives the key "a" and the value "b=c".
    qsizetype i = linea.indexOf(QLatin1Char('='));
    if (i < 0) return false;
    if (clave) *clave = Recortar(linea.left(i));
    if (valor) *valor = Recortar(linea.mid(i + 1));
    return true;
}

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the line of the first section with that name, -1 when absent.
qsizetype BuscarSeccion(const QStringList& l, const QString& seccion)
{
    QString nombre;
    for (qsizetype i = 0; i < l.size(); ++i)
        if (EsSeccion(l[i], &nombre) && Igual(nombre, seccion)) return i;
    return -1;
}

} // namespace

Texto Leer(const QString& ruta)
{
    Texto t;
    QByteArray b;
    const Archivos::Lectura lectura = Archivos::LeerCompleto(ruta, b);
    // These two cases leave a message in error; the other failures show only as existe being
    // false.
    if (lectura == Archivos::Lectura::NoRegular || lectura == Archivos::Lectura::Grande)
        t.error = Archivos::MotivoLectura(lectura, ruta);
    if (lectura != Archivos::Lectura::Leido) return t;
    t.existe = true;
    QString s;
    if (b.startsWith("\xEF\xBB\xBF")) {
        t.utf8 = true;
        s = QString::fromUtf8(b.mid(3));
    } else {
        s = Ansi::Decodificar(b);
    }
    // The pairs go first: replacing a lone CR before them would turn each CR LF into two line
    // ends.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.lineas = s.split(QLatin1Char('\n'));
    // A final line end leaves an empty last piece ("a\nb\n" splits into "a", "b" and ""). Guardar
    // ends the last line itself, so keeping the piece would add a blank line at each save.
    if (!t.lineas.isEmpty() && t.lineas.last().isEmpty()) t.lineas.removeLast();
    return t;
}

QString Valor(const Texto& t, const QString& seccion, const QString& clave, bool* hallado)
{
    if (hallado) *hallado = false;
    const QString sec = Recortar(seccion), cla = Recortar(clave);
    qsizetype i = BuscarSeccion(t.lineas, sec);
    if (i < 0) return {};
    for (++i; i < t.lineas.size(); ++i) {
        if (EsSeccion(t.lineas[i], nullptr)) break;
        QString k, v;
        if (EsClave(t.lineas[i], &k, &v) && Igual(k, cla)) {
            // The length test keeps a value that is a single quote mark from being taken as its
            // own closing pair.
            if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
                && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            if (hallado) *hallado = true;
            return v;
        }
    }
    return {};
}

bool Poner(Texto& t, const QString& seccion, const QString& clave, const QString* valor)
{
    const QString sec = Recortar(seccion), cla = Recortar(clave);
    qsizetype i = BuscarSeccion(t.lineas, sec);
    if (i < 0) {
        if (!valor) return false;
        if (!t.lineas.isEmpty() && !Recortar(t.lineas.last()).isEmpty()) t.lineas << QString();
        t.lineas << QLatin1Char('[') + sec + QLatin1Char(']');
        t.lineas << cla + QLatin1Char('=') + *valor;
        return true;
    }
    // A new key goes right after this line, ahead of the blank lines that separate the next
    // section. With "[A]", "x=1", "", "[B]" it stops at index 1 and the key is inserted at index
    // 2.
    qsizetype ultima = i; // last non-blank line of the section
    for (qsizetype j = i + 1; j < t.lineas.size(); ++j) {
        if (EsSeccion(t.lineas[j], nullptr)) break;
        QString k;
        if (EsClave(t.lineas[j], &k, nullptr) && Igual(k, cla)) {
            if (valor)
                t.lineas[j] = k + QLatin1Char('=') + *valor;
            else
                t.lineas.removeAt(j);
            return true;
        }
        if (!Recortar(t.lineas[j]).isEmpty()) ultima = j;
    }
    if (!valor) return false;
    t.lineas.insert(ultima + 1, cla + QLatin1Char('=') + *valor);
    return true;
}

long Guardar(const QString& ruta, const Texto& t)
{
    const QString local = Archivos::RutaLocal(ruta);
    QFileInfo fi(local);
    if (!fi.absoluteDir().exists()) return ErroresSistema::ERROR_PATH_NOT_FOUND;
    QString s = t.lineas.join(QStringLiteral("\r\n"));
    if (!t.lineas.isEmpty()) s += QStringLiteral("\r\n");
    QByteArray b = t.utf8 ? QByteArrayLiteral("\xEF\xBB\xBF") + s.toUtf8() : Ansi::Codificar(s);
    // whole or not at all: a cut file never takes the place of the settings
    const int e = ReemplazarArchivo(local, b);
    return e == EISDIR ? ErroresSistema::ERROR_ACCESS_DENIED : ErroresSistema::DesdeErrno(e);
}

} // namespace ArchivoIni
