#include "einvoice/Identidad.h"
#include "einvoice/IdentidadInterna.h"

#include <algorithm>

namespace Identidad {

thread_local qint64 Interno::Comparaciones = 0;

namespace {

bool Digitos(const QString& t, qsizetype desde, qsizetype largo)
{
    if (desde + largo > t.size()) return false;
    for (qsizetype i = desde; i < desde + largo; ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return false;
    return true;
}

// A time zone as the schemas write it: Z, or a sign and hh:mm.
bool Zona(const QString& t)
{
    if (t.isEmpty() || t == QLatin1String("Z")) return true;
    return t.size() == 6 && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) && Digitos(t, 1, 2) &&
           t[3] == QLatin1Char(':') && Digitos(t, 4, 2) && t.mid(1, 2).toInt() <= 14 && t.mid(4, 2).toInt() < 60;
}

// A time of day (hh:mm:ss, fractions allowed) and its zone.
bool Hora(const QString& t)
{
    if (t.size() < 8 || !Digitos(t, 0, 2) || t[2] != QLatin1Char(':') || !Digitos(t, 3, 2) || t[5] != QLatin1Char(':') ||
        !Digitos(t, 6, 2))
        return false;
    qsizetype i = 8;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        const qsizetype desde = ++i;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) ++i;
        if (i == desde) return false;
    }
    return Zona(t.mid(i));
}

bool SoloDigitos(QStringView t)
{
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString SinCeros(const QString& digitos)
{
    qsizetype i = 0;
    while (i < digitos.size() - 1 && digitos[i] == QLatin1Char('0')) ++i;
    return digitos.mid(i);
}

// Digits in groups of three after dots ("1.234.567"), or plain digits.
bool Agrupado(const QString& t)
{
    const QStringList g = t.split(QLatin1Char('.'));
    if (g.size() == 1) return SoloDigitos(t);
    if (g[0].size() > 3 || !SoloDigitos(g[0])) return false;
    for (qsizetype i = 1; i < g.size(); ++i)
        if (g[i].size() != 3 || !SoloDigitos(g[i])) return false;
    return true;
}

// The value a document's writing names in its country's forms: "N" and its
// number, "V" and a number with its check digit apart, else "T" and the text.
QString Documento(const QString& texto, const QString& pais)
{
    const QString t = texto.trimmed().toUpper();
    if (SoloDigitos(t)) return QLatin1Char('N') + SinCeros(t);
    // a number's plus sign (xs:long writes "+20111111112"); a minus is no document
    if (t.startsWith(QLatin1Char('+')) && SoloDigitos(QStringView(t).mid(1))) return QLatin1Char('N') + SinCeros(t.mid(1));
    const QStringList p = t.split(QLatin1Char('-'));
    auto largos = [&](std::initializer_list<qsizetype> l) {
        if (p.size() != qsizetype(l.size())) return false;
        qsizetype i = 0;
        for (qsizetype n : l)
            if (p[i].size() != n || !SoloDigitos(p[i++])) return false;
        return true;
    };
    // a CUIT (2-8-1) and a Uruguayan RUC (2-6-4) write their dashes inside the number
    if (largos({2, 8, 1}) || largos({2, 6, 4})) return QLatin1Char('N') + SinCeros(p.join(QString()));
    // Uruguay writes its documents in dashed groups of digits ("0-21999983-0019"),
    // and a CI's check digit is the last digit of its number ("1.234.567-8")
    if (pais == QLatin1String("UY") && p.size() > 1 && Agrupado(p[0]) &&
        std::all_of(p.begin() + 1, p.end(), [](const QString& g) { return SoloDigitos(g); }))
        return QLatin1Char('N') + SinCeros(p.join(QString()).remove(QLatin1Char('.')));
    if (p.size() == 2 && p[1].size() == 1 && SoloDigitos(p[1]) && Agrupado(p[0]))
        return QLatin1Char('V') + SinCeros(QString(p[0]).remove(QLatin1Char('.'))) + QLatin1Char('-') + p[1];
    return QLatin1Char('T') + t;
}

// A value of any length in a reason: its start (a CDC whole).
QString Corto(const QString& t) { return t.size() > 60 ? t.left(60) + QStringLiteral("...") : t; }

// The values of a parameter in the query of an address a leaf holds
// ("...?a=1&Id=2"); an address without it is its whole text, so that it
// never passes for the value sent.
QStringList Parametro(const QString& direccion, const QString& nombre)
{
    QStringList r;
    const qsizetype q = direccion.indexOf(QLatin1Char('?'));
    if (q >= 0)
        for (const QString& par : direccion.mid(q + 1).split(QLatin1Char('&')))
            if (par.section(QLatin1Char('='), 0, 0) == nombre) r << par.section(QLatin1Char('='), 1);
    if (r.isEmpty()) r << direccion;
    return r;
}

} // namespace

QDate Dia(const QString& texto)
{
    const QString t = texto.trimmed();
    QString digitos, resto;
    if (t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        digitos = t.left(4) + t.mid(5, 2) + t.mid(8, 2);
        resto = t.mid(10);
    } else {
        digitos = t.left(8);
        resto = t.mid(8);
    }
    if (digitos.size() != 8 || !Digitos(digitos, 0, 8)) return {};
    // the day as written: a zone or a time of that day names the same day
    if (resto.startsWith(QLatin1Char('T'))) {
        if (!Hora(resto.mid(1))) return {};
    } else if (!Zona(resto))
        return {};
    return QDate(digitos.left(4).toInt(), digitos.mid(4, 2).toInt(), digitos.mid(6, 2).toInt());
}

bool Iguales(Forma forma, const QString& a, const QString& b, const QString& pais)
{
    // every comparison of two writings, wherever it is asked for: the
    // judgement's measure
    ++Interno::Comparaciones;
    const QString x = a.trimmed(), y = b.trimmed();
    switch (forma) {
    case Forma::Numero: {
        qint64 m = 0, n = 0;
        if (DocumentoXml::Entero(x, m) && DocumentoXml::Entero(y, n)) return m == n;
        return x == y;
    }
    case Forma::Documento:
        return Documento(x, pais) == Documento(y, pais);
    case Forma::Fecha: {
        const QDate m = Dia(x), n = Dia(y);
        return m.isValid() && m == n;
    }
    case Forma::SinCaso:
        return x.compare(y, Qt::CaseInsensitive) == 0;
    case Forma::Texto:
        break;
    }
    return x == y;
}

namespace {

// The copies of a field: each a value, or markup (no value).
struct Copia {
    bool valor = true;
    QString texto;
};

Veredicto Juzgar(const Campo& campo, const QString& enviado, const QList<Copia>& copias, const QString& motivo,
                 const QString& pais)
{
    Veredicto v;
    v.campo = campo.nombre;
    v.comprobante = campo.comprobante;
    v.enviado = enviado.trimmed();
    // copies written differently may still be one value ("111", "0111"); an
    // empty copy names nothing; one holding markup is no value. The first
    // copy that is no writing of the first value decides: one pass, however
    // many copies an answer brings.
    QString valor;
    for (const Copia& c : copias) {
        const QString t = c.texto.trimmed();
        if (c.valor && t.isEmpty()) continue;
        if (c.valor && valor.isEmpty()) {
            valor = t;
            continue;
        }
        if (!c.valor || !Iguales(campo.forma, valor, t, pais)) {
            v.estado = Estado::Otro;
            v.varios = true;
            v.recibido = motivo;
            return v;
        }
    }
    if (valor.isEmpty()) {
        v.estado = campo.requerido ? Estado::Otro : Estado::Omitido;
        v.falta = campo.requerido;
        return v;
    }
    if (Iguales(campo.forma, valor, enviado, pais)) return v;
    v.estado = Estado::Otro;
    v.recibido = Corto(valor);
    return v;
}

using Interno::ValoresEnMotivo;

// Keeps a value for the reason, quoted and short, while there is room.
void Anota(QStringList& vistos, const QString& valor)
{
    const QString q = QLatin1Char('"') + Corto(valor.trimmed()) + QLatin1Char('"');
    if (vistos.size() < ValoresEnMotivo && !vistos.contains(q)) vistos << q;
}

} // namespace

Veredicto Comparar(const Campo& campo, const QString& enviado, const QList<DocumentoXml::Nodo>& copias, const QString& pais)
{
    // the one leaf reader: its reason names the values when they differ
    const DocumentoXml::Lectura l = DocumentoXml::LeerDecisiva(copias);
    QList<Copia> c;
    if (l.Unica()) c << Copia{true, l.valor};
    else
        for (const DocumentoXml::Nodo& n : copias) {
            Copia x;
            x.valor = n.Hoja(x.texto);
            c << x;
        }
    return Juzgar(campo, enviado, c, l.motivo, pais);
}

namespace {

// Whether an entry of the answer names what was sent: its key field and
// every other field of it that names the object (a voucher's issuer, type,
// point of sale, number) are the values sent.
bool Nombra(const Operacion& op, const DocumentoXml::Nodo& entrada, const QStringList& enviados)
{
    const QString prefijo = op.detalle + QLatin1Char('/');
    for (qsizetype i = 0; i < op.campos.size(); ++i) {
        Campo c = op.campos[i];
        if ((i != op.clave && !c.comprobante) || !c.ruta.startsWith(prefijo)) continue;
        c.ruta = c.ruta.mid(prefijo.size());
        QList<DocumentoXml::Nodo> copias;
        for (const QString& ruta : c.ruta.split(QLatin1Char('|'))) copias += entrada.Todos(ruta);
        if (Comparar(c, enviados.value(i), copias, op.pais).estado != Estado::Mismo) return false;
    }
    return true;
}

// The entries of an answer of entries, and those that name what was sent,
// matched once.
struct Entradas {
    QList<DocumentoXml::Nodo> todas, nuestras;
    qsizetype cuantas = -1;  // how many name ours, when the operation has a key
    // the entries the fields and the caller read: ours, all when none is
    const QList<DocumentoXml::Nodo>& Leidas() const { return nuestras.isEmpty() ? todas : nuestras; }
};

Entradas Separar(const Operacion& op, const QList<DocumentoXml::Nodo>& propios, const QStringList& enviados)
{
    Entradas e;
    if (op.detalle.isEmpty()) return e;
    for (const DocumentoXml::Nodo& n : propios) e.todas += n.Todos(op.detalle);
    if (op.clave < 0) return e;
    for (const DocumentoXml::Nodo& n : e.todas)
        if (Nombra(op, n, enviados)) e.nuestras << n;
    e.cuantas = e.nuestras.size();
    return e;
}

// Every field of an operation below its nodes (propios) and its entries:
// the first field that names another value, else Mismo (Omitido when the
// answer names none). rechazo: every field compares as one the answer may
// leave out.
Veredicto Campos(const Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados,
                 const QList<DocumentoXml::Nodo>& propios, const Entradas& entradas, bool rechazo)
{
    const QString prefijo = op.detalle + QLatin1Char('/');
    const QList<DocumentoXml::Nodo>& detalles = entradas.Leidas();
    Veredicto r;
    r.estado = op.campos.isEmpty() ? Estado::Mismo : Estado::Omitido;
    for (qsizetype i = 0; i < op.campos.size(); ++i) {
        Campo c = op.campos[i];
        if (rechazo) c.requerido = false;
        // a field the caller has no value for compares with nothing sent
        const QString enviado = enviados.value(i);
        Veredicto v;
        const qsizetype arroba = c.ruta.indexOf(QLatin1Char('@'));
        if (arroba >= 0) {
            // an attribute of the element at the path (or of the node itself)
            const QString ruta = c.ruta.left(arroba).chopped(arroba > 0 ? 1 : 0), nombre = c.ruta.mid(arroba + 1);
            QList<Copia> copias;
            QStringList vistos;
            for (const DocumentoXml::Nodo& n : propios)
                for (const DocumentoXml::Nodo& e : ruta.isEmpty() ? QList<DocumentoXml::Nodo>{n} : n.Todos(ruta)) {
                    Copia x;
                    if (!e.Atributo(nombre, x.texto)) continue;
                    copias << x;
                    Anota(vistos, x.texto);
                }
            v = Juzgar(c, enviado, copias, vistos.join(QStringLiteral(" y ")), op.pais);
        } else if (const qsizetype pregunta = c.ruta.indexOf(QLatin1Char('?')); pregunta >= 0) {
            // "ruta?nombre": a parameter of the address the leaf holds (the
            // object a QR names from inside the data)
            const QString ruta = c.ruta.left(pregunta), nombre = c.ruta.mid(pregunta + 1);
            QList<DocumentoXml::Nodo> hojas;
            if (ruta.startsWith(QLatin1Char('/'))) hojas = d.TodosLocal(ruta);
            else
                for (const DocumentoXml::Nodo& n : propios) hojas += n.Todos(ruta);
            QList<Copia> copias;
            QStringList vistos;
            for (const DocumentoXml::Nodo& n : hojas) {
                QString hoja;
                if (!n.Hoja(hoja)) {
                    copias << Copia{false, {}};
                    continue;
                }
                if (hoja.trimmed().isEmpty()) continue;
                for (const QString& x : Parametro(hoja.trimmed(), nombre)) {
                    copias << Copia{true, x};
                    Anota(vistos, x);
                }
            }
            v = Juzgar(c, enviado, copias, vistos.join(QStringLiteral(" y ")), op.pais);
        } else {
            QList<DocumentoXml::Nodo> copias;
            // "a|b": the field under either name (a service's two versions)
            for (const QString& ruta : c.ruta.split(QLatin1Char('|'))) {
                if (ruta.startsWith(QLatin1Char('/'))) copias += d.TodosLocal(ruta);
                else if (!op.detalle.isEmpty() && ruta.startsWith(prefijo))
                    for (const DocumentoXml::Nodo& n : detalles) copias += n.Todos(ruta.mid(prefijo.size()));
                else
                    for (const DocumentoXml::Nodo& n : propios) copias += n.Todos(ruta);
            }
            v = Comparar(c, enviado, copias, op.pais);
        }
        if (v.Otro()) return v;
        if (v.estado == Estado::Mismo) r.estado = Estado::Mismo;
    }
    return r;
}

// The elements at a path from the document, or at any of "a|b".
QList<DocumentoXml::Nodo> Nodos(const DocumentoXml::Documento& d, const QString& rutas)
{
    QList<DocumentoXml::Nodo> r;
    for (const QString& ruta : rutas.split(QLatin1Char('|'))) r += d.TodosLocal(ruta);
    return r;
}

// The element an answer brings in place of the operation's response (the
// answer of another operation), when the operation's node names one.
QString OtraRespuesta(const Operacion& op, const DocumentoXml::Documento& d)
{
    const QString cuerpo = QStringLiteral("/Envelope/Body/");
    const DocumentoXml::Nodo n = d.Local(cuerpo + QLatin1Char('*'));
    if (!n.Existe() || n.Nombre() == QLatin1String("Fault")) return {};
    // SIFEN refuses a message it cannot take, whatever the service, in the
    // form of a document's answer (an "XML mal formado" names no document):
    // a refusal of ours, never an approval
    if (op.pais == QLatin1String("PY") && n.Nombre() == QLatin1String("rRetEnviDe")) return {};
    for (const QString& ruta : op.nodo.split(QLatin1Char('|'))) {
        if (!ruta.startsWith(cuerpo)) return {};
        const QString esperado = ruta.mid(cuerpo.size()).section(QLatin1Char('/'), 0, 0);
        if (esperado.isEmpty() || esperado == QLatin1String("*") || n.Nombre() == esperado) return {};
    }
    return n.Nombre();
}

// Exactly one entry names ours (unico): none, or two, decide nothing.
Veredicto SinEntradaUnica(const Operacion& op, const QStringList& enviados, qsizetype cuantas)
{
    const Campo& c = op.campos[op.clave];
    Veredicto v;
    v.estado = Estado::Otro;
    v.campo = c.nombre;
    v.comprobante = c.comprobante;
    v.enviado = enviados.value(op.clave).trimmed();
    v.falta = cuantas == 0;
    v.repetido = !v.falta;
    return v;
}

// An absence beside the operation's nodes: another operation's answer,
// or two results (named by the last field that names the object, a
// voucher's number) refuse it.
void Ausencia(const Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados,
              const QList<DocumentoXml::Nodo>& propios, Veredicto& v)
{
    if (propios.isEmpty()) {
        if (const QString otra = OtraRespuesta(op, d); !otra.isEmpty()) {
            v.estado = Estado::Otro;
            v.ajena = true;
            v.recibido = otra;
        }
    } else if (!v.Otro() && propios.size() > 1 && !op.campos.isEmpty()) {
        qsizetype i = op.campos.size() - 1;
        while (i > 0 && !op.campos[i].comprobante) --i;
        v = {};
        v.estado = Estado::Otro;
        v.campo = op.campos[i].nombre;
        v.comprobante = op.campos[i].comprobante;
        v.enviado = enviados.value(i).trimmed();
        v.repetido = true;
    }
}

} // namespace

Paso Revisar(const Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados, Clase clase,
             const QList<DocumentoXml::Nodo>* nodos)
{
    Paso p;
    const QList<DocumentoXml::Nodo> propios = nodos ? *nodos : Nodos(d, op.nodo);
    const Entradas entradas = Separar(op, propios, enviados);
    p.entradas = entradas.cuantas;
    if (clase == Clase::Respuesta && op.unico && p.entradas != 1) {
        p.veredicto = SinEntradaUnica(op, enviados, p.entradas);
        return p;
    }
    p.veredicto = Campos(op, d, enviados, propios, entradas, clase != Clase::Respuesta);
    if (clase == Clase::Ausencia) Ausencia(op, d, enviados, propios, p.veredicto);
    else if ((p.veredicto.falta || clase == Clase::Rechazo) && propios.isEmpty()) {
        // a refusal, too, is another operation's when it comes in that operation's response
        if (const QString otra = OtraRespuesta(op, d); !otra.isEmpty()) {
            p.veredicto.estado = Estado::Otro;
            p.veredicto.ajena = true;
            p.veredicto.recibido = otra;
        }
    }
    if (!p.Abierto()) return p;
    p.operacion = propios;
    p.nodos = op.detalle.isEmpty() ? propios : entradas.Leidas();
    p.errores = op.errores.isEmpty() ? propios : Nodos(d, op.errores);
    return p;
}

Operacion Metodo(const Operacion& op, const QString& respuesta)
{
    const QString cuerpo = QStringLiteral("/Envelope/Body/") + respuesta;
    const auto propias = [&](const QString& rutas) {
        QStringList r;
        for (const QString& ruta : rutas.split(QLatin1Char('|')))
            if (ruta == cuerpo || ruta.startsWith(cuerpo + QLatin1Char('/'))) r << ruta;
        return r.join(QLatin1Char('|'));
    };
    Operacion m = op;
    if (!op.nodo.contains(QLatin1Char('|')) && !op.errores.contains(QLatin1Char('|'))) return m;
    m.nodo = propias(op.nodo);
    if (!op.errores.isEmpty()) m.errores = propias(op.errores);
    return m;
}

Veredicto Comparar(const Operacion& op, const DocumentoXml::Documento& d, const QStringList& enviados,
                   const QList<DocumentoXml::Nodo>* nodos)
{
    const QList<DocumentoXml::Nodo> propios = nodos ? *nodos : Nodos(d, op.nodo);
    return Campos(op, d, enviados, propios, Separar(op, propios, enviados), false);
}

QString Motivo(const Veredicto& v)
{
    if (!v.Otro()) return {};
    if (v.ajena)
        return QStringLiteral("la respuesta es de otra operación (") + v.recibido + QStringLiteral("), no de la consultada");
    if (v.repetido)
        return QStringLiteral("la respuesta nombra más de una vez ") + v.campo + QStringLiteral(" (\"") + v.enviado +
               QStringLiteral("\")");
    if (v.falta) return QStringLiteral("la respuesta no trae ") + v.campo;
    if (v.varios)
        return QStringLiteral("la respuesta trae valores distintos de ") + v.campo + QStringLiteral(" (") + v.recibido +
               QLatin1Char(')');
    return QStringLiteral("la respuesta nombra otro valor de ") + v.campo + QStringLiteral(" (enviado \"") + v.enviado +
           QStringLiteral("\", recibido \"") + v.recibido + QStringLiteral("\")");
}

std::function<void(const Operacion&)> ObservadorEnvios;

void Enviando(const Operacion& op)
{
    if (ObservadorEnvios) ObservadorEnvios(op);
}

} // namespace Identidad
