#pragma once
// A spreadsheet workbook written as an .xlsx file, cell by cell: what the
// grid export asks of the spreadsheet program (values of their own kinds,
// fonts, merged and coloured header rows, text-formatted columns, frozen
// panes, widths fitted to the contents). Colours are Windows values (red in
// the low byte). Rows and columns count from 1.
#include <QString>
#include <QVariant>
#include <memory>

struct EstiloCeldaXlsx {
    double tamanio = 8;
    bool negrita = false;
    bool centrada = false;
    qint64 fondo = -1;      // -1 none
    qint64 letra = -1;      // -1 automatic
    QString formato;        // number format, "@" text
};

class LibroXlsx {
public:
    LibroXlsx();
    ~LibroXlsx();
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    // A new workbook of one sheet (named as given when not blank).
    bool Crear(const QString& archivo, const QString& hoja, QString* error = nullptr);
    // The format's limits.
    static constexpr int MaximoFilas = 1048576, MaximoColumnas = 16384, MaximoTexto = 32767;

    // Texts, numbers, dates and yes/no values in their own kinds. False when
    // the value was cut or left out: a text over MaximoTexto characters keeps
    // its first MaximoTexto, a cell beyond the last row or column is not
    // written, a failed write is kept for Cerrar. Recortes() tells the person.
    bool Escribir(int fila, int columna, const QVariant& valor, const EstiloCeldaXlsx& estilo);
    bool Combinar(int fila, int primera, int ultima, const QString& texto, const EstiloCeldaXlsx& estilo);
    // What the writes cut or left out, as a message ("" when nothing was).
    QString Recortes() const;
    void ColumnaTexto(int columna);
    void Inmovilizar(int fila, int columna);
    // Writes the file; widths follow the longest text of each column. False
    // when the file or an earlier write failed.
    bool Cerrar(QString* error = nullptr);
    // Drops the workbook without writing it.
    void Descartar();

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};
