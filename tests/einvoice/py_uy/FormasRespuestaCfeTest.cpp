// The providers' answers in the shapes a peer may give them: the recorded
// answer with its envelope, its operation answer, its data contracts, its
// return structure or its CFE under other prefixes or a default namespace.
// Each shape, through the real client against the fake service, must give
// what the recorded answer gives: issuing, the queries and the reprocess
// check, for UCFE and for GFE.
#include "BaseCfe.h"

#include "einvoice/py_uy/DGIWS.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace DGIWS;
using PruebaCfe::Motor;
using PruebaCfe::Xml;

namespace {

using Valores = QMap<QString, QString>;
using Forma = std::function<QString(const QString&)>;

const QString kContratos = QStringLiteral("http://schemas.datacontract.org/2004/07/Uruware.Ucfe.Inbox.WebService");

// The prefix viejo renamed nuevo: on its tags and its declaration.
QString Renombrar(QString t, const QString& viejo, const QString& nuevo)
{
    return t.replace(QLatin1Char('<') + viejo + QLatin1Char(':'), QLatin1Char('<') + nuevo + QLatin1Char(':'))
        .replace(QStringLiteral("</") + viejo + QLatin1Char(':'), QStringLiteral("</") + nuevo + QLatin1Char(':'))
        .replace(QStringLiteral("xmlns:") + viejo + QLatin1Char('='), QStringLiteral("xmlns:") + nuevo + QLatin1Char('='));
}

// Every element written without a prefix (of the names given, or all) put
// under the prefix p.
QString Prefijar(const QString& t, const QString& p, const QString& nombres = QStringLiteral("[A-Za-z_][\\w.]*"))
{
    QString r = t;
    return r.replace(QRegularExpression(QStringLiteral("<(/?)(") + nombres + QStringLiteral(")(?=[\\s/>])")),
                     QStringLiteral("<\\1") + p + QStringLiteral(":\\2"));
}

// The UCFE answer shapes: the recording, then the same answer as other
// peers write it.
const std::vector<std::pair<const char*, Forma>>& FormasUcfe()
{
    static const std::vector<std::pair<const char*, Forma>> f = {
        {"recorded", [](const QString& t) { return t; }},
        {"soap: envelope, b: data contracts",
         [](const QString& t) { return Renombrar(Renombrar(t, QStringLiteral("s"), QStringLiteral("soap")), QStringLiteral("a"), QStringLiteral("b")); }},
        {"SOAP-ENV: envelope, data contracts in a default namespace",
         [](const QString& t) {
             QString r = Renombrar(t, QStringLiteral("s"), QStringLiteral("SOAP-ENV"));
             r.replace(QRegularExpression(QStringLiteral("<a:(\\w+)>")), QStringLiteral("<\\1 xmlns=\"") + kContratos + QStringLiteral("\">"));
             return r.replace(QStringLiteral("</a:"), QStringLiteral("</"));
         }},
        {"every element prefixed",
         [](const QString& t) {
             QString r = Renombrar(Renombrar(t, QStringLiteral("s"), QStringLiteral("env")), QStringLiteral("a"), QStringLiteral("dc"));
             r.replace(QStringLiteral("<InvokeResponse xmlns="), QStringLiteral("<InvokeResponse xmlns:w="));
             r = Prefijar(r, QStringLiteral("w"), QStringLiteral("InvokeResponse|InvokeResult"));
             return Prefijar(r, QStringLiteral("dc"));
         }},
    };
    return f;
}

// A GFE answer shape: the envelope and operation answer, the return
// structure (before it is escaped) and the CFE inside it.
struct FormaGfe {
    const char* que;
    Forma sobre, retorno, cfe;
};

const std::vector<FormaGfe>& FormasGfe()
{
    const Forma igual = [](const QString& t) { return t; };
    static const std::vector<FormaGfe> f = {
        {"recorded", igual, igual, igual},
        {"soap: envelope, g: operation answer",
         [](const QString& t) {
             QString r = Renombrar(t, QStringLiteral("SOAP-ENV"), QStringLiteral("soap"));
             r.replace(QStringLiteral("xmlns=\"GFE_Client\""), QStringLiteral("xmlns:g=\"GFE_Client\""));
             return Prefijar(r, QStringLiteral("g"));
         },
         igual, igual},
        {"s: envelope, return in a default namespace, ns0: CFE",
         [](const QString& t) { return Renombrar(t, QStringLiteral("SOAP-ENV"), QStringLiteral("s")); },
         [](const QString& t) {
             QString r = t;
             return r.replace(QStringLiteral("<XMLRetorno>"), QStringLiteral("<XMLRetorno xmlns=\"GFE_Client\">"));
         },
         [](const QString& t) {
             QString r = Prefijar(t, QStringLiteral("ns0"));
             return r.replace(QStringLiteral("xmlns=\"http://cfe.dgi.gub.uy\""), QStringLiteral("xmlns:ns0=\"http://cfe.dgi.gub.uy\""));
         }},
        {"r: return structure",
         igual,
         [](const QString& t) {
             QString r = Prefijar(t, QStringLiteral("r"));
             return r.replace(QStringLiteral("<r:XMLRetorno>"), QStringLiteral("<r:XMLRetorno xmlns:r=\"GFE_Client\">"));
         },
         igual},
    };
    return f;
}

QString Ucfe(const Forma& forma, const QString& error, const QString& codigo, const QString& mensaje = QString())
{
    return forma(PruebaCfe::AceptacionUCFE(error, codigo, mensaje));
}

Valores DatosFactura() { return PruebaCfe::DatosFactura(QStringLiteral("90260000002")); }

// A GFE answer in a shape: the return structure filled, its CFE in the
// shape too, escaped inside the operation's answer.
QString Gfe(const FormaGfe& forma, const QString& operacion, const QString& resultado, const QString& estado,
            const Valores& cfe = {}, const QString& pdf = QString(), const QString& descripcion = QString())
{
    QString retorno = forma.retorno(PruebaCfe::Llenar(PruebaCfe::Grabacion(QStringLiteral("gfe_retorno.xml")),
                                                      {{QStringLiteral("RESULTADO"), resultado},
                                                       {QStringLiteral("DESCRIPCION"), descripcion},
                                                       {QStringLiteral("DOCUMENTO"), QStringLiteral("T01-7")},
                                                       {QStringLiteral("ESTADO"), estado},
                                                       {QStringLiteral("CFE"), QStringLiteral("@CFE@")},
                                                       {QStringLiteral("HASH"), QStringLiteral("XyZ789restodelhash")},
                                                       {QStringLiteral("PDF"), pdf}}))
                          .trimmed();
    retorno.replace(QStringLiteral("@CFE@"), cfe.isEmpty() ? QString() : forma.cfe(PruebaCfe::CfeGFE(cfe)));
    retorno.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return forma.sobre(PruebaCfe::Llenar(PruebaCfe::Grabacion(QStringLiteral("gfe_respuesta.xml")),
                                         {{QStringLiteral("OPERACION"), operacion}, {QStringLiteral("RETORNO"), retorno}}));
}

} // namespace

class FormasRespuestaCfe : public PruebaCfe::ConImagenes {
protected:
    // What a run shows: every box, then the facts the caller noted.
    QStringList Cajas()
    {
        QStringList r;
        for (const auto& c : ui().cajas) r << c.titulo + QStringLiteral(": ") + c.texto;
        ui().cajas.clear();
        return r;
    }
    // Issues the voucher against the answer and notes what the record and
    // the request row hold after it.
    QStringList Emitir(const QString& operacion, const QString& respuesta)
    {
        EXPECT_TRUE(base.Sql(QStringLiteral("DELETE FROM UCFEWS")));
        servidor->Olvidar();
        servidor->Fijar(operacion, Xml(respuesta));
        ClsCtacliWSFE r = Voucher();
        QStringList h;
        h << QString::number(SolicitarCFE(r)) << r.NROREAL << r.Cai << r.EstadoFisco << r.CODIGOSEGURIDAD
          << QString::number(r.VTOCAI);
        const qint32 id = base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt();
        for (const char* columna : {"RESULTADO", "CODIGORESPUESTA", "ESTADO", "MENSAJERESPUESTA", "CODIGOERROR", "COMPROBANTE", "CAE"})
            h << QString::fromLatin1(columna) + QLatin1Char('=') + Fila(QString::fromLatin1(columna), id).toString().trimmed();
        // the stored answer keeps neither the image nor the certificate
        const QString devuelto = Fila(QStringLiteral("XMLDEVUELTO1"), id).toString();
        h << QString::number(devuelto.contains(QStringLiteral("Qk0eAAAA"))) << QString::number(devuelto.contains(QStringLiteral("MIIDdzCC")));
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
        r.XMLEnviado = QStringLiteral("<web:CfeXmlOTexto><![CDATA[") + cfeEnviado + QStringLiteral("]]></web:CfeXmlOTexto>");
        QString devuelta;
        qint16 estado = 0;
        const qint16 resultado = ConsultarCFEReproceso(7, r, devuelta, estado);
        return Cajas() + QStringList{QString::number(resultado), QString::number(estado), QString::number(devuelta.isEmpty())};
    }
    // The answer to every operation of the provider.
    void Fijar(const QString& respuesta)
    {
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
        h << Emitir(QStringLiteral("Invoke"), Ucfe(f, QStringLiteral("1"), QStringLiteral("00"), QStringLiteral("Firma no valida")));
        h << Consultas(Ucfe(f, QStringLiteral("0"), QStringLiteral("11")));
        h << Consultas(Ucfe(f, QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("CFE rechazado")));
        h << Consultas(Ucfe(f, QStringLiteral("7"), QStringLiteral("00"), QStringLiteral("Uuid desconocido")));
        h << Reproceso(Ucfe(f, QStringLiteral("0"), QStringLiteral("00")), cfe);
        h << Reproceso(Ucfe(f, QStringLiteral("0"), QStringLiteral("05")), cfe);
        QString respuesta;
        Fijar((Ucfe(f, QStringLiteral("0"), QStringLiteral("03"), QStringLiteral("Sin rango"))));
        h << QString::number(ConsultarProximoNumero(QStringLiteral("111"), respuesta, true));
        Fijar((Ucfe(f, QStringLiteral("5"), QStringLiteral("00"), QStringLiteral("Servicio detenido"))));
        h << QString::number(EcoUCFE(respuesta, true));
        Fijar((Ucfe(f, QStringLiteral("0"), QStringLiteral("00"))));
        h << QString::number(EcoUCFE(respuesta, true));
        return h + Cajas();
    };
    const QStringList grabada = observar(FormasUcfe().front().second);
    // the recording itself is read: accepted, then rejected, in error, queried
    ASSERT_GE(grabada.size(), 17);
    EXPECT_EQ(grabada.mid(0, 3), (QStringList{QStringLiteral("1"), QStringLiteral("0001A0000123"), QStringLiteral("90260000001")}));
    EXPECT_TRUE(grabada.join(QLatin1Char('\n')).contains(QStringLiteral("Código de Respuesta = 1\r\nMensaje = CFE rechazado")));
    EXPECT_TRUE(grabada.join(QLatin1Char('\n')).contains(QStringLiteral("Código de Error = 3\r\nMensaje = Sin rango")));
    for (const auto& [que, forma] : FormasUcfe()) {
        const QString muestra = Ucfe(forma, QStringLiteral("0"), QStringLiteral("00"));
        if (que != std::string("recorded")) {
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
    distinta[QStringLiteral("EMISION")] = QStringLiteral("2026-12-13");
    const QString cfe = PruebaCfe::CfeGFE(DatosFactura());
    auto observar = [&](const FormaGfe& f) {
        QStringList h;
        // GFE leaves the PDF in the folder the request named
        Soporte::EscribirBytes(pdf, "%PDF-1.4\n%%EOF\n");
        h << Emitir(QStringLiteral("GRABAR"), Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("1"), QString(), DatosFactura(), pdf));
        h << QString::number(QFile::exists(pdf));
        h << Emitir(QStringLiteral("GRABAR"), Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("2"), QString(), {}, QString(),
                                                  QStringLiteral("RUT receptor invalido")));
        h << Consultas(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>")));
        h << Consultas(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<Estado>11</Estado>")));
        h << Consultas(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("4"), QString(), {}, QString(),
                           QStringLiteral("Empresa inexistente")));
        h << Reproceso(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), DatosFactura()), cfe);
        h << Reproceso(Gfe(f, QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), distinta), cfe);
        return h;
    };
    const QStringList grabada = observar(FormasGfe().front());
    ASSERT_GE(grabada.size(), 15);
    // the recording itself is read: accepted with its CAE, hash and PDF
    EXPECT_EQ(grabada.mid(0, 5), (QStringList{QStringLiteral("1"), QStringLiteral("0001A0000123"), QStringLiteral("90260000002"),
                                              QStringLiteral("03"), QStringLiteral("XyZ789")}));
    const QString todo = grabada.join(QLatin1Char('\n'));
    EXPECT_TRUE(todo.contains(QStringLiteral("Código de Respuesta = 7\r\nMensaje = Aceptado por la DGI"))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("La fecha de emisión del comprobante informado no coincide"))) << todo.toStdString();
    for (const FormaGfe& f : FormasGfe()) {
        const QString muestra = Gfe(f, QStringLiteral("GRABAR"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), DatosFactura());
        if (f.que != std::string("recorded")) {
            EXPECT_NE(muestra, Gfe(FormasGfe().front(), QStringLiteral("GRABAR"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"),
                                   DatosFactura()))
                << f.que;
        }
        EXPECT_EQ(observar(f).join(QLatin1Char('\n')).toStdString(), todo.toStdString()) << f.que << "\n" << muestra.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, FormasRespuestaCfe, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         PruebaCfe::NombreMotor);
