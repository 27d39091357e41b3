/*
 * Checks taxpayer rolls, cuts them down to delimited copies, describes those copies in a
 * Schema.ini, and looks suppliers up in the embargo roll. A roll is first sampled and confirmed by
 * the user, then a copy routine writes a reduced file beside the original, and GrabaSchemaIni
 * records its columns. The column ranges cut out by the copies and the widths in the schema depend
 * on each other, so they must change together. The embargo check is separate: it picks the roll of
 * the previous month and searches it by CUIT, relying on the file being in ascending order. Files
 * are read as bytes and decoded only where text is needed.
 */
#include "rules/RutinasPadrones.h"

#include "data/Conexiones.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesIni.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "rules/LectorLineas.h"
#include "rules/RutinasZebrioPercepciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <vector>

using Types::ParametrosEmpresa;

namespace {

const QString kCrlf = QStringLiteral("\r\n");
// The spacing in these headers is part of the match. The two Tucumán ones need only begin the
// line, while the Jujuy one must be the whole line once trimmed.
const QByteArray kCabeceraCoeficientes = QByteArrayLiteral("CUIT                            DENOMINACION");
const QByteArray kCabeceraContribuyentes = QByteArrayLiteral("CUIT                DESDE     HASTA     DENOMINACION");
const QByteArray kCabeceraJujuy = QByteArrayLiteral("CUIT,PERIODO,ALICUOTA_PERCEPCION,ALICUOTA_RETENCION");

// Characters desde..hasta (1-based, both included) of a byte line.
QByteArray Tramo(const QByteArray& b, int desde, int hasta)
{
    // A start beyond the line gives an empty result, and mid() clips a range that runs over the
    // end, so a short line yields less text instead of failing. On "ABCDE", 2 to 4 gives "BCD".
    if (desde > b.size()) return {};
    return b.mid(desde - 1, hasta - desde + 1);
}

QString Texto(const QByteArray& b) { return Ansi::Decodificar(b); }

// DDMMYYYY at a position as DD/MM/YYYY.
QString Fecha(const QByteArray& b, int p)
{
    // Takes eight characters with no separators: "01072024" at position 1 becomes "01/07/2024".
    return Texto(Tramo(b, p, p + 1)) + QLatin1Char('/') + Texto(Tramo(b, p + 2, p + 3)) + QLatin1Char('/')
        + Texto(Tramo(b, p + 4, p + 7));
}

QString Carpeta(const QString& ruta) { return RutinasGenerales::CarpetaArchivo(Archivos::RutaLocal(ruta)); }

QString CopiaDe(const QString& ruta, const QString& prefijo)
{
    // Copies sit in the folder of the original under a prefixed name: "PRC" and "padron.txt" give
    // "PRCpadron.txt".
    return Carpeta(ruta) + QLatin1Char('/') + prefijo + RutinasGenerales::NombreArchivo(Archivos::RutaLocal(ruta));
}

// Record length of a "BA" roll: 56, else 57; 0 when neither fits.
int LargoRegistroBA(const QString& ruta)
{
    // Tries each length by reading two records and comparing their first characters, which is the
    // regime letter in these rolls. If records really take 57 bytes, a guess of 56 starts the
    // second read on the last byte of the first record, and the letters differ.
    for (int largo : {56, 57}) {
        LectorLineas l(ruta);
        QByteArray r1, r2;
        // Both records must exist, so a roll with a single one ends with 0 and is refused by the
        // callers.
        if (!l.Registro(1, largo, r1) || !l.Registro(2, largo, r2)) continue;
        if (!r1.isEmpty() && !r2.isEmpty() && r1[0] == r2[0]) return largo;
    }
    return 0;
}

QString TextoPadron(const QString& regimen)
{
    return QStringLiteral(" no corresponde al padrón de contribuyentes de ")
        + (regimen == QLatin1String("P") ? QStringLiteral("percepciones") : QStringLiteral("retenciones"))
        + QStringLiteral(" de IIBB.");
}

void ErrorCopia(const QString& descripcion, int numero, const QString& titulo)
{
    Interfaz::MsgBox(descripcion + kCrlf + kCrlf + QStringLiteral("Error Nº: ") + QString::number(numero),
                     Interfaz::vbCritical, titulo);
}

// A number read with the point as decimal mark, as plain text padded
// with zeros to 6 characters. False when its text does not fit in 6
// characters (or is negative or no number): cutting it would change it.
bool Numero6(const QByteArray& b, QByteArray& salida)
{
    const double v = Vb::Val(Texto(b).trimmed());
    // The number is written again from its value, so needless zeros do not count towards the 6
    // characters: "1.50" becomes "1.5" and then "0001.5". A value such as 12.3456 needs 7 and is
    // refused.
    const QByteArray t = QString::number(v, 'g', 15).toLatin1();
    if (!std::isfinite(v) || v < 0 || t.size() > 6) return false;
    salida = (QByteArray(6, '0') + t).right(6);
    return true;
}

// A line of the embargo roll that holds a record: 11 digits at characters 9-19.
bool EsRegistroEmbargo(QByteArrayView linea)
{
    // The length is tested first because the loop reads up to index 18, which is character 19.
    if (linea.size() < 19) return false;
    for (qsizetype i = 8; i < 19; ++i)
        if (linea[i] < '0' || linea[i] > '9') return false;
    return true;
}

// Nothing but blanks, tabs or the end-of-file mark.
bool EnBlanco(QByteArrayView linea)
{
    for (char c : linea)
        if (c != ' ' && c != '\t' && c != '\x1a') return false;
    return true;
}

QString Mes(double fecha, bool corto)
{
    // The month before the given date, across a change of year too: 15 January 2024 gives
    // "202312", or "2312" in the short form.
    return Vb::DesdeOle(fecha).addMonths(-1).toString(corto ? QStringLiteral("yyMM") : QStringLiteral("yyyyMM"));
}

} // namespace

namespace RutinasZebrio {

// Reads one sample record, checks that it belongs to the requested jurisdiction and regime, and
// shows its dates for the user to confirm. True means the user answered yes; nothing is written to
// the roll.
bool ValidaPadronIIBB(const QString& ruta, const QString& jurisdiccion, const QString& regimen, const QString& tituloDado)
{
    const QString titulo = tituloDado.trimmed().isEmpty() ? QStringLiteral("Padrón de Contribuyentes de IIBB") : tituloDado;
    int numero = -1;
    qint64 largo = 0;
    // Opened only to prove that it can be and to learn its size. The handle is released at once,
    // and the readers below open the file for themselves.
    RutinasGenerales::AbrirArchivo(ruta, QStringLiteral("I"), numero, largo, false, true);
    if (numero < 0) return false;
    Archivos::Cerrar(numero);
    if (largo <= 9) {
        // refused, not deleted: the file stays for the person to look at
        Interfaz::MsgBox(QStringLiteral("Archivo ") + ruta + QStringLiteral(" Vacio o Inexistente."), Interfaz::vbInformation,
                         titulo);
        Interfaz::DoEvents();
        return false;
    }
    // Shows the reason and returns false, so that each check can refuse and leave in one
    // statement.
    auto rechaza = [&](const QString& texto) {
        Interfaz::MsgBox(QStringLiteral("El archivo ") + ruta + texto, Interfaz::vbCritical, titulo);
        Interfaz::DoEvents();
        return false;
    };
    QByteArray muestra, cabecera;
    bool conCabecera = false;
    if (jurisdiccion == QLatin1String("BA")) {
        const int largoRegistro = LargoRegistroBA(ruta);
        if (largoRegistro == 0) return rechaza(TextoPadron(regimen));
        LectorLineas l(ruta);
        // The second record serves as the sample; LargoRegistroBA has already shown that it can be
        // read at this length.
        l.Registro(2, largoRegistro, muestra);
    } else {
        LectorLineas l(ruta);
        QByteArray linea;
        if (jurisdiccion == QLatin1String("TU") || jurisdiccion == QLatin1String("JU")) {
            // The header may come after some opening lines, so up to 11 are examined. The loop
            // stops on it, which leaves the reader at the first data line.
            for (int i = 0; i < 11 && l.Linea(linea); ++i) {
                const bool es = jurisdiccion == QLatin1String("TU")
                    ? (linea.startsWith(kCabeceraContribuyentes) || linea.startsWith(kCabeceraCoeficientes))
                    : linea.trimmed() == kCabeceraJujuy;
                if (es) {
                    conCabecera = true;
                    cabecera = linea;
                    break;
                }
            }
            // Without a header the sample stays empty. Jujuy, and Tucumán with regimes "C" and
            // "PC", are then refused by the header checks below.
            if (conCabecera) l.Linea(muestra);
        } else {
            l.Linea(muestra);
        }
    }
    // Only "P" and "R" are compared with the roll's first letter. An empty sample differs from
    // both and is refused as well.
    if ((regimen == QLatin1String("P") || regimen == QLatin1String("R"))
        && Texto(muestra.left(1)).toUpper() != regimen)
        return rechaza(TextoPadron(regimen));
    if (jurisdiccion == QLatin1String("TU") && regimen == QLatin1String("C") && !cabecera.startsWith(kCabeceraCoeficientes))
        return rechaza(QStringLiteral(" no corresponde al padrón de coeficientes RG 116/2010"));
    if (jurisdiccion == QLatin1String("TU") && regimen == QLatin1String("PC") && !cabecera.startsWith(kCabeceraContribuyentes))
        return rechaza(QStringLiteral(" no corresponde al padrón de contribuyentes"));
    if (jurisdiccion == QLatin1String("JU") && !conCabecera)
        return rechaza(QStringLiteral(" no corresponde al padrón de coeficientes RG 116/2010"));

    QString texto = QStringLiteral("Datos del Padrón a Procesar:") + kCrlf + kCrlf;
    if (!tituloDado.trimmed().isEmpty())
        texto += QStringLiteral("Padrón                              : ") + tituloDado + kCrlf;
    if (jurisdiccion == QLatin1String("BA") || jurisdiccion == QLatin1String("CB") || jurisdiccion == QLatin1String("CF")) {
        // Buenos Aires and Córdoba lines start with the regime letter and a separator, which are
        // dropped so that the same positions serve all three. "P;01072024;01082024;31082024" then
        // has its dates at 1, 10 and 19, where a CF line already has them.
        const QByteArray m = jurisdiccion == QLatin1String("CF") ? muestra : muestra.mid(2);
        texto += QStringLiteral("Fecha de Publicación      : ") + Fecha(m, 1) + kCrlf + QStringLiteral("Fecha de Vigencia Desde: ")
            + Fecha(m, 10) + kCrlf + QStringLiteral("Fecha de Vigencia Hasta : ") + Fecha(m, 19) + kCrlf + kCrlf;
    } else if (jurisdiccion == QLatin1String("MI")) {
        // The period comes first as year and month: "202407" is shown as 07/2024.
        texto += QStringLiteral("Período Fiscal: ") + Texto(Tramo(muestra, 5, 6)) + QLatin1Char('/') + Texto(Tramo(muestra, 1, 4))
            + kCrlf + kCrlf;
    } else if (jurisdiccion == QLatin1String("JU")) {
        // The period follows the 11 digits of the CUIT and a comma: year in characters 13 to 16,
        // month in 17 and 18.
        texto += QStringLiteral("Mes/Año de Vigencia       : ") + Texto(Tramo(muestra, 17, 18)) + QLatin1Char('/')
            + Texto(Tramo(muestra, 13, 16)) + kCrlf + kCrlf;
    } else if (jurisdiccion == QLatin1String("TU") && regimen == QLatin1String("C")) {
        texto += QStringLiteral("Mes/Año de Vigencia       : ") + Texto(Tramo(muestra, 29, 30)) + QLatin1Char('/')
            + Texto(Tramo(muestra, 25, 28)) + kCrlf + kCrlf;
    } else if (jurisdiccion == QLatin1String("TU") && regimen == QLatin1String("PC")) {
        // Here the dates are stored year first, so the pieces are taken in reverse: "20240701" at
        // 21 to 28 is shown as 01/07/2024. The end date is at 31 to 38.
        texto += QStringLiteral("Fecha de Vigencia Desde: ") + Texto(Tramo(muestra, 27, 28)) + QLatin1Char('/')
            + Texto(Tramo(muestra, 25, 26)) + QLatin1Char('/') + Texto(Tramo(muestra, 21, 24)) + kCrlf
            + QStringLiteral("Fecha de Vigencia Hasta : ") + Texto(Tramo(muestra, 37, 38)) + QLatin1Char('/')
            + Texto(Tramo(muestra, 35, 36)) + QLatin1Char('/') + Texto(Tramo(muestra, 31, 34)) + kCrlf + kCrlf;
    }
    texto += QStringLiteral("Está seguro que desea procesar el padrón ?");
    // The second button, No, is the default, so pressing Enter without reading does not start the
    // process.
    const int r = Interfaz::MsgBox(texto, Interfaz::vbYesNo | Interfaz::vbQuestion | Interfaz::vbDefaultButton2, titulo);
    Interfaz::DoEvents();
    return r == Interfaz::vbYes;
}

// Looks for the long month form in the company folder and then the installation folder, and only
// after that for the short form in both. The first folder with matching names settles the search;
// an empty result means no roll.
QString PadronEmbargo(double fecha)
{
    const QString largo = Mes(fecha, false), corto = Mes(fecha, true);
    for (const QString& mes : {largo, corto}) {
        for (const QString& carpeta : {ConstantesInicio::CarpetaEmpresa, ConstantesInicio::CarpetaInstalacion}) {
            if (carpeta.trimmed().isEmpty()) continue;
            QDir dir(Archivos::RutaLocal(carpeta));
            const QStringList nombres = dir.entryList({QStringLiteral("Padron_") + mes + QStringLiteral("??.txt")}, QDir::Files,
                                                      QDir::Name | QDir::IgnoreCase);
            if (nombres.isEmpty()) continue;
            QString elegido;
            // The loop does not stop at a match, so the last name in order wins:
            // "Padron_20240615.txt" is preferred to "Padron_20240601.txt".
            for (const QString& n : nombres) {
                const QString u = n.toUpper();
                if (u.startsWith(QLatin1String("PADRON_")) && u.endsWith(QLatin1String(".TXT"))
                    && (u.mid(7, 6) == largo || u.mid(7, 4) == corto))
                    elegido = n;
            }
            return elegido.isEmpty() ? QString() : dir.filePath(elegido);
        }
    }
    return QString();
}

// Uses halving when the first line with content has 152 characters, and otherwise reads from the
// top. Both ways need the roll in ascending CUIT order and a search text of exactly 11 digits. The
// count of lines examined is returned whether or not the CUIT is found.
bool BuscaEnPadronEmbargo(const QString& ruta, const QString& cuit, double& importe, int& lecturas)
{
    lecturas = 0;
    importe = 0;
    LectorLineas l(ruta);
    if (!l.Abierto()) return false;
    const QByteArray buscado = cuit.toLatin1();
    // The layout is told by the first line that is not blank: a roll that
    // opens with an empty line or one of spaces is still searched by halving.
    QByteArray primera;
    qint64 inicio = 0, siguiente = 0;
    // Asks for 153 bytes, one more than the layout has. A longer line then comes back with 153 and
    // is not mistaken for one of 152.
    bool hay = l.LineaDesde(0, l.Largo(), inicio, siguiente, primera, 153);
    while (hay && EnBlanco(primera) && siguiente < l.Largo())
        hay = l.LineaDesde(siguiente, l.Largo(), inicio, siguiente, primera, 153);
    if (hay && primera.size() == 152) {
        // Each probe finds its record by the line ends around it, so an
        // empty line, any line end or a record of another length never
        // shifts the records after it.
        constexpr int kGuarda = 32;   // the CUIT and the amount: characters 9-32
        // Byte offsets, not record numbers. If the CUIT is in the roll, its line starts at bajo or
        // later and before alto; each turn narrows that range.
        qint64 bajo = 0, alto = l.Largo();
        QByteArray registro;
        while (bajo < alto) {
            const qint64 medio = bajo + (alto - bajo) / 2;
            qint64 desde = 0, hasta = 0;
            // When no line starts between the middle and alto, the lines left all start in the
            // lower half, so the probe is repeated from bajo. If that finds none either, the range
            // is exhausted.
            if (!l.LineaDesde(medio, alto, desde, hasta, registro, kGuarda)
                && !l.LineaDesde(bajo, alto, desde, hasta, registro, kGuarda))
                break;
            // lines that hold no CUIT (empty, blanks, an end-of-file mark) are passed over
            qint64 d = desde, h = hasta;
            while (!EsRegistroEmbargo(registro) && h < alto && l.LineaDesde(h, alto, d, h, registro, kGuarda)) ++lecturas;
            ++lecturas;
            // No record was found from desde up to alto, so that whole stretch is dropped. As
            // desde is below alto, the range shrinks and the loop is sure to end.
            if (!EsRegistroEmbargo(registro)) {
                alto = desde;
                continue;
            }
            const QByteArray clave = registro.mid(8, 11);
            if (clave == buscado) {
                // The amount takes the 13 characters after the CUIT and is stored in hundredths:
                // "0000000123456" gives 1234.56.
                importe = Vb::Val(Texto(registro.mid(19, 13))) / 100.0;
                return true;
            }
            // Digit texts of equal length sort like numbers. Going down, alto becomes desde,
            // because the lines passed over between it and the record hold no CUIT. Going up, bajo
            // becomes the start of the line after the record, so the same record is not probed
            // again.
            if (buscado < clave) alto = desde;
            else bajo = h;
        }
        return false;
    }
    // A new reader, since the one used to examine the layout has moved its file position. This one
    // starts at the first byte.
    LectorLineas lineas(ruta);
    QByteArrayView vista;
    const QByteArrayView sought(buscado);
    while (lineas.Vista(vista)) {
        // a lone CR ends a line too
        for (QByteArrayView resto = vista; !resto.isEmpty();) {
            const qsizetype cr = resto.indexOf('\r');
            const QByteArrayView linea = cr < 0 ? resto : resto.first(cr);
            resto = cr < 0 ? QByteArrayView() : resto.sliced(cr + 1);
            ++lecturas;
            if (!EsRegistroEmbargo(linea)) continue;
            const int orden = linea.sliced(8, 11).compare(sought);
            // In ascending order a greater CUIT means the one sought cannot follow, so the rest of
            // the roll need not be read.
            if (orden > 0) return false;
            if (orden == 0) {
                // The line may end before all 13 characters of the amount, so the length is
                // clipped. It cannot be negative, as EsRegistroEmbargo has already required 19
                // characters.
                importe = Vb::Val(Texto(linea.sliced(19, std::min<qsizetype>(13, linea.size() - 19)).toByteArray())) / 100.0;
                return true;
            }
        }
    }
    return false;
}

// True means the operation may go on. Besides a supplier who is not in the roll, it covers every
// case where the check does not apply or cannot be made, and the user's own decision to continue.
bool ControlaEmbargoProveedor(const QString& cuitDado, double fecha)
{
    if (ParametrosEmpresa.Pais != QLatin1String(" ")) return true;
    // Padded with zeros on the left to the 11 digits the search compares. A CUIT without digits
    // ends as all zeros, and the next line leaves without searching.
    const QString cuit = Vb::Right(QStringLiteral("00000000000") + RutinasGenerales::SoloDigitosCuit(cuitDado), 11);
    if (cuit == QLatin1String("00000000000")) return true;
    const QString ruta = PadronEmbargo(fecha);
    if (ruta.isEmpty()) return true;
    int numero = -1;
    qint64 largo = 0;
    RutinasGenerales::AbrirArchivo(ruta, QStringLiteral("I"), numero, largo, false, true);
    if (numero < 0) return true;
    Archivos::Cerrar(numero);
    Interfaz::RelojArena(true);
    Interfaz::DoEvents();
    double importe = 0;
    int lecturas = 0;
    const bool hallado = BuscaEnPadronEmbargo(ruta, cuit, importe, lecturas);
    // The pointer is restored before the result is examined, so it is normal both on leaving and
    // while the question is on screen.
    Interfaz::RelojArena(false);
    if (!hallado) return true;
    const int r = Interfaz::MsgBox(QStringLiteral("Proveedor Embargado por Rentas de la Pcia. de Bs.As. en: ")
                                       + ParametrosEmpresa.MonedaLocal.trimmed() + QLatin1Char(' ')
                                       + TextoConMascara(importe, QStringLiteral("##########,##0.00")) + kCrlf + kCrlf
                                       + QStringLiteral("Desea Continuar ?"),
                                   Interfaz::vbYesNo | Interfaz::vbExclamation | Interfaz::vbDefaultButton2,
                                   QStringLiteral("Control de Embargo"));
    return r == Interfaz::vbYes;
}

} // namespace RutinasZebrio

namespace RutinasPelvor {

// Writes a copy with only the columns that are needed, choosing fixed records or lines by
// jurisdiction. The path is both input and output: on success it names the copy, and on failure it
// still names the original.
bool CopiaPadronIIBB(QString& ruta, const QString& jurisdiccion, const QString& regimen)
{
    const QString titulo = QStringLiteral("Copiando Padrón de Contribuyentes");
    const QString copia = CopiaDe(ruta, QStringLiteral("PRC") + regimen);
    const QByteArray letra = regimen.toLatin1();
    int largoBA = 0;
    if (jurisdiccion == QLatin1String("BA")) {
        // Settled before the copy is opened, so a roll of the wrong kind leaves no copy behind.
        largoBA = LargoRegistroBA(ruta);
        if (largoBA == 0) {
            Interfaz::MsgBox(QStringLiteral("El archivo ") + ruta + TextoPadron(regimen), Interfaz::vbCritical, titulo);
            return false;
        }
    }
    LectorLineas l(ruta);
    if (!l.Abierto()) {
        ErrorCopia(Archivos::DescripcionError(Archivos::ErrNoEncontrado), Archivos::ErrNoEncontrado, titulo);
        return false;
    }
    EscritorLineas e(copia);
    if (!e.Abierto()) {
        ErrorCopia(Archivos::DescripcionError(Archivos::ErrAccesoRuta), Archivos::ErrAccesoRuta, titulo);
        return false;
    }
    // Cuts characters desde to hasta out of fixed-length records. It reads straight from the
    // file's current position, so the reader must not have been used before.
    auto porRegistros = [&](int largoRegistro, int desde, int hasta, bool filtra) {
        // Rounded, so that a last record without its line end still counts: nine records of 56
        // bytes and one of 54 make 558, or 9.96, taken as 10.
        const qint64 cantidad = std::llround(static_cast<double>(l.Largo()) / largoRegistro);
        // Blocks hold whole records only, so that none is split between two reads: for 56 bytes,
        // 18724 records to a block.
        const qint64 porBloque = std::max<qint64>(1, (1 << 20) / largoRegistro);
        QByteArray bloque(static_cast<qsizetype>(porBloque * largoRegistro), Qt::Uninitialized);
        for (qint64 hechos = 0; hechos < cantidad;) {
            const qint64 leidos = l.Leer(bloque.data(), bloque.size());
            if (leidos <= 0) break;
            for (qsizetype p = 0; p < leidos && hechos < cantidad; p += largoRegistro, ++hechos) {
                const char* r = bloque.constData() + p;
                const qsizetype resto = static_cast<qsizetype>(leidos) - p;
                if (filtra && !letra.isEmpty() && r[0] != letra[0]) continue;
                // A last record too short to reach the first column kept still produces a line, an
                // empty one.
                if (resto < desde) {
                    e.Linea(r, 0);
                    continue;
                }
                e.Linea(r + desde - 1, std::min<qsizetype>(hasta - desde + 1, resto - desde + 1));
            }
        }
    };
    auto porLineas = [&](int desde, int hasta, bool filtra) {
        QByteArrayView linea;
        // The view is valid only until the next call, which is enough because the writer copies
        // the bytes before returning.
        while (l.Vista(linea)) {
            if (filtra && !letra.isEmpty() && (linea.isEmpty() || linea[0] != letra[0])) continue;
            e.Linea(desde > linea.size() ? QByteArrayView() : linea.sliced(desde - 1, std::min<qsizetype>(hasta - desde + 1, linea.size() - desde + 1)));
        }
    };
    if (jurisdiccion == QLatin1String("BA")) {
        // Characters 30 to 54 are 25 bytes: the six "BA" columns of GrabaSchemaIni add up to 20,
        // plus five separators.
        porRegistros(largoBA, 30, 54, true);
    } else if (jurisdiccion == QLatin1String("CF")) {
        QByteArray r1, r2;
        LectorLineas m(ruta);
        // Decides whether the roll has fixed records of 123 bytes: two consecutive ones must share
        // their first 27 characters, the part before the columns kept. If not, it is read by
        // lines. Either way 27 characters are kept, the 22 of the "CF" columns and five
        // separators.
        const bool fijo = m.Registro(1, 123, r1) && m.Registro(2, 123, r2) && r1.left(27) == r2.left(27);
        if (fijo) porRegistros(123, 28, 54, false);
        else porLineas(28, 54, false);
    } else if (jurisdiccion == QLatin1String("CB")) {
        // Keeps 23 characters of the lines for this regime: 19 of the "CB" columns and four
        // separators.
        porLineas(30, 52, true);
    }
    // Closed and checked before the path is handed over, because a write error may appear only
    // when the buffer is emptied.
    if (!e.Cerrar()) {
        ErrorCopia(Archivos::DescripcionError(Archivos::ErrEntradaSalida), Archivos::ErrEntradaSalida, titulo);
        return false;
    }
    ruta = copia;
    return true;
}

// Splits one roll delimited by "|" into a perceptions copy and a retentions copy in a single pass.
// The two output paths are set only when both copies have been closed without error.
bool CopiaPadronRetenciones(const QString& ruta, QString& copiaPercepciones, QString& copiaRetenciones)
{
    const QString prc = CopiaDe(ruta, QStringLiteral("PRC")), rtn = CopiaDe(ruta, QStringLiteral("RTN"));
    LectorLineas l(ruta);
    if (!l.Abierto()) return false;
    EscritorLineas p(prc), r(rtn);
    if (!p.Abierto() || !r.Abierto()) return false;
    QByteArray linea;
    while (l.Linea(linea)) {
        const QList<QByteArray> c = linea.split('|');
        // Field 6, counted from zero, is used below, so a line needs at least seven. A shorter one
        // stops the whole copy.
        if (c.size() < 7) {
            ErrorCopia(QStringLiteral("Subíndice fuera del intervalo"), 9, QStringLiteral("Copiando Padrón de Contribuyentes"));
            return false;
        }
        // Field 4 is filled with zeros to 5 characters and field 6 with blanks to 2: "1.5" becomes
        // "001.5" and "A" becomes "A ". The order and widths are those of the "MI" columns in
        // GrabaSchemaIni.
        const QByteArray salida = c[1] + ';' + c[2] + ';' + (QByteArray(5, '0') + c[4]).right(5) + ';' + c[5] + ';'
            + (c[6] + "  ").left(2);
        // The first digit of field 1 chooses the copy: 1 for perceptions, 2 for retentions. Lines
        // with another value go to neither.
        if (c[1].startsWith('1')) p.Linea(salida);
        else if (c[1].startsWith('2')) r.Linea(salida);
    }
    if (!p.Cerrar() || !r.Cerrar()) return false;
    copiaPercepciones = prc;
    copiaRetenciones = rtn;
    return true;
}

bool CopiaPadronCoeficientes(const QString& padronCoeficientes, const QString& padronContribuyentes,
                             QString& copiaCoeficientes, QString& copiaContribuyentes)
{
    const QString pcm = CopiaDe(padronCoeficientes, QStringLiteral("PCM"));
    const QString pco = CopiaDe(padronContribuyentes, QStringLiteral("PCO"));
    // One routine for both rolls, which share the CUIT and the situation but keep their figures in
    // different places.
    auto copia = [](const QString& origen, const QString& destino, bool coeficientes) {
        LectorLineas l(origen);
        if (!l.Abierto()) return false;
        EscritorLineas e(destino);
        if (!e.Abierto()) return false;
        QByteArray linea;
        bool datos = false;
        qint64 numero = 0;
        while (l.Linea(linea)) {
            ++numero;
            // Everything up to and including the header line is skipped. The line counter has
            // already moved on, so the number in an error message is the one seen on opening the
            // roll.
            if (!datos) {
                datos = linea.startsWith("CUIT");
                continue;
            }
            QByteArray situacion = Tramo(linea, 14, 14).trimmed();
            // A blank situation is written as "N", so that column is not left empty in the copy.
            if (situacion.isEmpty()) situacion = "N";
            QByteArray salida = Tramo(linea, 1, 11) + ';' + situacion + ';';
            QByteArray n1, n2;
            // The coefficient exists in only one of the rolls. The rate runs from character 185 or
            // 192 to the end of the line, since the offsets given to mid() count from zero.
            const QByteArray c1 = coeficientes ? Tramo(linea, 17, 22) : QByteArray(), c2 = linea.mid(coeficientes ? 184 : 191);
            const bool cabe1 = !coeficientes || Numero6(c1, n1);
            // The first result is kept apart so that the message can quote the value that did not
            // fit. One such value abandons the copy, and the caller's paths stay unchanged.
            if (!cabe1 || !Numero6(c2, n2)) {
                e.Cerrar();
                ErrorCopia(QStringLiteral("El valor ") + Texto(cabe1 ? c2 : c1).trimmed().left(30) + QStringLiteral(" de la línea ")
                               + QString::number(numero) + QStringLiteral(" de ") + origen
                               + QStringLiteral(" no cabe en los 6 caracteres de la copia."),
                           6, QStringLiteral("Copiando Padrón de Contribuyentes"));
                return false;
            }
            // The coefficients copy ends with two 6-character numbers, as "TUCM" describes. The
            // other has a 2-character agreement code, as "TUCO" describes: a blank field gives
            // "CL", while two characters replace it.
            if (coeficientes) salida += n1 + ';' + n2;
            else salida += ("CL" + Tramo(linea, 17, 18).trimmed()).right(2) + ';' + n2;
            e.Linea(salida);
        }
        return e.Cerrar();
    };
    // The second roll is copied only if the first succeeded, and the paths are handed over only
    // when both are complete.
    if (!copia(padronCoeficientes, pcm, true) || !copia(padronContribuyentes, pco, false)) return false;
    copiaCoeficientes = pcm;
    copiaContribuyentes = pco;
    return true;
}

// Describes a copy for the text driver, which looks for Schema.ini in the folder of the data file
// and for a section bearing the file's name. The columns listed must follow the order in which the
// copy was written.
bool GrabaSchemaIni(const QString& copia, const QString& tipo)
{
    const QString ini = Carpeta(copia) + QStringLiteral("/Schema.ini");
    const QString seccion = RutinasGenerales::NombreArchivo(Archivos::RutaLocal(copia));
    auto graba = [&](const QString& clave, const QString& valor) {
        return RutinasGenerales::GrabarValorIni(seccion, clave, valor, ini) != 0;
    };
    // The driver is told that there is no header row; otherwise it would take the first taxpayer
    // as column names.
    if (!graba(QStringLiteral("ColNameHeader"), QStringLiteral("False"))) return false;
    if (!graba(QStringLiteral("MaxScanRows"), QStringLiteral("10"))) return false;
    QString formato = QStringLiteral("Delimited(;)");
    QStringList columnas;
    bool decimal = false;
    if (tipo == QLatin1String("BA"))
        columnas = {"CUIT Text Width 11", "TipoContribuyente Text Width 1", "MarcaIncorporacion Text Width 1",
                    "MarcaCambioAlicuota Text Width 1", "Alicuota Text Width 4", "Grupo Text Width 2"};
    else if (tipo == QLatin1String("CF"))
        columnas = {"CUIT Text Width 11", "TipoContribuyente Text Width 1", "MarcaIncorporacion Text Width 1",
                    "MarcaCambioAlicuota Text Width 1", "AlicuotaPercepcion Text Width 4", "AlicuotaRetencion Text Width 4"};
    else if (tipo == QLatin1String("CB"))
        columnas = {"CUIT Text Width 11", "TipoContribuyente Text Width 1", "MarcaSujeto Text Width 1",
                    "MarcaCambioAlicuota Text Width 1", "Alicuota Text Width 5"};
    else if (tipo == QLatin1String("MI"))
        columnas = {"Regimen Text Width 3", "CUIT Text Width 11", "Alicuota Text Width 5", "Motivo Text Width 1",
                    "TipoContribuyente Text Width 2"};
    else if (tipo == QLatin1String("ZP"))
        columnas = {"ID Text", "Version Text", "Tasa Text", "CUIT Text", "AlicuotaPercepcion Text", "AlicuotaRetencion Text"};
    else if (tipo == QLatin1String("RG17")) {
        // This roll is read by position, so its separators are declared as one-character columns
        // of their own. Leaving one out would shift all the columns after it.
        formato = QStringLiteral("FixedLength");
        columnas = {"Separador1 Text Width 1", "CUIT Text Width 11", "Separador2 Text Width 1", "Nombre Text Width 60",
                    "Separador3 Text Width 1", "Fecha1 Text Width 10", "Separador4 Text Width 1", "Fecha2 Text Width 10",
                    "Separador5 Text Width 1", "Exclusion Text Width 12", "Separador6 Text Width 1", "RG Text Width 20"};
    } else if (tipo == QLatin1String("TUCM"))
        columnas = {"CUIT Text Width 11", "SITUACION Text Width 1", "COEFICIENTE Text Width 6", "ALICUOTA Text Width 6"};
    else if (tipo == QLatin1String("TUCO"))
        columnas = {"CUIT Text Width 11", "SITUACION Text Width 1", "CONVENIO Text Width 2", "ALICUOTA Text Width 6"};
    else if (tipo == QLatin1String("JU")) {
        // Jujuy's fields are separated by commas, so the point is named as decimal mark instead of
        // being left to the regional settings.
        formato = QStringLiteral("Delimited(,)");
        decimal = true;
        columnas = {"CUIT Text Width 11", "Periodo Text Width 6", "AlicuotaPercepcion Text Width 4", "AlicuotaRetencion Text Width 4"};
    } else {
        // A type with no column list counts as success, with only the two general keys written.
        return true;
    }
    // a description missing a key would read the copy with the wrong columns
    bool ok = graba(QStringLiteral("Format"), formato);
    // The write stands before "&& ok" on purpose: the other way round, one failure would skip the
    // keys that follow. As it is, all are attempted and any failure makes the result false.
    ok = graba(QStringLiteral("CharacterSet"), QStringLiteral("ANSI")) && ok;
    if (decimal) ok = graba(QStringLiteral("DecimalSymbol"), QStringLiteral(".")) && ok;
    for (int i = 0; i < columnas.size(); ++i) ok = graba(QStringLiteral("Col") + QString::number(i + 1), columnas[i]) && ok;
    return ok;
}

QString CopiaArchivo(const QString& origen, const QString& nuevoNombre)
{
    const QString destino = Carpeta(origen) + QLatin1Char('/') + nuevoNombre;
    // QFile::copy does not overwrite, so a file left under that name from an earlier run would
    // otherwise stay in place with its old contents.
    QFile::remove(destino);
    QFile::copy(Archivos::RutaLocal(origen), destino);
    return destino;
}

} // namespace RutinasPelvor
