#pragma once
// The in-memory record of one voucher on its way to a tax authority. A plain
// value holder: it never touches the database.
#include <QString>

class ClsCtacliWSFE {
public:
    ClsCtacliWSFE() = default;
    // Every field back to its default.
    void Limpiar() { *this = ClsCtacliWSFE(); }

    // Voucher header
    QString Cliente;
    QString CLTEPROV = QStringLiteral("C");
    QString ACCION = QStringLiteral("CAE Solicitar");
    QString FISCAL = QStringLiteral("E");
    QString CODIGO;
    QString LETRA = QStringLiteral("A");
    QString NROREAL;
    QString NROREALCLI;
    QString CodigoAFIP;
};
