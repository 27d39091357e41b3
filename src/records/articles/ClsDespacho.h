/*
 * Declares the record for one combination of article, dispatch and lot, built on RegistroEntidad
 * from a column list. The operations take the three key parts in that order and let callers omit
 * them. SinDespacho is the single source of the value that replaces a blank dispatch or lot.
 */
#pragma once
// Customs dispatches and lots of an article, table DESPACHO. An empty
// dispatch or lot is stored as sixteen zeros.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSDESPACHO_COLUMNAS(X)               \
    X(ARTICULO, Texto, Articulo, "")          \
    X(DESPACHO, Texto, Despacho, "")          \
    X(PARTIDA, Texto, Partida, "")            \
    X(ORIGEN, Texto, Origen, "")              \
    X(ADUANA, Texto, ADUANA, "01")            \
    X(EMBARQUE, Texto, EMBARQUE, "")          \
    X(FECHAVTO, FechaPos, FECHAVTO, 0.0)      \
    X(FECENTRADA, FechaPos, FECENTRADA, 0.0)  \
    X(COMENTRADA, Texto, COMENTRADA, "")      \
    X(PROVEEDOR, Texto, Proveedor, "")        \
    X(RAZSOCPROV, Texto, RAZSOCPROV, "")      \
    X(OBSER, Texto, OBSER, "")                \
    X(FECHADESP, FechaPos, FECHADESP, 0.0)    \
    X(ANIODESP, Texto, ANIODESP, "")          \
    X(DESTINACION, Texto, DESTINACION, "")    \
    X(FILLER, Texto, FILLER, "")

// ADUANA is the only column that starts with a value, "01"; the other texts start blank and the
// three dates at 0.0.
class ClsDespacho : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSDESPACHO_COLUMNAS)

    ClsDespacho();
    static const Registros::Definicion& Definicion();
    // The dispatch or lot that stands for none.
    static QString SinDespacho() { return QStringLiteral("0000000000000000"); }

    // A poClausula that is not blank replaces the whole statement, not just its condition, so it
    // must be a complete SELECT returning the columns of DESPACHO.
    bool Leer(const QString& IDArticulo = QString(), const QString& IDDespacho = QString(),
              const QString& IDPartida = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    bool Existe(const QString& IDArticulo = QString(), const QString& IDDespacho = QString(),
                const QString& IDPartida = QString(), bool MensajeExistente = false);
    bool Eliminar(const QString& IDArticulo = QString(), const QString& IDDespacho = QString(),
                  const QString& IDPartida = QString());
    bool VerificarEliminacion(const QString& IDArticulo = QString(), const QString& IDDespacho = QString(),
                              const QString& IDPartida = QString(), bool MensajeEliminacion = false);

protected:
    // Runs on insert only, so a dispatch or lot blanked later is not filled in by this hook.
    void AntesDeInsertar() override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloLeer() const override { return QStringLiteral("Leyendo Despacho"); }

private:
    // The result follows the order of the key in the definition, as CondicionClave receives it
    // unchanged.
    QStringList ClavesConCeros(const QString& a, const QString& d, const QString& p) const;
};
