/*
 * Holds the column list of a voucher and the class built from it. A voucher is identified by
 * supplier, internal number and code. New or changed vouchers go through the properties and the
 * saving of the base class, which calls the two protected hooks; the public operations instead
 * take a key, or in one case the object's own, and update the saved row directly. Besides the
 * columns, the only state the class adds is the map of kinds, which fills up as vouchers are
 * inserted and lives as long as the object.
 */
#pragma once
// Supplier current-account voucher, table CTAPROCOMP: amounts by tax kind in
// local (ML) and foreign (ME) currency, rates, authorisation code, customs
// data, the state of an electronic credit invoice and annulment data.
// An insert also records the voucher's authorisation code in PROVCAIS.
#include "records/engine/RegistroEntidad.h"

#include <map>
#include <optional>

// The columns, in insert order: X(column, kind, property, default).
#define CLSCTAPROCOMP_COLUMNAS(X) \
    X(PROVEEDOR, Texto, Proveedor, "")                 \
    X(NROINTERNO, Texto, NROINTERNO, "")               \
    X(CODIGO, Texto, CODIGO, "")                       \
    X(LETRA, Texto, LETRA, "A")                        \
    X(NROREAL, Texto, NROREAL, "")                     \
    X(CONDCOMPRA, Texto, CONDCOMPRA, "")               \
    X(MONEDAIMP, Texto, MONEDAIMP, "L")                \
    X(MONEDAORIG, Texto, MONEDAORIG, "L")              \
    X(FECCONTAB, Fecha, FECCONTAB, 0.0)                \
    X(FECEMISION, Fecha, FecEmision, 0.0)              \
    X(HORAEMISION, Texto, HORAEMISION, "")             \
    X(FECVENC, Fecha, FECVENC, 0.0)                    \
    X(SIGNO, Entero, SIGNO, 1)                         \
    X(SIGNOSALDO, Entero, SIGNOSALDO, 1)               \
    X(TOTALML, Doble, TOTALML, 0)                      \
    X(GRAVT1ML, Doble, GRAVT1ML, 0)                    \
    X(NOGRAVT1ML, Doble, NOGRAVT1ML, 0)                \
    X(EXENTOML, Doble, EXENTOML, 0)                    \
    X(IVAT1ML, Doble, IVAT1ML, 0)                      \
    X(IVANOIT1ML, Doble, IVANOIT1ML, 0)                \
    X(GRAVGANML, Doble, GRAVGANML, 0)                  \
    X(PERCIBML, Doble, PERCIBML, 0)                    \
    X(PERCIVAML, Doble, PERCIVAML, 0)                  \
    X(IMPINTML, Doble, IMPINTML, 0)                    \
    X(RECFINML, Doble, RECFINML, 0)                    \
    X(BONIFICML, Doble, BONIFICML, 0)                  \
    X(DESCARTML, Doble, DESCARTML, 0)                  \
    X(FILLERX1L, Doble, FILLERX1L, 0)                  \
    X(FILLERX2L, Doble, FILLERX2L, 0)                  \
    X(PERCADUML, Doble, PERCADUML, 0)                  \
    X(TOTALME, Doble, TOTALME, 0)                      \
    X(GRAVT1ME, Doble, GRAVT1ME, 0)                    \
    X(NOGRAVT1ME, Doble, NOGRAVT1ME, 0)                \
    X(EXENTOME, Doble, EXENTOME, 0)                    \
    X(IVAT1ME, Doble, IVAT1ME, 0)                      \
    X(IVANOIT1ME, Doble, IVANOIT1ME, 0)                \
    X(GRAVGANME, Doble, GRAVGANME, 0)                  \
    X(PERCIBME, Doble, PERCIBME, 0)                    \
    X(PERCIVAME, Doble, PERCIVAME, 0)                  \
    X(IMPINTME, Doble, IMPINTME, 0)                    \
    X(RECFINME, Doble, RECFINME, 0)                    \
    X(BONIFICME, Doble, BONIFICME, 0)                  \
    X(DESCARTME, Doble, DESCARTME, 0)                  \
    X(FILLERX1E, Doble, FILLERX1E, 0)                  \
    X(FILLERX2E, Doble, FILLERX2E, 0)                  \
    X(PERCADUME, Doble, PERCADUME, 0)                  \
    X(RETSERVPOR, Simple, RETSERVPOR, 0)               \
    X(RETSERV, Doble, RETSERV, 0)                      \
    X(RETCONSPOR, Simple, RETCONSPOR, 0)               \
    X(RETCONS, Doble, RETCONS, 0)                      \
    X(RETCONSARQ, Doble, RETCONSARQ, 0)                \
    X(COTIZACION, Doble, Cotizacion, 0)                \
    X(COTIZACIONFCE, Doble, CotizacionFCE, 0)          \
    X(RAZSOCIAL, Texto, RAZSOCIAL, "")                 \
    X(CUIT, Texto, CUIT, "")                           \
    X(USOINTERNO, Texto, USOINTERNO, "")               \
    X(CODRETGAN, Texto, CODRETGAN, "")                 \
    X(FECALTA, Fecha, FECALTA, 0.0)                    \
    X(USUARIO, Texto, USUARIO, "")                     \
    X(FECMOD, Fecha, FECMOD, 0.0)                      \
    X(USRMOD, Texto, USRMOD, "")                       \
    X(FECTRANS, Fecha, FECTRANS, 0.0)                  \
    X(OPERACION, Texto, Operacion, "")                 \
    X(ORDENCPRA, Texto, ORDENCPRA, "")                 \
    X(REMITO, Texto, Remito, "")                       \
    X(FECSUB, Fecha, FECSUB, 0.0)                      \
    X(FECHAFC, Fecha, FechaFC, 0.0)                    \
    X(NRORECFC, Texto, NRORECFC, "")                   \
    X(LETRAFC, Texto, LETRAFC, "")                     \
    X(CAIFC, Texto, CAIFC, "")                         \
    X(REFERENCIA, Texto, REFERENCIA, "")               \
    X(COMENTARIO, Texto, COMENTARIO, "")               \
    X(FACTURA, Texto, FACTURA, "")                     \
    X(CODFACTURA, Texto, CODFACTURA, "")               \
    X(VTOCAI, Fecha, VTOCAI, 0.0)                      \
    X(ESTADOFCE, Texto, EstadoFCE, "")                 \
    X(OPCIONFCE, Texto, OpcionFCE, "")                 \
    X(ESTADOFISCO, Texto, EstadoFisco, "")             \
    X(FISCAL, Texto, FISCAL, "N")                      \
    X(HOJAS, Entero, Hojas, 1)                         \
    X(CAI, Texto, Cai, "")                             \
    X(CONCEPTO, Texto, Concepto, "")                   \
    X(FECANULACION, Fecha, FECANULACION, 0.0)          \
    X(USRANULACION, Texto, USRANULACION, "")           \
    X(MOTANULACION, Texto, MOTANULACION, "")           \
    X(CODANULACION, Texto, CODANULACION, "")           \
    X(DESPACHO, Texto, Despacho, "")                   \
    X(ORIGEN, Texto, Origen, "")                       \
    X(ADUANA, Texto, ADUANA, "")                       \
    X(FECHADESP, Fecha, FECHADESP, 0.0)                \
    X(ANIODESP, Texto, ANIODESP, "")                   \
    X(DESTINACION, Texto, DESTINACION, "")             \
    X(IMPADUANERA, Doble, IMPADUANERA, 0)              \
    X(MONEDAIMPORTACION, Texto, MONEDAIMPORTACION, "") \
    X(OPTRANSITORIA, Texto, OPTRANSITORIA, "")         \
    X(USRAUTORIZO, Texto, USRAUTORIZO, "")             \
    X(FECAUTORIZO, Fecha, FECAUTORIZO, 0.0)            \
    X(XFILLER, Texto, XFILLER, "")                     \
    X(RETLIMP, Doble, RETLIMP, 0)                      \
    X(RETLIMPPOR, Simple, RETLIMPPOR, 0)               \
    X(PERCVAML, Doble, PERCVAML, 0)                    \
    X(PERCVAME, Doble, PERCVAME, 0)                    \
    X(PERCOTRML, Doble, PERCOTRML, 0)                  \
    X(PERCOTRME, Doble, PERCOTRME, 0)                  \
    X(COTIZACIONT, Doble, Cotizaciont, 0)              \
    X(TOTALMT, Doble, TOTALMT, 0)                      \
    X(CLASIFICACION, Texto, Clasificacion, "")         \
    X(RECIBO, Texto, Recibo, "")                       \
    X(COBRADOR, Texto, Cobrador, "")                   \
    X(FECHAREC, Fecha, FECHAREC, 0.0)                  \
    X(RETENERIIBB, Texto, RETENERIIBB, "S")            \
    X(PROVINCIA, Texto, PROVINCIA, "")                 \
    X(ABSORCIONIVA, Doble, ABSORCIONIVA, 0)            \
    X(ABSORCIONRENTA, Doble, ABSORCIONRENTA, 0)        \
    X(ORDENIMPORT, Texto, ORDENIMPORT, "")             \
    X(FOLIO, Texto, FOLIO, "")                         \
    X(GASTOIMPORT, Texto, GASTOIMPORT, "")             \
    X(ACTGASTOIMPORT, Texto, ACTGASTOIMPORT, "N")      \
    X(CDC, Texto, CDC, "")                             \
    X(MOTEMISION, Texto, MOTEMISION, "")               \
    X(NROASOCIADO, Texto, NROASOCIADO, "")             \
    X(CODASOCIADO, Texto, CODASOCIADO, "")             \
    X(NROORDEN, Texto, NROORDEN, "")                   \
    X(FECDEVENG, Fecha, FECDEVENG, 0.0)

// The defaults in the list steer the save of a voucher whose fields were not set. SIGNOSALDO 1
// keeps AntesDeInsertar away from FECSUB, and FISCAL "N" makes GrabaProvCais use VTOCAI as the
// expiry instead of the end of the year.
class ClsCtaprocomp : public Registros::RegistroEntidad {
public:
    // A property is read by calling it without an argument and written by calling it with one, as
    // in FECSUB(FECCONTAB()). The enumerators take the column's name and not the property's:
    // cCONCEPTO stands beside Concepto(). They run from 0 in list order, and cCantidad ends a loop
    // over them.
    RIVI_COLUMNAS(CLSCTAPROCOMP_COLUMNAS)

    ClsCtaprocomp();
    // Returns the one description shared by all objects, as a const reference, so it cannot be
    // adjusted for a single object.
    static const Registros::Definicion& Definicion();

    // MensajeInexistente is off unless asked for. To use poClausula, the three keys and the flag
    // have to be written out before it.
    bool Leer(const QString& IDProveedor = QString(), const QString& IDNrointerno = QString(),
              const QString& IDCodigo = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // Reads a voucher by its received number and issue date.
    bool LeerPorNroReal(const QString& IDProveedor = QString(), const QString& IDNroReal = QString(),
                        const QString& IDCodigo = QString(), double IDFecemision = 0,
                        bool MensajeInexistente = false, const QString& poClausula = QString());
    // Its flag concerns the opposite case to that of Leer: a voucher that is found, as when a new
    // number must still be free.
    bool Existe(const QString& IDProveedor = QString(), const QString& IDNrointerno = QString(),
                const QString& IDCodigo = QString(), bool MensajeExistente = false);
    // Deletes the rate, imputation and perception rows, then the voucher.
    bool Eliminar(const QString& IDProveedor = QString(), const QString& IDNrointerno = QString(),
                  const QString& IDCodigo = QString());

    // Operations on a saved voucher; none reads the row or changes the object.
    bool Anular(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                const QString& CodigoAnula, const QString& MotivoAnula);
    // None of the key parts has a default here, so they must be passed even for the voucher the
    // object currently holds. Cotizacion is stored as the rate of the electronic credit invoice,
    // apart from the voucher's own rate.
    bool Aceptar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                 double Cotizacion);
    // The code keeps a column of its own, but MotivoRechazo and Justificacion are joined into one
    // text and cannot be read back separately.
    bool Rechazar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                  const QString& CodigoRechazo, const QString& MotivoRechazo, const QString& Justificacion);
    // EVENTO is written to ESTADOFCE on every call, even when empty, while an empty MOTIVO or
    // RESULTADO leaves the stored value in place.
    bool EventoReceptor(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                        const QString& EVENTO, const QString& MOTIVO, const QString& RESULTADO);
    // Changes the voucher and its current-account rows alike; a blank argument leaves its column
    // as it is in both. RegistrosAfectados receives the number of current-account rows, without
    // the voucher: three matching rows in CTAPRO give 3. Give it a starting value, as it is not
    // set when both arguments are blank or an update fails.
    bool ActualizaEstado(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                         const QString& NuevoEstado, const QString& NuevaOpcionTransferencia,
                         qint32& RegistrosAfectados);
    // Touches the voucher alone, because the column list of CTAPRO has no ESTADOFISCO.
    bool ActualizaEstadoFisco(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                              const QString& NuevoEstado);
    // Sets the mark to "S" for the voucher held by the object. The method has no argument for
    // taking the mark back.
    bool ActualizaAsientoGenerado();

protected:
    // Runs before the insert, so a field changed here is saved with the row itself and needs no
    // second statement.
    void AntesDeInsertar() override;
    // Opcion tells an insert, "I", from other saves, and corrioSentencia tells whether a statement
    // was run at all. Both must hold before the CAI is recorded.
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;

private:
    // Reads the object's fields and not the saved row, so it has to run while the object still
    // holds the voucher just inserted.
    bool GrabaProvCais();
    // igual is the text placed between column and value. Callers pass "=" with or without blanks
    // around it, which alters the look of the statement and not its meaning.
    QString Donde(const QStringList& claves, const QString& igual) const;

    // The voucher code's kind for the authorisation codes, read once per code
    // and object: a batch saves many vouchers of few codes.
    std::map<QString, std::optional<QString>> tipoCaiPorCodigo_;
};
