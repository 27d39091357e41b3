/*
 * Describes an item line as one list of columns, CLSITITEMS_COLUMNAS, from which both the class
 * members and the run-time definition are made. A column's position in that list matters, because
 * the code addresses the sizes and the installation columns as ranges. The base class does the
 * storing, reading and writing; this class adds the link from ES to SIGNO, the sizes by index, the
 * key parameters and the message texts. ClsStock::ActualizarStock takes such an object and reads
 * its sign, quantities and key fields to move the stock.
 */
#pragma once
// An item line of a stock movement, table ITITEMS: one article moved into or
// out of one deposit. Writing ES sets SIGNO; the sizes and the columns of
// some installations take part only where the connection says so.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSITITEMS_COLUMNAS(X) \
    X(FECEMISION, Fecha, FecEmision, 0.0)       \
    X(CODMOV, Texto, CodMov, "")                \
    X(NROCOMP, Texto, NROCOMP, "")              \
    X(LETRA, Texto, LETRA, "X")                 \
    X(ITEM, Texto, Item, "")                    \
    X(ARTICULO, Texto, Articulo, "")            \
    X(REGISTRO, Texto, REGISTRO, "")            \
    X(UBICACION, Texto, Ubicacion, "")          \
    X(ES, TextoPropio, ES, "S")                 \
    X(SIGNO, Entero, SIGNO, -1)                 \
    X(PRESENTA, Texto, PRESENTA, "")            \
    X(DESCUENTO, Simple, DESCUENTO, 0)          \
    X(DESCUENTOESP, Simple, DESCUENTOESP, 0)    \
    X(LISTAPRE, Texto, LISTAPRE, "")            \
    X(COMISION, Simple, Comision, 0)            \
    X(BULTOS, Doble, BULTOS, 0)                 \
    X(UNIDADES, Doble, UNIDADES, 0)             \
    X(PIEZAS, Doble, PIEZAS, 0)                 \
    X(CANTDTO, Doble, CANTDTO, 0)               \
    X(OPERACION, Texto, Operacion, "")          \
    X(DESPACHO, Texto, Despacho, "")            \
    X(TASA, Texto, TASA, "1")                   \
    X(PRECIOML, Doble, PrecioML, 0)             \
    X(PRECIOIMML, Doble, PRECIOIMML, 0)         \
    X(TOTALML, Doble, TOTALML, 0)               \
    X(GRAVT1ML, Doble, GRAVT1ML, 0)             \
    X(NOGRAVT1ML, Doble, NOGRAVT1ML, 0)         \
    X(EXENTOML, Doble, EXENTOML, 0)             \
    X(IVAT1ML, Doble, IVAT1ML, 0)               \
    X(IVANOIT1ML, Doble, IVANOIT1ML, 0)         \
    X(BONIFICML, Doble, BONIFICML, 0)           \
    X(PPPML, Doble, PPPML, 0)                   \
    X(PUCML, Doble, PUCML, 0)                   \
    X(COMISIONML, Doble, COMISIONML, 0)         \
    X(PERCIBML, Doble, PERCIBML, 0)             \
    X(PERCIVAML, Doble, PERCIVAML, 0)           \
    X(IMPINTML, Doble, IMPINTML, 0)             \
    X(DESCARTML, Doble, DESCARTML, 0)           \
    X(PRECVTAML, Doble, PRECVTAML, 0)           \
    X(RECFINML, Doble, RECFINML, 0)             \
    X(FILLER1, Texto, FILLER1, "")              \
    X(PRECIOME, Doble, PRECIOME, 0)             \
    X(PRECIOIMME, Doble, PRECIOIMME, 0)         \
    X(TOTALME, Doble, TOTALME, 0)               \
    X(GRAVT1ME, Doble, GRAVT1ME, 0)             \
    X(NOGRAVT1ME, Doble, NOGRAVT1ME, 0)         \
    X(EXENTOME, Doble, EXENTOME, 0)             \
    X(IVAT1ME, Doble, IVAT1ME, 0)               \
    X(IVANOIT1ME, Doble, IVANOIT1ME, 0)         \
    X(BONIFICME, Doble, BONIFICME, 0)           \
    X(PPPME, Doble, PPPME, 0)                   \
    X(PUCME, Doble, PUCME, 0)                   \
    X(COMISIONME, Doble, COMISIONME, 0)         \
    X(PERCIBME, Doble, PERCIBME, 0)             \
    X(PERCIVAME, Doble, PERCIVAME, 0)           \
    X(IMPINTME, Doble, IMPINTME, 0)             \
    X(DESCARTME, Doble, DESCARTME, 0)           \
    X(PRECVTAME, Doble, PRECVTAME, 0)           \
    X(RECFINME, Doble, RECFINME, 0)             \
    X(ITEMPED, Texto, ITEMPED, "")              \
    X(NROPEDREM, Texto, NROPEDREM, "")          \
    X(PARTIDA, Texto, Partida, "")              \
    X(FECTRANS, Fecha, FECTRANS, 0.0)           \
    X(DESCART, Texto, DESCART, "")              \
    X(FECANULACION, Fecha, FECANULACION, 0.0)   \
    X(DEPARTAMENTO, Texto, Departamento, "")    \
    X(NROREQ, Texto, NROREQ, "")                \
    X(ITEMREQ, Texto, ITEMREQ, "")              \
    X(PLANILLA, Texto, Planilla, "")            \
    X(IMPUTACIONIT, Texto, IMPUTACIONIT, "")    \
    X(CCOSTOSIT, Texto, CCOSTOSIT, "")          \
    X(ANEGOCIOIT, Texto, ANEGOCIOIT, "")        \
    X(FILLER, Texto, FILLER, "")                \
    X(FECALTA, Fecha, FECALTA, 0.0)             \
    X(USUARIO, Texto, USUARIO, "")              \
    X(FACTURA, Texto, FACTURA, "")              \
    X(CANTALLE00, DoblePropio, CANTALLE00, 0)   \
    X(CANTALLE01, DoblePropio, CANTALLE01, 0)   \
    X(CANTALLE02, DoblePropio, CANTALLE02, 0)   \
    X(CANTALLE03, DoblePropio, CANTALLE03, 0)   \
    X(CANTALLE04, DoblePropio, CANTALLE04, 0)   \
    X(CANTALLE05, DoblePropio, CANTALLE05, 0)   \
    X(CANTALLE06, DoblePropio, CANTALLE06, 0)   \
    X(CANTALLE07, DoblePropio, CANTALLE07, 0)   \
    X(CANTALLE08, DoblePropio, CANTALLE08, 0)   \
    X(CANTALLE09, DoblePropio, CANTALLE09, 0)   \
    X(CANTALLE10, DoblePropio, CANTALLE10, 0)   \
    X(CANTALLE11, DoblePropio, CANTALLE11, 0)   \
    X(CANTALLE12, DoblePropio, CANTALLE12, 0)   \
    X(CANTALLE13, DoblePropio, CANTALLE13, 0)   \
    X(CANTALLE14, DoblePropio, CANTALLE14, 0)   \
    X(RUBRO, TextoPropio, RUBRO, "")                  \
    X(SECCION, TextoPropio, SECCION, "")              \
    X(HUMEDAD, SimplePropio, HUMEDAD, 0)              \
    X(DIFPESO, SimplePropio, DIFPESO, 0)              \
    X(NUMEROGUIA, TextoPropio, NUMEROGUIA, "")        \
    X(FECHAGUIA, FechaPropio, FECHAGUIA, 0.0)         \
    X(ORIGENGUIA, TextoPropio, ORIGENGUIA, "")        \
    X(DESTINOGUIA, TextoPropio, DESTINOGUIA, "")      \
    X(PRECLISTAML, Doble, PRECLISTAML, 0)       \
    X(PRECLISTAME, Doble, PRECLISTAME, 0)      

// A new object starts as an outgoing line: ES defaults to "S" and SIGNO to -1, which agree with
// each other. Change both defaults together, as the defaults do not depend on the ES method having
// run. ClsStock multiplies quantities by SIGNO, so UNIDADES 5 on a new line takes 5 from the stock
// when it is applied with option "A", and gives 5 back with another option.
class ClsItitems : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSITITEMS_COLUMNAS)

    ClsItitems();
    // One definition serves all objects of the class, and the constructor hands it to the base
    // class. It is returned as const, so a rule for a column has to be set while it is being
    // built.
    static const Registros::Definicion& Definicion();

    // "E" makes SIGNO 1, "S" -1; any other text leaves it.
    QString ES() const { return LeeTexto(cES); }
    // The match is exact: "e" or "E " is stored in ES but leaves SIGNO as it was. A SIGNO set by
    // hand before this call is overwritten by "E" or "S", so set ES first when a different sign is
    // wanted.
    void ES(const QString& vData);
    // Quantity of size Index (0 to 14); an index outside them reads 0 and is not stored.
    double CANTALLE(int Index) const;
    // Stores the size as given, without a sign; ClsStock applies SIGNO when it adds the size to
    // TALLE00 to TALLE14. UNIDADES is not recalculated from the sizes here.
    void CANTALLE(int Index, double vData);

    using RegistroEntidad::Propiedad;
    // Sets a column by name and returns false when the base class does not accept it. The name is
    // trimmed and compared in upper case, so " es " also updates SIGNO. The using line above keeps
    // the other overloads visible, among them the one-argument read that ClsStock calls; declaring
    // this one alone would hide them.
    bool Propiedad(const QString& strNombre, const QVariant& varValor);

    // The key parts go in the order date, movement code, number, letter, item. Since a date of 0
    // stands for "not given", a row whose date is 0 cannot be asked for through this argument.
    bool Leer(double IDFecemision = 0, const QString& IDCodmov = QString(), const QString& IDNrocomp = QString(),
              const QString& IDLetra = QString(), const QString& IDItem = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // Takes the same key as Leer, but its flag concerns the opposite outcome: a message for a row
    // that is there, not for one that is missing.
    bool Existe(double IDFecemision = 0, const QString& IDCodmov = QString(), const QString& IDNrocomp = QString(),
                const QString& IDLetra = QString(), const QString& IDItem = QString(), bool MensajeExistente = false);
    // Addresses the ITITEMS row alone; giving its quantities back to STOCKS takes a separate call
    // to ClsStock::ActualizarStock. The number of rows is not asked for, so the result speaks for
    // the statement and not for a row having been there.
    bool Eliminar(double IDFecemision = 0, const QString& IDCodmov = QString(), const QString& IDNrocomp = QString(),
                  const QString& IDLetra = QString(), const QString& IDItem = QString());

protected:
    // Sets SIGNO to 0 for the operations FR, DPR, FPP and DPP, and ActualizarStock then returns
    // true without touching STOCKS. Before this has run, the object still holds the 1 or -1 that
    // came from ES.
    void AntesDeInsertar() override;
    // The key parts are ignored on purpose of a fixed text, where ClsListas and ClsNroserie put
    // them into theirs.
    QString TextoInexistente(const QStringList&) const override { return QStringLiteral("Item Inexistente."); }
    QString TextoExistente(const QStringList&) const override { return QStringLiteral("Item Existente."); }
    QString TituloLeer() const override { return QStringLiteral("Leyendo Items"); }
};
