/*
 * Describes one customer voucher as a record whose columns come from a single X list, which the
 * class body hands to RIVI_COLUMNAS. Control takes two paths. Reading, checking and saving go
 * through the inherited engine, which calls the protected overrides for hooks and message texts.
 * The Actualiza methods and Anular are instead called with the new values for a voucher already
 * stored. Most methods name the voucher by customer, internal number and code, but
 * LeerPorClienteReal and ActualizaEstadoFisco use real customer, printed number, code and issue
 * date.
 */
#pragma once
// Customer current-account voucher, table CTACLICOMP: key, dates, amounts by
// tax kind in local and foreign currency, rates, the customer data copied at
// issue, links to orders, delivery notes and other vouchers, export data,
// cancellation data and the answers of the tax authorities' services.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default).
#define CLSCTACLICOMP_COLUMNAS(X) \
    X(CLIENTE, Texto, Cliente, "")                   \
    X(NROINTERNO, Texto, NROINTERNO, "")             \
    X(CODIGO, Texto, CODIGO, "")                     \
    X(LETRA, Texto, LETRA, "A")                      \
    X(NROREAL, Texto, NROREAL, "")                   \
    X(CONDCOMPRA, Texto, CONDCOMPRA, "")             \
    X(MONEDAIMP, Texto, MONEDAIMP, "L")              \
    X(MONEDAORIG, Texto, MONEDAORIG, "L")            \
    X(FECEMISION, Fecha, FecEmision, 0.0)            \
    X(FECVENC, Fecha, FECVENC, 0.0)                  \
    X(FECENTREGA, Fecha, FecEntrega, 0.0)            \
    X(FECLIQCOM, Fecha, FECLIQCOM, 0.0)              \
    X(VENDEDOR, Texto, Vendedor, "")                 \
    X(IMPUTACION, Texto, IMPUTACION, "")             \
    X(CCOSTOS, Texto, CCOSTOS, "")                   \
    X(ANEGOCIO, Texto, ANEGOCIO, "")                 \
    X(REFERENCIA, Texto, REFERENCIA, "")             \
    X(COMENTARIO, Texto, COMENTARIO, "")             \
    X(SIGNO, Entero, SIGNO, 1)                       \
    X(SIGNOSALDO, Entero, SIGNOSALDO, 1)             \
    X(TOTALML, Doble, TOTALML, 0)                    \
    X(GRAVT1ML, Doble, GRAVT1ML, 0)                  \
    X(NOGRAVT1ML, Doble, NOGRAVT1ML, 0)              \
    X(EXENTOML, Doble, EXENTOML, 0)                  \
    X(IVAT1ML, Doble, IVAT1ML, 0)                    \
    X(IVANOIT1ML, Doble, IVANOIT1ML, 0)              \
    X(COMISIONML, Doble, COMISIONML, 0)              \
    X(PERCIBML, Doble, PERCIBML, 0)                  \
    X(PERCIVAML, Doble, PERCIVAML, 0)                \
    X(IMPINTML, Doble, IMPINTML, 0)                  \
    X(RECFINML, Doble, RECFINML, 0)                  \
    X(BONIFICML, Doble, BONIFICML, 0)                \
    X(DESCARTML, Doble, DESCARTML, 0)                \
    X(FILLERX1L, Doble, FILLERX1L, 0)                \
    X(FILLERX2L, Doble, FILLERX2L, 0)                \
    X(TOTALME, Doble, TOTALME, 0)                    \
    X(GRAVT1ME, Doble, GRAVT1ME, 0)                  \
    X(NOGRAVT1ME, Doble, NOGRAVT1ME, 0)              \
    X(EXENTOME, Doble, EXENTOME, 0)                  \
    X(IVAT1ME, Doble, IVAT1ME, 0)                    \
    X(IVANOIT1ME, Doble, IVANOIT1ME, 0)              \
    X(COMISIONME, Doble, COMISIONME, 0)              \
    X(PERCIBME, Doble, PERCIBME, 0)                  \
    X(PERCIVAME, Doble, PERCIVAME, 0)                \
    X(IMPINTME, Doble, IMPINTME, 0)                  \
    X(RECFINME, Doble, RECFINME, 0)                  \
    X(BONIFICME, Doble, BONIFICME, 0)                \
    X(DESCARTME, Doble, DESCARTME, 0)                \
    X(FILLERX1E, Doble, FILLERX1E, 0)                \
    X(FILLERX2E, Doble, FILLERX2E, 0)                \
    X(COTIZACION, Doble, Cotizacion, 0)              \
    X(COTIZACIONFCE, Doble, CotizacionFCE, 0)        \
    X(RAZSOCIAL, Texto, RAZSOCIAL, "")               \
    X(CODIGOCUIT, Texto, CODIGOCUIT, "")             \
    X(CUIT, Texto, CUIT, "")                         \
    X(INGBRT, Texto, INGBRT, "")                     \
    X(USOINTERNO, Texto, USOINTERNO, "")             \
    X(FECALTA, Fecha, FECALTA, 0.0)                  \
    X(USUARIO, Texto, USUARIO, "")                   \
    X(FECMOD, Fecha, FECMOD, 0.0)                    \
    X(USRMOD, Texto, USRMOD, "")                     \
    X(HASTAFAC, Texto, HASTAFAC, "")                 \
    X(NROREALCLI, Texto, NROREALCLI, "")             \
    X(FECTRANS, Fecha, FECTRANS, 0.0)                \
    X(OPERACION, Texto, Operacion, "")               \
    X(IMPUESTO, Texto, IMPUESTO, "")                 \
    X(PEDIDO, Texto, Pedido, "")                     \
    X(PEDIDOCLTE, Texto, PEDIDOCLTE, "")             \
    X(REMITO, Texto, Remito, "")                     \
    X(REMITOREAL, Texto, RemitoREAL, "")             \
    X(FACTURA, Texto, FACTURA, "")                   \
    X(CODFACTURA, Texto, CODFACTURA, "")             \
    X(CUOTA, Texto, Cuota, "")                       \
    X(ESTADOFCE, Texto, EstadoFCE, "")               \
    X(OPCIONFCE, Texto, OpcionFCE, "")               \
    X(FECANULACION, Fecha, FECANULACION, 0.0)        \
    X(USRANULACION, Texto, USRANULACION, "")         \
    X(FISCAL, Texto, FISCAL, "N")                    \
    X(TRANSPORTEML, Doble, TRANSPORTEML, 0)          \
    X(CONCEPTO, Texto, Concepto, "")                 \
    X(TIPOFACTURACION, Texto, TIPOFACTURACION, "")   \
    X(CAI, Texto, Cai, "")                           \
    X(VTOCAI, Fecha, VTOCAI, 0.0)                    \
    X(ESTADOFISCO, Texto, EstadoFisco, "")           \
    X(ITEMSERVICIO, Texto, ITEMSERVICIO, "")         \
    X(PROVINCIA, Texto, PROVINCIA, "CF")             \
    X(TIPOEXPORTACION, Texto, TIPOEXPORTACION, "")   \
    X(DESPACHO, Texto, Despacho, "")                 \
    X(INCOTERMS, Texto, INCOTERMS, "")               \
    X(VIAEXPORTACION, Texto, VIAEXPORTACION, "")     \
    X(MANIFIESTO, Texto, Manifiesto, "")             \
    X(EXPORTADOR, Texto, EXPORTADOR, "")             \
    X(AGENTETRANSPORTE, Texto, AgenteTransporte, "") \
    X(BARCAZA, Texto, Barcaza, "")                   \
    X(INSTRUCCIONESPAGO, Texto, INSTRUCCIONESPAGO, "") \
    X(PAISDESTINO, Texto, PAISDESTINO, "")           \
    X(MOTANULACION, Texto, MOTANULACION, "")         \
    X(CODANULACION, Texto, CODANULACION, "")         \
    X(NROANULADO, Texto, NROANULADO, "")             \
    X(CODANULADO, Texto, CODANULADO, "")             \
    X(CDC, Texto, CDC, "")                           \
    X(MOTEMISION, Texto, MOTEMISION, "")             \
    X(PERIODODESDE, FechaPos, PeriodoDesde, 0.0)     \
    X(PERIODOHASTA, FechaPos, PeriodoHasta, 0.0)     \
    X(NROASOCIADO, Texto, NROASOCIADO, "")           \
    X(CODASOCIADO, Texto, CODASOCIADO, "")           \
    X(XFILLER, Texto, XFILLER, "")                   \
    X(CONTROL, Texto, Control, "")

// Not every column defaults to blank or zero: LETRA is "A", both currencies are "L", SIGNO and
// SIGNOSALDO are 1, FISCAL is "N" and PROVINCIA is "CF". Tax amounts come in pairs, such as
// TOTALML with TOTALME or FILLERX1L with FILLERX1E, so a change to one usually concerns the other.
// TRANSPORTEML has no such partner.
class ClsCtaclicomp : public Registros::RegistroEntidad {
public:
    // The first item of each entry is the column name for SQL and the third is the property name
    // for C++. They can differ in letter case, which C++ does not forgive: column CLIENTE is
    // property Cliente, and REMITOREAL is RemitoREAL. Dates default to 0.0 because they are held
    // as numbers. PERIODODESDE and PERIODOHASTA have the kind FechaPos where the other dates have
    // Fecha, so keep that difference when editing the list.
    RIVI_COLUMNAS(CLSCTACLICOMP_COLUMNAS)

    ClsCtaclicomp();
    // Static and returned by const reference, so the table's description can be read without a
    // record object and callers cannot alter it.
    static const Registros::Definicion& Definicion();

    // The extra clause comes after the message flag, so a caller who gives a clause must give the
    // flag too. A string literal put in the fourth place would convert to bool and still compile,
    // leaving the clause empty.
    bool Leer(const QString& IDCliente = QString(), const QString& IDNrointerno = QString(),
              const QString& IDCodigo = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // By real customer, printed number, code and issue date.
    bool LeerPorClienteReal(const QString& IDClienteReal = QString(), const QString& IDNroReal = QString(),
                            const QString& IDCodigo = QString(), double IDFecemision = 0,
                            bool MensajeInexistente = false, const QString& poClausula = QString());
    // The flag works the other way round from the one in Leer: here it concerns the voucher that
    // is found, the case a caller checks before adding a new one, not the voucher that is missing.
    bool Existe(const QString& IDCliente = QString(), const QString& IDNrointerno = QString(),
                const QString& IDCodigo = QString(), bool MensajeExistente = false);
    // Rate, withholding and perception rows first, then the voucher.
    bool Eliminar(const QString& IDCliente = QString(), const QString& IDNrointerno = QString(),
                  const QString& IDCodigo = QString());

    // Operations on a stored voucher, by direct statements.
    bool ActualizaNroreal(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                          const QString& IDNuevoInterno, const QString& IDNuevoReal, const QString& IDComentario);
    // Unlike Eliminar, no argument has a default, so the caller has to name the voucher and give
    // both a code and a reason. The record has its own columns for such data, CODANULACION and
    // MOTANULACION, beside FECANULACION and USRANULACION.
    bool Anular(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                const QString& CodigoAnula, const QString& MotivoAnula);
    // RegistrosAfectados is a reference that is not const, so the caller must pass a qint32
    // variable of its own and a literal will not compile. It carries a row count apart from the
    // bool result: a statement can run without error and still match no row, so check both when
    // the change matters.
    bool ActualizaEstado(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                         const QString& NuevoEstado, const QString& NuevaOpcionTransferencia, double UltimaCotizacion,
                         qint32& RegistrosAfectados);
    // Takes the transfer option alone, for callers that have no new state or rate to give;
    // ActualizaEstado takes the three together.
    bool ActualizaOpcionTransferencia(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                                      const QString& NuevaOpcion);
    // The key here is the one of LeerPorClienteReal, with the issue date as a number. The first
    // three arguments are all QString, so an internal number passed where the printed one belongs
    // compiles without complaint and names a different voucher.
    bool ActualizaEstadoFisco(const QString& IDClienteReal, const QString& IDNroReal, const QString& IDCodigo,
                              double IDFecemision, const QString& NuevoEstado);
    bool ActualizaCtaComitente(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                               const QString& CuentaComitente);
    // The CONTROL column is absent from the table in some countries, and a statement that names an
    // absent column fails in the database. PaisConControl answers whether the connection's country
    // has it.
    bool ActualizaControl(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                          const QString& IDControl);
    // Takes no key arguments, unlike the updates above, so what it works on can only come from
    // this object's own state. The record has to be read or filled before the call.
    bool ActualizaAsientoGenerado();

    // CONTROL is a column only of the countries "B" and "U".
    static bool PaisConControl(const clsConexion& con);

protected:
    // Both hooks are non-const, so they can still complete or change the record's fields before
    // the engine writes them. A rule that must hold for new and changed vouchers alike has to be
    // reached from both.
    void AntesDeInsertar() override;
    void AntesDeActualizar() override;
    // These two only build wording. They receive the key values as a list and return the text, and
    // being const they cannot change the record while a message is prepared.
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloClausula() const override { return QStringLiteral("Comprobante"); }

private:
    void CompletaRemito();
    // Gives the three-part key as condition text, so that statements on one voucher need not each
    // spell it out. The comparison text defaults to "=" and a caller may pass another one through
    // igual. It only returns a string and runs nothing.
    QString CondicionVoucher(const QString& cliente, const QString& interno, const QString& codigo,
                             const QString& igual = QStringLiteral("=")) const;
    // A voucher named by blank key values cannot be found: the not-found box
    // under the title and false.
    bool ClaveUsable(const QStringList& valores, const QString& titulo);
};
