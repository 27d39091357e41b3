#pragma once
// The audit trail: one AUDITA row per audited operation, with the record's
// key turned into a readable text by table. Written only while the company's
// audit switch and security are on; the row joins the caller's open
// transaction on ConexionGestion.
#include <QString>

namespace RutinasPelvor {

// True when the row was written or the operation is not audited.
bool GrabaAuditoria(const QString& menu, const QString& operacion, const QString& clave,
                    const QString& detalles, const QString& tabla);
// A change of a parameter-table row: mode "I", "U" or "E".
bool AuditaTablas(const QString& modo, const QString& clave, const QString& antes, const QString& despues);
// The readable key of a raw key by table (and, for the account tables, by
// menu and operation).
QString ClaveLegibleAuditoria(const QString& menu, const QString& operacion, const QString& clave,
                              const QString& tabla);

} // namespace RutinasPelvor

namespace RutinasBaseDatos {
// Writes the row; true when the insert succeeded.
bool InsertaAuditoria(const QString& menu, const QString& operacion, const QString& clave,
                      const QString& detalles, const QString& tabla);
// The program's version written in each row ("major.minor.revision").
extern QString VersionPrograma;
} // namespace RutinasBaseDatos
