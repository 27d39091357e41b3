// Every request these tests make the library send goes out under an
// operation of the identity table: a send under any other description fails
// the test that made it, so the table is complete by construction.
#include "einvoice/Identidad.h"

#include <gtest/gtest.h>

namespace {

class EnviosDescritos : public ::testing::Environment {
public:
    void SetUp() override
    {
        Identidad::ObservadorEnvios = [](const Identidad::Operacion& op) {
            if (!Identidad::Operaciones().contains(&op))
                ADD_FAILURE() << "un envío con una operación que la tabla no tiene: " << op.nombre.toStdString();
        };
    }
    void TearDown() override { Identidad::ObservadorEnvios = nullptr; }
};

[[maybe_unused]] ::testing::Environment* const registro = ::testing::AddGlobalTestEnvironment(new EnviosDescritos);

} // namespace
