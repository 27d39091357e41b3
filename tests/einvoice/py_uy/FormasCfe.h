#pragma once
// The providers' answers in the shapes a peer may give them: the recorded
// answer with its envelope, its operation answer, its data contracts, its
// return structure or its CFE under other prefixes or a default namespace.
#include "BaseCfe.h"

#include <functional>

namespace FormasCfe {

using Valores = QMap<QString, QString>;
using Forma = std::function<QString(const QString&)>;

inline const QString kContratos = QStringLiteral("http://schemas.datacontract.org/2004/07/Uruware.Ucfe.Inbox.WebService");

// The prefix viejo renamed nuevo: on its tags and its declaration.
inline QString Renombrar(QString t, const QString& viejo, const QString& nuevo)
{
    return t.replace(QLatin1Char('<') + viejo + QLatin1Char(':'), QLatin1Char('<') + nuevo + QLatin1Char(':'))
        .replace(QStringLiteral("</") + viejo + QLatin1Char(':'), QStringLiteral("</") + nuevo + QLatin1Char(':'))
        .replace(QStringLiteral("xmlns:") + viejo + QLatin1Char('='), QStringLiteral("xmlns:") + nuevo + QLatin1Char('='));
}

// Every element written without a prefix (of the names given, or all) put
// under the prefix p.
inline QString Prefijar(const QString& t, const QString& p, const QString& nombres = QStringLiteral("[A-Za-z_][\\w.]*"))
{
    QString r = t;
    return r.replace(QRegularExpression(QStringLiteral("<(/?)(") + nombres + QStringLiteral(")(?=[\\s/>])")),
                     QStringLiteral("<\\1") + p + QStringLiteral(":\\2"));
}

// The UCFE answer shapes: the recording, then the same answer as other
// peers write it.
inline const std::vector<std::pair<const char*, Forma>>& FormasUcfe()
{
    static const std::vector<std::pair<const char*, Forma>> f = {
        {"recorded", [](const QString& t) { return t; }},
        {"soap: envelope, b: data contracts",
         [](const QString& t) { return Renombrar(Renombrar(t, QStringLiteral("s"), QStringLiteral("soap")), QStringLiteral("a"), QStringLiteral("b")); }},
        {"SOAP-ENV: envelope, data contracts in a default namespace",
         [](const QString& t) {
             QString r = Renombrar(t, QStringLiteral("s"), QStringLiteral("SOAP-ENV"));
             r.replace(QRegularExpression(QStringLiteral("<a:(\\w+)>")), QStringLiteral("<\\1 xmlns=\"") + kContratos + QStringLiteral("\">"));
             return r.replace(QStringLiteral("</a:"), QStringLiteral("</"));
         }},
        {"every element prefixed",
         [](const QString& t) {
             QString r = Renombrar(Renombrar(t, QStringLiteral("s"), QStringLiteral("env")), QStringLiteral("a"), QStringLiteral("dc"));
             r.replace(QStringLiteral("<InvokeResponse xmlns="), QStringLiteral("<InvokeResponse xmlns:w="));
             r = Prefijar(r, QStringLiteral("w"), QStringLiteral("InvokeResponse|InvokeResult"));
             return Prefijar(r, QStringLiteral("dc"));
         }},
    };
    return f;
}

// A GFE answer shape: the envelope and operation answer, the return
// structure (before it is escaped) and the CFE inside it.
struct FormaGfe {
    const char* que;
    Forma sobre, retorno, cfe;
};

inline const std::vector<FormaGfe>& FormasGfe()
{
    const Forma igual = [](const QString& t) { return t; };
    static const std::vector<FormaGfe> f = {
        {"recorded", igual, igual, igual},
        {"soap: envelope, g: operation answer",
         [](const QString& t) {
             QString r = Renombrar(t, QStringLiteral("SOAP-ENV"), QStringLiteral("soap"));
             r.replace(QStringLiteral("xmlns=\"GFE_Client\""), QStringLiteral("xmlns:g=\"GFE_Client\""));
             return Prefijar(r, QStringLiteral("g"));
         },
         igual, igual},
        {"s: envelope, return in a default namespace, ns0: CFE",
         [](const QString& t) { return Renombrar(t, QStringLiteral("SOAP-ENV"), QStringLiteral("s")); },
         [](const QString& t) {
             QString r = t;
             return r.replace(QStringLiteral("<XMLRetorno>"), QStringLiteral("<XMLRetorno xmlns=\"GFE_Client\">"));
         },
         [](const QString& t) {
             QString r = Prefijar(t, QStringLiteral("ns0"));
             return r.replace(QStringLiteral("xmlns=\"http://cfe.dgi.gub.uy\""), QStringLiteral("xmlns:ns0=\"http://cfe.dgi.gub.uy\""));
         }},
        {"r: return structure",
         igual,
         [](const QString& t) {
             QString r = Prefijar(t, QStringLiteral("r"));
             return r.replace(QStringLiteral("<r:XMLRetorno>"), QStringLiteral("<r:XMLRetorno xmlns:r=\"GFE_Client\">"));
         },
         igual},
    };
    return f;
}

// A GFE answer in a shape: the return structure filled, its CFE in the
// shape too, escaped inside the operation's answer; documento is the
// request's document code it names.
inline QString Gfe(const FormaGfe& forma, const QString& operacion, const QString& resultado, const QString& estado,
                   const Valores& cfe = {}, const QString& pdf = QString(), const QString& descripcion = QString(),
                   const QString& documento = QStringLiteral("T01-7"))
{
    QString retorno = forma.retorno(PruebaCfe::Llenar(PruebaCfe::Grabacion(QStringLiteral("gfe_retorno.xml")),
                                                      {{QStringLiteral("RESULTADO"), resultado},
                                                       {QStringLiteral("DESCRIPCION"), descripcion},
                                                       {QStringLiteral("DOCUMENTO"), documento},
                                                       {QStringLiteral("ESTADO"), estado},
                                                       {QStringLiteral("CFE"), QStringLiteral("@CFE@")},
                                                       {QStringLiteral("HASH"), QStringLiteral("XyZ789restodelhash")},
                                                       {QStringLiteral("PDF"), pdf}}))
                          .trimmed();
    retorno.replace(QStringLiteral("@CFE@"), cfe.isEmpty() ? QString() : forma.cfe(PruebaCfe::CfeGFE(cfe)));
    retorno.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return forma.sobre(PruebaCfe::Llenar(PruebaCfe::Grabacion(QStringLiteral("gfe_respuesta.xml")),
                                         {{QStringLiteral("OPERACION"), operacion}, {QStringLiteral("RETORNO"), retorno}}));
}

} // namespace FormasCfe
