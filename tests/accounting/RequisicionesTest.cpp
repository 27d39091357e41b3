// The requisition line behind a purchase-order line: imputation, sector,
// buyer and approvers.
#include "BaseContable.h"

#include "accounting/RutinasZebrioRequisiciones.h"
#include "data/Conexiones.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"

#include <QSqlQuery>

using namespace PruebasContables;
using namespace RutinasZebrio;

namespace {
// Two lines of one order, the first tied to a requisition and the second not, for routines that
// put their results at fixed positions of a list.
class Requisiciones : public ContableParam {
protected:
    void Datos()
    {
        // one statement as it stands: the text keeps its CR LF
        QSqlQuery q(empresa->Base());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO OCITEMS (ARTICULO, PROVEEDOR, NUMERO, ITEM, DEPARTAMENTO, NROREQ, ITEMREQ, PLANILLA, DESADIC) "
                                          "VALUES ('A1', 'P1', 'OC1', '1', 'COM', 'R7', '2', 'PL9', 'uno\r\ndos\r\ntres')")));
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO OCITEMS (ARTICULO, PROVEEDOR, NUMERO, ITEM, PLANILLA) VALUES ('A1', 'P1', 'OC1', '2', 'PL8')")));
        // The order line holds the requisition's item as the text '2', while here it is the number
        // 2, so the search has to match one with the other.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO REQITEMS (DEPARTAMENTO, NUMERO, ITEM, SECTOR, IMPUTACION, CCOSTOS, ANEGOCIO, COMPRADOR) "
                                       "VALUES ('COM', 'R7', 2, 'S1', '5.1.01', 'ADM', 'AN1', 'JUAN')")));
        // Approvals are stored per supplier: these belong to P1 only.
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO REQPROV (DEPARTAMENTO, NUMERO, ITEM, PROVEEDOR, USRAPROB1, USRAPROB2) "
                                       "VALUES ('COM', 'R7', 2, 'P1', 'DEMO', 'NADIE')")));
    }
};
} // namespace

TEST_P(Requisiciones, ImputationAndApprovers)
{
    Datos();
    DatosItemCompra d(60);
    // Entries 44 to 47 come from the order line, 49 and the imputation in 51, 53 and 55 from the
    // requisition behind it. Empty arguments leave the imputation to the requisition.
    LeeImputacionRequisicion(d, QStringLiteral("P1"), QStringLiteral("OC1"), QStringLiteral("1"), QString(), QString(), QString());
    EXPECT_EQ(QStringList({d[44], d[45], d[46], d[47], d[49], d[51], d[53], d[55]}),
              (QStringList{"COM", "R7", "2", "PL9", "S1", "5.1.01", "ADM", "AN1"}));
    ASSERT_GE(d.size(), 60u);
    // The additional text is cut at each CR LF and its pieces go from entry 57 on, so three lines
    // fill 57 to 59.
    EXPECT_EQ(QStringList({d[57], d[58], d[59]}), (QStringList{"uno", "dos", "tres"}));
    // the caller's account wins, blank cost centre and area included
    LeeImputacionRequisicion(d, QStringLiteral("P1"), QStringLiteral("OC1"), QStringLiteral("1"), QStringLiteral(" 6.1 "), QString(), QString());
    // The account is trimmed. The list is used again on purpose: ADM and AN1 from the first call
    // must be replaced by blanks, not left beside an account they don't belong to.
    EXPECT_EQ(QStringList({d[51], d[53], d[55]}), (QStringList{"6.1", "", ""}));
    // an order line without requisition: no imputation looked up
    DatosItemCompra e(60);
    LeeImputacionRequisicion(e, QStringLiteral("P1"), QStringLiteral("OC1"), QStringLiteral("2"), QString(), QString(), QString());
    EXPECT_EQ(e[47], QStringLiteral("PL8"));
    EXPECT_TRUE(e[51].isEmpty());

    // Filled with x to tell an entry that was blanked from one that was never touched.
    DatosItemCompra a(60, QStringLiteral("x"));
    LeeAprobadoresRequisicion(a, QStringLiteral("P1"), QStringLiteral("OC1"), QStringLiteral("1"));
    // Approver entries without a value are cleared: 33, 35 and 36 lose their x.
    EXPECT_EQ(QStringList({a[29], a[30], a[31], a[32], a[33], a[35], a[36]}),
              (QStringList{"S1", "JUAN", "DEMO", "NADIE", "", "", ""}));
    // the fixture company's user DEMO is named DEMO
    EXPECT_EQ(a[34], QStringLiteral("DEMO"));
    // with one, the approver's deciphered name
    {
        RutinasGenerales::EstableceClaveUsuarios(QString());
        // The name of the users file is global, so it is kept here and put back before the result
        // is checked; the rest of the test then runs with the former name.
        const QString archivoAntes = ConstantesInicio::ArchivoUsuarios;
        ConstantesInicio::ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
        RutinasGenerales::RegistroUsuario u;
        u.Codigo = QStringLiteral("DEMO");
        u.Nombre = QStringLiteral("Demo Aprobador");
        u.Ajustar();
        ASSERT_TRUE(RutinasGenerales::EscribeArchivoUsuarios(
            ConstantesInicio::CarpetaEmpresa + ConstantesInicio::ArchivoUsuarios, RutinasGenerales::CabeceraUsuarios{}, {u}));
        DatosItemCompra c(60, QStringLiteral("x"));
        LeeAprobadoresRequisicion(c, QStringLiteral("P1"), QStringLiteral("OC1"), QStringLiteral("1"));
        ConstantesInicio::ArchivoUsuarios = archivoAntes;
        EXPECT_EQ(c[34], QStringLiteral("Demo Aprobador"));
    }
    // approvals of another supplier: entries 31..36 stay, sector and buyer come
    DatosItemCompra b(60, QStringLiteral("x"));
    // The order line moves to P2 while the approvals stay with P1, so the requisition is still
    // found and its approvals are not.
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE OCITEMS SET PROVEEDOR = 'P2' WHERE ITEM = '1'")));
    LeeAprobadoresRequisicion(b, QStringLiteral("P2"), QStringLiteral("OC1"), QStringLiteral("1"));
    EXPECT_EQ(QStringList({b[29], b[30], b[31], b[36]}), (QStringList{"S1", "JUAN", "x", "x"}));

    QString cuenta = QStringLiteral("C"), cc = QStringLiteral("CC"), an = QStringLiteral("AN");
    // The three variables start with values of their own, to show below which ones a NULL leaves
    // alone.
    LeeImputacionItemRequisicion(cuenta, cc, an, QStringLiteral("COM"), QStringLiteral("R7"), QStringLiteral("2"));
    EXPECT_EQ(QStringList({cuenta, cc, an}), (QStringList{"5.1.01", "ADM", "AN1"}));
    ASSERT_TRUE(Sql(QStringLiteral("UPDATE REQITEMS SET IMPUTACION = NULL, ANEGOCIO = NULL")));
    cuenta = QStringLiteral("C"), cc = QStringLiteral("CC"), an = QStringLiteral("AN");
    LeeImputacionItemRequisicion(cuenta, cc, an, QStringLiteral("COM"), QStringLiteral("R7"), QStringLiteral("2"));
    // A NULL column keeps the caller's value, so C and AN stay, while the cost centre still comes
    // from the row as ADM.
    EXPECT_EQ(QStringList({cuenta, cc, an}), (QStringList{"C", "ADM", "AN"}));
}

// Without this line the tests above would have no engine to run on.
INSTANTIATE_TEST_SUITE_P(Motores, Requisiciones, MotoresContables(), NombreMotor);
