/*
 * Holds the storage that callers and modal forms share, with the values in force until other code
 * assigns them.
 */
#include "data/Globales.h"

namespace RutinasGenerales {

std::array<QString, 101> AuxiliarAlfa;
std::array<double, 101> AuxiliarNume{};
std::array<float, 101> AuxiliarSimple{};
std::array<int, 101> AuxiliarEntero{};
std::array<QString, 11> AuxiliarCadena;
std::array<qint32, 11> AuxiliarLargo{};
std::array<double, 101> AuxiliarFecha{};
bool Encontrado = false;
QString RespuestaFormulario;
QString ModoConsulta;
QString ModoBusquedaTecla;
QString ComandoMenuGrilla;
QString IdiomaActual;
// FormatoMascara falls back to these same two separators when either is empty.
QString SeparadorDecimal = QStringLiteral(".");
QString SeparadorMiles = QStringLiteral(",");
QString SeparadorLista = QStringLiteral(",");
bool SeguridadActiva = false;
// Thirteen zeros: a branch of 5 digits plus 8.
QString AplicadoVacio = QStringLiteral("0000000000000");
QString SucursalInterna = QStringLiteral("88888");
QString SucursalCero = QStringLiteral("00000");
QString LetraRemitos = QStringLiteral("X");
QString MailErrores;
QString PreguntaMailErrores;
QString MailVentas;

// AuxiliarFecha and Encontrado keep their values, so whoever opens the calendar must set the date
// slot itself.
void LimpiaVectores()
{
    for (auto& s : AuxiliarAlfa) s.clear();
    AuxiliarNume.fill(0);
    AuxiliarSimple.fill(0);
    AuxiliarEntero.fill(0);
    for (auto& s : AuxiliarCadena) s.clear();
    AuxiliarLargo.fill(0);
}

} // namespace RutinasGenerales
