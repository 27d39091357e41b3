// Opening the four connections from the company settings file.
#include "shell/ConstantesInicio.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesIni.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "shell/EnlacesInicio.h"
#include "shell/RutinasPelvor.h"

#include <cmath>

namespace ConstantesInicio {

namespace {

// The open parameters of a connection, compared to tell whether the
// accounting database is the management one.
struct ParametrosApertura {
    QString Proveedor, Servidor, Archivo, Usuario, Clave, Conexion, SystemMdw;
    bool SSPI = false;
    QString Tipo;
    bool operator==(const ParametrosApertura&) const = default;
};

QString LeerIni(const QString& seccion, const QString& clave)
{
    return RutinasGenerales::LeerValorIni(seccion, clave, CarpetaEmpresa + ArchivoIniBase);
}

// Numeric value of the text rounded as the original rounds.
int Entero(const QString& texto)
{
    return static_cast<int>(std::nearbyint(Vb::Val(texto)));
}

int UbicacionCursor(const QString& texto)
{
    const int v = Entero(texto);
    return (v > 3 || v < 2) ? 2 : v;
}

bool EsS(const QString& texto) { return texto.toUpper() == QLatin1String("S"); }

// SERVER, ARCHIVO and the other open keys of a section.
ParametrosApertura LeerApertura(const QString& seccion)
{
    ParametrosApertura p;
    p.Clave = RutinasBaseDatos::CodificaClave(LeerIni(seccion, QStringLiteral("PWD")), false);
    p.Archivo = LeerIni(seccion, QStringLiteral("ARCHIVO"));
    p.Conexion = LeerIni(seccion, QStringLiteral("CONEXION"));
    p.Servidor = LeerIni(seccion, QStringLiteral("SERVER"));
    if (!p.Archivo.isEmpty() && p.Servidor.isEmpty())
        p.Archivo = RutinasGenerales::RutaCompleta(p.Archivo, CarpetaEmpresa);
    p.Proveedor = LeerIni(seccion, QStringLiteral("PROVEEDOR"));
    p.Usuario = LeerIni(seccion, QStringLiteral("USUARIO"));
    p.SSPI = LeerIni(seccion, QStringLiteral("SSPI")) == QLatin1String("S");
    return p;
}

// A file database is opened by its path as data source.
void MueveArchivoAServidor(ParametrosApertura& p)
{
    if (p.Servidor.isEmpty() && !p.Archivo.isEmpty()) {
        p.Servidor = p.Archivo;
        p.Archivo.clear();
    }
}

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

bool Falla()
{
    Enlaces::CierraConexiones();
    return false;
}

} // namespace

bool AbrirConexiones()
{
    ConexionGestion = Enlaces::NuevaConexion(QStringLiteral("Gestión"));
    ConexionGestionDatos = Enlaces::NuevaConexion(QStringLiteral("Gestión"));
    ConexionContable = Enlaces::NuevaConexion(QStringLiteral("Contabilidad"));
    ConexionContableDatos = Enlaces::NuevaConexion(QStringLiteral("Contabilidad"));

    const QString db = QStringLiteral("DATABASE");
    ParametrosApertura gestion = LeerApertura(db);
    UbicacionCursorGestion = UbicacionCursor(LeerIni(db, QStringLiteral("CURSOR")));
    TipoCursorGestion = 3;
    auto leer = [&](const QString& clave, const QString& defecto) {
        const QString v = LeerIni(db, clave);
        return v.isEmpty() ? defecto : v;
    };
    Comodin = leer(QStringLiteral("WILDCAR"), QStringLiteral("%"));
    DelimitadorFecha = leer(QStringLiteral("FECHA"), QStringLiteral("#"));
    SentenciaDeleteFrom = leer(QStringLiteral("DELETE_FROM"), QStringLiteral("DELETE * FROM"));
    OperadorConcatenacion = leer(QStringLiteral("CONCATENACION"), QStringLiteral("&"));
    FormatoFechaSQL = leer(QStringLiteral("FORMATOFECHA"), QStringLiteral("MM/DD/YYYY"));
    TipoBaseDatos = Vb::Trim(LeerIni(db, QStringLiteral("BASE")).toUpper());

    if (TipoBaseDatos.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("No se ha definido el Tipo de Base de Datos en el archivo ") + ArchivoIniBase
                             + QStringLiteral(".\r\n\r\nIngrese a Archivo --> Configurar Conexión a la Base de Datos y verifique ")
                             + QStringLiteral("los parametros de conexión. Si los valores mostrados son correctos oprima Aceptar para actualizarlos."),
                         Interfaz::vbInformation, QStringLiteral("TARVESCO SOFTWARE - ") + TituloSistema);
        return Falla();
    }

    int timeOut = Entero(LeerIni(db, QStringLiteral("COMANDOTIMEOUT")));
    if (timeOut <= 0) timeOut = 90;
    VersionBaseDatos = LeerIni(db, QStringLiteral("VERSIONBASE"));
    gestion.SystemMdw = LeerIni(db, QStringLiteral("SYSTEMMDW"));
    UbicacionCursorDatos = UbicacionCursor(LeerIni(db, QStringLiteral("CURSORDATA")));
    TipoCursorDatos = 1;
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

    MueveArchivoAServidor(gestion);
    if (TipoBaseDatos == QLatin1String("ACCESS")) {
        UbicacionCursorGestion = 2;
        UbicacionCursorDatos = 2;
    }
    gestion.Tipo = TipoBaseDatos;

    Configura(*ConexionGestion, false, TipoBaseDatos, timeOut);
    ConexionGestion->SetTrazaSelect(EsS(LeerIni(db, QStringLiteral("TRAZASELECT"))));
    ConexionGestion->SetTrazaInsert(EsS(LeerIni(db, QStringLiteral("TRAZAINSERT"))));
    ConexionGestion->SetTrazaUpdate(EsS(LeerIni(db, QStringLiteral("TRAZAUPDATE"))));
    ConexionGestion->SetTrazaDelete(EsS(LeerIni(db, QStringLiteral("TRAZADELETE"))));
    ConexionGestion->SetTrazaTransaccion(EsS(LeerIni(db, QStringLiteral("TRAZATRANSACCION"))));
    if (!Abre(*ConexionGestion, gestion)) return Falla();

    Configura(*ConexionGestionDatos, true, TipoBaseDatos, timeOut);
    if (!Abre(*ConexionGestionDatos, gestion)) return Falla();

    const QString cont = QStringLiteral("CONTABILIDAD");
    ParametrosApertura contable = LeerApertura(cont);
    contable.SystemMdw = LeerIni(cont, QStringLiteral("SYSTEMMDW"));
    const QString baseContable = Vb::Trim(LeerIni(cont, QStringLiteral("BASE")).toUpper());
    // The accounting database may run on another engine than the management
    // one: its own BASE names the engine kind.
    TipoBaseContable = (baseContable.isEmpty() || baseContable == QLatin1String("SIN CONEXION"))
                           ? QString() : baseContable;
    if (!TipoBaseContable.isEmpty()) {
        MueveArchivoAServidor(contable);
        contable.Tipo = TipoBaseContable;
        const bool misma = contable == gestion;

        Configura(*ConexionContable, false, TipoBaseContable, timeOut);
        if (misma) ConexionContable = ConexionGestion;
        else if (!Abre(*ConexionContable, contable)) return Falla();

        Configura(*ConexionContableDatos, true, TipoBaseContable, timeOut);
        if (misma) ConexionContableDatos = ConexionGestionDatos;
        else if (!Abre(*ConexionContableDatos, contable)) return Falla();
    }

    BaseTerceros = LeerIni(QStringLiteral("TERCEROS"), QStringLiteral("ARCHIVO"));
    if (BaseTerceros.isEmpty()) BaseTerceros = LeerIni(QStringLiteral("TERCEROS"), QStringLiteral("BASEBLOCK"));
    ConexionGestion->SetDBNTerceros(BaseTerceros);
    ConexionGestionDatos->SetDBNTerceros(BaseTerceros);

    RutinasPelvor::CargaParametrosEmpresa();
    return true;
}

} // namespace ConstantesInicio
