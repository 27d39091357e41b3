/*
 * Stores and queries supplier-article relations through the generic record engine. A definition
 * built once supplies the table, its columns and the SECUENCIA key, and the constructor hands it
 * to the base class. Reads, existence checks and deletes by key turn the number into text and
 * delegate to the engine, while the lookup by article and supplier runs its own query.
 */
#include "records/suppliers/ClsRpaitems.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("RPAITEMS"), QStringLiteral("Relación Proveedor/Articulo"),
                 RIVI_DEFCOLUMNAS(CLSRPAITEMS_COLUMNAS));
    d.clave = {ClsRpaitems::cSECUENCIA};
    d.columnaAutonumerica = ClsRpaitems::cSECUENCIA;
    d.columnas[ClsRpaitems::cSECUENCIA].banderas |= SinDiferencias;
    return d.Preparar();
}

} // namespace

const Definicion& ClsRpaitems::Definicion()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // records.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsRpaitems::ClsRpaitems() : RegistroEntidad(Definicion()) {}

QString ClsRpaitems::TextoInexistente(const QStringList& claves) const
{
    // value(0) gives an empty string when the list is empty, where indexing would fail.
    return QStringLiteral("Relación Proveedor/Articulo ") + claves.value(0) + QStringLiteral(" Inexistente.");
}

QString ClsRpaitems::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Relación Proveedor/Articulo ") + claves.value(0) + QStringLiteral(" Existente.");
}

bool ClsRpaitems::Leer(qint32 IDSecuencia, bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({QString::number(IDSecuencia)}, MensajeInexistente, poClausula);
}

bool ClsRpaitems::Existe(qint32 IDSecuencia, bool MensajeExistente)
{
    return ExisteClave({QString::number(IDSecuencia)}, MensajeExistente);
}

bool ClsRpaitems::ExisteArtProv(const QString& IDArticulo, const QString& IDProveedor)
{
    // One matching row or several give the same answer; the reader is closed in both outcomes.
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT SECUENCIA FROM RPAITEMS WHERE ARTICULO = ") + Comillas(IDArticulo) +
                                      QStringLiteral(" AND PROVEEDOR = ") + Comillas(IDProveedor),
                                  rs, TituloLeer());
    CerrarLectura(rs);
    return hay;
}

bool ClsRpaitems::Eliminar(qint32 IDSecuencia)
{
    const QStringList k = {QString::number(IDSecuencia)};
    return EjecutarEnFila(BorraDe() + QStringLiteral(" RPAITEMS") + CondicionClave(k),
                          QStringLiteral("Eliminando Relación Proveedor/Articulo"), k);
}
