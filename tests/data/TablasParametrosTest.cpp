/*
 * Checks the routines that write, read, scan and delete rows of the parameter table TABLAS, run
 * once for each engine that PruebaBase::Motores() gives. Side-column values travel through the
 * shared arrays AuxiliarAlfa and AuxiliarNume: a test fills them just before GrabaTablas, which
 * writes the row and empties them again. Results are read back through the routines themselves and
 * also with plain SQL, so that a write and a read wrong in the same way do not hide each other.
 * The last test runs a write inside an open transaction and rolls it back.
 */
#include "BaseParametros.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"

using PruebaBase::Motor;
namespace RG = RutinasGenerales;

namespace {

// Fixture over a fresh base, with the clean-up that the shared hand-over arrays need.
class TablasParametros : public PruebaBase::PruebaConBase {
protected:
    // The hand-over arrays outlive a test. One that stops at an ASSERT after filling them would
    // otherwise pass its values on to the next test's first write, so they are emptied before the
    // rest is taken down.
    void TearDown() override
    {
        RG::LimpiaVectores();
        Soporte::PruebaConUi::TearDown();
    }
    // A NULL column comes out as an empty string here; where NULL itself matters, the tests ask
    // base.Valor(...).isNull() instead.
    QString Texto(const QString& sql) { return base.Valor(sql).toString(); }
};

// Key order depends on the server's collation for punctuation: compare as sets.
QStringList Ordenadas(QStringList l)
{
    // Both sides go through the same sort, so order stops counting while a missing, extra or
    // repeated key still makes the lists differ.
    l.sort();
    return l;
}

} // namespace

TEST_P(TablasParametros, WriteThenReadByKeyInTheRightTable)
{
    // A key with no row reads as an empty string, while a row that exists reads as 100 characters,
    // even when its FUNCION is NULL. That is how a caller tells the two apart.
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI121FC")), QString());

    // The index is the column number: entry 1 goes to ALFA01, entry 5 to ALFA05. Sixty characters
    // are more than either column holds, so the write has to cut them, to 50 and to 20, rather
    // than fail.
    RG::AuxiliarAlfa[1] = QString(60, QLatin1Char('a'));
    RG::AuxiliarAlfa[5] = QString(60, QLatin1Char('e'));
    RG::AuxiliarNume[2] = -2.5;
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("I"), QStringLiteral("SI121FC"), QStringLiteral("Factura")));
    EXPECT_TRUE(RG::AuxiliarAlfa[1].isEmpty()) << "the hand-over arrays are cleared";
    const QString f = RutinasQuimel::LeerTablas(QStringLiteral("SI121FC"));
    // The text is filled with blanks to the full width: the 7 letters of "Factura" and 93 blanks.
    // Hence the trimming wherever a whole value is compared.
    EXPECT_EQ(f.size(), 100);
    EXPECT_EQ(f.trimmed(), QStringLiteral("Factura"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ALFA01 FROM TABLAS WHERE CLAVE='SI121FC'")), QString(50, QLatin1Char('a')));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ALFA05 FROM TABLAS WHERE CLAVE='SI121FC'")), QString(20, QLatin1Char('e')));
    EXPECT_DOUBLE_EQ(base.Valor(QStringLiteral("SELECT NUME02 FROM TABLAS WHERE CLAVE='SI121FC'")).toDouble(), -2.5);

    // Numbering keys live in TABLASI09; "SI090" is an ordinary key.
    EXPECT_EQ(RutinasQuimel::GrabaClaveTablas(QStringLiteral("SI091FC00001A"), QStringLiteral("00000007")), QStringLiteral("I"));
    // The result tells which write was done: "I" when the key was new, "U" when the row was
    // already there, as the second write of SI091FC00001A shows below.
    EXPECT_EQ(RutinasQuimel::GrabaClaveTablas(QStringLiteral("SI090XX"), QStringLiteral("x")), QStringLiteral("I"));
    // Counting in both tables shows that the numbering key went to TABLASI09 and not to TABLAS as
    // well; LeerTablas must then pick the same table from the key alone.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM TABLASI09 WHERE CLAVE='SI091FC00001A'")).toInt(), 1);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM TABLAS WHERE CLAVE='SI091FC00001A'")).toInt(), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM TABLAS WHERE CLAVE='SI090XX'")).toInt(), 1);
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI091FC00001A")).left(8), QStringLiteral("00000007"));
    EXPECT_EQ(RutinasQuimel::GrabaClaveTablas(QStringLiteral("SI091FC00001A"), QStringLiteral("00000008")), QStringLiteral("U"));
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI091FC00001A")).left(8), QStringLiteral("00000008"));

    // A NULL FUNCION reads as 100 blanks.
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE) VALUES ('SI121ZZ')")));
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI121ZZ")), QString(100, QLatin1Char(' ')));
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(TablasParametros, UpdateKeepsTheSideColumnsTheCallerDidNotSet)
{
    RG::AuxiliarAlfa[1] = QStringLiteral("primero");
    RG::AuxiliarAlfa[2] = QStringLiteral("segundo");
    RG::AuxiliarNume[1] = 7;
    // The insert empties the arrays, so the update that follows starts with nothing set and
    // carries only what is assigned after this point.
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("I"), QStringLiteral("SI021A"), QStringLiteral("uno")));

    // Only FUNCION and ALFA02 change.
    RG::AuxiliarAlfa[2] = QStringLiteral("otro");
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("U"), QStringLiteral("SI021A"), QStringLiteral("dos")));
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI021A")).trimmed(), QStringLiteral("dos"));
    // An empty array entry means "leave the column alone", so ALFA01 and NUME01 keep what the
    // insert stored.
    EXPECT_EQ(Texto(QStringLiteral("SELECT ALFA01 FROM TABLAS WHERE CLAVE='SI021A'")), QStringLiteral("primero"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ALFA02 FROM TABLAS WHERE CLAVE='SI021A'")), QStringLiteral("otro"));
    EXPECT_DOUBLE_EQ(base.Valor(QStringLiteral("SELECT NUME01 FROM TABLAS WHERE CLAVE='SI021A'")).toDouble(), 7.0);

    // Explicit columns can also blank a value.
    RutinasZebrio::ColumnasTablas c;
    // An entry assigned here is written even when it is empty or zero, which the shared arrays
    // cannot express. Alfa[2] is not assigned, so ALFA02 stays "otro".
    c.Alfa[1] = QString();
    c.Nume[1] = 0.0;
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("U"), QStringLiteral("SI021A"), QStringLiteral("tres"), c));
    // isNull() is asked on purpose: through Texto a NULL and an empty string would look the same.
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT ALFA01 FROM TABLAS WHERE CLAVE='SI021A'")).isNull());
    EXPECT_EQ(Texto(QStringLiteral("SELECT ALFA02 FROM TABLAS WHERE CLAVE='SI021A'")), QStringLiteral("otro"));
    EXPECT_DOUBLE_EQ(base.Valor(QStringLiteral("SELECT NUME01 FROM TABLAS WHERE CLAVE='SI021A'")).toDouble(), 0.0);

    // The company-row writers keep the side columns too.
    RG::AuxiliarAlfa[3] = QStringLiteral("lateral");
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("I"), QStringLiteral("SI00100"), QStringLiteral("Empresa")));
    RG::GrabaCodigoDatosGenerales(QStringLiteral("12"), QStringLiteral("P"));
    EXPECT_EQ(RG::LeeCodigoDatosGenerales(QStringLiteral("P")), QStringLiteral("12"));
    // A letter for which nothing was stored reads as "6".
    EXPECT_EQ(RG::LeeCodigoDatosGenerales(QStringLiteral("X")), QStringLiteral("6"));
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI00100")).left(7), QStringLiteral("Empresa"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT ALFA03 FROM TABLAS WHERE CLAVE='SI00100'")), QStringLiteral("lateral"));

    // Unknown mode: nothing runs, true, arrays cleared.
    RG::AuxiliarAlfa[1] = QStringLiteral("x");
    EXPECT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("X"), QStringLiteral("SI021A"), QString()));
    EXPECT_TRUE(RG::AuxiliarAlfa[1].isEmpty());
}

TEST_P(TablasParametros, PrefixScansAndDeletesTreatWildcardsAsText)
{
    // SI12AXC is there to be caught by mistake: as LIKE patterns, both "SI12A_" and "SI12A%" would
    // take it in.
    for (const char* k : {"SI12AB", "SI12AB  X", "SI12ABC", "SI12A_C", "SI12A%C", "SI12AXC", "SI13AB", "SI14!A", "SI14!!"})
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('%1','f')").arg(QLatin1String(k))));

    EXPECT_EQ(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI12A_")),
              QStringList{QStringLiteral("SI12A_C")});
    EXPECT_EQ(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI12A%")),
              QStringList{QStringLiteral("SI12A%C")});
    // SI12AB itself, "SI12AB  X" and SI12ABC.
    EXPECT_EQ(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI12AB")).size(), 3);
    // If "!!" were read as a single escaped "!", SI14!A would match too.
    EXPECT_EQ(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI14!!")), QStringList{QStringLiteral("SI14!!")});

    // "LSRT" keeps the trailing blanks of the key, "L" drops them.
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("LSRT"), QStringLiteral("SI12AB  "), QString()));
    // With its two blanks kept, the prefix fits only "SI12AB  X", so five of the six SI12 keys are
    // left.
    EXPECT_EQ(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI12")).size(), 5);
    // Here the blanks go and the underscore stands for itself, so SI12A_C alone is deleted. As a
    // wildcard it would have emptied the whole SI12A group.
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("L"), QStringLiteral("SI12A_  "), QString()));
    EXPECT_EQ(Ordenadas(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI12A"))),
              Ordenadas(QStringList{QStringLiteral("SI12A%C"), QStringLiteral("SI12AB"), QStringLiteral("SI12ABC"),
                           QStringLiteral("SI12AXC")}));
    // The same argument as with "LSRT" above, but cut to "SI12AB" it now takes SI12AB and SI12ABC.
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("L"), QStringLiteral("SI12AB  "), QString()));
    EXPECT_EQ(Ordenadas(RG::ClavesConPrefijo(QStringLiteral("TABLAS"), QStringLiteral("SI1"))),
              Ordenadas(QStringList{QStringLiteral("SI12A%C"), QStringLiteral("SI12AXC"), QStringLiteral("SI13AB"),
                                    QStringLiteral("SI14!A"), QStringLiteral("SI14!!")}));
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("D"), QStringLiteral("SI13AB"), QString()));
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI13AB")), QString());
}

TEST_P(TablasParametros, HeaderRowsUserPathsAndCompanyIndicator)
{
    // The heading of a general table is the row whose key is the table's prefix filled up with
    // zeros; the figure further along in FUNCION is not part of the description.
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI12000000000','COMPROBANTES         5')")));
    EXPECT_EQ(RutinasZebrio::DescripcionTablaGeneral(QStringLiteral("SI12")), QStringLiteral("COMPROBANTES"));
    EXPECT_EQ(RutinasZebrio::DescripcionTablaGeneral(QStringLiteral("SI99")), QString());

    const QString carpeta = QStringLiteral("/empresas/uno/");
    // With nothing stored, the folder passed in is the answer.
    EXPECT_EQ(RG::LeeParametroUsuario(QStringLiteral("CA137"), carpeta), carpeta);
    // A path inside the folder is stored without it, and the match ignores case. Reading puts the
    // caller's folder back in front, so the path returns in that folder's spelling.
    RG::GrabaParametroUsuario(QStringLiteral("CA137"), QStringLiteral("/EMPRESAS/UNO/export/planilla.xls"), carpeta);
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SICA137")).trimmed(), QStringLiteral("export/planilla.xls"));
    EXPECT_EQ(RG::LeeParametroUsuario(QStringLiteral("CA137"), carpeta), carpeta + QStringLiteral("export/planilla.xls"));
    // A path outside the folder is stored whole and comes back unchanged.
    RG::GrabaParametroUsuario(QStringLiteral("CA137"), QStringLiteral("C:\\datos\\x.txt"), carpeta);
    EXPECT_EQ(RG::LeeParametroUsuario(QStringLiteral("CA137"), carpeta), QStringLiteral("C:\\datos\\x.txt"));

    EXPECT_EQ(RG::LeeIndicadorDatosGenerales(), QStringLiteral("G"));
    // After 79 blanks the "E" stands at position 80 of FUNCION, where the indicator is read.
    // Without a company row the answer was "G".
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI00100','%1E')")
                             .arg(QString(79, QLatin1Char(' ')))));
    EXPECT_EQ(RG::LeeIndicadorDatosGenerales(), QStringLiteral("E"));
}

TEST_P(TablasParametros, WriterJoinsTheCallersTransaction)
{
    ConstantesInicio::UsaTransacciones = true;
    RutinasBaseDatos::Transaccion(ConstantesInicio::ConexionGestion, QStringLiteral("B"));
    ASSERT_TRUE(base.con->TransaccionEnCurso());
    ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("I"), QStringLiteral("SI021B"), QStringLiteral("b")));
    EXPECT_TRUE(base.con->TransaccionEnCurso()) << "the writer must not end the caller's transaction";
    // The roll-back must take the writer's row with it. Had the writer committed by itself, SI021B
    // would still be found below.
    RutinasBaseDatos::Transaccion(ConstantesInicio::ConexionGestion, QStringLiteral("R"));
    EXPECT_EQ(RutinasQuimel::LeerTablas(QStringLiteral("SI021B")), QString());
}

INSTANTIATE_TEST_SUITE_P(Motores, TablasParametros, PruebaBase::Motores(),
                         [](const auto& i) { return std::string(PruebaBase::NombreMotor(i.param)); });
