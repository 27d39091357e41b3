// rivi12-demo-pantalla: whether the display the environment names opens, so
// that scripts/demo chooses between the program's window and the run without
// a screen. Status 0: it opens; 1: none is named or it cannot be opened.
#include "platform/Interfaz.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Qt's own lines about the failed connection are not the script's concern
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    const QString nombrada = Interfaz::ElegirPlataforma();
    if (nombrada.isEmpty()) return 1;
    QApplication app(argc, argv);
    return Interfaz::PantallaNoAbierta(nombrada) ? 1 : 0;
}
