/*
 * Sets up a test company whose accounting database is reached through the application's own
 * start-up, and offers helpers to fill and query it. Abrir resets the globals, creates the
 * accounting tables in the management database or in a file of their own, writes the settings
 * file, opens the connections and only then sets the accounting parameters. That order matters,
 * because the start-up needs the tables and settings in place. ContableParam runs this for each
 * engine and closes everything after the test.
 */
#include "BaseContable.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace PruebasContables {

using namespace ConstantesInicio;

// Used twice: as the suffix of the test names, where only letters, digits and underscores are
// allowed, and in SetUp as the engine name to require. A change here affects both.
std::string NombreMotor(const ::testing::TestParamInfo<Motor>& i)
{
    return i.param == Motor::Postgres ? "postgresql" : i.param == Motor::Mysql ? "mysql" : "sqlite";
}

// The assertions inside return from this function only. A caller that goes on to use the company
// has to check for a fatal failure itself.
void BaseContable::Abrir(Motor m, Contable c)
{
    motor = m;
    contable = c;
    RestableceGlobales();
    // These parameters are global and outlive a test. SupplierEntry, for one, leaves
    // OpcionAsientoProveedores at "S", which would change the next test in the same process.
    Types::ParametrosEmpresa = {};
    clsConexion::EsperaBloqueoMs = 10;
    clsConexion::LimiteBloqueoMs = 1000;
    empresa = std::make_unique<Soporte::EmpresaPrueba>(m);
    ASSERT_TRUE(empresa->Valida()) << empresa->Error().toStdString();
    CargaConstantes();
    CarpetaEmpresa = empresa->CarpetaEmpresa();
    // the server's SQL forms come with the installation's section
    const QString base = empresa->SeccionBase();
    // Cuts off the first line, the section header, so that the same settings can be written again
    // under [CONTABILIDAD].
    QString seccion = base.mid(base.indexOf(QLatin1Char('\n')) + 1);
    QString error;
    if (c == Contable::Separada) {
        // The separate database is created below as a SQLite file, so this variant has no meaning
        // for the server engines.
        ASSERT_EQ(m, Motor::Sqlite);
        seccion = QStringLiteral("BASE=ACCESS\nARCHIVO=CONTA.db\n");
        // A fresh name for each opening keeps it from replacing another registered connection. A
        // name that is not empty also tells TearDown that there is a connection to close.
        conexionContable = QStringLiteral("conta_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexionContable);
        db.setDatabaseName(empresa->CarpetaEmpresa() + QStringLiteral("CONTA.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(db, QStringLiteral(RIVI_SOURCE_DIR "/db/contabilidad"), &error))
            << error.toStdString();
    } else {
        // a differing setting makes the start-up open a second connection
        if (c == Contable::SegundaConexion) seccion += QStringLiteral("SYSTEMMDW=otra\n");
        // Both remaining variants put the accounting tables in the management database; they
        // differ only in whether the settings match.
        QSqlDatabase db = empresa->Base();
        ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(db, QStringLiteral(RIVI_SOURCE_DIR "/db/contabilidad"), &error))
            << error.toStdString();
    }
    // The first two settings come before the [CONTABILIDAD] header, so they still belong to the
    // base section.
    empresa->EscribirIni(base + QStringLiteral("TRANSACCIONES=S\nE-MAIL=NULL\n\n[CONTABILIDAD]\n") + seccion
                         + QStringLiteral("\n[TERCEROS]\nARCHIVO=\n"));
    ASSERT_TRUE(AbrirConexiones());
    PruebasLote::ParametrosDeLote();
    // These values are laid over the general batch parameters, so they have to come after
    // ParametrosDeLote.
    auto& p = Types::ParametrosEmpresa;
    p.TipoEnlaceContable = QStringLiteral("O");
    p.AsientoConUsuarioOrigen = true;
    p.OpcionEnlaceContable4 = QStringLiteral("N");
    // The codes return at the front of the entry numbers that the tests expect, such as PR0001,
    // VE0001 and ST0001.
    p.CodigoAsientoFondos = QStringLiteral("FO");
    p.CodigoAsientoProveedores = QStringLiteral("PR");
    p.CodigoAsientoVentas = QStringLiteral("VE");
    p.CodigoAsientoStock = QStringLiteral("ST");
    p.UsuarioContable = QStringLiteral("9.9.99");
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    ASSERT_TRUE(Tabla(QStringLiteral("SI121FA"), PruebasLote::Funcion({{1, QStringLiteral("Factura A")}, {16, QStringLiteral("FA")}})));
}

bool BaseContable::Tabla(const QString& clave, const QString& funcion)
{
    return Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('") + clave + QStringLiteral("','") + funcion
               + QStringLiteral("')"));
}

// Needs the connection that only the separate variant opens. A failed statement is recorded
// without stopping the test, and the result lets the caller stop it with ASSERT_TRUE.
bool BaseContable::SqlContable(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(conexionContable));
    const bool ok = q.exec(sql);
    if (!ok) ADD_FAILURE() << q.lastError().text().toStdString();
    return ok;
}

// A failed query comes back as a single "ERROR ..." row, so the comparison in the test shows the
// database's message. NULL is spelled out to tell it from empty text, and trimming removes the
// padding of fixed-width columns.
QStringList BaseContable::FilasContables(const QString& sql)
{
    QStringList filas;
    QSqlQuery q(QSqlDatabase::database(conexionContable));
    if (!q.exec(sql)) return {QStringLiteral("ERROR ") + q.lastError().text()};
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) c << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString().trimmed());
        filas << c.join(QLatin1Char('|'));
    }
    return filas;
}

// The voucher fields match the defaults of Cabecera, so a line and a header built without changes
// belong together. A test that passes another number to Cabecera must set NUMERO here too.
RenglonAsiento BaseContable::Renglon(const QString& cuenta, const QString& dh, double ml, double me,
                                     const QString& ccosto, const QString& anegoc)
{
    RenglonAsiento r;
    r.CUENTA = cuenta;
    r.DH = dh;
    r.IMPLOCAL = ml;
    r.IMPEXTR = me;
    r.CCOSTO = ccosto;
    r.ANEGOC = anegoc;
    r.CODIGO = QStringLiteral("FA");
    r.CASA = QStringLiteral("00001");
    r.NUMERO = QStringLiteral("00000001");
    r.LETRA = QStringLiteral("A");
    r.FECHAMOV = QStringLiteral("20261201");
    return r;
}

CabeceraAsiento BaseContable::Cabecera(const QString& modo, const QString& numero)
{
    CabeceraAsiento c;
    c.Modo = modo;
    c.FECHA = QStringLiteral("20261201");
    c.ASIENTO = QStringLiteral("PR");
    c.FECHAMOV = QStringLiteral("20261201");
    c.CODIGO = QStringLiteral("FA");
    c.CASA = QStringLiteral("00001");
    c.NUMERO = numero;
    c.LETRA = QStringLiteral("A");
    c.CLTEPROV = QStringLiteral("1000");
    c.ORIGEN = QStringLiteral("PR");
    c.TEXTO = QStringLiteral("Factura de prueba");
    return c;
}

void ContableParam::SetUp()
{
    PruebaConUi::SetUp();
    RIVI_REQUIERE_MOTOR(QString::fromStdString(NombreMotor({GetParam(), 0})));
    Abrir(GetParam());
}

void ContableParam::TearDown()
{
    Cerrar();
    if (!conexionContable.isEmpty() && QSqlDatabase::contains(conexionContable)) {
        // The temporary handle ends with this statement. Keeping it in a variable would leave the
        // connection in use when removeDatabase runs.
        QSqlDatabase::database(conexionContable).close();
        QSqlDatabase::removeDatabase(conexionContable);
    }
    PruebaConUi::TearDown();
}

} // namespace PruebasContables
