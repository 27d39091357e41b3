/*
 * Runs ClsClientes against the CLIENTES table and the tables around it, and checks both what the
 * object holds and what the database stored. Alta inserts through the class, so its rows carry the
 * values that Grabar completes; Sql writes round the class to set up states it would not produce
 * by itself. Most checks hang on Leer: it keeps the values it read, and SentenciaUpdate and
 * Diferencias compare the current values with those. Message boxes are collected in ui(), where
 * the title of the last one tells which step failed.
 */
#include "BaseClientes.h"

#include "data/Vb.h"
#include "records/customers/ClsClientes.h"

#include <QDate>

using namespace PruebasClientes;

namespace {

// Shows the update the object would run.
struct ClientesVisto : ClsClientes {
    using ClsClientes::SentenciaUpdate;
};

class ClientesTest : public BaseClientes {
protected:
    // ASSERT_TRUE inside a void helper only leaves the helper. If the insert fails the test is
    // marked as failed but the caller runs on, so look at this failure before the ones that follow
    // it.
    void Alta(const QString& numero, const QString& razon, const QString& cuit = QString(),
              const QString& igrbrt = QString(), const QString& otro = QString())
    {
        ClsClientes c;
        c.ConexionActiva(con);
        c.Numero(numero);
        c.RAZONSOC(razon);
        c.CUIT(cuit);
        c.IGRBRT(igrbrt);
        c.CODOTRSIS(otro);
        ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    }
    // Uses plain SQL, so nothing completes or checks the row. The values go between quotes as they
    // come and must not contain an apostrophe. TRANSPORTE is fixed to T1, which the address test
    // expects to read back.
    void Domicilio(const QString& cliente, const QString& renglon, const QString& direccion, const char* habilitado,
                   const char* predeterminado)
    {
        Sql(QStringLiteral("INSERT INTO CLTESENTREGA (CLIENTE,RENGLON,TIPO,DIRECCION,HABILITADO,PREDETERMINADO,"
                           "TRANSPORTE) VALUES ('%1','%2','Deposito','%3','%4','%5','T1')")
                .arg(cliente, renglon, direccion, QLatin1String(habilitado), QLatin1String(predeterminado)));
    }
};
RIVI_MOTORES(ClientesTest);

} // namespace

TEST_P(ClientesTest, CuentaCorrientePrincipalSeCompleta)
{
    Alta(QStringLiteral("C1"), QStringLiteral("Uno"));
    // Alta never sets NUMCTACTE: the insert completes it with the customer's own number.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NUMCTACTE FROM CLIENTES WHERE NUMERO='C1'")), QStringLiteral("C1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT USUARIO FROM CLIENTES WHERE NUMERO='C1'")), QStringLiteral("PEDRO"));
    // An insert stamps USUARIO but not FECMOD, which is written by updates.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FECMOD FROM CLIENTES WHERE NUMERO='C1'")).isNull());

    // a row stored without it reads as its own principal, kept value included
    Sql(QStringLiteral("UPDATE CLIENTES SET NUMCTACTE=NULL WHERE NUMERO='C1'"));
    ClientesVisto c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    EXPECT_EQ(c.NUMCTACTE(), QStringLiteral("C1"));
    // Leer completes the current and the kept value alike, so there is no difference to write.
    // Were only the current one completed, every plain save of such a row would also fill
    // NUMCTACTE; here the column is still NULL after Grabar.
    EXPECT_EQ(c.SentenciaUpdate(), QString());
    EXPECT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(Valor(QStringLiteral("SELECT NUMCTACTE FROM CLIENTES WHERE NUMERO='C1'")).isNull());

    // defaults of a fresh object
    ClsClientes n;
    // These values come from construction alone: n has no connection and has read nothing.
    EXPECT_EQ(n.TIPOFACTURACION(), QStringLiteral("1"));
    EXPECT_EQ(n.MONEDAEXPORTACION(), QStringLiteral("DOL"));
    EXPECT_EQ(n.PERSONA(), QStringLiteral("J"));
    EXPECT_EQ(n.HABIENT(), QStringLiteral("N"));
}

TEST_P(ClientesTest, CambioDeCuitMarcaLaFacturaElectronica)
{
    Alta(QStringLiteral("C1"), QStringLiteral("Uno"), QStringLiteral("20-1"));
    // FACELEC has to start as S, otherwise the N expected after the change of CUIT would prove
    // nothing.
    Sql(QStringLiteral("UPDATE CLIENTES SET FACELEC='S'"));
    ClientesVisto c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    c.CUIT(QStringLiteral("20-2"));
    // Only the start and the end of the statement are compared, because the value of FECMOD
    // changes from run to run.
    EXPECT_TRUE(c.SentenciaUpdate().startsWith(
        QStringLiteral("UPDATE CLIENTES SET CUIT='20-2',FACELEC='N',USRMOD='PEDRO',FECMOD=")))
        << c.SentenciaUpdate().toStdString();
    EXPECT_TRUE(c.SentenciaUpdate().endsWith(QStringLiteral(" WHERE NUMERO = 'C1'")));
    // with changes before and after it, FACELEC still follows CUIT at once
    c.RAZONSOC(QStringLiteral("Uno, CUIT='x'"));
    // RAZONSOC holds text that looks like an assignment to CUIT, and its quotes are doubled in the
    // statement. FACELEC must follow the real CUIT column, not that text. CUIT was set before
    // RAZONSOC yet comes after it, so the order of the columns is the class's own and not that of
    // the setter calls.
    c.TELEFONOS(QStringLiteral("555"));
    EXPECT_TRUE(c.SentenciaUpdate().startsWith(QStringLiteral(
        "UPDATE CLIENTES SET RAZONSOC='Uno, CUIT=''x''',CUIT='20-2',FACELEC='N',TELEFONOS='555',USRMOD='PEDRO'")))
        << c.SentenciaUpdate().toStdString();
    ASSERT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT FACELEC FROM CLIENTES")), QStringLiteral("N"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT USRMOD FROM CLIENTES")), QStringLiteral("PEDRO"));
    // the follow-up columns belong to their own update
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    c.USUARIOSC(QStringLiteral("ANA"));
    c.FECPROXLLAMSC(Vb::FechaOle(QDate(2025, 1, 2)));
    // Both fields were changed, yet the general update stays empty: Grabar would not store them,
    // only ActualizarUsuarioSegComercial does.
    EXPECT_EQ(c.SentenciaUpdate(), QString());
    EXPECT_TRUE(c.ActualizarUsuarioSegComercial());
    EXPECT_EQ(Texto(QStringLiteral("SELECT USUARIOSC FROM CLIENTES")), QStringLiteral("ANA"));
}

TEST_P(ClientesTest, SistemaExternoSoloTrasUnaEscrituraHecha)
{
    // With this NMOD a successful save also writes to i_Entidades. The value has to be on the
    // connection before Grabar runs.
    con->SetNMOD(QStringLiteral("KAND"));
    TablasTerceros();
    // Each run of the writer adds one row, so the row count serves as the number of calls.
    auto llamadas = [&] { return Cuenta(QStringLiteral("i_Entidades")); };
    ClsClientes c;
    c.ConexionActiva(con);
    c.Numero(QStringLiteral("C1"));
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    EXPECT_EQ(llamadas(), 1);
    // a failed insert (the key exists) does not reach the writer
    EXPECT_FALSE(c.Grabar(QStringLiteral("I")));
    EXPECT_EQ(llamadas(), 1);
    // The title belongs to the customer insert. Further down, the writer's own failure carries a
    // different title, which is how the two steps are told apart.
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando Cliente"));
    // an update without changes runs nothing, so no writer either
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    EXPECT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_EQ(llamadas(), 1);
    // the writer's answer is the save's
    Sql(QStringLiteral("DROP TABLE i_Entidades"));
    // A real change is needed here. Without one the update would be empty, Grabar would return
    // true and the writer would not be reached.
    c.RAZONSOC(QStringLiteral("Otro"));
    EXPECT_FALSE(c.Grabar(QStringLiteral("U")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Insertando i_Entidades"));
    // any other installation: no writer (its missing table would fail it)
    con->SetNMOD(QStringLiteral("QOV "));
    EXPECT_TRUE(c.Grabar(QStringLiteral("U")));
}

TEST_P(ClientesTest, DomicilioDeEntregaPredeterminado)
{
    Alta(QStringLiteral("C1"), QStringLiteral("Uno"));
    Alta(QStringLiteral("C2"), QStringLiteral("Dos"));
    // The rows go in from 003 down to 001, so the order of insertion cannot give the right answer
    // by chance. 001 is a default but disabled, 002 and 003 are enabled defaults, and the lowest
    // of these is 002.
    Domicilio(QStringLiteral("C1"), QStringLiteral("003"), QStringLiteral("Tres"), "S", "S");
    Domicilio(QStringLiteral("C1"), QStringLiteral("002"), QStringLiteral("Dos"), "S", "S");
    Domicilio(QStringLiteral("C1"), QStringLiteral("001"), QStringLiteral("Uno"), "N", "S");
    Domicilio(QStringLiteral("C2"), QStringLiteral("001"), QStringLiteral("Otro"), "S", "N");
    ClsClientes c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    EXPECT_EQ(c.RENENT(), QStringLiteral("002"));   // the lowest enabled default
    EXPECT_EQ(c.DIREENT(), QStringLiteral("Dos"));
    EXPECT_EQ(c.TRANSPORTE(), QStringLiteral("T1"));
    EXPECT_EQ(c.HABIENT(), QStringLiteral("S"));
    // Property names are found whatever their case: direent reaches DIREENT.
    EXPECT_EQ(c.Propiedad(QStringLiteral("direent")).toString(), QStringLiteral("Dos"));
    // A line asked for by its number is read even when it is disabled, as 001 is. Only the search
    // for the default skips it.
    EXPECT_TRUE(c.LeerDomicilioEntrega(QStringLiteral("001")));
    EXPECT_EQ(c.DIREENT(), QStringLiteral("Uno"));
    // C1 has three addresses; 001 is disabled, which leaves 002 and 003.
    EXPECT_EQ(c.LeerDomicilioEntregaCantidad(), 2);
    // never saved nor compared with the customer
    EXPECT_EQ(c.Diferencias(), QString());
    EXPECT_TRUE(c.Grabar(QStringLiteral("U")));

    ASSERT_TRUE(c.Leer(QStringLiteral("C2")));   // no default address
    // The same object still held address 001 of C1, so these checks also show that Leer clears the
    // address of the previous customer. The address of C2 is enabled but not a default, and
    // HABIENT goes back to N.
    EXPECT_EQ(c.RENENT(), QString());
    EXPECT_EQ(c.HABIENT(), QStringLiteral("N"));
    EXPECT_EQ(c.PREDENT(), QStringLiteral("N"));
    EXPECT_FALSE(c.LeerDomicilioEntrega());
    // A customer number given as argument is used in place of the one in the object; C9 has no
    // addresses.
    EXPECT_EQ(c.LeerDomicilioEntregaCantidad(QStringLiteral("C9")), 0);
}

TEST_P(ClientesTest, DiferenciasConSusRotulos)
{
    Alta(QStringLiteral("C1"), QStringLiteral("Uno"));
    ClsClientes c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    c.EXTERIOR(QStringLiteral("S"));
    // An entry is the label, then the kept value, then the current one. The leading blank is part
    // of this label.
    EXPECT_EQ(c.Diferencias(), QStringLiteral(" EXTERIOR = N - S"));
    c.CONFENT(QStringLiteral("S"));
    c.FANTASIA(QStringLiteral("F"));
    c.USUARIOSC(QStringLiteral("ANA"));   // not reported
    // Entries follow the order of the class, not of the calls: CONFENT was set before FANTASIA but
    // comes last, under a label of its own. An empty old value leaves two blanks after the equals
    // sign, and the two before EXTERIOR are the separator's and the label's.
    EXPECT_EQ(c.Diferencias(), QStringLiteral("FANTASIA =  - F ;  EXTERIOR = N - S ; CONFIRMA ENTREGA = N - S"));

    EXPECT_FALSE(c.Leer(QString(), true, QStringLiteral("SELECT * FROM CLIENTES WHERE NUMERO='ZZ'")));
    // The query given replaces the search by number. The number itself is empty, hence the two
    // blanks in the text.
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cliente  Inexistente."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Leyendo Cliente"));
    // An unknown name is reported by a false return, with the reason left in ErrorPropiedad.
    EXPECT_FALSE(c.Propiedad(QStringLiteral("NOEXISTE"), 1));
    EXPECT_EQ(c.ErrorPropiedad().descripcion, QStringLiteral("La propiedad NOEXISTE no existe."));
}

TEST_P(ClientesTest, EliminarSeDetieneEnElPasoQueFalla)
{
    Alta(QStringLiteral("C1"), QStringLiteral("Uno"));
    Sql(QStringLiteral("INSERT INTO EMAILSCLTE (CLIENTE,TIPO,EMAIL) VALUES ('C1','FE','a@b.c')"));
    Sql(QStringLiteral("INSERT INTO CLTESENTREGA (CLIENTE,RENGLON) VALUES ('C1','001')"));
    Sql(QStringLiteral("INSERT INTO CONTRATOS (CLIENTE) VALUES ('C1')"));
    // Renaming the table makes the step that deletes from DESCRIPCIONES fail, which shows what has
    // been deleted by then.
    Sql(QStringLiteral("ALTER TABLE DESCRIPCIONES RENAME TO DESCRIPCIONES_FUERA"));
    ClsClientes c;
    c.ConexionActiva(con);
    EXPECT_FALSE(c.Eliminar(QStringLiteral("C1")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Eliminando Descripciones"));
    // Steps done before the failure stay done: the e-mails are gone, while the address and the
    // customer, whose turn comes after DESCRIPCIONES, are still there. A change in the order of
    // the steps changes these counts.
    EXPECT_EQ(Cuenta(QStringLiteral("EMAILSCLTE")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("CLTESENTREGA")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("CLIENTES")), 1);

    Sql(QStringLiteral("ALTER TABLE DESCRIPCIONES_FUERA RENAME TO DESCRIPCIONES"));
    con->SetNMOD(QStringLiteral("VESO"));
    TablasTerceros();
    // The e-mails went in the first attempt, so this one finds none and still succeeds: a step
    // without rows to delete is not a failure.
    EXPECT_TRUE(c.Eliminar(QStringLiteral("C1")));
    // For this NMOD the deletion reaches i_Entidades too, as a row with activo at 0.
    EXPECT_EQ(Texto(QStringLiteral("SELECT codigo_entidades FROM i_Entidades WHERE activo=0")), QStringLiteral("C1"));
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(Cuenta(QStringLiteral("CLTESENTREGA")) + Cuenta(QStringLiteral("CONTRATOS")) +
                  Cuenta(QStringLiteral("CLIENTES")),
              0);
}

TEST_P(ClientesTest, VerificarEliminacionPorPedidosYRemitos)
{
    struct Caso {
        // Each letter is the TIPO of one row to insert, and a null motivo means that deletion is
        // allowed. PR has both kinds, and only the orders are named.
        const char* filas;
        const char* motivo;
    } casos[] = {
        {"", nullptr},
        {"P", " Con Pedidos. No puede ser Eliminado."},
        {"R", " Con Remitos. No puede ser Eliminado."},
        {"PR", " Con Pedidos. No puede ser Eliminado."},
    };
    // C1 is not in CLIENTES in this test, and nothing is read into c: the answer depends on the
    // movements of the number passed in.
    ClsClientes c;
    c.ConexionActiva(con);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.filas);
        // Removes the rows of the previous case, which would otherwise decide this one.
        Sql(QStringLiteral("DELETE FROM PDCABEZA"));
        for (const char* t = k.filas; *t; ++t)
            Sql(QStringLiteral("INSERT INTO PDCABEZA (TIPO,CLIENTE,NROPED) VALUES ('%1','C1','1')").arg(QLatin1Char(*t)));
        ui().cajas.clear();
        EXPECT_EQ(c.VerificarEliminacion(QStringLiteral("C1"), true), k.motivo == nullptr);
        if (k.motivo) {
            EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Cliente C1") + QLatin1String(k.motivo));
            EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
        } else {
            EXPECT_TRUE(ui().cajas.empty());
        }
    }
    Sql(QStringLiteral("INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD) "
                       "VALUES ('C1','1','FA','0','FA')"));
    // The rows of the last case, PR, are still in PDCABEZA, yet the message speaks of the current
    // account: CTACLI is looked at before orders and delivery notes.
    EXPECT_FALSE(c.VerificarEliminacion(QStringLiteral("C1"), true));
    EXPECT_EQ(ui().Ultima().texto,
              QStringLiteral("Cliente C1 Con Movimientos en Cuenta Corriente. No puede ser Eliminado."));
}

TEST_P(ClientesTest, ActualizacionesPuntuales)
{
    Alta(QStringLiteral("C1"), QStringLiteral("Uno"));
    Alta(QStringLiteral("C2"), QStringLiteral("Dos"));
    ClsClientes c;
    c.ConexionActiva(con);
    ASSERT_TRUE(c.Leer(QStringLiteral("C1")));
    c.COBASIGNADO(QStringLiteral("K7"));
    c.FecCobranza(Vb::FechaOle(QDate(2025, 3, 4)));
    // Writes the collector in COBASIGNADO and, beside it, who assigned it in COBASIGNO and when in
    // FECCOBALTA. C2 stays as it was, so only the row of the object's customer is touched.
    EXPECT_TRUE(c.ActualizarCobradorAsignado());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COBASIGNADO FROM CLIENTES WHERE NUMERO='C1'")), QStringLiteral("K7"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COBASIGNO FROM CLIENTES WHERE NUMERO='C1'")), QStringLiteral("PEDRO"));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT FECCOBALTA FROM CLIENTES WHERE NUMERO='C1'")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT COBASIGNADO FROM CLIENTES WHERE NUMERO='C2'")).isNull());
    // The stamps go to the row alone. To see them in the object it has to be read again; a date of
    // 0.0 is no date.
    EXPECT_EQ(c.COBASIGNO(), QString());   // the object keeps its values
    EXPECT_EQ(c.FECCOBALTA(), 0.0);

    Sql(QStringLiteral("UPDATE CLIENTES SET AUTORIZARFACTURA='S' WHERE NUMERO='C1'"));
    ClsClientes d;
    d.ConexionActiva(con);
    ASSERT_TRUE(d.Leer(QStringLiteral("C1")));
    // The row changes after d was read, so d holds old values until LeerDatosAutorizar fetches
    // these fields again.
    Sql(QStringLiteral("UPDATE CLIENTES SET AUTORIZARFACTURA='N', AUTORIZARIMPAGAS='S' WHERE NUMERO='C1'"));
    d.LeerDatosAutorizar();
    EXPECT_EQ(d.AUTORIZARFACTURA(), QStringLiteral("N"));
    EXPECT_EQ(d.AUTORIZARIMPAGAS(), QStringLiteral("S"));
    // the kept values stay those of the read
    EXPECT_EQ(d.Diferencias(), QStringLiteral("AUTORIZARFACTURA = S - N ; AUTORIZARIMPAGAS = N - S"));
    // c holds C1; the number passed in decides which row is stamped.
    EXPECT_TRUE(c.ActualizarFechaUltModificacion(QStringLiteral("C2")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT USRMOD FROM CLIENTES WHERE NUMERO='C2'")), QStringLiteral("PEDRO"));
}
