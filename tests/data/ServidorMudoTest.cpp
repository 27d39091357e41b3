// A server that stops answering without ending the session (a network
// partition, a hung server): the program's own wait for an answer is bounded
// by the command time-out and a margin of its own, counted from the call's
// sending and again from each answer (a statement's result, a row), past
// which the call takes the lost connection's path and says the server did
// not answer; a server that answers within its limits, or waits for a lock
// within the time-out, is never cut. On both MariaDB
// settings (a lock time-out that undoes the statement alone, or the whole
// transaction).
#include "data/BloqueoNombrado.h"
#include "data/Conexiones.h"
#include "data/Plazo.h"
#include "data/clsConexion.h"
#include "grids/RecordsetGrilla.h"
#include "support/ConexionPrueba.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Soporte::Relevo;

// The bound of these tests: a one-second time-out and one second of margin.
// Past twice the time-out and the margin the wait was bounded per statement.
constexpr qint64 kCota = 2000, kCotaHolgada = 2800;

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
    // The program's connection set up, through the relay when one is given.
    void Apuntar(clsConexion& con, int segundos, const Relevo* relevo = nullptr)
    {
        if (Pg()) Soporte::ApuntaPostgres(con, base_);
        else Soporte::ApuntaMysql(con, base_);
        Soporte::DialectoServidor(con);
        con.SetDirectorioEmpresa(Carpeta());
        con.SetComandoTimeOut(segundos);
        if (relevo) con.SetDataSource(QStringLiteral("127.0.0.1:%1").arg(relevo->Puerto()));
    }
    // ... and opened.
    void Abrir(clsConexion& con, int segundos, const Relevo* relevo = nullptr)
    {
        Apuntar(con, segundos, relevo);
        ASSERT_TRUE(con.OpenDB(QStringLiteral("Prueba")));
    }
    // A write that keeps the server working for ms before it writes the row.
    QString AltaLenta(const QString& clave, int ms) const
    {
        const QString segundos = QString::number(ms / 1000.0, 'f', 2);
        return Pg() ? QStringLiteral("INSERT INTO TABLASI09 SELECT '%1', 1 FROM pg_sleep(%2)").arg(clave, segundos)
                    : QStringLiteral("INSERT INTO TABLASI09 SELECT '%1', 1 + SLEEP(%2)").arg(clave, segundos);
    }

    // The program's connection's other rows, written by a connection of the test's own.
    void Filas(int n)
    {
        clsConexion con;
        Abrir(con, 30);
        if (HasFatalFailure()) return;
        for (int desde = 1; desde <= n; desde += 500) {
            QStringList valores;
            for (int i = desde; i < desde + 500 && i <= n; ++i) valores << QStringLiteral("('F%1', %1)").arg(i);
            ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ") + valores.join(QLatin1Char(','))));
        }
    }
    // The rows of TABLASI09 of that key, read afresh on a connection of the test's own.
    int Cuenta(const QString& clave)
    {
        clsConexion con;
        Abrir(con, 30);
        Recordset rs;
        if (HasFatalFailure() ||
            !con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09 WHERE CLAVE='%1'").arg(clave), rs, 3, 2))
            return -1;
        return int(rs.Numero(QStringLiteral("N")));
    }

    // The call just made failed as on a lost connection, cut by the program
    // while the relay still held: one box that says the server did not answer.
    void CortadaSinRespuesta(const clsConexion& con, const Relevo& relevo)
    {
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_TRUE(con.ConexionPerdida());
        EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(clsConexion::TextoSinRespuesta(kCota))) << qPrintable(ui().cajas[0].texto);
    }

    QString motor_, base_;
    std::optional<Soporte::ConMysqlQueDeshace> deshace_;
};

// How a silent server is met: it says nothing at all, or its answer
// trickles in a byte at a time (each read of the program gets something).
struct Silencio {
    const char* nombre;
    int goteoMs;
};
const Silencio kSilencios[] = {{"held", 0}, {"trickling", 600}};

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
    Recordset fila;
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
        {"a row written back", false,
         [&](clsConexion& c) {
             EXPECT_TRUE(c.OpenRecordset(QStringLiteral("SELECT CLAVE, NUME10 FROM TABLASI09 WHERE CLAVE='BLOQUEADA'"), fila,
                                         3, 2));
             EXPECT_TRUE(fila.SetField(QStringLiteral("NUME10"), 5));
         },
         [&](clsConexion& c) { return c.UpdateRecordset(fila); }},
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
        ASSERT_EQ(ui().cajas.size(), 1u);
        // the program shut the link itself: the server did not answer
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(clsConexion::TextoSinRespuesta(kCota))) << qPrintable(ui().cajas[0].texto);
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

// A commit's round trip of ten statements (the opening, eight writes held
// back, the commit) on a server that goes silent before its first answer, or
// trickles bytes that never make one: one bound from the sending, not one per
// statement. The box says the server did not answer, and the commit may have
// been made.
TEST_P(ServidorMudo, ARoundTripOfManyStatementsIsBoundOnce)
{
    for (const Silencio& silencio : kSilencios) {
        SCOPED_TRACE(silencio.nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        Abrir(con, 1, &relevo);
        if (HasFatalFailure()) return;
        con.SetAgrupaEscrituras(true);
        ASSERT_TRUE(con.Transaction(0));
        for (int i = 1; i <= 8; ++i)
            ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('LOTE%1', %1)").arg(i)));
        ui().cajas.clear();
        // longer than the bound of each statement of the round trip put together
        relevo.Retener(6000, 0, silencio.goteoMs);
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_FALSE(con.Transaction(1));
        const qint64 espera = reloj.elapsed();
        EXPECT_GE(espera, kCota - 100);
        EXPECT_LT(espera, kCotaHolgada) << "the round trip was bound per statement";
        EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
        EXPECT_TRUE(con.ConexionPerdida());
        EXPECT_TRUE(con.ConfirmacionIncierta());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(clsConexion::TextoSinRespuesta(kCota))) << qPrintable(ui().cajas[0].texto);
    }
}

// A forward-only read of thousands of rows, inside a transaction that wrote a
// row, on a server that goes silent while the rows stream: the wait for the
// next row is bound as any call, the read fails as on a lost connection, the
// box says the server did not answer, and nothing of the transaction is saved.
TEST_P(ServidorMudo, AReadThatStreamsItsRowsIsBoundForEachRow)
{
    constexpr int kFilas = 5000;
    Filas(kFilas);
    if (HasFatalFailure()) return;
    for (const Silencio& silencio : kSilencios) {
        SCOPED_TRACE(silencio.nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        Abrir(con, 1, &relevo);
        if (HasFatalFailure()) return;
        const QString mitad = QStringLiteral("MITAD_%1").arg(silencio.goteoMs);
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('%1', 0)").arg(mitad)));
        ui().cajas.clear();
        // the first 16 KB of the rows pass; then the server is silent
        relevo.Retener(6000, 16 * 1024, silencio.goteoMs);
        QElapsedTimer reloj;
        reloj.start();
        Recordset rs;
        int leidas = 0;
        if (con.OpenRecordset(QStringLiteral("SELECT CLAVE, NUME10 FROM TABLASI09 ORDER BY NUME10"), rs, 0, 2)) {
            while (!rs.Eof()) {
                ++leidas;
                const qint64 antes = reloj.elapsed();
                rs.MoveNext();
                // the bound runs from each wait, not from the read's start
                if (!rs.Eof()) {
                    EXPECT_LT(reloj.elapsed() - antes, kCotaHolgada);
                }
            }
        }
        const qint64 espera = reloj.elapsed();
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_LT(leidas, kFilas) << "the rows were read to their end";
        EXPECT_LT(espera, kCotaHolgada + 1000);
        EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
        EXPECT_TRUE(con.ConexionPerdida());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(clsConexion::TextoSinRespuesta(kCota))) << qPrintable(ui().cajas[0].texto);
        EXPECT_FALSE(con.Transaction(1));
        rs.Close();
    }
    // the relay is gone with its links: the server ended those sessions
    for (const Silencio& silencio : kSilencios)
        EXPECT_EQ(Cuenta(QStringLiteral("MITAD_%1").arg(silencio.goteoMs)), 0) << silencio.nombre;
}

// A forward-only read let go by its destructor before its end, on a server
// gone silent while its rows come: what the driver still reads of it as it
// lets it go (PostgreSQL reads the rest of the rows) is bound as any call.
TEST_P(ServidorMudo, AReadLetGoByItsDestructorIsBound)
{
    constexpr int kFilas = 5000;
    Filas(kFilas);
    if (HasFatalFailure()) return;
    Relevo relevo(Valor("host"), Valor("port").toInt());
    ASSERT_GT(relevo.Puerto(), 0);
    clsConexion con;
    Abrir(con, 1, &relevo);
    if (HasFatalFailure()) return;
    ui().cajas.clear();
    // the first 16 KB of the rows pass; then the server is silent
    relevo.Retener(8000, 16 * 1024);
    QElapsedTimer reloj;
    {
        Recordset rs;
        const bool abierta = con.OpenRecordset(QStringLiteral("SELECT CLAVE, NUME10 FROM TABLASI09 ORDER BY NUME10"), rs, 0, 2);
        if (con.ConexionPerdida()) GTEST_SKIP() << "the driver reads the rows with the statement: nothing is left to read later";
        ASSERT_TRUE(abierta);
        ASSERT_FALSE(rs.Eof());
        EXPECT_TRUE(rs.MoveNext());
        reloj.start();
    }
    EXPECT_LT(reloj.elapsed(), kCotaHolgada) << "the read was let go outside the bound";
    EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
    EXPECT_TRUE(con.ConexionPerdida());
}

// Another terminal holds the row for most of the two-second time-out (longer
// than the margin alone) and then lets it go: the write that waited for it,
// inside a transaction, is written, and the transaction commits; sent alone,
// or held back to travel with other writes and the commit in one round trip.
TEST_P(ServidorMudo, ALockWaitWithinTheTimeOutIsNotCut)
{
    struct Caso {
        const char* nombre;
        bool agrupa;
    };
    const Caso casos[] = {{"a statement alone", false}, {"a round trip of several statements", true}};
    int vez = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ++vez;
        clsConexion con;
        Abrir(con, 2);
        if (HasFatalFailure()) return;
        con.SetAgrupaEscrituras(caso.agrupa);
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
        if (caso.agrupa) {
            for (int i = 1; i <= 4; ++i)
                EXPECT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('ANTES%1_%2', %1)").arg(i).arg(vez)));
        }
        EXPECT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='BLOQUEADA'")))
            << qPrintable(con.ErrDescription());
        if (caso.agrupa) {
            for (int i = 1; i <= 4; ++i)
                EXPECT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('TRAS%1_%2', %1)").arg(i).arg(vez)));
        }
        EXPECT_TRUE(con.Transaction(1)) << qPrintable(con.ErrDescription());
        otra.join();
        EXPECT_FALSE(con.ConexionPerdida());
        Recordset rs;
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='BLOQUEADA'"), rs, 3, 2));
        EXPECT_EQ(rs.Numero(QStringLiteral("NUME10")), vez);
        if (caso.agrupa) {
            ASSERT_TRUE(con.OpenRecordset(
                QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09 WHERE CLAVE LIKE 'ANTES%' OR CLAVE LIKE 'TRAS%'"), rs, 3, 2));
            EXPECT_EQ(rs.Numero(QStringLiteral("N")), 8);
        }
        EXPECT_TRUE(ui().cajas.empty());
    }
}

// A lock by name on a server that goes silent. The lock lives on a link of
// its own: one the server never answers is given up within the opening's
// bound (the login's time-out, then the command time-out and the margin),
// and the program's own connection stays. One taken, let go while the
// program's link is silent, is let go within the program's bound.
TEST_P(ServidorMudo, ANamedLockOnASilentServerIsBound)
{
    for (const bool soltar : {false, true}) {
        SCOPED_TRACE(soltar ? "letting it go" : "taking it");
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        // the relay carries the program's link; the lock's passes, or finds no server answering
        if (soltar) relevo.OtrosPasan();
        auto con = std::make_shared<clsConexion>();
        Abrir(*con, 1, &relevo);
        if (HasFatalFailure()) return;
        con->SetConeccionTimeOut(1);
        std::optional<BloqueoNombrado> tomado;
        if (soltar) {
            tomado.emplace(con, QStringLiteral("mudo"), 0, false);
            ASSERT_TRUE(tomado->Tomado()) << qPrintable(tomado->Error());
        }
        relevo.Retener(8000);
        QElapsedTimer reloj;
        reloj.start();
        if (soltar) {
            tomado->Liberar();
            EXPECT_LT(reloj.elapsed(), kCotaHolgada);
        } else {
            const BloqueoNombrado bloqueo(con, QStringLiteral("mudo"), 0, false);
            EXPECT_FALSE(bloqueo.Tomado());
            EXPECT_EQ(bloqueo.Error(), QStringLiteral("No se pudo obtener el bloqueo mudo: ") + clsConexion::TextoSinRespuesta(3000));
            EXPECT_LT(reloj.elapsed(), 3000 + 800);
            EXPECT_FALSE(con->ConexionPerdida());
        }
        EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
    }
}

// The opening on a server that goes silent once the login is done, at the
// driver's own statements or at the session's first ones: the open fails
// within its bound (the login within the connection time-out, then the
// command time-out and the margin; the session's statements within the
// latter), under the opening's title and with the number of the bound
// applied, and the connection is lost.
TEST_P(ServidorMudo, ASilentServerAtTheOpeningIsALostConnection)
{
    struct Caso {
        const char* nombre;
        const char* pg;      // what the program sends as the server goes silent
        const char* mysql;
        int conexion;        // the connection time-out, s
        qint64 cota;         // from the silence's start
        bool delServidor;    // MariaDB's pattern is in the server's bytes
    };
    // a connection time-out longer than the bound: the login's end starts the bound of what follows it
    const Caso casos[] = {
        {"the login", "user", "mysql_native_password", 1, 1000, true},
        {"the driver's opening statements", "version()", "SET NAMES", 3, kCota, false},
        {"the session's first statements", "lock_timeout", "innodb_rollback_on_timeout", 1, kCota, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        relevo.RetenerTras(QByteArray(Pg() ? caso.pg : caso.mysql), 8000, !Pg() && caso.delServidor);
        clsConexion con;
        Apuntar(con, 1, &relevo);
        con.SetConeccionTimeOut(caso.conexion);
        ui().cajas.clear();
        EXPECT_FALSE(con.OpenDB(QStringLiteral("Prueba")));
        EXPECT_LT(Relevo::AhoraMs() - relevo.RetenidoDesde(), caso.cota + 800);
        EXPECT_GT(relevo.RetenidoDesde(), 0) << "the server never went silent";
        EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
        EXPECT_TRUE(con.ConexionPerdida());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Abriendo Base de Datos: Prueba"));
        EXPECT_TRUE(ui().cajas[0].texto.startsWith(clsConexion::TextoSinRespuesta(caso.cota))) << qPrintable(ui().cajas[0].texto);
    }
}

// A commit the server refuses (a check it runs at the commit), on a server
// that goes silent once it said so: the rollback that follows is a wait on
// the server as any, cut within the bound as a lost connection.
TEST_P(ServidorMudo, TheRollbackAfterARefusedCommitIsBound)
{
    if (!Pg()) GTEST_SKIP() << "a check run at the commit is PostgreSQL's";
    {
        clsConexion c;
        Abrir(c, 30);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(c.Execute(QStringLiteral("CREATE FUNCTION rivi_rechaza() RETURNS trigger LANGUAGE plpgsql AS "
                                             "'BEGIN RAISE EXCEPTION ''rechazada al confirmar''; END'")));
        ASSERT_TRUE(c.Execute(QStringLiteral("CREATE CONSTRAINT TRIGGER rivi_al_confirmar AFTER INSERT ON TABLASI09 "
                                             "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION rivi_rechaza()")));
    }
    Relevo relevo(Valor("host"), Valor("port").toInt());
    ASSERT_GT(relevo.Puerto(), 0);
    clsConexion con;
    Abrir(con, 1, &relevo);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(con.Transaction(0));
    ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('RECHAZADA', 1)")));
    ui().cajas.clear();
    // the refusal passes, to the end of its answer (ready, out of a transaction); then the server is silent
    relevo.RetenerTras(QByteArray("Z\0\0\0\x05I", 6), 8000, true);
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(con.Transaction(1));
    EXPECT_GT(relevo.RetenidoDesde(), 0) << "the commit was not refused";
    // the server said no before it went silent: nothing was saved
    EXPECT_FALSE(con.ConfirmacionIncierta());
    EXPECT_EQ(Cuenta(QStringLiteral("RECHAZADA")), 0);
    EXPECT_LT(reloj.elapsed(), kCotaHolgada + 1000);
    EXPECT_FALSE(relevo.Soltado()) << "the program waited for the server to answer";
    EXPECT_TRUE(con.ConexionPerdida());
}

// The opening's statements after the login (the driver's own, then the
// session's) answered each a while after it was sent, within the bound,
// longer than the bound together (a slow link): the opening is never cut.
TEST_P(ServidorMudo, AnOpeningAnsweredStatementByStatementIsNotCut)
{
    struct Caso {
        const char* nombre;
        const char* pg;      // what the program sends as the answers start to lag
        const char* mysql;
    };
    const Caso casos[] = {
        {"the driver's opening statements", "version()", "SET NAMES"},
        {"the session's first statements", "lock_timeout", "innodb_rollback_on_timeout"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        // each answer lags up to 0.8 s, one split by the link up to twice that: within the bound
        relevo.RetenerTras(QByteArray(Pg() ? caso.pg : caso.mysql), 30000, false, 800, 64 * 1024);
        clsConexion con;
        Apuntar(con, 1, &relevo);
        ui().cajas.clear();
        EXPECT_TRUE(con.OpenDB(QStringLiteral("Prueba"))) << qPrintable(con.ErrDescription());
        // MariaDB's session is set up in two statements, within the bound together
        if (Pg() || caso.pg == casos[0].pg) {
            EXPECT_GT(Relevo::AhoraMs() - relevo.RetenidoDesde(), kCota) << "the answers did not outlast the bound";
        }
        EXPECT_FALSE(con.ConexionPerdida());
        EXPECT_TRUE(ui().cajas.empty());
    }
}

// A commit's round trip whose writes each keep the server working for most
// of its own limit of a statement, longer than the bound together: the
// server answers each in time, so the round trip is never cut, and every
// write is saved.
TEST_P(ServidorMudo, ARoundTripWhoseStatementsEachAnswerWithinTheirLimitIsNotCut)
{
    clsConexion con;
    Abrir(con, 1);
    if (HasFatalFailure()) return;
    con.SetAgrupaEscrituras(true);
    constexpr int kAltas = 4;
    QElapsedTimer reloj;
    reloj.start();
    ASSERT_TRUE(con.Transaction(0));
    for (int i = 1; i <= kAltas; ++i) ASSERT_TRUE(con.Execute(AltaLenta(QStringLiteral("LENTA%1").arg(i), 800)));
    EXPECT_TRUE(con.Transaction(1)) << qPrintable(con.ErrDescription());
    EXPECT_GT(reloj.elapsed(), kCotaHolgada) << "the writes did not outlast the bound";
    EXPECT_FALSE(con.ConexionPerdida());
    EXPECT_TRUE(ui().cajas.empty());
    for (int i = 1; i <= kAltas; ++i) EXPECT_EQ(Cuenta(QStringLiteral("LENTA%1").arg(i)), 1) << i;
}

// The same round trip, with the server silent once it answered its second
// statement (the write, then a read whose answer the relay knows): cut the
// bound after that answer, not after the round trip was sent; the commit may
// have been made.
TEST_P(ServidorMudo, ARoundTripIsCutTheBoundAfterItsLastAnswer)
{
    Relevo relevo(Valor("host"), Valor("port").toInt());
    ASSERT_GT(relevo.Puerto(), 0);
    clsConexion con;
    Abrir(con, 1, &relevo);
    if (HasFatalFailure()) return;
    con.SetAgrupaEscrituras(true);
    ASSERT_TRUE(con.Transaction(0));
    ASSERT_TRUE(con.Execute(AltaLenta(QStringLiteral("PRIMERA"), 800)));
    // its answer carries a text the statement does not
    ASSERT_TRUE(con.Execute(Pg() ? QStringLiteral("SELECT 'SEGUNDA' || 'RESPUESTA' AS R")
                                 : QStringLiteral("SELECT CONCAT('SEGUNDA', 'RESPUESTA') AS R")));
    // the next answer would come well within the bound from the second one
    ASSERT_TRUE(con.Execute(AltaLenta(QStringLiteral("TERCERA"), 500)));
    ui().cajas.clear();
    relevo.RetenerTras(QByteArrayLiteral("SEGUNDARESPUESTA"), 8000, true);
    EXPECT_FALSE(con.Transaction(1));
    const qint64 fin = Relevo::AhoraMs();
    ASSERT_GT(relevo.RetenidoDesde(), 0) << "the second answer never came";
    EXPECT_GE(fin - relevo.RetenidoDesde(), kCota - 100) << "the bound ran from the round trip's start";
    EXPECT_LT(fin - relevo.RetenidoDesde(), kCotaHolgada);
    EXPECT_TRUE(con.ConfirmacionIncierta());
    CortadaSinRespuesta(con, relevo);
}

// A look-up of the tables on a silent server: no list, never "no such
// table", but the failure of a lost connection with its box.
TEST_P(ServidorMudo, ATableLookUpOnASilentServerIsALostConnection)
{
    struct Caso {
        const char* nombre;
        std::function<bool(clsConexion&)> llamada;   // whether it found the table
    };
    const Caso casos[] = {
        {"ExisteTabla", [](clsConexion& c) { return c.ExisteTabla(QStringLiteral("TABLASI09")); }},
        {"Tablas", [](clsConexion& c) { return c.Tablas().contains(QStringLiteral("tablasi09"), Qt::CaseInsensitive); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        Abrir(con, 1, &relevo);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(caso.llamada(con));
        ui().cajas.clear();
        relevo.Retener(8000);
        EXPECT_FALSE(caso.llamada(con));
        CortadaSinRespuesta(con, relevo);
    }
}

// Another terminal holds the lock by name for longer than the time-out and
// the margin, within the lock's own limit, and then lets it go: the server's
// wait for it is no silence, and the lock is taken.
TEST_P(ServidorMudo, ANamedLockWaitWithinItsLimitIsNotCut)
{
    auto con = std::make_shared<clsConexion>();
    Abrir(*con, 1);
    if (HasFatalFailure()) return;
    std::atomic<bool> tomado{false}, retenido{false};
    std::thread otra([&] {
        auto suya = std::make_shared<clsConexion>();
        Abrir(*suya, 30);
        {
            const BloqueoNombrado bloqueo(suya, QStringLiteral("mudo"), 0, false);
            retenido = bloqueo.Tomado();
            tomado = true;
            if (retenido) QThread::msleep(kCotaHolgada);
        }
        tomado = true;
    });
    while (!tomado) QThread::msleep(5);
    EXPECT_TRUE(retenido);
    QElapsedTimer reloj;
    reloj.start();
    const BloqueoNombrado bloqueo(con, QStringLiteral("mudo"), 6000, false);
    otra.join();
    EXPECT_TRUE(bloqueo.Tomado()) << qPrintable(bloqueo.Error());
    EXPECT_GT(reloj.elapsed(), kCota) << "the wait did not outlast the bound";
    EXPECT_FALSE(con->ConexionPerdida());
}

// A read of thousands of rows on a server that goes silent while the rows
// come: a failed read and a lost connection, never a read of fewer rows.
// Either the last statement of a round trip (the writes held back travel
// with it), or a grid's list, which reads on a link of its own: that link,
// and only it, goes through the relay (MariaDB's driver reads the rows with
// the statement, PostgreSQL's list a batch at a time).
TEST_P(ServidorMudo, AReadCutWhileItsRowsComeIsALostConnection)
{
    constexpr int kFilas = 5000;
    Filas(kFilas);
    if (HasFatalFailure()) return;
    for (const bool grilla : {false, true}) {
        SCOPED_TRACE(grilla ? "a grid's list" : "a round trip ending in a read");
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        Abrir(con, 1, grilla ? nullptr : &relevo);
        if (HasFatalFailure()) return;
        if (grilla) {
            // the list's link is made from the connection's settings
            QSqlDatabase db = con.ConexionActiva();
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(relevo.Puerto());
        } else {
            con.SetAgrupaEscrituras(true);
            ASSERT_TRUE(con.Transaction(0));
            ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('ANTES', 0)")));
        }
        ui().cajas.clear();
        // the first 16 KB of the rows pass; then the server is silent
        relevo.Retener(6000, 16 * 1024);
        const QString sql = QStringLiteral("SELECT CLAVE, NUME10 FROM TABLASI09 ORDER BY NUME10");
        int leidas = 0;
        try {
            RecordsetGrilla lista;
            Recordset rs;
            if (grilla && RecordsetGrilla::Abrir(lista, sql, 3, 3, con, false)) {
                lista.LeerTodo();
                leidas = lista.FilasLeidas();
            } else if (!grilla && con.OpenRecordset(sql, rs, 3, 2)) {
                leidas = rs.RecordCount();
            }
        } catch (const Proceso::FinInterceptado&) {
            ADD_FAILURE() << "the program ended before it said why";
        }
        EXPECT_GT(relevo.RetenidoDesde(), 0) << "the read did not go through the relay";
        EXPECT_LT(leidas, kFilas) << "the rows were read to their end";
        CortadaSinRespuesta(con, relevo);
    }
}

// A large answer that comes over a slow but steady link, a chunk at a time,
// each well within the bound, for longer than the bound together: the server
// is answering, so the read is never cut and every row arrives. A plain read,
// the last statement of a round trip, a grid's list on its own link.
TEST_P(ServidorMudo, ALargeAnswerComingSteadilyIsNotCut)
{
    constexpr int kFilas = 2000;
    Filas(kFilas);
    if (HasFatalFailure()) return;
    enum class Lectura { Sola, FinDeViaje, Grilla };
    const std::pair<Lectura, const char*> casos[] = {
        {Lectura::Sola, "a read"}, {Lectura::FinDeViaje, "a round trip ending in a read"}, {Lectura::Grilla, "a grid's list"}};
    for (const auto& [lectura, nombre] : casos) {
        SCOPED_TRACE(nombre);
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        Abrir(con, 1, lectura == Lectura::Grilla ? nullptr : &relevo);
        if (HasFatalFailure()) return;
        if (lectura == Lectura::Grilla) {
            QSqlDatabase db = con.ConexionActiva();
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(relevo.Puerto());
        } else if (lectura == Lectura::FinDeViaje) {
            con.SetAgrupaEscrituras(true);
            ASSERT_TRUE(con.Transaction(0));
            ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('ANTES', 0)")));
        }
        ui().cajas.clear();
        // 16 KB of the server's bytes every 120 ms: about 450 KB of rows take over three seconds
        relevo.Retener(30000, 0, 120, 16 * 1024);
        const QString sql =
            QStringLiteral("SELECT CLAVE, NUME10, RPAD(CLAVE, 200, 'x') AS RELLENO FROM TABLASI09 WHERE CLAVE LIKE 'F%' ORDER BY NUME10");
        QElapsedTimer reloj;
        reloj.start();
        int leidas = 0;
        RecordsetGrilla lista;
        Recordset rs;
        if (lectura == Lectura::Grilla) {
            if (RecordsetGrilla::Abrir(lista, sql, 3, 3, con, false)) {
                lista.LeerTodo();
                leidas = lista.FilasLeidas();
            }
        } else if (con.OpenRecordset(sql, rs, 3, 2)) {
            leidas = rs.RecordCount();
        }
        EXPECT_GT(reloj.elapsed(), kCotaHolgada) << "the answer did not outlast the bound";
        EXPECT_EQ(leidas, kFilas);
        EXPECT_FALSE(con.ErrorLevantado());
        EXPECT_FALSE(con.ConexionPerdida());
        EXPECT_TRUE(ui().cajas.empty());
        if (lectura == Lectura::FinDeViaje) {
            EXPECT_TRUE(con.Transaction(1));
        }
    }
}

// A write held back for the commit fails there, and its box stays up while
// the user reads it, longer than the bound: the box is no wait on the
// server, and the connection, which answered, goes on.
TEST_P(ServidorMudo, ABoxReadLongerThanTheBoundLeavesTheLinkAlone)
{
    // the user reads the first box for longer than the time-out and the margin
    class UsuarioLento : public Interfaz::PuertoGuionado {
    public:
        int MsgBox(const QString& texto, int estilo, const QString& titulo) override
        {
            if (cajas.empty()) QThread::msleep(kCotaHolgada);
            return PuertoGuionado::MsgBox(texto, estilo, titulo);
        }
    };
    clsConexion con;
    Abrir(con, 1);
    if (HasFatalFailure()) return;
    con.SetAgrupaEscrituras(true);
    ASSERT_TRUE(con.Transaction(0));
    // held back: its key is taken, which the commit's round trip finds
    ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('BLOQUEADA', 1)")));
    const auto lento = std::make_shared<UsuarioLento>();
    Interfaz::Establecer(lento);
    EXPECT_FALSE(con.Transaction(1));
    EXPECT_EQ(lento->cajas.size(), 1u);
    EXPECT_FALSE(con.ConexionPerdida());
    try {
        Recordset rs;
        EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='BLOQUEADA'"), rs, 3, 2));
        EXPECT_EQ(rs.Numero(QStringLiteral("NUME10")), 0);
    } catch (const Proceso::FinInterceptado&) {
        ADD_FAILURE() << "the link was cut while the box was up";
    }
    EXPECT_EQ(lento->cajas.size(), 1u);
}

// The bound holds to the process's very end: the connections still open
// are closed by an exit handler, registered before the first bound was
// watched, and closing one may still wait on its server.
TEST(ServidorMudoAlFinal, AWaitAtTheProcessEndIsStillBound)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static int extremos[2] = {-1, -1};
    EXPECT_EXIT(
        {
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, extremos) != 0) std::_Exit(2);
            std::atexit([] {
                // a server that never answers: past the bound its link is shut
                const Plazo plazo(extremos[0], 50);
                pollfd p{extremos[0], POLLIN, 0};
                char c;
                std::_Exit(poll(&p, 1, 2000) == 1 && read(extremos[0], &c, 1) == 0 ? 0 : 1);
            });
            {
                const Plazo antes(extremos[1], 60000);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Motores, ServidorMudo, ::testing::Values("postgresql", "mysql", "mysql-rot"),
                         [](const auto& i) {
                             std::string n = i.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
