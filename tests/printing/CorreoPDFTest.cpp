// The saved PDF mailed through the local SMTP server: placeholders, copies,
// attachments, deleting the file, and a failure given up.
#include "BaseImpresion.h"

#include "support/ServidorSmtp.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace RutinasImpresion;
using Types::ParametrosEmpresa;

namespace {
// Turns a JSON array into a string list that EXPECT_EQ can compare in order. A value that is not
// an array gives an empty list.
QStringList Lista(const QJsonValue& v)
{
    QStringList r;
    for (const auto& e : v.toArray()) r << e.toString();
    return r;
}

// Each test opens the database, calls Definir, starts the server and stores its port, and then
// prints through Imprimir.
class CorreoPDF : public BaseImpresion {
protected:
    void SetUp() override
    {
        BaseImpresion::SetUp();
        // The port is missing from these parameters because it is known only once the test's
        // server is running. BaseImpresion restores the whole structure afterwards.
        ParametrosEmpresa.NombreEmpresa = QStringLiteral("La Empresa S.A.");
        ParametrosEmpresa.MailRemitente = QStringLiteral("empresa@empresa.com");
        ParametrosEmpresa.DominioCorreo = QStringLiteral("empresa.com");
        ParametrosEmpresa.MailServidorSMTP = QStringLiteral("127.0.0.1");
        ParametrosEmpresa.MailUsaSMTP = true;
        RutinasGenerales::UsuarioActual.EMail = QStringLiteral("juan@empresa.com");
    }
    // A PDF printer that saves and mails, with its subject and body.
    void Definir()
    {
        // The subject template starts at column 10 of the third printer row, and the body template
        // at column 1 of the fourth.
        ImpresoraWindows(QStringLiteral("F"), QStringLiteral("Facturas por mail"), Impresoras::DispositivoPDFInterno,
                         Texto({{1, QStringLiteral("SSNS0")}, {10, QStringLiteral("Factura #NC# de #RS# (#FN#)")}}),
                         Texto({{1, QStringLiteral("Adjuntamos #DC# #NC# en #PF##FN#. QR: #TQR#")}}));
        GrabaImpresoraLocal(QStringLiteral("F"), QStringLiteral("PDFCarpeta"), QStringLiteral("enviados\\"));
        // These three addresses belong to the printer. They are added to the recipient that the
        // job itself names, which makes four in all.
        GrabaImpresoraLocal(QStringLiteral("F"), QStringLiteral("Para"), QStringLiteral("ventas@empresa.com"));
        GrabaImpresoraLocal(QStringLiteral("F"), QStringLiteral("Con Copia"), QStringLiteral("copia@otro.com"));
        GrabaImpresoraLocal(QStringLiteral("F"), QStringLiteral("Con Copia Oculta"), QStringLiteral("oculta@otro.com"));
        QDir().mkpath(Carpeta() + QStringLiteral("enviados"));
    }
    TrabajoImpresion Imprimir(const QString& nombre, bool borrar)
    {
        // Runs a complete job of one line. The file name, recipient, markers and attachments are
        // set between opening the printer and the heading, and the finished job is returned so
        // that tests can read the expanded subject and body.
        TrabajoImpresion t;
        t.Salida = QStringLiteral("I");
        t.Codigo = QStringLiteral("F ");
        AbreImpresora(t);
        EXPECT_FALSE(t.Cancelado);
        t.ArchivoPDF = nombre;
        t.Destinatarios = QStringLiteral("cliente@cliente.com");
        // By the texts expected below, index 0 fills #DC#, 1 fills #NC#, 4 fills #RS# and 6 fills
        // #TQR#.
        t.Marcadores[0] = QStringLiteral("FACTURA A");
        t.Marcadores[1] = QStringLiteral("00001-00000123");
        t.Marcadores[4] = QStringLiteral("Perez Juan");
        t.Marcadores[6] = QStringLiteral("https://qr/123");
        // The list is untidy on purpose: a leading blank, an empty item and a blank one surround a
        // single real path, and the mail must still carry remito.txt.
        t.Adjuntos = QStringLiteral(" ") + Carpeta() + QStringLiteral("remito.txt ;; ");
        t.BorrarArchivo = borrar;
        EncabezaImpresion(t);
        t.Linea = QStringLiteral("FACTURA A 00001-00000123");
        ImprimeRenglon(t);
        FinImpresion(t);
        return t;
    }
};
} // namespace

TEST_F(CorreoPDF, EnviaElArchivoConMarcadoresCopiasYAdjuntos)
{
    ASSERT_TRUE(AbrirGestion(false));
    Definir();
    // The attachment has to exist before the job runs, because Imprimir names it in every job.
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("remito.txt"), "remito");
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());

    const TrabajoImpresion t = Imprimir(QStringLiteral("FA-00001-00000123"), false);
    EXPECT_FALSE(t.Cancelado);
    const QString pdf = Carpeta() + QStringLiteral("enviados\\FA-00001-00000123.pdf");
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("enviados/FA-00001-00000123.pdf")));
    // #FN# is left as it stands in the subject, whereas the body replaces it. There #PF##FN#
    // becomes the folder followed by the file name, with the backslash of the setting kept.
    EXPECT_EQ(t.AsuntoMail, QStringLiteral("Factura 00001-00000123 de Perez Juan (#FN#)"));
    EXPECT_EQ(t.TextoMail, QStringLiteral("Adjuntamos FACTURA A 00001-00000123 en ") + Carpeta()
                               + QStringLiteral("enviados\\FA-00001-00000123.pdf. QR: https://qr/123"));
    const auto msgs = servidor.Mensajes();
    ASSERT_EQ(msgs.size(), 1);
    // The order is part of the check: the job's recipient, then the printer's Para, copy and blind
    // copy.
    EXPECT_EQ(Lista(msgs[0].value(QStringLiteral("para"))),
              (QStringList{QStringLiteral("cliente@cliente.com"), QStringLiteral("ventas@empresa.com"),
                           QStringLiteral("copia@otro.com"), QStringLiteral("oculta@otro.com")}));
    const QString datos = msgs[0].value(QStringLiteral("datos")).toString();
    EXPECT_TRUE(datos.contains(QStringLiteral("Cc: <copia@otro.com>")));
    // The blind copy is among the recipients given to the server, yet its address must not appear
    // in the message that the others receive.
    EXPECT_FALSE(datos.contains(QStringLiteral("oculta@otro.com")));
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"FA-00001-00000123.pdf\"")));
    EXPECT_TRUE(datos.contains(QStringLiteral("filename=\"remito.txt\"")));
    (void)pdf;
}

TEST_F(CorreoPDF, BorraElArchivoEnviadoYFallaAbandonada)
{
    ASSERT_TRUE(AbrirGestion(false));
    Definir();
    Soporte::EscribirBytes(Carpeta() + QStringLiteral("remito.txt"), "remito");
    Soporte::ServidorSmtp servidor;
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());
    TrabajoImpresion t = Imprimir(QStringLiteral("borrar"), true);
    EXPECT_FALSE(t.Cancelado);
    EXPECT_EQ(servidor.Mensajes().size(), 1);
    // The job asked for deletion, so the PDF must be gone once the server has taken the message.
    EXPECT_FALSE(QFileInfo::exists(Carpeta() + QStringLiteral("enviados/borrar.pdf")));

    // No server: the retry question, answered No, cancels; the file stays.
    ParametrosEmpresa.MailPuerto = QStringLiteral("1");
    // Earlier boxes are dropped so that the size check counts this failure alone. A single box
    // also shows that No ends the attempts.
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbNo};
    t = Imprimir(QStringLiteral("sin-servidor"), true);
    EXPECT_TRUE(t.Cancelado);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Envío del Comprobante por correo"));
    EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral("\r\n\r\nDesea Reintentar ?")));
    // Deletion was requested here too, so this shows that it depends on the mail having been sent.
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + QStringLiteral("enviados/sin-servidor.pdf")));
}
