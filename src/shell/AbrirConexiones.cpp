// Opening the four connections from the company settings file.
#include "shell/ConstantesInicio.h"
#include "shell/PrefijoTerceros.h"

#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesIni.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "shell/EnlacesInicio.h"
#include "shell/RutinasPelvor.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace ConstantesInicio {

namespace {

// The open parameters of a connection, compared to tell whether the
// accounting database is the management one.
struct ParametrosApertura {
    // LeerApertura fills all of these but SystemMdw and Tipo, which AbrirConexiones sets
    // afterwards. They take part in the comparison, so both must be set before two values are
    // compared.
    QString Proveedor, Servidor, Archivo, Usuario, Clave, Conexion, SystemMdw;
    bool SSPI = false;
    QString Tipo;
    bool operator==(const ParametrosApertura&) const = default;
};

// The path is built on each call from CarpetaEmpresa and ArchivoIniBase, so both must be set
// before the first read.
QString LeerIni(const QString& seccion, const QString& clave)
{
    return RutinasGenerales::LeerValorIni(seccion, clave, CarpetaEmpresa + ArchivoIniBase);
}

// Numeric value of the text rounded as the original rounds; 0 (the
// default's trigger) when it is no number an integer can hold.
int Entero(const QString& texto)
{
    return Vb::EnteroAcotado(Vb::Val(texto), 0);
}

// Accepts 2 and 3 and turns everything else into 2: "3" gives 3, while "5", an empty value and
// "abc" give 2.
int UbicacionCursor(const QString& texto)
{
    const int v = Entero(texto);
    return (v > 3 || v < 2) ? 2 : v;
}

// Either case of the letter switches an option on; other text, an empty value included, leaves it
// off.
bool EsS(const QString& texto) { return texto.toUpper() == QLatin1String("S"); }

// SERVER, ARCHIVO and the other open keys of a section.
ParametrosApertura LeerApertura(const QString& seccion)
{
    ParametrosApertura p;
    // PWD holds the password in its scrambled form, and this call turns it back into the one the
    // server expects. FallaApertura tells the user when the stored text does not have that form.
    p.Clave = RutinasBaseDatos::CodificaClave(LeerIni(seccion, QStringLiteral("PWD")), false);
    p.Archivo = LeerIni(seccion, QStringLiteral("ARCHIVO"));
    p.Conexion = LeerIni(seccion, QStringLiteral("CONEXION"));
    p.Servidor = LeerIni(seccion, QStringLiteral("SERVER"));
    // A path is completed against the company folder only when there is no SERVER; with one,
    // ARCHIVO is passed on as written.
    if (!p.Archivo.isEmpty() && p.Servidor.isEmpty())
        p.Archivo = RutinasGenerales::RutaCompleta(p.Archivo, CarpetaEmpresa);
    p.Proveedor = LeerIni(seccion, QStringLiteral("PROVEEDOR"));
    p.Usuario = LeerIni(seccion, QStringLiteral("USUARIO"));
    // Compared exactly, unlike the options read through EsS: a lower-case "s" does not switch it
    // on.
    p.SSPI = LeerIni(seccion, QStringLiteral("SSPI")) == QLatin1String("S");
    return p;
}

// A file database is opened by its path as data source.
void MueveArchivoAServidor(ParametrosApertura& p)
{
    // With both values present nothing moves, and ARCHIVO stays a separate parameter of the
    // opening.
    if (p.Servidor.isEmpty() && !p.Archivo.isEmpty()) {
        p.Servidor = p.Archivo;
        p.Archivo.clear();
    }
}

// Copies the SQL dialect, cursor and log settings from the globals into a connection. datos picks
// the set whose names end in Datos. The values are handed over at this moment, so the globals must
// be final before the call, and each connection is configured before it is opened.
void Configura(clsConexion& c, bool datos, const QString& tipo, int timeOut)
{
    c.SetConcatenacion(datos ? OperadorConcatenacionDatos : OperadorConcatenacion);
    c.SetDeleteFrom(SentenciaDeleteFrom);
    c.SetEntrecomilladorFecha(datos ? DelimitadorFechaDatos : DelimitadorFecha);
    c.SetFormatoFecha(datos ? FormatoFechaSQLDatos : FormatoFechaSQL);
    c.SetWildCard(datos ? ComodinDatos : Comodin);
    c.SetTipoDeBase(tipo);
    c.SetTransacciones(UsaTransacciones);
    c.SetVersionBaseDeDatos(VersionBaseDatos);
    c.SetArchivoDeLog(CarpetaEmpresa + ArchivoLog);
    c.SetDirectorioEmpresa(CarpetaEmpresa);
    c.SetTipoDeCursor(datos ? TipoCursorDatos : TipoCursorGestion);
    c.SetUbicacionCursor(datos ? UbicacionCursorDatos : UbicacionCursorGestion);
    c.SetEngine(0);
    c.SetComandoTimeOut(timeOut);
}

bool Abre(clsConexion& c, const ParametrosApertura& p)
{
    return Enlaces::AbrirBase(c, p.Proveedor, p.Servidor, p.Archivo, p.Usuario, p.Clave, p.Conexion,
                              c.Nombre(), p.SystemMdw, p.SSPI);
}

// Closes whatever was opened so far and gives false, so that a failing step can end with a single
// return. AbreBaseDatos counts on the connections being closed when the opening fails.
bool Falla()
{
    Enlaces::CierraConexiones();
    return false;
}

// A password written in clear in PWD unscrambles to something else, and the
// server's refusal alone does not say why: the failed opening says so.
bool FallaApertura(const QString& seccion)
{
    // One or more whole groups of four digits: "12345678" passes, "1234567" and "secreto" do not.
    // An empty PWD is not reported, since a connection may need no password.
    static const QRegularExpression codificada(QStringLiteral("^(\\d{4})+$"));
    const QString pwd = LeerIni(seccion, QStringLiteral("PWD")).trimmed();
    if (!pwd.isEmpty() && !codificada.match(pwd).hasMatch())
        Interfaz::MsgBox(QStringLiteral("La clave PWD de la sección [") + seccion + QStringLiteral("] del archivo ")
                             + ArchivoIniBase
                             + QStringLiteral(" no está codificada (grupos de cuatro dígitos): escriba en PWD la clave "
                                              "codificada, que da el comando `")
                             + ConstantesInicio::ComandoDemo(QStringLiteral("rivi12-demo"), QStringLiteral("--clave"))
                             + QStringLiteral("` con la clave en su entrada."),
                         Interfaz::vbExclamation, TituloSistema);
    return Falla();
}

// The engine kinds the connection knows; any other BASE of the accounting
// section only switches the link on.
bool TipoConocido(const QString& tipo)
{
    // Compared exactly with text already trimmed and upper-cased by the caller. A value such as
    // "S" is not in the list, and the accounting link then takes the management engine.
    static const QStringList tipos = {
        QStringLiteral("ACCESS"), QStringLiteral("ACCESS ATACHADO"), QStringLiteral("SQL SERVER"),
        QStringLiteral("ORACLE"), QStringLiteral("ORACLE 10G"), QStringLiteral("MYSQL"), QStringLiteral("MYSQL UNIX"),
        QStringLiteral("POSTGRESQL"), QStringLiteral("INTERBASE"), QStringLiteral("SYBASE ANYWHERE"),
        QStringLiteral("SYBASE ENTERPRISE"), QStringLiteral("DB2 EXPRESS")};
    return tipos.contains(tipo);
}

// On the file engine the prefix must also name a database file in the
// company folder. Empty when valid, else the reason.
QString ControlaPrefijoTerceros(const QString& prefijo, bool archivo)
{
    // No prefix means no external database is configured, which is valid.
    if (prefijo.isEmpty()) return {};
    if (!PrefijoTercerosValido(prefijo, archivo))
        return QStringLiteral("El prefijo de la base de datos externa \"") + prefijo
               + QStringLiteral("\" de la sección [TERCEROS] del archivo ") + ArchivoIniBase
               + QStringLiteral(" no es un nombre válido: sólo las letras a-z y A-Z (sin acentos ni ñ), los números y \"_\", sin empezar con un número.");
    if (archivo) {
        // The prefix may end in the dot that joins it to a table name: "externa." and "externa"
        // both lead to externa.db in the company folder.
        QString esquema = prefijo;
        if (esquema.endsWith(QLatin1Char('.'))) esquema.chop(1);
        const QString ruta = CarpetaEmpresa + esquema + QStringLiteral(".db");
        // The largest possible limit is passed so that a big database is not refused for its size;
        // the check is that the file exists and is a regular one.
        if (Archivos::ControlaArchivoPropio(ruta, std::numeric_limits<qint64>::max()) != Archivos::Lectura::Leido)
            return QStringLiteral("La base de datos externa de la sección [TERCEROS] del archivo ") + ArchivoIniBase
                   + QStringLiteral(" debe ser un archivo de la carpeta de la empresa: no se encuentra ") + ruta
                   + QLatin1Char('.');
    }
    return {};
}

} // namespace

// The external-database prefix goes into SELECT and ATTACH as written.
bool PrefijoTercerosValido(const QString& prefijo, bool archivo)
{
    // The dotted form admits several levels, such as "servidor.base." or "base", each beginning
    // with a letter or underscore. Quotes and spaces do not match, so the name can be put into a
    // statement without quoting.
    static const QRegularExpression nombre(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*\.?$)"));
    // A file database is attached under a single name, so "externa." passes here and
    // "servidor.base." does not.
    static const QRegularExpression simple(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*\.?$)"));
    return (archivo ? simple : nombre).match(prefijo).hasMatch();
}

// Opens the connections in a fixed order: settings file checks, dialect globals, the management
// pair, the accounting pair, the external prefix and last the company parameters. A false result
// always comes through Falla, so no half-opened set is left behind. CarpetaEmpresa must name the
// company's folder before the call.
bool AbrirConexiones()
{
    // New objects replace the ones Main created, so settings made on those earlier objects do not
    // carry over. Each database gets two connections, the second using the settings for data
    // access.
    ConexionGestion = Enlaces::NuevaConexion(QStringLiteral("Gestión"));
    ConexionGestionDatos = Enlaces::NuevaConexion(QStringLiteral("Gestión"));
    ConexionContable = Enlaces::NuevaConexion(QStringLiteral("Contabilidad"));
    ConexionContableDatos = Enlaces::NuevaConexion(QStringLiteral("Contabilidad"));
    // The error log of a failed opening names the user of the command line,
    // not the connection's built-in one.
    const QString usuario = Vb::Trim(Enlaces::CodigoUsuarioActual());
    if (!usuario.isEmpty())
        for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
            if (c) c->SetAppUserLoggin(usuario);

    // A settings file that is a device, a FIFO or oversized is not read.
    const QString rutaIni = CarpetaEmpresa + ArchivoIniBase;
    // Checked before the first key is read, because each LeerIni below goes to this same file.
    const Archivos::Lectura lectura = Archivos::ControlaArchivoPropio(rutaIni);
    if (lectura == Archivos::Lectura::NoRegular || lectura == Archivos::Lectura::Grande) {
        Interfaz::MsgBox(Archivos::MotivoLectura(lectura, rutaIni), Interfaz::vbCritical, TituloSistema);
        return Falla();
    }
    // Read as empty keys, a missing file would only get the box about the
    // engine kind, which names no file.
    if (lectura == Archivos::Lectura::NoExiste) {
        Interfaz::MsgBox(QStringLiteral("No existe el archivo ") + QFileInfo(rutaIni).absoluteFilePath()
                             + QStringLiteral(", con la configuración de la base de datos de la empresa ") + CodigoEmpresa
                             + QStringLiteral(": la empresa no se puede abrir."),
                         Interfaz::vbCritical, TituloSistema);
        return Falla();
    }

    const QString db = QStringLiteral("DATABASE");
    ParametrosApertura gestion = LeerApertura(db);
    UbicacionCursorGestion = UbicacionCursor(LeerIni(db, QStringLiteral("CURSOR")));
    TipoCursorGestion = 3;
    // An empty value counts as absent and takes the default, so these settings cannot be
    // configured as empty.
    auto leer = [&](const QString& clave, const QString& defecto) {
        const QString v = LeerIni(db, clave);
        return v.isEmpty() ? defecto : v;
    };
    Comodin = leer(QStringLiteral("WILDCAR"), QStringLiteral("%"));
    DelimitadorFecha = leer(QStringLiteral("FECHA"), QStringLiteral("#"));
    SentenciaDeleteFrom = leer(QStringLiteral("DELETE_FROM"), QStringLiteral("DELETE * FROM"));
    OperadorConcatenacion = leer(QStringLiteral("CONCATENACION"), QStringLiteral("&"));
    FormatoFechaSQL = leer(QStringLiteral("FORMATOFECHA"), QStringLiteral("MM/DD/YYYY"));
    // Trimmed and upper-cased so that the comparisons with engine names, here and in TipoConocido,
    // do not depend on how it was typed.
    TipoBaseDatos = Vb::Trim(LeerIni(db, QStringLiteral("BASE")).toUpper());

    if (TipoBaseDatos.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("No se ha definido el Tipo de Base de Datos en el archivo ") + ArchivoIniBase
                             + QStringLiteral(".\r\n\r\nIngrese a Archivo --> Configurar Conexión a la Base de Datos y verifique ")
                             + QStringLiteral("los parametros de conexión. Si los valores mostrados son correctos oprima Aceptar para actualizarlos."),
                         Interfaz::vbInformation, QStringLiteral("TARVESCO SOFTWARE - ") + TituloSistema);
        return Falla();
    }

    int timeOut = Entero(LeerIni(db, QStringLiteral("COMANDOTIMEOUT")));
    // A missing, non-numeric, zero or negative COMANDOTIMEOUT becomes 90; "120" stays 120. The
    // accounting connections use the same value.
    if (timeOut <= 0) timeOut = 90;
    VersionBaseDatos = LeerIni(db, QStringLiteral("VERSIONBASE"));
    gestion.SystemMdw = LeerIni(db, QStringLiteral("SYSTEMMDW"));
    UbicacionCursorDatos = UbicacionCursor(LeerIni(db, QStringLiteral("CURSORDATA")));
    TipoCursorDatos = 1;
    // With the same cursor location the data connections take over the management dialect, and the
    // keys ending in DATA are not read. With CURSOR 2 and CURSORDATA 3 each of those keys is read,
    // and an empty one falls back to the management value.
    if (UbicacionCursorDatos == UbicacionCursorGestion) {
        ComodinDatos = Comodin;
        DelimitadorFechaDatos = DelimitadorFecha;
        OperadorConcatenacionDatos = OperadorConcatenacion;
        FormatoFechaSQLDatos = FormatoFechaSQL;
    } else {
        ComodinDatos = leer(QStringLiteral("WILDCARDATA"), Comodin);
        DelimitadorFechaDatos = leer(QStringLiteral("FECHADATA"), DelimitadorFecha);
        OperadorConcatenacionDatos = leer(QStringLiteral("CONCATENACIONDATA"), OperadorConcatenacion);
        FormatoFechaSQLDatos = leer(QStringLiteral("FORMATOFECHADATA"), FormatoFechaSQL);
    }
    UsaTransacciones = EsS(LeerIni(db, QStringLiteral("TRANSACCIONES")));

    // Done before the opening and before the comparison further down, where the accounting
    // parameters have gone through the same step.
    MueveArchivoAServidor(gestion);
    // Forces both cursor locations to 2 whatever the file says. It has to come before Configura,
    // which copies the locations into the connections.
    if (TipoBaseDatos == QLatin1String("ACCESS")) {
        UbicacionCursorGestion = 2;
        UbicacionCursorDatos = 2;
    }
    // Needed for the comparison with the accounting parameters, which carry their own engine kind.
    gestion.Tipo = TipoBaseDatos;

    Configura(*ConexionGestion, false, TipoBaseDatos, timeOut);
    // The trace switches are set on this connection alone, before it opens; the data connection
    // does not get them.
    ConexionGestion->SetTrazaSelect(EsS(LeerIni(db, QStringLiteral("TRAZASELECT"))));
    ConexionGestion->SetTrazaInsert(EsS(LeerIni(db, QStringLiteral("TRAZAINSERT"))));
    ConexionGestion->SetTrazaUpdate(EsS(LeerIni(db, QStringLiteral("TRAZAUPDATE"))));
    ConexionGestion->SetTrazaDelete(EsS(LeerIni(db, QStringLiteral("TRAZADELETE"))));
    ConexionGestion->SetTrazaTransaccion(EsS(LeerIni(db, QStringLiteral("TRAZATRANSACCION"))));
    if (!Abre(*ConexionGestion, gestion)) return FallaApertura(db);

    Configura(*ConexionGestionDatos, true, TipoBaseDatos, timeOut);
    // A second connection with the same parameters. If it fails, FallaApertura also closes the
    // first one, already open.
    if (!Abre(*ConexionGestionDatos, gestion)) return FallaApertura(db);
    // on the file engine the logs written apart live in their own file
    for (const auto& c : {ConexionGestion, ConexionGestionDatos})
        if (!EsquemaSql::AdjuntarAparte(*c, QString::fromLatin1(EsquemaSql::CarpetaInterna))) return Falla();

    const QString cont = QStringLiteral("CONTABILIDAD");
    ParametrosApertura contable = LeerApertura(cont);
    contable.SystemMdw = LeerIni(cont, QStringLiteral("SYSTEMMDW"));
    // An empty value or "SIN CONEXION" turns accounting off; "ORACLE" opens it on that engine; "S"
    // opens it on the management engine.
    const QString baseContable = Vb::Trim(LeerIni(cont, QStringLiteral("BASE")).toUpper());
    // The accounting database may run on another engine than the management
    // one when its own BASE names a known engine kind; any other value (old
    // files hold "S") only switches the link on, with the management kind.
    if (baseContable.isEmpty() || baseContable == QLatin1String("SIN CONEXION")) TipoBaseContable.clear();
    else TipoBaseContable = TipoConocido(baseContable) ? baseContable : TipoBaseDatos;
    // With the link off, both accounting connections exist but stay unopened. Code that uses them
    // has to look at TipoBaseContable first, as ExisteUsuarioOrigenAsiento does.
    if (!TipoBaseContable.isEmpty()) {
        MueveArchivoAServidor(contable);
        contable.Tipo = TipoBaseContable;
        // True only when each field is equal, user, password and engine kind included. One
        // difference is enough to open accounting on connections of its own.
        const bool misma = contable == gestion;

        Configura(*ConexionContable, false, TipoBaseContable, timeOut);
        // For the same database the accounting pointer is made to share the management connection,
        // and the object configured just above is dropped. From here on, a setting or a
        // transaction on one is also on the other.
        if (misma) ConexionContable = ConexionGestion;
        else if (!Abre(*ConexionContable, contable)) return FallaApertura(cont);

        Configura(*ConexionContableDatos, true, TipoBaseContable, timeOut);
        if (misma) ConexionContableDatos = ConexionGestionDatos;
        else if (!Abre(*ConexionContableDatos, contable)) return FallaApertura(cont);
    }

    // BASEBLOCK is read only when ARCHIVO gives nothing, so ARCHIVO wins when both are present.
    BaseTerceros = LeerIni(QStringLiteral("TERCEROS"), QStringLiteral("ARCHIVO"));
    if (BaseTerceros.isEmpty()) BaseTerceros = LeerIni(QStringLiteral("TERCEROS"), QStringLiteral("BASEBLOCK"));
    const QString prefijoMal = ControlaPrefijoTerceros(BaseTerceros, RutinasBaseDatos::Dialecto::EsArchivo(TipoBaseDatos));
    if (!prefijoMal.isEmpty()) {
        Interfaz::MsgBox(prefijoMal, Interfaz::vbCritical, TituloSistema);
        // The refused prefix is taken out of the global so that no later statement can be built
        // with it.
        BaseTerceros.clear();
        return Falla();
    }
    // Set on the management pair only; accounting gets it as well when it shares those
    // connections.
    ConexionGestion->SetDBNTerceros(BaseTerceros);
    ConexionGestionDatos->SetDBNTerceros(BaseTerceros);

    // Left for last, when the connections are open and the dialect globals and external prefix
    // have their final values.
    RutinasPelvor::CargaParametrosEmpresa();
    return true;
}

} // namespace ConstantesInicio
