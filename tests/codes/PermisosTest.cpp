/*
 * Checks the rules that decide which branches, price lists and other items a user may work with.
 * Restrictions are rows whose key is SI631, the user padded to 8 characters, one letter for the
 * kind and the code, and a row forbids instead of granting. Tests insert rows with Fila, pick the
 * current user with Usuario and then call the routine, which takes the user from shared state.
 * Results come back as return values, changed widgets, message boxes, table rows or fields of
 * Types::ParametrosEmpresa.
 */
#include "BaseCodigos.h"
#include "codes/RutinasZebrioPermisos.h"
#include "data/Recordset.h"
#include "data/Vb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace RutinasZebrio;

namespace {
// Reads the item texts of a combo or a list through one call. Both casts give null for another
// kind of widget, and for a null pointer, so the result is then an empty list.
QStringList Items(const QWidget* w)
{
    QStringList r;
    if (auto c = qobject_cast<const QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    if (auto l = qobject_cast<const QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
}
} // namespace

class Permisos : public BaseCodigos {
protected:
    // Reads the keys straight from the table instead of through the routines under test. The ORDER
    // BY lets callers compare with a fixed list whatever the insertion order.
    QStringList ClavesSI631()
    {
        QStringList r;
        Recordset rs;
        ConstantesInicio::ConexionGestion->OpenRecordset("SELECT CLAVE FROM TABLAS WHERE CLAVE LIKE 'SI631%' ORDER BY CLAVE",
                                                        rs, 3, 2);
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Texto("CLAVE");
        return r;
    }
};

EN_AMBOS_MOTORES(Permisos, RestrictionRowsOfTheEffectiveUser)
{
    // ANA takes five blanks to fill 8 characters, then comes S for the kind and 0002 for the code.
    Fila("SI631ANA     S0002", "");
    Fila("SI631ANA     L 3", "");
    Fila("SI631VENTAS  DD1", "");
    Fila("SI631LARGOCODS0001", "");

    Usuario("ANA");
    EXPECT_TRUE(TienePermiso("S", "0001"));
    EXPECT_FALSE(TienePermiso("S", "0002"));
    // Blanks in a code count: the row ends in "L 3", so " 3" is refused while "3" finds no row and
    // is allowed.
    EXPECT_FALSE(TienePermiso("L", " 3"));
    EXPECT_TRUE(TienePermiso("L", "3"));        // the code is used exactly as passed
    EXPECT_TRUE(TienePermiso("D", "D1"));

    // with a profile user only the profile's rows count
    Usuario("ANA", "VENTAS");
    // ANA's own row for 0002 no longer matters, because VENTAS has only the D1 row.
    EXPECT_TRUE(TienePermiso("S", "0002"));
    EXPECT_FALSE(TienePermiso("D", "D1"));

    // codes longer than 8 characters share the rows of their first 8
    Usuario("LARGOCODIGO1");
    // LARGOCODIGO1 is cut to LARGOCOD, which is the user part of the fourth row above.
    EXPECT_FALSE(TienePermiso("S", "0001"));
    Usuario("LARGOCODIGO2");
    EXPECT_FALSE(TienePermiso("S", "0001"));

    // the supervisor, as user or as profile, may use anything
    Fila("SI631DOVOZ   S0001", "");
    // The row just added would refuse 0001 to anyone else, so the result shows that the
    // supervisor's rows are ignored.
    Usuario("DOVOZ");
    EXPECT_TRUE(TienePermiso("S", "0001"));
    Usuario("OTRO", "DOVOZ");
    EXPECT_TRUE(TienePermiso("S", "0001"));

    // a typed code reaches the statement only as a literal
    Usuario("ANA");
    // Spliced in as raw text, the quote would end the literal and ANA's S0002 row would match,
    // giving false. True means the whole string was compared as a code.
    EXPECT_TRUE(TienePermiso("S", "0002' OR CLAVE LIKE '%"));
}

EN_AMBOS_MOTORES(Permisos, RefusalMessageNamesTheItem)
{
    Usuario("ANA");
    Fila("SI631ANA     S0002", "");
    Fila("SI631ANA     D01", "");
    Fila("SI631ANA     L02", "");
    Fila("SI631ANA     XFA", "");
    // The sense is the reverse of TienePermiso: false means the user may go on, and then no box is
    // shown.
    EXPECT_FALSE(ControlaUsuarioHabilitado("S", "0001"));
    EXPECT_TRUE(ui().cajas.empty());
    struct Caso { QString tipo, codigo, texto; };
    const Caso casos[] = {
        {"S", "0002", "Usted NO esta habilitado para operar con la sucursal 0002."},
        {"D", "01", "Usted NO esta habilitado para operar con el depósito 01."},
        {"L", "02", "Usted NO esta habilitado para operar con la lista de precios 02."},
        {"X", "FA", "Usted NO esta habilitado para operar con el código de comprobante FA."},
    };
    // Each refusal must show its own box, since Ultima is read after every call and the wording
    // depends on the kind.
    for (const auto& c : casos) {
        EXPECT_TRUE(ControlaUsuarioHabilitado(c.tipo, c.codigo));
        EXPECT_EQ(ui().Ultima().texto, c.texto);
        EXPECT_EQ(ui().Ultima().titulo, "Control de Usuario");
        EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbInformation);
    }
}

EN_AMBOS_MOTORES(Permisos, PermittedBranches)
{
    auto& p = Types::ParametrosEmpresa;
    p.LongitudSucursal = 4;
    // These rows are the existing branches, SI261 plus a 4-character code. The permitted list is
    // these codes less the user's S rows, joined with semicolons.
    for (const char* s : {"SI2610001", "SI2610002", "SI2610003"}) Fila(s, "SUCURSAL");
    Fila("SI631ANA     S0002", "");
    Fila("SI631A_B     S0001", "");
    Fila("SI631AXB     S0003", "");

    Usuario("ANA");
    CodigosPermitidosUsuario();
    EXPECT_EQ(p.CodigosPermitidos, "0001;0003");
    EXPECT_FALSE(p.SinSucursalesPermitidas);

    // a user code holding a LIKE wildcard sees only its own rows
    Usuario("A_B");
    // With "_" taken as a wildcard, A_B would also match the AXB row and lose 0003, leaving only
    // "0002".
    CodigosPermitidosUsuario();
    EXPECT_EQ(p.CodigosPermitidos, "0002;0003");

    Usuario("DOVOZ");
    CodigosPermitidosUsuario();
    // An empty list with the flag off stands for no restriction, which is why a user with nothing
    // left needs a different answer below.
    EXPECT_EQ(p.CodigosPermitidos, "");
    EXPECT_FALSE(p.SinSucursalesPermitidas);

    // restricted from every branch: allowed none, never "no restriction"
    Fila("SI631TODAS   S0001", "");
    Fila("SI631TODAS   S0002", "");
    Fila("SI631TODAS   S0003", "");
    Usuario("TODAS");
    CodigosPermitidosUsuario();
    EXPECT_TRUE(p.SinSucursalesPermitidas);
    EXPECT_EQ(p.CodigosPermitidos, SinSucursales);
    // The marker must not contain a real branch code, or a caller filtering by the list would let
    // that branch through.
    for (const char* s : {"0001", "0002", "0003"}) EXPECT_FALSE(p.CodigosPermitidos.split(';').contains(s));
    // and the next user starts afresh
    Usuario("ANA");
    CodigosPermitidosUsuario();
    // The flag lives in shared parameters, so each call has to clear what the previous user left
    // there.
    EXPECT_FALSE(p.SinSucursalesPermitidas);
}

TEST_F(Permisos, NoBranchRowsMeansNoRestriction)
{
    ASSERT_TRUE(AbrirGestion(false));
    Fila("SI631ANA     S0002", "");
    Usuario("ANA");
    // ANA has a restriction but no SI261 row exists, so there is nothing to subtract it from. That
    // must not be mistaken for a user barred from every branch.
    CodigosPermitidosUsuario();
    EXPECT_EQ(Types::ParametrosEmpresa.CodigosPermitidos, "");
    EXPECT_FALSE(Types::ParametrosEmpresa.SinSucursalesPermitidas);
}

EN_AMBOS_MOTORES(Permisos, ForbiddenItemsLeaveTheLists)
{
    Fila("SI631ANA     L02", "");
    Fila("SI631ANA     L04", "");
    Fila("SI631ANA     L07", "");
    Usuario("ANA");

    QComboBox combo;
    // The code may stand on either side of the semicolon, and 02 appears three times to show how
    // many items a single row removes.
    combo.addItems({"01;Lista 1", "Lista 2;02", "02;Lista 2 bis", "03;Lista 3", "Lista 4;04", "02;Otra"});
    combo.setCurrentIndex(3);
    QuitaItemsRestringidos(&combo, "L", 2);
    // one item per row, code first or code last
    EXPECT_EQ(Items(&combo), QStringList({"01;Lista 1", "02;Lista 2 bis", "03;Lista 3", "02;Otra"}));
    // The selection goes back to the first item, although index 3 was chosen before the call.
    EXPECT_EQ(combo.currentIndex(), 0);

    QListWidget lista;
    lista.addItems({"01;Lista 1", "02;Lista 2"});
    QuitaItemsRestringidos(&lista, "L", 2);
    EXPECT_EQ(Items(&lista), QStringList({"01;Lista 1"}));

    QComboBox vacio;
    QuitaItemsRestringidos(&vacio, "L", 2);
    // An empty combo has no first item to select, so the index stays at -1.
    EXPECT_EQ(vacio.currentIndex(), -1);

    Usuario("DOVOZ");
    QComboBox todo;
    todo.addItems({"02;Lista 2", "04;Lista 4"});
    todo.setCurrentIndex(1);
    QuitaItemsRestringidos(&todo, "L", 2);
    EXPECT_EQ(todo.count(), 2);
    // Nothing is removed for the supervisor, yet the selection is still moved from 1 to 0.
    EXPECT_EQ(todo.currentIndex(), 0);
}

EN_AMBOS_MOTORES(Permisos, ItemsNotOfferedInABranch)
{
    Types::ParametrosEmpresa.LongitudSucursal = 5;
    // Here the key is SI611, the branch code in 5 characters, the kind and the item code, with no
    // user in it.
    Fila("SI61100001L03", "");
    Fila("SI61100002L01", "");
    Usuario("DOVOZ");   // branch rows apply to everybody
    QComboBox combo;
    combo.addItems({"01;Lista 1", "03;Lista 3", "Lista 3;03"});
    combo.setCurrentIndex(2);
    QuitaItemsRestringidosSucursal("00001", &combo, "L", 2);
    // Only the row of branch 00001 applies: it takes out "03;Lista 3", while 01, barred in 00002,
    // stays.
    EXPECT_EQ(Items(&combo), QStringList({"01;Lista 1", "Lista 3;03"}));   // code first only
    EXPECT_EQ(combo.currentIndex(), 0);
}

EN_AMBOS_MOTORES(Permisos, RestrictionsOfAKindNeedSecurity)
{
    Fila("SI631ANA     L02", "");
    RutinasGenerales::SeguridadActiva = false;
    // The same row is present for both L calls, so the switch alone changes the answer.
    EXPECT_FALSE(HayRestriccionesTipo("L"));
    RutinasGenerales::SeguridadActiva = true;
    EXPECT_TRUE(HayRestriccionesTipo("L"));
    EXPECT_FALSE(HayRestriccionesTipo("S"));
}

EN_AMBOS_MOTORES(Permisos, NewItemsStartForbiddenToOrdinaryUsers)
{
    using RutinasGenerales::RegistroUsuario;
    auto usuario = [](const QString& codigo, const QString& perfil = QString()) {
        RegistroUsuario r;
        r.Codigo = codigo;
        r.UsuarioPerfil = perfil;
        r.Ajustar();
        return r;
    };
    // The list mixes users who should get a row with those who should not: supervisor-like codes,
    // a user with a profile and a blank code.
    const std::vector<RegistroUsuario> usuarios = {usuario("ANA"), usuario("DOVOZ"), usuario("DOROZ"),
                                                   usuario("ZUREVA"), usuario("PERFILADO", "VENTAS"),
                                                   usuario("VENTAS"), usuario("LARGOCODIGO1"), usuario("")};
    // The users are read from this file, so it must exist before the call. A failed write stops
    // the test here.
    ASSERT_TRUE(RutinasGenerales::EscribeArchivoUsuarios(Carpeta() + "Kel2Pas.dat", RutinasGenerales::CabeceraUsuarios(),
                                                         usuarios));
    Fila("SI631ANA     L09", "");
    Fila("SI631DOVOZ   L09", "");

    ActualizaPermisoUsuarios("A", "L", "09");
    // Only VENTAS and LARGOCOD gain a row. ANA already had one, DOVOZ's is the one inserted above,
    // and DOROZ, ZUREVA, PERFILADO and the blank code get none.
    EXPECT_EQ(ClavesSI631(), QStringList({"SI631ANA     L09", "SI631DOVOZ   L09", "SI631LARGOCODL09", "SI631VENTAS  L09"}));
    ActualizaPermisoUsuarios("A", "L", "09");   // never a second row
    EXPECT_EQ(ClavesSI631().size(), 4);

    // A row for another code shows that the removal is limited to 09.
    Fila("SI631ANA     L10", "");
    ActualizaPermisoUsuarios("B", "L", "09");   // every user's row goes, the supervisor's too
    EXPECT_EQ(ClavesSI631(), QStringList({"SI631ANA     L10"}));
}

TEST_F(Permisos, UsersFileThatCannotBeOpenedWritesNothing)
{
    ASSERT_TRUE(AbrirGestion(false));
    // Pointing at a missing folder makes the users file impossible to open; the call must then
    // leave the table untouched.
    ConstantesInicio::CarpetaEmpresa = Carpeta() + "no-existe/";
    ActualizaPermisoUsuarios("A", "L", "09");
    EXPECT_TRUE(ClavesSI631().isEmpty());
}

EN_AMBOS_MOTORES(Permisos, OptionFlags)
{
    Fila("SI051ANA     CC", "SSNNSNNNNNNNNNNNSNNS");
    Fila("SI051VENTAS  CC", "NNS");
    Usuario("ANA");
    QString usuario, opciones;
    // An empty user is filled in with the current one, padded to 8 characters. The 20 stored flags
    // are completed with N up to 100.
    LeeOpcionesUsuario(usuario, "CC", opciones);
    EXPECT_EQ(usuario, "ANA     ");
    EXPECT_EQ(opciones, "SSNNSNNNNNNNNNNNSNNS" + QString(80, 'N'));
    // Positions count from 0, so this is the 17th flag.
    EXPECT_EQ(opciones.at(16), 'S');

    usuario = "VENTAS";
    LeeOpcionesUsuario(usuario, "CC", opciones);
    EXPECT_EQ(usuario, "VENTAS  ");
    EXPECT_EQ(Vb::Left(opciones, 3), "NNS");

    Usuario("ANA", "VENTAS");
    // Without clearing, the name left by the previous call would be used and the profile would
    // never be tested.
    usuario.clear();
    LeeOpcionesUsuario(usuario, "CC", opciones);
    EXPECT_EQ(usuario, "VENTAS  ");

    Fila("SI051DOVOZ   CC", "SSSS");
    usuario = "DOVOZ";
    LeeOpcionesUsuario(usuario, "CC", opciones);
    // The supervisor's stored flags are ignored and come back as all N, the same as for a user
    // with no row.
    EXPECT_EQ(opciones, QString(100, 'N'));
    usuario = "NADIE";
    LeeOpcionesUsuario(usuario, "CC", opciones);
    EXPECT_EQ(opciones, QString(100, 'N'));
}

TEST_F(Permisos, AuxiliaryValueLocksTheControl)
{
    Usuario("ANA");
    QLineEdit texto;
    AsignaAuxiliarUsuario(&texto);
    EXPECT_TRUE(texto.isEnabled());
    RutinasGenerales::UsuarioActual.Auxiliar = " 0003      ";
    AsignaAuxiliarUsuario(&texto);
    // The value is trimmed before it is shown, and the control is then disabled so that the user
    // can't change it.
    EXPECT_EQ(texto.text(), "0003");
    EXPECT_FALSE(texto.isEnabled());
}
