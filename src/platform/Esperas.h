#pragma once
// Waits of the program: bounded whatever the clock or the work done between
// two pauses takes.
#include <QtGlobal>
#include <functional>

namespace Esperas {

// The pause before the next poll: the time left, never below zero nor above
// the step.
qint64 Pausa(qint64 limiteMs, qint64 transcurridoMs, qint64 pasoMs = 50);

// Waits milisegundos in pauses of at most pasoMs, calling entre (when set)
// before each pause. Ends as soon as the time is up, however long entre
// took.
void Esperar(qint64 milisegundos, const std::function<void()>& entre = {}, qint64 pasoMs = 50);

} // namespace Esperas
