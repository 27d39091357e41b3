/*
 * Maps one row of UCFEWS to an object and reads, saves, deletes and checks it through the record
 * engine. A row can be inserted in two ways: Grabar runs the insert itself, or a caller takes the
 * statement from SentenciaAlta, runs it and hands the new key to Insertada. Before an insert the
 * object takes on the computer name and a creation time in whole seconds, so that object and row
 * hold the same values. Message texts are cut when they are set, depending on the connection
 * active at that moment.
 */
#include "einvoice/py_uy/ClsUcfews.h"

#include "data/Conexiones.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <QDateTime>

using namespace Registros;

namespace {

const QString kTabla = QStringLiteral("UCFEWS");
const QString kNombre = QStringLiteral("UCFEWS");

// Each XML text has three chunks of 3950 characters, room for 11850 in all. Its chunk columns must
// stay adjacent and in order, since only the first one and the count are given.
Definicion CreaDefinicion()
{
    Definicion d(kTabla, kNombre, RIVI_DEFCOLUMNAS(CLSUCFEWS_COLUMNAS));
    d.clave = {ClsUcfews::cID};
    d.columnaAutonumerica = ClsUcfews::cID;
    // the object takes the stamps and the row gets exactly those
    d.sellos = FormaSellos::Objeto;
    d.selloFecAlta = QStringLiteral("FECHAALTA");
    d.selloUsuario = QStringLiteral("USUARIO");
    // No modification stamps are kept for this table, and SentenciaUpdate adds none.
    d.selloFecMod.clear();
    d.selloUsrMod.clear();
    d.guardaTrasGrabar = true;
    // texts kept whole (not right-trimmed first): three chunks
    d.trozados = {{"XMLENVIADO", ClsUcfews::cXMLENVIADO1, ClsUcfews::kTrozos, 3950, false},
                  {"XMLDEVUELTO", ClsUcfews::cXMLDEVUELTO1, ClsUcfews::kTrozos, 3950, false}};
    for (DefColumna& c : d.columnas)
        if (c.tipo == TipoCampo::Texto) c.banderas |= SoloRecortaDerecha;
    d.Columna(ClsUcfews::cFECHAALTA).banderas |= ConHora | SinDiferencias;
    d.Columna(ClsUcfews::cUSUARIO).banderas |= SinComparar;
    d.Columna(ClsUcfews::cCOMPUTADORA).banderas |= SinComparar;
    return d.Preparar();
}

} // namespace

const Definicion& ClsUcfews::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsUcfews::ClsUcfews() : RegistroEntidad(Definicion()) {}

// The connection must be bound before a message is set: without an active one the text is kept
// whole, and it is not cut here later.
QString ClsUcfews::Mensaje(const QString& v) const
{
    auto con = ConexionActiva();
    return con && CortaTextos(*con) ? v.left(3950) : v;
}

void ClsUcfews::MENSAJERESPUESTA(const QString& v) { PoneTexto(cMENSAJERESPUESTA, Mensaje(v)); }
void ClsUcfews::DESCRIPCIONERROR(const QString& v) { PoneTexto(cDESCRIPCIONERROR, Mensaje(v)); }
void ClsUcfews::MENSAJEDGI(const QString& v) { PoneTexto(cMENSAJEDGI, Mensaje(v)); }

bool ClsUcfews::Leer(qint32 id, bool MensajeInexistente, const QString& PoClausula)
{
    // A non-blank PoClausula replaces the whole SELECT, so id counts only when it is blank.
    const bool propia = Vb::Trim(PoClausula).isEmpty();
    const QString sentencia = propia ? QStringLiteral("SELECT * FROM UCFEWS WHERE ID = ") + QString::number(id)
                                     : PoClausula;
    return LeerSentencia(sentencia, TituloLeer(), MensajeInexistente,
                         kNombre + QLatin1Char(' ') + QString::number(propia ? id : 0) +
                             QStringLiteral(" Inexistente."));
}

bool ClsUcfews::Existe(qint32 id, bool MensajeExistente, bool MensajeInexistente)
{
    Recordset rs;
    const bool hay =
        AbrirLectura(QStringLiteral("SELECT ID FROM UCFEWS WHERE ID = ") + QString::number(id), rs, TituloLeer());
    CerrarLectura(rs);
    const QString clave = kNombre + QLatin1Char(' ') + QString::number(id);
    if (hay && MensajeExistente) Rechazo(TituloLeer(), clave + QStringLiteral(" Existente."));
    if (!hay && MensajeInexistente) Rechazo(TituloLeer(), clave + QStringLiteral(" Inexistente."));
    return hay;
}

bool ClsUcfews::Eliminar(qint32 id)
{
    return EjecutarEscritura(BorraDe() + QStringLiteral(" UCFEWS WHERE ID = ") + QString::number(id),
                             QStringLiteral("Eliminando ") + kNombre);
}

bool ClsUcfews::Grabar(const QString& Opcion, const QString& poClausula)
{
    const bool insert = Opcion == QLatin1String("I") && Vb::Trim(poClausula).isEmpty();
    // Kept because AntesDeInsertar zeroes the ID; a failed insert puts the old key back, so the
    // object still points to the row it came from.
    idPrevio_ = ID();
    const bool ok = RegistroEntidad::Grabar(Opcion, poClausula);
    if (insert && !ok) ID(idPrevio_);
    return ok;
}

QString ClsUcfews::SentenciaAlta() { return SentenciaInsert(); }

// For a caller that ran SentenciaAlta itself. The key is set before the values are saved as
// originals, so the snapshot includes it and a later update compares against the row as inserted.
void ClsUcfews::Insertada(qint32 id)
{
    ID(id);
    GuardaValoresOriginales();
}

void ClsUcfews::AntesDeInsertar()
{
    auto con = ConexionActiva();
    const QString equipo =
        con && !con->ComputerName().isEmpty() ? con->ComputerName() : ConstantesInicio::NombreComputadoraSesion;
    COMPUTADORA(equipo.left(15));
    // the row keeps whole seconds: so does the object
    QDateTime alta = Vb::DesdeOleHora(FECHAALTA());
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:15:30.750
    // becomes 10:15:30. FECHAALTA must already hold the creation stamp at this point.
    alta.setTime(QTime(alta.time().hour(), alta.time().minute(), alta.time().second()));
    FECHAALTA(Vb::FechaOle(alta));
    ID(0);
}

QString ClsUcfews::SentenciaUpdate()
{
    const QString lista = ListaActualizacion();
    // No changed column gives an empty statement; otherwise mid(1) removes the comma that opens
    // the list.
    if (lista.isEmpty()) return {};
    return QStringLiteral("UPDATE UCFEWS SET ") + lista.mid(1) + QStringLiteral(" WHERE ID = ") + QString::number(ID());
}
