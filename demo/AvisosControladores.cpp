#include "AvisosControladores.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>

namespace AvisosControladores {

namespace {

QtMessageHandler anterior = nullptr;
std::function<QString()> destinoActual;
QStringList pendientes;
QMutex cerrojo;
// a driver's opening in course on this thread: every line is the driver's
thread_local bool apertura = false;

// The lines waiting, appended to the file named now; kept when it names none
// or cannot be written.
void Escribir()
{
    const QString ruta = destinoActual ? destinoActual() : QString();
    if (ruta.isEmpty() || pendientes.isEmpty()) return;
    QFile f(ruta);
    if (!f.open(QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup)) return;
    const QByteArray texto = pendientes.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    if (f.write(texto) == texto.size() && f.flush()) pendientes.clear();
}

void Manejador(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    // the MariaDB driver names itself "MySQL:" at its opening ("Unable to set the client character set")
    static const QRegularExpression controlador(QStringLiteral("^(Q(PSQL|MYSQL|SQLITE|ODBC|Sql)\\w*[:\\s]|MySQL: )"));
    // a line the writing itself gives goes the usual way
    static thread_local bool dentro = false;
    if (tipo != QtFatalMsg && !dentro && (apertura || controlador.match(texto).hasMatch())) {
        dentro = true;
        const auto fuera = qScopeGuard([] { dentro = false; });
        const QMutexLocker bloqueo(&cerrojo);
        pendientes << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + texto;
        Escribir();
        return;
    }
    if (anterior) anterior(tipo, contexto, texto);
}

} // namespace

void AlRegistro(std::function<QString()> destino)
{
    {
        const QMutexLocker bloqueo(&cerrojo);
        destinoActual = std::move(destino);
    }
    static const bool instalado = (anterior = qInstallMessageHandler(Manejador), true);
    Q_UNUSED(instalado);
}

EnApertura::EnApertura() : antes_(apertura) { apertura = true; }

EnApertura::~EnApertura() { apertura = antes_; }

void Guardar()
{
    const QMutexLocker bloqueo(&cerrojo);
    Escribir();
}

} // namespace AvisosControladores
