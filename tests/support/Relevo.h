#pragma once
// A TCP relay between the program and a test server: one client, every byte
// passed on both ways, until the test cuts it or holds it. Cut, the server's
// side is closed and the program's side sees the end of the stream, while
// what the program still sends is counted. Held, nothing passes and nothing
// closes: a silent server (a network partition, a hung backend).
#include <QByteArray>
#include <QString>

#include <netinet/in.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Soporte {

class Relevo {
public:
    // propio: the port it listens on (0: a free one), so that a link a
    // program once made through a relay finds another one at that port.
    Relevo(const QString& host, int puerto, int propio = 0);
    ~Relevo();
    Relevo(const Relevo&) = delete;
    Relevo& operator=(const Relevo&) = delete;
    int Puerto() const { return puerto_; }
    // Breaks the link and returns once it is broken; with aviso, the server's
    // last word passes first (MariaDB: an error packet for the command in course).
    void Cortar(int aviso = 0);
    // Breaks the link once the program's bytes carry patron: they reach the
    // server, and its answer is dropped (the server has done the work, the
    // program never hears of it).
    void CortarTras(const QByteArray& patron);
    // Ends the program's side alone, now, held or not: the program sees its
    // link end, while the server's side stays open and hears nothing more
    // (a partition the server never learns of: its session stays, and what
    // it was doing goes on).
    void CortarPrograma();
    // Stops the program's bytes once they carry patron, before they reach
    // the server, until Soltar: the server hears nothing of that command yet.
    void DetenerAntes(const QByteArray& patron);
    bool Detenido() const { return detenido_; }
    // What DetenerAntes stopped passes on, and the link runs again.
    void Soltar() { soltar_ = true; }
    bool Cortado() const { return cortado_; }
    // The program's link was taken (and passed on to the server).
    bool Conectado() const { return conectado_; }
    // Links the program opened through the relay, the first one included.
    int Tomados() const { return tomados_; }
    // Bytes the program sent after the cut.
    qint64 TrasCorte() const { return trasCorte_; }
    // Holds every byte both ways, without closing anything, for maximoMs at
    // most; then passes them on again. tras: the server's next bytes that
    // still pass first (the hold then starts mid-answer, and lasts maximoMs
    // from there). goteoMs: while it holds, the program's bytes pass, and one
    // byte of the server's answer every goteoMs (an answer that trickles in:
    // each read the program makes gets something, none gets the whole).
    // trozo: the bytes each drop of the trickle carries (a link that is slow
    // but steady: a large answer comes in chunks, none of them late).
    void Retener(int maximoMs, qint64 tras = 0, int goteoMs = 0, int trozo = 1);
    // Holds as Retener once patron passes: in the program's bytes (they
    // reach the server, whose answer is then held) or, delServidor, in the
    // server's (they pass first).
    // goteoMs and trozo: the hold trickles, as Retener's.
    void RetenerTras(const QByteArray& patron, int maximoMs, bool delServidor = false, int goteoMs = 0, int trozo = 1);
    // When the hold started, in ms of the steady clock (AhoraMs); 0 not yet.
    qint64 RetenidoDesde() const { return retenidoDesde_; }
    static qint64 AhoraMs();
    // The hold ran its whole time: the program waited it out.
    bool Soltado() const { return soltado_; }
    // Links taken after the first pass straight on to the server, never
    // held nor cut: a server that answered one link late still answers a new one.
    void OtrosPasan();
    // On those later links, once the program's bytes carry patron (they reach
    // the server), the server's answer is held for good: a statement the
    // server runs whose answer never comes back.
    void RetenerOtrosTras(const QByteArray& patron);
    // A later link's answer is held so.
    bool OtroRetenido() const { return otroRetenido_; }

private:
    void Corre();
    // The MariaDB packets the server sent: the number of the last one.
    void Paquetes(const char* b, qint64 n);
    void CorteEnCurso();
    // One round of the hold's trickle.
    void Gotea();

    QByteArray recibido_, patron_, visto_;
    int secuencia_ = 0;
    std::atomic<int> aviso_{0};
    sockaddr_in destino_{};
    int escucha_ = -1, cliente_ = -1, servidor_ = -1, puerto_ = 0;
    std::thread hilo_;
    std::atomic<bool> fin_{false}, pedido_{false}, cortado_{false}, soltado_{false}, conPatron_{false}, conectado_{false};
    std::atomic<qint64> trasCorte_{0};
    std::atomic<int> tomados_{0};
    std::atomic<qint64> retenerHasta_{0};   // ms of the steady clock; 0 none
    std::atomic<int> retenerMs_{0};          // a hold that starts once tras_ bytes passed
    std::atomic<qint64> tras_{0};
    std::atomic<int> goteo_{0};
    std::atomic<int> trozo_{1};
    QByteArray guardado_;                    // the server's bytes the hold keeps
    qint64 proximoGoteo_ = 0;
    bool finCliente_ = false;   // the program's side ended during the trickle
    qint64 patronVisto_ = 0, ultimaRespuesta_ = 0;   // ms of the steady clock
    // a hold that starts at a pattern
    QByteArray patronRetener_, vistoRetener_;
    std::atomic<bool> conRetener_{false};
    bool retenerDelServidor_ = false;
    int retenerTrasMs_ = 0;
    std::atomic<qint64> retenidoDesde_{0};
    // the bytes passing carry the hold's pattern: the hold starts
    void BuscaRetener(const char* b, qint64 n, bool delServidor);
    // One later link passed on until either side ends it.
    void Pasa(int cliente);
    std::thread aceptaOtros_;
    std::vector<std::thread> otros_;
    QByteArray patronOtros_;
    std::atomic<bool> conPatronOtros_{false}, otroRetenido_{false};
    // a command stopped before the server (DetenerAntes)
    QByteArray patronDetener_, vistoDetener_, detenidos_;
    std::atomic<bool> conDetener_{false}, detenido_{false}, soltar_{false};
};

} // namespace Soporte
