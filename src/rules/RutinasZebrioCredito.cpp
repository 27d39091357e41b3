/*
 * Adds up what a customer owes, in local and foreign currency, and turns an exceeded limit or an
 * overdue debt into a yes or no from the user. The readers sum CTACLI and VALOR through one-value
 * queries on the management connection. ControlaCredito runs no balance query: it works on figures
 * passed in, such as those SaldoCliente fills, while ControlaFacturasVencidas queries for itself.
 * Both end in the same path of question, optional approval and notification. The approval travels
 * through the globals Encontrado and AuxiliarAlfa, so their values must be read right after
 * Aprobacion returns.
 */
#include "rules/RutinasZebrioCredito.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesMensajes.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "records/customers/ClsClientes.h"
#include "rules/RutinasZebrioPercepciones.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::AuxiliarAlfa;
using RutinasGenerales::Encontrado;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

const QString kCrlf = QStringLiteral("\r\n");

// The callers read a column only when this returns true, and close the recordset either way.
bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

// The query must name its single result SALDO, since that is the column read here. When the
// recordset does not open the sum counts as 0, so the caller sees no debt rather than an error.
double Suma(const QString& sql)
{
    Recordset rs;
    double v = 0;
    if (Abrir(rs, sql)) v = rs.Numero(QStringLiteral("SALDO"));
    rs.Close();
    return v;
}

// Gives an empty name when the customer cannot be read; the name only completes the notification
// text, so the control goes on without it.
QString RazonSocial(const QString& cliente)
{
    ClsClientes registro;
    registro.ConexionActiva(ConexionGestion);
    return registro.Leer(cliente, false) ? registro.RAZONSOC().trimmed() : QString();
}

// The superior's approval through the password form; the approving user or empty.
QString Aprobacion(const QString& modo, const QString& modulo)
{
    // Cleared first because the form reports its outcome through this global; a true left by an
    // earlier lookup would otherwise pass for an approval. Callers test Encontrado, not the
    // returned text, to know whether approval was given.
    Encontrado = false;
    AuxiliarAlfa[0] = modo;
    AuxiliarAlfa[1] = modulo;
    // The form is a hook that may not be set. Then nothing changes Encontrado and the request ends
    // as refused.
    if (RutinasGenerales::MuestraFormularioClave) {
        RutinasGenerales::MuestraFormularioClave(modo);
    }
    Interfaz::DoEvents();
    // Slot 0 carries the mode on the way in and the user on the way out, so without an approval it
    // may still hold the mode and is emptied.
    if (!Encontrado) {
        AuxiliarAlfa[0].clear();
        return QString();
    }
    return AuxiliarAlfa[0].trimmed();
}

int Pregunta(const QString& texto, const QString& titulo, int botonDefecto)
{
    return Interfaz::MsgBox(texto, Interfaz::vbYesNo | Interfaz::vbQuestion | botonDefecto, titulo);
}

// The two currencies are split by MONEDAORIG, so no movement enters both sums. The text ends
// inside the WHERE, which lets SaldoClientePorVencimiento append its own AND condition.
QString SaldoSql(const QString& cliente, bool local)
{
    return local ? QStringLiteral("SELECT SUM(SALDOML) AS SALDO FROM CTACLI WHERE CLIENTE=") + Comillas(cliente)
                       + QStringLiteral(" AND MONEDAORIG='L'")
                 : QStringLiteral("SELECT SUM(SALDOME) AS SALDO FROM CTACLI WHERE CLIENTE=") + Comillas(cliente)
                       + QStringLiteral(" AND MONEDAORIG='E'");
}

// The cast drops any fraction of the day number, so the comparison is by whole day.
QString FechaSql(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }

} // namespace

// Brings everything to local currency and compares it with the limit. With limit 100000, saldoL
// 60000, saldoE 50, cotizacion 1000, nothing committed and a foreign importe of 10, the use is
// 60000 + 50000 + 10000 = 120000, so the excess is 20000, shown also as 20 in foreign currency.
int ControlaCredito(const QString& moneda, double limite, double saldoL, double saldoE, double comprometidoL,
                    double comprometidoE, double cotizacion, double importe, const QString& modoAprobacion,
                    const QString& cliente, const QString& modulo, bool& sigueControlando)
{
    // Set before any return, so the caller gets a defined value on each path; only the last
    // question can turn it off.
    sigueControlando = true;
    // A negative limit means no control at all. Zero is a real limit: any positive use exceeds it.
    if (limite < 0) return Interfaz::vbYes;
    // In mode "C" the committed amounts stay out of the use; in any other mode they count as debt.
    if (ParametrosEmpresa.ControlaCreditoModo != QLatin1String("C")) {
        saldoL += comprometidoL;
        saldoE += comprometidoE;
    }
    // Any currency other than "L" is converted at cotizacion.
    const double factor = moneda == QLatin1String("L") ? 1.0 : cotizacion;
    const double usado = RedondeaMonedaLocal(saldoL + saldoE * cotizacion + importe * factor);
    // Reaching the limit exactly still passes.
    if (usado <= limite) return Interfaz::vbYes;
    const double exceso = RedondeaMonedaLocal(usado - limite);
    const QString razon = RazonSocial(cliente);
    QString texto = QStringLiteral("Excede el Crédito en ") + ParametrosEmpresa.MonedaLocal.trimmed() + QStringLiteral(": ")
        + TextoConMascara(exceso, ParametrosEmpresa.MascaraImporte);
    // A quote of 0 would divide by zero, and with 1 the second figure would only repeat the first.
    if (cotizacion != 0 && cotizacion != 1)
        texto += kCrlf + kCrlf + QStringLiteral("Equivale a ") + ParametrosEmpresa.MonedaExtranjera.trimmed()
            + QStringLiteral(": ") + TextoConMascara(Redondea2(exceso / cotizacion), ParametrosEmpresa.MascaraImporte2);
    // Stays empty for a module outside these four, and then no notification is sent although the
    // answer still counts.
    QString accion;
    if (modulo == QLatin1String("F") || modulo == QLatin1String("M")) accion = QStringLiteral("4010105");
    else if (modulo == QLatin1String("P")) accion = QStringLiteral("4050117");
    else if (modulo == QLatin1String("C")) accion = QStringLiteral("3040111");
    const QString importeTexto = RutinasGenerales::MascaraNumerica(exceso, ParametrosEmpresa.DecimalesImporte).trimmed();
    const QString titulo = QStringLiteral("Control del Crédito");
    int resultado;
    // With "N" the user decides alone; any other value needs a superior. Both questions default to
    // the second button, so a careless Enter does not let the excess through.
    if (modoAprobacion == QLatin1String("N")) {
        resultado = Pregunta(texto + kCrlf + kCrlf + QStringLiteral("Desea Continuar ?"), titulo, Interfaz::vbDefaultButton2);
        if (resultado == Interfaz::vbYes && !accion.isEmpty())
            RutinasGenerales::NotificaAccion(accion, QStringLiteral("Cliente: ") + cliente + QLatin1Char(' ') + razon + kCrlf
                                                         + QStringLiteral("Importe Excedido: ") + importeTexto);
    } else {
        resultado = Pregunta(texto + kCrlf + kCrlf + QStringLiteral("Desea que un superior apruebe el Crédito ?"), titulo,
                             Interfaz::vbDefaultButton2);
        if (resultado == Interfaz::vbYes) {
            const QString aprobo = Aprobacion(QStringLiteral("CE"), modulo);
            // Wanting an approval is not enough: if the form ends without one, the yes becomes a
            // no.
            if (!Encontrado) {
                resultado = Interfaz::vbNo;
            } else if (!accion.isEmpty()) {
                RutinasGenerales::NotificaAccion(accion, QStringLiteral("Cliente: ") + cliente + QLatin1Char(' ') + razon + kCrlf
                                                             + QStringLiteral("Aprobó: ") + aprobo + kCrlf
                                                             + QStringLiteral("Importe Excedido: ") + importeTexto);
            }
        }
    }
    // Asked only once the excess has been accepted, and only in modules "F", "M" and "P". Here the
    // default is yes, so control continues unless the user declines it.
    if (resultado == Interfaz::vbYes
        && (modulo == QLatin1String("F") || modulo == QLatin1String("M") || modulo == QLatin1String("P")))
        sigueControlando = Pregunta(QStringLiteral("Desea seguir controlando el crédito por cada ítem ingresado ?"), titulo,
                                    Interfaz::vbDefaultButton1)
            == Interfaz::vbYes;
    return resultado == Interfaz::vbYes ? Interfaz::vbYes : Interfaz::vbNo;
}

// Applies only when the company setting is "S" and the type is in the list; anything else passes.
// Foreign debt is converted for the total shown: 1500 local plus 20 foreign at 1000 gives 21500.
int ControlaFacturasVencidas(const QString& cliente, const QString& tipo, double cotizacion, double fecha,
                             const QString& modoAprobacion, const QString& modulo)
{
    static const QStringList tipos = {QStringLiteral("FC"), QStringLiteral("FO"), QStringLiteral("TQ"),
                                      QStringLiteral("RE"), QStringLiteral("RP"), QStringLiteral("FR")};
    if (ParametrosEmpresa.ControlaFacturasVencidas != QLatin1String("S") || !tipos.contains(tipo)
        || cliente.startsWith(QLatin1String("99")))
        return Interfaz::vbYes;
    // Shared by the count and both sums, so they cover the same movements. The comparison is
    // strict: an invoice due on fecha itself is not overdue yet.
    const QString base = QStringLiteral(" FROM CTACLI WHERE CLIENTE=") + Comillas(cliente) + QStringLiteral(" AND FECVENC < ")
        + FechaSql(fecha);
    Recordset rs;
    int cantidad = 0;
    // Only positive balances count, each in its own currency, so a credit in the customer's favour
    // does not offset an overdue invoice.
    if (Abrir(rs, QStringLiteral("SELECT COUNT(*) AS CANTIDAD") + base
                      + QStringLiteral(" AND ((MONEDAORIG='L' AND SALDOML>0) OR (MONEDAORIG='E' AND SALDOME>0))")))
        cantidad = static_cast<int>(rs.Numero(QStringLiteral("CANTIDAD")));
    rs.Close();
    if (cantidad == 0) return Interfaz::vbYes;
    const double sumaL = Suma(QStringLiteral("SELECT SUM(SALDOML) AS SALDO") + base + QStringLiteral(" AND (MONEDAORIG='L' AND SALDOML>0)"));
    const double sumaE = Suma(QStringLiteral("SELECT SUM(SALDOME) AS SALDO") + base + QStringLiteral(" AND (MONEDAORIG='E' AND SALDOME>0)"));
    const double total = RedondeaMonedaLocal(sumaL + sumaE * cotizacion);
    const QString razon = RazonSocial(cliente);
    const QString totalTexto = TextoConMascara(total, ParametrosEmpresa.MascaraImporte);
    const QString texto = QStringLiteral("El Cliente tiene ") + QString::number(cantidad)
        + QStringLiteral(" Factura(s) Impaga(s) Vencida(s)") + kCrlf + QStringLiteral("por un Total de: ")
        + ParametrosEmpresa.MonedaLocal.trimmed() + QLatin1Char(' ') + totalTexto;
    // Every module other than "P" takes the second code, so unlike in ControlaCredito there is
    // always a notification.
    const QString accion = modulo == QLatin1String("P") ? QStringLiteral("4050119") : QStringLiteral("4010125");
    const QString aviso = QStringLiteral("Cliente: ") + cliente + QLatin1Char(' ') + razon + kCrlf
        + QStringLiteral("Factura(s) Vencida(s): ") + QString::number(cantidad) + kCrlf + QStringLiteral("Total Vencido: ")
        + totalTexto.trimmed();
    const QString titulo = QStringLiteral("Control de Facturas Vencidas");
    if (modoAprobacion == QLatin1String("N")) {
        if (Pregunta(texto + kCrlf + kCrlf + QStringLiteral("Desea Continuar ?"), titulo, Interfaz::vbDefaultButton2)
            != Interfaz::vbYes)
            return Interfaz::vbNo;
        RutinasGenerales::NotificaAccion(accion, aviso);
        return Interfaz::vbYes;
    }
    if (Pregunta(texto + kCrlf + kCrlf + QStringLiteral("Desea que un superior apruebe el Comprobante ?"), titulo,
                 Interfaz::vbDefaultButton2)
        != Interfaz::vbYes)
        return Interfaz::vbNo;
    const QString aprobo = Aprobacion(QStringLiteral("FV"), modulo);
    if (!Encontrado) return Interfaz::vbNo;
    RutinasGenerales::NotificaAccion(accion, aviso + kCrlf + QStringLiteral("Aprobó: ") + aprobo);
    return Interfaz::vbYes;
}

namespace {

// Sums the customer's VALOR rows per currency. A fechaReferencia of zero or less is replaced by
// today, and the caller gets that date back.
void Valores(const QString& cliente, double& fechaReferencia, double& valoresL, double& valoresE, bool filtroInstalacion)
{
    if (fechaReferencia <= 0) fechaReferencia = Vb::Hoy();
    const QString banderas = ParametrosEmpresa.DatoDG06p81;
    // Flags are counted from 1 and are on only when the character is "S".
    auto bandera = [&](int i) { return Vb::Mid(banderas, i, 1) == QLatin1String("S"); };
    QString clausulas;
    // Flag 4 only chooses which date column flag 1 compares. The strict comparison with two days
    // back takes in the day before the reference: for day 100 it is > 98, so 99 enters.
    if (bandera(1))
        clausulas += (bandera(4) ? QStringLiteral(" OR (CDE='D' AND FVTO > ") : QStringLiteral(" OR (CDE='D' AND FECDEN > "))
            + FechaSql(fechaReferencia - 2) + QLatin1Char(')');
    if (bandera(2)) clausulas += QStringLiteral(" OR (CDE='E' AND FVTO > ") + FechaSql(fechaReferencia) + QLatin1Char(')');
    // If flags 2 and 3 are both on, this wider window covers the one above.
    if (bandera(3)) clausulas += QStringLiteral(" OR (CDE='E' AND FVTO > ") + FechaSql(fechaReferencia - 2) + QLatin1Char(')');
    const QString extra = filtroInstalacion && ParametrosEmpresa.CodigoInstalacion.trimmed() == QLatin1String("HULV")
        ? QStringLiteral(" AND CODVALOR='VD'")
        : QString();
    // Rows with CDE 'C' always count. The added clauses each begin with OR, so they must stay
    // inside these parentheses; outside, they would escape the customer and currency conditions.
    valoresL = RedondeaMonedaLocal(Suma(QStringLiteral("SELECT SUM(IMPLOCAL) AS SALDO FROM VALOR WHERE COPORIGEN='C' AND CTAORIGEN=")
                                        + Comillas(cliente) + QStringLiteral(" AND MONEDA='L' AND (CDE='C'") + clausulas
                                        + QLatin1Char(')') + extra));
    valoresE = Redondea2(Suma(QStringLiteral("SELECT SUM(IMPEXTR) AS SALDO FROM VALOR WHERE COPORIGEN='C' AND CTAORIGEN=")
                              + Comillas(cliente) + QStringLiteral(" AND MONEDA='E' AND (CDE='C'") + clausulas
                              + QLatin1Char(')') + extra));
}

} // namespace

void ValoresEnCarteraCliente(const QString& cliente, double& fechaReferencia, double& valoresL, double& valoresE)
{
    Valores(cliente, fechaReferencia, valoresL, valoresE, true);
}

// For an occasional customer, a negative limit or controla "N" it returns without touching any
// output, so the caller must set the balances and values beforehand.
void SaldoCliente(const QString& cliente, double limite, const QString& controla, double& saldoL, double& saldoE,
                  double& fechaReferencia, double& valoresL, double& valoresE)
{
    if (cliente.startsWith(QLatin1String("99")) || limite < 0 || controla == QLatin1String("N")) return;
    saldoL = RedondeaMonedaLocal(Suma(SaldoSql(cliente, true)));
    saldoE = Redondea2(Suma(SaldoSql(cliente, false)));
    Valores(cliente, fechaReferencia, valoresL, valoresE, false);
}

// A movement due today counts as not yet due. One with a NULL FECVENC enters neither "V" nor "N",
// only the full balance.
void SaldoClientePorVencimiento(const QString& cliente, const QString& cuales, double& saldoL, double& saldoE)
{
    QString filtro;
    if (cuales == QLatin1String("V")) filtro = QStringLiteral(" AND FECVENC<") + FechaSql(Vb::Hoy());
    else if (cuales == QLatin1String("N")) filtro = QStringLiteral(" AND FECVENC>=") + FechaSql(Vb::Hoy());
    saldoL = RedondeaMonedaLocal(Suma(SaldoSql(cliente, true) + filtro));
    saldoE = Redondea2(Suma(SaldoSql(cliente, false) + filtro));
}

} // namespace RutinasZebrio
