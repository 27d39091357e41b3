// Settings and registry writes cut by the system (a full disk, a file-size
// limit): the file keeps its last good contents and the routine answers a
// failure with its box. Each write runs in a child process limited to 2 KB
// per file, with SIGXFSZ ignored, so that write() itself fails with EFBIG.
#include "RegistroPrueba.h"
#include "data/RutinasGeneralesIni.h"
#include "rules/RutinasPadrones.h"
#include "support/Hijo.h"
#include "support/Soporte.h"

#include <QDir>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kLimite = 2048;

struct Caso {
    const char* nombre;
    const char* archivo;                                   // the file written, in the test folder
    QByteArray original;                                   // its contents before the write
    std::function<bool(const QString& carpeta)> escribe;   // true when the routine answered success
    const char* tituloCaja;                                // the box the failure shows
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class EscrituraCortada : public RegistroPrueba, public ::testing::WithParamInterface<Caso> {};

QByteArray Relleno(const QByteArray& cabeza, qsizetype largo)
{
    QByteArray b = cabeza;
    for (int i = 0; b.size() < largo; ++i) b += "CLAVE" + QByteArray::number(i) + "=valor de relleno\r\n";
    return b;
}

const QString kLargo(3000, QLatin1Char('v'));

} // namespace

TEST_P(EscrituraCortada, DejaElArchivoComoEstabaYAvisa)
{
    const Caso& c = GetParam();
    const QString ruta = Carpeta() + QString::fromLatin1(c.archivo);
    Soporte::EscribirBytes(ruta, c.original);
    const QString carpeta = Carpeta();
    // 0: failure answered with its critical box; 1: success answered; 2: no box
    const int r = Soporte::EnHijo({kLimite, -1}, [&]() {
        if (c.escribe(carpeta)) return 1;
        for (const auto& caja : ui().cajas)
            if (caja.titulo == QString::fromUtf8(c.tituloCaja) && (caja.estilo & 0x70) == Interfaz::vbCritical
                && caja.texto.contains(QStringLiteral("No hay espacio suficiente en el disco.")))
                return 0;
        return 2;
    });
    EXPECT_EQ(r, 0) << "1: the cut write was reported as done; 2: no box";
    EXPECT_EQ(Soporte::LeerBytes(ruta), c.original);
    // no temporary file is left behind
    const QStringList quedan = QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(quedan.filter(QStringLiteral(".tmp")).isEmpty()) << quedan.join(", ").toStdString();
    // without the limit the same write is done
    EXPECT_TRUE(c.escribe(carpeta));
    EXPECT_NE(Soporte::LeerBytes(ruta), c.original);
}

INSTANTIATE_TEST_SUITE_P(
    ConLimiteDeTamanio, EscrituraCortada,
    ::testing::Values(
        Caso{"ValorIni", "Kel2Base.ini", Relleno("[DATABASE]\r\nBASE=ACCESS\r\n", 1500),
             [](const QString& carpeta) {
                 return RutinasGenerales::GrabarValorIni(QStringLiteral("DATABASE"), QStringLiteral("NOTA"), kLargo,
                                                         carpeta + QStringLiteral("Kel2Base.ini")) != 0;
             },
             "Guardando renglón NOTA en la sección DATABASE del archivo ini"},
        Caso{"BorradoIni", "Kel2Base.ini", Relleno("[DATABASE]\r\nBASE=ACCESS\r\n", 3000),
             [](const QString& carpeta) {
                 // the file is already over the limit: rewriting it smaller still fails at the limit
                 return RutinasGenerales::BorrarValorIni(QStringLiteral("DATABASE"), QStringLiteral("BASE"),
                                                         carpeta + QStringLiteral("Kel2Base.ini")) != 0;
             },
             "Eliminando renglón BASE en la sección DATABASE del archivo ini"},
        Caso{"SchemaIni", "Schema.ini", Relleno("[otro.txt]\r\n", 2030),
             [](const QString& carpeta) {
                 return RutinasPelvor::GrabaSchemaIni(carpeta + QStringLiteral("PRCPPadron.txt"), QStringLiteral("BA"));
             },
             "Guardando renglón ColNameHeader en la sección PRCPPadron.txt del archivo ini"},
        Caso{"Registro", "usuario.ini", QByteArray("; Rivi12\r\n\r\n[SOFTWARE\\Tarvesco Software\\Rivi12\\Varios]\r\n\"Empresa\"=\"EMP1\"\r\n"),
             [](const QString&) {
                 const QString antes = Registry::LeerValorUsuario(QStringLiteral("Varios"), QStringLiteral("Nota"));
                 Registry::GrabaValorUsuario(QStringLiteral("Varios"), QStringLiteral("Nota"), kLargo);
                 return Registry::LeerValorUsuario(QStringLiteral("Varios"), QStringLiteral("Nota")) != antes;
             },
             "RegSetValueExString"}),
    [](const auto& i) { return std::string(i.param.nombre); });

namespace {

class EscrituraSegura : public RegistroPrueba {};

// The bytes of a settings file whose rewrite is not longer than itself.
QByteArray Esquema() { return Relleno("[padron.txt]\r\nColNameHeader=Verdadero\r\n", 3000); }

bool CajaCritica(Interfaz::PuertoGuionado& ui, const QString& titulo, const QString& texto)
{
    for (const auto& caja : ui.cajas)
        if (caja.titulo == titulo && (caja.estilo & 0x70) == Interfaz::vbCritical && caja.texto.contains(texto)) return true;
    return false;
}

} // namespace

// A file that may be written in a folder that takes no new file: rewriting it
// in place could leave it cut, so the write is refused and the file kept.
TEST_F(EscrituraSegura, EnCarpetaSinEscrituraNoSeReescribeEnElLugar)
{
    const QString carpeta = Carpeta() + QStringLiteral("padrones/");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = carpeta + QStringLiteral("Schema.ini");
    Soporte::EscribirBytes(ruta, Esquema());
    ASSERT_EQ(::chmod(QFile::encodeName(Carpeta()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0555), 0);
    const QString titulo = QStringLiteral("Guardando renglón ColNameHeader en la sección padron.txt del archivo ini");
    // with a size limit below the file's size, and without one
    for (qint64 limite : {qint64(1024), qint64(-1)}) {
        // 0: refused with its box; 1: answered as done; 2: no box
        const int r = Soporte::EnHijo({limite, -1, false, true}, [&]() {
            if (RutinasGenerales::GrabarValorIni(QStringLiteral("padron.txt"), QStringLiteral("ColNameHeader"),
                                                 QStringLiteral("False"), ruta)
                != 0)
                return 1;
            return CajaCritica(ui(), titulo, QStringLiteral("Acceso denegado.\r\n\r\nArchivo: ") + ruta) ? 0 : 2;
        });
        EXPECT_EQ(r, 0) << limite << " 1: written in place; 2: no box; 126: no unprivileged user";
        EXPECT_EQ(Soporte::LeerBytes(ruta), Esquema()) << limite;
    }
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Schema.ini")});
    ::chmod(QFile::encodeName(carpeta).constData(), 0755);
}

// A write killed at the size limit leaves its temporary; the next write of
// the same file removes it, and nothing else.
TEST_F(EscrituraSegura, LaSiguienteEscrituraQuitaLosRestosDeUnaMatada)
{
    const QString ruta = Carpeta() + QStringLiteral("Schema.ini");
    Soporte::EscribirBytes(ruta, Esquema());
    const int r = Soporte::EnHijo({kLimite, -1, true}, [&]() {
        RutinasGenerales::GrabarValorIni(QStringLiteral("padron.txt"), QStringLiteral("Nota"), kLargo, ruta);
        return 0;
    });
    EXPECT_EQ(r, 128 + SIGXFSZ);
    EXPECT_EQ(Soporte::LeerBytes(ruta), Esquema());
    QDir dir(Carpeta());
    const QStringList restos = dir.entryList({QStringLiteral(".Schema.ini.*.tmp")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(restos.size(), 1) << restos.join(", ").toStdString();
    // names that are no leftover of this file's writes
    const QStringList ajenos = {QStringLiteral(".Schema.ini.tmp"), QStringLiteral(".Schema.ini.a1b.tmp.bak"),
                                QStringLiteral(".Schema.ini.A1B.tmp"), QStringLiteral(".Otro.ini.a1b.tmp"),
                                QStringLiteral("Schema.ini.a1b.tmp"), QStringLiteral(".Kel2Base.ini.a1b.tmp")};
    for (const QString& n : ajenos) Soporte::EscribirBytes(Carpeta() + n, "x");
    // and the temporary of a writer still at work (it holds its lock)
    const QString vivo = Carpeta() + QStringLiteral(".Schema.ini.zz9.tmp");
    Soporte::EscribirBytes(vivo, "x");
    QFile enUso(vivo);
    ASSERT_TRUE(enUso.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(enUso.handle(), LOCK_EX), 0);
    EXPECT_NE(RutinasGenerales::GrabarValorIni(QStringLiteral("padron.txt"), QStringLiteral("ColNameHeader"),
                                               QStringLiteral("False"), ruta),
              0);
    EXPECT_EQ(RutinasGenerales::LeerValorIni(QStringLiteral("padron.txt"), QStringLiteral("ColNameHeader"), ruta),
              QStringLiteral("False"));
    EXPECT_FALSE(QFile::exists(Carpeta() + restos[0]));
    for (const QString& n : ajenos) EXPECT_TRUE(QFile::exists(Carpeta() + n)) << n.toStdString();
    EXPECT_TRUE(QFile::exists(vivo));
    EXPECT_TRUE(ui().cajas.empty());
}
