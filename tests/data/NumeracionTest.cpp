/*
 * Checks how voucher numbers are handed out, given back, raised and tested for use, on the engines
 * PruebaBase::Motores() lists, along with the control log and a few lookups read from the same
 * tables. Each counter is eight characters inside the FUNCION text of a row whose key joins a
 * prefix, a voucher type, the branch and a letter; the tests plant such rows, call the routine and
 * read the row back. Company settings are globals, so an Empresa object copies them first and puts
 * them back afterwards. Message boxes are gathered in ui().cajas, where the tests look for the
 * expected text or for none. The last part starts this same program twice as a worker, so that two
 * processes compete for one key.
 */
#include "BaseParametros.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasZebrioControl.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QCoreApplication>
#include <cstdio>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSet>

using PruebaBase::Motor;
namespace RZ = RutinasZebrio;
namespace RG = RutinasGenerales;

namespace {

// Company settings a numbering test changes, restored afterwards.
struct Empresa {
    // Copied when the object is built, so an Empresa must exist before the first setting is
    // changed; one built later would restore the changed values.
    Types::TipoParametrosEmpresa p = Types::ParametrosEmpresa;
    QString aplicado = RG::AplicadoVacio, interna = RG::SucursalInterna, cero = RG::SucursalCero,
            remitos = RG::LetraRemitos;
    // The copies are written back even when a fatal assertion leaves the test early, since the
    // destructor still runs.
    ~Empresa()
    {
        Types::ParametrosEmpresa = p;
        RG::AplicadoVacio = aplicado;
        RG::SucursalInterna = interna;
        RG::SucursalCero = cero;
        RG::LetraRemitos = remitos;
    }
    // Sets the country and everything that depends on the branch width. With largo 5 the zero
    // branch is 00000, the internal branch 88888 and the empty applied-to number 13 zeros, that is
    // branch plus eight digits. Being static, it saves nothing itself: a live Empresa has to do
    // that.
    static void Pais(const char* pais, int largo)
    {
        Types::ParametrosEmpresa.Pais = QString::fromLatin1(pais);
        Types::ParametrosEmpresa.LongitudSucursal = largo;
        // These three strings must change together with LongitudSucursal, or numbers and keys of
        // different widths would be compared.
        RG::SucursalCero = QString(largo, QLatin1Char('0'));
        RG::SucursalInterna = QString(largo, QLatin1Char('8'));
        RG::AplicadoVacio = QString(largo + 8, QLatin1Char('0'));
    }
};

// Fixture with an open database and the settings of country " " with five-digit branches; a test
// that needs others calls Empresa::Pais again.
class Numeracion : public PruebaBase::PruebaConBase {
protected:
    void SetUp() override
    {
        PruebaBase::PruebaConBase::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked about here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        Empresa::Pais(" ", 5);
    }
    // A numbering row with counter k set.
    void Fila(const QString& clave, const QString& contador, int k = 1)
    {
        // The row is 100 blanks with counter k laid over its own eight places: k = 1 takes offsets
        // 0 to 7, k = 3 offsets 16 to 23. An empty contador stands for a counter not yet begun.
        QString f = QString(100, QLatin1Char(' '));
        f.replace(8 * k - 8, 8, Vb::Fijo(contador, 8));
        // The key goes into the SQL as it is, so it must hold no quote. A failed insert ends this
        // helper but not the test that called it.
        ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLASI09 (CLAVE, FUNCION) VALUES ('%1','%2')").arg(clave, f)));
    }
    // Mid counts from 1, hence 8 * k - 7 here against 8 * k - 8 in Fila: counter 3 starts at place
    // 17, which is offset 16.
    QString ContadorDe(const QString& clave, int k = 1) { return Vb::Mid(RutinasQuimel::LeerTablas(clave), 8 * k - 7, 8); }
    // An empty reading counts as no row, so the two cannot be told apart through this helper.
    bool Existe(const QString& clave) { return !RutinasQuimel::LeerTablas(clave).isEmpty(); }
    // A member, so the settings are copied before SetUp changes them and restored when the fixture
    // is destroyed.
    Empresa empresa;
};

} // namespace

TEST_P(Numeracion, TakesTheNextCounterByCountry)
{
    // The width of the branch inside clave has to agree with largo: 00001 for 5, 001001 for 6,
    // 0001 for 4.
    struct Caso { const char* pais; int largo; const char* clave; const char* contador; int k; const char* numero; };
    // What happens at the top of a counter depends on the country. With " " 99999999 turns to
    // 00000001; with "P" the first digit stays and the other seven start again, 19999999 to
    // 10000001; with "U" leading letters stay, AB999999 to AB000001. A blank counter gives
    // 00000001.
    const Caso casos[] = {
        {" ", 5, "SI091FC00001A", "99999999", 1, "00000001"},
        {" ", 5, "SI091FC00002A", "00000041", 3, "00000042"},
        {" ", 5, "SI091FC00003A", "", 1, "00000001"},
        {"P", 6, "SI091FC001001A", "19999999", 1, "10000001"},
        {"P", 6, "SI091FC001002A", "", 1, "00000001"},
        {"U", 4, "SI091FC0001A", "A0000123", 1, "A0000124"},
        {"U", 4, "SI091FC0002A", "AB999999", 1, "AB000001"},
    };
    for (const auto& c : casos) {
        Empresa::Pais(c.pais, c.largo);
        const QString clave0 = QString::fromLatin1(c.clave);
        Fila(clave0, QString::fromLatin1(c.contador), c.k);
        // A copy, because the routine takes the key by reference and may change it to the one it
        // really used. Here the row exists, so it must come back unchanged.
        QString clave = clave0;
        qint16 k = static_cast<qint16>(c.k);
        EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QString::fromLatin1(c.numero)) << c.clave;
        EXPECT_EQ(clave, clave0);
        // The number returned must also be the one stored, in counter c.k and not in the first
        // one.
        EXPECT_EQ(ContadorDe(clave0, c.k), QString::fromLatin1(c.numero)) << c.clave;
    }
    // Counter 0 or 10 is counter 1, and the caller's variable says so.
    for (qint16 fuera : {qint16(0), qint16(10)}) {
        Empresa::Pais(" ", 5);
        QString clave = QStringLiteral("SI091FC00001A");
        qint16 k = fuera;
        // The value itself does not matter here, as the row was already advanced by the first
        // case; what counts is that a number comes and that k is corrected.
        EXPECT_FALSE(RZ::ObtieneNumeracion(clave, k).isEmpty());
        EXPECT_EQ(k, 1);
    }
    // Every take above must have closed whatever transaction it opened, and none may have shown a
    // message.
    EXPECT_FALSE(base.con->TransaccionEnCurso());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_P(Numeracion, KeyFallBacks)
{
    qint16 k = 1;
    // Withholding certificates: the key, then "CU" with the same branch and letter, then the zero branch.
    Fila(QStringLiteral("SI091CU00003A"), QStringLiteral("00000010"));
    // There is no CG row for this branch, so the CU row at 10 supplies 11 and clave comes back
    // naming the CU row. A caller that goes on using clave therefore works on the row that was
    // advanced.
    QString clave = QStringLiteral("SI091CG00003A");
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000011"));
    EXPECT_EQ(clave, QStringLiteral("SI091CU00003A"));
    Fila(QStringLiteral("SI091CU00000"), QStringLiteral("00000500"));
    // Branch 00004 has neither a CG nor a CU row, so the zero branch answers, 500 to 501. Its key
    // carries no letter.
    clave = QStringLiteral("SI091CG00004A");
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000501"));
    EXPECT_EQ(clave, QStringLiteral("SI091CU00000"));

    // "TC" never creates a row.
    clave = QStringLiteral("SI091TC00005A");
    // An empty result is how the caller learns that no number could be taken; neither the branch
    // nor the zero branch may gain a row from the attempt.
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QString());
    EXPECT_FALSE(Existe(QStringLiteral("SI091TC00005A")));
    EXPECT_FALSE(Existe(QStringLiteral("SI091TC00000A")));

    // "DP" A: the key, the blank letter, then "FP" with the blank letter, created.
    clave = QStringLiteral("SI091DP00001A");
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000001"));
    // Trimmed because the blank letter may remain at the end of the key.
    EXPECT_EQ(clave.trimmed(), QStringLiteral("SI091FP00001"));
    EXPECT_TRUE(Existe(QStringLiteral("SI091FP00001")));
    // "FF" starts as "FP" with its letter.
    Fila(QStringLiteral("SI091FP00001A"), QStringLiteral("00000070"));
    clave = QStringLiteral("SI091FF00001A");
    // The blank-letter FP row made just above stands at 1, so getting 71 shows that the row with
    // the letter was preferred.
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000071"));
    EXPECT_EQ(clave, QStringLiteral("SI091FP00001A"));

    // Notes with the invoice numbering; delivery notes with the company's letter.
    Types::ParametrosEmpresa.NotasConNumeracionFactura = QStringLiteral("S");
    Fila(QStringLiteral("SI091FC00001B"), QStringLiteral("00000300"));
    clave = QStringLiteral("SI091NC00001B");
    // The credit note key has no row of its own here; the number comes from the FC row of the same
    // branch and letter, 300 to 301.
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000301"));
    RG::LetraRemitos = QStringLiteral("R");
    clave = QStringLiteral("SI091RE00001X");
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000001"));
    // The letter X asked for is replaced by the company's R, and the row, not there before, starts
    // at 1.
    EXPECT_EQ(clave, QStringLiteral("SI091RE00001R"));
    // Cheques fall back to the zero branch, which is created.
    clave = QStringLiteral("SI091CH00007 ");
    // Unlike the keys above, the cheque's own branch is not created: the row made is that of
    // branch 00000, with the blank letter dropped.
    EXPECT_EQ(RZ::ObtieneNumeracion(clave, k), QStringLiteral("00000001"));
    EXPECT_TRUE(Existe(QStringLiteral("SI091CH00000")));
    EXPECT_FALSE(Existe(QStringLiteral("SI091CH00007")));
}

TEST_P(Numeracion, GiveBackRaiseAndInternalNumbers)
{
    const QString clave0 = QStringLiteral("SI091FC00001A");
    Fila(clave0, QStringLiteral("00000123"));
    QString clave = clave0;
    qint16 k = 1;
    // The number is passed with its branch, 00001 and 00000124. The counter is at 123, so 124 is
    // not the last one taken and giving it back must not move anything.
    RZ::ActualizaNumeracion(clave, k, QStringLiteral("0000100000124"));   // not the last one: unchanged
    EXPECT_EQ(ContadorDe(clave0), QStringLiteral("00000123"));
    RZ::ActualizaNumeracion(clave, k, QStringLiteral("0000100000123"));
    // 123 was the last one taken, so the counter steps back to 122 and the next take will hand out
    // 123 again.
    EXPECT_EQ(ContadorDe(clave0), QStringLiteral("00000122"));
    Fila(QStringLiteral("SI091FC00002A"), QStringLiteral("00000000"));
    clave = QStringLiteral("SI091FC00002A");
    // A counter at zero stays there instead of going below it.
    RZ::ActualizaNumeracion(clave, k, QStringLiteral("0000200000000"));
    EXPECT_EQ(ContadorDe(clave), QStringLiteral("00000000"));

    // clave was pointing at branch 00002, so it is set back before the row at 122 is raised.
    clave = clave0;
    RZ::AdelantaNumeracion(clave, k, QStringLiteral("00000150"), QStringLiteral("00000140"));
    EXPECT_EQ(ContadorDe(clave0), QStringLiteral("00000150"));
    RZ::AdelantaNumeracion(clave, k, QStringLiteral("00000100"), QStringLiteral("00000099"));
    // Raising works one way: 100 is below the 150 already stored, so the row keeps 150.
    EXPECT_EQ(ContadorDe(clave0), QStringLiteral("00000150"));
    // NUME10 has to read as zero once the calls are over. A NULL would read as 0.0 here too.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT NUME10 FROM TABLASI09 WHERE CLAVE='SI091FC00001A'")).toDouble(), 0.0);

    // Internal numbers: none for the internal branch or a missing row.
    qint16 k2 = 2;
    EXPECT_EQ(RZ::ProximoNumeroInterno(QStringLiteral("SI091FC88888A"), k2), QString());
    EXPECT_EQ(RZ::ProximoNumeroInterno(clave0, k2), QString());
    // Asking for an internal number must not create the IF row it failed to find.
    EXPECT_FALSE(Existe(QStringLiteral("SI091IF00001A")));
    Fila(QStringLiteral("SI091IF00001A"), QStringLiteral("00000009"), 2);
    // The FC key is turned into the IF key of the same branch and letter; counter 2 goes from 9 to
    // 10 and the answer carries the branch in front, 00001 and 00000010.
    EXPECT_EQ(RZ::ProximoNumeroInterno(clave0, k2), QStringLiteral("0000100000010"));

    // The two-step form on TABLAS.
    Recordset rs;
    qint16 k3 = 3;
    // AltaNumeracion works out the number and leaves the row in rs; ModificaNumeracion stores it
    // through that same rs, so rs must stay open between the two calls.
    EXPECT_EQ(RZ::AltaNumeracion(QStringLiteral("SI091XX00001A"), k3, rs), QStringLiteral("00000001"));
    EXPECT_TRUE(RZ::ModificaNumeracion(QStringLiteral("00000001"), k3, false, rs));
    rs.Close();
    // This second number is left without its ModificaNumeracion, so 2 is offered but the row must
    // still hold 1, as the check below reads at place 17, counter 3.
    EXPECT_EQ(RZ::AltaNumeracion(QStringLiteral("SI091XX00001A"), k3, rs), QStringLiteral("00000002"));
    rs.Close();
    EXPECT_EQ(Vb::Mid(base.Valor(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI091XX00001A'")).toString(), 17, 8),
              QStringLiteral("00000001"));

    std::array<QString, 3> etiquetas;
    Fila(QStringLiteral("SI091FC00009M"), QStringLiteral("00000044"));
    RZ::ListaProximosNumeros(QStringLiteral("00009"), etiquetas);
    // The M row at 44 feeds the label shared by A, C and M with 45; B has no row for this branch
    // and shows 1.
    EXPECT_EQ(etiquetas[0], QStringLiteral("Comprobantes A,C o M: 00000045"));
    EXPECT_EQ(etiquetas[1], QStringLiteral("Comprobantes B         : 00000001"));
}

TEST_P(Numeracion, NumberInUseIsFoundWhereverItIs)
{
    const QString nro = QStringLiteral("0000100000777");
    EXPECT_FALSE(RZ::ComprobanteEnUso(QStringLiteral("P"), QStringLiteral("PRV1"), nro, QStringLiteral("FCA"), QString(),
                                      QString(), QString(), 0, QStringLiteral("A"), QStringLiteral("FC"), true));
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO) VALUES ('PRV1','%1','FCA')").arg(nro)));
    EXPECT_TRUE(RZ::ComprobanteEnUso(QStringLiteral("P"), QStringLiteral("PRV1"), nro, QStringLiteral("FCA"), QString(),
                                     QString(), QString(), 0, QStringLiteral("A"), QStringLiteral("FC"), true));
    // One box for two calls: the first, which found nothing, must have been silent.
    ASSERT_EQ(ui().cajas.size(), 1u);
    // The 13 digits are shown split into branch and number, 00001-00000777.
    EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("Comprobante A 00001-00000777 duplicado en Comprobante Unico"));
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Control Número"));

    // The control log counts unless the branch issues electronic vouchers.
    const QString otro = QStringLiteral("0000200000001");
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO CONTROL (CONTROL, TIPO, LETRA, COMPROBANTE) VALUES (1,'FC','B','%1')").arg(otro)));
    EXPECT_TRUE(RZ::ComprobanteEnUso(QStringLiteral("S"), QString(), otro, QStringLiteral("FCB"), QString(), QString(),
                                     QString(), 0, QStringLiteral("B"), QStringLiteral("FC"), false));
    // The S lands at place 35 of the row of branch 00002. With it there, the very call that found
    // the number in the control log must now answer that it is free.
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI26100002','%1S')")
                             .arg(QString(34, QLatin1Char(' ')))));
    EXPECT_FALSE(RZ::ComprobanteEnUso(QStringLiteral("S"), QString(), otro, QStringLiteral("FCB"), QString(), QString(),
                                      QString(), 0, QStringLiteral("B"), QStringLiteral("FC"), false));
    // A quote in a code is data, not SQL.
    EXPECT_FALSE(RZ::ComprobanteEnUso(QStringLiteral("P"), QStringLiteral("X' OR '1'='1"), nro, QStringLiteral("FCA"),
                                      QString(), QString(), QString(), 0, QStringLiteral("A"), QStringLiteral("FC"), false));
}

TEST_P(Numeracion, TakeSkipsNumbersInUseInEveryPlace)
{
    // The caller's loop: take, and take again while the number is in use.
    const double fecha = Vb::FechaOle(QDate(2024, 3, 15));
    // FechaSQL supplies the complete date literal, which is why %3 stands without quotes in the
    // inserts below.
    const QString f = RutinasBaseDatos::FechaSQL(static_cast<qint32>(fecha));
    // %1 the number, %2 the applied-to number of no voucher, %3 the date.
    struct Caso { const char* tipo; const char* clase; const char* fila; const char* lugar; };
    // Each fila plants the first number of its branch in one table, and lugar is the ending the
    // message must have when the number is found there.
    const Caso casos[] = {
        {"P", "FC", "INSERT INTO CTAPRO (PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD) VALUES ('K','%1','FCA','%2','FCA')", "Cuenta Corriente"},
        {"C", "FC", "INSERT INTO CTACLI (CLIENTE,CABEZA,CODCABEZA,APLICADO,CODAPLICAD) VALUES ('K','%1','FCA','%2','FCA')", "Cuenta Corriente"},
        {"PU", "FC", "INSERT INTO CTAPROCOMP (PROVEEDOR,NROINTERNO,CODIGO) VALUES ('K','%1','FCA')", "Comprobante Unico"},
        {"CU", "FC", "INSERT INTO CTACLICOMP (CLIENTE,NROINTERNO,CODIGO) VALUES ('K','%1','FCA')", "Comprobante Unico"},
        {"S", "FC", "INSERT INTO ITCABEZA (FECEMISION,CODMOV,NROCOMP,LETRA) VALUES (%3,'FCA','%1','A')", "Items"},
        {"C", "FC", "INSERT INTO ITITEMS (FECEMISION,CODMOV,NROCOMP,LETRA) VALUES (%3,'FCA','%1','A')", "Items/Items"},
        {"C", "RE", "INSERT INTO PDCABEZA (TIPO,CLIENTE,NROPED) VALUES ('R','K','%1')", "Remitos"},
        {"S", "FC", "INSERT INTO CONTROL (CONTROL,TIPO,LETRA,COMPROBANTE) VALUES (9,'FC','A','%1')", "Archivo de Control"},
    };
    int i = 0;
    for (const auto& c : casos) {
        // The branch is 0000 plus one digit, so the list can hold nine cases at most; a tenth
        // would give a branch of six characters.
        const QString sucursal = QStringLiteral("0000%1").arg(++i);   // each case on a branch of its own
        QString fila = QString::fromLatin1(c.fila);
        fila.replace(QStringLiteral("%1"), sucursal + QStringLiteral("00000001"))
            .replace(QStringLiteral("%2"), RG::AplicadoVacio)
            .replace(QStringLiteral("%3"), f);
        ASSERT_TRUE(base.Sql(fila)) << fila.toStdString();
        // The take uses the FC key even where clase is RE, and no counter row is planted, so each
        // branch begins at 00000001, exactly the number in use.
        const QString clave0 = QStringLiteral("SI091FC") + sucursal + QStringLiteral("A");
        QString numero;
        // Expected course: the first turn takes 00000001 and finds it in use, the second takes
        // 00000002 and leaves the loop. The limit of five keeps a wrong answer from looping
        // forever; numero would then end past 2 and fail the check below.
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
            QString clave = clave0;
            qint16 k = 1;
            numero = sucursal + RZ::ObtieneNumeracion(clave, k);
            // Emptied on each turn so that the count below belongs to this one call.
            ui().cajas.clear();
            if (!RZ::ComprobanteEnUso(QString::fromLatin1(c.tipo), QStringLiteral("K"), numero, QStringLiteral("FCA"),
                                      QString(), QString(), QStringLiteral("K"), fecha, QStringLiteral("A"),
                                      QString::fromLatin1(c.clase), true))
                break;
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_TRUE(ui().cajas[0].texto.endsWith(QStringLiteral(" duplicado en ") + QString::fromLatin1(c.lugar)))
                << ui().cajas[0].texto.toStdString();
        }
        EXPECT_EQ(numero, sucursal + QStringLiteral("00000002")) << c.lugar;
    }
}

TEST_P(Numeracion, BranchLetterAndAuthorityCodeFromRows)
{
    EXPECT_EQ(RZ::LetraRemito(), QStringLiteral("X"));
    // The counter is blank: the mere presence of the R row changes the answer from X to R.
    Fila(QStringLiteral("SI091RE00001R"), QString());
    EXPECT_EQ(RZ::LetraRemito(), QStringLiteral("R"));
    Empresa::Pais("U", 4);
    // The R row is still in the table, yet with country U and four-digit branches it no longer
    // decides the letter.
    EXPECT_EQ(RZ::LetraRemito(), QStringLiteral("X"));
    Empresa::Pais(" ", 5);

    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI26100001','%1SS')")
                             .arg(QString(34, QLatin1Char(' ')))));
    // Places 35 and 36 of the row for branch 00001 hold S. Letter E and an empty letter are
    // accepted, "FEC" is not, and a branch without a row is refused.
    EXPECT_TRUE(RZ::SucursalHabilitadaLetra(QStringLiteral("00001"), QStringLiteral("E")));
    EXPECT_TRUE(RZ::SucursalHabilitadaLetra(QStringLiteral("00001"), QString()));
    EXPECT_FALSE(RZ::SucursalHabilitadaLetra(QStringLiteral("00001"), QStringLiteral("FEC")));
    EXPECT_FALSE(RZ::SucursalHabilitadaLetra(QStringLiteral("00002"), QStringLiteral("A")));

    QString f = QString(100, QLatin1Char(' '));
    // Offset 15 is place 16, where the row of movement NCB holds its voucher type, NC; together
    // with letter B that gives 08.
    f.replace(15, 2, QStringLiteral("NC"));
    ASSERT_TRUE(base.Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('SI121NCB','%1')").arg(f)));
    EXPECT_EQ(RZ::CodigoAfipMovimiento(QStringLiteral("NCB"), QStringLiteral("B")), QStringLiteral("08"));
    EXPECT_TRUE(ui().cajas.empty());
    // A code without a row gives an empty answer and a message, so callers have to allow for the
    // empty text.
    EXPECT_EQ(RZ::CodigoAfipMovimiento(QStringLiteral("ZZ"), QStringLiteral("B")), QString());
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Código de movimiento ZZ Inexistente."));
}

TEST_P(Numeracion, ControlLogRowsAreIdentifiedByTheirGeneratedKey)
{
    const QString a = RZ::GrabaControl(QStringLiteral("FCA"), QStringLiteral("Factura"), QStringLiteral("1"), 0,
                                       QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral(" 0000100000001 "),
                                       QStringLiteral("C"), QStringLiteral("CLI1"), QStringLiteral("Cliente"), 121.5, 0);
    // Same user, code and second: still a row of its own.
    const QString b = RZ::GrabaControl(QStringLiteral("FCA"), QStringLiteral("Factura"), QStringLiteral("1"),
                                       Vb::FechaOle(QDate(2024, 3, 15)), QStringLiteral("FC"), QStringLiteral("A"),
                                       QStringLiteral("0000100000002"), QStringLiteral("C"), QStringLiteral("CLI1"),
                                       QStringLiteral("Cliente"), 10, 1);
    // The key comes back as text of eight characters, while the queries below use it as a number
    // through toInt().
    ASSERT_EQ(a.size(), 8);
    ASSERT_EQ(b.size(), 8);
    EXPECT_NE(a, b);
    // The number was passed with a blank on each side and must be stored without them.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COMPROBANTE FROM CONTROL WHERE CONTROL=%1").arg(a.toInt())).toString(),
              QStringLiteral("0000100000001"));
    // A date of 0 means none and is stored as NULL, not as the first day of the calendar.
    EXPECT_TRUE(base.Valor(QStringLiteral("SELECT FECHAEMISION FROM CONTROL WHERE CONTROL=%1").arg(a.toInt())).isNull());
    EXPECT_FALSE(base.Valor(QStringLiteral("SELECT FECHAEMISION FROM CONTROL WHERE CONTROL=%1").arg(b.toInt())).isNull());

    // The upper number is passed with its branch, but HASTA keeps the last eight digits.
    EXPECT_TRUE(RZ::ActualizaControl(b, QStringLiteral("0000100000125"), QStringLiteral("0000100000125")));
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT HASTA FROM CONTROL WHERE CONTROL=%1").arg(b.toInt())).toString(),
              QStringLiteral("00000125"));
    // A blank key is accepted as nothing to do, so a caller may pass on the empty key GrabaControl
    // returns when logging is off.
    EXPECT_TRUE(RZ::ActualizaControl(QStringLiteral("  "), QString(), QString()));
    EXPECT_TRUE(RZ::EliminaControl(a));
    // Row a is gone and row b remains. The count at the end of the test is again 1, so neither the
    // empty key nor the switched-off log touched the table.
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM CONTROL")).toInt(), 1);
    EXPECT_TRUE(RZ::EliminaControl(QString()));

    Types::ParametrosEmpresa.RegistraControl = QStringLiteral("N");
    EXPECT_EQ(RZ::GrabaControl(QStringLiteral("FCA"), QString(), QString(), 0, QStringLiteral("FC"), QStringLiteral("A"),
                               QStringLiteral("1"), QStringLiteral("C"), QString(), QString(), 0, 0),
              QString());
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM CONTROL")).toInt(), 1);
}

// Numbers taken one after another inside one transaction: the row is marked
// once and written once, at the commit, however many are taken (a long
// transaction does not rewrite it for every number); a roll-back leaves it.
TEST_P(Numeracion, ATransactionWritesItsNumbersOnceAtTheCommit)
{
    const QString clave = QStringLiteral("SI091FC00001A");
    Fila(clave, QStringLiteral("00000010"));
    auto& con = ConstantesInicio::ConexionGestion;
    // The trace is set up before the transaction starts, so that its updates are written to
    // Rivi12Traza.log in the test's folder; chopped(1) takes the closing separator off that
    // folder's path.
    con->SetDirectorioEmpresa(Carpeta());
    con->SetAppLlamadora({Carpeta().chopped(1), QStringLiteral("Rivi12"), 1, 2, 3});
    con->SetTrazaUpdate(true);
    // Every take starts from fresh copies, since both arguments are taken by reference and could
    // come back changed.
    auto toma = [&] {
        QString c = clave;
        qint16 k = 1;
        return RZ::ObtieneNumeracion(c, k);
    };
    // "B" begins, "C" commits and "R" rolls back.
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"), true);
    QStringList numeros;
    for (int i = 0; i < 5; ++i) numeros << toma();
    RutinasBaseDatos::Transaccion(con, QStringLiteral("C"), true);
    EXPECT_EQ(numeros, QStringList({QStringLiteral("00000011"), QStringLiteral("00000012"), QStringLiteral("00000013"),
                                    QStringLiteral("00000014"), QStringLiteral("00000015")}));
    EXPECT_EQ(ContadorDe(clave), QStringLiteral("00000015"));
    const QString traza = QString::fromLatin1(Soporte::LeerBytes(Carpeta() + QStringLiteral("Rivi12Traza.log")));
    // Two statements for five takes: the mark and the final write. Writing on every take would
    // raise this count.
    EXPECT_EQ(traza.count(QStringLiteral("Sentencia: UPDATE TABLASI09")), 2) << traza.toStdString();

    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"), true);
    EXPECT_EQ(toma(), QStringLiteral("00000016"));
    EXPECT_EQ(toma(), QStringLiteral("00000017"));
    RutinasBaseDatos::Transaccion(con, QStringLiteral("R"), true);
    // 16 and 17 were handed out but rolled back, so the row stays at 15 and the next take gives 16
    // again. Numbers remembered for the transaction must be forgotten with it, or 18 would come
    // here.
    EXPECT_EQ(ContadorDe(clave), QStringLiteral("00000015"));
    EXPECT_EQ(toma(), QStringLiteral("00000016"));
    // Outside a transaction the take is stored at once, with no commit to wait for.
    EXPECT_EQ(ContadorDe(clave), QStringLiteral("00000016"));
    EXPECT_TRUE(ui().cajas.empty());
}

INSTANTIATE_TEST_SUITE_P(Motores, Numeracion, PruebaBase::Motores(),
                         [](const auto& i) { return std::string(PruebaBase::NombreMotor(i.param)); });

// ---------------------------------------------------------------------------
// Two processes taking numbers from one key at once.

namespace {

// The parent test passes its values to the worker through these variables, so both sides must use
// the same names.
const char* const kVarMotor = "RIVI_NUMERACION_MOTOR";
const char* const kVarBase = "RIVI_NUMERACION_BASE";
const char* const kVarSalida = "RIVI_NUMERACION_SALIDA";
// Changing this also changes the highest number the parent expects, 00001000, which is written out
// there.
const int kPorProceso = 500;

// The child of the concurrency test below: a worker of the test program,
// started with --trabajador=numeracion (not a test of its own).
int TrabajadorNumeracion()
{
    // The message goes to stderr and 1 becomes the worker's result; the parent prints the output
    // when the exit code is not 0.
    auto falla = [](const QString& motivo) {
        std::fprintf(stderr, "numeracion: %s\n", qPrintable(motivo));
        return 1;
    };
    Soporte::EntornoGuionado entorno;
    const Motor motor = PruebaBase::MotorDeNombre(qEnvironmentVariable(kVarMotor));
    PruebaBase::Base base;
    QString error;
    // Opens the database the parent has already made, by name, and does not create one.
    if (!base.Abrir(motor, qEnvironmentVariable(kVarBase), &error)) return falla(error);
    // The worker runs in a process of its own, so this global needs no restoring for other tests.
    clsConexion::EsperaBloqueoMs = 20;
    Empresa empresa;
    Empresa::Pais(" ", 5);
    ConstantesInicio::UsaTransacciones = false;   // the take must still lock the row
    QFile salida(qEnvironmentVariable(kVarSalida));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Text)) return falla(QStringLiteral("no output file"));
    for (int i = 0; i < kPorProceso; ++i) {
        // Renewed on each turn because the take may rewrite the key; both workers must keep asking
        // for the same one.
        QString clave = QStringLiteral("SI091FC00001A");
        qint16 k = 1;
        const QString n = RZ::ObtieneNumeracion(clave, k);
        // Waiting for the other process must not show up as an empty number; the first one ends
        // the worker, and the parent sees it fail.
        if (n.isEmpty()) return falla(QStringLiteral("take %1 failed").arg(i));
        salida.write(n.toLatin1() + '\n');
    }
    // A message box counts as a failure even if every number was obtained.
    if (!entorno.ui().cajas.empty()) return falla(entorno.ui().Ultima().texto);
    return 0;
}

// Registers the worker while the program starts up. The name must match the --trabajador= argument
// the parent passes.
const Soporte::Trabajador kTrabajador(QStringLiteral("numeracion"), TrabajadorNumeracion);

} // namespace

// Uses no database fixture, since the test has to let go of its own database object before the
// workers open the same database.
class NumeracionConcurrente : public Soporte::PruebaConUi, public ::testing::WithParamInterface<Motor> {};

TEST_P(NumeracionConcurrente, TwoProcessesNeverGetTheSameNumber)
{
    // Stands in the test body so that a skip leaves the test itself.
    RIVI_REQUIERE_MOTOR(QString::fromLatin1(PruebaBase::NombreMotor(GetParam())));
    QString nombre;
    {
        PruebaBase::Base base;
        QString error;
        ASSERT_TRUE(base.Crear(GetParam(), Carpeta(), &error)) << error.toStdString();
        QString clave = QStringLiteral("SI091FC00001A");
        Empresa empresa;
        Empresa::Pais(" ", 5);
        // The row is inserted, empty, before either worker starts, so they compete over advancing
        // a counter and not over creating its row.
        ASSERT_TRUE(RutinasZebrio::GrabaTablas(QStringLiteral("I"), clave, QString()));
        // The name is copied out because base is destroyed at the end of this block, while the
        // workers still need to open the database.
        nombre = base.Nombre();
    }
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kVarMotor), QLatin1String(PruebaBase::NombreMotor(GetParam())));
        env.insert(QLatin1String(kVarBase), nombre);
        // One output file per worker, so neither overwrites the other's numbers.
        env.insert(QLatin1String(kVarSalida), Carpeta() + QStringLiteral("salida%1.txt").arg(i));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // start() returns without waiting, so the second worker is launched while the first is
        // running.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trabajador=numeracion")});
        procesos.push_back(std::move(p));
    }
    // Waiting is a loop of its own: inside the loop above, the workers would run one after the
    // other and never meet.
    for (auto& p : procesos) {
        // Up to 240000 ms, four minutes, for each worker. If this fails, destroying the QProcess
        // objects kills what is still running.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QSet<QString> numeros;
    int total = 0;
    for (int i = 0; i < 2; ++i) {
        const auto lineas = Soporte::LeerBytes(Carpeta() + QStringLiteral("salida%1.txt").arg(i)).split('\n');
        // The text after the last line break is an empty piece and is left out of the count.
        for (const auto& l : lineas)
            if (!l.isEmpty()) {
                numeros.insert(QString::fromLatin1(l));
                ++total;
            }
    }
    EXPECT_EQ(total, 2 * kPorProceso);
    // total counts lines and the set counts different numbers, so a number given to both workers
    // leaves total at 1000 and the set below it. Finding 00000001 and 00001000 as well shows that
    // the counter ran from its start up to the expected end.
    EXPECT_EQ(numeros.size(), 2 * kPorProceso);
    EXPECT_TRUE(numeros.contains(QStringLiteral("00000001")));
    EXPECT_TRUE(numeros.contains(QStringLiteral("00001000")));
}

INSTANTIATE_TEST_SUITE_P(Motores, NumeracionConcurrente, PruebaBase::Motores(),
                         [](const auto& i) { return std::string(PruebaBase::NombreMotor(i.param)); });
