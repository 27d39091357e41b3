// Every customer record class against a company built from db/ alone: each
// column it writes exists, with its key.
#include "BaseClientes.h"

#include "records/customers/ClsCLTESENTREGA.h"
#include "records/customers/ClsClientes.h"
#include "records/customers/ClsCtacli.h"
#include "records/customers/ClsCtaclicomp.h"
#include "records/customers/ClsCtaclireten.h"
#include "records/customers/ClsEmailsclte.h"

using namespace PruebasClientes;

namespace {
class EsquemaClientesTest : public BaseClientes {
protected:
    // The query returns no rows, but the database still has to resolve each column name, so a
    // missing column makes the statement fail. Columns flagged SinLeer are left out, and the trace
    // names the table in a failure.
    void Columnas(const Registros::Definicion& d)
    {
        SCOPED_TRACE(d.tabla.toStdString());
        QStringList nombres;
        for (const auto& c : d.columnas)
            if (!(c.banderas & Registros::SinLeer)) nombres << QLatin1String(c.nombre);
        Sql(QStringLiteral("SELECT ") + nombres.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + d.tabla +
            QStringLiteral(" WHERE 1 = 0"));
        // Key entries are positions in columnas. The cast turns a negative position into a huge
        // number, so that fails here too.
        for (int k : d.clave) EXPECT_LT(size_t(k), d.columnas.size());
    }
};
RIVI_MOTORES(EsquemaClientesTest);
} // namespace

TEST_P(EsquemaClientesTest, ColumnasDeCadaClaseEnLaBase)
{
    Columnas(ClsClientes::Definicion());
    Columnas(ClsCtaclicomp::Definicion());
    Columnas(ClsCtacli::Definicion());
    Columnas(ClsCtaclireten::Definicion());
    Columnas(ClsEmailsclte::Definicion());
    Columnas(ClsCLTESENTREGA::Definicion());
    // Fixed totals: adding or removing a column in one of these three classes means changing its
    // number here.
    EXPECT_EQ(ClsClientes::cColumnasTabla, 97);
    EXPECT_EQ(ClsCtaclicomp::cCantidad, 108);
    EXPECT_EQ(ClsCtacli::cCantidad, 37);
}
