/*
 * Forwards the calls of the text and choice-list interfaces to a real line edit or combo. The
 * QPointer turns null when Qt destroys the widget, so from then on the adapters ignore changes and
 * return an empty text or 0.
 */
#include "platform/ControlesStock.h"

#include <QComboBox>
#include <QLineEdit>

namespace Plataforma {

EntradaTextoQt::EntradaTextoQt(QLineEdit* control) : control_(control) {}
QString EntradaTextoQt::Texto() const { return control_ ? control_->text() : QString(); }
void EntradaTextoQt::PonerTexto(const QString& texto)
{
    if (control_) control_->setText(texto);
}

ListaSeleccionQt::ListaSeleccionQt(QComboBox* control) : control_(control) {}
void ListaSeleccionQt::Limpiar()
{
    if (control_) control_->clear();
}
void ListaSeleccionQt::AgregarItem(const QString& texto)
{
    if (control_) control_->addItem(texto);
}
int ListaSeleccionQt::CantidadItems() const { return control_ ? control_->count() : 0; }
void ListaSeleccionQt::Seleccionar(int indice)
{
    // With -1 the combo is left without a current item.
    if (control_) control_->setCurrentIndex(indice);
}
void ListaSeleccionQt::Habilitar(bool habilitado)
{
    if (control_) control_->setEnabled(habilitado);
}

} // namespace Plataforma
