#pragma once
// Supplier record, table PROVEEDO: name and address, tax identifiers,
// withholding settings, accounting imputations, bank-payment data and stamps.
#include "records/engine/RegistroEntidad.h"

#include <QStringList>
#include <functional>
#include <vector>

// The columns, in insert order: X(column, kind, property, default).
#define CLSPROVEEDO_COLUMNAS(X) \
    X(NUMERO, Texto, Numero, "")                 \
    X(RAZONSOC, Texto, RAZONSOC, "")             \
    X(DIRECCION, Texto, DIRECCION, "")           \
    X(LOCALIDAD, Texto, LOCALIDAD, "")           \
    X(CODPOSTAL, Texto, CODPOSTAL, "")           \
    X(PROVINCIA, Texto, PROVINCIA, "")           \
    X(PAIS, Texto, PAIS, "")                     \
    X(GLN, Texto, GLN, "")                       \
    X(IMPUESTO, Texto, IMPUESTO, "")             \
    X(CUIT, Texto, CUIT, "")                     \
    X(IGRBRT, Texto, IGRBRT, "")                 \
    X(CALCPIBPR, Texto, CALCPIBPR, "N")          \
    X(TELEFONOS, Texto, TELEFONOS, "")           \
    X(DESCUENTO, Simple, DESCUENTO, 0)           \
    X(CODFACT, Texto, CODFACT, "")               \
    X(CONDCPA, Texto, CONDCPA, "")               \
    X(TRANSPORTE, Texto, TRANSPORTE, "")         \
    X(FECULTVTA, FechaPos, FECULTVTA, 0.0)       \
    X(FECVALCON, FechaPos, FECVALCON, 0.0)       \
    X(IMPUTACML, Texto, IMPUTACML, "")           \
    X(IMPUTACME, Texto, IMPUTACME, "")           \
    X(AGRUPA, Texto, Agrupa, "")                 \
    X(ESTADOCI, Texto, ESTADOCI, "")             \
    X(RETIVA, Texto, RETIVA, "N")                \
    X(RETGAN, Texto, RETGAN, "")                 \
    X(RETSUS, Texto, RETSUS, "N")                \
    X(RETSUSS, Texto, RetSUSS, "N")              \
    X(RETSEGUR, Texto, RETSEGUR, "N")            \
    X(RETCONSTRU, Texto, RETCONSTRU, "N")        \
    X(ORDENCHEQ, Texto, ORDENCHEQ, "")           \
    X(ORDENBONO, Texto, OrdenBono, "")           \
    X(GENERAEST, Texto, GENERAEST, "S")          \
    X(CODIGOCUIT, Texto, CODIGOCUIT, "")         \
    X(AUXILIAR1, Texto, AUXILIAR1, "")           \
    X(AUXILIAR2, Texto, AUXILIAR2, "")           \
    X(AUXILIAR3, Texto, AUXILIAR3, "")           \
    X(AUXILIAR4, Texto, AUXILIAR4, "")           \
    X(EMAIL, Texto, EMAIL, "")                   \
    X(WEB, Texto, WEB, "")                       \
    X(FECVTOGAN, FechaPos, FECVTOGAN, 0.0)       \
    X(FECVTOIVA, FechaPos, FECVTOIVA, 0.0)       \
    X(FECVTOSUSS, FechaPos, FECVTOSUSS, 0.0)     \
    X(FECALTA, FechaPos, FECALTA, 0.0)           \
    X(USUARIO, Texto, USUARIO, "")               \
    X(FECMOD, FechaPos, FECMOD, 0.0)             \
    X(USRMOD, Texto, USRMOD, "")                 \
    X(EXCLUSIONIVA, Simple, EXCLUSIONIVA, 0)     \
    X(FECVTOEXI, FechaPos, FECVTOEXI, 0.0)       \
    X(EXCLUSIONGAN, Simple, EXCLUSIONGAN, 0)     \
    X(FECVTOEXG, FechaPos, FECVTOEXG, 0.0)       \
    X(FECINFBCO, FechaPos, FECINFBCO, 0.0)       \
    X(FORMAPAGO, Texto, FORMAPAGO, "")           \
    X(CUENTA, Texto, Cuenta, "")                 \
    X(SERVICIOS, Texto, SERVICIOS, "BC")         \
    X(FISCAL, Texto, FISCAL, "N")                \
    X(RETLIM, Texto, RETLIM, "N")                \
    X(FECINHAB, FechaPos, FECINHAB, 0.0)         \
    X(CCOSTOSML, Texto, CCOSTOSML, "")           \
    X(CCOSTOSME, Texto, CCOSTOSME, "")           \
    X(ANEGOCIOML, Texto, ANEGOCIOML, "")         \
    X(ANEGOCIOME, Texto, ANEGOCIOME, "")         \
    X(IMPUTACRML, Texto, IMPUTACRML, "")         \
    X(IMPUTACRME, Texto, IMPUTACRME, "")         \
    X(CCOSTOSRML, Texto, CCOSTOSRML, "")         \
    X(CCOSTOSRME, Texto, CCOSTOSRME, "")         \
    X(ANEGOCIORML, Texto, ANEGOCIORML, "")       \
    X(ANEGOCIORME, Texto, ANEGOCIORME, "")       \
    X(TERCERMONEDA, Texto, TERCERMONEDA, "")     \
    X(CODOTRSIS, Texto, CODOTRSIS, "")           \
    X(CODPAIS, Texto, CodPais, "")               \
    X(RG3164, Texto, RG3164, "N")                \
    X(CONDGAN, Texto, CONDGAN, "00")             \
    X(VINCULADO, Texto, VINCULADO, "N")          \
    X(IDTRIBUTARIA1, Texto, IDTRIBUTARIA1, "")   \
    X(FANTASIA, Texto, FANTASIA, "")             \
    X(SITUACIONTRIB, Texto, SITUACIONTRIB, "01") \
    X(ABSORBERIVA, Texto, ABSORBERIVA, "N")      \
    X(ABSORBERRENTA, Texto, ABSORBERRENTA, "N")  \
    X(RETIIBBCONF, Texto, RETIIBBCONF, "N")      \
    X(PERSONA, Texto, PERSONA, "J")              \
    X(EXTERIOR, Texto, EXTERIOR, "N")

class ClsProveedo : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSPROVEEDO_COLUMNAS)

    ClsProveedo();
    static const Registros::Definicion& Definicion();

    bool Leer(const QString& IDNumero = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    // Reads the supplier whose code in another system is IDNumero (used as given).
    bool LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente = false);
    // The supplier's addresses of one kind, on one line separated by ";".
    QString LeerEmail(const QString& IDTipo);
    bool Existe(const QString& IDNumero = QString(), bool MensajeExistente = false);
    // Another supplier with the same tax number, written with or without dashes:
    // the object then holds its NUMERO and RAZONSOC.
    bool ExisteMismaCUIT(const QString& IDNumero, const QString& IDCUIT, const QString& IDCUITSinGuiones);
    // Deletes the dependent rows and the supplier, in order.
    bool Eliminar(const QString& IDNumero = QString());
    bool VerificarEliminacion(const QString& IDNumero = QString(), bool MensajeEliminacion = false);
    // Finds by gross-income number, tax number or code in another system.
    bool Buscar(const QString& IDNumero);
    // Finds by code in another system, else by own code.
    bool Buscar2(const QString& IDNumero);
    bool ActualizarFechaUltModificacion(const QString& IDNumero = QString());
    // Whether the supplier has partner rows.
    bool ComposicionSocietaria(const QString& IDNumero = QString());

    // Rows for the external system of some installations (KAND, VESO).
    bool KandrixGrabar(const QString& Opcion);
    bool KandrixEliminar(const QString& IDNumero);
    // True when the connection's installation code feeds the external system.
    bool AlimentaSistemaExterno() const;

protected:
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloClausula() const override { return QStringLiteral("Proveedor"); }
};

namespace RutinasZebrio {

// Partner grid: one row per member (a QStringList of at least 7 columns):
// code, name, share, withholding code, its expiry, exclusion %, its expiry.
using GrillaIntegrantes = std::vector<QStringList>;

// Fills the grid with the supplier's members whose share is above 0, ordered
// by member code; grows the grid when it has too few rows.
bool CargaIntegrantesSociedad(const QString& Proveedor, GrillaIntegrantes& Grilla);
// Replaces the supplier's member rows by the grid's rows with a code and a
// share above 0.
bool GrabaIntegrantesSociedad(const QString& Proveedor, const GrillaIntegrantes& Grilla);

} // namespace RutinasZebrio
