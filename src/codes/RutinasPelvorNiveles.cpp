/*
 * Turns a typed code with dots between its levels into the fixed-length code and finds the record
 * it names. BuscaCodigoIngresado tries the typed text first and falls back on
 * ValidaLongitudCodigo, which pads the control's text through NormalizaCodigoNiveles. The level
 * globals are shared by articles, customers and suppliers, so they describe the definition loaded
 * last; normalizing a non-empty code reloads them before padding.
 */
#include "codes/RutinasPelvorNiveles.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

namespace RutinasPelvor {

qint16 CantidadNiveles = 0;
std::array<int, 11> LongitudesNivel{};
std::array<QString, 11> NombresNivel;
qint16 LongitudCodigo = 0;

void CargaNiveles(const QString& definicion)
{
    // Mid counts from 1. A definition starting "234" gives two levels of lengths 3 and 4 and a
    // LongitudCodigo of 7; their names start at positions 10 and 20.
    CantidadNiveles = static_cast<qint16>(Vb::Val(Vb::Mid(definicion, 1, 1)));
    LongitudCodigo = 0;
    for (int i = 1; i <= CantidadNiveles && i <= 10; ++i) {
        LongitudesNivel[i] = static_cast<int>(Vb::Val(Vb::Mid(definicion, i + 1, 1)));
        LongitudCodigo = static_cast<qint16>(LongitudCodigo + LongitudesNivel[i]);
        NombresNivel[i] = Vb::Trim(Vb::Mid(definicion, 10 * i, 10));
    }
}

namespace {

const QString& DefinicionDe(const QString& tipo)
{
    if (tipo == QLatin1String("A")) return Types::ParametrosEmpresa.NivelesArticulos;
    if (tipo == QLatin1String("C")) return Types::ParametrosEmpresa.NivelesClientes;
    return Types::ParametrosEmpresa.NivelesProveedores;
}

QString NombreTipo(const QString& tipo)
{
    if (tipo == QLatin1String("A")) return QStringLiteral("Artículo");
    if (tipo == QLatin1String("C")) return QStringLiteral("Cliente");
    return QStringLiteral("Proveedor");
}

// Zeros go on the left, so "25" at a level of length 4 becomes "0025". A longer piece is not cut,
// which lets the caller notice the excess.
QString Pieza(const QString& texto, int nivel)
{
    if (nivel > CantidadNiveles) return texto;   // past the last defined level: as typed
    const int largo = LongitudesNivel[nivel];
    if (texto.size() >= largo) return texto;
    return QString(largo - texto.size(), QLatin1Char('0')) + texto;
}

} // namespace

// With levels of 3 and 4, "1.25" becomes "0010025" and passes at 7 characters; "1.2.5" becomes
// "00100025" and fails at 8. `codigo` is rewritten in both cases, while a blank one passes
// untouched and loads no definition.
bool NormalizaCodigoNiveles(QString& codigo, const QString& tipo)
{
    QString resto = Vb::Trim(codigo);
    if (resto.isEmpty()) return true;
    CargaNiveles(DefinicionDe(tipo));
    QString resultado;
    int nivel = 1;
    for (; nivel <= CantidadNiveles; ++nivel) {
        const int punto = Vb::InStr(resto, QStringLiteral("."));
        if (punto == 0) break;
        resultado += Pieza(Vb::Left(resto, punto - 1), nivel);
        resto = Vb::Mid(resto, punto + 1);
    }
    resultado += Pieza(resto, nivel);
    codigo = Vb::Trim(resultado);
    return codigo.size() <= LongitudCodigo;
}

bool ValidaLongitudCodigo(QWidget* control, const QString& tipo)
{
    QString codigo = Controles::Texto(control);
    if (Vb::Trim(codigo).isEmpty()) return true;
    const bool valido = NormalizaCodigoNiveles(codigo, tipo);
    // Written back before the result is tested, so a refused code is also shown padded.
    Controles::PonerTexto(control, codigo);
    if (valido) return true;
    Interfaz::MsgBox(QStringLiteral("La cantidad de caracteres ingresados supera la longitud definida en Datos Generales Niveles."),
                     Interfaz::vbInformation, QStringLiteral("Número de ") + NombreTipo(tipo));
    RutinasGenerales::PonerFoco(control);
    return false;
}

} // namespace RutinasPelvor

namespace RutinasZebrio {

bool BuscaCodigoIngresado(const QString& tipo, const EntidadBuscada& entidad, QWidget* control,
                          const QString& tipoBusqueda, const QString& parteBusqueda, bool mostrarInexistente)
{
    const QString texto = Vb::Trim(Controles::Texto(control));
    if (texto.isEmpty()) return false;
    bool encontrado = false;
    if (entidad.Buscar) {
        // only articles are searched by kind and party
        encontrado = tipo == QLatin1String("A") ? entidad.Buscar(texto, tipoBusqueda, parteBusqueda)
                                                : entidad.Buscar(texto, QString(), QString());
    }
    if (!encontrado) {
        // The text is read from the control again because the validation may have rewritten it; a
        // code that is too long never reaches Leer.
        if (RutinasPelvor::ValidaLongitudCodigo(control, tipo) && entidad.Leer)
            encontrado = entidad.Leer(Controles::Texto(control), mostrarInexistente);
    }
    if (encontrado && entidad.Numero) Controles::PonerTexto(control, entidad.Numero());
    return encontrado;
}

} // namespace RutinasZebrio
