// The field catalogue of the voucher print formats: the sizes of every list,
// the first and last entries, auxiliary names, countries and installations.
#include "BaseImpresion.h"

#include "printing/RutinasZebrioImpresion.h"

using RutinasZebrio::CargaCamposFormato;

namespace {
// Counts the filled slots. The array starts with empty strings, so a type or section that loads
// nothing gives 0.
int Cantidad(const char* tipo, const char* seccion)
{
    std::array<QString, 171> l;
    CargaCamposFormato(QString::fromLatin1(tipo), QString::fromLatin1(seccion), l);
    int n = 0;
    for (const auto& e : l) n += e.isEmpty() ? 0 : 1;
    return n;
}
// Returns all 171 slots, gaps included, because the tests address entries by index and compare
// whole lists.
std::array<QString, 171> Lista(const char* tipo, const char* seccion)
{
    std::array<QString, 171> l;
    CargaCamposFormato(QString::fromLatin1(tipo), QString::fromLatin1(seccion), l);
    return l;
}
} // namespace

TEST_F(BaseImpresion, CatalogoCantidadesPorTipoYSeccion)
{
    ASSERT_TRUE(AbrirGestion(false));
    // Country, installation code and WSRGFE each change some entries, as the last test here shows,
    // so the counts below hold for this combination of the three.
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    Types::ParametrosEmpresa.CodigoInstalacion = QStringLiteral("    ");
    Types::ParametrosEmpresa.WSRGFE = QStringLiteral("2485");
    struct Fila {
        const char* tipo;
        int c, i, p;
    };
    // Each row holds the type and its filled slots for header, items and footer: FC has 106, 73
    // and 155. A zero, as for the items of FR, requires that the list be empty.
    const Fila tabla[] = {{"FC", 106, 73, 155}, {"NC", 105, 73, 154}, {"ND", 103, 73, 151}, {"FO", 100, 73, 148},
                          {"RE", 96, 72, 119},  {"PD", 60, 56, 111},  {"PS", 60, 47, 111},  {"FR", 50, 0, 0},
                          {"DC", 48, 0, 0},     {"FP", 44, 3, 91},    {"CP", 44, 3, 91},    {"DP", 44, 3, 91},
                          {"RF", 44, 3, 91},    {"OC", 44, 60, 104},  {"IR", 53, 82, 98},   {"RQ", 25, 40, 27},
                          {"CO", 29, 25, 30},   {"VP", 27, 37, 30},   {"VM", 30, 53, 29},   {"AI", 29, 53, 29},
                          {"RS", 58, 55, 39},   {"RC", 52, 16, 63},   {"OP", 33, 16, 69},   {"CH", 22, 0, 0},
                          {"ET", 46, 0, 0}};
    for (const Fila& f : tabla) {
        EXPECT_EQ(Cantidad(f.tipo, "C"), f.c) << f.tipo << " header";
        EXPECT_EQ(Cantidad(f.tipo, "I"), f.i) << f.tipo << " items";
        EXPECT_EQ(Cantidad(f.tipo, "P"), f.p) << f.tipo << " footer";
    }
    // An entry is a description, a semicolon and a field code. In the text entries of this header
    // the field number is one less than the index: slot 15 holds A1438, field 14 with width 38.
    const auto fc = Lista("FC", "C");
    EXPECT_EQ(fc[0], QStringLiteral("Texto Fijo;L"));
    EXPECT_EQ(fc[1], QStringLiteral("Nombre de la Empresa;A0040"));
    EXPECT_EQ(fc[2], QStringLiteral("Número de Cliente;A0107"));
    EXPECT_EQ(fc[15], QStringLiteral("Descripción del Comprobante;A1438"));
    EXPECT_EQ(fc[150], QStringLiteral("Cotización Moneda Extranjera;N42124"));
    const auto fp = Lista("FP", "I");
    // Slot 0 is empty here although slot 2 is filled. Lists can have gaps, which is why Cantidad
    // looks at every slot and does not stop at the first empty one.
    EXPECT_TRUE(fp[0].isEmpty());
    EXPECT_EQ(fp[2], QStringLiteral("Leyenda del Comprobante;A0250"));
    EXPECT_EQ(Lista("CH", "C")[0], QStringLiteral("Texto Fijo;L  20"));
    EXPECT_EQ(Cantidad("RC", "X"), 0);
    // An unknown section is not handled alike for all types: FC answers with its footer list,
    // while RC above gives nothing.
    EXPECT_EQ(Lista("FC", "X"), Lista("FC", "P"));
    EXPECT_EQ(Cantidad("ZZ", "C"), 0);
    // A width cut short in the original list reads complete.
    EXPECT_EQ(Lista("CO", "P")[21], QStringLiteral("2do Renglón de Comentario;A2050"));
    // The same slot has width 15 in PD and FP but 38 in FC, so the width depends on the voucher
    // type.
    EXPECT_EQ(Lista("PD", "C")[15], QStringLiteral("Descripción del Comprobante;A1415"));
    EXPECT_EQ(Lista("FP", "C")[15], QStringLiteral("Descripción del Comprobante;A1415"));
}

EN_AMBOS_MOTORES(BaseImpresion, CatalogoNombresAuxiliaresYLeyendas)
{
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    RutinasGenerales::LeyendaCuit = QStringLiteral("C.U.I.T.");
    RutinasGenerales::LeyendaProvincia = QStringLiteral("Provincia");
    // The name is at column 1 and a type letter at column 21. A, N and F are accepted in this
    // test, while the row with X must be passed over.
    Fila(QStringLiteral("SI511C01"), Texto({{1, QStringLiteral("Rubro")}, {21, QStringLiteral("A")}}));
    Fila(QStringLiteral("SI511C02"), Texto({{1, QStringLiteral("Sin tipo")}, {21, QStringLiteral("X")}}));
    Fila(QStringLiteral("SI511C03"), Texto({{1, QStringLiteral("Zona")}, {21, QStringLiteral("N")}}));
    Fila(QStringLiteral("SI511P01"), Texto({{1, QStringLiteral("Categoria")}, {21, QStringLiteral("F")}}));
    const auto fc = Lista("FC", "C");
    EXPECT_EQ(fc[11], QStringLiteral("1er Campo Auxiliar de Clientes (Rubro);A1020"));
    // Numbering closes up over the skipped row: Zona has key 03 but becomes the second field, and
    // the third keeps its plain description because no name is left for it.
    EXPECT_EQ(fc[12], QStringLiteral("2do Campo Auxiliar de Clientes (Zona);A1120"));
    EXPECT_EQ(fc[13], QStringLiteral("3er Campo Auxiliar de Clientes;A1220"));
    // The tax id label comes from the LeyendaCuit global set above and not from a fixed text.
    EXPECT_EQ(fc[8], QStringLiteral("Número de C.U.I.T.;A0715"));
    // OC: the supplier entries replace the customer ones at the same indexes.
    EXPECT_EQ(Lista("OC", "C")[11], QStringLiteral("1er Campo Auxiliar de Proveedores (Categoria);A1020"));
    // The same list on every call.
    EXPECT_EQ(Lista("FC", "C"), fc);
}

TEST_F(BaseImpresion, CatalogoPaisesInstalacionesYRegimen)
{
    ASSERT_TRUE(AbrirGestion(false));
    auto& p = Types::ParametrosEmpresa;
    p.Pais = QStringLiteral("P");
    auto fc = Lista("FC", "C");
    // The country changes both which entries exist and how wide they are: the description in slot
    // 15 has width 34 for P, 37 for U and 38 for the blank country.
    EXPECT_EQ(fc[51], QStringLiteral("Número de Timbrado;A5008"));
    EXPECT_EQ(fc[15], QStringLiteral("Descripción del Comprobante;A1434"));
    // The whole list is searched, so the entry may not turn up at another index either.
    for (const auto& e : fc) EXPECT_FALSE(e.startsWith(QStringLiteral("Código de Barras AFIP")));
    EXPECT_TRUE(Lista("FO", "C")[50].isEmpty());   // every country but Argentina
    p.Pais = QStringLiteral("U");
    EXPECT_EQ(Lista("FC", "C")[15], QStringLiteral("Descripción del Comprobante;A1437"));
    EXPECT_TRUE(Lista("FC", "I")[84].isEmpty());
    p.Pais = QStringLiteral(" ");
    EXPECT_FALSE(Lista("FC", "I")[84].isEmpty());

    // Installations: an unknown code changes nothing; Paraguay-only ones only there.
    const auto base = Lista("FC", "P");
    p.CodigoInstalacion = QStringLiteral("QQQQ");
    EXPECT_EQ(Lista("FC", "P"), base);
    p.CodigoInstalacion = QStringLiteral("VIRP");
    EXPECT_EQ(Lista("FC", "P")[84], QStringLiteral("Comisión;N3412I"));
    // The same code is tried under two countries. With the blank country slot 37 must equal the
    // reference; with P it becomes the bar code entry, so both conditions have to hold together.
    p.CodigoInstalacion = QStringLiteral("HAZU");
    EXPECT_EQ(Lista("FC", "P")[37], base[37]);
    p.Pais = QStringLiteral("P");
    EXPECT_EQ(Lista("FC", "P")[37], QStringLiteral("Código de Barras Pronet S.A.;A3638"));
    // Country and installation go back to blank first, so that WSRGFE is the one setting that
    // differs in the next checks.
    p.Pais = QStringLiteral(" ");
    p.CodigoInstalacion = QStringLiteral("    ");
    p.WSRGFE = QStringLiteral("2904");
    // Value 2904 changes the description in slot 85 but not its field code, N30060. The FP list
    // has no entry there even with that value.
    EXPECT_EQ(Lista("FC", "I")[85], QStringLiteral("Unidades de Referencia (RG 2904);N30060"));
    EXPECT_EQ(Lista("FP", "I")[85], QString());
    p.WSRGFE = QStringLiteral("2485");
    EXPECT_EQ(Lista("FC", "I")[85], QStringLiteral("Cantidad de Unidades por Caja;N30060"));
}
