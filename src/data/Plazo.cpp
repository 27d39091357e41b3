#include "data/Plazo.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

// One thread watches every bounded wait of the process. It sleeps until the
// nearest bound; a wait that ends first is only taken off the list, so a new
// one, bounded later than the thread already sleeps, costs no wake-up.
class Vigia {
public:
    using Reloj = std::chrono::steady_clock;
    static Vigia& Unico()
    {
        // never destroyed: connections still open at the process's end are
        // closed by an exit handler that runs after the statics made later
        // go, and may still wait on the server then
        static Vigia* v = new Vigia;
        return *v;
    }
    quint64 Vigila(int socket, Reloj::time_point limite, std::atomic<bool>* vencido)
    {
        const std::lock_guard<std::mutex> l(m_);
        if (!hilo_.joinable()) hilo_ = std::thread([this] { Corre(); });
        esperas_.push_back({++ultimo_, socket, limite, vencido});
        if (limite < despierta_) {
            despierta_ = limite;
            cv_.notify_one();
        }
        return ultimo_;
    }
    bool Vencida(quint64 id)
    {
        const std::lock_guard<std::mutex> l(m_);
        for (auto it = esperas_.rbegin(); it != esperas_.rend(); ++it)
            if (it->id == id) return it->socket < 0;
        return false;
    }
    void Suelta(quint64 id)
    {
        const std::lock_guard<std::mutex> l(m_);
        // the newest wait is nearly always the one that ends
        for (auto it = esperas_.rbegin(); it != esperas_.rend(); ++it)
            if (it->id == id) {
                esperas_.erase(std::next(it).base());
                return;
            }
    }

private:
    struct Espera {
        quint64 id;
        int socket;
        Reloj::time_point limite;
        std::atomic<bool>* vencido;
    };
    void Corre()
    {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            const auto ahora = Reloj::now();
            despierta_ = Reloj::time_point::max();
            for (Espera& e : esperas_) {
                if (e.socket < 0) continue;
                if (e.limite <= ahora) {
                    // told before the link is shut: the waiting call may report at once
                    if (e.vencido) *e.vencido = true;
                    // both ways: the client library's wait wakes and reads the end of the link
                    ::shutdown(e.socket, SHUT_RDWR);
                    e.socket = -1;
                } else {
                    despierta_ = std::min(despierta_, e.limite);
                }
            }
            if (despierta_ == Reloj::time_point::max()) cv_.wait(l);
            else cv_.wait_until(l, despierta_);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::thread hilo_;
    std::vector<Espera> esperas_;
    Reloj::time_point despierta_ = Reloj::time_point::max();
    quint64 ultimo_ = 0;
};

} // namespace

Plazo::Plazo(int socket, qint64 ms, std::atomic<bool>* vencido)
{
    if (socket < 0 || ms <= 0) return;
    id_ = Vigia::Unico().Vigila(socket, Vigia::Reloj::now() + std::chrono::milliseconds(ms), vencido);
}

bool Plazo::Vencido() const { return id_ && Vigia::Unico().Vencida(id_); }

Plazo::~Plazo()
{
    if (id_) Vigia::Unico().Suelta(id_);
}

Plazo& Plazo::operator=(Plazo&& o) noexcept
{
    if (this != &o) {
        if (id_) Vigia::Unico().Suelta(id_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}
