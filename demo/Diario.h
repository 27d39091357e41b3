#pragma once
// The set-up's journal: one build at a time per installation folder (a lock
// file there, taken before the first write and held to the end), and one
// record of what the build changes, each entry written durably before its
// change. A failure, a signal and the next start after a kill all replay it
// in reverse: files go back through an atomic replace (hives under their
// own lock), folders and work folders made go, files moved aside come back,
// and the server's part is undone by the caller's means.
#include <QString>
#include <QStringList>
#include <functional>
#include <csignal>

namespace Instalacion {

class Diario {
public:
    // carpeta: the installation folder (made by the caller), with its "/".
    explicit Diario(QString carpeta);
    ~Diario();   // the lock goes; the journal stays unless Terminar ran
    Diario(const Diario&) = delete;
    Diario& operator=(const Diario&) = delete;

    // The folder's lock, without waiting: false with one line in *error when
    // another build holds it or it cannot be taken.
    bool Tomar(QString* error);
    // Whether a journal is there (one left by a run that did not end).
    bool Pendiente() const;

    // Entries, each before its change; false with the reason in *error when
    // it cannot be written durably (nothing is then to be changed).
    bool Carpeta(const QString& ruta, QString* error);
    // A file as it is now (a link to nothing, none, or its bytes and
    // rights); nombre names it in messages (empty: not named). A hive goes
    // back under the store's lock.
    bool Archivo(const QString& ruta, const QString& nombre, bool hive, QString* error);
    // ruta is to be replaced or removed; what it holds was kept aside (a
    // second link) at aparte, or nothing was there when aparte is empty.
    bool Apartado(const QString& ruta, const QString& aparte, QString* error);
    // A work folder about to be made.
    bool Obra(const QString& ruta, QString* error);
    // The server's part about to be written: fields the caller reads back.
    bool Servidor(const QStringList& campos, QString* error);
    // The server's commit is about to be sent; marca lets the caller learn
    // afterwards whether it took effect.
    bool Confirmacion(const QString& marca, QString* error);

    // What a replay left.
    struct Resultado {
        QStringList nombrados;     // files named, in the order written
        QStringList noRepuestos;   // files not as they were
        QString servidor;          // what the server's undo said
        bool servidorPendiente = false;   // the server's part could not be undone
        bool conservada = false;          // the server had kept the company: nothing was undone
        bool intacto = false;             // whether it had could not be learnt: nothing was touched
    };
    // Whether the commit of a Confirmacion took effect, asked of the server
    // with the Servidor fields and its marca.
    enum class Confirmada { Si, No, NoSe };
    using Consulta = std::function<Confirmada(const QStringList& servidor, const QString& marca, QString* motivo)>;
    // Replays the journal in reverse; the server's part through deshacer
    // (its fields, gets false when it could not undo). The journal goes only
    // when everything was put back. A commit the journal says was sent is
    // asked of consulta first: when it took effect the build was whole and
    // everything stays; when that cannot be learnt nothing is touched.
    Resultado Reponer(const std::function<QString(const QStringList&, bool*)>& deshacer, const Consulta& consulta = {});
    // The build ended well: the journal and its copies go.
    void Terminar();
    // The copies' folder when no journal names it (a run killed as it
    // ended), else empty.
    QString CopiasSueltas() const;

private:
    bool Anotar(const QStringList& campos, QString* error);
    QString carpeta_, diario_, copias_, cerrojo_;
    int fd_ = -1;
    int copias_hechas_ = 0;
};

// The signal that stopped the build (SIGINT, SIGTERM, SIGHUP), 0 while none:
// the handlers only note it; the build stops at its next step.
int SenalRecibida();
// "La creación se interrumpió (SIGINT)." for the signal noted.
QString Interrupcion();
// The build took the signals noted so far and undoes: its waits on a server
// run under their bounds again, until another signal cuts them.
void SenalAtendida();
// Those handlers while it lives; the earlier ones come back with its end,
// the signal noted stays noted (a second one does not replace it). A signal cuts
// the wait on a server in course, and every one begun until the build takes
// it, as the wait's bound would.
class AtencionSenales {
public:
    AtencionSenales();
    ~AtencionSenales();
    AtencionSenales(const AtencionSenales&) = delete;
    AtencionSenales& operator=(const AtencionSenales&) = delete;

private:
    struct sigaction* antes_;
};
// Tests stop the build at a step: RIVI12_INSTALACION_SENAL="step:N" sends
// signal N to the process group when the step named is done.
void Paso(const char* nombre);

} // namespace Instalacion
