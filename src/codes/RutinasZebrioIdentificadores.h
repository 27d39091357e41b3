#pragma once
// Tax-ID types of the parameter table (family SI21), the VAT-condition
// codes and the three codings of an Argentine province.
#include <QString>

class QWidget;

namespace RutinasZebrio {

// Identity-document abbreviation of a tax-ID type ("CUIT", "DNI", ...).
QString TipoDocumentoIdentidad(const QString& tipoCodigo);
// The identifier written through the mask of its type (CUIT, CPF).
QString MascaraIdentificacion(const QString& identificador, const QString& tipoCodigo);
// Kind letter of a tax-ID type; a blank or missing kind counts as "C".
QString TipoCodigoCuit(const QString& tipoCodigo);
QString DescripcionCodigoCuit(const QString& tipoCodigo);
// Tax-authority code ("01" by default) and voucher letter ("A" by default)
// of a VAT condition; kind "C" customers, "P" suppliers.
QString CodigoAfipCondicionIva(const QString& tipo, const QString& condicion);
QString LetraCondicionIva(const QString& tipo, const QString& condicion);
// Mode "A" tax-authority code, "S" multilateral jurisdiction, "P" ISO letter.
QString CodigoProvincia(const QString& provincia, QString& nombre, const QString& modo,
                        bool& requiereRemito);
// Restrict what may be typed into an identifier field (Argentina only).
void LimitaCaracteresCuit(QWidget* control);
void LimitaCaracteresIdentificacion(QWidget* control);

} // namespace RutinasZebrio
