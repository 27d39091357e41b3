#pragma once
// The gate's own measures, for Identidad.cpp and its tests: callers see
// only Identidad.h.
#include <QtGlobal>

#include "einvoice/Identidad.h"

namespace Identidad::Interno {

// The values a reason lists, at most: the rest is told as such.
inline constexpr qsizetype ValoresEnMotivo = 3;

// How many times two writings of a value were compared (Iguales), since
// start: the judgement of a field makes one pass over the copies, however
// many an answer brings.
extern thread_local qint64 Comparaciones;

} // namespace Identidad::Interno

namespace Identidad {

// The fields' verdict alone, without the gate's entry count: the tests
// hold it against what Revisar hands back. No caller's way in.
Veredicto Comparar(const Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados,
                   const QList<DocumentoXml::Nodo>* nodos = nullptr);

} // namespace Identidad
