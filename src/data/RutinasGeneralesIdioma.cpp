/*
 * Saves the texts of a form's controls in a language table and puts the stored texts back on the
 * form. Saving writes one row per text under the current language and the form's name; loading
 * finds each control again by object name and index, so both directions must build these keys
 * alike. Menus take another path: their captions are looked up in a list held in memory, and can
 * be exported to a text file as a blank translation list. Saving, loading, menu translation and
 * export all do nothing while the current language is blank.
 */
#include "data/RutinasGeneralesIdioma.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Ansi.h"
#include "platform/Interfaz.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;

namespace RutinasGenerales::Idiomas {

// Each entry holds the original caption first and its translation second.
std::vector<std::array<QString, 2>> TraduccionesMenu;

namespace {

bool SinIdioma() { return Vb::Trim(IdiomaActual).isEmpty(); }

QString NombreForm(QWidget* f, const QString& nombre) { return nombre.isEmpty() ? f->objectName() : nombre; }

// Index of a control in its control array; -1 for a single control.
int IndiceArreglo(const QWidget* c)
{
    const QVariant v = c->property("Index");
    return v.isValid() ? v.toInt() : -1;
}

// Pads to three digits, so 7 is stored as "007"; the loading side turns it back into a number with
// toInt.
QString Tres(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

QString Delimitador(const QComboBox* c)
{
    const QString d = c->property("ColDelim").toString();
    return d.isEmpty() ? QStringLiteral(";") : d;
}

// The code and text parts of a combo item by its value column.
void PartesItem(const QComboBox* c, const QString& item, QString& codigo, QString& texto)
{
    // Only the first delimiter splits the item. With ";" and value column 0, "A;Alta" gives code
    // "A" and text "Alta"; with another value column, "Alta;A" gives the same pair. An item
    // without a delimiter is all code, and its empty text keeps it from being saved.
    const QString d = Delimitador(c);
    const int p = item.indexOf(d);
    if (p < 0) {
        codigo = item;
        texto.clear();
        return;
    }
    if (c->property("ValueCol").toInt() == 0) {
        codigo = item.left(p);
        texto = item.mid(p + d.size());
    } else {
        texto = item.left(p);
        codigo = item.mid(p + d.size());
    }
}

// One row of the language table before it is written; the members go to the columns CLASE, OBJETO,
// INDICE, ELEMENTO, PROPIEDAD and TEXTO. The element is a tab or column number, or the code of a
// combo item.
struct Fila {
    QString clase, objeto, indice, elemento, propiedad, texto;
};

// The tests do not exclude one another, so one control can add several rows: a button with a
// tooltip adds a Caption and a ToolTipText.
void FilasControl(QWidget* c, std::vector<Fila>& filas)
{
    const QString objeto = Vb::Trim(c->objectName());
    const int i = IndiceArreglo(c);
    const QString indice = i >= 0 ? Tres(i) : QString();
    auto agrega = [&](const QString& clase, const QString& elemento, const QString& propiedad, const QString& texto) {
        // Blank texts add no row, so loading never blanks a control that was empty when saved.
        // Only trailing spaces are cut; leading ones stay part of the text.
        if (!Vb::Trim(texto).isEmpty()) filas.push_back({clase, objeto, indice, elemento, propiedad, Vb::RTrim(texto)});
    };
    if (auto* l = qobject_cast<QLabel*>(c)) agrega({}, {}, QStringLiteral("Caption"), l->text());
    if (auto* g = qobject_cast<QGroupBox*>(c)) agrega({}, {}, QStringLiteral("Caption"), g->title());
    if (auto* b = qobject_cast<QAbstractButton*>(c)) agrega({}, {}, QStringLiteral("Caption"), b->text());
    if (qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QComboBox*>(c)
        || qobject_cast<QAbstractButton*>(c) || qobject_cast<QTabWidget*>(c))
        agrega({}, {}, QStringLiteral("ToolTipText"), c->toolTip());
    // A combo's items are saved only when its "Tag" property is not blank; its tooltip is saved
    // either way.
    if (auto* cb = qobject_cast<QComboBox*>(c); cb && !Vb::Trim(cb->property("Tag").toString()).isEmpty())
        for (int k = 0; k < cb->count(); ++k) {
            QString codigo, texto;
            PartesItem(cb, cb->itemText(k), codigo, texto);
            agrega(QStringLiteral("CSComboBox"), codigo, QStringLiteral("List"), texto);
        }
    if (auto* t = qobject_cast<QTabWidget*>(c))
        for (int k = 0; k < t->count(); ++k) agrega(QStringLiteral("SSTab"), Tres(k), QStringLiteral("TabCaption"), t->tabText(k));
    if (auto* g = qobject_cast<QTableView*>(c); g && g->model())
        for (int k = 0; k < g->model()->columnCount(); ++k)
            agrega({}, Tres(k), QStringLiteral("GridCaption"), g->model()->headerData(k, Qt::Horizontal).toString());
}

// Without an index the first control of that name is returned. With one, the comparison is
// numeric, so a stored "003" matches the index 3.
QWidget* Control(QWidget* formulario, const QString& objeto, const QString& indice)
{
    for (QWidget* c : formulario->findChildren<QWidget*>(objeto)) {
        if (indice.isEmpty() || IndiceArreglo(c) == indice.toInt()) return c;
    }
    return nullptr;
}

} // namespace

void GrabaIdioma(QWidget* formulario, const QString& nombre)
{
    if (SinIdioma() || !formulario || !CI::ConexionGestion) return;
    auto& con = CI::ConexionGestion;
    const QString form = NombreForm(formulario, nombre);
    Interfaz::RelojArena(true);
    // The delete and the inserts belong to one transaction, closed with "C" when every statement
    // worked and with "R" otherwise, so that a failure halfway does not leave the form with part
    // of its rows.
    RutinasBaseDatos::Transaccion(con, QStringLiteral("B"));
    bool ok = RutinasBaseDatos::Ejecutar(CI::SentenciaDeleteFrom + QLatin1Char(' ') + CI::TablaIdioma
                                             + QStringLiteral("  WHERE CODIGO = ") + Comillas(IdiomaActual)
                                             + QStringLiteral(" AND FORMULARIO = ") + Comillas(form),
                                         con, QStringLiteral("Eliminando Idioma"));
    if (ok) {
        std::vector<Fila> filas;
        const QString titulo = formulario->windowTitle();
        // The title is stored twice, as object and as text. CargaIdioma uses the object as the
        // original title to compare with, so only the text is to be translated.
        if (!Vb::Trim(titulo).isEmpty())
            filas.push_back({{}, titulo, {}, {}, QStringLiteral("MeCaption"), Vb::RTrim(titulo)});
        // Controls without a name could not be found again when loading, and names starting with
        // "qt_" belong to the inner parts Qt creates in its own widgets.
        for (QWidget* c : formulario->findChildren<QWidget*>())
            if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_"))) FilasControl(c, filas);
        for (const Fila& f : filas) {
            ok = RutinasBaseDatos::Ejecutar(
                QStringLiteral(" INSERT INTO ") + CI::TablaIdioma + QStringLiteral(" (") + con->AutonumericoInsert(QStringLiteral("ID"))
                    + QStringLiteral("CODIGO,FORMULARIO,CLASE,OBJETO,INDICE,ELEMENTO,PROPIEDAD,TEXTO) VALUES (")
                    + con->AutonumericoValue(QStringLiteral("IDIOMA"), QStringLiteral("ID")) + Comillas(IdiomaActual)
                    + QLatin1Char(',') + Comillas(form) + QLatin1Char(',') + Comillas(f.clase) + QLatin1Char(',')
                    + Comillas(f.objeto) + QLatin1Char(',') + Comillas(f.indice) + QLatin1Char(',') + Comillas(f.elemento)
                    + QLatin1Char(',') + Comillas(f.propiedad) + QLatin1Char(',') + Comillas(f.texto) + QLatin1Char(')'),
                con, QStringLiteral("Graba Idioma"));
            if (!ok) break;
        }
    }
    RutinasBaseDatos::Transaccion(con, ok ? QStringLiteral("C") : QStringLiteral("R"));
    Interfaz::RelojArena(false);
}

void CargaIdioma(QWidget* formulario, const QString& nombre)
{
    if (SinIdioma() || !formulario) return;
    Interfaz::RelojArena(true);
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT * FROM ") + CI::TablaIdioma + QStringLiteral(" WHERE CODIGO = ")
                                                 + Comillas(IdiomaActual) + QStringLiteral(" AND FORMULARIO = ")
                                                 + Comillas(NombreForm(formulario, nombre)) + QStringLiteral(" ORDER BY ID"),
                                         CI::TipoCursorGestion, CI::UbicacionCursorGestion, CI::ConexionGestion))
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString objeto = Vb::Trim(rs.Texto(QStringLiteral("OBJETO")));
            const QString propiedad = Vb::Trim(rs.Texto(QStringLiteral("PROPIEDAD")));
            const QString indice = Vb::Trim(rs.Texto(QStringLiteral("INDICE")));
            const QString elemento = Vb::Trim(rs.Texto(QStringLiteral("ELEMENTO")));
            const QString texto = Vb::RTrim(rs.Texto(QStringLiteral("TEXTO")));
            if (propiedad == QLatin1String("MeCaption")) {
                // a caption changed at run time is kept
                if (Vb::Trim(formulario->windowTitle()) == objeto) formulario->setWindowTitle(texto);
                continue;
            }
            QWidget* c = Control(formulario, objeto, indice);
            // Rows whose control no longer exists on the form are skipped.
            if (!c) continue;
            if (propiedad == QLatin1String("Caption")) {
                if (auto* l = qobject_cast<QLabel*>(c)) l->setText(texto);
                else if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(texto);
                else if (auto* b = qobject_cast<QAbstractButton*>(c)) b->setText(texto);
            } else if (propiedad == QLatin1String("ToolTipText")) {
                c->setToolTip(texto);
            } else if (propiedad == QLatin1String("TabCaption")) {
                if (auto* t = qobject_cast<QTabWidget*>(c)) t->setTabText(elemento.toInt(), texto);
            } else if (propiedad == QLatin1String("GridCaption")) {
                if (auto* g = qobject_cast<QTableView*>(c); g && g->model())
                    g->model()->setHeaderData(elemento.toInt(), Qt::Horizontal, texto);
            } else if (propiedad == QLatin1String("List")) {
                auto* cb = qobject_cast<QComboBox*>(c);
                if (!cb) continue;
                // Taken before the items are rewritten, because changing the current item of an
                // editable combo also replaces the text in its edit field.
                const int actual = cb->currentIndex();
                const QString mostrado = cb->currentText();
                for (int k = 0; k < cb->count(); ++k) {
                    QString codigo, viejo;
                    PartesItem(cb, cb->itemText(k), codigo, viejo);
                    // Items are matched by code and not by position, so a translation still lands
                    // correctly when the list has another order. Only the first item with the code
                    // is changed.
                    if (codigo != elemento) continue;
                    const QString d = Delimitador(cb);
                    // Rebuilds the item in its own column order, as PartesItem expects it: code
                    // "A" and text "High" become "A;High" with value column 0 and "High;A"
                    // otherwise.
                    cb->setItemText(k, cb->property("ValueCol").toInt() == 0 ? codigo + d + texto : texto + d + codigo);
                    break;
                }
                // the shown text of the combo does not change
                if (indice.isEmpty()) {
                    cb->setCurrentIndex(actual);
                    if (cb->isEditable()) cb->setEditText(mostrado);
                }
            }
        }
    rs.Close();
    Interfaz::RelojArena(false);
}

namespace {

// Collects the actions of the window's menu bar depth first, each submenu's entries right after
// the action that opens it. The list stays empty when the window has no menu bar.
void Acciones(QWidget* ventana, std::vector<QAction*>& r)
{
    std::function<void(QMenu*)> recorre = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            r.push_back(a);
            if (a->menu()) recorre(a->menu());
        }
    };
    if (auto* barra = ventana->findChild<QMenuBar*>())
        for (QAction* a : barra->actions()) {
            r.push_back(a);
            if (a->menu()) recorre(a->menu());
        }
}

} // namespace

QString TraduceTexto(const QString& leyenda)
{
    const QString t = Vb::Trim(leyenda);
    if (t.isEmpty() || t == QLatin1String("-")) return t;
    // The match is exact, including case and any "&" in the caption. The first matching entry
    // decides; when it has no translation, or nothing matches, the trimmed caption itself comes
    // back.
    for (const auto& fila : TraduccionesMenu)
        if (fila[0] == t) return fila[1].isEmpty() ? t : fila[1];
    return t;
}

void TraduceMenu(QWidget* ventana)
{
    // A list with a single entry counts as not loaded, so the menu stays as it is.
    if (SinIdioma() || !ventana || TraduccionesMenu.size() <= 1) return;
    std::vector<QAction*> acciones;
    Acciones(ventana, acciones);
    // The caption now shown is the search key, so a second call looks up the translated texts and
    // not the originals.
    for (QAction* a : acciones)
        if (!a->isSeparator()) a->setText(TraduceTexto(a->text()));
}

void ExportaMenuIdioma(QWidget* ventana)
{
    if (SinIdioma() || !ventana) return;
    // The name is joined without a path separator, so the folder must already end in one. An
    // existing file is emptied on opening, and whatever was filled in there is lost.
    QFile f(CI::CarpetaInstalacion + CI::CodigoAplicacion + IdiomaActual + QStringLiteral(".txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    std::vector<QAction*> acciones;
    Acciones(ventana, acciones);
    for (QAction* a : acciones) {
        const QString t = Vb::Trim(a->text());
        // Each action is judged by its own visibility, so the visible entries of a hidden submenu
        // are still exported.
        if (!a->isVisible() || a->isSeparator() || t.isEmpty() || t == QLatin1String("-")) continue;
        // Every caption gets a line with nothing after the equals sign, such as "&Archivo=",
        // leaving room for the translation. A caption used twice in the menu is written twice.
        f.write(Ansi::Codificar(t + QStringLiteral("=\r\n")));
    }
}

} // namespace RutinasGenerales::Idiomas
