// Fund accounts, entry numbers and the on-line posting into the accounting
// tables, on SQLite and PostgreSQL.
#include "BaseContable.h"

#include "accounting/ClsPlanctas.h"
#include "accounting/RutinasQuimelContable.h"
#include "accounting/RutinasQuimelOnLine.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/QuickPak.h"

using namespace PruebasContables;
using namespace RutinasQuimel;
using namespace ConstantesInicio;
using Types::ParametrosEmpresa;

namespace {

// A date literal as the system writes it.
QString F(int a, int m, int d) { return RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(a, m, d)))); }

// Reads the tables back as text after each posting: Filas gives one string per row, with the
// columns joined by bars and NULL spelled out, so an expected string depends on the column order
// of the SELECT.
class Posteo : public ContableParam {
protected:
    // Ordered by date and entry number, so that a list of several headers can be compared as a
    // whole.
    QStringList Cabeceras(const QString& tabla = QStringLiteral("ASIENTOC"))
    {
        return Filas(QStringLiteral("SELECT ASIENTO, CODIGO, NUMERO, NROREAL, TEXTO, ORIGEN, USUARIO, USRORIG FROM ") + tabla
                     + QStringLiteral(" ORDER BY FECHA, ASIENTO"));
    }
    QStringList Lineas(const QString& tabla = QStringLiteral("ASIENTOI"))
    {
        // IMPLOCAL and IMPEXTR hold plain amounts, with the side in DH. IMPSLOCAL and IMPSEXTR
        // repeat them with a sign, minus for H: a credit of 99.5 reads back as 99.5 and -99.5.
        return Filas(QStringLiteral("SELECT ASIENTO, RNG, CUENTA, CCOSTO, DH, IMPLOCAL, IMPEXTR, IMPSLOCAL, IMPSEXTR, CONCEPTO FROM ")
                     + tabla + QStringLiteral(" ORDER BY FECHA, ASIENTO, RNG"));
    }
    bool Postea(CabeceraAsiento c, RenglonesAsiento r) { return GeneraAsientoOnLine(c, r); }
    // An entry of two lines, balanced, for the voucher number.
    bool Nueva(const QString& numero = QStringLiteral("00000001"), double importe = 100)
    {
        CabeceraAsiento c = Cabecera(QStringLiteral("I"), numero);
        // Size 3 for two lines: element 0 is not an input line, because the posting uses it for
        // the balancing line. Real lines start at 1.
        RenglonesAsiento r(3);
        r[1] = Renglon(QStringLiteral("1.1.01"), QStringLiteral("D"), importe, 0);
        r[2] = Renglon(QStringLiteral("2.1.01"), QStringLiteral("H"), importe, 0);
        // The header got the number as an argument; the lines get it here, element 0 included, so
        // that header and lines name the same voucher.
        for (auto& l : r) l.NUMERO = numero;
        return GeneraAsientoOnLine(c, r);
    }
};

} // namespace

// Sequence adds one to the digits at the end of the text, in place, and returns False when it
// can't.
TEST(Sequence, NextNumberKeepsTheLength)
{
    struct Caso { const char* antes; const char* despues; bool ok; };
    // A carry stays within the digits: PR0099 becomes PR0100. PR9999 has no room left and PRABCD
    // has no digits, so both return False and keep their text.
    for (const Caso& c : {Caso{"000000", "000001", true}, Caso{"PR0012", "PR0013", true}, Caso{"PR0099", "PR0100", true},
                          Caso{"0009", "0010", true}, Caso{"PR9999", "PR9999", false}, Caso{"PRABCD", "PRABCD", false}}) {
        QString t = QString::fromLatin1(c.antes);
        EXPECT_EQ(QuickPak::Sequence(t), c.ok) << c.antes;
        EXPECT_EQ(t, QString::fromLatin1(c.despues));
    }
}

// One fund account goes through insert, update, reading, balance, renumbering and deletion. The
// steps depend on each other: each works on the row the earlier ones left, so they can't be
// reordered freely.
TEST_P(Posteo, FundAccountRecord)
{
    ClsPlanctas p;
    p.ConexionActiva(ConexionGestion);
    p.NroCuenta(QStringLiteral("CAJA01"));
    p.NOMCUENTA(QStringLiteral("Caja principal"));
    p.CTCONTABLE(QStringLiteral("1.1.01"));
    p.EQUIVALENC(QStringLiteral("EQ1"));
    // These two values are set only to see them discarded: an insert blanks the modification date
    // and user in the object and stores NULL in the row.
    p.FECMODI(46000);
    p.USRMODI(QStringLiteral("X"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    EXPECT_EQ(p.FECMODI(), 0.0);
    EXPECT_TRUE(p.USRMODI().isEmpty());
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROCUENTA, NOMCUENTA, USUARIO, FECMODI, USRMODI FROM PLANCTAS")),
              QStringList{QStringLiteral("CAJA01|Caja principal|") + p.Usuario() + QStringLiteral("|NULL|NULL")});
    EXPECT_TRUE(p.Grabar(QStringLiteral("U")));   // nothing changed: nothing sent
    // A sent update would stamp USRMODI, as the next save does. Finding it still NULL shows that
    // saving an unchanged record wrote nothing.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PLANCTAS WHERE USRMODI IS NULL")).toInt(), 1);
    p.NOMCUENTA(QStringLiteral("Caja central"));
    // The differences are asked for before the save, while the object holds a change the row
    // doesn't have yet. The text gives field, old value and new value.
    EXPECT_EQ(p.Diferencias(), QStringLiteral("NOMCUENTA = Caja principal - Caja central"));
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NOMCUENTA, USRMODI FROM PLANCTAS")), QStringList{QStringLiteral("Caja central|") + p.Usuario()});

    ClsPlanctas q;
    q.ConexionActiva(ConexionGestion);
    // A leading = makes the key an equivalence: EQ1 is looked up in EQUIVALENC, and the object
    // ends up with the real number, CAJA01.
    EXPECT_TRUE(q.Leer(QStringLiteral("=EQ1")));
    EXPECT_EQ(q.NroCuenta(), QStringLiteral("CAJA01"));
    EXPECT_GT(q.FECALTA(), 0.0);
    EXPECT_FALSE(q.Leer(QStringLiteral("=   ")));   // a blank equivalence reads by number
    EXPECT_EQ(q.NroCuenta(), QStringLiteral("CAJA01"));   // not found: untouched
    // The second argument asks for a message. The last one shown is then checked by text and by
    // title.
    EXPECT_FALSE(q.Leer(QStringLiteral("=NADA"), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cuenta =NADA Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Ctas de Fondos"));
    // With an empty number, Existe checks the number the object already holds, still CAJA01
    // because the failed reads above left it alone. Here the message reports that the account was
    // found.
    EXPECT_TRUE(q.Existe(QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cuenta CAJA01 Existente."));
    // LeerNroCuenta returns the real number for an equivalence and leaves the outcome in the
    // global Encontrado, so that flag must be read before another search changes it.
    EXPECT_EQ(LeerNroCuenta(q, QStringLiteral("=EQ1")), QStringLiteral("CAJA01"));
    EXPECT_TRUE(RutinasGenerales::Encontrado);

    // Two signed movements, 10 local with 1 foreign and then -4 with 0. The balance is their plain
    // sum: 6 local and 1 foreign.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO MOVFDOSI (CUENTA, FECHA, IMPSLOCAL, IMPSEXTR) VALUES ('CAJA01', ") + F(2026, 12, 1) + QStringLiteral(", 10, 1)")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO MOVFDOSI (CUENTA, FECHA, IMPSLOCAL, IMPSEXTR) VALUES ('CAJA01', ") + F(2026, 12, 5) + QStringLiteral(", -4, 0)")));
    EXPECT_FALSE(q.VerificarEliminacion(QString(), true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cuenta CAJA01 con Movimientos. No puede ser Eliminada."));
    double ml = 0, me = 0;
    EXPECT_TRUE(SaldoCuentaFondos(RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(3099, 12, 31)))),
                                  QStringLiteral("CAJA01"), ml, me, QStringLiteral("B")));
    EXPECT_EQ(ml, 6);
    EXPECT_EQ(me, 1);
    // Cut at 2 December, the movement of the 5th stays out, so the local balance is 10 instead of
    // 6.
    EXPECT_TRUE(SaldoCuentaFondos(RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2026, 12, 2)))),
                                  QStringLiteral("CAJA01"), ml, me, QStringLiteral("E")));
    EXPECT_EQ(ml, 10);
    // Two refusals: a letter other than the B and E used above, and then a valid letter with a
    // text that isn't a date literal. Both return False.
    EXPECT_FALSE(SaldoCuentaFondos(QStringLiteral("'2026-12-02'"), QStringLiteral("CAJA01"), ml, me, QStringLiteral("X")));
    EXPECT_FALSE(SaldoCuentaFondos(QStringLiteral("'x' OR 1=1"), QStringLiteral("CAJA01"), ml, me, QStringLiteral("B")));

    // Renumbering changes the account and its movements together. The DISTINCT query would give
    // two rows if one movement had kept CAJA01, and the account row is stamped with the user.
    ASSERT_TRUE(q.Renumerar(QStringLiteral("CAJA01"), QStringLiteral("CAJA02")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT CUENTA FROM MOVFDOSI")), QStringList{QStringLiteral("CAJA02")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROCUENTA, USRMODI FROM PLANCTAS")), QStringList{QStringLiteral("CAJA02|") + p.Usuario()});
    // The movements go first, because VerificarEliminacion refuses an account that still has them.
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM MOVFDOSI")));
    q.NroCuenta(QStringLiteral("CAJA02"));
    EXPECT_TRUE(q.VerificarEliminacion());
    EXPECT_TRUE(q.Eliminar());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PLANCTAS")).toInt(), 0);

    Recordset rs;
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PLANCTAS (NROCUENTA) VALUES ('A1')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PLANCTAS (NROCUENTA) VALUES ('B1')")));
    // The first 12 characters are the lower limit and the rest the upper one: A1 with ten blanks,
    // then B9, which takes in both A1 and B1. The result is 1 although two rows match, so it is
    // not a row count; CantidadRegistros gives that.
    EXPECT_EQ(AbrePlanCuentas(rs, QStringLiteral("A1          B9"), QString()), 1);   // 13+ characters: a range
    EXPECT_EQ(CantidadRegistros(rs), 2);
    rs.Close();
    EXPECT_EQ(AbrePlanCuentas(rs, QStringLiteral("C1"), QString()), 0);
    rs.Close();
    // The answer must be queued before the call, since ExisteCuentaFondos asks the user when the
    // account is missing. After Cancel, Encontrado stays False.
    ui().respuestas.push_back(Interfaz::vbCancel);
    ExisteCuentaFondos(QStringLiteral("C1"));
    EXPECT_FALSE(RutinasGenerales::Encontrado);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La Cuenta C1 No Existe"));
}

// ProximoAsiento is checked on a table of settings and existing entries, then on dates, temporary
// tables and a missing base type.
TEST_P(Posteo, EntryNumbers)
{
    const double dia = Vb::FechaOle(QDate(2026, 12, 1));
    struct Caso { const char* fondos; const char* prefijo; const char* existente; const char* esperado; };
    // With a fund code set, the number is the prefix and four digits, and only entries with that
    // prefix count: ST0077 is ignored and PR starts at PR0001. With a blank fund code the prefix
    // is not used: numbering starts at 000001 or continues the last entry whatever its form, so 12
    // is filled to six digits and gives 000013, and ST0077 gives ST0078.
    const Caso casos[] = {
        {"FO", "PR", nullptr, "PR0001"},
        {"FO", "  ", nullptr, "0001"},
        {"  ", "PR", nullptr, "000001"},
        {"  ", "PR", "12", "000013"},
        {"FO", "PR", "PR0041", "PR0042"},
        {"FO", "PR", "ST0077", "PR0001"},
        {"  ", "PR", "ST0077", "ST0078"},
    };
    for (const Caso& c : casos) {
        // The table is emptied in every round, so the case's own entry is the only one the next
        // number can come from.
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ASIENTOC")));
        if (c.existente) {
            // Dated the day before the posting date, so that the existing entry counts as an
            // earlier one.
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO) VALUES (%1, '%2')").arg(F(2026, 11, 30), c.existente)));
        }
        ParametrosEmpresa.CodigoAsientoFondos = QString::fromLatin1(c.fondos);
        EXPECT_EQ(ProximoAsiento(dia, QString::fromLatin1(c.prefijo)), QString::fromLatin1(c.esperado))
            << c.fondos << "/" << c.prefijo << "/" << (c.existente ? c.existente : "");
    }
    // numbers follow the dates: a later entry does not count
    ParametrosEmpresa.CodigoAsientoFondos = QStringLiteral("FO");
    // The last round left ST0077 in the table, which doesn't matter here: with the fund code set
    // again, only PR entries count. PR0500 is dated 20 December, after the posting date, so the
    // next number follows PR0041.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO) VALUES (%1, 'PR0041')").arg(F(2026, 11, 30))));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO) VALUES (%1, 'PR0500')").arg(F(2026, 12, 20))));
    EXPECT_EQ(ProximoAsiento(dia, QStringLiteral("PR")), QStringLiteral("PR0042"));
    // An entry is identified by date and number together. PR0500 exists on the 20th, and the same
    // number on the 1st is not found.
    EXPECT_TRUE(ExisteAsiento(Vb::FechaOle(QDate(2026, 12, 20)), QStringLiteral("PR0500"), QStringLiteral("ASIENTOC")));
    EXPECT_FALSE(ExisteAsiento(dia, QStringLiteral("PR0500"), QStringLiteral("ASIENTOC")));
    // the temporary tables without the prefix continue the definitive ones
    ParametrosEmpresa.OpcionEnlaceContable4 = QStringLiteral("S");
    EXPECT_EQ(ProximoAsiento(dia, QStringLiteral("PR")), QStringLiteral("PR0042"));
    ParametrosEmpresa.OpcionEnlaceContable4 = QStringLiteral("N");
    // Without a type of accounting base there is no number to give, and the result is an empty
    // text.
    TipoBaseContable.clear();
    EXPECT_TRUE(ProximoAsiento(dia, QStringLiteral("PR")).isEmpty());
}

// Covers a blank line in the middle, a difference to balance, the values returned to the caller
// and the master rows created on the way.
TEST_P(Posteo, NewEntryWithGapAndBalancingLine)
{
    CabeceraAsiento c = Cabecera(QStringLiteral("I"));
    RenglonesAsiento r(4);
    r[1] = Renglon(QStringLiteral("1.1.01"), QStringLiteral("D"), 100, 10);
    // A blank account makes the posting skip this line: its 5 is neither stored nor counted in the
    // balance.
    r[2] = Renglon(QString(), QStringLiteral("D"), 5, 0);
    r[3] = Renglon(QStringLiteral("2.1.01"), QStringLiteral("H"), 99.5, 10);
    r[1].CONCEPTO = QStringLiteral("Compras");
    // Debits of 100 against credits of 99.5 leave 0.5 to balance on the H side; the foreign
    // amounts, 10 and 10, leave nothing.
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    // The header is also a result: the posting writes into it the number it took and the table it
    // used.
    EXPECT_EQ(c.ASIENTO.s(), QStringLiteral("PR0001"));
    EXPECT_EQ(c.TablaCabecera.Trim(), QStringLiteral("ASIENTOC"));
    EXPECT_EQ(Cabeceras(), QStringList{QStringLiteral("PR0001|FA|00000001|00000001|Factura de prueba|PR|DEMO|DEMO")});
    // RNG comes from the element's position, so the skipped line leaves a gap at 0002. The
    // balancing line takes 0004, the position after the last element.
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("PR0001|0001|1.1.01|NULL|D|100|10|100|10|Compras"),
                                     QStringLiteral("PR0001|0003|2.1.01|NULL|H|99.5|10|-99.5|-10|NULL"),
                                     QStringLiteral("PR0001|0004|9.9.99|NULL|H|0.5|0|-0.5|0|Diferencia de Balanceo")}));
    // The balancing line is built in element 0 of the caller's own list, so whatever the caller
    // kept there is overwritten.
    EXPECT_EQ(r[0].CUENTA.Trim(), QStringLiteral("9.9.99"));
    // masters the lines needed
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROCUENTA, NOMCUENTA, GENCCOSTO FROM CUENTAS ORDER BY NROCUENTA")),
              (QStringList{QStringLiteral("1.1.01|.|N"), QStringLiteral("2.1.01|.|N"), QStringLiteral("9.9.99|.|N")}));
    // The key is CG011 followed by the voucher code, FA. The text is compared with its inner
    // blanks, so a shifted position would also fail.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLAVE, FUNCION FROM TABLASC")),
              QStringList{QStringLiteral("CG011FA|Factura A                     N   NNNNNNNNN")});
    // a second entry takes the next number
    ASSERT_TRUE(Nueva(QStringLiteral("00000002")));
    // MAX compares texts here; it gives the last number because both have the same prefix and
    // length.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MAX(ASIENTO) FROM ASIENTOC")).toString(), QStringLiteral("PR0002"));
}

// Balance is kept in each currency separately, and a posting without usable lines leaves no trace.
TEST_P(Posteo, ForeignOnlyRemainderAndEmptyLines)
{
    CabeceraAsiento c = Cabecera(QStringLiteral("I"));
    RenglonesAsiento r(3);
    r[1] = Renglon(QStringLiteral("1.1.01"), QStringLiteral("D"), 100, 10);
    r[2] = Renglon(QStringLiteral("2.1.01"), QStringLiteral("H"), 100, 12);
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    // Local amounts cancel, 100 against 100, but 10 foreign against 12 leaves 2 missing on the
    // debit side, so the extra line carries 0 local and 2 foreign. With value(2), a missing line
    // gives an empty text and a failed check, not an index out of range.
    EXPECT_EQ(Lineas().value(2), QStringLiteral("PR0001|0003|9.9.99|NULL|D|0|2|0|2|Diferencia de Balanceo"));

    // no elements: nothing at all; all accounts blank: no header either
    RenglonesAsiento vacias(1);
    CabeceraAsiento c2 = Cabecera(QStringLiteral("I"), QStringLiteral("00000002"));
    ASSERT_TRUE(GeneraAsientoOnLine(c2, vacias));
    RenglonesAsiento blancas(3);
    ASSERT_TRUE(GeneraAsientoOnLine(c2, blancas));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 1);
}

// The letters that work on a whole entry. The header carries no entry number: the posting finds
// the entry through the voucher data.
TEST_P(Posteo, ChangeDeleteAnnul)
{
    ASSERT_TRUE(Nueva());
    // "M": the same number, new lines
    CabeceraAsiento c = Cabecera(QStringLiteral("M"));
    RenglonesAsiento r(3);
    r[1] = Renglon(QStringLiteral("1.1.02"), QStringLiteral("D"), 50, 0);
    r[2] = Renglon(QStringLiteral("2.1.01"), QStringLiteral("H"), 50, 0);
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    // The change keeps the entry's number and replaces its lines: the 100 on 1.1.01 is gone and 50
    // on 1.1.02 stands in its place.
    EXPECT_EQ(c.ASIENTO.s(), QStringLiteral("PR0001"));
    EXPECT_EQ(c.USUARIO.Trim(), QStringLiteral("DEMO"));
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("PR0001|0001|1.1.02|NULL|D|50|0|50|0|NULL"),
                                     QStringLiteral("PR0001|0002|2.1.01|NULL|H|50|0|-50|0|NULL")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMODI FROM ASIENTOC")).toString(), QStringLiteral("DEMO"));
    // "M" of a voucher without an entry posts a new one
    CabeceraAsiento c3 = Cabecera(QStringLiteral("M"), QStringLiteral("00000003"));
    // The same lines are used again; the voucher number in the header decides that there is no
    // entry to change.
    ASSERT_TRUE(GeneraAsientoOnLine(c3, r));
    EXPECT_EQ(c3.ASIENTO.s(), QStringLiteral("PR0002"));
    // a second entry of voucher 1 (same key): "A" empties both, "D" deletes both
    ASSERT_TRUE(Nueva());
    CabeceraAsiento a = Cabecera(QStringLiteral("A"));
    // One blank line is enough for these letters, since what they act on comes from the header.
    RenglonesAsiento nada(2);
    ASSERT_TRUE(GeneraAsientoOnLine(a, nada));
    // Voucher 1 now has PR0001 and PR0003. Annulling keeps both headers and removes their lines,
    // and PR0002, of voucher 3, keeps its own.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC WHERE NUMERO = '00000001'")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE ASIENTO <> 'PR0002'")).toInt(), 0);
    CabeceraAsiento d = Cabecera(QStringLiteral("D"));
    ASSERT_TRUE(GeneraAsientoOnLine(d, nada));
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO FROM ASIENTOC")), QStringList{QStringLiteral("PR0002")});
    // nothing found: True, nothing written
    CabeceraAsiento w = Cabecera(QStringLiteral("W"), QStringLiteral("00000099"));
    EXPECT_TRUE(GeneraAsientoOnLine(w, nada));
}

// Letters that touch one header or one line. The same header is used throughout with only Modo
// changed, and each step needs the state the one before it left.
TEST_P(Posteo, SingleHeaderAndLineOperations)
{
    ASSERT_TRUE(Nueva());
    // The fund account points to 1.1.05. That is the account the J line must be stored with,
    // although it names BCO1.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PLANCTAS (NROCUENTA, CTCONTABLE) VALUES ('BCO1', '1.1.05')")));
    RenglonesAsiento r(2);
    // "W": text and real number
    CabeceraAsiento c = Cabecera(QStringLiteral("W"));
    c.TEXTO = QStringLiteral("Texto nuevo");
    c.NROREAL = QStringLiteral("00000777");
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(Filas(QStringLiteral("SELECT TEXTO, NROREAL FROM ASIENTOC")), QStringList{QStringLiteral("Texto nuevo|00000777")});
    // "J": a line from a fund account; "V" overwrites it; "B" deletes it
    c.Modo = QStringLiteral("J");
    r[1] = Renglon(QStringLiteral("BCO1"), QStringLiteral("D"), 7, 0);
    // For J, V and B the line number is given in RNG and not taken from the element's position:
    // element 1 is stored as 0010.
    r[1].RNG = QStringLiteral("0010");
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CUENTA, DH, IMPLOCAL FROM ASIENTOI WHERE RNG = '0010'")),
              QStringList{QStringLiteral("1.1.05|D|7")});
    c.Modo = QStringLiteral("V");
    r[1] = Renglon(QStringLiteral("3.3.03"), QStringLiteral("H"), 8, 0);
    r[1].RNG = QStringLiteral("0010");
    // The debit of 7 becomes a credit of 8 on another account, so the signed amount is -8, and the
    // line is stamped with the user who changed it.
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CUENTA, DH, IMPSLOCAL, USRMODI FROM ASIENTOI WHERE RNG = '0010'")),
              QStringList{QStringLiteral("3.3.03|H|-8|DEMO")});
    c.Modo = QStringLiteral("B");
    // Element 1 still carries 0010, so only that line goes and the two original ones remain.
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 2);
    // "R": the header and the lines move to the voucher's new data
    c.Modo = QStringLiteral("R");
    r[1] = Renglon(QStringLiteral("X"), QStringLiteral("D"), 0, 0);
    // The header still has the old voucher number, which finds the entry; element 1 brings the new
    // number and date. Changing the number in the header instead would look for voucher 55, which
    // has no entry yet.
    r[1].NUMERO = QStringLiteral("00000055");
    r[1].FECHAMOV = QStringLiteral("20261203");
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NUMERO FROM ASIENTOC")), QStringList{QStringLiteral("00000055")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT NUMERO FROM ASIENTOI")), QStringList{QStringLiteral("00000055")});
    // another letter: the lines go into the entry named by date and number
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO) VALUES (") + F(2026, 12, 1) + QStringLiteral(", 'PR0009')")));
    CabeceraAsiento x = Cabecera(QStringLiteral("X"));
    // Here the header gives the entry number itself, and the entry is found by it and the date
    // without looking at the voucher.
    x.ASIENTO = QStringLiteral("PR0009");
    RenglonesAsiento mas(2);
    mas[1] = Renglon(QStringLiteral("1.1.01"), QStringLiteral("D"), 0, 0);
    ASSERT_TRUE(GeneraAsientoOnLine(x, mas));
    // PR0009 had no lines, so the new one is 0001. Its amounts are zero, so there is nothing to
    // balance and no second row. USRMODI needs its table name because both tables have that
    // column.
    EXPECT_EQ(Filas(QStringLiteral("SELECT RNG, ASIENTOC.USRMODI FROM ASIENTOI, ASIENTOC WHERE ASIENTOI.ASIENTO = 'PR0009'"
                                   " AND ASIENTOC.ASIENTO = ASIENTOI.ASIENTO")),
              QStringList{QStringLiteral("0001|DEMO")});
}

// Each setting that closes the posting is tried alone and put back before the next. A closed gate
// returns True with nothing written, while a posting that can't be completed returns False.
TEST_P(Posteo, Gates)
{
    RenglonesAsiento r(3);
    r[1] = Renglon(QStringLiteral("1.1.01"), QStringLiteral("D"), 1, 0);
    r[2] = Renglon(QStringLiteral("2.1.01"), QStringLiteral("H"), 1, 0);
    CabeceraAsiento c = Cabecera(QStringLiteral("I"));
    // Posting starts on 2 December and the entry is dated the 1st, so it is passed over.
    ParametrosEmpresa.FechaEnlaceContable = Vb::FechaOle(QDate(2026, 12, 2));
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    ParametrosEmpresa.FechaEnlaceContable = 0;
    ParametrosEmpresa.AsientoConUsuarioOrigen = false;
    // The user gets a message here, yet the result is still True.
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La Generación On Line de Asientos sólo puede ser a Contabilidad Versión 12."));
    ParametrosEmpresa.AsientoConUsuarioOrigen = true;
    ParametrosEmpresa.TipoEnlaceContable = QStringLiteral("M");
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    // One count covers the three gates: none of the calls wrote a header.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 0);
    ParametrosEmpresa.TipoEnlaceContable = QStringLiteral("O");
    // an unknown voucher code stops the posting with its reason
    r[1].CODIGO = QStringLiteral("ZZ");
    EXPECT_FALSE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El código de comprobante ZZ no existe."));
    // no number left after PR9999
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ASIENTOC")));
    // PR9999 can't be increased within four digits, so no number is available and the posting
    // returns False with a message.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ASIENTOC (FECHA, ASIENTO) VALUES (") + F(2026, 12, 1) + QStringLiteral(", 'PR9999')")));
    r[1].CODIGO = QStringLiteral("FA");
    EXPECT_FALSE(GeneraAsientoOnLine(c, r));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Generación On Line"));
}

// Country P refuses to delete an entry. With the temporary tables in use, the place where an entry
// already lies decides where a change is written.
TEST_P(Posteo, ParaguayAndTemporaryTables)
{
    ASSERT_TRUE(Nueva());
    ParametrosEmpresa.Pais = QStringLiteral("P");
    CabeceraAsiento d = Cabecera(QStringLiteral("D"));
    RenglonesAsiento nada(2);
    EXPECT_FALSE(GeneraAsientoOnLine(d, nada));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Generación On Line"));
    // The refusal comes before anything is deleted: both lines are still there.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 2);
    CabeceraAsiento b = Cabecera(QStringLiteral("I"));
    // The search alone fills the header with the entry's number and with its date as year, month
    // and day in eight digits.
    EXPECT_TRUE(BuscaAsientoComprobante(b));
    EXPECT_EQ(b.ASIENTO.s(), QStringLiteral("PR0001"));
    EXPECT_EQ(b.FECHA.s(), QStringLiteral("20261201"));
    // temporary tables: the entry already in the definitive ones is found there
    ParametrosEmpresa.OpcionEnlaceContable4 = QStringLiteral("S");
    EXPECT_FALSE(GeneraAsientoOnLine(d, nada));   // Paraguay: not on a definitive entry
    // With the country blank again, the same definitive entry may be changed.
    ParametrosEmpresa.Pais = QStringLiteral(" ");
    CabeceraAsiento m = Cabecera(QStringLiteral("M"));
    RenglonesAsiento r(3);
    r[1] = Renglon(QStringLiteral("1.1.01"), QStringLiteral("D"), 3, 0);
    r[2] = Renglon(QStringLiteral("2.1.01"), QStringLiteral("H"), 3, 0);
    ASSERT_TRUE(GeneraAsientoOnLine(m, r));
    EXPECT_EQ(m.TablaCabecera.Trim(), QStringLiteral("ASIENTOC"));
    // IMPLOCAL has no sign, so the two lines add up to 3 + 3 = 6 instead of cancelling. The total
    // also shows that the old lines of 100 are gone.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(IMPLOCAL) FROM ASIENTOI")).toDouble(), 6);
    // a new voucher goes to the temporary tables, numbered after the definitive ones
    ASSERT_TRUE(Nueva(QStringLiteral("00000002")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO FROM ASIENTTC")), QStringList{QStringLiteral("PR0002")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTTI")).toInt(), 2);
}

// With link C the foreign amounts and the rate are dropped, and ZUQ fills the accounts, cost
// centres and areas that are missing.
TEST_P(Posteo, LinkCAndDefaultMasters)
{
    ParametrosEmpresa.EnlaceContable = QStringLiteral("C");
    // The account asks for both a cost centre and a business area, which the first line doesn't
    // give and the second gives only in part.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CUENTAS (NROCUENTA, GENCCOSTO, GENANEGOC) VALUES ('5.1.01', 'S', 'S')")));
    ParametrosEmpresa.UsuarioContable = QString(12, QLatin1Char(' '));
    CabeceraAsiento c = Cabecera(QStringLiteral("I"));
    RenglonesAsiento r(3);
    r[1] = Renglon(QStringLiteral("5.1.01"), QStringLiteral("D"), 10, 3);
    r[1].COTIZACION = 3.3;
    // Both lines are debits, 10 and 5, so a remainder of 15 is left and must go to a third line.
    r[2] = Renglon(QStringLiteral("5.1.01"), QStringLiteral("D"), 5, 1, QStringLiteral("ADM"));
    ASSERT_TRUE(GeneraAsientoOnLine(c, r));
    // The defaults and the zeroed foreign amount are written back into the caller's line, not only
    // into the table.
    EXPECT_EQ(r[1].CCOSTO.Trim(), QStringLiteral("ZUQ"));
    EXPECT_EQ(r[1].IMPEXTR, 0.0);
    // A value the line brings is kept, ADM here, and only the missing ones become ZUQ. The
    // balancing line goes to account ZUQ.
    EXPECT_EQ(Filas(QStringLiteral("SELECT RNG, CUENTA, CCOSTO, ANEGOC, IMPEXTR, COTIZACION FROM ASIENTOI ORDER BY RNG")),
              (QStringList{QStringLiteral("0001|5.1.01|ZUQ|ZUQ|0|0"), QStringLiteral("0002|5.1.01|ADM|ZUQ|0|0"),
                           QStringLiteral("0003|ZUQ|NULL|NULL|0|0")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCOSTO FROM CCOSTOS ORDER BY CCOSTO")),
              (QStringList{QStringLiteral("ADM"), QStringLiteral("ZUQ")}));
    // Business areas are kept in CCOSTO2. Both lines need ZUQ there, and it is created once.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCOSTO, NOMBRE, IMPUTABLE, IMPUTABLEO FROM CCOSTO2")), QStringList{QStringLiteral("ZUQ|.|S|N")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROCUENTA FROM CUENTAS WHERE NROCUENTA = 'ZUQ'")), QStringList{QStringLiteral("ZUQ")});
}

// An account the posting creates needs the cost centre and business area its
// line names: both are checked, and made, for that line too.
TEST_P(Posteo, NewAccountGetsTheMastersItsLineNames)
{
    CabeceraAsiento c = Cabecera(QStringLiteral("I"));
    RenglonesAsiento r(3);
    r[1] = Renglon(QStringLiteral("6.1.01"), QStringLiteral("D"), 10, 0, QStringLiteral("VENTAS"), QStringLiteral("NORTE"));
    r[2] = Renglon(QStringLiteral("6.1.02"), QStringLiteral("H"), 10, 0);
    ASSERT_TRUE(GeneraAsientoOnLine(c, r)) << ui().Ultima().texto.toStdString();
    // The new account's flags follow its line: S and S where the line names a centre and an area,
    // N and N where it names neither.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NROCUENTA, GENCCOSTO, GENANEGOC FROM CUENTAS WHERE NROCUENTA LIKE '6.1.%' "
                                   "ORDER BY NROCUENTA")),
              (QStringList{QStringLiteral("6.1.01|S|S"), QStringLiteral("6.1.02|N|N")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCOSTO FROM CCOSTOS")), QStringList{QStringLiteral("VENTAS")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCOSTO FROM CCOSTO2")), QStringList{QStringLiteral("NORTE")});
}

// Runs every Posteo test once for each engine that MotoresContables() gives; NombreMotor names the
// variants.
INSTANTIATE_TEST_SUITE_P(Motores, Posteo, MotoresContables(), NombreMotor);

namespace {
// Accounting on a second connection, with SQLite only. It takes no parameter, so it opens its own
// database.
class PosteoSegundaConexion : public BaseContable {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        Abrir(Motor::Sqlite, Contable::SegundaConexion);
    }
    void TearDown() override
    {
        // The connections are closed before the base class clears up, the reverse of the order in
        // SetUp.
        Cerrar();
        PruebaConUi::TearDown();
    }
};
} // namespace

TEST_F(PosteoSegundaConexion, CostCentreCreatedOnceInsideTheTransaction)
{
    // The case only means something with two connections; with a single one, every row would be
    // visible anyway.
    ASSERT_NE(ConexionContable, ConexionGestion);
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CUENTAS (NROCUENTA, GENCCOSTO, GENANEGOC) VALUES ('5.1.01', 'S', 'N')")));
    // two postings in one transaction: the second sees the cost centre the
    // first created, which the other connection cannot see before the commit
    RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"));
    bool ok = true;
    for (const char* numero : {"00000001", "00000002"}) {
        CabeceraAsiento c = Cabecera(QStringLiteral("I"), QString::fromLatin1(numero));
        RenglonesAsiento r(3);
        r[1] = Renglon(QStringLiteral("5.1.01"), QStringLiteral("D"), 10, 0, QStringLiteral("NUEVO"));
        r[2] = Renglon(QStringLiteral("5.1.01"), QStringLiteral("H"), 10, 0, QStringLiteral("NUEVO"));
        // A failed posting skips the next one and only lowers the flag. An ASSERT here would leave
        // the test with the transaction still open.
        ok = ok && GeneraAsientoOnLine(c, r);
    }
    // The transaction ends on either result, C to commit or R to roll back, before anything is
    // asserted.
    RutinasBaseDatos::Transaccion(ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CCOSTO FROM CCOSTOS")), QStringList{QStringLiteral("NUEVO")});
    // Two postings of two lines each give 4, while the cost centre was inserted once.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE CCOSTO = 'NUEVO'")).toInt(), 4);
}
