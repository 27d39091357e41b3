/*
 * Builds a BIFF2 sheet as a plain run of little-endian records, each an opcode word, a length word
 * and a body of that length. CreateFile opens the file and writes the start record and the number
 * formats; after that the calls append their records directly, so the order of calls is the order
 * in the file. Page breaks are the exception: they gather in cortes_ and go out sorted when
 * CloseFile ends the sheet. The open file in archivo_ is the shared state, and a record written
 * while it is null gives ErrSinArchivo.
 */
#include "grids/ClsExcelFile.h"

#include "platform/Ansi.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int ErrArchivo = 75, ErrEscritura = 57, ErrDesborde = 6, ErrTipo = 13, ErrSinArchivo = 52;

// Keeps the low 16 bits of v without complaint, so callers check values that may not fit with
// Palabra first.
QByteArray W(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data());
    return b;
}

QByteArray D(double v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<double>(v, b.data());
    return b;
}

QByteArray B(int v) { return QByteArray(1, static_cast<char>(static_cast<quint8>(v))); }

bool Byte(int v) { return v >= 0 && v <= 255; }
bool Palabra(int v) { return v >= 0 && v <= 65535; }

// A database value as a number; false for an empty value or a text that is
// no number.
bool ANumero(const QVariant& v, double& d)
{
    // Dates become day numbers counted from 30 December 1899, so 1 January 1900 gives 2, and a
    // time adds its part of the day: noon adds 0.5. True becomes -1. Other types go through their
    // text, read with a decimal point whatever the locale: "1.5" passes, "1,5" fails.
    if (v.isNull() || !v.isValid()) return false;
    switch (v.typeId()) {
    case QMetaType::QDate:
        d = QDate(1899, 12, 30).daysTo(v.toDate());
        return true;
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        d = QDate(1899, 12, 30).daysTo(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    case QMetaType::Bool:
        d = v.toBool() ? -1 : 0;
        return true;
    default: {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    }
}

} // namespace

ClsExcelFile::ClsExcelFile() = default;
ClsExcelFile::~ClsExcelFile()
{
    if (archivo_) archivo_->close();
}

int ClsExcelFile::Escribe(const QByteArray& b)
{
    if (!archivo_) return ErrSinArchivo;
    return archivo_->write(b) == b.size() ? 0 : ErrEscritura;
}

int ClsExcelFile::CreateFile(const QString& archivo)
{
    // A file left open by an earlier CreateFile is closed as it stands, without the end record
    // that CloseFile adds.
    if (archivo_) {
        archivo_->close();
        archivo_.reset();
    }
    if (QFileInfo::exists(archivo) && !QFile::remove(archivo)) return ErrArchivo;
    auto f = std::make_unique<QFile>(archivo);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) return ErrArchivo;
    archivo_ = std::move(f);
    const int e = Escribe(W(9) + W(4) + W(2) + W(10));
    if (e) return e;
    // Entry 0 is a placeholder, so the real breaks start at 1. This drops the breaks of the
    // previous file, and also those inserted before CreateFile.
    cortes_.assign(1, 0);
    return WriteDefaultFormats();
}

int ClsExcelFile::CloseFile()
{
    if (!archivo_) return 0;
    int e = 0;
    const int n = int(cortes_.size()) - 1;
    if (n > 0) {
        // Breaks may be inserted in any order; the record lists them ascending. Three breaks give
        // a body of 8 bytes: the count and three rows.
        std::sort(cortes_.begin() + 1, cortes_.end());
        QByteArray r = W(27) + W(2 + 2 * n) + W(n);
        for (int i = 1; i <= n; ++i) r += MKI(cortes_[i]);
        e = Escribe(r);
    }
    if (!e) e = Escribe(W(10) + W(0));
    // QFile buffers its writes, so a full disk may first show here. The first error found is the
    // one returned, and the file is closed and released in either case.
    if (!archivo_->flush() && !e) e = ErrEscritura;
    archivo_->close();
    if (archivo_->error() != QFileDevice::NoError && !e) e = ErrEscritura;
    archivo_.reset();
    return e;
}

int ClsExcelFile::InsertHorizPageBreak(int fila)
{
    if (!Palabra(fila - 1)) return ErrDesborde;
    // Stored zero-based: a break at row 10 is kept as 9.
    cortes_.push_back(static_cast<quint16>(fila - 1));
    return 0;
}

int ClsExcelFile::WriteValue(int tipo, int fuente, int alineacion, int proteccion, int fila, int columna,
                             const QVariant& valor, int formato)
{
    // An unknown kind writes nothing and still counts as success, even with no file open.
    if (tipo < 0 || tipo > 2) return 0;
    if (!archivo_) return ErrSinArchivo;
    // The font sits in the top two bits and the format index below them: xlsFont1 with format 4
    // gives 68. A format must stay under 64, or it changes the font bits.
    const int atributo2 = fuente + formato;
    if (!Byte(proteccion) || !Byte(atributo2) || !Byte(alineacion) || !Palabra(fila - 1) || !Palabra(columna - 1))
        return ErrDesborde;
    // one record in a fixed buffer: opcode, length, row, column, attributes, value
    unsigned char r[4 + 8 + 256];
    // The largest record, a text of 255 bytes, takes 267 of these 268 bytes, so the size check on
    // texts must come before the copy.
    auto w16 = [&](int pos, int v) { qToLittleEndian<quint16>(static_cast<quint16>(v), r + pos); };
    auto cabeza = [&](int op, int largo) {
        w16(0, op);
        w16(2, largo);
        w16(4, fila - 1);
        w16(6, columna - 1);
        r[8] = static_cast<unsigned char>(proteccion);
        r[9] = static_cast<unsigned char>(atributo2);
        r[10] = static_cast<unsigned char>(alineacion);
    };
    auto escribe = [&](int total) {
        return archivo_->write(reinterpret_cast<const char*>(r), total) == total ? 0 : ErrEscritura;
    };
    if (tipo == xlsInteger) {
        double d;
        if (!ANumero(valor, d)) return ErrTipo;
        // Halves round to the even neighbour in the default rounding mode, so 2.5 becomes 2. A
        // value such as 40000 is refused rather than written as a number cell.
        const double e = std::nearbyint(d);
        if (e < -32768 || e > 32767) return ErrDesborde;
        if (e < 0) {
            // the format's integer cell is unsigned (-5 reads back as 65531
            // everywhere): a negative goes as a number cell
            cabeza(3, 15);
            qToLittleEndian<double>(e, r + 11);
            return escribe(19);
        }
        cabeza(2, 9);
        w16(11, int(e) & 0xFFFF);
        return escribe(13);
    }
    if (tipo == xlsNumber) {
        double d;
        if (!ANumero(valor, d)) return ErrTipo;
        cabeza(3, 15);
        qToLittleEndian<double>(d, r + 11);
        return escribe(19);
    }
    if (valor.isNull() || !valor.isValid()) return ErrTipo;
    const QByteArray t = Ansi::Codificar(valor.toString());
    // The limit counts encoded bytes, not characters, because the length field is one byte.
    if (t.size() > 255) return ErrDesborde;
    cabeza(4, 8 + int(t.size()));
    r[11] = static_cast<unsigned char>(t.size());
    memcpy(r + 12, t.constData(), size_t(t.size()));
    return escribe(12 + int(t.size()));
}

int ClsExcelFile::SetMargin(int codigo, double pulgadas) { return Escribe(W(codigo) + W(8) + D(pulgadas)); }

QVariant ClsExcelFile::SetColumnWidth(int primera, int ultima, int ancho)
{
    // Widths are stored in 1/256 of a character: 255 gives 65280 and fits, 256 gives 65536 and is
    // refused. Columns run from 1 to 256.
    if (!Byte(primera - 1) || !Byte(ultima - 1) || !Palabra(ancho * 256)) return ErrDesborde;
    return Escribe(W(36) + W(4) + B(primera - 1) + B(ultima - 1) + W(ancho * 256));
}

int ClsExcelFile::SetFont(const QString& nombre, int alto, int formato)
{
    const QByteArray n = Ansi::Codificar(nombre);
    // Heights are stored in twentieths of a point: 10 becomes 200. Cells pick a font by the order
    // of these records, so the calls must follow the order of the xlsFont constants.
    if (n.size() > 255 || !Palabra(alto * 20) || !Byte(formato)) return ErrDesborde;
    return Escribe(W(49) + W(n.size() + 5) + W(alto * 20) + B(formato) + B(0) + B(n.size()) + n);
}

int ClsExcelFile::SetHeader(const QString& texto)
{
    const QByteArray t = Ansi::Codificar(texto);
    if (t.size() > 255) return ErrDesborde;
    return Escribe(W(20) + W(t.size() + 1) + B(t.size()) + t);
}

int ClsExcelFile::SetFooter(const QString& texto)
{
    const QByteArray t = Ansi::Codificar(texto);
    if (t.size() > 255) return ErrDesborde;
    return Escribe(W(21) + W(t.size() + 1) + B(t.size()) + t);
}

int ClsExcelFile::SetFilePassword(const QString&) { return 0; }

void ClsExcelFile::SetPrintGridLines(bool v) { Escribe(W(43) + W(2) + W(v ? 1 : 0)); }
void ClsExcelFile::SetProtectSpreadsheet(bool v) { Escribe(W(18) + W(2) + W(v ? 1 : 0)); }

int ClsExcelFile::WriteDefaultFormats()
{
    // The position in this table is the formato that WriteValue takes: 0 is "General", 2 is
    // "0.00", 12 is "dd/mm/yy". Moving or inserting an entry changes the look of cells written
    // with fixed indexes.
    static const char* formatos[] = {
        "General", "0", "0.00", "#,##0", "#,##0.00",
        "#,##0\\ \"$\";\\-#,##0\\ \"$\"", "#,##0\\ \"$\";[Red]\\-#,##0\\ \"$\"",
        "#,##0.00\\ \"$\";\\-#,##0.00\\ \"$\"", "#,##0.00\\ \"$\";[Red]\\-#,##0.00\\ \"$\"",
        "0%", "0.00%", "0.00E+00", "dd/mm/yy", "dd/\\ mmm\\ yy", "dd/\\ mmm", "mmm\\ yy",
        "h:mm\\ AM/PM", "h:mm:ss\\ AM/PM", "hh:mm", "hh:mm:ss", "dd/mm/yy\\ hh:mm", "##0.0E+0", "mm:ss", "@"};
    QByteArray r = W(31) + W(2) + W(23);
    for (const char* f : formatos) {
        const QByteArray t(f);
        r += W(30) + W(t.size() + 1) + B(t.size()) + t;
    }
    Escribe(r);
    return 0;
}

QByteArray ClsExcelFile::MKI(int valor) { return W(valor); }

QVariant ClsExcelFile::SetDefaultRowHeight(int alto)
{
    if (!Palabra(alto * 20)) return ErrDesborde;
    return Escribe(W(37) + W(2) + W(alto * 20));
}

QVariant ClsExcelFile::SetRowHeight(int fila, int alto)
{
    if (!Palabra(fila - 1) || !Palabra(alto * 20)) return ErrDesborde;
    // The body must add up to the declared 16 bytes: five words, one byte and five zero bytes. A
    // height of 15 is stored as 300.
    return Escribe(W(8) + W(16) + W(fila - 1) + W(0) + W(256) + W(alto * 20) + W(0) + B(0) + QByteArray(5, '\0'));
}
