#pragma once
// A lock between processes, by name, for work that two terminals must not do
// at once (a login for one service, the find-and-insert of a request row).
// PostgreSQL: a session advisory lock; MySQL and MariaDB: GET_LOCK, named
// with the database (its locks are the server's). On a server the lock lives
// on a session of its own, which a thread of the holder keeps alive and which
// the server ends once it hears nothing from it for SilencioMs: a workstation
// that loses power or its link holds no one up for longer. SQLite and the
// other engines: an exclusive lock on a file of the company folder, removed
// when let go. The wait is bounded; the guard releases the lock on every path.
#include <QString>
#include <memory>

class clsConexion;

class BloqueoNombrado {
public:
    // How long the holder's session may be silent before the server ends it
    // and its lock goes (ms). Tests shorten it.
    static inline qint64 SilencioMs = 120000;

    // Takes the lock nombre for con's database, waiting at most limiteMs
    // (negative: clsConexion::LimiteBloqueoMs). When the bound ends the wait
    // the reason is in Error() (on a server: which workstation holds it,
    // since when, and what to do) and, with mostrar, in a box titled nombre.
    BloqueoNombrado(std::shared_ptr<clsConexion> con, const QString& nombre, qint64 limiteMs = -1, bool mostrar = true);
    ~BloqueoNombrado();
    BloqueoNombrado(const BloqueoNombrado&) = delete;
    BloqueoNombrado& operator=(const BloqueoNombrado&) = delete;

    bool Tomado() const { return tomado_; }
    const QString& Error() const { return error_; }
    // Whether the lock is still this process's, asked of the server: false
    // once the server ended its session (this workstation was silent past
    // the bound, and another one may hold it now). Asked before a step that
    // must not be done without the lock; when false the reason is in Error()
    // and, as the taking said, in a box.
    bool Vigente() const;
    // Releases now (the destructor does nothing more).
    void Liberar();

    // The lock file of a name on the file engines: "<folder><name>.lck",
    // the name kept to letters, digits, "_", "-" and ".".
    static QString ArchivoDe(const clsConexion& con, const QString& nombre);

private:
    struct Sesion;
    void Tomar(qint64 limiteMs);
    bool TomarArchivo(qint64 limiteMs);
    std::shared_ptr<clsConexion> con_;
    QString nombre_;
    bool mostrar_ = true;
    bool tomado_ = false;
    int archivo_ = -1;   // the lock file's descriptor on the file engines
    QString ruta_;       // and its path
    std::unique_ptr<Sesion> sesion_;   // the lock's own session on a server
    mutable QString error_;
};
