/*
 * Writes the items of one stock movement as comma-separated lines under an event name, for an
 * outside traceability service. The movement, its code's settings and the customer are read first,
 * and from them come the line endings shared by the items of an event. Serial numbers are loaded
 * in one read and looked up by item while the items are walked. Two local functions share the file
 * handle, the pending bytes and the error: one adds a line and opens the file at the first, the
 * other empties the block. The final block must be emptied before the file is closed.
 */
#include "einvoice/RutinasZebrioTrazabilidad.h"

#include "codes/RutinasPelvorIdentificadores.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasTablasParametros.h"
#include "data/RutinasZebrioComprobantes.h"
#include "data/RutinasZebrioNumeracion.h"
#include "data/Vb.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "records/articles/ClsDespacho.h"
#include "records/articles/ClsItcabeza.h"
#include "records/customers/ClsClientes.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QStringList>

namespace RutinasZebrio {

namespace {

namespace CI = ConstantesInicio;
using RutinasBaseDatos::Comillas;

// A day of 0 or less means no date and leaves the field empty.
QString Fecha(double dia) { return dia > 0 ? Vb::DesdeOle(dia).toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The column may arrive as a date or as a date with time, so both are accepted. Null, invalid
// dates and years up to 1899 give an empty field; day zero of the OLE calendar falls in 1899.
QString FechaCampo(const QVariant& v)
{
    if (v.isNull()) return {};
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() && d.year() > 1899 ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The shortest decimal text with a point.
QString Cantidad(double v)
{
    // Starts from six decimals and strips: 12.5 goes from "12.500000" to "12.5", and 100 from
    // "100.000000" to "100." and then "100". The point stops the stripping, so the zeros of 100
    // survive. A tiny negative would end as "-0" and is turned into "0".
    QString t = QString::number(v, 'f', 6);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// A comma inside any value would add a field.
QString Campo(const QString& t)
{
    // "CALLE 1, PB" goes out as "CALLE 1#COMA# PB", which keeps the number of fields in the line
    // fixed.
    return t.contains(QLatin1Char(',')) ? QString(t).replace(QLatin1Char(','), QStringLiteral("#COMA#")) : t;
}

QString Digitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

} // namespace

// True also covers the cases with nothing to report: no movement, no settings for its code, no
// customer, or no item that yields an event. No file is created then, because opening waits for
// the first line.
bool GeneraArchivoTrazabilidad(double fechaEmision, const QString& codigoMovimiento, const QString& numero,
                               const QString& letra, const QString& operacion)
{
    ClsItcabeza cabeza;
    cabeza.ConexionActiva(CI::ConexionGestion);
    if (!cabeza.Leer(fechaEmision, codigoMovimiento, numero, letra, false)) return true;
    const QString s121 = RutinasQuimel::LeerTablas(QStringLiteral("SI121") + codigoMovimiento);
    if (s121.isEmpty()) return true;
    const QString clase = s121.mid(15, 2);
    // For a transfer the item query below takes only the lines with SIGNO 1, so one side of it is
    // reported.
    const bool transferencia = s121.mid(21, 1) == QLatin1String("T");

    // the customer's fields 10 to 15
    QStringList cliente(6);
    // The list starts as six empty texts, so a movement that skips this block still sends six
    // empty fields and the later ones keep their place.
    if (clase == QLatin1String("RE") || operacion == QLatin1String("FC") || operacion == QLatin1String("FR")) {
        ClsClientes c;
        c.ConexionActiva(CI::ConexionGestion);
        // A customer number in FILLER takes precedence over the movement's own.
        const QString numeroCliente = cabeza.FILLER().trimmed().isEmpty() ? cabeza.Cliente() : cabeza.FILLER();
        if (!c.Leer(numeroCliente, false)) return true;
        QString provincia, fila;
        RutinasPelvor::NombreProvincia(c.PROVINCIA(), provincia, fila);
        // The order here is the order of fields 10 to 15 and must stay at six entries.
        cliente = QStringList{c.RAZONSOC(),
                              Digitos(c.CUIT()),
                              c.AUXILIAR1(),
                              c.TELEFONOS(),
                              c.DIRECCION() + QStringLiteral(" ") + c.LOCALIDAD() + QStringLiteral(" ") + c.CODPOSTAL() +
                                  QStringLiteral(" ") + provincia.trimmed(),
                              c.Numero()};
    }

    // fields 6 to 9 of the events that name vouchers
    const QString emision = Fecha(fechaEmision);
    // Without a number the whole field is empty, not a letter and hyphen alone.
    const QString remitoCliente = cabeza.NROREMCLTE().trimmed().isEmpty()
                                      ? QString()
                                      : cabeza.LETRAREMCLTE() + QStringLiteral("-") + FormatoNroComprobante(cabeza.NROREMCLTE());
    const QString factura = cabeza.LETRA() + QStringLiteral("-") + FormatoNroComprobante(cabeza.NROREAL());
    QStringList despacho;   // 6-9 of a dispatch
    // The four fields are two pairs, date and number of the delivery note, then of the invoice. An
    // FC operation on an invoice class fills the second pair, and the first only if NROREMITOREAL
    // is present. Otherwise NROREAL is itself the delivery note number and the invoice pair stays
    // empty.
    if (operacion == QLatin1String("FC") && clase != QLatin1String("RE") && clase != QLatin1String("RP")) {
        if (cabeza.NROREMITOREAL().trimmed().isEmpty()) despacho << QString() << QString();
        else
            despacho << emision
                     << RutinasGenerales::LetraRemitos + QStringLiteral("-") + FormatoNroComprobante(cabeza.NROREMITOREAL());
        despacho << emision << factura;
    } else {
        despacho << emision << RutinasGenerales::LetraRemitos + QStringLiteral("-") + FormatoNroComprobante(cabeza.NROREAL())
                 << QString() << QString();
    }

    // the fields after the quantity are the same on every line of an event
    auto Une = [](const QStringList& campos) {
        // Each field brings its comma in front, so the result can follow the quantity directly and
        // an empty field still counts.
        QString r;
        for (const QString& c : campos) r += QLatin1Char(',') + Campo(c);
        return r;
    };
    // Five fields come before this ending. It adds 4 voucher and 6 customer fields, so a return
    // line has 15.
    const QString colaDevolucion =
        Une(QStringList{Fecha(cabeza.FECREMCLTE()), remitoCliente, emision, factura} + cliente);
    // Five empty fields close the line, which gives a dispatch 5 + 4 + 6 + 5 = 20.
    const QString colaDespacho = Une(despacho + cliente + QStringList(5));

    const QString clave = QStringLiteral(" WHERE ITITEMS.FECEMISION=") + RutinasBaseDatos::FechaSQL(qint32(fechaEmision)) +
                          QStringLiteral(" AND ITITEMS.CODMOV=") + Comillas(codigoMovimiento) +
                          QStringLiteral(" AND ITITEMS.NROCOMP=") + Comillas(numero) + QStringLiteral(" AND ITITEMS.LETRA=") +
                          Comillas(letra);
    Recordset rs;
    // Articles with a null bar code are left out, as are items without units.
    RutinasBaseDatos::AbrirGestion(
            rs, QStringLiteral("SELECT ITITEMS.ITEM,ITITEMS.SIGNO,ITITEMS.ARTICULO,ITITEMS.DESPACHO,ITITEMS.PARTIDA,ITITEMS.UNIDADES,") +
                    QStringLiteral("ARTICULO.CODBARRAS,ARTICULO.NROSERIE,ARTICULO.PARTIDA AS PARART FROM ITITEMS,ARTICULO") + clave +
                    (transferencia ? QStringLiteral(" AND ITITEMS.SIGNO=1") : QStringLiteral(" AND ITITEMS.SIGNO<>0")) +
                    QStringLiteral(" AND ITITEMS.UNIDADES<>0 AND ITITEMS.ARTICULO=ARTICULO.NUMERO AND ARTICULO.CODBARRAS IS NOT NULL"
                                   " ORDER BY ITITEMS.ITEM"));

    // the serial numbers of the whole movement in one read, by item
    QHash<QString, QList<std::pair<QString, QString>>> series;
    {
        Recordset se;
        // The join supplies the expiry, so a serial number is listed only if it has its record in
        // NROSERIE.
        RutinasBaseDatos::AbrirGestion(
                se, QStringLiteral("SELECT ITSERIE.ITEM,ITSERIE.NROSERIE,NROSERIE.FECHAVTO FROM ITSERIE,NROSERIE WHERE ITSERIE.FECEMISION=") +
                        RutinasBaseDatos::FechaSQL(qint32(fechaEmision)) + QStringLiteral(" AND ITSERIE.CODMOV=") +
                        Comillas(codigoMovimiento) + QStringLiteral(" AND ITSERIE.NROCOMP=") + Comillas(numero) +
                        QStringLiteral(" AND ITSERIE.LETRA=") + Comillas(letra) +
                        QStringLiteral(" AND NROSERIE.ARTICULO=ITSERIE.ARTICULO AND NROSERIE.NUMERO=ITSERIE.NROSERIE"
                                       " ORDER BY ITSERIE.ITEM,ITSERIE.NROSERIE"));
        // The key is the item number as text, read the same way in the item loop. Appending in
        // query order keeps the serial numbers of an item sorted.
        for (; !se.Eof(); se.MoveNext())
            series[se.Texto(QStringLiteral("ITEM"))].append(
                {se.Texto(QStringLiteral("NROSERIE")).trimmed(), FechaCampo(se.Field(QStringLiteral("FECHAVTO")))});
        se.Close();
    }

    int n = -1;
    bool abierto = false;
    QString ruta;
    Archivos::Error error;
    // lines go out in blocks: one write per line is slow on long files
    QByteArray pendiente;
    // True when there was nothing to write. The block is cleared even after a failure, whose
    // details remain in error.
    auto vacia = [&] {
        const bool ok = pendiente.isEmpty() || Archivos::EscribirDatos(n, pendiente, &error);
        pendiente.clear();
        return ok;
    };
    auto escribe = [&](const QString& evento, const QString& linea) {
        if (!abierto) {
            QString claveNumeracion = QStringLiteral("SI091ST0000");
            qint16 contador = 1;
            // The number is requested with the first line, so a movement that yields none does not
            // request one.
            const QString numeroArchivo = ObtieneNumeracion(claveNumeracion, contador);
            const QString carpeta = CI::CarpetaEmpresa + QStringLiteral("Verifarma");
            ruta = carpeta + QStringLiteral("\\ST") + numeroArchivo + QStringLiteral(".CSV");
            // the folder the outside service reads from is made when missing
            QDir().mkpath(Archivos::RutaLocal(carpeta));
            qint64 largo = 0;
            // abierto is still false on this exit, so the save error at the end of the function is
            // not shown on top of this message.
            if (numeroArchivo.isEmpty()) {
                Interfaz::MsgBox(QStringLiteral("No se pudo obtener el número del archivo de trazabilidad (numeración SI091ST0000)."),
                                 Interfaz::vbCritical, QStringLiteral("Abrir Archivo"));
                return false;
            }
            RutinasGenerales::AbrirArchivo(ruta, QStringLiteral("O"), n, largo, false, true);
            if (n < 0) return false;
            abierto = true;
            // The event name is the first line of the file and waits in the block with the data.
            pendiente = Ansi::Codificar(evento) + "\r\n";
        }
        pendiente += Ansi::Codificar(linea) + "\r\n";
        // Below 65536 bytes the line only waits in memory and counts as done; a disk error may
        // therefore surface several lines later.
        return pendiente.size() < 65536 || vacia();
    };

    bool ok = true;
    while (ok && !rs.Eof()) {
        const int signo = int(rs.Numero(QStringLiteral("SIGNO")));
        QString evento;
        // FC is a return when SIGNO is 1 and a dispatch otherwise; RM and RI are entries; MM is a
        // dispatch only for class RE. Any other combination leaves the event empty and the item is
        // passed over.
        if (operacion == QLatin1String("FC")) evento = signo == 1 ? QStringLiteral("#VF_DEVOLUCION") : QStringLiteral("#VF_DESPACHAR");
        else if (operacion == QLatin1String("RM") || operacion == QLatin1String("RI")) evento = QStringLiteral("#VF_ALTALOTE");
        else if (operacion == QLatin1String("MM") && clase == QLatin1String("RE")) evento = QStringLiteral("#VF_DESPACHAR");
        if (evento.isEmpty()) {
            // The cursor must advance before continue, or the loop would stay on this row.
            rs.MoveNext();
            continue;
        }
        const QString articulo = rs.Texto(QStringLiteral("ARTICULO"));
        const QString partida = rs.Texto(QStringLiteral("PARTIDA")).trimmed();
        const QString barras = rs.Texto(QStringLiteral("CODBARRAS")).trimmed();
        // serial number, expiry, quantity of each line of the item
        struct Linea { QString serie, vence; double cantidad; };
        QList<Linea> lineas;
        if (rs.Texto(QStringLiteral("NROSERIE")) == QLatin1String("S")) {
            // One line of quantity 1 per serial number: three serials give three lines, whatever
            // UNIDADES says. An item with no serials listed gives none.
            for (const auto& [serie, vence] : series.value(rs.Texto(QStringLiteral("ITEM")))) lineas.append({serie, vence, 1});
        } else {
            QString vence;
            // The batch record is read only for articles whose PARTIDA mark is "S"; for the others
            // the expiry stays empty.
            if (rs.Texto(QStringLiteral("PARART")) == QLatin1String("S")) {
                ClsDespacho d;
                d.ConexionActiva(CI::ConexionGestion);
                // a batch without its record has no expiry
                if (d.Leer(articulo, rs.Texto(QStringLiteral("DESPACHO")), rs.Texto(QStringLiteral("PARTIDA")), false))
                    vence = Fecha(d.FECHAVTO());
            }
            lineas.append({QString(), vence, rs.Numero(QStringLiteral("UNIDADES"))});
        }
        for (const Linea& l : lineas) {
            // The expiry needs no comma replacement, being either empty or digits and slashes.
            const QString cabezaLinea = Campo(barras) + QLatin1Char(',') + Campo(l.serie) + QLatin1Char(',') + Campo(partida) +
                                        QLatin1Char(',') + l.vence + QLatin1Char(',');
            QString linea;
            // Only an entry applies the sign, so 4 units with SIGNO -1 go out as "-4" and such a
            // line ends at the quantity. The other two events tell the direction by their name.
            if (evento == QLatin1String("#VF_ALTALOTE")) linea = cabezaLinea + Cantidad(signo * l.cantidad);
            else if (evento == QLatin1String("#VF_DEVOLUCION")) linea = cabezaLinea + Cantidad(l.cantidad) + colaDevolucion;
            else linea = cabezaLinea + Cantidad(l.cantidad) + colaDespacho;
            // The result is stored in ok as well as tested: it leaves this loop and also stops the
            // outer one.
            if (!(ok = escribe(evento, linea))) break;
        }
        rs.MoveNext();
    }
    rs.Close();
    if (abierto) {
        // The rest of the block is still in memory here; after an earlier failure it is dropped,
        // but the file is closed all the same.
        if (ok) ok = vacia();
        Archivos::Cerrar(n);
    }
    // Failures to get a number or open the file leave abierto false, so only write errors, which
    // have filled error, are shown here.
    if (!ok && abierto) {
        Interfaz::MsgBox(error.descripcion + Interfaz::DosLineas() + QStringLiteral("Error Nº: ") + QString::number(error.numero) +
                             Interfaz::DosLineas() + QStringLiteral("Archivo: ") + ruta,
                         Interfaz::vbCritical, QStringLiteral("Grabar Archivo"));
    }
    return ok;
}

} // namespace RutinasZebrio
