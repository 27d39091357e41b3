/*
 * Prepares fiscal texts, rounded totals and condition codes for vouchers. The legend routines
 * write to fixed field numbers in the caller's vector, enlarging it first and blanking their block
 * before deciding whether a text applies, so a reused vector does not show an old legend. The
 * rejection legend takes its motive from the table loaded by the duplicates module. Nothing is
 * kept between calls; country, decimals and rounding step come from the company parameters.
 */
#include "rules/RutinasZebrioLeyendas.h"

#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "rules/RutinasZebrioDuplicados.h"

#include <array>
#include <algorithm>
#include <cmath>

using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {
void Asegura(std::vector<QString>& v, int i)
{
    if (static_cast<int>(v.size()) <= i) v.resize(static_cast<size_t>(i) + 1);
}
} // namespace

// Type C uses fields 58 to 61, any other type 45 to 48: code, motive and two lines of fixed text.
// Only codes 8, 9 and 10 print; others leave the block blank.
void LeyendaRechazoCAE(const QString& codigo, const QString& tipo, std::vector<QString>& textos)
{
    const int primero = tipo == QLatin1String("C") ? 58 : 45;
    Asegura(textos, primero + 3);
    for (int i = 0; i < 4; ++i) textos[static_cast<size_t>(primero + i)].clear();
    if (codigo.trimmed().isEmpty()) return;
    // Only the first two characters count, and they are compared as a number, so 08 and 8 both
    // select motive 8; the field itself receives the characters as they came.
    const int numero = static_cast<int>(Vb::Val(Vb::Left(codigo, 2)));
    if (numero != 8 && numero != 9 && numero != 10) return;
    std::array<QString, 21> mensajes;
    CargaMensajesRechazoCAE(mensajes);
    textos[static_cast<size_t>(primero)] = Vb::Left(codigo, 2);
    textos[static_cast<size_t>(primero + 1)] = mensajes[static_cast<size_t>(numero)];
    textos[static_cast<size_t>(primero + 2)] = QStringLiteral("El impuesto discriminado en este comprobante no podrá computarse");
    textos[static_cast<size_t>(primero + 3)] = QStringLiteral("como crédito fiscal del impuesto al valor agregado.");
}

void LeyendaRegimenSostenimiento(const QString& letra, const QString& codigoIva, const QString& tipo,
                                 std::vector<QString>& textos)
{
    // Other types return before the clearing, so their fields 66 to 69 stay untouched.
    if (tipo != QLatin1String("P")) return;
    Asegura(textos, 69);
    for (int i = 66; i <= 69; ++i) textos[static_cast<size_t>(i)].clear();
    // The country code here is a single blank, not an empty text, and all three conditions must
    // hold.
    if (ParametrosEmpresa.Pais != QLatin1String(" ") || letra != QLatin1String("A") || codigoIva != QLatin1String("06"))
        return;
    textos[66] = QStringLiteral("El crédito fiscal discriminado en el presente");
    textos[67] = QStringLiteral("comprobante, sólo podrá ser computado a efectos");
    textos[68] = QStringLiteral("del Régimen de Sostenimiento e Inclusión Fiscal");
    textos[69] = QStringLiteral("para Pequeños Contribuyentes de la Ley Nº 27.618.");
}

void RedondeaTotalComprobante(const QString& monedaComprobante, const QString& monedaEmision,
                              const QString& tipoComprobante, const QString&, const QString& letra, double total,
                              double& totalRedondeado, double& redondeo)
{
    // Set first, so each early return gives back the total unchanged with no rounding.
    totalRedondeado = total;
    redondeo = 0;
    const double paso = ParametrosEmpresa.RedondeoTotalComprobante;
    const double t = RutinasGenerales::RedondeaMonedaLocal(total);
    static const QStringList letras = {QStringLiteral("E"), QStringLiteral("R"), QStringLiteral("X"), QStringLiteral("Z")};
    static const QStringList tipos = {QStringLiteral("FC"), QStringLiteral("ND"), QStringLiteral("NC"), QStringLiteral("FO"),
                                      QStringLiteral("TQ")};
    if (ParametrosEmpresa.Pais != QLatin1String("P") || paso <= 0 || t == 0 || monedaComprobante != QLatin1String("L")
        || monedaEmision != QLatin1String("L") || letras.contains(letra) || !tipos.contains(tipoComprobante))
        return;
    // In whole units of the local decimals: fmod on binary fractions takes a
    // whole step off a total already on the step (12.70 by 0.10 gives 0.0999..).
    const int decimales = std::clamp(int(ParametrosEmpresa.DecimalesImporte), 0, 9);
    const double escala = std::pow(10.0, decimales);
    // With two decimals and a step of 0.10, 12.75 becomes 1275 units and the step 10; the
    // remainder 5 gives a rounding of 0.05 and a total of 12.70.
    const qint64 unidades = std::llround(t * escala);
    const qint64 pasoUnidades = std::llround(paso * escala);
    if (pasoUnidades <= 0) return;   // a step below the local decimals leaves nothing to take off
    // The remainder takes the sign of the total, so negative totals also move towards zero: -12345
    // with a step of 50 gives -45 and -12300.
    const qint64 resto = unidades % pasoUnidades;
    redondeo = RutinasGenerales::RedondeaMonedaLocal(double(resto) / escala);
    totalRedondeado = RutinasGenerales::RedondeaMonedaLocal(double(unidades - resto) / escala);
}

// FA converts 2 to 6 into 9, A, B, C and D, and anything else into 8; any other direction converts
// back, with 1 as the default. The codes 2 to 6 survive a round trip, for example 3 to A to 3. The
// direction matters because the sets share characters: 3 becomes A with FA but 2 without it.
QString ConvierteCodigoCondicion(const QString& sentido, const QString& codigo)
{
    if (sentido != QLatin1String("FA")) {
        // Three codes merge into 2, so 3 and 4 cannot be recovered: going back with FA gives 9.
        if (codigo == QLatin1String("3") || codigo == QLatin1String("4") || codigo == QLatin1String("9")) return QStringLiteral("2");
        if (codigo == QLatin1String("A")) return QStringLiteral("3");
        if (codigo == QLatin1String("B")) return QStringLiteral("4");
        if (codigo == QLatin1String("C")) return QStringLiteral("5");
        if (codigo == QLatin1String("D")) return QStringLiteral("6");
        return QStringLiteral("1");
    }
    if (codigo == QLatin1String("2")) return QStringLiteral("9");
    if (codigo == QLatin1String("3")) return QStringLiteral("A");
    if (codigo == QLatin1String("4")) return QStringLiteral("B");
    if (codigo == QLatin1String("5")) return QStringLiteral("C");
    if (codigo == QLatin1String("6")) return QStringLiteral("D");
    return QStringLiteral("8");
}

} // namespace RutinasZebrio
