/*
 * Shows a print job on screen, one page at a time. The pages are text files that share the job's
 * name and differ in a numeric extension; moving the spin box, or typing a number and pressing the
 * button, loads another one. Creating the window takes the job from the global TrabajoSalida,
 * closes its output if still open and restores the user's colours and font. The buttons, Escape
 * and closing the window all save that look and leave an answer in RespuestaFormulario, "C" to go
 * on or "FIN" to stop, for the calling code to read.
 */
#include "printing/FRMPantalla.h"
#include "printing/RutinasImpresion.h"
#include "printing/RutinasImpresionInterno.h"

#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/Archivos.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QVBoxLayout>

using RutinasGenerales::RespuestaFormulario;

namespace {
// Colours as the original stored them: 0x00BBGGRR.
QColor DeBGR(unsigned int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of DeBGR, with red in the lowest byte: pure red gives 255 and pure blue 16711680.
// Alpha is dropped.
unsigned int ABGR(const QColor& c)
{
    return static_cast<unsigned int>(c.red()) | (static_cast<unsigned int>(c.green()) << 8)
        | (static_cast<unsigned int>(c.blue()) << 16);
}
// The user's code is part of the section, so each user keeps a separate look.
QString SeccionLook() { return QStringLiteral("Pantalla\\") + Vb::Trim(RutinasGenerales::UsuarioActual.Codigo); }
}

FRMPantalla::FRMPantalla(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMPantalla"));
    setWindowTitle(QStringLiteral("Listado por pantalla"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Cleared first, so that an answer left by an earlier window cannot be taken for this one's.
    RespuestaFormulario.clear();
    TXTPantalla = new QPlainTextEdit(this);
    TXTPantalla->setReadOnly(true);
    TXTPantalla->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(9);
    TXTPantalla->setFont(f);
    QPalette pal = TXTPantalla->palette();
    // Red is the low byte, 00, while green and blue are FF, so the default background is cyan.
    pal.setColor(QPalette::Base, DeBGR(0x00FFFF00));
    pal.setColor(QPalette::Text, Qt::black);
    TXTPantalla->setPalette(pal);
    TXTPantalla->setContextMenuPolicy(Qt::CustomContextMenu);
    CSPHojas = new QSpinBox(this);
    CSPHojas->setMinimum(1);
    LBLSpin = new QLabel(this);
    TXTNroHoja = new QLineEdit(this);
    TXTNroHoja->setToolTip(QStringLiteral("Ingrese el número de hoja a la cual desea ir"));
    CMDIraHoja = new QPushButton(QStringLiteral("Ir a la Hoja"), this);
    // As the default button it also answers Enter typed in the page number box.
    CMDIraHoja->setDefault(true);
    CMDContinuar = new QPushButton(QStringLiteral("C&ontinuar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    MNUPopUp = new QMenu(this);
    // Entry 0 is a filler: the index of a text is also its place in MNUItem and the number
    // MenuItem_Click receives, so the three must keep the same order.
    const char* items[] = {"", "Cambiar &Letra", "Cambiar color de &Fondo", "Cambiar color de Fr&ente", "&Imprimir la Hoja",
                           "C&opiar al Clipboard"};
    for (int i = 1; i <= 5; ++i) {
        MNUItem[i] = MNUPopUp->addAction(QString::fromUtf8(items[i]));
        connect(MNUItem[i], &QAction::triggered, this, [this, i] { MenuItem_Click(i); });
    }
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(LBLSpin);
    abajo->addWidget(CSPHojas);
    abajo->addWidget(TXTNroHoja);
    abajo->addWidget(CMDIraHoja);
    abajo->addStretch();
    abajo->addWidget(CMDContinuar);
    abajo->addWidget(CMDCancelar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(TXTPantalla);
    v->addLayout(abajo);
    // 640 by 490 pixels, the size for the normal state, since the window ends up maximized below.
    resize(9600 / 15, 7350 / 15);

    connect(CMDIraHoja, &QPushButton::clicked, this, [this] { CMDIraHoja_Click(); });
    connect(CMDContinuar, &QPushButton::clicked, this, [this] { CMDContinuar_Click(); });
    connect(CMDCancelar, &QPushButton::clicked, this, [this] { CMDCancelar_Click(); });
    connect(TXTPantalla, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Permissions are applied at each opening of the menu, just before it is shown.
        PreparaMenu();
        MNUPopUp->exec(TXTPantalla->mapToGlobal(p));
        TXTPantalla->setFocus();
    });

    RutinasGenerales::InicioFormulario(this, false);
    // Read after the default colours and font are set, so whatever was not saved keeps its
    // default.
    ColorINI(QStringLiteral("LEE"));
    // A copy: zeroing the global's file number below does not alter t.
    TrabajoImpresion t = RutinasImpresion::TrabajoSalida;
    if (t.NumeroArchivo != 0) {
        // the page being written is completed before it is read
        RutinasImpresion::Interno::CierraSalida(t.NumeroArchivo);
        RutinasImpresion::TrabajoSalida.NumeroArchivo = 0;
    }
    archivo_ = Vb::Trim(t.Archivo);
    // The spin box starts at 1, so a job with no pages still reads "Hoja 1 de 1" and shows an
    // empty text if its file is absent.
    CSPHojas->setMaximum(std::max<int>(1, t.HojasPantalla));
    connect(CSPHojas, qOverload<int>(&QSpinBox::valueChanged), this, [this] { CambiaHoja(); });
    // In page-by-page mode the last page is shown, and Continuar is offered unless ModoConsulta is
    // "F". Otherwise viewing starts at page 1 without that button.
    if (t.HojaPorHoja == 1) {
        CMDContinuar->setVisible(RutinasGenerales::ModoConsulta != QStringLiteral("F"));
        CSPHojas->setValue(CSPHojas->maximum());
    } else {
        CMDContinuar->setVisible(false);
        CSPHojas->setValue(1);
    }
    // Needed because setValue emits nothing when the value is unchanged, as with page 1, and the
    // text would stay empty.
    CambiaHoja();
    setWindowState(Qt::WindowMaximized);
}

void FRMPantalla::CambiaHoja()
{
    LBLSpin->setText(QStringLiteral("Hoja ") + QString::number(CSPHojas->value()) + QStringLiteral(" de ")
                     + QString::number(CSPHojas->maximum()));
    MuestraHoja(CSPHojas->value());
}

// The extension is the page number padded to three digits: page 7 is read from ".007", page 12
// from ".012". If no file number is free or the file does not open, the view is emptied rather
// than left on the previous page.
void FRMPantalla::MuestraHoja(int hoja)
{
    const int n = Archivos::LibreArchivo();
    QString texto;
    if (n > 0 && Archivos::Abrir(n, archivo_ + QStringLiteral(".%1").arg(hoja, 3, 10, QLatin1Char('0')), Archivos::Modo::Entrada)) {
        QString linea;
        while (Archivos::LeerLinea(n, linea)) texto += linea + QStringLiteral("\n");
        Archivos::Cerrar(n);
    }
    TXTPantalla->setPlainText(texto);
}

void FRMPantalla::CMDIraHoja_Click()
{
    // The cast cuts off decimals, so 2.7 goes to page 2.
    const int n = static_cast<int>(Vb::Val(TXTNroHoja->text()));
    if (n < CSPHojas->minimum() || n > CSPHojas->maximum()) {
        Interfaz::MsgBox(QStringLiteral("El número de hoja no puede ser menor que ") + QString::number(CSPHojas->minimum())
                             + QStringLiteral(" ni mayor que ") + QString::number(CSPHojas->maximum()),
                         Interfaz::vbInformation, QStringLiteral("Ir a número de hoja"));
        TXTNroHoja->setFocus();
        return;
    }
    CSPHojas->setValue(n);
    // Reloads the page even when it was already the current one, a case in which setValue emits no
    // signal.
    CambiaHoja();
}

void FRMPantalla::CMDContinuar_Click()
{
    RespuestaFormulario = QStringLiteral("C");
    // Set before done, so that a close event arriving later does not run the cancel path and
    // replace "C" with "FIN".
    cerrado_ = true;
    ColorINI(QStringLiteral("GRABA"));
    done(QDialog::Accepted);
}

void FRMPantalla::CMDCancelar_Click()
{
    RespuestaFormulario = QStringLiteral("FIN");
    cerrado_ = true;
    ColorINI(QStringLiteral("GRABA"));
    done(QDialog::Rejected);
}

// QDialog calls this on Escape. It ends through done, not reject, so it does not call itself
// again.
void FRMPantalla::reject() { CMDCancelar_Click(); }

void FRMPantalla::closeEvent(QCloseEvent* e)
{
    // A close that came from neither button counts as a cancel.
    if (!cerrado_) CMDCancelar_Click();
    e->accept();
}

// Only an exact "N" disables printing or copying; an empty permission leaves them enabled.
void FRMPantalla::PreparaMenu()
{
    const auto& u = RutinasGenerales::UsuarioActual;
    MNUItem[4]->setEnabled(u.PermisoImprimir != QStringLiteral("N"));
    MNUItem[5]->setEnabled(u.PermisoArchivos != QStringLiteral("N"));
}

void FRMPantalla::MenuItem_Click(int i)
{
    QPalette pal = TXTPantalla->palette();
    if (i == 1) {
        QFont f = TXTPantalla->font();
        // The chooser may be unset, hence the test before the call. A false result or a blank
        // family leaves the font as it was.
        if (Impresoras::ElegirFuente && Impresoras::ElegirFuente(f) && !Vb::Trim(f.family()).isEmpty())
            TXTPantalla->setFont(f);
    } else if (i == 2 || i == 3) {
        const QPalette::ColorRole rol = i == 2 ? QPalette::Base : QPalette::Text;
        unsigned int c = ABGR(pal.color(rol));
        if (Impresoras::ElegirColor && Impresoras::ElegirColor(c)) {
            pal.setColor(rol, DeBGR(c));
            TXTPantalla->setPalette(pal);
        }
    } else if (i == 4) {
        // Remembered so that the printer in use before can be selected again once the page is
        // printed.
        const QString anterior = Impresoras::Actual().NombreDispositivo();
        QString elegida = anterior;
        if (!Impresoras::ElegirImpresora || !Impresoras::ElegirImpresora(elegida)) return;
        if (!Impresoras::Predetermina(elegida)) return;
        // Taken after Predetermina, so that it refers to the printer just chosen.
        auto& p = Impresoras::Actual();
        if (p.EsPDF())
            p.ArchivoSalida(Archivos::RutaLocal(RutinasImpresion::ArchivoTemporal()) + QStringLiteral(".pdf"));
        // Printing uses its own fixed-pitch font, whatever font was chosen for the screen, so
        // columns stay aligned.
        p.SetFontName(QStringLiteral("Courier New"));
        p.SetFontSize(8);
        for (const QString& l : TXTPantalla->toPlainText().split(QLatin1Char('\n'))) p.Print(l);
        p.EndDoc();
        RutinasImpresion::PredeterminaImpresora(anterior);
    } else if (i == 5) {
        QClipboard* cb = QApplication::clipboard();
        cb->clear();
        const QString sel = TXTPantalla->textCursor().selectedText();
        if (!sel.isEmpty()) {
            cb->setText(sel);
            Interfaz::MsgBox(QStringLiteral("Se ha copiado el texto seleccionado al Clipboard."), Interfaz::vbInformation,
                             QStringLiteral("Copiar al Clipboard"));
        } else {
            // With nothing selected the whole page is copied.
            cb->setText(TXTPantalla->toPlainText());
            Interfaz::MsgBox(QStringLiteral("Se ha copiado el texto Clipboard."), Interfaz::vbInformation,
                             QStringLiteral("Copiar al Clipboard"));
        }
    }
}

// "GRABA", in upper or lower case, saves the look; any other mode loads it. Both work on the
// section of the current user.
void FRMPantalla::ColorINI(const QString& modo)
{
    const QString s = SeccionLook();
    QPalette pal = TXTPantalla->palette();
    if (modo.compare(QStringLiteral("GRABA"), Qt::CaseInsensitive) == 0) {
        Registry::GrabaValor(s, QStringLiteral("BACK"), QString::number(ABGR(pal.color(QPalette::Base))));
        Registry::GrabaValor(s, QStringLiteral("FORE"), QString::number(ABGR(pal.color(QPalette::Text))));
        Registry::GrabaValor(s, QStringLiteral("FONT"), TXTPantalla->font().family());
        Registry::GrabaValor(s, QStringLiteral("SIZE"), QString::number(TXTPantalla->font().pointSizeF()));
        Registry::GrabaValor(s, QStringLiteral("BOLD"), TXTPantalla->font().bold() ? QStringLiteral("-1") : QStringLiteral("0"));
        return;
    }
    // An empty BACK is taken as nothing saved yet, and all the defaults stay.
    if (Vb::Trim(Registry::LeerValor(s, QStringLiteral("BACK"))).isEmpty()) return;
    bool ok = false;
    const unsigned int back = Registry::LeerValor(s, QStringLiteral("BACK")).trimmed().toUInt(&ok);
    // Each number is applied only if it parses, so one bad entry does not spoil the others.
    if (ok) pal.setColor(QPalette::Base, DeBGR(back));
    const unsigned int fore = Registry::LeerValor(s, QStringLiteral("FORE")).trimmed().toUInt(&ok);
    if (ok) pal.setColor(QPalette::Text, DeBGR(fore));
    TXTPantalla->setPalette(pal);
    QFont f = TXTPantalla->font();
    const QString nombre = Vb::Trim(Registry::LeerValor(s, QStringLiteral("FONT")));
    if (!nombre.isEmpty()) f.setFamily(nombre);
    const double t = Registry::LeerValor(s, QStringLiteral("SIZE")).trimmed().toDouble(&ok);
    // Zero or negative sizes are skipped; Qt reports -1 as the point size of a font set in pixels,
    // and that could have been saved.
    if (ok && t > 0) f.setPointSizeF(t);
    // Saved as "-1" or "0", but any nonzero number is read as bold.
    const int b = Registry::LeerValor(s, QStringLiteral("BOLD")).trimmed().toInt(&ok);
    if (ok) f.setBold(b != 0);
    TXTPantalla->setFont(f);
}
