#include "records/suppliers/ClsEmailsprov.h"

#include "data/Vb.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("EMAILSPROV"), QStringLiteral("Emails Proveedor"),
                 RIVI_DEFCOLUMNAS(CLSEMAILSPROV_COLUMNAS));
    d.clave = {ClsEmailsprov::cPROVEEDOR, ClsEmailsprov::cTIPO};
    return d.Preparar();
}

} // namespace

const Definicion& ClsEmailsprov::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsEmailsprov::ClsEmailsprov() : RegistroEntidad(Definicion()) {}

QString ClsEmailsprov::UnaLinea(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    texto.replace(QLatin1Char('\r'), QLatin1Char(';'));
    texto.replace(QLatin1Char('\n'), QLatin1Char(';'));
    return texto;
}

void ClsEmailsprov::EMAIL(const QString& vData) { PoneTexto(cEMAIL, UnaLinea(vData)); }

void ClsEmailsprov::DespuesDeLeerFila() { PoneTexto(cEMAIL, UnaLinea(LeeTexto(cEMAIL))); }

QString ClsEmailsprov::TextoInexistente(const QStringList& claves) const
{
    return QStringLiteral("Emails Proveedor ") + claves.join(QLatin1Char(' ')) + QStringLiteral(" Inexistente.");
}

QString ClsEmailsprov::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Emailsprov ") + claves.join(QLatin1Char(' ')) + QStringLiteral(" Existente.");
}

bool ClsEmailsprov::Leer(const QString& IDProveedor, const QString& IDTipo, bool MensajeInexistente,
                         const QString& poClausula)
{
    return LeerClave({IDProveedor, IDTipo}, MensajeInexistente, poClausula);
}

bool ClsEmailsprov::Existe(const QString& IDProveedor, const QString& IDTipo, bool MensajeExistente)
{
    return ExisteClave({IDProveedor, IDTipo}, MensajeExistente);
}

bool ClsEmailsprov::Eliminar(const QString& IDProveedor, const QString& IDTipo)
{
    const QStringList k = ResolverClaves({IDProveedor, IDTipo});
    const QString titulo = QStringLiteral("Eliminando Emails Proveedor");
    if (!ClaveCompleta({k[0]}, titulo)) return false;
    QString s = BorraDe() + QStringLiteral(" EMAILSPROV WHERE PROVEEDOR = ") + Comillas(k[0]);
    if (!k[1].isEmpty()) s += QStringLiteral(" AND TIPO = ") + Comillas(k[1]);
    return EjecutarEscritura(s, titulo);
}

QString ClsEmailsprov::LeerEmail(const QString& IDProveedor, const QString& IDTipo)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT EMAIL FROM EMAILSPROV WHERE PROVEEDOR = ") + Comillas(IDProveedor) +
                                      QStringLiteral(" AND TIPO = ") + Comillas(IDTipo),
                                  rs, QStringLiteral("Leyendo Email"));
    QString s;
    if (hay) s = UnaLinea(Vb::Trim(rs.Texto(QStringLiteral("EMAIL"))));
    CerrarLectura(rs);
    return s;
}
