// Where an installation is: one folder reached by another path (a link, a
// bind mount) is that folder; a company kept anywhere is used; a company
// inside another installation, or in one whose build did not end, is
// refused in one line that says how to go on.
#include "Carpetas.h"
#include "support/Procesos.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

using Soporte::Correr;
using Soporte::Salida;

const QString kDemo = QStringLiteral(RIVI_SOURCE_DIR "/scripts/demo");
const QString kRivi12 = QStringLiteral(RIVI_SOURCE_DIR "/scripts/rivi12");

// The scripts on the demo folder carpeta, without a display, on the build under test.
QList<QPair<QString, QString>> Variables(const QString& carpeta, const QList<QPair<QString, QString>>& mas = {})
{
    return Soporte::VariablesDemo(QStringLiteral(RIVI12_PROGRAMA), carpeta, mas);
}

Salida Lote(const QString& carpeta, const QString& empresa, const QList<QPair<QString, QString>>& mas = {})
{
    return Correr(kRivi12, {QStringLiteral("--lote"), QStringLiteral("1002"), QStringLiteral("00/") + empresa + QStringLiteral("/DEMO")},
                  QDir::tempPath(), Variables(carpeta, mas));
}

// The demo company as scripts/demo builds it (with --empresa, another
// company of the installation), its lot not run.
Salida Construir(const QString& carpeta, const QStringList& mas = {})
{
    return Correr(QStringLiteral(RIVI12_DEMO), Soporte::CompaniaDemo(carpeta) + mas, QDir::tempPath());
}

using Soporte::SenalTras;

// A run's report for lot 1002 the first time: its five vouchers saved.
bool CincoGuardados(const Salida& s)
{
    return s.codigo == 0 && s.salida.contains(QStringLiteral("Cantidad de comprobantes guardados: 5"))
           && s.salida.contains(QStringLiteral("** Proceso Terminado **"));
}

// What differs between two trees, for a message.
std::string Cambios(const QMap<QString, QByteArray>& antes, const QMap<QString, QByteArray>& ahora)
{
    return Soporte::Cambios(antes, ahora).join(QStringLiteral(", ")).toStdString();
}

void UnaLinea(const Salida& s)
{
    EXPECT_EQ(s.errores.trimmed().count(QLatin1Char('\n')), 0) << s.errores.toStdString();
}

using Soporte::Atadura;

} // namespace

namespace {

struct Caso {
    QString nombre, a, b;
    bool misma, dentro, dentroComoSeNombra;   // Misma(a, b), Dentro(a, b), Dentro(a, b, false)
};

void Comparar(const QList<Caso>& casos)
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        EXPECT_EQ(Instalacion::Carpetas::Misma(c.a, c.b), c.misma);
        EXPECT_EQ(Instalacion::Carpetas::Misma(c.b, c.a), c.misma);
        EXPECT_EQ(Instalacion::Carpetas::Dentro(c.a, c.b), c.dentro);
        EXPECT_EQ(Instalacion::Carpetas::Dentro(c.a, c.b, false), c.dentroComoSeNombra);
    }
}

} // namespace

// "The same folder" and "inside it", by the folders' identity: through a
// link, a part not made yet, ".." after a link; never by a name that only
// shares the text's beginning.
TEST(DemoLugar, OneFolderIsKnownByItsIdentityNotItsPath)
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst")), fuera = dir.filePath(QStringLiteral("fuera"));
    ASSERT_TRUE(QDir().mkpath(inst + QStringLiteral("/DEMO/sub")) && QDir().mkpath(fuera + QStringLiteral("/EMP")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("inst2/DEMO"))));
    ASSERT_TRUE(QFile::link(inst, dir.filePath(QStringLiteral("alias"))));
    ASSERT_TRUE(QFile::link(inst + QStringLiteral("/DEMO/sub"), dir.filePath(QStringLiteral("hondo"))));
    ASSERT_TRUE(QFile::link(fuera + QStringLiteral("/EMP"), inst + QStringLiteral("/EMP")));
    ASSERT_TRUE(QFile::link(inst, fuera + QStringLiteral("/atajo")));
    const auto d = [&](const char* r) { return dir.filePath(QString::fromUtf8(r)); };
    Comparar({
        {QStringLiteral("itself"), inst, inst + QStringLiteral("/"), true, true, true},
        {QStringLiteral("a link to it"), d("alias"), inst, true, true, false},
        {QStringLiteral("inside, through a link to it"), d("alias/DEMO/sub"), inst, false, true, true},
        {QStringLiteral("not made yet, through a link"), d("alias/nuevo/a"), inst + QStringLiteral("/nuevo"), false, true, true},
        {QStringLiteral("not made yet, both"), d("alias/nuevo/a"), inst + QStringLiteral("/nuevo/a"), true, true, true},
        {QStringLiteral("a sibling sharing its name's start"), d("inst2/DEMO"), inst, false, false, false},
        {QStringLiteral("a sibling not made, sharing its name's start"), d("instX"), inst, false, false, false},
        {QStringLiteral("a name not made sharing a start"), inst + QStringLiteral("/nuevob"), inst + QStringLiteral("/nuevo"), false, false, false},
        {QStringLiteral(".. after a link is the link's parent"), d("hondo/../../EMP2"), inst, false, true, true},
        {QStringLiteral(".. read as text would be inside"), d("inst/EMP/.."), inst, false, false, false},
        {QStringLiteral(".. after a name not there"), d("inst/nada/../DEMO"), inst, false, false, false},
        {QStringLiteral("a link inside to a folder outside"), inst + QStringLiteral("/EMP"), inst, false, false, true},
        {QStringLiteral("a link outside to the folder"), fuera + QStringLiteral("/atajo"), inst, true, true, false},
        {QStringLiteral("a link outside, and below it"), fuera + QStringLiteral("/atajo/DEMO"), inst, false, true, true},
        {QStringLiteral("doubled and dotted slashes"), d("inst//./DEMO/"), inst, false, true, true},
    });
    // a relative name, as a company line may give it, read from where the program runs
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(inst));
    Comparar({
        {QStringLiteral("relative: a link inside to a folder outside"), QStringLiteral("EMP"), inst, false, false, true},
        {QStringLiteral("relative: a folder inside"), QStringLiteral("DEMO"), inst, false, true, true},
    });
    QDir::setCurrent(antes);
}

// The same through a bind mount of the folder: another path, no link.
TEST(DemoLugar, OneFolderThroughABindMountIsOneFolder)
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst")), atada = dir.filePath(QStringLiteral("atada"));
    ASSERT_TRUE(QDir().mkpath(inst + QStringLiteral("/DEMO/sub")));
    Atadura atadura;
    const QString sinAtar = atadura.Atar(inst, atada);
    if (!sinAtar.isEmpty()) GTEST_SKIP() << sinAtar.toStdString();
    Comparar({
        {QStringLiteral("a bind mount of it"), atada, inst, true, true, true},
        {QStringLiteral("inside, through a bind mount"), atada + QStringLiteral("/DEMO/sub"), inst + QStringLiteral("/DEMO"), false, true, true},
        {QStringLiteral("not made yet, through a bind mount"), atada + QStringLiteral("/nuevo/a"), inst + QStringLiteral("/nuevo"), false, true, true},
        {QStringLiteral("the mount point's parent"), dir.path(), atada, false, false, false},
    });
}

// A second company kept in a folder of the user's, outside the
// installation, its line added by hand: each company's lot runs, and so
// does the demo; so does the demo company kept outside too.
TEST(DemoLugar, ACompanyKeptOutsideTheInstallationIsUsed)
{
    QTemporaryDir dir;
    const QString inst = dir.filePath(QStringLiteral("inst")), empresas = dir.filePath(QStringLiteral("empresas"));
    ASSERT_EQ(Construir(inst).codigo, 0);
    ASSERT_EQ(Construir(inst, {QStringLiteral("--empresa"), QStringLiteral("EMP2")}).codigo, 0);
    ASSERT_TRUE(QDir().mkpath(empresas));
    ASSERT_TRUE(QDir().rename(inst + QStringLiteral("/EMP2"), empresas + QStringLiteral("/EMP2")));
    Soporte::EscribirBytes(inst + QStringLiteral("/Kel2Emp.dat"),
                           "DEMO," + QFile::encodeName(inst) + "/DEMO/\r\nEMP2," + QFile::encodeName(empresas) + "/EMP2/\r\n");
    for (const char* empresa : {"DEMO", "EMP2"}) {
        SCOPED_TRACE(empresa);
        const Salida s = Lote(inst, QString::fromLatin1(empresa));
        EXPECT_TRUE(CincoGuardados(s)) << s.codigo << s.errores.toStdString() << s.salida.toStdString();
        EXPECT_TRUE(s.salida.contains(empresas + QStringLiteral("/EMP2/Lote1002.txt")) == (QLatin1String(empresa) == QLatin1String("EMP2")));
    }
    const Salida demo = Correr(kDemo, {}, dir.path(), Variables(inst));
    EXPECT_EQ(demo.codigo, 0) << demo.errores.toStdString();
    EXPECT_TRUE(demo.salida.contains(QStringLiteral("** Proceso Terminado **"))) << demo.salida.toStdString();
    // the demo company kept outside as well, as the scripts read it
    ASSERT_TRUE(QDir().rename(inst + QStringLiteral("/DEMO"), empresas + QStringLiteral("/DEMO")));
    Soporte::EscribirBytes(inst + QStringLiteral("/Kel2Emp.dat"),
                           "DEMO," + QFile::encodeName(empresas) + "/DEMO/\r\nEMP2," + QFile::encodeName(empresas) + "/EMP2/\r\n");
    const Salida s = Correr(kRivi12, {QStringLiteral("--lote"), QStringLiteral("1001"), QStringLiteral("00/DEMO/DEMO")}, dir.path(), Variables(inst));
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(s.salida.contains(empresas + QStringLiteral("/DEMO/Lote1001.txt"))) << s.salida.toStdString();
}

// A folder moved aside, its registry set to its new place as the refusal
// says but its list still naming the old place, where an installation was
// built again: each run is refused in one line naming the list's line and
// the other installation, with advice that names this folder's company;
// nothing is written in either. The scripts refuse the same line by
// themselves.
TEST(DemoLugar, ALineNamingACompanyInAnotherInstallationIsRefused)
{
    QTemporaryDir dir;
    const QString vieja = dir.filePath(QStringLiteral("x")), movida = dir.filePath(QStringLiteral("y"));
    ASSERT_EQ(Construir(vieja).codigo, 0);
    ASSERT_TRUE(QDir().rename(vieja, movida));
    ASSERT_EQ(Construir(vieja).codigo, 0);
    const QString hive = movida + QStringLiteral("/registro/maquina.ini");
    QByteArray h = Soporte::LeerBytes(hive);
    ASSERT_TRUE(h.contains("\"Directorio\"=\"" + QFile::encodeName(vieja) + "/\""));
    Soporte::EscribirBytes(hive, h.replace("\"Directorio\"=\"" + QFile::encodeName(vieja) + "/\"", "\"Directorio\"=\"" + QFile::encodeName(movida) + "/\""));
    const auto antes = Soporte::Arbol(vieja), antesMovida = Soporte::Arbol(movida);
    // scripts/rivi12 with no builder beside the program: the scripts' own check
    QTemporaryDir soloPrograma;
    ASSERT_TRUE(QDir().mkpath(soloPrograma.filePath(QStringLiteral("demo"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(RIVI12_PROGRAMA), soloPrograma.filePath(QStringLiteral("rivi12"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(RIVI12_DEMO_EJECUTAR), soloPrograma.filePath(QStringLiteral("demo/rivi12-demo-ejecutar"))));
    const QStringList lote = {QStringLiteral("--lote"), QStringLiteral("1002"), QStringLiteral("00/DEMO/DEMO")};
    const struct {
        const char* nombre;
        QString programa;
        QStringList argumentos;
        int codigo;
        QList<QPair<QString, QString>> mas;
        const char* dicho;
    } casos[] = {
        {"a lot", kRivi12, lote, 2, {}, "Kel2Emp.dat nombra la empresa DEMO en %1/DEMO/, que está dentro de otra instalación, %1/"},
        {"the demo", kDemo, {}, 2, {}, "Kel2Emp.dat nombra la empresa DEMO en %1/DEMO/, que está dentro de otra instalación, %1/"},
        {"a start", QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), movida}, 1, {}, "dentro de otra instalación, %1/"},
        {"the builder", QStringLiteral(RIVI12_DEMO), Soporte::CompaniaPequena(movida, dir.filePath(QStringLiteral("esquema"))), 1, {}, "dentro de otra instalación, %1/"},
        {"the scripts' own check", kRivi12, lote, 2, {{QStringLiteral("BUILD_DIR"), soloPrograma.path()}},
         "names the demo company in %1/DEMO/, inside another installation, %1/"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Salida s = Correr(c.programa, c.argumentos, dir.path(), Variables(movida, c.mas));
        EXPECT_EQ(s.codigo, c.codigo) << s.errores.toStdString();
        EXPECT_TRUE(s.errores.contains(QString::fromUtf8(c.dicho).arg(vieja))) << s.errores.toStdString();
        if (c.programa != kRivi12 || c.mas.isEmpty()) {
            EXPECT_TRUE(s.errores.contains(QStringLiteral("no se hizo nada. Si la empresa es la de ") + movida
                                           + QStringLiteral("/DEMO/, ponga esa carpeta en esa línea; si no, quite esa línea de ") + movida
                                           + QStringLiteral("/Kel2Emp.dat.")))
                << s.errores.toStdString();
        }
        UnaLinea(s);
        EXPECT_FALSE(s.salida.contains(QStringLiteral("Proceso"))) << s.salida.toStdString();
        EXPECT_EQ(Cambios(antes, Soporte::Arbol(vieja)), "");
        EXPECT_EQ(Cambios(antesMovida, Soporte::Arbol(movida)), "");
    }
    // the advice followed: the line names the company here, which is then used
    QByteArray lista = Soporte::LeerBytes(movida + QStringLiteral("/Kel2Emp.dat"));
    Soporte::EscribirBytes(movida + QStringLiteral("/Kel2Emp.dat"), lista.replace(QFile::encodeName(vieja) + "/DEMO/", QFile::encodeName(movida) + "/DEMO/"));
    const Salida s = Lote(movida, QStringLiteral("DEMO"));
    EXPECT_TRUE(CincoGuardados(s)) << s.errores.toStdString();
    EXPECT_TRUE(s.salida.contains(movida + QStringLiteral("/DEMO/Lote1002.txt"))) << s.salida.toStdString();
    EXPECT_EQ(Cambios(antes, Soporte::Arbol(vieja)), "");
}

namespace {

// The installation's folder reached by another path: a link to it, or a
// bind mount of it (root only).
class DemoLugarCamino : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        inst_ = dir_.filePath(QStringLiteral("inst"));
        ASSERT_TRUE(QDir().mkpath(inst_));
        if (QLatin1String(GetParam()) == QLatin1String("enlace")) {
            otro_ = dir_.filePath(QStringLiteral("enlace"));
            ASSERT_TRUE(QFile::link(inst_, otro_));
            return;
        }
        otro_ = dir_.filePath(QStringLiteral("atada"));
        const QString sinAtar = atadura_.Atar(inst_, otro_);
        if (!sinAtar.isEmpty()) GTEST_SKIP() << sinAtar.toStdString();
    }
    QTemporaryDir dir_;
    Atadura atadura_;
    QString inst_, otro_;
};

} // namespace

// The installation built through one path and used through the other: the
// lot, the demo, a start and a build through either are the installation's
// own.
TEST_P(DemoLugarCamino, OneInstallationReachedByAnotherPathIsUsed)
{
    for (const auto& [hecha, usada] : {std::pair{inst_, otro_}, std::pair{otro_, inst_}}) {
        SCOPED_TRACE(("built through " + hecha).toStdString());
        Salida s = Correr(kDemo, {QStringLiteral("--nueva")}, dir_.path(), Variables(hecha));
        ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();
        s = Lote(usada, QStringLiteral("DEMO"));
        EXPECT_TRUE(CincoGuardados(s)) << s.codigo << s.errores.toStdString();
        s = Correr(kDemo, {}, dir_.path(), Variables(usada));
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        s = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), usada}, dir_.path());
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
        s = Correr(kDemo, {QStringLiteral("--nueva")}, dir_.path(), Variables(usada));
        EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    }
}

// The builder given the installation by one path and its registry hives by
// the other: it builds, and a rebuild so given, killed once the hive was
// written, is put back by the next start.
TEST_P(DemoLugarCamino, ABuilderGivenItsHiveByAnotherPathToTheFolderBuilds)
{
    QStringList argumentos = Soporte::CompaniaPequena(inst_, dir_.filePath(QStringLiteral("esquema")));
    ASSERT_FALSE(argumentos.isEmpty());
    argumentos[4] = otro_ + QStringLiteral("/registro/maquina.ini");
    argumentos[6] = otro_ + QStringLiteral("/registro/usuario.ini");
    const Salida s = Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir_.path());
    EXPECT_EQ(s.codigo, 0) << s.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(inst_ + QStringLiteral("/registro/maquina.ini")));
    const auto antes = Soporte::Arbol(inst_);
    ASSERT_EQ(Correr(QStringLiteral(RIVI12_DEMO), argumentos, dir_.path(), {SenalTras("registro", SIGKILL)}).codigo, 128);
    const Salida r = Correr(QStringLiteral(RIVI12_DEMO), {QStringLiteral("--reponer"), inst_}, dir_.path());
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(QStringLiteral("no terminó: se quitó lo que había hecho aparte"))) << r.errores.toStdString();
    EXPECT_EQ(Cambios(antes, Soporte::Arbol(inst_)), "");
}

INSTANTIATE_TEST_SUITE_P(Caminos, DemoLugarCamino, ::testing::Values("enlace", "atadura"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// An installation moved with its home (usermod -m -d): its settings name
// the old place, now gone. The refusal names the registry value and the
// list's lines to change; done so, the installation is used where it is.
TEST(DemoLugar, AMovedInstallationIsUsedOnceItsSettingsNameItsNewPlace)
{
    QTemporaryDir dir;
    const QString vieja = dir.filePath(QStringLiteral("home/ana/rivi12-demo")), nueva = dir.filePath(QStringLiteral("home/ana2/rivi12-demo"));
    ASSERT_EQ(Construir(vieja).codigo, 0);
    ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("home/ana")), dir.filePath(QStringLiteral("home/ana2"))));
    const QString hive = nueva + QStringLiteral("/registro/maquina.ini");
    const auto antes = Soporte::Arbol(nueva);
    Salida s = Lote(nueva, QStringLiteral("DEMO"));
    EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
    UnaLinea(s);
    EXPECT_TRUE(s.errores.contains(nueva + QStringLiteral("/ es la instalación de ") + vieja + QStringLiteral("/ (el valor Directorio de ") + hive
                                   + QStringLiteral(", que es lo que el programa lee), donde ya no hay ninguna instalación: no se hizo nada. Si la instalación se movió aquí, "
                                                    "cambie en ")
                                   + hive + QStringLiteral(" el valor \"Directorio\" a \"") + nueva + QStringLiteral("/\" y, en ") + nueva
                                   + QStringLiteral("/Kel2Emp.dat, ") + vieja + QStringLiteral("/ por ") + nueva
                                   + QStringLiteral("/ en cada línea que lo nombre")))
        << s.errores.toStdString();
    EXPECT_EQ(Cambios(antes, Soporte::Arbol(nueva)), "");
    // a folder made again at the old place holds no installation: the same advice
    ASSERT_TRUE(QDir().mkpath(vieja));
    s = Lote(nueva, QStringLiteral("DEMO"));
    EXPECT_EQ(s.codigo, 2) << s.errores.toStdString();
    EXPECT_TRUE(s.errores.contains(QStringLiteral("donde ya no hay ninguna instalación: no se hizo nada. Si la instalación se movió aquí"))) << s.errores.toStdString();
    // the advice, as a user would follow it in an editor
    for (const QString& archivo : {hive, nueva + QStringLiteral("/Kel2Emp.dat")}) {
        QByteArray texto = Soporte::LeerBytes(archivo);
        ASSERT_TRUE(texto.contains(QFile::encodeName(vieja) + "/")) << archivo.toStdString();
        Soporte::EscribirBytes(archivo, texto.replace(QFile::encodeName(vieja) + "/", QFile::encodeName(nueva) + "/"));
    }
    s = Lote(nueva, QStringLiteral("DEMO"));
    EXPECT_TRUE(CincoGuardados(s)) << s.codigo << s.errores.toStdString();
    EXPECT_TRUE(s.salida.contains(nueva + QStringLiteral("/DEMO/Lote1002.txt"))) << s.salida.toStdString();
}

// A demo folder whose name Windows-1252 cannot write (the companies list's
// code page): refused before anything is made, saying how to go on.
TEST(DemoLugar, AFolderNameTheListCannotHoldSaysHowToGoOn)
{
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("\u0142\u00f3d\u017a"));
    const Salida s = Correr(kDemo, {}, dir.path(), Variables(carpeta));
    EXPECT_NE(s.codigo, 0) << s.errores.toStdString();
    UnaLinea(s);
    EXPECT_TRUE(s.errores.contains(QStringLiteral("tiene caracteres que el archivo de empresas (Windows-1252) no puede escribir. No se creó nada. "
                                                  "Elija una carpeta cuyo nombre no los tenga (con scripts/demo y scripts/rivi12, RIVI12_DEMO_DIR=")))
        << s.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(carpeta));
    // the advice followed
    const Salida t = Correr(kDemo, {}, dir.path(), Variables(dir.filePath(QStringLiteral("lodz"))));
    EXPECT_EQ(t.codigo, 0) << t.errores.toStdString();
}
