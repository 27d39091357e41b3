#pragma once
// A company a server build makes, as the tests on a server set it up: a
// user with a password and every right a build needs on a database made for
// the test (on MariaDB on <base>_terc too); all of it goes with it.
#include "support/Procesos.h"

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace Soporte {

// A value of the test server's (host, port...) of either engine.
QString Valor(bool mysql, const char* clave);

// What a build of the company in base could touch, as the administrator sees
// it: PostgreSQL's schemas and relations; MariaDB's database and <base>_terc
// with their tables.
QStringList Objetos(bool mysql, const QString& base);

// The user and its database alone; nombre names both (rivi_<nombre>_...).
struct UsuarioServidor {
    UsuarioServidor(bool mysql, const QString& nombre);
    ~UsuarioServidor();
    UsuarioServidor(const UsuarioServidor&) = delete;
    UsuarioServidor& operator=(const UsuarioServidor&) = delete;
    const bool mysql;
    const QString sufijo, usuario, clave, base;
    bool hecho = false;   // the user made with its rights
};

struct CompaniaServidor : UsuarioServidor {
    // With conEsquema a company of one table of db/ and one of the
    // external database is laid in dir to build there.
    CompaniaServidor(bool mysql, const QString& nombre, bool conEsquema);
    // The builder's arguments on the company in dir, reaching the server at
    // puerto of host (by default the test server).
    QStringList Argumentos(const QString& host, int puerto) const;
    QStringList Argumentos() const;
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    QStringList antes;   // the server's objects before the build
    bool listo = false;
};

struct Corrida {
    int codigo = -1;   // -1: ended by a signal
    int senal = 0;
    QString salida;   // both channels
};

// Starts the builder programa in a session of its own with the company's
// password and the variables given, both channels merged.
void LanzarConClave(QProcess& p, const QString& programa, const QStringList& argumentos, const QString& clave,
                    const QList<QPair<QString, QString>>& mas = {});

// The builder started so and waited for; mientras runs while it works.
Corrida CorrerConClave(const QString& programa, const QStringList& argumentos, const QString& clave,
                       const QList<QPair<QString, QString>>& mas = {}, const std::function<void(QProcess&)>& mientras = {});

// Waits for a started builder (killed after 240 s) and says how it ended.
Corrida Acabar(QProcess& p);

} // namespace Soporte
