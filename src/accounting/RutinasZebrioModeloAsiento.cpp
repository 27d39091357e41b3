/*
 * Turns the lines of an entry model into rows of an accounting entry. ArmadorAsiento works on the
 * caller's table: Aplica runs once per pass, takes each line's account, amount and side from the
 * pass data, builds a 37-character key (account, cost centre and business area of 12 each, then
 * the side) and hands it to Escribe, which adds to a matching row or opens a new one. Row count
 * and largest sales line carry over between passes. Termina comes last, since it moves negative
 * amounts to the other side and then sorts and adjusts the rounding of the whole table.
 */
#include "accounting/RutinasZebrioModeloAsiento.h"

#include "accounting/RutinasZebrioAsientos.h"
#include "accounting/RutinasZebrioImputaciones.h"
#include "codes/RutinasPelvorContable.h"
#include "codes/RutinasPelvorValidadores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "rules/RutinasZebrioTasas.h"

#include <cmath>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasGenerales::Redondea2;
using RutinasGenerales::RedondeaMonedaLocal;
using RutinasGenerales::ValorNumerico;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// The position in this string, counted from 1, is the index in the amount arrays: "1" gives 1, "A"
// gives 10, "C" gives 12, "a" gives 36 and the last one, "v", gives 57, inside the 101 places of
// ImportesPase. Inserting or reordering characters would shift the amount that existing model
// lines pick up.
const QString kCodigos = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv");

// Exactly 12 characters, cut or padded. The key is taken apart by position, so one short part
// would shift all that follow.
QString Doce(const QString& s) { return s.left(12).leftJustified(12, QLatin1Char(' ')); }

bool Instalacion(const char* codigo) { return ParametrosEmpresa.CodigoInstalacion == QLatin1String(codigo); }

// Placeholders in the first 12 positions, then the voucher code in the whole key.
QString Completa(QString clave, const PaseModelo& p)
{
    int bang = 0;
    for (int i = 0; i < 12 && i < clave.size(); ++i) {
        const QChar ch = clave.at(i);
        const QString* fuente = ch == QLatin1Char('?') ? &p.fuenteInterrogacion
            : ch == QLatin1Char('$')                   ? &p.fuentePesos
            : ch == QLatin1Char('#')                   ? &p.fuenteNumeral
            : ch == QLatin1Char('%')                   ? &p.fuentePorcentaje
                                                       : nullptr;
        if (fuente) {
            // A source too short to reach this position leaves the mark in the key as it is.
            if (i < fuente->size()) clave[i] = fuente->at(i);
        } else if (ch == QLatin1Char('!')) {
            if (bang < p.nroInterno.size()) clave[i] = p.nroInterno.at(bang);
            ++bang;
        }
    }
    // The double mark is replaced before the single one, or its first half would be taken for a
    // single. With code "FA", the first "&&" becomes "FA" and then the first "&" left becomes "A".
    // Unlike the loop above, this search covers the whole key, not just the account.
    const QString codigo = p.codigo.left(2).leftJustified(2, QLatin1Char(' '));
    const int dobles = clave.indexOf(QLatin1String("&&"));
    if (dobles >= 0) clave.replace(dobles, 2, codigo);
    const int simple = clave.indexOf(QLatin1Char('&'));
    if (simple >= 0) clave.replace(simple, 1, codigo.right(1));
    // the code is 2 characters: the key keeps its 37
    return clave.left(37).leftJustified(37, QLatin1Char(' '));
}

} // namespace

// Each part is brought to 12 characters here, so Aplica can join the parts of a slot without
// padding them again.
Ranura::Ranura(const QString& c, const QString& cc, const QString& an) : cuenta(Doce(c)), ccosto(Doce(cc)), anegoc(Doce(an)) {}

int IndiceImporte(const QString& codigo)
{
    if (codigo.trimmed().isEmpty()) return 1;
    // indexOf gives -1 for a character not in the list, which the added 1 turns into index 0.
    return int(kCodigos.indexOf(codigo.left(1))) + 1;
}

QStringList LineasModelo(const QString& modelo, const QString& sucursal)
{
    QStringList lineas;
    Recordset rs;
    RutinasPelvor::LeerListaSI561(modelo, sucursal, rs);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        lineas << rs.Texto(QStringLiteral("FUNCION")).leftJustified(100, QLatin1Char(' '));
    // A list that did not open skips the loop and yields no lines, and Aplica then writes nothing.
    rs.Close();
    return lineas;
}

// The table is held by reference, so it must outlive the builder. ultima_ starts at 0 and is never
// reset: one builder serves one entry.
ArmadorAsiento::ArmadorAsiento(TablaTexto& tabla) : tabla_(tabla) { tabla_.Redim(900, 14); }

void ArmadorAsiento::Escribe(const QString& clave, double ml, double me)
{
    // Rows are compared by what they store in columns 0, 2, 4 and 6, joined in the order of the
    // key. Row 0 is never used for a line.
    for (int f = 1; f <= ultima_; ++f) {
        const QString fila = tabla_(f, 0) + tabla_(f, 2) + tabla_(f, 4) + tabla_(f, 6);
        if (fila == clave) {
            tabla_(f, 7) = TextoImporte(ml + ValorNumerico(tabla_(f, 7)));
            tabla_(f, 8) = TextoImporte(me + ValorNumerico(tabla_(f, 8)));
            return;
        }
    }
    // past the 900 rows of an entry table the table grows: no line is lost
    if (ultima_ >= tabla_.UBoundFilas()) {
        // The larger copy adds 100 rows and keeps the width. The old cells are copied by index
        // because the new table starts on its own.
        TablaTexto mayor(tabla_.UBoundFilas() + 100, tabla_.UBoundColumnas());
        for (int r = 0; r <= tabla_.UBoundFilas(); ++r)
            for (int c = 0; c <= tabla_.UBoundColumnas(); ++c) mayor(r, c) = tabla_(r, c);
        tabla_ = std::move(mayor);
    }
    const int f = ++ultima_;
    tabla_(f, 0) = clave.left(12);
    // Cost centre and business area start as 12 blanks, not empty, so that the joined columns keep
    // the 37 positions that the search above compares. They receive the key's values only if the
    // account asks for them with "S".
    tabla_(f, 2) = QString(12, QLatin1Char(' '));
    tabla_(f, 4) = QString(12, QLatin1Char(' '));
    QString cuenta = clave.left(12).trimmed(), genCC, genAN;
    tabla_(f, 1) = RutinasPelvor::ValidaCuentaContable(cuenta, genCC, genAN);
    if (tabla_(f, 1) == QLatin1String("INEXISTENTE")) tabla_(f, 10) = QStringLiteral("CI");
    if (genCC == QLatin1String("S")) {
        tabla_(f, 2) = clave.mid(12, 12);
        QString codigo = tabla_(f, 2).trimmed(), nombre;
        RutinasPelvor::ValidaCentroCosto(codigo, nombre, false);
        // Encontrado is a global flag set by the validation just made, so it has to be read before
        // the next lookup. Column 10 marks an account that does not exist, column 11 a cost centre
        // or business area that was not found.
        if (!RutinasGenerales::Encontrado) tabla_(f, 11) = QStringLiteral("CI");
        else tabla_(f, 3) = nombre;
    }
    if (genAN == QLatin1String("S")) {
        tabla_(f, 4) = clave.mid(24, 12);
        QString codigo = tabla_(f, 4).trimmed(), nombre;
        RutinasPelvor::ValidaAreaNegocio(codigo, nombre, false);
        if (!RutinasGenerales::Encontrado) tabla_(f, 11) = QStringLiteral("CI");
        else tabla_(f, 5) = nombre;
    }
    tabla_(f, 6) = clave.mid(36, 1);
    tabla_(f, 7) = TextoImporte(ml);
    tabla_(f, 8) = TextoImporte(me);
}

// A model line is read by position: account in characters 0 to 11, side at 15 and amount code at
// 16 and 17. For each line the account is resolved first, then the amount, then the side, and only
// then are the marks in the key filled in.
void ArmadorAsiento::Aplica(const QStringList& lineas, const PaseModelo& p)
{
    const bool local = p.moneda == QLatin1String("L");
    const auto& r = local ? p.ranuras.ml : p.ranuras.me;
    for (const QString& funcion : lineas) {
        QString cuenta = funcion.left(12).leftJustified(12, QLatin1Char(' '));
        QString lado = funcion.mid(15, 1);
        const QString codigoImporte = funcion.mid(16, 2).trimmed();
        QString ccosto(12, QLatin1Char(' ')), anegoc(12, QLatin1Char(' '));
        bool ventas = false;
        // The symbol tests run in sequence, not as alternatives. A counterpart slot whose account
        // starts with "*", "@" or "&" is therefore resolved again by the tests below, so their
        // order matters.
        if (cuenta.startsWith(QLatin1Char('/'))) {
            const Ranura& s = r[RanurasPase::Contra];
            cuenta = s.cuenta;
            ccosto = s.ccosto;
            anegoc = s.anegoc;
        }
        // Here a line without a cost centre borrows that of the sales slot. The symbols that
        // follow replace it with their own slot's value.
        if (Instalacion("HOBI") && ccosto.trimmed().isEmpty()) ccosto = r[RanurasPase::Ventas].ccosto;
        if (cuenta.startsWith(QLatin1Char('*'))) {
            const Ranura& s = r[RanurasPase::Compras];
            cuenta = s.cuenta, ccosto = s.ccosto, anegoc = s.anegoc;
        }
        if (cuenta.startsWith(QLatin1Char('@'))) {
            const Ranura& s = r[RanurasPase::Ventas];
            cuenta = s.cuenta, ccosto = s.ccosto, anegoc = s.anegoc;
            ventas = true;
        }
        if (cuenta.startsWith(QLatin1Char('&'))) {
            const Ranura& s = r[RanurasPase::Costo];
            cuenta = s.cuenta, ccosto = s.ccosto, anegoc = s.anegoc;
        }
        if (Instalacion("YELF") && cuenta.startsWith(QLatin1Char('^'))) {
            cuenta = Doce(p.ranuras.cuentaCondicion);
            ccosto = QString(12, QLatin1Char(' '));
            anegoc = QString(12, QLatin1Char(' '));
        }
        double ml = 0, me = 0;
        // One character or none is an index into the pass amounts. An unknown code reads place 0,
        // which is zero unless the caller fills it. Two characters name a price list and need an
        // article; without one both amounts stay 0 and the line is dropped below.
        if (codigoImporte.size() <= 1) {
            const int i = IndiceImporte(codigoImporte);
            ml = p.ml[size_t(i)];
            me = p.me[size_t(i)];
        } else if (!p.articulo.isEmpty()) {
            Recordset rs;
            if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT PRECIO FROM LISTAS WHERE ARTICULO=")
                                                         + Comillas(p.articulo) + QStringLiteral(" AND CLIENTE='0' AND LISTA=")
                                                         + Comillas(codigoImporte),
                                                 TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
                const double importe = rs.Numero(QStringLiteral("PRECIO")) * p.unidades;
                QString descripcion, moneda, incluidos, fila;
                RutinasPelvor::ValidaListaPrecios(codigoImporte, descripcion, moneda, incluidos, false, fila);
                // The list's currency decides which amount is the base. With price 100, 3 units
                // and rate 50, a list in "E" gives 300 foreign and 15000 local; any other gives
                // 300 local and 6 foreign, before rounding. A zero rate gives 0 foreign instead of
                // dividing.
                if (moneda != QLatin1String("E")) {
                    me = p.cotizacion != 0 ? Redondea2(importe / p.cotizacion) : 0;
                    ml = RedondeaMonedaLocal(importe);
                } else {
                    me = Redondea2(importe);
                    ml = RedondeaMonedaLocal(importe * p.cotizacion);
                }
            }
            rs.Close();
        }
        // A reversing pass turns "D" into "H" and anything else, a blank side included, into "D".
        if (p.signo == -1) lado = lado == QLatin1String("D") ? QStringLiteral("H") : QStringLiteral("D");
        if (ml == 0 && me == 0) continue;
        lado = lado.leftJustified(1, QLatin1Char(' '));
        // The line's own amounts only decide whether this point is reached. What gets written are
        // the amounts stored per jurisdiction, one call to Escribe for each row that is not zero
        // in both currencies.
        if (p.dividePercepciones && codigoImporte == QLatin1String("C")) {
            Recordset rs;
            if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT JURISDICCION,IMPORTEML,IMPORTEME FROM CTACLIPERCEP WHERE CLIENTE = ")
                                                         + Comillas(p.cliente) + QStringLiteral(" AND NROINTERNO = ")
                                                         + Comillas(p.nroInterno) + QStringLiteral(" AND CODIGO = ")
                                                         + Comillas(p.codigo) + QStringLiteral(" ORDER BY JURISDICCION"),
                                                 TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)) {
                for (; !rs.Eof(); rs.MoveNext()) {
                    const double pml = rs.Numero(QStringLiteral("IMPORTEML")), pme = rs.Numero(QStringLiteral("IMPORTEME"));
                    if (pml == 0 && pme == 0) continue;
                    // Each jurisdiction starts again from the line's account and changes it only
                    // if its table row names another. Cost centre, business area and side stay
                    // those of the line.
                    QString cuentaJ = cuenta;
                    Recordset rj;
                    if (RutinasBaseDatos::AbrirRecordset(rj, QStringLiteral("SELECT ALFA05 FROM TABLAS WHERE CLAVE=")
                                                                 + Comillas(QStringLiteral("SI031") + rs.Texto(QStringLiteral("JURISDICCION"))),
                                                         TipoCursorGestion, UbicacionCursorGestion, ConexionGestion)
                        && !rj.Texto(QStringLiteral("ALFA05")).trimmed().isEmpty())
                        cuentaJ = Doce(rj.Texto(QStringLiteral("ALFA05")).trimmed());
                    rj.Close();
                    Escribe(Completa(cuentaJ + ccosto + anegoc + lado, p), pml, pme);
                }
            }
            rs.Close();
            continue;
        }
        // The marks are filled after the slots are resolved, so accounts that come from a slot may
        // carry marks too.
        const QString clave = Completa(cuenta + ccosto + anegoc + lado, p);
        // Keeps the key of the sales line with the largest local amount, sign ignored; on a tie
        // the later line wins. The key holds the side as written here, so it may no longer match
        // its row once Termina has switched sides.
        if (ventas && std::fabs(ml) >= mayorVentas_) {
            mayorVentas_ = std::fabs(ml);
            claveVentas_ = clave;
        }
        if (ventas) huboVentas_ = true;
        Escribe(clave, ml, me);
    }
}

void ArmadorAsiento::Termina()
{
    for (int f = 1; f <= ultima_; ++f) {
        const double ml = ValorNumerico(tabla_(f, 7)), me = ValorNumerico(tabla_(f, 8));
        const QString lado = tabla_(f, 6);
        const QString otro = lado == QLatin1String("D") ? QStringLiteral("H") : QStringLiteral("D");
        // The local amount decides the sign, and the foreign one only when local is 0. "D" with
        // -100 and -2 becomes "H" with 100 and 2; "D" with 0 and -5 becomes "H" with 5. With -100
        // and 3 both signs still change, giving 100 and -3. Rows whose side is neither "D" nor "H"
        // keep their signs.
        if (ml == 0 && me != 0) {
            if (me < 0 && (lado == QLatin1String("D") || lado == QLatin1String("H"))) {
                tabla_(f, 6) = otro;
                tabla_(f, 8) = TextoImporte(-me);
            }
        } else if (ml < 0 && (lado == QLatin1String("D") || lado == QLatin1String("H"))) {
            tabla_(f, 6) = otro;
            tabla_(f, 7) = TextoImporte(-ml);
            tabla_(f, 8) = TextoImporte(-me);
        }
    }
    // Sorting and rounding come after the loop because both must see the final sides and amounts.
    OrdenaRenglonesAsiento(tabla_);
    AjustaRedondeoAsiento(tabla_);
}

} // namespace RutinasZebrio
