/*
 * Works out voucher line prices with or without taxes, discounts and the factor that restores a
 * discounted price, and adjusts quantity controls and one element of a tax table. The routines
 * don't call one another. Country and decimals come from ParametrosEmpresa, which has to be loaded
 * beforehand.
 */
#include "rules/RutinasZebrioPrecios.h"

#include "data/Conexiones.h"
#include "data/Types.h"
#include "platform/ControlNumerico.h"
#include "platform/Interfaz.h"
#include "records/suppliers/ClsRpaitems.h"

#include <algorithm>

using Types::ParametrosEmpresa;

namespace RutinasZebrio {

// "S" takes the taxes out, any other value adds them. The fixed tax is tested before the country,
// so it wins in every country. Outside B and P, 100 with tasa1 0.21 and tasa3 0.03 becomes 124,
// and 124 goes back to 100.
double ConvierteIvaIncluido(const QString& incluyeIva, double x, const QString& impuestoFijo, double importeFijo,
                            double tasa1, double tasa2, double tasa3, const QString& tipoTasa3)
{
    const QString pais = ParametrosEmpresa.Pais;
    const bool fijo = impuestoFijo == QLatin1String("S");
    if (incluyeIva != QLatin1String("S")) {
        if (fijo) return x * (1 + tasa1) + importeFijo;
        if (pais == QLatin1String("B")) return x;
        if (pais == QLatin1String("P")) return x * (1 + (1 - tasa2) * tasa1);
        return x * (1 + tasa1 + tasa3);
    }
    if (fijo) return (x - importeFijo) / (1 + tasa1);
    if (pais == QLatin1String("B")) return x;
    // Only "C" divides by the reduced rate: with tasa1 0.10 and tasa2 0.5, 105 gives 100; other
    // kinds divide by 1.10.
    if (pais == QLatin1String("P"))
        return tipoTasa3 == QLatin1String("C") ? x / (1 + (1 - tasa2) * tasa1) : x / (1 + tasa1);
    return x / (1 + tasa1 + tasa3);
}

double AplicaDescuento(double precio, double descuento) { return descuento == 0 ? precio : precio * (1 - descuento); }

double Multiplica(double a, double b) { return a * b; }

// The test is negated so that NaN fails it too. 20 gives 20 / 80 + 1 = 1.25, and 80 * 1.25 is 100
// again.
double CalculaCoeficienteInverso(double porcentaje)
{
    // 100 % or more restores nothing: infinite or negative factors are refused
    if (!(porcentaje < 100.0)) {
        Interfaz::MsgBox(QStringLiteral("El porcentaje ") + QString::number(porcentaje) +
                             QStringLiteral(" debe ser menor que 100."),
                         Interfaz::vbExclamation, QStringLiteral("Coeficiente Inverso"));
        return 0;
    }
    return porcentaje / (100.0 - porcentaje) + 1;
}

void FijaDecimalesControl(Plataforma::ControlNumerico& control, int decimales, const QString& tipo)
{
    const int empresa = tipo == QLatin1String("B") ? ParametrosEmpresa.DecimalesBultos : ParametrosEmpresa.DecimalesCantidad;
    // With a company value of 2, a request of 4 gives 2, 0 stays 0 and -1 gives 2.
    control.EstableceDecimales(decimales < 0 ? empresa : std::min(decimales, empresa));
}

void FijaSegundaTasaImpuesto(double porcentaje, MatrizNumeros& tasas)
{
    if (ParametrosEmpresa.Pais != QLatin1String(" ")) return;
    // Kept as a negative fraction: 10.5 becomes -0.105.
    tasas(2, 2) = porcentaje == 0 ? 0 : -porcentaje / 100.0;
}

bool ExisteArticuloProveedor(const QString& articulo, const QString& proveedor)
{
    ClsRpaitems r;
    r.ConexionActiva(ConstantesInicio::ConexionGestion);
    return r.ExisteArtProv(articulo, proveedor);
}

} // namespace RutinasZebrio
