#pragma once
// A logical printer: the four company rows "LPTS1" + code + kind and the
// values of this terminal that enable it and override its fields.
#include <QString>
#include <array>
#include <vector>

namespace RutinasImpresion {

struct ImpresoraLogica {
    QString Codigo;           // trimmed code
    bool Existe = false;      // any row found
    std::array<QString, 4> Filas;   // FUNCION of kinds 0..3, 100 characters
    // Positions of a row (1-based), blanks past the end.
    QString Pos(int fila, int inicio, int largo) const;
    QString Descripcion() const;      // row 0, 1-30 trimmed
    QString TipoImpresora() const;    // row 0, 36
    QString Habilitada() const;       // enabling value of this terminal
    // Terminal value, else the row's positions, trimmed.
    QString Campo(const QString& nombreValor, int fila, int inicio, int largo) const;
    QString Nombre() const;           // device name
    QString Alimentacion() const;     // three digits
    bool Recuadro() const;
};

// The definition of a code (padded to two characters for the key).
ImpresoraLogica LeerImpresoraLogica(const QString& codigo);
// Every kind-0 row in key order: code and FUNCION (100 characters).
std::vector<std::pair<QString, QString>> ImpresorasDefinidas();
// "LPTS1" + the code padded to two characters.
QString PrefijoImpresora(const QString& codigo);

} // namespace RutinasImpresion
