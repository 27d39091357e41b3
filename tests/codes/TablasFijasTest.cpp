/*
 * Checks the fixed code tables, whose rows depend on the country set with PonerPais, and the
 * lookups that turn a code into its description. A MatrizTexto is addressed as column, then row,
 * and its UBound methods give the last index, not a count. The country must be set before a table
 * is filled or a lookup is called, since both read it at that moment. The last test covers the
 * bounds of the array itself.
 */
#include "PaisGuard.h"
#include "codes/RutinasZebrioTablas.h"

#include <gtest/gtest.h>

using namespace RutinasZebrio;

TEST(TablasFijas, JurisdiccionesPorPais)
{
    ParametrosGuardados g;
    MatrizTexto t;
    PonerPais(" ");
    Types::ParametrosEmpresa.JurisdiccionExtra = false;
    CargaJurisdicciones(t);
    // A last index of 10 means 11 columns, and 23 means 24 rows. Only column 1, the name, and
    // column 10, the code, are filled in the row checked below.
    EXPECT_EQ(t.UBoundColumnas(), 10);
    ASSERT_EQ(t.UBoundFilas(), 23);
    EXPECT_EQ(t(10, 23), "TU");
    EXPECT_EQ(t(1, 23), "TUCUMAN");
    EXPECT_EQ(t(10, 3), "CF");
    for (int c : {0, 2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_TRUE(t(c, 0).isEmpty()) << c;

    Types::ParametrosEmpresa.JurisdiccionExtra = true;
    // The array is reused on purpose: a refill has to resize it, and the extra entry is added
    // after TU in row 24.
    CargaJurisdicciones(t);
    ASSERT_EQ(t.UBoundFilas(), 24);
    EXPECT_EQ(t(10, 24), "ZP");
    EXPECT_EQ(t(1, 24), "Municipio de La Plata");

    PonerPais("Z");
    CargaJurisdicciones(t);
    // A country without a table still gets row 0, all blank, which differs from an array never
    // sized, whose last row is -1.
    ASSERT_EQ(t.UBoundFilas(), 0);
    for (int c = 0; c <= 10; ++c) EXPECT_TRUE(t(c, 0).isEmpty());

    PonerPais("R");
    CargaJurisdicciones(t);
    ASSERT_EQ(t.UBoundFilas(), 0);
    EXPECT_EQ(t(10, 0), "PE");
    EXPECT_EQ(t(1, 0), "PERU");
}

TEST(TablasFijas, BuilderReplacesWhatTheArrayHeld)
{
    ParametrosGuardados g;
    PonerPais(" ");
    // Starts larger than the result, 4 columns by 31 rows, with text in cells that must be gone
    // afterwards.
    MatrizTexto t(3, 30);
    t(0, 9) = "basura";
    t(3, 30) = "basura";
    CargaMotivosNota(t);
    EXPECT_EQ(t.UBoundColumnas(), 1);
    EXPECT_EQ(t.UBoundFilas(), 7);
    // Eight rows are reserved whatever is used, so callers can meet a blank row at the end.
    EXPECT_TRUE(t(0, 7).isEmpty());   // Argentina fills rows 0-6
    EXPECT_EQ(t(0, 6), "9");
}

TEST(TablasFijas, LookupsFollowTheCountry)
{
    ParametrosGuardados g;
    struct Caso { const char* pais; QString obtenido; QString esperado; };
    // Sets the country and runs the lookup at once, while the table of cases is being built. The
    // later loop only compares, by which time the country is that of the last case.
    auto caso = [](const char* pais, auto f) { PonerPais(pais); return f(); };
    // An unknown code gives an empty text in some lookups, and the code followed by " Inexistente"
    // or " - Indefinido" in others. Delivery codes are trimmed, so " TI " is found, but case
    // matters and "ti" is not.
    const Caso casos[] = {
        {" ", caso(" ", [] { return DescripcionMotivoNota("9"); }), "Anulación"},
        {"P", caso("P", [] { return DescripcionMotivoNota("9"); }), ""},
        {" ", caso(" ", [] { return DescripcionMotivoNota("8"); }), "Diferencia de Cambio"},
        {"P", caso("P", [] { return DescripcionMotivoNota("8"); }), "Ajuste de precio"},
        {"P", caso("P", [] { return DescripcionTipoOperacion("C", "12"); }), "Venta de crédito fiscal"},
        {" ", caso(" ", [] { return DescripcionTipoOperacion("C", "12"); }), ""},
        {"P", caso("P", [] { return DescripcionTipoOperacion("P", "10"); }), "Compra de productos"},
        {"P", caso("P", [] { return DescripcionTipoOperacion("P", "1"); }), ""},
        {"U", caso("U", [] { return DescripcionTipoOperacion("P", "3"); }), "Productos y Servicios"},
        {" ", caso(" ", [] { return DescripcionTipoComprobante("J"); }), "Electrónico de Crédito MiPyME"},
        {"U", caso("U", [] { return DescripcionTipoComprobante("J"); }), ""},
        {"R", caso("R", [] { return DescripcionTipoComprobante("N"); }), "Comprobante No Fiscal"},
        {"P", caso("P", [] { return DescripcionTipoComprobante("1"); }), "Ticket Máquina Registradora"},
        {"B", caso("B", [] { return DescripcionTipoComprobante("C"); }), "Computarizado/Registradora"},
        {"X", caso("X", [] { return DescripcionTipoComprobante("N"); }), "Comprobante No Fiscal"},
        // an empty code matches the empty rows of a table that has them
        {" ", caso(" ", [] { return DescripcionTipoComprobante(""); }), ""},
        {" ", caso(" ", [] { return DescripcionCondicionIIBB("7"); }), "Régimen Simplificado"},
        {" ", caso(" ", [] { return DescripcionCondicionIIBB("X"); }), "X Inexistente"},
        {" ", caso(" ", [] { return DescripcionCondicionIIBB(""); }), " Inexistente"},
        {" ", caso(" ", [] { return DescripcionEstadoPresupuesto("F"); }), "Facturado/Remitido"},
        {" ", caso(" ", [] { return DescripcionEstadoPresupuesto("Q"); }), "Q - Indefinido"},
        {" ", caso(" ", [] { return DescripcionEstadoPresupuesto("a"); }), "a - Indefinido"},
        {" ", caso(" ", [] { return DescripcionEstadoPresupuesto(""); }), " - Indefinido"},
        {" ", caso(" ", [] { return DescripcionFormaEntregaPago(" TI "); }), "Transferencia Inmediata"},
        {" ", caso(" ", [] { return DescripcionFormaEntregaPago("ti"); }), ""},
        {" ", caso(" ", [] { return DescripcionFormaEntregaPago("CE"); }), "Cheque Electrónico"},
    };
    // Several cases share a country, so the position, counted from 0, tells which one failed.
    int i = 0;
    for (const auto& c : casos) EXPECT_EQ(c.obtenido, c.esperado) << "caso " << i++ << " país " << c.pais;
}

TEST(TablasFijas, FiscalKindsHaveDescriptionFirst)
{
    ParametrosGuardados g;
    PonerPais("U");
    MatrizTexto t;
    CargaTiposComprobante(t);
    EXPECT_EQ(t.UBoundFilas(), 15);
    // Column 0 holds the description and column 1 the code, the reverse of the note reasons table,
    // where the code is in column 0.
    EXPECT_EQ(t(0, 5), "Boleta Contingencia");
    EXPECT_EQ(t(1, 5), "H");
    EXPECT_TRUE(t(1, 6).isEmpty());
}

TEST(TablasFijas, ExisteCodigoEnTabla)
{
    ParametrosGuardados g;
    MatrizTexto condiciones, transporte;
    CargaCondicionesIIBB(condiciones);
    // A blank code is accepted as not filled in, and " 3 " matches because blanks around a code
    // are dropped.
    EXPECT_TRUE(ExisteCodigoEnTabla("  ", condiciones));
    EXPECT_TRUE(ExisteCodigoEnTabla(" 3 ", condiciones));
    EXPECT_FALSE(ExisteCodigoEnTabla("10", condiciones));
    PonerPais("P");
    CargaModosTransporte(transporte);
    EXPECT_FALSE(ExisteCodigoEnTabla("8", transporte));
    EXPECT_TRUE(ExisteCodigoEnTabla("4", transporte));
    PonerPais(" ");
    // The array keeps the rows it was filled with, so changing the country has no effect until it
    // is loaded again.
    CargaModosTransporte(transporte);
    EXPECT_TRUE(ExisteCodigoEnTabla("8", transporte));
    // Even with no rows at all a blank code passes, while a real code fails.
    EXPECT_TRUE(ExisteCodigoEnTabla("", MatrizTexto()));
    EXPECT_FALSE(ExisteCodigoEnTabla("1", MatrizTexto()));
    // a code whose description is blank does not count
    MatrizTexto t(1, 0);
    t(0, 0) = "Z";
    t(1, 0) = "  ";
    // Column 0 does match "Z", so the blank description alone causes the refusal.
    EXPECT_FALSE(ExisteCodigoEnTabla("Z", t));
}

TEST(MatrizTexto, OutOfRangeIsHarmless)
{
    MatrizTexto t(1, 1);
    // A write outside the bounds is dropped without enlarging the array, and reading the same cell
    // gives an empty text.
    t(5, 5) = "x";
    EXPECT_TRUE(t(5, 5).isEmpty());
    t(1, 1) = "y";
    // The arguments are the new last indexes, column first, and existing cells keep their place.
    t.RedimPreserve(2, 3);
    EXPECT_EQ(t(1, 1), "y");
    EXPECT_EQ(t.UBoundColumnas(), 2);
    MatrizTexto v;
    // With -1 as the last row, a loop from 0 up to the bound does not run on an unsized array.
    EXPECT_EQ(v.UBoundFilas(), -1);
}
