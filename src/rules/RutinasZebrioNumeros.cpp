/*
 * Finds the next receipt number and the next code of an entity, looks up a voucher's real number
 * and passes an occasional customer's data through a form. The two hooks, NumeradorRecibos and
 * MuestraClienteOcasional, can be replaced from outside and are tested before use, so an empty one
 * is tolerated. Data travels through globals: CargaNiveles fills the level lengths that
 * ProximoCodigo reads next, and the form shares AuxiliarAlfa with GuardaClienteOcasional. Other
 * users of those globals must not run in between.
 */
#include "rules/RutinasZebrioNumeros.h"

#include "codes/RutinasPelvorNiveles.h"
#include "data/Conexiones.h"
#include "data/CondicionLike.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "records/customers/ClsCtaclicomp.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::AuxiliarAlfa;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

std::function<void()> MuestraClienteOcasional;
std::function<QString(QString&, qint16&)> NumeradorRecibos = [](QString& clave, qint16& contador) {
    return ObtieneNumeracion(clave, contador);
};

namespace {

constexpr auto Abrir = RutinasBaseDatos::AbrirGestion;

} // namespace

// Asks the engine for a number, prefixes the branch and tests it against the customer's vouchers,
// repeating while the number is taken. It depends on the engine moving on by itself from one call
// to the next.
QString ProximoNumeroComprobante(const QString& sucursal, const QString& cliente, const QString& codigo,
                                 ClsCtaclicomp& comprobante)
{
    if (!comprobante.ConexionActiva()) comprobante.ConexionActiva(ConexionGestion);
    // Character 19 of the voucher code's row selects the counter; a blank or 0 there means counter
    // 1.
    int contador = static_cast<int>(Vb::Val(Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigo), 19, 1)));
    if (contador == 0) contador = 1;
    // A numbering that keeps giving used numbers (the same one again, or a
    // range already taken) would hold the voucher here for ever: bounded.
    constexpr int kIntentos = 10000;
    QString anterior;
    for (int intento = 0; intento < kIntentos; ++intento) {
        // Key and counter are rebuilt on each turn, because the engine takes both by reference and
        // may change them.
        QString clave = QStringLiteral("SI091RC") + sucursal + QStringLiteral("X");
        auto c = static_cast<qint16>(contador);
        const QString numero = NumeradorRecibos ? NumeradorRecibos(clave, c) : QString();
        // no number from the engine: no receipt number, not the branch alone
        if (numero.isEmpty()) return QString();
        const QString completo = sucursal + numero;
        if (!comprobante.Existe(cliente, completo, codigo, false)) return completo;
        // The same number twice running shows that the engine is not advancing, so the remaining
        // turns are not spent.
        if (completo == anterior) break;
        anterior = completo;
    }
    Interfaz::MsgBox(QStringLiteral("La numeración SI091RC") + sucursal + QStringLiteral(" sólo da números ya usados (") +
                         anterior + QStringLiteral(") para el comprobante ") + codigo + QStringLiteral(" del cliente ") +
                         cliente + QStringLiteral(". Revise la numeración."),
                     Interfaz::vbCritical, QStringLiteral("Próximo Número de Comprobante"));
    return QString();
}

// Adds one to the highest code under the prefix, so gaps lower down are not filled. With level
// lengths 2 and 4, prefix 01 and highest code 010027, the tail 0027 gives 28 and the result is
// 010028. Nothing is reserved: the code counts as taken once a row with it is stored.
QString ProximoCodigo(const QString& tipo, const QString& codigoActual, const QString& prefijo)
{
    QString tabla;
    int niveles = 1;
    std::array<int, 11> largos{};
    if (tipo == QLatin1String("P") || tipo == QLatin1String("C") || tipo == QLatin1String("A")) {
        tabla = tipo == QLatin1String("P") ? QStringLiteral("PROVEEDO") : tipo == QLatin1String("C") ? QStringLiteral("CLIENTES") : QStringLiteral("ARTICULO");
        RutinasPelvor::CargaNiveles(tipo == QLatin1String("P") ? ParametrosEmpresa.NivelesProveedores
                                    : tipo == QLatin1String("C") ? ParametrosEmpresa.NivelesClientes
                                                                 : ParametrosEmpresa.NivelesArticulos);
        // At least one level is assumed, so that the last level has an index; lengths are used
        // from index 1 on.
        niveles = std::max<int>(1, RutinasPelvor::CantidadNiveles);
        largos = RutinasPelvor::LongitudesNivel;
    } else {
        // Salespeople have a single level of three digits, hence an empty base and a maximum over
        // the whole table.
        tabla = QStringLiteral("VENDEDOR");
        largos[1] = 3;
    }
    int largoPrefijo = 0;
    for (int i = 1; i < niveles; ++i) largoPrefijo += largos[static_cast<size_t>(i)];
    const int ultimo = largos[static_cast<size_t>(niveles)];
    // Without a prefix, the upper levels of the current code serve as one.
    const QString base = Vb::Left(prefijo.trimmed().isEmpty() ? codigoActual : prefijo, largoPrefijo);
    QString sql = QStringLiteral("SELECT MAX(NUMERO) AS MANUMERO FROM ") + tabla + QStringLiteral(" WHERE NUMERO ")
        + CondicionLike::Prefijo(base, Comodin);
    // With no prefix, codes starting with 99 are left out of the maximum, or the next code would
    // follow on from them. For customers, 99 marks the occasional ones.
    if (base.isEmpty() && (tipo == QLatin1String("P") || tipo == QLatin1String("C")))
        sql += QStringLiteral(" AND NUMERO NOT LIKE ") + Comillas(QStringLiteral("99") + Comodin);
    Recordset rs;
    QString maximo;
    if (Abrir(rs, sql)) maximo = rs.Texto(QStringLiteral("MANUMERO")).trimmed();
    rs.Close();
    // With no code found the tail is empty and counts as 0, so numbering starts at 1.
    const double siguiente = Vb::Val(maximo.mid(base.size())) + 1;
    // With four digits the last code is 9999; 10000 would be cut to 0000 by the padding below.
    if (ultimo > 0 && siguiente > std::pow(10.0, ultimo) - 1) {
        Interfaz::MsgBox(QStringLiteral("No quedan códigos libres después de ") + maximo + QStringLiteral("."),
                         Interfaz::vbInformation, QStringLiteral("Próximo Código"));
        return QString();
    }
    const QString texto = QString::number(static_cast<qint64>(siguiente));
    return base + Vb::Right(QString(ultimo, QLatin1Char('0')) + texto, ultimo);
}

// Reads NROREAL from the voucher's own row, the one with an empty application and its own code in
// CODAPLICAD. When aplicado itself is the empty mark there is nothing to look up.
QString LeeNroRealAplicado(const QString& cliente, const QString& nroInterno, const QString& codigo,
                           const QString& aplicado, const QString&)
{
    if (aplicado == RutinasGenerales::AplicadoVacio) return QString();
    Recordset rs;
    QString numero;
    if (Abrir(rs, QStringLiteral("SELECT NROREAL FROM CTACLI WHERE CLIENTE = ") + Comillas(cliente) + QStringLiteral(" AND CABEZA = ")
                      + Comillas(nroInterno) + QStringLiteral(" AND CODCABEZA = ") + Comillas(codigo)
                      + QStringLiteral(" AND APLICADO = ") + Comillas(RutinasGenerales::AplicadoVacio)
                      + QStringLiteral(" AND CODAPLICAD = ") + Comillas(codigo)))
        numero = rs.Texto(QStringLiteral("NROREAL")).trimmed();
    rs.Close();
    return numero;
}

// Loads the arguments into AuxiliarAlfa, shows the form and copies the slots back trimmed. Outside
// mode "R", customers not starting with 99 are left untouched.
void GuardaClienteOcasional(QString& modo, QString& cliente, std::array<QString, 18>& datos, double& numero)
{
    const bool r = modo == QLatin1String("R");
    if (!cliente.startsWith(QLatin1String("99")) && !r) return;
    // n is the argument number, from 3 to 20: arg(3) is datos[0] and arg(20) is datos[17].
    auto arg = [&](int n) -> QString& { return datos[static_cast<size_t>(n - 3)]; };
    AuxiliarAlfa[0] = arg(3);
    AuxiliarAlfa[1] = arg(4);
    AuxiliarAlfa[2] = arg(5);
    AuxiliarAlfa[3] = arg(6);
    AuxiliarAlfa[4] = arg(8);
    AuxiliarAlfa[5] = arg(9);
    AuxiliarAlfa[6] = cliente;
    AuxiliarAlfa[7] = arg(10);
    // Slots 8 to 16 take arguments 11 to 19, so argument 19 is in slot 16 as well as in slot 18.
    for (int i = 8; i <= 16; ++i) AuxiliarAlfa[static_cast<size_t>(i)] = arg(i + 3);
    // 17 and 18 are read back in mode "R" without being handed in: they
    // start as the mode and argument 19, so a form that leaves them (or no
    // form at all) gives both back unchanged instead of a former caller's
    AuxiliarAlfa[17] = modo;
    AuxiliarAlfa[18] = arg(19);
    AuxiliarAlfa[19] = arg(20);
    AuxiliarAlfa[20] = arg(7);
    RutinasGenerales::AuxiliarNume[0] = numero;
    RutinasGenerales::RespuestaFormulario = modo;
    if (MuestraClienteOcasional) MuestraClienteOcasional();
    Interfaz::DoEvents();
    auto vuelta = [](int i) { return AuxiliarAlfa[static_cast<size_t>(i)].trimmed(); };
    arg(3) = vuelta(0);
    arg(4) = vuelta(1);
    arg(5) = vuelta(2);
    arg(6) = vuelta(3);
    arg(8) = vuelta(4);
    arg(9) = vuelta(5);
    for (int i = 8; i <= 16; ++i) arg(i + 3) = vuelta(i);
    arg(7) = vuelta(20);
    // Just mode "R" gets the customer, the mode and arguments 10 and 20 back. Argument 19 is then
    // taken from slot 18, replacing what slot 16 gave in the loop, so this must stay after it.
    if (r) {
        cliente = vuelta(6);
        arg(10) = vuelta(7);
        modo = vuelta(17);
        arg(19) = vuelta(18);
        arg(20) = vuelta(19);
    }
}

} // namespace RutinasZebrio
