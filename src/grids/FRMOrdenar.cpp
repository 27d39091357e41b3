/*
 * Builds an ORDER BY clause from the columns the person picks. The constructor offers the captions
 * of the active grid's eligible columns; Agregar and Borra edit the chosen list, whose entries are
 * plain text of the form "caption ASC" or "caption DESC". Aceptar takes those entries apart, finds
 * the columns again by caption and hands the new clause, with the starting text, to
 * ReemplazaOrden. AuxiliarTexto is shared with the caller and must hold the current order before
 * the dialog is built. The order of the entries in the list is the order of the sort keys.
 */
#include "grids/FRMOrdenar.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/Vb.h"
#include "grids/ComandosGrilla.h"
#include "platform/Interfaz.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RutinasGrilla;

FRMOrdenar::FRMOrdenar(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMOrdenar"));
    setWindowTitle(QStringLiteral("Ordenar"));
    LSTColumnas = new QListWidget(this);
    LSTColumnas->setObjectName(QStringLiteral("LSTColumnas"));
    LSTOrden = new QListWidget(this);
    LSTOrden->setObjectName(QStringLiteral("LSTOrden"));
    CMDAgregar[0] = new QPushButton(QStringLiteral("Asc >"), this);
    CMDAgregar[1] = new QPushButton(QStringLiteral("Des >"), this);
    CMDBorra = new QPushButton(QStringLiteral("<"), this);
    CMDBorraTodo = new QPushButton(QStringLiteral("<<"), this);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {CMDAgregar[0], CMDAgregar[1], CMDBorra, CMDBorraTodo}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    auto* botones = new QVBoxLayout;
    for (QPushButton* b : {CMDAgregar[0], CMDAgregar[1], CMDBorra, CMDBorraTodo}) botones->addWidget(b);
    botones->addStretch();
    auto* l = new QGridLayout(this);
    l->addWidget(LSTColumnas, 0, 0);
    l->addLayout(botones, 0, 1);
    l->addWidget(LSTOrden, 0, 2);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(CMDAceptar);
    pie->addWidget(CMDCancelar);
    l->addLayout(pie, 1, 0, 1, 3);

    connect(CMDAgregar[0], &QPushButton::clicked, this, [this]() { Agregar(false); });
    connect(CMDAgregar[1], &QPushButton::clicked, this, [this]() { Agregar(true); });
    connect(CMDBorra, &QPushButton::clicked, this, &FRMOrdenar::Borra);
    connect(CMDBorraTodo, &QPushButton::clicked, LSTOrden, &QListWidget::clear);
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMOrdenar::Aceptar);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double click follows ctrl_, which eventFilter maintains: with Ctrl held the column is
    // added as descending, otherwise as ascending.
    connect(LSTColumnas, &QListWidget::itemDoubleClicked, this, [this]() { Agregar(ctrl_); });
    connect(LSTOrden, &QListWidget::itemDoubleClicked, this, &FRMOrdenar::Borra);
    // Enter and Ctrl are caught on the lists themselves, before the dialog can treat Enter as a
    // press of its default button.
    LSTColumnas->installEventFilter(this);
    LSTOrden->installEventFilter(this);

    RutinasGenerales::InicioFormulario(this, false);
    if (Grilla* g = GrillaActiva) {
        for (int i = 0; i < g->CantidadColumnas(); ++i) {
            const auto& c = g->Columna(i);
            if (!c.Visible) continue;
            // With a filter bar on the grid, a column must also have its filter button to be
            // offered for sorting.
            if (g->FilterBar && !c.FilterButton) continue;
            if (c.Caption.trimmed() == QLatin1String("Descripción Materia Prima")) continue;
            LSTColumnas->addItem(c.Caption);
        }
    }
    if (LSTColumnas->count() > 0) LSTColumnas->setCurrentRow(0);
    // Trimmed once and remembered, since Aceptar needs the starting text as the base for its
    // replacement. Cancelling leaves the trimmed text in place.
    AuxiliarTexto = AuxiliarTexto.trimmed();
    inicial_ = AuxiliarTexto;
}

// Adds the current column at the end of the chosen list, then moves the selection one row down, so
// repeated presses walk through the columns. On the last row the selection stays where it is.
void FRMOrdenar::Agregar(bool descendente)
{
    auto* item = LSTColumnas->currentItem();
    if (!item) return;
    const QString c = item->text();
    bool esta = false;
    for (int i = 0; i < LSTOrden->count(); ++i)
        if (LSTOrden->item(i)->text().left(c.size()) == c) esta = true;
    // Aceptar cuts off the last four characters to find the direction, so a suffix of another
    // length would break it.
    if (!esta) LSTOrden->addItem(c + (descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    if (LSTColumnas->currentRow() + 1 < LSTColumnas->count()) LSTColumnas->setCurrentRow(LSTColumnas->currentRow() + 1);
}

void FRMOrdenar::Borra()
{
    const int r = LSTOrden->currentRow();
    if (r < 0) return;
    // takeItem gives up the list's ownership of the item, so it has to be deleted here.
    delete LSTOrden->takeItem(r);
    // Keeps a row selected so that Borra can be repeated: removing row 2 of three selects row 1,
    // removing row 0 leaves the new row 0 selected.
    if (LSTOrden->count() > 0) LSTOrden->setCurrentRow(std::min(r, LSTOrden->count() - 1));
}

void FRMOrdenar::Aceptar()
{
    Interfaz::RelojArena(true);
    Grilla* g = GrillaActiva;
    QString resultado;
    if (g) {
        // Grouping is rebuilt from scratch out of the chosen entries, so columns from an earlier
        // choice don't remain grouped.
        g->GroupColumns.clear();
        for (int k = 0; k < LSTOrden->count(); ++k) {
            const QString e = LSTOrden->item(k)->text();
            // Both suffixes fit in four characters: "Fecha DESC" gives "DESC" and "Fecha", and
            // "Fecha ASC" gives " ASC", trimmed to "ASC", and "Fecha".
            const QString dir = Vb::Right(e, 4).trimmed();
            const QString caption = Vb::Left(e, e.size() - 4).trimmed();
            int col = -1;
            for (int i = 0; i < g->CantidadColumnas() && col < 0; ++i)
                if (g->Columna(i).Caption == caption) col = i;
            if (col < 0) continue;
            // The first column found opens the clause and later ones follow a comma, in the form "
            // ORDER BY key1 DESC,key2 ASC". Entries without a matching column were skipped above
            // and leave no stray comma.
            resultado += resultado.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(",");
            resultado += ClaveColumna(g->Columna(col).DataField, ClonGrilla) + QLatin1Char(' ') + dir;
            // In the group view the sort columns also become the grouping columns, with an arrow
            // in the heading for the direction.
            if (g->DataView == 2) {
                g->GroupColumns.push_back(col);
                g->Columna(col).HeadPicture = dir == QLatin1String("DESC") ? QStringLiteral("SortDown") : QStringLiteral("SortUp");
            }
        }
    }
    // An empty list, or no active grid, passes an empty clause on.
    AuxiliarTexto = ReemplazaOrden(inicial_, resultado);
    Interfaz::RelojArena(false);
    Interfaz::DoEvents();
    accept();
}

bool FRMOrdenar::eventFilter(QObject* o, QEvent* e)
{
    if (o == LSTColumnas && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Control) ctrl_ = true;
    // Releasing any key ends the Ctrl state, not just releasing Ctrl.
    if (o == LSTColumnas && e->type() == QEvent::KeyRelease) ctrl_ = false;
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == LSTColumnas) Agregar(ctrl_);
            else if (o == LSTOrden) Borra();
            // Reporting the key as handled keeps Enter from also closing the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
