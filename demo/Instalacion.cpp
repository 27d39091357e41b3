#include "Instalacion.h"

#include "Carpetas.h"
#include "Cerrojo.h"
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
#include <QUrl>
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


// A replay's files and company, for the message: the files put back, or
// those not, what is whole, and how the rest is finished; never advice that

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
    return QStringLiteral(" no terminó de ponerse en su lugar (su registro .rivi12-demo.puesta sigue allí): no se hizo nada. Su próximo inicio "
                          "la termina: corra primero scripts/demo o scripts/rivi12 con RIVI12_DEMO_DIR=")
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
        // where it is, through any link: an installation whose build did not end, which its next start finishes
        const QString cortada = Arriba(f, instalacion, [](const QString& c) {
            return Puesta::Pendiente(c) && QFileInfo::exists(c + QStringLiteral("Kel2Emp.dat"));
        });
        if (!cortada.isEmpty())
            return nombrada + QStringLiteral(", que está en la instalación ") + cortada + QStringLiteral(", cuya creación") + SinTerminar(cortada);
        // the company folder itself, by whatever path reaches it (a bind mount): a record its installation's start finishes
        if (Puesta::Pendiente(f))
            return nombrada + QStringLiteral(", que no terminó de ponerse en su lugar (su registro ") + ConBarra(f)
                   + QStringLiteral(".rivi12-demo.puesta sigue allí): no se hizo nada. El próximo inicio de la instalación que la creó la termina: "
                                    "corra primero scripts/demo o scripts/rivi12 con RIVI12_DEMO_DIR en ella, y después esto de nuevo.");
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

// What runs that did not end left in the installation: a record is
// finished forward (or, the server saying its part never took effect,
// removed), the run's folders go by their names; one line says so.
bool TerminarPuestas(const QString& instalacion, const QStringList& extras, const std::function<void(const QString&)>& aviso, QString* error);

} // namespace

bool Reponer(const QString& carpeta, const std::function<void(const QString&)>& aviso, QString* error)
{
    const QString instalacion = ConBarra(carpeta);
    if (!QFileInfo(instalacion).isDir()) return true;
    // nothing left by another run: no lock either, so a lot runs on a folder it may not write
    const QStringList hives = {instalacion + QStringLiteral("registro")};
    if (Puesta::Quedan(instalacion, hives)) {
        const AtencionSenales senales;
        Cerrojo cerrojo(instalacion);
        if (!cerrojo.Tomar(error) || !TerminarPuestas(instalacion, hives, aviso, error)) return false;
    }
    // used only where it is: what a killed build left was finished first, inside the folder only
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
    if (Puesta::Pendiente(directorio))
        return QStringLiteral("La creación de la instalación ") + ConBarra(directorio) + SinTerminar(ConBarra(directorio));
    return LugarAjeno(ConBarra(directorio), hive);
}

QString ClavePendiente(const QString& carpeta)
{
    return CuentaDeLineas(Puesta::LineasServidor(ConBarra(carpeta), {ConBarra(carpeta) + QStringLiteral("registro")}));
}

namespace {

QString NombreSenal(int senal)
{
    return QStringLiteral("SIG") + QString::fromLatin1(sigabbrev_np(senal));
}

// How this run reaches a server for what a record or a run's note names:
// with the password given to it.
Puesta::Servidor EnServidorCon(const QString& clave)
{
    return {[clave](const QList<QStringList>& l, QString* m) { return ResolverServidor(l, clave, m); },
            [clave](const QStringList& n, QString* m) { return QuitarDelServidor(n, clave, m); }};
}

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
    // a run cut earlier may have been given another password: the one of the environment is the person's
    if (!Puesta::Terminar(instalacion, extras, &h, &motivo, EnServidorCon(qEnvironmentVariable("RIVI12_DEMO_PASSWORD")))) {
        if (error)
            *error = h.servidor ? QStringLiteral("Una creación anterior en ") + instalacion + QStringLiteral(" no terminó. ") + motivo
                                : QStringLiteral("Una creación anterior en ") + instalacion
                                      + QStringLiteral(" no terminó de poner en su lugar la empresa, ya completa, y no se pudo terminar: ") + motivo
                                      + QStringLiteral(". No se deshizo nada y su registro queda: la próxima corrida lo intenta de nuevo.");
        return false;
    }
    if (aviso && h.anulada)
        aviso(QStringLiteral("Una creación anterior en ") + instalacion
              + QStringLiteral(" no terminó antes de que el servidor guardara la empresa: se quitó lo que había hecho aparte, y nada de lo que "
                               "estaba en uso se tocó."));
    else if (aviso && h.terminada)
        aviso(QStringLiteral("Una creación anterior en ") + instalacion
              + QStringLiteral(" no terminó de poner en su lugar la empresa, ya completa: se terminó de ponerla."));
    else if (aviso && h.quitadas > 0)
        aviso(QStringLiteral("Una creación anterior en ") + instalacion
              + QStringLiteral(" no terminó: se quitó lo que había hecho aparte, y nada de lo que estaba en uso se tocó."));
    return true;
}
// A company made whole aside, then put in place in one step (Puesta.h):
// its files in the run's folders, its databases there too on SQLite, on a
// server under the run's names or in its open transaction; the record names
// the server's part, whose own step comes first. nueva: the installation
// folder was made by this run (a failure removes it while it is empty).
bool CrearAparte(Opciones o, bool nueva, QString* error)
{
    const QString instalacion = o.CarpetaInstalacion, empresa = o.CarpetaEmpresa;
    if (o.RegistroMaquina.isEmpty()) o.RegistroMaquina = instalacion + QStringLiteral("registro/maquina.ini");
    if (o.RegistroUsuario.isEmpty()) o.RegistroUsuario = instalacion + QStringLiteral("registro/usuario.ini");
    const QString hive = QDir::cleanPath(Carpetas::Limpia(o.RegistroMaquina));
    const bool habia = QFileInfo(empresa).isDir();
    // a company there, which a failure leaves as it was
    const bool habiaEmpresa = QFileInfo::exists(empresa + QStringLiteral("Kel2Base.ini"));
    Puesta::Corrida corrida;
    QString motivo;
    std::optional<ObraServidor> servidor;
    // the installation's run folder: on MariaDB it holds the note of what the run makes on the server
    QString obraInstalacion;
    const auto falla = [&] {
        if (const int senal = SenalRecibida()) {
            motivo = Interrupcion();
            // what is left to do on a server runs under its bounds again
            SenalAtendida();
            (void)senal;
        }
        if (!motivo.endsWith(QLatin1Char('.'))) motivo += QLatin1Char('.');
        // the server's part goes: an open transaction with its link; the
        // run's tables by the run's names, or their note stays for the next start
        QString queda;
        if (servidor) {
            servidor->Soltar();
            const QStringList nota = obraInstalacion.isEmpty() ? QStringList() : Puesta::Nota(obraInstalacion);
            QString m;
            if (!nota.isEmpty() && !QuitarDelServidor(nota, o.ClaveServidor, &m))
                queda = QStringLiteral(" Lo que hizo aparte en el servidor, con los nombres de esta corrida, queda hasta la próxima corrida en ")
                        + instalacion + QStringLiteral(", que lo quita: ") + m;
            servidor.reset();
        }
        corrida.Quitar(queda.isEmpty() ? QString() : obraInstalacion);
        if (nueva) ::rmdir(QFile::encodeName(instalacion).constData());
        if (error)
            *error = motivo
                     + (habiaEmpresa ? QStringLiteral(" No se cambió nada: la empresa ") + o.CodigoEmpresa + QStringLiteral(" que había en ") + empresa
                                    + QStringLiteral(" quedó como estaba.")
                              : QStringLiteral(" No se cambió nada: no se creó ninguna empresa."))
                     + queda;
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
    // company folder when it is there (its files are renamed in one by one);
    // when it is new, beside the first folder of its path that is not there,
    // which is renamed in whole: nothing but the run's names is made before
    // the record.
    QString obraEmpresa, arriba;
    if (habia) {
        obraEmpresa = corrida.Obra(empresa, &motivo);
        if (obraEmpresa.isEmpty()) return falla();
    } else {
        arriba = QDir::cleanPath(empresa);
        for (QFileInfo p(QFileInfo(arriba).absolutePath()); !p.exists() && !p.isSymLink() && !p.isRoot(); p.setFile(p.absolutePath()))
            arriba = p.absoluteFilePath();
        const QString padre = QFileInfo(arriba).absolutePath();
        const QString obra = corrida.Obra(padre, &motivo);
        if (obra.isEmpty()) return falla();
        obraEmpresa = obra + QDir::cleanPath(empresa).mid(ConBarra(padre).size()) + QLatin1Char('/');
        if (!QDir().mkpath(obraEmpresa)) {
            motivo = QStringLiteral("No se puede crear ") + obraEmpresa;
            return falla();
        }
    }
    if (EsServidor(o)) {
        obraInstalacion = corrida.Obra(instalacion, &motivo);
        if (obraInstalacion.isEmpty()) return falla();
        servidor.emplace(o, corrida.Id());
        if (!servidor->Construir(&motivo, &o.VersionBase,
                                 [&](const QStringList& nota, QString* m) { return Puesta::AnotarServidor(obraInstalacion, nota, m); }))
            return falla();
        if (Interrumpida("servidor", &motivo)) return falla();
    } else {
        if (!ConstruirBasesSqlite(obraEmpresa, o, &motivo)) return falla();
        if (Interrumpida("obra", &motivo)) return falla();
    }
    Opciones enObra = o;
    enObra.CarpetaEmpresa = obraEmpresa;
    if (!Escribir(obraEmpresa + QStringLiteral("Kel2Base.ini"), TextoKel2Base(o), &motivo, kSoloGrupo) || !CrearUsuarios(enObra, &motivo))
        return falla();
    if (Interrumpida("archivos", &motivo)) return falla();

    // The hive: its values, which the act writes through its store into
    // the hive as it is then (what another tool wrote meanwhile stays). It
    // must take them: the hive, or the first folder of its path that is
    // there, writable now.
    {
        QByteArray antes;
        const Archivos::Lectura l = Archivos::LeerCompleto(hive, antes);
        if (l != Archivos::Lectura::Leido && l != Archivos::Lectura::NoExiste) {
            motivo = QStringLiteral("No se puede escribir el registro: ") + Archivos::MotivoLectura(l, hive);
            return falla();
        }
        QString lugar = QFileInfo(hive).absolutePath();
        while (!QFileInfo(lugar).exists() && !QFileInfo(lugar).isRoot()) lugar = QFileInfo(lugar).absolutePath();
        if (!QFileInfo(lugar).isDir()) {
            motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": ") + lugar + QStringLiteral(" no es una carpeta");
            return falla();
        }
        for (const QString& r : {l == Archivos::Lectura::Leido ? hive : QString(), lugar})
            if (!r.isEmpty() && ::access(QFile::encodeName(r).constData(), W_OK) != 0) {
                motivo = QStringLiteral("No se puede escribir el registro en ") + hive + QStringLiteral(": ") + r + QStringLiteral(": ")
                         + QString::fromLocal8Bit(std::strerror(errno));
                return falla();
            }
    }
    // the registry this process uses from here on is the installation's
    qputenv("RIVI12_REGISTRO_MAQUINA", hive.toLocal8Bit());
    qputenv("RIVI12_REGISTRO_USUARIO", o.RegistroUsuario.toLocal8Bit());
    if (ConstantesInicio::ClaveRegistroBase.isEmpty()) ConstantesInicio::CargaConstantes();
    const auto cifrado = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QString valores = QStringLiteral("valores\t") + relHive;
    const auto valor = [&](const QString& clave, const QString& nombre, const QString& texto) {
        valores += QLatin1Char('\t') + cifrado(clave) + QLatin1Char('\t') + cifrado(nombre) + QLatin1Char('\t') + cifrado(texto);
    };
    // the installation folder, and this terminal's PDF logical printer "P"
    valor(QStringLiteral("Varios"), QStringLiteral("Directorio"), instalacion);
    const QString impresoras = QStringLiteral("Impresoras\\") + o.CodigoEmpresa;
    for (const QString& clave : {impresoras, QStringLiteral("Impresoras")}) valor(clave, QStringLiteral("P"), QStringLiteral("PDF (archivo)"));
    for (const QString& clave : {impresoras + QStringLiteral("\\P"), QStringLiteral("Impresoras\\P")}) {
        valor(clave, QStringLiteral("Tipo"), QStringLiteral("Windows"));
        valor(clave, QStringLiteral("Nombre"), QStringLiteral("Rivi12 PDF"));
        valor(clave, QStringLiteral("PDFAutomatico"), QStringLiteral("S"));
    }
    if (Interrumpida("registro", &motivo)) return falla();

    // the companies list: the act merges this company's line into it as it
    // is then; read whole now, so that a list it cannot take is said here
    if (obraInstalacion.isEmpty()) obraInstalacion = corrida.Obra(instalacion, &motivo);
    QByteArray lista;
    if (obraInstalacion.isEmpty() || !ListaEmpresas(instalacion + QStringLiteral("Kel2Emp.dat"), o.CodigoEmpresa, empresa, lista, &motivo)
        || !EscribirBytes(obraInstalacion + QStringLiteral("Kel2Emp.dat"), lista, &motivo))
        return falla();
    if (Interrumpida("lista", &motivo)) return falla();

    if (!corrida.Asentar(&motivo)) return falla();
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
        if (!Puesta::Anotar(empresa, obraEmpresa, propios + (servidor ? servidor->Lineas() : QStringList()), &motivo)) return falla();
        actos << QStringLiteral("empresa\t") + QDir::cleanPath(relEmpresa);
    } else {
        const QString obraArriba = obraEmpresa.left(obraEmpresa.size() - 1 - (QDir::cleanPath(empresa).size() - arriba.size()));
        actos << QStringLiteral("poner\t") + QDir::cleanPath(RelativaA(obraArriba, instalacion)) + QLatin1Char('\t') + QDir::cleanPath(RelativaA(arriba, instalacion));
    }
    actos << valores;
    actos << QStringLiteral("lista\tKel2Emp.dat\t") + cifrado(o.CodigoEmpresa) + QLatin1Char('\t') + cifrado(empresa);
    if (servidor) actos << servidor->Lineas();
    if (!Puesta::Anotar(instalacion, obraInstalacion, actos, &motivo)) {
        // the company's record alone would put in a company the list and hive do not name yet: it goes
        if (habia) ::unlink(QFile::encodeName(empresa + QLatin1String(Puesta::kRegistro)).constData());
        return falla();
    }
    Paso("anotada");
    // The server's own step first. Where it did not take effect the
    // records go (nothing they name was put) and so does the run.
    const auto anular = [&] {
        ::unlink(QFile::encodeName(instalacion + QLatin1String(Puesta::kRegistro)).constData());
        if (habia) ::unlink(QFile::encodeName(empresa + QLatin1String(Puesta::kRegistro)).constData());
        return falla();
    };
    QString perdida;   // the step's answer was lost, and the server said it took effect
    if (servidor && !servidor->Poner(&motivo)) {
        if (!servidor->Dudosa()) return anular();
        // only the server knows: asked on a link of its own, under its bounds
        const int senal = SenalRecibida();
        const bool cortada = servidor->EsperaCortada();
        if (senal) SenalAtendida();
        servidor->Soltar();
        QString m;
        const EnServidor en = ResolverServidor(Partidas(servidor->Lineas()), o.ClaveServidor, &m);
        const QString espera = !cortada ? QStringLiteral("Se perdió la conexión mientras se confirmaba")
                               : !senal ? QStringLiteral("El servidor no respondió a tiempo a la confirmación")
                                        : QStringLiteral("La señal ") + NombreSenal(senal) + QStringLiteral(" cortó la espera de la respuesta a la confirmación");
        if (en == EnServidor::Nula) {
            motivo = espera + QStringLiteral(", y el servidor dice que no la guardó");
            return anular();
        }
        if (en == EnServidor::NoSe) {
            servidor.reset();
            if (error)
                *error = espera + QStringLiteral(". ") + m + QStringLiteral(" Su registro ") + instalacion + QLatin1String(Puesta::kRegistro)
                         + QStringLiteral(" queda: la próxima corrida en ") + instalacion
                         + QStringLiteral(" pregunta al servidor y la termina, o quita lo que hizo aparte.");
            return false;
        }
        perdida = espera + QStringLiteral(", pero el servidor la había guardado: la empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó completa.");
    }
    if (servidor) {
        servidor->Soltar();
        Paso("confirmada");
    }
    // From here on the company is whole and goes in forward: a signal no
    // longer stops it.
    Puesta::Hecho h;
    // this run's own server part is known to be in place; any other is asked
    Puesta::Servidor enServidor = EnServidorCon(o.ClaveServidor);
    if (servidor) {
        enServidor.resolver = [propias = Partidas(servidor->Lineas()), preguntar = enServidor.resolver](const QList<QStringList>& l, QString* m) {
            return l == propias ? EnServidor::Puesta : preguntar(l, m);
        };
    }
    if (!Puesta::Terminar(instalacion, {QFileInfo(hive).absolutePath()}, &h, &motivo, enServidor)) {
        if (error)
            *error = QStringLiteral("La empresa ") + o.CodigoEmpresa + QStringLiteral(" quedó completa aparte, pero al ponerla en su lugar ") + motivo
                     + QStringLiteral(". Nada se deshizo: su registro ") + instalacion + QLatin1String(Puesta::kRegistro)
                     + QStringLiteral(" queda, y la próxima corrida en ") + instalacion + QStringLiteral(" termina de ponerla.");
        return false;
    }
    Paso("bases");
    corrida.Quitar();
    if (!perdida.isEmpty() && o.Aviso) o.Aviso(perdida);
    else if (const int senal = SenalRecibida(); senal && o.Aviso)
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
    // the folder is made. The levels above it are no part of the
    // installation and stay.
    const QString padre = QFileInfo(QDir::cleanPath(QFileInfo(o.CarpetaInstalacion).absoluteFilePath())).absolutePath();
    if (!QDir().mkpath(padre)) {
        if (error) *error = QStringLiteral("No se puede crear ") + padre + QStringLiteral(". No se escribió nada.");
        return false;
    }
    Cerrojo cerrojo(o.CarpetaInstalacion);
    if (!cerrojo.Tomar(error)) return false;
    Paso("cerrojo");
    const QString hive = o.RegistroMaquina.isEmpty() ? o.CarpetaInstalacion + QStringLiteral("registro/maquina.ini") : o.RegistroMaquina;
    if (QFileInfo(o.CarpetaInstalacion).isDir()) {
        // the folder holds its own lock once it is there; what earlier runs left is finished or removed first
        if (!cerrojo.TomarCarpeta(error) || !TerminarPuestas(o.CarpetaInstalacion, {QFileInfo(hive).absolutePath()}, o.Aviso, error)) return false;
        // used only where it is
        const QString ajeno = LugarAjeno(o.CarpetaInstalacion, hive);
        if (!ajeno.isEmpty()) {
            if (error) *error = ajeno;
            return false;
        }
    }
    // nothing is in a new folder until the company is put in place: a cut leaves it empty, and a failure removes it
    bool nueva = false;
    if (!QFileInfo(o.CarpetaInstalacion).isDir()) {
        QString motivo;
        if (::mkdir(QFile::encodeName(o.CarpetaInstalacion).constData(), 0777) != 0 || !cerrojo.TomarCarpeta(&motivo)) {
            if (motivo.isEmpty())
                motivo = QStringLiteral("No se puede crear ") + o.CarpetaInstalacion + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))
                         + QLatin1Char('.');
            ::rmdir(QFile::encodeName(o.CarpetaInstalacion).constData());
            if (error) *error = motivo + QStringLiteral(" No se escribió nada.");
            return false;
        }
        nueva = true;
    }
    return CrearAparte(o, nueva, error);
}

} // namespace Instalacion
