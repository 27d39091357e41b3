/*
 * Checks, records and queries the serial numbers that move with voucher lines. GrabaHistoricoSerie
 * keeps two tables in step: NROSERIE with the present state of a number, and ITSERIE with one row
 * per movement. The voucher queries read ITSERIE back through the key built by
 * CondicionComprobante. Lists of numbers arrive as one string, which Series cuts into fields
 * before they are saved or printed. The SELECTs written here run on ConexionGestion, while the
 * history is saved on the connection carried by the voucher line.
 */
#include "rules/RutinasZebrioSeries.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesFechas.h"
#include "data/TablasTrabajo.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsArticulo.h"
#include "records/articles/ClsItitems.h"
#include "records/articles/ClsNroserie.h"

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

bool Abrir(Recordset& rs, const QString& sql)
{
    return RutinasBaseDatos::AbrirRecordset(rs, sql, TipoCursorGestion, UbicacionCursorGestion, ConexionGestion);
}

// The cast drops the time of day: 45000.75 is sent as day 45000.
QString FechaSql(double dia) { return RutinasBaseDatos::FechaSQL(static_cast<qint32>(dia)); }

// Starts at WHERE, so callers may append further AND conditions. The columns carry the table name
// because SeriesComprobanteSalidas uses the same text in a join. A blank item widens the condition
// from one line to the whole voucher.
QString CondicionComprobante(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                             const QString& item)
{
    QString c = QStringLiteral(" WHERE ITSERIE.FECEMISION=") + FechaSql(fecha) + QStringLiteral(" AND ITSERIE.CODMOV=")
        + Comillas(codMov) + QStringLiteral(" AND ITSERIE.NROCOMP=") + Comillas(nroComp)
        + QStringLiteral(" AND ITSERIE.LETRA=") + Comillas(letra);
    if (!item.trimmed().isEmpty()) c += QStringLiteral(" AND ITSERIE.ITEM=") + Comillas(item);
    return c;
}

// The statement must name its count CANTIDAD. A query that cannot be opened counts as 0, so the
// yes/no functions built on this then answer false.
double Cuenta(const QString& sql)
{
    Recordset rs;
    double n = 0;
    if (Abrir(rs, sql) && !rs.Eof()) n = rs.Numero(QStringLiteral("CANTIDAD"));
    rs.Close();
    return n;
}

// The non-blank 15-character fields of a serial list.
QStringList Series(const QString& lista)
{
    QStringList s;
    // mid() clips at the end of the list, so a last field shorter than 15 characters is still
    // taken: 40 characters give fields at 0, 15 and 30. Blank fields are dropped, so an index in
    // the result counts numbers, not fields.
    for (int i = 0; i < lista.size(); i += 15) {
        const QString campo = lista.mid(i, 15).trimmed();
        if (!campo.isEmpty()) s << campo;
    }
    return s;
}

} // namespace

// Compares each number already stored in NROSERIE with the dispatch, lot and location typed by the
// user. The first disagreement shows a box and ends the check; types other than F and M pass
// unchecked.
bool ControlaNroSerie(const QString& tipo, const QString& articulo, const QString& despacho, const QString& partida,
                      const QString& ubicacion, const MatrizTexto& series)
{
    const bool f = tipo == QLatin1String("F"), m = tipo == QLatin1String("M");
    if (!f && !m) return true;
    const QString titulo = QStringLiteral("Control de números de serie");
    for (int i = 0; i <= series.UBoundColumnas(); ++i) {
        for (int j = 0; j <= series.UBoundFilas(); ++j) {
            // For M the numbers are read from rows 0, 2, 4 and so on; the odd rows are passed
            // over.
            if (m && j % 2 != 0) continue;
            const QString serie = series(i, j).trimmed();
            if (serie.isEmpty()) continue;
            Recordset rs;
            Abrir(rs, QStringLiteral("SELECT DESPACHO,PARTIDA,UBICACION FROM NROSERIE") + QStringLiteral(" WHERE ARTICULO=")
                          + Comillas(articulo) + QStringLiteral(" AND NUMERO=") + Comillas(serie));
            // A number not stored yet has nothing to disagree with.
            if (rs.Eof()) {
                rs.Close();
                continue;
            }
            const QString guardados[] = {rs.Texto(QStringLiteral("DESPACHO")).trimmed(),
                                         rs.Texto(QStringLiteral("PARTIDA")).trimmed(),
                                         rs.Texto(QStringLiteral("UBICACION")).trimmed()};
            rs.Close();
            // The stored values, the typed values and the messages are paired by index, so the
            // three arrays must keep the same order.
            const QString dados[] = {despacho.trimmed(), partida.trimmed(), ubicacion.trimmed()};
            const char* textos[] = {"El despacho del número de serie ", "La partida del número de serie ",
                                    "La ubicacion del número de serie "};
            for (int k = 0; k < 3; ++k) {
                // A blank stored value agrees with anything, but a stored one must be matched
                // exactly: leaving the field blank against a stored lot is a mismatch.
                if (!guardados[k].isEmpty() && guardados[k] != dados[k]) {
                    Interfaz::MsgBox(QString::fromUtf8(textos[k]) + serie + QStringLiteral(" no coincide con el ingresado."),
                                     Interfaz::vbInformation, titulo);
                    return false;
                }
            }
        }
    }
    return true;
}

// For each number, first brings its NROSERIE record up to date and then adds its ITSERIE row. An
// exit of an unknown number, or an entry of a known one under a type other than F, leaves NROSERIE
// alone and adds just the history row. The first failure stops the loop and returns false; rows
// written before it are not undone here.
bool GrabaHistoricoSerie(const QString& tipo, const QString& series, const QString& vencimientos, const QString& itemPedido,
                         const QString& codigoTercero, const QString& nombreTercero, ClsArticulo& articulo,
                         ClsItitems& item, const QString& comprobanteFiscal)
{
    // Having nothing to record counts as success: a line with sign 0, an empty list, or an article
    // not marked S for serial numbers.
    if (item.SIGNO() == 0 || series.trimmed().isEmpty() || articulo.NROSERIE() != QLatin1String("S")) return true;
    ClsNroserie nro;
    // The record and the INSERT below use the same connection, so one transaction can cover both.
    nro.ConexionActiva(item.ConexionActiva());
    const bool entrada = item.ES() == QLatin1String("E");
    const bool f = tipo == QLatin1String("F");
    int posVto = 0;
    bool ok = true;
    for (const QString& serie : Series(series)) {
        if (!ok) break;
        if (nro.Leer(item.Articulo(), serie, false)) {
            if (!entrada) {
                nro.FECSALIDA(item.FecEmision());
                nro.COMSALIDA(item.NROCOMP());
                nro.COMSALIDAREAL(comprobanteFiscal);
                nro.Cliente(codigoTercero);
                nro.RAZSOCCLI(nombreTercero);
                ok = nro.Grabar(QStringLiteral("U"));
            } else if (f) {
                // A known number coming in again under F is made available: its exit data and its
                // order assignment are wiped, and it takes the deposit and location of this line.
                nro.FECSALIDA(0);
                nro.COMSALIDA(QString());
                nro.COMSALIDAREAL(QString());
                nro.Cliente(QString());
                nro.RAZSOCCLI(QString());
                nro.Deposito(item.REGISTRO());
                nro.Ubicacion(item.Ubicacion());
                nro.CLIASIG(QString());
                nro.PEDASIG(QString());
                nro.ITASIG(QString());
                ok = nro.Grabar(QStringLiteral("U"));
            }
        } else if (entrada) {
            // The same record object serves the whole loop, so what the previous number left in it
            // must go before the new fields are set.
            nro.Limpiar();
            nro.Articulo(item.Articulo());
            nro.Numero(serie);
            nro.FECENTRADA(item.FecEmision());
            nro.COMENTRADA(item.NROCOMP());
            nro.Proveedor(codigoTercero);
            nro.RAZSOCPROV(nombreTercero);
            nro.Deposito(item.REGISTRO());
            nro.Ubicacion(item.Ubicacion());
            nro.Despacho(item.Despacho());
            nro.Partida(item.Partida());
            // The due date is found by position: the third number reads characters 20 to 29 of the
            // list.
            nro.FECHAVTO(RutinasGenerales::FechaDeMascara(vencimientos.mid(posVto, 10), QStringLiteral("D")));
            ok = nro.Grabar(QStringLiteral("I"));
        }
        if (ok) {
            const QString sql = QStringLiteral(" INSERT INTO ITSERIE ") + QStringLiteral("(FECEMISION,CODMOV,NROCOMP,LETRA,")
                + QStringLiteral("ITEM,NROSERIE,ARTICULO,ITEMPED") + QStringLiteral(") VALUES (")
                + RutinasBaseDatos::FechaONulo(static_cast<qint32>(item.FecEmision())) + QLatin1Char(',')
                + Comillas(item.CodMov()) + QLatin1Char(',') + Comillas(item.NROCOMP()) + QLatin1Char(',')
                + Comillas(item.LETRA()) + QLatin1Char(',') + Comillas(item.Item()) + QLatin1Char(',') + Comillas(serie)
                + QLatin1Char(',') + Comillas(item.Articulo()) + QLatin1Char(',') + Comillas(itemPedido) + QLatin1Char(')');
            ok = RutinasBaseDatos::Ejecutar(sql, item.ConexionActiva(), QStringLiteral("Grabando Historico Serie"));
        }
        // Advances for known and leaving numbers too, so that the offset stays at 10 times the
        // numbers already handled.
        posVto += 10;
    }
    return ok;
}

bool ComprobanteTieneSeries(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                            const QString& item)
{
    return Cuenta(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ITSERIE")
                  + CondicionComprobante(fecha, codMov, nroComp, letra, item))
        > 0;
}

// The threshold is 1 because the movement that brought the number in has its own row: one row
// answers false, two answer true.
bool SerieConMovimientos(const QString& articulo, const QString& serie)
{
    return Cuenta(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ITSERIE") + QStringLiteral(" WHERE ARTICULO=")
                  + Comillas(articulo) + QStringLiteral(" AND NROSERIE=") + Comillas(serie))
        > 1;
}

// Takes the numbers of the voucher one by one and counts their movements with a later date,
// stopping at the first hit. The comparison is strict, so other movements on the voucher's own day
// do not count.
bool SeriesMovidasDespues(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                          const QString& item)
{
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT ARTICULO,NROSERIE FROM ITSERIE") + CondicionComprobante(fecha, codMov, nroComp, letra, item));
    bool movida = false;
    for (; !movida && !rs.Eof(); rs.MoveNext())
        movida = Cuenta(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ITSERIE") + QStringLiteral(" WHERE ITSERIE.ARTICULO=")
                        + Comillas(rs.Texto(QStringLiteral("ARTICULO"))) + QStringLiteral(" AND ITSERIE.NROSERIE=")
                        + Comillas(rs.Texto(QStringLiteral("NROSERIE"))) + QStringLiteral(" AND ITSERIE.FECEMISION>")
                        + FechaSql(fecha))
            > 0;
    rs.Close();
    return movida;
}

// Joins on article and number together, since the number alone does not identify a record. Either
// an exit date or a non-null assigned customer is enough for true.
bool SeriesComprobanteSalidas(double fecha, const QString& codMov, const QString& nroComp, const QString& letra,
                              const QString& item)
{
    return Cuenta(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ITSERIE,NROSERIE")
                  + CondicionComprobante(fecha, codMov, nroComp, letra, item)
                  + QStringLiteral(" AND NROSERIE.ARTICULO=ITSERIE.ARTICULO AND NROSERIE.NUMERO=ITSERIE.NROSERIE"
                                   " AND (NROSERIE.FECSALIDA IS NOT NULL OR NROSERIE.CLIASIG IS NOT NULL)"))
        > 0;
}

// Walks the whole recordset, which must bring FECSALIDA and FECANULACION. With 10 numbers, 4 out
// and 1 cancelled, it reports 5 available; a closed or empty recordset gives an empty text.
QString ResumenNrosSerie(Recordset& rs)
{
    if (!rs.IsOpen()) return QString();
    // Must be read before MoveFirst. It counts from zero: position 3 is restored below as the
    // first row plus three steps.
    const int posicion = rs.AbsolutePosition();
    int total = 0, salidos = 0, anulados = 0;
    if (rs.MoveFirst()) {
        for (; !rs.Eof(); rs.MoveNext()) {
            ++total;
            if (!rs.IsNull(QStringLiteral("FECSALIDA"))) ++salidos;
            if (!rs.IsNull(QStringLiteral("FECANULACION"))) ++anulados;
        }
    }
    // back to the caller's row
    if (posicion >= 0 && rs.MoveFirst())
        for (int i = 0; i < posicion; ++i) rs.MoveNext();
    if (total == 0) return QString();
    return QStringLiteral(" Total Números de Serie=%1,  Salidos=%2,  Anulados=%3,  Disponibles=%4")
        .arg(total)
        .arg(salidos)
        .arg(anulados)
        .arg(total - salidos - anulados);
}

// Leaves its result in the shared RutinasPelvor::TablaNumeros, from slot 0 and in number order, so
// the caller must use it before another routine refills that table. Numbers that already have an
// exit date are left out.
void CargaSeriesAsignadas(const QString& cliente, const QString& pedido, const QString& item)
{
    RutinasPelvor::InicializaTablasGlobales();
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT NUMERO FROM NROSERIE") + QStringLiteral(" WHERE CLIASIG = ") + Comillas(cliente)
                  + QStringLiteral(" AND PEDASIG = ") + Comillas(pedido) + QStringLiteral(" AND ITASIG = ") + Comillas(item)
                  + QStringLiteral(" AND FECSALIDA IS NULL") + QStringLiteral(" ORDER BY NUMERO"));
    auto& tabla = RutinasPelvor::TablaNumeros;
    // The table has a fixed size; rows beyond it are not loaded.
    for (size_t i = 0; !rs.Eof() && i < tabla.size(); rs.MoveNext(), ++i)
        tabla[i] = rs.Texto(QStringLiteral("NUMERO")).trimmed();
    rs.Close();
}

bool EliminaAsignacionSeries(const QString& cliente, const QString& pedido, const QString& item)
{
    // Without a customer and an order the UPDATE would select by blank values instead of by a real
    // assignment, so nothing is done.
    if (cliente.trimmed().isEmpty() || pedido.trimmed().isEmpty()) return true;
    QString sql = QStringLiteral("UPDATE NROSERIE SET CLIASIG=") + Comillas(QString()) + QStringLiteral(",PEDASIG=")
        + Comillas(QString()) + QStringLiteral(",ITASIG=") + Comillas(QString()) + QStringLiteral(" WHERE CLIASIG = ")
        + Comillas(cliente) + QStringLiteral(" AND PEDASIG = ") + Comillas(pedido);
    // An empty item releases the numbers of the whole order.
    if (!item.isEmpty()) sql += QStringLiteral(" AND ITASIG = ") + Comillas(item);
    return RutinasBaseDatos::Ejecutar(sql, ConexionGestion, QStringLiteral("Eliminando Asignacion Numeros de Serie"));
}

// Spreads the numbers over the description lines from primera on, then puts the stored remark of
// the first number in its own line. The vector is never enlarged: numbers that find no room are
// left out.
void ObservacionNroSerie(const QString& series, std::vector<QString>& lineas, int primera, int lineaObservacion,
                         const QString& articulo)
{
    if (ParametrosEmpresa.UsaNumerosSerie != QLatin1String("S") || series.trimmed().isEmpty()) return;
    size_t actual = size_t(std::max(primera, 0));
    for (const QString& serie : Series(series)) {
        if (actual >= lineas.size()) break;
        // The blank added after each number is not counted: 49 characters plus a number of 15 make
        // 64 and still fit, while 50 plus 15 move to the next line.
        if (lineas[actual].size() + serie.size() > 64) {
            ++actual;
            if (actual >= lineas.size()) break;
        }
        lineas[actual] += serie + QLatin1Char(' ');
    }
    // Taken from the first field of the raw list, so a blank first field means no remark even if
    // later fields hold numbers. A lineaObservacion of 0 also means no remark.
    const QString primeraSerie = series.left(15).trimmed();
    if (primeraSerie.isEmpty() || lineaObservacion == 0 || articulo.trimmed().isEmpty()) return;
    Recordset rs;
    Abrir(rs, QStringLiteral("SELECT OBSER FROM NROSERIE") + QStringLiteral(" WHERE ARTICULO=") + Comillas(articulo)
                  + QStringLiteral(" AND NUMERO=") + Comillas(primeraSerie));
    // The remark replaces the line's text, including any numbers written there above.
    if (!rs.Eof() && lineaObservacion > 0 && size_t(lineaObservacion) < lineas.size())
        lineas[size_t(lineaObservacion)] = rs.Texto(QStringLiteral("OBSER")).trimmed();
    rs.Close();
}

} // namespace RutinasZebrio
