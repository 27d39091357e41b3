/*
 * Reads logical printers from two layers and offers the checks made on the real ones. The
 * parameter table holds the shared definition, as fixed-width rows whose key is a prefix, a
 * two-character code and a row digit. The registry holds what this computer adds or overrides,
 * first under the company's key and then under a common one. The searches for PDF printers and
 * folders combine both layers, and a printer without local text counts as not enabled. The
 * remaining functions work on the device itself: default printer, port state and font width.
 */
#include "printing/ImpresoraLogica.h"
#include "printing/RutinasImpresion.h"

#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/Vb.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"

#include <QFontMetricsF>
#include <cmath>

namespace RutinasImpresion {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
QString ClaveEmpresa() { return QStringLiteral("Impresoras\\") + Vb::Trim(ConstantesInicio::CodigoEmpresa); }
// Cuts or pads to exactly 100 characters, because the fields are read by position and the stored
// text may be shorter.
QString Fila100(const QString& s)
{
    QString t = s.left(100);
    if (t.size() < 100) t += QString(100 - t.size(), QLatin1Char(' '));
    return t;
}
// Returns key and padded FUNCION of the rows whose key starts with the prefix, in key order. If
// the query cannot be opened the list is empty, so callers see no printers and no error.
std::vector<std::pair<QString, QString>> LeerFilas(const QString& prefijo)
{
    std::vector<std::pair<QString, QString>> filas;
    Recordset rs;
    const QString sql = QStringLiteral("SELECT CLAVE,FUNCION FROM ") + ConstantesInicio::TablaParametros
        + QStringLiteral(" WHERE CLAVE ") + CondicionLike::Prefijo(prefijo, ConstantesInicio::Comodin)
        + QStringLiteral(" ORDER BY CLAVE");
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                         ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion)) {
        while (!rs.Eof()) {
            filas.emplace_back(rs.Texto(QStringLiteral("CLAVE")), Fila100(rs.Texto(QStringLiteral("FUNCION"))));
            rs.MoveNext();
        }
    }
    rs.Close();
    return filas;
}
} // namespace

// Builds the first seven characters of the key: code 05 gives LPTS105. The row digit follows as
// the eighth.
QString PrefijoImpresora(const QString& codigo)
{
    return QStringLiteral("LPTS1") + Vb::Fijo(Vb::Trim(codigo), 2);
}

// Positions count from 1, so Pos(0, 36, 1) reads the same character as funcion.mid(35, 1)
// elsewhere. The row number is not checked here and must be a valid index of Filas.
QString ImpresoraLogica::Pos(int fila, int inicio, int largo) const
{
    return Filas[static_cast<size_t>(fila)].mid(inicio - 1, largo);
}
QString ImpresoraLogica::Descripcion() const { return Vb::Trim(Pos(0, 1, 30)); }
QString ImpresoraLogica::TipoImpresora() const { return Pos(0, 36, 1); }
QString ImpresoraLogica::Habilitada() const { return LeerImpresoraLocal(Codigo, QString()); }
// A value in the local registry wins; the field of the shared row is used when there is none.
QString ImpresoraLogica::Campo(const QString& nombreValor, int fila, int inicio, int largo) const
{
    const QString v = LeerImpresoraLocal(Codigo, nombreValor);
    return v.isEmpty() ? Vb::Trim(Pos(fila, inicio, largo)) : v;
}
QString ImpresoraLogica::Nombre() const { return Campo(QStringLiteral("Nombre"), 0, 37, 23); }
// Tries the local value, then the three-character field at position 84, then the two-character one
// at 60. The result is padded to three digits, so 7 becomes 007, while an unset value stays empty
// and does not turn into 000.
QString ImpresoraLogica::Alimentacion() const
{
    QString v = LeerImpresoraLocal(Codigo, QStringLiteral("Alimentacion"));
    if (v.isEmpty()) v = Vb::Trim(Pos(0, 84, 3));
    if (v.isEmpty()) v = Vb::Trim(Pos(0, 60, 2));
    if (v.isEmpty()) return v;
    return QStringLiteral("%1").arg(static_cast<int>(Vb::Val(v)), 3, 10, QLatin1Char('0'));
}
bool ImpresoraLogica::Recuadro() const
{
    const QString v = Campo(QStringLiteral("Recuadro"), 2, 61, 1);
    return v == QStringLiteral("S") || v == QStringLiteral("1");
}

// Starts from blank rows, so fields can be read by position even if some rows are not in the
// table. For an unknown code the rows stay blank and Existe is not set.
ImpresoraLogica LeerImpresoraLogica(const QString& codigo)
{
    ImpresoraLogica i;
    i.Codigo = Vb::Trim(codigo);
    for (auto& f : i.Filas) f = QString(100, QLatin1Char(' '));
    const QString prefijo = PrefijoImpresora(codigo);
    for (const auto& [clave, funcion] : LeerFilas(prefijo)) {
        const int tipo = clave.mid(7, 1).toInt();
        // Checks the key again in exact form, whatever the database matched. With code 05,
        // LPTS1052 fills row 2, while a row digit above 3 is skipped.
        if (clave.left(7) != prefijo || clave.size() < 8 || tipo < 0 || tipo > 3) continue;
        i.Filas[static_cast<size_t>(tipo)] = funcion;
        i.Existe = true;
    }
    return i;
}

// Takes row 0 alone, so a printer with several rows is listed once: LPTS1050 yields code 05.
std::vector<std::pair<QString, QString>> ImpresorasDefinidas()
{
    std::vector<std::pair<QString, QString>> r;
    for (const auto& [clave, funcion] : LeerFilas(QStringLiteral("LPTS1")))
        if (clave.mid(7, 1) == QStringLiteral("0")) r.emplace_back(Vb::Trim(clave.mid(5, 2)), funcion);
    return r;
}

// ------------------------------------------------------------ terminal layer

QString LeerImpresoraLocal(const QString& codigo, const QString& nombreValor)
{
    const QString c = Vb::Trim(codigo);
    // With a name, reads that setting from the printer's own key. Without one, reads the value
    // named after the code, which is the text that marks the printer as enabled. In both cases the
    // company's key comes first and the common key is the fallback.
    if (!Vb::Trim(nombreValor).isEmpty()) {
        QString v = Vb::Trim(Registry::LeerValor(ClaveEmpresa() + QLatin1Char('\\') + c, nombreValor));
        if (v.isEmpty()) v = Vb::Trim(Registry::LeerValor(QStringLiteral("Impresoras\\") + c, nombreValor));
        return v;
    }
    QString v = Vb::Trim(Registry::LeerValor(ClaveEmpresa(), c));
    if (v.isEmpty()) v = Vb::Trim(Registry::LeerValor(QStringLiteral("Impresoras"), c));
    return v;
}

void GrabaImpresoraLocal(const QString& codigo, const QString& nombreValor, const QString& valor)
{
    const QString c = Vb::Trim(codigo);
    const QString v = Vb::Trim(valor);
    if (!v.isEmpty()) {
        // Writes both layers, so companies without a value of their own find the latest one under
        // the common key.
        Registry::GrabaValor(ClaveEmpresa() + QLatin1Char('\\') + c, Vb::Trim(nombreValor), v);
        Registry::GrabaValor(QStringLiteral("Impresoras\\") + c, Vb::Trim(nombreValor), v);
        return;
    }
    // Without a valor, the second argument is itself the text to store under the code, the one
    // LeerImpresoraLocal returns when called without a name.
    Registry::GrabaValor(ClaveEmpresa(), c, Vb::Trim(nombreValor));
    Registry::GrabaValor(QStringLiteral("Impresoras"), c, Vb::Trim(nombreValor));
}

// Both layers must go: with just the company's entries removed, LeerImpresoraLocal would fall back
// to the common ones and the printer would still appear enabled.
void BorraImpresoraLocal(const QString& codigo)
{
    const QString c = Vb::Trim(codigo);
    Registry::BorraClave(ClaveEmpresa() + QLatin1Char('\\') + c);
    Registry::BorraValor(ClaveEmpresa(), c);
    Registry::BorraClave(QStringLiteral("Impresoras\\") + c);
    Registry::BorraValor(QStringLiteral("Impresoras"), c);
}

// ----------------------------------------------------------- printer side

bool EsImpresoraPDF(const QString& driver, const QString& dispositivo)
{
    // Upper case makes the comparisons ignore case. Known drivers and devices match by the start
    // of their name, the internal device by its whole name.
    const QString d = driver.toUpper();
    const QString n = dispositivo.toUpper();
    return d.startsWith(QStringLiteral("ADOBE")) || n.startsWith(QStringLiteral("PDFCREATOR"))
        || n.startsWith(QStringLiteral("BULLZIP PDF")) || n.startsWith(QStringLiteral("PDF WRITER"))
        || d.startsWith(Impresoras::DriverPDFInterno.toUpper())
        || n == Impresoras::DispositivoPDFInterno.toUpper();
}

// Returns the first code, in key order, that is enabled here, has type 9 and names an installed
// PDF device; empty if there is none.
QString BuscaImpresoraPDF()
{
    const auto instaladas = Impresoras::Instaladas();
    for (const auto& [codigo, funcion] : ImpresorasDefinidas()) {
        if (LeerImpresoraLocal(codigo, QString()).isEmpty()) continue;
        if (funcion.mid(35, 1) != QStringLiteral("9")) continue;
        QString nombre = LeerImpresoraLocal(codigo, QStringLiteral("Nombre"));
        if (nombre.isEmpty()) nombre = Vb::Trim(funcion.mid(36, 23));
        for (const auto& i : instaladas)
            if (i.Dispositivo == nombre && EsImpresoraPDF(i.Driver, i.Dispositivo)) return codigo;
    }
    return {};
}

// Adds to the caller's list without clearing it. Folders are compared after RutaCompleta, so two
// printers that resolve to the same text give one entry.
void LeerCarpetasPDF(QStringList& lista)
{
    for (const auto& [codigo, funcion] : ImpresorasDefinidas()) {
        if (LeerImpresoraLocal(codigo, QString()).isEmpty()) continue;
        if (funcion.mid(35, 1) != QStringLiteral("9")) continue;
        if (LeerImpresoraLocal(codigo, QStringLiteral("PDFAutomatico")) != QStringLiteral("S")) continue;
        const QString carpeta = LeerImpresoraLocal(codigo, QStringLiteral("PDFCarpeta"));
        if (carpeta.isEmpty()) continue;
        const QString c = RutinasGenerales::RutaCompleta(carpeta, ConstantesInicio::CarpetaEmpresa);
        if (!lista.contains(c)) lista << c;
    }
}

bool PredeterminaImpresora(const QString& dispositivo)
{
    const QString n = Vb::Trim(dispositivo);
    if (Impresoras::Actual().NombreDispositivo() == n) return true;
    return Impresoras::Predetermina(n);
}

// Returns false just when the user aborts, and Cancelado then tells the engine. Ports whose name
// does not start with LPT are not checked.
bool ControlaPuerto(TrabajoImpresion& trabajo)
{
    for (;;) {
        trabajo.Cancelado = false;
        const QString puerto = Vb::Trim(trabajo.Puerto);
        if (!puerto.toUpper().startsWith(QStringLiteral("LPT"))) return true;
        quint32 banderas = 0;
        // The first four characters name the port, so LPT1: is queried as LPT1. A negative result
        // lets the job continue unchecked, while 0 is reported as an error of its own.
        const int r = Impresoras::EstadoPuerto(puerto.left(4), banderas);
        if (r < 0) return true;
        QStringList condiciones;
        if (r == 0) condiciones << QStringLiteral("Error en ClearCommError");
        if (banderas & 0x10) condiciones << QStringLiteral("Error Genérico");
        if (banderas & 0x200) condiciones << QStringLiteral("Timeout de Impresora");
        if (banderas & 0x400) condiciones << QStringLiteral("Error de Entrada/Salida");
        if (banderas & 0x800) condiciones << QStringLiteral("Impresora Apagada");
        if (banderas & 0x1000) condiciones << QStringLiteral("Impresora Sin papel");
        if (condiciones.isEmpty()) return true;
        int respuesta = Interfaz::vbIgnore;
        // Each condition gets its own box, and the answer to the last one is used. Flags 0x1800
        // show two boxes, printer off and out of paper, both with the number 6144.
        for (const QString& c : condiciones)
            respuesta = Interfaz::MsgBox(c + kCrLf + kCrLf + QStringLiteral("Impresora: ") + Vb::Trim(trabajo.Descripcion)
                                             + kCrLf + QStringLiteral("Puerto: ") + puerto + kCrLf + kCrLf
                                             + QStringLiteral("Error Nº: ") + QString::number(banderas),
                                         Interfaz::vbAbortRetryIgnore | Interfaz::vbCritical | Interfaz::vbDefaultButton2,
                                         QStringLiteral("Control impresora"));
        // Retry goes back to the top, where the flags are read afresh; Ignore falls through and
        // lets the job go on.
        if (respuesta == Interfaz::vbRetry) continue;
        if (respuesta == Interfaz::vbAbort) {
            trabajo.Cancelado = true;
            return false;
        }
        return true;
    }
}

// Returns true when the user wants to choose another font. Without an installed printer there is
// nothing to measure with, and the font is accepted. A blank leyenda is filled in for the caller
// too.
bool ControlaFuenteProporcional(const QString& fuente, QString& leyenda)
{
    if (Vb::Trim(leyenda).isEmpty()) leyenda = QStringLiteral("fuente");
    if (Impresoras::Instaladas().empty()) return false;
    auto& impresora = Impresoras::Actual();
    if (impresora.NombreDispositivo().isEmpty()) return false;
    const QString anterior = impresora.FontName();
    impresora.SetFontName(fuente);
    // A narrow and a wide letter have equal widths in a fixed-pitch font. Rounding first keeps
    // tiny fractions from counting as a difference.
    const long ancho1 = std::lround(impresora.TextWidth(QStringLiteral("I")));
    const long ancho2 = std::lround(impresora.TextWidth(QStringLiteral("W")));
    bool resultado = false;
    if (ancho1 != ancho2) {
        const QString l = leyenda;
        resultado = Interfaz::MsgBox(
                        QStringLiteral("    ¡¡¡ La ") + l + QStringLiteral(" seleccionada es proporcional !!!.") + kCrLf + kCrLf
                            + QStringLiteral("Se recomienda seleccionar una ") + l
                            + QStringLiteral(" no proporcional, por ejemplo 'Courrier New', ")
                            + QStringLiteral("para que los caracteres del texto queden alineados verticalmente.") + kCrLf
                            + kCrLf
                            + QStringLiteral("El ancho de las fuentes proporcionales depende de la letra, por ejemplo una 'i' ocupa ")
                            + QStringLiteral("menos ancho que una 'M'.") + kCrLf
                            + QStringLiteral("El ancho de las fuentes NO proporcionales es el mismo para todas las letras.")
                            + kCrLf + kCrLf + QStringLiteral("Desea seleccionar otra ") + l + QStringLiteral(" ?."),
                        Interfaz::vbInformation | Interfaz::vbYesNo, QStringLiteral("Control de Fuente No Proporcional"))
            == Interfaz::vbYes;
    }
    // The printer object is shared, so its former font is put back whatever the answer was.
    impresora.SetFontName(anterior);
    return resultado;
}

} // namespace RutinasImpresion
