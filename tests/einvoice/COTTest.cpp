// The transport-permit request of one stock movement: the request file byte
// for byte in each situation that changes it, the agency's answers, and the
// upload against the fake service (the form byte for byte, failures, the
// permit stored on the movement).
#include "BaseLogs.h"
#include "Senuelos.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ARBAWS.h"
#include "einvoice/RutinasZebrioCOT.h"
#include "platform/Ansi.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <memory>

using PruebaLogs::Motor;

namespace {

// Separates and also ends the lines of the request file: the expected bytes close with one after
// the last record, so a file without it fails the comparison.
const QString CRLF = QStringLiteral("\r\n");

// A 100-character parameter row with texts at 1-based positions.
QString Fila(std::initializer_list<std::pair<int, QString>> campos)
{
    // Columns are counted in characters, not bytes, so an accented letter takes one place.
    // Position 99 goes to index 98 and overwrites the blank there. A text longer than its field
    // runs on over the next one, and one that passes column 100 lengthens the row.
    QString f(100, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos) f.replace(pos - 1, texto.size(), texto);
    return f;
}

// The local date moved by dias, in the yyyyMMdd form used both inside the records and in the file
// name; Hoy(-2) is two days back.
QString Hoy(int dias = 0) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyyMMdd")); }

} // namespace

// Runs the permit request against a real management database, once for each engine. SetUp fills
// the parameter table, customers and articles. A test then adds one movement with Movimiento,
// which keeps its date and code for Solicita, and compares what Archivo reads from the folder with
// lines built by Registro02, Item1 and Item2. Tests switch a rule by calling Parametro again, or
// change the movement with an UPDATE and ask once more.
class COT : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so each level has to call its parent's
        // before using what that one prepares.
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        // Request files are written to the company's folder. Pointing it at the test's own folder
        // is what lets Archivos and Archivo find them there.
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        auto& p = Types::ParametrosEmpresa;
        // The company parameters are global and outlive a test, so they are emptied before the few
        // fields needed here are set.
        p = {};
        // This number opens the 01 record, is part of the file name, and is compared with the
        // carrier's to tell whether the company moves its own goods.
        p.CuitNumerico = QStringLiteral("30712345671");
        p.NombreEmpresa = QStringLiteral("Compañía Rivi S.A.");
        // Five digits of branch, then eight of number: 0000300001234 is shown to the user as
        // 00003-00001234.
        p.LongitudSucursal = 5;
        p.DecimalesImporte = 2;
        RutinasGenerales::LetraRemitos = QStringLiteral("R");
        ARBAWS::AjustesActuales = {};
        // Nothing listens on this port of the local machine, so an upload started by mistake fails
        // here instead of reaching a real service. The upload tests put the fake service's address
        // in its place.
        ARBAWS::AjustesActuales.servidorProduccion = QStringLiteral("https://127.0.0.1:9");
        ARBAWS::AjustesActuales.servidorPruebas = QStringLiteral("https://127.0.0.1:9");

        // Column 99 picks the amount sent: T the items' totals, S their net amounts, C none.
        // Column 100 says which end must require the permit: A both, D the destination, O the
        // origin. An N in column 98 switches automatic requests off.
        Parametro(QStringLiteral("SI00115"), Fila({{99, QStringLiteral("T")}, {100, QStringLiteral("A")}}));
        // With N in column 1 the request stops once the file is written. The upload tests put S
        // there, with the mode in column 2, the user in 10 and the password in 25.
        Parametro(QStringLiteral("SI00129"), Fila({{1, QStringLiteral("N")}}));
        // Columns 16 and 21 hold the voucher's kind and the flag that lets it ask automatically.
        // FCB below lacks the flag, FCE adds an E in column 22 that rules it out, and REC is of a
        // kind that moves no goods.
        Parametro(QStringLiteral("SI121FCA"), Fila({{1, QStringLiteral("Factura A")}, {16, QStringLiteral("FC")}, {21, QStringLiteral("S")}}));
        Parametro(QStringLiteral("SI121REM"), Fila({{1, QStringLiteral("Remito")}, {16, QStringLiteral("RE")}, {21, QStringLiteral("S")}}));
        Parametro(QStringLiteral("SI121FCB"), Fila({{1, QStringLiteral("Factura B")}, {16, QStringLiteral("FC")}}));
        Parametro(QStringLiteral("SI121FCE"), Fila({{1, QStringLiteral("Factura E")}, {16, QStringLiteral("FC")}, {21, QStringLiteral("S")}, {22, QStringLiteral("E")}}));
        Parametro(QStringLiteral("SI121REC"), Fila({{1, QStringLiteral("Recibo")}, {16, QStringLiteral("RC")}, {21, QStringLiteral("S")}}));
        // warehouses: 01 in Córdoba (no permit), 02 in Buenos Aires (permit)
        Parametro(QStringLiteral("SI15101"), Fila({{1, QStringLiteral("Depósito Córdoba")}, {31, QStringLiteral("Ruta 9 km 700")},
                                                  {61, QStringLiteral("Córdoba")}, {91, QStringLiteral("X5000")}, {99, QStringLiteral("CB")}}));
        // The last two digits of the key are what an item carries in REGISTRO. The postal code
        // fills columns 91 to 98 exactly, so the province starts right after it in 99.
        Parametro(QStringLiteral("SI15102"), Fila({{1, QStringLiteral("Depósito Central")}, {31, QStringLiteral("Calle 12 Nro 345")},
                                                  {61, QStringLiteral("La Plata")}, {91, QStringLiteral("B1900ABC")}, {99, QStringLiteral("BA")}}));
        // The unit's code comes out converted in the 03 records: "08" is written as 7 and "01" as
        // 1, while a unit with no row here gets 3.
        Parametro(QStringLiteral("SI011UN"), Fila({{1, QStringLiteral("Unidades sueltas")}, {35, QStringLiteral("08")}}));
        Parametro(QStringLiteral("SI011KG"), Fila({{1, QStringLiteral("Kilogramos")}, {35, QStringLiteral("01")}}));
        // tax-ID types: 80 CUIT, 96 DNI; VAT conditions: CF final consumer
        Parametro(QStringLiteral("SI21180"), Fila({{1, QStringLiteral("C.U.I.T.")}, {21, QStringLiteral("C")}}));
        // Column 21 separates the two kinds of tax ID. With the 96 of C002 the buyer is written as
        // "DNI" and a number filled with zeros to eleven digits, instead of in the CUIT field.
        Parametro(QStringLiteral("SI21196"), Fila({{1, QStringLiteral("D.N.I.")}, {21, QStringLiteral("2")}}));
        Parametro(QStringLiteral("SI021CRI"), Fila({{1, QStringLiteral("Resp. Inscripto")}, {16, QStringLiteral("01")}}));
        Parametro(QStringLiteral("SI021CCF"), Fila({{1, QStringLiteral("Cons. Final")}, {16, QStringLiteral("05")}}));
        // carriers: T01 another firm, T02 the company itself
        Parametro(QStringLiteral("SI071T01"), Fila({{1, QStringLiteral("Transportes del Sur")}}));
        // The carrier's second row has its key plus a 1, with the CUIT in column 56 and plates in
        // 71 and 86. T01 is another firm, so only its CUIT reaches the record, without plates.
        Parametro(QStringLiteral("SI071T011"), Fila({{1, QStringLiteral("x")}, {56, QStringLiteral("30-70000000-7")},
                                                    {71, QStringLiteral("AB 123 CD")}, {86, QStringLiteral("XY-999")}}));
        Parametro(QStringLiteral("SI071T02"), Fila({{1, QStringLiteral("Propio")}}));
        // Without its dashes this CUIT is the company's own, 30712345671, and that makes T02 the
        // company itself. Its plate is then sent, cleaned and cut to seven characters:
        // AA-111-BB-222 becomes AA111BB.
        Parametro(QStringLiteral("SI071T021"), Fila({{1, QStringLiteral("x")}, {56, QStringLiteral("30-71234567-1")},
                                                    {71, QStringLiteral("AA-111-BB-222")}}));

        // This address differs on purpose from the one Movimiento puts on the movement, so the
        // expected record shows that the movement's address is the one sent.
        Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CUIT,CODIGOCUIT,IMPUESTO,DIRECCION,LOCALIDAD,CODPOSTAL,PROVINCIA) VALUES "
                           "('C001','Ferretería Sur','30-71111111-2','80','RI','Mitre 100','Quilmes','1878','BA')"));
        // The empty name matters: once the movement's own name is cleared as well, the record
        // falls back to "NR".
        Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CUIT,CODIGOCUIT,IMPUESTO) VALUES ('C002','','20111222','96','CF')"));
        // A second address of C001, used only when the movement's ENTREGA holds this row number.
        Sql(QStringLiteral("INSERT INTO CLTESENTREGA (CLIENTE,RENGLON,DIRECCION,LOCALIDAD,CODPOSTAL,PROVINCIA,HABILITADO) VALUES "
                           "('C001','002','Belgrano 55','Tandil','7000','BA','S')"));
        // Both codes must become six digits: COT-12.34 keeps its digits and is filled to 001234,
        // while 1234567 keeps its last six, 234567. The S of ART1 takes the description from the
        // movement's item, the N of ART2 from the article; either is cut at 40 characters.
        for (const auto& [numero, descrip, modif, nomcot] :
             {std::tuple{"ART1", "Tornillo", "S", "COT-12.34"}, std::tuple{"ART2", "Arandela de acero inoxidable de diez milímetros", "N", "1234567"}})
            Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,DESCRIP,MODIFDESCR,NOMCOT) VALUES ('%1','%2','%3','%4')")
                    .arg(QLatin1String(numero), QString::fromUtf8(descrip), QLatin1String(modif), QLatin1String(nomcot)));
    }

    // Replaces a parameter row, deleting it first so that a test can change a rule halfway through
    // without leaving two rows for one key. The text goes into the statement as it is and must
    // hold no single quote.
    void Parametro(const QString& clave, const QString& funcion)
    {
        ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM TABLAS WHERE CLAVE='") + clave + QStringLiteral("'")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('") + clave + QStringLiteral("','") + funcion +
                        QStringLiteral("')")));
    }
    bool Sql(const QString& s) { return base.Sql(s); }

    // A movement with its items; dias: issue date from today.
    struct Item { const char* item; const char* articulo; const char* registro; double unidades; const char* presenta;
                  // These feed the amount rules: total goes to TOTALML, gravado to GRAVT1ML and
                  // puc, the unit cost, to PUCML. The costs count only under rule S when the net
                  // amounts add up to nothing.
                  double total, gravado, puc; };
    // Inserts the header and its items under one fixed number and letter, the same that Solicita
    // asks for. A second movement with the same code and date therefore needs the first one
    // deleted. The extra columns and values are pasted right after the last ones, so each text has
    // to begin with a comma.
    void Movimiento(const QString& codigo, int dias, const QString& cliente, const QString& transporte,
                    std::initializer_list<Item> items, const QString& extra = QString(), const QString& extraValores = QString())
    {
        // Kept as a day number because that is what SolicitaCOT takes; the statement gets the same
        // day written for the engine in use.
        fecha = Vb::FechaOle(QDate::currentDate().addDays(dias));
        // Solicita reads the member later. The parameter hides it, hence the explicit this.
        this->codigo = codigo;
        const QString f = RutinasBaseDatos::FechaSQL(qint32(fecha));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA,NROREAL,CLIENTE,RAZONSOC,DIRECCION,"
                                       "LOCALIDAD,CODPOSTAL,PROVINCIA,TRANSPORTE,FISCAL%1) VALUES (%2,'%3','0000300001234','A',"
                                       "'0000300001234','%4','Ferretería Sur, Sucursal Centro','Av. San Martín 1500','Mar del Plata',"
                                       "'B7600','BA','%5','N'%6)")
                            .arg(extra, f, codigo, cliente, transporte, extraValores)));
        // The first arg call fills %1 to %5 together, and each later one fills the lowest
        // placeholder left, so the order of the calls is the order of the columns from UNIDADES
        // on. SIGNO is -1 because the goods leave the warehouse.
        for (const auto& i : items)
            ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO ITITEMS (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,ARTICULO,REGISTRO,SIGNO,UNIDADES,"
                                           "PRESENTA,TOTALML,GRAVT1ML,NOGRAVT1ML,EXENTOML,PUCML,DESCART) VALUES (%1,'%2','0000300001234',"
                                           "'A','%3','%4','%5',-1,%6,'%7',%8,%9,0,0,%10,'Tornillo cabeza hexagonal galvanizado de 3/8 pulgada')")
                                .arg(f, codigo, QLatin1String(i.item), QLatin1String(i.articulo), QLatin1String(i.registro))
                                .arg(i.unidades)
                                .arg(QLatin1String(i.presenta))
                                .arg(i.total)
                                .arg(i.gravado)
                                .arg(i.puc)));
    }
    // Asks for the permit of the last movement inserted; automatico stands for a request the user
    // did not make, which keeps quiet when none is due. True does not mean a file was written: a
    // movement that needs no permit answers true as well, so tests look at Archivos too.
    bool Solicita(bool automatico = false)
    {
        return RutinasZebrio::SolicitaCOT(fecha, codigo, QStringLiteral("0000300001234"), QStringLiteral("A"), automatico);
    }
    QStringList Archivos() const
    {
        // Sorted by name, and the name ends in the request number, so for one date the last entry
        // is the newest. After an upload the answers' .xml files are listed here too.
        return QDir(Carpeta()).entryList({QStringLiteral("TB_*")}, QDir::Files, QDir::Name);
    }
    // The last request file written, as Windows-1252 bytes, and its name.
    QByteArray Archivo(QString* nombre = nullptr) const
    {
        // Only .TXT files, since an upload leaves an .xml of the same name beside the request and
        // that one would sort among them.
        const QStringList a = QDir(Carpeta()).entryList({QStringLiteral("TB_*.TXT")}, QDir::Files, QDir::Name);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the next line leaves by hand before last() is called on an empty list.
        EXPECT_FALSE(a.isEmpty());
        if (a.isEmpty()) return {};
        if (nombre) *nombre = a.last();
        return Soporte::LeerBytes(Carpeta() + a.last());
    }
    // Encodes the whole text at once, so an accented letter in an expected line is compared as its
    // single Windows-1252 byte.
    static QByteArray Esperado(const QStringList& lineas) { return Ansi::Codificar(lineas.join(CRLF) + CRLF); }
    // Record 02 of the common case with some fields replaced (1-based).
    QString Registro02(std::initializer_list<std::pair<int, QString>> cambios, int dias = 0) const
    {
        // Field 3 is the voucher's prefix 001 followed by the thirteen digits of its number. Field
        // 2 is the issue date and field 4 the transport date, equal here unless the issue date is
        // past. The last field is the amount in cents over 14 places: 1000 + 234.56 gives
        // 00000000123456.
        QStringList f{"02", Hoy(dias), "0010000300001234", Hoy(dias), " ", "E", "0", " ", " ", "30711111112",
                      "Ferretería Sur, Sucursal Centro", "1", "Av. San Martín 1500", " ", "S/N", " ", " ", " ", "B7600",
                      "Mar del Plata", "B", " ", "NO", "30712345671", "Compañía Rivi S.A.", "0", "Calle 12 Nro 345", " ",
                      "S/N", " ", " ", " ", "B1900ABC", "La Plata", "B", "30700000007", " ", " ", " ", " ", " ", " ", "0",
                      "00000000123456"};
        // Field numbers start at 1, as in the record's layout, so field 44, the amount, is f[43].
        for (const auto& [n, v] : cambios) f[n - 1] = v;
        return f.join(QLatin1Char('|'));
    }
    // Quantities go in hundredths over 15 digits, so 2.5 units are 000000000000250. The text is
    // the movement's own, cut at 40 characters before "3/8 pulgada".
    static QString Item1() { return QStringLiteral("03|001234|7|000000000000250|ART1|Tornillo cabeza hexagonal galvanizado de|Unidades sueltas|000000000000250"); }
    // Ten kilograms are 1000 hundredths, and the article's own description is cut in the middle of
    // "milímetros".
    static QString Item2() { return QStringLiteral("03|234567|1|000000000001000|ART2|Arandela de acero inoxidable de diez mil|Kilogramos|000000000001000"); }

    PruebaLogs::Base base;
    // Set by Movimiento and read by Solicita together with codigo. A test that changes CODMOV in
    // the tables has to change codigo as well, or the request looks for a voucher that is no
    // longer there.
    double fecha = 0;
    QString codigo;
};

TEST_P(COT, RequestFileByteForByte)
{
    // The third item has a unit with no parameter row and no price, so it adds a 03 record without
    // moving the amount away from 1234.56.
    Movimiento(QStringLiteral("FCA"), 0, QStringLiteral("C001"), QStringLiteral("T01"),
               {{"001", "ART1", "02", 2.5, "UN", 1000, 1000, 300}, {"002", "ART2", "02", 10, "KG", 234.56, 200, 10},
                {"003", "ART2", "02", 1, "XX", 0, 0, 0}});
    ASSERT_TRUE(Solicita());
    QString nombre;
    const QByteArray bytes = Archivo(&nombre);
    // The name holds the company's CUIT, the branch in six digits (00003 becomes 000003), the
    // transport date and the request number.
    EXPECT_EQ(nombre, QStringLiteral("TB_30712345671_000003_") + Hoy() + QStringLiteral("_000001.TXT"));
    // a unit without its row: code 3, "Unidades"
    EXPECT_EQ(bytes, Esperado({"01|30712345671", Registro02({}), Item1(), Item2(),
                               "03|234567|3|000000000000100|ART2|Arandela de acero inoxidable de diez mil|Unidades|000000000000100",
                               "04|0000000001"}));
    // The text after << is evaluated only when the check fails, so Ultima() is not asked for a box
    // while there is none.
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
    // nothing stored on the movement without an upload; the next file takes the next number
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT COTID FROM ITCABEZA")).toString().isEmpty());
    // The first file is still in the folder, so this also shows that a second request does not
    // write over it.
    ASSERT_TRUE(Solicita());
    EXPECT_EQ(Archivos().last(), QStringLiteral("TB_30712345671_000003_") + Hoy() + QStringLiteral("_000002.TXT"));
}

TEST_P(COT, FinalConsumerOwnCarrierAndAmountRules)
{
    // a final consumer without a name, carried by the company itself; rule "S"
    Parametro(QStringLiteral("SI00115"), Fila({{99, QStringLiteral("S")}, {100, QStringLiteral("D")}}));
    Movimiento(QStringLiteral("FCA"), 0, QStringLiteral("C002"), QStringLiteral("T02"),
               {{"001", "ART1", "02", 2.5, "UN", 1000, 1000, 300}, {"002", "ART2", "02", 10, "KG", 234.56, 200, 10}});
    // Movimiento always writes a name on the header. Clearing it leaves the customer's, which is
    // empty for C002, and only then is "NR" sent.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET RAZONSOC=NULL")));
    ASSERT_TRUE(Solicita());
    // Rule S adds the net amounts, 1000 + 200 = 1200.00, where rule T would give 1234.56. The DNI
    // 20111222 is filled to eleven digits in field 9 and the CUIT field stays blank. Carried by
    // the company, the record has its CUIT in field 36 and the plate in 41.
    EXPECT_EQ(Archivo(), Esperado({"01|30712345671",
                                   Registro02({{7, "1"}, {8, "DNI"}, {9, "00020111222"}, {10, " "}, {11, "NR"}, {12, "0"},
                                               {36, "30712345671"}, {41, "AA111BB"}, {42, " "}, {44, "00000000120000"}}),
                                   Item1(), Item2(), "04|0000000001"}));
    // Removed so that the next Archivo can only find the file of the next request.
    QFile::remove(Carpeta() + Archivos().last());

    // rule "S" with items without prices: the cost total, SUM(UNIDADES * -1 * PUCML)
    // = 2.5 x -300 + 10 x -10
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITITEMS SET GRAVT1ML=0")));
    ASSERT_TRUE(Solicita());
    // The sum is -750 - 100 = -850.00, that is 85000 cents. The minus sign takes one of the 14
    // places, leaving 13 digits. The following 03 anchors the match to the end of the record.
    EXPECT_TRUE(Archivo().contains(QByteArray("|0|") + QByteArray("-0000000085000") + "\r\n03|"));
    QFile::remove(Carpeta() + Archivos().last());

    // rule "C": no amount
    Parametro(QStringLiteral("SI00115"), Fila({{99, QStringLiteral("C")}, {100, QStringLiteral("D")}}));
    ASSERT_TRUE(Solicita());
    EXPECT_TRUE(Archivo().contains("|0|00000000000000\r\n03|"));
}

TEST_P(COT, OriginsDestinationAndProvinceRules)
{
    // two origins: the second (Buenos Aires) requires the permit and is sent
    Movimiento(QStringLiteral("FCA"), 0, QStringLiteral("C001"), QStringLiteral("T01"),
               {{"001", "ART1", "01", 2.5, "UN", 1000, 1000, 300}, {"002", "ART2", "02", 10, "KG", 234.56, 200, 10}});
    // The item from Córdoba comes first, yet the origin sent is La Plata. The record is otherwise
    // the common one, amount included, so the total still covers the items of both warehouses.
    ASSERT_TRUE(Solicita());
    EXPECT_TRUE(Archivo().contains(Ansi::Codificar(Registro02({}))));
    QFile::remove(Carpeta() + Archivos().last());

    // only the Córdoba origin: rule "A" needs both, nothing is written
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITITEMS SET REGISTRO='01'")));
    // The destination is in Buenos Aires but the only origin is not, so rule A is not met. The
    // answer is still true, because no permit being due is not a failure.
    ASSERT_TRUE(Solicita());
    EXPECT_TRUE(Archivos().isEmpty());
    // rule "D": the destination alone is enough, the Córdoba origin is sent
    Parametro(QStringLiteral("SI00115"), Fila({{99, QStringLiteral("T")}, {100, QStringLiteral("D")}}));
    ASSERT_TRUE(Solicita());
    // Provinces are written as one letter: the CB of the warehouse row becomes X, as BA becomes B
    // in the other records.
    EXPECT_TRUE(Archivo().contains("|Ruta 9 km 700| |S/N| | | |X5000|") && Archivo().contains(Ansi::Codificar(QStringLiteral("|Córdoba|X|"))));
    QFile::remove(Carpeta() + Archivos().last());
    // rule "O": the origin must require it
    Parametro(QStringLiteral("SI00115"), Fila({{99, QStringLiteral("T")}, {100, QStringLiteral("O")}}));
    // The same movement that rule D let through is stopped here, since its only origin is in
    // Córdoba.
    ASSERT_TRUE(Solicita());
    EXPECT_TRUE(Archivos().isEmpty());

    // the delivery address the movement names replaces its own
    Parametro(QStringLiteral("SI00115"), Fila({{99, QStringLiteral("T")}, {100, QStringLiteral("D")}}));
    // Names row 002 of the customer's delivery addresses.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET ENTREGA='002'")));
    ASSERT_TRUE(Solicita());
    // Street, postal code, town and province all come from the delivery row, none from the
    // movement: 7000 and Tandil stand where B7600 and Mar del Plata were.
    EXPECT_TRUE(Archivo().contains("|1|Belgrano 55| |S/N| | | |7000|Tandil|B| |NO|"));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(COT, DatesVoucherSentAndWhenNothingIsAsked)
{
    // two days back: today; twenty ahead: the issue date
    Movimiento(QStringLiteral("FCA"), -2, QStringLiteral("C001"), QStringLiteral("T01"), {{"001", "ART1", "02", 2.5, "UN", 1000, 1000, 300}});
    // The transport date cannot be earlier than today. An issue date two days back stays in field
    // 2 while field 4 and the file name take today's date; one in the future is used in all three.
    ASSERT_TRUE(Solicita());
    QString nombre;
    EXPECT_TRUE(Archivo(&nombre).contains(Ansi::Codificar(QStringLiteral("02|") + Hoy(-2) + QStringLiteral("|0010000300001234|") + Hoy() + QStringLiteral("|"))));
    EXPECT_TRUE(nombre.contains(QStringLiteral("_") + Hoy() + QStringLiteral("_")));
    QFile::remove(Carpeta() + nombre);
    // The next movement has the same number and code as this one, and both tables must be empty so
    // that the queries of the tests, which have no condition, still speak of a single voucher.
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ITITEMS")) && Sql(QStringLiteral("DELETE FROM ITCABEZA")));
    Movimiento(QStringLiteral("FCA"), 20, QStringLiteral("C001"), QStringLiteral("T01"), {{"001", "ART1", "02", 2.5, "UN", 1000, 1000, 300}});
    ASSERT_TRUE(Solicita());
    EXPECT_TRUE(Archivo(&nombre).contains(Ansi::Codificar(QStringLiteral("02|") + Hoy(20) + QStringLiteral("|0010000300001234|") + Hoy(20) + QStringLiteral("|"))));
    EXPECT_TRUE(nombre.contains(QStringLiteral("_") + Hoy(20) + QStringLiteral("_")));
    QFile::remove(Carpeta() + nombre);

    // an invoice with its own delivery note sends the note: kind RE, letter R
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET NROREMITOREAL='0000700000077'")));
    ASSERT_TRUE(Solicita());
    // The prefix changes with the voucher sent: 001 for the invoice becomes 091 for the delivery
    // note, followed by the note's own thirteen digits.
    EXPECT_TRUE(Archivo().contains("|0910000700000077|"));
    QFile::remove(Carpeta() + Archivos().last());

    // an invoice made from delivery notes: explained when asked for, silent when automatic
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET PEDREM='R'")));
    // PEDREM='R' marks the invoice as made from delivery notes. Both calls answer true and write
    // nothing; they differ only in whether the user is told.
    ASSERT_TRUE(Solicita(true));
    EXPECT_TRUE(ui().cajas.empty());
    ASSERT_TRUE(Solicita(false));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Solicitar el C.O.T."));
    // The box names the voucher by issue date, code, description, number and letter. The date is
    // twenty days ahead because the movement inserted last is the one asked for.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El comprobante ") + QDate::currentDate().addDays(20).toString(QStringLiteral("dd/MM/yyyy")) +
                                       QStringLiteral(" - FCA Factura A - 00003-00001234 - A  No le corresponde solicitar el C.O.T., "
                                                      "No será solicitado !!!"));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET PEDREM=NULL")));

    // automatic with the code's flag blank: nothing; asked for: it proceeds
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET CODMOV='FCB'")) && Sql(QStringLiteral("UPDATE ITITEMS SET CODMOV='FCB'")));
    codigo = QStringLiteral("FCB");
    ASSERT_TRUE(Solicita(true));
    EXPECT_TRUE(Archivos().isEmpty());
    // automatic requests switched off in the settings
    Parametro(QStringLiteral("SI00115"), Fila({{98, QStringLiteral("N")}, {99, QStringLiteral("T")}}));
    ASSERT_TRUE(Solicita(true));
    EXPECT_TRUE(Archivos().isEmpty());
    // Asked for by the user, the request goes ahead in spite of both the blank flag of the code
    // and the N in the settings; those two only hold back automatic ones.
    ASSERT_TRUE(Solicita(false));
    EXPECT_EQ(Archivos().size(), 1);
    QFile::remove(Carpeta() + Archivos().last());

    // never for the code marked "E", nor for a kind that moves no goods
    for (const char* c : {"FCE", "REC"}) {
        ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET CODMOV='%1'").arg(QLatin1String(c))) &&
                    Sql(QStringLiteral("UPDATE ITITEMS SET CODMOV='%1'").arg(QLatin1String(c))));
        codigo = QLatin1String(c);
        ASSERT_TRUE(Solicita());
        EXPECT_TRUE(Archivos().isEmpty());
    }
    // One box came from the invoice made from delivery notes and one from REC; FCE was left out
    // without a word even though the user asked.
    EXPECT_EQ(ui().cajas.size(), 2u);   // the receipt was explained
}

TEST_P(COT, BuyerCarriesAndMissingCustomer)
{
    // no carrier and a DNI buyer: he carries the goods himself
    Movimiento(QStringLiteral("FCA"), 0, QStringLiteral("C002"), QString(), {{"001", "ART1", "02", 2.5, "UN", 1000, 1000, 300}});
    // The empty carrier is what leads here. With a DNI there is no firm that could be named as
    // carrier, so nothing is requested, the user is told why, and the answer is true.
    ASSERT_TRUE(Solicita());
    EXPECT_TRUE(Archivos().isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("  No se le solicitará el C.O.T. debido a que el comprador traslada los "
                                                            "bienes adquiridos en su propio vehículo o medio de transporte.")));
    // a CUIT buyer without carrier: he is the carrier
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET CLIENTE='C001'")));
    ASSERT_TRUE(Solicita());
    // Field 36 takes the buyer's own CUIT from the customer row, and the plate fields after it
    // stay blank.
    EXPECT_TRUE(Archivo().contains("|B|30711111112| | | | | | |0|"));
    // a customer that does not exist
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET CLIENTE='C999'")));
    // Unlike a permit that is not due, a missing customer is an error: it answers false and shows
    // its box even when the request is automatic.
    EXPECT_FALSE(Solicita(true));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No se encontró el Cliente C999 para solicitar el C.O.T., No será solicitado !!!"));
}

// The last argument turns each engine into the suffix of the test's name, so a failure says which
// one it ran on.
INSTANTIATE_TEST_SUITE_P(Motores, COT, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// ---------------------------------------------------------------- the upload

class SubidaCOT : public COT {
protected:
    // One fake service is started for the whole suite and shared by its tests and engines. What it
    // has received or been told to answer is cleared before each test by Reiniciar.
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        COT::SetUp();
        // A skip or a failed ASSERT in the parent's SetUp only returns from that function. Without
        // this check the code below would go on with a database that was not prepared.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        // Both modes lead to the fake service. A test that must tell them apart sends one of them
        // to a dead port.
        ARBAWS::AjustesActuales.servidorPruebas = servidor->Base();
        ARBAWS::AjustesActuales.servidorProduccion = servidor->Base();
        // The client verifies the fake service's certificate against this authority, so the
        // uploads here go through real TLS.
        ARBAWS::AjustesActuales.archivoCA = servidor->CA();
        ARBAWS::AjustesActuales.msEspera = 10000;
        // The password has an ampersand, which a multipart form carries as it is, and an ñ, which
        // must travel as one Windows-1252 byte.
        Parametro(QStringLiteral("SI00129"), Fila({{1, QStringLiteral("S")}, {2, QStringLiteral("T")}, {10, QStringLiteral("usuario1")},
                                                  {25, QStringLiteral("clave&señal")}}));
        Movimiento(QStringLiteral("FCA"), 0, QStringLiteral("C001"), QStringLiteral("T01"),
                   {{"001", "ART1", "02", 2.5, "UN", 1000, 1000, 300}, {"002", "ART2", "02", 10, "KG", 234.56, 200, 10}});
    }
    void TearDown() override
    {
        // The ticket function installed by a test holds references to that test's local variables,
        // so it must not outlive the test.
        AFIPWS::ObtenerTokenYSign = nullptr;
        ARBAWS::AjustesActuales = {};
        COT::TearDown();
    }
    // Builds the agency's answer for the voucher 0010000300001234. It carries an error entry even
    // when the note was processed, so an accepted case also shows that the error is ignored then.
    // The integrity code has 70 characters: 20 Z and then 50 I.
    static QString Aceptado(const QString& procesado = QStringLiteral("SI"))
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa>"
                              "<numeroComprobante>123456789012</numeroComprobante><codigoIntegridad>") +
               QString(20, QLatin1Char('Z')) + QString(50, QLatin1Char('I')) +
               QStringLiteral("</codigoIntegridad><validacionesRemitos><remito><numeroUnico>0010000300001234</numeroUnico><procesado>") +
               procesado +
               QStringLiteral("</procesado><errores><error><codigo>12</codigo><descripcion>CUIT inválido</descripcion></error></errores>"
                              "</remito></validacionesRemitos></TBCOMPROBANTE>");
    }
    // value() gives an empty request when there is none at that index, so a missing upload shows
    // as a failed comparison, not a crash.
    QByteArray CuerpoRecibido(int i = 0) const { return servidor->Pedidos().value(i).cuerpo; }
    // Has no WHERE, which is enough because each upload test keeps a single row in ITCABEZA.
    QVariant Columna(const char* c) { return base.Valor(QStringLiteral("SELECT %1 FROM ITCABEZA").arg(QLatin1String(c))); }
    static std::unique_ptr<ServicioFalso> servidor;
};
std::unique_ptr<ServicioFalso> SubidaCOT::servidor;

TEST_P(SubidaCOT, AcceptedFormByteForByteAndPermitStored)
{
    // " si " in lower case and with spaces must count the same as "SI".
    servidor->Responder(200, Aceptado(QStringLiteral(" si ")));
    // The count of loaded documents is global and only grows, so it is read before the request and
    // compared by difference.
    const qint64 cargas = DocumentoXml::Interno::Cargas;
    ASSERT_TRUE(Solicita()) << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
    // the answer is loaded once: its dump, its error and the permit read that document
    EXPECT_EQ(DocumentoXml::Interno::Cargas - cargas, 1);
    QString nombre;
    const QByteArray archivo = Archivo(&nombre);
    const auto pedidos = servidor->Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].metodo, QStringLiteral("POST"));
    EXPECT_EQ(pedidos[0].ruta, QLatin1String(ARBAWS::RutaUsuario));
    EXPECT_TRUE(pedidos[0].tls);
    EXPECT_EQ(pedidos[0].Cabecera("Content-Type"), QByteArray("multipart/form-data; boundary=AaB03x"));
    // The literal is split after \xF1 because the compiler would take the following "a" as another
    // hexadecimal digit. The request file already ends in a line break, and the form adds its own
    // before the closing boundary, so two follow one another there.
    const QByteArray esperado = QByteArray("--AaB03x\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nusuario1\r\n"
                                           "--AaB03x\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\nclave&se\xF1" "al\r\n"
                                           "--AaB03x\r\nContent-Disposition: form-data; name=\"file\"; filename=\"") +
                                nombre.toLatin1() + "\"\r\nContent-Type: text/plain\r\n\r\n" + archivo + "\r\n--AaB03x--\r\n";
    EXPECT_EQ(CuerpoRecibido(), esperado);
    EXPECT_TRUE(archivo.contains("Ferreter\xED" "a Sur"));   // Windows-1252 on the wire too
    EXPECT_EQ(Columna("COTID").toString(), QStringLiteral("123456789012"));
    // Only the last 50 of the 70 characters are stored; the 20 Z in front are dropped.
    EXPECT_EQ(Columna("COTCI").toString(), QString(50, QLatin1Char('I')));
    EXPECT_FALSE(Columna("COT").isNull());
    // the answer beside the request file
    EXPECT_TRUE(QFile::exists(Carpeta() + nombre.chopped(4) + QStringLiteral(".xml")));
}

// The agency's answer read by local names; the company zero-filled is ours.
TEST_P(SubidaCOT, AnAnswerWithPrefixesNamingTheCompanyIsRead)
{
    QString t = Aceptado().replace(QStringLiteral(">30712345671<"), QStringLiteral(">030712345671<"));
    // Only the root and the permit number get the prefix. The other elements keep plain names, so
    // the reader has to cope with both in one document.
    t.replace(QStringLiteral("<TBCOMPROBANTE>"), QStringLiteral("<c:TBCOMPROBANTE xmlns:c=\"urn:cot\">"))
        .replace(QStringLiteral("</TBCOMPROBANTE>"), QStringLiteral("</c:TBCOMPROBANTE>"))
        .replace(QStringLiteral("<numeroComprobante>"), QStringLiteral("<c:numeroComprobante>"))
        .replace(QStringLiteral("</numeroComprobante>"), QStringLiteral("</c:numeroComprobante>"));
    servidor->Responder(200, t);
    ASSERT_TRUE(Solicita()) << ui().Ultima().texto.toStdString();
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(Columna("COTID").toString(), QStringLiteral("123456789012"));
}

TEST_P(SubidaCOT, RefusalsStoreNothingAndSpendTheNumber)
{
    // The box is compared by its beginning because some texts go on with details, such as the
    // parser's description of a page that is not XML.
    struct Caso { int estado; QString cuerpo; QString titulo; QString comienzo; };
    const Caso casos[] = {
        {200, QStringLiteral("<TBError><mensajeError> Usuario o clave incorrectos </mensajeError></TBError>"),
         QStringLiteral("Respuesta de ARBA"), QStringLiteral("Error de respuesta = Usuario o clave incorrectos")},
        {200, Aceptado(QStringLiteral("NO")), QStringLiteral("Respuesta de ARBA"),
         QStringLiteral("Error Nº: 12\r\n\r\nCUIT inválido\r\n\r\nNumero de Comprobante: 0000300001234")},
        // another company's lot: its permit is none of ours
        {200, Aceptado().replace(QStringLiteral(">30712345671<"), QStringLiteral(">30799999991<")), QStringLiteral("Respuesta de ARBA"),
         QStringLiteral("La respuesta no corresponde a lo enviado: la respuesta nombra otro valor de CUIT de la empresa (enviado "
                        "\"30712345671\", recibido \"30799999991\").\r\n\r\nError Nº: 91")},
        {200, QStringLiteral("<html><body><h1>Bad gateway</h1>"), QStringLiteral("Respuesta de ARBA"),
         QStringLiteral("Error de respuesta = Error Nº: ")},
        {500, Aceptado(), QStringLiteral("Respuesta de ARBA"), QStringLiteral("ARBA respondió con el estado HTTP 500")},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comienzo.toStdString());
        servidor->Responder(c.estado, c.cuerpo);
        // Boxes pile up over the cases, so they are cleared for Ultima() to belong to this one.
        ui().cajas.clear();
        EXPECT_FALSE(Solicita());
        ASSERT_FALSE(ui().cajas.empty());
        EXPECT_EQ(ui().Ultima().titulo, c.titulo);
        EXPECT_TRUE(ui().Ultima().texto.startsWith(c.comienzo)) << ui().Ultima().texto.toStdString();
        EXPECT_TRUE(Columna("COTID").isNull());
        EXPECT_TRUE(Columna("COT").isNull());
        // each request took its own number, failed or not
        ++n;
        // The .xml answers are filtered out and the list is sorted, so the last name is that of
        // the request just made.
        const QString nombre = Archivos().filter(QStringLiteral(".TXT")).last();
        EXPECT_TRUE(nombre.endsWith(QStringLiteral("_00000%1.TXT").arg(n))) << nombre.toStdString();
        EXPECT_TRUE(QFile::exists(Carpeta() + nombre.chopped(4) + QStringLiteral(".xml")));
    }

    // no answer within the bound: the connection-error box
    ARBAWS::AjustesActuales.msEspera = 700;
    // The body is a good acceptance; only the wait, longer than the 700 ms allowed, makes this
    // request fail.
    servidor->Responder(200, Aceptado(), 3);
    ui().cajas.clear();
    EXPECT_FALSE(Solicita());
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().cajas.front().titulo, QStringLiteral("Error al enviar el archivo para solicitar el C.O.T."));
    EXPECT_TRUE(ui().cajas.front().texto.contains(QStringLiteral("Error Nº: -2147012894")));
    EXPECT_TRUE(Columna("COTID").isNull());
}

TEST_P(SubidaCOT, CityAgencyTicketAndPlainHttp)
{
    // the city agency's ticket: token and sign, its own path, its own mode
    Parametro(QStringLiteral("SI00129"), Fila({{1, QStringLiteral("S")}, {2, QStringLiteral("P")}, {10, QStringLiteral("usuario1")},
                                              {25, QStringLiteral("clave1")}, {46, QStringLiteral("S")}}));
    // without the login library there is no ticket: said, nothing sent
    AFIPWS::ObtenerTokenYSign = nullptr;
    EXPECT_FALSE(Solicita());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("ticket de acceso de AGIP")));
    QStringList servicios;
    bool hayTicket = false;
    // Token and sign are filled in even when the function answers false. The next request must
    // therefore be stopped by the answer, not by an empty token.
    AFIPWS::ObtenerTokenYSign = [&](const QString& s) {
        servicios << s;
        Types::ParametrosEmpresa.WSToken = QStringLiteral("TOKEN-1");
        Types::ParametrosEmpresa.WSSign = QStringLiteral("SIGN-1");
        return hayTicket;
    };
    EXPECT_FALSE(Solicita());
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
    hayTicket = true;
    // The general mode is P, but the agency's own mode is T. With the production address on a dead
    // port, the upload can only arrive if the agency's mode was the one followed.
    Types::ParametrosEmpresa.WSModoAGIP = QStringLiteral("T");
    ARBAWS::AjustesActuales.servidorProduccion = QStringLiteral("https://127.0.0.1:9");
    servidor->Responder(200, Aceptado());
    ASSERT_TRUE(Solicita()) << ui().Ultima().texto.toStdString();
    // The login was asked on both attempts, the refused one and the accepted one, each time for
    // the same service.
    EXPECT_EQ(servicios, (QStringList{"arba_remito_elec", "arba_remito_elec"}));
    ASSERT_EQ(servidor->Pedidos().size(), 1);
    EXPECT_EQ(servidor->Pedidos()[0].ruta, QLatin1String(ARBAWS::RutaAgip));
    const QByteArray cuerpo = CuerpoRecibido();
    EXPECT_TRUE(cuerpo.startsWith("--AaB03x\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\nTOKEN-1\r\n"
                                  "--AaB03x\r\nContent-Disposition: form-data; name=\"sign\"\r\n\r\nSIGN-1\r\n"));
    // dumps and traces of the form never show the ticket or a password
    const QByteArray volcado = ARBAWS::FormularioSinCredenciales(cuerpo);
    EXPECT_FALSE(volcado.contains("TOKEN-1"));
    EXPECT_FALSE(volcado.contains("SIGN-1"));
    EXPECT_TRUE(volcado.startsWith("--AaB03x\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n****\r\n"));
    // Only the values of the credentials are masked; the request file at the end of the form is
    // kept whole.
    EXPECT_TRUE(volcado.endsWith(Archivo() + "\r\n--AaB03x--\r\n"));

    // plain HTTP: refused unless the testing endpoint is allowed it, never in production
    AFIPWS::ObtenerTokenYSign = nullptr;
    Parametro(QStringLiteral("SI00129"), Fila({{1, QStringLiteral("S")}, {2, QStringLiteral("T")}, {10, QStringLiteral("u")},
                                              {25, QStringLiteral("c")}}));
    // The address alone is enough to refuse: nothing is sent and one box gives the reason, because
    // the form carries the user and password.
    ARBAWS::AjustesActuales.servidorPruebas = QStringLiteral("http://127.0.0.1:9");
    ui().cajas.clear();
    EXPECT_FALSE(Solicita());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("no se envían sin cifrar")));
    ARBAWS::AjustesActuales.pruebasHttp = true;
    ui().cajas.clear();
    EXPECT_FALSE(Solicita());   // nothing listens there
    // First the warning that the form travels unencrypted, then the connection error. The request
    // went on after the first box, which is what the permission changes.
    ASSERT_EQ(ui().cajas.size(), 2u);
    // The mask keeps only the bits of the box's style that choose its icon.
    EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbExclamation);
    EXPECT_EQ(ui().cajas[1].titulo, QStringLiteral("Error al enviar el archivo para solicitar el C.O.T."));
    Parametro(QStringLiteral("SI00129"), Fila({{1, QStringLiteral("S")}, {2, QStringLiteral("P")}}));
    ARBAWS::AjustesActuales.servidorProduccion = QStringLiteral("http://127.0.0.1:9");
    ui().cajas.clear();
    // pruebasHttp is still on here, so this shows that it has no effect on production.
    EXPECT_FALSE(Solicita());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("no se envían sin cifrar")));
    // Only the ticket upload has arrived so far; none of the plain HTTP attempts reached the
    // service.
    EXPECT_EQ(servidor->Pedidos().size(), 1);
    // an allowed testing host over plain HTTP is reached after the warning
    Parametro(QStringLiteral("SI00129"), Fila({{1, QStringLiteral("S")}, {2, QStringLiteral("T")}, {10, QStringLiteral("u")},
                                              {25, QStringLiteral("c")}}));
    ARBAWS::AjustesActuales.servidorPruebas = servidor->BaseHttp();
    ui().cajas.clear();
    EXPECT_TRUE(Solicita()) << ui().Ultima().texto.toStdString();
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbExclamation);
    ASSERT_EQ(servidor->Pedidos().size(), 2);
    EXPECT_FALSE(servidor->Pedidos()[1].tls);
    EXPECT_EQ(servidor->Pedidos()[1].ruta, QLatin1String(ARBAWS::RutaUsuario));
    EXPECT_TRUE(CuerpoRecibido(1).startsWith("--AaB03x\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nu\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Motores, SubidaCOT, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// ---------------------------------------------------------------- the agency's answers

class RespuestasARBA : public Soporte::PruebaConUi {};

// Feeds texts straight to the two readers, with no database or service. LeerErrorARBA returns the
// error as text and opens no box, while LeerRespuestaCOT fills the number and code, or empties
// them and shows one box.
TEST_F(RespuestasARBA, VoucherAndErrorAnswers)
{
    auto remito = [](const char* unico, const char* procesado, const char* cod, const char* texto) {
        return QStringLiteral("<remito><numeroUnico>%1</numeroUnico><procesado>%2</procesado>"
                              "<errores><error><codigo>%3</codigo><descripcion>%4</descripcion></error></errores></remito>")
            .arg(QLatin1String(unico), QLatin1String(procesado), QLatin1String(cod), QLatin1String(texto));
    };
    // The spaces around 555 are there to be trimmed. No company is named in this answer, and none
    // is asked for in the calls of this test.
    auto comprobante = [](const QString& remitos) {
        return QStringLiteral("<TBCOMPROBANTE><numeroComprobante> 555 </numeroComprobante><codigoIntegridad>CI9</codigoIntegridad>"
                              "<validacionesRemitos>") + remitos + QStringLiteral("</validacionesRemitos></TBCOMPROBANTE>");
    };
    QString numero, codigo;
    const QString nuestro = QStringLiteral("0910000100000001"), otro = QStringLiteral("0910000100000002");
    // " si " is accepted; each note's own entry decides for it, wherever it stands
    ARBAWS::LeerRespuestaCOT(comprobante(remito("0910000100000002", "NO", "7", "x") + remito("0910000100000001", " si ", "", "")),
                             numero, codigo, QString(), nuestro);
    EXPECT_EQ(numero, QStringLiteral("555"));
    EXPECT_EQ(codigo, QStringLiteral("CI9"));
    EXPECT_TRUE(ui().cajas.empty());
    // refused: the box with the number from its fourth character, empty
    // outputs, though another note before it was processed
    ARBAWS::LeerRespuestaCOT(comprobante(remito("0910000100000001", "SI", "", "") +
                                         remito("0910000100000002", "NO", "7", "Falta domicilio")),
                             numero, codigo, QString(), otro);
    // Both still held 555 and CI9 from the previous call, so this shows that a refusal clears
    // them.
    EXPECT_TRUE(numero.isEmpty() && codigo.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Respuesta de ARBA"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Error Nº: 7\r\n\r\nFalta domicilio\r\n\r\nNumero de Comprobante: 0000100000002"));
    EXPECT_EQ(ui().Ultima().estilo & 0x70, Interfaz::vbCritical);

    // the error answer: its text; given to the voucher reader, nothing and no box
    const QString error = QStringLiteral("<TBError><mensajeError>  Archivo duplicado </mensajeError></TBError>");
    EXPECT_EQ(ARBAWS::LeerErrorARBA(error), QStringLiteral("Archivo duplicado"));
    EXPECT_EQ(ARBAWS::LeerErrorARBA(comprobante(QString())), QString());
    // An error answer has no entry for our note, so the voucher reader empties its outputs and
    // shows the box with error 91.
    ARBAWS::LeerRespuestaCOT(error, numero, codigo, QString(), nuestro);
    EXPECT_TRUE(numero.isEmpty() && codigo.isEmpty());
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La respuesta no corresponde a lo enviado: la respuesta no trae el remito enviado."
                                                  "\r\n\r\nError Nº: 91"));
    // Taken off so that the next check can count two boxes again and prove that the unreadable
    // page opened just one.
    ui().cajas.pop_back();

    // not XML: the parser's description, from both readers
    const QString pagina = QStringLiteral("<html><body><p>Service unavailable");
    const QString descripcion = ARBAWS::LeerErrorARBA(pagina);
    EXPECT_TRUE(descripcion.startsWith(QStringLiteral("Error Nº: "))) << descripcion.toStdString();
    EXPECT_TRUE(descripcion.contains(QStringLiteral("\r\nLinea: 1\r\nLinea Posición: ")));
    EXPECT_TRUE(descripcion.contains(QStringLiteral("\r\nPosición en el Archivo: ")));
    EXPECT_TRUE(descripcion.contains(QStringLiteral("\r\nTexto Fuente: ")));
    // An empty text is reported like one that is not XML, instead of being taken for an answer
    // without errors.
    EXPECT_TRUE(ARBAWS::LeerErrorARBA(QString()).startsWith(QStringLiteral("Error Nº: ")));
    ARBAWS::LeerRespuestaCOT(pagina, numero, codigo, QString(), nuestro);
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().Ultima().texto, descripcion);
}

// An answer without an entry for our note, or with two, grants it nothing:
// error 91, one box.
TEST_F(RespuestasARBA, NoEntryOrTwoForOurNoteDecideNothing)
{
    auto remito = [](const char* unico, const char* procesado) {
        return QStringLiteral("<remito><numeroUnico>%1</numeroUnico><procesado>%2</procesado></remito>")
            .arg(QLatin1String(unico), QLatin1String(procesado));
    };
    auto comprobante = [](const QString& remitos) {
        return QStringLiteral("<TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa><numeroComprobante>555</numeroComprobante>"
                              "<codigoIntegridad>CI9</codigoIntegridad><validacionesRemitos>") +
               remitos + QStringLiteral("</validacionesRemitos></TBCOMPROBANTE>");
    };
    // Spaces around the note's number do not make it a different one, so the fourth case still
    // counts two entries. A minus sign does make another company, although a leading zero does
    // not.
    const struct {
        const char* caso;
        QString respuesta;
        const char* motivo;
    } casos[] = {
        {"another note only", comprobante(remito("0910000100000002", "SI")), "la respuesta no trae el remito enviado"},
        {"no notes", comprobante(QString()), "la respuesta no trae el remito enviado"},
        {"ours twice", comprobante(remito("0910000100000001", "SI") + remito("0910000100000001", "NO")),
         "la respuesta nombra más de una vez el remito enviado"},
        {"ours twice, both processed", comprobante(remito("0910000100000001", "SI") + remito(" 0910000100000001 ", "SI")),
         "la respuesta nombra más de una vez el remito enviado"},
        {"another company", QString(comprobante(remito("0910000100000001", "SI"))).replace(QStringLiteral("30712345671"),
                                                                                          QStringLiteral("-30712345671")),
         "CUIT de la empresa"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        // The outputs start with other values, so finding them empty proves the reader cleared
        // them.
        QString numero = QStringLiteral("x"), codigo = QStringLiteral("y");
        ARBAWS::LeerRespuestaCOT(c.respuesta, numero, codigo, QStringLiteral("30712345671"), QStringLiteral("0910000100000001"));
        EXPECT_TRUE(numero.isEmpty() && codigo.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().Ultima().texto.contains(QString::fromUtf8(c.motivo))) << ui().Ultima().texto.toStdString();
        EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("Error Nº: 91")));
    }
    // our note processed, but the lot brings no number (left out or blank): one box, nothing taken
    const QString procesada = comprobante(remito("0910000100000001", "SI"));
    // Must match the text built by comprobante to the letter; otherwise the replacements below
    // change nothing and the number stays in the answer.
    const QString numeroDado = QStringLiteral("<numeroComprobante>555</numeroComprobante>");
    for (const QString& respuesta : {QString(procesada).replace(numeroDado, QString()),
                                     QString(procesada).replace(numeroDado, QStringLiteral("<numeroComprobante> </numeroComprobante>"))}) {
        ui().cajas.clear();
        QString numero = QStringLiteral("x"), codigo = QStringLiteral("y");
        ARBAWS::LeerRespuestaCOT(respuesta, numero, codigo, QStringLiteral("30712345671"), QStringLiteral("0910000100000001"));
        EXPECT_TRUE(numero.isEmpty() && codigo.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("La respuesta no trae el número del C.O.T.\r\n\r\nError Nº: 91"));
    }
    // the file's note: its "02" line's unique number
    EXPECT_EQ(ARBAWS::RemitoDelArchivo(QStringLiteral("01|30712345671\r\n02|20261201|0910000100000001|20261201| |E\r\n04|1")),
              QStringLiteral("0910000100000001"));
}

// Our note's entry must say it was processed: without its state word (or
// with two) it is refused, and the box says why (an approval needs it).
TEST_F(RespuestasARBA, ANoteWithoutItsStateWordIsRefusedAndTheBoxSaysWhy)
{
    // The %1 takes the state element under test; the rest of the lot is good, so that element
    // alone decides the refusal.
    const QString lote = QStringLiteral("<TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa><numeroComprobante>555"
                                        "</numeroComprobante><codigoIntegridad>CI9</codigoIntegridad><validacionesRemitos>"
                                        "<remito><numeroUnico>0910000100000001</numeroUnico>%1</remito></validacionesRemitos>"
                                        "</TBCOMPROBANTE>");
    // A state word that is only spaces counts as left out. When two disagree neither wins, even if
    // the first says SI.
    const struct {
        const char* caso;
        const char* estado;
        const char* motivo;
    } casos[] = {
        {"left out", "", "La respuesta no dice si el remito fue procesado (no trae procesado)."},
        {"empty", "<procesado> </procesado>", "La respuesta no dice si el remito fue procesado (no trae procesado)."},
        {"twice", "<procesado>SI</procesado><procesado>NO</procesado>",
         "La respuesta trae valores distintos de procesado del remito (\"SI\" y \"NO\")."},
        {"not processed, no error", "<procesado>NO</procesado>",
         "El remito no fue procesado (procesado = \"NO\") y la respuesta no trae el error."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui().cajas.clear();
        QString numero = QStringLiteral("x"), codigo = QStringLiteral("y");
        ARBAWS::LeerRespuestaCOT(lote.arg(QLatin1String(c.estado)), numero, codigo, QStringLiteral("30712345671"),
                                 QStringLiteral("0910000100000001"));
        EXPECT_TRUE(numero.isEmpty() && codigo.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        // The note's number is shown from its fourth character, so 0910000100000001 loses 091 and
        // reads 0000100000001.
        EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8(c.motivo) + QStringLiteral("\r\n\r\nError Nº: 91\r\n\r\nNumero de Comprobante: "
                                                                                     "0000100000001"));
    }
}

// The permit, the state and the errors are our note's and its lot's: copies
// beside our note's entry, or in another note's, change nothing.
TEST_F(RespuestasARBA, DecoysOutsideOurNoteDecideNothing)
{
    // Describes a good answer and what to copy around it: the state word, an error block that
    // would refuse the note, and the entry and key that tell one note from another.
    Senuelos::Pedido p;
    p.respuesta = QStringLiteral("<TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa><numeroComprobante>555</numeroComprobante>"
                                 "<codigoIntegridad>CI9</codigoIntegridad><validacionesRemitos><remito><numeroUnico>"
                                 "0910000100000001</numeroUnico><procesado>SI</procesado></remito></validacionesRemitos>"
                                 "</TBCOMPROBANTE>");
    p.hojas = {QStringLiteral("procesado")};
    p.agregados = {QStringLiteral("<errores><error><codigo>7</codigo><descripcion>Falta domicilio</descripcion></error></errores>")};
    p.nodo = p.entrada = QStringLiteral("remito");
    p.clave = QStringLiteral("numeroUnico");
    // Puts all a caller could notice into one text: number, code and each box. Comparing that text
    // shows a difference in any of them, an extra box included.
    auto huella = [&](const QString& texto) {
        ui().cajas.clear();
        QString numero, codigo;
        ARBAWS::LeerRespuestaCOT(texto, numero, codigo, QStringLiteral("30712345671"), QStringLiteral("0910000100000001"));
        QString t = numero + QLatin1Char('|') + codigo;
        for (const auto& c : ui().cajas) t += QLatin1Char('\n') + c.texto;
        return t;
    };
    // The reference is checked by itself first, because if it were empty the variants could match
    // it while granting nothing.
    const QString limpia = huella(p.respuesta);
    EXPECT_EQ(limpia, QStringLiteral("555|CI9"));
    for (const Senuelos::Variante& v : Senuelos::Variantes(p)) EXPECT_EQ(huella(v.texto), limpia) << v.nombre.toStdString();
    // Each decoy passed alone; here they are all in one document, where they could act together.
    EXPECT_EQ(huella(Senuelos::Todos(p)), limpia);
}

TEST_F(RespuestasARBA, RequestFileReading)
{
    // every byte back as one character, so the upload sends the same bytes
    QByteArray todos;
    // Starts at 1, leaving out the zero byte. The range includes the bytes Windows-1252 does not
    // assign, which must also come back unchanged.
    for (int i = 1; i < 256; ++i) todos += char(i);
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("TB_1.TXT"), todos);
    EXPECT_EQ(Ansi::Codificar(ARBAWS::LeerArchivo(Carpeta() + QStringLiteral("TB_1.TXT"))), todos);
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("vacio.TXT"), QByteArray());
    EXPECT_EQ(ARBAWS::LeerArchivo(Carpeta() + QStringLiteral("vacio.TXT")), QString());
    // A missing file in a folder that exists reads as empty without a word; a missing folder,
    // below, opens a box that ends with the full path.
    EXPECT_EQ(ARBAWS::LeerArchivo(Carpeta() + QStringLiteral("falta.TXT")), QString());
    EXPECT_TRUE(ui().cajas.empty());
    const QString sinCarpeta = Carpeta() + QStringLiteral("no-existe/TB_2.TXT");
    EXPECT_EQ(ARBAWS::LeerArchivo(sinCarpeta), QString());
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Archivo"));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("Archivo: \r\n\r\n") + sinCarpeta));
    // a folder in place of the file is not read either
    EXPECT_EQ(ARBAWS::LeerArchivo(Carpeta()), QString());
    // The folder given as a file added its own box to the earlier one.
    EXPECT_EQ(ui().cajas.size(), 2u);
}
