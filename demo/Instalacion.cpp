#include "Instalacion.h"

#include "Carpetas.h"
#include "Diario.h"
#include "ObraServidor.h"
#include "Puesta.h"

#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "shell/ConstantesInicio.h"
#include "platform/Ansi.h"
#include "platform/AlmacenRegistro.h"
#include "platform/Archivos.h"
#include "platform/ErroresSistema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <utility>
#include <optional>
#include <array>

namespace Instalacion {

QString ConBarra(const QString& carpeta)
{
    // "x/lnk/.." is where the system reaches it, not x
    QString c = carpeta.split(QLatin1Char('/')).contains(QLatin1String("..")) ? Carpetas::Limpia(carpeta) : QDir::cleanPath(carpeta);
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

namespace {

// Owner and group only, like the users file: the settings file keeps the
// server password (scrambled, not ciphered).
constexpr QFileDevice::Permissions kSoloGrupo = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

bool EscribirBytes(const QString& ruta, const QByteArray& bytes, QString* error,
                   std::optional<QFileDevice::Permissions> permisos = std::nullopt)
{
    QFile f(ruta);
    // an existing file keeps its rights on open: narrow them before the text goes in
    const bool abierto = permisos ? f.open(QIODevice::WriteOnly | QIODevice::Truncate, *permisos)
                                  : f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!abierto || (permisos && !f.setPermissions(*permisos))) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta;
        return false;
    }
    // a full disk shows only here: a file cut short is a failure, never a success
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

// Text with CR LF line ends, in the code page of the installation's files.
bool Escribir(const QString& ruta, const QString& texto, QString* error,
              std::optional<QFileDevice::Permissions> permisos = std::nullopt)
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return EscribirBytes(ruta, Ansi::Codificar(t), error, permisos);
}

// The companies list with this company's line in place of its earlier one,
// read and matched as the program reads it: the other lines stay byte for
// byte. False with the reason when the list there cannot be read whole.
bool ListaEmpresas(const QString& ruta, const QString& codigo, const QString& carpeta, QByteArray& lista, QString* error)
{
    QByteArray datos;
    const Archivos::Lectura lectura = Archivos::LeerCompleto(ruta, datos);
    if (lectura != Archivos::Lectura::Leido && lectura != Archivos::Lectura::NoExiste) {
        if (error) *error = Archivos::MotivoLectura(lectura, ruta);
        return false;
    }
    lista = RutinasGenerales::ListaConEmpresa(datos, codigo, carpeta);
    return true;
}

// Before anything is made: a companies list there that the build could not
// read whole (a FIFO, a device, a folder), or a code or folder its line
// cannot hold, is refused; the reason in *error.
bool ControlarLista(const QString& ruta, const QString& codigo, const QString& carpeta, QString* error)
{
    const Archivos::Lectura lectura = Archivos::ControlaArchivoPropio(ruta);
    QString motivo, consejo;
    if (lectura != Archivos::Lectura::Leido && lectura != Archivos::Lectura::NoExiste)
        motivo = Archivos::MotivoLectura(lectura, ruta);
    else if (RutinasGenerales::CodigoComparable(codigo).isEmpty() || codigo.contains(QLatin1Char(','))
             || Archivos::RutaConControles(codigo))
        motivo = QStringLiteral("El código de empresa \"") + codigo
                 + QStringLiteral("\" no puede ir en el archivo de empresas: no puede estar en blanco ni tener comas ni caracteres de control.");
    else if (Archivos::RutaConControles(carpeta))
        motivo = QStringLiteral("La carpeta de la empresa tiene caracteres de control: no puede ir en el archivo de empresas.");
    else {
        const auto escribible = [](const QString& texto) { return Ansi::Decodificar(Ansi::Codificar(texto)) == texto; };
        const QString texto = escribible(codigo) ? carpeta : codigo;
        if (!escribible(texto))
            motivo = QStringLiteral("\"") + texto + QStringLiteral("\" tiene caracteres que el archivo de empresas (Windows-1252) no puede escribir.");
        // the folder's name is the user's to choose: the scripts take it from the environment
        if (texto == carpeta && !motivo.isEmpty())
            consejo = QStringLiteral(" Elija una carpeta cuyo nombre no los tenga (con scripts/demo y scripts/rivi12, RIVI12_DEMO_DIR=CARPETA).");
    }
    if (motivo.isEmpty()) return true;
    if (error) *error = motivo + QStringLiteral(" No se creó nada.") + consejo;
    return false;
}

// A SQLite database of the company built whole in the run's folder obra by
// construir; false with the reason in *motivo.
bool BaseSqlite(const QString& ruta, const std::function<bool(QSqlDatabase&, QString*)>& construir, QString* motivo)
{
    const QString conexion = QStringLiteral("instalacion_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(ruta);
        if (!db.open()) *motivo = QStringLiteral("No se puede abrir la base: ") + db.lastError().text();
        else ok = construir(db, motivo);
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    return ok;
}

// The company's databases on SQLite, built in the folder obra: the company
// file and, with its scripts, the external database TERC.db.
bool ConstruirBasesSqlite(const QString& obra, const Opciones& o, QString* motivo)
{
    if (!BaseSqlite(obra + o.ArchivoBase, [&](QSqlDatabase& db, QString* m) { return EjecutarScripts(db, o, m); }, motivo)) return false;
    Paso("escrita");
    if (o.CarpetaEsquemaTerceros.isEmpty()) return true;
    return BaseSqlite(obra + PrefijoTerceros(o) + QStringLiteral("db"),
                      [&](QSqlDatabase& db, QString* m) {
                          bool ok = db.transaction() && EsquemaSql::EjecutarCarpeta(db, o.CarpetaEsquemaTerceros, m);
                          for (const QString& s : o.ScriptsTerceros)
                              if (ok) ok = EsquemaSql::EjecutarArchivo(db, s, m);
                          return ok && db.commit();
                      },
                      motivo);
}

bool CrearUsuarios(const Opciones& o, QString* error)
{
    std::vector<RutinasGenerales::RegistroUsuario> usuarios;
    // Every users file holds the built-in security administrator (without a
    // password: security off) and the supervisor.
    QStringList codigos = o.Usuarios;
    for (const QString& propio : {QStringLiteral("DOVOZ"), QStringLiteral("DOROZ")})
        if (!codigos.contains(propio)) codigos.prepend(propio);
    for (const QString& codigo : codigos) {
        RutinasGenerales::RegistroUsuario u;
        u.Codigo = codigo;
        u.Nombre = codigo;
        u.Nivel = QStringLiteral("9");
        usuarios.push_back(u);
    }
    const QString ruta = o.CarpetaEmpresa + QStringLiteral("Kel2Pas.dat");
    if (!RutinasGenerales::EscribeArchivoUsuarios(ruta, RutinasGenerales::CabeceraUsuarios{}, usuarios)) {
        if (error) *error = QStringLiteral("No se puede escribir ") + ruta;
        return false;
    }
    return true;
}

} // namespace

QString PrefijoTerceros(const Opciones& o)
{
    if (o.CarpetaEsquemaTerceros.isEmpty()) return {};
    // on SQLite the file TERC.db of the company folder, attached under that name
    if (!EsServidor(o)) return QStringLiteral("TERC.");
    return o.Motor == QLatin1String("POSTGRESQL") ? QStringLiteral("terc.") : o.BaseServidor + QStringLiteral("_terc.");
}

QString TextoKel2Base(const Opciones& o)
{
    QString t = QStringLiteral("[DATABASE]\n");
    if (EsServidor(o)) {
        t += QStringLiteral("BASE=") + o.Motor + QLatin1Char('\n');
        t += QStringLiteral("SERVER=") + o.Servidor
             + (o.Puerto.isEmpty() ? QString() : QLatin1Char(':') + o.Puerto) + QLatin1Char('\n');
        t += QStringLiteral("ARCHIVO=") + o.BaseServidor + QLatin1Char('\n');
        t += QStringLiteral("USUARIO=") + o.UsuarioServidor + QLatin1Char('\n');
        if (!o.ClaveServidor.isEmpty())
            t += QStringLiteral("PWD=") + RutinasBaseDatos::CodificaClave(o.ClaveServidor, true) + QLatin1Char('\n');
        if (!o.VersionBase.isEmpty()) t += QStringLiteral("VERSIONBASE=") + o.VersionBase + QLatin1Char('\n');
        // The SQL forms of the server: without them the file engine's ones
        // apply (#dates#, "DELETE * FROM", "&"), which a server refuses.
        t += QStringLiteral("FECHA='\nDELETE_FROM=DELETE FROM\nFORMATOFECHA=YYYY-MM-DD\n");
        if (o.Motor == QLatin1String("POSTGRESQL")) t += QStringLiteral("CONCATENACION=||\n");
    } else {
        t += QStringLiteral("BASE=ACCESS\n");
        t += QStringLiteral("ARCHIVO=") + o.ArchivoBase + QLatin1Char('\n');
    }
    t += QStringLiteral("TRANSACCIONES=S\nE-MAIL=NULL\n\n[CONTABILIDAD]\nBASE=SIN CONEXION\n\n[TERCEROS]\nARCHIVO=")
         + PrefijoTerceros(o) + QLatin1Char('\n');
    return t;
}

namespace {

// A value of the program's registry key, written through the store: its
// code, so that a failure is one line of the builder's, never a box.
long GrabarRegistro(AlmacenRegistro::HKEY raiz, const QString& seccion, const QString& nombre, const QString& valor)
{
    AlmacenRegistro::HKEY clave = 0;
    long r = AlmacenRegistro::CrearClave(raiz, ConstantesInicio::ClaveRegistroBase + Registry::NormalizaClave(seccion), clave);
    if (r != 0) return r;
    r = AlmacenRegistro::EscribirValor(clave, Registry::NormalizaClave(nombre), AlmacenRegistro::REG_SZ, valor);
    AlmacenRegistro::CerrarClave(clave);
    return r;
}

// A replay's files and company, for the message: the files put back, or
// those not, what is whole, and how the rest is finished; never advice that
// would build a whole company again.
QString TextoDetenida(const Diario::Resultado& r, const QString& carpeta);

// What a replay left as no longer the run's: a folder with what it holds
// that the build did not put there, and that it may go.
QString TextoAjenos(const Diario::Resultado& r)
{
    QStringList t;
    for (const QString& a : r.ajenos) {
        const QStringList extranos = r.extranos.value(a);
        // only a work folder is no build's again: the installation's and the company's hold the next one
        t << (extranos.isEmpty() ? a
                                 : a + QStringLiteral(" (guarda ") + extranos.join(QStringLiteral(", "))
                                       + QStringLiteral(", que esa creación no puso; lo que ella puso ya no está")
                                       + (r.obrasAjenas.contains(a) ? QStringLiteral(": si eso no hace falta, la carpeta puede quitarse)") : QStringLiteral(")")));
    }
    return QStringLiteral(" Se dejó sin tocar lo que ya no es lo que hizo esa creación: ") + t.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// What the run made that could not be removed, with why; while its journal
// stays, how to go on.
QString TextoSinQuitar(const Diario::Resultado& r)
{
    QStringList t;
    for (const QString& s : r.sinQuitar) t << s.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") + s.section(QLatin1Char('|'), 1) + QLatin1Char(')');
    return QStringLiteral(" No se pudo quitar ") + t.join(QStringLiteral(", ")) + QStringLiteral(", que esa creación hizo")
           + (r.quitado ? QStringLiteral(".") : QStringLiteral(": su diario queda; cuando eso pueda quitarse, corra de nuevo."));
}

QString TextoReposicion(const Diario::Resultado& r, const QString& carpeta, const QString& empresaEntera)
{
    if (r.detenida) return QStringLiteral(" Al deshacerla") + TextoDetenida(r, ConBarra(QFileInfo(carpeta).absoluteFilePath()));
    QString t = r.servidor;
    if (!r.noRepuestos.isEmpty()) {
        t += QStringLiteral(" No se pudo volver a dejar como estaba: ") + r.noRepuestos.join(QStringLiteral(", "))
             + QStringLiteral("; lo que tenía está guardado y la próxima creación en ") + carpeta
             + QStringLiteral(" lo repone antes de empezar.");
        if (!empresaEntera.isEmpty()) t += QLatin1Char(' ') + empresaEntera;
    } else if (!r.nombrados.isEmpty()) {
        t += QLatin1Char(' ') + r.nombrados.join(QStringLiteral(", "))
             + (r.nombrados.size() > 1 ? QStringLiteral(" quedaron como estaban.") : QStringLiteral(" quedó como estaba."));
    }
    if (!r.ajenos.isEmpty()) t += TextoAjenos(r);
    if (!r.sinQuitar.isEmpty()) t += TextoSinQuitar(r);
    return t;
}

// Why a replay that found the companies list saved anew (someone else's
// now) would leave it naming a company whose folder it removes; empty when
// it would not.
Diario::Objecion ListaSinCarpetas(const QString& instalacion)
{
    const QString lista = QDir::cleanPath(QFileInfo(instalacion + QStringLiteral("Kel2Emp.dat")).absoluteFilePath());
    return [lista](const QStringList& ajenos, const QStringList& quitadas) -> QString {
        bool suya = true;
        for (const QString& a : ajenos)
            if (Carpetas::Misma(a, lista)) suya = false;
        if (suya || quitadas.isEmpty()) return {};
        QByteArray datos;
        if (Archivos::LeerCompleto(lista, datos) != Archivos::Lectura::Leido) return {};
        const QString arriba = QFileInfo(lista).absolutePath();
        for (const RutinasGenerales::LineaEmpresas& l : RutinasGenerales::LineasEmpresas(datos)) {
            if (!l.empresa || l.carpeta.isEmpty()) continue;
            const QString f = QString(l.carpeta).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // a relative folder is read from wherever the program runs: the installation's or its parent's
            QStringList posibles = {f};
            if (!QDir::isAbsolutePath(f)) posibles = {arriba + QLatin1Char('/') + f, QFileInfo(arriba).absolutePath() + QLatin1Char('/') + f};
            for (const QString& p : std::as_const(posibles))
                for (const QString& q : quitadas)
                    // by the folders themselves: a line may name it through a link, to the installation or inside it
                    if (Carpetas::Dentro(p, q))
                        return lista + QStringLiteral(" se guardó de nuevo después y nombra la empresa ") + l.codigo + QStringLiteral(" en ") + l.carpeta
                               + QStringLiteral(", que esa creación hizo y se quitaría: quite esa línea de ") + lista
                               + QStringLiteral(" (o vuelva a dejarlo como estaba antes) y corra de nuevo");
        }
        return {};
    };
}

// A replay that touched nothing because not everything could be put back:
// where the earlier files are, and how to go on.
QString TextoDetenida(const Diario::Resultado& r, const QString& carpeta)
{
    QStringList partes;
    bool apartados = false;
    for (const QString& f : r.faltan)
        partes << QStringLiteral("la base de antes de ") + f.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" ya no está (se había apartado en ")
                      + f.section(QLatin1Char('|'), 1) + QLatin1Char(')');
    for (const QString& c : r.cambiados) {
        partes << c.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" ya no es lo que puso esa creación, y lo que había antes está en ")
                      + c.section(QLatin1Char('|'), 1);
        apartados = true;
    }
    if (!r.sinCopia.isEmpty())
        partes << QStringLiteral("falta la copia de cómo estaba ") + r.sinCopia.join(QStringLiteral(", ")) + QStringLiteral(" (en ") + carpeta
                      + QStringLiteral(".rivi12-demo.diario.d/)");
    for (const QString& s : r.sinNombre)
        partes << s.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" guarda ") + s.section(QLatin1Char('|'), 1)
                      + QStringLiteral(", que el diario, de una versión anterior, no nombra: puede ser lo que esa creación dejó a medio hacer o algo de "
                                       "otro; si no hace falta, quite esa carpeta y corra de nuevo");
    if (!r.ilegibles.isEmpty())
        partes << QStringLiteral("no se puede leer ") + r.ilegibles.join(QStringLiteral(", "))
                      + QStringLiteral(": no se sabe si es lo que esa creación hizo; dele permiso de lectura (o quítelo si no hace falta) y "
                                       "corra de nuevo");
    if (!r.objecion.isEmpty()) partes << r.objecion;
    QString t = QStringLiteral(": no se puede reponer todo (") + partes.join(QStringLiteral("; "))
                + QStringLiteral("), así que no se tocó nada y la empresa quedó a medio hacer; el diario ") + carpeta
                + QStringLiteral(".rivi12-demo.diario queda");
    t += apartados ? QStringLiteral(", con lo apartado.") : QStringLiteral(".");
    if (!r.faltan.isEmpty() || apartados || !r.sinCopia.isEmpty())
        t += QStringLiteral(" Ponga cada archivo de antes en su lugar (o una copia igual) y corra de nuevo; para quedarse con la empresa como está, "
                            "quite el diario.");
    return t;
}

// What a run that did not end left (its journal) is put back before
// anything else; one line says so. False, with the line in *error, when it
// could not all be put back.
bool TerminarPuestas(const QString& instalacion, const QStringList& extras, const std::function<void(const QString&)>& aviso, QString* error);

bool ReponerCortada(Diario& diario, const QString& instalacion, const std::function<void(const QString&)>& aviso, QString* error)
{
    if (!diario.Pendiente()) return true;
    const Diario::Resultado r = diario.Reponer(DeshacerCortado, ConfirmadaCortada, ListaSinCarpetas(instalacion));
    Paso("repuesta");
    if (!r.fuera.isEmpty()) {
        if (error)
            *error = QStringLiteral("El diario de ") + instalacion + QStringLiteral(" nombra lo que está fuera de esa carpeta (")
                     + r.fuera.join(QStringLiteral(", "))
                     + (r.actuada ? QStringLiteral("), que se encontró al reponer: no se tocó nada fuera de ella y el diario queda.")
                                  : QStringLiteral("): no se tocó nada y el diario queda."));
        return false;
    }
    QString t = QStringLiteral("Una creación anterior en ") + instalacion;
    if (r.detenida) {
        if (error) *error = t + QStringLiteral(" no terminó") + TextoDetenida(r, ConBarra(QFileInfo(instalacion).absoluteFilePath()));
        return false;
    }
    if (r.terminada && !r.ilegibles.isEmpty()) {
        if (error)
            *error = t + QStringLiteral(" había terminado, pero no se puede leer ") + r.ilegibles.join(QStringLiteral(", "))
                     + QStringLiteral(": no se sabe si es lo que esa creación hizo; dele permiso de lectura (o quítelo si no hace falta) y corra de nuevo. "
                                      "Nada se deshizo y su diario queda.");
        return false;
    }
    if (r.terminada && !r.sinQuitar.isEmpty())
        t += QStringLiteral(" había terminado: nada se deshizo.") + TextoSinQuitar(r);
    else if (r.terminada)
        t += r.noRepuestos.isEmpty() ? QStringLiteral(" había terminado: se quitó su diario, sin deshacer nada.")
                                     : QStringLiteral(" había terminado, pero no se pudo quitar su diario, ") + r.noRepuestos.join(QStringLiteral(", "))
                                           + QStringLiteral(": nada se deshizo; la próxima corrida lo intenta de nuevo.");
    else
        t += (r.conservada ? QStringLiteral(" no terminó después de que el servidor guardó la empresa: quedó completa, como la dejó.")
              : r.intacto ? QStringLiteral(" no terminó.")
                          : QStringLiteral(" no terminó: se repuso lo que había cambiado."))
             + TextoReposicion(r, instalacion, QString());
    if (r.terminada && !r.ajenos.isEmpty()) t += TextoAjenos(r);
    if (!r.noRepuestos.isEmpty() || r.servidorPendiente || !r.sinQuitar.isEmpty()) {
        if (error) *error = SenalRecibida() ? Interrupcion() + QLatin1Char(' ') + t : t;
        return false;
    }
    if (aviso) aviso(t);
    return true;
}

// The folder, ruta itself or the nearest above it (links resolved), for
// which es says yes; empty when there is none below propia (the walk stops
// at the installation's own folder, by its identity).
QString Arriba(const QString& ruta, const QString& propia, const std::function<bool(const QString&)>& es)
{
    for (QString c = Carpetas::Real(ruta); !c.isEmpty(); c = c == QLatin1String("/") ? QString() : QFileInfo(c).absolutePath()) {
        if (Carpetas::Misma(c, propia)) return {};
        if (es(ConBarra(c))) return ConBarra(c);
    }
    return {};
}

// The hive's "Directorio" as written, and as the program reads it ("\\" as
// "/", blanks trimmed).
QString Directorio(const QString& hive, QString* leida = nullptr)
{
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    const QString directorio = AlmacenRegistro::ValorEnArchivo(hive, ConstantesInicio::ClaveRegistroBase + QStringLiteral("Varios"),
                                                               QStringLiteral("Directorio"));
    if (leida) *leida = QString(directorio).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    return directorio;
}

// A refusal's end for an installation whose build did not end: how its
// next start puts it back.
QString SinTerminar(const QString& instalacion)
{
    return QStringLiteral(" no terminó (su diario .rivi12-demo.diario sigue allí): no se hizo nada. Su próximo inicio la repone: corra "
                          "primero scripts/demo o scripts/rivi12 con RIVI12_DEMO_DIR=")
           + ConstantesInicio::Citado(instalacion) + QStringLiteral(", y después esto de nuevo.");
}

// Another place than the installation folder, named by its settings: the
// registry hive's "Directorio" (the installation folder the program reads),
// or a line of its companies list naming a company inside another
// installation (a folder holding its own hive or companies list: a folder
// moved or copied keeps the absolute paths of where it was, and the program
// would work on that other installation's company), or in one whose build
// did not end (its next start may put that company back). A company kept
// anywhere else is the user's and is used. One line naming the place and
// how to go on; empty when the folder is used where it is.
QString LugarAjeno(const QString& carpeta, const QString& hive)
{
    const QString instalacion = ConBarra(QFileInfo(carpeta).absoluteFilePath());
    QString otra;
    const QString directorio = Directorio(hive, &otra);
    // a relative one is read from where the program runs: here, or beside the folder
    const bool suya = otra.isEmpty() || Carpetas::Misma(otra, instalacion)
                      || (!QDir::isAbsolutePath(otra) && Carpetas::Misma(QFileInfo(QDir::cleanPath(instalacion)).absolutePath() + QLatin1Char('/') + otra, instalacion));
    if (!suya) {
        const QString t = instalacion + QStringLiteral(" es la instalación de ") + directorio + QStringLiteral(" (el valor Directorio de ") + hive
                          + QStringLiteral(", que es lo que el programa lee)");
        // moved here (a home moved, a disk renamed): no installation is left where it names, so only its settings can follow it
        const QString alli = ConBarra(otra);
        if (!QFileInfo::exists(alli + QStringLiteral("Kel2Emp.dat")) && !QFileInfo::exists(alli + QStringLiteral("registro/maquina.ini")))
            return t + QStringLiteral(", donde ya no hay ninguna instalación: no se hizo nada. Si la instalación se movió aquí, cambie en ") + hive
                   + QStringLiteral(" el valor \"Directorio\" a \"") + instalacion + QStringLiteral("\" y, en ") + instalacion
                   + QStringLiteral("Kel2Emp.dat, ") + alli + QStringLiteral(" por ") + instalacion
                   + QStringLiteral(" en cada línea que lo nombre; si no, haga la empresa de nuevo en una carpeta vacía.");
        return t + QStringLiteral(": no se hizo nada. Úsela en ") + directorio
               + QStringLiteral(" (vuelva a ponerla allí) o haga la empresa de nuevo en una carpeta vacía.");
    }
    QByteArray datos;
    const QString lista = instalacion + QStringLiteral("Kel2Emp.dat");
    if (Archivos::LeerCompleto(lista, datos) != Archivos::Lectura::Leido) return {};
    for (const RutinasGenerales::LineaEmpresas& l : RutinasGenerales::LineasEmpresas(datos)) {
        const QString f = QString(l.carpeta).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // a relative one as the program reads it: from where it runs
        if (!l.empresa || f.isEmpty() || !QFileInfo(f).isDir()) continue;
        const QString nombrada = lista + QStringLiteral(" nombra la empresa ") + l.codigo + QStringLiteral(" en ") + l.carpeta;
        // by the company folder itself, whatever path reaches it (a bind mount), or where it is, through any
        // link: a build of it that did not end may yet put it back
        QString cortada = Diario::EnCreacion(f);
        if (cortada.isEmpty())
            cortada = Arriba(f, instalacion, [](const QString& c) {
                return Diario(c).Pendiente() || (Puesta::Pendiente(c) && QFileInfo::exists(c + QStringLiteral("Kel2Emp.dat")));
            });
        if (!cortada.isEmpty())
            return nombrada + QStringLiteral(", que está en la instalación ") + cortada + QStringLiteral(", cuya creación") + SinTerminar(cortada);
        // a mark naming an installation no longer there (moved since): whether that build ended cannot be read
        const QString marcada = Diario::Marcada(f);
        if (!marcada.isEmpty() && !QFileInfo(marcada).isDir())
            return nombrada + QStringLiteral(", que lleva la marca de una creación de la instalación ") + marcada
                   + QStringLiteral(", que ya no está allí (") + ConBarra(f) + QStringLiteral(".rivi12-demo.creacion): no se sabe si esa creación terminó, "
                                                                          "y no se hizo nada. Si esa instalación se movió, corra primero scripts/demo o "
                                                                          "scripts/rivi12 con RIVI12_DEMO_DIR en su lugar de ahora, que la repone; si ya "
                                                                          "no existe, quite esa marca. Después, esto de nuevo.");
        // a company folder that is a link (its data on another disk) is still this installation's, but
        // not one below another installation reached from inside (a link or a bind mount to it)
        const bool dentro = Carpetas::Dentro(f, instalacion, false);
        if (dentro && Carpetas::Misma(f, instalacion)) continue;
        const QString ajena = Arriba(dentro ? QFileInfo(Carpetas::Limpia(f)).absolutePath() : f, instalacion, [](const QString& c) {
            return QFileInfo::exists(c + QStringLiteral("Kel2Emp.dat")) || QFileInfo::exists(c + QStringLiteral("registro/maquina.ini"));
        });
        if (ajena.isEmpty()) continue;
        // a moved installation's line: the same company here, below the same name
        const QString aqui = instalacion + ConBarra(Carpetas::Real(f)).mid(ajena.size());
        return nombrada + QStringLiteral(", que está dentro de otra instalación, ") + ajena
               + QStringLiteral(" (tiene su propio registro o lista de empresas; el programa trabajaría sobre aquella empresa): no se hizo nada. ")
               + (QFileInfo(aqui).isDir() ? QStringLiteral("Si la empresa es la de ") + aqui + QStringLiteral(", ponga esa carpeta en esa línea; si no, quite ")
                                          : QStringLiteral("Use esa empresa desde aquella instalación, o quite "))
               + QStringLiteral("esa línea de ") + lista
               // a list with no registry beside it may be a stray copy, which only the user can tell
               + (QFileInfo::exists(ajena + QStringLiteral("registro/maquina.ini"))
                      ? QString()
                      : QStringLiteral("; si ") + ajena + QStringLiteral(" no es una instalación, saque de allí ") + ajena + QStringLiteral("Kel2Emp.dat"))
               + QLatin1Char('.');
    }
    return {};
}

} // namespace

bool Reponer(const QString& carpeta, const std::function<void(const QString&)>& aviso, QString* error)
{
    const QString instalacion = ConBarra(carpeta);
    if (!QFileInfo(instalacion).isDir()) return true;
    {
        Diario diario(instalacion);
        // nothing left by another run: no lock either, so a lot runs on a folder it may not write
        const QStringList hives = {instalacion + QStringLiteral("registro")};
        const bool puestas = Puesta::Quedan(instalacion, hives);
        if (diario.Pendiente() || puestas) {
            const AtencionSenales senales;
            if (!diario.Tomar(error) || !ReponerCortada(diario, instalacion, aviso, error) || !TerminarPuestas(instalacion, hives, aviso, error))
                return false;
        }
    }
    // used only where it is: what a killed build left was put back first, inside the folder only
    const QString ajeno = LugarAjeno(instalacion, instalacion + QStringLiteral("registro/maquina.ini"));
    if (ajeno.isEmpty()) return true;
    if (error) *error = ajeno;
    return false;
}

QString Ajeno(const QString& hive)
{
    QString directorio;
    Directorio(hive, &directorio);
    // read as the program reads it, from where it runs
    if (directorio.isEmpty() || !QFileInfo(directorio).isDir()) return {};
    // its own build that did not end: its companies may be half made, and its next start puts them back
    const Diario propio(ConBarra(directorio));
    if (propio.Pendiente() && !propio.Terminada())
        return QStringLiteral("La creación de la instalación ") + ConBarra(directorio) + SinTerminar(ConBarra(directorio));
    if (Puesta::Pendiente(directorio))
        return QStringLiteral("La creación de la instalación ") + ConBarra(directorio)
               + QStringLiteral(" no terminó de ponerse en su lugar (su registro .rivi12-demo.puesta sigue allí): no se hizo nada. Su próximo inicio la "
                                "termina: corra primero scripts/demo o scripts/rivi12 con RIVI12_DEMO_DIR=")
               + ConstantesInicio::Citado(ConBarra(directorio)) + QStringLiteral(", y después esto de nuevo.");
    return LugarAjeno(ConBarra(directorio), hive);
}

QString ClavePendiente(const QString& carpeta)
{
    const Diario diario(ConBarra(carpeta));
    if (!diario.Pendiente()) return {};
    bool confirmacion = false;
    const QStringList s = diario.ServidorPendiente(&confirmacion);
    // a MariaDB company's objects, or whether a PostgreSQL commit took effect
    if (s.size() < 5 || (s[0] != QLatin1String("MYSQL") && !confirmacion)) return {};
    return s[3] + QStringLiteral(" on ") + s[1] + (s[2].isEmpty() ? QString() : QLatin1Char(':') + s[2]);
}

namespace {

// What a failed build left, for its one message.
struct Final {
    QString motivo, estadoSqlite;
    bool dudosa = false;            // the commit was sent and its answer lost
    bool cortada = false;           // that answer's wait was cut by the program: a signal (senal) or the bound
    int senal = 0;                  // the signal that had come when the build stopped
    bool confirmada = false;        // the server had answered the commit
    bool empresaAnterior = false;   // an earlier company was there
    bool basesPuestas = false;      // its databases had taken their places
    Diario::Resultado r;
};

// How long the undo of a build a signal stopped may take as a whole; what
// is left then stays journaled, with the folder, for the next start.
QDeadlineTimer PlazoDeshacer()
{
    if (!SenalRecibida()) return QDeadlineTimer(QDeadlineTimer::Forever);
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("RIVI12_INSTALACION_DESHACER_MS", &ok);
    return QDeadlineTimer(ok && ms >= 0 ? ms : 800);
}

// The one way every failed build ends, whatever ended it (a failed step, a
// signal, a fired bound, a lost link, a server restarted): the build's own
// link is let go, and its journal is replayed as the next start would
// replay it, the server's part on a new link by the journal's entries and
// the run's mark, a commit that was sent asked of the server there (taken:
// the company stays whole; unknown: journal and folder stay). What was undone.
Diario::Resultado DeshacerCreacion(Diario& diario, ObraServidor* obra, const Opciones& o, bool confirmada)
{
    if (obra) obra->Soltar();
    const QDeadlineTimer plazo = PlazoDeshacer();
    return diario.Reponer(
        [&](const QStringList& campos, const QStringList& objetos, bool* ok) {
            return obra ? obra->Deshacer(campos, objetos, ok, plazo)
                        : DeshacerEnServidor(campos, objetos, o.ClaveServidor, ok, QStringLiteral("esta creación"), plazo);
        },
        [&](const QStringList& campos, const QString& marca, QString* m) {
            return confirmada ? Diario::Confirmada::Si : ConfirmadaEnServidor(campos, marca, o.ClaveServidor, m);
        });
}

QString NombreSenal(int senal)
{
    return QStringLiteral("SIG") + QString::fromLatin1(sigabbrev_np(senal));
}

// Why the build never heard the commit's answer: the link lost, or the
// program's own cut of the wait (a signal; the bound, the server silent).
// conSenal: the signal is named here, the line has not named it yet.
QString EsperaConfirmacion(const Final& f, bool conSenal)
{
    if (!f.cortada) return QStringLiteral("Se perdió la conexión mientras se confirmaba");
    if (!f.senal) return QStringLiteral("El servidor no respondió a tiempo a la confirmación");
    return (conSenal ? QStringLiteral("La señal ") + NombreSenal(f.senal) : QStringLiteral("La interrupción"))
           + QStringLiteral(" cortó la espera de la respuesta a la confirmación");
}

// A commit the server had taken, though the build did not hear it: the
// company is whole. tardia: a signal that came after that wait, named too.
QString Conservada(const Final& f, const Opciones& o, bool conSenal, int tardia = 0)
{
    QString t = f.dudosa ? QLatin1Char(' ') + EsperaConfirmacion(f, conSenal) + QStringLiteral(", pero el servidor la había guardado: la empresa ")
                                 + o.CodigoEmpresa + QStringLiteral(" quedó completa.")
                         : QStringLiteral(" El servidor ya había guardado la empresa ") + o.CodigoEmpresa + QStringLiteral(": quedó completa.");
    if (tardia) t.insert(t.size() - 1, QStringLiteral(" (la señal ") + NombreSenal(tardia) + QStringLiteral(" llegó después)"));
    return t;
}

// A failed build's one message: why it stopped, then what its undo left.
QString TextoFinal(const Final& f, const Opciones& o)
{
    QString t = f.motivo;
    if (!t.endsWith(QLatin1Char('.'))) t += QLatin1Char('.');
    t += f.estadoSqlite;
    const Diario::Resultado& r = f.r;
    if (f.dudosa && !r.conservada)
        t += QLatin1Char(' ') + EsperaConfirmacion(f, false)
             + (r.intacto ? QStringLiteral(".") : QStringLiteral(", y el servidor dice que no la guardó."));
    if (r.conservada && f.confirmada) {
        t += QStringLiteral(" La creación no terminó después de que el servidor guardó la empresa ") + o.CodigoEmpresa
             + QStringLiteral(": quedó completa, como la dejó.");
        if (!r.noRepuestos.isEmpty())
            t += QStringLiteral(" No se pudo quitar su diario, ") + r.noRepuestos.join(QStringLiteral(", ")) + QStringLiteral(": la próxima corrida en ")
                 + o.CarpetaInstalacion + QStringLiteral(" sólo lo quita, sin deshacer nada.");
        if (!r.sinQuitar.isEmpty()) t += TextoSinQuitar(r);
        return t;
    }
    QString entera;
    // the server had taken the commit whose answer was lost: every other step was done
    if (r.conservada) t += Conservada(f, o, false);
    else if (f.empresaAnterior && !f.basesPuestas)
        entera = QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" que ya había sigue completa: sus bases no se tocaron.");
    else if (!f.empresaAnterior)
        entera = QStringLiteral("No hay empresa ") + o.CodigoEmpresa + QStringLiteral(" completa en ") + o.CarpetaInstalacion
                 + QStringLiteral(" hasta que eso se reponga.");
    return t + TextoReposicion(r, o.CarpetaInstalacion, entera);
}

} // namespace

namespace {

// ruta relative to the installation folder instalacion (with its "/"),
// by its text or, through links, by the folders themselves; empty when it
// lies outside.
QString RelativaA(const QString& ruta, const QString& instalacion)
{
    const QString limpia = QDir::cleanPath(Carpetas::Limpia(ruta));
    if (limpia.startsWith(instalacion) && limpia.size() > instalacion.size()) return limpia.mid(instalacion.size());
    // reached through a link or a bind mount: by the folders themselves
    QStringList abajo;
    for (QString c = limpia; !c.isEmpty() && c != QLatin1String("/"); c = QFileInfo(c).absolutePath()) {
        if (!abajo.isEmpty() && Carpetas::Misma(c, instalacion)) return abajo.join(QLatin1Char('/'));
        abajo.prepend(QFileInfo(c).fileName());
    }
    return {};
}

// What runs that did not end left in the installation: a record is finished
// forward, the run's folders go by their names; one line says so.
// A step done, then the signal that came meanwhile stops the build: true,
// with *motivo saying so.
bool Interrumpida(const char* paso, QString* motivo)
{
    Paso(paso);
    if (!SenalRecibida()) return false;
    *motivo = Interrupcion();
    return true;
}

bool TerminarPuestas(const QString& instalacion, const QStringList& extras, const std::function<void(const QString&)>& aviso, QString* error)
{
    if (!Puesta::Quedan(instalacion, extras)) return true;
    Puesta::Hecho h;
    QString motivo;
    if (!Puesta::Terminar(instalacion, extras, &h, &motivo)) {
        if (error)
            *error = QStringLiteral("Una creación anterior en ") + instalacion
                     + QStringLiteral(" no terminó de poner en su lugar la empresa, ya completa, y no se pudo terminar: ") + motivo
                     + QStringLiteral(". No se deshizo nada y su registro queda: la próxima corrida lo intenta de nuevo.");
        return false;
    }
    if (aviso && h.terminada)
        aviso(QStringLiteral("Una creación anterior en ") + instalacion
              + QStringLiteral(" no terminó de poner en su lugar la empresa, ya completa: se terminó de ponerla."));
    else if (aviso && h.quitadas > 0)
        aviso(QStringLiteral("Una creación anterior en ") + instalacion
              + QStringLiteral(" no terminó: se quitó lo que había hecho aparte, y nada de lo que estaba en uso se tocó."));
    return true;
}

// A SQLite company: made whole in the run's folders, then put in place by
// renames under a record (Puesta.h). nueva: the installation folder was made
// by this run (a failure removes it while it is empty).
bool CrearSqlite(Opciones o, bool nueva, QString* error)
{
    const QString instalacion = o.CarpetaInstalacion, empresa = o.CarpetaEmpresa;
    if (o.RegistroMaquina.isEmpty()) o.RegistroMaquina = instalacion + QStringLiteral("registro/maquina.ini");
    if (o.RegistroUsuario.isEmpty()) o.RegistroUsuario = instalacion + QStringLiteral("registro/usuario.ini");
    const QString hive = QDir::cleanPath(Carpetas::Limpia(o.RegistroMaquina));
    const bool habia = QFileInfo(empresa).isDir();
    // a company there, which a failure leaves as it was
    const bool habiaEmpresa = QFileInfo::exists(empresa + QStringLiteral("Kel2Base.ini"));
    Puesta::Corrida corrida;
    QStringList hechas;   // plain folders this run made: a failure removes them while empty
    QString motivo;
    const auto falla = [&] {
        corrida.Quitar();
        for (auto it = hechas.crbegin(); it != hechas.crend(); ++it) ::rmdir(QFile::encodeName(*it).constData());
        if (nueva) ::rmdir(QFile::encodeName(instalacion).constData());
        if (const int senal = SenalRecibida()) {
            motivo = Interrupcion();
            SenalAtendida();
            (void)senal;
        }
        if (!motivo.endsWith(QLatin1Char('.'))) motivo += QLatin1Char('.');
        if (error)
            *error = motivo
                     + (habiaEmpresa ? QStringLiteral(" No se cambió nada: la empresa ") + o.CodigoEmpresa + QStringLiteral(" que había en ") + empresa
                                    + QStringLiteral(" quedó como estaba.")
                              : QStringLiteral(" No se cambió nada: no se creó ninguna empresa."));
        return false;
    };
    const auto carpeta = [&](const QString& c) {
        QStringList faltan;
        for (QFileInfo i(QDir::cleanPath(c)); !i.exists() && !i.isSymLink() && !i.isRoot(); i.setFile(i.absolutePath())) faltan.prepend(i.absoluteFilePath());
        for (const QString& f : std::as_const(faltan)) {
            if (::mkdir(QFile::encodeName(f).constData(), 0777) == 0) hechas << f;
            else if (errno != EEXIST) break;
        }
        if (QFileInfo(c).isDir()) return true;
        motivo = QStringLiteral("No se puede crear ") + c;
        return false;
    };
    // every path is named in the record relative to the installation: a copy carries it whole
    const QString relEmpresa = RelativaA(empresa, instalacion), relHive = RelativaA(hive, instalacion);
    if (relEmpresa.isEmpty() || relHive.isEmpty()) {
        motivo = (relEmpresa.isEmpty() ? empresa : hive) + QStringLiteral(" está fuera de la carpeta de instalación ") + instalacion
                 + QStringLiteral(": la creación sólo escribe dentro de ella");
        return falla();
    }
    // a hive the store would refuse (a device, a folder), or whose lock it
    // could not take, is said here, in the builder's one line, before anything is put
    if (const Archivos::Lectura l = Archivos::ControlaArchivoPropio(hive); l == Archivos::Lectura::NoRegular) {
        motivo = QStringLiteral("No se puede escribir el registro: ") + Archivos::MotivoLectura(l, hive);
        return falla();
    }
    if (const QFileInfo cerrojo(hive + QStringLiteral(".lock")); (cerrojo.exists() || cerrojo.isSymLink()) && !cerrojo.isFile()) {
        motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": su cerrojo ") + cerrojo.filePath()
                 + QStringLiteral(" no es un archivo");
        return falla();
    }

    // The company folder's files, whole, in the run's folder: inside the
    // company folder when it is there (its files are renamed in one by one),
    // beside it when it is new (the folder is renamed in whole).
    QString obraEmpresa;
    if (habia) {
        obraEmpresa = corrida.Obra(empresa, &motivo);
        if (obraEmpresa.isEmpty()) return falla();
    } else {
        const QString padre = QFileInfo(QDir::cleanPath(empresa)).absolutePath();
        if (!carpeta(padre)) return falla();
        const QString obra = corrida.Obra(padre, &motivo);
        if (obra.isEmpty()) return falla();
        obraEmpresa = obra + QFileInfo(QDir::cleanPath(empresa)).fileName() + QLatin1Char('/');
        if (::mkdir(QFile::encodeName(obraEmpresa).constData(), 0777) != 0) {
            motivo = QStringLiteral("No se puede crear ") + obraEmpresa + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return falla();
        }
    }
    if (!ConstruirBasesSqlite(obraEmpresa, o, &motivo)) return falla();
    if (Interrumpida("obra", &motivo)) return falla();
    Opciones enObra = o;
    enObra.CarpetaEmpresa = obraEmpresa;
    if (!Escribir(obraEmpresa + QStringLiteral("Kel2Base.ini"), TextoKel2Base(o), &motivo, kSoloGrupo) || !CrearUsuarios(enObra, &motivo))
        return falla();
    if (Interrumpida("archivos", &motivo)) return falla();

    // The hive: the one there, changed in the run's folder beside it.
    const QString carpetaHive = QFileInfo(hive).absolutePath();
    if (!carpeta(carpetaHive)) {
        motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": no se puede crear ") + carpetaHive;
        return falla();
    }
    const QString obraHive = corrida.Obra(carpetaHive, &motivo);
    if (obraHive.isEmpty()) return falla();
    const QString hiveNuevo = obraHive + QFileInfo(hive).fileName();
    {
        QByteArray antes;
        const Archivos::Lectura l = Archivos::LeerCompleto(hive, antes);
        if (l != Archivos::Lectura::Leido && l != Archivos::Lectura::NoExiste) {
            motivo = QStringLiteral("No se puede escribir el registro: ") + Archivos::MotivoLectura(l, hive);
            return falla();
        }
        if (l == Archivos::Lectura::Leido && !EscribirBytes(hiveNuevo, antes, &motivo)) {
            motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": ") + motivo;
            return falla();
        }
    }
    qputenv("RIVI12_REGISTRO_MAQUINA", hiveNuevo.toLocal8Bit());
    qputenv("RIVI12_REGISTRO_USUARIO", o.RegistroUsuario.toLocal8Bit());
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    const auto grabar = [&](const QString& clave, const QString& nombre, const QString& valor) {
        const long r = GrabarRegistro(AlmacenRegistro::HKEY_LOCAL_MACHINE, clave, nombre, valor);
        if (r == 0) return true;
        motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": ") + ErroresSistema::Mensaje(r).simplified();
        return false;
    };
    // the installation folder, and this terminal's PDF logical printer "P"
    bool escrito = grabar(QStringLiteral("Varios"), QStringLiteral("Directorio"), instalacion);
    const QString impresoras = QStringLiteral("Impresoras\\") + o.CodigoEmpresa;
    for (const QString& clave : {impresoras, QStringLiteral("Impresoras")})
        escrito = escrito && grabar(clave, QStringLiteral("P"), QStringLiteral("PDF (archivo)"));
    for (const QString& clave : {impresoras + QStringLiteral("\\P"), QStringLiteral("Impresoras\\P")})
        escrito = escrito && grabar(clave, QStringLiteral("Tipo"), QStringLiteral("Windows")) && grabar(clave, QStringLiteral("Nombre"), QStringLiteral("Rivi12 PDF"))
                  && grabar(clave, QStringLiteral("PDFAutomatico"), QStringLiteral("S"));
    qputenv("RIVI12_REGISTRO_MAQUINA", hive.toLocal8Bit());
    if (!escrito) return falla();
    if (Interrumpida("registro", &motivo)) return falla();

    // the companies list, with this company's line
    const QString obraInstalacion = corrida.Obra(instalacion, &motivo);
    QByteArray lista;
    if (obraInstalacion.isEmpty() || !ListaEmpresas(instalacion + QStringLiteral("Kel2Emp.dat"), o.CodigoEmpresa, empresa, lista, &motivo)
        || !EscribirBytes(obraInstalacion + QStringLiteral("Kel2Emp.dat"), lista, &motivo))
        return falla();
    if (Interrumpida("lista", &motivo)) return falla();

    // The records, then the acts. A company folder that is there gets its
    // own record (its files are renamed in one by one), which a copy of it
    // alone carries; the installation's names it first.
    QStringList actos;
    if (habia) {
        QStringList archivos = QDir(obraEmpresa).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // the settings and users files last, the company's own database before them
        for (const QString& ultimo : {o.ArchivoBase, QStringLiteral("Kel2Base.ini"), QStringLiteral("Kel2Pas.dat")})
            if (archivos.removeAll(ultimo)) archivos << ultimo;
        QStringList propios;
        for (const QString& a : std::as_const(archivos)) {
            // a rename cannot put a file where a folder is: said before anything is put
            if (QFileInfo(empresa + a).isDir() && !QFileInfo(empresa + a).isSymLink()) {
                motivo = QStringLiteral("No se puede poner ") + empresa + a + QStringLiteral(" en su lugar: allí hay una carpeta");
                return falla();
            }
            propios << QStringLiteral("poner\t") + corrida.Nombre() + QLatin1Char('/') + a + QLatin1Char('\t') + a;
        }
        if (!Puesta::Anotar(empresa, obraEmpresa, propios, &motivo)) return falla();
        actos << QStringLiteral("empresa\t") + QDir::cleanPath(relEmpresa);
    } else {
        actos << QStringLiteral("poner\t") + QDir::cleanPath(RelativaA(obraEmpresa, instalacion)) + QLatin1Char('\t') + QDir::cleanPath(relEmpresa);
    }
    actos << QStringLiteral("registro\t") + RelativaA(hiveNuevo, instalacion) + QLatin1Char('\t') + relHive;
    actos << QStringLiteral("poner\t") + corrida.Nombre() + QStringLiteral("/Kel2Emp.dat\tKel2Emp.dat");
    if (!Puesta::Anotar(instalacion, obraInstalacion, actos, &motivo)) {
        // the company's record alone would put in a company the list and hive do not name yet: it goes
        if (habia) ::unlink(QFile::encodeName(empresa + QLatin1String(Puesta::kRegistro)).constData());
        return falla();
    }
    Paso("anotada");
    // From here on the company is whole and goes in forward: a signal no
    // longer stops it.
    Puesta::Hecho h;
    if (!Puesta::Terminar(instalacion, {carpetaHive}, &h, &motivo)) {
        if (error)
            *error = QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó completa aparte, pero al ponerla en su lugar ") + motivo
                     + QStringLiteral(". Nada se deshizo: su registro ") + instalacion + QLatin1String(Puesta::kRegistro)
                     + QStringLiteral(" queda, y la próxima corrida en ") + instalacion + QStringLiteral(" termina de ponerla.");
        return false;
    }
    Paso("bases");
    corrida.Quitar();
    if (const int senal = SenalRecibida(); senal && o.Aviso)
        o.Aviso(QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó creada completa en ") + instalacion + QStringLiteral("; la señal ")
                + NombreSenal(senal) + QStringLiteral(" llegó cuando ya estaba guardada."));
    return true;
}

} // namespace

bool Crear(Opciones o, QString* error)
{
    // the hive and the list name the folder whole: the program reads a relative one from wherever it runs
    o.CarpetaInstalacion = ConBarra(Carpetas::Limpia(o.CarpetaInstalacion));
    if (o.CarpetaEmpresa.isEmpty()) o.CarpetaEmpresa = o.CarpetaInstalacion + o.CodigoEmpresa + QLatin1Char('/');
    o.CarpetaEmpresa = ConBarra(Carpetas::Limpia(o.CarpetaEmpresa));
    const QString empresas = o.CarpetaInstalacion + QStringLiteral("Kel2Emp.dat");
    if (!ControlarLista(empresas, o.CodigoEmpresa, o.CarpetaEmpresa, error)) return false;
    const AtencionSenales senales;
    // One build at a time in the folder: its lock is beside it, taken before
    // the folder is made, so that a run makes, and its journal undoes, only
    // a folder made under its own lock. The levels above it are no part of
    // the installation and stay.
    const QString padre = QFileInfo(QDir::cleanPath(QFileInfo(o.CarpetaInstalacion).absoluteFilePath())).absolutePath();
    if (!QDir().mkpath(padre)) {
        if (error) *error = QStringLiteral("No se puede crear ") + padre + QStringLiteral(". No se escribió nada.");
        return false;
    }
    Diario diario(o.CarpetaInstalacion);
    if (!diario.Tomar(error)) return false;
    Paso("cerrojo");
    if (QFileInfo(o.CarpetaInstalacion).isDir()) {
        // the folder holds its own lock once it is there
        if (!diario.TomarCarpeta(error) || !ReponerCortada(diario, o.CarpetaInstalacion, o.Aviso, error)
            || !TerminarPuestas(o.CarpetaInstalacion,
                                {QFileInfo(o.RegistroMaquina.isEmpty() ? o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini") : o.RegistroMaquina)
                                     .absolutePath()},
                                o.Aviso, error))
            return false;
        // used only where it is
        const QString ajeno = LugarAjeno(o.CarpetaInstalacion, o.RegistroMaquina.isEmpty() ? o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini")
                                                                                          : o.RegistroMaquina);
        if (!ajeno.isEmpty()) {
            if (error) *error = ajeno;
            return false;
        }
    }
    // a killed first build put back took the folder with it: made again
    bool nueva = false;
    if (!QFileInfo(o.CarpetaInstalacion).isDir() && !EsServidor(o)) {
        // nothing is in it until the company is put in place: a cut leaves it empty, and a failure removes it
        QString motivo;
        if (::mkdir(QFile::encodeName(o.CarpetaInstalacion).constData(), 0777) != 0 || !diario.TomarCarpeta(&motivo)) {
            if (motivo.isEmpty())
                motivo = QStringLiteral("No se puede crear ") + o.CarpetaInstalacion + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))
                         + QLatin1Char('.');
            ::rmdir(QFile::encodeName(o.CarpetaInstalacion).constData());
            if (error) *error = motivo + QStringLiteral(" No se escribió nada.");
            return false;
        }
        nueva = true;
    }
    if (!EsServidor(o)) return CrearSqlite(o, nueva, error);
    if (!QFileInfo(o.CarpetaInstalacion).isDir()) {
        if (::mkdir(QFile::encodeName(o.CarpetaInstalacion).constData(), 0777) != 0) {
            if (error)
                *error = QStringLiteral("No se puede crear ") + o.CarpetaInstalacion + QStringLiteral(": ")
                         + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(". No se escribió nada.");
            return false;
        }
        // the journal lives in the folder: the folder is its first entry, with its identity
        QString motivo;
        if (!diario.TomarCarpeta(&motivo) || !diario.Carpeta(o.CarpetaInstalacion, &motivo) || !diario.Identidad(o.CarpetaInstalacion, &motivo)) {
            QFile::remove(o.CarpetaInstalacion + QStringLiteral(".rivi12-demo.diario"));
            ::rmdir(QFile::encodeName(o.CarpetaInstalacion).constData());
            if (error) *error = motivo + QStringLiteral(" No se escribió nada.");
            return false;
        }
    }
    std::optional<ObraServidor> obraServidor;
    QString motivo;
    // whether an earlier company is there, whose databases a failure before they take their place leaves whole
    const bool habiaEmpresa = QFileInfo::exists(o.CarpetaEmpresa + QStringLiteral("Kel2Base.ini"));
    bool basesPuestas = false;
    // the server's commit took effect: the company stays whole, files and server
    bool confirmada = false;
    const auto falla = [&] {
        // a signal stopped the build, between steps or by cutting a wait; the undo's own waits are bound as any
        Final f;
        f.senal = SenalRecibida();
        if (f.senal) {
            motivo = Interrupcion();
            SenalAtendida();
        }
        f.motivo = motivo;
        f.dudosa = obraServidor && obraServidor->Dudosa();
        f.cortada = obraServidor && obraServidor->EsperaCortada();
        f.confirmada = confirmada;
        f.empresaAnterior = habiaEmpresa;
        f.basesPuestas = basesPuestas;
        f.r = DeshacerCreacion(diario, obraServidor ? &*obraServidor : nullptr, o, confirmada);
        obraServidor.reset();
        // The server had kept the company whose commit's answer the build
        // never heard: it is done, whatever cut that wait. A signal then
        // ends it as one after the build's end does, named in its one line.
        if (f.r.conservada && !confirmada && f.r.noRepuestos.isEmpty() && f.r.sinQuitar.isEmpty()) {
            const bool cortadaPorSenal = f.dudosa && f.cortada && f.senal;
            if (o.Aviso) o.Aviso(Conservada(f, o, true, cortadaPorSenal ? 0 : SenalRecibida()).trimmed());
            return true;
        }
        if (error) *error = TextoFinal(f, o);
        return false;
    };
    // folders this run makes go again when the company is not made: each
    // level in the journal before it is made, and by its identity once made
    const auto crearCarpeta = [&](const QString& carpeta) {
        QStringList faltan;
        for (QFileInfo i(Carpetas::Limpia(carpeta)); !i.exists() && !i.isSymLink() && !i.isRoot();
             i.setFile(i.absolutePath()))
            faltan.prepend(i.absoluteFilePath());
        for (const QString& f : std::as_const(faltan)) {
            if (!diario.Carpeta(f, &motivo)) return false;
            if (::mkdir(QFile::encodeName(f).constData(), 0777) == 0) {
                if (!diario.Identidad(f, &motivo)) return false;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (QFileInfo(carpeta).isDir()) return true;
        motivo = QStringLiteral("No se puede crear ") + carpeta;
        return false;
    };
    // the company folder says a build of it has not ended, to any path that reaches it
    if (!crearCarpeta(o.CarpetaEmpresa) || !diario.Marcar(o.CarpetaEmpresa, &motivo)) return falla();
    // On SQLite the databases wait in their work folder, and a server's
    // company stays undoable, until every other step went well: a failure at
    // any step leaves an earlier company's files, the registry hives and the
    // server as they were.
    obraServidor.emplace(o);
    if (!obraServidor->Construir(
            &motivo, &o.VersionBase, [&](const QStringList& campos, QString* m) { return diario.Servidor(campos, m); },
            [&](const QString& base, const QString& tipo, const QString& nombre, QString* m) { return diario.Objeto(base, tipo, nombre, m); }))
        return falla();
    if (Interrumpida("servidor", &motivo)) return falla();
    const QString ini = o.CarpetaEmpresa + QStringLiteral("Kel2Base.ini");
    if (!diario.Archivo(ini, QStringLiteral("Kel2Base.ini"), false, &motivo) || !Escribir(ini, TextoKel2Base(o), &motivo, kSoloGrupo)
        || !diario.Identidad(ini, &motivo))
        return falla();
    if (Interrumpida("archivos", &motivo)) return falla();

    // The registry: installation folder and default company and user.
    if (o.RegistroMaquina.isEmpty()) o.RegistroMaquina = o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini");
    if (o.RegistroUsuario.isEmpty()) o.RegistroUsuario = o.CarpetaInstalacion + QStringLiteral("registro/usuario.ini");
    qputenv("RIVI12_REGISTRO_MAQUINA", o.RegistroMaquina.toLocal8Bit());
    qputenv("RIVI12_REGISTRO_USUARIO", o.RegistroUsuario.toLocal8Bit());
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    // Every hive written (the machine's, and the printers' one) is in the
    // journal, its lock file too: remembered before its first write.
    const auto raizImpresoras = static_cast<AlmacenRegistro::HKEY>(Registry::RaizActual());
    const QString deImpresoras = AlmacenRegistro::RutaArchivo(raizImpresoras);
    QStringList hives = {o.RegistroMaquina};
    if (!Carpetas::Misma(deImpresoras, o.RegistroMaquina)) hives << deImpresoras;
    const QString instalacion = ConBarra(QFileInfo(o.CarpetaInstalacion).absoluteFilePath());
    for (const QString& hive : std::as_const(hives)) {
        const QString ruta = Carpetas::Limpia(hive);
        // a hive the store would refuse (a device, a folder) is said here, in the builder's one line
        const Archivos::Lectura lectura = Archivos::ControlaArchivoPropio(hive);
        if (lectura == Archivos::Lectura::NoRegular) {
            motivo = QStringLiteral("No se puede escribir el registro: ") + Archivos::MotivoLectura(lectura, hive);
            return falla();
        }
        if (!crearCarpeta(QFileInfo(ruta).absolutePath())) {
            motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": no se puede crear ")
                     + QFileInfo(ruta).absolutePath();
            return falla();
        }
        // the lock file after the hive in the replay: the hive goes back under it first
        if (!diario.Archivo(hive + QStringLiteral(".lock"), QString(), false, &motivo)
            || !diario.Archivo(hive, ruta.startsWith(instalacion) ? ruta.mid(instalacion.size()) : ruta, true, &motivo))
            return falla();
    }
    const auto grabar = [&](AlmacenRegistro::HKEY raiz, const QString& hive, const QString& clave, const QString& nombre, const QString& valor) {
        const long r = GrabarRegistro(raiz, clave, nombre, valor);
        if (r == 0) return true;
        motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": ")
                 + ErroresSistema::Mensaje(r).simplified();
        return false;
    };
    if (!grabar(AlmacenRegistro::HKEY_LOCAL_MACHINE, o.RegistroMaquina, QStringLiteral("Varios"), QStringLiteral("Directorio"), o.CarpetaInstalacion))
        return falla();
    // This terminal has the PDF logical printer "P" enabled.
    const QString impresoras = QStringLiteral("Impresoras\\") + o.CodigoEmpresa;
    QList<std::array<QString, 3>> valores;
    for (const QString& clave : {impresoras, QStringLiteral("Impresoras")})
        valores.append({clave, QStringLiteral("P"), QStringLiteral("PDF (archivo)")});
    for (const QString& clave : {impresoras + QStringLiteral("\\P"), QStringLiteral("Impresoras\\P")}) {
        valores.append({clave, QStringLiteral("Tipo"), QStringLiteral("Windows")});
        valores.append({clave, QStringLiteral("Nombre"), QStringLiteral("Rivi12 PDF")});
        valores.append({clave, QStringLiteral("PDFAutomatico"), QStringLiteral("S")});
    }
    for (const auto& [clave, nombre, valor] : std::as_const(valores))
        if (!grabar(raizImpresoras, deImpresoras, clave, nombre, valor)) return falla();
    for (const QString& hive : std::as_const(hives))
        if (!diario.Identidad(hive, &motivo) || !diario.Identidad(hive + QStringLiteral(".lock"), &motivo)) return falla();
    if (Interrumpida("registro", &motivo)) return falla();
    const QString usuarios = o.CarpetaEmpresa + QStringLiteral("Kel2Pas.dat");
    if (!diario.Archivo(usuarios, QStringLiteral("Kel2Pas.dat"), false, &motivo) || !CrearUsuarios(o, &motivo)
        || !diario.Identidad(usuarios, &motivo))
        return falla();
    // the companies list names the company only once it is whole
    QByteArray lista;
    if (!ListaEmpresas(empresas, o.CodigoEmpresa, o.CarpetaEmpresa, lista, &motivo)
        || !diario.Archivo(empresas, QStringLiteral("Kel2Emp.dat"), false, &motivo) || !EscribirBytes(empresas, lista, &motivo)
        || !diario.Identidad(empresas, &motivo))
        return falla();
    if (Interrumpida("lista", &motivo)) return falla();
    // the databases last, all or none
    basesPuestas = true;
    if (Interrumpida("bases", &motivo)) return falla();
    // the server's company last: its files are in place
    if (obraServidor
        && !obraServidor->Confirmar(&motivo, [&](const QString& marca, QString* m) { return diario.Confirmacion(marca, m); }))
        return falla();
    confirmada = obraServidor.has_value();
    Paso("confirmada");
    // The journal's removal is the build's last step and its outcome: one
    // that says the build ended but stays leaves the company as made, and
    // the build is not done until it goes (the next start only removes it).
    // The server holding the company, a signal no longer stops it: nothing
    // is left to undo.
    Diario::Resultado quedan;
    if (!diario.Terminar(&motivo, confirmada, &quedan)) {
        if (!diario.Terminada()) return falla();
        if (error)
            *error = motivo + QStringLiteral(" La creación no terminó: la empresa ") + o.CodigoEmpresa
                     + (quedan.sinQuitar.isEmpty() ? QStringLiteral(" quedó hecha, y la próxima corrida en ") + o.CarpetaInstalacion
                                                         + QStringLiteral(" sólo quita el diario, sin deshacer nada.")
                                                   : QStringLiteral(" quedó hecha y su diario queda; cuando eso pueda quitarse, la próxima corrida en ")
                                                         + o.CarpetaInstalacion + QStringLiteral(" lo quita, sin deshacer nada."));
        return false;
    }
    // a work folder holding what the build did not put there stays, named
    if (!quedan.ajenos.isEmpty() && o.Aviso)
        o.Aviso(QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó creada en ") + o.CarpetaInstalacion + QLatin1Char('.')
                + TextoAjenos(quedan));
    // a signal the build took once nothing was left to undo: the company is whole, and the line says so
    if (const int senal = SenalRecibida(); senal && o.Aviso)
        o.Aviso(QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó creada completa en ") + o.CarpetaInstalacion
                + QStringLiteral("; la señal ") + NombreSenal(senal) + QStringLiteral(" llegó cuando ya estaba guardada."));
    return true;
}

} // namespace Instalacion
