// The batch archive: one file, deflated, read back by unzip.
#include "HerramientasSifen.h"

#include "platform/ArchivoZip.h"
#include "support/Soporte.h"

#include <QFileInfo>

using namespace HerramientasSifen;

// Packs one text into a zip through ArchivoZip::ComprimirUno and reads it back with the external
// unzip program, so a reader other than the writer judges the archive. The fixture adds nothing to
// PruebaConUi.
class LoteZip : public Soporte::PruebaConUi {};

TEST_F(LoteZip, OneFileReadBackWhole)
{
    if (!Instalado("unzip")) GTEST_SKIP() << "unzip is not installed";
    QString lote = QStringLiteral("<rLoteDE xmlns=\"http://ekuatia.set.gov.py/sifen/xsd\">");
    // Near-identical elements make about 190 KB of text that deflates well, which the one-tenth
    // size check below depends on. The accented letters take two bytes each in UTF-8, so a size
    // counted in characters would cut the content short.
    for (int i = 0; i < 3000; ++i) lote += QStringLiteral("<rDE><dVerFor>150</dVerFor><dNomRec>Ñandú %1</dNomRec></rDE>").arg(i);
    lote += QStringLiteral("</rLoteDE>");
    const QByteArray contenido = lote.toUtf8();
    const QString ruta = Carpeta() + QStringLiteral("lote.zip");
    QString error;
    ASSERT_TRUE(ArchivoZip::ComprimirUno(ruta, QStringLiteral("lote.xml"), contenido, &error)) << error.toStdString();
    // deflated at the highest level: far smaller than the text
    EXPECT_LT(QFileInfo(ruta).size(), contenido.size() / 10);
    Salida s = Correr(QStringLiteral("unzip"), {QStringLiteral("-t"), ruta});
    EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("lote.xml"))) << s.texto.toStdString();
    // Run through QProcess directly because the comparison is of raw bytes, whereas Correr hands
    // its output back as text.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), ruta, QStringLiteral("lote.xml")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput(), contenido);
    // written again: the new content only
    ASSERT_TRUE(ArchivoZip::ComprimirUno(ruta, QStringLiteral("otro.xml"), QByteArray("<a/>"), &error));
    s = Correr(QStringLiteral("unzip"), {QStringLiteral("-l"), ruta});
    EXPECT_FALSE(s.texto.contains(QStringLiteral("lote.xml"))) << s.texto.toStdString();
}

TEST_F(LoteZip, AnArchiveThatCannotBeWrittenIsAFailure)
{
    // The parent folders do not exist, so the file cannot be created.
    const QString ruta = Carpeta() + QStringLiteral("no/existe/lote.zip");
    QString error;
    EXPECT_FALSE(ArchivoZip::ComprimirUno(ruta, QStringLiteral("lote.xml"), QByteArray("<a/>"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ruta));
}
