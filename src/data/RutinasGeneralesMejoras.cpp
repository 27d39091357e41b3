/*
 * Walks a fixed list of database changes and makes sure each one is either recorded in the
 * parameter table or found in the database itself. ControlaMejoras first looks for the record,
 * then for the column or table, and writes the record when the change is present. Once a row is
 * recorded, later runs skip the database check for that entry. An entry found in neither place
 * brings up a critical box, and the loop goes on to the next.
 */
#include "data/RutinasGeneralesMejoras.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

#include <QDate>

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;

namespace RutinasGenerales {

// Built on the first call and shared afterwards, so the returned reference stays valid. The
// version is part of the record key, so changing it on an existing entry makes that entry be
// checked and recorded again.
const std::vector<Mejora>& ListaMejoras()
{
    static const std::vector<Mejora> lista = {
        {QStringLiteral("12.0.002"), QStringLiteral("CTACLICOMP"), QStringLiteral("CODIGOCUIT")},
        {QStringLiteral("12.0.006"), QStringLiteral("CTAPROCOMP"), QStringLiteral("CODASOCIADO")},
        {QStringLiteral("12.0.008"), QStringLiteral("PDCABEZA"), QStringLiteral("CORREO")},
        {QStringLiteral("12.0.010"), QStringLiteral("CTACLICOMP"), QStringLiteral("MANIFIESTO")},
    };
    return lista;
}

void ControlaMejoras()
{
    auto& con = CI::ConexionGestion;
    if (!con) return;
    for (const Mejora& m : ListaMejoras()) {
        // The key is the system code, "391" and the version, for example the code followed by
        // "39112.0.002".
        const QString clave = CI::CodigoSistema + QStringLiteral("391") + m.version;
        const QString fila = RutinasQuimel::LeerTablas(Vb::Trim(clave));
        if (!Vb::Trim(fila).isEmpty()) continue;
        bool existe = false;
        // A column name takes precedence and is looked up in its table; with a blank column only
        // the table has to exist.
        if (!m.columna.isEmpty()) existe = con->ExisteCampo(m.tabla, m.columna);
        else if (!m.tabla.isEmpty()) existe = con->ExisteTabla(m.tabla);
        if (!existe) {
            Interfaz::MsgBox(QStringLiteral("    ¡¡¡ No se ha aplicado la mejora de la versión ") + m.version
                                 + QStringLiteral(" !!!\r\n\r\n")
                                 + QStringLiteral("Si no aplica la mejora el sistema NO funcionará correctamente y se "
                                                  "correrá el riesgo de perder información o se guardará incompleta.")
                                 + QStringLiteral("\r\n\r\nPara aplicar la mejora ingresar a:\r\n\r\n")
                                 + QStringLiteral("Opciones --> Consultas a la Base y Estructura --> Solapa Aplicar Mejoras "
                                                  "o consulte con el Supervisor Administrativo (Usuario DOVOZ)."),
                             Interfaz::vbCritical, QStringLiteral("Control de Mejoras"));
            Interfaz::DoEvents();
            continue;
        }
        // The record holds the date, ten spaces and the user code. Being non-blank, it is what
        // makes the test above skip the entry next time.
        const QString valor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + Vb::Space(10)
                              + Vb::Trim(UsuarioActual.Codigo);
        // An empty text is taken as no row and inserted, while a row holding only blanks is
        // updated in place.
        const QString sql = fila.isEmpty()
                                ? QStringLiteral("INSERT INTO ") + CI::TablaParametros + QStringLiteral("(CLAVE,FUNCION) VALUES (")
                                      + Comillas(clave) + QLatin1Char(',') + Comillas(valor) + QLatin1Char(')')
                                : QStringLiteral("UPDATE ") + CI::TablaParametros + QStringLiteral(" SET FUNCION=")
                                      + Comillas(valor) + QStringLiteral(" WHERE CLAVE=") + Comillas(clave);
        RutinasBaseDatos::Ejecutar(sql, con, QStringLiteral("Actualizando TABLAS"));
    }
}

} // namespace RutinasGenerales
