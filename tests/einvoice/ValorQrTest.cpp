// The QR value in the authority's published format, read back by an
// independent reader (python's base64 and json), and the reprocess control.
#include "support/Soporte.h"

#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace AFIPWS;

namespace {

// The fixture configures this as the QR base, the Python reader demands and strips it, and the
// second test cuts by its length, so all three stay in step when it changes.
const QString kPrefijo = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");

// [[key, type name, value as text], ...] as python reads the QR text.
QJsonArray LeerConPython(const QString& valor)
{
    QProcess p;
    // The pairs hook keeps the keys in written order and would show a repeated one, where a plain
    // dict would lose the repeat. validate=True makes characters outside the base64 alphabet an
    // error instead of skipping them. The type name tells 1 from "1" or 1.0, which the value as
    // text alone cannot.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,json,base64\n"
                            "t=sys.argv[1]; p=sys.argv[2]\n"
                            "assert t.startswith(p)\n"
                            "o=json.loads(base64.b64decode(t[len(p):],validate=True).decode('utf-8'),object_pairs_hook=list)\n"
                            "print(json.dumps([[k,type(v).__name__,str(v)] for k,v in o]))"),
             valor, kPrefijo});
    p.waitForFinished(30000);
    // A failed assert or decode in the script prints nothing to stdout, so this yields an empty
    // array. Callers therefore check the size before they index.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The shared starting invoice. Expected values in all three tests derive from it, so a change here
// must be carried into them.
ClsCtacliWSFE Factura()
{
    ClsCtacliWSFE r;
    r.FecEmision = Vb::FechaOle(QDate(2026, 3, 5));
    // Five digits of point of sale, then eight of number: 00004 and 00000123, which the QR carries
    // as the integers 4 and 123.
    r.NROREAL = QStringLiteral("0000400000123");
    r.CodigoAFIP = QStringLiteral("006");
    r.TOTALML = 1210.5;
    r.Cotizacion = 1;
    r.CODIGOCUIT = QStringLiteral("80");
    r.CUIT = QStringLiteral("30-71234567-1");
    r.Cai = QStringLiteral("76123456789012");
    return r;
}

} // namespace

// Resets the global company parameters for each test; the base class supplies ui(), whose recorded
// message boxes the reprocess test reads.
class ValorQr : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // Clear first, then assign: the struct is global, so values left by an earlier test would
        // otherwise leak into this one.
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.QRURLBase = kPrefijo;
        Types::ParametrosEmpresa.CuitNumerico = QStringLiteral("20111111112");
        Types::ParametrosEmpresa.LongitudSucursal = 5;
    }
};

TEST_F(ValorQr, PublishedFieldsOrderAndTypes)
{
    ClsCtacliWSFE r = Factura();
    // The value is both returned and stored in the invoice, which is why r is not const here.
    const QString v = ArmarValorQR(r);
    EXPECT_EQ(r.ValorQR, v);
    const QJsonArray a = LeerConPython(v);
    const QStringList claves = {"ver", "fecha", "cuit", "ptoVta", "tipoCmp", "nroCmp", "importe",
                                "moneda", "ctz", "tipoDocRec", "nroDocRec", "tipoCodAut", "codAut"};
    // The amount is a float only because 1210.5 has a fraction; the rate of 1 must be written
    // without decimals to read as int.
    const QStringList tipos = {"int", "str", "int", "int", "int", "int", "float", "str", "int", "int", "int", "str", "int"};
    const QStringList valores = {"1", "2026-03-05", "20111111112", "4", "6", "123", "1210.5",
                                 "DOL", "1", "80", "30712345671", "E", "76123456789012"};
    ASSERT_EQ(a.size(), claves.size()) << v.toStdString();
    for (int i = 0; i < a.size(); ++i) {
        const QJsonArray c = a[i].toArray();
        EXPECT_EQ(c[0].toString(), claves[i]);
        EXPECT_EQ(c[1].toString(), tipos[i]) << claves[i].toStdString();
        EXPECT_EQ(c[2].toString(), valores[i]) << claves[i].toStdString();
    }
}

TEST_F(ValorQr, AmountsAndReceiverNumbers)
{
    struct Caso {
        double total;
        const char* cuit;
        const char* importe;
        const char* doc;
    };
    // Whole amounts carry no decimals and 1210.505 is expected as 1210.51. An empty document gives
    // 0, and "DNI 20-12.345.678" keeps just its digits, 2012345678.
    for (const Caso& c : {Caso{100, "12345678", "100", "12345678"}, Caso{1210.505, "", "1210.51", "0"},
                          Caso{0.1, "DNI 20-12.345.678", "0.1", "2012345678"}}) {
        ClsCtacliWSFE r = Factura();
        r.TOTALML = c.total;
        r.CUIT = QLatin1String(c.cuit);
        const QJsonArray a = LeerConPython(ArmarValorQR(r));
        ASSERT_EQ(a.size(), 13);
        // Entries follow the published order: index 6 is importe, index 10 nroDocRec, and [2] is
        // the value as text.
        EXPECT_EQ(a[6].toArray()[2].toString(), QLatin1String(c.importe));
        // a JSON number: the zero-fill of the 11 digits would make the text unreadable
        const QString json = QString::fromUtf8(QByteArray::fromBase64(r.ValorQR.mid(kPrefijo.size()).toLatin1()));
        EXPECT_EQ(a[10].toArray()[2].toString(), QLatin1String(c.doc)) << json.toStdString();
    }
}

TEST_F(ValorQr, NumberSplitAndReprocessControl)
{
    QString pv, n;
    SeparaPuntoVentaNumero(QStringLiteral(" 0000400000123 "), pv, n);
    EXPECT_EQ(pv + QLatin1Char('|') + n, QStringLiteral("00004|00000123"));
    // Twelve digits give a four-digit point of sale although the fixture sets LongitudSucursal to
    // 5: the last eight digits are the number and the rest goes before it. The call above also
    // shows outer spaces dropped.
    SeparaPuntoVentaNumero(QStringLiteral("000400000123"), pv, n);
    EXPECT_EQ(pv + QLatin1Char('|') + n, QStringLiteral("0004|00000123"));

    const ClsCtacliWSFE r = Factura();
    EXPECT_TRUE(ControlarDatosReproceso(r, QStringLiteral("30712345671"), QStringLiteral("006"), QStringLiteral("00004"),
                                        QStringLiteral("00000123"), QStringLiteral("20260305"), 1210.5));
    EXPECT_TRUE(ui().cajas.empty());
    // Document, type and date differ, and each raises its own box in that order, so the check does
    // not stop at the first mismatch. The total of -1 adds no fourth box.
    EXPECT_FALSE(ControlarDatosReproceso(r, QStringLiteral("30712345670"), QStringLiteral("001"), QStringLiteral("00004"),
                                         QStringLiteral("00000123"), QStringLiteral("20260306"), -1));
    ASSERT_EQ(ui().cajas.size(), 3u);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("El número de documento")));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("El Tipo de Comprobante")));
    EXPECT_TRUE(ui().cajas[2].texto.startsWith(QStringLiteral("La fecha de emisión")));
    EXPECT_FALSE(ui().cajas[2].texto.contains(QStringLiteral("Importe Total")));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control de Datos de Reproceso"));
    // the answer's values compare whole, in the forms of the answer gate: a
    // longer value is not its last digits, a sign is no separator, a dashed
    // CUIT and a zoned date are the same value
    const struct {
        const char* caso;
        const char* documento;
        const char* tipo;
        const char* puntoVenta;
        const char* numero;
        const char* emision;
        // Expected return value, and also the box count: none when true, one when false, since
        // each false row differs from the invoice in a single field.
        bool igual;
    } casos[] = {
        {"as the service writes them", "30712345671", "6", "4", "123", "20260305", true},
        {"dashed CUIT, zoned date", "30-71234567-1", "006", "00004", "00000123", "2026-03-05-03:00", true},
        {"a longer document", "130712345671", "006", "00004", "00000123", "20260305", false},
        {"a signed document", "-30712345671", "006", "00004", "00000123", "20260305", false},
        {"a longer number", "30712345671", "006", "00004", "100000123", "20260305", false},
        {"a longer point of sale", "30712345671", "006", "100004", "00000123", "20260305", false},
        {"a longer type", "30712345671", "1006", "00004", "00000123", "20260305", false},
        {"another day", "30712345671", "006", "00004", "00000123", "2026-03-06", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Boxes pile up across calls, so without this the count below would include those of
        // earlier rows and of the three-mismatch call.
        ui().cajas.clear();
        EXPECT_EQ(ControlarDatosReproceso(r, QLatin1String(c.documento), QLatin1String(c.tipo), QLatin1String(c.puntoVenta),
                                          QLatin1String(c.numero), QLatin1String(c.emision), 1210.5),
                  c.igual);
        EXPECT_EQ(ui().cajas.size(), c.igual ? 0u : 1u);
    }
}
