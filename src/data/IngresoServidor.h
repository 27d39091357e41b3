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

} // namespace IngresoServidor
