// The server ends the batch import's session while a voucher is being saved:
// that voucher fails with the server's words, nothing of it stays, the run
// ends as cancelled with its counters, and the program goes on (no fatal end,
// no second failure for the rollback of a connection that is gone).
#include "support/BaseLote.h"
#include "support/Relevo.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Recordset.h"
#include "platform/Proceso.h"
#include "shell/ConstantesInicio.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace PruebasLote;

namespace {

// From a connection of its own, ends the session that waits for a lock in
// the company's database, as an administrator would; keeps the statement it
// was running (on PostgreSQL after what it waits for).
class FinDeSesion {
public:
    FinDeSesion(const QSqlDatabase& modelo, bool postgres)
    {
        const QString host = modelo.hostName(), usuario = modelo.userName(), clave = modelo.password(),
                      base = modelo.databaseName();
        const int puerto = modelo.port();
        hilo_ = std::thread([=, this] {
            const QString nombre = QStringLiteral("fin_de_sesion_%1").arg(quintptr(this));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"),
                                                            nombre);
                db.setHostName(host);
                db.setPort(puerto);
                db.setUserName(usuario);
                db.setPassword(clave);
                db.setDatabaseName(base);
                if (db.open()) Buscar(db, postgres);
                db.close();
            }
            QSqlDatabase::removeDatabase(nombre);
        });
    }
    ~FinDeSesion() { Esperar(); }
    void Esperar()
    {
        parar_ = true;
        if (hilo_.joinable()) hilo_.join();
    }
    bool Terminada() const { return terminada_; }
    QString Sentencia() const { return sentencia_; }

private:
    void Buscar(QSqlDatabase& db, bool postgres)
    {
        QSqlQuery q(db);
        const QString espera =
            postgres ? QStringLiteral("SELECT pid, wait_event || ': ' || query FROM pg_stat_activity WHERE datname = current_database() "
                                      "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()")
                     // a statement of the import that has run for a while is waiting
                     : QStringLiteral("SELECT ID, INFO FROM information_schema.PROCESSLIST WHERE DB = DATABASE() "
                                      "AND ID <> CONNECTION_ID() AND COMMAND = 'Query' AND TIME_MS > 300");
        QElapsedTimer reloj;
        reloj.start();
        while (!parar_ && reloj.elapsed() < 30000) {
            if (q.exec(espera) && q.next()) {
                const QString id = q.value(0).toString();
                sentencia_ = q.value(1).toString();
                terminada_ = postgres ? q.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id))
                                      : q.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
                return;
            }
            QThread::msleep(20);
        }
    }
    std::thread hilo_;
    std::atomic<bool> parar_{false};
    std::atomic<bool> terminada_{false};
    QString sentencia_;
};

class AltaCtaProSesion : public LoteParam {
protected:
    void SetUp() override
    {
        LoteParam::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CargarDatos();
        // the import waits for another terminal's lock in one long wait, where it is ended
        clsConexion::EsperaMotorBloqueoMs = 20000;
        Reabrir();
    }
    void TearDown() override
    {
        clsConexion::EsperaMotorBloqueoMs = 1000;
        LoteParam::TearDown();
    }
    // The program's connections, opened anew (the one the server ended is gone).
    void Reabrir()
    {
        ConstantesInicio::CierraConexiones();
        ASSERT_TRUE(ConstantesInicio::AbrirConexiones());
        ParametrosDeLote();
    }
    // The import's session, as the server names it.
    QString IdSesion()
    {
        Recordset rs;
        EXPECT_TRUE(ConstantesInicio::ConexionGestion->OpenRecordset(
            motor == Motor::Postgres ? QStringLiteral("SELECT pg_backend_pid() AS ID") : QStringLiteral("SELECT CONNECTION_ID() AS ID"),
            rs, 3, 2));
        return rs.Texto(QStringLiteral("ID"));
    }
    // Ends the session from the other terminal's query, as an administrator
    // would, and waits until it is gone from the server's list.
    bool TerminarSesion(QSqlQuery& q, const QString& id)
    {
        const bool pg = motor == Motor::Postgres;
        const bool terminada = q.exec(pg ? QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id)
                                         : QStringLiteral("KILL CONNECTION %1").arg(id));
        const QString sigue = pg ? QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = %1").arg(id)
                                 : QStringLiteral("SELECT 1 FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id);
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 2000 && q.exec(sigue) && q.next()) QThread::msleep(10);
        return terminada;
    }
};

} // namespace

// Another terminal holds what one step of the first voucher needs; while the
// import waits for it, the server ends the import's session. Each step in
// turn: the numbering row, the header row, the CAI row, the account row, and
// the commit.
TEST_P(AltaCtaProSesion, SessionEndedAtEachStepFailsThatVoucherAndEndsTheRunNormally)
{
    const bool pg = motor == Motor::Postgres;
    struct Paso {
        const char* nombre;
        QStringList retiene;   // the other terminal's statements (the first begins)
        QStringList suelta;
        const char* espera = "";   // in the statement the import then waits in
        bool audita = false;       // the voucher writes its audit row
        // the session ended in the round trip that carried the commit, with no
        // word of the server on a statement before it: the commit may have been made
        bool alConfirmar = false;
    };
    const QStringList soltar = pg ? QStringList{QStringLiteral("ROLLBACK")}
                                  : QStringList{QStringLiteral("ROLLBACK"), QStringLiteral("UNLOCK TABLES")};
    auto tabla = [&](const char* t) {
        return pg ? QStringList{QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(QLatin1String(t))}
                  : QStringList{QStringLiteral("LOCK TABLES %1 READ").arg(QLatin1String(t))};
    };
    std::vector<Paso> pasos = {
        {"numbering row",
         {QStringLiteral("BEGIN"), QStringLiteral("UPDATE TABLASI09 SET NUME10=NUME10 WHERE CLAVE='SI091FP00001A'")},
         soltar, "TABLASI09"},
        {"header row", tabla("CTAPROCOMP"), soltar, "CTAPROCOMP"},
        {"CAI row", tabla("PROVCAIS"), soltar, "PROVCAIS"},
        {"account row", tabla("CTAPRO"), soltar, "CTAPRO"},
    };
    if (pg) {
        // the commit runs a check deferred to it, which waits for the other terminal
        QSqlQuery q(empresa->Base());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION rivi_al_confirmar() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$$ BEGIN PERFORM pg_advisory_xact_lock(5757); RETURN NULL; END $$")))
            << qPrintable(q.lastError().text());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER rivi_al_confirmar AFTER INSERT ON CTAPROCOMP "
                                          "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION rivi_al_confirmar()")))
            << qPrintable(q.lastError().text());
        pasos.push_back({"commit", {QStringLiteral("SELECT pg_advisory_lock(5757)")},
                         {QStringLiteral("SELECT pg_advisory_unlock(5757)")}, "advisory:", false, true});
    } else {
        // the commit travels in one text with the writes held back for it: the audit row
        pasos.push_back({"commit", tabla("AUDITA"), soltar, "AUDITA", true, true});
    }
    const QRegularExpression motivo(pg ? QStringLiteral("terminating connection|server closed the connection")
                                       : QStringLiteral("Lost connection|gone away|Connection was killed"));
    int lote = 40;
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        const QString l = QString::number(++lote);
        ASSERT_TRUE(Fuente(lote, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000150", "71234567890123", "100"));
        ASSERT_TRUE(Fuente(lote, "P002", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000151", "", "100"));
        QSqlDatabase otra = empresa->Base();
        QSqlQuery q(otra);
        for (const QString& s : p.retiene) ASSERT_TRUE(q.exec(s)) << qPrintable(s + q.lastError().text());
        ui().cajas.clear();
        Types::ParametrosEmpresa.AuditaOperaciones = RutinasGenerales::SeguridadActiva = p.audita;
        RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
        {
            FinDeSesion fin(otra, pg);
            EXPECT_NO_THROW(Correr(l));
            fin.Esperar();
            EXPECT_TRUE(fin.Terminada());
            EXPECT_TRUE(fin.Sentencia().contains(QLatin1String(p.espera), Qt::CaseInsensitive)) << qPrintable(fin.Sentencia());
        }
        Types::ParametrosEmpresa.AuditaOperaciones = RutinasGenerales::SeguridadActiva = false;
        for (const QString& s : p.suelta) q.exec(s);
        const QStringList informe = Informe(l);
        const QString fallido = QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ")
            + RutinasZebrio::FormatoNroComprobante(QStringLiteral("0000100000150"))
            + (p.alConfirmar ? QStringLiteral(" Conexión perdida al confirmar (puede estar grabado; al procesar de nuevo el lote se verá): ")
                             : QStringLiteral(" Error al grabar: "));
        const QStringList lineas = informe.filter(fallido);
        EXPECT_EQ(lineas.size(), 1) << qPrintable(informe.join(QLatin1Char('\n')));
        if (lineas.size() == 1) {
            EXPECT_TRUE(lineas[0].contains(motivo)) << qPrintable(lineas[0]);
        }
        for (const char* c : {"Cantidad de comprobantes leidos: 1", "Cantidad de comprobantes guardados: 0",
                              "Cantidad de comprobantes rechazados: 0", "** Proceso Cancelado **"})
            EXPECT_TRUE(informe.contains(QLatin1String(c))) << c;
        for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO", "PROVCAIS", "AUDITA"})
            EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toInt(), 0) << t;
        EXPECT_EQ(Filas(QStringLiteral("SELECT FUNCION,COALESCE(NUME10,0) FROM TABLASI09 WHERE CLAVE='SI091FP00001A'")),
                  QStringList{QStringLiteral("00000100|0")});
        // the confirmation, the engine's message, then the run's end: no box for the rollback
        QStringList cajas;
        for (const auto& c : ui().cajas) cajas << c.titulo + QStringLiteral(": ") + c.texto.left(120);
        EXPECT_EQ(ui().cajas.size(), 3u) << qPrintable(cajas.join(QLatin1Char('\n')));
        if (ui().cajas.size() == 3) {
            EXPECT_TRUE(ui().cajas[1].texto.contains(motivo)) << qPrintable(cajas.join(QLatin1Char('\n')));
        }
        EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
        Reabrir();
    }
}

// The session ends between two vouchers (after the first one's commit, before
// the second one's held-back opening travels, or before the next supplier's
// read), or while that opening travels with the supplier's lock another
// terminal took then:
// the second voucher fails with the server's words as any cut one does, the
// first stays, and the end box says the connection is lost. A second lot then
// says so in one box and ends the program as a refused start does.
TEST_P(AltaCtaProSesion, SessionEndedBetweenVouchersEndsTheRunAsAnyCut)
{
    const bool pg = motor == Motor::Postgres;
    const QRegularExpression motivo(pg ? QStringLiteral("terminating connection|server closed the connection")
                                       : QStringLiteral("Lost connection|gone away|Connection was killed"));
    struct Caso {
        const char* nombre;
        bool entreComprobantes;   // else while the opening travels
        const char* segundo;      // the second voucher's supplier
    };
    int lote = 60;
    for (const Caso& c : {Caso{"between two vouchers", true, "P001"}, Caso{"while the held-back opening travels", false, "P001"},
                          Caso{"between two vouchers, before the next supplier's read", true, "P002"}}) {
        SCOPED_TRACE(c.nombre);
        const QString l = QString::number(++lote);
        ASSERT_TRUE(Fuente(lote, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000160", "71234567890123", "100"));
        ASSERT_TRUE(Fuente(lote, c.segundo, "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000161", "", "100"));
        const QString id = IdSesion();
        QSqlDatabase otra = empresa->Base();
        QSqlQuery q(otra);
        bool terminada = false, hecho = false;
        std::unique_ptr<FinDeSesion> fin;
        // at the first event after the first voucher's commit
        ui().alProcesarEventos = [&] {
            if (hecho || Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt() != 1) return;
            hecho = true;
            if (!c.entreComprobantes) {
                // the other terminal holds the supplier; the import waits for it in the opening's round trip
                EXPECT_TRUE(q.exec(QStringLiteral("BEGIN")));
                EXPECT_TRUE(q.exec(QStringLiteral("SELECT NUMERO FROM PROVEEDO WHERE NUMERO='P001' FOR UPDATE")));
                fin = std::make_unique<FinDeSesion>(otra, pg);
                return;
            }
            terminada = TerminarSesion(q, id);
        };
        ui().cajas.clear();
        EXPECT_NO_THROW(Correr(l));
        ui().alProcesarEventos = nullptr;
        if (fin) {
            fin->Esperar();
            terminada = fin->Terminada();
            EXPECT_TRUE(fin->Sentencia().contains(QLatin1String("PROVEEDO"), Qt::CaseInsensitive)) << qPrintable(fin->Sentencia());
            q.exec(QStringLiteral("ROLLBACK"));
        }
        EXPECT_TRUE(terminada);
        const QStringList informe = Informe(l);
        const QString fallido = QStringLiteral("Comprobante, Proveedor: ") + QLatin1String(c.segundo)
            + QStringLiteral(" Clase: A Numero: ") + RutinasZebrio::FormatoNroComprobante(QStringLiteral("0000100000161")) + QStringLiteral(" Error al grabar: ");
        const QStringList lineas = informe.filter(fallido);
        EXPECT_EQ(lineas.size(), 1) << qPrintable(informe.join(QLatin1Char('\n')));
        if (lineas.size() == 1) {
            EXPECT_TRUE(lineas[0].contains(motivo)) << qPrintable(lineas[0]);
        }
        for (const char* t : {"Cantidad de comprobantes leidos: 2", "Cantidad de comprobantes guardados: 1",
                              "Cantidad de comprobantes rechazados: 0", "** Proceso Cancelado **"})
            EXPECT_TRUE(informe.contains(QLatin1String(t))) << t << qPrintable(informe.join(QLatin1Char('\n')));
        EXPECT_EQ(Filas(QStringLiteral("SELECT NROREAL FROM CTAPROCOMP")), QStringList{QStringLiteral("0000100000160")});
        // the confirmation, the engine's message, then the run's end, which says the connection is lost
        QStringList cajas;
        for (const auto& k : ui().cajas) cajas << k.titulo + QStringLiteral(": ") + k.texto.left(160);
        EXPECT_EQ(ui().cajas.size(), 3u) << qPrintable(cajas.join(QLatin1Char('\n')));
        if (ui().cajas.size() == 3) {
            EXPECT_TRUE(ui().cajas[1].texto.contains(motivo)) << qPrintable(cajas.join(QLatin1Char('\n')));
        }
        EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
        EXPECT_TRUE(ui().Ultima().texto.endsWith(clsConexion::TextoConexionPerdida())) << qPrintable(ui().Ultima().texto);
        // a second lot in the same run
        ui().cajas.clear();
        ASSERT_TRUE(Fuente(lote + 100, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000170", "", "100"));
        try {
            Correr(QString::number(lote + 100));
            ADD_FAILURE() << "the program went on";
        } catch (const Proceso::FinInterceptado& f) {
            EXPECT_EQ(f.codigo, ConstantesInicio::SalidaRechazada);
        }
        cajas.clear();
        for (const auto& k : ui().cajas) cajas << k.titulo + QStringLiteral(": ") + k.texto.left(160);
        // the confirmation, then the one box that says the connection is lost
        EXPECT_EQ(ui().cajas.size(), 2u) << qPrintable(cajas.join(QLatin1Char('\n')));
        EXPECT_EQ(ui().Ultima().texto, clsConexion::TextoConexionPerdida());
        EXPECT_EQ(Filas(QStringLiteral("SELECT NROREAL FROM CTAPROCOMP")), QStringList{QStringLiteral("0000100000160")});
        for (const char* t : {"CTAPROCOMP", "CTAPRO", "CTAPROTASAS", "CTAPROASTO", "PROVCAIS"})
            ASSERT_TRUE(Sql(QStringLiteral("DELETE FROM ") + QLatin1String(t)));
        Reabrir();
    }
}



// The session ends between two vouchers of a lot run with security and the
// audit on; the lot's end box said the connection is lost. The program's
// end then writes nothing more on it (no audit or notice of the leave), says
// nothing more, and ends as the run it was.
TEST_P(AltaCtaProSesion, TheEndAfterALostConnectionAsksNothingMoreOfTheServer)
{
    ASSERT_TRUE(Fuente(70, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000180", "", "100"));
    ASSERT_TRUE(Fuente(70, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000181", "", "100"));
    const QString id = IdSesion();
    QSqlDatabase otra = empresa->Base();
    QSqlQuery q(otra);
    bool terminada = false, hecho = false;
    ui().alProcesarEventos = [&] {
        if (hecho || Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt() != 1) return;
        hecho = true;
        terminada = TerminarSesion(q, id);
    };
    Notificaciones({"0010102"});
    Types::ParametrosEmpresa.AuditaOperaciones = true;
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    EXPECT_NO_THROW(Correr(QStringLiteral("70")));
    ui().alProcesarEventos = nullptr;
    ASSERT_TRUE(terminada);
    EXPECT_TRUE(ui().Ultima().texto.endsWith(clsConexion::TextoConexionPerdida())) << qPrintable(ui().Ultima().texto);
    ui().cajas.clear();
    try {
        ConstantesInicio::RegistraSalidaSistema();
    } catch (const Proceso::FinInterceptado& f) {
        ADD_FAILURE() << "the end ended the program with status " << f.codigo;
    }
    Types::ParametrosEmpresa.AuditaOperaciones = false;
    for (const auto& k : ui().cajas) ADD_FAILURE() << qPrintable(k.titulo + QStringLiteral(": ") + k.texto);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUDITA WHERE MENU = 'LG'")).toInt(), 0);
    EXPECT_TRUE(Avisos(QStringLiteral("0010102")).isEmpty());
    Reabrir();
}

// A lot run with security and the audit on ends "** Proceso Terminado **";
// then the server ends the idle session (an idle time-out, a restart) before
// the program ends. The leave's audit meets the loss: it says nothing more
// (the lot's end box was the last one), sends no error mail and ends nothing,
// so the program ends with the status of the finished lot.
TEST_P(AltaCtaProSesion, ALossMetByTheProgramsEndKeepsTheFinishedLotsStatus)
{
    ASSERT_TRUE(Fuente(72, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000185", "", "100"));
    Notificaciones({"0010102"});
    Types::ParametrosEmpresa.AuditaOperaciones = true;
    RutinasGenerales::UsuarioActual.Codigo = QStringLiteral("DEMO");
    RutinasGenerales::MailErrores = QStringLiteral("soporte@example.com");
    int mails = 0;
    RutinasBaseDatos::FRMMailMAPISend = [&](const QString&, const QString&, const QString&, bool, QString& r,
                                            const QString&) {
        ++mails;
        r = QStringLiteral("Correo enviado");
        return qint32(0);
    };
    EXPECT_NO_THROW(Correr(QStringLiteral("72")));
    EXPECT_TRUE(Informe(QStringLiteral("72")).contains(QStringLiteral("** Proceso Terminado **")));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Terminado."))) << qPrintable(ui().Ultima().texto);
    const QString id = IdSesion();
    QSqlDatabase otra = empresa->Base();
    QSqlQuery q(otra);
    ASSERT_TRUE(TerminarSesion(q, id));
    ui().cajas.clear();
    ui().respuestas = {Interfaz::vbYes};   // an error mail offered would go
    const QString log = ConstantesInicio::CarpetaEmpresa + ConstantesInicio::ArchivoLog;
    const qint64 antes = QFileInfo(log).size();
    try {
        ConstantesInicio::RegistraSalidaSistema();
    } catch (const Proceso::FinInterceptado& f) {
        ADD_FAILURE() << "the end ended the program with status " << f.codigo;
    }
    Types::ParametrosEmpresa.AuditaOperaciones = false;
    RutinasBaseDatos::FRMMailMAPISend = nullptr;
    RutinasGenerales::MailErrores.clear();
    // the leave met the loss: the error log has it
    EXPECT_GT(QFileInfo(log).size(), antes);
    for (const auto& k : ui().cajas) ADD_FAILURE() << qPrintable(k.titulo + QStringLiteral(": ") + k.texto);
    EXPECT_EQ(mails, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUDITA WHERE MENU = 'LG'")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 1);
    Reabrir();
}

// The link breaks at the first voucher's commit, after the server made it:
// the commit reached the server, and its answer never came back. The report
// says what is known (the connection was lost at the commit, so the voucher
// may be saved, and a new run of the lot tells), and a new run finds it.
TEST_P(AltaCtaProSesion, ACutAtTheCommitSaysTheVoucherMayBeSaved)
{
    ASSERT_TRUE(Fuente(73, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000195", "71234567890123", "100"));
    const QSqlDatabase modelo = empresa->Base();
    Soporte::Relevo relevo(modelo.hostName(), modelo.port());
    ASSERT_GT(relevo.Puerto(), 0);
    auto& con = *ConstantesInicio::ConexionGestion;
    con.SetDataSource(QStringLiteral("127.0.0.1:%1").arg(relevo.Puerto()));
    ASSERT_TRUE(con.OpenDB(con.Nombre()));
    relevo.CortarTras(QByteArrayLiteral("COMMIT"));
    ui().cajas.clear();
    EXPECT_NO_THROW(Correr(QStringLiteral("73")));
    EXPECT_TRUE(relevo.Cortado());
    const QStringList informe = Informe(QStringLiteral("73"));
    const QString comprobante = QStringLiteral("Comprobante, Proveedor: P001 Clase: A Numero: ")
                                + RutinasZebrio::FormatoNroComprobante(QStringLiteral("0000100000195"));
    const QStringList lineas = informe.filter(comprobante);
    ASSERT_EQ(lineas.size(), 1) << qPrintable(informe.join(QLatin1Char('\n')));
    EXPECT_TRUE(lineas[0].startsWith(comprobante + QStringLiteral(" Conexión perdida al confirmar (puede estar grabado; "
                                                                   "al procesar de nuevo el lote se verá): ")))
        << qPrintable(lineas[0]);
    for (const char* t : {"Cantidad de comprobantes leidos: 1", "Cantidad de comprobantes guardados: 0",
                          "** Proceso Cancelado **"})
        EXPECT_TRUE(informe.contains(QLatin1String(t))) << t << qPrintable(informe.join(QLatin1Char('\n')));
    // the server made the commit
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 1);
    // a new run of the lot finds the voucher
    Reabrir();
    ui().cajas.clear();
    EXPECT_NO_THROW(Correr(QStringLiteral("73")));
    EXPECT_TRUE(Informe(QStringLiteral("73")).contains(comprobante + QStringLiteral(" CAI/CAE: 71234567890123 Duplicado")))
        << qPrintable(Informe(QStringLiteral("73")).join(QLatin1Char('\n')));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 1);
}

// The session ends while the form waits for the lot number (an idle
// time-out, an administrator): the lot's read fails with the server's words,
// and the run ends as any cut does, cancelled with its counters, the end box
// saying the connection is lost; the program goes on to its normal end.
TEST_P(AltaCtaProSesion, SessionEndedBeforeTheLotEndsTheRunAsAnyCut)
{
    const QRegularExpression motivo(motor == Motor::Postgres ? QStringLiteral("terminating connection|server closed the connection")
                                                             : QStringLiteral("Lost connection|gone away|Connection was killed"));
    ASSERT_TRUE(Fuente(71, "P001", "2026-12-01", "2026-12-01", "2026-12-31", "A", "0001-00000190", "", "100"));
    const QString id = IdSesion();
    QSqlDatabase otra = empresa->Base();
    QSqlQuery q(otra);
    ASSERT_TRUE(TerminarSesion(q, id));
    ui().cajas.clear();
    EXPECT_NO_THROW(Correr(QStringLiteral("71")));
    const QStringList informe = Informe(QStringLiteral("71"));
    for (const char* t : {"Cantidad de comprobantes leidos: 0", "Cantidad de comprobantes guardados: 0",
                          "Cantidad de comprobantes rechazados: 0", "** Proceso Cancelado **"})
        EXPECT_TRUE(informe.contains(QLatin1String(t))) << t << qPrintable(informe.join(QLatin1Char('\n')));
    // the confirmation, the engine's message, then the run's end, which says the connection is lost
    QStringList cajas;
    for (const auto& k : ui().cajas) cajas << k.titulo + QStringLiteral(": ") + k.texto.left(160);
    ASSERT_EQ(ui().cajas.size(), 3u) << qPrintable(cajas.join(QLatin1Char('\n')));
    EXPECT_TRUE(ui().cajas[1].texto.contains(motivo)) << qPrintable(cajas.join(QLatin1Char('\n')));
    EXPECT_TRUE(ui().Ultima().texto.startsWith(QStringLiteral("Proceso Cancelado.")));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(clsConexion::TextoConexionPerdida())) << qPrintable(ui().Ultima().texto);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CTAPROCOMP")).toInt(), 0);
    Reabrir();
}

INSTANTIATE_TEST_SUITE_P(Motores, AltaCtaProSesion, ::testing::Values(Motor::Postgres, Motor::Mysql), NombreMotor);
