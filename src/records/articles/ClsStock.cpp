#include "records/articles/ClsStock.h"

#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsItitems.h"

using namespace Registros;

namespace {

bool ConTalles(const clsConexion& c) { return c.Talle(); }

Definicion CreaDefinicion()
{
    using S = ClsStock;
    Definicion d(QStringLiteral("STOCKS"), QStringLiteral("Stocks"), RIVI_DEFCOLUMNAS(CLSSTOCK_COLUMNAS));
    d.clave = {S::cARTICULO, S::cDEPOSITO, S::cDESPACHO, S::cPARTIDA, S::cUBICACION};
    for (int c : {S::cDESPACHO, S::cPARTIDA, S::cUBICACION}) d.Columna(c).banderas |= ClaveNula;
    for (int i = S::cTALLE00; i <= S::cTALLE14; ++i) {
        d.Columna(i).condicion = ConTalles;
        d.Columna(i).banderas |= LeeConCondicion;
    }
    d.columnaAutonumerica = S::cIDSTOCK;
    return d.Preparar();
}

const QString kTitulo = QStringLiteral("Leyendo Stocks");
const QString kActualizando = QStringLiteral("Actualizando Stocks");

} // namespace

const Definicion& ClsStock::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsStock::ClsStock() : RegistroEntidad(Definicion()) {}

double ClsStock::Talle(int Index) const { return Index >= 0 && Index <= 14 ? LeeDoble(cTALLE00 + Index) : 0.0; }

void ClsStock::Talle(int Index, double vData)
{
    if (Index >= 0 && Index <= 14) PoneDoble(cTALLE00 + Index, vData);
}

QString ClsStock::Condicion(const QString& a, const QString& d, const QString& u, const QString& de,
                            const QString& p) const
{
    // the key's own order: article, deposit, dispatch, lot, location
    return CondicionClave(ResolverClaves({a, d, de, p, u}));
}

bool ClsStock::Leer(const QString& IDArticulo, const QString& IDDeposito, const QString& IDUbicacion,
                    const QString& IDDespacho, const QString& IDPartida, bool MensajeInexistente,
                    const QString& poClausula)
{
    const QString sentencia = !Vb::Trim(poClausula).isEmpty()
                                  ? poClausula
                                  : QStringLiteral("SELECT * FROM STOCKS") +
                                        Condicion(IDArticulo, IDDeposito, IDUbicacion, IDDespacho, IDPartida);
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, QStringLiteral("Leyendo Stock"));
    if (hay) LeerDeRecordset(rs);
    else if (MensajeInexistente) Interfaz::MsgBox(QStringLiteral("Stock Inexistente."), Interfaz::vbExclamation, kTitulo);
    CerrarLectura(rs);
    return hay;
}

bool ClsStock::Existe(const QString& IDArticulo, const QString& IDDeposito, const QString& IDUbicacion,
                      const QString& IDDespacho, const QString& IDPartida, bool MensajeExistente)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT IDSTOCK FROM STOCKS") +
                                      Condicion(IDArticulo, IDDeposito, IDUbicacion, IDDespacho, IDPartida),
                                  rs, kTitulo);
    if (hay) {
        IDSTOCK(qint32(rs.Numero(QStringLiteral("IDSTOCK"))));
        if (MensajeExistente) Interfaz::MsgBox(QStringLiteral("Stock Existente."), Interfaz::vbExclamation, kTitulo);
    }
    CerrarLectura(rs);
    return hay;
}

bool ClsStock::ActualizarStock(const QString& Opcion, ClsItitems& TBi, int DecimalesBultos, int DecimalesUnidades)
{
    int s = TBi.Propiedad(QStringLiteral("SIGNO")).toInt();
    if (Opcion != QLatin1String("A")) s = -s;
    if (s == 0) return true;
    const auto texto = [&](const char* n) { return Vb::Trim(TBi.Propiedad(QLatin1String(n)).toString()); };
    const QString articulo = texto("ARTICULO"), deposito = texto("REGISTRO"), despacho = texto("DESPACHO"),
                  partida = texto("PARTIDA"), ubicacion = texto("UBICACION");
    // an item without deposit would never find its row and add a new one each time
    if (deposito.isEmpty() && Vb::Trim(Deposito()).isEmpty()) {
        Rechazo(kActualizando, QStringLiteral("El item ") + TBi.Item() + QStringLiteral(" del artículo ") + articulo +
                                   QStringLiteral(" no tiene depósito: no se actualiza el stock."));
        return false;
    }
    const auto con = ConexionActiva();
    const bool talles = con && con->Talle();
    const double unidades = s * TBi.UNIDADES(), piezas = s * TBi.PIEZAS();
    const QString decU = QString::number(DecimalesUnidades), decB = QString::number(DecimalesBultos);

    // STOCKS has no defaults: a quantity still NULL adds onto 0 (a comma-free
    // form, since the engine's ROUND rewrite takes the first comma as its own)
    const auto suma = [](const QString& columna, double cantidad, const QString& decimales) {
        return columna + QStringLiteral("=ROUND(CASE WHEN ") + columna + QStringLiteral(" IS NULL THEN 0 ELSE ") +
               columna + QStringLiteral(" END + ") + TextoNumero(cantidad) + QLatin1Char(',') + decimales +
               QLatin1Char(')');
    };
    QString sumas = suma(QStringLiteral("UNIDADES"), unidades, decU) + QLatin1Char(',') +
                    suma(QStringLiteral("BULTOS"), piezas, decB);
    if (talles)
        for (int i = 0; i <= 14; ++i)
            sumas += QLatin1Char(',') + suma(QStringLiteral("TALLE%1").arg(i, 2, 10, QLatin1Char('0')),
                                             s * TBi.CANTALLE(i), decU);
    const QString cambio = QStringLiteral(" UPDATE STOCKS SET ") + sumas;
    const QString condicion = Condicion(articulo, deposito, ubicacion, despacho, partida);
    // The row found keeps its key in the object. Where the update can return
    // it, the row of the key is updated in place and gives its key back in
    // one statement (the common case); elsewhere it is looked up first.
    const bool devuelve = con && con->State() == 1 && con->Motor().DevuelveFilas();
    const auto actualiza = [&]() -> int {   // 1 updated, 0 no row, -1 failed
        if (devuelve) {
            Recordset rs;
            const int hay = AbrirLecturaDeEscritura(cambio + condicion + QStringLiteral(" RETURNING IDSTOCK"), rs,
                                                    kActualizando, kActualizando);
            if (hay == 1) IDSTOCK(qint32(rs.Numero(QStringLiteral("IDSTOCK"))));
            if (hay >= 0) CerrarLectura(rs);
            return hay;
        }
        if (!Existe(articulo, deposito, ubicacion, despacho, partida, false)) return 0;
        return EjecutarEscritura(cambio + QStringLiteral(" WHERE IDSTOCK=") + QString::number(IDSTOCK()),
                                 kActualizando)
                   ? 1
                   : -1;
    };
    const int hecho = actualiza();
    if (hecho != 0) return hecho > 0;

    QString columnas = QStringLiteral("ARTICULO,DEPOSITO,DESPACHO,PARTIDA,UBICACION,UNIDADES,BULTOS");
    QString valores = Comillas(articulo.isEmpty() ? Articulo() : articulo) + QLatin1Char(',') +
                      Comillas(deposito.isEmpty() ? Deposito() : deposito) + QLatin1Char(',') +
                      Comillas(despacho.isEmpty() ? Despacho() : despacho) + QLatin1Char(',') +
                      Comillas(partida.isEmpty() ? Partida() : partida) + QLatin1Char(',') +
                      Comillas(ubicacion.isEmpty() ? Ubicacion() : ubicacion) + QLatin1Char(',') +
                      TextoNumero(unidades) + QLatin1Char(',') + TextoNumero(piezas);
    if (talles)
        for (int i = 0; i <= 14; ++i) {
            columnas += QStringLiteral(",TALLE%1").arg(i, 2, 10, QLatin1Char('0'));
            valores += QLatin1Char(',') + TextoNumero(s * TBi.CANTALLE(i));
        }
    QString cabeza = QStringLiteral("INSERT INTO STOCKS (");
    if (con) {
        columnas = con->AutonumericoInsert(QStringLiteral("IDSTOCK")) + columnas;
        valores = con->AutonumericoValue(QStringLiteral("STOCKS"), QStringLiteral("IDSTOCK")) + valores;
    }
    // Another terminal may insert the same key between the look-up and the
    // insert: the unique key then turns this insert into nothing, and the
    // item goes to that row as an update; or, where the engine can, the
    // conflict adds the item to the row found in the same statement.
    const MotorBase::AnteRepetida repetida =
        con && con->State() == 1 ? con->Motor().AnteClaveRepetida(sumas) : MotorBase::AnteRepetida{};
    const QString& cola = repetida.cola;
    qint64 filas = -1;
    if (!EjecutarEscritura(cabeza + columnas + QStringLiteral(") VALUES (") + valores + QLatin1Char(')') + cola,
                           kActualizando, &filas))
        return false;
    const bool ignoraDuplicado = !cola.isEmpty() && !repetida.actualiza;
    if (filas != 0 || !ignoraDuplicado) return true;
    const int otraVez = actualiza();
    IDSTOCK(0);
    if (otraVez != 0) return otraVez > 0;
    // A row of the same key with '' in place of NULL parts blocks the insert
    // and is not found by the key: told, not passed off as done.
    Rechazo(kActualizando, QStringLiteral("No se pudo actualizar el stock del artículo ") + articulo +
                               QStringLiteral(" en el depósito ") + deposito + QLatin1Char('.'));
    return false;
}
