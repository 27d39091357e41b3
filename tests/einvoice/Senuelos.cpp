#include "Senuelos.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>

namespace Senuelos {

namespace {

// Offsets count characters in the original text, and padre is an index into the same list, -1 for
// the root.
struct Elemento {
    QString local, nombre;  // local and qualified name
    qsizetype inicio = 0, contenido = 0, fin = 0;  // the start tag, its end, the end tag's end
    qsizetype padre = -1;
    QString texto;
    bool hijos = false;
    // Steps back over the end tag, "</" + name + ">", which is the name plus 3 characters: in
    // <a>12</a> fin is 9 and the content ends at 5. This relies on an end tag without blanks. A
    // self-closing element has its start and end reported at the same offset, so it has no end tag
    // to subtract.
    qsizetype FinContenido() const { return contenido == fin ? fin : fin - nombre.size() - 3; }
};

// Elements are listed in order of their start tags, so a parent precedes its children. An XML
// error fails the running test but still returns what was read up to there.
QList<Elemento> Analizar(const QString& xml)
{
    QList<Elemento> l;
    QXmlStreamReader r(xml);
    qsizetype previo = 0, actual = -1;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            Elemento e;
            e.local = r.name().toString();
            e.nombre = r.qualifiedName().toString();
            // The reader only tells where a token ends, so the start of a tag is the end of the
            // token before it; hence previo is updated after every token, blanks and comments
            // included.
            e.inicio = previo;
            e.contenido = r.characterOffset();
            e.padre = actual;
            if (actual >= 0) l[actual].hijos = true;
            l << e;
            actual = l.size() - 1;
        } else if (t == QXmlStreamReader::EndElement) {
            l[actual].fin = r.characterOffset();
            actual = l[actual].padre;
        } else if (t == QXmlStreamReader::Characters && actual >= 0) {
            // Text can arrive in several pieces, so it is appended. It belongs to the innermost
            // open element only, not to its ancestors.
            l[actual].texto += r.text();
        }
        previo = r.characterOffset();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return l;
}

// The reader hands out decoded text; it must be escaped again before going back into raw markup.
QString Escapar(const QString& t) { return t.toHtmlEscaped(); }

qsizetype Primero(const QList<Elemento>& l, const QString& local, qsizetype desde = 0)
{
    for (qsizetype i = desde; i < l.size(); ++i)
        if (l[i].local == local) return i;
    return -1;
}

// Strict: an element is not below itself.
bool Debajo(const QList<Elemento>& l, qsizetype i, qsizetype ancestro)
{
    for (qsizetype p = l[i].padre; p >= 0; p = l[p].padre)
        if (p == ancestro) return true;
    return false;
}

struct Analisis {
    QList<Elemento> l;
    qsizetype sobre = -1;      // the Envelope
    qsizetype respuesta = -1;  // the Body's first element, or the root
    qsizetype nodo = -1, entrada = -1;
};

// Positions that do not apply stay at -1, and En then produces nothing for the places that depend
// on them. Without an Envelope the root itself is the response, and sobre stays unset.
Analisis Ubicar(const Pedido& p)
{
    Analisis a;
    a.l = Analizar(p.respuesta);
    if (a.l.isEmpty()) return a;
    if (a.l[0].local == QLatin1String("Envelope")) {
        a.sobre = 0;
        const qsizetype cuerpo = Primero(a.l, QStringLiteral("Body"));
        for (qsizetype i = cuerpo + 1; cuerpo >= 0 && i < a.l.size(); ++i)
            if (a.l[i].padre == cuerpo) {
                a.respuesta = i;
                break;
            }
    } else {
        a.respuesta = 0;
    }
    if (!p.nodo.isEmpty()) a.nodo = Primero(a.l, p.nodo);
    if (!p.entrada.isEmpty()) a.entrada = Primero(a.l, p.entrada);
    return a;
}

// The leaf with its enclosing elements below the response (the root's own
// children for an answer without envelope), by local names.
QString Cadena(const QList<Elemento>& l, qsizetype hoja, qsizetype respuesta, const QString& valor)
{
    // Built from the leaf outwards, stopping before the response: a leaf nro in Item gives
    // <Item><nro>124</nro></Item>. Local names avoid prefixes that might not be declared where the
    // text is inserted.
    QString t = QLatin1Char('<') + l[hoja].local + QLatin1Char('>') + Escapar(valor) + QStringLiteral("</") + l[hoja].local +
                QLatin1Char('>');
    for (qsizetype p = l[hoja].padre; p >= 0 && p != respuesta; p = l[p].padre)
        t = QLatin1Char('<') + l[p].local + QLatin1Char('>') + t + QStringLiteral("</") + l[p].local + QLatin1Char('>');
    return t;
}

struct Insercion {
    qsizetype donde;
    QString texto;
};

QString Aplicar(QString texto, QList<Insercion> i)
{
    // Working from the highest offset down keeps the remaining offsets true. For equal offsets the
    // list order is kept, and since each text goes in at the same point, the later one ends up in
    // front.
    std::stable_sort(i.begin(), i.end(), [](const Insercion& a, const Insercion& b) { return a.donde > b.donde; });
    for (const Insercion& x : i) texto.insert(x.donde, x.texto);
    return texto;
}

QString Prefijo(const QString& nombre)
{
    // Keeps the colon, so "soap:Envelope" gives "soap:", ready to join to another name; a name
    // without prefix gives an empty string.
    const qsizetype dos = nombre.indexOf(QLatin1Char(':'));
    return dos < 0 ? QString() : nombre.left(dos + 1);
}

// The decoys of one place: the markup to insert, and where.
QList<Insercion> En(const Pedido& p, const Analisis& a, Lugar lugar, const QString& contenido, const QList<qsizetype>& hojas,
                    const QString& agregado)
{
    // An empty result means that the place does not exist in this answer; callers skip it.
    const QList<Elemento>& l = a.l;
    const auto otro = [&](qsizetype h) {
        return p.otro ? p.otro(l[h].local, l[h].texto.trimmed()) : Otro(l[h].texto.trimmed());
    };
    switch (lugar) {
    case Lugar::Cabecera: {
        // The decoy header opens right after the Envelope's start tag, ahead of the Body, and
        // wraps the values in an element named like the response, so a search by name from the top
        // meets it first.
        if (a.sobre < 0 || a.respuesta < 0) return {};
        const QString h = Prefijo(l[a.sobre].nombre) + QStringLiteral("Header");
        const QString r = l[a.respuesta].local;
        return {{l[a.sobre].contenido,
                 QLatin1Char('<') + h + QStringLiteral("><") + r + QLatin1Char('>') + contenido + QStringLiteral("</") + r +
                     QStringLiteral("></") + h + QLatin1Char('>')}};
    }
    case Lugar::Hermano:
        // An envelope is required: without one the response is the root, and an element after the
        // root would not be well-formed XML. The next case excludes a node at index 0 for the same
        // reason.
        if (a.sobre < 0 || a.respuesta < 0) return {};
        return {{l[a.respuesta].fin, QStringLiteral("<Senuelo>") + contenido + QStringLiteral("</Senuelo>")}};
    case Lugar::Fuera:
        if (a.nodo < 0 || a.nodo == 0) return {};
        return {{l[a.nodo].fin, QStringLiteral("<Senuelo>") + contenido + QStringLiteral("</Senuelo>")}};
    case Lugar::Entrada: {
        if (a.entrada < 0) return {};
        const Elemento& e = l[a.entrada];
        // The other entry is a copy of the genuine one with a different key, placed before it, so
        // a reader that takes the first entry without comparing the key gets the wrong values.
        QString copia = p.respuesta.mid(e.inicio, e.fin - e.inicio);
        // the leaves inside the entry change value; the rest is appended
        struct Cambio {
            qsizetype desde, hasta;
            QString valor;
        };
        QList<Cambio> c;
        const qsizetype clave = Primero(l, p.clave, a.entrada);
        if (clave >= 0 && Debajo(l, clave, a.entrada)) c << Cambio{l[clave].contenido, l[clave].FinContenido(), otro(clave)};
        else ADD_FAILURE() << "la entrada no trae " << p.clave.toStdString();
        QString fuera;
        for (qsizetype h : hojas) {
            // A leaf outside the entry has nothing to change in the copy, so its whole chain is
            // added at the end of it.
            if (Debajo(l, h, a.entrada)) c << Cambio{l[h].contenido, l[h].FinContenido(), otro(h)};
            else fuera += Cadena(l, h, a.respuesta, otro(h));
        }
        // a list the answer lacks, nested in the other entry: that entry's
        fuera += agregado;
        std::sort(c.begin(), c.end(), [](const Cambio& x, const Cambio& y) { return x.desde > y.desde; });
        // Offsets refer to the full answer, so the entry's start is subtracted. With
        // <e><k>1</k></e> starting at 10, the content of k is at 16, which is 6 in the copy. Going
        // from last to first keeps the earlier ones right when a value changes length.
        for (const Cambio& x : c) copia.replace(x.desde - e.inicio, x.hasta - x.desde, Escapar(x.valor));
        // Lands just before the copy's end tag, whose length is measured on the original entry
        // because the copy may have grown.
        copia.insert(copia.size() - (e.fin - e.FinContenido()), fuera);
        return {{e.inicio, copia}};
    }
    }
    return {};
}

const QList<Lugar> Lugares{Lugar::Cabecera, Lugar::Hermano, Lugar::Fuera, Lugar::Entrada};

QString NombreLugar(Lugar l)
{
    switch (l) {
    case Lugar::Cabecera: return QStringLiteral("en la cabecera SOAP");
    case Lugar::Hermano: return QStringLiteral("después de la respuesta");
    case Lugar::Fuera: return QStringLiteral("junto al nodo propio");
    case Lugar::Entrada: return QStringLiteral("en otra entrada");
    }
    return {};
}

QList<qsizetype> Hojas(const Pedido& p, const Analisis& a)
{
    QList<qsizetype> h;
    for (const QString& n : p.hojas) {
        qsizetype i = Primero(a.l, n);
        while (i >= 0 && a.l[i].hijos) i = Primero(a.l, n, i + 1);
        if (i < 0) ADD_FAILURE() << "la respuesta no trae la hoja " << n.toStdString();
        else h << i;
    }
    return h;
}

} // namespace

// The result differs from the trimmed value but keeps its form where it can, so that it passes for
// a real one: yes and no swap, "A" becomes "R" and other single letters "A". In a number only the
// last digit moves, without carry, so the length holds: "129" gives "120". Anything else, such as
// "12.5" or an empty value, gets a prefix.
QString Otro(const QString& valor)
{
    const QString t = valor.trimmed();
    if (t.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0) return QStringLiteral("NO");
    if (t.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0) return QStringLiteral("SI");
    if (t.size() == 1 && t[0].isLetter()) return t == QLatin1String("A") ? QStringLiteral("R") : QStringLiteral("A");
    if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        QString o = t;
        o[o.size() - 1] = QLatin1Char('0' + (t.back().digitValue() + 1) % 10);
        return o;
    }
    return QStringLiteral("otro ") + t;
}

// Takes the same arguments as the otro hook of Pedido, for answers in which nroCmp needs a fixed
// value.
QString OtroNroCmp(const QString& hoja, const QString& valor)
{
    return hoja == QLatin1String("nroCmp") ? QStringLiteral("999") : Otro(valor);
}

Pedido Armar(const QString& respuesta, const QStringList& hojas, const QStringList& agregados, const char* nodo,
             const char* entrada, const char* clave)
{
    // The otro hook is not filled in here; unless the caller sets it, Otro chooses the values.
    Pedido p;
    p.respuesta = respuesta;
    p.hojas = hojas;
    p.agregados = agregados;
    p.nodo = QString::fromLatin1(nodo);
    p.entrada = QString::fromLatin1(entrada);
    p.clave = QString::fromLatin1(clave);
    return p;
}

QList<Variante> Variantes(const Pedido& p)
{
    const Analisis a = Ubicar(p);
    const QList<qsizetype> hojas = Hojas(p, a);
    QList<Variante> r;
    for (Lugar lugar : Lugares) {
        for (qsizetype h : hojas) {
            const QString valor = p.otro ? p.otro(a.l[h].local, a.l[h].texto.trimmed()) : Otro(a.l[h].texto.trimmed());
            // One leaf per variant, so a failing test points to the exact value and place.
            const QList<Insercion> i = En(p, a, lugar, Cadena(a.l, h, a.respuesta, valor), {h}, {});
            if (!i.isEmpty())
                r << Variante{lugar, a.l[h].local, a.l[h].local + QLatin1Char(' ') + NombreLugar(lugar), Aplicar(p.respuesta, i)};
        }
        // a list the answer lacks: beside our node, or nested in another
        // entry (that entry's, which a reader walking the whole result took)
        for (const QString& x : p.agregados) {
            // In another entry the addition travels as the last argument, because En ignores
            // contenido there; in the other places it is the reverse.
            const QList<Insercion> i = En(p, a, lugar, lugar == Lugar::Entrada ? QString() : x, {}, x);
            if (!i.isEmpty()) r << Variante{lugar, x, x + QLatin1Char(' ') + NombreLugar(lugar), Aplicar(p.respuesta, i)};
        }
    }
    return r;
}

QString Todos(const Pedido& p)
{
    const Analisis a = Ubicar(p);
    const QList<qsizetype> hojas = Hojas(p, a);
    QString contenido;
    for (qsizetype h : hojas)
        contenido += Cadena(a.l, h, a.respuesta, p.otro ? p.otro(a.l[h].local, a.l[h].texto.trimmed()) : Otro(a.l[h].texto.trimmed()));
    const QString agregados = p.agregados.join(QString());
    QList<Insercion> i;
    // All insertions are computed against the untouched answer and applied in one go; applying
    // them place by place would make the offsets of the single parse stale.
    for (Lugar lugar : Lugares) i += En(p, a, lugar, contenido + agregados, hojas, agregados);
    return Aplicar(p.respuesta, i);
}

} // namespace Senuelos
