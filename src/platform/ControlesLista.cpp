/*
 * Handles combos, list widgets and text inputs through plain QWidget pointers, finding the real
 * class by a cast at run time. A control of another kind, or a null one, makes the list operations
 * do nothing or return a neutral value such as 0, -1 or an empty text. Settings are kept as
 * dynamic properties on the control itself. Two of them, "ColDelim" and "Sorted", are read back
 * when items are added, so they must be set before the list is filled.
 */
#include "platform/ControlesLista.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <utility>
#include <vector>

namespace Controles {

namespace {
// qobject_cast gives null both for a null pointer and for another class, which is why the callers
// can test the result without checking the control first.
const QComboBox* Combo(const QWidget* w) { return qobject_cast<const QComboBox*>(w); }
QComboBox* Combo(QWidget* w) { return qobject_cast<QComboBox*>(w); }
const QListWidget* Lista(const QWidget* w) { return qobject_cast<const QListWidget*>(w); }
QListWidget* Lista(QWidget* w) { return qobject_cast<QListWidget*>(w); }
} // namespace

bool EsLista(const QWidget* control) { return Combo(control) || Lista(control); }

int CantidadItems(const QWidget* lista)
{
    if (auto c = Combo(lista)) return c->count();
    if (auto l = Lista(lista)) return l->count();
    return 0;
}

QString TextoItem(const QWidget* lista, int indice)
{
    if (auto c = Combo(lista)) return c->itemText(indice);
    if (auto l = Lista(lista)) {
        auto* item = l->item(indice);
        return item ? item->text() : QString();
    }
    return {};
}

namespace {
// Sorting key of a combo item: its first column.
QString ClaveOrden(const QString& delim, const QString& texto)
{
    // Searching for an empty delimiter would match at 0 and leave every item with an empty key, so
    // that case takes the whole text. With "|" as delimiter, "12|Bolt" has the key "12".
    const qsizetype i = delim.isEmpty() ? -1 : texto.indexOf(delim);
    return i < 0 ? texto : texto.left(i);
}
// Keys compare as text, not as numbers: "10" comes before "9".
bool Antes(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }
} // namespace

void AgregarItem(QWidget* lista, const QString& texto)
{
    if (auto c = Combo(lista)) {
        if (c->property("Sorted").toBool()) {
            // sorted by the first column, so an item without a code comes first;
            // equal keys keep their order of arrival
            const QString delim = c->property("ColDelim").toString();
            const QString k = ClaveOrden(delim, texto);
            // Binary search for the first item whose key is greater than k, which counts on the
            // items being in order already. Adding "b" to the keys A, B, B, C: m = 2 is not
            // greater, so lo = 3; m = 3 is C, so hi = 3, and the item goes in at 3, after both B.
            int lo = 0, hi = c->count();
            while (lo < hi) {
                const int m = (lo + hi) / 2;
                if (Antes(k, ClaveOrden(delim, c->itemText(m)))) hi = m;
                else lo = m + 1;
            }
            c->insertItem(lo, texto);
        } else {
            c->addItem(texto);
        }
    }
    else if (auto l = Lista(lista)) l->addItem(texto);
}

void AgregarItems(QWidget* lista, const QStringList& textos)
{
    if (auto c = Combo(lista)) {
        if (!c->property("Sorted").toBool()) {
            c->addItems(textos);
            return;
        }
        if (c->count() > 0) {
            // items already there keep their data: place each new one
            for (const QString& t : textos) AgregarItem(c, t);
            return;
        }
        const QString delim = c->property("ColDelim").toString();
        // Same key rule as ClaveOrden, but as a view so that comparing copies no text. Change both
        // together, or items added in bulk and one by one would be ordered differently.
        auto clave = [&delim](const QString& t) {
            const qsizetype i = delim.isEmpty() ? -1 : t.indexOf(delim);
            return i < 0 ? QStringView(t) : QStringView(t).left(i);
        };
        auto antes = [&clave](const QString& a, const QString& b) {
            return clave(a).compare(clave(b), Qt::CaseInsensitive) < 0;
        };
        // rows read in key order usually arrive sorted already
        if (std::is_sorted(textos.cbegin(), textos.cend(), antes)) {
            c->addItems(textos);
            return;
        }
        QStringList ordenados = textos;
        // The sort has to be stable so that equal keys keep their order of arrival, as they do
        // when AgregarItem places them one by one.
        std::stable_sort(ordenados.begin(), ordenados.end(), antes);
        c->addItems(ordenados);
    } else if (auto l = Lista(lista)) {
        l->addItems(textos);
    }
}

void QuitarItem(QWidget* lista, int indice)
{
    if (indice < 0 || indice >= CantidadItems(lista)) return;
    // takeItem only detaches the item and hands it to the caller, so it must be deleted here.
    if (auto c = Combo(lista)) c->removeItem(indice);
    else if (auto l = Lista(lista)) delete l->takeItem(indice);
}

void Limpiar(QWidget* lista)
{
    if (auto c = Combo(lista)) c->clear();
    else if (auto l = Lista(lista)) l->clear();
}

// For a list widget this is the current row, which in a multi-select list is independent of the
// marked items; ItemMarcado reads those.
int IndiceSeleccionado(const QWidget* lista)
{
    if (auto c = Combo(lista)) return c->currentIndex();
    if (auto l = Lista(lista)) return l->currentRow();
    return -1;
}

void Seleccionar(QWidget* lista, int indice)
{
    if (auto c = Combo(lista)) c->setCurrentIndex(indice);
    else if (auto l = Lista(lista)) {
        // on a multi-select list the current item moves without touching the marks
        const auto modo = l->selectionMode();
        if (modo == QAbstractItemView::MultiSelection || modo == QAbstractItemView::ExtendedSelection)
            l->setCurrentRow(indice, QItemSelectionModel::NoUpdate);
        else
            l->setCurrentRow(indice);
    }
}

void MarcarItem(QWidget* lista, int indice, bool marcado)
{
    if (auto l = Lista(lista))
        if (auto* item = l->item(indice)) item->setSelected(marcado);
}

bool ItemMarcado(const QWidget* lista, int indice)
{
    if (auto l = Lista(lista))
        if (auto* item = l->item(indice)) return item->isSelected();
    return false;
}

void ConfigurarColumnas(QWidget* combo, const QString& delimitador, int columnaValor)
{
    if (!combo) return;
    // The delimiter also decides the sorting key in AgregarItem, so changing it on a filled sorted
    // combo leaves the items ordered by the old key.
    combo->setProperty("ColDelim", delimitador);
    combo->setProperty("ValueCol", columnaValor);
    combo->setProperty("CodigoPrimero", columnaValor == 0);
}

QString Texto(const QWidget* control)
{
    if (auto e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto c = Combo(control)) return c->currentText();
    if (auto p = qobject_cast<const QPlainTextEdit*>(control)) return p->toPlainText();
    return {};
}

void PonerTexto(QWidget* control, const QString& texto)
{
    if (auto e = qobject_cast<QLineEdit*>(control)) e->setText(texto);
    else if (auto c = Combo(control)) {
        // An editable combo takes any text and keeps its current index. A fixed one can only move
        // to an item whose whole text, all columns included, is equal; when there is none the
        // selection stays as it was.
        if (c->isEditable()) c->setEditText(texto);
        else {
            const int i = c->findText(texto);
            if (i >= 0) c->setCurrentIndex(i);
        }
    } else if (auto p = qobject_cast<QPlainTextEdit*>(control)) p->setPlainText(texto);
}

void Habilitar(QWidget* control, bool habilitado)
{
    if (control) control->setEnabled(habilitado);
}

// Also false when the control itself is enabled but a parent is disabled.
bool Habilitado(const QWidget* control) { return control && control->isEnabled(); }


void LimitarCaracteres(QWidget* control, const QString& tabla)
{
    if (!control) return;
    control->setProperty("CharacterTable", tabla);
    auto* e = qobject_cast<QLineEdit*>(control);
    if (!e) return;
    if (tabla.isEmpty()) {
        e->setValidator(nullptr);
        return;
    }
    // The escape keeps characters such as "]", "^" or "-" literal inside the brackets: the table
    // "01-" gives [01\-]*. The star lets the field be empty.
    const QRegularExpression re(QStringLiteral("[") + QRegularExpression::escape(tabla) + QStringLiteral("]*"));
    // setValidator does not take ownership, so the edit is made the parent and destroys the
    // validator with itself.
    e->setValidator(new QRegularExpressionValidator(re, e));
}

bool EsCombo(const QWidget* control) { return Combo(control) != nullptr; }

// Only sets the flag: items already in the combo are not rearranged, and the search in AgregarItem
// relies on their order. Set it while the combo is empty.
void Ordenar(QWidget* combo, bool ordenado)
{
    if (combo) combo->setProperty("Sorted", ordenado);
}

bool Ordenado(const QWidget* combo) { return combo && combo->property("Sorted").toBool(); }

void PonerAnchosColumnas(QWidget* combo, const QString& anchos)
{
    if (combo) combo->setProperty("ColumnWidths", anchos);
}

QString AnchosColumnas(const QWidget* combo) { return combo ? combo->property("ColumnWidths").toString() : QString(); }

void PonerAnchoDesplegable(QWidget* combo, int ancho)
{
    if (!combo) return;
    combo->setProperty("DropDownWidth", ancho);
    // The property keeps the value as given, for AnchoDesplegable to return; the view gets 0 for a
    // negative one, which removes the minimum.
    if (auto c = Combo(combo)) c->view()->setMinimumWidth(ancho > 0 ? ancho : 0);
}

int AnchoDesplegable(const QWidget* combo) { return combo ? combo->property("DropDownWidth").toInt() : 0; }

int AnchoTwips(const QWidget* control) { return control ? control->width() * 15 : 0; }

void PonerBusquedaAutomatica(QWidget* combo, int modo)
{
    if (combo) combo->setProperty("AutoSearch", modo);
}

void PonerAlturaFilasEnteras(QWidget* combo, bool enteras)
{
    if (combo) combo->setProperty("IntegralHeight", enteras);
}

void PonerTextoItem(QWidget* lista, int indice, const QString& texto)
{
    if (auto c = qobject_cast<QComboBox*>(lista)) {
        if (indice >= 0 && indice < c->count()) c->setItemText(indice, texto);
    } else if (auto l = qobject_cast<QListWidget*>(lista)) {
        if (auto* item = l->item(indice)) item->setText(texto);
    }
}

bool ItemTildado(const QWidget* lista, int indice)
{
    if (auto l = Lista(lista))
        if (auto* item = l->item(indice)) return item->checkState() == Qt::Checked;
    return false;
}

void TildarItem(QWidget* lista, int indice, bool tildado)
{
    if (auto l = qobject_cast<QListWidget*>(lista))
        if (auto* item = l->item(indice)) {
            // The flag is added to those the item has, so the person can then change the mark too.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(tildado ? Qt::Checked : Qt::Unchecked);
        }
}

QString Leyenda(const QWidget* control)
{
    if (!control) return {};
    // A property the class does not have comes back invalid, and the next name is tried. One that
    // exists but is empty is still the answer: an empty "text" does not fall through to the title.
    for (const char* p : {"text", "title"}) {
        const QVariant v = control->property(p);
        if (v.isValid()) return v.toString();
    }
    return control->windowTitle();
}

void PonerLeyenda(QWidget* control, const QString& texto)
{
    if (!control) return;
    // Same order as in Leyenda, so that a caption written here is the one read back there.
    for (const char* p : {"text", "title"})
        if (control->property(p).isValid()) {
            control->setProperty(p, texto);
            return;
        }
    control->setWindowTitle(texto);
}

void Mostrar(QWidget* control, bool visible)
{
    if (control) control->setVisible(visible);
}

// isHidden rather than isVisible: a child control on a form not shown yet counts as visible unless
// it was hidden itself.
bool Visible(const QWidget* control) { return control && !control->isHidden(); }

} // namespace Controles
