// Taxpayer rolls that are not what they seem: FIFOs and devices in a roll's
// place, links left where a copy is written, and values that do not fit the
// copy's columns.
#include "support/Soporte.h"

#include "data/Types.h"
#include "rules/LectorLineas.h"
#include "rules/RutinasPadrones.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// Puts CR LF after each line, the last one included, so a roll built here never ends in an
// unterminated line.
QByteArray Lineas(std::initializer_list<QByteArray> lineas)
{
    QByteArray b;
    for (const auto& l : lineas) b += l + "\r\n";
    return b;
}

class PadronesEntrada : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        // The company parameters are global, so they are reset here; a value left by another test
        // could otherwise change what the roll routines do.
        Types::ParametrosEmpresa = {};
        Types::ParametrosEmpresa.Pais = QStringLiteral(" ");
    }
    QString Archivo(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = Carpeta() + nombre;
        Soporte::EscribirBytes(ruta, datos);
        return ruta;
    }
    // Opening a FIFO for plain reading blocks until a writer appears. None does here, so a routine
    // that opened it blindly would hang the test rather than fail it.
    QString Fifo(const QString& nombre)
    {
        const QString ruta = Carpeta() + nombre;
        EXPECT_EQ(::mkfifo(QFile::encodeName(ruta).constData(), 0600), 0);
        return ruta;
    }
};

// Each row places one value in one of the two rolls. The other roll gets a value that fits, so the
// outcome depends on this value alone.
struct Valor6 {
    const char* caso;
    bool coeficientes;   // the coefficient roll, else the contributor roll
    QByteArray valor;
    const char* visto;   // the value the message names; empty when it fits
    // The six characters expected at the end of the copied record; left empty for values that must
    // be refused.
    QByteArray copia;
};

class ValoresDeLaCopia : public PadronesEntrada, public ::testing::WithParamInterface<Valor6> {};

TEST_P(ValoresDeLaCopia, LoQueNoCabeDetieneLaCopia)
{
    const Valor6& v = GetParam();
    QByteArray coef = "20123456789  C  0.5000  202607";
    // The padding puts the value after 184 characters in this roll and after 191 in the
    // contributor roll, the positions the copy reads.
    coef = coef.leftJustified(184, ' ') + (v.coeficientes ? v.valor : QByteArray("3.5"));
    QByteArray cont = "20123456789  C  01  20260701  20260731";
    cont = cont.leftJustified(191, ' ') + (v.coeficientes ? QByteArray("1.5") : v.valor);
    const QString rc = Archivo("TUC.txt", Lineas({"Padron de coeficientes", "CUIT   DENOMINACION", "20111111112  C  1.0000", coef}));
    const QString rp = Archivo("TUP.txt", Lineas({"CUIT   DESDE", cont}));
    QString pcm, pco;
    const bool cabe = QByteArray(v.visto).isEmpty();
    EXPECT_EQ(RutinasPelvor::CopiaPadronCoeficientes(rc, rp, pcm, pco), cabe);
    if (cabe) {
        EXPECT_EQ(Soporte::LeerBytes(v.coeficientes ? pcm : pco).split('\n').value(v.coeficientes ? 1 : 0).trimmed().right(6), v.copia);
        return;
    }
    // After a refusal the caller must not be handed the name of a copy.
    EXPECT_TRUE(pcm.isEmpty());
    ASSERT_FALSE(ui().cajas.empty());
    const QString esperado = QStringLiteral("El valor ") + QString::fromLatin1(v.visto) + QStringLiteral(" de la línea ")
                             + (v.coeficientes ? QStringLiteral("4 de ") + rc : QStringLiteral("2 de ") + rp)
                             + QStringLiteral(" no cabe en los 6 caracteres de la copia.\r\n\r\nError Nº: 6");
    EXPECT_EQ(ui().Ultima().texto, esperado);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Copiando Padrón de Contribuyentes"));
}

// The limit is six characters: 12.345 fills them exactly and 12.3456 is one too many. 99.5 fits
// and is filled with zeros to 0099.5. Length is not the only test: -1.5 and 1e999 are short, yet a
// negative number or one beyond the range of a double is refused.
INSTANTIATE_TEST_SUITE_P(
    RutinasPelvor, ValoresDeLaCopia,
    ::testing::Values(Valor6{"CoeficienteLargo", true, "12.3456", "12.3456", ""},
                      Valor6{"CoeficienteInfinito", true, "1e999", "1e999", ""},
                      Valor6{"CoeficienteNegativo", true, "-1.5", "-1.5", ""},
                      Valor6{"CoeficienteQueCabe", true, "12.345", "", "12.345"},
                      Valor6{"AlicuotaLarga", false, "1234567", "1234567", ""},
                      Valor6{"AlicuotaNegativa", false, "-0.5", "-0.5", ""},
                      Valor6{"AlicuotaQueCabe", false, "99.5", "", "0099.5"}),
    [](const auto& i) { return std::string(i.param.caso); });

TEST_F(PadronesEntrada, SoloSeLeenArchivosComunes)
{
    const QString fifo = Fifo(QStringLiteral("PADRON.txt"));
    // The FIFO could block, /dev/zero never ends and the last path is a folder; all three must be
    // refused with the same reason.
    for (const QString& ruta : {fifo, QStringLiteral("/dev/zero"), Carpeta()}) {
        LectorLineas l(ruta);
        EXPECT_FALSE(l.Abierto()) << ruta.toStdString();
        EXPECT_TRUE(l.Motivo().contains(QStringLiteral("no es un archivo común"))) << l.Motivo().toStdString();
        QByteArray linea;
        // Asking a reader that did not open for a line must return false, so a loop over its lines
        // ends at once.
        EXPECT_FALSE(l.Linea(linea));
    }
    LectorLineas bien(Archivo(QStringLiteral("bien.txt"), "uno\r\ndos\n"));
    ASSERT_TRUE(bien.Abierto());
    EXPECT_TRUE(bien.Motivo().isEmpty());
    QByteArray linea;
    ASSERT_TRUE(bien.Linea(linea));
    // The line comes back without its CR LF.
    EXPECT_EQ(linea, QByteArray("uno"));

    // the roll routines answer at once instead of waiting on the FIFO
    double importe = -1;
    int lecturas = -1;
    EXPECT_FALSE(RutinasZebrio::BuscaEnPadronEmbargo(fifo, QStringLiteral("20111111112"), importe, lecturas));
    // CopiaPadronIIBB takes the path by reference and replaces it with that of the copy, hence the
    // separate variable.
    QString ruta = fifo;
    EXPECT_FALSE(RutinasPelvor::CopiaPadronIIBB(ruta, QStringLiteral("CB"), QStringLiteral("P")));
    QString prc, rtn;
    EXPECT_FALSE(RutinasPelvor::CopiaPadronRetenciones(fifo, prc, rtn));
}

TEST_F(PadronesEntrada, LasCopiasNoEscribenAtravesDeUnEnlace)
{
    const QString victima = Archivo(QStringLiteral("ajeno.txt"), "no tocar\r\n");
    const QString roll = Archivo(QStringLiteral("MI.txt"), Lineas({"x|1|20111111112|a|150|b|RI"}));
    // The link takes the very name the perception copy will get, PRC plus the roll's name. Field 2
    // of the record is 1, which sends it to that copy.
    ASSERT_TRUE(QFile::link(victima, Carpeta() + QStringLiteral("PRCMI.txt")));
    QString prc, rtn;
    EXPECT_FALSE(RutinasPelvor::CopiaPadronRetenciones(roll, prc, rtn));
    EXPECT_EQ(Soporte::LeerBytes(victima), QByteArray("no tocar\r\n"));
    EXPECT_TRUE(prc.isEmpty());

    const QString cb = Archivo(QStringLiteral("CB.txt"), Lineas({QByteArray("P").leftJustified(60, 'x')}));
    // With a regime letter the copy's name is PRC, the letter and the roll's name, so the link
    // must be called PRCPCB.txt.
    ASSERT_TRUE(QFile::link(victima, Carpeta() + QStringLiteral("PRCPCB.txt")));
    QString ruta = cb;
    EXPECT_FALSE(RutinasPelvor::CopiaPadronIIBB(ruta, QStringLiteral("CB"), QStringLiteral("P")));
    EXPECT_EQ(Soporte::LeerBytes(victima), QByteArray("no tocar\r\n"));
    // When the copy is refused, the path still names the source roll.
    EXPECT_EQ(ruta, cb);

    EscritorLineas e(Carpeta() + QStringLiteral("PRCMI.txt"));
    // The link made for the first copy is still in place, so this opens the writer on it directly.
    EXPECT_FALSE(e.Abierto());
    EXPECT_TRUE(e.Motivo().contains(QStringLiteral("es un enlace simbólico: no se escribe a través de él"))) << e.Motivo().toStdString();
    // a regular file in place is emptied and written
    EscritorLineas bien(Carpeta() + QStringLiteral("nuevo.txt"));
    ASSERT_TRUE(bien.Abierto());
    bien.Linea(QByteArrayView("a;b"));
    EXPECT_TRUE(bien.Cerrar());
    // The writer adds the CR LF itself; callers pass the bare line.
    EXPECT_EQ(Soporte::LeerBytes(Carpeta() + QStringLiteral("nuevo.txt")), QByteArray("a;b\r\n"));
    const struct stat st = [&] {
        struct stat s {};
        ::stat(QFile::encodeName(Carpeta() + QStringLiteral("nuevo.txt")).constData(), &s);
        return s;
    }();
    EXPECT_EQ(st.st_mode & 0007, 0u);   // never readable by others
}

} // namespace
