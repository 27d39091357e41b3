#pragma once
// Hierarchical codes made of levels of fixed length (articles, customers,
// suppliers): the level definition of the company parameters, the typed
// code with dots between levels, and the entity named by a typed code.
#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace RutinasPelvor {

// Level globals, written by CargaNiveles. Entries past the current number
// of levels keep what an earlier definition left there.
extern qint16 CantidadNiveles;
extern std::array<int, 11> LongitudesNivel;
extern std::array<QString, 11> NombresNivel;
extern qint16 LongitudCodigo;

// Parses a definition: position 1 the number of levels, then one length
// digit per level, and the name of level i at 10*i (10 characters).
void CargaNiveles(const QString& definicion);
// Pads each dotted level of the control's code with zeros and joins them;
// refuses (after telling the person) a code longer than the definition.
// Kind "A" articles, "C" customers, anything else suppliers.
bool ValidaLongitudCodigo(QWidget* control, const QString& tipo);
// The same on a text, without message or focus; `codigo` is rewritten.
bool NormalizaCodigoNiveles(QString& codigo, const QString& tipo);

} // namespace RutinasPelvor

namespace RutinasZebrio {

// The article, customer or supplier record a typed code may name, as the
// caller's record class offers it: Buscar by other identifications (the
// article also by search kind and party), Leer by code, and its Numero.
struct EntidadBuscada {
    std::function<bool(const QString& texto, const QString& tipoBusqueda, const QString& parteBusqueda)> Buscar;
    std::function<bool(const QString& codigo, bool mostrar)> Leer;
    std::function<QString()> Numero;
};

// Finds the entity named by the control's text and puts its number into
// the control. Kind "A" article, "C" customer, anything else supplier.
bool BuscaCodigoIngresado(const QString& tipo, const EntidadBuscada& entidad, QWidget* control,
                          const QString& tipoBusqueda, const QString& parteBusqueda, bool mostrarInexistente);

} // namespace RutinasZebrio
