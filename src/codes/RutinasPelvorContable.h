#pragma once
// Ledger accounts, cost centres and business areas named in vouchers and
// journal-entry imputations, validated against the accounting database or
// the parameter table as the company's cost-centre mode says; and the lines
// of a journal-entry model.
#include <QString>

class Recordset;

namespace RutinasPelvor {

// The account's name ("INEXISTENTE" when missing, empty when nothing is
// validated); `cuenta` comes back trimmed (as stored in mode "C").
QString ValidaCuentaContable(QString& cuenta, QString& generaCentroCosto, QString& generaAreaNegocio);
// The code (trimmed, as stored in mode "C"); the name comes back in `nombre`.
QString ValidaCentroCosto(QString& codigo, QString& nombre, bool mostrar);
QString ValidaAreaNegocio(QString& codigo, QString& nombre, bool mostrar);
// Opens the lines of an entry model for the branch, or of the company-wide
// model (the zero branch) when the branch has none.
void LeerListaSI561(const QString& modelo, const QString& sucursal, Recordset& rs);

} // namespace RutinasPelvor
