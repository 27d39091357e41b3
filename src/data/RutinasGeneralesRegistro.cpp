/*
 * Keeps small settings and form positions in the registry, separately for each user. The section
 * names are built by SeccionUsuario and SeccionFormulario, so UsuarioActual must already hold the
 * user's code when a value is read or written. The range check box and the form positions go
 * through GuardaValorUsuario and LeeValorUsuario, while the yes/no form settings use their own
 * section form. ControlaPermisosRegistro is apart from these: it tests whether a written value can
 * be read back.
 */
#include "data/RutinasGeneralesRegistro.h"

#include "data/Conexiones.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/ControlesFormulario.h"
#include "platform/Interfaz.h"

#include <algorithm>
#include <cmath>

namespace RutinasGenerales {

namespace {

constexpr int kTwipsPorPixel = 15;
constexpr int kMinimoTamano = 3000;

// The prefix and the code are joined with nothing between them, so the prefix must bring its own
// separator: "Ventas/" and ANA give "Ventas\ANA".
QString SeccionUsuario(const QString& prefijo)
{
    QString s = prefijo + Vb::Trim(UsuarioActual.Codigo);
    s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return s;
}

// Adds the final backslash when it is missing, so "Ventas" gives "Ventas\ANA" here, where
// SeccionUsuario alone would give "VentasANA". Values saved through one form may therefore not be
// found through the other.
QString SeccionFormulario(const QString& prefijo)
{
    QString p = prefijo;
    if (!p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('\\');
    return SeccionUsuario(p);
}

} // namespace

void GuardaValorUsuario(const QString& prefijo, const QString& nombre, const QString& texto)
{
    if (Vb::Trim(prefijo).isEmpty()) return;
    Registry::GrabaValor(SeccionUsuario(prefijo), nombre, texto);
}

QString LeeValorUsuario(const QString& prefijo, const QString& nombre)
{
    if (Vb::Trim(prefijo).isEmpty()) return {};
    return Vb::Trim(Registry::LeerValor(SeccionUsuario(prefijo), nombre));
}

void GuardaConfigFormulario(const QString& prefijo, const QString& nombre, bool valor)
{
    if (Vb::Trim(prefijo).isEmpty() || Vb::Trim(nombre).isEmpty()) return;
    Registry::GrabaValor(SeccionFormulario(prefijo), nombre, valor ? QStringLiteral("S") : QStringLiteral("N"));
}

bool LeeConfigFormulario(const QString& prefijo, const QString& nombre)
{
    // A blank prefix or name reads as false, unlike a setting that was never written.
    if (Vb::Trim(prefijo).isEmpty() || Vb::Trim(nombre).isEmpty()) return false;
    return Vb::Trim(Registry::LeerValor(SeccionFormulario(prefijo), nombre)) != QLatin1String("N");
}

void GuardaPedirRangos(QWidget* casilla, const QString& prefijo)
{
    if (!casilla || Vb::Trim(prefijo).isEmpty()) return;
    GuardaValorUsuario(prefijo, QStringLiteral("Solicitud Rango"),
                       Controles::Marcada(casilla) ? QStringLiteral("S") : QStringLiteral("N"));
}

void LeePedirRangos(QWidget* casilla, const QString& prefijo)
{
    if (!casilla || Vb::Trim(prefijo).isEmpty()) return;
    // Only a stored "S" marks the box, so a choice never saved leaves it unmarked.
    Controles::Marcar(casilla, LeeValorUsuario(prefijo, QStringLiteral("Solicitud Rango")) == QLatin1String("S"));
}

void GuardaPosicionFormulario(QWidget* formulario, const QString& prefijo)
{
    Controles::Geometria geometria;
    if (Vb::Trim(prefijo).isEmpty() || !Controles::LeerGeometria(formulario, geometria)) return;
    // A minimized or maximized form is not saved, which keeps the last normal position for the
    // next time.
    if (geometria.minimizado || geometria.maximizado) return;
    const QRect g = geometria.rectangulo;
    // Negative positions are stored as 0. An x of 100 pixels is stored as 1500.
    GuardaValorUsuario(prefijo, QStringLiteral("Left"), QString::number(std::max(0, g.x() * kTwipsPorPixel)));
    GuardaValorUsuario(prefijo, QStringLiteral("Top"), QString::number(std::max(0, g.y() * kTwipsPorPixel)));
    // The size is kept only for forms the user can resize, and never below 3000 twips, which is
    // 200 pixels.
    if (geometria.redimensionable) {
        GuardaValorUsuario(prefijo, QStringLiteral("Width"),
                           QString::number(std::max(kMinimoTamano, g.width() * kTwipsPorPixel)));
        GuardaValorUsuario(prefijo, QStringLiteral("Height"),
                           QString::number(std::max(kMinimoTamano, g.height() * kTwipsPorPixel)));
    }
}

// Starts from the present rectangle and replaces only the parts that have a usable saved value, so
// a form with nothing saved keeps its place and size.
void RestauraPosicionFormulario(QWidget* formulario, const QString& prefijo)
{
    Controles::Geometria geometria;
    if (Vb::Trim(prefijo).isEmpty() || !Controles::LeerGeometria(formulario, geometria)) return;
    QRect g = geometria.rectangulo;
    // The stored text is cut to a whole number, and 0 stands for one that does not fit an int.
    const int left = Vb::EnteroAcotado(std::trunc(Vb::Val(LeeValorUsuario(prefijo, QStringLiteral("Left")))), 0);
    const int top = Vb::EnteroAcotado(std::trunc(Vb::Val(LeeValorUsuario(prefijo, QStringLiteral("Top")))), 0);
    // Zero counts as nothing saved, so the form keeps its present coordinate. 1500 twips move it
    // to pixel 100.
    if (left > 0) g.moveLeft(left / kTwipsPorPixel);
    if (top > 0) g.moveTop(top / kTwipsPorPixel);
    if (geometria.redimensionable) {
        const int ancho = Vb::EnteroAcotado(std::trunc(Vb::Val(LeeValorUsuario(prefijo, QStringLiteral("Width")))), 0);
        const int alto = Vb::EnteroAcotado(std::trunc(Vb::Val(LeeValorUsuario(prefijo, QStringLiteral("Height")))), 0);
        // The test is strict: a width stored at the minimum of 3000 leaves the present width
        // alone.
        if (ancho > kMinimoTamano) g.setWidth(ancho / kTwipsPorPixel);
        if (alto > kMinimoTamano) g.setHeight(alto / kTwipsPorPixel);
    }
    Controles::PonerGeometria(formulario, g);
}

// Returns true when the registry gives back what was just written. Otherwise it shows a box naming
// the branch that needs permissions and returns false. A blank seccion uses a test section of its
// own.
bool ControlaPermisosRegistro(const QString& seccion)
{
    QString s = Vb::Trim(seccion);
    if (s.isEmpty()) s = QStringLiteral("Varios\\Prueba Permisos");
    const QString nombre = QStringLiteral("Valor");
    // The value alternates between "S" and "N" so that it differs from the one already stored.
    // Writing the same value again would pass the check even if the write had failed.
    const QString escrito = Registry::LeerValor(s, nombre) == QLatin1String("S") ? QStringLiteral("N")
                                                                                  : QStringLiteral("S");
    Registry::GrabaValor(s, nombre, escrito);
    if (Vb::Trim(Registry::LeerValor(s, nombre)) == escrito) return true;
    const QString crlf = QStringLiteral("\r\n");
    Interfaz::MsgBox(
        QStringLiteral("    ¡¡¡ Los datos en el registro de Windows no fueron guardados correctamente !!!") + crlf + crlf
            + QStringLiteral("Generalmente es debido a un problema de permisos, consulte con el administrador de la red "
                             "de su empresa.")
            + crlf + crlf
            + QStringLiteral("Si no tiene permisos para guardar datos en el registro de Windows puede ser que el "
                             "sistema no funcione correctamente.")
            + crlf
            + QStringLiteral("Verifique y/o asigne permisos de lectura y escritura para la clave y sus subclaves en la "
                             "siguiente rama del registro de Windows: ")
            + crlf + crlf + QString(17, QLatin1Char(' '))
            + (ConstantesInicio::RegistroPorUsuario ? QStringLiteral("HKEY_CURRENT_USER\\")
                                                    : QStringLiteral("HKEY_LOCAL_MACHINE\\"))
            + ConstantesInicio::ClaveRegistroBase,
        Interfaz::vbCritical, QStringLiteral("Control de Permisos en el registro de Windows"));
    Interfaz::DoEvents();
    return false;
}

} // namespace RutinasGenerales
