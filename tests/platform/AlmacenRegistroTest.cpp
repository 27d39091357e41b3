#include "platform/AlmacenRegistro.h"
#include "platform/ErroresSistema.h"
#include "support/Hijo.h"
#include "support/Soporte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest-spi.h>
#include <sys/stat.h>

using namespace AlmacenRegistro;

class Almacen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("RIVI12_REGISTRO_MAQUINA", (dir.path() + QStringLiteral("/maquina.ini")).toUtf8());
        qputenv("RIVI12_REGISTRO_USUARIO", (dir.path() + QStringLiteral("/sub/usuario.ini")).toUtf8());
    }
    void TearDown() override
    {
        Soporte::RegistroDePrueba();
    }
    QTemporaryDir dir;
};

TEST_F(Almacen, KeysAndValuesByHive)
{
    HKEY k = 0;
    EXPECT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X"), k), ErroresSistema::ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(CrearClave(HKEY_CURRENT_USER, QStringLiteral("Software\\X\\Y"), k), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Texto"), REG_SZ, QStringLiteral("a \"b\" \\ c\r\nñ")), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Numero"), REG_DWORD, 10u), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Bytes"), REG_BINARY, QByteArray("\x01\xff", 2)), 0);
    CerrarClave(k);

    // The parent exists implicitly; names and paths ignore case; the hives are apart.
    EXPECT_EQ(AbrirClave(HKEY_CURRENT_USER, QStringLiteral("software\\x"), k), 0);
    CerrarClave(k);
    EXPECT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X\\Y"), k), ErroresSistema::ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(AbrirClave(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\x\\\\y\\"), k), 0);
    int tipo = 0;
    QVariant v;
    EXPECT_EQ(LeerValor(k, QStringLiteral("TEXTO"), tipo, v), 0);
    EXPECT_EQ(tipo, REG_SZ);
    EXPECT_EQ(v.toString(), QStringLiteral("a \"b\" \\ c\r\nñ"));
    EXPECT_EQ(LeerValor(k, QStringLiteral("numero"), tipo, v), 0);
    EXPECT_EQ(tipo, REG_DWORD);
    EXPECT_EQ(v.toUInt(), 10u);
    EXPECT_EQ(LeerValor(k, QStringLiteral("Bytes"), tipo, v), 0);
    EXPECT_EQ(tipo, REG_BINARY);
    EXPECT_EQ(v.toByteArray(), QByteArray("\x01\xff", 2));
    EXPECT_EQ(LeerValor(k, QStringLiteral("Falta"), tipo, v), ErroresSistema::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(BorrarValor(k, QStringLiteral("numero")), 0);
    EXPECT_EQ(LeerValor(k, QStringLiteral("Numero"), tipo, v), ErroresSistema::ERROR_FILE_NOT_FOUND);
    CerrarClave(k);
    EXPECT_EQ(LeerValor(k, QStringLiteral("Texto"), tipo, v), ErroresSistema::ERROR_INVALID_HANDLE);

    // A key with sub-keys is not deleted; a leaf is.
    EXPECT_EQ(BorrarClave(HKEY_CURRENT_USER, QStringLiteral("Software\\X")), ErroresSistema::ERROR_ACCESS_DENIED);
    EXPECT_EQ(BorrarClave(HKEY_CURRENT_USER, QStringLiteral("Software\\X\\Y")), 0);
    EXPECT_EQ(AbrirClave(HKEY_CURRENT_USER, QStringLiteral("Software\\X\\Y"), k), ErroresSistema::ERROR_FILE_NOT_FOUND);
}

TEST_F(Almacen, ReadsAHandWrittenFileAndRefusesAnUnwritableOne)
{
    Soporte::EscribirBytes(dir.path() + QStringLiteral("/maquina.ini"),
                           "[Software\\Tarvesco Software\\Rivi12\\Varios]\n"
                           "\"Directorio\"=\"/opt/rivi12/\"\n"
                           "\"Cero\"=dword:00000000\n");
    HKEY k = 0;
    ASSERT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tarvesco Software\\Rivi12\\Varios"), k), 0);
    int tipo = 0;
    QVariant v;
    EXPECT_EQ(LeerValor(k, QStringLiteral("directorio"), tipo, v), 0);
    EXPECT_EQ(v.toString(), QStringLiteral("/opt/rivi12/"));
    CerrarClave(k);

    qputenv("RIVI12_REGISTRO_MAQUINA", "/proc/no/se/puede/registro.ini");
    EXPECT_EQ(CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\X"), k), ErroresSistema::ERROR_ACCESS_DENIED);
}

// A write keeps every line it does not change, byte for byte: hand-written
// comments, blanks, bytes that are no UTF-8, a line not understood, each
// line's end. A changed value takes its line's place, a new one goes after
// its key's last value, a deleted one loses its line, a new key goes last.
TEST_F(Almacen, AWriteKeepsTheLinesItDoesNotChange)
{
    const QString archivo = dir.path() + QStringLiteral("/maquina.ini");
    Soporte::EscribirBytes(archivo,
                           "; escrito a mano\r\n"
                           "# otra nota\n"
                           "\r\n"
                           "[Varios]\r\n"
                           "; la carpeta de la instalaci\xc3\xb3n\r\n"
                           "\"Directorio\"=\"/viejo/\"\r\n"
                           "\"Raro\"=\"a\xff\xfe b\"\r\n"
                           "\"Borrar\"=dword:00000001\r\n"
                           "\r\n"
                           "[Otra]\n"
                           "\"Nombre\"=\"\xc3\xb1\"\n"
                           "; fin\n"
                           "l\xednea que no se entiende");
    HKEY k = 0;
    ASSERT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("varios"), k), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Directorio"), REG_SZ, QStringLiteral("/nuevo/")), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Nuevo"), REG_DWORD, 5u), 0);
    EXPECT_EQ(BorrarValor(k, QStringLiteral("borrar")), 0);
    // written again as it is: nothing moves
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Raro"), REG_SZ, QStringLiteral("a\ufffd\ufffd b")), 0);
    CerrarClave(k);
    ASSERT_EQ(CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("Nueva\\Clave"), k), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("X"), REG_SZ, QStringLiteral("y")), 0);
    CerrarClave(k);
    EXPECT_EQ(Soporte::LeerBytes(archivo).toStdString(),
              std::string("; escrito a mano\r\n"
                          "# otra nota\n"
                          "\r\n"
                          "[Varios]\r\n"
                          "; la carpeta de la instalaci\xc3\xb3n\r\n"
                          "\"Directorio\"=\"/nuevo/\"\r\n"
                          "\"Raro\"=\"a\xff\xfe b\"\r\n"
                          "\"Nuevo\"=dword:00000005\r\n"
                          "\r\n"
                          "[Otra]\n"
                          "\"Nombre\"=\"\xc3\xb1\"\n"
                          "; fin\n"
                          "l\xednea que no se entiende\r\n"
                          "\r\n"
                          "[Nueva\\Clave]\r\n"
                          "\"X\"=\"y\"\r\n"));
    // and it reads back
    ASSERT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Otra"), k), 0);
    int tipo = 0;
    QVariant v;
    EXPECT_EQ(LeerValor(k, QStringLiteral("Nombre"), tipo, v), 0);
    EXPECT_EQ(v.toString(), QStringLiteral("ñ"));
    CerrarClave(k);
}

// A big hive is parsed once and kept; it is parsed again only when the file
// changes (another program wrote it).
TEST_F(Almacen, HiveParsedOnceAndAgainOnlyWhenChanged)
{
    const QString ruta = dir.path() + QStringLiteral("/maquina.ini");
    QByteArray texto = "; Rivi12\r\n";
    for (int i = 0; i < 20000; ++i)
        texto += "\r\n[Software\\Rivi\\Clave" + QByteArray::number(i) + "]\r\n\"Valor\"=\"v" + QByteArray::number(i)
                 + "\"\r\n";
    Soporte::EscribirBytes(ruta, texto);
    const long antes = HivesAnalizados();
    auto lee = [](const QString& clave) {
        HKEY k = 0;
        if (AbrirClave(HKEY_LOCAL_MACHINE, clave, k) != 0) return QStringLiteral("<sin clave>");
        int tipo = 0;
        QVariant v;
        const long r = LeerValor(k, QStringLiteral("valor"), tipo, v);
        CerrarClave(k);
        return r == 0 ? v.toString() : QStringLiteral("<sin valor>");
    };
    for (int i = 0; i < 63; ++i) EXPECT_EQ(lee(QStringLiteral("Software\\Rivi\\Clave19999")), QStringLiteral("v19999"));
    EXPECT_EQ(lee(QStringLiteral("software\\rivi\\clave0")), QStringLiteral("v0"));
    EXPECT_EQ(HivesAnalizados() - antes, 1);

    // Another program rewrites the file: the next read sees it.
    Soporte::EscribirBytes(ruta, "[Software\\Rivi\\Clave0]\r\n\"Valor\"=\"nuevo\"\r\n");
    EXPECT_EQ(lee(QStringLiteral("Software\\Rivi\\Clave0")), QStringLiteral("nuevo"));
    EXPECT_EQ(lee(QStringLiteral("Software\\Rivi\\Clave1")), QStringLiteral("<sin clave>"));
    // A write of our own is seen too.
    HKEY k = 0;
    ASSERT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Rivi\\Clave0"), k), 0);
    EXPECT_EQ(EscribirValor(k, QStringLiteral("Valor"), REG_SZ, QStringLiteral("propio")), 0);
    CerrarClave(k);
    EXPECT_EQ(lee(QStringLiteral("Software\\Rivi\\Clave0")), QStringLiteral("propio"));
    EXPECT_TRUE(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), k) == 0);
    CerrarClave(k);
}

// The store's own writes are not read again: a hive holding a long value
// (quotes and line ends escaped in it) is parsed once, and each later write
// or read analyses no line of it again; the file still holds every value,
// the long one byte for byte, and another program's change is still seen.
TEST_F(Almacen, OwnWritesAreNeitherReadNorAnalysedAgain)
{
    const QString ruta = dir.path() + QStringLiteral("/maquina.ini");
    QString largo;
    for (int i = 0; i < 30000; ++i) largo += QStringLiteral("parte %1 \"entre comillas\" \\ y\r\n fin; ").arg(i);
    HKEY k = 0;
    ASSERT_EQ(CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Otra"), k), 0);
    ASSERT_EQ(EscribirValor(k, QStringLiteral("Largo"), REG_SZ, largo), 0);
    CerrarClave(k);
    // as another program left it (a line of its own): parsed once
    const QByteArray escrito = "; a mano\r\n" + Soporte::LeerBytes(ruta);
    ASSERT_GT(escrito.size(), 1000000);
    Soporte::EscribirBytes(ruta, escrito);
    const long hives = HivesAnalizados();
    const qint64 bytes = BytesAnalizados();
    const auto lee = [](const QString& clave, const QString& nombre) {
        HKEY h = 0;
        if (AbrirClave(HKEY_LOCAL_MACHINE, clave, h) != 0) return QStringLiteral("<sin clave>");
        int tipo = 0;
        QVariant v;
        const long r = LeerValor(h, nombre, tipo, v);
        CerrarClave(h);
        return r == 0 ? v.toString() : QStringLiteral("<sin valor>");
    };
    for (int i = 0; i < 30; ++i) {
        const QString clave = QStringLiteral("Software\\Rivi\\Impresoras\\P%1").arg(i % 3);
        ASSERT_EQ(CrearClave(HKEY_LOCAL_MACHINE, clave, k), 0);
        EXPECT_EQ(EscribirValor(k, QStringLiteral("Nombre"), REG_SZ, QStringLiteral("Impresora %1").arg(i)), 0);
        EXPECT_EQ(EscribirValor(k, QStringLiteral("Copias"), REG_DWORD, unsigned(i)), 0);
        CerrarClave(k);
        EXPECT_EQ(lee(clave, QStringLiteral("nombre")), QStringLiteral("Impresora %1").arg(i));
    }
    ASSERT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Rivi\\Impresoras\\P0"), k), 0);
    EXPECT_EQ(BorrarValor(k, QStringLiteral("Copias")), 0);
    CerrarClave(k);
    EXPECT_EQ(lee(QStringLiteral("Software\\Otra"), QStringLiteral("Largo")), largo);
    EXPECT_EQ(HivesAnalizados() - hives, 1);
    EXPECT_LE(BytesAnalizados() - bytes, escrito.size());

    // the file holds what was written, the long value's line as it was
    const QByteArray ahora = Soporte::LeerBytes(ruta);
    EXPECT_TRUE(ahora.startsWith(escrito)) << "a write keeps the lines it does not change";
    EXPECT_TRUE(ahora.contains("[Software\\Rivi\\Impresoras\\P2]\r\n\"Nombre\"=\"Impresora 29\"\r\n\"Copias\"=dword:0000001d\r\n"));
    EXPECT_TRUE(ahora.contains("[Software\\Rivi\\Impresoras\\P0]\r\n\"Nombre\"=\"Impresora 27\"\r\n\r\n"));

    // another program's change is read
    Soporte::EscribirBytes(ruta, "[Software\\Otra]\r\n\"Largo\"=\"corto\"\r\n");
    EXPECT_EQ(lee(QStringLiteral("Software\\Otra"), QStringLiteral("Largo")), QStringLiteral("corto"));
    EXPECT_EQ(lee(QStringLiteral("Software\\Rivi\\Impresoras\\P0"), QStringLiteral("Nombre")), QStringLiteral("<sin clave>"));
}

// A key whose name holds a line feed is refused before anything is written:
// its section line would break in two, and a later process would read its
// values under the key above it.
TEST_F(Almacen, AKeyNameWithALineFeedIsRefused)
{
    const QString ruta = dir.path() + QStringLiteral("/maquina.ini");
    HKEY k = 0;
    ASSERT_EQ(CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Previa"), k), 0);
    ASSERT_EQ(EscribirValor(k, QStringLiteral("Nombre"), REG_SZ, QStringLiteral("previo")), 0);
    CerrarClave(k);
    const QByteArray antes = Soporte::LeerBytes(ruta);
    for (const QString& clave : {QStringLiteral("Software\\Previa\nOtra"), QStringLiteral("Software\\Previa\\Otra\n")}) {
        SCOPED_TRACE(clave.toStdString());
        const long r = CrearClave(HKEY_LOCAL_MACHINE, clave, k);
        EXPECT_EQ(r, ErroresSistema::ERROR_INVALID_DATA);
        if (r == 0) {
            EscribirValor(k, QStringLiteral("Nombre"), REG_SZ, QStringLiteral("intruso"));
            CerrarClave(k);
        }
        EXPECT_EQ(Soporte::LeerBytes(ruta), antes);
    }
    // as a later process reads the file
    const QString copia = dir.path() + QStringLiteral("/copia.ini");
    Soporte::EscribirBytes(copia, Soporte::LeerBytes(ruta));
    qputenv("RIVI12_REGISTRO_MAQUINA", copia.toUtf8());
    ASSERT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Previa"), k), 0);
    int tipo = 0;
    QVariant v;
    EXPECT_EQ(LeerValor(k, QStringLiteral("Nombre"), tipo, v), 0);
    EXPECT_EQ(v.toString(), QStringLiteral("previo"));
    CerrarClave(k);
}

// A hive that is a device or a FIFO is refused at once, with a message.
TEST_F(Almacen, SpecialFilesAreRefused)
{
    Soporte::EntornoGuionado entorno;
    const QString fifo = dir.path() + QStringLiteral("/tuberia.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& ruta : {QStringLiteral("/dev/zero"), fifo}) {
        qputenv("RIVI12_REGISTRO_MAQUINA", ruta.toUtf8());
        entorno.ui().cajas.clear();
        HKEY k = 0;
        EXPECT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), k), ErroresSistema::ERROR_ACCESS_DENIED)
            << qPrintable(ruta);
        ASSERT_EQ(entorno.ui().cajas.size(), 1u) << qPrintable(ruta);
        EXPECT_TRUE(entorno.ui().cajas[0].texto.contains(QStringLiteral("no es un archivo común")));
        // Not told again while the file stays as it is.
        EXPECT_EQ(AbrirClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), k), ErroresSistema::ERROR_ACCESS_DENIED);
        EXPECT_EQ(entorno.ui().cajas.size(), 1u);
        // Nor replaced by a write.
        EXPECT_NE(CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nueva"), k), 0);
    }
    EXPECT_TRUE(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));
}

// A test that reaches the machine's or the user's own hive (the default paths,
// or the same paths spelled out) fails, and writes into the test hive instead.
// It runs in a child without privileges whose home is a temporary folder: if
// the diversion ever broke, nothing of the machine or of the user's home is written.
TEST_F(Almacen, ATestReachingTheSystemHivesFails)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    // the child may run as "nobody"
    ASSERT_EQ(::chmod(QFile::encodeName(casa.path()).constData(), 0777), 0);
    const QString usuarioPropio = casa.path() + QStringLiteral("/.config/rivi12/registro.ini");
    const bool habiaEtc = QFileInfo::exists(QStringLiteral("/etc/rivi12"));
    Soporte::LimitesHijo limites;
    limites.sinPrivilegios = true;
    const int codigo = Soporte::EnHijo(limites, [&] {
        qputenv("HOME", QFile::encodeName(casa.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.path() + QStringLiteral("/.config")));
        Soporte::RegistroDePruebaEn(casa.path() + QStringLiteral("/pruebas"));
        struct Caso {
            HKEY raiz;
            const char* variable;
            QString valor;    // empty: unset
            QString alcanzado;
        } casos[] = {
            {HKEY_LOCAL_MACHINE, "RIVI12_REGISTRO_MAQUINA", QString(), QStringLiteral("/etc/rivi12/registro.ini")},
            {HKEY_LOCAL_MACHINE, "RIVI12_REGISTRO_MAQUINA", QStringLiteral("/etc/rivi12/../rivi12/registro.ini"),
             QStringLiteral("/etc/rivi12/../rivi12/registro.ini")},
            {HKEY_CURRENT_USER, "RIVI12_REGISTRO_USUARIO", QString(), usuarioPropio},
            {HKEY_CURRENT_USER, "RIVI12_REGISTRO_USUARIO", usuarioPropio, usuarioPropio},
        };
        int n = 0;
        for (const auto& c : casos) {
            SCOPED_TRACE(c.alcanzado.toStdString());
            Soporte::RegistroDePruebaEn(casa.path() + QStringLiteral("/pruebas"));
            const QString prueba = qEnvironmentVariable(c.variable);
            if (c.valor.isEmpty()) qunsetenv(c.variable);
            else qputenv(c.variable, c.valor.toUtf8());
            const QString clave = QStringLiteral("Varios\\Caso %1").arg(++n);
            HKEY k = 0;
            long r = -1;
            EXPECT_NONFATAL_FAILURE(r = CrearClave(c.raiz, clave, k), "the test reached the hive " + c.alcanzado.toStdString());
            EXPECT_EQ(r, 0);
            CerrarClave(k);
            EXPECT_TRUE(Soporte::LeerBytes(prueba).contains(("[" + clave + "]").toUtf8())) << prueba.toStdString();
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(codigo, 0) << "126: could not give up root";
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/etc/rivi12")), habiaEtc);
    EXPECT_FALSE(QFileInfo::exists(usuarioPropio));
}

namespace {

// Writes a key of the machine hive, wherever the program's registry points.
int EscribeClaveMaquina()
{
    HKEY k = 0;
    const long r = CrearClave(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Exportada"), k);
    CerrarClave(k);
    return r == 0 ? 0 : 1;
}
const Soporte::Trabajador kEscribeMaquina(QStringLiteral("escribe_maquina"), EscribeClaveMaquina);

} // namespace

// Run only by OnlyWorkersTakeExportedHives, as the test program started anew.
TEST(AlmacenHives, DISABLED_EscribeClaveMaquina) { EXPECT_EQ(EscribeClaveMaquina(), 0); }

// A hive exported to the test program (by a shell that had one set) is not
// its hive: only a worker started by a test takes the hives given to it.
TEST(AlmacenHives, OnlyWorkersTakeExportedHives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exportada = dir.path() + QStringLiteral("/exportada.ini");
    auto correr = [&](const QStringList& argumentos) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RIVI12_REGISTRO_MAQUINA"), exportada);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), argumentos);
        if (!p.waitForFinished(60000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    EXPECT_EQ(correr({QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=AlmacenHives.DISABLED_EscribeClaveMaquina")}),
              0);
    EXPECT_FALSE(QFileInfo::exists(exportada));
    EXPECT_EQ(correr({QStringLiteral("--trabajador=escribe_maquina")}), 0);
    EXPECT_TRUE(Soporte::LeerBytes(exportada).contains("[Software\\Exportada]"));
}
