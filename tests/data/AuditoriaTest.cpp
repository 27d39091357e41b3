// Audit rows: the readable key per table, and the AUDITA row written only
// with security on, inside the caller's transaction.
#include "BaseEmpresaPrueba.h"
#include "data/RutinasPelvorAuditoria.h"

using namespace RutinasGenerales;
using Types::ParametrosEmpresa;
// The empty subclass only gives the suite its own name, so that TEST_P and the instantiation at
// the end can refer to it; connection, globals and the Filas helper all come from the shared
// fixture.
class Auditoria : public PruebasDatos::BaseEmpresa {};

// Runs a table of raw keys through ClaveLegibleAuditoria and compares the text. The key has no
// separators, so its fields can only be told apart by table, menu, operation and length; the cases
// vary each of these.
TEST(ClaveAuditoria, LegiblePorTabla)
{
    // This is a plain TEST without the company fixture, so it has to save the global parameters
    // itself before changing them.
    const auto guardado = ParametrosEmpresa;
    // The expected splits rest on this length: with 5 branch digits, 0000100000123 is branch 00001
    // followed by the 8-digit number 00000123. Another value would move the field borders in the
    // cases below.
    ParametrosEmpresa.LongitudSucursal = 5;
    struct Caso {
        const char* tabla;
        const char* menu;
        const char* op;
        QString clave;
        QString legible;
    };
    // The client code here has 7 characters while the supplier code P01 has 3, so the same voucher
    // number starts at different positions in the customer and supplier keys.
    const QString cli = QStringLiteral("C000001");          // 7
    const QString comp = QStringLiteral("0000100000123");   // 13 = L + 8
    const QString real = QStringLiteral("0000200000456");
    const Caso casos[] = {
        // 22 characters, not more than L + 17: the short layout.
        {"CTACLICOMP", "FC", "N", cli + comp + QStringLiteral("FC"),
         QStringLiteral("Cliente=C000001 Comprobante=0000100000123 Codigo=FC")},
        {"CTACLICOMP", "FC", "N", cli + comp + QStringLiteral("FC") + real,
         QStringLiteral("Cliente=C000001 Comprobante=0000100000123 Codigo=FC Nro Real=0000200000456")},
        {"CTAPROCOMP", "CP", "N", QStringLiteral("P01") + comp + QStringLiteral("FA") + real,
         QStringLiteral("Proveedor=P01 Comprobante=0000100000123 Codigo=FA Nro Real=0000200000456")},
        {"CTAPRO", "OP", "N", QStringLiteral("P01") + comp + QStringLiteral("OP"),
         QStringLiteral("Proveedor=P01 Comprobante=0000100000123 Codigo=OP")},
        {"CTAPRO", "CP", "V", QStringLiteral("P01") + comp + QStringLiteral("FA"),
         QStringLiteral("Proveedor=P01 Comprobante=0000100000123 Codigo=FA")},
        {"CTAPRO", "CP", "N", QStringLiteral("P01") + comp + QStringLiteral("FA") + real + QStringLiteral("NC"),
         QStringLiteral("Proveedor=P01 Cabeza=0000100000123 Codigo=FA Aplicado=0000200000456 Codigo=NC")},
        // The batch's own key under menu "CC" is stored as it comes.
        {"CTAPRO", "CC", "N", QStringLiteral("P01") + comp + QStringLiteral("FA") + real + QStringLiteral("NC"),
         QStringLiteral("P01") + comp + QStringLiteral("FA") + real + QStringLiteral("NC")},
        {"CTACLI", "RC", "N", cli + comp + QStringLiteral("RC") + real + QStringLiteral("FC"),
         QStringLiteral("Cliente=C000001 Cabeza=0000100000123 Codigo=RC Aplicado=0000200000456 Codigo=FC")},
        {"CTACLI", "RC", "N", cli + comp + QStringLiteral("RC"),
         QStringLiteral("Cliente=C000001 Comprobante=0000100000123 Codigo=RC")},
        {"PDITEMS", "", "N", cli + comp + QStringLiteral("***"),
         QStringLiteral("Cliente=C000001 Comprobante=0000100000123 Item=Todos")},
        {"OCITEMS", "", "N", QStringLiteral("P01") + comp + QStringLiteral("002"),
         QStringLiteral("Proveedor=P01 Comprobante=0000100000123 Item=002")},
        {"ORDPROD", "", "N", comp + QStringLiteral("****"), QStringLiteral("Numero=0000100000123")},
        {"ORDPROD", "", "N", comp + QStringLiteral("0007"), QStringLiteral("Numero=0000100000123 Item=0007")},
        {"ITITEMS", "", "N", QStringLiteral("15/03/2024") + QStringLiteral("RM") + comp + QStringLiteral("R0001"),
         QStringLiteral("Fecha=15/03/2024 Codigo=RM Comprobante=0000100000123 Letra=R Item=0001")},
        {"RETENCIO", "", "N", QStringLiteral("G") + QStringLiteral("P01") + QStringLiteral("15/03/2024") + comp,
         QStringLiteral("Tipo=G Proveedor=P01 Fecha=15/03/2024 Comprobante=0000100000123")},
        {"PROVEEDO", "", "E", QStringLiteral("P01"), QStringLiteral("Numero=P01")},
        {"SERVICIO", "", "N", QStringLiteral("C0001") + QStringLiteral("07"), QStringLiteral("Cliente=C0001 Item=07")},
        {"VALOR", "", "N", QStringLiteral("CH") + QStringLiteral("00001") + QStringLiteral("  123  "),
         QStringLiteral("Codigo=CH Sucursal=00001 Numero=123")},
        {"MOVFDOSI", "", "N", QStringLiteral("15/03/2024") + QStringLiteral("DP") + QStringLiteral("00001")
                                  + QStringLiteral("00000042") + QStringLiteral("A0003"),
         QStringLiteral("Fecha=15/03/2024 Codigo=DP Sucursal=00001 Numero=00000042 Letra=A Renglon=0003")},
        {"EXTRACTI", "", "N", QStringLiteral("15/03/2024") + QStringLiteral("1.1.01      ") + QStringLiteral(" 5"),
         QStringLiteral("Fecha=15/03/2024 Cuenta=1.1.01 Renglon=5")},
        {"OTRA", "", "N", QStringLiteral(" abc "), QStringLiteral("abc")},
        {"CTACLICOMP", "", "N", QStringLiteral("corta"), QStringLiteral("corta")},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the table and raw key are printed
    // to tell which one failed.
    for (const auto& c : casos)
        EXPECT_EQ(RutinasPelvor::ClaveLegibleAuditoria(QString::fromLatin1(c.menu), QString::fromLatin1(c.op), c.clave,
                                                       QString::fromLatin1(c.tabla)),
                  c.legible)
            << c.tabla << " " << qPrintable(c.clave);
    // The loop has no fatal assertion, so this restore is reached even when cases fail. An ASSERT
    // added above would return early and leave the changed branch length to later tests.
    ParametrosEmpresa = guardado;
}

// The steps build on each other: the two rows written first are the baseline for the later counts,
// so a call added in between changes the expected 2. SetUp leaves AuditaOperaciones on and
// AuditaTablas off.
TEST_P(Auditoria, AuditoriaSoloConSeguridadYDentroDeLaTransaccion)
{
    // 3 + 13 + 2 = 18 characters: supplier, voucher and code, which the row check below expects in
    // readable form.
    const QString clave = QStringLiteral("P01") + QStringLiteral("0000100000123") + QStringLiteral("FA");
    // Security off: success and nothing written, even with the audit switch on.
    SeguridadActiva = false;
    EXPECT_TRUE(RutinasPelvor::GrabaAuditoria(QStringLiteral("CP"), QStringLiteral("V"), clave, QStringLiteral("x"),
                                              QStringLiteral("CTAPRO")));
    EXPECT_TRUE(Filas(QStringLiteral("SELECT * FROM AUDITA")).isEmpty());

    // From here on calls are expected to write; TearDown switches security off again.
    SeguridadActiva = true;
    ASSERT_TRUE(RutinasPelvor::GrabaAuditoria(QStringLiteral("CP"), QStringLiteral("V"), clave, QStringLiteral(" detalle "),
                                              QStringLiteral("CTAPRO")));
    // Stays on for the rest of the test, including the AuditaTablas calls at the end, until
    // TearDown restores the saved parameters.
    ParametrosEmpresa.AuditaTablas = true;
    // A log-off style entry has neither key nor table; it checks how empty values are stored and
    // that the details lose their outer blanks.
    ASSERT_TRUE(RutinasPelvor::GrabaAuditoria(QStringLiteral("LG"), QStringLiteral("O"), QString(),
                                              QStringLiteral(" Egreso del Sistema "), QString()));
    // Sorting by SECUENCIA gives the order of writing, so index 0 is the CP row and index 1 the LG
    // row. The checks below address columns by position: 3 is CLAVE, 4 DETALLES, 5 TABLA.
    const auto filas = Filas(QStringLiteral("SELECT USUARIO,MENU,OPERACION,CLAVE,DETALLES,TABLA,COMPUTADORA,VERSION FROM AUDITA ORDER BY SECUENCIA"));
    // Fatal on purpose, since the lines below index both rows.
    ASSERT_EQ(filas.size(), 2);
    // The user code loses the padding given in SetUp, and the 26-character computer name is cut to
    // its first 15. The details are expected as null although " detalle " was passed, as this row
    // was written with AuditaTablas off.
    EXPECT_EQ(filas[0], QStringList({QStringLiteral("JUAN"), QStringLiteral("CP"), QStringLiteral("V"),
                                     QStringLiteral("Proveedor=P01 Comprobante=0000100000123 Codigo=FA"),
                                     QStringLiteral("<NULL>"), QStringLiteral("CTAPRO"), QStringLiteral("PUESTO-DE-TRABA"),
                                     RutinasBaseDatos::VersionPrograma}));
    // An empty key is stored as SQL NULL, not as an empty string; Filas keeps the two apart.
    EXPECT_EQ(filas[1][3], QStringLiteral("<NULL>"));
    EXPECT_EQ(filas[1][4], QStringLiteral("Egreso del Sistema"));
    EXPECT_EQ(filas[1][5], QStringLiteral("<NULL>"));

    // Inside the caller's transaction the row goes back with the roll-back.
    RutinasBaseDatos::Transaccion(con_, QStringLiteral("B"));
    // Without an open transaction the roll-back would have nothing to undo and the count below
    // would prove nothing.
    ASSERT_TRUE(con_->TransaccionEnCurso());
    ASSERT_TRUE(RutinasPelvor::GrabaAuditoria(QStringLiteral("CC"), QStringLiteral("N"), clave, QString(), QStringLiteral("CTAPRO")));
    // The audit call must neither commit nor end the transaction, which belongs to its caller.
    EXPECT_TRUE(con_->TransaccionEnCurso());
    RutinasBaseDatos::Transaccion(con_, QStringLiteral("R"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM AUDITA")).size(), 2);

    // A parameter row modified without a change writes nothing; a new one does.
    EXPECT_TRUE(RutinasPelvor::AuditaTablas(QStringLiteral("U"), QStringLiteral("SI0211001"), QStringLiteral("A  "),
                                            QStringLiteral("A")));
    // Old value "A  " and new value "A" differ only in trailing blanks, which does not count as a
    // change.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM AUDITA")).size(), 2);
    {
        // The inner block destroys the query before the audit call uses the same connection. The
        // row inserted is the heading of table SI02, whose description the readable key must show.
        QSqlQuery q(con_->ConexionActiva());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI02000000000','Alicuotas de IVA    05')")));
    }
    EXPECT_TRUE(RutinasPelvor::AuditaTablas(QStringLiteral("I"), QStringLiteral("SI0211001"), QString(), QStringLiteral("IVA ")));
    // The filter on menu TA leaves out the CP and LG rows; a single match also confirms that the
    // unchanged update left no trace.
    const auto t = Filas(QStringLiteral("SELECT MENU,OPERACION,CLAVE,DETALLES,TABLA FROM AUDITA WHERE MENU='TA'"));
    ASSERT_EQ(t.size(), 1);
    // SI0211001 is read as table SI02 and argument 1001, with the fifth character left out. The
    // description comes from the heading row, without its padding and the trailing 05.
    EXPECT_EQ(t[0][2], QStringLiteral("Tabla=SI02 Argumento=1001 Alicuotas de IVA"));
    EXPECT_EQ(t[0][3], QStringLiteral("Funcion = IVA"));
    EXPECT_EQ(t[0][1], QStringLiteral("N"));
}

// SetUp compares these names literally, so their spelling must match the ones tested there.
INSTANTIATE_TEST_SUITE_P(Motores, Auditoria, ::testing::Values("sqlite", "postgresql", "mysql"));
