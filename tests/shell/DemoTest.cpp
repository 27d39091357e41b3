// The demo tools as scripts/demo runs them: options, the display check and
// the run without a screen.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Salida {
    bool terminada = false;
    int codigo = -1;
    QString salida, errores;
};

// Runs a tool in its own session (no terminal to wait on), in the folder
// given, with the variables given (an empty value removes one).
Salida Correr(const QString& programa, const QStringList& argumentos, const QString& carpeta,
              const QList<QPair<QString, QString>>& variables = {})
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const auto& [nombre, valor] : variables) {
        if (valor.isEmpty()) env.remove(nombre);
        else env.insert(nombre, valor);
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(carpeta);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(programa, argumentos);
    Salida s;
    s.terminada = p.waitForFinished(120000);
    if (!s.terminada) {
        p.kill();
        p.waitForFinished();
    }
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128;
    s.salida = QString::fromUtf8(p.readAllStandardOutput());
    s.errores = QString::fromUtf8(p.readAllStandardError());
    return s;
}

const QList<QPair<QString, QString>> kSinPantalla = {
    {QStringLiteral("DISPLAY"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    {QStringLiteral("QT_QPA_PLATFORM"), QString()}};
// A display no server answers on (no X server listens on display 987 here).
const QList<QPair<QString, QString>> kPantallaMuerta = {
    {QStringLiteral("DISPLAY"), QStringLiteral(":987")}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    {QStringLiteral("QT_QPA_PLATFORM"), QString()}};

} // namespace

// Options print the usage or are refused; none is ever taken for the folder.
TEST(Demo, OptionsPrintUsageOrAreRefusedAndCreateNothing)
{
    struct Caso {
        QStringList argumentos;
        int codigo;
        const char* mensaje;   // in the standard error; null: the usage on the standard output
    } casos[] = {
        {{QStringLiteral("--help")}, 0, nullptr},
        {{QStringLiteral("-h")}, 0, nullptr},
        {{QStringLiteral("--nueva")}, 2, "--nueva: opción desconocida"},
        {{QStringLiteral("demo"), QStringLiteral("--registro")}, 2, "--registro: opción desconocida"},
        {{QStringLiteral("demo"), QStringLiteral("--empresa")}, 2, "--empresa: falta su valor"},
        {{QStringLiteral("demo"), QStringLiteral("otra")}, 2, "otra: sobra"},
        {{}, 2, "uso: rivi12-demo CARPETA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir dir;
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO), c.argumentos, dir.path());
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, c.codigo) << s.errores.toStdString();
        if (c.mensaje) EXPECT_TRUE(s.errores.contains(QString::fromUtf8(c.mensaje))) << s.errores.toStdString();
        else EXPECT_TRUE(s.salida.startsWith(QStringLiteral("uso: rivi12-demo CARPETA"))) << s.salida.toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// The check scripts/demo makes before it chooses the window: a display that
// is named but does not open counts as none.
TEST(Demo, DisplayCheckSaysNoForAMissingOrDeadDisplay)
{
    QTemporaryDir dir;
    for (const auto& variables : {kSinPantalla, kPantallaMuerta}) {
        const Salida s = Correr(QStringLiteral(RIVI12_DEMO_PANTALLA), {}, dir.path(), variables);
        ASSERT_TRUE(s.terminada);
        EXPECT_EQ(s.codigo, 1) << s.errores.toStdString();
    }
}

// The program with a display named that does not open goes on without one
// and says so, instead of Qt ending it (status 134).
TEST(Demo, ProgramWithADeadDisplayGoesOnWithoutOne)
{
    QTemporaryDir dir;
    const Salida s = Correr(QStringLiteral(RIVI12_PROGRAMA), {QStringLiteral("00/DEMO/DEMO")}, dir.path(),
                            kPantallaMuerta + QList<QPair<QString, QString>>{
                                {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), dir.filePath(QStringLiteral("maquina.ini"))},
                                {QStringLiteral("RIVI12_REGISTRO_USUARIO"), dir.filePath(QStringLiteral("usuario.ini"))}});
    ASSERT_TRUE(s.terminada);
    EXPECT_LT(s.codigo, 128) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("no se pudo abrir la pantalla (DISPLAY=:987); se sigue sin pantalla")))
        << s.errores.toStdString();
}

// The demo company built and lot 1001 run without a screen: the confirmation
// shows the answer the run takes, and the lot's counts follow.
TEST(Demo, HeadlessRunShowsTheAnswerItGives)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("demo"));
    const QString fuentes = QStringLiteral(RIVI_SOURCE_DIR);
    const QString maquina = carpeta + QStringLiteral("/registro/maquina.ini"),
                  usuario = carpeta + QStringLiteral("/registro/usuario.ini");
    const QList<QPair<QString, QString>> variables = kSinPantalla + QList<QPair<QString, QString>>{
        {QStringLiteral("RIVI12_REGISTRO_MAQUINA"), maquina}, {QStringLiteral("RIVI12_REGISTRO_USUARIO"), usuario}};
    Salida s = Correr(QStringLiteral(RIVI12_DEMO),
                      {carpeta, QStringLiteral("--esquema"), fuentes + QStringLiteral("/db"), QStringLiteral("--datos"),
                       fuentes + QStringLiteral("/demo/datos.sql"), QStringLiteral("--datos"),
                       fuentes + QStringLiteral("/demo/lote.sql"), QStringLiteral("--registro-maquina"),
                       maquina, QStringLiteral("--registro-usuario"), usuario},
                      dir.path(), variables);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    s = Correr(QStringLiteral(RIVI12_DEMO_LOTE),
               {carpeta + QStringLiteral("/DEMO"), fuentes + QStringLiteral("/db/terceros"),
                fuentes + QStringLiteral("/demo/terceros.sql")},
               dir.path(), variables);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    s = Correr(QStringLiteral(RIVI12_DEMO_EJECUTAR), {QStringLiteral("00/DEMO/DEMO"), QStringLiteral("1001")}, dir.path(),
               variables);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("Ejecutar este Proceso")));
    EXPECT_TRUE(s.errores.contains(QStringLiteral("(Sí/No -> Sí)"))) << s.errores.toStdString();
    EXPECT_FALSE(s.errores.contains(QStringLiteral("(Sí/No -> No)"))) << s.errores.toStdString();
    EXPECT_TRUE(s.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 287"))) << s.salida.toStdString();
}
