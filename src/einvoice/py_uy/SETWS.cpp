/*
 * Turns a voucher into what a SIFEN request needs: a document type, a control code and a row in
 * SIFENWSFE. The type functions rest on the two-letter kind that ClaseComprobante looks up, and
 * CodigoControl closes the body from CuerpoCDC with a check digit. A request starts by getting its
 * row from BuscaRegistroSIFEN or NuevoRegistroSIFEN, since the row's ID goes into the request
 * identifier, and GrabarRegistroSIFEN later stores the outcome. ParametrosEmpresa supplies the
 * taxpayer number, branch length and mode, so it must be loaded before these calls.
 */
#include "einvoice/py_uy/SETWS.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/ClsSIFENWSFE.h"

#include <QDate>
#include <openssl/rand.h>

namespace SETWS {

namespace CI = ConstantesInicio;
using Types::ParametrosEmpresa;

namespace {

QString Comillas(const QString& s) { return RutinasBaseDatos::Comillas(s); }

} // namespace

// ---------------------------------------------------------------- types

QString ClaseComprobante(const QString& Codigo)
{
    return Vb::Trim(Vb::Mid(RutinasQuimel::LeerTablas(QStringLiteral("SI121") + Codigo), 16, 2));
}

void TipoDESIFEN(const QString& Codigo, const QString& Letra, const QString& FiscalAplicado, QString& Tipo,
                 QString& Descripcion, QString& Clase)
{
    Clase = ClaseComprobante(Codigo);
    Tipo.clear();
    Descripcion.clear();
    // Letters E and Z leave the self-invoice, credit note and debit note without a type, while FC
    // stays type 1 and the remission kinds type 7 whatever the letter. An NC with letter E
    // therefore returns Clase "NC" and an empty Tipo.
    const bool exportacion = Letra == QLatin1String("E") || Letra == QLatin1String("Z");
    if (FiscalAplicado.isEmpty()) {
        if (Clase == QLatin1String("FC")) {
            Tipo = QStringLiteral("1");
            Descripcion = QStringLiteral("Factura electrónica");
        } else if (Clase == QLatin1String("FP") && !exportacion) {
            Tipo = QStringLiteral("4");
            Descripcion = QStringLiteral("Autofactura electrónica");
        } else if (Clase == QLatin1String("NC") && !exportacion) {
            Tipo = QStringLiteral("5");
            Descripcion = QStringLiteral("Nota de crédito electrónica");
        } else if (Clase == QLatin1String("ND") && !exportacion) {
            Tipo = QStringLiteral("6");
            Descripcion = QStringLiteral("Nota de débito electrónica");
        } else if (Clase == QLatin1String("RE") || Clase == QLatin1String("RP") || Clase == QLatin1String("DR")) {
            Tipo = QStringLiteral("7");
            Descripcion = QStringLiteral("Nota de remisión electrónica");
        }
    } else if (FiscalAplicado != QLatin1String("E")) {
        // These numbers differ from the ones for own documents: an NC is 2 here and 5 above. A
        // kind other than ND or NC, even an empty one, counts as an invoice, and Letra plays no
        // part.
        if (Clase == QLatin1String("ND")) {
            Tipo = QStringLiteral("3");
            Descripcion = QStringLiteral("Nota de débito");
        } else if (Clase == QLatin1String("NC")) {
            Tipo = QStringLiteral("2");
            Descripcion = QStringLiteral("Nota de crédito");
        } else {
            Tipo = QStringLiteral("1");
            Descripcion = QStringLiteral("Factura");
        }
    }
}

void TipoDERecibido(const QString& Codigo, QString& Tipo)
{
    const QString clase = ClaseComprobante(Codigo);
    Tipo.clear();
    // FP gives 1 here but 4 in TipoDESIFEN, so the two functions are not interchangeable. Other
    // kinds leave Tipo empty.
    if (clase == QLatin1String("FP") || clase == QLatin1String("FF")) Tipo = QStringLiteral("1");
    else if (clase == QLatin1String("DP")) Tipo = QStringLiteral("6");
    else if (clase == QLatin1String("CP")) Tipo = QStringLiteral("5");
}

// ---------------------------------------------------------------- control code

QString CodigoSeguridad()
{
    // 4,000,000,000 is the largest multiple of 10^9 a 32-bit draw reaches
    constexpr quint32 kLimite = 4000000000u;
    // About 7 draws in 100 are rejected (294,967,296 of 2^32 values), so 64 rejections in a row
    // are practically out of reach; the bound guarantees that the loop ends.
    for (int intento = 0; intento < 64; ++intento) {
        quint32 n = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&n), sizeof n) != 1) return {};
        // Without the limit, remainders below 294,967,296 would come from five draws each and the
        // others from four. The padding keeps nine digits: a draw of 3000000042 gives "000000042".
        if (n < kLimite) return QStringLiteral("%1").arg(n % 1000000000u, 9, 10, QLatin1Char('0'));
    }
    return {};
}

// Joins fixed-width fields in a fixed order. Apart from the branch they take 2+9+7+1+8+1+9 = 37
// digits, so a body of 43 needs a LongitudSucursal of 6 and a Seguridad of nine digits. An empty
// result of CodigoSeguridad has to be caught before this call.
QString CuerpoCDC(const QString& CodigoAFIP, const QString& NROREAL, double FecEmision, const QString& FISCAL,
                  const QString& Seguridad)
{
    const QString tipo = Vb::Right(QStringLiteral("00") + Vb::Trim(CodigoAFIP), 2);
    const QString ruc = Vb::Right(QStringLiteral("000000000") + ParametrosEmpresa.CuitNumerico, 9);
    const QString sucursal = Vb::Left(NROREAL, ParametrosEmpresa.LongitudSucursal);
    // Of the last eight characters of NROREAL the first is dropped: "00001234" becomes "0001234".
    const QString numero = Vb::Right(QStringLiteral("0000000") + Vb::Right(NROREAL, 8), 7);
    const QString persona = ParametrosEmpresa.TipoPersona == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("2");
    // Only the day enters the code; the time held in FecEmision has no effect on it.
    const QString fecha = Vb::DesdeOle(FecEmision).toString(QStringLiteral("yyyyMMdd"));
    const QString emision =
        FISCAL == QLatin1String("E") || FISCAL == QLatin1String("G") ? QStringLiteral("1") : QStringLiteral("2");
    return tipo + ruc + sucursal + numero + persona + fecha + emision + Seguridad;
}

QString CodigoControl(const QString& CodigoAFIP, const QString& NROREAL, double FecEmision, const QString& FISCAL,
                      const QString& Seguridad)
{
    const QString cuerpo = CuerpoCDC(CodigoAFIP, NROREAL, FecEmision, FISCAL, Seguridad);
    return cuerpo + RutinasZebrio::DigitoVerificadorMod11(cuerpo, 11);
}

QString IdentificadorSolicitud(const QString& NROREAL, qint32 ID)
{
    // Going through a number drops the leading zeros: "001001" with ID 57 gives "00157" and then
    // "157". Text that is not a number is returned unchanged.
    const QString texto = Vb::Left(NROREAL, 3) + QString::number(ID);
    bool ok = false;
    const qulonglong n = texto.toULongLong(&ok);
    return ok ? QString::number(n) : texto;
}

// ---------------------------------------------------------------- request rows

namespace {

// The fields of a new row (the other columns keep their defaults).
void LlenarRegistro(ClsCtacliWSFE& c, ClsSIFENWSFE& r, const QString& Metodo, const QString& Evento)
{
    // Clearing comes first because r may still hold another row, and the fields set below must
    // survive it.
    r.Limpiar();
    if (Metodo == QLatin1String("SiRecepDE") && ParametrosEmpresa.WSSincronico == QLatin1String("N"))
        r.TIPOWS(QStringLiteral("A"));
    r.MODO(ParametrosEmpresa.WSModo);
    r.Metodo(Metodo);
    r.EVENTO(Evento);
    r.FISCAL(c.FISCAL);
    r.Numero(c.NROREALCLI);
    r.CLTEPROV(c.CLTEPROV);
    r.Sucursal(!c.SUCURSALEMISION.isEmpty() ? c.SUCURSALEMISION : Vb::Left(c.NROREAL, ParametrosEmpresa.LongitudSucursal));
    r.CDC(c.CDC);
    r.RUC(c.CUIT);
    r.LETRA(c.LETRA);
    r.COMPROBANTE(c.NROREAL);
    r.HASTANUMERO(c.HASTAFAC);
    r.CODIGO(c.CODIGO);
    r.FechaEmision(c.FecEmision);
    r.CodigoSifen(c.CodigoAFIP);
}

} // namespace

qint32 BuscaRegistroSIFEN(ClsCtacliWSFE& c, ClsSIFENWSFE& r, const QString& Metodo, const QString& Evento)
{
    // Filled in before the row is, because LlenarRegistro copies HASTAFAC; the caller's voucher
    // keeps the value.
    if (!c.NROREAL.isEmpty() && c.HASTAFAC.isEmpty()) c.HASTAFAC = Vb::Right(c.NROREAL, 8);
    const bool buscada = Metodo == QLatin1String("SiRecepDE") || Metodo == QLatin1String("SiRecepLoteDE") ||
                         Metodo == QLatin1String("SiResultLoteDE") || Metodo == QLatin1String("SiRecepEvento");
    // Methods outside these four get a new row on each call, with no search for an earlier one.
    if (!buscada) return NuevoRegistroSIFEN(c, r, Metodo, Evento);
    QString condicion;
    const bool delReceptor = Metodo == QLatin1String("SiRecepEvento") &&
                             (Evento == QLatin1String("NR") || Evento == QLatin1String("DE") ||
                              Evento == QLatin1String("DI") || Evento == QLatin1String("CO"));
    // These four events are matched by CDC alone; the rest go by document type and number.
    if (delReceptor)
        condicion = QStringLiteral(" WHERE CDC=") + Comillas(c.CDC);
    else
        condicion = QStringLiteral(" WHERE CODIGOSIFEN=") + Comillas(c.CodigoAFIP) + QStringLiteral(" AND COMPROBANTE=") +
                    Comillas(c.NROREAL);
    // The mode is part of the key, so a row made in testing is not reused in another mode.
    condicion += QStringLiteral(" AND MODO=") + Comillas(ParametrosEmpresa.WSModo) + QStringLiteral(" AND METODO=") +
                 Comillas(Metodo);
    if (!Evento.isEmpty()) condicion += QStringLiteral(" AND EVENTO=") + Comillas(Evento);
    condicion += QStringLiteral(" ORDER BY ID DESC");
    auto con = r.ConexionActiva();
    if (!con) return 0;
    // Find and insert are one step under the log's write lock: two processes
    // dispatching one voucher get one row, and so one document.
    LlenarRegistro(c, r, Metodo, Evento);
    // The sign of the result tells the cases apart: -812 means row 812 already existed, 813 that
    // row 813 was just inserted, and 0 that neither worked.
    const qint32 id = AFIPWS::BuscarEInsertar(QStringLiteral("SIFENWSFE"), QStringLiteral("ID"),
                                              QStringLiteral("SELECT ID FROM SIFENWSFE") + condicion, r.SentenciaAlta(),
                                              QStringLiteral("SIFENWSFE"));
    if (id == 0) {
        r.Limpiar();
        return 0;
    }
    // the row as stored (its key, its stamps, and an earlier attempt's texts)
    if (!r.Leer(id < 0 ? -id : id)) return 0;
    // Only a row found earlier hands its stored request back to the voucher.
    if (id < 0) c.XMLEnviado = r.XMLEnviado();
    return r.ID();
}

// Inserts without looking for an earlier row. "B" opens the transaction, and "C" or "R" closes it
// depending on whether the insert worked, so it is not left open.
qint32 NuevoRegistroSIFEN(ClsCtacliWSFE& c, ClsSIFENWSFE& r, const QString& Metodo, const QString& Evento)
{
    LlenarRegistro(c, r, Metodo, Evento);
    auto con = r.ConexionActiva();
    if (!con) return 0;
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = r.Grabar(QStringLiteral("I"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok ? r.ID() : 0;
}

bool GrabarRegistroSIFEN(ClsSIFENWSFE& r)
{
    auto con = r.ConexionActiva();
    if (!con) return false;
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = r.Grabar(QStringLiteral("U"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

double FechaEmisionAprobada(const QString& ClteProv, const QString& Numero, const QString& Comprobante,
                            const QString& Codigo, double Dia)
{
    // The day is not part of the query because FECHAEMISION also holds a time; the loop compares
    // it. Rows come newest first, so the latest approval of that day wins.
    const QString sql = QStringLiteral("SELECT FECHAEMISION,RESULTADO FROM SIFENWSFE WHERE CLTEPROV=") + Comillas(ClteProv) +
                        QStringLiteral(" AND NUMERO=") + Comillas(Numero) + QStringLiteral(" AND COMPROBANTE=") +
                        Comillas(Comprobante) + QStringLiteral(" AND CODIGO=") + Comillas(Codigo) +
                        QStringLiteral(" AND MODO=") + Comillas(ParametrosEmpresa.WSModo) + QStringLiteral(" AND METODO=") +
                        Comillas(QStringLiteral("SiRecepDE")) + QStringLiteral(" AND (RESULTADO=") +
                        Comillas(QStringLiteral("A")) + QStringLiteral(" OR RESULTADO=") + Comillas(QStringLiteral("O")) +
                        QStringLiteral(") ORDER BY FECHAALTA DESC");
    auto con = CI::ConexionGestionDatos;
    if (!con) return 0;
    Recordset rs;
    if (!RutinasBaseDatos::AbrirRecordset(rs, sql, con->TipoDeCursor(), con->UbicacionCursor(), con)) return 0;
    const QDate dia = Vb::DesdeOle(Dia);
    ClsSIFENWSFE fila;
    fila.ConexionActiva(con);
    double encontrada = 0;
    while (!rs.Eof()) {
        fila.LeerDeRecordset(rs);
        // Comparing days ignores the time: a Dia of 45300 matches a stored 45300.75, and 45300.75
        // is returned. Rows without a date are skipped, which keeps 0 free to mean none.
        if (fila.FechaEmision() > 0 && Vb::DesdeOle(fila.FechaEmision()) == dia) {
            encontrada = fila.FechaEmision();
            break;
        }
        rs.MoveNext();
    }
    rs.Close();
    return encontrada;
}

} // namespace SETWS
