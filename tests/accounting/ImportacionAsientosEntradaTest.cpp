// Files of entries that are not what they seem: amounts that are no numbers,
// a FIFO or a device in the file's place, and a link left where the rejects
// file is written.
#include "BaseContable.h"

#include "accounting/RutinasQuimelImporta.h"
#include "data/Conexiones.h"

#include <QFile>
#include <sys/stat.h>

using namespace PruebasContables;
using namespace RutinasQuimel;

namespace {

// A current-layout record ("1", 618 characters): date, entry, line, account,
// D/H, and the amount fields written as given.
QByteArray Registro(const QString& asiento, const QString& rng, const QString& dh, const QString& local,
                    const QString& extranjero = QStringLiteral("0000000000000000"),
                    const QString& cotizacion = QStringLiteral("0000000000000000"))
{
    // Starts from a record of 618 blanks, so a field no call fills reads as spaces.
    QString r(618, QLatin1Char(' '));
    // Takes positions counted from 1, as in the record layout, and overwrites as many characters
    // as the value has. The record keeps its length only while the value ends inside it.
    auto pon = [&](int pos, const QString& v) { r.replace(pos - 1, v.size(), v); };
    pon(1, QStringLiteral("1"));
    pon(3, QStringLiteral("20261201"));
    pon(11, asiento);
    pon(17, rng);
    pon(21, QStringLiteral("1.1.01"));
    pon(93, dh);
    pon(94, local);
    pon(110, extranjero);
    pon(126, cotizacion);
    pon(421, QStringLiteral("Asiento importado"));
    return r.toLatin1();
}

class ImportacionEntrada : public ContableParam {
protected:
    // Leaves the file in the company folder, where VRTRECH.DAT is looked for too, and returns its
    // path ready for ImportaAsientos.
    QString Archivo(const QByteArray& datos)
    {
        const QString ruta = empresa->CarpetaEmpresa() + QStringLiteral("ASIENTOS.DAT");
        Soporte::EscribirBytes(ruta, datos);
        return ruta;
    }
    // Gives the path, not the contents: one test reads the file and another puts a link in its
    // place before the import.
    QString Rechazos() const { return empresa->CarpetaEmpresa() + QStringLiteral("VRTRECH.DAT"); }
};

} // namespace

// A bad amount costs only its own record: the run still returns true and the good records around
// it are stored.
TEST_P(ImportacionEntrada, ImportesQueNoSonNumerosVanALosRechazos)
{
    // The last two digits are decimals: 0000000000012345 must be stored as 123.45.
    const QString uno = QStringLiteral("0000000000012345");
    struct Caso {
        const char* local;
        const char* extranjero;
        const char* cotizacion;
    };
    // datos is the file to import and malos the rejects expected from it, so each bad record is
    // added to both.
    QByteArray datos = Registro(QStringLiteral("AB0001"), QStringLiteral("0001"), QStringLiteral("D"), uno);
    QByteArray malos;
    int n = 2;
    // Each case spoils one of the three amounts. 1e999 is written as a number but exceeds the
    // range of a double, so it must be refused like inf.
    for (const Caso& c : {Caso{"inf", "0", "0"}, Caso{"NaN", "0", "0"}, Caso{"-inf", "0", "0"}, Caso{"0", "nan", "0"},
                          Caso{"0", "0", "1e999"}, Caso{"1e999", "0", "0"}}) {
        // The entries run from AB0002 to AB0007. Each amount is padded to its full width of 16, so
        // the three fields adjoin: 94 + 16 = 110 and 110 + 16 = 126.
        const QByteArray r = Registro(QStringLiteral("AB00%1").arg(n++, 2, 10, QLatin1Char('0')), QStringLiteral("0001"),
                                      QStringLiteral("D"), QString::fromLatin1(c.local).leftJustified(16, QLatin1Char(' ')),
                                      QString::fromLatin1(c.extranjero).leftJustified(16, QLatin1Char(' ')),
                                      QString::fromLatin1(c.cotizacion).leftJustified(16, QLatin1Char(' ')));
        datos += r;
        malos += r;
    }
    // a blank amount stays 0, as before
    datos += Registro(QStringLiteral("AB0099"), QStringLiteral("0001"), QStringLiteral("H"), QString(16, QLatin1Char(' ')));
    ui().respuestas = {Interfaz::vbYes};   // add the missing account
    ASSERT_TRUE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Archivo(datos), false));
    EXPECT_EQ(Filas(QStringLiteral("SELECT ASIENTO, IMPLOCAL FROM ASIENTOI ORDER BY ASIENTO")),
              (QStringList{QStringLiteral("AB0001|123.45"), QStringLiteral("AB0099|0")}));
    // Rejects are compared byte for byte: the six bad records, whole and in file order.
    EXPECT_EQ(Soporte::LeerBytes(Rechazos()), malos);
}

TEST_P(ImportacionEntrada, ElArchivoDeRechazosNoSeEscribeAtravesDeUnEnlace)
{
    const QString victima = Carpeta() + QStringLiteral("ajeno.dat");
    Soporte::EscribirBytes(victima, "no tocar");
    // The link bears the name of the rejects file and points to victima, so a plain open for
    // writing would change victima.
    ASSERT_TRUE(QFile::link(victima, Rechazos()));
    // The first record is good, so there is something to undo; the second has a bad amount, so a
    // reject must be written and the link is met.
    const QByteArray datos = Registro(QStringLiteral("AB0001"), QStringLiteral("0001"), QStringLiteral("D"), QStringLiteral("0000000000012345"))
                             + Registro(QStringLiteral("AB0002"), QStringLiteral("0001"), QStringLiteral("D"), QStringLiteral("inf"));
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Archivo(datos), false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("VRTRECH.DAT es un enlace simbólico: no se escribe a través de él.")));
    EXPECT_EQ(Soporte::LeerBytes(victima), QByteArray("no tocar"));
    // the run was undone whole
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ASIENTOI")).toInt(), 0);
}

TEST_P(ImportacionEntrada, SoloSeLeenArchivosComunes)
{
    // Opening a FIFO that has no writer blocks, and /dev/zero has no end, so a reader that did not
    // check the kind of file first could hang here.
    const QString fifo = Carpeta() + QStringLiteral("tuberia.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& ruta : {fifo, QStringLiteral("/dev/zero")}) {
        // Emptied on each pass, so a message left by the first path cannot pass for one about the
        // second.
        ui().cajas.clear();
        EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), ruta, false)) << ruta.toStdString();
        EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("no es un archivo común"))) << ruta.toStdString();
    }
    EXPECT_FALSE(ImportaAsientos(QStringLiteral("IM"), QStringLiteral("1"), Carpeta() + QStringLiteral("no-esta.dat"), false));
    EXPECT_TRUE(ui().AlgunaContiene(QStringLiteral("No se puede leer ")));
}

INSTANTIATE_TEST_SUITE_P(Motores, ImportacionEntrada, MotoresContables(), NombreMotor);
