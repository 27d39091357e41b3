#pragma once
// The widget-free side of the printer configuration window: the list of
// logical printers, saving and deleting their four parameter rows, the
// ports, font sizes and papers offered, the font-height test, and the
// fiscal controller's brands, models, point of sale and branch assignment.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace ImpresorasLogicas {

constexpr int MaximoImpresoras = 201;

struct FilaLista {
    QString codigo, descripcion, tipo, observaciones;
};
// Fills the list (at most 201 rows: a further one is reported under
// "Carga Impresoras Logicas" and the filling stops). False on that error.
bool CargaImpresorasLogicas(std::vector<FilaLista>& filas, const QStringList& instaladas);
// The statement of a code's rows (all printers for an empty code).
QString PreparoSQL(const QString& codigo);

// Saves the four rows of a code in one transaction: "N" inserts them; any
// other mode updates the rows found and inserts the missing ones. Each
// statement is checked; a failure rolls everything back and returns false.
bool GuardaFilas(const QString& codigo, const std::array<QString, 4>& funciones, const QString& modo);
// Deletes every row of the code and this terminal's values; only the
// supervisor DOVOZ may, after a confirmation.
bool EliminaImpresora(const QString& codigo, const QString& descripcion, const QString& titulo);
// Deletes this terminal's values of the codes, after a confirmation.
bool Inhabilita(const QStringList& codigos);

// ---- a definition as the form edits it ----
struct Definicion {
    QString codigo, descripcion;
    QString tipo = QStringLiteral("W");     // "W", "D" or "F"
    bool habilitar = false;                 // enable on this terminal
    // Windows
    QString nombre, driver, forma = QStringLiteral("M"), orientacion = QStringLiteral("P"), carro = QStringLiteral("A");
    QString saltoRenglon = QStringLiteral("6"), hoja = QStringLiteral("000"), alimentacion = QStringLiteral("000");
    int lineas = 0;
    QString fontNormal, fontComprimida, sizeNormal, sizeComprimida;
    bool pdf = false, pdfAutomatico = false, enviarMail = false, usarServicio = false, adjuntarPdf = false;
    int pdfFormato = 0;
    QString para, conCopia, conCopiaOculta, asunto, adjuntos, texto, pdfCarpeta;
    // DOS
    QString port, reducidaOn, reducidaOff, resaltadaOn, resaltadaOff, salto18, salto16;
    bool saltoAutomatico = false;
    // fiscal
    QString marca, modelo, pv, comprobante, cpi, tipoSalida, leyenda;
    int lineaLeyenda = 0;
    bool recuadro = false, leyendaAC = false, leyendaB = false;
};
// The four rows of a definition over the rows it had (unchanged positions kept).
std::array<QString, 4> ArmaFilas(const Definicion& d, const std::array<QString, 4>& anteriores);
// This terminal's values of a definition (only non-empty ones are written).
void GrabaValoresTerminal(const Definicion& d);
// Saves a definition: this terminal's values are deleted, the rows saved in
// one transaction, and the terminal's values written when it is enabled.
bool GrabaDefinicion(const Definicion& d, const QString& modo);
// A stored definition read back (terminal values first, else the rows).
Definicion LeeDefinicion(const QString& codigo);

// ---- ports ----
// The root of the device tree scanned for ports ("/" unless the setting
// "Varios" "Raiz Puertos" names another; tests point it at a fake tree).
QString RaizPuertos();
// Text-printer ports (parallel and USB printers) and serial ports.
QStringList PuertosDOS();
QStringList PuertosSerie();

// ---- Windows page ----
// Sizes from 4 to 40 by quarters as the font takes them, each once.
// `tomado` answers the size a font really takes for a size asked (< 0: refused).
QStringList TamaniosFuente(const std::function<double(double)>& tomado);
QStringList TamaniosFuente(const QString& familia);
QStringList Fuentes();
// Papers and bins of a printer as "name;nnn" items, with the fallbacks.
QStringList TiposHoja(const QString& impresora, int actual);
QStringList Alimentaciones(const QString& impresora, int actual);
// The font-height test: true when the letters fit the line or the person
// accepts each size that does not (asked at most twice). alturaNormal and
// alturaComprimida are the measured heights in twips.
bool ControlaSize(double alturaNormal, double alturaComprimida, const QString& altoRenglon, const QString& titulo);
double AlturaTexto(const QString& familia, double tamanio);

// ---- fiscal page ----
QStringList Marcas();
QStringList Modelos(const QString& marca);
struct EfectoModelo {
    bool opciones = false, logo = false, copias = false;
    QString cpi, comprobante;   // empty: the model is not in the table
};
EfectoModelo EfectoDeModelo(const QString& modelo);
// Trimmed, zero-padded on the left and cut to the point-of-sale length.
QString PuntoDeVenta(const QString& texto);
// "AC" and "B" of the footer legend boxes.
QString ComprobantesLeyenda(bool ac, bool b);
// Makes the point of sale the terminal's branch (creating its SI261 row).
bool AsignaSucursal(const QString& puntoDeVenta);

} // namespace ImpresorasLogicas
