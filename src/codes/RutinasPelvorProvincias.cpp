/*
 * Looks up identification and place data: the code of a document kind, the name of a province, and
 * the names behind a department and postal code. Province data come from the SI031 rows, the
 * geographic names from GEOGRAFICA. ValidaGeografica completes an empty department from the
 * province before it queries, and shows a message about a failure only on request.
 */
#include "codes/RutinasPelvorIdentificadores.h"

#include "codes/FilasParametros.h"
#include "codes/RutinasZebrioIdentificadores.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

using Vb::Mid;
using Vb::Trim;

namespace RutinasPelvor {

// The kind is first reduced by TipoCodigoCuit and then looked up in the pairs, so a reduced kind
// "C" gives "80". The codes are text, which keeps both zeros of "00".
QString CodigoTipoDocumento(const QString& tipoCodigo)
{
    const QString tipo = RutinasZebrio::TipoCodigoCuit(tipoCodigo);
    static const char* const pares[][2] = {{"C", "80"}, {"L", "86"}, {"0", "89"}, {"1", "90"},
                                            {"2", "96"}, {"3", "94"}, {"4", "00"}, {"G", "99"}};
    for (const auto& p : pares)
        if (tipo == QLatin1String(p[0])) return QString::fromLatin1(p[1]);
    return tipoCodigo;   // "P" and any other kind: the type code itself
}

// `nombre` takes the first 20 characters untrimmed and stays empty when there is no row.
void NombreProvincia(const QString& provincia, QString& nombre, QString& fila)
{
    nombre.clear();
    if (FilasParametros::LeerFila(QStringLiteral("SI031") + provincia, fila)) nombre = Mid(fila, 1, 20);
}

// `departamento` is input and output: an empty one is filled in and stays so even when the search
// fails. The postal code is split after three characters, so "0150025" gives district "015" and
// city "0025".
bool ValidaGeografica(const QString& provincia, const QString& codigoPostal, QString& departamento,
                      QString& distrito, QString& ciudad, QString& nombreDepartamento,
                      QString& nombreDistrito, QString& nombreCiudad, bool mostrar)
{
    distrito = Trim(Vb::Left(codigoPostal, 3));
    ciudad = Trim(Mid(codigoPostal, 4));
    nombreDepartamento.clear();
    nombreDistrito.clear();
    nombreCiudad.clear();
    QString nombreProvincia;
    if (departamento.isEmpty()) {
        const QString fila = FilasParametros::LeerSinMarca(QStringLiteral("SI031") + provincia);
        departamento = Trim(Mid(fila, 76, 2));
        nombreProvincia = Trim(Mid(fila, 1, 20));
        // When the province row yields no department, the province code itself serves as one.
        if (departamento.isEmpty()) departamento = provincia;
    }
    // All three parts are needed; with one of them empty the query is skipped and the result is
    // the same as for no match.
    if (!departamento.isEmpty() && !distrito.isEmpty() && !ciudad.isEmpty()) {
        using RutinasBaseDatos::Comillas;
        Recordset rs;
        if (FilasParametros::Abrir(rs, QStringLiteral("SELECT DEPARTAMENTO,DISTRITO,CIUDAD FROM GEOGRAFICA")
                                           + QStringLiteral(" WHERE CODDEP=") + Comillas(departamento)
                                           + QStringLiteral(" AND CODDIS=") + Comillas(distrito)
                                           + QStringLiteral(" AND CODCIU=") + Comillas(ciudad))) {
            nombreDepartamento = Trim(rs.Texto(QStringLiteral("DEPARTAMENTO")));
            nombreDistrito = Trim(rs.Texto(QStringLiteral("DISTRITO")));
            nombreCiudad = Trim(rs.Texto(QStringLiteral("CIUDAD")));
            rs.Close();
            return true;
        }
        rs.Close();
    }
    if (mostrar) {
        Interfaz::MsgBox(QStringLiteral("No se encontró información de referencia geográfica para el departamento ")
                             + departamento + QLatin1Char(' ') + nombreProvincia + QStringLiteral(", distrito ")
                             + distrito + QStringLiteral(" y ciudad ") + ciudad + Interfaz::DosLineas()
                             + QStringLiteral("Ingrese el Departamento y en el Código Postal el código del distrito y ciudad. "
                                              "Puede hacer click con el botón secundario del mouse en el dato Código Postal "
                                              "para consultar los distritos y ciudades."),
                         Interfaz::vbExclamation, QStringLiteral("Validación Departamento, Distrito y Ciudad"));
        Interfaz::DoEvents();
    }
    return false;
}

} // namespace RutinasPelvor
