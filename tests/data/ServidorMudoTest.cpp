// A server that stops answering without ending the session (a network
// partition, a hung server): the program's own wait for an answer is bounded
// by the command time-out and a margin of its own, past which the call takes
// the lost connection's path; a lock wait within the time-out is never cut.
// On both MariaDB settings (a lock time-out that undoes the statement alone,
// or the whole transaction).
#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

using Soporte::Relevo;

class ServidorMudo : public Soporte::PruebaConUi, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        const QString param = QString::fromLatin1(GetParam());
        motor_ = param == QLatin1String("postgresql") ? param : QStringLiteral("mysql");
        if (param == QLatin1String("mysql-rot")) deshace_.emplace();
        RIVI_REQUIERE_MOTOR(motor_);
        // the bounds of the test: a one- or two-second time-out, one second of margin
        clsConexion::MargenRespuestaMs = 1000;
        clsConexion::EsperaBloqueoMs = 50;
        auto con = Soporte::ConexionNueva(motor_, QStringLiteral("mudo"), Carpeta());
        ASSERT_TRUE(con);
        base_ = con->InitialCatalog();
        ASSERT_TRUE(con->Execute(QStringLiteral("CREATE TABLE TABLASI09 (CLAVE VARCHAR(20) PRIMARY KEY, NUME10 INTEGER)")));
        ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('BLOQUEADA', 0)")));
    }
    void TearDown() override
    {
        clsConexion::MargenRespuestaMs = 10000;
        clsConexion::EsperaBloqueoMs = 2000;
        if (!base_.isEmpty()) Soporte::BorrarBaseServidor(motor_, base_);
        deshace_.reset();
        Soporte::PruebaConUi::TearDown();
    }
    bool Pg() const { return motor_ == QLatin1String("postgresql"); }
    QString Valor(const char* clave) const
    {
        return Pg() ? Soporte::ValorPostgres(QLatin1String(clave)) : Soporte::ValorMysql(QLatin1String(clave));
    }
    // The program's connection, through the relay when one is given.
    void Abrir(clsConexion& con, int segundos, const Relevo* relevo = nullptr)
    {
        if (Pg()) Soporte::ApuntaPostgres(con, base_);
        else Soporte::ApuntaMysql(con, base_);
        Soporte::DialectoServidor(con);
        con.SetDirectorioEmpresa(Carpeta());
        con.SetComandoTimeOut(segundos);
        if (relevo) con.SetDataSource(QStringLiteral("127.0.0.1:%1").arg(relevo->Puerto()));
        ASSERT_TRUE(con.OpenDB(QStringLiteral("Prueba")));
    }

    QString motor_, base_;
    std::optional<Soporte::ConMysqlQueDeshace> deshace_;
};

} // namespace

// The relay holds every byte (the server neither answers nor closes) while
// the program waits for a read, a write, a transaction's start or its commit
// with the writes held back for it: the call fails as on a lost connection
// while the relay still holds, and the next call ends the program as any
// lost connection does.
TEST_P(ServidorMudo, ASilentServerIsALostConnectionPastTheTimeOutAndTheMargin)
{
    struct Caso {
        const char* nombre;
        bool agrupa;
        std::function<void(clsConexion&)> antes;   // what runs before the relay holds
        std::function<bool(clsConexion&)> llamada;
    };
    const QString alta = QStringLiteral("INSERT INTO TABLASI09 VALUES ('%1', 1)");
    const Caso casos[] = {
        {"a read", false, [](clsConexion&) {},
         [](clsConexion& c) {
             Recordset rs;
             c.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09"), rs, 3, 2);
             return !c.ErrorLevantado();
         }},
        {"a write inside a transaction", false, [](clsConexion& c) { EXPECT_TRUE(c.Transaction(0)); },
         [&](clsConexion& c) { return c.Execute(alta.arg(QStringLiteral("ESCRITA"))); }},
        {"a transaction's start", false, [](clsConexion&) {}, [](clsConexion& c) { return c.Transaction(0); }},
        {"the commit with the writes held back for it", true,
         [&](clsConexion& c) {
             EXPECT_TRUE(c.Transaction(0));
             EXPECT_TRUE(c.Execute(alta.arg(QStringLiteral("RETENIDA"))));
         },
         [](clsConexion& c) { return c.EnviaPendientes(true); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        Abrir(con, 1, &relevo);
        if (HasFatalFailure()) return;
        con.SetAgrupaEscrituras(caso.agrupa);
        caso.antes(con);
        ui().cajas.clear();
        // longer than the time-out and the margin: a program that waits it out gets its answer
        relevo.Retener(8000);
        EXPECT_FALSE(caso.llamada(con));
        EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
        EXPECT_TRUE(con.ConexionPerdida());
        EXPECT_EQ(ui().cajas.size(), 1u);
        // a transaction the loss ended is rolled back with nothing sent
        EXPECT_TRUE(con.Transaction(2));
        ui().cajas.clear();
        try {
            Recordset rs;
            con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09"), rs, 3, 2);
            ADD_FAILURE() << "the program went on";
        } catch (const Proceso::FinInterceptado& f) {
            EXPECT_EQ(f.codigo, ConstantesInicio::SalidaRechazada);
        }
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].texto, clsConexion::TextoConexionPerdida());
    }
}

// Another terminal holds the row for most of the two-second time-out (longer
// than the margin alone) and then lets it go: the write that waited for it,
// inside a transaction, is written, and the transaction commits.
TEST_P(ServidorMudo, ALockWaitWithinTheTimeOutIsNotCut)
{
    clsConexion con;
    Abrir(con, 2);
    if (HasFatalFailure()) return;
    std::atomic<bool> tomado{false}, retenido{false};
    std::thread otra([&] {
        const QString nombre = QStringLiteral("mudo_otra_%1").arg(quintptr(this));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(Pg() ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), nombre);
            db.setHostName(Valor("host"));
            db.setPort(Valor("port").toInt());
            db.setUserName(Valor("user"));
            db.setPassword(Valor("password"));
            db.setDatabaseName(base_);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("BEGIN")) &&
                    q.exec(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='BLOQUEADA' FOR UPDATE"))) {
                    retenido = true;
                    tomado = true;
                    QThread::msleep(1600);
                }
                q.exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            tomado = true;
        }
        QSqlDatabase::removeDatabase(nombre);
    });
    while (!tomado) QThread::msleep(5);
    EXPECT_TRUE(retenido);
    EXPECT_TRUE(con.Transaction(0));
    EXPECT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='BLOQUEADA'")))
        << qPrintable(con.ErrDescription());
    EXPECT_TRUE(con.Transaction(1)) << qPrintable(con.ErrDescription());
    otra.join();
    EXPECT_FALSE(con.ConexionPerdida());
    Recordset rs;
    ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='BLOQUEADA'"), rs, 3, 2));
    EXPECT_EQ(rs.Numero(QStringLiteral("NUME10")), 1);
    EXPECT_TRUE(ui().cajas.empty());
}

INSTANTIATE_TEST_SUITE_P(Motores, ServidorMudo, ::testing::Values("postgresql", "mysql", "mysql-rot"),
                         [](const auto& i) {
                             std::string n = i.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
