// Entry builders of supplier vouchers, customer vouchers and stock movements,
// and the entry-model lines they apply.
#include "BaseContable.h"

#include "accounting/RutinasZebrioAsientosGenera.h"
#include "accounting/RutinasZebrioModeloAsiento.h"
#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "records/articles/ClsItcabeza.h"
#include "records/customers/ClsCtaclicomp.h"
#include "records/suppliers/ClsCtaprocomp.h"

using namespace PruebasContables;
using namespace RutinasZebrio;
using namespace ConstantesInicio;
using PruebasLote::Funcion;
using Types::ParametrosEmpresa;

namespace {

// F gives a date as text to paste into a statement, in the form the open connection needs; D gives
// the same day as the serial number that the record classes take.
QString F(int a, int m, int d) { return RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(a, m, d)))); }
double D(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

// Used rows of an entry table: account|cost centre|side|local|foreign.
QStringList Usadas(const TablaTexto& t)
{
    QStringList r;
    // Row numbers are left out here, but the list keeps the table's order. Amounts go through
    // ValorNumerico and two fixed decimals, so "100" and "100.00" compare equal.
    for (int f = 0; f <= t.UBoundFilas(); ++f)
        if (!t(f, 0).trimmed().isEmpty())
            r << QStringLiteral("%1|%2|%3|%4|%5").arg(t(f, 0).trimmed(), t(f, 2).trimmed(), t(f, 6),
                                                     QString::number(RutinasGenerales::ValorNumerico(t(f, 7)), 'f', 2),
                                                     QString::number(RutinasGenerales::ValorNumerico(t(f, 8)), 'f', 2));
    return r;
}

// Adds entry-model rows to the accounting company. The tests then either build the lines into a
// table or post them and read ASIENTOC (headers) and ASIENTOI (lines).
class Constructores : public ContableParam {
protected:
    // A model line: account, side, amount code.
    bool Modelo(const QString& modelo, int linea, const QString& cuenta, const QString& lado, const QString& codigo)
    {
        return Tabla(QStringLiteral("SI561") + modelo + QStringLiteral("00001 ") + QStringLiteral("%1").arg(linea, 2, 10, QLatin1Char('0')),
                     Funcion({{1, cuenta}, {16, lado}, {17, codigo}}));
    }
    QStringList Lineas()
    {
        return Filas(QStringLiteral("SELECT CUENTA, DH, IMPLOCAL, FECHA, FECHAMOV FROM ASIENTOI ORDER BY RNG"));
    }
};

} // namespace

// Takes one supplier voucher through posting, change and deletion, then tries the cases where the
// routine posts nothing. It returns true in those cases too, so only the row counts and the
// GENERADO mark show what happened.
TEST_P(Constructores, SupplierEntry)
{
    // Position 50 tells the kinds apart: "P" is posted as a supplier voucher, while "V" is refused
    // further down even though every option allows posting.
    ASSERT_TRUE(Tabla(QStringLiteral("SI121FP"), Funcion({{1, QStringLiteral("Factura proveedor")}, {50, QStringLiteral("P")}})));
    ASSERT_TRUE(Tabla(QStringLiteral("SI121FV"), Funcion({{1, QStringLiteral("Factura cliente")}, {50, QStringLiteral("V")}})));
    // The record object is filled by hand and never saved. These rows must exist because the
    // routine writes the GENERADO mark into the table.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO) VALUES ('P1', '0000100000012', 'FP')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO) VALUES ('P1', '0000100000013', 'FP')")));
    ClsCtaprocomp v;
    v.ConexionActiva(ConexionGestion);
    v.Proveedor(QStringLiteral("P1"));
    v.NROINTERNO(QStringLiteral("0000100000012"));
    v.NROREAL(QStringLiteral("0000300000077"));
    v.CODIGO(QStringLiteral("FP"));
    v.LETRA(QStringLiteral("A"));
    // The accounting date and the issue date differ on purpose, so the checks below can tell which
    // of them lands in which column.
    v.FECCONTAB(D(2026, 12, 10));
    v.FecEmision(D(2026, 12, 1));
    v.RAZSOCIAL(QStringLiteral("Proveedor Uno"));
    v.Cotizacion(1);
    TablaTexto t(3, 14);
    t(0, 0) = "5.1.01"; t(0, 6) = "D"; t(0, 7) = "100";
    t(1, 0) = "2.1.01"; t(1, 6) = "H"; t(1, 7) = "100";
    // the version gate: nothing posted, the voucher stays unmarked
    ParametrosEmpresa.AsientoConUsuarioOrigen = false;
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("N"), v, t, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP WHERE GENERADO IS NOT NULL")).toInt(), 0);
    ParametrosEmpresa.AsientoConUsuarioOrigen = true;
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("N"), v, t, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM CTAPROCOMP WHERE NROINTERNO = '0000100000012'")).toString(), QStringLiteral("S"));
    // The internal number 0000100000012 splits into CASA 00001 and NUMERO 00000012, and NROREAL
    // keeps the last eight digits of 0000300000077. With no text passed, TEXTO takes the
    // supplier's name. The single placeholder used for both dates only proves that they are equal;
    // the next check fixes the day.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO, FECHA, FECHAMOV, CASA, NUMERO, NROREAL, TEXTO, ORIGEN, CLTEPROV FROM ASIENTOC")).value(0),
              QStringLiteral("PR0001|%1|%1|00001|00000012|00000077|Proveedor Uno|PR|P1")
                  .arg(Valor(QStringLiteral("SELECT FECHA FROM ASIENTOC")).toString().trimmed()));
    // The header carries the accounting date, 10 December, in FECHA and, by the check above, in
    // FECHAMOV as well. The lines differ: FAJUSTE holds the accounting date but FECHAMOV the issue
    // date, 1 December.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC WHERE FECHA = ") + F(2026, 12, 10)).toInt(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE FAJUSTE = ") + F(2026, 12, 10)
                    + QStringLiteral(" AND FECHAMOV = ") + F(2026, 12, 1)).toInt(), 2);
    // "M" changes the lines, not the mark
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE CTAPROCOMP SET GENERADO = 'N' WHERE NROINTERNO = '0000100000012'")));
    // Both sides drop from 100 to 90, so the entry still balances and the sum over the lines must
    // be exactly 180. If the old lines stayed beside the new ones, it would be 380.
    t(0, 7) = "90"; t(1, 7) = "90";
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("M"), v, t, QStringLiteral("Cambiada")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM CTAPROCOMP WHERE NROINTERNO = '0000100000012'")).toString(), QStringLiteral("N"));
    // The entry keeps its number, and its text stays the supplier's name although "Cambiada" was
    // passed. The replacement only turns the expected row into "PR0001|Proveedor Uno".
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO, TEXTO FROM ASIENTOC")), QStringList{QStringLiteral("PR0001|Factura proveedor")}
              .replaceInStrings(QStringLiteral("Factura proveedor"), QStringLiteral("Proveedor Uno")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(IMPLOCAL) FROM ASIENTOI")).toDouble(), 180);
    // internal vouchers only with the option; customer kinds never
    v.NROREAL(RutinasGenerales::SucursalInterna + QStringLiteral("00000001"));
    // The second voucher is used from here on, so a new posting shows up as a second header
    // instead of touching the first entry.
    v.NROINTERNO(QStringLiteral("0000100000013"));
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("N"), v, t, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 1);
    // The same call that posted nothing a moment ago now adds a header, which proves that the
    // option alone held it back.
    ParametrosEmpresa.OpcionAsientoProveedores = QStringLiteral("S");
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("N"), v, t, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 2);
    v.CODIGO(QStringLiteral("FV"));
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("N"), v, t, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 2);
    // "E" deletes the entry
    v.CODIGO(QStringLiteral("FP"));
    // NROREAL still holds the internal-branch number at this point; only NROINTERNO goes back to
    // the first voucher. The count then falls from 2 to 1.
    v.NROINTERNO(QStringLiteral("0000100000012"));
    ASSERT_TRUE(GeneraAsientoProveedor(QStringLiteral("E"), v, t, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 1);
}

// Drives the line builder directly, without a voucher. Aplica turns model lines into amounts and
// accounts, Escribe adds a line by key, and the table is read only after Termina, when equal lines
// are merged and the rows sorted.
TEST_P(Constructores, ModelLines)
{
    TablaTexto t;
    ArmadorAsiento a(t);
    PaseModelo p;
    // Every amount equals its own position, and the foreign one is a tenth of it, so an expected
    // value names the position that was read: 37.00 can only come from position 37.
    for (int i = 1; i <= 57; ++i) {
        p.ml[size_t(i)] = i;
        p.me[size_t(i)] = i / 10.0;
    }
    // These two values feed the marks in the accounts. "4!!" becomes 401 with the first two digits
    // of the number, "4&&" becomes 4FA with the whole code, and "4&" becomes 4A.
    p.nroInterno = QStringLiteral("0100000001");
    p.codigo = QStringLiteral("FA");
    // The slot gives "/" lines their account. Both "/" lines below therefore resolve to 1.3.01 on
    // the same side and merge into 2 + 3 = 5.00 local and 0.50 foreign.
    p.ranuras.ml[RanurasPase::Contra] = Ranura(QStringLiteral("1.3.01"), QString(), QString());
    p.ranuras.me = p.ranuras.ml;
    auto linea = [](const QString& cuenta, const QString& lado, const QString& codigo) {
        return Funcion({{1, cuenta}, {16, lado}, {17, codigo}});
    };
    // Amount codes count on from digits to capitals to small letters: 1 to 9, then A = 10 up to Z
    // = 35, then a = 36. So "D" reads position 13, "b" 37 and "v" 57. "w" would be 58, past the
    // last position, and "0" lies before the first, so neither line appears in the result.
    a.Aplica({linea(QStringLiteral("D1"), QStringLiteral("D"), QStringLiteral("D")),
              linea(QStringLiteral("B37"), QStringLiteral("D"), QStringLiteral("b")),
              linea(QStringLiteral("V57"), QStringLiteral("D"), QStringLiteral("v")),
              linea(QStringLiteral("CERO"), QStringLiteral("D"), QStringLiteral("0")),
              linea(QStringLiteral("W"), QStringLiteral("D"), QStringLiteral("w")),
              linea(QStringLiteral("4!!"), QStringLiteral("H"), QStringLiteral("1")),
              linea(QStringLiteral("4&&"), QStringLiteral("H"), QStringLiteral("1")),
              linea(QStringLiteral("4&"), QStringLiteral("H"), QStringLiteral("1")),
              linea(QStringLiteral("/"), QStringLiteral("H"), QStringLiteral("2")),
              linea(QStringLiteral("/"), QStringLiteral("H"), QStringLiteral("3"))},
             p);
    a.Termina();
    EXPECT_EQ(Usadas(t), (QStringList{QStringLiteral("B37||D|37.00|3.70"), QStringLiteral("D1||D|13.00|1.30"),
                                     QStringLiteral("V57||D|57.00|5.70"), QStringLiteral("1.3.01||H|5.00|0.50"),
                                     QStringLiteral("401||H|1.00|0.10"), QStringLiteral("4A||H|1.00|0.10"),
                                     QStringLiteral("4FA||H|1.00|0.10")}));
    // more distinct lines than the 900 rows: none is lost
    TablaTexto g;
    // The key has fixed columns: twelve characters of account, 24 blanks, then the side. The
    // counter is padded to twelve digits so that every key is different and no lines merge.
    ArmadorAsiento muchas(g);
    for (int i = 0; i < 950; ++i) muchas.Escribe(QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')) + QString(24, QLatin1Char(' ')) + QStringLiteral("D"), 1, 0);
    muchas.Termina();
    EXPECT_EQ(Usadas(g).size(), 950);
    // a negative amount changes side; a credit note turns every side
    TablaTexto n;
    ArmadorAsiento b(n);
    PaseModelo q;
    // Two turns cancel out here. The negative amount alone would move the line from H to D, and
    // the sign of -1 brings it back to H, with 5.00 and 1.00 both positive.
    q.ml[1] = -5;
    q.me[1] = -1;
    q.signo = -1;
    b.Aplica({linea(QStringLiteral("7.1"), QStringLiteral("H"), QStringLiteral("1"))}, q);
    b.Termina();
    EXPECT_EQ(Usadas(n), QStringList{QStringLiteral("7.1||H|5.00|1.00")});
}

// Builds the entry of a stock movement from its items, then posts, annuls and finally refuses it.
// The accounts 2.1.40 and 2.1.07 end in the position that their codes "e" and "7" read.
TEST_P(Constructores, StockEntry)
{
    // Position 51 names the entry model and position 71 the account that "/" lines take, which is
    // why 1.5.01 turns up in the result.
    ASSERT_TRUE(Tabla(QStringLiteral("SI121SA"), Funcion({{1, QStringLiteral("Salida")}, {22, QStringLiteral("T")},
                                                         {50, QStringLiteral("S")}, {51, QStringLiteral("M1")},
                                                         {71, QStringLiteral("1.5.01")}})));
    ASSERT_TRUE(Modelo(QStringLiteral("M1"), 1, QStringLiteral("/"), QStringLiteral("D"), QStringLiteral("D")));
    ASSERT_TRUE(Modelo(QStringLiteral("M1"), 2, QStringLiteral("@"), QStringLiteral("H"), QStringLiteral("1")));
    ASSERT_TRUE(Modelo(QStringLiteral("M1"), 3, QStringLiteral("2.1.40"), QStringLiteral("H"), QStringLiteral("e")));
    ASSERT_TRUE(Modelo(QStringLiteral("M1"), 4, QStringLiteral("2.1.07"), QStringLiteral("H"), QStringLiteral("7")));
    // Two model lines share account and side but read different amounts, the net 150 and the VAT
    // 21. They must end as one row of 171.00.
    ASSERT_TRUE(Modelo(QStringLiteral("M1"), 5, QStringLiteral("8.8.01"), QStringLiteral("D"), QStringLiteral("1")));
    ASSERT_TRUE(Modelo(QStringLiteral("M1"), 6, QStringLiteral("8.8.01"), QStringLiteral("D"), QStringLiteral("3")));
    // All the articles have the same sales account, so the "@" lines of the first two items merge
    // into 4.1.01 with 100 + 50 = 150.00.
    for (const char* a : {"A1", "A2", "A3"})
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO, IMPVENTA) VALUES ('%1', '4.1.01')").arg(a)));
    const QString mov = QStringLiteral("INSERT INTO ITCABEZA (FECEMISION, CODMOV, NROCOMP, LETRA, NROREAL, CLIENTE, LEYENDA, COTIZACION) "
                                       "VALUES (%1, 'SA', '0000100000005', 'X', '0000100000005', 'C1', 'Salida de prueba', 1)");
    ASSERT_TRUE(Sql(mov.arg(F(2026, 12, 3))));
    const QString item = QStringLiteral("INSERT INTO ITITEMS (FECEMISION, CODMOV, NROCOMP, LETRA, ITEM, ARTICULO, ES, SIGNO, TASA, UNIDADES, "
                                        "GRAVT1ML, IVAT1ML, TOTALML) VALUES (%1, 'SA', '0000100000005', 'X', '%2', '%3', '%4', 1, '%5', 1, %6, %7, %8)");
    // The first arg call fills %1 to %5 in one pass; each later call then fills the lowest
    // placeholder left, so the three amounts land in %6, %7 and %8 in that order.
    ASSERT_TRUE(Sql(item.arg(F(2026, 12, 3), QStringLiteral("0001"), QStringLiteral("A1"), QStringLiteral("S"), QStringLiteral("3"))
                        .arg(100).arg(21).arg(121)));
    ASSERT_TRUE(Sql(item.arg(F(2026, 12, 3), QStringLiteral("0002"), QStringLiteral("A2"), QStringLiteral("S"), QStringLiteral("1"))
                        .arg(50).arg(0).arg(50)));
    // If this item were counted, the "/" line would show 1171.00 instead of 121 + 50 = 171.00.
    ASSERT_TRUE(Sql(item.arg(F(2026, 12, 3), QStringLiteral("0003"), QStringLiteral("A3"), QStringLiteral("E"), QStringLiteral("1"))
                        .arg(1000).arg(0).arg(1000)));   // an entry: left out by the filter
    TablaTexto t;
    ArmaRenglonesAsientoStock(D(2026, 12, 3), QStringLiteral("SA"), QStringLiteral("0000100000005"), QStringLiteral("X"), t);
    // Position 40 gets only the 100 of the first item, whose rate code is "3"; the 50 of the
    // second, with code "1", is not in it. Foreign amounts are zero because the items have none.
    EXPECT_EQ(Usadas(t), (QStringList{QStringLiteral("1.5.01||D|171.00|0.00"), QStringLiteral("8.8.01||D|171.00|0.00"),
                                     QStringLiteral("2.1.07||H|21.00|0.00"), QStringLiteral("2.1.40||H|100.00|0.00"),
                                     QStringLiteral("4.1.01||H|150.00|0.00")}));
    ClsItcabeza m;
    m.ConexionActiva(ConexionGestion);
    m.FecEmision(D(2026, 12, 3));
    m.CodMov(QStringLiteral("SA"));
    m.NROCOMP(QStringLiteral("0000100000005"));
    m.NROREAL(QStringLiteral("0000100000005"));
    m.LETRA(QStringLiteral("X"));
    m.Cliente(QStringLiteral("C1"));
    m.LEYENDA(QStringLiteral("Salida de prueba"));
    // The table goes in empty, so the posted lines must come from the routine building them out of
    // the stored items.
    TablaTexto u;
    ASSERT_TRUE(GeneraAsientoStock(QStringLiteral("N"), m, u, QString()));
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO, ORIGEN, TEXTO, CLTEPROV FROM ASIENTOC")),
              QStringList{QStringLiteral("ST0001|ST|Salida de prueba|C1")});
    // The debits are 171 + 171 = 342 and the credits 21 + 100 + 150 = 271. The five rows built
    // above do not balance, so a sixth is added for the difference of 71.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 6);   // with the balancing line
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM ITCABEZA")).toString(), QStringLiteral("S"));
    // annulled then new (as the kit explosion does): one entry again
    ASSERT_TRUE(GeneraAsientoStock(QStringLiteral("A"), m, u, QString()));
    // Annulling takes away every line of the entry, including the one added for the difference.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 0);
    // a customer kind is refused by the entry routine
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE TABLAS SET FUNCION = '") + Funcion({{50, QStringLiteral("V")}, {51, QStringLiteral("M1")}})
                    + QStringLiteral("' WHERE CLAVE = 'SI121SA'")));
    // Position 50 now says "V", while the model is still named in position 51, so it is the kind
    // and not a missing model that stops the posting. The call still returns true.
    ASSERT_TRUE(GeneraAsientoStock(QStringLiteral("D"), m, u, QString()));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 1);
}

// Builds the entry of a customer voucher from several tables: the voucher, its withholdings, its
// perceptions by jurisdiction and the items of the linked movement. The figures are chosen so that
// each source leaves its own trace in the result.
TEST_P(Constructores, CustomerEntry)
{
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE TABLAS SET FUNCION = '") + Funcion({{1, QStringLiteral("Factura")}, {16, QStringLiteral("FA")},
                                                                               {22, QStringLiteral("S")}, {50, QStringLiteral("V")},
                                                                               {51, QStringLiteral("M2")}, {60, QStringLiteral("+")}})
                    + QStringLiteral("' WHERE CLAVE = 'SI121FA'")));
    // Code "b" reads position 37, the total less withholdings, and "/" takes the customer's own
    // account, 1.3.01. "J" and "O" read positions 19 and 24 for the withholdings, "C" reads 12 for
    // the perceptions and "k" reads 46.
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 1, QStringLiteral("/"), QStringLiteral("D"), QStringLiteral("b")));
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 2, QStringLiteral("@"), QStringLiteral("H"), QStringLiteral("1")));
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 3, QStringLiteral("2.1.IVA"), QStringLiteral("H"), QStringLiteral("3")));
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 4, QStringLiteral("1.4.CF"), QStringLiteral("D"), QStringLiteral("J")));
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 5, QStringLiteral("1.4.OT"), QStringLiteral("D"), QStringLiteral("O")));
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 6, QStringLiteral("2.2.PER"), QStringLiteral("H"), QStringLiteral("C")));
    ASSERT_TRUE(Modelo(QStringLiteral("M2"), 7, QStringLiteral("9.P1"), QStringLiteral("H"), QStringLiteral("k")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO, IMPUTACML) VALUES ('C1', '1.3.01')")));
    // The rate is 2, so the foreign total is 121 / 2 = 60.5. The customer line follows from it:
    // 121 - 6 = 115.00 local and 57.50 foreign.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLICOMP (CLIENTE, NROINTERNO, CODIGO, LETRA, NROREAL, NROREALCLI, MONEDAORIG, "
                                   "FECEMISION, COTIZACION, GRAVT1ML, IVAT1ML, TOTALML, TOTALME, PERCIBML, COMISIONML, RAZSOCIAL) "
                                   "VALUES ('C1', '0000100000021', 'FA', 'A', '0000100000021', 'C1', 'L', ")
                    + F(2026, 12, 4) + QStringLiteral(", 2, 100, 21, 121, 60.5, 6, 3, 'Cliente Uno')")));
    // One withholding belongs to jurisdiction CF and the other to BA. Both are deducted from the
    // customer line, but only the 4 of BA reaches a line of its own, 1.4.OT.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLIRETEN (CLIENTE, NROINTERNO, CODIGO, TIPO, JURISDICCION, IMPRETEN) "
                                   "VALUES ('C1', '0000100000021', 'FA', 'B', 'CF', 2)")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLIRETEN (CLIENTE, NROINTERNO, CODIGO, TIPO, JURISDICCION, IMPRETEN) "
                                   "VALUES ('C1', '0000100000021', 'FA', 'B', 'BA', 4)")));
    // Six rows of 1.00 local and 0.50 foreign, for jurisdictions 901 to 906, add up to the 6
    // stored in PERCIBML.
    for (int j = 1; j <= 6; ++j) {
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLIPERCEP (CLIENTE, NROINTERNO, CODIGO, JURISDICCION, IMPORTEML, IMPORTEME) "
                                       "VALUES ('C1', '0000100000021', 'FA', '90%1', 1, 0.5)").arg(j)));
        ASSERT_TRUE(Tabla(QStringLiteral("SI03190%1").arg(j), Funcion({{1, QStringLiteral("Jurisdiccion")}})));
    }
    // Only jurisdiction 906 has an account of its own. Its 1.00 leaves the general perception
    // line, which is why 2.2.PER shows 5.00 and 2.2.P6 shows 1.00.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE TABLAS SET ALFA05 = '2.2.P6' WHERE CLAVE = 'SI031906'")));
    // Each article has a different sales account here, unlike in the stock test, so the "@" line
    // of the model opens into one row per account.
    for (const char* a : {"A1", "A2"})
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO, IMPVENTA) VALUES ('%1', '4.1.%1')").arg(a)));
    // Date, code, number and letter repeat those of the voucher; through them the items are found
    // when the entry is built.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ITCABEZA (FECEMISION, CODMOV, NROCOMP, LETRA, CLIENTE, MONEDAORIG, COTIZACION) "
                                   "VALUES (%1, 'FA', '0000100000021', 'A', 'C1', 'L', 2)").arg(F(2026, 12, 4))));
    const QString item = QStringLiteral("INSERT INTO ITITEMS (FECEMISION, CODMOV, NROCOMP, LETRA, ITEM, ARTICULO, ES, SIGNO, TASA, UNIDADES, "
                                        "GRAVT1ML) VALUES (%1, 'FA', '0000100000021', 'A', '%2', '%3', 'S', -1, '1', 1, %4)");
    // The items add up to 60 + 39.99 = 99.99, one cent short of the voucher's net of 100. That
    // cent is added to the larger sales line, giving 60.01.
    ASSERT_TRUE(Sql(item.arg(F(2026, 12, 4), QStringLiteral("0001"), QStringLiteral("A1")).arg(60)));
    ASSERT_TRUE(Sql(item.arg(F(2026, 12, 4), QStringLiteral("0002"), QStringLiteral("A2")).arg(39.99)));
    TablaTexto t;
    ArmaRenglonesAsientoCliente(QStringLiteral("C1"), QStringLiteral("0000100000021"), QStringLiteral("FA"), t);
    // 121 less withholdings 6; the items' 99.99 and the remainder 0.01 on the largest sales line;
    // perceptions split by jurisdiction (six), the first five in entries 46..50
    // (the per-item option clears entry 19 with the net amounts: its withholding is only deducted)
    EXPECT_EQ(Usadas(t), (QStringList{QStringLiteral("1.3.01||D|115.00|57.50"), QStringLiteral("1.4.OT||D|4.00|2.00"), QStringLiteral("2.1.IVA||H|21.00|0.00"),
                                     QStringLiteral("2.2.P6||H|1.00|0.50"), QStringLiteral("2.2.PER||H|5.00|2.50"),
                                     QStringLiteral("4.1.A1||H|60.01|0.00"), QStringLiteral("4.1.A2||H|39.99|0.00"),
                                     QStringLiteral("9.P1||H|1.00|0.50")}));
    // an installation that books the commission in place of other-jurisdiction withholdings
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("MEKO");
    ArmaRenglonesAsientoCliente(QStringLiteral("C1"), QStringLiteral("0000100000021"), QStringLiteral("FA"), t);
    // The 3.00 is the voucher's COMISIONML. Its foreign amount is zero because the voucher row
    // gives no commission in that currency.
    EXPECT_TRUE(Usadas(t).contains(QStringLiteral("1.4.OT||D|3.00|0.00")));
    // The withholdings of 6 are still taken off the customer line, so only the 1.4.OT line changes
    // in this mode.
    EXPECT_TRUE(Usadas(t).contains(QStringLiteral("1.3.01||D|115.00|57.50")));
    // Back to blank before posting; otherwise the entry below would be built with the special
    // commission rule.
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("    ");

    ClsCtaclicomp v;
    v.ConexionActiva(ConexionGestion);
    v.Cliente(QStringLiteral("C1"));
    v.NROINTERNO(QStringLiteral("0000100000021"));
    v.NROREAL(QStringLiteral("0000100000021"));
    v.CODIGO(QStringLiteral("FA"));
    v.LETRA(QStringLiteral("A"));
    v.FecEmision(D(2026, 12, 4));
    v.RAZSOCIAL(QStringLiteral("Cliente Uno"));
    TablaTexto u;
    ASSERT_TRUE(GeneraAsientoCliente(QStringLiteral("N"), v, u, QString()));
    // The number takes the sales code VE from the parameters, but ORIGEN is "CL", so the two must
    // not be assumed equal as they are for suppliers and stock.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO, ORIGEN, TEXTO FROM ASIENTOC")), QStringList{QStringLiteral("VE0001|CL|Cliente Uno")});
    // The eight rows above give debits of 119.00 and credits of 128.00. A ninth line covers the
    // difference of 9.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 9);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM CTACLICOMP")).toString(), QStringLiteral("S"));
    // The mark goes to the voucher and also to the stock movement linked to it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT GENERADO FROM ITCABEZA")).toString(), QStringLiteral("S"));
    // a credit note turns every side
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE TABLAS SET FUNCION = '") + Funcion({{16, QStringLiteral("NC")}, {50, QStringLiteral("V")},
                                                                               {51, QStringLiteral("M2")}, {60, QStringLiteral("-")}})
                    + QStringLiteral("' WHERE CLAVE = 'SI121FA'")));
    ArmaRenglonesAsientoCliente(QStringLiteral("C1"), QStringLiteral("0000100000021"), QStringLiteral("FA"), t);
    // Debits sort first, and after the turn 2.1.IVA has the lowest account among them, so it is
    // row 0. value(0) gives empty text for an empty list, so a failed build shows as a mismatch
    // and not as a crash.
    EXPECT_EQ(Usadas(t).value(0), QStringLiteral("2.1.IVA||D|21.00|0.00"));
    // Only the side changes; the amounts stay positive and equal to those of the invoice.
    EXPECT_TRUE(Usadas(t).contains(QStringLiteral("1.3.01||H|115.00|57.50")));
}

// Each test runs once per engine, on a company newly created by SetUp, so the fixed keys inserted
// above do not collide between runs.
INSTANTIATE_TEST_SUITE_P(Motores, Constructores, MotoresContables(), NombreMotor);
