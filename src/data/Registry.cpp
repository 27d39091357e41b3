/*
 * Keeps program settings as values under one base key, in a hive chosen by the global
 * RaizRegistro. An access normalises the section and value name, opens the key, does its work on
 * the handle and closes it again. The user and machine variants swap the global for one call
 * through HiveForzado and then run the plain version. Reads turn a failure into an empty text,
 * while errors in creating a key or setting a value are shown in a box.
 */
#include "data/Registry.h"

#include "data/Conexiones.h"
#include "data/Vb.h"
#include "platform/ErroresSistema.h"
#include "platform/Interfaz.h"

namespace Registry {

qint32 RaizRegistro = 0;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

HKEY Raiz() { return static_cast<HKEY>(RaizActual()); }

// The base is joined as it stands, with no separator added; only the section part is normalised.
QString RutaCompletaClave(const QString& seccion)
{
    return ConstantesInicio::ClaveRegistroBase + NormalizaClave(seccion);
}

// Forces a hive for one call and restores the previous one.
class HiveForzado {
public:
    // The raw global is saved, not the resolved hive, so a 0 (the default) comes back as 0. Nested
    // guards unwind in reverse order, each putting back what it found.
    explicit HiveForzado(qint32 raiz) : anterior_(RaizRegistro) { RaizRegistro = raiz; }
    ~HiveForzado() { RaizRegistro = anterior_; }

private:
    qint32 anterior_;
};

// Lowers everything, then raises the first character after a space: "punto DE venta" gives "Punto
// De Venta". Only white space starts a word, so "a_b" becomes "A_b".
QString Capitaliza(const QString& s)
{
    QString r = s.toLower();
    bool inicio = true;
    for (auto& c : r) {
        if (c.isSpace()) {
            inicio = true;
        } else if (inicio) {
            c = c.toUpper();
            inicio = false;
        }
    }
    return r;
}

} // namespace

qint32 RaizActual() { return RaizRegistro == 0 ? HKEY_LOCAL_MACHINE : RaizRegistro; }

QString NormalizaClave(const QString& ruta)
{
    QStringList partes;
    for (const QString& p : Vb::Trim(ruta).split(QLatin1Char('\\'))) {
        const QString t = Vb::Trim(p);
        if (!t.isEmpty()) partes << Capitaliza(t);
    }
    return partes.join(QLatin1Char('\\'));
}

void MuestraErrorSistema(long codigo, const QString& titulo, const QString& texto)
{
    if (codigo == 0) return;
    QString mensaje = ErroresSistema::Mensaje(codigo);
    // The pair is tested before the single characters; otherwise a text ending in CR LF would lose
    // just its LF.
    if (mensaje.endsWith(kCrLf)) mensaje.chop(2);
    else if (mensaje.endsWith(QLatin1Char('\n')) || mensaje.endsWith(QLatin1Char('\r'))) mensaje.chop(1);
    Interfaz::MsgBox(mensaje + kCrLf + kCrLf + QStringLiteral("Error Nº: ") + QString::number(codigo) + kCrLf + kCrLf
                         + texto,
                     Interfaz::vbCritical, titulo);
    Interfaz::DoEvents();
}

long ConsultaValor(HKEY clave, const QString& nombre, QVariant& valor)
{
    // Cleared first, so that on any failure the caller finds an invalid value; LeerValor relies on
    // this instead of the return code.
    valor = QVariant();
    int tipo = 0;
    QVariant dato;
    const long r = AlmacenRegistro::LeerValor(clave, nombre, tipo, dato);
    if (r != ErroresSistema::ERROR_SUCCESS) return r;
    if (tipo == AlmacenRegistro::REG_SZ) {
        QString s = dato.toString();
        if (s.endsWith(QChar(u'\0'))) s.chop(1);
        valor = s;
        return r;
    }
    if (tipo == AlmacenRegistro::REG_DWORD) {
        // The 32 bits are read as unsigned and kept as signed: 4294967295 comes out as -1.
        valor = static_cast<qint32>(dato.toUInt());
        return r;
    }
    return -1;
}

// A missing key, a missing value and an unsupported type all give an empty text, so the caller
// cannot tell them apart. A number comes back as its decimal text.
QString LeerValor(const QString& seccion, const QString& nombre)
{
    const QString n = NormalizaClave(nombre);
    HKEY clave = 0;
    if (AlmacenRegistro::AbrirClave(Raiz(), RutaCompletaClave(seccion), clave) != ErroresSistema::ERROR_SUCCESS)
        return {};
    QVariant valor;
    ConsultaValor(clave, n, valor);
    AlmacenRegistro::CerrarClave(clave);
    return valor.isValid() ? valor.toString() : QString();
}

QString LeerValorUsuario(const QString& seccion, const QString& nombre)
{
    HiveForzado h(HKEY_CURRENT_USER);
    return LeerValor(seccion, nombre);
}

QString LeerValorMaquina(const QString& seccion, const QString& nombre)
{
    HiveForzado h(HKEY_LOCAL_MACHINE);
    return LeerValor(seccion, nombre);
}

bool ExisteClave(const QString& seccion)
{
    HKEY clave = 0;
    if (AlmacenRegistro::AbrirClave(Raiz(), RutaCompletaClave(seccion), clave) != ErroresSistema::ERROR_SUCCESS)
        return false;
    AlmacenRegistro::CerrarClave(clave);
    return clave != 0;
}

// Creates the path level by level: for "a\b\c" it tests "a", then "a\b", then "a\b\c", and creates
// those absent. The first failure is boxed and ends the walk, since deeper levels need their
// parent.
void CreaClave(const QString& seccion)
{
    QString ruta;
    for (const QString& p : seccion.split(QLatin1Char('\\'))) {
        const QString t = Vb::Trim(p);
        if (t.isEmpty()) continue;
        ruta += (ruta.isEmpty() ? QString() : QStringLiteral("\\")) + t;
        if (ExisteClave(ruta)) continue;
        const QString completa = RutaCompletaClave(ruta);
        HKEY clave = 0;
        const long r = AlmacenRegistro::CrearClave(Raiz(), completa, clave);
        if (r != ErroresSistema::ERROR_SUCCESS) {
            MuestraErrorSistema(r, QStringLiteral("CreateNewKey"), completa);
            return;
        }
        AlmacenRegistro::CerrarClave(clave);
    }
}

long EstableceValor(HKEY clave, const QString& nombre, int tipo, const QVariant& valor)
{
    long r;
    if (tipo == AlmacenRegistro::REG_DWORD) {
        // Keeps the low 32 bits, so -1 is stored as 4294967295 and ConsultaValor gives -1 back. A
        // text that is no number is stored as 0.
        r = AlmacenRegistro::EscribirValor(clave, nombre, tipo, static_cast<quint32>(valor.toLongLong()));
        if (r != 0) MuestraErrorSistema(r, QStringLiteral("RegSetValueExLong"), nombre);
    } else {
        r = AlmacenRegistro::EscribirValor(clave, nombre, AlmacenRegistro::REG_SZ, valor.toString());
        if (r != 0) MuestraErrorSistema(r, QStringLiteral("RegSetValueExString"), nombre);
    }
    return r;
}

// Takes the path as given, without base or normalising. A key that does not open is returned as a
// code without a box; a failed write is boxed by EstableceValor.
long AbreYGrabaValor(const QString& ruta, const QString& nombre, const QVariant& valor, int tipo)
{
    HKEY clave = 0;
    long r = AlmacenRegistro::AbrirClave(Raiz(), ruta, clave);
    if (r != ErroresSistema::ERROR_SUCCESS) return r;
    r = EstableceValor(clave, nombre, tipo, valor);
    AlmacenRegistro::CerrarClave(clave);
    return r;
}

void GrabaValor(const QString& seccion, const QString& nombre, const QString& texto)
{
    const QString s = NormalizaClave(seccion);
    const QString n = NormalizaClave(nombre);
    if (!ExisteClave(s)) CreaClave(s);
    AbreYGrabaValor(RutaCompletaClave(s), n, texto, AlmacenRegistro::REG_SZ);
}

void GrabaValorUsuario(const QString& seccion, const QString& nombre, const QString& texto)
{
    HiveForzado h(HKEY_CURRENT_USER);
    GrabaValor(seccion, nombre, texto);
}

void GrabaValorMaquina(const QString& seccion, const QString& nombre, const QString& texto)
{
    HiveForzado h(HKEY_LOCAL_MACHINE);
    GrabaValor(seccion, nombre, texto);
}

long BorraValor(const QString& seccion, const QString& nombre)
{
    // A value holding an empty text stays in place and counts as nothing to delete; a number 0
    // reads as "0" and is deleted.
    if (LeerValor(seccion, nombre).isEmpty()) return 0;
    HKEY clave = 0;
    long r = AlmacenRegistro::AbrirClave(Raiz(), RutaCompletaClave(seccion), clave);
    if (r != ErroresSistema::ERROR_SUCCESS) return r;
    r = AlmacenRegistro::BorrarValor(clave, NormalizaClave(nombre));
    AlmacenRegistro::CerrarClave(clave);
    return r;
}

void BorraClave(const QString& seccion)
{
    AlmacenRegistro::BorrarClave(Raiz(), RutaCompletaClave(seccion));
}

} // namespace Registry
