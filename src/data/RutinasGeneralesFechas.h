#pragma once
// Date conversions and checks. Dates are day numbers counted from
// 30 December 1899 (the fraction being the time); texts are day first.
#include <QString>

namespace RutinasGenerales {

// Day number of year/month/day with roll-over (day 0 is the month before's last).
double SerieFecha(int anio, int mes, int dia);
// The month's last day; months after 12 roll into the next year.
double UltimoDiaMes(int mes, int anio);
int DiasDelMes(int anio, int mes);
// "ENERO" ... "DICIEMBRE"; 13 is "ENERO" (the month after December).
QString NombreMes(int mes);
// 31 December of the current year minus 6.
double FinDeAnioHaceSeisAnios();
// "YYYYMMDD" as "YYYY/MM/DD".
QString FechaConBarras(const QString& aaaammdd);
// A masked date (digits kept), day first with "D", else year first; 0 when empty.
double FechaDeMascara(const QString& texto, const QString& orden);
// "DD/MM/YYYY": True when a real date; warns "Mes Inválido" or
// "Día inválido para el mes especificado" otherwise.
bool ValidaFechaTexto(const QString& texto);
// True when hasta >= desde; else warns.
bool ControlaRangoFechas(double desde, double hasta);
// True when both dates are set and the due date is not before the issue date.
bool ControlaFechasEmisionVencimiento(double emision, double vencimiento);

} // namespace RutinasGenerales

namespace RutinasQuimel {

// Day-first "DDMMYYYY" or "DDMMYY" into the target format ("YYYYMMDD",
// "YYMMDD", "DDMMYY", "DD/MM/YYYY", "DD/MM/YY", "MM/DD/YYYY"; anything
// else gives the eight digits). Two-digit years up to "50" are 20xx.
QString ConvierteFecha(const QString& fecha, const QString& formato);
// Day-first date as YY + sep + MM + sep + DD; `separado` non-empty means the
// input carries separators ("DD/MM/YY" or "DD/MM/YYYY").
QString FormateaFecha(const QString& fecha, const QString& separado, const QString& separador);
// "DDMMYYYY"/"DDMMYY" digits with "_" for missing ones: True when not a real date.
bool FechaInvalida(const QString& fecha);
// A masked date box: its raw digits and its displayed text. True when
// invalid, after the "Fecha Inválida" warning. An empty box is valid.
bool ValidaFechaMascara(const QString& digitosCrudos, const QString& textoMostrado);
// The date moved forward by n working days (Saturdays and Sundays skipped).
double SumaDiasHabiles(double fecha, int dias);

} // namespace RutinasQuimel
