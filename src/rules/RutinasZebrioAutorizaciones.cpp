/*
 * Looks up the printing authorisation that covers a company voucher in the SI271 rows of TABLAS,
 * and keeps a list of authorisations per supplier in PROVCAIS. The three company checks that
 * return a bool start in Mapea, which settles the kind, letter and wording; Prefijo turns these
 * into a key pattern, and small helpers cut number range, code and dates out of fixed positions of
 * FUNCION. When Mapea returns false those checks return true and leave their output arguments
 * untouched, so true does not prove that a row was found. The supplier functions work apart from
 * this: the grid is loaded, then stored again as a whole, while BuscaCAIProveedor reads a single
 * row.
 */
#include "rules/RutinasZebrioAutorizaciones.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QDate>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace {

constexpr auto Abrir = RutinasBaseDatos::AbrirGestion;
// Tells Mapea which search is asking, because the kinds that need an authorisation differ between
// the three.
enum class Rutina { Vigente, Comprobante, Timbrado };

// Result of Mapea: tipo and letra go into the key pattern, descripcion and letra into the message.
// tipo may differ from the caller's kind, as when an ND is searched as FC.
struct Busqueda {
    QString tipo;
    QString descripcion;
    QString letra;
};

// Compares the whole value. A single space is a country value of its own here, so pais must not be
// trimmed before the test.
bool Es(const QString& pais, const char* p) { return pais == QLatin1String(p); }

// The kind looked up, its description and the letter; false when the kind
// needs no authorisation under the routine's conditions.
bool Mapea(Rutina r, const QString& tipo, const QString& letra, const QString& fiscal, Busqueda& b)
{
    const QString pais = ParametrosEmpresa.Pais;
    // With the parameter at S, credit and debit notes use the invoice's row, and the message then
    // says Factura too. The timbrado search is excepted and keeps NC and ND as kinds of their own.
    const bool notasComoFactura = ParametrosEmpresa.NotasConNumeracionFactura == QLatin1String("S") && r != Rutina::Timbrado;
    const bool uruguayGH = Es(pais, "U") && (fiscal == QLatin1String("G") || fiscal == QLatin1String("H"));
    b.letra = letra;
    b.tipo = tipo;
    // The kind and its conditions sit in the same test, so a kind that fails its condition drops
    // through to the final false. FR asked for by Vigente, for example, ends there and the voucher
    // passes unchecked.
    if (tipo == QLatin1String("FC")) b.descripcion = QStringLiteral("Factura");
    else if (tipo == QLatin1String("NC") || tipo == QLatin1String("ND")) {
        if (notasComoFactura) {
            b.tipo = QStringLiteral("FC");
            b.descripcion = QStringLiteral("Factura");
        } else {
            b.descripcion = tipo == QLatin1String("NC") ? QStringLiteral("Nota de Crédito") : QStringLiteral("Nota de Débito");
        }
    } else if (tipo == QLatin1String("FR") && r == Rutina::Comprobante) b.descripcion = QStringLiteral("Factura de Crédito MiPyME");
    else if (tipo == QLatin1String("CJ") && r == Rutina::Comprobante) b.descripcion = QStringLiteral("Nota de Crédito MiPyME");
    else if (tipo == QLatin1String("DJ") && r == Rutina::Comprobante) b.descripcion = QStringLiteral("Nota de Débito MiPyME");
    else if (tipo == QLatin1String("FO") && r != Rutina::Timbrado) b.descripcion = QStringLiteral("Factura-Recibo");
    else if (tipo == QLatin1String("RE")) {
        // Delivery notes ignore the caller's letter and take the configured one, for the key as
        // well as for the message.
        b.letra = RutinasGenerales::LetraRemitos;
        b.descripcion = QStringLiteral("Remito");
        // In country " " a delivery note needs an authorisation only with letter R. The timbrado
        // search does not apply this exception.
        if (r != Rutina::Timbrado && Es(pais, " ") && RutinasGenerales::LetraRemitos != QLatin1String("R")) return false;
    } else if (tipo == QLatin1String("TQ") && r != Rutina::Timbrado && Es(pais, "P")) b.descripcion = QStringLiteral("Tique");
    else if (tipo == QLatin1String("CU") && r != Rutina::Timbrado && (Es(pais, "P") || (Es(pais, "U") && r == Rutina::Comprobante)))
        b.descripcion = Es(pais, "U") ? QStringLiteral("Resguardo") : QStringLiteral("Certificado de Retención");
    else if (tipo == QLatin1String("FP") && (r == Rutina::Timbrado || (r == Rutina::Comprobante && uruguayGH)))
        b.descripcion = r == Rutina::Timbrado ? QStringLiteral("Auto Factura") : QStringLiteral("Boleta Entrada");
    else if (tipo == QLatin1String("CP") && r == Rutina::Comprobante && uruguayGH)
        b.descripcion = QStringLiteral("Nota de Crédito Boleta Entrada");
    else if (tipo == QLatin1String("DP") && r == Rutina::Comprobante && uruguayGH)
        b.descripcion = QStringLiteral("Nota de Débito Boleta Entrada");
    else return false;
    return true;
}

// The added blank keeps the letter's place in the key when letra is empty. Kind FC, branch 0001
// and letter A give SI271FC0001A plus the wildcard; without a letter a space stands where the A
// was, so rows of other letters do not match.
QString Prefijo(const QString& tipo, const QString& sucursal, const QString& letra)
{
    return Comillas(QStringLiteral("SI271") + tipo + sucursal + Vb::Left(letra + QLatin1Char(' '), 1) + Comodin);
}

// "DD/MM/YYYY" at a position; 0 when blank or not a date.
double FechaEn(const QString& funcion, int posicion)
{
    // An impossible date such as 31/02/2024 fails to parse and ends as 0, the same as a blank
    // field, so callers cannot tell the two apart.
    const QString t = Vb::Trim(Vb::Mid(funcion, posicion, 10));
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? Vb::FechaOle(d) : 0;
}

// Compares text, not numbers, which gives the right order because both sides have eight characters
// with leading zeros: 00000150 lies between 00000101 and 00000200. A blank upper bound matches no
// digits, since a space sorts before them. Both ends belong to the range.
bool EnRango(const QString& funcion, const QString& numero)
{
    return numero >= Vb::Mid(funcion, 1, 8) && numero <= Vb::Mid(funcion, 11, 8);
}

// The last field read starts at 52 and has 10 characters, so the positions used stay within the
// 100 asked for here.
QString Funcion(const Recordset& rs) { return Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100); }


// Gives just the last eight characters, the width of the range bounds, while SucursalDe takes the
// head. With a branch length of 4, 000100000150 splits into 0001 and 00000150.
QString NumeroCompleto(const QString& numero) { return Vb::Right(numero, 8); }
QString SucursalDe(const QString& numero) { return Vb::Left(numero, ParametrosEmpresa.LongitudSucursal); }

// The field has 14 places, of which country P uses the last 8 and U the last 11. In U a full field
// 00090123456789 gives 90123456789, the same characters ControlaRangoCFE reads from position 24.
QString Autorizacion(const QString& funcion)
{
    const QString a = Vb::Trim(Vb::Mid(funcion, 21, 14));
    if (ParametrosEmpresa.Pais == QLatin1String("P")) return Vb::Right(a, 8);
    if (ParametrosEmpresa.Pais == QLatin1String("U")) return Vb::Right(a, 11);
    return a;
}

QString Crlf() { return QStringLiteral("\r\n"); }

} // namespace

namespace RutinasGenerales {

// Asks whether the branch has at least one unexpired row for the kind and letter, before any
// voucher number is known. Countries other than " ", P and B pass at once. A failure is always
// shown to the user, as there is no switch to silence it.
bool ControlaAutorizacionVigente(const QString& tipo, const QString& sucursal, const QString& letra, double fecha)
{
    const QString pais = ParametrosEmpresa.Pais;
    if (!Es(pais, " ") && !Es(pais, "P") && !Es(pais, "B")) return true;
    Busqueda b;
    if (!Mapea(Rutina::Vigente, tipo, letra, QString(), b)) return true;
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE LIKE ") + Prefijo(b.tipo, sucursal, b.letra)
                  + QStringLiteral(" ORDER BY CLAVE"));
    // Text in the form yyyyMMdd sorts like the date and drops any time part, so a voucher made at
    // any hour of the expiry day still passes.
    const QString dia = Vb::DesdeOle(fecha).toString(QStringLiteral("yyyyMMdd"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const double vto = FechaEn(Funcion(rs), 41);
        // The first row with a real expiry on or after that day is enough. Its number range is not
        // looked at.
        if (vto != 0 && Vb::DesdeOle(vto).toString(QStringLiteral("yyyyMMdd")) >= dia) {
            rs.Close();
            return true;
        }
    }
    // Closed before the message, so that no cursor stays open while the box waits for the user.
    rs.Close();
    QString inicio, linea1, linea2, titulo;
    if (Es(pais, "P")) {
        inicio = QStringLiteral("Timbrado Vencido o Inexistente para el Comprobante: ");
        linea1 = QStringLiteral("Ingrese a Opciones --> Comprobantes --> Solapa Timbrados y agregue el Timbrado");
        linea2 = QStringLiteral("con la fecha de inicio y vencimiento para el lote de comprobantes.");
        titulo = QStringLiteral("Control de Existencia de Timbrado");
    } else if (Es(pais, "B")) {
        inicio = QStringLiteral("Autorización Vencida o Inexistente para el Comprobante: ");
        linea1 = QStringLiteral("Ingrese a Opciones --> Comprobantes --> Solapa Autorizaciones");
        linea2 = QStringLiteral("y agregue la Autorización y su vencimiento para el lote de comprobantes.");
        titulo = QStringLiteral("Control de Existencia de Autorización");
    } else {
        inicio = QStringLiteral("CAI Vencido o Inexistente para el Comprobante: ");
        linea1 = QStringLiteral("Ingrese a Opciones --> Comprobantes --> Solapa Números CAI");
        linea2 = QStringLiteral("y agregue el CAI y su vencimiento para el lote de comprobantes.");
        titulo = QStringLiteral("Control de Existencia del CAI");
    }
    Interfaz::MsgBox(inicio + Crlf() + Crlf() + b.descripcion + Crlf() + QStringLiteral("Sucursal ") + sucursal + Crlf()
                         + QStringLiteral("Letra ") + b.letra + Crlf() + Crlf() + linea1 + Crlf() + linea2,
                     Interfaz::vbInformation, titulo);
    Interfaz::DoEvents();
    return false;
}

} // namespace RutinasGenerales

namespace RutinasZebrio {

// Finds the row whose range holds this voucher number and which has not expired on fecha, and
// returns its code and dates. fecha must be a whole day number: with expiry 45000, a fecha of
// 45000.5 would already count as expired.
bool ControlaAutorizacionComprobante(const QString& tipo, const QString& numero, const QString& letra,
                                     const QString& fiscal, double fecha, QString& autorizacion, double& vencimiento,
                                     double& inicio, bool mostrar)
{
    const QString pais = ParametrosEmpresa.Pais;
    if (!Es(pais, " ") && !Es(pais, "P") && !Es(pais, "B") && !Es(pais, "U")) return true;
    Busqueda b;
    if (!Mapea(Rutina::Comprobante, tipo, letra, fiscal, b)) return true;
    const QString parte = NumeroCompleto(numero);
    Recordset rs;
    // Sorts by range start, then by expiry rearranged from dd/mm/yyyy into year, month and day
    // (positions 47, 44 and 41). Of several valid rows with the same range start, the one that
    // expires first is therefore used up first.
    Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE LIKE ") + Prefijo(b.tipo, SucursalDe(numero), b.letra)
                  + QStringLiteral(" ORDER BY ")
                  + RutinasBaseDatos::Concatenar(QStringLiteral("MID$(FUNCION,1,8)"), QStringLiteral("MID$(FUNCION,47,4)"),
                                                 QStringLiteral("MID$(FUNCION,44,2)"), QStringLiteral("MID$(FUNCION,41,2)")));
    // Cleared only now, after the early returns, so a kind that needs no authorisation leaves the
    // caller's values as they were.
    autorizacion.clear();
    vencimiento = inicio = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString f = Funcion(rs);
        const double vto = FechaEn(f, 41);
        // A row without an expiry date is passed over here; BuscaTimbrado is the search that takes
        // those.
        if (!EnRango(f, parte) || vto == 0 || vto < fecha) continue;
        autorizacion = Autorizacion(f);
        vencimiento = vto;
        inicio = FechaEn(f, 52);
        break;
    }
    rs.Close();
    // Replaces just the expiry, not the code: for fecha 45000 and fiscal E an FC gets 45010 and an
    // FR 45000. The result still depends on autorizacion, so it stays false when the loop matched
    // no row.
    if (Es(pais, " ")) {
        static const QStringList comunes = {QStringLiteral("FC"), QStringLiteral("ND"), QStringLiteral("NC"), QStringLiteral("FO")};
        static const QStringList mipyme = {QStringLiteral("FR"), QStringLiteral("DJ"), QStringLiteral("CJ")};
        if (fiscal == QLatin1String("E") && comunes.contains(b.tipo)) vencimiento = fecha + 10;
        else if (fiscal == QLatin1String("E") && mipyme.contains(b.tipo)) vencimiento = fecha;
        else if (fiscal == QLatin1String("C") && comunes.contains(b.tipo) && letra == QLatin1String("A")) vencimiento = fecha;
    }
    if (!autorizacion.isEmpty() && vencimiento < fecha) {
        autorizacion.clear();
        vencimiento = inicio = 0;
    }
    if (autorizacion.isEmpty() && mostrar) {
        QString texto, titulo;
        const QString cuerpo = Crlf() + Crlf() + b.descripcion + Crlf() + QStringLiteral("Número ") + FormatoNroComprobante(numero);
        // A blank letter gets no line of its own. The text for country U leaves the letter out
        // altogether.
        const QString lineaLetra = b.letra.trimmed().isEmpty() ? QString() : Crlf() + QStringLiteral("Letra ") + b.letra;
        if (Es(pais, "P")) {
            texto = QStringLiteral("Timbrado Vencido o Inexistente para el Comprobante: ") + cuerpo + lineaLetra;
            titulo = QStringLiteral("Número de Timbrado");
        } else if (Es(pais, "B")) {
            texto = QStringLiteral("Autorización Vencida o Inexistente para el Comprobante: ") + cuerpo + lineaLetra;
            titulo = QStringLiteral("Número de Autorización");
        } else if (Es(pais, "U")) {
            texto = QStringLiteral("CAE Vencido o Inexistente para el Comprobante: ") + cuerpo;
            titulo = QStringLiteral("Número del CAE");
        } else {
            texto = QStringLiteral("CAI Vencido o Inexistente para el Comprobante: ") + cuerpo + lineaLetra;
            titulo = QStringLiteral("Número del CAI");
        }
        Interfaz::MsgBox(texto, Interfaz::vbInformation, titulo);
        Interfaz::DoEvents();
    }
    return !autorizacion.isEmpty();
}

// Looks for a row that has a start date but no expiry. When nothing is found the output arguments
// keep their old values, so the caller must test the result before using them. The fourth argument
// is not used.
bool BuscaTimbrado(const QString& tipo, const QString& numero, const QString& letra, const QString&, double fecha,
                   QString& timbrado, double& fecha1, double& fecha2, bool mostrar)
{
    Busqueda b;
    if (!Mapea(Rutina::Timbrado, tipo, letra, QString(), b)) return true;
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE LIKE ") + Prefijo(b.tipo, SucursalDe(numero), b.letra)
                  + QStringLiteral(" ORDER BY CLAVE"));
    const QString parte = NumeroCompleto(numero);
    bool hallado = false;
    for (; !rs.Eof() && !hallado; rs.MoveNext()) {
        const QString f = Funcion(rs);
        const double desde = FechaEn(f, 52);
        // The expiry field must be blank, not merely unreadable, so a row with damaged text there
        // is skipped. The test for 0 is needed because a missing start date would otherwise pass
        // as earlier than any voucher.
        if (!EnRango(f, parte) || !Vb::Trim(Vb::Mid(f, 41, 10)).isEmpty() || desde == 0 || desde > fecha) continue;
        timbrado = Vb::Right(Vb::Trim(Vb::Mid(f, 21, 14)), 8);
        // There is no expiry to hand back, so both dates receive the start date.
        fecha1 = fecha2 = desde;
        hallado = true;
    }
    rs.Close();
    if (!hallado && mostrar) {
        Interfaz::MsgBox(QStringLiteral("Timbrado Inexistente para el Comprobante: ") + Crlf() + Crlf() + b.descripcion + Crlf()
                             + QStringLiteral("Número ") + FormatoNroComprobante(numero)
                             + (b.letra.trimmed().isEmpty() ? QString() : Crlf() + QStringLiteral("Letra ") + b.letra),
                         Interfaz::vbInformation, QStringLiteral("Número de Timbrado"));
    }
    return hallado;
}

// Builds the range legend in textos[46] for the CAE already chosen for a voucher. Outside country
// U the vector is left alone; inside it the entry is emptied first, so no match means no legend
// rather than an old one.
void ControlaRangoCFE(const QString& numero, const QString& tipo, const QString& letra, const QString& cae,
                      double vencimientoCae, std::vector<QString>& textos)
{
    if (ParametrosEmpresa.Pais != QLatin1String("U")) return;
    // Index 46 needs 47 entries. A longer vector keeps its size.
    if (textos.size() < 47) textos.resize(47);
    textos[46].clear();
    QString buscado = tipo;
    // RP and DR have no search of their own here and use the rows of RE.
    if (tipo == QLatin1String("RP") || tipo == QLatin1String("DR")) buscado = QStringLiteral("RE");
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE LIKE ") + Prefijo(buscado, SucursalDe(numero), letra)
                  + QStringLiteral(" ORDER BY CLAVE"));
    const QString parte = NumeroCompleto(numero);
    // The expiry is compared as text, so it has to be written exactly as FUNCION stores it.
    const QString vto = Vb::DesdeOle(vencimientoCae).toString(QStringLiteral("dd/MM/yyyy"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString f = Funcion(rs);
        // Number, expiry and CAE must all agree, because several ranges can share the same key
        // prefix.
        if (!EnRango(f, parte) || Vb::Trim(Vb::Mid(f, 41, 10)) != vto || Vb::Trim(Vb::Mid(f, 24, 11)) != cae.trimmed()) continue;
        QString serie1, digitos1, serie2, digitos2;
        SeparaSerieNumeroCFE(Vb::Mid(f, 1, 8), serie1, digitos1);
        SeparaSerieNumeroCFE(Vb::Mid(f, 11, 8), serie2, digitos2);
        // Passing through a number drops the leading zeros: series A with digits 0000101 and
        // 0000200 prints "Serie A Nº 101 al 200". The series comes from the start of the range
        // only; serie2 is not printed.
        textos[46] = QStringLiteral("Serie ") + serie1 + QStringLiteral(" Nº ") + QString::number(digitos1.toLongLong())
            + QStringLiteral(" al ") + QString::number(digitos2.toLongLong());
        break;
    }
    rs.Close();
}

// Returns an upper row index for the grid, not a count. Three stored rows give 3 - 1 + 50 = 52,
// that is rows 0 to 52: three filled and fifty spare for new entries. If the query cannot be read
// the result is 50.
int CantidadCAIsProveedor(const QString& proveedor)
{
    Recordset rs;
    int n = 50;
    if (Abrir(rs, QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM PROVCAIS WHERE PROVEEDOR=") + Comillas(proveedor)))
        n = static_cast<int>(rs.Numero(QStringLiteral("CANTIDAD"))) - 1 + 50;
    rs.Close();
    return n;
}

bool CargaCAIsProveedor(const QString& proveedor, TablaTexto& grilla)
{
    // Redim takes upper bounds, so 4 means the five columns 0 to 4. A grid that already has more
    // columns keeps them.
    grilla.Redim(CantidadCAIsProveedor(proveedor), std::max(grilla.UBoundColumnas(), 4));
    Recordset rs;
    const bool hay = Abrir(rs, QStringLiteral("SELECT * FROM PROVCAIS WHERE PROVEEDOR=") + Comillas(proveedor)
                                   + QStringLiteral(" ORDER BY PROVEEDOR,TIPOCOMP DESC,LETRA,SUCURSAL"));
    int f = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString tipo = rs.Texto(QStringLiteral("TIPOCOMP")).trimmed();
        // Rows without a kind are skipped before f advances, which leaves no gaps in the grid. The
        // grid is large enough anyway, because the count includes them.
        if (tipo.isEmpty()) continue;
        grilla(f, 0) = tipo;
        grilla(f, 1) = rs.Texto(QStringLiteral("LETRA")).trimmed();
        grilla(f, 2) = rs.Texto(QStringLiteral("SUCURSAL"));
        grilla(f, 3) = rs.Texto(QStringLiteral("CAI"));
        const double vto = rs.Numero(QStringLiteral("VTOCAI"));
        grilla(f, 4) = vto == 0 ? QString() : Vb::DesdeOle(vto).toString(QStringLiteral("dd/MM/yyyy"));
        ++f;
    }
    rs.Close();
    return hay;
}

// Gives the CAI and expiry to propose for a supplier's voucher. Combinations of country and fiscal
// not handled below leave both arguments as the caller passed them.
void BuscaCAIProveedor(const QString& proveedor, const QString& tipo, const QString& letra, const QString& fiscal,
                       const QString& sucursal, double fecha, QString& cai, double& vencimiento)
{
    const QString pais = ParametrosEmpresa.Pais;
    QString buscado = tipo;
    // FF and FN are stored under the kinds FP and CP, so they are translated before the query.
    if (tipo == QLatin1String("FF")) buscado = QStringLiteral("FP");
    else if (tipo == QLatin1String("FN")) buscado = QStringLiteral("CP");
    // Reads the row with the earliest expiry, and empties both results when there is none.
    auto lee = [&](bool conVencimiento) {
        QString sql = QStringLiteral("SELECT * FROM PROVCAIS WHERE PROVEEDOR=") + Comillas(proveedor)
            + QStringLiteral(" AND TIPOCOMP=") + Comillas(buscado) + QStringLiteral(" AND LETRA=") + Comillas(letra)
            + QStringLiteral(" AND SUCURSAL=") + Comillas(sucursal);
        // With the filter, the earliest expiry that still covers fecha wins: of 44990, 45010 and
        // 45100 a fecha of 45000 picks 45010. Without it, or with fecha 0, the expired 44990 would
        // be returned.
        if (conVencimiento && fecha > 0)
            sql += QStringLiteral(" AND VTOCAI>=") + RutinasBaseDatos::FechaSQL(static_cast<qint32>(fecha));
        sql += QStringLiteral(" ORDER BY VTOCAI");
        Recordset rs;
        if (Abrir(rs, sql)) {
            cai = rs.Texto(QStringLiteral("CAI")).trimmed();
            vencimiento = rs.Numero(QStringLiteral("VTOCAI"));
        } else {
            cai.clear();
            vencimiento = 0;
        }
        rs.Close();
    };
    // Here only fiscal N reads the table. The other cases set an expiry that fecha cannot exceed
    // and do not touch cai.
    if (Es(pais, " ")) {
        if (fiscal == QLatin1String("N")) lee(true);
        else if (fiscal == QLatin1String("E")) vencimiento = fecha + 10;
        else if (fiscal == QLatin1String("J")) vencimiento = fecha;
        else if (fiscal == QLatin1String("C") && letra == QLatin1String("A")) vencimiento = fecha;
    } else if (Es(pais, "P")) {
        if (fiscal == QLatin1String("N") || fiscal == QLatin1String("V") || fiscal == QLatin1String("E")) {
            // For V and E the row is taken even if expired; V then reports no expiry at all.
            lee(fiscal == QLatin1String("N"));
            if (fiscal == QLatin1String("V")) vencimiento = 0;
        }
    }
}

// Replaces the supplier's whole list: delete first, then one insert per complete grid row. No
// transaction is opened here, so after a false the caller has to undo what was already executed.
bool GrabaCAIsProveedor(const QString& proveedor, const TablaTexto& grilla)
{
    if (!RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QStringLiteral(" PROVCAIS WHERE PROVEEDOR=") + Comillas(proveedor),
                                    ConexionGestion, QStringLiteral("Eliminando CAIS Proveedores")))
        return false;
    for (int f = 0; f <= grilla.UBoundFilas(); ++f) {
        // Passes over the spare rows added on loading, and any row without kind, CAI or expiry.
        // Since the old rows are already deleted, an incomplete one is not kept.
        if (grilla(f, 0).trimmed().isEmpty() || grilla(f, 3).trimmed().isEmpty() || grilla(f, 4).trimmed().isEmpty()) continue;
        const double vto = RutinasGenerales::FechaDeMascara(grilla(f, 4), QStringLiteral("D"));
        const QString sql = QStringLiteral("INSERT INTO PROVCAIS (PROVEEDOR,TIPOCOMP,LETRA,SUCURSAL,CAI,VTOCAI) VALUES (")
            + Comillas(proveedor) + QLatin1Char(',') + Comillas(grilla(f, 0)) + QLatin1Char(',') + Comillas(grilla(f, 1))
            + QLatin1Char(',') + Comillas(grilla(f, 2)) + QLatin1Char(',') + Comillas(grilla(f, 3)) + QLatin1Char(',')
            + RutinasBaseDatos::FechaONulo(static_cast<qint32>(vto)) + QLatin1Char(')');
        if (!RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Grabando CAIS Proveedores"))) return false;
    }
    return true;
}

} // namespace RutinasZebrio
