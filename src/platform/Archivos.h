#pragma once
// Numbered files: the line, text and fixed-record input and output the
// system's routines are written against. A file number is taken with
// LibreArchivo, opened, used and closed by its owner. Texts are read and
// written as Windows-1252 with CR LF line ends. Paths may use "\" or "/".
#include <QByteArray>
#include <QString>

class QFile;

namespace Archivos {

enum class Modo {
    Entrada,    // read; the file must exist
    Salida,     // created or emptied
    Agregar,    // written at the end; created when missing
    Aleatorio,  // fixed records, read and write; created when missing
};

enum class Bloqueo {
    Ninguno,
    Compartido, // other shared openers allowed; an exclusive one is refused
    Exclusivo,  // refused while anyone else holds the file
};

// The error numbers of the numbered-file layer.
inline constexpr int ErrNumeroIncorrecto = 52;
inline constexpr int ErrNoEncontrado = 53;
inline constexpr int ErrYaAbierto = 55;
inline constexpr int ErrEntradaSalida = 57;
inline constexpr int ErrFinArchivo = 62;
inline constexpr int ErrPermisoDenegado = 70; // held by another opener
inline constexpr int ErrAccesoRuta = 75;
inline constexpr int ErrRutaNoEncontrada = 76;

struct Error {
    int numero = 0;
    QString descripcion;
};

// The description of an error number ("Permiso denegado", ...).
QString DescripcionError(int numero);

// "\" turned into "/": the form the file system takes.
QString RutaLocal(const QString& ruta);

// Lowest free file number (1..511), 0 when none is free.
int LibreArchivo();
// Opens a file under a number. A path with a NUL or another control
// character is refused (52); input and record files must be regular files,
// output may also go to a device (a printer port); a FIFO or a folder is
// refused (75) and never waited on. crear false: a record file that is
// missing is not created (53).
bool Abrir(int numero, const QString& ruta, Modo modo, int largoRegistro = 128,
           Bloqueo bloqueo = Bloqueo::Ninguno, Error* error = nullptr, bool crear = true);
void Cerrar(int numero);
void CerrarTodos();
bool Abierto(int numero);
// Length of the open file in bytes; -1 when not open.
qint64 Largo(int numero);
// True at the end of an input file (or when not open).
bool Fin(int numero);
// Reads one line (up to CR LF, CR or LF); false at the end of the file.
bool LeerLinea(int numero, QString& linea, Error* error = nullptr);
// Writes the text followed by CR LF.
bool EscribirLinea(int numero, const QString& texto, Error* error = nullptr);
// Writes the text as is.
bool Escribir(int numero, const QString& texto, Error* error = nullptr);
bool EscribirDatos(int numero, const QByteArray& datos, Error* error = nullptr);
// Fixed records, numbered from 1. A record past the end reads as zeros.
bool LeerRegistro(int numero, qint64 registro, QByteArray& datos, Error* error = nullptr);
bool EscribirRegistro(int numero, qint64 registro, const QByteArray& datos, Error* error = nullptr);
int LargoRegistro(int numero);

// True when the path holds a NUL or another control character.
bool RutaConControles(const QString& ruta);

// Whole-file reads of the program's own files (settings, companies list,
// registry hives): only regular files of a sane size, read without ever
// blocking on a device or a FIFO.
enum class Lectura { Leido, NoExiste, NoRegular, Grande, Error };
inline constexpr qint64 MaximoArchivoPropio = 16 * 1024 * 1024;
Lectura LeerCompleto(const QString& ruta, QByteArray& datos, qint64 maximo = MaximoArchivoPropio);
// The message for a refused read, naming the file.
QString MotivoLectura(Lectura lectura, const QString& ruta, qint64 maximo = MaximoArchivoPropio);
// Regular file of at most maximo bytes, checked without opening it for long.
Lectura ControlaArchivoPropio(const QString& ruta, qint64 maximo = MaximoArchivoPropio);
// Opens a file to be read in pieces with the same check, made on the file
// actually opened: a FIFO is never waited on.
Lectura AbrirLectura(QFile& archivo, const QString& ruta, qint64 maximo);

// Creates or empties a file the program writes for itself (owner and group
// only). A symbolic link or anything but a regular file in its place is
// refused, never written through: false, with the message in motivo.
bool AbrirEscrituraPropia(QFile& archivo, const QString& ruta, QString* motivo = nullptr);

} // namespace Archivos
