/*
 * Turns a stored value into its display text through the column's virtual item list, and keeps the
 * in-memory grid. The grid owns its columns and deletes them with itself. Footers sit in a
 * parallel list that grows with each added column, so a position means the same column in both.
 */
#include "platform/ColumnaGrilla.h"

#include <QStringList>

QVector<ValueItem> ColumnaGrilla::ValueItems() const
{
    QVector<ValueItem> todos;
    const int n = CantidadItems();
    todos.reserve(n);
    for (int i = 0; i < n; ++i) todos.append(Item(i));
    return todos;
}

QString ColumnaGrilla::TextoMostrado(const QVariant& valor) const
{
    const QString texto = valor.toString();
    if (Translate()) {
        const int n = CantidadItems();
        for (int i = 0; i < n; ++i) {
            const ValueItem item = Item(i);
            // The first match wins when codes repeat: with items 1 -> "A" and "1" -> "B", a stored
            // 1 shows "A".
            if (item.Value.toString() == texto) return item.DisplayValue;
        }
    }
    return texto;
}

GrillaEnMemoria::GrillaEnMemoria(const QStringList& nombres)
{
    for (const QString& n : nombres) AgregarColumna(n);
}

GrillaEnMemoria::~GrillaEnMemoria() { qDeleteAll(columnas_); }

ColumnaEnMemoria* GrillaEnMemoria::AgregarColumna(const QString& nombre)
{
    columnas_.append(new ColumnaEnMemoria(nombre));
    // Footers already set survive the resize; the new one starts empty with general alignment.
    pies_.resize(columnas_.size());
    return columnas_.last();
}

void GrillaEnMemoria::SetPie(int columna, const QString& texto, int alineacion)
{
    if (columna < 0 || columna >= pies_.size()) return;
    pies_[columna] = {texto, alineacion};
}

QString GrillaEnMemoria::Pie(int columna) const { return pies_.value(columna).texto; }

int GrillaEnMemoria::AlineacionPie(int columna) const { return pies_.value(columna).alineacion; }

ColumnaGrilla* GrillaEnMemoria::Columna(const QString& nombre)
{
    for (ColumnaEnMemoria* c : columnas_)
        if (c->Nombre().compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

ColumnaGrilla* GrillaEnMemoria::Columna(int posicion)
{
    if (posicion < 0 || posicion >= columnas_.size()) return nullptr;
    return columnas_[posicion];
}
