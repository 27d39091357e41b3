// The description of every operation sent to an authority or a provider, and
// the one comparison of what its answer names: an answer built from each
// description in every shape a service writes (prefixes, a default
// namespace) is the request's; each field changed alone names another;
// equivalent writings are the same value.
#include "einvoice/Identidad.h"
#include "einvoice/IdentidadInterna.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

using namespace Identidad;

namespace {

// A value sent, the writings of it an answer may give, and another value.
struct Muestra {
    QString enviado;
    QStringList iguales;
    QString otro;
};

Muestra De(Forma f)
{
    switch (f) {
    case Forma::Numero:
        return {QStringLiteral("111"), {QStringLiteral("0111"), QStringLiteral(" 111 "), QStringLiteral("+111")}, QStringLiteral("112")};
    case Forma::Documento:
        return {QStringLiteral("20111111112"),
                {QStringLiteral("20-11111111-2"), QStringLiteral("020111111112"), QStringLiteral(" 20111111112\n")},
                QStringLiteral("20201797064")};
    case Forma::Fecha:
        return {QStringLiteral("2026-12-14"),
                {QStringLiteral("20261214"), QStringLiteral("2026-12-14-03:00"), QStringLiteral("2026-12-14Z"),
                 QStringLiteral("2026-12-14+05:30"), QStringLiteral("2026-12-14T23:59:59-03:00")},
                QStringLiteral("2026-12-15")};
    case Forma::Texto:
        return {QStringLiteral("A-10"), {QStringLiteral(" A-10 ")}, QStringLiteral("A-100")};
    case Forma::SinCaso:
        return {QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
                {QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")}, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950f")};
    }
    return {};
}

// A small element tree written from paths.
struct Elemento {
    QString nombre;
    QString texto;
    QList<QPair<QString, QString>> atributos;
    QList<Elemento> hijos;
};

QStringList Pasos(const QString& ruta)
{
    QStringList p;
    // "//" and "*" become a direct child named plainly: one of the forms they match
    for (QString s : ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts)) p << (s == QLatin1String("*") ? QStringLiteral("Respuesta") : s);
    return p;
}

// Puts the value at the path (each copy a new last element; an "@" step an
// attribute of the element before it).
void Poner(Elemento& raiz, const QStringList& pasos, const QString& valor, bool copia)
{
    Elemento* e = &raiz;
    for (qsizetype i = 0; i < pasos.size(); ++i) {
        const QString& s = pasos[i];
        if (s.startsWith(QLatin1Char('@'))) {
            e->atributos << qMakePair(s.mid(1), valor);
            return;
        }
        const bool ultimo = i + 1 == pasos.size();
        Elemento* hijo = nullptr;
        for (Elemento& h : e->hijos)
            if (h.nombre == s) hijo = &h;
        if (!hijo || (ultimo && copia)) {
            e->hijos.append({s, {}, {}, {}});
            hijo = &e->hijos.last();
        }
        e = hijo;
    }
    e->texto = valor;
}

enum class Escritura { Simple, Prefijos, PorDefecto };

QString Escribir(const Elemento& e, Escritura w, bool raiz)
{
    const QString n = w == Escritura::Prefijos ? QStringLiteral("p:") + e.nombre : e.nombre;
    QString t = QLatin1Char('<') + n;
    if (raiz && w == Escritura::Prefijos) t += QStringLiteral(" xmlns:p=\"urn:servicio\"");
    if (raiz && w == Escritura::PorDefecto) t += QStringLiteral(" xmlns=\"urn:servicio\"");
    for (const auto& a : e.atributos) t += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + a.second + QLatin1Char('"');
    t += QLatin1Char('>') + e.texto.toHtmlEscaped();
    for (const Elemento& h : e.hijos) t += Escribir(h, w, false);
    return t + QStringLiteral("</") + n + QLatin1Char('>');
}

// The answer of an operation naming the values given per field (a field
// missing from the map is left out; a list of two is the field twice).
QString Respuesta(const Operacion& op, const QMap<int, QStringList>& valores, Escritura w)
{
    Elemento doc;
    // "a|b": the first path
    const QString nodo = op.nodo.section(QLatin1Char('|'), 0, 0);
    if (!nodo.isEmpty()) Poner(doc, Pasos(nodo), QString(), false);
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        const Campo& c = op.campos[it.key()];
        // "a|b": written under the first name; "a?p": as parameter p of an
        // address in leaf a
        const QString ruta = c.ruta.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('?'), 0, 0);
        const QString parametro = c.ruta.section(QLatin1Char('?'), 1);
        const QStringList pasos = ruta.startsWith(QLatin1Char('/')) ? Pasos(ruta) : Pasos(nodo) + Pasos(ruta);
        for (qsizetype i = 0; i < it.value().size(); ++i)
            Poner(doc, pasos,
                  parametro.isEmpty() ? it.value()[i]
                                      : QStringLiteral("https://servicio/qr?nVersion=150&") + parametro + QLatin1Char('=') + it.value()[i],
                  i > 0);
    }
    return Escribir(doc.hijos.value(0), w, true);
}

QStringList Enviados(const Operacion& op)
{
    QStringList r;
    for (const Campo& c : op.campos) r << De(c.forma).enviado;
    return r;
}

// The comparison, and the gate every client passes the answer through: it
// refuses what the comparison finds another, and lets through only the
// nodes of an answer it finds the request's.
Veredicto Leer(const Operacion& op, const QString& xml)
{
    DocumentoXml::Documento d;
    EXPECT_TRUE(d.Cargar(xml)) << xml.toStdString();
    const Veredicto v = Comparar(op, d, Enviados(op));
    const Paso p = Revisar(op, d, Enviados(op));
    EXPECT_EQ(p.Abierto(), !v.Otro()) << xml.toStdString();
    EXPECT_EQ(p.nodos.isEmpty(), v.Otro()) << xml.toStdString();
    return v;
}

QMap<int, QStringList> Todos(const Operacion& op)
{
    QMap<int, QStringList> m;
    for (int i = 0; i < op.campos.size(); ++i) m[i] = {De(op.campos[i].forma).enviado};
    return m;
}

std::string Nombre(const Operacion& op)
{
    QString n = op.pais + QLatin1Char('_') + op.nombre;
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return n.toStdString();
}

} // namespace

class CadaOperacion : public ::testing::TestWithParam<const Operacion*> {};

TEST_P(CadaOperacion, NamesTheRequestInEveryShapeAndRefusesEachFieldChangedAlone)
{
    const Operacion& op = *GetParam();
    if (op.campos.isEmpty()) {
        // an answer that names nothing says why in its description
        EXPECT_FALSE(op.sinIdentidad.trimmed().isEmpty()) << op.nombre.toStdString();
        return;
    }
    EXPECT_TRUE(op.sinIdentidad.isEmpty());
    for (Escritura w : {Escritura::Simple, Escritura::Prefijos, Escritura::PorDefecto}) {
        const QString propia = Respuesta(op, Todos(op), w);
        EXPECT_EQ(Leer(op, propia).estado, Estado::Mismo) << propia.toStdString();
        for (int i = 0; i < op.campos.size(); ++i) {
            const Campo& c = op.campos[i];
            const Muestra m = De(c.forma);
            SCOPED_TRACE(c.nombre.toStdString() + " " + c.ruta.toStdString());
            QMap<int, QStringList> v = Todos(op);
            // changed alone: another, naming the field and both values
            v[i] = {m.otro};
            Veredicto r = Leer(op, Respuesta(op, v, w));
            EXPECT_EQ(r.estado, Estado::Otro);
            EXPECT_EQ(r.campo, c.nombre);
            EXPECT_EQ(r.enviado, m.enviado);
            EXPECT_EQ(r.recibido, m.otro);
            EXPECT_FALSE(Motivo(r).isEmpty());
            // an attribute is written once
            const bool atributo = c.ruta.contains(QLatin1Char('@'));
            // twice with two values: another
            if (!atributo) {
                v[i] = {m.enviado, m.otro};
                r = Leer(op, Respuesta(op, v, w));
                EXPECT_EQ(r.estado, Estado::Otro);
                EXPECT_TRUE(r.varios);
            }
            // the same value written another way, alone and beside the first writing
            for (const QString& igual : m.iguales) {
                v[i] = {igual};
                EXPECT_EQ(Leer(op, Respuesta(op, v, w)).estado, Estado::Mismo) << igual.toStdString();
                if (atributo) continue;
                v[i] = {m.enviado, igual};
                EXPECT_EQ(Leer(op, Respuesta(op, v, w)).estado, Estado::Mismo) << igual.toStdString();
            }
            // left out, or empty (also beside the value): the value sent
            // stands, unless the field is required
            for (const QStringList& nada : {QStringList{}, QStringList{QString()}, QStringList{QStringLiteral("  ")}}) {
                if (nada.isEmpty()) v.remove(i);
                else v[i] = nada;
                r = Leer(op, Respuesta(op, v, w));
                EXPECT_EQ(r.estado == Estado::Otro, c.requerido);
                if (c.requerido) {
                    EXPECT_TRUE(r.falta);
                }
            }
            if (!atributo) {
                v[i] = {QString(), m.enviado};
                EXPECT_EQ(Leer(op, Respuesta(op, v, w)).estado, Estado::Mismo);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Identidad, CadaOperacion, ::testing::ValuesIn(Operaciones()),
                         [](const auto& i) { return Nombre(*i.param); });

TEST(Identidad, EveryOperationIsDescribedOnce)
{
    QStringList nombres;
    for (const Operacion* op : Operaciones()) {
        EXPECT_FALSE(nombres.contains(op->nombre)) << op->nombre.toStdString();
        nombres << op->nombre;
        EXPECT_TRUE(op->pais == QLatin1String("AR") || op->pais == QLatin1String("PY") || op->pais == QLatin1String("UY"));
    }
    // the three countries' operations are all there
    for (const char* n : {"WSAA loginCms", "WSFEv1 FECAESolicitar", "WSFEv1 FECompConsultar", "WSFEv1 FECompUltimoAutorizado",
                          "WSFE FEAutRequest", "WSFEX FEXAuthorize", "WSFEX FEXGetCMP", "WSFEX FEXGetLast_CMP",
                          "WSMTXCA consultarComprobante", "WSMTXCA consultarUltimoComprobanteAutorizado", "A5 getPersona_v2",
                          "SIFEN siRecepDE", "SIFEN siRecepLoteDE", "SIFEN siConsLoteDE", "SIFEN siConsDE", "SIFEN siConsRUC",
                          "SIFEN siRecepEvento", "WSFE FEUltNroRequest", "WSFE FEConsultaCAERequest", "WSFEX FEXCheck_Permiso",
                          "wsfecred rechazarNotaDC", "wsfecred consultarHistorialEstadosComprobante", "wsfecred consultarCtaCte",
                          "wsfecred consultarComprobantes"})
        EXPECT_TRUE(nombres.contains(QString::fromUtf8(n))) << n;
}

TEST(Identidad, ValuesCompareInTheirForm)
{
    struct Caso {
        Forma forma;
        const char* a;
        const char* b;
        bool iguales;
        const char* pais = "";
    };
    const Caso casos[] = {
        {Forma::Numero, "111", "0111", true, ""},
        {Forma::Numero, "111", "111.0", false, ""},
        {Forma::Numero, "1 11", "111", false},
        {Forma::Numero, "", "0", false},
        // each country's written forms; a sign is never a separator
        {Forma::Documento, "20-11111111-2", "20111111112", true},
        {Forma::Documento, "20-11111111-2", "020111111112", true, "AR"},
        {Forma::Documento, "-20111111112", "20111111112", false},
        // xs:long allows a leading plus: the same number
        {Forma::Documento, "+20111111112", "20111111112", true, "AR"},
        {Forma::Documento, "+020111111112", "20-11111111-2", true},
        {Forma::Documento, "+20-11111111-2", "20111111112", false},
        {Forma::Documento, "++20111111112", "20111111112", false},
        {Forma::Documento, "+", "", false},
        {Forma::Documento, "20111111112-", "20111111112", false},
        {Forma::Documento, "2011111111-2", "20111111112", false, "AR"},
        {Forma::Documento, "20.111.111.112", "20111111112", false, "AR"},
        {Forma::Documento, "8006956-3", "80069563", false, "PY"},
        {Forma::Documento, "8006956-3", "80069563", false},
        {Forma::Documento, "8006956-3", "08006956-3", true, "PY"},
        {Forma::Documento, "8006956-3", "8006956-4", false, "PY"},
        {Forma::Documento, "80012345-6", "800123456", false, "PY"},
        {Forma::Documento, "21-999983-0019", "219999830019", true, "UY"},
        {Forma::Documento, "21-999983-0019", "219999830019", true},
        {Forma::Documento, "1.234.567-8", "12345678", true, "UY"},
        {Forma::Documento, "1.234.567-8", "12345678", false, "PY"},
        {Forma::Documento, "1.23.567-8", "1235678", false, "UY"},
        {Forma::Documento, "0-21999983-0019", "219999830019", true, "UY"},
        {Forma::Documento, "0-21999983-0019", "219999830019", false, "AR"},
        {Forma::Documento, "-219999830019", "219999830019", false, "UY"},
        {Forma::Documento, "ab123", "AB123", true},
        {Forma::Documento, "00", "0", true},
        {Forma::Documento, "20111111112", "20111111113", false},
        {Forma::Fecha, "2026-12-14", "20261214", true},
        {Forma::Fecha, "2026-12-14-03:00", "2026-12-14", true},
        {Forma::Fecha, "2026-12-14T00:30:00Z", "2026-12-14", true},
        {Forma::Fecha, "2026-12-14T00:30:00.123-03:00", "2026-12-14", true},
        {Forma::Fecha, "2026-12-14-3:00", "2026-12-14", false},
        {Forma::Fecha, "2026-12-14x", "2026-12-14", false},
        {Forma::Fecha, "2026-02-30", "2026-02-30", false},
        {Forma::Fecha, "", "", false},
        {Forma::Texto, "Abc", "abc", false},
        {Forma::SinCaso, "Abc", "aBC", true},
        {Forma::SinCaso, "Abc", "Abd", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Iguales(c.forma, QString::fromUtf8(c.a), QString::fromUtf8(c.b), QString::fromUtf8(c.pais)), c.iguales)
            << c.a << " / " << c.b << " " << c.pais;
}

TEST(Identidad, ACopyHoldingMarkupIsNoValue)
{
    const Operacion& op = Op::SifenEvento;
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(QStringLiteral("<Envelope><Body><rRetEnviEventoDe><gResProcEVe><id><b>111</b></id></gResProcEVe>"
                                        "</rRetEnviEventoDe></Body></Envelope>")));
    const Veredicto v = Revisar(op, d, {QStringLiteral("111")}).veredicto;
    EXPECT_EQ(v.estado, Estado::Otro);
    EXPECT_TRUE(v.varios);
    EXPECT_TRUE(Motivo(v).contains(QStringLiteral("<id>..."))) << Motivo(v).toStdString();
}

// The recorded answers of the services name what their recorded requests
// sent: read through the descriptions they are the request's (or name
// nothing the description lists), and one field changed in them is another.
TEST(Identidad, RecordedAnswersNameTheirRequests)
{
    auto leer = [](const char* archivo) {
        QFile f(QStringLiteral(RIVI_SOURCE_DIR "/tests/einvoice/") + QLatin1String(archivo));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString de = leer("py_uy/datos/de_factura_contado.xml");
    // the registered document as a query by CDC returns it
    QString rde = de.mid(de.indexOf(QStringLiteral("<rDE")));
    rde.truncate(rde.indexOf(QStringLiteral("</rDE>")) + 6);
    // as registered, its QR names it
    rde.replace(QStringLiteral("qr?</dCarQR>"),
                QStringLiteral("qr?nVersion=150&amp;Id=01800695631001001000000612021112917595714694</dCarQR>"));
    const struct {
        const Operacion* op;
        QString respuesta;
        QStringList enviados;
        QString de, a;   // one field changed: another
    } casos[] = {
        {&Op::FEXAutorizar, leer("datos/fex/authorize_A.xml"),
         {QStringLiteral("00005123"), QStringLiteral("30712345671"), QStringLiteral("19"), QStringLiteral("00005"),
          QStringLiteral("00000042"), QStringLiteral("20191105")},
         QStringLiteral("<Cbte_nro>42"), QStringLiteral("<Cbte_nro>43")},
        {&Op::FEXConsultar, leer("datos/fex/getcmpv1.xml"), {QStringLiteral("19"), QStringLiteral("00005"), QStringLiteral("00000042")},
         QStringLiteral("<Punto_vta>5"), QStringLiteral("<Punto_vta>6")},
        {&Op::MTXCAAutorizar, leer("datos/mtxca/autorizar_A.xml"),
         {QStringLiteral("30712345671"), QStringLiteral("001"), QStringLiteral("00005"), QStringLiteral("00000042"),
          QStringLiteral("2019-11-05")},
         QStringLiteral("<fechaEmision>2019-11-05"), QStringLiteral("<fechaEmision>2019-11-06")},
        {&Op::MTXCAConsultar, leer("datos/mtxca/consultar.xml"), {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("42")},
         QStringLiteral("<numeroComprobante>42"), QStringLiteral("<numeroComprobante>44")},
        {&Op::A5Constancia, leer("datos/padron/persona.xml"), {QStringLiteral("20123456786")},
         QStringLiteral("<idPersona>20123456786"), QStringLiteral("<idPersona>20201797064")},
        {&Op::SifenEnviarDE, leer("py_uy/datos/sifen_recepde_aprobado.xml"),
         {QStringLiteral("01800695631001001000000612026121411234567893")}, QStringLiteral("4567893<"), QStringLiteral("4567894<")},
        {&Op::SifenConsultarRUC, leer("py_uy/datos/sifen_ruc_502.xml"), {QStringLiteral("80021477")},
         QStringLiteral(">80021477<"), QStringLiteral(">80021478<")},
        {&Op::SifenConsultarDE, rde,
         {QStringLiteral("01800695631001001000000612021112917595714694"), QStringLiteral("80069563"),
          QStringLiteral("01800695631001001000000612021112917595714694")},
         QStringLiteral("<dRucEm>80069563"), QStringLiteral("<dRucEm>80069564")},
        {&Op::UCFEEnviar, leer("py_uy/datos/cfe/ucfe_invoke.xml").replace(QStringLiteral("{TIPO}"), QStringLiteral("111"))
                              .replace(QStringLiteral("{UUID}"), QStringLiteral("T01-5")),
         {QStringLiteral("111"), QStringLiteral("T01-5"), QStringLiteral("C01"), QStringLiteral("T01")},
         QStringLiteral("<CodTerminal>T01"), QStringLiteral("<CodTerminal>T02")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.op->nombre.toStdString());
        ASSERT_FALSE(c.respuesta.isEmpty());
        DocumentoXml::Documento d;
        ASSERT_TRUE(d.Cargar(c.respuesta));
        EXPECT_EQ(Revisar(*c.op, d, c.enviados).veredicto.estado, Estado::Mismo);
        const QString cambiada = QString(c.respuesta).replace(c.de, c.a);
        ASSERT_NE(cambiada, c.respuesta);
        DocumentoXml::Documento o;
        ASSERT_TRUE(o.Cargar(cambiada));
        EXPECT_EQ(Revisar(*c.op, o, c.enviados).veredicto.estado, Estado::Otro);
    }
}

// One pass over the copies: an answer naming the field thousands of times
// with different values is another, and its reason lists a few of them.
TEST(Identidad, ManyValuesAreJudgedAtTheSecondAndTheReasonIsShort)
{
    for (const Operacion* op : {&Op::A5Constancia, &Op::FEv1Autorizar}) {
        SCOPED_TRACE(op->nombre.toStdString());
        const int c = op == &Op::A5Constancia ? 0 : 4;   // idPersona, CbteHasta
        QMap<int, QStringList> v = Todos(*op);
        v[c].clear();
        for (int i = 0; i < 5000; ++i) v[c] << QString::number(20111111112LL + i);
        const Veredicto r = Leer(*op, Respuesta(*op, v, Escritura::Prefijos));
        EXPECT_EQ(r.estado, Estado::Otro);
        EXPECT_TRUE(r.varios);
        EXPECT_LT(Motivo(r).size(), 300) << Motivo(r).size();
        EXPECT_TRUE(Motivo(r).contains(QStringLiteral("otros"))) << Motivo(r).toStdString();
    }
}

// A gate of one entry per object: the entry naming ours decides, alone.
TEST(Identidad, TheOneEntryOfOursPassesNoneOrTwoDecideNothing)
{
    auto remito = [](const char* unico, const char* procesado) {
        return QStringLiteral("<remito><numeroUnico>%1</numeroUnico><procesado>%2</procesado></remito>")
            .arg(QLatin1String(unico), QLatin1String(procesado));
    };
    auto revisar = [](const QString& remitos) {
        DocumentoXml::Documento d;
        EXPECT_TRUE(d.Cargar(QStringLiteral("<TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa><validacionesRemitos>") +
                             remitos + QStringLiteral("</validacionesRemitos></TBCOMPROBANTE>")));
        const Paso p = Revisar(Op::COT, d, {QStringLiteral("30712345671"), QStringLiteral("0910000300001234")});
        return std::make_pair(p.Abierto() ? p.nodos.value(0).Ruta(QStringLiteral("procesado")).Texto() : Motivo(p.veredicto),
                              p.nodos.size());
    };
    EXPECT_EQ(revisar(remito("0910000300009999", "SI") + remito("0910000300001234", "NO")),
              std::make_pair(QStringLiteral("NO"), qsizetype(1)));
    EXPECT_EQ(revisar(remito("0910000300001234", "SI") + remito("0910000300009999", "NO")),
              std::make_pair(QStringLiteral("SI"), qsizetype(1)));
    EXPECT_EQ(revisar(remito("0910000300009999", "SI")),
              std::make_pair(QStringLiteral("la respuesta no trae el remito enviado"), qsizetype(0)));
    EXPECT_EQ(revisar(QString()), std::make_pair(QStringLiteral("la respuesta no trae el remito enviado"), qsizetype(0)));
    EXPECT_EQ(revisar(remito("0910000300001234", "SI") + remito("0910000300001234", "SI")),
              std::make_pair(QStringLiteral("la respuesta nombra más de una vez el remito enviado (\"0910000300001234\")"),
                             qsizetype(0)));
}

// An answer that says what was asked is not there passes with nothing of
// the operation beside it; what it carries must be ours, and once.
TEST(Identidad, AnAbsenceIsAnAnswerThatPassedWithNoResult)
{
    auto ausente = [](const QString& resultados, const QString& respuesta = QStringLiteral("FEXGetCMPResponse")) {
        DocumentoXml::Documento d;
        EXPECT_TRUE(d.Cargar(QStringLiteral("<e:Envelope xmlns:e=\"urn:e\"><e:Body><") + respuesta + QStringLiteral(" xmlns=\"urn:f\"><FEXGetCMPResult>") +
                             resultados + QStringLiteral("<FEXErr><ErrCode>1020</ErrCode></FEXErr></FEXGetCMPResult></") + respuesta +
                             QStringLiteral("></e:Body></e:Envelope>")));
        const Paso p = Revisar(Op::FEXConsultar, d, {QStringLiteral("19"), QStringLiteral("00005"), QStringLiteral("00000042")}, Clase::Ausencia);
        return std::make_pair(Motivo(p.veredicto), p.operacion.size());
    };
    auto resultado = [](const char* numero) {
        return QStringLiteral("<FEXResultGet><Cbte_tipo>19</Cbte_tipo><Punto_vta>5</Punto_vta><Cbte_nro>%1</Cbte_nro></FEXResultGet>")
            .arg(QLatin1String(numero));
    };
    using R = std::pair<QString, qsizetype>;
    EXPECT_EQ(ausente(QString()), R(QString(), 0));
    EXPECT_EQ(ausente(resultado("42")), R(QString(), 1));
    EXPECT_EQ(ausente(resultado("43")),
              R(QStringLiteral("la respuesta nombra otro valor de número del comprobante (enviado \"00000042\", recibido \"43\")"), 0));
    EXPECT_EQ(ausente(resultado("42") + resultado("42")),
              R(QStringLiteral("la respuesta nombra más de una vez número del comprobante (\"00000042\")"), 0));
    EXPECT_EQ(ausente(QString(), QStringLiteral("FEXGetLast_CMPResponse")),
              R(QStringLiteral("la respuesta es de otra operación (FEXGetLast_CMPResponse), no de la consultada"), 0));
}

// An answer of another operation's element is said to be one.
TEST(Identidad, AnotherOperationsAnswerIsNamed)
{
    DocumentoXml::Documento d;
    ASSERT_TRUE(d.Cargar(QStringLiteral("<s:Envelope xmlns:s=\"urn:s\"><s:Body><getPersonaResponse><personaReturn><datosGenerales>"
                                        "<idPersona>20123456786</idPersona></datosGenerales></personaReturn></getPersonaResponse>"
                                        "</s:Body></s:Envelope>")));
    const Paso p = Revisar(Op::A5Constancia, d, {QStringLiteral("20123456786")});
    EXPECT_FALSE(p.Abierto());
    EXPECT_TRUE(p.veredicto.ajena);
    EXPECT_EQ(Motivo(p.veredicto), QStringLiteral("la respuesta es de otra operación (getPersonaResponse), no de la consultada"));
}

// The completeness check these tests run under: a send under a description
// the table does not hold fails the test that makes it.
TEST(Identidad, ASendUnderAnOperationTheTableLacksFails)
{
    static const Operacion fuera{QStringLiteral("AR"), QStringLiteral("fuera de la tabla"), QStringLiteral("/x"), {}, {}, -1,
                                 QStringLiteral("no está en la tabla")};
    static const Operacion copia = Op::COT;
    EXPECT_NONFATAL_FAILURE(Enviando(fuera), "una operación que la tabla no tiene");
    EXPECT_NONFATAL_FAILURE(Enviando(copia), "una operación que la tabla no tiene");
    for (const Operacion* op : Operaciones()) Enviando(*op);
}

// Counted, not timed: the judgement of a field compares each copy once
// (every comparison of two writings counts, wherever it is made), so an
// answer of n copies costs n comparisons: one pass, never one per pair,
// whether the copies agree, one differs at the end, or each names another
// value.
TEST(Identidad, TheJudgementComparesEachCopyOnce)
{
    enum Copias { Escrituras, UltimaOtra, TodasOtras };
    auto comparaciones = [](int n, Copias copias) {
        QMap<int, QStringList> v = Todos(Op::A5Constancia);
        v[0].clear();
        for (int i = 0; i < n; ++i) {
            if (copias == TodasOtras || (copias == UltimaOtra && i == n - 1)) v[0] << QString::number(20111111112LL + 11 * (i + 1));
            // two writings of one value: no copy ends the pass early
            else v[0] << (i % 2 ? QStringLiteral("20111111112") : QStringLiteral("020111111112"));
        }
        DocumentoXml::Documento d;
        EXPECT_TRUE(d.Cargar(Respuesta(Op::A5Constancia, v, Escritura::Simple)));
        const qint64 antes = Interno::Comparaciones;
        const Paso p = Revisar(Op::A5Constancia, d, {QStringLiteral("20111111112")});
        EXPECT_EQ(p.Abierto(), copias == Escrituras);
        EXPECT_EQ(p.veredicto.varios, copias != Escrituras);
        return Interno::Comparaciones - antes;
    };
    for (const int n : {100, 200}) {
        SCOPED_TRACE(n);
        // the copies after the first against it, and the value against the one sent
        const qint64 c = comparaciones(n, Escrituras);
        EXPECT_GE(c, n);
        EXPECT_LE(c, n + 1);
        EXPECT_LE(comparaciones(n, UltimaOtra), n + 1);
        EXPECT_LE(comparaciones(n, TodasOtras), n + 1);
    }
}

// However many values an answer brings, a reason lists three of them, in
// every kind of field (a leaf, an attribute, a parameter of an address).
TEST(Identidad, AReasonListsAtMostThreeValues)
{
    const QStringList cdc{QStringLiteral("01800695631001001000000612021112917595714694"), QStringLiteral("80069563-1"),
                          QStringLiteral("01800695631001001000000612021112917595714694")};
    auto juzgar = [](const Operacion& op, const QString& xml, const QStringList& enviados) {
        DocumentoXml::Documento d;
        EXPECT_TRUE(d.Cargar(xml)) << xml.toStdString();
        const Veredicto r = Revisar(op, d, enviados).veredicto;
        EXPECT_TRUE(r.varios) << Motivo(r).toStdString();
        // three values, each between quotes
        EXPECT_EQ(r.recibido.count(QLatin1Char('"')), 6) << r.recibido.toStdString();
    };
    QString personas, documentos, qr;
    for (int i = 0; i < 5; ++i) {
        const QString n = QStringLiteral("2011111111") + QString::number(i);
        personas += QStringLiteral("<datosGenerales><idPersona>") + n + QStringLiteral("</idPersona></datosGenerales>");
        documentos += QStringLiteral("<DE Id=\"") + n + QStringLiteral("\"/>");
        qr += QStringLiteral("<dCarQR>https://servicio/qr?nVersion=150&amp;Id=") + n + QStringLiteral("</dCarQR>");
    }
    juzgar(Op::A5Constancia,
           QStringLiteral("<Envelope><Body><getPersona_v2Response><personaReturn>") + personas +
               QStringLiteral("</personaReturn></getPersona_v2Response></Body></Envelope>"),
           {QStringLiteral("20111111112")});
    juzgar(Op::SifenConsultarDE, QStringLiteral("<rDE>") + documentos + QStringLiteral("</rDE>"), cdc);
    juzgar(Op::SifenConsultarDE,
           QStringLiteral("<rDE><DE Id=\"") + cdc[0] +
               QStringLiteral("\"><gDatGralOpe><gEmis><dRucEm>80069563-1</dRucEm></gEmis></gDatGralOpe></DE><gCamFuFD>") + qr +
               QStringLiteral("</gCamFuFD></rDE>"),
           cdc);
}

// The document fields of the Argentine answers take the forms of a
// number: an approval naming "+20111111112" names the document sent.
TEST(Identidad, ADocumentWrittenWithALeadingPlusIsTheDocumentSent)
{
    const std::pair<const Operacion*, int> campos[] = {
        {&Op::FEv1Autorizar, 0}, {&Op::FEv1Autorizar, 5}, {&Op::FEXAutorizar, 1}, {&Op::MTXCAAutorizar, 0}, {&Op::A5Constancia, 0}};
    for (const auto& [op, campo] : campos) {
        SCOPED_TRACE(op->campos[campo].ruta.toStdString());
        ASSERT_EQ(op->campos[campo].forma, Forma::Documento);
        QMap<int, QStringList> v = Todos(*op);
        v[campo] = {QStringLiteral("+") + De(Forma::Documento).enviado};
        EXPECT_EQ(Leer(*op, Respuesta(*op, v, Escritura::Prefijos)).estado, Estado::Mismo);
    }
}
