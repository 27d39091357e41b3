/*
 * Builds the pipe-separated request for one stock movement's transport permit, and can send it and
 * keep the answer. Control passes through a chain of tests on settings, voucher class, provinces
 * and carrier; a movement that falls out there ends with true and no file. What survives gets a
 * file number, then records 01, 02, 03 per item and 04, gathered in memory before the file is
 * opened. The upload gets only the folder and name of the closed file, and the database is written
 * last, in its own transaction. Settings come from fixed positions of padded table texts.
 */
#include "einvoice/RutinasZebrioCOT.h"

#include "codes/RutinasPelvorValidadores.h"
#include "codes/RutinasZebrioIdentificadores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/ARBAWS.h"
#include "einvoice/RutinasZebrioWSFE.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsItcabeza.h"
#include "records/customers/ClsClientes.h"

#include <QDate>
#include <QStringList>

namespace RutinasZebrio {

namespace {

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;

const QString Titulo = QStringLiteral("Solicitar el C.O.T.");

// Keeps ASCII digits only, so "30-12345678-9" becomes "30123456789". A text without digits gives
// an empty one, which callers test before padding.
QString Digitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

// Accented letters, blanks and hyphens are dropped: "AB 123-CD" becomes "AB123CD".
QString LetrasYDigitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            r += c;
    return r;
}

// Pads on the left but never cuts: "123" to 6 gives "000123", while a longer text comes back
// whole. A caller that needs an exact width must cut the result itself.
QString Ceros(const QString& t, int ancho)
{
    return t.size() >= ancho ? t : QString(ancho - t.size(), QLatin1Char('0')) + t;
}

// "cut to n and trimmed"
QString Corte(const QString& t, int n) { return t.left(n).trimmed(); }

// The key of the movement's items, for statements on ITITEMS.
QString ClaveItems(double fecha, const QString& codigo, const QString& numero, const QString& letra)
{
    // The text begins with a blank and WHERE, so it must follow the FROM part directly, and
    // further conditions are added with AND. Columns carry the table name because it is also used
    // in statements that join other tables. The day number loses its fraction here.
    return QStringLiteral(" WHERE ITITEMS.FECEMISION=") + RutinasBaseDatos::FechaSQL(qint32(fecha)) +
           QStringLiteral(" AND ITITEMS.CODMOV=") + Comillas(codigo) + QStringLiteral(" AND ITITEMS.NROCOMP=") +
           Comillas(numero) + QStringLiteral(" AND ITITEMS.LETRA=") + Comillas(letra);
}

// The two lists are paired by position, so an entry must be added to both at the same place: "03"
// is at index 2 and gives "4". A class not listed, the empty one included, gives "3".
QString CodigoUnidad(const QString& clase)
{
    static const QStringList clases{"01", "05", "03", "02", "04", "08"};
    static const QStringList codigos{"1", "2", "4", "5", "6", "7"};
    const int i = clases.indexOf(clase);
    return i < 0 ? QStringLiteral("3") : codigos[i];
}

// For reasons why no permit applies, which matter only to a user who asked. Failures call MsgBox
// directly and so appear in automatic runs too.
void Explica(bool automatico, const QString& texto)
{
    if (automatico) return;
    Interfaz::MsgBox(texto, Interfaz::vbInformation, Titulo);
    Interfaz::DoEvents();
}

} // namespace

bool SolicitaCOT(double fechaEmision, const QString& codigoMovimiento, const QString& numero, const QString& letra,
                 bool automatico)
{
    const auto& p = Types::ParametrosEmpresa;
    // Padding to 100 makes the fixed positions readable even when the entry is short or absent:
    // 0-96 folder, 97 automatic switch, 98 amount rule, 99 province rule. A blank switch leaves
    // automatic requests on; only "N" stops them.
    const QString s115 = RutinasQuimel::LeerTablas(QStringLiteral("SI00115")).leftJustified(100, QLatin1Char(' '));
    if (automatico && s115.mid(97, 1) == QLatin1String("N")) return true;
    const QString reglaImporte = s115.mid(98, 1);
    QString reglaProvincia = s115.mid(99, 1);
    // Any other value, blank included, falls back to "A", which demands that both provinces
    // require the permit.
    if (reglaProvincia != QLatin1String("O") && reglaProvincia != QLatin1String("D")) reglaProvincia = QStringLiteral("A");

    QString carpeta = s115.left(97).trimmed();
    // A blank setting means the company folder. The result must end in a separator, because the
    // file name is appended to it directly.
    carpeta = carpeta.isEmpty() ? CI::CarpetaEmpresa : RutinasGenerales::RutaCompleta(carpeta, CI::CarpetaEmpresa);
    carpeta = RutinasGenerales::AgregaBarra(carpeta);
    const QString s129 = RutinasQuimel::LeerTablas(QStringLiteral("SI00129")).leftJustified(100, QLatin1Char(' '));

    ClsItcabeza cabeza;
    cabeza.ConexionActiva(CI::ConexionGestion);
    if (!cabeza.Leer(fechaEmision, codigoMovimiento, numero, letra, false)) return true;

    const QString s121 = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigoMovimiento).leftJustified(100, QLatin1Char(' '));
    const QString descripcion = s121.left(15).trimmed();
    // RP and DR are handled as RE from here on, both in the class test and in the voucher type
    // that is sent.
    QString clase = s121.mid(15, 2);
    if (clase == QLatin1String("RP") || clase == QLatin1String("DR")) clase = QStringLiteral("RE");
    const QString marca = s121.mid(20, 1);
    // "E" at position 21 excludes the movement code even when the user asks; a blank at position
    // 20 excludes it only from automatic requests.
    if (s121.mid(21, 1) == QLatin1String("E")) return true;
    if (marca.trimmed().isEmpty() && automatico) return true;

    const QString comprobante = QStringLiteral("El comprobante ") + Vb::DesdeOle(fechaEmision).toString(QStringLiteral("dd/MM/yyyy")) +
                                QStringLiteral(" - ") + codigoMovimiento + QStringLiteral(" ") + descripcion +
                                QStringLiteral(" - ") + FormatoNroComprobante(numero) + QStringLiteral(" - ") + letra;
    static const QStringList clases{"RE", "FC", "FO", "FR", "TQ"};
    // Only the listed classes go on, and one other than RE is also turned away when PEDREM is "R".
    // This still counts as success, since nothing is owed for the movement.
    if (!clases.contains(clase) || (clase != QLatin1String("RE") && cabeza.PEDREM() == QLatin1String("R"))) {
        Explica(automatico, comprobante + QStringLiteral("  No le corresponde solicitar el C.O.T., No será solicitado !!!"));
        return true;
    }

    ClsClientes cliente;
    cliente.ConexionActiva(CI::ConexionGestion);
    // Unlike the exclusions above, a missing customer is a failure: the message appears in
    // automatic runs as well and the caller gets false.
    if (!cliente.Leer(cabeza.Cliente(), false)) {
        Interfaz::MsgBox(QStringLiteral("No se encontró el Cliente ") + cabeza.Cliente() +
                             QStringLiteral(" para solicitar el C.O.T., No será solicitado !!!"),
                         Interfaz::vbInformation, Titulo);
        Interfaz::DoEvents();
        return false;
    }

    // destination: the movement's address, or the delivery address it names
    QString calleDestino = cabeza.DIRECCION(), cpDestino = cabeza.CODPOSTAL(), localidadDestino = cabeza.LOCALIDAD(),
            provinciaDestino = cabeza.PROVINCIA();
    // The four address fields are replaced together, and only when the delivery address is both
    // named and found; otherwise the movement's own address stays.
    if (!cabeza.ENTREGA().trimmed().isEmpty() && cliente.LeerDomicilioEntrega(cabeza.ENTREGA())) {
        calleDestino = cliente.DIREENT();
        cpDestino = cliente.CPOENT();
        localidadDestino = cliente.LOCENT();
        provinciaDestino = cliente.PROENT();
    }
    QString nombre;
    bool requiereDestino = false;
    // requiereDestino comes back from this call and is weighed against the province rule once the
    // origin is known.
    const QString letraDestino = CodigoProvincia(provinciaDestino, nombre, QStringLiteral("P"), requiereDestino);

    // origin: the first item warehouse whose province requires the permit, else the last one
    const QString clave = ClaveItems(fechaEmision, codigoMovimiento, numero, letra);
    Recordset rs;
    // Grouping gives one row per warehouse, with MAX only there to carry the table text through
    // the grouping. The LEFT JOIN keeps a warehouse that has no SI151 entry, so it still counts as
    // an origin. The fixed order makes the choice of warehouse repeatable.
    RutinasBaseDatos::AbrirGestion(
            rs, QStringLiteral("SELECT ITITEMS.REGISTRO,MAX(TABLAS.FUNCION) AS FUNCION FROM ITITEMS LEFT JOIN TABLAS ON TABLAS.CLAVE=") +
                    RutinasBaseDatos::Concatenar(QStringLiteral("'SI151'"), QStringLiteral("ITITEMS.REGISTRO")) + clave +
                    QStringLiteral(" AND ITITEMS.UNIDADES<>0 AND ITITEMS.SIGNO=-1 GROUP BY ITITEMS.REGISTRO ORDER BY ITITEMS.REGISTRO"));
    bool hayOrigen = false, requiereOrigen = false;
    QString calleOrigen, localidadOrigen, cpOrigen, letraOrigen;
    while (!rs.Eof()) {
        // The padded text holds the street at 30-59, town at 60-89, postal code at 90-97 and
        // province at 98-99.
        const QString f = rs.Texto(QStringLiteral("FUNCION")).leftJustified(100, QLatin1Char(' '));
        hayOrigen = true;
        calleOrigen = f.mid(30, 30);
        localidadOrigen = f.mid(60, 30);
        cpOrigen = f.mid(90, 8);
        letraOrigen = CodigoProvincia(f.mid(98, 2), nombre, QStringLiteral("P"), requiereOrigen);
        // Leaving before MoveNext keeps the address just read; going on would overwrite it with
        // the next warehouse's.
        if (requiereOrigen) break;
        rs.MoveNext();
    }
    rs.Close();
    // No item with SIGNO -1 and units means nothing leaves a warehouse, so there is nothing to
    // declare.
    if (!hayOrigen) return true;
    // "O" looks at the origin alone, "D" at the destination alone, "A" at both. Under "A", an
    // origin that requires the permit and a destination that does not ends here without a file.
    if ((reglaProvincia == QLatin1String("O") && !requiereOrigen) ||
        (reglaProvincia == QLatin1String("D") && !requiereDestino) ||
        (reglaProvincia == QLatin1String("A") && !(requiereOrigen && requiereDestino)))
        return true;

    // carrier
    QString transportista, texto1, cuitTransporte, patente, acoplado, t2a, t2b, t2c, t3, fila;
    // Of the values filled here, only the carrier's tax number and the two plates are used further
    // on.
    RutinasPelvor::ValidaTransporte(cabeza.TRANSPORTE(), transportista, texto1, cuitTransporte, patente, acoplado, t2a, t2b, t2c,
                                    t3, false, fila);
    cuitTransporte = Digitos(cuitTransporte);
    patente = LetrasYDigitos(patente);
    acoplado = LetrasYDigitos(acoplado);
    if (acoplado.isEmpty()) acoplado = QStringLiteral(" ");

    // the voucher sent: an invoice with its own delivery note sends the note
    QString numeroEnviado, claseEnviada, letraEnviada;
    // Number, class and letter must change together, because the voucher type code in record 02 is
    // worked out from the class and letter.
    if (clase != QLatin1String("RE") && !cabeza.NROREMITOREAL().trimmed().isEmpty()) {
        numeroEnviado = cabeza.NROREMITOREAL().trimmed();
        claseEnviada = QStringLiteral("RE");
        letraEnviada = RutinasGenerales::LetraRemitos;
    } else {
        numeroEnviado = cabeza.NROREAL().trimmed();
        claseEnviada = clase;
        letraEnviada = cabeza.LETRA();
    }
    // Thirteen characters here follow the three-digit voucher type in record 02, making one field
    // of sixteen.
    numeroEnviado = Ceros(numeroEnviado, 13);

    const QString tipoCuit = TipoCodigoCuit(cliente.CODIGOCUIT());
    const bool consumidorFinal = CodigoAfipCondicionIva(QStringLiteral("C"), cliente.IMPUESTO()) == QLatin1String("05");
    QString cuitDestino = Digitos(cabeza.CUIT());
    // The movement's own tax number comes first and the customer's is the fallback. The test has
    // to precede the padding, which would turn an empty text into zeros.
    if (cuitDestino.isEmpty()) cuitDestino = Digitos(cliente.CUIT());
    cuitDestino = Ceros(cuitDestino, 11);

    // Without a carrier tax number, types "C" and "L" go on with the destination's number in its
    // place; other types are taken as buyers who carry the goods themselves and need no request.
    // Padding comes after this test, since a padded number is never empty.
    if (cuitTransporte.isEmpty()) {
        if (tipoCuit != QLatin1String("C") && tipoCuit != QLatin1String("L")) {
            Explica(automatico, comprobante + QStringLiteral("  No se le solicitará el C.O.T. debido a que el comprador traslada los "
                                                             "bienes adquiridos en su propio vehículo o medio de transporte."));
            return true;
        }
        cuitTransporte = cuitDestino;
    }
    cuitTransporte = Ceros(cuitTransporte, 11);

    // amount
    double importe = 0;
    // "C" sends an amount of 0, "T" adds up TOTALML, and any other value adds the taxed, untaxed
    // and exempt columns.
    if (reglaImporte != QLatin1String("C")) {
        const QString suma = reglaImporte == QLatin1String("T") ? QStringLiteral("SELECT SUM(TOTALML) AS TOTAL")
                                                                 : QStringLiteral("SELECT SUM(GRAVT1ML + NOGRAVT1ML + EXENTOML) AS TOTAL");
        RutinasBaseDatos::AbrirGestion(rs, suma + QStringLiteral(",SUM(UNIDADES * -1 * PUCML) AS TOTALPUC FROM ITITEMS") +
                                                    clave + QStringLiteral(" AND ITITEMS.UNIDADES<>0 AND ITITEMS.SIGNO=-1"));
        if (!rs.Eof()) {
            importe = RutinasGenerales::RedondeaMonedaLocal(rs.Numero(QStringLiteral("TOTAL")));
            // Items without a price would give 0, so a sum that rounds to zero is replaced by the
            // one worked out from PUCML.
            if (importe == 0) importe = RutinasGenerales::RedondeaMonedaLocal(rs.Numero(QStringLiteral("TOTALPUC")));
        }
        rs.Close();
    }

    // departure: the issue date when it lies between yesterday and 30 days ahead
    const QDate emision = Vb::DesdeOle(fechaEmision);
    const QDate hoy = QDate::currentDate();
    // Both ends count. With today at 10 June, issue dates from 9 June to 10 July are kept and 8
    // June becomes 10 June. Only the departure changes; record 02 still carries the real issue
    // date beside it.
    const QDate salida = emision >= hoy.addDays(-1) && emision <= hoy.addDays(30) ? emision : hoy;
    const QString fechaSalida = salida.toString(QStringLiteral("yyyyMMdd"));

    QString claveNumeracion = QStringLiteral("SI091EE0000");
    qint16 contador = 1;
    // The number is asked for only now, after all the exclusions, so a movement that was turned
    // away does not request one.
    const QString secuencia = ObtieneNumeracion(claveNumeracion, contador);
    if (secuencia.isEmpty()) {
        Interfaz::MsgBox(QStringLiteral("No se pudo obtener el número del archivo del C.O.T. (numeración SI091EE0000). No será solicitado !!!"),
                         Interfaz::vbCritical, Titulo);
        Interfaz::DoEvents();
        return false;
    }
    // The branch is the leading part of the movement number: with a length of 4, "000100001234"
    // gives "0001" and then "000001".
    const QString sucursal = Ceros(numero.left(p.LongitudSucursal), 6);
    // The name joins company tax number, branch, departure date and the last six characters of the
    // sequence, so "00012345" ends it as "012345".
    const QString archivo = QStringLiteral("TB_") + p.CuitNumerico + QStringLiteral("_") + sucursal + QStringLiteral("_") +
                            fechaSalida + QStringLiteral("_") + secuencia.right(6) + QStringLiteral(".TXT");

    // records
    QStringList lineas;
    lineas << QStringLiteral("01|") + p.CuitNumerico;
    // One space stands for a field without a value.
    const QString b = QStringLiteral(" ");
    QString nombreDestino = Corte(cabeza.RAZONSOC(), 50);
    // Only a final consumer may lack a name, and then "NR" is sent.
    if (consumidorFinal && nombreDestino.isEmpty()) nombreDestino = QStringLiteral("NR");
    const QString tipoAfip = CodigoComprobanteAFIP(QString(), claseEnviada, letraEnviada, cabeza.FISCAL(), QString());
    // Both sides are reduced to digits and padded to 11, so punctuation cannot make them differ.
    // The plates are sent only when the company is its own carrier.
    const bool propio = cuitTransporte == Ceros(Digitos(p.CuitNumerico), 11);
    // Fields are known by position alone, so a blank one must stay or those after it shift. The
    // recipient's identity takes four of them: a final consumer gives "1", document type, number,
    // blank; any other gives "0", blank, blank, tax number.
    const QStringList r02{
        QStringLiteral("02"),
        emision.toString(QStringLiteral("yyyyMMdd")),
        Ceros(tipoAfip.trimmed(), 3) + numeroEnviado,
        fechaSalida,
        b,
        QStringLiteral("E"),
        consumidorFinal ? QStringLiteral("1") : QStringLiteral("0"),
        consumidorFinal ? TipoDocumentoIdentidad(cliente.CODIGOCUIT()).leftJustified(3, QLatin1Char(' '), true) : b,
        consumidorFinal ? cuitDestino : b,
        consumidorFinal ? b : cuitDestino,
        nombreDestino,
        consumidorFinal ? QStringLiteral("0") : QStringLiteral("1"),
        Corte(calleDestino, 40),
        b,
        QStringLiteral("S/N"),
        b,
        b,
        b,
        Corte(cpDestino, 8),
        Corte(localidadDestino, 50),
        letraDestino,
        b,
        QStringLiteral("NO"),
        p.CuitNumerico,
        p.NombreEmpresa.trimmed(),
        QStringLiteral("0"),
        Corte(calleOrigen, 40),
        b,
        QStringLiteral("S/N"),
        b,
        b,
        b,
        Corte(cpOrigen, 8),
        Corte(localidadOrigen, 50),
        letraOrigen,
        cuitTransporte,
        b,
        b,
        b,
        b,
        propio ? patente.left(7) : b,
        propio ? acoplado.left(7) : b,
        QStringLiteral("0"),
        FormatoNumeroFijo(importe, 12, 2, QString()),
    };
    lineas << r02.join(QLatin1Char('|'));

    // The inner join leaves out an item whose article does not exist. The lines follow the item
    // order of the movement.
    RutinasBaseDatos::AbrirGestion(
            rs, QStringLiteral("SELECT ITITEMS.PRESENTA,ITITEMS.DESCART,ITITEMS.UNIDADES,ARTICULO.DESCRIP,ARTICULO.NUMERO,ARTICULO.MODIFDESCR,") +
                    QStringLiteral("ARTICULO.NOMCOT FROM ITITEMS,ARTICULO") + clave +
                    QStringLiteral(" AND ITITEMS.UNIDADES<>0 AND ITITEMS.SIGNO=-1 AND ITITEMS.ARTICULO=ARTICULO.NUMERO ORDER BY ITITEMS.ITEM"));
    while (!rs.Eof()) {
        // An absent unit entry is sent as code "3" with the text "Unidades"; otherwise the code
        // comes from positions 34-35 and the name from the first 20.
        const QString unidad = RutinasQuimel::LeerTablas(QStringLiteral("SI011") + rs.Texto(QStringLiteral("PRESENTA")));
        const QString cantidad = FormatoNumeroFijo(rs.Numero(QStringLiteral("UNIDADES")), 13, 2, QString());
        // Exactly six digits result: "12.34" gives "001234" and "12345678" gives "345678".
        const QString producto = Ceros(Digitos(rs.Texto(QStringLiteral("NOMCOT"))), 6).right(6);
        // "S" in MODIFDESCR takes the description stored with the item instead of the article's.
        const QString detalle = rs.Texto(QStringLiteral("MODIFDESCR")) == QLatin1String("S") ? rs.Texto(QStringLiteral("DESCART"))
                                                                                          : rs.Texto(QStringLiteral("DESCRIP"));
        lineas << QStringList{QStringLiteral("03"),
                              producto,
                              CodigoUnidad(unidad.isEmpty() ? QString() : unidad.mid(34, 2)),
                              cantidad,
                              Corte(rs.Texto(QStringLiteral("NUMERO")), 25),
                              Corte(detalle, 40),
                              unidad.isEmpty() ? QStringLiteral("Unidades") : unidad.left(20).trimmed(),
                              cantidad}
                      .join(QLatin1Char('|'));
        rs.MoveNext();
    }
    rs.Close();
    // The closing record is the same text however many items were written.
    lineas << QStringLiteral("04|0000000001");

    int n = -1;
    qint64 largo = 0;
    RutinasGenerales::AbrirArchivo(carpeta + archivo, QStringLiteral("O"), n, largo, false, true);
    // A handle still negative means the file was not opened; nothing has been written and no
    // message is added here.
    if (n < 0) return false;
    Archivos::Error error;
    bool escrito = true;
    // The first failed line ends the loop with its details in error, and the file is closed on
    // either path before the message is shown.
    for (const QString& l : lineas)
        if (!(escrito = Archivos::EscribirLinea(n, l, &error))) break;
    Archivos::Cerrar(n);
    if (!escrito) {
        Interfaz::MsgBox(error.descripcion + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") + QString::number(error.numero) +
                             Interfaz::DosLineas() + QStringLiteral("Archivo: ") + carpeta + archivo,
                         Interfaz::vbCritical, QStringLiteral("Grabar Archivo"));
        return false;
    }

    // Without "S" in the first position the written file is the whole result.
    if (s129.left(1) != QLatin1String("S")) return true;
    QString permiso, integridad;
    // The options are cut from fixed positions of SI00129. A failed request returns false with the
    // file still in its folder and the movement unchanged.
    if (!ARBAWS::SolicitarCOT(carpeta, archivo, s129.mid(1, 1), s129.mid(45, 1), s129.mid(9, 15).trimmed(),
                              s129.mid(24, 15).trimmed(), permiso, integridad))
        return false;

    // The transaction opens only after the upload has answered, so it is not held during the
    // exchange. "B" begins it; "C" commits or "R" rolls back according to the update.
    RutinasBaseDatos::Transaccion(CI::ConexionGestion, QStringLiteral("B"));
    const bool ok = cabeza.ActualizaCOTSolicitado(permiso, integridad);
    RutinasBaseDatos::Transaccion(CI::ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

} // namespace RutinasZebrio
