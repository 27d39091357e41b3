/*
 * Forwards TCP bytes between one accepted client and a server from a single thread, Corre, which
 * owns both sockets and takes one decision per turn: hold, cut, stop a command, or pass on. The
 * test's calls do not touch that traffic directly; they leave a request in atomics, and Corre acts
 * on it at its next turn. Where a request carries a pattern or a count, that data is written first
 * and the atomic that announces it last. Paquetes follows the packet numbers the client was given,
 * so that CorteEnCurso can forge a last packet in sequence. Later links run apart, each in its own
 * Pasa thread.
 */
#include "support/Relevo.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <limits>

namespace Soporte {

// Read from the steady clock, so a change of the system's time neither shortens nor stretches a
// hold. The values only mean something compared with each other.
qint64 Relevo::AhoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Relevo::Relevo(const QString& host, int puerto, int propioPuerto)
{
    destino_.sin_family = AF_INET;
    destino_.sin_port = htons(quint16(puerto));
    inet_pton(AF_INET, host.toLatin1().constData(), &destino_.sin_addr);
    escucha_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in propia{};
    propia.sin_family = AF_INET;
    propia.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    propia.sin_port = htons(quint16(propioPuerto));
    // the links of an earlier relay at that port may still be closing
    const int si = 1;
    setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof(si));
    socklen_t largo = sizeof(propia);
    // getsockname reads back the port really bound, which matters when propioPuerto is 0 and the
    // system picks one. If any of the three calls fails, puerto_ stays 0.
    if (bind(escucha_, reinterpret_cast<sockaddr*>(&propia), largo) == 0 && listen(escucha_, 4) == 0 &&
        getsockname(escucha_, reinterpret_cast<sockaddr*>(&propia), &largo) == 0)
        puerto_ = ntohs(propia.sin_port);
    // Started last: Corre uses escucha_ and destino_ from its first line.
    hilo_ = std::thread([this] { Corre(); });
}

Relevo::~Relevo()
{
    // The threads' loops poll or sleep for a few milliseconds and test fin_ again, so the joins
    // below end soon after this.
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    // Joined before otros_ is walked, because this thread is the one that appends to that vector.
    // The sockets are closed after the joins, when no thread uses them.
    if (aceptaOtros_.joinable()) aceptaOtros_.join();
    for (std::thread& t : otros_) t.join();
    for (int s : {escucha_, cliente_, servidor_})
        if (s >= 0) close(s);
}

void Relevo::Cortar(int aviso)
{
    // The code goes in before the request, since Corre may cut as soon as it sees pedido_. The
    // wait gives up after 2 s; a hold still running can use that up, because Corre reaches the cut
    // only past its hold branch.
    aviso_ = aviso;
    pedido_ = true;
    QElapsedTimer reloj;
    reloj.start();
    while (!cortado_ && reloj.elapsed() < 2000) QThread::msleep(2);
}

void Relevo::OtrosPasan()
{
    aceptaOtros_ = std::thread([this] {
        // the first link is the relay's own
        while (!fin_ && !conectado_) QThread::msleep(5);
        // Shares the listening socket with Corre, which stops accepting after its first client.
        // The 20 ms timeout lets the thread notice fin_.
        pollfd p{escucha_, POLLIN, 0};
        while (!fin_)
            if (poll(&p, 1, 20) > 0) {
                const int c = accept(escucha_, nullptr, nullptr);
                if (c >= 0) {
                    ++tomados_;
                    otros_.emplace_back([this, c] { Pasa(c); });
                }
            }
    });
}

void Relevo::RetenerOtrosTras(const QByteArray& patron)
{
    // set before a later link's thread reads it
    patronOtros_ = patron;
    // The flag goes up after the pattern: Pasa reads patronOtros_ only once it sees the flag.
    conPatronOtros_ = true;
}

// Copies bytes both ways with blocking reads and writes until a side ends, a write falls short or
// fin_ is set. It keeps its state in locals, so several links can run at once; the shared parts
// are the pattern, its flag and otroRetenido_.
void Relevo::Pasa(int cliente)
{
    const int servidor = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(servidor, reinterpret_cast<const sockaddr*>(&destino_), sizeof(destino_)) == 0) {
        char b[65536];
        bool sigue = true, retenido = false;
        QByteArray visto;
        while (!fin_ && sigue) {
            // held: the server's bytes stay in the system's buffers
            pollfd fds[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            // Once held, only the client is polled and read, so its further bytes still reach the
            // server while the answer stays unread.
            if (poll(fds, retenido ? 1 : 2, 20) <= 0) continue;
            for (int i = 0; i < (retenido ? 1 : 2) && sigue; ++i) {
                if (!fds[i].revents) continue;
                const ssize_t n = read(fds[i].fd, b, sizeof(b));
                sigue = n > 0 && write(fds[1 - i].fd, b, size_t(n)) == n;
                // The search comes after the write, so the server already has the bytes that
                // trigger the hold. Setting retenido also ends the for loop at i = 1, and an
                // answer ready in this same round is not passed.
                if (!sigue || i != 0 || !conPatronOtros_) continue;
                visto.append(b, qsizetype(n));
                if (visto.contains(patronOtros_)) retenido = otroRetenido_ = true;
                else visto = visto.right(patronOtros_.size());
            }
        }
    }
    close(servidor);
    close(cliente);
}

void Relevo::CortarPrograma()
{
    // held for good first: the relay's thread, at its next turn, passes nothing more
    retenerHasta_ = std::numeric_limits<qint64>::max();
    // Gives Corre time to finish the turn it may be in, whose poll lasts up to 20 ms, before the
    // client's side is shut. The server's socket is left alone.
    QThread::msleep(60);
    if (conectado_) shutdown(cliente_, SHUT_RDWR);
}

void Relevo::DetenerAntes(const QByteArray& patron)
{
    // set before the relay thread reads it
    patronDetener_ = patron;
    conDetener_ = true;
}

void Relevo::CortarTras(const QByteArray& patron)
{
    // set before the relay thread reads it
    patron_ = patron;
    conPatron_ = true;
}

void Relevo::Retener(int maximoMs, qint64 tras, int goteoMs, int trozo)
{
    // At least one byte per drop; with zero the kept bytes would never drain.
    trozo_ = std::max(1, trozo);
    goteo_ = goteoMs;
    if (tras > 0) {
        // tras_ before retenerMs_: Corre takes a positive retenerMs_ as the sign that tras_ is
        // ready.
        tras_ = tras;
        retenerMs_ = maximoMs;
    } else {
        retenerHasta_ = AhoraMs() + maximoMs;
    }
}

void Relevo::RetenerTras(const QByteArray& patron, int maximoMs, bool delServidor, int goteoMs, int trozo)
{
    trozo_ = std::max(1, trozo);
    goteo_ = goteoMs;
    // set before the relay thread reads them
    patronRetener_ = patron;
    retenerTrasMs_ = maximoMs;
    retenerDelServidor_ = delServidor;
    conRetener_ = true;
}

// Called by Corre after the bytes were written, once per direction, so what carries the pattern
// has already passed when the hold begins. It fires once: a match lowers conRetener_, and the
// hold's time counts from the match.
void Relevo::BuscaRetener(const char* b, qint64 n, bool delServidor)
{
    if (!conRetener_ || delServidor != retenerDelServidor_) return;
    vistoRetener_.append(b, qsizetype(n));
    if (!vistoRetener_.contains(patronRetener_)) {
        // The tail kept lets a pattern split between two reads match.
        vistoRetener_ = vistoRetener_.right(patronRetener_.size());
        return;
    }
    conRetener_ = false;
    retenidoDesde_ = AhoraMs();
    retenerHasta_ = retenidoDesde_ + retenerTrasMs_;
}

// Corre calls this in place of its normal turn while a hold with goteo_ runs. The client's bytes
// pass at once; the server's are gathered in guardado_ and let out in drops. With trozo_ 4 and
// goteo_ 50, ten bytes leave as 4, 4 and 2, some 50 ms apart.
void Relevo::Gotea()
{
    char b[65536];
    pollfd fds[2] = {{cliente_, short(finCliente_ ? 0 : POLLIN), 0}, {servidor_, POLLIN, 0}};
    if (servidor_ < 0 || poll(fds, 2, 5) <= 0) QThread::msleep(5);
    else {
        if (fds[0].revents) {
            const ssize_t n = read(cliente_, b, sizeof(b));
            if (n <= 0) finCliente_ = true;
            else if (write(servidor_, b, size_t(n)) != n) pedido_ = true;
        }
        if (fds[1].revents) {
            const ssize_t n = read(servidor_, b, sizeof(b));
            if (n > 0) guardado_.append(b, qsizetype(n));
            else QThread::msleep(5);
        }
    }
    if (!guardado_.isEmpty() && AhoraMs() >= proximoGoteo_) {
        const qint64 n = std::min<qint64>(trozo_, guardado_.size());
        const ssize_t escritos = write(cliente_, guardado_.constData(), size_t(n));
        if (escritos > 0) {
            // Counted as they leave, not as they arrive: secuencia_ must tell what the client has
            // received.
            Paquetes(guardado_.constData(), escritos);
            guardado_.remove(0, qsizetype(escritos));
        }
        proximoGoteo_ = AhoraMs() + goteo_;
    }
}

// Builds a MariaDB error packet when aviso_ is set: 0xff, the code low byte first (1927 becomes
// 0x87 0x07), the SQL state and the text. Then the server's side is closed and the client's only
// half closed.
void Relevo::CorteEnCurso()
{
    if (aviso_) {
        const QByteArray texto = QByteArrayLiteral("Connection was killed");
        QByteArray p;
        p += char(0xff);
        p += char(aviso_ & 0xff);
        p += char(aviso_ >> 8);
        p += QByteArrayLiteral("#70100") + texto;
        QByteArray paquete;
        // The length takes three bytes, low first. Here it is 1 + 2 + 6 + 21 = 30, so the upper
        // two are zero.
        paquete += char(p.size());
        paquete += char(0);
        paquete += char(0);
        // One more than the last packet the client got; right after a command secuencia_ is 0, and
        // this becomes packet 1. The cast to char wraps 255 to 0, as the protocol's one-byte
        // counter does.
        paquete += char(secuencia_ + 1);
        paquete += p;
        if (write(cliente_, paquete.constData(), size_t(paquete.size())) != paquete.size()) aviso_ = 0;
    }
    close(servidor_);
    // Takes the server out of Corre's poll and keeps the destructor from closing the descriptor
    // twice.
    servidor_ = -1;
    // marked before the program's side ends: the program may see the end and
    // finish its call before this thread runs again
    cortado_ = true;
    // Only the writing half: what the client still sends can be read and counted in trasCorte_.
    shutdown(cliente_, SHUT_WR);
}

// The order of the checks in each turn matters: a hold comes first and suspends the rest, then a
// cut, then a stopped command, and only then new bytes.
void Relevo::Corre()
{
    pollfd p{escucha_, POLLIN, 0};
    while (!fin_ && cliente_ < 0)
        if (poll(&p, 1, 20) > 0) cliente_ = accept(escucha_, nullptr, nullptr);
    if (cliente_ < 0) return;
    ++tomados_;
    servidor_ = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(servidor_, reinterpret_cast<const sockaddr*>(&destino_), sizeof(destino_)) != 0) return;
    // Raised once both sockets exist; OtrosPasan and CortarPrograma wait for it or test it before
    // acting.
    conectado_ = true;
    char b[65536];
    bool clienteAbierto = true;
    while (!fin_) {
        if (const qint64 hasta = retenerHasta_) {
            // nothing read, nothing written: the bytes wait in the system's buffers
            if (AhoraMs() < hasta) {
                if (goteo_ > 0) Gotea();
                else QThread::msleep(5);
                continue;
            }
            retenerHasta_ = 0;
            soltado_ = true;
            // what the hold kept passes first
            if (!guardado_.isEmpty()) {
                // Goes out before anything newer is read, or the answer would reach the client out
                // of order.
                if (write(cliente_, guardado_.constData(), size_t(guardado_.size())) == guardado_.size())
                    Paquetes(guardado_.constData(), guardado_.size());
                else
                    pedido_ = true;
                guardado_.clear();
            }
        }
        // the server's answer to the patron's bytes was read whole: the link breaks
        if (patronVisto_ && !cortado_ &&
            ((ultimaRespuesta_ && AhoraMs() - ultimaRespuesta_ > 150) || AhoraMs() - patronVisto_ > 3000))
            pedido_ = true;
        if (pedido_ && !cortado_) CorteEnCurso();
        // Neither side is read while a command is stopped. The cut is tested above, so Cortar
        // works in this state too.
        if (detenido_) {
            if (!soltar_) {
                QThread::msleep(5);
                continue;
            }
            if (write(servidor_, detenidos_.constData(), size_t(detenidos_.size())) != detenidos_.size()) pedido_ = true;
            detenidos_.clear();
            detenido_ = false;
        }
        // After the client's end no input is asked for on its socket, but the server's bytes are
        // still passed on.
        pollfd fds[2] = {{cliente_, short(clienteAbierto ? POLLIN : 0), 0}, {servidor_, POLLIN, 0}};
        if (poll(fds, servidor_ >= 0 ? 2 : 1, 20) <= 0) continue;
        if (fds[0].revents) {
            const ssize_t n = read(cliente_, b, sizeof(b));
            if (n <= 0) clienteAbierto = false;
            else if (cortado_) trasCorte_ += n;
            else {
                if (conPatron_ && !patronVisto_) {
                    visto_.append(b, qsizetype(n));
                    if (visto_.contains(patron_)) patronVisto_ = AhoraMs();
                    else visto_ = visto_.right(patron_.size());
                }
                if (conDetener_) {
                    vistoDetener_.append(b, qsizetype(n));
                    if (vistoDetener_.contains(patronDetener_)) {
                        conDetener_ = false;
                        // The whole read is stopped, including any bytes ahead of the pattern;
                        // earlier reads have already gone to the server. secuencia_ returns to 0
                        // so that a cut made now answers this command with packet 1.
                        detenidos_ = QByteArray(b, qsizetype(n));
                        secuencia_ = 0;
                        detenido_ = true;
                        continue;
                    }
                    vistoDetener_ = vistoDetener_.right(patronDetener_.size());
                }
                if (write(servidor_, b, size_t(n)) != n) pedido_ = true;
                else secuencia_ = 0;   // a new command: the server answers from 1
                // After the write, so the server works on the command while its answer is held.
                BuscaRetener(b, n, false);
            }
        }
        if (servidor_ >= 0 && fds[1].revents) {
            const ssize_t n = read(servidor_, b, sizeof(b));
            if (n <= 0) pedido_ = true;
            else if (patronVisto_) ultimaRespuesta_ = AhoraMs();   // dropped
            else {
                qint64 pasa = n;
                // a hold that starts mid-answer: the rest is kept
                if (retenerMs_ > 0) {
                    // With tras_ 10, a read of 4 passes whole and leaves 6; a next read of 8
                    // passes 6, keeps 2 in guardado_ and starts the hold.
                    if (n >= tras_) {
                        pasa = tras_;
                        guardado_.append(b + pasa, qsizetype(n - pasa));
                        retenidoDesde_ = AhoraMs();
                        retenerHasta_ = retenidoDesde_ + retenerMs_;
                        retenerMs_ = 0;
                        tras_ = 0;
                    } else {
                        tras_ -= n;
                    }
                }
                if (pasa > 0 && write(cliente_, b, size_t(pasa)) != pasa) pedido_ = true;
                else {
                    // Only the bytes that passed are counted and searched; those kept are counted
                    // when they are let out.
                    Paquetes(b, pasa);
                    BuscaRetener(b, pasa, true);
                }
            }
        }
    }
}

// Splits the stream into packets, each with a four-byte header: length in three bytes, low first,
// then the number. A header of 05 00 00 02 waits for 9 bytes in all, then sets secuencia_ to 2. An
// unfinished packet stays in recibido_ for the next call.
void Relevo::Paquetes(const char* b, qint64 n)
{
    recibido_.append(b, qsizetype(n));
    while (recibido_.size() >= 4) {
        const qsizetype largo = qsizetype(quint8(recibido_[0])) | qsizetype(quint8(recibido_[1])) << 8 |
                                qsizetype(quint8(recibido_[2])) << 16;
        if (recibido_.size() < 4 + largo) break;
        secuencia_ = quint8(recibido_[3]);
        recibido_.remove(0, 4 + largo);
    }
}

} // namespace Soporte
