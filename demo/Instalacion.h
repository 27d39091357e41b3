#pragma once
// Builds an installation with one company ready to run: the companies list,
// the company folder with its settings file and users file, the registry
// hive files and the database built from the schema scripts. The demo and
// the tests use it.
#include <QString>
#include <QStringList>
#include <functional>

namespace Instalacion {

struct Opciones {
    // Installation folder (created when missing); a trailing "/" is added.
    QString CarpetaInstalacion;
    QString CodigoEmpresa = QStringLiteral("DEMO");
    // Company folder; empty = CarpetaInstalacion + CodigoEmpresa + "/".
    QString CarpetaEmpresa;
    // Users written to the users file (any non-empty code).
    QStringList Usuarios = {QStringLiteral("DEMO")};
    // "ACCESS" (a SQLite file in the company folder), "POSTGRESQL" or "MYSQL".
    QString Motor = QStringLiteral("ACCESS");
    // SQLite file name, relative to the company folder.
    QString ArchivoBase = QStringLiteral("Rivi12.db");
    // Server engines: server, port, user, password (written scrambled to the
    // settings file; empty: none) and an existing empty database.
    QString Servidor, Puerto, UsuarioServidor, ClaveServidor, BaseServidor;
    // VERSIONBASE of the settings file; made from the server when empty (PostgreSQL)
    QString VersionBase;
    // Folder of the schema scripts, and data scripts run after them.
    QString CarpetaEsquema;
    QStringList ScriptsDatos;
    // The external database of the TERCEROS prefix, built from these scripts
    // (the file TERC.db of the company folder on SQLite, a schema "terc" on
    // PostgreSQL, the database BaseServidor + "_terc" on MariaDB); none when
    // CarpetaEsquemaTerceros is empty.
    QString CarpetaEsquemaTerceros;
    QStringList ScriptsTerceros;
    // Registry hive files; empty = CarpetaInstalacion + "registro/maquina.ini"
    // and "registro/usuario.ini". The caller points the registry at them.
    QString RegistroMaquina, RegistroUsuario;
    // A line for the person that is no failure (what a run that did not end
    // left was put back); none when empty.
    std::function<void(const QString&)> Aviso;
};

// The settings file text for the options (DATABASE section).
QString TextoKel2Base(const Opciones& o);

// The TERCEROS prefix of the company's external database, with its final
// "."; empty without CarpetaEsquemaTerceros.
QString PrefijoTerceros(const Opciones& o);

// Creates everything; false with a reason in *error. On SQLite the
// databases take their places last, and on a server the company stays
// undoable until its last file is in place, so that a failure at any step
// leaves an earlier company's files, and the server, as they were. Every name
// reaches the server quoted by the engine; one it cannot hold is refused
// before anything is written. One build at a time per installation folder
// (another is refused before it writes); each change is in the folder's
// journal first, which a failure, SIGINT, SIGTERM or SIGHUP (SenalRecibida()
// then names it) and the next start after a kill replay. A signal that cut
// the wait for the commit's answer, the server having taken it, leaves the
// company whole: true, said through Aviso, with SenalRecibida() naming it.
bool Crear(Opciones o, QString* error = nullptr);

// What a build in carpeta that did not end (killed) left is put back, or a
// work folder it left removed, saying so through aviso; true when there was
// nothing or all went back, else false with one line in *error.
bool Reponer(const QString& carpeta, const std::function<void(const QString&)>& aviso, QString* error);

// Why a run on the installation whose machine hive is hive must not go on,
// in one line (its settings name another place; a company line names one
// inside another installation, or in one whose build did not end, or a
// company folder such a build marks, by whatever path), checked only; empty
// when it may, or when the hive names no folder.
QString Ajeno(const QString& hive);

// When what a build in carpeta left needs the server's password to be put
// back: "USER on HOST:PORT", else empty.
QString ClavePendiente(const QString& carpeta);

// The signal that stopped a build (SIGINT, SIGTERM, SIGHUP); 0 when none.
int SenalRecibida();

// Folder of a path with a trailing "/".
QString ConBarra(const QString& carpeta);

} // namespace Instalacion
