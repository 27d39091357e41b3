/*
 * Gathers helpers that read master and tax tables, compact the in-memory work tables and rewrite
 * or copy text files. The database functions open a Recordset on ConexionGestion and close it
 * before returning. The two line-end converters read the whole source first and pass the new bytes
 * to Escribe, which decides whether a .bac copy is kept. The two compaction functions run one
 * shared routine on the global tables and lower the matching global count.
 */
#include "data/RutinasGeneralesUtilidades.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkInterface>

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;

namespace RutinasQuimel {

// Each count is the highest index to look at, free gaps included, until a compaction lowers it to
// the last entry in use.
std::vector<EntradaTrabajo> TablaTrabajo;
int CantidadTablaTrabajo = 0;
std::vector<EntradaTrabajo> TablaTrabajoSecundaria;
int CantidadTablaTrabajoSecundaria = 0;

// An empty code or an unknown kind returns false without a message; the message appears when the
// query finds no row. A name already typed in the control is left as it is, and the result still
// tells whether the code exists.
bool NombreClienteProveedor(QWidget* tipo, QWidget* codigo, QWidget* nombre)
{
    const QString clase = Controles::Texto(tipo);
    const QString numero = Controles::Texto(codigo);
    if (numero.isEmpty()) return false;
    QString sql, titulo;
    if (clase == QLatin1String("P")) {
        sql = QStringLiteral("SELECT RAZONSOC FROM PROVEEDO");
        titulo = QStringLiteral("Proveedores");
    } else if (clase == QLatin1String("C")) {
        sql = QStringLiteral("SELECT RAZONSOC FROM CLIENTES");
        titulo = QStringLiteral("Clientes");
    } else {
        return false;   // no table for another kind
    }
    Recordset rs;
    const bool hay = RutinasBaseDatos::AbrirRecordset(rs, sql + QStringLiteral(" WHERE NUMERO = ") + Comillas(numero),
                                                      CI::TipoCursorGestion, CI::UbicacionCursorGestion,
                                                      CI::ConexionGestion);
    if (!hay) Interfaz::MsgBox(QStringLiteral("El Código no existe"), Interfaz::vbInformation, titulo);
    else if (Controles::Texto(nombre).isEmpty())
        Controles::PonerTexto(nombre, Vb::Left(rs.Texto(QStringLiteral("RAZONSOC")), 20));
    rs.Close();
    return hay;
}

namespace {

// Fills each gap with the next entry in use, so the order is kept. With cantidad 5 and A, free,
// free, B, C: B moves to 2, C moves to 3, nothing is left to move at 4, and cantidad becomes 3.
void Compacta(std::vector<EntradaTrabajo>& tabla, int& cantidad)
{
    auto libre = [&](int i) { return Vb::Trim(tabla[size_t(i)].Clave).isEmpty(); };
    // Entry 0 is not used, so the last valid index is size minus one. An empty vector gives -1,
    // the loop does not run and cantidad ends at 0.
    const int n = std::min<int>(cantidad, int(tabla.size()) - 1);
    int ultimo = 0;
    int buscar = 1;
    for (int i = 1; i <= n; ++i) {
        Interfaz::DoEvents();
        if (!libre(i)) {
            ultimo = i;
            continue;
        }
        // The search resumes where it stopped, because the entries between i and buscar are
        // already known to be free. The tail is therefore walked once and not again for each gap.
        if (buscar <= i) buscar = i + 1;
        while (buscar <= n && libre(buscar)) ++buscar;
        if (buscar > n) break;
        tabla[size_t(i)] = tabla[size_t(buscar)];
        EntradaTrabajo& origen = tabla[size_t(buscar)];
        // Emptying the source marks it as free; otherwise the entry would appear twice and the
        // search would find it again.
        origen = EntradaTrabajo{};
        ultimo = i;
    }
    cantidad = ultimo;
}

} // namespace

void CompactaTabla() { Compacta(TablaTrabajo, CantidadTablaTrabajo); }
void CompactaTablaSecundaria() { Compacta(TablaTrabajoSecundaria, CantidadTablaTrabajoSecundaria); }

} // namespace RutinasQuimel

namespace RutinasGenerales {

// The condition is only tested for being blank, to choose the joining word; it is not part of the
// result, which the caller appends to it. Codes "01;02" and a blank condition give WHERE, the
// column and IN with both codes. Blank pieces, as left by a trailing semicolon, are skipped.
QString CondicionCodigosPermitidos(const QString& columna, const QString& condicion)
{
    QString r;
    for (const QString& c : Types::ParametrosEmpresa.CodigosPermitidos.split(QLatin1Char(';')))
        if (!Vb::Trim(c).isEmpty()) r += (r.isEmpty() ? columna + QStringLiteral(" IN (") : QStringLiteral(",")) + Comillas(c);
    if (r.isEmpty()) return r;
    return (Vb::Trim(condicion).isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + r + QStringLiteral(") ");
}

void TotalesIvaComprobanteProveedor(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                                    const QString& letra, double& primeraML, double& primeraME, double& otrasML,
                                    double& otrasME, double& totalML, double& totalME)
{
    // The six results start at zero, so a voucher without rate rows returns zeros and not the
    // caller's old values.
    primeraML = primeraME = otrasML = otrasME = totalML = totalME = 0;
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM CTAPROTASAS WHERE PROVEEDOR = ") + Comillas(proveedor)
                                                 + QStringLiteral(" AND NROINTERNO = ") + Comillas(nroInterno)
                                                 + QStringLiteral(" AND CODIGO = ") + Comillas(codigo)
                                                 + QStringLiteral(" ORDER BY TASA"),
                                         CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion))
        for (; !rs.Eof(); rs.MoveNext()) {
            auto num = [&](const char* c) { return ValorNumerico(rs.Texto(QLatin1String(c))); };
            const double tasa = num("ALICUOTA") / 100;
            double ml = num("IVAML"), me = num("IVAME");
            // For these two letters the tax is worked out from the untaxed amount when both stored
            // amounts are zero: 1000 at a rate of 21 gives 210. One stored amount other than zero
            // is enough to keep both as stored.
            if ((letra == QLatin1String("E") || letra == QLatin1String("Z")) && ml == 0 && me == 0) {
                ml = num("NOGRAVADOML") * tasa;
                me = num("NOGRAVADOME") * tasa;
            }
            if (Vb::Trim(rs.Texto(QStringLiteral("TASA"))) == QLatin1String("1")) {
                // Sums are rounded after each addition, so binary remainders do not build up over
                // the rows.
                primeraML = RedondeaMonedaLocal(primeraML + ml);
                primeraME = Redondea2(primeraME + me);
            } else {
                otrasML = RedondeaMonedaLocal(otrasML + ml);
                otrasME = Redondea2(otrasME + me);
            }
            totalML = RedondeaMonedaLocal(totalML + ml);
            totalME = Redondea2(totalME + me);
        }
    rs.Close();
}

namespace {

void Escribe(const QString& archivo, const QString& destino, const QByteArray& original, const QByteArray& nuevo)
{
    const QString salida = destino.isEmpty() ? archivo : destino;
    if (salida == archivo) {
        const QString bac = archivo + QStringLiteral(".bac");
        // QFile::rename does not replace an existing file, so the previous .bac has to go first.
        // One earlier generation is kept.
        QFile::remove(bac);
        QFile::rename(archivo, bac);
    }
    QFile::remove(salida);
    QFile f(salida);
    if (f.open(QIODevice::WriteOnly)) f.write(nuevo);
    Q_UNUSED(original);
}

} // namespace

void ConvierteFinLineaCRLF(const QString& archivo, const QString& destino)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray datos = f.readAll();
    f.close();
    // One CR LF pair anywhere counts as already converted, and nothing is written, not even to a
    // separate destination. Without this test the replacement would turn an existing pair into CR
    // CR LF.
    if (datos.contains("\r\n")) return;
    QByteArray nuevo = datos;
    nuevo.replace("\n", "\r\n");
    Escribe(archivo, destino, datos, nuevo);
}

void ConvierteFinLineaLF(const QString& archivo, const QString& destino)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray datos = f.readAll();
    f.close();
    const qsizetype p = datos.indexOf("\r\n");
    // Nothing is written when there is no pair, or when the only pair is the first two bytes of
    // the file.
    if (p < 0 || (p == 0 && datos.indexOf("\r\n", 1) < 0)) return;
    QByteArray nuevo = datos;
    nuevo.replace("\r\n", "\n");
    Escribe(archivo, destino, datos, nuevo);
}

void CopiaRespaldoFechada(const QString& archivo)
{
    // The last four characters are taken as the extension, point included: "datos.txt" gives
    // "datos ", the stamp and ".txt". Shorter names are ignored.
    if (archivo.size() < 4) return;
    const QString copia = archivo.left(archivo.size() - 4) + QLatin1Char(' ')
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd HHmmss")) + archivo.right(4);
    // QFile::copy does not overwrite, and two copies made within the same second share a name.
    QFile::remove(copia);
    QFile::copy(archivo, copia);
}

// Looks at the state of the local interfaces and contacts no outside host. The first match ends
// the search and gives its name.
bool ControlaConexionInternet(QString& texto)
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning)
            && !f.testFlag(QNetworkInterface::IsLoopBack)) {
            texto = i.humanReadableName();
            return true;
        }
    }
    texto = QStringLiteral("¡¡¡ Esta Computadora No esta Conectada a Internet !!!");
    return false;
}

} // namespace RutinasGenerales
