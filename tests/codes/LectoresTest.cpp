/*
 * Checks the readers that find the rate in force on a date, the locations and the longest
 * instalment term. Each test stores rows with Fila, whose key carries the code or date behind a
 * table prefix, and then calls the reader on them. The rate readers answer through reference
 * arguments and the shared flag Encontrado, which has to be checked before the next read changes
 * it.
 */
#include "BaseCodigos.h"
#include "codes/RutinasPelvorLectores.h"

using namespace RutinasPelvor;
using RutinasGenerales::Encontrado;

EN_AMBOS_MOTORES(BaseCodigos, ExchangeRatesInForceOnADate)
{
    Fila("SI37120240101", "     900.5      910.5");
    Fila("SI37120240115", "    1000.0");               // no selling rate
    Fila("SI841D20240110", "      1.25");
    Fila("SI841E20240101", "      2.00       2.10");
    double compra = -1, venta = -1;
    QString fila;
    // The row in force is the latest one not after the date asked: 10 January falls between the
    // rows of the 1st and the 15th, so 900.5 applies.
    LeerCotizacion("20240110", compra, venta, fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_DOUBLE_EQ(compra, 900.5);
    EXPECT_DOUBLE_EQ(venta, 910.5);
    EXPECT_EQ(fila.size(), 100);
    LeerCotizacion("20240131", compra, venta, fila);
    EXPECT_DOUBLE_EQ(compra, 1000);
    EXPECT_DOUBLE_EQ(venta, 1000);                    // takes the buying rate
    LeerCotizacion("20231231", compra, venta, fila);
    EXPECT_FALSE(Encontrado);
    EXPECT_DOUBLE_EQ(compra, 0);
    EXPECT_DOUBLE_EQ(venta, 0);
    EXPECT_EQ(fila, QString(100, ' '));
    // a date that is not one stays inside its literal
    LeerCotizacion("20240110' OR CLAVE LIKE 'SI%", compra, venta, fila);
    EXPECT_DOUBLE_EQ(compra, 900.5);

    double primero = -1, segundo = -1;
    LeerValorSI841("D", "20240201", primero, segundo, fila);
    EXPECT_TRUE(Encontrado);
    EXPECT_DOUBLE_EQ(primero, 1.25);
    EXPECT_DOUBLE_EQ(segundo, 0);                     // not defaulted
    LeerValorSI841("D", "20240101", primero, segundo, fila);
    // The D row starts on 10 January, so on the 1st just an E row exists.
    EXPECT_FALSE(Encontrado);                          // the other currency's row does not count
    EXPECT_DOUBLE_EQ(primero, 0);
}

EN_AMBOS_MOTORES(BaseCodigos, LocationsAndInstalmentTerms)
{
    EXPECT_FALSE(RutinasZebrio::CargaUbicaciones());
    Fila("SI411", "SIN CODIGO");
    EXPECT_FALSE(RutinasZebrio::CargaUbicaciones());
    Fila("SI411A1", "ESTANTE A1");
    EXPECT_TRUE(RutinasZebrio::CargaUbicaciones());

    Fila("SI161 51", "  30 50.00  60 50.00");
    Fila("SI161 52", "  90100.00    100.00  45 10.00");
    Fila("SI16155A", " 999 50.00");
    // Terms take four characters and the figure behind them six, so "  90100.00" reads as 90 and
    // 100.00. The maximum is taken over both rows of code 5: 30, 60, 90, a blank term and 45 give
    // 90.
    EXPECT_EQ(RutinasZebrio::MaximoPlazoCuotas("5"), 90);
    EXPECT_EQ(RutinasZebrio::MaximoPlazoCuotas("55"), 999);
    EXPECT_EQ(RutinasZebrio::MaximoPlazoCuotas("7"), 0);
    // The percent sign is matched as a plain character; as a wildcard it would have found the rows
    // above.
    EXPECT_EQ(RutinasZebrio::MaximoPlazoCuotas("%"), 0);
}
