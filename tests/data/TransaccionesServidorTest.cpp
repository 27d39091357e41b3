// Transactions as two terminals and the batch import use them, on every
// engine: nested sends, the trace of a lot, failing reads, function calls
// in reads, statement time-outs and deadlocks.
#include "data/clsConexion.h"
#include "grids/RecordsetGrilla.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <future>
#include <thread>

namespace {

class TransaccionesServidor : public Soporte::PruebaConUi, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        motor_ = QString::fromLatin1(GetParam());
        RIVI_REQUIERE_MOTOR(motor_);
        con_ = Soporte::ConexionNueva(motor_, QStringLiteral("transac"), Carpeta());
        ASSERT_TRUE(con_);
        Preparar(*con_);
        ASSERT_TRUE(con_->Execute(QStringLiteral("CREATE TABLE TABLASI09 (CLAVE VARCHAR(20) PRIMARY KEY, NUME10 INTEGER)")));
        ASSERT_TRUE(con_->Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910001', 0)")));
        ASSERT_TRUE(con_->Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910002', 0)")));
    }
    void TearDown() override
    {
        con_.reset();
        Soporte::PruebaConUi::TearDown();
    }
    void Preparar(clsConexion& con)
    {
        con.SetDirectorioEmpresa(Carpeta());
        con.SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        con.SetAppLlamadora({Carpeta().chopped(1), QStringLiteral("Rivi12"), 1, 2, 3});
    }
    bool Pg() const { return motor_ == QLatin1String("postgresql"); }
    bool Mysql() const { return motor_ == QLatin1String("mysql"); }

    int ValorDe(const QString& clave)
    {
        Recordset rs;
        EXPECT_TRUE(con_->OpenRecordset(
            QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='") + clave + QLatin1Char('\''), rs, 3, 2));
        return int(rs.Numero(QStringLiteral("NUME10")));
    }
    int Filas()
    {
        Recordset rs;
        EXPECT_TRUE(con_->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM TABLASI09"), rs, 3, 2));
        return int(rs.Numero(QStringLiteral("N")));
    }

    Soporte::EsperasDeBloqueoCortas esperas_;
    QString motor_;
    std::unique_ptr<clsConexion> con_;
};

// A routine that sends what it holds back inside its caller's transaction
// does not commit it: the caller's roll-back still undoes everything.
TEST_P(TransaccionesServidor, EnvioAnidadoNoConfirma)
{
    con_->SetAgrupaEscrituras(true);
    ASSERT_TRUE(con_->Transaction(0));
    ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    ASSERT_TRUE(con_->Transaction(0));
    ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910002'")));
    EXPECT_TRUE(con_->EnviaPendientes(true));
    EXPECT_TRUE(con_->TransaccionEnCurso());
    EXPECT_EQ(con_->ProfundidadTransaccion(), 2);
    EXPECT_TRUE(con_->Transaction(1));
    ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=3 WHERE CLAVE='SI0910001'")));
    EXPECT_TRUE(con_->Transaction(2));
    EXPECT_FALSE(con_->TransaccionEnCurso());
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910001")), 0);
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910002")), 0);
}

// A lot of five vouchers whose third fails, written as the batch import
// writes them: the trace holds five begins, four commits and one roll-back.
TEST_P(TransaccionesServidor, TrazaDeUnLoteConUnComprobanteFallido)
{
    con_->SetTrazaTransaccion(true);
    con_->SetAgrupaEscrituras(true);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QString clave = i == 3 ? QStringLiteral("SI0910001") : QStringLiteral("V%1").arg(i);
        ASSERT_TRUE(con_->Transaction(0));
        bool ok = con_->Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('%1', %2)").arg(clave).arg(i));
        if (ok) ok = con_->EnviaPendientes(true);
        EXPECT_EQ(ok, i != 3);
        con_->Transaction(ok ? 1 : 2);
        EXPECT_FALSE(con_->TransaccionEnCurso());
    }
    const QByteArray traza = Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12Traza.log"));
    EXPECT_EQ(traza.count("Sentencia: Transaccion [Comenzar]"), 5);
    EXPECT_EQ(traza.count("Sentencia: Transaccion [Finalizar]"), 4);
    EXPECT_EQ(traza.count("Sentencia: Transaccion [Deshacer]"), 1);
    EXPECT_EQ(traza.count("** Error"), 0);
    EXPECT_EQ(Filas(), 6);
}

INSTANTIATE_TEST_SUITE_P(Motores, TransaccionesServidor, ::testing::Values("sqlite", "postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });

// ------------------------------------------------------ server engines

class TransaccionesEnServidor : public TransaccionesServidor {};

// The command time-out ends a statement on the server; inside a transaction
// it undoes that statement alone.
TEST_P(TransaccionesEnServidor, ComandoTimeOutCortaLaSentencia)
{
    con_->CloseDB();
    con_->SetComandoTimeOut(1);
    ASSERT_TRUE(con_->OpenDB());
    const QString espera = Pg() ? QStringLiteral("SELECT pg_sleep(4) AS X") : QStringLiteral("SELECT SLEEP(4) AS X");
    EXPECT_FALSE(con_->Execute(espera, QStringLiteral("Espera")));
    EXPECT_TRUE(con_->ErrorLevantado());
    ASSERT_TRUE(con_->Transaction(0));
    ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    Recordset rs;
    EXPECT_FALSE(con_->OpenRecordset(espera, rs, 3, 2, QStringLiteral("Espera")));
    EXPECT_TRUE(con_->ErrorLevantado());
    EXPECT_TRUE(con_->Transaction(1));
    EXPECT_EQ(ui().cajas.size(), 2u);
    for (const auto& c : ui().cajas) EXPECT_EQ(c.titulo, QStringLiteral("Espera"));
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910001")), 1);
}

// The asynchronous operations run without the command time-out, inside a
// transaction too; the limit is back for the statements after them.
TEST_P(TransaccionesEnServidor, AsincronicasSinComandoTimeOut)
{
    con_->CloseDB();
    con_->SetComandoTimeOut(1);
    ASSERT_TRUE(con_->OpenDB());
    const QString espera =
        Pg() ? QStringLiteral("SELECT pg_sleep(1.5) AS X") : QStringLiteral("SELECT SLEEP(1.5) AS X");
    EXPECT_TRUE(con_->ExecuteAsincronico(espera, QStringLiteral("Espera")));
    Recordset rs;
    EXPECT_TRUE(con_->OpenRecordsetAsincronico(espera, rs, 3, 2, QStringLiteral("Espera")));
    rs.Close();
    con_->SetAgrupaEscrituras(true);
    ASSERT_TRUE(con_->Transaction(0));
    ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    EXPECT_TRUE(con_->ExecuteAsincronico(espera, QStringLiteral("Espera")));
    EXPECT_TRUE(con_->Transaction(1));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_FALSE(con_->Execute(espera, QStringLiteral("Espera")));
    EXPECT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910001")), 1);
}

// Two terminals that update one row and then the other in opposite orders:
// the server reports the deadlock to one of them, which is not tried again;
// the other goes on and commits.
TEST_P(TransaccionesEnServidor, BloqueoMutuoSeInformaAUnoYElOtroSigue)
{
    // above the server's deadlock check (1 s); a terminal that missed the
    // deadlock would wait this long and fail
    clsConexion::LimiteBloqueoMs = 5000;
    const QString base = con_->InitialCatalog();
    std::promise<void> tieneSuFila, seguir;
    auto siga = seguir.get_future();
    bool otraOk = false;
    QString otraError;
    std::thread otra([&] {
        clsConexion c;
        if (Pg()) Soporte::ApuntaPostgres(c, base);
        else Soporte::ApuntaMysql(c, base);
        c.SetMostrarErrores(false);
        c.SetArchivoDeLog(Carpeta() + QStringLiteral("Otra.log"));
        bool ok = c.OpenDB() && c.Transaction(0) &&
                  c.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910002'"));
        tieneSuFila.set_value();
        siga.wait();
        ok = ok && c.Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910001'"));
        if (!ok) otraError = c.ErrDescription();
        c.Transaction(ok ? 1 : 2);
        otraOk = ok && !c.ErrorLevantado();
    });
    ASSERT_TRUE(con_->Transaction(0));
    ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
    tieneSuFila.get_future().wait();
    seguir.set_value();
    const bool ok = con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910002'"));
    const QString error = con_->ErrDescription();
    con_->Transaction(ok ? 1 : 2);
    otra.join();
    // one of the two, and only one, met the deadlock
    ASSERT_NE(ok, otraOk);
    const QByteArray log = Soporte::LeerBytes(Carpeta() + (ok ? QStringLiteral("Otra.log") : QStringLiteral("Rivi12.log")));
    EXPECT_TRUE(log.contains(Pg() ? "Estado de SQL: 40P01" : "Error nativo: 1213")) << qPrintable(ok ? otraError : error);
    EXPECT_EQ(ui().cajas.size(), ok ? 0u : 1u);
    const int ganador = ok ? 1 : 2;
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910001")), ganador);
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910002")), ganador);
}

INSTANTIATE_TEST_SUITE_P(Motores, TransaccionesEnServidor, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });

// ----------------------------------------------------------- PostgreSQL

class TransaccionesPostgres : public TransaccionesServidor {};

// A call of a function in a read may write: the read moves the save point
// however the name is written, and a later failure does not undo the write.
TEST_P(TransaccionesPostgres, LlamadaEnUnaLecturaNoSeDeshace)
{
    con_->SetConvertirSentencia(false);
    ASSERT_TRUE(con_->Execute(QStringLiteral(
        "CREATE FUNCTION graba(n integer) RETURNS integer AS $$ UPDATE TABLASI09 SET NUME10 = NUME10 + n "
        "WHERE CLAVE = 'SI0910001' RETURNING n $$ LANGUAGE sql")));
    const QStringList lecturas{QStringLiteral("SELECT \"graba\"(1)"), QStringLiteral("SELECT graba/**/(2)"),
                               QStringLiteral("SELECT graba -- llamada\n(4) AS X"),
                               QStringLiteral("SELECT public.\"graba\" /* x */ (8)")};
    ASSERT_TRUE(con_->Transaction(0));
    for (const QString& lectura : lecturas) {
        SCOPED_TRACE(lectura.toStdString());
        Recordset rs;
        EXPECT_TRUE(con_->OpenRecordset(lectura, rs, 3, 2));
        rs.Close();
        EXPECT_FALSE(con_->Execute(QStringLiteral("INSERT INTO TABLASI09 VALUES ('SI0910002', 9)"), QStringLiteral("Alta")));
    }
    EXPECT_TRUE(con_->Transaction(1));
    EXPECT_EQ(ui().cajas.size(), size_t(lecturas.size()));
    EXPECT_EQ(ValorDe(QStringLiteral("SI0910001")), 15);
}

// A forward-only read that fails part-way is a failure: reported and
// raised; inside a transaction it goes back to its save point, and the
// transaction goes on and commits what came before and after it.
TEST_P(TransaccionesPostgres, LecturaAdelanteQueFallaAMitadSeInforma)
{
    const QString sql = QStringLiteral("SELECT 1/(I-15000) AS X FROM generate_series(1, 20000) AS G(I)");
    for (const bool enTransaccion : {false, true}) {
        SCOPED_TRACE(enTransaccion);
        ui().cajas.clear();
        if (enTransaccion) {
            ASSERT_TRUE(con_->Transaction(0));
            ASSERT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE='SI0910001'")));
        }
        Recordset rs;
        ASSERT_TRUE(con_->OpenRecordset(sql, rs, 0, 2, QStringLiteral("Lista")));
        int filas = 0;
        while (!rs.Eof()) {
            ++filas;
            rs.MoveNext();
        }
        EXPECT_EQ(filas, 14999);
        EXPECT_TRUE(con_->ErrorLevantado());
        EXPECT_NE(con_->ErrNumber(), 0);
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Lista"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("22012")));
        if (enTransaccion) {
            EXPECT_TRUE(con_->Execute(QStringLiteral("UPDATE TABLASI09 SET NUME10=2 WHERE CLAVE='SI0910002'")));
            EXPECT_TRUE(con_->Transaction(1));
            EXPECT_EQ(ValorDe(QStringLiteral("SI0910001")), 1);
            EXPECT_EQ(ValorDe(QStringLiteral("SI0910002")), 2);
        }
    }
    // a failure at the first row fails the open
    ui().cajas.clear();
    Recordset rs;
    EXPECT_FALSE(con_->OpenRecordset(QStringLiteral("SELECT 1/(I-1) AS X FROM generate_series(1, 5) AS G(I)"), rs, 0, 2));
    EXPECT_TRUE(con_->ErrorLevantado());
    EXPECT_EQ(ui().cajas.size(), 1u);
}

// A list's own stream that fails part-way is reported through its connection.
TEST_P(TransaccionesPostgres, LecturaDeGrillaQueFallaAMitadSeInforma)
{
    RecordsetGrilla rs;
    ASSERT_TRUE(RecordsetGrilla::Abrir(
        rs, QStringLiteral("SELECT 1/(I-15000) AS X FROM generate_series(1, 20000) AS G(I)"), 0, 2, *con_, false));
    EXPECT_LT(rs.RecordCount(), 15000);
    EXPECT_TRUE(con_->ErrorLevantado());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Abrir Recordset"));
}

INSTANTIATE_TEST_SUITE_P(Motores, TransaccionesPostgres, ::testing::Values("postgresql"),
                         [](const auto& i) { return std::string(i.param); });

} // namespace
