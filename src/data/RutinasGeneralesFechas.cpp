/*
 * Converts and checks dates in two forms, day numbers and day-first texts. The number routines
 * rest on SerieFecha and its roll-over, and the RutinasQuimel checks and conversions widen short
 * years through ExpandeSiglo. No state is kept between calls. The return senses differ:
 * ValidaFechaTexto and the two range checks give true for good dates, while FechaInvalida and
 * ValidaFechaMascara give true for bad ones.
 */
#include "data/RutinasGeneralesFechas.h"

#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <cmath>

namespace {

bool Bisiesto(int anio) { return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0; }

// A month outside 1 to 12 falls into the default and gives 31, so callers check the month first.
int UltimoDia(int anio, int mes)
{
    switch (mes) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return Bisiesto(anio) ? 29 : 28;
    default: return 31;
    }
}

// Accepts ASCII digits only and refuses an empty text, so a missing part of a date does not pass
// as 0.
bool SoloDigitos(const QString& t)
{
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !t.isEmpty();
}

// The raw text of an untouched date box. ExpandeSiglo must leave it out, or it would write a
// century into it ("____19__") and the box would no longer look empty.
const QString kVacia = QStringLiteral("________");

// A six-digit day-first date gets its century: "20" up to year "50", else "19".
QString ExpandeSiglo(const QString& f)
{
    // "150324" and "150324__" both become "15032024", and "150375" becomes "15031975". With the
    // year missing, "1503____" turns into "150319__", whose remaining "_" lets FechaInvalida
    // refuse it.
    if ((f.size() == 6 || Vb::Mid(f, 7, 2) == QStringLiteral("__")) && f != kVacia) {
        const QString yy = Vb::Mid(f, 5, 2);
        const QString siglo = yy.compare(QStringLiteral("50")) <= 0 ? QStringLiteral("20") : QStringLiteral("19");
        return Vb::Left(f, 4) + siglo + yy;
    }
    return f;
}

void Aviso(const QString& texto, const QString& titulo)
{
    Interfaz::MsgBox(texto, Interfaz::vbExclamation, titulo);
    Interfaz::DoEvents();
}

} // namespace

namespace RutinasGenerales {

double SerieFecha(int anio, int mes, int dia)
{
    // Months roll into years first, then days into months, as the calendar routine does.
    int m0 = mes - 1;
    // Integer division cuts toward zero, so months below 1 need their own branch. Month 0 gives m0
    // = -1, takes 12 / 12 = 1 from the year and becomes index 11, December of the year before.
    anio += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    const QDate base(anio, m0 + 1, 1);
    if (!base.isValid()) return 0.0;
    return Vb::FechaOle(base.addDays(dia - 1));
}

// Day 0 of the following month: for December 2023 it is month 13, which rolls to 1 January 2024,
// less one day, 31 December 2023.
double UltimoDiaMes(int mes, int anio) { return SerieFecha(anio, mes + 1, 0); }

int DiasDelMes(int anio, int mes)
{
    const QDate d = Vb::DesdeOle(UltimoDiaMes(mes, anio));
    return d.day();
}

QString NombreMes(int mes)
{
    static const char* const nombres[] = {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO",
                                          "AGOSTO", "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    if (mes == 13) mes = 1;
    if (mes < 1 || mes > 12) return {};
    return QString::fromLatin1(nombres[mes - 1]);
}

double FinDeAnioHaceSeisAnios() { return SerieFecha(QDate::currentDate().year() - 6, 12, 31); }

QString FechaConBarras(const QString& f)
{
    return Vb::Left(f, 4) + QLatin1Char('/') + Vb::Mid(f, 5, 2) + QLatin1Char('/') + Vb::Mid(f, 7);
}

// Drops everything but digits. Eight digits carry a four-digit year; any other length is read as
// having a two-digit one.
double FechaDeMascara(const QString& texto, const QString& orden)
{
    QString d;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    if (d.isEmpty()) return 0.0;
    const bool ocho = d.size() == 8;
    int dia, mes, anio;
    if (orden == QStringLiteral("D")) {
        dia = Vb::Left(d, 2).toInt();
        mes = Vb::Mid(d, 3, 2).toInt();
        anio = Vb::Right(d, ocho ? 4 : 2).toInt();
    } else {
        anio = Vb::Left(d, ocho ? 4 : 2).toInt();
        mes = Vb::Mid(d, ocho ? 5 : 3, 2).toInt();
        dia = Vb::Right(d, 2).toInt();
    }
    // The century turns at 30 here, not after 50 as in ExpandeSiglo: "45" is 1945 here and 2045
    // there.
    if (!ocho) anio += anio < 30 ? 2000 : 1900;
    // Day and month are not checked, they roll over: "31022024" read day first gives 2 March 2024.
    return SerieFecha(anio, mes, dia);
}

// A text shorter than ten characters is refused without a warning; the messages appear only for a
// full text with a wrong month or day. The separators themselves are not looked at.
bool ValidaFechaTexto(const QString& texto)
{
    if (texto.size() <= 9) return false;
    const int dia = Vb::EnteroAcotado(std::trunc(Vb::Val(Vb::Left(texto, 2))), 0);
    const int mes = Vb::EnteroAcotado(std::trunc(Vb::Val(Vb::Mid(texto, 4, 2))), 0);
    const int anio = Vb::EnteroAcotado(std::trunc(Vb::Val(Vb::Right(texto, 4))), 0);
    // Month and day 0 are refused too: they name no date.
    if (mes < 1 || mes > 12) {
        Aviso(QStringLiteral("Mes Inválido"), QStringLiteral("Control de Fecha"));
        return false;
    }
    if (dia < 1 || dia > UltimoDia(anio, mes)) {
        Aviso(QStringLiteral("Día inválido para el mes especificado"), QStringLiteral("Control de Fecha"));
        return false;
    }
    return true;
}

bool ControlaRangoFechas(double desde, double hasta)
{
    if (hasta < desde) {
        Aviso(QStringLiteral("La Fecha Hasta es Menor a la Desde."), QStringLiteral("Control de Fechas"));
        return false;
    }
    return true;
}

bool ControlaFechasEmisionVencimiento(double emision, double vencimiento)
{
    const QString titulo = QStringLiteral("Control de Fechas");
    // An empty date has number 0, so it is refused here before the two dates are compared. Equal
    // dates pass.
    if (emision <= 0) {
        Aviso(QStringLiteral("Fecha de Emisión Errónea"), titulo);
        return false;
    }
    if (vencimiento <= 0) {
        Aviso(QStringLiteral("Fecha de Vencimiento Errónea"), titulo);
        return false;
    }
    if (vencimiento < emision) {
        Aviso(QStringLiteral("La Fecha de Vencimiento es Menor a la de Emisión."), titulo);
        return false;
    }
    return true;
}

} // namespace RutinasGenerales

namespace RutinasQuimel {

// "150324" with "YYYYMMDD" gives "20240315". The format is compared in upper case, so its letter
// case does not matter.
QString ConvierteFecha(const QString& fecha, const QString& formato)
{
    const QString f = ExpandeSiglo(fecha);
    const QString dd = Vb::Left(f, 2), mm = Vb::Mid(f, 3, 2), aaaa = Vb::Mid(f, 5, 4), aa = Vb::Mid(f, 7, 2);
    const QString fmt = formato.toUpper();
    if (fmt == QStringLiteral("YYYYMMDD")) return aaaa + mm + dd;
    if (fmt == QStringLiteral("YYMMDD")) return aa + mm + dd;
    if (fmt == QStringLiteral("DDMMYY")) return dd + mm + aa;
    if (fmt == QStringLiteral("DD/MM/YYYY")) return dd + QLatin1Char('/') + mm + QLatin1Char('/') + aaaa;
    if (fmt == QStringLiteral("DD/MM/YY")) return dd + QLatin1Char('/') + mm + QLatin1Char('/') + aa;
    if (fmt == QStringLiteral("MM/DD/YYYY")) return mm + QLatin1Char('/') + dd + QLatin1Char('/') + aaaa;
    return f;
}

QString FormateaFecha(const QString& fecha, const QString& separado, const QString& separador)
{
    QString f = fecha;
    // Removing the unfilled end of a year first lets the length tell two-digit from four-digit
    // years: "15/03/24__" shrinks to 8 characters and "15/03/2024" keeps 10; both give "24" as the
    // year.
    if (f.endsWith(QStringLiteral("__"))) f.chop(2);
    QString dd, mm, aa;
    if (!separado.isEmpty()) {
        dd = Vb::Mid(f, 1, 2);
        mm = Vb::Mid(f, 4, 2);
        aa = f.size() == 8 ? Vb::Mid(f, 7, 2) : Vb::Mid(f, 9, 2);
    } else {
        dd = Vb::Mid(f, 1, 2);
        mm = Vb::Mid(f, 3, 2);
        aa = f.size() == 6 ? Vb::Mid(f, 5, 2) : Vb::Mid(f, 7, 2);
    }
    return aa + separador + mm + separador + dd;
}

bool FechaInvalida(const QString& fecha)
{
    // Only underscores mean an untouched box, which is valid. A text of length zero goes on and
    // ends up invalid.
    if (!fecha.isEmpty() && fecha.count(QLatin1Char('_')) == fecha.size()) return false; // an empty box
    const QString f = ExpandeSiglo(fecha);
    if (f.contains(QLatin1Char('_'))) return true;
    const QString sd = Vb::Mid(f, 1, 2), sm = Vb::Mid(f, 3, 2), sa = Vb::Mid(f, 5, 4);
    if (!SoloDigitos(sd) || !SoloDigitos(sm) || sa.size() != 4 || !SoloDigitos(sa)) return true;
    const int dia = sd.toInt(), mes = sm.toInt(), anio = sa.toInt();
    if (mes < 1 || mes > 12) return true;
    // Full leap-year rule: 29 February 2100 does not exist.
    return dia < 1 || dia > UltimoDia(anio, mes);
}

bool ValidaFechaMascara(const QString& digitosCrudos, const QString& textoMostrado)
{
    if (digitosCrudos == kVacia) return false;
    QString d = digitosCrudos;
    // The raw digits have gaps, so the date is rebuilt from the shown text: "15/03/24__" gives
    // "150324__", which FechaInvalida then widens.
    if (d.contains(QLatin1Char('_')))
        d = Vb::Mid(textoMostrado, 1, 2) + Vb::Mid(textoMostrado, 4, 2) + Vb::Right(textoMostrado, 4);
    if (!FechaInvalida(d)) return false;
    Interfaz::MsgBox(QStringLiteral("Fecha Inválida"), Interfaz::vbExclamation, QStringLiteral("Control de Fecha"));
    return true;
}

// One working day after a Friday is Monday. A count of 0 or less returns the date unchanged, even
// on a weekend. Holidays are not considered, and the time fraction is kept.
double SumaDiasHabiles(double fecha, int dias)
{
    double f = fecha;
    for (int i = 0; i < dias; ++i) {
        f += 1;
        while (Vb::DesdeOle(f).dayOfWeek() >= 6) f += 1;
    }
    return f;
}

} // namespace RutinasQuimel
