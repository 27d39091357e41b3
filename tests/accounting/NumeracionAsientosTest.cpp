// Two processes posting entries of one date never share an entry number.
#include "BaseContable.h"

#include "accounting/RutinasQuimelOnLine.h"
#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"

#include "support/ConexionPrueba.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <future>
#include <thread>

using namespace PruebasContables;
using namespace ConstantesInicio;

namespace {

const char* const kVarCarpeta = "RIVI_ASIENTOS_CARPETA";
const char* const kVarSalida = "RIVI_ASIENTOS_SALIDA";
const char* const kVarPrimero = "RIVI_ASIENTOS_PRIMERO";
const int kPorProceso = 200;

// The online link's parameters, as the posting needs them.
void ParametrosDelEnlace()
{
    auto& p = Types::ParametrosEmpresa;
    p.TipoEnlaceContable = QStringLiteral("O");
    p.AsientoConUsuarioOrigen = true;
    p.CodigoAsientoFondos = QStringLiteral("FO");
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
}

// An entry "PR" of invoice FA number numero: two lines of 10 on the two accounts.
void Entrada(CabeceraAsiento& c, RenglonesAsiento& r, const QString& numero)
{
    c.Modo = QStringLiteral("I");
    c.FECHA = QStringLiteral("20261201");
    c.FECHAMOV = QStringLiteral("20261201");
    c.ASIENTO = QStringLiteral("PR");
    c.CODIGO = QStringLiteral("FA");
    c.NUMERO = numero;
    r.assign(3, RenglonAsiento{});
    for (int k : {1, 2}) {
        r[size_t(k)].CUENTA = k == 1 ? QStringLiteral("1.1.01") : QStringLiteral("2.1.01");
        r[size_t(k)].DH = k == 1 ? QStringLiteral("D") : QStringLiteral("H");
        r[size_t(k)].IMPLOCAL = 10;
        r[size_t(k)].CODIGO = QStringLiteral("FA");
    }
}

// The boxes shown, for a failure's message.
QString Cajas(const Interfaz::PuertoGuionado& ui)
{
    QStringList l;
    for (const auto& k : ui.cajas) l << k.titulo + QStringLiteral(": ") + k.texto;
    return l.join(QLatin1Char('\n'));
}

// Posts an entry in a transaction of its own: committed when it was posted, else rolled back.
bool Postear(CabeceraAsiento& c, RenglonesAsiento& r)
{
    RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"), true);
    const bool hecho = RutinasQuimel::GeneraAsientoOnLine(c, r);
    RutinasBaseDatos::Transaccion(ConexionGestion, hecho ? QStringLiteral("C") : QStringLiteral("R"), true);
    return hecho;
}

// A worker of the test program: posts its entries, one transaction each; a
// posting the engine refuses on a lock is rolled back and tried again.
int Postea()
{
    RestableceGlobales();
    Types::ParametrosEmpresa = {};
    CargaConstantes();
    CarpetaEmpresa = qEnvironmentVariable(kVarCarpeta);
    clsConexion::EsperaBloqueoMs = 5;
    clsConexion::LimiteBloqueoMs = 2000;
    if (!AbrirConexiones()) return 2;
    PruebasLote::ParametrosDeLote();
    ParametrosDelEnlace();
    QFile salida(qEnvironmentVariable(kVarSalida));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Text)) return 3;
    const int primero = qEnvironmentVariableIntValue(kVarPrimero);
    for (int i = 0; i < kPorProceso; ++i) {
        bool hecho = false;
        for (int intento = 0; intento < 50 && !hecho; ++intento) {
            CabeceraAsiento c;
            RenglonesAsiento r;
            Entrada(c, r, QStringLiteral("%1").arg(primero + i, 8, 10, QLatin1Char('0')));
            hecho = Postear(c, r);
            salida.write(hecho ? c.ASIENTO.s().toLatin1() + '\n' : QByteArray("-\n"));
        }
        if (!hecho) return 4;
    }
    return 0;
}

int PosteaAsientos()
{
    Soporte::EntornoGuionado entorno;
    const int r = Postea();
    for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
        if (c) c->CloseDB();
    // the connections go before the program's statics do
    RestableceGlobales();
    return r;
}

const Soporte::Trabajador kPosteador(QStringLiteral("postea-asientos"), PosteaAsientos);

class ConAsientos : public ContableParam {
protected:
    // The two accounts and the voucher's code an entry "PR" needs.
    void Cuentas()
    {
        for (const char* cuenta : {"1.1.01", "2.1.01"})
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CUENTAS (NROCUENTA, GENCCOSTO, GENANEGOC) VALUES ('%1', 'N', 'N')").arg(cuenta)));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('CG011FA', 'Factura A')")));
    }
    // A trigger of the header that runs insercion after each row, in this
    // engine's words, and the statements that take it away.
    QStringList Disparador(const QString& insercion) const
    {
        if (motor == Motor::Postgres)
            return {QStringLiteral("CREATE FUNCTION ASIENTOC_COPIA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN ") + insercion
                        + QStringLiteral("; RETURN NEW; END $$"),
                    QStringLiteral("CREATE TRIGGER ASIENTOC_COPIA AFTER INSERT ON ASIENTOC FOR EACH ROW EXECUTE FUNCTION ASIENTOC_COPIA()")};
        if (motor == Motor::Mysql)
            return {QStringLiteral("CREATE TRIGGER ASIENTOC_COPIA AFTER INSERT ON ASIENTOC FOR EACH ROW ") + insercion};
        return {QStringLiteral("CREATE TRIGGER ASIENTOC_COPIA AFTER INSERT ON ASIENTOC BEGIN ") + insercion + QStringLiteral("; END")};
    }
    QStringList QuitaDisparador() const
    {
        if (motor == Motor::Postgres)
            return {QStringLiteral("DROP TRIGGER ASIENTOC_COPIA ON ASIENTOC"), QStringLiteral("DROP FUNCTION ASIENTOC_COPIA()")};
        return {QStringLiteral("DROP TRIGGER ASIENTOC_COPIA")};
    }
    // A trigger's statement holds semicolons: sent whole.
    bool Directo(const QString& sql)
    {
        QSqlQuery q(empresa->Base());
        const bool ok = q.exec(sql);
        if (!ok) ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        return ok;
    }
};
class NumeracionAsientos : public ConAsientos {};
class NumeroEnCurso : public ConAsientos {};

} // namespace

TEST_P(NumeracionAsientos, TwoProcessesNeverShareANumber)
{
    // the masters exist, so the two only meet on the entry numbers
    Cuentas();
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kVarCarpeta), CarpetaEmpresa);
        env.insert(QLatin1String(kVarSalida), empresa->CarpetaEmpresa() + QStringLiteral("salida%1.txt").arg(i));
        env.insert(QLatin1String(kVarPrimero), QString::number(1 + 1000 * i));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=postea-asientos")});
        procesos.push_back(std::move(p));
    }
    for (auto& p : procesos) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QSet<QString> numeros;
    int total = 0, fallidos = 0;
    for (int i = 0; i < 2; ++i)
        for (const auto& l : Soporte::LeerBytes(empresa->CarpetaEmpresa() + QStringLiteral("salida%1.txt").arg(i)).split('\n'))
            if (l == "-") {
                ++fallidos;
            } else if (!l.isEmpty()) {
                numeros.insert(QString::fromLatin1(l));
                ++total;
            }
    EXPECT_EQ(total, 2 * kPorProceso);
    // a taken number is not a failure: the posting draws the next one (a
    // server waits for the other's commit; a file may still refuse on its lock)
    if (motor != Motor::Sqlite) { EXPECT_EQ(fallidos, 0); }
    EXPECT_EQ(numeros.size(), 2 * kPorProceso);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(DISTINCT ASIENTO) FROM ASIENTOC")).toInt(), 2 * kPorProceso);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 4 * kPorProceso);
}

// The header's insert that must not take a number twice lets only the key
// conflict pass: a value too long for its column fails the posting, where a
// form that turns every error into a warning would store it cut.
TEST_P(NumeracionAsientos, AnOverLongValueFailsThePostingInsteadOfBeingStoredCut)
{
    Cuentas();
    // a narrower column than the header's field (the file engine keeps no widths)
    if (motor == Motor::Postgres) {
        ASSERT_TRUE(Sql(QStringLiteral("ALTER TABLE ASIENTOC ALTER COLUMN TEXTO TYPE VARCHAR(5)")));
    } else if (motor == Motor::Mysql) {
        ASSERT_TRUE(Sql(QStringLiteral("ALTER TABLE ASIENTOC MODIFY TEXTO VARCHAR(5)")));
    }
    ParametrosDelEnlace();
    CabeceraAsiento c;
    RenglonesAsiento r;
    Entrada(c, r, QStringLiteral("00000001"));
    c.TEXTO = QStringLiteral("abcdefgh");
    const qint64 viajes = ConexionGestion->ViajesAlServidor();
    const bool hecho = Postear(c, r);
    const QStringList textos = Filas(QStringLiteral("SELECT TEXTO FROM ASIENTOC"));
    if (motor == Motor::Sqlite) {
        EXPECT_TRUE(hecho);
        EXPECT_EQ(textos, QStringList{QStringLiteral("abcdefgh")});
    } else {
        EXPECT_FALSE(hecho) << qPrintable(textos.join(QLatin1Char(',')));
        EXPECT_TRUE(textos.isEmpty()) << qPrintable(textos.join(QLatin1Char(',')));
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 0);
        // at once, on the number drawn, with the engine's own reason: not as a
        // taken number that draws the next ones until none is left
        ASSERT_EQ(ui().cajas.size(), 1u) << qPrintable(Cajas(ui()));
        EXPECT_FALSE(ui().cajas[0].texto.contains(QLatin1String("No hay un número"))) << qPrintable(ui().cajas[0].texto);
        EXPECT_EQ(c.ASIENTO.s(), QStringLiteral("PR0001"));
        EXPECT_LT(ConexionGestion->ViajesAlServidor() - viajes, 50);
    }
}

// The header's insert lets pass a repeat of the number's own key alone: a
// unique key the installation added beside it, or one a trigger of the
// header writes, fails the posting at once with the engine's reason.
TEST_P(NumeracionAsientos, ARepeatedKeyThatIsNotTheNumberFailsThePostingAtOnce)
{
    Cuentas();
    ParametrosDelEnlace();
    // the voucher's number written by the trigger into a keyed table beside the header
    const QString copia = QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES (NEW.NUMERO, NEW.ASIENTO)");
    struct Caso {
        const char* nombre;
        QStringList pone, quita;
    };
    const Caso casos[] = {
        {"a unique index beside the header's key",
         {QStringLiteral("CREATE UNIQUE INDEX ASIENTOC_VOUCHER ON ASIENTOC (CODIGO, NUMERO)")},
         {motor == Motor::Mysql ? QStringLiteral("DROP INDEX ASIENTOC_VOUCHER ON ASIENTOC")
                                : QStringLiteral("DROP INDEX ASIENTOC_VOUCHER")}},
        {"a key a trigger of the header writes", Disparador(copia), QuitaDisparador()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        for (const QString& s : caso.pone) ASSERT_TRUE(Directo(s));
        CabeceraAsiento c;
        RenglonesAsiento r;
        Entrada(c, r, QStringLiteral("00000001"));
        ASSERT_TRUE(Postear(c, r));
        ASSERT_EQ(c.ASIENTO.s(), QStringLiteral("PR0001"));
        // the same voucher again, under the next number
        ui().cajas.clear();
        Entrada(c, r, QStringLiteral("00000001"));
        const qint64 viajes = ConexionGestion->ViajesAlServidor();
        EXPECT_FALSE(Postear(c, r));
        EXPECT_EQ(c.ASIENTO.s(), QStringLiteral("PR0002"));
        EXPECT_LT(ConexionGestion->ViajesAlServidor() - viajes, 50);
        ASSERT_EQ(ui().cajas.size(), 1u) << qPrintable(Cajas(ui()));
        const QString razon = motor == Motor::Postgres ? QStringLiteral("duplicate key")
                              : motor == Motor::Mysql  ? QStringLiteral("Duplicate entry")
                                                       : QStringLiteral("UNIQUE constraint failed");
        EXPECT_TRUE(ui().cajas[0].texto.contains(razon, Qt::CaseInsensitive)) << qPrintable(ui().cajas[0].texto);
        EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO FROM ASIENTOC")), QStringList{QStringLiteral("PR0001")});
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 2);
        for (const QString& s : caso.quita) ASSERT_TRUE(Directo(s));
        for (const char* t : {"ASIENTOC", "ASIENTOI"}) ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ") + QLatin1String(t)));
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLASC WHERE CLAVE <> 'CG011FA'")));
    }
}

// A trigger of the header writes the number's own key into another table of
// the same key (its temporary twin), which already holds that key: the
// repeat is that table's, not the header's, so the number is not taken and
// the posting fails at once with the engine's reason (MariaDB's failure names
// the key and its values, not the table).
TEST_P(NumeracionAsientos, ARepeatOfTheNumbersKeyInATriggersTableIsNoTakenNumber)
{
    // the file engine's insert turns a trigger's repeat into nothing as well: the servers' promise
    if (motor == Motor::Sqlite) GTEST_SKIP() << "servers only";
    Cuentas();
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ASIENTTC (FECHA, ASIENTO) VALUES ('2026-12-01', 'PR0001')")));
    ParametrosDelEnlace();
    const QString copia = QStringLiteral("INSERT INTO ASIENTTC (FECHA, ASIENTO) VALUES (NEW.FECHA, NEW.ASIENTO)");
    for (const QString& sql : Disparador(copia)) ASSERT_TRUE(Directo(sql));
    CabeceraAsiento c;
    RenglonesAsiento r;
    Entrada(c, r, QStringLiteral("00000001"));
    EXPECT_FALSE(Postear(c, r));
    EXPECT_EQ(c.ASIENTO.s(), QStringLiteral("PR0001"));
    ASSERT_EQ(ui().cajas.size(), 1u) << qPrintable(Cajas(ui()));
    EXPECT_FALSE(ui().cajas[0].texto.contains(QLatin1String("No hay un número"))) << qPrintable(ui().cajas[0].texto);
    EXPECT_TRUE(Filas(QStringLiteral("SELECT ASIENTO FROM ASIENTOC")).isEmpty());
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO FROM ASIENTTC")), QStringList{QStringLiteral("PR0001")});
}

INSTANTIATE_TEST_SUITE_P(Motores, NumeracionAsientos, MotoresContables(), NombreMotor);

// Another terminal has written the number this posting draws and commits
// while the posting's insert waits on it: the posting takes the following
// number, with no box, and keeps its transaction.
TEST_P(NumeroEnCurso, ANumberCommittedWhileTheInsertWaitsMakesItTakeTheNext)
{
    Cuentas();
    ParametrosDelEnlace();
    const QString base = ConexionGestion->InitialCatalog();
    const QString carpeta = empresa->CarpetaEmpresa();
    std::promise<void> escrita;
    bool otraOk = false;
    std::thread otra([&] {
        clsConexion c;
        if (motor == Motor::Postgres) Soporte::ApuntaPostgres(c, base);
        else Soporte::ApuntaMysql(c, base);
        c.SetMostrarErrores(false);
        c.SetArchivoDeLog(carpeta + QStringLiteral("Otra.log"));
        const bool ok = c.OpenDB() && c.Transaction(0)
            && c.Execute(QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO, TEXTO) VALUES ('2026-12-01', 'PR0001', 'otra')"));
        escrita.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        otraOk = ok && c.Transaction(1);
    });
    escrita.get_future().wait();
    CabeceraAsiento c;
    RenglonesAsiento r;
    Entrada(c, r, QStringLiteral("00000001"));
    const bool hecho = Postear(c, r);
    otra.join();
    ASSERT_TRUE(otraOk);
    EXPECT_TRUE(hecho);
    EXPECT_EQ(c.ASIENTO.s(), QStringLiteral("PR0002"));
    EXPECT_TRUE(ui().cajas.empty()) << (ui().cajas.empty() ? std::string() : ui().cajas.front().texto.toStdString());
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO FROM ASIENTOC ORDER BY ASIENTO")),
              (QStringList{QStringLiteral("PR0001"), QStringLiteral("PR0002")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE ASIENTO = 'PR0002'")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Servidores, NumeroEnCurso, ::testing::Values(Motor::Postgres, Motor::Mysql), NombreMotor);
