/*
 * Posts the journal entry of one voucher while it is being recorded, and supplies the account,
 * cost centre and voucher code helpers that the file import uses too. GeneraAsientoOnLine looks up
 * the voucher's entry if the mode needs it, then deletes it, changes part of it or writes its
 * lines, and closes any difference with a balancing line. Element 0 of the line list is kept for
 * that line, so the caller's lines start at 1. The posting writes on ConexionGestion and neither
 * opens nor commits a transaction, so after a false the caller has to undo what was written.
 */
#include "accounting/RutinasQuimelOnLine.h"

#include "accounting/RutinasQuimelContable.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "platform/QuickPak.h"
#include "rules/RutinasZebrioTasas.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasZebrio::NumeroSQL;
using Types::ParametrosEmpresa;

namespace RutinasQuimel {

namespace {

const QString kZuq = QStringLiteral("ZUQ");

// Returns false so that a caller can report and leave in one statement.
bool RechazoParaguay()
{
    Interfaz::MsgBox(QStringLiteral("Un asiento pasado a la contabilidad no puede eliminarse ni anularse."),
                     Interfaz::vbCritical, QStringLiteral("Generación On Line"));
    return false;
}

QString Usuario() { return Vb::RTrim(RutinasGenerales::UsuarioActual.Codigo); }

// The literals of one posting: its lines share a few dates, and "now" is the
// moment the posting started (cleared by each posting).
struct Literales {
    // Two maps, because one YYYYMMDD text has two literals, with and without the time of day. hora
    // is a fraction of a day, and -1 means that it has not been taken yet.
    QHash<QString, QString> fechas, fechasConHora;
    QString ahora;
    double hora = -1;
    void Limpiar()
    {
        fechas.clear();
        fechasConHora.clear();
        ahora.clear();
        hora = -1;
    }
};
// One object lives as long as the program, so GeneraAsientoOnLine calls Limpiar before it builds a
// literal; otherwise the moment of an earlier posting would be stamped.
Literales& Lit()
{
    static Literales l;
    return l;
}

QString Ahora()
{
    Literales& l = Lit();
    if (l.ahora.isEmpty()) l.ahora = RutinasBaseDatos::FechaHoraActualSQL();
    return l.ahora;
}

// A YYYYMMDD field as a date literal; NULL when it holds no date.
QString Fecha(const QString& aaaammdd)
{
    Literales& l = Lit();
    const auto i = l.fechas.constFind(aaaammdd);
    if (i != l.fechas.constEnd()) return i.value();
    const double d = DiaDeTexto(aaaammdd);
    const QString r = d > 0 ? RutinasBaseDatos::FechaSQL(qint32(d)) : QStringLiteral("NULL");
    l.fechas.insert(aaaammdd, r);
    return r;
}

// A YYYYMMDD field with the current time of day; now when it holds no date.
QString FechaConHora(const QString& aaaammdd)
{
    Literales& l = Lit();
    const auto i = l.fechasConHora.constFind(aaaammdd);
    if (i != l.fechasConHora.constEnd()) return i.value();
    const double d = DiaDeTexto(aaaammdd);
    QString r;
    if (d <= 0) {
        r = Ahora();
    } else {
        // The time of day is what exceeds the whole days: 45000.75 gives 0.75, which is 18:00. It
        // is taken once, so the dates of one posting share it.
        if (l.hora < 0) {
            const double ahora = Vb::Ahora();
            l.hora = ahora - std::floor(ahora);
        }
        r = RutinasBaseDatos::FechaHoraSQL(d + l.hora);
    }
    l.fechasConHora.insert(aaaammdd, r);
    return r;
}

bool Ejecutar(const QString& sql, const QString& titulo)
{
    return RutinasBaseDatos::Ejecutar(sql, ConexionGestion, titulo);
}

} // namespace

// The result of the open is the answer, and the recordset is closed either way.
bool ExisteFila(const QString& sql, const std::shared_ptr<clsConexion>& con)
{
    Recordset rs;
    const bool hay = RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, con);
    rs.Close();
    return hay;
}

// An account that is not found comes back without existe being set, so callers test it before they
// use the two flags. These are trimmed so that they can be compared with "S".
Cuenta LeeCuenta(const QString& cuenta, const std::shared_ptr<clsConexion>& con)
{
    Cuenta c;
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM CUENTAS WHERE NROCUENTA = ") + Comillas(Vb::Trim(cuenta)),
                                         TipoCursorGestion, UbicacionCursorGestion, con)) {
        c.existe = true;
        c.genCCosto = rs.Texto(QStringLiteral("GENCCOSTO")).trimmed();
        c.genANegoc = rs.Texto(QStringLiteral("GENANEGOC")).trimmed();
    }
    rs.Close();
    return c;
}

// Serves CCOSTOS and CCOSTO2 alike: they share these columns, and the code goes into CCOSTO in
// both. It does not check that the code is free, so callers look it up first. The name is a plain
// ".".
bool GrabaCodigoContable(const QString& tabla, const QString& codigo, const std::shared_ptr<clsConexion>& con)
{
    const QString u = Comillas(Usuario());
    return RutinasBaseDatos::Ejecutar(QStringLiteral(" INSERT INTO ") + tabla
                        + QStringLiteral(" (CCOSTO,NOMBRE,CTACONT,CTAPRES,SALDOML,SALDOME,IMPUTABLE,IMPUTABLEO,SALDOMLP,"
                                         "SALDOMEP,CONTCTA,CONTCTP,FECALTA,USUARIO,FECMODI,USRMODI,FILLER) VALUES (")
                        + Comillas(Vb::Trim(codigo)) + QStringLiteral(",'.',NULL,NULL,0,0,'S','N',0,0,'N','N',") + Ahora()
                        + QLatin1Char(',') + u + QLatin1Char(',') + Ahora() + QLatin1Char(',') + u + QStringLiteral(",NULL)"),
                    con, QStringLiteral("Graba C.Costo/A.Neg."));
}

namespace {

// What one posting has read or created of the masters: each is looked up once.
struct Vistos {
    // An account belongs in cuentas or in ausentes, not in both; whoever creates a missing one has
    // to move it across.
    QHash<QString, Cuenta> cuentas;
    QSet<QString> ausentes;   // read and missing
    QSet<QString> ccostos, anegocios, codigos;
};

Cuenta CuentaVista(const QString& cuenta, Vistos& v)
{
    const QString clave = Vb::Trim(cuenta);
    const auto i = v.cuentas.constFind(clave);
    if (i != v.cuentas.constEnd()) return i.value();
    // A known absence is answered without a read, so an account created later would stay unseen
    // here if PreparaRenglon did not update v.
    if (v.ausentes.contains(clave)) return {};
    const Cuenta c = LeeCuenta(clave, ConexionGestion);
    if (c.existe) v.cuentas.insert(clave, c);
    else v.ausentes.insert(clave);
    return c;
}

// The accounts of the lines read a hundred at a time (by the key).
void LeeCuentas(const RenglonesAsiento& renglones, Vistos& v)
{
    QStringList pendientes;
    // Starts at 1 because element 0 is the balancing line, which is filled in later.
    for (size_t i = 1; i < renglones.size(); ++i) {
        const QString c = renglones[i].CUENTA.Trim();
        if (c.isEmpty() || v.ausentes.contains(c) || v.cuentas.contains(c)) continue;
        // Marking it at once also keeps an account used by several lines from being requested
        // twice.
        v.ausentes.insert(c);   // until the read finds it
        pendientes << c;
    }
    // With 250 accounts this makes three reads, of 100, 100 and 50.
    for (qsizetype desde = 0; desde < pendientes.size(); desde += 100) {
        QString lista;
        for (qsizetype k = desde; k < std::min(desde + 100, pendientes.size()); ++k)
            lista += (lista.isEmpty() ? QString() : QStringLiteral(",")) + Comillas(pendientes[k]);
        Recordset rs;
        if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT NROCUENTA, GENCCOSTO, GENANEGOC FROM CUENTAS WHERE NROCUENTA IN (")
                                                     + lista + QLatin1Char(')'),
                                             0, UbicacionCursorGestion, ConexionGestion))
            for (; !rs.Eof(); rs.MoveNext()) {
                // What the read returns moves from absent to known. The keys left in ausentes are
                // the accounts that the lines will have to create.
                const QString c = rs.Texto(QStringLiteral("NROCUENTA")).trimmed();
                v.ausentes.remove(c);
                v.cuentas.insert(c, Cuenta{true, rs.Texto(QStringLiteral("GENCCOSTO")).trimmed(),
                                           rs.Texto(QStringLiteral("GENANEGOC")).trimmed()});
            }
        rs.Close();
    }
}

// A cost centre or business area the line requires: "ZUQ" when blank, created when missing.
bool ControlaCodigo(TextoFijo<12>& codigo, const QString& tabla, Vistos& v)
{
    // The line itself is changed, so the insert that follows carries the code.
    if (codigo.Blanco()) codigo = kZuq;
    QSet<QString>& vistos = tabla == QLatin1String("CCOSTOS") ? v.ccostos : v.anegocios;
    if (vistos.contains(codigo.Trim())) return true;
    // Marked before the outcome is known: if the creation fails, the posting ends and the set goes
    // with it.
    vistos.insert(codigo.Trim());
    // read on the connection the posting writes on, so that a code created
    // earlier in this posting is seen before the caller commits
    if (tabla == QLatin1String("CCOSTOS")) NombreCentroCosto(codigo.s(), ConexionGestion);
    else NombreAreaNegocio(codigo.s(), ConexionGestion);
    if (RutinasGenerales::Encontrado) return true;
    return GrabaCodigoContable(tabla, codigo.s(), ConexionGestion);
}

} // namespace

bool ExisteCodigoComprobante(const QString& codigo, const std::shared_ptr<clsConexion>& con)
{
    // A blank code needs no row and counts as present. A code "FA" is looked up as "CG011FA".
    const QString c = Vb::Trim(codigo);
    return c.isEmpty()
        || ExisteFila(QStringLiteral("SELECT CLAVE FROM TABLASC WHERE CLAVE = ") + Comillas(QStringLiteral("CG011") + c), con);
}

// Builds the accounting row from a text looked up under SI121 and then under SI341. If neither has
// one, nothing is created and the result is false; avisa is false for a caller that shows its own
// message.
bool GrabaCodigoComprobante(const QString& codigo, const std::shared_ptr<clsConexion>& con, bool avisa)
{
    const QString c = Vb::Trim(codigo);
    const QString clave = QStringLiteral("CG011") + c;
    QString funcion = LeerTablas(QStringLiteral("SI121") + c);
    if (Vb::Trim(funcion).isEmpty()) funcion = LeerTablas(QStringLiteral("SI341") + c);
    if (Vb::Trim(funcion).isEmpty()) {
        if (avisa)
            Interfaz::MsgBox(QStringLiteral("El código de comprobante ") + c + QStringLiteral(" no existe."),
                             Interfaz::vbCritical, QStringLiteral("Generación On Line"));
        return false;
    }
    // The row has 100 characters: 15 from the text found, 13 fixed ones from offset 30, and blanks
    // elsewhere. Each piece is as long as what it replaces, so the offsets hold.
    QString fila(100, QLatin1Char(' '));
    fila.replace(0, 15, funcion.left(15).leftJustified(15, QLatin1Char(' ')));
    fila.replace(30, 13, QStringLiteral("N   NNNNNNNNN"));
    return RutinasBaseDatos::Ejecutar(QStringLiteral(" INSERT INTO TABLASC (CLAVE, FUNCION) VALUES (") + Comillas(clave)
                                          + QLatin1Char(',') + Comillas(fila) + QLatin1Char(')'),
                                      con, QStringLiteral("Graba Tablas"));
}

// conCCosto and conANegoc are stored as GENCCOSTO and GENANEGOC, and from then on they decide
// whether lines on this account must carry those codes. The name is a plain "." and the balances
// start at 0.
bool GrabaCuenta(const QString& cuenta, bool conCCosto, bool conANegoc, const std::shared_ptr<clsConexion>& con)
{
    const QString u = Comillas(Usuario());
    const QString s = QStringLiteral("'S'"), n = QStringLiteral("'N'");
    return RutinasBaseDatos::Ejecutar(QStringLiteral(" INSERT INTO CUENTAS (NROCUENTA,NOMCUENTA,CODAJUSTE,EQUIVALEN,SALDOLOCAL,SALDOEXTR,"
                                   "IMPUTABLE,SALAJUSANT,SALAJUSACT,SALEJERANT,NROCTAREI,GENCCOSTO,CODMONEDA,CCOSTO,"
                                   "GENANEGOC,ANEGOC,NROCTATRAS,COTIZTRAS,CTAPRESUP,SUBDIARIO,IMPUTABLEO,CTAAJUSTE,"
                                   "AUXBFCTA,AUXBFSIGNO,AUXFECTA,AUXFESIGNO,AUXFETIPO,FECALTA,USUARIO,FECMODI,USRMODI,"
                                   "FILLER) VALUES (")
                        + Comillas(Vb::Trim(cuenta)) + QStringLiteral(",'.','NO',NULL,0,0,'S',0,0,0,NULL,")
                        + (conCCosto ? s : n) + QStringLiteral(",'L',NULL,") + (conANegoc ? s : n)
                        + QStringLiteral(",NULL,NULL,'1',NULL,NULL,'S',NULL,NULL,NULL,NULL,NULL,NULL,") + Ahora()
                        + QLatin1Char(',') + u + QLatin1Char(',') + Ahora() + QLatin1Char(',') + u + QStringLiteral(",NULL)"),
                    con, QStringLiteral("Graba Cuenta Contabilidad"));
}

namespace {

// The voucher code in the accounting side's parameter rows.
bool ControlaCodigoComprobante(const QString& codigo, Vistos& v)
{
    if (v.codigos.contains(codigo)) return true;
    // The row is created only when the lookup does not find it. A code is remembered once it is in
    // place; a failure ends the posting instead.
    const bool ok = ExisteCodigoComprobante(codigo, ConexionGestion) || GrabaCodigoComprobante(codigo, ConexionGestion, true);
    if (ok) v.codigos.insert(codigo);
    return ok;
}

// Debits less credits so far: ml adds up IMPLOCAL and me adds up IMPEXTR. Both at 0 means that the
// entry balances.
struct Sumas {
    double ml = 0, me = 0;
};

// Account row when missing, link "C", running sums: the common part of every line.
bool PreparaRenglon(RenglonAsiento& r, Sumas& sumas, Vistos& v)
{
    // The codes the line names decide what the new account asks for. The same values go into v, so
    // later lines see the account as the table now holds it.
    if (!CuentaVista(r.CUENTA.s(), v).existe) {
        if (!GrabaCuenta(r.CUENTA.s(), !r.CCOSTO.Blanco(), !r.ANEGOC.Blanco(), ConexionGestion)) return false;
        v.ausentes.remove(r.CUENTA.Trim());
        v.cuentas.insert(r.CUENTA.Trim(), Cuenta{true, r.CCOSTO.Blanco() ? QStringLiteral("N") : QStringLiteral("S"),
                                                   r.ANEGOC.Blanco() ? QStringLiteral("N") : QStringLiteral("S")});
    }
    // Cleared before the sums, so under this link the foreign total stays at 0 and cannot call for
    // a balancing line.
    if (ParametrosEmpresa.EnlaceContable == QLatin1String("C")) {
        r.IMPEXTR = 0;
        r.COTIZACION = 0;
    }
    if (r.NROREAL.Blanco()) r.NROREAL = r.NUMERO.s();
    const bool debe = r.DH.s() == QLatin1String("D");
    // Rounded at each step because the totals are later compared with 0: in binary, 0.1 + 0.2 -
    // 0.3 leaves a tiny remainder.
    sumas.ml = RedondeaMonedaLocal(sumas.ml + (debe ? r.IMPLOCAL : -r.IMPLOCAL));
    sumas.me = Redondea2(sumas.me + (debe ? r.IMPEXTR : -r.IMPEXTR));
    return true;
}

// The order must match the column list in InsertaRenglon. fecha is a finished literal and fills
// both FECHA and FAJUSTE. The signed amounts hold a debit of 50 as 50 and a credit of 50 as -50.
QString ValoresRenglon(const RenglonAsiento& r, const QString& fecha, const QString& asiento, const QString& rng)
{
    const bool debe = r.DH.s() == QLatin1String("D");
    const QString u = Comillas(Usuario());
    return fecha + QLatin1Char(',') + Comillas(asiento) + QLatin1Char(',') + Comillas(rng) + QLatin1Char(',')
        + Comillas(r.CUENTA.s()) + QLatin1Char(',') + Comillas(r.CCOSTO.s()) + QLatin1Char(',') + Comillas(r.ANEGOC.s())
        + QLatin1Char(',') + Comillas(r.CODIGO.s()) + QLatin1Char(',') + Comillas(r.CASA.s()) + QLatin1Char(',')
        + Comillas(r.NUMERO.s()) + QLatin1Char(',') + Comillas(r.NROREAL.s()) + QLatin1Char(',') + Comillas(r.DH.s())
        + QLatin1Char(',') + NumeroSQL(r.IMPLOCAL) + QLatin1Char(',') + NumeroSQL(r.IMPEXTR) + QLatin1Char(',')
        + NumeroSQL(debe ? r.IMPLOCAL : -r.IMPLOCAL) + QLatin1Char(',') + NumeroSQL(debe ? r.IMPEXTR : -r.IMPEXTR)
        + QLatin1Char(',') + NumeroSQL(r.COTIZACION) + QLatin1Char(',') + Comillas(r.CONCEPTO.s()) + QLatin1Char(',')
        + Comillas(r.LETRA.s()) + QLatin1Char(',') + NumeroSQL(r.IMPORTE) + QLatin1Char(',') + Fecha(r.FECHAMOV.s())
        + QStringLiteral(",NULL,") + fecha + QLatin1Char(',') + FechaConHora(r.FECALTA.s()) + QLatin1Char(',') + u
        + QLatin1Char(',') + FechaConHora(r.FECMODI.s()) + QLatin1Char(',') + u;
}

bool InsertaRenglon(const QString& tabla, const RenglonAsiento& r, const QString& fecha, const QString& asiento,
                    const QString& rng)
{
    return Ejecutar(QStringLiteral(" INSERT INTO ") + tabla
                        + QStringLiteral(" (FECHA,ASIENTO,RNG,CUENTA,CCOSTO,ANEGOC,CODIGO,CASA,NUMERO,NROREAL,DH,IMPLOCAL,"
                                         "IMPEXTR,IMPSLOCAL,IMPSEXTR,COTIZACION,CONCEPTO,LETRA,IMPORTE,FECHAMOV,SUBDIARIO,"
                                         "FAJUSTE,FECALTA,USUARIO,FECMODI,USRMODI) VALUES (")
                        + ValoresRenglon(r, fecha, asiento, rng) + QLatin1Char(')'),
                    QStringLiteral("Graba Renglón ") + rng);
}

// Rewrites the row found by FECHA, ASIENTO and RNG. Its creation date and user are left alone,
// while FECMODI and USRMODI take the current moment and user.
bool ActualizaRenglon(const QString& tabla, const RenglonAsiento& r, const QString& fecha, const QString& asiento,
                      const QString& rng)
{
    const bool debe = r.DH.s() == QLatin1String("D");
    return Ejecutar(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET CUENTA = ") + Comillas(r.CUENTA.s())
                        + QStringLiteral(", CCOSTO = ") + Comillas(r.CCOSTO.s()) + QStringLiteral(", ANEGOC = ")
                        + Comillas(r.ANEGOC.s()) + QStringLiteral(", CODIGO = ") + Comillas(r.CODIGO.s())
                        + QStringLiteral(", CASA = ") + Comillas(r.CASA.s()) + QStringLiteral(", NUMERO = ")
                        + Comillas(r.NUMERO.s()) + QStringLiteral(", NROREAL = ") + Comillas(r.NROREAL.s())
                        + QStringLiteral(", DH = ") + Comillas(r.DH.s()) + QStringLiteral(", IMPLOCAL = ")
                        + NumeroSQL(r.IMPLOCAL) + QStringLiteral(", IMPEXTR = ") + NumeroSQL(r.IMPEXTR)
                        + QStringLiteral(", IMPSLOCAL = ") + NumeroSQL(debe ? r.IMPLOCAL : -r.IMPLOCAL)
                        + QStringLiteral(", IMPSEXTR = ") + NumeroSQL(debe ? r.IMPEXTR : -r.IMPEXTR)
                        + QStringLiteral(", COTIZACION = ") + NumeroSQL(r.COTIZACION) + QStringLiteral(", CONCEPTO = ")
                        + Comillas(r.CONCEPTO.s()) + QStringLiteral(", LETRA = ") + Comillas(r.LETRA.s())
                        + QStringLiteral(", IMPORTE = ") + NumeroSQL(r.IMPORTE) + QStringLiteral(", FECHAMOV = ")
                        + Fecha(r.FECHAMOV.s()) + QStringLiteral(", FECMODI = ") + Ahora() + QStringLiteral(", USRMODI = ")
                        + Comillas(Usuario()) + QStringLiteral(" WHERE FECHA = ") + fecha + QStringLiteral(" AND ASIENTO = ")
                        + Comillas(asiento) + QStringLiteral(" AND RNG = ") + Comillas(rng),
                    QStringLiteral("Actualiza Renglón ") + rng);
}

// fecha arrives as a finished literal and is not quoted again, unlike asiento.
QString ClaveEntrada(const QString& fecha, const QString& asiento)
{
    return QStringLiteral(" WHERE FECHA = ") + fecha + QStringLiteral(" AND ASIENTO = ") + Comillas(asiento);
}

// When an entry is replaced its header keeps its other fields, and only this stamp shows the
// change.
bool EstampaCabecera(const QString& tabla, const QString& fecha, const QString& asiento)
{
    return Ejecutar(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET FECMODI = ") + Ahora()
                        + QStringLiteral(", USRMODI = ") + Comillas(Usuario()) + ClaveEntrada(fecha, asiento),
                    QStringLiteral("Actualiza Cabecera Asiento"));
}

// Inserts the header under a new number; a number another terminal took in
// the meantime makes it draw the following one.
bool InsertaCabecera(CabeceraAsiento& c, const QString& tabla)
{
    const double dia = DiaDeTexto(c.FECHA.s());
    const QString fecha = Fecha(c.FECHA.s());
    // What the caller left in ASIENTO is the prefix for the draw. It is copied because c.ASIENTO
    // is overwritten with each number tried, and the one that gets in stays there for the caller.
    const QString prefijo = c.ASIENTO.Trim();
    QString anterior;
    // the draws are bounded: a posting never loops on numbers that stay taken
    for (int intento = 0;; ++intento) {
        QString numero = ProximoAsiento(dia, prefijo);
        // ProximoAsiento can offer the refused number again, as when the row that took it is not
        // yet visible. The draw then goes on from the last one tried: after "000120" comes
        // "000121".
        if (!anterior.isEmpty() && !numero.isEmpty() && numero <= anterior) {
            numero = anterior;
            if (!QuickPak::Sequence(numero)) numero.clear();
        }
        // An empty number means that none is left to try. The counter gives up after 1000 refused
        // numbers.
        if (numero.isEmpty() || intento == 1000) {
            Interfaz::MsgBox(QStringLiteral("No hay un número de asiento libre para ") + (prefijo.isEmpty() ? QStringLiteral("la fecha") : prefijo) + QLatin1Char('.'),
                             Interfaz::vbCritical, QStringLiteral("Generación On Line"));
            return false;
        }
        anterior = numero;
        c.ASIENTO = numero;
        const QString u = Comillas(Usuario());
        // A blank creation or origin user becomes the current one, a blank real number repeats the
        // number, and an origin date that is no date becomes the current moment.
        const QString sql = QStringLiteral(" INSERT INTO ") + tabla
            + QStringLiteral(" (FECHA,ASIENTO,CODIGO,CASA,NUMERO,NROREAL,TEXTO,CODTEXT,REVERSION,REPETICION,ORIGEN,FECHAMOV,"
                             "LETRA,CLTEPROV,FECALTA,USUARIO,FECMODI,USRMODI,FECORIG,USRORIG,FILLER) VALUES (")
            + fecha + QLatin1Char(',') + Comillas(numero) + QLatin1Char(',') + Comillas(c.CODIGO.s()) + QLatin1Char(',')
            + Comillas(c.CASA.s()) + QLatin1Char(',') + Comillas(c.NUMERO.s()) + QLatin1Char(',')
            + Comillas(c.NROREAL.Blanco() ? c.NUMERO.s() : c.NROREAL.s()) + QLatin1Char(',') + Comillas(c.TEXTO.s())
            + QLatin1Char(',') + Comillas(c.CODTEXT.s()) + QStringLiteral(",NULL,NULL,") + Comillas(c.ORIGEN.s())
            + QLatin1Char(',') + Fecha(c.FECHAMOV.s()) + QLatin1Char(',') + Comillas(c.LETRA.s()) + QLatin1Char(',')
            + Comillas(c.CLTEPROV.s()) + QLatin1Char(',') + FechaConHora(c.FECALTA.s()) + QLatin1Char(',')
            + (c.USUARIO.Blanco() ? u : Comillas(c.USUARIO.s())) + QLatin1Char(',') + FechaConHora(c.FECMODI.s())
            + QLatin1Char(',') + u + QLatin1Char(',')
            + (DiaDeTexto(c.FECORIG.s()) > 0 ? Fecha(c.FECORIG.s()) : Ahora()) + QLatin1Char(',')
            + (c.USRORIG.Blanco() ? u : Comillas(c.USRORIG.s())) + QStringLiteral(",NULL)");
        qint32 filas = 0;
        const ClaveNumero clave{{QStringLiteral("FECHA"), QStringLiteral("ASIENTO")},
                                {Vb::DesdeOle(dia).toString(Qt::ISODate), numero}, QString(), tabla};
        // A false is a failed statement and ends the posting. A true with filas at 0 means that
        // the number was taken, so the loop draws another.
        if (!RutinasBaseDatos::InsertarSinDuplicar(sql, ConexionGestion, QStringLiteral("Graba Cabecera Asiento"), filas,
                                                   clave))
            return false;
        if (filas > 0) return true;
    }
}

} // namespace

bool GeneraAsientoOnLine(CabeceraAsiento& c, RenglonesAsiento& renglones)
{
    // True here and in the next exits means that nothing was posted and that this is no error for
    // the caller.
    if (ParametrosEmpresa.TipoEnlaceContable != QLatin1String("O")) return true;
    Lit().Limpiar();
    const double fechaMov = DiaDeTexto(c.FECHAMOV.s());
    // A voucher dated before the start of the link is left out. A start of 0 sets no limit.
    if (ParametrosEmpresa.FechaEnlaceContable != 0 && fechaMov < ParametrosEmpresa.FechaEnlaceContable) return true;
    if (!ParametrosEmpresa.AsientoConUsuarioOrigen) {
        Interfaz::MsgBox(QStringLiteral("La Generación On Line de Asientos sólo puede ser a Contabilidad Versión 12."),
                         Interfaz::vbInformation, QStringLiteral("Generación On Line"));
        return true;
    }
    // Guarantees element 0, so that ultimo is 0 and not -1 for an empty list.
    if (renglones.empty()) renglones.resize(1);
    const bool temporales = ParametrosEmpresa.OpcionEnlaceContable4 == QLatin1String("S");
    QString tablaC = temporales ? QStringLiteral("ASIENTTC") : QStringLiteral("ASIENTOC");
    QString tablaI = temporales ? QStringLiteral("ASIENTTI") : QStringLiteral("ASIENTOI");
    const QString modo = c.Modo.s();
    const bool paraguay = ParametrosEmpresa.Pais == QLatin1String("P");
    const bool borra = modo == QLatin1String("D") || modo == QLatin1String("A");
    // Refused before searching. With the temporary tables the refusal has to wait for the search,
    // since the entry may turn up in the definitive ones.
    if (paraguay && !temporales && borra) return RechazoParaguay();

    static const QString buscadas = QStringLiteral("MUDAWJVBR");
    const bool busca = modo != QLatin1String("I") && buscadas.contains(modo);
    // These two modes rewrite the lines of an entry, and create the entry if the search finds
    // none.
    const bool reemplaza = modo == QLatin1String("M") || modo == QLatin1String("U");
    bool nueva = modo == QLatin1String("I");
    struct Hallada { QString fecha, asiento; };
    std::vector<Hallada> halladas;
    if (busca) {
        // The voucher is recognised by its movement date, code, CASA, number and letter. CLTEPROV
        // narrows the search only when the caller gives it.
        QString condicion = QStringLiteral(" WHERE FECHAMOV = ") + Fecha(c.FECHAMOV.s()) + QStringLiteral(" AND CODIGO = ")
            + Comillas(c.CODIGO.s()) + QStringLiteral(" AND CASA = ") + Comillas(c.CASA.s())
            + QStringLiteral(" AND NUMERO = ") + Comillas(c.NUMERO.s()) + QStringLiteral(" AND LETRA = ")
            + Comillas(c.LETRA.s());
        if (!c.CLTEPROV.Blanco()) condicion += QStringLiteral(" AND CLTEPROV = ") + Comillas(c.CLTEPROV.s());
        auto buscar = [&](const QString& tabla) {
            Recordset rs;
            if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FECHA, ASIENTO, FECALTA, USUARIO FROM ") + tabla
                                                         + condicion + QStringLiteral(" ORDER BY FECHA, ASIENTO"),
                                                 TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
                while (!rs.Eof()) {
                    // The number is filled with zeros to six characters, so "57" becomes "000057".
                    halladas.push_back({TextoDeDia(Vb::FechaOle(rs.Field(QStringLiteral("FECHA")).toDateTime())),
                                        rs.Texto(QStringLiteral("ASIENTO")).trimmed().rightJustified(6, QLatin1Char('0'))});
                    // On a replacement the first entry found gives its creation date and user to
                    // c, in place of what the caller had set.
                    if (halladas.size() == 1 && reemplaza) {
                        const QVariant alta = rs.Field(QStringLiteral("FECALTA"));
                        c.FECALTA = alta.isNull() ? QString() : TextoDeDia(Vb::FechaOle(alta.toDateTime()));
                        c.USUARIO = rs.Texto(QStringLiteral("USUARIO"));
                    }
                    rs.MoveNext();
                }
            }
            rs.Close();
        };
        buscar(tablaC);
        // With the temporary tables in use, an entry that is not there is looked for in the
        // definitive ones. Both names change together, since header and lines must come from the
        // same pair.
        if (halladas.empty() && temporales) {
            buscar(QStringLiteral("ASIENTOC"));
            if (!halladas.empty()) {
                tablaC = QStringLiteral("ASIENTOC");
                tablaI = QStringLiteral("ASIENTOI");
            }
        }
        // A replacement turns into a new entry, while the other modes have nothing to act on.
        if (halladas.empty()) {
            if (!reemplaza) return true;
            nueva = true;
        } else {
            // From here on the entry is the first one found, by date and number, whatever FECHA
            // and ASIENTO the caller passed.
            c.FECHA = halladas.front().fecha;
            c.ASIENTO = halladas.front().asiento;
            c.TablaCabecera = tablaC;
            c.TablaRenglones = tablaI;
        }
    }
    const bool definitivas = tablaC == QLatin1String("ASIENTOC");
    const QString fecha = Fecha(c.FECHA.s());
    // For a new entry this is still the prefix. The number is in c.ASIENTO once InsertaCabecera
    // has run, which is why the lines below read it from there.
    const QString asiento = c.ASIENTO.Trim();

    if (busca && !halladas.empty()) {
        if (borra) {
            if (paraguay && definitivas) return RechazoParaguay();
            // Covers all the entries that matched, while the other modes act on the first. Mode
            // "D" removes lines and header; "A" removes the lines and leaves the header.
            for (const Hallada& h : halladas) {
                const QString clave = ClaveEntrada(Fecha(h.fecha), h.asiento);
                if (!Ejecutar(SentenciaDeleteFrom + QLatin1Char(' ') + tablaI + clave,
                              QStringLiteral("Eliminando Asiento ") + tablaI))
                    return false;
                if (modo == QLatin1String("D")
                    && !Ejecutar(SentenciaDeleteFrom + QLatin1Char(' ') + tablaC + clave,
                                 QStringLiteral("Eliminando Asiento ") + tablaC))
                    return false;
            }
            return true;
        }
        const QString clave = ClaveEntrada(fecha, asiento);
        if (modo == QLatin1String("W"))
            return Ejecutar(QStringLiteral("UPDATE ") + tablaC + QStringLiteral(" SET TEXTO = ") + Comillas(c.TEXTO.s())
                                + QStringLiteral(", NROREAL = ") + Comillas(c.NROREAL.Blanco() ? c.NUMERO.s() : c.NROREAL.s())
                                + QStringLiteral(", FECMODI = ") + Ahora() + QStringLiteral(", USRMODI = ")
                                + Comillas(Usuario()) + clave,
                            QStringLiteral("Actualiza Cabecera Asiento"));
        if (modo == QLatin1String("J") || modo == QLatin1String("V") || modo == QLatin1String("B")) {
            // The line to act on is element 1, and its RNG, set by the caller, tells which row is
            // meant.
            if (renglones.size() < 2) return true;
            RenglonAsiento& r = renglones[1];
            const QString rng = r.RNG.s();
            if (modo == QLatin1String("B"))
                return Ejecutar(SentenciaDeleteFrom + QLatin1Char(' ') + tablaI + clave + QStringLiteral(" AND RNG = ")
                                    + Comillas(rng),
                                QStringLiteral("Eliminando Renglón ") + tablaI);
            Recordset rs;
            QString cuenta;
            // The account plan may supply another account in CTCONTABLE. Failing that the line's
            // own is used, and "ZUQ" if that one is blank.
            if (AbrePlanCuentas(rs, r.CUENTA.s(), QString()) != 0) cuenta = rs.Texto(QStringLiteral("CTCONTABLE")).trimmed();
            rs.Close();
            if (cuenta.isEmpty()) cuenta = r.CUENTA.Trim();
            if (cuenta.isEmpty()) cuenta = kZuq;
            r.CUENTA = cuenta;
            // These sums are dropped afterwards: the single-line modes write no balancing line.
            Sumas s;
            Vistos v;
            if (!PreparaRenglon(r, s, v)) return false;
            if (modo == QLatin1String("J")) return InsertaRenglon(tablaI, r, fecha, asiento, rng);
            return ActualizaRenglon(tablaI, r, fecha, asiento, rng);
        }
        if (modo == QLatin1String("R")) {
            if (renglones.size() < 2) return true;
            // c holds the old identity of the voucher and r the new one.
            const RenglonAsiento& r = renglones[1];
            const QString nuevos = QStringLiteral(" SET FECHAMOV = ") + Fecha(r.FECHAMOV.s()) + QStringLiteral(", CODIGO = ")
                + Comillas(r.CODIGO.s()) + QStringLiteral(", CASA = ") + Comillas(r.CASA.s())
                + QStringLiteral(", NUMERO = ") + Comillas(r.NUMERO.s()) + QStringLiteral(", LETRA = ")
                + Comillas(r.LETRA.s()) + QStringLiteral(", FECMODI = ") + Ahora() + QStringLiteral(", USRMODI = ")
                + Comillas(Usuario());
            if (!Ejecutar(QStringLiteral("UPDATE ") + tablaC + nuevos + clave, QStringLiteral("Actualiza Cabecera Asiento")))
                return false;
            // The header update leaves date and number alone, so clave still finds the entry. The
            // old voucher fields in the condition keep lines of other vouchers in the same entry
            // as they are.
            return Ejecutar(QStringLiteral("UPDATE ") + tablaI + nuevos + clave + QStringLiteral(" AND CODIGO = ")
                                + Comillas(c.CODIGO.s()) + QStringLiteral(" AND CASA = ") + Comillas(c.CASA.s())
                                + QStringLiteral(" AND NUMERO = ") + Comillas(c.NUMERO.s())
                                + QStringLiteral(" AND LETRA = ") + Comillas(c.LETRA.s()),
                            QStringLiteral("Actualiza Renglones Asiento"));
        }
        // "M" / "U": the lines go, the new ones are written into the same entry
        if (!Ejecutar(SentenciaDeleteFrom + QLatin1Char(' ') + tablaI + clave,
                      QStringLiteral("Eliminando Asiento ") + tablaI))
            return false;
    }

    // Writing the lines.
    const int ultimo = int(renglones.size()) - 1;
    Sumas sumas;
    Vistos vistos;
    // Reads the accounts in groups before the loop, so CuentaVista can answer from vistos instead
    // of reading once per line.
    LeeCuentas(renglones, vistos);
    int ultimoEscrito = 0;
    for (int i = 1; i <= ultimo; ++i) {
        Interfaz::DoEvents();
        RenglonAsiento& r = renglones[size_t(i)];
        // the header goes in with the first line that has an account
        if (r.CUENTA.Blanco()) continue;
        // An entry whose lines all lack an account gets no header. For a new entry InsertaCabecera
        // also sets the number that the lines need, so it must run before the first insert.
        if (ultimoEscrito == 0) {
            if (nueva) {
                if (!InsertaCabecera(c, tablaC)) return false;
            } else if (!EstampaCabecera(tablaC, fecha, asiento)) {
                return false;
            }
            c.TablaCabecera = tablaC;
            c.TablaRenglones = tablaI;
        }
        const QString rng = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        Cuenta cuenta = CuentaVista(r.CUENTA.s(), vistos);
        if (!cuenta.existe) {
            // a missing account is created by the line as needing what the line
            // names: its cost centre and business area are checked (and made) now
            cuenta.genCCosto = r.CCOSTO.Blanco() ? QStringLiteral("N") : QStringLiteral("S");
            cuenta.genANegoc = r.ANEGOC.Blanco() ? QStringLiteral("N") : QStringLiteral("S");
        }
        // These checks can put "ZUQ" into the line, so they come before its values are inserted.
        if (cuenta.genCCosto == QLatin1String("S") && !ControlaCodigo(r.CCOSTO, QStringLiteral("CCOSTOS"), vistos)) return false;
        if (cuenta.genANegoc == QLatin1String("S") && !ControlaCodigo(r.ANEGOC, QStringLiteral("CCOSTO2"), vistos)) return false;
        if (!ControlaCodigoComprobante(r.CODIGO.s(), vistos)) return false;
        if (!PreparaRenglon(r, sumas, vistos)) return false;
        if (!InsertaRenglon(tablaI, r, Fecha(c.FECHA.s()), c.ASIENTO.Trim(), rng)) return false;
        ultimoEscrito = i;
    }
    // No balancing line is needed when both totals are 0, which is also the case when no line had
    // an account.
    if (ultimo < 1 || (sumas.ml == 0 && sumas.me == 0)) return true;

    // The balancing line.
    RenglonAsiento& b = renglones[0];
    // The difference goes to the account set in the parameters, or to "ZUQ" when none is set,
    // without cost centre or business area.
    b.CUENTA = Vb::Trim(ParametrosEmpresa.UsuarioContable).isEmpty() ? kZuq : ParametrosEmpresa.UsuarioContable;
    b.CCOSTO = QString();
    b.ANEGOC = QString();
    b.CODIGO = c.CODIGO.s();
    b.CASA = c.CASA.s();
    b.NUMERO = c.NUMERO.s();
    b.NROREAL = c.NROREAL.Blanco() ? c.NUMERO.s() : c.NROREAL.s();
    // The line goes to the side that falls short: debits of 100 against credits of 120 leave ml at
    // -20, so it is a debit of 20. If the local amounts agree, the foreign total decides.
    if (sumas.ml != 0) b.DH = sumas.ml < 0 ? QStringLiteral("D") : QStringLiteral("H");
    else b.DH = sumas.me < 0 ? QStringLiteral("D") : QStringLiteral("H");
    b.IMPLOCAL = std::fabs(sumas.ml);
    b.IMPEXTR = std::fabs(sumas.me);
    // Two differences with opposite signs cannot both close on one side unless one amount is
    // negative. With ml = 20 and me = -5 the line is a credit of 20 local and -5 foreign, whose
    // signed foreign amount of 5 brings me to 0.
    if (sumas.ml != 0 && ((sumas.ml < 0) != (sumas.me < 0)) && sumas.me != 0) b.IMPEXTR = -b.IMPEXTR;
    // 20 over -5 gives a rate of -4. A zero amount on either side leaves the rate at 0 and avoids
    // dividing by zero.
    b.COTIZACION = b.IMPLOCAL != 0 && b.IMPEXTR != 0
        ? RutinasGenerales::RedondeaDecimales(b.IMPLOCAL / b.IMPEXTR, 4) : 0;
    b.CONCEPTO = QStringLiteral("Diferencia de Balanceo");
    // Follows the last line written, not the length of the list.
    const QString rng = QStringLiteral("%1").arg(ultimoEscrito + 1, 4, 10, QLatin1Char('0'));
    // A separate sum, since the totals have served their purpose. PreparaRenglon is still needed
    // to create the balancing account if it is missing.
    Sumas cierre;
    if (!PreparaRenglon(b, cierre, vistos)) return false;
    return InsertaRenglon(tablaI, b, Fecha(c.FECHA.s()), c.ASIENTO.Trim(), rng);
}

} // namespace RutinasQuimel
