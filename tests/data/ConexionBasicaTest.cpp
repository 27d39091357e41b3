// Opening, statements, recordsets and transactions of the connection on
// SQLite, PostgreSQL and MariaDB.
#include "data/Conexiones.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/clsConexion.h"
#include "support/ConexionPrueba.h"
#include "support/Soporte.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <vector>

namespace {

// Runs one set of checks on clsConexion over SQLite, PostgreSQL and MariaDB. The fixture has an
// opener for each engine and two shared scripts, Recorrido for statements and recordsets and
// Transacciones for nested work, which take an already open connection. A server test first
// creates its own database, stops if the returned name is empty, and only then opens it and hands
// it to a script. The scripts create CLIENTES or T themselves, so they need a database without
// those tables. Message boxes are not shown to anyone: they collect in ui().cajas, where the tests
// count and read them.
class ConexionBasica : public Soporte::PruebaConUi {
protected:
    // A connection on a fresh SQLite file with one table.
    std::unique_ptr<clsConexion> AbrirSqlite()
    {
        auto con = std::make_unique<clsConexion>();
        Soporte::ApuntaSqlite(*con, Carpeta() + QStringLiteral("base.db"));
        con->SetDirectorioEmpresa(Carpeta());
        // EXPECT, not ASSERT, because ASSERT can't be used in a function that returns a value. A
        // connection that failed to open is still returned, and the first ASSERT of the script
        // then stops the work.
        EXPECT_TRUE(con->OpenDB(QStringLiteral("Prueba")));
        return con;
    }

    // The database named in base must exist already. The date format and its quote are set before
    // opening, ahead of the scripts that join con.Fecha(...) straight into their SQL text.
    std::unique_ptr<clsConexion> AbrirPostgres(const QString& base)
    {
        auto con = std::make_unique<clsConexion>();
        Soporte::ApuntaPostgres(*con, base);
        con->SetVersionBaseDeDatos(QStringLiteral("15"));
        con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        con->SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con->OpenDB(QStringLiteral("Prueba")));
        return con;
    }

    // Same steps as the PostgreSQL opener, except that no server version is given.
    std::unique_ptr<clsConexion> AbrirMysql(const QString& base)
    {
        auto con = std::make_unique<clsConexion>();
        Soporte::ApuntaMysql(*con, base);
        con->SetFormatoFecha(QStringLiteral("YYYY-MM-DD"));
        con->SetEntrecomilladorFecha(QStringLiteral("'"));
        con->SetDirectorioEmpresa(Carpeta());
        EXPECT_TRUE(con->OpenDB(QStringLiteral("Prueba")));
        return con;
    }

    // The steps build on each other's rows, so their order matters. It ends with 0001 named
    // 'Otro', 0002 named 'Pérez' and a new 0003, and RecorridoMysql goes on using row 0001
    // afterwards. A failed ASSERT leaves only this method, not the test that called it.
    void Recorrido(clsConexion& con)
    {
        ASSERT_TRUE(con.Execute(QStringLiteral("CREATE TABLE CLIENTES (NUMERO VARCHAR(10) PRIMARY KEY, NOMBRE VARCHAR(40), "
                                               "SALDO NUMERIC(15,2), FECALTA DATE)")));
        // Starts at -1 so that a count which Execute never wrote can't be taken for a real one.
        qint32 n = -1;
        // The apostrophe in O'Neill would close a plain literal early, so the name goes through
        // Comillas. Reading it back further down proves that the quoting changed nothing in the
        // stored value.
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO,NOMBRE,SALDO,FECALTA) VALUES ('0001',") +
                                    con.Comillas(QStringLiteral("O'Neill")) + QStringLiteral(",12.5,") +
                                    con.Fecha(QDateTime(QDate(2024, 3, 15), QTime())) + QStringLiteral(")"),
                                QString(), &n));
        EXPECT_EQ(n, 1);
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO,NOMBRE) VALUES ('0002',NULL)")));
        // SQLite has no date type of its own and keeps what was written, time included. A DATE
        // column on PostgreSQL or MariaDB drops the time, so the check would fail there.
        if (con.Driver() == QLatin1String("QSQLITE")) {
            // a date column written with a time keeps it when read
            ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO CLIENTES (NUMERO,FECALTA) VALUES ('0009',") +
                                    con.FechaHora(QDateTime(QDate(2024, 3, 15), QTime(10, 1, 2))) + QStringLiteral(")")));
            Recordset r;
            ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT FECALTA FROM CLIENTES WHERE NUMERO='0009'"), r, 3, 2));
            EXPECT_EQ(r.Field(QStringLiteral("FECALTA")).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 1, 2)));
            // The extra row has to go, because the checks below count exactly two rows on every
            // engine.
            ASSERT_TRUE(con.Execute(QStringLiteral("DELETE FROM CLIENTES WHERE NUMERO='0009'")));
        }

        Recordset rs;
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUMERO, NOMBRE AS NOM, SALDO, FECALTA FROM CLIENTES ORDER BY NUMERO"),
                                      rs, 3, 2));
        EXPECT_FALSE(con.ErrorLevantado());
        EXPECT_EQ(con.RecordsetRecordCount(rs), 2);
        // The column is asked for by its alias and in lower case: names must match whatever their
        // case, since PostgreSQL folds unquoted names to lower case and the other engines keep
        // them as typed.
        EXPECT_EQ(rs.Texto(QStringLiteral("nom")), QStringLiteral("O'Neill"));
        EXPECT_DOUBLE_EQ(rs.Numero(QStringLiteral("SALDO")), 12.5);
        EXPECT_EQ(rs.Field(QStringLiteral("FECALTA")).toDate(), QDate(2024, 3, 15));
        rs.MoveNext();
        EXPECT_FALSE(rs.Eof());
        // A database NULL has to come back as an invalid variant, not as a null one that still
        // carries a type, so both states are checked.
        EXPECT_TRUE(rs.Field(QStringLiteral("NOM")).isNull());
        EXPECT_FALSE(rs.Field(QStringLiteral("NOM")).isValid());
        rs.MoveNext();
        EXPECT_TRUE(rs.Eof());

        // No rows: false, no error, an open empty recordset.
        EXPECT_FALSE(con.OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES WHERE NUMERO='X'"), rs, 3, 2));
        EXPECT_FALSE(con.ErrorLevantado());
        EXPECT_TRUE(rs.IsOpen());
        // With no rows the recordset stands at both ends at once, which is how a caller tells it
        // from one that has merely been read to its end.
        EXPECT_TRUE(rs.Eof() && rs.Bof());

        // Forward-only streams.
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT NUMERO FROM CLIENTES ORDER BY NUMERO"), rs, 0, 2));
        // A stream doesn't know its length in advance and answers -1, and it can't step back. The
        // connection's own RecordsetRecordCount still finds 2, and must do so without moving the
        // stream, which is why NUMERO is read again after it.
        EXPECT_EQ(rs.RecordCount(), -1);
        EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), QStringLiteral("0001"));
        EXPECT_FALSE(rs.MovePrevious());
        EXPECT_EQ(con.RecordsetRecordCount(rs), 2);
        EXPECT_EQ(rs.Texto(QStringLiteral("NUMERO")), QStringLiteral("0001"));

        // Edit and add through the recordset.
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES WHERE NUMERO='0002'"), rs, 1, 2));
        rs.SetField(QStringLiteral("NOMBRE"), QStringLiteral("Pérez"));
        EXPECT_TRUE(con.UpdateRecordset(rs));
        // The same recordset, opened on row 0002 alone, also takes a new row. Only NUMERO and
        // FECALTA are set, so the insert has to manage with the other columns left out.
        rs.AddNew();
        rs.SetField(QStringLiteral("NUMERO"), QStringLiteral("0003"));
        rs.SetField(QStringLiteral("FECALTA"), QDate(2025, 1, 2));
        EXPECT_TRUE(con.UpdateRecordset(rs));
        // A second recordset reads the rows again from the database; looking at rs would only show
        // the values just set in it.
        Recordset rs2;
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES WHERE NUMERO IN ('0002','0003') ORDER BY NUMERO"),
                                      rs2, 3, 2));
        EXPECT_EQ(rs2.Texto(QStringLiteral("NOMBRE")), QStringLiteral("Pérez"));
        rs2.MoveNext();
        EXPECT_EQ(rs2.Field(QStringLiteral("FECALTA")).toDate(), QDate(2025, 1, 2));

        // A concurrent change is detected and kept without a box.
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT * FROM CLIENTES WHERE NUMERO='0001'"), rs, 1, 2));
        // The direct UPDATE runs after rs has read the row, so rs still holds 'O'Neill' while the
        // table says 'Otro'. UpdateRecordset must notice the difference and refuse to write 'Mío'
        // over it.
        ASSERT_TRUE(con.Execute(QStringLiteral("UPDATE CLIENTES SET NOMBRE='Otro' WHERE NUMERO='0001'")));
        // Taken before the refused update, so that the last check compares against the boxes
        // already there and not against zero.
        const auto cajas = ui().cajas.size();
        rs.SetField(QStringLiteral("NOMBRE"), QStringLiteral("Mío"));
        EXPECT_FALSE(con.UpdateRecordset(rs));
        EXPECT_TRUE(con.ErrorLevantado());
        EXPECT_EQ(con.ErrNumber(), -2147217864);
        EXPECT_EQ(ui().cajas.size(), cajas);
    }

    // Transaction takes 0 to begin, 1 to commit and 2 to roll back. Each block leaves its rows in
    // T for the next one, so the expected lists only hold when the blocks run in this order.
    void Transacciones(clsConexion& con)
    {
        // Created before any transaction begins: MariaDB commits implicitly on a CREATE TABLE,
        // which would end the transaction under test.
        ASSERT_TRUE(con.Execute(QStringLiteral("CREATE TABLE T (A INTEGER)")));
        // begin inside begin joins; the outermost commit ends it
        EXPECT_TRUE(con.Transaction(0));
        EXPECT_TRUE(con.Transaction(0));
        EXPECT_TRUE(con.TransaccionEnCurso());
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO T VALUES (1)")));
        // Two begins need two commits: after this one the work is still open, and only the next
        // one closes it.
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_TRUE(con.TransaccionEnCurso());
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_FALSE(con.TransaccionEnCurso());
        EXPECT_TRUE(con.Transaction(1));   // nothing open: nothing happens
        // A roll back with nothing open also answers true and leaves the committed row 1 alone.
        EXPECT_TRUE(con.Transaction(2));
        // roll back drops the work
        EXPECT_TRUE(con.Transaction(0));
        ASSERT_TRUE(con.Execute(QStringLiteral("INSERT INTO T VALUES (2)")));
        EXPECT_TRUE(con.Transaction(2));
        EXPECT_TRUE(con.HayRegistros(QStringLiteral("T")));
        Recordset rs;
        ASSERT_TRUE(con.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM T"), rs, 3, 2));
        // Row 1 was committed and row 2 rolled back, so one row is left.
        EXPECT_EQ(rs.Numero(QStringLiteral("N")), 1);
        // transactions off: nothing begins
        con.SetTransacciones(false);
        // The begin answers true even though nothing opens, so callers can keep their begin and
        // commit calls with transactions switched off.
        EXPECT_TRUE(con.Transaction(0));
        EXPECT_FALSE(con.TransaccionEnCurso());
        con.SetTransacciones(true);
        // a failed statement inside a transaction leaves it usable
        EXPECT_TRUE(con.Transaction(0));
        // PostgreSQL refuses every further statement of a transaction once one has failed, until
        // it goes back to a save point. That the next insert works and commits shows that the
        // connection did so.
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO NOEXISTE VALUES (1)")));
        EXPECT_TRUE(con.Execute(QStringLiteral("INSERT INTO T VALUES (3)")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_EQ(Valores(con), (std::vector<int>{1, 3}));
        // and undoes that statement alone, wherever it falls: after good ones,
        // twice in a row, a text that does not parse, a statement ending in a comment
        EXPECT_TRUE(con.Transaction(0));
        // The trailing comment would swallow anything added after it on the same line, so whatever
        // the connection sends along with the statement must not be lost in it.
        EXPECT_TRUE(con.Execute(QStringLiteral("INSERT INTO T VALUES (4) -- el cuarto")));
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO NOEXISTE VALUES (1)")));
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO T VALUES ('x'")));
        // A closing semicolon is part of the text here, another ending that the save point
        // handling has to cope with.
        EXPECT_TRUE(con.Execute(QStringLiteral("INSERT INTO T VALUES (5);")));
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO NOEXISTE VALUES (2)")));
        // Both good inserts must have survived the failures around them: 4 becomes 14 and 5
        // becomes 15, while 1 and 3 lie below the limit and stay.
        EXPECT_TRUE(con.Execute(QStringLiteral("UPDATE T SET A = A + 10 WHERE A >= 4")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_EQ(Valores(con), (std::vector<int>{1, 3, 14, 15}));
        // a rolled-back transaction leaves the next one its own save point
        EXPECT_TRUE(con.Transaction(0));
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO NOEXISTE VALUES (3)")));
        // Rolls back after a failure, so the next transaction starts right behind one that had
        // already used a save point. Its own failed insert must not undo the DELETE that follows,
        // which leaves 3, 14 and 15.
        EXPECT_TRUE(con.Transaction(2));
        EXPECT_TRUE(con.Transaction(0));
        EXPECT_FALSE(con.Execute(QStringLiteral("INSERT INTO NOEXISTE VALUES (4)")));
        EXPECT_TRUE(con.Execute(QStringLiteral("DELETE FROM T WHERE A = 1")));
        EXPECT_TRUE(con.Transaction(1));
        EXPECT_EQ(Valores(con), (std::vector<int>{3, 14, 15}));
    }

    // Returns the values of T in ascending order, so a whole table can be compared with one list.
    // OpenRecordset answers false both for an error and for no rows, so both give an empty list,
    // and an error shows up as a mismatch in the caller.
    static std::vector<int> Valores(clsConexion& con)
    {
        Recordset rs;
        std::vector<int> valores;
        if (!con.OpenRecordset(QStringLiteral("SELECT A FROM T ORDER BY A"), rs, 3, 2)) return valores;
        for (; !rs.Eof(); rs.MoveNext()) valores.push_back(int(rs.Numero(QStringLiteral("A"))));
        return valores;
    }
};

TEST_F(ConexionBasica, RecorridoSqlite)
{
    auto con = AbrirSqlite();
    Recorrido(*con);
}

TEST_F(ConexionBasica, RecorridoPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("conexion"));
    // Without a name there is no database to open, so the test stops here instead of failing later
    // in the script.
    ASSERT_FALSE(base.isEmpty());
    auto con = AbrirPostgres(base);
    Recorrido(*con);
}

TEST_F(ConexionBasica, PreguntasAlServidorPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("conexion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = AbrirPostgres(base);
    // Allows the two clocks to differ by about two minutes either way: for a test run at 12:00:00
    // the server's time must fall between 11:58:00 and 12:02:00.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-120);
    const QDateTime f = con->FechayHoraDelServidor();
    EXPECT_GT(f, antes);
    EXPECT_LT(f, antes.addSecs(240));
    QStringList bases;
    EXPECT_TRUE(con->BasesDeDatos(bases));
    EXPECT_TRUE(bases.contains(base));
    // The list ends with an empty entry after the real names, which anyone walking through it has
    // to expect.
    EXPECT_TRUE(bases.last().isEmpty());
    EXPECT_GT(con->BaseDeDatosSize(), 0);
    // the sequence of a generated key is named table + "_" + column
    ASSERT_TRUE(con->Execute(QStringLiteral("CREATE SEQUENCE CLIENTES_ID")));
    ASSERT_TRUE(con->Execute(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER DEFAULT nextval('CLIENTES_ID') PRIMARY KEY, "
                                            "NOMBRE VARCHAR(10))")));
    // The two pieces for the generated key are joined directly to NOMBRE and to 'A', so each must
    // bring its own comma or be empty. The same call pattern serves the MariaDB test.
    ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO CLIENTES (") + con->AutonumericoInsert(QStringLiteral("ID")) +
                             QStringLiteral("NOMBRE) VALUES (") +
                             con->AutonumericoValue(QStringLiteral("CLIENTES"), QStringLiteral("ID")) +
                             QStringLiteral("'A')")));
    // The sequence is new and starts at 1, so the first row gets 1.
    EXPECT_EQ(con->AutonumericoInsertado(QStringLiteral("CLIENTES"), QStringLiteral("ID")), 1);
    // Tables and columns are found whatever the case of the name asked for, while Tablas gives the
    // name as PostgreSQL stores it, in lower case.
    EXPECT_TRUE(con->ExisteTabla(QStringLiteral("Clientes")));
    EXPECT_TRUE(con->ExisteCampo(QStringLiteral("CLIENTES"), QStringLiteral("nombre")));
    EXPECT_TRUE(con->HayRegistros(QStringLiteral("CLIENTES")));
    EXPECT_TRUE(con->Tablas().contains(QStringLiteral("clientes")));

    // The server without a database, to list its databases.
    clsConexion servidor;
    servidor.SetTipoDeBase(QStringLiteral("POSTGRESQL"));
    servidor.SetDataSource(con->DataSource());
    servidor.SetUserID(con->UserID());
    // The empty name and the true argument open the server with no database chosen; the data
    // source and user come from the connection that already works.
    ASSERT_TRUE(servidor.OpenDB(QString(), true));
    EXPECT_TRUE(servidor.BasesDeDatos(bases));
    EXPECT_TRUE(bases.contains(base));
    EXPECT_FALSE(servidor.ConnectionStringADO().isEmpty());
    servidor.CloseDB();
    EXPECT_TRUE(servidor.ConnectionStringADO().isEmpty());
    // Closing twice must do no harm: the state stays 0 and, as the last check shows, no box
    // appears.
    servidor.CloseDB();
    EXPECT_EQ(servidor.State(), 0);
    EXPECT_TRUE(ui().cajas.empty());
}

// The backslash is doubled only when the server reads it as an escape, as it
// says on opening; the settings' version (empty or old) does not decide.
TEST_F(ConexionBasica, BarrasInvertidasSegunElServidorPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    namespace CI = ConstantesInicio;
    // The final backslash is the hard case: where the server reads it as an escape, a single one
    // would swallow the closing quote. With the setting on, the literal carries the three
    // backslashes as they are; with it off, it needs six.
    const QString texto = QStringLiteral("C:\\Datos\\Año\\");
    for (const bool estandar : {true, false}) {
        SCOPED_TRACE(estandar ? "standard_conforming_strings on" : "off");
        const QString base = Soporte::CrearBasePostgres(QStringLiteral("barras"));
        ASSERT_FALSE(base.isEmpty());
        if (!estandar) {
            // A database-level setting only reaches sessions started after it, so it is changed
            // through an earlier connection, which is gone by the end of this block, before the
            // tested ones open.
            auto previa = AbrirPostgres(base);
            ASSERT_TRUE(previa->Execute(QStringLiteral("ALTER DATABASE ") + base +
                                        QStringLiteral(" SET standard_conforming_strings TO off")));
            // With standard strings off, PostgreSQL warns about each backslash in a plain literal;
            // this keeps those warnings out.
            ASSERT_TRUE(previa->Execute(QStringLiteral("ALTER DATABASE ") + base +
                                        QStringLiteral(" SET escape_string_warning TO off")));
        }
        for (const char* version : {"", "8.4", "15"}) {
            // Held by a shared pointer because the global management connection below has to share
            // it.
            auto con = std::make_shared<clsConexion>();
            Soporte::ApuntaPostgres(*con, base);
            con->SetVersionBaseDeDatos(QString::fromLatin1(version));
            con->SetDirectorioEmpresa(Carpeta());
            ASSERT_TRUE(con->OpenDB());
            // The value is optional, so its presence is asserted before it is read.
            ASSERT_TRUE(con->CadenasEstandar().has_value());
            EXPECT_EQ(*con->CadenasEstandar(), estandar);
            ASSERT_TRUE(con->Execute(QStringLiteral("CREATE TABLE T (A VARCHAR(40))")));
            ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO T VALUES (") + con->Comillas(texto) + QLatin1Char(')')));
            // the program-wide routine asks the management connection
            CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
            CI::VersionBaseDatos = QString::fromLatin1(version);
            CI::ConexionGestion = con;
            ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO T VALUES (") + RutinasBaseDatos::Comillas(texto) +
                                     QLatin1Char(')')));
            // Releases the global's share, so this connection doesn't outlive its turn in the
            // loop.
            CI::ConexionGestion.reset();
            Recordset rs;
            ASSERT_TRUE(con->OpenRecordset(QStringLiteral("SELECT A FROM T"), rs, 3, 2));
            // One row comes from the connection's own Comillas and one from the program-wide
            // routine, and both must read back equal to the original text.
            EXPECT_EQ(rs.RecordCount(), 2);
            for (; !rs.Eof(); rs.MoveNext()) EXPECT_EQ(rs.Texto(QStringLiteral("A")), texto) << version;
            // The three versions share one database, and the next turn creates T again.
            ASSERT_TRUE(con->Execute(QStringLiteral("DROP TABLE T")));
        }
    }
    // The globals outlive the test, so they are put back before another one reads them.
    CI::RestableceGlobales();
}

TEST_F(ConexionBasica, RecorridoMysql)
{
    RIVI_REQUIERE_MYSQL();
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("conexion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = AbrirMysql(base);
    Recorrido(*con);
    // a row written with the values it already holds still counts as found
    qint32 n = -1;
    // MariaDB by default reports the rows changed, which would be 0 here. The connection has to
    // count the rows matched, or a caller would take an unchanged row for a missing one.
    ASSERT_TRUE(con->Execute(QStringLiteral("UPDATE CLIENTES SET NOMBRE=NOMBRE WHERE NUMERO='0001'"), QString(), &n));
    EXPECT_EQ(n, 1);
}

TEST_F(ConexionBasica, PreguntasAlServidorMysql)
{
    RIVI_REQUIERE_MYSQL();
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("conexion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = AbrirMysql(base);
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-120);
    const QDateTime f = con->FechayHoraDelServidor();
    EXPECT_GT(f, antes);
    EXPECT_LT(f, antes.addSecs(240));
    QStringList bases;
    EXPECT_TRUE(con->BasesDeDatos(bases));
    EXPECT_TRUE(bases.contains(base));
    EXPECT_TRUE(bases.last().isEmpty());
    ASSERT_TRUE(con->Execute(QStringLiteral("CREATE TABLE CLIENTES (ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                            "NOMBRE VARCHAR(10))")));
    // Asked only once a table exists: a new MariaDB database starts with none, while PostgreSQL's
    // already has its system catalogues.
    EXPECT_GT(con->BaseDeDatosSize(), 0);
    for (const char* nombre : {"A", "B"})
        ASSERT_TRUE(con->Execute(QStringLiteral("INSERT INTO CLIENTES (") + con->AutonumericoInsert(QStringLiteral("ID")) +
                                 QStringLiteral("NOMBRE) VALUES (") +
                                 con->AutonumericoValue(QStringLiteral("CLIENTES"), QStringLiteral("ID")) +
                                 con->Comillas(QString::fromLatin1(nombre)) + QStringLiteral(")")));
    // Rows A and B get 1 and 2, so the answer must be the latest key and not the first.
    EXPECT_EQ(con->AutonumericoInsertado(QStringLiteral("CLIENTES"), QStringLiteral("ID")), 2);
    EXPECT_TRUE(con->ExisteTabla(QStringLiteral("CLIENTES")));
    EXPECT_TRUE(con->ExisteCampo(QStringLiteral("CLIENTES"), QStringLiteral("nombre")));
    EXPECT_TRUE(con->HayRegistros(QStringLiteral("CLIENTES")));
    // The name comes back in capitals as it was created, where PostgreSQL gives it in lower case.
    EXPECT_TRUE(con->Tablas().contains(QStringLiteral("CLIENTES")));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(ConexionBasica, TransaccionesMysql)
{
    RIVI_REQUIERE_MYSQL();
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("conexion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = AbrirMysql(base);
    // The script makes statements fail on purpose, so it starts with no prepared answers waiting
    // for a box.
    ui().respuestas.clear();
    Transacciones(*con);
}

TEST_F(ConexionBasica, ClaveNoSeMuestraEnLaCadena)
{
    RIVI_REQUIERE_POSTGRES();
    clsConexion c;
    c.SetTipoDeBase(QStringLiteral("POSTGRESQL"));
    c.SetDataSource(Soporte::ValorPostgres(QStringLiteral("host")) + QLatin1Char(':') +
                    Soporte::ValorPostgres(QStringLiteral("port")));
    c.SetUserID(QStringLiteral("nadie_conocido"));
    c.SetPassword(QStringLiteral("clave-secreta"));
    // This database exists on an ordinary PostgreSQL server, which leaves the unknown user as the
    // reason for the refusal.
    c.SetInitialCatalog(QStringLiteral("postgres"));
    // Set before OpenDB, so that the failed opening is written to the log that is searched next.
    c.SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
    EXPECT_FALSE(c.OpenDB());
    const QByteArray log = Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12.log"));
    // An empty log would pass the search below without proving anything.
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains("clave-secreta"));
    for (const auto& caja : ui().cajas) EXPECT_FALSE(caja.texto.contains(QStringLiteral("clave-secreta")));
}

TEST_F(ConexionBasica, TransaccionesSqlite)
{
    auto con = AbrirSqlite();
    Transacciones(*con);
}

TEST_F(ConexionBasica, TransaccionesPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("conexion"));
    ASSERT_FALSE(base.isEmpty());
    auto con = AbrirPostgres(base);
    ui().respuestas.clear();
    Transacciones(*con);
}

TEST_F(ConexionBasica, ArchivoInexistenteNoSeCrea)
{
    clsConexion con;
    con.SetTipoDeBase(QStringLiteral("ACCESS"));
    con.SetDirectorioEmpresa(Carpeta());
    // No data source has been given yet, so the opening fails, and with no connection name set the
    // box title has nothing after "Base de Datos".
    EXPECT_FALSE(con.OpenDB());
    EXPECT_TRUE(con.ErrorLevantado());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abriendo Base de Datos"));
    con.SetNombre(QStringLiteral("Gestión"));
    con.SetDataSource(Carpeta() + QStringLiteral("falta.db"));
    EXPECT_FALSE(con.OpenDB());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abriendo Base de Datos: Gestión"));
    // Opening a missing file with SQLite creates it by default, so a failed return alone isn't
    // enough: the file must not have appeared on disk either.
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("falta.db")));
    EXPECT_EQ(con.State(), 0);
}

} // namespace
