// The listener of EnviosDescritos.cpp watches these tests too: a send under
// an operation outside the table fails the test that made it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "einvoice/Identidad.h"
#include "einvoice/py_uy/SETWSTransporte.h"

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
