// The list and control routines of the business modules reach their
// controls through the control port only, so that every list loader fills a
// control one way.
#include "data/RutinasGeneralesControles.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "support/Soporte.h"

#include <QFile>
#include <QRegularExpression>

TEST(PuertoControles, BusinessModulesIncludeNoWidgetHeader)
{
    const QRegularExpression widget(QStringLiteral(
        R"(#include\s*<Q(Widget|Dialog|Application|ComboBox|ListWidget|LineEdit|CheckBox|SpinBox|PlainTextEdit|TextEdit|ProgressBar|AbstractSpinBox)>)"));
    for (const char* modulo : {"RutinasGeneralesUsuarios", "RutinasGeneralesArchivos", "RutinasGeneralesRegistro",
                               "RutinasGeneralesControles"}) {
        for (const char* extension : {".cpp", ".h"}) {
            const QString ruta = QStringLiteral(RIVI_SOURCE_DIR "/src/data/") + QLatin1String(modulo) + QLatin1String(extension);
            const QString texto = QString::fromUtf8(Soporte::LeerBytes(ruta));
            ASSERT_FALSE(texto.isEmpty()) << ruta.toStdString();
            const auto m = widget.match(texto);
            EXPECT_FALSE(m.hasMatch()) << ruta.toStdString() << ": " << m.captured(0).toStdString();
        }
    }
}
