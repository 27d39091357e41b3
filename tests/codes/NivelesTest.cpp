/*
 * Checks how an account code typed in pieces is padded to the level lengths of its kind and how an
 * entity is then found from it. A definition text is parsed into the shared level counts, lengths
 * and names, and the validation rewrites the text field and reports a code that is too long. The
 * lookup tries a free search first and, if that fails, validates the typed text and reads by the
 * padded code. The company parameters have to hold the definitions before the validation or the
 * lookup runs.
 */
#include "PaisGuard.h"
#include "codes/RutinasPelvorNiveles.h"
#include "support/Soporte.h"

#include <QLineEdit>

using namespace RutinasPelvor;

namespace {
// A definition: number of levels, one length digit each, names at 10*i.
QString Definicion(const QString& largos, const QStringList& nombres = {})
{
    // The count goes in front of the lengths: three levels of 2, 3 and 4 digits give 3234.
    QString d = QString::number(largos.size()) + largos;
    d = d.leftJustified(100, QLatin1Char(' '));
    // Names start at positions 10, 20 and 30 counted from 1, which are 9, 19 and 29 for replace.
    // The padding to 100 before this is needed, since replace does nothing beyond the end of a
    // string.
    for (int i = 0; i < nombres.size(); ++i) d.replace(10 * (i + 1) - 1, 10, nombres[i].leftJustified(10, QLatin1Char(' ')));
    return d;
}
} // namespace

class Niveles : public Soporte::PruebaConUi {
protected:
    // Copies the parameters when the fixture is built and restores them when it is destroyed, even
    // after a failed assertion.
    ParametrosGuardados guardados;
};

TEST_F(Niveles, ParsesLengthsNamesAndTotal)
{
    CargaNiveles(Definicion("234", {"Grupo", " Subgrupo", "Item"}));
    EXPECT_EQ(CantidadNiveles, 3);
    // The total is the sum of the lengths, 2 + 3 + 4.
    EXPECT_EQ(LongitudCodigo, 9);
    EXPECT_EQ(LongitudesNivel[1], 2);
    EXPECT_EQ(LongitudesNivel[3], 4);
    EXPECT_EQ(NombresNivel[1], "Grupo");
    EXPECT_EQ(NombresNivel[2], "Subgrupo");
    // a shorter definition leaves the later entries as they were
    CargaNiveles(Definicion("5"));
    EXPECT_EQ(CantidadNiveles, 1);
    EXPECT_EQ(LongitudCodigo, 5);
    EXPECT_EQ(LongitudesNivel[3], 4);
    CargaNiveles(QString(100, QLatin1Char(' ')));
    EXPECT_EQ(CantidadNiveles, 0);
    EXPECT_EQ(LongitudCodigo, 0);
    CargaNiveles(QString());
    EXPECT_EQ(LongitudCodigo, 0);
}

TEST_F(Niveles, PadsEachLevelAndRefusesLongCodes)
{
    Types::ParametrosEmpresa.NivelesArticulos = Definicion("234");
    Types::ParametrosEmpresa.NivelesClientes = Definicion("23");
    Types::ParametrosEmpresa.NivelesProveedores = QString(100, QLatin1Char(' '));
    // The expected text is the one left in the field, which is rewritten with the padded pieces
    // even when the code is refused.
    struct Caso { const char* tipo; QString tecleado; QString guardado; bool valido; };
    const Caso casos[] = {
        {"A", "1.23.4", "010230004", true},
        {"A", "5", "05", true},
        {"A", " 123456789 ", "123456789", true},
        {"A", "1.2.3.4", "0100200034", false},   // a fourth piece past the levels stays as typed
        {"A", "1..", "010000000", true},         // empty pieces are filled with zeros
        {"A", "1234567890", "1234567890", false},
        {"C", "123.4", "123004", false},         // a long piece stays whole
        {"C", "12.345", "12345", true},
        {"C", "1.2.3", "010023", false},
        {"C", "1.2.3.4", "010023.4", false},     // the last piece keeps its further dots
        {"P", "7", "7", false},                  // no levels: every code is too long
        {"X", "7", "7", false},                  // any other kind is a supplier
    };
    for (const auto& c : casos) {
        // The boxes pile up within one test, so they are cleared for the count at the end of each
        // round to concern a single case.
        ui().cajas.clear();
        QLineEdit texto;
        texto.setText(c.tecleado);
        EXPECT_EQ(ValidaLongitudCodigo(&texto, c.tipo), c.valido) << c.tecleado.toStdString();
        EXPECT_EQ(texto.text(), c.guardado) << c.tecleado.toStdString();
        EXPECT_EQ(ui().cajas.size(), c.valido ? 0u : 1u) << c.tecleado.toStdString();
    }
}

TEST_F(Niveles, RefusalMessageNamesTheKind)
{
    Types::ParametrosEmpresa.NivelesClientes = Definicion("2");
    QLineEdit texto;
    texto.setText("123");
    EXPECT_FALSE(ValidaLongitudCodigo(&texto, "C"));
    EXPECT_EQ(ui().Ultima().titulo, "Número de Cliente");
    EXPECT_EQ(ui().Ultima().texto,
              "La cantidad de caracteres ingresados supera la longitud definida en Datos Generales Niveles.");
    texto.setText("   ");
    // A blank field is accepted and left as it is, neither trimmed nor padded; the caller has to
    // decide whether a code is required.
    EXPECT_TRUE(ValidaLongitudCodigo(&texto, "C"));
    EXPECT_EQ(texto.text(), "   ");
}

TEST_F(Niveles, EntityFromTypedCode)
{
    Types::ParametrosEmpresa.NivelesClientes = Definicion("23");
    QStringList buscados, leidos;
    QString numero;
    RutinasZebrio::EntidadBuscada cliente;
    // Stands in for the free search and notes its arguments. On a match it sets numero, which the
    // Numero callback later hands back as the code to show.
    cliente.Buscar = [&](const QString& t, const QString& tb, const QString& pb) {
        buscados << t + "|" + tb + "|" + pb;
        if (t == "30-54668997-9") { numero = "0100007"; return true; }
        return false;
    };
    // Notes the code it was asked to read, with a plus or minus for the display flag, so the tests
    // can see the padded code and that the flag is passed on.
    cliente.Leer = [&](const QString& c, bool mostrar) {
        leidos << c + (mostrar ? "+" : "-");
        if (c == "01007") { numero = "01007"; return true; }
        return false;
    };
    cliente.Numero = [&] { return numero; };

    QLineEdit texto;
    texto.setText(" 30-54668997-9 ");
    EXPECT_TRUE(RutinasZebrio::BuscaCodigoIngresado("C", cliente, &texto, "X", "Y", true));
    // The code found by the search has seven digits, more than the 2 + 3 of the levels, and is
    // still accepted: the length check applies to what is typed, not to a search result.
    EXPECT_EQ(texto.text(), "0100007");
    EXPECT_EQ(buscados.last(), "30-54668997-9||");   // customers are searched by the text alone
    EXPECT_TRUE(leidos.isEmpty());

    texto.setText("1.7");
    EXPECT_TRUE(RutinasZebrio::BuscaCodigoIngresado("C", cliente, &texto, "", "", false));
    // The search has failed, so the text is padded to 01 and 007 before it is read.
    EXPECT_EQ(leidos.last(), "01007-");
    EXPECT_EQ(texto.text(), "01007");

    texto.setText("9.99");
    EXPECT_FALSE(RutinasZebrio::BuscaCodigoIngresado("C", cliente, &texto, "", "", true));
    EXPECT_EQ(leidos.last(), "09099+");

    // a code refused by its length is not read
    const int lecturas = leidos.size();
    // Both pieces are longer than their levels and stay whole, which makes seven characters
    // against five.
    texto.setText("123.4567");
    EXPECT_FALSE(RutinasZebrio::BuscaCodigoIngresado("C", cliente, &texto, "", "", true));
    EXPECT_EQ(leidos.size(), lecturas);

    texto.setText("  ");
    // A blank text finds nothing, although the length check by itself accepts it.
    EXPECT_FALSE(RutinasZebrio::BuscaCodigoIngresado("C", cliente, &texto, "", "", true));

    // articles pass the search kind and party
    Types::ParametrosEmpresa.NivelesArticulos = Definicion("9");
    texto.setText("ABC");
    RutinasZebrio::BuscaCodigoIngresado("A", cliente, &texto, "B", "P", false);
    EXPECT_EQ(buscados.last(), "ABC|B|P");
}
