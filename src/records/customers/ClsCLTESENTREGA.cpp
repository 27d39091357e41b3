/*
 * Keeps the delivery addresses of customers in CLTESENTREGA and moves them between the table and a
 * grid array. CargaDomiciliosEntrega fills the array with texts and codes, and
 * CopiaDomiciliosEntrega writes it back row by row through one ClsCLTESENTREGA record. Both grid
 * routines work on the shared ConstantesInicio::ConexionGestion, which must be set before they are
 * called. After a save that ran a statement, DespuesDeGrabar hands the address to KandrixGrabar
 * for installations that feed the external system.
 */
#include "records/customers/ClsCLTESENTREGA.h"
#include "records/suppliers/InterfazTerceros.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("CLTESENTREGA"), QStringLiteral("Domicilios de Entrega"),
                 RIVI_DEFCOLUMNAS(CLSCLTESENTREGA_COLUMNAS));
    // Customer first, then line: the key lists passed to LeerClave, ExisteClave and ResolverClaves
    // below follow this order.
    d.clave = {ClsCLTESENTREGA::cCLIENTE, ClsCLTESENTREGA::cRENGLON};
    // Set in a loop, so a column added to the header's list gets the flag as well.
    for (auto& c : d.columnas) c.banderas |= SoloRecortaDerecha;
    return d.Preparar();
}

const QString kSustantivo = QStringLiteral("Domicilio de Entrega");

} // namespace

const Definicion& ClsCLTESENTREGA::Definicion()
{
    // Built on the first call and kept for the life of the program, so the reference given to each
    // record stays valid.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCLTESENTREGA::ClsCLTESENTREGA() : RegistroEntidad(Definicion()) {}

QString ClsCLTESENTREGA::TextoInexistente(const QStringList& claves) const
{
    return kSustantivo + QLatin1Char(' ') + claves.value(0) + QLatin1Char('-') + claves.value(1) +
           QStringLiteral(" Inexistente.");
}

QString ClsCLTESENTREGA::TextoExistente(const QStringList& claves) const
{
    return kSustantivo + QLatin1Char(' ') + claves.value(0) + QLatin1Char('-') + claves.value(1) +
           QStringLiteral(" Existente.");
}

// Takes the first row of a descending sort. RENGLON is text, so this is the highest number only
// while lines keep their leading zeros: "010" sorts above "009", but a plain "9" would sort above
// both.
int ClsCLTESENTREGA::ObtenerUltimoRenglon(const QString& IDCliente)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT RENGLON FROM CLTESENTREGA WHERE CLIENTE = ") +
                                      Comillas(IDCliente) + QStringLiteral(" ORDER BY RENGLON DESC"),
                                  rs, QStringLiteral("Obteniendo ultimo renglón domicilio de entrega"));
    const int n = hay ? int(Vb::Val(Vb::Trim(rs.Texto(QStringLiteral("RENGLON"))))) : 0;
    CerrarLectura(rs);
    return n;
}

bool ClsCLTESENTREGA::Leer(const QString& IDCliente, const QString& IDRenglon, bool MensajeInexistente,
                           const QString& poClausula)
{
    return LeerClave({IDCliente, IDRenglon}, MensajeInexistente, poClausula);
}

bool ClsCLTESENTREGA::Existe(const QString& IDCliente, const QString& IDRenglon, bool MensajeExistente,
                             bool MensajeInexistente)
{
    const bool hay = ExisteClave({IDCliente, IDRenglon}, MensajeExistente);
    // ExisteClave only has the message for a row that is there; the one for a missing row is given
    // here, with the keys as ResolverClaves returns them.
    if (!hay && MensajeInexistente)
        Interfaz::MsgBox(TextoInexistente(ResolverClaves({IDCliente, IDRenglon})), Interfaz::vbExclamation,
                         TituloLeer());
    return hay;
}

bool ClsCLTESENTREGA::Eliminar(const QString& IDCliente, const QString& IDRenglon)
{
    const QString titulo = QStringLiteral("Eliminando Domicilios de Entrega");
    const QStringList k = ResolverClaves({IDCliente, IDRenglon});
    // A key that ClaveCompleta rejects ends here, before any delete statement is built from it.
    if (!ClaveCompleta(k, titulo)) return false;
    return EjecutarEscritura(BorraDe() + QStringLiteral(" CLTESENTREGA") + CondicionClave(k), titulo);
}

bool ClsCLTESENTREGA::VerificarEliminacion(const QString&, bool) { return true; }

// Returning true without sending means there was nothing to send, which counts as success. An
// insert is passed on in any case; another option only when one of the listed columns changed, so
// a new comment or contact alone sends nothing.
bool ClsCLTESENTREGA::KandrixGrabar(const QString& Opcion)
{
    const auto con = ConexionActiva();
    // This installation never sends the addresses of its counter customer.
    if (con && con->NMOD() == QLatin1String("VESO") && Cliente() == QLatin1String("S001")) return true;
    InterfazTerceros t(*this, QStringLiteral("Insertando i_Entidades_direcciones"));
    if (Opcion != QLatin1String("I") && !t.Cambio({"CLIENTE", "TRANSPORTE", "DIRECCION", "CODPOSTAL", "LOCALIDAD",
                                                    "PROVINCIA", "TELEFONOS", "PREDETERMINADO"}))
        return true;
    return t.Direccion(Cliente() + QStringLiteral("CLI") + Renglon(), QStringLiteral("CLI"), Cliente(),
                       PREDETERMINADO() == QLatin1String("S"));
}

bool ClsCLTESENTREGA::DespuesDeGrabar(const QString& Opcion, bool corrioSentencia)
{
    // When no statement ran there is nothing new to pass on. Otherwise the result of the external
    // step becomes the result of this one.
    if (corrioSentencia && InterfazTerceros::Alimenta(*this)) return KandrixGrabar(Opcion);
    return true;
}

// ---------------------------------------------------------------- grid routines

namespace RutinasZebrio {

using namespace ColDomicilio;

void CargaDomiciliosEntrega(const QString& Cliente, bool Todos, TablaTexto& Grilla)
{
    auto& con = ConstantesInicio::ConexionGestion;
    Grilla.Redim(100, Ultima);
    const QString cliente = RutinasBaseDatos::Comillas(Cliente);
    const QString habilitado = QStringLiteral(" AND CLTESENTREGA.HABILITADO=") + RutinasBaseDatos::Comillas(QStringLiteral("S"));
    Recordset rs;
    // For enabled addresses only, a count made with the same filter as the later query sizes the
    // array exactly.
    if (!Todos) {
        RutinasBaseDatos::AbrirRecordset(
            rs, QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM CLTESENTREGA WHERE CLTESENTREGA.CLIENTE=") + cliente +
                    habilitado,
            ConstantesInicio::TipoCursorGestion, ConstantesInicio::UbicacionCursorGestion, *con);
        int cantidad = 0;
        if (rs.IsOpen() && !rs.Eof()) cantidad = int(rs.Numero(QStringLiteral("CANTIDAD")));
        con->CloseRecordset(rs);
        // Three addresses give an upper bound of 2, rows 0 to 2. Without addresses one row
        // remains, since the bound cannot go below 0; callers must not take the row count for the
        // number of addresses.
        Grilla.Redim(cantidad > 0 ? cantidad - 1 : 0, Ultima);
    }
    // An address whose province, carrier or country has no parameter row is
    // still listed, with that name empty.
    const auto une = [](const char* alias, const char* prefijo, const char* columna) {
        // TABLAS holds several kinds of parameter under one key, a prefix followed by the code:
        // province "05" is looked up as "SI03105". Each kind therefore needs its own join and
        // alias.
        return QStringLiteral(" LEFT JOIN TABLAS ") + QLatin1String(alias) + QStringLiteral(" ON ") +
               QLatin1String(alias) + QStringLiteral(".CLAVE=") +
               RutinasBaseDatos::Concatenar(QLatin1Char('\'') + QLatin1String(prefijo) + QLatin1Char('\''),
                                            QStringLiteral("CLTESENTREGA.") + QLatin1String(columna));
    };
    QString s = QStringLiteral("SELECT CLTESENTREGA.*,TBL03.ALFA01 AS PROV,TBL07.ALFA01 AS TRANS,TBL28.ALFA01 AS PSI");
    if (ConstantesInicio::TipoBaseDatos == QLatin1String("ORACLE")) {
        // Oracle gets the same outer joins in its (+) notation, as conditions after WHERE. Without
        // the (+) an address lacking one of the three names would drop out of the list.
        s += QStringLiteral(" FROM CLTESENTREGA,TABLAS TBL03,TABLAS TBL07,TABLAS TBL28 WHERE CLTESENTREGA.CLIENTE=") +
             cliente + (Todos ? QString() : habilitado) + QStringLiteral(" AND TBL03.CLAVE(+)=") +
             RutinasBaseDatos::Concatenar(QStringLiteral("'SI031'"), QStringLiteral("CLTESENTREGA.PROVINCIA")) +
             QStringLiteral(" AND TBL07.CLAVE(+)=") +
             RutinasBaseDatos::Concatenar(QStringLiteral("'SI071'"), QStringLiteral("CLTESENTREGA.TRANSPORTE")) +
             QStringLiteral(" AND TBL28.CLAVE(+)=") +
             RutinasBaseDatos::Concatenar(QStringLiteral("'SI281'"), QStringLiteral("CLTESENTREGA.PAIS"));
    } else {
        // The two opening parentheses are closed after the first and second join, so each join
        // takes the previous result as its left side. Another join needs one more pair.
        s += QStringLiteral(" FROM ((CLTESENTREGA") + une("TBL03", "SI031", "PROVINCIA") + QLatin1Char(')') +
             une("TBL07", "SI071", "TRANSPORTE") + QLatin1Char(')') + une("TBL28", "SI281", "PAIS") +
             QStringLiteral(" WHERE CLTESENTREGA.CLIENTE=") + cliente + (Todos ? QString() : habilitado);
    }
    // Sorted by type before line, so the row index says nothing about the line number; that
    // travels in the Renglon column.
    s += QStringLiteral(" ORDER BY CLTESENTREGA.TIPO,CLTESENTREGA.RENGLON");
    RutinasBaseDatos::AbrirRecordset(rs, s, ConstantesInicio::TipoCursorGestion, ConstantesInicio::UbicacionCursorGestion,
                                     *con);
    const auto t = [&](const char* c) { return Vb::Trim(rs.Texto(QLatin1String(c))); };
    const auto siNo = [](const QString& v) { return v == QLatin1String("S") ? QStringLiteral("Si") : QStringLiteral("No"); };
    int fila = 0;
    // The bound check keeps the fill inside the array, even if rows were added between the count
    // and this query.
    while (rs.IsOpen() && !rs.Eof() && fila <= Grilla.UBoundFilas()) {
        Grilla(fila, Tipo) = t("TIPO");
        Grilla(fila, Direccion) = t("DIRECCION");
        Grilla(fila, Localidad) = t("LOCALIDAD");
        Grilla(fila, CodPostal) = t("CODPOSTAL");
        Grilla(fila, NombreProvincia) = t("PROV");
        Grilla(fila, NombrePais) = t("PSI");
        Grilla(fila, Telefonos) = t("TELEFONOS");
        Grilla(fila, Contacto) = t("CONTACTO");
        Grilla(fila, NombreTransporte) = t("TRANS");
        Grilla(fila, Distancia) = t("DISTANCIA");
        // "Si" and "No" are for display only. The stored codes go into the HabilitadoCodigo and
        // PredeterminadoCodigo columns, and those are what CopiaDomiciliosEntrega reads back.
        Grilla(fila, Habilitado) = siNo(t("HABILITADO"));
        Grilla(fila, Predeterminado) = siNo(t("PREDETERMINADO"));
        Grilla(fila, Comentario) = t("COMENTARIO");
        Grilla(fila, Renglon) = t("RENGLON");
        Grilla(fila, Provincia) = t("PROVINCIA");
        Grilla(fila, Pais) = t("PAIS");
        Grilla(fila, Transporte) = t("TRANSPORTE");
        Grilla(fila, HabilitadoCodigo) = t("HABILITADO");
        Grilla(fila, PredeterminadoCodigo) = t("PREDETERMINADO");
        Grilla(fila, Gln) = t("GLN");
        ++fila;
        rs.MoveNext();
    }
    con->CloseRecordset(rs);
}

// Inserts and updates only: an address missing from the array stays in the table. After a failure,
// the rows already handled are not undone here.
bool CopiaDomiciliosEntrega(const QString& Cliente, TablaTexto& Grilla)
{
    ClsCLTESENTREGA d;
    d.ConexionActiva(ConstantesInicio::ConexionGestion);
    // Read once and then counted up in memory, so several new rows in one save get consecutive
    // lines.
    int ultimo = d.ObtenerUltimoRenglon(Cliente);
    // The first pass takes the rows that are not default, the second those marked "S".
    for (const bool predeterminadas : {false, true}) {
        for (int f = 0; f <= Grilla.UBoundFilas(); ++f) {
            // A row without a type counts as unused, which skips the spare rows of the array.
            if (Grilla(f, Tipo).isEmpty()) continue;
            if ((Grilla(f, PredeterminadoCodigo) == QLatin1String("S")) != predeterminadas) continue;
            if (Grilla(f, Renglon).isEmpty()) {
                // lines have three digits: a thousandth would overwrite nothing
                // but could not be stored as its own line
                if (ultimo >= 999) {
                    Interfaz::MsgBox(QStringLiteral("El cliente ") + Cliente +
                                         QStringLiteral(" ya tiene 999 domicilios de entrega; no se puede agregar otro."),
                                     Interfaz::vbExclamation, QStringLiteral("Grabando Domicilios de Entrega"));
                    return false;
                }
                ++ultimo;
                // Padded to three digits, so after "007" comes "008", as ObtenerUltimoRenglon
                // needs for its sort. Writing it into the array makes a later save of the same
                // array update this line and not add another.
                Grilla(f, Renglon) = QStringLiteral("%1").arg(ultimo, 3, 10, QLatin1Char('0'));
            }
            QString opcion = QStringLiteral("U");
            // The read decides between update and insert, so a line that is numbered in the array
            // but absent from the table is inserted.
            if (!d.Leer(Cliente, Grilla(f, Renglon), false)) {
                // The record is shared by all rows; clearing it keeps the state of the row before
                // out of the new one.
                d.Limpiar();
                opcion = QStringLiteral("I");
            }
            d.Cliente(Cliente);
            d.Renglon(Grilla(f, Renglon));
            d.TIPO(Grilla(f, Tipo));
            d.DIRECCION(Grilla(f, Direccion));
            d.LOCALIDAD(Grilla(f, Localidad));
            d.CODPOSTAL(Grilla(f, CodPostal));
            d.TELEFONOS(Grilla(f, Telefonos));
            d.CONTACTO(Grilla(f, Contacto));
            d.DISTANCIA(Grilla(f, Distancia));
            d.COMENTARIO(Grilla(f, Comentario));
            d.PROVINCIA(Grilla(f, Provincia));
            d.PAIS(Grilla(f, Pais));
            d.TRANSPORTE(Grilla(f, Transporte));
            d.HABILITADO(Grilla(f, HabilitadoCodigo));
            d.PREDETERMINADO(Grilla(f, PredeterminadoCodigo));
            d.GLN(Grilla(f, Gln));
            if (!d.Grabar(opcion)) return false;
        }
    }
    return true;
}

} // namespace RutinasZebrio
