#pragma once
// Credit-limit and overdue-invoice controls of customer vouchers and orders
// (answers 6 go on, 7 stop), with a superior's approval through the password
// form, and the balance readers that feed them. Occasional customers
// (numbers beginning "99") stay out of the overdue control and the balance.
#include <QString>

namespace RutinasZebrio {

int ControlaCredito(const QString& moneda, double limite, double saldoL, double saldoE, double comprometidoL,
                    double comprometidoE, double cotizacion, double importe, const QString& modoAprobacion,
                    const QString& cliente, const QString& modulo, bool& sigueControlando);
int ControlaFacturasVencidas(const QString& cliente, const QString& tipo, double cotizacion, double fecha,
                             const QString& modoAprobacion, const QString& modulo);
void SaldoCliente(const QString& cliente, double limite, const QString& controla, double& saldoL, double& saldoE,
                  double& fechaReferencia, double& valoresL, double& valoresE);
void ValoresEnCarteraCliente(const QString& cliente, double& fechaReferencia, double& valoresL, double& valoresE);
// "V" overdue movements only, "N" not yet due, anything else all.
void SaldoClientePorVencimiento(const QString& cliente, const QString& cuales, double& saldoL, double& saldoE);

} // namespace RutinasZebrio
