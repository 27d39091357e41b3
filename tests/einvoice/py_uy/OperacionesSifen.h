/*
 * Keeps one fake service and one certificate alive for a whole suite, and gives each test a fresh
 * database and freshly filled globals. SetUp points the process-wide settings at the fake service
 * before the test body runs, and TearDown empties most of them again. A test queues answers with
 * Responder, runs the code it is about, then looks at what was sent through Pedidos and at what
 * was stored through Valor, Letra or Resumen. GetParam picks the engine, so a single test body
 * covers all the engines it is instantiated for.
 */
#pragma once
// The fixture of the batch, event and query operations: a management
// database (SQLite always, PostgreSQL through RIVI12_TEST_PG), the fake
// service on 127.0.0.1 answering recordings written from the manual, a
// Paraguayan company and a signing certificate made with openssl.
#include "BaseSifen.h"
#include "HerramientasSifen.h"
#include "ServicioFalso.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Types.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"
#include "einvoice/py_uy/SETWSTransporte.h"
#include "platform/TransporteHttp.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

class OperacionesSifen : public Soporte::PruebaConUi, public ::testing::WithParamInterface<PruebaLogs::Motor> {
protected:
    // The certificate error is kept in a static and asserted in SetUp, so each test reports it
    // instead of going on without a certificate.
    static void SetUpTestSuite()
    {
        servidor = std::make_unique<ServicioFalso>();
        certificados = std::make_unique<QTemporaryDir>();
        errorCertificado = HerramientasSifen::CrearCertificado(certificados->path() + QLatin1Char('/'), kClave, cert, p12);
    }
    static void TearDownTestSuite()
    {
        servidor.reset();
        certificados.reset();
    }
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        ASSERT_TRUE(servidor->Iniciado()) << servidor->Error().toStdString();
        ASSERT_TRUE(errorCertificado.isEmpty()) << errorCertificado.toStdString();
        // The service outlives the single test, so it is reset here before the test sets its own
        // answers.
        servidor->Reiniciar();
        QString error;
        ASSERT_TRUE(PruebaSifen::Crear(base, GetParam(), Carpeta(), &error)) << error.toStdString();
        base.datos->SetAppUserLoggin(QStringLiteral("DEMO"));
        auto& p = Types::ParametrosEmpresa;
        // The parameters are a global shared by the whole process. Emptying them first gives every
        // field not assigned below its default value.
        p = {};
        p.Pais = QStringLiteral("P");
        p.WSModo = QStringLiteral("T");
        p.LongitudSucursal = 6;
        p.CuitNumerico = QStringLiteral("800695631");
        p.Cuit = QStringLiteral("80069563-1");
        p.TipoPersona = QStringLiteral("F");
        p.NombreEmpresa = QStringLiteral("Empresa & Cía S.A.  ");
        p.SucursalFE = QStringLiteral("001001");
        p.WSCertificado = p12;
        p.WSCertificadoClave = kClave;
        p.WSClaveSecretaID = QStringLiteral("1");
        p.WSClaveSecreta = QStringLiteral("ABCD0000000000000000000000000000");
        // The first host is under .invalid, a reserved domain that does not resolve, so a request
        // sent there fails. The second is the fake service.
        SETWS::HostsActuales = {QStringLiteral("https://nadie.invalid"), servidor->Base()};
        TransporteHttp::AjustesActuales = {servidor->CA(), 3000, 8000};
        SETWS::TiemposActuales = {1000, 2000, 2000, 3000};
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        RutinasGenerales::MailErrores = QStringLiteral("NULL");
    }
    // The globals outlive the fixture, so they are emptied before the base class takes down its
    // own part.
    void TearDown() override
    {
        SETWS::HostsActuales = {};
        SETWS::TiemposActuales = {};
        TransporteHttp::AjustesActuales = {};
        Types::ParametrosEmpresa = {};
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }

    // A recording with its placeholders filled.
    static QString Grabacion(const QString& archivo, const QList<QPair<QString, QString>>& valores = {})
    {
        QString t = HerramientasSifen::Datos(archivo);
        // Replacements run in list order over the whole text: the pair ID, 7 turns {ID} into 7. A
        // placeholder without a pair stays as it is.
        for (const auto& v : valores) t.replace(QLatin1Char('{') + v.first + QLatin1Char('}'), v.second);
        return t;
    }
    void Responder(const QString& ruta, const QString& cuerpo)
    {
        servidor->Fijar(ruta, ServicioFalso::Respuesta::Texto(200, cuerpo));
    }
    QList<ServicioFalso::Pedido> Pedidos(const QString& ruta) const
    {
        QList<ServicioFalso::Pedido> r;
        for (const auto& p : servidor->Pedidos())
            if (p.ruta == ruta) r << p;
        return r;
    }
    bool Existe(const QString& nombre) const { return QFile::exists(Carpeta() + nombre); }
    QVariant Valor(const QString& columna, qint32 id)
    {
        // The column name goes into the SQL as written, so callers must pass a plain column name.
        return base.Valor(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM SIFENWSFE WHERE ID=") + QString::number(id));
    }
    QString Letra(qint32 id) { return Valor(QStringLiteral("RESULTADO"), id).toString(); }
    // What a decoy row compares: the caller's outcome, the row's result,
    // codes and error, and the boxes shown (then cleared).
    QString Resumen(bool resultado, qint32 id)
    {
        // NULL reads as empty text, so a true outcome with six empty columns and no boxes gives
        // "true||||||".
        QStringList t{resultado ? QStringLiteral("true") : QStringLiteral("false")};
        for (const char* c : {"RESULTADO", "CODIGORESPUESTA", "MENSAJERESPUESTA", "CODIGOERROR", "DESCRIPCIONERROR", "LOTE"})
            t << Valor(QString::fromLatin1(c), id).toString();
        for (const auto& c : ui().cajas) t << c.titulo + QLatin1Char(':') + c.texto;
        // Titulos called after this returns an empty list until another box is shown.
        ui().cajas.clear();
        return t.join(QLatin1Char('|'));
    }
    // The titles of the boxes shown, in order.
    QStringList Titulos()
    {
        QStringList t;
        for (const auto& c : ui().cajas) t << c.titulo;
        return t;
    }

    static inline const QString kClave = QStringLiteral("clave de prueba");
    static inline std::unique_ptr<ServicioFalso> servidor;
    static inline std::unique_ptr<QTemporaryDir> certificados;
    static inline QString cert, p12, errorCertificado;
    // Not static: GoogleTest builds a new fixture object per test, so each test opens its own
    // base.
    PruebaLogs::Base base;
};

// Use it once per fixture class, at namespace scope. The lambda puts the engine's name into the
// test name.
#define RIVI_MOTORES_SIFEN(Prueba)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Motores, Prueba, ::testing::Values(PruebaLogs::Motor::Sqlite, PruebaLogs::Motor::Postgres), \
                             [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); })
