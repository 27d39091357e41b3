// The link to the server breaks, or the server ends the session, inside a
// transaction: in the middle of a statement, between two statements, or
// before its held-back opening travels. The statement that met the cut fails
// with the engine's reason, the transaction fails, nothing more is sent on
// the connection (not even the rollback), and the next call that would reach
// the server says in one box that the connection was lost and ends the
// program as a refused start does.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Relevo.h"
#include "support/Soporte.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <thread>

namespace {

using Soporte::Relevo;

enum class Corte { Enlace, Servidor };
enum class Momento { AntesDeLaApertura, EntreSentencias, DuranteUnaSentencia };

struct Caso {
    const char* nombre;
    Corte corte;
    Momento momento;
    bool agrupa;    // writes held back as the batch import holds them
    int aviso = 0;  // MariaDB: the error the server sends before it closes
};

class ConexionCortada : public Soporte::PruebaConUi, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        motor_ = QString::fromLatin1(GetParam());
        RIVI_REQUIERE_MOTOR(motor_);
        auto con = Soporte::ConexionNueva(motor_, QStringLiteral("cortada"), Carpeta());
        ASSERT_TRUE(con);
        base_ = con->InitialCatalog();
        ASSERT_TRUE(con->Execute(QStringLiteral("CREATE TABLE TABLASI09 (CLAVE VARCHAR(20) PRIMARY KEY, NUME10 INTEGER)")));
        // the administrator's connection, straight to the server
        admin_ = QStringLiteral("cortada_admin_%1").arg(quintptr(this));
        const QSqlDatabase a = Admin(admin_);
        ASSERT_TRUE(a.isOpen()) << qPrintable(a.lastError().text());
    }
    void TearDown() override
    {
        if (!admin_.isEmpty()) {
            QSqlDatabase::database(admin_).close();
            QSqlDatabase::removeDatabase(admin_);
        }
        Soporte::PruebaConUi::TearDown();
    }
    bool Pg() const { return motor_ == QLatin1String("postgresql"); }
    QString Valor(const char* clave) const
    {
        return Pg() ? Soporte::ValorPostgres(QLatin1String(clave)) : Soporte::ValorMysql(QLatin1String(clave));
    }
    // Opens con through the relay: the server's id of its session, empty when it did not open.
    QString AbrirPorRelevo(clsConexion& con, const Relevo& relevo)
    {
        if (Pg()) Soporte::ApuntaPostgres(con, base_);
        else Soporte::ApuntaMysql(con, base_);
        Soporte::DialectoServidor(con);
        con.SetDirectorioEmpresa(Carpeta());
        con.SetDataSource(QStringLiteral("127.0.0.1:%1").arg(relevo.Puerto()));
        Recordset rs;
        if (!con.OpenDB(QStringLiteral("Prueba")) ||
            !con.OpenRecordset(Pg() ? QStringLiteral("SELECT pg_backend_pid() AS ID") : QStringLiteral("SELECT CONNECTION_ID() AS ID"),
                               rs, 3, 2))
            return {};
        return rs.Texto(QStringLiteral("ID"));
    }
    // The administrator's connection, straight to the server, for the calling thread.
    QSqlDatabase Admin(const QString& nombre)
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(Pg() ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"), nombre);
        a.setHostName(Valor("host"));
        a.setPort(Valor("port").toInt());
        a.setUserName(Valor("user"));
        a.setPassword(Valor("password"));
        a.setDatabaseName(base_);
        a.open();
        return a;
    }
    // Ends the session from the administrator's connection.
    bool Terminar(const QString& id, const QSqlDatabase& admin)
    {
        QSqlQuery q(admin);
        return q.exec(Pg() ? QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id)
                           : QStringLiteral("KILL CONNECTION %1").arg(id));
    }
    bool Terminar(const QString& id) { return Terminar(id, QSqlDatabase::database(admin_)); }
    // Ends the session and waits (2 s at most) until the server no longer lists it.
    bool TerminarYEsperar(const QString& id)
    {
        if (!Terminar(id)) return false;
        QSqlQuery q(QSqlDatabase::database(admin_));
        const QString sigue = Pg() ? QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = %1").arg(id)
                                   : QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id);
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 2000) {
            if (q.exec(sigue) && !q.next()) return true;
            QThread::msleep(10);
        }
        return false;
    }
    // Waits (2 s at most) until the session runs the statement that sleeps.
    bool Durmiendo(const QString& id, const QSqlDatabase& admin)
    {
        QSqlQuery q(admin);
        const QString consulta =
            Pg() ? QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = %1 AND query LIKE '%%pg_sleep%%' AND state = 'active'").arg(id)
                 : QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = %1 AND INFO LIKE '%%SLEEP%%'").arg(id);
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 2000) {
            if (q.exec(consulta) && q.next()) return true;
            QThread::msleep(10);
        }
        return false;
    }

    QString motor_, base_, admin_;
};

} // namespace

TEST_P(ConexionCortada, NothingIsSentAfterTheCutButTheStatementThatMetIt)
{
    const Caso casos[] = {
        {"link cut between statements", Corte::Enlace, Momento::EntreSentencias, false},
        {"link cut during a statement", Corte::Enlace, Momento::DuranteUnaSentencia, false},
        {"session ended between statements", Corte::Servidor, Momento::EntreSentencias, false},
        {"session ended during a statement", Corte::Servidor, Momento::DuranteUnaSentencia, false},
        {"held back: link cut between statements", Corte::Enlace, Momento::EntreSentencias, true},
        {"held back: link cut during a statement", Corte::Enlace, Momento::DuranteUnaSentencia, true},
        {"held back: session ended between statements", Corte::Servidor, Momento::EntreSentencias, true},
        {"held back: session ended during a statement", Corte::Servidor, Momento::DuranteUnaSentencia, true},
        {"held back: link cut before the opening travels", Corte::Enlace, Momento::AntesDeLaApertura, true},
        {"held back: session ended before the opening travels", Corte::Servidor, Momento::AntesDeLaApertura, true},
        // what MariaDB says to a statement of a connection it kills
        {"link cut during a statement, the kill said first", Corte::Enlace, Momento::DuranteUnaSentencia, false, 1927},
    };
    int clave = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.aviso && Pg()) continue;
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        const QString id = AbrirPorRelevo(con, relevo);
        ASSERT_FALSE(id.isEmpty());
        Recordset rs;
        auto cortar = [&](const QSqlDatabase& admin) {
            if (c.corte == Corte::Enlace) relevo.Cortar(c.aviso);
            else EXPECT_TRUE(Terminar(id, admin));
        };
        con.SetAgrupaEscrituras(c.agrupa);
        ASSERT_TRUE(con.Transaction(0));
        if (c.momento == Momento::AntesDeLaApertura) cortar(QSqlDatabase::database(admin_));
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('C%1', 1)").arg(++clave)));
        // without grouping the write went at once: the cut comes after it
        if (c.momento == Momento::EntreSentencias) cortar(QSqlDatabase::database(admin_));
        ui().cajas.clear();
        const qint64 viajes = con.ViajesAlServidor();
        bool leido = false;
        if (c.momento == Momento::DuranteUnaSentencia) {
            std::thread corta([&] {
                const QString nombre = QStringLiteral("cortada_hilo_%1").arg(quintptr(&c));
                {
                    const QSqlDatabase admin = Admin(nombre);
                    if (Durmiendo(id, admin)) cortar(admin);
                    else ADD_FAILURE() << "the statement was not seen running";
                }
                QSqlDatabase::removeDatabase(nombre);
            });
            leido = con.OpenRecordset(Pg() ? QStringLiteral("SELECT pg_sleep(2) AS X") : QStringLiteral("SELECT SLEEP(2) AS X"),
                                      rs, 3, 2);
            corta.join();
        } else {
            leido = con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09"), rs, 3, 2);
        }
        EXPECT_FALSE(leido);
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_TRUE(con.TransaccionFallida());
        EXPECT_TRUE(con.ConexionPerdida());
        const QString motivo = con.ErrDescription();
        QThread::msleep(30);   // the relay counts what already reached it
        if (c.aviso) {
            EXPECT_TRUE(motivo.contains(QLatin1String("Connection was killed"))) << qPrintable(motivo);
        }
        const qint64 bytes = relevo.TrasCorte();
        // the transaction takes nothing more: a write fails at once with the
        // first reason, and its end sends no rollback
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('X%1', 2)").arg(clave)));
        EXPECT_EQ(con.ErrDescription(), motivo);
        EXPECT_TRUE(con.Transaction(2));
        EXPECT_FALSE(con.ErrorLevantado());
        // one box: the engine's reason for the statement that met the cut
        QStringList cajas;
        for (const auto& k : ui().cajas) cajas << k.titulo + QStringLiteral(": ") + k.texto.left(200);
        EXPECT_EQ(ui().cajas.size(), 1u) << qPrintable(cajas.join(QLatin1Char('\n')));
        // one round trip: the statement that met the cut (with what it carried)
        EXPECT_EQ(con.ViajesAlServidor() - viajes, 1) << qPrintable(motivo);
        QThread::msleep(20);
        EXPECT_EQ(relevo.TrasCorte(), bytes);
        // the next use says the connection is gone, and ends the program
        ui().cajas.clear();
        const qint64 antes = con.ViajesAlServidor();
        try {
            con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09"), rs, 3, 2);
            ADD_FAILURE() << "the program went on";
        } catch (const Proceso::FinInterceptado& f) {
            EXPECT_EQ(f.codigo, ConstantesInicio::SalidaRechazada);
        }
        EXPECT_EQ(con.ViajesAlServidor(), antes);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].texto, clsConexion::TextoConexionPerdida());
        // the server's session, whatever the relay left of it, goes
        if (c.corte == Corte::Enlace) Terminar(id);   // it may be gone already
    }
}

// The insert of a drawn number lets a repeat of the number's key pass, and
// nothing else: a link cut while it waits for another terminal's row of that
// number is the lost connection, not a taken number that would send the
// posting on to draw the next one.
TEST_P(ConexionCortada, ACutUnderTheInsertOfANumberIsNoTakenNumber)
{
    QString error;
    ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(QSqlDatabase::database(admin_), QStringLiteral(RIVI_SOURCE_DIR "/db/contabilidad"),
                                            &error))
        << error.toStdString();
    const QString alta = QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO) VALUES ('2026-12-01', 'PR0001')");
    const ClaveNumero clave{{QStringLiteral("FECHA"), QStringLiteral("ASIENTO")},
                            {QStringLiteral("2026-12-01"), QStringLiteral("PR0001")}, QString(),
                            QStringLiteral("ASIENTOC")};
    for (const bool agrupa : {false, true}) {
        SCOPED_TRACE(agrupa ? "held back" : "sent at once");
        Relevo relevo(Valor("host"), Valor("port").toInt());
        ASSERT_GT(relevo.Puerto(), 0);
        clsConexion con;
        const QString id = AbrirPorRelevo(con, relevo);
        ASSERT_FALSE(id.isEmpty());
        Recordset rs;
        // another terminal writes the number and has not committed yet
        const QString otra = QStringLiteral("cortada_otra_%1").arg(int(agrupa));
        {
            QSqlDatabase o = Admin(otra);
            ASSERT_TRUE(o.transaction());
            ASSERT_TRUE(QSqlQuery(o).exec(alta));
        }
        con.SetAgrupaEscrituras(agrupa);
        ASSERT_TRUE(con.Transaction(0));
        // the opening has travelled: the insert goes alone
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM ASIENTOC"), rs, 3, 2));
        rs.Close();
        std::thread corta([&] {
            const QString nombre = QStringLiteral("cortada_espera_%1").arg(int(agrupa));
            {
                const QSqlDatabase admin = Admin(nombre);
                QSqlQuery q(admin);
                const QString consulta =
                    Pg() ? QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'").arg(id)
                         : QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = %1 AND INFO LIKE '%%ASIENTOC%%'")
                               .arg(id);
                QElapsedTimer reloj;
                reloj.start();
                bool espera = false;
                while (!espera && reloj.elapsed() < 2000) {
                    espera = q.exec(consulta) && q.next();
                    if (!espera) QThread::msleep(10);
                }
                if (!espera) ADD_FAILURE() << "the insert was not seen waiting";
                relevo.Cortar();
            }
            QSqlDatabase::removeDatabase(nombre);
        });
        qint32 filas = -1;
        const bool escrito = con.ExecuteSinDuplicar(alta, QStringLiteral("Graba Cabecera Asiento"), filas, clave);
        corta.join();
        EXPECT_FALSE(escrito) << filas;
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_TRUE(con.ConexionPerdida());
        EXPECT_TRUE(con.TransaccionFallida());
        EXPECT_TRUE(con.Transaction(2));
        {
            QSqlDatabase o = QSqlDatabase::database(otra, false);
            o.rollback();
            o.close();
        }
        QSqlDatabase::removeDatabase(otra);
        // the next use says the connection is gone
        ui().cajas.clear();
        try {
            con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM ASIENTOC"), rs, 3, 2);
            ADD_FAILURE() << "the program went on";
        } catch (const Proceso::FinInterceptado& f) {
            EXPECT_EQ(f.codigo, ConstantesInicio::SalidaRechazada);
        }
        Terminar(id);   // it may be gone already
    }
}

// The session ends while the program is idle (an idle time-out, an
// administrator); the next use goes through the data-access wrappers outside
// any caller that checks each step: a plain transaction start, a read, a
// write. It fails with the engine's reason and takes the lost connection's
// way, not the fatal one: no error mail, and where the wrapper ends the
// program, the box that says the connection is lost and the status of a
// refused start. At the program's end the same loss says nothing and ends
// nothing.
TEST_P(ConexionCortada, ALossMetOutsideTheImportTakesTheLostConnectionsWay)
{
    namespace RB = RutinasBaseDatos;
    struct Uso {
        const char* nombre;
        std::function<void(clsConexion&)> llamada;
        bool termina;   // the wrapper ends the program (else the next call does)
    };
    const Uso usos[] = {
        {"a plain transaction start", [](clsConexion& c) { RB::Transaccion(c, QStringLiteral("B"), true); }, true},
        {"a read",
         [](clsConexion& c) {
             Recordset rs;
             RB::AbrirRecordset(rs, QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09"), 3, 2, c);
         },
         true},
        {"a write",
         [](clsConexion& c) { EXPECT_FALSE(RB::Ejecutar(QStringLiteral("INSERT INTO TABLASI09 VALUES ('E', 1)"), c, QStringLiteral("Alta"))); },
         false},
    };
    RutinasGenerales::MailErrores = QStringLiteral("soporte@example.com");
    int mails = 0;
    RB::FRMMailMAPISend = [&](const QString&, const QString&, const QString&, bool, QString& r, const QString&) {
        ++mails;
        r = QStringLiteral("Correo enviado");
        return qint32(0);
    };
    for (const bool alTerminar : {false, true}) {
        for (const Uso& u : usos) {
            SCOPED_TRACE(std::string(u.nombre) + (alTerminar ? " at the program's end" : ""));
            clsConexion con;
            if (Pg()) Soporte::ApuntaPostgres(con, base_);
            else Soporte::ApuntaMysql(con, base_);
            Soporte::DialectoServidor(con);
            con.SetDirectorioEmpresa(Carpeta());
            ASSERT_TRUE(con.OpenDB(QStringLiteral("Prueba")));
            Recordset rs;
            ASSERT_TRUE(con.OpenRecordset(Pg() ? QStringLiteral("SELECT pg_backend_pid() AS ID")
                                               : QStringLiteral("SELECT CONNECTION_ID() AS ID"),
                                          rs, 3, 2));
            const QString id = rs.Texto(QStringLiteral("ID"));
            rs.Close();
            ASSERT_TRUE(TerminarYEsperar(id));
            con.SetFinDePrograma(alTerminar);
            ui().cajas.clear();
            ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes};   // an error mail offered would go
            mails = 0;
            int codigo = 0;
            try {
                u.llamada(con);
                if (!u.termina && !alTerminar) {
                    EXPECT_TRUE(con.ConexionPerdida());
                    EXPECT_EQ(ui().cajas.size(), 1u);   // the engine's reason
                    RB::Transaccion(con, QStringLiteral("B"), true);
                }
            } catch (const Proceso::FinInterceptado& f) {
                codigo = f.codigo;
            }
            EXPECT_TRUE(con.ConexionPerdida());
            EXPECT_EQ(mails, 0);
            QStringList cajas;
            for (const auto& k : ui().cajas) cajas << k.titulo + QStringLiteral(": ") + k.texto.left(200);
            if (alTerminar) {
                EXPECT_EQ(codigo, 0);
                EXPECT_TRUE(ui().cajas.empty()) << qPrintable(cajas.join(QLatin1Char('\n')));
            } else {
                EXPECT_EQ(codigo, ConstantesInicio::SalidaRechazada);
                // the engine's reason, then the box that says the connection is lost
                ASSERT_EQ(ui().cajas.size(), 2u) << qPrintable(cajas.join(QLatin1Char('\n')));
                EXPECT_EQ(ui().cajas[1].texto, clsConexion::TextoConexionPerdida());
            }
        }
    }
    RB::FRMMailMAPISend = nullptr;
    RutinasGenerales::MailErrores.clear();
}

INSTANTIATE_TEST_SUITE_P(Motores, ConexionCortada, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
