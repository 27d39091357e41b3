#pragma once
// Customer delivery addresses, table CLTESENTREGA: numbered lines ("001" to
// "999") with address, contact, carrier, an enabled and a default flag.
#include "codes/Tabla.h"
#include "records/engine/RegistroEntidad.h"

#include <functional>

// The columns, in insert order: X(column, kind, property, default).
#define CLSCLTESENTREGA_COLUMNAS(X) \
    X(CLIENTE, Texto, Cliente, "")            \
    X(RENGLON, Texto, Renglon, "")            \
    X(TIPO, Texto, TIPO, "Deposito")          \
    X(DIRECCION, Texto, DIRECCION, "")        \
    X(LOCALIDAD, Texto, LOCALIDAD, "")        \
    X(CODPOSTAL, Texto, CODPOSTAL, "")        \
    X(PROVINCIA, Texto, PROVINCIA, "")        \
    X(PAIS, Texto, PAIS, "")                  \
    X(TELEFONOS, Texto, TELEFONOS, "")        \
    X(CONTACTO, Texto, CONTACTO, "")          \
    X(DISTANCIA, Texto, DISTANCIA, "")        \
    X(TRANSPORTE, Texto, TRANSPORTE, "")      \
    X(COMENTARIO, Texto, COMENTARIO, "")      \
    X(HABILITADO, Texto, HABILITADO, "S")     \
    X(PREDETERMINADO, Texto, PREDETERMINADO, "S") \
    X(GLN, Texto, GLN, "")

class ClsCLTESENTREGA : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSCLTESENTREGA_COLUMNAS)

    ClsCLTESENTREGA();
    static const Registros::Definicion& Definicion();

    // The customer's highest line number; 0 without addresses.
    int ObtenerUltimoRenglon(const QString& IDCliente);
    bool Leer(const QString& IDCliente = QString(), const QString& IDRenglon = QString(),
              bool MensajeInexistente = false, const QString& poClausula = QString());
    bool Existe(const QString& IDCliente = QString(), const QString& IDRenglon = QString(),
                bool MensajeExistente = false, bool MensajeInexistente = false);
    bool Eliminar(const QString& IDCliente = QString(), const QString& IDRenglon = QString());
    // No table depends on a delivery address: it may always be deleted.
    bool VerificarEliminacion(const QString& IDNumero = QString(), bool MensajeEliminar = false);

    // Rows for the external system of some installations (KAND, VESO).
    bool KandrixGrabar(const QString& Opcion);

protected:
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
};

namespace RutinasZebrio {

// Columns of the delivery-address grid array.
namespace ColDomicilio {
enum : int {
    Tipo = 0, Direccion = 1, Localidad = 2, CodPostal = 3, NombreProvincia = 4, NombrePais = 5, Telefonos = 6,
    Contacto = 7, NombreTransporte = 8, Distancia = 9, Habilitado = 10, Predeterminado = 11, Comentario = 12,
    Renglon = 21, Provincia = 22, Pais = 23, Transporte = 24, HabilitadoCodigo = 25, PredeterminadoCodigo = 26,
    Gln = 27, Ultima = 30
};
}

// Fills the array (one row per address, 31 columns) with the customer's
// addresses: all of them, or only the enabled ones.
void CargaDomiciliosEntrega(const QString& Cliente, bool Todos, TablaTexto& Grilla);
// Saves every address row of the array, the default ones last, numbering
// new lines; stops at the first failure.
bool CopiaDomiciliosEntrega(const QString& Cliente, TablaTexto& Grilla);

} // namespace RutinasZebrio
