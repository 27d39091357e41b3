#pragma once
// One request to the Paraguayan electronic-document services: a row of
// SIFENWSFE (a document sent singly or queued for a batch, a batch query, an
// event, a document query). Users bind it to ConexionGestionDatos and save it
// in transactions of their own, so the row outlives the voucher's roll-back.
#include "records/engine/RegistroEntidad.h"

#define CLSSIFENWSFE_COLUMNAS(X)                          \
    X(ID, Largo, ID, 0)                                   \
    X(MODO, Texto, MODO, "")                              \
    X(FISCAL, Texto, FISCAL, "E")                         \
    X(METODO, Texto, Metodo, "")                          \
    X(EVENTO, Texto, EVENTO, "")                          \
    X(SUCURSAL, Texto, Sucursal, "")                      \
    X(CLTEPROV, Texto, CLTEPROV, "C")                     \
    X(NUMERO, Texto, Numero, "")                          \
    X(RUC, Texto, RUC, "")                                \
    X(LETRA, Texto, LETRA, "A")                           \
    X(COMPROBANTE, Texto, COMPROBANTE, "")                \
    X(HASTANUMERO, Texto, HASTANUMERO, "")                \
    X(CODIGO, Texto, CODIGO, "")                          \
    X(FECHAEMISION, FechaPos, FechaEmision, 0.0)          \
    X(CODIGOSIFEN, Texto, CodigoSifen, "")                \
    X(XMLENVIADO1, Texto, XMLENVIADO1, "")                \
    X(XMLENVIADO2, Texto, XMLENVIADO2, "")                \
    X(XMLENVIADO3, Texto, XMLENVIADO3, "")                \
    X(XMLENVIADO4, Texto, XMLENVIADO4, "")                \
    X(XMLENVIADO5, Texto, XMLENVIADO5, "")                \
    X(XMLENVIADO6, Texto, XMLENVIADO6, "")                \
    X(XMLENVIADO7, Texto, XMLENVIADO7, "")                \
    X(XMLENVIADO8, Texto, XMLENVIADO8, "")                \
    X(XMLENVIADO9, Texto, XMLENVIADO9, "")                \
    X(XMLDEVUELTO1, Texto, XMLDEVUELTO1, "")              \
    X(XMLDEVUELTO2, Texto, XMLDEVUELTO2, "")              \
    X(XMLDEVUELTO3, Texto, XMLDEVUELTO3, "")              \
    X(XMLDEVUELTO4, Texto, XMLDEVUELTO4, "")              \
    X(XMLDEVUELTO5, Texto, XMLDEVUELTO5, "")              \
    X(XMLDEVUELTO6, Texto, XMLDEVUELTO6, "")              \
    X(XMLDEVUELTO7, Texto, XMLDEVUELTO7, "")              \
    X(XMLDEVUELTO8, Texto, XMLDEVUELTO8, "")              \
    X(XMLDEVUELTO9, Texto, XMLDEVUELTO9, "")              \
    X(RESULTADO, Texto, RESULTADO, "I")                   \
    X(CODIGORESPUESTA, Texto, CodigoRespuesta, "")        \
    X(MENSAJERESPUESTA, TextoPropio, MENSAJERESPUESTA, "") \
    X(REPROCESO, Texto, REPROCESO, "N")                   \
    X(CODIGOERROR, Largo, CODIGOERROR, 0)                 \
    X(DESCRIPCIONERROR, TextoPropio, DESCRIPCIONERROR, "") \
    X(CDC, Texto, CDC, "")                                \
    X(LOTE, Texto, LOTE, "")                              \
    X(TIPOWS, Texto, TIPOWS, "S")                         \
    X(USUARIO, Texto, USUARIO, "")                        \
    X(COMPUTADORA, Texto, COMPUTADORA, "")                \
    X(FECHAALTA, FechaPos, FECHAALTA, 0.0)

class ClsSIFENWSFE : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSSIFENWSFE_COLUMNAS)
    // the two long texts
    enum Trozado : int { tXMLEnviado, tXMLDEVUELTO };
    static constexpr int kTrozos = 9;

    ClsSIFENWSFE();
    static const Registros::Definicion& Definicion();

    // Updates the error and response columns of every row of a document (and
    // method) without reading them; the texts go whole.
    bool ActualizaErrores(const QString& CDC, const QString& Metodo, qint32 CodigoError,
                          const QString& DescripcionError, const QString& CodigoRespuesta,
                          const QString& MensajeRespuesta);
    bool LeerPorCDC(const QString& CDC, const QString& Metodo = QString(), bool MensajeInexistente = false);
    bool Leer(qint32 ID, bool MensajeInexistente = false, const QString& PoClausula = QString());
    bool Existe(qint32 ID, bool MensajeExistente = false, bool MensajeInexistente = false);
    bool Eliminar(qint32 ID);
    bool Grabar(const QString& Opcion, const QString& poClausula = QString()) override;
    // The insert of the current values as Grabar "I" would run it, for a
    // find-and-insert that runs it under its own lock.
    QString SentenciaAlta() { return SentenciaInsert(); }

    // Trimmed, cut to 250 characters and trimmed again.
    QString MENSAJERESPUESTA() const { return LeeTexto(cMENSAJERESPUESTA); }
    void MENSAJERESPUESTA(const QString& v);
    QString DESCRIPCIONERROR() const { return LeeTexto(cDESCRIPCIONERROR); }
    void DESCRIPCIONERROR(const QString& v);

    // The whole XML texts, split into their chunk columns on write.
    QString XMLEnviado() const { return LeeTextoTrozado(tXMLEnviado); }
    void XMLEnviado(const QString& v) { PoneTextoTrozado(tXMLEnviado, v); }
    QString XMLDEVUELTO() const { return LeeTextoTrozado(tXMLDEVUELTO); }
    void XMLDEVUELTO(const QString& v) { PoneTextoTrozado(tXMLDEVUELTO, v); }

    // The document's QR text: in memory only.
    QString ValorQR() const { return valorQR_; }
    void ValorQR(const QString& v) { valorQR_ = v; }

    using RegistroEntidad::Propiedad;
    bool Propiedad(const QString& strNombre, const QVariant& varValor);

    static QString Corto(const QString& texto);

protected:
    void AntesDeInsertar() override;
    void AntesDeActualizar() override;
    QString SentenciaUpdate() override;

private:
    QString valorQR_;
    qint32 idPrevio_ = 0;
};
