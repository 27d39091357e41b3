// Literal and expression builders: the texts per engine kind, and the forms
// run on real databases (SQLite always, PostgreSQL when configured).
#include "data/Conexiones.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "support/Soporte.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace RutinasBaseDatos;
namespace CI = ConstantesInicio;

namespace {

// 15 March 2024, and the same day at 14:05:09 (day numbers of the original's count)
constexpr qint32 k15Marzo2024 = 45366;
// The whole part counts days and the fraction is the share of the day gone by: 50709 of 86400
// seconds for 14:05:09.
constexpr double k15Marzo2024Hora = 45366.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0;

// The settings that decide how SQL text is written for one engine, in the form the connection
// globals take them.
struct Motor {
    const char* tipo;
    const char* version;
    const char* formato;
    const char* delimitador;
    const char* operador;
};

// Makes an engine current by filling the globals that the builders read. The plain and the data
// dialect get the same format and delimiter, so a test that needs them to differ must change one
// of the pair after this call.
void Usar(const Motor& m)
{
    CI::TipoBaseDatos = QString::fromUtf8(m.tipo);
    CI::VersionBaseDatos = QString::fromUtf8(m.version);
    CI::FormatoFechaSQL = CI::FormatoFechaSQLDatos = QString::fromUtf8(m.formato);
    CI::DelimitadorFecha = CI::DelimitadorFechaDatos = QString::fromUtf8(m.delimitador);
    CI::OperadorConcatenacion = QString::fromUtf8(m.operador);
}

const Motor kSqlServer{"SQL SERVER", "", "MM/DD/YYYY", "'", "+"};
// The date format and "#" do not show in this engine's literals, which have a fixed ISO form; they
// are set to prove that they are ignored.
const Motor kAccess{"ACCESS", "", "MM/DD/YYYY", "#", "&"};
const Motor kPostgres{"POSTGRESQL", "15", "YYYY-MM-DD", "'", "||"};
const Motor kMysql{"MYSQL", "", "YYYY-MM-DD", "'", "&"};

// The builders take the engine from globals, so these are reset on both sides of each test.
// Without that, a test that sets only the engine kind would run with the format, delimiter or
// operator of the one before it.
class Literales : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        CI::RestableceGlobales();
    }
    void TearDown() override
    {
        CI::RestableceGlobales();
        PruebaConUi::TearDown();
    }
};

} // namespace

// Comillas turns a text into a quoted literal: it cleans the end, doubles single quotes and, on
// engines that read a backslash as an escape, doubles that too. A text with nothing left after
// cleaning becomes NULL without quotes. The NUL case shows the replacement: A, NUL, B and
// character 255 give 'A B', with the last character leaving nothing behind.
TEST_F(Literales, ComillasPorMotor)
{
    // The version counts only for PostgreSQL, whose servers read backslashes literally by default
    // from 9.1 on. Doubling them there would store two characters for one; leaving them single on
    // 8.4 would turn them into escapes.
    struct Caso {
        const char* tipo;
        const char* version;
        QString entrada;
        QString esperado;
    } casos[] = {
        {"SQL SERVER", "", QStringLiteral("O'Neill"), QStringLiteral("'O''Neill'")},
        {"SQL SERVER", "", QStringLiteral("Linea\r\n"), QStringLiteral("'Linea'")},
        {"SQL SERVER", "", QStringLiteral("A\r\n\r\n"), QStringLiteral("'A'")},       // CR LF, then LF, then CR
        {"SQL SERVER", "", QStringLiteral("A\t  "), QStringLiteral("'A'")},
        {"SQL SERVER", "", QStringLiteral("A\t\t"), QStringLiteral("'A\t'")},         // one TAB only
        {"SQL SERVER", "", QStringLiteral("   "), QStringLiteral("NULL")},
        {"SQL SERVER", "", QString(), QStringLiteral("NULL")},
        {"SQL SERVER", "", QStringLiteral("  A "), QStringLiteral("'  A'")},          // leading blanks stay
        {"SQL SERVER", "", QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(255),
         QStringLiteral("'A B'")},
        {"SQL SERVER", "", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\Datos'")},
        {"MYSQL", "", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\\\Datos'")},
        {"MYSQL UNIX", "", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\\\Datos'")},
        // no version: a current server, which keeps backslashes as they are
        {"POSTGRESQL", "", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\Datos'")},
        {"POSTGRESQL", "8.4", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\\\Datos'")},
        {"POSTGRESQL", "9.1", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\Datos'")},
        {"POSTGRESQL", "15", QStringLiteral("C:\\Datos"), QStringLiteral("'C:\\Datos'")},
        {"ACCESS", "", QStringLiteral("O'Neill\\"), QStringLiteral("'O''Neill\\'")},
    };
    for (const auto& c : casos) {
        // Only kind and version change from case to case; the other globals keep their reset
        // values.
        CI::TipoBaseDatos = QString::fromUtf8(c.tipo);
        CI::VersionBaseDatos = QString::fromUtf8(c.version);
        EXPECT_EQ(Comillas(c.entrada), c.esperado) << c.tipo << " " << c.entrada.toStdString();
    }
    // what the server says outweighs the version
    const QString barra = QStringLiteral("C:\\Datos");
    // The last argument says whether the server takes backslashes literally. True keeps the
    // backslash single even for 8.4.
    EXPECT_EQ(Dialecto::Comillas(barra, QStringLiteral("POSTGRESQL"), QStringLiteral("8.4"), true),
              QStringLiteral("'C:\\Datos'"));
    // False doubles it even for version 15, and below also when the version is empty.
    EXPECT_EQ(Dialecto::Comillas(barra, QStringLiteral("POSTGRESQL"), QStringLiteral("15"), false),
              QStringLiteral("'C:\\\\Datos'"));
    EXPECT_EQ(Dialecto::Comillas(barra, QStringLiteral("POSTGRESQL"), QString(), false),
              QStringLiteral("'C:\\\\Datos'"));
}

TEST_F(Literales, FechasPorFormato)
{
    // One engine with the texts expected for the day alone, for the day with its time, and for a
    // zero date in the functions that never give NULL.
    struct Caso {
        Motor motor;
        QString fecha, fechaHora, fechaCero;
    } casos[] = {
        {{"SQL SERVER", "", "MM/DD/YYYY", "#", "&"}, QStringLiteral("#03/15/2024#"),
         QStringLiteral("#03/15/2024 14:05:09#"), QStringLiteral("#01/01/1900#")},
        {{"ORACLE", "", "TO_DATE", "#", "&"}, QStringLiteral("TO_DATE('03/15/2024','MM/DD/YYYY')"),
         QStringLiteral("TO_DATE('03/15/2024 14:05:09','MM/DD/YYYY HH24:MI:SS')"),
         QStringLiteral("TO_DATE('01/01/1900','MM/DD/YYYY')")},
        {{"SQL SERVER", "", "TS", "#", "&"}, QStringLiteral("{d '2024-03-15'}"),
         QStringLiteral("{ts '2024-03-15 14:05:09'}"), QStringLiteral("{d '1900-01-01'}")},
        {{"POSTGRESQL", "15", "YYYY-MM-DD", "'", "||"}, QStringLiteral("'2024-03-15'"),
         QStringLiteral("'2024-03-15 14:05:09'"), QStringLiteral("'1900-01-01'")},
        {{"SQL SERVER", "", "DD/MM/YYYY", "'", "&"}, QStringLiteral("'15/03/2024'"),
         QStringLiteral("'15/03/2024 14:05:09'"), QStringLiteral("'01/01/1900'")},
        // the file engine writes ISO texts in one form whatever the Jet settings say
        {{"ACCESS", "", "MM/DD/YYYY", "#", "&"}, QStringLiteral("'2024-03-15 00:00:00'"),
         QStringLiteral("'2024-03-15 14:05:09'"), QStringLiteral("'1900-01-01 00:00:00'")},
        {{"ACCESS ATACHADO", "", "TO_DATE", "#", "&"}, QStringLiteral("'2024-03-15 00:00:00'"),
         QStringLiteral("'2024-03-15 14:05:09'"), QStringLiteral("'1900-01-01 00:00:00'")},
    };
    for (const auto& c : casos) {
        Usar(c.motor);
        SCOPED_TRACE(std::string(c.motor.tipo) + " " + c.motor.formato);
        // The three day builders must agree on a real date, because Usar gave both dialects the
        // same settings.
        EXPECT_EQ(FechaONulo(k15Marzo2024), c.fecha);
        EXPECT_EQ(FechaSQL(k15Marzo2024), c.fecha);
        EXPECT_EQ(FechaSQLDatos(k15Marzo2024), c.fecha);
        EXPECT_EQ(FechaHoraSQL(k15Marzo2024Hora), c.fechaHora);
        EXPECT_EQ(FechaHoraSQLSinNulo(k15Marzo2024Hora), c.fechaHora);
        // Zero and negative day numbers mean no date, and the builders that allow NULL write it
        // without delimiters or conversion.
        EXPECT_EQ(FechaONulo(0), QStringLiteral("NULL"));
        EXPECT_EQ(FechaONulo(-3), QStringLiteral("NULL"));
        EXPECT_EQ(FechaHoraSQL(0), QStringLiteral("NULL"));
        // FechaSQL and FechaSQLDatos have no NULL: 0 and 1 both give 1 January 1900, which is day
        // 2 in this count. Use FechaONulo where a missing date has to stay missing.
        EXPECT_EQ(FechaSQL(0), c.fechaCero);
        EXPECT_EQ(FechaSQL(1), c.fechaCero);
        EXPECT_EQ(FechaSQLDatos(0), c.fechaCero);
    }
}

TEST_F(Literales, FechasBordes)
{
    Usar(kSqlServer);
    // Replaces only the plain delimiter; the data dialect keeps the quote set by Usar.
    CI::DelimitadorFecha = QStringLiteral("#");
    // FechaHoraSinNulo takes anything below 2 as 1 January 1900 at midnight
    EXPECT_EQ(FechaHoraSQLSinNulo(1.5), QStringLiteral("#01/01/1900 00:00:00#"));
    // half a second past the minute rounds to the next second, 23:59:59.6 to the next day
    EXPECT_EQ(FechaHoraSQL(k15Marzo2024 + (86399.6 / 86400.0)), QStringLiteral("#03/16/2024 00:00:00#"));
    // the data dialect has its own format and delimiter
    CI::FormatoFechaSQLDatos = QStringLiteral("YYYY-MM-DD");
    // From here the two dialects differ in format and delimiter, so a builder that read the wrong
    // pair of globals would show up in the next two checks.
    CI::DelimitadorFechaDatos = QStringLiteral("'");
    EXPECT_EQ(FechaSQLDatos(k15Marzo2024), QStringLiteral("'2024-03-15'"));
    EXPECT_EQ(FechaSQL(k15Marzo2024), QStringLiteral("#03/15/2024#"));
    // empty format: the day number itself
    CI::FormatoFechaSQL.clear();
    // No delimiter is written either, although "#" is still set: the result is the bare 45366.
    EXPECT_EQ(FechaSQL(k15Marzo2024), QString::number(k15Marzo2024));
    // The ODBC form does not depend on the format, which is empty at this point, and it too turns
    // 0 into 1 January 1900.
    EXPECT_EQ(FechaODBC(k15Marzo2024), QStringLiteral("{d '2024-03-15'}"));
    EXPECT_EQ(FechaODBC(0), QStringLiteral("{d '1900-01-01'}"));
}

TEST_F(Literales, FechaActualConLosValoresPorDefecto)
{
    // Only the kind is set, so format and delimiter are the ones left by the reset: month first,
    // between "#" signs.
    CI::TipoBaseDatos = QStringLiteral("SQL SERVER");
    const QDate hoy = QDate::currentDate();
    const QString fecha = FechaActualSQL();
    const QString fechaHora = FechaHoraActualSQL();
    // The day is read before and after the two calls. If it changed, they may have fallen on
    // either side of midnight and no single expected text would be right.
    if (QDate::currentDate() != hoy) GTEST_SKIP() << "midnight passed during the test";
    const QString dia = hoy.toString(QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(fecha, QLatin1Char('#') + dia + QLatin1Char('#'));
    EXPECT_TRUE(fechaHora.startsWith(QLatin1Char('#') + dia + QLatin1Char(' '))) << fechaHora.toStdString();
    // The clock runs on during the test, so the time is checked by length only: date, blank and
    // eight characters of time between the delimiters.
    EXPECT_EQ(fechaHora.size(), QStringLiteral("#03/15/2024 14:05:09#").size());
}

TEST_F(Literales, ExpresionesPorMotor)
{
    // The expected forms for each engine kind: the conditional, the row limit at the start and at
    // the end of a query, and the opening of a DELETE.
    struct Caso {
        const char* tipo;
        QString condicional, inicio, fin, borrar;
    } casos[] = {
        {"ACCESS", QStringLiteral("IIF(A=1,'S','N')"), QString(), QStringLiteral("LIMIT 1"),
         QStringLiteral("DELETE FROM")},
        {"ACCESS ATACHADO", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QString(),
         QStringLiteral("LIMIT 1"), QStringLiteral("DELETE FROM")},
        {"SQL SERVER", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QStringLiteral("TOP 1"), QString(),
         QStringLiteral("DELETE T FROM")},
        {"POSTGRESQL", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QString(), QStringLiteral("LIMIT 1"),
         QStringLiteral("DELETE T FROM")},
        {"MYSQL UNIX", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QString(), QStringLiteral("LIMIT 1"),
         QStringLiteral("DELETE T FROM")},
        {"ORACLE", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QString(), QString(),
         QStringLiteral("DELETE T FROM")},
        {"ORACLE 10G", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QString(), QString(),
         QStringLiteral("DELETE T FROM")},
        {"DB2 EXPRESS", QStringLiteral("CASE WHEN A=1 THEN 'S' ELSE 'N' END"), QStringLiteral("TOP 1"), QString(),
         QStringLiteral("DELETE T FROM")},
    };
    for (const auto& c : casos) {
        CI::TipoBaseDatos = QString::fromUtf8(c.tipo);
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(ArmaCondicional(QStringLiteral("A=1"), QStringLiteral("'S'"), QStringLiteral("'N'")), c.condicional);
        // The flag says which place in the query is being filled. A caller can put both results
        // in, as at most one of them has text: TOP goes after SELECT, LIMIT at the very end, and
        // the Oracle kinds have neither.
        EXPECT_EQ(LimiteRegistros(1, true), c.inicio);
        EXPECT_EQ(LimiteRegistros(1, false), c.fin);
        // The file engine's form leaves out the alias after DELETE. In both forms the table name
        // itself still has to be added by the caller.
        EXPECT_EQ(ArmaDelete(QStringLiteral("T")), c.borrar);
    }
    CI::TipoBaseDatos = QStringLiteral("SQL SERVER");
    // Letter case matters in the interval: a small "y" asks for years and becomes YY, while "Y"
    // and "d" both become a small y, the day of the year, which DATEDIFF counts as days. "m"
    // passes through unchanged.
    EXPECT_EQ(DiferenciaFechas(QStringLiteral("y"), QStringLiteral("D"), QStringLiteral("H")),
              QStringLiteral("DATEDIFF(YY,D,H)"));
    EXPECT_EQ(DiferenciaFechas(QStringLiteral("m"), QStringLiteral("D"), QStringLiteral("H")),
              QStringLiteral("DATEDIFF(m,D,H)"));
    EXPECT_EQ(DiferenciaFechas(QStringLiteral("Y"), QStringLiteral("D"), QStringLiteral("H")),
              QStringLiteral("DATEDIFF(y,D,H)"));
    EXPECT_EQ(DiferenciaFechas(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("H")),
              QStringLiteral("DATEDIFF(y,D,H)"));
}

TEST_F(Literales, ConcatenarPorMotor)
{
    // The texts expected for two parts, and for four parts where the third is empty.
    struct Caso {
        const char* tipo;
        const char* operador;
        QString dos, cuatroSinTercero;
    } casos[] = {
        {"SQL SERVER", "+", QStringLiteral("A + B"), QStringLiteral("A + B + D")},
        {"SYBASE ANYWHERE", "&", QStringLiteral("A & B"), QStringLiteral("A & B & D")},
        {"POSTGRESQL", "||", QStringLiteral("A || B"), QStringLiteral("A || B || D")},
        {"MYSQL", "&", QStringLiteral("CONCAT(A,B)"), QStringLiteral("CONCAT(A,B,D)")},
        {"MYSQL UNIX", "&", QStringLiteral("CONCAT(A,B)"), QStringLiteral("CONCAT(A,B,D)")},
        {"DB2 EXPRESS", "&", QStringLiteral("CONCAT(A,B)"), QStringLiteral("CONCAT(A,B,D)")},
        {"ACCESS", "&", QStringLiteral("A || B"), QStringLiteral("A || B || D")},
        {"ACCESS ATACHADO", "+", QStringLiteral("A || B"), QStringLiteral("A || B || D")},
    };
    for (const auto& c : casos) {
        CI::TipoBaseDatos = QString::fromUtf8(c.tipo);
        // The operator counts only for engines that join with one. MYSQL and DB2 write CONCAT
        // whatever it says, and the ACCESS kinds write || even when "+" is set.
        CI::OperadorConcatenacion = QString::fromUtf8(c.operador);
        EXPECT_EQ(Concatenar(QStringLiteral("A"), QStringLiteral("B")), c.dos) << c.tipo;
        // An empty part is skipped together with its operator or comma, so a gap never leaves "B +
        // + D" behind.
        EXPECT_EQ(Concatenar(QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("D")),
                  c.cuatroSinTercero)
            << c.tipo;
    }
}

TEST_F(Literales, ArmaRangoYCondiciones)
{
    CI::TipoBaseDatos = QStringLiteral("SQL SERVER");
    // The result is only the text to append: it starts with AND when the existing condition has
    // text and with WHERE when that is empty or blank. A blank bound is left out, and so is an
    // upper bound made up of Z in either case, which stands for no limit. "ZZA" is a real bound,
    // since one other letter is enough.
    struct Caso {
        QString desde, hasta, existente, esperado;
    } casos[] = {
        {QStringLiteral("0001"), QStringLiteral("0100"), QString(),
         QStringLiteral(" WHERE  NUMERO>='0001' AND  NUMERO<='0100'")},
        {QStringLiteral("0001"), QStringLiteral("0100"), QStringLiteral(" WHERE X=1"),
         QStringLiteral(" AND  NUMERO>='0001' AND  NUMERO<='0100'")},
        {QStringLiteral("0001"), QString(), QString(), QStringLiteral(" WHERE  NUMERO>='0001'")},
        {QString(), QStringLiteral("0100"), QStringLiteral("   "), QStringLiteral(" WHERE  NUMERO<='0100'")},
        {QString(), QStringLiteral("ZZZZ"), QString(), QString()},
        {QString(), QStringLiteral("zz"), QString(), QString()},
        {QStringLiteral("A"), QStringLiteral("ZZZZ"), QString(), QStringLiteral(" WHERE  NUMERO>='A'")},
        {QStringLiteral("  "), QStringLiteral("  "), QString(), QString()},
        {QString(), QStringLiteral("ZZA"), QString(), QStringLiteral(" WHERE  NUMERO<='ZZA'")},
        // outside text never leaves its literal
        {QStringLiteral("x' OR '1'='1"), QString(), QString(), QStringLiteral(" WHERE  NUMERO>='x'' OR ''1''=''1'")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ArmaRango(QStringLiteral("NUMERO"), c.desde, c.hasta, c.existente), c.esperado)
            << c.desde.toStdString() << "|" << c.hasta.toStdString();
    EXPECT_GT(ui().eventosProcesados, 0);   // each call lets the window breathe

    EXPECT_EQ(CondicionIgual(QStringLiteral("Todos"), QStringLiteral("SUCURSAL")), QString());
    EXPECT_EQ(CondicionIgual(QStringLiteral("0001"), QStringLiteral("SUCURSAL")),
              QStringLiteral(" AND SUCURSAL='0001' "));
    // The value passes through the same quoting as the other literals, so its quote is doubled.
    EXPECT_EQ(CondicionIgual(QStringLiteral("O'X"), QStringLiteral("S")), QStringLiteral(" AND S='O''X' "));

    // CR LF together give one blank, not two.
    EXPECT_EQ(LimpiaTexto(QStringLiteral("A\r\nB")), QStringLiteral("A B"));
    // Alone, LF, CR, TAB and NUL each become one blank, and what is left at the end is trimmed
    // away.
    EXPECT_EQ(LimpiaTexto(QStringLiteral("A\nB\rC\tD") + QChar(0) + QStringLiteral("E  \r\n")),
              QStringLiteral("A B C D E"));
    EXPECT_EQ(LimpiaTexto(QStringLiteral("    ")), QString());
}

// ---- the forms run on real databases --------------------------------------

namespace {

// One database for the run of a test; removed afterwards.
class BaseDePrueba {
public:
    // The handle passed in is a copy that shares the connection. The name is kept apart because
    // the destructor needs it after the handle is gone.
    explicit BaseDePrueba(QSqlDatabase db) : nombre_(db.connectionName()), db_(db) {}
    ~BaseDePrueba()
    {
        db_.close();
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // between closing and removing. Queries are local to the methods below and are gone by
        // then.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nombre_);
    }
    QSqlDatabase& db() { return db_; }
    // Runs a statement; empty text when it worked, else the error.
    QString Ejecutar(const QString& sql)
    {
        // Created for each call, so that no query outlives its statement and holds on to the
        // connection.
        QSqlQuery q(db_);
        if (!q.exec(sql)) return q.lastError().text() + QStringLiteral(" <- ") + sql;
        return {};
    }
    // Gives the first column of the first row. A query that fails or finds no row marks the test
    // as failed and yields an invalid QVariant, so the caller's comparison goes on with an empty
    // value instead of stopping.
    QVariant Valor(const QString& sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << q.lastError().text().toStdString() << " <- " << sql.toStdString();
            return {};
        }
        return q.value(0);
    }
    // Collects the first column in row order. Unlike Valor, it takes no rows as a valid answer;
    // only a failing query marks the test as failed.
    QStringList Columna(const QString& sql)
    {
        QSqlQuery q(db_);
        QStringList r;
        if (!q.exec(sql)) {
            ADD_FAILURE() << q.lastError().text().toStdString() << " <- " << sql.toStdString();
            return r;
        }
        while (q.next()) r << q.value(0).toString();
        return r;
    }

private:
    QString nombre_;
    QSqlDatabase db_;
};

std::unique_ptr<BaseDePrueba> AbrirSqlite(const QString& carpeta)
{
    // The random part keeps connection names apart: Qt replaces an existing connection when the
    // same name is added again.
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                        QStringLiteral("lit_") + QUuid::createUuid().toString(QUuid::Id128));
    db.setDatabaseName(carpeta + QStringLiteral("literales.db"));
    // An ASSERT cannot be used in a function that returns a value, so a failed open is recorded
    // here and the run goes on to fail at its first statement.
    EXPECT_TRUE(db.open());
    return std::make_unique<BaseDePrueba>(db);
}

// Creates a database and connects to it. The result is null when no database name came back, and
// the caller must check for that before using it.
std::unique_ptr<BaseDePrueba> AbrirPostgres()
{
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("literales"));
    if (base.isEmpty()) return nullptr;
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                        QStringLiteral("lit_") + QUuid::createUuid().toString(QUuid::Id128));
    db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
    db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
    db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
    db.setDatabaseName(base);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return std::make_unique<BaseDePrueba>(db);
}

// Works like the PostgreSQL opener, null result included, but also takes a password from the
// settings.
std::unique_ptr<BaseDePrueba> AbrirMysql()
{
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("literales"));
    if (base.isEmpty()) return nullptr;
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"),
                                        QStringLiteral("lit_") + QUuid::createUuid().toString(QUuid::Id128));
    db.setHostName(Soporte::ValorMysql(QStringLiteral("host")));
    db.setPort(Soporte::ValorMysql(QStringLiteral("port")).toInt());
    db.setUserName(Soporte::ValorMysql(QStringLiteral("user")));
    db.setPassword(Soporte::ValorMysql(QStringLiteral("password")));
    db.setDatabaseName(base);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return std::make_unique<BaseDePrueba>(db);
}

// Texts that must come back exactly as written (after the cleaning of Comillas).
const QStringList& TextosDificiles()
{
    // Each text strains one point of the quoting: a lone quote, a backslash at the very end that
    // could swallow the closing quote, a statement inside the text, letters outside ASCII, a
    // double quote, a backslash before a quote, and the LIKE wildcards. The first must stay
    // "O'Neill" and the second "C:\Datos\", as later checks rely on them.
    static const QStringList t{
        QStringLiteral("O'Neill"), QStringLiteral("C:\\Datos\\"), QStringLiteral("''; DROP TABLE T; --"),
        QStringLiteral("Año ñandú €"), QStringLiteral("a\"b"), QStringLiteral("\\'"), QStringLiteral("100%_x"),
    };
    return t;
}

// The same run on whatever engine the globals name.
void EjecutarFormas(BaseDePrueba& b, bool diferencias, bool borrado)
{
    // The caller must have made the engine current with Usar, because the builders read the
    // globals and not the connection. The ASSERTs leave only this function, so a failed statement
    // skips the rest of the run.
    ASSERT_EQ(b.Ejecutar(QStringLiteral("CREATE TABLE T (NUMERO VARCHAR(20), NOMBRE VARCHAR(60), FECHA DATE, "
                                        "ALTA TIMESTAMP)")),
              QString());
    // texts: every hard text goes in through Comillas and comes back unchanged
    int n = 0;
    // Row n gets number n in four digits and a day n days after 15 March, so the seven texts
    // become 0001 to 0007, dated 16 to 22 March. The checks below count on this.
    for (const QString& t : TextosDificiles()) {
        const QString numero = QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(b.Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE,FECHA,ALTA) VALUES (") + Comillas(numero) +
                             QLatin1Char(',') + Comillas(t) + QLatin1Char(',') + FechaSQL(k15Marzo2024 + n) +
                             QLatin1Char(',') + FechaHoraSQL(k15Marzo2024Hora + n) + QLatin1Char(')')),
                  QString());
        // The text is quoted once to store it and once more to find it, so the literal must work
        // in both places and the stored value must still equal the text in memory.
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT NOMBRE FROM T WHERE NOMBRE=") + Comillas(t)).toString(), t);
    }
    // cleaned texts and NULL
    ASSERT_EQ(b.Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE,FECHA,ALTA) VALUES ('0100',") +
                         Comillas(QStringLiteral("Fin\r\n   ")) + QLatin1Char(',') + FechaONulo(0) + QLatin1Char(',') +
                         FechaHoraSQL(0) + QLatin1Char(')')),
              QString());
    // The line end and the blanks behind it were dropped before storing.
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT NOMBRE FROM T WHERE NUMERO='0100'")).toString(), QStringLiteral("Fin"));
    // Exactly one row, 0100, has no dates: a zero date went in as NULL and not as 1 January 1900.
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT COUNT(*) FROM T WHERE FECHA IS NULL AND ALTA IS NULL")).toInt(), 1);

    // dates compare as dates: the 16th to the 18th, and date-times after a date-time
    EXPECT_EQ(b.Columna(QStringLiteral("SELECT NUMERO FROM T WHERE FECHA>=") + FechaSQL(k15Marzo2024 + 1) +
                        QStringLiteral(" AND FECHA<=") + FechaSQL(k15Marzo2024 + 3) + QStringLiteral(" ORDER BY NUMERO")),
              (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    // Row n stands n days after the base time, so only row 7 lies beyond 6.5 days.
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT COUNT(*) FROM T WHERE ALTA>") + FechaHoraSQL(k15Marzo2024Hora + 6.5)).toInt(), 1);
    // The data dialect's literal must match a date stored with the plain one; 17 March is row 0002
    // alone.
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT COUNT(*) FROM T WHERE FECHA=") + FechaSQLDatos(k15Marzo2024 + 2)).toInt(), 1);
    // Cut to ten characters because the file engine stores the day with a time behind it.
    EXPECT_EQ(QDate::fromString(b.Valor(QStringLiteral("SELECT FECHA FROM T WHERE NUMERO='0001'")).toString().left(10),
                                Qt::ISODate),
              QDate(2024, 3, 16));

    // range, row limit, conditional, concatenation, equality condition
    EXPECT_EQ(b.Columna(QStringLiteral("SELECT NUMERO FROM T") +
                        ArmaRango(QStringLiteral("NUMERO"), QStringLiteral("0002"), QStringLiteral("0004"), QString()) +
                        QStringLiteral(" ORDER BY NUMERO")),
              (QStringList{QStringLiteral("0002"), QStringLiteral("0003"), QStringLiteral("0004")}));
    // The query already has its WHERE, so the last argument makes the builder go on with AND. The
    // Z bound adds no upper limit, which lets 0100 in after 0007.
    EXPECT_EQ(b.Columna(QStringLiteral("SELECT NUMERO FROM T WHERE 1=1") +
                        ArmaRango(QStringLiteral("NUMERO"), QStringLiteral("0007"), QStringLiteral("ZZZZ"),
                                  QStringLiteral("WHERE 1=1")) +
                        QStringLiteral(" ORDER BY NUMERO")),
              (QStringList{QStringLiteral("0007"), QStringLiteral("0100")}));
    // Both places of the limit are filled and the engine's unused one is empty. In descending
    // order the first two are 0100 and 0007.
    EXPECT_EQ(b.Columna(QStringLiteral("SELECT ") + LimiteRegistros(2, true) + QStringLiteral(" NUMERO FROM T ORDER BY NUMERO DESC ") +
                        LimiteRegistros(2, false)),
              (QStringList{QStringLiteral("0100"), QStringLiteral("0007")}));
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") +
                      ArmaCondicional(QStringLiteral("NUMERO='0001'"), QStringLiteral("'uno'"), QStringLiteral("'otro'")) +
                      QStringLiteral(" FROM T WHERE NUMERO='0001'"))
                  .toString(),
              QStringLiteral("uno"));
    // The empty third part drops out, so number, dash and name follow each other directly.
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") +
                      Concatenar(QStringLiteral("NUMERO"), QStringLiteral("'-'"), QString(), QStringLiteral("NOMBRE")) +
                      QStringLiteral(" FROM T WHERE NUMERO='0001'"))
                  .toString(),
              QStringLiteral("0001-O'Neill"));
    // The value ends in a backslash: badly quoted, it would break the statement or find nothing.
    EXPECT_EQ(b.Valor(QStringLiteral("SELECT COUNT(*) FROM T WHERE 1=1") +
                      CondicionIgual(QStringLiteral("C:\\Datos\\"), QStringLiteral("NOMBRE")))
                  .toInt(),
              1);

    if (diferencias) {
        // The builders take day numbers, so the calendar dates are converted first. The pair spans
        // a year end and a leap February.
        const QString d = FechaSQL(static_cast<qint32>(Vb::FechaOle(QDate(2023, 11, 30))));
        const QString h = FechaSQL(static_cast<qint32>(Vb::FechaOle(QDate(2024, 3, 1))));
        // 1 day to 1 December, then 31, 31 and 29 for the three months: 92.
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") + DiferenciaFechas(QStringLiteral("d"), d, h)).toInt(), 92);
        // Months, years and quarters count the boundaries crossed, not full periods. From November
        // to March that is 4 months, although barely three have passed, and 1 year and 1 quarter.
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") + DiferenciaFechas(QStringLiteral("m"), d, h)).toInt(), 4);
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") + DiferenciaFechas(QStringLiteral("yyyy"), d, h)).toInt(), 1);
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") + DiferenciaFechas(QStringLiteral("q"), d, h)).toInt(), 1);
        // The order of the arguments gives the sign: first the start, then the end.
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") + DiferenciaFechas(QStringLiteral("d"), h, d)).toInt(), -92);
        // A column works as well as a literal. Row 0001 has 16 March and the other side is 25
        // March at 14:05:09; the time of day does not count, so the result is 9.
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT ") + DiferenciaFechas(QStringLiteral("d"), QStringLiteral("FECHA"),
                                                                      FechaHoraSQL(k15Marzo2024Hora + 10)) +
                          QStringLiteral(" FROM T WHERE NUMERO='0001'"))
                      .toInt(),
                  9);
    }
    if (borrado) {
        // The table name added here is also the alias that some engines get after DELETE, so both
        // forms fit. Only the extra row 0100 goes, which leaves one row for each hard text.
        ASSERT_EQ(b.Ejecutar(ArmaDelete(QStringLiteral("T")) + QStringLiteral(" T WHERE NUMERO=") +
                             Comillas(QStringLiteral("0100"))),
                  QString());
        EXPECT_EQ(b.Valor(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), TextosDificiles().size());
    }
}

} // namespace

TEST_F(Literales, FormasCorrenEnSqlite)
{
    // The ACCESS kind stands for the file engine, which runs on SQLite here.
    Usar(kAccess);
    auto b = AbrirSqlite(Carpeta());
    EjecutarFormas(*b, true, true);
}

TEST_F(Literales, FormasCorrenEnSqliteAtachado)
{
    // The attached kind runs on the same engine but writes its conditional as CASE and not as IIF,
    // so the whole run is repeated for it.
    Usar({"ACCESS ATACHADO", "", "MM/DD/YYYY", "#", "&"});
    auto b = AbrirSqlite(Carpeta());
    EjecutarFormas(*b, true, true);
}

TEST_F(Literales, FormasCorrenEnPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    Usar(kPostgres);
    // A null result must stop the test at the next line, since the run dereferences it.
    auto b = AbrirPostgres();
    ASSERT_TRUE(b);
    // Neither the date differences nor the DELETE form is run on this engine.
    EjecutarFormas(*b, false, false);
}

TEST_F(Literales, FormasCorrenEnMysql)
{
    RIVI_REQUIERE_MYSQL();
    Usar(kMysql);
    // This can be null in the same way as for PostgreSQL, and the assert below keeps the run from
    // using it.
    auto b = AbrirMysql();
    ASSERT_TRUE(b);
    // the date differences are written in another engine's form there
    EjecutarFormas(*b, false, true);
}
