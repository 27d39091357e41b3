#pragma once
// The Uruguayan CFE requests and the reading of their answers: the CFE
// document (version 1.0) for UCFE and its Invoke message of type 310, the
// GFE inbox record and its GRABAR message, and the results an answer leaves
// in the transfer record and the request row.
//
// The documents are pure text builders over the values the issuing flow
// works out once; they touch no database and post nothing.
#include <QDateTime>
#include <QString>
#include <QVector>

#include "einvoice/Identidad.h"
#include <vector>

class ClsCtacliWSFE;

namespace DGIWS {

// ---- what the issuing flow hands the document writers ----

// One item line of the voucher: an index of the item arrays that is a line.
struct LineaCFE {
    int indice = 0;       // index in the item arrays
    int numero = 0;       // line number from 1
    bool conIndicador = false; // the indicator element is written
    QString indicador;    // its value ("8" for voucher kind "DR")
    QString nombre;       // first line of the description, trimmed
    QString descripcion;  // further lines joined by CR LF ("" when none)
};

// One reference: to a CFE type, or global with a reason text.
struct ReferenciaCFE {
    bool global = false;
    QString tipo;   // referenced CFE type (not global)
    QString serie;
    QString numero; // the last 7 characters
    QString razon;  // reason text (global)
    double fecha = 0;
};

enum class CasoTotales { Domestico, DomesticoZ, Remito, Retencion, Exportacion };

struct TasaIVA {
    bool hay = false;     // a VAT line with that rate code and a base not zero
    double base = 0;
    double alicuota = 0;
    double importe = 0;
};
struct RetencionTotal {
    QString codigo;       // RetCodT
    double importe = 0;   // RetRetencionT
};
// The amounts of the totals block, for the case.
struct TotalesCFE {
    CasoTotales caso = CasoTotales::Domestico;
    QString moneda;             // TpoMoneda
    bool conCotizacion = false; // TpoCambio written
    double cotizacion = 0;      // Cotizacion, to be written with 3 decimals
    double noGravado = 0;       // domestic
    TasaIVA suspenso, minima, basica; // rate codes "4", "2", "1"
    double exportacion = 0;     // export amount (signed in the export case)
    double total = 0;           // MntTotal (signed in the export case)
    int lineas = 0;             // CantLinDet ("1" for a withholding voucher)
    double pagar = 0;           // MntPagar
    double totalRetenido = 0;   // withholding
    double creditoFiscal = 0;   // withholding
    std::vector<RetencionTotal> retenciones;
};

struct ValoresCFE {
    QString tipo;            // CFE type
    QString clase;           // two-letter voucher kind
    int signo = 1;           // -1 for kind "DR"
    QString nodo;            // root element of the type
    QString codigoDocumento; // terminal code "-" row ID
    bool numeraProveedor = true;
    QString serie, numero;   // when the system numbers the voucher
    double periodoDesde = 0, periodoHasta = 0;
    QString tipoDocReceptor; // "2".."7"
    QString adenda;          // "" when none
    QDateTime sello;         // request stamp (now + WSCambioHorario)
    double fechaValor = 0;   // withholding vouchers; 0 none
    QString provinciaReceptor, paisCodigo, paisNombre, codigoPostal, lugarEntrega;
    QVector<LineaCFE> lineas;
    QVector<ReferenciaCFE> referencias;
    TotalesCFE totales;
};

// ---- documents ----

// The values must be worked out first (DGIWS::CalcularValores: item lines,
// references, totals, the record's VAT adjustment); the writers only place
// them and the record's own fields.

// The CFE document of version 1.0 (unsigned) that travels inside the CDATA
// section of the Invoke message. Values the record does not hold escaped
// are escaped here, so none ends the CDATA section.
QString ArmarCFE(const ClsCtacliWSFE& registro, const ValoresCFE& valores);
// The Invoke message of type 310 with the CFE document of the values in its
// CDATA section, the whole message written into one buffer sized once; the
// header is the security header text (its password element empty).
QString ArmarMensajeUCFE(const ClsCtacliWSFE& registro, const ValoresCFE& valores, const QString& cabecera);
// The same around a CFE document already written.
QString ArmarMensajeUCFE(const ClsCtacliWSFE& registro, const ValoresCFE& valores, const QString& cabecera,
                         const QString& documentoCFE);
// The inbox record (element bandeja) inside the input structure XMLEntrada,
// unescaped.
QString ArmarEntradaGFE(const ClsCtacliWSFE& registro, const ValoresCFE& valores);
// The GRABAR message with the inbox record of the values, its input
// structure escaped whole as text as it is written, into one buffer sized
// once.
QString ArmarMensajeGFE(const ClsCtacliWSFE& registro, const ValoresCFE& valores);
// The same around an input structure already written (unescaped).
QString ArmarMensajeGFE(const QString& entrada);

// ---- answers ----

// What an answer leaves for the request row, and the flow's outcome.
struct ResultadoCFE {
    bool aceptado = false;      // the call's result
    QString XMLDEVUELTO;        // the answer as kept (UCFE without its ImagenQr)
    QString COMPROBANTE;        // the voucher number
    QString RESULTADO = QStringLiteral("E");
    QString CodigoRespuesta;
    QString MENSAJERESPUESTA;
    QString Estado;
    QString REPROCESO = QStringLiteral("N");
    QString CAE;
    double VENCIMIENTOCAE = 0;
    QString CODIGOSEGURIDAD;
    qint32 CODIGOERROR = 0;
    QString DESCRIPCIONERROR;
};

// What the flow knows of the attempt when the answer is read.
struct ContextoRespuesta {
    QString tipo;            // CFE type
    QString clase;           // voucher kind
    QString nodo;            // root element
    qint32 id = 0;           // request row ID (names the dumps)
    bool filaAnterior = false;
    int resultadoReproceso = 0; // outcome of the reprocess check
    int estadoReproceso = 0;    // GFE state the check found (0 none)
    bool tenidoPorGFE = false;  // GFE holds this voucher's CFE under the code, unsettled
    QString xmlEnviado;      // the request as built (password empty)
};

// Both readers fill resultado for the request row; a rejection is dumped,
// boxed and offered by mail. Once the provider accepted, a file step that
// fails (answer XML, PDF, QR) is a warning and the result stays true: the
// voucher keeps its CFE and is not issued twice.
// Reads a GFE answer (already decoded and cleaned) and stores the results
// in the record; true when GFE accepted.
// The answer comes loaded as the send loaded it (documento), and as text
// for the row and the dumps; the text alone is loaded here.
bool LeerRespuestaGFE(ClsCtacliWSFE& registro, const ContextoRespuesta& contexto, const DocumentoXml::Documento& documento,
                      const QString& respuesta, ResultadoCFE& resultado);
bool LeerRespuestaGFE(ClsCtacliWSFE& registro, const ContextoRespuesta& contexto, const QString& respuesta,
                      ResultadoCFE& resultado);
// Reads a UCFE answer and stores the results in the record; true when UCFE
// accepted (answer code 0 or 11).
bool LeerRespuestaUCFE(ClsCtacliWSFE& registro, const ContextoRespuesta& contexto, const DocumentoXml::Documento& documento,
                       const QString& respuesta, ResultadoCFE& resultado);
bool LeerRespuestaUCFE(ClsCtacliWSFE& registro, const ContextoRespuesta& contexto, const QString& respuesta,
                       ResultadoCFE& resultado);
// The results of an acceptance into the record (number, CAE, due date,
// security code, state; the answer file when kept).
bool GuardarResultadosCFE(ClsCtacliWSFE& registro, const QString& serie, const QString& numero, const QString& cae,
                          const QString& vencimiento, const QString& codigoSeguridad, const QString& estado,
                          const QString& clase, const QString& respuesta);
// The series and number a provider gives fit the voucher number's 8
// characters (the number's leading zeros aside).
bool CabeNumero(const QString& serie, const QString& numero);
// What an answer names of another voucher than the one sent, in the words of
// a refusal ("trae TipoCfe \"101\" y se envió \"111\""); empty when it names
// the one sent.
QString OtroQueElEnviado(const Identidad::Veredicto& v);
// The gate of a status or retry query's answer (the request id, its type
// and, when known, the voucher); otro says why it is not about the CFE
// asked, empty when it is.
Identidad::Paso PasoCFE(const DocumentoXml::Documento& documento, qint32 id, const QString& tipo, const ClsCtacliWSFE* voucher,
                        QString& otro);
// The voucher number a provider gives: branch + series + number zero-filled
// so that series and number take 8 characters; empty when they do not fit
// (a number is never cut).
QString NumeroProveedor(const QString& sucursal, const QString& serie, const QString& numero);
// The rejection box and the e-mail offer of a refused CFE.
void MostrarRechazoCFE(const ClsCtacliWSFE& registro, qint32 codigo, const QString& mensaje);
void OfrecerErrorCFE(const ClsCtacliWSFE& registro, const QString& asunto, const QString& xmlEnviado,
                     const QString& respuesta);
// The run-time error box of the issuing.
void MostrarErrorSolicitarCFE(qint32 numero, const QString& descripcion);

} // namespace DGIWS
