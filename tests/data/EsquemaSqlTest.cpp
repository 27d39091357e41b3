// The schema scripts of db/ build a working database on every test engine.
#include "data/EsquemaSql.h"
#include "support/Soporte.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

const QString kCarpetaDb = QStringLiteral(RIVI_SOURCE_DIR "/db");

// One script serves three engines: a line marked --@motor counts for that engine alone and loses
// its mark, a plain comment is dropped, and the rest goes to all. Each engine gets three
// statements here: SQLite the table, the index and CONTROL; PostgreSQL the sequence, the table and
// CONTROL; MySQL the table, the ALTER and CONTROL.
TEST(EsquemaSql, LineasPropiasDeCadaMotor)
{
    // CONTROL has a column of type TIMESTAMP beside a column named TIMESTAMPS, so a replacement
    // that didn't stop at whole words would spoil the name: for MySQL, F becomes DATETIME and
    // TIMESTAMPS stays.
    const QString texto = QStringLiteral(
        "-- comentario\n"
        "--@postgresql CREATE SEQUENCE T_ID;\n"
        "CREATE TABLE T (\n  ID INTEGER PRIMARY KEY,\n  A VARCHAR(2)\n);\n"
        "--@sqlite CREATE INDEX T_A ON T (A);\n"
        "--@mysql ALTER TABLE T MODIFY ID INTEGER NOT NULL AUTO_INCREMENT;\n"
        "CREATE TABLE CONTROL (F TIMESTAMP, TIMESTAMPS INTEGER);\n");
    EXPECT_EQ(EsquemaSql::Sentencias(texto, QStringLiteral("sqlite")),
              (QStringList{QStringLiteral("CREATE TABLE T (\n  ID INTEGER PRIMARY KEY,\n  A VARCHAR(2)\n)"),
                           QStringLiteral("CREATE INDEX T_A ON T (A)"),
                           QStringLiteral("CREATE TABLE CONTROL (F TIMESTAMP, TIMESTAMPS INTEGER)")}));
    const auto pg = EsquemaSql::Sentencias(texto, QStringLiteral("postgresql"));
    ASSERT_EQ(pg.size(), 3);
    EXPECT_EQ(pg[0], QStringLiteral("CREATE SEQUENCE T_ID"));
    EXPECT_EQ(pg[2], QStringLiteral("CREATE TABLE CONTROL (F TIMESTAMP, TIMESTAMPS INTEGER)"));
    // MySQL: its own lines, and dates as DATETIME (its TIMESTAMP ends in 2038)
    const auto my = EsquemaSql::Sentencias(texto, QStringLiteral("mysql"));
    ASSERT_EQ(my.size(), 3);
    EXPECT_EQ(my[1], QStringLiteral("ALTER TABLE T MODIFY ID INTEGER NOT NULL AUTO_INCREMENT"));
    EXPECT_EQ(my[2], QStringLiteral("CREATE TABLE CONTROL (F DATETIME, TIMESTAMPS INTEGER)"));
}

// Builds every table, then checks the generated keys and the parameter row.
void ComprobarBase(QSqlDatabase db, bool postgres, bool mysql = false)
{
    QString error;
    ASSERT_TRUE(EsquemaSql::EjecutarCarpeta(db, kCarpetaDb, &error)) << error.toStdString();
    QSqlQuery q(db);
    // WHERE 1=2 selects no row, so the query fails when the table can't be read and never because
    // of its contents. EXPECT lets the loop go on and name each missing table.
    for (const char* t : {"TABLAS", "TABLASI09", "AUDITA", "CONTROL", "MENSAJES", "MENSAJESPARA",
                          "CTAPRO", "CTAPROCOMP", "CTACLI", "CTACLICOMP", "PDCABEZA", "ITCABEZA",
                          "ITITEMS", "CTAPROTASAS"})
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(QLatin1String(t)))) << t;

    // Neither insert gives SECUENCIA, so the engine has to number the rows 1 and 2. That holds
    // only on a database where AUDITA has had no rows before. Row B falls exactly at midnight for
    // the date check further down.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO AUDITA (USUARIO,FECHA,MENU) VALUES ('A','2024-01-05 10:20:30','LG')")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO AUDITA (USUARIO,FECHA,MENU) VALUES ('B','2024-01-06 00:00:00','LG')")));
    // CURRVAL answers for the current session and fails before the sequence has been used in it,
    // so this has to come after the inserts, on the same connection.
    if (postgres) {
        // The connection asks the sequence named table + "_" + column.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT CURRVAL('AUDITA_SECUENCIA') AS ULTIMOID")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
    }
    if (mysql) {
        // LAST_INSERT_ID gives the key of this connection's latest insert, so it is read before
        // rows C and D are added.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT LAST_INSERT_ID() AS ULTIMOID")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
        // dates before 1970 and after 2038 are kept
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO AUDITA (USUARIO,FECHA) VALUES ('C','1900-01-01 00:00:00')")));
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO AUDITA (USUARIO,FECHA) VALUES ('D','2099-12-31 00:00:00')")));
        // Row D, dated 2099, would pass the date filter below and break the check that one row is
        // found.
        EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM AUDITA WHERE USUARIO IN ('C','D')")));
    }
    // The lower bound equals row B's date to the second, so >= must include midnight itself; row
    // A, of the day before, stays out. One row comes back, with key 2.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SECUENCIA FROM AUDITA WHERE FECHA >= '2024-01-06 00:00:00' ORDER BY SECUENCIA")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_FALSE(q.next());

    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA01,NUME10) VALUES ('SI00100','Empresa','x',1.5)")));
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE) VALUES ('SI00100')"))) << "CLAVE is unique";
}

TEST(EsquemaSql, ConstruyeLaBaseSqlite)
{
    QTemporaryDir dir;
    const QString nombre = QStringLiteral("esquema_sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(dir.filePath(QStringLiteral("base.db")));
        ASSERT_TRUE(db.open());
        ComprobarBase(db, false);
        db.close();
    }
    // removeDatabase expects no QSqlDatabase copy of the connection to be alive; the inner braces
    // end db's life before this call. The other tests follow the same pattern.
    QSqlDatabase::removeDatabase(nombre);
}

// Tables written apart from the main work live, on SQLite, in a file of
// their own beside the main one; a database in memory keeps them itself.
TEST(EsquemaSql, TablasAparteEnSuPropioArchivo)
{
    const QString script = kCarpetaDb + QStringLiteral("/12_einvoice.sql");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(EsquemaSql::NombreAparte(QString::fromUtf8(f.readAll())), QStringLiteral("AFIPWS"));
    EXPECT_EQ(EsquemaSql::NombreAparte(QStringLiteral("-- --@aparte X\nCREATE TABLE T (A INTEGER);")), QString());
    EXPECT_EQ(EsquemaSql::ArchivoAparte(QStringLiteral("/x/y/gestion.db"), QStringLiteral("AFIPWS")),
              QStringLiteral("/x/y/gestion.afipws.db"));
    QTemporaryDir dir;
    // sqlite_master without a schema name lists the main database, so a table kept in the separate
    // file counts 0 here. A query with no result gives -1, which can't pass for a count.
    auto cuenta = [](QSqlDatabase db, const QString& tabla) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='") + tabla + QLatin1Char('\''));
        return q.next() ? q.value(0).toInt() : -1;
    };
    for (const QString& archivo : {dir.filePath(QStringLiteral("base.db")), QStringLiteral(":memory:")}) {
        SCOPED_TRACE(archivo.toStdString());
        const QString nombre = QStringLiteral("esquema_aparte");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            db.setDatabaseName(archivo);
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(EsquemaSql::EjecutarArchivo(db, script, &error)) << error.toStdString();
            const bool enMemoria = archivo == QLatin1String(":memory:");
            EXPECT_EQ(cuenta(db, QStringLiteral("AFIPWSFE")), enMemoria ? 1 : 0);
            if (!enMemoria) {
                const QString aparte = dir.filePath(QStringLiteral("base.afipws.db"));
                EXPECT_EQ(EsquemaSql::ArchivosAparte(archivo, kCarpetaDb), QStringList{aparte});
                QSqlQuery q(db);
                // SQLite refuses to attach a second database under a name in use, so this also
                // shows that running the script left no AFIPWS attached to the connection.
                ASSERT_TRUE(q.exec(QStringLiteral("ATTACH DATABASE '") + aparte + QStringLiteral("' AS AFIPWS")));
                // The main file has no AFIPWSFE, so the bare name resolves to the attached one;
                // the SELECT with the AFIPWS prefix then confirms where the row went.
                EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO AFIPWSFE (MODO) VALUES ('P')")));
                EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID FROM AFIPWS.AFIPWSFE")) && q.next());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre);
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":memory:.afipws.db")));
}

TEST(EsquemaSql, ConstruyeLaBasePostgres)
{
    RIVI_REQUIERE_POSTGRES();
    // ComprobarBase counts on keys starting at 1, so it has to be given a database with no earlier
    // rows in AUDITA.
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("esquema"));
    ASSERT_FALSE(base.isEmpty());
    const QString nombre = QStringLiteral("esquema_pg");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
        db.setHostName(Soporte::ValorPostgres(QStringLiteral("host")));
        db.setPort(Soporte::ValorPostgres(QStringLiteral("port")).toInt());
        db.setUserName(Soporte::ValorPostgres(QStringLiteral("user")));
        db.setDatabaseName(base);
        ASSERT_TRUE(db.open());
        ComprobarBase(db, true);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

TEST(EsquemaSql, ConstruyeLaBaseMysql)
{
    RIVI_REQUIERE_MYSQL();
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("esquema"));
    ASSERT_FALSE(base.isEmpty());
    const QString nombre = QStringLiteral("esquema_my");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nombre);
        db.setHostName(Soporte::ValorMysql(QStringLiteral("host")));
        db.setPort(Soporte::ValorMysql(QStringLiteral("port")).toInt());
        db.setUserName(Soporte::ValorMysql(QStringLiteral("user")));
        db.setPassword(Soporte::ValorMysql(QStringLiteral("password")));
        db.setDatabaseName(base);
        ASSERT_TRUE(db.open());
        // The engine's name must be the very word that Sentencias compares with the --@mysql
        // marks.
        EXPECT_EQ(EsquemaSql::MotorDe(db), QStringLiteral("mysql"));
        ComprobarBase(db, false, true);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

} // namespace
