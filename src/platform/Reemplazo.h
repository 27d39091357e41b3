#pragma once
// A file rewritten whole (settings, registry hives, exports): the new bytes
// go to a temporary file of the same folder, and only when every write, the
// sync and the close have succeeded does it take the file's place. On any
// failure (a full disk, a file-size limit, a quota) the file is left exactly
// as it was and the temporary removed. A folder that takes no new file is a
// failure too: the file is never rewritten in place, where a kill, a crash or
// a limit part-way would leave it cut. A symbolic link is followed (the link
// stays); an existing file keeps its permissions.
//
// The temporary is ".<name>.<random>.tmp", locked while it lives; one left by
// a writer that was killed (its lock went with it) is removed by the next
// write of the same file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Reemplazo {
public:
    explicit Reemplazo(const QString& ruta);
    ~Reemplazo();   // a replacement not confirmed is dropped
    Reemplazo(const Reemplazo&) = delete;
    Reemplazo& operator=(const Reemplazo&) = delete;

    bool Abierto() const { return fd_ >= 0; }
    // False once a write has failed (the failure is kept for Confirmar).
    bool Escribir(QByteArrayView datos);
    // Puts the new file in place; 0 when done, else the errno of the first
    // failure (nothing replaced).
    int Confirmar();
    void Descartar();
    // errno of the first failure, 0 while none.
    int Error() const { return error_; }

private:
    bool Volcar();
    QByteArray destino_;    // the file replaced (a link's target)
    QByteArray temporal_;
    QByteArray pendiente_;
    int fd_ = -1;
    int error_ = 0;
    bool existia_ = false;
};

// "No se pudo escribir el archivo " + path + ": " + why (Spanish).
QString FalloEscritura(const QString& ruta, int error);

// The file replaced by these bytes, whole or not at all (see Reemplazo);
// 0 or the errno of the failure.
int ReemplazarArchivo(const QString& ruta, QByteArrayView datos);
