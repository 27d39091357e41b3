/*
 * Defines how stock movement headers map to ITCABEZA and carries out their reads, deletes and
 * small direct updates. The definition fixes the key, the conditional columns and separate column
 * orders for updates and for differences. Reads and deletes turn their arguments into a key list
 * through Claves, while the updates of the loaded header take its own key from CondicionPropia,
 * which refuses a blank part. The hooks before insert and update fill in missing delivery note
 * numbers, so both columns are complete when either was given.
 */
#include "records/articles/ClsItcabeza.h"

#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

using namespace Registros;

namespace {

bool PaisConControl(const clsConexion& c)
{
    return c.PAIS() == QLatin1String("B") || c.PAIS() == QLatin1String("U");
}
// The comparison is exact and the trailing blank counts: "QOV" without it does not match.
bool InstalacionQov(const clsConexion& c) { return c.NMOD() == QLatin1String("QOV "); }

Definicion CreaDefinicion()
{
    using C = ClsItcabeza;
    Definicion d(QStringLiteral("ITCABEZA"), QStringLiteral("Cabeza Items"), RIVI_DEFCOLUMNAS(CLSITCABEZA_COLUMNAS));
    // Date, movement code, number and letter, in this order. Claves, CondicionPropia, the k[2] of
    // LeerPorNroReal and the mid(1) of the messages all rely on these positions.
    d.clave = {C::cFECEMISION, C::cCODMOV, C::cNROCOMP, C::cLETRA};
    d.sellos = FormaSellos::Objeto;
    d.sellosModificacion = true;
    // The flags are added with |= so that those the column already has are kept.
    d.Columna(C::cFECALTA).banderas |= ConHora;
    d.Columna(C::cFECMOD).banderas |= ConHora;
    d.Columna(C::cFECTRANS).banderas |= ConHora;
    d.Columna(C::cLETRAREMCLTE).banderas |= SoloRecortaDerecha;
    d.Columna(C::cNROREMCLTE).banderas |= SoloRecortaDerecha;
    // CONTROL is stored only where the country uses it, by the update too
    d.Columna(C::cCONTROL).condicion = PaisConControl;
    for (int c : {C::cNOMBRE, C::cDOCUMENTO, C::cCHASIS, C::cSEMI}) d.Columna(c).condicion = InstalacionQov;
    // A column added to the X list does not get in here by itself. Left out are the four key
    // columns, the stamps FECALTA, USUARIO, FECMOD and USRMOD, and LOTEPROD.
    d.ordenActualizacion = {
        C::cNROREAL, C::cCLTEPROV, C::cCLIENTE, C::cVENDEDOR, C::cTRANSPORTE, C::cFECVENC, C::cCONDVENTA,
        C::cACTUALIZA, C::cBONIFICA, C::cBONIFICA1, C::cBONIFICA2, C::cBONIFICAESP, C::cRECFINAN, C::cNROREF,
        C::cCOMENTARIO, C::cORDENIMP, C::cAPLICADO, C::cCOTIZACION, C::cNROORDPRO, C::cNROPEDIDO, C::cNROREMITO,
        C::cNROREMITOREAL, C::cPEDREM, C::cOPERACION, C::cMONEDAORIG, C::cMONEDAIMP, C::cLEYENDA, C::cNROCOMPROV,
        C::cCUENTA, C::cCCOSTOS, C::cANEGOCIO, C::cFECTRANS, C::cFECANULACION, C::cUSRANULACION, C::cMOTANULACION,
        C::cCODANULACION, C::cFECEMIORIG, C::cCODMOVORIG, C::cNROCOMORIG, C::cLETRAORIG, C::cFILLER, C::cENTREGA,
        C::cRAZONSOC, C::cDIRECCION, C::cLOCALIDAD, C::cCODPOSTAL, C::cPROVINCIA, C::cPAIS, C::cCODIGOCUIT, C::cCUIT,
        C::cIGRBRT, C::cCAI, C::cVTOCAI, C::cFISCAL, C::cESTADOFISCO, C::cMOTIVO, C::cMOTIVOBONIFICACIONES,
        C::cDISTANCIA, C::cLETRAREMCLTE, C::cNROREMCLTE, C::cFECREMCLTE, C::cCONTROL, C::cBULTOSEMP, C::cCDC,
        C::cNOMBRE, C::cDOCUMENTO, C::cCHASIS, C::cSEMI};
    // Not interchangeable with the list above: this one holds the key and USUARIO, but has no
    // NROREAL, CAI or ESTADOFISCO, among others.
    d.ordenDiferencias = {
        C::cFECEMISION, C::cCODMOV, C::cNROCOMP, C::cLETRA, C::cCLTEPROV, C::cCLIENTE, C::cVENDEDOR, C::cTRANSPORTE,
        C::cFECVENC, C::cCONDVENTA, C::cACTUALIZA, C::cBONIFICA, C::cBONIFICA1, C::cBONIFICA2, C::cBONIFICAESP,
        C::cRECFINAN, C::cNROREF, C::cCOMENTARIO, C::cORDENIMP, C::cAPLICADO, C::cCOTIZACION, C::cNROORDPRO,
        C::cNROPEDIDO, C::cNROREMITO, C::cPEDREM, C::cUSUARIO, C::cOPERACION, C::cMONEDAORIG, C::cMONEDAIMP,
        C::cLEYENDA, C::cNROCOMPROV, C::cCUENTA, C::cCCOSTOS, C::cANEGOCIO, C::cFECTRANS, C::cFECANULACION,
        C::cUSRANULACION, C::cFECEMIORIG, C::cCODMOVORIG, C::cNROCOMORIG, C::cLETRAORIG, C::cFILLER, C::cENTREGA,
        C::cRAZONSOC, C::cDIRECCION, C::cLOCALIDAD, C::cCODPOSTAL, C::cPROVINCIA, C::cPAIS, C::cCUIT, C::cIGRBRT,
        C::cNOMBRE, C::cDOCUMENTO, C::cCHASIS, C::cSEMI, C::cMOTIVO, C::cMOTIVOBONIFICACIONES, C::cDISTANCIA,
        C::cLETRAREMCLTE, C::cNROREMCLTE, C::cFECREMCLTE, C::cBULTOSEMP};
    return d.Preparar();
}

} // namespace

const Definicion& ClsItcabeza::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsItcabeza::ClsItcabeza() : RegistroEntidad(Definicion()) {}

QString ClsItcabeza::TextoInexistente(const QStringList& claves) const
{
    // mid(1) drops the date, which is held as a bare number and would mean nothing to the user.
    // With the parts 45000, RE, 123 and X the text is "Itcabeza RE-123-X Inexistente."
    return QStringLiteral("Itcabeza ") + claves.mid(1).join(QLatin1Char('-')) + QStringLiteral(" Inexistente.");
}

QString ClsItcabeza::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Itcabeza ") + claves.mid(1).join(QLatin1Char('-')) + QStringLiteral(" Existente.");
}

QStringList ClsItcabeza::Claves(double f, const QString& codmov, const QString& nro, const QString& letra) const
{
    // A date of 0 becomes an empty text, which marks the part as not given. Seventeen significant
    // digits bring the same double back when the text is converted again; with the default six,
    // 45000.526 would become 45000.5 and the time would be lost.
    return {f != 0 ? QString::number(f, 'g', 17) : QString(), codmov, nro, letra};
}

bool ClsItcabeza::Leer(double IDFecemision, const QString& IDCodmov, const QString& IDNrocomp, const QString& IDLetra,
                       bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave(Claves(IDFecemision, IDCodmov, IDNrocomp, IDLetra), MensajeInexistente, poClausula);
}

bool ClsItcabeza::LeerPorNroReal(double IDFecemision, const QString& IDCodmov, const QString& IDNroReal,
                                 const QString& IDLetra, bool MensajeInexistente, const QString& poClausula)
{
    QString sentencia = poClausula;
    // The number is left blank here because the next line overwrites position 2 with the real
    // number, taken from the argument or else from the object's own NROREAL. The message for a
    // missing header then shows that number too.
    QStringList k = ResolverClaves(Claves(IDFecemision, IDCodmov, QString(), IDLetra));
    k[2] = Vb::Trim(IDNroReal).isEmpty() ? NROREAL() : IDNroReal;
    if (Vb::Trim(sentencia).isEmpty())
        sentencia = QStringLiteral("SELECT * FROM ITCABEZA WHERE FECEMISION = ") + LiteralFecha(k[0].toDouble()) +
                    QStringLiteral(" AND CODMOV = ") + Comillas(k[1]) + QStringLiteral(" AND NROREAL = ") +
                    Comillas(k[2]) + QStringLiteral(" AND LETRA = ") + Comillas(k[3]);
    return LeerSentencia(sentencia, TituloLeer(), MensajeInexistente, TextoInexistente(k));
}

bool ClsItcabeza::Existe(double IDFecemision, const QString& IDCodmov, const QString& IDNrocomp,
                         const QString& IDLetra, bool MensajeExistente)
{
    return ExisteClave(Claves(IDFecemision, IDCodmov, IDNrocomp, IDLetra), MensajeExistente);
}

bool ClsItcabeza::Eliminar(double IDFecemision, const QString& IDCodmov, const QString& IDNrocomp,
                           const QString& IDLetra)
{
    const QStringList k = ResolverClaves(Claves(IDFecemision, IDCodmov, IDNrocomp, IDLetra));
    // The statement reaches ITCABEZA alone; item lines that carry the same key are not part of it.
    return EjecutarEscritura(BorraDe() + QStringLiteral(" ITCABEZA") + CondicionClave(k),
                             QStringLiteral("Eliminando Cabeza Items"));
}

void ClsItcabeza::CompletaRemitos()
{
    // At most one of the two lines acts, since after the first has copied, the second finds
    // nothing blank. With NROREMITO 55 and no real number, both end as 55. Two blank numbers stay
    // blank, and two different ones are left as they are.
    if (Vb::Trim(NROREMITOREAL()).isEmpty() && !Vb::Trim(NROREMITO()).isEmpty()) NROREMITOREAL(NROREMITO());
    if (Vb::Trim(NROREMITO()).isEmpty() && !Vb::Trim(NROREMITOREAL()).isEmpty()) NROREMITO(NROREMITOREAL());
}

void ClsItcabeza::AntesDeInsertar()
{
    // The real number falls back to the internal one on insert only; AntesDeActualizar does not
    // repeat this step.
    if (Vb::Trim(NROREAL()).isEmpty()) NROREAL(NROCOMP());
    CompletaRemitos();
}

void ClsItcabeza::AntesDeActualizar() { CompletaRemitos(); }

bool ClsItcabeza::ExisteRemito(const QString& Proveedor, const QString& Remito)
{
    Recordset rs;
    // The "P" in CLTEPROV keeps out headers of other kinds that happen to have the same code in
    // CLIENTE.
    const bool hay = AbrirLectura(QStringLiteral("SELECT CLIENTE FROM ITCABEZA WHERE CLIENTE = ") + Comillas(Proveedor) +
                                      QStringLiteral(" AND CLTEPROV = ") + Comillas(QStringLiteral("P")) +
                                      QStringLiteral(" AND NROREMITO = ") + Comillas(Remito),
                                  rs, TituloLeer());
    CerrarLectura(rs);
    return hay;
}

bool ClsItcabeza::CondicionPropia(const QString& titulo, QString& condicion)
{
    // The key is taken from the properties as they are now, not as they were when the row was
    // read. Changing one of the four before an update aims it at a different header.
    const QStringList k = {QString::number(FecEmision(), 'g', 17), CodMov(), NROCOMP(), LETRA()};
    // a header without its key would reach every header of the table
    if (FecEmision() == 0 || Vb::Trim(CodMov()).isEmpty() || Vb::Trim(NROCOMP()).isEmpty() ||
        Vb::Trim(LETRA()).isEmpty()) {
        Rechazo(titulo, QStringLiteral("Itcabeza sin clave completa: no se actualiza."));
        return false;
    }
    condicion = CondicionClave(k);
    return true;
}

bool ClsItcabeza::ActualizaCOTSolicitado(const QString& NumeroID, const QString& NumeroCI)
{
    const QString titulo = QStringLiteral("Actualizando COT Solicitado");
    QString condicion;
    if (!CondicionPropia(titulo, condicion)) return false;
    // right(50) keeps the end of a long text: of 60 characters the first 10 are dropped, while a
    // shorter one stays whole. The condition can be appended directly because it brings its own
    // WHERE.
    return EjecutarEscritura(QStringLiteral("UPDATE ITCABEZA SET COT=") + FechaHoraNow() + QStringLiteral(",COTID=") +
                                 Comillas(NumeroID) + QStringLiteral(",COTCI=") + Comillas(NumeroCI.right(50)) + condicion,
                             titulo);
}

bool ClsItcabeza::ActualizaEstadoFisco(double IDFecemision, const QString& IDCodmov, const QString& IDNroReal,
                                       const QString& IDLetra, const QString& NuevoEstado)
{
    // Without a new state there is nothing to write, and this counts as success, so True does not
    // prove that a row was changed.
    if (Vb::Trim(NuevoEstado).isEmpty()) return true;
    const QString titulo = QStringLiteral("Actualizando Estado Fiscal");
    // a blank key part would compare with NULL (or reach other headers): refused
    if (IDFecemision == 0 || Vb::Trim(IDCodmov).isEmpty() || Vb::Trim(IDNroReal).isEmpty() ||
        Vb::Trim(IDLetra).isEmpty()) {
        Rechazo(titulo, QStringLiteral("Itcabeza sin clave completa: no se actualiza el estado fiscal."));
        return false;
    }
    // The header is found by NROREAL, not by the key column NROCOMP, and by the arguments alone.
    // The object's own EstadoFisco property is not altered.
    return EjecutarEscritura(QStringLiteral("UPDATE ITCABEZA SET ESTADOFISCO=") + Comillas(NuevoEstado) +
                                 QStringLiteral(" WHERE FECEMISION=") + LiteralFecha(IDFecemision) +
                                 QStringLiteral(" AND CODMOV=") + Comillas(IDCodmov) + QStringLiteral(" AND NROREAL=") +
                                 Comillas(IDNroReal) + QStringLiteral(" AND LETRA=") + Comillas(IDLetra),
                             QStringLiteral("Actualizando el Estado Fiscal"), nullptr, titulo);
}

bool ClsItcabeza::ActualizarComentario()
{
    // An unchanged comment returns True before the key is checked, so even a header without a
    // complete key passes here.
    if (!Cambio(cCOMENTARIO)) return true;
    const QString titulo = QStringLiteral("Actualizando Comentario");
    QString condicion;
    if (!CondicionPropia(titulo, condicion)) return false;
    return EjecutarEscritura(QStringLiteral("UPDATE ITCABEZA SET COMENTARIO=") + Comillas(COMENTARIO()) + condicion,
                             titulo);
}

bool ClsItcabeza::ActualizaAsientoGenerado()
{
    const QString titulo = QStringLiteral("Actualizando Asiento Generado");
    QString condicion;
    if (!CondicionPropia(titulo, condicion)) return false;
    // GENERADO is not in the column list, so the object has no property for it and its other
    // columns are not written along.
    return EjecutarEscritura(QStringLiteral("UPDATE ITCABEZA SET GENERADO='S'") + condicion, titulo);
}
