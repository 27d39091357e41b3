#pragma once
// The decoy table of the Paraguayan and Uruguayan operations: each test file
// runs, through the real caller against the fake service, an answer that
// passes and its decoy variants (Senuelos: copies of its deciding leaves
// with other values in the SOAP Header, after the response, beside our
// node, in another entry), and adds its rows' operations to the table. An
// operation joins the table by having a row; SenuelosTablaTest checks that
// every operation of the two countries has one.
#include "Senuelos.h"

#include "einvoice/Identidad.h"

#include <QSet>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

namespace TablaSenuelos {

// The operations whose decoy rows this test program runs.
inline QSet<const Identidad::Operacion*>& Cubiertas()
{
    static QSet<const Identidad::Operacion*> s;
    return s;
}
// Registers a test file's rows, at start-up.
struct Filas {
    Filas(std::initializer_list<const Identidad::Operacion*> ops)
    {
        for (const Identidad::Operacion* op : ops) Cubiertas().insert(op);
    }
};

// The answer and each decoy variant of it (and all of them at once) read by
// leer, the caller's outcome, stored row and boxes written out: each must
// read as the answer without decoys.
inline void Comprobar(const Senuelos::Pedido& p, const std::function<QString(const QString& respuesta)>& leer)
{
    const QString esperado = leer(p.respuesta);
    const QList<Senuelos::Variante> variantes = Senuelos::Variantes(p);
    EXPECT_FALSE(variantes.isEmpty());
    for (const Senuelos::Variante& v : variantes) EXPECT_EQ(leer(v.texto), esperado) << v.nombre.toStdString();
    EXPECT_EQ(leer(Senuelos::Todos(p)), esperado) << "todos los señuelos a la vez";
}

// The processing results SIFEN writes (ns2 as it writes them), as decoys
// of leaves the answer lacks.
inline QString ResultadoSifen(const char* codigo, const char* mensaje)
{
    return QStringLiteral("<ns2:gResProc xmlns:ns2=\"http://ekuatia.set.gov.py/sifen/xsd\"><ns2:dCodRes>") +
           QLatin1String(codigo) + QStringLiteral("</ns2:dCodRes><ns2:dMsgRes>") + QString::fromUtf8(mensaje) +
           QStringLiteral("</ns2:dMsgRes></ns2:gResProc>");
}

} // namespace TablaSenuelos
