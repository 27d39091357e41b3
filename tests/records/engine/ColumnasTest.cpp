// The column features of the record engine on two small classes of its own:
// fund accounts (country and installation conditions, a column "U" always
// writes, a label, stamps under other names) and stock rows (NULL-aware keys,
// defaulted keys, size columns read only with sizes on).
#include "records/BaseRegistros.h"

#include "data/Vb.h"
#include "data/clsConexion.h"
#include "records/engine/RegistroEntidad.h"

using namespace PruebasRegistros;
using namespace Registros;

namespace {

// Each entry gives the column, its type, the accessor name and the default value. The same list
// feeds both the members of the class and the definition, which keeps positions such as cNROCUENTA
// in step with the columns.
#define PRUEBACUENTA_COLUMNAS(X)             \
    X(NROCUENTA, Texto, NroCuenta, "")       \
    X(TIPOCUENTA, Texto, TIPOCUENTA, "")     \
    X(NOMCUENTA, Texto, NOMCUENTA, "")       \
    X(CTCONTABLE, Texto, CTCONTABLE, "")     \
    X(EQUIVALENC, Texto, EQUIVALENC, "")     \
    X(FECALTA, FechaPos, FECALTA, 0.0)       \
    X(USUARIO, Texto, USUARIO, "")           \
    X(FECMODI, FechaPos, FECMODI, 0.0)       \
    X(USRMODI, Texto, USRMODI, "")

// These conditions take the connection as an argument, so one definition can serve connections
// with different settings.
bool PaisUruguay(const clsConexion& c) { return c.PAIS() == QLatin1String("U"); }
bool InstalacionMirv(const clsConexion& c) { return c.NMOD() == QLatin1String("MIRV"); }
bool ConTalles(const clsConexion& c) { return c.Talle(); }

class PruebaCuenta : public RegistroEntidad {
public:
    RIVI_COLUMNAS(PRUEBACUENTA_COLUMNAS)

    static const Registros::Definicion& Definicion()
    {
        // Built on the first call and shared by the objects of this class. Country and
        // installation can change afterwards, so the definition stores the condition functions and
        // not their results.
        static const Registros::Definicion d = [] {
            Registros::Definicion d(QStringLiteral("PLANCTAS"), QStringLiteral("Ctas de Fondos"),
                                    RIVI_DEFCOLUMNAS(PRUEBACUENTA_COLUMNAS));
            d.clave = {cNROCUENTA};
            d.sellos = FormaSellos::Sentencia;
            d.sellosModificacion = true;
            // Tells the engine which columns of this table hold the modification date and user.
            d.selloFecMod = QStringLiteral("FECMODI");
            d.selloUsrMod = QStringLiteral("USRMODI");
            d.Columna(cTIPOCUENTA).condicion = PaisUruguay;
            d.Columna(cCTCONTABLE).condicion = InstalacionMirv;
            // The flag works together with the condition: an update writes CTCONTABLE even when
            // unchanged, but just where InstalacionMirv holds.
            d.Columna(cCTCONTABLE).banderas |= SiempreEnU;
            d.Columna(cNOMCUENTA).etiqueta = "NOMBRE CUENTA";
            // The leading blank is part of the label and shows up in the text of Diferencias.
            d.Columna(cEQUIVALENC).etiqueta = " EQUIVALENCIA";
            // Writing a property with this name reports success although the table has no such
            // column.
            d.escrituraIgnorada = {QStringLiteral("Filler")};
            return d.Preparar();
        }();
        return d;
    }
    PruebaCuenta() : RegistroEntidad(Definicion()) {}
    // An empty key means the object's own, so a.Leer() after an insert reads that same row again.
    bool Leer(const QString& k = QString()) { return LeerClave({k}, false, QString()); }
};

#define PRUEBASTOCK_COLUMNAS(X)            \
    X(IDSTOCK, Largo, IDSTOCK, 0)          \
    X(ARTICULO, Texto, Articulo, "")       \
    X(DEPOSITO, Texto, Deposito, "")       \
    X(DESPACHO, Texto, Despacho, "")       \
    X(PARTIDA, Texto, Partida, "")         \
    X(UBICACION, Texto, Ubicacion, "")     \
    X(UNIDADES, Doble, UNIDADES, 0)        \
    X(TALLE00, Doble, Talle00, 0)

// Stock rows with NULL-aware keys, or with the sixteen-zeros default of
// dispatches and lots.
class PruebaStock : public RegistroEntidad {
public:
    RIVI_COLUMNAS(PRUEBASTOCK_COLUMNAS)

    static Registros::Definicion Crea(bool conDefecto)
    {
        Registros::Definicion d(QStringLiteral("STOCKS"), QStringLiteral("Stock"), RIVI_DEFCOLUMNAS(PRUEBASTOCK_COLUMNAS));
        // This order is also the order of the values in the lists passed to Leer, Existe and
        // Eliminar.
        d.clave = {cARTICULO, cDEPOSITO, cDESPACHO, cPARTIDA, cUBICACION};
        // IDSTOCK is not part of the key. The database numbers it, and the object holds the new
        // value after an insert.
        d.columnaExiste = cIDSTOCK;
        d.columnaAutonumerica = cIDSTOCK;
        d.Columna(cTALLE00).condicion = ConTalles;
        // Extends the condition to reading: with sizes off, a stored 9 is not loaded and Talle00
        // stays 0.
        d.Columna(cTALLE00).banderas |= LeeConCondicion;
        // An empty dispatch or lot is handled in one of two ways: it becomes sixteen zeros, both
        // when stored and when searched, or it is stored as NULL and searched with IS NULL. The
        // location below uses NULL in both variants.
        for (int c : {cDESPACHO, cPARTIDA}) {
            if (conDefecto) d.Columna(c).claveDefecto = "0000000000000000";
            else d.Columna(c).banderas |= ClaveNula;
        }
        d.Columna(cUBICACION).banderas |= ClaveNula;
        return d.Preparar();
    }
    static const Registros::Definicion& ConNulos()
    {
        static const Registros::Definicion d = Crea(false);
        return d;
    }
    static const Registros::Definicion& ConDefecto()
    {
        static const Registros::Definicion d = Crea(true);
        return d;
    }
    // Picks one of two static definitions, each built once, so the two variants can be used side
    // by side.
    explicit PruebaStock(bool conDefecto = false) : RegistroEntidad(conDefecto ? ConDefecto() : ConNulos()) {}
    bool Leer(const QStringList& k) { return LeerClave(k, false, QString()); }
    bool Existe(const QStringList& k) { return ExisteClave(k, false); }
    bool Eliminar(const QStringList& k) { return EliminarClave(k, QStringLiteral("Eliminando Stock")); }
};

} // namespace

class ColumnasTest : public BaseRegistros {};
RIVI_MOTORES(ColumnasTest);

TEST_P(ColumnasTest, CondicionesDeLaConexionEnInsertUpdateYDiferencias)
{
    struct Caso {
        const char* pais;
        const char* nmod;
        bool tipoEscrito;      // the country column takes part
        bool contableSiempre;  // the installation column is written by every "U"
    };
    // The four rows cover each combination of the two conditions, so an effect of one cannot be
    // mistaken for the other.
    const Caso casos[] = {
        {"U", "MIRV", true, true},
        {"A", "MIRV", false, true},
        {"U", "KAND", true, false},
        {"A", "", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pais) + "/" + c.nmod);
        // Each case inserts account 100 again, and the queries below have no WHERE, so the table
        // must hold a single row.
        Sql(QStringLiteral("DELETE FROM PLANCTAS"));
        con->SetPAIS(QLatin1String(c.pais));
        con->SetNMOD(QLatin1String(c.nmod));
        PruebaCuenta a;
        a.ConexionActiva(con);
        a.NroCuenta(QStringLiteral("100"));
        a.TIPOCUENTA(QStringLiteral("B"));
        a.CTCONTABLE(QStringLiteral("1.1"));
        ASSERT_TRUE(a.Grabar(QStringLiteral("I")));
        // When the condition fails, the insert leaves the column out. It stays NULL, which reads
        // as an empty string.
        EXPECT_EQ(Valor(QStringLiteral("SELECT TIPOCUENTA FROM PLANCTAS")).toString(),
                  c.tipoEscrito ? QStringLiteral("B") : QString());
        // the installation column is written by the insert whenever its condition holds
        EXPECT_EQ(Valor(QStringLiteral("SELECT CTCONTABLE FROM PLANCTAS")).toString(),
                  c.contableSiempre ? QStringLiteral("1.1") : QString());

        ASSERT_TRUE(a.Leer(QStringLiteral("100")));
        // Changes the row behind the object's back. The object still holds the old value, so what
        // the table contains after the update shows whether CTCONTABLE was written.
        Sql(QStringLiteral("UPDATE PLANCTAS SET CTCONTABLE = 'OTRA'"));
        // nothing changed: only a column "U" always writes makes a statement
        ASSERT_TRUE(a.Grabar(QStringLiteral("U")));
        EXPECT_EQ(Valor(QStringLiteral("SELECT CTCONTABLE FROM PLANCTAS")).toString(),
                  c.contableSiempre ? a.CTCONTABLE() : QStringLiteral("OTRA"));
        // The stamps travel with the statement: where there is nothing to write, USRMODI stays
        // NULL.
        EXPECT_EQ(Valor(QStringLiteral("SELECT USRMODI FROM PLANCTAS")).toString(),
                  c.contableSiempre ? QStringLiteral("PEDRO") : QString());

        a.TIPOCUENTA(QStringLiteral("C"));
        // A column whose condition fails does not count as a difference, even though its value
        // went from B to C.
        EXPECT_EQ(a.Diferencias().contains(QLatin1String("TIPOCUENTA")), c.tipoEscrito) << a.Diferencias().toStdString();
        ASSERT_TRUE(a.Grabar(QStringLiteral("U")));
        EXPECT_EQ(Valor(QStringLiteral("SELECT TIPOCUENTA FROM PLANCTAS")).toString(),
                  c.tipoEscrito ? QStringLiteral("C") : QString());
        // Skipping a column is silent and raises no box.
        EXPECT_TRUE(ui().cajas.empty());
    }
}

TEST_P(ColumnasTest, EtiquetasYSellosConOtrosNombres)
{
    PruebaCuenta a;
    a.ConexionActiva(con);
    a.NroCuenta(QStringLiteral("200"));
    a.NOMCUENTA(QStringLiteral("Caja"));
    // Values set by hand that the insert has to discard.
    a.FECMODI(Vb::FechaOle(QDate(2020, 1, 1)));
    a.USRMODI(QStringLiteral("OTRO"));
    ASSERT_TRUE(a.Grabar(QStringLiteral("I")));
    EXPECT_EQ(a.FECMODI(), 0.0);   // the insert clears the modification stamps
    // The test never sets USUARIO on the object, so the insert must have filled it in.
    EXPECT_EQ(Valor(QStringLiteral("SELECT USUARIO FROM PLANCTAS")).toString(), QStringLiteral("PEDRO"));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT FECALTA FROM PLANCTAS")).isNull());
    // A date of 0.0 and an empty user are stored as NULL.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FECMODI FROM PLANCTAS")).isNull());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT USRMODI FROM PLANCTAS")).isNull());

    // Reads the row back so that the creation date given by the insert becomes the saved value
    // used in the comparison below.
    ASSERT_TRUE(a.Leer());
    a.NOMCUENTA(QStringLiteral("Banco"));
    a.EQUIVALENC(QStringLiteral("B1"));
    a.FECALTA(Vb::FechaOle(QDate(2001, 1, 1)));   // a stamp: never written by "U"
    // Entries follow the column order. The second has two blanks before its label, one from the
    // separator and one from the label itself. FECALTA is listed as a difference although the
    // update will not write it, and its old value comes from Guardado because the insert chose it.
    EXPECT_EQ(a.Diferencias(), QStringLiteral("NOMBRE CUENTA = Caja - Banco ;  EQUIVALENCIA =  - B1 ; FECALTA = ") +
                                   TextoFechaPlano(a.Guardado(PruebaCuenta::cFECALTA).toDouble()) +
                                   QStringLiteral(" - 01/01/2001"));
    ASSERT_TRUE(a.Grabar(QStringLiteral("U")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMCUENTA FROM PLANCTAS")).toString(), QStringLiteral("Banco"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT USRMODI FROM PLANCTAS")).toString(), QStringLiteral("PEDRO"));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT FECMODI FROM PLANCTAS")).isNull());
    EXPECT_NE(Valor(QStringLiteral("SELECT FECALTA FROM PLANCTAS")).toDate(), QDate(2001, 1, 1));

    // by name in any case, through the index of the definition
    EXPECT_EQ(a.Propiedad(QStringLiteral("nomCuenta")).toString(), QStringLiteral("Banco"));
    EXPECT_TRUE(a.Propiedad(QStringLiteral("usrmodi"), QStringLiteral("X")));
    EXPECT_EQ(a.USRMODI(), QStringLiteral("X"));
    // Matches the ignored name "Filler" in another letter case.
    EXPECT_TRUE(a.Propiedad(QStringLiteral("FILLER"), QStringLiteral("ignorado")));
    EXPECT_FALSE(a.Propiedad(QStringLiteral("NOEXISTE"), QStringLiteral("X")));
    // An unknown name makes the write return false and leaves its message in ErrorPropiedad, while
    // the read gives an invalid QVariant. Neither raises a box.
    EXPECT_EQ(a.ErrorPropiedad().descripcion, QStringLiteral("La propiedad NOEXISTE no existe."));
    EXPECT_FALSE(a.Propiedad(QStringLiteral("NOEXISTE")).isValid());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(ColumnasTest, ClavesNulasSeLeenYEliminanConIsNull)
{
    PruebaStock s;
    s.ConexionActiva(con);
    s.Articulo(QStringLiteral("A1"));
    s.Deposito(QStringLiteral("01"));
    s.UNIDADES(5);
    ASSERT_TRUE(s.Grabar(QStringLiteral("I")));
    // The number comes back into the object with the insert, without another read.
    const qint32 id = s.IDSTOCK();
    EXPECT_GT(id, 0);
    PruebaStock d;
    d.ConexionActiva(con);
    d.Articulo(QStringLiteral("A1"));
    d.Deposito(QStringLiteral("01"));
    // The second row has the same article and warehouse, so the dispatch alone tells the two
    // apart.
    d.Despacho(QStringLiteral("D1"));
    d.UNIDADES(7);
    ASSERT_TRUE(d.Grabar(QStringLiteral("I")));
    // The argument is placed after FROM, so it can carry a WHERE of its own.
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS WHERE DESPACHO IS NULL AND PARTIDA IS NULL AND UBICACION IS NULL")), 1);

    struct Caso {
        QStringList clave;
        bool hay;
        double unidades;
    };
    // An empty key part means NULL and not "any value": the first case must find the row with 5
    // units, not the D1 row with 7. After a miss, the new object keeps its default of 0 units.
    const Caso casos[] = {
        {{QStringLiteral("A1"), QStringLiteral("01"), QString(), QString(), QString()}, true, 5},
        {{QStringLiteral("A1"), QStringLiteral("01"), QStringLiteral("D1"), QString(), QString()}, true, 7},
        {{QStringLiteral("A1"), QStringLiteral("01"), QStringLiteral("D2"), QString(), QString()}, false, 0},
        {{QStringLiteral("A1"), QStringLiteral("02"), QString(), QString(), QString()}, false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave.join(QLatin1Char('/')).toStdString());
        PruebaStock l;
        l.ConexionActiva(con);
        EXPECT_EQ(l.Leer(c.clave), c.hay);
        EXPECT_EQ(l.UNIDADES(), c.unidades);
        EXPECT_EQ(l.Existe(c.clave), c.hay);
    }

    PruebaStock e;
    e.ConexionActiva(con);
    // Two of five parts are given, and the missing ones count as empty and become IS NULL. If they
    // were left out of the WHERE, the D1 row would be deleted as well.
    EXPECT_TRUE(e.Eliminar({QStringLiteral("A1"), QStringLiteral("01")}));
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESPACHO FROM STOCKS")).toString(), QStringLiteral("D1"));
    // nothing left to delete: refused with the not-found box
    EXPECT_FALSE(e.Eliminar({QStringLiteral("A1"), QStringLiteral("01")}));
    // Stops here if no box was raised, so that the last one is not asked of an empty list.
    ASSERT_FALSE(ui().cajas.empty());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Stock Inexistente."));
}

TEST_P(ColumnasTest, ClavesConValorPorDefecto)
{
    PruebaStock s(true);
    s.ConexionActiva(con);
    s.Articulo(QStringLiteral("A2"));
    s.Deposito(QStringLiteral("01"));
    s.Ubicacion(QStringLiteral("U1"));
    s.UNIDADES(3);
    ASSERT_TRUE(s.Grabar(QStringLiteral("I")));
    const QString ceros = QStringLiteral("0000000000000000");
    EXPECT_EQ(s.Despacho(), ceros);   // the object keeps the default it stored
    EXPECT_EQ(s.Partida(), ceros);
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS WHERE DESPACHO = '0000000000000000' AND PARTIDA = '0000000000000000'")), 1);

    PruebaStock l(true);
    l.ConexionActiva(con);
    // The empty dispatch and lot are searched as sixteen zeros. The location has no such default,
    // so U1 must be given: left empty, it would be searched as NULL and miss the row.
    ASSERT_TRUE(l.Leer({QStringLiteral("A2"), QStringLiteral("01"), QString(), QString(), QStringLiteral("U1")}));
    EXPECT_EQ(l.UNIDADES(), 3.0);
    EXPECT_TRUE(l.Eliminar({QStringLiteral("A2"), QStringLiteral("01"), QString(), QString(), QStringLiteral("U1")}));
    EXPECT_EQ(Cuenta(QStringLiteral("STOCKS")), 0);
}

TEST_P(ColumnasTest, ColumnasDeTallesSoloConTallesActivos)
{
    for (const bool talles : {true, false}) {
        SCOPED_TRACE(talles);
        // One row per pass, because the queries and the update below have no WHERE.
        Sql(QStringLiteral("DELETE FROM STOCKS"));
        con->SetTalle(talles);
        PruebaStock s;
        s.ConexionActiva(con);
        s.Articulo(QStringLiteral("A3"));
        s.Deposito(QStringLiteral("01"));
        s.Talle00(4);
        ASSERT_TRUE(s.Grabar(QStringLiteral("I")));
        // With sizes off the insert leaves the column out, so it is NULL and neither 4 nor 0.
        EXPECT_EQ(Valor(QStringLiteral("SELECT TALLE00 FROM STOCKS")).isNull(), !talles);
        // 9 differs from both the inserted 4 and the default 0, so the value read shows where it
        // came from.
        Sql(QStringLiteral("UPDATE STOCKS SET TALLE00 = 9"));
        PruebaStock l;
        l.ConexionActiva(con);
        ASSERT_TRUE(l.Leer({QStringLiteral("A3"), QStringLiteral("01")}));
        EXPECT_EQ(l.Talle00(), talles ? 9.0 : 0.0);   // read only with sizes on
        l.Talle00(1);
        // With sizes off the change to 1 is not a difference, so the update leaves the 9 in the
        // table.
        EXPECT_EQ(l.Diferencias().isEmpty(), !talles);
        ASSERT_TRUE(l.Grabar(QStringLiteral("U")));
        EXPECT_EQ(Valor(QStringLiteral("SELECT TALLE00 FROM STOCKS")).toDouble(), talles ? 1.0 : 9.0);
    }
}
