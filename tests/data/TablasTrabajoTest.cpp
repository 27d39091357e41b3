// The shared work tables: the text table is emptied with its bounds kept.
#include "data/TablasTrabajo.h"

#include <gtest/gtest.h>

TEST(TablasTrabajo, LimpiaTablaTextosKeepsItsBounds)
{
    auto& t = ConstantesInicio::TablaTextos;
    const auto guardada = t;
    t.assign(51, QString());
    t[1] = QStringLiteral("uno");
    t[50] = QStringLiteral("cincuenta");
    RutinasZebrio::LimpiaTablaTextos();
    ASSERT_EQ(t.size(), 51u);
    for (const auto& texto : t) EXPECT_TRUE(texto.isEmpty());
    // Whatever bounds it has now are the ones it keeps.
    t.assign(8, QStringLiteral("x"));
    RutinasZebrio::LimpiaTablaTextos();
    EXPECT_EQ(t, std::vector<QString>(8));
    t = guardada;
}
