// Waits stay bounded even when the work between two pauses outlasts them.
#include "platform/Esperas.h"
#include "platform/Proceso.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

TEST(Esperas, PauseIsNeverNegativeNorLongerThanTheStep)
{
    EXPECT_EQ(Esperas::Pausa(100, 10), 50);
    EXPECT_EQ(Esperas::Pausa(100, 80), 20);
    EXPECT_EQ(Esperas::Pausa(100, 100), 0);
    EXPECT_EQ(Esperas::Pausa(5, 40), 0);        // the time left went negative
    EXPECT_EQ(Esperas::Pausa(5, 40, -3), 0);
}

TEST(Esperas, WorkLongerThanTheWaitEndsIt)
{
    QElapsedTimer t;
    t.start();
    int vueltas = 0;
    Esperas::Esperar(5, [&] {
        ++vueltas;
        QThread::msleep(30);   // past the end of the wait before the pause is computed
    });
    EXPECT_EQ(vueltas, 1);
    EXPECT_LT(t.elapsed(), 5000);
    t.restart();
    Esperas::Esperar(0);
    Esperas::Esperar(-10);
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(Proceso, ClosingHooksRunLastFirstAndMayRunAgain)
{
    static QStringList orden;   // the hooks stay registered for the life of the process
    Proceso::AlTerminar([] { orden << QStringLiteral("primero"); });
    Proceso::AlTerminar([] { orden << QStringLiteral("segundo"); });
    Proceso::EjecutarCierres();
    ASSERT_GE(orden.size(), 2);
    EXPECT_EQ(orden.mid(orden.size() - 2), QStringList({QStringLiteral("segundo"), QStringLiteral("primero")}));
}

// A hook tied to an object runs, in its turn, only while the object lives.
TEST(Proceso, AHookTiedToAnObjectRunsOnlyWhileItLives)
{
    QStringList orden;
    Proceso::AlTerminar([] {});
    {
        const Proceso::CierreMientras primero([&] { orden << QStringLiteral("primero"); });
        const Proceso::CierreMientras segundo([&] { orden << QStringLiteral("segundo"); });
        Proceso::EjecutarCierres();
        EXPECT_EQ(orden, QStringList({QStringLiteral("segundo"), QStringLiteral("primero")}));
        {
            const Proceso::CierreMientras tercero([&] { orden << QStringLiteral("tercero"); });
        }
        orden.clear();
        Proceso::EjecutarCierres();
        EXPECT_EQ(orden, QStringList({QStringLiteral("segundo"), QStringLiteral("primero")}));
    }
    orden.clear();
    Proceso::EjecutarCierres();
    EXPECT_TRUE(orden.isEmpty());
}
