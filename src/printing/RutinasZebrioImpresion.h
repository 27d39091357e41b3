#pragma once
// Voucher print formats (catalogue, layouts, lines), the amount in words and
// the small aids around a print job.
#include "printing/TrabajoImpresion.h"

#include <QString>
#include <array>
#include <vector>

class QListWidget;
class QComboBox;

namespace RutinasZebrio {

// ------------------------------------------------------------ catalogue
// The entries a layout may place for a document type and section ("C"
// header, "I" items, any other letter footer), at their offer indexes.
void CargaCamposFormato(const QString& tipoDocumento, const QString& seccion, std::array<QString, 171>& lista);

// --------------------------------------------------------------- layouts
struct FormatoComprobante {
    int LineasCabecera = 0, LineasItems = 0, LineasPie = 0;
    // Entries numbered from 1 (element 0 unused): the first 11 characters of
    // the row followed by its label, literal or control text.
    std::vector<QString> Cabecera, Items, Pie;
    int CantidadCabecera() const { return static_cast<int>(Cabecera.size()) - 1; }
    int CantidadItems() const { return static_cast<int>(Items.size()) - 1; }
    int CantidadPie() const { return static_cast<int>(Pie.size()) - 1; }
    // Highest last column per line (0..60) and section (0 header, 1 items, 2 footer).
    std::array<std::array<int, 3>, 61> Anchos{};
    QString Ruta;
    double Numero1 = 0, Numero2 = 0;
    QString Opcion90 = QStringLiteral("N"), Opcion89 = QStringLiteral("N");
    double Posicion1 = 0, Posicion2 = 0;
};
// Loads "SI641" + format code; also sets FuenteCodigoBarras.
void LeeFormatoComprobante(const QString& prefijo, FormatoComprobante& formato);

// Built section: lines 0..60 and control texts [1 before, 2 after][line].
struct LineasFormato {
    std::array<QString, 61> Lineas;
    std::array<std::array<QString, 61>, 3> Controles;
};
// seccion: "C", "I", "P" or "T" (continued-page footer; becomes "P").
void ArmaLineasFormato(int cantidad, QString& seccion, const FormatoComprobante& formato, LineasFormato& salida,
                       const std::vector<double>& numerosCabeceraPie, const std::vector<double>& numerosItems,
                       const std::vector<QString>& textos);

// Whether a format of the voucher code prints the items' serial-number lines.
void FormatoUsaCamposItem(const QString& tipoDocumento, const QString& configuracion, const QString& codigo,
                          const QString& reemplazoO, const QString& reemplazoI, bool familiaElectronica,
                          QString& usaSeries, int& limiteSeries);

// ------------------------------------------------------- amount in words
// Lines 1..4 (and further lines of a longer array) receive the amount in
// words; false when a piece did not fit and was dropped (or the amount has
// more than twelve integer digits).
bool ImporteEnLetras(double importe, const QString& moneda, std::vector<int>& anchos, std::vector<QString>& lineas,
                     QString& tipoMoneda, const QString& idioma);

// ------------------------------------------------------------------ aids
int ConfirmaImpresion(const QString& titulo);
void MensajeColocarFormulario(const QString& preguntar, const QString& formulario, const QString& detalle,
                              const QString& titulo, const TrabajoImpresion& trabajo);
void EnviaTextoPorMail(const QString& destinatarios, const QString& asunto, const std::vector<QString>& lineas,
                       const QString& adjunto);
QString DescripcionMarcador(const QString& marcador);
void ReemplazaBarras(QString& linea, const QString& valor);
void CopiaListBox(const QListWidget* origen, QListWidget* destino);
void CopiaCombo(const QComboBox* origen, QComboBox* destino);

} // namespace RutinasZebrio
