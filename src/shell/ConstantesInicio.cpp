#include "shell/ConstantesInicio.h"

namespace ConstantesInicio {

int Main(const QString& comando)
{
    Q_UNUSED(comando);
    return 0;
}

} // namespace ConstantesInicio
