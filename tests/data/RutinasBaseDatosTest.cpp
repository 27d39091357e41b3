// The data-access wrappers and their error policy, on SQLite and PostgreSQL.
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "support/Soporte.h"

#include <QFile>

namespace RB = RutinasBaseDatos;
namespace CI = ConstantesInicio;
using Interfaz::vbCritical;
using Interfaz::vbInformation;

namespace {

// One call of the error mail sender.
struct MailEnviado {
    // The order here matters: SetUp fills the struct by position as {d, a, c, adj, m}, so the
    // attachments come before the flag, while the sender receives the flag before them.
    QString destinatarios, asunto, cuerpo, adjuntos;
    bool mostrar = true;
};

// Fixture for the tests below. The connections, globals and mail sender are process-wide, so SetUp
// puts them in a known state and TearDown undoes it; the sender is replaced by one that only
// records its calls in mails.
class Envoltorios : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        // The base class goes first because Carpeta() is needed further down.
        PruebaConUi::SetUp();
        CI::RestableceGlobales();
        RutinasGenerales::ModoConsulta.clear();
        // An address has to be present for the mail to be offered;
        // MailDeErrorSoloCuandoCorresponde shows the values that turn the offer off.
        RutinasGenerales::MailErrores = QStringLiteral("soporte@example.com");
        // Left empty, the question takes its built-in text, "Desea enviar el error por e-mail?".
        RutinasGenerales::PreguntaMailErrores.clear();
        CI::CarpetaEmpresa = Carpeta();
        // These two names, joined to the folder, are what the error mail is expected to attach.
        CI::ArchivoLog = QStringLiteral("Rivi12.log");
        CI::ArchivoIniBase = QStringLiteral("Kel2Base.ini");
        // The lock waits are cut short because TransaccionFallidaEsFatal commits against a read
        // lock that nobody releases, so that commit can only end by giving up.
        clsConexion::EsperaBloqueoMs = 20;
        clsConexion::EsperaMotorBloqueoMs = 50;
        clsConexion::LimiteBloqueoMs = 1000;
        // The lambda captures the fixture through this, so it must not outlive the test; TearDown
        // clears it.
        RB::FRMMailMAPISend = [this](const QString& d, const QString& a, const QString& c, bool m, QString& r,
                                     const QString& adj) {
            mails.push_back({d, a, c, adj, m});
            // The sender's result text travels back through r; the wrapper shows it afterwards in
            // the "Envío de correo" box, where EjecutarCRCuentaYTituloDelMail looks for it.
            r = QStringLiteral("Correo enviado");
            return qint32(0);
        };
    }
    void TearDown() override
    {
        // Roughly the reverse of SetUp: close what the globals hold, then reset the globals, and
        // leave the base class for last.
        CI::CierraConexiones();
        CI::RestableceGlobales();
        RB::FRMMailMAPISend = nullptr;
        RutinasGenerales::ModoConsulta.clear();
        RutinasGenerales::MailErrores.clear();
        PruebaConUi::TearDown();
    }

    // A management connection on a SQLite file of the test folder, opened
    // through the wrapper, with table T.
    std::shared_ptr<clsConexion> AbrirSqlite(const QString& nombre = QStringLiteral("gestion.db"))
    {
        // SQLite accepts a zero-byte file as an empty database. The file is created only when
        // missing, so a second call with the same name opens another connection on the same data,
        // which is how the tests get their "other terminal".
        if (!QFile::exists(Carpeta() + nombre)) Soporte::EscribirBytes(Carpeta() + nombre, QByteArray());
        auto c = std::make_shared<clsConexion>();
        c->SetTipoDeBase(QStringLiteral("ACCESS"));
        c->SetDirectorioEmpresa(Carpeta());
        c->SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        // Takes the global as it stands at opening time. A test that flips the switch later has to
        // set both the global and the connection, as HistoriaDeTransacciones does.
        c->SetTransacciones(CI::UsaTransacciones);
        // EXPECT rather than ASSERT, since ASSERT_TRUE needs a function returning void and this
        // one hands back the connection. A failed opening therefore still returns a pointer.
        EXPECT_TRUE(RB::AbrirBase(*c, QString(), Carpeta() + nombre, QString(), QString(), QString(), QString(),
                                  QStringLiteral("Gestión"), QString(), false));
        return c;
    }

    // Opens a connection to the given database on the test PostgreSQL server, whose host, user and
    // port come from Soporte. The password goes empty, and the port travels as a "port=" option.
    // If the opening fails, the text of the last box is printed with the failure.
    std::shared_ptr<clsConexion> AbrirPostgres(const QString& base)
    {
        auto c = std::make_shared<clsConexion>();
        c->SetTipoDeBase(QStringLiteral("POSTGRESQL"));
        c->SetVersionBaseDeDatos(QStringLiteral("15"));
        c->SetDirectorioEmpresa(Carpeta());
        c->SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        c->SetTransacciones(CI::UsaTransacciones);
        EXPECT_TRUE(RB::AbrirBase(*c, QStringLiteral("POSTGRESQL"), Soporte::ValorPostgres(QStringLiteral("host")),
                                  base, Soporte::ValorPostgres(QStringLiteral("user")), QString(),
                                  QStringLiteral("port=") + Soporte::ValorPostgres(QStringLiteral("port")),
                                  QStringLiteral("Gestión"), QString(), false))
            << ui().Ultima().texto.toStdString();
        return c;
    }

    // MySQL counterpart of AbrirPostgres. It passes a password and sets no server version, and the
    // provider name given to AbrirBase, MYSQLPROV, differs from the base type MYSQL set on the
    // connection.
    std::shared_ptr<clsConexion> AbrirMysql(const QString& base)
    {
        auto c = std::make_shared<clsConexion>();
        c->SetTipoDeBase(QStringLiteral("MYSQL"));
        c->SetDirectorioEmpresa(Carpeta());
        c->SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
        c->SetTransacciones(CI::UsaTransacciones);
        EXPECT_TRUE(RB::AbrirBase(*c, QStringLiteral("MYSQLPROV"), Soporte::ValorMysql(QStringLiteral("host")), base,
                                  Soporte::ValorMysql(QStringLiteral("user")), Soporte::ValorMysql(QStringLiteral("password")),
                                  QStringLiteral("port=") + Soporte::ValorMysql(QStringLiteral("port")),
                                  QStringLiteral("Gestión"), QString(), false))
            << ui().Ultima().texto.toStdString();
        return c;
    }

    // Both constraints are used by the tests: the primary key makes a repeated NUMERO fail, and
    // NOT NULL on NOMBRE makes a row update fail. An ASSERT in here leaves only this helper, so
    // the calling test carries on after a failure.
    void CrearTabla(clsConexion& c)
    {
        ASSERT_TRUE(RB::Ejecutar(QStringLiteral("CREATE TABLE T (NUMERO VARCHAR(10) NOT NULL PRIMARY KEY, "
                                                "NOMBRE VARCHAR(40) NOT NULL)"),
                                 c, QStringLiteral("Crear")));
    }

    // Counts rows through the read wrapper. COUNT(*) gives one row even on an empty table, so the
    // read has a value to return; the recordset is closed before leaving so that it does not stay
    // open on the connection.
    int Cantidad(clsConexion& c, const QString& tabla = QStringLiteral("T"))
    {
        Recordset rs;
        RB::AbrirRecordset(rs, QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabla, 3, 2, c);
        const int n = static_cast<int>(rs.Numero(QStringLiteral("N")));
        c.CloseRecordset(rs);
        return n;
    }

    // Counts the recorded boxes that carry the critical icon. The mask 0x70 keeps the icon bits
    // and drops the button bits: with the usual MsgBox values, critical plus Yes/No is 16 + 4 =
    // 20, and 20 & 0x70 is 16 again. Comparing the whole style would miss such a box.
    int CajasCriticas() const
    {
        int n = 0;
        for (const auto& c : entorno_->ui().cajas)
            if ((c.estilo & 0x70) == vbCritical) ++n;
        return n;
    }

    // Calls received by the replaced sender, oldest first. It starts empty in each test, but tests
    // that loop over several cases must clear it themselves.
    std::vector<MailEnviado> mails;
};

} // namespace

// ---------------------------------------------------------------- reads

TEST_F(Envoltorios, LecturaSinFilasNoEsError)
{
    auto c = AbrirSqlite();
    CrearTabla(*c);
    Recordset rs;
    // False here means "no rows", not a failure; the recordset being open is what tells the two
    // apart.
    EXPECT_FALSE(RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T"), 3, 2, *c));
    EXPECT_TRUE(rs.IsOpen());
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES (") + RB::Comillas(QStringLiteral("1")) +
                                 QLatin1Char(',') + RB::Comillas(QStringLiteral("Uno")) + QLatin1Char(')'),
                             *c, QStringLiteral("Graba")));
    // Passes the shared pointer itself, not *c, so the overload taking it is exercised too. The
    // recordset is opened again without closing it first.
    EXPECT_TRUE(RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T"), 3, 2, c));
    EXPECT_EQ(rs.Texto(QStringLiteral("NOMBRE")), QStringLiteral("Uno"));
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_TRUE(mails.empty());
}

// A failed read ends the program. In the tests that end arrives as a FinInterceptado exception,
// which lets the code look at what was left behind. The case runs twice, because the error box may
// come from the wrapper or from the connection depending on SetMostrarErrores.
TEST_F(Envoltorios, LecturaFallidaEsFatal)
{
    for (bool mostrar : {false, true}) {
        SCOPED_TRACE(mostrar ? "the connection boxes" : "the wrapper boxes");
        // Boxes and mails pile up over the test, and the counts below are per pass.
        ui().cajas.clear();
        mails.clear();
        // The connections go in the globals because the fatal path closes those, not just the
        // failing one. The accounting connection sits on another file and takes no part in the
        // error, so finding it closed proves the point.
        CI::ConexionGestion = AbrirSqlite();
        CI::ConexionContable = AbrirSqlite(QStringLiteral("contable.db"));
        auto& c = *CI::ConexionGestion;
        c.SetMostrarErrores(mostrar);
        ui().respuestas = {Interfaz::vbYes};   // send the error mail
        Recordset rs;
        try {
            RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM NO_EXISTE"), 3, 2, c);
            FAIL() << "a failed read must end the run";
        } catch (const Proceso::FinInterceptado& fin) {
            EXPECT_NE(fin.codigo, 0);
        }
        // exactly one error box, whoever shows it
        EXPECT_EQ(CajasCriticas(), 1);
        // Title and text layout are checked only for the wrapper's own box; the connection
        // composes its box in its own way.
        if (!mostrar) {
            // The error box comes before the mail question, hence front().
            const auto& caja = ui().cajas.front();
            EXPECT_EQ(caja.titulo, QStringLiteral("Abrir Recordset"));
            EXPECT_TRUE(caja.texto.contains(QStringLiteral("\r\n\r\nError Nº: "))) << caja.texto.toStdString();
            EXPECT_TRUE(caja.texto.contains(QStringLiteral("(Origen: "))) << caja.texto.toStdString();
        }
        // the mail was offered and sent, then every connection closed
        EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Enviar el error por E-Mail")));
        ASSERT_EQ(mails.size(), 1u);
        // Only the two ends of the subject are fixed; what stands between them is left open.
        EXPECT_TRUE(mails[0].asunto.startsWith(QStringLiteral("Error ")));
        EXPECT_TRUE(mails[0].asunto.endsWith(QStringLiteral(" Abrir Recordset")));
        // The global pointers are still set after the end of the run: the connections are closed,
        // not released, so State() can be asked.
        EXPECT_EQ(CI::ConexionGestion->State(), 0);
        EXPECT_EQ(CI::ConexionContable->State(), 0);
        // The second pass starts from fresh globals instead of the connections just closed.
        CI::RestableceGlobales();
    }
}

// With ModoConsulta set, a bad read is the user's own query failing: it shows its box, returns
// false and leaves the connection open, without the mail offer or the end of the run. False is
// then ambiguous, since a read without rows returns it as well.
TEST_F(Envoltorios, LecturaFallidaEnModoConsultaDevuelveFalso)
{
    auto c = AbrirSqlite();
    c->SetMostrarErrores(false);
    RutinasGenerales::ModoConsulta = QStringLiteral("ConsultaSQL");
    Recordset rs;
    EXPECT_FALSE(RB::AbrirRecordset(rs, QStringLiteral("SELEC mal escrito"), 3, 2, *c));
    EXPECT_EQ(CajasCriticas(), 1);
    EXPECT_TRUE(mails.empty());
    EXPECT_FALSE(ui().AlgunaContiene(QStringLiteral("Enviar el error por E-Mail")));
    EXPECT_EQ(c->State(), 1);
    // the next statement is translated again
    EXPECT_TRUE(c->ConvertirSentencia());
    // a failed statement offers no mail in this mode either
    EXPECT_FALSE(RB::Ejecutar(QStringLiteral("DELETE FROM NO_EXISTE"), *c, QStringLiteral("Borrar")));
    EXPECT_TRUE(mails.empty());
    EXPECT_TRUE(c->ConvertirSentencia());
}

// ---------------------------------------------------------------- statements

TEST_F(Envoltorios, EjecucionFallidaInformaYDevuelveFalso)
{
    // Unlike a failed read, a failed statement returns to the caller. Both settings of
    // SetMostrarErrores must give one critical box, neither two nor none.
    for (bool mostrar : {false, true}) {
        SCOPED_TRACE(mostrar ? "the connection boxes" : "the wrapper boxes");
        ui().cajas.clear();
        mails.clear();
        auto c = AbrirSqlite();
        c->SetMostrarErrores(mostrar);
        ui().respuestas = {Interfaz::vbOK, Interfaz::vbNo};   // the error box, then no mail
        EXPECT_FALSE(RB::Ejecutar(QStringLiteral("UPDATE NO_EXISTE SET A=1"), *c, QStringLiteral("Graba Tablas")));
        EXPECT_EQ(CajasCriticas(), 1);
        if (!mostrar) {
            EXPECT_EQ(ui().cajas.front().titulo, QStringLiteral("Graba Tablas"));
        }
        // The mail was offered but answered No, so nothing reaches the sender.
        EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Enviar el error por E-Mail")));
        EXPECT_TRUE(mails.empty());
        EXPECT_EQ(c->State(), 1);   // the run goes on
        // Closed by hand because this connection is not in the globals that TearDown closes, and
        // the next pass opens the same file.
        c->CloseDB();
    }
}

TEST_F(Envoltorios, EjecutarCRCuentaYTituloDelMail)
{
    auto c = AbrirSqlite();
    CrearTabla(*c);
    qint32 n = -1;
    ASSERT_TRUE(RB::EjecutarCR(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('1','a')"), *c,
                               QStringLiteral("Alta"), n));
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('2','b')"), *c, QStringLiteral("Alta")));
    ASSERT_TRUE(RB::EjecutarCR(QStringLiteral("UPDATE T SET NOMBRE='x'"), *c, QStringLiteral("Cambio"), n));
    // The UPDATE has no WHERE and touches both rows, so n is 2. The count belongs to the last
    // statement alone; adding it to the first insert's row would have given 3.
    EXPECT_EQ(n, 2);
    c->SetMostrarErrores(false);
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbYes};   // the critical box, then yes to the mail
    // A value no statement here could produce, so the 0 checked below must have been written by
    // the failing call.
    n = 7;
    EXPECT_FALSE(RB::EjecutarCR(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('1','dup')"), *c,
                                QStringLiteral("Alta"), n));
    EXPECT_EQ(n, 0);
    ASSERT_EQ(mails.size(), 1u);
    // The subject ends in the fixed name " ExecuteCR", not in the "Alta" title the caller passed,
    // which goes to the box.
    EXPECT_TRUE(mails[0].asunto.endsWith(QStringLiteral(" ExecuteCR")));
    EXPECT_EQ(mails[0].destinatarios, QStringLiteral("soporte@example.com"));
    EXPECT_FALSE(mails[0].mostrar);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Envío de correo"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Correo enviado"));
}

// ---------------------------------------------------------------- error mail

TEST_F(Envoltorios, MailDeErrorSoloCuandoCorresponde)
{
    // The padding is there to check that the name is trimmed before it goes into the body.
    Types::ParametrosEmpresa.NombreEmpresa = QStringLiteral("  Empresa Demo  ");
    ui().respuestas = {Interfaz::vbYes};
    RB::EnviaErrorPorMail(QStringLiteral("Prueba"), QStringLiteral("texto del error"));
    ASSERT_EQ(mails.size(), 1u);
    // Refers into the vector, so it is good only until another mail is recorded. The later calls
    // in this test send none.
    const auto& m = mails[0];
    // Body order: company, system, version, then a blank line and the error text at the very end.
    EXPECT_TRUE(m.cuerpo.startsWith(QStringLiteral("Empresa: Empresa Demo\r\nSistema: "))) << m.cuerpo.toStdString();
    EXPECT_TRUE(m.cuerpo.contains(QStringLiteral("\r\nVersión: "))) << m.cuerpo.toStdString();
    EXPECT_TRUE(m.cuerpo.endsWith(QStringLiteral("\r\n\r\ntexto del error")));
    // the error log and the settings file (the sender strips its passwords)
    EXPECT_EQ(m.adjuntos, Carpeta() + QStringLiteral("Rivi12.log;") + Carpeta() + QStringLiteral("Kel2Base.ini"));
    // The wait pointer must be off again once the mail has gone.
    EXPECT_FALSE(ui().reloj);
    // The question is the first box; the sender's result comes after it.
    const auto& pregunta = ui().cajas.front();
    EXPECT_EQ(pregunta.texto, QStringLiteral("Desea enviar el error por e-mail?"));
    EXPECT_EQ(pregunta.estilo, Interfaz::vbYesNo | Interfaz::vbQuestion);

    // "null" in any case: no question at all
    ui().cajas.clear();
    RutinasGenerales::MailErrores = QStringLiteral("nUlL");
    RB::EnviaErrorPorMail(QStringLiteral("Prueba"), QStringLiteral("x"));
    EXPECT_TRUE(ui().cajas.empty());
    // the company's question; No sends nothing
    RutinasGenerales::MailErrores = QStringLiteral("soporte@example.com");
    RutinasGenerales::PreguntaMailErrores = QStringLiteral("¿Enviar?");
    ui().respuestas = {Interfaz::vbNo};
    RB::EnviaErrorPorMail(QStringLiteral("Prueba"), QStringLiteral("x"));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("¿Enviar?"));
    // Still the mail from the first call: neither the "null" address nor the No added one.
    EXPECT_EQ(mails.size(), 1u);
    // no mail library: nothing offered
    ui().cajas.clear();
    // Without a sender the question is not even asked, although the address is set and an answer
    // could be given.
    RB::FRMMailMAPISend = nullptr;
    RB::EnviaErrorPorMail(QStringLiteral("Prueba"), QStringLiteral("x"));
    EXPECT_TRUE(ui().cajas.empty());
}

// ---------------------------------------------------------------- opening and closing

TEST_F(Envoltorios, AperturaFallidaNoTerminaElPrograma)
{
    // Built by hand because AbrirSqlite expects the opening to succeed.
    auto c = std::make_shared<clsConexion>();
    c->SetTipoDeBase(QStringLiteral("ACCESS"));
    c->SetMostrarErrores(false);
    c->SetArchivoDeLog(Carpeta() + QStringLiteral("Rivi12.log"));
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbYes};
    // SQLite can create a missing file but not the missing folders above it, so this path fails to
    // open. The wrapper reports it and returns false instead of ending the run.
    EXPECT_FALSE(RB::AbrirBase(*c, QString(), Carpeta() + QStringLiteral("no/existe/base.db"), QString(), QString(),
                               QString(), QString(), QStringLiteral("Gestión"), QString(), false));
    ASSERT_FALSE(ui().cajas.empty());
    // The box carries the title given by the caller, while the mail subject below ends in a fixed
    // operation name.
    EXPECT_EQ(ui().cajas.front().titulo, QStringLiteral("Gestión"));
    EXPECT_EQ(ui().cajas.front().estilo, vbCritical);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].asunto.endsWith(QStringLiteral(" Abrir base de datos")));
    EXPECT_FALSE(ui().reloj);   // the pointer is back

    // the server opening offers no mail
    mails.clear();
    ui().cajas.clear();
    // Same bad path and the mail address still set, so the missing offer comes from AbrirServidor
    // itself.
    EXPECT_FALSE(RB::AbrirServidor(*c, QString(), Carpeta() + QStringLiteral("no/existe/base.db"), QString(), QString(),
                                   QString(), QStringLiteral("Servidor"), false));
    EXPECT_EQ(CajasCriticas(), 1);
    EXPECT_EQ(ui().cajas.front().titulo, QStringLiteral("Servidor"));
    EXPECT_TRUE(mails.empty());
}

TEST_F(Envoltorios, CierraConexionesCierraLasCuatro)
{
    // The set-up covers the awkward cases: two separate connections, a third global pointing at
    // the first one's object, so that it is met twice, and a fourth that is null.
    CI::ConexionGestion = AbrirSqlite();
    CI::ConexionGestionDatos = AbrirSqlite();
    CI::ConexionContable = CI::ConexionGestion;   // shared when the parameters are equal
    CI::ConexionContableDatos.reset();
    CI::CierraConexiones();
    EXPECT_EQ(CI::ConexionGestion->State(), 0);
    EXPECT_EQ(CI::ConexionGestionDatos->State(), 0);
    CI::CierraConexiones();   // twice is harmless
    // A null connection must be accepted; the check is simply that the call returns.
    RB::CerrarBase(CI::ConexionContableDatos);
}

// ---------------------------------------------------------------- row update

TEST_F(Envoltorios, ActualizarRecordsetCambioConcurrente)
{
    // Two terminals on one row: c reads it, otra changes it, and c then tries to save its now
    // stale copy.
    auto c = AbrirSqlite();
    auto otra = AbrirSqlite();
    CrearTabla(*c);
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('1','Uno')"), *c, QStringLiteral("Alta")));
    for (bool mostrar : {false, true}) {
        SCOPED_TRACE(mostrar ? "the connection boxes" : "the wrapper boxes");
        ui().cajas.clear();
        c->SetMostrarErrores(mostrar);
        Recordset rs;
        ASSERT_TRUE(RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T WHERE NUMERO='1'"), 1, 2, *c));
        // The digit gives each pass a new value. The first reads "Uno" and the other terminal
        // writes "Otra0"; the second reads "Otra0" and it writes "Otra1". With a constant text the
        // second pass would rewrite the same value and there would be no conflict to detect.
        ASSERT_TRUE(RB::Ejecutar(QStringLiteral("UPDATE T SET NOMBRE='Otra") + QString::number(mostrar) +
                                     QStringLiteral("' WHERE NUMERO='1'"),
                                 *otra, QStringLiteral("Cambio")));
        rs.SetField(QStringLiteral("NOMBRE"), QStringLiteral("Mio"));
        // The title is passed by reference: a blank one is replaced by the default "Error en la
        // grabación", and the caller sees the change.
        QString titulo = QStringLiteral("   ");
        EXPECT_FALSE(RB::ActualizarRecordset(rs, true, titulo, *c));
        EXPECT_EQ(titulo, QStringLiteral("Error en la grabación"));
        EXPECT_EQ(rs.EditMode(), 0);   // pending change dropped
        // A concurrent change is an expected event, not an error: no critical box and no mail, at
        // most an informative message.
        EXPECT_EQ(CajasCriticas(), 0);
        EXPECT_TRUE(mails.empty());
        // With the connection showing its own errors, the wrapper stays silent about the conflict,
        // so here only the false result tells the caller.
        if (mostrar) {
            EXPECT_TRUE(ui().cajas.empty());
        } else {
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_EQ(ui().cajas[0].estilo, vbInformation);
            EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Error en la grabación"));
            EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Los datos han sido cambiados por otra terminal. "
                                                          "Oprima ACEPTAR para volver a intentar."));
        }
        c->CloseRecordset(rs);
    }
    // without the warning asked for: silent
    ui().cajas.clear();
    // The wrapper's boxes are back on, so the silence checked below comes from the false argument
    // and not from this setting.
    c->SetMostrarErrores(false);
    Recordset rs;
    ASSERT_TRUE(RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T WHERE NUMERO='1'"), 1, 2, *c));
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("UPDATE T SET NOMBRE='Ultima' WHERE NUMERO='1'"), *otra, QStringLiteral("Cambio")));
    rs.SetField(QStringLiteral("NOMBRE"), QStringLiteral("Mio"));
    QString titulo = QStringLiteral("Grabando");
    EXPECT_FALSE(RB::ActualizarRecordset(rs, false, titulo, *c));
    // The title is left alone when no warning is asked for.
    EXPECT_EQ(titulo, QStringLiteral("Grabando"));
    EXPECT_TRUE(ui().cajas.empty());
    c->CloseRecordset(rs);
}

TEST_F(Envoltorios, ActualizarRecordsetOtroError)
{
    // Any failure other than a concurrent change follows the error policy of the statements:
    // critical box, mail offer, false result, and the run goes on.
    auto c = AbrirSqlite();
    CrearTabla(*c);
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('1','Uno')"), *c, QStringLiteral("Alta")));
    c->SetMostrarErrores(false);
    Recordset rs;
    ASSERT_TRUE(RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T WHERE NUMERO='1'"), 1, 2, *c));
    rs.SetField(QStringLiteral("NOMBRE"), QVariant());   // NOT NULL column
    QString titulo = QStringLiteral("Grabando Cliente");
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbYes};
    EXPECT_FALSE(RB::ActualizarRecordset(rs, true, titulo, *c));
    EXPECT_EQ(CajasCriticas(), 1);
    // A title that is not blank is used as given; the mail subject still ends in the fixed "
    // Graba".
    EXPECT_EQ(ui().cajas.front().titulo, QStringLiteral("Grabando Cliente"));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].asunto.endsWith(QStringLiteral(" Graba")));
    // The rejected edit is discarded, so the recordset can be closed without trying to save it
    // again.
    EXPECT_EQ(rs.EditMode(), 0);
    c->CloseRecordset(rs);
    // The row is still there, and the connection still serves reads after the error.
    EXPECT_EQ(Cantidad(*c), 1);
    // a good update goes through
    ASSERT_TRUE(RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T WHERE NUMERO='1'"), 1, 2, *c));
    rs.SetField(QStringLiteral("NOMBRE"), QStringLiteral("Nuevo"));
    EXPECT_TRUE(RB::ActualizarRecordset(rs, true, titulo, *c));
    c->CloseRecordset(rs);
}

// ---------------------------------------------------------------- transactions

namespace {

// The same transaction story on whatever engine the two connections reach.
void HistoriaDeTransacciones(clsConexion& c, clsConexion& otra)
{
    // Inserts through c only. The counts below are absolute, so T must exist and be empty when the
    // story starts.
    auto alta = [&](const QString& numero) {
        return RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES (") + RB::Comillas(numero) +
                                QStringLiteral(",'x')"),
                            c, QStringLiteral("Alta"));
    };
    // Who asks matters: through otra only committed rows show up, while c also sees its own
    // pending ones.
    auto cuenta = [&](clsConexion& con) {
        Recordset rs;
        RB::AbrirRecordset(rs, QStringLiteral("SELECT COUNT(*) AS N FROM T"), 3, 2, con);
        const int n = static_cast<int>(rs.Numero(QStringLiteral("N")));
        con.CloseRecordset(rs);
        return n;
    };

    // transactions on: a begin inside a begin joins; the callee's end leaves
    // the caller's transaction open, the caller's roll-back ends it
    CI::UsaTransacciones = true;
    // Both the global and the connection's own switch are set, so that the two agree.
    c.SetTransacciones(true);
    // The letters are B for begin, C for commit and R for roll-back, and either case is accepted.
    RB::Transaccion(c, QStringLiteral("B"));
    ASSERT_TRUE(alta(QStringLiteral("1")));
    RB::Transaccion(c, QStringLiteral("b"));   // a callee's begin: joins
    EXPECT_TRUE(c.TransaccionEnCurso());
    ASSERT_TRUE(alta(QStringLiteral("2")));
    RB::Transaccion(c, QStringLiteral("c"));   // the callee's commit
    EXPECT_TRUE(c.TransaccionEnCurso());
    // The inner commit wrote nothing for good: rows 1 and 2 are still invisible to the other
    // terminal.
    EXPECT_EQ(cuenta(otra), 0);
    RB::Transaccion(c, QStringLiteral("r"));
    EXPECT_FALSE(c.TransaccionEnCurso());
    // The roll-back takes both rows, including row 2, which the callee had "committed".
    EXPECT_EQ(cuenta(c), 0);

    // the outermost commit ends it; the other terminal sees the rows
    RB::Transaccion(c, QStringLiteral("B"));
    ASSERT_TRUE(alta(QStringLiteral("3")));
    RB::Transaccion(c, QStringLiteral("B"));
    ASSERT_TRUE(alta(QStringLiteral("4")));
    // Two begins need two commits. This one closes the inner level and the transaction stays open;
    // the next one ends it and makes rows 3 and 4 visible.
    RB::Transaccion(c, QStringLiteral("C"));
    EXPECT_TRUE(c.TransaccionEnCurso());
    RB::Transaccion(c, QStringLiteral("C"));
    EXPECT_FALSE(c.TransaccionEnCurso());
    EXPECT_EQ(cuenta(otra), 2);
    // a second commit and a stray letter change nothing
    RB::Transaccion(c, QStringLiteral("c"));
    RB::Transaccion(c, QStringLiteral("X"));
    EXPECT_FALSE(c.TransaccionEnCurso());

    // transactions off: a begin that is not forced starts nothing
    CI::UsaTransacciones = false;
    c.SetTransacciones(false);
    RB::Transaccion(c, QStringLiteral("B"));
    EXPECT_FALSE(c.TransaccionEnCurso());
    // With no transaction open the row is stored at once, so the roll-back that follows has
    // nothing to undo: rows 3, 4 and 5 remain.
    ASSERT_TRUE(alta(QStringLiteral("5")));
    RB::Transaccion(c, QStringLiteral("R"));
    EXPECT_EQ(cuenta(otra), 3);

    // a forced begin opens one, and leaves the switch as it was
    RB::Transaccion(c, QStringLiteral("B"), true);
    EXPECT_TRUE(c.TransaccionEnCurso());
    // Forcing is for that one call only; the connection's switch stays off, which is why the
    // matching end must be forced as well.
    EXPECT_FALSE(c.Transacciones());
    ASSERT_TRUE(alta(QStringLiteral("6")));
    RB::Transaccion(c, QStringLiteral("R"));   // not forced: still open
    EXPECT_TRUE(c.TransaccionEnCurso());
    RB::Transaccion(c, QStringLiteral("R"), true);
    EXPECT_FALSE(c.TransaccionEnCurso());
    EXPECT_FALSE(c.Transacciones());
    // Row 6 went with the forced roll-back, leaving the same three rows.
    EXPECT_EQ(cuenta(c), 3);

    RB::Transaccion(c, QStringLiteral("B"), true);
    ASSERT_TRUE(alta(QStringLiteral("7")));
    RB::Transaccion(c, QStringLiteral("C"), true);
    // Rows 3, 4, 5 and 7.
    EXPECT_EQ(cuenta(otra), 4);
}

} // namespace

TEST_F(Envoltorios, TransaccionesEnSqlite)
{
    // Both connections use the same default file, which makes the second one the other terminal.
    CI::ConexionGestion = AbrirSqlite();
    CI::ConexionGestionDatos = AbrirSqlite();
    CrearTabla(*CI::ConexionGestion);
    HistoriaDeTransacciones(*CI::ConexionGestion, *CI::ConexionGestionDatos);
    // The whole story, unmatched commit and stray letter included, must pass without a single
    // message.
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Envoltorios, TransaccionesEnPostgres)
{
    RIVI_REQUIERE_POSTGRES();
    const QString base = Soporte::CrearBasePostgres(QStringLiteral("envoltorios"));
    ASSERT_FALSE(base.isEmpty());
    // The engine is stated twice, here for the code that reads the globals and in AbrirPostgres
    // for the connection itself.
    CI::TipoBaseDatos = QStringLiteral("POSTGRESQL");
    CI::VersionBaseDatos = QStringLiteral("15");
    CI::ConexionGestion = AbrirPostgres(base);
    CI::ConexionGestionDatos = AbrirPostgres(base);
    CrearTabla(*CI::ConexionGestion);
    HistoriaDeTransacciones(*CI::ConexionGestion, *CI::ConexionGestionDatos);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Envoltorios, TransaccionesEnMysql)
{
    RIVI_REQUIERE_MYSQL();
    const QString base = Soporte::CrearBaseMysql(QStringLiteral("envoltorios"));
    ASSERT_FALSE(base.isEmpty());
    // As in the PostgreSQL test, the global engine type has to match the connections opened below.
    CI::TipoBaseDatos = QStringLiteral("MYSQL");
    CI::ConexionGestion = AbrirMysql(base);
    CI::ConexionGestionDatos = AbrirMysql(base);
    CrearTabla(*CI::ConexionGestion);
    HistoriaDeTransacciones(*CI::ConexionGestion, *CI::ConexionGestionDatos);
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Envoltorios, TransaccionFallidaEsFatal)
{
    // A commit that cannot get the file: another terminal holds a read lock.
    CI::UsaTransacciones = true;
    // A reader keeps a commit out only with the rollback journal.
    clsConexion::DiarioAnticipado = false;
    // Both openings must happen while DiarioAnticipado is false; it is set back right after them
    // so that later tests get the usual journal.
    CI::ConexionGestion = AbrirSqlite();
    CI::ConexionGestionDatos = AbrirSqlite();
    clsConexion::DiarioAnticipado = true;
    auto& c = *CI::ConexionGestion;
    auto& otra = *CI::ConexionGestionDatos;
    // The table and its first row are written before the reader takes its lock; afterwards these
    // writes could not be committed.
    CrearTabla(c);
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('1','x')"), c, QStringLiteral("Alta")));
    c.SetMostrarErrores(false);
    RutinasGenerales::ModoConsulta = QStringLiteral("ConsultaSQL");   // does not exempt transactions
    RB::Transaccion(otra, QStringLiteral("B"));
    Recordset lectura;
    // The read happens inside otra's transaction, and SQLite holds the shared lock until that
    // transaction ends.
    ASSERT_TRUE(RB::AbrirRecordset(lectura, QStringLiteral("SELECT * FROM T"), 0, 2, otra));   // keeps its read lock
    RB::Transaccion(c, QStringLiteral("B"));
    // This insert still works: with the rollback journal a writer may prepare its changes beside
    // readers, and needs the file to itself only when committing. That places the failure on the
    // commit.
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('2','x')"), c, QStringLiteral("Alta")));
    ui().respuestas = {Interfaz::vbOK, Interfaz::vbNo};
    try {
        RB::Transaccion(c, QStringLiteral("C"));
        FAIL() << "a failed commit must end the run";
    } catch (const Proceso::FinInterceptado&) {
    }
    // Two boxes at least, in this order: the error and then the mail question.
    ASSERT_GE(ui().cajas.size(), 2u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Transaccion"));
    EXPECT_EQ(ui().cajas[0].estilo, vbCritical);
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("Enviar el error por E-Mail")));
    // Both connections end up closed, though only c failed, because a fatal error closes the
    // global ones.
    EXPECT_EQ(c.State(), 0);
    EXPECT_EQ(otra.State(), 0);
}

// ---------------------------------------------------------------- small utilities

TEST_F(Envoltorios, AjustaRangoALosValoresPresentes)
{
    auto c = AbrirSqlite();
    CI::TipoBaseDatos = QStringLiteral("ACCESS");
    CrearTabla(*c);
    // Zero-padded, so comparing them as text gives the same order as comparing them as numbers.
    for (const char* n : {"0005", "0040", "0090"})
        ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES (") +
                                     RB::Comillas(QString::fromLatin1(n)) + QStringLiteral(",'x')"),
                                 *c, QStringLiteral("Alta")));
    // Each case holds the range asked for and the range expected back. For 0010 to 0080, the first
    // value present from 0010 up is 0040 and the last one up to 0080 is also 0040, so both ends
    // become 0040. When no value falls inside, as in 0091 to 0100, the range comes back unchanged.
    // An empty upper end stays empty, whereas "ZZZZ" is lowered to 0090.
    struct Caso {
        QString desde, hasta, desdeFinal, hastaFinal;
    } casos[] = {
        {QString(), QString(), QStringLiteral("0005"), QString()},
        {QString(), QStringLiteral("ZZZZ"), QStringLiteral("0005"), QStringLiteral("0090")},
        {QStringLiteral("0010"), QStringLiteral("0080"), QStringLiteral("0040"), QStringLiteral("0040")},
        {QStringLiteral("0001"), QStringLiteral("0100"), QStringLiteral("0005"), QStringLiteral("0090")},
        {QStringLiteral("0091"), QStringLiteral("0100"), QStringLiteral("0091"), QStringLiteral("0100")},
    };
    for (const auto& k : casos) {
        // AjustaRango rewrites its arguments, so it works on copies and the originals remain for
        // the failure message.
        QString d = k.desde, h = k.hasta;
        RB::AjustaRango(QStringLiteral("NUMERO"), QStringLiteral("T"), d, h, *c);
        EXPECT_EQ(d, k.desdeFinal) << k.desde.toStdString() << "-" << k.hasta.toStdString();
        EXPECT_EQ(h, k.hastaFinal) << k.desde.toStdString() << "-" << k.hasta.toStdString();
    }
}

TEST_F(Envoltorios, UtilidadesSinError)
{
    auto c = AbrirSqlite();
    CrearTabla(*c);
    EXPECT_TRUE(RB::ExisteTablaSinError(*c, QStringLiteral("T")));
    EXPECT_FALSE(RB::ExisteTablaSinError(*c, QStringLiteral("NO_EXISTE")));
    // An empty table gives false, just like the missing one further down; ExisteTablaSinError is
    // the call that separates the two.
    EXPECT_FALSE(RB::HayRegistrosSinError(*c, QStringLiteral("T")));
    ASSERT_TRUE(RB::Ejecutar(QStringLiteral("INSERT INTO T (NUMERO,NOMBRE) VALUES ('1','x')"), *c, QStringLiteral("Alta")));
    EXPECT_TRUE(RB::HayRegistrosSinError(*c, QStringLiteral("T")));
    // Keeps the connection's own boxes out of the next check, since the test ends by requiring
    // that no box was shown at all.
    c->SetMostrarErrores(false);
    EXPECT_FALSE(RB::HayRegistrosSinError(*c, QStringLiteral("NO_EXISTE")));
    Recordset rs;
    RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T WHERE 1=2"), 3, 2, *c);
    // An empty recordset yields 100 rather than 0, while one with rows yields their number, as the
    // next check shows with 1.
    EXPECT_EQ(RB::CantidadRegistrosProgreso(*c, rs), 100);
    RB::AbrirRecordset(rs, QStringLiteral("SELECT * FROM T"), 3, 2, *c);
    EXPECT_EQ(RB::CantidadRegistrosProgreso(*c, rs), 1);
    c->CloseRecordset(rs);
    // One second of slack, because a server time may come in whole seconds: 10:00:05 read at
    // 10:00:05.900 would otherwise look earlier than the local clock.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime servidor = RB::ControlaFechaServidor(*c, true);
    EXPECT_GE(servidor, antes);
    EXPECT_TRUE(ui().cajas.empty());   // the clocks agree
    // The names depend on the machine running the test, so only their presence can be checked.
    EXPECT_FALSE(RB::NombreComputadora().isEmpty());
    EXPECT_FALSE(RB::UsuarioWindows().isEmpty());
}
