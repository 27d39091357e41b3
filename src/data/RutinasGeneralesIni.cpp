/*
 * Reads, writes and removes single keys of an ini file. Every call loads the file again through
 * ArchivoIni::Leer, so no content is kept between calls. Writing and removing share Escribir,
 * which changes the loaded text and saves it whole.
 */
#include "data/RutinasGeneralesIni.h"

#include "data/Vb.h"
#include "platform/ArchivoIni.h"
#include "platform/ErroresSistema.h"
#include "platform/Interfaz.h"

namespace RutinasGenerales {

namespace {

constexpr int kLargoBuffer = 255;

// A null valor means remove the key, and accion is only the verb for the box title. The result is
// 1 when the work is done or nothing needs doing, and 0 after showing the error.
int Escribir(const QString& seccion, const QString& clave, const QString* valor, const QString& ruta,
             const QString& accion)
{
    ArchivoIni::Texto t = ArchivoIni::Leer(ruta);
    if (!t.error.isEmpty()) {
        // Never replaced by a write: a device, a FIFO or an oversized file.
        Interfaz::MsgBox(t.error, Interfaz::vbCritical,
                         accion + QStringLiteral(" renglón ") + clave + QStringLiteral(" en la sección ") + seccion
                             + QStringLiteral(" del archivo ini"));
        Interfaz::DoEvents();
        return 0;
    }
    // Removing from a missing file or a missing key has nothing to do.
    if (!valor && !t.existe) return 1;
    // When Poner returns false the call ends as a success without rewriting the file.
    if (!ArchivoIni::Poner(t, seccion, clave, valor)) return 1;
    const long codigo = ArchivoIni::Guardar(ruta, t);
    if (codigo == ErroresSistema::ERROR_SUCCESS) return 1;
    QString mensaje = ErroresSistema::Mensaje(codigo);
    // One trailing line break is cut so that the blank line before the path stays a single one.
    if (mensaje.endsWith(QStringLiteral("\r\n"))) mensaje.chop(2);
    else if (mensaje.endsWith(QLatin1Char('\n')) || mensaje.endsWith(QLatin1Char('\r'))) mensaje.chop(1);
    Interfaz::MsgBox(mensaje + QStringLiteral("\r\n\r\nArchivo: ") + ruta, Interfaz::vbCritical,
                     accion + QStringLiteral(" renglón ") + clave + QStringLiteral(" en la sección ") + seccion
                         + QStringLiteral(" del archivo ini"));
    Interfaz::DoEvents();
    return 0;
}

} // namespace

QString LeerValorIni(const QString& seccion, const QString& clave, const QString& ruta)
{
    const QString v = ArchivoIni::Valor(ArchivoIni::Leer(ruta), seccion, clave);
    // The cut comes before the trim, so leading blanks count towards the 255 characters.
    return Vb::Trim(v.left(kLargoBuffer));
}

int GrabarValorIni(const QString& seccion, const QString& clave, const QString& valor, const QString& ruta)
{
    return Escribir(seccion, clave, &valor, ruta, QStringLiteral("Guardando"));
}

int BorrarValorIni(const QString& seccion, const QString& clave, const QString& ruta)
{
    return Escribir(seccion, clave, nullptr, ruta, QStringLiteral("Eliminando"));
}

} // namespace RutinasGenerales
