#pragma once
// A company with an exchange-difference setup: note codes, numbering, a
// customer and a supplier with one foreign-currency invoice each, and fake
// issuers that log the record they were handed.
#include "BaseContable.h"

#include "data/Conexiones.h"
#include "data/clsConexion.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/py_uy/RutinasPelvor.h"
#include "platform/VentanaLeyenda.h"
#include "records/customers/ClsCtacli.h"
#include "records/suppliers/ClsCtapro.h"

#include <QDate>
#include <vector>

namespace PruebasDiferencia {

using PruebasLote::Funcion;

inline double D(int a, int m, int d) { return Vb::FechaOle(QDate(a, m, d)); }
inline QString F(int a, int m, int d) { return RutinasBaseDatos::FechaSQL(qint32(D(a, m, d))); }

class BaseDiferencia : public PruebasContables::ContableParam {
protected:
    void SetUp() override;
    void TearDown() override;

    // A voucher-code row: description, kind (16-17), authorisation (26),
    // entry kind and model (50-52), sign (60).
    bool Codigo(const QString& codigo, const QString& tipo, const QString& signo, const QString& autoriza = QStringLiteral(" "));
    // A numbering row with its first counter.
    bool Numerador(const QString& clave, const QString& ultimo);
    // The customer's invoice: head in currency moneda with its rate row.
    void FacturaCliente(const QString& moneda);
    void FacturaProveedor(const QString& moneda);
    // The account rows that apply a receipt to the invoices.
    ClsCtacli FilaCliente(double ml, double me) const;
    ClsCtapro FilaProveedor(double ml, double me) const;
    // Runs the routine for the customer row.
    bool Cliente(double ml, double me, double r, double s);
    bool Proveedor(double ml, double me, double r, double s);
    // Fake issuers: each logs its slot and a copy of the record, then answers
    // with the results given.
    void Emisores(bool acepta = true);

    // The boxes shown, title and text, for failure messages.
    std::string Cajas();

    qint16 respuesta = 0;
    QString signo;
    double totalML = 0, totalME = 0;
    std::vector<std::pair<QString, ClsCtacliWSFE>> llamadas;
    std::shared_ptr<VentanaLeyenda::PuertoGuionado> ventana;
};

} // namespace PruebasDiferencia
