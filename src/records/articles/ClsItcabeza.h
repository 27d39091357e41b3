/*
 * Declares the header record, built on RegistroEntidad from one column list. Reading, checking and
 * deleting work with a four-part key of date, movement code, number and letter, with a second read
 * by the real number. The Actualiza methods stand apart from a full save: each writes a few
 * columns with its own statement. Some act on the loaded header and need its key to be complete,
 * while ActualizaEstadoFisco acts on whichever header its arguments name.
 */
#pragma once
// Header of a stock movement, table ITCABEZA: one object is one header. Its
// item lines (ClsItitems) carry the same four key columns.
#include "records/engine/RegistroEntidad.h"

// The columns, in insert order: X(column, kind, property, default). CONTROL
// and NOMBRE to SEMI take part only on some countries and installations.
#define CLSITCABEZA_COLUMNAS(X) \
    X(FECEMISION, Fecha, FecEmision, 0.0)                      \
    X(CODMOV, Texto, CodMov, "")                               \
    X(NROCOMP, Texto, NROCOMP, "")                             \
    X(LETRA, Texto, LETRA, "X")                                \
    X(NROREAL, Texto, NROREAL, "")                             \
    X(CLTEPROV, Texto, CLTEPROV, "")                           \
    X(CLIENTE, Texto, Cliente, "")                             \
    X(VENDEDOR, Texto, Vendedor, "")                           \
    X(TRANSPORTE, Texto, TRANSPORTE, "")                       \
    X(FECVENC, Fecha, FECVENC, 0.0)                            \
    X(CONDVENTA, Texto, CONDVENTA, "")                         \
    X(ACTUALIZA, Simple, Actualiza, 0)                         \
    X(BONIFICA, Simple, BONIFICA, 0)                           \
    X(BONIFICA1, Simple, BONIFICA1, 0)                         \
    X(BONIFICA2, Simple, BONIFICA2, 0)                         \
    X(BONIFICAESP, Simple, BONIFICAESP, 0)                     \
    X(RECFINAN, Simple, RECFINAN, 0)                           \
    X(NROREF, Texto, NROREF, "")                               \
    X(COMENTARIO, Texto, COMENTARIO, "")                       \
    X(APLICADO, Texto, APLICADO, "")                           \
    X(COTIZACION, Doble, Cotizacion, 0)                        \
    X(NROORDPRO, Texto, NROORDPRO, "")                         \
    X(NROPEDIDO, Texto, NROPEDIDO, "")                         \
    X(NROREMITO, Texto, NROREMITO, "")                         \
    X(NROREMITOREAL, Texto, NROREMITOREAL, "")                 \
    X(PEDREM, Texto, PEDREM, "")                               \
    X(FECALTA, Fecha, FECALTA, 0.0)                            \
    X(USUARIO, Texto, USUARIO, "")                             \
    X(FECMOD, Fecha, FECMOD, 0.0)                              \
    X(USRMOD, Texto, USRMOD, "")                               \
    X(OPERACION, Texto, Operacion, "")                         \
    X(MONEDAORIG, Texto, MONEDAORIG, "L")                      \
    X(MONEDAIMP, Texto, MONEDAIMP, "L")                        \
    X(LEYENDA, Texto, LEYENDA, "")                             \
    X(NROCOMPROV, Texto, NROCOMPROV, "")                       \
    X(CUENTA, Texto, Cuenta, "")                               \
    X(CCOSTOS, Texto, CCOSTOS, "")                             \
    X(ANEGOCIO, Texto, ANEGOCIO, "")                           \
    X(FECTRANS, Fecha, FECTRANS, 0.0)                          \
    X(FECANULACION, Fecha, FECANULACION, 0.0)                  \
    X(USRANULACION, Texto, USRANULACION, "")                   \
    X(MOTANULACION, Texto, MOTANULACION, "")                   \
    X(CODANULACION, Texto, CODANULACION, "")                   \
    X(FECEMIORIG, Fecha, FECEMIORIG, 0.0)                      \
    X(CODMOVORIG, Texto, CODMOVORIG, "")                       \
    X(NROCOMORIG, Texto, NROCOMORIG, "")                       \
    X(LETRAORIG, Texto, LETRAORIG, "")                         \
    X(ORDENIMP, Texto, ORDENIMP, "")                           \
    X(FILLER, Texto, FILLER, "")                               \
    X(ENTREGA, Texto, ENTREGA, "")                             \
    X(RAZONSOC, Texto, RAZONSOC, "")                           \
    X(DIRECCION, Texto, DIRECCION, "")                         \
    X(LOCALIDAD, Texto, LOCALIDAD, "")                         \
    X(CODPOSTAL, Texto, CODPOSTAL, "")                         \
    X(PROVINCIA, Texto, PROVINCIA, "")                         \
    X(PAIS, Texto, PAIS, "")                                   \
    X(CODIGOCUIT, Texto, CODIGOCUIT, "")                       \
    X(CUIT, Texto, CUIT, "")                                   \
    X(IGRBRT, Texto, IGRBRT, "")                               \
    X(CAI, Texto, Cai, "")                                     \
    X(VTOCAI, Fecha, VTOCAI, 0.0)                              \
    X(FISCAL, Texto, FISCAL, "N")                              \
    X(ESTADOFISCO, Texto, EstadoFisco, "")                     \
    X(MOTIVO, Texto, MOTIVO, "")                               \
    X(MOTIVOBONIFICACIONES, Texto, MOTIVOBONIFICACIONES, "")   \
    X(LOTEPROD, Entero, LoteProd, 0)                           \
    X(DISTANCIA, Texto, DISTANCIA, "")                         \
    X(LETRAREMCLTE, Texto, LETRAREMCLTE, "")                   \
    X(NROREMCLTE, Texto, NROREMCLTE, "")                       \
    X(FECREMCLTE, FechaPos, FECREMCLTE, 0.0)                   \
    X(BULTOSEMP, Entero, BULTOSEMP, 0)                         \
    X(CDC, Texto, CDC, "")                                     \
    X(CONTROL, Texto, Control, "")                             \
    X(NOMBRE, Texto, Nombre, "")                               \
    X(DOCUMENTO, Texto, DOCUMENTO, "")                         \
    X(CHASIS, Texto, CHASIS, "")                               \
    X(SEMI, Texto, SEMI, "")                                  

// Four texts start with a value: LETRA "X", MONEDAORIG and MONEDAIMP "L", and FISCAL "N". As LETRA
// is part of the key, a new header already has that part, while date, code and number must be set
// before the updates by own key accept it.
class ClsItcabeza : public Registros::RegistroEntidad {
public:
    // A row such as CODMOV, Texto, CodMov gives the index cCODMOV, used by the definition, and the
    // property CodMov, used both to read and to set the value. The spelling differs between the
    // two in several rows, so take each from the list.
    RIVI_COLUMNAS(CLSITCABEZA_COLUMNAS)

    ClsItcabeza();
    // Gives the same shared definition to every header, so nothing that depends on one object or
    // one connection may be stored in it.
    static const Registros::Definicion& Definicion();

    // A date of 0 counts as not given, like an empty text in the other parts. It can therefore
    // never be used to look for a header whose date is 0.
    bool Leer(double IDFecemision = 0, const QString& IDCodmov = QString(), const QString& IDNrocomp = QString(),
              const QString& IDLetra = QString(), bool MensajeInexistente = false, const QString& poClausula = QString());
    // Takes the real number in place of the key's NROCOMP; the two are equal when an insert found
    // NROREAL blank, but may differ otherwise. A blank IDNroReal means the object's own, and a
    // poClausula that is not blank replaces the whole statement.
    bool LeerPorNroReal(double IDFecemision = 0, const QString& IDCodmov = QString(),
                        const QString& IDNroReal = QString(), const QString& IDLetra = QString(),
                        bool MensajeInexistente = false, const QString& poClausula = QString());
    // The flag asks for a box when the header is found, the opposite case from the flag in Leer.
    bool Existe(double IDFecemision = 0, const QString& IDCodmov = QString(), const QString& IDNrocomp = QString(),
                const QString& IDLetra = QString(), bool MensajeExistente = false);
    bool Eliminar(double IDFecemision = 0, const QString& IDCodmov = QString(), const QString& IDNrocomp = QString(),
                  const QString& IDLetra = QString());

    // Whether a supplier's delivery note with that number is recorded.
    bool ExisteRemito(const QString& Proveedor, const QString& Remito);
    // Writes COT, COTID and COTCI, none of which is in the column list, so the values cannot be
    // read back through properties of this object. Only the last 50 characters of NumeroCI are
    // stored.
    bool ActualizaCOTSolicitado(const QString& NumeroID, const QString& NumeroCI);
    // All four parts that identify the header must be filled in, since blanks are refused and not
    // taken from the object. A blank NuevoEstado returns True and writes nothing.
    bool ActualizaEstadoFisco(double IDFecemision, const QString& IDCodmov, const QString& IDNroReal,
                              const QString& IDLetra, const QString& NuevoEstado);
    // Saves the comment alone, so other changes pending in the object stay unsaved. It does
    // nothing when the comment has not changed.
    bool ActualizarComentario();
    bool ActualizaAsientoGenerado();

protected:
    // Fills NROREAL from NROCOMP when blank, so the number has to be set before the insert; a
    // header stored this way can also be found by LeerPorNroReal.
    void AntesDeInsertar() override;
    // Completes only the delivery note numbers, so an update can also fill the missing one in an
    // older row.
    void AntesDeActualizar() override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloLeer() const override { return QStringLiteral("Leyendo Cabeza Items"); }

private:
    // Copies between NROREMITO and NROREMITOREAL in whichever direction is needed and never
    // overwrites a number already there. Both hooks share it, so insert and update follow one
    // rule.
    void CompletaRemitos();
    // Returns the parts as texts in the order of the key. Blank ones are still blank here; callers
    // pass the list on to ResolverClaves, LeerClave or ExisteClave.
    QStringList Claves(double f, const QString& codmov, const QString& nro, const QString& letra) const;
    // " WHERE FECEMISION = ... AND LETRA = ..." of the object's own key; false
    // (with a box) when a key part is blank.
    bool CondicionPropia(const QString& titulo, QString& condicion);
};
