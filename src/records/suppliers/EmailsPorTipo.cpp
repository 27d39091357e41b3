/*
 * Reads, deletes and formats the e-mail list a party holds for one kind of document. The table
 * comes from the class definition and the party column from par_, so the same statements serve
 * each list built on it. Text passes through UnaLinea on its way into the object and out of
 * LeerEmail, so callers get one line with ";" between addresses.
 */
#include "records/suppliers/EmailsPorTipo.h"

#include "data/Vb.h"

namespace Registros {

QString EmailsPorTipo::UnaLinea(QString texto)
{
    // The pair goes first so that it yields one separator: "a\r\nb" becomes "a;b", while replacing
    // CR and LF singly first would give "a;;b".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    texto.replace(QLatin1Char('\r'), QLatin1Char(';'));
    texto.replace(QLatin1Char('\n'), QLatin1Char(';'));
    return texto;
}

// Runs before the kept values are taken, so both copies hold the one-line form and a row stored
// with line breaks does not count as changed just by being read.
void EmailsPorTipo::DespuesDeLeerFila() { PoneTexto(2, UnaLinea(LeeTexto(2))); }

QString EmailsPorTipo::TextoInexistente(const QStringList& claves) const
{
    return QLatin1String(par_->inexistente) + claves.join(QLatin1Char(' ')) + QStringLiteral(" Inexistente.");
}

QString EmailsPorTipo::TextoExistente(const QStringList& claves) const
{
    return QLatin1String(par_->existente) + claves.join(QLatin1Char(' ')) + QStringLiteral(" Existente.");
}

bool EmailsPorTipo::Leer(const QString& IDParte, const QString& IDTipo, bool MensajeInexistente,
                         const QString& poClausula)
{
    return LeerClave({IDParte, IDTipo}, MensajeInexistente, poClausula);
}

bool EmailsPorTipo::Existe(const QString& IDParte, const QString& IDTipo, bool MensajeExistente)
{
    return ExisteClave({IDParte, IDTipo}, MensajeExistente);
}

bool EmailsPorTipo::Eliminar(const QString& IDParte, const QString& IDTipo)
{
    const QStringList k = ResolverClaves({IDParte, IDTipo});
    const QString titulo = QStringLiteral("Eliminando ") + Def().sustantivo;
    // Only the party is required here; a blank one is refused before any statement is built,
    // because the kind alone must not select rows.
    if (!ClaveCompleta({k[0]}, titulo)) return false;
    QString s = BorraDe() + QLatin1Char(' ') + Def().tabla + QStringLiteral(" WHERE ") + QLatin1String(par_->parte) +
                QStringLiteral(" = ") + Comillas(k[0]);
    // Without this condition the delete covers all the party's rows, which is the meaning of an
    // empty kind.
    if (!k[1].isEmpty()) s += QStringLiteral(" AND TIPO = ") + Comillas(k[1]);
    return EjecutarEscritura(s, titulo);
}

QString EmailsPorTipo::LeerEmail(const QString& IDParte, const QString& IDTipo)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT EMAIL FROM ") + Def().tabla + QStringLiteral(" WHERE ") +
                                      QLatin1String(par_->parte) + QStringLiteral(" = ") + Comillas(IDParte) +
                                      QStringLiteral(" AND TIPO = ") + Comillas(IDTipo),
                                  rs, QStringLiteral("Leyendo Email"));
    QString s;
    // The row goes to a local recordset and leaves the object's fields alone, so the reading hook
    // does not run and the line breaks are converted here.
    if (hay) s = UnaLinea(Vb::Trim(rs.Texto(QStringLiteral("EMAIL"))));
    CerrarLectura(rs);
    return s;
}

} // namespace Registros
