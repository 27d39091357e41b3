/*
 * Moves withholdings between the database and text grids: those of a customer's voucher
 * (CTACLIRETEN) and the setup of a supplier per delivery address and jurisdiction (PROVRETEN).
 * Loading, summing and saving agree only on column numbers, so a column moved in one routine has
 * to move in the others. Both saves delete the stored rows and insert the grid's again. They
 * neither begin nor undo a transaction, so after a false result the caller has to roll back, or
 * the old rows stay deleted. The supplier setup is also condensed into a list of keys and six
 * slots of distinct jurisdiction and code.
 */
#include "rules/RutinasZebrioRetenciones.h"

#include "codes/RutinasZebrioTablas.h"
#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "records/customers/ClsCtaclireten.h"
#include "rules/RutinasZebrioPercepciones.h"
#include "rules/RutinasZebrioTasas.h"

#include <QDate>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

constexpr auto Abrir = RutinasBaseDatos::AbrirGestion;

// Dates travel as OLE day numbers; 0 gives an empty cell instead of the base date 30/12/1899.
QString FechaTexto(const Recordset& rs, const QString& columna)
{
    const double d = rs.Numero(columna);
    return d == 0 ? QString() : Vb::DesdeOle(d).toString(QStringLiteral("dd/MM/yyyy"));
}

// Null and 0 both show as an empty cell, so the table can't tell them apart afterwards.
QString NumeroSinCero(const Recordset& rs, const QString& columna)
{
    if (rs.IsNull(columna)) return QString();
    const double v = rs.Numero(columna);
    return v == 0 ? QString() : TextoImporte(v);
}

} // namespace

// The same letter means different things by country: "G" is Ganancias in P but Rentas in C. "O" is
// answered before the country is looked at. A kind not listed for the country, such as "B" in P,
// gives an empty text, so an empty description doesn't prove that a row is empty.
QString DescripcionTipoRetencion(const QString& tipo)
{
    if (tipo == QLatin1String("O")) return QStringLiteral("Otras Retenciones");
    const QString pais = ParametrosEmpresa.Pais;
    struct Par { const char* tipo; const char* texto; };
    auto busca = [&](std::initializer_list<Par> lista) {
        for (const auto& p : lista)
            if (tipo == QLatin1String(p.tipo)) return QString::fromUtf8(p.texto);
        return QString();
    };
    if (pais == QLatin1String("P")) return busca({{"G", "Ganancias"}, {"I", "I.V.A."}, {"S", "Cont.Public.Art 41"}});
    if (pais == QLatin1String("R")) return busca({{"G", "4ta.Categoria"}, {"B", "Solidaridad"}});
    if (pais == QLatin1String("B")) return busca({{"G", "IBE"}, {"B", "IT"}});
    if (pais == QLatin1String("C")) return busca({{"G", "Rentas"}});
    return busca({{"G", "Ganancias"}, {"I", "I.V.A."}, {"B", "Ingresos Brutos"}, {"S", "Empresas Constructoras"},
                  {"N", "Servicios Eventuales"}, {"L", "Servicios de Limpieza"}, {"D", "Servicios de Seguridad"},
                  {"T", "General de Contribuciones"}});
}

// Exact, case-sensitive match on the two-letter code, so callers trim it first. An unknown code
// gives an empty text, and each caller picks its own fallback.
QString NombreProvincia(const QString& j)
{
    static const char* const tabla[][2] = {
        {"BA", "BUENOS AIRES"}, {"CA", "CATAMARCA"}, {"CB", "CORDOBA"}, {"CF", "CABA"}, {"CH", "CHACO"},
        {"CO", "CORRIENTES"}, {"CU", "CHUBUT"}, {"ER", "ENTRE RIOS"}, {"FO", "FORMOSA"}, {"JU", "JUJUY"},
        {"LP", "LA PAMPA"}, {"LR", "LA RIOJA"}, {"ME", "MENDOZA"}, {"MI", "MISIONES"}, {"NE", "NEUQUEN"},
        {"RN", "RIO NEGRO"}, {"SC", "SANTA CRUZ"}, {"SF", "SANTA FE"}, {"SE", "SANTIAGO DEL ESTERO"},
        {"SJ", "SAN JUAN"}, {"SL", "SAN LUIS"}, {"SA", "SALTA"}, {"TF", "TIERRA DEL FUEGO"}, {"TU", "TUCUMAN"}};
    for (const auto& p : tabla)
        if (j == QLatin1String(p[0])) return QString::fromLatin1(p[1]);
    return QString();
}

// A voucher with more rows than the grid is refused rather than cut short: GrabaRetencionesCliente
// replaces all its stored rows with those of the grid, so the rows left out would be lost on the
// next save. With no stored rows, nroOp and fecReten keep the values they came with.
bool CargaRetencionesCliente(const QString& cliente, const QString& nroInterno, const QString& codigo,
                             double cotizacion, TablaTexto& grilla, QString& nroOp, double& fecReten)
{
    auto rechaza = [&](Recordset& rs) {
        rs.Close();
        grilla.Vaciar();
        Interfaz::MsgBox(QStringLiteral("El comprobante ") + codigo.trimmed() + QLatin1Char(' ') + nroInterno.trimmed() +
                             QStringLiteral(" del cliente ") + cliente.trimmed() +
                             QStringLiteral(" tiene más retenciones de las que admite la grilla (") +
                             QString::number(grilla.UBoundFilas() + 1) + QStringLiteral(")."),
                         Interfaz::vbCritical, QStringLiteral("Retenciones Clientes"));
        return false;
    };
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT * FROM CTACLIRETEN WHERE CLIENTE = ") + Comillas(cliente)
                  + QStringLiteral(" AND NROINTERNO = ") + Comillas(nroInterno) + QStringLiteral(" AND CODIGO = ")
                  + Comillas(codigo) + QStringLiteral(" ORDER BY TIPO,JURISDICCION,CARTA"));
    const bool argentina = ParametrosEmpresa.Pais == QLatin1String(" ");
    int f = 0;
    for (; !rs.Eof(); ++f, rs.MoveNext()) {
        // Checked before the row is written; 12 is the highest column filled below.
        if (f > grilla.UBoundFilas() || grilla.UBoundColumnas() < 12) return rechaza(rs);
        auto texto = [&](const char* c) { return rs.Texto(QString::fromLatin1(c)).trimmed(); };
        grilla(f, 2) = texto("CARTA");
        grilla(f, 3) = texto("REGIMEN");
        grilla(f, 7) = texto("TIPO");
        grilla(f, 8) = texto("JURISDICCION");
        grilla(f, 10) = texto("COMPROBANTE");
        grilla(f, 11) = texto("CABEZA");
        grilla(f, 12) = texto("CODCABEZA");
        const double importe = rs.Numero(QStringLiteral("IMPRETEN"));
        grilla(f, 4) = TextoImporte(rs.Numero(QStringLiteral("BASECALCULO")));
        grilla(f, 5) = TextoImporte(importe);
        // Column 6 is the amount divided by the rate, 1500 at 1000 being 1.50; the test avoids a
        // division by zero.
        if (cotizacion != 0) grilla(f, 6) = TextoImporte(RutinasGenerales::Redondea2(importe / cotizacion));
        grilla(f, 9) = FechaTexto(rs, QStringLiteral("FECRETEN"));
        // Reads the kind from column 7, so that column has to be filled first.
        grilla(f, 0) = DescripcionTipoRetencion(grilla(f, 7));
        if (argentina) {
            const QString provincia = NombreProvincia(grilla(f, 8));
            if (!provincia.isEmpty()) grilla(f, 1) = provincia;
        }
        // Number and date belong to the voucher, not to the row: each row overwrites them and the
        // last one in the query's order stays. A null date doesn't replace one already read.
        nroOp = rs.Texto(QStringLiteral("NROOP")).trimmed();
        if (!rs.IsNull(QStringLiteral("FECRETEN"))) fecReten = rs.Numero(QStringLiteral("FECRETEN"));
    }
    rs.Close();
    // rows left below from the voucher shown before must not be saved with this one
    for (; f <= grilla.UBoundFilas(); ++f)
        for (int c = 0; c <= grilla.UBoundColumnas(); ++c) grilla(f, c).clear();
    return true;
}

// Writes the grid as the voucher's complete set of withholdings; a row taken out of the grid is
// thereby deleted. Rows with a zero amount aren't stored. It stops at the first failure, with the
// deletion and the earlier inserts already executed.
bool GrabaRetencionesCliente(const QString& cliente, const QString& nroInterno, const QString& codigo,
                             const TablaTexto& grilla, double fecReten, const QString& nroOp)
{
    ClsCtaclireten retencion;
    retencion.ConexionActiva(ConexionGestion);
    if (!retencion.Eliminar(cliente, nroInterno, codigo)) return false;
    const bool paraguay = ParametrosEmpresa.Pais == QLatin1String("P");
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        // a row is there by its kind too: a kind without a description in the
        // company's country (Paraguay's "B") is still a withholding
        if ((grilla(f, 0).trimmed().isEmpty() && grilla(f, 7).trimmed().isEmpty()) || ValorNumerico(grilla(f, 5)) == 0)
            continue;
        retencion.Limpiar();
        retencion.Cliente(cliente);
        retencion.NROINTERNO(nroInterno);
        retencion.CODIGO(codigo);
        retencion.TIPO(grilla(f, 7));
        retencion.Jurisdiccion(grilla(f, 8));
        retencion.Carta(grilla(f, 2));
        retencion.REGIMEN(grilla(f, 3));
        retencion.BaseCalculo(ValorNumerico(grilla(f, 4)));
        retencion.IMPRETEN(ValorNumerico(grilla(f, 5)));
        // In Paraguay each row carries its own date in column 9; elsewhere all rows get the
        // voucher's single date.
        retencion.Propiedad(QStringLiteral("FECRETEN"),
                            paraguay ? RutinasGenerales::FechaDeMascara(grilla(f, 9), QStringLiteral("D")) : fecReten);
        retencion.NROOP(nroOp);
        retencion.COMPROBANTE(grilla(f, 10));
        retencion.Cabeza(grilla(f, 11));
        retencion.CODCABEZA(grilla(f, 12));
        if (!retencion.Grabar(QStringLiteral("I"))) return false;
    }
    return true;
}

// The jurisdiction counts only for kind "B"; other kinds add up all their rows. Amounts are added
// as they stand and rounded once at the end, so rounding differences don't pile up.
double SumaRetencionesPorTipo(const TablaTexto& grilla, const QString& tipo, const QString& jurisdiccion)
{
    double suma = 0;
    const QString j = jurisdiccion.trimmed();
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        if (grilla(f, 7).trimmed() != tipo) continue;
        if (tipo == QLatin1String("B")) {
            const QString fila = grilla(f, 8).trimmed();
            // This is the condition to skip a row: an empty jurisdiction means all except CF. With
            // BA 100, CF 50 and SF 30, empty gives 130 and "CF" gives 50.
            if (j.isEmpty() ? fila == QLatin1String("CF") : fila != j) continue;
        }
        suma += ValorNumerico(grilla(f, 5));
    }
    return RutinasGenerales::RedondeaMonedaLocal(suma);
}

bool CargaRetencionesProveedor(const QString& proveedor, TablaTexto& tabla)
{
    tabla.Redim(UltimaFilaJurisdicciones, 10);
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT * FROM PROVRETEN WHERE PROVEEDOR=") + Comillas(proveedor)
                  + QStringLiteral(" ORDER BY ENTREGA,JURISDICCION,CODIGO"));
    for (int f = 0; !rs.Eof(); ++f, rs.MoveNext()) {
        // Refused instead of cut short, because GrabaRetencionesProveedor deletes all the
        // supplier's rows before inserting those of the table.
        if (f > UltimaFilaJurisdicciones) {
            rs.Close();
            tabla.Vaciar();
            Interfaz::MsgBox(QStringLiteral("El proveedor ") + proveedor.trimmed()
                                 + QStringLiteral(" tiene más jurisdicciones de retención de las que admite la tabla (501)."),
                             Interfaz::vbCritical, QStringLiteral("Jurisdicciones Retenciones"));
            return false;
        }
        const QString jurisdiccion = rs.Texto(QStringLiteral("JURISDICCION")).trimmed();
        tabla(f, 0) = rs.Texto(QStringLiteral("ENTREGA")).trimmed();
        tabla(f, 1) = jurisdiccion;
        // Jurisdiction and code share one cell: "BA" and "1" give "BA1". Saving takes them apart
        // by position.
        tabla(f, 2) = jurisdiccion + rs.Texto(QStringLiteral("CODIGO")).trimmed();
        tabla(f, 3) = FechaTexto(rs, QStringLiteral("FECVTO"));
        tabla(f, 4) = NumeroSinCero(rs, QStringLiteral("COEFICIENTE"));
        tabla(f, 5) = NumeroSinCero(rs, QStringLiteral("ALICUOTA"));
        // For display only: saving takes the jurisdiction from column 1. A code without a known
        // province shows as it is.
        tabla(f, 6) = NombreProvincia(jurisdiccion).isEmpty() ? jurisdiccion : NombreProvincia(jurisdiccion);
        tabla(f, 7) = rs.Texto(QStringLiteral("SITUACION")).trimmed();
    }
    rs.Close();
    return true;
}

// Replaces the supplier's whole setup with the table. Rows without a delivery address in column 0
// count as empty and are skipped. A failed insert ends the loop with the earlier statements
// already executed.
bool GrabaRetencionesProveedor(const QString& proveedor, const TablaTexto& tabla)
{
    if (!RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QStringLiteral(" PROVRETEN WHERE PROVEEDOR = ") + Comillas(proveedor),
                                    ConexionGestion, QStringLiteral("Eliminando Jurisdicciones Retenciones")))
        return false;
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 0).trimmed().isEmpty()) continue;
        const double vto = RutinasGenerales::FechaDeMascara(tabla(f, 3), QStringLiteral("D"));
        // Mid counts from 1, so the third character of "BA1" is the code "1". This holds only
        // while jurisdictions have two characters, and just one character of the code is stored.
        const QString sql =
            QStringLiteral("INSERT INTO PROVRETEN (PROVEEDOR,ENTREGA,JURISDICCION,CODIGO,FECVTO,ALICUOTA,SITUACION,COEFICIENTE) VALUES (")
            + Comillas(proveedor) + QLatin1Char(',') + Comillas(tabla(f, 0)) + QLatin1Char(',') + Comillas(tabla(f, 1))
            + QLatin1Char(',') + Comillas(Vb::Mid(tabla(f, 2), 3, 1)) + QLatin1Char(',')
            + RutinasBaseDatos::FechaONulo(static_cast<qint32>(vto)) + QLatin1Char(',')
            + NumeroSQL(ValorNumerico(tabla(f, 5))) + QLatin1Char(',') + Comillas(tabla(f, 7)) + QLatin1Char(',')
            + NumeroSQL(ValorNumerico(tabla(f, 4))) + QLatin1Char(')');
        if (!RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Grabando Jurisdicciones Retenciones")))
            return false;
    }
    return true;
}

// Gives the first row whose key in column 2 is empty or doesn't begin with the jurisdiction in
// column 1, or -1 when there is none: "CF2" fits CF but not BA. It belongs before
// GrabaRetencionesProveedor, which cuts the code out of that key without checking it. Rows without
// a delivery address are skipped here as they are there.
int ControlaCodigoRetencion(const TablaTexto& tabla)
{
    for (int f = 0; f <= tabla.UBoundFilas(); ++f) {
        if (tabla(f, 0).trimmed().isEmpty()) continue;
        const QString clave = tabla(f, 2).trimmed();
        if (!clave.isEmpty() && clave.startsWith(tabla(f, 1).trimmed())) continue;
        Interfaz::MsgBox(QStringLiteral("El código de retención No corresponde o No se ingresó para la Jurisdicción ")
                             + tabla(f, 6),
                         Interfaz::vbInformation, QStringLiteral("Control del Código de Retención"));
        return f;
    }
    return -1;
}

// Reads the table twice because the two results need different orders: the key list goes by
// delivery address, while the slots need equal pairs of jurisdiction and code together, with the
// delivery address deciding which comes first.
void CargaClavesRetencionProveedor(const QString& proveedor, ClavesRetencionProveedor& v)
{
    // The search for a free slot relies on empty texts, so leftovers of another supplier must go
    // first.
    v = ClavesRetencionProveedor{};
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT ENTREGA,JURISDICCION,CODIGO FROM PROVRETEN WHERE PROVEEDOR=") + Comillas(proveedor)
                  + QStringLiteral(" ORDER BY ENTREGA,JURISDICCION,CODIGO"));
    // Stops after index 100; further keys are left out without a message.
    for (int n = 0; !rs.Eof() && n <= 100; ++n, rs.MoveNext())
        v.Claves[static_cast<size_t>(n)] = rs.Texto(QStringLiteral("ENTREGA")).trimmed()
            + rs.Texto(QStringLiteral("JURISDICCION")).trimmed() + rs.Texto(QStringLiteral("CODIGO")).trimmed();
    rs.Close();
    Abrir(rs, QStringLiteral("SELECT * FROM PROVRETEN WHERE PROVEEDOR=") + Comillas(proveedor)
                  + QStringLiteral(" ORDER BY JURISDICCION,CODIGO,ENTREGA"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString j = rs.Texto(QStringLiteral("JURISDICCION")).trimmed();
        const QString c = rs.Texto(QStringLiteral("CODIGO")).trimmed();
        int s = -1;
        // A pair already seen goes back to its slot; only a new pair takes the first free one, so
        // deliveries sharing a pair use one slot.
        for (int i = 0; i < 6 && s < 0; ++i)
            if (v.Jurisdicciones[static_cast<size_t>(i)] == j && v.Codigos[static_cast<size_t>(i)] == c) s = i;
        for (int i = 0; i < 6 && s < 0; ++i)
            if (v.Jurisdicciones[static_cast<size_t>(i)].isEmpty() && v.Codigos[static_cast<size_t>(i)].isEmpty()) s = i;
        // All six slots are taken by other pairs, so this row is left out.
        if (s < 0) continue;
        const auto k = static_cast<size_t>(s);
        v.Jurisdicciones[k] = j;
        v.Codigos[k] = c;
        // The first value that isn't zero or empty wins. If a pair has rate 0 at its first
        // delivery address and 3 at the second, the slot ends with 3, and a later 5 doesn't change
        // it.
        if (v.Alicuotas[k] == 0) v.Alicuotas[k] = rs.Numero(QStringLiteral("ALICUOTA"));
        if (v.Situaciones[k].isEmpty()) v.Situaciones[k] = rs.Texto(QStringLiteral("SITUACION")).trimmed();
        if (v.Coeficientes[k] == 0) v.Coeficientes[k] = rs.Numero(QStringLiteral("COEFICIENTE"));
    }
    rs.Close();
    for (size_t i = 0; i < 6; ++i) {
        if (v.Jurisdicciones[i].isEmpty() && v.Codigos[i].isEmpty()) continue;
        // Done after the loop because the situation may come from a later row than the one that
        // opened the slot.
        v.Descripciones[i] = DescripcionCondicionIIBB(v.Situaciones[i]);
        // Used slots without a coefficient in any of their rows get 100; unused ones were skipped
        // above and stay at their initial value.
        if (v.Coeficientes[i] == 0) v.Coeficientes[i] = 100;
    }
}

} // namespace RutinasZebrio
