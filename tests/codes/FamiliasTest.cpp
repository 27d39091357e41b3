/*
 * Checks the routines that read and write coded rows of the TABLAS table, where a key selects a
 * row and fixed columns of its FUNCION text hold the fields. The database tests put rows in place,
 * call a routine, then look at its output arguments or read the table back through SQL. Whether a
 * row was found often travels through the shared global Encontrado. Later steps of a test reuse
 * rows and output variables of earlier ones, so their order matters.
 */
#include "BaseCodigos.h"
#include "support/BaseLote.h"
#include "codes/RutinasPelvorFamilias.h"
#include "codes/RutinasZebrioCatalogo.h"
#include "data/Recordset.h"
#include "data/RutinasTablasParametros.h"
#include "data/Vb.h"

#include <set>

using namespace RutinasPelvor;
using namespace RutinasZebrio;

class Familias : public BaseCodigos {
protected:
    QString Uno(const QString& sql)
    {
        Recordset rs;
        ConstantesInicio::ConexionGestion->OpenRecordset(sql, rs, 3, 2);
        return rs.Eof() ? QStringLiteral("<none>") : rs.Texto(rs.FieldName(0));
    }
    int Cuenta(const QString& sql) { return Uno(sql).toInt(); }
};

// The list holds writes, not tables: 99 entries over 95 distinct keys means that four entries
// repeat a key.
TEST(Catalogo, NinetyNineWritesOfNinetyFiveTables)
{
    std::set<std::string> claves;
    for (const auto& e : CatalogoTablas()) {
        claves.insert(e.clave);
        // A header's text is the title padded to 20 characters followed by the two of ancho:
        // CONDICIONES CPRA/VTA fills all 20 and is stored with 02 in columns 21 and 22.
        EXPECT_LE(QString::fromUtf16(e.titulo).size(), 20) << e.clave;
        EXPECT_EQ(strlen(e.ancho), 2u) << e.clave;
    }
    EXPECT_EQ(CatalogoTablas().size(), 99u);
    EXPECT_EQ(claves.size(), 95u);
    // CreaEncabezadosTablas takes the presence of this key as the sign that the headers exist, so
    // it has to be written last. Earlier in the list, a run cut short after it would not be
    // completed by the next one.
    EXPECT_STREQ(CatalogoTablas().back().clave, "SI67000000000");
}

EN_AMBOS_MOTORES(Familias, CatalogueWritesEveryHeaderOnce)
{
    // an existing header gets its title rewritten and keeps its side columns
    ASSERT_TRUE(ConstantesInicio::ConexionGestion->Execute(
        "INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01,NUME01) VALUES ('SI12000000000','VIEJO','GUARDADO',7)"));
    RutinasGenerales::AuxiliarAlfa[1] = "RESTO";
    CreaEncabezadosTablas();
    // The SI12 row inserted above is updated in place, and a repeated key adds no second row, so
    // the count equals the distinct keys.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TABLAS WHERE CLAVE LIKE '%000000000'"), 95);
    EXPECT_EQ(DescripcionTablaGeneral("SI65"), "ESTADO IMPORTACION");
    EXPECT_EQ(DescripcionTablaGeneral("SI69"), "LEYENDAS IMPORTACION");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI08000000000'"), "CONDICIONES CPRA/VTA02");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI37000000000'"), "COTIZACION DIARIA   08");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SICD000000000'"), "CERTIFICADOS DIGITAL02");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='LPTS000000000'"), "IMPRESORAS          03");
    // the numbering header lives in TABLAS, not with the numbering rows
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI09000000000'"), "NUMERACIONES        09");
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TABLASI09"), 0);
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI12000000000'"), "CODIGOS COMPROBANTES02");
    EXPECT_EQ(Uno("SELECT ALFA01 FROM TABLAS WHERE CLAVE='SI12000000000'"), "GUARDADO");
    EXPECT_EQ(Uno("SELECT NUME01 FROM TABLAS WHERE CLAVE='SI12000000000'").toDouble(), 7);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TABLAS WHERE ALFA01='RESTO'"), 0);

    // with the last header present nothing is written
    ASSERT_TRUE(ConstantesInicio::ConexionGestion->Execute("DELETE FROM TABLAS WHERE CLAVE<>'SI67000000000'"));
    CreaEncabezadosTablas();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TABLAS"), 1);
    EXPECT_TRUE(ui().cajas.empty());
}

EN_AMBOS_MOTORES(Familias, InstalmentPlans)
{
    // The key is SI161, the code right-aligned in two places and a row digit. Each instalment
    // takes nine columns, four for the days and five for the percentage, so the second starts at
    // 10 and the third at 19.
    Fila("SI161 11", Texto({{1, "  30"}, {5, "30.00"}, {10, "  60"}, {14, "30.00"}, {19, "  90"}, {23, "40.00"}}));
    Fila("SI161 51", Texto({{1, "  15"}, {5, "100.0"}}));
    std::vector<float> dias;
    std::vector<double> cuotas;
    qint16 n = -1;
    LeerListaSI161("1", dias, cuotas, n);
    ASSERT_EQ(n, 3);
    // Slot 0 is unused and 1 to 50 hold instalments, hence 51 elements and the comparison starting
    // at begin() + 1.
    ASSERT_EQ(dias.size(), 51u);
    EXPECT_EQ(std::vector<float>(dias.begin() + 1, dias.begin() + 4), std::vector<float>({30, 60, 90}));
    EXPECT_DOUBLE_EQ(cuotas[1], 0.3);
    EXPECT_DOUBLE_EQ(cuotas[2], 0.3);
    EXPECT_DOUBLE_EQ(cuotas[3], 0.4);
    EXPECT_EQ(LeerListaSI161Alterna("1"), 3);

    LeerListaSI161("5", dias, cuotas, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(dias[1], 15);
    EXPECT_DOUBLE_EQ(cuotas[1], 1.0);

    LeerListaSI161("9", dias, cuotas, n);
    // For a code without rows cuotas[1] still reads 1.0, so only the count tells whether there is
    // a plan.
    EXPECT_EQ(n, 0);
    EXPECT_DOUBLE_EQ(cuotas[1], 1.0);

    // 8 rows of 7 instalments: the first 50 are kept, nothing beyond the arrays
    QString siete;
    // One group is the day padded to four places plus 01.00, so a row is 7 x 9 = 63 characters and
    // carries days 1 to 7.
    for (int g = 0; g < 7; ++g) siete += QStringLiteral("%1%2").arg(g + 1, 4).arg("01.00");
    for (int r = 0; r < 8; ++r) Fila(QStringLiteral("SI16177%1").arg(r), siete);
    LeerListaSI161("77", dias, cuotas, n);
    EXPECT_EQ(n, 50);
    EXPECT_EQ(dias.size(), 51u);
    EXPECT_EQ(dias[50], 1); // the 50th is the first of the eighth row
    // This count is not limited to the array size: 8 x 7 = 56, against 50 above, so it can't serve
    // as a bound for dias or cuotas.
    EXPECT_EQ(LeerListaSI161Alterna("77"), 56);
}

EN_AMBOS_MOTORES(Familias, BranchesBanksAndCopies)
{
    Fila("SI2610001", Texto({{1, "CENTRO"}, {40, "CASA CENTRAL"}, {65, "EXTRA"}}));
    // Two leading blanks shift both fields by two: after the trim NORTE starts at 1 and CORRIDA at
    // 40, where the description is cut.
    Fila("SI2610002", Texto({{3, "NORTE"}, {42, "CORRIDA"}}));
    EXPECT_EQ(LeerCampoSI261Nombre("0001"), "CENTRO");
    EXPECT_EQ(LeerCampoSI261Descripcion("0001"), "CASA CENTRAL");
    EXPECT_EQ(LeerCampoSI261Extra("0001"), "EXTRA");
    // the row is trimmed before it is cut
    EXPECT_EQ(LeerCampoSI261Descripcion("0002"), "CORRIDA");
    EXPECT_EQ(LeerCampoSI261Nombre("0009"), "");

    Fila("SI351007", Texto({{1, "BANCO UNO"}, {32, "123456789012"}, {50, "ABCDEFGHIJKL"}}));
    QString nombre, t32, t50, fila;
    LeerParametroSI351("007", nombre, t32, t50, fila);
    EXPECT_TRUE(RutinasGenerales::Encontrado);
    EXPECT_EQ(Vb::Trim(nombre), "BANCO UNO");
    EXPECT_EQ(t32, "123456789012");
    EXPECT_EQ(t50, "ABCDEFGHIJKL");
    // When the row is missing, fila still comes back as 100 blanks, so columns can be cut from it
    // as from a real row.
    LeerParametroSI351("008", nombre, t32, t50, fila);
    EXPECT_FALSE(RutinasGenerales::Encontrado);
    EXPECT_EQ(fila, QString(100, ' '));

    // One row describes two copies. Copy A uses columns 17 to 43 and copy B the same layout 27
    // columns further on, 44 to 70; the name and columns 16, 71 and 72 lie outside both blocks.
    const QString copia = Texto({{1, "ORIGINAL"}, {16, "X"}, {17, "010203"}, {23, "4"}, {24, "F"}, {25, "P"},
                                 {26, "Q"}, {27, "TEXTO A"}, {44, "111213"}, {50, "5"}, {51, "G"}, {52, "R"},
                                 {53, "W"}, {54, "TEXTO B"}, {71, "Y"}, {72, "1"}},
                                72);
    CopiaComprobante a, b;
    LeerParametroSI641(copia, "A", a);
    LeerParametroSI641(copia, "B", b);
    EXPECT_EQ(Vb::Trim(a.Nombre), "ORIGINAL");
    EXPECT_EQ(a.Caracter16 + a.Caracter71, "XY");
    EXPECT_EQ(std::vector<int>({a.Numero1, a.Numero2, a.Numero3, a.Numero4}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>({b.Numero1, b.Numero2, b.Numero3, b.Numero4}), std::vector<int>({11, 12, 13, 5}));
    EXPECT_EQ(a.ClaveFormato, "SI641F");
    EXPECT_EQ(b.ClaveFormato, "SI641G");
    // The pair joins two separate columns: 25 and 72 for copy A, 52 and 73 for copy B.
    EXPECT_EQ(a.Par, "P1");
    EXPECT_EQ(b.Par, "R "); // the text ends before 73
    EXPECT_EQ(a.Caracter26 + b.Caracter26, "QW");
    EXPECT_EQ(Vb::Trim(a.Texto27), "TEXTO A");
    EXPECT_EQ(Vb::Trim(b.Texto27), "TEXTO B");
}

EN_AMBOS_MOTORES(Familias, UserSettings)
{
    Usuario("LARGOCODIGO1");
    // Leftovers in the shared work arrays: the insert must not copy them into ALFA01 or NUME01,
    // and the later update must keep the ALFA01 already stored.
    RutinasGenerales::AuxiliarAlfa[1] = "VIEJO";
    RutinasGenerales::AuxiliarNume[1] = 9;
    GrabaOpcionUsuario("COLOR", "AZUL");
    // The key is SI621, the user cut or padded to eight characters, then the option: LARGOCODIGO1
    // becomes LARGOCOD, and ANA gets five blanks.
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI621LARGOCODCOLOR'"), "AZUL");
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM TABLAS WHERE ALFA01='VIEJO' OR NUME01=9"), 0);
    // users sharing their first 8 characters share their settings
    Usuario("LARGOCODIGO2");
    EXPECT_EQ(LeerOpcionUsuario("COLOR"), "AZUL");
    ASSERT_TRUE(ConstantesInicio::ConexionGestion->Execute("UPDATE TABLAS SET ALFA01='PROPIO' WHERE CLAVE='SI621LARGOCODCOLOR'"));
    RutinasGenerales::AuxiliarAlfa[1] = "VIEJO";
    GrabaOpcionUsuario("COLOR", "ROJO");
    EXPECT_EQ(LeerOpcionUsuario("COLOR"), "ROJO");
    EXPECT_EQ(Uno("SELECT ALFA01 FROM TABLAS WHERE CLAVE='SI621LARGOCODCOLOR'"), "PROPIO");
    Usuario("ANA");
    EXPECT_EQ(LeerOpcionUsuario("COLOR"), "");
    GrabaOpcionUsuario("COLOR", "VERDE");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI621ANA     COLOR'"), "VERDE");
}

EN_AMBOS_MOTORES(Familias, WithholdingScales)
{
    double n1, n2, n3;
    QString regimen, fila;
    Fila("SI48101", Texto({{1, "1000.5"}, {16, "10.5"}, {21, "3"}, {61, "123"}}));
    Fila("SI48102", Texto({{1, "1"}}));
    LeerParametroSI481("01", n1, n2, n3, regimen, fila);
    EXPECT_TRUE(RutinasGenerales::Encontrado);
    EXPECT_EQ(std::vector<double>({n1, n2, n3}), std::vector<double>({1000.5, 10.5, 3}));
    EXPECT_EQ(regimen, "123");
    LeerParametroSI481("02", n1, n2, n3, regimen, fila);
    EXPECT_EQ(regimen, "000");
    LeerParametroSI481("03", n1, n2, n3, regimen, fila);
    EXPECT_FALSE(RutinasGenerales::Encontrado);
    EXPECT_EQ(regimen, "000");
    EXPECT_EQ(n1, 0);

    // One scale is spread over the row with the bare code and its sub-rows 1 and 2. Rates 1 and 2
    // come from the first, 3 to 7 from sub-row 1 and rate 8 from sub-row 2. There is no eighth
    // amount, so importes[8] is 0.
    Fila("SI4911", Texto({{1, "HONORARIOS"}, {16, "100"}, {26, "2"}, {31, "1000"}, {41, "4"}, {46, "2000"},
                          {60, "B"}, {62, "R7 "}}));
    Fila("SI49111", Texto({{16, "200"}, {26, "6"}, {31, "3000"}, {41, "8"}, {46, "4000"}, {56, "10"}, {61, "456"},
                           {64, "5000"}, {74, "12"}, {79, "6000"}, {89, "14"}}));
    Fila("SI49112", Texto({{1, "7000"}, {11, "16"}}));
    std::vector<double> importes, alicuotas;
    double primero, segundo;
    QString descripcion, letra, codigo62;
    LeerParametroSI491("1", importes, alicuotas, primero, segundo, descripcion, letra, regimen, codigo62, fila);
    EXPECT_EQ(importes, std::vector<double>({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 0}));
    EXPECT_EQ(alicuotas, std::vector<double>({0, 2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(std::vector<double>({primero, segundo}), std::vector<double>({100, 200}));
    EXPECT_EQ(Vb::Trim(descripcion), "HONORARIOS");
    EXPECT_EQ(letra, "B");
    EXPECT_EQ(regimen, "456");
    EXPECT_EQ(codigo62, "R7");
    EXPECT_EQ(fila.left(12), "7000      16"); // the last row read is sub-row 2

    // a blank code reads nothing and leaves Encontrado and the row alone
    RutinasGenerales::Encontrado = true;
    fila = "SIN TOCAR";
    LeerParametroSI491("  ", importes, alicuotas, primero, segundo, descripcion, letra, regimen, codigo62, fila);
    EXPECT_TRUE(RutinasGenerales::Encontrado);
    EXPECT_EQ(fila, "SIN TOCAR");
    EXPECT_EQ(letra, "A");
    EXPECT_EQ(regimen, "000");
    EXPECT_EQ(importes, std::vector<double>(9, 0));

    // gross income: one jurisdiction fills one column
    Fila("SI531BAA", Texto({{16, "100"}, {26, "1.5"}, {31, "1000"}, {41, "2.5"}, {46, "2000"}, {60, "S"}, {62, "N"},
                            {64, "300"}}));
    Fila("SI531BAA1", Texto({{16, "200"}, {26, "3.5"}, {31, "3000"}, {41, "4.5"}, {46, "4000"}, {56, "5.5"}}));
    Fila("SI531BAA2", Texto({{69, "11.11"}, {75, "22.22"}}));
    RetencionIIBB r;
    // The caller sizes the arrays beforehand: five bands by two jurisdictions here, and three
    // slots in the vectors so that index 2 exists. The -1 shows up any slot that was not written.
    r.Importes.Redim(5, 2);
    r.Alicuotas.Redim(5, 2);
    for (auto* v : {&r.PrimerosImportes, &r.SegundosImportes, &r.TercerosImportes, &r.Otros1, &r.Otros2}) v->assign(3, -1);
    r.Marcas60.assign(3, "?");
    r.Marcas62.assign(3, "?");
    LeerParametroSI531("BAA", r, 2, fila);
    EXPECT_EQ(r.Importes(1, 2) + r.Importes(2, 2) + r.Importes(3, 2) + r.Importes(4, 2), 10000);
    EXPECT_EQ(r.Importes(5, 2), 0);
    EXPECT_EQ(r.Alicuotas(5, 2), 5.5);
    EXPECT_EQ(r.Alicuotas(1, 2), 1.5);
    EXPECT_EQ(r.PrimerosImportes[2] + r.SegundosImportes[2] + r.TercerosImportes[2], 600);
    EXPECT_EQ(r.Marcas60[2] + r.Marcas62[2], "SN");
    EXPECT_EQ(r.Otros1[2], 11.11);
    EXPECT_EQ(r.Otros2[2], 22.22);
    EXPECT_EQ(r.PrimerosImportes[1], -1); // other columns untouched
    LeerParametroSI531("XXX", r, 2, fila);
    EXPECT_FALSE(RutinasGenerales::Encontrado);
    EXPECT_EQ(r.PrimerosImportes[2], 0);
    EXPECT_EQ(r.Marcas60[2], "");
    LeerParametroSI531("BAA", r, 9, fila); // outside the caller's arrays: nothing is written
    EXPECT_TRUE(RutinasGenerales::Encontrado);
}

EN_AMBOS_MOTORES(Familias, FundAccountSets)
{
    RutinasGenerales::SucursalCero = "0000";
    auto cuentas12 = [](std::initializer_list<QString> c) {
        QString t;
        for (const QString& x : c) t += x.leftJustified(12);
        return t;
    };
    // the zero branch defines the set; the branch's own row "00" lacks account 2
    Fila("SI581AEF0000  00", cuentas12({"1.01", "1.02", "1.03"}));
    Fila("SI581AEF0001  00", cuentas12({"9.01"}));
    Fila("SI581AEF0000  02", cuentas12({"1.13"}));
    // The order in this row isn't the slot order: its second and third accounts go to slots 49 and
    // 48.
    Fila("SI581AEF0000  09", cuentas12({"4.47", "4.49", "4.48", "4.50", "4.79", "4.80"}));
    std::vector<QString> c;
    QVariant hallado;
    CargaParametroSI581("AEF0001", c, hallado);
    ASSERT_EQ(c.size(), 91u);
    EXPECT_TRUE(hallado.toBool());
    EXPECT_EQ(c[1], "9.01"); // the more specific pass wins
    EXPECT_EQ(c[2], "1.02"); // gaps come from the zero branch
    // Empty slots borrow from others: 19 and 20 take account 3, 41 takes 13, and 82 takes 41, so
    // 41 has to be filled before 82 is looked at.
    EXPECT_EQ(c[19], "1.03");
    EXPECT_EQ(c[20], "1.03");
    EXPECT_EQ(c[13], "1.13");
    EXPECT_EQ(c[41], "1.13");
    EXPECT_EQ(c[82], "1.13"); // 82 from 41, itself from 13
    EXPECT_EQ(c[81], "1.13");
    EXPECT_EQ(c[47] + c[48] + c[49], "4.474.484.49");
    EXPECT_TRUE(c[0].isEmpty() && c[71].isEmpty() && c[90].isEmpty());
    // a branch without rows of its own finds the zero branch's set
    CargaParametroSI581("AEF0005", c, hallado);
    EXPECT_TRUE(hallado.toBool());
    EXPECT_EQ(c[1], "1.01");

    // a set with only rows 03 to 10 fills its entries but is not found
    Fila("SI581BXX0001  03", cuentas12({"2.21"}));
    CargaParametroSI581("BXX0001", c, hallado);
    // A false hallado therefore does not mean that c is empty.
    EXPECT_FALSE(hallado.toBool());
    EXPECT_EQ(c[21], "2.21");

    // a code with a wildcard matches only itself
    CargaParametroSI581("A%", c, hallado);
    EXPECT_FALSE(hallado.toBool());

    // each code writes its own row
    GrabaParametroSI581("AEF0001", "UNO");
    GrabaParametroSI581("AEF0002", "DOS");
    GrabaParametroSI581("AEF0001", "TRES");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI581AEF0001  MM'"), "TRES");
    EXPECT_EQ(Uno("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI581AEF0002  MM'"), "DOS");
}
