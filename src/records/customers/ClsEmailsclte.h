#pragma once
// Customer e-mail addresses by kind of document, table EMAILSCLTE: all the
// addresses of one kind in one text, separated by ";".
#include "records/suppliers/EmailsPorTipo.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSEMAILSCLTE_COLUMNAS(X) \
    X(CLIENTE, Texto, Cliente, "") \
    X(TIPO, TextoPropio, TIPO, "") \
    X(EMAIL, TextoPropio, EMAIL, "")

class ClsEmailsclte : public Registros::EmailsPorTipo {
public:
    RIVI_COLUMNAS(CLSEMAILSCLTE_COLUMNAS)

    ClsEmailsclte();
    static const Registros::Definicion& Definicion();
};
