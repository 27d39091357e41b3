/*
 * Builds a titled box of radio buttons that each stand for a text value, keeping value and button
 * paired in order of addition so the choice can be read or set by value.
 */
#include "grids/ListaOpciones.h"

#include <QRadioButton>
#include <QVBoxLayout>

ListaOpciones::ListaOpciones(const QString& titulo, QWidget* padre) : QGroupBox(titulo, padre)
{
    new QVBoxLayout(this);
}

void ListaOpciones::Agrega(const QString& valor, const QString& texto)
{
    auto* b = new QRadioButton(texto, this);
    layout()->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Q_EMIT Cambio();
    });
    opciones_.emplace_back(valor, b);
    // The first option starts checked, which already emits Cambio from inside this call.
    if (opciones_.size() == 1) b->setChecked(true);
}

QString ListaOpciones::Valor() const
{
    for (const auto& [v, b] : opciones_)
        if (b->isChecked()) return v;
    return {};
}

void ListaOpciones::SetValor(const QString& valor)
{
    if (auto* b = Opcion(valor)) b->setChecked(true);
}

QRadioButton* ListaOpciones::Opcion(const QString& valor) const
{
    for (const auto& [v, b] : opciones_)
        if (v == valor) return b;
    return nullptr;
}
