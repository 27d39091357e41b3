/*
 * Declares the record class for one lookup row, with its columns kept in a single macro list. That
 * list feeds both the accessors generated here and the definition built in the .cpp, so the two
 * cannot drift apart.
 */
#pragma once
// One taxpayer-register lookup: a row of AFIPWSCI.
#include "records/engine/RegistroEntidad.h"

// Each entry gives column, type, accessor and initial value. Column and accessor may differ in
// case: XMLENVIADO is reached as XMLEnviado. A new column needs just one line here.
#define CLSAFIPWSCI_COLUMNAS(X)                  \
    X(ID, Largo, ID, 0)                          \
    X(IDWSAA, Largo, IDWSAA, 0)                  \
    X(MODO, Texto, MODO, "P")                    \
    X(CLTEPROV, Texto, CLTEPROV, "")             \
    X(NROCLTEPROV, Texto, NROCLTEPROV, "")       \
    X(RAZONSOCIAL, Texto, RAZONSOCIAL, "")       \
    X(CUIT, Texto, CUIT, "")                     \
    X(XMLENVIADO, Texto, XMLEnviado, "")         \
    X(XMLDEVUELTO, Texto, XMLDEVUELTO, "")       \
    X(RESULTADO, Texto, RESULTADO, "")           \
    X(FECHAVALIDEZ, FechaPos, FECHAVALIDEZ, 0.0) \
    X(CODIGOERROR, Largo, CODIGOERROR, 0)        \
    X(DESCRIPCIONERROR, Texto, DESCRIPCIONERROR, "") \
    X(USUARIO, Texto, USUARIO, "")               \
    X(COMPUTADORA, Texto, COMPUTADORA, "")       \
    X(FECHAALTA, Fecha, FECHAALTA, 0.0)

class ClsAFIPWSCI : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSAFIPWSCI_COLUMNAS)
    ClsAFIPWSCI();
    static const Registros::Definicion& Definicion();

    bool Leer(qint32 ID, bool MensajeInexistente = false, const QString& PoClausula = QString());
    bool Existe(qint32 ID, bool MensajeExistente = false, bool MensajeInexistente = false);
    bool Eliminar(qint32 ID);
    bool VerificarEliminacion(qint32 ID, bool MensajeEliminar);

protected:
    // The engine calls these around its writes, so callers do not invoke them.
    void AntesDeInsertar() override;
    void AntesDeActualizar() override;
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
};
