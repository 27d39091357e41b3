/*
 * Reads, checks and deletes dispatch rows by article, dispatch and lot. A blank dispatch or lot
 * becomes sixteen zeros both on insert and when Leer, Existe and Eliminar build their key, so a
 * row is looked for under the value it was stored with. Deleting removes the row first and then
 * the barcodes under the same key. The check for item movements is a separate call that Eliminar
 * does not make, so callers run it beforehand.
 */
#include "records/articles/ClsDespacho.h"

#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    using D = ClsDespacho;
    Definicion d(QStringLiteral("DESPACHO"), QStringLiteral("Despacho"), RIVI_DEFCOLUMNAS(CLSDESPACHO_COLUMNAS));
    // This order fixes the positions in every key list below: 0 article, 1 dispatch, 2 lot.
    // ClavesConCeros and the message texts index by it.
    d.clave = {D::cARTICULO, D::cDESPACHO, D::cPARTIDA};
    return d.Preparar();
}

const QString kTituloMensaje = QStringLiteral("Leyendo Despacho/Partida");

} // namespace

const Definicion& ClsDespacho::Definicion()
{
    // Built on the first call and then shared by all objects, so the reference handed to the base
    // class stays valid while they live.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsDespacho::ClsDespacho() : RegistroEntidad(Definicion()) {}

QString ClsDespacho::TextoInexistente(const QStringList& claves) const
{
    // value() gives an empty text where the list is too short. Leer depends on this: with a
    // caller's own statement its key list is empty, and operator[] would read out of range.
    return QStringLiteral("Despacho/Partida ") + claves.value(1) + QLatin1Char('/') + claves.value(2) +
           QStringLiteral(" Inexistente.");
}

QString ClsDespacho::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Despacho/Partida ") + claves.value(1) + QLatin1Char('/') + claves.value(2) +
           QStringLiteral(" Existente.");
}

QStringList ClsDespacho::ClavesConCeros(const QString& a, const QString& d, const QString& p) const
{
    QStringList k = ResolverClaves({a, d, p});
    for (int i : {1, 2})
        if (Vb::Trim(k[i]).isEmpty()) k[i] = SinDespacho();
    return k;
}

void ClsDespacho::AntesDeInsertar()
{
    if (Despacho().isEmpty()) Despacho(SinDespacho());
    if (Partida().isEmpty()) Partida(SinDespacho());
}

bool ClsDespacho::Leer(const QString& IDArticulo, const QString& IDDespacho, const QString& IDPartida,
                       bool MensajeInexistente, const QString& poClausula)
{
    QStringList k;
    QString sentencia = poClausula;
    // A statement from the caller is run as it stands, and the three key arguments are then
    // ignored.
    if (Vb::Trim(poClausula).isEmpty()) {
        k = ClavesConCeros(IDArticulo, IDDespacho, IDPartida);
        sentencia = QStringLiteral("SELECT * FROM DESPACHO") + CondicionClave(k);
    }
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, TituloLeer());
    if (hay) LeerDeRecordset(rs);
    else if (MensajeInexistente) Interfaz::MsgBox(TextoInexistente(k), Interfaz::vbExclamation, kTituloMensaje);
    CerrarLectura(rs);
    return hay;
}

bool ClsDespacho::Existe(const QString& IDArticulo, const QString& IDDespacho, const QString& IDPartida,
                         bool MensajeExistente)
{
    const QStringList k = ClavesConCeros(IDArticulo, IDDespacho, IDPartida);
    Recordset rs;
    // One column is enough to learn whether the row exists, and the object's own values stay
    // untouched.
    const bool hay = AbrirLectura(QStringLiteral("SELECT ARTICULO FROM DESPACHO") + CondicionClave(k), rs, TituloLeer());
    if (hay && MensajeExistente) Interfaz::MsgBox(TextoExistente(k), Interfaz::vbExclamation, kTituloMensaje);
    CerrarLectura(rs);
    return hay;
}

bool ClsDespacho::Eliminar(const QString& IDArticulo, const QString& IDDespacho, const QString& IDPartida)
{
    // Blank parts stand for the sixteen zeros, as Leer finds the row: a
    // comparison with NULL would delete nothing and still answer True.
    const QString titulo = QStringLiteral("Eliminando Despacho");
    const QStringList k = ClavesConCeros(IDArticulo, IDDespacho, IDPartida);
    if (Vb::Trim(k[0]).isEmpty()) {
        Rechazo(titulo, QStringLiteral("Sin artículo no se elimina ningún despacho."));
        return false;
    }
    const QString condicion = CondicionClave(k);
    // The count tells a real deletion from a statement that matched nothing; in the second case
    // the barcodes are not touched.
    qint64 filas = 0;
    if (!EjecutarEscritura(BorraDe() + QStringLiteral(" DESPACHO") + condicion, titulo, &filas)) return false;
    if (filas == 0) {
        Rechazo(titulo, TextoInexistente(k));
        return false;
    }
    // The condition is reused as it is, so CODIGOSBARRAS must have the same three key columns. No
    // count is asked for, because a dispatch without barcodes is no error.
    return EjecutarEscritura(BorraDe() + QStringLiteral(" CODIGOSBARRAS") + condicion,
                             QStringLiteral("Eliminando Código de Barras"), nullptr,
                             QStringLiteral("Eliminando Despacho"));
}

bool ClsDespacho::VerificarEliminacion(const QString& IDArticulo, const QString& IDDespacho, const QString& IDPartida,
                                       bool MensajeEliminacion)
{
    const QStringList k = ResolverClaves({IDArticulo, IDDespacho, IDPartida});
    // Each pair holds a statement and the message for when it finds rows, so a further table to
    // check is one more pair.
    return VerificarEnOrden({{QStringLiteral("SELECT ARTICULO FROM ITITEMS") + CondicionClave(k),
                              QStringLiteral("Despacho/Partida Con Movimientos en Items. No puede ser Eliminado.")}},
                            MensajeEliminacion);
}
