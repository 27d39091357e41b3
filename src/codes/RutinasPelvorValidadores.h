#pragma once
// Validators of the codes kept in the parameter table: each looks the code
// up, sets Encontrado, cuts the entry's fields out of its 100-character text
// and, when asked, tells the person that the code does not exist. They only
// read. `fila` receives the whole entry text (100 blanks when absent).
#include "codes/MatrizTexto.h"

#include <QString>
#include <QVariant>

namespace RutinasPelvor {

// Value-code globals (family SI34), filled by LeerParametroSI341.
extern QString DefinicionValor;
extern QString TipoValor;
extern QString ValorCampo18;
extern QString ValorCampo46;
extern qint16 ValorCampo49;
extern QString SentidoValor;   // "E", "S" or empty

// Voucher-code globals (family SI12), filled by LeerCodigoComprobante.
extern QString TipoCodigoComprobante;
extern qint16 ContadorCodigoComprobante;
extern qint16 CodigoComprobanteCampo21;

void ValidaMarca(const QString& codigo, QString& descripcion, bool mostrar, QString& fila);
void ValidaPresentacion(const QString& codigo, QString& descripcion, QVariant& factor, bool mostrar, QString& fila);
void ValidaEstado(const QString& codigo, QString& descripcion, QString& marca31, QString& marca32,
                  QString& marca33, QString& marca35, QString& marca38, bool mostrar, QString& fila);
void ValidaTransporte(const QString& codigo, QString& nombre, QString& texto1, QString& cuit, QString& patente1,
                      QString& patente2, QString& texto2a, QString& texto2b, QString& texto2c, QString& texto3,
                      bool mostrar, QString& fila);
void ValidaCondicionCompra(const QString& codigo, QString& descripcion, QString& marca, bool mostrar, QString& fila);
void ValidaOrigen(const QString& codigo, QString& descripcion, bool mostrar, QString& fila);
void ValidaDeposito(const QString& codigo, QString& descripcion, bool mostrar, QString& fila);
void ValidaUbicacion(const QString& codigo, QString& descripcion, bool mostrar, QString& fila);
void ValidaListaPrecios(const QString& lista, QString& descripcion, QString& moneda, QString& impuestosIncluidos,
                        bool mostrar, QString& fila);

// Tax code with its kind letter in front ("A" + article tax code, ...).
// descripciones and tasas are (column 0..10, kind row 0..3).
void ValidaImpuesto(const QString& codigo, QString& letra, MatrizTexto& descripciones, MatrizNumeros& tasas,
                    bool mostrar, QString& fila);
void LeerImpuesto(const QString& tipo, const QString& codigo, QString& descripcion, QString& codigoAfip,
                  QString& letra, double& tasa1, double& tasa2, double& tasa3, double& tasa4, double& tasa5,
                  double& ajuste, QString& ajustes, QString& fila);

void LeerParametroSI341(const QString& codigo, QString& fila);
void LeerCodigoComprobante(const QString& codigo, QString& fila);
// Voucher type (characters 16-17) of a voucher code; leaves Encontrado alone.
QString LeerParametroSI121(const QString& codigo);
// Customs office name; leaves Encontrado alone.
void DescripcionSI061(const QString& codigo, QString& descripcion);
// Kind "ISO" the ISO code, "NL" the long name, anything else the name.
QString CodigoPaisISO(const QString& codigo, const QString& tipo);

} // namespace RutinasPelvor

namespace RutinasQuimel {

// Reads the value code and sets SentidoValor by side ("D"/"H") when the
// movement kind is a sale ("V", "T" or empty).
bool ValidaCodigoComprobante(const QString& codigo, const QString& lado, const QString& tipoMovimiento);

} // namespace RutinasQuimel
