#pragma once
// The client libraries' login, as the program sees it. The Qt drivers make
// the login and then send statements of their own inside one opening; the
// program takes the libraries' login call (PQconnectdb, mysql_real_connect)
// on its way, so that the opening's bound learns where the login ends and
// what follows it is bound as any wait on that link (Plazo::IngresoHecho),
// and the calls of the driver's own statements of its opening (PQexec,
// mysql_set_character_set, mysql_stmt_prepare), whose answers renew it.
// The real calls are those of the client library the driver itself loaded,
// whatever its name.
class QSqlDriver;

namespace IngresoServidor {

// The driver reaches the program's login calls (the program exports them)
// and the real ones, with the call that names the link, are found in the
// client library it loaded: without it the opening is bound whole from its start.
bool Visible(const QSqlDriver* driver);

// A call of the client library the driver loaded (the program is built
// without the library's headers); null when that library has none.
void* Simbolo(const QSqlDriver* driver, const char* nombre);

// The next PostgreSQL login on this thread keeps the SQL state of the
// server's refusal (the driver keeps only its text, in the server's
// language): its message then carries the state after the severity and the
// server's own place on a line of its own. One login, never a second one
// only to ask.
void GuardarEstadoDelRechazo();
// The state that login's refusal carried; empty when none came.
const char* EstadoDelRechazo();

} // namespace IngresoServidor
