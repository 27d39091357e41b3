#include "data/IngresoServidor.h"

#include "data/Plazo.h"

#include <QSqlDriver>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <libpq-fe.h>
#include <typeinfo>

extern "C" {
PGconn* PQconnectdb(const char* conninfo);
void* mysql_real_connect(void* mysql, const char* host, const char* user, const char* passwd, const char* db,
                         unsigned int port, const char* unix_socket, unsigned long clientflag);
}

namespace {

// The call as the object holding that address (a driver) sees it among its
// own dependencies, the client library it loaded whatever its name; never
// the program's own copy, which the drivers reach first.
void* DelObjeto(const void* direccion, const char* nombre)
{
    Dl_info objeto{};
    if (!direccion || !dladdr(direccion, &objeto) || !objeto.dli_fname) return nullptr;
    void* h = dlopen(objeto.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!h) return nullptr;
    void* s = dlsym(h, nombre);
    dlclose(h);
    Dl_info hallado{}, propio{};
    if (!s || !dladdr(s, &hallado) || !dladdr(reinterpret_cast<const void*>(&DelObjeto), &propio) ||
        hallado.dli_fbase == propio.dli_fbase)
        return nullptr;
    return s;
}

// The library's own call, looked up once: in what the caller (the driver)
// loaded, else in the libraries the program itself links.
template <class F>
F Propia(std::atomic<void*>& hallada, const char* nombre, const void* llamador)
{
    void* f = hallada.load(std::memory_order_acquire);
    if (!f) {
        f = DelObjeto(llamador, nombre);
        if (!f) f = dlsym(RTLD_NEXT, nombre);
        if (f) hallada.store(f, std::memory_order_release);
    }
    return reinterpret_cast<F>(f);
}

#define RIVI_LLAMADOR __builtin_return_address(0)

thread_local bool guardarEstado = false;
thread_local char estadoRechazo[6] = {};

// libpq's login with the state in its message: the opening's bound (or a
// signal) shuts the socket, which ends the wait as a failure.
PGconn* IngresoConEstado(const char* conninfo)
{
    PGconn* c = PQconnectStart(conninfo);
    if (!c || PQstatus(c) == CONNECTION_BAD) return c;
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    PostgresPollingStatusType paso = PGRES_POLLING_WRITING;
    while (paso != PGRES_POLLING_OK && paso != PGRES_POLLING_FAILED) {
        pollfd p{PQsocket(c), short(paso == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int listo = ::poll(&p, 1, -1);
        if (listo < 0 && errno != EINTR) break;
        if (listo > 0) paso = PQconnectPoll(c);
    }
    if (PQstatus(c) == CONNECTION_OK) {
        PQsetErrorVerbosity(c, PQERRORS_DEFAULT);
        return c;
    }
    // "...: FATAL:  28P01: text"
    const char* m = PQerrorMessage(c);
    for (const char* x = m ? std::strstr(m, ":  ") : nullptr; x; x = std::strstr(x + 1, ":  ")) {
        const char* e = x + 3;
        bool es = std::strlen(e) > 6 && e[5] == ':';
        for (int i = 0; es && i < 5; ++i) es = (e[i] >= '0' && e[i] <= '9') || (e[i] >= 'A' && e[i] <= 'Z');
        if (es) {
            std::memcpy(estadoRechazo, e, 5);
            break;
        }
    }
    return c;
}

} // namespace

namespace IngresoServidor {

void* Simbolo(const QSqlDriver* driver, const char* nombre)
{
    // the driver's type lives in its plugin, beside the library it loaded
    return driver ? DelObjeto(&typeid(*driver), nombre) : nullptr;
}

void GuardarEstadoDelRechazo()
{
    guardarEstado = true;
    estadoRechazo[0] = 0;
}

const char* EstadoDelRechazo() { return estadoRechazo; }

bool Visible(const QSqlDriver* driver)
{
    // each engine's login, the program's own copy of it, and the call that names the link
    const struct {
        const char* ingreso;
        void* propia;
        const char* socket;
    } llamadas[] = {{"PQconnectdb", reinterpret_cast<void*>(&PQconnectdb), "PQsocket"},
                    {"mysql_real_connect", reinterpret_cast<void*>(&mysql_real_connect), "mysql_get_socket"}};
    for (const auto& l : llamadas)
        if (Simbolo(driver, l.ingreso) && Simbolo(driver, l.socket)) return dlsym(RTLD_DEFAULT, l.ingreso) == l.propia;
    return false;
}

} // namespace IngresoServidor

extern "C" {

// The QPSQL driver's login: libpq's own, then the opening's bound moves to its socket.
PGconn* PQconnectdb(const char* conninfo)
{
    using Funcion = PGconn* (*)(const char*);
    using FuncionSocket = int (*)(const PGconn*);
    static std::atomic<void*> propia, socket;
    const auto f = Propia<Funcion>(propia, "PQconnectdb", RIVI_LLAMADOR);
    const bool conEstado = guardarEstado;
    guardarEstado = false;
    PGconn* c = conEstado ? IngresoConEstado(conninfo) : f ? f(conninfo) : nullptr;
    const auto s = Propia<FuncionSocket>(socket, "PQsocket", RIVI_LLAMADOR);
    if (c && s && PQstatus(c) == CONNECTION_OK) Plazo::IngresoHecho(s(c));
    return c;
}

// The QPSQL driver's own statements of its opening (and any it sends so):
// each answer renews the bound of an opening in course on this thread.
PGresult* PQexec(PGconn* conn, const char* query)
{
    using Funcion = PGresult* (*)(PGconn*, const char*);
    static std::atomic<void*> propia;
    const auto f = Propia<Funcion>(propia, "PQexec", RIVI_LLAMADOR);
    PGresult* r = f ? f(conn, query) : nullptr;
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
    static std::atomic<void*> propia, socket;
    const auto f = Propia<Funcion>(propia, "mysql_real_connect", RIVI_LLAMADOR);
    void* r = f ? f(mysql, host, user, passwd, db, port, unix_socket, clientflag) : nullptr;
    const auto s = Propia<FuncionSocket>(socket, "mysql_get_socket", RIVI_LLAMADOR);
    if (r && s) Plazo::IngresoHecho(int(s(r)));
    return r;
}

// The QMYSQL driver's own statements of its opening: the character set, and
// the check that the server prepares statements.
int mysql_set_character_set(void* mysql, const char* nombre)
{
    using Funcion = int (*)(void*, const char*);
    static std::atomic<void*> propia;
    const auto f = Propia<Funcion>(propia, "mysql_set_character_set", RIVI_LLAMADOR);
    const int r = f ? f(mysql, nombre) : 1;
    Plazo::RespuestaEnApertura();
    return r;
}

int mysql_stmt_prepare(void* stmt, const char* texto, unsigned long largo)
{
    using Funcion = int (*)(void*, const char*, unsigned long);
    // each prepared statement passes here: the look-up once
    static std::atomic<void*> propia;
    const auto f = Propia<Funcion>(propia, "mysql_stmt_prepare", RIVI_LLAMADOR);
    const int r = f ? f(stmt, texto, largo) : 1;
    Plazo::RespuestaEnApertura();
    return r;
}

} // extern "C"
