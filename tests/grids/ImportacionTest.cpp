// Imports: an .xls and an .xlsx sheet and text files (with and without a
// Schema.ini section) as disconnected recordsets.
#include "BaseGrilla.h"

#include "data/clsConexion.h"
#include "data/Globales.h"
#include "grids/ClsExcelFile.h"
#include "grids/ComandosGrilla.h"
#include "grids/RutinasBaseDatosImportacion.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <xlsxwriter.h>

using namespace RutinasBaseDatos;

namespace {

class Importacion : public PruebaGrilla::ConUi {
protected:
    void Texto(const QString& nombre, const QByteArray& bytes) { Soporte::EscribirBytes(Carpeta() + nombre, bytes); }
};

} // namespace

TEST_F(Importacion, HojaXls)
{
    const QString ruta = Carpeta() + QStringLiteral("datos.xls");
    ClsExcelFile x;
    ASSERT_EQ(x.CreateFile(ruta), 0);
    x.SetFont(QStringLiteral("Arial"), 8, 0);
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 1, QStringLiteral("CODIGO"));
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 2, QStringLiteral("IMPORTE"));
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 1, 3, QStringLiteral("MIXTA"));
    for (int f = 2; f <= 4; ++f) {
        x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, f, 1, QStringLiteral("A%1").arg(f));
        x.WriteValue(ClsExcelFile::xlsNumber, 0, 1, 0, f, 2, f * 1.5, 0);
    }
    x.WriteValue(ClsExcelFile::xlsNumber, 0, 1, 0, 2, 3, 12, 0);
    x.WriteValue(ClsExcelFile::xlsText, 0, 1, 0, 3, 3, QStringLiteral("texto"));
    ASSERT_EQ(x.CloseFile(), 0);
    RecordsetGrilla rs;
    QString hoja;
    ASSERT_TRUE(AbrirHojaExcel(rs, ruta, hoja, QString())) << (ui().cajas.empty() ? std::string() : ui().Ultima().texto.toStdString());
    EXPECT_TRUE(hoja.endsWith(QLatin1Char('$')));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.FieldNames(), (QStringList{"CODIGO", "IMPORTE", "MIXTA"}));
    EXPECT_EQ(rs.Campo(1).Type, TipoCampo::Doble);
    EXPECT_EQ(rs.Campo(2).Type, TipoCampo::Texto);   // a mixed column is read as text
    rs.MoveFirst();
    EXPECT_EQ(ValorColumnaPlanilla(rs, QStringLiteral("A")), QStringLiteral("A2"));
    EXPECT_EQ(ValorColumnaPlanilla(rs, QStringLiteral("AB")), QStringLiteral("A2"));
    EXPECT_EQ(ValorColumnaPlanilla(rs, QStringLiteral("B")), QStringLiteral("3"));
    EXPECT_EQ(ValorColumnaPlanilla(rs, QStringLiteral("C")), QStringLiteral("12"));
    EXPECT_EQ(ValorColumnaPlanilla(rs, QStringLiteral("D")), QString());
    EXPECT_EQ(NombreColumnaPlanilla(rs, QStringLiteral("B")), QStringLiteral("IMPORTE"));

    // the same sheet saved by a spreadsheet program as a BIFF8 workbook reads the same
    QProcess lo;
    lo.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + Carpeta() + QStringLiteral("perfil"),
                                         QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), Carpeta() + QStringLiteral("b8"), ruta});
    if (!lo.waitForStarted(10000)) GTEST_SKIP() << "LibreOffice not installed";
    ASSERT_TRUE(lo.waitForFinished(180000));
    RecordsetGrilla r8;
    QString hoja8;
    ASSERT_TRUE(AbrirHojaExcel(r8, Carpeta() + QStringLiteral("b8/datos.xls"), hoja8, QString()));
    EXPECT_EQ(r8.FieldNames(), rs.FieldNames());
    EXPECT_EQ(r8.RecordCount(), 3);
    r8.MoveFirst();
    EXPECT_EQ(ValorColumnaPlanilla(r8, QStringLiteral("B")), QStringLiteral("3"));
    EXPECT_EQ(r8.Campo(2).Type, TipoCampo::Texto);
}

TEST_F(Importacion, LibroXlsxConVariasHojas)
{
    const QString ruta = Carpeta() + QStringLiteral("libro.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(ruta).constData());
    lxw_worksheet* vacia = workbook_add_worksheet(wb, "Vacia");
    lxw_worksheet* datos = workbook_add_worksheet(wb, "Hoja 1");
    workbook_add_worksheet(wb, "Otra");
    (void)vacia;
    lxw_format* fecha = workbook_add_format(wb);
    format_set_num_format(fecha, "dd/mm/yyyy");
    worksheet_write_string(datos, 0, 0, "Nombre", nullptr);
    worksheet_write_string(datos, 0, 1, "Alta", nullptr);
    worksheet_write_string(datos, 1, 0, "Ñandú", nullptr);
    lxw_datetime d{2024, 3, 15, 0, 0, 0};
    worksheet_write_datetime(datos, 1, 1, &d, fecha);
    worksheet_write_string(datos, 2, 0, "Otro", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    ConexionPlanilla con;
    ASSERT_TRUE(ConexionExcel(con, ruta));
    EXPECT_EQ(con.proveedor, QStringLiteral("Microsoft.ACE.OLEDB.12.0"));
    EXPECT_EQ(TablasPlanilla(con), (QStringList{"Vacia$", "'Hoja 1$'", "Otra$"}));
    // one usable sheet: chosen without asking
    EXPECT_EQ(SeleccionaHojaExcel(con, QString()), QStringLiteral("Hoja 1$"));
    RecordsetGrilla rs;
    QString hoja;
    ASSERT_TRUE(AbrirHojaExcel(rs, ruta, hoja, QString()));
    EXPECT_EQ(hoja, QStringLiteral("Hoja 1$"));
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("Ñandú"));
    EXPECT_EQ(ValorColumnaPlanilla(rs, QStringLiteral("B")), QStringLiteral("15/03/2024"));
    // a range of the sheet
    QString conRango = QStringLiteral("Hoja 1$");
    ASSERT_TRUE(AbrirHojaExcel(rs, ruta, conRango, QStringLiteral("A1:A2")));
    EXPECT_EQ(rs.FieldCount(), 1);
    EXPECT_EQ(rs.RecordCount(), 1);
    // two usable sheets: the person chooses; cancel gives up
    EXPECT_FALSE(ConexionExcel(con, Carpeta() + QStringLiteral("no.xls")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Conexión de Excel"));
}

TEST_F(Importacion, EligeLaHojaCuandoHayVarias)
{
    const QString ruta = Carpeta() + QStringLiteral("dos.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(ruta).constData());
    for (const char* n : {"Uno", "Dos"}) {
        lxw_worksheet* s = workbook_add_worksheet(wb, n);
        worksheet_write_string(s, 0, 0, "A", nullptr);
        worksheet_write_string(s, 1, 0, n, nullptr);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    RutinasGrilla::EnlazaGanchos();
    RutinasGrilla::AlMostrarDialogo = [](QDialog& d) {
        for (auto* b : d.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Cancelar")) b->click();
    };
    RecordsetGrilla rs;
    QString hoja;
    EXPECT_FALSE(AbrirHojaExcel(rs, ruta, hoja, QString()));
    EXPECT_EQ(hoja, QStringLiteral("Cancelo"));
    RutinasGrilla::AlMostrarDialogo = [](QDialog& d) {
        auto* b = d.findChildren<QPushButton*>().value(0);   // "&Aceptar"
        auto* c = d.findChild<QComboBox*>();
        c->setCurrentIndex(1);
        b->click();
    };
    hoja.clear();
    ASSERT_TRUE(AbrirHojaExcel(rs, ruta, hoja, QString()));
    EXPECT_EQ(hoja, QStringLiteral("Dos$"));
    EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("Dos"));
}

TEST_F(Importacion, TextoConSchemaIni)
{
    Texto(QStringLiteral("padron.txt"), QByteArray("20111111112;D;S;N;1,50;01\r\n30222222223;C;N;S;3,00;02\r\n"));
    Texto(QStringLiteral("Schema.ini"), QByteArray("[otro.txt]\r\nColNameHeader=True\r\n[padron.txt]\r\nColNameHeader=False\r\n"
                                                   "MaxScanRows=10\r\nFormat=Delimited(;)\r\nCharacterSet=ANSI\r\n"
                                                   "Col1=CUIT Text Width 11\r\nCol2=TipoContribuyente Text Width 1\r\n"
                                                   "Col3=MarcaIncorporacion Text Width 1\r\nCol4=MarcaCambioAlicuota Text Width 1\r\n"
                                                   "Col5=Alicuota Text Width 4\r\nCol6=Grupo Text Width 2\r\n"));
    RecordsetGrilla rs;
    ASSERT_TRUE(AbrirArchivoTexto(rs, Carpeta(), QString(), QStringLiteral("padron.txt"), 0));
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.FieldNames().value(0), QStringLiteral("CUIT"));
    EXPECT_EQ(rs.Campo(4).DefinedSize, 4);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field(QStringLiteral("Alicuota")).toString(), QStringLiteral("1,50"));
    ASSERT_TRUE(rs.Find(QStringLiteral("CUIT = '30222222223'"), 0, 1));
    EXPECT_EQ(rs.Field(QStringLiteral("Grupo")).toString(), QStringLiteral("02"));
    // a fixed-width section
    Texto(QStringLiteral("fijo.txt"), QByteArray("AB123\r\nCD456\r\n"));
    QFile s(Carpeta() + QStringLiteral("Schema.ini"));
    ASSERT_TRUE(s.open(QIODevice::Append));
    s.write("[fijo.txt]\r\nColNameHeader=False\r\nFormat=FixedLength\r\nCol1=Letras Text Width 2\r\nCol2=Numero Long Width 3\r\n");
    s.close();
    ASSERT_TRUE(AbrirArchivoTexto(rs, Carpeta(), QString(), QStringLiteral("fijo.txt"), -1));
    rs.MoveLast();
    EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("CD"));
    EXPECT_EQ(rs.Field(1).toInt(), 456);
}

TEST_F(Importacion, CsvConEncabezado)
{
    Texto(QStringLiteral("lista.csv"), QByteArray("CODIGO,NOMBRE,PRECIO\r\n001,\"uno, dos\",10.5\r\n002,\"dos\r\nlineas\",7\r\nABC,x,\r\n"));
    RecordsetGrilla rs;
    ASSERT_TRUE(AbrirArchivoTexto(rs, Carpeta(), QString(), QStringLiteral("lista.csv"), -1));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.Campo(0).Type, TipoCampo::Texto);   // 001 and ABC: mixed, read as text
    EXPECT_EQ(rs.Campo(2).Type, TipoCampo::Doble);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("uno, dos"));
    rs.MoveNext();
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("dos\r\nlineas"));
    // an empty file, a name that is a path
    Texto(QStringLiteral("vacio.csv"), QByteArray());
    EXPECT_FALSE(AbrirArchivoTexto(rs, Carpeta(), QString(), QStringLiteral("vacio.csv"), -1));
    EXPECT_TRUE(ui().Ultima().texto.endsWith(QStringLiteral("Esta vació o no contiene registros !!!")));
    EXPECT_FALSE(AbrirArchivoTexto(rs, Carpeta(), QString(), QStringLiteral("../lista.csv"), -1));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abrir Archivo de Texto"));
}

TEST_F(Importacion, CopiaYControlDeCampos)
{
    RecordsetGrilla origen = RecordsetGrilla::EnMemoria({{QStringLiteral("CODIGO"), 200, 0, {}}, {QStringLiteral("EXTRA"), 200, 0, {}}});
    origen.AgregarFila({QStringLiteral("A"), QStringLiteral("x")});
    origen.AgregarFila({QStringLiteral("B"), QStringLiteral("y")});
    RecordsetGrilla destino = RecordsetGrilla::EnMemoria({{QStringLiteral("codigo"), 200, 0, {}}});
    CopiaCampos(destino, origen, 0);
    EXPECT_EQ(destino.RecordCount(), 2);
    destino.MoveLast();
    EXPECT_EQ(destino.Field(0).toString(), QStringLiteral("B"));
    EXPECT_EQ(origen.AbsolutePosition(), 1);
    // the table name reaches SQL unquoted: only identifiers pass
    clsConexion a, b;
    EXPECT_FALSE(ControlaCampos(a, b, QStringLiteral("TABLAS; DROP TABLE TABLAS")));
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Control de Campos"));
}
