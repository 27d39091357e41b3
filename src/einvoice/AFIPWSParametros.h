#pragma once
// The code tables the tax authority publishes through each invoicing
// service (WSFEv1, the itemised WSMTXCA, WSFEX in either version), and the
// small queries that read one value out of such an answer: exchange rates,
// export points of sale, the last export request and voucher, and the check
// of a customs export permit. Each hands back the whole answer.
#include <QString>

namespace AFIPWS {

// ---- WSFEv1 tables: under the regime "2904" each hands over to its WSMTXCA twin ----
bool FEParamGetTiposCbte(QString& respuesta);
bool FEParamGetTiposIva(QString& respuesta);
bool FEParamGetTiposTributos(QString& respuesta);
bool FEParamGetTiposMonedas(QString& respuesta);
bool FEParamGetTiposOpcional(QString& respuesta);
bool FEParamGetPtosVenta(QString& respuesta);
bool FEParamGetActividades(QString& respuesta);

// ---- WSMTXCA tables ----
bool MTXCAParamGetTiposCbte(QString& respuesta);
bool MTXCAParamGetTiposIva(QString& respuesta);
bool MTXCAParamGetTiposTributos(QString& respuesta);
bool MTXCAParamGetTiposMonedas(QString& respuesta);
bool MTXCAParamGetTiposOpcional(QString& respuesta);
bool MTXCAParamGetPtosVenta(QString& respuesta);
bool MTXCAParamGetActividades(QString& respuesta);

// ---- WSFEX tables (the version by ParametrosEmpresa.WSVersionXMLFEX) ----
bool FEXGetPARAM_MON(QString& respuesta);
bool FEXGetPARAM_DST_pais(QString& respuesta);
bool FEXGetPARAM_UMed(QString& respuesta);
bool FEXGetPARAM_Incoterms(QString& respuesta);
bool FEXGetPARAM_Idiomas(QString& respuesta);
bool FEXGetPARAM_Tipo_Expo(QString& respuesta);
bool FEXGetPARAM_Tipo_Cbte(QString& respuesta);
bool FEXGetPARAM_DST_CUIT(QString& respuesta);

// ---- values read from the answer ----
// The suggested exchange rate of a currency; with mostrar it is shown.
bool MTXCAParamGetCotizacion(QString& respuesta, const QString& moneda, double& cotizacion, qint16 mostrar);
bool FEParamGetCotizacion(QString& respuesta, const QString& moneda, double& cotizacion, qint16 mostrar);
bool FEXGetPARAM_Ctz(QString& respuesta, const QString& moneda, double& cotizacion, qint16 mostrar);
bool FEXGetPARAM_PtoVenta(QString& respuesta);
bool FEXGetLast_ID(QString& respuesta, qint64& ultimoId, qint16 mostrar);
// numero: the last authorised number, 8 digits ("00000000": none yet).
bool FEXGetLast_CMP(const QString& puntoVenta, const QString& tipoComprobante, QString& respuesta, QString& numero,
                    qint16 mostrar);
bool FEXCheck_Permiso(QString& respuesta, const QString& permiso, const QString& paisDestino, QString& estado,
                      qint16 mostrar);

} // namespace AFIPWS
