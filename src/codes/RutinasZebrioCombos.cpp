/*
 * Turns rows of TABLAS into the entries of combos and check lists. CargaCombo reads one table in
 * key order into a single reused Fila, drops what FiltroGeneral marks as no entry, applies the
 * condition Propositos holds for the purpose, and hands the survivors to the control in one call.
 * What follows depends on whether the control holds any item: the first is selected, a placeholder
 * is added, or a message may appear. The branch loader sets widths and goes through CargaCombo,
 * while the other combos take fixed or separately loaded lists. The company's country steers
 * several of these choices.
 */
#include "codes/RutinasZebrioCombos.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasZebrioTablas.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

namespace {

// Part of a text by 1-based position; empty past its end (no copy).
QStringView Parte(const QString& t, int inicio, int largo)
{
    // The length is cut to what the text still holds: in a text of 5, start 4 and length 10 give
    // characters 4 and 5. The view points into t, so t must stay alive and unchanged while the
    // view is used.
    if (inicio < 1 || largo <= 0 || inicio > t.size()) return {};
    return QStringView(t).mid(inicio - 1, std::min<qsizetype>(largo, t.size() - inicio + 1));
}
// Spaces removed at both ends (only spaces, as the fixed-position rows use).
QStringView Recorta(QStringView s)
{
    // Other white space, such as tabs, stays. In a text of blanks alone the first loop runs a up
    // to b and the result is empty.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' ')) ++a;
    while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}

// One source row as the purpose conditions see it.
struct Fila {
    QString clave;    // CLAVE as stored
    // Set once per load from largoCodigo, a negative length counting as 0. C pads by it, and
    // NSCERO and ULIS use it to find the end of the code.
    int relleno = 0;  // the code-length blanks that follow the key (the code length)
    QString funcion;  // FUNCION as stored: a position past its end is empty
    QString codigo;   // the code as cut
    // K and E are views into funcion and go stale once it is assigned again, so both must be cut
    // anew for each row.
    QStringView K;    // FUNCION 16-17 (voucher kind)
    QStringView E;    // FUNCION 22 (stock letter)
    // A refused row leaves this as it was, so the comparison is with the last row shown, not the
    // last row read.
    QString anterior; // code of the last row kept (SEL, FMdl)
    QString ext;      // key text wanted by EXT
    // The purpose after an EXT purpose has lost its tail. IC, IP and IA read its last letter, and
    // the rule for table 03 compares it with GIRK.
    QString proposito;

    // Past the end of FUNCION this gives an empty view, not a blank. Blanco tells the two apart,
    // Vacio does not.
    QStringView P(int n) const { return Parte(funcion, n, 1); }
    // Both ends count: P(16, 17) takes two characters.
    QStringView P(int n, int m) const { return Parte(funcion, n, m - n + 1); }
    // Key positions, counting the blanks that pad it.
    QString C(int n, int m) const
    {
        // A key may be stored without its trailing blanks, so they are put back up to relleno
        // places past its end. With the key "SI07112" (7 long) and relleno 4, C(6, 9) reads "12"
        // and returns "12  "; C(12) lies beyond 7 + 4 and returns an empty text.
        QString r = Parte(clave, n, m - n + 1).toString();
        const int hasta = std::min(m, int(clave.size()) + relleno);
        if (hasta >= n && r.size() < hasta - n + 1) r += QString(hasta - n + 1 - r.size(), QLatin1Char(' '));
        return r;
    }
    QString C(int n) const { return C(n, n); }
};

// "occurs in": a substring test; the empty text occurs everywhere.
bool En(QStringView valor, const char* texto) { return valor.isEmpty() || QLatin1String(texto).contains(valor); }
// The same test as En against a text known only at run time; FAC and FACM use it with the form's
// answer.
bool EnTexto(QStringView valor, const QString& texto) { return valor.isEmpty() || texto.contains(valor); }
// True for exactly one space. An empty view, from a row that ends before the position, is not
// blank here, so conditions with Blanco refuse such a row and those with !Blanco let it through.
bool Blanco(QStringView s) { return s == QLatin1String(" "); }
// True for an empty view as well as for spaces, unlike Blanco.
bool Vacio(QStringView s) { return Recorta(s).isEmpty(); }
// Whole-text comparison, in contrast to the substring test of En. An empty view matches only if
// the list holds "".
bool Es(QStringView s, std::initializer_list<const char*> valores)
{
    for (const char* v : valores)
        if (s == QLatin1String(v)) return true;
    return false;
}
// Gives 0 for anything but a single digit, so a blank or missing position fails the ">= 2" of
// NCASC and NDASC.
int NumeroEn(QStringView c) { return c.size() == 1 && c[0].isDigit() ? c[0].digitValue() : 0; }

using Condicion = bool (*)(const Fila&);

// The slashes keep a pair from matching across two neighbours: without them "FCNC" would contain
// "CN".
const char* const kComprobantesCM = "FC/NC/ND/RC/DC/TQ/FR/RR/FO/CJ/DJ";
// The same codes as kComprobantesCM with ND and NC swapped. The order has no effect on a substring
// test.
const char* const kComprobantesCTC = "FC/ND/NC/RC/DC/TQ/FR/RR/FO/CJ/DJ";

// Shared by TB (lado "C") and TP (lado "P"): the side stands at 16, and both want "C" at 18, BD or
// CH at 46-47 and 1 or 2 at 51.
bool FiltroTB(const Fila& f, const char* lado)
{
    return Recorta(f.P(16)) == QLatin1String(lado) && Recorta(f.P(18)) == QLatin1String("C")
        && Es(Recorta(f.P(46, 47)), {"BD", "CH"}) && Es(f.P(51), {"1", "2"});
}
// Positions 21 and 22 must hold real spaces, so a FUNCION shorter than 22 is refused. NCASC and
// NDASC add a digit test at 19; NCASP and NDASP use this as it is.
bool FiltroAscendente(const Fila& f, const char* tipos)
{
    return En(f.K, tipos) && Blanco(f.E) && Blanco(f.P(21)) && f.P(26) != QLatin1String("S");
}
// Compares key positions 6-7, padding blanks included, with four codes from the company's
// parameters. NCREC uses it to leave those codes out of its credit notes.
bool DistintoDeCambio(const Fila& f)
{
    const auto& p = Types::ParametrosEmpresa;
    const QString c = f.C(6, 7);
    return c != p.CodigoDifCambioNC && c != p.CodigoDifCambioND && c != p.CodigoDG07p41 && c != p.CodigoDG07p43;
}

// Every purpose and the condition a row must meet to be kept. A purpose not
// listed keeps every row.
const QHash<QString, Condicion>& Propositos()
{
    // Built on the first call and kept for the life of the program. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointer Condicion; a condition needing
    // more data must find it in Fila or in global state.
    static const QHash<QString, Condicion> tabla = [] {
        QHash<QString, Condicion> t;
        // Registers one condition under several names. An insert under a name already present
        // replaces the earlier condition, so a new purpose needs a name of its own. Lookup is by
        // exact text, case included ("FMdl").
        auto uno = [&t](std::initializer_list<const char*> nombres, Condicion c) {
            for (const char* n : nombres) t.insert(QString::fromLatin1(n), c);
        };
        uno({"FF"}, [](const Fila& f) { return Es(f.K, {"FF", "FN"}) && Blanco(f.E); });
        uno({"P"}, [](const Fila& f) { return En(f.K, "FP/CP/DP/OP/DA/RF/FD") && !Blanco(f.E); });
        // Wider than P in two ways: FF and FN are added, and the stock letter at 22 is not looked
        // at. PMN below drops FF and FN again.
        uno({"PM"}, [](const Fila& f) { return En(f.K, "FP/CP/DP/OP/DA/RF/FF/FD/FN"); });
        uno({"PMN"}, [](const Fila& f) { return En(f.K, "FP/CP/DP/OP/DA/RF/FD"); });
        // The kinds of PM, narrowed to rows with an S at 26 or at 65. SC does the same with the
        // list of CM.
        uno({"SP"}, [](const Fila& f) {
            return En(f.K, "FP/CP/DP/OP/DA/RF/FF/FD/FN") && (f.P(26) == QLatin1String("S") || f.P(65) == QLatin1String("S"));
        });
        uno({"ABMP"}, [](const Fila& f) { return En(f.K, "FP/RF/"); });
        uno({"ABMRET"}, [](const Fila& f) { return En(f.K, "OP/"); });
        uno({"ABMRETC"}, [](const Fila& f) { return En(f.K, "FP/CP/DP/"); });
        uno({"ABMRETCCOP"}, [](const Fila& f) { return En(f.K, "FP/CP/DP/OP/RF/"); });
        uno({"CS"}, [](const Fila& f) { return En(f.K, "FC/FO/FR") && Blanco(f.E); });
        uno({"CF"}, [](const Fila& f) { return En(f.K, "FC/TQ/FO/FR"); });
        uno({"CM"}, [](const Fila& f) { return En(f.K, kComprobantesCM); });
        uno({"SC"}, [](const Fila& f) {
            return En(f.K, kComprobantesCM) && (f.P(26) == QLatin1String("S") || f.P(65) == QLatin1String("S"));
        });
        // One condition for three purposes: the last letter of the purpose is the one wanted at
        // key position 6, so IC keeps keys with C there, IP those with P and IA those with A.
        uno({"IC", "IP", "IA"}, [](const Fila& f) { return f.C(6) == f.proposito.right(1); });
        uno({"NCSIC"}, [](const Fila& f) { return En(f.K, "NC/") && Blanco(f.E); });
        uno({"NCSICI"}, [](const Fila& f) { return En(f.K, "NC/") && Blanco(f.E) && !Blanco(f.P(21)); });
        uno({"NCREC"}, [](const Fila& f) { return En(f.K, "NC/") && Blanco(f.E) && DistintoDeCambio(f); });
        uno({"NDSIC"}, [](const Fila& f) { return En(f.K, "ND/") && Blanco(f.E); });
        uno({"NDSICI"}, [](const Fila& f) { return En(f.K, "ND/") && Blanco(f.E) && !Blanco(f.P(21)); });
        uno({"NCSIP"}, [](const Fila& f) { return En(f.K, "CP/") && Blanco(f.E); });
        uno({"NDSIP"}, [](const Fila& f) { return En(f.K, "DP/") && Blanco(f.E); });
        uno({"VME"}, [](const Fila& f) { return En(f.K, "VM/") && f.E == QLatin1String("E"); });
        uno({"VMS"}, [](const Fila& f) { return En(f.K, "VM/") && f.E == QLatin1String("S"); });
        uno({"VMES"}, [](const Fila& f) { return En(f.K, "VM/") && Es(f.E, {"E", "S"}); });
        // K is compared whole here, so a row without a kind is refused. The En on E accepts S or a
        // missing position, but not a blank.
        uno({"VPS"}, [](const Fila& f) { return f.K == QLatin1String("VP") && En(f.E, "S"); });
        uno({"VPES"}, [](const Fila& f) { return f.K == QLatin1String("VP") && En(f.E, "ES"); });
        uno({"VPT"}, [](const Fila& f) { return f.K == QLatin1String("VP") && En(f.E, "T"); });
        uno({"ART"}, [](const Fila& f) { return En(f.K, "VM/VP/AI/RE/FP/CP/") && En(f.E, "EST"); });
        uno({"OC"}, [](const Fila& f) { return En(f.K, "FP/") && En(f.E, "E"); });
        uno({"AIE"}, [](const Fila& f) { return En(f.K, "AI/") && f.E == QLatin1String("E"); });
        uno({"AIS"}, [](const Fila& f) { return En(f.K, "AI/") && f.E == QLatin1String("S"); });
        uno({"LMSTOCK"}, [](const Fila& f) { return En(f.E, "EST"); });
        uno({"TRANSFSTOCK"}, [](const Fila& f) { return En(f.E, "T"); });
        // The kind must occur in the form's answer in either case; RP is then excused from the
        // stock letter test.
        uno({"FAC"}, [](const Fila& f) {
            return EnTexto(f.K, RutinasGenerales::RespuestaFormulario) && (f.K == QLatin1String("RP") || En(f.E, "ES"));
        });
        // Unlike FAC, RP gets no exception here, and an S at 39 or at 40 refuses the row.
        uno({"FACM"}, [](const Fila& f) {
            return EnTexto(f.K, RutinasGenerales::RespuestaFormulario) && En(f.E, "ES")
                && f.P(39) != QLatin1String("S") && f.P(40) != QLatin1String("S");
        });
        uno({"FACFIS"}, [](const Fila& f) { return En(f.K, "FC/TQ/") && En(f.E, "S"); });
        uno({"FACFISNC"}, [](const Fila& f) { return En(f.K, "FC/TQ/NC/") && En(f.E, "ES"); });
        uno({"FACTIK"}, [](const Fila& f) { return En(f.K, "FC/TQ/FR/") && Blanco(f.E); });
        uno({"MOV"}, [](const Fila& f) { return En(f.K, "OP/CP/DP/FP/BD/CF/DF/RF/FC/ND/NC/RC/RR/TQ/FR/CJ/DJ"); });
        uno({"CTC"}, [](const Fila& f) { return En(f.K, kComprobantesCTC); });
        uno({"CTCN"}, [](const Fila& f) { return En(f.K, kComprobantesCTC) && Blanco(f.E); });
        // Keeps the first row of each run with the same key positions 6-7. This relies on the
        // ORDER BY CLAVE of the query: codes 01, 01, 02 keep the first 01 and the 02, while an
        // unordered read could show a code twice.
        uno({"SEL"}, [](const Fila& f) { return f.C(6, 7) != f.anterior; });
        // As SEL, but a run is told by three key positions, 6-8.
        uno({"FMdl"}, [](const Fila& f) { return f.C(6, 8) != f.anterior; });
        uno({"RC"}, [](const Fila& f) { return En(f.K, "RC"); });
        // Twelve key positions are compared as they stand, so the text after EXT must carry the
        // same blanks as the padded key.
        uno({"EXT"}, [](const Fila& f) { return f.C(6, 17) == f.ext; });
        uno({"REM"}, [](const Fila& f) { return En(f.K, "RE/RP") && f.E == QLatin1String("S"); });
        // Position 39 must hold an N; a blank or missing one does not pass. PEDNC adds credit
        // notes with E at 22 under the same rule.
        uno({"PED"}, [](const Fila& f) {
            return Es(f.K, {"FC", "ND", "FR"}) && f.E == QLatin1String("S") && f.P(39) == QLatin1String("N");
        });
        uno({"PEDNC"}, [](const Fila& f) {
            return ((Es(f.K, {"FC", "ND", "FR"}) && f.E == QLatin1String("S"))
                    || (f.K == QLatin1String("NC") && f.E == QLatin1String("E")))
                && f.P(39) == QLatin1String("N");
        });
        // AC, AP and AS differ in the letters they take at 50 and share the need for some text at
        // 51-52.
        uno({"AC"}, [](const Fila& f) { return Es(f.P(50), {"V", "Q"}) && !Vacio(f.P(51, 52)); });
        uno({"AP"}, [](const Fila& f) { return Es(f.P(50), {"P", "O"}) && !Vacio(f.P(51, 52)); });
        uno({"AS"}, [](const Fila& f) { return f.P(50) == QLatin1String("S") && !Vacio(f.P(51, 52)); });
        uno({"DC"}, [](const Fila& f) { return En(f.K, "DC/"); });
        // Text in either of the two ranges is enough.
        uno({"BANCOP"}, [](const Fila& f) { return !Vacio(f.P(32, 43)) || !Vacio(f.P(50, 61)); });
        uno({"LITEMS"}, [](const Fila& f) { return En(f.K, "FC/NC/ND/TQ/FO/RE/RP/DR/FR/CJ/DJ/") && En(f.E, "ES"); });
        // Refuses only an explicit N, so a blank or a FUNCION that ends before 22 is kept. DREC,
        // DCPR and DFAC do the same at 23, 24 and 25, and UMOV, UREC, UCPR and UFAC at 32 to 35.
        uno({"DMOV"}, [](const Fila& f) { return f.P(22) != QLatin1String("N"); });
        uno({"DREC"}, [](const Fila& f) { return f.P(23) != QLatin1String("N"); });
        uno({"DCPR"}, [](const Fila& f) { return f.P(24) != QLatin1String("N"); });
        uno({"DFAC"}, [](const Fila& f) { return f.P(25) != QLatin1String("N"); });
        // The "" in the list lets rows with nothing at 81-82 count as BN. Code 000 is left out,
        // and text is required at 32-43; BN below drops that last demand.
        uno({"BP"}, [](const Fila& f) {
            return Es(Recorta(f.P(81, 82)), {"BN", ""}) && !Vacio(f.P(32, 43)) && f.C(6, 8) != QLatin1String("000");
        });
        uno({"BN"}, [](const Fila& f) { return Es(Recorta(f.P(81, 82)), {"BN", ""}) && f.C(6, 8) != QLatin1String("000"); });
        uno({"TB"}, [](const Fila& f) { return FiltroTB(f, "C"); });
        uno({"TP"}, [](const Fila& f) { return FiltroTB(f, "P"); });
        uno({"RET"}, [](const Fila& f) { return En(f.K, "RE") && En(f.E, "T"); });
        uno({"FI"}, [](const Fila& f) { return f.C(6) == QLatin1String("A"); });
        uno({"FE"}, [](const Fila& f) { return f.C(6) == QLatin1String("E"); });
        // A row with nothing at 38 belongs to both V and C, so it appears under either purpose.
        uno({"V"}, [](const Fila& f) { return f.P(38) == QLatin1String("V") || Vacio(f.P(38)); });
        uno({"C"}, [](const Fila& f) { return f.P(38) == QLatin1String("C") || Vacio(f.P(38)); });
        uno({"ROI"}, [](const Fila& f) { return En(f.K, "VM/FP/") && f.E == QLatin1String("E"); });
        uno({"ROIP"}, [](const Fila& f) { return En(f.K, "VM/FP/CP") && Es(f.E, {"E", "S"}); });
        // Drops the row whose code is all zeros over the full width: with relleno 3, key positions
        // 6-8 are compared with "000". A key "0" padded to "0  " differs and stays.
        uno({"NSCERO"}, [](const Fila& f) { return f.C(6, 5 + f.relleno) != QString(f.relleno, QLatin1Char('0')); });
        uno({"NFE"}, [](const Fila& f) { return f.P(35) != QLatin1String("S") && f.P(36) != QLatin1String("S"); });
        uno({"NFEX"}, [](const Fila& f) { return f.P(36) != QLatin1String("S"); });
        uno({"SFEA"}, [](const Fila& f) { return f.P(35) == QLatin1String("S"); });
        uno({"SFEX"}, [](const Fila& f) { return f.P(36) == QLatin1String("S"); });
        uno({"SFE"}, [](const Fila& f) { return f.P(35) == QLatin1String("S") || f.P(36) == QLatin1String("S"); });
        uno({"SFECNT"}, [](const Fila& f) { return f.P(37) == QLatin1String("S"); });
        uno({"FS"}, [](const Fila& f) { return En(f.K, "FC/FO/FR") && Blanco(f.E) && f.P(40) != QLatin1String("S"); });
        uno({"NCASC"}, [](const Fila& f) { return FiltroAscendente(f, "NC/") && NumeroEn(f.P(19)) >= 2; });
        uno({"NDASC"}, [](const Fila& f) { return FiltroAscendente(f, "ND/") && NumeroEn(f.P(19)) >= 2; });
        uno({"NCASP"}, [](const Fila& f) { return FiltroAscendente(f, "CP/"); });
        uno({"NDASP"}, [](const Fila& f) { return FiltroAscendente(f, "DP/"); });
        uno({"UMOV"}, [](const Fila& f) { return f.P(32) != QLatin1String("N"); });
        uno({"UREC"}, [](const Fila& f) { return f.P(33) != QLatin1String("N"); });
        uno({"UCPR"}, [](const Fila& f) { return f.P(34) != QLatin1String("N"); });
        uno({"UFAC"}, [](const Fila& f) { return f.P(35) != QLatin1String("N"); });
        // Drops a row whose whole code is blank; the last position is 5 + relleno because the code
        // starts at 6.
        uno({"ULIS"}, [](const Fila& f) { return !Vacio(f.C(6, 5 + f.relleno)); });
        uno({"RCOPFF"}, [](const Fila& f) { return En(f.K, "RC/RR/OP/FC/TQ/FO/NC/ND/FF/FN"); });
        uno({"00"}, [](const Fila& f) { return f.C(6, 7) != QLatin1String("00"); });
        uno({"TF"}, [](const Fila& f) { return f.P(31, 32) == QLatin1String("TF"); });
        // LPP and LPD split the table in two by the H at 40, so a row falls under exactly one of
        // them.
        uno({"LPP"}, [](const Fila& f) { return f.P(40) != QLatin1String("H"); });
        uno({"LPD"}, [](const Fila& f) { return f.P(40) == QLatin1String("H"); });
        uno({"CJSIC"}, [](const Fila& f) { return En(f.K, "CJ/") && Blanco(f.E); });
        uno({"DJSIC"}, [](const Fila& f) { return En(f.K, "DJ/") && Blanco(f.E); });
        // The text at 76-77 is demanded only where the country is " "; for any other country the
        // second half is true and all rows pass.
        uno({"PRIIBB"}, [](const Fila& f) {
            return !Vacio(f.P(76, 77)) || Types::ParametrosEmpresa.Pais != QLatin1String(" ");
        });
        uno({"BNDC"}, [](const Fila& f) { return Es(Recorta(f.P(81, 82)), {"BN", "DC", ""}); });
        // Rows with nothing at 81-82 pass here and under BNDC too, so the two purposes overlap.
        uno({"TR"}, [](const Fila& f) { return !Es(Recorta(f.P(81, 82)), {"BN", "DC"}); });
        uno({"INFC"}, [](const Fila& f) { return En(f.K, "FC/") && Blanco(f.E); });
        uno({"INND"}, [](const Fila& f) { return En(f.K, "ND/") && Blanco(f.E); });
        uno({"INNC"}, [](const Fila& f) { return En(f.K, "NC/") && Blanco(f.E); });
        return t;
    }();
    return tabla;
}

// Which of the tables with rows that are not entries a load reads (sub-rows,
// provinces of a special purpose): worked out once, not per row.
enum class TablaFiltrada { Ninguna, T12, T07, T49, T19, T22o23, TRE, T57, T03 };

// Turns the table name into an enumerator once per load, which spares FiltroGeneral a string
// comparison for each row.
TablaFiltrada Filtrada(const QString& tabla)
{
    // Tables 22 and 23 share one enumerator because their sub-rows are told by the same key
    // position. A table not listed has no rule of its own in FiltroGeneral.
    static const std::pair<const char*, TablaFiltrada> tablas[] = {
        {"12", TablaFiltrada::T12}, {"07", TablaFiltrada::T07}, {"49", TablaFiltrada::T49},
        {"19", TablaFiltrada::T19}, {"22", TablaFiltrada::T22o23}, {"23", TablaFiltrada::T22o23},
        {"RE", TablaFiltrada::TRE}, {"57", TablaFiltrada::T57}, {"03", TablaFiltrada::T03}};
    for (const auto& [nombre, t] : tablas)
        if (tabla == QLatin1String(nombre)) return t;
    return TablaFiltrada::Ninguna;
}

// True means the row is skipped. It runs before the purpose condition, so a purpose cannot bring
// back a row refused here, except GIRK, which table 03 asks about itself.
bool FiltroGeneral(const Fila& f, TablaFiltrada tabla, bool incluye)
{
    // For table 02, any text from key position 9 on marks a sub-row: a key of 8 characters stays,
    // one with a nonblank ninth is skipped.
    if (f.clave.startsWith(QLatin1String("SI021")) && !Vacio(Parte(f.clave, 9, int(f.clave.size())))) return true;
    switch (tabla) {
    case TablaFiltrada::Ninguna: return false;
    // The one place where incluye counts: true keeps the rows of table 12 that have an S at 67.
    case TablaFiltrada::T12: return f.P(67) == QLatin1String("S") && !incluye;
    // With a three-character code, the companion key "SI071" + code + "1" has its closing 1 at
    // position 9, so companions do not show up as entries.
    case TablaFiltrada::T07: return !Vacio(f.C(9));
    case TablaFiltrada::T49: return !Vacio(f.C(7));
    case TablaFiltrada::T19: return !Vacio(f.C(11));
    // For tables 22/23, RE and 57 the test runs the other way: the row with zeros in the sub-key
    // is the entry, and all others are skipped.
    case TablaFiltrada::T22o23: return Recorta(f.C(8)) != QLatin1String("0");
    case TablaFiltrada::TRE: return Recorta(f.C(8, 12)) != QLatin1String("00000");
    case TablaFiltrada::T57: return Recorta(f.C(8, 9)) != QLatin1String("00");
    case TablaFiltrada::T03: return Recorta(f.C(6, 7)) == QLatin1String("ZP") && f.proposito != QLatin1String("GIRK");
    }
    return false;
}

// Inserts the items one by one in the order given, for the short fixed lists below.
void Items(QWidget* combo, std::initializer_list<const char16_t*> items)
{
    for (const char16_t* i : items) Controles::AgregarItem(combo, QString::fromUtf16(i));
}

} // namespace

void CargaCombo(QWidget* control, const QString& tabla, qint16 largoCodigo, qint16 largoDescripcion,
                QString& proposito, bool incluye)
{
    // Emptied before anything is read, so a query that fails leaves no entries of an earlier load
    // behind.
    Controles::Limpiar(control);
    const bool combo = Controles::EsCombo(control);
    if (combo) {
        Controles::ConfigurarColumnas(control, QStringLiteral(";"), 0);
        Controles::Ordenar(control, true);
        Controles::PonerBusquedaAutomatica(control, 2);
        Controles::PonerAlturaFilasEnteras(control, true);
    }
    QString ext;
    // The text wanted travels behind the name: "EXT000100020003" becomes the purpose "EXT" and the
    // text "000100020003". The change is made in the caller's own string and must come before the
    // lookup, which knows just the bare name.
    if (proposito.startsWith(QLatin1String("EXT"))) {
        ext = proposito.mid(3);
        proposito = QStringLiteral("EXT");
    }
    // A purpose without a condition, such as NAPL or GIRK, yields null, and the row loop then
    // skips the purpose test.
    const Condicion condicion = Propositos().value(proposito, nullptr);
    const bool sel = proposito == QLatin1String("SEL");
    const bool fmdl = proposito == QLatin1String("FMdl");
    // "SI", two table characters and "1" fill key positions 1-5, so a code normally starts at 6.
    // In table 71 it starts at 18, just after the twelve positions that EXT compares.
    const int inicioCodigo = tabla == QLatin1String("02") ? 7 : tabla == QLatin1String("71") ? 18 : 6;
    const QString pais = Types::ParametrosEmpresa.Pais;
    const TablaFiltrada filtrada = Filtrada(tabla);

    QStringList items;
    Fila f;
    f.proposito = proposito;
    f.ext = ext;
    f.relleno = std::max<int>(largoCodigo, 0);
    Recordset rs;
    const QString sql = QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE ")
                      + FilasParametros::Prefijo(QStringLiteral("SI") + tabla + QStringLiteral("1")) + QStringLiteral(" ORDER BY CLAVE");
    // Paraguayan transports read a companion row per entry: fetch the rows first
    const bool transportes = combo && tabla == QLatin1String("07") && pais == QLatin1String("P");
    // Has an effect only in a combo; a plain list shows the description without the suffix.
    const bool conSufijo49 = tabla == QLatin1String("49") && pais == QLatin1String("U");
    const bool tabla12 = tabla == QLatin1String("12");
    if (transportes ? FilasParametros::Abrir(rs, sql) : FilasParametros::AbrirAdelante(rs, sql)) {
        for (; !rs.Eof(); rs.MoveNext()) {
            f.clave = rs.Field(0).toString();
            f.funcion = rs.Field(1).toString();
            // Cut after funcion has its new value, since the views of the previous row point into
            // text that is gone.
            f.K = f.P(16, 17);
            f.E = f.P(22);
            // Padded to largoCodigo by C: with start 6 and length 3 this is C(6, 8).
            f.codigo = f.C(inicioCodigo, inicioCodigo + largoCodigo - 1);
            if (FiltroGeneral(f, filtrada, incluye)) continue;
            if (condicion && !condicion(f)) continue;
            // Set after both filters have passed, because SEL and FMdl compare with the value left
            // by the previous kept row. Set any earlier, a row would be compared with itself and
            // refused.
            if (sel) f.anterior = f.C(6, 7);
            if (fmdl) f.anterior = f.C(6, 8);

            // FMdl shows the text at 76-100; the others show the start of FUNCION. The text is cut
            // to largoDescripcion first and trimmed afterwards, and a negative length gives an
            // empty description.
            const QString origen = fmdl ? Vb::RTrim(f.P(76, 100).toString()) : f.funcion;
            QString descripcion = Recorta(QStringView(origen).left(std::max<qsizetype>(largoDescripcion, 0))).toString();
            if (combo) {
                if (transportes) {
                    // Paraguayan transports show their companion row's text too
                    const QString x = Trim(Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI071") + f.codigo + QLatin1Char('1')), 71, 15));
                    if (!x.isEmpty()) {
                        // Makes room so that the total stays the same: 20 characters with an x of
                        // 5 are cut to 14, and 14 + 1 + 5 is 20 again. A description no longer
                        // than x plus the space is left whole, so the result then grows.
                        if (x.size() + 1 < descripcion.size()) descripcion = descripcion.left(descripcion.size() - x.size() - 1);
                        descripcion += QLatin1Char(' ') + x;
                    }
                    // Widens the list only if no width was set and the control is narrow, so a
                    // width chosen by the form is respected.
                    if (Controles::AnchoDesplegable(control) == 0 && Controles::AnchoTwips(control) < 3380)
                        Controles::PonerAnchoDesplegable(control, 250);
                } else if (conSufijo49) {
                    descripcion += QStringLiteral(" - ") + Recorta(f.P(62, 65)).toString();
                }
                // In a combo the code loses its trailing blanks; leading ones stay because they
                // are part of it. A plain list keeps the full padded code, so its dashes line up.
                QStringView codigo(f.codigo);
                while (!codigo.isEmpty() && codigo.back() == QLatin1Char(' ')) codigo.chop(1);
                QString item;
                item.reserve(codigo.size() + 1 + descripcion.size());
                items << item.append(codigo).append(QLatin1Char(';')).append(descripcion);
            } else {
                // Table 12 puts the voucher kind between code and description:
                // "code-kind-description".
                items << (tabla12 ? f.codigo + QLatin1Char('-') + f.K.toString() + QLatin1Char('-') + descripcion
                                                       : f.codigo + QLatin1Char('-') + descripcion);
            }
        }
    }
    rs.Close();
    // one insertion for the whole list: a sorted combo sorts once
    Controles::AgregarItems(control, items);
    // Has to follow the insertion, since it marks items that already exist.
    if (!combo)
        for (int i = 0; i < Controles::CantidadItems(control); ++i) Controles::MarcarItem(control, i, true);

    // Added whether or not rows were found, so the control has an item and NAPL does not reach the
    // "no data" message.
    if (proposito == QLatin1String("NAPL")) Controles::AgregarItem(control, QStringLiteral(";No Aplica"));
    if (Controles::CantidadItems(control) > 0) {
        Controles::Seleccionar(control, 0);
    } else if (tabla == QLatin1String("41")) {
        // Stands in for an empty table 41 with an empty code, so no message is shown.
        Controles::AgregarItem(control, QStringLiteral(";Sin Uso"));
        Controles::Seleccionar(control, 0);
        Controles::PonerAnchosColumnas(control, QStringLiteral("1;25"));
    } else if (!Es(proposito, {"SEL", "FMdl", "TB", "TP"})) {
        // SEL, FMdl, TB and TP may come up empty without a message. For the rest the table's title
        // is named if there is one, and its number otherwise.
        const QString titulo = DescripcionTablaGeneral(QStringLiteral("SI") + tabla);
        Interfaz::MsgBox(titulo.isEmpty() ? QStringLiteral("No existen datos para la tabla SI") + tabla
                                          : QStringLiteral("No existen datos para la opción ") + titulo
                                                + QStringLiteral(".\nCargue los datos dentro del menú de Opciones correspondiente."),
                         Interfaz::vbCritical, QStringLiteral("Carga de Combos"));
    }
    // A single item leaves nothing to choose, be it the placeholder or the one real entry. Nothing
    // here enables the control again.
    if (tabla == QLatin1String("41") && Controles::CantidadItems(control) == 1) Controles::Habilitar(control, false);
}

void CargaCombo(QWidget* control, const QString& tabla, qint16 largoCodigo, qint16 largoDescripcion,
                const QString& proposito, bool incluye)
{
    // The copy takes the change made to an EXT purpose. Being a non-const variable, p also selects
    // the other overload; passing proposito itself would make this one call itself without end.
    QString p = proposito;
    CargaCombo(control, tabla, largoCodigo, largoDescripcion, p, incluye);
}

void CargaComboSucursales(QWidget* combo, const QString& proposito, bool conTodas)
{
    const int largo = Types::ParametrosEmpresa.LongitudSucursal;
    // The code column is a little narrower than the code length: 4 gives 3, 5 gives 3 and 6 gives
    // 4.
    Controles::PonerAnchosColumnas(combo, QString::number(largo > 4 ? largo - 2 : largo - 1) + QStringLiteral(";20"));
    const int ancho = Controles::AnchoDesplegable(combo);
    // A width of 0 means none was set and is left alone; one below 200 is raised to it.
    if (ancho != 0 && ancho < 200) Controles::PonerAnchoDesplegable(combo, 200);
    CargaCombo(combo, QStringLiteral("26"), static_cast<qint16>(largo), 20, proposito, true);
    if (conTodas) {
        // Added after CargaCombo, so its row count does not include this item and an empty branch
        // table is still reported.
        Controles::AgregarItem(combo, QStringLiteral(";Todas"));
        Controles::Seleccionar(combo, 0);
    }
}

void CargaComboPeriodicidad(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 1);
    Items(combo, {u"Diaria;D", u"Semanal;W", u"Quincenal;Q", u"Mensual;M", u"Trimestral;T", u"Semestral;S", u"Anual;A"});
    // Finds Mensual by its code, not by a fixed index, so the default holds even if the list is
    // changed or the control orders it.
    for (int i = 0; i < Controles::CantidadItems(combo); ++i)
        if (Controles::TextoItem(combo, i).endsWith(QLatin1String(";M"))) Controles::Seleccionar(combo, i);
}

void CargaComboSituacionesIIBB(QWidget* combo)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    MatrizTexto t;
    CargaTablaSituacionesIIBB(t);
    // MatrizTexto is addressed as (column, row) and its upper bound is inclusive, hence the <=.
    for (int f = 0; f <= t.UBoundFilas(); ++f) Controles::AgregarItem(combo, t(0, f) + QLatin1Char(';') + t(1, f));
    if (Controles::CantidadItems(combo) > 0) Controles::Seleccionar(combo, 0);
}

void CargaComboTiposRetencion(QWidget* combo, bool conTodas)
{
    Controles::Limpiar(combo);
    Controles::ConfigurarColumnas(combo, QStringLiteral(";"), 0);
    // Goes in ahead of the country's kinds, so in an unsorted combo it is the one selected at the
    // end.
    if (conTodas) Controles::AgregarItem(combo, QStringLiteral(";Todas"));
    const QString p = Types::ParametrosEmpresa.Pais;
    if (p == QLatin1String(" ")) {
        Items(combo, {u"G;Ganancias", u"I;I.V.A.", u"B;Ingresos Brutos", u"S;Empresas Constructoras",
                      u"N;Servicios Eventuales", u"L;Servicios de Limpieza", u"D;Servicios de Seguridad",
                      u"T;General de Contribuciones"});
        const QString inst = Types::ParametrosEmpresa.CodigoInstalacion;
        // Two installations get one more kind, and only under the country " ".
        if (inst == QLatin1String("GRUX") || inst == QLatin1String("NIBE")) Items(combo, {u"Z;Cereales"});
    } else if (p == QLatin1String("R")) {
        Items(combo, {u"G;4ta.Categoria", u"B;Solidaridad"});
    } else if (p == QLatin1String("P") || p == QLatin1String("U")) {
        Items(combo, {u"G;Rentas", u"I;I.V.A."});
    } else if (p == QLatin1String("B")) {
        Items(combo, {u"G;IBE", u"B;IT"});
    } else if (p == QLatin1String("M")) {
        Items(combo, {u"G;Ganancias", u"I;I.V.A."});
    } else if (p != QLatin1String("C")) {
        // Reached by any country letter not named above. Country C gets no kinds at all, so
        // without ";Todas" its combo stays empty and the count below guards the selection.
        Items(combo, {u"G;Rentas"});
    }
    if (Controles::CantidadItems(combo) > 0) Controles::Seleccionar(combo, 0);
}

void CargaProvinciasConDepartamento(MatrizTexto& tabla)
{
    // The rows are gathered first because the matrix must be given its size before it is written.
    std::vector<std::pair<QString, QString>> filas;
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(QStringLiteral("SI031")) + QStringLiteral(" ORDER BY CLAVE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString funcion = rs.Texto(QStringLiteral("FUNCION"));
            // Provinces with nothing at 76-77 are left out of the result.
            if (Vacio(Mid(funcion, 76, 2))) continue;
            filas.emplace_back(Trim(Mid(funcion, 1, 20)), Mid(rs.Texto(QStringLiteral("CLAVE")), 6, 2));
        }
    }
    rs.Close();
    // Redim takes upper bounds, so 3 provinces give rows 0 to 2. With none the bound is 0 and row
    // 0 remains unwritten; a caller has to look at its content, not at the bound. Only columns 1
    // and 10 are filled.
    tabla.Redim(10, filas.empty() ? 0 : int(filas.size()) - 1);
    for (int i = 0; i < int(filas.size()); ++i) {
        tabla(1, i) = filas[i].first;
        tabla(10, i) = filas[i].second;
    }
}

} // namespace RutinasZebrio
