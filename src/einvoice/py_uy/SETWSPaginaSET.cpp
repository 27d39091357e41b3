// The tax authority's public taxpayer page: one bounded GET, and its flat
// JSON object read by a parser (a value holding "," or ":" stays whole).
#include "einvoice/py_uy/SETWSTransporte.h"

#include "platform/DocumentoXml.h"

#include <QUrl>

namespace SETWS {

// Fetches what the public page says about one taxpayer number and turns the reply into readable
// text. ConsultarPaginaSET delivers the decoded body, MiembrosJSON splits such a body into name
// and value pairs in their received order, and TextoRespuestaSET renders those pairs while picking
// out the name, RUC and DV. The functions do not call one another: each takes what the one before
// produces, and the first two return false on failure. The only setting declared here is the limit
// in seconds for the whole request.
long SegundosPaginaSET = 15;

// True means only that the request was sent and answered; the HTTP status goes to Estado for the
// caller to judge. The error number and description are written on failure alone, and Url receives
// the address without the query.
bool ConsultarPaginaSET(const Identidad::Operacion& Op, const QString& RUC, QString& Texto, long& Estado, qint32& NumeroError,
                        QString& DescripcionError, QString& Url)
{
    Identidad::Enviando(Op);
    Url = HostsActuales.paginaSET + RutaPaginaSET;
    // A copy, so the tighter limits below leave the shared settings as they were.
    TransporteHttp::Ajustes a = TransporteHttp::AjustesActuales;
    a.msTotal = SegundosPaginaSET * 1000;
    // Connecting may not outlast the whole request: with 15000 ms in total, a 30000 ms connection
    // limit drops to 15000 and one of 5000 stays.
    a.msConexion = std::min(a.msConexion, a.msTotal);
    a.sBajaVelocidad = 0;
    // Encoding keeps a typed "&" or space inside the ruc parameter; the result is plain ASCII, so
    // fromLatin1 loses nothing.
    const TransporteHttp::Respuesta r = TransporteHttp::Get(
        Url + QStringLiteral("?ruc=") + QString::fromLatin1(QUrl::toPercentEncoding(RUC)),
        {{"Accept", "application/json"}}, a);
    // Cleared before the check, so a failed request leaves no earlier answer behind.
    Texto.clear();
    Estado = r.estado;
    if (!r.enviado) {
        NumeroError = r.numeroError;
        DescripcionError = r.descripcionError;
        return false;
    }
    Texto = DocumentoXml::Decodificar(r.cuerpo, r.Charset.isEmpty() ? QStringLiteral("utf-8") : r.Charset).trimmed();
    return true;
}

namespace {

// A small reader of one JSON text, keeping the members' order.
struct Lector {
    // Held by reference: the text must outlive the reader.
    const QString& t;
    // Index of the next unread character; it may equal the size, so it is checked before every
    // read.
    qsizetype i = 0;

    void Blancos()
    {
        while (i < t.size() && (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('\t') || t[i] == QLatin1Char('\n') ||
                                t[i] == QLatin1Char('\r')))
            ++i;
    }
    // Starts on the opening quote and ends just past the closing one. On false, s may hold part of
    // the text.
    bool Cadena(QString& s)
    {
        if (i >= t.size() || t[i] != QLatin1Char('"')) return false;
        ++i;
        s.clear();
        while (i < t.size()) {
            const QChar c = t[i++];
            if (c == QLatin1Char('"')) return true;
            if (c != QLatin1Char('\\')) {
                // JSON demands that control characters be escaped, so a raw line break inside a
                // string refuses the text.
                if (c.unicode() < 0x20) return false;
                s += c;
                continue;
            }
            if (i >= t.size()) return false;
            const QChar e = t[i++];
            switch (e.unicode()) {
            case '"': s += QLatin1Char('"'); break;
            case '\\': s += QLatin1Char('\\'); break;
            case '/': s += QLatin1Char('/'); break;
            case 'b': s += QLatin1Char('\b'); break;
            case 'f': s += QLatin1Char('\f'); break;
            case 'n': s += QLatin1Char('\n'); break;
            case 'r': s += QLatin1Char('\r'); break;
            case 't': s += QLatin1Char('\t'); break;
            case 'u': {
                if (i + 4 > t.size()) return false;
                bool ok = false;
                const ushort u = t.mid(i, 4).toUShort(&ok, 16);
                if (!ok) return false;
                i += 4;
                s += QChar(u);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // A member's value: a string (unescaped into texto), a number, true,
    // false or null (as written). The page answers one flat object, so an
    // object or a list inside it is refused: nothing here recurses, whatever
    // the nesting of what came back.
    bool Valor(QString& texto)
    {
        Blancos();
        if (i >= t.size()) return false;
        const QChar c = t[i];
        if (c == QLatin1Char('"')) return Cadena(texto);
        const qsizetype desde = i;
        if (t.mid(i, 4) == QLatin1String("true") || t.mid(i, 4) == QLatin1String("null")) {
            i += 4;
        } else if (t.mid(i, 5) == QLatin1String("false")) {
            i += 5;
        } else {
            while (i < t.size() && (t[i].isDigit() || t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+') ||
                                    t[i] == QLatin1Char('.') || t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E')))
                ++i;
            bool ok = false;
            t.mid(desde, i - desde).toDouble(&ok);
            if (!ok) return false;
        }
        texto = t.mid(desde, i - desde);
        return true;
    }
};

} // namespace

// Use the list only on true: a failure midway leaves the members read so far. Repeated names are
// all kept, and "{}" succeeds with an empty list.
bool MiembrosJSON(const QString& Json, QList<MiembroJSON>& Miembros)
{
    Miembros.clear();
    Lector l{Json};
    l.Blancos();
    if (l.i >= Json.size() || Json[l.i] != QLatin1Char('{')) return false;
    ++l.i;
    l.Blancos();
    // The empty object is handled apart because the loop insists on a name, which is also why a
    // comma before the closing brace is refused.
    if (l.i < Json.size() && Json[l.i] == QLatin1Char('}')) {
        ++l.i;
    } else {
        for (;;) {
            MiembroJSON m;
            l.Blancos();
            if (!l.Cadena(m.nombre)) return false;
            l.Blancos();
            if (l.i >= Json.size() || Json[l.i] != QLatin1Char(':')) return false;
            ++l.i;
            if (!l.Valor(m.valor)) return false;
            Miembros << m;
            l.Blancos();
            if (l.i >= Json.size()) return false;
            if (Json[l.i] == QLatin1Char('}')) {
                ++l.i;
                break;
            }
            if (Json[l.i] != QLatin1Char(',')) return false;
            ++l.i;
        }
    }
    l.Blancos();
    // Nothing but blanks may follow the object: {"a":1}x stops at index 7 of 8 and fails.
    return l.i == Json.size();
}

// Nombre, RUC and DV change only when their member is present, so the caller should clear them
// first. If a name repeats, the last value wins, though each gets its line.
QString TextoRespuestaSET(const QList<MiembroJSON>& Miembros, QString& Nombre, QString& RUC, QString& DV)
{
    const QString CRLF = QStringLiteral("\r\n");
    QString texto = QStringLiteral("Respuesta de la SET");
    for (const MiembroJSON& m : Miembros) {
        const QString clave = m.nombre.toLower();
        const QString valor = m.valor.trimmed();
        QString linea;
        if (clave == QLatin1String("nombrecompleto")) {
            Nombre = valor;
            linea = QStringLiteral("Nombre/Razón Social = ") + valor;
        } else if (clave == QLatin1String("ruc")) {
            RUC = valor;
            linea = QStringLiteral("RUC = ") + valor;
        } else if (clave == QLatin1String("dv")) {
            DV = valor;
            linea = QStringLiteral("DV = ") + valor;
        } else if (clave == QLatin1String("estado")) {
            linea = QStringLiteral("Estado = ") + valor;
        } else if (clave == QLatin1String("tipocontribuyente")) {
            linea = QStringLiteral("Tipo de Contribuyente = ") + valor;
        } else {
            // Members not known here are still shown, under their own name and with the value
            // untrimmed.
            linea = m.nombre + QStringLiteral(" = ") + m.valor;
        }
        texto += CRLF + CRLF + linea;
    }
    return texto + CRLF;
}

} // namespace SETWS
