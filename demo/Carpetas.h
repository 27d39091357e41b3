#pragma once
// "The same folder" and "inside it", asked by the set-up, a replay and the
// start-up checks: answered by the folders' identity (device and inode,
// walking up the parents), never by the text of their paths, so that one
// folder reached by two paths (a link, a bind mount) is one folder.
#include <QString>

namespace Instalacion::Carpetas {

// The path with every link resolved; empty when it is not there.
QString Real(const QString& ruta);

// A path as it would resolve, one name at a time as the system does: a
// link met is followed before a ".." after it; the names below the last one
// there are kept as written. Empty when a ".." follows a name that is not
// there (that name may come back as a link).
QString Resuelta(const QString& ruta);

// An absolute path, cleaned as the system reaches it: a ".." after a link
// is the link's target's parent (Resuelta), never the text's.
QString Limpia(const QString& ruta);

// Whether a and b name one folder (or file). A part that is not there is
// compared by its names below the nearest folder above that is.
bool Misma(const QString& a, const QString& b);

// Whether ruta is carpeta or lies inside it. seguirUltimo false: the last
// name of ruta is not resolved when it is a link (a company folder that is a
// link, as named, lies where its name is).
bool Dentro(const QString& ruta, const QString& carpeta, bool seguirUltimo = true);

} // namespace Instalacion::Carpetas
