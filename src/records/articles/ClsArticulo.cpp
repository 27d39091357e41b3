/*
 * Loads, finds, saves onward and deletes article records on top of the generic RegistroEntidad,
 * which works from a column definition built once and shared. The searches turn a scanned or typed
 * code into an article number through PrimerNumero, load the record with Leer and then note in
 * ORIGENLECTURA which route matched. Data that belongs to the scanned barcode and not to the
 * article, such as lot or quantity, is kept in the barras members beside the record. Deletion is
 * split in two: VerificarEliminacion looks for movements that forbid it, and Eliminar removes the
 * rows without asking again.
 */
#include "records/articles/ClsArticulo.h"
#include "records/suppliers/InterfazTerceros.h"

#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Interfaz.h"

using namespace Registros;

namespace {

// Describes the ARTICULO table to the base class: its key, its stamps, the columns that differ
// from the default treatment and the order in which differences are listed.
Definicion CreaDefinicion()
{
    using A = ClsArticulo;
    Definicion d(QStringLiteral("ARTICULO"), QStringLiteral("Artículo"), RIVI_DEFCOLUMNAS(CLSARTICULO_COLUMNAS));
    d.clave = {A::cNUMERO};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    d.Columna(A::cFECALTA).banderas |= ConHora;
    d.Columna(A::cFECMOD).banderas |= ConHora;
    // held by the object only: compared and listed, never read or written
    d.Columna(A::cVENCIMIENTO).banderas |= SinInsertar | SinComparar | SinLeer;
    d.Columna(A::cORIGENLECTURA).banderas |= SinInsertar | SinComparar | SinLeer | SinDiferencias | SoloLectura;
    // the foreign-currency twins are listed beside their local columns
    for (int i = 0; i < A::cVENCIMIENTO; ++i) {
        // The twins are skipped at their own position because the lines below add each one right
        // after its local column; without this they would be listed twice. The loop ends before
        // cVENCIMIENTO, so a column numbered from there on is listed just when it is pushed by
        // name, as cVENCIMIENTO is ahead of cINTERNOFIJO.
        if (i == A::cIMPVENTAME || i == A::cCCVENTASME || i == A::cANVENTASME) continue;
        if (i == A::cINTERNOFIJO) d.ordenDiferencias.push_back(A::cVENCIMIENTO);
        d.ordenDiferencias.push_back(i);
        if (i == A::cIMPVENTA) d.ordenDiferencias.push_back(A::cIMPVENTAME);
        if (i == A::cCCVENTAS) d.ordenDiferencias.push_back(A::cCCVENTASME);
        if (i == A::cANVENTAS) d.ordenDiferencias.push_back(A::cANVENTASME);
    }
    return d.Preparar();
}

const QString kLeyendo = QStringLiteral("Leyendo Artículo");

} // namespace

// One date for all articles, handed to the GS1 look-ups by GS1ValorDato. It starts as a null date
// until someone assigns it.
QDate ClsArticulo::HoyGS1;

const Definicion& ClsArticulo::Definicion()
{
    // Built on the first call and then shared by every article object. The namespace prefix is
    // needed, since inside the class the bare name means this method.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsArticulo::ClsArticulo() : RegistroEntidad(Definicion()) {}

// The barcode data lives outside the record's columns, so it is emptied separately; otherwise the
// lot or quantity of an earlier scan would remain beside a blank article.
void ClsArticulo::Limpiar()
{
    RegistroEntidad::Limpiar();
    LimpiaBarras();
}

void ClsArticulo::LimpiaBarras()
{
    barrasDesp_.clear();
    barrasPart_.clear();
    barrasTalle_.clear();
    barrasPres_.clear();
    barrasCant_ = 0;
    barrasFvto_ = 0;
}

QString ClsArticulo::TextoInexistente(const QStringList& claves) const
{
    return QStringLiteral("Artículo ") + claves.value(0) + QStringLiteral(" Inexistente.");
}

QString ClsArticulo::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Artículo ") + claves.value(0) + QStringLiteral(" Existente.");
}

bool ClsArticulo::Leer(const QString& IDNumero, bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDNumero}, MensajeInexistente, poClausula);
}

bool ClsArticulo::Existe(const QString& IDNumero, bool MensajeExistente)
{
    return ExisteClave({IDNumero}, MensajeExistente);
}

// Passes the saved article to the third-party interface, but not when no statement ran. A failure
// there becomes the result of this step.
bool ClsArticulo::DespuesDeGrabar(const QString& Opcion, bool corrioSentencia)
{
    if (corrioSentencia && InterfazTerceros::Alimenta(*this)) return KandrixGrabar(Opcion);
    return true;
}

// Sends the product first and its presentation second, each one just when the article is new or
// one of its listed fields changed. If the product fails, the presentation is not attempted.
bool ClsArticulo::KandrixGrabar(const QString& Opcion)
{
    const auto con = ConexionActiva();
    const bool veso = con && con->NMOD() == QLatin1String("VESO");
    InterfazTerceros t(*this, QStringLiteral("Insertando i_Productos"));
    QString opcion = Opcion;
    if (veso) {
        // For VESO, articles outside these two groupings are not sent at all, and that counts as
        // success.
        if (AUXILIAR1() != QLatin1String("SE") && AUXILIAR1() != QLatin1String("PT")) return true;
        // A change of grouping sends the article whole, flagged new.
        if (t.Cambio({"AUXILIAR1"})) opcion = QStringLiteral("I");
    }
    const bool nuevo = opcion == QLatin1String("I");
    if (nuevo || t.Cambio({"NUMERO", "DESCRIP", "STKMINIMO", "STKMAXIMO", "PRULTCPAML", "NROSERIE", "PARTIDA"}))
        if (!t.Producto(veso ? AUXILIAR1() : QStringLiteral("0"), nuevo)) return false;
    // The presentation goes out under the barcode, or under the article number when there is none.
    // VESO gets the barcode even if it is blank.
    if (nuevo || t.Cambio({"PRESVENTA", "NUMERO", "CODBARRAS"}))
        return t.Presentacion(veso || !CodBarras().isEmpty() ? CodBarras() : Numero());
    return true;
}

// Deletes the article together with the rows that refer to it. The shared steps go from dependent
// tables to the article's own row, and further tables are added according to NMOD. Callers run
// VerificarEliminacion beforehand if movements must block the deletion.
bool ClsArticulo::Eliminar(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    if (!ClaveCompleta(k, QStringLiteral("Eliminando Artículo"))) return false;
    const QString c = Comillas(k[0]);
    const QString borra = BorraDe() + QLatin1Char(' ');
    // Makes one step: the delete statement for rows whose column equals the quoted article number,
    // and the title that goes with it. Table and column are pasted in as they come, so they must
    // be literals.
    const auto paso = [&](const char* tabla, const char* columna, const char* titulo) {
        return std::pair<QString, QString>(borra + QLatin1String(tabla) + QStringLiteral(" WHERE ") +
                                               QLatin1String(columna) + QStringLiteral(" = ") + c,
                                           QString::fromUtf8(titulo));
    };
    // COMPOSIC appears three times because an article can be the product, the raw material or the
    // substitute of a formula. A new table that refers to articles needs its step ahead of the
    // ARTICULO one.
    std::vector<std::pair<QString, QString>> pasos = {
        paso("LISTAS", "ARTICULO", "Eliminando Listas"),
        paso("LISTASCANTIDAD", "ARTICULO", "Eliminando Listas por Cantidad"),
        paso("DESCRIPCIONES", "ARTICULO", "Eliminando Descripciones"),
        paso("DEPOSITOS", "ARTICULO", "Eliminando Depositos"),
        paso("STOCKS", "ARTICULO", "Eliminando Stocks"),
        paso("COMPOSIC", "PRODUCTO", "Eliminando Composición"),
        paso("COMPOSIC", "MATPRIMA", "Eliminando Materia Prima de Composición"),
        paso("COMPOSIC", "SUSTITUTO", "Eliminando Sustituto de Composición"),
        paso("ITITEMS", "ARTICULO", "Eliminando Items"),
        paso("ITSERIE", "ARTICULO", "Eliminando Historial Serie"),
        paso("DESPACHO", "ARTICULO", "Eliminando Despachos"),
        paso("INVENTARIO", "ARTICULO", "Eliminando Toma de Inventario"),
        paso("OCITEMS", "ARTICULO", "Eliminando Ordenes de Compra"),
        paso("OIITEMS", "ARTICULO", "Eliminando Ordenes de Importación"),
        paso("NROSERIE", "ARTICULO", "Eliminando Numeros de Serie"),
        paso("ORDPROD", "ARTICULO", "Eliminando Ordenes de Producción"),
        paso("PDITEMS", "ARTICULO", "Eliminando Pedidos"),
        paso("RCAITEMS", "ARTICULO", "Eliminando Relación Comprador/Artículo"),
        paso("REQITEMS", "ARTICULO", "Eliminando Requerimientos"),
        paso("RPAITEMS", "ARTICULO", "Eliminando Relación Proveedor/Artículo"),
        paso("CODIGOSBARRAS", "ARTICULO", "Eliminando Código de Barras"),
        paso("PLANNECESIDADES", "ARTICULO", "Eliminando Plan de Necesidades"),
        {borra + QStringLiteral("PLANDESPIECE WHERE ARTICULO = ") + c + QStringLiteral(" OR PRODUCTO = ") + c,
         QStringLiteral("Eliminando Plan Despiece")},
        paso("PLANMATERIALES", "ARTICULO", "Eliminando Planificación de Materiales"),
        paso("ARTICULO", "NUMERO", "Eliminando Artículo"),
    };
    const QString nmod = ConexionActiva() ? ConexionActiva()->NMOD() : QString();
    if (nmod == QLatin1String("KWOR")) {
        pasos.push_back(paso("CONDFACTI", "ARTICULO", "Eliminando Cond.Facturacion"));
        pasos.push_back(paso("CONDFACTI", "ARTABONO", "Eliminando Cond.Facturacion"));
        pasos.push_back(paso("LOGPREFACT", "ARTICULO", "Eliminando Prefactura"));
        pasos.push_back(paso("MANIFI", "ARTICULO", "Eliminando Manifiesto"));
        pasos.push_back(paso("MANIFNACI", "ARTICULO", "Eliminando Manifiesto Nac."));
        pasos.push_back(paso("RESIDUO", "ARTICULO", "Eliminando Residuo"));
        pasos.push_back(paso("SERVRECI", "PRODUCTO", "Eliminando Servicios Recurrentes"));
    } else if (nmod == QLatin1String("JEFU")) {
        pasos.push_back(paso("RARTPROV", "ARTICULO", "Eliminando Nros Proveedor"));
    } else if (nmod == QLatin1String("JOLT")) {
        pasos.push_back({borra + QStringLiteral("SUSTITUTOS WHERE ARTICULO = ") + c + QStringLiteral(" OR SUSTITUTO = ") + c,
                         QStringLiteral("Eliminando Sustitutos")});
    }
    return EjecutarEnOrden(pasos);
}

// Pairs each query with the message that explains the refusal. Price lists, deposits and stocks
// are not queried, so they do not block a deletion and Eliminar simply takes them along.
bool ClsArticulo::VerificarEliminacion(const QString& IDNumero, bool MensajeEliminacion)
{
    const QStringList k = ResolverClaves({IDNumero});
    const QString c = Comillas(k[0]);
    const QString a = QStringLiteral("Artículo ") + k[0];
    const QString no = QStringLiteral(". No puede ser Eliminado.");
    // Orders and delivery notes share PDITEMS, so TIPO tells them apart and each gets its own
    // message.
    const auto pd = [&](const char* tipo) {
        return QStringLiteral("SELECT ARTICULO FROM PDITEMS WHERE ARTICULO = ") + c + QStringLiteral(" AND TIPO = ") +
               Comillas(QLatin1String(tipo));
    };
    return VerificarEnOrden(
        {
            {QStringLiteral("SELECT ARTICULO FROM ITITEMS WHERE ARTICULO = ") + c,
             QStringLiteral("Articulo ") + k[0] + QStringLiteral(" Con Movimientos de Stock") + no},
            {QStringLiteral("SELECT ARTICULO FROM OCITEMS WHERE ARTICULO = ") + c, a + QStringLiteral(" Con Ordenes de Compra") + no},
            {pd("P"), a + QStringLiteral(" Con Pedidos") + no},
            {pd("R"), a + QStringLiteral(" Con Remitos") + no},
            {QStringLiteral("SELECT ARTICULO FROM DESPACHO WHERE ARTICULO = ") + c, a + QStringLiteral(" Con Despachos") + no},
            {QStringLiteral("SELECT ARTICULO FROM NROSERIE WHERE ARTICULO = ") + c,
             a + QStringLiteral(" Con Numero de Serie") + no},
            {QStringLiteral("SELECT ARTICULO FROM OIITEMS WHERE ARTICULO = ") + c,
             a + QStringLiteral(" Con Ordenes de Importación") + no},
            {QStringLiteral("SELECT PRODUCTO FROM COMPOSIC WHERE PRODUCTO = ") + c,
             a + QStringLiteral(" Con Composición o Formula") + no},
            {QStringLiteral("SELECT MATPRIMA FROM COMPOSIC WHERE MATPRIMA = ") + c + QStringLiteral(" OR SUSTITUTO = ") + c,
             a + QStringLiteral(" incluido en Composición o Formula") + no},
            {QStringLiteral("SELECT ARTICULO FROM REQITEMS WHERE ARTICULO = ") + c,
             a + QStringLiteral(" Con Requerimientos") + no},
        },
        MensajeEliminacion);
}

// Stamps user and time straight on the table row. The USRMOD and FECMOD values held by this object
// are not set here, so they may lag behind the table until the next read.
bool ClsArticulo::ActualizarFechaUltModificacion(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    return EjecutarEscritura(QStringLiteral("UPDATE ARTICULO SET USRMOD=") + Comillas(Usuario()) +
                                 QStringLiteral(",FECMOD=") + FechaHoraNow() + QStringLiteral(" WHERE NUMERO = ") +
                                 Comillas(k[0]),
                             QStringLiteral("Actualizando Articulo"));
}

double ClsArticulo::STKMINIMODEPOSITO(const QString& Deposito)
{
    return StockDeposito(Deposito, "STKMINIMO", QStringLiteral("Leyendo Stock Minimo"));
}

double ClsArticulo::STKMAXIMODEPOSITO(const QString& Deposito)
{
    return StockDeposito(Deposito, "STKMAXIMO", QStringLiteral("Leyendo Stock Maximo"));
}

// Adds up a stock limit over the deposits named. Deposito packs codes two characters wide: "0102
// 3" asks for 01, 02 and 3. The column name goes into the statement unquoted, so it must be one of
// the two literals passed above.
double ClsArticulo::StockDeposito(const QString& Deposito, const char* columna, const QString& titulo)
{
    // Without a deposit the article's own general limit is returned and no query is made.
    if (Vb::Trim(Deposito).isEmpty()) return QLatin1String(columna) == QLatin1String("STKMINIMO") ? STKMINIMO() : STKMAXIMO();
    QString condicion;
    // Up to two characters are a single code and need no list.
    if (Deposito.size() < 3) {
        condicion = QStringLiteral("DEPOSITO = ") + Comillas(Vb::Trim(Deposito));
    } else {
        for (int i = 0; i < Deposito.size(); i += 2) {
            const QString pieza = Vb::Trim(Deposito.mid(i, 2));
            if (pieza.isEmpty()) continue;
            condicion += (condicion.isEmpty() ? QStringLiteral("DEPOSITO IN (") : QStringLiteral(",")) + Comillas(pieza);
        }
        // only blank pieces: no deposit is named, and none matches
        if (condicion.isEmpty()) return 0;
        condicion += QLatin1Char(')');
    }
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT SUM(") + QLatin1String(columna) +
                                      QStringLiteral(") AS TOT FROM DEPOSITOS WHERE ARTICULO = ") + Comillas(Numero()) +
                                      QStringLiteral(" AND ") + condicion,
                                  rs, titulo);
    // A SUM over no rows still returns one row, holding null. That case and a failed read both
    // leave 0, so the caller cannot tell a missing deposit from a limit of zero.
    double total = 0;
    if (hay && !rs.IsNull(QStringLiteral("TOT"))) total = rs.Numero(QStringLiteral("TOT"));
    CerrarLectura(rs);
    return total;
}

// ---------------------------------------------------------------- look-ups

bool ClsArticulo::PrimerNumero(const QString& sentencia, const QString& titulo, const char* columna, QString& numero)
{
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, titulo);
    if (hay) numero = Vb::Trim(rs.Texto(QLatin1String(columna)));
    CerrarLectura(rs);
    return hay;
}

void ClsArticulo::GS1Descomponer(const QString& CodigoGS1, RutinasGenerales::TablaGS1& Descompuesto) const
{
    RutinasGenerales::IdentificadoresGS1(CodigoGS1, Descompuesto);
}

QString ClsArticulo::GS1ValorDato(const QString& CodigoGS1, const QString& Dato) const
{
    return RutinasGenerales::ValorIdentificadorGS1(CodigoGS1, Dato, HoyGS1);
}

// Tries the sources from the most specific to the most general and stops at the first match,
// returning what Leer says even if that article cannot be loaded. The code is not tried as an
// article number; Buscar2 does that.
bool ClsArticulo::Buscar(const QString& IDNumero, const QString& TIPO, const QString& ClienteProveedor)
{
    const QString codigo = Comillas(IDNumero);
    QString numero;
    // The code used by a given customer or supplier is looked up just when both the type and the
    // party are known. It comes first so that their own numbering wins over a barcode with the
    // same text.
    if (!TIPO.isEmpty() && !ClienteProveedor.isEmpty() &&
        PrimerNumero(QStringLiteral("SELECT ARTICULO FROM DESCRIPCIONES WHERE TIPO = ") + Comillas(TIPO) +
                         QStringLiteral(" AND CLIPROV = ") + Comillas(ClienteProveedor) +
                         QStringLiteral(" AND NUMERO = ") + codigo,
                     kLeyendo, "ARTICULO", numero)) {
        // The origin is noted after the read, here and in the routes below, so that it describes
        // the record just loaded.
        const bool ok = Leer(numero);
        PoneTexto(cORIGENLECTURA, QStringLiteral("DE"));
        return ok;
    }
    // This table is searched with the code in capitals, unlike the other look-ups, which use it as
    // typed.
    if (ConexionActiva() && ConexionActiva()->NMOD() == QLatin1String("JEFU") &&
        PrimerNumero(QStringLiteral("SELECT ARTICULO FROM RARTPROV WHERE PROVART = ") + Comillas(IDNumero.toUpper()),
                     kLeyendo, "ARTICULO", numero))
        return Leer(numero);
    {
        Recordset rs;
        const bool hay = AbrirLectura(QStringLiteral("SELECT * FROM CODIGOSBARRAS WHERE CODBARRAS = ") + codigo, rs,
                                      kLeyendo);
        if (hay) {
            // The row is copied to local variables first, because the reader is closed before Leer
            // opens its own query.
            const auto t = [&](const char* c) { return Vb::Trim(rs.Texto(QLatin1String(c))); };
            numero = t("ARTICULO");
            const QString desp = t("DESPACHO"), part = t("PARTIDA"), talle = t("TALLE"), pres = t("PRESENTACION");
            // a barcode without a quantity stands for one unit
            const double cant = rs.IsNull(QStringLiteral("CANTIDAD")) ? 1.0 : rs.Numero(QStringLiteral("CANTIDAD"));
            CerrarLectura(rs);
            const bool ok = Leer(numero);
            PoneTexto(cORIGENLECTURA, QStringLiteral("BE"));
            barrasDesp_ = desp;
            barrasPart_ = part;
            barrasTalle_ = talle;
            barrasPres_ = pres;
            barrasCant_ = cant;
            // A barcode tied to a presentation replaces the article's usual sales and purchase
            // ones in memory. This must follow Leer, which would otherwise load the stored values
            // over them.
            if (!pres.isEmpty()) {
                PRESVENTA(pres);
                PRESCOMPRA(pres);
            }
            return ok;
        }
        CerrarLectura(rs);
    }
    // A GS1 code carries several data items; identifier 01 is the product number, and that part
    // alone is compared with the article's barcode.
    const QString gtin = GS1ValorDato(IDNumero, QStringLiteral("01"));
    if (!gtin.isEmpty() && PrimerNumero(QStringLiteral("SELECT NUMERO FROM ARTICULO WHERE CODBARRAS = ") + Comillas(gtin),
                                        kLeyendo, "NUMERO", numero)) {
        const bool ok = Leer(numero);
        PoneTexto(cORIGENLECTURA, QStringLiteral("BG"));
        if (Partida() == QLatin1String("S")) {
            // Identifier 10 is the lot. Its last 16 characters are kept, so a lot of 20 loses its
            // first four.
            const QString lote = GS1ValorDato(IDNumero, QStringLiteral("10")).right(16);
            barrasPart_ = lote;
            // The expiry date, identifier 17, is taken just for codes with a lot and no serial
            // number, identifier 21.
            if (!lote.isEmpty() && GS1ValorDato(IDNumero, QStringLiteral("21")).isEmpty()) {
                const QString v = GS1ValorDato(IDNumero, QStringLiteral("17"));
                // The value is cut as day, month and year with one separator between them:
                // 31/12/2025 gives 31, 12 and 2025. A missing date gives zeros, which is not a
                // valid date, and barrasFvto_ stays as it was.
                const QDate f(v.right(4).toInt(), v.mid(3, 2).toInt(), v.left(2).toInt());
                if (f.isValid()) barrasFvto_ = Vb::FechaOle(f);
            }
            if (!lote.isEmpty() && Despacho() == QLatin1String("N")) barrasDesp_ = QString(16, QLatin1Char('0'));
        }
        return ok;
    }
    static const struct {
        const char* columna;
        const char* origen;
    } pasos[] = {{"CODBARRAS", "BA"}, {"EQUIVALENC", "EQ"}, {"CODOTRSIS", "OS"}};
    // The order of the table is the precedence: a code that is the barcode of one article and the
    // equivalence of another finds the first.
    for (const auto& p : pasos) {
        if (PrimerNumero(QStringLiteral("SELECT NUMERO FROM ARTICULO WHERE ") + QLatin1String(p.columna) +
                             QStringLiteral(" = ") + codigo,
                         kLeyendo, "NUMERO", numero)) {
            const bool ok = Leer(numero);
            PoneTexto(cORIGENLECTURA, QLatin1String(p.origen));
            return ok;
        }
    }
    return false;
}

// Shorter search over the article table alone, without customer codes, the barcode table or GS1.
// When no column matches, the trimmed code is read as the article number itself.
bool ClsArticulo::Buscar2(const QString& IDNumero)
{
    const QString titulo = QStringLiteral("Buscando Artículo");
    static const struct {
        const char* columna;
        const char* origen;
    } pasos[] = {{"CODBARRAS", "BA"}, {"EQUIVALENC", "EQ"}, {"CODOTRSIS", "OS"}};
    QString numero;
    for (const auto& p : pasos) {
        if (PrimerNumero(QStringLiteral("SELECT NUMERO FROM ARTICULO WHERE ") + QLatin1String(p.columna) +
                             QStringLiteral(" = ") + Comillas(IDNumero),
                         titulo, "NUMERO", numero)) {
            const bool ok = Leer(numero);
            PoneTexto(cORIGENLECTURA, QLatin1String(p.origen));
            return ok;
        }
    }
    return Leer(Vb::Trim(IDNumero));
}

// Loads the record in one query by its code in the other system, without finding the number first.
// The origin is noted just on success, whereas the searches above set it after a match even if the
// read fails.
bool ClsArticulo::LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente)
{
    const bool ok = LeerSentencia(QStringLiteral("SELECT * FROM ARTICULO WHERE CODOTRSIS = ") + Comillas(IDNumero),
                                  kLeyendo, MensajeInexistente, TextoInexistente({IDNumero}));
    if (ok) PoneTexto(cORIGENLECTURA, QStringLiteral("OS"));
    return ok;
}
