// The document types of the vouchers, the control code and its check digit,
// the security code and the request identifier; and the request rows'
// lookup on SQLite, PostgreSQL and MariaDB.
#include "BaseSifen.h"

#include "data/Conexiones.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWS.h"

#include <QDate>
#include <QSet>

using PruebaLogs::Motor;
using Types::ParametrosEmpresa;

namespace {

// Clears every parameter first, so a mode or option changed by an earlier test does not carry
// over. The branch length of 6 covers establishment and point together: 001002 in 00100200000123.
void Empresa(const QString& ruc, const QString& persona)
{
    ParametrosEmpresa = {};
    ParametrosEmpresa.CuitNumerico = ruc;
    ParametrosEmpresa.TipoPersona = persona;
    ParametrosEmpresa.LongitudSucursal = 6;
    ParametrosEmpresa.WSModo = QStringLiteral("T");
}

} // namespace

// The digits are weighted from the right with 2, 3 and so on up to 11, then from 2 again. The
// sum's remainder by 11 gives 0 when it is 0 or 1, and otherwise 11 minus the remainder.
TEST(CodigoControl, ModuloElevenOfTheManual)
{
    struct Caso {
        const char* texto;
        const char* digito;
        const char* porque;
    };
    // Eleven ones add up to 65 for the weights 2 to 11 plus 2 for the restart, 67, remainder 1.
    // Had the weights restarted after 9, the sum would be 53 and the digit 2, so this case pins
    // the range of the weights.
    const std::vector<Caso> casos = {
        {"0180069563100100100000061202111291759571469", "4", "the manual's control code"},
        {"0", "0", "remainder 0"},
        {"6", "0", "12: remainder 1"},
        {"1", "9", "2: remainder 2"},
        {"5", "1", "10: remainder 10"},
        {"11111111111", "0", "weights 2..11 then 2 again: 67, remainder 1"},
        {"111111111111", "7", "70: remainder 4"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RutinasZebrio::DigitoVerificadorMod11(QLatin1String(c.texto), 11), QLatin1String(c.digito)) << c.porque;
}

// Checks the code piece by piece: type 2 digits, RUC 9, establishment and point 6, number 7, kind
// of person 1, date 8, kind of emission 1, security code 9 and check digit 1, which makes 44.
TEST(CodigoControl, LayoutOfTheFortyFourDigits)
{
    struct Caso {
        const char* nombre;
        const char* ruc;
        const char* persona;
        const char* tipo;
        const char* nroReal;
        QDate fecha;
        const char* fiscal;
        // The whole expected code, or null where only its pieces are compared.
        const char* cdc;
    };
    // The last case has a type with blanks around it, which must come out as 07, and a number of
    // 17 digits, of which the first six and the last seven are used: 003001 and 2345678.
    const std::vector<Caso> casos = {
        // the manual's example
        {"manual", "800695631", "F", "1", "00100100000006", {2021, 11, 29}, "E",
         "01800695631001001000000612021112917595714694"},
        {"establishment 001, point 002, number 123", "800695631", "J", "1", "00100200000123", {2026, 12, 14}, "E",
         nullptr},
        {"short RUC zero-filled, natural person, contingency", "12345", "F", "5", "00100200000123", {2026, 1, 2}, "C",
         nullptr},
        {"long RUC keeps its last 9", "99800695631", "J", " 7 ", "00300100012345678", {2026, 1, 2}, "G", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Empresa(QLatin1String(c.ruc), QLatin1String(c.persona));
        // The added 0.7 is a time of day, 16:48. It must not reach the date field, and rounding
        // the value instead of cutting it would give the next day.
        const QString cdc = SETWS::CodigoControl(QLatin1String(c.tipo), QLatin1String(c.nroReal), Vb::FechaOle(c.fecha) + 0.7,
                                                 QLatin1String(c.fiscal), QStringLiteral("759571469"));
        // Fatal, because the positions read below mean nothing in a code of another length.
        ASSERT_EQ(cdc.size(), 44) << cdc.toStdString();
        if (c.cdc) {
            EXPECT_EQ(cdc, QLatin1String(c.cdc));
        }
        // Nine zeros in front and then the last nine characters cover both ends: 12345 becomes
        // 000012345, and 99800695631 becomes 800695631.
        const QString ruc = QStringLiteral("000000000") + QLatin1String(c.ruc);
        EXPECT_EQ(cdc.mid(0, 2), QStringLiteral("0") + QString(QLatin1String(c.tipo)).trimmed());
        EXPECT_EQ(cdc.mid(2, 9), ruc.right(9));
        EXPECT_EQ(cdc.mid(11, 6), QString(QLatin1String(c.nroReal)).left(6));
        // The number loses its first digit of eight: 00000123 becomes 0000123.
        EXPECT_EQ(cdc.mid(17, 7), (QStringLiteral("0000000") + QString(QLatin1String(c.nroReal)).right(8)).right(7));
        // Only F gives 1 here; the other value used, J, gives 2.
        EXPECT_EQ(cdc.mid(24, 1), QLatin1String(c.persona) == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_EQ(cdc.mid(25, 8), c.fecha.toString(QStringLiteral("yyyyMMdd")));
        // C, the contingency case, gives 2, while E and G both give 1.
        EXPECT_EQ(cdc.mid(33, 1), QLatin1String(c.fiscal) == QLatin1String("C") ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(cdc.mid(34, 9), QStringLiteral("759571469"));
        // This uses the routine under test in ModuloElevenOfTheManual, so it proves only that the
        // digit covers the first 43 digits and stands last.
        EXPECT_EQ(cdc.right(1), RutinasZebrio::DigitoVerificadorMod11(cdc.left(43), 11));
    }
    // the Part's example: establishment 001, point 002, number 00000123, type 1
    Empresa(QStringLiteral("800695631"), QStringLiteral("J"));
    const QString cdc = SETWS::CodigoControl(QStringLiteral("1"), QStringLiteral("00100200000123"),
                                             Vb::FechaOle(QDate(2026, 12, 14)), QStringLiteral("E"), QStringLiteral("000000001"));
    EXPECT_EQ(cdc.left(2), QStringLiteral("01"));
    EXPECT_EQ(cdc.mid(11, 6), QStringLiteral("001002"));
    EXPECT_EQ(cdc.mid(17, 7), QStringLiteral("0000123"));
}

TEST(CodigoControl, RequestIdentifierAndSecurityCode)
{
    // The identifier is the establishment, the first three digits without leading zeros, followed
    // directly by the row ID: 001 and 57 give 157, 012 and 3 give 123.
    EXPECT_EQ(SETWS::IdentificadorSolicitud(QStringLiteral("00100200000123"), 57), QStringLiteral("157"));
    EXPECT_EQ(SETWS::IdentificadorSolicitud(QStringLiteral("01200200000123"), 3), QStringLiteral("123"));
    EXPECT_EQ(SETWS::IdentificadorSolicitud(QStringLiteral("10100200000123"), 100000), QStringLiteral("101100000"));
    // nine digits, never a guessable sequence: many draws, all different
    QSet<QString> vistos;
    // With nine digits a repeat among 2000 random draws is very unlikely, but not impossible; the
    // limit below lets up to four pass, so chance does not fail the test.
    for (int i = 0; i < 2000; ++i) {
        const QString s = SETWS::CodigoSeguridad();
        ASSERT_EQ(s.size(), 9);
        for (QChar c : s) ASSERT_TRUE(c.isDigit());
        vistos.insert(s);
    }
    EXPECT_GT(vistos.size(), 1995);
}

// ---------------------------------------------------------------- with a database

class TiposSifen : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    // Each test gets a new database and freshly set parameters, which lets the tests below switch
    // the mode without restoring it.
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(PruebaSifen::Crear(base, GetParam(), Carpeta(), &error)) << error.toStdString();
        Empresa(QStringLiteral("800695631"), QStringLiteral("J"));
        // The description is padded to 15 characters, so the kind stands at positions 16 and 17,
        // and the text after it must not be read as part of it. OTR has a kind that no document
        // type matches.
        for (const auto& [codigo, clase] : std::vector<std::pair<const char*, const char*>>{
                 {"FCA", "FC"}, {"NCA", "NC"}, {"NDA", "ND"}, {"REM", "RE"}, {"RPE", "RP"}, {"DRE", "DR"},
                 {"AFE", "FP"}, {"FPR", "FF"}, {"DPR", "DP"}, {"CPR", "CP"}, {"OTR", "XX"}})
            ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI121") +
                                 QLatin1String(codigo) + QStringLiteral("', '") +
                                 QStringLiteral("Descripcion    ") + QLatin1String(clase) + QStringLiteral("  resto')")));
    }
    // Builds the voucher in memory only; two calls with the same number give separate objects that
    // stand for the same voucher.
    ClsCtacliWSFE Comprobante(const QString& numero)
    {
        ClsCtacliWSFE c;
        c.CodigoAFIP = QStringLiteral("1");
        c.NROREAL = numero;
        c.NROREALCLI = QStringLiteral("C001");
        c.CODIGO = QStringLiteral("FCA");
        c.CUIT = QStringLiteral("80021477-0");
        c.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
        return c;
    }
    PruebaLogs::Base base;
};

// The type depends on the voucher's kind, its letter and, for a voucher that another refers to,
// that one's fiscal mark. The kind is returned even when no type fits.
TEST_P(TiposSifen, VoucherKindsGiveTheirDocumentTypes)
{
    struct Caso {
        const char* codigo;
        const char* letra;
        const char* fiscalAplicado;
        const char* tipo;
        const char* descripcion;
        const char* clase;
    };
    const std::vector<Caso> casos = {
        {"FCA", "A", "", "1", "Factura electrónica", "FC"},
        {"FCA", "E", "", "1", "Factura electrónica", "FC"},
        {"FCA", "Z", "", "1", "Factura electrónica", "FC"},
        {"AFE", "A", "", "4", "Autofactura electrónica", "FP"},
        {"AFE", "E", "", "", "", "FP"},
        {"NCA", "A", "", "5", "Nota de crédito electrónica", "NC"},
        {"NCA", "E", "", "", "", "NC"},
        {"NDA", "B", "", "6", "Nota de débito electrónica", "ND"},
        {"NDA", "Z", "", "", "", "ND"},
        {"REM", "E", "", "7", "Nota de remisión electrónica", "RE"},
        {"RPE", "A", "", "7", "Nota de remisión electrónica", "RP"},
        {"DRE", "A", "", "7", "Nota de remisión electrónica", "DR"},
        {"OTR", "A", "", "", "", "XX"},
        {"NOEXISTE", "A", "", "", "", ""},
        // the printed voucher a note refers to
        {"NDA", "A", "I", "3", "Nota de débito", "ND"},
        {"NCA", "A", "I", "2", "Nota de crédito", "NC"},
        {"FCA", "A", "I", "1", "Factura", "FC"},
        {"OTR", "A", "C", "1", "Factura", "XX"},
        // an electronic one is referred to by its control code
        {"NCA", "A", "E", "", "", "NC"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.letra + "/" + c.fiscalAplicado);
        // Type and description start as x, so an expected empty result proves that the routine
        // clears them rather than leaving them alone.
        QString tipo = QStringLiteral("x"), descripcion = QStringLiteral("x"), clase;
        SETWS::TipoDESIFEN(QLatin1String(c.codigo), QLatin1String(c.letra), QLatin1String(c.fiscalAplicado), tipo,
                           descripcion, clase);
        EXPECT_EQ(tipo, QLatin1String(c.tipo));
        EXPECT_EQ(descripcion, QString::fromUtf8(c.descripcion));
        EXPECT_EQ(clase, QLatin1String(c.clase));
    }
    // For received documents the same code can give another type: AFE is 4 when issued but 1 here.
    // A customer code such as FCA gives none.
    for (const auto& [codigo, tipo] : std::vector<std::pair<const char*, const char*>>{
             {"AFE", "1"}, {"FPR", "1"}, {"DPR", "6"}, {"CPR", "5"}, {"FCA", ""}, {"NOEXISTE", ""}}) {
        QString t = QStringLiteral("x");
        SETWS::TipoDERecibido(QLatin1String(codigo), t);
        EXPECT_EQ(t, QLatin1String(tipo)) << codigo;
    }
}

TEST_P(TiposSifen, RequestRowsAreFoundPerVoucherModeAndMethod)
{
    ClsSIFENWSFE r;
    r.ConexionActiva(ConstantesInicio::ConexionGestionDatos);
    ClsCtacliWSFE c = Comprobante(QStringLiteral("00100200000123"));
    // With N the send row gets TIPOWS A; the queries further down get S under the same setting.
    ParametrosEmpresa.WSSincronico = QStringLiteral("N");
    // The table is empty, so the search has to create the row. It fills both the record and the
    // voucher, whose HASTAFAC is checked next.
    const qint32 id = SETWS::BuscaRegistroSIFEN(c, r, QStringLiteral("SiRecepDE"), QString());
    ASSERT_GT(id, 0);
    // a range of one number, queued for a batch
    EXPECT_EQ(c.HASTAFAC, QStringLiteral("00000123"));
    EXPECT_EQ(r.HASTANUMERO(), QStringLiteral("00000123"));
    EXPECT_EQ(r.TIPOWS(), QStringLiteral("A"));
    EXPECT_EQ(r.Sucursal(), QStringLiteral("001002"));
    EXPECT_EQ(r.RUC(), QStringLiteral("80021477-0"));
    EXPECT_EQ(r.MODO(), QStringLiteral("T"));
    r.XMLEnviado(QStringLiteral("<rDE/>"));
    // The XML has to be saved before the second search, which reads it back from the table.
    ASSERT_TRUE(SETWS::GrabarRegistroSIFEN(r));

    ClsSIFENWSFE otra;
    otra.ConexionActiva(ConstantesInicio::ConexionGestionDatos);
    ClsCtacliWSFE d = Comprobante(QStringLiteral("00100200000123"));
    // Both objects are new, so the ID and the XML can only have come from the stored row.
    EXPECT_EQ(SETWS::BuscaRegistroSIFEN(d, otra, QStringLiteral("SiRecepDE"), QString()), id);
    EXPECT_EQ(d.XMLEnviado, QStringLiteral("<rDE/>"));
    // the other mode, a query, an event: rows of their own
    ParametrosEmpresa.WSModo = QStringLiteral("P");
    // Production mode must not pick up the testing row of the same voucher, so a new and higher ID
    // is expected.
    const qint32 p = SETWS::BuscaRegistroSIFEN(d, otra, QStringLiteral("SiRecepDE"), QString());
    EXPECT_GT(p, id);
    EXPECT_EQ(otra.TIPOWS(), QStringLiteral("A"));
    // A query gets a new row each time, unlike a send or an event, which find their earlier row
    // again.
    const qint32 q1 = SETWS::BuscaRegistroSIFEN(d, otra, QStringLiteral("SiConsDE"), QString());
    const qint32 q2 = SETWS::BuscaRegistroSIFEN(d, otra, QStringLiteral("SiConsDE"), QString());
    EXPECT_GT(q2, q1);
    EXPECT_EQ(otra.TIPOWS(), QStringLiteral("S"));
    // The event code is part of the search, and repeating the same cancellation returns the same
    // row.
    const qint32 cancelacion = SETWS::BuscaRegistroSIFEN(d, otra, QStringLiteral("SiRecepEvento"), QStringLiteral("CA"));
    EXPECT_EQ(SETWS::BuscaRegistroSIFEN(d, otra, QStringLiteral("SiRecepEvento"), QStringLiteral("CA")), cancelacion);
    // a receiver's event is found by the control code alone
    ClsCtacliWSFE recibido = Comprobante(QStringLiteral("99999999999999"));
    recibido.CDC = QStringLiteral("01800695631001001000000612021112917595714694");
    const qint32 conf = SETWS::BuscaRegistroSIFEN(recibido, otra, QStringLiteral("SiRecepEvento"), QStringLiteral("CO"));
    // The number differs from the one in recibido and only the control code agrees, so a match by
    // number would fail here.
    ClsCtacliWSFE mismo = Comprobante(QStringLiteral("00000000000001"));
    mismo.CDC = recibido.CDC;
    EXPECT_EQ(SETWS::BuscaRegistroSIFEN(mismo, otra, QStringLiteral("SiRecepEvento"), QStringLiteral("CO")), conf);
    // None of the searches may have shown a message box on the way.
    EXPECT_TRUE(ui().cajas.empty());
}

// The four rows are 06:00 approved, 12:00 with result O, 18:00 rejected and noon of the next day
// approved. The answer must be 12:00: O counts as approved, R does not, and the next day lies
// outside the range.
TEST_P(TiposSifen, ApprovedEmissionDateIsTheNewestOfTheDay)
{
    ParametrosEmpresa.WSModo = QStringLiteral("P");
    const double dia = Vb::FechaOle(QDate(2026, 12, 14));
    auto fila = [&](double emision, const char* resultado) {
        ClsSIFENWSFE r;
        r.ConexionActiva(ConstantesInicio::ConexionGestionDatos);
        ClsCtacliWSFE c = Comprobante(QStringLiteral("00100200000123"));
        c.FecEmision = emision;
        // NuevoRegistroSIFEN adds a row on every call; BuscaRegistroSIFEN would return the first
        // one again, since the voucher is the same.
        EXPECT_GT(SETWS::NuevoRegistroSIFEN(c, r, QStringLiteral("SiRecepDE"), QString()), 0);
        r.RESULTADO(QLatin1String(resultado));
        EXPECT_TRUE(SETWS::GrabarRegistroSIFEN(r));
        return r.ID();
    };
    fila(dia + 0.25, "A");
    const qint32 ultima = fila(dia + 0.5, "O");
    fila(dia + 0.75, "R");
    fila(dia + 1.5, "A");
    // the insert order decides (FECHAALTA), and rows of the same second are ordered by ID there
    base.Sql(QStringLiteral("UPDATE SIFENWSFE SET FECHAALTA=FECHAEMISION"));
    EXPECT_DOUBLE_EQ(SETWS::FechaEmisionAprobada(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("00100200000123"),
                                                 QStringLiteral("FCA"), dia),
                     dia + 0.5);
    EXPECT_GT(ultima, 0);
    // A day without an approved row gives 0, not the nearest date.
    EXPECT_EQ(SETWS::FechaEmisionAprobada(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("00100200000123"),
                                          QStringLiteral("FCA"), dia - 1),
              0.0);
}

// Runs the TiposSifen tests once for each engine and puts the engine's name in the test name. The
// CodigoControl tests need no database and run once.
INSTANTIATE_TEST_SUITE_P(Motores, TiposSifen, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });
