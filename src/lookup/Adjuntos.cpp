/*
 * Links a record's keys to the files of its folder and to the mail addresses of the account behind
 * them. The file side turns keys into name prefixes, scans the folder once, and uses the
 * extensions it found to decide which new documents to offer. The mail side reads the account out
 * of a key, loads its address items as "label=addresses", and later cuts the chosen items back to
 * bare addresses. The functions share no state of their own; they depend on the management
 * connection and on the settings read through Registry.
 */
#include "lookup/Adjuntos.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/clsConexion.h"
#include "platform/Programas.h"

#include <QDir>
#include <QFileInfo>

namespace Adjuntos {

namespace CI = ConstantesInicio;

QStringList Claves(const QString& lista)
{
    QStringList r;
    for (const QString& c : lista.split(QLatin1Char(';'))) {
        const QString t = c.trimmed();
        if (!t.isEmpty()) r << t;
    }
    return r;
}

// The empty key is refused because every file name begins with an empty string, so it would claim
// the whole folder. Control characters (codes below 32) are refused along with the separators and
// wildcards.
bool ClaveValida(const QString& clave)
{
    if (clave.isEmpty()) return false;
    static const QString prohibidos = QStringLiteral("/\\*?[]");
    for (QChar c : clave)
        if (prohibidos.contains(c) || c.unicode() < 32) return false;
    return !clave.contains(QStringLiteral(".."));
}

// With longitudSucursal 4, the 12-character piece "000100000123" becomes "00100000123", and the
// 14-character "FA000100000123" becomes "FA00100000123": both lose one leading character of the
// branch, the second just after its two-letter prefix. Pieces of other lengths pass through as
// they are.
QString SegundaForma(const QString& clave, int longitudSucursal)
{
    QStringList piezas = clave.split(QLatin1Char('-'));
    bool cambio = false;
    for (QString& p : piezas) {
        if (p.size() == longitudSucursal + 8) {
            p = p.mid(1);
            cambio = true;
        } else if (p.size() == longitudSucursal + 10) {
            p.remove(2, 1);
            cambio = true;
        }
    }
    return cambio ? piezas.join(QLatin1Char('-')) : QString();
}

// The result keeps the dot, so "nota.txt" gives ".TXT"; a name without a dot gives an empty
// string.
QString Extension(const QString& nombre)
{
    const int p = nombre.lastIndexOf(QLatin1Char('.'));
    return p < 0 ? QString() : nombre.mid(p).toUpper();
}

ResultadoCarpeta ArchivosDeClaves(const QString& carpeta, const QStringList& claves, bool argentina,
                                  int longitudSucursal)
{
    QStringList prefijos;
    for (const QString& c : claves) {
        // A refused key is skipped without notice and the remaining keys are still searched.
        if (!ClaveValida(c)) continue;
        prefijos << c;
        if (argentina) {
            const QString s = SegundaForma(c, longitudSucursal);
            if (!s.isEmpty() && ClaveValida(s)) prefijos << s;
        }
    }
    ResultadoCarpeta r;
    // QDir takes an empty path as the current directory, so without this exit a blank folder would
    // list the program's working directory.
    if (prefijos.isEmpty() || carpeta.isEmpty()) return r;
    // one listing of the folder, matched against every prefix
    const QStringList nombres = QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& n : nombres) {
        for (const QString& p : prefijos) {
            // The comparison is case-sensitive and looks only at the start of the name; whatever
            // follows the key is accepted.
            if (n.startsWith(p)) {
                r.archivos << n;
                // Extensions are joined without a separator, as in ".PDF.TXT"; each one's leading
                // dot is what lets DocumentosNuevos find it.
                r.extensiones += Extension(n);
                // Stops at the first matching prefix, so a file that fits two keys, or both forms
                // of one key, is listed once.
                break;
            }
        }
    }
    r.archivos.sort();
    return r;
}

// A kind is offered only while the folder has no file of it. The test is a substring search, so
// ".DOCX" also counts as ".DOC" and ".XLSX" as ".XLS". The bracketed ending of each text matters:
// ProgramaNuevoDocumento picks the program by it.
QStringList DocumentosNuevos(const QString& extensiones)
{
    QStringList r;
    if (!extensiones.contains(QStringLiteral(".TXT"))) r << QStringLiteral("Documento de Texto (txt)");
    if (!extensiones.contains(QStringLiteral(".DOC"))) r << QStringLiteral("Documento de Microsoft Word (doc)");
    if (!extensiones.contains(QStringLiteral(".XLS"))) r << QStringLiteral("Hoja de Cálculo Microsoft Excel (xls)");
    return r;
}

// A key without "-" carries its kind in the first letter: "C1234" gives "C" and "1234". In a key
// with "-", the first two letters decide: "OC0012-7" gives supplier "0012", while "CR-0045" takes
// the number from the second piece. Both outputs are cleared first, so they are blank whenever the
// result is false.
bool CuentaDeClave(const QString& clave, QString& tipo, QString& numero)
{
    tipo.clear();
    numero.clear();
    if (clave.isEmpty()) return false;
    if (!clave.contains(QLatin1Char('-'))) {
        const QChar c = clave.at(0);
        if (c == QLatin1Char('P') || c == QLatin1Char('C')) {
            tipo = QString(c);
            numero = clave.mid(1);
        }
        return !tipo.isEmpty();
    }
    const QStringList piezas = clave.split(QLatin1Char('-'));
    const QString dos = clave.left(2);
    if (dos == QLatin1String("OC") || dos == QLatin1String("CP")) {
        tipo = QStringLiteral("P");
        numero = piezas.at(0).mid(2);
    } else if (dos == QLatin1String("CR")) {
        tipo = QStringLiteral("P");
        numero = piezas.value(1);
    } else if (dos == QLatin1String("PS") || dos == QLatin1String("RE") || dos == QLatin1String("PD")
               || dos == QLatin1String("CC") || dos == QLatin1String("SR")) {
        tipo = QStringLiteral("C");
        numero = piezas.at(0).mid(2);
    }
    return !tipo.isEmpty();
}

// Every label ends in "=", the mark at which Destinatarios cuts. The country only matters for "CR"
// and "BE"; in a country not handled here they fall through to "Otros=", like an unknown kind.
QString EtiquetaTipoMail(const QString& tipoMail, const QString& pais)
{
    const QString t = tipoMail.trimmed();
    static const QList<QPair<QString, QString>> fijas = {
        {QStringLiteral("AP"), QStringLiteral("Aviso de Pago Definitivo=")},
        {QStringLiteral("PT"), QStringLiteral("Aviso de Pago Transitorio=")},
        {QStringLiteral("PC"), QStringLiteral("Pedidos de Cotización=")},
        {QStringLiteral("OC"), QStringLiteral("Ordenes de Compra=")},
        {QStringLiteral("PD"), QStringLiteral("Pedidos=")},
        {QStringLiteral("CO"), QStringLiteral("Comprobantes=")},
        {QStringLiteral("PR"), QStringLiteral("Presupuestos=")},
        {QStringLiteral("FE"), QStringLiteral("Comprobante Electrónico=")},
        {QStringLiteral("CE"), QStringLiteral("Nota de Crédito Electrónica=")},
        {QStringLiteral("DE"), QStringLiteral("Nota de Débito Electrónica=")},
        {QStringLiteral("RE"), QStringLiteral("Remisión Electrónica=")},
        {QStringLiteral("RC"), QStringLiteral("Recibos=")},
    };
    for (const auto& f : fijas)
        if (f.first == t) return f.second;
    if (t == QLatin1String("CR") && pais == QLatin1String("U")) return QStringLiteral("e-Resguardos=");
    if (t == QLatin1String("BE")) {
        if (pais == QLatin1String("U")) return QStringLiteral("e-Boleta de Entrada=");
        if (pais == QLatin1String("P")) return QStringLiteral("Auto Factura Electrónica=");
    }
    return QStringLiteral("Otros=");
}

// Any tipo other than "P" reads the customer table. Without a connection, or when the query fails
// to open, the list comes back empty.
QStringList CargoCuentas(const QString& tipo, const QString& numero, const QString& pais)
{
    QStringList r;
    if (!CI::ConexionGestion) return r;
    QString sql = tipo == QLatin1String("P") ? QStringLiteral("SELECT TIPO,EMAIL FROM EMAILSPROV WHERE PROVEEDOR=")
                                             : QStringLiteral("SELECT TIPO,EMAIL FROM EMAILSCLTE WHERE CLIENTE=");
    sql += RutinasBaseDatos::Comillas(numero) + QStringLiteral(" ORDER BY TIPO");
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, CI::TipoCursorGestion, CI::UbicacionCursorGestion,
                                         *CI::ConexionGestion)) {
        while (!rs.Eof()) {
            QString mail = rs.Texto(QStringLiteral("EMAIL")).trimmed();
            // The pair must be replaced before the single characters, or one Windows line break
            // would turn into two semicolons.
            mail.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
            mail.replace(QLatin1Char('\r'), QLatin1Char(';'));
            mail.replace(QLatin1Char('\n'), QLatin1Char(';'));
            r << EtiquetaTipoMail(rs.Texto(QStringLiteral("TIPO")), pais) + mail;
            rs.MoveNext();
        }
    }
    rs.Close();
    // The query's order by TIPO gives way here to alphabetical order by label.
    r.sort();
    return r;
}

// Only the first "=" separates label from addresses, so a later one stays in the address.
// "Recibos=x;y" yields "x;y"; an item with no "=" or nothing after it adds no recipient.
QString Destinatarios(const QStringList& items)
{
    QStringList r;
    for (const QString& i : items) {
        const int p = i.indexOf(QLatin1Char('='));
        const QString d = (p < 0 ? QString() : i.mid(p + 1)).trimmed();
        if (!d.isEmpty()) r << d;
    }
    return r.join(QLatin1Char(';'));
}

// The folder part is dropped first, so a dot in a directory name is not taken for the extension.
// Key "OC12-1" with "nota.final.pdf" gives "OC12-1.pdf"; the extension keeps its case, and a file
// without one gives the bare key.
QString NombreCopia(const QString& clave, const QString& archivoElegido)
{
    const QString nombre = QFileInfo(archivoElegido).fileName();
    const int p = nombre.lastIndexOf(QLatin1Char('.'));
    return clave + (p < 0 ? QString() : nombre.mid(p));
}

// The entry is one of the texts of DocumentosNuevos, upper-cased to match its ending; another
// ending returns an empty string. A non-blank setting wins over the first program found on the
// desktop.
QString ProgramaNuevoDocumento(const QString& entrada)
{
    const QString e = entrada.toUpper();
    QString valor, defecto;
    if (e.endsWith(QLatin1String("(DOC)"))) {
        valor = Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Procesador de Textos"));
        defecto = Programas::PrimerProgramaDisponible({QStringLiteral("lowriter"), QStringLiteral("libreoffice --writer"),
                                                       QStringLiteral("abiword")});
    } else if (e.endsWith(QLatin1String("(XLS)"))) {
        valor = Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Planilla de Calculo"));
        defecto = Programas::PrimerProgramaDisponible({QStringLiteral("localc"), QStringLiteral("libreoffice --calc"),
                                                       QStringLiteral("gnumeric")});
    } else if (e.endsWith(QLatin1String("(TXT)"))) {
        valor = Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Editor de Textos"));
        // Text documents have two settings: "Editor de Textos" is preferred, and EditorTexto then
        // tries "Editor" before looking for an installed program.
        defecto = EditorTexto();
    } else {
        return QString();
    }
    return valor.trimmed().isEmpty() ? defecto : valor.trimmed();
}

QString EditorTexto()
{
    const QString v = Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Editor")).trimmed();
    if (!v.isEmpty()) return v;
    return Programas::PrimerProgramaDisponible({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
                                                QStringLiteral("kate"), QStringLiteral("mousepad"),
                                                QStringLiteral("xed"), QStringLiteral("leafpad")});
}

} // namespace Adjuntos
