#pragma once
// The header and line records of one journal entry, as the entry builders
// hand them to the on-line posting. Text fields have a fixed width: a value
// is stored left-aligned, filled with blanks or cut to the width.
#include <QString>
#include <vector>

template <int N>
class TextoFijo {
public:
    TextoFijo() : v_(N, QLatin1Char(' ')) {}
    TextoFijo(const QString& s) { *this = s; }
    TextoFijo& operator=(const QString& s)
    {
        v_ = s.left(N).leftJustified(N, QLatin1Char(' '));
        return *this;
    }
    const QString& s() const { return v_; }
    QString Trim() const { return v_.trimmed(); }
    bool Blanco() const { return v_.trimmed().isEmpty(); }
    static constexpr int Largo = N;

private:
    QString v_;
};

struct CabeceraAsiento {
    TextoFijo<1> Modo;
    TextoFijo<8> FECHA;
    TextoFijo<6> ASIENTO;
    TextoFijo<8> FECHAMOV;
    TextoFijo<2> CODIGO;
    TextoFijo<6> CASA;
    TextoFijo<8> NUMERO;
    TextoFijo<1> LETRA;
    TextoFijo<7> CLTEPROV;
    TextoFijo<8> NROREAL;
    TextoFijo<2> ORIGEN;
    TextoFijo<3> CODTEXT;
    TextoFijo<50> TEXTO;
    TextoFijo<8> FECALTA;
    TextoFijo<8> USUARIO;
    TextoFijo<8> FECMODI;
    TextoFijo<8> USRMODI;
    TextoFijo<50> LIBRE;
    TextoFijo<8> TablaCabecera;
    TextoFijo<8> TablaRenglones;
    TextoFijo<8> FECORIG;
    TextoFijo<8> USRORIG;
};

struct RenglonAsiento {
    TextoFijo<8> FECHA;
    TextoFijo<6> ASIENTO;
    TextoFijo<4> RNG;
    TextoFijo<12> CUENTA;
    TextoFijo<12> CCOSTO;
    TextoFijo<12> ANEGOC;
    TextoFijo<2> CODIGO;
    TextoFijo<6> CASA;
    TextoFijo<8> NUMERO;
    TextoFijo<8> NROREAL;
    TextoFijo<1> DH;
    double IMPLOCAL = 0;
    double IMPEXTR = 0;
    double COTIZACION = 0;
    TextoFijo<30> CONCEPTO;
    TextoFijo<1> LETRA;
    TextoFijo<8> FECHAMOV;
    double IMPORTE = 0;
    TextoFijo<8> FAJUSTE;
    TextoFijo<8> FECMODI;
    TextoFijo<8> USUARIO;
    TextoFijo<8> FECALTA;
    TextoFijo<8> USRMODI;
    TextoFijo<42> FILLER;
};

// Element 0 is the balancing line; elements 1.. the lines in order.
using RenglonesAsiento = std::vector<RenglonAsiento>;
