/*
 * Checks the registry layer from the bottom up: how names are normalised, which hive a call
 * reaches, how stored types and errors come back, and then the per-user and form settings built on
 * top. All but the first test run on ini files, so they can compare the stored text as well as
 * what the calls return. The tests steer the code through shared state: the hive selector, the
 * current user and the variables that name the hive files. Messages land in ui().cajas, so an
 * empty list there means that no error was shown.
 */
#include "data/Conexiones.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesRegistro.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "support/Soporte.h"
#include "RegistroPrueba.h"

#include <QCheckBox>
#include <QDialog>

TEST(RegistryNormaliza, PathsAndNames)
{
    struct Caso { QString entrada; QString esperado; };
    const Caso casos[] = {
        {QStringLiteral("  varios \\\\   \\ consulta  PROVEEDORES\\dovoz  "),
         QStringLiteral("Varios\\Consulta  Proveedores\\Dovoz")},
        {QStringLiteral("registry por usuario"), QStringLiteral("Registry Por Usuario")},
        {QStringLiteral("VER SALDO CTA.CTE."), QStringLiteral("Ver Saldo Cta.cte.")},
        {QStringLiteral("\\\\"), QString()},
        {QStringLiteral("Ñandú ÁRBOL"), QStringLiteral("Ñandú Árbol")},
    };
    // Each path part is trimmed, empty parts vanish and each word gets a capital with the rest in
    // lower case. Blanks inside a name stay, so "consulta  PROVEEDORES" keeps its two. Only a
    // blank or a separator starts a new word, not a dot: "CTA.CTE." becomes "Cta.cte.". A path of
    // separators alone gives an empty text.
    for (const auto& c : casos) EXPECT_EQ(Registry::NormalizaClave(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST_F(RegistroPrueba, ReadWriteByHive)
{
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Directorio")), QString());
    Registry::GrabaValorMaquina(QStringLiteral(" varios "), QStringLiteral("directorio"), QStringLiteral("/opt/r/"));
    // Storing this S does not by itself move the plain calls: while the selector is 0 the next
    // read still finds the machine's value.
    Registry::GrabaValorMaquina(QStringLiteral("Varios"), QStringLiteral("Registry Por Usuario"), QStringLiteral("S"));
    // Any spelling of section and name reaches the value; the unset hive is the machine's.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("VARIOS"), QStringLiteral("DIRECTORIO")), QStringLiteral("/opt/r/"));
    EXPECT_TRUE(Soporte::LeerBytes(Carpeta() + QStringLiteral("maquina.ini")).contains("\"Directorio\"=\"/opt/r/\""));

    // The per-user switch sends the plain calls to the user hive; forced calls keep their hive.
    Registry::RaizRegistro = Registry::HKEY_CURRENT_USER;
    // There is no fall back to the other hive: the value exists for the machine, yet the user hive
    // gives an empty text.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Directorio")), QString());
    EXPECT_EQ(Registry::LeerValorMaquina(QStringLiteral("Varios"), QStringLiteral("Directorio")), QStringLiteral("/opt/r/"));
    Registry::GrabaValor(QStringLiteral("Varios"), QStringLiteral("Empresa"), QStringLiteral("EMP1"));
    // The forced read and the plain write above must leave the selector as they found it.
    EXPECT_EQ(Registry::RaizRegistro, Registry::HKEY_CURRENT_USER);
    EXPECT_EQ(Registry::LeerValorUsuario(QStringLiteral("varios"), QStringLiteral("empresa")), QStringLiteral("EMP1"));
    Registry::RaizRegistro = Registry::HKEY_LOCAL_MACHINE;
    // EMP1 went to the user hive only, so with the machine hive selected it is out of reach.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Empresa")), QString());
    EXPECT_TRUE(Registry::ExisteClave(QStringLiteral("varios")));
    EXPECT_FALSE(Registry::ExisteClave(QStringLiteral("Otra")));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(RegistroPrueba, TypesDeleteAndErrors)
{
    // Seeds the hive by hand to get types that the text calls do not write.
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("maquina.ini"),
                           "[SOFTWARE\\Tarvesco Software\\Rivi12\\Varios]\n"
                           "\"Cero\"=dword:00000000\n"
                           "\"Crudo\"=hex:01,02\n"
                           "\"Vacio\"=\"\"\n");
    // A dword comes back as decimal text, so zero is "0" and not an empty text. Binary data has no
    // text form here and reads as empty, just like a missing value.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Cero")), QStringLiteral("0"));
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Crudo")), QString());
    // An empty value is not deleted; a missing one gives 0.
    EXPECT_EQ(Registry::BorraValor(QStringLiteral("Varios"), QStringLiteral("Vacio")), 0);
    EXPECT_TRUE(Soporte::LeerBytes(Carpeta() + QStringLiteral("maquina.ini")).contains("\"Vacio\""));
    EXPECT_EQ(Registry::BorraValor(QStringLiteral("Varios"), QStringLiteral("Falta")), 0);
    // This call takes the whole path with the base key in front, while the others are given only
    // the section. The number 42 is then read back as text.
    EXPECT_EQ(Registry::AbreYGrabaValor(ConstantesInicio::ClaveRegistroBase + QStringLiteral("Varios"),
                                        QStringLiteral("Numero"), 42, 4),
              0);
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios"), QStringLiteral("Numero")), QStringLiteral("42"));
    // The key goes even though it still holds values.
    Registry::BorraClave(QStringLiteral("Varios"));
    EXPECT_FALSE(Registry::ExisteClave(QStringLiteral("Varios")));

    // A store that cannot be written shows the creation failure and goes on.
    qputenv("RIVI12_REGISTRO_MAQUINA", "/proc/no/registro.ini");
    // The hive file was already in use in this test, so the failure also shows that a changed
    // variable takes effect at once.
    Registry::GrabaValor(QStringLiteral("Varios\\Sub"), QStringLiteral("X"), QStringLiteral("1"));
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("CreateNewKey"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Acceso denegado.\r\n\r\nError Nº: 5\r\n\r\nSOFTWARE")));
    EXPECT_FALSE(RutinasGenerales::ControlaPermisosRegistro(QString()));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Permisos en el registro de Windows"));
    // With an empty argument the message names the base key itself, on a last line indented by 17
    // blanks.
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QString(17, QLatin1Char(' '))
                                             + QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarvesco Software\\Rivi12\\")));
}

TEST_F(RegistroPrueba, PerUserValuesAndFormSettings)
{
    using namespace RutinasGenerales;
    // The code is padded with blanks to 32 characters, but the key below must end in plain "Juan":
    // the padding may not reach the path.
    UsuarioActual.Codigo = QStringLiteral("JUAN").leftJustified(32);
    GuardaValorUsuario(QStringLiteral("Consulta Proveedores\\"), QStringLiteral("Ver Saldo Cta.Cte."), QStringLiteral(" S "));
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Consulta Proveedores\\Juan"), QStringLiteral("ver saldo cta.cte.")),
              QStringLiteral(" S "));
    // The value is stored with its blanks, as the raw read above shows; this reader trims them.
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Consulta Proveedores\\"), QStringLiteral("Ver Saldo Cta.Cte.")),
              QStringLiteral("S"));
    // A blank section gives an empty text without looking any further.
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("  "), QStringLiteral("Ver Saldo Cta.Cte.")), QString());

    // Form settings add the separator, turn "/" into "\" and read true until written "N".
    EXPECT_TRUE(LeeConfigFormulario(QStringLiteral("Consulta Proveedores/CtaCte"), QStringLiteral("Ordenar Por Fecha")));
    GuardaConfigFormulario(QStringLiteral("Consulta Proveedores/CtaCte"), QStringLiteral("Ordenar Por Fecha"), false);
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Consulta Proveedores\\Ctacte\\JUAN"), QStringLiteral("Ordenar Por Fecha")),
              QStringLiteral("N"));
    // A separator already at the end is not doubled, so this reaches the same key as the write
    // above.
    EXPECT_FALSE(LeeConfigFormulario(QStringLiteral("Consulta Proveedores/CtaCte\\"), QStringLiteral("ordenar por fecha")));
    // An empty form name reads false, unlike a setting that was never written, which reads true.
    EXPECT_FALSE(LeeConfigFormulario(QString(), QStringLiteral("Ordenar Por Fecha")));

    QCheckBox casilla;
    casilla.setChecked(true);
    GuardaPedirRangos(&casilla, QStringLiteral("Listado\\"));
    // Cleared between saving and loading, so that only the load can tick it again.
    casilla.setChecked(false);
    LeePedirRangos(&casilla, QStringLiteral("Listado\\"));
    EXPECT_TRUE(casilla.isChecked());
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Listado\\Juan"), QStringLiteral("Solicitud Rango")), QStringLiteral("S"));

    // Positions in twips: sizes below 3000 stored as 3000, and 3000 itself not applied back.
    QDialog f;
    f.setGeometry(-10, 20, 100, 300);
    GuardaPosicionFormulario(&f, QStringLiteral("Form\\"));
    // A pixel is 15 twips here. Left is -10 * 15 = -150 and is stored as 0, top is 20 * 15 = 300,
    // width is 100 * 15 = 1500 and is raised to 3000, and height is 300 * 15 = 4500.
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Form\\"), QStringLiteral("Left")), QStringLiteral("0"));
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Form\\"), QStringLiteral("Top")), QStringLiteral("300"));
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Form\\"), QStringLiteral("Width")), QStringLiteral("3000"));
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Form\\"), QStringLiteral("Height")), QStringLiteral("4500"));
    QDialog g;
    g.setGeometry(5, 5, 150, 150);
    RestauraPosicionFormulario(&g, QStringLiteral("Form\\"));
    // Only top (300 / 15 = 20) and height (4500 / 15 = 300) are applied. The stored left of 0 and
    // width of 3000 leave the dialog's own 5 and 150 in place.
    EXPECT_EQ(g.geometry(), QRect(5, 20, 150, 300));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(RegistroPrueba, PermissionTestFlipsTheValueAndMaximisedFormsKeepTheirPlace)
{
    using namespace RutinasGenerales;
    EXPECT_TRUE(ControlaPermisosRegistro(QString()));
    // An empty argument tests a key under Varios, and the first run leaves S there.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Varios\\Prueba Permisos"), QStringLiteral("Valor")), QStringLiteral("S"));
    EXPECT_TRUE(ControlaPermisosRegistro(QStringLiteral(" impresoras\\prueba permisos\\prueba permisos ")));
    EXPECT_TRUE(ControlaPermisosRegistro(QStringLiteral("Impresoras\\Prueba Permisos\\Prueba Permisos")));
    // Two runs under two spellings hit the same key: the first writes S, the second finds it and
    // writes N.
    EXPECT_EQ(Registry::LeerValor(QStringLiteral("Impresoras\\Prueba Permisos\\Prueba Permisos"), QStringLiteral("Valor")),
              QStringLiteral("N"));
    EXPECT_TRUE(ui().cajas.empty());

    QDialog f;
    f.setGeometry(30, 40, 400, 300);
    GuardaPosicionFormulario(&f, QStringLiteral("Form\\"));
    f.showMaximized();
    f.setWindowState(Qt::WindowMaximized);
    // Saving while maximised must not replace the earlier place: left stays 30 * 15 = 450 and
    // width 400 * 15 = 6000.
    GuardaPosicionFormulario(&f, QStringLiteral("Form\\"));
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Form\\"), QStringLiteral("Left")), QStringLiteral("450"));
    EXPECT_EQ(LeeValorUsuario(QStringLiteral("Form\\"), QStringLiteral("Width")), QStringLiteral("6000"));
}
