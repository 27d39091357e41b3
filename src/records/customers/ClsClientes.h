#pragma once
// Customer record, table CLIENTES: name and address, tax identifiers, sale
// and invoicing settings, accounting imputations, collection and follow-up
// data, export settings and stamps; plus the delivery address loaded from
// CLTESENTREGA, which is never saved with the customer.
#include "records/engine/RegistroEntidad.h"

#include <functional>

// The columns, in insert order: X(column, kind, property, default). The
// delivery-address values at the end are no columns of CLIENTES.
#define CLSCLIENTES_COLUMNAS(X) \
    X(NUMERO, Texto, Numero, "")                     \
    X(RAZONSOC, Texto, RAZONSOC, "")                 \
    X(DIRECCION, Texto, DIRECCION, "")               \
    X(LOCALIDAD, Texto, LOCALIDAD, "")               \
    X(CODPOSTAL, Texto, CODPOSTAL, "")               \
    X(PROVINCIA, Texto, PROVINCIA, "")               \
    X(PAIS, Texto, PAIS, "")                         \
    X(GLN, Texto, GLN, "")                           \
    X(IMPUESTO, Texto, IMPUESTO, "")                 \
    X(CUIT, Texto, CUIT, "")                         \
    X(IGRBRT, Texto, IGRBRT, "")                     \
    X(TELEFONOS, Texto, TELEFONOS, "")               \
    X(DESCUENTO, Simple, DESCUENTO, 0)               \
    X(DESCUENTOESP, Simple, DESCUENTOESP, 0)         \
    X(CODFACT, Texto, CODFACT, "")                   \
    X(TIPOFACTURACION, Texto, TIPOFACTURACION, "1")  \
    X(CONDVTA, Texto, CONDVTA, "")                   \
    X(CONDVTAFIJA, Texto, CONDVTAFIJA, "N")          \
    X(FECULTVTA, FechaPos, FECULTVTA, 0.0)           \
    X(IMPUTACML, Texto, IMPUTACML, "")               \
    X(IMPUTACME, Texto, IMPUTACME, "")               \
    X(AGRUPA, Texto, Agrupa, "")                     \
    X(ESTADOCI, Texto, ESTADOCI, "")                 \
    X(DOMENTREGA, Texto, DOMENTREGA, "")             \
    X(CONTACTO, Texto, CONTACTO, "")                 \
    X(COBRANZAS, Texto, COBRANZAS, "")               \
    X(FECCREDITO, FechaPos, FECCREDITO, 0.0)         \
    X(IMPCREDITO, Doble, IMPCREDITO, 0)              \
    X(VENDEDOR, Texto, Vendedor, "")                 \
    X(FECINHAB, FechaPos, FECINHAB, 0.0)             \
    X(LISTAPREC, Texto, LISTAPREC, "")               \
    X(LISTAFIJA, Texto, LISTAFIJA, "N")              \
    X(MONEMISION, Texto, MonEmision, "L")            \
    X(COPIASFACT, Texto, COPIASFACT, "1")            \
    X(COPIASREM, Texto, COPIASREM, "1")              \
    X(CCOSTOSML, Texto, CCOSTOSML, "")               \
    X(CCOSTOSME, Texto, CCOSTOSME, "")               \
    X(COBRADOR, Texto, Cobrador, "")                 \
    X(COBASIGNADO, Texto, COBASIGNADO, "")           \
    X(LUGARCOB, Texto, LUGARCOB, "")                 \
    X(LLAMADOS, Texto, LLAMADOS, "")                 \
    X(IVALIBERAD, Simple, IVALIBERAD, 0)             \
    X(GENERAEST, Texto, GENERAEST, "S")              \
    X(FACTURABLE, Texto, Facturable, "S")            \
    X(CODIGOCUIT, Texto, CODIGOCUIT, "")             \
    X(CALCPIBPR, Texto, CALCPIBPR, "N")              \
    X(NUMCTACTE, Texto, NUMCTACTE, "")               \
    X(AUXILIAR1, Texto, AUXILIAR1, "")               \
    X(AUXILIAR2, Texto, AUXILIAR2, "")               \
    X(AUXILIAR3, Texto, AUXILIAR3, "")               \
    X(AUXILIAR4, Texto, AUXILIAR4, "")               \
    X(EMAIL, Texto, EMAIL, "")                       \
    X(WEB, Texto, WEB, "")                           \
    X(FECALTA, FechaPos, FECALTA, 0.0)               \
    X(USUARIO, Texto, USUARIO, "")                   \
    X(FECMOD, FechaPos, FECMOD, 0.0)                 \
    X(USRMOD, Texto, USRMOD, "")                     \
    X(CUENTA, Texto, Cuenta, "")                     \
    X(EXTERIOR, Texto, EXTERIOR, "N")                \
    X(AGENTERET, Texto, AGENTERET, "N")              \
    X(DIFCAMBIO, Texto, DIFCAMBIO, "N")              \
    X(PERCEPIVA, Simple, PERCEPIVA, 0)               \
    X(FECVTOIVA, FechaPos, FECVTOIVA, 0.0)           \
    X(FECPROXLLAM, FechaPos, FECPROXLLAM, 0.0)       \
    X(FECCOBRANZA, FechaPos, FecCobranza, 0.0)       \
    X(ANEGOCIOML, Texto, ANEGOCIOML, "")             \
    X(ANEGOCIOME, Texto, ANEGOCIOME, "")             \
    X(IMPUTACRML, Texto, IMPUTACRML, "")             \
    X(IMPUTACRME, Texto, IMPUTACRME, "")             \
    X(CCOSTOSRML, Texto, CCOSTOSRML, "")             \
    X(CCOSTOSRME, Texto, CCOSTOSRME, "")             \
    X(ANEGOCIORML, Texto, ANEGOCIORML, "")           \
    X(ANEGOCIORME, Texto, ANEGOCIORME, "")           \
    X(CONFENT, Texto, CONFENT, "N")                  \
    X(CODOTRSIS, Texto, CODOTRSIS, "")               \
    X(CATEGORIA, Texto, CATEGORIA, "C")              \
    X(CLAVEPERSONAL, Texto, CLAVEPERSONAL, "")       \
    X(CODPAIS, Texto, CodPais, "")                   \
    X(TIPOEXPORTACION, Texto, TIPOEXPORTACION, "1")  \
    X(IDIOMACOMP, Texto, IDIOMACOMP, "E")            \
    X(MONEDAEXPORTACION, Texto, MONEDAEXPORTACION, "DOL") \
    X(INCOTERMS, Texto, INCOTERMS, "FOB")            \
    X(IDTRIBUTARIA1, Texto, IDTRIBUTARIA1, "")       \
    X(IDTRIBUTARIA2, Texto, IDTRIBUTARIA2, "")       \
    X(FECVALCON, FechaPos, FECVALCON, 0.0)           \
    X(BONIFADTO, Texto, BONIFADTO, "N")              \
    X(VINCULADO, Texto, VINCULADO, "N")              \
    X(COBASIGNO, Texto, COBASIGNO, "")               \
    X(FECCOBALTA, FechaPos, FECCOBALTA, 0.0)         \
    X(VIAEXPORTACION, Texto, VIAEXPORTACION, "1")    \
    X(FANTASIA, Texto, FANTASIA, "")                 \
    X(FECPROXLLAMSC, FechaPos, FECPROXLLAMSC, 0.0)   \
    X(USUARIOSC, Texto, USUARIOSC, "")               \
    X(AUTORIZARFACTURA, Texto, AUTORIZARFACTURA, "N") \
    X(AUTORIZARIMPAGAS, Texto, AUTORIZARIMPAGAS, "N") \
    X(AUTORIZARDESCUENTOS, Texto, AUTORIZARDESCUENTOS, "N") \
    X(PERSONA, Texto, PERSONA, "J")                  \
    X(RENENT, Texto, RENENT, "")                     \
    X(TIPOENT, Texto, TIPOENT, "")                   \
    X(DIREENT, Texto, DIREENT, "")                   \
    X(LOCENT, Texto, LOCENT, "")                     \
    X(CPOENT, Texto, CPOENT, "")                     \
    X(PROENT, Texto, PROENT, "")                     \
    X(PAISENT, Texto, PAISENT, "")                   \
    X(DISTANCIA, Texto, DISTANCIA, "")               \
    X(TRANSPORTE, Texto, TRANSPORTE, "")             \
    X(TELENT, Texto, TELENT, "")                     \
    X(CONENT, Texto, CONENT, "")                     \
    X(COMENT, Texto, COMENT, "")                     \
    X(HABIENT, Texto, HABIENT, "N")                  \
    X(PREDENT, Texto, PREDENT, "N")                  \
    X(GLNENT, Texto, GLNENT, "")

class ClsClientes : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSCLIENTES_COLUMNAS)
    // The columns of CLIENTES; the rest are the delivery-address values.
    static constexpr int cColumnasTabla = cRENENT;

    ClsClientes();
    static const Registros::Definicion& Definicion();

    bool Leer(const QString& IDNumero = QString(), bool MensajeInexistente = false,
              const QString& poClausula = QString());
    bool Existe(const QString& IDNumero = QString(), bool MensajeExistente = false);
    // Deletes the dependent rows and the customer, in order.
    bool Eliminar(const QString& IDNumero = QString());
    bool VerificarEliminacion(const QString& IDNumero = QString(), bool MensajeEliminacion = false);

    // One delivery address of the customer: the line given, or the enabled
    // default one with the lowest line.
    bool LeerDomicilioEntrega(const QString& IDRenglon = QString());
    // Count of the customer's enabled delivery addresses.
    int LeerDomicilioEntregaCantidad(const QString& IDNumero = QString());

    // Look-ups.
    // By gross-income number, tax number or code in another system; the
    // newest customer of a column wins.
    bool Buscar(const QString& IDNumero);
    // By code in another system, else by own code.
    bool Buscar2(const QString& IDNumero);
    // Another customer with the same tax number, with or without dashes: the
    // object then holds its NUMERO and RAZONSOC.
    bool ExisteMismaCUIT(const QString& IDNumero, const QString& IDCUIT, const QString& IDCUITSinGuiones);
    bool ExisteMismoCodigoOtroSistema(const QString& IDNumero, const QString& IDCodigoOtroSistema);
    bool LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente = false);
    // The addresses of a mail-list kind for a voucher kind, on one line.
    QString LeerEmail(const QString& IDTipo, const QString& IDTipoComprobante = QString());
    // The mail-list kinds LeerEmail tries, in order, for a voucher kind in a
    // country.
    static QStringList TiposEmailConsulta(const QString& IDTipo, const QString& IDTipoComprobante,
                                          const QString& pais);
    // Reloads the three one-time authorisations.
    void LeerDatosAutorizar();

    // Narrow updates.
    bool ActualizarCobradorAsignado(const QString& IDNumero = QString());
    bool ActualizarUsuarioSegComercial(const QString& IDNumero = QString());
    bool ActualizarFechaUltModificacion(const QString& IDNumero = QString());

    // Rows for the external system of some installations (KAND, VESO).
    bool KandrixGrabar(const QString& Opcion);
    bool KandrixEliminar(const QString& IDNumero);
    bool AlimentaSistemaExterno() const;

protected:
    void AntesDeInsertar() override;
    QString SentenciaUpdate() override;
    void DespuesDeLeerFila() override;
    bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) override;
    QString TextoInexistente(const QStringList& claves) const override;
    QString TextoExistente(const QStringList& claves) const override;
    QString TituloClausula() const override { return QStringLiteral("Cliente"); }

private:
    void InicializaDomicilioEntrega();
    bool BuscarPor(const QStringList& sentencias);
    bool ExisteOtro(const QString& condicion, const QString& IDNumero, const QString& titulo);
};
