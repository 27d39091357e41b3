#pragma once
// The program's own bound of a wait for a server's answer. libpq waits
// without end, and the MariaDB client's time-outs count each read alone (a
// round trip of several statements, or an answer that trickles in, would
// wait several times over): one thread watches every bounded wait of the
// process and shuts the link of one that runs past its bound, so that the
// call in course fails as on a broken link.
#include <QtGlobal>

#include <atomic>

class Plazo {
public:
    // Nothing watched.
    Plazo() = default;
    // Watches the link's socket from now for ms; a socket below 0 or ms 0:
    // nothing is watched. vencido, when given, is set when the bound passed
    // and the link was shut (it must outlive the object).
    Plazo(int socket, qint64 ms, std::atomic<bool>* vencido = nullptr);
    ~Plazo();
    Plazo(Plazo&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    Plazo& operator=(Plazo&& o) noexcept;
    Plazo(const Plazo&) = delete;
    Plazo& operator=(const Plazo&) = delete;
    // The bound passed and the link was shut: whatever the driver made of
    // the call (MariaDB takes a result cut short for a statement without
    // rows), it failed.
    bool Vencido() const;

private:
    quint64 id_ = 0;
};
