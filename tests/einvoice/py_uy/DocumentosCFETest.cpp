// The Uruguayan CFE requests built from vouchers: golden texts of the CFE
// document (e-Factura, e-Ticket, export delivery note of kind "DR",
// e-Remito, e-Resguardo, e-Boleta, the QOBA variant), the UCFE 310 message
// and the GFE GRABAR message; every CFE validated against the DGI's schema
// set; texts that would break the document or its CDATA section.
#include "HerramientasCfe.h"

#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/DGIWSDocumentos.h"
#include "einvoice/py_uy/DGIWSValores.h"
#include "platform/DocumentoXml.h"

#include <QDir>
#include <QRegularExpression>

using namespace HerramientasSifen;
using HerramientasCfe::ComoFirmado;
using HerramientasCfe::EsquemasCFE;
using DGIWS::ReferenciaCFE;
using DGIWS::ValoresCFE;
using Types::ParametrosEmpresa;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Joins the two things most likely to break a message: an ampersand, which needs an entity, and
// "]]>", which would close a CDATA section early. Tests read it back to prove it arrives
// unchanged.
const QString kPago = QStringLiteral("Efectivo & cheque ]]> al día");

double Dia(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }

void Empresa()
{
    // Starts from empty global parameters, so that a change made by a builder or a test, such as
    // CodigoInstalacion, does not reach the next document.
    ParametrosEmpresa = {};
    auto& p = ParametrosEmpresa;
    p.Pais = QStringLiteral("U");
    p.CuitNumerico = QStringLiteral("214444440018");
    // The trailing blanks here and in some values below are deliberate; the issuer's name is
    // expected without them in the CFE.
    p.NombreEmpresa = QStringLiteral("Comercial Ríos & Hijos S.A.   ");
    p.WSSucursalTelefono = QStringLiteral("29001234");
    p.WSSucursalNombre = QStringLiteral("Casa Central");
    p.WSSucursalDGI = QStringLiteral("1");
    p.WSSucursalDireccion = QStringLiteral("Av. 18 de Julio 1234 ");
    p.WSSucursalLocalidad = QStringLiteral("Montevideo");
    p.WSSucursalNombreDepartamento = QStringLiteral("Montevideo");
    p.WSSucursalCodigoPostal = QStringLiteral("11100");
    p.WSCodigoComercio = QStringLiteral("COM01 ");
    p.WSCodigoTerminal = QStringLiteral("TER01");
    p.WSDelegarNumeraciones = QStringLiteral("S");
}

// Values as the issuing flow works them out for a voucher of Montevideo.
ValoresCFE Valores(const QString& tipo, const QString& clase, const QString& nodo)
{
    ValoresCFE v;
    v.tipo = tipo;
    v.clase = clase;
    // Class "DR" gets -1 and the others 1; Completar hands this sign to CalcularTotales.
    v.signo = clase == QLatin1String("DR") ? -1 : 1;
    v.nodo = nodo;
    v.codigoDocumento = QStringLiteral("TER01-17");
    // The document kind of a RUT holder. Builders with another receiver replace it: 3 for the
    // identity card and 5 for the passport.
    v.tipoDocReceptor = QStringLiteral("2");
    // A fixed moment, because the request messages write it and their golden texts must not change
    // from run to run.
    v.sello = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5));
    v.provinciaReceptor = QStringLiteral("Montevideo");
    v.paisCodigo = QStringLiteral("UY");
    v.paisNombre = QStringLiteral("Uruguay");
    v.codigoPostal = QStringLiteral("11800");
    return v;
}

ReferenciaCFE Referencia(const QString& tipo, const QString& serie, const QString& numero, double fecha,
                         const QString& razon = {})
{
    ReferenciaCFE r;
    // A reference without a CFE type is a global one, explained by a reason instead of a type, as
    // the second one of EResguardo.
    r.global = tipo.isEmpty();
    r.tipo = tipo;
    r.serie = serie;
    r.numero = numero;
    r.razon = razon;
    r.fecha = fecha;
    return r;
}

// Fills a common Uruguayan receiver. Builders call it first and then overwrite what differs, so
// their own values must come after the call.
void Receptor(ClsCtacliWSFE& c)
{
    c.CODIGOCUIT = QStringLiteral("RUT");
    c.CUIT = QStringLiteral("219999830019");
    c.SetRAZONSOCIAL(QStringLiteral("Ferretería López & Cía"));
    c.SetDOMICILIO(QStringLiteral("Rondeau 1550"));
    c.SetLOCALIDAD(QStringLiteral("Montevideo"));
    c.PROVINCIA = QStringLiteral("01");
    c.CodPais = QStringLiteral("858");
    c.CODPOSTAL = QStringLiteral("11800");
    c.SetCONDVENTA(QStringLiteral("Contado"));
    c.NROREALCLI = QStringLiteral("C0042");
    c.Cliente = QStringLiteral("C0042");
    c.SUCURSALEMISION = QStringLiteral("0001");
    c.FecEmision = Dia(2026, 12, 14);
    // Due on the day of issue, in line with the "Contado" condition above.
    c.FECVENC = Dia(2026, 12, 14);
    c.MONEDAEXPORTACION = QStringLiteral("UYU");
    c.Cotizacion = 1;
    c.SetConcepto(QStringLiteral("1"));
}

void Item(ClsCtacliWSFE& c, int i, const QString& codigo, const QString& descripcion, double cantidad, double precio,
          double importe)
{
    // Each column of the item is a separate array, so one index must be used throughout. Indexes
    // may be skipped; EFactura leaves a gap to test that.
    c.ITCODIGO.Fijar(i, codigo);
    c.ITDESCRIPCION.Fijar(i, descripcion);
    c.ITUNIDADMEDIDA.Fijar(i, QStringLiteral("UNID"));
    c.ITCANTIDAD.Fijar(i, cantidad);
    c.ITPRECIO.Fijar(i, precio);
    c.ITIMPORTE.Fijar(i, importe);
}

// A voucher together with the values worked out for it: the pair the CFE, UCFE and GFE builders
// take.
struct Caso {
    ClsCtacliWSFE r;
    ValoresCFE v;
};

// The item lines and the totals as the issuing flow works them out.
Caso Completar(Caso c)
{
    // The lines and totals are worked out from the voucher, type, class and sign as they are at
    // this moment. Later changes to the items would leave them out of date, so builders call this
    // last. The case comes in by value and the finished copy is returned.
    c.v.lineas = DGIWS::LineasItems(c.r, c.v.clase, c.v.tipo, c.v.tipoDocReceptor);
    c.v.totales = DGIWS::CalcularTotales(c.r, c.v.tipo, c.v.signo);
    return c;
}

// An e-Factura in pesos at the basic rate, paid in cash, with a delivery note.

Caso EFactura()
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("FCA");
    Receptor(r);
    r.IDTRIBUTARIA1 = QStringLiteral("Exportador habitual");
    r.EMAIL = QStringLiteral("compras@lopez.com.uy");
    // The line break inside the description separates the item's name from its further text: the
    // GFE record is later expected to name it just "Taladro percutor".
    Item(r, 0, QStringLiteral("A100"), QStringLiteral("Taladro percutor\r\n650 W, con maletín"), 2, 2500, 5000);
    r.ITCODIGOMTX.Fijar(0, QStringLiteral("7730000000017"));
    // Indicator 3 goes with the 22 % rate and, in the e-Ticket, 2 with the 10 % rate.
    r.ITINDICADOR.Fijar(0, QStringLiteral("3"));
    r.ITINDICADOR.Fijar(1, QStringLiteral("3"));
    // The amount is already net of the discount: 820 less 10 % is 82 off, leaving 738.
    Item(r, 1, QStringLiteral("B200"), QStringLiteral("Juego de mechas <10 piezas>"), 1, 820, 738);
    r.ITBONIFICACION.Fijar(1, 82);
    r.ITDESCUENTO.Fijar(1, 10);
    // an index with nothing set, then a line with only a text
    r.ITDESCRIPCION.Fijar(3, QStringLiteral("Flete sin cargo"));
    r.IVATASA.Fijar(0, QStringLiteral("1"));
    r.SetIVAAlic(0, 22);
    // Base and tax follow from the lines: 5000 + 738 = 5738, 22 % of it is 1262.36, and together
    // they make 7000.36.
    r.IVABaseImp.Fijar(0, 5738);
    r.IVAImporte.Fijar(0, 1262.36);
    r.TOTALML = 7000.36;
    r.MedioPagoCodigo.Fijar(0, QStringLiteral("1"));
    r.MedioPagoDescripcion.Fijar(0, kPago);
    r.MedioPagoValor.Fijar(0, 7000.36);
    // Branch 0001, series A and number 0000456 in one text; the reference below gives the same
    // note as type 181 with series and number apart.
    r.Remito = QStringLiteral("0001A0000456");
    r.REMITOEMISION = Dia(2026, 12, 10);
    // Replaces the whole set of values, so anything particular to this document, such as its
    // references, has to be assigned afterwards.
    c.v = Valores(QStringLiteral("111"), QStringLiteral("FC"), QStringLiteral("eFact"));
    c.v.referencias = {Referencia(QStringLiteral("181"), QStringLiteral("A"), QStringLiteral("0000456"), Dia(2026, 12, 10))};
    return Completar(c);
}

// A contingency e-Ticket numbered by the system, minimum rate, on credit,
// for a service period, with an addendum.
Caso ETicket()
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("TQB");
    r.LETRA = QStringLiteral("B");
    r.FISCAL = QStringLiteral("C");
    Receptor(r);
    // Overrides the RUT that Receptor has just set; the matching document kind 3 is set further
    // down, after Valores.
    r.CODIGOCUIT = QStringLiteral("CI");
    r.CUIT = QStringLiteral("12345672");
    r.SetRAZONSOCIAL(QStringLiteral("Juan Pérez"));
    r.NROREAL = QStringLiteral("0001A0000123");
    // Thirty days after the issue date of 14 December, which makes the sale one on credit.
    r.FECVENC = Dia(2027, 1, 13);
    r.SetConcepto(QStringLiteral("2"));
    Item(r, 0, QString(), QStringLiteral("Mantenimiento mensual"), 1, 1000, 1000);
    r.ITINDICADOR.Fijar(0, QStringLiteral("2"));
    r.IVATASA.Fijar(0, QStringLiteral("2"));
    r.SetIVAAlic(0, 10);
    r.IVABaseImp.Fijar(0, 1000);
    r.IVAImporte.Fijar(0, 100);
    r.TOTALML = 1100;
    c.v = Valores(QStringLiteral("201"), QStringLiteral("TQ"), QStringLiteral("eTck"));
    c.v.tipoDocReceptor = QStringLiteral("3");
    // With the provider not numbering, the series and number have to be given here; they repeat
    // the tail of NROREAL, A and 0000123.
    c.v.numeraProveedor = false;
    c.v.serie = QStringLiteral("A");
    c.v.numero = QStringLiteral("0000123");
    c.v.periodoDesde = Dia(2026, 11, 1);
    c.v.periodoHasta = Dia(2026, 11, 30);
    // The ampersand is already an entity in this text. The message must copy it as it stands,
    // since escaping it again would show "&amp;" to the reader.
    c.v.adenda = QStringLiteral("Gracias por su compra &amp; confianza") + CRLF + QStringLiteral("Vuelva pronto");
    return Completar(c);
}

// An export delivery note of kind "DR" (type 124) in dollars.
Caso RemitoExportacionDR()
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("DRE");
    r.LETRA = QStringLiteral("E");
    Receptor(r);
    r.CODIGOCUIT = QStringLiteral("PAS");
    r.CUIT = QStringLiteral("BR1234567");
    r.SetRAZONSOCIAL(QStringLiteral("Importadora Paulista Ltda."));
    r.SetDOMICILIO(QStringLiteral("Rua Augusta 500"));
    r.SetLOCALIDAD(QStringLiteral("São Paulo"));
    r.CodPais = QStringLiteral("076");
    r.CODPOSTAL = QStringLiteral("01305");
    // Differs from the receiver's own address, so the golden text shows which of the two is used
    // as the place of delivery.
    r.SetDOMENT(QStringLiteral("Av. Paulista 1000"));
    r.IdentCompra = QStringLiteral("OC-7781");
    r.MOTIVOTRAS = QStringLiteral("01");
    r.MONEDAEXPORTACION = QStringLiteral("USD");
    r.Cotizacion = 39.5125;
    r.TOTALML = 15000;
    // 3 motors at 5000 give the 15000 dollars of the total; no VAT is set for this document.
    Item(r, 0, QStringLiteral("M-01"), QStringLiteral("Motor eléctrico trifásico"), 3, 5000, 15000);
    // The class "DR" turns the sign to -1 in Valores, so this is the one builder whose totals are
    // worked out with the negative sign.
    c.v = Valores(QStringLiteral("124"), QStringLiteral("DR"), QStringLiteral("eRem_Exp"));
    c.v.tipoDocReceptor = QStringLiteral("5");
    c.v.paisCodigo = QStringLiteral("BR");
    c.v.paisNombre = QStringLiteral("Brasil");
    c.v.provinciaReceptor = QStringLiteral("Exterior");
    c.v.codigoPostal = QStringLiteral("01305");
    c.v.lugarEntrega = QStringLiteral("Av. Paulista 1000 São Paulo 01310 Brasil");
    return Completar(c);
}

// A domestic delivery note: quantities only.
Caso ERemito()
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("REM");
    Receptor(r);
    r.MOTIVOTRAS = QStringLiteral("02");
    // Price and amount are zero, so the lines carry nothing but quantities and no totals are set
    // on the voucher.
    Item(r, 0, QStringLiteral("A100"), QStringLiteral("Taladro percutor"), 2, 0, 0);
    Item(r, 1, QStringLiteral("B200"), QStringLiteral("Juego de mechas"), 5, 0, 0);
    c.v = Valores(QStringLiteral("181"), QStringLiteral("RE"), QStringLiteral("eRem"));
    return Completar(c);
}

// A withholding voucher with two withholdings on two invoices.
Caso EResguardo()
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("RET");
    Receptor(r);
    r.TipoRetencion = QStringLiteral("IR");
    // Code, base and amount withheld: 700 on 10000 and 140.5 on 2000, which add up to 840.5.
    r.AsignarRetencion(QStringLiteral("2183114"), 10000, 700);
    r.AsignarRetencion(QStringLiteral("1146114"), 2000, 140.5);
    r.AsignarRetencionComprobantes(QStringLiteral("FCA"), QStringLiteral("0001A0000789"), QStringLiteral("A"),
                                   Dia(2026, 12, 1), QStringLiteral("E"));
    // "XYZ" is paired below with a global reference whose reason is "Factura", while the "FCA"
    // voucher above is paired with a reference of type 111.
    r.AsignarRetencionComprobantes(QStringLiteral("XYZ"), QStringLiteral("0001B0000790"), QStringLiteral("A"),
                                   Dia(2026, 12, 2), QStringLiteral("E"));
    c.v = Valores(QStringLiteral("182"), QStringLiteral("OP"), QStringLiteral("eResg"));
    c.v.fechaValor = Dia(2026, 12, 1);
    c.v.referencias = {Referencia(QStringLiteral("111"), QStringLiteral("A"), QStringLiteral("0000789"), Dia(2026, 12, 1)),
                       Referencia({}, QStringLiteral("B"), QStringLiteral("0000790"), Dia(2026, 12, 2),
                                  QStringLiteral("Factura"))};
    return Completar(c);
}

// An entry voucher (e-Boleta) of a RUT supplier.
Caso EBoleta()
{
    Caso c;
    auto& r = c.r;
    r.CODIGO = QStringLiteral("BOL");
    r.LETRA = QStringLiteral("M");
    r.FISCAL = QStringLiteral("G");
    Receptor(r);
    r.SetRAZONSOCIAL(QStringLiteral("Granja El Ombú"));
    Item(r, 0, QStringLiteral("L-1"), QStringLiteral("Lana sucia"), 300, 10, 3000);
    // Replaces the unit "UNID" that Item writes for every line, so it has to come after that call.
    r.ITUNIDADMEDIDA.Fijar(0, QStringLiteral("KG"));
    r.TOTALML = 3000;
    // The whole amount, 300 × 10 = 3000, is untaxed.
    r.NOGRAVT1ML = 3000;
    c.v = Valores(QStringLiteral("151"), QStringLiteral("FP"), QStringLiteral("eBoleta"));
    return Completar(c);
}

// The QOBA variant: GLN place, purchase reference and boxes in the description.
Caso Qoba()
{
    Caso c = EFactura();
    // Changes the global parameters and not just the case, so loops over the builders must call
    // Empresa before each one.
    ParametrosEmpresa.CodigoInstalacion = QStringLiteral("QOBA");
    auto& r = c.r;
    r.GLNENT = QStringLiteral("7730001");
    r.REFERENCIA = QStringLiteral("REF-1");
    r.Pedido = QStringLiteral("PED-99");
    // Stands in for the lookup of a presentation's record. The record is read by columns, so the
    // text is 100 blanks with fields placed at offsets 40 and 49; each replacement is as long as
    // what it replaces, which keeps the columns in place.
    ClsCtacliWSFE::TextoPresentacion = [](const QString&) {
        QString t(100, QLatin1Char(' '));
        t.replace(40, 8, QStringLiteral("1012    "));
        t.replace(49, 10, QStringLiteral("UNID      "));
        return t;
    };
    r.SetITPRESENTACION(0, QStringLiteral("CJ12"));
    // The hook is static and would serve every later voucher, so it is removed as soon as the
    // presentation is set.
    ClsCtacliWSFE::TextoPresentacion = nullptr;
    // EFactura has already worked out its lines, but without the installation code and the
    // presentation; they are done again here so that both take effect.
    return Completar(c);
}

// Golden files are stored with plain LF, while the messages use CR LF, so the line ends are
// converted before comparing.
QString Dorado(const QString& nombre) { return Datos(nombre).replace(QStringLiteral("\n"), CRLF); }

// The text of a golden file; with RIVI12_DORADOS set, writes the text built
// into that folder (to review and copy into datos/).
void CompararDorado(const QString& texto, const QString& nombre)
{
    // Writing the file does not replace the comparison: the checks below still run and fail until
    // the reviewed text has been copied into place.
    if (qEnvironmentVariableIsSet("RIVI12_DORADOS")) {
        QString lf = texto;
        Escribir(qEnvironmentVariable("RIVI12_DORADOS") + QLatin1Char('/') + nombre, lf.replace(CRLF, QStringLiteral("\n")));
    }
    // With every CR LF removed, any LF left over is a bare one. This names the fault directly,
    // where the full comparison would only show two texts that look alike.
    EXPECT_FALSE(QString(texto).remove(CRLF).contains(QLatin1Char('\n'))) << "a line end without CR";
    EXPECT_FALSE(texto.endsWith(CRLF));
    EXPECT_EQ(texto.toStdString(), Dorado(nombre).toStdString()) << nombre.toStdString();
}

} // namespace

// Every builder reads the global company parameters, so they are filled before each test and
// emptied after it to leave nothing for other suites.
class DocumentosCFE : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        Empresa();
    }
    void TearDown() override
    {
        ParametrosEmpresa = {};
        Soporte::PruebaConUi::TearDown();
    }
};

struct Fixture {
    const char* nombre;
    // A function and not a ready case, because the voucher must be built after Empresa has reset
    // the parameters.
    Caso (*armar)();
};
const Fixture kFixtures[] = {
    {"cfe_efactura.xml", EFactura},       {"cfe_eticket.xml", ETicket},   {"cfe_remito_exportacion_dr.xml", RemitoExportacionDR},
    {"cfe_eremito.xml", ERemito},         {"cfe_eresguardo.xml", EResguardo}, {"cfe_eboleta.xml", EBoleta},
    {"cfe_qoba.xml", Qoba},
};

TEST_F(DocumentosCFE, CadaDocumentoDaSuTextoDorado)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.nombre);
        // Must come before armar: one builder sets CodigoInstalacion, which would otherwise change
        // the documents built after it.
        Empresa();
        Caso c = f.armar();
        CompararDorado(DGIWS::ArmarCFE(c.r, c.v), QString::fromLatin1(f.nombre));
    }
}

TEST_F(DocumentosCFE, CadaDocumentoFirmadoValidaContraElEsquemaDeLaDGI)
{
    const QString esquemas = EsquemasCFE();
    if (esquemas.isEmpty()) {
        // On the build server a missing schema set is a failure, so the validation cannot quietly
        // stop running; elsewhere the test is just skipped.
        if (Soporte::EnCI()) FAIL() << "the DGI schema set (../shared/reference/uy-cfe) is missing";
        GTEST_SKIP() << "the DGI schema set uy-cfe is missing" << HerramientasSifen::kDondeReferencia;
    }
    if (!Instalado("xmllint")) {
        if (Soporte::EnCI()) FAIL() << "xmllint is not installed";
        GTEST_SKIP() << "xmllint is not installed";
    }
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.nombre);
        Empresa();
        Caso c = f.armar();
        const QString ruta = Carpeta() + QString::fromLatin1(f.nombre);
        ASSERT_TRUE(Escribir(ruta, ComoFirmado(DGIWS::ArmarCFE(c.r, c.v), c.v.nodo)));
        // --nonet keeps xmllint from fetching anything over the network, and --noout leaves only
        // its messages, which are shown when the exit code is not 0.
        const Salida s = Correr(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                                            QStringLiteral("--schema"), esquemas + QStringLiteral("/CFEDGI.xsd"), ruta});
        EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
    }
}

TEST_F(DocumentosCFE, ElMensajeUCFELlevaElCFEEnCDATAYLosDatosDelPedido)
{
    Caso c = EFactura();
    const QString cabecera = QStringLiteral("   <soapenv:Header/>");
    // The same text is placed in the message and later compared with what the parser gives back,
    // so it is built once and kept.
    const QString cfe = DGIWS::ArmarCFE(c.r, c.v);
    const QString mensaje = DGIWS::ArmarMensajeUCFE(c.r, c.v, cabecera, cfe);
    CompararDorado(mensaje, QStringLiteral("ucfe_310_efactura.xml"));

    // the provider reads the CFE back whole, the payment text unchanged
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(mensaje)) << d.Error().razon.toStdString();
    const QString texto = d.Texto(QStringLiteral(
        "soapenv:Envelope/soapenv:Body/web:Invoke/web:req/web:Req/web:CfeXmlOTexto"));
    // (a parser reads CR LF as LF)
    EXPECT_EQ(texto.toStdString(), QString(cfe).replace(CRLF, QStringLiteral("\n")).toStdString());
    // The content of the element is a document of its own, so it needs a second parse; only then
    // are the entities inside it resolved and the original texts visible.
    DocumentoXml::Documento doc;
    ASSERT_TRUE(doc.Cargar(texto)) << doc.Error().razon.toStdString();
    EXPECT_EQ(doc.Texto(QStringLiteral("CFE/eFact/MediosPago/MedioPago/GlosaMP")), kPago);
    EXPECT_EQ(doc.Texto(QStringLiteral("CFE/eFact/Encabezado/Receptor/RznSocRecep")), QStringLiteral("Ferretería López & Cía"));
    EXPECT_EQ(doc.Texto(QStringLiteral("CFE/eFact/Encabezado/Emisor/RznSoc")), QStringLiteral("Comercial Ríos & Hijos S.A."));
}

TEST_F(DocumentosCFE, CadaMensajeEscritoEnUnSoloTextoEsElMismo)
{
    // the messages the issuing posts are written in one buffer, the CFE in
    // its CDATA section and the inbox record escaped as they are written:
    // the same bytes as the document written first and placed after
    const QString cabecera = QStringLiteral("   <soapenv:Header/>");
    // Compares both forms of each message for one case: UCFE without and with a finished CFE, then
    // GFE from the case and from a finished structure.
    auto comparar = [&](const Caso& c) {
        EXPECT_EQ(DGIWS::ArmarMensajeUCFE(c.r, c.v, cabecera).toStdString(),
                  DGIWS::ArmarMensajeUCFE(c.r, c.v, cabecera, DGIWS::ArmarCFE(c.r, c.v)).toStdString());
        EXPECT_EQ(DGIWS::ArmarMensajeGFE(c.r, c.v).toStdString(),
                  DGIWS::ArmarMensajeGFE(DGIWS::ArmarEntradaGFE(c.r, c.v)).toStdString());
    };
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.nombre);
        Empresa();
        comparar(f.armar());
    }
    // every character that needs an entity, in values of both documents
    Empresa();
    Caso c = EFactura();
    // Changed after the case was built, which is enough because the issuer's name is read when the
    // document is written. The text has both kinds of quote, both angle brackets, an ampersand and
    // "]]>".
    ParametrosEmpresa.NombreEmpresa = QStringLiteral("A & B <\"C\"> 'D' ]]>");
    c.r.IdentCompra = ParametrosEmpresa.NombreEmpresa;
    c.v.adenda = QStringLiteral("Gracias &amp; hasta pronto");
    comparar(c);
    // GFE unescapes the parameter back to the structure, character for character
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(DGIWS::ArmarMensajeGFE(c.r, c.v)));
    // Trimmed because the parameter has white space around the structure, and with LF because XML
    // parsers turn CR LF into LF.
    EXPECT_EQ(d.Texto(QStringLiteral("soapenv:Envelope/soapenv:Body/gfe:WSExterno.GRABAR/gfe:Xmlentrada")).trimmed().toStdString(),
              DGIWS::ArmarEntradaGFE(c.r, c.v).replace(CRLF, QStringLiteral("\n")).toStdString());
}

TEST_F(DocumentosCFE, ElMensajeUCFEPideImpresoraYCorreoSoloParaComprobantesNormales)
{
    auto& p = ParametrosEmpresa;
    p.WSImpresoraDelegada = QStringLiteral("HP-01");
    p.WSDelegarImpresion = QStringLiteral("S");
    p.WSDelegarEnvioPDF = QStringLiteral("S");
    // Contingency type 211 asks for neither service. An export voucher, letter E, asks for the
    // printer only when export printing is delegated too, and letter M gets the e-mail without the
    // printer.
    struct {
        const char* tipo;
        const char* letra;
        const char* exportacion;
        bool impresora;
        bool correo;
    } casos[] = {
        {"111", "A", "N", true, true},  {"211", "A", "N", false, false}, {"121", "E", "N", false, true},
        {"121", "E", "S", true, true},  {"111", "M", "N", false, true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.tipo + std::string(" ") + k.letra);
        Caso c = EFactura();
        // Only the type and letter are changed, and the totals of the e-Factura stay as they were;
        // the elements checked here do not depend on them.
        c.v.tipo = QString::fromLatin1(k.tipo);
        c.r.LETRA = QString::fromLatin1(k.letra);
        p.WSDelegarImpresionExportacion = QString::fromLatin1(k.exportacion);
        const QString m = DGIWS::ArmarMensajeUCFE(c.r, c.v, QStringLiteral("   <soapenv:Header/>"), QString());
        EXPECT_EQ(m.contains(QStringLiteral("<web:Impresora>HP-01</web:Impresora>")), k.impresora);
        EXPECT_EQ(m.contains(QStringLiteral("<web:EmailEnvioPdfReceptor>compras@lopez.com.uy</web:EmailEnvioPdfReceptor>")),
                  k.correo);
    }
}

TEST_F(DocumentosCFE, ElSelloDelPedidoUsaElMismoInstanteEnLosTresCampos)
{
    Caso c = EFactura();
    // 23:30 plus one hour, as the flow gives it
    c.v.sello = QDateTime(QDate(2026, 12, 31), QTime(23, 30)).addSecs(3600);
    const QString m = DGIWS::ArmarMensajeUCFE(c.r, c.v, QStringLiteral("   <soapenv:Header/>"), QString());
    // 31 December 23:30 plus an hour is 1 January 00:30, so date, time and timestamp must all move
    // to 2027. Taking the date before adding the hour would leave this field a year behind.
    EXPECT_TRUE(m.contains(QStringLiteral("<web:FechaReq>20270101</web:FechaReq>")));
    EXPECT_TRUE(m.contains(QStringLiteral("<web:HoraReq>003000</web:HoraReq>")));
    EXPECT_TRUE(m.contains(QStringLiteral("<web:RequestDate>2027-01-01T00:30:00</web:RequestDate>")));
}

TEST_F(DocumentosCFE, LaAdendaVaFueraDelCDATATalComoLaGuardaElRegistro)
{
    Caso c = ETicket();
    const QString m = DGIWS::ArmarMensajeUCFE(c.r, c.v, QStringLiteral("   <soapenv:Header/>"), DGIWS::ArmarCFE(c.r, c.v));
    EXPECT_TRUE(m.contains(QStringLiteral("<web:Adenda>Gracias por su compra &amp; confianza\r\nVuelva pronto</web:Adenda>")));
    // The addendum is an element of the request itself and has to stand before the one holding the
    // CFE.
    EXPECT_LT(m.indexOf(QStringLiteral("<web:Adenda>")), m.indexOf(QStringLiteral("<web:CfeXmlOTexto>")));
    // no addendum, no element
    EXPECT_FALSE(DGIWS::ArmarMensajeUCFE(EFactura().r, EFactura().v, QString(), QString()).contains(QStringLiteral("Adenda")));
}

TEST_F(DocumentosCFE, ElMensajeGFEEscapaLaEstructuraEntera)
{
    Caso c = EFactura();
    const QString entrada = DGIWS::ArmarEntradaGFE(c.r, c.v);
    CompararDorado(entrada, QStringLiteral("gfe_entrada_efactura.xml"));
    const QString mensaje = DGIWS::ArmarMensajeGFE(entrada);
    CompararDorado(mensaje, QStringLiteral("gfe_grabar_efactura.xml"));

    // no raw "<" in the parameter: every markup character travels as an entity
    const qsizetype a = mensaje.indexOf(QStringLiteral("<gfe:Xmlentrada>")) + 16;
    // The 16 added above is the length of the opening tag, so the piece between the two positions
    // is the parameter's content alone.
    const qsizetype b = mensaje.indexOf(QStringLiteral("</gfe:Xmlentrada>"));
    ASSERT_GT(b, a);
    EXPECT_FALSE(mensaje.mid(a, b - a).contains(QLatin1Char('<')));
    EXPECT_EQ(mensaje.count(QChar(0x00C7)), 2);

    // GFE unescapes the parameter, then reads the inbox record out of its CDATA
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(mensaje)) << d.Error().razon.toStdString();
    // Reading is in three steps: the SOAP message gives the structure, the structure gives the
    // inbox record held in its Valor element, and that record is parsed as a document of its own.
    const QString estructura =
        d.Texto(QStringLiteral("soapenv:Envelope/soapenv:Body/gfe:WSExterno.GRABAR/gfe:Xmlentrada")).trimmed();
    EXPECT_EQ(estructura.toStdString(), QString(entrada).replace(CRLF, QStringLiteral("\n")).toStdString());
    DocumentoXml::Documento e;
    ASSERT_TRUE(e.Cargar(estructura)) << e.Error().razon.toStdString();
    DocumentoXml::Documento bandeja;
    ASSERT_TRUE(bandeja.Cargar(e.Texto(QStringLiteral("XMLEntrada/Datos/Dato/Valor")).trimmed()));
    EXPECT_EQ(bandeja.Texto(QStringLiteral("bandeja/BanMedPag/BanMedPagItem/MedPagGlo")), kPago);
    EXPECT_EQ(bandeja.Texto(QStringLiteral("bandeja/BanNomRec")), QStringLiteral("Ferretería López & Cía"));
    // The voucher's description goes on after a line break with the power and the case; the item
    // name stops at the break.
    EXPECT_EQ(bandeja.Texto(QStringLiteral("bandeja/BanLin/BanLinItem/ItemNom")), QStringLiteral("Taladro percutor"));
}

TEST_F(DocumentosCFE, LaBandejaGFEDeCadaCasoDaSuTextoDorado)
{
    // These three differ where the record has most branches: a system-numbered ticket with an
    // addendum, a foreign receiver in dollars, and withholdings with references.
    const Fixture casos[] = {{"gfe_entrada_eticket.xml", ETicket},
                             {"gfe_entrada_remito_exportacion_dr.xml", RemitoExportacionDR},
                             {"gfe_entrada_eresguardo.xml", EResguardo}};
    for (const Fixture& f : casos) {
        SCOPED_TRACE(f.nombre);
        Empresa();
        Caso c = f.armar();
        const QString entrada = DGIWS::ArmarEntradaGFE(c.r, c.v);
        CompararDorado(entrada, QString::fromLatin1(f.nombre));
        DocumentoXml::Documento e;
        EXPECT_TRUE(e.Cargar(entrada)) << e.Error().razon.toStdString();
        DocumentoXml::Documento bandeja;
        EXPECT_TRUE(bandeja.Cargar(e.Texto(QStringLiteral("XMLEntrada/Datos/Dato/Valor")).trimmed()));
    }
}

TEST_F(DocumentosCFE, UnaBandejaGFEDeContingenciaNoPideReporteNiCorreo)
{
    ParametrosEmpresa.WSDelegarEnvioPDF = QStringLiteral("S");
    Caso c = EFactura();
    c.r.DirectorioImagen = QStringLiteral("/srv/cfe/");
    struct {
        const char* tipo;
        const char* reporte;
        const char* ruta;
        const char* correo;
    } casos[] = {{"111", "S", "/srv/cfe/", "S"}, {"211", "N", "", "N"}};
    // One voucher serves both rows and only the type changes. Type 211 must turn the report and
    // the e-mail off and leave the path empty, although the directory and the delegation are still
    // set.
    for (const auto& k : casos) {
        c.v.tipo = QString::fromLatin1(k.tipo);
        const QString t = DGIWS::ArmarEntradaGFE(c.r, c.v);
        EXPECT_TRUE(t.contains(QStringLiteral("<BanGenRepImp>%1</BanGenRepImp>").arg(QLatin1String(k.reporte)))) << k.tipo;
        EXPECT_TRUE(t.contains(QStringLiteral("<BanRutaPDF>%1</BanRutaPDF>").arg(QLatin1String(k.ruta)))) << k.tipo;
        EXPECT_TRUE(t.contains(QStringLiteral("<BanEnvFactMail>%1</BanEnvFactMail>").arg(QLatin1String(k.correo)))) << k.tipo;
    }
}

TEST_F(DocumentosCFE, TextosDeFueraNoRompenElDocumentoNiSuCDATA)
{
    Caso c = EFactura();
    // Contains the end of a CDATA section, a tag with an attribute, both quotes and a ready-made
    // entity. As plain data it must come back letter for letter, so its "&amp;" has to be escaped
    // once more.
    const QString malo = QStringLiteral("]]><x a=\"1\">'&amp;</x>");
    ParametrosEmpresa.NombreEmpresa = malo;
    c.r.IdentCompra = malo;
    c.r.CUIT = malo;
    c.r.ITUNIDADMEDIDA.Fijar(0, QStringLiteral("]]>"));
    // The delivery place arrives already escaped, unlike the other values: its "&amp;" must read
    // back as "&", while the loose "]]>" and the cut entity "&am" must be kept as plain text.
    c.v.lugarEntrega = QStringLiteral("Rondeau &amp; Paraguay ]]> 11800 &am");
    c.r.SetDOMENT(QStringLiteral("Rondeau & Paraguay"));
    const QString cfe = DGIWS::ArmarCFE(c.r, c.v);
    // The CFE travels inside a CDATA section, so this sequence may not appear in it anywhere, not
    // even within a value.
    EXPECT_FALSE(cfe.contains(QStringLiteral("]]>")));
    const QString m = DGIWS::ArmarMensajeUCFE(c.r, c.v, QStringLiteral("   <soapenv:Header/>"), cfe);
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(m));
    DocumentoXml::Documento doc;
    ASSERT_TRUE(doc.Cargar(d.Texto(QStringLiteral(
        "soapenv:Envelope/soapenv:Body/web:Invoke/web:req/web:Req/web:CfeXmlOTexto"))));
    EXPECT_EQ(doc.Texto(QStringLiteral("CFE/eFact/Encabezado/Emisor/RznSoc")), malo);
    EXPECT_EQ(doc.Texto(QStringLiteral("CFE/eFact/Encabezado/Receptor/CompraID")), malo);
    EXPECT_EQ(doc.Texto(QStringLiteral("CFE/eFact/Encabezado/Receptor/LugarDestEnt")),
              QStringLiteral("Rondeau & Paraguay ]]> 11800 &am"));

    const QString entrada = DGIWS::ArmarEntradaGFE(c.r, c.v);
    DocumentoXml::Documento e;
    ASSERT_TRUE(e.Cargar(entrada));
    DocumentoXml::Documento bandeja;
    // The same values take the other route, through the inbox record inside the GFE structure, and
    // must survive that extra level as well.
    ASSERT_TRUE(bandeja.Cargar(e.Texto(QStringLiteral("XMLEntrada/Datos/Dato/Valor")).trimmed()));
    EXPECT_EQ(bandeja.Texto(QStringLiteral("bandeja/BanNomEmi")), malo);
    EXPECT_EQ(bandeja.Texto(QStringLiteral("bandeja/BanNroIdeCom")), malo);
}

TEST_F(DocumentosCFE, ElNCMSoloVaEnLasLineasDeExportacion)
{
    // (the DGI schema set at hand does not list NCM; the element is written
    // as the provider's format asks)
    struct {
        const char* tipo;
        bool ncm;
    } casos[] = {{"124", true}, {"121", true}, {"223", true}, {"111", false}, {"181", false}};
    for (const auto& k : casos) {
        Caso c = RemitoExportacionDR();
        // The blanks around the code check that it is trimmed before being written.
        c.r.ITNCMERCOSUR.Fijar(0, QStringLiteral(" 85015200 "));
        // The same export voucher is used for every row, so the type alone decides: 121, 124 and
        // 223 carry the element, 111 and 181 do not even though the code is set.
        c.v.tipo = QString::fromLatin1(k.tipo);
        EXPECT_EQ(DGIWS::ArmarCFE(c.r, c.v).contains(QStringLiteral("<NCM>85015200</NCM>")), k.ncm) << k.tipo;
    }
}
