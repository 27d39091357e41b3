#pragma once
// Private-profile (INI) files: "[section]" lines and "key=value" lines,
// section and key names matched without regard to case, blanks around names
// and values ignored. Files are Windows-1252 (UTF-8 when they start with its
// byte-order mark) with CR LF line ends; an edit keeps every other line as
// it was.
#include <QString>
#include <QStringList>

namespace ArchivoIni {

struct Texto {
    QStringList lineas;
    bool utf8 = false;
    bool existe = false;
    QString error;   // why an existing path was not read (a device, a FIFO, too big)
};

// Reads a file; a missing or unreadable file gives no lines. Only regular
// files of a sane size are read (see Archivos::LeerCompleto).
Texto Leer(const QString& ruta);
// The value of section/key (blanks trimmed, one pair of enclosing quotes
// removed); empty and *hallado false when missing.
QString Valor(const Texto& t, const QString& seccion, const QString& clave, bool* hallado = nullptr);
// Sets (valor non-null) or removes (null) a key; the section is added at
// the end when missing. Returns false when removing found nothing.
bool Poner(Texto& t, const QString& seccion, const QString& clave, const QString* valor);
// Writes the file whole, atomically; returns a system error code (0 = done).
long Guardar(const QString& ruta, const Texto& t);

} // namespace ArchivoIni
