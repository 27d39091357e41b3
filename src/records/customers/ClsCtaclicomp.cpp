/*
 * Keeps the voucher rows of CTACLICOMP and carries changes made to a voucher into the tables that
 * repeat its number or state. Reading and checking by key go through the shared engine, driven by
 * a Definicion built once, while the insert and update hooks fill in values the caller left blank.
 * The remaining methods send narrow UPDATE or DELETE statements straight to the database. They
 * work on the key they are given, or on the object's own, and do not refresh the object's
 * properties, so a caller that needs the new values has to read the row again.
 */
#include "records/customers/ClsCtaclicomp.h"

#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace Registros;

namespace {

// The order in which differences between two states of a voucher are listed, which is not the
// column order. CreaDefinicion looks each entry up by name, so a renamed column has to be renamed
// here too.
const char* const kOrdenDiferencias[] = {
    "CLIENTE", "NROINTERNO", "CODIGO", "LETRA", "NROREAL", "CONDCOMPRA", "MONEDAIMP", "MONEDAORIG", "FECEMISION",
    "FECVENC", "FECENTREGA", "FECLIQCOM", "VENDEDOR", "IMPUTACION", "CCOSTOS", "ANEGOCIO", "REFERENCIA", "COMENTARIO",
    "SIGNO", "SIGNOSALDO", "TOTALML", "GRAVT1ML", "NOGRAVT1ML", "EXENTOML", "IVAT1ML", "IVANOIT1ML", "COMISIONML",
    "PERCIBML", "PERCIVAML", "IMPINTML", "RECFINML", "BONIFICML", "DESCARTML", "FILLERX1L", "FILLERX2L", "TOTALME",
    "GRAVT1ME", "NOGRAVT1ME", "EXENTOME", "IVAT1ME", "IVANOIT1ME", "COMISIONME", "PERCIBME", "PERCIVAME", "IMPINTME",
    "RECFINME", "BONIFICME", "DESCARTME", "FILLERX1E", "FILLERX2E", "COTIZACION", "RAZSOCIAL", "CUIT", "INGBRT",
    "USOINTERNO", "FECALTA", "USUARIO", "FECMOD", "USRMOD", "HASTAFAC", "NROREALCLI", "FECTRANS", "OPERACION",
    "IMPUESTO", "PEDIDO", "PEDIDOCLTE", "REMITO", "FACTURA", "CODFACTURA", "CUOTA", "ESTADOFCE", "OPCIONFCE",
    "FECANULACION", "USRANULACION", "FISCAL", "TRANSPORTEML", "CONCEPTO", "TIPOFACTURACION", "CAI", "VTOCAI",
    "ESTADOFISCO", "XFILLER", "CONTROL", "TIPOEXPORTACION", "DESPACHO", "INCOTERMS", "VIAEXPORTACION", "MANIFIESTO",
    "EXPORTADOR", "AGENTETRANSPORTE", "BARCAZA", "INSTRUCCIONESPAGO", "PAISDESTINO", "PERIODODESDE", "PERIODOHASTA"};

Definicion CreaDefinicion()
{
    using C = ClsCtaclicomp;
    Definicion d(QStringLiteral("CTACLICOMP"), QStringLiteral("Comprobante"), RIVI_DEFCOLUMNAS(CLSCTACLICOMP_COLUMNAS));
    // Leer, Existe and Eliminar pass their key values in this order, and CondicionClave receives
    // them in it as well.
    d.clave = {C::cCLIENTE, C::cNROINTERNO, C::cCODIGO};
    d.sellos = FormaSellos::Objeto;
    d.sellosModificacion = true;
    d.Columna(C::cFECALTA).banderas |= ConHora;
    d.Columna(C::cUSRANULACION).banderas |= SinComparar;
    for (int c : {C::cCOMENTARIO, C::cCONCEPTO, C::cTIPOFACTURACION}) d.Columna(c).banderas |= SoloRecortaDerecha;
    // a column only of the databases of the countries that carry it: the
    // update writes it only there too, where the column exists
    d.Columna(C::cCONTROL).condicion = &C::PaisConControl;
    // Builds the update order. It starts at LETRA, so columns declared before that one are left
    // out of it. XFILLER and CONTROL are skipped at their own place and put in right after
    // ESTADOFISCO, which keeps each of them in the list exactly once.
    for (int i = C::cLETRA; i < C::cCantidad; ++i) {
        if (i == C::cXFILLER || i == C::cCONTROL) continue;
        d.ordenActualizacion.push_back(i);
        if (i == C::cESTADOFISCO) {
            d.ordenActualizacion.push_back(C::cXFILLER);
            d.ordenActualizacion.push_back(C::cCONTROL);
        }
    }
    for (const char* n : kOrdenDiferencias) d.ordenDiferencias.push_back(d.Indice(QLatin1String(n)));
    return d.Preparar();
}

const QString kTituloLeer = QStringLiteral("Leyendo Comprobante");

} // namespace

const Definicion& ClsCtaclicomp::Definicion()
{
    // A local static is built at the first call and then shared, so the reference handed to each
    // object's constructor stays valid for the life of the program.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtaclicomp::ClsCtaclicomp() : RegistroEntidad(Definicion()) {}

// The one test for whether a database has the CONTROL column. The column definition uses it as its
// condition and ActualizaControl asks it before writing, so a new country is added here alone.
bool ClsCtaclicomp::PaisConControl(const clsConexion& con)
{
    return con.PAIS() == QLatin1String("B") || con.PAIS() == QLatin1String("U");
}

QString ClsCtaclicomp::TextoInexistente(const QStringList& claves) const
{
    return QStringLiteral("Comprobante ") + claves.join(QLatin1Char(' ')) + QStringLiteral(" Inexistente.");
}

QString ClsCtaclicomp::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Comprobante ") + claves.join(QLatin1Char(' ')) + QStringLiteral(" Existente.");
}

bool ClsCtaclicomp::Leer(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                         bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDCliente, IDNrointerno, IDCodigo}, MensajeInexistente, poClausula);
}

// Finds a voucher by the numbers printed for the customer instead of by the table key. Each blank
// argument, and a date of 0, is replaced by the object's own property, so the object can be filled
// first and the method called without values. A statement in poClausula replaces the whole search.
bool ClsCtaclicomp::LeerPorClienteReal(const QString& IDClienteReal, const QString& IDNroReal, const QString& IDCodigo,
                                       double IDFecemision, bool MensajeInexistente, const QString& poClausula)
{
    QString s = poClausula;
    QStringList valores;
    if (Vb::Trim(s).isEmpty()) {
        valores << (Vb::Trim(IDClienteReal).isEmpty() ? NROREALCLI() : IDClienteReal)
                << (Vb::Trim(IDNroReal).isEmpty() ? NROREAL() : IDNroReal)
                << (Vb::Trim(IDCodigo).isEmpty() ? CODIGO() : IDCodigo);
        const double fecha = IDFecemision == 0 ? FecEmision() : IDFecemision;
        s = QStringLiteral("SELECT * FROM CTACLICOMP WHERE NROREALCLI = ") + Comillas(valores[0]) +
            QStringLiteral(" AND NROREAL = ") + Comillas(valores[1]) + QStringLiteral(" AND CODIGO = ") +
            Comillas(valores[2]) + QStringLiteral(" AND FECEMISION = ") + LiteralFecha(fecha);
    }
    // When the caller supplied the statement, valores is still empty and the message for a missing
    // row names no key.
    return LeerSentencia(s, kTituloLeer, MensajeInexistente, TextoInexistente(valores));
}

bool ClsCtaclicomp::Existe(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                           bool MensajeExistente)
{
    return ExisteClave({IDCliente, IDNrointerno, IDCodigo}, MensajeExistente);
}

bool ClsCtaclicomp::Eliminar(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo)
{
    // Blank arguments are taken from the object. The completeness check must come before any
    // DELETE is built, since the condition rests on all three key parts.
    const QStringList k = ResolverClaves({IDCliente, IDNrointerno, IDCodigo});
    if (!ClaveCompleta(k, QStringLiteral("Eliminando Comprobante"))) return false;
    const QString donde = CondicionClave(k);
    const QString b = BorraDe();
    // One condition serves the four tables because they share the key columns. The voucher row
    // goes last, after the taxes, withholdings and perceptions that hang from it. Rows in CTACLI
    // are not touched here.
    return EjecutarEnOrden({
        {b + QStringLiteral(" CTACLITASAS") + donde, QStringLiteral("Eliminando Tasas del Comprobante")},
        {b + QStringLiteral(" CTACLIRETEN") + donde, QStringLiteral("Eliminando Retenciones")},
        {b + QStringLiteral(" CTACLIPERCEP") + donde, QStringLiteral("Eliminando Percepciones")},
        {b + QStringLiteral(" CTACLICOMP") + donde, QStringLiteral("Eliminando Comprobante")},
    });
}

// Copies whichever of the two delivery note numbers is filled into the one that is blank. With
// Remito 123 and RemitoREAL blank, the first line sets RemitoREAL to 123 and the second then finds
// nothing to do. Two different filled numbers are both kept, and two empty ones stay empty.
void ClsCtaclicomp::CompletaRemito()
{
    if (Vb::Trim(RemitoREAL()).isEmpty() && !Remito().isEmpty()) RemitoREAL(Remito());
    if (Vb::Trim(Remito()).isEmpty() && !RemitoREAL().isEmpty()) Remito(RemitoREAL());
}

void ClsCtaclicomp::AntesDeInsertar()
{
    // These two invoicing kinds need a service period. The start is settled first because the end
    // falls back on it: with neither given, both become the issue date, and with just a start
    // given, the period is that single day.
    if (TIPOFACTURACION() == QLatin1String("2") || TIPOFACTURACION() == QLatin1String("3")) {
        if (PeriodoDesde() == 0) PeriodoDesde(FecEmision());
        if (PeriodoHasta() == 0) PeriodoHasta(PeriodoDesde());
    }
    if (Vb::Trim(NROREALCLI()).isEmpty()) NROREALCLI(Cliente());
    // NROREAL has to be filled before HASTAFAC, which is cut from it. With NROINTERNO 000100012345
    // and the other two blank, NROREAL becomes 000100012345 and HASTAFAC its last eight
    // characters, 00012345.
    if (Vb::Trim(NROREAL()).isEmpty()) NROREAL(NROINTERNO());
    if (Vb::Trim(HASTAFAC()).isEmpty()) HASTAFAC(Vb::Right(NROREAL(), 8));
    CompletaRemito();
}

// An update completes the delivery note pair and nothing else; the period and number fallbacks
// apply at insert time, so a value blanked later stays blank.
void ClsCtaclicomp::AntesDeActualizar() { CompletaRemito(); }

// ---------------------------------------------------------------- operations

QString ClsCtaclicomp::CondicionVoucher(const QString& cliente, const QString& interno, const QString& codigo,
                                        const QString& igual) const
{
    // Starts with a blank and WHERE, so it can be joined directly to a statement, and further AND
    // conditions can follow. The igual text changes the spacing around the equals sign, not the
    // rows matched.
    return QStringLiteral(" WHERE CLIENTE") + igual + Comillas(cliente) + QStringLiteral(" AND NROINTERNO") + igual +
           Comillas(interno) + QStringLiteral(" AND CODIGO") + igual + Comillas(codigo);
}

bool ClsCtaclicomp::ClaveUsable(const QStringList& valores, const QString& titulo)
{
    // Tests the values as they come, without falling back on the object. Methods that call it with
    // their raw arguments therefore need the full key from the caller, while Anular resolves its
    // key first.
    return ClaveCompleta(valores, titulo);
}

// Renumbers a voucher, sets its CONCEPTO text, or does both. The new real number is written
// together with a new internal one; if the internal number stays the same, only the text is
// updated. The voucher row goes first, then its detail tables, then the current account.
bool ClsCtaclicomp::ActualizaNroreal(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                                     const QString& IDNuevoInterno, const QString& IDNuevoReal,
                                     const QString& IDComentario)
{
    const QString error = QStringLiteral("Actualizando Numero Real/Interno");
    const bool comentario = !Vb::Trim(IDComentario).isEmpty();
    const bool cambiaInterno = IDNuevoInterno != IDNrointerno;
    // With neither a new number nor a text, the SET list would be empty, so this return also
    // guarantees that the chop below has a trailing comma to remove.
    if (!cambiaInterno && !comentario) return true;
    if (!ClaveUsable({IDCliente, IDNrointerno, IDCodigo}, error)) return false;
    if (cambiaInterno && !ClaveUsable({IDNuevoInterno}, error)) return false;
    QString set;
    if (comentario) set += QStringLiteral("CONCEPTO=") + Comillas(IDComentario) + QLatin1Char(',');
    if (cambiaInterno)
        set += QStringLiteral("NROINTERNO=") + Comillas(IDNuevoInterno) + QStringLiteral(",NROREAL=") +
               Comillas(IDNuevoReal) + QStringLiteral(",HASTAFAC=") + Comillas(Vb::Right(IDNuevoReal, 8)) +
               QLatin1Char(',');
    set.chop(1);
    // Built from the old number. It still finds the detail rows after the voucher row has been
    // renumbered, because those tables keep the old number until their own update runs.
    const QString donde = CondicionVoucher(IDCliente, IDNrointerno, IDCodigo);
    if (!EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET ") + set + donde,
                           QStringLiteral("Actualizando Numero Real del Comprobante"), nullptr, error))
        return false;
    if (!cambiaInterno) return true;
    const QString nuevo = QStringLiteral("NROINTERNO=") + Comillas(IDNuevoInterno);
    const QString cc = QStringLiteral("Actualizando Numero Real en Cuenta Corriente");
    // Selects the rows under the old head. The head row is the one among them whose APLICADO is
    // all zeros, as many as the old number has characters, and whose CODAPLICAD is the voucher's
    // code: for number 00000012 that is 00000000.
    const QString cabeza = QStringLiteral(" WHERE CLIENTE=") + Comillas(IDCliente) + QStringLiteral(" AND CABEZA=") +
                           Comillas(IDNrointerno) + QStringLiteral(" AND CODCABEZA=") + Comillas(IDCodigo);
    // Rows of other vouchers under the renumbered head keep the numbers of
    // the voucher they stand for: only the head row takes the new ones.
    const QString filaCabeza = cabeza + QStringLiteral(" AND APLICADO=") +
                               Comillas(QString(IDNrointerno.size(), QLatin1Char('0'))) +
                               QStringLiteral(" AND CODAPLICAD=") + Comillas(IDCodigo);
    // The order of the CTACLI updates matters. The head row is found through the old CABEZA, so it
    // must be changed before the general CABEZA update moves the rest. Going from 00000012 to
    // 00000015, the head row gets the new NROINTERNO, NROREAL and CABEZA; then the rows still
    // under 00000012 move to head 00000015; last, rows where this voucher was applied to another
    // head get the new APLICADO and numbers. The chain stops at the first update that fails.
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLITASAS SET ") + nuevo + donde,
                             QStringLiteral("Actualizando Numero Interno de las Tasas"), nullptr, error) &&
           EjecutarEscritura(QStringLiteral("UPDATE CTACLIPERCEP SET ") + nuevo + donde,
                             QStringLiteral("Actualizando Numero Interno de las Percepciones"), nullptr, error) &&
           EjecutarEscritura(QStringLiteral("UPDATE CTACLIRETEN SET ") + nuevo + donde,
                             QStringLiteral("Actualizando Numero Interno de las Retenciones"), nullptr, error) &&
           EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET ") + nuevo + QStringLiteral(",NROREAL=") +
                                 Comillas(IDNuevoReal) + QStringLiteral(",CABEZA=") + Comillas(IDNuevoInterno) +
                                 filaCabeza,
                             cc, nullptr, error) &&
           EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET CABEZA=") + Comillas(IDNuevoInterno) + cabeza, cc,
                             nullptr, error) &&
           EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET ") + nuevo + QStringLiteral(",NROREAL=") +
                                 Comillas(IDNuevoReal) + QStringLiteral(",APLICADO=") + Comillas(IDNuevoInterno) +
                                 QStringLiteral(" WHERE CLIENTE=") + Comillas(IDCliente) +
                                 QStringLiteral(" AND APLICADO=") + Comillas(IDNrointerno) +
                                 QStringLiteral(" AND CODAPLICAD=") + Comillas(IDCodigo),
                             cc, nullptr, error);
}

// Voids the voucher without deleting it: the row keeps its amounts and receives the date, user,
// reason and code of the annulment. Both signs become 0, so an amount multiplied by its sign
// counts as nothing. Only CTACLICOMP is written; the rows in CTACLI are left to the caller.
bool ClsCtaclicomp::Anular(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                           const QString& CodigoAnula, const QString& MotivoAnula)
{
    const QString titulo = QStringLiteral("Anulando Comprobante");
    const QStringList k = ResolverClaves({IDCliente, IDNrointerno, IDCodigo});
    if (!ClaveUsable(k, titulo)) return false;
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET FECANULACION=") + FechaNow() +
                                 QStringLiteral(",USRANULACION=") + Comillas(Usuario()) +
                                 QStringLiteral(",MOTANULACION=") + Comillas(MotivoAnula) +
                                 QStringLiteral(",CODANULACION=") + Comillas(CodigoAnula) +
                                 QStringLiteral(",SIGNO=0,SIGNOSALDO=0") +
                                 CondicionVoucher(k[0], k[1], k[2], QStringLiteral(" = ")),
                             titulo);
}

// Writes the state, the transfer option or both to the voucher and to its current account rows.
// RegistrosAfectados is assigned only when both updates succeed, so after an early return it still
// holds what the caller put there.
bool ClsCtaclicomp::ActualizaEstado(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                                    const QString& NuevoEstado, const QString& NuevaOpcionTransferencia,
                                    double UltimaCotizacion, qint32& RegistrosAfectados)
{
    const QString error = QStringLiteral("Actualizando Estado y Transferencia en Comprobante de Crédito");
    const bool estado = !Vb::Trim(NuevoEstado).isEmpty();
    const bool opcion = !Vb::Trim(NuevaOpcionTransferencia).isEmpty();
    // A rate on its own does not cause a write; it goes along with a new state or option.
    if (!estado && !opcion) return true;
    if (!ClaveUsable({IDCliente, IDNrointerno, IDCodigo}, error)) return false;
    QStringList cambios;
    if (estado) cambios << QStringLiteral("ESTADOFCE=") + Comillas(NuevoEstado);
    if (opcion) cambios << QStringLiteral("OPCIONFCE=") + Comillas(NuevaOpcionTransferencia);
    // The rate is added to a copy of the list because it belongs to the voucher table alone. With
    // a new state, a blank option and a rate of 950.5, CTACLICOMP gets ESTADOFCE and COTIZACIONFCE
    // while CTACLI gets just ESTADOFCE.
    QStringList comprobante = cambios;
    if (UltimaCotizacion > 0) comprobante << QStringLiteral("COTIZACIONFCE=") + TextoNumero(UltimaCotizacion);
    if (!EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET ") + comprobante.join(QLatin1Char(',')) +
                               CondicionVoucher(IDCliente, IDNrointerno, IDCodigo),
                           QStringLiteral("Actualizando el Estado y Transferencia en Comprobantes"), nullptr, error))
        return false;
    // Counts the CTACLI rows, not the voucher row. The match is on the voucher's own number and
    // code whatever the head, so a voucher applied to several heads can give more than one.
    qint64 filas = 0;
    if (!EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET ") + cambios.join(QLatin1Char(',')) +
                               QStringLiteral(" WHERE CLIENTE=") + Comillas(IDCliente) +
                               QStringLiteral(" AND NROINTERNO=") + Comillas(IDNrointerno) +
                               QStringLiteral(" AND CODAPLICAD=") + Comillas(IDCodigo),
                           QStringLiteral("Actualizando el Estado y Transferencia en Cuenta Corriente"), &filas, error))
        return false;
    RegistrosAfectados = qint32(filas);
    return true;
}

bool ClsCtaclicomp::ActualizaOpcionTransferencia(const QString& IDCliente, const QString& IDNrointerno,
                                                 const QString& IDCodigo, const QString& NuevaOpcion)
{
    const QString titulo = QStringLiteral("Actualizando la opción de transferencia");
    if (Vb::Trim(NuevaOpcion).isEmpty()) return true;
    if (!ClaveUsable({IDCliente, IDNrointerno, IDCodigo}, titulo)) return false;
    const QString o = Comillas(NuevaOpcion);
    // Leaves rows that already hold the option alone. The NULL test is needed because in SQL a
    // comparison with NULL is not true, so a row never given an option would otherwise be passed
    // over.
    const QString distinta = QStringLiteral(" AND (OPCIONFCE<>") + o + QStringLiteral(" OR OPCIONFCE IS NULL)");
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET OPCIONFCE=") + o +
                                 CondicionVoucher(IDCliente, IDNrointerno, IDCodigo) + distinta,
                             titulo) &&
           EjecutarEscritura(QStringLiteral("UPDATE CTACLI SET OPCIONFCE=") + o + QStringLiteral(" WHERE CLIENTE=") +
                                 Comillas(IDCliente) + QStringLiteral(" AND NROINTERNO=") + Comillas(IDNrointerno) +
                                 QStringLiteral(" AND CODAPLICAD=") + Comillas(IDCodigo) + distinta,
                             titulo);
}

// Addresses the voucher by real customer, real number, code and issue date, the same four values
// LeerPorClienteReal searches by, but without taking missing ones from the object.
bool ClsCtaclicomp::ActualizaEstadoFisco(const QString& IDClienteReal, const QString& IDNroReal,
                                         const QString& IDCodigo, double IDFecemision, const QString& NuevoEstado)
{
    const QString error = QStringLiteral("Actualizando Estado Fiscal");
    if (Vb::Trim(NuevoEstado).isEmpty()) return true;
    // The key check works on texts, so the date takes part as a marker: F when it is above 0, and
    // an empty text, meaning a missing key part, otherwise.
    if (!ClaveUsable({IDClienteReal, IDNroReal, IDCodigo, IDFecemision > 0 ? QStringLiteral("F") : QString()}, error))
        return false;
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET ESTADOFISCO=") + Comillas(NuevoEstado) +
                                 QStringLiteral(" WHERE NROREALCLI=") + Comillas(IDClienteReal) +
                                 QStringLiteral(" AND NROREAL=") + Comillas(IDNroReal) + QStringLiteral(" AND CODIGO=") +
                                 Comillas(IDCodigo) + QStringLiteral(" AND FECEMISION=") + LiteralFecha(IDFecemision),
                             QStringLiteral("Actualizando el Estado Fiscal"), nullptr, error);
}

bool ClsCtaclicomp::ActualizaCtaComitente(const QString& IDCliente, const QString& IDNrointerno,
                                          const QString& IDCodigo, const QString& CuentaComitente)
{
    const QString titulo = QStringLiteral("Actualizando la Cuenta Comitente");
    // A blank account means there is nothing to change, so this method cannot be used to clear the
    // column.
    if (Vb::Trim(CuentaComitente).isEmpty()) return true;
    if (!ClaveUsable({IDCliente, IDNrointerno, IDCodigo}, titulo)) return false;
    const QString c = Comillas(CuentaComitente);
    // As with the transfer option, rows that already hold the account are skipped and NULL counts
    // as different. The account is kept in the voucher table alone, so no CTACLI update follows.
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET CTACOMITENTE=") + c +
                                 CondicionVoucher(IDCliente, IDNrointerno, IDCodigo) +
                                 QStringLiteral(" AND (CTACOMITENTE<>") + c + QStringLiteral(" OR CTACOMITENTE IS NULL)"),
                             titulo);
}

bool ClsCtaclicomp::ActualizaControl(const QString& IDCliente, const QString& IDNrointerno, const QString& IDCodigo,
                                     const QString& IDControl)
{
    const QString titulo = QStringLiteral("Actualizando Codigo de Control");
    // every country whose vouchers carry the code, as the insert writes it
    const auto con = ConexionActiva();
    // The connection is tested before it is dereferenced. Without one, or in a country without the
    // column, the method reports success and writes nothing, so callers need no country test of
    // their own. A blank IDControl is not filtered out and replaces the stored code.
    if (!con || !PaisConControl(*con)) return true;
    if (!ClaveUsable({IDCliente, IDNrointerno, IDCodigo}, titulo)) return false;
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET CONTROL=") + Comillas(IDControl) +
                                 CondicionVoucher(IDCliente, IDNrointerno, IDCodigo),
                             titulo);
}

// Marks the voucher held by the object as having its accounting entry. It takes no key, so the
// object must be loaded or filled first. Repeating the call writes the same value again.
bool ClsCtaclicomp::ActualizaAsientoGenerado()
{
    const QString titulo = QStringLiteral("Actualizando Asiento Generado");
    if (!ClaveUsable({Cliente(), NROINTERNO(), CODIGO()}, titulo)) return false;
    return EjecutarEscritura(QStringLiteral("UPDATE CTACLICOMP SET GENERADO='S'") +
                                 CondicionVoucher(Cliente(), NROINTERNO(), CODIGO()),
                             titulo);
}
