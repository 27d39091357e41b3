#pragma once
// Tax identifiers by country (Argentine CUIT/CUIL, Paraguayan RUC,
// Uruguayan RUT), the gross-income registration number, document types and
// the province name and geographic reference.
#include <QString>

class QWidget;

namespace RutinasPelvor {

// 1 accept, 2 refuse; shows its own messages.
qint16 ValidaCUIT(const QString& identificador);
// The check digit for the company's country and whether it matches the
// identifier's last character. Other countries: False, digit unchanged.
bool DigitoVerificadorPais(const QString& identificador, QString& digito);
// Paraguayan RUC written as NNNNNNNN-V; tells the person what is wrong.
bool ValidaFormatoRUC(const QString& identificador);
// Gross-income number of a customer ("C") or supplier ("P"): 1 accept, 2 refuse.
qint16 ValidaIIBB(const QString& tipoEntidad, const QString& numero, const QString& condicion);
// The identity-document list of the tax authority, "code;caption".
void CargaTiposDocumento(QWidget* combo);
// The tax-authority document code of a tax-ID type.
QString CodigoTipoDocumento(const QString& tipoCodigo);
// Province row "SI031": name (characters 1-20, untrimmed) and the row.
void NombreProvincia(const QString& provincia, QString& nombre, QString& fila);
// Paraguayan department, district and city reference.
bool ValidaGeografica(const QString& provincia, const QString& codigoPostal, QString& departamento,
                      QString& distrito, QString& ciudad, QString& nombreDepartamento,
                      QString& nombreDistrito, QString& nombreCiudad, bool mostrar);

} // namespace RutinasPelvor
