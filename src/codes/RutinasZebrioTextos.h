#pragma once
// Small lookups of the parameter table, text routines used when vouchers,
// print formats and electronic documents are built, captions that describe
// an entity on a form, and the fixed classification of seven-character codes.
#include <QString>

class QWidget;

namespace RutinasZebrio {

// The first `largo` characters of the code's FUNCION, trimmed; empty for a blank code.
QString DescripcionCodigoTabla(const QString& familia, const QString& codigo, qint16 largo);
// Code of the first transport; "000" when none.
QString PrimerTransporte();
// Letter of the first currency with a rate row of two zero rates; "P" when none.
QString MonedaSinCotizacion();
QString PrimerEmail(const QString& direcciones);
// Digits of the rate codes whose flag is "1"; always "12" in Paraguay.
QString ListaTasasUsadas(const QString& tasas);
// Groups of four characters joined by a blank.
QString AgrupaDeACuatro(const QString& texto);
// " Estado: " + the state's text, bold, on the state's colours.
void MuestraEstadoCuit(const QString& estado, QWidget* etiqueta);
void MuestraDatosEntidad(QWidget* control, const QString& texto1, const QString& texto2, const QString& texto3,
                         const QString& texto4, const QString& tipoCuit, const QString& cuit);
void MuestraDomicilio(QWidget* control, const QString& texto1, const QString& texto2, const QString& texto3,
                      const QString& provincia, const QString& pais, const QString& distancia);
// Class of the code first + second part in the fixed table, else the default.
QString BuscaCodigoFijo(const QString& primera, const QString& segunda, const QString& defecto);

} // namespace RutinasZebrio
