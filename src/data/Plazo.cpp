#include "data/Plazo.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <arpa/inet.h>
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
        if (c->limite < despierta_) {
            despierta_ = c->limite;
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
        c->limite = Ahora() + c->ms * 1000000;
        despierta_ = std::min<qint64>(despierta_, c->limite);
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
    void Corre()
    {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            const qint64 ahora = Ahora();
            despierta_ = std::numeric_limits<qint64>::max();
            for (auto& e : esperas_) {
                if (e->vencida) continue;
                const qint64 limite = e->limite;
                if (limite <= ahora) {
                    // told before the link is shut: the waiting call may report at once
                    e->vencida = true;
                    if (e->aviso) *e->aviso = true;
                    // both ways: the client library's wait wakes and reads the end of the link
                    if (e->apertura)
                        for (int s : SocketsNuevos(*e)) ::shutdown(s, SHUT_RDWR);
                    else
                        ::shutdown(e->socket, SHUT_RDWR);
                } else {
                    despierta_ = std::min(despierta_, limite);
                }
            }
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
    c_->limite = Ahora() + ms * 1000000;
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
    aperturaDelHilo.reset();
    if (c && socket >= 0) Vigia::Unico().Ingreso(c, socket);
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
