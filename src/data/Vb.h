#pragma once
// The original's string and date primitives with their 1-based semantics,
// so that routines can be written as the rules state them.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace Vb {

// Mid(s, start[, length]); start is 1-based; out-of-range gives "".
QString Mid(const QString& s, int inicio, int largo = -1);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
// InStr([start,] s, find): 1-based position, 0 when absent.
int InStr(const QString& s, const QString& buscado);
int InStr(int inicio, const QString& s, const QString& buscado);
int InStrRev(const QString& s, const QString& buscado);
inline int Len(const QString& s) { return s.size(); }
// Trim removes spaces only (as the original); Qt's trimmed() removes all blanks.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
inline QString UCase(const QString& s) { return s.toUpper(); }
inline QString LCase(const QString& s) { return s.toLower(); }
QString Space(int n);
QString String(int n, QChar c);
// Val: leading number of the text ("12abc" = 12, "" = 0, "1.5" = 1.5).
double Val(const QString& s);
// The rounded value as an int; siNo when it is no number an int can hold
// (1e20, infinity): outside text never overflows a conversion.
int EnteroAcotado(double valor, int siNo = 0);
// IsNumeric: a number in the text, allowing sign, decimals and blanks around.
bool IsNumeric(const QString& s);
// Pads or cuts to exactly n characters (fixed-width fields).
QString Fijo(const QString& s, int n);

// OLE dates: days since 30 December 1899, the fraction being the time.
double FechaOle(const QDate& d);
double FechaOle(const QDateTime& dt);
QDate DesdeOle(double dias);
QDateTime DesdeOleHora(double dias);
double Hoy();   // today's date, no time
double Ahora(); // now, with time

} // namespace Vb
