// The README proves itself, read top to bottom: every fenced block of it is
// found by its own text in its own section, and every command block is run
// as written, in the order written (on the test servers' hosts and ports,
// with names of their own), in a fresh home from a new shell, with the
// status and the outcome the README states in its own words; a block left
// out of the runs fails. A settings file it shows is the one the demo
// writes; and every command a message prints on the way, between
// backquotes, runs the same way.
#include "support/Soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// One command of the README, with the output it shows after "$ " (if any).
struct Orden {
    QString texto;
    QString seccion;
    QString muestra;
};

// A fenced block of the README: its section, its language, the numbers of
// its opening and closing fences and its lines without the fence's indent
// (blank lines inside it kept).
struct Bloque {
    QString seccion;
    QString lenguaje;
    int linea = 0;
    int fin = 0;
    QStringList lineas;
};

QStringList LineasDelLeeme()
{
    QFile f(QStringLiteral(RIVI_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

QString TextoDelLeeme() { return LineasDelLeeme().join(QLatin1Char('\n')); }

int Sangria(const QString& l)
{
    int n = 0;
    while (n < l.size() && l[n] == QLatin1Char(' ')) ++n;
    return n;
}

const QRegularExpression& Cerca()
{
    static const QRegularExpression cerca(QStringLiteral("^( *)```(\\w*)\\s*$"));
    return cerca;
}

// Every fenced block of the README, in its order; a heading inside a block
// (a shell comment) is no section.
QList<Bloque> BloquesDelLeeme()
{
    const QStringList lineas = LineasDelLeeme();
    QList<Bloque> bloques;
    QString seccion;
    bool dentro = false;
    int sangria = 0;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& l = lineas[i];
        const auto cerca = Cerca().match(l);
        if (dentro) {
            if (cerca.hasMatch() && cerca.captured(2).isEmpty()) {
                bloques.last().fin = int(i + 1);
                dentro = false;
            } else {
                bloques.last().lineas << l.mid(std::min(Sangria(l), sangria));
            }
        } else if (cerca.hasMatch()) {
            sangria = int(cerca.captured(1).size());
            bloques.append({seccion, cerca.captured(2), int(i + 1), 0, {}});
            dentro = true;
        } else if (l.startsWith(QLatin1Char('#'))) {
            seccion = l.section(QLatin1Char(' '), 1).trimmed();
        }
    }
    return bloques;
}

// The lines of the README outside its fences that Markdown takes for an
// indented code block (four spaces past the text above, after a blank
// line): a block the reader sees and these tests would not.
QList<int> BloquesSangrados()
{
    const QStringList lineas = LineasDelLeeme();
    QList<int> sueltas;
    bool dentro = false, blancaAntes = false;
    int contenido = 0;   // where the text above starts (a list item's text past its mark)
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& l = lineas[i];
        const bool cerca = Cerca().match(l).hasMatch();
        if (dentro || cerca) {
            if (cerca) dentro = !dentro;
            contenido = Sangria(l);
            blancaAntes = false;
            continue;
        }
        if (l.trimmed().isEmpty()) {
            blancaAntes = true;
            continue;
        }
        if (blancaAntes && Sangria(l) >= contenido + 4) sueltas << int(i + 1);
        const auto marca = QRegularExpression(QStringLiteral("^ *([-*]|\\d+\\.) ")).match(l);
        contenido = marca.hasMatch() ? int(marca.capturedLength()) : Sangria(l);
        blancaAntes = false;
    }
    return sueltas;
}

// A block that shows a settings file rather than commands.
bool EsArchivoDeAjustes(const Bloque& b) { return b.lenguaje == QLatin1String("ini"); }

// Whether a command written over several lines is whole: quotes closed and
// no continuation.
bool Completa(const QString& texto)
{
    QChar comilla;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (comilla == QLatin1Char('\'')) {
            if (c == comilla) comilla = QChar();
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (comilla == QLatin1Char('"')) {
            if (c == comilla) comilla = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            comilla = c;
        }
    }
    return comilla.isNull() && !texto.endsWith(QLatin1Char('\\'));
}

// The commands of a block; a command left open at the block's end is kept
// as it is (and fails as a command no one knows the outcome of).
QList<Orden> OrdenesDe(const Bloque& b)
{
    QList<Orden> ordenes;
    QString actual;
    bool conMuestra = false;
    for (const QString& t : b.lineas) {
        if (t.startsWith(QLatin1String("$ "))) {
            ordenes.append({t.mid(2), b.seccion, QString()});
            conMuestra = true;
        } else if (conMuestra) {
            if (!t.isEmpty()) ordenes.last().muestra += t + QLatin1Char('\n');
        } else if (!(actual.isEmpty() && (t.trimmed().isEmpty() || t.trimmed().startsWith(QLatin1Char('#'))))) {
            actual += (actual.isEmpty() ? QString() : QStringLiteral("\n")) + t;
            if (Completa(actual)) {
                ordenes.append({actual, b.seccion, QString()});
                actual.clear();
            }
        }
    }
    if (!actual.isEmpty()) ordenes.append({actual, b.seccion, QString()});
    return ordenes;
}

QList<Orden> OrdenesDelLeeme()
{
    QList<Orden> ordenes;
    for (const Bloque& b : BloquesDelLeeme())
        if (!EsArchivoDeAjustes(b)) ordenes << OrdenesDe(b);
    return ordenes;
}

// The counts the README gives for a lot's first run ("lot 1002: 5 read, 5
// saved, 0 rejected"), as the report's lines say them.
QStringList CuentasDelLote(const QString& lote)
{
    const auto m = QRegularExpression(QStringLiteral("lot `?") + lote + QStringLiteral("`?[:,] (\\d+) read, (\\d+) saved, (\\d+) rejected"))
                       .match(TextoDelLeeme().simplified());
    if (!m.hasMatch()) return {QStringLiteral("(the README gives no counts for lot ") + lote + QLatin1Char(')')};
    return {QStringLiteral("Cantidad de comprobantes leidos: ") + m.captured(1), QStringLiteral("Cantidad de comprobantes guardados: ") + m.captured(2),
            QStringLiteral("Cantidad de comprobantes rechazados: ") + m.captured(3), QStringLiteral("** Proceso Terminado **")};
}

// The engine a command is for.
QString MotorDe(const QString& texto)
{
    if (texto.contains(QRegularExpression(QStringLiteral("postgres|psql")))) return QStringLiteral("postgresql");
    if (texto.contains(QRegularExpression(QStringLiteral("mysql|mariadb")))) return QStringLiteral("mysql");
    return QStringLiteral("sqlite");
}

struct Resultado {
    int codigo = -1;
    QString salida, errores;
    QString Todo() const { return salida + errores; }
};

// What a command (of the README or of a message) must give.
struct Esperado {
    bool correr = true;
    int codigo = 0;
    QStringList dice;
};

// The outcome the README states for a command, by what the command is.
// Null when nothing says: a command no one knows the outcome of fails.
std::optional<Esperado> EsperadoDe(const QString& texto, const QString& muestra)
{
    static const QRegularExpression lote(QStringLiteral("--lote (\\d+) |rivi12-demo-ejecutar \\S+ (\\d+)$"));
    static const QRegularExpression marcador(QStringLiteral("--lote LOTE |rivi12-demo-ejecutar \\S+ LOTE$"));
    // the command that runs these very tests: its outcome is this run
    if (texto.contains(QRegularExpression(QStringLiteral("(^|\\s)scripts/test(\\s|$)")))) return Esperado{false, 0, {}};
    if (!muestra.isEmpty()) return Esperado{true, 0, {muestra}};
    const auto m = lote.match(texto);
    if (m.hasMatch()) return Esperado{true, 0, CuentasDelLote(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1))};
    // the placeholder as printed: a lot number refused, status 2
    if (marcador.match(texto).hasMatch())
        return Esperado{true, 2, {QStringLiteral("El número de lote debe ser un número entero")}};
    if (texto.contains(QRegularExpression(QStringLiteral("(^|[\\s/])scripts/demo(\\s|$)")))) return Esperado{true, 0, CuentasDelLote(QStringLiteral("1001"))};
    if (texto.contains(QRegularExpression(QStringLiteral("(^|[\\s/])scripts/rivi12\\s"))))
        return Esperado{true, 0, {QStringLiteral("no se importó nada. Un lote se corre sin pantalla con `")}};
    if (texto.startsWith(QLatin1String("sudo "))) return Esperado{true, 0, {}};
    return std::nullopt;
}

// Every block of the README by its own text, in the README's order, with
// the section it stands in: a block the README loses, changes, moves or
// gains without its row here fails, and each row's commands must be run.
struct BloqueNombrado {
    const char* seccion;
    const char* texto;
};
const BloqueNombrado kBloques[] = {
    {"Two commands", "scripts/demo"},
    {"Two commands", "scripts/test"},
    {"Running the program by hand", R"(scripts/rivi12 "00/DEMO/DEMO"
scripts/rivi12 --lote 1002 "00/DEMO/DEMO")"},
    {"A company on PostgreSQL or MariaDB", R"(# PostgreSQL
sudo -u postgres psql -c "CREATE ROLE rivi12 LOGIN PASSWORD 'a password'" \
                      -c "CREATE DATABASE rivi12demo OWNER rivi12"
# MariaDB (the external tables go into a second database, <base>_terc)
sudo mariadb -e "CREATE USER 'rivi12'@'localhost' IDENTIFIED BY 'a password';
                 CREATE USER 'rivi12'@'%' IDENTIFIED BY 'a password';
                 CREATE DATABASE rivi12demo;
                 GRANT ALL ON rivi12demo.* TO 'rivi12'@'localhost', 'rivi12'@'%';
                 GRANT ALL ON rivi12demo_terc.* TO 'rivi12'@'localhost', 'rivi12'@'%'")"},
    {"A company on PostgreSQL or MariaDB", R"(scripts/demo --motor postgresql --servidor 127.0.0.1 --puerto 5432 --base rivi12demo --usuario-base rivi12
scripts/demo --motor mysql --servidor 127.0.0.1 --puerto 3306 --base rivi12demo --usuario-base rivi12)"},
    {"A company on PostgreSQL or MariaDB", R"(scripts/rivi12 --motor postgresql "00/DEMO/DEMO"
scripts/rivi12 --motor mysql --lote 1002 "00/DEMO/DEMO")"},
    {"A settings file by hand", R"($ printf 'Secreta1\n' | build/demo/rivi12-demo --clave
84047512571900104112500010011903)"},
    {"The electronic invoicing demos", R"($ build/demo/rivi12-demo-wsfe
Primer intento (la respuesta se pierde):
  resultado Falso, CAE ''
Segundo intento (se consulta, no se envía):
  resultado Verdadero, CAE '76501234567890', vencimiento 24/12/2026
AFIPWSFE:
  ID 1  0000300000001  RESULTADO C  REPROCESO N  CODIGOERROR 0
Autorizaciones pedidas al servicio: 1; consultas: 1)"},
    {"The electronic invoicing demos", R"($ build/demo/rivi12-demo-diferencia
Nota de crédito por diferencia de cambio A 00005-00000701 por 200.00
CAE 76509876543210, vencimiento 24/12/2026
Autorizaciones pedidas al servicio: 1)"},
    {"How a company is configured", R"([DATABASE]
BASE=POSTGRESQL
SERVER=127.0.0.1:5432
ARCHIVO=rivi12demo
USUARIO=rivi12
PWD=<scrambled, see above>
VERSIONBASE=15
FECHA='
DELETE_FROM=DELETE FROM
FORMATOFECHA=YYYY-MM-DD
CONCATENACION=||
TRANSACCIONES=S
E-MAIL=NULL

[CONTABILIDAD]
BASE=SIN CONEXION

[TERCEROS]
ARCHIVO=terc.)"},
};

// The README's block with a row's text, if the README holds it.
std::optional<Bloque> BloqueDe(const BloqueNombrado& n, const QList<Bloque>& bloques)
{
    for (const Bloque& b : bloques)
        if (b.lineas.join(QLatin1Char('\n')) == QString::fromUtf8(n.texto)) return b;
    return std::nullopt;
}

class Leeme : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(casa_.isValid());
        const QString build = QFileInfo(QStringLiteral(RIVI12_PROGRAMA)).absolutePath();
        if (QFileInfo(build) != QFileInfo(QStringLiteral(RIVI_SOURCE_DIR "/build"))) build_ = build;
    }

    // A new shell: nothing of this process's environment but the search
    // path and the language, a home of its own, the checkout as its folder.
    Resultado Shell(const QString& comando, const QList<QPair<QString, QString>>& mas = {})
    {
        QProcessEnvironment env;
        const auto propio = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"PATH", "USER", "LOGNAME"})
            if (propio.contains(QLatin1String(v))) env.insert(QLatin1String(v), propio.value(QLatin1String(v)));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("HOME"), casa_.path());
        if (!build_.isEmpty()) env.insert(QStringLiteral("BUILD_DIR"), build_);
        for (const auto& [nombre, valor] : mas) env.insert(nombre, valor);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QStringLiteral(RIVI_SOURCE_DIR));
        p.setStandardInputFile(QProcess::nullDevice());
        p.setChildProcessModifier([] { ::setsid(); });
        p.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), comando});
        Resultado r;
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
        }
        r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.salida = QString::fromUtf8(p.readAllStandardOutput());
        r.errores = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The build folder in place of build/ when the tests run on another one.
    QString ConBuild(QString texto) const
    {
        if (!build_.isEmpty())
            texto.replace(QRegularExpression(QStringLiteral("(^|[\\s|;&])build/")), QStringLiteral("\\1") + build_ + QLatin1Char('/'));
        return texto;
    }

    // Runs a command (as written, then adapted by sustituir) and checks it
    // gives what is expected, then every command its messages print.
    void Correr(const QString& escrita, const QString& muestra = QString(), const QList<QPair<QString, QString>>& mas = {},
                std::optional<Esperado> esperado = std::nullopt, int profundidad = 0)
    {
        SCOPED_TRACE(escrita.toStdString());
        if (!esperado) esperado = EsperadoDe(escrita, muestra);
        if (!esperado) {
            ADD_FAILURE() << "no outcome is known for this command: say what it gives in EsperadoDe";
            return;
        }
        if (!esperado->correr || corridas_.contains(escrita)) return;
        corridas_.insert(escrita);
        if (esperado->codigo == 0) esperado->dice = OtraVez(escrita, esperado->dice);
        const QString comando = ConBuild(sustituir ? sustituir(escrita) : escrita);
        const Resultado r = Shell(comando, mas);
        const QString todo = r.Todo();
        std::printf("$ %s\n  (status %d)\n", qUtf8Printable(comando), r.codigo);
        EXPECT_EQ(r.codigo, esperado->codigo) << comando.toStdString() << "\n" << todo.toStdString();
        for (const QString& texto : esperado->dice)
            EXPECT_TRUE((muestra.isEmpty() ? todo : r.salida).contains(texto))
                << comando.toStdString() << "\nexpected: " << texto.toStdString() << "\n" << todo.toStdString();
        if (profundidad > 3) return;
        // the commands its messages print, a lot number in place of LOTE
        static const QRegularExpression entreComillas(QStringLiteral("`([^`\\n]+)`"));
        for (auto it = entreComillas.globalMatch(todo); it.hasNext();) {
            QString dicha = it.next().captured(1);
            if (!dicha.contains(QLatin1String("scripts/")) && !dicha.contains(QLatin1String("rivi12-demo"))) continue;
            SCOPED_TRACE("printed by: " + escrita.toStdString());
            // as printed (a placeholder refused), then with a lot number in its place
            if (dicha.contains(QStringLiteral(" LOTE"))) Correr(dicha, QString(), mas, std::nullopt, profundidad + 1);
            dicha.replace(QStringLiteral(" LOTE"), QStringLiteral(" 1002"));
            Correr(dicha, QString(), mas, std::nullopt, profundidad + 1);
        }
    }

    // Every command for this engine of every block the README holds was run
    // and checked: a block left out of the runs fails here, by its text.
    void TodosCorridos(const QString& motor)
    {
        const QList<Bloque> bloques = BloquesDelLeeme();
        for (const BloqueNombrado& n : kBloques) {
            const std::optional<Bloque> b = BloqueDe(n, bloques);
            if (!b) {
                ADD_FAILURE() << "the README has no block\n" << n.texto;
                continue;
            }
            if (EsArchivoDeAjustes(*b)) continue;
            for (const Orden& o : OrdenesDe(*b)) {
                const std::optional<Esperado> e = EsperadoDe(o.texto, o.muestra);
                if (MotorDe(o.texto) == motor && e && e->correr) {
                    EXPECT_TRUE(corridas_.contains(o.texto)) << "README line " << b->linea << ": not run: " << o.texto.toStdString();
                }
            }
        }
    }

    std::function<QString(const QString&)> sustituir;
    QTemporaryDir casa_;
    QString build_;
    QSet<QString> corridas_;
    // the lots run on each demo folder since it was built
    QSet<QString> lotes_;

    // A lot run again on the same company saves nothing: "every voucher saved
    // the first time is now a duplicate", and the rest are rejected again.
    QStringList OtraVez(const QString& texto, QStringList dice)
    {
        static const QRegularExpression cuenta(QStringLiteral("^Cantidad de comprobantes (leidos|guardados|rechazados): (\\d+)$"));
        static const QRegularExpression lote(QStringLiteral("--lote (\\d+) |rivi12-demo-ejecutar \\S+ (\\d+)$"));
        const bool demo = texto.contains(QRegularExpression(QStringLiteral("(^|[\\s/])scripts/demo(\\s|$)")));
        const auto m = lote.match(texto);
        if (!demo && !m.hasMatch()) return dice;
        const QString carpeta = QRegularExpression(QStringLiteral("RIVI12_DEMO_DIR=(\\S+)")).match(texto).captured(1) + QLatin1Char('|')
                                + MotorDe(texto);
        if (demo && texto.contains(QStringLiteral("--nueva"))) lotes_.removeIf([&](const QString& l) { return l.endsWith(carpeta); });
        const QString clave = (demo ? QStringLiteral("1001") : m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) + QLatin1Char('|') + carpeta;
        const bool otraVez = lotes_.contains(clave);
        lotes_.insert(clave);
        if (!otraVez) return dice;
        QString leidos;
        for (const QString& d : dice)
            if (cuenta.match(d).captured(1) == QLatin1String("leidos")) leidos = cuenta.match(d).captured(2);
        for (QString& d : dice) {
            const auto c = cuenta.match(d);
            if (c.captured(1) == QLatin1String("guardados")) d = QStringLiteral("Cantidad de comprobantes guardados: 0");
            if (c.captured(1) == QLatin1String("rechazados")) d = QStringLiteral("Cantidad de comprobantes rechazados: ") + leidos;
        }
        return dice;
    }
};

} // namespace

// The demo and the run by hand on SQLite, and the commands the program and
// the scripts name when the demo is missing, started without its launcher,
// or missing its settings file.
TEST_F(Leeme, TheDemoAndTheRunsByHandWorkAsWritten)
{
    const QList<Orden> ordenes = OrdenesDelLeeme();
    ASSERT_FALSE(ordenes.isEmpty()) << "the README's blocks were not found";
    const QString hive = QStringLiteral("RIVI12_REGISTRO_MAQUINA=") + casa_.filePath(QStringLiteral("ninguno.ini")) + QLatin1Char(' ');

    // Before the demo exists, the program's launcher says what to run first.
    Correr(QStringLiteral("scripts/rivi12 \"00/DEMO/DEMO\" # no demo yet"), QString(), {}, Esperado{true, 2, {QStringLiteral("first")}});
    for (const Orden& o : ordenes)
        if (MotorDe(o.texto) == QLatin1String("sqlite")) Correr(o.texto, o.muestra);
    TodosCorridos(QStringLiteral("sqlite"));

    // Started without the launcher, the program and the runner of a lot name it.
    Correr(hive + QStringLiteral("build/rivi12 \"00/DEMO/DEMO\""), QString(), {},
           Esperado{true, 2, {QStringLiteral("La instalación de demostración se corre con `")}});
    Correr(hive + QStringLiteral("build/demo/rivi12-demo-ejecutar \"00/DEMO/DEMO\" 1001"), QString(), {},
           Esperado{true, 2, {QStringLiteral("on the demo a lot runs with `")}});

    // The settings file gone: the program names it, the launcher the way back.
    const QString ini = casa_.filePath(QStringLiteral("rivi12-demo/DEMO/Kel2Base.ini"));
    ASSERT_TRUE(QFile::rename(ini, ini + QStringLiteral(".aparte")));
    Correr(QStringLiteral("scripts/rivi12 \"00/DEMO/DEMO\" # no settings file"), QString(), {},
           Esperado{true, 1, {QStringLiteral("No existe el archivo ") + ini, QStringLiteral("`scripts/demo --nueva`")}});
    EXPECT_TRUE(QFileInfo::exists(ini));
    EXPECT_TRUE(corridas_.contains(QStringLiteral("scripts/demo --nueva")));
}

// Every fenced block of the README is found by its own text, in its section
// and in its place; no block is left unread (a fence not closed, an indented
// block), none is unknown to these tests.
TEST(LeemeBloques, EveryBlockIsFoundByItsTextInItsPlace)
{
    const QList<Bloque> bloques = BloquesDelLeeme();
    const QStringList lineas = LineasDelLeeme();
    ASSERT_FALSE(lineas.isEmpty()) << "no README";
    const auto cercas = std::count_if(lineas.begin(), lineas.end(), [](const QString& l) { return Cerca().match(l).hasMatch(); });
    EXPECT_EQ(cercas, 2 * bloques.size()) << "a fence the README opens and does not close";
    for (const Bloque& b : bloques) EXPECT_GT(b.fin, b.linea) << "README line " << b.linea << ": a block not closed";
    for (const int l : BloquesSangrados())
        ADD_FAILURE() << "README line " << l << ": an indented block; fence it (```sh) so these tests read it";
    const qsizetype filas = sizeof kBloques / sizeof kBloques[0];
    for (qsizetype i = 0; i < filas; ++i) {
        const BloqueNombrado& n = kBloques[i];
        SCOPED_TRACE(n.texto);
        const auto b = std::find_if(bloques.begin(), bloques.end(),
                                    [&](const Bloque& x) { return x.lineas.join(QLatin1Char('\n')) == QString::fromUtf8(n.texto); });
        if (b == bloques.end()) {
            ADD_FAILURE() << "the README has no such block (in \"" << n.seccion << "\")";
            continue;
        }
        EXPECT_EQ(b->seccion.toStdString(), n.seccion) << "README line " << b->linea;
        EXPECT_EQ(b - bloques.begin(), i) << "README line " << b->linea << ": the block is out of its place";
    }
    for (const Bloque& b : bloques)
        EXPECT_TRUE(std::any_of(std::begin(kBloques), std::end(kBloques),
                                [&](const BloqueNombrado& n) { return b.lineas.join(QLatin1Char('\n')) == QString::fromUtf8(n.texto); }))
            << "README line " << b.linea << " (" << b.seccion.toStdString() << "): a block these tests do not name; add it to kBloques\n"
            << b.lineas.join(QLatin1Char('\n')).toStdString();
}

// Every block of the README has an outcome this test checks: a command one
// it knows, a settings file the server demo's. A block added without one fails.
TEST(LeemeBloques, EveryBlockHasAStatedOutcome)
{
    const QList<Bloque> bloques = BloquesDelLeeme();
    ASSERT_FALSE(bloques.isEmpty()) << "the README's blocks were not found";
    int ajustes = 0;
    for (const Bloque& b : bloques) {
        SCOPED_TRACE("README line " + std::to_string(b.linea) + " (" + b.seccion.toStdString() + ")");
        if (EsArchivoDeAjustes(b)) {
            ++ajustes;
            EXPECT_TRUE(b.lineas.contains(QStringLiteral("BASE=POSTGRESQL"))) << "only the PostgreSQL demo's settings file is checked";
            continue;
        }
        const QList<Orden> ordenes = OrdenesDe(b);
        EXPECT_FALSE(ordenes.isEmpty()) << "a block with no command in it";
        for (const Orden& o : ordenes) {
            EXPECT_TRUE(Completa(o.texto)) << o.texto.toStdString();
            EXPECT_TRUE(EsperadoDe(o.texto, o.muestra).has_value()) << "no outcome is known for: " << o.texto.toStdString();
        }
    }
    EXPECT_EQ(ajustes, 1);
    // the counts the lots' commands are checked against
    for (const char* lote : {"1001", "1002"})
        EXPECT_EQ(CuentasDelLote(QLatin1String(lote)).size(), 4) << CuentasDelLote(QLatin1String(lote)).join(QLatin1Char(' ')).toStdString();
}

// The README read top to bottom: each command stands after what it needs, a
// server demo after the administrator's lines for its server, a run by hand
// after the demo it runs on, a built program after a command that builds.
TEST(LeemeBloques, EachCommandStandsAfterWhatItNeeds)
{
    static const QRegularExpression demo(QStringLiteral("(^|[\\s/])scripts/demo(\\s|$)"));
    static const QRegularExpression prueba(QStringLiteral("(^|[\\s/])scripts/test(\\s|$)"));
    static const QRegularExpression lanzador(QStringLiteral("(^|[\\s/])scripts/rivi12\\s"));
    static const QRegularExpression construido(QStringLiteral("(^|[\\s|;&])build/"));
    QSet<QString> hecho;
    for (const Bloque& b : BloquesDelLeeme()) {
        if (EsArchivoDeAjustes(b)) continue;
        for (const Orden& o : OrdenesDe(b)) {
            SCOPED_TRACE("README line " + std::to_string(b.linea) + " (" + b.seccion.toStdString() + "): " + o.texto.toStdString());
            const QString motor = MotorDe(o.texto);
            QStringList necesita, hace;
            if (o.texto.startsWith(QLatin1String("sudo "))) {
                hace << QStringLiteral("the administrator's lines for ") + motor;
            } else if (demo.match(o.texto).hasMatch()) {
                if (motor != QLatin1String("sqlite")) necesita << QStringLiteral("the administrator's lines for ") + motor;
                hace << QStringLiteral("the ") + motor + QStringLiteral(" demo") << QStringLiteral("a build");
            } else if (prueba.match(o.texto).hasMatch()) {
                hace << QStringLiteral("a build");
            } else if (lanzador.match(o.texto).hasMatch()) {
                necesita << QStringLiteral("the ") + motor + QStringLiteral(" demo");
            } else if (construido.match(o.texto).hasMatch()) {
                necesita << QStringLiteral("a build");
            }
            for (const QString& n : necesita) EXPECT_TRUE(hecho.contains(n)) << "it needs " << n.toStdString() << " above it";
            for (const QString& h : hace) hecho.insert(h);
        }
    }
    EXPECT_FALSE(hecho.isEmpty()) << "the README's blocks were not found";
}

// Right under each of the two commands, the first blocks of the README: what
// it prints at the end, quoted in the program's own words (the demo's the
// lines its run is checked against), and about how long a first run takes.
TEST(LeemeBloques, UnderEachCommandWhatItPrintsAtTheEndAndHowLong)
{
    const QStringList lineas = LineasDelLeeme();
    const QList<Bloque> bloques = BloquesDelLeeme();
    // the skip list's heading as the script that prints it writes it
    const QString saltadas = QStringLiteral("scripts/test: skipped tests and why:");
    EXPECT_TRUE(Soporte::LeerBytes(QStringLiteral(RIVI_SOURCE_DIR "/scripts/pruebas-saltadas")).contains(saltadas.toUtf8()));
    const struct {
        QString orden;
        QStringList dice;
    } casos[] = {
        {QStringLiteral("scripts/demo"), CuentasDelLote(QStringLiteral("1001"))},
        {QStringLiteral("scripts/test"), {saltadas}},
    };
    for (qsizetype i = 0; i < 2; ++i) {
        const auto& c = casos[i];
        SCOPED_TRACE(c.orden.toStdString());
        ASSERT_GT(bloques.size(), i);
        const Bloque& b = bloques[i];
        ASSERT_EQ(b.lineas, QStringList{c.orden}) << "README line " << b.linea << ": the two commands are not the README's first blocks";
        // the paragraph right under the block
        QString parrafo;
        qsizetype l = b.fin;
        while (l < lineas.size() && lineas[l].trimmed().isEmpty()) ++l;
        for (; l < lineas.size() && !lineas[l].trimmed().isEmpty(); ++l) parrafo += lineas[l] + QLatin1Char(' ');
        parrafo = parrafo.simplified();
        for (const QString& d : c.dice)
            EXPECT_TRUE(parrafo.contains(QLatin1Char('`') + d + QLatin1Char('`'))) << d.toStdString() << "\n" << parrafo.toStdString();
        EXPECT_TRUE(parrafo.contains(QRegularExpression(QStringLiteral("about [^.;]*minutes")))) << parrafo.toStdString();
    }
}

namespace {

class LeemeServidor : public Leeme, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Leeme::SetUp();
        RIVI_REQUIERE_MOTOR(QString::fromLatin1(GetParam()));
    }

    bool Mysql() const { return QLatin1String(GetParam()) == QLatin1String("mysql"); }
    QString Valor(const char* clave) const
    {
        return Mysql() ? Soporte::ValorMysql(QLatin1String(clave)) : Soporte::ValorPostgres(QLatin1String(clave));
    }

    // The settings file the README shows for the PostgreSQL demo (and, by its
    // words, for MariaDB: BASE=MYSQL, no VERSIONBASE nor CONCATENACION, the
    // prefix <base>_terc.), line for line, on this test's server and names.
    void CompararAjustes(const Bloque& b, const QString& archivo, const QString& servidor, const QString& base, const QString& usuario)
    {
        QStringList esperadas;
        for (QString l : b.lineas) {
            if (Mysql() && (l.startsWith(QLatin1String("VERSIONBASE=")) || l.startsWith(QLatin1String("CONCATENACION=")))) continue;
            // what the README leaves to the password and the server: the scrambled form and the version
            if (l.startsWith(QLatin1String("PWD="))) {
                esperadas << QStringLiteral("PWD=(\\d{4})+");
                continue;
            }
            if (l.startsWith(QLatin1String("VERSIONBASE="))) {
                esperadas << QStringLiteral("VERSIONBASE=\\d+");
                continue;
            }
            if (l.startsWith(QLatin1String("SERVER="))) l = QStringLiteral("SERVER=") + servidor;
            if (l.startsWith(QLatin1String("USUARIO="))) l = QStringLiteral("USUARIO=") + usuario;
            l.replace(QStringLiteral("rivi12demo"), base);
            if (Mysql()) {
                l.replace(QStringLiteral("BASE=POSTGRESQL"), QStringLiteral("BASE=MYSQL"));
                l.replace(QStringLiteral("ARCHIVO=terc."), QStringLiteral("ARCHIVO=") + base + QStringLiteral("_terc."));
            }
            esperadas << QRegularExpression::escape(l);
        }
        QStringList hay = QString::fromUtf8(Soporte::LeerBytes(archivo)).split(QStringLiteral("\r\n"));
        while (!hay.isEmpty() && hay.last().isEmpty()) hay.removeLast();
        ASSERT_EQ(hay.size(), esperadas.size()) << hay.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < hay.size(); ++i)
            EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + esperadas[i] + QLatin1Char('$')).match(hay[i]).hasMatch())
                << hay[i].toStdString() << " is not " << esperadas[i].toStdString();
    }

    // The administrator's statements, for what the test made: whether all ran.
    bool Administrar(const QStringList& sentencias)
    {
        bool bien = false;
        const QString con = QStringLiteral("leeme_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(Mysql() ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), con);
            db.setHostName(Valor("host"));
            db.setPort(Valor("port").toInt());
            db.setUserName(Valor("user"));
            db.setPassword(Valor("password"));
            if (!Mysql()) db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                bien = true;
                for (const QString& s : sentencias)
                    if (!q.exec(s)) {
                        std::printf("%s: %s\n", qUtf8Printable(s), qUtf8Printable(q.lastError().text()));
                        bien = false;
                    }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(con);
        return bien;
    }
};

} // namespace

// The server section as written: the administrator's lines, the server demo
// with lot 1001, then the program and a lot by hand on it. Then the folder's
// company asked for as another user: the refusal prints the command that
// builds it again there, which runs as written.
TEST_P(LeemeServidor, TheServerSetUpWorksAsWritten)
{
    const QString motor = QString::fromLatin1(GetParam());
    const QString sufijo = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString base = QStringLiteral("leeme_") + sufijo, usuario = QStringLiteral("leeme_u_") + sufijo;
    const QString host = Valor("host"), puerto = Valor("port"), administrador = Valor("user"), claveAdmin = Valor("password");
    // The test server's host, port and administrator, and names of this test's own.
    sustituir = [=](QString t) {
        t.replace(QStringLiteral("sudo -u postgres psql"), QStringLiteral("psql -h %1 -p %2 -U %3").arg(host, puerto, administrador));
        t.replace(QStringLiteral("sudo mariadb"), QStringLiteral("mariadb -h %1 -P %2 -u %3").arg(host, puerto, administrador));
        t.replace(QRegularExpression(QStringLiteral("--servidor \\S+")), QStringLiteral("--servidor ") + host);
        t.replace(QRegularExpression(QStringLiteral("--puerto \\d+")), QStringLiteral("--puerto ") + puerto);
        t.replace(QStringLiteral("rivi12demo"), base);
        t.replace(QRegularExpression(QStringLiteral("(?<=[\\s'])rivi12(?=[\\s'\"]|$)")), usuario);
        return t;
    };
    // the refusal's other user
    const QString otroUsuario = usuario + QStringLiteral("_otro");
    auto limpiar = [&] {
        QStringList s = Mysql() ? QStringList{QStringLiteral("DROP DATABASE IF EXISTS ") + base,
                                              QStringLiteral("DROP DATABASE IF EXISTS ") + base + QStringLiteral("_terc")}
                                : QStringList{QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(base)};
        for (const QString& u : {usuario, otroUsuario})
            s << (Mysql() ? QStringLiteral("DROP USER IF EXISTS '%1'@'localhost', '%1'@'%'").arg(u) : QStringLiteral("DROP ROLE IF EXISTS ") + u);
        Administrar(s);
    };
    auto alFinal = qScopeGuard(limpiar);

    // The password as the README gives it to the administrator's lines.
    const QList<QPair<QString, QString>> mas = {
        {QStringLiteral("RIVI12_DEMO_PASSWORD"), QStringLiteral("a password")},
        {Mysql() ? QStringLiteral("MYSQL_PWD") : QStringLiteral("PGPASSWORD"), claveAdmin}};
    QList<Orden> ordenes;
    for (const Orden& o : OrdenesDelLeeme())
        if (MotorDe(o.texto) == motor) ordenes << o;
    // in the README's order: a line that needs the server demo stands after it
    ASSERT_FALSE(ordenes.isEmpty()) << "the README's lines for " << GetParam() << " were not found";
    for (const Orden& o : ordenes) Correr(o.texto, o.muestra, mas);
    TodosCorridos(motor);
    EXPECT_TRUE(std::any_of(corridas_.begin(), corridas_.end(), [](const QString& c) { return c.contains(QLatin1String("--lote")); }))
        << "no lot was run by hand";
    // the settings file the README shows is the one the server demo wrote
    int comparados = 0;
    const QList<Bloque> bloques = BloquesDelLeeme();
    for (const BloqueNombrado& n : kBloques)
        if (const std::optional<Bloque> b = BloqueDe(n, bloques); b && EsArchivoDeAjustes(*b)) {
            SCOPED_TRACE("README line " + std::to_string(b->linea));
            CompararAjustes(*b, casa_.filePath(QStringLiteral("rivi12-demo-%1/DEMO/Kel2Base.ini").arg(motor)), host + QLatin1Char(':') + puerto,
                            base, usuario);
            ++comparados;
        }
    EXPECT_EQ(comparados, 1) << "the settings file the README shows was not compared";

    // The folder's company asked for as another user, the folder named by
    // RIVI12_DEMO_DIR (the printed command must keep it; a copy of the folder
    // would be refused, its settings naming the first): the database the
    // README's lines made, empty again and now that user's.
    ASSERT_TRUE(Administrar(
        Mysql() ? QStringList{QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'a password'").arg(otroUsuario),
                              QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'a password'").arg(otroUsuario),
                              QStringLiteral("DROP DATABASE ") + base, QStringLiteral("DROP DATABASE ") + base + QStringLiteral("_terc"),
                              QStringLiteral("CREATE DATABASE ") + base,
                              QStringLiteral("GRANT ALL ON %1.* TO '%2'@'localhost', '%2'@'%'").arg(base, otroUsuario),
                              QStringLiteral("GRANT ALL ON %1_terc.* TO '%2'@'localhost', '%2'@'%'").arg(base, otroUsuario)}
                : QStringList{QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'a password'").arg(otroUsuario),
                              QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(base),
                              QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(base, otroUsuario)}));
    // these commands, and the one the refusal prints, run exactly as written
    sustituir = nullptr;
    auto nuevas = [&] {
        return std::count_if(corridas_.begin(), corridas_.end(), [](const QString& c) { return c.contains(QLatin1String(" --nueva ")); });
    };
    const qsizetype antes = nuevas();
    Correr(QStringLiteral("RIVI12_DEMO_DIR=~/rivi12-demo-%1 scripts/demo --motor %1 --servidor %2 --puerto %3 --base %4 --usuario-base %5")
               .arg(motor, host, puerto, base, otroUsuario),
           QString(), mas,
           Esperado{true, 2, {QStringLiteral("but %1 database %2 on %3:%4 as %5 was asked; nothing was run.").arg(motor, base, host, puerto, otroUsuario)}});
    EXPECT_EQ(nuevas(), antes + 1) << "the refusal printed no command with --nueva";
    // the company built again on what was asked, in that folder
    const QString ajustes = QString::fromUtf8(Soporte::LeerBytes(casa_.filePath(QStringLiteral("rivi12-demo-%1/DEMO/Kel2Base.ini").arg(motor))));
    for (const QString& linea : {QStringLiteral("SERVER=%1:%2").arg(host, puerto), QStringLiteral("ARCHIVO=") + base, QStringLiteral("USUARIO=") + otroUsuario})
        EXPECT_TRUE(ajustes.contains(QRegularExpression(QStringLiteral("(^|\\n)") + QRegularExpression::escape(linea) + QStringLiteral("\\r?\\n"))))
            << linea.toStdString() << "\n" << ajustes.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, LeemeServidor, ::testing::Values("postgresql", "mysql"),
                         [](const auto& i) { return std::string(i.param); });
