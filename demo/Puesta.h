#pragma once
// Aside, then in place in one step.
//
// A build makes the whole new company where nothing in use looks: work
// folders of its own, each named by its run (".rivi12-demo.obra-RUN"),
// beside what they will replace (in the company folder for its files, in
// the installation folder for the companies list, beside the hive for the
// hive). Nothing any entry opens changes until the company is whole there.
//
// Then a short record (".rivi12-demo.puesta") is written beside what it
// moves, in each folder whose files change, naming every act: renames from
// the run's folders to their places (the hive's under the store's lock), and
// in the installation's record the company folder whose own record goes
// first. The record is written whole (in the run's folder, then renamed), so
// it is either there whole or not at all. Each act is a rename, which has no
// middle, and is done only while its source is still there, so the acts can
// be run again any number of times: a cut after the record is finished
// FORWARD by the next start; nothing put in place is ever undone. A copy of
// the folder taken at any moment carries its record and the run's folders,
// so it finishes the same way.
//
// A cut before the record leaves only the run's names, which the next start
// removes by those names (a run's folder whose run still lives holds a lock
// and is left). While a record is there the program's own opening refuses
// the company: no entry opens one that is not finished.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Instalacion::Puesta {

inline constexpr char kRegistro[] = ".rivi12-demo.puesta";
inline constexpr char kPrefijo[] = ".rivi12-demo.obra-";

// One build's run: its name and its work folders, each made under a lock
// held while the run lives, so that no other start removes them meanwhile.
class Corrida {
public:
    Corrida();
    ~Corrida();   // the locks go; the folders stay unless Quitar ran
    Corrida(const Corrida&) = delete;
    Corrida& operator=(const Corrida&) = delete;

    // The run's folder in carpeta (with its "/"), made the first time it is
    // asked; empty with the reason in *error when it cannot be made.
    QString Obra(const QString& carpeta, QString* error);
    // The run's folder's name (".rivi12-demo.obra-RUN").
    QString Nombre() const { return nombre_; }
    // The run's id (RUN, hex), which names what it makes on a server.
    QString Id() const { return nombre_.mid(qsizetype(sizeof(kPrefijo) - 1)); }
    // Everything in the run's folders reaches the disk (files, then the
    // folders that name them), so that a record written next never names
    // a file a power cut could leave empty. False with why in *error.
    bool Asentar(QString* error);
    // Every folder of the run goes (a build that failed before its record),
    // but salvo, which the next start takes up.
    void Quitar(const QString& salvo = {});

private:
    QString nombre_;
    QStringList obras_;
    QList<int> cerrojos_;
};

// Writes the record of carpeta whole: its lines go first to the run's
// folder obra, then take their place by a rename. Every path in the lines
// is relative to carpeta. False with the reason in *error.
//   poner ORIGEN DESTINO   ORIGEN (in a run's folder) renamed to DESTINO,
//                          while ORIGEN is there; a database's old logs
//                          (DESTINO-wal, -shm, -journal) go aside first
//   registro ORIGEN DESTINO the same, for a hive, under the store's lock
//   empresa CARPETA        that folder's own record is finished first
//   lista LISTA COD DIR    the list LISTA with the line of company COD in
//                          DIR (both percent-encoded), merged into the list
//                          as it is then
//   valores HIVE (KEY NAME TEXT)... text values of the machine hive HIVE
//                          (percent-encoded), written through its store
//                          into the hive as it is then
//   servidor ..., tabla ... a server's part, put in place by its own one
//                          step: the server is asked first, and the acts
//                          follow only once it says that step took effect
bool Anotar(const QString& carpeta, const QString& obra, const QStringList& lineas, QString* error);

// What the server says of a record's part on it.
enum class EnServidor {
    Puesta,   // it took its place (now, or before)
    Nula,     // it never will: the record is void, and only the run's names go
    NoSe,     // it cannot be learnt now: nothing is touched (*motivo says why and what to do)
};
// How a start reaches a server: whether a record's part took its place
// (its servidor and tabla lines), and the removal of what a run that never
// wrote its record left there (the lines of its folder's note). Without
// them a record or note naming a server stops the start, touching nothing.
struct Servidor {
    std::function<EnServidor(const QList<QStringList>& lineas, QString* motivo)> resolver;
    std::function<bool(const QStringList& nota, QString* motivo)> quitar;
};

// A run's note of what it is about to make on a server, written whole in
// its folder obra before the first of it: a start that finds the folder
// (the run cut before its record) removes that first, by the run's names.
bool AnotarServidor(const QString& obra, const QStringList& lineas, QString* error);

// The lines of the note in a run's folder obra (with its "/"); empty when
// it has none, or none written whole.
QStringList Nota(const QString& obra);

// The server lines of the records and notes a start in carpeta would meet
// (see Quedan), each split at its tabs.
QList<QStringList> LineasServidor(const QString& carpeta, const QStringList& extras);

// The values of a "valores" line written into the hive file hive through
// its store; false with why in *error.
bool EscribirValores(const QString& hive, const QStringList& valores, QString* error);

// Whether carpeta holds a record (any kind of file at its name).
bool Pendiente(const QString& carpeta);

// What a start found of runs that did not end.
struct Hecho {
    bool terminada = false;   // a record was finished forward
    bool anulada = false;     // a record the server said void went, with nothing put
    int quitadas = 0;         // run's folders removed by their names
    bool servidor = false;    // it stopped at what the server said, or could not be asked
};

// Whether carpeta, a folder right below it or one of extras holds a record
// or a run's folder: a start then has something to finish or remove.
bool Quedan(const QString& carpeta, const QStringList& extras);

// Finishes carpeta's record forward, if there is one, and then removes the
// run's folders no live run holds: in carpeta, in each folder right below it
// (a company's), and in the folders of extras (a hive's). False, with one
// line in *error, when a record cannot be read, its server part cannot be
// learnt or an act cannot be done: nothing more is touched and the record
// stays, for the next start. A run's folder whose note's server part
// cannot be removed stays too.
bool Terminar(const QString& carpeta, const QStringList& extras, Hecho* hecho, QString* error, const Servidor& servidor = {});

} // namespace Instalacion::Puesta
