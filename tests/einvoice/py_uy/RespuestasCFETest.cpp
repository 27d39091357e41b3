// The answers of the two CFE providers read into the transfer record and
// the request row's values: UCFE accepted (0, 11), rejected (5) and in
// error (1); GFE accepted (state "03" or the state the reprocess check
// found, security code after <hashcfe>, the PDF moved beside the voucher)
// and rejected; file steps that fail after an acceptance; answers without
// the codes, CFE, CAE or number an acceptance needs.
#include "HerramientasSifen.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EncriptaBarras.h"
#include "einvoice/py_uy/DGIWSDocumentos.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace HerramientasSifen;
using Types::ParametrosEmpresa;

namespace {

// The length is given because the third byte is zero: 2 letters, 2 control bytes and the 9
// characters of imagen-qr make 13. Built from the pointer alone, the array would end at that zero
// and hold just BM, and the comparison with the saved file would prove little.
const QByteArray kImagen = QByteArray("BM\x00\x01imagen-qr", 13);

// Builds a UCFE answer. CAE, due date and security code are fixed and present even in a rejection,
// so the cases can show that a rejected voucher does not take them. MensajeRta follows codRta:
// "00" and "11" get the acceptance text, and other values, the empty one included, get the
// rejection text.
QString RespuestaUCFE(const QString& error, const QString& mensajeError, const QString& codRta, const QString& serie,
                      const QString& numero, const QString& qr)
{
    // Each leaf stands on its own line ending in \r\n. The helper that deletes a node in a later
    // test matches that line end, so joining two leaves on one line would stop it from finding
    // them.
    return QStringLiteral(
               "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
               "<s:Body>\r\n"
               "<InvokeResponse xmlns=\"http://www.uruware.com/ucfe/inbox/webservice\">\r\n"
               "<InvokeResult xmlns:a=\"http://schemas.datacontract.org/2004/07/Uruware.Ucfe.Inbox.WebService\">\r\n"
               "<a:ErrorCode>%1</a:ErrorCode>\r\n"
               "<a:ErrorMessage>%2</a:ErrorMessage>\r\n"
               "<a:Resp>\r\n"
               "<CodRta>%3</CodRta>\r\n"
               "<MensajeRta>%4</MensajeRta>\r\n"
               "<IdCae>90260000001</IdCae>\r\n"
               "<Serie>%5</Serie>\r\n"
               "<NumeroCfe>%6</NumeroCfe>\r\n"
               "<VencimientoCae>2027-12-31</VencimientoCae>\r\n"
               "<CodigoSeguridad>AbC123</CodigoSeguridad>\r\n"
               "<ImagenQr>%7</ImagenQr>\r\n"
               "</a:Resp>\r\n"
               "</InvokeResult>\r\n"
               "</InvokeResponse>\r\n"
               "</s:Body>\r\n"
               "</s:Envelope>")
        .arg(error, mensajeError, codRta,
             codRta == QLatin1String("00") || codRta == QLatin1String("11") ? QStringLiteral("CFE aceptado")
                                                                            : QStringLiteral("Rechazado: RUT receptor inválido"),
             serie, numero, qr);
}

// Builds a GFE answer with a fixed CFE of type 111, series AB and number 45, whatever the result.
// The texts go in unescaped, which the cases use: extra adds nodes after the CFE, and a
// description may close its own tag and open a second one.
QString RespuestaGFE(const QString& resultado, const QString& descripcion, const QString& extra)
{
    // The series is written with a blank on each side, so the expected number 0001AB000045 also
    // proves that it is trimmed. The whole CFE is on one line, which the patterns that cut it out
    // later rely on, since a dot does not match a line break.
    return QStringLiteral(
               "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
               "<SOAP-ENV:Body>\r\n"
               "<WSExterno.GRABARResponse xmlns=\"GFE_Client\">\r\n"
               "<Xmlretorno>\r\n"
               "<XMLRetorno>\r\n"
               "<Resultado>%1</Resultado>\r\n"
               "<Descripcion>%2</Descripcion>\r\n"
               "<CFE version=\"1.0\" xmlns=\"http://cfe.dgi.gub.uy\"><eFact><Encabezado><IdDoc><TipoCFE>111</TipoCFE>"
               "<Serie> AB </Serie><Nro>45</Nro></IdDoc></Encabezado><CAEData><CAE_ID>90260000077</CAE_ID>"
               "<FecVenc>2027-12-31</FecVenc></CAEData></eFact></CFE>\r\n"
               "%3\r\n"
               "</XMLRetorno>\r\n"
               "</Xmlretorno>\r\n"
               "</WSExterno.GRABARResponse>\r\n"
               "</SOAP-ENV:Body>\r\n"
               "</SOAP-ENV:Envelope>")
        .arg(resultado, descripcion, extra);
}

} // namespace

// Holds the three objects that both readers work on: the voucher r, which an acceptance fills in;
// the context c, which says what was sent and what an earlier check found; and the result res,
// meant for the request row. Files go to the test's folder and boxes to the fake interface, so a
// case can check all the effects of one answer.
class RespuestasCFE : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        ParametrosEmpresa = {};
        ParametrosEmpresa.Pais = QStringLiteral("U");
        // The company folder and the error address are saved here and put back in TearDown,
        // instead of being emptied, because other suites may have set them.
        carpetaAnterior = ConstantesInicio::CarpetaEmpresa;
        mailAnterior = RutinasGenerales::MailErrores;
        // Paths are made by joining strings without a separator, so the folder, like imagenes
        // below, has to end in a slash.
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        // With "NULL" a rejection shows one box. With a real address it also offers to send the
        // error by mail, and the box counts of the other tests would be off by one.
        RutinasGenerales::MailErrores = QStringLiteral("NULL");
        imagenes = Carpeta() + QStringLiteral("img/");
        QDir().mkpath(imagenes);
        // Last, because Preparar copies imagenes into the voucher; called earlier, it would leave
        // the voucher without its images folder.
        Preparar();
    }
    // A fresh voucher, context, result and box log.
    void Preparar()
    {
        // Everything an answer can change is built again, so the loops call Preparar before a row
        // to keep an accepted one from lending its number or CAE to the next.
        r = {};
        res = {};
        c = {};
        ui().cajas.clear();
        r.CODIGO = QStringLiteral("FCA");
        r.Cliente = QStringLiteral("C0042");
        r.NROREALCLI = QStringLiteral("C0042");
        r.SetRAZONSOCIAL(QStringLiteral("Ferretería López & Cía"));
        r.SUCURSALEMISION = QStringLiteral("0001");
        r.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
        r.DirectorioImagen = imagenes;
        // A mark, not a real CAE: when an answer is rejected or undecided the voucher must still
        // read "anterior", which tells "left alone" from "emptied".
        r.Cai = QStringLiteral("anterior");
        c.tipo = QStringLiteral("111");
        c.clase = QStringLiteral("FC");
        c.nodo = QStringLiteral("eFact");
        // The id ends up in the names of the files kept after a failure, WSFEEnv17.xml and
        // WSFEResp17.xml.
        c.id = 17;
        c.xmlEnviado = QStringLiteral("<pedido>enviado</pedido>");
    }
    // The saved globals return before the base class finishes; the company parameters go back to
    // empty.
    void TearDown() override
    {
        ConstantesInicio::CarpetaEmpresa = carpetaAnterior;
        RutinasGenerales::MailErrores = mailAnterior;
        ParametrosEmpresa = {};
        Soporte::PruebaConUi::TearDown();
    }
    // The voucher's file name in the images folder once numbered.
    QString Archivo(const QString& extension) const { return imagenes + r.NombreArchivo(c.clase, RutinasGenerales::LetraRemitos) + extension; }

    ClsCtacliWSFE r;
    DGIWS::ContextoRespuesta c;
    DGIWS::ResultadoCFE res;
    QString imagenes, carpetaAnterior, mailAnterior;
};

// Takes the UCFE reader through its three outcomes. ErrorCode comes first: if it is not 0, the
// result is "E" and the message is ErrorMessage. With 0, CodRta decides: "00" and "11" accept,
// "05" rejects. An acceptance fills the voucher, while the other two leave it alone, show a box
// and keep both files.
TEST_F(RespuestasCFE, UCFESegunSuCodigoAceptaRechazaOInformaError)
{
    // codigoRespuesta has two digits and codigoCaja is the plain number: ErrorCode 1 is kept as
    // "01" and shown as 1, CodRta "05" is shown as 5. The estado is filled for accepted answers
    // and stays empty otherwise.
    struct {
        const char* error;
        const char* mensajeError;
        const char* codRta;
        bool aceptado;
        const char* resultado;
        const char* codigoRespuesta;
        const char* estado;
        const char* mensaje;
        int codigoCaja; // -1: no box
    } casos[] = {
        {"0", "", "00", true, "A", "00", "00", "Ok", -1},
        {"0", "", "11", true, "A", "11", "11", "Ok", -1},
        {"0", "", "05", false, "R", "05", "", "Rechazado: RUT receptor inválido", 5},
        {"1", "Comercio no habilitado", "", false, "E", "01", "", "Comercio no habilitado", 1},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.codRta + std::string("/") + k.error);
        Preparar();
        // Preparar does not touch the disk, so files from an earlier row would satisfy the
        // existence checks below. They are removed to prove that this row wrote them.
        QFile::remove(Carpeta() + QStringLiteral("WSFEEnv17.xml"));
        QFile::remove(Carpeta() + QStringLiteral("WSFEResp17.xml"));
        const QString respuesta =
            RespuestaUCFE(QString::fromLatin1(k.error), QString::fromUtf8(k.mensajeError), QString::fromLatin1(k.codRta),
                          QStringLiteral("A"), QStringLiteral("123"), QString::fromLatin1(kImagen.toBase64()));
        EXPECT_EQ(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res), k.aceptado);
        EXPECT_EQ(res.aceptado, k.aceptado);
        EXPECT_EQ(res.RESULTADO, QLatin1String(k.resultado));
        EXPECT_EQ(res.CodigoRespuesta, QLatin1String(k.codigoRespuesta));
        EXPECT_EQ(res.Estado, QLatin1String(k.estado));
        EXPECT_EQ(res.MENSAJERESPUESTA, QString::fromUtf8(k.mensaje));
        EXPECT_EQ(res.REPROCESO, QStringLiteral("N"));
        if (k.aceptado) {
            // Branch 0001, series A and 123 filled with zeros to seven digits. The voucher and the
            // result row have to carry the same number, and likewise the same CAE and due date.
            EXPECT_EQ(r.NROREAL, QStringLiteral("0001A0000123"));
            EXPECT_EQ(res.COMPROBANTE, QStringLiteral("0001A0000123"));
            EXPECT_EQ(r.Cai, QStringLiteral("90260000001"));
            EXPECT_EQ(res.CAE, QStringLiteral("90260000001"));
            EXPECT_EQ(Vb::DesdeOle(r.VTOCAI), QDate(2027, 12, 31));
            EXPECT_EQ(res.VENCIMIENTOCAE, r.VTOCAI);
            EXPECT_EQ(r.CODIGOSEGURIDAD, QStringLiteral("AbC123"));
            EXPECT_EQ(r.EstadoFisco, QLatin1String(k.estado));
            // the image goes to its file, not into the stored answer
            EXPECT_TRUE(res.XMLDEVUELTO.contains(QStringLiteral("<ImagenQr></ImagenQr>")));
            QFile qr(Archivo(QStringLiteral("-QR.bmp")));
            ASSERT_TRUE(qr.open(QIODevice::ReadOnly));
            EXPECT_EQ(qr.readAll(), kImagen);
            EXPECT_TRUE(ui().cajas.empty());
        } else {
            EXPECT_EQ(r.Cai, QStringLiteral("anterior"));
            EXPECT_TRUE(r.NROREAL.isEmpty());
            // A refused answer is kept exactly as received, unlike an accepted one, whose image is
            // taken out.
            EXPECT_EQ(res.XMLDEVUELTO, respuesta);
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Respuesta con Error"));
            EXPECT_EQ(ui().cajas[0].texto,
                      QStringLiteral("       ¡¡¡ Respuesta con Error !!!\r\n\r\nCódigo de error = ") +
                          QString::number(k.codigoCaja) + QStringLiteral("\r\n\r\nDescripción = ") +
                          QString::fromUtf8(k.mensaje) +
                          QStringLiteral("\r\n\r\nCliente = C0042\r\nRazón Social = Ferretería López & Cía"));
            // The sent and the received XML are both kept, so that a refusal can be studied with
            // the request that caused it.
            EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEEnv17.xml")));
            EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEResp17.xml")));
        }
    }
}

// The gate runs before the codes are read: a refusal of another voucher is
// no refusal of ours (its row would say "rejected"), but the run-time error.
TEST_F(RespuestasCFE, UnRechazoDeOtroComprobanteNoDecideNada)
{
    // The template has no Uuid, so a foreign one is added. The other UCFE cases are accepted
    // without that node: what stops the reading here is a reference that is present and names
    // another voucher, not its absence.
    const QString ucfe = RespuestaUCFE(QStringLiteral("0"), QString(), QStringLiteral("05"), QStringLiteral("A"),
                                       QStringLiteral("123"),
                                       QString())
                             .replace(QStringLiteral("</a:Resp>"), QStringLiteral("<Uuid>T09-99</Uuid>\r\n</a:Resp>"));
    // The same situation for GFE, whose reference is DocCodERP. Result 2 would be a plain
    // rejection if the reference were not looked at first.
    const QString gfe = RespuestaGFE(QStringLiteral("2"), QStringLiteral("Documento receptor inválido"),
                                     QStringLiteral("<DocCodERP>T09-99</DocCodERP>"));
    for (const bool esUcfe : {true, false}) {
        SCOPED_TRACE(esUcfe ? "UCFE" : "GFE");
        Preparar();
        EXPECT_FALSE(esUcfe ? DGIWS::LeerRespuestaUCFE(r, c, ucfe, res) : DGIWS::LeerRespuestaGFE(r, c, gfe, res));
        // "E" and not "R": the answer says nothing of this voucher. CodigoRespuesta has to stay
        // empty as well, or the row would carry the other voucher's code.
        EXPECT_EQ(res.RESULTADO, QStringLiteral("E"));
        EXPECT_EQ(res.CODIGOERROR, 91);
        EXPECT_TRUE(res.DESCRIPCIONERROR.contains(esUcfe ? QStringLiteral("Uuid") : QStringLiteral("DocCodERP")))
            << res.DESCRIPCIONERROR.toStdString();
        EXPECT_TRUE(res.CodigoRespuesta.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Solicitar CFE"));
    }
}

// The number is the branch followed by eight characters, in which the digits are zero-filled to
// the room the series leaves: A leaves seven, so 123 becomes 0000123; AB leaves six, so 45 becomes
// 000045. When the digits do not fit, the result is an empty string, and callers have to treat it
// as no number.
TEST_F(RespuestasCFE, ElNumeroDelProveedorOcupaOchoCaracteresConLaSerie)
{
    EXPECT_EQ(DGIWS::NumeroProveedor(QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("123")),
              QStringLiteral("0001A0000123"));
    EXPECT_EQ(DGIWS::NumeroProveedor(QStringLiteral("0001"), QStringLiteral("AB"), QStringLiteral("45")),
              QStringLiteral("0001AB000045"));
    // never cut: AB 1234567 and AB 2234567 would both read AB234567
    EXPECT_EQ(DGIWS::NumeroProveedor(QStringLiteral("0001"), QStringLiteral("AB"), QStringLiteral("1234567")), QString());
    // The upper limit for a one-letter series: seven digits fill the room exactly, with no zero
    // added.
    EXPECT_EQ(DGIWS::NumeroProveedor(QStringLiteral("0001"), QStringLiteral("A"), QStringLiteral("1234567")),
              QStringLiteral("0001A1234567"));
    // a number the voucher already carries is kept
    r.NROREAL = QStringLiteral("0001C0000009");
    // By itself this answer would give 0001AB000045; the number set on the voucher just before has
    // to win over it.
    const QString respuesta = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("11"), QStringLiteral("AB"),
                                            QStringLiteral("45"), {});
    ASSERT_TRUE(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res));
    EXPECT_EQ(r.NROREAL, QStringLiteral("0001C0000009"));
}

// An acceptance counts as a reprocess when there was an earlier row and the check's result was 0
// or 11. Without an earlier row it is "N", and so it is with one whose check gave 1.
TEST_F(RespuestasCFE, UCFEAceptadoEnUnaFilaAnteriorEsReproceso)
{
    const QString respuesta = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("00"), QStringLiteral("A"),
                                            QStringLiteral("1"), {});
    struct {
        bool anterior;
        int reproceso;
        const char* esperado;
    } casos[] = {{false, 0, "N"}, {true, 0, "S"}, {true, 11, "S"}, {true, 1, "N"}};
    for (const auto& k : casos) {
        c.filaAnterior = k.anterior;
        c.resultadoReproceso = k.reproceso;
        // The same voucher serves the four rows, so the result is renewed and the number cleared.
        // A number already present would be kept, and the later rows would not be numbered from
        // the answer.
        res = {};
        r.NROREAL.clear();
        ASSERT_TRUE(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res));
        EXPECT_EQ(res.REPROCESO, QLatin1String(k.esperado)) << k.anterior << " " << k.reproceso;
    }
}

// The image is saved after the acceptance is settled, so its failure must not undo it: the CFE
// exists at the provider. The result stays "A" with its CAE, and the failure is reported beside it
// in CODIGOERROR and a box.
TEST_F(RespuestasCFE, UnQRQueNoEsBase64AvisaYElCFEQuedaAceptado)
{
    // Five characters cannot be Base64, whose padded length is a multiple of four.
    const QString respuesta = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("00"), QStringLiteral("A"),
                                            QStringLiteral("123"), QStringLiteral("abcde"));
    EXPECT_TRUE(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res));
    EXPECT_EQ(res.RESULTADO, QStringLiteral("A"));
    EXPECT_EQ(r.Cai, QStringLiteral("90260000001"));
    EXPECT_EQ(res.CODIGOERROR, 1);
    EXPECT_EQ(res.DESCRIPCIONERROR, QStringLiteral("Bad Base64 string."));
    ASSERT_EQ(ui().cajas.size(), 1u);
    // The mask 0x70 leaves the icon bits of a Visual Basic message style and drops the buttons. An
    // exclamation is expected, since the voucher was accepted; the undecided answers further down
    // expect the critical icon.
    EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbExclamation);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Bad Base64 string.")));
    EXPECT_FALSE(QFileInfo::exists(Archivo(QStringLiteral("-QR.bmp"))));
}

TEST_F(RespuestasCFE, UnComprobanteDeContingenciaNoGuardaQR)
{
    // With type 111 this image text would give a warning, as in the test above. Type 211 gives no
    // box and no file, which shows that the image is not even decoded for it.
    c.tipo = QStringLiteral("211");
    const QString respuesta = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("00"), QStringLiteral("A"),
                                            QStringLiteral("123"), QStringLiteral("no es base64"));
    EXPECT_TRUE(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_FALSE(QFileInfo::exists(Archivo(QStringLiteral("-QR.bmp"))));
}

// The same kind of rejection as in the table above, but with an address configured in place of
// "NULL". The error box still comes first and the offer second.
TEST_F(RespuestasCFE, ElRechazoOfreceEnviarElErrorPorCorreo)
{
    RutinasGenerales::MailErrores = QStringLiteral("soporte@ejemplo.com.uy");
    ui().respuestas = {Interfaz::vbNo};
    const QString respuesta = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("05"), {}, {}, {});
    EXPECT_FALSE(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res));
    ASSERT_EQ(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[1].titulo, QStringLiteral("Enviar el error por E-Mail"));
}

// Follows a GFE acceptance to its end: data from the CFE, state "03" when no check supplied
// another, security code from the hash, and the provider's PDF moved under the voucher's name.
TEST_F(RespuestasCFE, GFEAceptadoTomaCAEEstadoCodigoDeSeguridadYPDF)
{
    ParametrosEmpresa.WSDelegarEnvioPDF = QStringLiteral("S");
    const QString pdf = imagenes + QStringLiteral("gfe-salida.pdf");
    ASSERT_TRUE(Escribir(pdf, QStringLiteral("%PDF-1.4 prueba")));
    // The blank after the hashcfe tag counts as one of the six characters taken: " Xy7Pq" is cut
    // first and trimmed afterwards, which leaves five. Trimming first would give Xy7Pq2. The path
    // also has blanks around it, which must not become part of the file name.
    const QString respuesta = RespuestaGFE(QStringLiteral("1"), QStringLiteral("OK"),
                                           QStringLiteral("<hashcfe> Xy7Pq2abcdef</hashcfe>\r\n<representacionimpresa> ") + pdf +
                                               QStringLiteral(" </representacionimpresa>"));
    ASSERT_TRUE(DGIWS::LeerRespuestaGFE(r, c, respuesta, res));
    EXPECT_EQ(res.RESULTADO, QStringLiteral("A"));
    EXPECT_EQ(res.CodigoRespuesta, QStringLiteral("01"));
    EXPECT_EQ(res.MENSAJERESPUESTA, QStringLiteral("Ok"));
    EXPECT_EQ(res.Estado, QStringLiteral("03"));
    EXPECT_EQ(r.EstadoFisco, QStringLiteral("03"));
    EXPECT_EQ(r.NROREAL, QStringLiteral("0001AB000045"));
    EXPECT_EQ(r.Cai, QStringLiteral("90260000077"));
    EXPECT_EQ(Vb::DesdeOle(r.VTOCAI), QDate(2027, 12, 31));
    // the six characters after the tag, trimmed
    EXPECT_EQ(r.CODIGOSEGURIDAD, QStringLiteral("Xy7Pq"));
    EXPECT_EQ(res.REPROCESO, QStringLiteral("N"));
    // The PDF is moved and not copied: the provider's file must be gone once the voucher's own
    // exists.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QFileInfo::exists(Archivo(QStringLiteral(".pdf"))));
    EXPECT_TRUE(ui().cajas.empty());
}

// With WSGuardarXML at "S", an accepted answer is also written beside the voucher, under its
// number. The name depends on NROREAL, so the file can be named just after the answer has been
// read.
TEST_F(RespuestasCFE, LaRespuestaAceptadaSeGuardaCuandoLaEmpresaLoPide)
{
    ParametrosEmpresa.WSGuardarXML = QStringLiteral("S");
    const QString respuesta = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("00"), QStringLiteral("A"),
                                            QStringLiteral("123"), QString::fromLatin1(kImagen.toBase64()));
    ASSERT_TRUE(DGIWS::LeerRespuestaUCFE(r, c, respuesta, res));
    // The voucher has to report the very path that was written, since it is through this that the
    // file is found later.
    EXPECT_EQ(r.XMLGuardado(), Archivo(QStringLiteral(".xml")));
    const QString guardado = Leer(Archivo(QStringLiteral(".xml")));
    EXPECT_TRUE(guardado.contains(QStringLiteral("90260000001")));
    // the kept answer does not carry the image
    EXPECT_FALSE(guardado.contains(QString::fromLatin1(kImagen.toBase64())));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(RespuestasCFE, GFEAceptadoPorLaConsultaDeReprocesoTomaSuEstado)
{
    c.filaAnterior = true;
    // The state found by the reprocess check takes the place of the usual "03" and is written with
    // two digits, 7 as "07". Renaming the response node changes its opening and closing tags
    // alike, so the answer stays well-formed.
    c.estadoReproceso = 7;
    // the answer of the check's query, CONSULTARCFE's
    ASSERT_TRUE(DGIWS::LeerRespuestaGFE(
        r, c, RespuestaGFE(QStringLiteral("1"), {}, {}).replace(QStringLiteral("GRABARResponse"), QStringLiteral("CONSULTARCFEResponse")),
        res));
    EXPECT_EQ(res.Estado, QStringLiteral("07"));
    EXPECT_EQ(r.EstadoFisco, QStringLiteral("07"));
    EXPECT_EQ(res.REPROCESO, QStringLiteral("S"));
    // no <hashcfe>: no security code
    EXPECT_TRUE(r.CODIGOSEGURIDAD.isEmpty());
}

// Result 2 is a rejection with its description, kept as "02" and shown as 2. The second half reads
// an answer that is not XML, which must not be taken for one.
TEST_F(RespuestasCFE, GFERechazadoMuestraSuDescripcion)
{
    const QString respuesta = RespuestaGFE(QStringLiteral("2"), QStringLiteral("Documento receptor inválido"), {});
    EXPECT_FALSE(DGIWS::LeerRespuestaGFE(r, c, respuesta, res));
    EXPECT_EQ(res.RESULTADO, QStringLiteral("R"));
    EXPECT_EQ(res.CodigoRespuesta, QStringLiteral("02"));
    EXPECT_EQ(res.MENSAJERESPUESTA, QStringLiteral("Documento receptor inválido"));
    // The answer does contain a CFE with a CAE; a rejection must not copy it to the voucher.
    EXPECT_EQ(r.Cai, QStringLiteral("anterior"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Código de error = 2\r\n")));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEResp17.xml")));
    // an answer that is no XML at all reads as result 0: rejected
    res = {};
    // The code becomes "00" here, while the answers that lack a needed node leave it empty; in
    // both situations the result is "E".
    EXPECT_FALSE(DGIWS::LeerRespuestaGFE(r, c, QStringLiteral("<html>Bad gateway"), res));
    EXPECT_EQ(res.CodigoRespuesta, QStringLiteral("00"));
    // without a result code nothing says what GFE holds: the row waits for
    // the query of a retry
    EXPECT_EQ(res.RESULTADO, QStringLiteral("E"));
}

// The path of the PDF comes from the provider's answer, so a move is accepted just for a file that
// really lies in the images folder. A refused path costs the PDF and gives a warning, but the
// voucher stays accepted.
TEST_F(RespuestasCFE, UnPDFFueraDeLaCarpetaNoSeMueve)
{
    ParametrosEmpresa.WSDelegarEnvioPDF = QStringLiteral("S");
    QDir().mkpath(Carpeta() + QStringLiteral("otra"));
    const QString afuera = Carpeta() + QStringLiteral("otra/ajeno.pdf");
    ASSERT_TRUE(Escribir(afuera, QStringLiteral("%PDF-1.4 ajeno")));
    // outside, through "..", and a link inside pointing outside
    QFile::link(afuera, imagenes + QStringLiteral("enlace.pdf"));
    // Four ways to miss: a path elsewhere, one that starts in the folder and leaves it through
    // "..", a link whose target is elsewhere, and the folder itself. Comparing the start of the
    // text would let the second and third through, so the real location has to be looked at.
    for (const QString& ruta : {afuera, imagenes + QStringLiteral("../otra/ajeno.pdf"), imagenes + QStringLiteral("enlace.pdf"),
                                imagenes}) {
        SCOPED_TRACE(ruta.toStdString());
        ui().cajas.clear();
        res = {};
        r.NROREAL.clear();
        const QString respuesta = RespuestaGFE(
            QStringLiteral("1"), {}, QStringLiteral("<representacionimpresa>") + ruta + QStringLiteral("</representacionimpresa>"));
        EXPECT_TRUE(DGIWS::LeerRespuestaGFE(r, c, respuesta, res));
        EXPECT_EQ(res.RESULTADO, QStringLiteral("A"));
        // Two sides of the same move: the foreign file stays where it was, and nothing appears
        // under the voucher's name.
        EXPECT_TRUE(QFileInfo::exists(afuera));
        EXPECT_FALSE(QFileInfo::exists(Archivo(QStringLiteral(".pdf"))));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbExclamation);
        // Just "not zero", because the four paths may fail for different reasons and the number is
        // not part of what is fixed here.
        EXPECT_NE(res.CODIGOERROR, 0);
    }
}

TEST_F(RespuestasCFE, ElErrorDeEjecucionSeMuestraConSuNumero)
{
    DGIWS::MostrarErrorSolicitarCFE(52, QStringLiteral("Nombre de archivo no válido"));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Solicitar CFE"));
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Descripción: Nombre de archivo no válido\r\n\r\nError Nº: 52"));
}

// Starts from answers that would be accepted and takes away one needed node at a time. The result
// has to be "E" with error 91 and the name of the node, never an acceptance with blanks in it nor
// a rejection that the provider did not state.
TEST_F(RespuestasCFE, UnaRespuestaSinLosNodosQueSeLeenNoEsUnaAceptacion)
{
    const QString ucfe = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("00"), QStringLiteral("A"), QStringLiteral("123"),
                                       QString::fromLatin1(kImagen.toBase64()));
    // Deletes a node with its line end, with or without the a: prefix. It works on a copy, so ucfe
    // stays whole for the next row. It does not match a node that has children, because no "<" is
    // allowed in the content.
    auto sin = [](QString t, const QString& nodo) {
        return t.remove(QRegularExpression(QStringLiteral("<(a:)?") + nodo + QStringLiteral(">[^<]*</(a:)?") + nodo +
                                           QStringLiteral(">\r\n")));
    };
    // Keeps the node and drops its text. The group \1 puts the a: prefix back when there was one,
    // and the match stops at "</", so the closing tag stays as it was and the XML remains
    // well-formed.
    auto vacio = [](QString t, const QString& nodo) {
        return t.replace(QRegularExpression(QStringLiteral("<(a:)?") + nodo + QStringLiteral(">[^<]*</")),
                         QStringLiteral("<\\1") + nodo + QStringLiteral("></"));
    };
    // a notice of the provider: well-formed, without a code of its own
    const QString aviso = QStringLiteral(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<InvokeResponse xmlns=\"http://www.uruware.com/ucfe/inbox/webservice\"><InvokeResult "
        "xmlns:a=\"http://schemas.datacontract.org/2004/07/Uruware.Ucfe.Inbox.WebService\">"
        "<a:ErrorMessage>Servicio en mantenimiento hasta las 22:00</a:ErrorMessage></InvokeResult></InvokeResponse>"
        "</s:Body></s:Envelope>");
    const QString gfe = RespuestaGFE(QStringLiteral("1"), QStringLiteral("OK"), {});
    // The nodes are missed in the order they are needed: first ErrorCode, then CodRta, and then
    // what an acceptance must bring, CAE and number. For GFE it is the whole CFE, or just its
    // CAEData, that is gone. An empty node counts as a missing one, and so does an ErrorCode that
    // is not a number.
    struct {
        const char* que;
        bool ucfe;
        QString respuesta;
        const char* nodo;
    } casos[] = {
        {"maintenance notice", true, aviso, "ErrorCode"},
        {"no ErrorCode", true, sin(ucfe, QStringLiteral("ErrorCode")), "ErrorCode"},
        {"empty ErrorCode", true, vacio(ucfe, QStringLiteral("ErrorCode")), "ErrorCode"},
        {"ErrorCode not a number", true, QString(ucfe).replace(QStringLiteral("<a:ErrorCode>0<"), QStringLiteral("<a:ErrorCode>OK<")),
         "ErrorCode"},
        {"no CodRta", true, sin(ucfe, QStringLiteral("CodRta")), "CodRta"},
        {"empty CodRta", true, vacio(ucfe, QStringLiteral("CodRta")), "CodRta"},
        {"accepted without CAE", true, sin(ucfe, QStringLiteral("IdCae")), "IdCae"},
        {"accepted without number", true, vacio(ucfe, QStringLiteral("NumeroCfe")), "NumeroCfe"},
        {"GFE result 1 without a CFE", false,
         QString(gfe).remove(QRegularExpression(QStringLiteral("<CFE .*</CFE>\r\n"))), "CFE"},
        {"GFE result 1 without a CAE", false, QString(gfe).remove(QRegularExpression(QStringLiteral("<CAEData>.*</CAEData>"))),
         "CAE_ID"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.que);
        Preparar();
        const bool aceptado = k.ucfe ? DGIWS::LeerRespuestaUCFE(r, c, k.respuesta, res) : DGIWS::LeerRespuestaGFE(r, c, k.respuesta, res);
        EXPECT_FALSE(aceptado);
        EXPECT_FALSE(res.aceptado);
        EXPECT_EQ(res.RESULTADO, QStringLiteral("E"));
        EXPECT_TRUE(res.CodigoRespuesta.isEmpty()) << res.CodigoRespuesta.toStdString();
        EXPECT_TRUE(res.CAE.isEmpty());
        EXPECT_EQ(res.CODIGOERROR, 91);
        EXPECT_TRUE(res.DESCRIPCIONERROR.contains(QLatin1String(k.nodo))) << res.DESCRIPCIONERROR.toStdString();
        // Kept whole, image included where there is one; the image is taken out of accepted
        // answers alone.
        EXPECT_EQ(res.XMLDEVUELTO, k.respuesta);
        // the voucher keeps what it had: no number of zeros, no CAE
        EXPECT_TRUE(r.NROREAL.isEmpty()) << r.NROREAL.toStdString();
        // The mark set by Preparar survives: the voucher must not be left half filled by an answer
        // that fails on a later node.
        EXPECT_EQ(r.Cai, QStringLiteral("anterior"));
        EXPECT_TRUE(r.EstadoFisco.isEmpty());
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Solicitar CFE"));
        EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbCritical);
        EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("WSFEResp17.xml")));
    }
}

// Copies of a text the row or the voucher keeps (a message, the security
// code, the QR) that differ decide nothing: no acceptance, no rejection, and
// no code or text of one of them on the row.
TEST_F(RespuestasCFE, CopiasQueDifierenNoDecidenNiDejanTextoDeUna)
{
    // Three UCFE answers that would be decided at once, an acceptance, a rejection and an error,
    // serve as the base for the rows below. Each gets a second, different copy of one text.
    const QString ucfe = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("00"), QStringLiteral("A"), QStringLiteral("123"),
                                       QString::fromLatin1(kImagen.toBase64()));
    const QString rechazo = RespuestaUCFE(QStringLiteral("0"), {}, QStringLiteral("05"), QStringLiteral("A"), QStringLiteral("123"), {});
    const QString error = RespuestaUCFE(QStringLiteral("1"), QStringLiteral("Comercio no habilitado"), {}, QStringLiteral("A"),
                                        QStringLiteral("123"), {});
    // the answer with a second copy of its Resp, a text of it changed
    auto resp = [](const QString& t, const QString& de, const QString& a) {
        const QString fin = QStringLiteral("</a:Resp>");
        // The end is placed after the closing tag, so the slice between the two positions is the
        // complete Resp element.
        const qsizetype i = t.indexOf(QStringLiteral("<a:Resp>")), f = t.indexOf(fin) + fin.size();
        // The original stays first, a copy with the changed text follows, and then the rest of the
        // envelope. replace() acts on the slice alone. If the text to change were not found, the
        // copies would agree and the answer would be decided as usual, so the row would fail
        // instead of passing for nothing.
        return t.left(f) + t.mid(i, f - i).replace(de, a) + t.mid(f);
    };
    // The copies come in two shapes: a whole Resp repeated with one text changed, and a single
    // node repeated beside its twin. The GFE description row gets its second node by closing and
    // reopening the tag inside the argument.
    struct {
        const char* que;
        bool ucfe;
        QString respuesta;
        const char* nodo;
    } casos[] = {
        {"UCFE accepted, two security codes", true,
         resp(ucfe, QStringLiteral(">AbC123<"), QStringLiteral(">ZzZ999<")), "CodigoSeguridad"},
        {"UCFE accepted, two QR images", true,
         resp(ucfe, QString::fromLatin1(kImagen.toBase64()), QStringLiteral("b3Rybw==")), "ImagenQr"},
        {"UCFE rejected, two messages", true,
         resp(rechazo, QStringLiteral("RUT receptor inválido"), QStringLiteral("Fecha fuera de rango")), "MensajeRta"},
        {"UCFE error, two messages", true,
         QString(error).replace(QStringLiteral("<a:ErrorMessage>Comercio no habilitado</a:ErrorMessage>"),
                                QStringLiteral("<a:ErrorMessage>Comercio no habilitado</a:ErrorMessage>"
                                               "<a:ErrorMessage>Clave vencida</a:ErrorMessage>")),
         "ErrorMessage"},
        {"GFE rejected, two descriptions", false,
         RespuestaGFE(QStringLiteral("2"), QStringLiteral("Documento receptor inválido</Descripcion><Descripcion>Otro"), {}),
         "Descripcion"},
        {"GFE accepted, two hashes", false,
         RespuestaGFE(QStringLiteral("1"), QStringLiteral("OK"),
                      QStringLiteral("<hashcfe>Xy7Pq2abcdef</hashcfe><hashcfe>Ab1Cd2abcdef</hashcfe>")),
         "hashcfe"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.que);
        Preparar();
        const bool aceptado = k.ucfe ? DGIWS::LeerRespuestaUCFE(r, c, k.respuesta, res) : DGIWS::LeerRespuestaGFE(r, c, k.respuesta, res);
        EXPECT_FALSE(aceptado);
        EXPECT_EQ(res.RESULTADO, QStringLiteral("E"));
        // Code and message both stay empty: writing either copy would make the row state something
        // the answer contradicts.
        EXPECT_TRUE(res.CodigoRespuesta.isEmpty()) << res.CodigoRespuesta.toStdString();
        EXPECT_TRUE(res.MENSAJERESPUESTA.isEmpty()) << res.MENSAJERESPUESTA.toStdString();
        EXPECT_EQ(res.CODIGOERROR, 91);
        EXPECT_TRUE(res.DESCRIPCIONERROR.contains(QLatin1String(k.nodo))) << res.DESCRIPCIONERROR.toStdString();
        EXPECT_EQ(r.Cai, QStringLiteral("anterior"));
        // For the rows with two security codes or two hashes, neither may reach the voucher, not
        // even the first one read.
        EXPECT_TRUE(r.CODIGOSEGURIDAD.isEmpty()) << r.CODIGOSEGURIDAD.toStdString();
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Solicitar CFE"));
    }
}
