/*
 * Hands out, gives back and raises voucher counters, stored as 8-character slots in FUNCION of
 * TABLASI09 rows, and checks whether a number is already used. A take settles the key by
 * fall-backs, opens or joins a transaction, marks the row, reads the counter and stores its
 * successor. Inside a transaction the new FUNCION waits in a static map, which LeeFuncion consults
 * before the table and the AntesDeConfirmar hook writes out. AltaNumeracion and ModificaNumeracion
 * stand apart: they work on TABLAS through a recordset the caller holds between the two calls.
 */
#include "data/RutinasZebrioNumeracion.h"

#include "data/Globales.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/Vb.h"

#include <cmath>

namespace RutinasZebrio {

namespace {

// For these codes in Paraguay a counter is one fixed leading character plus 7 counted digits,
// instead of 8 counted digits.
bool EsParaguayLista(const QString& codigo)
{
    static const char* const lista[] = {"FC", "NC", "ND", "TQ", "FO", "RE", "CU"};
    if (Types::ParametrosEmpresa.Pais != QStringLiteral("P")) return false;
    for (auto c : lista)
        if (codigo == QLatin1String(c)) return true;
    return false;
}

bool EsUruguay() { return Types::ParametrosEmpresa.Pais == QStringLiteral("U"); }

// Unlike a plain pad this also cuts on the left, so the result has exactly the given width and
// fits its slot.
QString Ceros(qint64 n, int ancho)
{
    return Vb::Right(QString::number(n).rightJustified(ancho, QLatin1Char('0')), ancho);
}

} // namespace

// Adds one and wraps to 1 when the counted digits overflow to zeros: "99999999" with width 8
// becomes 100000000, whose last 8 digits are all 0, so 1 is returned. Number 0 is thus never
// handed out. Blank text counts as 0 and gives 1, and a minus sign is ignored.
qint32 IncrementaNumero(const QString& texto, int ancho)
{
    qint64 n = std::llround(Vb::Val(Vb::Trim(texto)));
    n = std::llabs(n) + 1;
    const QString diez = QString::number(n).rightJustified(10, QLatin1Char('0'));
    const QString cola = Vb::Right(diez, ancho);
    bool ceros = !cola.isEmpty();
    for (QChar c : cola)
        if (c != QLatin1Char('0')) ceros = false;
    return ceros ? 1 : static_cast<qint32>(n);
}

// Just the counted part moves; the prefix is put back unchanged. In Paraguay "10000123" becomes
// "10000124" and "19999999" wraps to "10000001". In Uruguay "A0000123" becomes "A0000124".
// Elsewhere "00000123" becomes "00000124".
QString SiguienteContador(const QString& contador, const QString& codigo)
{
    const QString c = Vb::Trim(contador);
    if (EsParaguayLista(codigo)) {
        QString primero = Vb::Left(c, 1);
        // A blank counter still needs its leading character, so the first number of a new row is
        // "00000001".
        if (Vb::Trim(primero).isEmpty()) primero = QStringLiteral("0");
        return primero + Ceros(IncrementaNumero(Vb::Mid(c, 2), 7), 7);
    }
    if (EsUruguay()) {
        QString serie, digitos;
        SeparaSerieNumeroCFE(c, serie, digitos);
        // Series and digits share the 8 characters, so each series letter takes one digit away:
        // "AB999999" counts in 6 digits and wraps to "AB000001".
        const int ancho = 8 - serie.size();
        return serie + Ceros(IncrementaNumero(digitos, ancho), ancho);
    }
    return Ceros(IncrementaNumero(c, 8), 8);
}

} // namespace RutinasZebrio

// ---------------------------------------------------------------------------
// Rows, keys and the take.

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasTablasParametros.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

#include <map>

namespace RutinasZebrio {

namespace {

using ConstantesInicio::ConexionGestion;
using RutinasBaseDatos::Comillas;

int L() { return Types::ParametrosEmpresa.LongitudSucursal; }

// Key parts: "SI091" + code (6-7) + branch (8 .. 7+L) + letter (L+8).
QString Codigo(const QString& clave) { return Vb::Mid(clave, 6, 2); }
QString Sucursal(const QString& clave) { return Vb::Mid(clave, 8, L()); }
QString Letra(const QString& clave) { return Vb::Mid(clave, L() + 8, 1); }
// Swaps characters 6-7 and keeps the rest: "SI091NC0001A" with "FC" becomes "SI091FC0001A".
QString ConCodigo(const QString& clave, const QString& codigo) { return Vb::Left(clave, 5) + codigo + Vb::Mid(clave, 8); }
QString ConSucursal(const QString& clave, const QString& sucursal)
{
    return Vb::Left(clave, 7) + sucursal + Vb::Mid(clave, L() + 8);
}
// The part before the letter is brought to its full width first, so the letter lands at position
// L+8 even when the key came in short.
QString ConLetra(const QString& clave, const QString& letra)
{
    return Vb::Fijo(Vb::Left(clave, L() + 7), L() + 7) + letra;
}
QString SinLetra(const QString& clave) { return Vb::Left(clave, L() + 7); }
bool LetraNoBlanca(const QString& clave) { return !Vb::Trim(Letra(clave)).isEmpty(); }

bool EnLista(const QString& codigo, std::initializer_list<const char*> lista)
{
    for (auto c : lista)
        if (codigo == QLatin1String(c)) return true;
    return false;
}

// True means there is a row to read. False covers both no rows and a failed read, which Fallo()
// tells apart.
bool Leer(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                            ConstantesInicio::UbicacionCursorGestion, ConexionGestion);
}

// The last read or write of the management connection failed: a step stops
// there, and a read that failed is never taken as "no rows".
bool Fallo() { return ConexionGestion && ConexionGestion->ErrorLevantado(); }

// False also when the read failed (then Fallo()).
bool Existe(const QString& sql)
{
    Recordset rs;
    const bool hay = Leer(rs, sql);
    rs.Close();
    return hay;
}

bool ExisteClave(const QString& clave)
{
    return Existe(QStringLiteral("SELECT CLAVE FROM TABLASI09 WHERE CLAVE=") + Comillas(clave));
}

// GrabaTablas takes the side columns from the hand-over arrays, so these are reset before the
// insert. The outcome is not returned; ObtieneNumeracion looks the key up again to learn it.
// FUNCION starts empty, which makes the first number taken 1.
void Crear(const QString& clave)
{
    RutinasGenerales::LimpiaVectores();
    GrabaTablas(QStringLiteral("I"), clave, QString());
}

// The slots are addressed by this number, so anything outside 1 to 9 falls back to the first. It
// works on the caller's variable, which then shows the slot really used.
void NormalizaContador(qint16& contador)
{
    if (contador < 1 || contador > 9) contador = 1;
}

// The row lock of a numbering operation: the caller's transaction, or one of
// our own, forced so that the counter is read and written under the lock
// even when the settings file turns transactions off. True when it is ours.
bool EmpiezaBloqueo()
{
    if (ConexionGestion && ConexionGestion->TransaccionEnCurso()) return false;
    RutinasBaseDatos::Transaccion(ConexionGestion, QStringLiteral("B"), true);
    return true;
}

// In a caller's transaction nothing happens here, even with ok false; the caller has to act on the
// result it gets.
void TerminaBloqueo(bool propia, bool ok)
{
    if (propia) RutinasBaseDatos::Transaccion(ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"), true);
}

// Counters written inside a transaction of the management connection are
// kept here and written once, just before its commit: a long transaction
// (thousands of notes) would otherwise rewrite the same row for every number
// it takes, and on a server each lookup of the row walks all its versions.
// The row stays locked by the transaction from its first mark.
struct Retenidos {
    // Number of the transaction the entries belong to; when it differs from the connection's
    // current one, the entries are stale and are ignored.
    quint64 transaccion = 0;
    std::map<QString, QString> funciones;   // key -> FUNCION to write
};
// One store for the whole program, created on first use, so that separate calls in a transaction
// see each other's counters.
Retenidos& LosRetenidos()
{
    static Retenidos r;
    return r;
}

bool EnTransaccion() { return ConexionGestion && ConexionGestion->TransaccionEnCurso(); }

// The kept FUNCION of a key in the open transaction; null when there is none.
const QString* Retenida(const QString& clave)
{
    Retenidos& r = LosRetenidos();
    if (!EnTransaccion() || r.transaccion != ConexionGestion->NumeroTransaccion()) return nullptr;
    const auto it = r.funciones.find(clave);
    // Points into the map, so the value has to be copied before the map is changed; LeeFuncion
    // does so at once.
    return it == r.funciones.end() ? nullptr : &it->second;
}

// Stores the counters and clears the NUME10 mark in one statement, so no separate unmarking is
// needed after a write.
bool EscribeFuncion(const QString& clave, const QString& funcion)
{
    return RutinasBaseDatos::Ejecutar(QStringLiteral("UPDATE TABLASI09 SET FUNCION=") + Comillas(funcion) +
                                          QStringLiteral(",NUME10=0 WHERE CLAVE=") + Comillas(clave),
                                      ConexionGestion, QStringLiteral("Actualización Numeración"));
}

// Writes what the open transaction kept, before its commit.
bool EscribeRetenidos()
{
    Retenidos& r = LosRetenidos();
    // The entries are taken out before anything is written, so they are dropped whether or not the
    // writes succeed and cannot reach a later transaction.
    auto funciones = std::move(r.funciones);
    r.funciones.clear();
    if (!EnTransaccion() || r.transaccion != ConexionGestion->NumeroTransaccion()) return true;
    // Stops at the first failed write and reports false, leaving the remaining keys unwritten.
    for (const auto& [clave, funcion] : funciones)
        if (!EscribeFuncion(clave, funcion)) return false;
    return true;
}

// The update itself is what locks the row until the transaction ends, so it must come before the
// counter is read. Reading first would let two sessions see the same value and hand out the same
// number.
bool Marca(const QString& clave)
{
    // a key already kept in this transaction is marked and locked by it
    if (Retenida(clave)) return true;
    return RutinasBaseDatos::Ejecutar(QStringLiteral("UPDATE TABLASI09 SET NUME10=1 WHERE CLAVE=") + Comillas(clave),
                                      ConexionGestion, QStringLiteral("Bloqueo Numeraciones"));
}

bool Desmarca(const QString& clave)
{
    // a kept key is unmarked when it is written
    if (Retenida(clave)) return true;
    return RutinasBaseDatos::Ejecutar(QStringLiteral("UPDATE TABLASI09 SET NUME10=0 WHERE CLAVE=") + Comillas(clave),
                                      ConexionGestion, QStringLiteral("Actualización Numeración"));
}

// A kept value comes first because the table still holds the older counter until the commit. A
// missing row and a failed read both give 100 blanks, so callers ask Fallo() before using the
// text.
QString LeeFuncion(const QString& clave)
{
    if (const QString* f = Retenida(clave)) return Vb::Fijo(*f, 100);
    QString f;
    Recordset rs;
    if (Leer(rs, QStringLiteral("SELECT FUNCION FROM TABLASI09 WHERE CLAVE=") + Comillas(clave)))
        f = rs.Texto(QStringLiteral("FUNCION"));
    rs.Close();
    return Vb::Fijo(f, 100);
}

// Slot k covers characters 8k-7 to 8k, counted from 1: slot 1 is 1-8, slot 2 is 9-16 and slot 9 is
// 65-72.
QString Contador(const QString& funcion, int k) { return Vb::Mid(funcion, 8 * k - 7, 8); }

bool EscribeContador(const QString& clave, QString funcion, int k, const QString& valor)
{
    // QString offsets count from 0, hence 8k-8 here against 8k-7 in Contador. The value is brought
    // to exactly 8 characters so the neighbouring slots do not shift, and funcion must already
    // have the full width that LeeFuncion gives.
    funcion.replace(8 * k - 8, 8, Vb::Fijo(valor, 8));
    if (!EnTransaccion()) return EscribeFuncion(clave, funcion);
    Retenidos& r = LosRetenidos();
    // The first counter kept in a new transaction discards what an earlier one, for instance a
    // rolled back one, left behind.
    if (r.transaccion != ConexionGestion->NumeroTransaccion()) {
        r.transaccion = ConexionGestion->NumeroTransaccion();
        r.funciones.clear();
    }
    r.funciones[clave] = funcion;
    // Without this hook the kept counters would never reach the table; EscribeRetenidos writes
    // them just before the commit.
    ConexionGestion->AntesDeConfirmar = EscribeRetenidos;
    return true;
}

// Takes the next value of counter k of an existing row.
QString Toma(const QString& clave, int k, bool soloOchoDigitos)
{
    const bool propia = EmpiezaBloqueo();
    bool ok = Marca(clave);
    QString siguiente;
    const QString funcion = ok ? LeeFuncion(clave) : QString();
    // A failed read looks like an empty counter, and going on would restart the numbering at 1.
    ok = ok && !Fallo();
    if (ok) {
        const QString actual = Vb::Trim(Contador(funcion, k));
        // soloOchoDigitos counts in plain 8 digits whatever the country; otherwise the code in the
        // key decides the counter form.
        siguiente = soloOchoDigitos ? Ceros(IncrementaNumero(actual, 8), 8) : SiguienteContador(actual, Codigo(clave));
        ok = EscribeContador(clave, funcion, k, siguiente);
    }
    // When the transaction is our own, this commit is also what triggers the writing of the
    // counter just kept.
    TerminaBloqueo(propia, ok);
    return ok ? siguiente : QString();
}

// Prefix and counted part of a counter text, by the code's counter form.
void Divide(const QString& texto, const QString& codigo, QString& prefijo, QString& numero)
{
    // The prefix is the part that never counts: "A0000123" in Uruguay splits into "A" and
    // "0000123", and "10000123" for a listed Paraguayan code into "1" and "0000123". Elsewhere the
    // prefix is empty.
    const QString t = Vb::Trim(texto);
    if (EsParaguayLista(codigo)) {
        prefijo = Vb::Left(t, 1);
        numero = Vb::Mid(t, 2);
    } else if (EsUruguay()) {
        SeparaSerieNumeroCFE(t, prefijo, numero);
    } else {
        prefijo.clear();
        numero = t;
    }
}

// The fall-backs shared by the give-back and the raise.
QString ClaveDevolucion(QString clave, bool adelanto)
{
    // Finds the row whose counter is to change, but creates none. The result may be a key that
    // does not exist, so both callers check it before they lock anything.
    const QString cero = RutinasGenerales::SucursalCero;
    const QString codigo = Codigo(clave);
    // Returns the first existing key in the given order, or the last candidate when none exists.
    auto primera = [](std::initializer_list<QString> pasos) {
        QString ultima;
        for (const auto& p : pasos) {
            ultima = p;
            if (ExisteClave(p)) return p;
        }
        return ultima;
    };
    if (codigo == QLatin1String("CB")) {
        // Goes from the most specific key to the most general: with letter, without letter, the
        // "CU" row of the same branch, then the "CU" row of branch SucursalCero.
        const QString sin = SinLetra(clave);
        return primera({clave, sin, ConCodigo(sin, QStringLiteral("CU")), QStringLiteral("SI091CU") + cero});
    }
    if (EnLista(codigo, {"CR", "CG", "CI", "CN", "CS", "CV", "CZ"}))
        return primera({clave, ConCodigo(clave, QStringLiteral("CU")), QStringLiteral("SI091CU") + cero});
    if (EnLista(codigo, {"NC", "ND"})) {
        if (Types::ParametrosEmpresa.NotasConNumeracionFactura == QLatin1String("S")) clave = ConCodigo(clave, QStringLiteral("FC"));
        return clave;
    }
    if (codigo == QLatin1String("CH")) {
        // The raise keeps whatever follows the branch in the key, while the give-back goes to the
        // bare key of branch SucursalCero.
        if (adelanto) return primera({clave, ConSucursal(clave, cero)});
        return primera({clave, QStringLiteral("SI091CH") + cero});
    }
    if (codigo == QLatin1String("TC")) {
        // Code "TC" tries its own rows first, for the branch and then for SucursalCero, and after
        // them the "CH" rows in the same order.
        const QString ch = QStringLiteral("SI091CH") + Sucursal(clave);
        return primera({clave, ConSucursal(clave, cero), ch, QStringLiteral("SI091CH") + cero});
    }
    if (codigo == QLatin1String("RE")) return ConLetra(clave, RutinasGenerales::LetraRemitos);
    if (EnLista(codigo, {"DA", "DC", "OP", "RC"}) && LetraNoBlanca(clave)) return ConLetra(clave, QStringLiteral(" "));
    return clave;
}

// Maps a voucher code to the code of its internal counter; empty means it has none. When notes
// share the invoice numbering, "ND" and "NC" both use the invoice's internal counter "IF".
QString CodigoInterno(const QString& codigo)
{
    const bool notas = Types::ParametrosEmpresa.NotasConNumeracionFactura == QLatin1String("S");
    if (codigo == QLatin1String("FC")) return QStringLiteral("IF");
    if (codigo == QLatin1String("TQ")) return QStringLiteral("IQ");
    if (codigo == QLatin1String("ND")) return notas ? QStringLiteral("IF") : QStringLiteral("ID");
    if (codigo == QLatin1String("NC")) return notas ? QStringLiteral("IF") : QStringLiteral("IC");
    if (codigo == QLatin1String("FO")) return QStringLiteral("IO");
    if (codigo == QLatin1String("RE")) return QStringLiteral("IE");
    return {};
}

} // namespace

// Returns the bare 8-character counter, or empty when no number could be taken. The caller's key
// is changed to the row really used, so it must be read again afterwards by whoever needs the
// branch or the code.
QString ObtieneNumeracion(QString& clave, qint16& contador, qint16)
{
    NormalizaContador(contador);
    const QString cero = RutinasGenerales::SucursalCero;
    QString codigo = Codigo(clave);
    bool crear = true;
    // the same key is not asked twice in a row
    QString ultimaClave;
    bool ultimaRespuesta = false;
    bool fallo = false;
    // Once a read has failed, further questions are answered false without asking, and fallo later
    // keeps that false from being taken as a missing row.
    auto existe = [&](const QString& c) {
        if (fallo) return false;
        if (c != ultimaClave) {
            ultimaClave = c;
            ultimaRespuesta = ExisteClave(c);
            fallo = Fallo();
        }
        return ultimaRespuesta;
    };

    if (EnLista(codigo, {"CR", "CG", "CI", "CN", "CS", "CL", "CD", "CT", "CV", "CZ"})) {
        // Falls from the code's own row to the "CU" row of the same branch, then to the one of
        // SucursalCero: "SI091CR0001" leads to "SI091CU0001" next.
        if (!existe(clave)) {
            clave = ConCodigo(clave, QStringLiteral("CU"));
            if (!existe(clave)) clave = QStringLiteral("SI091CU") + cero;
        }
    } else if (EnLista(codigo, {"NC", "ND"})) {
        if (Types::ParametrosEmpresa.NotasConNumeracionFactura == QLatin1String("S")) clave = ConCodigo(clave, QStringLiteral("FC"));
    } else if (codigo == QLatin1String("RE")) {
        clave = ConLetra(clave, RutinasGenerales::LetraRemitos);
    } else if (EnLista(codigo, {"DA", "DC", "RC", "OP"})) {
        if (LetraNoBlanca(clave)) clave = ConLetra(clave, QStringLiteral(" "));
    } else if (EnLista(codigo, {"CH", "CO", "PC", "RQ", "OI", "TC"})) {
        if (!existe(clave)) clave = ConSucursal(clave, cero);
        // A missing "TC" row is not created; the function returns empty instead.
        if (codigo == QLatin1String("TC")) crear = false;
    } else if (EnLista(codigo, {"FP", "CP", "DP", "RF", "FF", "FN"})) {
        // These two codes have no counter of their own here and are redirected before the first
        // lookup. After that a blank letter is tried, and finally the "FP" row.
        if (codigo == QLatin1String("FF")) clave = ConCodigo(clave, QStringLiteral("FP"));
        else if (codigo == QLatin1String("FN")) clave = ConCodigo(clave, QStringLiteral("CP"));
        if (!existe(clave)) {
            if (LetraNoBlanca(clave)) clave = ConLetra(clave, QStringLiteral(" "));
            if (!existe(clave)) clave = ConCodigo(clave, QStringLiteral("FP"));
        }
    }

    if (!existe(clave)) {
        // Creating a row after a failed read could start a second numbering from 1, so both the
        // failure and the codes that are not created leave here.
        if (fallo || !crear) return {};
        Crear(clave);
        // Asked directly, because existe() would repeat its remembered "no" for this same key. It
        // also covers an insert that did not succeed.
        if (!ExisteClave(clave)) return {};
    }
    return Toma(clave, contador, false);
}

// Gives a number back by stepping the counter down one, provided it was the last one taken. With
// the counter at "00000124", number "000100000124" sets it to "00000123". The caller's key is
// changed to the row that was addressed.
void ActualizaNumeracion(QString& clave, qint16& contador, const QString& numero)
{
    NormalizaContador(contador);
    clave = ClaveDevolucion(clave, false);
    if (!ExisteClave(clave)) return;
    const bool propia = EmpiezaBloqueo();
    const QString funcion = Marca(clave) ? LeeFuncion(clave) : QString();
    if (Fallo()) return TerminaBloqueo(propia, false);
    const QString actual = Vb::Trim(Contador(funcion, contador));
    const QString codigo = Codigo(clave);
    // A different counter means other numbers were taken since; stepping down would hand one of
    // them out twice, so the row is just unmarked.
    if (Vb::Trim(Vb::Right(numero, 8)) != actual) {
        Desmarca(clave);
    } else {
        QString prefijo, contado;
        Divide(actual, codigo, prefijo, contado);
        const qint64 n = std::llround(Vb::Val(contado)) - 1;
        // The counter already stands at 0 and there is nothing to give back.
        if (n < 0) {
            Desmarca(clave);
        } else if (EsParaguayLista(codigo)) {
            EscribeContador(clave, funcion, contador, Vb::Left(actual, 1) + Ceros(n, 7));
        } else if (EsUruguay()) {
            // The digits are refilled to the width the series leaves: "A0000124" becomes
            // "A0000123".
            EscribeContador(clave, funcion, contador, prefijo + Ceros(n, 8 - prefijo.size()));
        } else {
            EscribeContador(clave, funcion, contador, Ceros(n, 8));
        }
    }
    TerminaBloqueo(propia, true);
}

// Moves the counter up to the greater of two numbers used outside the normal take, and never down.
void AdelantaNumeracion(QString& clave, qint16& contador, const QString& numero1, const QString& numero2)
{
    NormalizaContador(contador);
    QString objetivo = Vb::Trim(numero1.compare(numero2) >= 0 ? numero1 : numero2);
    // Keeps the counter and drops the branch in front of it.
    if (objetivo.size() > 8) objetivo = Vb::Right(objetivo, 8);
    bool digitos = !objetivo.isEmpty();
    for (QChar c : objetivo)
        if (!c.isDigit()) digitos = false;
    // Just a purely numeric text is filled to 8 digits; zeros in front of a series letter would
    // hide the series from Divide.
    if (digitos) objetivo = objetivo.rightJustified(8, QLatin1Char('0'));
    clave = ClaveDevolucion(clave, true);
    if (!ExisteClave(clave)) return;
    const bool propia = EmpiezaBloqueo();
    const QString funcion = Marca(clave) ? LeeFuncion(clave) : QString();
    if (Fallo()) return TerminaBloqueo(propia, false);
    const QString codigo = Codigo(clave);
    QString pc, nc, po, no;
    Divide(Contador(funcion, contador), codigo, pc, nc);
    Divide(objetivo, codigo, po, no);
    // The prefix is compared first, then the digits by value. "B0000001" is above "A0000999"
    // because its series is later, while "A0000100" is not and leaves the counter alone.
    const bool sube = po > pc || (po == pc && Vb::Val(nc) < Vb::Val(no));
    if (sube) EscribeContador(clave, funcion, contador, objetivo);
    else Desmarca(clave);
    TerminaBloqueo(propia, true);
}

QString ObtieneNumeroCertificado(const QString& tipo, const QString& sucursal, qint16& contador, const QString& letra)
{
    QString suc = sucursal;
    // In Paraguay the branch passed in is ignored in favour of the suggested one for this
    // certificate type.
    if (Types::ParametrosEmpresa.Pais == QLatin1String("P"))
        suc = SucursalSugerida(QStringLiteral("C") + tipo, QStringLiteral("EC"));
    QString clave = QStringLiteral("SI091C") + tipo + suc;
    if (tipo == QLatin1String("B")) clave += letra;
    const QString numero = ObtieneNumeracion(clave, contador);
    if (numero.isEmpty()) return {};
    // The branch is read from the key after the call, because a fall-back may have moved it to the
    // general branch; the number then carries the branch whose counter was used.
    return Vb::Mid(clave, 8, L()) + numero;
}

// Takes the parallel internal number of a voucher: key "SI091FC0001A" leads to row "SI091IF0001A",
// and if its counter stood at "00000007" the result is "000100000008". Empty means no internal
// number applies or none could be taken.
QString ProximoNumeroInterno(const QString& clave, qint16& contador, qint16)
{
    NormalizaContador(contador);
    const QString sucursal = Sucursal(clave);
    if (sucursal == RutinasGenerales::SucursalInterna) return {};
    const QString codigo = Codigo(clave);
    const QString interno = CodigoInterno(codigo);
    if (interno.isEmpty()) return {};
    QString k = ConCodigo(clave, interno);
    if (codigo == QLatin1String("RE")) k = ConLetra(k, RutinasGenerales::LetraRemitos);
    // Internal rows are optional and are not created here; a missing one simply means no internal
    // number.
    if (!ExisteClave(k)) return {};
    const QString numero = Toma(k, contador, true);
    if (numero.isEmpty()) return {};
    return sucursal + numero;
}

// Leaves rs open on the row and returns the next number without storing it. The caller passes the
// same recordset and slot to ModificaNumeracion to save it; until then the counter is unchanged.
QString AltaNumeracion(const QString& clave, qint16& contador, Recordset& rs)
{
    NormalizaContador(contador);
    const QString sql = QStringLiteral("SELECT * FROM TABLAS WHERE CLAVE= ") + Comillas(clave);
    if (!Leer(rs, sql)) {
        QString f = Vb::Space(100);
        f.replace(8 * contador - 8, 8, QStringLiteral("00000000"));
        rs.AddNew();
        rs.SetField(QStringLiteral("CLAVE"), Vb::Trim(clave));
        rs.SetField(QStringLiteral("FUNCION"), Vb::RTrim(f));
        QString titulo = QStringLiteral("Alta Numeración");
        RutinasBaseDatos::ActualizarRecordset(rs, false, titulo, ConexionGestion);
        rs.Close();
        // The recordset is opened again so that it stands on the stored row for the edit that
        // follows.
        Leer(rs, sql);
    }
    if (ConexionGestion) ConexionGestion->EditRecordset(rs);
    const QString actual = Contador(Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100), contador);
    return Ceros(std::llround(Vb::Val(Vb::Trim(actual))) + 1, 8);
}

// Needs the recordset as AltaNumeracion left it. FUNCION is widened to 100 characters before the
// slot is replaced and trimmed again for storing, so the slot positions hold however short the
// stored text is.
bool ModificaNumeracion(const QString& numero, qint16& contador, bool aviso, Recordset& rs)
{
    NormalizaContador(contador);
    QString f = Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100);
    f.replace(8 * contador - 8, 8, Vb::Fijo(numero, 8));
    rs.SetField(QStringLiteral("FUNCION"), Vb::RTrim(f));
    QString titulo = QStringLiteral("Actualización Numeración");
    return RutinasBaseDatos::ActualizarRecordset(rs, aviso, titulo, ConexionGestion);
}

// A preview only: it reads slot 1 and adds one without marking or storing, so a number shown here
// is not reserved.
void ListaProximosNumeros(const QString& sucursal, std::array<QString, 3>& etiquetas)
{
    const QString base = QStringLiteral("SI091FC") + Vb::Trim(sucursal);
    auto proximo = [&](std::initializer_list<const char*> letras) {
        // The first letter that has a row decides, so "C" and "M" are looked at only when the
        // letters before them have none.
        for (auto l : letras) {
            const QString f = RutinasQuimel::LeerTablas(base + QLatin1String(l));
            if (!f.isEmpty()) return Ceros(IncrementaNumero(Vb::Trim(Contador(f, 1)), 8), 8);
        }
        return QStringLiteral("00000001");
    };
    etiquetas[0] = QStringLiteral("Comprobantes A,C o M: ") + proximo({"A", "C", "M"});
    etiquetas[1] = QStringLiteral("Comprobantes B         : ") + proximo({"B"});
    etiquetas[2] = QStringLiteral("Comprobantes E         : ") + proximo({"E"});
}

// Searches the places a voucher can be recorded, one after another; a hit fills lugar and the
// later searches are skipped. False also results from a failed read, so a caller needing certainty
// must check the connection for an error too.
bool ComprobanteEnUso(const QString& tipoCuenta, const QString& cuenta, const QString& numero, const QString& codigo,
                      const QString& numeroCabeza, const QString& codigoCabeza, const QString& clienteRemito,
                      double fechaEmision, const QString& letra, const QString& clase, bool muestraMensaje)
{
    const bool remito = EnLista(clase, {"RE", "RP", "DR"});
    QString lugar;
    if (!remito && (tipoCuenta == QLatin1String("C") || tipoCuenta == QLatin1String("P"))) {
        const bool cliente = tipoCuenta == QLatin1String("C");
        // A voucher applied to another is looked up under that head number, with its own number in
        // APLICADO. Without a head it is its own head, and APLICADO holds the empty marker.
        const bool conCabeza = !Vb::Trim(numeroCabeza).isEmpty() && numeroCabeza != RutinasGenerales::AplicadoVacio;
        const QString sql = (cliente ? QStringLiteral("SELECT CLIENTE FROM CTACLI WHERE CLIENTE = ")
                                     : QStringLiteral("SELECT PROVEEDOR FROM CTAPRO WHERE PROVEEDOR = ")) +
                            Comillas(cuenta) + QStringLiteral(" AND CABEZA = ") + Comillas(conCabeza ? numeroCabeza : numero) +
                            QStringLiteral(" AND CODCABEZA = ") + Comillas(conCabeza ? codigoCabeza : codigo) +
                            QStringLiteral(" AND APLICADO = ") + Comillas(conCabeza ? numero : RutinasGenerales::AplicadoVacio) +
                            QStringLiteral(" AND CODAPLICAD = ") + Comillas(codigo);
        if (Existe(sql)) lugar = QStringLiteral("Cuenta Corriente");
        if (Fallo()) return false;
    }
    if (lugar.isEmpty() && !remito && EnLista(tipoCuenta, {"PU", "P", "CU", "C"})) {
        const bool cliente = tipoCuenta.startsWith(QLatin1Char('C'));
        const QString sql = (cliente ? QStringLiteral("SELECT CLIENTE FROM CTACLICOMP WHERE CLIENTE = ")
                                     : QStringLiteral("SELECT PROVEEDOR FROM CTAPROCOMP WHERE PROVEEDOR = ")) +
                            Comillas(cuenta) + QStringLiteral(" AND NROINTERNO = ") + Comillas(numero) +
                            QStringLiteral(" AND CODIGO = ") + Comillas(codigo);
        if (Existe(sql)) lugar = QStringLiteral("Comprobante Unico");
        if (Fallo()) return false;
    }
    // Without an issue date the items tables are not searched, as the date is part of the
    // condition.
    if (lugar.isEmpty() && fechaEmision > 0) {
        const QString condicion = QStringLiteral(" WHERE FECEMISION =") + RutinasBaseDatos::FechaSQL(static_cast<qint32>(fechaEmision)) +
                                  QStringLiteral(" AND CODMOV =") + Comillas(codigo) + QStringLiteral(" AND NROCOMP =") +
                                  Comillas(numero) + QStringLiteral(" AND LETRA =") + Comillas(letra);
        if (Existe(QStringLiteral("SELECT FECEMISION FROM ITCABEZA") + condicion)) lugar = QStringLiteral("Items");
        else if (!Fallo() && tipoCuenta != QLatin1String("S") &&
                 Existe(QStringLiteral("SELECT FECEMISION FROM ITITEMS") + condicion))
            lugar = QStringLiteral("Items/Items");
        if (Fallo()) return false;
    }
    if (lugar.isEmpty() && (clase == QLatin1String("RE") || clase == QLatin1String("RP")) && !Vb::Trim(clienteRemito).isEmpty()) {
        if (Existe(QStringLiteral("SELECT TIPO FROM PDCABEZA") + QStringLiteral(" WHERE TIPO= 'R'") + QStringLiteral(" AND CLIENTE= ") +
                   Comillas(clienteRemito) + QStringLiteral(" AND NROPED= ") + Comillas(numero)))
            lugar = QStringLiteral("Remitos");
        if (Fallo()) return false;
    }
    if (lugar.isEmpty()) {
        // For these classes a branch enabled for electronic vouchers skips the CONTROL search, so
        // a logged row alone does not count as a duplicate there. For the others it does, matched
        // by class, letter and number.
        const bool electronico = EnLista(clase, {"FC", "NC", "ND", "FO", "FR", "CJ", "DJ"}) &&
                                 SucursalHabilitadaLetra(Vb::Left(numero, L()), QString());
        if (Fallo()) return false;
        if (!electronico &&
            Existe(QStringLiteral("SELECT COMPROBANTE FROM CONTROL") + QStringLiteral(" WHERE TIPO=") + Comillas(clase) +
                   QStringLiteral(" AND LETRA=") + Comillas(letra) + QStringLiteral(" AND COMPROBANTE=") + Comillas(numero)))
            lugar = QStringLiteral("Archivo de Control");
    }
    if (lugar.isEmpty()) return false;
    // The message is optional; the answer is true either way.
    if (muestraMensaje)
        Interfaz::MsgBox(QStringLiteral("Comprobante ") + letra + QLatin1Char(' ') + FormatoNroComprobanteEspaciado(numero) +
                             QStringLiteral(" duplicado en ") + lugar,
                         Interfaz::vbInformation, QStringLiteral("Control Número"));
    return true;
}

} // namespace RutinasZebrio
