/*
 * Maps one row of SIFENWSFE to an object and reads, saves, deletes and checks it through the
 * record engine. A column definition, built once and shared by the instances, tells the engine the
 * key, the stamps and the chunked XML columns. Grabar leaves the saving to the base class, while
 * the overrides below fill in the origin of the row, a default result and the UPDATE text.
 * ActualizaErrores works apart from that path: it writes straight to the table and leaves the
 * object's fields as they were.
 */
#include "einvoice/py_uy/ClsSIFENWSFE.h"

#include "data/Conexiones.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace Registros;

namespace {

const QString kTabla = QStringLiteral("SIFENWSFE");
const QString kNombre = QStringLiteral("SIFEN wsfe");

Definicion CreaDefinicion()
{
    Definicion d(kTabla, kNombre, RIVI_DEFCOLUMNAS(CLSSIFENWSFE_COLUMNAS));
    d.clave = {ClsSIFENWSFE::cID};
    d.columnaAutonumerica = ClsSIFENWSFE::cID;
    // the row takes the moment of the insert; the object keeps its own value
    d.sellos = FormaSellos::Sentencia;
    d.selloFecAlta = QStringLiteral("FECHAALTA");
    // The engine stamps neither user nor modification here: AntesDeInsertar sets USUARIO, and
    // SentenciaUpdate adds FECHAMODIFICADO, which is not among the defined columns.
    d.selloUsuario.clear();
    d.selloFecMod.clear();
    d.selloUsrMod.clear();
    d.guardaTrasGrabar = true;
    // Each entry gives the first chunk column and the number of chunks, so the nine columns of a
    // text must stay together and in order in the column list. The entries follow the order of the
    // Trozado enum, whose values pick the text.
    d.trozados = {{"XMLENVIADO", ClsSIFENWSFE::cXMLENVIADO1, ClsSIFENWSFE::kTrozos},
                  {"XMLDEVUELTO", ClsSIFENWSFE::cXMLDEVUELTO1, ClsSIFENWSFE::kTrozos}};
    // Only Texto columns get this flag; the two TextoPropio columns are trimmed by Corto instead.
    for (DefColumna& c : d.columnas)
        if (c.tipo == TipoCampo::Texto) c.banderas |= SoloRecortaDerecha;
    d.Columna(ClsSIFENWSFE::cFECHAEMISION).banderas |= ConHora;
    d.Columna(ClsSIFENWSFE::cFECHAALTA).banderas |= ConHora | SinDiferencias;
    d.Columna(ClsSIFENWSFE::cUSUARIO).banderas |= SinComparar;
    d.Columna(ClsSIFENWSFE::cCOMPUTADORA).banderas |= SinComparar;
    return d.Preparar();
}

} // namespace

const Definicion& ClsSIFENWSFE::Definicion()
{
    // Built on the first call and kept for the life of the program. The type is written with its
    // namespace because inside the class the plain name means this method.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsSIFENWSFE::ClsSIFENWSFE() : RegistroEntidad(Definicion()) {}

// The second trim removes a blank left at the end by the cut: if character 250 is a space, 249
// characters or fewer remain.
QString ClsSIFENWSFE::Corto(const QString& texto) { return Vb::Trim(Vb::Trim(texto).left(250)); }

void ClsSIFENWSFE::MENSAJERESPUESTA(const QString& v) { PoneTexto(cMENSAJERESPUESTA, Corto(v)); }

void ClsSIFENWSFE::DESCRIPCIONERROR(const QString& v) { PoneTexto(cDESCRIPCIONERROR, Corto(v)); }

// Setting a field by name goes through the base class and not through the two message setters, so
// their shortening is applied again afterwards to the stored text.
bool ClsSIFENWSFE::Propiedad(const QString& strNombre, const QVariant& varValor)
{
    if (!RegistroEntidad::Propiedad(strNombre, varValor)) return false;
    const int i = Def().Indice(strNombre);
    if (i == cMENSAJERESPUESTA || i == cDESCRIPCIONERROR) PoneTexto(i, Corto(LeeTexto(i)));
    return true;
}

// A non-blank PoClausula is a complete SELECT, not a condition to append; id is then ignored and
// the not-found message shows 0.
bool ClsSIFENWSFE::Leer(qint32 id, bool MensajeInexistente, const QString& PoClausula)
{
    const bool propia = Vb::Trim(PoClausula).isEmpty();
    const QString sentencia = propia ? QStringLiteral("SELECT * FROM SIFENWSFE WHERE ID = ") + QString::number(id)
                                     : PoClausula;
    return LeerSentencia(sentencia, TituloLeer(), MensajeInexistente,
                         kNombre + QLatin1Char(' ') + QString::number(propia ? id : 0) +
                             QStringLiteral(" Inexistente."));
}

bool ClsSIFENWSFE::LeerPorCDC(const QString& cdc, const QString& Metodo, bool MensajeInexistente)
{
    // A blank cdc means the object's own CDC, which must then be set before the call.
    const QString clave = Vb::Trim(cdc).isEmpty() ? CDC() : cdc;
    QString sentencia = QStringLiteral("SELECT * FROM SIFENWSFE WHERE CDC = ") + Comillas(clave);
    if (!Vb::Trim(Metodo).isEmpty()) sentencia += QStringLiteral(" AND METODO=") + Comillas(Metodo);
    return LeerSentencia(sentencia, TituloLeer(), MensajeInexistente,
                         kNombre + QLatin1Char(' ') + clave + QStringLiteral(" Inexistente."));
}

// Reads just the key into a recordset of its own, so the values loaded in the object stay as they
// are.
bool ClsSIFENWSFE::Existe(qint32 id, bool MensajeExistente, bool MensajeInexistente)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT ID FROM SIFENWSFE WHERE ID = ") + QString::number(id), rs,
                                  TituloLeer());
    CerrarLectura(rs);
    const QString clave = kNombre + QLatin1Char(' ') + QString::number(id);
    if (hay && MensajeExistente) Rechazo(TituloLeer(), clave + QStringLiteral(" Existente."));
    if (!hay && MensajeInexistente) Rechazo(TituloLeer(), clave + QStringLiteral(" Inexistente."));
    return hay;
}

bool ClsSIFENWSFE::Eliminar(qint32 id)
{
    return EjecutarEscritura(BorraDe() + QStringLiteral(" SIFENWSFE WHERE ID = ") + QString::number(id),
                             QStringLiteral("Eliminando ") + kNombre);
}

bool ClsSIFENWSFE::Grabar(const QString& Opcion, const QString& poClausula)
{
    const bool insert = Opcion == QLatin1String("I") && Vb::Trim(poClausula).isEmpty();
    // AntesDeInsertar sets ID to 0, so the old key is kept here for a failed insert: an object
    // with ID 120 gets 120 back. After a successful insert the new key stays.
    idPrevio_ = ID();
    const bool ok = RegistroEntidad::Grabar(Opcion, poClausula);
    // the key comes from the insert; 0 when the database did not give it
    if (insert && !ok) ID(idPrevio_);
    return ok;
}

void ClsSIFENWSFE::AntesDeInsertar()
{
    auto con = ConexionActiva();
    // The connection's computer name has priority; the session's name serves when there is no
    // connection or its name is empty.
    const QString equipo = con && !con->ComputerName().isEmpty() ? con->ComputerName() : ConstantesInicio::NombreComputadoraSesion;
    COMPUTADORA(equipo.left(15));
    USUARIO(Usuario());
    // The database numbers the row, so a key left from an earlier read must not go along.
    ID(0);
}

void ClsSIFENWSFE::AntesDeActualizar()
{
    // An update does not leave the result empty; a value already set is kept.
    if (RESULTADO().isEmpty()) RESULTADO(QStringLiteral("E"));
}

QString ClsSIFENWSFE::SentenciaUpdate()
{
    const QString lista = ListaActualizacion();
    // With no changed column there is no statement, so the modification date does not move either.
    if (lista.isEmpty()) return {};
    // The list starts with a comma, which mid(1) drops: ",LOTE='7'" becomes "LOTE='7'".
    return QStringLiteral("UPDATE SIFENWSFE SET ") + lista.mid(1) + QStringLiteral(",FECHAMODIFICADO=") +
           FechaHoraNow() + QStringLiteral(" WHERE ID = ") + QString::number(ID());
}

bool ClsSIFENWSFE::ActualizaErrores(const QString& cdc, const QString& Metodo, qint32 CodigoError,
                                    const QString& DescripcionError, const QString& CodigoRespuesta,
                                    const QString& MensajeRespuesta)
{
    // Empty texts and a zero code are left out, so this method can set columns but not clear them.
    // With nothing to write it returns true without reaching the database.
    QString lista;
    if (!CodigoRespuesta.isEmpty()) lista += QStringLiteral(",CODIGORESPUESTA=") + Comillas(CodigoRespuesta);
    if (!MensajeRespuesta.isEmpty()) lista += QStringLiteral(",MENSAJERESPUESTA=") + Comillas(MensajeRespuesta);
    if (CodigoError != 0) lista += QStringLiteral(",CODIGOERROR=") + QString::number(CodigoError);
    if (!DescripcionError.isEmpty()) lista += QStringLiteral(",DESCRIPCIONERROR=") + Comillas(DescripcionError);
    if (lista.isEmpty()) return true;
    QString sentencia = QStringLiteral("UPDATE SIFENWSFE SET ") + lista.mid(1) + QStringLiteral(",FECHAMODIFICADO=") +
                        FechaHoraNow() + QStringLiteral(" WHERE CDC=") + Comillas(cdc);
    // A blank Metodo updates the document's rows whatever their method.
    if (!Vb::Trim(Metodo).isEmpty()) sentencia += QStringLiteral(" AND METODO=") + Comillas(Metodo);
    return EjecutarEscritura(sentencia, QStringLiteral("Actualizando ") + kNombre);
}
