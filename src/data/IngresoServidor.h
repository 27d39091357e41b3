#pragma once
// The client libraries' login, as the program sees it. The Qt drivers make
// the login and then send statements of their own inside one opening; the
// program takes the libraries' login call (PQconnectdb, mysql_real_connect)
// on its way, so that the opening's bound learns where the login ends and
// what follows it is bound as any wait on that link (Plazo::IngresoHecho),
// and the calls of the driver's own statements of its opening (PQexec,
// mysql_set_character_set, mysql_stmt_prepare), whose answers renew it.
namespace IngresoServidor {

// The drivers reach the program's login calls (the program exports them):
// without it an opening is bound whole from its start.
bool Visible();

// A symbol of the MariaDB or MySQL client library the Qt driver loaded (the
// program is built without the library's headers); null when none is loaded.
void* SimboloMysql(const char* nombre);

} // namespace IngresoServidor
