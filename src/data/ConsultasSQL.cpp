/*
 * Saves numbered SQL queries with their user rows in one transaction, and expands the date markers
 * a query text may hold. A save takes a new number or updates the old row, writes the user rows,
 * then commits or rolls back on a single result flag. The marker routines share one table, which
 * serves to detect markers, to recognise them while replacing and to fill the list shown to the
 * user.
 */
#include "data/ConsultasSQL.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"

#include <QLocale>
#include <cmath>

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;

namespace RutinasGenerales {

// Reads the numbers in descending order, so the first row holds the highest: 41 there gives 42.
// When the recordset does not open with a result, n keeps its 1. The number is a qint16, so 32767
// is the highest that can be stored.
qint16 ProximoNumeroConsultaSQL()
{
    Recordset rs;
    qint16 n = 1;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT NUMERO FROM ") + CI::TablaConsultasSQL
                                                 + QStringLiteral(" ORDER BY NUMERO DESC"),
                                         CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion))
        n = static_cast<qint16>(rs.Numero(QStringLiteral("NUMERO")) + 1);
    rs.Close();
    return n;
}

// The flag ok runs through the whole save: the first statement that fails stops the ones after it
// and turns the final commit into a rollback. In mode "N" numero is assigned before the insert
// runs, so after a false return it holds a number that was not stored.
bool GrabaConsultaSQL(const QString& modo, qint16& numero, const QString& titulo, const QString& sentencia,
                      const QString& asincronico, const QStringList& usuarios, const QString& camposFijos,
                      const QString& campoDinamico, const QString& campoValor, const QString& campoTotal,
                      qint16 decimales)
{
    auto& con = CI::ConexionGestion;
    const QString usuario = Comillas(Vb::Trim(UsuarioActual.Codigo));
    // The transaction opens before the next number is read, so that the read and the insert that
    // uses it belong together.
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    bool ok;
    if (modo == QLatin1String("N")) {
        numero = ProximoNumeroConsultaSQL();
        ok = RutinasBaseDatos::Ejecutar(
            QStringLiteral("INSERT INTO ") + CI::TablaConsultasSQL
                + QStringLiteral(" (NUMERO,TITULO,SENTENCIA,ASINCRONICO,CONVERTIR,CAMPOSFIJOS,CAMPODINAMICO,CAMPOVALOR,"
                                 "CAMPOTOTAL,DECIMALES,FECALTA,USUARIO) VALUES (")
                + QString::number(numero) + QLatin1Char(',') + Comillas(Vb::Left(titulo, 100)) + QLatin1Char(',')
                + Comillas(sentencia) + QLatin1Char(',') + Comillas(asincronico) + QStringLiteral(",'N',")
                + Comillas(camposFijos) + QLatin1Char(',') + Comillas(campoDinamico) + QLatin1Char(',')
                + Comillas(campoValor) + QLatin1Char(',') + Comillas(campoTotal) + QLatin1Char(',')
                + QString::number(decimales) + QLatin1Char(',') + RutinasBaseDatos::FechaHoraActualSQL()
                + QLatin1Char(',') + usuario + QLatin1Char(')'),
            con, QStringLiteral("Grabando Consulta SQL"));
    } else {
        // The creation date and creator (FECALTA, USUARIO) are left as they were; only FECMOD and
        // USRMOD record the change.
        ok = RutinasBaseDatos::Ejecutar(
            QStringLiteral("UPDATE ") + CI::TablaConsultasSQL + QStringLiteral(" SET TITULO=") + Comillas(Vb::Left(titulo, 100))
                + QStringLiteral(",SENTENCIA=") + Comillas(sentencia) + QStringLiteral(",ASINCRONICO=")
                + Comillas(asincronico) + QStringLiteral(",CONVERTIR='N',CAMPOSFIJOS=") + Comillas(camposFijos)
                + QStringLiteral(",CAMPODINAMICO=") + Comillas(campoDinamico) + QStringLiteral(",CAMPOVALOR=")
                + Comillas(campoValor) + QStringLiteral(",CAMPOTOTAL=") + Comillas(campoTotal)
                + QStringLiteral(",DECIMALES=") + QString::number(decimales) + QStringLiteral(",FECMOD=")
                + RutinasBaseDatos::FechaHoraActualSQL() + QStringLiteral(",USRMOD=") + usuario
                + QStringLiteral(" WHERE NUMERO=") + QString::number(numero),
            con, QStringLiteral("Actualizando Consulta SQL"));
        // The old user rows go before the loop below inserts the new ones, so usuarios must be the
        // complete list: a user left out loses the query.
        if (ok)
            ok = RutinasBaseDatos::Ejecutar(CI::SentenciaDeleteFrom + QLatin1Char(' ') + CI::TablaConsultasSQLUsuarios
                                                + QStringLiteral(" WHERE NUMEROSQL=") + QString::number(numero),
                                            con, QStringLiteral("Eliminando Consulta SQL/Usuarios"));
    }
    for (int i = 0; ok && i < usuarios.size(); ++i) {
        if (Vb::Trim(usuarios.at(i)).isEmpty()) continue;
        ok = RutinasBaseDatos::Ejecutar(QStringLiteral("INSERT INTO ") + CI::TablaConsultasSQLUsuarios
                                            + QStringLiteral(" (NUMEROSQL,USUARIO) VALUES (") + QString::number(numero)
                                            + QLatin1Char(',') + Comillas(usuarios.at(i)) + QLatin1Char(')'),
                                        con, QStringLiteral("Grabando Consulta SQL/Usuarios"));
    }
    // No path returns earlier, so the transaction opened above is ended here whatever happened.
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

} // namespace RutinasGenerales

namespace RutinasBaseDatos {

namespace {

// Each marker with its description. A marker must be four characters in upper case, because the
// replacement compares four-character slices turned to upper case. A new one also needs its own
// branch in the valor lambda: without it, it would fall through to the last return and be replaced
// by hastaDato.
const char* const Marcas[][2] = {
    {"{FD}", "Desde Fecha"},       {"{FH}", "Hasta Fecha"},          {"{DD}", "Diferencia de Días"},
    {"{DM}", "Diferencia de Meses"}, {"{DA}", "Diferencia de Años"}, {"{FA}", "Fecha Actual"},
    {"{FI}", "Inicio del Mes/Año Actual"}, {"{MD}", "Mes Anterior Desde"}, {"{AD}", "Año Anterior Desde"},
    {"{MH}", "Mes Anterior Hasta"}, {"{AH}", "Año Anterior Hasta"},  {"{AA}", "Año Actual"},
    {"{MA}", "Mes Actual"},        {"{TD}", "Desde Dato"},           {"{TH}", "Hasta Dato"},
};

// A signed count as Str() writes it: a leading blank when not negative.
QString ConSigno(qint64 n) { return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n); }

} // namespace

bool TieneVariablesFecha(const QString& sql)
{
    const QString t = sql.toUpper();
    for (const auto& m : Marcas)
        if (t.contains(QLatin1String(m[0]))) return true;
    return false;
}

QString ReemplazaVariablesFecha(const QString& sql, double desde, double hasta, const QString& desdeDato,
                                const QString& hastaDato, bool mostrar)
{
    return ReemplazaVariablesFecha(sql, desde, hasta, desdeDato, hastaDato, mostrar, Vb::Hoy());
}

QString ReemplazaVariablesFecha(const QString& sql, double desde, double hasta, const QString& desdeDato,
                                const QString& hastaDato, bool mostrar, double hoy)
{
    // The time of day is dropped, so differences count whole days: 45000.75 becomes 45000, 15
    // March 2023.
    const QDate d = Vb::DesdeOle(std::floor(desde));
    const QDate h = Vb::DesdeOle(std::floor(hasta));
    const QDate a = Vb::DesdeOle(std::floor(hoy));
    // The mostrar flag changes dates alone; counts and the quoted {TD} and {TH} values come out
    // the same either way.
    auto fecha = [&](const QDate& f) {
        if (mostrar) return QLocale().toString(f, QStringLiteral("dd/MMM/yyyy"));
        return FechaSQL(static_cast<qint32>(std::llround(Vb::FechaOle(f))));
    };
    auto valor = [&](const QString& marca) -> QString {
        if (marca == QLatin1String("{FD}")) return fecha(d);
        if (marca == QLatin1String("{FH}")) return fecha(h);
        if (marca == QLatin1String("{DD}")) return ConSigno(d.daysTo(h));
        // Counts calendar months crossed, not full months: 31 January to 1 February gives 1, and
        // November 2023 to February 2024 gives 12 + 2 - 11 = 3. {DA} does the same with years.
        if (marca == QLatin1String("{DM}")) return ConSigno((h.year() - d.year()) * 12 + h.month() - d.month());
        if (marca == QLatin1String("{DA}")) return ConSigno(h.year() - d.year());
        if (marca == QLatin1String("{FA}")) return fecha(a);
        if (marca == QLatin1String("{FI}")) return fecha(QDate(a.year(), a.month(), 1));
        // Qt moves a day the target month lacks to that month's last: 31 March gives 28 or 29
        // February. The reverse does not hold: 28 February gives 28 January, not the 31st.
        if (marca == QLatin1String("{MD}")) return fecha(d.addMonths(-1));
        if (marca == QLatin1String("{AD}")) return fecha(d.addYears(-1));
        if (marca == QLatin1String("{MH}")) return fecha(h.addMonths(-1));
        if (marca == QLatin1String("{AH}")) return fecha(h.addYears(-1));
        if (marca == QLatin1String("{AA}")) return QString::number(a.year());
        if (marca == QLatin1String("{MA}")) return QString::number(a.month());
        if (marca == QLatin1String("{TD}")) return Comillas(desdeDato);
        return Comillas(hastaDato);
    };
    // one pass over the text: what a marker is replaced by is never read again
    QString r;
    r.reserve(sql.size());
    // In "A{FD}B" the marker is taken at index 1 and the scan goes on at 5. An unknown "{XX}" is
    // copied one character at a time, so a marker right after a stray "{" is still found.
    for (int i = 0; i < sql.size();) {
        if (sql.at(i) == QLatin1Char('{') && i + 4 <= sql.size()) {
            const QString m = sql.mid(i, 4).toUpper();
            bool es = false;
            for (const auto& marca : Marcas)
                if (m == QLatin1String(marca[0])) es = true;
            if (es) {
                r += valor(m);
                i += 4;
                continue;
            }
        }
        r += sql.at(i++);
    }
    return r;
}

void ListaVariablesFecha(QWidget* lista)
{
    Controles::Limpiar(lista);
    QStringList items;
    for (const auto& m : Marcas) items << QString::fromUtf8(m[0]) + QLatin1Char(';') + QString::fromUtf8(m[1]);
    Controles::AgregarItems(lista, items);
}

} // namespace RutinasBaseDatos
