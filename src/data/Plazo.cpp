#include "data/Plazo.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <linux/tcp.h>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using Reloj = std::chrono::steady_clock;

struct Plazo::Control {
    int socket = -1;
    qint64 ms = 0;
    // ns of the steady clock: renewed by the waiting thread without a lock
    std::atomic<qint64> limite{0};
    std::atomic<bool> vencida{false};
    std::atomic<bool>* aviso = nullptr;
    // an opening: the sockets open before it, and the server's port
    bool apertura = false;
    std::vector<int> antes;
    int puerto = 0;
    qint64 trasIngreso = 0;
    // the bytes the link had received at the last renewal (-1: not known, a
    // link without that count), and when they are looked at next (ns)
    qint64 recibidos = -1;
    std::atomic<qint64> muestra{0};
};

namespace {

qint64 Ahora() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now().time_since_epoch()).count(); }

std::vector<int> Descriptores()
{
    std::vector<int> r;
    const QStringList nombres = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : nombres) {
        bool ok = false;
        const int fd = n.toInt(&ok);
        if (ok) r.push_back(fd);
    }
    std::sort(r.begin(), r.end());
    return r;
}

// A large answer comes in chunks that the client library reads whole inside
// one call (MariaDB's driver stores a result with its statement; libpq a
// result with its last row): a chunk of this size received since the last
// renewal is an answer as a row is. A trickle of bytes makes none.
constexpr qint64 kTrozo = 16 * 1024;
// How often a wait's link is looked at for those chunks (ns): what a renewal
// found this way may come this much late.
constexpr qint64 kMuestra = 250'000'000;

// The bytes a TCP link has received; -1 another kind of link.
qint64 Recibidos(int socket)
{
    tcp_info info {};
    socklen_t largo = sizeof(info);
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &largo) != 0 ||
        largo < socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof(info.tcpi_bytes_received)))
        return -1;
    return qint64(info.tcpi_bytes_received);
}

// The link of a wait received a chunk since the last renewal: the bound runs again from now.
void Muestra(Plazo::Control& c, qint64 ahora)
{
    c.muestra = ahora + kMuestra;
    const qint64 recibidos = Recibidos(c.socket);
    if (recibidos < 0 || recibidos - c.recibidos < kTrozo) return;
    c.recibidos = recibidos;
    c.limite = std::max<qint64>(c.limite, ahora + c.ms * 1000000);
}

// The sockets made since the opening began that are linked to its server.
std::vector<int> SocketsNuevos(const Plazo::Control& c)
{
    std::vector<int> r;
    for (int fd : Descriptores()) {
        if (std::binary_search(c.antes.begin(), c.antes.end(), fd)) continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage otro{};
        socklen_t largo = sizeof(otro);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&otro), &largo) != 0) continue;
        int puerto = 0;
        if (otro.ss_family == AF_INET) puerto = ntohs(reinterpret_cast<sockaddr_in*>(&otro)->sin_port);
        else if (otro.ss_family == AF_INET6) puerto = ntohs(reinterpret_cast<sockaddr_in6*>(&otro)->sin6_port);
        else if (otro.ss_family != AF_UNIX) continue;
        if (c.puerto > 0 && puerto > 0 && puerto != c.puerto) continue;
        r.push_back(fd);
    }
    return r;
}

// The signals noted (Interrumpe, from a handler), those taken, and whether
// waits heed them at all.
std::atomic<int> gSenales{0}, gAtendidas{0};
std::atomic<bool> gAtiende{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "Interrumpe runs inside a signal handler");

bool Interrumpida() { return gAtiende.load() && gSenales.load() != gAtendidas.load(); }

// Once a signal was taken the build only undoes and ends: a server silent
// for this long then is not waited for (what it leaves stays journaled).
constexpr qint64 kTrasSenalMs = 600;
std::atomic<bool> gTomada{false};
bool TrasSenal() { return gAtiende.load() && gTomada.load(); }

// How often the waits are looked at while signals are heeded, or while an
// opening that was cut may still make links (ns).
constexpr qint64 kMiraSenales = 50'000'000;

// One thread watches every bounded wait of the process. It sleeps until the
// nearest bound; a wait that ends first is only taken off the list, and a
// renewed one only moves its bound later, so neither costs a wake-up.
class Vigia {
public:
    static Vigia& Unico()
    {
        // never destroyed: connections still open at the process's end are
        // closed by an exit handler that runs after the statics made later
        // go, and may still wait on the server then
        static Vigia* v = new Vigia;
        return *v;
    }
    void Vigila(const std::shared_ptr<Plazo::Control>& c)
    {
        const std::lock_guard<std::mutex> l(m_);
        if (!hilo_.joinable()) hilo_ = std::thread([this] { Corre(); });
        esperas_.push_back(c);
        if (Proxima(*c) < despierta_) {
            despierta_ = Proxima(*c);
            cv_.notify_one();
        }
    }
    // The opening's login is done: from now on its socket is watched as any wait.
    void Ingreso(const std::shared_ptr<Plazo::Control>& c, int socket)
    {
        const std::lock_guard<std::mutex> l(m_);
        if (c->vencida || !c->apertura) return;
        c->apertura = false;
        c->socket = socket;
        c->ms = c->trasIngreso;
        c->recibidos = Recibidos(socket);
        c->limite = Ahora() + c->ms * 1000000;
        if (c->recibidos >= 0) c->muestra = Ahora() + kMuestra;
        despierta_ = std::min<qint64>(despierta_, Proxima(*c));
        cv_.notify_one();
    }
    void Despierta()
    {
        const std::lock_guard<std::mutex> l(m_);
        despierta_ = Ahora();
        cv_.notify_one();
    }
    void Suelta(const Plazo::Control* c)
    {
        const std::lock_guard<std::mutex> l(m_);
        // the newest wait is nearly always the one that ends
        for (auto it = esperas_.rbegin(); it != esperas_.rend(); ++it)
            if (it->get() == c) {
                esperas_.erase(std::next(it).base());
                return;
            }
    }

private:
    // When the wait is looked at next: its bound, or its link's next look.
    static qint64 Proxima(const Plazo::Control& c)
    {
        return c.recibidos >= 0 && !c.apertura ? std::min<qint64>(c.limite, c.muestra) : qint64(c.limite);
    }
    void Corre()
    {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            const qint64 ahora = Ahora();
            despierta_ = std::numeric_limits<qint64>::max();
            // a signal noted and not yet taken cuts every wait as its bound would
            const bool interrumpida = Interrumpida();
            const bool trasSenal = TrasSenal();
            bool mirar = gAtiende && !esperas_.empty();
            for (auto& e : esperas_) {
                if (e->vencida) {
                    // an opening cut before its link was made: a link it makes later is shut too
                    if (e->apertura) {
                        for (int s : SocketsNuevos(*e)) ::shutdown(s, SHUT_RDWR);
                        mirar = true;
                    }
                    continue;
                }
                if (e->recibidos >= 0 && !e->apertura && (e->muestra <= ahora || e->limite <= ahora)) Muestra(*e, ahora);
                qint64 limite = e->limite;
                if (trasSenal && e->ms > kTrasSenalMs) limite -= (e->ms - kTrasSenalMs) * 1000000;
                if (limite <= ahora || interrumpida) {
                    // told before the link is shut: the waiting call may report at once
                    e->vencida = true;
                    if (e->aviso) *e->aviso = true;
                    // both ways: the client library's wait wakes and reads the end of the link
                    if (e->apertura)
                        for (int s : SocketsNuevos(*e)) ::shutdown(s, SHUT_RDWR);
                    else
                        ::shutdown(e->socket, SHUT_RDWR);
                } else {
                    despierta_ = std::min(despierta_, Proxima(*e));
                }
            }
            if (mirar) despierta_ = std::min(despierta_, ahora + kMiraSenales);
            if (despierta_ == std::numeric_limits<qint64>::max()) cv_.wait(l);
            else cv_.wait_until(l, Reloj::time_point(std::chrono::nanoseconds(despierta_)));
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::thread hilo_;
    std::vector<std::shared_ptr<Plazo::Control>> esperas_;
    qint64 despierta_ = std::numeric_limits<qint64>::max();
};

// The opening in course on this thread, which the login's end moves to its socket.
thread_local std::weak_ptr<Plazo::Control> aperturaDelHilo;

} // namespace

Plazo::Plazo(int socket, qint64 ms, std::atomic<bool>* vencido)
{
    if (socket < 0 || ms <= 0) return;
    c_ = std::make_shared<Control>();
    c_->socket = socket;
    c_->ms = ms;
    c_->aviso = vencido;
    c_->recibidos = Recibidos(socket);
    c_->limite = Ahora() + ms * 1000000;
    c_->muestra = Ahora() + kMuestra;
    Vigia::Unico().Vigila(c_);
}

Plazo Plazo::Apertura(qint64 ms, int puerto, std::atomic<bool>* vencido, qint64 trasIngresoMs)
{
    Plazo p;
    if (ms <= 0) return p;
    p.c_ = std::make_shared<Control>();
    p.c_->apertura = true;
    p.c_->trasIngreso = std::max<qint64>(0, trasIngresoMs);
    if (trasIngresoMs > 0) aperturaDelHilo = p.c_;
    p.c_->antes = Descriptores();
    p.c_->puerto = puerto;
    p.c_->ms = ms;
    p.c_->aviso = vencido;
    p.c_->limite = Ahora() + ms * 1000000;
    Vigia::Unico().Vigila(p.c_);
    return p;
}

void Plazo::IngresoHecho(int socket)
{
    const std::shared_ptr<Control> c = aperturaDelHilo.lock();
    if (c && socket >= 0) Vigia::Unico().Ingreso(c, socket);
}

void Plazo::RespuestaEnApertura()
{
    const std::shared_ptr<Control> c = aperturaDelHilo.lock();
    // the login's end was told on this thread, which wrote what is read here
    if (c && !c->vencida && !c->apertura) c->limite.store(Ahora() + c->ms * 1000000, std::memory_order_relaxed);
}

void Plazo::Interrumpe() { gSenales.fetch_add(1); }

void Plazo::Atiende(bool si)
{
    gAtendidas.store(gSenales.load());
    gTomada = false;
    gAtiende = si;
    // a watcher asleep until a far bound looks again
    if (si) Vigia::Unico().Despierta();
}

void Plazo::InterrupcionAtendida()
{
    if (gSenales.load() != gAtendidas.load()) gTomada = true;
    gAtendidas.store(gSenales.load());
}

void Plazo::Renueva()
{
    if (c_ && !c_->vencida) c_->limite.store(Ahora() + c_->ms * 1000000, std::memory_order_relaxed);
}

bool Plazo::Vencido() const { return c_ && c_->vencida; }

qint64 Plazo::Ms() const { return c_ ? c_->ms : 0; }

Plazo::~Plazo()
{
    if (c_) Vigia::Unico().Suelta(c_.get());
}

Plazo& Plazo::operator=(Plazo&& o) noexcept
{
    if (this != &o) {
        if (c_) Vigia::Unico().Suelta(c_.get());
        c_ = std::move(o.c_);
    }
    return *this;
}
