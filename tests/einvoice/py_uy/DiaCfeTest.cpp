// A firm's day of sales through UCFE and through GFE, on one database whose
// rows all stay: an acceptance, a rejection at the sign-and-send and the
// next sale of the type, a lost answer whose query says rejected and the
// next sale, a lost answer and its retry. Provider-numbered, system-numbered
// and contingency vouchers run in turn on the same store. What the provider
// received (document code, receiver, total) and the rows stored say whose
// CFE went out under which code.
#include "BaseCfe.h"

#include "data/BloqueoNombrado.h"
#include "einvoice/py_uy/ClsUcfews.h"
#include "einvoice/py_uy/DGIWS.h"
#include "support/Relevo.h"

#include <functional>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <optional>

using namespace DGIWS;
using PruebaCfe::Motor;
using PruebaCfe::Xml;

namespace {

using Valores = QMap<QString, QString>;

// How the vouchers of a run are numbered.
struct Numeracion {
    const char* que;
    const char* delegar; // WSDelegarNumeraciones
    const char* fiscal;  // "C": contingency
    const char* tipo;    // the CFE type it gives
    bool propio;         // the voucher carries its number
};
const Numeracion kNumeraciones[] = {
    {"provider-numbered", "S", "E", "111", false},
    {"system-numbered", "N", "E", "111", true},
    {"contingency", "S", "C", "211", true},
};

// One sale of the day: customer, RUT, net amount and the number the system
// gives it (used when the voucher carries its own).
struct Venta {
    int cliente;
    const char* rut;
    double neto;
    int numero;
    const char* articulo = nullptr; // null: the fixture's
    int dias = 0;                   // days after the fixture's date
    double Total() const { return neto * 122 / 100; }
    QString Importe() const { return QString::number(Total()); }
};

QString Uno(const QString& texto, const QString& patron)
{
    return QRegularExpression(patron).match(texto).captured(1);
}

// The voucher of sale v numbered as n: the fixture's e-Factura with v's
// customer, receiver and amounts.
ClsCtacliWSFE VoucherDe(ClsCtacliWSFE c, const Venta& v, const Numeracion& n)
{
    c.NROREALCLI = QStringLiteral("C%1").arg(v.cliente, 3, 10, QLatin1Char('0'));
    c.CUIT = QLatin1String(v.rut);
    c.FISCAL = QLatin1String(n.fiscal);
    if (n.propio) c.NROREAL = QStringLiteral("0001A%1").arg(v.numero, 7, 10, QLatin1Char('0'));
    c.IVABaseImp.Fijar(0, v.neto);
    c.IVAImporte.Fijar(0, v.neto * 22 / 100);
    c.ITPRECIO.Fijar(0, v.neto);
    c.ITIMPORTE.Fijar(0, v.neto);
    c.TOTALML = v.Total();
    if (v.articulo) {
        c.ITCODIGO.Fijar(0, QLatin1String(v.articulo));
        c.ITDESCRIPCION.Fijar(0, QStringLiteral("Artículo ") + QLatin1String(v.articulo));
    }
    c.FecEmision += v.dias;
    c.FECVENC += v.dias;
    return c;
}

} // namespace

class DiaCfe : public PruebaCfe::ConImagenes {
protected:
    bool ucfe = true;
    Numeracion n = kNumeraciones[0];

    ClsCtacliWSFE Voucher(const Venta& v) { return VoucherDe(ConImagenes::Voucher(), v, n); }
    // The day goes on under numbering k.
    void Numerar(const Numeracion& k)
    {
        n = k;
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
    }
    // The day goes on with GFE as the provider.
    void ConGfe()
    {
        ucfe = false;
        Types::ParametrosEmpresa.WSProveedor = QStringLiteral("GFE");
    }
    // The number the voucher ends with: its own, or the provider's.
    QString Numero(const Venta& v, int delProveedor)
    {
        return QStringLiteral("0001A%1").arg(n.propio ? v.numero : delProveedor, 7, 10, QLatin1Char('0'));
    }

    // ---- the provider's answers, naming the request they answer ----
    ServicioFalso::Respuesta Ucfe(const QString& codigo, const QString& mensaje, int numero, const QString& cae)
    {
        ServicioFalso::Respuesta r = Xml(PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), QStringLiteral("0")},
                                                                   {QStringLiteral("CODRTA"), codigo},
                                                                   {QStringLiteral("MENSAJERTA"), mensaje},
                                                                   {QStringLiteral("SERIE"), QStringLiteral("A")},
                                                                   {QStringLiteral("NUMERO"), QString::number(numero)},
                                                                   {QStringLiteral("CAE"), cae},
                                                                   {QStringLiteral("VENCIMIENTO"), QStringLiteral("2027-12-31")},
                                                                   {QStringLiteral("SEGURIDAD"), QStringLiteral("Ab12Cd")},
                                                                   {QStringLiteral("QR"), QStringLiteral("Qk0eAAAAAAAAAA==")},
                                                                   {QStringLiteral("TIPO"), QLatin1String(n.tipo)}}));
        r.eco = {QStringLiteral("Uuid")};
        return r;
    }
    // GFE's return structure about the request: GRABAR's names the code it
    // carried, a query's the code it asked about.
    ServicioFalso::Respuesta Gfe(const QString& operacion, const QString& resultado, const QString& estado,
                                 const Venta* v = nullptr, int numero = 0, const QString& cae = QString(),
                                 const QString& descripcion = QString())
    {
        Valores cfe;
        if (v) {
            cfe = PruebaCfe::DatosFactura(cae);
            cfe[QStringLiteral("TIPO")] = QLatin1String(n.tipo);
            cfe[QStringLiteral("NUMERO")] = QString::number(numero);
            cfe[QStringLiteral("DOCUMENTO")] = QLatin1String(v->rut);
            cfe[QStringLiteral("TOTAL")] = v->Importe();
        }
        ServicioFalso::Respuesta r = Xml(PruebaCfe::RespuestaGFE(operacion, {{QStringLiteral("RESULTADO"), resultado},
                                                                             {QStringLiteral("DESCRIPCION"), descripcion},
                                                                             {QStringLiteral("DOCUMENTO"), QStringLiteral("@COD@")},
                                                                             {QStringLiteral("ESTADO"), estado},
                                                                             {QStringLiteral("CFE"), v ? PruebaCfe::CfeGFE(cfe) : QString()},
                                                                             {QStringLiteral("HASH"), QStringLiteral("XyZ789resto")}}));
        r.ecos = {{QStringLiteral("@COD@"), operacion == QLatin1String("GRABAR") ? QStringLiteral("&lt;BanDocCodERP&gt;([^&]*)&lt;")
                                                                                 : QStringLiteral("&lt;DocCodERPInicial&gt;([^&]*)&lt;")}};
        return r;
    }
    ServicioFalso::Respuesta Aceptada(const Venta& v, int numero, const QString& cae)
    {
        return ucfe ? Ucfe(QStringLiteral("00"), QString(), numero, cae)
                    : Gfe(QStringLiteral("GRABAR"), QStringLiteral("1"), QString(), &v, numero, cae);
    }
    ServicioFalso::Respuesta Rechazada()
    {
        return ucfe ? Ucfe(QStringLiteral("05"), QStringLiteral("Rechazado por la DGI"), 0, QString())
                    : Gfe(QStringLiteral("GRABAR"), QStringLiteral("2"), QString(), nullptr, 0, QString(),
                          QStringLiteral("RUT receptor invalido"));
    }
    // The query's word on an earlier request: rejected, or held for v.
    ServicioFalso::Respuesta ConsultaRechazada()
    {
        return ucfe ? Ucfe(QStringLiteral("05"), QStringLiteral("Rechazado por la DGI"), 0, QString())
                    : Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>8</ESTADO>"));
    }
    ServicioFalso::Respuesta ConsultaTenida(const Venta& v, int numero, const QString& cae)
    {
        return ucfe ? Ucfe(QStringLiteral("00"), QString(), numero, cae)
                    : Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>7</ESTADO>"), &v, numero,
                          cae);
    }
    // UCFE's queries and sends share one operation: answers go in the order asked.
    void Consultar(const ServicioFalso::Respuesta& r)
    {
        servidor->Encolar(ucfe ? QStringLiteral("Invoke") : QStringLiteral("CONSULTARCFE"), {r});
    }
    void Firmar(const ServicioFalso::Respuesta& r)
    {
        servidor->Encolar(ucfe ? QStringLiteral("Invoke") : QStringLiteral("GRABAR"), {r});
    }
    // An acceptance of whichever sale the request carried, under its code,
    // numbered with the row's number: an answer for either of two processes.
    ServicioFalso::Respuesta AceptadaSegunPedido()
    {
        const QString cae = QStringLiteral("90260000399");
        if (ucfe) {
            ServicioFalso::Respuesta r = Ucfe(QStringLiteral("00"), QString(), 0, cae);
            r.texto.replace(QStringLiteral("<NumeroCfe>0</NumeroCfe>"), QStringLiteral("<NumeroCfe>@NUMERO@</NumeroCfe>"));
            r.ecos = {{QStringLiteral("@NUMERO@"), QStringLiteral("<web:Uuid>T01-(\\d+)</web:Uuid>")}};
            return r;
        }
        Valores cfe = PruebaCfe::DatosFactura(cae);
        cfe[QStringLiteral("TIPO")] = QLatin1String(n.tipo);
        cfe[QStringLiteral("NUMERO")] = QStringLiteral("@NUMERO@");
        cfe[QStringLiteral("DOCUMENTO")] = QStringLiteral("@DOC@");
        cfe[QStringLiteral("TOTAL")] = QStringLiteral("@TOTAL@");
        ServicioFalso::Respuesta r = Xml(PruebaCfe::RespuestaGFE(QStringLiteral("GRABAR"),
                                                                 {{QStringLiteral("RESULTADO"), QStringLiteral("1")},
                                                                  {QStringLiteral("DOCUMENTO"), QStringLiteral("@COD@")},
                                                                  {QStringLiteral("CFE"), PruebaCfe::CfeGFE(cfe)},
                                                                  {QStringLiteral("HASH"), QStringLiteral("XyZ789resto")}}));
        r.ecos = {{QStringLiteral("@COD@"), QStringLiteral("&lt;BanDocCodERP&gt;([^&]*)&lt;")},
                  {QStringLiteral("@NUMERO@"), QStringLiteral("&lt;BanDocCodERP&gt;T01-(\\d+)&lt;")},
                  {QStringLiteral("@DOC@"), QStringLiteral("&lt;BanNumDocRec&gt;([^&]*)&lt;")},
                  {QStringLiteral("@TOTAL@"), QStringLiteral("&lt;BanMonTotPag&gt;([^&]*)&lt;")}};
        return r;
    }
    // Another workstation issuing v in a process of its own, on this database
    // and provider; through the relay at puerto when one is given.
    void OtroEquipo(QProcessEnvironment& env, const Venta& v, const QString& equipo, int puerto = 0)
    {
        int numeracion = 0;
        while (numeracion < 2 && qstrcmp(kNumeraciones[numeracion].que, n.que) != 0) ++numeracion;
        env.insert(QStringLiteral("RIVI_CFE_MOTOR"), QLatin1String(PruebaLogs::NombreMotor(GetParam())));
        env.insert(QStringLiteral("RIVI_CFE_BASE"), base.Nombre());
        env.insert(QStringLiteral("RIVI_CFE_SERVICIO"), servidor->Base());
        env.insert(QStringLiteral("RIVI_CFE_CA"), servidor->CA());
        env.insert(QStringLiteral("RIVI_CFE_CARPETA"), Carpeta());
        env.insert(QStringLiteral("RIVI_CFE_PROVEEDOR"), Types::ParametrosEmpresa.WSProveedor);
        env.insert(QStringLiteral("RIVI_CFE_NUMERACION"), QString::number(numeracion));
        env.insert(QStringLiteral("RIVI_CFE_VENTA"),
                   QStringLiteral("%1|%2|%3|%4").arg(v.cliente).arg(QLatin1String(v.rut)).arg(v.neto).arg(v.numero));
        env.insert(QStringLiteral("RIVI_CFE_EQUIPO"), equipo);
        env.insert(QStringLiteral("RIVI_CFE_SILENCIO"), QString::number(BloqueoNombrado::SilencioMs));
        if (puerto > 0) {
            const char* variable = GetParam() == Motor::Mysql ? "RIVI12_TEST_MYSQL" : "RIVI12_TEST_PG";
            QString servidorBase = env.value(QLatin1String(variable));
            servidorBase.replace(QRegularExpression(QStringLiteral("port=\\d+")), QStringLiteral("port=%1").arg(puerto));
            env.insert(QLatin1String(variable), servidorBase);
        }
    }
    // The newest row of v's customer.
    qint32 FilaDe(const Venta& v)
    {
        return base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS WHERE CLIENTE='C%1'").arg(v.cliente, 3, 10, QLatin1Char('0')))
            .toInt();
    }

    // A sale whose sign-and-send reaches the provider but whose answer
    // comes too late.
    void SinRespuesta(const Venta& v, int numero, const QString& cae)
    {
        TransporteHttp::AjustesActuales.msTotal = 800;
        ServicioFalso::Respuesta lenta = Aceptada(v, numero, cae);
        lenta.demora = 2;
        Firmar(lenta);
        ClsCtacliWSFE r = Voucher(v);
        EXPECT_FALSE(SolicitarCFE(r));
        TransporteHttp::AjustesActuales.msTotal = 5000;
    }

    // What the provider received since it last forgot: the operation, the
    // document code and, for a sign-and-send, the CFE's receiver and total.
    std::string Recibidos()
    {
        QStringList r;
        for (const auto& p : servidor->Pedidos()) {
            const QString t = p.Texto();
            if (ucfe) {
                const QString mensaje = Uno(t, QStringLiteral("<web:TipoMensaje>(\\d+)</web:TipoMensaje>"));
                QString linea = mensaje + QLatin1Char(' ') + Uno(t, QStringLiteral("<web:Uuid>([^<]*)</web:Uuid>"));
                if (mensaje == QLatin1String("310")) {
                    const QString cfe = HerramientasCfe::CFEDelPedido(t);
                    linea += QLatin1Char(' ') + Uno(cfe, QStringLiteral("<DocRecep>([^<]*)</DocRecep>")) + QLatin1Char(' ') +
                             Uno(cfe, QStringLiteral("<MntPagar>([^<]*)</MntPagar>"));
                }
                r << linea;
            } else if (p.operacion == QLatin1String("GRABAR")) {
                r << QStringLiteral("GRABAR ") + Uno(t, QStringLiteral("&lt;BanDocCodERP&gt;([^&]*)&lt;")) + QLatin1Char(' ') +
                         Uno(t, QStringLiteral("&lt;BanNumDocRec&gt;([^&]*)&lt;")) + QLatin1Char(' ') +
                         Uno(t, QStringLiteral("&lt;BanMonTotPag&gt;([^&]*)&lt;"));
            } else {
                r << p.operacion + QLatin1Char(' ') + Uno(t, QStringLiteral("&lt;DocCodERPInicial&gt;([^&]*)&lt;"));
            }
        }
        return Lista(r);
    }
    static std::string Lista(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }
    QString Enviar() const { return ucfe ? QStringLiteral("310") : QStringLiteral("GRABAR"); }
    QString Consulta() const { return ucfe ? QStringLiteral("360") : QStringLiteral("CONSULTARCFE"); }
    static QString Codigo(qint32 id) { return QStringLiteral("T01-") + QString::number(id); }
    // A sign-and-send as Recibidos tells it.
    QString Envio(qint32 id, const Venta& v)
    {
        return Enviar() + QLatin1Char(' ') + Codigo(id) + QLatin1Char(' ') + QLatin1String(v.rut) + QLatin1Char(' ') + v.Importe();
    }

    qint32 UltimaFila() { return base.Valor(QStringLiteral("SELECT MAX(ID) FROM UCFEWS")).toInt(); }
    // A row as logged: request, answer, result and what it says.
    std::string Registro(qint32 id)
    {
        QStringList r;
        for (const char* c : {"RESULTADO", "CODIGORESPUESTA", "MENSAJERESPUESTA", "ESTADO", "COMPROBANTE", "CAE", "REPROCESO",
                              "XMLENVIADO1", "XMLDEVUELTO1"})
            r << QString::fromLatin1(c) + QLatin1Char('=') + Fila(QString::fromLatin1(c), id).toString().trimmed();
        return Lista(r);
    }
    QString Columna(const char* c, qint32 id) { return Fila(QString::fromLatin1(c), id).toString().trimmed(); }

    // One day's six sales in the numbering and the provider set.
    void Dia(int primerCliente)
    {
        SCOPED_TRACE(std::string(ucfe ? "UCFE, " : "GFE, ") + n.que);
        auto& p = Types::ParametrosEmpresa;
        p.WSDelegarNumeraciones = QLatin1String(n.delegar);
        const int filas = Filas();
        const Venta x{primerCliente + 1, "219999830019", 100, 1};
        const Venta y{primerCliente + 2, "219999830027", 200, 2};
        // the firm gives the next sale the number the rejected one never kept
        const Venta z{primerCliente + 3, "219999830035", 300, 2};
        const Venta w{primerCliente + 4, "219999830043", 400, 3};
        const Venta v{primerCliente + 5, "218888770011", 500, 3};
        const Venta u{primerCliente + 6, "219999830019", 600, 4};

        // x: accepted
        servidor->Olvidar();
        Firmar(Aceptada(x, 123, QStringLiteral("90260000101")));
        ClsCtacliWSFE rx = Voucher(x);
        ASSERT_TRUE(SolicitarCFE(rx));
        const qint32 ix = UltimaFila();
        EXPECT_EQ(Recibidos(), Lista({Envio(ix, x)}));
        EXPECT_EQ(rx.NROREAL, Numero(x, 123));

        // y: rejected at the sign-and-send
        servidor->Olvidar();
        Firmar(Rechazada());
        ClsCtacliWSFE ry = Voucher(y);
        EXPECT_FALSE(SolicitarCFE(ry));
        const qint32 iy = UltimaFila();
        EXPECT_GT(iy, ix);
        EXPECT_EQ(Recibidos(), Lista({Envio(iy, y)}));
        const std::string filaY = Registro(iy);
        EXPECT_EQ(Columna("RESULTADO", iy), QStringLiteral("R"));

        // z, the next sale of the type: its own CFE under a code of its own,
        // stored with the answer to that request; y's row as it was logged
        servidor->Olvidar();
        Firmar(Aceptada(z, 125, QStringLiteral("90260000103")));
        ClsCtacliWSFE rz = Voucher(z);
        EXPECT_TRUE(SolicitarCFE(rz));
        const qint32 iz = UltimaFila();
        EXPECT_GT(iz, iy);
        EXPECT_EQ(Recibidos(), Lista({Envio(iz, z)}));
        EXPECT_EQ(rz.NROREAL, Numero(z, 125));
        EXPECT_EQ(rz.Cai, QStringLiteral("90260000103"));
        EXPECT_EQ(Columna("RESULTADO", iz), QStringLiteral("A"));
        EXPECT_EQ(Columna("CAE", iz), QStringLiteral("90260000103"));
        EXPECT_EQ(Columna("COMPROBANTE", iz), Numero(z, 125));
        EXPECT_TRUE(Columna("XMLENVIADO1", iz).contains(Codigo(iz)));
        EXPECT_TRUE(Columna("XMLENVIADO1", iz).contains(QLatin1String(z.rut)));
        EXPECT_TRUE(Columna("XMLDEVUELTO1", iz).contains(QStringLiteral("90260000103")));
        EXPECT_EQ(Registro(iy), filaY) << "y's row changed";

        // w: the answer lost; v, the next sale: the query about w's code
        // says rejected, v's own CFE goes out under a code of its own
        servidor->Olvidar();
        SinRespuesta(w, 127, QStringLiteral("90260000104"));
        const qint32 iw = UltimaFila();
        EXPECT_EQ(Recibidos(), Lista({Envio(iw, w)}));
        EXPECT_EQ(Columna("RESULTADO", iw), QStringLiteral("E"));
        const QString pedidoW = Columna("XMLENVIADO1", iw);
        servidor->Olvidar();
        Consultar(ConsultaRechazada());
        Firmar(Aceptada(v, 129, QStringLiteral("90260000105")));
        ClsCtacliWSFE rv = Voucher(v);
        ui().cajas.clear();
        EXPECT_TRUE(SolicitarCFE(rv));
        const qint32 iv = UltimaFila();
        EXPECT_GT(iv, iw);
        EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(iw), Envio(iv, v)}));
        EXPECT_EQ(rv.NROREAL, Numero(v, 129));
        EXPECT_EQ(rv.Cai, QStringLiteral("90260000105"));
        EXPECT_EQ(Columna("RESULTADO", iv), QStringLiteral("A"));
        EXPECT_EQ(Columna("RESULTADO", iw), QStringLiteral("R"));
        EXPECT_EQ(Columna("CODIGORESPUESTA", iw), ucfe ? QStringLiteral("05") : QStringLiteral("08"));
        EXPECT_EQ(Columna("MENSAJERESPUESTA", iw), QStringLiteral("Rechazado por la DGI"));
        EXPECT_EQ(Columna("XMLENVIADO1", iw), pedidoW);
        EXPECT_EQ(Columna("COMPROBANTE", iw), n.propio ? Numero(w, 0) : QString());
        EXPECT_EQ(Registro(iy), filaY) << "y's row changed";

        // u: the answer lost, then the retry: one CFE, one document code
        servidor->Olvidar();
        SinRespuesta(u, 131, QStringLiteral("90260000106"));
        const qint32 iu = UltimaFila();
        EXPECT_EQ(Recibidos(), Lista({Envio(iu, u)}));
        const QString pedidoU = servidor->Pedidos().isEmpty() ? QString() : servidor->Pedidos().first().Texto();
        servidor->Olvidar();
        Consultar(ConsultaTenida(u, 131, QStringLiteral("90260000106")));
        if (ucfe) Firmar(Aceptada(u, 131, QStringLiteral("90260000106")));
        ClsCtacliWSFE ru = Voucher(u);
        EXPECT_TRUE(SolicitarCFE(ru));
        EXPECT_EQ(UltimaFila(), iu);
        // UCFE gets the stored request again, GFE's answer is taken as found
        EXPECT_EQ(Recibidos(), ucfe ? Lista({Consulta() + QLatin1Char(' ') + Codigo(iu), Envio(iu, u)})
                                    : Lista({Consulta() + QLatin1Char(' ') + Codigo(iu)}));
        if (ucfe && servidor->Pedidos().size() == 2) {
            EXPECT_EQ(servidor->Pedidos().last().Texto(), pedidoU);
        }
        EXPECT_EQ(ru.NROREAL, Numero(u, 131));
        EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("A"));
        EXPECT_EQ(Columna("REPROCESO", iu), QStringLiteral("S"));

        // one row a request, none deleted
        EXPECT_EQ(Filas(), filas + 6);
        EXPECT_EQ(Registro(iy), filaY) << "y's row changed";
        // the turns of the day left no file in the company folder
        EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(), "");
    }

    // Voucher a issued while the query about row iu answers c: it is told,
    // nothing but the query goes, and the row stays as it was logged.
    void NadaEnviado(const Venta& a, const ServicioFalso::Respuesta& c, qint32 iu, const std::string& fila)
    {
        servidor->Olvidar();
        Consultar(c);
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher(a);
        EXPECT_FALSE(SolicitarCFE(r));
        EXPECT_FALSE(ui().cajas.empty()) << "nothing was told";
        EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(iu)}));
        EXPECT_EQ(UltimaFila(), iu);
        EXPECT_EQ(Registro(iu), fila) << "the row changed";
        EXPECT_TRUE(r.Cai.isEmpty());
    }

    // A sale whose answer was lost, then queries whose answers say nothing
    // settled of its CFE: each attempt, of the sale itself or of the next
    // one, is told and sends nothing, and the row stays as it was logged
    // for the retry that finally finds the CFE.
    void SinVeredicto(int primerCliente, const QList<ServicioFalso::Respuesta>& consultas)
    {
        SCOPED_TRACE(std::string(ucfe ? "UCFE, " : "GFE, ") + n.que);
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
        const int filas = Filas();
        const Venta u{primerCliente + 1, "219999830019", 700, 5};
        const Venta t{primerCliente + 2, "219999830027", 800, 6};
        servidor->Olvidar();
        SinRespuesta(u, 133, QStringLiteral("90260000107"));
        const qint32 iu = UltimaFila();
        EXPECT_EQ(Recibidos(), Lista({Envio(iu, u)}));
        const std::string filaU = Registro(iu);
        int i = 0;
        for (const ServicioFalso::Respuesta& c : consultas) {
            SCOPED_TRACE(i);
            // the sale itself and, where the provider numbers it, the next
            // sale in turn (a voucher with its own number has its own row)
            NadaEnviado(i++ % 2 == 0 || n.propio ? u : t, c, iu, filaU);
        }
        // the retry that finds u's CFE: one CFE, one document code
        servidor->Olvidar();
        Consultar(ConsultaTenida(u, 133, QStringLiteral("90260000107")));
        if (ucfe) Firmar(Aceptada(u, 133, QStringLiteral("90260000107")));
        ClsCtacliWSFE ru = Voucher(u);
        EXPECT_TRUE(SolicitarCFE(ru));
        EXPECT_EQ(UltimaFila(), iu);
        EXPECT_EQ(ru.NROREAL, Numero(u, 133));
        EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("A"));
        EXPECT_EQ(Filas(), filas + 1);
    }

    // GFE holding a sale's CFE, whose answer was lost, in a state that
    // neither holds nor refuses it: another voucher that finds the row (the
    // next sale of the type, or the sale's number with other data) is told
    // and sends nothing, the row as it was logged; the sale's own retry
    // goes again under its code with its own CFE and keeps that answer.
    void SinVeredictoGFE(int primerCliente, const QStringList& estados)
    {
        SCOPED_TRACE(std::string("GFE, ") + n.que);
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
        const int filas = Filas();
        int k = 0;
        for (const QString& estado : estados) {
            SCOPED_TRACE(estado.toStdString());
            const Venta u{primerCliente + 2 * k, "219999830019", 700.0 + k, 40 + k};
            const Venta t{primerCliente + 2 * k + 1, "219999830027", 800.0 + k, u.numero};
            const int numero = 160 + k++;
            const QString cae = QStringLiteral("902600004%1").arg(k, 2, 10, QLatin1Char('0'));
            const ServicioFalso::Respuesta consulta =
                Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QStringLiteral("<ESTADO>") + estado + QStringLiteral("</ESTADO>"));
            servidor->Olvidar();
            SinRespuesta(u, numero, cae);
            const qint32 iu = UltimaFila();
            EXPECT_EQ(Recibidos(), Lista({Envio(iu, u)}));
            const std::string filaU = Registro(iu);

            NadaEnviado(t, consulta, iu, filaU);
            servidor->Olvidar();
            Consultar(consulta);
            Firmar(Aceptada(u, numero, cae));
            ClsCtacliWSFE ru = Voucher(u);
            EXPECT_TRUE(SolicitarCFE(ru));
            EXPECT_EQ(UltimaFila(), iu);
            EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(iu), Envio(iu, u)}));
            EXPECT_EQ(ru.NROREAL, Numero(u, numero));
            EXPECT_EQ(ru.Cai, cae);
            EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("A"));
            EXPECT_EQ(Columna("CAE", iu), cae);
            EXPECT_EQ(Columna("COMPROBANTE", iu), Numero(u, numero));
            EXPECT_EQ(Columna("REPROCESO", iu), QStringLiteral("S"));
            EXPECT_TRUE(Columna("XMLENVIADO1", iu).contains(QLatin1String(u.rut)));
            EXPECT_TRUE(Columna("XMLDEVUELTO1", iu).contains(cae));
        }
        EXPECT_EQ(Filas(), filas + estados.size());
    }

    // Another process's issuing of voucher a in flight: it holds the turn of
    // the row it found, open with its request, and its answer has not come.
    // Voucher b issued here meanwhile is told, takes nothing of a's row or
    // code and sends nothing. Then a's answer comes and its turn ends.
    void EnVueloDeOtro(const Venta& a, const Venta& b)
    {
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
        std::optional<BloqueoNombrado> turno;
        // a session of its own
        turno.emplace(base.gestion, NombreTurnoCFE(QLatin1String(n.tipo), n.propio ? Numero(a, 0) : QString()), 0, false);
        ASSERT_TRUE(turno->Tomado()) << turno->Error().toStdString();
        ClsCtacliWSFE ra = Voucher(a);
        ra.CodigoAFIP = QLatin1String(n.tipo);
        ClsUcfews fa;
        fa.ConexionActiva(ConstantesInicio::ConexionGestionDatos);
        const qint32 ia = BuscaRegistroUCFE(ra, fa, QStringLiteral("310"));
        ASSERT_GT(ia, 0);
        fa.XMLEnviado(QStringLiteral("<pedido de a/>"));
        ASSERT_TRUE(GrabarRegistroUCFE(fa));
        const std::string filaA = Registro(ia);

        // the provider does not know a's code yet
        servidor->Reiniciar();
        Consultar(ucfe ? Ucfe(QStringLiteral("01"), QStringLiteral("CFE inexistente"), 0, QString())
                       : Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"), QString()));
        Firmar(Aceptada(b, 151, QStringLiteral("90260000301")));
        const int limite = clsConexion::LimiteBloqueoMs;
        clsConexion::LimiteBloqueoMs = 300;
        ui().cajas.clear();
        ClsCtacliWSFE rb = Voucher(b);
        EXPECT_FALSE(SolicitarCFE(rb));
        clsConexion::LimiteBloqueoMs = limite;
        EXPECT_FALSE(ui().cajas.empty()) << "nothing was told";
        EXPECT_EQ(Recibidos(), Lista({}));
        EXPECT_EQ(UltimaFila(), ia);
        EXPECT_EQ(Registro(ia), filaA) << "a's row changed";

        fa.RESULTADO(QStringLiteral("A"));
        fa.COMPROBANTE(Numero(a, 150));
        ASSERT_TRUE(GrabarRegistroUCFE(fa));
        turno.reset();
        servidor->Reiniciar();
    }

    // Two sales of a type the provider numbers, issued at once: once a's
    // answer is in, b goes under a row and a code of its own.
    void EnVuelo(int primerCliente)
    {
        n = kNumeraciones[0];
        SCOPED_TRACE(std::string(ucfe ? "UCFE, " : "GFE, ") + n.que);
        const Venta a{primerCliente + 1, "219999830019", 100, 0};
        const Venta b{primerCliente + 2, "219999830027", 200, 0};
        EnVueloDeOtro(a, b);
        const qint32 ia = UltimaFila();
        Firmar(Aceptada(b, 151, QStringLiteral("90260000301")));
        ClsCtacliWSFE rb = Voucher(b);
        EXPECT_TRUE(SolicitarCFE(rb));
        const qint32 ib = UltimaFila();
        EXPECT_GT(ib, ia);
        EXPECT_EQ(Recibidos(), Lista({Envio(ib, b)}));
        EXPECT_EQ(rb.NROREAL, Numero(b, 151));
        EXPECT_EQ(Columna("RESULTADO", ia), QStringLiteral("A"));
    }

    // Two workstations, each a process of its own, issue a sale each of a
    // type the provider numbers at the same moment, through the issuer's own
    // turn; each answer is slow, so that the other asks for the turn
    // meanwhile. Each sale goes out once, under a code and on a row of its
    // own, and neither asks about the other's code.
    void DosEquipos(int primerCliente)
    {
        n = kNumeraciones[0];
        SCOPED_TRACE(std::string(ucfe ? "UCFE, " : "GFE, ") + n.que);
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
        const Venta a{primerCliente + 1, "219999830019", 100, 0};
        const Venta b{primerCliente + 2, "219999830027", 200, 0};
        const int filas = Filas();
        const qint32 antes = UltimaFila();
        servidor->Reiniciar();
        ServicioFalso::Respuesta lenta = AceptadaSegunPedido();
        lenta.demora = 1.5;
        servidor->Fijar(ucfe ? QStringLiteral("Invoke") : QStringLiteral("GRABAR"), lenta);
        QList<QByteArray> salidas;
        ASSERT_TRUE(Soporte::CorrerALaVez(QStringLiteral("emision_cfe"), 2, Carpeta(),
                                          [&](int i, QProcessEnvironment& env) {
                                              OtroEquipo(env, i == 0 ? a : b, QStringLiteral("CAJA-%1").arg(i + 1));
                                          },
                                          salidas));
        // each issued, nothing told
        for (const QByteArray& salida : salidas) EXPECT_EQ(salida.toStdString(), "1");
        const qint32 ia = FilaDe(a), ib = FilaDe(b);
        EXPECT_GT(ia, antes);
        EXPECT_GT(ib, antes);
        EXPECT_NE(ia, ib);
        QStringList recibidos = QString::fromStdString(Recibidos()).split(QLatin1Char('\n'));
        QStringList esperados{Envio(ia, a), Envio(ib, b)};
        recibidos.sort();
        esperados.sort();
        EXPECT_EQ(Lista(recibidos), Lista(esperados));
        for (const auto& [fila, venta] : {std::pair{ia, a}, std::pair{ib, b}}) {
            EXPECT_EQ(Columna("RESULTADO", fila), QStringLiteral("A")) << fila;
            EXPECT_TRUE(Columna("XMLENVIADO1", fila).contains(Codigo(fila))) << fila;
            EXPECT_TRUE(Columna("XMLENVIADO1", fila).contains(QLatin1String(venta.rut))) << fila;
        }
        EXPECT_EQ(Filas(), filas + 2);
        servidor->Reiniciar();
    }

    // One voucher with its own number issued by two workstations at once:
    // it never gets a second request.
    void MismoEnVuelo(const Numeracion& k, int primerCliente)
    {
        n = k;
        SCOPED_TRACE(std::string(ucfe ? "UCFE, " : "GFE, ") + n.que);
        const Venta a{primerCliente + 1, "219999830019", 100, 30};
        EnVueloDeOtro(a, a);
    }

    // UCFE's sign-and-send answered with a code that is no word on the CFE:
    // the sale's retry asks about that document code before anything goes
    // again, and the CFE the provider held is the one taken.
    void EnvioSinVeredicto(int primerCliente, const QStringList& codigos)
    {
        SCOPED_TRACE(std::string("UCFE, ") + n.que);
        Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
        int k = 0;
        for (const QString& codigo : codigos) {
            SCOPED_TRACE(codigo.toStdString());
            const Venta s{primerCliente + k, "219999830019", 900.0 + k, 20 + k};
            const int numero = 140 + k++;
            const QString cae = QStringLiteral("902600002%1").arg(k, 2, 10, QLatin1Char('0'));
            servidor->Olvidar();
            Firmar(Ucfe(codigo, QStringLiteral("Error ") + codigo, 0, QString()));
            ClsCtacliWSFE r = Voucher(s);
            EXPECT_FALSE(SolicitarCFE(r));
            const qint32 is = UltimaFila();
            EXPECT_EQ(Recibidos(), Lista({Envio(is, s)}));
            servidor->Olvidar();
            Consultar(ConsultaTenida(s, numero, cae));
            Firmar(Aceptada(s, numero, cae));
            ClsCtacliWSFE rs = Voucher(s);
            EXPECT_TRUE(SolicitarCFE(rs));
            EXPECT_EQ(UltimaFila(), is);
            EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(is), Envio(is, s)}));
            EXPECT_EQ(rs.Cai, cae);
            EXPECT_EQ(Columna("RESULTADO", is), QStringLiteral("A"));
        }
    }

    // ---- earlier rows in the way ----

    // A sale whose sign-and-send reaches the provider and whose connection
    // drops before the answer: its row waits with its request.
    qint32 Perdida(const Venta& v)
    {
        servidor->Reiniciar();
        ServicioFalso::Respuesta corte;
        corte.cortar = true;
        Firmar(corte);
        ClsCtacliWSFE r = Voucher(v);
        EXPECT_FALSE(SolicitarCFE(r));
        const qint32 id = UltimaFila();
        EXPECT_EQ(Recibidos(), Lista({Envio(id, v)}));
        EXPECT_EQ(Columna("RESULTADO", id), QStringLiteral("E"));
        servidor->Reiniciar();
        return id;
    }
    // The box that names the sale of row id (customer, date, total, code)
    // and the one thing to do.
    bool Nombra(qint32 id, const Venta& v, const QString& camino)
    {
        const QDate dia = Vb::DesdeOle(Voucher(v).FecEmision);
        for (const auto& c : ui().cajas)
            if (c.texto.contains(QStringLiteral("Código de documento = ") + Codigo(id)) &&
                c.texto.contains(QStringLiteral("Cliente = C%1").arg(v.cliente, 3, 10, QLatin1Char('0'))) &&
                c.texto.contains(QStringLiteral("Fecha = ") + dia.toString(QStringLiteral("dd/MM/yyyy"))) &&
                c.texto.contains(QStringLiteral("Total = ") + v.Importe()) && c.texto.contains(camino))
                return true;
        return false;
    }
    // Voucher a issued while the provider answers c about row iu: refused,
    // the box names the sale of that row and what to do, only the query
    // goes and the row stays as it was logged.
    void Detenida(const Venta& a, const ServicioFalso::Respuesta& c, qint32 iu, const Venta& u, const QString& camino)
    {
        const std::string fila = Registro(iu);
        servidor->Reiniciar();
        Consultar(c);
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher(a);
        EXPECT_FALSE(SolicitarCFE(r));
        EXPECT_TRUE(Nombra(iu, u, camino)) << (ui().cajas.empty() ? std::string("no box") : ui().Ultima().texto.toStdString());
        EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(iu)}));
        EXPECT_EQ(UltimaFila(), iu);
        EXPECT_EQ(Registro(iu), fila) << "the row changed";
        EXPECT_TRUE(r.Cai.isEmpty());
        servidor->Reiniciar();
    }
    // Voucher a issued: its own CFE under a new row and code; the answers
    // queued before (a query about an earlier code) go first.
    qint32 Emitida(const Venta& a, int numero, const QString& cae, const QStringList& antes = {})
    {
        Firmar(Aceptada(a, numero, cae));
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher(a);
        EXPECT_TRUE(SolicitarCFE(r));
        const qint32 id = UltimaFila();
        EXPECT_EQ(Recibidos(), Lista(QStringList(antes) << Envio(id, a)));
        EXPECT_EQ(r.Cai, cae);
        EXPECT_EQ(r.NROREAL, Numero(a, numero));
        EXPECT_EQ(Columna("RESULTADO", id), QStringLiteral("A"));
        const QString pedido = servidor->Pedidos().isEmpty() ? QString() : servidor->Pedidos().last().Texto();
        EXPECT_TRUE(pedido.contains(QLatin1String(a.articulo ? a.articulo : "SRV01")));
        if (a.articulo) {
            EXPECT_FALSE(pedido.contains(QStringLiteral("SRV01"))) << "another sale's article";
        }
        servidor->Reiniciar();
        return id;
    }
    // Sale u's own retry while the provider answers c about its code: the
    // CFE goes on under u's code.
    void Reemitida(const Venta& u, qint32 iu, const ServicioFalso::Respuesta& c, bool envia, int numero, const QString& cae)
    {
        servidor->Reiniciar();
        Consultar(c);
        if (envia) Firmar(Aceptada(u, numero, cae));
        ui().cajas.clear();
        ClsCtacliWSFE r = Voucher(u);
        EXPECT_TRUE(SolicitarCFE(r));
        QStringList esperado{Consulta() + QLatin1Char(' ') + Codigo(iu)};
        if (envia) esperado << Envio(iu, u);
        EXPECT_EQ(Recibidos(), Lista(esperado));
        EXPECT_EQ(UltimaFila(), iu);
        EXPECT_EQ(r.NROREAL, Numero(u, numero));
        EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("A"));
        servidor->Reiniciar();
    }
    ServicioFalso::Respuesta ErrorUcfe(const QString& error, const QString& mensaje)
    {
        ServicioFalso::Respuesta r = Xml(PruebaCfe::RespuestaUCFE({{QStringLiteral("ERROR"), error},
                                                                   {QStringLiteral("MENSAJEERROR"), mensaje},
                                                                   {QStringLiteral("CODRTA"), QStringLiteral("00")},
                                                                   {QStringLiteral("TIPO"), QLatin1String(n.tipo)}}));
        r.eco = {QStringLiteral("Uuid")};
        return r;
    }
    ServicioFalso::Respuesta EstadoGfe(const QString& estado, const Venta* v = nullptr, int numero = 0,
                                       const QString& cae = QString())
    {
        return Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("1"),
                   estado.isNull() ? QString() : QStringLiteral("<ESTADO>") + estado + QStringLiteral("</ESTADO>"), v, numero, cae);
    }
    ServicioFalso::Respuesta NoExisteGfe()
    {
        return Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("2"), QString(), nullptr, 0, QString(),
                   QStringLiteral("No existe el documento"));
    }
};

TEST_P(DiaCfe, UcfeDayKeepsEachSaleOnItsOwnDocumentCode)
{
    ucfe = true;
    int cliente = 0;
    for (const Numeracion& k : kNumeraciones) {
        n = k;
        Dia(cliente);
        cliente += 10;
    }
}

TEST_P(DiaCfe, GfeDayKeepsEachSaleOnItsOwnDocumentCode)
{
    ConGfe();
    int cliente = 0;
    for (const Numeracion& k : kNumeraciones) {
        n = k;
        Dia(cliente);
        cliente += 10;
    }
}

// UCFE's codes that are no word on the CFE (its configuration, its own
// failure, a code it has not published), at the query or at the
// sign-and-send: the row is neither settled nor replaced.
TEST_P(DiaCfe, UcfeQueryAnswerThatIsNoVerdictSendsNothingAndKeepsTheRow)
{
    ucfe = true;
    int cliente = 100;
    for (const Numeracion& k : kNumeraciones) {
        n = k;
        QList<ServicioFalso::Respuesta> consultas;
        for (const auto& [codigo, mensaje] : std::vector<std::pair<const char*, const char*>>{
                 {"96", "Error interno en UCFE"},
                 {"03", "Problemas de configuración de UCFE"},
                 {"89", "Terminal inválida"},
                 {"12", "Requerimiento inválido"}})
            consultas << Ucfe(QLatin1String(codigo), QString::fromUtf8(mensaje), 0, QString());
        SinVeredicto(cliente, consultas);
        EnvioSinVeredicto(cliente + 5, {QStringLiteral("96"), QStringLiteral("03"), QStringLiteral("89"), QStringLiteral("12")});
        cliente += 10;
    }
}

// GFE's states of a CFE it holds that is neither found nor refused (in the
// inbox, observed, empty, one GFE has not published): nothing of another
// voucher goes under that document code; the voucher's own CFE does.
TEST_P(DiaCfe, GfeCfeHeldInAnUnsettledStateSendsNothingUnderItsCode)
{
    ConGfe();
    int cliente = 100;
    for (const Numeracion& k : kNumeraciones) {
        n = k;
        SinVeredictoGFE(cliente, {QStringLiteral("11"), QStringLiteral("1"), QString(), QStringLiteral("0"), QStringLiteral("18")});
        cliente += 20;
    }
}

// Two processes issuing at once, through either provider, after a day's
// earlier sales: two sales of one type the provider numbers, or one voucher
// with its own number.
TEST_P(DiaCfe, ARequestInFlightInAnotherProcessIsNeverTakenUp)
{
    ucfe = true;
    Dia(200);
    EnVuelo(300);
    MismoEnVuelo(kNumeraciones[1], 400);
    MismoEnVuelo(kNumeraciones[2], 500);
    DosEquipos(600);
}

TEST_P(DiaCfe, ARequestInFlightInAnotherProcessIsNeverTakenUpThroughGfe)
{
    ConGfe();
    Dia(200);
    EnVuelo(300);
    MismoEnVuelo(kNumeraciones[1], 400);
    MismoEnVuelo(kNumeraciones[2], 500);
    DosEquipos(600);
}

// A sale t that agrees with a lost sale u on the compared values (the same
// receiver, date, line count and totals; another customer and article)
// while the provider holds u's CFE under u's code: t is told about u and
// sends nothing under u's code, no request carries u's article for t, u's
// retry goes on under its code, and then t goes under a code of its own.
TEST_P(DiaCfe, ASaleAgreeingWithALostOneOnTheComparedValuesNeverTakesItsCode)
{
    struct Caso {
        bool ucfe;
        const char* respuesta; // UCFE's answer code, GFE's state
        bool envia;            // u's retry posts (UCFE: the stored request)
    };
    const Caso casos[] = {{true, "00", true}, {true, "11", true}, {false, "11", true}, {false, "7", false}};
    int cliente = 600;
    for (const Caso& c : casos) {
        ucfe = c.ucfe;
        Types::ParametrosEmpresa.WSProveedor = ucfe ? QStringLiteral("Uruware") : QStringLiteral("GFE");
        for (const Numeracion& k : kNumeraciones) {
            Numerar(k);
            SCOPED_TRACE(std::string(ucfe ? "UCFE " : "GFE ") + c.respuesta + ", " + n.que);
            const Venta u{cliente + 1, "219999830019", 650, cliente + 1};
            // the firm gives t the number u never kept
            const Venta t{cliente + 2, "219999830019", 650, u.numero, "ART77"};
            const int numero = 200 + cliente;
            const QString cae = QStringLiteral("9026%1").arg(cliente, 7, 10, QLatin1Char('0'));
            cliente += 10;
            const qint32 iu = Perdida(u);
            const QString pedidoU = Columna("XMLENVIADO1", iu);
            auto tenida = [&] {
                return ucfe ? Ucfe(QLatin1String(c.respuesta), QString(), numero, cae)
                            : EstadoGfe(QLatin1String(c.respuesta), &u, numero, cae);
            };
            Detenida(t, tenida(), iu, u, QStringLiteral("Emita de nuevo ese comprobante, con su fecha y sus mismos datos"));
            EXPECT_EQ(Columna("XMLENVIADO1", iu), pedidoU);
            Reemitida(u, iu, tenida(), c.envia, numero, cae);
            EXPECT_EQ(Columna("CLIENTE", iu), QStringLiteral("C%1").arg(u.cliente, 3, 10, QLatin1Char('0')));
            // t, with the next number once u keeps its own
            const Venta t2{t.cliente, t.rut, t.neto, t.numero + 1, t.articulo};
            EXPECT_GT(Emitida(t2, numero + 1, QStringLiteral("9126%1").arg(cliente, 7, 10, QLatin1Char('0'))), iu);
        }
    }
}

// GFE's word that it holds nothing under a lost sale's code (result 1
// without a state; "No existe el documento"): the next sale goes under a
// code of its own, the lost sale's row keeps its customer and request and
// stands in no later sale's way; the lost sale's own retry goes under its
// own code.
TEST_P(DiaCfe, GfeHoldingNothingUnderALostSalesCodeGivesTheNextSaleACodeOfItsOwn)
{
    ConGfe();
    int cliente = 700;
    for (const Numeracion& k : kNumeraciones) {
        Numerar(k);
        for (int forma = 0; forma < 2; ++forma) {
            SCOPED_TRACE(std::string(forma == 0 ? "no state, " : "no document, ") + n.que);
            auto nada = [&] { return forma == 0 ? EstadoGfe(QString()) : NoExisteGfe(); };
            const Venta u{cliente + 1, "219999830019", 750, cliente + 1};
            const Venta t{cliente + 2, "219999830027", 850, u.numero};
            const Venta s{cliente + 3, "219999830035", 950, u.numero + 1};
            const Venta w{cliente + 4, "219999830043", 1050, u.numero + 2};
            const int numero = 300 + cliente;
            const QString cae = QStringLiteral("9027%1").arg(cliente, 7, 10, QLatin1Char('0'));
            cliente += 10;
            const qint32 iu = Perdida(u);
            const QString pedidoU = Columna("XMLENVIADO1", iu);
            Consultar(nada());
            const qint32 it = Emitida(t, numero, cae, {Consulta() + QLatin1Char(' ') + Codigo(iu)});
            EXPECT_GT(it, iu);
            EXPECT_EQ(Columna("CLIENTE", iu), QStringLiteral("C%1").arg(u.cliente, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(Columna("XMLENVIADO1", iu), pedidoU);
            EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("N"));
            // the next sale asks about no earlier code
            EXPECT_GT(Emitida(s, numero + 1, QStringLiteral("9127%1").arg(cliente, 7, 10, QLatin1Char('0'))), it);
            // a lost sale's own retry: its CFE under its own code
            const qint32 iw = Perdida(w);
            Consultar(nada());
            Firmar(Aceptada(w, numero + 2, cae));
            ClsCtacliWSFE rw = Voucher(w);
            EXPECT_TRUE(SolicitarCFE(rw));
            EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(iw), Envio(iw, w)}));
            EXPECT_EQ(UltimaFila(), iw);
            EXPECT_EQ(Columna("RESULTADO", iw), QStringLiteral("A"));
        }
    }
}

// A lost sale u the cashier abandons, whatever the provider then answers
// about its code, stops no later sale t without a way on: t is issued, or
// the box names u and the one thing to do, and doing it frees the type.
TEST_P(DiaCfe, ALostSaleAbandonedStopsNoSaleWithoutAWayOn)
{
    enum class Camino { Emite, MasTarde, EmitirU };
    struct Caso {
        const char* que;
        bool ucfe;
        std::function<ServicioFalso::Respuesta(const Venta&, int, const QString&)> respuesta;
        Camino camino;
        bool envia = true; // u's retry posts
    };
    auto ucfeCodigo = [&](const char* codigo) {
        return [this, codigo](const Venta&, int numero, const QString& cae) {
            return Ucfe(QLatin1String(codigo), QStringLiteral("Respuesta ") + QLatin1String(codigo), numero, cae);
        };
    };
    auto gfeEstado = [&](const char* estado) {
        return [this, estado](const Venta& u, int numero, const QString& cae) {
            return EstadoGfe(QLatin1String(estado), &u, numero, cae);
        };
    };
    const std::vector<Caso> casos = {
        {"UCFE error 3", true, [this](const Venta&, int, const QString&) { return ErrorUcfe(QStringLiteral("3"), QStringLiteral("Sin datos")); },
         Camino::MasTarde},
        {"UCFE 12", true, ucfeCodigo("12"), Camino::MasTarde},
        {"UCFE 03", true, ucfeCodigo("03"), Camino::MasTarde},
        {"UCFE 89", true, ucfeCodigo("89"), Camino::MasTarde},
        {"UCFE 96", true, ucfeCodigo("96"), Camino::MasTarde},
        {"UCFE 00", true, ucfeCodigo("00"), Camino::EmitirU},
        {"UCFE 01", true, ucfeCodigo("01"), Camino::Emite},
        {"UCFE 05", true, ucfeCodigo("05"), Camino::Emite},
        {"UCFE 30", true, ucfeCodigo("30"), Camino::Emite},
        {"UCFE 31", true, ucfeCodigo("31"), Camino::Emite},
        {"GFE no state", false, [this](const Venta&, int, const QString&) { return EstadoGfe(QString()); }, Camino::Emite},
        {"GFE no document", false, [this](const Venta&, int, const QString&) { return NoExisteGfe(); }, Camino::Emite},
        {"GFE error", false,
         [this](const Venta&, int, const QString&) {
             return Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("3"), QString(), nullptr, 0, QString(),
                        QStringLiteral("Error interno"));
         },
         Camino::MasTarde},
        {"GFE 7", false, gfeEstado("7"), Camino::EmitirU, false},
        {"GFE 11", false, gfeEstado("11"), Camino::EmitirU},
        {"GFE 2", false, gfeEstado("2"), Camino::Emite},
        {"GFE 4", false, gfeEstado("4"), Camino::Emite},
        {"GFE 8", false, gfeEstado("8"), Camino::Emite},
        {"GFE 9", false, gfeEstado("9"), Camino::Emite},
        {"GFE 10", false, gfeEstado("10"), Camino::Emite},
        {"GFE 15", false, gfeEstado("15"), Camino::Emite},
    };
    int cliente = 800;
    for (const Caso& c : casos) {
        ucfe = c.ucfe;
        Types::ParametrosEmpresa.WSProveedor = ucfe ? QStringLiteral("Uruware") : QStringLiteral("GFE");
        for (const Numeracion& k : kNumeraciones) {
            Numerar(k);
            SCOPED_TRACE(std::string(c.que) + ", " + n.que);
            const Venta u{cliente + 1, "219999830019", 550, cliente + 1};
            // the next sale of the type, with the number u never kept
            const Venta t{cliente + 2, "219999830027", 450, u.numero};
            // the provider's numbers apart from the firm's own
            const int numero = 5000 + cliente;
            const QString cae = QStringLiteral("9028%1").arg(cliente, 7, 10, QLatin1Char('0'));
            cliente += 10;
            const qint32 iu = Perdida(u);
            const ServicioFalso::Respuesta r = c.respuesta(u, numero, cae);
            switch (c.camino) {
            case Camino::Emite:
                Consultar(r);
                EXPECT_GT(Emitida(t, numero, cae, {Consulta() + QLatin1Char(' ') + Codigo(iu)}), iu);
                EXPECT_NE(Columna("RESULTADO", iu), QStringLiteral("A"));
                EXPECT_TRUE(Columna("CAE", iu).isEmpty());
                break;
            case Camino::MasTarde:
                Detenida(t, r, iu, u, QStringLiteral("Vuelva a intentarlo más tarde"));
                // later the provider has its word: refused, and t goes
                Consultar(ucfe ? Ucfe(QStringLiteral("05"), QStringLiteral("Rechazado por la DGI"), 0, QString())
                               : EstadoGfe(QStringLiteral("8")));
                EXPECT_GT(Emitida(t, numero, cae, {Consulta() + QLatin1Char(' ') + Codigo(iu)}), iu);
                EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("R"));
                break;
            case Camino::EmitirU: {
                const QString camino = QStringLiteral("Emita de nuevo ese comprobante, con su fecha y sus mismos datos");
                Detenida(t, r, iu, u, camino);
                // u issued again the next day is not u's CFE: told the same
                const Venta manana{u.cliente, u.rut, u.neto, u.numero, nullptr, 1};
                Detenida(manana, c.respuesta(u, numero, cae), iu, u, camino);
                // with its own date and data: it goes on, and the type is free
                Reemitida(u, iu, c.respuesta(u, numero, cae), c.envia, numero, cae);
                const Venta t2{t.cliente, t.rut, t.neto, t.numero + 1};
                EXPECT_GT(Emitida(t2, numero + 1, QStringLiteral("9128%1").arg(cliente, 7, 10, QLatin1Char('0'))), iu);
                break;
            }
            }
        }
    }
}

// GFE's voided states at a lost sale's retry (informed to the ERP, sent to
// GFE's server): the row is settled, never stored as an approval with the
// CAE the query shows, and the sale goes under a code of its own.
TEST_P(DiaCfe, GfeVoidedCfeIsNeverAnApproval)
{
    ConGfe();
    int cliente = 950;
    for (const char* estado : {"9", "10"}) {
        for (const Numeracion& k : kNumeraciones) {
            Numerar(k);
            SCOPED_TRACE(std::string(estado) + ", " + n.que);
            const Venta u{cliente + 1, "219999830019", 250, cliente + 1};
            const int numero = 600 + cliente;
            const QString anulado = QStringLiteral("9030%1").arg(cliente, 7, 10, QLatin1Char('0'));
            const QString cae = QStringLiteral("9031%1").arg(cliente, 7, 10, QLatin1Char('0'));
            cliente += 5;
            const qint32 iu = Perdida(u);
            Consultar(EstadoGfe(QLatin1String(estado), &u, numero, anulado));
            const qint32 nueva = Emitida(u, numero + 1, cae, {Consulta() + QLatin1Char(' ') + Codigo(iu)});
            EXPECT_GT(nueva, iu);
            EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("R"));
            EXPECT_EQ(Columna("CODIGORESPUESTA", iu), (QStringLiteral("0") + QLatin1String(estado)).right(2));
            EXPECT_TRUE(Columna("CAE", iu).isEmpty());
            EXPECT_EQ(Columna("CAE", nueva), cae);
        }
    }
}

// After GFE said it holds a sale's CFE under its code in a state that
// settles nothing, an error answer to that sale's GRABAR refuses nothing:
// the row stays to be asked about, and the sale ends with one CFE under
// one code.
TEST_P(DiaCfe, AGrabarErrorAfterGfeHoldsTheCfeLeavesOneSaleOnOneCode)
{
    ConGfe();
    int cliente = 900;
    for (const Numeracion& k : kNumeraciones) {
        Numerar(k);
        SCOPED_TRACE(n.que);
        const Venta u{cliente + 1, "219999830019", 350, cliente + 1};
        const int numero = 500 + cliente;
        const QString cae = QStringLiteral("9029%1").arg(cliente, 7, 10, QLatin1Char('0'));
        cliente += 10;
        const qint32 iu = Perdida(u);
        Consultar(EstadoGfe(QStringLiteral("1")));
        Firmar(Gfe(QStringLiteral("GRABAR"), QStringLiteral("2"), QString(), nullptr, 0, QString(),
                   QStringLiteral("Ya existe un documento con ese código")));
        ClsCtacliWSFE r = Voucher(u);
        EXPECT_FALSE(SolicitarCFE(r));
        EXPECT_EQ(Recibidos(), Lista({Consulta() + QLatin1Char(' ') + Codigo(iu), Envio(iu, u)}));
        EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("E"));
        EXPECT_EQ(UltimaFila(), iu);
        // the next retry asks again about the same code and takes the CFE
        Reemitida(u, iu, EstadoGfe(QStringLiteral("7"), &u, numero, cae), false, numero, cae);
        EXPECT_EQ(Columna("CAE", iu), cae);
    }
}

// A workstation whose link to the server freezes while it holds the turn
// (its bytes stopped on the way, then the whole process stopped, its links
// open and silent): another workstation is told who holds the turn, since
// when and what to do, and issues within the bound. The frozen one, back,
// learns it lost the turn and sends nothing.
TEST_P(DiaCfe, AWorkstationFrozenWhileHoldingTheTurnHoldsUpNoOneBeyondTheBound)
{
    // a lock file is the process's own: there is no server to free it
    if (GetParam() == Motor::Sqlite) GTEST_SKIP() << "the bound is the server's";
    ucfe = true;
    Dia(200);
    n = kNumeraciones[0];
    Types::ParametrosEmpresa.WSDelegarNumeraciones = QLatin1String(n.delegar);
    const Venta a{701, "219999830019", 100, 0};
    const Venta b{702, "219999830027", 200, 0};
    const qint64 silencio = BloqueoNombrado::SilencioMs;
    const int limite = clsConexion::LimiteBloqueoMs;
    BloqueoNombrado::SilencioMs = 6000;
    const bool my = GetParam() == Motor::Mysql;
    Soporte::Relevo relevo(my ? Soporte::ValorMysql(QStringLiteral("host")) : Soporte::ValorPostgres(QStringLiteral("host")),
                           (my ? Soporte::ValorMysql(QStringLiteral("port")) : Soporte::ValorPostgres(QStringLiteral("port"))).toInt());
    // the other workstation's first link carries its issuing; the turn's own passes
    relevo.OtrosPasan();
    relevo.DetenerAntes("FROM UCFEWS");
    QProcess hijo;
    auto env = QProcessEnvironment::systemEnvironment();
    OtroEquipo(env, a, QStringLiteral("CAJA-7"), relevo.Puerto());
    env.insert(QStringLiteral("RIVI_SALIDA"), Carpeta() + QStringLiteral("salida_congelada"));
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=emision_cfe")});
    ASSERT_TRUE(hijo.waitForStarted(10000));
    QElapsedTimer reloj;
    reloj.start();
    while (!relevo.Detenido() && reloj.elapsed() < 30000 && hijo.state() == QProcess::Running) QThread::msleep(10);
    ASSERT_TRUE(relevo.Detenido()) << hijo.readAll().toStdString();
    const qint64 tomado = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(::kill(pid_t(hijo.processId()), SIGSTOP), 0);

    // b meanwhile: told which workstation holds the turn, since when, and what to do
    servidor->Olvidar();
    clsConexion::LimiteBloqueoMs = 300;
    ui().cajas.clear();
    ClsCtacliWSFE rb = Voucher(b);
    EXPECT_FALSE(SolicitarCFE(rb));
    EXPECT_EQ(Recibidos(), "");
    ASSERT_EQ(ui().cajas.size(), 1u);
    const QString turno = NombreTurnoCFE(QLatin1String(n.tipo));
    const QRegularExpression aviso(QStringLiteral("^No se pudo obtener el bloqueo ") + QRegularExpression::escape(turno) +
                                   QStringLiteral(": lo retiene el equipo CAJA-7 \\((?:127\\.0\\.0\\.1|localhost)\\), usuario MARTA, desde el "
                                                  "(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\. Espere a que termine y "
                                                  "vuelva a intentarlo; si ese equipo se apagó o perdió la conexión, el servidor "
                                                  "libera el bloqueo a más tardar 6 segundos después de su última comunicación\\.$"));
    const auto m = aviso.match(ui().Ultima().texto.replace(QStringLiteral(" a las "), QStringLiteral(" ")));
    ASSERT_TRUE(m.hasMatch()) << ui().Ultima().texto.toStdString();
    const qint64 desde = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy HH:mm:ss")).toSecsSinceEpoch();
    EXPECT_LE(std::abs(desde - tomado), 5) << m.captured(1).toStdString();

    // within the bound the server ends the silent session and its turn: b is issued
    clsConexion::LimiteBloqueoMs = 6000 + 10000;
    Firmar(Aceptada(b, 171, QStringLiteral("90260000701")));
    ClsCtacliWSFE rb2 = Voucher(b);
    EXPECT_TRUE(SolicitarCFE(rb2));
    const qint32 ib = UltimaFila();
    EXPECT_EQ(Recibidos(), Lista({Envio(ib, b)}));
    EXPECT_EQ(Columna("RESULTADO", ib), QStringLiteral("A"));

    // the frozen workstation back: it lost the turn, says so and sends nothing
    servidor->Olvidar();
    ::kill(pid_t(hijo.processId()), SIGCONT);
    relevo.Soltar();
    EXPECT_TRUE(hijo.waitForFinished(30000));
    EXPECT_EQ(hijo.exitCode(), 0) << hijo.readAll().toStdString();
    const QString salida = QString::fromUtf8(Soporte::LeerBytes(Carpeta() + QStringLiteral("salida_congelada")));
    EXPECT_TRUE(salida.startsWith(QStringLiteral("0\n"))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Se perdió el bloqueo ") + turno + QStringLiteral(": "))) << salida.toStdString();
    EXPECT_EQ(Recibidos(), "");
    EXPECT_EQ(Columna("RESULTADO", ib), QStringLiteral("A"));
    clsConexion::LimiteBloqueoMs = limite;
    BloqueoNombrado::SilencioMs = silencio;
}

namespace {

// The fixture's e-Factura, for a process of its own.
struct Fabrica : PruebaCfe::Base {
    using PruebaCfe::Base::Factura;
};

// Another workstation: issues one sale (RIVI_CFE_VENTA) on the database and
// provider it is told, as its own workstation and user; answers whether it
// issued it and what it was told.
int TrabajadorEmision()
{
    Soporte::EntornoGuionado entorno;
    auto valor = [](const char* nombre) { return qEnvironmentVariable(nombre); };
    PruebaLogs::Base base;
    QString error;
    if (!base.Abrir(PruebaLogs::MotorDeNombre(valor("RIVI_CFE_MOTOR")), valor("RIVI_CFE_BASE"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const auto& c : {base.gestion, base.datos}) {
        c->SetComputerName(valor("RIVI_CFE_EQUIPO"));
        c->SetAppUserLoggin(QStringLiteral("MARTA"));
    }
    // the issuing on the link opened first, the one a relay of the test carries
    ConstantesInicio::ConexionGestionDatos = base.gestion;
    BloqueoNombrado::SilencioMs = valor("RIVI_CFE_SILENCIO").toLongLong();
    auto& p = Types::ParametrosEmpresa;
    p = {};
    PruebaCfe::Empresa(valor("RIVI_CFE_SERVICIO") + QStringLiteral("/inbox"));
    p.WSClaveSecreta = QStringLiteral("Cla&ve<9>");
    p.LongitudSucursal = 4;
    if (!valor("RIVI_CFE_PROVEEDOR").isEmpty()) p.WSProveedor = valor("RIVI_CFE_PROVEEDOR");
    const Numeracion& n = kNumeraciones[valor("RIVI_CFE_NUMERACION").toInt()];
    p.WSDelegarNumeraciones = QLatin1String(n.delegar);
    TransporteHttp::AjustesActuales = {valor("RIVI_CFE_CA"), 3000, 5000};
    ConstantesInicio::CarpetaEmpresa = valor("RIVI_CFE_CARPETA");
    RutinasGenerales::MailErrores = QStringLiteral("NULL");
    const QStringList datos = valor("RIVI_CFE_VENTA").split(QLatin1Char('|'));
    if (datos.size() != 4) return 1;
    const QByteArray rut = datos[1].toLatin1();
    const Venta v{datos[0].toInt(), rut.constData(), datos[2].toDouble(), datos[3].toInt()};
    ClsCtacliWSFE r = VoucherDe(Fabrica::Factura(), v, n);
    r.DirectorioImagen = valor("RIVI_CFE_CARPETA") + QStringLiteral("imagenes/");
    if (!valor("RIVI_SENAL").isEmpty()) Soporte::EsperarSenal();
    const bool emitido = DGIWS::SolicitarCFE(r);
    QStringList salida{emitido ? QStringLiteral("1") : QStringLiteral("0")};
    for (const auto& caja : entorno.ui().cajas) salida << caja.texto;
    return Soporte::EscribirSalida(salida.join(QLatin1Char('\n')).toUtf8()) ? 0 : 1;
}

const Soporte::Trabajador kTrabajador(QStringLiteral("emision_cfe"), TrabajadorEmision);

} // namespace

// A workstation that vanished after logging a sale's row and before storing
// its request: nothing went out under the row's code, whatever the provider
// says of it. The next sale of the type (under the number the lost one
// never kept, where the firm numbers) is issued under that code without a
// query, and the row is the next sale's.
TEST_P(DiaCfe, ARowLoggedWithoutItsRequestStopsNoSale)
{
    int cliente = 980;
    for (const bool conUcfe : {true, false}) {
        ucfe = conUcfe;
        Types::ParametrosEmpresa.WSProveedor = ucfe ? QStringLiteral("Uruware") : QStringLiteral("GFE");
        for (const Numeracion& k : kNumeraciones) {
            Numerar(k);
            SCOPED_TRACE(std::string(ucfe ? "UCFE, " : "GFE, ") + n.que);
            const Venta u{cliente + 1, "219999830019", 150, cliente + 1};
            const Venta t{cliente + 2, "219999830027", 160, u.numero};
            const int numero = 700 + cliente;
            const QString cae = QStringLiteral("9032%1").arg(cliente, 7, 10, QLatin1Char('0'));
            cliente += 3;
            ClsCtacliWSFE ru = Voucher(u);
            ru.CodigoAFIP = QLatin1String(n.tipo);
            ClsUcfews fu;
            fu.ConexionActiva(ConstantesInicio::ConexionGestionDatos);
            const qint32 iu = BuscaRegistroUCFE(ru, fu, QStringLiteral("310"));
            ASSERT_GT(iu, 0);
            ASSERT_TRUE(Columna("XMLENVIADO1", iu).isEmpty());
            // a query would hear no verdict: the provider never got the code
            // (UCFE's answers go in the order asked: its query would take the
            // sign-and-send's, another sale's CFE)
            servidor->Reiniciar();
            if (!ucfe)
                Consultar(Gfe(QStringLiteral("CONSULTARCFE"), QStringLiteral("3"), QString(), nullptr, 0, QString(),
                              QStringLiteral("Error interno")));
            Firmar(Aceptada(t, numero, cae));
            ui().cajas.clear();
            ClsCtacliWSFE rt = Voucher(t);
            EXPECT_TRUE(SolicitarCFE(rt)) << (ui().cajas.empty() ? std::string("no box") : ui().Ultima().texto.toStdString());
            EXPECT_EQ(Recibidos(), Lista({Envio(iu, t)}));
            EXPECT_EQ(UltimaFila(), iu);
            EXPECT_EQ(rt.Cai, cae);
            EXPECT_EQ(Columna("RESULTADO", iu), QStringLiteral("A"));
            EXPECT_EQ(Columna("CLIENTE", iu), QStringLiteral("C%1").arg(t.cliente, 3, 10, QLatin1Char('0')));
            EXPECT_TRUE(Columna("XMLENVIADO1", iu).contains(QLatin1String(t.rut)));
            servidor->Reiniciar();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, DiaCfe, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql), PruebaCfe::NombreMotor);
