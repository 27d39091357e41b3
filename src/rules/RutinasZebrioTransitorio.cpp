/*
 * Keeps a provisional header in ITCABEZA and its lines in ITITEMS, moving stock as lines come and
 * go, and undoes all of it on request. MantieneITTransitorio dispatches on a two-letter operation:
 * "AC" first removes what the registry remembers for the screen, then draws a number, inserts the
 * header and remembers its key. "AI" and "BI" change one row together with its stock in a
 * transaction of their own, using the number "AC" returned in nroComp, so "AC" has to come first.
 * Whole movements are removed through Elimina, reached with the key from the arguments or with the
 * one Recordado reads back from the registry.
 */
#include "rules/RutinasZebrioTransitorio.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "records/articles/ClsItcabeza.h"
#include "records/articles/ClsItitems.h"
#include "rules/RutinasZebrioCostos.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::SucursalInterna;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

// Empty by default; "AC" tests it before calling, so leaving it unset is valid.
std::function<void(const QString&)> AntesDeGrabarTransitorio;

namespace {

// Draws of a new number when the one found is taken meanwhile.
constexpr int kIntentos = 5;

// The cast drops the time of day: day number 45000.75 is written as day 45000.
QString FechaSql(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }

// The same four columns identify a movement in both tables, so one text serves to read the lines,
// delete them and delete the header. It begins with a space because it is appended straight after
// a table name.
QString Condicion(double fecha, const QString& codMov, const QString& nroComp, const QString& letra)
{
    return QStringLiteral(" WHERE FECEMISION=") + FechaSql(fecha) + QStringLiteral(" AND CODMOV=") + Comillas(codMov)
        + QStringLiteral(" AND NROCOMP=") + Comillas(nroComp) + QStringLiteral(" AND LETRA=") + Comillas(letra);
}

// Key of one movement, with the date as a day number. A blank numero means there is nothing to
// remove.
struct Movimiento {
    double fecha = 0;
    QString codigo, numero, letra;
};

// The screen's remembered movement; false when nothing is remembered.
bool Recordado(const QString& pantalla, Movimiento& m)
{
    const QString clave = ClaveITTransitorio(pantalla);
    const QString fecha = Registry::LeerValor(clave, QStringLiteral("Fecha"));
    // The date alone decides whether something is remembered. Code, number and letter may still
    // come back empty, and a blank number is then handled by Elimina.
    if (fecha.trimmed().isEmpty()) return false;
    // "AC" stored the day as dd/MM/yyyy text. It has to turn back into the same day number, or the
    // condition built from it finds no rows.
    m.fecha = RutinasGenerales::FechaDeMascara(fecha, QStringLiteral("D"));
    m.codigo = Registry::LeerValor(clave, QStringLiteral("Codigo"));
    m.numero = Registry::LeerValor(clave, QStringLiteral("Numero"));
    m.letra = Registry::LeerValor(clave, QStringLiteral("Letra"));
    return true;
}

// Gives the stock back line by line, then deletes the lines and the header, all in one
// transaction. The first failure skips the remaining steps through ok and rolls everything back,
// so stock and rows stay in agreement.
bool Elimina(const Movimiento& m, const QString& pantalla)
{
    // Without a number there is no movement: success, with no transaction begun and the registry
    // key left as it is.
    if (m.numero.trimmed().isEmpty()) return true;
    auto& con = ConexionGestion;
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const QString cond = Condicion(m.fecha, m.codigo, m.numero, m.letra);
    bool ok = true;
    Recordset rs;
    RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM ITITEMS") + cond, TipoCursorGestion,
                                     UbicacionCursorGestion, con);
    // The stored rows hold the quantities to give back, so they are read before the delete below.
    // The loop ends at the first line whose stock update fails.
    for (; ok && !rs.Eof(); rs.MoveNext()) {
        ClsItitems linea;
        linea.ConexionActiva(con);
        linea.LeerDeRecordset(rs);
        // A line with sign 0 moved no stock, so there is nothing to return for it; the delete
        // below still removes it.
        if (linea.SIGNO() != 0) ok = RutinasPelvor::ActualizaStockItem(QStringLiteral("B"), linea);
    }
    rs.Close();
    if (ok)
        ok = RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QStringLiteral(" ITITEMS") + cond, con,
                                        QStringLiteral("Eliminando Items Transitorios"));
    if (ok)
        ok = RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QStringLiteral(" ITCABEZA") + cond, con,
                                        QStringLiteral("Eliminando Cabeza de Item Transitoria"));
    if (ok) {
        RutinasBaseDatos::Transaccion(con, QStringLiteral("C"));
        // Cleared only on the path that commits. After a rollback the key stays, so the next "AC"
        // or "BC" of the screen finds the movement and tries again.
        Registry::BorraClave(ClaveITTransitorio(pantalla));
    } else {
        RutinasBaseDatos::Transaccion(con, QStringLiteral("R"));
    }
    return ok;
}

// -1 when nothing was remembered, else 1 / 0 for the removal's result.
int EliminaRecordado(const QString& pantalla)
{
    Movimiento m;
    if (!Recordado(pantalla, m)) return -1;
    return Elimina(m, pantalla) ? 1 : 0;
}

// Builds the number that follows the given one: the internal branch prefix and eight digits. Mid
// counts from 1, so starting at the prefix size plus 1 skips the prefix; a number ending in
// 00000041 gives 42 and then the prefix with 00000042. An empty number starts at 00000001.
QString Siguiente(const QString& numero)
{
    const qint64 n = numero.trimmed().isEmpty() ? 1 : Vb::Val(Vb::Mid(numero, SucursalInterna.size() + 1)) + 1;
    // The zero padding keeps text order equal to numeric order, which the ORDER BY NROCOMP DESC of
    // "AC" depends on to find the highest number.
    return SucursalInterna + Vb::Right(QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')), 8);
}

} // namespace

QString ClaveITTransitorio(const QString& pantalla)
{
    return QStringLiteral("Varios\\IT Transitorio ") + pantalla + QLatin1Char('\\') + CodigoEmpresa;
}

// True means the operation succeeded or had nothing to do, except that "BC" and "BL" give true
// only when a remembered movement was really removed. nroComp is an output of "AC" and an input of
// the other operations that use it. An unknown operation gives false.
bool MantieneITTransitorio(const QString& operacion, const QString& pantalla, double fecEmision, const QString& codMov,
                           QString& nroComp, const QString& letra, ClsItcabeza& cabeza, ClsItitems& item)
{
    auto& con = ConexionGestion;
    const bool mantiene = ParametrosEmpresa.MantieneITTransitorio == QLatin1String("S");
    if (operacion == QLatin1String("AC")) {
        // Runs before the setting is looked at, so a movement left from when the setting was on is
        // still removed after it has been switched off.
        const int removido = EliminaRecordado(pantalla);
        if (!mantiene) return removido == 1;
        // Only a failed removal (0) stops here. Nothing remembered (-1) and a good removal (1)
        // both go on to open a new movement.
        if (removido == 0) return false;
        Recordset rs;
        RutinasBaseDatos::AbrirRecordset(rs,
                                         QStringLiteral("SELECT NROCOMP FROM ITCABEZA WHERE FECEMISION=") + FechaSql(fecEmision)
                                             + QStringLiteral(" AND CODMOV=") + Comillas(codMov)
                                             + QStringLiteral(" AND NROCOMP LIKE ") + Comillas(SucursalInterna + Comodin)
                                             + QStringLiteral(" AND LETRA=") + Comillas(letra)
                                             + QStringLiteral(" ORDER BY NROCOMP DESC"),
                                         TipoCursorGestion, UbicacionCursorGestion, con);
        // Descending order puts the highest number of this day, code and letter in the first row;
        // with no rows the series starts at 1.
        QString numero = Siguiente(rs.Eof() ? QString() : rs.Texto(QStringLiteral("NROCOMP")));
        rs.Close();
        // The number is not reserved: another terminal may take it between the
        // read and the insert, so a taken key draws the next one.
        bool ok = false;
        for (int intento = 0; intento < kIntentos && !ok; ++intento) {
            if (AntesDeGrabarTransitorio) AntesDeGrabarTransitorio(numero);
            ClsItcabeza existe;
            existe.ConexionActiva(con);
            // A number already in use costs one of the five attempts and moves on to the next one
            // without trying the insert.
            if (existe.Existe(fecEmision, codMov, numero, letra, false)) {
                numero = Siguiente(numero);
                continue;
            }
            cabeza.ConexionActiva(con);
            cabeza.Limpiar();
            cabeza.FecEmision(fecEmision);
            cabeza.CodMov(codMov);
            cabeza.NROCOMP(numero);
            cabeza.LETRA(letra);
            cabeza.FECTRANS(fecEmision);
            ok = cabeza.Grabar(QStringLiteral("I"));
            if (!ok) {
                // A failed insert is worth another attempt only if the key exists now, meaning it
                // was taken after the check above. With the key still free the cause is something
                // else, and a new number would not help.
                if (!existe.Existe(fecEmision, codMov, numero, letra, false)) break;
                numero = Siguiente(numero);
            }
        }
        if (!ok) return false;
        // Assigned only after the header is stored, so a failed "AC" leaves the caller's number
        // unchanged.
        nroComp = numero;
        const QString clave = ClaveITTransitorio(pantalla);
        // Written once the header exists, in the date format Recordado reads back. These four
        // values are what lets a later run find and remove the movement.
        Registry::GrabaValor(clave, QStringLiteral("Fecha"), Vb::DesdeOle(fecEmision).toString(QStringLiteral("dd/MM/yyyy")));
        Registry::GrabaValor(clave, QStringLiteral("Codigo"), codMov);
        Registry::GrabaValor(clave, QStringLiteral("Numero"), numero);
        Registry::GrabaValor(clave, QStringLiteral("Letra"), letra);
        return true;
    }
    if (operacion == QLatin1String("AI")) {
        // A line without sign or units, or a company with the setting off, has nothing to hold in
        // stock, so it counts as done.
        if (item.SIGNO() == 0 || !mantiene || item.UNIDADES() == 0) return true;
        RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
        item.ConexionActiva(con);
        item.FecEmision(fecEmision);
        item.CodMov(codMov);
        item.NROCOMP(nroComp);
        item.LETRA(letra);
        item.FECTRANS(fecEmision);
        bool ok = item.Grabar(QStringLiteral("I"));
        // The row and its stock change stand or fall together: if the stock update fails, the
        // rollback also takes back the inserted row.
        if (ok) ok = RutinasPelvor::ActualizaStockItem(QStringLiteral("A"), item);
        RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
        return ok;
    }
    if (operacion == QLatin1String("BI")) {
        RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
        ClsItitems linea;
        linea.ConexionActiva(con);
        bool ok = true;
        // The stored row is read again rather than using item, so the stock returned is what was
        // saved even if the screen's line has changed since. A row that is not found, or has sign
        // 0, leaves ok true and nothing is changed.
        if (linea.Leer(fecEmision, codMov, nroComp, letra, item.Item(), false) && linea.SIGNO() != 0) {
            ok = RutinasPelvor::ActualizaStockItem(QStringLiteral("B"), linea);
            if (ok) ok = linea.Eliminar(fecEmision, codMov, nroComp, letra, item.Item());
        }
        RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
        return ok;
    }
    if (operacion == QLatin1String("BT")) {
        Movimiento m{fecEmision, codMov, nroComp, letra};
        return Elimina(m, pantalla);
    }
    if (operacion == QLatin1String("BC")) return EliminaRecordado(pantalla) == 1;
    if (operacion == QLatin1String("BL")) {
        // A screen with nothing remembered leaves this value as it was; if none of the three had a
        // movement it stays at -1 and the answer is false.
        int resultado = -1;
        for (const char* p : {"MS", "FC", "FM"}) {
            const int r = EliminaRecordado(QString::fromLatin1(p));
            if (r >= 0) resultado = r;
        }
        return resultado == 1;
    }
    if (operacion == QLatin1String("BZ")) {
        // No number, no header to delete. Otherwise the header row alone goes: lines, stock and
        // the registry key are not touched here.
        if (nroComp.trimmed().isEmpty()) return true;
        return RutinasBaseDatos::Ejecutar(SentenciaDeleteFrom + QStringLiteral(" ITCABEZA")
                                              + Condicion(fecEmision, codMov, nroComp, letra),
                                          con, QStringLiteral("Eliminando Cabeza de Item Transitoria"));
    }
    return false;
}

} // namespace RutinasZebrio
