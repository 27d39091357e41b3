#pragma once
// The program's own bound of a wait for a server's answer. libpq waits
// without end, and the MariaDB client's time-outs count each read alone (a
// round trip of several statements, or an answer that trickles in, would
// wait several times over): one thread watches every bounded wait of the
// process and shuts the link of one that runs past its bound, so that the
// call in course fails as on a broken link. The bound counts silence: each
// answer the server hands back (a statement's result, a row) renews it, and
// so does each chunk of a large answer the link receives while the client
// library reads it whole inside one call.
#include <QtGlobal>

#include <atomic>
#include <memory>

class Plazo {
public:
    // Nothing watched.
    Plazo() = default;
    // Watches the link's socket from now for ms; a socket below 0 or ms 0:
    // nothing is watched. vencido, when given, is set when the bound passed
    // and the link was shut (it must outlive the object).
    Plazo(int socket, qint64 ms, std::atomic<bool>* vencido = nullptr);
    // A link still being made (a driver's opening): its socket is not known
    // yet. Past the bound, the stream sockets the process made since this
    // call that are linked to that port (0: any) are shut. trasIngresoMs:
    // once the client library says the login is done on this thread
    // (IngresoHecho), the bound of what the driver sends after it, from then
    // on that socket alone; 0 the login is not seen, ms bounds the whole opening.
    static Plazo Apertura(qint64 ms, int puerto, std::atomic<bool>* vencido = nullptr, qint64 trasIngresoMs = 0);
    // The client library finished the login of the opening in course on this
    // thread, on that socket (told by the library's own call, IngresoServidor).
    static void IngresoHecho(int socket);
    // The driver's opening in course on this thread got an answer after the
    // login (a statement of its own): its bound runs again, whole, from now.
    static void RespuestaEnApertura();
    // A signal the process noted (a set-up's Ctrl-C or SIGTERM): the waits in
    // course, and those begun before the signal is taken, are cut as a fired
    // bound cuts them. Safe inside a signal handler. Only while Atiende is on.
    static void Interrumpe();
    // Whether the waits heed Interrumpe (while a set-up's handlers stand):
    // the watcher then looks at the signals noted several times a second.
    static void Atiende(bool si);
    // The signals noted so far are taken (the caller stops and undoes):
    // later waits run until another one comes, each cut after well under a
    // second of silence, so that the undo that follows cannot hold the end.
    static void InterrupcionAtendida();
    ~Plazo();
    Plazo(Plazo&& o) noexcept = default;
    Plazo& operator=(Plazo&& o) noexcept;
    Plazo(const Plazo&) = delete;
    Plazo& operator=(const Plazo&) = delete;
    // The server answered: the bound runs again, whole, from now.
    void Renueva();
    // The bound passed and the link was shut: whatever the driver made of
    // the call (MariaDB takes a result cut short for a statement without
    // rows), it failed.
    bool Vencido() const;
    // The bound watched, in ms (0 none).
    qint64 Ms() const;
    struct Control;

private:
    std::shared_ptr<Control> c_;
};
