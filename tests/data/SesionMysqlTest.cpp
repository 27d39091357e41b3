// MariaDB's session: what it does with a value too long for its column,
// and which statement a repeated key is let pass for.
#include "data/EsquemaSql.h"
#include "data/MotorBase.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

namespace {

// false: the usual server; true: the one whose first lock time-out rolls the transaction back
class SesionMysql : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) deshace_.emplace();
        RIVI_REQUIERE_MYSQL();
        con_ = Soporte::ConexionNueva(QStringLiteral("mysql"), QStringLiteral("sesion"), dir_.path() + QLatin1Char('/'));
        ASSERT_TRUE(con_);
        base_ = con_->InitialCatalog();
        QString error;
        ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(con_->ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db/contabilidad"),
                                                &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        con_.reset();
        if (!base_.isEmpty()) Soporte::BorrarBaseServidor(QStringLiteral("mysql"), base_);
        deshace_.reset();
    }

    std::optional<Soporte::ConMysqlQueDeshace> deshace_;
    Soporte::EntornoGuionado entorno_;
    QTemporaryDir dir_;
    std::unique_ptr<clsConexion> con_;
    QString base_;
};

} // namespace

// A server whose mode stores such a value cut, with a warning no one reads:
// the engine object's session set-up asks for strict handling, so the
// statement fails instead, and keeps the rest of the mode.
TEST_P(SesionMysql, AValueTooLongFailsWhateverTheServersMode)
{
    QSqlDatabase db = con_->ConexionActiva();
    QSqlQuery q(db);
    // the mode a server may be left with, as a session begins under it
    ASSERT_TRUE(q.exec(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'")));
    const QString largo(101, QLatin1Char('x'));   // FUNCION holds 100
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('CORTADA', '%1')").arg(largo)));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT LENGTH(FUNCION) FROM TABLASC")) && q.next());
    ASSERT_EQ(q.value(0).toInt(), 100) << "the session was not left storing values cut";

    auto motor = MotorBase::Para(QStringLiteral("QMYSQL"), QStringLiteral("MYSQL"));
    motor->Prepara(db, PedidoSesion{});
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('ENTERA', '%1')").arg(largo)));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("1406")) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM TABLASC")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && q.next());
    EXPECT_TRUE(q.value(0).toString().contains(QLatin1String("NO_ENGINE_SUBSTITUTION"))) << q.value(0).toString().toStdString();
}

// The repeat ExecuteSinDuplicar lets pass is its own statement's: a statement
// that runs while it processes window events fails on a repeated key as any
// statement does.
TEST_P(SesionMysql, ARepeatIsLetPassOnlyForTheStatementThatAskedForIt)
{
    ASSERT_TRUE(con_->Execute(QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('N1', 'a')")));
    const QString alta = QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('%1', '%2')");
    // the number's own repeat: no failure, no row
    qint32 filas = -1;
    EXPECT_TRUE(con_->ExecuteSinDuplicar(alta.arg(QStringLiteral("N1"), QStringLiteral("b")), QStringLiteral("Alta"), filas,
                                         {{QStringLiteral("CLAVE")}, {QStringLiteral("N1")}, QString(), QStringLiteral("TABLASC")}));
    EXPECT_EQ(filas, 0);
    std::optional<bool> otra;
    entorno_.ui().alProcesarEventos = [&] {
        if (otra) return;
        otra = true;
        otra = con_->Execute(alta.arg(QStringLiteral("N1"), QStringLiteral("c")));
    };
    EXPECT_TRUE(con_->ExecuteSinDuplicar(alta.arg(QStringLiteral("N2"), QStringLiteral("d")), QStringLiteral("Alta"), filas,
                                         {{QStringLiteral("CLAVE")}, {QStringLiteral("N2")}, QString(), QStringLiteral("TABLASC")}));
    entorno_.ui().alProcesarEventos = nullptr;
    EXPECT_EQ(filas, 1);
    ASSERT_TRUE(otra.has_value()) << "no window events were processed";
    EXPECT_FALSE(*otra);
    Recordset rs;
    ASSERT_TRUE(con_->OpenRecordset(QStringLiteral("SELECT CLAVE, FUNCION FROM TABLASC ORDER BY CLAVE"), rs, 3, 2));
    QStringList leidas;
    for (; !rs.Eof(); rs.MoveNext()) leidas << rs.Texto(QStringLiteral("CLAVE")) + QLatin1Char('=') + rs.Texto(QStringLiteral("FUNCION"));
    EXPECT_EQ(leidas, (QStringList{QStringLiteral("N1=a"), QStringLiteral("N2=d")}));
}

INSTANTIATE_TEST_SUITE_P(Servidores, SesionMysql, ::testing::Bool(),
                         [](const auto& i) { return i.param ? std::string("rollback_on_timeout") : std::string("usual"); });
