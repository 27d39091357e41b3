/*
 * Finds, reads, codes, rewrites and lists the users of one file, and warns or stops the current
 * user when the system is locked or the hour is not allowed. The file is a run of fixed-length
 * records: record 1 is a header, so the searches start at 2. Recorrer describes a user record
 * once, and Lector, Escritor and Ajustador walk that description to read it, write it or set its
 * widths. Some texts are coded on disk; lookups leave them coded in UsuarioLeido, while
 * UsuarioActual is filled decoded. Each successful AbrirUsuarios must be matched by
 * Archivos::Cerrar.
 */
#include "data/RutinasGeneralesUsuarios.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/clsConexion.h"
#include "data/Vb.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/ControlesFormulario.h"
#include "platform/ControlesLista.h"
#include "platform/Esperas.h"
#include "platform/Interfaz.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace RutinasGenerales {

// Last record found by DatoUsuario or MailUsuario, with its texts still coded; a failed search
// leaves the previous one in place.
RegistroUsuario UsuarioLeido;
// The working user, filled in decoded form by InicializaUsuarioActual and ValidaUsuarioComando, so
// its code is compared directly, without CodificaUsuario.
RegistroUsuario UsuarioActual;
int EsperaUsuariosMilisegundos = 2000;
// Counts openings, not waits: 30 attempts have 29 waits between them, which at 2000 ms each is
// about 58 seconds before giving up.
int IntentosUsuarios = 30;
// Hook that shows the password form; it must set Encontrado to end the loop in
// ControlaBloqueoSistema. When unset, that loop is left at once.
std::function<void(const QString&)> MuestraFormularioClave;
// Optional source of the server time as an OLE date; a result of 0 or less makes the caller fall
// back to the local clock.
std::function<double()> FechaHoraServidor;
// Warnings already shown for a locked system; kept between calls so that each check moves one step
// further, and cleared once the header is no longer marked as locked.
int AdvertenciasBloqueo = 0;
int AdvertenciasHorario = 0;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kClaveProducto = QStringLiteral("TALQUID");
QString gClave;
// Kept apart from gClave so that an empty stored key also counts as read and the registry is not
// queried on each call.
bool gClaveLeida = false;

// Walks the fields of a user record in file order; the visitor reads or
// writes each one at the running position.
template <typename V>
void Recorrer(V& v, RegistroUsuario& r)
{
    // The order and widths are the disk layout: moving, adding or resizing a field shifts all that
    // follow it. Codigo takes bytes 0 to 31, Nombre starts at 32, EMail at 192 and Reservado1 at
    // 352. Coded texts use four characters per letter, so these 32 bytes hold a code of at most 8
    // letters.
    v.Texto(r.Codigo, 32);
    v.Texto(r.Nombre, 160);
    v.Texto(r.EMail, 160);
    v.Entero(r.Reservado1);
    v.Texto(r.UsuarioPerfil, 32);
    v.Fecha(r.Reservado2);
    v.Texto(r.Nivel, 1);
    v.Texto(r.Clave, 48);
    v.Fecha(r.Reservado3);
    for (auto& e : r.Entradas) v.Texto(e, 48);
    for (auto& f : r.FechasEntradas) v.Fecha(f);
    v.Fecha(r.Reservado4);
    v.Fecha(r.FechaUltimoEgreso);
    v.Fecha(r.FechaUltimoIngreso);
    for (auto& e : r.Reservado5) v.Entero(e);
    v.Entero(r.Bloqueado);
    v.Entero(r.Reservado6);
    v.Fecha(r.Reservado7);
    v.Texto(r.Permisos, 5400);
    v.Texto(r.Auxiliar, 12);
    v.Fecha(r.FechaVencimiento);
    v.Texto(r.PermisoExportarGrilla, 1);
    v.Texto(r.PermisoPantalla, 1);
    v.Texto(r.PermisoImprimir, 1);
    v.Texto(r.PermisoArchivos, 1);
    v.Entero(r.ControlaHorario);
    v.Texto(r.Permisos2, 168);
    v.Texto(r.Reservado8, 1);
    v.Texto(r.Reservado9, 4);
    v.Texto(r.Reservado10, 3);
    v.Texto(r.Rechazado, 1);
    v.Texto(r.Reservado11, 1);
    v.Texto(r.FechaHoraUsuario, 1);
    v.Texto(r.Reservado12, 1);
    v.Texto(r.Relleno, 229);
}

// Reads fields from a buffer it only refers to, so the buffer must outlive it. The numeric reads
// do not check the remaining length, which is why DesdeBytes first pads the data to a whole
// record.
struct Lector {
    const QByteArray& b;
    int pos = 0;
    void Texto(QString& s, int ancho)
    {
        s = Ansi::Decodificar(b.mid(pos, ancho));
        pos += ancho;
    }
    void Entero(qint16& n)
    {
        n = qFromLittleEndian<qint16>(b.constData() + pos);
        pos += 2;
    }
    void Fecha(double& d)
    {
        d = qFromLittleEndian<double>(b.constData() + pos);
        pos += 8;
    }
};

struct Escritor {
    QByteArray b;
    // The width is set before coding to bytes, since a shorter text would pull the following
    // fields out of place.
    void Texto(QString& s, int ancho) { b += Ansi::Codificar(Vb::Fijo(s, ancho)); }
    void Entero(qint16& n)
    {
        char x[2];
        qToLittleEndian<qint16>(n, x);
        b.append(x, 2);
    }
    void Fecha(double& d)
    {
        char x[8];
        qToLittleEndian<double>(d, x);
        b.append(x, 8);
    }
};

// Numbers already have a fixed size, so only texts are adjusted.
struct Ajustador {
    void Texto(QString& s, int ancho) { s = Vb::Fijo(s, ancho); }
    void Entero(qint16&) {}
    void Fecha(double&) {}
};

void MuestraErrorUsuarios(const Archivos::Error& e, const QString& ruta)
{
    Interfaz::MsgBox(e.descripcion + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(e.numero) + kCrLf
                         + kCrLf + QStringLiteral("Archivo: ") + kCrLf + kCrLf + ruta,
                     Interfaz::vbCritical, QStringLiteral("Abriendo Usuarios y Permisos"));
}

// Window events are processed during the wait, so other code of the program may run before it
// returns.
void Esperar(int milisegundos)
{
    Esperas::Esperar(milisegundos, [] { Interfaz::DoEvents(); });
}

// A non-blank path is returned untouched; a blank one stands for the company's own user file.
QString RutaUsuarios(const QString& ruta)
{
    if (!Vb::Trim(ruta).isEmpty()) return ruta;
    // One separator between the company folder and the file name.
    const QString& carpeta = ConstantesInicio::CarpetaEmpresa;
    // With no company folder the separator is left out too, and the result is the bare file name.
    return (carpeta.isEmpty() ? carpeta : AgregaBarra(carpeta)) + ConstantesInicio::ArchivoUsuarios;
}

// Compares decoded codes, because coding puts a random digit before each letter and the same code
// is therefore stored differently each time. Blank slots never match, and case matters.
bool Descifrado(const RegistroUsuario& r, const QString& codigo)
{
    return !Vb::Trim(r.Codigo).isEmpty() && CodificaUsuario(0, r.Codigo) == Vb::Trim(codigo);
}

} // namespace

// A new record starts with its texts already at their file widths.
RegistroUsuario::RegistroUsuario() { Ajustar(); }

void RegistroUsuario::Ajustar()
{
    Ajustador a;
    Recorrer(a, *this);
}

RegistroUsuario RegistroUsuario::DesdeBytes(const QByteArray& b)
{
    RegistroUsuario r;
    QByteArray datos = b.left(LargoRegistroUsuarios);
    // A short read is completed with zero bytes so that Lector finds data for the later fields;
    // the numbers among them then read as 0.
    if (datos.size() < LargoRegistroUsuarios) datos.append(QByteArray(LargoRegistroUsuarios - datos.size(), '\0'));
    Lector l{datos};
    Recorrer(l, r);
    return r;
}

QByteArray RegistroUsuario::Bytes() const
{
    Escritor e;
    // Recorrer takes a modifiable record, so a const one is walked through a copy.
    RegistroUsuario copia = *this;
    Recorrer(e, copia);
    return e.b;
}

CabeceraUsuarios CabeceraUsuarios::DesdeBytes(const QByteArray& b)
{
    CabeceraUsuarios c;
    // The whole header is kept as raw bytes, so that writing it back preserves the parts not
    // interpreted here.
    c.Crudo = b.left(LargoRegistroUsuarios);
    if (c.Crudo.size() < LargoRegistroUsuarios) c.Crudo.append(QByteArray(LargoRegistroUsuarios - c.Crudo.size(), '\0'));
    // The lock flag is a 16-bit little-endian number at bytes 8 and 9; ControlaBloqueoSistema
    // takes -1 as locked.
    c.SistemaBloqueado = qFromLittleEndian<qint16>(c.Crudo.constData() + 8);
    return c;
}

QByteArray CabeceraUsuarios::Bytes() const
{
    QByteArray b = Crudo.left(LargoRegistroUsuarios);
    if (b.size() < LargoRegistroUsuarios) b.append(QByteArray(LargoRegistroUsuarios - b.size(), ' '));
    // Only these two bytes are replaced; the rest goes out as it was read, or as blanks when there
    // was no raw data.
    qToLittleEndian<qint16>(SistemaBloqueado, b.data() + 8);
    return b;
}

// The key is read from the registry once and then kept. It must have at least two characters,
// because CodificaUsuario leaves out the last one and divides by what remains; a shorter one gives
// way to the built-in key.
QString ClaveUsuarios()
{
    if (!gClaveLeida) {
        gClaveLeida = true;
        gClave = Vb::Trim(Registry::LeerValorMaquina(QStringLiteral("Varios"), QStringLiteral("Clave Archivo Usuarios")));
    }
    return gClave.size() >= 2 ? gClave : kClaveProducto;
}

// Marking the key as read keeps a later ClaveUsuarios from replacing it with the registry value.
// Records coded under another key no longer decode properly after the change.
void EstableceClaveUsuarios(const QString& clave)
{
    gClave = clave;
    gClaveLeida = true;
}

// With -1 it codes, with any other direction it decodes. Each letter becomes four digits: a random
// one from 1 to 9, then the letter's code plus that of a key character. With key character "A"
// (65), "B" (66) gives 131, stored for instance as "7131"; decoding skips the 7 and takes 131 - 65
// = 66. Outer blanks are trimmed first in both directions.
QString CodificaUsuario(int direccion, const QString& texto)
{
    const QString clave = ClaveUsuarios();
    const int ciclo = static_cast<int>(clave.size()) - 1; // the last key character is never used
    const QString t = Vb::Trim(texto);
    QString r;
    if (direccion == -1) {
        auto* azar = QRandomGenerator::global();
        for (int i = 0; i < t.size(); ++i) {
            const int k = Ansi::Codigo(clave[i % ciclo]);
            r += QChar(u'1' + static_cast<char16_t>(azar->bounded(9)));
            // Three digits are enough for two single-byte codes, whose sum is at most 510; the
            // zero padding keeps each group four digits long, as the decoder expects.
            r += QStringLiteral("%1").arg(Ansi::Codigo(t[i]) + k, 3, 10, QLatin1Char('0'));
        }
        return r;
    }
    // i moves by groups of four digits and g counts the groups, so g picks the same key character
    // that was used for that letter when coding.
    for (int i = 0, g = 0; i < t.size(); i += 4, ++g) {
        const int k = Ansi::Codigo(clave[g % ciclo]);
        // Mid counts from 1, so i + 2 is the second character of the group, just past the random
        // digit.
        const int codigo = Vb::EnteroAcotado(std::trunc(Vb::Val(Vb::Mid(t, i + 2, 3))), -1) - k;
        r += Ansi::Caracter(codigo);
    }
    return r;
}

// The whole coded text is reversed, not each group, so the last letter comes first: a lone group
// "7131" becomes "1317". Only DecodificaUsuarioInvertido reads this form.
QString CodificaUsuarioInvertido(const QString& texto)
{
    QString c = CodificaUsuario(-1, texto);
    std::reverse(c.begin(), c.end());
    return c;
}

QString DecodificaUsuarioInvertido(const QString& texto)
{
    // The order must be restored before decoding, since the groups are read from the left with the
    // random digit in front.
    QString c = texto;
    std::reverse(c.begin(), c.end());
    return CodificaUsuario(0, c);
}

// Each character code is weighted by its squared position, so swapped letters change the result:
// "AB" gives 65 + 4 * 66 = 329, "BA" gives 66 + 4 * 65 = 326. These end as 141 and 139 after
// multiplying by 3 and dividing by 7. An empty text gives 0.
qint64 SumaControlTexto(const QString& texto)
{
    double suma = 0;
    for (int i = 0; i < texto.size(); ++i) suma += double(i + 1) * double(i + 1) * Ansi::Codigo(texto[i]);
    // Multiplying before the integer division matters: 326 * 3 / 7 is 139, while dividing first
    // would give 46 * 3 = 138.
    return static_cast<qint64>(std::floor(suma)) * 3 / 7;
}

// Opens the user file, exclusively for "W" and shared for any other mode. On success the caller
// owns the file number and must close it; on failure the number is -1 and the record count 0.
bool AbrirUsuarios(const QString& ruta, int& numero, qint16& registros, const QString& modo)
{
    const QString archivo = RutaUsuarios(ruta);
    const bool escritura = modo == QLatin1String("W");
    registros = 0;
    Archivos::Error e;
    for (int intento = 0;; ++intento) {
        numero = Archivos::LibreArchivo();
        // Looking a user up never creates the file.
        if (Archivos::Abrir(numero, archivo, Archivos::Modo::Aleatorio, LargoRegistroUsuarios,
                            escritura ? Archivos::Bloqueo::Exclusivo : Archivos::Bloqueo::Compartido, &e, false)) {
            const qint64 largo = Archivos::Largo(numero);
            // The count includes the header and ignores an incomplete last record. It is capped at
            // 32767, the largest value its 16-bit type can hold.
            registros = static_cast<qint16>(std::min<qint64>(largo / LargoRegistroUsuarios, 32767));
            return true;
        }
        // Held by another program: wait and retry, but not for ever.
        if (e.numero != Archivos::ErrPermisoDenegado || intento + 1 >= IntentosUsuarios) break;
        // Only a denied permission is worth waiting for; other errors leave the loop at the first
        // attempt.
        Esperar(EsperaUsuariosMilisegundos);
    }
    numero = -1;
    // A missing file holds no user: nothing to tell.
    if (e.numero != Archivos::ErrNoEncontrado) MuestraErrorUsuarios(e, archivo);
    return false;
}

// Returns the first user whose decoded code matches, with the record still coded. The output
// record is not touched when the file cannot be opened or nothing matches.
bool BuscaUsuario(const QString& ruta, const QString& codigo, RegistroUsuario& registro)
{
    int n = -1;
    qint16 registros = 0;
    if (!AbrirUsuarios(ruta, n, registros, QStringLiteral("R"))) return false;
    // Every user record is searched, however few there are.
    for (int i = 2; i <= registros; ++i) {
        QByteArray datos;
        if (!Archivos::LeerRegistro(n, i, datos)) break;
        RegistroUsuario r = RegistroUsuario::DesdeBytes(datos);
        if (Descifrado(r, codigo)) {
            registro = r;
            Archivos::Cerrar(n);
            return true;
        }
    }
    Archivos::Cerrar(n);
    return false;
}

// Gives the decoded name, or an empty text when the code is blank or unknown. The full record
// remains in UsuarioLeido for the caller.
QString DatoUsuario(const QString& codigo)
{
    if (Vb::Trim(codigo).isEmpty()) return {};
    if (!BuscaUsuario(QString(), codigo, UsuarioLeido)) return {};
    return CodificaUsuario(0, UsuarioLeido.Nombre);
}

QString MailUsuario(const QString& codigo)
{
    if (!BuscaUsuario(QString(), codigo, UsuarioLeido)) return {};
    return CodificaUsuario(0, UsuarioLeido.EMail);
}

// Undoes CifraUsuario and must be applied once to a record as read from disk; a second pass would
// take plain text for digit groups. Both must treat the same list of fields.
void DescifraUsuario(RegistroUsuario& r)
{
    for (QString* t : {&r.Codigo, &r.Nombre, &r.EMail, &r.UsuarioPerfil, &r.Clave, &r.Auxiliar})
        *t = CodificaUsuario(0, *t);
    for (auto& e : r.Entradas) e = CodificaUsuario(0, e);
    // Decoded texts are a quarter as long, so they are brought back to their fixed widths.
    r.Ajustar();
}

// The counterpart of DescifraUsuario, for a decoded record about to be written. Since coding makes
// texts four times longer, the final adjustment limits Nombre to 40 letters and Clave to 12.
void CifraUsuario(RegistroUsuario& r)
{
    for (QString* t : {&r.Codigo, &r.Nombre, &r.EMail, &r.UsuarioPerfil, &r.Clave, &r.Auxiliar})
        *t = CodificaUsuario(-1, *t);
    for (auto& e : r.Entradas) e = CodificaUsuario(-1, e);
    r.Ajustar();
}

// Checks length, digits, capitals, small letters and symbols in that order, and reports only the
// first rule broken. Outer blanks do not count, and a minimum of 0 switches a rule off. "Abc12#"
// has length 6, two digits, one capital, two small letters and one symbol.
bool ControlaDirectivasClave(const QString& clave, int minimoLargo, int minimoMayusculas, int minimoMinusculas,
                             int minimoNumeros, int minimoSimbolos)
{
    const QString t = Vb::Trim(clave);
    struct Regla { const char* cual; int minimo; };
    auto falla = [](const QString& cual, int minimo) {
        Interfaz::MsgBox(QStringLiteral("La contraseña no contiene la cantidad mínima de ") + cual
                             + QStringLiteral(" según las directivas de seguridad !!!") + kCrLf + kCrLf
                             + QStringLiteral("Cantidad mínima de ") + cual + QLatin1Char(' ') + QString::number(minimo),
                         Interfaz::vbCritical, QStringLiteral("Directivas de Seguridad"));
        Interfaz::DoEvents();
        return false;
    };
    if (t.size() < minimoLargo) return falla(QStringLiteral("dígitos"), minimoLargo);
    const QString numeros = QStringLiteral("0123456789");
    const QString mayusculas = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÑ");
    const QString minusculas = QStringLiteral("abcdefghijklmnopqrstuvwxyzñ");
    int nNum = 0, nMay = 0, nMin = 0, nSim = 0;
    for (QChar c : t) {
        // What is in none of the three lists counts as a symbol, including inner blanks and
        // accented vowels; "Ñ" and "ñ" are listed as letters.
        if (numeros.contains(c)) ++nNum;
        else if (mayusculas.contains(c)) ++nMay;
        else if (minusculas.contains(c)) ++nMin;
        else ++nSim;
    }
    if (nNum < minimoNumeros) return falla(QStringLiteral("números"), minimoNumeros);
    if (nMay < minimoMayusculas) return falla(QStringLiteral("mayúsculas"), minimoMayusculas);
    if (nMin < minimoMinusculas) return falla(QStringLiteral("minúsculas"), minimoMinusculas);
    if (nSim < minimoSimbolos) return falla(QStringLiteral("símbolos"), minimoSimbolos);
    return true;
}

// Position from 1 to 168 in the weekly grid of 7 days by 24 hours. Monday at 09:30 is 1 * 24 + 9 +
// 1 = 34, and Saturday at 23:00 is 6 * 24 + 23 + 1 = 168.
int PosicionHorario(const QDateTime& momento)
{
    // Qt numbers the days from Monday = 1 to Sunday = 7, so the remainder turns Sunday into 0 and
    // leaves the others alone.
    const int dia = momento.date().dayOfWeek() % 7; // 0 = Sunday
    return dia * 24 + momento.time().hour() + 1;
}

// Moves at most one warning forward per call, so the time between warnings depends on how often it
// is called. A locked system comes first and ends the check; the user's hours are looked at only
// otherwise.
void ControlaBloqueoSistema()
{
    const QString codigo = Vb::Trim(UsuarioActual.Codigo);
    if (!SeguridadActiva || codigo.isEmpty() || codigo.toUpper() == QLatin1String("DOROZ")) return;
    CabeceraUsuarios cabecera;
    bool bloqueado = false;
    int n = -1;
    qint16 registros = 0;
    if (AbrirUsuarios(QString(), n, registros, QStringLiteral("R"))) {
        QByteArray datos;
        if (registros >= 1 && Archivos::LeerRegistro(n, 1, datos)) {
            cabecera = CabeceraUsuarios::DesdeBytes(datos);
            bloqueado = cabecera.SistemaBloqueado == -1;
        }
        Archivos::Cerrar(n);
    }
    const QString desbloqueo = QStringLiteral(
        "Para desbloquearlo deberá ingresar la Contraseña del Administrador de Seguridad, Administrador de Seguridad "
        "Temporal o Supervisor Administrativo.");
    // Shows the form again until it sets Encontrado, so closing it without an answer does not let
    // the user go on.
    auto formulario = [](const QString& modo) {
        Encontrado = false;
        while (!Encontrado) {
            if (!MuestraFormularioClave) break; // nothing can unlock: do not spin
            MuestraFormularioClave(modo);
        }
    };
    // Two warnings, a last one, then the final one that asks for the unlock;
    // contador counts the warnings shown.
    auto advierte = [&](int& contador, const QString& titulo, const QString& causa, const QString& ultima,
                        const QString& cierre, const QString& modo) {
        // The earlier count picks the message: 0 and 1 show warnings 1 and 2, 2 shows the last
        // one, and from 3 on the password form is asked for at each call.
        const int previo = contador++;
        if (previo <= 1) {
            Interfaz::MsgBox(QStringLiteral("    ¡¡¡  ADVERTENCIA Nº ") + QString::number(contador)
                                 + QStringLiteral("  !!!") + kCrLf + kCrLf + causa
                                 + QStringLiteral("Salga del sistema lo antes posible, si no lo hace a la tercera "
                                                  "advertencia el sistema se bloqueará automáticamente.")
                                 + kCrLf,
                             Interfaz::vbInformation, titulo);
        } else if (previo == 2) {
            Interfaz::MsgBox(ultima + kCrLf + kCrLf + causa
                                 + QStringLiteral("Salga del sistema ya mismo, si no lo hace en el próximo mensaje de "
                                                  "advertencia el sistema se bloqueará automáticamente.")
                                 + kCrLf,
                             Interfaz::vbInformation, titulo);
        } else {
            Interfaz::MsgBox(QStringLiteral("    ¡¡¡  ADVERTENCIA FINAL  !!!") + kCrLf + kCrLf + cierre + desbloqueo
                                 + kCrLf,
                             Interfaz::vbCritical, titulo);
            formulario(modo);
        }
    };
    if (bloqueado) {
        const QString titulo = QStringLiteral("Sistema Inhabilitado Momentáneamente");
        advierte(AdvertenciasBloqueo, titulo,
                 QStringLiteral("El Sistema ha sido inhabilitado momentáneamente por el Administrador de Seguridad. "),
                 QStringLiteral("    ¡¡¡ ULTIMA ADVERTENCIA  !!!"),
                 QStringLiteral("El Sistema ha sido inhabilitado momentáneamente por el "
                                "Administrador de Seguridad y será Bloqueado. "),
                 QStringLiteral("I"));
        return;
    }
    // The lock is gone, so a later one starts again from the first warning.
    AdvertenciasBloqueo = 0;
    if (UsuarioActual.ControlaHorario != -1) {
        AdvertenciasHorario = 0;
        return;
    }
    // The server's time is preferred to the workstation's: first the hook, then the connection,
    // and the local clock only if neither gives a date.
    double ahora = 0;
    if (FechaHoraServidor) {
        ahora = FechaHoraServidor();
    } else if (ConstantesInicio::ConexionGestion) {
        const QDateTime servidor = RutinasBaseDatos::ControlaFechaServidor(*ConstantesInicio::ConexionGestion, false);
        if (servidor.isValid()) ahora = Vb::FechaOle(servidor);
    }
    if (ahora <= 0) ahora = Vb::Ahora();
    const int posicion = PosicionHorario(Vb::DesdeOleHora(ahora));
    // The fixed width of 168 guarantees a character for each position PosicionHorario can return.
    const QString grilla = Vb::Fijo(UsuarioActual.Permisos2, 168);
    // Character code 128 marks an allowed hour; the position counts from 1 and the text from 0.
    if (Ansi::Codigo(grilla[posicion - 1]) == 128) return;
    const QString titulo = QStringLiteral("Usuario Operando Fuera de Horario");
    advierte(AdvertenciasHorario, titulo,
             QStringLiteral("Usted NO esta habilitado para operar el sistema en este horario. "),
             QStringLiteral("    ¡¡¡  ULTIMA ADVERTENCIA  !!!"),
             QStringLiteral("Usted NO esta habilitado para operar el sistema en este horario y será "
                            "Bloqueado. "),
             QStringLiteral("H"));
}

// Writes the header and then the users in order, which makes the first user record 2. It expects
// decoded users and an explicit path, since a blank one is not replaced here.
bool EscribeArchivoUsuarios(const QString& ruta, const CabeceraUsuarios& cabecera,
                            const std::vector<RegistroUsuario>& usuarios)
{
    const int n = Archivos::LibreArchivo();
    Archivos::Error e;
    if (!Archivos::Abrir(n, ruta, Archivos::Modo::Salida, 0, Archivos::Bloqueo::Exclusivo, &e)) return false;
    bool ok = Archivos::EscribirDatos(n, cabecera.Bytes());
    for (const auto& u : usuarios) {
        // Coding is done on a copy, so the caller's list stays decoded.
        RegistroUsuario c = u;
        CifraUsuario(c);
        // After a failed write the remaining records are not written, and the result is false.
        ok = ok && Archivos::EscribirDatos(n, c.Bytes());
    }
    Archivos::Cerrar(n);
    return ok;
}

} // namespace RutinasGenerales

namespace ConstantesInicio {

using namespace RutinasGenerales;

// Builds the working user in memory, without the user file, in the same decoded form that
// ValidaUsuarioComando leaves.
void InicializaUsuarioActual()
{
    // Rechazado is the one value carried over from the previous user; the rest is replaced.
    const QString rechazado = UsuarioActual.Rechazado;
    RegistroUsuario r;
    r.Codigo = QStringLiteral("DOVOZ");
    r.Nombre = QStringLiteral("Supervisor Administrativo");
    r.Nivel = QStringLiteral("9");
    // Each position is one permission, and code 128 is the granted mark, as in the hours grid
    // filled next.
    r.Permisos = QString(5400, Ansi::Caracter(128));
    r.Permisos2 = QString(168, Ansi::Caracter(128));
    r.PermisoExportarGrilla = r.PermisoPantalla = r.PermisoImprimir = r.PermisoArchivos = QStringLiteral("S");
    r.Reservado11 = QStringLiteral("S");
    r.Reservado8 = r.FechaHoraUsuario = r.Reservado12 = QStringLiteral("N");
    r.Rechazado = rechazado;
    r.Ajustar();
    UsuarioActual = r;
}

// Makes the user with this code the working one if the record is neither locked, rejected nor
// expired. UsuarioActual changes only when the result is true.
bool ValidaUsuarioComando(const QString& codigo)
{
    int n = -1;
    qint16 registros = 0;
    if (!AbrirUsuarios(QString(), n, registros, QStringLiteral("R"))) return false;
    const double hoy = Vb::Hoy();
    for (int i = 2; i <= registros; ++i) {
        QByteArray datos;
        if (!Archivos::LeerRegistro(n, i, datos)) break;
        RegistroUsuario r = RegistroUsuario::DesdeBytes(datos);
        if (Vb::Trim(r.Codigo).isEmpty()) continue;
        if (Vb::Trim(CodificaUsuario(0, r.Codigo)) != Vb::Trim(codigo)) continue;
        // An unusable match does not end the search, so a later record with the same code can
        // still be taken.
        if (r.Bloqueado != 0 || r.Rechazado == QLatin1String("S")) continue;
        // A date of 0 means no expiry. Dropping the time of day keeps the user valid through the
        // whole expiry day: a date of 45000.75 still passes when today is 45000.
        if (r.FechaVencimiento != 0 && std::floor(r.FechaVencimiento) < hoy) continue;
        DescifraUsuario(r);
        UsuarioActual = r;
        Archivos::Cerrar(n);
        return true;
    }
    Archivos::Cerrar(n);
    return false;
}

// Stamps the current time on the user's record: "LO" sets the last exit, any other type the last
// entry. Nothing is recorded while security is inactive.
void RegistraFechaUsuario(const QString& codigo, const QString& tipo)
{
    if (Vb::Trim(codigo).isEmpty() || !SeguridadActiva) return;
    int n = -1;
    qint16 registros = 0;
    // The exclusive opening keeps other programs from changing the record between its reading and
    // its rewriting.
    if (!AbrirUsuarios(QString(), n, registros, QStringLiteral("W"))) return;
    for (int i = 2; i <= registros; ++i) {
        QByteArray datos;
        if (!Archivos::LeerRegistro(n, i, datos)) break;
        RegistroUsuario r = RegistroUsuario::DesdeBytes(datos);
        if (!Descifrado(r, codigo)) continue;
        if (tipo == QLatin1String("LO")) r.FechaUltimoEgreso = Vb::Ahora();
        else r.FechaUltimoIngreso = Vb::Ahora();
        // The texts were never decoded, so the record goes back without CifraUsuario, which would
        // code them a second time.
        Archivos::EscribirRegistro(n, i, r.Bytes());
        break;
    }
    Archivos::Cerrar(n);
}

} // namespace ConstantesInicio

namespace RutinasGenerales {

// Fills the list with codes and names; rejected users and two fixed codes are left out whatever
// the flags say. If the file cannot be opened, the list holds at most the entry for all users.
void CargaUsuarios(QWidget* lista, bool incluyeSupervisor, bool incluyeBloqueados, bool incluyeVencidos,
                   bool agregaTodos)
{
    if (!Controles::EsLista(lista)) return;
    Controles::Limpiar(lista);
    // Two columns, code and name.
    Controles::PonerPropiedad(lista, "ColDelim", QStringLiteral(";"));
    Controles::PonerPropiedad(lista, "ValueCol", 0);
    Controles::PonerPropiedad(lista, "ColumnWidths", QStringLiteral("6;21"));
    int n = -1;
    qint16 registros = 0;
    if (AbrirUsuarios(QString(), n, registros, QStringLiteral("R"))) {
        const double hoy = Vb::Hoy();
        for (int i = 2; i <= registros; ++i) {
            QByteArray datos;
            if (!Archivos::LeerRegistro(n, i, datos)) break;
            RegistroUsuario r = RegistroUsuario::DesdeBytes(datos);
            if (Vb::Trim(r.Codigo).isEmpty() || r.Rechazado == QLatin1String("S")) continue;
            const QString codigo = CodificaUsuario(0, r.Codigo);
            if (codigo == QLatin1String("DOROZ") || codigo == QLatin1String("ZUREVA")) continue;
            if (r.Bloqueado != 0 && !incluyeBloqueados) continue;
            if (r.FechaVencimiento != 0 && std::floor(r.FechaVencimiento) < hoy && !incluyeVencidos) continue;
            if (codigo == QLatin1String("DOVOZ") && !incluyeSupervisor) continue;
            // The ";" must match the ColDelim set above, as it splits the text into the two
            // columns.
            Controles::AgregarItem(lista, codigo + QLatin1Char(';') + Vb::Trim(CodificaUsuario(0, r.Nombre)));
        }
        Archivos::Cerrar(n);
    }
    if (agregaTodos) {
        Controles::AgregarItem(lista, QStringLiteral("Todos;Todos los Usuarios"));
        // The entry is searched for by its text, so selecting it does not depend on where the list
        // placed it.
        for (int i = 0; i < Controles::CantidadItems(lista); ++i)
            if (Controles::TextoItem(lista, i).startsWith(QStringLiteral("Todos;"))) Controles::Seleccionar(lista, i);
    } else if (Controles::IndiceSeleccionado(lista) < 0 && Controles::CantidadItems(lista) > 0) {
        Controles::Seleccionar(lista, 0);
    }
}

} // namespace RutinasGenerales
