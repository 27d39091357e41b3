#pragma once
#include <QString>

namespace ConstantesInicio {

// The process entry: start-up, the task, shut-down. Returns the exit code.
int Main(const QString& comando);

} // namespace ConstantesInicio
