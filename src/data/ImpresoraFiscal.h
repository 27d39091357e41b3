#pragma once
// Fiscal-printer hooks called by the printing routines; this program drives
// no fiscal printer, so they do nothing.
#include <QString>
#include <QVariant>
#include <vector>

struct TrabajoImpresion;

namespace ConstantesInicio {

void CierraImpresoraFiscal();
void ConfiguraImpresoraFiscal(TrabajoImpresion& trabajo);
// The result is left as the caller passed it.
void ComandoImpresoraFiscal(const QString& comando, std::vector<double>& importes,
                            std::vector<double>& importes2, std::vector<QString>& textos,
                            std::vector<QString>& textos2, QVariant& resultado,
                            const QString& impresora);

} // namespace ConstantesInicio
