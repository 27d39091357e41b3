// Batches against the fake service: a queued document sent as a batch (the
// archive read back by unzip), each batch answer, the batch kept across
// attempts, the work files, and the batch result query with each state.
#include "OperacionesSifen.h"
#include "TablaSenuelos.h"
#include "data/Conexiones.h"

#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/EncriptaBarras.h"
#include "einvoice/py_uy/SETWSOperaciones.h"
#include "platform/DocumentoXml.h"

#include <QDir>
#include <functional>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace HerramientasSifen;

namespace {

// Sends batches and asks for their results through SETWS against a fake service, then checks what
// each call leaves behind: the caller's record, the stored rows, the message boxes, the request
// and the work files. LotesSifen covers the sending; ConsultaLoteSifen builds on it and starts
// from a document that already has its batch number. A case queues a document, sets the answer,
// makes the call and then looks up the newest row, in that order. Cases in one test share the
// database, the boxes and the request log, so loops clear whatever they count.
const QString kRutaLote = QStringLiteral("/de/ws/async/recibe-lote.wsdl");
const QString kRutaConsLote = QStringLiteral("/de/ws/consultas/consulta-lote.wsdl");
const QString kRutaConsDE = QStringLiteral("/de/ws/consultas/consulta.wsdl");
const QString kCDC = QStringLiteral("01800695631001001000000612021112917595714694");

} // namespace

// Fixture for sending. The queued document and its batch are separate rows of SIFENWSFE, told
// apart by METODO, and the tests check the letter of each.
class LotesSifen : public OperacionesSifen {
protected:
    // A document queued by the issue, its stored receive request; each one
    // another voucher number.
    ClsSIFENWSFE Encolado()
    {
        // Raised before use, so the first document of a test is number 6: "001001" followed by 6
        // padded to eight digits gives 00100100000006, the COMPROBANTE the first test expects on
        // the batch row.
        ++numero_;
        ClsSIFENWSFE r;
        r.ConexionActiva(base.datos);
        r.MODO(QStringLiteral("T"));
        r.Metodo(QStringLiteral("SiRecepDE"));
        r.TIPOWS(QStringLiteral("A"));
        r.RESULTADO(QStringLiteral("N"));
        r.Sucursal(QStringLiteral("001001"));
        r.Numero(QStringLiteral("C001"));
        r.RUC(QStringLiteral("80021477-0"));
        r.COMPROBANTE(QStringLiteral("001001%1").arg(numero_, 8, 10, QLatin1Char('0')));
        r.CODIGO(QStringLiteral("FCA"));
        r.CodigoSifen(QStringLiteral("1"));
        r.FechaEmision(46000.5);
        // The CDC does not change with the voucher number. It has to agree with the stored request
        // below, because the result query looks for the document by this value.
        r.CDC(kCDC);
        // This stored request is where the batch gets its document from: the first test finds the
        // rDE of this same recording inside the archive.
        r.XMLEnviado(Datos(QStringLiteral("de_factura_contado.xml")));
        // EXPECT and not ASSERT, here and in the other helpers that return a value: a fatal
        // assertion returns without a value, which compiles only in a void function.
        EXPECT_TRUE(r.Grabar(QStringLiteral("I")));
        return r;
    }
    // The batch row of the document (the newest).
    qint32 FilaLote(const QString& metodo = QStringLiteral("SiRecepLoteDE"))
    {
        // With no matching row MAX gives NULL and toInt turns it into 0, so 0 means that no batch
        // row was made. Being the highest ID, the result belongs to the latest call only if it is
        // read before another document is sent.
        return base.Valor(QStringLiteral("SELECT MAX(ID) FROM SIFENWSFE WHERE METODO='") + metodo + QLatin1Char('\'')).toInt();
    }
    // The archive a request carried, as a file.
    QString Archivo(const QString& pedido)
    {
        DocumentoXml::Documento d;
        EXPECT_TRUE(d.Cargar(pedido));
        QByteArray zip;
        qint32 n = 0;
        QString desc;
        // The archive travels as Base64 text in xDE. The decoder fills zip with the bytes, which
        // must reach the file unchanged for unzip to accept them.
        EXPECT_TRUE(EncriptaBarras::Base64Decode(d.Texto(QStringLiteral("/soap:Envelope/soap:Body/rEnvioLote/xDE")), zip, n, desc));
        const QString ruta = Carpeta() + QStringLiteral("recibido.zip");
        // A local object on purpose: its destructor flushes and closes the file when the method
        // returns, before the caller starts unzip on the path. WriteOnly also empties the file
        // left by an earlier call.
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
        return ruta;
    }
    // GoogleTest builds a new fixture object for each test, so the numbering starts again from
    // here every time.
    int numero_ = 5;
};

// Follows one accepted batch through everything it touches: the caller's record, the batch row,
// the request text and the archive inside it.
TEST_P(LotesSifen, ReceivedBatchCarriesTheSignedDocumentZipped)
{
    ClsSIFENWSFE w = Encolado();
    Responder(kRutaLote, Datos(QStringLiteral("sifen_lote_300.xml")));
    ASSERT_TRUE(SETWS::EnviarLoteDE(w, QStringLiteral("Cliente & Asociados S.A."), true));
    EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
    // The two records end with different letters for the same success: "V" on the document that
    // was waiting and "A" on the row of the batch. The batch number is written to both.
    EXPECT_EQ(w.RESULTADO(), QStringLiteral("V"));
    EXPECT_EQ(w.LOTE(), QStringLiteral("6158012934718267"));
    EXPECT_EQ(w.CodigoRespuesta(), QStringLiteral("0300"));
    const qint32 id = FilaLote();
    EXPECT_EQ(Letra(id), QStringLiteral("A"));
    EXPECT_EQ(Valor(QStringLiteral("LOTE"), id).toString(), QStringLiteral("6158012934718267"));
    EXPECT_EQ(Valor(QStringLiteral("COMPROBANTE"), id).toString(), QStringLiteral("00100100000006"));
    EXPECT_EQ(Valor(QStringLiteral("METODO"), id).toString(), QStringLiteral("SiRecepLoteDE"));
    EXPECT_EQ(Valor(QStringLiteral("CDC"), id).toString(), kCDC);

    const auto p = Pedidos(kRutaLote);
    // ASSERT, because p[0] is read next and an empty list would bring the whole run down instead
    // of failing this test.
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].operacion, QStringLiteral("SiRecepLoteDE"));
    const QString pedido = p[0].Texto();
    EXPECT_TRUE(pedido.startsWith(QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                                 "<soap:Header/><soap:Body><rEnvioLote xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\">"
                                                 "<dId>1")))
        << pedido.toStdString();
    // The request identifier is a "1" put before the ID of the batch row, so row 27 would be sent
    // as <dId>127</dId>. The row must therefore exist before the request is built.
    EXPECT_TRUE(pedido.contains(QStringLiteral("<dId>1") + QString::number(id) + QStringLiteral("</dId><xDE>")));
    // the archive: one file, whole, holding the signed rDE in rLoteDE
    const QString zip = Archivo(pedido);
    if (Instalado("unzip")) {
        Salida s = Correr(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
        EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
        // The file inside the archive is named by the ID of the queued document, not by that of
        // the batch row used in dId.
        EXPECT_TRUE(s.texto.contains(QStringLiteral("WSSIFENEnvLote") + QString::number(w.ID()) + QStringLiteral(".xml")));
        Salida x = Correr(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
        const QString rde = Entre(Datos(QStringLiteral("de_factura_contado.xml")), QStringLiteral("<rDE"), QStringLiteral("</rDE>"));
        // Compared character by character. The document is signed, and a change to its content,
        // even new white space between elements, could make the signature fail, so the rDE must go
        // into rLoteDE exactly as stored.
        EXPECT_EQ(x.texto, QStringLiteral("<rLoteDE>") + rde + QStringLiteral("</rLoteDE>"));
    }
    RIVI_REQUIERE_ESQUEMAS();
    // Just the rEnvioLote element is handed to the validator, without the SOAP envelope around it.
    Salida v = Validar(Carpeta(), Entre(pedido, QStringLiteral("<rEnvioLote"), QStringLiteral("</rEnvioLote>")),
                       QStringLiteral("WS_SiRecepLoteDE_v141.xsd"));
    EXPECT_EQ(v.codigo, 0) << v.texto.toStdString();
}

// Sends a new document for each answer of a table and compares the letters, the boxes and the dump
// file. A refusal is still an answer that could be read, so the call returns true for it and the
// letters carry the outcome.
TEST_P(LotesSifen, EachBatchAnswerGivesItsLetters)
{
    // One answer and what it must leave. The field resultado is the return value of the call, and
    // dumps says whether a file WSSIFENResp with the ID of the batch row must exist afterwards.
    struct Caso {
        const char* nombre;
        QString respuesta;
        bool resultado;
        const char* espera;      // the waiting document
        const char* lote;        // the batch row
        QString cierre;          // the end of the one box; empty: no box
        bool dumps;
    };
    QString cero300 = Datos(QStringLiteral("sifen_lote_300.xml"));
    // The code must be read the same with or without its leading zero. The copy is needed because
    // replace changes the string it is called on, and cero300 is used unchanged in the next case.
    const QString sin0 = QString(cero300).replace(QStringLiteral(">0300<"), QStringLiteral(">300<"));
    const QString otro = Datos(QStringLiteral("sifen_lote_301.xml")).replace(QStringLiteral(">0301<"), QStringLiteral(">0302<"));
    // Accepted batches give "V" and "A" with no box and no dump. Refused ones give "F" on both
    // records, one box and a dump; 301 differs from other codes just in the advice to try again
    // that ends its box. Processing results give "E" on both with a dump but no box.
    const std::vector<Caso> casos = {
        {"300", sin0, true, "V", "A", {}, false},
        {"0300", cero300, true, "V", "A", {}, false},
        {"301", Datos(QStringLiteral("sifen_lote_301.xml")), true, "F", "F",
         QStringLiteral("Codigo = FCA\r\n\r\nVolver a intentar mas tarde."), true},
        {"other code", otro, true, "F", "F", QStringLiteral("Codigo = FCA"), true},
        {"processing results", Datos(QStringLiteral("sifen_lote_resultados.xml")), true, "E", "E", {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Boxes pile up across the cases, and the counts below are for one case.
        ui().cajas.clear();
        ClsSIFENWSFE w = Encolado();
        Responder(kRutaLote, c.respuesta);
        EXPECT_EQ(SETWS::EnviarLoteDE(w, QStringLiteral("Cliente S.A."), true), c.resultado);
        EXPECT_EQ(w.RESULTADO(), QString::fromLatin1(c.espera));
        const qint32 id = FilaLote();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.lote));
        EXPECT_EQ(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")), c.dumps);
        if (c.cierre.isEmpty()) {
            EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
        } else {
            // ASSERT stops the test here if the box is not there, since the lines below index it.
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Enviar el Lote al SIFEN"));
            EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("     ¡¡¡ Solicitud Rechazada por el SIFEN !!!\r\n\r\n")));
            EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Cliente = C001\r\nRazón Social = Cliente S.A.\r\nComprobante = ")));
            EXPECT_TRUE(ui().cajas[0].texto.endsWith(c.cierre)) << ui().cajas[0].texto.toStdString();
        }
        // the waiting document's row is the caller's to save: unchanged here
        EXPECT_EQ(Letra(w.ID()), QStringLiteral("N"));
    }
    // an answer of 32,769 processing results (2.9 MB, within the answer bound)
    {
        ui().cajas.clear();
        QString grupos;
        // The generated codes run from 1000 to 33768 and go in just before the closing tag, behind
        // the recorded results. The 0160 expected below is not among them, so it shows that the
        // recorded result still gives the stored code however many follow it.
        for (int i = 0; i < 32769; ++i)
            grupos += QStringLiteral("<ns2:gResProc><ns2:dCodRes>") + QString::number(1000 + i) +
                      QStringLiteral("</ns2:dCodRes><ns2:dMsgRes>Resultado del procesamiento</ns2:dMsgRes></ns2:gResProc>");
        QString larga = Datos(QStringLiteral("sifen_lote_resultados.xml"));
        larga.replace(QStringLiteral("</ns2:rProtDe>"), grupos + QStringLiteral("</ns2:rProtDe>"));
        ClsSIFENWSFE w = Encolado();
        Responder(kRutaLote, larga);
        EXPECT_TRUE(SETWS::EnviarLoteDE(w, QStringLiteral("Cliente S.A."), true));
        EXPECT_EQ(w.RESULTADO(), QStringLiteral("E"));
        EXPECT_EQ(w.CodigoRespuesta(), QStringLiteral("0160"));
        EXPECT_EQ(Letra(FilaLote()), QStringLiteral("E"));
        EXPECT_TRUE(ui().cajas.empty());
    }
    // shown only when asked for
    ui().cajas.clear();
    // The same 301 answer opened a box in the table above. With the last argument false it opens
    // none, and the call still returns true.
    ClsSIFENWSFE w = Encolado();
    Responder(kRutaLote, Datos(QStringLiteral("sifen_lote_301.xml")));
    EXPECT_TRUE(SETWS::EnviarLoteDE(w, QStringLiteral("Cliente S.A."), false));
    EXPECT_TRUE(ui().cajas.empty());
}

// Answers that leave the code, the message or the batch number open must not pass for a reception.
// The call returns false, opens one error box and keeps the answer on the batch row.
TEST_P(LotesSifen, AnAnswerWithoutCodeOrBatchNumberIsARunTimeError)
{
    // The code still says received, but without the number the batch could not be asked about
    // later, so this counts as a failure too.
    QString sinProtocolo = Datos(QStringLiteral("sifen_lote_300.xml"));
    sinProtocolo.replace(QStringLiteral("<ns2:dProtConsLote>6158012934718267</ns2:dProtConsLote>"), QString());
    // a code or a batch number given twice with different values decides nothing
    const QString dosCodigos = Datos(QStringLiteral("sifen_lote_300.xml"))
                                   .replace(QStringLiteral("<ns2:dCodRes>0300</ns2:dCodRes>"),
                                            QStringLiteral("<ns2:dCodRes>0300</ns2:dCodRes><ns2:dCodRes>0301</ns2:dCodRes>"));
    const QString dosLotes = Forma(Datos(QStringLiteral("sifen_lote_300.xml"))
                                       .replace(QStringLiteral("<ns2:dProtConsLote>6158012934718267</ns2:dProtConsLote>"),
                                                QStringLiteral("<ns2:dProtConsLote>6158012934718267</ns2:dProtConsLote>"
                                                               "<ns2:dProtConsLote>6158012934718268</ns2:dProtConsLote>")),
                                   2);
    // nor do copies of the response that give the code two messages
    const QString lote = Datos(QStringLiteral("sifen_lote_300.xml"));
    const QString respuesta = Entre(lote, QStringLiteral("<ns2:rResEnviLoteDe"), QStringLiteral("</ns2:rResEnviLoteDe>"));
    // Builds two responses side by side that agree on code and batch number and differ in the
    // message: "Lote recibido con éxito" and "Lote recibido". Each replace works on a copy,
    // because respuesta serves both as the text searched for and as the first half of what takes
    // its place.
    const QString dosMensajes =
        QString(lote).replace(respuesta, respuesta + QString(respuesta).replace(QStringLiteral("Lote recibido con éxito"),
                                                                                QStringLiteral("Lote recibido")));
    for (const QString& r : {Datos(QStringLiteral("sifen_lote_sin_codigo.xml")), sinProtocolo, dosCodigos, dosLotes, dosMensajes}) {
        ui().cajas.clear();
        // A new document for each answer, so that each one gets a batch row of its own.
        ClsSIFENWSFE w = Encolado();
        Responder(kRutaLote, r);
        EXPECT_FALSE(SETWS::EnviarLoteDE(w, QString(), true));
        // Comparing the whole list of titles also proves that no second box was opened.
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Enviar el Lote al SIFEN")});
        // The document gets "F", as after a refusal, but the batch row gets "E" where a refusal
        // leaves "F". The row is what tells an unusable answer from a real rejection.
        EXPECT_EQ(w.RESULTADO(), QStringLiteral("F"));
        const qint32 id = FilaLote();
        EXPECT_EQ(Letra(id), QStringLiteral("E"));
        EXPECT_NE(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 0);
        EXPECT_FALSE(Valor(QStringLiteral("XMLDEVUELTO1"), id).toString().isEmpty());
    }
}

// Calls three times for one document: refused, received, and repeated after the reception. The
// batch row is reused while the document has no accepted batch, and it replaces the sending once
// it has one.
TEST_P(LotesSifen, OneBatchRowAcrossAttemptsAndNeverASecondReceivedBatch)
{
    ClsSIFENWSFE w = Encolado();
    Responder(kRutaLote, Datos(QStringLiteral("sifen_lote_301.xml")));
    ASSERT_TRUE(SETWS::EnviarLoteDE(w, QString(), false));
    const qint32 id = FilaLote();
    EXPECT_EQ(Valor(QStringLiteral("REPROCESO"), id).toString(), QStringLiteral("N"));
    // sent again on the same row, marked as taken up again
    Responder(kRutaLote, Datos(QStringLiteral("sifen_lote_300.xml")));
    ASSERT_TRUE(SETWS::EnviarLoteDE(w, QString(), false));
    // The same highest ID as before means that the second attempt updated the row and did not add
    // another.
    EXPECT_EQ(FilaLote(), id);
    EXPECT_EQ(Letra(id), QStringLiteral("A"));
    EXPECT_EQ(Valor(QStringLiteral("REPROCESO"), id).toString(), QStringLiteral("S"));
    EXPECT_EQ(Pedidos(kRutaLote).size(), 2);
    // received: a later call sends nothing and gives the batch number back
    ClsSIFENWSFE otra;
    otra.ConexionActiva(base.datos);
    ASSERT_TRUE(otra.Leer(w.ID()));
    ASSERT_TRUE(SETWS::EnviarLoteDE(otra, QString(), false));
    // Still two requests. A third would hand the service a second batch with a document it has
    // already received.
    EXPECT_EQ(Pedidos(kRutaLote).size(), 2);
    EXPECT_EQ(otra.RESULTADO(), QStringLiteral("V"));
    EXPECT_EQ(otra.LOTE(), QStringLiteral("6158012934718267"));
    // The repeated call gives back the batch number and marks the record as taken up again, but it
    // brings no answer text, since nothing was asked.
    EXPECT_TRUE(otra.XMLDEVUELTO().isEmpty());
    EXPECT_EQ(otra.REPROCESO(), QStringLiteral("S"));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(LotesSifen, WorkFilesStayPrivateUntilAnAnswerComes)
{
    ClsSIFENWSFE w = Encolado();
    const QString carpeta = SETWS::CarpetaLotes();
    ASSERT_FALSE(carpeta.isEmpty());
    const auto permisos = QFileInfo(carpeta).permissions();
    // The folder holds customers' documents, so its owner needs full access and nobody else may
    // have any. The second check fails if even one of the six bits for group or others is set.
    EXPECT_TRUE(permisos.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(permisos & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                             QFileDevice::WriteOther | QFileDevice::ExeOther));
    // This local name hides the fixture's base, the test database, for the rest of the test. The
    // files carry the ID of the document, so a second attempt works on the same two names.
    const QString base = carpeta + QStringLiteral("WSSIFENEnvLote") + QString::number(w.ID());
    ServicioFalso::Respuesta corte;
    // The connection is cut, so it is not known whether the batch arrived. Both files stay behind,
    // the document goes to "F" and the batch row to "E".
    corte.cortar = true;
    servidor->Fijar(kRutaLote, corte);
    EXPECT_FALSE(SETWS::EnviarLoteDE(w, QString(), true));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".zip")));
    EXPECT_EQ(w.RESULTADO(), QStringLiteral("F"));
    EXPECT_EQ(Letra(FilaLote()), QStringLiteral("E"));
    Responder(kRutaLote, Datos(QStringLiteral("sifen_lote_300.xml")));
    ui().cajas.clear();
    // The same document is sent again after the failed attempt, and the answer that now arrives is
    // what removes both files.
    EXPECT_TRUE(SETWS::EnviarLoteDE(w, QString(), true));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".xml")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".zip")));
}

// Work files are named by the request row, unique only within a company: two
// companies of one user never share a folder, and a link put in place of a
// company's folder is never followed.
TEST_P(LotesSifen, EachCompanyHasAWorkFolderOfItsOwn)
{
    const QString nuestra = SETWS::CarpetaLotes();
    ASSERT_FALSE(nuestra.isEmpty());
    // CarpetaLotes reads this global on each call, so changing it is enough to act as another
    // company. The old value is put back before the assertions that follow, because a failing
    // ASSERT leaves the test at once and would leave later tests in the wrong company.
    const QString antes = ConstantesInicio::CarpetaEmpresa;
    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    ConstantesInicio::CarpetaEmpresa = otra.path() + QStringLiteral("/OTRA/");
    const QString ajena = SETWS::CarpetaLotes();
    ConstantesInicio::CarpetaEmpresa = otra.path() + QStringLiteral("/ENLACE/");
    // Called once in the normal way to learn which folder this company gets; that name is given to
    // a link further down.
    const QString carpetaEnlace = SETWS::CarpetaLotes();
    ConstantesInicio::CarpetaEmpresa = antes;
    ASSERT_FALSE(ajena.isEmpty());
    EXPECT_NE(ajena, nuestra);
    // The paths end in a slash, and with it dir() would give the folder itself. With the last
    // character cut off it gives the parent, so this checks that the two companies have sibling
    // folders under one parent.
    EXPECT_EQ(QFileInfo(ajena.chopped(1)).dir().absolutePath(), QFileInfo(nuestra.chopped(1)).dir().absolutePath());
    EXPECT_EQ(SETWS::CarpetaLotes(), nuestra);
    EXPECT_FALSE(QFileInfo(ajena).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // the same company's folder name, now a link elsewhere: refused
    ASSERT_FALSE(carpetaEnlace.isEmpty());
    // A link cannot be created under a name that is taken, so the real folder goes first. The name
    // given to the link has its final slash removed, as it has to name the entry itself.
    QDir(carpetaEnlace).removeRecursively();
    ASSERT_TRUE(QFile::link(otra.path(), carpetaEnlace.chopped(1)));
    ConstantesInicio::CarpetaEmpresa = otra.path() + QStringLiteral("/ENLACE/");
    // An empty path is the sign of refusal, so code that uses the folder has to test for it before
    // adding a file name.
    EXPECT_TRUE(SETWS::CarpetaLotes().isEmpty());
    ConstantesInicio::CarpetaEmpresa = antes;
    // Removes the link and not what it points to. Neither this link nor the folder of the other
    // company lies under the temporary directory, so its destructor would not clean them up.
    QFile::remove(carpetaEnlace.chopped(1));
    QDir(ajena).removeRecursively();
}

// A request cut off in the middle must stop the sending at its first step, before a row is made or
// the service is called.
TEST_P(LotesSifen, AStoredRequestThatDoesNotLoadSendsNothing)
{
    ClsSIFENWSFE w = Encolado();
    // Changed on the record in memory and not saved. The failure below shows that the sending
    // works from the record it is given and does not read the row again.
    w.XMLEnviado(QStringLiteral("<soap:Envelope><rDE>"));
    EXPECT_FALSE(SETWS::EnviarLoteDE(w, QString(), false));
    // The box opens although messages were turned off: the last argument silences the refusals of
    // the service, not errors of the program itself.
    ASSERT_EQ(Titulos(), QStringList{QStringLiteral("Preparando el archivo xml para zipear")});
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("Error Nº: ")));
    EXPECT_EQ(w.DESCRIPCIONERROR(), QStringLiteral("Preparando el archivo xml para zipear"));
    EXPECT_EQ(w.RESULTADO(), QStringLiteral("F"));
    // Zero is what FilaLote gives when there is no batch row at all.
    EXPECT_EQ(FilaLote(), 0);
    EXPECT_TRUE(servidor->Pedidos().isEmpty());
}

// EnviarLoteXML sends a batch the caller has built and returns everything through its output
// arguments, with no queued document to update.
TEST_P(LotesSifen, CallersBatchHandsItsResultsBack)
{
    // Here resultado is the letter handed back and fila the one stored on the batch row, and they
    // agree in each case. A refused batch gives "R", where EnviarLoteDE gives "F" for the same
    // answer.
    struct Caso {
        QString respuesta;
        bool ok;
        const char* resultado;
        const char* fila;
        const char* lote;
    };
    const std::vector<Caso> casos = {
        {Datos(QStringLiteral("sifen_lote_300.xml")), true, "V", "A", "6158012934718267"},
        {Datos(QStringLiteral("sifen_lote_301.xml")), true, "R", "R", ""},
        {Datos(QStringLiteral("sifen_lote_resultados.xml")), true, "E", "E", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado);
        // Empties the request log, so that the count of one below is for this case alone.
        servidor->Olvidar();
        Responder(kRutaLote, c.respuesta);
        qint32 numero = -1;
        QString desc, resultado, codigo, mensaje, lote;
        // The first text is the one to keep and the second the batch to send. They differ here so
        // that the check of XMLENVIADO1 would notice if they were swapped.
        EXPECT_EQ(SETWS::EnviarLoteXML(QStringLiteral("<guardado/>"), QStringLiteral("<rLoteDE><rDE/></rLoteDE>"),
                                       QStringLiteral("1001001"), false, numero, desc, resultado, codigo, mensaje, lote),
                  c.ok);
        EXPECT_EQ(resultado, QString::fromLatin1(c.resultado));
        EXPECT_EQ(lote, QString::fromLatin1(c.lote));
        const qint32 id = FilaLote();
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.fila));
        EXPECT_EQ(Valor(QStringLiteral("XMLENVIADO1"), id).toString(), QStringLiteral("<guardado/>"));
        // The branch was passed as "1001001" and is stored without its first digit, as "001001".
        EXPECT_EQ(Valor(QStringLiteral("SUCURSAL"), id).toString(), QStringLiteral("001001"));
        EXPECT_EQ(Valor(QStringLiteral("CLTEPROV"), id).toString(), QStringLiteral("L"));
        ASSERT_EQ(Pedidos(kRutaLote).size(), 1);
        EXPECT_TRUE(Pedidos(kRutaLote)[0].Texto().contains(QStringLiteral("<dId>1") + QString::number(id) +
                                                           QStringLiteral("</dId>")));
    }
    EXPECT_TRUE(ui().cajas.empty());
}

// ---------------------------------------------------------------- batch result

class ConsultaLoteSifen : public LotesSifen {
protected:
    // Takes a queued document to the point where its result can be asked for: the letter "V" and a
    // batch number, as EnviarLoteDE leaves them on the record after a 0300 answer. Here they are
    // saved as well, by updating the row that Encolado inserted.
    ClsSIFENWSFE Informado()
    {
        ClsSIFENWSFE w = Encolado();
        w.RESULTADO(QStringLiteral("V"));
        w.LOTE(QStringLiteral("6158012934718267"));
        EXPECT_TRUE(w.Grabar(QStringLiteral("U")));
        return w;
    }
    // Fills in the recorded answer to a batch query. A null estado leaves the document's group out
    // altogether, as in an answer that carries just a batch code, while an empty string that is
    // not null would put in a group with an empty state. That is why the test is isNull and not
    // isEmpty.
    static QString Lote(const QString& codigo, const QString& estado = QString(), const QString& resultados = QString())
    {
        QString grupo;
        if (!estado.isNull())
            grupo = Grabacion(QStringLiteral("sifen_conslote_grupo.xml"),
                              {{QStringLiteral("ESTADO"), estado}, {QStringLiteral("RESULTADOS"), resultados}});
        return Grabacion(QStringLiteral("sifen_conslote.xml"), {{QStringLiteral("CODIGO"), codigo},
                                                                {QStringLiteral("MENSAJE"), QStringLiteral("Mensaje del lote")},
                                                                {QStringLiteral("GRUPO"), grupo}});
    }
    // One processing result, ready to be placed in a group; several are joined end to end. The
    // texts go in without escaping, so they must not contain characters such as & or <.
    static QString Resultado(const QString& codigo, const QString& mensaje)
    {
        return QStringLiteral("<ns2:gResProc><ns2:dCodRes>") + codigo + QStringLiteral("</ns2:dCodRes><ns2:dMsgRes>") + mensaje +
               QStringLiteral("</ns2:dMsgRes></ns2:gResProc>");
    }
    // An answer to the document query that carries a code and a message but no document, even when
    // the code is the one for a document found.
    static QString ConsDE(const QString& codigo)
    {
        return Grabacion(QStringLiteral("sifen_consde.xml"),
                         {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("MENSAJE"), QStringLiteral("Respuesta")}});
    }
    // SIFEN's answer to the query of the queued document that finds it: the
    // registered rDE (as sent, or as a case changes it) escaped inside.
    static QString Hallado(const std::function<QString(QString)>& cambio = {})
    {
        QString rde = Entre(Datos(QStringLiteral("de_factura_contado.xml")), QStringLiteral("<rDE"), QStringLiteral("</rDE>"));
        // as registered: the QR complete (the document built leaves it to the signer)
        rde.replace(Entre(rde, QStringLiteral("<gCamFuFD>"), QStringLiteral("</gCamFuFD>")), CamposFuera(kCDC));
        // Runs after the QR is complete, so that a case can alter the CDC inside it, and before
        // the escaping, so that a case can search for plain tags such as <dRucEm>. An empty
        // function counts as false and leaves the document as registered.
        if (cambio) rde = cambio(rde);
        return Datos(QStringLiteral("sifen_consde_422.xml"))
            .replace(QStringLiteral("{DE}"), AFIPWS::ReemplazarEntidadesXML(true, rde));
    }
};

// Walks through the batch codes. 0360 and 0361 decide by themselves, 0362 leaves the decision to
// the state of the document's group, and 0364 leads to a second query, for the document itself.
// The call returns true in all cases, and the record and the query row get the same letter.
TEST_P(ConsultaLoteSifen, EachBatchStateGivesTheDocumentsLetter)
{
    // An empty consDE also means that the document query must not be made at all, which is checked
    // further down by counting its requests.
    struct Caso {
        const char* nombre;
        QString respuesta;
        QString consDE;        // answer of the document query (code 364)
        const char* letra;
        const char* codigo;    // stored response code
        int cajas;
        bool dumps;
    };
    // Two results in one rejection: the first gives the stored code, 1305, and each opens its own
    // box, hence the two boxes expected for this case.
    const QString rechazo = Resultado(QStringLiteral("1305"), QStringLiteral("Fecha de emisión inválida")) +
                            Resultado(QStringLiteral("1313"), QStringLiteral("RUC del receptor inexistente"));
    // A rejection whose result is 1001, the CDC already registered, ends as "A" but still opens
    // its box. An approval without results stores an empty code, not 0362. For 0364 the document
    // query decides: 0422 with our document gives "A", 0420 gives "R", and the refused, unknown or
    // doubled codes settle nothing and leave "L", so the document can be asked about again.
    const std::vector<Caso> casos = {
        {"360 unknown batch", Lote(QStringLiteral("0360")), {}, "R", "0360", 0, true},
        {"361 in process", Lote(QStringLiteral("0361")), {}, "T", "0361", 0, false},
        {"362 approved", Lote(QStringLiteral("0362"), QStringLiteral("Aprobado"),
                              Resultado(QStringLiteral("0260"), QStringLiteral("Aprobado"))), {}, "A", "0260", 0, false},
        {"362 approved without results", Lote(QStringLiteral("362"), QStringLiteral("APROBADO")), {}, "A", "", 0, false},
        {"362 observed", Lote(QStringLiteral("0362"), QStringLiteral("Aprobado con observación"),
                              Resultado(QStringLiteral("0261"), QStringLiteral("Observado"))), {}, "O", "0261", 0, false},
        {"362 rejected", Lote(QStringLiteral("0362"), QStringLiteral("Rechazado"), rechazo), {}, "R", "1305", 2, true},
        {"362 rejected as duplicate", Lote(QStringLiteral("0362"), QStringLiteral("Rechazado"),
                                           Resultado(QStringLiteral("1001"), QStringLiteral("CDC duplicado"))), {}, "A", "1001", 1, true},
        {"364 document found", Lote(QStringLiteral("0364")), Hallado(), "A", "0364", 0, false},
        {"364 document absent", Lote(QStringLiteral("0364")), ConsDE(QStringLiteral("0420")), "R", "0364", 0, false},
        {"364 document query refused", Lote(QStringLiteral("0364")), ConsDE(QStringLiteral("0421")), "L", "0364", 0, false},
        {"364 undocumented code", Lote(QStringLiteral("0364")), ConsDE(QStringLiteral("0499")), "L", "0364", 0, false},
        {"364 document query with two codes", Lote(QStringLiteral("0364")),
         ConsDE(QStringLiteral("0422")).replace(QStringLiteral("<ns2:dCodRes>0422</ns2:dCodRes>"),
                                                QStringLiteral("<ns2:dCodRes>0422</ns2:dCodRes><ns2:dCodRes>0420</ns2:dCodRes>")),
         "L", "0364", 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        // Without this the requests of earlier cases would be counted in the checks for one
        // request, or none, below.
        servidor->Olvidar();
        ClsSIFENWSFE w = Informado();
        Responder(kRutaConsLote, c.respuesta);
        Responder(kRutaConsDE, c.consDE);
        EXPECT_TRUE(SETWS::ConsultarLote(w, QStringLiteral("Cliente S.A."), true));
        EXPECT_EQ(w.RESULTADO(), QString::fromLatin1(c.letra));
        EXPECT_EQ(w.CodigoRespuesta(), QString::fromLatin1(c.codigo));
        // The query has a row of its own under another METODO, separate from the document's row
        // and from that of the batch sent.
        const qint32 id = FilaLote(QStringLiteral("SiResultLoteDE"));
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        EXPECT_EQ(Valor(QStringLiteral("LOTE"), id).toString(), QStringLiteral("6158012934718267"));
        EXPECT_EQ(int(ui().cajas.size()), c.cajas) << Titulos().join(QLatin1Char('|')).toStdString();
        for (const auto& caja : ui().cajas) {
            EXPECT_EQ(caja.titulo, QStringLiteral("Consultar Lote al SIFEN"));
            EXPECT_TRUE(caja.texto.startsWith(QStringLiteral("     ¡¡¡ Documento Rechazado por el SIFEN !!!")));
        }
        EXPECT_EQ(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")), c.dumps);
        // Shows that the second query goes out exactly once for 0364 and not at all for the other
        // codes.
        EXPECT_EQ(Pedidos(kRutaConsDE).size(), c.consDE.isEmpty() ? 0 : 1);
        const auto p = Pedidos(kRutaConsLote);
        ASSERT_EQ(p.size(), 1);
        EXPECT_TRUE(p[0].Texto().contains(QStringLiteral("<rEnviConsLoteDe xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\"><dId>1") +
                                          QString::number(id) +
                                          QStringLiteral("</dId><dProtConsLote>6158012934718267</dProtConsLote></rEnviConsLoteDe>")));
        // When the document query settled the matter, it is its answer that stays on the record
        // and not the batch answer. Cases left at "L" are not held to this.
        if (QString::fromLatin1(c.codigo) == QLatin1String("0364") && QString::fromLatin1(c.letra) != QLatin1String("L")) {
            EXPECT_EQ(w.XMLDEVUELTO(), c.consDE);
        }
    }
}

// After a 0364 the document query may say found and still carry somebody else's document. The
// identity is compared in three places: the Id of the DE, the Id inside the QR and the issuer's
// dRucEm.
TEST_P(ConsultaLoteSifen, AFoundDocumentOfAnotherCdcOrIssuerIsNotTaken)
{
    // Differs from kCDC in its last digit alone, 9 in place of 4, so a comparison of just the
    // first part would let it through.
    const QString otroCdc = QStringLiteral("01800695631001001000000612021112917595714699");
    struct Caso {
        const char* nombre;
        QString consDE;
        const char* razon;   // empty: ours
    };
    // Each case changes as little as it can. The first foreign case swaps the CDC wherever it
    // stands, the next one just where the QR names it, and the third leaves the CDC alone and
    // changes the issuer, so each reason is reached by its own check.
    const std::vector<Caso> casos = {
        {"ours", Hallado(), ""},
        {"another CDC", Hallado([&](QString t) { return t.replace(kCDC, otroCdc); }), "(Id del DE): se envió"},
        {"its QR names another CDC",
         Hallado([&](QString t) { return t.replace(QStringLiteral(";Id=") + kCDC, QStringLiteral(";Id=") + otroCdc); }),
         "(Id del QR): se envió"},
        {"another issuer",
         Hallado([](QString t) { return t.replace(QStringLiteral("<dRucEm>80069563"), QStringLiteral("<dRucEm>80012345")); }),
         "(dRucEm): se envió"},
        {"found without its document", ConsDE(QStringLiteral("0422")), "no trae el documento consultado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        servidor->Olvidar();
        ClsSIFENWSFE w = Informado();
        Responder(kRutaConsLote, Lote(QStringLiteral("0364")));
        Responder(kRutaConsDE, c.consDE);
        EXPECT_TRUE(SETWS::ConsultarLote(w, QStringLiteral("Cliente S.A."), true));
        const qint32 id = FilaLote(QStringLiteral("SiResultLoteDE"));
        // Read as UTF-8 because the reasons contain accented letters; the one-letter results
        // elsewhere can do with Latin-1.
        const QString razon = QString::fromUtf8(c.razon);
        if (razon.isEmpty()) {
            EXPECT_EQ(w.RESULTADO(), QStringLiteral("A"));
            // The control case: with our own document the approval is taken and its answer is kept
            // on the record.
            EXPECT_EQ(w.XMLDEVUELTO(), c.consDE);
            EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 0);
            EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
            continue;
        }
        // nothing of that document on ours: still waiting, the reason on the row
        EXPECT_EQ(w.RESULTADO(), QStringLiteral("L"));
        EXPECT_NE(w.XMLDEVUELTO(), c.consDE);
        EXPECT_EQ(Letra(id), QStringLiteral("L"));
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        EXPECT_TRUE(Valor(QStringLiteral("DESCRIPCIONERROR"), id).toString().contains(razon));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Error Nº: 91")));
    }
}

// The answer may hold groups of several documents, or several copies of one. The group is chosen
// by CDC, and it decides only if its state is known and single, its copies agree on their results
// and no result repeats its code or message. Otherwise the call returns false.
TEST_P(ConsultaLoteSifen, OnlyThisDocumentsGroupWithOneKnownStateDecides)
{
    // A CDC for another document of the same issuer. Its groups stand alone or before ours, so
    // code that took the first group it met would store the wrong letter.
    const QString otro = QStringLiteral("01800695631001001000000712021112917595714698");
    // a result group of the document given
    auto grupo = [](const QString& cdc, const QString& estados, const QString& resultados) {
        // Fills in the results and leaves the {ESTADO} mark in place, so that the whole state
        // element can then be exchanged for none, one or several of them. This is how the cases
        // with two states are made.
        return Grabacion(QStringLiteral("sifen_conslote_grupo.xml"), {{QStringLiteral("RESULTADOS"), resultados}})
            .replace(kCDC, cdc)
            .replace(QStringLiteral("<ns2:dEstRes>{ESTADO}</ns2:dEstRes>"), estados);
    };
    auto estado = [](const QString& e) { return QStringLiteral("<ns2:dEstRes>") + e + QStringLiteral("</ns2:dEstRes>"); };
    auto lote = [](const QString& grupos, const QString& codigo = QStringLiteral("0362")) {
        return Grabacion(QStringLiteral("sifen_conslote.xml"), {{QStringLiteral("CODIGO"), codigo},
                                                                {QStringLiteral("MENSAJE"), QStringLiteral("Lote concluido")},
                                                                {QStringLiteral("GRUPO"), grupos}});
    };
    const QString aprobado = Resultado(QStringLiteral("0260"), QStringLiteral("Aprobado"));
    const QString rechazo = Resultado(QStringLiteral("1101"), QStringLiteral("Número de timbrado inválido"));
    // The field forma selects the shape that Forma gives the answer before it is served, so the
    // cases also vary in how the XML is written. The fields letra and codigo are checked on the
    // query row, and razon is looked for both on the row and in the box.
    struct Caso {
        const char* nombre;
        int forma;
        QString respuesta;
        bool resultado;
        const char* letra;     // of the query row
        const char* codigo;    // stored on the query row
        const char* razon;     // of the error box; empty: none
    };
    // State names are accepted in either case and with white space around them: " Rechazado "
    // gives "R", and an indented APROBADO CON OBSERVACIÓN gives "O". When the state decides, the
    // row keeps the code of the result, such as 1101. When it does not, the row keeps the batch
    // code 0362, or nothing if the batch code itself has two values.
    const std::vector<Caso> casos = {
        {"another document's approval only", 0, lote(grupo(otro, estado(QStringLiteral("Aprobado")), aprobado)), false, "E",
         "0362", "no trae el resultado del documento"},
        {"another document approved, ours rejected", 1,
         lote(grupo(otro, estado(QStringLiteral("Aprobado")), aprobado) + grupo(kCDC, estado(QStringLiteral("Rechazado")), rechazo)),
         true, "R", "1101", ""},
        {"ours approved after another's rejection", 2,
         lote(grupo(otro, estado(QStringLiteral("Rechazado")), rechazo) + grupo(kCDC, estado(QStringLiteral("aprobado")), aprobado)),
         true, "A", "0260", ""},
        {"ours rejected, spaced", 0, lote(grupo(kCDC, estado(QStringLiteral(" Rechazado ")), rechazo)), true, "R", "1101", ""},
        {"ours observed on an indented line", 1,
         lote(grupo(kCDC, estado(QStringLiteral("\n   APROBADO CON OBSERVACIÓN\n")), aprobado)), true, "O", "0260", ""},
        {"ours pending", 2, lote(grupo(kCDC, estado(QStringLiteral("Pendiente")), aprobado)), false, "E", "0362", "\"Pendiente\""},
        {"ours empty", 0, lote(grupo(kCDC, estado(QString()), aprobado)), false, "E", "0362", "\"\""},
        {"ours NaN", 1, lote(grupo(kCDC, estado(QStringLiteral("NaN")), aprobado)), false, "E", "0362", "\"NaN\""},
        {"ours with two states", 2,
         lote(grupo(kCDC, estado(QStringLiteral("Aprobado")) + estado(QStringLiteral("Rechazado")), aprobado)), false, "E", "0362",
         "más de un estado distinto (dEstRes: \"Aprobado\" y \"Rechazado\")"},
        {"ours twice, approved and rejected", 0,
         lote(grupo(kCDC, estado(QStringLiteral("Aprobado")), aprobado) + grupo(kCDC, estado(QStringLiteral("Rechazado")), rechazo)),
         false, "E", "0362", "más de un estado"},
        // the same state in both copies, other results: no code of one of them
        {"ours twice, rejected for other reasons", 1,
         lote(grupo(kCDC, estado(QStringLiteral("Rechazado")), rechazo) +
              grupo(kCDC, estado(QStringLiteral("Rechazado")), Resultado(QStringLiteral("1102"), QStringLiteral("Otro motivo")))),
         false, "E", "0362", "resultados distintos en sus copias"},
        {"ours twice, rejected, a reason in one copy only", 2,
         lote(grupo(kCDC, estado(QStringLiteral("Rechazado")), QString()) + grupo(kCDC, estado(QStringLiteral("Rechazado")), rechazo)),
         false, "E", "0362", "resultados distintos en sus copias"},
        // a result that gives its code or its message twice names no one result, whatever their values
        {"ours rejected, its message twice", 0,
         lote(grupo(kCDC, estado(QStringLiteral("Rechazado")),
                    QString(rechazo).replace(QStringLiteral("</ns2:dMsgRes>"), QStringLiteral("</ns2:dMsgRes><ns2:dMsgRes>Otro motivo</ns2:dMsgRes>")))),
         false, "E", "0362", "más de una vez en un resultado"},
        {"ours rejected, another message before its own", 1,
         lote(grupo(kCDC, estado(QStringLiteral("Rechazado")),
                    QString(rechazo).replace(QStringLiteral("<ns2:dMsgRes>"), QStringLiteral("<ns2:dMsgRes>Otro motivo</ns2:dMsgRes><ns2:dMsgRes>")))),
         false, "E", "0362", "más de una vez en un resultado"},
        {"ours approved, its code twice alike", 2,
         lote(grupo(kCDC, estado(QStringLiteral("Aprobado")),
                    QString(aprobado).replace(QStringLiteral("</ns2:dCodRes>"), QStringLiteral("</ns2:dCodRes><ns2:dCodRes>0260</ns2:dCodRes>")))),
         false, "E", "0362", "más de una vez en un resultado"},
        {"two batch codes", 1, lote(grupo(kCDC, estado(QStringLiteral("Aprobado")), aprobado), QStringLiteral("0362"))
                                    .replace(QStringLiteral("<ns2:dCodResLot>0362</ns2:dCodResLot>"),
                                             QStringLiteral("<ns2:dCodResLot>0362</ns2:dCodResLot><ns2:dCodResLot>0360</ns2:dCodResLot>")),
         false, "E", "", "valores distintos en /env:Envelope/env:Body/ns2:rResEnviConsLoteDe/ns2:dCodResLot (\"0362\" y \"0360\")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui().cajas.clear();
        ClsSIFENWSFE w = Informado();
        Responder(kRutaConsLote, Forma(c.respuesta, c.forma));
        // With messages turned off the rejections open no box, so a box counted below can come
        // just from an answer that could not be used.
        EXPECT_EQ(SETWS::ConsultarLote(w, QStringLiteral("Cliente S.A."), false), c.resultado);
        const qint32 id = FilaLote(QStringLiteral("SiResultLoteDE"));
        EXPECT_EQ(Letra(id), QString::fromLatin1(c.letra));
        EXPECT_EQ(Valor(QStringLiteral("CODIGORESPUESTA"), id).toString(), QString::fromLatin1(c.codigo));
        const QString razon = QString::fromUtf8(c.razon);
        if (razon.isEmpty()) {
            // When the answer decides, the record and the query row carry the same letter.
            EXPECT_EQ(w.RESULTADO(), QString::fromLatin1(c.letra));
            EXPECT_TRUE(ui().cajas.empty()) << Titulos().join(QLatin1Char('|')).toStdString();
            continue;
        }
        // not an acceptance: the document waits for another query
        EXPECT_EQ(w.RESULTADO(), QStringLiteral("L"));
        EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), 91);
        EXPECT_TRUE(Valor(QStringLiteral("DESCRIPCIONERROR"), id).toString().contains(razon));
        ASSERT_EQ(ui().cajas.size(), 1u);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error al Consultar el Lote al SIFEN"));
        EXPECT_TRUE(ui().cajas[0].texto.contains(razon)) << ui().cajas[0].texto.toStdString();
        // The answer is also dumped to a file named by the query row, so that what the service
        // sent can be examined.
        EXPECT_TRUE(Existe(QStringLiteral("WSSIFENResp") + QString::number(id) + QStringLiteral(".xml")));
    }
}

// A refused batch of 40,000 results opens a box for each of the first ten
// and one more with the number left and the answer's dump file, which holds
// them all; ten results open their ten boxes and nothing else.
TEST_P(ConsultaLoteSifen, ARefusedBatchOfManyResultsShowsTenBoxesAndOneForTheRest)
{
    // One size far beyond the limit and one exactly on it, where an extra box announcing zero
    // messages would be wrong.
    for (const int n : {40000, 10}) {
        SCOPED_TRACE(n);
        ui().cajas.clear();
        servidor->Olvidar();
        ClsSIFENWSFE w = Informado();
        QString resultados;
        // Starting from 100001 keeps all the codes at six digits, up to 140000, so no code is part
        // of another and a search for one in a box cannot match its neighbour.
        for (int i = 1; i <= n; ++i) resultados += Resultado(QString::number(100000 + i), QStringLiteral("R"));
        Responder(kRutaConsLote, Lote(QStringLiteral("0362"), QStringLiteral("Rechazado"), resultados));
        EXPECT_TRUE(SETWS::ConsultarLote(w, QStringLiteral("Cliente S.A."), true));
        EXPECT_EQ(w.RESULTADO(), QStringLiteral("R"));
        // Strictly greater: ten results give 0 here and ten boxes in all, 40000 give 1 and eleven.
        const size_t resto = n > AFIPWS::MaximoCajasPorRespuesta ? 1 : 0;
        ASSERT_EQ(ui().cajas.size(), size_t(AFIPWS::MaximoCajasPorRespuesta) + resto) << Titulos().join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < AFIPWS::MaximoCajasPorRespuesta; ++i) {
            const auto& caja = ui().cajas[size_t(i)];
            EXPECT_EQ(caja.titulo, QStringLiteral("Consultar Lote al SIFEN"));
            // Box 0 must show 100001, box 1 must show 100002 and so on, which fixes the order of
            // the boxes to that of the answer.
            EXPECT_TRUE(caja.texto.contains(QStringLiteral("Código de Error = ") + QString::number(100001 + i)))
                << caja.texto.toStdString();
        }
        if (!resto) continue;
        const QString volcado = QStringLiteral("WSSIFENResp") + QString::number(FilaLote(QStringLiteral("SiResultLoteDE"))) +
                                QStringLiteral(".xml");
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Consultar Lote al SIFEN"));
        // For 40000 results the box says that 39990 are left. The full path is expected, because
        // the user has to find the file.
        EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Hay %1 mensajes más en la respuesta.\r\n\r\nVéalos en el archivo: ")
                                               .arg(n - AFIPWS::MaximoCajasPorRespuesta) +
                                           Carpeta() + volcado);
        QFile f(Carpeta() + volcado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The last code, 140000, is looked for because it would be the first to go missing if the
        // dump were cut short.
        EXPECT_TRUE(f.readAll().contains(QByteArray::number(100000 + n)));
    }
}

// Takes one document from in process to approved to a repeated query, then tries answers that
// cannot be used. An unfinished query row is asked again, and a finished one answers from what is
// stored.
TEST_P(ConsultaLoteSifen, AFinishedQueryIsNotAskedAgainAndBrokenAnswersAreErrors)
{
    ClsSIFENWSFE w = Informado();
    Responder(kRutaConsLote, Lote(QStringLiteral("0361")));
    ASSERT_TRUE(SETWS::ConsultarLote(w, QString(), true));
    // Remembered to show that the next query goes on with this row and does not open another.
    const qint32 id = FilaLote(QStringLiteral("SiResultLoteDE"));
    // a batch still in process: the same row asks again
    Responder(kRutaConsLote, Lote(QStringLiteral("0362"), QStringLiteral("Aprobado")));
    ASSERT_TRUE(SETWS::ConsultarLote(w, QString(), true));
    EXPECT_EQ(FilaLote(QStringLiteral("SiResultLoteDE")), id);
    EXPECT_EQ(w.RESULTADO(), QStringLiteral("A"));
    EXPECT_EQ(Pedidos(kRutaConsLote).size(), 2);
    // approved: nothing asked, the stored answer handed back
    ASSERT_TRUE(SETWS::ConsultarLote(w, QString(), true));
    // The count stays at two, so the third call was answered from the stored row. REPROCESO turns
    // to "S" on both the record and the row to mark it.
    EXPECT_EQ(Pedidos(kRutaConsLote).size(), 2);
    EXPECT_EQ(w.RESULTADO(), QStringLiteral("A"));
    EXPECT_EQ(w.REPROCESO(), QStringLiteral("S"));
    EXPECT_EQ(Valor(QStringLiteral("REPROCESO"), id).toString(), QStringLiteral("S"));

    // no batch code, or a finished batch without the state: the run-time error
    for (const QString& r : {Lote(QString()).remove(QStringLiteral("<ns2:dCodResLot></ns2:dCodResLot>")),
                             Lote(QStringLiteral("0362"))}) {
        ui().cajas.clear();
        // A new document for each answer. The query of w is already finished, so with it the call
        // would return the stored approval and the broken answer would never be asked for.
        ClsSIFENWSFE otro = Informado();
        Responder(kRutaConsLote, r);
        EXPECT_FALSE(SETWS::ConsultarLote(otro, QString(), true));
        EXPECT_EQ(Titulos(), QStringList{QStringLiteral("Error al Consultar el Lote al SIFEN")});
        // Something was received but could not be used, so the document stays open with "L" and
        // the query row alone gets "E".
        EXPECT_EQ(otro.RESULTADO(), QStringLiteral("L"));
        EXPECT_EQ(Letra(FilaLote(QStringLiteral("SiResultLoteDE"))), QStringLiteral("E"));
    }
    // no answer: "E" on both
    ui().cajas.clear();
    ClsSIFENWSFE sin = Informado();
    // The request succeeds at HTTP level with an empty body. Unlike a broken answer, this puts "E"
    // on the document as well.
    servidor->Fijar(kRutaConsLote, ServicioFalso::Respuesta::Texto(200, QString()));
    EXPECT_FALSE(SETWS::ConsultarLote(sin, QString(), true));
    EXPECT_EQ(sin.RESULTADO(), QStringLiteral("E"));
    EXPECT_EQ(Letra(FilaLote(QStringLiteral("SiResultLoteDE"))), QStringLiteral("E"));
}

// ConsultarLoteSinMensajes stops at the batch code. With 0362 it gives "A" even though the
// document inside was rejected, so its letter speaks of the batch and must not be taken for the
// document's result.
TEST_P(ConsultaLoteSifen, WithoutMessagesOnlyTheBatchCodeCounts)
{
    // The letter handed back and the one on the query row differ in one case: 0364 gives "C" to
    // the caller and "A" on the row.
    struct Caso {
        QString respuesta;
        const char* resultado;
        const char* fila;
    };
    const std::vector<Caso> casos = {
        {Lote(QStringLiteral("0360")), "R", "R"},
        {Lote(QStringLiteral("0361")), "T", "T"},
        {Lote(QStringLiteral("0362"), QStringLiteral("Rechazado"), Resultado(QStringLiteral("1305"), QStringLiteral("x"))), "A", "A"},
        {Lote(QStringLiteral("0364")), "C", "A"},
    };
    // One record serves all the cases, since the call does not change it. The answer handed back
    // must be the new one each time, even though the case before the last has already ended with
    // "A".
    ClsSIFENWSFE w = Informado();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado);
        Responder(kRutaConsLote, c.respuesta);
        // Starts at a value other than zero, so the 0 expected below has to be set by the call.
        qint32 numero = -1;
        QString desc, resultado, codigo, mensaje, respuesta;
        EXPECT_TRUE(SETWS::ConsultarLoteSinMensajes(w, true, numero, desc, resultado, codigo, mensaje, respuesta));
        EXPECT_EQ(resultado, QString::fromLatin1(c.resultado));
        EXPECT_EQ(Letra(FilaLote(QStringLiteral("SiResultLoteDE"))), QString::fromLatin1(c.fila));
        EXPECT_EQ(respuesta, c.respuesta);
        EXPECT_EQ(numero, 0);
    }
    EXPECT_TRUE(ui().cajas.empty());
    // Even 0364 does not lead to the document query here, as it does in ConsultarLote.
    EXPECT_EQ(Pedidos(kRutaConsDE).size(), 0);
    // the record passed in is left as it was
    EXPECT_EQ(w.RESULTADO(), QStringLiteral("V"));
}

namespace {

// The form SIFEN refuses a message it cannot read with, as another element
// of the Body before or after the response: with the response there it is
// no refusal of ours.
QStringList ConRechazoAlLado(const QString& respuesta)
{
    // Declares the ns2 prefix on itself, so it can stand outside the response without depending on
    // a declaration made there.
    const QString rechazo = QStringLiteral("<ns2:rRetEnviDe xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\"><ns2:rProtDe>") +
                            TablaSenuelos::ResultadoSifen("0160", "XML mal formado") + QStringLiteral("</ns2:rProtDe></ns2:rRetEnviDe>");
    // Gives two texts, with the refusal as the first and as the last element of the Body, because
    // code that took either end of the Body would be misled by just one of them. Each is made from
    // its own copy of the answer.
    return {QString(respuesta).replace(QStringLiteral("<env:Body>"), QStringLiteral("<env:Body>") + rechazo),
            QString(respuesta).replace(QStringLiteral("</env:Body>"), rechazo + QStringLiteral("</env:Body>"))};
}

} // namespace

// The decoy rows of the batches: the batch received and the document's
// approval in the batch's result read the same beside copies of their
// codes, messages, batch number and the document's group with other values
// (another document's group before ours), and beside a refusal's results.
const TablaSenuelos::Filas kFilasLotes{&Identidad::Op::SifenEnviarLote, &Identidad::Op::SifenConsultarLote};

// Reads the plain 0300 answer and its altered versions through the same function and requires the
// same summary from them all.
TEST_P(LotesSifen, DecoysBesideTheAnswerChangeNothing)
{
    // Describes the answer to the decoy helper: the elements whose values matter, a refusal's
    // result to add, and the element that holds the real response.
    Senuelos::Pedido p;
    p.respuesta = Datos(QStringLiteral("sifen_lote_300.xml"));
    p.hojas = {QStringLiteral("dCodRes"), QStringLiteral("dMsgRes"), QStringLiteral("dProtConsLote")};
    p.agregados = {TablaSenuelos::ResultadoSifen("0160", "XML mal formado")};
    p.nodo = QStringLiteral("rResEnviLoteDe");
    // Queues a new document for every reading. A document whose batch was already received sends
    // nothing, so reusing one would give back the stored batch and the altered answer would never
    // be read.
    auto leer = [&](const QString& respuesta) {
        ClsSIFENWSFE w = Encolado();
        Responder(kRutaLote, respuesta);
        const bool r = SETWS::EnviarLoteDE(w, QStringLiteral("Cliente S.A."), true);
        return Resumen(r, FilaLote()) + QLatin1Char('|') + w.RESULTADO() + QLatin1Char('|') + w.LOTE();
    };
    TablaSenuelos::Comprobar(p, leer);
    // Pins down the plain reading itself. Without it, readings that all failed in the same way
    // would be equal and pass.
    EXPECT_TRUE(leer(p.respuesta).startsWith(QStringLiteral("true|A|0300|")));
    for (const QString& t : ConRechazoAlLado(p.respuesta)) EXPECT_EQ(leer(t), leer(p.respuesta));
}

// The same check for the batch result, where the decoys can also be whole groups of other
// documents.
TEST_P(ConsultaLoteSifen, DecoysBesideTheAnswerChangeNothing)
{
    Senuelos::Pedido p;
    p.respuesta = Lote(QStringLiteral("0362"), QStringLiteral("Aprobado"), Resultado(QStringLiteral("0260"), QStringLiteral("Aprobado")));
    p.hojas = {QStringLiteral("dCodResLot"), QStringLiteral("dMsgResLot"), QStringLiteral("dEstRes"), QStringLiteral("dCodRes"),
               QStringLiteral("dMsgRes")};
    p.agregados = {TablaSenuelos::ResultadoSifen("1305", "Fecha de emisión inválida")};
    p.nodo = QStringLiteral("gResProcLote");
    // Names the repeated element and the field that tells its copies apart, so that groups with
    // another id can be set beside ours.
    p.entrada = QStringLiteral("gResProcLote");
    p.clave = QStringLiteral("id");
    auto leer = [&](const QString& respuesta) {
        // A new document for each reading here too, because a query that ended in an approval is
        // not asked again.
        ClsSIFENWSFE w = Informado();
        Responder(kRutaConsLote, respuesta);
        const bool r = SETWS::ConsultarLote(w, QStringLiteral("Cliente S.A."), true);
        return Resumen(r, FilaLote(QStringLiteral("SiResultLoteDE"))) + QLatin1Char('|') + w.RESULTADO() + QLatin1Char('|') +
               w.CodigoRespuesta();
    };
    TablaSenuelos::Comprobar(p, leer);
    // 0260 is the code of the document's own result. Neither the batch code 0362 nor the decoy's
    // 1305 may take its place.
    EXPECT_TRUE(leer(p.respuesta).startsWith(QStringLiteral("true|A|0260|")));
    for (const QString& t : ConRechazoAlLado(p.respuesta)) EXPECT_EQ(leer(t), leer(p.respuesta));
}

// GoogleTest runs the tests of a TEST_P suite only once the suite is given its parameters. The
// derived fixture is a suite of its own and does not take over those of LotesSifen, so each needs
// its line.
RIVI_MOTORES_SIFEN(LotesSifen);
RIVI_MOTORES_SIFEN(ConsultaLoteSifen);
