// Dates on the file engine: every routine that writes a date gives SQLite the
// same text for the same value, so a row can be read, updated back through a
// recordset, and found by a date range, however it was written.
#include "data/Conexiones.h"
#include "data/DialectoSqlite.h"
#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QSqlQuery>
#include <functional>

namespace {

namespace CI = ConstantesInicio;
using RutinasBaseDatos::FechaHoraSQL;
using RutinasBaseDatos::FechaSQL;

class FechasSqlite : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        CI::RestableceGlobales();
        CI::TipoBaseDatos = QStringLiteral("ACCESS");
        ASSERT_TRUE(Soporte::ApuntaSqlite(con, Carpeta() + QStringLiteral("gestion.db")));
        con.SetDirectorioEmpresa(Carpeta());
        ASSERT_TRUE(con.OpenDB());
        QString error;
        ASSERT_TRUE(EsquemaSql::EjecutarArchivo(con.ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db/03_shell.sql"),
                                                &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        con.CloseDB();
        CI::RestableceGlobales();
        PruebaConUi::TearDown();
    }
    QString Texto(const QString& sql)
    {
        QSqlQuery q(con.ConexionActiva());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toString();
    }
    clsConexion con;
};

const QDate kDia(2024, 3, 15);
const QDateTime kMedianoche(kDia, QTime(0, 0));

TEST_F(FechasSqlite, CadaRutinaEscribeLaMismaFormaYLaFilaSeActualiza)
{
    const double ole = Vb::FechaOle(kDia);
    // every way the program writes a date, and an older file's text without the time
    const std::pair<const char*, QString> literales[] = {
        {"FechaSQL", FechaSQL(qint32(ole))},
        {"FechaONulo", RutinasBaseDatos::FechaONulo(qint32(ole))},
        {"FechaSQLDatos", RutinasBaseDatos::FechaSQLDatos(qint32(ole))},
        {"FechaHoraSQL", FechaHoraSQL(ole)},
        {"FechaHoraSQLSinNulo", RutinasBaseDatos::FechaHoraSQLSinNulo(ole)},
        {"clsConexion::Fecha", con.Fecha(QDateTime(kDia, QTime(9, 30)))},
        {"clsConexion::FechaHora", con.FechaHora(kMedianoche)},
        {"clsConexion::Fecha OLE", con.Fecha(ole)},
        {"literal del motor de archivos", QStringLiteral("#03/15/2024#")},
        {"archivo anterior", QStringLiteral("'2024-03-15'")},
    };
    int control = 0;
    for (const auto& [rutina, literal] : literales) {
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CONTROL (CONTROL,FECHA,FECHAEMISION,CODIGO) VALUES (%1,")
                                    .arg(++control) +
                                literal + QLatin1Char(',') + literal + QStringLiteral(",'A')")))
            << rutina;
    }
    // bound values of a row added through a recordset
    {
        Recordset rs;
        con.OpenRecordset(QStringLiteral("SELECT * FROM CONTROL WHERE 1=2"), rs, 1, 2);
        ASSERT_TRUE(rs.IsOpen());
        rs.AddNew();
        rs.SetField(QStringLiteral("CONTROL"), ++control);
        rs.SetField(QStringLiteral("FECHA"), kDia);
        rs.SetField(QStringLiteral("FECHAEMISION"), kMedianoche);
        rs.SetField(QStringLiteral("CODIGO"), QStringLiteral("A"));
        ASSERT_TRUE(con.UpdateRecordset(rs));
    }
    const int filas = control;

    // one text for every value the program wrote
    const QString una = DialectoSqlite::TextoFecha(kMedianoche);
    EXPECT_EQ(una, QStringLiteral("2024-03-15 00:00:00"));
    for (int c = 1; c <= filas; ++c) {
        if (c == 10) continue;   // the older file's row keeps what it had
        EXPECT_EQ(Texto(QStringLiteral("SELECT FECHA FROM CONTROL WHERE CONTROL=%1").arg(c)), una) << c;
        EXPECT_EQ(Texto(QStringLiteral("SELECT FECHAEMISION FROM CONTROL WHERE CONTROL=%1").arg(c)), una) << c;
    }

    // a range of that very day finds every row the program wrote; the older
    // text sorts before the day's start, so only an upper bound takes it
    const std::pair<QString, int> rangos[] = {
        {QStringLiteral("FECHA>=") + FechaSQL(qint32(ole)) + QStringLiteral(" AND FECHA<=") + FechaSQL(qint32(ole)),
         filas - 1},
        {QStringLiteral("FECHA=#03/15/2024#"), filas - 1},
        {QStringLiteral("FECHAEMISION>=") + FechaHoraSQL(ole) + QStringLiteral(" AND FECHAEMISION<") +
             FechaSQL(qint32(ole) + 1),
         filas - 1},
        {QStringLiteral("FECHA<=") + FechaHoraSQL(ole), filas},
        {QStringLiteral("FECHA<") + FechaSQL(qint32(ole) + 1), filas},
    };
    for (const auto& [condicion, cuantas] : rangos) {
        Recordset rs;
        EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT CONTROL FROM CONTROL WHERE ") + condicion, rs, 3, 2));
        EXPECT_EQ(rs.RecordCount(), cuantas) << condicion.toStdString();
    }

    // each row reads back as the day and updates back through a recordset,
    // the date column included
    for (int c = 1; c <= filas; ++c) {
        SCOPED_TRACE(c);
        Recordset rs;
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM CONTROL WHERE CONTROL=%1").arg(c), rs, 1, 2));
        EXPECT_EQ(rs.Field(QStringLiteral("FECHA")).toDateTime(), kMedianoche);
        rs.SetField(QStringLiteral("FECHA"), QDateTime(kDia.addDays(1), QTime(0, 0)));
        rs.SetField(QStringLiteral("FECHAEMISION"), kDia.addDays(2));
        rs.SetField(QStringLiteral("CODIGO"), QStringLiteral("B"));
        EXPECT_TRUE(con.UpdateRecordset(rs)) << con.ErrNumber() << " " << con.ErrDescription().toStdString();
        EXPECT_EQ(con.ErrNumber(), 0);
    }
    Recordset rs;
    EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT CONTROL FROM CONTROL WHERE CODIGO='B' AND FECHA=") +
                                      FechaSQL(qint32(ole) + 1) + QStringLiteral(" AND FECHAEMISION=") +
                                      FechaHoraSQL(ole + 2),
                                  rs, 3, 2));
    EXPECT_EQ(rs.RecordCount(), filas);

    // a date with its time stays after that day's start and before the next
    ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CONTROL (CONTROL,FECHA) VALUES (99,") +
                            FechaHoraSQL(ole + 0.5) + QLatin1Char(')')));
    EXPECT_TRUE(con.OpenRecordset(QStringLiteral("SELECT CONTROL FROM CONTROL WHERE FECHA>") + FechaSQL(qint32(ole)) +
                                      QStringLiteral(" AND FECHA<") + FechaSQL(qint32(ole) + 1),
                                  rs, 3, 2));
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(QStringLiteral("CONTROL")).toInt(), 99);
}

} // namespace
