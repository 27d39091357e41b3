#pragma once
// A Paraguayan company that issues electronic documents, and the table rows
// the issuing reads; shared by the issuing tests and the dispatch tests.
#include "data/Types.h"
#include "einvoice/ClsCtacliWSFE.h"

#include <QString>
#include <QStringList>

namespace EmpresaSifen {

// The company; its certificate is the client certificate the service demands.
inline void Empresa(const QString& p12, const QString& clave)
{
    Types::ParametrosEmpresa = {};
    auto& p = Types::ParametrosEmpresa;
    p.Pais = QStringLiteral("P");
    p.RedondeoTotalComprobante = 50;
    p.CuitNumerico = QStringLiteral("800695631");
    p.TipoPersona = QStringLiteral("J");
    p.LongitudSucursal = 6;
    p.SucursalFE = QStringLiteral("001001");
    p.WSModo = QStringLiteral("T");
    p.WSSincronico = QStringLiteral("S");
    p.NombreEmpresa = QStringLiteral("Empresa de Prueba S.A.");
    p.DatoDG56a = QStringLiteral("46510");
    p.DatoDG56b = QStringLiteral("1");
    p.DatoDG57 = QStringLiteral("Comercio al por mayor");
    p.WSSucursalNombre = QStringLiteral("Casa Central");
    p.WSSucursalDireccion = QStringLiteral("Avda. Mariscal López");
    p.WSSucursalDireccionCasa = QStringLiteral("1234");
    p.WSSucursalCodigoProvincia = QStringLiteral("1");
    p.WSSucursalNombreDepartamento = QStringLiteral("CAPITAL");
    p.WSSucursalCodigoDistrito = QStringLiteral("1");
    p.WSSucursalNombreDistrito = QStringLiteral("ASUNCION (DISTRITO)");
    p.WSSucursalCodigoCiudad = QStringLiteral("1");
    p.WSSucursalLocalidad = QStringLiteral("ASUNCION (DISTRITO)");
    p.WSSucursalTelefono = QStringLiteral("021123456");
    p.WSSucursalEMail = QStringLiteral("ventas@ejemplo.com.py");
    p.WSCertificado = p12;
    p.WSCertificadoClave = clave;
    p.WSIndicarCertificado = QStringLiteral("S");
    p.WSCertificadoSujeto = QStringLiteral("CN=cliente");
    p.WSClaveSecretaID = QStringLiteral("0001");
    p.WSClaveSecreta = QStringLiteral("ABCD0000000000000000000000000000");
}

// The rows the issuing reads: the voucher kind, the identity kind, the
// country and the receiver's place.
inline QStringList Tablas()
{
    QStringList r;
    for (const auto& [clave, funcion] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("SI121FCA"), QStringLiteral("Factura").leftJustified(15) + QStringLiteral("FC")},
             {QStringLiteral("SI211RUC"), QStringLiteral("RUC").leftJustified(20) + QStringLiteral("C")},
             {QStringLiteral("SI281586"), QStringLiteral("PARAGUAY").leftJustified(35) + QStringLiteral("PRY  Paraguay")}})
        r << QStringLiteral("INSERT INTO TABLAS (CLAVE, FUNCION) VALUES ('") + clave + QStringLiteral("', '") + funcion +
                 QStringLiteral("')");
    r << QStringLiteral("INSERT INTO GEOGRAFICA (CODDEP, CODDIS, CODCIU, DEPARTAMENTO, DISTRITO, CIUDAD) "
                        "VALUES ('1', '001', '0001', 'CAPITAL', 'ASUNCION (DISTRITO)', 'ASUNCION (DISTRITO)')");
    return r;
}

// An item at 10 % whose amounts come unrounded from the voucher's arithmetic
// (price times quantity, the base the total over 1.1), in the voucher's
// VAT table too.
inline void ItemSinRedondear(ClsCtacliWSFE& c, int i, double cantidad, double precio)
{
    const double importe = precio * cantidad;
    if (c.ITCODIGO(i).isEmpty()) c.ITCODIGO.Fijar(i, QStringLiteral("00") + QString::number(i + 1));
    if (c.ITDESCRIPCION(i).isEmpty()) c.ITDESCRIPCION.Fijar(i, QStringLiteral("Artículo ") + QString::number(i + 1));
    c.ITPRESENTACIONFISCO.Fijar(i, QStringLiteral("77"));
    c.ITUNIDADMEDIDA.Fijar(i, QStringLiteral("UNI"));
    c.ITCANTIDAD.Fijar(i, cantidad);
    c.ITPRECIO.Fijar(i, precio);
    c.ITIMPBRUTO.Fijar(i, importe);
    c.ITIMPORTE.Fijar(i, importe);
    c.ITGRAVADO.Fijar(i, importe / 1.1);
    c.ITIVA.Fijar(i, importe - importe / 1.1);
    c.SetITIVAAlic(i, 10);
    c.IVABaseImp.Fijar(0, (i == 0 ? 0 : c.IVABaseImp(0)) + importe / 1.1);
    c.IVAImporte.Fijar(0, (i == 0 ? 0 : c.IVAImporte(0)) + importe - importe / 1.1);
    c.SetIVAAlic(0, 10);
    c.TOTALML = (i == 0 ? 0 : c.TOTALML) + importe;
}

} // namespace EmpresaSifen
