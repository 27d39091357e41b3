// The amount in words, Spanish and English, over up to four lines.
#include "data/Types.h"
#include "printing/RutinasZebrioImpresion.h"

#include <gtest/gtest.h>

using RutinasZebrio::ImporteEnLetras;

namespace {
// Rows of the table are filled by position, so a new field belongs at the end with a default, as
// completo has; the rows that leave it out then expect true.
struct Caso {
    double importe;
    const char* moneda;
    const char* idioma;
    const char* tipo;
    int decimales;
    std::vector<int> anchos;   // 1..4
    std::vector<QString> lineas;
    bool completo = true;
};
}

TEST(ImporteEnLetras, TablaDeCasos)
{
    // A full copy of the company parameters, because the loop changes DecimalesImporte for each
    // case. The checks in between are EXPECT, which carry on after a failure, so the copy is put
    // back at the end even when a case fails.
    const auto guardado = Types::ParametrosEmpresa;
    const std::vector<int> w30 = {30, 30, 30, 30};
    const std::vector<int> w80 = {80, 80, 80, 80};
    // The first row shows the wrapping: " UN MIL DOSCIENTOS TREINTA Y" takes 28 characters with
    // its leading blank, and " CUATRO" would make 35, past the width of 30, so it opens the next
    // line. With two decimals 5.996 rounds to 6.00, hence SEIS with 00/100, and a negative amount
    // loses its sign.
    const Caso casos[] = {
        {1234.56, "PESOS", "E", "L", 2, w30,
         {QStringLiteral(" UN MIL DOSCIENTOS TREINTA Y"), QStringLiteral(" CUATRO PESOS CON 56/100")}},
        {21, "PESOS", "E", "L", 2, w80, {QStringLiteral(" VEINTIUNO PESOS CON 00/100")}},
        {21000, "PESOS", "E", "L", 2, w80, {QStringLiteral(" VEINTIUN MIL PESOS CON 00/100")}},
        {31, "PESOS", "E", "L", 0, w80, {QStringLiteral(" TREINTA Y UNO PESOS")}},
        {100, "PESOS", "E", "L", 0, w80, {QStringLiteral(" CIEN PESOS")}},
        {101, "PESOS", "E", "L", 0, w80, {QStringLiteral(" CIENTO UNO PESOS")}},
        {100000, "PESOS", "E", "L", 0, w80, {QStringLiteral(" CIEN MIL PESOS")}},
        {1000000, "PESOS", "E", "L", 0, w80, {QStringLiteral(" UN MILLON PESOS")}},
        {2000000, "PESOS", "E", "L", 0, w80, {QStringLiteral(" DOS MILLONES PESOS")}},
        {1000000000, "PESOS", "E", "L", 0, w80, {QStringLiteral(" UN MIL MILLONES PESOS")}},
        {1234.56, "DOLLARS", "I", "E", 2, w80,
         {QStringLiteral(" ONE THOUSAND TWO HUNDRED THIRTY FOUR DOLLARS WITH 56/100 CENTS")}},
        {2000000, "DOLLARS", "I", "L", 0, w80, {QStringLiteral(" TWO MILLON DOLLARS WITH 00/100 CENTS")}},
        {44, "DOLLARS", "I", "L", 0, w80, {QStringLiteral(" FOURTY FOUR DOLLARS WITH 00/100 CENTS")}},
        {0.50, "PESOS", "E", "L", 2, w80, {QStringLiteral(" CERO PESOS CON 50/100")}},
        {7.00, "PESOS", "E", "L", 2, w80, {QStringLiteral(" SIETE PESOS CON 00/100")}},
        {7.00, "PESOS", "E", "L", 0, w80, {QStringLiteral(" SIETE PESOS")}},
        {7.00, "PESOS", "E", "X", 2, w80, {QStringLiteral(" SIETE PESOS")}},
        {7.00, "DOLARES", "E", "E", 0, w80, {QStringLiteral(" SIETE DOLARES CON 00/100")}},
        {5.996, "PESOS", "E", "L", 2, w80, {QStringLiteral(" SEIS PESOS CON 00/100")}},
        {-15.25, "PESOS", "E", "L", 2, w80, {QStringLiteral(" QUINCE PESOS CON 25/100")}},
        // widths below 1 read as 30
        {1234.56, "PESOS", "E", "L", 2, {0, 0, 0, 0},
         {QStringLiteral(" UN MIL DOSCIENTOS TREINTA Y"), QStringLiteral(" CUATRO PESOS CON 56/100")}},
        // a piece that does not fit the last line is dropped
        {777777777777.0, "PESOS", "E", "L", 2, {12, 12, 12, 12},
         {QStringLiteral(" SETECIENTOS"), QStringLiteral(" SETENTA Y"), QStringLiteral(" SIETE MIL"),
          QStringLiteral(" SETECIENTOS")},
         false},
    };
    for (const Caso& c : casos) {
        Types::ParametrosEmpresa.DecimalesImporte = c.decimales;
        // Widths and lines are numbered from 1 in the call, so slot 0 is filler here and both
        // vectors need five elements.
        std::vector<int> anchos = {0};
        anchos.insert(anchos.end(), c.anchos.begin(), c.anchos.end());
        std::vector<QString> lineas(5);
        QString tipo = QString::fromLatin1(c.tipo);
        const bool completo = ImporteEnLetras(c.importe, QString::fromLatin1(c.moneda), anchos, lineas, tipo,
                                              QString::fromLatin1(c.idioma));
        std::vector<QString> esperadas = c.lineas;
        esperadas.resize(4);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lineas[i + 1], esperadas[i]) << c.importe << " line " << i + 1;
        EXPECT_EQ(completo, c.completo) << c.importe;
        // The widths are corrected in the caller's vector, so the row of zeros has to come back
        // with values of at least 1.
        for (size_t i = 1; i <= 4; ++i) EXPECT_GE(anchos[i], 1);
    }
    // A blank kind becomes "L" in the caller's variable.
    std::vector<int> anchos = {0, 30, 30, 30, 30};
    std::vector<QString> lineas(5);
    QString tipo = QStringLiteral(" ");
    ImporteEnLetras(1, QStringLiteral("PESOS"), anchos, lineas, tipo, QStringLiteral("E"));
    EXPECT_EQ(tipo, QStringLiteral("L"));
    Types::ParametrosEmpresa = guardado;
}
