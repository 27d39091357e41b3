#pragma once
// The automation object of the PDF printer driver. The print engine creates
// it on its first PDF output and keeps it until the program ends; the
// shut-down asks it to close.
#include <memory>

class AutomatizacionPDF {
public:
    virtual ~AutomatizacionPDF() = default;
    // "cClose": asks the driver to end. False when the request failed.
    virtual bool cClose() = 0;
    // "cProgramIsRunning": whether the driver still runs.
    virtual bool cProgramIsRunning() = 0;
};

namespace ConstantesInicio {

extern std::shared_ptr<AutomatizacionPDF> ObjetoPDF;
extern bool ObjetoPDFCreado;

} // namespace ConstantesInicio
