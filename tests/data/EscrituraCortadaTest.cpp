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
