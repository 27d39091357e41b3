/*
 * Reads, saves, deletes and looks up customers in CLIENTES, and reports changes to the external
 * system where one is fed. After a customer row is read, DespuesDeLeerFila completes it with the
 * default delivery address, held in the extra columns from cColumnasTabla on, which are never
 * saved with the customer. The searches by other codes first find a number and then go through
 * Leer, so they end with the same complete record. Full saves build their statement in
 * SentenciaUpdate, while the narrow updates write a few columns directly from the fields of this
 * object.
 */
#include "records/customers/ClsClientes.h"
#include "records/suppliers/InterfazTerceros.h"

#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace Registros;

namespace {

// Order of the columns in the UPDATE. SentenciaUpdate walks the same list to find where CUIT ends,
// so the order matters there. USRMOD and FECMOD are left out because that method adds them itself;
// listing them would assign them twice.
const char* const kOrdenActualizacion[] = {
    "RAZONSOC", "DIRECCION", "LOCALIDAD", "CODPOSTAL", "PROVINCIA", "PAIS", "GLN", "IMPUESTO", "CUIT", "IGRBRT",
    "TELEFONOS", "DESCUENTO", "DESCUENTOESP", "CODFACT", "TIPOFACTURACION", "CONDVTA", "CONDVTAFIJA", "FECULTVTA",
    "IMPUTACML", "IMPUTACME", "AGRUPA", "ESTADOCI", "DOMENTREGA", "CONTACTO", "COBRANZAS", "FECCREDITO", "IMPCREDITO",
    "AUTORIZARFACTURA", "AUTORIZARIMPAGAS", "AUTORIZARDESCUENTOS", "VENDEDOR", "FECINHAB", "LISTAPREC", "LISTAFIJA",
    "MONEMISION", "COPIASFACT", "COPIASREM", "CCOSTOSML", "CCOSTOSME", "COBRADOR", "COBASIGNADO", "LUGARCOB",
    "LLAMADOS", "IVALIBERAD", "GENERAEST", "FACTURABLE", "CODIGOCUIT", "CALCPIBPR", "NUMCTACTE", "AUXILIAR1",
    "AUXILIAR2", "AUXILIAR3", "AUXILIAR4", "EMAIL", "WEB", "CUENTA", "EXTERIOR", "AGENTERET", "DIFCAMBIO", "PERCEPIVA",
    "FECVTOIVA", "FECPROXLLAM", "FECCOBRANZA", "ANEGOCIOML", "ANEGOCIOME", "IMPUTACRML", "IMPUTACRME", "CCOSTOSRML",
    "CCOSTOSRME", "ANEGOCIORML", "ANEGOCIORME", "CONFENT", "CODOTRSIS", "CATEGORIA", "CLAVEPERSONAL", "CODPAIS",
    "TIPOEXPORTACION", "IDIOMACOMP", "MONEDAEXPORTACION", "INCOTERMS", "IDTRIBUTARIA1", "IDTRIBUTARIA2", "FECVALCON",
    "BONIFADTO", "VINCULADO", "COBASIGNO", "FECCOBALTA", "VIAEXPORTACION", "FANTASIA", "PERSONA"};

// Order for listing differences. Unlike the update order it includes NUMERO and the creation and
// modification stamps, and it leaves out FECCOBALTA. A new column has to be considered for both
// lists.
const char* const kOrdenDiferencias[] = {
    "NUMERO", "RAZONSOC", "FANTASIA", "DIRECCION", "LOCALIDAD", "CODPOSTAL", "PROVINCIA", "PAIS", "GLN", "IMPUESTO",
    "CUIT", "IGRBRT", "TELEFONOS", "DESCUENTO", "DESCUENTOESP", "CODFACT", "TIPOFACTURACION", "CONDVTA",
    "CONDVTAFIJA", "FECULTVTA", "IMPUTACML", "IMPUTACME", "AGRUPA", "ESTADOCI", "DOMENTREGA", "CONTACTO", "COBRANZAS",
    "FECCREDITO", "IMPCREDITO", "AUTORIZARFACTURA", "AUTORIZARIMPAGAS", "AUTORIZARDESCUENTOS", "VENDEDOR", "FECINHAB",
    "LISTAPREC", "LISTAFIJA", "MONEMISION", "COPIASFACT", "COPIASREM", "CCOSTOSML", "CCOSTOSME", "COBRADOR",
    "COBASIGNADO", "LUGARCOB", "LLAMADOS", "IVALIBERAD", "GENERAEST", "FACTURABLE", "CODIGOCUIT", "CALCPIBPR",
    "NUMCTACTE", "AUXILIAR1", "AUXILIAR2", "AUXILIAR3", "AUXILIAR4", "EMAIL", "WEB", "FECALTA", "USUARIO", "FECMOD",
    "USRMOD", "CUENTA", "EXTERIOR", "AGENTERET", "DIFCAMBIO", "PERCEPIVA", "FECVTOIVA", "FECPROXLLAM", "FECCOBRANZA",
    "ANEGOCIOML", "ANEGOCIOME", "IMPUTACRML", "IMPUTACRME", "CCOSTOSRML", "CCOSTOSRME", "ANEGOCIORML", "ANEGOCIORME",
    "CONFENT", "CODOTRSIS", "CATEGORIA", "CLAVEPERSONAL", "CODPAIS", "TIPOEXPORTACION", "VIAEXPORTACION", "IDIOMACOMP",
    "MONEDAEXPORTACION", "INCOTERMS", "IDTRIBUTARIA1", "IDTRIBUTARIA2", "FECVALCON", "BONIFADTO", "VINCULADO",
    "COBASIGNO", "PERSONA"};

// Turns column names into indices. The array size is deduced, so a list can grow without a count
// to maintain.
template <size_t N>
std::vector<int> Indices(const Definicion& d, const char* const (&nombres)[N])
{
    std::vector<int> v;
    for (const char* n : nombres) {
        const int i = d.Indice(QLatin1String(n));
        // A misspelt name ends the program when the definition is first built, and so cannot
        // silently drop a column from saves or comparisons.
        if (i < 0) qFatal("CLIENTES: columna %s desconocida", n);
        v.push_back(i);
    }
    return v;
}

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("CLIENTES"), QStringLiteral("Cliente"), RIVI_DEFCOLUMNAS(CLSCLIENTES_COLUMNAS));
    d.clave = {ClsClientes::cNUMERO};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    // This column carries a time as well as a date: ActualizarCobradorAsignado fills it with the
    // current date and time.
    d.Columna(ClsClientes::cFECCOBALTA).banderas |= ConHora;
    d.Columna(ClsClientes::cCONFENT).etiqueta = "CONFIRMA ENTREGA";
    d.Columna(ClsClientes::cEXTERIOR).etiqueta = " EXTERIOR";
    // the delivery address: loaded by its own read, never saved or compared
    for (int i = ClsClientes::cColumnasTabla; i < ClsClientes::cCantidad; ++i)
        d.Columna(i).banderas |= SinInsertar | SinComparar | SinDiferencias | SinLeer;
    d.ordenActualizacion = Indices(d, kOrdenActualizacion);
    d.ordenDiferencias = Indices(d, kOrdenDiferencias);
    return d.Preparar();
}

const QString kTituloLeer = QStringLiteral("Leyendo Cliente");
const QString kTituloActualizar = QStringLiteral("Actualizando Cliente");

} // namespace


const Definicion& ClsClientes::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsClientes::ClsClientes() : RegistroEntidad(Definicion()) {}

QString ClsClientes::TextoInexistente(const QStringList& claves) const
{
    return QStringLiteral("Cliente ") + claves.value(0) + QStringLiteral(" Inexistente.");
}

QString ClsClientes::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Cliente ") + claves.value(0) + QStringLiteral(" Existente.");
}

void ClsClientes::InicializaDomicilioEntrega()
{
    // Clears just the columns behind those of the table, so the customer's own data stays as it
    // is.
    for (int i = cColumnasTabla; i < cCantidad; ++i) PoneTexto(i, QString());
    // After the loop, which leaves texts empty: without an address both flags read "N" and not
    // blank.
    HABIENT(QStringLiteral("N"));
    PREDENT(QStringLiteral("N"));
}

bool ClsClientes::Leer(const QString& IDNumero, bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDNumero}, MensajeInexistente, poClausula);
}

bool ClsClientes::Existe(const QString& IDNumero, bool MensajeExistente)
{
    return ExisteClave({IDNumero}, MensajeExistente);
}

void ClsClientes::DespuesDeLeerFila()
{
    // A customer without an account number uses its own: customer 123 reads as account 123.
    // AntesDeInsertar applies the same rule, so new rows are stored with it.
    if (NUMCTACTE().isEmpty()) NUMCTACTE(Numero());
    // An empty line asks for the default address. The result is ignored because a customer without
    // one is still read correctly.
    LeerDomicilioEntrega(QString());
}

// Works on the customer in Numero(), which must be set first. A given line is read whatever its
// flags; without one, the enabled default address is taken, the one with the lowest line if there
// are several. False means no address was read, and the fields then hold their initial values.
bool ClsClientes::LeerDomicilioEntrega(const QString& IDRenglon)
{
    // Must come before the read: otherwise a customer without an address would keep that of the
    // customer read before.
    InicializaDomicilioEntrega();
    QString s = QStringLiteral("SELECT * FROM CLTESENTREGA WHERE CLIENTE = ") + Comillas(Numero());
    if (!Vb::Trim(IDRenglon).isEmpty())
        s += QStringLiteral(" AND RENGLON = ") + Comillas(IDRenglon);
    else
        s += QStringLiteral(" AND PREDETERMINADO = ") + Comillas(QStringLiteral("S")) +
             QStringLiteral(" AND HABILITADO = ") + Comillas(QStringLiteral("S")) + QStringLiteral(" ORDER BY RENGLON");
    Recordset rs;
    const bool hay = AbrirLectura(s, rs, QStringLiteral("Leyendo Domicilio de Entrega"));
    if (hay) {
        // Pairs the fields of this record with the columns of CLTESENTREGA, whose names mostly
        // differ. A column added to the address needs an entry here to reach the customer.
        static const std::pair<int, const char*> campos[] = {
            {cRENENT, "RENGLON"},     {cTIPOENT, "TIPO"},         {cDIREENT, "DIRECCION"},
            {cLOCENT, "LOCALIDAD"},   {cCPOENT, "CODPOSTAL"},     {cPROENT, "PROVINCIA"},
            {cPAISENT, "PAIS"},       {cDISTANCIA, "DISTANCIA"},  {cTRANSPORTE, "TRANSPORTE"},
            {cTELENT, "TELEFONOS"},   {cCONENT, "CONTACTO"},      {cCOMENT, "COMENTARIO"},
            {cHABIENT, "HABILITADO"}, {cPREDENT, "PREDETERMINADO"}, {cGLNENT, "GLN"}};
        for (const auto& [col, campo] : campos) PoneTexto(col, Vb::Trim(rs.Texto(QLatin1String(campo))));
    }
    CerrarLectura(rs);
    return hay;
}

int ClsClientes::LeerDomicilioEntregaCantidad(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM CLTESENTREGA WHERE CLIENTE = ") +
                                      Comillas(k[0]) + QStringLiteral(" AND HABILITADO = ") +
                                      Comillas(QStringLiteral("S")),
                                  rs, QStringLiteral("Leyendo Cantidad de Domicilios de Entrega Habilitados"));
    // The count is fetched as a floating-point number, hence the rounding. Without a result it is
    // 0, the same as for a customer with no enabled address.
    const int n = hay ? int(qRound(rs.Numero(QStringLiteral("CANTIDAD")))) : 0;
    CerrarLectura(rs);
    return n;
}

void ClsClientes::AntesDeInsertar()
{
    if (NUMCTACTE().isEmpty()) NUMCTACTE(Numero());
}

// Builds the UPDATE from the changed columns. ListaActualizacion puts a comma before each
// assignment, and both the offset below and the final mid(1) depend on that form.
QString ClsClientes::SentenciaUpdate()
{
    QString lista = ListaActualizacion();
    // Nothing changed means no statement, so the modification stamps do not move either.
    if (lista.isEmpty()) return {};
    if (Cambio(cCUIT)) {
        // FACELEC follows the new tax number at once: the text before it is
        // what the columns compared before CUIT added
        int largo = 0;
        // Adds up the text of the changed columns before CUIT. If RAZONSOC becomes 'AB' and CUIT
        // 'X', then ",RAZONSOC='AB'" counts 1 + 8 + 1 + 4 = 14.
        for (int i : Def().ordenActualizacion) {
            if (i == cCUIT) break;
            // Comma, name, equals sign and literal: this sum must match what ListaActualizacion
            // writes, or the insertion would land inside another value.
            if (Cambio(i))
                largo += 1 + int(qstrlen(Def().columnas[size_t(i)].nombre)) + 1 + Literal(i).size();
        }
        // Steps over the CUIT assignment itself. In the example 14 + 6 + 3 = 23, and the list
        // becomes ",RAZONSOC='AB',CUIT='X',FACELEC='N'", followed by any later columns.
        largo += QStringLiteral(",CUIT=").size() + Literal(cCUIT).size();
        lista.insert(largo, QStringLiteral(",FACELEC=") + Comillas(QStringLiteral("N")));
    }
    lista += QStringLiteral(",USRMOD=") + Comillas(Usuario()) + QStringLiteral(",FECMOD=") + FechaHoraNow();
    // mid(1) drops the leading comma, which would be a syntax error after SET.
    return QStringLiteral("UPDATE CLIENTES SET ") + lista.mid(1) + QStringLiteral(" WHERE NUMERO = ") +
           Comillas(Numero());
}

bool ClsClientes::DespuesDeGrabar(const QString& Opcion, bool corrioSentencia)
{
    if (corrioSentencia && AlimentaSistemaExterno()) return KandrixGrabar(Opcion);
    return true;
}

// Deletes the customer together with its rows in the dependent tables. It does not ask
// VerificarEliminacion: a caller that wants movements, orders or delivery notes to prevent the
// deletion must call that first.
bool ClsClientes::Eliminar(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    // Every statement below filters by this number, so an incomplete key has to stop here.
    if (!ClaveCompleta(k, QStringLiteral("Eliminando Cliente"))) return false;
    const QString c = Comillas(k[0]);
    const QString b = BorraDe();
    // DESCRIPCIONES is also filtered by TIPO, so rows of another type with the same number in
    // CLIPROV are kept.
    std::vector<std::pair<QString, QString>> pasos = {
        {b + QStringLiteral(" EMAILSCLTE WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Emails Cliente")},
        {b + QStringLiteral(" DESCRIPCIONES WHERE TIPO = ") + Comillas(QStringLiteral("C")) +
             QStringLiteral(" AND CLIPROV = ") + c,
         QStringLiteral("Eliminando Descripciones")},
    };
    // the prices of customer "0" are the lists' general prices: they belong
    // to the lists, not to a customer of that number
    if (Vb::Trim(k[0]) != QLatin1String("0")) {
        pasos.push_back({b + QStringLiteral(" LISTAS WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Listas")});
        pasos.push_back(
            {b + QStringLiteral(" LISTASCANTIDAD WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Listas")});
    }
    // The row in CLIENTES comes last, after everything that refers to it, and SERVICIOIT comes
    // before SERVICIO. A new dependent table belongs before the last entry.
    pasos.insert(pasos.end(), {
        {b + QStringLiteral(" CLTESENTREGA WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Domicilios de Entrega")},
        {b + QStringLiteral(" CLTESPERCEP WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Percepciones")},
        {b + QStringLiteral(" COBRANZAS WHERE CLIENTE = ") + c, QStringLiteral("Eliminando CRM de Gestión")},
        {b + QStringLiteral(" SERVICIOIT WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Servicio/Abono Items")},
        {b + QStringLiteral(" SERVICIO WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Servicio/Abono")},
        {b + QStringLiteral(" RECLAMOS WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Reclamos")},
        {b + QStringLiteral(" CLTEVEND WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Relacion Vendedor")},
        {b + QStringLiteral(" CONTRATOS WHERE CLIENTE = ") + c, QStringLiteral("Eliminando Contratos")},
        {b + QStringLiteral(" CLIENTES WHERE NUMERO = ") + c, QStringLiteral("Eliminando Cliente")},
    });
    if (!EjecutarEnOrden(pasos)) return false;
    // Reached only when the statements succeeded, so the external system does not hear of a
    // deletion that failed. Its result is then the result of the whole call.
    if (AlimentaSistemaExterno()) return KandrixEliminar(k[0]);
    return true;
}

// Each pair holds a query whose rows forbid the deletion and the message for that case: account
// movements first, then orders and delivery notes, which share PDCABEZA and differ by TIPO.
bool ClsClientes::VerificarEliminacion(const QString& IDNumero, bool MensajeEliminacion)
{
    const QStringList k = ResolverClaves({IDNumero});
    const QString c = Comillas(k[0]);
    const QString nombre = QStringLiteral("Cliente ") + k[0];
    const QString pd = QStringLiteral("SELECT CLIENTE FROM PDCABEZA WHERE TIPO = ");
    return VerificarEnOrden(
        {
            {QStringLiteral("SELECT CLIENTE FROM CTACLI WHERE CLIENTE = ") + c,
             nombre + QStringLiteral(" Con Movimientos en Cuenta Corriente. No puede ser Eliminado.")},
            {pd + Comillas(QStringLiteral("P")) + QStringLiteral(" AND CLIENTE = ") + c,
             nombre + QStringLiteral(" Con Pedidos. No puede ser Eliminado.")},
            {pd + Comillas(QStringLiteral("R")) + QStringLiteral(" AND CLIENTE = ") + c,
             nombre + QStringLiteral(" Con Remitos. No puede ser Eliminado.")},
        },
        MensajeEliminacion);
}

// ---------------------------------------------------------------- look-ups

bool ClsClientes::BuscarPor(const QStringList& sentencias)
{
    // Tries the statements in order, and the first that returns a row decides, using that row
    // only. If the read of that customer then fails, the remaining statements are not tried.
    for (const QString& s : sentencias) {
        Recordset rs;
        const bool hay = AbrirLectura(s, rs, kTituloLeer);
        const QString numero = hay ? Vb::Trim(rs.Texto(QStringLiteral("NUMERO"))) : QString();
        // Closed before Leer, which opens reads of its own.
        CerrarLectura(rs);
        if (hay) return Leer(numero, false, QString());
    }
    return false;
}

bool ClsClientes::Buscar(const QString& IDNumero)
{
    QStringList s;
    // The order is a priority: a value that is the IGRBRT of one customer and the CUIT of another
    // finds the first. Within one column the most recently created customer wins.
    for (const char* columna : {"IGRBRT", "CUIT", "CODOTRSIS"})
        s << QStringLiteral("SELECT NUMERO FROM CLIENTES WHERE ") + QLatin1String(columna) + QStringLiteral(" = ") +
                 Comillas(IDNumero) + QStringLiteral(" ORDER BY FECALTA DESC");
    return BuscarPor(s);
}

bool ClsClientes::Buscar2(const QString& IDNumero)
{
    // The code of the other system goes before the own number. If customer 7 has CODOTRSIS 50,
    // searching for 50 finds customer 7, even if there is a customer 50. NUMERO is the key, so
    // that query needs no order.
    return BuscarPor({QStringLiteral("SELECT NUMERO FROM CLIENTES WHERE CODOTRSIS = ") + Comillas(IDNumero) +
                          QStringLiteral(" ORDER BY FECALTA DESC"),
                      QStringLiteral("SELECT NUMERO FROM CLIENTES WHERE NUMERO = ") + Comillas(IDNumero)});
}

bool ClsClientes::ExisteOtro(const QString& condicion, const QString& IDNumero, const QString& titulo)
{
    // a customer not saved yet has no number of its own to leave out: every
    // holder counts then (comparing with an empty number found nobody)
    QString s = QStringLiteral("SELECT NUMERO,RAZONSOC FROM CLIENTES WHERE ") + condicion;
    // Appended with AND, so a condition that contains OR must arrive in parentheses.
    if (!Vb::Trim(IDNumero).isEmpty()) s += QStringLiteral(" AND NUMERO<>") + Comillas(IDNumero);
    s += QStringLiteral(" ORDER BY NUMERO");
    Recordset rs;
    const bool hay = AbrirLectura(s, rs, titulo);
    if (hay) {
        // A match overwrites this object: afterwards it holds just the number and name of the
        // other customer. Call it on a separate object when the current one still has data to
        // save. Without a match the fields stay untouched.
        InicializaCampos();
        Numero(Vb::Trim(rs.Texto(QStringLiteral("NUMERO"))));
        RAZONSOC(Vb::Trim(rs.Texto(QStringLiteral("RAZONSOC"))));
    }
    CerrarLectura(rs);
    return hay;
}

bool ClsClientes::ExisteMismaCUIT(const QString& IDNumero, const QString& IDCUIT, const QString& IDCUITSinGuiones)
{
    // Looks for the number with and without hyphens, since either form may be stored. The
    // parentheses are needed because AND binds tighter than OR: without them, NUMERO<> would apply
    // to the second form only and a customer could find itself.
    return ExisteOtro(QStringLiteral("(CUIT=") + Comillas(IDCUIT) + QStringLiteral(" OR CUIT=") +
                          Comillas(IDCUITSinGuiones) + QStringLiteral(")"),
                      IDNumero, QStringLiteral("Existe Cliente con misma CUIT"));
}

bool ClsClientes::ExisteMismoCodigoOtroSistema(const QString& IDNumero, const QString& IDCodigoOtroSistema)
{
    return ExisteOtro(QStringLiteral("CODOTRSIS=") + Comillas(IDCodigoOtroSistema), IDNumero,
                      QStringLiteral("Existe Cliente con mismo Código Otro Sistema"));
}

bool ClsClientes::LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente)
{
    // Reads the whole row in one step, without finding the number first as Buscar2 does, and never
    // falls back to NUMERO. The message for a missing customer shows the code that was searched
    // for.
    return LeerSentencia(QStringLiteral("SELECT * FROM CLIENTES WHERE CODOTRSIS = ") + Comillas(IDNumero), kTituloLeer,
                         MensajeInexistente, TextoInexistente({IDNumero}));
}

// Gives the e-mail types to try, in order of preference. For an empty country or "P" the voucher
// type decides: "NC" gives CE and then FE, "FR" gives FE alone. For another country, or a voucher
// type not listed, the result is just IDTipo.
QStringList ClsClientes::TiposEmailConsulta(const QString& IDTipo, const QString& IDTipoComprobante,
                                            const QString& pais)
{
    const QString p = Vb::Trim(pais);
    // For other countries the type is left empty, which matches none of the lists below and so
    // leads to the last return.
    const QString tipo = (p.isEmpty() || p == QLatin1String("P")) ? Vb::Trim(IDTipoComprobante) : QString();
    const auto es = [&](std::initializer_list<const char*> l) {
        for (const char* t : l)
            if (tipo == QLatin1String(t)) return true;
        return false;
    };
    if (es({"FC", "FO", "FR"})) return {QStringLiteral("FE")};
    if (es({"NC", "CJ"})) return {QStringLiteral("CE"), QStringLiteral("FE")};
    if (es({"ND", "DJ"})) return {QStringLiteral("DE"), QStringLiteral("FE")};
    if (es({"RE", "RP"})) return {QStringLiteral("RE"), QStringLiteral("FE")};
    return {IDTipo};
}

// Needs Numero() to be set. Tries the types from TiposEmailConsulta one by one and returns the
// text of the first that has a row; without a row for any of them the result is empty.
QString ClsClientes::LeerEmail(const QString& IDTipo, const QString& IDTipoComprobante)
{
    const auto con = ConexionActiva();
    const QStringList tipos = TiposEmailConsulta(IDTipo, IDTipoComprobante, con ? con->PAIS() : QString());
    for (const QString& t : tipos) {
        Recordset rs;
        const bool hay = AbrirLectura(QStringLiteral("SELECT EMAIL FROM EMAILSCLTE WHERE CLIENTE = ") +
                                          Comillas(Numero()) + QStringLiteral(" AND TIPO = ") + Comillas(t),
                                      rs, QStringLiteral("Leyendo Email"));
        QString s;
        if (hay) {
            s = Vb::Trim(rs.Texto(QStringLiteral("EMAIL")));
            // Several addresses stored on separate lines become one list with semicolons. The pair
            // goes first: replacing the single characters before it would turn "A\r\nB" into
            // "A;;B" and not "A;B".
            s.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
            s.replace(QLatin1Char('\r'), QLatin1Char(';'));
            s.replace(QLatin1Char('\n'), QLatin1Char(';'));
            s = Vb::Trim(s);
        }
        CerrarLectura(rs);
        // Having a row is what counts, not its content: an empty text in the first type found is
        // returned as it is.
        if (hay) return s;
    }
    return QString();
}

// Refreshes only the three authorisation fields from the table, so other edits in this object
// survive, as they would not with Leer. If the customer is not found the fields keep their values.
void ClsClientes::LeerDatosAutorizar()
{
    Recordset rs;
    const bool hay = AbrirLectura(
        QStringLiteral("SELECT AUTORIZARFACTURA,AUTORIZARIMPAGAS,AUTORIZARDESCUENTOS FROM CLIENTES WHERE NUMERO = ") +
            Comillas(Numero()),
        rs, kTituloLeer);
    if (hay) {
        AUTORIZARFACTURA(Vb::Trim(rs.Texto(QStringLiteral("AUTORIZARFACTURA"))));
        AUTORIZARIMPAGAS(Vb::Trim(rs.Texto(QStringLiteral("AUTORIZARIMPAGAS"))));
        AUTORIZARDESCUENTOS(Vb::Trim(rs.Texto(QStringLiteral("AUTORIZARDESCUENTOS"))));
    }
    CerrarLectura(rs);
}

// ---------------------------------------------------------------- narrow updates

bool ClsClientes::ActualizarCobradorAsignado(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    // The values come from the fields of this object, so they must be filled before the call; the
    // argument only chooses the row. COBASIGNADO is the collector from the record, while COBASIGNO
    // receives the current user. USRMOD and FECMOD are not part of this statement.
    return EjecutarEscritura(QStringLiteral("UPDATE CLIENTES SET FECCOBRANZA=") + LiteralFecha(FecCobranza()) +
                                 QStringLiteral(",COBASIGNADO=") + Comillas(COBASIGNADO()) +
                                 QStringLiteral(",FECPROXLLAM=") + LiteralFecha(FECPROXLLAM()) +
                                 QStringLiteral(",COBASIGNO=") + Comillas(Usuario()) + QStringLiteral(",FECCOBALTA=") +
                                 FechaHoraNow() + QStringLiteral(" WHERE NUMERO = ") + Comillas(k[0]),
                             kTituloActualizar);
}

bool ClsClientes::ActualizarUsuarioSegComercial(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    // Neither column appears in the update order of the full save; this statement writes them,
    // again from the fields of this object.
    return EjecutarEscritura(QStringLiteral("UPDATE CLIENTES SET FECPROXLLAMSC=") + LiteralFecha(FECPROXLLAMSC()) +
                                 QStringLiteral(",USUARIOSC=") + Comillas(USUARIOSC()) +
                                 QStringLiteral(" WHERE NUMERO = ") + Comillas(k[0]),
                             kTituloActualizar);
}

bool ClsClientes::ActualizarFechaUltModificacion(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    // Writes the same two stamps that SentenciaUpdate appends, for cases where the customer row
    // itself has no changed column.
    return EjecutarEscritura(QStringLiteral("UPDATE CLIENTES SET USRMOD=") + Comillas(Usuario()) +
                                 QStringLiteral(",FECMOD=") + FechaHoraNow() + QStringLiteral(" WHERE NUMERO = ") +
                                 Comillas(k[0]),
                             kTituloActualizar);
}

// ---------------------------------------------------------------- external system

bool ClsClientes::AlimentaSistemaExterno() const { return InterfazTerceros::Alimenta(*this); }

bool ClsClientes::KandrixGrabar(const QString& Opcion)
{
    InterfazTerceros t(*this, QStringLiteral("Insertando i_Entidades"));
    const QString cli = QStringLiteral("CLI");
    // A customer with a disabling date is sent with false, as KandrixEliminar does for a deleted
    // one. This comes before the test for changes, so it happens on every such save, whatever was
    // edited.
    if (FECINHAB() != 0) return t.Entidad(Numero(), cli, false);
    // The customer's addresses reach the external system only as delivery addresses.
    if (Opcion == QLatin1String("I") || t.Cambio({"NUMERO", "RAZONSOC", "EMAIL", "CUIT", "IGRBRT"}))
        return t.Entidad(Numero(), cli, true);
    // No column that is passed on has changed: nothing is sent, and the save still counts as
    // successful.
    return true;
}

bool ClsClientes::KandrixEliminar(const QString& IDNumero)
{
    InterfazTerceros t(*this, QStringLiteral("Insertando i_Entidades"));
    // Uses the number passed in, because Eliminar may have been called for a customer other than
    // the one loaded in this object.
    return t.Entidad(IDNumero, QStringLiteral("CLI"), false);
}
