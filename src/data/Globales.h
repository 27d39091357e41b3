#pragma once
// Hand-over areas between a caller and a modal form, and the other shared
// globals of the common routines.
#include <QString>
#include <array>

namespace RutinasGenerales {

extern std::array<QString, 101> AuxiliarAlfa;   // texts of up to 200 characters; 0 = mode in, choice out
extern std::array<double, 101> AuxiliarNume;
extern std::array<float, 101> AuxiliarSimple;
extern std::array<int, 101> AuxiliarEntero;
extern std::array<QString, 11> AuxiliarCadena;
extern std::array<qint32, 11> AuxiliarLargo;
extern std::array<double, 101> AuxiliarFecha;    // OLE dates
extern bool Encontrado;
extern QString RespuestaFormulario;
extern QString ModoConsulta;
extern QString ModoBusquedaTecla;
extern QString ComandoMenuGrilla;
extern QString IdiomaActual;
extern QString SeparadorDecimal;
extern QString SeparadorMiles;
extern QString SeparadorLista;   // ",", or ";" when the decimal separator is ","
// Security switch of the run: written only by the security switch at start-up.
extern bool SeguridadActiva;
// Error-mail settings, read at the start of work: the address of error
// reports ("NULL" in any case: none), the question asked first, the sales address.
extern QString MailErrores;
extern QString PreguntaMailErrores;
extern QString MailVentas;

// Texts derived from the branch length by the company parameters load
// (Argentine defaults until then): the applied-to number of no voucher, the
// branch of internal vouchers, the zero branch, and the delivery-note letter.
extern QString AplicadoVacio;     // "0" x (LongitudSucursal + 8)
extern QString SucursalInterna;   // "8" x LongitudSucursal
extern QString SucursalCero;      // "0" x LongitudSucursal
extern QString LetraRemitos;      // "R" or "X"

// Clears the hand-over areas: texts to empty, numbers to 0.
void LimpiaVectores();

} // namespace RutinasGenerales
