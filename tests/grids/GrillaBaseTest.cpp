// Grids on the management database, on SQLite and PostgreSQL: the lazy open,
// refresh in place, filters and sorts by reopening or in memory, and the
// safe handling of a filter the engine refuses.
#include "BaseGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "grids/RutinasGrilla.h"

#include <QSqlQuery>

using namespace RutinasGrilla;
using PruebaGrilla::Motor;

namespace {

// Drives the grid routines against the AUDITA table over a live connection, with each test run
// once for each engine. A test fills AUDITA, binds a Grilla to a query with AbreConsultaGrilla,
// then refreshes, filters or sorts it and checks the recordset, the grid and the SQL text left
// behind. The same filtro string, and in the grouping test the same order string, is handed to
// call after call, because the routines write the clause in force back into it.
// UbicacionCursorDatos is process-wide state, so tests that depend on it set it before opening,
// and those that loop over 2 and 3 expect the same rows from both values.
class GrillaBase : public PruebaGrilla::ConBase {
protected:
    // Adds the columns in the order in which base selects them, so a grid column and a recordset
    // field share one index. Filters look the column up by field name instead.
    void Columnas(Grilla& g)
    {
        g.AgregaColumna(QStringLiteral("Nro"), QStringLiteral("SECUENCIA"));
        g.AgregaColumna(QStringLiteral("Usuario"), QStringLiteral("USUARIO"));
        g.AgregaColumna(QStringLiteral("Fecha"), QStringLiteral("FECHA"));
        g.AgregaColumna(QStringLiteral("Clave"), QStringLiteral("CLAVE"));
        g.FilterBar = true;
    }
    // Ends right after the table name, with no WHERE of its own, because the filter clause is put
    // between this text and the order.
    const QString base = QStringLiteral("SELECT SECUENCIA, USUARIO, FECHA, CLAVE FROM AUDITA");
    // Ordering by the number makes row n hold SECUENCIA n, which the position checks rely on:
    // absolute position 44 is the row with SECUENCIA 44.
    const QString orden = QStringLiteral("ORDER BY SECUENCIA");
};

} // namespace

TEST_P(GrillaBase, AbreLeyendoAMedida)
{
    LlenaAudita(600);
    Grilla g;
    Columnas(g);
    RecordsetGrilla rs, clon;
    QString filtro;
    ASSERT_TRUE(AbreConsultaGrilla(g, rs, *con, base, QString(), filtro, orden, &clon));
    EXPECT_EQ(g.Tag, QStringLiteral("*"));
    // Has to come before MoveLast or anything else that needs the end of the result. An open that
    // read everything at once would give 600 here and fail.
    EXPECT_LT(rs.FilasLeidas(), 600);
    EXPECT_EQ(rs.Field(QStringLiteral("USUARIO")).toString(), QStringLiteral("U001"));
    EXPECT_TRUE(TipoCampo::EsFecha(rs.Campo(2).Type));
    EXPECT_TRUE(TipoCampo::EsNumero(rs.Campo(0).Type));
    EXPECT_TRUE(TipoCampo::EsTexto(rs.Campo(1).Type));
    // other statements on the connection while the grid still reads
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUDITA")).toInt(), 600);
    EXPECT_EQ(rs.RecordCount(), 600);
    EXPECT_EQ(clon.RecordCount(), 600);
    // The clone keeps a position of its own: rs goes to row 600 while clon stays on row 1.
    rs.MoveLast();
    EXPECT_EQ(rs.Field(0).toInt(), 600);
    EXPECT_EQ(clon.Field(0).toInt(), 1);
}

TEST_P(GrillaBase, RefrescarConservaElLugar)
{
    for (int ubicacion : {3, 2}) {
        // The previous pass ends with only 42 rows in the table, so each pass starts again from an
        // empty one.
        Sql(QStringLiteral("DELETE FROM AUDITA"));
        LlenaAudita(60);
        ConstantesInicio::UbicacionCursorDatos = ubicacion;
        Grilla g;
        Columnas(g);
        RecordsetGrilla rs;
        QString filtro;
        ASSERT_TRUE(AbreConsultaGrilla(g, rs, *con, base, QString(), filtro, orden));
        g.PrimeraFilaVisible = 40;   // row 41 at the top
        rs.SetAbsolutePosition(44);  // the fourth row shown
        // PrimeraFilaVisible counts from 0 and AbsolutePosition from 1, so the row inside the
        // window is 44 - 1 - 40 = 3. It is asserted because the rest of the pass means nothing
        // from any other starting place.
        ASSERT_EQ(g.Row(), 3);
        // Changed behind the open recordset, so a refresh that only repainted the rows already
        // read would still show the old CLAVE.
        Sql(QStringLiteral("UPDATE AUDITA SET CLAVE='NUEVA' WHERE SECUENCIA=44"));
        RefrescaGrilla(rs, g, *con, base, QString(), filtro, orden);
        EXPECT_EQ(rs.AbsolutePosition(), 44) << ubicacion;
        EXPECT_EQ(rs.Field(QStringLiteral("CLAVE")).toString(), QStringLiteral("NUEVA"));
        // The grid must still be bound to the caller's rs after the refresh; otherwise moves made
        // through rs would no longer be moves of the grid.
        EXPECT_EQ(g.DataSource, rs);
        // fewer rows than the place: the last row
        Sql(QStringLiteral("DELETE FROM AUDITA WHERE SECUENCIA>42"));
        // Sets the top row again so that the second refresh starts from the same window. Position
        // 44 no longer exists among 42 rows, and the refresh has to settle on 42 rather than on
        // the first row or past the end.
        g.PrimeraFilaVisible = 40;
        RefrescaGrilla(rs, g, *con, base, QString(), filtro, orden);
        EXPECT_EQ(rs.AbsolutePosition(), 42) << ubicacion;
    }
}

TEST_P(GrillaBase, FiltrosPorTipoReabriendoYEnMemoria)
{
    // The three texts repeat down the rows: 1 is ZONA SUR, 2 is NORTE, 3 is SURESTE, 4 is ZONA SUR
    // again. SURESTE therefore falls on the multiples of 3.
    LlenaAudita(40, {QStringLiteral("ZONA SUR"), QStringLiteral("NORTE"), QStringLiteral("SURESTE")});
    for (int ubicacion : {2, 3}) {
        ConstantesInicio::UbicacionCursorDatos = ubicacion;
        Grilla g;
        Columnas(g);
        RecordsetGrilla rs;
        QString filtro;
        ASSERT_TRUE(AbreConsultaGrilla(g, rs, *con, base, QString(), filtro, orden));
        // a date range takes its whole last day (every row is at 10:30)
        g.ColumnaPorCampo(QStringLiteral("FECHA"))->FilterText = QStringLiteral("01/03/2024 | 05/03/2024");
        FiltrarGrilla(g, rs, *con, base, QString(), filtro, orden, QStringLiteral("F"), nullptr);
        // The five rows include the one of 5 March at 10:30. An upper bound at midnight of that
        // day would leave it out.
        EXPECT_EQ(rs.RecordCount(), 5) << ubicacion;
        // The clause is written to filtro under both settings, not only when the query is
        // reopened. It starts with a blank so that it can be joined directly to base.
        EXPECT_TRUE(filtro.startsWith(QStringLiteral(" WHERE (") + ClaveColumna(QStringLiteral("FECHA"), rs) + QStringLiteral(">=")));
        // FiltrarGrilla builds the clause from the texts of all the columns, so a date range left
        // here would be combined with the next two filters.
        g.ColumnaPorCampo(QStringLiteral("FECHA"))->FilterText.clear();
        // The part after the bar gives the comparison, and [%] shows where the wildcard goes, so
        // this asks for SUR%. SURESTE matches; ZONA SUR, which only ends in SUR, does not.
        g.ColumnaPorCampo(QStringLiteral("CLAVE"))->FilterText = QStringLiteral("SUR | LIKE [%]");
        // Filters on different columns must all hold. SURESTE alone would give 13 of the 40 rows;
        // the range up to 20 leaves 3, 6, 9, 12, 15 and 18.
        g.ColumnaPorCampo(QStringLiteral("SECUENCIA"))->FilterText = QStringLiteral("1 | 20");
        FiltrarGrilla(g, rs, *con, base, QString(), filtro, orden, QStringLiteral("F"), nullptr);
        EXPECT_EQ(rs.RecordCount(), 6) << ubicacion;   // 3, 6, ..., 18
        EXPECT_EQ(rs.Field(QStringLiteral("SECUENCIA")).toInt(), 3);
        // a date that is no date: nothing is sent and the grid stays
        g.ColumnaPorCampo(QStringLiteral("FECHA"))->FilterText = QStringLiteral("31/02/2024");
        // This copy holds the CLAVE and SECUENCIA conditions. The bad date has to be noticed
        // before filtro is rewritten, or the clause would no longer describe the 6 rows on show.
        const QString antes = filtro;
        FiltrarGrilla(g, rs, *con, base, QString(), filtro, orden, QStringLiteral("F"), nullptr);
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Fecha inválida"));
        EXPECT_EQ(filtro, antes);
        EXPECT_EQ(rs.RecordCount(), 6);
        // Removing the filter works even though the FECHA column still holds 31/02/2024, so this
        // path must not stop at the texts of the columns.
        FiltrarGrilla(g, rs, *con, base, QString(), filtro, orden, QStringLiteral("L"), nullptr);
        EXPECT_EQ(rs.RecordCount(), 40) << ubicacion;
    }
}

TEST_P(GrillaBase, FiltroRechazadoPorElMotor)
{
    LlenaAudita(10);
    // The refusal has to come from the engine, so the test uses the setting under which the filter
    // is sent to it as SQL.
    ConstantesInicio::UbicacionCursorDatos = 2;
    // NOMBRE is only a name given to the output of the SELECT; AUDITA has no such column. The test
    // counts on the engine refusing a condition written on it.
    const QString conAlias = QStringLiteral("SELECT SECUENCIA, USUARIO AS NOMBRE FROM AUDITA");
    Grilla g;
    g.AgregaColumna(QStringLiteral("Nro"), QStringLiteral("SECUENCIA"));
    g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE")).FilterText = QStringLiteral("U003");
    RecordsetGrilla rs;
    QString filtro;
    ASSERT_TRUE(AbreConsultaGrilla(g, rs, *con, conAlias, QString(), filtro, orden));
    // Kept for comparison: after a refused filter rs must still be this recordset, with its 10
    // rows, and not an empty or closed replacement.
    const RecordsetGrilla antes = rs;
    FiltrarGrilla(g, rs, *con, conAlias, QString(), filtro, orden, QStringLiteral("F"), nullptr);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Recordset"));
    // The refused clause must not stay in filtro, since a later refresh or sort would send it
    // again and fail as well.
    EXPECT_TRUE(filtro.isEmpty());
    EXPECT_EQ(rs, antes);
    EXPECT_EQ(rs.RecordCount(), 10);
    EXPECT_EQ(g.DataSource, rs);
}

TEST_P(GrillaBase, OrdenConservaElGroupBy)
{
    LlenaAudita(30, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    for (int ubicacion : {2, 3}) {
        ConstantesInicio::UbicacionCursorDatos = ubicacion;
        const QString agrupada = QStringLiteral("SELECT CLAVE, COUNT(*) AS N FROM AUDITA");
        // The grouping travels in the order string because SQL wants it after the WHERE, and the
        // filter is inserted just before this text.
        QString ordenG = QStringLiteral("GROUP BY CLAVE ORDER BY CLAVE");
        Grilla g;
        g.AgregaColumna(QStringLiteral("Clave"), QStringLiteral("CLAVE"));
        g.AgregaColumna(QStringLiteral("N"), QStringLiteral("N"));
        RecordsetGrilla rs;
        QString filtro;
        ASSERT_TRUE(AbreConsultaGrilla(g, rs, *con, agrupada, QString(), filtro, ordenG));
        EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("A"));
        // ReemplazaOrden changes only the ORDER BY part and keeps what precedes it. AplicaOrden
        // then stores the new text in ordenG, so later calls start from the order in force.
        ASSERT_TRUE(AplicaOrden(g, rs, *con, agrupada, QString(), filtro, ordenG,
                                ReemplazaOrden(ordenG, QStringLiteral(" ORDER BY CLAVE DESC")), nullptr));
        EXPECT_EQ(ordenG, QStringLiteral("GROUP BY CLAVE ORDER BY CLAVE DESC"));
        rs.MoveFirst();
        EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("C")) << ubicacion;
        // Three groups prove that the grouping survived. Without it SQLite would answer with a
        // single row and PostgreSQL would reject the query.
        EXPECT_EQ(rs.RecordCount(), 3);
        // the grouping area: the columns dropped there, descending with Ctrl
        g.GroupColumns = {1, 0};
        RutinasGenerales::ComandoMenuGrilla = QStringLiteral("DESC");
        // The false result does not mean that nothing was done: ordenG has been rewritten, as the
        // next check shows.
        EXPECT_FALSE(OrdenaPorColumna(g, rs, *con, agrupada, QString(), filtro, ordenG, nullptr));
        // The order follows GroupColumns, {1, 0}: first N, then CLAVE. DESC is repeated for each
        // column, because in SQL it applies only to the term it follows.
        EXPECT_EQ(ordenG, QStringLiteral("GROUP BY CLAVE ORDER BY N DESC, ") + ClaveColumna(QStringLiteral("CLAVE"), rs)
                              + QStringLiteral(" DESC"));
        // The command is used up by one sort; left in place, it would turn the next one descending
        // too.
        EXPECT_TRUE(RutinasGenerales::ComandoMenuGrilla.isEmpty());
        EXPECT_EQ(g.Columna(1).HeadPicture, QStringLiteral("SortDown"));
    }
}

// Covers every TEST_P of the suite, including those defined further down. The generated names must
// be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Motores, GrillaBase, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaGrilla::NombreMotor(i.param)); });

TEST_P(GrillaBase, TitulosDeCamposAuxiliares)
{
    // Only the head of FUNCION is the title: Color becomes the caption and resto, after the
    // padding, is ignored. In the next row the head is blank, so that column keeps the caption it
    // had.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI511A1', 'Color         resto')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI511A2', '              sin titulo')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI511A3', 'Talle')")));
    // Same number but another letter in the key: reading for A must not take Rubro as the title of
    // column 1.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI511C1', 'Rubro')")));
    Grilla g;
    // One column more than there are A rows, so the fourth shows that a missing row leaves the
    // caption alone.
    for (int i = 1; i <= 4; ++i) g.AgregaColumna(QStringLiteral("Aux %1").arg(i), QStringLiteral("AUXILIAR%1").arg(i));
    LeerCamposAuxiliares(QStringLiteral("A"), g);
    EXPECT_EQ(g.Columna(0).Caption, QStringLiteral("Color"));
    EXPECT_EQ(g.Columna(1).Caption, QStringLiteral("Aux 2"));
    EXPECT_EQ(g.Columna(2).Caption, QStringLiteral("Talle"));
    EXPECT_EQ(g.Columna(3).Caption, QStringLiteral("Aux 4"));
}

// A long read keeps one copy of a text repeated down a column: every value
// still reads back exactly as the engine gives it (texts differing only in
// case or a trailing blank, texts sharing a slot of the table, empty and
// NULL texts, long texts, a column of unique texts past the sample).
TEST_P(GrillaBase, TextosRepetidosSeLeenComoVienen)
{
    QStringList claves = {QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("Abc"), QStringLiteral("abc "),
                          QStringLiteral("ab"), QString(100, QLatin1Char('L')), QStringLiteral("ñandú")};
    for (int i = 0; i < 300; ++i) claves << QStringLiteral("x%1").arg(i % 150);   // more texts than slots
    LlenaAudita(6000, claves);
    // The order of the two updates matters: rows divisible by both 7 and 11 become NULL here and
    // then empty. That leaves 780 NULL and 545 empty texts among the 6000 rows.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE AUDITA SET CLAVE = NULL WHERE SECUENCIA % 7 = 0")));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE AUDITA SET CLAVE = '' WHERE SECUENCIA % 11 = 0")));
    Grilla g;
    Columnas(g);
    RecordsetGrilla rs;
    QString filtro;
    ASSERT_TRUE(AbreConsultaGrilla(g, rs, *con, base, QString(), filtro, orden));
    // Asserted so that every row index used below exists in rs.
    ASSERT_EQ(rs.RecordCount(), 6000);
    // The reference is the same statement read through a plain QSqlQuery, so the grid is compared
    // with what the driver returns rather than with the list of texts above.
    QSqlQuery q(con->ConexionActiva());
    ASSERT_TRUE(q.exec(con->SentenciaParaMotor(base + QLatin1Char(' ') + orden)));
    int fila = 0, nulos = 0, vacios = 0;
    while (q.next()) {
        for (int columna : {1, 3}) {
            const QVariant esperado = q.value(columna), leido = rs.Valor(fila, columna);
            // Nullness needs its own check, since toString gives an empty text both for NULL and
            // for ''.
            ASSERT_EQ(leido.isNull(), esperado.isNull()) << fila;
            ASSERT_EQ(leido.toString(), esperado.toString()) << fila;
            if (columna == 3) {
                nulos += leido.isNull();
                vacios += !leido.isNull() && leido.toString().isEmpty();
            }
        }
        ++fila;
    }
    // Guards against a query that ends early, which would leave the remaining rows uncompared; the
    // two counts after it prove that both special cases were really met.
    EXPECT_EQ(fila, 6000);
    EXPECT_GT(nulos, 0);
    EXPECT_GT(vacios, 0);
}
