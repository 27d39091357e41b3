#include "support/Soporte.h"

using namespace Interfaz;

TEST(Interfaz, DefaultButtonAndAnswers)
{
    struct Caso { int estilo; int esperado; };
    const Caso casos[] = {
        {vbOKOnly, vbOK},
        {vbYesNo, vbYes},
        {vbYesNo | vbDefaultButton2, vbNo},
        {vbYesNoCancel | vbDefaultButton3, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton2 | vbCritical, vbRetry},
        {vbOKCancel | vbDefaultButton4, vbOK}, // a default past the last button falls back to the first
    };
    for (const auto& c : casos)
        EXPECT_EQ(RespuestaPorDefecto(c.estilo), c.esperado) << c.estilo;
}

TEST(Interfaz, ScriptedPortLogsAndAnswers)
{
    Soporte::EntornoGuionado e;
    e.ui().respuestas = {vbNo};
    EXPECT_EQ(MsgBox(QStringLiteral("¿Seguro?"), vbYesNo | vbQuestion, QStringLiteral("Título")), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Otra"), vbYesNo | vbDefaultButton2), vbNo);
    ASSERT_EQ(e.ui().cajas.size(), 2u);
    EXPECT_EQ(e.ui().cajas[0].titulo, QStringLiteral("Título"));
    EXPECT_EQ(e.ui().cajas[0].estilo & 0x70, vbQuestion);
}

TEST(Proceso, FatalPathIsInterceptedInTests)
{
    Soporte::EntornoGuionado e;
    EXPECT_THROW(Proceso::Terminar(3), Proceso::FinInterceptado);
}
