#pragma once
// A lock between processes, by name, for work that two terminals must not do
// at once (a login for one service, the find-and-insert of a request row).
// PostgreSQL: a session advisory lock; MySQL and MariaDB: GET_LOCK, named
// with the database (its locks are the server's); SQLite and the other
// engines: an exclusive lock on a file of the company folder. The wait is
// bounded; the guard releases the lock on every path.
#include <QString>
#include <memory>

class clsConexion;

class BloqueoNombrado {
public:
    // Takes the lock nombre for con's database, waiting at most limiteMs
    // (negative: clsConexion::LimiteBloqueoMs). When the bound ends the wait
    // the reason is in Error() and, with mostrar, in a box titled nombre.
    BloqueoNombrado(std::shared_ptr<clsConexion> con, const QString& nombre, qint64 limiteMs = -1, bool mostrar = true);
    ~BloqueoNombrado();
    BloqueoNombrado(const BloqueoNombrado&) = delete;
    BloqueoNombrado& operator=(const BloqueoNombrado&) = delete;

    bool Tomado() const { return tomado_; }
    const QString& Error() const { return error_; }
    // Releases now (the destructor does nothing more).
    void Liberar();

    // The lock file of a name on the file engines: "<folder><name>.lck",
    // the name kept to letters, digits, "_", "-" and ".".
    static QString ArchivoDe(const clsConexion& con, const QString& nombre);

private:
    void Tomar(qint64 limiteMs, bool mostrar);
    std::shared_ptr<clsConexion> con_;
    QString nombre_;
    QString suelta_;   // the engine's release; empty: the lock file
    bool tomado_ = false;
    int archivo_ = 0;   // the file number on the file engines
    QString error_;
};
