// The companies list as the builder writes it and the program reads it: one
// reading of line ends and codes, the other companies' lines kept byte for
// byte, and a list that is not a regular file refused before anything is made.
#include "Instalacion.h"
#include "platform/Ansi.h"
#include "shell/ConstantesInicio.h"
#include "support/Soporte.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ListaEmpresas : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        ConstantesInicio::RestableceGlobales();
        ConstantesInicio::CargaConstantes();
        instalacion_ = Carpeta() + QStringLiteral("instalacion/");
        ASSERT_TRUE(QDir().mkpath(instalacion_));
    }
    void TearDown() override
    {
        ConstantesInicio::RestableceGlobales();
        // the builder pointed the registry at the installation's hives
        Soporte::RegistroDePrueba();
        PruebaConUi::TearDown();
    }

    QString Lista() const { return instalacion_ + QStringLiteral("Kel2Emp.dat"); }
    // The company's folder as the builder makes it.
    QString CarpetaDe(const QString& codigo) const { return instalacion_ + codigo + QLatin1Char('/'); }

    // Builds a company without tables (the list is what is looked at).
    bool Crear(const QString& codigo, QString* error)
    {
        Instalacion::Opciones o;
        o.CarpetaInstalacion = instalacion_;
        o.CodigoEmpresa = codigo;
        return Instalacion::Crear(o, error);
    }

    // The folder the program opens for a code.
    QString LeidaPorElPrograma(const QString& codigo)
    {
        ConstantesInicio::CarpetaInstalacion = instalacion_;
        return RutinasGenerales::LeeEmpresa(codigo);
    }

    QString instalacion_;
};

} // namespace

// LF, CR LF and lone-CR lists (and one of all three, and a last line without
// its end): the build puts its line in place of the one the program takes
// for the company, and every other byte stays; the program then finds each
// company where the list says.
TEST_F(ListaEmpresas, ABuildReplacesOnlyItsOwnLineWhateverTheLineEnds)
{
    struct Caso {
        const char* nombre;
        QByteArray antes, despues;   // "@" stands for the new company's folder
    } casos[] = {
        {"LF", "OTRA,/empresas/otra/\ndemo,/vieja/\n\nZETA,/empresas/zeta/",
         "OTRA,/empresas/otra/\nDEMO,@\r\n\nZETA,/empresas/zeta/"},
        {"CR LF", "OTRA,/empresas/otra/\r\ndemo,/vieja/\r\n\r\nZETA,/empresas/zeta/\r\n",
         "OTRA,/empresas/otra/\r\nDEMO,@\r\n\r\nZETA,/empresas/zeta/\r\n"},
        {"CR", "OTRA,/empresas/otra/\rdemo,/vieja/\r\rZETA,/empresas/zeta/\r",
         "OTRA,/empresas/otra/\rDEMO,@\r\n\rZETA,/empresas/zeta/\r"},
        {"mixed", "OTRA,/empresas/otra/\r demo ,/vieja/\nsin coma\r\nZETA,/empresas/zeta/\r\ndemo,/otra vieja/\r",
         "OTRA,/empresas/otra/\rDEMO,@\r\nsin coma\r\nZETA,/empresas/zeta/\r\n"},
        {"no line of its own, no last end", "OTRA,/empresas/otra/\rZETA,/empresas/zeta/",
         "OTRA,/empresas/otra/\rZETA,/empresas/zeta/\r\nDEMO,@\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Soporte::EscribirBytes(Lista(), c.antes);
        QString error;
        ASSERT_TRUE(Crear(QStringLiteral("DEMO"), &error)) << error.toStdString();
        QByteArray esperado = c.despues;
        esperado.replace('@', Ansi::Codificar(CarpetaDe(QStringLiteral("DEMO"))));
        EXPECT_EQ(Soporte::LeerBytes(Lista()).toStdString(), esperado.toStdString());
        EXPECT_EQ(LeidaPorElPrograma(QStringLiteral("demo")), CarpetaDe(QStringLiteral("DEMO")));
        EXPECT_EQ(LeidaPorElPrograma(QStringLiteral("OTRA")), QStringLiteral("/empresas/otra/"));
        EXPECT_EQ(LeidaPorElPrograma(QStringLiteral("ZETA")), QStringLiteral("/empresas/zeta/"));
    }
    EXPECT_TRUE(ui().cajas.empty());
}

// Codes compared as the program compares them: only blanks are trimmed (a
// tab or a no-break space makes another code), and upper case is the full
// one ("ß" is "SS"). Those lines stay; the one the program would open for
// the code built is the one replaced.
TEST_F(ListaEmpresas, CodesAreMatchedAsTheProgramMatchesThem)
{
    struct Caso {
        const char* codigo;   // UTF-8
        QByteArray antes, despues;   // Windows-1252; "@" for the new folder
        const char* otro;     // a code of a line kept, and its folder
        const char* carpetaOtro;
    } casos[] = {
        {"DEMO", "\tDEMO,/tab/\r\n\xa0" "DEMO,/nbsp/\r\nDEMO\t,/tab detras/\r\n  demo  ,/vieja/\r\n",
         "\tDEMO,/tab/\r\n\xa0" "DEMO,/nbsp/\r\nDEMO\t,/tab detras/\r\nDEMO,@\r\n", "\tDEMO", "/tab/"},
        {"STRASSE", "STRA\xdf" "E,/vieja/\r\nOTRA,/o/\r\n", "STRASSE,@\r\nOTRA,/o/\r\n", "OTRA", "/o/"},
        {"Stra\xc3\x9f" "e", "STRASSE,/vieja/\r\nOTRA,/o/\r\n", "Stra\xdf" "e,@\r\nOTRA,/o/\r\n", "OTRA", "/o/"},
    };
    for (const Caso& c : casos) {
        const QString codigo = QString::fromUtf8(c.codigo);
        SCOPED_TRACE(c.codigo);
        Soporte::EscribirBytes(Lista(), c.antes);
        QString error;
        ASSERT_TRUE(Crear(codigo, &error)) << error.toStdString();
        QByteArray esperado = c.despues;
        esperado.replace('@', Ansi::Codificar(CarpetaDe(codigo)));
        EXPECT_EQ(Soporte::LeerBytes(Lista()).toStdString(), esperado.toStdString());
        EXPECT_EQ(LeidaPorElPrograma(codigo), CarpetaDe(codigo));
        EXPECT_EQ(LeidaPorElPrograma(QString::fromUtf8(c.otro)), QString::fromUtf8(c.carpetaOtro));
    }
}

// A FIFO (or a folder) in the list's place is refused with one line before
// anything is made: no company folder, no registry, the FIFO unwritten.
TEST_F(ListaEmpresas, AListThatIsNotARegularFileIsRefusedBeforeAnythingIsMade)
{
    struct Caso {
        const char* nombre;
        bool tuberia;
    } casos[] = {{"FIFO", true}, {"folder", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(instalacion_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(instalacion_));
        int lector = -1;
        if (c.tuberia) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(Lista()).constData(), 0600), 0);
            // a reader waits at the other end: a build that wrote into it would not hang but succeed
            lector = ::open(QFile::encodeName(Lista()).constData(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(lector, 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(Lista()));
        }
        QString error;
        EXPECT_FALSE(Crear(QStringLiteral("DEMO"), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("El archivo ") + Lista() + QStringLiteral(" no es un archivo común")))
            << error.toStdString();
        EXPECT_EQ(error.count(QLatin1Char('\n')), 0) << error.toStdString();
        EXPECT_EQ(QDir(instalacion_).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("Kel2Emp.dat")});
        if (lector >= 0) {
            char b;
            EXPECT_LE(::read(lector, &b, 1), 0);
            ::close(lector);
        }
    }
}

// A code or folder the list's line cannot hold is refused before anything
// is made: the line would name another company or folder.
TEST_F(ListaEmpresas, ACodeTheListCannotHoldIsRefused)
{
    const char* codigos[] = {"A,B", "  ", "DE\nMO", "\xd0\x94\xd0\x95\xd0\x9c\xd0\x9e"};
    Soporte::EscribirBytes(Lista(), "OTRA,/o/\r\n");
    for (const char* c : codigos) {
        SCOPED_TRACE(c);
        QString error;
        EXPECT_FALSE(Crear(QString::fromUtf8(c), &error));
        EXPECT_TRUE(error.endsWith(QStringLiteral("No se creó nada."))) << error.toStdString();
        EXPECT_EQ(Soporte::LeerBytes(Lista()), QByteArray("OTRA,/o/\r\n"));
        EXPECT_EQ(QDir(instalacion_).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("Kel2Emp.dat")});
    }
}
