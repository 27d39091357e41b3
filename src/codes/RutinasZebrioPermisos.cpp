/*
 * Answers what the current user may use by looking for rows in TABLAS whose mere presence forbids
 * an item. A restriction key joins a family, the user's 8-character key part, a kind letter and
 * the item code, and readers cut it apart by position, so writers must keep those widths. Checks,
 * list filters and the permitted-branch string share that layout and the global UsuarioActual. The
 * bulk update writes or deletes the same rows, while option letters and the offer of each branch
 * come from families of their own.
 */
#include "codes/RutinasZebrioPermisos.h"

#include "codes/FilasParametros.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesControles.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

using RutinasBaseDatos::Comillas;
using RutinasGenerales::UsuarioActual;
using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

namespace {

const QString kSupervisor = QStringLiteral("DOVOZ");

// Fixes the width at 8, which puts the kind letter at position 14 of an SI631 key and the item
// code at 15. A shorter or longer user would shift both.
QString Ocho(const QString& usuario) { return Vb::Fijo(usuario, 8); }

bool ExisteClave(const QString& clave)
{
    Recordset rs;
    const bool hay = FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE=") + Comillas(clave));
    rs.Close();
    return hay;
}

// Keys of the rows beginning with the prefix, in key order.
QStringList Claves(const QString& prefijo, const QString& columna = QStringLiteral("CLAVE"))
{
    // The keys are gathered and the recordset is closed before returning, so a caller can delete
    // rows while it walks the result. The column argument changes only the SELECT text; the value
    // is read as CLAVE either way.
    QStringList claves;
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM TABLAS WHERE CLAVE ")
                                       + FilasParametros::Prefijo(prefijo) + QStringLiteral(" ORDER BY CLAVE"))) {
        for (; !rs.Eof(); rs.MoveNext()) claves << rs.Texto(QStringLiteral("CLAVE"));
    }
    rs.Close();
    return claves;
}

} // namespace

QString UsuarioEfectivo()
{
    // A user with a profile is judged by the profile's rows alone; rows under the user's own code
    // are not consulted.
    const QString& perfil = UsuarioActual.UsuarioPerfil;
    return Ocho(Trim(perfil).isEmpty() ? UsuarioActual.Codigo : perfil);
}

bool EsSupervisor()
{
    return Trim(UsuarioActual.Codigo) == kSupervisor || Trim(UsuarioActual.UsuarioPerfil) == kSupervisor;
}

bool TienePermiso(const QString& tipo, const QString& codigo)
{
    if (EsSupervisor()) return true;
    // The logic is negative: an existing row means forbidden, and no row means allowed. A new item
    // is therefore open to everyone until a row is written for it.
    return !ExisteClave(QStringLiteral("SI631") + UsuarioEfectivo() + tipo + codigo);
}

bool ControlaUsuarioHabilitado(const QString& tipo, const QString& codigo)
{
    if (TienePermiso(tipo, codigo)) return false;
    QString item;
    if (tipo == QLatin1String("S")) item = QStringLiteral("la sucursal");
    else if (tipo == QLatin1String("D")) item = QStringLiteral("el depósito");
    else if (tipo == QLatin1String("L")) item = QStringLiteral("la lista de precios");
    else item = QStringLiteral("el código de comprobante");
    Interfaz::MsgBox(QStringLiteral("Usted NO esta habilitado para operar con ") + item + QLatin1Char(' ') + codigo
                         + QLatin1Char('.'),
                     Interfaz::vbInformation, QStringLiteral("Control de Usuario"));
    return true;
}

void CodigosPermitidosUsuario()
{
    auto& p = Types::ParametrosEmpresa;
    // Both results are reset before the supervisor exit, so nothing stays from an earlier user.
    // For the supervisor the string remains empty, which stands for no restriction.
    p.CodigosPermitidos.clear();
    p.SinSucursalesPermitidas = false;
    if (EsSupervisor()) return;
    const int largo = p.LongitudSucursal;
    const QStringList sucursales = Claves(QStringLiteral("SI261"));
    // Starts from every SI261 branch and takes away the user's restricted ones. With a branch
    // length of 2 and branches 01, 02 and 03 the string is "01;02;03;"; a restriction on 02 leaves
    // "01;03;", and the last separator is then cut to give "01;03".
    QString lista;
    for (const QString& clave : sucursales) lista += Trim(Mid(clave, 6, largo)) + QLatin1Char(';');
    for (const QString& clave : Claves(QStringLiteral("SI631") + UsuarioEfectivo() + QLatin1Char('S')))
        lista.remove(Trim(Mid(clave, 15, largo)) + QLatin1Char(';'));
    if (lista.endsWith(QLatin1Char(';'))) lista.chop(1);
    // With no SI261 rows at all the string stays empty, since there is no branch to be restricted
    // from.
    if (lista.isEmpty() && !sucursales.isEmpty()) {
        // Restricted from every branch: an empty list would mean "no
        // restriction", so it gets a code that matches no branch.
        lista = SinSucursales;
        p.SinSucursalesPermitidas = true;
    }
    p.CodigosPermitidos = lista;
}

void QuitaItemsRestringidos(QWidget* lista, const QString& tipo, qint16 largo)
{
    if (!EsSupervisor()) {
        for (const QString& clave : Claves(QStringLiteral("SI631") + UsuarioEfectivo() + tipo)) {
            const QString codigo = Trim(Mid(clave, 15, largo));
            for (int i = 0; i < Controles::CantidadItems(lista); ++i) {
                const QString item = Controles::TextoItem(lista, i);
                // The code may stand at either end of the item text. With largo 2 and code 05,
                // both "05;Central" and "Central;05" match. The search stops after one removal, so
                // the shifted indexes do no harm and each row removes at most one item.
                if (Vb::Left(item, largo) == codigo || Vb::Right(item, largo + 1) == QLatin1Char(';') + codigo) {
                    Controles::QuitarItem(lista, i);
                    break;
                }
            }
        }
    }
    // Runs for the supervisor too, whose list is left whole but still gets its first item
    // selected.
    if (Controles::CantidadItems(lista) > 0) Controles::Seleccionar(lista, 0);
}

void QuitaItemsRestringidosSucursal(const QString& sucursal, QWidget* combo, const QString& tipo, qint16 largo)
{
    // The key is 5 family characters, the branch and one kind letter, so the code starts at branch
    // length + 7: position 9 for a 2-character branch. The branch passed in must have its full
    // width. The user plays no part here, so the supervisor's lists are cut as well.
    const int desde = Types::ParametrosEmpresa.LongitudSucursal + 7;
    for (const QString& clave : Claves(QStringLiteral("SI611") + sucursal + tipo, QStringLiteral("TABLAS.CLAVE"))) {
        const QString codigo = Trim(Mid(clave, desde, largo));
        for (int i = 0; i < Controles::CantidadItems(combo); ++i) {
            if (Vb::Left(Controles::TextoItem(combo, i), largo) == codigo) {
                Controles::QuitarItem(combo, i);
                break;
            }
        }
    }
    if (Controles::CantidadItems(combo) > 0) Controles::Seleccionar(combo, 0);
}

bool HayRestriccionesTipo(const QString& tipo)
{
    if (!RutinasGenerales::SeguridadActiva) return false;
    // Looks at the rows of all users, not just the current one, and stops at the first of the
    // kind.
    for (const QString& clave : Claves(QStringLiteral("SI631")))
        if (Trim(Mid(clave, 14, 1)) == tipo) return true;
    return false;
}

void ActualizaPermisoUsuarios(const QString& modo, const QString& tipo, const QString& codigo)
{
    RutinasGenerales::LimpiaVectores();
    if (modo == QLatin1String("B")) {
        for (const QString& clave : Claves(QStringLiteral("SI631")))
            if (Trim(Mid(clave, 14)) == tipo + codigo) RutinasZebrio::GrabaTablas(QStringLiteral("D"), Trim(clave), QString());
        return;
    }
    int numero = -1;
    qint16 registros = 0;
    if (!RutinasGenerales::AbrirUsuarios(QString(), numero, registros, QStringLiteral("R"))) return;
    QStringList codigos;
    // Reading starts at record 2; record 1 is not treated as a user. A failed read ends the loop,
    // and the users gathered so far are still processed.
    for (int i = 2; i <= registros; ++i) {
        QByteArray datos;
        if (!Archivos::LeerRegistro(numero, i, datos)) break;
        const auto r = RutinasGenerales::RegistroUsuario::DesdeBytes(datos);
        if (Trim(r.Codigo).isEmpty()) continue;
        const QString usuario = RutinasGenerales::CodificaUsuario(0, r.Codigo);
        const QString u = Trim(usuario);
        if (u == kSupervisor || u == QLatin1String("DOROZ") || u == QLatin1String("ZUREVA")) continue;
        // users under a profile are tested through the profile's rows
        if (!Trim(r.UsuarioPerfil).isEmpty()) continue;
        codigos << usuario;
    }
    Archivos::Cerrar(numero);
    // The user file is already closed when the rows are written. The existence test keeps a
    // repeated call from inserting a key twice.
    for (const QString& usuario : codigos) {
        const QString clave = QStringLiteral("SI631") + Ocho(usuario) + tipo + codigo;
        if (!ExisteClave(clave)) RutinasZebrio::GrabaTablas(QStringLiteral("I"), clave, QString());
    }
}

void LeeOpcionesUsuario(QString& usuario, const QString& grupo, QString& opciones)
{
    if (Trim(usuario).isEmpty())
        usuario = Trim(UsuarioActual.UsuarioPerfil).isEmpty() ? UsuarioActual.Codigo : UsuarioActual.UsuarioPerfil;
    usuario = Ocho(usuario);
    // This default is what the supervisor and a user without a row for the group receive.
    opciones = QString(100, QLatin1Char('N'));
    if (Trim(usuario) == kSupervisor) return;
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE=")
                                       + Comillas(QStringLiteral("SI051") + usuario + grupo)))
        opciones = Vb::Left(Trim(rs.Texto(QStringLiteral("FUNCION"))) + QString(100, QLatin1Char('N')), 100);
    rs.Close();
}

void AsignaAuxiliarUsuario(QWidget* control)
{
    const QString auxiliar = Trim(UsuarioActual.Auxiliar);
    // Without an auxiliary value the control keeps its content and its enabled state.
    if (auxiliar.isEmpty()) return;
    if (Controles::EsLista(control)) RutinasGenerales::SeleccionaCodigoLista(control, auxiliar);
    else Controles::PonerTexto(control, auxiliar);
    Controles::Habilitar(control, false);
}

} // namespace RutinasZebrio
