/*
 * Asks the tax authority's registry for the state of a CUIT, or reuses a stored answer, and
 * decides from it whether work with a customer or supplier may go on. Control enters at
 * ControlaConstanciaInscripcion, whose shared template calls ConsultarConstanciaInscripcion when
 * the party's date has run out. That query obtains the token and a row, sends the request or
 * reloads the stored XML, checks that the record belongs to the CUIT, and walks it into text,
 * state and validity. Results travel back in the ClsCtacliWSFE record, where an empty ESTADOCUIT
 * tells the control to keep the party's old state.
 */
#include "einvoice/AFIPWSPadronConsulta.h"

#include "codes/RutinasZebrioIdentificadores.h"
#include "data/RutinasGeneralesMensajes.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSEmision.h"
#include "einvoice/ClsAFIPWSCI.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/EscritorLineas.h"
#include "einvoice/Identidad.h"
#include "platform/Interfaz.h"
#include "records/customers/ClsClientes.h"
#include "records/suppliers/ClsProveedo.h"

#include <QDate>
#include <libxml/tree.h>

namespace AFIPWS {

namespace {

const QString CRLF = QStringLiteral("\r\n");

Types::TipoParametrosEmpresa& P() { return Types::ParametrosEmpresa; }

// The element's name as written: prefix included.
QString Nombre(const xmlNode* n)
{
    if (!n || n->type != XML_ELEMENT_NODE) return {};
    const QString local = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
    if (n->ns && n->ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char*>(n->ns->prefix)) + QLatin1Char(':') + local;
    return local;
}

double Hoy() { return Vb::FechaOle(QDate::currentDate()); }

} // namespace

QString EspacioPadronA5() { return QStringLiteral("http://a5.soap.ws.server.puc.sr/"); }

// Token and sign are read from the shared parameters while the document is built, so they must be
// obtained before this is called. r.CUIT is escaped but not normalised here; the caller has
// already reduced it to digits.
QString DocumentoGetPersona(const ClsCtacliWSFE& r)
{
    auto e = [](const QString& v) { return Emision::Escapar(v); };
    EscritorLineas w;
    w.Linea(0, QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:a5=\"") +
                   EspacioPadronA5() + QStringLiteral("\">"))
        .Linea(0, QStringLiteral("<soapenv:Header/>"))
        .Abre(0, QStringLiteral("soapenv:Body"))
        .Abre(0, QStringLiteral("a5:getPersona_v2"))
        .Hoja(0, QStringLiteral("token"), e(P().WSToken.trimmed()))
        .Hoja(0, QStringLiteral("sign"), e(P().WSSign.trimmed()))
        .Hoja(0, QStringLiteral("cuitRepresentada"), e(P().CuitNumerico))
        .Hoja(0, QStringLiteral("idPersona"), e(r.CUIT))
        .Cierra(0, QStringLiteral("a5:getPersona_v2"))
        .Cierra(0, QStringLiteral("soapenv:Body"))
        .Cierra(0, QStringLiteral("soapenv:Envelope"));
    return w.Texto() + CRLF;
}

namespace {

// The leaves that decide, as a walk meets them: every element of the name
// wherever the walk goes (with a value, empty or holding markup alike), so
// the places counted are the places the state and the date are read from.
struct Decisivas {
    int estados = 0, fechas = 0;
    QStringList vistos;   // the states met, as a reason shows them (a few)
};

// Compares the local name and ignores the prefix, unlike Nombre, which keeps it. A prefixed
// estadoClave is thus counted as a deciding leaf although the line matching passes over it.
bool EsLocal(const xmlNode* n, const char* nombre)
{
    return n->name && xmlStrcmp(n->name, BAD_CAST nombre) == 0;
}

// The blocks a person's record holds: a record of a person (its general
// data or its error) met inside one is another person's, nested in ours.
bool BloqueDelRegistro(const xmlNode* n)
{
    for (const char* b : {"datosGenerales", "datosMonotributo", "datosRegimenGeneral", "errorConstancia", "errorMonotributo",
                          "errorRegimenGeneral", "metadata"})
        if (EsLocal(n, b)) return true;
    return false;
}

// Goes along the siblings from nodos and down into elements that hold others, filling the lists,
// state, date and error by reference. enBloque turns true below one of the record's own blocks and
// stays true further down. decisivas may be null when no counts are wanted.
void Recorre(xmlNode* nodos, bool enBloque, int& visitas, QVector<QString>& lineas, int& cuenta, QVector<QString>& claves,
             QString& estado, double& fecha, QString& error, Decisivas* decisivas)
{
    for (xmlNode* n = nodos; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // another person's record nested in ours says nothing of ours: none
        // of it is shown, and its state is no state of ours
        if (enBloque && (EsLocal(n, "datosGenerales") || EsLocal(n, "errorConstancia"))) continue;
        QString valor;
        int piezas = 0;
        const bool hoja = DocumentoXml::ValorDe(n, valor, &piezas);
        // Counting comes before the test for children: an empty estadoClave yields no line but
        // still counts, so an empty one beside a filled one makes two.
        if (decisivas && EsLocal(n, "estadoClave")) {
            ++decisivas->estados;
            // a hostile record's thousands would only fill the box
            const QString t = valor.trimmed();
            const QString visto = !hoja ? QStringLiteral("<estadoClave>...") : QLatin1Char('"') + t.left(40) + QLatin1Char('"');
            if (decisivas->vistos.size() < 3 && !decisivas->vistos.contains(visto)) decisivas->vistos << visto;
        }
        if (decisivas && EsLocal(n, "fechaHora")) ++decisivas->fechas;
        if (!n->children) continue;
        ++visitas;
        // a leaf's value whole: its text and character data pieces in one
        // (an element that holds others is walked, its own text no value)
        if (!hoja) {
            Recorre(n->children, enBloque || BloqueDelRegistro(n), visitas, lineas, cuenta, claves, estado, fecha, error,
                    decisivas);
            continue;
        }
        if (piezas > 0) {
            // Seen from the text, padre is the leaf itself and abuelo the element around it. Names
            // are compared in upper case with their prefix, so a prefixed element matches none of
            // them.
            const QString padre = Nombre(n).toUpper();
            const QString abuelo = Nombre(n->parent).toUpper();
            // The key places the line in the sorted text: 01 with its index comes first, then 1001
            // to 1403, then 15 with its index. Apellido and razonSocial share 1002, and equal keys
            // keep the order in which they were met.
            auto linea = [&](const char* etiqueta, const QString& clave) {
                AgregaLineaPadron(lineas, claves, cuenta, QString::fromUtf8(etiqueta) + valor, clave);
            };
            if (padre == QLatin1String("ERROR")) {
                linea("Error = ", QStringLiteral("01"));
                // With several errors each gets its line, but this keeps the last one.
                error = valor;
            } else if (padre == QLatin1String("TIPOPERSONA")) linea("Tipo de Persona = ", QStringLiteral("1001"));
            else if (padre == QLatin1String("APELLIDO")) linea("Apellido = ", QStringLiteral("1002"));
            else if (padre == QLatin1String("NOMBRE")) linea("Nombre = ", QStringLiteral("1003"));
            else if (padre == QLatin1String("RAZONSOCIAL")) linea("Razon Social = ", QStringLiteral("1002"));
            else if (padre == QLatin1String("TIPODOMICILIO")) linea("Tipo de Domicilio = ", QStringLiteral("1101"));
            else if (padre == QLatin1String("DIRECCION")) linea("Dirección = ", QStringLiteral("1102"));
            else if (padre == QLatin1String("CODPOSTAL")) linea("Codigo Postal = ", QStringLiteral("1103"));
            else if (padre == QLatin1String("DESCRIPCIONPROVINCIA")) linea("Provincia = ", QStringLiteral("1104"));
            else if (padre == QLatin1String("TIPOCLAVE")) linea("Tipo de Clave = ", QStringLiteral("1201"));
            else if (padre == QLatin1String("IDPERSONA")) {
                if (abuelo == QLatin1String("DATOSGENERALES")) linea("Clave = ", QStringLiteral("1202"));
            } else if (padre == QLatin1String("ESTADOCLAVE")) {
                linea("Estado de la Clave = ", QStringLiteral("1203"));
                estado = valor;
            } else if (padre == QLatin1String("DESCRIPCIONACTIVIDAD")) linea("Descripción Actividad = ", QStringLiteral("1301"));
            else if (padre == QLatin1String("IDACTIVIDAD")) linea("Identificación Actividad = ", QStringLiteral("1302"));
            else if (padre == QLatin1String("DESCRIPCIONCATEGORIA")) linea("Descripción Categoría = ", QStringLiteral("1401"));
            else if (padre == QLatin1String("IDCATEGORIA")) linea("Identificación Categoría = ", QStringLiteral("1402"));
            else if (padre == QLatin1String("IDIMPUESTO"))
                linea("Identificación Impuesto = ",
                      abuelo == QLatin1String("IMPUESTO") ? QStringLiteral("15") : QStringLiteral("1403"));
            else if (padre == QLatin1String("DESCRIPCIONIMPUESTO")) linea("Descripción Impuesto = ", QStringLiteral("15"));
            else if (padre == QLatin1String("FECHAHORA")) {
                const double f = Emision::FechaDeTexto(valor, 6, 9);
                if (f > 0) fecha = f;
            }
        }
    }
}

} // namespace

// Passes null for the counts, so a repeated state goes unnoticed here and the last one met stands.
// That is why ConsultarConstanciaInscripcion runs RegistrosDistintos before it reads the lines.
void RecorreNodoPadron(xmlNode* nodos, int& visitas, QVector<QString>& lineas, int& cuenta, QVector<QString>& claves,
                       QString& estado, double& fecha, QString& error)
{
    Recorre(nodos, false, visitas, lineas, cuenta, claves, estado, fecha, error, nullptr);
}

namespace {

// Why copies of the record (each read alone: its lines, state, date and
// error) do not agree, or a record gives its state or its date twice, or
// empty: copies that say otherwise decide nothing.
QString RegistrosDistintos(const QList<DocumentoXml::Nodo>& copias)
{
    // Two copies are equal when lines, keys, last index, state, error and date match, in the same
    // order: the same data arranged differently counts as different.
    struct Registro {
        QVector<QString> lineas, claves;
        int cuenta = -1;
        QString estado, error;
        double fecha = 0;
        bool operator==(const Registro&) const = default;
    };
    // each copy walked once: what it shows and decides, and the deciding
    // leaves it met on the way
    auto leer = [](const DocumentoXml::Nodo& n, Decisivas* d) {
        Registro l;
        l.lineas = QVector<QString>(11);
        l.claves = QVector<QString>(11);
        int visitas = 0;
        if (n.Existe())
            Recorre(const_cast<xmlNode*>(n.Manejador())->children, false, visitas, l.lineas, l.cuenta, l.claves, l.estado,
                    l.fecha, l.error, d);
        return l;
    };
    // a deciding leaf given twice in one record decides nothing, whatever
    // its values: the record names no one state. Counted wherever the walk
    // reads one, so no state is read that was not counted.
    Registro primero;
    bool distintas = false;
    for (qsizetype i = 0; i < copias.size(); ++i) {
        Decisivas d;
        const Registro l = leer(copias[i], &d);
        if (d.estados > 1)
            return QStringLiteral("la respuesta trae estadoClave más de una vez en el registro de la CUIT (") +
                   d.vistos.join(QStringLiteral(" y ")) + QLatin1Char(')');
        if (d.fechas > 1) return QStringLiteral("la respuesta trae fechaHora más de una vez en el registro de la CUIT");
        // A difference is noted and the loop goes on, so a repeated leaf in a later copy becomes
        // the reason given. If copies 1 and 2 differ and copy 3 has two estadoClave, the text
        // returned is the one about estadoClave.
        if (i == 0) primero = l;
        else if (!(l == primero)) distintas = true;
    }
    if (distintas)
        return QStringLiteral("la respuesta trae copias distintas del registro de la CUIT (su estado, su fecha, sus errores o sus datos)");
    return {};
}

} // namespace

// True means an answer was read and accepted, whatever state it gave. False covers no token, no
// row, an empty answer and a refused one. With usarCache a stored answer can take the place of the
// call to the service.
bool ConsultarConstanciaInscripcion(ClsCtacliWSFE& r, bool usarCache)
{
    ClsAFIPWSCI fila;
    QString resultado = QStringLiteral("E");
    // This form is the one used below: as search key of the stored row, as idPersona in the
    // request, and as the CUIT the answer is checked against.
    r.CUIT = Emision::Ceros(RutinasGenerales::SoloDigitosCuit(r.CUIT), 11);
    // Comes before the row is looked for, so a failure here leaves no row behind. A new row also
    // records WSIdTicket.
    if (!ObtenerTokenYSign || !ObtenerTokenYSign(QStringLiteral("ws_sr_constancia_inscripcion"))) return false;
    const qint32 id = BuscarAFIPWSCI(r, fila, usarCache);
    if (id == 0) return false;
    r.XMLEnviado.clear();
    r.XMLDescompuesto.clear();
    // These values stand if no answer comes: r says undetermined as of today, while the row is
    // saved with E and so is not picked up for reuse.
    r.VALIDEZCI = Hoy();
    r.ESTADOCUIT = QStringLiteral("N");
    r.ESTADOCUITDESC = QStringLiteral("INDETERMINADO");
    double base = Hoy();
    QString respuesta, descripcion, enviado;
    qint32 numero = 0;
    DocumentoXml::Documento d;
    if (id < 0) {
        // a stored answer, reused: loaded here, as the send loads a new one
        respuesta = r.XMLRecibido;
        r.XMLRecibido.clear();
        d.Cargar(respuesta);
    } else {
        enviado = DocumentoGetPersona(r);
        r.XMLEnviado = enviado;
        r.XMLRecibido.clear();
        ConsumirServicioWeb(Identidad::Op::A5Constancia, QStringLiteral("CI"), EspacioPadronA5() + QStringLiteral("getPersona_v2"), enviado, respuesta, numero,
                            descripcion, &d);
    }
    bool leida = !respuesta.isEmpty();
    // the record of another person says nothing of the CUIT asked: nothing
    // of it is stored, for that CUIT nor on the customer or supplier; what
    // decides is read from the record the check passed, never from another
    // one nested elsewhere
    QString otra, distintas;
    Identidad::Paso paso;
    if (leida && d.Cargado()) {
        paso = Identidad::Revisar(Identidad::Op::A5Constancia, d, {r.CUIT});
        otra = Identidad::Motivo(paso.veredicto);
        if (otra.isEmpty()) distintas = RegistrosDistintos(paso.nodos);
    }
    if (!distintas.isEmpty()) {
        leida = false;
        resultado = QStringLiteral("E");
        numero = Emision::ErrorOtroComprobante;
        // The empty state makes the control leave the party as it was, and E keeps the row out of
        // later searches. This holds for a reused row too: once refused here, it is skipped next
        // time.
        r.ESTADOCUIT.clear();
        descripcion = Emision::CopiasDistintas(distintas, QStringLiteral("Consulta de la Constancia de Inscripción"));
    } else if (!otra.isEmpty()) {
        leida = false;
        resultado = QStringLiteral("E");
        numero = Emision::ErrorOtroComprobante;
        descripcion = QStringLiteral("La respuesta de la AFIP no es de la CUIT consultada: ") + otra + QLatin1Char('.');
        r.ESTADOCUIT.clear();
        Emision::RespuestaAjena(otra, QStringLiteral("Consulta de la Constancia de Inscripción"));
    } else if (leida) {
        QVector<QString> lineas, claves;
        QVector<int> orden;
        int cuenta = -1;
        QString leido, error;
        double fecha = 0;
        // the lines shown, the state and its date, from the checked record only
        // copies that agree are one record: read once
        LeerRespuestaPadron(paso.nodos.mid(0, 1), lineas, claves, cuenta, leido, fecha, error);
        // State and date are taken by their path in the checked record rather than from the walk,
        // and count when the copies give a single value. The date found by the walk is replaced
        // below.
        const DocumentoXml::Lectura clave =
            Emision::Decisivo(Emision::Copias(paso.nodos, QStringLiteral("datosGenerales/estadoClave")));
        const QString estado = clave.Unica() ? clave.valor : QString();
        const DocumentoXml::Lectura hora = Emision::Decisivo(Emision::Copias(paso.nodos, QStringLiteral("metadata/fechaHora")));
        fecha = hora.Unica() ? Emision::FechaDeTexto(hora.valor, 6, 9) : 0;
        // Validity runs from the answer's own date when it has one, otherwise from today. A stored
        // answer reused days later thus gets the same validity again under the same WSCIValidez,
        // not a longer one.
        if (fecha > 0) base = fecha;
        OrdenaLineasPadron(claves, orden);
        QStringList texto;
        // orden points into lineas, which kept its order while the keys were sorted. The unused
        // slots come first and are dropped here as blank.
        for (int i : orden)
            if (i < lineas.size() && !lineas[i].trimmed().isEmpty()) texto << lineas[i];
        r.XMLDescompuesto = texto.join(CRLF);
        r.ErrorCI = error;
        const QString e = estado.toUpper();
        if (e == QLatin1String("ACTIVO") || e == QLatin1String("INACTIVO")) {
            // The first letter, A or I, becomes the state. Dates count in days, so base 45000 with
            // WSCIValidez 30 is valid to 45030.
            resultado = e.left(1);
            r.ESTADOCUITDESC = e;
            r.VALIDEZCI = base + P().WSCIValidez;
        } else {
            // Another state, or none that can be read, becomes N with no days added, so the answer
            // can be reused no later than the day of base.
            resultado = QStringLiteral("N");
            r.VALIDEZCI = base;
        }
        r.ESTADOCUIT = resultado;
    }
    // a reused answer keeps the request its row was asked with
    if (id > 0) fila.XMLEnviado(enviado);
    fila.XMLDEVUELTO(respuesta);
    fila.RESULTADO(resultado);
    fila.FECHAVALIDEZ(r.VALIDEZCI);
    fila.CODIGOERROR(numero);
    fila.DESCRIPCIONERROR(descripcion);
    GrabarAFIPWSCI(fila);
    r.ErrorNumero = numero;
    r.ErrorDescripcion = descripcion;
    return leida;
}

} // namespace AFIPWS

namespace RutinasZebrio {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Returns true when the work may go on and false when it must stop. Exemptions are tried first,
// then the stored state and date, then a query, and in the end bloquea or the user decides. forzar
// lifts just the exemption of numbers beginning with 99. Parte is the customer or supplier class,
// which must offer the methods called here.
template <typename Parte>
bool Controla(const QString& tipo, Parte& parte, const QString& nombreDado, const QString& cuitDado, double fecha,
              const QString& bloquea, const QString& notificacion, bool forzar)
{
    using namespace Interfaz;
    const auto& p = Types::ParametrosEmpresa;
    const bool argentina = p.Pais == QLatin1String(" ");
    const QString titulo = QStringLiteral("Control de la constancia de inscripción");
    if (parte.Numero().startsWith(QLatin1String("99")) && !forzar) return true;
    // Outside Argentina no query is made and the state is taken as A further down, so the party's
    // date alone decides; with no date there is nothing to control.
    if (!argentina && parte.FECVALCON() == 0) return true;
    const QString condicion =
        CodigoAfipCondicionIva(tipo == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral("C"), parte.IMPUESTO());
    const QString clase = TipoCodigoCuit(parte.CODIGOCUIT());
    if ((clase != QLatin1String("C") && clase != QLatin1String("L")) || condicion == QLatin1String("05") ||
        condicion == QLatin1String("08") || condicion == QLatin1String("09"))
        return true;
    QString estado = argentina ? parte.ESTADOCI() : QStringLiteral("A");
    // A strictly later date passes at once. On the day itself, say 45000 against 45000, no query
    // is made either, since that needs an earlier date, and state A passes at the second test,
    // which accepts equality.
    if (estado == QLatin1String("A") && parte.FECVALCON() > fecha) return true;
    const QString nombre = nombreDado.trimmed().isEmpty() ? parte.RAZONSOC() : nombreDado;
    const QString cuit = AFIPWS::Emision::Ceros(
        RutinasGenerales::SoloDigitosCuit(cuitDado.trimmed().isEmpty() ? parte.CUIT() : cuitDado), 11);
    // A CUIT of zeros is not queried. The user is told, but the result is still true: the control
    // itself does not stop the work.
    if (cuit == QString(cuit.size(), QLatin1Char('0'))) {
        MsgBox(QStringLiteral("La CUIT ") + cuit + QStringLiteral(" es incorrecta !!!.") + CRLF + CRLF +
                   QStringLiteral("No se realizara la consulta a la AFIP porque será rechazada.") + CRLF + CRLF +
                   QStringLiteral("Si esta intentando emitir un comprobante electrónico el mismo será rechazado por la AFIP."),
               vbInformation, titulo);
        DoEvents();
        return true;
    }
    QString errorAfip;
    const bool controla = tipo == QLatin1String("C") ? p.WSCIClientes : tipo == QLatin1String("P") ? p.WSCIProveedores : false;
    if (argentina && parte.FECVALCON() < fecha && controla) {
        ClsCtacliWSFE r;
        r.CLTEPROV = tipo;
        r.Cliente = parte.Numero();
        r.SetRAZONSOCIAL(nombre);
        r.CUIT = cuit;
        // State and date change together, and just after an accepted answer. On false or an empty
        // state the party's stored values go on to the tests below.
        if (AFIPWS::ConsultarConstanciaInscripcion(r, true) && !r.ESTADOCUIT.isEmpty()) {
            parte.ESTADOCI(r.ESTADOCUIT);
            parte.FECVALCON(r.VALIDEZCI);
            estado = r.ESTADOCUIT;
            // A party whose number begins with 99 takes the new state in memory for this control
            // but is not saved.
            if (!parte.Numero().startsWith(QLatin1String("99"))) parte.Grabar(QStringLiteral("U"));
        }
        errorAfip = r.ErrorCI;
    }
    const QString descripcion = estado == QLatin1String("A")   ? QStringLiteral("ACTIVO")
                                : estado == QLatin1String("I") ? QStringLiteral("INACTIVO")
                                                               : QStringLiteral("INDETERMINADO");
    // Tested again because the query may have renewed the party: with fecha 45000, a date moved
    // from 44990 to 45020 now passes if the state is A.
    if (estado == QLatin1String("A") && parte.FECVALCON() >= fecha) return true;
    const QString validez = Vb::DesdeOle(parte.FECVALCON()).toString(QStringLiteral("dd/MM/yyyy"));
    // Sent before the user is asked, so it goes out whether the work is then stopped or continued.
    if (!notificacion.isEmpty())
        RutinasGenerales::NotificaAccion(notificacion, (tipo == QLatin1String("C") ? QStringLiteral("Cliente: ")
                                                                                   : QStringLiteral("Proveedor: ")) +
                                                           parte.Numero() + QStringLiteral(" - ") + nombre + CRLF +
                                                           QStringLiteral("Validez de la Constancia: ") + validez +
                                                           QStringLiteral(" Estado de la constancia: ") + descripcion);
    QString mensaje = QStringLiteral("¡¡¡ Constancia vencida o el estado no es ACTIVO !!!") + CRLF + CRLF +
                      QStringLiteral("       ") + parte.Numero() + QStringLiteral(" - ") + nombre + CRLF + CRLF +
                      QStringLiteral("        CUIT: ") + cuit + CRLF + QStringLiteral("        Validez de la Constancia: ") +
                      validez + CRLF + QStringLiteral("        Estado de la constancia: ") + descripcion;
    if (!errorAfip.isEmpty())
        mensaje += CRLF + CRLF + QStringLiteral("Error devuelto por la AFIP:") + CRLF + CRLF + errorAfip;
    // S stops the work outright. Other values leave the choice to the user, with No as the default
    // button, so that a hasty Enter stops it.
    if (bloquea != QLatin1String("S")) {
        const int respuesta = MsgBox(mensaje + CRLF + CRLF + QStringLiteral("Desea Continuar ?"),
                                     vbYesNo | vbDefaultButton2 | vbQuestion, titulo);
        DoEvents();
        return respuesta == vbYes;
    }
    MsgBox(mensaje, vbCritical, titulo);
    DoEvents();
    return false;
}

} // namespace

// The template is local to this source, so this overload and the next are the way in from outside,
// and they fix the party types it is built for.
bool ControlaConstanciaInscripcion(const QString& tipo, ClsClientes& parte, const QString& nombre, const QString& cuit,
                                   double fecha, const QString& bloquea, const QString& notificacion, bool forzar)
{
    return Controla(tipo, parte, nombre, cuit, fecha, bloquea, notificacion, forzar);
}

bool ControlaConstanciaInscripcion(const QString& tipo, ClsProveedo& parte, const QString& nombre, const QString& cuit,
                                   double fecha, const QString& bloquea, const QString& notificacion, bool forzar)
{
    return Controla(tipo, parte, nombre, cuit, fecha, bloquea, notificacion, forzar);
}

} // namespace RutinasZebrio
