// Translation of the system's SQL into each engine's dialect, the literal
// routines of the connection, and the SQLite forms of the file engine.
#include "data/DialectoSqlite.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QFile>

namespace {

// One row of the translation table. The output is compared character for character, so the blank
// that the rewritten calls put before SUBSTRING, EXTRACT or TO_NUMBER counts: "SELECT LEFT$("
// turns into "SELECT  SUBSTRING(" with two blanks.
struct Caso {
    const char* motor;
    // Empty where the row leaves the version unset. In this table the PostgreSQL rows fill it in,
    // because the form of ROUND depends on it.
    const char* version;
    const char* entrada;
    const char* salida;
};

// Reads the literal as UTF-8, the encoding the accented texts of the tests need. Other tests use
// QStringLiteral directly; this helper serves the tables, whose rows hold plain char pointers.
QString Q(const char* s) { return QString::fromUtf8(s); }

// Runs CorrigeSQL alone, without the later step that gives the file engine its SQLite form. That
// is why the ACCESS rows end in LEFT(A,2) here, while the same call ends in IZQUIERDA(A,2) through
// SentenciaParaMotor.
TEST(Dialecto, CorrigeSQLPorMotor)
{
    // RIGHT$ has to be turned into a start position where the engine takes a substring:
    // RIGHT$(NROREAL,8) starts at LEN-7, which is the count less one. On a value of 10 characters
    // that is position 3, and 8 characters from there reach the end. The rows also fix what must
    // stay: text in quotes, longer names that end in a function's name, and statements of engines
    // that have no rules.
    const Caso casos[] = {
        // worked examples
        {"SQL SERVER", "", "SELECT LEFT$(NOMBRE,3) FROM T", "SELECT  SUBSTRING(NOMBRE,1,3) FROM T"},
        {"SQL SERVER", "", "RIGHT$(NROREAL,8)", " SUBSTRING(NROREAL,LEN(NROREAL)-7,8)"},
        {"POSTGRESQL", "8.4", "ROUND(IMPORTE,2)", "ROUND(CAST(IMPORTE AS NUMERIC),2)"},
        {"POSTGRESQL", "8.4", "SELECT A AS B, YEAR(FECHA) FROM T", "SELECT A AS B,  EXTRACT(YEAR FROM FECHA) FROM T"},
        {"ORACLE", "", "SELECT YEAR(FECHA) FROM T", "SELECT  TO_NUMBER(TO_CHAR(FECHA,'YYYY')) FROM T"},
        {"ORACLE", "", "SELECT A FROM T AS A", "SELECT A FROM T A"},
        {"INTERBASE", "", "SELECT ROUND(IMPORTE,2) FROM T", "SELECT IMPORTE FROM T"},
        // every rule of the list, in order
        {"MYSQL", "", "SELECT LEFT$(A,2), MID$(A,3,4), RIGHT$(A,2), LEN(A), UCASE(A) FROM T",
         "SELECT  SUBSTRING(A,1,2),  SUBSTRING(A,3,4),  SUBSTRING(A,LENGTH(A)-1,2), LENGTH(A), UPPER(A) FROM T"},
        {"mysql unix", "", "SELECT ucase(a) FROM T", "SELECT UPPER(a) FROM T"},
        {"DB2 EXPRESS", "", "SELECT RIGHT$(A,10) FROM T", "SELECT  SUBSTR(A,LENGTH(A)-9,10) FROM T"},
        {"SYBASE ANYWHERE", "", "SELECT LEN(A), UCASE(A) FROM T", "SELECT LEN(A), UPPER(A) FROM T"},
        {"ACCESS", "", "SELECT LEFT$(A,2), MID$(A,3,4), RIGHT$(A,2) FROM T",
         "SELECT LEFT(A,2), MID(A,3,4), RIGHT(A,2) FROM T"},
        {"ACCESS ATACHADO", "", "SELECT UCASE(A) AS X FROM T", "SELECT UCASE(A) AS X FROM T"},
        {"ORACLE", "", "SELECT MONTH(F), DAY(F), LEN(A) FROM T",
         "SELECT  TO_NUMBER(TO_CHAR(F,'MM')),  TO_NUMBER(TO_CHAR(F,'DD')), LENGTH(A) FROM T"},
        // names match whole: a longer name that ends in one is left alone
        {"ORACLE", "", "SELECT WEEKDAY(F) FROM T", "SELECT WEEKDAY(F) FROM T"},
        {"ORACLE", "", "SELECT WEEKDAY(F), DAY(F) FROM T", "SELECT WEEKDAY(F),  TO_NUMBER(TO_CHAR(F,'DD')) FROM T"},
        {"POSTGRESQL", "9.6", "SELECT WEEKDAY(F), X_YEAR(F), DAY(F) FROM T",
         "SELECT WEEKDAY(F), X_YEAR(F),  EXTRACT(DAY FROM F) FROM T"},
        {"MYSQL", "", "SELECT STRLEN(A), LEN(A), MYUCASE(A) FROM T", "SELECT STRLEN(A), LENGTH(A), MYUCASE(A) FROM T"},
        {"POSTGRESQL", "10", "SELECT XROUND(A,2), ROUND(B,2) FROM T",
         "SELECT XROUND(A,2), ROUND(CAST(B AS NUMERIC),2) FROM T"},
        {"SQL SERVER", "", "SELECT MYLEFT$(A,2), LEFT$(A,2) FROM T", "SELECT MYLEFT$(A,2),  SUBSTRING(A,1,2) FROM T"},
        // ROUND keeps its form before 7.3
        {"POSTGRESQL", "7.2", "SELECT ROUND(A,2), LEN(A) FROM T", "SELECT ROUND(A,2), LENGTH(A) FROM T"},
        {"POSTGRESQL", "10.5", "SELECT ROUND(A,2) + ROUND(B,0) FROM T",
         "SELECT ROUND(CAST(A AS NUMERIC),2) + ROUND(CAST(B AS NUMERIC),0) FROM T"},
        // engines outside the gate, or without a rule list
        {"FOXPRO", "", "SELECT LEFT$(A,2) FROM T", "SELECT LEFT$(A,2) FROM T"},
        {"ORACLE 9I", "", "SELECT LEFT$(A,2) FROM T", "SELECT LEFT$(A,2) FROM T"},
        // the content gate
        {"SQL SERVER", "", "SELECT A FROM T WHERE B LIKE '%X%'", "SELECT A FROM T WHERE B LIKE '%X%'"},
        // YEAR, MONTH and DAY alone open the gate: these statements run on
        // PostgreSQL and Oracle
        {"POSTGRESQL", "9.6", "SELECT * FROM T WHERE YEAR(F)=2024", "SELECT * FROM T WHERE  EXTRACT(YEAR FROM F)=2024"},
        {"POSTGRESQL", "9.6", "SELECT * FROM T WHERE MONTH(F)=3 AND DAY(F)=1",
         "SELECT * FROM T WHERE  EXTRACT(MONTH FROM F)=3 AND  EXTRACT(DAY FROM F)=1"},
        {"ORACLE 10G", "", "SELECT * FROM T WHERE DAY(F)=1", "SELECT * FROM T WHERE  TO_NUMBER(TO_CHAR(F,'DD'))=1"},
        // quoted literals are stored as written
        {"MYSQL", "", "UPDATE T SET N='LEN(X)' WHERE LEN(A)>1", "UPDATE T SET N='LEN(X)' WHERE LENGTH(A)>1"},
        {"ORACLE", "", "INSERT INTO T (N) VALUES ('Juan AS Pedro')", "INSERT INTO T (N) VALUES ('Juan AS Pedro')"},
        {"SQL SERVER", "", "SELECT RIGHT$(A,2) FROM T WHERE N='RIGHT$(B,3)'",
         "SELECT  SUBSTRING(A,LEN(A)-1,2) FROM T WHERE N='RIGHT$(B,3)'"},
        {"POSTGRESQL", "9.6", "SELECT LEFT$(A,2) FROM T WHERE N='it''s YEAR(2024), LEN(' AND M=\"DAY(X)\"",
         "SELECT  SUBSTR(A,1,2) FROM T WHERE N='it''s YEAR(2024), LEN(' AND M=\"DAY(X)\""},
        // a comma inside a literal no longer cuts the argument
        {"SQL SERVER", "", "SELECT LEFT$('a,b',2) FROM T", "SELECT  SUBSTRING('a,b',1,2) FROM T"},
    };
    for (const auto& c : casos) {
        // A new connection for each row, so that neither the engine nor the version of the row
        // before can leak into this one.
        clsConexion con;
        con.SetTipoDeBase(Q(c.motor));
        con.SetVersionBaseDeDatos(Q(c.version));
        // Starts as false so that a call that never writes the flag fails the check below. A
        // statement that needs no change must report true as well.
        bool ok = false;
        EXPECT_EQ(con.CorrigeSQL(Q(c.entrada), &ok), Q(c.salida)) << c.motor << ": " << c.entrada;
        EXPECT_TRUE(ok);
    }
}

// A call that lacks its comma or its closing parenthesis cannot be rewritten. CorrigeSQL then
// gives back the whole statement as it came and reports false, so a caller never receives a
// half-translated text.
TEST(Dialecto, LlamadaIncompletaFalla)
{
    const std::pair<const char*, const char*> casos[] = {
        {"SQL SERVER", "SELECT LEFT$(A) FROM T"},
        {"MYSQL", "SELECT RIGHT$(A FROM T"},
        {"POSTGRESQL", "SELECT YEAR(F FROM T"},
        {"INTERBASE", "SELECT ROUND(A) FROM T"},
    };
    for (const auto& [motor, sql] : casos) {
        clsConexion con;
        con.SetTipoDeBase(Q(motor));
        // The version matters to the PostgreSQL row; the other engines get it too and must fail in
        // the same way.
        con.SetVersionBaseDeDatos(QStringLiteral("9.0"));
        // Starts as true, the opposite of the expected result, so the failure has to be written by
        // the call itself.
        bool ok = true;
        EXPECT_EQ(con.CorrigeSQL(Q(sql), &ok), Q(sql));
        EXPECT_FALSE(ok) << motor << ": " << sql;
    }
}

// The engine's form of a statement is kept per shape (its text with the
// literals taken out): each use gets its own literals back, those the rewrite
// made (the file engine's dates) included, and a shape that cannot be turned
// fails every time.
TEST(Dialecto, FormaGuardadaPorSentencia)
{
    // One use of a statement through SentenciaParaMotor. It has no version field, because the
    // connections below are set up once and shared by the rows.
    struct Uso {
        const char* motor;
        const char* entrada;
        const char* salida;   // nullptr: the text cannot be turned
    };
    // Neighbouring rows differ mainly in their literals, so a kept form with the wrong literal put
    // back shows at once. The two ORACLE rows share the shape "A AS B ... N = ?": the first must
    // end in 'x AS y' and the second in 'z AS w', both with the AS outside the quotes removed. The
    // last two rows repeat a broken shape, to prove that a failure is not later taken for a good
    // form.
    const Uso usos[] = {
        {"POSTGRESQL", "SELECT UCASE(N) AS M FROM T WHERE N = 'a' AND LEN(X) > 1",
         "SELECT UPPER(N) AS M FROM T WHERE N = 'a' AND LENGTH(X) > 1"},
        {"POSTGRESQL", "SELECT UCASE(N) AS M FROM T WHERE N = 'UCASE(b)' AND LEN(X) > 2",
         "SELECT UPPER(N) AS M FROM T WHERE N = 'UCASE(b)' AND LENGTH(X) > 2"},
        {"POSTGRESQL", "SELECT UCASE(N) AS M FROM T WHERE N = 'it''s' AND LEN(X) > 1",
         "SELECT UPPER(N) AS M FROM T WHERE N = 'it''s' AND LENGTH(X) > 1"},
        {"POSTGRESQL", "SELECT A AS B FROM T WHERE N = 'YEAR(x)'", "SELECT A AS B FROM T WHERE N = 'YEAR(x)'"},
        {"ORACLE", "SELECT A AS B FROM T WHERE N = 'x AS y'", "SELECT A B FROM T WHERE N = 'x AS y'"},
        {"ORACLE", "SELECT A AS B FROM T WHERE N = 'z AS w'", "SELECT A B FROM T WHERE N = 'z AS w'"},
        {"ACCESS", "SELECT A & 'x' FROM T WHERE F = #03/15/2024# AND N = 'a'",
         "SELECT A || 'x' FROM T WHERE F = '2024-03-15 00:00:00' AND N = 'a'"},
        {"ACCESS", "SELECT A & 'y' FROM T WHERE F = #03/16/2024# AND N = 'b&c'",
         "SELECT A || 'y' FROM T WHERE F = '2024-03-16 00:00:00' AND N = 'b&c'"},
        {"ACCESS", "SELECT LEFT$(A,2) & 'y' FROM T WHERE F = #03/16/2024# AND N = 'b'",
         "SELECT IZQUIERDA(A,2) || 'y' FROM T WHERE F = '2024-03-16 00:00:00' AND N = 'b'"},
        {"SQL SERVER", "SELECT LEFT$(A) FROM T WHERE N = 'a'", nullptr},
        {"SQL SERVER", "SELECT LEFT$(A) FROM T WHERE N = 'b'", nullptr},
    };
    // These four live through both rounds, unlike the connection per row of the first test. With
    // new ones in each pass, the second round might not meet a form that was kept.
    clsConexion postgres, oracle, archivo, servidor;
    postgres.SetTipoDeBase(QStringLiteral("POSTGRESQL"));
    postgres.SetVersionBaseDeDatos(QStringLiteral("15"));
    oracle.SetTipoDeBase(QStringLiteral("ORACLE"));
    archivo.SetTipoDeBase(QStringLiteral("ACCESS"));
    servidor.SetTipoDeBase(QStringLiteral("SQL SERVER"));
    // Returns a reference, so rows of one engine meet the same connection. Names are compared
    // exactly and anything unknown falls to SQL SERVER: a row for a new engine needs its own
    // branch here, or it would be tested under the wrong rules.
    auto conexion = [&](const char* motor) -> clsConexion& {
        if (qstrcmp(motor, "POSTGRESQL") == 0) return postgres;
        if (qstrcmp(motor, "ORACLE") == 0) return oracle;
        if (qstrcmp(motor, "ACCESS") == 0) return archivo;
        return servidor;
    };
    // twice over: the second round reads every shape from what was kept
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const auto& u : usos) {
            // Reset for each use, so that a success of the row before cannot hide a flag left
            // unwritten.
            bool ok = false;
            const QString r = conexion(u.motor).SentenciaParaMotor(Q(u.entrada), &ok);
            // A null output marks a row that must fail, so the flag has to agree with the presence
            // of an expected text.
            EXPECT_EQ(ok, u.salida != nullptr) << u.entrada;
            // On failure the text that comes back is the input itself, untouched.
            EXPECT_EQ(r, Q(u.salida ? u.salida : u.entrada)) << u.motor << ": " << u.entrada;
        }
    // the form follows the engine's version
    postgres.SetVersionBaseDeDatos(QStringLiteral("7.2"));
    // The same text is asked for twice with only the version changed in between. A form kept by
    // text and engine name alone would give the 7.2 answer again for 9.0 and fail the second
    // check.
    EXPECT_EQ(postgres.SentenciaParaMotor(QStringLiteral("SELECT ROUND(A,2) FROM T")), QStringLiteral("SELECT ROUND(A,2) FROM T"));
    postgres.SetVersionBaseDeDatos(QStringLiteral("9.0"));
    EXPECT_EQ(postgres.SentenciaParaMotor(QStringLiteral("SELECT ROUND(A,2) FROM T")),
              QStringLiteral("SELECT ROUND(CAST(A AS NUMERIC),2) FROM T"));
    // and whether statements are translated at all
    archivo.SetConvertirSentencia(false);
    // This statement was fully turned in the loop above, so an old form may already be kept. With
    // conversion off, LEFT$ stays as written, yet the & and the date still take their SQLite form:
    // the switch governs the function rules and not the step for the file engine.
    EXPECT_EQ(archivo.SentenciaParaMotor(QStringLiteral("SELECT LEFT$(A,2) & 'y' FROM T WHERE F = #03/16/2024# AND N = 'b'")),
              QStringLiteral("SELECT LEFT$(A,2) || 'y' FROM T WHERE F = '2024-03-16 00:00:00' AND N = 'b'"));
}

// Calls the SQLite step by itself, with no connection. It expects function names without the $, as
// the ACCESS rules of CorrigeSQL leave them.
TEST(Dialecto, FormasSqlite)
{
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT * FROM T WHERE F=#03/15/2024#", "SELECT * FROM T WHERE F='2024-03-15 00:00:00'"},
        {"SELECT * FROM T WHERE F>=#3/5/2024 14:05:09#", "SELECT * FROM T WHERE F>='2024-03-05 14:05:09'"},
        {"SELECT A & '-' & B FROM T WHERE N='R&D'", "SELECT A || '-' || B FROM T WHERE N='R&D'"},
        {"SELECT * FROM T WHERE F=#15/03/2024#", "SELECT * FROM T WHERE F='2024-03-15 00:00:00'"},
        {"SELECT * FROM T WHERE F=#2024-03-15#", "SELECT * FROM T WHERE F='2024-03-15 00:00:00'"},
        {"SELECT * FROM T WHERE F=#3/5/2024 14:05#", "SELECT * FROM T WHERE F='2024-03-05 14:05:00'"},
        {"DELETE * FROM T WHERE A=1", "DELETE FROM T WHERE A=1"},
        {"SELECT TOP 1 A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A LIMIT 1"},
        {"SELECT DISTINCT TOP 5 A FROM T;", "SELECT DISTINCT A FROM T LIMIT 5;"},
        {"SELECT LEFT(A,2), Right(A,1) FROM T LEFT JOIN U ON T.A=U.A",
         "SELECT IZQUIERDA(A,2), DERECHA(A,1) FROM T LEFT JOIN U ON T.A=U.A"},
        {"SELECT COPYRIGHT(A) FROM T WHERE N='LEFT(1,2) #01/02/2003#'",
         "SELECT COPYRIGHT(A) FROM T WHERE N='LEFT(1,2) #01/02/2003#'"},
    };
    for (const auto& [de, a] : casos) EXPECT_EQ(DialectoSqlite::Traducir(Q(de)), Q(a)) << de;
}

// The date forms SQLite may hold, and texts that are no date.
TEST(Dialecto, LeerFechaSqlite)
{
    // Midnight of 5 March 2024, the value expected when a text carries a date and no time.
    const QDateTime d(QDate(2024, 3, 5), QTime(0, 0));
    // A bare number is a day count that starts at 30 December 1899: 45356 is 5 March 2024, and the
    // fraction .5 adds half a day, which gives 12:00. In written times the hour may have one digit
    // but the minutes need two, so "4:05:09" is read and "14:5" is not. Fractions of a second are
    // accepted and dropped. A text that does not fit as a whole gives a null date and not a
    // partial one.
    const std::pair<const char*, QDateTime> casos[] = {
        {"2024-03-05", d},
        {" 2024-3-5 ", d},
        {"2024-03-05 14:05", QDateTime(QDate(2024, 3, 5), QTime(14, 5))},
        {"2024-03-05T14:05:09", QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))},
        {"2024-03-05 4:05:09.123", QDateTime(QDate(2024, 3, 5), QTime(4, 5, 9))},
        {"45356", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"45356.5", QDateTime(QDate(2024, 3, 5), QTime(12, 0))},
        {"2024-02-30", QDateTime()},
        {"2024-03-05 25:00", QDateTime()},
        {"2024-03-05 14:5", QDateTime()},
        {"2024-03-05 14:05:09.", QDateTime()},
        {"2024-03-05x", QDateTime()},
        {"20245-03-05", QDateTime()},
        {"2024-123-05", QDateTime()},
        {"", QDateTime()},
        {"texto", QDateTime()},
    };
    for (const auto& [texto, esperada] : casos)
        EXPECT_EQ(DialectoSqlite::LeerFecha(Q(texto)), esperada) << texto;
}

// The settings build up through this test: each check depends on the engine and wildcard set above
// it, so the order of the lines matters.
TEST(Dialecto, LikeDelMotorDeArchivos)
{
    clsConexion con;
    con.SetTipoDeBase(QStringLiteral("ACCESS"));
    const QString sql = QStringLiteral("SELECT * FROM T WHERE UCASE(NOMBRE) LIKE '%A%' AND B LIKE 'X%'");
    // The ACCESS rules leave UCASE and the % marks alone, so the statement passes unchanged.
    EXPECT_EQ(con.CorrigeSQL(sql), sql);
    EXPECT_EQ(con.CorrigeLike(sql), sql);   // only on the DAO path
    con.SetEngine(1);
    // On this path the marks inside the LIKE patterns change from % to *, at either end of the
    // text: '%A%' becomes '*A*' and 'X%' becomes 'X*'.
    EXPECT_EQ(con.CorrigeLike(sql), QStringLiteral("SELECT * FROM T WHERE UCASE(NOMBRE) LIKE '*A*' AND B LIKE 'X*'"));
    con.SetWildCard(QStringLiteral("*"));
    // With * as the declared wildcard nothing is replaced, and the % marks stay in the text as
    // ordinary characters.
    EXPECT_EQ(con.CorrigeLike(sql), sql);
    // Static, so it needs no engine. It finds the name in any mix of capitals and replaces each
    // occurrence.
    EXPECT_EQ(clsConexion::CorrigeUcase(QStringLiteral("ucase(a)||UCase(b)")), QStringLiteral("UPPER(a)||UPPER(b)"));
}

TEST(Dialecto, Literales)
{
    // No engine is set yet, so the first checks show the default treatment of text.
    clsConexion con;
    // A quote inside the text is doubled, which keeps it from closing the literal.
    EXPECT_EQ(con.Comillas(QStringLiteral("O'Neill")), QStringLiteral("'O''Neill'"));
    // Line ends, tabs and blanks at the end are cut before the quotes go on. A text with nothing
    // left after that becomes the word NULL without quotes, so blank and empty inputs are stored
    // alike.
    EXPECT_EQ(con.Comillas(QStringLiteral("ABC\r\n")), QStringLiteral("'ABC'"));
    EXPECT_EQ(con.Comillas(QStringLiteral("ABC\t  ")), QStringLiteral("'ABC'"));
    EXPECT_EQ(con.Comillas(QStringLiteral("   ")), QStringLiteral("NULL"));
    EXPECT_EQ(con.Comillas(QString()), QStringLiteral("NULL"));
    // The zero character inside the text turns into a blank, and the character 255 at the end
    // leaves no trace.
    EXPECT_EQ(con.Comillas(QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(255)), QStringLiteral("'A B'"));
    // Mind the C++ escapes when reading these lines: "\\" is one backslash in the SQL and "\\\\"
    // is two.
    EXPECT_EQ(con.Comillas(QStringLiteral("C:\\Datos")), QStringLiteral("'C:\\Datos'"));
    con.SetTipoDeBase(QStringLiteral("MySQL"));
    // MySQL reads the backslash as an escape inside a literal, so it has to be doubled to be
    // stored once. The engine name is accepted in mixed case.
    EXPECT_EQ(con.Comillas(QStringLiteral("C:\\Datos")), QStringLiteral("'C:\\\\Datos'"));
    con.SetTipoDeBase(QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(con.Comillas(QStringLiteral("C:\\D")), QStringLiteral("'C:\\D'"));   // no version: a current server
    con.SetVersionBaseDeDatos(QStringLiteral("8.4"));
    // PostgreSQL treats the backslash as an ordinary character by default from 9.1 on. Version 8.4
    // therefore gets it doubled and 9.1 does not; doubling it on a newer server would store two.
    EXPECT_EQ(con.Comillas(QStringLiteral("C:\\D")), QStringLiteral("'C:\\\\D'"));
    con.SetVersionBaseDeDatos(QStringLiteral("9.1"));
    EXPECT_EQ(con.Comillas(QStringLiteral("C:\\D")), QStringLiteral("'C:\\D'"));

    clsConexion f;
    const QDateTime d(QDate(2024, 3, 15), QTime(14, 5, 9));
    // the file engine: one ISO form, the time always written
    EXPECT_EQ(f.Fecha(d), QStringLiteral("'2024-03-15 00:00:00'"));
    EXPECT_EQ(f.FechaHora(d), QStringLiteral("'2024-03-15 14:05:09'"));
    // The number zero stands for "no date" and is written as NULL, whatever the engine.
    EXPECT_EQ(f.Fecha(0.0), QStringLiteral("NULL"));
    f.SetTipoDeBase(QStringLiteral("SQL SERVER"));
    // Away from the file engine the date settings decide the form. Without any, the date is
    // written month first between # marks.
    EXPECT_EQ(f.Fecha(d), QStringLiteral("#03/15/2024#"));
    EXPECT_EQ(f.FechaHora(d), QStringLiteral("#03/15/2024 14:05:09#"));
    EXPECT_EQ(f.Fecha(0.0), QStringLiteral("NULL"));
    // A null date and time takes the same way out as the zero above.
    EXPECT_EQ(f.FechaHora(QDateTime()), QStringLiteral("NULL"));
    f.SetFormatoFecha(QStringLiteral("TO_DATE"));
    // TO_DATE works as a keyword and not as a pattern: it selects a function call that carries its
    // own mask. The mask grows with the time part, so date and mask always agree.
    EXPECT_EQ(f.Fecha(d), QStringLiteral("TO_DATE('03/15/2024','MM/DD/YYYY')"));
    EXPECT_EQ(f.FechaHora(d), QStringLiteral("TO_DATE('03/15/2024 14:05:09','MM/DD/YYYY HH24:MI:SS')"));
    f.SetFormatoFecha(QStringLiteral("TS"));
    // Another keyword, which gives the ODBC escapes: {d ...} for a date alone and {ts ...} for
    // date and time.
    EXPECT_EQ(f.Fecha(d), QStringLiteral("{d '2024-03-15'}"));
    EXPECT_EQ(f.FechaHora(d), QStringLiteral("{ts '2024-03-15 14:05:09'}"));
    f.SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
    // Any other format here is a pattern, and this mark goes on both sides of the result. It stays
    // in force for the next pattern too.
    f.SetEntrecomilladorFecha(QStringLiteral("'"));
    EXPECT_EQ(f.Fecha(d), QStringLiteral("'2024-03-15'"));
    // The pattern has no time part, so FechaHora adds one by itself.
    EXPECT_EQ(f.FechaHora(d), QStringLiteral("'2024-03-15 14:05:09'"));
    f.SetFormatoFecha(QStringLiteral("DD/MM/YYYY HH:MM"));
    // Fecha writes the time when the pattern asks for it. MM after HH means minutes, so 14:05
    // comes out and not 14:03, although the same two letters gave the month earlier in the
    // pattern.
    EXPECT_EQ(f.Fecha(d), QStringLiteral("'15/03/2024 14:05'"));

    clsConexion c;
    // The empty third argument is skipped along with its operator; otherwise the result would hold
    // "B&&D", which no engine can run.
    EXPECT_EQ(c.Concatenar(QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("D")), QStringLiteral("A&B&D"));
    c.SetTipoDeBase(QStringLiteral("MYSQL"));
    EXPECT_EQ(c.Concatenar(QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("D")),
              QStringLiteral("CONCAT(A,B,D)"));

    // Halves go away from zero: -2.125 times 100 is -212.5, which gives -213 and so -2.13. The
    // last check accepts the limits of binary numbers: 1.005 is held slightly below its written
    // value, so it rounds down to 1.
    EXPECT_DOUBLE_EQ(clsConexion::Redondear(-2.125, 2), -2.13);
    EXPECT_DOUBLE_EQ(clsConexion::Redondear(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(clsConexion::Redondear(1.005, 2), 1);
}

TEST(Dialecto, AjustesYCadenaDeConexion)
{
    clsConexion c;
    c.SetComandoTimeOut(0);
    // Zero and negative times read back as 120 seconds' worth of setting, never as the number
    // given.
    EXPECT_EQ(c.ComandoTimeOut(), 120);
    c.SetComandoTimeOut(-5);
    EXPECT_EQ(c.ComandoTimeOut(), 120);
    c.SetEngine(2);
    // 2 is not an accepted engine and reads back as 0; 1 is kept.
    EXPECT_EQ(c.Engine(), 0);
    c.SetEngine(1);
    EXPECT_EQ(c.Engine(), 1);

    clsConexion m;
    m.SetProvider(QStringLiteral("MYSQLPROV"));
    m.SetDataSource(QStringLiteral("servidor"));
    m.SetInitialCatalog(QStringLiteral("base"));
    m.SetUserID(QStringLiteral("usr"));
    m.SetPassword(QStringLiteral("pwd"));
    // For this provider the roles are crossed: the catalog goes into Data Source and the server
    // into Location.
    EXPECT_EQ(m.CadenaConexion(), QStringLiteral("Provider=MYSQLPROV;Data Source=base;Location=servidor;User ID=usr;Password=pwd;"));
    m.SetProvider(QStringLiteral("  mysqlprov "));
    m.SetComputerName(QStringLiteral("SERVIDOR"));
    // The provider is trimmed and recognised in any case, but written with the capitals it was
    // given. The data source now equals the computer's name apart from case, and the string
    // carries neither Location nor the user and password.
    EXPECT_EQ(m.CadenaConexion(), QStringLiteral("Provider=mysqlprov;Data Source=base;"));

    clsConexion d;
    d.SetProvider(QStringLiteral("MSDASQL"));
    d.SetConnectionString(QStringLiteral("DSN=Gestion"));
    d.SetUserID(QStringLiteral("u"));
    d.SetPassword(QStringLiteral("p"));
    d.SetDataSource(QStringLiteral("s"));
    d.SetInitialCatalog(QStringLiteral("b"));
    // For MSDASQL the given connection string is the base, and the other settings are added after
    // it as ODBC keys.
    EXPECT_EQ(d.CadenaConexion(), QStringLiteral("DSN=Gestion;UID=u;PWD=p;SERVER=s;DATABASE=b;"));
    // With true the DATABASE key stays but its value is left empty.
    EXPECT_EQ(d.CadenaConexion(true), QStringLiteral("DSN=Gestion;UID=u;PWD=p;SERVER=s;DATABASE=;"));
    d.SetTipoDeBase(QStringLiteral("postgresql"));
    // PostgreSQL adds one more key at the end, again with the engine name in any case.
    EXPECT_EQ(d.CadenaConexion(), QStringLiteral("DSN=Gestion;UID=u;PWD=p;SERVER=s;DATABASE=b;ByteaAsLongVarBinary=1;"));

    clsConexion j;   // any other provider: no string, properties only
    EXPECT_EQ(j.CadenaConexion(), QString());
    // The default engine is the file engine, so its driver is the SQLite one. The checks that
    // follow change the engine on this same object.
    EXPECT_EQ(j.Driver(), QStringLiteral("QSQLITE"));
    j.SetTipoDeBase(QStringLiteral("PostgreSQL"));
    EXPECT_EQ(j.Driver(), QStringLiteral("QPSQL"));
    j.SetTipoDeBase(QStringLiteral("MYSQL UNIX"));
    EXPECT_EQ(j.Driver(), QStringLiteral("QMYSQL"));
    j.SetTipoDeBase(QStringLiteral("SQL SERVER"));
    EXPECT_EQ(j.Driver(), QStringLiteral("QODBC"));

    // SQL Server numbers the column itself, so an insert must not name it and the text is empty.
    EXPECT_EQ(j.AutonumericoInsert(QStringLiteral("ID")), QString());
    j.SetTipoDeBase(QStringLiteral("ORACLE"));
    // Where the number comes from a sequence, the column has to be named. The comma at the end
    // lets the caller put the text straight before the rest of the column list, and the value text
    // below follows the same habit so both lists stay in step.
    EXPECT_EQ(j.AutonumericoInsert(QStringLiteral("ID")), QStringLiteral("ID,"));
    EXPECT_EQ(j.AutonumericoValue(QStringLiteral("CLIENTES"), QStringLiteral("ID")), QStringLiteral("CLIENTES_ID.NEXTVAL,"));
    j.SetTipoDeBase(QStringLiteral("INTERBASE"));
    // The generator is named table_field, like the Oracle sequence above, but is called through
    // GEN_ID with a step of 1.
    EXPECT_EQ(j.AutonumericoValue(QStringLiteral("T"), QStringLiteral("ID")), QStringLiteral("GEN_ID (T_ID,1),"));
}

// The system's SQL runs on the file engine: functions, literals, operators.
class DialectoEnSqlite : public Soporte::PruebaConUi {};

// Goes from the literal routines through translation to real results in SQLite. The steps build on
// each other: the rows inserted first feed the queries, and the delete relies on the row of 2023.
TEST_F(DialectoEnSqlite, SentenciasDelSistemaCorren)
{
    clsConexion con;
    Soporte::ApuntaSqlite(con, Carpeta() + QStringLiteral("base.db"));
    con.SetDirectorioEmpresa(Carpeta());
    ASSERT_TRUE(con.OpenDB());
    ASSERT_TRUE(con.Execute(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER PRIMARY KEY AUTOINCREMENT, NUMERO VARCHAR(10), "
                                           "NOMBRE VARCHAR(40), FECALTA DATETIME, IMPORTE DOUBLE)")));
    // The name holds LEFT$( and & on purpose. If translation reached into quoted text, the stored
    // value would differ and the reads below would fail.
    ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO,NOMBRE,FECALTA,IMPORTE) VALUES ('0001',") +
                            con.Comillas(QStringLiteral("Señor LEFT$(x,1) & Cía")) + QStringLiteral(",") +
                            con.FechaHora(QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9))) + QStringLiteral(",10.255)")));
    // The first number that AUTOINCREMENT hands out in a new table is 1.
    EXPECT_EQ(con.AutonumericoInsertado(QStringLiteral("CLIENTES"), QStringLiteral("ID")), 1);
    // An empty time in a valid QDateTime counts as midnight. This row stays outside the date
    // filter of the next query and is the one deleted later.
    ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO,NOMBRE,FECALTA) VALUES ('0002','Otro',") +
                            con.Fecha(QDateTime(QDate(2023, 12, 1), QTime())) + QStringLiteral(")")));

    Recordset rs;
    // Dates are stored as ISO text, so >= compares them in date order: '2024-03-15 14:05:09'
    // passes against midnight of that day and the row of 2023 does not. The LIKE pattern holds
    // LEFT$( in quotes and must reach SQLite as written.
    ASSERT_TRUE(con.OpenRecordset(
        QStringLiteral("SELECT LEFT$(NOMBRE,3) AS I, RIGHT$(NOMBRE,3) AS D, MID$(NOMBRE,2,3) AS M, MID$(NOMBRE,7) AS M2, "
                       "LEN(NOMBRE) AS L, UCASE(NOMBRE) AS U, YEAR(FECALTA) AS Y, MONTH(FECALTA) AS MO, DAY(FECALTA) AS DI, "
                       "NUMERO & '-' & NUMERO AS C, DATEDIFF('d', FECALTA, #03/20/2024#) AS DD, ROUND(IMPORTE,2) AS R, "
                       "FECALTA FROM CLIENTES WHERE FECALTA >= #03/15/2024# AND NOMBRE LIKE '%LEFT$(%'"),
        rs, 3, 2));
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Texto(QStringLiteral("I")), QStringLiteral("Señ"));
    EXPECT_EQ(rs.Texto(QStringLiteral("D")), QStringLiteral("Cía"));
    EXPECT_EQ(rs.Texto(QStringLiteral("M")), QStringLiteral("eño"));
    EXPECT_EQ(rs.Texto(QStringLiteral("M2")), QStringLiteral("LEFT$(x,1) & Cía"));
    // Characters and not bytes: ñ and í take two bytes each in UTF-8, so a byte count would give
    // 24.
    EXPECT_EQ(rs.Numero(QStringLiteral("L")), 22);
    // SQLite's own upper() changes only plain ASCII letters; Ñ and Í show that the function used
    // here goes further.
    EXPECT_EQ(rs.Texto(QStringLiteral("U")), QStringLiteral("SEÑOR LEFT$(X,1) & CÍA"));
    EXPECT_EQ(rs.Numero(QStringLiteral("Y")), 2024);
    EXPECT_EQ(rs.Numero(QStringLiteral("MO")), 3);
    EXPECT_EQ(rs.Numero(QStringLiteral("DI")), 15);
    EXPECT_EQ(rs.Texto(QStringLiteral("C")), QStringLiteral("0001-0001"));
    // Counts the change of calendar day, 15 to 20. The time elapsed from 14:05:09 to midnight of
    // the 20th is under four and a half days.
    EXPECT_EQ(rs.Numero(QStringLiteral("DD")), 5);
    EXPECT_EQ(rs.Field(QStringLiteral("FECALTA")).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9)));

    ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT TOP 1 NUMERO FROM CLIENTES ORDER BY NUMERO DESC"), rs, 3, 2));
    EXPECT_EQ(rs.RecordCount(), 1);
    // The order has to be applied before the cut to one row, or the first row inserted could come
    // back instead.
    EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), QStringLiteral("0002"));

    qint32 n = 0;
    // DeleteFrom gives the opening of the statement for the engine in use, and the last argument
    // receives the number of rows affected.
    ASSERT_TRUE(con.Execute(con.DeleteFrom() + QStringLiteral(" CLIENTES WHERE YEAR(FECALTA)=2023"), QString(), &n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(con.ExisteTabla(QStringLiteral("clientes")));
    EXPECT_FALSE(con.ExisteTabla(QStringLiteral("PROVEEDO")));
    // Field names are compared without regard to case or to blanks around them, as table names are
    // to case above.
    EXPECT_TRUE(con.ExisteCampo(QStringLiteral("CLIENTES"), QStringLiteral(" nombre ")));
    EXPECT_FALSE(con.ExisteCampo(QStringLiteral("CLIENTES"), QStringLiteral("CUIT")));
    EXPECT_TRUE(con.Tablas().contains(QStringLiteral("CLIENTES")));
    QStringList bases;
    // There is no list of databases for the file engine: the call reports false and leaves a list
    // with one empty name, not an empty list.
    EXPECT_FALSE(con.BasesDeDatos(bases));
    EXPECT_EQ(bases, QStringList{QString()});
    EXPECT_GT(con.BaseDeDatosSize(), 0);
    // None of the calls so far may have raised an error box, including the checks for a table and
    // a field that do not exist.
    EXPECT_TRUE(ui().cajas.empty());

    // The external tables through a schema prefix.
    const QString otra = Carpeta() + QStringLiteral("terceros.db");
    {
        // Leaves a file of zero bytes, which SQLite takes as an empty database. The temporary
        // object closes it at the end of the statement, before the connection opens it.
        QFile(otra).open(QIODevice::WriteOnly);
        // Lives only inside this block, so the second connection is gone before the main one
        // attaches the same file.
        clsConexion t;
        t.SetDataSource(otra);
        ASSERT_TRUE(t.OpenDB());
        ASSERT_TRUE(t.Execute(QStringLiteral("CREATE TABLE SalidaTrvs_2 (NroLote INTEGER)")));
        ASSERT_TRUE(t.Execute(QStringLiteral("INSERT INTO SalidaTrvs_2 VALUES (7)")));
    }
    ASSERT_TRUE(con.AdjuntarBase(otra, QStringLiteral("TERCEROS")));
    // The prefix carries its own dot, so it can be put straight before a table name:
    // TERCEROS.SalidaTrvs_2.
    con.SetDBNTerceros(QStringLiteral("TERCEROS."));
    ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM ") + con.DBNTerceros() +
                                      QStringLiteral("SalidaTrvs_2 WHERE NroLote=7"), rs, 3, 2));
    // A schema name that is not a plain identifier is refused. The next check shows that nothing
    // in the name was run as SQL.
    EXPECT_FALSE(con.AdjuntarBase(otra, QStringLiteral("X; DROP TABLE CLIENTES")));
    EXPECT_TRUE(con.ExisteTabla(QStringLiteral("CLIENTES")));
}

} // namespace
