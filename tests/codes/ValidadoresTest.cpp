/*
 * Runs the code validators and readers against parameter rows that Fila stores under a key made of
 * a family prefix and the code, with the fields at fixed positions of the text. Each validator
 * hands back its fields through reference arguments or globals, and most also report a hit or miss
 * through the global Encontrado. Because outputs and Encontrado are reused from call to call, a
 * miss must overwrite what the previous hit left, and many checks here rest on that. A box appears
 * only when the caller asks for it.
 */
#include "BaseCodigos.h"
#include "codes/RutinasPelvorValidadores.h"

using namespace RutinasPelvor;
using RutinasGenerales::Encontrado;

EN_AMBOS_MOTORES(BaseCodigos, ValidadoresDeFamilias)
{
    Fila("SI401AC", "ACME MARCA REGISTRADA XX");
    // Positions count from 1; the factor takes eight characters from 21, so "   2.500" has to be
    // read as 2.5 despite the leading blanks.
    Fila("SI011UN", Texto({{1, "UNIDAD"}, {21, "   2.500"}}));
    // The list code is two characters wide, so list 1 is stored and looked up as " 1" with its
    // leading blank.
    Fila("SI201 1", Texto({{1, "MAYORISTA"}, {17, "E"}, {19, "S"}}));
    Fila("SI081CT", Texto({{1, "CONTADO"}, {31, "S"}}));

    QString descripcion, fila;
    ValidaMarca("AC", descripcion, true, fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(descripcion, "ACME MARCA REGISTRAD");     // 20 characters, untrimmed
    EXPECT_EQ(fila.size(), 100);
    EXPECT_TRUE(ui().cajas.empty());

    // Set to true by hand so that the false below can only come from the validator itself.
    Encontrado = true;
    ValidaMarca("", descripcion, true, fila);            // the bare prefix: no such row
    EXPECT_FALSE(Encontrado);
    EXPECT_TRUE(descripcion.isEmpty());
    // A miss gives a row of 100 blanks, the same width as a hit, so cutting fields by position
    // still works on it.
    EXPECT_EQ(fila, QString(100, ' '));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().texto, "No existe la marca");
    EXPECT_EQ(ui().Ultima().titulo, "Marcas");
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbExclamation);
    ValidaMarca("ZZ", descripcion, false, fila);
    EXPECT_EQ(ui().cajas.size(), 1u);                    // no box unless asked

    QVariant factor;
    ValidaPresentacion("UN", descripcion, factor, false, fila);
    EXPECT_DOUBLE_EQ(factor.toDouble(), 2.5);
    EXPECT_EQ(factor.typeId(), QMetaType::Double);
    ValidaPresentacion("XX", descripcion, factor, false, fila);
    // A missing presentation gives 1 and not 0, so multiplying or dividing by the factor changes
    // nothing.
    EXPECT_EQ(factor, QVariant(1));

    QString moneda, incluidos;
    ValidaListaPrecios(" 1", descripcion, moneda, incluidos, false, fila);
    EXPECT_EQ(descripcion, "MAYORISTA      ");
    EXPECT_EQ(moneda, "E");
    EXPECT_EQ(incluidos, "S");
    ValidaListaPrecios("77", descripcion, moneda, incluidos, true, fila);
    EXPECT_FALSE(Encontrado);
    // A missing list still gets usable values: a name built from the code and padded to 15, "L" as
    // currency and "N" as the flag.
    EXPECT_EQ(descripcion, "Lista 77       ");
    EXPECT_EQ(moneda, "L");
    EXPECT_EQ(incluidos, "N");
    EXPECT_EQ(ui().Ultima().texto, "No existe la Lista de Precios 77");
    ValidaListaPrecios("0123456789AB", descripcion, moneda, incluidos, false, fila);
    // "Lista " takes 6 of the 15 characters, which leaves room for the first 9 of the code.
    EXPECT_EQ(descripcion, "Lista 012345678");        // cut to 15

    QString marca;
    ValidaCondicionCompra("CT", descripcion, marca, false, fila);
    EXPECT_EQ(marca, "S");
    ValidaCondicionCompra("NO", descripcion, marca, true, fila);
    // The variable still held "S" from the code CT, so "N" shows that a miss writes its own
    // default.
    EXPECT_EQ(marca, "N");
    EXPECT_EQ(ui().Ultima().titulo, "Condición de Compra");

    // a typed code holding quotes is only ever a literal
    ValidaMarca("X' OR '1'='1", descripcion, false, fila);
    EXPECT_FALSE(Encontrado);
}

EN_AMBOS_MOTORES(BaseCodigos, CarrierSubRowsAreCutFromTheirStoredText)
{
    Fila("SI071T1", "TRANSPORTES DEL SUR");
    // The carrier's extra data sits in rows whose key is the carrier code plus one digit: T1
    // followed by 1 here, and by 3 for the remarks. The tax number starts at 56 and the first
    // plate at 71.
    Fila("SI071T11", Texto({{1, "CHOFER"}, {56, "30546689979"}, {71, "AB123CD"}}, 80));
    Fila("SI071T13", "  OBSERVACIONES  ");
    QString n, t1, cuit, p1, p2, a, b, c, t3, fila;
    ValidaTransporte("T1", n, t1, cuit, p1, p2, a, b, c, t3, false, fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(n.trimmed(), "TRANSPORTES DEL SUR");
    EXPECT_EQ(n.size(), 60);
    EXPECT_EQ(cuit.trimmed(), "30546689979");
    EXPECT_EQ(p1, "AB123CD");            // the stored text ends there
    EXPECT_TRUE(p2.isEmpty());
    EXPECT_TRUE(a.isEmpty());             // no row "2"
    EXPECT_EQ(t3, "OBSERVACIONES");
    // The same variables go in again, still filled from T1, to show that a miss clears them.
    ValidaTransporte("T9", n, t1, cuit, p1, p2, a, b, c, t3, true, fila);
    EXPECT_FALSE(Encontrado);
    EXPECT_TRUE(cuit.isEmpty());
    EXPECT_EQ(ui().Ultima().texto, "No existe el transporte T9");
}

EN_AMBOS_MOTORES(BaseCodigos, TaxCodes)
{
    // article code "A21": 21% on the first line, setting 0 (read as 1)
    Fila("SI021A21", Texto({{1, "IVA 21"}, {16, "05"}, {18, "X"}, {19, "ABCDE"}, {26, "  21.00"}, {33, "  10.50"},
                            {54, "  99.00"}, {61, "0"}}));
    Fila("SI021CRI", Texto({{1, "RESP.INSCRIPTO"}, {16, "01"}, {18, "A"}, {61, "3"}}));
    MatrizTexto descripciones(10, 3);
    MatrizNumeros tasas(10, 3);
    // The question mark is a marker: it survives as long as the validator does not write the
    // letter.
    QString letra = "?", fila;

    ValidaImpuesto("A21", letra, descripciones, tasas, false, fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(letra, "?");                       // only conditions give their letter
    EXPECT_EQ(descripciones(0, 3).trimmed(), "IVA 21");
    EXPECT_EQ(descripciones(1, 3), "A");
    EXPECT_DOUBLE_EQ(tasas(0, 3), 1);
    // Rates are stored as percentages and returned as fractions: 21.00 becomes 0.21 and 10.50
    // becomes 0.105.
    EXPECT_DOUBLE_EQ(tasas(1, 3), 0.21);
    EXPECT_DOUBLE_EQ(tasas(2, 3), 0.105);
    // Rates lie seven positions apart from 26, so the fifth falls at 54, where the row holds 99.00
    // on purpose; the result must still be 0.
    EXPECT_DOUBLE_EQ(tasas(5, 3), 0);            // the fifth line never carries a rate

    ValidaImpuesto("CRI", letra, descripciones, tasas, false, fila);
    EXPECT_EQ(letra, "A");
    EXPECT_DOUBLE_EQ(tasas(0, 2), 3);

    // No row is stored for IZZ, yet it counts as found: the internal-use entry does not depend on
    // the table.
    ValidaImpuesto("IZZ", letra, descripciones, tasas, false, fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(descripciones(0, 1), "USO INTERNO");
    EXPECT_EQ(descripciones(5, 1), "A");
    EXPECT_DOUBLE_EQ(tasas(0, 1), 1);

    // Both cells are preset to 7 because a miss treats them differently: row 4 keeps its value
    // while row 5 is set to 0.
    tasas(4, 3) = 7;
    tasas(5, 3) = 7;
    ValidaImpuesto("A99", letra, descripciones, tasas, true, fila);
    EXPECT_FALSE(Encontrado);
    EXPECT_DOUBLE_EQ(tasas(4, 3), 7);            // kept
    EXPECT_DOUBLE_EQ(tasas(5, 3), 0);
    EXPECT_EQ(ui().Ultima().texto, "Código de Impuesto inexistente");
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbInformation);

    QString d, afip, l, ajustes;
    double t1, t2, t3, t4, t5, ajuste;
    // This reader takes the class letter and the code separately and returns the percentage as
    // stored, 21, where ValidaImpuesto gives 0.21.
    LeerImpuesto("A", "21", d, afip, l, t1, t2, t3, t4, t5, ajuste, ajustes, fila);
    EXPECT_EQ(afip, "05");
    EXPECT_DOUBLE_EQ(t1, 21);
    EXPECT_DOUBLE_EQ(t2, 10.5);
    EXPECT_EQ(ajustes, "ABCDE");
    LeerImpuesto("A", "22", d, afip, l, t1, t2, t3, t4, t5, ajuste, ajustes, fila);
    EXPECT_FALSE(Encontrado);
    EXPECT_TRUE(afip.isEmpty());
    EXPECT_DOUBLE_EQ(t1, 0);
}

EN_AMBOS_MOTORES(BaseCodigos, ValueAndVoucherCodes)
{
    Fila("SI341EF", Texto({{1, "EFECTIVO"}, {16, "C"}, {18, "X"}, {46, "AB"}, {49, "4"}}));
    Fila("SI121FA", Texto({{1, "FACTURA A"}, {16, "FC"}, {19, "3"}, {21, "7"}}));
    Fila("SI061AB", "ADUANA DE BUENOS AIRES   ");

    // The results travel in globals, so they must be read before the next call. The same row gives
    // "S" for H with V, "E" for D with a blank third argument, and no direction for H with X,
    // although it is found all three times.
    EXPECT_TRUE(RutinasQuimel::ValidaCodigoComprobante("EF", "H", "V"));
    EXPECT_EQ(SentidoValor, "S");
    EXPECT_EQ(ValorCampo46, "AB");
    EXPECT_EQ(ValorCampo49, 4);
    EXPECT_TRUE(RutinasQuimel::ValidaCodigoComprobante("EF", "D", ""));
    EXPECT_EQ(SentidoValor, "E");
    EXPECT_TRUE(RutinasQuimel::ValidaCodigoComprobante("EF", "H", "X"));
    EXPECT_TRUE(SentidoValor.isEmpty());
    EXPECT_FALSE(RutinasQuimel::ValidaCodigoComprobante("NO", "H", "V"));

    QString fila;
    LeerCodigoComprobante("FA", fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(TipoCodigoComprobante, "FC");
    EXPECT_EQ(ContadorCodigoComprobante, 3);
    EXPECT_EQ(CodigoComprobanteCampo21, 7);

    // The lookup below succeeds, so a flag that is still false proves that this reader does not
    // write Encontrado.
    Encontrado = false;
    EXPECT_EQ(LeerParametroSI121("FA"), "FC");
    EXPECT_FALSE(Encontrado);                     // left alone
    EXPECT_EQ(LeerParametroSI121("ZZ"), "");

    QString d;
    DescripcionSI061("AB", d);
    EXPECT_EQ(d, "ADUANA DE BUENOS AIRES");
    DescripcionSI061("XY", d);
    EXPECT_EQ(d, "XY");
    // Cutting the code to two characters would find the row AB; an unknown code must come back
    // whole as its own description.
    DescripcionSI061("ABC", d);
    EXPECT_EQ(d, "ABC");
}

EN_AMBOS_MOTORES(BaseCodigos, CountryCodes)
{
    // The ISO code is at 36 and the long name at 41. PY below has neither, so it falls back to the
    // country code for ISO and to the short name for NL.
    Fila("SI281AR", Texto({{1, "ARGENTINA"}, {36, "ARG"}, {41, "REPUBLICA ARGENTINA"}}));
    Fila("SI281PY", "PARAGUAY");
    EXPECT_EQ(CodigoPaisISO("AR", "iso"), "ARG");
    EXPECT_EQ(CodigoPaisISO("PY", "ISO"), "PY");
    EXPECT_EQ(CodigoPaisISO("AR", "NL"), "REPUBLICA ARGENTINA");
    EXPECT_EQ(CodigoPaisISO("PY", "NL"), "PARAGUAY");
    EXPECT_EQ(CodigoPaisISO("AR", ""), "ARGENTINA");
    // The fallback needs an existing row: an unknown country gives an empty text and not its own
    // code.
    EXPECT_EQ(CodigoPaisISO("UY", "ISO"), "");
    EXPECT_FALSE(Encontrado);
}
