/*
 * Reads and changes form widgets handed in as plain QWidget pointers, using qobject_cast where the
 * concrete type matters. A null pointer or a widget of an unsupported type gives an empty, zero or
 * false result, or no change. Out parameters are written only when the function returns true.
 */
#include "platform/ControlesFormulario.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTextEdit>

namespace Controles {

QVariant Propiedad(const QWidget* control, const char* nombre)
{
    return control ? control->property(nombre) : QVariant();
}

void PonerPropiedad(QWidget* control, const char* nombre, const QVariant& valor)
{
    if (control) control->setProperty(nombre, valor);
}

void PonerAyuda(QWidget* control, const QString& texto)
{
    if (control) control->setToolTip(texto);
}

QString TextoLineas(const QWidget* control)
{
    if (auto* l = qobject_cast<const QLineEdit*>(control)) return l->text();
    QString t;
    if (auto* p = qobject_cast<const QPlainTextEdit*>(control)) t = p->toPlainText();
    else if (auto* e = qobject_cast<const QTextEdit*>(control)) t = e->toPlainText();
    else return {};
    // toPlainText separates lines with a bare line feed, so "a\nb" with 3 characters comes back
    // with 4.
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int LargoMaximo(const QWidget* control)
{
    if (auto* l = qobject_cast<const QLineEdit*>(control)) return l->maxLength();
    // Zero means the widget is not a line edit; an untouched line edit reports Qt's default,
    // 32767.
    return 0;
}

bool SeleccionarInicio(QWidget* control, int largo)
{
    // isVisible is also false while a parent window is hidden, so a form not yet shown gets no
    // selection.
    if (!control || !control->isVisible() || !control->isEnabled()) return false;
    if (auto* l = qobject_cast<QLineEdit*>(control)) {
        l->setSelection(0, largo);
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(control)) {
        // Selects the whole number, whatever largo says.
        s->selectAll();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor c = p->textCursor();
        c.setPosition(0);
        // QTextCursor refuses a position past the end, hence the clamp: largo 10 on a 4-character
        // text selects 4.
        c.setPosition(std::min(largo, static_cast<int>(p->toPlainText().size())), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    } else {
        return false;
    }
    return true;
}

bool Marcada(const QWidget* casilla)
{
    auto* c = qobject_cast<const QCheckBox*>(casilla);
    // A partially checked box counts as marked.
    return c && c->checkState() != Qt::Unchecked;
}

void Marcar(QWidget* casilla, bool marcada)
{
    if (auto* c = qobject_cast<QCheckBox*>(casilla)) c->setChecked(marcada);
}

bool RangoSpin(const QWidget* spin, int& minimo, int& maximo, int& valor)
{
    auto* s = qobject_cast<const QSpinBox*>(spin);
    if (!s) return false;
    minimo = s->minimum();
    maximo = s->maximum();
    valor = s->value();
    return true;
}

bool Progreso(const QWidget* barra, int& minimo, int& maximo, int& valor)
{
    auto* b = qobject_cast<const QProgressBar*>(barra);
    if (!b) return false;
    minimo = b->minimum();
    maximo = b->maximum();
    valor = b->value();
    return true;
}

void PonerMaximoProgreso(QWidget* barra, int maximo)
{
    if (auto* b = qobject_cast<QProgressBar*>(barra)) b->setMaximum(maximo);
}

void PonerValorProgreso(QWidget* barra, int valor)
{
    // QProgressBar ignores a value outside its range, so a larger maximum has to be set first: on
    // a 0 to 100 bar, 150 changes nothing.
    if (auto* b = qobject_cast<QProgressBar*>(barra)) b->setValue(valor);
}

bool LeerGeometria(const QWidget* formulario, Geometria& g)
{
    if (!formulario) return false;
    g.rectangulo = formulario->geometry();
    g.minimizado = formulario->isMinimized();
    g.maximizado = formulario->isMaximized();
    // Equal minimum and maximum sizes, as setFixedSize leaves them, mean the user cannot resize
    // the form.
    g.redimensionable = formulario->minimumSize() != formulario->maximumSize()
                        && !(formulario->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    return true;
}

void PonerGeometria(QWidget* formulario, const QRect& rectangulo)
{
    if (formulario) formulario->setGeometry(rectangulo);
}

bool FormularioAbierto(const QString& nombre)
{
    // Without a QApplication no widget can exist, so a console run gets false.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // Hidden top-level widgets are listed too, so a form that exists but is not shown counts as
    // open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(nombre, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace Controles
