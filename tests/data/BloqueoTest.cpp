// Lock conflicts: a second connection, on a thread of its own, holds a lock;
// the connection waits and tries again, and gives up with the normal error
// once the bound has passed.
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace {

// Holds a lock from its own thread and connection until released.
class Bloqueador {
public:
    // abrir: sets up the thread's connection; sentencias: run in order (the
    // first begins the transaction that holds the lock); luego: run when
    // Seguir is called, before the release.
    Bloqueador(std::function<void(QSqlDatabase&)> abrir, QStringList sentencias, QStringList luego = {})
    {
        std::promise<bool> listo;
        auto futuro = listo.get_future();
        hilo_ = std::thread([this, abrir, sentencias, luego, &listo] {
            QString nombre;
            {
                QSqlDatabase db;
                abrir(db);
                nombre = db.connectionName();
                bool ok = db.open();
                QSqlQuery q(db);
                for (const QString& s : sentencias) ok = ok && q.exec(s);
                if (!ok) ADD_FAILURE() << qPrintable(q.lastError().text() + db.lastError().text());
                listo.set_value(ok);
                while (!soltar_ && !seguir_) QThread::msleep(5);
                if (seguir_)
                    for (const QString& s : luego) q.exec(s);
                while (!soltar_) QThread::msleep(5);
                q.finish();
                q.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(nombre);
        });
        ok_ = futuro.get();
    }
    ~Bloqueador() { Esperar(); }
    bool Bloqueando() const { return ok_; }
    void Soltar()
    {
        soltar_ = true;
        if (hilo_.joinable()) hilo_.join();
    }
    // Releases it after a delay, while the connection is waiting.
    void SoltarLuego(int ms)
    {
        liberador_ = std::thread([this, ms] {
            QThread::msleep(ms);
            soltar_ = true;
        });
    }
    // Runs the later statements after a delay, and releases after another.
    void SeguirYSoltarLuego(int msSeguir, int msSoltar)
    {
        liberador_ = std::thread([this, msSeguir, msSoltar] {
            QThread::msleep(msSeguir);
            seguir_ = true;
            QThread::msleep(msSoltar);
            soltar_ = true;
        });
    }
    void Esperar()
    {
        if (liberador_.joinable()) liberador_.join();
        Soltar();
    }

private:
    std::thread hilo_, liberador_;
    std::atomic<bool> soltar_{false}, seguir_{false};
    bool ok_ = false;
};

class Bloqueo : public Soporte::PruebaConUi {
protected:
    Soporte::EsperasDeBloqueoCortas esperas_;

    void Preparar(clsConexion& con)
    {
        con.SetDirectorioEmpresa(Carpeta());
        con.SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        ASSERT_TRUE(con.OpenDB());
        ASSERT_TRUE(con.Execute(QStringLiteral("CREATE TABLE TABLASI09 (CLAVE VARCHAR(20) PRIMARY KEY, NUME10 INTEGER)")));
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910001', 0)")));
    }

    int Valor(clsConexion& con)
    {
        Recordset rs;
        EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 3, 2));
        return int(rs.Numero(QStringLiteral("NUME10")));
    }

    // The statement waits for the lock and runs once it is released.
    void EsperaYEjecuta(clsConexion& con, Bloqueador& b)
    {
        ASSERT_TRUE(b.Bloqueando());
        clsConexion::LimiteBloqueoMs = 60000;
        b.SoltarLuego(300);
        qint32 n = 0;
        EXPECT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'"), QString(), &n));
        EXPECT_EQ(n, 1);
        EXPECT_TRUE(ui().cajas.empty());
        b.Esperar();
        EXPECT_EQ(Valor(con), 1);
    }

    // A held-back write that meets another terminal's lock waits for it when it
    // is sent, and the writes before it are kept.
    void EscrituraAgrupadaEspera(clsConexion& con, std::function<void(QSqlDatabase&)> abrir, int soltarMs)
    {
        SegundaFila(con);
        Bloqueador b(std::move(abrir), {QStringLiteral("BEGIN"),
                                        QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910002' FOR UPDATE")});
        ASSERT_TRUE(b.Bloqueando());
        clsConexion::LimiteBloqueoMs = 60000;
        con.SetAgrupaEscrituras(true);
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910002'")));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910001'")));
        b.SoltarLuego(soltarMs);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 2);
        EXPECT_TRUE(con.Transaction(1));
        b.Esperar();
        EXPECT_TRUE(ui().cajas.empty());
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 2);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 2);
    }

    // A lock held past the command time-out fails the write then, however it
    // is sent: one bound, whether the server waits within one statement or the
    // statement is tried again.
    void UnSoloLimite(clsConexion& con, std::function<void(QSqlDatabase&)> abrir)
    {
        con.CloseDB();
        con.SetComandoTimeOut(2);
        ASSERT_TRUE(con.OpenDB());
        clsConexion::LimiteBloqueoMs = 12000;
        Bloqueador b(std::move(abrir), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
        ASSERT_TRUE(b.Bloqueando());
        struct Caso {
            const char* nombre;
            bool transaccion, agrupa;
        };
        for (const Caso& c : {Caso{"sola", false, false}, Caso{"en transaccion", true, false},
                              Caso{"agrupada", true, true}}) {
            SCOPED_TRACE(c.nombre);
            con.SetAgrupaEscrituras(c.agrupa);
            if (c.transaccion) { ASSERT_TRUE(con.Transaction(0)); }
            QElapsedTimer reloj;
            reloj.start();
            bool ok = con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910001'"));
            if (ok) ok = con.EnviaPendientes();
            const qint64 esperado = reloj.elapsed();
            EXPECT_FALSE(ok);
            EXPECT_TRUE(con.ErrorLevantado());
            // the command time-out (2 s), not the retry's bound (12 s)
            EXPECT_GE(esperado, 1500);
            EXPECT_LT(esperado, 6000);
            if (c.transaccion) con.Transaction(2);
        }
        con.SetAgrupaEscrituras(false);
        b.Soltar();
        EXPECT_EQ(Valor(con), 0);
    }

    // A lock never released ends in the normal error path.
    void FallaPasadoElLimite(clsConexion& con, Bloqueador& b)
    {
        ASSERT_TRUE(b.Bloqueando());
        EXPECT_FALSE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910001'"),
                                 QStringLiteral("Numeracion")));
        EXPECT_TRUE(con.ErrorLevantado());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Numeracion"));
        EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("Rivi12.log")));
        b.Soltar();
        EXPECT_NE(Valor(con), 2);
    }

    // A read kept out by a lock is bounded too.
    void LecturaFallaPasadoElLimite(clsConexion& con, Bloqueador& b)
    {
        ASSERT_TRUE(b.Bloqueando());
        Recordset rs;
        EXPECT_FALSE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 3, 2));
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_EQ(ui().cajas.size(), 1u);
        b.Soltar();
        EXPECT_EQ(Valor(con), 0);
    }

    void SegundaFila(clsConexion& con)
    {
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910002', 0)")));
    }

    int ValorDe(clsConexion& con, const QString& clave)
    {
        Recordset rs;
        EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='") + clave +
                                          QStringLiteral("'"),
                                      rs, 3, 2));
        return int(rs.Numero(QStringLiteral("NUME10")));
    }

    // A write sent through a recordset, then a statement that waits for the
    // other terminal's lock and is tried again: the commit keeps both.
    void EscrituraDeRecordsetSobreviveAlReintento(clsConexion& con, Bloqueador& b, const QString& escritura)
    {
        ASSERT_TRUE(b.Bloqueando());
        clsConexion::LimiteBloqueoMs = 60000;
        ASSERT_TRUE(con.Transaction(0));
        Recordset rs;
        ASSERT_TRUE(con.OpenRecordset(escritura, rs, 3, 2));
        rs.Close();
        b.SoltarLuego(300);
        EXPECT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=6 WHERE CLAVE='SI0910002'")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_TRUE(ui().cajas.empty());
        b.Esperar();
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 5);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 6);
    }

    // Begins inside an open transaction join it; only the outermost commit
    // commits, and an inner roll-back undoes the whole of it.
    void TransaccionesAnidadas(clsConexion& con)
    {
        SegundaFila(con);
        // an inner commit leaves the outer roll-back whole
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
        ASSERT_TRUE(con.Transaction(0));
        EXPECT_EQ(con.ProfundidadTransaccion(), 2);
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910002'")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_TRUE(con.TransaccionEnCurso());
        EXPECT_TRUE(con.Transaction(2));
        EXPECT_FALSE(con.TransaccionEnCurso());
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 0);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 0);

        // an inner roll-back dooms the caller's commit, which says so
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910001'")));
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910002'")));
        EXPECT_TRUE(con.Transaction(2));
        EXPECT_TRUE(con.TransaccionEnCurso());
        EXPECT_TRUE(con.TransaccionParaDeshacer());
        EXPECT_FALSE(con.Transaction(1));
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_FALSE(con.TransaccionEnCurso());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Transaccion [Finalizar]"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("La transacción se deshizo")));
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 0);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 0);

        // the next transaction starts clean and the outermost commit commits
        ASSERT_TRUE(con.Transaction(0));
        EXPECT_FALSE(con.TransaccionParaDeshacer());
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910001'")));
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910002'")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_FALSE(con.TransaccionEnCurso());
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 3);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 3);
    }

    // Plain reads between writes, then a write and a read that fail: each
    // failure undoes itself alone, the writes before it and after it are kept.
    void LecturasEntreEscrituras(clsConexion& con, const QStringList& lecturasQueFallan)
    {
        SegundaFila(con);
        ASSERT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 1);
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910002'")));
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 2);
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910001', 9)"), QStringLiteral("Alta")));
        EXPECT_TRUE(con.ErrorLevantado());
        for (const QString& lectura : lecturasQueFallan) {
            SCOPED_TRACE(lectura.toStdString());
            Recordset rs;
            EXPECT_FALSE(con.OpenRecordset(lectura, rs, 3, 2));
            EXPECT_TRUE(con.ErrorLevantado());
            EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 2);
        }
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+10 WHERE CLAVE='SI0910002'")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_EQ(ui().cajas.size(), 1u + size_t(lecturasQueFallan.size()));
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 1);
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 12);
    }

    // A transaction that failed sends nothing more but its rollback: every
    // later call fails at once with the first error, without a box and without
    // a round trip, and nothing written in it stays. fila: a row read before;
    // adelante: a forward-only read done before (running it again is a call too).
    void NadaMasTrasElFallo(clsConexion& con, const QString& primero, Recordset* fila = nullptr,
                            Recordset* adelante = nullptr)
    {
        ASSERT_FALSE(primero.isEmpty());
        EXPECT_TRUE(con.TransaccionFallida());
        EXPECT_TRUE(con.TransaccionParaDeshacer());
        const qint64 viajes = con.ViajesAlServidor();
        const size_t cajas = ui().cajas.size();
        auto fallaConElPrimero = [&](const char* llamada, bool resultado) {
            SCOPED_TRACE(llamada);
            EXPECT_FALSE(resultado);
            EXPECT_TRUE(con.ErrorLevantado());
            EXPECT_EQ(con.ErrDescription(), primero);
        };
        Recordset rs;
        fallaConElPrimero("lectura", con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 3, 2));
        fallaConElPrimero("lectura adelante",
                          con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 0, 2));
        fallaConElPrimero("alta", con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910003', 3)")));
        qint32 n = -1;
        fallaConElPrimero("cambio contado",
                          con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910003'"),
                                      QString(), &n));
        fallaConElPrimero("alta asincronica",
                          con.ExecuteAsincronico(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910004', 4)")));
        fallaConElPrimero("envio", con.EnviaPendientes());
        con.AutonumericoInsertado(QStringLiteral("TABLASI09"), QStringLiteral("NUME10"));
        fallaConElPrimero("autonumerico", false);
        if (fila) {
            fila->SetField(QStringLiteral("NUME10"), 8);
            fallaConElPrimero("fila", con.UpdateRecordset(*fila));
        }
        fallaConElPrimero("transaccion anidada", con.Transaction(0));
        // the server's catalogue is the engine too
        fallaConElPrimero("existe tabla", con.ExisteTabla(QStringLiteral("TABLASI09")));
        fallaConElPrimero("tablas", !con.Tablas().isEmpty());
        if (adelante) {
            SCOPED_TRACE("lectura adelante otra vez");
            adelante->MoveFirst();
            EXPECT_TRUE(adelante->Eof());
            EXPECT_EQ(con.ErrDescription(), primero);
        }
        EXPECT_EQ(con.ViajesAlServidor(), viajes);
        fallaConElPrimero("confirmacion", con.Transaction(1));
        EXPECT_EQ(con.ViajesAlServidor(), viajes + 1);   // the rollback alone
        EXPECT_FALSE(con.TransaccionEnCurso());
        EXPECT_FALSE(con.TransaccionFallida());
        EXPECT_EQ(ui().cajas.size(), cajas);
        Recordset queda;
        EXPECT_FALSE(con.OpenRecordset(QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE IN ('SI0910003','SI0910004')"),
                                       queda, 3, 2));
        EXPECT_FALSE(con.ErrorLevantado());
    }

    // The other terminal holds the numbering row and then asks for the row
    // this transaction holds: this one (which holds less, and waits first) is
    // the deadlock's victim. Held back or sent at once, nothing more of it runs.
    // A forward-only read of the table, read to its end.
    void LecturaAdelante(clsConexion& con, Recordset& rs)
    {
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 0, 2));
        while (!rs.Eof()) rs.MoveNext();
    }

    void BloqueoMutuoTerminaLaTransaccion(clsConexion& con, std::function<void(QSqlDatabase&)> abrir)
    {
        clsConexion::LimiteBloqueoMs = 60000;
        SegundaFila(con);
        for (int i = 5; i <= 9; ++i)
            ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI091000%1', 0)").arg(i)));
        for (const bool agrupa : {false, true}) {
            SCOPED_TRACE(agrupa ? "agrupada" : "directa");
            QStringList otras{QStringLiteral("BEGIN")};
            for (int i = 5; i <= 9; ++i)   // one row at a time: a scan would lock every row
                otras << QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI091000%1'").arg(i);
            otras << QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910001'");
            Bloqueador b(abrir, otras, {QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910002'")});
            ASSERT_TRUE(b.Bloqueando());
            con.SetAgrupaEscrituras(agrupa);
            ASSERT_TRUE(con.Transaction(0));
            ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+10 WHERE CLAVE='SI0910002'")));
            Recordset fila;
            ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910002'"), fila, 3, 2));
            Recordset adelante;
            LecturaAdelante(con, adelante);
            b.SeguirYSoltarLuego(150, 400);
            const size_t cajas = ui().cajas.size();
            bool ok = con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+10 WHERE CLAVE='SI0910001'"),
                                  QStringLiteral("Numeracion"));
            Recordset rs;
            if (ok) ok = con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI0910001'"), rs, 3, 2);
            EXPECT_FALSE(ok);
            EXPECT_TRUE(con.ErrorLevantado());
            EXPECT_EQ(con.FalloRetenida(), agrupa);
            ASSERT_EQ(ui().cajas.size(), cajas + 1);
            EXPECT_EQ(ui().cajas.back().titulo, QStringLiteral("Numeracion"));
            NadaMasTrasElFallo(con, con.ErrDescription(), &fila, &adelante);
            b.Esperar();
            // the other terminal's work alone was kept
            EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), agrupa ? 2 : 1);
            EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), agrupa ? 2 : 1);
        }
        con.SetAgrupaEscrituras(false);
    }

    // The numbering row is held past the bound, direct or held back: the
    // transaction fails for good with that first failure.
    void EsperaVencidaTerminaLaTransaccion(clsConexion& con, std::function<void(QSqlDatabase&)> abrir)
    {
        SegundaFila(con);
        Bloqueador b(std::move(abrir), {QStringLiteral("BEGIN"),
                                        QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910001' FOR UPDATE")});
        ASSERT_TRUE(b.Bloqueando());
        for (const bool agrupa : {false, true}) {
            SCOPED_TRACE(agrupa ? "agrupada" : "directa");
            con.SetAgrupaEscrituras(agrupa);
            ASSERT_TRUE(con.Transaction(0));
            ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002'")));
            EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 5);
            bool ok = con.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910001'"));
            Recordset rs;
            if (ok) ok = con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI0910001'"), rs, 3, 2);
            EXPECT_FALSE(ok);
            const QString primero = con.ErrDescription();
            EXPECT_FALSE(primero.contains(QLatin1String("aborted"))) << qPrintable(primero);
            NadaMasTrasElFallo(con, primero);
            EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910002")), 0);
        }
        con.SetAgrupaEscrituras(false);
        b.Soltar();
        EXPECT_EQ(ValorDe(con, QStringLiteral("SI0910001")), 0);
    }

    void LecturaEsperaYLee(clsConexion& con, Bloqueador& b)
    {
        ASSERT_TRUE(b.Bloqueando());
        clsConexion::LimiteBloqueoMs = 60000;
        b.SoltarLuego(300);
        Recordset rs;
        EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 3, 2));
        EXPECT_FALSE(con.ErrorLevantado());
        EXPECT_TRUE(ui().cajas.empty());
        b.Esperar();
    }
};

// ---------------------------------------------------------------- SQLite

class BloqueoSqlite : public Bloqueo {
protected:
    void SetUp() override
    {
        Bloqueo::SetUp();
        archivo_ = Carpeta() + QStringLiteral("base.db");
        Soporte::ApuntaSqlite(con_, archivo_);
        Preparar(con_);
    }
    std::function<void(QSqlDatabase&)> Abrir()
    {
        return [a = archivo_](QSqlDatabase& db) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                           QStringLiteral("bloqueador_%1").arg(quintptr(QThread::currentThreadId())));
            db.setDatabaseName(a);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        };
    }
    QString archivo_;
    clsConexion con_;
};

TEST_F(BloqueoSqlite, EjecutaAlLiberarse)
{
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("UPDATE TABLASI09 SET NUME10=9")});
    EsperaYEjecuta(con_, b);
}

TEST_F(BloqueoSqlite, FallaPasadoElLimite)
{
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("UPDATE TABLASI09 SET NUME10=9")});
    FallaPasadoElLimite(con_, b);
}

TEST_F(BloqueoSqlite, LecturaEsperaYLee)
{
    Bloqueador x(Abrir(), {QStringLiteral("BEGIN EXCLUSIVE")});
    LecturaEsperaYLee(con_, x);
}

TEST_F(BloqueoSqlite, LecturaConLimite)
{
    // An exclusive lock keeps readers out of a file with the rollback journal
    // (with the write-ahead log readers are never kept out).
    con_.CloseDB();
    clsConexion::DiarioAnticipado = false;
    Bloqueador x(Abrir(), {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("BEGIN EXCLUSIVE")});
    const bool abierta = con_.OpenDB();
    clsConexion::DiarioAnticipado = true;
    ASSERT_TRUE(abierta);
    LecturaFallaPasadoElLimite(con_, x);
}

TEST_F(BloqueoSqlite, LecturaTerminadaNoRetieneLaBase)
{
    // A forward-only read that reached its end keeps no lock: another
    // connection to the same file can still commit its work.
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT * FROM TABLASI09"), rs, 0, 2));
    while (!rs.Eof()) rs.MoveNext();
    clsConexion otra;
    otra.SetDataSource(archivo_);
    otra.SetDirectorioEmpresa(Carpeta());
    ASSERT_TRUE(otra.OpenDB());
    ASSERT_TRUE(otra.Transaction(0));
    ASSERT_TRUE(otra.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=5")));
    EXPECT_TRUE(otra.Transaction(1));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(Valor(con_), 5);
}

TEST_F(BloqueoSqlite, TransaccionesAnidadas) { TransaccionesAnidadas(con_); }

TEST_F(BloqueoSqlite, LecturasEntreEscrituras)
{
    LecturasEntreEscrituras(con_, {QStringLiteral("SELECT NOEXISTE FROM TABLASI09")});
}

// The other terminal writes first; the recordset's write waits, and a later
// statement too, and the commit keeps everything.
TEST_F(BloqueoSqlite, EscrituraDeRecordsetEsperaYSeConserva)
{
    SegundaFila(con_);
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN IMMEDIATE")});
    ASSERT_TRUE(b.Bloqueando());
    clsConexion::LimiteBloqueoMs = 60000;
    ASSERT_TRUE(con_.Transaction(0));
    b.SoltarLuego(300);
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(
        QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910001' RETURNING NUME10"), rs, 3, 2));
    rs.Close();
    EXPECT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=6 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.Transaction(1));
    b.Esperar();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 5);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 6);
}

// Without a server: SQLite holds the writes back as the servers do, and a
// trigger fails a statement, or ends the whole transaction as a deadlock
// does on a server. Held back or sent at once, a failure that leaves nothing
// of the transaction to trust ends it: nothing more is sent on it.
TEST_F(BloqueoSqlite, TransaccionFallidaNoEnviaNadaMas)
{
    SegundaFila(con_);
    ASSERT_TRUE(con_.Execute(QStringLiteral("CREATE TRIGGER tomada BEFORE UPDATE ON TABLASI09 WHEN NEW.NUME10 = 99 "
                                            "BEGIN SELECT RAISE(ROLLBACK, 'numeracion tomada'); END")));
    struct Caso {
        const char* nombre;
        bool retiene;
        const char* falla;
        const char* motivo;
    };
    const Caso casos[] = {
        {"retenida que termina la transaccion", true, "UPDATE TABLASI09 SET NUME10=99 WHERE CLAVE='SI0910001'",
         "numeracion tomada"},
        {"retenida que falla", true, "INSERT INTO TABLASI09 VALUES ('SI0910001', 1)", "UNIQUE"},
        {"directa que termina la transaccion", false, "UPDATE TABLASI09 SET NUME10=99 WHERE CLAVE='SI0910001'",
         "numeracion tomada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        clsConexion::RetieneEnSqlite = c.retiene;
        con_.SetAgrupaEscrituras(true);
        ASSERT_TRUE(con_.Transaction(0));
        Recordset fila;
        ASSERT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910002'"), fila, 3, 2));
        Recordset adelante;
        LecturaAdelante(con_, adelante);
        ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002'")));
        const size_t cajas = ui().cajas.size();
        bool ok = con_.Execute(QString::fromLatin1(c.falla), QStringLiteral("Numeracion"));
        EXPECT_EQ(ok, c.retiene);
        Recordset rs;
        if (ok) ok = con_.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI0910001'"), rs, 3, 2);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(con_.ErrorLevantado());
        EXPECT_EQ(con_.FalloRetenida(), c.retiene);
        ASSERT_EQ(ui().cajas.size(), cajas + 1);
        EXPECT_EQ(ui().cajas.back().titulo, QStringLiteral("Numeracion"));
        EXPECT_TRUE(con_.ErrDescription().contains(QLatin1String(c.motivo))) << qPrintable(con_.ErrDescription());
        NadaMasTrasElFallo(con_, con_.ErrDescription(), &fila, &adelante);
        EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 0);
        EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 0);
    }
    clsConexion::RetieneEnSqlite = false;
    con_.SetAgrupaEscrituras(false);
    // the next transaction starts clean
    ASSERT_TRUE(con_.Transaction(0));
    EXPECT_FALSE(con_.TransaccionFallida());
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 5);
}

// ------------------------------------------------------------ PostgreSQL

class BloqueoPostgres : public Bloqueo {
protected:
    void SetUp() override
    {
        Bloqueo::SetUp();
        if (Soporte::OpcionesPostgres().isEmpty()) return;
        base_ = Soporte::CrearBasePostgres(QStringLiteral("bloqueo"));
        ASSERT_FALSE(base_.isEmpty());
        Soporte::ApuntaPostgres(con_, base_);
        Preparar(con_);
    }
    std::function<void(QSqlDatabase&)> Abrir()
    {
        return [b = base_](QSqlDatabase& db) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                           QStringLiteral("bloqueador_%1").arg(quintptr(QThread::currentThreadId())));
            db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
            db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
            db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
            db.setDatabaseName(b);
        };
    }
    QString base_;
    clsConexion con_;
};

TEST_F(BloqueoPostgres, EjecutaAlLiberarse)
{
    RIVI_REQUIERE_POSTGRES();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
    EsperaYEjecuta(con_, b);
}

TEST_F(BloqueoPostgres, EjecutaAlLiberarseDentroDeUnaTransaccion)
{
    RIVI_REQUIERE_POSTGRES();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("CREATE TABLE OTRA (A INTEGER)")));
    EsperaYEjecuta(con_, b);
    // the earlier work of the transaction survived the retries
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_TRUE(con_.ExisteTabla(QStringLiteral("otra")));
}

TEST_F(BloqueoPostgres, FallaPasadoElLimite)
{
    RIVI_REQUIERE_POSTGRES();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
    FallaPasadoElLimite(con_, b);
}

TEST_F(BloqueoPostgres, LecturaConLimite)
{
    RIVI_REQUIERE_POSTGRES();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE TABLASI09 IN ACCESS EXCLUSIVE MODE")});
    LecturaFallaPasadoElLimite(con_, b);
}

TEST_F(BloqueoPostgres, LecturaEsperaYLee)
{
    RIVI_REQUIERE_POSTGRES();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE TABLASI09 IN ACCESS EXCLUSIVE MODE")});
    LecturaEsperaYLee(con_, b);
}

TEST_F(BloqueoPostgres, TransaccionesAnidadas)
{
    RIVI_REQUIERE_POSTGRES();
    TransaccionesAnidadas(con_);
}

// A plain read sets no save point of its own: a failing statement after it
// still undoes itself alone, and a failing read (in planning or in running)
// too.
TEST_F(BloqueoPostgres, LecturasEntreEscrituras)
{
    RIVI_REQUIERE_POSTGRES();
    LecturasEntreEscrituras(con_, {QStringLiteral("SELECT NOEXISTE FROM TABLASI09"),
                                   QStringLiteral("SELECT 1 / (NUME10 - NUME10) AS X FROM TABLASI09")});
}

// A read that locks rows keeps its locks past a later failure, whatever the
// case it is written in; a text that only starts as a read is protected too.
TEST_F(BloqueoPostgres, LecturaQueBloqueaConservaSusBloqueos)
{
    RIVI_REQUIERE_POSTGRES();
    SegundaFila(con_);
    QSqlDatabase otra;
    Abrir()(otra);
    ASSERT_TRUE(otra.open());
    const auto tomada = [&](const QString& clave) {
        QSqlQuery q(otra);
        q.exec(QStringLiteral("BEGIN"));
        const bool libre = q.exec(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='") + clave +
                                  QStringLiteral("' FOR UPDATE NOWAIT"));
        q.exec(QStringLiteral("ROLLBACK"));
        return !libre;
    };
    for (const QString& lectura : {QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI0910001' FOR UPDATE"),
                                   QStringLiteral("select NUME10 from TABLASI09 where CLAVE='SI0910001' for share"),
                                   QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI0910001'\nFOR NO KEY UPDATE")}) {
        SCOPED_TRACE(lectura.toStdString());
        ASSERT_TRUE(con_.Transaction(0));
        Recordset rs;
        ASSERT_TRUE(con_.OpenRecordset(lectura, rs, 3, 2));
        rs.Close();
        EXPECT_FALSE(con_.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910002', 9)")));
        EXPECT_TRUE(tomada(QStringLiteral("SI0910001")));
        EXPECT_TRUE(con_.Transaction(1));
        EXPECT_FALSE(tomada(QStringLiteral("SI0910001")));
    }
    // a write in a CTE starts with WITH: moved like any write
    ASSERT_TRUE(con_.Transaction(0));
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(
        QStringLiteral("WITH c AS (UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002' RETURNING NUME10) SELECT NUME10 FROM c"),
        rs, 3, 2));
    rs.Close();
    EXPECT_FALSE(con_.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910002', 9)")));
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 5);
    otra.close();
    otra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bloqueador_%1").arg(quintptr(QThread::currentThreadId())));
}

// A write through a recordset moves the save point: a later statement that
// waits for a lock and is tried again does not undo it.
TEST_F(BloqueoPostgres, EscrituraDeRecordsetSobreviveAlReintento)
{
    RIVI_REQUIERE_POSTGRES();
    SegundaFila(con_);
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"),
                           QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910002' FOR UPDATE")});
    EscrituraDeRecordsetSobreviveAlReintento(
        con_, b, QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910001' RETURNING NUME10"));
}

// A read that locks waits for another terminal inside a transaction, and the
// transaction goes on.
TEST_F(BloqueoPostgres, LecturaQueBloqueaEsperaDentroDeUnaTransaccion)
{
    RIVI_REQUIERE_POSTGRES();
    SegundaFila(con_);
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"),
                           QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910002' FOR UPDATE")});
    ASSERT_TRUE(b.Bloqueando());
    clsConexion::LimiteBloqueoMs = 60000;
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910001'")));
    b.SoltarLuego(300);
    Recordset rs;
    EXPECT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI0910002' FOR UPDATE"),
                                   rs, 3, 2));
    rs.Close();
    EXPECT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=4 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.Transaction(1));
    b.Esperar();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 3);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 4);
}

// A text of two statements whose second fails is a failure, undone whole;
// the transaction goes on with what came before it.
TEST_F(BloqueoPostgres, TextoDeDosSentenciasQueFallaSeDeshaceEntero)
{
    RIVI_REQUIERE_POSTGRES();
    SegundaFila(con_);
    const QString doble = QStringLiteral("UPDATE TABLASI09 SET NUME10=9 WHERE CLAVE='SI0910001'; SELECT 1/0");
    // outside a transaction
    EXPECT_FALSE(con_.Execute(doble));
    EXPECT_TRUE(con_.ErrorLevantado());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 0);
    // inside one: statements, recordsets
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=8 WHERE CLAVE='SI0910001'")));
    EXPECT_FALSE(con_.Execute(doble));
    EXPECT_TRUE(con_.ErrorLevantado());
    Recordset rs;
    EXPECT_FALSE(con_.OpenRecordset(
        QStringLiteral("UPDATE TABLASI09 SET NUME10=7 WHERE CLAVE='SI0910002' RETURNING NUME10; SELECT 1/0"), rs, 3, 2));
    EXPECT_TRUE(con_.ErrorLevantado());
    EXPECT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=4 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_EQ(ui().cajas.size(), 3u);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 8);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 4);
}

// A serialization failure or a deadlock inside a transaction goes back to
// the caller at once: the server wants the whole transaction again.
TEST_F(BloqueoPostgres, SerializacionEnTransaccionNoSeReintenta)
{
    RIVI_REQUIERE_POSTGRES();
    con_.SetConvertirSentencia(false);
    ASSERT_TRUE(con_.Execute(QStringLiteral("CREATE SEQUENCE intentos")));
    const QString falla = QStringLiteral(
        "DO $$ BEGIN PERFORM nextval('intentos'); RAISE EXCEPTION 'serializacion' USING ERRCODE = '%1'; END $$");
    for (const char* estado : {"40001", "40P01"}) {
        SCOPED_TRACE(estado);
        ASSERT_TRUE(con_.Execute(QStringLiteral("SELECT setval('intentos', 1, false)")));
        ASSERT_TRUE(con_.Transaction(0));
        EXPECT_FALSE(con_.Execute(falla.arg(QLatin1String(estado))));
        EXPECT_TRUE(con_.Transaction(2));
        Recordset rs;
        ASSERT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT last_value FROM intentos"), rs, 3, 2));
        EXPECT_EQ(rs.Numero(QStringLiteral("last_value")), 1);
        // outside a transaction the statement alone is tried again
        EXPECT_FALSE(con_.Execute(falla.arg(QLatin1String(estado))));
        ASSERT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT last_value FROM intentos"), rs, 3, 2));
        EXPECT_GT(rs.Numero(QStringLiteral("last_value")), 2);
    }
}

// Held-back writes travel with the next read and with the commit.
TEST_F(BloqueoPostgres, EscriturasAgrupadasViajanConLaLecturaYElCommit)
{
    RIVI_REQUIERE_POSTGRES();
    SegundaFila(con_);
    con_.SetAgrupaEscrituras(true);
    const qint64 antes = con_.ViajesAlServidor();
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910001'")));
    EXPECT_EQ(con_.ViajesAlServidor(), antes);
    // the read sees the writes before it
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 2);
    EXPECT_EQ(con_.ViajesAlServidor(), antes + 1);
    // a count asked for is answered at once
    qint32 n = -1;
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=7 WHERE CLAVE LIKE 'SI091000%'"), QString(), &n));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_EQ(con_.ViajesAlServidor(), antes + 3);
    EXPECT_FALSE(con_.TransaccionEnCurso());
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 7);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 3);

    // a roll-back drops what was held back; nothing reached the server
    const qint64 antesDeshacer = con_.ViajesAlServidor();
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=9 WHERE CLAVE='SI0910001'")));
    EXPECT_TRUE(con_.Transaction(2));
    EXPECT_EQ(con_.ViajesAlServidor(), antesDeshacer);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 7);

    // the commit travels with the last writes; a text of two statements runs alone
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=4 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_.Execute(
        QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002'; UPDATE TABLASI09 SET NUME10=6 WHERE CLAVE='SI0910002'")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910002'")));
    const qint64 antesFin = con_.ViajesAlServidor();
    EXPECT_TRUE(con_.EnviaPendientes(true));
    EXPECT_EQ(con_.ViajesAlServidor(), antesFin + 1);
    EXPECT_FALSE(con_.TransaccionEnCurso());
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 4);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 7);
}

// A transaction that rolls back whole takes no subtransaction per write: its
// rows are written by the transaction itself. One that may go on after a
// failed statement writes each under a save point of its own.
TEST_F(BloqueoPostgres, TransaccionAgrupadaSinSubtransacciones)
{
    RIVI_REQUIERE_POSTGRES();
    const QString propia = QStringLiteral(
        "SELECT CASE WHEN xmin::text = (txid_current() % 4294967296)::text THEN 1 ELSE 0 END AS N FROM TABLASI09 "
        "WHERE CLAVE='SI0910001'");
    for (const bool agrupa : {false, true}) {
        con_.SetAgrupaEscrituras(agrupa);
        ASSERT_TRUE(con_.Transaction(0));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=%1 WHERE CLAVE='SI0910001'").arg(i)));
        Recordset rs;
        ASSERT_TRUE(con_.OpenRecordset(propia, rs, 3, 2));
        EXPECT_EQ(rs.Numero(QStringLiteral("N")), agrupa ? 1 : 0) << agrupa;
        EXPECT_TRUE(con_.Transaction(1));
        EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 3);
    }
    EXPECT_TRUE(ui().cajas.empty());
}

// A held-back write that fails is reported under its own title when it is
// sent; the read it travelled with fails, and the transaction cannot be
// committed any more.
TEST_F(BloqueoPostgres, EscrituraAgrupadaQueFallaCondenaLaTransaccion)
{
    RIVI_REQUIERE_POSTGRES();
    con_.SetAgrupaEscrituras(true);
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910001', 2)"), QStringLiteral("Alta")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910001'")));
    Recordset rs;
    EXPECT_FALSE(con_.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 3, 2));
    EXPECT_TRUE(con_.ErrorLevantado());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Alta"));
    EXPECT_TRUE(con_.TransaccionParaDeshacer());
    EXPECT_FALSE(con_.EnviaPendientes(true));
    EXPECT_FALSE(con_.TransaccionEnCurso());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 0);

    // at the commit: the commit fails and nothing is kept
    ui().cajas.clear();
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910001', 2)"), QStringLiteral("Alta")));
    EXPECT_FALSE(con_.Transaction(1));
    EXPECT_FALSE(con_.TransaccionEnCurso());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Alta"));
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 0);
}

// A held-back write that meets another terminal's lock waits for it when it
// is sent, and the writes before it are kept.
TEST_F(BloqueoPostgres, EscrituraAgrupadaEsperaElBloqueo)
{
    RIVI_REQUIERE_POSTGRES();
    EscrituraAgrupadaEspera(con_, Abrir(), 300);
}

TEST_F(BloqueoPostgres, UnSoloLimite)
{
    RIVI_REQUIERE_POSTGRES();
    UnSoloLimite(con_, Abrir());
}

// A read that travels with held-back writes gives the values, types and
// nulls of the usual read.
TEST_F(BloqueoPostgres, LecturaAgrupadaDaLosMismosValores)
{
    RIVI_REQUIERE_POSTGRES();
    const QString sql = QStringLiteral(
        "SELECT 1::int AS a, 5000000000::bigint AS b, (-3)::bigint AS c, 12.34::numeric(15,2) AS d, "
        "1.5::float8 AS e, 'x'::varchar AS f, 'ab'::char(5) AS g, DATE '2024-03-15' AS h, "
        "TIMESTAMP '2024-03-15 10:20:30' AS i, true AS j, NULL::int AS k, 'ñandú'::text AS l, 3::smallint AS m, "
        "TIMESTAMP '2024-03-15 10:20:30.5' AS n, NULL::date AS o, TIME '10:11:12' AS p, 'abc'::bytea AS q, "
        "NUME10 AS r FROM TABLASI09");
    con_.SetConvertirSentencia(false);
    Recordset esperado;
    ASSERT_TRUE(con_.OpenRecordset(sql, esperado, 3, 2));
    con_.SetAgrupaEscrituras(true);
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=0 WHERE CLAVE='SI0910001'")));
    const qint64 antes = con_.ViajesAlServidor();
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(sql, rs, 3, 2));
    EXPECT_EQ(con_.ViajesAlServidor(), antes + 1);
    EXPECT_TRUE(con_.Transaction(1));
    ASSERT_EQ(rs.FieldCount(), esperado.FieldCount());
    EXPECT_EQ(rs.RecordCount(), esperado.RecordCount());
    for (int i = 0; i < rs.FieldCount(); ++i) {
        SCOPED_TRACE(esperado.FieldName(i).toStdString());
        EXPECT_EQ(rs.FieldName(i), esperado.FieldName(i));
        EXPECT_EQ(rs.Field(i).typeId(), esperado.Field(i).typeId());
        EXPECT_EQ(rs.Field(i), esperado.Field(i));
        EXPECT_EQ(rs.Field(i).isNull(), esperado.Field(i).isNull());
    }
}

TEST_F(BloqueoPostgres, BloqueoMutuoTerminaLaTransaccion)
{
    RIVI_REQUIERE_POSTGRES();
    BloqueoMutuoTerminaLaTransaccion(con_, Abrir());
}

// The numbering row held past the bound: the first reason is kept, not the
// "transaction is aborted" of the statements after it.
TEST_F(BloqueoPostgres, EsperaVencidaTerminaLaTransaccion)
{
    RIVI_REQUIERE_POSTGRES();
    clsConexion::LimiteBloqueoMs = 800;
    EsperaVencidaTerminaLaTransaccion(con_, Abrir());
}

// --------------------------------------------------------------- MariaDB

// Each test runs on both settings of innodb_rollback_on_timeout: off (the
// default, a lock time-out undoes the statement alone) and on (it rolls the
// whole transaction back), each on a server of its own.
class BloqueoMysql : public Bloqueo, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Bloqueo::SetUp();
        if (GetParam()) deshace_.emplace();
        if (Soporte::OpcionesMysql().isEmpty()) return;
        base_ = Soporte::CrearBaseMysql(QStringLiteral("bloqueo"));
        ASSERT_FALSE(base_.isEmpty());
        Soporte::ApuntaMysql(con_, base_);
        Preparar(con_);
    }
    std::function<void(QSqlDatabase&)> Abrir()
    {
        return [b = base_](QSqlDatabase& db) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"),
                                           QStringLiteral("bloqueador_%1").arg(quintptr(QThread::currentThreadId())));
            db.setHostName(Soporte::ValorMysql(QStringLiteral("host")));
            db.setPort(Soporte::ValorMysql(QStringLiteral("port")).toInt());
            db.setUserName(Soporte::ValorMysql(QStringLiteral("user")));
            db.setPassword(Soporte::ValorMysql(QStringLiteral("password")));
            db.setDatabaseName(b);
        };
    }
    void TearDown() override
    {
        con_.CloseDB();
        Soporte::BorrarBaseServidor(QStringLiteral("mysql"), base_);
        deshace_.reset();
        Bloqueo::TearDown();
    }
    // The server's setting, as the server says it.
    bool DeshaceAlVencer()
    {
        Recordset rs;
        EXPECT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT @@innodb_rollback_on_timeout AS R"), rs, 3, 2));
        return rs.Numero(QStringLiteral("R")) != 0;
    }
    std::optional<Soporte::ConMysqlQueDeshace> deshace_;
    QString base_;
    clsConexion con_;
};

INSTANTIATE_TEST_SUITE_P(Ajustes, BloqueoMysql, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& i) {
    return std::string(i.param ? "rollback_on_timeout_ON" : "rollback_on_timeout_OFF");
});

TEST_P(BloqueoMysql, ElServidorTieneElAjusteDeSuFila)
{
    RIVI_REQUIERE_MYSQL();
    EXPECT_EQ(DeshaceAlVencer(), GetParam());
}

TEST_P(BloqueoMysql, EjecutaAlLiberarse)
{
    RIVI_REQUIERE_MYSQL();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
    EsperaYEjecuta(con_, b);
}

TEST_P(BloqueoMysql, EjecutaAlLiberarseDentroDeUnaTransaccion)
{
    RIVI_REQUIERE_MYSQL();
    // a table created there would end the transaction: it exists before
    ASSERT_TRUE(con_.Execute(QStringLiteral("CREATE TABLE OTRA (A INTEGER)")));
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO OTRA VALUES (1)")));
    EsperaYEjecuta(con_, b);
    // the earlier work of the transaction survived the wait
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_TRUE(con_.HayRegistros(QStringLiteral("OTRA")));
}

// Held-back writes travel with the next read and with the commit; one that
// fails is reported under its own title when it is sent, and the transaction
// can no longer be committed.
TEST_P(BloqueoMysql, EscriturasAgrupadasViajanConLaLecturaYElCommit)
{
    RIVI_REQUIERE_MYSQL();
    SegundaFila(con_);
    con_.SetAgrupaEscrituras(true);
    const qint64 antes = con_.ViajesAlServidor();
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10+1 WHERE CLAVE='SI0910001';")));
    EXPECT_EQ(con_.ViajesAlServidor(), antes);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 2);
    EXPECT_EQ(con_.ViajesAlServidor(), antes + 1);
    qint32 n = -1;
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=7 WHERE CLAVE LIKE 'SI091000%' -- todos"),
                             QString(), &n));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910002' -- una")));
    EXPECT_TRUE(con_.Transaction(1));
    EXPECT_EQ(con_.ViajesAlServidor(), antes + 3);
    EXPECT_FALSE(con_.TransaccionEnCurso());
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 7);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 3);

    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910001', 2)"), QStringLiteral("Alta")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002'")));
    Recordset rs;
    EXPECT_FALSE(con_.OpenRecordset(QStringLiteral("SELECT NUME10 FROM TABLASI09"), rs, 3, 2));
    EXPECT_TRUE(con_.ErrorLevantado());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Alta"));
    EXPECT_TRUE(con_.TransaccionParaDeshacer());
    EXPECT_FALSE(con_.Transaction(1));
    EXPECT_FALSE(con_.TransaccionEnCurso());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 7);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 3);
}

// A held-back write that meets another terminal's lock waits for it when it
// is sent, and the writes before it are kept.
TEST_P(BloqueoMysql, EscrituraAgrupadaEsperaElBloqueo)
{
    RIVI_REQUIERE_MYSQL();
    EscrituraAgrupadaEspera(con_, Abrir(), 1500);
}

TEST_P(BloqueoMysql, UnSoloLimite)
{
    RIVI_REQUIERE_MYSQL();
    UnSoloLimite(con_, Abrir());
}

TEST_P(BloqueoMysql, FallaPasadoElLimite)
{
    RIVI_REQUIERE_MYSQL();
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM TABLASI09 FOR UPDATE")});
    FallaPasadoElLimite(con_, b);
}

// A deadlock there rolls the whole transaction back: the statement is not
// tried again (that would write the rest of the work without its start), the
// failure is reported and the caller rolls back.
TEST_P(BloqueoMysql, BloqueoMutuoEnTransaccionNoSeReintenta)
{
    RIVI_REQUIERE_MYSQL();
    clsConexion::LimiteBloqueoMs = 60000;
    ASSERT_TRUE(con_.Execute(QStringLiteral("CREATE TABLE OTRA (A INTEGER)")));
    for (int i = 2; i <= 9; ++i)
        ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI091000%1', 0)").arg(i)));
    // the other terminal holds many rows (the engine sacrifices the smaller
    // transaction), then asks for the row this connection holds
    QStringList otras{QStringLiteral("BEGIN")};
    for (int i = 2; i <= 9; ++i)   // one row at a time: a scan would lock every row
        otras << QStringLiteral("UPDATE TABLASI09 SET NUME10=7 WHERE CLAVE='SI091000%1'").arg(i);
    Bloqueador b(Abrir(), otras, {QStringLiteral("UPDATE TABLASI09 SET NUME10=7 WHERE CLAVE='SI0910001'")});
    ASSERT_TRUE(b.Bloqueando());
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("INSERT INTO OTRA VALUES (1)")));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    b.SeguirYSoltarLuego(150, 400);
    EXPECT_FALSE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.ErrorLevantado());
    EXPECT_EQ(ui().cajas.size(), 1u);
    con_.Transaction(2);
    b.Esperar();
    // nothing of this connection's work was kept
    EXPECT_FALSE(con_.HayRegistros(QStringLiteral("OTRA")));
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09 WHERE NUME10=1"), rs, 3, 2));
    EXPECT_EQ(rs.Numero(QStringLiteral("N")), 0);
}

TEST_P(BloqueoMysql, BloqueoMutuoTerminaLaTransaccion)
{
    RIVI_REQUIERE_MYSQL();
    BloqueoMutuoTerminaLaTransaccion(con_, Abrir());
}

// A lock wait that ends in the engine's time-out (1205): with
// innodb_rollback_on_timeout the server rolled the whole transaction back, and
// trying the statement again would run it on its own; without it the lock was
// held past the bound. Either way the transaction failed for good.
TEST_P(BloqueoMysql, EsperaVencidaTerminaLaTransaccion)
{
    RIVI_REQUIERE_MYSQL();
    // where the time-out rolls the whole transaction back the wait is one
    // wait of the whole bound (a second here)
    clsConexion::LimiteBloqueoMs = 1000;
    EsperaVencidaTerminaLaTransaccion(con_, Abrir());
}

// An operation run without the command time-out inside a transaction: the
// engine's own lock wait (the bound set as the transaction began) ends before
// the retry's bound. Where that time-out undoes the statement alone it is tried
// again and gets the row; where it rolled the whole transaction back nothing
// is tried again (that would write the rest of the work without its start).
TEST_P(BloqueoMysql, EsperaDelMotorVencidaSinLimiteDeSentencia)
{
    RIVI_REQUIERE_MYSQL();
    con_.CloseDB();
    con_.SetComandoTimeOut(1);
    ASSERT_TRUE(con_.OpenDB());
    clsConexion::LimiteBloqueoMs = 8000;
    SegundaFila(con_);
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"),
                           QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910001' FOR UPDATE")});
    ASSERT_TRUE(b.Bloqueando());
    ASSERT_TRUE(con_.Transaction(0));
    ASSERT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=5 WHERE CLAVE='SI0910002'")));
    b.SoltarLuego(1600);
    const bool ok = con_.ExecuteAsincronico(QStringLiteral("UPDATE TABLASI09 SET NUME10=7 WHERE CLAVE='SI0910001'"));
    if (!GetParam()) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(con_.Transaction(1));
        b.Esperar();
        EXPECT_TRUE(ui().cajas.empty());
        EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 7);
        EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 5);
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(con_.ErrDescription().contains(QLatin1String("Lock wait timeout"))) << qPrintable(con_.ErrDescription());
    NadaMasTrasElFallo(con_, con_.ErrDescription());
    b.Esperar();
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 0);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 0);
}

TEST_P(BloqueoMysql, LecturasEntreEscrituras)
{
    RIVI_REQUIERE_MYSQL();
    LecturasEntreEscrituras(con_, {QStringLiteral("SELECT NOEXISTE FROM TABLASI09")});
}

TEST_P(BloqueoMysql, TransaccionesAnidadas)
{
    RIVI_REQUIERE_MYSQL();
    TransaccionesAnidadas(con_);
}

TEST_P(BloqueoMysql, EscrituraDeRecordsetSobreviveAlReintento)
{
    RIVI_REQUIERE_MYSQL();
    SegundaFila(con_);
    Bloqueador b(Abrir(), {QStringLiteral("BEGIN"),
                           QStringLiteral("SELECT * FROM TABLASI09 WHERE CLAVE='SI0910002' FOR UPDATE")});
    ASSERT_TRUE(b.Bloqueando());
    clsConexion::LimiteBloqueoMs = 60000;
    ASSERT_TRUE(con_.Transaction(0));
    Recordset rs;
    ASSERT_TRUE(con_.OpenRecordset(
        QStringLiteral("SELECT CLAVE, NUME10 FROM TABLASI09 WHERE CLAVE='SI0910001' FOR UPDATE"), rs, 3, 2));
    rs.SetField(QStringLiteral("NUME10"), 5);
    ASSERT_TRUE(con_.UpdateRecordset(rs)) << (ui().cajas.empty() ? std::string() : ui().cajas.back().texto.toStdString());
    rs.Close();
    b.SoltarLuego(300);
    EXPECT_TRUE(con_.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=6 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_.Transaction(1));
    b.Esperar();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910001")), 5);
    EXPECT_EQ(ValorDe(con_, QStringLiteral("SI0910002")), 6);
}

// Plain reads never wait for row locks there: a table lock keeps them out.
TEST_P(BloqueoMysql, LecturaConLimite)
{
    RIVI_REQUIERE_MYSQL();
    Bloqueador b(Abrir(), {QStringLiteral("LOCK TABLES TABLASI09 WRITE")});
    LecturaFallaPasadoElLimite(con_, b);
}

TEST_P(BloqueoMysql, LecturaEsperaYLee)
{
    RIVI_REQUIERE_MYSQL();
    Bloqueador b(Abrir(), {QStringLiteral("LOCK TABLES TABLASI09 WRITE")});
    LecturaEsperaYLee(con_, b);
}

} // namespace
