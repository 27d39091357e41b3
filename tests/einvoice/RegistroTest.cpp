// The transfer record: defaults, escaped setters, derived fields, counters,
// accumulators, file names and outputs, and the QR picture.
#include "support/Soporte.h"

#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/ClsQrCode.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QFile>
#include <QProcess>

// Adds nothing to the base fixture, which supplies the two helpers used below: ui(), the recorded
// message boxes, and Carpeta(), a folder path to which file names are appended directly.
class Registro : public Soporte::PruebaConUi {};

TEST_F(Registro, DefaultsOfAFreshOrClearedRecord)
{
    // The record is dirtied by four routes (escaped setter, indexed text, tax id, withholding
    // totals) before Limpiar, so a group of fields that the clearing forgets shows up in the
    // checks below.
    ClsCtacliWSFE r;
    r.SetRAZONSOCIAL(QStringLiteral("x"));
    r.ITDESCRIPCION.Fijar(1500, QStringLiteral("d"));
    r.IVAId.Fijar(50, QStringLiteral("5"));
    r.AsignarRetencion(QStringLiteral("21810"), 1, 2);
    r.Limpiar();
    // Two passes over the same checks: first the cleared record, then a null pointer that stands
    // for the freshly built one. The casts give both list elements the same type, which the braced
    // list needs.
    for (const ClsCtacliWSFE* p : {static_cast<const ClsCtacliWSFE*>(&r), static_cast<const ClsCtacliWSFE*>(nullptr)}) {
        ClsCtacliWSFE nuevo;
        const ClsCtacliWSFE& x = p ? *p : nuevo;
        EXPECT_EQ(x.CLTEPROV, QStringLiteral("C"));
        EXPECT_EQ(x.ACCION, QStringLiteral("CAE Solicitar"));
        EXPECT_EQ(x.LETRA, QStringLiteral("A"));
        EXPECT_EQ(x.IMPUESTO, QStringLiteral("RI"));
        EXPECT_EQ(x.IMPUESTOAFIP, QStringLiteral("01"));
        EXPECT_EQ(x.CODIGOCUIT, QStringLiteral("80"));
        EXPECT_EQ(x.CodPais, QStringLiteral("200"));
        EXPECT_EQ(x.PAISENT, QStringLiteral("200"));
        EXPECT_EQ(x.MONEDAEXPORTACION, QStringLiteral("DOL"));
        EXPECT_EQ(x.MONEDAISO, QStringLiteral("USD"));
        EXPECT_EQ(x.INCOTERMS, QStringLiteral("FOB"));
        EXPECT_EQ(x.VIAEXPORTACION, QStringLiteral("1"));
        EXPECT_EQ(x.VIAEXPORTACIONDESC, QStringLiteral("Terrestre"));
        EXPECT_EQ(x.OpcionFCE, QStringLiteral("ADC"));
        EXPECT_TRUE(x.RegistradoEnAFIP);
        // Only the sum is checked: four values of 2 give 8, but so would 3, 1, 2 and 2.
        EXPECT_EQ(x.DecimalesMonOrig + x.DecimalesMonLocal + x.DecimalesMonOrigP + x.DecimalesMonLocalP, 8);
        // Slots 50 and 1500 are the last valid ones and were filled above with "5" and "d"; a
        // clearing loop that stopped one short would leave those values here.
        EXPECT_EQ(x.IVAId(50), QStringLiteral("3"));
        EXPECT_EQ(x.ITIVAId(1500), QStringLiteral("3"));
        EXPECT_EQ(x.ITDESCRIPCION(1500), QString());
        EXPECT_EQ(x.RAZONSOCIALREAL(), QString());
        EXPECT_EQ(x.RetTotalCreditoFiscal(), 0);
        EXPECT_EQ(x.TOTALML, 0);
        // These counts are the highest index, not the number of slots: items are written at 0 and
        // at 1500 in these tests, while 1501 is refused.
        EXPECT_EQ(x.ITCount, 1500);
        EXPECT_EQ(x.IVACount, 50);
        EXPECT_EQ(x.RetCodCount, 300);
        EXPECT_EQ(x.RetCodTCount, 50);
    }
}

TEST_F(Registro, SettersEscapeDeriveAndRefuseOutOfBounds)
{
    ClsCtacliWSFE r;
    // One setter feeds two readers: RAZONSOCIAL gives the text escaped for XML, RAZONSOCIALREAL
    // the text as it was typed.
    r.SetRAZONSOCIAL(QStringLiteral("Perez & \"Hijos\""));
    EXPECT_EQ(r.RAZONSOCIAL(), QStringLiteral("Perez &amp; &quot;Hijos&quot;"));
    EXPECT_EQ(r.RAZONSOCIALREAL(), QStringLiteral("Perez & \"Hijos\""));
    // Text that already looks escaped is escaped again, so callers must pass raw text: "&amp;"
    // comes out as "&amp;amp;".
    r.SetCOMENTARIO(QStringLiteral("&amp;"));
    EXPECT_EQ(r.COMENTARIO(), QStringLiteral("&amp;amp;"));
    r.ITDESCRIPCION.Fijar(3, QStringLiteral("<b>'"));
    EXPECT_EQ(r.ITDESCRIPCION(3), QStringLiteral("&lt;b&gt;&apos;"));

    struct Tasa {
        double alic;
        const char* id;
    };
    // Five rates have an id of their own; any other tried here, 0 included, falls back to "3". The
    // same slot is rewritten on each turn, so 3.5 coming after 27 also shows that the fallback
    // replaces an earlier "6" instead of leaving it.
    for (const Tasa& t : {Tasa{2.5, "9"}, Tasa{5, "8"}, Tasa{10.5, "4"}, Tasa{21, "5"}, Tasa{27, "6"}, Tasa{3.5, "3"},
                          Tasa{11.5, "3"}, Tasa{0, "3"}}) {
        ASSERT_TRUE(r.SetIVAAlic(3, t.alic));
        EXPECT_EQ(r.IVAId(3), QLatin1String(t.id)) << t.alic;
        ASSERT_TRUE(r.SetITIVAAlic(7, t.alic));
        EXPECT_EQ(r.ITIVAId(7), QLatin1String(t.id)) << t.alic;
    }
    // An index past either end is refused with false and no exception, so a caller that ignores
    // the result loses the value silently.
    EXPECT_FALSE(r.SetIVAAlic(51, 21));
    EXPECT_FALSE(r.ITCANTIDAD.Fijar(1501, 1));
    EXPECT_FALSE(r.ITCANTIDAD.Fijar(-1, 1));
    // Starts as true so that the false checked below can only come from the failed read, which
    // also yields an empty string.
    bool ok = true;
    EXPECT_EQ(r.IVAId(51, &ok), QString());
    EXPECT_FALSE(ok);

    // CLTEPROV has to be set before SetConcepto, which consults it while storing: under "P" the
    // values "SE" and "1" become "11" and "10", under "C" the text is kept. Changing CLTEPROV
    // later is not shown to convert what is stored.
    r.CLTEPROV = QStringLiteral("P");
    r.SetConcepto(QStringLiteral("SE"));
    EXPECT_EQ(r.Concepto(), QStringLiteral("11"));
    r.SetConcepto(QStringLiteral("1"));
    EXPECT_EQ(r.Concepto(), QStringLiteral("10"));
    r.CLTEPROV = QStringLiteral("C");
    r.SetConcepto(QStringLiteral("SE"));
    EXPECT_EQ(r.Concepto(), QStringLiteral("SE"));

    // Stands in for the lookup of a presentation code. The answer is fixed-width text, read by
    // position: the tax code at 34, the units per box at 40 and the unit name at 49, each padded
    // with blanks that the setter must trim. An empty answer means an unknown code, and then the
    // code itself serves as tax code and unit, as "UN" shows.
    ClsCtacliWSFE::TextoPresentacion = [](const QString& c) {
        if (c != QLatin1String("CJ12")) return QString();
        QString t(100, QLatin1Char(' '));
        t.replace(34, 3, QStringLiteral("07 "));
        t.replace(40, 8, QStringLiteral("12.5    "));
        t.replace(49, 10, QStringLiteral("Caja"));
        return t;
    };
    r.SetITPRESENTACION(2, QStringLiteral("CJ12"));
    EXPECT_EQ(r.ITPRESENTACIONFISCO(2), QStringLiteral("07"));
    EXPECT_EQ(r.ITPRESENTACIONFISCOEX(2), QStringLiteral("07"));
    EXPECT_EQ(r.ITUNIDADMEDIDA(2), QStringLiteral("Caja"));
    EXPECT_EQ(r.ITUNIDADESPORCAJA(2), 12);   // halves to the even neighbour
    r.SetITPRESENTACION(3, QStringLiteral("UN"));
    EXPECT_EQ(r.ITPRESENTACIONFISCO(3), QStringLiteral("UN"));
    EXPECT_EQ(r.ITUNIDADMEDIDA(3), QStringLiteral("UN"));
    // The hook is static and would outlive this test, so it is removed before other tests set a
    // presentation.
    ClsCtacliWSFE::TextoPresentacion = nullptr;
}

TEST_F(Registro, CountersAndAccumulators)
{
    ClsCtacliWSFE r;
    // The search ends at slot 19: a rate stored in slot 20 is accepted by the setter but reported
    // as -1, not found.
    r.IVATASA.Fijar(19, QStringLiteral("T1"));
    r.IVATASA.Fijar(20, QStringLiteral("T2"));
    EXPECT_EQ(r.IndiceTasa(QStringLiteral("T1")), 19);
    EXPECT_EQ(r.IndiceTasa(QStringLiteral("T2")), -1);

    // An item counts as soon as one of its fields is filled, whichever it is, and gaps do not end
    // the count: slots 0, 900 and 1500 give 3. Payment methods are stricter, since slot 1 has a
    // code but no value and is left out.
    r.ITDESCRIPCION.Fijar(0, QStringLiteral("a"));
    r.ITCANTIDAD.Fijar(900, 1);
    r.ITBONIFICACION.Fijar(1500, 2);
    EXPECT_EQ(r.CantidadItems(), 3);
    r.MedioPagoCodigo.Fijar(0, QStringLiteral("EF"));
    r.MedioPagoValor.Fijar(0, 10);
    r.MedioPagoCodigo.Fijar(1, QStringLiteral("CH"));
    EXPECT_EQ(r.MedioPagoCantidadItems(), 1);

    r.ITBONITE.Fijar(1, 5);
    r.AcumularBonificacion(1, QString());
    r.AcumularBonificacion(2, QStringLiteral("1"));
    EXPECT_EQ(r.PIEindfact(0), QString());
    r.AcumularBonificacion(1, QStringLiteral("1"));
    r.AcumularBonificacion(1, QStringLiteral("2"));
    r.AcumularBonificacion(1, QStringLiteral("1"));
    EXPECT_EQ(r.PIEBONIFICACION(0), 10);
    EXPECT_EQ(r.PIEindfact(1), QStringLiteral("2"));

    // Code "21810" adds to the fiscal credit (3 + 5 = 8) and "218" to the withholdings (4);
    // TOTALML carries both, 12. The detail keeps one row per call, so the repeated code is also at
    // index 2, while the T arrays keep one row per code and their index 2 is empty.
    r.AsignarRetencion(QStringLiteral("21810"), 100, 3);
    r.AsignarRetencion(QStringLiteral("218"), 100, 4);
    r.AsignarRetencion(QStringLiteral("21810"), 100, 5);
    EXPECT_EQ(r.RetTotalCreditoFiscal(), 8);
    EXPECT_EQ(r.RetTotalRetencion, 4);
    EXPECT_EQ(r.TOTALML, 12);
    EXPECT_EQ(r.RetCod(2), QStringLiteral("21810"));
    EXPECT_EQ(r.RetCodT(0), QStringLiteral("21810"));
    EXPECT_EQ(r.RetRetencionT(0), 8);
    EXPECT_EQ(r.RetCodT(2), QString());

    r.AsignarRetencionComprobantes(QStringLiteral("FC"), QStringLiteral("0000100000001"), QStringLiteral("A"), 46000,
                                   QStringLiteral("E"));
    EXPECT_EQ(r.CantidadRetencionComprobantes(), 1);

    // The adjustment makes the parts add up to TOTALML by correcting one of them. With all parts
    // at zero nothing is touched. Next, 100 + 100 + 21 = 221 exceeds 121.01 by 99.99, which is
    // taken from the base in slot 2, leaving 0.01. Once NOGRAVT1ML holds 1, the excess of 1 is
    // taken from there instead.
    ClsCtacliWSFE u;
    u.TOTALML = 121.01;
    u.AjustarUruguay();
    EXPECT_EQ(u.IVABaseImp(0), 0);
    u.IVABaseImp.Fijar(2, 100);
    u.IVABaseImp.Fijar(5, 100);
    u.IVAImporte.Fijar(2, 21);
    u.AjustarUruguay();
    EXPECT_NEAR(u.IVABaseImp(2), 0.01, 1e-9);
    u.NOGRAVT1ML = 1;
    u.AjustarUruguay();
    EXPECT_NEAR(u.NOGRAVT1ML, 0, 1e-9);
}

TEST_F(Registro, FileNamesAndOutputs)
{
    ClsCtacliWSFE r;
    r.Cliente = QStringLiteral("C001");
    r.CODIGO = QStringLiteral("FCA");
    r.NROREAL = QStringLiteral("0000100000123");
    r.TipoRetencion = QStringLiteral("GA");
    r.FecEmision = Vb::FechaOle(QDate(2026, 3, 5));
    struct Caso {
        const char* tipo;
        const char* nombre;
    };
    // Each document type has its own name pattern; of these four, only "RP" ends with the letter
    // passed as second argument.
    for (const Caso& c : {Caso{"RP", "ST20260305-FCA-0000100000123-R"}, Caso{"OP", "CRGA-C001-20260305-0000100000123"},
                          Caso{"CP", "CPC001-0000100000123-FCA"}, Caso{"FC", "CCC001-0000100000123-FCA"}})
        EXPECT_EQ(r.NombreArchivo(QLatin1String(c.tipo), QStringLiteral("R")), QLatin1String(c.nombre));
    // A client code with a path in it could lead the file out of the folder, so the name comes
    // back empty, and GuardarXML below fails for the same record.
    ClsCtacliWSFE malo = r;
    malo.Cliente = QStringLiteral("../etc");
    EXPECT_EQ(malo.NombreArchivo(QStringLiteral("FC"), QStringLiteral("R")), QString());

    r.DirectorioImagen = Carpeta();
    // Markup that is not well formed is refused before anything reaches the disk: a box is shown,
    // no file appears and XMLGuardado stays empty.
    EXPECT_FALSE(r.GuardarXML(QStringLiteral("<a>"), QStringLiteral("FC"), QStringLiteral("R")));
    EXPECT_EQ(r.XMLGuardado(), QString());
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Guardando Archivo XML"));
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("CCC001-0000100000123-FCA.xml")));
    ASSERT_TRUE(r.GuardarXML(QStringLiteral("<a>1</a>"), QStringLiteral("FC"), QStringLiteral("R")));
    // Saving again under the same name replaces the earlier file.
    ASSERT_TRUE(r.GuardarXML(QStringLiteral("<a>2</a>"), QStringLiteral("FC"), QStringLiteral("R")));
    EXPECT_EQ(r.XMLGuardado(), Carpeta() + QStringLiteral("CCC001-0000100000123-FCA.xml"));
    EXPECT_TRUE(Soporte::LeerBytes(r.XMLGuardado()).contains("<a>2</a>"));
    EXPECT_FALSE(malo.GuardarXML(QStringLiteral("<a/>"), QStringLiteral("FC"), QStringLiteral("R")));

    // With an empty name the CDC names the file. An empty folder and a name that climbs out of the
    // folder are both refused.
    r.CDC = QStringLiteral("0144");
    EXPECT_TRUE(r.GuardarXMLCDC(QStringLiteral("<de/>"), Carpeta(), QString()));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("0144.xml")));
    EXPECT_FALSE(r.GuardarXMLCDC(QStringLiteral("<de/>"), QString(), QStringLiteral("x")));
    EXPECT_FALSE(r.GuardarXMLCDC(QStringLiteral("<de/>"), Carpeta(), QStringLiteral("../x")));

    // A missing source PDF counts as success with nothing to copy. The old target is written first
    // so that its replacement can be seen.
    EXPECT_TRUE(r.GuardarPDF(Carpeta() + QStringLiteral("no-existe.pdf"), QStringLiteral("FC"), QStringLiteral("R")));
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("p.pdf"), "nuevo");
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("CCC001-0000100000123-FCA.pdf"), "viejo");
    EXPECT_TRUE(r.GuardarPDF(Carpeta() + QStringLiteral("p.pdf"), QStringLiteral("FC"), QStringLiteral("R")));
    EXPECT_EQ(Soporte::LeerBytes(Carpeta() + QStringLiteral("CCC001-0000100000123-FCA.pdf")), QByteArray("nuevo"));

    // Empty bytes also succeed without creating a file; this must be checked before the next call,
    // which writes to that very name.
    EXPECT_TRUE(r.GuardarQR(QByteArray(), QStringLiteral("FC"), QStringLiteral("R")));
    EXPECT_FALSE(QFile::exists(Carpeta() + QStringLiteral("CCC001-0000100000123-FCA-QR.bmp")));
    EXPECT_TRUE(r.GuardarQR(QByteArray("BM\x01\x02", 4), QStringLiteral("FC"), QStringLiteral("R")));
    EXPECT_EQ(Soporte::LeerBytes(Carpeta() + QStringLiteral("CCC001-0000100000123-FCA-QR.bmp")), QByteArray("BM\x01\x02", 4));
}

TEST_F(Registro, QrPictureIsDrawnLocallyAndReadBackByAnIndependentReader)
{
    const QString valor = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=eyJ2ZXIiOjF9");
    auto& p = Types::ParametrosEmpresa;
    p.QRTamanio = 0;
    p.QRMargen = 2;
    p.QRTipo = QStringLiteral("M");
    // Each letter overwrites the same BMP, so both readers check it before the next turn.
    for (const char* letra : {"G", "I", "Q"}) {
        p.QRNivelCorreccion = QLatin1String(letra);
        ClsCtacliWSFE r;
        r.Cliente = QStringLiteral("C001");
        r.CODIGO = QStringLiteral("FCA");
        r.NROREAL = QStringLiteral("0000100000123");
        r.DirectorioImagen = Carpeta();
        ASSERT_TRUE(r.GuardarQRImagen(valor, QStringLiteral("FC"), QStringLiteral("R"))) << ui().Ultima().texto.toStdString();
        const QString bmp = Carpeta() + QStringLiteral("CCC001-0000100000123-FCA-QR.bmp");
        EXPECT_TRUE(Soporte::LeerBytes(bmp).startsWith("BM"));
        QProcess z;
        // zbarimg must be installed on the test machine. With --raw it prints just the symbol's
        // text, and trimmed() drops the final line break. Reading back with our own decoder alone
        // could hide an error shared by drawing and decoding.
        z.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), bmp});
        ASSERT_TRUE(z.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), valor) << letra;
        QString leido;
        EXPECT_TRUE(ClsQrCode::DecodeFromFile(bmp, leido));
        EXPECT_EQ(leido, valor);
    }
    const QImage i = ClsQrCode::GetPictureQrCode(QStringLiteral("ñandú"), 300, 200, QStringLiteral("UTF-8"), QStringLiteral("H"),
                                                 0, 0xFFFFFF, -1, QStringLiteral("G"));
    EXPECT_EQ(i.size(), QSize(300, 200));
    EXPECT_TRUE(ClsQrCode::GetPictureQrCode(QString(), 0, 0, QStringLiteral("UTF-8"), QStringLiteral("L"), 0, 0xFFFFFF, 0,
                                            QStringLiteral("G"))
                    .isNull());
    // Everything but letters and digits is encoded, even the hyphen, which usual URL encoders
    // leave alone; codes below 16 keep their leading zero, as in %0A.
    EXPECT_EQ(ClsQrCode::CodificaURL(QStringLiteral("a Z-9\n")), QStringLiteral("a%20Z%2D9%0A"));
    EXPECT_EQ(ClsQrCode::ConvierteUTF8(QStringLiteral("é")).size(), 2);
    // Colours arrive with red in the lowest byte and leave as RRGGBB text. The second value has
    // three different bytes, so a wrong order or a lost leading zero would show.
    EXPECT_EQ(ClsQrCode::ConvierteColor(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(ClsQrCode::ConvierteColor(0x0C0B0A), QStringLiteral("0A0B0C"));
    // The text is cut at the first null character and trimmed, but a null in first position does
    // not cut: the rest is kept, null included.
    EXPECT_EQ(ClsQrCode::StripNull(QStringLiteral(" ab") + QChar(0) + QStringLiteral("cd")), QStringLiteral("ab"));
    EXPECT_EQ(ClsQrCode::StripNull(QChar(0) + QStringLiteral("cd ")), QChar(0) + QStringLiteral("cd"));
}
