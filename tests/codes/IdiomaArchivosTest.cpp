// Language captions captured from and loaded onto a form, line ends of
// text files and the compaction of the work tables.
#include "BaseCodigos.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesIdioma.h"
#include "data/RutinasGeneralesUtilidades.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace CI = ConstantesInicio;
namespace Id = RutinasGenerales::Idiomas;

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// and an empty one fail a comparison differently.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void Escribir(const QString& ruta, const QByteArray& datos)
{
    // Opened without the Text flag, so the bytes go out unchanged and Windows adds no CR of its
    // own; the line-end tests depend on that. The file is closed when f goes out of scope, before
    // the caller hands the path on.
    QFile f(ruta);
    // A fatal assertion leaves this helper only; the calling test goes on with whatever the file
    // held before.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// A form with the kinds of control that the capture treats differently. The controls are children
// of the dialog and are deleted with it, while a view does not own its model, so modelo is kept as
// a member that lasts as long as the form.
struct Formulario : QDialog {
    QLabel* nombre = new QLabel(QStringLiteral("Nombre"), this);
    QLabel* arreglo = new QLabel(QStringLiteral("Tercero"), this);
    QLineEdit* texto = new QLineEdit(this);
    QComboBox* conTag = new QComboBox(this);
    QComboBox* sinTag = new QComboBox(this);
    QPushButton* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    QTabWidget* solapas = new QTabWidget(this);
    QTableView* grilla = new QTableView(this);
    QStandardItemModel modelo{0, 2};
    Formulario()
    {
        setObjectName("FRMPrueba");
        setWindowTitle("Prueba");
        nombre->setObjectName("LBLNombre");
        arreglo->setObjectName("LBLDato");
        // The index is stored with three digits, so 3 becomes 003 in INDICE.
        arreglo->setProperty("Index", 3);
        texto->setObjectName("TXTNombre");
        texto->setToolTip("Escriba el nombre");
        conTag->setObjectName("CMBTipo");
        conTag->setProperty("Tag", "X");
        // ColDelim and ValueCol say how an item is split: B;Baja gives the value B, stored in
        // ELEMENTO, and the text Baja, stored in TEXTO.
        conTag->setProperty("ColDelim", ";");
        conTag->setProperty("ValueCol", 0);
        conTag->addItems({"A;Alta", "B;Baja"});
        // A position other than the first, so that the load check can notice a selection lost
        // while the items are rewritten.
        conTag->setCurrentIndex(1);
        sinTag->setObjectName("CMBOtro");
        sinTag->addItems({"1;Uno"});
        aceptar->setObjectName("CMDAceptar");
        solapas->setObjectName("TABDatos");
        solapas->addTab(new QWidget, "General");
        modelo.setHorizontalHeaderLabels({"Codigo", "Descripcion"});
        grilla->setObjectName("GRDItems");
        grilla->setModel(&modelo);
    }
};

} // namespace

class Idioma : public BaseCodigos {
protected:
    void SetUp() override
    {
        BaseCodigos::SetUp();
        CI::TablaIdioma = QStringLiteral("IDIOMAG");
        // The language is a global and must be set before a capture, because a blank one makes
        // GrabaIdioma write nothing. TearDown clears it again so that it does not reach the next
        // test.
        RutinasGenerales::IdiomaActual = QStringLiteral("EN");
    }
    void TearDown() override
    {
        RutinasGenerales::IdiomaActual.clear();
        BaseCodigos::TearDown();
    }
    // Gives the stored rows as texts joined by bars, in the order of ID; an empty field shows as
    // two bars side by side. The argument is pasted behind the FORMULARIO condition, so it has to
    // start with " AND". A recordset that fails to open gives an empty list, the same as no rows.
    QStringList Filas(const QString& donde = QString())
    {
        Recordset rs;
        QStringList r;
        if (RutinasBaseDatos::AbrirRecordset(rs, "SELECT * FROM IDIOMAG WHERE FORMULARIO='FRMPrueba'" + donde + " ORDER BY ID",
                                             CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion))
            for (; !rs.Eof(); rs.MoveNext())
                r << QStringList({rs.Texto("CLASE"), rs.Texto("OBJETO"), rs.Texto("INDICE"), rs.Texto("ELEMENTO"),
                                  rs.Texto("PROPIEDAD"), rs.Texto("TEXTO")})
                         .join('|');
        rs.Close();
        return r;
    }
};

EN_AMBOS_MOTORES(Idioma, CaptureThenLoad)
{
    Formulario f;
    Id::GrabaIdioma(&f);
    const QStringList filas = Filas();
    // The row of the window holds the caption itself in OBJETO, not the object name FRMPrueba.
    // This first row also fixes that the window is captured before its controls.
    EXPECT_EQ(filas.first(), "|Prueba|||MeCaption|Prueba");
    EXPECT_TRUE(filas.contains("|LBLNombre|||Caption|Nombre"));
    EXPECT_TRUE(filas.contains("|LBLDato|003||Caption|Tercero"));
    EXPECT_TRUE(filas.contains("|TXTNombre|||ToolTipText|Escriba el nombre"));
    EXPECT_TRUE(filas.contains("CSComboBox|CMBTipo||B|List|Baja"));
    EXPECT_TRUE(filas.contains("SSTab|TABDatos||000|TabCaption|General"));
    EXPECT_TRUE(filas.contains("|GRDItems||001|GridCaption|Descripcion"));
    EXPECT_TRUE(Filas(" AND OBJETO='CMBOtro'").isEmpty());   // no Tag: no list rows

    // translated texts go back onto the form; a caption changed at run time stays
    for (const char* sql : {"UPDATE IDIOMAG SET TEXTO='Name' WHERE OBJETO='LBLNombre'",
                            "UPDATE IDIOMAG SET TEXTO='Third' WHERE OBJETO='LBLDato'",
                            "UPDATE IDIOMAG SET TEXTO='Low' WHERE OBJETO='CMBTipo' AND ELEMENTO='B'",
                            "UPDATE IDIOMAG SET TEXTO='Test' WHERE PROPIEDAD='MeCaption'",
                            "UPDATE IDIOMAG SET TEXTO='Items' WHERE PROPIEDAD='TabCaption'",
                            "UPDATE IDIOMAG SET TEXTO='Description' WHERE PROPIEDAD='GridCaption' AND ELEMENTO='001'"})
        ASSERT_TRUE(CI::ConexionGestion->Execute(sql));
    // The title of g differs from the captured one, so the translation Test must not replace it,
    // whereas h below still has the captured title and receives it.
    Formulario g;
    g.setWindowTitle("Prueba cambiada");
    Id::CargaIdioma(&g);
    EXPECT_EQ(g.windowTitle(), "Prueba cambiada");
    EXPECT_EQ(g.nombre->text(), "Name");
    EXPECT_EQ(g.arreglo->text(), "Third");
    // Only the text part is translated; the value B in front of the delimiter must survive, since
    // it is what identifies the item.
    EXPECT_EQ(g.conTag->itemText(1), "B;Low");
    EXPECT_EQ(g.conTag->currentIndex(), 1);
    EXPECT_EQ(g.solapas->tabText(0), "Items");
    EXPECT_EQ(g.modelo.headerData(1, Qt::Horizontal).toString(), "Description");
    Formulario h;
    Id::CargaIdioma(&h);
    EXPECT_EQ(h.windowTitle(), "Test");

    // a second capture replaces the rows
    f.nombre->setText("Apellido");
    Id::GrabaIdioma(&f);
    EXPECT_EQ(Filas(" AND OBJETO='LBLNombre'"), QStringList({"|LBLNombre|||Caption|Apellido"}));
    // The same count as after the first capture shows that no row of the first one was left beside
    // the new ones.
    EXPECT_EQ(Filas().size(), filas.size());

    // with no language nothing is written or loaded
    RutinasGenerales::IdiomaActual = " ";
    // The table is emptied first, so a row found afterwards could only come from the capture that
    // follows. The language is a single blank here, which counts as none.
    ASSERT_TRUE(CI::ConexionGestion->Execute("DELETE FROM IDIOMAG"));
    Id::GrabaIdioma(&f);
    EXPECT_TRUE(Filas().isEmpty());
    EXPECT_TRUE(ui().cajas.empty());
}

class Archivos : public Soporte::PruebaConUi {};

TEST_F(Archivos, LineEndsByteForByte)
{
    const QString a = Carpeta() + "a.txt", b = Carpeta() + "b.txt";
    Escribir(a, "uno\ndos\n");
    // With a target given, the result goes there and the source keeps its bytes.
    RutinasGenerales::ConvierteFinLineaCRLF(a, b);
    EXPECT_EQ(Leer(b), "uno\r\ndos\r\n");
    EXPECT_EQ(Leer(a), "uno\ndos\n");
    // An empty target converts the file in place and leaves the former contents beside it under
    // the added extension .bac.
    RutinasGenerales::ConvierteFinLineaLF(b, "");
    EXPECT_EQ(Leer(b), "uno\ndos\n");
    EXPECT_EQ(Leer(b + ".bac"), "uno\r\ndos\r\n");
    // a mixed file holding a CR LF is left as it is
    Escribir(a, "uno\r\ndos\ntres");
    RutinasGenerales::ConvierteFinLineaCRLF(a, "");
    EXPECT_EQ(Leer(a), "uno\r\ndos\ntres");
    // to LF: only one CR LF, at the very start, changes nothing
    Escribir(a, "\r\nuno\ndos");
    RutinasGenerales::ConvierteFinLineaLF(a, "");
    EXPECT_EQ(Leer(a), "\r\nuno\ndos");

    RutinasGenerales::CopiaRespaldoFechada(a);
    // The blank in the pattern keeps a.txt itself out of the result, so just the dated copy is
    // counted.
    const QStringList copias = QDir(Carpeta()).entryList({"a *.txt"});
    ASSERT_EQ(copias.size(), 1);
    // The time of the copy is not known here, so only the length is compared: 21 characters, with
    // eight for the date and six for the time.
    EXPECT_EQ(copias.first().size(), QString("a yyyymmdd hhnnss.txt").size());
}

TEST_F(Archivos, WorkTableCompaction)
{
    using namespace RutinasQuimel;
    // Entries count from 1 and slot 0 is not used. With a count of 4 and keys in slots 1 and 4,
    // compaction moves the whole K4 entry to slot 2, lowers the count to 2 and clears the slot it
    // came from.
    TablaTrabajo.assign(8, EntradaTrabajo{});
    TablaTrabajo[1].Clave = "K1";
    TablaTrabajo[4].Clave = "K4";
    TablaTrabajo[4].Importe = 40;
    TablaTrabajo[4].Texto = "cuatro";
    CantidadTablaTrabajo = 4;
    CompactaTabla();
    EXPECT_EQ(CantidadTablaTrabajo, 2);
    EXPECT_EQ(TablaTrabajo[1].Clave, "K1");
    EXPECT_EQ(TablaTrabajo[2].Clave, "K4");
    EXPECT_EQ(TablaTrabajo[2].Importe, 40);
    EXPECT_EQ(TablaTrabajo[2].Texto, "cuatro");
    EXPECT_TRUE(TablaTrabajo[3].Clave.trimmed().isEmpty());
    EXPECT_TRUE(TablaTrabajo[4].Clave.isEmpty());
    EXPECT_EQ(TablaTrabajo[4].Importe, 0);

    TablaTrabajoSecundaria.assign(5, EntradaTrabajo{});
    // A key made of blanks counts as empty, so the three entries in use shrink to none.
    TablaTrabajoSecundaria[2].Clave = "  ";
    CantidadTablaTrabajoSecundaria = 3;
    CompactaTablaSecundaria();
    EXPECT_EQ(CantidadTablaTrabajoSecundaria, 0);

    TablaTrabajo.assign(6, EntradaTrabajo{});
    // The last key sits exactly at the count, which checks that the upper bound is included. Keys
    // 2, 3 and 5 move to slots 1, 2 and 3 and keep their order.
    for (int i : {2, 3, 5}) TablaTrabajo[size_t(i)].Clave = QString::number(i);
    CantidadTablaTrabajo = 5;
    CompactaTabla();
    EXPECT_EQ(CantidadTablaTrabajo, 3);
    EXPECT_EQ(TablaTrabajo[1].Clave + TablaTrabajo[2].Clave + TablaTrabajo[3].Clave, "235");
}
