/*
 * Opens numbered files by mode letter, splits and completes paths that use either separator, runs
 * the file and folder choosers, and rewrites fixed-width text files in key order. Paths keep the
 * spelling the caller gave them and go through Archivos::RutaLocal before QFile or QDir works on
 * them. The choosers build on the path helpers: RutaCompleta resolves the current value,
 * CarpetaArchivo gives the starting folder and AgregaBarra closes a chosen folder. RutaCompleta
 * joins by plain concatenation, so base folders must already end with a separator. The sorts open
 * their file through AbrirArchivo, whose failure signal is a file number of -1.
 */
#include "data/RutinasGeneralesArchivos.h"

#include "data/Conexiones.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/ControlesFormulario.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <algorithm>

namespace RutinasGenerales {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool EsSeparador(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// Takes the rightmost separator of either kind, so mixed paths split correctly: "C:\a/b" gives 4.
// With no separator both searches return -1, and so does this.
qsizetype UltimoSeparador(const QString& s)
{
    return std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
}

bool EsAbsoluta(const QString& p)
{
    // One "/" test covers local absolute paths and "//" shares alike. A drive without a separator,
    // as in "C:datos", fails the next test and counts as relative; the size check there keeps the
    // indexing in range.
    if (p.startsWith(QStringLiteral("\\\\")) || p.startsWith(QLatin1Char('/'))) return true;
    return p.size() >= 3 && p[1] == QLatin1Char(':') && EsSeparador(p[2]);
}

void MuestraErrorAbrir(const Archivos::Error& e, const QString& ruta)
{
    Interfaz::MsgBox(e.descripcion + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(e.numero)
                         + kCrLf + kCrLf + QStringLiteral("Archivo: ") + kCrLf + kCrLf + NombreArchivo(ruta)
                         + kCrLf + kCrLf + QStringLiteral("en: ") + kCrLf + kCrLf + CarpetaArchivo(ruta),
                     Interfaz::vbCritical, QStringLiteral("Abrir Archivo"));
}

bool OpenDefecto(const QString& direccion, QString& error)
{
    // Text without a scheme is read as a local path even if no such file exists. Local results are
    // then rebuilt from the original text through RutaLocal, while web addresses keep the parsed
    // form. The error text is written only on failure.
    QUrl url = QUrl::fromUserInput(direccion, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (url.isLocalFile()) url = QUrl::fromLocalFile(Archivos::RutaLocal(direccion));
    if (QDesktopServices::openUrl(url)) return true;
    error = QStringLiteral("No se pudo abrir ") + direccion;
    return false;
}

// Sorts the non-blank lines of a fixed-width text file by a key built from
// 1-based character ranges (position, length).
void OrdenaPorClave(const QString& ruta, const std::vector<std::pair<int, int>>& rangos)
{
    int n = -1;
    qint64 largo = 0;
    AbrirArchivo(ruta, QStringLiteral("I"), n, largo, false, true);
    if (n < 0) return;
    QStringList lineas;
    QString linea;
    while (Archivos::LeerLinea(n, linea))
        if (!Vb::Trim(linea).isEmpty()) lineas << linea;
    Archivos::Cerrar(n);
    // With fewer than two non-blank lines the file is left exactly as it was, blank lines
    // included. Otherwise the rewrite below drops the blank lines.
    if (lineas.size() < 2) return;
    auto clave = [&](const QString& l) {
        QString k;
        // Padding keeps each range at a fixed place in the key when a line is short: a range of 4
        // over "ab" gives "ab  ", so the next range still starts at the fifth key character.
        // Without it, later fields would be compared against earlier ones.
        for (auto [p, c] : rangos) k += Vb::Mid(l, p, c).leftJustified(c, QLatin1Char(' '));
        return k;
    };
    // A stable sort: equal keys keep their order, as the neighbour swaps did.
    std::stable_sort(lineas.begin(), lineas.end(),
                     [&](const QString& a, const QString& b) { return clave(a) < clave(b); });
    // The same path is reopened for output, which is possible because all lines are in memory and
    // the reading number is already closed.
    AbrirArchivo(ruta, QStringLiteral("O"), n, largo, false, true);
    if (n < 0) return;
    for (const auto& l : lineas) Archivos::EscribirLinea(n, l);
    Archivos::Cerrar(n);
}

} // namespace

std::function<bool(const QString&, QString&)> AbridorExterno = OpenDefecto;
QString ProgramaCalculadora = QStringLiteral("gnome-calculator");

void AbrirArchivo(const QString& ruta, const QString& modo, int& numero, qint64& largo, bool preguntar,
                  bool mostrarErrores)
{
    const QString m = modo.toUpper();
    // On entry largo is the record length, and on success it returns the file length. The entry
    // value is saved here because a second pass of the loop must open with it after largo has been
    // overwritten.
    const int largoRegistro = static_cast<int>(largo);
    // Runs at most twice: the second pass comes only after a Yes to deletion, when the file is
    // opened again under a newly requested number.
    for (;;) {
        numero = Archivos::LibreArchivo();
        Archivos::Error e;
        bool ok = numero > 0;
        if (!ok) e = Archivos::Error{67, QStringLiteral("Demasiados archivos")};
        // The file is first recreated holding only the UTF-8 mark and then opened for appending,
        // so text lands after the mark. Opening for output instead would erase it.
        if (ok && m == QLatin1String("U")) GrabaTextoUTF8(ruta);
        if (ok) {
            Archivos::Modo modoArchivo = Archivos::Modo::Salida;
            if (m == QLatin1String("A") || m == QLatin1String("U")) modoArchivo = Archivos::Modo::Agregar;
            else if (m == QLatin1String("I")) modoArchivo = Archivos::Modo::Entrada;
            else if (m == QLatin1String("R")) modoArchivo = Archivos::Modo::Aleatorio;
            ok = Archivos::Abrir(numero, ruta, modoArchivo, largoRegistro, Archivos::Bloqueo::Ninguno, &e);
        }
        if (!ok) {
            numero = -1;
            if (mostrarErrores) MuestraErrorAbrir(e, ruta);
            return;
        }
        largo = Archivos::Largo(numero);
        // Only append mode with existing data goes on to the question; mode "U" returns here
        // although its mark gives the file some length.
        if (m != QLatin1String("A") || largo <= 0) return;
        // Data already there is kept unless the person asks to delete it; a
        // file of a few bytes is not asked about and is kept as well.
        if (!preguntar || largo <= 9) return;
        // The file stays open while the question is shown, so any answer but Yes returns a number
        // ready for appending. The second button is the default, so a plain Enter keeps the data.
        const int r = Interfaz::MsgBox(
            QStringLiteral("El Archivo: ") + kCrLf + kCrLf + NombreArchivo(ruta) + kCrLf + kCrLf + QStringLiteral("en: ")
                + kCrLf + kCrLf + CarpetaArchivo(ruta) + kCrLf + kCrLf + QStringLiteral("Existe y contiene información.")
                + kCrLf + kCrLf + QStringLiteral("¿ Desea eliminarlo ?.") + kCrLf + kCrLf + QStringLiteral("NOTA:") + kCrLf
                + QStringLiteral("Si no elimina el archivo la nueva información será agregada a la existente."),
            Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, QStringLiteral("Abrir Archivo"));
        if (r != Interfaz::vbYes) return;
        BorraArchivo(ruta, numero);
        // Prevents a second question: if the deletion failed and the data is still there, the next
        // pass returns with the file open for appending.
        preguntar = false;
    }
}

void BorraArchivo(const QString& ruta, int numero)
{
    if (Vb::Trim(ruta).isEmpty()) return;
    // The number is closed before the removal because some systems, Windows among them, refuse to
    // delete an open file.
    if (numero >= 0) Archivos::Cerrar(numero);
    QFile::remove(Archivos::RutaLocal(ruta));
}

QString RutaCompleta(const QString& ruta, const QString& carpetaBase)
{
    const QString p = Vb::Trim(ruta);
    if (p.isEmpty()) return carpetaBase;
    // A leading "..\" is dropped rather than climbing a level: "..\datos\x.txt" on base "C:\emp\"
    // gives "C:\emp\datos\x.txt". Only the first one is removed.
    if (p.startsWith(QStringLiteral("..\\")) || p.startsWith(QStringLiteral("../"))) return carpetaBase + p.mid(3);
    if (!EsAbsoluta(p)) return carpetaBase + p;
    return p;
}

QString NombreArchivo(const QString& ruta)
{
    if (Vb::Trim(ruta).isEmpty()) return {};
    const qsizetype i = UltimoSeparador(ruta);
    // A separator at position 0 does not split, so "/x.txt" comes back whole, as does a bare name.
    if (i <= 0) return Vb::Trim(ruta);
    return Vb::Trim(ruta.mid(i + 1));
}

QString NombreArchivoURL(const QString& direccion)
{
    if (Vb::Trim(direccion).isEmpty()) return {};
    // Only "/" splits an address; a backslash stays part of the name.
    const qsizetype i = direccion.lastIndexOf(QLatin1Char('/'));
    if (i <= 0) return Vb::Trim(direccion);
    return Vb::Trim(direccion.mid(i + 1));
}

QString CarpetaArchivo(const QString& ruta)
{
    if (Vb::Trim(ruta).isEmpty()) return QStringLiteral("C:");
    const qsizetype i = UltimoSeparador(ruta);
    // A path without a folder part is returned unchanged, so "x.txt" gives "x.txt". Otherwise the
    // separator is cut off too: "C:\emp\x.txt" gives "C:\emp", and "C:\x.txt" gives "C:".
    if (i <= 0) return ruta;
    return ruta.left(i);
}

bool SeparaRuta(const QString& ruta, QString& rutaCompleta, QString& archivo)
{
    if (Vb::Trim(ruta).isEmpty()) return false;
    const qsizetype i = UltimoSeparador(ruta);
    // Both outputs are filled before the existence check, so a false result for a non-blank path
    // still leaves them set; a blank path leaves them untouched.
    if (i >= 0) {
        rutaCompleta = ruta;
        archivo = ruta.mid(i + 1);
    } else {
        rutaCompleta = QCoreApplication::applicationDirPath() + QLatin1Char('/') + ruta;
        archivo = ruta;
    }
    return QFileInfo(Archivos::RutaLocal(ruta)).isFile();
}

QString AgregaBarra(const QString& carpeta)
{
    // Makes repeated calls harmless, since a path that already ends in either separator is
    // returned as it is. An empty folder becomes "/".
    if (!carpeta.isEmpty() && EsSeparador(carpeta.back())) return carpeta;
    // Keep the separator the path already uses.
    const bool windows = carpeta.contains(QLatin1Char('\\')) && !carpeta.contains(QLatin1Char('/'));
    return carpeta + (windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

QString DirectorioTemporal()
{
    // The cut to 255 characters can leave a name that is no folder, which is why the result is
    // checked and replaced by the company folder when needed.
    QString t = QDir::tempPath().left(255);
    if (t.isEmpty() || !QFileInfo(t).isDir()) t = ConstantesInicio::CarpetaEmpresa;
    return AgregaBarra(t);
}

QString RutaCorta(const QString& ruta)
{
    // Paths have no short form here: an existing path is its own short form.
    if (Vb::Trim(ruta).isEmpty() || !QFileInfo::exists(Archivos::RutaLocal(ruta))) return {};
    return ruta;
}

void GrabaTextoUTF8(const QString& ruta)
{
    QFile f(Archivos::RutaLocal(ruta));
    // Truncation discards any earlier content. A failed open is silent here; AbrirArchivo then
    // reports what its own open returns.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write("\xEF\xBB\xBF");
}

bool AbreExplorador(const QString& direccion)
{
    QString error;
    // An empty AbridorExterno is tolerated and counts as a failure, in which case the message has
    // no description.
    if (AbridorExterno && AbridorExterno(Vb::Trim(direccion), error)) return true;
    Interfaz::MsgBox(error + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(-1), Interfaz::vbInformation,
                     QStringLiteral("Explorador"));
    return false;
}

void RenombraImagenes(const QString& prefijo, const QString& claveVieja, const QString& claveNueva)
{
    if (claveVieja == claveNueva) return;
    QDir dir(Archivos::RutaLocal(ConstantesInicio::CarpetaImagenes));
    // The dot belongs to the match, so key "12" does not catch "123.jpg". With prefix "A" and keys
    // "12" and "30", "a12.JPG" becomes "A30.JPG": case is ignored in the match and the extension
    // is kept as written.
    const QString base = prefijo + claveVieja + QLatin1Char('.');
    const QStringList archivos = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& a : archivos) {
        if (!a.startsWith(base, Qt::CaseInsensitive)) continue;
        const QString extension = a.mid(base.size());
        if (extension.contains(QLatin1Char('.'))) continue;
        // The first failed rename, for example because the new name is taken, ends the work; files
        // already renamed keep their new names.
        if (!dir.rename(a, prefijo + claveNueva + QLatin1Char('.') + extension)) return;
    }
}

// Keys compare as text in this order: columns 1-11, 77-78, 75, then 13-20. Numbers therefore sort
// by value only when aligned to the same width.
void OrdenaArchivoTexto(const QString& ruta) { OrdenaPorClave(ruta, {{1, 11}, {77, 2}, {75, 1}, {13, 8}}); }

// Reorders a day-month-year date so that text order is date order: "000115/03/2024" gives the key
// "202403150001", with the first four columns deciding between equal dates.
void OrdenaArchivoTextoFecha(const QString& ruta) { OrdenaPorClave(ruta, {{11, 4}, {8, 2}, {5, 2}, {1, 4}}); }

bool ControlaNombreArchivo(const QString& ruta)
{
    if (Vb::Trim(ruta).isEmpty()) return true;
    // Only the last path component is compared, so a reserved name is refused in whatever folder
    // it is. A blank path passes.
    const QString nombre = NombreArchivo(ruta);
    const QString reservados[] = {QStringLiteral("Kel2Base.ini"), QStringLiteral("Kel2Emp.dat"),
                                  QStringLiteral("Kel2Pas.dat"), QStringLiteral("Rivi12.log")};
    for (const auto& r : reservados) {
        if (nombre.compare(r, Qt::CaseInsensitive) == 0) {
            Interfaz::MsgBox(QStringLiteral("El archivo no puede llamarse ") + nombre, Interfaz::vbInformation,
                             QStringLiteral("Control de Archivo"));
            return false;
        }
    }
    return true;
}

// The program is started detached, so it outlives this one, and a failed start is not reported.
void Calculadora() { QProcess::startDetached(ProgramaCalculadora, {}); }

namespace {

bool Selecciona(const QString& tipo, const QString& actual, const QString& carpetaBase,
                const QString& archivoDefecto, QString& eleccion)
{
    const bool carpeta = tipo.toUpper() == QLatin1String("C");
    QString valor = actual;
    const qsizetype pc = valor.indexOf(QLatin1Char(';'));
    // Anything from the first ";" on is not part of the path and is dropped before completing it.
    if (pc >= 0) valor = valor.left(pc);
    const QString titulo = carpeta ? QStringLiteral("Seleccione la Carpeta") : QStringLiteral("Seleccione el Archivo");
    QString inicio = CarpetaArchivo(carpetaBase);
    QString nombre;
    if (!Vb::Trim(valor).isEmpty()) {
        const QString completa = RutaCompleta(valor, carpetaBase);
        // A completed path without any separator has no folder to offer, so the dialog then starts
        // in the base folder.
        if (UltimoSeparador(completa) >= 0) inicio = CarpetaArchivo(completa);
        if (tipo.toUpper() == QLatin1String("A")) {
            nombre = completa;
            if (!nombre.isEmpty() && EsSeparador(nombre.back())) nombre.chop(1);
        } else if (carpeta && !archivoDefecto.isEmpty()) {
            nombre = archivoDefecto;
            if (EsSeparador(nombre.back())) nombre.chop(1);
        }
    }
    QString elegido;
    if (carpeta) {
        elegido = Interfaz::Actual().ElegirCarpeta(titulo, Archivos::RutaLocal(inicio));
    } else {
        const QString arranque = nombre.isEmpty() ? inicio : nombre;
        elegido = Interfaz::Actual().ElegirArchivo(titulo, Archivos::RutaLocal(arranque), QString(), false);
    }
    Interfaz::DoEvents();
    // A cancelled dialog yields blank text; eleccion is left untouched and the callers keep their
    // present value.
    if (Vb::Trim(elegido).isEmpty()) return false;
    eleccion = carpeta ? AgregaBarra(elegido) : elegido;
    return true;
}

} // namespace

bool SeleccionaArchivo(const QString& tipo, QString& destino, const QString& carpetaBase,
                       const QString& archivoDefecto)
{
    QString eleccion;
    if (!Selecciona(tipo, destino, carpetaBase, archivoDefecto, eleccion)) return false;
    destino = eleccion;
    return true;
}

bool SeleccionaArchivo(const QString& tipo, QWidget* destino, const QString& carpetaBase,
                       const QString& archivoDefecto)
{
    if (!destino) return false;
    QString eleccion;
    if (!Selecciona(tipo, Controles::Texto(destino), carpetaBase, archivoDefecto, eleccion)) return false;
    const int maximo = Controles::LargoMaximo(destino);
    // Paths within ten characters of the limit already go through RutaCorta, which returns only
    // existing paths. With a limit of 50, 40 characters are written directly, 45 are accepted if
    // the path exists, and 51 are refused. A limit of 1 or less means no check.
    if (maximo > 1 && eleccion.size() > maximo - 10) {
        const QString corta = RutaCorta(eleccion);
        // A path cut by the box would name a file that does not exist: the
        // box keeps its value.
        if (corta.isEmpty() || corta.size() > maximo) {
            const bool carpeta = tipo.toUpper() == QLatin1String("C");
            Interfaz::MsgBox(QStringLiteral("La ruta elegida es demasiado larga para este dato (máximo ")
                                 + QString::number(maximo) + QStringLiteral(" caracteres):") + Interfaz::DosLineas()
                                 + eleccion,
                             Interfaz::vbInformation,
                             carpeta ? QStringLiteral("Seleccione la Carpeta") : QStringLiteral("Seleccione el Archivo"));
            return false;
        }
        Controles::PonerTexto(destino, corta);
    } else {
        Controles::PonerTexto(destino, eleccion);
    }
    return true;
}

} // namespace RutinasGenerales
