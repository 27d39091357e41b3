/*
 * Looks for a voucher number already stored and, if asked, tells the user where; it also fills a
 * table of rejection texts for electronic vouchers. Each control builds a query for the voucher
 * type, joining the voucher's code to TABLAS to learn its type, and takes a returned row as a
 * duplicate. ControlaNroRealDuplicado covers many types and has no way to leave a voucher out,
 * whereas ControlaComprobanteDuplicado covers supplier types and skips the voucher being edited.
 * Both share the supplier filter and the alternative spelling of the number, so a change there
 * affects both.
 */
#include "rules/RutinasZebrioDuplicados.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

#include <QDate>
#include <QDateTime>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using Types::ParametrosEmpresa;

namespace RutinasZebrio {

namespace {

// The controls take a true result as a row found, that is, a duplicate.
constexpr auto Abrir = RutinasBaseDatos::AbrirGestion;
const QString kTitulo = QStringLiteral("Control de Comprobante");

// SQL expression for the TABLAS key of a voucher code: code 001 matches the row with key SI121001.
// The ALFA02 of that row is the type the queries compare.
QString Clase(const QString& columna)
{
    return RutinasBaseDatos::Concatenar(QStringLiteral("'SI121'"), columna);
}


// The wording follows the country setting. It begins with a space because it is spliced into the
// middle of the message.
QString FraseAutorizacion(const QString& autorizacion)
{
    QString frase;
    if (ParametrosEmpresa.Pais == QLatin1String("P")) frase = QStringLiteral(" con el Nº de timbrado ");
    else if (ParametrosEmpresa.Pais == QLatin1String("B")) frase = QStringLiteral(" con el Nº de autorización ");
    else frase = QStringLiteral(" con el Nº CAI/CAE ");
    return frase + autorizacion.trimmed();
}

// "OP" is left out although it is also searched in CTAPROCOMP: it follows other rules and has its
// own branch.
bool EsProveedor(const QString& tipo)
{
    return tipo == QLatin1String("FP") || tipo == QLatin1String("CP") || tipo == QLatin1String("DP")
        || tipo == QLatin1String("RF") || tipo == QLatin1String("FF");
}

// WHERE of the supplier-voucher controls after the number and the party.
QString FiltroProveedor(const QString& tipo, const QString& letra, const QString& autorizacion, bool& conCai)
{
    // Starts with AND and ends inside the WHERE, so it must follow a condition and may be followed
    // by an ORDER BY.
    QString sql = QStringLiteral(" AND CTAPROCOMP.LETRA=") + Comillas(letra);
    // The authorization narrows the search only when it is not blank and the company setting is
    // "S". Then the same number under another CAI is no duplicate, and conCai tells the caller to
    // quote the authorization in the message.
    conCai = !autorizacion.trimmed().isEmpty() && ParametrosEmpresa.ControlaComprobanteDuplicado == QLatin1String("S");
    if (conCai) sql += QStringLiteral(" AND CTAPROCOMP.CAI=") + Comillas(autorizacion);
    sql += QStringLiteral(" AND TABLAS.CLAVE=") + Clase(QStringLiteral("CTAPROCOMP.CODIGO"));
    // "FP" and "FF" clash with each other: an FF with the number of a stored FP from the same
    // supplier is a duplicate. The other types clash only with their own. The parentheses keep the
    // OR from undoing the conditions before it.
    if (tipo == QLatin1String("FP"))
        sql += QStringLiteral(" AND (TABLAS.ALFA02=") + Comillas(tipo) + QStringLiteral(" OR TABLAS.ALFA02='FF')");
    else if (tipo == QLatin1String("FF"))
        sql += QStringLiteral(" AND (TABLAS.ALFA02=") + Comillas(tipo) + QStringLiteral(" OR TABLAS.ALFA02='FP')");
    else
        sql += QStringLiteral(" AND TABLAS.ALFA02=") + Comillas(tipo);
    return sql;
}

// Depends on the country alone, not on the company setting that FiltroProveedor asks for.
// Elsewhere, or with a blank authorization, it adds nothing and conCai is false.
QString ClausulaCaiParaguay(const QString& columna, const QString& autorizacion, bool& conCai)
{
    conCai = ParametrosEmpresa.Pais == QLatin1String("P") && !autorizacion.trimmed().isEmpty();
    return conCai ? QStringLiteral(" AND ") + columna + QStringLiteral("=") + Comillas(autorizacion) : QString();
}

// The column may arrive as a date, a date with time or text, so each form is tried in turn. A
// value that none of them can read is returned as it came rather than as an empty text.
QString FechaDdMmYyyy(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QDateTime dt = v.toDateTime();
    if (dt.isValid()) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Only the first ten characters are read, so trailing text does not spoil the date: 2024-03-05
    // followed by anything gives 05/03/2024.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

} // namespace

// Gives the same number with one leading zero more or less, so that both spellings are found.
// 000100000012, with 12 characters, becomes 0000100000012, and that one turns back into the first.
QString NumeroAlternativo(const QString& numero)
{
    // For any country setting but a single blank the number returns unchanged, and the OR in the
    // callers' queries merely repeats the same condition.
    if (ParametrosEmpresa.Pais != QLatin1String(" ")) return numero;
    if (numero.size() > 12 && numero.startsWith(QLatin1Char('0'))) return numero.mid(1);
    if (numero.size() < 13) return QStringLiteral("0") + numero;
    // Reached by a number of 13 or more characters without a leading zero: there is none to drop
    // and no room to add one.
    return numero;
}

// Picks the table and conditions by tipo. Only the supplier branch uses parte; the others search
// across all parties. A voucher already stored finds itself here, so this suits a number not yet
// saved. mostrar affects only the message, not the result.
bool ControlaNroRealDuplicado(const QString& parte, const QString& numero, const QString& tipo, int,
                              const QString& letra, const QString&, const QString& autorizacion, bool mostrar)
{
    Recordset rs;
    bool hay = false;
    bool conCai = false;
    QString texto;
    QString titulo = kTitulo;
    // Both spellings of the number are searched, within one supplier only, since different
    // suppliers may use the same number.
    if (EsProveedor(tipo)) {
        const QString sql = QStringLiteral("SELECT CTAPROCOMP.PROVEEDOR FROM CTAPROCOMP,TABLAS WHERE (CTAPROCOMP.NROREAL=")
            + Comillas(numero) + QStringLiteral(" OR CTAPROCOMP.NROREAL=") + Comillas(NumeroAlternativo(numero))
            + QStringLiteral(") AND CTAPROCOMP.PROVEEDOR=") + Comillas(parte)
            + FiltroProveedor(tipo, letra, autorizacion, conCai);
        hay = Abrir(rs, sql);
        // The text is built while the recordset is still open, because it reads the party from the
        // row found.
        if (hay)
            texto = QStringLiteral("El Comprobante ") + FormatoNroComprobante(numero)
                + (conCai ? FraseAutorizacion(autorizacion) : QString())
                + QStringLiteral(" esta duplicado para el proveedor ") + rs.Texto(QStringLiteral("PROVEEDOR")).trimmed();
    } else if (tipo == QLatin1String("OP")) {
        // Neither supplier nor alternative spelling is considered: the exact number and letter
        // must be unique among all "OP" vouchers.
        const QString sql = QStringLiteral("SELECT CTAPROCOMP.PROVEEDOR FROM CTAPROCOMP,TABLAS WHERE CTAPROCOMP.NROREAL = ")
            + Comillas(numero) + QStringLiteral(" AND CTAPROCOMP.LETRA=") + Comillas(letra)
            + QStringLiteral(" AND TABLAS.CLAVE=") + Clase(QStringLiteral("CTAPROCOMP.CODIGO"))
            + QStringLiteral(" AND TABLAS.ALFA02=") + Comillas(tipo);
        hay = Abrir(rs, sql);
        if (hay)
            texto = QStringLiteral("El Comprobante ") + FormatoNroComprobante(numero)
                + QStringLiteral(" esta duplicado en el proveedor ") + rs.Texto(QStringLiteral("PROVEEDOR")).trimmed();
    } else if (tipo == QLatin1String("CU")) {
        // Certificates are matched by CARTA alone, without supplier or letter, and narrowed by CAI
        // under the same two conditions as in FiltroProveedor.
        QString sql = QStringLiteral("SELECT PROVEEDOR FROM RETENCIO WHERE CARTA=") + Comillas(numero);
        conCai = !autorizacion.trimmed().isEmpty() && ParametrosEmpresa.ControlaComprobanteDuplicado == QLatin1String("S");
        if (conCai) sql += QStringLiteral(" AND CAI=") + Comillas(autorizacion);
        hay = Abrir(rs, sql);
        titulo = QStringLiteral("Control de Certificado");
        if (hay)
            texto = QStringLiteral("El Certificado de Retención ") + FormatoNroComprobante(numero)
                + (conCai ? FraseAutorizacion(autorizacion) : QString())
                + QStringLiteral(" esta duplicado para el proveedor ") + rs.Texto(QStringLiteral("PROVEEDOR")).trimmed();
    } else if (tipo == QLatin1String("FC") || tipo == QLatin1String("NC") || tipo == QLatin1String("ND")
               || tipo == QLatin1String("FO") || tipo == QLatin1String("FR") || tipo == QLatin1String("CJ")
               || tipo == QLatin1String("DJ") || tipo == QLatin1String("RC") || tipo == QLatin1String("TQ")
               || tipo == QLatin1String("RR")) {
        // Receipts are compared only with their own type, whatever the setting below says.
        const bool recibo = tipo == QLatin1String("RC") || tipo == QLatin1String("TQ") || tipo == QLatin1String("RR");
        QString sql = QStringLiteral("SELECT CTACLICOMP.CLIENTE FROM CTACLICOMP,TABLAS WHERE CTACLICOMP.NROREAL =")
            + Comillas(numero) + QStringLiteral(" AND CTACLICOMP.LETRA=") + Comillas(letra)
            + QStringLiteral(" AND TABLAS.CLAVE=") + Clase(QStringLiteral("CTACLICOMP.CODIGO"));
        // With the setting at "S", invoices and notes share one numbering: a new ND clashes with a
        // stored FC of the same number and letter. Otherwise each type is checked against itself.
        if (recibo || ParametrosEmpresa.NotasConNumeracionFactura != QLatin1String("S"))
            sql += QStringLiteral(" AND TABLAS.ALFA02=") + Comillas(tipo);
        else
            sql += QStringLiteral(" AND (TABLAS.ALFA02='FC' OR TABLAS.ALFA02='NC' OR TABLAS.ALFA02='ND' OR TABLAS.ALFA02='FO')");
        sql += ClausulaCaiParaguay(QStringLiteral("CTACLICOMP.CAI"), autorizacion, conCai);
        hay = Abrir(rs, sql);
        if (hay)
            texto = QStringLiteral("El Comprobante ") + FormatoNroComprobante(numero)
                + (conCai ? FraseAutorizacion(autorizacion) : QString())
                + QStringLiteral(" esta duplicado en el cliente ") + rs.Texto(QStringLiteral("CLIENTE")).trimmed();
    } else if (tipo == QLatin1String("RE")) {
        // Built once and added to both searches below, so conCai holds for whichever finds the
        // row.
        const QString cai = ClausulaCaiParaguay(QStringLiteral("ITCABEZA.CAI"), autorizacion, conCai);
        QString sql = QStringLiteral("SELECT ITCABEZA.FECEMISION FROM ITCABEZA,TABLAS WHERE ITCABEZA.NROREAL=")
            + Comillas(numero) + QStringLiteral(" AND ITCABEZA.LETRA=") + Comillas(letra)
            + QStringLiteral(" AND TABLAS.CLAVE=") + Clase(QStringLiteral("ITCABEZA.CODMOV"))
            + QStringLiteral(" AND (TABLAS.ALFA02=") + Comillas(QStringLiteral("RE")) + QStringLiteral(" OR TABLAS.ALFA02=")
            + Comillas(QStringLiteral("RP")) + QStringLiteral(" OR TABLAS.ALFA02=") + Comillas(QStringLiteral("DR"))
            + QStringLiteral(")") + cai;
        hay = Abrir(rs, sql);
        // A delivery note number may also stand on an invoice-like voucher, in NROREMITO, so that
        // column is tried when the first search finds nothing. This search does not filter by
        // letter. The recordset is closed first because it is opened again.
        if (!hay) {
            rs.Close();
            sql = QStringLiteral("SELECT ITCABEZA.FECEMISION FROM ITCABEZA,TABLAS WHERE ITCABEZA.NROREMITO=")
                + Comillas(numero) + QStringLiteral(" AND TABLAS.CLAVE=") + Clase(QStringLiteral("ITCABEZA.CODMOV"))
                + QStringLiteral(" AND (TABLAS.ALFA02=") + Comillas(QStringLiteral("FC")) + QStringLiteral(" OR TABLAS.ALFA02=")
                + Comillas(QStringLiteral("NC")) + QStringLiteral(" OR TABLAS.ALFA02=") + Comillas(QStringLiteral("FR"))
                + QStringLiteral(" OR TABLAS.ALFA02=") + Comillas(QStringLiteral("CJ")) + QStringLiteral(")") + cai;
            hay = Abrir(rs, sql);
        }
        if (hay)
            texto = QStringLiteral("El Remito ") + letra + QStringLiteral(" ") + FormatoNroComprobante(numero)
                + (conCai ? FraseAutorizacion(autorizacion) : QString()) + QStringLiteral(" esta duplicado en la fecha ")
                + FechaDdMmYyyy(rs.Field(QStringLiteral("FECEMISION")));
    } else {
        // Types not listed are not controlled and count as not duplicated; no recordset has been
        // opened yet.
        return false;
    }
    // Closed before the message so that it does not stay open while the user leaves the box on
    // screen.
    rs.Close();
    if (hay && mostrar) Interfaz::MsgBox(texto, Interfaz::vbCritical, titulo);
    return hay;
}

// Tells whether another voucher of this supplier carries the number. nroInterno and codigo
// identify the voucher being edited, which does not count as its own duplicate.
bool ControlaComprobanteDuplicado(const QString& proveedor, const QString& nroInterno, const QString& codigo,
                                  const QString& numero, const QString& tipo, const QString& letra,
                                  const QString&, const QString& autorizacion, bool mostrar)
{
    if (!EsProveedor(tipo)) return false;
    bool conCai = false;
    const QString sql =
        QStringLiteral("SELECT CTAPROCOMP.PROVEEDOR,CTAPROCOMP.NROINTERNO,CTAPROCOMP.CODIGO FROM CTAPROCOMP,TABLAS"
                       " WHERE (CTAPROCOMP.NROREAL=")
        + Comillas(numero) + QStringLiteral(" OR CTAPROCOMP.NROREAL=") + Comillas(NumeroAlternativo(numero))
        + QStringLiteral(") AND CTAPROCOMP.PROVEEDOR=") + Comillas(proveedor)
        + FiltroProveedor(tipo, letra, autorizacion, conCai)
        + QStringLiteral(" ORDER BY CTAPROCOMP.PROVEEDOR,CTAPROCOMP.NROINTERNO,CTAPROCOMP.CODIGO");
    Recordset rs;
    Abrir(rs, sql);
    // All matches are walked because the first may be the voucher itself. An empty result skips
    // the loop and gives false.
    while (!rs.Eof()) {
        // It is the same voucher only if both fields agree: with 15 and code 001 in hand, a row 15
        // with code 002 is a duplicate. The texts are compared exactly, without trimming.
        if (rs.Texto(QStringLiteral("NROINTERNO")) != nroInterno || rs.Texto(QStringLiteral("CODIGO")) != codigo) {
            // Copied before the close, since the message still needs it.
            const QString otro = rs.Texto(QStringLiteral("PROVEEDOR")).trimmed();
            rs.Close();
            if (mostrar)
                Interfaz::MsgBox(QStringLiteral("El Comprobante ") + FormatoNroComprobante(numero)
                                     + (conCai ? FraseAutorizacion(autorizacion) : QString())
                                     + QStringLiteral(" esta duplicado para el proveedor ") + otro,
                                 Interfaz::vbCritical, kTitulo);
            return true;
        }
        rs.MoveNext();
    }
    rs.Close();
    return false;
}

// Text n goes in position n, from 1 to 13.
void CargaMensajesRechazoCAE(std::array<QString, 21>& tabla)
{
    // Empties the whole array first, so position 0 and 14 to 20 come back blank even if the
    // caller's table held earlier texts.
    tabla.fill(QString());
    tabla[1] = QStringLiteral("LA CUIT INFORMADA NO CORRESPONDE A UN RESPONSABLE INSCRIPTO EN EL IVA ACTIVO");
    tabla[2] = QStringLiteral("LA CUIT INFORMADA NO SE ENCUENTRA AUTORIZADA A EMITIR COMPROBANTES ELECTRONICOS ORIGINALES O EL PERIODO DE INICIO AUTORIZADO ES POSTERIOR AL DE LA GENERACION DE LA SOLICITUD");
    tabla[3] = QStringLiteral("LA CUIT INFORMADA REGISTRA INCONVENIENTES CON EL DOMICILIO FISCAL");
    tabla[4] = QStringLiteral("EL PUNTO DE VENTA INFORMADO NO SE ENCUENTRA DECLARADO PARA SER UTILIZADO EN EL PRESENTE REGIMEN");
    tabla[5] = QStringLiteral("LA FECHA DEL COMPROBANTE INDICADA NO PUEDE SER ANTERIOR EN MAS DE CINCO DIAS CONSECUTIVOS DE LA FECHA DE REMISION DEL ARCHIVO -Art. 13 de la RG N° 1956/2005");
    tabla[6] = QStringLiteral("LA CUIT INFORMADA NO SE ENCUENTRA AUTORIZADA A EMITIR COMPROBANTES CLASE \"A\"");
    tabla[7] = QStringLiteral("PARA LA CLASE DE COMPROBANTE SOLICITADO -COMPROBANTE CLASE A- DEBERA CONSIGNAR EN EL CAMPO CODIGO DE DOCUMENTO IDENTIFICATORIO DEL COMPRADOR EL CODIGO \"80\"");
    tabla[8] = QStringLiteral("LA CUIT DEL COMPRADOR ES INVALIDA");
    tabla[9] = QStringLiteral("LA CUIT DEL COMPRADOR NO EXISTE EN EL PADRON UNICO DE CONTRIBUYENTES");
    tabla[10] = QStringLiteral("LA CUIT DEL COMPRADOR NO CORRESPONDE A UN RESPONSABLE INSCRIPTO EN EL IVA ACTIVO");
    tabla[11] = QStringLiteral("EL N° DE COMPROBANTE DESDE INFORMADO NO ES CORRELATIVO AL ULTIMO N° DE COMPROBANTE REGISTRADO/HASTA SOLICITADO PARA ESE TIPO DE COMPROBANTE Y PUNTO DE VENTA");
    tabla[12] = QStringLiteral("EL RANGO INFORMADO SE ENCUENTRA AUTORIZADO CON ANTERIORIDAD PARA LA MISMA CUIT, TIPO DE COMPROBANTE Y PUNTO DE VENTA");
    tabla[13] = QStringLiteral("LA CUIT INDICADA SE ENCUENTRA COMPRENDIDA EN EL REGIMEN ESTABLECIDO POR LA RESOLUCION GENERAL N° 2177 Y/O EN EL TITULO I DE LA RESOLUCION GENERAL N° 1361 ART. 24 DE LA RG N° 2177");
}

} // namespace RutinasZebrio
