// Writing a recordset's edited or added row back to its table.
#include "data/ConexionInterna.h"
#include "data/PostgresDirecto.h"
#include "data/RecordsetDatos.h"
#include "data/clsConexion.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QStringList>

using namespace ConexionInterna;

namespace {
constexpr int kErrFilaCambiada = -2147217864;       // 0x80040E38: row changed by another terminal
} // namespace

namespace {

QString TablaDe(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral(R"(\bFROM\s+([A-Za-z0-9_\.\[\]"`]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch()) return {};
    QString t = m.captured(1);
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"')).remove(QLatin1Char('`'));
    return t;
}

QVariant ParaEnlazar(const QVariant& v, bool sqlite)
{
    if (!sqlite || v.isNull()) return v;
    if (v.typeId() == QMetaType::QDateTime) return TextoFechaSqlite(v.toDateTime(), false);
    if (v.typeId() == QMetaType::QDate) return TextoFechaSqlite(QDateTime(v.toDate(), QTime(0, 0)), false);
    return v;
}

// A date without time of day, as an older file may hold it without the time.
bool EsDiaEntero(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().isValid();
    return v.typeId() == QMetaType::QDateTime && v.toDateTime().time() == QTime(0, 0);
}

} // namespace

bool clsConexion::UpdateRecordset(Recordset& RS, const QString& Titulo)
{
    LimpiaError();
    const QString titulo = !Titulo.isEmpty() ? Titulo
                           : engine_ == 1 ? QStringLiteral("Actualizar Recordset DAO")
                                          : QStringLiteral("Actualizar Recordset ADO");
    if (!EnviaPendientes()) return false;
    auto& d = *RS.d_;
    auto falla = [&](int numero, const QString& descripcion) {
        ErrorBd e;
        e.numero = numero;
        e.descripcion = descripcion;
        e.origen = motor_->Driver();
        e.errorNativo = QStringLiteral("0");
        ReportaErrores(titulo, d.Fuente(), {e});
        Levanta();
        return false;
    };
    // a call the program cut: the connection is gone, and the transaction with it
    auto cortado = [&] {
        const std::vector<ErrorBd> errores{CortadaPorPlazo()};
        Reintenta(LimiteEspera(), errores);
        ReportaErrores(titulo, d.Fuente(), errores);
        Levanta();
        return false;
    };
    if (!d.abierto) return falla(3704, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
    if (d.modoEdicion == 0) return true;
    const QString tabla = TablaDe(d.Fuente());
    if (tabla.isEmpty())
        return falla(-2147217887, QStringLiteral("No se puede determinar la tabla a actualizar."));
    QSqlDatabase db = Sesion();
    QString sql;
    QVariantList valores;
    const int n = int(d.nombres.size());
    if (d.modoEdicion == 2) {
        QStringList cols, marcas;
        for (int i = 0; i < n; ++i)
            if (d.cambiados[i]) {
                cols << d.nombres[i];
                marcas << QStringLiteral("?");
                valores << ParaEnlazar(d.valores[i], d.sqlite);
            }
        if (cols.isEmpty()) return falla(-2147217887, QStringLiteral("No hay valores para agregar la fila."));
        sql = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
              QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        QStringList sets, condiciones;
        for (int i = 0; i < n; ++i)
            if (d.cambiados[i] && d.valores[i] != d.originales[i]) {
                sets << d.nombres[i] + QStringLiteral("=?");
                valores << ParaEnlazar(d.valores[i], d.sqlite);
            }
        if (sets.isEmpty()) {
            RS.CancelUpdate();
            return true;
        }
        // The row is found by its key and by the values read of the columns
        // changed: when another terminal changed them, no row matches.
        std::vector<bool> enCondicion(n, false);
        QSqlIndex clave;
        if (Puerta(db, [&](Plazo&) { clave = db.primaryIndex(tabla); })) return cortado();
        bool claveCompleta = clave.count() > 0;
        for (int k = 0; k < clave.count(); ++k) {
            const int i = RS.FieldIndex(clave.fieldName(k));
            if (i < 0) claveCompleta = false;
            else enCondicion[i] = true;
        }
        for (int i = 0; i < n; ++i)
            if (!claveCompleta || d.cambiados[i]) enCondicion[i] = true;
        QVariantList valoresCondicion;
        for (int i = 0; i < n; ++i) {
            if (!enCondicion[i]) continue;
            if (d.originales[i].isNull()) condiciones << d.nombres[i] + QStringLiteral(" IS NULL");
            else if (d.sqlite && EsDiaEntero(d.originales[i])) {
                // the row may hold the day with or without the time
                condiciones << QLatin1Char('(') + d.nombres[i] + QStringLiteral("=? OR ") + d.nombres[i] +
                                   QStringLiteral("=?)");
                const QDate dia = d.originales[i].typeId() == QMetaType::QDate ? d.originales[i].toDate()
                                                                                : d.originales[i].toDateTime().date();
                valoresCondicion << ParaEnlazar(d.originales[i], true) << dia.toString(QStringLiteral("yyyy-MM-dd"));
            } else {
                condiciones << d.nombres[i] + QStringLiteral("=?");
                valoresCondicion << ParaEnlazar(d.originales[i], d.sqlite);
            }
        }
        valores << valoresCondicion;
        sql = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
              QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    }
    const bool puntoGuardado = ConPuntoGuardado();
    QSqlQuery q(db);
    // each round trip through the door; a cut one is a lost connection, never a row changed by another
    bool cortada = false;
    const auto porPuerta = [&](const auto& viaje) {
        bool hecho = false;
        if (Puerta(db, [&](Plazo&) { hecho = viaje(); })) cortada = true;
        return hecho && !cortada;
    };
    bool ok = porPuerta([&] { return q.prepare(sql); });
    if (cortada) return cortado();
    for (int i = 0; ok && i < valores.size(); ++i) q.bindValue(i, valores[i]);
    // the write waits for another terminal's lock as every statement does
    QElapsedTimer reloj;
    reloj.start();
    std::vector<ErrorBd> errores;
    while (ok && !porPuerta([&] { return q.exec(); })) {
        if (cortada) return cortado();
        errores = ErroresDe(q.lastError());
        if (puntoGuardado) VuelveAlPunto(errores);
        else if (SinPuntos()) paraDeshacer_ = true;
        if (!Reintenta(reloj.elapsed(), errores)) ok = false;
    }
    if (!ok) {
        if (errores.empty()) errores = ErroresDe(q.lastError());
        ReportaErrores(titulo, sql, errores);
        Levanta();
        return false;
    }
    const int afectados = q.numRowsAffected();
    // a prepared statement is one statement: the save point moves on its own
    if (puntoGuardado) {
        qint32 n = 0;
        PostgresDirecto::Falla f;
        if (Puerta(db, [&](Plazo&) {
                PostgresDirecto::Ejecutar(PostgresDirecto::Conexion(db), QByteArray(kMuevePunto + 2), n, f);
            }))
            return cortado();
    }
    if (d.modoEdicion == 1 && afectados == 0) {
        // A concurrent change: kept and raised without box or log entry.
        err_.numero = kErrFilaCambiada;
        err_.descripcion = QStringLiteral(
            "No se encuentra la fila para actualizar: algunos valores pueden haber cambiado desde la última lectura.");
        err_.origen = motor_->Driver();
        Levanta();
        return false;
    }
    // The recordset now shows the row as written.
    if (d.adelante) d.actual = d.valores;
    else if (d.modoEdicion == 2) {
        d.Completar();   // the new row comes after every row of the read
        d.filas.push_back(d.valores);
        d.pos = int(d.filas.size()) - 1;
    } else if (d.pos >= 0 && d.pos < int(d.filas.size())) d.filas[d.pos] = d.valores;
    d.modoEdicion = 0;
    d.originales.clear();
    d.valores.clear();
    d.cambiados.clear();
    return true;
}

