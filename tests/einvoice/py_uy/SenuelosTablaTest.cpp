// Every operation of Paraguay and Uruguay has its row in the decoy table
// (TablaSenuelos.h): an answer that passes, read through its real caller
// with decoys beside it, reads as without them. An operation whose answer
// names nothing of the request may have none, and says why.
#include "TablaSenuelos.h"

TEST(TablaSenuelos, EveryParaguayanAndUruguayanOperationHasARow)
{
    int filas = 0;
    for (const Identidad::Operacion* op : Identidad::Operaciones()) {
        if (op->pais != QLatin1String("PY") && op->pais != QLatin1String("UY")) continue;
        if (TablaSenuelos::Cubiertas().contains(op)) {
            ++filas;
            continue;
        }
        EXPECT_FALSE(op->sinIdentidad.isEmpty()) << "sin fila en la tabla de señuelos: " << op->nombre.toStdString();
    }
    EXPECT_GT(filas, 0);
}
