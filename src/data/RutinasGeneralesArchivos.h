#pragma once
// Files and paths: opening by mode, completing, splitting and choosing
// paths, the temporary folder and the fixed-width text sorts.
//
// Paths may use "\" (settings written on Windows) or "/" as separator. A
// path is absolute when it starts with "\\" or "//" (a network share), with
// "/" (a local absolute path), or has ":\" or ":/" at characters 2-3 (a
// drive); any other path is completed against the base folder.
#include <QString>
#include <functional>

class QWidget;

namespace RutinasGenerales {

// Opens a numbered file (see platform/Archivos.h) by mode letter, compared
// without regard to case: "A" append, "I" input, "R" random records of
// `largo` bytes, "U" a new UTF-8 file then append, any other: output.
// `largo` returns the file's length. `numero` is -1 on failure.
// Appending to a file that holds data asks (when `preguntar`) whether to
// delete it first; only a Yes empties it.
void AbrirArchivo(const QString& ruta, const QString& modo, int& numero, qint64& largo,
                  bool preguntar = false, bool mostrarErrores = true);
// Closes the file number (when >= 0) and deletes the file; failures ignored.
void BorraArchivo(const QString& ruta, int numero = -1);

// kind "A" a file, "C" a folder (returned with its trailing separator), any
// other letter a file without the current name offered.
bool SeleccionaArchivo(const QString& tipo, QString& destino, const QString& carpetaBase,
                       const QString& archivoDefecto = QString());
// Into an edit box: a path longer than the box holds (even in its short
// form) is refused with a message and the box keeps its value.
bool SeleccionaArchivo(const QString& tipo, QWidget* destino, const QString& carpetaBase,
                       const QString& archivoDefecto = QString());

QString RutaCompleta(const QString& ruta, const QString& carpetaBase);
QString NombreArchivo(const QString& ruta);
QString NombreArchivoURL(const QString& direccion);
QString CarpetaArchivo(const QString& ruta);
bool SeparaRuta(const QString& ruta, QString& rutaCompleta, QString& archivo);
QString AgregaBarra(const QString& carpeta);
QString DirectorioTemporal();
QString RutaCorta(const QString& ruta);
void GrabaTextoUTF8(const QString& ruta);
bool AbreExplorador(const QString& direccion);
void RenombraImagenes(const QString& prefijo, const QString& claveVieja, const QString& claveNueva);
void OrdenaArchivoTexto(const QString& ruta);
void OrdenaArchivoTextoFecha(const QString& ruta);
bool ControlaNombreArchivo(const QString& ruta);
void Calculadora();

// The program that opens documents and addresses (the desktop's default
// handler); tests replace it. Returns false with a description on failure.
extern std::function<bool(const QString&, QString& error)> AbridorExterno;
// The calculator program started by Calculadora.
extern QString ProgramaCalculadora;

} // namespace RutinasGenerales
