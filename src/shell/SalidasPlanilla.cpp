/*
 * Gives the printing library its two spreadsheet writers through factory hooks, so a print job can
 * ask for one only after Enlaza has run. The first writer forwards each call to ClsExcelFile. The
 * second builds an xlsx workbook cell by cell and ends in Mostrar, which closes and opens it, or
 * in Descartar. Its creado_ flag, true only while the workbook is open for writing, turns calls at
 * any other time into no-ops.
 */
#include "shell/SalidasPlanilla.h"

#include "data/RutinasGeneralesArchivos.h"
#include "grids/ClsExcelFile.h"
#include "platform/Interfaz.h"
#include "platform/LibroXlsx.h"
#include "printing/RutinasImpresion.h"

#include <QDateTime>

namespace SalidasPlanilla {

namespace {

// The row limit is declared on both sides; changing only one stops the build here.
static_assert(RutinasImpresion::ArchivoExcelBiff::MaximoFilas == ClsExcelFile::MaximoFilas);

class PlanillaBiff final : public RutinasImpresion::ArchivoExcelBiff {
public:
    // ClsExcelFile reports success as 0, the interface as true; the other calls pass their codes
    // through unchanged.
    bool CreateFile(const QString& archivo) override { return x_.CreateFile(archivo) == 0; }
    int SetFont(const QString& nombre, int alto, int atributo) override { return x_.SetFont(nombre, alto, atributo); }
    int WriteValue(int tipo, int fuente, int alineacion, int oculto, int fila, int columna, const QVariant& valor,
                   int formato) override
    {
        return x_.WriteValue(tipo, fuente, alineacion, oculto, fila, columna, valor, formato);
    }
    int CloseFile() override { return x_.CloseFile(); }

private:
    ClsExcelFile x_;
};

// The workbook is written to the temporary folder and opened with the
// desktop's spreadsheet program, as the live workbook was shown.
class LibroPlanilla final : public RutinasImpresion::LibroExcel {
public:
    LibroPlanilla()
    {
        ruta_ = RutinasGenerales::DirectorioTemporal();
        if (!ruta_.endsWith(QLatin1Char('/'))) ruta_ += QLatin1Char('/');
        ruta_ += QStringLiteral("Listado_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
                 + QStringLiteral(".xlsx");
        // A failed creation shows no message here: cells are then ignored and Mostrar returns
        // false.
        creado_ = libro_.Crear(ruta_, QString());
    }
    void Celda(int fila, int columna, const QVariant& valor, const QString& formato, bool negrita, bool titulo) override
    {
        if (!creado_) return;
        EstiloCeldaXlsx e;
        e.formato = formato;
        e.negrita = negrita;
        if (titulo) {
            // 16711680 is FF0000 in hexadecimal, so blue sits in the high byte and red in the low
            // one.
            e.fondo = 16711680;   // blue, white letters: the title row of the listings
            e.letra = 16777215;
        }
        libro_.Escribir(fila, columna, valor, e);
    }
    void FormatoColumnaTexto(int columna) override
    {
        if (creado_) libro_.ColumnaTexto(columna);
    }
    bool Mostrar(int filaTitulos) override
    {
        if (!creado_) return false;
        // With titles in row 3 this passes row 4, column 1, the first cell below them.
        libro_.Inmovilizar(filaTitulos + 1, 1);
        QString error;
        // Cleared before closing, so the destructor's Descartar leaves the finished file alone,
        // even when Cerrar fails.
        creado_ = false;
        if (!libro_.Cerrar(&error)) {
            Interfaz::MsgBox(error, Interfaz::vbCritical, QStringLiteral("Generando reporte en archivo"));
            return false;
        }
        const QString recortes = libro_.Recortes();
        // A warning only: the workbook is still opened afterwards.
        if (!recortes.isEmpty())
            Interfaz::MsgBox(recortes, Interfaz::vbExclamation, QStringLiteral("Generando reporte en archivo"));
        // With no opener hooked in, the written file counts as success.
        return RutinasImpresion::AbrirConEscritorio ? RutinasImpresion::AbrirConEscritorio(ruta_) : true;
    }
    void Descartar() override
    {
        if (creado_) libro_.Descartar();
        creado_ = false;
    }
    // A workbook never shown, as when a job is abandoned, is discarded here.
    ~LibroPlanilla() override { Descartar(); }

private:
    LibroXlsx libro_;
    QString ruta_;
    bool creado_ = false;
};

} // namespace

void Enlaza()
{
    RutinasImpresion::CreaArchivoExcel = [] { return std::make_unique<PlanillaBiff>(); };
    RutinasImpresion::CreaLibroExcel = [] { return std::make_unique<LibroPlanilla>(); };
}

} // namespace SalidasPlanilla
