#pragma once
// Stored SQL queries with the users allowed to run them, and the date
// placeholders a stored query may hold.
#include <QString>
#include <QStringList>

class QWidget;

namespace RutinasGenerales {

// Mode "N" inserts a new query (its number is handed back), anything else
// updates the numbered one and replaces its user rows. True when every
// statement succeeded; otherwise everything is rolled back.
bool GrabaConsultaSQL(const QString& modo, qint16& numero, const QString& titulo, const QString& sentencia,
                      const QString& asincronico, const QStringList& usuarios, const QString& camposFijos,
                      const QString& campoDinamico, const QString& campoValor, const QString& campoTotal,
                      qint16 decimales);
qint16 ProximoNumeroConsultaSQL();

} // namespace RutinasGenerales

namespace RutinasBaseDatos {

bool TieneVariablesFecha(const QString& sql);
// Dates are day numbers; display writes dates "dd/MMM/yyyy" instead of SQL
// literals. Each marker of the text is replaced once: a value that holds a
// marker is not expanded again.
QString ReemplazaVariablesFecha(const QString& sql, double desde, double hasta, const QString& desdeDato,
                                const QString& hastaDato, bool mostrar);
// The same with today's date given (the routine above takes the clock's).
QString ReemplazaVariablesFecha(const QString& sql, double desde, double hasta, const QString& desdeDato,
                                const QString& hastaDato, bool mostrar, double hoy);
// "{FD};Desde Fecha" ... "{TH};Hasta Dato".
void ListaVariablesFecha(QWidget* lista);

} // namespace RutinasBaseDatos
