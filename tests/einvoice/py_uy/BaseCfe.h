#pragma once
// The Uruguayan CFE fixture: the request-log database on an engine, the
// voucher-code, document-type, province and country rows the flow reads, the
// company's provider and issuer settings, and the fake service acting as
// UCFE or GFE with answers built from the recordings in datos/cfe/. As the
// real UCFE service does, the fake knows only requests with its SOAP action
// and its namespace: every test fails on any other it received.
#include "BaseSifen.h"
#include "HerramientasCfe.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/TransporteHttp.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <memory>

namespace PruebaCfe {

using PruebaLogs::Motor;

inline QString Grabacion(const QString& nombre)
{
    return QString::fromUtf8(Soporte::LeerBytes(QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/py_uy/datos/cfe/") + nombre));
}

// A recording with its {NAME} placeholders filled.
inline QString Llenar(QString t, const QMap<QString, QString>& valores)
{
    for (auto it = valores.begin(); it != valores.end(); ++it) t.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return t.remove(QRegularExpression(QStringLiteral("\\{[A-Z]+\\}")));
}

// A UCFE Invoke answer.
inline QString RespuestaUCFE(const QMap<QString, QString>& v) { return Llenar(Grabacion(QStringLiteral("ucfe_invoke.xml")), v); }

// The CFE document GFE keeps.
inline QString CfeGFE(const QMap<QString, QString>& v) { return Llenar(Grabacion(QStringLiteral("gfe_cfe.xml")), v); }

// A UCFE answer with every field of an acceptance of the e-Factura fixture:
// error code, answer code, the message of either, and the QR image (its
// recorded one when null).
inline QString AceptacionUCFE(const QString& error, const QString& codigo, const QString& mensaje = QString(),
                              const QString& qr = QString())
{
    return RespuestaUCFE({{QStringLiteral("ERROR"), error},
                          {QStringLiteral("CODRTA"), codigo},
                          {QStringLiteral("MENSAJERTA"), mensaje},
                          {QStringLiteral("MENSAJEERROR"), error == QLatin1String("0") ? QString() : mensaje},
                          {QStringLiteral("SERIE"), QStringLiteral("A")},
                          {QStringLiteral("NUMERO"), QStringLiteral("123")},
                          {QStringLiteral("CAE"), QStringLiteral("90260000001")},
                          {QStringLiteral("VENCIMIENTO"), QStringLiteral("2027-12-31")},
                          {QStringLiteral("SEGURIDAD"), QStringLiteral("Ab12Cd")},
                          {QStringLiteral("QR"), qr.isNull() ? QStringLiteral("Qk0eAAAAAAAAAA==") : qr},
                          {QStringLiteral("TIPO"), QStringLiteral("111")}});
}

// The CFE of the e-Factura fixture as a provider keeps it, under a CAE.
inline QMap<QString, QString> DatosFactura(const QString& cae)
{
    return {{QStringLiteral("RAIZ"), QStringLiteral("eFact")},     {QStringLiteral("TIPO"), QStringLiteral("111")},
            {QStringLiteral("SERIE"), QStringLiteral("A")},        {QStringLiteral("NUMERO"), QStringLiteral("123")},
            {QStringLiteral("EMISION"), QStringLiteral("2026-12-14")}, {QStringLiteral("VENCIMIENTO"), QStringLiteral("2027-01-13")},
            {QStringLiteral("TIPODOC"), QStringLiteral("2")},      {QStringLiteral("DOCUMENTO"), QStringLiteral("219999830019")},
            {QStringLiteral("LINEAS"), QStringLiteral("1")},       {QStringLiteral("TOTAL"), QStringLiteral("122")},
            {QStringLiteral("CAE"), cae}};
}

// A GFE answer: the return structure escaped inside the operation's answer.
inline QString RespuestaGFE(const QString& operacion, const QMap<QString, QString>& retorno)
{
    QString r = Llenar(Grabacion(QStringLiteral("gfe_retorno.xml")), retorno).trimmed();
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return Llenar(Grabacion(QStringLiteral("gfe_respuesta.xml")), {{QStringLiteral("OPERACION"), operacion}, {QStringLiteral("RETORNO"), r}});
}

inline ServicioFalso::Respuesta Xml(const QString& texto, int estado = 200)
{
    return ServicioFalso::Respuesta::Texto(estado, texto);
}

// The document codes of the CFEs a provider received: UCFE's Uuid of the
// sign-and-send messages, GFE's BanDocCodERP of GRABAR.
inline QStringList CodigosRecibidos(const QList<ServicioFalso::Pedido>& pedidos)
{
    QStringList r;
    static const QRegularExpression uuid(QStringLiteral("<web:TipoMensaje>310</web:TipoMensaje>\\s*<web:Uuid>([^<]*)</web:Uuid>"));
    static const QRegularExpression gfe(QStringLiteral("&lt;BanDocCodERP&gt;([^&]*)&lt;/BanDocCodERP&gt;"));
    for (const auto& p : pedidos) {
        const QString t = p.Texto();
        if (auto m = uuid.match(t); m.hasMatch()) r << m.captured(1);
        else if (auto g = gfe.match(t); g.hasMatch() && p.operacion == QLatin1String("GRABAR")) r << g.captured(1);
    }
    return r;
}

// A Uruguayan company on UCFE at the given address (testing mode, the
// provider numbering), the issuer as the DGI knows it.
inline void Empresa(const QString& direccion)
{
    auto& p = Types::ParametrosEmpresa;
    p.WSModo = QStringLiteral("T");
    p.WSProveedor = QStringLiteral("Uruware");
    p.WSURLTesting = direccion;
    p.WSURLProduccion = QStringLiteral("https://nadie.invalid/inbox");
    p.WSCodigoComercio = QStringLiteral("C01");
    p.WSCodigoTerminal = QStringLiteral("T01");
    p.WSPuntoEmision = QStringLiteral("1");
    p.WSSucursalDGI = QStringLiteral("1");
    p.WSUsuario = QStringLiteral("usuario");
    p.WSClaveSecreta = QStringLiteral("clave");
    p.WSDelegarNumeraciones = QStringLiteral("S");
    p.CuitNumerico = QStringLiteral("211234560019");
    p.NombreEmpresa = QStringLiteral("Comercial de Prueba S.A.");
    p.WSSucursalTelefono = QStringLiteral("29001234");
    p.WSSucursalNombre = QStringLiteral("Casa Central");
    p.WSSucursalDireccion = QStringLiteral("Av. 18 de Julio 1234");
    p.WSSucursalLocalidad = QStringLiteral("Montevideo");
    p.WSSucursalNombreDepartamento = QStringLiteral("Montevideo");
}

// The country row of Uruguay: ISO code "UY", as the DGI's schema wants it.
inline const QString kFilaUruguay = QStringLiteral("Uruguay                            UY   Republica Oriental del Uruguay");

class Base : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    static void SetUpTestSuite() { servidor = std::make_unique<ServicioFalso>(); }
    static void TearDownTestSuite() { servidor.reset(); }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        servidor->Reiniciar();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        ASSERT_TRUE(PruebaSifen::Crear(base, GetParam(), Carpeta(), &error)) << error.toStdString();
        base.datos->SetAppUserLoggin(QStringLiteral("DEMO"));
        // voucher codes: kind at positions 16-17
        for (const auto& [codigo, clase] : std::vector<std::pair<const char*, const char*>>{
                 {"FCA", "FC"}, {"TQA", "TQ"}, {"NCA", "NC"}, {"NDA", "ND"}, {"REM", "RE"}, {"DRE", "DR"},
                 {"FPR", "FP"}, {"CPR", "CP"}, {"DPR", "DP"}, {"OPG", "OP"}, {"REC", "RC"}, {"OTR", "XX"}})
            ASSERT_TRUE(Tabla(QStringLiteral("SI121") + QLatin1String(codigo), QStringLiteral("Comprobante    ") + QLatin1String(clase)));
        // document types: kind at position 21 ("2" DNI ... "C" RUT)
        ASSERT_TRUE(Tabla(QStringLiteral("SI21180"), QStringLiteral("RUT                 C")));
        ASSERT_TRUE(Tabla(QStringLiteral("SI21196"), QStringLiteral("Cedula              4")));
        ASSERT_TRUE(Tabla(QStringLiteral("SI21194"), QStringLiteral("Pasaporte           3")));
        ASSERT_TRUE(Tabla(QStringLiteral("SI03110"), QStringLiteral("Montevideo          resto")));
        ASSERT_TRUE(Tabla(QStringLiteral("SI031CA"), QStringLiteral("Canelones con un nombre largo")));
        ASSERT_TRUE(Tabla(QStringLiteral("SI281858"), kFilaUruguay));
        Types::ParametrosEmpresa = {};
        Empresa(servidor->Base() + QStringLiteral("/inbox"));
        Types::ParametrosEmpresa.WSClaveSecreta = QStringLiteral("Cla&ve<9>");
        Types::ParametrosEmpresa.LongitudSucursal = 4;
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 5000};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        // no mail offer after an error answer
        RutinasGenerales::MailErrores = QStringLiteral("NULL");
    }
    void TearDown() override
    {
        if (servidor && servidor->Iniciado())
            for (const auto& pedido : servidor->Pedidos())
                if (pedido.operacion == QLatin1String("Invoke")) {
                    EXPECT_EQ(HerramientasCfe::PedidoUCFEAjeno(pedido).toStdString(), "")
                        << "the UCFE service does not know request " << pedido.numero;
                }
        TransporteHttp::AjustesActuales = {};
        Types::ParametrosEmpresa = {};
        RutinasGenerales::MailErrores.clear();
        Soporte::PruebaConUi::TearDown();
    }
    bool Tabla(const QString& clave, const QString& funcion)
    {
        return base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('") + clave + QStringLiteral("', '") +
                        funcion + QStringLiteral("')"));
    }
    // An e-Factura at the basic rate: one line of 100 plus VAT 22.
    static ClsCtacliWSFE Factura()
    {
        ClsCtacliWSFE c;
        c.CODIGO = QStringLiteral("FCA");
        c.LETRA = QStringLiteral("A");
        c.FISCAL = QStringLiteral("E");
        c.NROREALCLI = QStringLiteral("C001");
        c.CLTEPROV = QStringLiteral("C");
        c.SUCURSALEMISION = QStringLiteral("0001");
        c.CODIGOCUIT = QStringLiteral("80");
        c.CUIT = QStringLiteral("219999830019");
        c.SetRAZONSOCIAL(QStringLiteral("Cliente de Prueba S.R.L."));
        c.SetDOMICILIO(QStringLiteral("Rondeau 1550"));
        c.SetLOCALIDAD(QStringLiteral("Montevideo"));
        c.PROVINCIA = QStringLiteral("10");
        c.CodPais = QStringLiteral("858");
        c.CODPOSTAL = QStringLiteral("11800");
        c.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
        c.FECVENC = Vb::FechaOle(QDate(2027, 1, 13));
        c.MONEDAEXPORTACION = QStringLiteral("UYU");
        c.TOTALML = 122;
        c.IVATASA.Fijar(0, QStringLiteral("1"));
        c.SetIVAAlic(0, 22);
        c.IVABaseImp.Fijar(0, 100);
        c.IVAImporte.Fijar(0, 22);
        c.ITDESCRIPCION.Fijar(0, QStringLiteral("Servicio mensual"));
        c.ITCODIGO.Fijar(0, QStringLiteral("SRV01"));
        c.ITCANTIDAD.Fijar(0, 1);
        c.ITPRECIO.Fijar(0, 100);
        c.ITIMPORTE.Fijar(0, 100);
        c.ITINDICADOR.Fijar(0, QStringLiteral("3"));
        return c;
    }
    QVariant Fila(const QString& columna, qint32 id)
    {
        return base.Valor(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM UCFEWS WHERE ID=") + QString::number(id));
    }
    int Filas() { return base.Valor(QStringLiteral("SELECT COUNT(*) FROM UCFEWS")).toInt(); }
    // Earlier request rows set aside under another mode: the next voucher
    // does not find them, and as none is deleted the next row's ID follows
    // the highest on every engine.
    bool Apartar() { return base.Sql(QStringLiteral("UPDATE UCFEWS SET MODO='X'")); }
    // The document code the next request row gets (UCFE's Uuid, GFE's
    // DocCodERP), while rows are only set aside.
    QString ProximoCodigo()
    {
        return QStringLiteral("T01-") + QString::number(base.Valor(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM UCFEWS")).toInt());
    }
    inline static std::unique_ptr<ServicioFalso> servidor;
    PruebaLogs::Base base;
};

// The fixture with a folder for the voucher's files (QR image, PDF, answer).
class ConImagenes : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        imagenes = Carpeta() + QStringLiteral("imagenes/");
        QDir().mkpath(imagenes);
    }
    // The e-Factura with its files beside it.
    ClsCtacliWSFE Voucher()
    {
        ClsCtacliWSFE c = Factura();
        c.DirectorioImagen = imagenes;
        return c;
    }
    QString imagenes;
};

inline std::string NombreMotor(const ::testing::TestParamInfo<Motor>& i) { return PruebaLogs::NombreMotor(i.param); }

} // namespace PruebaCfe
