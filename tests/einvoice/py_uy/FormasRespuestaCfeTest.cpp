// The providers' answers in the shapes a peer may give them: the recorded
// answer with its envelope, its operation answer, its data contracts, its
// return structure or its CFE under other prefixes or a default namespace.
// Each shape, through the real client against the fake service, must give
// what the recorded answer gives: issuing, the queries and the reprocess
// check, for UCFE and for GFE.
#include "BaseCfe.h"
#include "FormasCfe.h"

#include "einvoice/py_uy/DGIWS.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace DGIWS;
using PruebaCfe::Motor;
using PruebaCfe::Xml;
using namespace FormasCfe;

namespace {

// Applies the shape to the whole answer in one pass, as a UCFE answer is plain nested XML here.
// Gfe needs three separate shapes because its return structure travels escaped inside the
// envelope.
QString Ucfe(const Forma& forma, const QString& error, const QString& codigo, const QString& mensaje = QString())
{
    return forma(PruebaCfe::AceptacionUCFE(error, codigo, mensaje));
}

// The number passed here comes back as the Cai that the GFE test expects of an accepted issue; the
// UCFE recording gives 90260000001 instead.
Valores DatosFactura() { return PruebaCfe::DatosFactura(QStringLiteral("90260000002")); }

} // namespace

// Each helper turns one exchange into a list of strings, so a test can join a whole run into one
// text and compare it with the run on the recorded answer. Anything that varies between runs, such
// as the row ID, has to stay out of these lists.
class FormasRespuestaCfe : public PruebaCfe::ConImagenes {
protected:
    // What a run shows: every box, then the facts the caller noted.
    QStringList Cajas()
    {
        QStringList r;
        for (const auto& c : ui().cajas) r << c.titulo + QStringLiteral(": ") + c.texto;
        // Emptied after reading, so a box is noted once, under the step that showed it.
        ui().cajas.clear();
        return r;
    }
    // Issues the voucher against the answer and notes what the record and
    // the request row hold after it.
    QStringList Emitir(const QString& operacion, const QString& respuesta)
    {
        EXPECT_TRUE(Apartar());
        servidor->Olvidar();
        servidor->Fijar(operacion, Xml(respuesta));
        ClsCtacliWSFE r = Voucher();
        QStringList h;
        // Relies on << evaluating its operands from left to right, as C++17 guarantees:
        // SolicitarCFE has to finish before the fields of r are read.
        h << QString::number(SolicitarCFE(r)) << r.NROREAL << r.Cai << r.EstadoFisco << r.CODIGOSEGURIDAD
          << QString::number(r.VTOCAI);
        // Takes the newest row as the one this issue wrote, so nothing else may add a row to
        // UCFEWS in between.
        const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt();
        for (const char* columna : {"RESULTADO", "CODIGORESPUESTA", "ESTADO", "MENSAJERESPUESTA", "CODIGOERROR", "COMPROBANTE", "CAE"})
            h << QString::fromLatin1(columna) + QLatin1Char('=') + Fila(QString::fromLatin1(columna), id).toString().trimmed();
        // the stored answer keeps neither the image nor the certificate
        const QString devuelto = Fila(QStringLiteral("XMLDEVUELTO1"), id).toString();
        h << QString::number(devuelto.contains(QStringLiteral("Qk0eAAAA"))) << QString::number(devuelto.contains(QStringLiteral("MIIDdzCC")));
        // Boxes go first: an issue that shows none has its return value at index 0, which the
        // checks on the start of the recorded run depend on.
        return Cajas() + h;
    }
    // A query of voucher 7, e-Factura, against the answer.
    QStringList Consultas(const QString& respuesta)
    {
        Fijar(respuesta);
        QStringList h;
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        h << QString::number(ConsultarCFE(7, r));
        // A starting value that shows up in the transcript if the query leaves estado untouched.
        qint16 estado = 99;
        QString texto;
        h << QString::number(ConsultarCFEDGI(7, QStringLiteral("111"), estado, texto)) << QString::number(estado) << texto;
        return Cajas() + h;
    }
    // The reprocess check of voucher 7, its request holding the CFE given.
    QStringList Reproceso(const QString& respuesta, const QString& cfeEnviado)
    {
        Fijar(respuesta);
        ClsCtacliWSFE r = Factura();
        r.CodigoAFIP = QStringLiteral("111");
        // CDATA lets the CFE keep its own markup unescaped inside the request text.
        r.XMLEnviado = QStringLiteral("<web:CfeXmlOTexto><![CDATA[") + cfeEnviado + QStringLiteral("]]></web:CfeXmlOTexto>");
        QString devuelta;
        qint16 estado = 0;
        // Called in its own statement, before Cajas() collects: the operands of + below have no
        // fixed order, so a call placed there could lose its boxes.
        const qint16 resultado = ConsultarCFEReproceso(7, r, devuelta, estado);
        return Cajas() + QStringList{QString::number(resultado), QString::number(estado), QString::number(devuelta.isEmpty())};
    }
    // The answer to every operation of the provider.
    void Fijar(const QString& respuesta)
    {
        // Registers the answer under the UCFE operation and both GFE ones, so the queries and the
        // reprocess check work with either provider.
        for (const char* operacion : {"Invoke", "GRABAR", "CONSULTARCFE"}) servidor->Fijar(QLatin1String(operacion), Xml(respuesta));
    }
};

TEST_P(FormasRespuestaCfe, UcfeAnswersInEveryShapeReadAsTheRecordedOne)
{
    const QString cfe = PruebaCfe::CfeGFE(DatosFactura());
    auto observar = [&](const Forma& f) {
        QStringList h;
        h << Emitir(QStringLiteral("Invoke"), Ucfe(f, QStringLiteral("0"), QStringLiteral("00")));
        h << Emitir(QStringLiteral("Invoke"), Ucfe(f, QStringLiteral("0"), QStringLiteral("11")));
        h << Emitir(QStringLiteral("Invoke"), Ucfe(f, QStringLiteral("0"), QStringLiteral("05"), QStringLiteral("Rechazado por la DGI")));
        // Error 1 comes with response code 00, so a reader that missed the error field in some
        // shape would see the code of an acceptance.
        h << Emitir(QStringLiteral("Invoke"), Ucfe(f, QStringLiteral("1"), QStringLiteral("00"), QStringLiteral("Firma no valida")));
        h << Consultas(Ucfe(f, QStringLiteral("0"), QStringLiteral("11")));
        h << Consultas(Ucfe(f, QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("CFE rechazado")));
        h << Consultas(Ucfe(f, QStringLiteral("7"), QStringLiteral("00"), QStringLiteral("Uuid desconocido")));
        h << Reproceso(Ucfe(f, QStringLiteral("0"), QStringLiteral("00")), cfe);
        h << Reproceso(Ucfe(f, QStringLiteral("0"), QStringLiteral("05")), cfe);
        QString respuesta;
        Fijar((Ucfe(f, QStringLiteral("0"), QStringLiteral("03"), QStringLiteral("Sin rango"))));
        // The text in respuesta is not noted; what the client says of this answer reaches the
        // transcript through the Cajas() at the end of the lambda.
        h << QString::number(ConsultarProximoNumero(QStringLiteral("111"), respuesta, true));
        Fijar((Ucfe(f, QStringLiteral("5"), QStringLiteral("00"), QStringLiteral("Servicio detenido"))));
        h << QString::number(EcoUCFE(respuesta, true));
        Fijar((Ucfe(f, QStringLiteral("0"), QStringLiteral("00"))));
        h << QString::number(EcoUCFE(respuesta, true));
        return h + Cajas();
    };
    // The recorded shape has to stay first in FormasUcfe(), since front() is the reference here
    // and in the loop.
    const QStringList grabada = observar(FormasUcfe().front().second);
    // the recording itself is read: accepted, then rejected, in error, queried
    ASSERT_GE(grabada.size(), 17);
    // Matching from index 0 also shows that the accepted issue raised no box.
    EXPECT_EQ(grabada.mid(0, 3), (QStringList{QStringLiteral("1"), QStringLiteral("0001A0000123"), QStringLiteral("90260000001")}));
    // The answer carried code 01; the box shows it as the number 1.
    EXPECT_TRUE(grabada.join(QLatin1Char('\n')).contains(QStringLiteral("Código de Respuesta = 1\r\nMensaje = CFE rechazado")));
    EXPECT_TRUE(grabada.join(QLatin1Char('\n')).contains(QStringLiteral("Código de Error = 3\r\nMensaje = Sin rango")));
    for (const auto& [que, forma] : FormasUcfe()) {
        const QString muestra = Ucfe(forma, QStringLiteral("0"), QStringLiteral("00"));
        // Comparing with a std::string compares the characters; two const char* would compare
        // addresses.
        if (que != std::string("recorded")) {
            // A shape whose replacements matched nothing would equal the recording and pass
            // without testing anything.
            EXPECT_NE(muestra, Ucfe(FormasUcfe().front().second, QStringLiteral("0"), QStringLiteral("00"))) << que;
        }
        EXPECT_EQ(observar(forma).join(QLatin1Char('\n')).toStdString(), grabada.join(QLatin1Char('\n')).toStdString())
            << que << "\n" << muestra.toStdString();
    }
}

TEST_P(FormasRespuestaCfe, GfeAnswersInEveryShapeReadAsTheRecordedOne)
{
    auto& p = Types::ParametrosEmpresa;
    p.WSProveedor = QStringLiteral("GFE");
    p.WSDelegarEnvioPDF = QStringLiteral("S");
    const QString pdf = imagenes + QStringLiteral("gfe-123.pdf");
    Valores distinta = DatosFactura();
    // Differs from the CFE sent in the emission date alone, so the second reprocess check has just
    // that to report.
    distinta[QStringLiteral("EMISION")] = QStringLiteral("2026-12-13");
    const QString cfe = PruebaCfe::CfeGFE(DatosFactura());
    auto observar = [&](const FormaGfe& f) {
        QStringList h;
        // GFE leaves the PDF in the folder the request named
        Soporte::EscribirBytes(pdf, "%PDF-1.4\n%%EOF\n");
        // ProximoCodigo() is evaluated before Emitir starts, so the answer names the code of the
        // voucher about to be issued. The queries keep the default T01-7, matching voucher 7.
        h << Emitir(QStringLiteral("GRABAR"), Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("1"), QString(), DatosFactura(), pdf,
                                                     QString(), ProximoCodigo()));
        h << QString::number(QFile::exists(pdf));
        // With no CFE values, Gfe leaves the CFE empty in the return, as suits a rejection.
        h << Emitir(QStringLiteral("GRABAR"), Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("2"), QString(), {}, QString(),
                                                  QStringLiteral("RUT receptor invalido"), ProximoCodigo()));
        // The state is passed as markup and filled in before the return's shape is applied, so the
        // r: shape prefixes this tag too. The next query spells the tag Estado.
        h << Consultas(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>")));
        h << Consultas(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<Estado>11</Estado>")));
        h << Consultas(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("4"), QString(), {}, QString(),
                           QStringLiteral("Empresa inexistente")));
        h << Reproceso(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), DatosFactura()), cfe);
        h << Reproceso(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), distinta), cfe);
        return h;
    };
    const QStringList grabada = observar(FormasGfe().front());
    // An issue yields 6 values, 7 columns and 2 flags, 15 entries before any box. The XyZ789
    // expected below is the first six characters of the hash Gfe fills in, XyZ789restodelhash.
    ASSERT_GE(grabada.size(), 15);
    // the recording itself is read: accepted with its CAE, hash and PDF
    EXPECT_EQ(grabada.mid(0, 5), (QStringList{QStringLiteral("1"), QStringLiteral("0001A0000123"), QStringLiteral("90260000002"),
                                              QStringLiteral("03"), QStringLiteral("XyZ789")}));
    const QString todo = grabada.join(QLatin1Char('\n'));
    EXPECT_TRUE(todo.contains(QStringLiteral("Código de Respuesta = 7\r\nMensaje = Aceptado por la DGI"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("La fecha de emisión del comprobante informado no coincide"))) << todo.toStdString();
    for (const FormaGfe& f : FormasGfe()) {
        // The sample holds both a state and a CFE, so a shape that changes just the return or the
        // CFE still differs from the recording.
        const QString muestra = Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), DatosFactura());
        if (f.que != std::string("recorded")) {
            EXPECT_NE(muestra, Gfe(FormasGfe().front(), QStringLiteral("GRABAR"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"),
                                   DatosFactura()))
                << f.que;
        }
        EXPECT_EQ(observar(f).join(QLatin1Char('\n')).toStdString(), todo.toStdString()) << f.que << "\n" << muestra.toStdString();
    }
}

// Both tests run once per engine, six runs in all, because Emitir reads the request row back from
// the database.
INSTANTIATE_TEST_SUITE_P(Motores, FormasRespuestaCfe, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         PruebaCfe::NombreMotor);
