/*
 * Points both registry hives at ini files in the test's own folder, sets the base key and clears
 * the hive selector before each test, then clears the selector again afterwards so that the next
 * test does not inherit it.
 */
#pragma once
// The registry hives in the test's temporary folder, the machine hive first.
#include "data/Conexiones.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "support/Soporte.h"

class RegistroPrueba : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        qputenv("RIVI12_REGISTRO_MAQUINA", (Carpeta() + QStringLiteral("maquina.ini")).toUtf8());
        qputenv("RIVI12_REGISTRO_USUARIO", (Carpeta() + QStringLiteral("usuario.ini")).toUtf8());
        ConstantesInicio::ClaveRegistroBase = QStringLiteral("SOFTWARE\\Tarvesco Software\\Rivi12\\");
        // 0 means that no hive is chosen.
        Registry::RaizRegistro = 0;
        ConstantesInicio::InicializaUsuarioActual();
    }
    void TearDown() override
    {
        Soporte::RegistroDePrueba();
        Registry::RaizRegistro = 0;
        Soporte::PruebaConUi::TearDown();
    }
};
