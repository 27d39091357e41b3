// rivi12: the companion program started as "task/company/user".
#include "shell/ConstantesInicio.h"

int main(int argc, char** argv) { return ConstantesInicio::Programa(argc, argv); }
