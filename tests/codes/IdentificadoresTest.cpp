/*
 * Tests the checks of tax identifiers, whose rules depend on the country currently set, and the
 * filling of the document type list. DigitoVerificadorPais compares the typed digit with the
 * computed one and hands the latter back, while ValidaCUIT and ValidaIIBB can raise message boxes
 * and return 1 to accept or 2 to refuse. The country is shared state and not an argument, so
 * PonerPais has to come before the call under test. Boxes are recorded in ui().cajas, and
 * ui().respuestas supplies the answers.
 */
#include "PaisGuard.h"
#include "codes/RutinasPelvorIdentificadores.h"
#include "support/Soporte.h"

#include <QComboBox>

using namespace RutinasPelvor;
using Interfaz::vbCancel;
using Interfaz::vbOK;

class Identificadores : public Soporte::PruebaConUi {
protected:
    // Held as a member, it is built before each test body and destroyed after it, even when an
    // assertion ends the test early.
    ParametrosGuardados guardados;
};

TEST_F(Identificadores, CheckDigitByCountry)
{
    struct Caso { const char* pais; QString identificador; bool valido; QString digito; };
    // The last field is the digit computed, not the one typed, so a refused number can have one
    // too. For 33-69345023 the weights 5 4 3 2 7 6 5 4 3 2 give 145 = 13 x 11 + 2, and 11 - 2 = 9.
    // A remainder of 1 gives 10 in Argentina but 0 in Paraguay, where 80012345 sums to 122 = 11 x
    // 11 + 1.
    const Caso casos[] = {
        // real Argentine CUITs, with and without separators
        {" ", "33-69345023-9", true, "9"},
        {" ", "30703088534", true, "4"},
        {" ", "30-54668997-9", true, "9"},
        {" ", "30.50001091.2", true, "2"},
        {"A", "20 12345678 6", true, "6"},
        {" ", "33-69345023-8", false, "9"},
        {" ", "20200000090", false, "10"},     // remainder 1: no digit can match
        // real Uruguayan RUTs
        {"U", "211003420017", true, "7"},
        {"U", "21-484436-0018", true, "8"},
        {"U", "211003420015", false, "7"},
        {"U", "2", false, ""},                  // too short: no digit computed
        // Paraguayan RUCs, letters counting by their character code
        {"P", "80000519-8", true, "8"},
        {"P", "80012345-0", true, "0"},
        {"P", "80012345-7", false, "0"},
        {"P", "1", false, ""},
    };
    for (const auto& c : casos) {
        PonerPais(c.pais);
        QString digito;
        EXPECT_EQ(DigitoVerificadorPais(c.identificador, digito), c.valido) << c.identificador.toStdString();
        EXPECT_EQ(digito, c.digito) << c.identificador.toStdString();
    }
    // other countries: False and the digit left as it was
    for (const char* pais : {"B", "Z", "M", "C", "R"}) {
        PonerPais(pais);
        QString digito = "x";
        EXPECT_FALSE(DigitoVerificadorPais("33693450239", digito));
        EXPECT_EQ(digito, "x");
    }
}

TEST_F(Identificadores, ParaguayanLettersWeighByCharacterCode)
{
    PonerPais("P");
    // "A" counts as the digits 6 and 5
    QString digito;
    DigitoVerificadorPais("1A-0", digito);
    // digits 1 6 5 from the right weighted 2 3 4: 10 + 18 + 4 = 32, r = 10, digit 1
    EXPECT_EQ(digito, "1");
    // The small letter is weighed as its capital: with code 97 the sum would be 14 + 27 + 4 = 45,
    // remainder 1, and the digit 1 would not match.
    EXPECT_TRUE(DigitoVerificadorPais("1a-1", digito));
}

TEST_F(Identificadores, ArgentineCuitMessages)
{
    PonerPais(" ");
    EXPECT_EQ(ValidaCUIT(""), 1);
    EXPECT_EQ(ValidaCUIT("  - -  "), 1);            // nothing left to check
    EXPECT_EQ(ValidaCUIT("33-69345023-9"), 1);
    EXPECT_TRUE(ui().cajas.empty());

    // 2 x 5 + 2 x 3 + 9 x 2 = 34 = 3 x 11 + 1, so the computed digit is 10 and no single typed
    // digit can equal it.
    EXPECT_EQ(ValidaCUIT("20-20000009-0"), 2);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, "Número de C.U.I.T.");
    EXPECT_TRUE(ui().Ultima().texto.endsWith("El Dígito Verificador Correcto es: 10"));
    // Two line breaks are written as every box writes them: CR LF twice.
    EXPECT_TRUE(ui().Ultima().texto.contains("\r\n\r\nEl Dígito Verificador Correcto es: 10"));
    // The mask keeps the icon bits of the box style and drops the buttons and the default button.
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);

    // These leave 10, 12 and 10 digits once the letters are dropped, and the message is about the
    // count, not the check digit.
    for (const char* largo : {"3369345023", "336934502399", "CUIT33693450A23"}) {
        EXPECT_EQ(ValidaCUIT(largo), 2) << largo;
        EXPECT_TRUE(ui().Ultima().texto.startsWith("Cantidad de dígitos numericos incorrecto !!")) << largo;
    }
    // letters are dropped: the remaining 11 digits are checked
    EXPECT_EQ(ValidaCUIT("CUIT 33-69345023-9"), 1);
}

TEST_F(Identificadores, OtherCountriesAcceptAnything)
{
    for (const char* pais : {"B", "Z"}) {
        PonerPais(pais);
        EXPECT_EQ(ValidaCUIT("123"), 1);
    }
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Identificadores, UruguayanRutAsksAndKeepsTheAnswer)
{
    PonerPais("U");
    EXPECT_EQ(ValidaCUIT("211003420017"), 1);
    // In Uruguay a wrong digit is a question, not a refusal: OK gives 1 and Cancel gives 2.
    ui().respuestas = {vbOK};
    EXPECT_EQ(ValidaCUIT("211003420015"), 1);
    EXPECT_EQ(ui().Ultima().titulo, "Número de R.U.T.");
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbOKCancel | Interfaz::vbDefaultButton2 | Interfaz::vbInformation);
    ui().respuestas = {vbCancel};
    EXPECT_EQ(ValidaCUIT("211003420015"), 2);
    // the person just confirms: Cancel is the default
    EXPECT_EQ(ValidaCUIT("211003420015"), 2);
}

TEST_F(Identificadores, ParaguayanRucFormat)
{
    PonerPais("P");
    struct Caso { QString ruc; bool valido; QString motivo; };
    // A letter is accepted right before the hyphen and after it, as in 12345A-B, but not in the
    // middle, as in 8000D519-8. Blank text passes, yet a blank after the digit does not.
    const Caso casos[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"80000519-8", true, ""},
        {"12345A-B", true, ""},
        {"800005198", false, "no contiene el guión"},
        {"80000-519-8", false, "mas de un guión"},
        {"80000519-", false, "no fue ingresado"},
        {"80000519-88", false, "no fue ingresado"},
        {"80000519-8 ", false, "datos inválidos"},      // trailing blank
        {"80000519-a", false, "datos inválidos"},       // small letter
        {"8000D519-8", false, "datos inválidos"},
    };
    for (const auto& c : casos) {
        ui().cajas.clear();
        EXPECT_EQ(ValidaFormatoRUC(c.ruc), c.valido) << c.ruc.toStdString();
        if (c.motivo.isEmpty()) {
            EXPECT_TRUE(ui().cajas.empty()) << c.ruc.toStdString();
        } else {
            ASSERT_EQ(ui().cajas.size(), 1u) << c.ruc.toStdString();
            EXPECT_TRUE(ui().Ultima().texto.contains(c.motivo)) << c.ruc.toStdString();
            EXPECT_EQ(ui().Ultima().titulo, "Número de R.U.C.");
        }
    }
}

TEST_F(Identificadores, ParaguayanRucIsRefusedOnFormatOrDigit)
{
    PonerPais("P");
    EXPECT_EQ(ValidaCUIT("80000519-8"), 1);
    // The format is tested before the digit, so the box speaks of the missing hyphen.
    EXPECT_EQ(ValidaCUIT("800005198"), 2);
    EXPECT_TRUE(ui().Ultima().texto.contains("guión"));
    EXPECT_EQ(ValidaCUIT("80000519-7"), 2);
    EXPECT_TRUE(ui().Ultima().texto.endsWith("El Dígito Verificador Correcto es: 8"));
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);
}

TEST_F(Identificadores, GrossIncomeNumber)
{
    PonerPais(" ");
    // not asked outside Argentina or for other entities
    EXPECT_EQ(ValidaIIBB("C", "", "0"), 1);
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValidaIIBB("X", "9012345678", "2"), 1);
    PonerPais("P");
    EXPECT_EQ(ValidaIIBB("C", "9012345678", "2"), 1);
    EXPECT_TRUE(ui().cajas.empty());

    PonerPais(" ");
    struct Caso { QString numero; QString condicion; bool pregunta; };
    const Caso casos[] = {
        {"901-234567-1", "1", false},   // 10 digits, right digit
        {"9012345678", "1", true},      // 10 digits, wrong digit
        {"9012345678", "0", true},
        {"90123456782", "1", false},    // 11 digits, condition not "2": no test
        {"90123456782", "2", true},     // condition "2": tested whatever the length
        {"8012345678", "2", false},     // does not start with 9
        {"", "0", false},               // no number needed
        {"", "3", true},                // number needed
    };
    for (const auto& c : casos) {
        ui().cajas.clear();
        ui().respuestas = {vbOK};
        EXPECT_EQ(ValidaIIBB("P", c.numero, c.condicion), 1) << c.numero.toStdString();
        EXPECT_EQ(ui().cajas.size(), c.pregunta ? 1u : 0u) << c.numero.toStdString();
        // With no answer queued the box yields its default, Cancel, so the same data now gives 2.
        // The first call used entity P and the next one uses C, which covers both.
        ui().respuestas.clear();
        if (c.pregunta) {
            EXPECT_EQ(ui().Ultima().titulo, "Número de IIBB");
            EXPECT_EQ(ValidaIIBB("C", c.numero, c.condicion), 2) << "Cancel refuses";
        }
    }
    ui().cajas.clear();
    EXPECT_EQ(ValidaIIBB("C", "", "4"), 2);
    EXPECT_TRUE(ui().Ultima().texto.startsWith("No se ha ingresado el Número de IIBB."));
}

TEST_F(Identificadores, DocumentTypeList)
{
    QComboBox combo;
    // An entry put in beforehand: the count of 30 and the first item below show that the list is
    // emptied before it is filled.
    combo.addItem("viejo");
    CargaTiposDocumento(&combo);
    ASSERT_EQ(combo.count(), 30);
    EXPECT_EQ(combo.itemText(0), "80;C.U.I.T.");
    // The position isn't the code. Places 6 to 29 are 24, one fewer than the codes 00 to 24, which
    // fits the absence of 15 checked below.
    EXPECT_EQ(combo.itemText(6), "00;C.I. Policia Federal");
    EXPECT_EQ(combo.itemText(29), "24;C.I. Tierra del Fuego");
    EXPECT_EQ(combo.currentIndex(), 0);
    for (int i = 0; i < combo.count(); ++i) EXPECT_FALSE(combo.itemText(i).startsWith("15;"));
}
