/*
 * Supplies pieces of the print-format field catalogue: the entry for the voucher description,
 * built from the company's country, and the auxiliary field names, read from the SI511 rows of the
 * parameter table.
 */
#include "codes/RutinasZebrioCampos.h"

#include "data/CondicionLike.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/Vb.h"

namespace RutinasZebrio {

// For field "07" and type "FC", country "U" gives an entry ending in "A0737" and country "P" one
// ending in "A0734". Elsewhere the width is 38, except that "FP" keeps 15.
QString CampoDescripcionComprobante(const QString& numeroCampo, const QString& tipoDocumento)
{
    static const QStringList largos = {QStringLiteral("FC"), QStringLiteral("NC"), QStringLiteral("ND"),
                                       QStringLiteral("RE"), QStringLiteral("FO"), QStringLiteral("RS"),
                                       QStringLiteral("FP")};
    QString ancho = QStringLiteral("15");
    if (largos.contains(tipoDocumento)) {
        const QString pais = Types::ParametrosEmpresa.Pais;
        if (pais == QStringLiteral("U")) ancho = QStringLiteral("37");
        else if (pais == QStringLiteral("P")) ancho = QStringLiteral("34");
        else if (tipoDocumento != QStringLiteral("FP")) ancho = QStringLiteral("38");
    }
    return QStringLiteral("Descripción del Comprobante;A") + numeroCampo + ancho;
}

// All eleven entries are cleared first, so a failed query returns empty names and nothing from an
// earlier call.
void ListaCamposAuxiliares(const QString& tipo, std::array<QString, 11>& nombres)
{
    for (auto& n : nombres) n.clear();
    Recordset rs;
    const QString sql = QStringLiteral("SELECT FUNCION FROM ") + ConstantesInicio::TablaParametros
        + QStringLiteral(" WHERE CLAVE ")
        + CondicionLike::Prefijo(QStringLiteral("SI511") + Vb::Trim(tipo), ConstantesInicio::Comodin)
        + QStringLiteral(" ORDER BY CLAVE");
    size_t i = 0;
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                         ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion)) {
        while (!rs.Eof() && i < 4) {
            const QString f = Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100);
            const QString nombre = Vb::Trim(f.mid(0, 14));
            const QString letra = f.mid(20, 1);
            // A row counts only with a name and a type letter A, N, F or B in its 21st character.
            // Skipped rows use up no entry, so the names stay packed from 0 and an index need not
            // match the row's place in the table.
            if (!nombre.isEmpty()
                && (letra == QStringLiteral("A") || letra == QStringLiteral("N") || letra == QStringLiteral("F")
                    || letra == QStringLiteral("B")))
                nombres[i++] = nombre;
            rs.MoveNext();
        }
    }
    rs.Close();
}

} // namespace RutinasZebrio
