/*
 * Tests the checks of accounts, cost centres and business areas, and the reading of entry models.
 * ModoCentroCosto decides where a code is looked up: C in the accounting database, T in the
 * parameter table, N nowhere, so that any code passes. Each check returns its result through the
 * return value, the reference arguments and the global Encontrado, which the next call overwrites
 * and must therefore be read first. AbrirContable has to run before a test in mode C.
 */
#include "BaseCodigos.h"
#include "codes/RutinasPelvorContable.h"
#include "data/EsquemaSql.h"
#include "data/Recordset.h"

using namespace RutinasPelvor;
using RutinasGenerales::Encontrado;

namespace {
// The accounting database from its schema, with a few rows.
void CrearContable(clsConexion& c)
{
    // ASSERT_TRUE can be used only in a function that returns void, so errors here reach the test
    // through gtest and not through a return value.
    QString error;
    ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(c.ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db/contabilidad"), &error))
        << error.toStdString();
    const QString cuenta = QStringLiteral("INSERT INTO CUENTAS (NROCUENTA,NOMCUENTA,GENCCOSTO,GENANEGOC,IMPUTABLE,IMPUTABLEO) ");
    // The blanks around CAJA are there to show that the name comes back trimmed.
    ASSERT_TRUE(c.Execute(cuenta + QStringLiteral("VALUES ('1.1.01', ' CAJA ', 'S', 'N', 'S', 'S')")));
    // Not postable through IMPUTABLE, while both GEN columns say S. A result of N for them must
    // then come from the check and not from the row.
    ASSERT_TRUE(c.Execute(cuenta + QStringLiteral("VALUES ('1.1', 'ACTIVO CORRIENTE', 'S', 'S', 'N', 'S')")));
    const QString centro = QStringLiteral(" (CCOSTO,NOMBRE,IMPUTABLE,IMPUTABLEO) ");
    ASSERT_TRUE(c.Execute(QStringLiteral("INSERT INTO CCOSTOS") + centro + QStringLiteral("VALUES ('ADM', 'ADMINISTRACION', 'S', 'S')")));
    // The opposite mix to account 1.1: IMPUTABLE is S and IMPUTABLEO is N, which is enough to
    // refuse a centre.
    ASSERT_TRUE(c.Execute(QStringLiteral("INSERT INTO CCOSTOS") + centro + QStringLiteral("VALUES ('GRAL', 'GENERAL', 'S', 'N')")));
    ASSERT_TRUE(c.Execute(QStringLiteral("INSERT INTO CCOSTO2") + centro + QStringLiteral("VALUES ('AN1', 'AREA UNO', 'S', 'S')")));
}
} // namespace

// Adds a second database to the fixture. Only the first test opens it; the others work on
// parameter rows.
class Contable : public BaseCodigos {
protected:
    // The accounting database beside the management one, on the same engine.
    bool AbrirContable(Motor motor)
    {
        auto con = AbrirEn(motor, QStringLiteral("contable"), QStringLiteral("contable.db"));
        // Without a connection the global stays as it was and the test stops at its ASSERT_TRUE.
        if (!con) return false;
        CrearContable(*con);
        ConstantesInicio::ConexionContable = con;
        Types::ParametrosEmpresa.ModoCentroCosto = "C";
        return true;
    }
};

// Goes through found, not postable and unknown codes in mode C, watching the name, Encontrado and
// the message of each.
EN_AMBOS_MOTORES(Contable, CuentasCentrosYAreasEnLaBaseContable)
{
    ASSERT_TRUE(AbrirContable(MotorActual()));
    QString cuenta = " 1.1.01 ", cc, an;
    EXPECT_EQ(ValidaCuentaContable(cuenta, cc, an), "CAJA");
    EXPECT_TRUE(Encontrado);
    // The argument is rewritten without its blanks, so the caller goes on with the code as stored.
    EXPECT_EQ(cuenta, "1.1.01");
    EXPECT_EQ(cc, "S");
    EXPECT_EQ(an, "N");

    cuenta = "1.1";   // not postable: the name comes back, the flags and the flag say no
    EXPECT_EQ(ValidaCuentaContable(cuenta, cc, an), "ACTIVO CORRIENTE");
    EXPECT_FALSE(Encontrado);
    EXPECT_EQ(cc, "N");
    EXPECT_EQ(an, "N");

    for (QString c : {QString(""), QString("9.9"), QString("1.1.01' OR '1'='1")}) {
        // Raised before each call, so that a false afterwards can only have been set by the check.
        Encontrado = true;
        // The third code contains quotes. Taken as one literal it matches no account; placed raw
        // in the condition it would match them all.
        EXPECT_EQ(ValidaCuentaContable(c, cc, an), "INEXISTENTE") << c.toStdString();
        EXPECT_FALSE(Encontrado);
    }

    QString codigo = " ADM", nombre;
    EXPECT_EQ(ValidaCentroCosto(codigo, nombre, true), "ADM");
    EXPECT_EQ(nombre, "ADMINISTRACION");
    EXPECT_TRUE(Encontrado);
    EXPECT_TRUE(ui().cajas.empty());

    codigo = "GRAL";
    ValidaCentroCosto(codigo, nombre, true);
    // A centre that exists but is not postable still returns its name, and differs from an unknown
    // one in the message.
    EXPECT_FALSE(Encontrado);
    EXPECT_EQ(nombre, "GENERAL");
    EXPECT_EQ(ui().Ultima().texto, "La Cuenta de Centro de Costos GRAL es NO IMPUTABLE.");
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbInformation);

    codigo = "XX";
    EXPECT_EQ(ValidaCentroCosto(codigo, nombre, true), "XX");
    EXPECT_EQ(nombre, "INEXISTENTE");
    EXPECT_EQ(ui().Ultima().texto, "No existe la Cuenta de Centro de Costos");
    EXPECT_EQ(ui().Ultima().titulo, "Centro de Costos");

    codigo = "AN1";
    EXPECT_EQ(ValidaAreaNegocio(codigo, nombre, false), "AN1");
    EXPECT_EQ(nombre, "AREA UNO");
    EXPECT_TRUE(Encontrado);
    // ADM is a cost centre in CCOSTOS and is absent from CCOSTO2, so its refusal shows that areas
    // have their own table.
    codigo = "ADM";
    ValidaAreaNegocio(codigo, nombre, true);
    EXPECT_FALSE(Encontrado);
    EXPECT_EQ(ui().Ultima().texto, "No Existe la Cuenta de Area de Negocio");
    EXPECT_EQ(ui().Ultima().titulo, "Area de Negocio");
}

// Covers modes T and N, neither of which needs AbrirContable.
EN_AMBOS_MOTORES(Contable, ParameterTableAndNoValidation)
{
    Types::ParametrosEmpresa.ModoCentroCosto = "T";
    // The account follows SI431 in the key; the two flags are read at positions 31 and 32.
    Fila("SI4311.1.01", Texto({{1, "CAJA"}, {31, "S"}, {32, "N"}}));
    Fila("SI441ADM", Texto({{1, "ADMINISTRACION Y FINANZAS GENERALES"}}));
    QString cuenta = "1.1.01", cc, an;
    EXPECT_EQ(ValidaCuentaContable(cuenta, cc, an), "CAJA");
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(cc, "S");
    cuenta = "";
    EXPECT_EQ(ValidaCuentaContable(cuenta, cc, an), "INEXISTENTE");
    EXPECT_FALSE(Encontrado);

    QString codigo = "ADM", nombre;
    ValidaCentroCosto(codigo, nombre, true);
    EXPECT_EQ(nombre, "ADMINISTRACION Y FINANZAS");     // 25 characters
    codigo = "NO";
    ValidaCentroCosto(codigo, nombre, true);
    EXPECT_FALSE(Encontrado);
    EXPECT_EQ(ui().Ultima().texto, "No existe la Cuenta de Centro de Costos");

    codigo = "CUALQUIERA";   // business areas have no table here: always accepted
    EXPECT_EQ(ValidaAreaNegocio(codigo, nombre, true), "CUALQUIERA");
    EXPECT_TRUE(Encontrado);
    EXPECT_TRUE(nombre.isEmpty());

    // In mode N an unknown account counts as found, with an empty name and its flags at N.
    Types::ParametrosEmpresa.ModoCentroCosto = "N";
    cuenta = "9.9";
    EXPECT_EQ(ValidaCuentaContable(cuenta, cc, an), "");
    EXPECT_TRUE(Encontrado);
    EXPECT_EQ(cc, "N");
    codigo = "ZZ";
    ValidaCentroCosto(codigo, nombre, true);
    EXPECT_TRUE(Encontrado);
}

// An entry model is read for a branch, or for branch 0000 if that branch has no lines of its own.
EN_AMBOS_MOTORES(Contable, EntryModelFallsBackToTheZeroBranch)
{
    Types::ParametrosEmpresa.LongitudSucursal = 4;
    Fila("SI561M10001  00", "CABEZA");
    Fila("SI561M10001  01", "LINEA 1 SUC 1");
    Fila("SI561M10000  00", "CABEZA GENERAL");
    Fila("SI561M10000  02", "LINEA 2 GENERAL");
    Fila("SI561M10000  01", "LINEA 1 GENERAL");

    Recordset rs;
    LeerListaSI561("M1", "0001", rs);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Texto("FUNCION"), "LINEA 1 SUC 1");
    rs.MoveNext();
    // The branch's own line is the whole result: the general lines replace a missing set and are
    // not added to an existing one.
    EXPECT_TRUE(rs.Eof());

    // Branch 0002 has no rows, so the two lines of 0000 are returned.
    LeerListaSI561("M1", "0002", rs);
    QStringList lineas;
    for (; !rs.Eof(); rs.MoveNext()) lineas << rs.Texto("FUNCION");
    EXPECT_EQ(lineas, QStringList({"LINEA 1 GENERAL", "LINEA 2 GENERAL"}));

    LeerListaSI561("M9", "0001", rs);
    EXPECT_TRUE(rs.Eof());
    // a model code holding a wildcard matches only itself
    LeerListaSI561("M_", "0000", rs);
    EXPECT_TRUE(rs.Eof());
}
