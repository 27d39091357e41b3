#pragma once
// Supplier e-mail addresses by kind of document, table EMAILSPROV: all the
// addresses of one kind in one text, separated by ";".
#include "records/suppliers/EmailsPorTipo.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSEMAILSPROV_COLUMNAS(X) \
    X(PROVEEDOR, Texto, Proveedor, "") \
    X(TIPO, TextoPropio, TIPO, "")     \
    X(EMAIL, TextoPropio, EMAIL, "")

class ClsEmailsprov : public Registros::EmailsPorTipo {
public:
    RIVI_COLUMNAS(CLSEMAILSPROV_COLUMNAS)

    ClsEmailsprov();
    static const Registros::Definicion& Definicion();
};
