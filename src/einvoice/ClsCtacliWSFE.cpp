/*
 * Holds the data of an electronic invoice and derives from it what its consumers need: tax codes,
 * units, counts, group totals and file names. The numbered data sits in fixed-size arrays that are
 * filled from the front, where an empty key marks a free slot. Setters that take a rate or a unit
 * code also fill the dependent arrays, so these values must go in through them. The saving methods
 * share NombreArchivo, and an empty name from it makes them fail without writing.
 */
#include "einvoice/ClsCtacliWSFE.h"

#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsQrCode.h"
#include "platform/DocumentoXml.h"
#include "platform/Interfaz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

// Optional hook that supplies the fixed-width text for a unit code. Without it SetITPRESENTACION
// falls back to the code itself.
std::function<QString(const QString& codigo)> ClsCtacliWSFE::TextoPresentacion;

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

QString ClsCtacliWSFE::CorregirCaracteres(const QString& texto)
{
    QString s = texto;
    // The ampersand must go first. Done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

// Maps a VAT rate to its code by ranges, which absorb small rounding differences: 10.5 gives "4",
// 21 gives "5" and 27 gives "6". Zero and any rate between the ranges give "3".
QString ClsCtacliWSFE::CondicionIVA(double a)
{
    if (a >= 2 && a <= 3) return QStringLiteral("9");
    if (a >= 4 && a <= 6) return QStringLiteral("8");
    if (a >= 10 && a <= 11) return QStringLiteral("4");
    if (a >= 20 && a <= 22) return QStringLiteral("5");
    if (a >= 26 && a <= 28) return QStringLiteral("6");
    return QStringLiteral("3");
}

void ClsCtacliWSFE::SetConcepto(const QString& v)
{
    // For "P" the value is translated: "SE" becomes "11" and everything else "10". Otherwise it is
    // stored as given. CLTEPROV must therefore be set before this call.
    if (CLTEPROV == QLatin1String("P")) concepto_ = v == QLatin1String("SE") ? QStringLiteral("11") : QStringLiteral("10");
    else concepto_ = v;
}

bool ClsCtacliWSFE::SetITPRESENTACION(int i, const QString& codigo)
{
    if (!itPresentacion_.Fijar(i, codigo)) return false;
    QString t = TextoPresentacion ? TextoPresentacion(codigo) : QString();
    // Padding guarantees that all the fixed positions read below exist, so a short or missing text
    // yields blanks and the fallbacks apply.
    if (t.size() < 100) t = t.leftJustified(100, QLatin1Char(' '));
    const QString fisco = t.mid(34, 3).trimmed();
    // Must be set before the next two fields, which fall back on it. With no text at all, all
    // three end up holding the code.
    ITPRESENTACIONFISCO.Fijar(i, fisco.isEmpty() ? codigo : fisco);
    const QString fiscoEx = t.mid(37, 3).trimmed();
    ITPRESENTACIONFISCOEX.Fijar(i, fiscoEx.isEmpty() ? ITPRESENTACIONFISCO(i) : fiscoEx);
    const QString unidad = t.mid(49, 10).trimmed();
    ITUNIDADMEDIDA.Fijar(i, unidad.isEmpty() ? ITPRESENTACIONFISCO(i) : unidad);
    const double por = t.mid(40, 8).trimmed().toDouble();
    // A blank or unreadable figure has become 0 by now. Under the default rounding mode halves go
    // to the even number, so 2.5 is stored as 2.
    itUnidadesPorCaja_.Fijar(i, qint16(std::nearbyint(por)));
    return true;
}

bool ClsCtacliWSFE::SetITIVAAlic(int i, double a)
{
    // If the index is refused, the code is not touched either, so rate and code stay in step.
    if (!itIvaAlic_.Fijar(i, a)) return false;
    return ITIVAId.Fijar(i, CondicionIVA(a));
}

bool ClsCtacliWSFE::SetIVAAlic(int i, double a)
{
    if (!ivaAlic_.Fijar(i, a)) return false;
    return IVAId.Fijar(i, CondicionIVA(a));
}

QString ClsCtacliWSFE::ITAUXILIARES(int item, int campo) const
{
    if (item < 0 || item > 1500 || campo < 0 || campo > 4) return {};
    // Five fields per item in one flat array: item 2, field 3 is element 13. The last valid pair,
    // 1500 and 4, is element 7504.
    return itAuxiliares_[size_t(item * 5 + campo)];
}

bool ClsCtacliWSFE::SetITAUXILIARES(int item, int campo, const QString& valor)
{
    if (item < 0 || item > 1500 || campo < 0 || campo > 4) return false;
    itAuxiliares_[size_t(item * 5 + campo)] = valor;
    return true;
}

// Compares text and not numbers, so "21" does not find "21.00". Returns -1 when there is no match.
qint16 ClsCtacliWSFE::IndiceTasa(const QString& tasa) const
{
    for (int i = 0; i <= 19; ++i)
        if (IVATASA(i) == tasa) return qint16(i);
    return -1;
}

qint16 ClsCtacliWSFE::CantidadItems() const
{
    qint16 n = 0;
    // ITCount is the last index and is included. Blank lines in between are skipped, so the count
    // can be lower than the last used position.
    for (int i = 0; i <= ITCount; ++i)
        if (!ITDESCRIPCION(i).isEmpty() || !ITDESCRIPCIONEXT(i).isEmpty() || ITIMPORTE(i) != 0 || ITBONIFICACION(i) != 0 ||
            ITCANTIDAD(i) != 0)
            ++n;
    return n;
}

qint16 ClsCtacliWSFE::MedioPagoCantidadItems() const
{
    qint16 n = 0;
    for (int i = 0; i <= 20; ++i)
        if (!MedioPagoCodigo(i).isEmpty() && MedioPagoValor(i) != 0) ++n;
    return n;
}

qint16 ClsCtacliWSFE::CantidadRetencionComprobantes() const
{
    qint16 n = 0;
    for (int i = 0; i <= 200; ++i)
        if (!RetCODAPLICADO(i).isEmpty()) ++n;
    return n;
}

void ClsCtacliWSFE::AcumularBonificacion(int item, const QString& k)
{
    const double b = ITBONITE(item);
    if (k.isEmpty() || b == 0) return;
    for (int g = 0; g <= 20; ++g) {
        // Slots fill from the front without gaps, so a key already present is met before the first
        // empty slot and one pass is enough.
        if (PIEindfact(g) == k || PIEindfact(g).isEmpty()) {
            PIEindfact.Fijar(g, k);
            PIEBONIFICACION.Fijar(g, PIEBONIFICACION(g) + b);
            return;
        }
    }
}

// Records one withholding twice, as a detail line and in the total of its code, and then adds it
// to the document's total.
void ClsCtacliWSFE::AsignarRetencion(const QString& c, double s, double r)
{
    for (int i = 0; i <= RetCodCount; ++i)
        if (RetCod(i).isEmpty()) {
            RetCod.Fijar(i, c);
            RetSujeto.Fijar(i, s);
            RetRetencion.Fijar(i, r);
            break;
        }
    int t = -1;
    // Looks for the code's own total first. The second loop runs only if t is still -1 and takes a
    // free line, so a code never gets two totals.
    for (int i = 0; i <= RetCodTCount && t < 0; ++i)
        if (RetCodT(i) == c) t = i;
    for (int i = 0; i <= RetCodTCount && t < 0; ++i)
        if (RetCodT(i).isEmpty()) t = i;
    // a 52nd distinct code has no total line of its own
    if (t >= 0) {
        RetCodT.Fijar(t, c);
        retRetencionT_.Fijar(t, retRetencionT_(t) + r);
    }
    // Codes that start with "2181" go to a separate total. An amount of 100 under such a code
    // raises that total and TOTALML by 100 and leaves RetTotalRetencion unchanged.
    if (c.left(4) == QLatin1String("2181")) retTotalCreditoFiscal_ += r;
    else RetTotalRetencion += r;
    TOTALML += r;
}

void ClsCtacliWSFE::AsignarRetencionComprobantes(const QString& codigo, const QString& numero, const QString& letra,
                                                 double emision, const QString& fiscal)
{
    for (int i = 0; i <= 200; ++i)
        if (RetCODAPLICADO(i).isEmpty()) {
            RetCODAPLICADO.Fijar(i, codigo);
            RetAPLICADO.Fijar(i, numero);
            RetEMISAPLICADO.Fijar(i, emision);
            RetFISCALAPLICADO.Fijar(i, fiscal);
            RetLETRAAPLICADO.Fijar(i, letra);
            return;
        }
}

// Makes taxable bases, VAT and the untaxed amount add up to TOTALML by moving the difference into
// a single figure.
void ClsCtacliWSFE::AjustarUruguay()
{
    double bases = 0, ivas = 0;
    for (int i = 0; i <= IVACount; ++i) {
        bases += IVABaseImp(i);
        ivas += IVAImporte(i);
    }
    if (NOGRAVT1ML != 0) {
        // With an untaxed amount present, it takes the difference: total 1000, bases 700 and VAT
        // 154 leave 146, whatever it was before.
        NOGRAVT1ML = TOTALML - bases - ivas;
        return;
    }
    int mayor = -1;
    double max = 0;
    for (int i = 0; i <= IVACount; ++i)
        if (IVABaseImp(i) > max) {
            max = IVABaseImp(i);
            mayor = i;
        }
    // No base is above zero, so there is nothing to carry the difference.
    if (mayor < 0) return;
    // The largest base absorbs the difference, where it weighs least. With total 1000, bases 600
    // and 219 and VAT 180, the 600 becomes 1000 - 219 - 180 = 601.
    IVABaseImp.Fijar(mayor, TOTALML - (bases - IVABaseImp(mayor)) - ivas);
}

// ------------------------------------------------------------------ files

QString ClsCtacliWSFE::NombreArchivo(const QString& tipo, const QString& letraRemito) const
{
    for (const QString& parte : {Cliente, CODIGO, NROREAL, TipoRetencion, letraRemito})
        if (!AFIPWS::ComponenteArchivoValido(parte)) return {};
    // Without an issue date the name carries 18991230, day zero of OLE dates.
    const QString fecha = FecEmision > 0 ? Vb::DesdeOle(FecEmision).toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("18991230");
    if (tipo == QLatin1String("RE") || tipo == QLatin1String("RP") || tipo == QLatin1String("DR"))
        return QStringLiteral("ST") + fecha + QLatin1Char('-') + CODIGO + QLatin1Char('-') + NROREAL + QLatin1Char('-') + letraRemito;
    if (tipo == QLatin1String("OP"))
        return QStringLiteral("CR") + TipoRetencion + QLatin1Char('-') + Cliente + QLatin1Char('-') + fecha + QLatin1Char('-') + NROREAL;
    if (tipo == QLatin1String("FP") || tipo == QLatin1String("DP") || tipo == QLatin1String("CP"))
        return QStringLiteral("CP") + Cliente + QLatin1Char('-') + NROREAL + QLatin1Char('-') + CODIGO;
    return QStringLiteral("CC") + Cliente + QLatin1Char('-') + NROREAL + QLatin1Char('-') + CODIGO;
}

namespace {

bool GuardarDocumento(const QString& xml, const QString& ruta)
{
    DocumentoXml::Documento d;
    // The text is parsed before anything is written, so malformed XML does not replace an existing
    // file.
    if (!d.Cargar(xml)) {
        const auto& e = d.Error();
        Interfaz::MsgBox(e.razon + CRLF + QStringLiteral("Linea: ") + QString::number(e.linea) + CRLF +
                             QStringLiteral("Linea Posicion: ") + QString::number(e.posicionLinea) + CRLF +
                             QStringLiteral("Posicion en Archivo: ") + QString::number(e.posicionArchivo) + CRLF +
                             QStringLiteral("Texto Fuente: ") + e.textoFuente + CRLF + CRLF + QStringLiteral("Error Nº: ") +
                             QString::number(e.codigo) + CRLF + CRLF + QStringLiteral(" Archivo:") + CRLF + ruta,
                         Interfaz::vbCritical, QStringLiteral("Guardando Archivo XML"));
        return false;
    }
    if (!d.Guardar(ruta)) {
        Interfaz::MsgBox(QStringLiteral("No se pudo escribir el archivo.") + CRLF + CRLF + QStringLiteral("Error Nº: 75") + CRLF +
                             CRLF + QStringLiteral(" Archivo:") + CRLF + ruta,
                         Interfaz::vbCritical, QStringLiteral("Guardando Archivo XML"));
        return false;
    }
    return true;
}

} // namespace

bool ClsCtacliWSFE::GuardarXML(const QString& xml, const QString& tipo, const QString& letraRemito)
{
    // Cleared first, so it holds a path only when the latest call succeeded.
    xmlGuardado_.clear();
    const QString nombre = NombreArchivo(tipo, letraRemito);
    if (DirectorioImagen.trimmed().isEmpty() || xml.trimmed().isEmpty() || nombre.isEmpty()) return false;
    // The folder is joined as it stands and must end in a separator.
    const QString ruta = DirectorioImagen + nombre + QStringLiteral(".xml");
    if (!GuardarDocumento(xml, ruta)) return false;
    xmlGuardado_ = ruta;
    return true;
}

bool ClsCtacliWSFE::GuardarXMLCDC(const QString& xml, const QString& carpeta, const QString& archivo)
{
    QString nombre = archivo.trimmed();
    // The document's CDC is the name when the caller gives none. Unlike GuardarXML, this method
    // leaves xmlGuardado_ alone.
    if (nombre.isEmpty()) nombre = CDC;
    if (carpeta.trimmed().isEmpty() || xml.trimmed().isEmpty() || nombre.isEmpty() ||
        !AFIPWS::ComponenteArchivoValido(nombre))
        return false;
    return GuardarDocumento(xml, carpeta.trimmed() + nombre + QStringLiteral(".xml"));
}

bool ClsCtacliWSFE::GuardarPDF(const QString& origen, const QString& tipo, const QString& letraRemito)
{
    // No source file counts as success, since there is nothing to move.
    if (origen.isEmpty() || !QFileInfo::exists(origen)) return true;
    const QString nombre = NombreArchivo(tipo, letraRemito);
    if (nombre.isEmpty()) return false;
    const QString destino = DirectorioImagen + nombre + QStringLiteral(".pdf");
    // QFile::rename does not overwrite, so an earlier PDF has to be removed first.
    if (QFileInfo::exists(destino) && !QFile::remove(destino)) return false;
    return QFile::rename(origen, destino);
}

bool ClsCtacliWSFE::GuardarQR(const QByteArray& imagen, const QString& tipo, const QString& letraRemito)
{
    const QString nombre = NombreArchivo(tipo, letraRemito);
    if (nombre.isEmpty()) return false;
    // A missing folder or image is not a failure: the QR is just not saved. An invalid name,
    // tested above, is one.
    if (DirectorioImagen.trimmed().isEmpty() || imagen.trimmed().isEmpty()) return true;
    QFile f(DirectorioImagen + nombre + QStringLiteral("-QR.bmp"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A partial write, for example on a full disk, returns false.
    return f.write(imagen) == imagen.size();
}

bool ClsCtacliWSFE::GuardarQRImagen(const QString& texto, const QString& tipo, const QString& letraRemito)
{
    const QString nombre = NombreArchivo(tipo, letraRemito);
    const auto& p = Types::ParametrosEmpresa;
    QString error;
    qint32 numero = 0;
    if (nombre.isEmpty()) {
        error = QStringLiteral("Nombre de archivo no válido");
        numero = 52;
    } else {
        const QImage img = ClsQrCode::GetPictureQrCode(texto, p.QRTamanio, p.QRTamanio, QStringLiteral("UTF-8"), p.QRTipo,
                                                       0x000000, 0xFFFFFF, p.QRMargen, p.QRNivelCorreccion);
        if (img.isNull()) {
            error = QStringLiteral("No se obtuvo la imagen QR");
            numero = 481;
        } else if (!img.save(DirectorioImagen + nombre + QStringLiteral("-QR.bmp"), "BMP")) {
            error = QStringLiteral("No se pudo escribir el archivo");
            numero = 75;
        }
    }
    // Zero means no step failed. Otherwise one box serves all three failures, each with its own
    // text and number.
    if (numero == 0) return true;
    Interfaz::MsgBox(error + CRLF + CRLF + QStringLiteral("Error Nº: ") + QString::number(numero) + CRLF + CRLF +
                         QStringLiteral("Archivo: ") + CRLF + CRLF + nombre + QStringLiteral("-QR.bmp") + CRLF + CRLF +
                         QStringLiteral("Carpeta: ") + CRLF + CRLF + DirectorioImagen,
                     Interfaz::vbCritical, QStringLiteral("Crear y Guardar Imagen QR"));
    return false;
}
