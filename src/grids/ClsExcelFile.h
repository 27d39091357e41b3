#pragma once
// Writer of BIFF2 worksheet files (".xls" of the spreadsheet's version 2),
// record by record, without any spreadsheet program. One object writes one
// file: CreateFile, the fonts, the cells, CloseFile.
//
// Every operation returns 0 on success or an error code; the file stays open
// after a failure until CloseFile. Codes: 53 file not found/deleted, 75 path
// or file access, 57 write failed, 6 overflow, 13 value of the wrong type,
// 52 no file open. The format's integer cell is unsigned, so a negative
// whole number given as an integer is written as a number cell.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ClsExcelFile {
public:
    // Cell kinds of WriteValue.
    static constexpr int xlsInteger = 0, xlsNumber = 1, xlsText = 2;
    // Alignment bytes.
    static constexpr int xlsGeneralAlign = 0, xlsLeftAlign = 1, xlsCentreAlign = 2, xlsRightAlign = 3,
                         xlsFillCell = 4;
    // Font bits of attribute byte 2.
    static constexpr int xlsFont0 = 0, xlsFont1 = 64, xlsFont2 = 128, xlsFont3 = 192;
    // Protection byte.
    static constexpr int xlsNormal = 0, xlsLocked = 64, xlsHidden = 128;
    // Margin codes.
    static constexpr int xlsLeftMargin = 38, xlsRightMargin = 39, xlsTopMargin = 40, xlsBottomMargin = 41;
    // Font format bits.
    static constexpr int xlsNoFormat = 0, xlsBold = 1, xlsItalic = 2, xlsUnderline = 4, xlsStrikeout = 8;
    // The last row a BIFF2 sheet holds (rows are 16-bit, 1-based here).
    static constexpr int MaximoFilas = 65536;

    ClsExcelFile();
    ~ClsExcelFile();

    int CreateFile(const QString& archivo);
    int CloseFile();
    int InsertHorizPageBreak(int fila);
    int WriteValue(int tipo, int fuente, int alineacion, int proteccion, int fila, int columna, const QVariant& valor,
                   int formato = 0);
    int SetMargin(int codigo, double pulgadas);
    QVariant SetColumnWidth(int primera, int ultima, int ancho);
    int SetFont(const QString& nombre, int alto, int formato);
    int SetHeader(const QString& texto);
    int SetFooter(const QString& texto);
    // Writes nothing: the format's protection record would need the
    // password's hash, which this writer does not make.
    int SetFilePassword(const QString& texto);
    void SetPrintGridLines(bool v);
    void SetProtectSpreadsheet(bool v);
    int WriteDefaultFormats();
    static QByteArray MKI(int valor);
    QVariant SetDefaultRowHeight(int alto);
    QVariant SetRowHeight(int fila, int alto);

    bool Abierto() const { return archivo_ != nullptr; }

private:
    int Escribe(const QByteArray& b);
    std::unique_ptr<QFile> archivo_;
    std::vector<quint16> cortes_{0};
};
