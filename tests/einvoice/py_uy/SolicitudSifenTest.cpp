// The SIFEN request record on SQLite, PostgreSQL and MariaDB: the long XML in
// its chunk columns, the update of the changed columns only, the error
// update of a document's rows, and a save retried after a failure.
#include "BaseSifen.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"

using PruebaLogs::Motor;

namespace {

// A signed document of many items: well past one chunk of 3,950.
QString XmlLargo(int items)
{
    QString s = QStringLiteral("<rDE><DE Id=\"01\">");
    // One arg call fills both marks of an item with the same number. An item takes 82 characters
    // plus its number twice, so 300 items give about 26,200 characters and 2000 about 177,800.
    for (int i = 0; i < items; ++i)
        s += QStringLiteral("<gCamItem><dCodInt>%1</dCodInt><dDesProSer>Artículo ñandutí %1</dDesProSer></gCamItem>")
                 .arg(i);
    return s + QStringLiteral("</DE></rDE>");
}

} // namespace

// Each TEST_P of this fixture runs once per engine listed in the instantiation below. Message
// boxes raised by the code under test are collected in ui().cajas, so a test can check both that
// one appeared and that none did.
class SolicitudSifen : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaLogs::NombreMotor(GetParam())));
        QString error;
        // A fatal failure here keeps the test body from running, so the tests can use base.datos
        // without checking it again.
        ASSERT_TRUE(PruebaSifen::Crear(base, GetParam(), Carpeta(), &error)) << error.toStdString();
        // The record takes its USUARIO from this login; the insert test expects to find DEMO
        // there.
        base.datos->SetAppUserLoggin(QStringLiteral("DEMO"));
    }
    // Builds a record ready to insert but not saved. Two records from here carry the same control
    // code and so count as rows of one document, unless the caller changes CDC.
    ClsSIFENWSFE Nuevo()
    {
        ClsSIFENWSFE r;
        r.ConexionActiva(base.datos);
        r.MODO(QStringLiteral("T"));
        r.Metodo(QStringLiteral("SiRecepDE"));
        r.Sucursal(QStringLiteral("001002"));
        r.Numero(QStringLiteral("C001"));
        r.RUC(QStringLiteral("80012345-6"));
        r.COMPROBANTE(QStringLiteral("00100200000123"));
        r.CODIGO(QStringLiteral("FC"));
        r.CodigoSifen(QStringLiteral("1"));
        // The half day is exact in binary, so the value read back from the database can be
        // compared with EXPECT_EQ.
        r.FechaEmision(46000.5);
        r.CDC(QStringLiteral("01800123456001002000012312026121410123456781"));
        return r;
    }
    // Reads the column straight from the table, past the record class. That is how a test can tell
    // a NULL from the default the object would show, and see whether a save really reached the
    // row.
    QVariant Valor(const QString& columna, qint32 id)
    {
        return base.Valor(QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM SIFENWSFE WHERE ID=") +
                          QString::number(id));
    }
    PruebaLogs::Base base;
};

TEST_P(SolicitudSifen, InsertKeepsTheWholeXmlInTheFirstChunkAndReadsItBack)
{
    ClsSIFENWSFE r = Nuevo();
    const QString xml = XmlLargo(2000) + QStringLiteral("   ");
    r.XMLEnviado(xml);
    r.XMLDEVUELTO(QStringLiteral("<r/>"));
    // the whole text keeps its trailing blanks; the chunks do not
    EXPECT_EQ(r.XMLEnviado(), xml);
    EXPECT_EQ(r.XMLENVIADO1(), Vb::RTrim(xml));
    // On these three engines the first column takes the whole text, about 45 chunks long here, so
    // the second one stays empty. The split is tested with an Oracle connection at the end.
    EXPECT_TRUE(r.XMLENVIADO2().isEmpty());
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    ASSERT_GT(r.ID(), 0);
    // the row has the moment of the insert, the object keeps its own
    EXPECT_EQ(r.FECHAALTA(), 0.0);
    EXPECT_FALSE(Valor(QStringLiteral("FECHAALTA"), r.ID()).isNull());
    // An insert leaves this column NULL and an update that runs fills it. The other tests use it
    // to find out whether an UPDATE was sent.
    EXPECT_TRUE(Valor(QStringLiteral("FECHAMODIFICADO"), r.ID()).isNull());
    EXPECT_EQ(r.USUARIO(), QStringLiteral("DEMO"));
    EXPECT_EQ(r.COMPUTADORA(), QStringLiteral("TERMINAL-DE-PRU"));
    EXPECT_TRUE(Valor(QStringLiteral("XMLENVIADO2"), r.ID()).isNull());

    // A second object does the reading, so what is compared has been through the database and is
    // not left over in r.
    ClsSIFENWSFE l;
    l.ConexionActiva(base.datos);
    ASSERT_TRUE(l.Leer(r.ID()));
    // Only the trimmed chunk was stored, so the three trailing blanks that r still holds are gone
    // here.
    EXPECT_EQ(l.XMLEnviado(), Vb::RTrim(xml));
    EXPECT_EQ(l.XMLDEVUELTO(), QStringLiteral("<r/>"));
    EXPECT_EQ(l.FechaEmision(), 46000.5);
    EXPECT_GT(l.FECHAALTA(), 46000.0);
    // Nuevo sets none of the six values from here to TIPOWS, apart from CDC which follows: they
    // are the defaults of a new record, saved and read back.
    EXPECT_EQ(l.FISCAL(), QStringLiteral("E"));
    EXPECT_EQ(l.CLTEPROV(), QStringLiteral("C"));
    EXPECT_EQ(l.LETRA(), QStringLiteral("A"));
    EXPECT_EQ(l.RESULTADO(), QStringLiteral("I"));
    EXPECT_EQ(l.REPROCESO(), QStringLiteral("N"));
    EXPECT_EQ(l.TIPOWS(), QStringLiteral("S"));
    EXPECT_EQ(l.CDC(), r.CDC());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(SolicitudSifen, UpdateWritesOnlyWhatChanged)
{
    ClsSIFENWSFE r = Nuevo();
    r.XMLEnviado(QStringLiteral("<a/>"));
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    const qint32 id = r.ID();
    ClsSIFENWSFE l;
    l.ConexionActiva(base.datos);
    // Reading also sets the copy that the next save compares against, so a column is written only
    // if it differs from what was read here.
    ASSERT_TRUE(l.Leer(id));
    // no change, or only what has no column or is never updated: no statement
    l.ValorQR(QStringLiteral("https://qr"));
    l.USUARIO(QStringLiteral("OTRO"));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    // Grabar returned true although it sent nothing, so success alone does not prove a write; the
    // NULL date shows that there was none.
    EXPECT_TRUE(Valor(QStringLiteral("FECHAMODIFICADO"), id).isNull());
    EXPECT_EQ(Valor(QStringLiteral("USUARIO"), id).toString(), QStringLiteral("DEMO"));

    l.RESULTADO(QStringLiteral("A"));
    l.XMLDEVUELTO(XmlLargo(300));
    l.CODIGOERROR(-5);
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_FALSE(Valor(QStringLiteral("FECHAMODIFICADO"), id).isNull());
    EXPECT_EQ(Valor(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("A"));
    EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), id).toInt(), -5);
    EXPECT_EQ(Valor(QStringLiteral("XMLDEVUELTO1"), id).toString(), XmlLargo(300));
    // the kept copy follows a save that ran: the same save again writes nothing
    base.Sql(QStringLiteral("UPDATE SIFENWSFE SET RESULTADO='Z' WHERE ID=") + QString::number(id));
    // The object and its kept copy both hold A, so no difference is found and the Z put into the
    // row by hand survives. A copy still holding the value from before the last save would send A
    // again.
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("Z"));

    // a row read with an empty result is saved as an error
    base.Sql(QStringLiteral("UPDATE SIFENWSFE SET RESULTADO=NULL, FECHAMODIFICADO=NULL WHERE ID=") + QString::number(id));
    // The date was set back to NULL along with the result, so that finding it filled below proves
    // this save wrote. Nothing is assigned between reading and saving: Grabar itself turns the
    // empty result into E, in the object and in the row.
    ASSERT_TRUE(l.Leer(id));
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_EQ(l.RESULTADO(), QStringLiteral("E"));
    EXPECT_EQ(Valor(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("E"));
    EXPECT_FALSE(Valor(QStringLiteral("FECHAMODIFICADO"), id).isNull());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(SolicitudSifen, SaveRetriedAfterAFailureStillWrites)
{
    ClsSIFENWSFE r = Nuevo();
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    const qint32 id = r.ID();
    // a connection that is not open: the update fails
    auto caida = std::make_shared<clsConexion>();
    // The engine type is set but the connection is never opened, so the save gets a connection of
    // the right kind and fails when it has to use it.
    caida->SetTipoDeBase(base.datos->TipoDeBase());
    r.ConexionActiva(caida);
    r.RESULTADO(QStringLiteral("A"));
    r.LOTE(QStringLiteral("123"));
    EXPECT_FALSE(r.Grabar(QStringLiteral("U")));
    EXPECT_FALSE(ui().cajas.empty());
    r.ConexionActiva(base.datos);
    // Nothing is assigned again before the retry. If the failed save had refreshed the kept copy,
    // this one would find no difference, return true and lose both values.
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("RESULTADO"), id).toString(), QStringLiteral("A"));
    EXPECT_EQ(Valor(QStringLiteral("LOTE"), id).toString(), QStringLiteral("123"));

    // a failed insert keeps the object's key; the retry inserts
    ClsSIFENWSFE n = Nuevo();
    n.ConexionActiva(caida);
    EXPECT_FALSE(n.Grabar(QStringLiteral("I")));
    EXPECT_EQ(n.ID(), 0);
    n.ConexionActiva(base.datos);
    ASSERT_TRUE(n.Grabar(QStringLiteral("I")));
    // A key above the earlier one shows that the retry added a row of its own.
    EXPECT_GT(n.ID(), id);
}

TEST_P(SolicitudSifen, ErrorUpdateReachesEveryRowOfTheDocument)
{
    // Three rows are needed: a and b share the control code and differ in method, while otro has
    // the same method as a and another control code.
    ClsSIFENWSFE a = Nuevo();
    ASSERT_TRUE(a.Grabar(QStringLiteral("I")));
    ClsSIFENWSFE b = Nuevo();
    b.Metodo(QStringLiteral("SiConsDE"));
    ASSERT_TRUE(b.Grabar(QStringLiteral("I")));
    ClsSIFENWSFE otro = Nuevo();
    otro.CDC(QStringLiteral("01800123456001002000012412026121410123456782"));
    ASSERT_TRUE(otro.Grabar(QStringLiteral("I")));

    // ActualizaErrores takes the control code, the method, the error code and text, then the
    // response code and message. A zero or an empty text means that the column is left alone, not
    // that it is cleared.
    ClsSIFENWSFE r;
    r.ConexionActiva(base.datos);
    // nothing to write: no statement, success
    EXPECT_TRUE(r.ActualizaErrores(a.CDC(), QString(), 0, QString(), QString(), QString()));
    EXPECT_TRUE(Valor(QStringLiteral("FECHAMODIFICADO"), a.ID()).isNull());
    // one method: one row; the message goes whole, past 250 characters
    const QString largo = QString(400, QLatin1Char('m'));
    EXPECT_TRUE(r.ActualizaErrores(a.CDC(), QStringLiteral("SiConsDE"), 0, QString(), QStringLiteral("0420"), largo));
    // The property setter cuts this message at 250 characters; the update by control code does not
    // go through that cut and stores all 400.
    EXPECT_EQ(Valor(QStringLiteral("MENSAJERESPUESTA"), b.ID()).toString(), largo);
    EXPECT_TRUE(Valor(QStringLiteral("CODIGORESPUESTA"), a.ID()).isNull());
    // no method: every row of the document, not the other document's
    EXPECT_TRUE(r.ActualizaErrores(a.CDC(), QString(), 1001, QStringLiteral("Sin respuesta"), QString(), QString()));
    EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), a.ID()).toInt(), 1001);
    EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), b.ID()).toInt(), 1001);
    EXPECT_EQ(Valor(QStringLiteral("CODIGOERROR"), otro.ID()).toInt(), 0);
    // The second update passed an empty response code, so the 0420 written by the first one is
    // still there.
    EXPECT_EQ(Valor(QStringLiteral("CODIGORESPUESTA"), b.ID()).toString(), QStringLiteral("0420"));

    // read by control code, of one operation or any
    ClsSIFENWSFE l;
    l.ConexionActiva(base.datos);
    ASSERT_TRUE(l.LeerPorCDC(a.CDC(), QStringLiteral("SiConsDE")));
    EXPECT_EQ(l.ID(), b.ID());
    // With no code as argument, LeerPorCDC searches by the object's own CDC. After the read above
    // that is still the code of a and b, so it has to be changed first.
    l.CDC(otro.CDC());
    ASSERT_TRUE(l.LeerPorCDC(QString()));
    EXPECT_EQ(l.ID(), otro.ID());
    // The last argument asks for a message box when the row is missing. The count of one also
    // shows that none of the calls before it raised a box.
    EXPECT_FALSE(l.LeerPorCDC(QStringLiteral("999"), QString(), true));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("SIFEN wsfe 999 Inexistente."));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Leyendo SIFEN wsfe"));

    EXPECT_TRUE(l.Existe(a.ID()));
    EXPECT_TRUE(l.Eliminar(a.ID()));
    EXPECT_FALSE(l.Existe(a.ID(), false, true));
    EXPECT_EQ(ui().cajas.back().texto, QStringLiteral("SIFEN wsfe ") + QString::number(a.ID()) +
                                           QStringLiteral(" Inexistente."));
}

// The engine name becomes the end of each test's name, where googletest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Motores, SolicitudSifen, ::testing::Values(Motor::Sqlite, Motor::Postgres, Motor::Mysql),
                         [](const auto& i) { return std::string(PruebaLogs::NombreMotor(i.param)); });

// Without a database: the property rules and the split where texts are cut.
class SolicitudSifenObjeto : public Soporte::PruebaConUi {};

TEST_F(SolicitudSifenObjeto, PropertiesFollowTheirRules)
{
    ClsSIFENWSFE r;
    // Names are found whatever their case. Leading blanks go before the cut: 3 blanks and 300
    // letters give 250 letters, where cutting first would leave 247.
    EXPECT_TRUE(r.Propiedad(QStringLiteral("mensajerespuesta"), QStringLiteral("   ") + QString(300, QLatin1Char('a'))));
    EXPECT_EQ(r.MENSAJERESPUESTA(), QString(250, QLatin1Char('a')));
    // The cut at 250 leaves 249 letters and one blank, and that blank is trimmed afterwards, so
    // the result is 249 long.
    r.DESCRIPCIONERROR(QString(249, QLatin1Char('d')) + QStringLiteral("  xyz"));
    EXPECT_EQ(r.DESCRIPCIONERROR(), QString(249, QLatin1Char('d')));
    // A negative date is stored as 0, the value that stands for no date.
    EXPECT_TRUE(r.Propiedad(QStringLiteral("FechaEmision"), -3));
    EXPECT_EQ(r.FechaEmision(), 0.0);
    r.FECHAALTA(0);
    EXPECT_EQ(r.FECHAALTA(), 0.0);
    r.FECHAALTA(46001.25);
    EXPECT_EQ(r.Propiedad(QStringLiteral("fechaalta")).toDouble(), 46001.25);
    EXPECT_TRUE(r.Propiedad(QStringLiteral("CODIGOERROR"), QStringLiteral("12")));
    EXPECT_EQ(r.CODIGOERROR(), 12);
    // a chunk written alone leaves the whole text as it was
    r.XMLEnviado(QStringLiteral("<a/>"));
    EXPECT_TRUE(r.Propiedad(QStringLiteral("XMLENVIADO2"), QStringLiteral("<b/>")));
    EXPECT_EQ(r.XMLEnviado(), QStringLiteral("<a/>"));
    // These names are refused although the class has methods for the last two: access by name
    // reaches the numbered chunks, not the whole text. The value comes back invalid and the reason
    // is in ErrorPropiedad.
    for (const char* n : {"FECHAMODIFICADO", "XMLENVIADO", "ValorQR"}) {
        EXPECT_FALSE(r.Propiedad(QLatin1String(n)).isValid()) << n;
        EXPECT_EQ(r.ErrorPropiedad().numero, Registros::ErrorObjetoDefinido);
        EXPECT_EQ(r.ErrorPropiedad().descripcion,
                  QStringLiteral("La propiedad ") + QLatin1String(n) + QStringLiteral(" no existe."));
    }
    r.Limpiar();
    EXPECT_TRUE(r.XMLEnviado().isEmpty());
    EXPECT_EQ(r.RESULTADO(), QStringLiteral("I"));
}

TEST_F(SolicitudSifenObjeto, OracleCutsTheXmlAndRefusesWhatDoesNotFit)
{
    auto oracle = std::make_shared<clsConexion>();
    // The setters look only at the type of the connection to decide on the split, so it need not
    // be open.
    oracle->SetTipoDeBase(QStringLiteral("ORACLE 10G"));
    ClsSIFENWSFE r;
    r.ConexionActiva(oracle);
    const QString texto = QString(3949, QLatin1Char('x')) + QStringLiteral(" ") + QString(20, QLatin1Char('y'));
    r.XMLEnviado(texto);
    // The text has 3,970 characters and its blank is the 3,950th, the last of the first chunk.
    // Trimming drops it there, so the second chunk starts at that blank and has 21 characters.
    // Joined again, the chunks give the exact text; starting the second at character 3,951 would
    // lose the blank.
    EXPECT_EQ(r.XMLENVIADO1(), QString(3949, QLatin1Char('x')));
    EXPECT_EQ(r.XMLENVIADO2(), QStringLiteral(" ") + QString(20, QLatin1Char('y')));
    EXPECT_TRUE(r.XMLENVIADO3().isEmpty());
    EXPECT_EQ(r.XMLEnviado(), texto);

    // ten chunks' worth: the save is refused with a message, nothing is cut
    const QString grande(10 * 3950, QLatin1Char('z'));
    r.XMLDEVUELTO(grande);
    EXPECT_EQ(r.XMLDEVUELTO(), grande);
    // This connection is not open and would fail anyway, so the box is checked by its text: it
    // must give the size, 10 times 3,950, as the reason.
    EXPECT_FALSE(r.Grabar(QStringLiteral("I")));
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Insertando SIFEN wsfe"));
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("El texto de XMLDEVUELTO (39500 caracteres) no cabe")))
        << ui().cajas[0].texto.toStdString();
    // An update is refused in the same way as an insert and adds its own box.
    EXPECT_FALSE(r.Grabar(QStringLiteral("U")));
    EXPECT_EQ(ui().cajas.size(), 2u);
}
