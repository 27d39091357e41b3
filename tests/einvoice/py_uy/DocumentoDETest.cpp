// The Paraguayan document built from a voucher: golden text of a guaraní
// cash invoice with cash rounding, the cases of each document type, numbers
// within their schema types, the receiver fields the schema refuses, and
// documents dated today signed, verified by xmlsec1 and validated against
// the authority's v150 schemas.
#include "BaseSifen.h"
#include "EmpresaSifen.h"
#include "HerramientasSifen.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/SETWS.h"
#include "platform/ZozeZadiziZud.h"

#include <QDateTime>

using namespace HerramientasSifen;
using PruebaLogs::Motor;
using Types::ParametrosEmpresa;

namespace {

// Gives an OLE date: whole days before the decimal point, the time of day as the fraction after
// it. Adding 30 to such a value therefore moves it thirty days, as the credit case does with
// FECVENC.
double Momento(int a, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return Vb::FechaOle(QDateTime(QDate(a, m, d), QTime(h, mi, s)));
}

void Empresa()
{
    // ParametrosEmpresa is global, so it is emptied before being filled. Without this a value set
    // by an earlier case, such as the production mode "P" in WSModo, would leak into the next
    // document.
    ParametrosEmpresa = {};
    auto& p = ParametrosEmpresa;
    p.Pais = QStringLiteral("P");
    // The cash total goes down to a multiple of 50: 120030 leaves a remainder of 30, so 120000 is
    // charged and 30 is written as the difference. Rounding to the nearest multiple would have
    // given 120050.
    p.RedondeoTotalComprobante = 50;
    p.CuitNumerico = QStringLiteral("800695631");
    // a natural person, as in the manual's control code
    p.TipoPersona = QStringLiteral("F");
    p.LongitudSucursal = 6;
    // With "T" the document carries fixed testing texts in place of the issuer's name and the item
    // description. The real texts are seen only in the case that switches this to "P".
    p.WSModo = QStringLiteral("T");
    // The ampersand and the trailing blanks are deliberate: the production case expects the name
    // escaped and trimmed.
    p.NombreEmpresa = QStringLiteral("Empresa & Cía S.A.   ");
    p.DatoDG56a = QStringLiteral("46510");
    p.DatoDG56b = QStringLiteral("1");
    p.DatoDG57 = QStringLiteral("Comercio al por mayor de equipos informáticos");
    p.WSSucursalNombre = QStringLiteral("Casa Central");
    p.WSSucursalDireccion = QStringLiteral("Avda. Mariscal López 1234");
    p.WSSucursalDireccionCasa = QStringLiteral("1234");
    p.WSSucursalCodigoProvincia = QStringLiteral("01");
    p.WSSucursalNombreDepartamento = QStringLiteral("CAPITAL");
    p.WSSucursalCodigoDistrito = QStringLiteral("001");
    p.WSSucursalNombreDistrito = QStringLiteral("ASUNCION (DISTRITO)");
    p.WSSucursalCodigoCiudad = QStringLiteral("0001");
    p.WSSucursalLocalidad = QStringLiteral("ASUNCION (DISTRITO)");
    p.WSSucursalTelefono = QStringLiteral("021123456");
    p.WSSucursalEMail = QStringLiteral("ventas@ejemplo.com.py");
}

// A guaraní cash invoice of one item at 10 %: 120,030 rounded down to 120,000 in cash.
ClsCtacliWSFE Factura()
{
    ClsCtacliWSFE c;
    c.CodigoAFIP = QStringLiteral("1");
    c.CODIGO = QStringLiteral("FCA");
    c.LETRA = QStringLiteral("A");
    c.FISCAL = QStringLiteral("E");
    // The first six digits, as LongitudSucursal says, are establishment 001 and issuing point 001;
    // the other eight are the number, of which the control code writes seven, 0000006.
    c.NROREAL = QStringLiteral("00100100000006");
    c.Cai = QStringLiteral("12557693");
    c.VTOCAI = Momento(2021, 10, 19);
    // Fixed dates keep the control code and the golden text the same on every run. Tests that
    // validate against the schemas replace them through DeHoy.
    c.FecEmision = Momento(2021, 11, 29, 17, 46, 19);
    // Due on the day of issue, which makes this a cash sale; the credit case moves the date thirty
    // days on.
    c.FECVENC = Momento(2021, 11, 29);
    c.FECHAFIRMA = Momento(2021, 11, 29, 17, 59, 57);
    c.MONEDAEXPORTACION = QStringLiteral("PYG");
    c.CODIGOCUIT = QStringLiteral("RUC");
    // The number and its check digit travel in one field and are split at the dash, giving
    // 80021477 and 0 in the document.
    c.CUIT = QStringLiteral("80021477-0");
    c.CodPais = QStringLiteral("586");
    c.SetRAZONSOCIAL(QStringLiteral("Cliente & Asociados S.A."));
    c.SetDOMICILIO(QStringLiteral("Calle Palma 100"));
    c.SetConcepto(QStringLiteral("1"));
    c.ConceptoDescripcion = QStringLiteral("Venta de mercadería");
    c.NROREALCLI = QStringLiteral("C001");
    // Two addresses split by a semicolon, and below two telephones split by a comma: the document
    // is expected to carry just the first of each.
    c.EMAIL = QStringLiteral("compras@cliente.com.py;otro@cliente.com.py");
    c.TELEFONO = QStringLiteral("0981 111222, 021 333444");
    c.TOTALML = 120030;
    c.CalcularSEDECO = true;
    c.DecimalesMonOrig = 0;
    c.DecimalesMonLocal = 0;
    c.ITCODIGO.Fijar(0, QStringLiteral("001"));
    c.ITDESCRIPCION.Fijar(0, QStringLiteral("Mouse óptico <USB>"));
    c.ITPRESENTACIONFISCO.Fijar(0, QStringLiteral("77"));
    c.ITUNIDADMEDIDA.Fijar(0, QStringLiteral("UNI"));
    c.ITCANTIDAD.Fijar(0, 1);
    c.ITPRECIO.Fijar(0, 120030);
    c.ITIMPBRUTO.Fijar(0, 120030);
    c.ITIMPORTE.Fijar(0, 120030);
    // Net base and tax must add up to the gross line: 109118 + 10912 = 120030, the base being
    // 120030 / 1.1 rounded to whole guaraníes.
    c.ITGRAVADO.Fijar(0, 109118);
    c.ITIVA.Fijar(0, 10912);
    c.SetITIVAAlic(0, 10);
    return c;
}

// The voucher issued now: dated today, signed this moment, under a stamping
// that started before.
void DeHoy(ClsCtacliWSFE& c)
{
    // The clock is read once and every date comes from that reading, so a run across midnight
    // cannot give an issue date and a due date of different days.
    const QDateTime ahora = QDateTime::currentDateTime();
    c.VTOCAI = Vb::FechaOle(ahora.date().addDays(-30));
    // The time is rebuilt from hour, minute and second to drop the milliseconds, so the OLE value
    // stands for a whole second.
    c.FecEmision = Vb::FechaOle(QDateTime(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second())));
    c.FECHAFIRMA = c.FecEmision;
    c.FECVENC = Vb::FechaOle(ahora.date());
}

// The number an element holds, 0 without it.
double Elemento(const QString& xml, const QString& nombre)
{
    const QString t = Entre(xml, QLatin1Char('<') + nombre + QLatin1Char('>'), QStringLiteral("</") + nombre + QLatin1Char('>'));
    return t.mid(nombre.size() + 2, t.size() - 2 * nombre.size() - 5).toDouble();
}

} // namespace

// Each test goes the same way: Factura makes a voucher, the test adjusts it, Preparar works out
// the data and the control code, ArmarDE writes the XML and, where needed, Firmar signs it. The
// global company parameters and the SETWS::Hoy hook are set afresh in SetUp, because the tests
// change both.
class DocumentoDE : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        QString error;
        // A failed assertion here makes the test body be skipped, so no test runs without its
        // database; TearDown still runs.
        ASSERT_TRUE(PruebaSifen::Crear(base, Motor::Sqlite, Carpeta(), &error)) << error.toStdString();
        Empresa();
        // country 586 (name, ISO code, long name) and the identity kinds
        Fila(QStringLiteral("SI281586"), QStringLiteral("PARAGUAY").leftJustified(35) + QStringLiteral("PRY  Paraguay"));
        // FUNCION is read by fixed columns, so the padding matters: the name fills 35 characters,
        // the ISO code starts at offset 35 and the long name at offset 40. The key is a prefix
        // followed by the voucher's CodPais.
        Fila(QStringLiteral("SI281840"), QStringLiteral("ESTADOS UNIDOS").leftJustified(35) + QStringLiteral("USA  Estados Unidos"));
        // Here the label takes 20 characters and the kind follows. That kind is not the number the
        // document writes: the passport's 3 comes out as iTipIDRec 2, the foreign card's 1 as 3
        // and the unnamed receiver's 7 as 5.
        Fila(QStringLiteral("SI211RUC"), QStringLiteral("RUC").leftJustified(20) + QStringLiteral("C"));
        Fila(QStringLiteral("SI211PAS"), QStringLiteral("Pasaporte").leftJustified(20) + QStringLiteral("3"));
        Fila(QStringLiteral("SI211CIE"), QStringLiteral("Cedula ext.").leftJustified(20) + QStringLiteral("1"));
        Fila(QStringLiteral("SI211INN"), QStringLiteral("Innominado").leftJustified(20) + QStringLiteral("7"));
        // For voucher kinds the label takes 15 characters and the class "FC" follows.
        Fila(QStringLiteral("SI121FCA"), QStringLiteral("Factura").leftJustified(15) + QStringLiteral("FC"));
        // The hook is the date the building takes for today. Two cases pin it to either side of
        // the day the exempt base starts to be written.
        SETWS::Hoy = [] { return QDate::currentDate(); };
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so a pinned date must be undone here or later tests would
        // build their documents on that day.
        SETWS::Hoy = [] { return QDate::currentDate(); };
        Soporte::PruebaConUi::TearDown();
    }
    void Fila(const QString& clave, const QString& funcion)
    {
        // The values are joined into the statement unquoted, so neither may contain an apostrophe.
        // ASSERT_TRUE needs a void function and returns from this helper alone.
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('") + clave + QStringLiteral("', '") +
                             funcion + QStringLiteral("')")));
    }
    // Changes the voucher as well as returning the data: the control code is stored in c.CDC, and
    // ArmarDE is called with both afterwards. Voucher adjustments must therefore be made before
    // this call.
    SETWS::DatosDE Preparar(ClsCtacliWSFE& c)
    {
        SETWS::DatosDE d;
        SETWS::TipoDESIFEN(c.CODIGO, c.LETRA, QString(), c.CodigoAFIP, d.tipoDescripcion, d.clase);
        // Falls back to an ordinary invoice when the voucher ends up with no document type code,
        // keeping code, description and class in step.
        if (c.CodigoAFIP.isEmpty()) {
            c.CodigoAFIP = QStringLiteral("1");
            d.tipoDescripcion = QStringLiteral("Factura electrónica");
            d.clase = QStringLiteral("FC");
        }
        SETWS::PrepararDatosDE(c, d);
        // Assigned after PrepararDatosDE so that these place codes and names replace whatever it
        // left there; the receiver cases expect them, as in <cDepRec>1</cDepRec>.
        d.receptor = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("CAPITAL"),
                      QStringLiteral("ASUNCION (DISTRITO)"), QStringLiteral("ASUNCION (DISTRITO)")};
        // A constant in place of a varying code, since these nine digits are part of the control
        // code that the golden text fixes.
        d.codigoSeguridad = QStringLiteral("759571469");
        d.dId = SETWS::IdentificadorSolicitud(c.NROREAL, 57);
        // Comes last because it is made from the document type, the number, the issue date, the
        // emission kind and the security code, all of which must be final by now.
        c.CDC = SETWS::CodigoControl(c.CodigoAFIP, c.NROREAL, c.FecEmision, c.FISCAL, d.codigoSeguridad);
        return d;
    }
    // The built request signed as the issuing signs it; the signed text, or empty.
    QString Firmar(const QString& xml)
    {
        QString cert;
        // The certificate is made at the first signing and reused by the later cases of the same
        // test. GoogleTest builds a new fixture object for each test, so p12 starts empty every
        // time.
        if (p12.isEmpty()) {
            const QString error = CrearCertificado(Carpeta(), QStringLiteral("clave"), cert_, p12);
            // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal
            // form; callers check for an empty result.
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        ZozeZadiziZud::FirmarXMLSIFEN f;
        f.CSCId = QStringLiteral("0001");
        f.CSCValor = QStringLiteral("ABCD0000000000000000000000000000");
        f.CertificadoArchivo = p12;
        f.CertificadoContrasenia = QStringLiteral("clave");
        f.XMLFirmar = xml;
        // FirmarXML takes its input from the fields set above and leaves its results in fields
        // too, so the error number, the QR text and the signed XML are read only after it.
        f.FirmarXML();
        EXPECT_EQ(f.ErrNumero, 0) << f.ErrDescripcion.toStdString();
        // Kept so that a test can compare the QR text the signer reports with the one inside the
        // signed document.
        qr = f.QRValor;
        return f.XMLFirmado;
    }
    PruebaLogs::Base base;
    QString p12, cert_, qr;
};

TEST_F(DocumentoDE, GuaraniCashInvoiceMatchesItsGoldenText)
{
    ClsCtacliWSFE c = Factura();
    const SETWS::DatosDE d = Preparar(c);
    // Read in pieces: 01 type, 80069563 and 1 the issuer's number and check digit, 001 and 001 the
    // establishment and point, 0000006 the number, 1 a natural person, 20211129 the date, 1 the
    // emission kind, 759571469 the security code, and 4 the final check digit.
    EXPECT_EQ(c.CDC, QStringLiteral("01800695631001001000000612021112917595714694"));
    const QString xml = SETWS::ArmarDE(c, d);
    const QString golden = Datos(QStringLiteral("de_factura_contado.xml"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(xml, golden) << xml.toStdString();
    // the building normalises the voucher's item
    EXPECT_EQ(c.ITINDICADOR(0), QStringLiteral("1"));
    // Factura never sets this share; the building fills in 100 because the item has no exempt
    // part.
    EXPECT_EQ(c.ITPORCGRAV(0), 100.0);
}

TEST_F(DocumentoDE, BuiltDocumentsSignVerifyAndValidate)
{
    // GTEST_SKIP returns from the test, so nothing is built unless all three tools are present.
    for (const char* p : {"openssl", "xmlsec1", "xmllint"})
        if (!Instalado(p)) GTEST_SKIP() << p << " is not installed";
    struct Caso {
        const char* nombre;
        std::function<void(ClsCtacliWSFE&)> ajuste;
    };
    const std::vector<Caso> casos = {
        {"guaraní cash invoice", [](ClsCtacliWSFE&) {}},
        {"dollar invoice on credit",
         [](ClsCtacliWSFE& c) {
             c.MONEDAEXPORTACION = QStringLiteral("USD");
             c.Cotizacion = 7300.5;
             c.DecimalesMonOrig = 2;
             // Added to today's date, which DeHoy has already stored; this is why ajuste runs
             // after DeHoy.
             c.FECVENC += 30;
             c.TOTALML = 110;
             c.ITPRECIO.Fijar(0, 110);
             c.ITIMPBRUTO.Fijar(0, 110);
             c.ITIMPORTE.Fijar(0, 110);
             // The tax base and the tax again make up the line: 100 + 10 = 110 dollars.
             c.ITGRAVADO.Fijar(0, 100);
             c.ITIVA.Fijar(0, 10);
         }},
        {"passport receiver",
         [](ClsCtacliWSFE& c) {
             c.CODIGOCUIT = QStringLiteral("PAS");
             c.CUIT = QStringLiteral("X1234567");
             c.CodPais = QStringLiteral("840");
         }},
        {"unnamed receiver", [](ClsCtacliWSFE& c) { c.CODIGOCUIT = QStringLiteral("INN"); }},
        {"receiver without address, short customer number, telephone and e-mail",
         [](ClsCtacliWSFE& c) {
             // The values set here are ones the schema would refuse, so the document validates
             // only if the building leaves out their elements.
             c.SetDOMICILIO(QString());
             c.NROREALCLI = QStringLiteral("7");
             c.TELEFONO = QStringLiteral("123");
             c.EMAIL = QStringLiteral("sin arroba");
         }},
        {"item taxed 75 % and exempt 25 %",
         [](ClsCtacliWSFE& c) {
             c.TOTALML = 107500;
             c.ITPRECIO.Fijar(0, 107500);
             c.ITIMPBRUTO.Fijar(0, 107500);
             c.ITIMPORTE.Fijar(0, 107500);
             // The tax falls on the taxed part alone: 10 % of 75000 is 7500, and 75000 + 25000 +
             // 7500 gives the 107500 of the line.
             c.ITGRAVADO.Fijar(0, 75000);
             c.ITNOGRAVADO.Fijar(0, 25000);
             c.ITIVA.Fijar(0, 7500);
         }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ClsCtacliWSFE c = Factura();
        DeHoy(c);
        k.ajuste(c);
        // Follows both DeHoy and the adjustment, because the control code contains the issue date.
        const SETWS::DatosDE d = Preparar(c);
        const QString firmado = Firmar(SETWS::ArmarDE(c, d));
        // a document of today carries the item's exempt base
        EXPECT_TRUE(firmado.contains(QStringLiteral("<dBasExe>"))) << firmado.toStdString();
        ASSERT_FALSE(firmado.isEmpty());
        Salida v = HerramientasSifen::Verificar(Carpeta(), cert_, Unidad(firmado), QStringLiteral("DE"));
        EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
        // The signer's QR text has plain ampersands while the XML carries them as entities, so
        // they are converted before the search.
        EXPECT_TRUE(firmado.contains(QStringLiteral("<dCarQR>") + QString(qr).replace(QLatin1Char('&'), QStringLiteral("&amp;"))));
        // Without the schemas the loop goes on, so every case still has its signature checked; the
        // requirement itself is stated once, after the loop.
        if (!HayEsquemas()) continue;
        v = Validar(Carpeta(), Entre(firmado, QStringLiteral("<rDE"), QStringLiteral("</rDE>")),
                    QStringLiteral("siRecepDE_v150_local.xsd"));
        EXPECT_EQ(v.codigo, 0) << v.texto.toStdString() << "\n" << firmado.toStdString();
    }
    RIVI_REQUIERE_ESQUEMAS();
}

TEST_F(DocumentoDE, NumbersAreWrittenWithinTheirSchemaTypes)
{
    for (const char* p : {"openssl", "xmlsec1", "xmllint"})
        if (!Instalado(p)) GTEST_SKIP() << p << " is not installed";
    // a dollar invoice whose amounts come unrounded from the voucher's arithmetic
    ClsCtacliWSFE c = Factura();
    DeHoy(c);
    c.MONEDAEXPORTACION = QStringLiteral("USD");
    c.Cotizacion = 7312.45678;
    c.DecimalesMonOrig = 2;
    // 1.23456 × 11666.666… gives 14403.2, and dividing that by 1.1 leaves a base of 13093.81818182
    // and a tax of 1309.38181818. The quantity is written with four decimals and the price with
    // eight.
    EmpresaSifen::ItemSinRedondear(c, 0, 1.23456, 35000.0 / 3);
    // 2.00005 lies halfway at the fourth decimal and must go up to 2.0001. The line adds
    // 21.000525, so the 10 % subtotal is 14424.2 once written.
    EmpresaSifen::ItemSinRedondear(c, 1, 2.00005, 10.5);
    const SETWS::DatosDE d = Preparar(c);
    const QString xml = SETWS::ArmarDE(c, d);
    // each type's decimals, half away from zero
    for (const QString& s : {QStringLiteral("<dTiCam>7312.4568</dTiCam>"), QStringLiteral("<dCantProSer>1.2346</dCantProSer>"),
                             QStringLiteral("<dPUniProSer>11666.66666667</dPUniProSer>"),
                             QStringLiteral("<dCantProSer>2.0001</dCantProSer>"),
                             QStringLiteral("<dTotOpeItem>14403.2</dTotOpeItem>"),
                             QStringLiteral("<dBasGravIVA>13093.81818182</dBasGravIVA>"),
                             QStringLiteral("<dLiqIVAItem>1309.38181818</dLiqIVAItem>"),
                             QStringLiteral("<dTiCamTiPag>7312.4568</dTiCamTiPag>")})
        EXPECT_TRUE(xml.contains(s)) << s.toStdString() << "\n" << xml.toStdString();
    // the totals add up as written
    auto v = [&](const char* n) { return Elemento(xml, QString::fromLatin1(n)); };
    // The sums are made from the numbers read back out of the XML, not from the voucher, so they
    // prove that the written figures agree; 1e-9 only absorbs floating point noise.
    EXPECT_NEAR(v("dTotOpe"), v("dSubExe") + v("dSubExo") + v("dSub5") + v("dSub10"), 1e-9);
    EXPECT_NEAR(v("dSub10"), 14424.2, 1e-9);
    EXPECT_NEAR(v("dTotIVA"), v("dIVA5") + v("dIVA10"), 1e-9);
    EXPECT_NEAR(v("dTBasGraIVA"), v("dBaseGrav5") + v("dBaseGrav10"), 1e-9);
    // Empresa still asks for rounding to 50, yet the general total stays equal to the operation
    // total: the cash rounding is not applied to this dollar invoice.
    EXPECT_NEAR(v("dTotGralOpe"), v("dTotOpe"), 1e-9);
    // The conversion uses the rate as written, with four decimals: 14424.2 × 7312.4568 =
    // 105476339.37, so 105476339 guaraníes are expected.
    EXPECT_NEAR(v("dTotalGs"), std::round(v("dTotGralOpe") * v("dTiCam")), 1e-9);
    // and the authority's schema takes the document
    const QString firmado = Firmar(xml);
    ASSERT_FALSE(firmado.isEmpty());
    RIVI_REQUIERE_ESQUEMAS();
    const Salida r = Validar(Carpeta(), Unidad(firmado), QStringLiteral("siRecepDE_v150_local.xsd"));
    EXPECT_EQ(r.codigo, 0) << r.texto.toStdString();
}

TEST_F(DocumentoDE, ReceiverFieldsTheSchemaRefusesAreNamed)
{
    struct Caso {
        const char* nombre;
        std::function<void(ClsCtacliWSFE&)> ajuste;
        const char* campo;   // empty: the document can be built
    };
    // Lengths count after trimming and before escaping: " A&B " has five characters as typed and
    // seven once trimmed and escaped, but is refused as a name of three.
    const std::vector<Caso> casos = {
        {"a valid receiver", [](ClsCtacliWSFE&) {}, ""},
        {"a name under 4 characters", [](ClsCtacliWSFE& c) { c.SetRAZONSOCIAL(QStringLiteral(" A&B ")); }, "(dNomRec)"},
        {"a name of 256 characters", [](ClsCtacliWSFE& c) { c.SetRAZONSOCIAL(QString(256, QLatin1Char('N'))); }, "(dNomRec)"},
        {"an unnamed receiver needs no name",
         [](ClsCtacliWSFE& c) {
             c.CODIGOCUIT = QStringLiteral("INN");
             // Accepted although empty, because the document writes the fixed name "Sin Nombre"
             // and the number 0 for this kind of receiver.
             c.SetRAZONSOCIAL(QString());
         },
         ""},
        {"a RUC of 2 digits", [](ClsCtacliWSFE& c) { c.CUIT = QStringLiteral("12-3"); }, "(dRucRec)"},
        {"a RUC starting with zero", [](ClsCtacliWSFE& c) { c.CUIT = QStringLiteral("0800214-7"); }, "(dRucRec)"},
        {"a RUC without one", [](ClsCtacliWSFE& c) { c.CUIT.clear(); }, "(dRucRec)"},
        {"a check digit that is a letter", [](ClsCtacliWSFE& c) { c.CUIT = QStringLiteral("80021477-X"); }, "(dDVRec)"},
        {"a passport with a blank",
         [](ClsCtacliWSFE& c) {
             c.CODIGOCUIT = QStringLiteral("PAS");
             c.CUIT = QStringLiteral("X 1234567");
         },
         "(dNumIDRec)"},
        {"an address of 256 characters", [](ClsCtacliWSFE& c) { c.SetDOMICILIO(QString(256, QLatin1Char('D'))); }, "(dDirRec)"},
        {"an empty address is left out", [](ClsCtacliWSFE& c) { c.SetDOMICILIO(QString()); }, ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        ClsCtacliWSFE c = Factura();
        k.ajuste(c);
        const SETWS::DatosDE d = Preparar(c);
        // Returns an empty text when the receiver can be written, otherwise a message with the XML
        // field in parentheses. It needs the data from Preparar, which holds the receiver's place.
        const QString rechazo = SETWS::ReceptorRechazado(c, d);
        // Tests the first character of the C string, so "" means that no refusal is expected.
        if (*k.campo == 0)
            EXPECT_TRUE(rechazo.isEmpty()) << rechazo.toStdString();
        else
            EXPECT_TRUE(rechazo.contains(QLatin1String(k.campo))) << rechazo.toStdString();
    }
}

TEST_F(DocumentoDE, CasesOfTheEnvelopeAndReceiver)
{
    struct Caso {
        const char* nombre;
        std::function<void(ClsCtacliWSFE&)> ajuste;
        QStringList contiene;
        QStringList falta;
    };
    const std::vector<Caso> casos = {
        {"testing names the issuer with the fixed text", [](ClsCtacliWSFE&) {},
         {QStringLiteral("<dNomEmi>DE generado en ambiente de prueba - sin valor comercial ni fiscal</dNomEmi>"),
          QStringLiteral("<dCarQR>https://ekuatia.set.gov.py/consultas-test/qr?</dCarQR>"),
          QStringLiteral("<dDesProSer>DOCUMENTO ELECTRÓNICO SIN VALOR COMERCIAL NI FISCAL - GENERADO EN AMBIENTE DE PRUEBA</dDesProSer>")},
         {QStringLiteral("<dCondTiCam>")}},
        {"production names it, escaped, without trailing blanks",
         [](ClsCtacliWSFE&) { ParametrosEmpresa.WSModo = QStringLiteral("P"); },
         {QStringLiteral("<dNomEmi>Empresa &amp; Cía S.A.</dNomEmi>"), QStringLiteral("<dDesProSer>Mouse óptico &lt;USB&gt;</dDesProSer>"),
          QStringLiteral("<dCarQR>https://ekuatia.set.gov.py/consultas/qr?</dCarQR>")},
         {}},
        {"export invoice writes nine separators",
         [](ClsCtacliWSFE& c) {
             // The export letter calls for the extra text; with INCOTERMS empty its place between
             // the separators stays empty, but the separators must all be there.
             c.LETRA = QStringLiteral("Z");
             c.INCOTERMS.clear();
         },
         {QStringLiteral("<dInfoFisc>Exportación;;;;;;;;;Información adicional</dInfoFisc>")}, {}},
        {"passport receiver has no place", [](ClsCtacliWSFE& c) { c.CODIGOCUIT = QStringLiteral("PAS"); },
         {QStringLiteral("<iTipIDRec>2</iTipIDRec><dDTipIDRec>Pasaporte</dDTipIDRec>")}, {QStringLiteral("<cDepRec>")}},
        {"foreign identity card has one", [](ClsCtacliWSFE& c) { c.CODIGOCUIT = QStringLiteral("CIE"); },
         {QStringLiteral("<iTipIDRec>3</iTipIDRec>"), QStringLiteral("<cDepRec>1</cDepRec>")}, {}},
        {"unnamed receiver", [](ClsCtacliWSFE& c) { c.CODIGOCUIT = QStringLiteral("INN"); },
         {QStringLiteral("<iTipIDRec>5</iTipIDRec><dDTipIDRec>Innominado</dDTipIDRec><dNumIDRec>0</dNumIDRec><dNomRec>Sin Nombre</dNomRec>")},
         {}},
        {"taxpayer's number split after the dash", [](ClsCtacliWSFE&) {},
         {QStringLiteral("<iTiContRec>2</iTiContRec><dRucRec>80021477</dRucRec><dDVRec>0</dDVRec>"),
          QStringLiteral("<dTelRec>0981 111222</dTelRec><dEmailRec>compras@cliente.com.py</dEmailRec><dCodCliente>C001</dCodCliente>")},
         {}},
        {"dollars write the exchange rate and the total in guaraníes",
         [](ClsCtacliWSFE& c) {
             c.MONEDAEXPORTACION = QStringLiteral("USD");
             c.Cotizacion = 7300.5;
         },
         {QStringLiteral("<cMoneOpe>USD</cMoneOpe><dDesMoneOpe>US Dollar</dDesMoneOpe><dCondTiCam>1</dCondTiCam><dTiCam>7300.5</dTiCam>"),
          QStringLiteral("<dTotalGs>")},
         {}},
        {"guaraníes rounded in cash: the unrounded operation total, the difference", [](ClsCtacliWSFE&) {},
         {QStringLiteral("<dTotOpe>120030</dTotOpe>"), QStringLiteral("<dRedon>30</dRedon>"),
          QStringLiteral("<dTotGralOpe>120000</dTotGralOpe>"), QStringLiteral("<dMonTiPag>120000</dMonTiPag>")},
         {QStringLiteral("<dTotalGs>")}},
        {"the partial exemption from its start date",
         [](ClsCtacliWSFE& c) {
             // The date that counts is today's, not the voucher's: this invoice is of 2021 and
             // still gets the exempt base. One day earlier, in the next case, the element is
             // absent.
             SETWS::Hoy = [] { return QDate(2023, 4, 21); };
             // The share comes from the two bases: 75000 / (75000 + 25000) = 75 %.
             c.ITGRAVADO.Fijar(0, 75000);
             c.ITNOGRAVADO.Fijar(0, 25000);
         },
         {QStringLiteral("<iAfecIVA>4</iAfecIVA><dDesAfecIVA>Gravado parcial (Grav- Exento)</dDesAfecIVA><dPropIVA>75</dPropIVA>"),
          QStringLiteral("<dBasExe>25000</dBasExe>")},
         {}},
        {"no exempt base before its start date", [](ClsCtacliWSFE&) { SETWS::Hoy = [] { return QDate(2023, 4, 20); }; }, {},
         {QStringLiteral("<dBasExe>")}},
        {"an empty address and optional values the schema refuses are left out",
         [](ClsCtacliWSFE& c) {
             // Blanks alone count as no address. The expected text has the place right after the
             // name, which shows that the street and house number are gone while the place stays.
             c.SetDOMICILIO(QStringLiteral("   "));
             // "C1" is dropped while the "C001" of the base voucher is written; likewise the
             // five-digit telephone, and the e-mail whose domain has no dot.
             c.NROREALCLI = QStringLiteral("C1");
             c.TELEFONO = QStringLiteral("12345");
             c.EMAIL = QStringLiteral("compras@cliente");
         },
         {QStringLiteral("<dNomRec>Cliente &amp; Asociados S.A.</dNomRec><cDepRec>1</cDepRec>")},
         {QStringLiteral("<dDirRec>"), QStringLiteral("<dNumCasRec>"), QStringLiteral("<dCodCliente>"), QStringLiteral("<dTelRec>"),
          QStringLiteral("<dEmailRec>")}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // Cases change the global parameters and the date hook, so both are restored before each
        // one and not just in SetUp.
        Empresa();
        SETWS::Hoy = [] { return QDate::currentDate(); };
        ClsCtacliWSFE c = Factura();
        k.ajuste(c);
        const SETWS::DatosDE d = Preparar(c);
        const QString xml = SETWS::ArmarDE(c, d);
        for (const QString& s : k.contiene) EXPECT_TRUE(xml.contains(s)) << s.toStdString() << "\n" << xml.toStdString();
        for (const QString& s : k.falta) EXPECT_FALSE(xml.contains(s)) << s.toStdString();
    }
}

TEST(TextoNumeroDE, NumbersAsTheDocumentWritesThem)
{
    // The format has no zero before the decimal point and no trailing zeros. 0.1 + 0.2 is slightly
    // above 0.3 in binary and must still give ".3", while the 15 digits of 123456789012.345 must
    // all survive.
    const std::vector<std::pair<double, const char*>> casos = {
        {0, "0"}, {120000, "120000"}, {0.5, ".5"}, {-0.25, "-.25"}, {7300.5, "7300.5"}, {1.1, "1.1"}, {-3, "-3"},
        {1234567.89, "1234567.89"}, {0.1 + 0.2, ".3"}, {123456789012.345, "123456789012.345"}};
    for (const auto& [v, t] : casos) EXPECT_EQ(SETWS::TextoNumero(v), QLatin1String(t)) << v;
    // Codes are written as numbers: leading zeros and surrounding blanks are removed.
    EXPECT_EQ(SETWS::CodigoNumero(QStringLiteral("007")), QStringLiteral("7"));
    EXPECT_EQ(SETWS::CodigoNumero(QStringLiteral(" 12 ")), QStringLiteral("12"));
}
