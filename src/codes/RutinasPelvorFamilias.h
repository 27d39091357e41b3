#pragma once
// Readers of fixed-position parameter families: instalment plans, branch
// texts, banks, voucher copies, per-user settings, withholding scales and
// fund-account sets. Missing rows give zeros and empty texts, never a message.
#include "codes/MatrizTexto.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace RutinasPelvor {

// Instalments of a plan ("5" is looked up as " 5"): entries 1..cantidad of
// dias and cuotas (shares as fractions, 50.00 -> 0.5); both are resized to
// 0..50. A plan of more than 50 instalments keeps the first 50.
void LeerListaSI161(const QString& plan, std::vector<float>& dias, std::vector<double>& cuotas, qint16& cantidad);
// Number of instalments of the plan.
qint16 LeerListaSI161Alterna(const QString& plan);

// Branch texts: name (1-30), description (40-64), extra (65-99), cut after
// the whole row is trimmed.
QString LeerCampoSI261Nombre(const QString& sucursal);
QString LeerCampoSI261Descripcion(const QString& sucursal);
QString LeerCampoSI261Extra(const QString& sucursal);

// A bank: sets Encontrado; fila is the row (100 blanks when absent).
void LeerParametroSI351(const QString& banco, QString& nombre, QString& texto32, QString& texto50, QString& fila);

// One print set of a voucher-copy row.
struct CopiaComprobante {
    QString Nombre;
    QString Caracter16;
    QString Caracter71;
    qint16 Numero1 = 0, Numero2 = 0, Numero3 = 0, Numero4 = 0;
    QString ClaveFormato; // "SI641" + the format character
    QString Par;
    QString Caracter26;
    QString Texto27;
};
// Splits a copy row already read; juego "B" is set B, anything else set A.
void LeerParametroSI641(const QString& texto, const QString& juego, CopiaComprobante& copia);

// VAT-withholding regime: numbers at 1-15, 16-20, 21-25 and the regime code
// at 61-63 ("000" when absent or blank). Sets Encontrado.
void LeerParametroSI481(const QString& codigo, double& numero1, double& numero2, double& numero3, QString& regimen,
                        QString& fila);

// Income-tax withholding regime over its main row and sub-rows "1" and "2":
// importes and alicuotas resized to 0..8 (1..8 used). A blank code returns
// the defaults at once, leaving Encontrado and fila alone.
void LeerParametroSI491(const QString& codigo, std::vector<double>& importes, std::vector<double>& alicuotas,
                        double& primerImporte, double& segundoImporte, QString& descripcion, QString& letra,
                        QString& regimen, QString& codigo62, QString& fila);

// Gross-income withholding regime of one jurisdiction into column `indice`
// of the caller's arrays (importes and alicuotas: column = pair 1..5, row =
// indice). Entries outside the arrays are not written.
struct RetencionIIBB {
    MatrizNumeros Importes, Alicuotas;
    std::vector<double> PrimerosImportes, SegundosImportes, TercerosImportes, Otros1, Otros2;
    std::vector<QString> Marcas60, Marcas62;
};
void LeerParametroSI531(const QString& codigo, RetencionIIBB& r, int indice, QString& fila);

// A fund-account set: cuentas resized to 0..90; encontrado (a Boolean)
// tells whether a row "00", "01" or "02" was found in any pass.
void CargaParametroSI581(const QString& codigoJuego, std::vector<QString>& cuentas, QVariant& encontrado);

} // namespace RutinasPelvor

namespace RutinasZebrio {

// Per-user settings ("SI621" + the user's first 8 characters + the name).
QString LeerOpcionUsuario(const QString& nombre);
// Writes only FUNCION; the row's side columns are never touched.
void GrabaOpcionUsuario(const QString& nombre, const QString& valor);
// Writes the fund-account row "SI581" + code (filled to 9) + "MM".
void GrabaParametroSI581(const QString& codigo, const QString& texto);

} // namespace RutinasZebrio
