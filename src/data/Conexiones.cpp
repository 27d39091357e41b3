/*
 * Holds the storage of the program-wide state that the header declares extern, with the defaults
 * that stand until start-up fills it. Code that reads these globals before then finds empty names,
 * null connections and the default SQL dialect. RestableceGlobales puts the folders, connections
 * and dialect values back to those same defaults, so a default changed in one place must be
 * changed in the other.
 */
#include "data/Conexiones.h"

namespace ConstantesInicio {

QString ClaveRegistroBase, CodigoAplicacion, TituloSistema, ArchivoIniBase, ArchivoEmpresas,
    ArchivoUsuarios, BaseTemporal, BaseLocal, ArchivoLog, TablaParametros, CodigoSistema,
    TablaAuditoria, TablaMensajes, TablaMensajesPara, TablaReportesSQL, TablaCuadernoTareas,
    TablaIdioma, TablaConsultasSQL, TablaConsultasSQLUsuarios, NombreComputadoraSesion,
    UsuarioWindowsSesion;

QString CarpetaInstalacion, CarpetaModelo, CarpetaEmpresa, CarpetaImagenes, CodigoEmpresa, LineaComandos,
    TareaComando, EmpresaComando, UsuarioComando;
bool RegistroPorUsuario = false;

std::shared_ptr<clsConexion> ConexionGestion;
std::shared_ptr<clsConexion> ConexionGestionDatos;
std::shared_ptr<clsConexion> ConexionContable;
std::shared_ptr<clsConexion> ConexionContableDatos;

int UbicacionCursorGestion = 2;
int TipoCursorGestion = 3;
int UbicacionCursorDatos = 2;
int TipoCursorDatos = 1;
QString Comodin = QStringLiteral("%");
QString ComodinDatos = QStringLiteral("%");
// The dialect defaults follow Access: dates between "#", "DELETE * FROM" and "&" to join texts.
// Another engine needs them replaced before a statement is built from them.
QString DelimitadorFecha = QStringLiteral("#");
QString DelimitadorFechaDatos = QStringLiteral("#");
QString SentenciaDeleteFrom = QStringLiteral("DELETE * FROM");
QString OperadorConcatenacion = QStringLiteral("&");
QString OperadorConcatenacionDatos = QStringLiteral("&");
QString FormatoFechaSQL = QStringLiteral("MM/DD/YYYY");
QString FormatoFechaSQLDatos = QStringLiteral("MM/DD/YYYY");
QString TipoBaseDatos;
QString VersionBaseDatos;
bool UsaTransacciones = false;
QString TipoBaseContable;
QString BaseTerceros;

void RestableceGlobales()
{
    CarpetaInstalacion.clear(); CarpetaModelo.clear(); CarpetaEmpresa.clear(); CarpetaImagenes.clear();
    CodigoEmpresa.clear(); LineaComandos.clear(); TareaComando.clear();
    EmpresaComando.clear(); UsuarioComando.clear();
    RegistroPorUsuario = false;
    // Each reset drops this reference alone: where the accounting pointers share the management
    // objects, a connection is freed only once both are reset and no other holder keeps it.
    ConexionGestion.reset(); ConexionGestionDatos.reset();
    ConexionContable.reset(); ConexionContableDatos.reset();
    UbicacionCursorGestion = 2; TipoCursorGestion = 3; UbicacionCursorDatos = 2; TipoCursorDatos = 1;
    Comodin = ComodinDatos = QStringLiteral("%");
    DelimitadorFecha = DelimitadorFechaDatos = QStringLiteral("#");
    SentenciaDeleteFrom = QStringLiteral("DELETE * FROM");
    OperadorConcatenacion = OperadorConcatenacionDatos = QStringLiteral("&");
    FormatoFechaSQL = FormatoFechaSQLDatos = QStringLiteral("MM/DD/YYYY");
    TipoBaseDatos.clear(); VersionBaseDatos.clear();
    UsaTransacciones = false;
    TipoBaseContable.clear(); BaseTerceros.clear();
}

} // namespace ConstantesInicio
