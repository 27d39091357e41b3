#include "data/IngresoServidor.h"

#include "data/Plazo.h"

#include <dlfcn.h>
#include <libpq-fe.h>

namespace IngresoServidor {

void* SimboloMysql(const char* nombre)
{
    for (const char* lib : {"libmariadb.so.3", "libmysqlclient.so.21", "libmysqlclient.so.18"})
        if (void* h = dlopen(lib, RTLD_NOW | RTLD_NOLOAD)) {
            void* s = dlsym(h, nombre);
            dlclose(h);
            if (s) return s;
        }
    return nullptr;
}

} // namespace IngresoServidor

extern "C" {

// The QPSQL driver's login: libpq's own, then the opening's bound moves to its socket.
PGconn* PQconnectdb(const char* conninfo)
{
    using Funcion = PGconn* (*)(const char*);
    static const auto propia = reinterpret_cast<Funcion>(dlsym(RTLD_NEXT, "PQconnectdb"));
    PGconn* c = propia ? propia(conninfo) : nullptr;
    if (c && PQstatus(c) == CONNECTION_OK) Plazo::IngresoHecho(PQsocket(c));
    return c;
}

// The QPSQL driver's own statements of its opening (and any it sends so):
// each answer renews the bound of an opening in course on this thread.
PGresult* PQexec(PGconn* conn, const char* query)
{
    using Funcion = PGresult* (*)(PGconn*, const char*);
    static const auto propia = reinterpret_cast<Funcion>(dlsym(RTLD_NEXT, "PQexec"));
    PGresult* r = propia ? propia(conn, query) : nullptr;
    Plazo::RespuestaEnApertura();
    return r;
}

// The QMYSQL driver's login, as the client library declares it (MYSQL* as void*).
void* mysql_real_connect(void* mysql, const char* host, const char* user, const char* passwd, const char* db,
                         unsigned int port, const char* unix_socket, unsigned long clientflag)
{
    using Funcion = void* (*)(void*, const char*, const char*, const char*, const char*, unsigned int, const char*,
                              unsigned long);
    using FuncionSocket = unsigned int (*)(void*);
    // the library is the driver's, loaded by the time the driver first calls
    static const auto propia = reinterpret_cast<Funcion>(IngresoServidor::SimboloMysql("mysql_real_connect"));
    static const auto socket = reinterpret_cast<FuncionSocket>(IngresoServidor::SimboloMysql("mysql_get_socket"));
    void* r = propia ? propia(mysql, host, user, passwd, db, port, unix_socket, clientflag) : nullptr;
    if (r && socket) Plazo::IngresoHecho(int(socket(r)));
    return r;
}

// The QMYSQL driver's own statements of its opening: the character set, and
// the check that the server prepares statements.
int mysql_set_character_set(void* mysql, const char* nombre)
{
    using Funcion = int (*)(void*, const char*);
    static const auto propia = reinterpret_cast<Funcion>(IngresoServidor::SimboloMysql("mysql_set_character_set"));
    const int r = propia ? propia(mysql, nombre) : 1;
    Plazo::RespuestaEnApertura();
    return r;
}

int mysql_stmt_prepare(void* stmt, const char* texto, unsigned long largo)
{
    using Funcion = int (*)(void*, const char*, unsigned long);
    // each prepared statement passes here: the look-up once
    static const auto propia = reinterpret_cast<Funcion>(IngresoServidor::SimboloMysql("mysql_stmt_prepare"));
    const int r = propia ? propia(stmt, texto, largo) : 1;
    Plazo::RespuestaEnApertura();
    return r;
}

} // extern "C"

bool IngresoServidor::Visible()
{
    return dlsym(RTLD_DEFAULT, "PQconnectdb") == reinterpret_cast<void*>(&PQconnectdb) &&
           dlsym(RTLD_DEFAULT, "mysql_real_connect") == reinterpret_cast<void*>(&mysql_real_connect);
}
