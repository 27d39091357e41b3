#pragma once
// Names from outside the program (a database, schema, user or table prefix)
// as the engine behind a connection writes and holds them: every such name
// reaches SQL, and the advice printed, only through Identificador.
#include <QString>

class MotorBase;

namespace MotorNombres {

// The name as a statement writes it: in the engine's identifier quotes, each
// quote inside doubled, so that any name reaches SQL as one name.
QString Identificador(const MotorBase& motor, const QString& nombre);

// Why the engine cannot hold the name as given (it would refuse or cut it);
// empty when it can.
QString Imposible(const MotorBase& motor, const QString& nombre);

} // namespace MotorNombres
