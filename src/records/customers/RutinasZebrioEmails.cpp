/*
 * Moves e-mail lists between the database and an editing grid whose column 0 holds the kind and
 * column 1 the addresses. One fixed table of kinds, filtered by party and country, fills the
 * grid's combo. Loading reads the customer or supplier table straight by SQL, while saving goes
 * through the record classes, deleting the stored lists first and then writing the grid's rows one
 * by one. Both use the shared management connection, which must be set beforehand.
 */
#include "records/customers/RutinasZebrioEmails.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "records/customers/ClsEmailsclte.h"
#include "records/suppliers/ClsEmailsprov.h"

#include <QRegularExpression>

namespace RutinasZebrio {

namespace {

struct Tipo {
    bool proveedor;
    const char* codigo;
    const char* descripcion;
    const char* paises;   // nullptr: every country; else the letters where offered
};

// The order here is the order in the combo. A code alone does not identify an entry: "RS" serves
// both parties, and supplier code "BE" has one description for "U" and another for "P". Within one
// party and country each code must stay unique. The blank in " P" stands for a company without a
// country letter.
const Tipo kTipos[] = {
    {false, "PD", "Pedidos", nullptr},
    {false, "CO", "Comprobantes", nullptr},
    {false, "PR", "Presupuestos", nullptr},
    {false, "FE", "Comprobante Electrónico", nullptr},
    {false, "CE", "Nota de Crédito Electrónica", " P"},
    {false, "DE", "Nota de Débito Electrónica", " P"},
    {false, "RE", "Remisión Electrónica", "P"},
    {false, "RC", "Recibos", nullptr},
    {false, "RS", "Resumen de Cuenta", nullptr},
    {true, "AP", "Aviso de Pago Definitivo", nullptr},
    {true, "PT", "Aviso de Pago Transitorio", nullptr},
    {true, "PC", "Pedidos de Cotización", nullptr},
    {true, "OC", "Ordenes de Compra", nullptr},
    {true, "RS", "Resumen de Cuenta", nullptr},
    {true, "CR", "e-Resguardos", "U"},
    {true, "BE", "e-Boleta de Entrada", "U"},
    {true, "BE", "Auto Factura Electrónica", "P"},
    {true, "RE", "Remisión Electrónica", "P"},
};

bool EsProveedor(const QString& Parte) { return Parte == QLatin1String("P"); }

// Addresses typed on several lines or with tabs: one list separated by ";".
QString ListaDeUnaLinea(const QString& texto)
{
    // A run of breaks and tabs counts as one separator, so "a", a line end, a tab and "b" become
    // "a;b". Any ";" already typed stays as it is.
    static const QRegularExpression separadores(QStringLiteral("[\\t\\r\\n]+"));
    QStringList partes;
    for (const QString& p : texto.split(separadores))
        if (!Vb::Trim(p).isEmpty()) partes << Vb::Trim(p);
    return partes.join(QLatin1Char(';'));
}

} // namespace

std::vector<std::pair<QString, QString>> TiposEmail(const QString& Parte, const QString& Pais)
{
    const bool proveedor = EsProveedor(Parte);
    // An empty country becomes a blank so that it matches entries such as " P". Left empty, it
    // would match every entry, because contains() is true for an empty text, and kinds meant for
    // "U" alone would be offered.
    const QString pais = Pais.isEmpty() ? QStringLiteral(" ") : Pais.left(1);
    std::vector<std::pair<QString, QString>> v;
    for (const Tipo& t : kTipos) {
        if (t.proveedor != proveedor) continue;
        if (t.paises && !QLatin1String(t.paises).contains(pais)) continue;
        v.emplace_back(QLatin1String(t.codigo), QString::fromUtf8(t.descripcion));
    }
    return v;
}

void CargaTiposEmail(const QString& Parte, TablaTexto& Grilla, GrillaValores& Columnas)
{
    Grilla.Redim(5, 1);
    ColumnaGrilla* tipo = Columnas.Columna(0);
    if (!tipo) return;
    tipo->SetTranslate(true);
    tipo->SetPresentation(ColumnaGrilla::PresentacionCombo);
    tipo->SetMaxComboItems(12);
    // Emptied first, so that calling this again for another party does not pile new kinds on the
    // old ones.
    tipo->LimpiarItems();
    for (const auto& [codigo, descripcion] : TiposEmail(Parte, Types::ParametrosEmpresa.Pais))
        tipo->AgregarItem({codigo, descripcion});
}

void CargaEmails(const QString& Parte, const QString& Codigo, TablaTexto& Grilla)
{
    auto& con = ConstantesInicio::ConexionGestion;
    Grilla.Redim(10, 1);
    const QString s = EsProveedor(Parte)
                          ? QStringLiteral("SELECT TIPO,EMAIL FROM EMAILSPROV WHERE PROVEEDOR=") +
                                RutinasBaseDatos::Comillas(Codigo) + QStringLiteral(" ORDER BY TIPO")
                          : QStringLiteral("SELECT TIPO,EMAIL FROM EMAILSCLTE WHERE CLIENTE=") +
                                RutinasBaseDatos::Comillas(Codigo) + QStringLiteral(" ORDER BY TIPO");
    Recordset rs;
    RutinasBaseDatos::AbrirRecordset(rs, s, ConstantesInicio::TipoCursorGestion, ConstantesInicio::UbicacionCursorGestion,
                                     *con);
    int fila = 0;
    // A recordset that did not open leaves the grid blank, and the row test keeps writes inside
    // the array.
    while (rs.IsOpen() && !rs.Eof() && fila <= Grilla.UBoundFilas()) {
        Grilla(fila, 0) = Vb::Trim(rs.Texto(QStringLiteral("TIPO")));
        Grilla(fila, 1) = Registros::EmailsPorTipo::UnaLinea(Vb::Trim(rs.Texto(QStringLiteral("EMAIL"))));
        ++fila;
        rs.MoveNext();
    }
    con->CloseRecordset(rs);
}

bool GrabaEmails(const QString& Parte, const QString& Codigo, const TablaTexto& Grilla)
{
    ClsEmailsprov prov;
    ClsEmailsclte clte;
    prov.ConexionActiva(ConstantesInicio::ConexionGestion);
    clte.ConexionActiva(ConstantesInicio::ConexionGestion);
    const bool proveedor = EsProveedor(Parte);
    // The cast gives both branches the common base type; two sibling classes have none of their
    // own for the conditional. The reference points at a local object, so it must not outlive this
    // call.
    Registros::EmailsPorTipo& e = proveedor ? static_cast<Registros::EmailsPorTipo&>(prov) : clte;
    if (!e.Eliminar(Codigo, QString())) return false;
    bool resultado = true;
    for (int f = 0; f <= Grilla.UBoundFilas(); ++f) {
        const QString tipo = Vb::Trim(Grilla(f, 0));
        const QString lista = ListaDeUnaLinea(Grilla(f, 1));
        // Since the stored lists are already deleted, skipping a row without addresses is what
        // removes that kind for good.
        if (tipo.isEmpty() || lista.isEmpty()) continue;
        // After the delete above, a row is found here only if an earlier grid row of the same kind
        // has just been written, which is how a repeated kind is noticed.
        if (!e.Leer(Codigo, tipo, false)) {
            // The object is reused for each row, so it is cleared before the new key and list are
            // set.
            e.Limpiar();
            e.Propiedad(proveedor ? QStringLiteral("PROVEEDOR") : QStringLiteral("CLIENTE"), Codigo);
            e.Propiedad(QStringLiteral("TIPO"), tipo);
            e.EMAIL(lista);
            resultado = e.Grabar(QStringLiteral("I"));
        } else {
            // the kind came twice: its lists are merged into one of less
            // than 200 characters
            const QString guardada = e.EMAIL();
            // Compared as one text without regard to case: with "a;b" stored, "B" or "A;B" adds
            // nothing, while "b;a" is appended.
            if (guardada.toUpper().contains(lista.toUpper())) continue;
            // The sum leaves out the ";" added below: lengths 120 and 79 pass and give 200
            // characters, 120 and 80 are refused.
            if (guardada.size() + lista.size() >= 200) {
                Interfaz::MsgBox(QStringLiteral("Las direcciones de tipo ") + tipo +
                                     QStringLiteral(" no caben en una lista de 200 caracteres."),
                                 Interfaz::vbExclamation, QStringLiteral("Grabando Emails"));
                return false;
            }
            e.EMAIL(guardada + QLatin1Char(';') + lista);
            resultado = e.Grabar(QStringLiteral("U"));
        }
        if (!resultado) return false;
    }
    // Still true when no row had anything to write, so saving an empty grid succeeds and just
    // clears the lists.
    return resultado;
}

} // namespace RutinasZebrio
