/*
 * Decides whether a parameter code may be deleted by counting the business records that still hold
 * it. A static table maps families to table and column pairs; the check walks it from top to
 * bottom, builds one COUNT query per row of the family and stops at the first count above zero.
 * The result runs opposite to what the function's name suggests: true means the code is free,
 * false means it was found and the person has already been told. A family without rows in the
 * table gives true without a query.
 */
#include "codes/RutinasZebrioEnUso.h"

#include "codes/FilasParametros.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

using RutinasBaseDatos::Comillas;

namespace RutinasZebrio {

// Tables ARTICULO (SI01) and PROVRETEN (SI53) are compound queries built in
// the routine; the tax family SI02 picks its table by the code's first letter.
const QVector<ReferenciaCodigo>& ReferenciasCodigos()
{
    // Built on the first call and then shared, so the returned reference stays valid. Row order
    // within a family decides which table is queried first, and adding a row is enough to cover
    // another plain column; only compound conditions need a branch in the check.
    static const QVector<ReferenciaCodigo> tabla = {
        {"SI01", "ARTICULO", "PRESVENTA"},      {"SI01", "ITITEMS", "PRESENTA"},
        {"SI02A", "ARTICULO", "IMPUESTOS"},     {"SI02C", "CLIENTES", "IMPUESTO"},
        {"SI02P", "PROVEEDO", "IMPUESTO"},
        {"SI03", "CLIENTES", "PROVINCIA"},      {"SI03", "CLTESENTREGA", "PROVINCIA"},
        {"SI03", "PROVEEDO", "PROVINCIA"},
        {"SI04", "PDCABEZA", "ESTADO"},
        {"SI06", "DESPACHO", "ADUANA"},
        {"SI07", "CLTESENTREGA", "TRANSPORTE"}, {"SI07", "PROVEEDO", "TRANSPORTE"},
        {"SI08", "CLIENTES", "CONDVTA"},        {"SI08", "PROVEEDO", "CONDCPA"},
        {"SI08", "CTAPROCOMP", "CONDCOMPRA"},   {"SI08", "CTACLICOMP", "CONDCOMPRA"},
        {"SI10", "ARTICULO", "ORIGEN"},
        {"SI12", "CTAPROCOMP", "CODIGO"},       {"SI12", "CTACLICOMP", "CODIGO"},
        {"SI12", "MOVFDOSC", "CODIGO"},         {"SI12", "ITCABEZA", "CODMOV"},
        {"SI15", "STOCKS", "DEPOSITO"},
        {"SI19", "ARTICULO", "CODTALLE"},
        {"SI20", "CLIENTES", "LISTAPREC"},      {"SI20", "ARTICULO", "LISTAPRECIO"},
        {"SI20", "PDITEMS", "LISTA"},           {"SI20", "ITITEMS", "LISTAPRE"},
        {"SI20", "LISTASCANTIDAD", "LISTA"},    {"SI20", "LISTASHEREDADAS", "LISTAPRINCIPAL"},
        {"SI21", "CLIENTES", "CODIGOCUIT"},     {"SI21", "PROVEEDO", "CODIGOCUIT"},
        {"SI24", "PDCABEZA", "OPERACION"},      {"SI24", "CTACLICOMP", "OPERACION"},
        {"SI25", "OCCABEZA", "OPERACION"},      {"SI25", "CTAPROCOMP", "OPERACION"},
        {"SI28", "CLIENTES", "CODPAIS"},        {"SI28", "CLTESENTREGA", "PAIS"},
        {"SI28", "PROVEEDO", "CODPAIS"},
        {"SI33", "CLIENTES", "MONEDAEXPORTACION"},
        {"SI34", "VALOR", "CODVALOR"},          {"SI34", "MOVFDOSI", "CODCOMP"},
        {"SI35", "VALOR", "BANCO"},             {"SI35", "MOVFDOSI", "BANCO"},
        {"SI40", "ARTICULO", "MARCA"},
        {"SI41", "STOCKS", "UBICACION"},
        {"SI42", "PDCABEZA", "MOTIVO"},         {"SI42", "ITCABEZA", "MOTIVO"},
        {"SI49", "PROVEEDO", "RETGAN"},
        {"SI53", "PROVRETEN", "JURISDICCION"},
        {"SI65", "OICABEZA", "ESTADO"},
        {"SI75", "REQITEMS", "SECTOR"},         {"SI75", "RECLAMOSDET", "SECTOR"},
        {"SI78", "REQCABEZA", "DEPARTAMENTO"},
        {"SI85", "PDTAREASC", "MOTIVO"},
        {"SI86", "PDTAREASC", "TAREA"},
        {"SI91", "MOVFDOSI", "CODEFE"},
        {"SI92", "RECLAMOS", "CLASIFICACION"},
    };
    return tabla;
}

namespace {

// Expects a query whose single result column is named CANTIDAD. The "0" put before the text makes
// an empty value read as 0 and leaves a count unchanged: "05" is still 5.
qint32 Cantidad(const QString& sql)
{
    Recordset rs;
    qint32 n = 0;
    // one row read once: a forward-only cursor
    if (FilasParametros::AbrirAdelante(rs, sql))
        n = static_cast<qint32>(Vb::Val(QStringLiteral("0") + rs.Texto(QStringLiteral("CANTIDAD"))));
    rs.Close();
    return n;
}

} // namespace

bool CodigoTablaEnUso(const QString& familia, const QString& codigo)
{
    QString clave = familia;
    QString valor = codigo;
    if (familia == QLatin1String("SI02")) {
        // the kind letter picks the table; the code follows it
        clave += Vb::Left(codigo, 1);
        // With code "A21" the family becomes SI02A and the value "21", so the query looks for 21
        // in ARTICULO.IMPUESTOS. The message further down still shows the full "A21".
        valor = Vb::Mid(codigo, 2);
        // Other letters have no row in the table, so the answer is true before any query.
        if (!(clave == QLatin1String("SI02A") || clave == QLatin1String("SI02C") || clave == QLatin1String("SI02P")))
            return true;
    }
    const QString inicio = QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ");
    for (const ReferenciaCodigo& r : ReferenciasCodigos()) {
        if (clave != QLatin1String(r.familia)) continue;
        QString sql;
        // An article can hold the code in either of two columns, so one query tests both. The
        // table's own column name is not read here, and the ITITEMS row of the same family takes
        // the general branch.
        if (clave == QLatin1String("SI01") && qstrcmp(r.tabla, "ARTICULO") == 0)
            sql = inicio + QStringLiteral("ARTICULO WHERE PRESVENTA = ") + Comillas(valor) + QStringLiteral(" OR PRESCOMPRA = ")
                  + Comillas(valor);
        else if (clave == QLatin1String("SI53"))
            sql = inicio + QStringLiteral("PROVRETEN WHERE JURISDICCION = ") + Comillas(Vb::Left(valor, 2))
                  + QStringLiteral(" AND CODIGO = ") + Comillas(Vb::Mid(valor, 3, 1));
        else
            sql = inicio + QLatin1String(r.tabla) + QStringLiteral(" WHERE ") + QLatin1String(r.columna) + QStringLiteral(" = ")
                  + Comillas(valor);
        // For SI34, rows of MOVFDOSI count only when they carry a bank. This is appended after the
        // WHERE built above, so it must stay behind the branches and must not follow an OR
        // condition.
        if (clave == QLatin1String("SI34") && qstrcmp(r.tabla, "MOVFDOSI") == 0) sql += QStringLiteral(" AND BANCO IS NOT NULL");
        // The first hit ends the search, so the person sees one message however many tables hold
        // the code.
        if (Cantidad(sql) > 0) {
            Interfaz::MsgBox(QStringLiteral("El Código ") + codigo + QStringLiteral(" está en uso, NO puede ser Eliminado."),
                             Interfaz::vbInformation, QStringLiteral("Eliminar Código"));
            return false;
        }
    }
    return true;
}

} // namespace RutinasZebrio
