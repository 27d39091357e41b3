/*
 * Keeps the stored answers of the registry lookup by CUIT and turns an answer's XML into keyed
 * text lines. A lookup first finds or inserts its row, which is updated once the answer has been
 * read. For the text, a read resets the line and key vectors and the counter, the tree walk adds
 * the lines, and the sort comes last, reordering the keys while the lines stay where they were.
 */
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSPadronConsulta.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsAFIPWSCI.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "platform/DocumentoXml.h"

#include <QDate>
#include <libxml/tree.h>
#include <algorithm>

namespace AFIPWS {

namespace CI = ConstantesInicio;

// The sign of the result tells the caller what it got: row 57 comes back as -57 when its stored
// answer is to be reused (its XML is then in r.XMLRecibido), as 57 when it was just inserted, and
// 0 means the insert failed.
qint32 BuscarAFIPWSCI(ClsCtacliWSFE& r, ClsAFIPWSCI& fila, bool reutilizar)
{
    auto& con = CI::ConexionGestionDatos;
    fila.ConexionActiva(con);
    const auto& p = Types::ParametrosEmpresa;
    auto Q = [](const QString& t) { return RutinasBaseDatos::Comillas(t); };
    if (reutilizar) {
        // Rows still at S or marked E do not match, so an unfinished or refused query is not
        // reused.
        const QString sql = QStringLiteral("SELECT * FROM AFIPWSCI WHERE CUIT=") + Q(r.CUIT) + QStringLiteral(" AND FECHAVALIDEZ>=") +
                            RutinasBaseDatos::FechaSQLDatos(qint32(Vb::FechaOle(QDate::currentDate()))) +
                            QStringLiteral(" AND MODO=") + Q(p.WSModo) + QStringLiteral(" AND (RESULTADO=") + Q(QStringLiteral("A")) +
                            QStringLiteral(" OR RESULTADO=") + Q(QStringLiteral("I")) + QStringLiteral(" OR RESULTADO=") +
                            Q(QStringLiteral("N")) + QStringLiteral(") AND XMLDEVUELTO IS NOT NULL") +
                            QStringLiteral(" ORDER BY FECHAVALIDEZ DESC,ID DESC");
        if (fila.Leer(0, false, sql)) {
            r.XMLRecibido = fila.XMLDEVUELTO();
            return -fila.ID();
        }
    }
    fila.Limpiar();
    fila.IDWSAA(p.WSIdTicket);
    fila.MODO(p.WSModo);
    fila.CLTEPROV(r.CLTEPROV);
    fila.NROCLTEPROV(r.Cliente);
    fila.RAZONSOCIAL(r.RAZONSOCIALREAL());
    fila.CUIT(r.CUIT);
    fila.RESULTADO(QStringLiteral("S"));
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    if (!fila.Grabar(QStringLiteral("I"))) {
        RutinasBaseDatos::Transaccion(con, QStringLiteral("R"));
        return 0;
    }
    RutinasBaseDatos::Transaccion(con, QStringLiteral("C"));
    return fila.ID();
}

bool GrabarAFIPWSCI(ClsAFIPWSCI& fila)
{
    auto& con = CI::ConexionGestionDatos;
    fila.ConexionActiva(con);
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    const bool ok = fila.Grabar(QStringLiteral("U"));
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

void AgregaLineaPadron(QVector<QString>& lineas, QVector<QString>& claves, int& cuenta, const QString& linea,
                       const QString& clave)
{
    ++cuenta;
    if (cuenta > lineas.size() - 1) {
        lineas.resize(cuenta + 10 + 1);
        claves.resize(cuenta + 10 + 1);
    }
    lineas[cuenta] = linea;
    QString k = clave;
    // These keys can repeat, so the line's index is added to keep the order of arrival: 15 at
    // index 7 becomes 1507. The index is taken modulo 100.
    if (clave == QLatin1String("01") || clave == QLatin1String("15"))
        k += QStringLiteral("%1").arg(cuenta % 100, 2, 10, QLatin1Char('0'));
    claves[cuenta] = k;
}

// On return orden[i] is the index in the line vector of the i-th line in key order. Unused slots
// have empty keys and sort first, so a reader has to skip blank lines.
void OrdenaLineasPadron(QVector<QString>& claves, QVector<int>& orden)
{
    // a stable sort: equal keys keep the order of the answer
    orden.resize(claves.size());
    for (int i = 0; i < claves.size(); ++i) orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return claves[a] < claves[b]; });
    QVector<QString> ordenadas(claves.size());
    for (int i = 0; i < orden.size(); ++i) ordenadas[i] = std::move(claves[orden[i]]);
    claves = std::move(ordenadas);
}

void LeerRespuestaPadron(const QString& respuesta, QVector<QString>& lineas, QVector<QString>& claves, int& cuenta,
                         QString& estadoClave, double& fechaRespuesta, QString& error)
{
    lineas = QVector<QString>(11);
    claves = QVector<QString>(11);
    cuenta = -1;
    DocumentoXml::Documento d;
    // An answer that does not load leaves blank lines and cuenta at -1; state, date and error keep
    // the caller's values.
    if (!d.Cargar(respuesta)) return;
    // the walk reads the element names as written, prefixes included
    int visitas = 0;
    RecorreNodoPadron(d.Manejador()->children, visitas, lineas, cuenta, claves, estadoClave, fechaRespuesta, error);
}

// The nodes share the lists and the counter: a later node's lines follow the earlier ones, and its
// state, date or error replaces theirs.
void LeerRespuestaPadron(const QList<DocumentoXml::Nodo>& nodos, QVector<QString>& lineas, QVector<QString>& claves, int& cuenta,
                         QString& estadoClave, double& fechaRespuesta, QString& error)
{
    lineas = QVector<QString>(11);
    claves = QVector<QString>(11);
    cuenta = -1;
    int visitas = 0;
    for (const DocumentoXml::Nodo& n : nodos)
        if (n.Existe())
            RecorreNodoPadron(const_cast<xmlNode*>(n.Manejador())->children, visitas, lineas, cuenta, claves, estadoClave,
                              fechaRespuesta, error);
}

} // namespace AFIPWS
