#pragma once
// Tables loaded at the start of work besides the company parameters: the
// voucher-type table and the VAT rates, with the small services that read
// them. They sit low so that every part can look things up in them.
#include <QString>
#include <array>
#include <vector>

namespace RutinasGenerales {

// Voucher types, rows 0 to 90: the name in 30 characters, "| ", the code,
// " | " and three marks ("X" or blank) separated by " | ", ending " |".
extern std::vector<QString> TablaComprobantes;
// Distinct VAT rates of the parameter rows: the rate as written and rounded
// to 2 decimals; CantidadAlicuotas entries are filled, the rest blank and 0.
extern std::array<QString, 51> CodigosAlicuota;
extern std::array<double, 51> Alicuotas;
extern int CantidadAlicuotas;

// Country captions, set by the company parameters load.
extern QString LeyendaProvincia, LeyendaLocalidad, LeyendaIva, LeyendaJurisdiccion, LeyendaCuit,
    LeyendaIIBB, LeyendaPatente;
// The empty customs-dispatch number ("0" x 16).
extern QString CerosDespacho;
// Spreadsheet and word-processor versions of this computer.
extern int VersionExcel, VersionWord;

} // namespace RutinasGenerales

namespace RutinasPelvor {

// Fills the voucher-type table for the company's country.
void CargaTablaComprobantes();

} // namespace RutinasPelvor

namespace RutinasZebrio {

// The six rate captions and rates, the hints and the distinct-rate list.
void CargaTasasIva();
// The rate of a rate number ("1".."6") as text; empty when none.
QString AlicuotaDeTasa(const QString& tasa);
// The effective VAT rate of a VAT amount and a net amount, snapped to a
// configured rate within one point.
double CalculaAlicuotaEfectiva(double iva, double neto);
// A voucher-copies row exists for the pair of codes.
bool ExistenCopiasComprobante(const QString& codigo1, const QString& codigo2);

} // namespace RutinasZebrio
