// The link to the server breaks, or the server ends the session, inside a
// transaction: in the middle of a statement, between two statements, or
// before its held-back opening travels. The statement that met the cut fails
// with the engine's reason, the transaction fails, nothing more is sent on
// the connection (not even the rollback), and the next call that would reach
// the server says in one box that the connection was lost and ends the
// program as a refused start does.
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A TCP relay between the program and the server: one client, every byte
// passed on both ways, until the test cuts it. Then the server's side is
// closed and the program's side sees the end of the stream, while what the
// program still sends is counted.
class Relevo {
public:
    Relevo(const QString& host, int puerto)
    {
        destino_.sin_family = AF_INET;
        destino_.sin_port = htons(quint16(puerto));
        inet_pton(AF_INET, host.toLatin1().constData(), &destino_.sin_addr);
        escucha_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in propia{};
        propia.sin_family = AF_INET;
        propia.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof(propia);
        if (bind(escucha_, reinterpret_cast<sockaddr*>(&propia), largo) == 0 && listen(escucha_, 4) == 0 &&
            getsockname(escucha_, reinterpret_cast<sockaddr*>(&propia), &largo) == 0)
            puerto_ = ntohs(propia.sin_port);
        hilo_ = std::thread([this] { Corre(); });
    }
    ~Relevo()
    {
        fin_ = true;
        if (hilo_.joinable()) hilo_.join();
        for (int s : {escucha_, cliente_, servidor_})
            if (s >= 0) close(s);
    }
    int Puerto() const { return puerto_; }
    // Breaks the link and returns once it is broken; with aviso, the server's
    // last word passes first (MariaDB: an error packet for the command in course).
    void Cortar(int aviso = 0)
    {
        aviso_ = aviso;
        pedido_ = true;
        QElapsedTimer reloj;
        reloj.start();
        while (!cortado_ && reloj.elapsed() < 2000) QThread::msleep(2);
    }
    // Bytes the program sent after the cut.
    qint64 TrasCorte() const { return trasCorte_; }

private:
    void Corre()
    {
        pollfd p{escucha_, POLLIN, 0};
        while (!fin_ && cliente_ < 0)
            if (poll(&p, 1, 20) > 0) cliente_ = accept(escucha_, nullptr, nullptr);
        if (cliente_ < 0) return;
        servidor_ = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(servidor_, reinterpret_cast<const sockaddr*>(&destino_), sizeof(destino_)) != 0) return;
        char b[65536];
        bool clienteAbierto = true;
        while (!fin_) {
            if (pedido_ && !cortado_) {
                if (aviso_) {
                    const QByteArray texto = QByteArrayLiteral("Connection was killed");
                    QByteArray p;
                    p += char(0xff);
                    p += char(aviso_ & 0xff);
                    p += char(aviso_ >> 8);
                    p += QByteArrayLiteral("#70100") + texto;
                    QByteArray paquete;
                    paquete += char(p.size());
                    paquete += char(0);
                    paquete += char(0);
                    paquete += char(secuencia_ + 1);
                    paquete += p;
                    if (write(cliente_, paquete.constData(), size_t(paquete.size())) != paquete.size()) aviso_ = 0;
                }
                close(servidor_);
                servidor_ = -1;
                shutdown(cliente_, SHUT_WR);
                cortado_ = true;
            }
            pollfd fds[2] = {{cliente_, short(clienteAbierto ? POLLIN : 0), 0}, {servidor_, POLLIN, 0}};
            if (poll(fds, servidor_ >= 0 ? 2 : 1, 20) <= 0) continue;
            if (fds[0].revents) {
                const ssize_t n = read(cliente_, b, sizeof(b));
                if (n <= 0) clienteAbierto = false;
                else if (cortado_) trasCorte_ += n;
                else if (write(servidor_, b, size_t(n)) != n) pedido_ = true;
                else secuencia_ = 0;   // a new command: the server answers from 1
            }
            if (servidor_ >= 0 && fds[1].revents) {
                const ssize_t n = read(servidor_, b, sizeof(b));
                if (n <= 0 || write(cliente_, b, size_t(n)) != n) pedido_ = true;
                else Paquetes(b, n);
            }
        }
    }

    // The MariaDB packets the server sent: the number of the last one.
    void Paquetes(const char* b, ssize_t n)
    {
        recibido_.append(b, qsizetype(n));
        while (recibido_.size() >= 4) {
            const qsizetype largo = qsizetype(quint8(recibido_[0])) | qsizetype(quint8(recibido_[1])) << 8 |
                                    qsizetype(quint8(recibido_[2])) << 16;
            if (recibido_.size() < 4 + largo) break;
            secuencia_ = quint8(recibido_[3]);
            recibido_.remove(0, 4 + largo);
        }
    }

    QByteArray recibido_;
    int secuencia_ = 0;
    std::atomic<int> aviso_{0};
    sockaddr_in destino_{};
    int escucha_ = -1, cliente_ = -1, servidor_ = -1, puerto_ = 0;
    std::thread hilo_;
    std::atomic<bool> fin_{false}, pedido_{false}, cortado_{false};
    std::atomic<qint64> trasCorte_{0};
};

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
                            {QStringLiteral("2026-12-01"), QStringLiteral("PR0001")}, QString()};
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

INSTANTIATE_TEST_SUITE_P(Motores, ConexionCortada, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
