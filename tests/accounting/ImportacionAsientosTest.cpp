// Journal-entry files of each layout imported into the accounting database,
// and the control rows of the accounting link.
#include "BaseContable.h"

#include "accounting/RutinasQuimelImporta.h"
#include "accounting/RutinasZebrioControlContable.h"
#include "data/Conexiones.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"

#include <QFile>

using namespace PruebasContables;
using namespace RutinasQuimel;
using namespace ConstantesInicio;
using Types::ParametrosEmpresa;

namespace {

// One line of an entry as the tests state it. The date is yyyymmdd text, and importe is in
// currency units, turned into hundredths only when the record is written.
struct Linea {
    QString fecha, asiento, rng, cuenta, dh;
    double importe;
    QString concepto;
};

// Positions of the fields a test fills, by file kind: marker, length, DH, local amount, concept, text.
struct Formato { char marca; int largo, dh, importe, concepto, texto; };
// Kinds 1 and 0 share their positions and differ in length. Kind 8 has these fields 8 places
// earlier and kind 6 has them 10 earlier. Any other character gets the layout of kind 5.
Formato FormatoDe(char tipo)
{
    switch (tipo) {
    case '1': return {'1', 618, 93, 94, 142, 421};
    case '0': return {'0', 602, 93, 94, 142, 421};
    case '8': return {'8', 586, 85, 86, 134, 413};
    case '6': return {'6', 582, 83, 84, 132, 411};
    default: return {'5', 400, 71, 72, 104, 303};
    }
}

// Fields up to the account stand at the same place in every layout; from the D/H mark on, the
// position comes from FormatoDe. Whatever is not filled stays blank.
QByteArray Registro(char tipo, const Linea& l)
{
    const Formato f = FormatoDe(tipo);
    QString r(f.largo, QLatin1Char(' '));
    // Positions count from 1. A value replaces as many characters as it has, so it must fit its
    // field or it runs into the next one.
    auto pon = [&](int pos, const QString& v) { r.replace(pos - 1, v.size(), v); };
    pon(1, QString(QLatin1Char(f.marca)));
    pon(3, l.fecha);
    // The entry is padded to 6 and the account to 12, which fills positions 11 to 16 and 21 to 32
    // exactly.
    pon(11, l.asiento.leftJustified(6, QLatin1Char(' ')));
    pon(17, l.rng);
    pon(21, l.cuenta.leftJustified(12, QLatin1Char(' ')));
    pon(f.dh, l.dh);
    // Rounded rather than cut, because 123.45 * 100 may fall just under 12345 in binary; a plain
    // cast could then lose a cent. The field reads 0000000000012345.
    pon(f.importe, QStringLiteral("%1").arg(qint64(std::llround(l.importe * 100)), 16, 10, QLatin1Char('0')));
    pon(f.concepto, l.concepto);
    pon(f.texto, QStringLiteral("Asiento importado"));
    return r.toLatin1();
}

class Importacion : public ContableParam {
protected:
    // Records go one after another with no line ends, so record k starts at k times the record
    // length; the tests that patch bytes rely on it. The path is the same on each call, so a new
    // file replaces the last. The file closes on return, before the import opens it.
    QString Archivo(char tipo, const std::vector<Linea>& lineas)
    {
        const QString ruta = empresa->CarpetaEmpresa() + QStringLiteral("ASIENTOS.DAT");
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const Linea& l : lineas) f.write(Registro(tipo, l));
        return ruta;
    }
    QByteArray Rechazos() { return Soporte::LeerBytes(empresa->CarpetaEmpresa() + QStringLiteral("VRTRECH.DAT")); }
    // A balanced pair under one number: 123.45 to the debit of 1.1.01 and the same to the credit
    // of 4.1.01.
    static std::vector<Linea> Dos(const QString& asiento = QStringLiteral("AB0042"))
    {
        return {{QStringLiteral("20261201"), asiento, QStringLiteral("0001"), QStringLiteral("1.1.01"), QStringLiteral("D"), 123.45, QStringLiteral("Caja")},
                {QStringLiteral("20261201"), asiento, QStringLiteral("0002"), QStringLiteral("4.1.01"), QStringLiteral("H"), 123.45, QStringLiteral("Ventas")}};
    }
};

} // namespace

TEST_P(Importacion, EveryLayoutWithAndWithoutRenumbering)
{
    ParametrosEmpresa.CodigoAsientoFondos = QStringLiteral("AB");
    int n = 0;
    for (char tipo : {'1', '0', '8', '6', '5'}) {
        SCOPED_TRACE(std::string(1, tipo));
        // Numbers the entries AB0010 to AB0014, one per layout, so none collides with an earlier
        // one and the highest is known for the renumbering below.
        const QString asiento = QStringLiteral("AB00%1").arg(10 + n++);
        ui().respuestas = {Interfaz::vbYes};   // add the missing accounts
        ASSERT_TRUE(ImportaAsientos(QStringLiteral("IM"), QString(QLatin1Char(tipo)), Archivo(tipo, Dos(asiento)), false));
        // IMPLOCAL keeps the amount as written, while IMPSLOCAL carries the sign: the credit line
        // of 123.45 is stored as -123.45.
        EXPECT_EQ(Filas(QStringLiteral("SELECT RNG, CUENTA, DH, IMPLOCAL, IMPSLOCAL, CONCEPTO FROM ASIENTOI WHERE ASIENTO = '%1' ORDER BY RNG").arg(asiento)),
                  (QStringList{QStringLiteral("0001|1.1.01|D|123.45|123.45|Caja"), QStringLiteral("0002|4.1.01|H|123.45|-123.45|Ventas")}));
        // The origin passed in the call, IM, is stored for every layout but 1, which leaves the
        // column null.
        EXPECT_EQ(Filas(QStringLiteral("SELECT TEXTO, ORIGEN FROM ASIENTOC WHERE ASIENTO = '%1'").arg(asiento)),
                  QStringList{QStringLiteral("Asiento importado|") + (tipo == '1' ? QStringLiteral("NULL") : QStringLiteral("IM"))});
    }
    // renumbered: the next number of the prefix on or before the date
    ASSERT_TRUE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Archivo('1', Dos(QStringLiteral("AB0042"))), true));
    // AB0014 is the highest number of the prefix, so the file's AB0042 becomes AB0015; the count
    // is 2 because the entry has two lines.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE ASIENTO = 'AB0015'")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC WHERE ASIENTO = 'AB0042'")).toInt(), 0);
    // a file shorter than a record writes nothing
    QFile corto(empresa->CarpetaEmpresa() + QStringLiteral("CORTO.DAT"));
    ASSERT_TRUE(corto.open(QIODevice::WriteOnly));
    corto.write("1 2026");
    corto.close();
    // The file holds 6 bytes of the 618 a record needs, and the call still returns true: an
    // incomplete record does not count as a failure.
    EXPECT_TRUE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), corto.fileName(), false));
    // kinds 2 to 4 are not files of entries; a marker that does not match stops
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("3"), Archivo('1', Dos()), false));
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("0"), Archivo('8', Dos()), false));
}

TEST_P(Importacion, RejectsExistingEntriesBadDatesAndTheClosedPeriod)
{
    ui().respuestas = {Interfaz::vbYes};
    // Stores AB0042 first, so that its two lines in the next file are found to exist already.
    ASSERT_TRUE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Archivo('1', Dos()), false));
    // an earlier run's rejects are emptied
    Soporte::EscribirBytes(empresa->CarpetaEmpresa() + QStringLiteral("VRTRECH.DAT"), QByteArray(5000, 'x'));
    // The second file has six records: two of the existing AB0042, two of the new AB0050, one with
    // month 13 and day 99, and one dated before the open period. Only AB0050 may get in.
    auto lineas = Dos();
    auto otra = Dos(QStringLiteral("AB0050"));
    lineas.insert(lineas.end(), otra.begin(), otra.end());
    lineas.push_back({QStringLiteral("20261399"), QStringLiteral("AB0051"), QStringLiteral("0001"), QStringLiteral("1.1.01"), QStringLiteral("D"), 1, QStringLiteral("Fecha mala")});
    lineas.push_back({QStringLiteral("20250101"), QStringLiteral("AB0052"), QStringLiteral("0001"), QStringLiteral("1.1.01"), QStringLiteral("D"), 1, QStringLiteral("Cerrado")});
    // The row holds the first and last open dates as text. 20261201 falls inside the range and
    // 20250101 before it.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLASC (CLAVE, FUNCION) VALUES ('CG00107', '20260101  20261231')")));
    ui().respuestas = {Interfaz::vbYes};   // the existing entry: go on
    ASSERT_TRUE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Archivo('1', lineas), false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Asiento 20261201 AB0042 Ya Existe.")));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Fecha Fuera de Rango. Algunos Asientos NO serán incorporados.")));
    // Two lines and not four: going on past the warning does not add the existing entry again.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE ASIENTO = 'AB0042'")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI WHERE ASIENTO = 'AB0050'")).toInt(), 2);
    const QByteArray rechazos = Rechazos();
    // Four records make 2472 bytes. The old file had 5000, so this size also proves that it was
    // emptied and not just written over from the start.
    ASSERT_EQ(rechazos.size(), 4 * 618);
    // Offset 2 is position 3 of the record; 8 characters of date and 6 of entry make the 14
    // compared. The next checks move on by 618 a record, which fixes the rejects in file order.
    EXPECT_EQ(rechazos.mid(2, 14), QByteArray("20261201AB0042"));
    EXPECT_EQ(rechazos.mid(618 + 2, 14), QByteArray("20261201AB0042"));
    EXPECT_EQ(rechazos.mid(2 * 618 + 2, 14), QByteArray("20261399AB0051"));
    EXPECT_EQ(rechazos.mid(3 * 618 + 2, 14), QByteArray("20250101AB0052"));
}

TEST_P(Importacion, NoInTheCheckingPassLeavesNoMasters)
{
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Archivo('1', Dos()), false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Cuenta 1.1.01 No Existe. \nDesea agregar las Cuentas Inexistentes?")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")).toInt(), 0);
    // Yes to the accounts, No to the voucher codes: the accounts go too
    auto lineas = Dos();
    lineas[0].cuenta = QStringLiteral("1.1.02");
    const QString ruta = Archivo('1', lineas);
    QFile f(ruta);
    // ReadWrite keeps the bytes already there, so only the patched ones change; WriteOnly alone
    // would truncate the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 68 is position 69 of the first record, read as the voucher code.
    f.seek(68);
    f.write("ZZ");
    f.close();
    // Answers are taken in the order of the questions: accounts first, then voucher codes.
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbNo};
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), ruta, false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Cód.Comprobante ZZ No Existe. \nDesea agregar los C.Comprobante Inexistentes?")));
    // The accounts accepted with the first answer must be gone as well, since the No that follows
    // undoes the whole pass.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CUENTAS")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOC")).toInt(), 0);
}

TEST_P(Importacion, MissingCostCentreAndBusinessAreaAreAskedFor)
{
    const QString ruta = Archivo('1', Dos());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 32 is position 33, right after the 12 characters of the account: the cost centre of
    // the first record.
    f.seek(32);
    f.write("CC1");
    // Skips the first record, so AN1 goes to position 45 of the second one.
    f.seek(618 + 44);
    f.write("AN1");
    f.close();
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbNo};
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), ruta, false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("C. Costo CC1 No Existe. \nDesea agregar los C. Costo Inexistentes?")));
    // Three answers are needed because the refused run kept nothing: the accounts and CC1 are
    // asked for again before the business area is reached.
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes, Interfaz::vbNo};
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), ruta, false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("A. Negocio AN1 No Existe. \nDesea agregar las A. Negocio Inexistentes?")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CCOSTOS")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CCOSTO2")).toInt(), 0);
}

TEST_P(Importacion, ControlRowsAndResending)
{
    ParametrosEmpresa.OpcionEnlaceContable3 = QStringLiteral("S");
    // The date is a number of days, so dia + 1 below is the next day.
    const double dia = Vb::FechaOle(QDate(2026, 12, 14));
    ASSERT_TRUE(RutinasZebrio::GrabaControlContabilidad(dia, 1234.5, -1234.5));
    // The key is CGUS1 followed by the date as yyyymmdd, which gives one row a day.
    const QString f1 = Valor(QStringLiteral("SELECT FUNCION FROM TABLASC WHERE CLAVE = 'CGUS120261214'")).toString();
    // Each amount is aligned to the right in 10 characters, the first at 1 to 10 and the second at
    // 16 to 25, with 5 blanks between.
    EXPECT_EQ(f1.left(25), QStringLiteral("    1234.5        -1234.5"));   // the sign of -1234.5 at 19 = 15 + 4
    // Puts text in the gap at 11 to 15 and after position 25, to show that the next call changes
    // the two amounts and leaves the rest of the row alone.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE TABLASC SET FUNCION = '") + f1.left(10) + QStringLiteral("KEEP!") + f1.mid(15, 10)
                    + QStringLiteral("REST' WHERE CLAVE = 'CGUS120261214'")));
    ASSERT_TRUE(RutinasZebrio::GrabaControlContabilidad(dia, 7, 8));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUNCION FROM TABLASC WHERE CLAVE = 'CGUS120261214'")).toString().left(29),
              QStringLiteral("         7KEEP!         8REST"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TABLASC WHERE CLAVE LIKE 'CGUS1%'")).toInt(), 1);
    ParametrosEmpresa.OpcionEnlaceContable3 = QStringLiteral("N");
    // With the option at N the call returns true and writes no row: the count below stays at 1
    // although the day is new.
    ASSERT_TRUE(RutinasZebrio::GrabaControlContabilidad(dia + 1, 1, 1));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TABLASC WHERE CLAVE LIKE 'CGUS1%'")).toInt(), 1);

    RutinasZebrio::GrabaOperacionDiferenciaCambio();
    // The second call must find both operations there and add no duplicates.
    RutinasZebrio::GrabaOperacionDiferenciaCambio();
    EXPECT_EQ(Filas(QStringLiteral("SELECT CLAVEOPER, DESCOPER FROM AUDITAOPER ORDER BY CLAVEOPER")),
              (QStringList{QStringLiteral("CCG|Generar Diferencia de Cambio"), QStringLiteral("RCG|Generar Diferencia de Cambio")}));

    CabeceraAsiento c = Cabecera(QStringLiteral("I"));
    c.CASA = QStringLiteral("8888");
    RenglonesAsiento r(2);
    // With CASA at 8888 the call succeeds and the header keeps its mode I.
    EXPECT_TRUE(RutinasZebrio::ReenviaAsiento(c, r));
    EXPECT_EQ(c.Modo.s(), QStringLiteral("I"));
}

INSTANTIATE_TEST_SUITE_P(Motores, Importacion, MotoresContables(), NombreMotor);

namespace {
// Runs on SQLite with the accounting tables on a connection of their own, so a write sent to the
// wrong database shows up.
class ImportacionSeparada : public BaseContable {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        Abrir(Motor::Sqlite, Contable::Separada);
    }
    void TearDown() override
    {
        Cerrar();
        if (QSqlDatabase::contains(conexionContable)) {
            // The handle is a temporary that ends with this statement. Qt wants no handle in use
            // when removeDatabase is called, so it must not be kept in a variable.
            QSqlDatabase::database(conexionContable).close();
            QSqlDatabase::removeDatabase(conexionContable);
        }
        PruebaConUi::TearDown();
    }
};
} // namespace

TEST_F(ImportacionSeparada, WritesTheAccountingDatabase)
{
    // If both were the same connection, the checks below would prove nothing about where the rows
    // went.
    ASSERT_NE(ConexionContable, ConexionGestion);
    ui().respuestas = {Interfaz::vbYes};
    // A lone debit line: the import takes an entry that does not balance.
    std::vector<Linea> l = {{QStringLiteral("20261201"), QStringLiteral("AB0042"), QStringLiteral("0001"), QStringLiteral("1.1.01"), QStringLiteral("D"), 5, QStringLiteral("Caja")}};
    QFile f(empresa->CarpetaEmpresa() + QStringLiteral("A.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Registro('1', l[0]));
    f.close();
    ASSERT_TRUE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), f.fileName(), false));
    EXPECT_EQ(FilasContables(QStringLiteral("SELECT ASIENTO, RNG, CUENTA FROM ASIENTOI")), QStringList{QStringLiteral("AB0042|0001|1.1.01")});
    EXPECT_EQ(FilasContables(QStringLiteral("SELECT NROCUENTA FROM CUENTAS")), QStringList{QStringLiteral("1.1.01")});
    ParametrosEmpresa.OpcionEnlaceContable3 = QStringLiteral("S");
    ASSERT_TRUE(RutinasZebrio::GrabaControlContabilidad(Vb::FechaOle(QDate(2026, 12, 1)), 1, 2));
    EXPECT_EQ(FilasContables(QStringLiteral("SELECT CLAVE FROM TABLASC WHERE CLAVE LIKE 'CGUS%'")), QStringList{QStringLiteral("CGUS120261201")});
}
