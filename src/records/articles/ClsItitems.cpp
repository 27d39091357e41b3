/*
 * Builds the column rules of table ITITEMS and handles the key, the sign and the sizes of one item
 * line. CreaDefinicion walks ranges of column constants, so it relies on their being numbered in
 * the order of CLSITITEMS_COLUMNAS. SIGNO follows ES, whether ES is set by its own method or by
 * name, and AntesDeInsertar can later replace it with 0. Leer, Existe and Eliminar take the same
 * five key parts, in the order of the definition's key, and hand them to the base class to be
 * resolved.
 */
#include "records/articles/ClsItitems.h"

#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace Registros;

namespace {

bool ConTalles(const clsConexion& c) { return c.Talle(); }
bool Mirv(const clsConexion& c) { return c.NMOD() == QLatin1String("MIRV"); }
bool Toxe(const clsConexion& c) { return c.NMOD() == QLatin1String("TOXE"); }
// The comparison is exact, so the trailing blank counts: "GUP" without it does not match.
bool Gup(const clsConexion& c) { return c.NMOD() == QLatin1String("GUP "); }
bool Safu(const clsConexion& c) { return c.NMOD() == QLatin1String("SAFU"); }

Definicion CreaDefinicion()
{
    using I = ClsItitems;
    Definicion d(QStringLiteral("ITITEMS"), QStringLiteral("Items"), RIVI_DEFCOLUMNAS(CLSITITEMS_COLUMNAS));
    d.clave = {I::cFECEMISION, I::cCODMOV, I::cNROCOMP, I::cLETRA, I::cITEM};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;   // USRMOD and FECMOD live in the table only
    d.Columna(I::cFECALTA).banderas |= ConHora;
    d.Columna(I::cFECTRANS).banderas |= ConHora;
    for (int i = I::cCANTALLE00; i <= I::cCANTALLE14; ++i) {
        // ClsStock puts the same Talle() condition on its TALLE00 to TALLE14, so items and stock
        // carry sizes under the same connections.
        d.Columna(i).condicion = ConTalles;
        d.Columna(i).banderas |= LeeConCondicion;
    }
    // written by every update of their installation, changed or not
    for (int i : {I::cRUBRO, I::cSECCION}) d.Columna(i).condicion = Mirv;
    for (int i : {I::cHUMEDAD, I::cDIFPESO}) d.Columna(i).condicion = Toxe;
    for (int i : {I::cNUMEROGUIA, I::cFECHAGUIA, I::cORIGENGUIA, I::cDESTINOGUIA}) d.Columna(i).condicion = Gup;
    // RUBRO to DESTINOGUIA are exactly the eight columns given a condition just above; a column
    // added between them in the list would get these flags too.
    for (int i = I::cRUBRO; i <= I::cDESTINOGUIA; ++i) d.Columna(i).banderas |= SiempreEnU | SinDiferencias;
    for (int i : {I::cPRECLISTAML, I::cPRECLISTAME}) {
        d.Columna(i).condicion = Safu;
        d.Columna(i).banderas |= SinComparar | SinDiferencias;
    }
    for (int i : {I::cCANTDTO, I::cNROPEDREM}) d.Columna(i).banderas |= SinDiferencias;
    d.Columna(I::cIMPUTACIONIT).etiqueta = "IMPUTACION";
    d.Columna(I::cCCOSTOSIT).etiqueta = "CCOSTOS";
    d.Columna(I::cANEGOCIOIT).etiqueta = "ANEGOCIO";
    for (int i = 0; i <= I::cCANTALLE14; ++i) {
        if (i == I::cIMPUTACIONIT || i == I::cCCOSTOSIT || i == I::cANEGOCIOIT) continue;
        if (i == I::cFECALTA || i == I::cUSUARIO || i == I::cCANTDTO || i == I::cNROPEDREM) continue;
        // Moves the three columns from their place before FILLER to just before the sizes, so the
        // order ends FILLER, FACTURA, IMPUTACIONIT, CCOSTOSIT, ANEGOCIOIT, CANTALLE00 to
        // CANTALLE14.
        if (i == I::cCANTALLE00)
            for (int j : {I::cIMPUTACIONIT, I::cCCOSTOSIT, I::cANEGOCIOIT}) d.ordenDiferencias.push_back(j);
        d.ordenDiferencias.push_back(i);
    }
    return d.Preparar();
}

} // namespace

const Definicion& ClsItitems::Definicion()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The Registros:: prefix is needed because inside the class Definicion names this
    // method.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsItitems::ClsItitems() : RegistroEntidad(Definicion()) {}

void ClsItitems::ES(const QString& vData)
{
    PoneTexto(cES, vData);
    if (vData == QLatin1String("E")) SIGNO(1);
    else if (vData == QLatin1String("S")) SIGNO(-1);
}

double ClsItitems::CANTALLE(int Index) const
{
    // Index 3 reaches CANTALLE03 by plain addition, so the fifteen sizes must stay consecutive in
    // the list. Without the bounds, 15 would land on RUBRO.
    return Index >= 0 && Index <= 14 ? LeeDoble(cCANTALLE00 + Index) : 0.0;
}

void ClsItitems::CANTALLE(int Index, double vData)
{
    if (Index >= 0 && Index <= 14) PoneDoble(cCANTALLE00 + Index, vData);
}

bool ClsItitems::Propiedad(const QString& strNombre, const QVariant& varValor)
{
    if (!RegistroEntidad::Propiedad(strNombre, varValor)) return false;
    // The base class has stored the text but not touched SIGNO; passing the stored value through
    // ES again brings the sign into line.
    if (strNombre.trimmed().toUpper() == QLatin1String("ES")) ES(LeeTexto(cES));
    return true;
}

void ClsItitems::AntesDeInsertar()
{
    const QString op = Vb::Trim(Operacion());
    if (op == QLatin1String("FR") || op == QLatin1String("DPR") || op == QLatin1String("FPP") || op == QLatin1String("DPP"))
        SIGNO(0);
}

bool ClsItitems::Leer(double IDFecemision, const QString& IDCodmov, const QString& IDNrocomp, const QString& IDLetra,
                      const QString& IDItem, bool MensajeInexistente, const QString& poClausula)
{
    // A date of 0 becomes an empty text, like the other key parts left out. Seventeen significant
    // digits identify a double exactly: 45292.25 gives "45292.25".
    return LeerClave({IDFecemision != 0 ? QString::number(IDFecemision, 'g', 17) : QString(), IDCodmov, IDNrocomp,
                      IDLetra, IDItem},
                     MensajeInexistente, poClausula);
}

bool ClsItitems::Existe(double IDFecemision, const QString& IDCodmov, const QString& IDNrocomp,
                        const QString& IDLetra, const QString& IDItem, bool MensajeExistente)
{
    return ExisteClave({IDFecemision != 0 ? QString::number(IDFecemision, 'g', 17) : QString(), IDCodmov, IDNrocomp,
                        IDLetra, IDItem},
                       MensajeExistente);
}

bool ClsItitems::Eliminar(double IDFecemision, const QString& IDCodmov, const QString& IDNrocomp,
                          const QString& IDLetra, const QString& IDItem)
{
    const QStringList k = ResolverClaves({IDFecemision != 0 ? QString::number(IDFecemision, 'g', 17) : QString(),
                                          IDCodmov, IDNrocomp, IDLetra, IDItem});
    return EjecutarEscritura(BorraDe() + QStringLiteral(" ITITEMS") + CondicionClave(k),
                             QStringLiteral("Eliminando Items"));
}
