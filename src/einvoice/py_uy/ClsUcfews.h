#pragma once
// One request for a Uruguayan electronic fiscal voucher to the company's
// provider: a row of UCFEWS. Users bind it to ConexionGestionDatos and save
// it in transactions of their own, so the row outlives the voucher's
// roll-back. The row's ID, behind the terminal code, is the provider's
// identity of the request on every attempt.
#include "records/engine/RegistroEntidad.h"

#define CLSUCFEWS_COLUMNAS(X)                              \
    X(ID, Largo, ID, 0)                                    \
    X(MODO, Texto, MODO, "")                               \
    X(FISCAL, Texto, FISCAL, "E")                          \
    X(MENSAJE, Texto, MENSAJE, "")                         \
    X(COMERCIO, Texto, COMERCIO, "")                       \
    X(TERMINAL, Texto, TERMINAL, "")                       \
    X(PUNTOEMISION, Texto, PUNTOEMISION, "")               \
    X(SUCURSALDGI, Texto, SUCURSALDGI, "")                 \
    X(CLIENTE, Texto, Cliente, "")                         \
    X(CLTEPROV, Texto, CLTEPROV, "C")                      \
    X(LETRA, Texto, LETRA, "")                             \
    X(COMPROBANTE, Texto, COMPROBANTE, "")                 \
    X(CODIGO, Texto, CODIGO, "")                           \
    X(FECHAEMISION, FechaPos, FechaEmision, 0.0)           \
    X(CODIGODGI, Texto, CODIGODGI, "")                     \
    X(XMLENVIADO1, Texto, XMLENVIADO1, "")                 \
    X(XMLENVIADO2, Texto, XMLENVIADO2, "")                 \
    X(XMLENVIADO3, Texto, XMLENVIADO3, "")                 \
    X(XMLDEVUELTO1, Texto, XMLDEVUELTO1, "")               \
    X(XMLDEVUELTO2, Texto, XMLDEVUELTO2, "")               \
    X(XMLDEVUELTO3, Texto, XMLDEVUELTO3, "")               \
    X(RESULTADO, Texto, RESULTADO, "S")                    \
    X(CODIGORESPUESTA, Texto, CodigoRespuesta, "")         \
    X(MENSAJERESPUESTA, TextoPropio, MENSAJERESPUESTA, "") \
    X(ESTADO, Texto, Estado, "")                           \
    X(REPROCESO, Texto, REPROCESO, "N")                    \
    X(CODIGOERROR, Largo, CODIGOERROR, 0)                  \
    X(DESCRIPCIONERROR, TextoPropio, DESCRIPCIONERROR, "") \
    X(RESULTADODGI, Texto, RESULTADODGI, "")               \
    X(MENSAJEDGI, TextoPropio, MENSAJEDGI, "")             \
    X(CAE, Texto, CAE, "")                                 \
    X(VENCIMIENTOCAE, FechaPos, VENCIMIENTOCAE, 0.0)       \
    X(CODIGOSEGURIDAD, Texto, CODIGOSEGURIDAD, "")         \
    X(USUARIO, Texto, USUARIO, "")                         \
    X(COMPUTADORA, Texto, COMPUTADORA, "")                 \
    X(FECHAALTA, FechaPos, FECHAALTA, 0.0)

class ClsUcfews : public Registros::RegistroEntidad {
public:
    RIVI_COLUMNAS(CLSUCFEWS_COLUMNAS)
    enum Trozado : int { tXMLEnviado, tXMLDEVUELTO };
    static constexpr int kTrozos = 3;

    ClsUcfews();
    static const Registros::Definicion& Definicion();

    bool Leer(qint32 ID, bool MensajeInexistente = false, const QString& PoClausula = QString());
    bool Existe(qint32 ID, bool MensajeExistente = false, bool MensajeInexistente = false);
    bool Eliminar(qint32 ID);
    bool Grabar(const QString& Opcion, const QString& poClausula = QString()) override;

    // The insert of the current values with the stamps set, without running
    // it (for a find-and-insert in one step); Insertada then takes the key.
    QString SentenciaAlta();
    void Insertada(qint32 id);

    // Untrimmed; on Oracle cut to 3950 characters.
    QString MENSAJERESPUESTA() const { return LeeTexto(cMENSAJERESPUESTA); }
    void MENSAJERESPUESTA(const QString& v);
    QString DESCRIPCIONERROR() const { return LeeTexto(cDESCRIPCIONERROR); }
    void DESCRIPCIONERROR(const QString& v);
    QString MENSAJEDGI() const { return LeeTexto(cMENSAJEDGI); }
    void MENSAJEDGI(const QString& v);

    QString XMLEnviado() const { return LeeTextoTrozado(tXMLEnviado); }
    void XMLEnviado(const QString& v) { PoneTextoTrozado(tXMLEnviado, v); }
    QString XMLDEVUELTO() const { return LeeTextoTrozado(tXMLDEVUELTO); }
    void XMLDEVUELTO(const QString& v) { PoneTextoTrozado(tXMLDEVUELTO, v); }

protected:
    void AntesDeInsertar() override;
    QString SentenciaUpdate() override;

private:
    QString Mensaje(const QString& v) const;
    qint32 idPrevio_ = 0;
};
