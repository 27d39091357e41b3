#pragma once
// Program-wide state set once at start-up and read everywhere: the program
// constants, the folders, the four connections and the SQL-dialect globals
// read from the company settings file. The start-up (src/shell) fills them;
// they live here so that every library can read them.
#include <QString>
#include <memory>

class clsConexion;

namespace ConstantesInicio {

// Program constants (set by CargaConstantes).
extern QString ClaveRegistroBase;        // "SOFTWARE\Tarvesco Software\Rivi12\"
extern QString CodigoAplicacion;         // "Rivi12"
extern QString TituloSistema;            // "Sistema de Merovan"
extern QString ArchivoIniBase;           // "Kel2Base.ini"
extern QString ArchivoEmpresas;          // "Kel2Emp.dat"
extern QString ArchivoUsuarios;          // "Kel2Pas.dat"
extern QString BaseTemporal;             // "Rivi12Tmp.mdb"
extern QString BaseLocal;                // "Rivi12.mdb"
extern QString ArchivoLog;               // "Rivi12.log"
extern QString TablaParametros;          // "TABLAS"
extern QString CodigoSistema;            // "SI"
extern QString TablaAuditoria;           // "AUDITA"
extern QString TablaMensajes;            // "MENSAJES"
extern QString TablaMensajesPara;        // "MENSAJESPARA"
extern QString TablaReportesSQL;         // "REPORTESSQL"
extern QString TablaCuadernoTareas;      // "CUADERNOTAREAS"
extern QString TablaIdioma;              // "IDIOMAG"
extern QString TablaConsultasSQL;        // "CONSULTASSQL"
extern QString TablaConsultasSQLUsuarios;// "CONSULTASSQLUSUARIOS"
extern QString NombreComputadoraSesion;
extern QString UsuarioWindowsSesion;

// Folders and command line.
extern QString CarpetaInstalacion;       // with trailing separator
extern QString CarpetaModelo;
extern QString CarpetaEmpresa;           // with trailing separator
extern QString CarpetaImagenes;          // images and attachments, with trailing separator
extern QString CodigoEmpresa;
extern QString LineaComandos;
extern QString TareaComando;
extern QString EmpresaComando;
extern QString UsuarioComando;
extern bool RegistroPorUsuario;

// The four connections. The accounting ones may be the very objects of the
// management ones (same parameters).
extern std::shared_ptr<clsConexion> ConexionGestion;
extern std::shared_ptr<clsConexion> ConexionGestionDatos;
extern std::shared_ptr<clsConexion> ConexionContable;
extern std::shared_ptr<clsConexion> ConexionContableDatos;

// SQL-dialect and cursor globals from the company settings file.
extern int UbicacionCursorGestion;       // 2 server, 3 client
extern int TipoCursorGestion;            // 3 static
extern int UbicacionCursorDatos;
extern int TipoCursorDatos;              // 1 keyset
extern QString Comodin;                  // "%"
extern QString ComodinDatos;
extern QString DelimitadorFecha;         // "#"
extern QString DelimitadorFechaDatos;
extern QString SentenciaDeleteFrom;      // "DELETE * FROM"
extern QString OperadorConcatenacion;    // "&"
extern QString OperadorConcatenacionDatos;
extern QString FormatoFechaSQL;          // "MM/DD/YYYY"
extern QString FormatoFechaSQLDatos;
extern QString TipoBaseDatos;            // upper-cased engine kind, e.g. "ACCESS"
extern QString VersionBaseDatos;
extern bool UsaTransacciones;
extern QString TipoBaseContable;         // empty = no accounting link
extern QString BaseTerceros;             // name prefix of the external tables

// The exit status of a run the start-up refused to go on with (and of one
// whose connection to the server was lost: it must be started again).
inline constexpr int SalidaRechazada = 2;

// Resets every value above to its start-up default (tests use it).
void RestableceGlobales();

} // namespace ConstantesInicio
