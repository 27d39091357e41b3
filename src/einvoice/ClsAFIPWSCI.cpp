/*
 * Reads, checks, deletes and guards rows of the AFIPWSCI table on top of the generic record
 * engine. A single shared definition tells the engine the columns, the key and the stamps. The
 * hooks run around the engine's writes: they clean the sent XML before it is stored and confirm
 * afterwards that an insert produced a key.
 */
#include "einvoice/ClsAFIPWSCI.h"

#include "data/Conexiones.h"
#include "data/Vb.h"
#include "einvoice/AFIPWS.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("AFIPWSCI"), QStringLiteral("AFIPWSCI"), RIVI_DEFCOLUMNAS(CLSAFIPWSCI_COLUMNAS));
    // ID is both the key and the autonumber column, which is why DespuesDeGrabar can check it
    // after an insert.
    d.clave = {ClsAFIPWSCI::cID};
    d.columnaAutonumerica = ClsAFIPWSCI::cID;
    d.sellos = FormaSellos::Objeto;
    d.selloFecAlta = QStringLiteral("FECHAALTA");
    d.selloUsuario = QStringLiteral("USUARIO");
    // The flags are added with |= so that those the column already has are kept.
    d.Columna(ClsAFIPWSCI::cFECHAALTA).banderas |= SinDiferencias | ConHora;
    return d.Preparar();
}

} // namespace

const Definicion& ClsAFIPWSCI::Definicion()
{
    // Built on the first call and shared by every object, so the returned reference stays valid.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsAFIPWSCI::ClsAFIPWSCI() : RegistroEntidad(Definicion()) {}

bool ClsAFIPWSCI::Leer(qint32 id, bool MensajeInexistente, const QString& PoClausula)
{
    // PoClausula replaces the whole statement and is not appended to it. The id then serves only
    // for the not-found message.
    const QString sentencia = Vb::Trim(PoClausula).isEmpty()
                                  ? QStringLiteral("SELECT * FROM AFIPWSCI WHERE ID = ") + QString::number(id)
                                  : PoClausula;
    return LeerSentencia(sentencia, TituloLeer(), MensajeInexistente,
                         QStringLiteral("AFIPWSCI ") + QString::number(id) + QStringLiteral(" Inexistente."));
}

bool ClsAFIPWSCI::Existe(qint32 id, bool MensajeExistente, bool MensajeInexistente)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT ID FROM AFIPWSCI WHERE ID = ") + QString::number(id), rs, TituloLeer());
    // Closed before the messages, so no cursor stays open while a box waits for the user.
    CerrarLectura(rs);
    if (hay && MensajeExistente)
        Rechazo(TituloLeer(), QStringLiteral("AFIPWSCI ") + QString::number(id) + QStringLiteral(" Existente."));
    if (!hay && MensajeInexistente)
        Rechazo(TituloLeer(), QStringLiteral("AFIPWSCI ") + QString::number(id) + QStringLiteral(" Inexistente."));
    return hay;
}

bool ClsAFIPWSCI::Eliminar(qint32 id)
{
    return EjecutarEscritura(BorraDe() + QStringLiteral(" AFIPWSCI WHERE ID = ") + QString::number(id),
                             QStringLiteral("Eliminando AFIPWSCI"));
}

// No table depends on the lookups.
bool ClsAFIPWSCI::VerificarEliminacion(qint32, bool) { return true; }

void ClsAFIPWSCI::AntesDeInsertar()
{
    // The computer name is cut to its first 15 characters.
    COMPUTADORA(ConstantesInicio::NombreComputadoraSesion.left(15));
    XMLEnviado(AFIPWS::SinCredenciales(XMLEnviado()));
}

// An update can bring a new sent text, so it is cleaned here as well as on insert.
void ClsAFIPWSCI::AntesDeActualizar() { XMLEnviado(AFIPWS::SinCredenciales(XMLEnviado())); }

bool ClsAFIPWSCI::DespuesDeGrabar(const QString& Opcion, bool)
{
    // "I" marks an insert. An ID of 0 or less means no key came back, and false reports the save
    // as failed.
    if (Opcion == QLatin1String("I") && ID() <= 0) {
        // the key comes from the insert, never from a guess
        Rechazo(QStringLiteral("Insertando AFIPWSCI"), QStringLiteral("No se obtuvo el identificador del registro insertado en AFIPWSCI."));
        return false;
    }
    return true;
}
