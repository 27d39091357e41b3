// The traceability file of a stock movement, byte for byte: serial numbers,
// batches, both signs, receipts, commas in free text, the delivery-note
// fields, and the cases that write nothing and take no number.
#include "BaseLogs.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/RutinasZebrioTrazabilidad.h"
#include "platform/Ansi.h"

#include <QDate>
#include <QDir>
#include <QFile>

using PruebaLogs::Motor;

// Runs the traceability writer on a small test database and compares the CSV it leaves with
// expected bytes, once for each engine. SetUp creates the base and loads lookup rows, customers,
// articles, batches and serial numbers; a test then adds a movement with Movimiento, runs Genera
// and reads the newest file with Ultimo. Movimiento must come before Genera, which takes the
// movement code from the member it sets. Files and counter live on through a test, so its later
// steps depend on the earlier ones.
class Trazabilidad : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.LongitudSucursal = 5;
        RutinasGenerales::LetraRemitos = QStringLiteral("R");
        // The blanks inside these texts are data: they place the two-letter code at offset 15, as
        // in Factura A plus six blanks and then FC, and the transfer's T at offset 21. Closing
        // them up would move both.
        for (const auto& [clave, funcion] :
             {std::pair{"SI121FCA", "Factura A      FC"}, std::pair{"SI121REM", "Remito         RE"},
              std::pair{"SI121ING", "Ingreso        RM"}, std::pair{"SI121TRF", "Transferencia  TR    T"},
              std::pair{"SI031BA", "Buenos Aires"}})
            Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('%1','%2')").arg(QLatin1String(clave), QLatin1String(funcion)));
        // The commas in name, telephones and address are there to be escaped, and BA is to come
        // out as Buenos Aires through the SI031BA row; the member cliente holds the expected
        // result.
        Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CUIT,AUXILIAR1,TELEFONOS,DIRECCION,LOCALIDAD,CODPOSTAL,PROVINCIA) VALUES "
                           "('C001','Farmacia Sol, S.R.L.','30-71111111-2','GLN 779','4444-1111, int. 2','Mitre 100, 1er piso',"
                           "'Quilmes','1878','BA')"));
        Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO,RAZONSOC,CUIT) VALUES ('C002','Droguería Norte','30-72222222-3')"));
        // A1 by serial number, A2 by batch, A3 without barcode
        Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,CODBARRAS,NROSERIE,PARTIDA) VALUES ('A1','07790001000011 ','S','N')"));
        Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,CODBARRAS,NROSERIE,PARTIDA) VALUES ('A2','07790001000028','N','S')"));
        Sql(QStringLiteral("INSERT INTO ARTICULO (NUMERO,NROSERIE,PARTIDA) VALUES ('A3','N','N')"));
        Sql(QStringLiteral("INSERT INTO DESPACHO (ARTICULO,DESPACHO,PARTIDA,FECHAVTO) VALUES ('A2','D1','L1',%1)")
                .arg(RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2028, 3, 31))))));
        // S3 has no valid date and is stored with NULL, which gives a line with an empty expiry
        // field.
        for (const auto& [serie, vence] : {std::pair{"S1", QDate(2027, 1, 15)}, std::pair{"S2", QDate(2027, 2, 15)}, std::pair{"S3", QDate()}})
            Sql(QStringLiteral("INSERT INTO NROSERIE (ARTICULO,NUMERO,FECHAVTO) VALUES ('A1','%1',%2)")
                    .arg(QLatin1String(serie),
                         vence.isValid() ? RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(vence))) : QStringLiteral("NULL")));
    }
    bool Sql(const QString& s)
    {
        const bool ok = base.Sql(s);
        EXPECT_TRUE(ok) << s.toStdString();
        return ok;
    }
    struct Item { const char* item; const char* articulo; int signo; double unidades; const char* despacho; const char* partida; };
    // Writes one header and its items under the same fixed voucher number, and keeps the code for
    // Genera. A test that adds a second movement empties the tables first, since the updates in
    // the tests name no movement and would touch both.
    void Movimiento(const QString& codigo, std::initializer_list<Item> items, const QString& remito = QString())
    {
        this->codigo = codigo;
        const QString f = RutinasBaseDatos::FechaSQL(qint32(fecha));
        Sql(QStringLiteral("INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA,NROREAL,CLIENTE,NROREMITOREAL) VALUES "
                           "(%1,'%2','0000300001234','A','0000300001234','C001',%3)")
                .arg(f, codigo, remito.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + remito + QLatin1Char('\'')));
        for (const auto& i : items) {
            // The first arg call fills places 1 to 4 together, then each single one fills the
            // lowest place left. A double is written with a point whatever the locale, so 2.5
            // stays valid SQL.
            Sql(QStringLiteral("INSERT INTO ITITEMS (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,ARTICULO,SIGNO,UNIDADES,DESPACHO,PARTIDA) "
                               "VALUES (%1,'%2','0000300001234','A','%3','%4',%5,%6,'%7','%8')")
                    .arg(f, codigo, QLatin1String(i.item), QLatin1String(i.articulo))
                    .arg(i.signo)
                    .arg(i.unidades)
                    .arg(QLatin1String(i.despacho), QLatin1String(i.partida)));
            // Serial numbers go in as S3, S1, S2, while the expected file lists S1, S2, S3, so the
            // order has to come from the generating code and not from insertion.
            if (QLatin1String(i.articulo) == QLatin1String("A1"))
                for (const char* s : {"S3", "S1", "S2"})
                    Sql(QStringLiteral("INSERT INTO ITSERIE (FECEMISION,CODMOV,NROCOMP,LETRA,ITEM,NROSERIE,ARTICULO) VALUES "
                                       "(%1,'%2','0000300001234','A','%3','%4','A1')")
                            .arg(f, codigo, QLatin1String(i.item), QLatin1String(s)));
        }
    }
    bool Genera(const QString& operacion)
    {
        const bool r = RutinasZebrio::GeneraArchivoTrazabilidad(fecha, codigo, QStringLiteral("0000300001234"), QStringLiteral("A"), operacion);
        return r;
    }
    QStringList Archivos() const
    {
        return QDir(Carpeta() + QStringLiteral("Verifarma")).entryList(QDir::Files, QDir::Name);
    }
    // Takes the last name in order; the numbers are padded to eight digits, so name order is
    // number order and this is the newest file. Empty when there is no file.
    QByteArray Ultimo() const
    {
        const QStringList a = Archivos();
        return a.isEmpty() ? QByteArray() : Soporte::LeerBytes(Carpeta() + QStringLiteral("Verifarma/") + a.last());
    }
    // Ends the last line with CR LF too and encodes in ANSI, since the comparison is on bytes.
    static QByteArray Esperado(const QStringList& lineas) { return Ansi::Codificar(lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); }
    // voucher numbers in their display form
    static QString Numero(const QString& n) { return RutinasZebrio::FormatoNroComprobante(n); }
    QVariant Contador() { return base.Valor(QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE='SI091ST0000'")); }

    PruebaLogs::Base base;
    double fecha = Vb::FechaOle(QDate(2026, 12, 10));
    QString codigo;
    // Six fields: name, CUIT without its dashes, GLN, telephones, address and customer number.
    // Commas within a field become #COMA#, so the plain ones left separate fields.
    const QString cliente = QStringLiteral("Farmacia Sol#COMA# S.R.L.,30711111112,GLN 779,4444-1111#COMA# int. 2,"
                                           "Mitre 100#COMA# 1er piso Quilmes 1878 Buenos Aires,C001");
};

TEST_P(Trazabilidad, InvoiceSerialsBatchesAndBothSigns)
{
    // Three units of A1 with three serial numbers give three lines of quantity 1; A3 has no
    // barcode and gives none; A2 gives one line per batch, the last with the opposite sign.
    Movimiento(QStringLiteral("FCA"), {{"001", "A1", -1, 3, "", ""}, {"002", "A3", -1, 5, "", ""}, {"003", "A2", -1, 2.5, "D1", "L1"},
                                       {"004", "A2", 1, 1, "D9", "L2"}});
    // the folder is made when missing
    ASSERT_TRUE(Genera(QStringLiteral("FC")));
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("ST00000001.CSV")});
    const QString factura = QStringLiteral("10/12/2026,A-") + Numero(QStringLiteral("0000300001234"));
    // Fields 1 to 5 are barcode, serial, batch, expiry and quantity, 6 and 7 the delivery note, 8
    // and 9 the voucher, then the customer. An outgoing line ends with five more empty fields, a
    // return does not. The blank stored after A1's barcode is gone.
    EXPECT_EQ(Ultimo(), Esperado({QStringLiteral("#VF_DESPACHAR"),
                                  QStringLiteral("07790001000011,S1,,15/01/2027,1,,,") + factura + QLatin1Char(',') + cliente + QStringLiteral(",,,,,"),
                                  QStringLiteral("07790001000011,S2,,15/02/2027,1,,,") + factura + QLatin1Char(',') + cliente + QStringLiteral(",,,,,"),
                                  QStringLiteral("07790001000011,S3,,,1,,,") + factura + QLatin1Char(',') + cliente + QStringLiteral(",,,,,"),
                                  QStringLiteral("07790001000028,,L1,31/03/2028,2.5,,,") + factura + QLatin1Char(',') + cliente + QStringLiteral(",,,,,"),
                                  // a return: its batch has no record, so no expiry
                                  QStringLiteral("07790001000028,,L2,,1,,,") + factura + QLatin1Char(',') + cliente}));
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();

    // the first traced item gives the tag; the invoice with its own delivery note
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITITEMS SET SIGNO=1 WHERE ITEM='001'")) &&
                Sql(QStringLiteral("UPDATE ITCABEZA SET NROREMITOREAL='0000700000077',NROREMCLTE='0000900000009',LETRAREMCLTE='X',"
                                   "FECREMCLTE=%1").arg(RutinasBaseDatos::FechaSQL(qint32(Vb::FechaOle(QDate(2026, 12, 9)))))));
    ASSERT_TRUE(Genera(QStringLiteral("FC")));
    const QStringList lineas = Ansi::Decodificar(Ultimo()).split(QStringLiteral("\r\n"));
    // The tag, three serials, two batches, and the empty piece after the last CR LF.
    ASSERT_EQ(lineas.size(), 7);
    EXPECT_EQ(lineas[0], QStringLiteral("#VF_DEVOLUCION"));
    // A returned item reports the customer's own note (letter X, 9 December); the outgoing one
    // below reports the movement's note, with LetraRemitos and the movement's date.
    EXPECT_EQ(lineas[1], QStringLiteral("07790001000011,S1,,15/01/2027,1,09/12/2026,X-") + Numero(QStringLiteral("0000900000009")) + QLatin1Char(',') +
                             factura + QLatin1Char(',') + cliente);
    EXPECT_EQ(lineas[4], QStringLiteral("07790001000028,,L1,31/03/2028,2.5,10/12/2026,R-") + Numero(QStringLiteral("0000700000077")) +
                             QLatin1Char(',') + factura + QLatin1Char(',') + cliente + QStringLiteral(",,,,,"));
    EXPECT_EQ(Archivos().size(), 2);
}

TEST_P(Trazabilidad, ReceiptsDeliveryNotesAndNothingToTrace)
{
    // a movement without barcoded items: no file and no number
    Movimiento(QStringLiteral("ING"), {{"001", "A3", 1, 5, "", ""}});
    ASSERT_TRUE(Genera(QStringLiteral("RM")));
    EXPECT_TRUE(Archivos().isEmpty());
    EXPECT_TRUE(Contador().isNull());
    // an operation without an event writes nothing either
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITITEMS SET ARTICULO='A2',PARTIDA='L1',DESPACHO='D1'")));
    // The item was made traceable just before, so the operation is the one reason left for writing
    // nothing.
    ASSERT_TRUE(Genera(QStringLiteral("XX")));
    EXPECT_TRUE(Contador().isNull());

    // a receipt: the quantity with its sign, five fields
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITITEMS SET SIGNO=-1")));
    ASSERT_TRUE(Genera(QStringLiteral("RM")));
    EXPECT_EQ(Ultimo(), Esperado({QStringLiteral("#VF_ALTALOTE"), QStringLiteral("07790001000028,,L1,31/03/2028,-5")}));

    // a delivery note moved as stock movement: the note in fields 6 and 7
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ITITEMS")) && Sql(QStringLiteral("DELETE FROM ITSERIE")) &&
                Sql(QStringLiteral("DELETE FROM ITCABEZA")));
    Movimiento(QStringLiteral("REM"), {{"001", "A2", -1, 4, "D1", "L1"}});
    ASSERT_TRUE(Genera(QStringLiteral("MM")));
    // The movement's own number is the note, under R although its header has the letter A, and the
    // voucher fields 8 and 9 stay empty.
    EXPECT_EQ(Ultimo(), Esperado({QStringLiteral("#VF_DESPACHAR"), QStringLiteral("07790001000028,,L1,31/03/2028,4,10/12/2026,R-") +
                                                                       Numero(QStringLiteral("0000300001234")) + QStringLiteral(",,,") +
                                                                       cliente + QStringLiteral(",,,,,")}));
    // the customer to report is FILLER when given; missing: nothing
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET FILLER='C002'")));
    ASSERT_TRUE(Genera(QStringLiteral("MM")));
    // The literal is split after the byte ED because the following a would be read as another hex
    // digit. The three blanks are what joins the four empty parts of the address.
    EXPECT_TRUE(Ultimo().contains(",Droguer\xED" "a Norte,30722222223,,,   ,C002,,,,,\r\n"));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE ITCABEZA SET FILLER='C999'")));
    const int antes = Archivos().size();
    ASSERT_TRUE(Genera(QStringLiteral("MM")));
    EXPECT_EQ(Archivos().size(), antes);

    // a transfer takes only its entry side
    ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ITITEMS")) && Sql(QStringLiteral("DELETE FROM ITCABEZA")));
    Movimiento(QStringLiteral("TRF"), {{"001", "A2", -1, 4, "D1", "L1"}, {"002", "A2", 1, 4, "D1", "L1"}});
    // Two items of 4 units go in with opposite signs and one line comes out, from the positive
    // one.
    ASSERT_TRUE(Genera(QStringLiteral("RI")));
    EXPECT_EQ(Ultimo(), Esperado({QStringLiteral("#VF_ALTALOTE"), QStringLiteral("07790001000028,,L1,31/03/2028,4")}));
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();

    // a file that cannot be written: the box, False, the number spent
    const QString numero = Contador().toString();
    QFile::remove(Carpeta() + QStringLiteral("Verifarma/") + Archivos().last());
    for (const QString& a : Archivos()) QFile::remove(Carpeta() + QStringLiteral("Verifarma/") + a);
    QDir().rmdir(Carpeta() + QStringLiteral("Verifarma"));
    // A plain file in the folder's place makes the folder impossible to create; the old files had
    // to go first because rmdir removes empty folders only.
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("Verifarma"), "no es una carpeta");
    EXPECT_FALSE(Genera(QStringLiteral("RI")));
    EXPECT_FALSE(ui().cajas.empty());
    EXPECT_NE(Contador().toString(), numero);
}

INSTANTIATE_TEST_SUITE_P(Motores, Trazabilidad, ::testing::Values(Motor::Sqlite, Motor::Postgres),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
