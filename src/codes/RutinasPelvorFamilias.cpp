/*
 * Turns rows of the TABLAS parameter table into typed values and writes a few of them back. A row
 * is found by a key made of a family prefix such as "SI161" plus a code, and its text is cut by
 * fixed, 1-based columns, so column numbers here must match the stored layout exactly. Readers
 * generally set their outputs to defaults first and then overwrite them from the rows that exist.
 * Some families continue on further rows whose keys add "1" or "2", and the account sets of SI581
 * are merged from several keys. The writers check whether the key exists to choose between update
 * and insert.
 */
#include "codes/RutinasPelvorFamilias.h"

#include "codes/FilasParametros.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Vb.h"

#include <algorithm>
#include <cmath>
#include <functional>

using RutinasGenerales::ValorPuntoDecimal;
using Vb::Mid;
using Vb::Trim;

namespace RutinasPelvor {

namespace {

double Numero(const QString& texto, int inicio, int largo) { return ValorPuntoDecimal(Mid(texto, inicio, largo)); }

// Rounds to the nearest whole number, with halves going to the even one under the default rounding
// mode (2.5 gives 2, 3.5 gives 4). The clamp comes before the cast because converting an
// out-of-range double to qint16 is undefined.
qint16 Entero(const QString& texto, int inicio, int largo)
{
    const double v = std::nearbyint(Numero(texto, inicio, largo));
    return static_cast<qint16>(std::clamp(v, -32768.0, 32767.0));
}

QString Blancos() { return QString(100, QLatin1Char(' ')); }

// The row's text filled to 100, or 100 blanks; Encontrado is not touched.
QString SubFila(const QString& clave, bool& existe)
{
    const QString t = FilasParametros::LeerSinMarca(clave);
    existe = !t.isEmpty();
    return existe ? Vb::Fijo(t, 100) : Blancos();
}

// Each instalment field of the plan's rows, in key order.
void Cuotas(const QString& plan, const std::function<void(qint16 dias, double cuota)>& cuota)
{
    // The plan is right-aligned in two characters, so "3" becomes " 3" and "12" stays as it is.
    const QString prefijo = QStringLiteral("SI161") + Vb::Right(QStringLiteral("  ") + plan, 2);
    Recordset rs;
    if (FilasParametros::Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE ") + FilasParametros::Prefijo(prefijo)
                                       + QStringLiteral(" ORDER BY CLAVE"))) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString f = rs.Texto(QStringLiteral("FUNCION"));
            // A row holds seven groups of nine characters, four for the days and five for the
            // share. Group 1, for instance, has its days in columns 10 to 13 and its share in 14
            // to 18.
            for (int g = 0; g <= 6; ++g) {
                // Shares are stored as percentages and handed on as fractions, so 50.00 becomes
                // 0.5. A zero share marks an unused group, which is skipped without ending the
                // row.
                const double parte = Numero(f, 9 * g + 5, 5) / 100;
                if (parte != 0) cuota(Entero(f, 9 * g + 1, 4), parte);
            }
        }
    }
    rs.Close();
}

QString CampoSucursal(const QString& sucursal, int inicio, int largo)
{
    const QString fila = Trim(FilasParametros::LeerSinMarca(QStringLiteral("SI261") + sucursal));
    return Trim(Mid(fila, inicio, largo));
}

} // namespace

void LeerListaSI161(const QString& plan, std::vector<float>& dias, std::vector<double>& cuotas, qint16& cantidad)
{
    // Instalments are numbered from 1 and slot 0 is unused, hence 51 slots.
    dias.assign(51, 0.0f);
    cuotas.assign(51, 0.0);
    // A plan without instalments leaves the whole amount in slot 1 at 0 days while cantidad stays
    // 0. The first instalment found overwrites this default.
    cuotas[1] = 1;
    cantidad = 0;
    Cuotas(plan, [&](qint16 d, double parte) {
        if (cantidad >= 50) return; // the arrays hold 50 instalments
        ++cantidad;
        dias[cantidad] = d;
        cuotas[cantidad] = parte;
    });
}

// Counts the same non-zero fields as LeerListaSI161 but without its limit of 50, so the result is
// not a bound for that function's arrays. The ceiling keeps the counter from overflowing.
qint16 LeerListaSI161Alterna(const QString& plan)
{
    qint16 cantidad = 0;
    Cuotas(plan, [&](qint16, double) {
        if (cantidad < 32767) ++cantidad;
    });
    return cantidad;
}

QString LeerCampoSI261Nombre(const QString& sucursal) { return CampoSucursal(sucursal, 1, 30); }
QString LeerCampoSI261Descripcion(const QString& sucursal) { return CampoSucursal(sucursal, 40, 25); }
QString LeerCampoSI261Extra(const QString& sucursal) { return CampoSucursal(sucursal, 65, 35); }

void LeerParametroSI351(const QString& banco, QString& nombre, QString& texto32, QString& texto50, QString& fila)
{
    nombre.clear();
    texto32.clear();
    texto50.clear();
    if (FilasParametros::LeerFila(QStringLiteral("SI351") + banco, fila)) {
        nombre = Mid(fila, 1, 30);
        texto32 = Mid(fila, 32, 12);
        texto50 = Mid(fila, 50, 12);
    }
}

void LeerParametroSI641(const QString& texto, const QString& juego, CopiaComprobante& c)
{
    // One row carries two sets of format fields. Set "B" lies 27 columns after the other, so 17
    // becomes 44 and 27 becomes 54; the name and the characters at 16 and 71 are shared.
    const bool b = juego == QLatin1String("B");
    c.Nombre = Mid(texto, 1, 15);
    c.Caracter16 = Mid(texto, 16, 1);
    c.Caracter71 = Mid(texto, 71, 1);
    c.Numero1 = Entero(texto, b ? 44 : 17, 2);
    c.Numero2 = Entero(texto, b ? 46 : 19, 2);
    c.Numero3 = Entero(texto, b ? 48 : 21, 2);
    c.Numero4 = Entero(texto, b ? 50 : 23, 1);
    c.ClaveFormato = QStringLiteral("SI641") + Mid(texto, b ? 51 : 24, 1);
    // The second character of Par does not follow the 27-column shift: it sits at 72, or at 73 for
    // set "B". A row too short to reach it gives a blank.
    QString segundo = Mid(texto, b ? 73 : 72, 1);
    if (segundo.isEmpty()) segundo = QStringLiteral(" ");
    c.Par = Mid(texto, b ? 52 : 25, 1) + segundo;
    c.Caracter26 = Mid(texto, b ? 53 : 26, 1);
    c.Texto27 = Mid(texto, b ? 54 : 27, 15);
}

void LeerParametroSI481(const QString& codigo, double& numero1, double& numero2, double& numero3, QString& regimen,
                        QString& fila)
{
    // The defaults are set before the lookup so that a missing row leaves zeros and regime "000",
    // not the values of an earlier call. A blank regime in the row keeps "000" too.
    numero1 = numero2 = numero3 = 0;
    regimen = QStringLiteral("000");
    if (!FilasParametros::LeerFila(QStringLiteral("SI481") + codigo, fila)) return;
    numero1 = Numero(fila, 1, 15);
    numero2 = Numero(fila, 16, 5);
    numero3 = Numero(fila, 21, 5);
    if (!Trim(Mid(fila, 61, 3)).isEmpty()) regimen = Mid(fila, 61, 3);
}

void LeerParametroSI491(const QString& codigo, std::vector<double>& importes, std::vector<double>& alicuotas,
                        double& primerImporte, double& segundoImporte, QString& descripcion, QString& letra,
                        QString& regimen, QString& codigo62, QString& fila)
{
    // Entries are numbered from 1 to 8 and slot 0 stays at zero.
    importes.assign(9, 0.0);
    alicuotas.assign(9, 0.0);
    primerImporte = segundoImporte = 0;
    descripcion.clear();
    codigo62.clear();
    letra = QStringLiteral("A");
    regimen = QStringLiteral("000");
    if (Trim(codigo).isEmpty()) return;

    const QString clave = QStringLiteral("SI491") + codigo;
    if (!FilasParametros::LeerFila(clave, fila)) return;
    descripcion = Mid(fila, 1, 15);
    primerImporte = Numero(fila, 16, 10);
    alicuotas[1] = Numero(fila, 26, 5);
    importes[1] = Numero(fila, 31, 10);
    alicuotas[2] = Numero(fila, 41, 5);
    importes[2] = Numero(fila, 46, 10);
    if (!Trim(Mid(fila, 60, 1)).isEmpty()) letra = Mid(fila, 60, 1);
    codigo62 = Trim(Mid(fila, 62, 4));

    bool existe = false;
    // fila is reused for the continuation rows, so on return it holds the last one read, or 100
    // blanks if that row does not exist, and no longer the main row.
    fila = SubFila(clave + QLatin1Char('1'), existe);
    if (existe) {
        segundoImporte = Numero(fila, 16, 10);
        alicuotas[3] = Numero(fila, 26, 5);
        importes[3] = Numero(fila, 31, 10);
        alicuotas[4] = Numero(fila, 41, 5);
        importes[4] = Numero(fila, 46, 10);
        alicuotas[5] = Numero(fila, 56, 5);
        // The fifth pair is split by the regime: rate in 56 to 60, regime in 61 to 63, amount in
        // 64 to 73.
        importes[5] = Numero(fila, 64, 10);
        if (!Trim(Mid(fila, 61, 3)).isEmpty()) regimen = Mid(fila, 61, 3);
        alicuotas[6] = Numero(fila, 74, 5);
        importes[6] = Numero(fila, 79, 10);
        alicuotas[7] = Numero(fila, 89, 5);
    }
    fila = SubFila(clave + QLatin1Char('2'), existe);
    if (existe) {
        // This amount belongs to the rate in columns 89 to 93 of the previous continuation row, so
        // pair 7 is complete only when both rows exist.
        importes[7] = Numero(fila, 1, 10);
        alicuotas[8] = Numero(fila, 11, 5);
        importes[8] = 0;
    }
}

namespace {
// Ignores an index outside the vector, so vectors of different lengths in the same structure can
// be filled with one i.
template <class T>
void Poner(std::vector<T>& v, int i, const T& valor)
{
    if (i >= 0 && i < int(v.size())) v[size_t(i)] = valor;
}
} // namespace

void LeerParametroSI531(const QString& codigo, RetencionIIBB& r, int i, QString& fila)
{
    // Slot i is cleared in full before reading, so a missing row or continuation leaves zeros and
    // empty marks instead of what the slot held before.
    for (int par = 1; par <= 5; ++par) {
        r.Importes(par, i) = 0;
        r.Alicuotas(par, i) = 0;
    }
    for (auto* v : {&r.PrimerosImportes, &r.SegundosImportes, &r.TercerosImportes, &r.Otros1, &r.Otros2}) Poner(*v, i, 0.0);
    Poner(r.Marcas60, i, QString());
    Poner(r.Marcas62, i, QString());

    const QString clave = QStringLiteral("SI531") + codigo;
    if (!FilasParametros::LeerFila(clave, fila)) return;
    Poner(r.PrimerosImportes, i, Numero(fila, 16, 10));
    r.Alicuotas(1, i) = Numero(fila, 26, 5);
    r.Importes(1, i) = Numero(fila, 31, 10);
    r.Alicuotas(2, i) = Numero(fila, 41, 5);
    r.Importes(2, i) = Numero(fila, 46, 10);
    Poner(r.Marcas60, i, Mid(fila, 60, 1));
    Poner(r.Marcas62, i, Mid(fila, 62, 1));
    Poner(r.TercerosImportes, i, Numero(fila, 64, 10));

    bool existe = false;
    // The continuation rows go into their own strings, so fila still holds the main row when the
    // caller gets it back.
    const QString uno = SubFila(clave + QLatin1Char('1'), existe);
    if (existe) {
        Poner(r.SegundosImportes, i, Numero(uno, 16, 10));
        r.Alicuotas(3, i) = Numero(uno, 26, 5);
        r.Importes(3, i) = Numero(uno, 31, 10);
        r.Alicuotas(4, i) = Numero(uno, 41, 5);
        r.Importes(4, i) = Numero(uno, 46, 10);
        r.Alicuotas(5, i) = Numero(uno, 56, 5);
        r.Importes(5, i) = 0;
    }
    const QString dos = SubFila(clave + QLatin1Char('2'), existe);
    if (existe) {
        Poner(r.Otros1, i, Numero(dos, 69, 5));
        Poner(r.Otros2, i, Numero(dos, 75, 5));
    }
}

namespace {

// Row number -> account entries of the eight cells (0 = unused).
struct FilaCuentas {
    const char* numero;
    int entradas[8];
};
// Each account entry appears in one cell only. Entries index vectors of 91 slots without a range
// check, so they must stay below 91. As an example, the seventh cell of row "05" feeds entry 42.
const FilaCuentas kFilasSI581[] = {
    {"00", {1, 2, 3, 4, 5, 6, 19, 20}},       {"01", {7, 8, 9, 10, 11, 12, 43, 45}},
    {"02", {13, 14, 15, 16, 17, 18, 41, 87}}, {"03", {21, 22, 23, 24, 25, 26, 39, 40}},
    {"04", {27, 28, 29, 30, 31, 32, 44, 46}}, {"05", {33, 34, 35, 36, 37, 38, 42, 0}},
    {"06", {52, 51, 53, 54, 55, 56, 69, 70}}, {"07", {58, 57, 60, 59, 61, 62, 74, 76}},
    {"08", {63, 64, 65, 66, 67, 68, 72, 0}},  {"09", {47, 49, 48, 50, 79, 80, 0, 0}},
    {"10", {81, 82, 83, 84, 85, 86, 88, 0}},
};
// The first six cells are contiguous up to column 72; the last two start at 76 and 89, so columns
// 73 to 75 and 88 belong to no cell.
const int kPosiciones[8] = {1, 13, 25, 37, 49, 61, 76, 89};
const int kLargos[8] = {12, 12, 12, 12, 12, 12, 12, 12};

} // namespace

void CargaParametroSI581(const QString& codigoJuego, std::vector<QString>& cuentas, QVariant& encontrado)
{
    cuentas.assign(91, QString());
    bool hay = false;
    const QString& cero = RutinasGenerales::SucursalCero;
    // The sets are tried from the most specific to the most general: the code as given, the same
    // with the zero branch, then with "00" in characters 2 and 3, and last with both replaced. For
    // "A01" plus a branch, the third pass looks for "A00" plus that branch.
    const QString pasadas[4] = {
        codigoJuego,
        Vb::Left(codigoJuego, 3) + cero,
        Vb::Left(codigoJuego, 1) + QStringLiteral("00") + Mid(codigoJuego, 4),
        Vb::Left(codigoJuego, 1) + QStringLiteral("00") + cero,
    };
    for (const QString& codigo : pasadas) {
        std::vector<QString> trabajo(91);
        Recordset rs;
        if (FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE ")
                                           + FilasParametros::Prefijo(QStringLiteral("SI581") + Vb::Fijo(codigo, 9))
                                           + QStringLiteral(" ORDER BY CLAVE"))) {
            for (; !rs.Eof(); rs.MoveNext()) {
                // The row number is the last two characters of the key. The "MM" row written by
                // GrabaParametroSI581 matches no table entry and is passed over here.
                const QString numero = Vb::Right(Trim(rs.Texto(QStringLiteral("CLAVE"))), 2);
                const QString f = rs.Texto(QStringLiteral("FUNCION"));
                for (const FilaCuentas& fc : kFilasSI581) {
                    if (numero != QLatin1String(fc.numero)) continue;
                    for (int c = 0; c < 8; ++c)
                        if (fc.entradas[c]) trabajo[size_t(fc.entradas[c])] = Mid(f, kPosiciones[c], kLargos[c]);
                    // Only rows "00", "01" and "02" make the set count as found, in whichever pass
                    // they turn up; the other rows supply accounts without changing the result.
                    if (numero == QLatin1String("00") || numero == QLatin1String("01") || numero == QLatin1String("02"))
                        hay = true;
                }
            }
        }
        rs.Close();
        // The merge goes account by account, not set by set: a value from an earlier pass is kept,
        // and a later pass fills only what is still blank.
        for (size_t e = 0; e < cuentas.size(); ++e)
            if (cuentas[e].isEmpty()) cuentas[e] = Trim(trabajo[e]);
    }
    // These run after all the passes, so an account from a general set wins over a default. The
    // order matters: with 41 and 82 both blank, 41 first takes 13 and 82 then takes that same
    // value from 41.
    static const int defectos[][2] = {{19, 3},  {20, 3},  {41, 13}, {42, 33}, {81, 13},
                                      {82, 41}, {83, 33}, {84, 42}, {85, 63}, {86, 72}};
    for (const auto& d : defectos)
        if (cuentas[size_t(d[0])].isEmpty()) cuentas[size_t(d[0])] = cuentas[size_t(d[1])];
    encontrado = hay;
}

} // namespace RutinasPelvor

namespace RutinasZebrio {

namespace {

// Options are kept per user. The user code is filled to eight characters so that the option name
// starts at a fixed position and a short code cannot run into it.
QString ClaveOpcion(const QString& nombre)
{
    return QStringLiteral("SI621") + Vb::Fijo(RutinasGenerales::UsuarioActual.Codigo, 8) + nombre;
}

bool Existe(const QString& clave)
{
    Recordset rs;
    const bool hay = FilasParametros::Abrir(rs, QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE=") + RutinasBaseDatos::Comillas(clave));
    rs.Close();
    return hay;
}

} // namespace

QString LeerOpcionUsuario(const QString& nombre)
{
    QString funcion;
    FilasParametros::LeerFuncion(ClaveOpcion(nombre), funcion);
    return Trim(funcion);
}

void GrabaOpcionUsuario(const QString& nombre, const QString& valor)
{
    // The key is built from the current user at the time of the call, just as LeerOpcionUsuario
    // does, so both must run under the same user to meet on the same row.
    const QString clave = ClaveOpcion(nombre);
    // no side column is given, so none is written whatever the hand-over arrays hold
    GrabaTablas(Existe(clave) ? QStringLiteral("U") : QStringLiteral("I"), clave, valor, ColumnasTablas{});
}

void GrabaParametroSI581(const QString& codigo, const QString& texto)
{
    // This save passes no side columns explicitly, so the hand-over arrays are cleared first to
    // keep leftovers of an earlier save out of the row.
    RutinasGenerales::LimpiaVectores();
    const QString clave = QStringLiteral("SI581") + Vb::Fijo(codigo, 9) + QStringLiteral("MM");
    GrabaTablas(Existe(clave) ? QStringLiteral("U") : QStringLiteral("I"), clave, texto);
}

} // namespace RutinasZebrio
