// Exchange-difference notes: amounts, questions, numbering, electronic
// notes and saving.
#include "BaseDiferencia.h"

#include "platform/Interfaz.h"

using namespace PruebasDiferencia;
using Types::ParametrosEmpresa;

namespace {

// Checks exchange-difference notes end to end by comparing the saved rows, the dialogs shown and
// the counters kept in the numbering table. A test first stores an invoice with FacturaCliente or
// FacturaProveedor, then adjusts rows and options, and finally calls Cliente or Proveedor with a
// local balance, a foreign balance and the current rate. The call leaves its outcome in the
// fixture members signo, respuesta, totalML and totalME, while the note itself is read back
// through SQL. Options must be set before the call, and respuesta carries over between calls, so
// tests that repeat calls reset it deliberately.
class DiferenciaCambio : public BaseDiferencia {};

} // namespace

// Baseline case for the proportional split. The invoice is 1,000.00 taxed plus 210.00 VAT, so a
// 200.00 difference has ratio 200 / 1,210: 1,000 x 0.16529 = 165.29 taxed and 210 x 0.16529 =
// 34.71 VAT.
TEST_P(DiferenciaCambio, CreditNoteInLocalCurrencyIsSavedWhole)
{
    FacturaCliente(QStringLiteral("E"));
    // 1,000.00 local for 10.00 foreign, now at 120: 200.00 less
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    // H marks a credit note and D a debit note. Here 10.00 x 120 = 1,200.00 exceeds the local
    // 1,000.00, which gives H; a rate of 80 gives 800.00 and D.
    EXPECT_EQ(signo, QStringLiteral("H"));
    EXPECT_EQ(respuesta, 2);
    EXPECT_DOUBLE_EQ(totalML, 200);
    EXPECT_DOUBLE_EQ(totalME, 0);
    // An invoice held in foreign currency (E) gets a note in local currency (L), so its foreign
    // total stays 0. The note takes 101 because the counter stands at 100, and the asociado
    // columns point back to invoice 50.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROREAL, NROINTERNO, MONEDAORIG, GRAVT1ML, IVAT1ML, TOTALML, TOTALME, SIGNO, MOTEMISION, "
                                   "NROASOCIADO, CODASOCIADO, USOINTERNO FROM CTACLICOMP WHERE CODIGO = 'NK'")),
              QStringList{QStringLiteral("0000100000101|0000100000101|L|165.29|34.71|200|0|-1|8|0000100000050|FE|RC0000100000060")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONCEPTO FROM CTACLICOMP WHERE CODIGO = 'NK'")).toString(),
              QStringLiteral("Diferencia de cambio correspondiente\r\nal comprobante:\r\nA 00001-00000050 del 02/11/2026."));
    // The account row hangs from the invoice: CABEZA is invoice 50, while NROINTERNO and APLICADO
    // both carry the note's own number, 101.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CABEZA, CODCABEZA, NROINTERNO, APLICADO, CODAPLICAD, TOTALML FROM CTACLI WHERE CODAPLICAD = 'NK'")),
              QStringList{QStringLiteral("0000100000050|FE|0000100000101|0000100000101|NK|200")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT TASA, GRAVADOML, IVAML FROM CTACLITASAS WHERE CODIGO = 'NK'")),
              QStringList{QStringLiteral("1|165.29|34.71")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC WHERE ORIGEN = 'CL'")).toInt(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM CTACLICOMP WHERE CODIGO = 'NK'")).toString(), QStringLiteral("S"));
    EXPECT_TRUE(ui().cajas.empty()) << Cajas();
}

TEST_P(DiferenciaCambio, LocalHeadGivesForeignNoteWithoutLocalAmounts)
{
    // With a local head the roles swap: the local balance is fixed and the foreign one is
    // revalued, so the note is made in foreign currency under code DL instead of DK.
    FacturaCliente(QStringLiteral("L"));
    // 10.00 foreign were 1,000.00; at 125 the 1,000.00 are worth 8.00: 2.00 more
    ASSERT_TRUE(Cliente(1000, 10, 125, 1));
    EXPECT_EQ(signo, QStringLiteral("D"));
    // The split works as in local currency, on the foreign amounts: 2 / 12.10 of 10.00 taxed is
    // 1.65 and of 2.10 VAT is 0.35. The local columns must stay 0, or the note would also move the
    // local balance.
    EXPECT_EQ(Filas(QStringLiteral("SELECT MONEDAORIG, MONEDAIMP, GRAVT1ML, IVAT1ML, TOTALML, GRAVT1ME, IVAT1ME, TOTALME "
                                   "FROM CTACLICOMP WHERE CODIGO = 'DL'")),
              QStringList{QStringLiteral("E|E|0|0|0|1.65|0.35|2")});
    EXPECT_DOUBLE_EQ(totalME, 2);
}

TEST_P(DiferenciaCambio, CreditNoteUnderOptionSixLeavesPerceptionsOut)
{
    FacturaCliente(QStringLiteral("E"));
    // The total has to rise together with the perception, 1,210 + 110 = 1,320, because the ratio
    // is worked out from the head's total.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLICOMP SET PERCIBML = 110, TOTALML = 1320 WHERE CODIGO = 'FE'")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLIPERCEP (CLIENTE, NROINTERNO, CODIGO, JURISDICCION, ALICUOTA, IMPORTEML, IMPORTEME) "
                                   "VALUES ('C1', '0000100000050', 'FE', 'BA', 11, 110, 1.1)")));
    ASSERT_TRUE(Tabla(QStringLiteral("SI031BA"), Funcion({{1, QStringLiteral("Buenos Aires")}})));
    // Takes perceptions out of the divisor and out of the note. Dividing by the full 1,320 would
    // give only 151.52 of taxed amount instead of 165.29.
    ParametrosEmpresa.OpcionDifCambio6 = QStringLiteral("S");
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    // ratio 200 / (1,320 - 110): the taxed part alone makes the 200.00
    EXPECT_EQ(Filas(QStringLiteral("SELECT GRAVT1ML, IVAT1ML, PERCIBML, TOTALML FROM CTACLICOMP WHERE CODIGO = 'NK'")),
              QStringList{QStringLiteral("165.29|34.71|0|200")});
    // SUM over no rows is NULL and reads as 0, so this holds both when no perception rows are
    // written and when they are written with zero amounts.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(IMPORTEML) FROM CTACLIPERCEP WHERE CODIGO = 'NK'")).toDouble(), 0);
}

// The proportional split still gives 165.29 and 34.71, but VAT does not count towards the total
// here. The missing 200 - 165.29 = 34.71 therefore goes onto the taxed amount, and the VAT column
// keeps its own 34.71 beside a total of 200.
TEST_P(DiferenciaCambio, CountryZTotalsLeaveVatOut)
{
    FacturaCliente(QStringLiteral("E"));
    ParametrosEmpresa.Pais = QStringLiteral("Z");
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    // the total is the taxed part, the rounding difference goes onto it
    EXPECT_EQ(Filas(QStringLiteral("SELECT GRAVT1ML, IVAT1ML, TOTALML FROM CTACLICOMP WHERE CODIGO = 'NK'")),
              QStringList{QStringLiteral("200|34.71|200")});
}

// Rounding each row separately can miss the note's total, so one row absorbs the gap. With equal
// amounts the first row is chosen, which makes the result repeatable.
TEST_P(DiferenciaCambio, RoundingGoesToTheLargestTaxedRowFirstOnTies)
{
    FacturaCliente(QStringLiteral("E"));
    // The rows must go before new ones are added, since the split reads them. The replacements add
    // up to 3 x 403.3333333 = 1,210, the invoice total, so the ratio stays 200 / 1,210.
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTACLITASAS")));
    // three equal rows of 1/3 each: 66.67 x 3 = 200.01, one cent back on row 0
    for (int t = 1; t <= 3; ++t)
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLITASAS (CLIENTE, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, NOGRAVADOML, "
                                       "IVAML, IVANOIML, EXENTOML, GRAVADOME, IVAME) VALUES ('C1', '0000100000050', 'FE', '%1', 0, "
                                       "403.3333333, 0, 0, 0, 0, 4, 0)").arg(t)));
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    // ORDER BY makes the row order certain on both engines. The extra parentheses are needed
    // because the preprocessor would take the commas inside the braces as separators of macro
    // arguments.
    EXPECT_EQ(Filas(QStringLiteral("SELECT TASA, GRAVADOML FROM CTACLITASAS WHERE CODIGO = 'NK' ORDER BY TASA")),
              (QStringList{QStringLiteral("1|66.66"), QStringLiteral("2|66.67"), QStringLiteral("3|66.67")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOTALML FROM CTACLICOMP WHERE CODIGO = 'NK'")).toDouble(), 200);
}

// In this mode the whole difference is the taxed amount and VAT is added on top, instead of being
// contained in it. Only the question is checked, because the user declines.
TEST_P(DiferenciaCambio, RecomputedModePutsTheTaxedAmountOnTheLargestAliquot)
{
    FacturaCliente(QStringLiteral("E"));
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTACLITASAS")));
    // The largest aliquot sits in the middle, so choosing the first or the last row would show up:
    // 10.5 % would ask about 221.00 and 21 % about 242.00, not 254.00.
    const std::pair<const char*, double> filas[] = {{"1", 10.5}, {"2", 27}, {"3", 21}};
    for (const auto& f : filas)
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLITASAS (CLIENTE, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, IVAML, "
                                       "GRAVADOME, IVAME) VALUES ('C1', '0000100000050', 'FE', '%1', %2, 100, 10, 1, 0.1)")
                            .arg(QLatin1String(f.first))
                            .arg(f.second)));
    ParametrosEmpresa.OpcionDifCambio4 = QStringLiteral("S");
    ParametrosEmpresa.OpcionDifCambio1 = QStringLiteral("A");
    // Answers are queued before the call, since the dialog is simulated and takes its reply from
    // this list.
    ui().respuestas = {Interfaz::vbNo};
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    // the question shows the recomputed note: 200.00 taxed at 27 % plus VAT
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Desea generar la Nota de Crédito por Diferencia de Cambio por un Total de "
                                                  "Pesos      254.00 para el Comprobante 00001-00000050"));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Diferencia de Cambio"));
    EXPECT_EQ(ui().cajas[0].estilo, Interfaz::vbQuestion + Interfaz::vbYesNo);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), 0);
    // The refusal is kept in respuesta, where a later call can find it; the modes that honour it
    // are covered in QuestionModes.
    EXPECT_EQ(respuesta, Interfaz::vbNo);
}

TEST_P(DiferenciaCambio, OptionFourMakesTwoNotesAndTotalsTheirSum)
{
    FacturaCliente(QStringLiteral("E"));
    ParametrosEmpresa.OpcionDifCambio4 = QStringLiteral("S");
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    // proportional note of 200.00, then the adjustment on the recomputed base
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROINTERNO, GRAVT1ML, IVAT1ML, TOTALML FROM CTACLICOMP WHERE CODIGO = 'NK' ORDER BY NROINTERNO")),
              (QStringList{QStringLiteral("0000100000101|165.29|34.71|200"), QStringLiteral("0000100000102|34.71|7.29|42")}));
    // totalML accumulates over both notes, 200 + 42, so a caller sees the full effect of the one
    // call.
    EXPECT_DOUBLE_EQ(totalML, 242);
    // Unlike the first note, the adjustment is not applied to the invoice: it heads its own
    // account entry and its APLICADO is all zeros.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CABEZA, NROINTERNO, APLICADO, CODCABEZA FROM CTACLI WHERE NROINTERNO = '0000100000102'")),
              QStringList{QStringLiteral("0000100000102|0000100000102|0000000000000|NK")});
    EXPECT_TRUE(Valor(QStringLiteral("SELECT CONCEPTO FROM CTACLICOMP WHERE NROINTERNO = '0000100000102'"))
                    .toString()
                    .startsWith(QStringLiteral("Ajuste diferencia de cambio\r\ncorrespondiente al comprobante:\r\n")));
}

// Without VAT the proportional note already taxes the full 200.00, so 200 - 200 = 0 remains for
// the adjustment. An empty second note must not be saved or use up a number.
TEST_P(DiferenciaCambio, OptionFourWithNothingLeftMakesOneNote)
{
    FacturaCliente(QStringLiteral("E"));
    // a head with no VAT: the recomputed base of the second note is 0
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLICOMP SET IVAT1ML = 0, TOTALML = 1000, IVAT1ME = 0, TOTALME = 10")));
    // The aliquot rows must agree with the head changed above; a 21 % row left here would still
    // carry VAT into the recomputation.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLITASAS SET ALICUOTA = 0, IVAML = 0, IVAME = 0")));
    ParametrosEmpresa.OpcionDifCambio4 = QStringLiteral("S");
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(totalML, 200);
}

// The note is first split with the head's perception, 200 / 1,230: 162.60, 34.15 and 3.25. The
// customer's own 3 % then replaces the head's 2 %, 162.60 x 0.03 = 4.88, and the total grows by
// 4.88 - 3.25 = 1.63 to 201.63.
TEST_P(DiferenciaCambio, BuenosAiresPerceptionTakesTheCustomersAliquotOnADebitNote)
{
    FacturaCliente(QStringLiteral("E"));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTACLICOMP SET PERCIBML = 20, PERCIBME = 0.2, TOTALML = 1230, TOTALME = 12.3")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLIPERCEP (CLIENTE, NROINTERNO, CODIGO, JURISDICCION, SITUACION, ALICUOTA, IMPORTEML, "
                                   "IMPORTEME, COEFICIENTE) VALUES ('C1', '0000100000050', 'FE', 'BA', '1', 2, 20, 0.2, 100)")));
    // This is the customer's current perception setting. Its 3 % differs on purpose from the 2 %
    // stored with the invoice, so the result shows which of them was used.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CLTESPERCEP (CLIENTE, ENTREGA, JURISDICCION, COEFICIENTE, ALICUOTALOCAL, ALICUOTAMULTI, "
                                   "SITUACION) VALUES ('C1', ' ', 'BA', 100, 3, 0, '1')")));
    ASSERT_TRUE(Tabla(QStringLiteral("SI031BA"), Funcion({{1, QStringLiteral("Buenos Aires")}})));
    // 200.00 more: 3.25 of perception at 2 % becomes 4.88 at 3 %, and the note grows by the change
    ASSERT_TRUE(Cliente(1000, 10, 80, 1));
    EXPECT_EQ(signo, QStringLiteral("D"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT GRAVT1ML, IVAT1ML, PERCIBML, TOTALML FROM CTACLICOMP WHERE CODIGO = 'DK'")),
              QStringList{QStringLiteral("162.6|34.15|4.88|201.63")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT JURISDICCION, ALICUOTA, IMPORTEML FROM CTACLIPERCEP WHERE CODIGO = 'DK'")),
              QStringList{QStringLiteral("BA|3|4.88")});
    // outside Argentina the head's aliquot stays
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTACLIPERCEP WHERE CODIGO = 'DK'")));
    // The queries select by code alone, so the first DK note has to go before the second run or
    // two rows would come back.
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTACLICOMP WHERE CODIGO = 'DK'")));
    ParametrosEmpresa.Pais = QStringLiteral("B");
    ASSERT_TRUE(Cliente(1000, 10, 80, 1));
    // With the head's aliquot kept, the perception stays at its proportional 3.25 and the total
    // stays at exactly 200.
    EXPECT_EQ(Filas(QStringLiteral("SELECT PERCIBML, TOTALML FROM CTACLICOMP WHERE CODIGO = 'DK'")), QStringList{QStringLiteral("3.25|200")});
}

// Supplier counterpart of the recomputed customer note, switched on by option 5 instead of option
// 4. One note is made for the whole amount: 200 x 27 % = 54, in total 254.
TEST_P(DiferenciaCambio, SupplierRecomputedNoteTaxesAtTheLargestAliquotOfAnUnsortedGrid)
{
    FacturaProveedor(QStringLiteral("E"));
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTAPROTASAS")));
    const std::pair<const char*, double> filas[] = {{"1", 10.5}, {"2", 27}, {"3", 21}};
    for (const auto& f : filas)
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, IVAML, "
                                       "GRAVADOME, IVAME) VALUES ('P1', '0000100000070', 'FP', '%1', %2, 100, 10, 1, 0.1)")
                            .arg(QLatin1String(f.first))
                            .arg(f.second)));
    ParametrosEmpresa.OpcionDifCambio5 = QStringLiteral("S");
    ASSERT_TRUE(Proveedor(1000, 10, 80, 1));
    // Filtering on a nonzero taxed amount leaves open whether the other aliquots get zero rows;
    // what matters is that only the 27 % row carries money.
    EXPECT_EQ(Filas(QStringLiteral("SELECT TASA, GRAVADOML, IVAML FROM CTAPROTASAS WHERE CODIGO = 'DX' AND GRAVADOML <> 0")),
              QStringList{QStringLiteral("2|200|54")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT GRAVT1ML, IVAT1ML, TOTALML FROM CTAPROCOMP WHERE CODIGO = 'DX'")),
              QStringList{QStringLiteral("200|54|254")});
    EXPECT_DOUBLE_EQ(totalML, 254);
}

// Questions: mode x answer memory x the user's option.
TEST_P(DiferenciaCambio, QuestionModes)
{
    // One row of the decision table: the mode, the answer remembered from earlier, whether the
    // user holds the permission, whether a dialog is expected and the answer left afterwards.
    struct Caso {
        const char* modo;
        qint16 antes;
        bool permiso;
        bool pregunta;
        qint16 despues;   // before saving (a saved note leaves 2)
    };
    // G saves without asking. U and X reuse an earlier answer, so 1 saves and 7 (No) skips
    // silently, but only U lets the permission replace the question. V ignores an earlier No and
    // asks unless the permission is held. D asks in both of its rows, whatever the permission or
    // earlier answer.
    const Caso casos[] = {
        {"G", 0, false, false, 2}, {"G", 1, false, false, 2},  {"U", 0, false, true, 2}, {"U", 0, true, false, 2},
        {"U", 1, false, false, 2}, {"U", 7, false, false, 7},  {"V", 7, false, true, 2}, {"V", 7, true, false, 2},
        {"D", 7, true, true, 2},   {"D", 1, false, true, 2},   {"X", 0, true, true, 2},  {"X", 1, false, false, 2},
        {"X", 7, false, false, 7},
    };
    FacturaCliente(QStringLiteral("E"));
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.modo)).arg(c.antes).arg(c.permiso).toStdString());
        // Permission rows are removed before each case, otherwise one granted earlier would
        // silence the question in the cases after it.
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE LIKE 'SI051%'")));
        if (c.permiso) {
            ASSERT_TRUE(Tabla(QStringLiteral("SI051DEMO    RC"), QStringLiteral("NNNNNNS")));
        }
        ParametrosEmpresa.OpcionDifCambio1 = QString::fromLatin1(c.modo);
        ui().cajas.clear();
        ui().respuestas = {Interfaz::vbYes};
        // Sets the remembered answer by hand, since the previous case has just overwritten it.
        respuesta = c.antes;
        ASSERT_TRUE(Cliente(1000, 10, 120, 1));
        EXPECT_EQ(ui().cajas.size(), c.pregunta ? 1u : 0u) << Cajas();
        EXPECT_EQ(respuesta, c.despues);
        // Notes are not deleted between cases, so the expected count grows with each saved one. Of
        // the 13 cases, the two that end in 7 add nothing and the count finishes at 11.
        if (c.despues == 2) ++n;
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), n);
    }
}

TEST_P(DiferenciaCambio, NoStopsLaterRowsUnderUButNotUnderV)
{
    FacturaCliente(QStringLiteral("E"));
    for (const char* modo : {"U", "V"}) {
        SCOPED_TRACE(modo);
        ParametrosEmpresa.OpcionDifCambio1 = QString::fromLatin1(modo);
        ui().cajas.clear();
        ui().respuestas = {Interfaz::vbNo, Interfaz::vbNo, Interfaz::vbNo};
        // Reset once per mode and not per call: the three calls stand for three rows of one run,
        // and the memory between them is what is being tested.
        respuesta = 0;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Cliente(1000, 10, 120, 1));
        // Under U the first No answers for the other two rows, so two queued replies stay unused.
        // V asks again for each row and uses up all three.
        EXPECT_EQ(ui().cajas.size(), QLatin1String(modo) == QLatin1String("U") ? 1u : 3u);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), 0);
    }
}

// A missing counter skips the note but is not an error: Cliente still returns true, and the user
// learns of it from the information box.
TEST_P(DiferenciaCambio, MissingNumberingIsToldAndNothingSaved)
{
    FacturaCliente(QStringLiteral("E"));
    // the numbering row is missing and cannot be made
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLASI09 WHERE CLAVE = 'SI091NC00001A'")));
    // Makes writes of this key fail. Deleting the row alone would not be enough, because the
    // numbering could create it again and carry on.
    ASSERT_TRUE(Falla(QStringLiteral("TABLASI09"), QStringLiteral("CLAVE"), QStringLiteral("SI091NC00001A")));
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No existe numeración para NC 00001 A\r\n\r\nIngrese a opciones de numeraciones y "
                                                  "defina el número inicial.\r\n\r\nLa diferencia de cambio no se generara."));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbInformation);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Diferencia de Cambio"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), 0);
}

// When the next number is already taken by a voucher of the same supplier and code, numbering
// moves on: 301 exists, so the note becomes 302.
TEST_P(DiferenciaCambio, SupplierNoteSkipsAnExistingNumber)
{
    FacturaProveedor(QStringLiteral("E"));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO) VALUES ('P1', '0000100000301', 'DX')")));
    // 1,000.00 local for 10.00 foreign, now at 80: 200.00 more owed to the supplier
    ASSERT_TRUE(Proveedor(1000, 10, 80, 1));
    EXPECT_EQ(signo, QStringLiteral("D"));
    // The amount condition keeps the bare 301 row, inserted without a total, out of the result.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROINTERNO, NROREAL, TOTALML, SIGNO FROM CTAPROCOMP WHERE CODIGO = 'DX' AND TOTALML > 0")),
              QStringList{QStringLiteral("0000100000302|0000100000302|200|-1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CABEZA, NROINTERNO, CODAPLICAD, TOTALML FROM CTAPRO WHERE CODAPLICAD = 'DX'")),
              QStringList{QStringLiteral("0000100000070|0000100000302|DX|200")});
    EXPECT_DOUBLE_EQ(totalML, 200);
}

// A number is taken before authorisation is checked, so a rejected note must return it or the
// sequence would have a gap. The call itself still returns true.
TEST_P(DiferenciaCambio, FailedAuthorisationCheckGivesTheNumberBack)
{
    FacturaCliente(QStringLiteral("E"));
    // The code is defined again with S as its last argument, and the existing definition has to be
    // removed first to avoid two rows for one key.
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE = 'SI121NK'")));
    ASSERT_TRUE(Codigo(QStringLiteral("NK"), QStringLiteral("NC"), QStringLiteral("-"), QStringLiteral("S")));
    ASSERT_TRUE(Cliente(1000, 10, 120, 1));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Vencido o Inexistente")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), 0);
    // The counter holds the last number used, so 100 here means that 101 is free again. Only the
    // start is compared, as the field may hold more after the number.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE = 'SI091NC00001A'")).toString().startsWith(QStringLiteral("00000100")));
}

// Electronic or not, by country and the customer's mail lists.
TEST_P(DiferenciaCambio, ElectronicNoteByCountry)
{
    struct Caso {
        const char* pais;
        const char* lista;
        bool electronica;
    };
    // Uruguay has to stay last: the checks after the loop read the note left by the final case.
    const Caso casos[] = {{" ", "DE", true}, {" ", "XX", false}, {"P", "FE", false}, {"U", "FE", true}};
    FacturaCliente(QStringLiteral("E"));
    ParametrosEmpresa.HabilitarFE = QStringLiteral("S");
    ParametrosEmpresa.UsarWS = QStringLiteral("S");
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE = 'SI121DK'")));
    ASSERT_TRUE(Codigo(QStringLiteral("DK"), QStringLiteral("ND"), QStringLiteral("+"), QStringLiteral("S")));
    // Electronic notes are numbered at point of sale 00005, which has its own counter, apart from
    // the 00001 used by the other notes.
    ASSERT_TRUE(Numerador(QStringLiteral("SI091ND00005A"), QStringLiteral("00000700")));
    Emisores();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pais);
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM EMAILSCLTE")));
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTACLICOMP WHERE CODIGO = 'DK'")));
        // Clearing the account rows in each round leaves just the last case's row for the check
        // after the loop.
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM CTACLI")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE, TIPO, EMAIL) VALUES ('C1', '%1', 'a@b.c')").arg(QLatin1String(c.lista))));
        ParametrosEmpresa.Pais = QString::fromLatin1(c.pais);
        // The connection keeps a country of its own, so it must be changed together with the
        // parameter or the two would disagree during the call.
        ConstantesInicio::ConexionGestion->SetPAIS(ParametrosEmpresa.Pais);
        llamadas.clear();
        // 1,000.00 for 10.00 at 80: a debit note
        ASSERT_TRUE(Cliente(1000, 10, 80, 1));
        EXPECT_EQ(llamadas.size(), c.electronica ? 1u : 0u);
        EXPECT_EQ(Valor(QStringLiteral("SELECT FISCAL FROM CTACLICOMP WHERE CODIGO = 'DK'")).toString() == QLatin1String("E"),
                  c.electronica);
        // the options changed for the call are back
        EXPECT_EQ(ParametrosEmpresa.OpcionDG06p32, QStringLiteral(" "));
    }
    // Uruguay: the provider's numbers in the voucher and in its account row
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROINTERNO, NROREAL, CAI, CONTROL FROM CTACLICOMP WHERE CODIGO = 'DK'")),
              QStringList{QStringLiteral("A0001234|A0001234|76123456789012|Ab12Cd")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROINTERNO, APLICADO, NROREAL FROM CTACLI")),
              QStringList{QStringLiteral("A0001234|A0001234|A0001234")});
    // The window log is not cleared between cases. Each electronic note writes two entries, one on
    // opening and one on closing, and two of the four cases are electronic: 2 x 2 = 4.
    EXPECT_EQ(ventana->registro.size(), 4);
}

// When the issuer refuses, nothing has been authorised, so the number can be reused. Unlike a
// missing counter, this makes Cliente return false.
TEST_P(DiferenciaCambio, FailingIssuerSavesNothingAndGivesTheNumberBack)
{
    FacturaCliente(QStringLiteral("E"));
    ParametrosEmpresa.HabilitarFE = QStringLiteral("S");
    ParametrosEmpresa.UsarWS = QStringLiteral("S");
    ParametrosEmpresa.OpcionDG06p55b = QStringLiteral("N");
    ParametrosEmpresa.OpcionDG06p55 = QStringLiteral("N");
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE = 'SI121NK'")));
    ASSERT_TRUE(Codigo(QStringLiteral("NK"), QStringLiteral("NC"), QStringLiteral("-"), QStringLiteral("S")));
    ASSERT_TRUE(Numerador(QStringLiteral("SI091NC00005A"), QStringLiteral("00000700")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE, TIPO, EMAIL) VALUES ('C1', 'FE', 'a@b.c')")));
    Emisores(false);
    EXPECT_FALSE(Cliente(1000, 10, 120, 1));
    EXPECT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTACLICOMP WHERE CODIGO = 'NK'")).toInt(), 0);
    // The log below shows that 701 was requested; the counter is back at 700, so the next attempt
    // takes 701 again.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE = 'SI091NC00005A'")).toString().startsWith(QStringLiteral("00000700")));
    // the options changed for the call are restored on the failure too
    EXPECT_EQ(ParametrosEmpresa.OpcionDG06p55, QStringLiteral("N"));
    // The answer is 2 even though nothing was saved, so respuesta alone does not prove that a note
    // exists; the return value has to be checked as well.
    EXPECT_EQ(respuesta, 2);
    // The closing entry must appear on failure too, or the waiting window would stay open.
    EXPECT_EQ(ventana->registro, (QStringList{QStringLiteral("+Solicitando autorización del comprobante NC A 0000500000701"), QStringLiteral("-")}));
}

// Opposite of the failing issuer: the note has been authorised under 701 before the save breaks.
// Returning the number would let a second voucher claim it, so it stays used and the user is given
// the details.
TEST_P(DiferenciaCambio, AuthorisedNoteThatCannotBeSavedKeepsItsNumberAndIsNamed)
{
    FacturaCliente(QStringLiteral("E"));
    ParametrosEmpresa.HabilitarFE = QStringLiteral("S");
    ParametrosEmpresa.UsarWS = QStringLiteral("S");
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE = 'SI121NK'")));
    ASSERT_TRUE(Codigo(QStringLiteral("NK"), QStringLiteral("NC"), QStringLiteral("-"), QStringLiteral("S")));
    ASSERT_TRUE(Numerador(QStringLiteral("SI091NC00005A"), QStringLiteral("00000700")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE, TIPO, EMAIL) VALUES ('C1', 'FE', 'a@b.c')")));
    // The fault is placed on the account row, which is written only after the issuer has answered,
    // so the failure falls between authorisation and a complete save.
    ASSERT_TRUE(Falla(QStringLiteral("CTACLI"), QStringLiteral("CODAPLICAD"), QStringLiteral("NK")));
    Emisores();
    EXPECT_FALSE(Cliente(1000, 10, 120, 1));
    const Interfaz::Caja ultima = ui().Ultima();
    EXPECT_EQ(ultima.estilo, Interfaz::vbCritical);
    // Number and CAE must both be in the message, because with the save undone it is where the
    // user can still read them.
    EXPECT_TRUE(ultima.texto.contains(QStringLiteral("00005-00000701"))) << ultima.texto.toStdString();
    EXPECT_TRUE(ultima.texto.contains(QStringLiteral("CAE: 76123456789012"))) << ultima.texto.toStdString();
    // the number is not handed out again
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE = 'SI091NC00005A'")).toString().startsWith(QStringLiteral("00000701")));
}

// Runs each test once on SQLite and once on PostgreSQL, so the SQL written in the tests must be
// valid in both and return the same text for amounts.
INSTANTIATE_TEST_SUITE_P(Motores, DiferenciaCambio,
                         ::testing::Values(PruebasContables::Motor::Sqlite, PruebasContables::Motor::Postgres),
                         PruebasContables::NombreMotor);
