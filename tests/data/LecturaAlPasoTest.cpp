// A recordset reads its rows as the position reaches them: what it shows is
// still what the statement read at the open, whatever runs on the connection
// between two moves, on SQLite, PostgreSQL and MariaDB.
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QStringList>
#include <memory>

namespace {

class LecturaAlPaso : public Soporte::PruebaConUi {
protected:
    std::unique_ptr<clsConexion> Abrir(const QString& motor)
    {
        auto con = Soporte::ConexionNueva(motor, QStringLiteral("lectura"), Carpeta());
        if (!con) return nullptr;
        // 40 rows: more than a read takes at its open
        if (!con->Execute(QStringLiteral("CREATE TABLE CLIENTES (NUMERO VARCHAR(10) PRIMARY KEY, NOMBRE VARCHAR(40), "
                                         "SALDO NUMERIC(15,2))")))
            return nullptr;
        con->Transaction(0);
        for (int i = 1; i <= 40; ++i)
            con->Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO, NOMBRE, SALDO) VALUES ('%1', 'Cliente %2', %3)")
                             .arg(i, 4, 10, QLatin1Char('0'))
                             .arg(i)
                             .arg(i * 10));
        con->Transaction(1);
        return con;
    }

    static QString Numero(int i) { return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); }

    // Walks the read to its end, running the statement given between two moves.
    static QStringList Recorre(clsConexion& con, Recordset& rs, int cada, const std::function<void(int)>& entre)
    {
        QStringList vistos;
        int k = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            vistos << rs.Texto(QStringLiteral("numero")) + QLatin1Char('=') + rs.Texto(QStringLiteral("Nombre"));
            if (++k % cada == 0) entre(k);
        }
        EXPECT_FALSE(con.ErrorLevantado());
        return vistos;
    }

    static QStringList Esperados(int desde, int hasta)
    {
        QStringList r;
        for (int i = desde; i <= hasta; ++i) r << Numero(i) + QStringLiteral("=Cliente ") + QString::number(i);
        return r;
    }

    void Casos(clsConexion& con)
    {
        const QString todos = QStringLiteral("SELECT NUMERO, NOMBRE FROM CLIENTES ORDER BY NUMERO");

        // writes between the moves: the read still shows the rows of its open
        {
            Recordset rs;
            ASSERT_TRUE(con.OpenRecordset(todos, rs, 3, 2));
            const QStringList vistos = Recorre(con, rs, 5, [&](int k) {
                EXPECT_TRUE(con.Execute(QStringLiteral("UPDATE CLIENTES SET NOMBRE = 'Cambiado' WHERE NUMERO = '") +
                                        Numero(k + 3) + QLatin1Char('\'')));
                EXPECT_TRUE(con.Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO, NOMBRE) VALUES ('X%1', 'Nuevo')").arg(k)));
            });
            EXPECT_EQ(vistos, Esperados(1, 40));
            ASSERT_TRUE(con.Execute(QStringLiteral("DELETE FROM CLIENTES WHERE NUMERO LIKE 'X%'")));
            for (int k = 5; k <= 40; k += 5)
                ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE CLIENTES SET NOMBRE = 'Cliente %1' WHERE NUMERO = '%2'")
                                            .arg(k + 3)
                                            .arg(Numero(k + 3))));
        }

        // reads of one shape open at once, each walked between the moves of the other
        {
            Recordset a, b;
            ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUMERO, NOMBRE FROM CLIENTES WHERE NUMERO > '0010' ORDER BY NUMERO"),
                                          a, 3, 2));
            QStringList vistosB;
            const QStringList vistosA = Recorre(con, a, 3, [&](int k) {
                ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUMERO, NOMBRE FROM CLIENTES WHERE NUMERO > '00%1' ORDER BY NUMERO")
                                                  .arg(29 + k / 3),
                                              b, 3, 2));
                vistosB << b.Texto(QStringLiteral("NUMERO"));
                b.MoveNext();
            });
            EXPECT_EQ(vistosA, Esperados(11, 40));
            QStringList esperadosB;
            for (int i = 31; i <= 40; ++i) esperadosB << Numero(i);
            EXPECT_EQ(vistosB, esperadosB);
            EXPECT_EQ(b.RecordCount(), 1);
        }

        // the count, the last row and the way back see every row
        {
            Recordset rs;
            ASSERT_TRUE(con.OpenRecordset(todos, rs, 3, 2));
            rs.MoveNext();
            EXPECT_EQ(rs.RecordCount(), 40);
            EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), Numero(2));
            EXPECT_TRUE(rs.MoveLast());
            EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), Numero(40));
            EXPECT_TRUE(rs.MovePrevious());
            EXPECT_EQ(rs.AbsolutePosition(), 38);
            ASSERT_TRUE(con.OpenRecordset(todos, rs, 1, 2));
            EXPECT_EQ(con.RecordsetRecordCount(rs), 40);
            EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), Numero(1));
        }

        // a row added through a read half walked comes after all of its rows
        {
            Recordset rs;
            ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES ORDER BY NUMERO"), rs, 1, 2));
            rs.MoveNext();
            ASSERT_TRUE(rs.AddNew());
            rs.SetField(QStringLiteral("NUMERO"), QStringLiteral("9999"));
            rs.SetField(QStringLiteral("NOMBRE"), QStringLiteral("Agregado"));
            ASSERT_TRUE(con.UpdateRecordset(rs));
            EXPECT_EQ(rs.AbsolutePosition(), 40);
            EXPECT_EQ(rs.RecordCount(), 41);
            EXPECT_TRUE(rs.MovePrevious());
            EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), Numero(40));
            ASSERT_TRUE(con.Execute(QStringLiteral("DELETE FROM CLIENTES WHERE NUMERO = '9999'")));
        }

        // a read kept past the connection's close still holds its rows
        {
            Recordset rs;
            ASSERT_TRUE(con.OpenRecordset(todos, rs, 3, 2));
            con.CloseDB();
            int n = 0;
            for (; !rs.Eof(); rs.MoveNext()) ++n;
            EXPECT_EQ(n, 40);
        }
    }
};

TEST_F(LecturaAlPaso, Sqlite)
{
    auto con = Abrir(QStringLiteral("sqlite"));
    ASSERT_TRUE(con);
    Casos(*con);
}

TEST_F(LecturaAlPaso, Postgres)
{
    RIVI_REQUIERE_POSTGRES();
    auto con = Abrir(QStringLiteral("postgresql"));
    ASSERT_TRUE(con);
    Casos(*con);
}

TEST_F(LecturaAlPaso, Mysql)
{
    RIVI_REQUIERE_MYSQL();
    auto con = Abrir(QStringLiteral("mysql"));
    ASSERT_TRUE(con);
    Casos(*con);
}

// A row that fails after the open ends the walk with the error reported as a
// failed open reports it: never a short read passed off as whole.
TEST_F(LecturaAlPaso, FilaQueFallaDespuesSeInforma)
{
    auto con = Abrir(QStringLiteral("sqlite"));
    ASSERT_TRUE(con);
    con->SetMostrarErrores(true);
    // MID fails for a start below 1: the fourth row of this order
    Recordset rs;
    const bool hay = con->OpenRecordset(
        QStringLiteral("SELECT NUMERO, MID(NOMBRE, 4 - CAST(NUMERO AS INTEGER)) AS M FROM CLIENTES ORDER BY NUMERO"), rs, 3, 2);
    int filas = 0;
    if (hay)
        for (; !rs.Eof(); rs.MoveNext()) ++filas;
    EXPECT_TRUE(con->ErrorLevantado());
    EXPECT_LT(filas, 4);
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_TRUE(ui().cajas.back().texto.contains(QStringLiteral("MID: el inicio debe ser mayor que 0")));
}

// Fields by name on a wide row: any case, spaces around, the first of a repeated name.
TEST_F(LecturaAlPaso, CamposPorNombre)
{
    auto con = Abrir(QStringLiteral("sqlite"));
    ASSERT_TRUE(con);
    QStringList columnas;
    for (int i = 0; i < 30; ++i) columnas << QStringLiteral("%1 AS Col%1").arg(i);
    columnas << QStringLiteral("'primero' AS Nombre") << QStringLiteral("'segundo' AS NOMBRE");
    for (int vuelta = 0; vuelta < 2; ++vuelta) {   // the second read of the shape reuses its columns
        Recordset rs;
        ASSERT_TRUE(con->OpenRecordset(QStringLiteral("SELECT ") + columnas.join(QLatin1Char(',')) +
                                           QStringLiteral(" FROM CLIENTES WHERE NUMERO = '0001'"),
                                       rs, 3, 2));
        EXPECT_EQ(rs.FieldCount(), 32);
        EXPECT_EQ(rs.Numero(QStringLiteral("col17")), 17);
        EXPECT_EQ(rs.Numero(QStringLiteral(" COL29 ")), 29);
        EXPECT_EQ(rs.FieldIndex(QStringLiteral("cOl0")), 0);
        EXPECT_EQ(rs.Texto(QStringLiteral("nombre")), QStringLiteral("primero"));
        EXPECT_EQ(rs.FieldIndex(QStringLiteral("NOMBRE")), 30);
        EXPECT_EQ(rs.FieldIndex(QStringLiteral("Col30")), -1);
        EXPECT_FALSE(rs.HasField(QStringLiteral("Col")));
    }
}

} // namespace
