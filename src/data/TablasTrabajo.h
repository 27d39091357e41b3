#pragma once
// Shared work tables sized and cleared at start-up; their contents belong to
// the routines that use them.
#include <QString>
#include <array>
#include <vector>

namespace ConstantesInicio {

// Texts 0 to 50.
extern std::vector<QString> TablaTextos;
// The action catalogue: column 0 the action code, column 1 its description,
// rows 0 to 111. Nothing fills it in this program.
extern std::vector<std::array<QString, 2>> TablaOpciones;

// Allocates the action catalogue (empty) and sorts it.
void PreparaTablaOpciones();
// Sorts the catalogue by code, ascending (adjacent swaps until none happens).
void OrdenaTablaOpciones();

} // namespace ConstantesInicio

namespace RutinasZebrio {

// One line of a voucher being entered, for the stock controls.
struct EntradaAcumStock {
    QString Articulo;   // 20
    QString Deposito;   // 2
    QString Ubicacion;  // 10
    QString Texto1;     // 2
    QString Texto2;     // 10
    QString Despacho;   // 16
    QString Partida;    // 16
    double Cantidad = 0;
};

// Empties the text table, keeping its bounds.
void LimpiaTablaTextos();

// Entries 0 to 8,000.
extern std::vector<EntradaAcumStock> AcumuladoStock;
// Sizes the table and blanks every entry.
void InicializaAcumStock();

} // namespace RutinasZebrio

namespace RutinasPelvor {

// Two global text tables, entries 0 to 1,200.
extern std::vector<QString> TablaNumeros;
extern std::vector<QString> TablaNumeros2;
// Allocates both tables empty.
void InicializaTablasGlobales();

} // namespace RutinasPelvor
