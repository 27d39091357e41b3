#pragma once
// The set-up's journal: one build at a time per installation folder (a lock
// on the folder itself; while it is not made, a lock file beside it, in its
// parent, taken before it is made), and one record of what the build
// changes, each entry written durably before its change. Paths are named
// relative to the folder the journal sits in, and what the run made is named
// by its identity once made: a file by a digest of what the run wrote, a
// folder by what it holds (only what the run put there), so that the folder
// copied, restored from a backup, moved to another disk or mounted again is
// still known as the run's, and one holding anyone else's file never is. A
// failure, a signal and the next start after a kill all replay it in
// reverse: every entry is decided first, and the replay acts only when all
// can be acted on, touching nothing outside that folder and nothing that is
// no longer what the run made: files go back through an atomic replace
// (hives under their own lock), folders and work folders made go, files
// moved aside come back, and the server's part is undone by the caller's
// means. A company folder the build changes carries a mark naming the
// installation until everything else is back or the build ended, so that
// any path to that folder knows a build of it has not ended.
#include <QString>
#include <QMap>
#include <QStringList>
#include <functional>
#include <csignal>

namespace Instalacion {

class Diario {
public:
    // carpeta: the installation folder, with its "/" (made once the lock is held).
    explicit Diario(QString carpeta);
    ~Diario();   // the lock goes; the journal stays unless Terminar ran
    Diario(const Diario&) = delete;
    Diario& operator=(const Diario&) = delete;

    // The folder's lock, without waiting: false with one line in *error when
    // another build holds it or it cannot be taken. A folder not yet made is
    // held by the file beside it; TomarCarpeta then holds the folder itself
    // once it is there.
    bool Tomar(QString* error);
    bool TomarCarpeta(QString* error);
    // Whether a journal is there (one left by a run that did not end).
    bool Pendiente() const;

    // Entries, each before its change; false with the reason in *error when
    // it cannot be written durably or names a path outside the folder
    // (nothing is then to be changed).
    bool Carpeta(const QString& ruta, QString* error);
    // What the run made at ruta (a folder, a file written), by its identity,
    // once made: a replay removes or replaces a file only while it has it,
    // and a folder only while it holds nothing but what the run put there.
    bool Identidad(const QString& ruta, QString* error);
    // Of the files Escritos named, those the run did not write after all:
    // a file that comes later at one of those names is not the run's.
    bool Ausentes(const QStringList& rutas, QString* error);
    // A file as it is now (a link to nothing, none, or its bytes and
    // rights); nombre names it in messages (empty: not named). A hive goes
    // back under the store's lock.
    bool Archivo(const QString& ruta, const QString& nombre, bool hive, QString* error);
    // ruta is to be replaced by nuevo (renamed there; empty: removed); what
    // it holds was kept aside (a second link) at aparte, or nothing was there
    // when aparte is empty.
    bool Apartado(const QString& ruta, const QString& aparte, const QString& nuevo, QString* error);
    // Files the run is about to write in a folder it made (a work folder):
    // a replay takes whatever is there as the run's until Identidad names
    // it, or Ausentes says it was not written.
    bool Escritos(const QStringList& rutas, QString* error);
    // A work folder about to be made.
    bool Obra(const QString& ruta, QString* error);
    // The server's part about to be written: fields the caller reads back.
    bool Servidor(const QStringList& campos, QString* error);
    // A server object about to be made (its database, kind and name).
    bool Objeto(const QString& base, const QString& tipo, const QString& nombre, QString* error);
    // The server's commit is about to be sent; marca lets the caller learn
    // afterwards whether it took effect.
    bool Confirmacion(const QString& marca, QString* error);
    // A company folder the build is about to change gets a mark that names
    // this installation folder, journaled as any file the run writes and
    // gone with the build's end or its undo: whatever path reaches that
    // company folder (a link, a bind mount) finds it there.
    bool Marcar(const QString& carpetaEmpresa, QString* error);
    // The installation folder (with its "/") whose build of the company
    // folder has not ended, by the mark there and that installation's
    // journal; empty when none.
    static QString EnCreacion(const QString& carpetaEmpresa);
    // The installation folder a mark in the company folder names, whatever
    // its journal says; empty when there is no mark.
    static QString Marcada(const QString& carpetaEmpresa);

    // What a replay left.
    struct Resultado {
        QStringList nombrados;     // files named, in the order written
        QStringList noRepuestos;   // files not as they were
        // "folder|why": what the run made that could not be removed (the
        // journal stays: the next start removes it once it can)
        QStringList sinQuitar;
        QStringList ajenos;        // left: no longer what the run made
        QStringList obrasAjenas;   // of those, work folders (no build uses one again)
        QMap<QString, QStringList> extranos;   // a folder of those: what it holds that the run did not put there
        QStringList fuera;         // entries naming a path outside the folder: nothing outside was touched
        bool actuada = false;      // what was inside had begun to be put back
        bool terminada = false;    // the build had ended: its journal only was tidied
        bool quitado = false;      // the journal went
        QString servidor;          // what the server's undo said
        bool servidorPendiente = false;   // the server's part could not be undone
        bool conservada = false;          // the server had kept the company: nothing was undone
        bool intacto = false;             // whether it had could not be learnt: nothing was touched
        // Not everything could be put back: nothing was touched and the
        // journal stays, with what it kept aside.
        bool detenida = false;
        QStringList faltan;       // "place|kept aside": the earlier file kept aside is gone
        QStringList cambiados;    // "place|kept aside": another file in the place, the earlier one kept aside
        QStringList sinCopia;     // files whose copy as they were is gone
        // "folder|what it holds": a work folder an earlier builder's journal
        // named by its mark only, holding what no entry names
        QStringList sinNombre;
        // folders the run made, or files in them the journal names, that
        // cannot be read: whether they are the run's cannot be told
        QStringList ilegibles;
        QString objecion;         // what the caller's check said
    };
    // Whether the commit of a Confirmacion took effect, asked of the server
    // with the Servidor fields and its marca.
    enum class Confirmada { Si, No, NoSe };
    using Consulta = std::function<Confirmada(const QStringList& servidor, const QString& marca, QString* motivo)>;
    // The server's undo: the Servidor fields and the objects the run was to
    // make ("BASE KIND NAME", in order); *ok false when it could not undo.
    using Deshacer = std::function<QString(const QStringList& servidor, const QStringList& objetos, bool* ok)>;
    // Asked once every entry is decided, before anything is done: the files
    // left as someone else's and the folders the replay would remove. A
    // reason stops the replay (nothing is touched).
    using Objecion = std::function<QString(const QStringList& ajenos, const QStringList& quitadas)>;
    // Replays the journal in reverse; the server's part through deshacer.
    // Every entry is decided first (put back, removed, someone else's,
    // outside); when one cannot be acted on (a file kept aside or a copy
    // gone, another file over one kept aside) or objecion objects, nothing
    // is touched. Each act resolves its path as it is done. The journal,
    // and the folders the run made, go only when nothing is pending. A
    // commit the journal says was sent is asked of consulta first: when it
    // took effect the build was whole and everything stays; when that cannot
    // be learnt nothing is touched. A journal whose build had ended is only
    // tidied (its work folders, by what they hold, and its copies).
    Resultado Reponer(const Deshacer& deshacer, const Consulta& consulta = {}, const Objecion& objecion = {});
    // The build's last step: the journal says it ended, then its work
    // folders and copies go, and itself last. False, with the reason in
    // *error, while the journal is there. pese: a signal noted meanwhile
    // does not stop it (nothing is left to undo: the server holds the company).
    // *quedan gets the work folders left as no longer only the run's
    // (ajenos, with what they hold in extranos).
    bool Terminar(QString* error, bool pese = false, Resultado* quedan = nullptr);
    // Whether the journal says its build ended.
    bool Terminada() const;
    // The Servidor fields of a journal left (empty when none, or when it
    // ended); *confirmacion whether it says a commit was sent.
    QStringList ServidorPendiente(bool* confirmacion = nullptr) const;

private:
    // A replay in two: what is to be done, every entry decided (its
    // verdict, its act) or why nothing is touched, before anything is done;
    // then the acts, in order, and the tidy once everything is back.
    struct Plan;
    Plan Decidir(const Consulta& consulta, const Objecion& objecion) const;
    Resultado Cumplir(Plan plan, const Deshacer& deshacer);
    // pese: written even once a signal was noted (what a replay says of itself)
    bool Anotar(const QStringList& campos, QString* error, bool pese = false);
    // The work folders of the journal that hold only what the run put there
    // go; of the others, what the run put there goes and they are added to
    // r->ajenos, with what stays in r->extranos; what of the run's could not
    // go, with why, to r->sinQuitar.
    void QuitarObras(const QList<QStringList>& entradas, Resultado* r);
    // The marks Marcar wrote go, each only while it is what the run wrote.
    void QuitarMarcas(const QList<QStringList>& entradas, Resultado* r);
    // ruta relative to the folder ("." for itself); false when it lies outside.
    bool Relativa(const QString& ruta, QString& relativa, QString* error) const;
    bool Quitar(QString* error, bool marcado = true);
    QList<QStringList> Entradas(bool* legible) const;
    QString carpeta_, diario_, copias_, cerrojo_;
    int fd_ = -1, fdCarpeta_ = -1;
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
