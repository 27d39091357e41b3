#pragma once
// The company parameters record: one instance for the run, filled by the
// company parameters load at the end of opening the connections.
#include <QString>

namespace Types {

struct TipoParametrosEmpresa {
    // Country letter: " " Argentina, "P" Paraguay, "U" Uruguay, "B" Bolivia,
    // "R" Peru, "Z" Brazil, "M" Mexico, "C" Chile.
    QString Pais = QStringLiteral(" ");
    QString NombrePais = QStringLiteral("Argentina");
    QString NombreEmpresa;
    QString NombreEmpresa2;
    QString NombreEmpresa3;
    int DecimalesImporte = 0;     // decimals of local-currency amounts
    // Further fields are added by the loader's owner, named as the record's fields.
    int LongitudSucursal = 5;
    // Audit switches (company row "SI001" + "06", positions 69 and 71).
    bool AuditaOperaciones = false;
    bool AuditaTablas = false;
    // Mail settings.
    bool MailUsaSMTP = false;
    QString MailServidorSMTP;
    QString MailPuerto = QStringLiteral("25");
    bool MailSSL = false;
    bool MailTLS = false;
    QString MailUsuario;
    QString MailClave;
    QString MailRemitente;
    bool MailCuentaGenerica = false;
    QString DominioCorreo;

    // Read by the code tables, validators, code levels and permissions.
    bool JurisdiccionExtra = false;           // adds the La Plata jurisdiction row
    QString ModoCentroCosto = QStringLiteral(" ");   // "C" accounting database, "T" parameter table
    QString NivelesArticulos = QString(100, QLatin1Char(' '));
    QString NivelesClientes = QString(100, QLatin1Char(' '));
    QString NivelesProveedores = QString(100, QLatin1Char(' '));
    QString CodigosPermitidos;                // branches the user may use, ";"-separated
};

extern TipoParametrosEmpresa ParametrosEmpresa;

} // namespace Types
