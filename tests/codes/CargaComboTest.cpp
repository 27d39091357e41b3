/*
 * Checks how CargaCombo fills combo boxes and lists from parameter rows. The tests store entries
 * under a key made of SI, a two-character table, a 1 and the code, then call the loader with a
 * code length, a description width and a purpose, and read the items back as text. A purpose
 * filters rows by fixed positions in their text, while some tables and countries bring rules of
 * their own. Globals such as the country must be set before the load they affect. The last two
 * tests cover the query plan behind the load and the sorted insertion of items.
 */
#include "BaseCodigos.h"
#include "support/BaseLote.h"
#include "codes/RutinasZebrioCombos.h"
#include "data/Globales.h"
#include "platform/ControlesLista.h"

#include <QComboBox>
#include <QListWidget>
#include <QSqlQuery>

using namespace RutinasZebrio;

namespace {

using Campos = std::initializer_list<std::pair<int, QString>>;

// Reads through Controles rather than a widget class, so the same checks serve QComboBox and
// QListWidget.
QStringList Items(const QWidget* w)
{
    QStringList r;
    for (int i = 0; i < Controles::CantidadItems(w); ++i) r << Controles::TextoItem(w, i);
    return r;
}
// Keeps the text before the first semicolon: "FA;FACTURA A" gives "FA" and ";Sin Uso" gives an
// empty code. An item without a semicolon comes back whole.
QStringList Codigos(const QWidget* w)
{
    QStringList r;
    for (const QString& i : Items(w)) r << i.section(QLatin1Char(';'), 0, 0);
    return r;
}

// One purpose with a row it must keep and a row it must drop. The pairs are a 1-based position in
// the row's text and the value written there; an empty list leaves the text blank up to its end
// mark.
struct CasoProposito {
    const char* proposito;
    QString codigoTomado;
    std::vector<std::pair<int, QString>> tomado;
    QString codigoOmitido;
    std::vector<std::pair<int, QString>> omitido;
};

} // namespace

class CargaCombos : public BaseCodigos {
protected:
    // Builds a blank text of largo characters and overwrites it at 1-based positions, so {22, "S"}
    // lands at index 21. The mark goes in last and takes position largo, so a field must end
    // before it; the highest one used here, two characters at 81, ends at 82 of 100.
    void FilaCampos(const QString& clave, const std::vector<std::pair<int, QString>>& campos, int largo = 100)
    {
        QString t(largo, QLatin1Char(' '));
        for (const auto& [pos, valor] : campos) t.replace(pos - 1, valor.size(), valor);
        // a mark at the end keeps the blanks before it: trailing blanks are not stored
        t[largo - 1] = QLatin1Char('Z');
        Fila(clave, t);
    }
};

// Gives each purpose a table holding two rows and expects one to survive. The same table is then
// loaded without a purpose, which shows that the filter, and not the stored data, removed the
// other row.
EN_AMBOS_MOTORES(CargaCombos, EveryPurposeKeepsAndSkipsItsRows)
{
    ParametrosGuardados guardados;
    PonerPais(" ");
    Types::ParametrosEmpresa.CodigoDG07p43 = "S ";
    RutinasGenerales::RespuestaFormulario = "FC/NC/";
    const QString FC = "FC", NC = "NC", ND = "ND", CP = "CP", DP = "DP", S = "S", E = "E", T = "T";
    // Rows of a case often differ in a single position, which pins the rule being tested: VME
    // keeps E at 22 and drops S there. Where the kept row has no fields, as in DMOV, the case
    // shows that a blank passes and that the marked value, N at 22, is what drops a row. ULIS
    // drops a row whose code is empty.
    const std::vector<CasoProposito> casos = {
        {"FF", "K", {{16, "FN"}}, "S", {{16, "FF"}, {22, S}}},
        {"P", "K", {{16, "OP"}, {22, E}}, "S", {{16, "OP"}}},
        {"PM", "K", {{16, "FN"}}, "S", {{16, FC}}},
        {"PMN", "K", {{16, "FD"}}, "S", {{16, "FF"}}},
        {"SP", "K", {{16, CP}, {65, S}}, "S", {{16, CP}}},
        {"ABMP", "K", {{16, "RF"}}, "S", {{16, CP}}},
        {"ABMRET", "K", {{16, "OP"}}, "S", {{16, "FP"}}},
        {"ABMRETC", "K", {{16, DP}}, "S", {{16, "OP"}}},
        {"ABMRETCCOP", "K", {{16, "RF"}}, "S", {{16, FC}}},
        {"CS", "K", {{16, "FO"}}, "S", {{16, "FO"}, {22, S}}},
        {"CF", "K", {{16, "TQ"}}, "S", {{16, NC}}},
        {"CM", "K", {{16, "DJ"}}, "S", {{16, "OP"}}},
        {"SC", "K", {{16, FC}, {26, S}}, "S", {{16, FC}}},
        {"IC", "C", {}, "P", {}},
        {"IP", "P", {}, "C", {}},
        {"IA", "A", {}, "C", {}},
        {"NCSIC", "K", {{16, NC}}, "S", {{16, NC}, {22, E}}},
        {"NCSICI", "K", {{16, NC}, {21, "X"}}, "S", {{16, NC}}},
        {"NCREC", "K", {{16, NC}}, "S", {{16, NC}}},
        {"NDSIC", "K", {{16, ND}}, "S", {{16, ND}, {22, E}}},
        {"NDSICI", "K", {{16, ND}, {21, "X"}}, "S", {{16, ND}}},
        {"NCSIP", "K", {{16, CP}}, "S", {{16, CP}, {22, S}}},
        {"NDSIP", "K", {{16, DP}}, "S", {{16, DP}, {22, S}}},
        {"VME", "K", {{16, "VM"}, {22, E}}, "S", {{16, "VM"}, {22, S}}},
        {"VMS", "K", {{16, "VM"}, {22, S}}, "S", {{16, "VM"}, {22, E}}},
        {"VMES", "K", {{16, "VM"}, {22, S}}, "S", {{16, "VM"}, {22, T}}},
        {"VPS", "K", {{16, "VP"}, {22, S}}, "S", {{16, "VP"}, {22, E}}},
        {"VPES", "K", {{16, "VP"}, {22, E}}, "S", {{16, "VP"}, {22, T}}},
        {"VPT", "K", {{16, "VP"}, {22, T}}, "S", {{16, "VP"}, {22, S}}},
        {"ART", "K", {{16, "RE"}, {22, T}}, "S", {{16, FC}, {22, S}}},
        {"OC", "K", {{16, "FP"}, {22, E}}, "S", {{16, "FP"}, {22, S}}},
        {"AIE", "K", {{16, "AI"}, {22, E}}, "S", {{16, "AI"}, {22, S}}},
        {"AIS", "K", {{16, "AI"}, {22, S}}, "S", {{16, "AI"}, {22, E}}},
        {"LMSTOCK", "K", {{22, T}}, "S", {}},
        {"TRANSFSTOCK", "K", {{22, T}}, "S", {{22, S}}},
        {"FAC", "K", {{16, FC}, {22, S}}, "S", {{16, FC}}},
        {"FACM", "K", {{16, FC}, {22, S}}, "S", {{16, FC}, {22, S}, {39, S}}},
        {"FACFIS", "K", {{16, "TQ"}, {22, S}}, "S", {{16, "TQ"}, {22, E}}},
        {"FACFISNC", "K", {{16, NC}, {22, E}}, "S", {{16, NC}, {22, T}}},
        {"FACTIK", "K", {{16, "FR"}}, "S", {{16, "FR"}, {22, S}}},
        {"MOV", "K", {{16, "BD"}}, "S", {{16, "VM"}}},
        {"CTC", "K", {{16, "DC"}}, "S", {{16, "OP"}}},
        {"CTCN", "K", {{16, "DC"}}, "S", {{16, "DC"}, {22, S}}},
        {"RC", "K", {{16, "RC"}}, "S", {{16, "RR"}}},
        {"REM", "K", {{16, "RP"}, {22, S}}, "S", {{16, "RP"}, {22, E}}},
        {"PED", "K", {{16, "FR"}, {22, S}, {39, "N"}}, "S", {{16, "FR"}, {22, S}}},
        {"PEDNC", "K", {{16, NC}, {22, E}, {39, "N"}}, "S", {{16, NC}, {22, S}, {39, "N"}}},
        {"AC", "K", {{50, "Q"}, {51, "12"}}, "S", {{50, "Q"}}},
        {"AP", "K", {{50, "O"}, {51, "1"}}, "S", {{50, "V"}, {51, "1"}}},
        {"AS", "K", {{50, S}, {52, "1"}}, "S", {{50, S}}},
        {"DC", "K", {{16, "DC"}}, "S", {{16, NC}}},
        {"BANCOP", "K", {{50, "X"}}, "S", {}},
        {"LITEMS", "K", {{16, "DR"}, {22, E}}, "S", {{16, "DR"}}},
        {"DMOV", "K", {}, "S", {{22, "N"}}},
        {"DREC", "K", {}, "S", {{23, "N"}}},
        {"DCPR", "K", {}, "S", {{24, "N"}}},
        {"DFAC", "K", {}, "S", {{25, "N"}}},
        {"BP", "K", {{32, "CTA"}, {81, "BN"}}, "S", {{32, "CTA"}, {81, "DC"}}},
        {"BN", "K", {}, "S", {{81, "TR"}}},
        {"TB", "K", {{16, "C"}, {18, "C"}, {46, "CH"}, {51, "2"}}, "S", {{16, "C"}, {18, "C"}, {46, "CH"}, {51, "3"}}},
        {"TP", "K", {{16, "P"}, {18, "C"}, {46, "BD"}, {51, "1"}}, "S", {{16, "C"}, {18, "C"}, {46, "BD"}, {51, "1"}}},
        {"RET", "K", {{16, "RE"}, {22, T}}, "S", {{16, "RE"}, {22, S}}},
        {"FI", "A", {}, "E", {}},
        {"FE", "E", {}, "A", {}},
        {"V", "K", {{38, "V"}}, "S", {{38, "C"}}},
        {"C", "K", {}, "S", {{38, "V"}}},
        {"ROI", "K", {{16, "FP"}, {22, E}}, "S", {{16, CP}, {22, E}}},
        {"ROIP", "K", {{16, CP}, {22, S}}, "S", {{16, CP}, {22, T}}},
        {"NSCERO", "1", {}, "0", {}},
        {"NFE", "K", {}, "S", {{36, S}}},
        {"NFEX", "K", {{35, S}}, "S", {{36, S}}},
        {"SFEA", "K", {{35, S}}, "S", {{36, S}}},
        {"SFEX", "K", {{36, S}}, "S", {{35, S}}},
        {"SFE", "K", {{36, S}}, "S", {}},
        {"SFECNT", "K", {{37, S}}, "S", {}},
        {"FS", "K", {{16, "FR"}}, "S", {{16, "FR"}, {40, S}}},
        {"NCASC", "K", {{16, NC}, {19, "2"}}, "S", {{16, NC}, {19, "1"}}},
        {"NDASC", "K", {{16, ND}, {19, "9"}}, "S", {{16, ND}, {19, "X"}}},
        {"NCASP", "K", {{16, CP}}, "S", {{16, CP}, {26, S}}},
        {"NDASP", "K", {{16, DP}}, "S", {{16, DP}, {21, "X"}}},
        {"UMOV", "K", {}, "S", {{32, "N"}}},
        {"UREC", "K", {}, "S", {{33, "N"}}},
        {"UCPR", "K", {}, "S", {{34, "N"}}},
        {"UFAC", "K", {}, "S", {{35, "N"}}},
        {"ULIS", "K", {}, "", {}},
        {"RCOPFF", "K", {{16, "FN"}}, "S", {{16, "VM"}}},
        {"00", "01", {}, "00", {}},
        {"TF", "K", {{31, "TF"}}, "S", {{31, "TX"}}},
        {"LPP", "K", {}, "S", {{40, "H"}}},
        {"LPD", "K", {{40, "H"}}, "S", {}},
        {"CJSIC", "K", {{16, "CJ"}}, "S", {{16, "CJ"}, {22, E}}},
        {"DJSIC", "K", {{16, "DJ"}}, "S", {{16, "DJ"}, {22, E}}},
        {"PRIIBB", "K", {{76, "BA"}}, "S", {}},
        {"BNDC", "K", {{81, "DC"}}, "S", {{81, "TR"}}},
        {"TR", "K", {{81, "TR"}}, "S", {{81, "BN"}}},
        {"INFC", "K", {{16, FC}}, "S", {{16, FC}, {22, S}}},
        {"INND", "K", {{16, ND}}, "S", {{16, ND}, {22, S}}},
        {"INNC", "K", {{16, NC}}, "S", {{16, NC}, {22, S}}},
    };
    // Turns the case index into a table of its own, a letter for the tens and a digit for the
    // units: 0 gives "A0" and 37 gives "D7". Starting with a letter keeps clear of numeric tables
    // such as 12 or 41, which have special handling.
    auto tabla = [](size_t i) { return QString(QChar('A' + int(i / 10))) + QChar('0' + int(i % 10)); };
    // The rows of all cases are stored before the first load, so each load must also leave out the
    // neighbouring tables.
    for (size_t i = 0; i < casos.size(); ++i) {
        const auto& c = casos[i];
        FilaCampos("SI" + tabla(i) + "1" + c.codigoTomado, c.tomado);
        FilaCampos("SI" + tabla(i) + "1" + c.codigoOmitido, c.omitido);
    }
    QComboBox combo;
    for (size_t i = 0; i < casos.size(); ++i) {
        const auto& c = casos[i];
        // The case "00" compares two-character codes, "01" against "00". Cut to one character both
        // would read "0" and the check could not tell them apart.
        const qint16 largo = c.codigoTomado.size() == 2 ? 2 : 1;
        CargaCombo(&combo, tabla(i), largo, 20, QString::fromLatin1(c.proposito), true);
        // Comparing the whole list catches both mistakes at once, a kept row that is lost and a
        // dropped row that stays.
        EXPECT_EQ(Codigos(&combo), QStringList({c.codigoTomado})) << c.proposito;
        // every other purpose, and none, keeps both rows
        CargaCombo(&combo, tabla(i), largo, 20, QString(), true);
        EXPECT_EQ(combo.count(), 2) << c.proposito;
    }
    // A purpose that left its table empty would have shown a message, so no box may have appeared
    // in the loop.
    EXPECT_TRUE(ui().cajas.empty());

    // outside Argentina PRIIBB keeps every row
    PonerPais("U");
    // Finds the case by its text, so cases can be added or moved freely. PRIIBB must stay in the
    // table, since the loop ends on finding it; at index 92 its rows are in table "J2".
    size_t priibb = 0;
    while (QLatin1String(casos[priibb].proposito) != QLatin1String("PRIIBB")) ++priibb;
    CargaCombo(&combo, tabla(priibb), 1, 20, QStringLiteral("PRIIBB"), true);
    // The same two rows gave one item in the loop above, so the country alone makes the
    // difference.
    EXPECT_EQ(combo.count(), 2);
}

// Covers the rules tied to a table instead of a purpose: which keys count as entries, how the code
// is cut from the key, and how an item is written in a combo and in a plain list.
EN_AMBOS_MOTORES(CargaCombos, GeneralFiltersAndItemForms)
{
    ParametrosGuardados guardados;
    PonerPais(" ");
    // rows that are not entries
    Fila("SI021X01", "CUIT A");
    // Table 02 has a letter before the code, so X01 is listed as "01". This longer key is a
    // sub-row and must not become a second item.
    Fila("SI021X0199", "SUBFILA");
    Fila("SI121FA", Texto({{1, "FACTURA A"}, {16, "FC"}}));
    // The S at position 67 hides this voucher when the last argument of CargaCombo is false; with
    // true both FA and FI are listed.
    Fila("SI121FI", Texto({{1, "FACTURA INTERNA"}, {16, "FC"}, {67, "S"}}));
    Fila("SI071001", "TRANSPORTE");
    // Four characters where table 07 has codes of three, so it is taken as a companion of 001 and
    // not as an entry.
    Fila("SI0710011", "COMPANION");
    Fila("SI071X01", "OTRA SERIE");
    Fila("SI4911", "GANANCIAS");
    Fila("SI49111", "SUBFILA");
    Fila("SI191ABCDE", "TALLE");
    // The load asks for six characters, so this key would fit; table 19 still lists just the
    // five-character ABCDE.
    Fila("SI191ABCDEX", "SUBFILA");
    Fila("SI221AB0", "PROYECCION");
    // Table 22 lists the row ending in 0 under its first two characters, AB. This one ends in 1
    // and would otherwise repeat the code.
    Fila("SI221AB1", "OTRA");
    Fila("SIRE1AB00000", "REPORTE");
    // As long as the row before it, so the length cannot reject it: table RE keeps the key whose
    // last five digits are zero.
    Fila("SIRE1AB00001", "OTRO");
    Fila("SI5710100", "ASIENTO");
    // Table 57 keeps 0100 and drops 0101, although both have the four characters asked for.
    Fila("SI5710101", "OTRO");
    Fila("SI031BA", "BUENOS AIRES");
    // ZP stays out of a plain load of table 03 and appears with the purpose GIRK.
    Fila("SI031ZP", "LA PLATA");

    struct Caso {
        const char* tabla;
        qint16 largo;
        const char* proposito;
        bool incluye;
        QStringList codigos;
    };
    const std::vector<Caso> casos = {
        {"02", 2, "", true, {"01"}},
        {"12", 2, "", true, {"FA", "FI"}},
        {"12", 2, "", false, {"FA"}},
        {"07", 3, "", true, {"001", "X01"}},
        {"49", 1, "", true, {"1"}},
        {"19", 6, "", true, {"ABCDE"}},
        {"22", 2, "", true, {"AB"}},
        {"RE", 7, "", true, {"AB00000"}},
        {"57", 4, "", true, {"0100"}},
        {"03", 2, "", true, {"BA"}},
        {"03", 2, "GIRK", true, {"BA", "ZP"}},
    };
    QComboBox combo;
    // One combo serves all the cases, so a load that failed to clear the items before it would
    // show up in the next comparison.
    for (const Caso& c : casos) {
        CargaCombo(&combo, c.tabla, c.largo, 20, QString::fromLatin1(c.proposito), c.incluye);
        EXPECT_EQ(Codigos(&combo), c.codigos) << c.tabla << " " << c.proposito;
    }
    // combo: "code;description", code right-trimmed, first item current
    CargaCombo(&combo, "12", 4, 9, QString(), true);
    // The width of 9 cuts "FACTURA INTERNA" to "FACTURA I". The code length of 4 leaves no blanks
    // after FA here, unlike in the plain list below.
    EXPECT_EQ(Items(&combo), QStringList({"FA;FACTURA A", "FI;FACTURA I"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.property("ColDelim").toString(), ";");
    EXPECT_TRUE(Controles::Ordenado(&combo));
    // plain list: the code as cut (padded), the voucher kind for table 12, items selected
    QListWidget lista;
    // A QListWidget starts in single selection, where two items cannot be selected together, so
    // the mode is set before the load that selects them.
    lista.setSelectionMode(QAbstractItemView::MultiSelection);
    CargaCombo(&lista, "12", 4, 9, QString(), true);
    EXPECT_EQ(Items(&lista), QStringList({"FA  -FC-FACTURA A", "FI  -FC-FACTURA I"}));
    EXPECT_TRUE(lista.item(0)->isSelected() && lista.item(1)->isSelected());
    CargaCombo(&lista, "03", 3, 20, QString(), true);
    // Outside table 12 there is no voucher kind: the code padded to three, a hyphen and the
    // description.
    EXPECT_EQ(Items(&lista), QStringList({"BA -BUENOS AIRES"}));
}

// Covers texts too short to hold the tested positions, and the purposes SEL, FMdl and EXT, which
// group or match rows by their key.
EN_AMBOS_MOTORES(CargaCombos, ShortTextsSelectionAndExtract)
{
    // a FUNCION of 20 characters: no kind and no stock letter
    Fila("SIA11K", QString("CORTA").leftJustified(20));
    QComboBox combo;
    // These purposes reject certain values, so a text with nothing at 16 or 22 has nothing to be
    // rejected for and stays.
    for (const char* p : {"PM", "LMSTOCK", "CM", "TRANSFSTOCK"}) {
        CargaCombo(&combo, "A1", 1, 20, QString::fromLatin1(p), true);
        EXPECT_EQ(combo.count(), 1) << p;
    }
    // These purposes require a value at 16, so the same short text fails them and the combo ends
    // up empty.
    for (const char* p : {"NCSIC", "CS", "FF", "INFC"}) {
        CargaCombo(&combo, "A1", 1, 20, QString::fromLatin1(p), true);
        EXPECT_EQ(combo.count(), 0) << p;
    }
    // One box for each of the four empty loads; the four loads that kept the row added none.
    EXPECT_EQ(ui().cajas.size(), 4u);

    // SEL: one item per two-character code, the first row's description
    Fila("SIA21AB1", "PRIMERO");
    Fila("SIA21AB2", "SEGUNDO");
    Fila("SIA21AC1", "TERCERO");
    QString proposito = "SEL";
    CargaCombo(&combo, "A2", 3, 20, proposito, true);
    // AB1 and AB2 share the code AB, so the second is skipped; AC1 starts a new code. The item
    // still shows all three characters asked for.
    EXPECT_EQ(Items(&combo), QStringList({"AB1;PRIMERO", "AC1;TERCERO"}));

    // FMdl: one item per three characters, description from 76
    Fila("SIA31ABC1", Texto({{1, "X"}, {76, "MODELO UNO"}}));
    Fila("SIA31ABC2", Texto({{1, "Y"}, {76, "MODELO DOS"}}));
    CargaCombo(&combo, "A3", 4, 20, QStringLiteral("FMdl"), true);
    // ABC1 and ABC2 share ABC, so the first stands for both, and its text at 1, "X", is not used.
    EXPECT_EQ(Items(&combo), QStringList({"ABC1;MODELO UNO"}));

    // EXT: the key text from 6 on, padded with the code-length blanks
    proposito = "EXTAB2 ";
    CargaCombo(&combo, "A2", 1, 20, proposito, true);
    // The loader writes to the caller's string and leaves the bare purpose in it, so the string
    // must be set again before another EXT load.
    EXPECT_EQ(proposito, "EXT");
    EXPECT_EQ(Items(&combo), QStringList({"A;SEGUNDO"}));
    // Without the closing blank the text no longer equals "AB2 ", and no row matches.
    proposito = "EXTAB2";
    CargaCombo(&combo, "A2", 1, 20, proposito, true);
    EXPECT_EQ(combo.count(), 0);
}

// Runs through the country and table exceptions, then the loads that find no rows: some add an
// item of their own, some stay silent and the rest show a box.
EN_AMBOS_MOTORES(CargaCombos, CountryExceptionsAndEmptyTables)
{
    ParametrosGuardados guardados;
    // Paraguayan transports: the companion text at 71-85 closes the description
    PonerPais("P");
    Fila("SI071001", "TRANSPORTES DEL NORTE SA");
    Fila("SI0710011", Texto({{71, "ASUNCION"}}));
    Fila("SI071002", "TRANSPORTE SUR");
    QComboBox combo;
    combo.resize(100, 20);
    CargaCombo(&combo, "07", 3, 20, QString(), true);
    // The 20 characters are shared: ASUNCION closes them with its 8, and the first 12 of the name
    // remain. Transport 002 has no companion row and keeps its full name.
    EXPECT_EQ(Items(&combo), QStringList({"001;TRANSPORTES ASUNCION", "002;TRANSPORTE SUR"}));
    EXPECT_EQ(Controles::AnchoDesplegable(&combo), 250);
    // elsewhere the companion row is not read
    PonerPais(" ");
    CargaCombo(&combo, "07", 3, 20, QString(), true);
    // value(0) returns an empty string if the list is empty, so a failed load shows as a mismatch
    // and not as a crash.
    EXPECT_EQ(Items(&combo).value(0), "001;TRANSPORTES DEL NORT");

    // Uruguayan income-tax regimes show their code at 62-65
    PonerPais("U");
    Fila("SI491A", Texto({{1, "RENTAS"}, {62, "R12"}}));
    CargaCombo(&combo, "49", 1, 10, QString(), true);
    EXPECT_EQ(Items(&combo), QStringList({"A;RENTAS - R12"}));

    // locations: ";Sin Uso" without a message, and disabled with one row
    CargaCombo(&combo, "41", 2, 20, QString(), true);
    EXPECT_EQ(Items(&combo), QStringList({";Sin Uso"}));
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_EQ(Controles::AnchosColumnas(&combo), "1;25");
    // The load above disabled the combo. It is enabled again so that the next check sees what the
    // load with one row does.
    combo.setEnabled(true);
    Fila("SI41101", "DEPOSITO");
    CargaCombo(&combo, "41", 2, 20, QString(), true);
    EXPECT_EQ(Items(&combo), QStringList({"01;DEPOSITO"}));
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_TRUE(ui().cajas.empty());

    // NAPL adds ";No Aplica", with or without rows
    CargaCombo(&combo, "A8", 2, 20, QStringLiteral("NAPL"), true);
    EXPECT_EQ(Items(&combo), QStringList({";No Aplica"}));
    EXPECT_TRUE(ui().cajas.empty());
    CargaCombo(&combo, "41", 2, 20, QStringLiteral("NAPL"), true);
    // The added item has an empty code and so comes before 01 in the ordered combo.
    EXPECT_EQ(Items(&combo), QStringList({";No Aplica", "01;DEPOSITO"}));

    // an empty table: the box names the option when the table has a title
    for (const char* p : {"SEL", "FMdl", "TB", "TP"}) CargaCombo(&combo, "A9", 2, 20, QString::fromLatin1(p), true);
    EXPECT_TRUE(ui().cajas.empty());
    // A 0 follows the table here instead of the 1 of an entry, so this row names table A9 without
    // filling it. The message takes the name without the 02 after it.
    Fila("SIA9000000000", "MI TABLA            02");
    CargaCombo(&combo, "A9", 2, 20, QString(), true);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().texto,
              "No existen datos para la opción MI TABLA.\nCargue los datos dentro del menú de Opciones correspondiente.");
    EXPECT_EQ(ui().Ultima().titulo, "Carga de Combos");
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
    CargaCombo(&combo, "B9", 2, 20, QString(), true);
    // Table B9 has no title row, so the message falls back to the key prefix.
    EXPECT_EQ(ui().Ultima().texto, "No existen datos para la tabla SIB9");
    EXPECT_EQ(combo.count(), 0);
}

// Asks the engine for the plan of the prefix query and looks for the index in it. EXPLAIN and its
// result columns differ by engine, hence the branches on the driver name.
EN_AMBOS_MOTORES(CargaCombos, PrefixScanUsesAnIndex)
{
    // the loaders' family read must not scan the whole parameter table
    QSqlDatabase db = ConstantesInicio::ConexionGestion->ConexionActiva();
    const bool pg = db.driverName() == QLatin1String("QPSQL");
    QSqlQuery q(db);
    if (db.driverName() == QLatin1String("QMYSQL")) {
        // the key's own index serves a prefix there: a range read of it
        ASSERT_TRUE(q.exec("EXPLAIN SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE LIKE 'SI121%' ORDER BY CLAVE"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value("type").toString(), QStringLiteral("range"));
        EXPECT_EQ(q.value("key").toString(), QStringLiteral("PRIMARY"));
        return;
    }
    // The test table is tiny, and PostgreSQL would rather read it whole even with a usable index.
    // With sequential scans discouraged, the plan shows whether the index can serve the prefix.
    if (pg) { ASSERT_TRUE(q.exec("SET enable_seqscan = off")); }
    ASSERT_TRUE(q.exec(QString(pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ")
                       + "SELECT TABLAS.CLAVE,TABLAS.FUNCION FROM TABLAS WHERE CLAVE LIKE 'SI121%' ORDER BY CLAVE"));
    QString plan;
    while (q.next()) plan += q.value(pg ? 0 : 3).toString() + "\n";
    // The comparison ignores case because PostgreSQL folds unquoted names to lower case.
    EXPECT_TRUE(plan.contains("TABLAS_CLAVE_PREFIJO", Qt::CaseInsensitive)) << plan.toStdString();
    // An index can also be read from end to end just for the ORDER BY. "Index Cond" shows that the
    // prefix limits the part that is read.
    if (pg) { EXPECT_TRUE(plan.contains("Index Cond")) << plan.toStdString(); }
}

// Needs no database: it fills a combo through Controles and checks where each item lands.
TEST(CombosOrdenados, ItemsGoToTheirPlaceByCode)
{
    QComboBox combo;
    Controles::ConfigurarColumnas(&combo, ";", 0);
    Controles::Ordenar(&combo, true);
    Controles::AgregarItems(&combo, {"B;uno", "a;dos", ";tres", "B;cuatro"});
    // Order goes by code and ignores case, as "a" would follow "B" by character value. The empty
    // code comes first, and equal codes keep their order of arrival.
    EXPECT_EQ(Items(&combo), QStringList({";tres", "a;dos", "B;uno", "B;cuatro"}));
    // Marks "B;uno" at index 2. Two later items sort before it, so the mark must be found at index
    // 4.
    combo.setItemData(2, 42);
    Controles::AgregarItems(&combo, {"AB;cinco", "0;seis"});
    Controles::AgregarItem(&combo, "B;siete");
    EXPECT_EQ(Items(&combo), QStringList({";tres", "0;seis", "a;dos", "AB;cinco", "B;uno", "B;cuatro", "B;siete"}));
    EXPECT_EQ(combo.itemData(4).toInt(), 42); // items already there keep their data
}
