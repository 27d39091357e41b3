// Statements kept compiled on SQLite: which values become parameters, and
// that a run through kept statements stores and reads exactly what the
// plain run of the same text does (types included).
#include "data/EsquemaSql.h"
#include "data/SentenciasPreparadas.h"
#include "data/clsConexion.h"
#include "data/Conexiones.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

namespace CI = ConstantesInicio;
using SentenciasPreparadas::Parametriza;

// One statement and what Parametriza must make of it. A null plantilla means it is refused; a
// plantilla equal to sql with no valores means it is accepted with nothing to bind.
struct Caso {
    const char* sql;
    const char* plantilla;   // nullptr: not kept
    QList<QVariant> valores;
};

// Runs Parametriza alone, with no database. Whole numbers are bound as 64-bit integers with their
// sign, so -3 becomes -3LL. A decimal being stored is bound as its text inside a CAST, with a
// minus sign left outside: -1.25 turns into -CAST(? AS REAL) with "1.25". Doubled quotes are
// undone in the bound value, so 'it''s' is bound as it's.
TEST(SentenciasPreparadas, ValoresQueSeLigan)
{
    const Caso casos[] = {
        {"SELECT A FROM T WHERE B='x' AND C = 5 AND D<>-3 AND E>='it''s'", "SELECT A FROM T WHERE B=? AND C = ? AND D<>? AND E>=?",
         {QStringLiteral("x"), 5LL, -3LL, QStringLiteral("it's")}},
        // a decimal compared stays: bound it would not compare as the literal does with a text column
        {"SELECT A FROM T WHERE B = 1.5 AND C > 2", "SELECT A FROM T WHERE B = 1.5 AND C > ?", {2LL}},
        // the column list, LIKE, IN, ORDER BY positions, LIMIT and empty texts stay as written
        {"SELECT 'k', B = 'x' AS Q FROM T WHERE C LIKE 'AB%' AND D IN ('1','2') AND E = '' ORDER BY 1 LIMIT 3",
         "SELECT 'k', B = 'x' AS Q FROM T WHERE C LIKE 'AB%' AND D IN ('1','2') AND E = '' ORDER BY 1 LIMIT 3", {}},
        {"INSERT INTO T (A,B,C,D,E) VALUES ('x',12,-1.25,NULL,1e3)",
         "INSERT INTO T (A,B,C,D,E) VALUES (?,?,-CAST(? AS REAL),NULL,CAST(? AS REAL))",
         {QStringLiteral("x"), 12LL, QStringLiteral("1.25"), QStringLiteral("1e3")}},
        // a value inside an expression of a row stays
        {"INSERT INTO T (A,B) VALUES (1+2, 'a' || 'b')", "INSERT INTO T (A,B) VALUES (1+2, 'a' || 'b')", {}},
        {"UPDATE T SET A = 2.5, B='y' WHERE C = 'z' AND D = 0.5",
         "UPDATE T SET A = CAST(? AS REAL), B=? WHERE C = ? AND D = 0.5",
         {QStringLiteral("2.5"), QStringLiteral("y"), QStringLiteral("z")}},
        {"UPDATE T SET A = A + 1.5 WHERE C = 7", "UPDATE T SET A = A + 1.5 WHERE C = ?", {7LL}},
        {"DELETE FROM T WHERE K = 'a''b'", "DELETE FROM T WHERE K = ?", {QStringLiteral("a'b")}},
        // 19 digits and more stay as the engine reads them
        {"SELECT A FROM T WHERE B = 12345678901234567890", "SELECT A FROM T WHERE B = 12345678901234567890", {}},
        {"PRAGMA cache_size=10", nullptr, {}},
        {"CREATE TABLE TABLAS (A INTEGER)", nullptr, {}},
        {"SELECT A FROM T WHERE B = ?", nullptr, {}},
        {"SELECT A FROM T WHERE B = :b", nullptr, {}},
        {"SELECT A FROM T -- note", nullptr, {}},
        {"SELECT A FROM T /* note */", nullptr, {}},
        {"SELECT A FROM T; DELETE FROM T", nullptr, {}},
        {"SELECT A FROM T WHERE B = X'00'", nullptr, {}},
        {"SELECT A FROM T WHERE B = 0x10", nullptr, {}},
        {"SELECT A FROM T WHERE B = 'abierto", nullptr, {}},
    };
    for (const auto& c : casos) {
        QString plantilla;
        std::vector<QVariant> valores;
        const bool ok = Parametriza(QString::fromUtf8(c.sql), plantilla, valores);
        EXPECT_EQ(ok, c.plantilla != nullptr) << c.sql;
        // Leaves when either side says "not kept". After a mismatch, which the line above has
        // already reported, going on could build a std::string from a null pointer.
        if (!ok || !c.plantilla) continue;
        EXPECT_EQ(plantilla.toStdString(), std::string(c.plantilla)) << c.sql;
        // Fatal, since the loop below indexes both lists by the same position.
        ASSERT_EQ(valores.size(), size_t(c.valores.size())) << c.sql;
        for (size_t i = 0; i < valores.size(); ++i) {
            // The type is compared on its own because QVariant's equality converts between numeric
            // types: an int 5 would equal the expected 5LL and hide a change in how the value is
            // bound.
            EXPECT_EQ(valores[i].typeId(), c.valores[int(i)].typeId()) << c.sql << " #" << i;
            EXPECT_EQ(valores[i], c.valores[int(i)]) << c.sql << " #" << i;
        }
    }
}

// Runs one script of writes and reads with statement reuse on or off and returns a transcript of
// it. A test compares the two transcripts, so neither needs a hand-written expectation.
class ReusoSqlite : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        CI::RestableceGlobales();
        // Set after the reset, so that the reset cannot replace it.
        CI::TipoBaseDatos = QStringLiteral("ACCESS");
    }
    void TearDown() override
    {
        // The switch is static and Corre leaves it as its last caller asked, so it would otherwise
        // reach later tests. TearDown also runs after a failed ASSERT.
        clsConexion::ReusaSentencias = true;
        CI::RestableceGlobales();
        PruebaConUi::TearDown();
    }
    // Runs the statements on a new file, kept or plain; returns every stored value with its type,
    // and every value the reads gave.
    QStringList Corre(bool reusa, const QStringList& escrituras, const QStringList& lecturas)
    {
        clsConexion::ReusaSentencias = reusa;
        clsConexion con;
        // Each mode has its own file. Sharing one would make the second run's inserts collide with
        // the keys of the first.
        EXPECT_TRUE(Soporte::ApuntaSqlite(con, Carpeta() + (reusa ? QStringLiteral("a.db") : QStringLiteral("b.db"))));
        con.SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con.OpenDB());
        QString error;
        EXPECT_TRUE(EsquemaSql::EjecutarArchivo(con.ConexionActiva(), QStringLiteral(RIVI_SOURCE_DIR "/db/03_shell.sql"),
                                                &error))
            << error.toStdString();
        // Everything observable is added here in a fixed order, so the transcripts of two equal
        // runs match line by line.
        QStringList r;
        // twice: the second round runs through the kept statements
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            // %V becomes the round number, so "1%V" is key 10 in the first round and 11 in the
            // second. The rest of the text stays the same, which lets the second round meet the
            // same template with another value.
            for (const QString& s : escrituras) {
                // A count that Execute leaves unset shows up as -1 in the transcript.
                qint32 n = -1;
                const bool ok = con.Execute(QString(s).replace(QStringLiteral("%V"), QString::number(vuelta)),
                                            QString(), &n);
                // Logs the text with %V still in it. The bool is written as 1 or 0, which the
                // check for the failing insert relies on.
                r << QStringLiteral("exec %1 %2 %3").arg(s).arg(ok).arg(n);
                if (!ok) r << con.ErrDescription() << QString::number(con.ErrNumber());
            }
            for (const QString& s : lecturas) {
                Recordset rs;
                const bool hay = con.OpenRecordset(s, rs, 3, 3, QString());
                // Source() is included so that a kept statement showing its template instead of
                // the caller's text would make the transcripts differ.
                r << QStringLiteral("read %1 %2 [%3]").arg(s).arg(hay).arg(rs.Source());
                while (hay && !rs.Eof()) {
                    // Each field carries its type name, so a number 7 and a text "7" do not pass
                    // as equal.
                    QStringList f;
                    for (int i = 0; i < rs.FieldCount(); ++i)
                        f << rs.FieldName(i) + QLatin1Char('=') + QString::fromLatin1(rs.Field(i).typeName()) +
                                 QLatin1Char(':') + rs.Field(i).toString();
                    r << f.join(QLatin1Char(' '));
                    rs.MoveNext();
                }
            }
        }
        // The stored rows are read with plain Qt queries, outside the class under test, so a
        // reading error there cannot hide a storing one.
        QSqlQuery q(con.ConexionActiva());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM CONTROL ORDER BY CONTROL")));
        const int n = q.record().count();
        QSqlQuery t(con.ConexionActiva());
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < n; ++i) {
                // typeof gives the storage class SQLite really used and quote the value as an SQL
                // literal, neither of which a converted QVariant shows. The row is found again
                // through value(0), so CONTROL has to be the table's first column.
                EXPECT_TRUE(t.exec(QStringLiteral("SELECT typeof(%1), quote(%1) FROM CONTROL WHERE CONTROL=%2")
                                       .arg(q.record().fieldName(i), q.value(0).toString())) &&
                            t.next());
                f << t.value(0).toString() + QLatin1Char(':') + t.value(1).toString();
            }
            r << f.join(QLatin1Char(' '));
        }
        con.CloseDB();
        return r;
    }
};

TEST_F(ReusoSqlite, GuardaYLeeLoMismoQueLaSentenciaSinReusar)
{
    // Order matters. The first UPDATE raises row 10's TOTALME to 7, and the second then matches
    // it. Having no %V, the second also matches row 10 in the next round, so its TOTALML goes from
    // 0.1 to 0.2 and then 0.4. The 'dup' insert reuses the key of the first one. The DELETE
    // matches nothing, as row 30 belongs to 'x', so a count of zero is compared too.
    const QStringList escrituras = {
        // numbers, decimals and texts into integer, date, text and double columns
        "INSERT INTO CONTROL (CONTROL,FECHA,USUARIO,CODIGO,TIPO,NUMERO,TOTALML,TOTALME,COMPUTADORA) "
        "VALUES (1%V,'2024-03-15 00:00:00','ana',7,'F',0.1,0.1,3,'-0')",
        "INSERT INTO CONTROL (CONTROL,FECHA,USUARIO,CODIGO,TIPO,NUMERO,TOTALML,TOTALME,COMPUTADORA) "
        "VALUES (2%V,45366.5,'o''brien',-7,'',1.10,-1234.565,1e300,'0012')",
        "INSERT INTO CONTROL (CONTROL,FECHA,USUARIO,CODIGO,NUMERO,TOTALML,TOTALME) "
        "VALUES (3%V,NULL,'x',2.5e-3,123456789012345678,0.30000000000000004,-0.0)",
        "UPDATE CONTROL SET NUMERO = 2.50, TOTALME = 7, USUARIO='y' WHERE CONTROL = 1%V",
        "UPDATE CONTROL SET TOTALML = TOTALML * 2 WHERE CODIGO = '7' AND TOTALME >= 3",
        // a failing statement reports the engine's error as before
        "INSERT INTO CONTROL (CONTROL,USUARIO) VALUES (1%V,'dup')",
        "DELETE FROM CONTROL WHERE CONTROL = 3%V AND USUARIO <> 'x'",
    };
    // These compare columns with literals of another kind, such as a number against '0.1' or the
    // text '0012' against 12, where a bound value could match differently from a written one. The
    // 18-digit number is one digit short of the length that Parametriza leaves in place.
    const QStringList lecturas = {
        "SELECT CONTROL,FECHA,USUARIO,CODIGO,NUMERO,TOTALML,TOTALME FROM CONTROL WHERE CODIGO = 7 ORDER BY CONTROL",
        "SELECT CONTROL,NUMERO FROM CONTROL WHERE NUMERO = '0.1' OR NUMERO = 123456789012345678",
        "SELECT COUNT(*) AS N FROM CONTROL WHERE FECHA >= '2024-03-15' AND USUARIO <> 'zz'",
        "SELECT CONTROL FROM CONTROL WHERE COMPUTADORA = 12",
    };
    const QStringList reusando = Corre(true, escrituras, lecturas);
    const QStringList sinReusar = Corre(false, escrituras, lecturas);
    // Checked first because the loop indexes both lists by the first one's size; the message
    // prints the whole transcript to show where they part.
    ASSERT_EQ(reusando.size(), sinReusar.size()) << reusando.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < reusando.size(); ++i) EXPECT_EQ(reusando[i].toStdString(), sinReusar[i].toStdString());
    // the failing insert did fail, both times
    EXPECT_EQ(reusando.filter(QStringLiteral("'dup')") + QStringLiteral(" 0 ")).size(), 2);
}

} // namespace
