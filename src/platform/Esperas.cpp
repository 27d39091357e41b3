#include "platform/Esperas.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace Esperas {

qint64 Pausa(qint64 limiteMs, qint64 transcurridoMs, qint64 pasoMs)
{
    return std::clamp<qint64>(limiteMs - transcurridoMs, 0, std::max<qint64>(pasoMs, 0));
}

void Esperar(qint64 milisegundos, const std::function<void()>& entre, qint64 pasoMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milisegundos) {
        if (entre) entre();
        // One reading of the clock: the time left can only be computed once.
        const qint64 pausa = Pausa(milisegundos, t.elapsed(), pasoMs);
        if (pausa > 0) QThread::msleep(static_cast<unsigned long>(pausa));
    }
}

} // namespace Esperas
