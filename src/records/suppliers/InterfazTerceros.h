#pragma once
// The rows this program appends to the external system's interface tables
// (i_Entidades, i_Entidades_Direcciones, i_Productos,
// i_Productos_Presentaciones) for the installations that feed it. Insert
// only: a change is told by a new row. One writer serves the supplier, the
// customer, the delivery address and the article; it reads the values from
// the record object by column name and reports through it.
#include <QString>
#include <initializer_list>

namespace Registros {
class RegistroEntidad;
}

class InterfazTerceros {
public:
    // tituloError: the title every failure of this writer is reported under.
    InterfazTerceros(Registros::RegistroEntidad& registro, QString tituloError);

    // Whether the connection's installation feeds the external system.
    static bool Alimenta(const Registros::RegistroEntidad& registro);

    // Whether any of the columns differs from its kept value.
    bool Cambio(std::initializer_list<const char*> columnas) const;
    // A text column's current value.
    QString Texto(const char* columna) const;

    // i_Entidades: the entity code, "PRO" or "CLI", RAZONSOC, EMAIL, CUIT and
    // IGRBRT of the object, activo 1 or 0.
    bool Entidad(const QString& codigo, const QString& tipo, bool activo);
    // i_Entidades_Direcciones, with TRANSPORTE, DIRECCION, CODPOSTAL,
    // LOCALIDAD, the name of PROVINCIA and TELEFONOS of the object.
    bool Direccion(const QString& codigoDireccion, const QString& tipo, const QString& codigo, bool principal);
    // i_Productos of the article object.
    bool Producto(const QString& agrupamiento, bool nuevo);
    // i_Productos_Presentaciones of the article object; the EAN as sent (empty = NULL).
    bool Presentacion(const QString& ean);

    // The presentation quantity held at characters 21 to 28 of its FUNCION,
    // rounded half to even; false when it is outside 16 bits.
    static bool CantidadPresentacion(const QString& funcion, qint16& cantidad);

private:
    bool Insertar(const QString& tabla, const QString& idColumna, const QString& secuencia, const QString& columnas,
                  const QString& valores, const QString& titulo);
    // The FUNCION of a parameter row; 1 found, 0 not, -1 on a reported error.
    int LeerFuncion(const QString& clave, const QString& titulo, QString& funcion);
    QString Literal(const char* columna) const;
    QString Numero(const char* columna) const;

    Registros::RegistroEntidad& r_;
    QString tituloError_;
};
