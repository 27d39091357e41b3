#pragma once
// The users and permissions file (Kel2Pas.dat in the company folder):
// 7,000-byte records, record 1 the header, records 2 on the users. Texts
// are Windows-1252 padded with blanks; the user texts are stored with the
// users-file cipher (four digits per character). Integers are 16-bit
// little-endian, dates OLE doubles. Fields not interpreted here are kept
// byte for byte.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QWidget;

namespace RutinasGenerales {

inline constexpr int LargoRegistroUsuarios = 7000;

struct CabeceraUsuarios {
    qint16 SistemaBloqueado = 0;   // -1: locked by the security administrator
    QByteArray Crudo = QByteArray(LargoRegistroUsuarios, ' '); // the whole record as read

    static CabeceraUsuarios DesdeBytes(const QByteArray& b);
    QByteArray Bytes() const;
};

struct RegistroUsuario {
    QString Codigo;                // 32, enciphered in the file
    QString Nombre;                // 160, enciphered
    QString EMail;                 // 160, enciphered
    qint16 Reservado1 = 0;
    QString UsuarioPerfil;         // 32, enciphered
    double Reservado2 = 0;
    QString Nivel;                 // 1
    QString Clave;                 // 48, enciphered
    double Reservado3 = 0;
    std::array<QString, 12> Entradas;        // 48 each, enciphered
    std::array<double, 12> FechasEntradas{};
    double Reservado4 = 0;
    double FechaUltimoEgreso = 0;
    double FechaUltimoIngreso = 0;
    std::array<qint16, 3> Reservado5{};
    qint16 Bloqueado = 0;
    qint16 Reservado6 = 0;
    double Reservado7 = 0;
    QString Permisos;              // 5,400
    QString Auxiliar;              // 12, enciphered
    double FechaVencimiento = 0;
    QString PermisoExportarGrilla; // 1
    QString PermisoPantalla;       // 1
    QString PermisoImprimir;       // 1
    QString PermisoArchivos;       // 1
    qint16 ControlaHorario = 0;
    QString Permisos2;             // 168: working-hours grid
    QString Reservado8;            // 1
    QString Reservado9;            // 4
    QString Reservado10;           // 3
    QString Rechazado;             // 1
    QString Reservado11;           // 1
    QString FechaHoraUsuario;      // 1
    QString Reservado12;           // 1
    QString Relleno;               // 229

    RegistroUsuario();
    // Every text padded with blanks (or cut) to its width.
    void Ajustar();
    static RegistroUsuario DesdeBytes(const QByteArray& b);
    QByteArray Bytes() const;
};

extern RegistroUsuario UsuarioLeido;
extern RegistroUsuario UsuarioActual;

// The cipher key of the users file; the key of the product unless the
// setting "Varios" / "Clave Archivo Usuarios" of the machine hive gives
// another. Read once; EstableceClaveUsuarios replaces it (tests).
QString ClaveUsuarios();
void EstableceClaveUsuarios(const QString& clave);

// Waiting for a users file held by another program: steps and their count.
extern int EsperaUsuariosMilisegundos; // 2,000
extern int IntentosUsuarios;           // 30 (a minute), then the failure is reported

bool AbrirUsuarios(const QString& ruta, int& numero, qint16& registros, const QString& modo);
// -1 enciphers; any other value deciphers.
QString CodificaUsuario(int direccion, const QString& texto);
QString CodificaUsuarioInvertido(const QString& texto);
QString DecodificaUsuarioInvertido(const QString& texto);
// A check value of a text: the sum of position² × code, times 3/7.
qint64 SumaControlTexto(const QString& texto);
// The record as stored (enciphered).
bool BuscaUsuario(const QString& ruta, const QString& codigo, RegistroUsuario& registro);
QString DatoUsuario(const QString& codigo);
QString MailUsuario(const QString& codigo);
// Deciphers every enciphered text of the record.
void DescifraUsuario(RegistroUsuario& r);
// Enciphers every text that the file keeps enciphered (the writer's side).
void CifraUsuario(RegistroUsuario& r);
bool ControlaDirectivasClave(const QString& clave, int minimoLargo, int minimoMayusculas, int minimoMinusculas,
                             int minimoNumeros, int minimoSimbolos);
void ControlaBloqueoSistema();
// Position of a moment in the working-hours grid (1..168).
int PosicionHorario(const QDateTime& momento);
// Fills a list or combo with "code;name" items.
void CargaUsuarios(QWidget* lista, bool incluyeSupervisor, bool incluyeBloqueados, bool incluyeVencidos,
                   bool agregaTodos);

// Hooks filled by later parts: the password form in a mode ("I" system
// lock, "H" working hours), leaving Encontrado set when accepted; the
// database server's date and time (0 when it cannot answer; unset: the
// management connection's server clock).
extern std::function<void(const QString& modo)> MuestraFormularioClave;
extern std::function<double()> FechaHoraServidor;

// Warning counters of the lock and hours check (the whole run).
extern int AdvertenciasBloqueo;
extern int AdvertenciasHorario;

// Writes a users file: the header and the given users, enciphering their
// texts. For tests and the demo company.
bool EscribeArchivoUsuarios(const QString& ruta, const CabeceraUsuarios& cabecera,
                            const std::vector<RegistroUsuario>& usuarios);

} // namespace RutinasGenerales

namespace ConstantesInicio {

void InicializaUsuarioActual();
bool ValidaUsuarioComando(const QString& codigo);
void RegistraFechaUsuario(const QString& codigo, const QString& tipo);

} // namespace ConstantesInicio
