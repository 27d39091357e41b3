// Every built record class against a company built from db/ alone: each of
// its columns exists, and a row it inserted goes through Leer, Grabar "I" and
// "U", the delete check and Eliminar without a missing table or column.
#include "records/BaseRegistros.h"

#include "data/ClsMensajes.h"
#include "data/Vb.h"
#include "records/suppliers/ClsCtapro.h"
#include "records/suppliers/ClsCtaprocomp.h"
#include "records/suppliers/ClsEmailsprov.h"
#include "records/suppliers/ClsProveedo.h"
#include "records/suppliers/ClsRpaitems.h"

#include <QDate>
#include <QSet>

using namespace PruebasRegistros;

// Fixture for round trips that reuse the same object: each test sets the key and fields, writes
// with "I", reads back, changes a value, writes with "U" and deletes. The base supplies the
// connection con and ui(), which collects the message boxes, so a box raised at any step is still
// there for the check at the end of the test.
class EsquemaTest : public BaseRegistros {
protected:
    // The definition's own consistency and its columns in the database.
    void Columnas(const Registros::Definicion& d)
    {
        SCOPED_TRACE(d.tabla.toStdString());
        // ASSERT leaves this helper only, not the test, so the caller still goes on to the next
        // class.
        ASSERT_TRUE(d.Preparada());
        QStringList nombres;
        QSet<QString> vistos;
        for (size_t i = 0; i < d.columnas.size(); ++i) {
            const QString n = QLatin1String(d.columnas[i].nombre);
            // Two columns with one name would leave the lookup by name able to reach just one of
            // them.
            EXPECT_FALSE(vistos.contains(n)) << n.toStdString();
            vistos.insert(n);
            // The name is asked in lower case, so this checks both that case is ignored and that
            // each name leads back to its own position.
            EXPECT_EQ(d.Indice(n.toLower()), int(i)) << n.toStdString();
            nombres << n;
        }
        // Key entries are positions in columnas. The cast also catches a negative one: -1 becomes
        // the largest size_t and fails the comparison.
        for (int k : d.clave) EXPECT_LT(size_t(k), d.columnas.size());
        // The condition matches no row, yet the database must still resolve the table and every
        // column in the list, so this works on an empty table.
        Sql(QStringLiteral("SELECT ") + nombres.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + d.tabla +
            QStringLiteral(" WHERE 1 = 0"));
    }
    double Hoy() const { return Vb::FechaOle(QDate::currentDate()); }
};
RIVI_MOTORES(EsquemaTest);

TEST_P(EsquemaTest, ColumnasDeCadaClaseEnLaBase)
{
    Columnas(ClsProveedo::Definicion());
    Columnas(ClsCtapro::Definicion());
    Columnas(ClsCtaprocomp::Definicion());
    Columnas(ClsEmailsprov::Definicion());
    Columnas(ClsRpaitems::Definicion());
}

TEST_P(EsquemaTest, Proveedor)
{
    ClsProveedo p;
    p.ConexionActiva(con);
    // A missing row is an ordinary False, not an error: the box check at the end would fail if
    // this read showed a message.
    EXPECT_FALSE(p.Leer(QStringLiteral("PX")));
    p.Numero(QStringLiteral("PX"));
    p.RAZONSOC(QStringLiteral("Uno"));
    p.FECVTOGAN(Hoy());
    ASSERT_TRUE(p.Grabar(QStringLiteral("I")));
    // Reading before the update ties the object to PX. The "U" below keeps that key and changes
    // other columns only.
    ASSERT_TRUE(p.Leer(QStringLiteral("PX")));
    p.RAZONSOC(QStringLiteral("Dos"));
    p.DESCUENTO(1.5f);
    ASSERT_TRUE(p.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(p.VerificarEliminacion(QStringLiteral("PX"), true));
    EXPECT_TRUE(p.Eliminar(QStringLiteral("PX")));
    EXPECT_FALSE(p.Existe(QStringLiteral("PX")));
    // Checked last so that it covers every step above; the text of the last box is printed on
    // failure.
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
}

TEST_P(EsquemaTest, CuentaCorriente)
{
    ClsCtapro c;
    c.ConexionActiva(con);
    c.Proveedor(QStringLiteral("PX"));
    c.Cabeza(QStringLiteral("000100000001"));
    c.CODCABEZA(QStringLiteral("FA"));
    c.APLICADO(QStringLiteral("000000000000"));
    c.CODAPLICAD(QStringLiteral("FA"));
    c.TOTALML(10);
    c.FECCONTAB(Hoy());
    // Without arguments the key comes from the object, so the key setters have to run before this
    // call.
    EXPECT_FALSE(c.Leer());
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(c.Leer());
    c.TOTALML(12);
    ASSERT_TRUE(c.Grabar(QStringLiteral("U")));
    // Deletes by the key held in the object, which must survive the deletion for Existe below to
    // ask about the same row.
    EXPECT_TRUE(c.Eliminar());
    EXPECT_FALSE(c.Existe());
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
}

TEST_P(EsquemaTest, Comprobante)
{
    ClsCtaprocomp c;
    c.ConexionActiva(con);
    c.Proveedor(QStringLiteral("PX"));
    c.NROINTERNO(QStringLiteral("000100000001"));
    c.CODIGO(QStringLiteral("FA"));
    c.NROREAL(QStringLiteral("0001-00000001"));
    c.Cai(QStringLiteral("123"));
    c.FecEmision(Hoy());
    c.TOTALML(10);
    // The object is already filled when this read fails, and the insert that follows uses it as it
    // stands.
    EXPECT_FALSE(c.Leer());
    ASSERT_TRUE(c.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(c.Leer());
    c.TOTALML(12);
    ASSERT_TRUE(c.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(c.Eliminar());
    EXPECT_FALSE(c.Existe());
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
}

TEST_P(EsquemaTest, EmailsYRelacionesConArticulos)
{
    ClsEmailsprov e;
    e.ConexionActiva(con);
    e.Proveedor(QStringLiteral("PX"));
    e.TIPO(QStringLiteral("OP"));
    e.EMAIL(QStringLiteral("a@b.c"));
    EXPECT_FALSE(e.Leer());
    ASSERT_TRUE(e.Grabar(QStringLiteral("I")));
    ASSERT_TRUE(e.Leer());
    e.EMAIL(QStringLiteral("d@e.f"));
    ASSERT_TRUE(e.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(e.Eliminar());
    EXPECT_FALSE(e.Existe());

    ClsRpaitems r;
    r.ConexionActiva(con);
    r.Proveedor(QStringLiteral("PX"));
    r.Articulo(QStringLiteral("A1"));
    r.FECULTCPRA(Hoy());
    ASSERT_TRUE(r.Grabar(QStringLiteral("I")));
    // The test never sets this number: the insert has to leave it in the object, and the read,
    // delete and existence checks below depend on it.
    const qint32 id = r.SECUENCIA();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(r.Leer(id));
    r.Precio(2.5);
    ASSERT_TRUE(r.Grabar(QStringLiteral("U")));
    // A second way to the row, by article and supplier instead of by its number.
    EXPECT_TRUE(r.ExisteArtProv(QStringLiteral("A1"), QStringLiteral("PX")));
    EXPECT_TRUE(r.Eliminar(id));
    EXPECT_FALSE(r.Existe(id));
    // One check serves both classes, since nothing clears the boxes between them.
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
}

TEST_P(EsquemaTest, MensajeInterno)
{
    ClsMensajes m;
    m.SetConexionActiva(con);
    m.Fecha = Hoy();
    m.Asunto = QStringLiteral("Aviso");
    m.DE = QStringLiteral("PEDRO");
    // DESTINO and DESTINATARIO go in pairs by index: entry 1 here is "Para" with "ANA".
    m.DESTINO[1] = QStringLiteral("Para");
    m.DESTINATARIO[1] = QStringLiteral("ANA");
    ASSERT_TRUE(m.Grabar(QStringLiteral("I")));
    ASSERT_GT(m.ID, 0);
    // A second object does the read, so what it holds comes from the database and not from m.
    ClsMensajes l;
    l.SetConexionActiva(con);
    ASSERT_TRUE(l.Leer(m.ID));
    l.Asunto = QStringLiteral("Otro");
    // The update also adds a recipient that the insert did not have, so it covers more than
    // changed header fields.
    l.DESTINATARIO[2] = QStringLiteral("LUIS");
    l.DESTINO[2] = QStringLiteral("CC");
    ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
    EXPECT_TRUE(l.Eliminar(m.ID));
    EXPECT_FALSE(l.Existe(m.ID));
    EXPECT_TRUE(ui().cajas.empty()) << ui().Ultima().texto.toStdString();
}
