// Every request the Paraguayan and Uruguayan tests send goes out under an
// operation of the identity table: a send under any other fails the test
// that made it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "einvoice/Identidad.h"
#include "einvoice/py_uy/SETWSTransporte.h"

namespace {

class EnviosDescritos : public ::testing::Environment {
public:
    void SetUp() override
    {
        Identidad::ObservadorEnvios = [](const Identidad::Operacion& op) {
            // the table's own object: a copy or a variant of it is not described
            for (const Identidad::Operacion* o : Identidad::Operaciones())
                if (o == &op) return;
            ADD_FAILURE() << "se envió una operación que no está en Identidad::Operaciones(): " << op.nombre.toStdString();
        };
    }
    void TearDown() override { Identidad::ObservadorEnvios = nullptr; }
};

[[maybe_unused]] const auto* const kEnvios = ::testing::AddGlobalTestEnvironment(new EnviosDescritos);

} // namespace

TEST(EnviosDescritos, ASendUnderAnOperationOutsideTheTableFails)
{
    static const Identidad::Operacion fuera{QStringLiteral("PY"), QStringLiteral("una operación sin describir"), {}, {}, {}, -1, {}};
    static QString texto, descripcion, url;
    static long estado = 0;
    static qint32 numero = 0;
    SETWS::HostsActuales.paginaSET = QStringLiteral("https://127.0.0.1:1");
    EXPECT_NONFATAL_FAILURE(SETWS::ConsultarPaginaSET(fuera, QStringLiteral("1"), texto, estado, numero, descripcion, url),
                            "una operación sin describir");
    // the table's own description goes out unremarked
    SETWS::ConsultarPaginaSET(Identidad::Op::SETPagina, QStringLiteral("1"), texto, estado, numero, descripcion, url);
    SETWS::HostsActuales = {};
}
