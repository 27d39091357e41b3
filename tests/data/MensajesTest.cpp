// Internal messages with their recipients and action notifications, with
// security forced on.
#include "BaseEmpresaPrueba.h"
#include "data/ClsMensajes.h"
#include "data/Recordset.h"
#include "data/RutinasGeneralesMensajes.h"
#include "data/Vb.h"
#include "support/ServidorSmtp.h"

#include <QJsonArray>

using namespace RutinasGenerales;
using Types::ParametrosEmpresa;
// Fixture for the message tests, run once per database engine. Its base brings the open connection
// con_, Filas to read rows back as text, and the collected message boxes. The tests send through
// EnviaMensajeInterno or NotificaAccion and then check the MENSAJES and MESAJESPARA rows.
class Mensajes : public PruebasDatos::BaseEmpresa {};

TEST_P(Mensajes, MensajeInternoConSusDestinatarios)
{
    // A copy for another user, the sender itself and a mail address: one copy is stored.
    EnviaMensajeInterno(QStringLiteral("Aviso"), QStringLiteral("Texto"), QStringLiteral("2"), QStringLiteral("Si"),
                        QStringLiteral("CC:pedro; juan ;x@y.com;PARA:ANA;LARGOMASDE8;CCO:LUIS"));
    const auto m = Filas(QStringLiteral("SELECT ID,ASUNTO,TEXTO,DE,PARA,PRIORIDAD,CUMPLIRTAREA FROM MENSAJES"));
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].mid(1), QStringList({QStringLiteral("Aviso"), QStringLiteral("Texto"), QStringLiteral("JUAN"),
                                        QStringLiteral("ANA;CC:pedro;CCO:LUIS"), QStringLiteral("Alta"), QStringLiteral("Si")}));
    // IDPARA gives the order of storing, which matches the summary: Para, CC, CCO.
    const auto d = Filas(QStringLiteral("SELECT IDMENSAJE,DESTINO,DESTINATARIO,LEIDA FROM MENSAJESPARA ORDER BY IDPARA"));
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0], QStringList({m[0][0], QStringLiteral("Para"), QStringLiteral("ANA"), QStringLiteral("<NULL>")}));
    EXPECT_EQ(d[1], QStringList({m[0][0], QStringLiteral("CC"), QStringLiteral("pedro"), QStringLiteral("<NULL>")}));
    EXPECT_EQ(d[2], QStringList({m[0][0], QStringLiteral("CCO"), QStringLiteral("LUIS"), QStringLiteral("<NULL>")}));

    // Every recipient dropped: nothing written.
    EnviaMensajeInterno(QStringLiteral("Nada"), QStringLiteral("x"), QStringLiteral("3"), QStringLiteral("No"),
                        QStringLiteral("JUAN;a@b.com"));
    // Still the one message from before: the sender and a mail address leave nobody to write to.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ID FROM MENSAJES")).size(), 1);

    // Read back by its key; an update writes date and time and rewrites changed recipients.
    ClsMensajes msg;
    msg.SetConexionActiva(con_);
    ASSERT_TRUE(msg.Leer(m[0][0].toInt()));
    // The recipient arrays start at 0 and follow the stored order, so pedro, the second row, is at
    // 1.
    EXPECT_EQ(msg.DESTINATARIO[1], QStringLiteral("pedro"));
    EXPECT_EQ(msg.PARA(), QStringLiteral("ANA;CC:pedro;CCO:LUIS"));
    // An OLE date is a double: whole days since 30/12/1899 plus the time as a fraction. This one
    // is about 45418.604, as 14:30:15 is 52215 of the day's 86400 seconds.
    const double nueva = Vb::FechaOle(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 15)));
    msg.Fecha = nueva;
    msg.Asunto = QStringLiteral("Aviso 2");
    // section(" ; ", 1) drops the text before the first separator. What remains must be the
    // subject alone, so untouched fields and recipients don't show up as differences.
    EXPECT_EQ(msg.Diferencias().section(QStringLiteral(" ; "), 1), QStringLiteral("ASUNTO = Aviso - Aviso 2"));
    ASSERT_TRUE(msg.Grabar(QStringLiteral("U")));
    ClsMensajes otro;
    otro.SetConexionActiva(con_);
    ASSERT_TRUE(otro.Leer(msg.ID));
    // Compared as date and time, so a time lost on the way to the database would show.
    EXPECT_EQ(Vb::DesdeOleHora(otro.Fecha), QDateTime(QDate(2024, 5, 6), QTime(14, 30, 15)));
    EXPECT_EQ(otro.Asunto, QStringLiteral("Aviso 2"));
    // Three rows, not six: saving unchanged recipients must not add them again.
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM MENSAJESPARA")).size(), 3);

    // Only the recipients changed: they are rewritten, with the summary.
    otro.DESTINATARIO[2].clear();
    // Entry 2, LUIS, was just emptied and MARIA goes in entry 3, which leaves a gap in the middle.
    // Saving must skip the gap and not stop at it, or MARIA would be lost.
    otro.DESTINO[3] = QStringLiteral("CC");
    otro.DESTINATARIO[3] = QStringLiteral("MARIA");
    ASSERT_TRUE(otro.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT DESTINATARIO FROM MENSAJESPARA ORDER BY IDPARA")),
              QList<QStringList>({{QStringLiteral("ANA")}, {QStringLiteral("pedro")}, {QStringLiteral("MARIA")}}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT PARA FROM MENSAJES"))[0][0], QStringLiteral("ANA;CC:pedro;CC:MARIA"));
    // Nothing changed: nothing written.
    ASSERT_TRUE(otro.Grabar(QStringLiteral("U")));

    // Starts as true so that the check below proves Propiedad itself set it to false. PARA() can
    // be called as a method, but is not a property by that name.
    bool ok = true;
    otro.Propiedad(QStringLiteral("PARA"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(otro.ErrorPropiedad, QStringLiteral("La propiedad PARA no existe."));
    EXPECT_TRUE(otro.Existe(msg.ID));
    EXPECT_TRUE(otro.Eliminar(msg.ID));
    EXPECT_FALSE(otro.Existe(msg.ID));
    // Eliminar removes the recipients along with the message, so no rows are left pointing to a
    // deleted ID.
    EXPECT_TRUE(Filas(QStringLiteral("SELECT * FROM MENSAJESPARA")).isEmpty());
}

TEST_P(Mensajes, NotificacionPorMensajeInterno)
{
    // Values are bound, so the blanks that place each letter in FUNCION go in as they are. The
    // lambda returns nothing, as ASSERT_TRUE requires.
    auto fila = [&](const QString& clave, const QString& funcion) {
        QSqlQuery q(con_->ConexionActiva());
        q.prepare(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES (?,?)"));
        q.addBindValue(clave);
        q.addBindValue(funcion);
        ASSERT_TRUE(q.exec());
    };
    // The row ending in seven zeros holds the general setting: after 50 blanks, the "M" at
    // position 51 has notifications sent as internal messages.
    fila(QStringLiteral("SI1710000000"), QString(50, QLatin1Char(' ')) + QStringLiteral("M"));
    // The key is "SI171" plus the action code 1234567. The recipients fill 98 positions, then "S"
    // at 99 asks for the task to be done and "4" at 100 is the priority, seen below as "Si" and
    // "Baja".
    fila(QStringLiteral("SI1711234567"), Vb::Fijo(QStringLiteral("PEDRO;CC:ANA"), 98) + QStringLiteral("S4"));
    ConstantesInicio::TablaOpciones = {{QStringLiteral("1234567"), QStringLiteral("Crédito excedido")}};

    // The action is fully set up by now, so only the security switch can explain that nothing is
    // written.
    SeguridadActiva = false;
    NotificaAccion(QStringLiteral("1234567"), QStringLiteral("Cliente 1"));
    EXPECT_TRUE(Filas(QStringLiteral("SELECT * FROM MENSAJES")).isEmpty());
    SeguridadActiva = true;
    NotificaAccion(QStringLiteral("7654321"), QString());   // not in the catalogue
    EXPECT_TRUE(Filas(QStringLiteral("SELECT * FROM MENSAJES")).isEmpty());

    // If the call tries to end the program, the boxes shown so far go into the test report before
    // it fails, so the cause can be read there.
    try {
        NotificaAccion(QStringLiteral("1234567"), QStringLiteral("Cliente 1"));
    } catch (const Proceso::FinInterceptado&) {
        for (const auto& c : ui().cajas) ADD_FAILURE() << qPrintable(c.titulo) << ": " << qPrintable(c.texto);
        FAIL();
    }
    const auto m = Filas(QStringLiteral("SELECT ASUNTO,TEXTO,PRIORIDAD,CUMPLIRTAREA,PARA FROM MENSAJES"));
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0][0], QStringLiteral("Crédito excedido"));
    // The text holds the current date and time, so only what comes before and after them is
    // compared.
    EXPECT_TRUE(m[0][1].startsWith(QStringLiteral("Cliente 1\r\n\r\nFecha y Hora: ")));
    EXPECT_TRUE(m[0][1].endsWith(QStringLiteral("Código de acción: 1234567\r\nDescripción de la acción: Crédito excedido")));
    EXPECT_EQ(m[0].mid(2), QStringList({QStringLiteral("Baja"), QStringLiteral("Si"), QStringLiteral("PEDRO;CC:ANA")}));
}

TEST_P(Mensajes, NotificacionPorCorreoYMensaje)
{
    Soporte::ServidorSmtp servidor;
    // Must hold before the port is read: the settings below send the mail to this local server.
    ASSERT_TRUE(servidor.Iniciado()) << qPrintable(servidor.Error());
    ParametrosEmpresa.MailServidorSMTP = QStringLiteral("127.0.0.1");
    ParametrosEmpresa.MailPuerto = QString::number(servidor.Puerto());
    ParametrosEmpresa.MailRemitente = QStringLiteral("empresa@empresa.com");
    ParametrosEmpresa.MailUsaSMTP = false;   // notifications go by SMTP whatever the company chose
    // Differs only in case from the third recipient below, which must be recognised as the
    // sender's own address and dropped.
    UsuarioActual.EMail = QStringLiteral("juan@empresa.com");
    QSqlQuery q(con_->ConexionActiva());
    // "A" in position 51, where the other test has "M", sends both mail and internal messages.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI1710000000','")
                       + QString(50, QLatin1Char(' ')) + QStringLiteral("A')")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI1710000001','")
                       + Vb::Fijo(QStringLiteral("ANA;control@otro.com;JUAN@EMPRESA.COM"), 98) + QStringLiteral("N2')")));
    ConstantesInicio::TablaOpciones = {{QStringLiteral("0000001"), QStringLiteral("Egreso del Sistema")}};
    NotificaAccion(QStringLiteral("0000001"), QString());
    // The message goes to the user code; the mail to the address (the sender's own is dropped).
    const auto m = Filas(QStringLiteral("SELECT PARA,PRIORIDAD,CUMPLIRTAREA FROM MENSAJES"));
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0], QStringList({QStringLiteral("ANA"), QStringLiteral("Alta"), QStringLiteral("No")}));
    const auto correos = servidor.Mensajes();
    ASSERT_EQ(correos.size(), 1);
    QStringList para;
    for (const auto& v : correos.first().value(QStringLiteral("para")).toArray()) para << v.toString();
    EXPECT_EQ(para, QStringList({QStringLiteral("control@otro.com")}));
    // The mail leaves from the user's own address, not from the company's MailRemitente set above.
    EXPECT_EQ(correos.first().value(QStringLiteral("de")).toString(), QStringLiteral("juan@empresa.com"));
    EXPECT_TRUE(correos.first().value(QStringLiteral("datos")).toString().contains(QStringLiteral("Subject: Egreso del Sistema")));
}

// Three tests on three engines make nine runs. The names are the ones the fixture receives as its
// parameter.
INSTANTIATE_TEST_SUITE_P(Motores, Mensajes, ::testing::Values("sqlite", "postgresql", "mysql"));
