/*
 * Declares the article record as a layer over the RegistroEntidad engine. One X-macro list gives
 * every column its kind, property and default, and the class body expands that list, so columns
 * and properties stay in step. Around it stand reads by article number, searches by other codes,
 * stock limits for a given deposit and the splitting of GS1 codes. What a barcode yielded is kept
 * apart from the columns, in private fields that callers can only read and that the after-read
 * hook empties.
 */
#pragma once
// The article master, table ARTICULO: one object is one article. Besides the
// columns it holds how the last look-up found it and what a barcode gave
// (dispatch, lot, size, presentation, quantity, expiry).
#include "data/RutinasGeneralesGS1.h"
#include "records/engine/RegistroEntidad.h"

#include <functional>

// The columns, in insert order: X(column, kind, property, default).
// VENCIMIENTO and ORIGENLECTURA are held by the object only.
#define CLSARTICULO_COLUMNAS(X) \
    X(NUMERO, Texto, Numero, "")                         \
    X(DESCRIP, Texto, DESCRIP, "")                       \
    X(EQUIVALENC, Texto, EQUIVALENC, "")                 \
    X(AGRUPMIEN, Texto, AGRUPMIEN, "")                   \
    X(CODBARRAS, Texto, CodBarras, "")                   \
    X(MARCA, Texto, Marca, "")                           \
    X(PROVEEDOR, Texto, Proveedor, "")                   \
    X(FABRICANTE, Texto, FABRICANTE, "")                 \
    X(PRESVENTA, Texto, PRESVENTA, "")                   \
    X(PRESCOMPRA, Texto, PRESCOMPRA, "")                 \
    X(LISTA, Texto, Lista, "")                           \
    X(LISTAPRECIO, Texto, ListaPrecio, "")               \
    X(DESCUENTO, Simple, DESCUENTO, 0)                   \
    X(DESCUENTOESP, Simple, DESCUENTOESP, 0)             \
    X(IMPUESTOS, Texto, IMPUESTOS, "")                   \
    X(GRCOMISION, Texto, GRCOMISION, "1")                \
    X(TIPO, Texto, TIPO, "T")                            \
    X(ORIGEN, Texto, Origen, "")                         \
    X(IRRELEVANT, Texto, IRRELEVANT, "N")                \
    X(EXISTENCIA, Texto, EXISTENCIA, "")                 \
    X(EXPLOSION, Texto, EXPLOSION, "1")                  \
    X(IMPCOMPRA, Texto, IMPCOMPRA, "")                   \
    X(IMPVENTA, Texto, IMPVENTA, "")                     \
    X(CCCOMPRA, Texto, CCCOMPRA, "")                     \
    X(CCVENTAS, Texto, CCVENTAS, "")                     \
    X(STKMINIMO, Doble, STKMINIMO, 0)                    \
    X(STKMAXIMO, Doble, STKMAXIMO, 0)                    \
    X(STKREPOSIC, Doble, STKREPOSIC, 0)                  \
    X(CODTALLE, Texto, CodTalle, "")                     \
    X(PPPML, Doble, PPPML, 0)                            \
    X(PPPME, Doble, PPPME, 0)                            \
    X(LOTECOMPRA, Doble, LoteCompra, 0)                  \
    X(TIEMPOREP, Entero, TiempoRep, 0)                   \
    X(FECULTVTA, Fecha, FECULTVTA, 0.0)                  \
    X(FECULTCPA, Fecha, FECULTCPA, 0.0)                  \
    X(CANTULTCPA, Doble, CANTULTCPA, 0)                  \
    X(PRULTCPAML, Doble, PRULTCPAML, 0)                  \
    X(PRULTCPAME, Doble, PRULTCPAME, 0)                  \
    X(MARGENCPA, Simple, MARGENCPA, 0)                   \
    X(INVENTARIO, Texto, Inventario, "S")                \
    X(PRECIOSTD, Doble, PRECIOSTD, 0)                    \
    X(PRECIOREP, Doble, PRECIOREP, 0)                    \
    X(PPPLBATCH, Doble, PPPLBATCH, 0)                    \
    X(PPPEBATCH, Doble, PPPEBATCH, 0)                    \
    X(FECPPBATCH, Fecha, FECPPBATCH, 0.0)                \
    X(NROSERIE, Texto, NROSERIE, "N")                    \
    X(DESPACHO, Texto, Despacho, "N")                    \
    X(MODIFDESCR, Texto, MODIFDESCR, "N")                \
    X(IMAGEN, Texto, Imagen, "")                         \
    X(IMPCOSTVTA, Texto, IMPCOSTVTA, "")                 \
    X(COSCOSTVTA, Texto, COSCOSTVTA, "")                 \
    X(FACTURABLE, Texto, Facturable, "S")                \
    X(GENERAEST, Texto, GENERAEST, "S")                  \
    X(KIT, Texto, KIT, "N")                              \
    X(FECINHAB, Fecha, FECINHAB, 0.0)                    \
    X(INHABILITADO, Fecha, INHABILITADO, 0.0)            \
    X(DOBLEMED, Texto, DOBLEMED, "N")                    \
    X(PARTIDA, Texto, Partida, "N")                      \
    X(INTERNOFIJO, Texto, INTERNOFIJO, "N")              \
    X(INTERNOVALOR, Doble, INTERNOVALOR, 0)              \
    X(POSICIONARAN, Texto, POSICIONARAN, "")             \
    X(FOB, Doble, FOB, 0)                                \
    X(AUXILIAR1, Texto, AUXILIAR1, "")                   \
    X(AUXILIAR2, Texto, AUXILIAR2, "")                   \
    X(AUXILIAR3, Texto, AUXILIAR3, "")                   \
    X(AUXILIAR4, Texto, AUXILIAR4, "")                   \
    X(FECALTA, Fecha, FECALTA, 0.0)                      \
    X(USUARIO, Texto, USUARIO, "")                       \
    X(FECMOD, Fecha, FECMOD, 0.0)                        \
    X(USRMOD, Texto, USRMOD, "")                         \
    X(RELACION, Texto, RELACION, "N")                    \
    X(ANCOMPRA, Texto, ANCOMPRA, "")                     \
    X(ANVENTAS, Texto, ANVENTAS, "")                     \
    X(ANCOSTVTA, Texto, ANCOSTVTA, "")                   \
    X(PESO, Doble, PESO, 0)                              \
    X(VOLUMEN, Doble, VOLUMEN, 0)                        \
    X(DECBULTOS, Entero, DECBULTOS, 0)                   \
    X(DECUNIDADES, Entero, DECUNIDADES, 0)               \
    X(NOMMERCOSUR, Texto, NOMMERCOSUR, "")               \
    X(NOMCOT, Texto, NOMCOT, "")                         \
    X(CODOTRSIS, Texto, CODOTRSIS, "")                   \
    X(CATALOGO, Texto, CATALOGO, "S")                    \
    X(COMENTARIO, Texto, COMENTARIO, "N")                \
    X(IMPVENTAME, Texto, IMPVENTAME, "")                 \
    X(CCVENTASME, Texto, CCVENTASME, "")                 \
    X(ANVENTASME, Texto, ANVENTASME, "")                 \
    X(MULTIPLICADOR, Doble, MULTIPLICADOR, 1)            \
    X(LOTEFABRICACION, Doble, LOTEFABRICACION, 0)        \
    X(MERMA, Simple, Merma, 0)                           \
    X(EXCESOOC, Simple, EXCESOOC, 0)                     \
    X(VENCIMIENTO, Texto, Vencimiento, "N")              \
    X(ORIGENLECTURA, TextoPropio, OrigenLectura, "NA")  

// The defaults in the list are not uniformly blank, so a new row should not simply copy its
// neighbour. MULTIPLICADOR is the one numeric column that starts at 1, the other numbers start at
// 0 and the dates at 0.0. The one-letter texts start at "S" or "N" column by column, for instance
// INVENTARIO "S" but NROSERIE "N", and TIPO starts at "T".
class ClsArticulo : public Registros::RegistroEntidad {
public:
    // Each row of the list becomes members here, among them an index made of c plus the column
    // name, such as cORIGENLECTURA. Changing the first field of a row therefore breaks code that
    // uses the index, and changing the third breaks callers of the property.
    RIVI_COLUMNAS(CLSARTICULO_COLUMNAS)

    ClsArticulo();
    // Inside the class the plain name Definicion means this method, which is why the type has to
    // be written Registros::Definicion.
    static const Registros::Definicion& Definicion();

    void Limpiar();

    // ORIGENLECTURA is the one row of kind TextoPropio, and its getter is written out here. It
    // reads by column index, as its value lives with the columns and not in a field like the
    // barcode parts below.
    QString OrigenLectura() const { return LeeTexto(cORIGENLECTURA); }
    // The six barcode getters have no public setters, so only the class itself can fill what they
    // return. In a new object the four texts are empty and the quantity and expiry are 0, so a
    // caller must be ready for a part that no barcode gave.
    QString BARRASDESP() const { return barrasDesp_; }
    QString BARRASPART() const { return barrasPart_; }
    QString BARRASTALLE() const { return barrasTalle_; }
    QString BARRASPRES() const { return barrasPres_; }
    double BARRASCANT() const { return barrasCant_; }
    double BARRASFVTO() const { return barrasFvto_; }

    // The optional arguments are positional: a caller that passes its own statement in poClausula
    // has to spell out the number and the message flag before it.
    bool Leer(const QString& IDNumero = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // The flag is the reverse of the one in Leer: there it concerns an article that is missing,
    // here one that is present.
    bool Existe(const QString& IDNumero = QString(), bool MensajeExistente = false);
    bool Eliminar(const QString& IDNumero = QString());
    bool VerificarEliminacion(const QString& IDNumero = QString(), bool MensajeEliminacion = false);
    bool ActualizarFechaUltModificacion(const QString& IDNumero = QString());
    // Not to be confused with the STKMINIMO and STKMAXIMO properties, which are columns of the
    // article itself. These two depend on the deposit passed in, and their results have no column
    // in the list.
    double STKMINIMODEPOSITO(const QString& Deposito);
    double STKMAXIMODEPOSITO(const QString& Deposito);

    // Look-ups by other codes.
    bool Buscar(const QString& IDNumero, const QString& TIPO = QString(), const QString& ClienteProveedor = QString());
    bool Buscar2(const QString& IDNumero);
    bool LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente = false);
    // Being const, it cannot fill the barcode fields, so the parts reach the caller through
    // Descompuesto alone. GS1 dates carry a two-digit year, so the century depends on a reference
    // date. That is HoyGS1 below, which is static: setting it affects every article object until
    // it is made invalid again.
    void GS1Descomponer(const QString& CodigoGS1, RutinasGenerales::TablaGS1& Descompuesto) const;
    QString GS1ValorDato(const QString& CodigoGS1, const QString& Dato) const;
    // The date GS1 dates are read against; invalid = today.
    static QDate HoyGS1;

    // Rows for the external system of some installations (KAND, VESO).
    bool KandrixGrabar(const QString& Opcion);

protected:
    // The flag lets the hook tell a save that ran a statement from one that did not, so follow-up
    // work can depend on it.
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloLeer() const override { return QStringLiteral("Leyendo Artículo"); }
    // Clears the parts left by an earlier barcode, which would otherwise seem to belong to the row
    // just read. A look-up that fills them must therefore do so after the row is loaded, or this
    // hook wipes them.
    void DespuesDeLeerFila() override { LimpiaBarras(); }

private:
    // The column and the box title are parameters, so one body can serve both the minimum and the
    // maximum.
    double StockDeposito(const QString& Deposito, const char* columna, const QString& titulo);
    void LimpiaBarras();
    // The first NUMERO a statement gives, trimmed; false without rows.
    bool PrimerNumero(const QString& sentencia, const QString& titulo, const char* columna, QString& numero);

    // The texts start empty by themselves, but the two doubles need their explicit 0, or a getter
    // called before any look-up would return an indeterminate value.
    QString barrasDesp_, barrasPart_, barrasTalle_, barrasPres_;
    double barrasCant_ = 0;
    double barrasFvto_ = 0;
};
