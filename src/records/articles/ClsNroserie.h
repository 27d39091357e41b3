/*
 * Declares the record of one serial number, with its columns in a single list that feeds both the
 * class members and the definition. The key methods accept the article and the number as optional
 * arguments. Before an insert or an update, the two exit documents COMSALIDA and COMSALIDAREAL are
 * brought together if one of them is empty.
 */
#pragma once
// Serial numbers of an article, table NROSERIE: where each unit came from,
// where it went, where it is stored and the order it is assigned to.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSNROSERIE_COLUMNAS(X)                 \
    X(ARTICULO, Texto, Articulo, "")            \
    X(NUMERO, Texto, Numero, "")                \
    X(FECENTRADA, FechaPos, FECENTRADA, 0.0)    \
    X(COMENTRADA, Texto, COMENTRADA, "")        \
    X(PROVEEDOR, Texto, Proveedor, "")          \
    X(RAZSOCPROV, Texto, RAZSOCPROV, "")        \
    X(FECSALIDA, FechaPos, FECSALIDA, 0.0)      \
    X(COMSALIDA, Texto, COMSALIDA, "")          \
    X(COMSALIDAREAL, Texto, COMSALIDAREAL, "")  \
    X(CLIENTE, Texto, Cliente, "")              \
    X(RAZSOCCLI, Texto, RAZSOCCLI, "")          \
    X(DEPOSITO, Texto, Deposito, "")            \
    X(UBICACION, Texto, Ubicacion, "")          \
    X(FECHAVTO, FechaPos, FECHAVTO, 0.0)        \
    X(DESPACHO, Texto, Despacho, "")            \
    X(PARTIDA, Texto, Partida, "")              \
    X(OBSER, Texto, OBSER, "")                  \
    X(CLIASIG, Texto, CLIASIG, "")              \
    X(PEDASIG, Texto, PEDASIG, "")              \
    X(ITASIG, Texto, ITASIG, "")                \
    X(FECANULACION, FechaPos, FECANULACION, 0.0)

class ClsNroserie : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSNROSERIE_COLUMNAS)

    ClsNroserie();
    static const Registros::Definicion& Definicion();

    bool Leer(const QString& IDArticulo = QString(), const QString& IDNumero = QString(),
              bool MensajeInexistente = false, const QString& poClausula = QString());
    // SeriesUnicos "S": the number is looked up over all articles.
    bool Existe(const QString& SeriesUnicos, const QString& IDArticulo = QString(), const QString& IDNumero = QString(),
                bool MensajeExistente = false);
    // Runs a query on ITSERIE and carries a text for the user; HayMovimientos counts the same rows
    // and shows no message of its own.
    bool VerificarEliminacion(const QString& IDArticulo = QString(), const QString& IDNumero = QString(),
                              bool MensajeEliminacion = false);
    bool HayMovimientos(const QString& IDArticulo = QString(), const QString& IDNumero = QString());
    bool Eliminar(const QString& IDArticulo = QString(), const QString& IDNumero = QString());

protected:
    void AntesDeInsertar() override { EspejaSalida(); }
    // Needed besides the insert hook because a unit's exit document may be filled in after its row
    // exists.
    void AntesDeActualizar() override { EspejaSalida(); }
    QString TextoInexistente(const QStringList& claves) const override;
    // Existe also uses this text, both for its query and as the title of its message.
    QString TituloLeer() const override { return QStringLiteral("Leyendo Numero de Serie"); }

private:
    // Fills gaps only and never clears: emptying just one of the two documents brings it back from
    // the other at the next save.
    void EspejaSalida();
};
