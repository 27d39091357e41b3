/*
 * Forwards decimals to a spin box held by QPointer, so after the widget is destroyed reads give 0.
 */
#include "platform/ControlNumerico.h"

#include <QDoubleSpinBox>

namespace Plataforma {

ControlNumericoQt::ControlNumericoQt(QDoubleSpinBox* control) : control_(control) {}

int ControlNumericoQt::Decimales() const { return control_ ? control_->decimals() : 0; }

void ControlNumericoQt::EstableceDecimales(int decimales)
{
    if (control_) control_->setDecimals(decimales);
}

} // namespace Plataforma
