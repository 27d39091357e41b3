// Voucher layouts: loading, building the lines of a section, the barcode
// font, the serial-number check, and the printing aids.
#include "BaseImpresion.h"

#include "printing/RutinasZebrioImpresion.h"

#include <QComboBox>
#include <QListWidget>

using namespace RutinasZebrio;

namespace {
// A layout row: line id, column, type, field, width, decimals, option, text.
QString Entrada(QChar linea, int columna, const QString& codigo, QChar opcion, const QString& texto)
{
    return QString(linea) + QStringLiteral("%1").arg(columna, 3, 10, QLatin1Char('0')) + codigo.leftJustified(6, QLatin1Char(' '))
        + opcion + texto;
}
} // namespace

EN_AMBOS_MOTORES(BaseImpresion, FormatoCargaYArmaLineas)
{
    Types::ParametrosEmpresa.DecimalesImporte = 2;
    Types::ParametrosEmpresa.CodigoInstalacion = QStringLiteral("    ");
    // General row of the format: a path at column 2, options at 89 and 90, and numbers from 91.
    // The X at column 90 is there to be read back as N.
    Fila(QStringLiteral("SI6411B000"), Texto({{2, QStringLiteral("logos\\fondo.bmp")}, {89, QStringLiteral("S")},
                                              {90, QStringLiteral("X")}, {91, QStringLiteral("   12")}, {96, QStringLiteral("  3,5")}}));
    Fila(QStringLiteral("SI6411B020"), Texto({{2, QStringLiteral("   150")}, {9, QStringLiteral("  2000")}}));
    // Header: line 1 numbers and label, line 2 alignments, line 3 literals and controls.
    Fila(QStringLiteral("SI6411C001"), Entrada(QLatin1Char('1'), 40, QStringLiteral("N0114I"), QLatin1Char(' '), QStringLiteral("Total")));
    Fila(QStringLiteral("SI6411C002"), Entrada(QLatin1Char('1'), 60, QStringLiteral("N0214I"), QLatin1Char('N'), QString()));
    Fila(QStringLiteral("SI6411C003"), Entrada(QLatin1Char('1'), 80, QStringLiteral("N0314I"), QLatin1Char(' '), QStringLiteral("Cero")));
    // The same field is placed twice, with options D and C, to compare two alignments of one
    // value.
    Fila(QStringLiteral("SI6411C004"), Entrada(QLatin1Char('2'), 10, QStringLiteral("A0106"), QLatin1Char('D'), QString()));
    Fila(QStringLiteral("SI6411C005"), Entrada(QLatin1Char('2'), 20, QStringLiteral("A0106"), QLatin1Char('C'), QString()));
    Fila(QStringLiteral("SI6411C006"), Entrada(QLatin1Char('2'), 30, QStringLiteral("A0206"), QLatin1Char(' '), QString()));
    // Field numbers above 99 use letters: AA reads the text at index 100. The width of 4 is
    // shorter than that text, so it has to be cut.
    Fila(QStringLiteral("SI6411C007"), Entrada(QLatin1Char('2'), 40, QStringLiteral("AA004"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6411C008"), Entrada(QLatin1Char('3'), 1, QStringLiteral("L  20"), QLatin1Char('S'), QStringLiteral("-")));
    // Column 0 marks control characters, written as groups of three digits. The blank group and
    // 300, which is too large, are there to be skipped.
    Fila(QStringLiteral("SI6411C009"), Entrada(QLatin1Char('3'), 0, QString(), QLatin1Char(' '), QStringLiteral("027069   300015")));
    // Column 999 fills the second set of controls, where the text is kept as written.
    Fila(QStringLiteral("SI6411C010"), Entrada(QLatin1Char('3'), 999, QString(), QLatin1Char(' '), QStringLiteral("BN")));
    Fila(QStringLiteral("SI6411C011"), Entrada(QLatin1Char('4'), 0, QString(), QLatin1Char(' '), QStringLiteral("Barcode 128 SIZE:12")));
    Fila(QStringLiteral("SI6411C012"), Entrada(QLatin1Char('4'), 5, QStringLiteral("A4844"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6411CZZZ"), Entrada(QLatin1Char('z'), 5, QStringLiteral("A0105"), QLatin1Char(' '), QString()));   // "z" is no line
    // Items: "L" is beyond the 20 item lines.
    Fila(QStringLiteral("SI6411I001"), Entrada(QLatin1Char('1'), 1, QStringLiteral("A0110"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6411I002"), Entrada(QLatin1Char('L'), 1, QStringLiteral("A0110"), QLatin1Char(' '), QString()));
    // Footer: one field for continued pages ("S" at 6? no: position 6 is part of the field number)
    Fila(QStringLiteral("SI6411P001"), Entrada(QLatin1Char('2'), 1, QStringLiteral("A0105"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6411P002"), Entrada(QLatin1Char('2'), 10, QStringLiteral("ASA05"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6411P003"), Entrada(QLatin1Char('2'), 0, QString(), QLatin1Char(' '), QStringLiteral("015")));

    FormatoComprobante f;
    LeeFormatoComprobante(QStringLiteral("SI6411"), f);
    EXPECT_EQ(f.LineasCabecera, 4);
    // Twelve of the thirteen header rows count; the one for line z is dropped, which also leaves
    // the number of lines at 4.
    EXPECT_EQ(f.CantidadCabecera(), 12);
    EXPECT_EQ(f.CantidadItems(), 1);
    EXPECT_EQ(f.LineasPie, 2);
    EXPECT_EQ(f.Anchos[1][0], 93);
    EXPECT_EQ(f.Anchos[2][0], 43);
    // The path in the row is relative, so loading puts the company folder in front of it and keeps
    // its backslash.
    EXPECT_EQ(f.Ruta, Carpeta() + QStringLiteral("logos\\fondo.bmp"));
    EXPECT_EQ(f.Opcion89, QStringLiteral("S"));
    EXPECT_EQ(f.Opcion90, QStringLiteral("N"));
    EXPECT_EQ(f.Numero1, 12);
    EXPECT_EQ(f.Posicion1, 150);
    EXPECT_EQ(f.Posicion2, 2000);
    EXPECT_EQ(RutinasImpresion::FuenteCodigoBarras, QStringLiteral("Barcode 128"));

    // Values are found by field number, so index 0 is a filler. Fields 1 and 2 hold the same
    // amount to compare the two number styles, and field 3 is zero.
    std::vector<double> numeros = {0, 1234567.891, 1234567.891, 0};
    // The vector has to reach past index 100, which field AA reads.
    std::vector<QString> textos(360);
    textos[1] = QStringLiteral("ABC");
    textos[2] = QStringLiteral(" xy");
    textos[100] = QStringLiteral("largo de mas");
    QString seccion = QStringLiteral("C");
    LineasFormato l;
    ArmaLineasFormato(f.CantidadCabecera(), seccion, f, l, numeros, {}, textos);
    const QString uno = l.Lineas[1];
    EXPECT_EQ(uno.size(), 93);
    // Columns count from 1 and string indexes from 0, so column 40 is index 39. The amount takes
    // 12 characters and is pushed right within its 14.
    EXPECT_EQ(uno.mid(39, 14), QStringLiteral("  1.234.567,89"));
    // The label fills the 15 positions just before the number, columns 25 to 39, starting from the
    // left.
    EXPECT_EQ(uno.mid(24, 15), QStringLiteral("Total          "));
    // Option N removes the thousands separators but keeps the decimal comma.
    EXPECT_EQ(uno.mid(59, 14), QStringLiteral("    1234567,89"));
    EXPECT_EQ(uno.mid(79, 14), QString(14, QLatin1Char(' ')));   // zero: blanks, and no label
    const QString dos = l.Lineas[2];
    EXPECT_EQ(dos.mid(12, 3), QStringLiteral("ABC"));   // right-aligned in 10..15
    // Three characters in six columns leave three spare: one goes to the left and two to the
    // right.
    EXPECT_EQ(dos.mid(20, 3), QStringLiteral("ABC"));   // centred in 20..25
    // The leading blank belongs to the value and is not trimmed.
    EXPECT_EQ(dos.mid(29, 3), QStringLiteral(" xy"));
    EXPECT_EQ(dos.mid(39, 4), QStringLiteral("larg"));
    // Option S repeats the text over the whole width, so a single dash becomes a rule of 20.
    EXPECT_EQ(l.Lineas[3], QString(20, QLatin1Char('-')));
    // From "027069   300015" come characters 27, 69 and 15; the blank group and 300 add nothing.
    EXPECT_EQ(l.Controles[1][3], QString(QChar(27)) + QChar(69) + QChar(15));
    EXPECT_EQ(l.Controles[2][3], QStringLiteral("BN"));
    EXPECT_TRUE(l.Lineas[5].isEmpty());

    // The continued-page footer places only fields with "S" at position 6.
    textos[1] = QStringLiteral("UNO");
    seccion = QStringLiteral("T");
    ArmaLineasFormato(f.CantidadPie(), seccion, f, l, numeros, {}, textos);
    // The section argument is changed by the call: T comes back as P. A caller that wants another
    // continued-page footer has to set T again.
    EXPECT_EQ(seccion, QStringLiteral("P"));
    EXPECT_EQ(l.Lineas[2].left(5), QStringLiteral("     "));
    // Control rows are still applied on a continued page, even where the text field of the same
    // line is held back.
    EXPECT_EQ(l.Controles[1][2], QString(QChar(15)));

    // The installation's PCL form macro.
    Types::ParametrosEmpresa.CodigoInstalacion = QStringLiteral("XEP ");
    // Another column 0 row, but under this installation code 001 turns into a chain of PCL escape
    // sequences and not into a single character.
    Fila(QStringLiteral("SI6412C001"), Entrada(QLatin1Char('1'), 0, QString(), QLatin1Char(' '), QStringLiteral("001")));
    LeeFormatoComprobante(QStringLiteral("SI6412"), f);
    seccion = QStringLiteral("C");
    ArmaLineasFormato(f.CantidadCabecera(), seccion, f, l, numeros, {}, textos);
    const QString esc(QChar(27));
    EXPECT_EQ(l.Controles[1][1], esc + QStringLiteral("&f12Y") + esc + QStringLiteral("&f2X") + esc
                                     + QStringLiteral("&l2E") + esc + QStringLiteral("&a1R") + esc + QStringLiteral("&a1C"));
    Types::ParametrosEmpresa.CodigoInstalacion = QStringLiteral("    ");
    // A format without rows loads empty.
    LeeFormatoComprobante(QStringLiteral("SI6419"), f);
    // f still held the previous format, so the zero count and the empty path show that loading
    // clears the structure first.
    EXPECT_EQ(f.CantidadCabecera(), 0);
    EXPECT_TRUE(f.Ruta.isEmpty());
    // The bar code font is a global that loading writes. If it were not emptied here, a format
    // without one would print with the font of the format loaded before.
    EXPECT_TRUE(RutinasImpresion::FuenteCodigoBarras.isEmpty());
}

EN_AMBOS_MOTORES(BaseImpresion, FormatoUsaNumerosDeSerie)
{
    Types::ParametrosEmpresa.UsaNumerosSerie = QStringLiteral("S");
    // Voucher code "A" of VP prints with format "5"; "B" of FC with format "6".
    Fila(QStringLiteral("SI141VPA"), Texto({{24, QStringLiteral("5")}}));
    Fila(QStringLiteral("SI141FCB"), Texto({{24, QStringLiteral("6")}, {51, QStringLiteral("7")}}));
    Fila(QStringLiteral("SI6415I001"), Entrada(QLatin1Char('1'), 1, QStringLiteral("A1364"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6416I001"), Entrada(QLatin1Char('1'), 1, QStringLiteral("A1316"), QLatin1Char(' '), QString()));
    Fila(QStringLiteral("SI6417I001"), Entrada(QLatin1Char('1'), 1, QStringLiteral("A1964"), QLatin1Char(' '), QString()));
    QString usa;
    // Both results are reused from call to call, so each call has to overwrite them: the limit
    // goes from 40 for VP to 1200 for FC.
    int limite = 0;
    FormatoUsaCamposItem(QStringLiteral("VP"), QString(), QStringLiteral("A"), QString(), QString(), false, usa, limite);
    EXPECT_EQ(usa, QStringLiteral("S"));
    EXPECT_EQ(limite, 40);
    FormatoUsaCamposItem(QStringLiteral("FC"), QString(), QStringLiteral("B"), QString(), QString(), false, usa, limite);
    // Format 6 has item field 13, the same one that gave S for VP, yet the answer for FC is N.
    EXPECT_EQ(usa, QStringLiteral("N"));
    EXPECT_EQ(limite, 1200);
    FormatoUsaCamposItem(QStringLiteral("FC"), QStringLiteral("B"), QStringLiteral("O"), QStringLiteral("B"), QString(), false,
                         usa, limite);
    // Code O comes with B beside it. The row for B leads to format 6 and N through column 24, so S
    // can come only from the 7 at column 51, whose format has field 19.
    EXPECT_EQ(usa, QStringLiteral("S"));
    // The electronic family's rows when it has rows for the code.
    Fila(QStringLiteral("SI141EFC1"), Texto({{24, QStringLiteral("7")}}));
    FormatoUsaCamposItem(QStringLiteral("FC"), QString(), QStringLiteral("C"), QString(), QString(), true, usa, limite);
    EXPECT_EQ(usa, QStringLiteral("S"));
    FormatoUsaCamposItem(QStringLiteral("FC"), QString(), QStringLiteral("C"), QString(), QString(), false, usa, limite);
    // There is no row for FC with code C outside the electronic family, and a missing row gives N.
    EXPECT_EQ(usa, QStringLiteral("N"));
    Types::ParametrosEmpresa.UsaNumerosSerie = QStringLiteral("N");
    FormatoUsaCamposItem(QStringLiteral("VP"), QString(), QStringLiteral("A"), QString(), QString(), false, usa, limite);
    // The company setting overrides the layout: these are the arguments of the first call, which
    // answered S.
    EXPECT_EQ(usa, QStringLiteral("N"));
}

TEST_F(BaseImpresion, AyudasDeImpresion)
{
    // No database is opened in this test; the job is filled by hand with the fields that the
    // helpers read.
    TrabajoImpresion t;
    t.Codigo = QStringLiteral("L ");
    t.Descripcion = QStringLiteral("LASER");
    MensajeColocarFormulario(QStringLiteral("N"), QStringLiteral("FACTURA"), QStringLiteral("A"), QStringLiteral("Facturas"), t);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Coloque el formulario de FACTURA A en la impresora LASER."));
    // The boxes are cleared so that the check below covers both silent calls: one with S as first
    // argument, the other with a blank printer code.
    ui().cajas.clear();
    MensajeColocarFormulario(QStringLiteral("S"), QStringLiteral("FACTURA"), QString(), QString(), t);
    t.Codigo = QStringLiteral("  ");
    MensajeColocarFormulario(QStringLiteral("N"), QStringLiteral("FACTURA"), QString(), QString(), t);
    EXPECT_TRUE(ui().cajas.empty());

    QString linea = QStringLiteral("Nro ////// fin");
    ReemplazaBarras(linea, QStringLiteral("123456"));
    EXPECT_EQ(linea, QStringLiteral("Nro 123456 fin"));
    linea = QStringLiteral("Nro ////// fin");
    ReemplazaBarras(linea, QStringLiteral("12"));
    // A value shorter than the run of slashes replaces the first ones and leaves the rest, so the
    // line keeps its length. An empty value changes nothing.
    EXPECT_EQ(linea, QStringLiteral("Nro 12//// fin"));
    ReemplazaBarras(linea, QString());
    EXPECT_EQ(linea, QStringLiteral("Nro 12//// fin"));

    EXPECT_EQ(DescripcionMarcador(QStringLiteral("#FN#")), QStringLiteral("Archivo PDF"));
    // A placeholder without a description gives an empty string.
    EXPECT_EQ(DescripcionMarcador(QStringLiteral("#CDC#")), QString());

    ui().respuestas = {Interfaz::vbNo};
    EXPECT_EQ(ConfirmaImpresion(QStringLiteral("Factura")), Interfaz::vbNo);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("Impresión Correcta ?"));

    // Blank lines: nothing on the screen output; a new page on a Windows printer.
    t.Salida = QStringLiteral("P");
    // The row is compared with its value just before the call, so the check does not depend on
    // where a new job starts.
    const int renglon = t.Renglon;
    RutinasQuimel::ImprimeLineasBlanco(t, 3);
    EXPECT_EQ(t.Renglon, renglon);

    QListWidget a, b;
    a.addItems({QStringLiteral("uno"), QStringLiteral("dos")});
    a.setSelectionMode(QAbstractItemView::MultiSelection);
    b.setSelectionMode(QAbstractItemView::MultiSelection);
    a.setCurrentRow(0);
    // Making a row current can also select it in this mode. It is deselected so that the current
    // row, 0, and the selected row, 1, differ and the copy has to carry each one separately.
    a.item(0)->setSelected(false);
    a.item(1)->setSelected(true);
    ASSERT_TRUE(a.item(1)->isSelected());
    CopiaListBox(&a, &b);
    ASSERT_EQ(b.count(), 2);
    EXPECT_TRUE(b.item(1)->isSelected());
    EXPECT_EQ(b.currentRow(), 0);
    QComboBox c1, c2;
    c1.addItems({QStringLiteral("x"), QStringLiteral("y")});
    // A combo box that receives its first items settles on index 0, so index 1 shows that the
    // selection was copied too.
    c1.setCurrentIndex(1);
    CopiaCombo(&c1, &c2);
    EXPECT_EQ(c2.count(), 2);
    EXPECT_EQ(c2.currentIndex(), 1);
}
