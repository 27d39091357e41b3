// Taxpayer rolls: recognition, reduced copies byte for byte, Schema.ini, and
// the supplier embargo roll searched by halving or line by line.
#include "support/Soporte.h"

#include "data/Conexiones.h"
#include "data/RutinasGeneralesIni.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "rules/RutinasPadrones.h"

#include <QDate>
#include <QDir>
#include <QFile>

using namespace RutinasZebrio;
using RutinasPelvor::CopiaPadronIIBB;
using Types::ParametrosEmpresa;

namespace {

// Expected copies are built with this as well as the rolls, so comparing them also checks that
// each copied line ends in CR LF.
QByteArray Lineas(std::initializer_list<QByteArray> lineas)
{
    QByteArray b;
    for (const auto& l : lineas) b += l + "\r\n";
    return b;
}

// A "BA" record: regime, the three dates, the copied part; 54 or 55 characters.
QByteArray RegistroBA(char regimen, const QByteArray& cuit, bool largo = false)
{
    // The regime and the three dates take 29 characters with their separators, and the CUIT and
    // what follows take 25: 54 in all, or 56 with CR LF. The copy keeps only those last 25.
    QByteArray r = QByteArray(1, regimen) + ";01062026;01072026;31072026;" + cuit + ";C;S;N;0,50;01";
    // The extra separator makes the record 57 bytes long with its line end and must not reach the
    // copy.
    if (largo) r += ';';
    return r;
}

class Padrones : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        ParametrosEmpresa = {};
        ParametrosEmpresa.Pais = QStringLiteral(" ");
        // The embargo box prints this symbol before the amount, as in "$ 0.01".
        ParametrosEmpresa.MonedaLocal = QStringLiteral("$");
    }
    void TearDown() override
    {
        // These folders are global too. If they stayed set, a later test would look for embargo
        // rolls in this test's folder.
        ConstantesInicio::CarpetaEmpresa.clear();
        ConstantesInicio::CarpetaInstalacion.clear();
        Soporte::PruebaConUi::TearDown();
    }
    QString Archivo(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = Carpeta() + nombre;
        Soporte::EscribirBytes(ruta, datos);
        return ruta;
    }
};

} // namespace

TEST_F(Padrones, BuenosAiresRollsOf56And57CharacterRecords)
{
    for (bool largo : {false, true}) {
        // Two P records and one R record, so a copy limited to P must hold two lines and an
        // unrestricted one three.
        const QString ruta = Archivo(largo ? "Padron57.txt" : "Padron56.txt",
                                     Lineas({RegistroBA('P', "20123456789", largo), RegistroBA('P', "30712345678", largo),
                                             RegistroBA('R', "20123456790", largo)}));
        // Queues the answer to the confirmation box. A valid roll asks one question, so each round
        // sets its own answer.
        ui().respuestas = {Interfaz::vbYes};
        EXPECT_TRUE(ValidaPadronIIBB(ruta, "BA", "", "Percepciones ARBA")) << largo;
        EXPECT_EQ(ui().Ultima().texto,
                  QStringLiteral("Datos del Padrón a Procesar:\r\n\r\nPadrón                              : Percepciones ARBA\r\n"
                                 "Fecha de Publicación      : 01/06/2026\r\nFecha de Vigencia Desde: 01/07/2026\r\n"
                                 "Fecha de Vigencia Hasta : 31/07/2026\r\n\r\nEstá seguro que desea procesar el padrón ?"));
        EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Percepciones ARBA"));
        // The argument goes in as the roll and comes back as the copy, so the roll's own path is
        // kept apart for the second copy.
        QString copia = ruta;
        ASSERT_TRUE(CopiaPadronIIBB(copia, "BA", "P")) << largo;
        EXPECT_EQ(copia, Carpeta() + (largo ? "PRCPPadron57.txt" : "PRCPPadron56.txt"));
        EXPECT_EQ(Soporte::LeerBytes(copia), Lineas({"20123456789;C;S;N;0,50;01", "30712345678;C;S;N;0,50;01"})) << largo;
        QString todas = ruta;
        // An empty regime filters nothing: the R record is copied along with the two P records.
        ASSERT_TRUE(CopiaPadronIIBB(todas, "BA", ""));
        EXPECT_EQ(Soporte::LeerBytes(todas).count("\r\n"), 3);
    }
    // a roll of retentions offered as perceptions is refused
    const QString r = Archivo("PadronR.txt", Lineas({RegistroBA('R', "20123456789"), RegistroBA('R', "20123456790")}));
    ui().cajas.clear();
    EXPECT_FALSE(ValidaPadronIIBB(r, "BA", "P", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El archivo ") + r
                                       + QStringLiteral(" no corresponde al padrón de contribuyentes de percepciones de IIBB."));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Padrón de Contribuyentes de IIBB"));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbCritical);
    ui().respuestas = {Interfaz::vbNo};
    // The regime matches this time, so false comes from the user's No and not from the roll.
    EXPECT_FALSE(ValidaPadronIIBB(r, "BA", "R", ""));
    // neither record length fits
    const QString mal = Archivo("PadronMal.txt", QByteArray("P") + QByteArray(60, 'x') + "Q" + QByteArray(60, 'y'));
    // There are no line ends here, and the second letter stands at offset 61. At offsets 56 and
    // 57, where a second record would begin, there is only filler, so neither length can be
    // recognised.
    EXPECT_FALSE(ValidaPadronIIBB(mal, "BA", "P", ""));
    QString m = mal;
    EXPECT_FALSE(CopiaPadronIIBB(m, "BA", "P"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Copiando Padrón de Contribuyentes"));
}

TEST_F(Padrones, AnEmptyRollIsRefusedAndKept)
{
    const QString ruta = Archivo("Vacio.txt", "123456789");
    // Nine bytes without a line end are too little to hold a record, so the roll counts as empty
    // although the file has content.
    EXPECT_FALSE(ValidaPadronIIBB(ruta, "BA", "P", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Archivo ") + ruta + QStringLiteral(" Vacio o Inexistente."));
    EXPECT_TRUE(QFile::exists(ruta));
    // Refusing the roll must neither delete nor alter the user's file.
    EXPECT_EQ(Soporte::LeerBytes(ruta), QByteArray("123456789"));
    // a missing file: the open error box
    ui().cajas.clear();
    EXPECT_FALSE(ValidaPadronIIBB(Carpeta() + "NoEsta.txt", "BA", "P", ""));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Archivo"));
}

TEST_F(Padrones, CityAndCordobaRolls)
{
    const QByteArray fechas = "01062026;01072026;31072026;";
    auto cf = [&](const QByteArray& cuit, int largo) {
        // The dates take 27 characters and the part to copy the next 27. Byte D1 comes right after
        // it and is not valid UTF-8 before a blank, so handling the record as UTF-8 text could
        // shift or spoil the cut. 121 characters plus CR LF make the 123 of a fixed record.
        return (fechas + cuit + ";D;S;N;1,00;2,00" + "\xd1").leftJustified(largo, ' ');
    };
    // fixed records of 123 characters
    const QString fijo = Archivo("CF.txt", Lineas({cf("20123456789", 121), cf("27999888777", 121)}));
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(ValidaPadronIIBB(fijo, "CF", "", ""));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Fecha de Publicación      : 01/06/2026\r\n")));
    QString c = fijo;
    ASSERT_TRUE(CopiaPadronIIBB(c, "CF", ""));
    EXPECT_EQ(c, Carpeta() + "PRCCF.txt");
    EXPECT_EQ(Soporte::LeerBytes(c), Lineas({"20123456789;D;S;N;1,00;2,00", "27999888777;D;S;N;1,00;2,00"}));
    // uneven lines: read line by line, bytes kept as they are
    const QString desparejo = Archivo("CF2.txt", Lineas({cf("20123456789", 100), cf("27999888777", 60), cf("30111222333", 130)}));
    c = desparejo;
    // These records carry no regime letter, so X drops none of them; it only enters the copy's
    // name.
    ASSERT_TRUE(CopiaPadronIIBB(c, "CF", "X"));
    EXPECT_EQ(c, Carpeta() + "PRCXCF2.txt");
    EXPECT_EQ(Soporte::LeerBytes(c),
              Lineas({"20123456789;D;S;N;1,00;2,00", "27999888777;D;S;N;1,00;2,00", "30111222333;D;S;N;1,00;2,00"}));
    // Cordoba: lines, regime letter
    const QString cb = Archivo("CB.txt", Lineas({"P;01062026;01072026;31072026;20123456789;C;S;N;0,500",
                                                 "R;01062026;01072026;31072026;20123456790;C;S;N;1,500 resto"}));
    c = cb;
    ASSERT_TRUE(CopiaPadronIIBB(c, "CB", "R"));
    // Only the line that starts with R is kept. The text after the rate, " resto", is cut off.
    EXPECT_EQ(Soporte::LeerBytes(c), Lineas({"20123456790;C;S;N;1,500"}));
    // another jurisdiction writes an empty copy
    c = cb;
    // An unknown jurisdiction is not an error: the call succeeds and still writes a file, so
    // callers cannot take true to mean that records were copied.
    ASSERT_TRUE(CopiaPadronIIBB(c, "ZZ", "P"));
    EXPECT_TRUE(Soporte::LeerBytes(c).isEmpty());
}

TEST_F(Padrones, MisionesRollSplitsByRegime)
{
    // Field 2 decides the copy: 1 goes to PRCMI.txt, 2 to RTNMI.txt, and the record with 3 goes to
    // neither.
    const QString ruta = Archivo("MI.txt", Lineas({"202606|1|20123456789|x|0.5|A|CI", "202606|2|20123456790|x|12.25|B|R",
                                                   "202606|3|20123456791|x|1|C|CI"}));
    ui().respuestas = {Interfaz::vbYes};
    EXPECT_TRUE(ValidaPadronIIBB(ruta, "MI", "", ""));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Período Fiscal: 06/2026\r\n\r\n")));
    QString p, r;
    ASSERT_TRUE(RutinasPelvor::CopiaPadronRetenciones(ruta, p, r));
    EXPECT_EQ(p, Carpeta() + "PRCMI.txt");
    EXPECT_EQ(r, Carpeta() + "RTNMI.txt");
    // Fields 2, 3, 5, 6 and 7 are kept. The rate is filled with zeros to five characters, so 0.5
    // becomes 000.5.
    EXPECT_EQ(Soporte::LeerBytes(p), Lineas({"1;20123456789;000.5;A;CI"}));
    // 12.25 already fills its five characters; the last field is filled with blanks to two, which
    // turns R into "R ".
    EXPECT_EQ(Soporte::LeerBytes(r), Lineas({"2;20123456790;12.25;B;R "}));
    const QString corto = Archivo("MI2.txt", Lineas({"202606|1|20123456789"}));
    // A record with only three fields has no rate to copy, so the whole copy fails instead of
    // skipping the line.
    EXPECT_FALSE(RutinasPelvor::CopiaPadronRetenciones(corto, p, r));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Copiando Padrón de Contribuyentes"));
}

TEST_F(Padrones, TucumanAndJujuyHeaders)
{
    const QByteArray coefCab = "CUIT                            DENOMINACION";
    const QByteArray contCab = "CUIT                DESDE     HASTA     DENOMINACION";
    QByteArray coef = "20123456789  C  0.5000  202607";
    coef = coef.leftJustified(184, ' ') + "3.5";
    // The letter's column is blank here, and the value ends in a stray x that the copy must leave
    // out.
    QByteArray coefBlanco = "20123456790     1.25    202607";
    coefBlanco = coefBlanco.leftJustified(184, ' ') + "12.75x";
    QByteArray cont = "20123456789  C  01  20260701  20260731";
    cont = cont.leftJustified(191, ' ') + "1.5";
    // Both the letter and the two-digit code are blank; the dates keep the same columns as in the
    // full record.
    QByteArray contBlanco = "20123456790         20260701  20260731";
    contBlanco = contBlanco.leftJustified(191, ' ') + "0";
    const QString rc = Archivo("TUC.txt", Lineas({"Padron de coeficientes", coefCab, coef, coefBlanco}));
    const QString rp = Archivo("TUP.txt", Lineas({"Padron", "", contCab, cont, contBlanco}));
    // Two answers, one for each roll accepted below. The crossed checks after them are refused
    // before any question is asked.
    ui().respuestas = {Interfaz::vbYes, Interfaz::vbYes};
    EXPECT_TRUE(ValidaPadronIIBB(rc, "TU", "C", ""));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Mes/Año de Vigencia       : 07/2026\r\n\r\n")));
    EXPECT_TRUE(ValidaPadronIIBB(rp, "TU", "PC", ""));
    EXPECT_TRUE(ui().Ultima().texto.contains(
        QStringLiteral("Fecha de Vigencia Desde: 01/07/2026\r\nFecha de Vigencia Hasta : 31/07/2026\r\n\r\n")));
    // Each roll is offered under the other's code and must be refused with a message naming the
    // kind that was expected.
    EXPECT_FALSE(ValidaPadronIIBB(rp, "TU", "C", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El archivo ") + rp + " no corresponde al padrón de coeficientes RG 116/2010");
    EXPECT_FALSE(ValidaPadronIIBB(rc, "TU", "PC", ""));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("El archivo ") + rc + " no corresponde al padrón de contribuyentes");
    QString pcm, pco;
    ASSERT_TRUE(RutinasPelvor::CopiaPadronCoeficientes(rc, rp, pcm, pco));
    EXPECT_EQ(pcm, Carpeta() + "PCMTUC.txt");
    // Numbers are rewritten, not copied as text: 0.5000 loses its trailing zeros and is filled to
    // six characters as 0000.5. A blank letter becomes N.
    EXPECT_EQ(Soporte::LeerBytes(pcm), Lineas({"20123456789;C;0000.5;0003.5", "20123456790;N;001.25;012.75"}));
    // A blank letter becomes N here too, a blank code becomes CL, and a rate of 0 is written as
    // six zeros.
    EXPECT_EQ(Soporte::LeerBytes(pco), Lineas({"20123456789;C;01;0001.5", "20123456790;N;CL;000000"}));
    // Jujuy
    const QString ju = Archivo("JU.txt", Lineas({"CUIT,PERIODO,ALICUOTA_PERCEPCION,ALICUOTA_RETENCION ", "20123456789,202608,1.5,0.75"}));
    ui().respuestas = {Interfaz::vbYes};
    // The heading ends in a blank, which must not keep it from being recognised.
    EXPECT_TRUE(ValidaPadronIIBB(ju, "JU", "", ""));
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("Mes/Año de Vigencia       : 08/2026\r\n\r\n")));
    const QString sinCab = Archivo("JU2.txt", Lineas({"20123456789,202608,1.5,0.75"}));
    // Without its heading line the roll is refused, even though the record itself is the same.
    EXPECT_FALSE(ValidaPadronIIBB(sinCab, "JU", "", ""));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral(" no corresponde al padrón de coeficientes RG 116/2010")));
}

TEST_F(Padrones, SchemaIniSectionsReadBack)
{
    const QString ini = Carpeta() + "Schema.ini";
    // The path is used for its folder, where Schema.ini goes, and for its file name, which becomes
    // the section. This test creates none of the data files named.
    ASSERT_TRUE(RutinasPelvor::GrabaSchemaIni(Carpeta() + "PRCPPadron.txt", "BA"));
    ASSERT_TRUE(RutinasPelvor::GrabaSchemaIni(Carpeta() + "JU.txt", "JU"));
    // An unknown kind still gets a section, but one without a Format key; the table below expects
    // that key to read as empty.
    ASSERT_TRUE(RutinasPelvor::GrabaSchemaIni(Carpeta() + "Otro.txt", "XX"));
    ASSERT_TRUE(RutinasPelvor::GrabaSchemaIni(Carpeta() + "RG.txt", "RG17"));
    using RutinasGenerales::LeerValorIni;
    const struct { const char* seccion; const char* clave; const char* valor; } casos[] = {
        {"PRCPPadron.txt", "ColNameHeader", "False"}, {"PRCPPadron.txt", "MaxScanRows", "10"},
        {"PRCPPadron.txt", "Format", "Delimited(;)"}, {"PRCPPadron.txt", "CharacterSet", "ANSI"},
        {"PRCPPadron.txt", "Col1", "CUIT Text Width 11"}, {"PRCPPadron.txt", "Col6", "Grupo Text Width 2"},
        {"JU.txt", "Format", "Delimited(,)"}, {"JU.txt", "DecimalSymbol", "."}, {"JU.txt", "Col2", "Periodo Text Width 6"},
        {"Otro.txt", "ColNameHeader", "False"}, {"Otro.txt", "Format", ""},
        {"RG.txt", "Format", "FixedLength"}, {"RG.txt", "Col12", "RG Text Width 20"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LeerValorIni(c.seccion, c.clave, ini), QString::fromLatin1(c.valor)) << c.seccion << c.clave;
    // writing a section again overwrites its keys
    ASSERT_TRUE(RutinasPelvor::GrabaSchemaIni(Carpeta() + "PRCPPadron.txt", "CB"));
    // Col5 now has the CB layout in place of the BA one.
    EXPECT_EQ(LeerValorIni("PRCPPadron.txt", "Col5", ini), QStringLiteral("Alicuota Text Width 5"));
    // The section must be reused: a second one with the same name would leave old and new keys
    // side by side.
    EXPECT_EQ(Soporte::LeerBytes(ini).count("[PRCPPadron.txt]"), 1);
    EXPECT_TRUE(Soporte::LeerBytes(ini).contains("\r\n"));
    // a write that fails is reported: Schema.ini is a folder here
    ASSERT_TRUE(QDir().mkpath(Carpeta() + "sub/Schema.ini"));
    // A folder already bears the name Schema.ini, so the file cannot be opened for writing and the
    // call must return false.
    EXPECT_FALSE(RutinasPelvor::GrabaSchemaIni(Carpeta() + "sub/PRCPPadron.txt", "BA"));
    // a plain copy under another name in the same folder
    Archivo("Origen.txt", "abc\r\n");
    // The second argument is a bare name; the copy goes beside the original and its full path is
    // returned.
    EXPECT_EQ(RutinasPelvor::CopiaArchivo(Carpeta() + "Origen.txt", "Destino.txt"), Carpeta() + "Destino.txt");
    EXPECT_EQ(Soporte::LeerBytes(Carpeta() + "Destino.txt"), QByteArray("abc\r\n"));
}

namespace {

QByteArray RegistroEmbargo(const QByteArray& cuit, qint64 centavos)
{
    // Eight characters, the CUIT at offset 8 and the amount in cents as 13 digits at offset 19,
    // filled up to 152. With CR LF a record takes 154 bytes. An amount of 5002 is written
    // 0000000005002 and read back as 50.02.
    return (QByteArray("00000001") + cuit + QByteArray::number(centavos).rightJustified(13, '0')).leftJustified(152, '-') + "\r\n";
}

} // namespace

TEST_F(Padrones, EmbargoRollByHalvingAndLineByLine)
{
    QByteArray fijo;
    // The CUITs rise in steps of 7. Halving relies on that order, and the gaps leave room for
    // numbers that are absent.
    for (int i = 0; i < 1000; ++i) fijo += RegistroEmbargo(QByteArray::number(20000000000LL + i * 7), 100 + i);
    const QString ruta = Archivo("fijo.txt", fijo);
    double importe = 0;
    int lecturas = 0;
    EXPECT_TRUE(BuscaEnPadronEmbargo(ruta, "20000000000", importe, lecturas));
    EXPECT_EQ(importe, 1);
    // Ten halvings are enough for 1,000 records, as 2 to the 10th is 1,024; the limit allows one
    // more read.
    EXPECT_LE(lecturas, 11);
    EXPECT_TRUE(BuscaEnPadronEmbargo(ruta, QString::number(20000000000LL + 999 * 7), importe, lecturas));
    EXPECT_EQ(importe, 10.99);
    EXPECT_LE(lecturas, 11);
    // This falls between the first two records, 20000000000 and 20000000007. The next two lie
    // before the first record and after the last.
    EXPECT_FALSE(BuscaEnPadronEmbargo(ruta, "20000000001", importe, lecturas));
    EXPECT_FALSE(BuscaEnPadronEmbargo(ruta, "10000000000", importe, lecturas));
    EXPECT_FALSE(BuscaEnPadronEmbargo(ruta, "99999999999", importe, lecturas));
    // lines of another length are read one by one, stopping past the CUIT
    QByteArray lineas;
    // Cutting at 60 characters keeps the CUIT and the amount, which end at offset 32, but gives
    // lines of 62 bytes instead of 154.
    for (int i = 0; i < 100; ++i) lineas += RegistroEmbargo(QByteArray::number(20000000000LL + i * 7), 5000 + i).left(60) + "\r\n";
    const QString otro = Archivo("lineas.txt", lineas);
    EXPECT_TRUE(BuscaEnPadronEmbargo(otro, "20000000014", importe, lecturas));
    EXPECT_EQ(importe, 50.02);
    // 20000000014 is the third line, so exactly three lines are read.
    EXPECT_EQ(lecturas, 3);
    EXPECT_FALSE(BuscaEnPadronEmbargo(otro, "10000000000", importe, lecturas));
    // The first CUIT is already greater than the one sought, so one read settles it.
    EXPECT_EQ(lecturas, 1);
    EXPECT_FALSE(BuscaEnPadronEmbargo(otro, "20000000015", importe, lecturas));
    // 20000000015 lies between the third and fourth lines; the fourth, 20000000021, is the first
    // to pass it and ends the search.
    EXPECT_EQ(lecturas, 4);
    // read one by one too: lone CR ends, lines of blanks and an end-of-file mark
    QByteArray sueltas = "\r" + QByteArray(20, ' ') + "\r";
    for (int i = 0; i < 100; ++i)
        sueltas += RegistroEmbargo(QByteArray::number(20000000000LL + i * 7), 5000 + i).left(60) + (i == 50 ? "\r   \r\r" : "\r");
    const QString cr = Archivo("cr.txt", sueltas + "\x1a");
    // Besides both ends, this takes the records around the blank lines written after number 50,
    // where a search that gave up at a blank line would fail.
    for (int i : {0, 49, 50, 51, 99}) {
        EXPECT_TRUE(BuscaEnPadronEmbargo(cr, QString::number(20000000000LL + i * 7), importe, lecturas)) << i;
        EXPECT_EQ(importe, (5000 + i) / 100.0) << i;
    }
    EXPECT_FALSE(BuscaEnPadronEmbargo(cr, "20000000015", importe, lecturas));
    // The search runs to the very end, where the end-of-file mark must not be taken for a record.
    EXPECT_FALSE(BuscaEnPadronEmbargo(cr, "99999999999", importe, lecturas));
}

TEST_F(Padrones, EmbargoControlFindsTheRollOfTheMonthBefore)
{
    QDir().mkpath(Carpeta() + "empresa");
    QDir().mkpath(Carpeta() + "instalacion");
    // The folder settings carry their closing slash, as the file name is joined straight to them.
    ConstantesInicio::CarpetaEmpresa = Carpeta() + "empresa/";
    ConstantesInicio::CarpetaInstalacion = Carpeta() + "instalacion/";
    const QByteArray roll = RegistroEmbargo("20123456789", 123456789) + RegistroEmbargo("30712345678", 50);
    Soporte::EscribirBytes(Carpeta() + "instalacion/Padron_202602AB.txt", RegistroEmbargo("20123456789", 1));
    // March looks for February; the installation folder serves when the company has none
    ui().respuestas = {Interfaz::vbNo};
    // The CUIT is given with hyphens while the roll holds bare digits. The answer No makes the
    // control return false, which tells the caller to stop.
    EXPECT_FALSE(ControlaEmbargoProveedor("20-12345678-9", Vb::FechaOle(QDate(2026, 3, 10))));
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Proveedor Embargado por Rentas de la Pcia. de Bs.As. en: $ 0.01\r\n\r\nDesea Continuar ?"));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Embargo"));
    // With vbDefaultButton2 the No button is preselected, so pressing Enter by habit does not go
    // on with an embargoed supplier.
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbYesNo | Interfaz::vbExclamation | Interfaz::vbDefaultButton2);
    // the company folder first; of two rolls the last name
    Soporte::EscribirBytes(Carpeta() + "empresa/padron_202602AA.txt", RegistroEmbargo("20999999999", 1));
    Soporte::EscribirBytes(Carpeta() + "empresa/Padron_202602ZZ.txt", roll);
    // In plain byte order the lower-case name would sort last, yet the ZZ file is the one
    // expected.
    EXPECT_EQ(PadronEmbargo(Vb::FechaOle(QDate(2026, 3, 10))), Carpeta() + "empresa/Padron_202602ZZ.txt");
    ui().respuestas = {Interfaz::vbYes};
    // The 31st is a case of its own: February has no such day, so the month before must be worked
    // out without spilling back into March.
    EXPECT_TRUE(ControlaEmbargoProveedor("20-12345678-9", Vb::FechaOle(QDate(2026, 3, 31))));
    // 123456789 cents. The installation roll has only one cent for this CUIT, so the amount also
    // proves which file was read.
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral("$ 1,234,567.89\r\n")));
    // January looks for December of the year before; the short month form too
    Soporte::EscribirBytes(Carpeta() + "empresa/Padron_2512XX.txt", roll);
    // The date is 5 January 2026, so the year has to go back with the month; the name gives
    // December 2025 as 2512.
    EXPECT_EQ(PadronEmbargo(Vb::FechaOle(QDate(2026, 1, 5))), Carpeta() + "empresa/Padron_2512XX.txt");
    // June needs a roll for May and neither folder has one, so the path comes back empty.
    EXPECT_TRUE(PadronEmbargo(Vb::FechaOle(QDate(2026, 6, 5))).isEmpty());
    ui().cajas.clear();
    // A missing roll, an empty CUIT and a CUIT that is not in the roll all let the operation go on
    // without a box.
    EXPECT_TRUE(ControlaEmbargoProveedor("20-12345678-9", Vb::FechaOle(QDate(2026, 6, 5))));
    EXPECT_TRUE(ControlaEmbargoProveedor("", Vb::FechaOle(QDate(2026, 3, 5))));
    EXPECT_TRUE(ControlaEmbargoProveedor("20-11111111-1", Vb::FechaOle(QDate(2026, 3, 5))));
    EXPECT_TRUE(ui().cajas.empty());
    ParametrosEmpresa.Pais = QStringLiteral("P");
    // The roll and the embargoed CUIT are the same as before; only the country differs, and that
    // alone turns the control off.
    EXPECT_TRUE(ControlaEmbargoProveedor("20-12345678-9", Vb::FechaOle(QDate(2026, 3, 5))));
    EXPECT_TRUE(ui().cajas.empty());
}

// A roll whose lines end in LF alone holds records of 153 bytes, not 154.
TEST_F(Padrones, EmbargoRollWithLfLineEnds)
{
    QByteArray rollo;
    // The replacement takes one byte from each record, so offsets worked out in steps of 154 would
    // drift further with each record.
    for (int i = 0; i < 7; ++i) rollo += RegistroEmbargo(QByteArray::number(20000000000LL + i * 11), 100 + i).replace("\r\n", "\n");
    const QString ruta = Archivo("lf.txt", rollo);
    for (int i = 0; i < 7; ++i) {
        double importe = 0;
        int lecturas = 0;
        EXPECT_TRUE(BuscaEnPadronEmbargo(ruta, QString::number(20000000000LL + i * 11), importe, lecturas)) << i;
        EXPECT_EQ(importe, (100 + i) / 100.0) << i;
        EXPECT_LE(lecturas, 4) << i;   // still by halving
    }
    double importe = 0;
    int lecturas = 0;
    EXPECT_FALSE(BuscaEnPadronEmbargo(ruta, "20000000001", importe, lecturas));
}

namespace {

// A roll of 1,000 sorted records whose lines are not all of one length.
struct RolloIrregular {
    const char* caso;
    // Receives the complete record, CR LF included. A case that wants another line end must first
    // cut it to 152 characters.
    std::function<QByteArray(int i, const QByteArray& registro)> linea;   // record i (from 1) as written
    QByteArray antes = {};     // lines before the first record
    QByteArray despues = {};   // bytes after the last one
};

QByteArray Identico(int, const QByteArray& r) { return r; }

// GoogleTest finds this by argument lookup and prints the case name on failure; without it the
// structure would be shown as raw bytes.
void PrintTo(const RolloIrregular& r, std::ostream* os) { *os << r.caso; }

class EmbargoIrregular : public Padrones, public ::testing::WithParamInterface<RolloIrregular> {};

// Numbering starts at 1, so record 1 is 20000000007 and record 1000 is 20000007000, always in
// rising order.
QByteArray CuitEmbargo(int i) { return QByteArray::number(20000000000LL + qint64(i) * 7); }

} // namespace

TEST_P(EmbargoIrregular, CadaProveedorSeHallaPorLosFinesDeLinea)
{
    QByteArray rollo = GetParam().antes;
    // Each amount is 1000 + i cents, different for each record, so landing on a neighbour shows up
    // as a wrong amount.
    for (int i = 1; i <= 1000; ++i) rollo += GetParam().linea(i, RegistroEmbargo(CuitEmbargo(i), 1000 + i));
    rollo += GetParam().despues;
    const QString ruta = Archivo("irregular.txt", rollo);
    // Both ends, some points between, and the records around 500 and 501, where several cases put
    // their irregular line.
    for (int i : {1, 2, 250, 500, 501, 502, 777, 999, 1000}) {
        double importe = 0;
        int lecturas = 0;
        EXPECT_TRUE(BuscaEnPadronEmbargo(ruta, QString::fromLatin1(CuitEmbargo(i)), importe, lecturas)) << i;
        EXPECT_EQ(importe, (1000 + i) / 100.0) << i;
        // Halving 1,000 records takes about ten steps, and the rest allows for finding line ends
        // and passing blank lines. Reading line by line would need some 500 reads for record 500.
        EXPECT_LE(lecturas, 24) << i;   // by halving, not line by line
    }
    // The third number falls between record 500, 20000003500, and record 501, 20000003507, right
    // where several cases have their odd line. The others lie before, just ahead of the first
    // record, and after the last.
    for (const char* ausente : {"10000000000", "20000000001", "20000003501", "99999999999"}) {
        double importe = 0;
        int lecturas = 0;
        EXPECT_FALSE(BuscaEnPadronEmbargo(ruta, QString::fromLatin1(ausente), importe, lecturas)) << ausente;
    }
    // an embargoed supplier past the irregular line still gets its box
    QDir().mkpath(Carpeta() + "empresa");
    ConstantesInicio::CarpetaEmpresa = Carpeta() + "empresa/";
    ConstantesInicio::CarpetaInstalacion.clear();
    Soporte::EscribirBytes(Carpeta() + "empresa/Padron_202602AA.txt", rollo);
    ui().respuestas = {Interfaz::vbNo};
    EXPECT_FALSE(ControlaEmbargoProveedor(QString::fromLatin1(CuitEmbargo(800)), Vb::FechaOle(QDate(2026, 3, 10))));
    ASSERT_EQ(ui().cajas.size(), 1u);
    // Record 800 holds 1800 cents. The blank before 18.00 keeps a longer amount such as 118.00
    // from matching.
    EXPECT_TRUE(ui().Ultima().texto.contains(QStringLiteral(" 18.00\r\n"))) << ui().Ultima().texto.toStdString();
}

// Each case breaks the rule that record n starts at n times a fixed length. A single empty line
// after record 500 moves all later ones by two bytes, so the search has to find its place from
// line ends. In the case with other lengths, multiples of 7 grow by five characters and the
// remaining multiples of 11 lose twelve, but the CUIT and amount stay whole. Others put blanks, an
// empty line or an end-of-file mark before the first record or after the last.
INSTANTIATE_TEST_SUITE_P(
    Padrones, EmbargoIrregular,
    ::testing::Values(
        RolloIrregular{"CrLfConLineaVaciaTrasElRegistro500",
                       [](int i, const QByteArray& r) { return i == 500 ? r + "\r\n" : r; }},
        RolloIrregular{"LfConLineaVacia",
                       [](int i, const QByteArray& r) {
                           // The records here are 153 bytes long, so the extra LF after number 500
                           // shifts the rest by a single byte.
                           QByteArray l = r.left(152) + "\n";
                           return i == 500 ? l + "\n" : l;
                       }},
        RolloIrregular{"FinesMezclados", [](int i, const QByteArray& r) { return i % 3 == 0 ? r.left(152) + "\n" : r; }},
        RolloIrregular{"RegistrosDeOtroLargo",
                       [](int i, const QByteArray& r) { return i % 7 == 0 ? r.left(152) + "EXTRA\r\n" : i % 11 == 0 ? r.left(140) + "\r\n" : r; }},
        RolloIrregular{"VariasLineasEnBlanco",
                       [](int i, const QByteArray& r) { return i % 100 == 0 ? r + "\r\n   \r\n\r\n" : r; }},
        // a line of blanks as long as a CUIT or as a whole record holds no
        // record; after record 501 it is where the first probe lands
        RolloIrregular{"LineaDe20Blancos",
                       [](int i, const QByteArray& r) { return i == 501 ? r + QByteArray(20, ' ') + "\r\n" : r; }},
        RolloIrregular{"LineaDe152Blancos",
                       [](int i, const QByteArray& r) { return i == 501 ? r + QByteArray(152, ' ') + "\r\n" : r; }},
        RolloIrregular{"PrimeraLineaVacia", Identico, "\r\n"},
        RolloIrregular{"PrimeraLineaDeBlancos", Identico, QByteArray(152, ' ') + "\r\n"},
        RolloIrregular{"UltimaLineaDeBlancos", Identico, {}, QByteArray(152, ' ') + "\r\n"},
        RolloIrregular{"UltimaLineaSinFin", Identico, {}, "      "},
        RolloIrregular{"MarcaDeFinDeArchivo", Identico, {}, "\x1a"},
        RolloIrregular{"FinesCrSolos", [](int, const QByteArray& r) { return r.left(152) + "\r"; }},
        RolloIrregular{"CrSolosBlancosYMarca",
                       [](int i, const QByteArray& r) { return r.left(152) + (i % 300 == 0 ? "\r    \r" : "\r"); },
                       "\r", "\x1a"}),
    [](const auto& i) { return std::string(i.param.caso); });
