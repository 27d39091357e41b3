// The CFE request record and the voucher's row on SQLite, PostgreSQL and
// MariaDB: the long XML in its chunks, the stamps the insert writes, the
// update of the changed columns only, and the find-and-insert of a voucher's
// row (numbered by the provider or by the system, one row for two processes).
#include "BaseCfe.h"

#include "data/clsConexion.h"
#include "einvoice/py_uy/ClsUcfews.h"
#include "einvoice/py_uy/DGIWS.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

using PruebaCfe::Motor;

class RegistroUcfe : public PruebaCfe::Base {
protected:
    // Builds a record in memory without touching the table; the row and its ID come with
    // Grabar("I"). Fields left unset here are what the tests use to check defaults.
    ClsUcfews Nueva()
    {
        ClsUcfews r;
        r.ConexionActiva(base.datos);
        r.MODO(QStringLiteral("T"));
        r.MENSAJE(QStringLiteral("310"));
        r.TERMINAL(QStringLiteral("T01"));
        r.Cliente(QStringLiteral("C001"));
        r.CODIGO(QStringLiteral("FCA"));
        r.CODIGODGI(QStringLiteral("111"));
        r.FechaEmision(Vb::FechaOle(QDate(2026, 12, 14)));
        return r;
    }
};

// Checks three things against each other: the object after the insert, the raw columns of its row,
// and a second object read from that row. The XML comes to 69401 characters, 1500 items of 43
// characters plus their digits and the outer tags, with accented letters in each item so that a
// cut or a wrong encoding shows.
TEST_P(RegistroUcfe, InsertStampsTheObjectAndKeepsTheXmlWhole)
{
    ClsUcfews r = Nueva();
    QString xml = QStringLiteral("<CFE>");
    for (int i = 0; i < 1500; ++i) xml += QStringLiteral("<Item><NomItem>Artículo ñ %1</NomItem></Item>").arg(i);
    xml += QStringLiteral("</CFE>");
    r.XMLEnviado(xml);
    r.MENSAJEDGI(QString(5000, QLatin1Char('m')));
    // Before the insert the first part holds the whole text and the second is empty, so setting
    // the XML does not divide it in the object.
    EXPECT_EQ(r.XMLENVIADO1(), xml);
    EXPECT_TRUE(r.XMLENVIADO2().isEmpty());
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    ASSERT_GT(r.ID(), 0);
    // the object holds exactly what the row got
    EXPECT_GT(r.FECHAALTA(), 46000.0);
    EXPECT_EQ(r.USUARIO(), QStringLiteral("DEMO"));
    // The expected name has 15 characters and must be the same in object and row. If it were
    // shortened on the way to the column alone, the object would differ from what was stored.
    EXPECT_EQ(r.COMPUTADORA(), QStringLiteral("TERMINAL-DE-PRU"));
    EXPECT_EQ(Fila(QStringLiteral("USUARIO"), r.ID()).toString(), QStringLiteral("DEMO"));
    EXPECT_EQ(Fila(QStringLiteral("COMPUTADORA"), r.ID()).toString(), QStringLiteral("TERMINAL-DE-PRU"));
    // An unset date and an unset number are stored as NULL, and the date reads back as 0.0 further
    // down.
    EXPECT_TRUE(Fila(QStringLiteral("VENCIMIENTOCAE"), r.ID()).isNull());
    EXPECT_TRUE(Fila(QStringLiteral("COMPROBANTE"), r.ID()).isNull());

    ClsUcfews l;
    l.ConexionActiva(base.datos);
    ASSERT_TRUE(l.Leer(r.ID()));
    EXPECT_EQ(l.XMLEnviado(), xml);
    EXPECT_EQ(l.MENSAJEDGI().size(), 5000);
    // Both times are rounded to whole seconds, because a fractional day number may not come back
    // from the column bit for bit. Day 46000.5, for example, becomes second 3974443200.
    EXPECT_EQ(qint64(l.FECHAALTA() * 86400 + .5), qint64(r.FECHAALTA() * 86400 + .5));
    EXPECT_EQ(l.FechaEmision(), Vb::FechaOle(QDate(2026, 12, 14)));
    EXPECT_EQ(l.VENCIMIENTOCAE(), 0.0);
    // Nueva sets none of these four, so the values are the defaults that the insert wrote.
    EXPECT_EQ(l.FISCAL(), QStringLiteral("E"));
    EXPECT_EQ(l.CLTEPROV(), QStringLiteral("C"));
    EXPECT_EQ(l.RESULTADO(), QStringLiteral("S"));
    EXPECT_EQ(l.REPROCESO(), QStringLiteral("N"));
    // Lookup by name ignores case, and an unknown name gives an invalid QVariant instead of an
    // empty value.
    EXPECT_EQ(l.Propiedad(QStringLiteral("fechaalta")).toDouble(), l.FECHAALTA());
    EXPECT_FALSE(l.Propiedad(QStringLiteral("FECHAMODIFICADO")).isValid());
    EXPECT_TRUE(ui().cajas.empty());
}

// The row is changed by direct SQL behind a loaded object. The object still holds the old CAE, so
// a save that wrote all the columns would put it back and lose OTRO.
TEST_P(RegistroUcfe, UpdateWritesOnlyTheChangedColumns)
{
    ClsUcfews r = Nueva();
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    const qint32 id = r.ID();
    ClsUcfews l;
    l.ConexionActiva(base.datos);
    ASSERT_TRUE(l.Leer(id));
    // nothing changed: no statement (a value changed behind it stays)
    base.Sql(QStringLiteral("UPDATE UCFEWS SET CAE='OTRO' WHERE ID=") + QString::number(id));
    // Changing the user alone does not count as a change: the save succeeds and the row keeps
    // DEMO.
    l.USUARIO(QStringLiteral("OTRO"));
    ASSERT_TRUE(DGIWS::GrabarRegistroUCFE(l));
    EXPECT_EQ(Fila(QStringLiteral("CAE"), id).toString(), QStringLiteral("OTRO"));
    EXPECT_EQ(Fila(QStringLiteral("USUARIO"), id).toString(), QStringLiteral("DEMO"));
    // only the state
    l.Estado(QStringLiteral("07"));
    ASSERT_TRUE(DGIWS::GrabarRegistroUCFE(l));
    EXPECT_EQ(Fila(QStringLiteral("ESTADO"), id).toString(), QStringLiteral("07"));
    EXPECT_EQ(Fila(QStringLiteral("CAE"), id).toString(), QStringLiteral("OTRO"));
    // dates as dates, an empty result as NULL
    l.VENCIMIENTOCAE(Vb::FechaOle(QDate(2027, 12, 31)));
    l.RESULTADO(QString());
    // A negative value close to the lower limit of 32 bits, read back as 64 bits to show that the
    // sign survives.
    l.CODIGOERROR(-2147012894);
    ASSERT_TRUE(DGIWS::GrabarRegistroUCFE(l));
    EXPECT_TRUE(Fila(QStringLiteral("RESULTADO"), id).isNull());
    EXPECT_EQ(Fila(QStringLiteral("CODIGOERROR"), id).toLongLong(), -2147012894LL);
    // A fresh object is read so that the date comes from the row and not from the memory of the
    // object that saved it.
    ClsUcfews v;
    v.ConexionActiva(base.datos);
    ASSERT_TRUE(v.Leer(id));
    EXPECT_EQ(v.VENCIMIENTOCAE(), Vb::FechaOle(QDate(2027, 12, 31)));
    EXPECT_TRUE(ui().cajas.empty());
}

// Follows a single voucher through the lookup: first inserted, then found again, then looked up
// with one detail changed at a time, and last after it has received a number.
TEST_P(RegistroUcfe, TheVoucherRowIsFoundOrInsertedOnce)
{
    auto& p = Types::ParametrosEmpresa;
    ClsCtacliWSFE c = Factura();
    c.CodigoAFIP = QStringLiteral("111");
    ClsUcfews f;
    f.ConexionActiva(base.datos);
    // numbered by the provider: a new row without a number
    const qint32 id = DGIWS::BuscaRegistroUCFE(c, f, QStringLiteral("310"));
    // The sign tells the caller what happened: a positive ID is a row just inserted, a negative
    // one is a row that was already there. A first call that gives 7 is followed by -7 for the
    // same voucher.
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.ID(), id);
    EXPECT_TRUE(Fila(QStringLiteral("COMPROBANTE"), id).isNull());
    EXPECT_EQ(Fila(QStringLiteral("MENSAJE"), id).toString(), QStringLiteral("310"));
    EXPECT_EQ(Fila(QStringLiteral("COMERCIO"), id).toString(), QStringLiteral("C01"));
    EXPECT_EQ(Fila(QStringLiteral("CODIGODGI"), id).toString(), QStringLiteral("111"));
    f.XMLEnviado(QStringLiteral("<pedido>1</pedido>"));
    // The request has to be saved here, since the next lookup copies it from the stored row into
    // the voucher.
    ASSERT_TRUE(DGIWS::GrabarRegistroUCFE(f));

    // the same voucher again: the earlier row and its request
    ClsCtacliWSFE otra = Factura();
    otra.CodigoAFIP = QStringLiteral("111");
    ClsUcfews g;
    g.ConexionActiva(base.datos);
    EXPECT_EQ(DGIWS::BuscaRegistroUCFE(otra, g, QStringLiteral("310")), -id);
    EXPECT_EQ(otra.XMLEnviado, QStringLiteral("<pedido>1</pedido>"));
    EXPECT_EQ(g.ID(), id);

    // while it has no number the request is the type's and terminal's: a
    // retry under another customer, code or date finds it (the reprocess
    // check then compares); another mode, type or terminal does not
    struct Cambio {
        // Printed when a check fails, to tell which change was being tried.
        const char* que;
        std::function<void(ClsCtacliWSFE&)> aplicar;
        // True expects the first row back with its sign turned; false expects an insert.
        bool encontrada;
    };
    // Some changes act on the voucher and others, which capture by reference, on the global
    // parameters. The mode and terminal therefore have to be put back after each turn.
    const std::vector<Cambio> cambios = {
        {"cliente", [](ClsCtacliWSFE& x) { x.NROREALCLI = QStringLiteral("C002"); }, true},
        {"proveedor", [](ClsCtacliWSFE& x) { x.CLTEPROV = QStringLiteral("P"); }, true},
        {"codigo", [](ClsCtacliWSFE& x) { x.CODIGO = QStringLiteral("FCB"); }, true},
        {"fecha", [](ClsCtacliWSFE& x) { x.FecEmision += 1; }, true},
        {"modo", [&](ClsCtacliWSFE&) { p.WSModo = QStringLiteral("P"); }, false},
        {"tipo", [](ClsCtacliWSFE& x) { x.CodigoAFIP = QStringLiteral("112"); }, false},
        {"terminal", [&](ClsCtacliWSFE&) { p.WSCodigoTerminal = QStringLiteral("T02"); }, false},
    };
    // Running count of the rows expected: it rises in the three cases that insert and must stay
    // put in the four that find the row.
    int filas = Filas();
    for (const Cambio& k : cambios) {
        ClsCtacliWSFE x = Factura();
        x.CodigoAFIP = QStringLiteral("111");
        k.aplicar(x);
        ClsUcfews h;
        h.ConexionActiva(base.datos);
        const qint32 r = DGIWS::BuscaRegistroUCFE(x, h, QStringLiteral("310"));
        if (k.encontrada) {
            EXPECT_EQ(r, -id) << k.que;
            EXPECT_EQ(x.XMLEnviado, QStringLiteral("<pedido>1</pedido>")) << k.que;
        } else {
            EXPECT_GT(r, 0) << k.que;
            ++filas;
        }
        EXPECT_EQ(Filas(), filas) << k.que;
        // Without this the changed mode or terminal would leak into the next case and make it
        // insert for the wrong reason.
        p.WSModo = QStringLiteral("T");
        p.WSCodigoTerminal = QStringLiteral("T01");
    }

    // once the provider numbered it, the row is not found again
    base.Sql(QStringLiteral("UPDATE UCFEWS SET COMPROBANTE='0001A0000123' WHERE ID=") + QString::number(id));
    // Same data as the first voucher, so the number now stored in the row is what keeps it from
    // matching. The positive result shows that a new row was inserted.
    ClsCtacliWSFE y = Factura();
    y.CodigoAFIP = QStringLiteral("111");
    ClsUcfews h;
    h.ConexionActiva(base.datos);
    EXPECT_GT(DGIWS::BuscaRegistroUCFE(y, h, QStringLiteral("310")), id);
    EXPECT_TRUE(ui().cajas.empty());
}

// With numbering not delegated, the voucher's own number goes into the row and becomes the key of
// the lookup. The second half turns delegation on again to show that type 211 still goes by
// number.
TEST_P(RegistroUcfe, NumberedVouchersAndContingencyAreFoundByTheirNumber)
{
    auto& p = Types::ParametrosEmpresa;
    p.WSDelegarNumeraciones = QStringLiteral("N");
    ClsCtacliWSFE c = Factura();
    c.CodigoAFIP = QStringLiteral("111");
    c.NROREAL = QStringLiteral("0001A0000123");
    ClsUcfews f;
    f.ConexionActiva(base.datos);
    const qint32 id = DGIWS::BuscaRegistroUCFE(c, f, QStringLiteral("310"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Fila(QStringLiteral("COMPROBANTE"), id).toString(), QStringLiteral("0001A0000123"));
    // a second row of the same number (made by hand): the newest wins
    ClsUcfews dup = f;
    // The copy already carries an ID, yet inserting it creates another row with a higher ID
    // instead of overwriting the first.
    ASSERT_TRUE(dup.Grabar(QStringLiteral("I")));
    ASSERT_GT(dup.ID(), id);
    // another customer, same number: still the voucher's row (the number identifies it)
    ClsCtacliWSFE d = c;
    d.NROREALCLI = QStringLiteral("C009");
    EXPECT_EQ(DGIWS::BuscaRegistroUCFE(d, f, QStringLiteral("310")), -dup.ID());

    // contingency: by its own number even when numbering is delegated
    p.WSDelegarNumeraciones = QStringLiteral("S");
    ClsCtacliWSFE k = Factura();
    k.CodigoAFIP = QStringLiteral("211");
    k.NROREAL = QStringLiteral("0001B0000001");
    const qint32 a = DGIWS::BuscaRegistroUCFE(k, f, QStringLiteral("310"));
    ASSERT_GT(a, 0);
    k.NROREAL = QStringLiteral("0001B0000002");
    EXPECT_GT(DGIWS::BuscaRegistroUCFE(k, f, QStringLiteral("310")), a);
    // Going back to the first number must return the first row although a newer one of the same
    // type exists, which a search for just the latest row would get wrong.
    k.NROREAL = QStringLiteral("0001B0000001");
    EXPECT_EQ(DGIWS::BuscaRegistroUCFE(k, f, QStringLiteral("310")), -a);
}

// A row whose CFE was rejected ("R") names that CFE at the provider: no
// later lookup of its type takes it up, whatever the numbering; a row that
// waits (no answer, an error, or none written yet) is found as before.
TEST_P(RegistroUcfe, ARejectedRowIsNeverFoundAgain)
{
    auto& p = Types::ParametrosEmpresa;
    // One way of numbering: the delegation flag, the DGI code and the voucher number, which is
    // empty when the provider assigns it.
    struct Caso {
        const char* que;
        const char* delegar;
        const char* tipo;
        const char* numero;
    };
    // The cases share one table, so rows left by one are there for the next. The last two use the
    // same number under types 111 and 211, so the insert expected at the start of the third also
    // shows that the type is part of the key.
    const Caso casos[] = {
        {"provider-numbered", "S", "111", ""},
        {"system-numbered", "N", "111", "0001A0000002"},
        {"contingency", "S", "211", "0001A0000002"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.que);
        p.WSDelegarNumeraciones = QLatin1String(k.delegar);
        // Builds a new voucher and a new record on each call, so that the result depends on the
        // table and the parameters alone.
        auto buscar = [&] {
            ClsCtacliWSFE c = Factura();
            c.CodigoAFIP = QLatin1String(k.tipo);
            c.NROREAL = QLatin1String(k.numero);
            ClsUcfews f;
            f.ConexionActiva(base.datos);
            return DGIWS::BuscaRegistroUCFE(c, f, QStringLiteral("310"));
        };
        // A null pointer writes SQL NULL without quotes; any other value is written as quoted
        // text.
        auto marcar = [&](qint32 id, const char* resultado) {
            return base.Sql(QStringLiteral("UPDATE UCFEWS SET RESULTADO=") +
                            (resultado ? QStringLiteral("'") + QLatin1String(resultado) + QStringLiteral("'") : QStringLiteral("NULL")) +
                            QStringLiteral(" WHERE ID=") + QString::number(id));
        };
        const qint32 primera = buscar();
        ASSERT_GT(primera, 0);
        EXPECT_EQ(buscar(), -primera);   // inserted: RESULTADO "S"
        // The cast gives both list elements the type const char*; a bare nullptr would keep the
        // list's type from being deduced.
        for (const char* espera : {"E", static_cast<const char*>(nullptr)}) {
            ASSERT_TRUE(marcar(primera, espera));
            EXPECT_EQ(buscar(), -primera) << (espera ? espera : "NULL");
        }
        // Rejecting a row makes the next lookup insert, and that new row is then found like any
        // other until it is rejected too. With a first ID of 1 in an empty table, the results run
        // 2, -2 and then 3.
        const int filas = Filas();
        ASSERT_TRUE(marcar(primera, "R"));
        const qint32 segunda = buscar();
        EXPECT_GT(segunda, primera);
        EXPECT_EQ(Filas(), filas + 1);
        EXPECT_EQ(buscar(), -segunda);
        ASSERT_TRUE(marcar(segunda, "R"));
        EXPECT_GT(buscar(), segunda);
    }
    EXPECT_TRUE(ui().cajas.empty());
}

// ---------------------------------------------------------------------------
// Two processes issuing one voucher at once.

namespace {

// Runs in a child process, which shares no memory with the test, so it opens the database named in
// the environment and sets the parameters again. It exits with 0 on success, 1 if the database
// cannot be opened or the result cannot be written, and 2 if the lookup returned 0.
int TrabajadorFilaUcfe()
{
    Soporte::EntornoGuionado entorno;
    PruebaLogs::Base base;
    QString error;
    if (!base.Abrir(PruebaLogs::MotorDeNombre(qEnvironmentVariable("RIVI_UCFE_MOTOR")), qEnvironmentVariable("RIVI_UCFE_BASE"),
                    &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    clsConexion::EsperaBloqueoMs = 10;
    auto& p = Types::ParametrosEmpresa;
    p.WSModo = QStringLiteral("T");
    p.WSCodigoTerminal = QStringLiteral("T01");
    p.WSDelegarNumeraciones = QStringLiteral("S");
    // Both children build the same voucher from fixed values, since the lookup must see them as
    // one.
    ClsCtacliWSFE c;
    c.CODIGO = QStringLiteral("FCA");
    c.NROREALCLI = QStringLiteral("C001");
    c.CodigoAFIP = QStringLiteral("111");
    c.FecEmision = Vb::FechaOle(QDate(2026, 12, 14));
    ClsUcfews f;
    f.ConexionActiva(base.datos);
    // Opening the database and filling the voucher come before the wait, so that after the signal
    // little is left but the lookup and the two calls are likely to overlap.
    Soporte::EsperarSenal();
    const qint32 id = DGIWS::BuscaRegistroUCFE(c, f, QStringLiteral("310"));
    if (!Soporte::EscribirSalida(QByteArray::number(id))) return 1;
    return id == 0 ? 2 : 0;
}

// Its constructor registers the worker at program start. The name must match the one passed to
// CorrerALaVez.
const Soporte::Trabajador kTrabajador(QStringLiteral("fila_ucfe"), TrabajadorFilaUcfe);

} // namespace

TEST_P(RegistroUcfe, TwoProcessesIssuingOneVoucherGetOneRow)
{
    QList<QByteArray> salidas;
    // Both children get the same engine and database name, so they compete for one table.
    ASSERT_TRUE(Soporte::CorrerALaVez(QStringLiteral("fila_ucfe"), 2, Carpeta(), [&](int, QProcessEnvironment& env) {
                                          env.insert(QStringLiteral("RIVI_UCFE_MOTOR"), QLatin1String(PruebaLogs::NombreMotor(GetParam())));
                                          env.insert(QStringLiteral("RIVI_UCFE_BASE"), base.Nombre());
                                      },
                                      salidas));
    // Output that is not a number converts to 0, which the check on the first result rejects.
    const int a = salidas[0].toInt();
    const int b = salidas[1].toInt();
    // One process must insert and the other must find that row, so 7 and -7 add up to 0. Two
    // inserts would give a positive sum. Two zeros would pass here too, hence the next check.
    EXPECT_EQ(a + b, 0) << a << " " << b;
    EXPECT_NE(a, 0);
    EXPECT_EQ(Filas(), 1);
}

// Runs each test of the fixture once per engine, with the engine in the test name.
INSTANTIATE_TEST_SUITE_P(Motores, RegistroUcfe, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         PruebaCfe::NombreMotor);
