#pragma once
// The entry-model lines applied to one pass of a customer or stock entry:
// where each line's account comes from, its amount, side and placeholders,
// and the merge of equal lines into one row of the entry table.
#include "codes/Tabla.h"

#include <QString>
#include <QStringList>
#include <array>

namespace RutinasZebrio {

// Account, cost centre and business area, each 12 characters.
struct Ranura {
    QString cuenta, ccosto, anegoc;
    Ranura() = default;
    Ranura(const QString& c, const QString& cc, const QString& an);
};

// Slots of a pass by symbol: "/" counterpart, "*" purchases, "@" sales, "&" cost of sales.
struct RanurasPase {
    enum { Contra, Compras, Ventas, Costo };
    std::array<Ranura, 4> ml, me;
    QString cuentaCondicion;   // "^" (one installation only)
};

using ImportesPase = std::array<double, 101>;

struct PaseModelo {
    RanurasPase ranuras;
    QString moneda = QStringLiteral("L");   // "L" takes the local slots
    int signo = 1;
    ImportesPase ml{}, me{};
    // item passes: a two-character amount code values the article at a price list
    QString articulo;
    double unidades = 0;
    double cotizacion = 0;
    // placeholders: "?", "$", "#", "%" sources; "!" the internal number; "&&"/"&" the code
    QString fuenteInterrogacion, fuentePesos, fuenteNumeral, fuentePorcentaje;
    QString nroInterno, codigo;
    // customer entry: the perception split of code "C"
    bool dividePercepciones = false;
    QString cliente;
};

class ArmadorAsiento {
public:
    // Gives the table rows 0..900, columns 0..14, all empty.
    explicit ArmadorAsiento(TablaTexto& tabla);
    void Aplica(const QStringList& lineas, const PaseModelo& pase);
    // Adds amounts under a key (account + cost centre + business area + side), merging.
    void Escribe(const QString& clave, double ml, double me);
    // Negative amounts to the other side, order, rounding adjustment.
    void Termina();
    void ReiniciaVentas()
    {
        huboVentas_ = false;
        mayorVentas_ = 0;
        claveVentas_.clear();
    }
    bool HuboVentas() const { return huboVentas_; }
    QString ClaveVentas() const { return claveVentas_; }

private:
    TablaTexto& tabla_;
    int ultima_ = 0;
    bool huboVentas_ = false;
    double mayorVentas_ = 0;
    QString claveVentas_;
};

// The model lines of a branch (or of the zero branch), FUNCION texts padded to 100.
QStringList LineasModelo(const QString& modelo, const QString& sucursal);
// Index of a one-character amount code (blank: 1; unknown: 0).
int IndiceImporte(const QString& codigo);

} // namespace RutinasZebrio
