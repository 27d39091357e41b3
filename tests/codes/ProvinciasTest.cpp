/*
 * Checks how stored rows become tax document types, VAT conditions, province codes and geographic
 * names, and which characters the identification fields accept. Each test builds fixed-position
 * rows with Texto, from pairs of position and text, stores them with Fila and then calls the
 * lookups. Many cases cover missing rows and blank fields, where a default has to come back. Some
 * lookups also report through reference arguments, the shared Encontrado flag or a message box.
 */
#include "BaseCodigos.h"
#include "codes/RutinasPelvorIdentificadores.h"
#include "codes/RutinasZebrioIdentificadores.h"

#include <QLineEdit>
#include <QValidator>

using namespace RutinasZebrio;
using RutinasGenerales::Encontrado;

EN_AMBOS_MOTORES(BaseCodigos, TaxIdTypesAndVatConditions)
{
    Fila("SI21180", Texto({{1, "C.U.I.T."}}));               // blank kind counts as "C"
    Fila("SI21196", Texto({{1, "D.N.I."}, {21, "2"}}));
    Fila("SI211BR", Texto({{1, "C.P.F. BRASIL"}, {21, "P"}}));
    // Kind "Q" belongs to none of the known kinds, which leads to the "OTR" result further down.
    Fila("SI211XX", Texto({{1, "RARO"}, {21, "Q"}}));
    Fila("SI021CRI", Texto({{1, "RESP.INSCRIPTO"}, {16, "01"}, {18, "A"}}));
    Fila("SI021CMT", Texto({{1, "MONOTRIBUTO"}, {16, " 6"}, {18, "C"}}));
    Fila("SI021CEX", Texto({{1, "EXENTO"}}));

    EXPECT_EQ(TipoCodigoCuit("80"), "C");
    EXPECT_EQ(TipoCodigoCuit("96"), "2");
    // No row exists for ZZ, and it gets the same "C" as a row with a blank kind.
    EXPECT_EQ(TipoCodigoCuit("ZZ"), "C");
    EXPECT_EQ(DescripcionCodigoCuit("BR"), "C.P.F. BRASIL");
    EXPECT_EQ(TipoDocumentoIdentidad("96"), "DNI");
    EXPECT_EQ(TipoDocumentoIdentidad("XX"), "OTR");
    EXPECT_EQ(RutinasPelvor::CodigoTipoDocumento("80"), "80");
    EXPECT_EQ(RutinasPelvor::CodigoTipoDocumento("96"), "96");
    EXPECT_EQ(RutinasPelvor::CodigoTipoDocumento("BR"), "BR");   // kind "P": the type itself
    EXPECT_EQ(RutinasPelvor::CodigoTipoDocumento("XX"), "XX");

    // The mask follows the kind of the document type: 80 groups the digits 2, 3, 4 and 2, BR
    // groups them 3, 3, 3 and 2, and 96 leaves them as they are.
    EXPECT_EQ(MascaraIdentificacion("20123456786", "80"), "20.123/4567-86");
    EXPECT_EQ(MascaraIdentificacion("12345678901", "BR"), "123.456.789-01");
    EXPECT_EQ(MascaraIdentificacion("12345678", "96"), "12345678");

    EXPECT_EQ(CodigoAfipCondicionIva("C", "RI"), "01");
    // The stored " 6" comes back trimmed, not padded with a zero.
    EXPECT_EQ(CodigoAfipCondicionIva("C", "MT"), "6");
    // EX has a row but no code in it, and ZZ has no row; both fall back to "01".
    EXPECT_EQ(CodigoAfipCondicionIva("C", "EX"), "01");
    EXPECT_EQ(CodigoAfipCondicionIva("C", "ZZ"), "01");
    EXPECT_EQ(LetraCondicionIva("C", "MT"), "C");
    EXPECT_EQ(LetraCondicionIva("C", "ZZ"), "A");
}

EN_AMBOS_MOTORES(BaseCodigos, ProvinceCodings)
{
    Fila("SI031BA", Texto({{1, "BUENOS AIRES"}}));
    Fila("SI031CO", Texto({{1, "CORRIENTES"}, {79, "S"}}));
    // Position 76 holds the province's own code and 79 its S or N flag; the other rows leave one
    // or both blank.
    Fila("SI031XX", Texto({{1, "PROVINCIA RARA"}, {76, "20"}, {79, "N"}}));
    Fila("SI031ME", Texto({{1, "MENDOZA"}}));

    struct Caso { QString provincia; QString modo; QString codigo; QString nombre; bool remito; };
    // The mode chooses the coding: A gives two digits, S a number from 901 up and P a letter.
    // Another mode, such as Z, gives the stored code, or nothing if there is none. For XX the
    // stored 20 leads to 915 and Q, while the name still comes from the row.
    const Caso casos[] = {
        {"BA", "A", "01", "BUENOS AIRES", false},
        {"BA", "S", "902", "BUENOS AIRES", false},
        {"BA", "P", "B", "BUENOS AIRES", true},       // blank flag: the table's default
        {"ME", "P", "M", "MENDOZA", true},
        {"CO", "P", "W", "CORRIENTES", true},         // the row's flag
        {"CO", "A", "04", "CORRIENTES", true},
        {"XX", "S", "915", "PROVINCIA RARA", false},  // stored code "20" is Neuquén
        {"XX", "P", "Q", "PROVINCIA RARA", false},
        {"XX", "A", "20", "PROVINCIA RARA", false},
        {"XX", "Z", "20", "PROVINCIA RARA", false},
        {"01", "S", "902", "Capital Federal", false}, // no row; "01" found by tax-authority code
        {"QQ", "S", "901", "Capital Federal", false},
        {"QQ", "A", "00", "Capital Federal", false},
        {"QQ", "P", "C", "Capital Federal", true},
        {"QQ", "Z", "", "Capital Federal", false},
    };
    for (const auto& c : casos) {
        QString nombre;
        // Starting from the opposite value makes the check fail if the call leaves the flag unset.
        bool remito = !c.remito;
        EXPECT_EQ(CodigoProvincia(c.provincia, nombre, c.modo, remito), c.codigo)
            << c.provincia.toStdString() << c.modo.toStdString();
        EXPECT_EQ(nombre, c.nombre) << c.provincia.toStdString();
        EXPECT_EQ(remito, c.remito) << c.provincia.toStdString() << c.modo.toStdString();
    }

    QString nombre, fila;
    RutinasPelvor::NombreProvincia("BA", nombre, fila);
    // Encontrado is shared state set by the lookup, so it has to be read before another lookup
    // runs.
    EXPECT_TRUE(Encontrado);
    // The name keeps its fixed width of 20 characters, blanks included.
    EXPECT_EQ(nombre, "BUENOS AIRES        ");
    EXPECT_EQ(fila.size(), 100);
    RutinasPelvor::NombreProvincia("QQ", nombre, fila);
    EXPECT_FALSE(Encontrado);
    EXPECT_TRUE(nombre.isEmpty());
    // On a miss the row is replaced with 100 blanks, so nothing of BA's row remains.
    EXPECT_EQ(fila, QString(100, ' '));
}

EN_AMBOS_MOTORES(BaseCodigos, ParaguayanGeography)
{
    Fila("SI031CE", Texto({{1, "CENTRAL"}, {76, "11"}}));
    Fila("SI031AS", Texto({{1, "ASUNCION"}}));
    auto& c = *ConstantesInicio::ConexionGestion;
    ASSERT_TRUE(c.Execute("INSERT INTO GEOGRAFICA (CODDEP,CODDIS,CODCIU,DEPARTAMENTO,DISTRITO,CIUDAD) "
                          "VALUES ('11','001','0010','CENTRAL ','AREGUA','AREGUA CENTRO')"));
    ASSERT_TRUE(c.Execute("INSERT INTO GEOGRAFICA (CODDEP,CODDIS,CODCIU,DEPARTAMENTO,DISTRITO,CIUDAD) "
                          "VALUES ('AS','001','1','CAPITAL','ASUNCION','ASUNCION')"));
    QString dep, dis, ciu, nDep, nDis, nCiu;
    // The code is split after three characters: "0010010" gives district 001 and city 0010. The
    // department, passed empty, comes from the 11 stored in the province row.
    EXPECT_TRUE(RutinasPelvor::ValidaGeografica("CE", "0010010", dep, dis, ciu, nDep, nDis, nCiu, true));
    EXPECT_EQ(dep, "11");
    EXPECT_EQ(dis, "001");
    EXPECT_EQ(ciu, "0010");
    EXPECT_EQ(nDep, "CENTRAL");
    EXPECT_EQ(nCiu, "AREGUA CENTRO");
    // A department that is not empty is taken as given, so the 11 from the last call must be
    // cleared before the province can supply a new one.
    dep.clear();
    // The city part is " 1", yet it finds the row stored as '1'.
    EXPECT_TRUE(RutinasPelvor::ValidaGeografica("AS", "001 1", dep, dis, ciu, nDep, nDis, nCiu, false));
    EXPECT_EQ(dep, "AS");                         // no department stored: the province code
    EXPECT_TRUE(ui().cajas.empty());

    dep.clear();
    EXPECT_FALSE(RutinasPelvor::ValidaGeografica("CE", "", dep, dis, ciu, nDep, nDis, nCiu, true));
    // The names from the previous success must not survive a failure.
    EXPECT_TRUE(nDep.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.startsWith(
        "No se encontró información de referencia geográfica para el departamento 11 CENTRAL, distrito  y ciudad \r\n\r\n"));
    EXPECT_EQ(ui().Ultima().titulo, "Validación Departamento, Distrito y Ciudad");

    // a given department is used as typed, even one holding a quote
    dep = "1'1";
    // Had the province's 11 replaced the typed value, this would find the AREGUA row and return
    // true.
    EXPECT_FALSE(RutinasPelvor::ValidaGeografica("CE", "0010010", dep, dis, ciu, nDep, nDis, nCiu, false));
    EXPECT_EQ(dep, "1'1");
}

TEST_F(BaseCodigos, InputRestrictionByCountry)
{
    QLineEdit cuit, doc;
    PonerPais(" ");
    LimitaCaracteresCuit(&cuit);
    LimitaCaracteresIdentificacion(&doc);
    EXPECT_EQ(cuit.property("CharacterTable").toString(), "0123456789.-/");
    // The identity document also accepts a blank and a few letters in both cases, which the tax
    // number does not.
    EXPECT_EQ(doc.property("CharacterTable").toString(), "0123456789.-/ NnOoSsEePp");
    ASSERT_NE(cuit.validator(), nullptr);
    QString t = "20-1234/5.6";
    // validate takes the text and the cursor position by reference, so both have to be variables.
    int pos = 0;
    EXPECT_EQ(cuit.validator()->validate(t, pos), QValidator::Acceptable);
    t = "20A";
    // One character outside the set makes the whole text Invalid, and a QLineEdit refuses such
    // input.
    EXPECT_EQ(cuit.validator()->validate(t, pos), QValidator::Invalid);
    PonerPais("P");
    LimitaCaracteresCuit(&cuit);
    // The same field had a validator a moment ago, so the call must remove it and not merely skip
    // adding one.
    EXPECT_EQ(cuit.validator(), nullptr);
}
