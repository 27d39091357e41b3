/*
 * Reads, saves, annuls and deletes supplier vouchers in CTAPROCOMP and keeps related tables in
 * step with them. CreaDefinicion describes the table once, and the base class reads and saves from
 * that description, with AntesDeInsertar and DespuesDeGrabar as hooks around a save. After an
 * insert, GrabaProvCais carries the voucher's CAI and its expiry to PROVCAIS. Operations on a
 * saved voucher, such as Aceptar or ActualizaEstado, build their own UPDATE from a key and leave
 * the object's fields as they were, so a caller that goes on using the object has to read it
 * again.
 */
#include "records/suppliers/ClsCtaprocomp.h"

#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QDate>

using namespace Registros;

namespace {

// Columns are addressed by their enumerators and not by number, so inserting a column in the list
// does not shift any setting made here.
Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("CTAPROCOMP"), QStringLiteral("Comprobante"),
                 RIVI_DEFCOLUMNAS(CLSCTAPROCOMP_COLUMNAS));
    // This order, supplier, internal number, code, is the one that the key lists passed around in
    // this class follow.
    d.clave = {ClsCtaprocomp::cPROVEEDOR, ClsCtaprocomp::cNROINTERNO, ClsCtaprocomp::cCODIGO};
    d.sellos = FormaSellos::Objeto;
    d.sellosModificacion = true;
    // Flags are added with |= so that those a column already carries stay set.
    d.columnas[ClsCtaprocomp::cFECALTA].banderas |= ConHora;
    d.columnas[ClsCtaprocomp::cFECDEVENG].banderas |= SinInsertar | SinComparar;
    // written only by the insert and by the annulment
    d.columnas[ClsCtaprocomp::cUSRANULACION].banderas |= SinComparar;
    d.columnas[ClsCtaprocomp::cCOMENTARIO].banderas |= SoloRecortaDerecha;
    d.columnas[ClsCtaprocomp::cCONCEPTO].banderas |= SoloRecortaDerecha;
    // the audit text leaves out a few columns and moves two
    const std::vector<int> fuera = {ClsCtaprocomp::cCOTIZACIONFCE, ClsCtaprocomp::cMOTANULACION,
                                    ClsCtaprocomp::cCODANULACION,  ClsCtaprocomp::cACTGASTOIMPORT,
                                    ClsCtaprocomp::cCDC,           ClsCtaprocomp::cMOTEMISION,
                                    ClsCtaprocomp::cNROASOCIADO,   ClsCtaprocomp::cCODASOCIADO,
                                    ClsCtaprocomp::cNROORDEN,      ClsCtaprocomp::cFECDEVENG};
    // Walks the columns in list order, skips those in fuera and puts two of them back at another
    // place: NROORDEN right after PERCOTRME and FECDEVENG right after CLASIFICACION. Both have to
    // stay in fuera, or they would be listed twice. The other eight names in fuera do not appear
    // in the order at all.
    for (int i = 0; i < ClsCtaprocomp::cCantidad; ++i) {
        if (std::find(fuera.begin(), fuera.end(), i) != fuera.end()) continue;
        d.ordenDiferencias.push_back(i);
        // This works only while PERCOTRME is not in fuera itself, because the continue above would
        // then skip the insertion too. The same holds for CLASIFICACION below.
        if (i == ClsCtaprocomp::cPERCOTRME) d.ordenDiferencias.push_back(ClsCtaprocomp::cNROORDEN);
        if (i == ClsCtaprocomp::cCLASIFICACION) d.ordenDiferencias.push_back(ClsCtaprocomp::cFECDEVENG);
    }
    return d.Preparar();
}

const QString kTituloLeer = QStringLiteral("Leyendo Comprobante");

} // namespace

const Definicion& ClsCtaprocomp::Definicion()
{
    // A local static is built on the first call and then shared by all objects of the class, so
    // the column loop runs once per process.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtaprocomp::ClsCtaprocomp() : RegistroEntidad(Definicion()) {}

bool ClsCtaprocomp::Leer(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                         bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDProveedor, IDNrointerno, IDCodigo}, MensajeInexistente, poClausula);
}

// A poClausula that is not blank is run as the whole statement, so it must be a complete SELECT,
// and the other search arguments are then ignored. Otherwise each blank argument, and a date of 0,
// is replaced by the object's own field. A call with only IDNroReal, for example, searches with
// the supplier, code and issue date the object holds at that moment.
bool ClsCtaprocomp::LeerPorNroReal(const QString& IDProveedor, const QString& IDNroReal, const QString& IDCodigo,
                                   double IDFecemision, bool MensajeInexistente, const QString& poClausula)
{
    QString sentencia = poClausula;
    if (Vb::Trim(poClausula).isEmpty()) {
        const QString p = Vb::Trim(IDProveedor).isEmpty() ? Proveedor() : IDProveedor;
        const QString n = Vb::Trim(IDNroReal).isEmpty() ? NROREAL() : IDNroReal;
        const QString c = Vb::Trim(IDCodigo).isEmpty() ? CODIGO() : IDCodigo;
        const double f = IDFecemision == 0 ? FecEmision() : IDFecemision;
        sentencia = QStringLiteral("SELECT * FROM CTAPROCOMP WHERE PROVEEDOR = ") + Comillas(p) +
                    QStringLiteral(" AND NROREAL = ") + Comillas(n) + QStringLiteral(" AND CODIGO = ") + Comillas(c) +
                    QStringLiteral(" AND FECEMISION = ") + LiteralFecha(f);
    }
    // The text for a missing voucher gets no key values, as this search does not go by the table's
    // key and the internal number is not known.
    return LeerSentencia(sentencia, kTituloLeer, MensajeInexistente, TextoInexistente({}));
}

bool ClsCtaprocomp::Existe(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                           bool MensajeExistente)
{
    return ExisteClave({IDProveedor, IDNrointerno, IDCodigo}, MensajeExistente);
}

// Callers append the result directly to a table name or to the last assignment, so it has to bring
// its own leading blank and the WHERE. The same text is also used on CTAPROTASAS, CTAPROASTO and
// CTAPROPERCEP, which therefore need key columns of the same names.
QString ClsCtaprocomp::Donde(const QStringList& claves, const QString& igual) const
{
    return CondicionClave(claves, igual);
}

bool ClsCtaprocomp::Eliminar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo)
{
    const QStringList k = ResolverClaves({IDProveedor, IDNrointerno, IDCodigo});
    // The key is checked before any statement is built, so that no DELETE goes out with part of
    // its condition missing.
    if (!ClaveCompleta(k, QStringLiteral("Eliminando Comprobante"))) return false;
    const QString borra = BorraDe();
    const QString donde = Donde(k, QStringLiteral(" = "));
    // The rows that depend on the voucher come before the voucher itself. Add a new dependent
    // table above the last entry.
    return EjecutarEnOrden({
        {borra + QStringLiteral(" CTAPROTASAS") + donde, QStringLiteral("Eliminando Tasas del Comprobante")},
        {borra + QStringLiteral(" CTAPROASTO") + donde, QStringLiteral("Eliminando Imputaciones")},
        {borra + QStringLiteral(" CTAPROPERCEP") + donde, QStringLiteral("Eliminando Percepciones")},
        {borra + QStringLiteral(" CTAPROCOMP") + donde, QStringLiteral("Eliminando Comprobante")},
    });
}

void ClsCtaprocomp::AntesDeInsertar()
{
    // With a balance sign of 0, FECSUB is overwritten with the accounting date, whatever the
    // caller had put there. With FECCONTAB on 10 March, FECSUB becomes 10 March; with the default
    // sign of 1 it keeps its value.
    if (SIGNOSALDO() == 0) FECSUB(FECCONTAB());
}

// Only an insert, Opcion "I", whose statement really ran goes on to PROVCAIS; a modification
// leaves that table alone. The result of GrabaProvCais is handed back as the result of the hook.
bool ClsCtaprocomp::DespuesDeGrabar(const QString& Opcion, bool corrioSentencia)
{
    if (Opcion == QLatin1String("I") && corrioSentencia) return GrabaProvCais();
    return true;
}

// Keeps the CAI and its expiry by supplier, kind of voucher, letter and branch. It first rules out
// vouchers by their own fields, then derives the branch, looks up the kind, and ends in an update
// or an insert. True means written or nothing to write; false means that a read or a write failed.
bool ClsCtaprocomp::GrabaProvCais()
{
    const QString titulo = QStringLiteral("Actualizando CAIs");
    // Without an active connection the country stays empty, which excludes FISCAL "E" below and
    // selects the branch rule that goes by the length of the number.
    const QString pais = ConexionActiva() ? Vb::Trim(ConexionActiva()->PAIS()) : QString();
    double vencimiento = VTOCAI();
    // For FISCAL "V" the voucher's VTOCAI is ignored and the expiry is the last day of the issue
    // year: issued on 15 May 2023, it expires on 31 December 2023.
    if (FISCAL() == QLatin1String("V"))
        vencimiento = Vb::FechaOle(QDate(Vb::DesdeOle(FecEmision()).year(), 12, 31));
    const QString fiscal = FISCAL();
    // "E" counts only when the country is "P"; the other three values count in every country.
    const bool fiscalValido = fiscal == QLatin1String("N") || fiscal == QLatin1String("V") ||
                              fiscal == QLatin1String("A") ||
                              (fiscal == QLatin1String("E") && pais == QLatin1String("P"));
    // An empty CAI, an expiry of 0, a supplier number beginning with 99 or another FISCAL value
    // means there is nothing to record. That is no error, hence true.
    if (Cai().isEmpty() || vencimiento <= 0 || Proveedor().startsWith(QLatin1String("99")) || !fiscalValido)
        return true;

    QString sucursal;
    // The branch is the leading part of the received number. With a country set, the connection
    // gives its length. Without one, a number under 13 characters has a branch of 4 and a longer
    // one of 5: "000100001234" gives "0001" and "0000100001234" gives "00001".
    if (!pais.isEmpty())
        sucursal = Vb::Left(NROREAL(), ConexionActiva() ? ConexionActiva()->LongitudSucursal() : 4);
    else
        sucursal = Vb::Left(NROREAL(), NROREAL().size() < 13 ? 4 : 5);

    Recordset rs;
    auto conocido = tipoCaiPorCodigo_.find(CODIGO());
    if (conocido == tipoCaiPorCodigo_.end()) {
        const int hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=") +
                                                    Comillas(QStringLiteral("SI121") + CODIGO()),
                                                rs, QStringLiteral("Leyendo código de comprobante"), titulo);
        // A negative result is a failed read. Leaving before the emplace keeps the failure out of
        // the map, so the next voucher with this code asks the database again.
        if (hay < 0) return false;
        // Stays without a value when TABLAS has no row for the code. That empty result is stored
        // as well, so an unknown code is not looked up a second time.
        std::optional<QString> leido;
        // The kind is the two characters at position 16 of FUNCION.
        if (hay > 0) leido = Vb::Mid(rs.Texto(QStringLiteral("FUNCION")), 16, 2);
        // The same rs is opened again for PROVCAIS further down, so it is closed here first.
        CerrarLectura(rs);
        conocido = tipoCaiPorCodigo_.emplace(CODIGO(), leido).first;
    }
    if (!conocido->second) return true;
    // Works on a copy, so the map keeps the kind as it was read. FF is filed as FP and FN as CP;
    // after that, only FP, DP, CP and RF continue, and any other kind ends here with true.
    QString tipo = *conocido->second;
    if (tipo == QLatin1String("FF")) tipo = QStringLiteral("FP");
    else if (tipo == QLatin1String("FN")) tipo = QStringLiteral("CP");
    if (tipo != QLatin1String("FP") && tipo != QLatin1String("DP") && tipo != QLatin1String("CP") &&
        tipo != QLatin1String("RF"))
        return true;

    // One condition serves both the read and the update, so the row that was found is the row that
    // gets changed.
    const QString donde = QStringLiteral(" WHERE PROVEEDOR=") + Comillas(Proveedor()) + QStringLiteral(" AND TIPOCOMP=") +
                          Comillas(tipo) + QStringLiteral(" AND LETRA=") + Comillas(LETRA()) +
                          QStringLiteral(" AND SUCURSAL=") + Comillas(sucursal);
    const int hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT PROVEEDOR FROM PROVCAIS") + donde, rs,
                                  QStringLiteral("Leyendo CAIS"), titulo);
    if (hay < 0) return false;
    CerrarLectura(rs);
    if (hay > 0) {
        // The extra condition lets a later expiry win. If the stored one is 31 December and the
        // voucher brings 30 June, no row matches and the stored CAI stays; with equal dates the
        // voucher's CAI replaces it. The read above must not carry this condition, or a row with a
        // later expiry would look absent and lead to an INSERT for the same combination.
        return EjecutarEscritura(QStringLiteral("UPDATE PROVCAIS SET CAI=") + Comillas(Cai()) +
                                     QStringLiteral(",VTOCAI=") + LiteralFecha(vencimiento) + donde +
                                     QStringLiteral(" AND VTOCAI<=") + LiteralFecha(vencimiento),
                                 QStringLiteral("Actualizando CAIS"), nullptr, titulo);
    }
    return EjecutarEscritura(QStringLiteral("INSERT INTO PROVCAIS (PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI,VTOCAI) VALUES (") +
                                 Comillas(Proveedor()) + QLatin1Char(',') + Comillas(tipo) + QLatin1Char(',') +
                                 Comillas(LETRA()) + QLatin1Char(',') + Comillas(sucursal) + QLatin1Char(',') +
                                 Comillas(Cai()) + QLatin1Char(',') + LiteralFecha(vencimiento) + QLatin1Char(')'),
                             QStringLiteral("Grabando CAIS"), nullptr, titulo);
}

// ---------------------------------------------------------------- operations

bool ClsCtaprocomp::Anular(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                           const QString& CodigoAnula, const QString& MotivoAnula)
{
    // An annulled voucher keeps its row: its rates and imputations are deleted, and one UPDATE
    // then stamps the annulment and sets the listed columns to zero.
    const QString titulo = QStringLiteral("Anulando Comprobante");
    const QStringList k = ResolverClaves({IDProveedor, IDNrointerno, IDCodigo});
    if (!ClaveCompleta(k, titulo)) return false;
    const QString borra = BorraDe();
    const QString donde = Donde(k, QStringLiteral(" = "));
    // The deletes run before the UPDATE, and each failure returns at once, so the voucher is not
    // stamped as annulled after a delete that failed.
    if (!EjecutarEscritura(borra + QStringLiteral(" CTAPROTASAS") + donde,
                           QStringLiteral("Eliminando Tasas del Comprobante"), nullptr, titulo))
        return false;
    if (!EjecutarEscritura(borra + QStringLiteral(" CTAPROASTO") + donde, QStringLiteral("Eliminando Imputaciones"),
                           nullptr, titulo))
        return false;
    static const char* const ceros[] = {
        "GRAVT1ML",  "NOGRAVT1ML", "IVAT1ML",    "IVANOIT1ML", "IMPINTML",   "PERCIVAML",     "PERCIBML",
        "RECFINML",  "DESCARTML",  "BONIFICML",  "FILLERX1L",  "FILLERX2L",  "GRAVGANML",     "PERCADUML",
        "TOTALME",   "GRAVT1ME",   "NOGRAVT1ME", "IVAT1ME",    "IVANOIT1ME", "IMPINTME",      "PERCIVAME",
        "PERCIBME",  "RECFINME",   "DESCARTME",  "BONIFICME",  "FILLERX1E",  "FILLERX2E",     "GRAVGANME",
        "PERCADUME", "COTIZACION", "COTIZACIONFCE", "RETSERVPOR", "RETSERV", "RETCONSPOR",   "RETCONS",
        "RETCONSARQ", "RETLIMPPOR", "RETLIMP",   "IMPADUANERA", "PERCVAML",  "PERCVAME",      "PERCOTRML",
        "PERCOTRME", "SIGNO",      "SIGNOSALDO", "COTIZACIONT", "TOTALMT",   "ABSORCIONIVA"};
    // The annulment stamp and the zeros travel in one statement, so the row never shows one
    // without the other.
    QString s = QStringLiteral("UPDATE CTAPROCOMP SET FECANULACION=") + FechaNow() +
                QStringLiteral(",USRANULACION=") + Comillas(Usuario()) + QStringLiteral(",MOTANULACION=") +
                Comillas(MotivoAnula) + QStringLiteral(",CODANULACION=") + Comillas(CodigoAnula) +
                QStringLiteral(",TOTALML=0,");
    // Each name adds "NAME=0," with its comma, and ABSORCIONRENTA, added last without one, closes
    // the list: "TOTALML=0,GRAVT1ML=0," and so on up to "ABSORCIONRENTA=0". A name added to the
    // array must be a numeric column of CTAPROCOMP.
    for (const char* c : ceros) s += QLatin1String(c) + QStringLiteral("=0,");
    s += QStringLiteral("ABSORCIONRENTA=0") + donde;
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::Aceptar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                            double Cotizacion)
{
    const QString titulo = QStringLiteral("Aceptando Comprobante de Crédito");
    // The key is taken as passed, without ResolverClaves, unlike in Anular.
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, titulo)) return false;
    // The rate goes to COTIZACIONFCE, while COTIZACION, the voucher's own rate, is not touched.
    // Inside this method the name Cotizacion means the parameter and hides the property.
    // FECRECACEP and USRRECACEP are not in the column list, so the object has no property for
    // them.
    const QString s = QStringLiteral("UPDATE CTAPROCOMP SET FECRECACEP=") + FechaNow() +
                      QStringLiteral(",USRRECACEP=") + Comillas(Usuario()) + QStringLiteral(",COTIZACIONFCE=") +
                      TextoNumero(Cotizacion) + Donde(k, QStringLiteral(" = "));
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::Rechazar(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                             const QString& CodigoRechazo, const QString& MotivoRechazo, const QString& Justificacion)
{
    const QString titulo = QStringLiteral("Rechazando Comprobante de Crédito");
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, titulo)) return false;
    // Reason and justification share one column, parted by an empty line: "Precio" and "No
    // coincide" become "Precio", an empty line, "No coincide". With an empty justification the
    // line breaks still follow the reason.
    const QString motivo = Vb::Trim(MotivoRechazo) + QStringLiteral("\r\n\r\n") + Vb::Trim(Justificacion);
    // The date and user go to the same columns that Aceptar fills, and the text goes to
    // MOTANULACION, which Anular also writes, so the later operation replaces what the earlier one
    // left. CODRECHAZO is written only here.
    const QString s = QStringLiteral("UPDATE CTAPROCOMP SET FECRECACEP=") + FechaNow() +
                      QStringLiteral(",USRRECACEP=") + Comillas(Usuario()) + QStringLiteral(",CODRECHAZO=") +
                      Comillas(CodigoRechazo) + QStringLiteral(",MOTANULACION=") + Comillas(motivo) +
                      Donde(k, QStringLiteral(" = "));
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::EventoReceptor(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                                   const QString& EVENTO, const QString& MOTIVO, const QString& RESULTADO)
{
    const QString titulo = QStringLiteral("Actualizando Evento Receptor");
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, titulo)) return false;
    // The stamp is made with FechaHoraNow, where Aceptar and Rechazar use FechaNow for the same
    // column.
    QString s = QStringLiteral("UPDATE CTAPROCOMP SET ESTADOFCE=") + Comillas(EVENTO) + QStringLiteral(",FECRECACEP=") +
                FechaHoraNow() + QStringLiteral(",USRRECACEP=") + Comillas(Usuario());
    // An empty reason or result leaves its column out of the statement, so an event that brings
    // none does not erase an earlier one.
    if (!MOTIVO.isEmpty()) s += QStringLiteral(",MOTANULACION=") + Comillas(MOTIVO);
    if (!RESULTADO.isEmpty()) s += QStringLiteral(",ESTADOFISCO=") + Comillas(RESULTADO);
    s += Donde(k, QStringLiteral(" = "));
    return EjecutarEnFila(s, titulo, k);
}

bool ClsCtaprocomp::ActualizaEstado(const QString& IDProveedor, const QString& IDNrointerno, const QString& IDCodigo,
                                    const QString& NuevoEstado, const QString& NuevaOpcionTransferencia,
                                    qint32& RegistrosAfectados)
{
    const QString tituloError = QStringLiteral("Actualizando Estado y Transferencia en Comprobante de Crédito");
    const bool estado = !Vb::Trim(NuevoEstado).isEmpty();
    const bool opcion = !Vb::Trim(NuevaOpcionTransferencia).isEmpty();
    // With neither value given there is nothing to change. The method returns true and leaves
    // RegistrosAfectados untouched, so the caller has to set it beforehand.
    if (!estado && !opcion) return true;
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    if (!ClaveCompleta(k, tituloError)) return false;
    QString cambios;
    // The assignments are built once and used for both tables, which works because ESTADOFCE and
    // OPCIONFCE have the same names in CTAPROCOMP and CTAPRO. A blank value is left out and so
    // never clears a column.
    if (estado) {
        cambios = QStringLiteral("ESTADOFCE=") + Comillas(NuevoEstado);
        if (opcion) cambios += QStringLiteral(",OPCIONFCE=") + Comillas(NuevaOpcionTransferencia);
    } else {
        cambios = QStringLiteral("OPCIONFCE=") + Comillas(NuevaOpcionTransferencia);
    }
    if (!EjecutarEnFila(QStringLiteral("UPDATE CTAPROCOMP SET ") + cambios + Donde(k, QStringLiteral("=")),
                        QStringLiteral("Actualizando el Estado y Transferencia en Comprobantes"), k, tituloError))
        return false;
    qint64 filas = 0;
    // In CTAPRO the voucher's code is found in CODAPLICAD. The condition names no head, so it
    // reaches every row of this supplier with that internal number and code, under whatever head
    // it stands.
    const QString cta = QStringLiteral("UPDATE CTAPRO SET ") + cambios + QStringLiteral(" WHERE PROVEEDOR=") +
                        Comillas(IDProveedor) + QStringLiteral(" AND NROINTERNO=") + Comillas(IDNrointerno) +
                        QStringLiteral(" AND CODAPLICAD=") + Comillas(IDCodigo);
    if (!EjecutarEscritura(cta, QStringLiteral("Actualizando el Estado y Transferencia en Cuenta Corriente"), &filas,
                           tituloError))
        return false;
    // Counts the CTAPRO rows only, and is set only after both updates have succeeded. Zero rows
    // there is not treated as an error.
    RegistrosAfectados = qint32(filas);
    return true;
}

bool ClsCtaprocomp::ActualizaEstadoFisco(const QString& IDProveedor, const QString& IDNrointerno,
                                         const QString& IDCodigo, const QString& NuevoEstado)
{
    // A blank state means no change and gives true, so this method cannot be used to clear
    // ESTADOFISCO.
    if (Vb::Trim(NuevoEstado).isEmpty()) return true;
    const QStringList k = {IDProveedor, IDNrointerno, IDCodigo};
    return EjecutarEnFila(QStringLiteral("UPDATE CTAPROCOMP SET ESTADOFISCO=") + Comillas(NuevoEstado) +
                              Donde(k, QStringLiteral("=")),
                          QStringLiteral("Actualizando el Estado Fiscal"), k,
                          QStringLiteral("Actualizando Estado Fiscal"));
}

bool ClsCtaprocomp::ActualizaAsientoGenerado()
{
    // The key comes from the object, which must therefore already hold the voucher. GENERADO is
    // not in the column list, so the flag is changed directly in the row.
    const QStringList k = {Proveedor(), NROINTERNO(), CODIGO()};
    return EjecutarEnFila(QStringLiteral("UPDATE CTAPROCOMP SET GENERADO='S'") + Donde(k, QStringLiteral("=")),
                          QStringLiteral("Actualizando Asiento Generado"), k);
}
