// Per-user layouts and the general look in the registry store.
#include "BaseGrilla.h"

#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "grids/RutinasGrilla.h"

using namespace RutinasGrilla;

namespace {

class Layout : public PruebaGrilla::ConUi {
protected:
    static void Columnas(Grilla& g, int n)
    {
        for (int i = 0; i < n; ++i) g.AgregaColumna(QStringLiteral("Col %1").arg(i), QStringLiteral("C%1").arg(i));
    }
};

} // namespace

TEST_F(Layout, GuardaLosGruposDeCadaColumna)
{
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("ANA");
    Grilla g;
    Columnas(g, 3);
    g.Columna(0).Order = 2;
    g.Columna(1).Order = 0;
    g.Columna(2).Order = 1;
    g.Columna(0).Width = 800;
    g.Columna(1).Width = 15;
    g.Columna(2).Width = 12000;   // stored as the widest the format holds
    g.Columna(1).Visible = false;
    g.Columna(2).HeadAlignment = 2;
    g.Columna(2).Alignment = 1;
    g.HeadFont.Tamanio = 8.25;
    GuardaConfiguracion(g, QStringLiteral("Ventas/Diarias"), true);
    const QString sec = QStringLiteral("ANA\\Ventas\\Diarias");
    EXPECT_EQ(ClaveGrilla(QStringLiteral("Ventas/Diarias")), sec);
    EXPECT_EQ(Registry::LeerValor(sec, QStringLiteral("Orden")), QStringLiteral("002000001"));
    EXPECT_EQ(Registry::LeerValor(sec, QStringLiteral("Ancho")), QStringLiteral("080000159999"));
    EXPECT_EQ(Registry::LeerValor(sec, QStringLiteral("AlineaTitulo")), QStringLiteral("002"));
    EXPECT_EQ(Registry::LeerValor(sec, QStringLiteral("AlineaItem")), QStringLiteral("331"));
    EXPECT_EQ(Registry::LeerValor(sec, QStringLiteral("Invisible")), QStringLiteral("001"));
    EXPECT_EQ(Registry::LeerValor(sec, QStringLiteral("HeadSize")), QStringLiteral(" 8.25"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La configuración de la grilla VENTAS/DIARIAS\r\nha sido guardada para el usuario ANA"));

    // applied to the same grid with seven columns: the first three follow the layout
    Grilla siete;
    Columnas(siete, 7);
    ASSERT_TRUE(AplicaConfiguracion(siete, QStringLiteral("Ventas/Diarias")));
    EXPECT_EQ(siete.Columna(0).Order, 2);
    EXPECT_EQ(siete.Columna(1).Order, 0);
    EXPECT_EQ(siete.Columna(2).Order, 1);
    EXPECT_EQ(siete.Columna(5).Order, 5);
    EXPECT_EQ(siete.Columna(1).Width, 15);
    EXPECT_EQ(siete.Columna(2).Width, 9999);
    EXPECT_FALSE(siete.Columna(1).Visible);
    EXPECT_EQ(siete.Columna(2).Alignment, 1);
    // applied to a grid of two columns: the third group is ignored
    Grilla dos;
    Columnas(dos, 2);
    ASSERT_TRUE(AplicaConfiguracion(dos, QStringLiteral("Ventas/Diarias")));
    EXPECT_EQ(dos.Columna(0).Order, 1);
    EXPECT_EQ(dos.Columna(1).Order, 0);

    RestableceConfiguracion(g, QStringLiteral("Ventas/Diarias"), false);
    Grilla otra;
    Columnas(otra, 3);
    EXPECT_FALSE(AplicaConfiguracion(otra, QStringLiteral("Ventas/Diarias")));
    EXPECT_FALSE(AplicaConfiguracion(otra, QStringLiteral("  ")));
}

TEST_F(Layout, ValoresLeidosDelRegistro)
{
    const QString sec = QStringLiteral("Stock");
    Registry::GrabaValor(sec, QStringLiteral("Orden"), QStringLiteral("000001002003"));
    Registry::GrabaValor(sec, QStringLiteral("Invisible"), QStringLiteral("001004"));
    Registry::GrabaValor(sec, QStringLiteral("HeadLines"), QStringLiteral("3"));
    Registry::GrabaValor(sec, QStringLiteral("RowDividerStyle"), QStringLiteral("10"));
    Registry::GrabaValor(sec, QStringLiteral("ColDividerStyle"), QStringLiteral("7"));
    Registry::GrabaValor(sec, QStringLiteral("RowsSize"), QStringLiteral(" 9.75"));
    Grilla g;
    Columnas(g, 4);
    ASSERT_TRUE(AplicaConfiguracion(g, sec));
    EXPECT_FALSE(g.Columna(1).Visible);
    EXPECT_TRUE(g.Columna(3).Visible);
    EXPECT_EQ(g.HeadLines, 1);
    EXPECT_EQ(g.RowDividerStyle, 10);        // "10" sorts between "0" and "6"
    EXPECT_EQ(g.Columna(0).DividerStyle, 2); // "7" is ignored
    EXPECT_DOUBLE_EQ(g.Font.Tamanio, 9.75);
    EXPECT_EQ(g.Columna(0).Width, 0);        // no widths stored
    Registry::GrabaValor(sec, QStringLiteral("HeadLines"), QStringLiteral("2"));
    ASSERT_TRUE(AplicaConfiguracion(g, sec));
    EXPECT_EQ(g.HeadLines, 2);
}

TEST_F(Layout, MascarasPorTitulo)
{
    Types::ParametrosEmpresa.MascaraImporte = QStringLiteral("#,##0.00");
    Types::ParametrosEmpresa.MascaraImporte2 = QStringLiteral("##########,##0.00");
    Grilla g;
    g.AgregaColumna(QStringLiteral("Importe ML"), QStringLiteral("IMPORTE"));
    g.AgregaColumna(QStringLiteral("Importe M.E."), QStringLiteral("IMPORTE2"));
    g.AgregaColumna(QStringLiteral("Cotización"), QStringLiteral("COTIZ")).NumberFormat = QStringLiteral("0.00");
    g.AgregaColumna(QStringLiteral("Cuenta ML"), QStringLiteral("IMPUTACML"));
    EXPECT_FALSE(AplicaConfiguracion(g, QStringLiteral("SinLayout")));
    EXPECT_EQ(g.Columna(0).NumberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g.Columna(1).NumberFormat, QStringLiteral("##########,##0.00"));
    EXPECT_EQ(g.Columna(2).NumberFormat, QStringLiteral("#########0.0000"));
    EXPECT_TRUE(g.Columna(3).NumberFormat.isEmpty());
}

TEST_F(Layout, AspectoGeneral)
{
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("ANA");
    AplicaConfiguracionGeneral();
    EXPECT_EQ(ConfiguracionGrillas.HeadBackColor, 16754856);
    Grilla muestra;
    muestra.AgregaColumna(QStringLiteral("A"), QStringLiteral("A")).DividerStyle = 4;
    muestra.BackColor = 255;
    muestra.Font.Nombre = QStringLiteral("Arial");
    muestra.Font.Negrita = true;
    GuardaConfiguracionGeneral(muestra);
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("ANA\\Grillas"), QStringLiteral("BackColor")), QStringLiteral("255"));
    AplicaConfiguracionGeneral();
    EXPECT_EQ(ConfiguracionGrillas.BackColor, 255);
    EXPECT_EQ(ConfiguracionGrillas.Font.Nombre, QStringLiteral("Arial"));
    EXPECT_TRUE(ConfiguracionGrillas.Font.Negrita);
    EXPECT_EQ(ConfiguracionGrillas.ColDividerStyle, 4);
    Grilla g;
    g.AgregaColumna(QStringLiteral("Nro"), QStringLiteral("NRO")).NumberFormat = QStringLiteral("&&&&-&&&&&&&&");
    Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    Types::ParametrosEmpresa.MascaraComprobante = QStringLiteral("&&&&-&&&&&&&&");
    g.Columna(0).Width = 300;
    IniciaGrilla(g);
    EXPECT_EQ(g.BackColor, 255);
    EXPECT_EQ(g.Columna(0).Width, 1425);
    EXPECT_EQ(g.GroupByCaption, QStringLiteral("Para ordenar, arrastre el título de la columna deseada y suéltela aquí."));
    // a colour that is no number stops the reading there
    Registry::GrabaValor(QStringLiteral("ANA\\Grillas"), QStringLiteral("EvenRowStyleBackColor"), QStringLiteral("rojo"));
    Registry::GrabaValor(QStringLiteral("ANA\\Grillas"), QStringLiteral("FontName"), QStringLiteral("Courier"));
    AplicaConfiguracionGeneral();
    EXPECT_EQ(ConfiguracionGrillas.BackColor, 255);
    EXPECT_EQ(ConfiguracionGrillas.Font.Nombre, QStringLiteral("Tahoma"));
    BorraConfiguracionGeneral();
    AplicaConfiguracionGeneral();
    EXPECT_EQ(ConfiguracionGrillas.BackColor, 0xFFFF9F);
}
