/*
 * Follows a purchase-order line back to the requisition line it came from and copies data of that
 * line into the numbered entries of a purchase item. The order line in OCITEMS gives department,
 * requisition number and item, which together select the row in REQITEMS or REQPROV.
 * LeeImputacionRequisicion brings the imputation and its names, and LeeAprobadoresRequisicion the
 * approvers, sector and buyer. LeeImputacionItemRequisicion starts directly from the requisition
 * key and changes the caller's three variables instead.
 */
#include "accounting/RutinasZebrioRequisiciones.h"

#include "codes/RutinasPelvorContable.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;

namespace RutinasZebrio {

namespace {

bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

// Writes an entry, growing the array first if it is too short; the entries in between stay empty.
// Writing entry 57 into an array of 45 leaves it with 58.
void Pon(DatosItemCompra& d, size_t i, const QString& v)
{
    if (d.size() <= i) d.resize(i + 1);
    d[i] = v;
}

// An entry past the end reads as empty, the same as one never filled in, so callers need not check
// the size.
QString De(const DatosItemCompra& d, size_t i) { return i < d.size() ? d[i] : QString(); }

// The tail of a SELECT, from FROM onward, that picks one requisition line. It ends inside the
// WHERE, so a caller can append further conditions. The values are quoted here, but the table name
// goes in as given and must be a fixed name.
QString Linea(const QString& tabla, const QString& departamento, const QString& numero, const QString& item)
{
    return QStringLiteral(" FROM ") + tabla + QStringLiteral(" WHERE DEPARTAMENTO=") + Comillas(departamento)
        + QStringLiteral(" AND NUMERO=") + Comillas(numero) + QStringLiteral(" AND ITEM=") + Comillas(item);
}

} // namespace

void LeeImputacionRequisicion(DatosItemCompra& d, const QString& proveedor, const QString& numero, const QString& item,
                              const QString& cuenta, const QString& ccosto, const QString& anegoc)
{
    // Without an order number and item only the lookups are skipped; an account passed by the
    // caller is still stored and named below.
    if (!Vb::Trim(numero).isEmpty() && !Vb::Trim(item).isEmpty()) {
        Recordset rs;
        if (Abrir(rs, QStringLiteral("SELECT DEPARTAMENTO,NROREQ,ITEMREQ,PLANILLA,DESADIC FROM OCITEMS WHERE PROVEEDOR=")
                          + Comillas(proveedor) + QStringLiteral(" AND NUMERO=") + Comillas(numero)
                          + QStringLiteral(" AND ITEM=") + Comillas(item))) {
            Pon(d, 44, rs.Texto(QStringLiteral("DEPARTAMENTO")).trimmed());
            Pon(d, 45, rs.Texto(QStringLiteral("NROREQ")).trimmed());
            Pon(d, 46, rs.Texto(QStringLiteral("ITEMREQ")).trimmed());
            Pon(d, 47, rs.Texto(QStringLiteral("PLANILLA")).trimmed());
            const QString adicional = rs.Texto(QStringLiteral("DESADIC")).trimmed();
            if (!adicional.isEmpty()) {
                // Each line of the extra description takes its own entry: three lines fill 57, 58
                // and 59.
                const QStringList partes = adicional.split(QStringLiteral("\r\n"));
                for (qsizetype i = 0; i < partes.size(); ++i) Pon(d, size_t(57 + i), partes[i]);
            }
        }
        rs.Close();
        // The requisition is read only when all three parts of its key are present. They are taken
        // from the entries, so values the caller had already put there count when the order line
        // is not found.
        if (!De(d, 44).isEmpty() && !De(d, 45).isEmpty() && !De(d, 46).isEmpty()) {
            Recordset rr;
            if (Abrir(rr, QStringLiteral("SELECT SECTOR,IMPUTACION,CCOSTOS,ANEGOCIO")
                              + Linea(QStringLiteral("REQITEMS"), De(d, 44), De(d, 45), De(d, 46)))) {
                Pon(d, 49, rr.Texto(QStringLiteral("SECTOR")).trimmed());
                Pon(d, 51, rr.Texto(QStringLiteral("IMPUTACION")).trimmed());
                Pon(d, 53, rr.Texto(QStringLiteral("CCOSTOS")).trimmed());
                Pon(d, 55, rr.Texto(QStringLiteral("ANEGOCIO")).trimmed());
            }
            rr.Close();
        }
    }
    // The caller's account wins over the requisition's, and for that reason comes after it. The
    // three values are replaced together, so an empty cost centre clears entry 53 rather than
    // leaving the one that belonged to the other account.
    if (!cuenta.isEmpty()) {
        Pon(d, 51, Vb::Trim(cuenta));
        Pon(d, 53, Vb::Trim(ccosto));
        Pon(d, 55, Vb::Trim(anegoc));
    }
    if (!De(d, 51).isEmpty()) {
        QString c = De(d, 51), genCC, genAN;
        // This validation returns the name and takes the account by reference, so the account is
        // stored again after the call. The two below work the other way round: they return the
        // code and hand back the name in the second argument.
        const QString nombre = RutinasPelvor::ValidaCuentaContable(c, genCC, genAN);
        Pon(d, 51, c);
        Pon(d, 52, nombre);
    }
    if (!De(d, 53).isEmpty()) {
        QString c = De(d, 53), nombre;
        Pon(d, 53, RutinasPelvor::ValidaCentroCosto(c, nombre, false));
        Pon(d, 54, nombre);
    }
    if (!De(d, 55).isEmpty()) {
        QString c = De(d, 55), nombre;
        Pon(d, 55, RutinasPelvor::ValidaAreaNegocio(c, nombre, false));
        Pon(d, 56, nombre);
    }
}

// Fills entries 29 and 30 with sector and buyer, 31 to 33 with the approving users and 34 to 36
// with their names. A blank number or item, or an order line that is not found, leaves the data
// untouched.
void LeeAprobadoresRequisicion(DatosItemCompra& d, const QString& proveedor, const QString& numero, const QString& item)
{
    if (Vb::Trim(numero).isEmpty() || Vb::Trim(item).isEmpty()) return;
    Recordset rs;
    const bool hay = Abrir(rs, QStringLiteral("SELECT DEPARTAMENTO,NROREQ,ITEMREQ FROM OCITEMS WHERE PROVEEDOR=")
                                   + Comillas(proveedor) + QStringLiteral(" AND NUMERO=") + Comillas(numero)
                                   + QStringLiteral(" AND ITEM=") + Comillas(item));
    // The key is copied out before the recordset closes, and the test on the result waits until
    // after the close so that both outcomes pass through it.
    const QString departamento = rs.Texto(QStringLiteral("DEPARTAMENTO")).trimmed();
    const QString requisicion = rs.Texto(QStringLiteral("NROREQ")).trimmed();
    const QString itemReq = rs.Texto(QStringLiteral("ITEMREQ")).trimmed();
    rs.Close();
    if (!hay) return;
    Recordset ra;
    // REQPROV is also narrowed by supplier, so the approvers are those of this supplier's row for
    // the requisition line.
    if (Abrir(ra, QStringLiteral("SELECT USRAPROB1,USRAPROB2,USRAPROB3")
                      + Linea(QStringLiteral("REQPROV"), departamento, requisicion, itemReq)
                      + QStringLiteral(" AND PROVEEDOR=") + Comillas(proveedor))) {
        for (int i = 0; i < 3; ++i) {
            const QString usuario = ra.Texto(QStringLiteral("USRAPROB%1").arg(i + 1)).trimmed();
            // User i goes to 31 + i and the name to 34 + i: USRAPROB2 fills 32 and 35. An empty
            // user also empties the name, without a lookup.
            Pon(d, size_t(31 + i), usuario);
            Pon(d, size_t(34 + i), usuario.isEmpty() ? QString() : RutinasGenerales::DatoUsuario(usuario).trimmed());
        }
    }
    ra.Close();
    Recordset rr;
    // Sector and buyer are read even if no approval row was found.
    if (Abrir(rr, QStringLiteral("SELECT SECTOR,COMPRADOR") + Linea(QStringLiteral("REQITEMS"), departamento, requisicion, itemReq))) {
        Pon(d, 29, rr.Texto(QStringLiteral("SECTOR")).trimmed());
        Pon(d, 30, rr.Texto(QStringLiteral("COMPRADOR")).trimmed());
    }
    rr.Close();
}

void LeeImputacionItemRequisicion(QString& cuenta, QString& ccosto, QString& anegoc, const QString& departamento,
                                  const QString& numero, const QString& item)
{
    if (Vb::Trim(departamento).isEmpty() || Vb::Trim(numero).isEmpty() || Vb::Trim(item).isEmpty()) return;
    Recordset rs;
    if (Abrir(rs, QStringLiteral("SELECT IMPUTACION,CCOSTOS,ANEGOCIO") + Linea(QStringLiteral("REQITEMS"), departamento, numero, item))) {
        const QString imp = rs.Texto(QStringLiteral("IMPUTACION")).trimmed();
        const QString cc = rs.Texto(QStringLiteral("CCOSTOS")).trimmed();
        const QString an = rs.Texto(QStringLiteral("ANEGOCIO")).trimmed();
        // A requisition with an account replaces all three values, blanks included, so the old
        // cost centre does not stay beside a new account. Without an account, only the non-blank
        // parts replace: account 4100 with centre 10, and a row holding just centre 20, gives 4100
        // with 20.
        if (!imp.isEmpty()) {
            cuenta = imp;
            ccosto = cc;
            anegoc = an;
        }
        if (!cc.isEmpty()) ccosto = cc;
        if (!an.isEmpty()) anegoc = an;
    }
    rs.Close();
}

} // namespace RutinasZebrio
