/*
 * Reads entries of the parameter table by a family prefix plus code and cuts their fields out by
 * fixed, 1-based positions. The Valida functions first put their simple outputs into a known
 * state, then let LeerFila fetch the row and set Encontrado, and warn through Avisar if there is
 * none. LeerParametroSI341 and LeerCodigoComprobante publish their fields in globals instead,
 * which later callers read; ValidaCodigoComprobante builds on the first of them and then decides
 * SentidoValor.
 */
#include "codes/RutinasPelvorValidadores.h"

#include "codes/FilasParametros.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

using Vb::Mid;
using Vb::Trim;

namespace RutinasPelvor {

// These globals hold the last value code that was found. A failed read does not clear them, so
// test Encontrado before relying on them.
QString DefinicionValor;
QString TipoValor;
QString ValorCampo18;
QString ValorCampo46;
qint16 ValorCampo49 = 0;
QString SentidoValor;

QString TipoCodigoComprobante;
qint16 ContadorCodigoComprobante = 0;
qint16 CodigoComprobanteCampo21 = 0;

namespace {

using FilasParametros::LeerFila;

void Avisar(bool mostrar, const QString& texto, const QString& titulo, int icono = Interfaz::vbExclamation)
{
    if (mostrar) Interfaz::MsgBox(texto, icono, titulo);
}

// Cuts a numeric field by its 1-based start and length; the conversion is left to
// ValorPuntoDecimal, so every field read here follows the same decimal rule.
double Numero(const QString& fila, int desde, int largo)
{
    return RutinasGenerales::ValorPuntoDecimal(Mid(fila, desde, largo));
}

} // namespace

void ValidaMarca(const QString& codigo, QString& descripcion, bool mostrar, QString& fila)
{
    descripcion.clear();
    if (LeerFila(QStringLiteral("SI401") + codigo, fila)) descripcion = Mid(fila, 1, 20);
    else Avisar(mostrar, QStringLiteral("No existe la marca"), QStringLiteral("Marcas"));
}

// A missing presentation leaves the factor at 1, which changes nothing in a multiplication or
// division. For an existing one the factor comes from characters 21 to 28.
void ValidaPresentacion(const QString& codigo, QString& descripcion, QVariant& factor, bool mostrar, QString& fila)
{
    descripcion.clear();
    factor = QVariant(1);
    if (LeerFila(QStringLiteral("SI011") + codigo, fila)) {
        descripcion = Mid(fila, 1, 20);
        factor = QVariant(Numero(fila, 21, 8));
    } else {
        Avisar(mostrar, QStringLiteral("No existe la Presentación"), QStringLiteral("Presentación"));
    }
}

// The marks are named after their position in the row. Clearing them first means a missing state
// returns empty marks and not those of the state read before.
void ValidaEstado(const QString& codigo, QString& descripcion, QString& marca31, QString& marca32,
                  QString& marca33, QString& marca35, QString& marca38, bool mostrar, QString& fila)
{
    descripcion.clear();
    marca31.clear();
    marca32.clear();
    marca33.clear();
    marca35.clear();
    marca38.clear();
    if (LeerFila(QStringLiteral("SI041") + codigo, fila)) {
        descripcion = Mid(fila, 1, 30);
        marca31 = Mid(fila, 31, 1);
        marca32 = Mid(fila, 32, 1);
        marca33 = Mid(fila, 33, 1);
        marca35 = Mid(fila, 35, 1);
        marca38 = Mid(fila, 38, 1);
    } else {
        Avisar(mostrar, QStringLiteral("No existe el Estado"), QStringLiteral("Estado"));
    }
}

// One transport is spread over a main row and up to three sub-rows whose key adds a digit: code
// "05" reads SI07105, then SI071051, SI071052 and SI071053. The sub-rows are tried only if the
// main row exists, and a missing one just leaves its own fields empty.
void ValidaTransporte(const QString& codigo, QString& nombre, QString& texto1, QString& cuit, QString& patente1,
                      QString& patente2, QString& texto2a, QString& texto2b, QString& texto2c, QString& texto3,
                      bool mostrar, QString& fila)
{
    for (QString* s : {&nombre, &texto1, &cuit, &patente1, &patente2, &texto2a, &texto2b, &texto2c, &texto3})
        s->clear();
    const QString clave = QStringLiteral("SI071") + codigo;
    if (LeerFila(clave, fila)) {
        nombre = Mid(fila, 1, 60);
        // the sub-rows are cut from their stored text, not padded
        QString sub;
        if (FilasParametros::LeerFuncion(clave + QLatin1Char('1'), sub)) {
            texto1 = Mid(sub, 1, 55);
            cuit = Mid(sub, 56, 15);
            patente1 = Mid(sub, 71, 15);
            patente2 = Mid(sub, 86, 15);
        }
        if (FilasParametros::LeerFuncion(clave + QLatin1Char('2'), sub)) {
            texto2a = Mid(sub, 1, 20);
            texto2b = Mid(sub, 26, 30);
            texto2c = Mid(sub, 56, 15);
        }
        if (FilasParametros::LeerFuncion(clave + QLatin1Char('3'), sub)) texto3 = Trim(sub);
    } else {
        Avisar(mostrar, QStringLiteral("No existe el transporte ") + codigo, QStringLiteral("Transporte"));
    }
    Interfaz::DoEvents();
}

// `marca` is "N" for a missing code; for an existing one it is whatever character 31 holds, which
// may be a blank.
void ValidaCondicionCompra(const QString& codigo, QString& descripcion, QString& marca, bool mostrar, QString& fila)
{
    descripcion.clear();
    marca = QStringLiteral("N");
    if (LeerFila(QStringLiteral("SI081") + codigo, fila)) {
        descripcion = Mid(fila, 1, 30);
        marca = Mid(fila, 31, 1);
    } else {
        Avisar(mostrar, QStringLiteral("No existe el código"), QStringLiteral("Condición de Compra"));
    }
}

void ValidaOrigen(const QString& codigo, QString& descripcion, bool mostrar, QString& fila)
{
    descripcion.clear();
    if (LeerFila(QStringLiteral("SI101") + codigo, fila)) descripcion = Mid(fila, 1, 20);
    else Avisar(mostrar, QStringLiteral("No existe el origen"), QStringLiteral("Origenes"));
}

void ValidaDeposito(const QString& codigo, QString& descripcion, bool mostrar, QString& fila)
{
    descripcion.clear();
    if (LeerFila(QStringLiteral("SI151") + codigo, fila)) descripcion = Mid(fila, 1, 15);
    else Avisar(mostrar, QStringLiteral("No existe el depósito"), QStringLiteral("Depósitos"));
}

void ValidaUbicacion(const QString& codigo, QString& descripcion, bool mostrar, QString& fila)
{
    descripcion.clear();
    if (LeerFila(QStringLiteral("SI411") + codigo, fila)) descripcion = Mid(fila, 1, 30);
    else Avisar(mostrar, QStringLiteral("No existe la Ubicación"), QStringLiteral("Ubicación"));
}

// The defaults set first are the result for a missing list: for list "5" the description is "Lista
// 5" at the fixed width of 15, with "L" as currency and "N" for taxes included. A row that exists
// replaces all three.
void ValidaListaPrecios(const QString& lista, QString& descripcion, QString& moneda, QString& impuestosIncluidos,
                        bool mostrar, QString& fila)
{
    descripcion = Vb::Fijo(QStringLiteral("Lista ") + lista, 15);
    moneda = QStringLiteral("L");
    impuestosIncluidos = QStringLiteral("N");
    if (LeerFila(QStringLiteral("SI201") + lista, fila)) {
        descripcion = Mid(fila, 1, 15);
        moneda = Mid(fila, 17, 1);
        impuestosIncluidos = Mid(fila, 19, 1);
    } else {
        Avisar(mostrar, QStringLiteral("No existe la Lista de Precios ") + lista, QStringLiteral("Listas de Precios"));
    }
}

void ValidaImpuesto(const QString& codigo, QString& letra, MatrizTexto& descripciones, MatrizNumeros& tasas,
                    bool mostrar, QString& fila)
{
    // customer and supplier conditions share kind row 2
    int tipo = Vb::InStr(QStringLiteral("IPAC"), Vb::Left(codigo, 1));
    if (tipo == 4) tipo = 2;
    if (LeerFila(QStringLiteral("SI021") + codigo, fila)) {
        if (tipo == 2) letra = Mid(fila, 18, 1);
        descripciones(0, tipo) = Mid(fila, 1, 15);
        double ajuste = Vb::Val(Mid(fila, 61, 1));
        // Column 0 of `tasas` holds this adjustment digit and not a rate; a blank, 0 or anything
        // above 6 counts as 1.
        if (ajuste < 1 || ajuste > 6) ajuste = 1;
        tasas(0, tipo) = ajuste;
        for (int i = 1; i <= 5; ++i) {
            descripciones(i, tipo) = Mid(fila, 18 + i, 1);
            // The rates are consecutive fields of 7 characters: i = 1 starts at 26, i = 2 at 33, i
            // = 5 at 54, ending just before the adjustment at 61. Dividing by 100 turns a stored
            // 21.00 into 0.21.
            tasas(i, tipo) = Numero(fila, 7 * i + 19, 7) / 100.0;
        }
    } else if (tipo == 1) {
        // internal-use codes exist even without a row
        descripciones(0, 1) = QStringLiteral("USO INTERNO");
        tasas(0, 1) = 1;
        for (int i = 1; i <= 5; ++i) {
            descripciones(i, 1) = QStringLiteral("A");
            tasas(i, 1) = 0;
        }
        // LeerFila has just reported the row as absent; callers that test Encontrado must see this
        // code as valid.
        RutinasGenerales::Encontrado = true;
    } else {
        Avisar(mostrar, QStringLiteral("Código de Impuesto inexistente"), QStringLiteral("Código de Impuesto"),
               Interfaz::vbInformation);
    }
    // the fifth tax line never carries a rate
    tasas(5, tipo) = 0;
}

// Reads the same row as ValidaImpuesto, but the kind letter comes separately and the rates stay as
// stored, so 21.00 is returned as 21 and not 0.21. `ajuste` is not limited to 1..6 and `tasa5`
// remains 0. Without a row every output except `fila` is empty or zero.
void LeerImpuesto(const QString& tipo, const QString& codigo, QString& descripcion, QString& codigoAfip,
                  QString& letra, double& tasa1, double& tasa2, double& tasa3, double& tasa4, double& tasa5,
                  double& ajuste, QString& ajustes, QString& fila)
{
    descripcion.clear();
    codigoAfip.clear();
    letra.clear();
    ajustes.clear();
    tasa1 = tasa2 = tasa3 = tasa4 = tasa5 = ajuste = 0;
    if (!LeerFila(QStringLiteral("SI021") + tipo + codigo, fila)) return;
    descripcion = Mid(fila, 1, 15);
    codigoAfip = Mid(fila, 16, 2);
    letra = Mid(fila, 18, 1);
    tasa1 = Numero(fila, 26, 7);
    tasa2 = Numero(fila, 33, 7);
    tasa3 = Numero(fila, 40, 7);
    tasa4 = Numero(fila, 47, 7);
    ajuste = Numero(fila, 61, 1);
    ajustes = Mid(fila, 19, 5);
}

// DefinicionValor is the whole first half of the row, so it contains the single fields cut after
// it; TipoValor, for instance, is its 16th character. SentidoValor starts as "E" on each
// successful read, and a caller that needs the side must set it afterwards.
void LeerParametroSI341(const QString& codigo, QString& fila)
{
    if (!LeerFila(QStringLiteral("SI341") + codigo, fila)) return;
    DefinicionValor = Mid(fila, 1, 50);
    TipoValor = Mid(fila, 16, 1);
    ValorCampo18 = Mid(fila, 18, 1);
    ValorCampo46 = Mid(fila, 46, 2);
    ValorCampo49 = static_cast<qint16>(Vb::Val(Mid(fila, 49, 1)));
    SentidoValor = QStringLiteral("E");
}

// Returns before touching the globals when the code is missing, so they still describe the
// previous voucher code.
void LeerCodigoComprobante(const QString& codigo, QString& fila)
{
    if (!LeerFila(QStringLiteral("SI121") + codigo, fila)) return;
    TipoCodigoComprobante = Mid(fila, 16, 2);
    ContadorCodigoComprobante = static_cast<qint16>(Vb::Val(Mid(fila, 19, 1)));
    CodigoComprobanteCampo21 = static_cast<qint16>(Vb::Val(Mid(fila, 21, 1)));
}

QString LeerParametroSI121(const QString& codigo)
{
    return Trim(Mid(FilasParametros::LeerSinMarca(QStringLiteral("SI121") + codigo), 16, 2));
}

// Only codes shorter than three characters are looked up; a longer text is returned as its own
// description, as is a code whose row gives no name.
void DescripcionSI061(const QString& codigo, QString& descripcion)
{
    descripcion.clear();
    if (Trim(codigo).size() < 3)
        descripcion = Vb::RTrim(FilasParametros::LeerSinMarca(QStringLiteral("SI061") + codigo));
    if (descripcion.isEmpty()) descripcion = codigo;
}

// The kind is compared without regard to case. A blank ISO field gives back the code received, a
// blank long name falls through to the short one, and a code without a row gives an empty text.
QString CodigoPaisISO(const QString& codigo, const QString& tipo)
{
    QString fila;
    if (!LeerFila(QStringLiteral("SI281") + codigo, fila)) return {};
    const QString t = tipo.toUpper();
    if (t == QLatin1String("ISO")) {
        const QString iso = Trim(Mid(fila, 36, 3));
        return iso.isEmpty() ? codigo : iso;
    }
    if (t == QLatin1String("NL")) {
        const QString largo = Trim(Mid(fila, 41, 50));
        if (!largo.isEmpty()) return largo;
    }
    return Trim(Mid(fila, 1, 35));
}

} // namespace RutinasPelvor

namespace RutinasQuimel {

// For sales, side "H" with type "C" or side "D" with type "P" gives "S", and other combinations
// give "E". Any other movement kind leaves SentidoValor empty.
bool ValidaCodigoComprobante(const QString& codigo, const QString& lado, const QString& tipoMovimiento)
{
    QString fila;
    RutinasPelvor::LeerParametroSI341(codigo, fila);
    if (RutinasGenerales::Encontrado) {
        using RutinasPelvor::SentidoValor;
        using RutinasPelvor::TipoValor;
        // Removes the "E" that LeerParametroSI341 has just set, which would otherwise remain for
        // movements that are not sales.
        SentidoValor.clear();
        if (Vb::InStr(QStringLiteral("VT"), tipoMovimiento) > 0) {
            const bool sale = (lado == QLatin1String("H") && TipoValor == QLatin1String("C"))
                || (lado == QLatin1String("D") && TipoValor == QLatin1String("P"));
            SentidoValor = sale ? QStringLiteral("S") : QStringLiteral("E");
        }
    }
    return RutinasGenerales::Encontrado;
}

} // namespace RutinasQuimel
