/*
 * Reads, looks up, checks and deletes serial numbers in table NROSERIE, keyed by article and
 * number. Each operation first has its key parts resolved by the base class and then builds or
 * requests its statement. Movements are looked for in ITSERIE, where the serial number is in
 * column NROSERIE instead of NUMERO. Eliminar does not make that check itself, so a caller that
 * needs it must call VerificarEliminacion or HayMovimientos first.
 */
#include "records/articles/ClsNroserie.h"

#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    using N = ClsNroserie;
    Definicion d(QStringLiteral("NROSERIE"), QStringLiteral("Numero de Serie"), RIVI_DEFCOLUMNAS(CLSNROSERIE_COLUMNAS));
    d.clave = {N::cARTICULO, N::cNUMERO};
    for (int c : {N::cCLIASIG, N::cPEDASIG, N::cITASIG, N::cFECANULACION}) d.Columna(c).banderas |= SinDiferencias;
    return d.Preparar();
}

} // namespace

const Definicion& ClsNroserie::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsNroserie::ClsNroserie() : RegistroEntidad(Definicion()) {}

QString ClsNroserie::TextoInexistente(const QStringList& claves) const
{
    // Only the number is shown; value(1) gives an empty text if the list is shorter, where [1]
    // would not be allowed.
    return QStringLiteral("Número de Serie ") + claves.value(1) + QStringLiteral(" Inexistente.");
}

void ClsNroserie::EspejaSalida()
{
    // At most one of these two lines acts. COMSALIDA "R1" with an empty COMSALIDAREAL leaves "R1"
    // in both; two different filled values stay as they are.
    if (COMSALIDAREAL().isEmpty() && !COMSALIDA().isEmpty()) COMSALIDAREAL(COMSALIDA());
    if (COMSALIDA().isEmpty() && !COMSALIDAREAL().isEmpty()) COMSALIDA(COMSALIDAREAL());
}

bool ClsNroserie::Leer(const QString& IDArticulo, const QString& IDNumero, bool MensajeInexistente,
                       const QString& poClausula)
{
    return LeerClave({IDArticulo, IDNumero}, MensajeInexistente, poClausula);
}

bool ClsNroserie::Existe(const QString& SeriesUnicos, const QString& IDArticulo, const QString& IDNumero,
                         bool MensajeExistente)
{
    const QStringList k = ResolverClaves({IDArticulo, IDNumero});
    // ARTICULO is selected because with "S" the number may belong to another article than the one
    // asked for, and the message names the one found.
    QString sentencia = QStringLiteral("SELECT ARTICULO FROM NROSERIE WHERE ");
    if (SeriesUnicos == QLatin1String("S")) sentencia += QStringLiteral("NUMERO = ") + Comillas(k[1]);
    else
        sentencia += QStringLiteral("ARTICULO = ") + Comillas(k[0]) + QStringLiteral(" AND NUMERO = ") + Comillas(k[1]);
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, TituloLeer());
    if (hay && MensajeExistente)
        Interfaz::MsgBox(QStringLiteral("Número de Serie ") + k[1] + QStringLiteral(" Existente en el Artículo ") +
                             Vb::Trim(rs.Texto(QStringLiteral("ARTICULO"))),
                         Interfaz::vbExclamation, TituloLeer());
    // Closed only after the message, which still reads ARTICULO from the open row.
    CerrarLectura(rs);
    return hay;
}

bool ClsNroserie::VerificarEliminacion(const QString& IDArticulo, const QString& IDNumero, bool MensajeEliminacion)
{
    const QStringList k = ResolverClaves({IDArticulo, IDNumero});
    // The list pairs a query with the text for its case, so a further check is one more pair.
    return VerificarEnOrden({{QStringLiteral("SELECT * FROM ITSERIE WHERE ARTICULO = ") + Comillas(k[0]) +
                                  QStringLiteral(" AND NROSERIE = ") + Comillas(k[1]),
                              QStringLiteral("Numero de Serie Con Movimientos en Items. No puede ser Eliminado.")}},
                            MensajeEliminacion);
}

bool ClsNroserie::HayMovimientos(const QString& IDArticulo, const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDArticulo, IDNumero});
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM ITSERIE WHERE ARTICULO = ") +
                                      Comillas(k[0]) + QStringLiteral(" AND NROSERIE = ") + Comillas(k[1]),
                                  rs, QStringLiteral("Calculando cantidad de registros en ITSERIE"));
    // COUNT(*) returns a row even when nothing matches, so hay alone proves no movement; the
    // number has to be read. Without a row it counts as 0.
    const qint64 n = hay ? qRound64(rs.Numero(QStringLiteral("CANTIDAD"))) : 0;
    CerrarLectura(rs);
    return n != 0;
}

bool ClsNroserie::Eliminar(const QString& IDArticulo, const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDArticulo, IDNumero});
    // Both parts are in the condition even when blank, unlike ClsListas::Eliminar, so a missing
    // part does not widen the delete.
    return EjecutarEscritura(BorraDe() + QStringLiteral(" NROSERIE WHERE ARTICULO = ") + Comillas(k[0]) +
                                 QStringLiteral(" AND NUMERO = ") + Comillas(k[1]),
                             QStringLiteral("Eliminando Numero de Serie"));
}
