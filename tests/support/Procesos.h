#pragma once
// Tools the tests run as children, each in a session of its own (no
// terminal to wait on; a signal it sends its process group stays there).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace Soporte {

using Variables = QList<QPair<QString, QString>>;

struct Salida {
    bool terminada = false;
    int codigo = -1;   // 128 when a signal ended it
    QString salida, errores;
};

// Starts programa in cwd with the variables given (an empty value removes
// one), entrada on its standard input. enHijo runs in the child after
// setsid, before the program (it may _exit).
void Lanzar(QProcess& p, const QString& programa, const QStringList& argumentos, const QString& cwd, const Variables& variables = {},
            const QByteArray& entrada = {}, const std::function<void()>& enHijo = {});

// What a started tool said and its status.
Salida Terminar(QProcess& p);

Salida Correr(const QString& programa, const QStringList& argumentos, const QString& cwd, const Variables& variables = {},
              const QByteArray& entrada = {});

// The builder's test hook: senal to its process group once paso is done.
QPair<QString, QString> SenalTras(const char* paso, int senal);

// The scripts on the demo folder carpeta, without a display nor the
// system's hives, on the build whose program is programa.
Variables VariablesDemo(const QString& programa, const QString& carpeta, const Variables& mas = {});

// A small company (one table of db/) at carpeta, its hives inside it: the
// builder's arguments; empty when the schema cannot be copied to esquema.
QStringList CompaniaPequena(const QString& carpeta, const QString& esquema);
// The same in dir's folder "demo", the schema in its folder "esquema".
QStringList CompaniaPequena(const QTemporaryDir& dir);

// The builder's arguments for the demo company as scripts/demo builds it
// at carpeta (its data, its lot, its external database), its hives inside it.
QStringList CompaniaDemo(const QString& carpeta);

// A bind mount of desde at hacia (root only), gone with it; empty when made, else why not.
class Atadura {
public:
    Atadura() = default;
    Atadura(const Atadura&) = delete;
    Atadura& operator=(const Atadura&) = delete;
    QString Atar(const QString& desde, const QString& hacia);
    ~Atadura();

private:
    QString punto_;
};

// A backup of carpeta at aparte that keeps the bytes and names but neither
// extended attributes nor birth times (nor inodes), the folder then removed
// and restored from it at its place. Empty when done, else why not.
QString ConRsync(const QString& carpeta, const QString& aparte);
QString ConCp(const QString& carpeta, const QString& aparte);
QString ConTar(const QString& carpeta, const QString& aparte);

} // namespace Soporte
