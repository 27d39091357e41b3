/*
 * Reads, searches, saves and deletes suppliers in PROVEEDO, and loads and stores the partners of a
 * supplier that is a company. Searches by another number first find NUMERO and then go through
 * Leer, so the object ends up filled in the same way. After a save or a delete, the change is
 * passed on through InterfazTerceros when AlimentaSistemaExterno asks for it. The partner
 * functions at the end stand apart from the class: they exchange a grid with PROVPARSOC over the
 * global connection.
 */
#include "records/suppliers/ClsProveedo.h"
#include "records/suppliers/InterfazTerceros.h"

#include "data/Conexiones.h"
#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "records/suppliers/EmailsPorTipo.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("PROVEEDO"), QStringLiteral("Proveedor"),
                 RIVI_DEFCOLUMNAS(CLSPROVEEDO_COLUMNAS));
    d.clave = {ClsProveedo::cNUMERO};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    d.escrituraIgnorada = {QStringLiteral("FECVTOIB1")};
    // Keeps the list order for the differences but moves FANTASIA directly behind RAZONSOC. Its
    // own turn is skipped, so it appears once.
    for (int i = 0; i < ClsProveedo::cCantidad; ++i) {
        if (i == ClsProveedo::cFANTASIA) continue;
        d.ordenDiferencias.push_back(i);
        if (i == ClsProveedo::cRAZONSOC) d.ordenDiferencias.push_back(ClsProveedo::cFANTASIA);
    }
    return d.Preparar();
}

const QString kTituloLeer = QStringLiteral("Leyendo Proveedor");

} // namespace


const Definicion& ClsProveedo::Definicion()
{
    // Built on the first call and kept for the whole process, shared by all supplier objects.
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsProveedo::ClsProveedo() : RegistroEntidad(Definicion()) {}

QString ClsProveedo::TextoInexistente(const QStringList& claves) const
{
    // value(0) gives an empty text for an empty list, where an index would fail, so the message
    // can also be built without a key.
    return QStringLiteral("Proveedor ") + claves.value(0) + QStringLiteral(" Inexistente.");
}

QString ClsProveedo::TextoExistente(const QStringList& claves) const
{
    return QStringLiteral("Proveedor ") + claves.value(0) + QStringLiteral(" Existente.");
}

bool ClsProveedo::Leer(const QString& IDNumero, bool MensajeInexistente, const QString& poClausula)
{
    return LeerClave({IDNumero}, MensajeInexistente, poClausula);
}

bool ClsProveedo::LeerPorOtroSistema(const QString& IDNumero, bool MensajeInexistente)
{
    // Searches by the code the supplier has in another system, not by NUMERO. That same code is
    // put into the message, so the user sees the number that was typed.
    return LeerSentencia(QStringLiteral("SELECT * FROM PROVEEDO WHERE CODOTRSIS = ") + Comillas(IDNumero), kTituloLeer,
                         MensajeInexistente, TextoInexistente({IDNumero}));
}

// Takes the supplier from the object's own Numero, so the supplier has to be loaded or set first.
// Without a row for this kind the result is an empty text, the same as for a stored address that
// is blank.
QString ClsProveedo::LeerEmail(const QString& IDTipo)
{
    Recordset rs;
    const bool hay = AbrirLectura(QStringLiteral("SELECT EMAIL FROM EMAILSPROV WHERE PROVEEDOR = ") + Comillas(Numero()) +
                                      QStringLiteral(" AND TIPO = ") + Comillas(IDTipo),
                                  rs, QStringLiteral("Leyendo Email"));
    QString s;
    if (hay) s = Vb::Trim(EmailsPorTipo::UnaLinea(Vb::Trim(rs.Texto(QStringLiteral("EMAIL")))));
    CerrarLectura(rs);
    return s;
}

bool ClsProveedo::Existe(const QString& IDNumero, bool MensajeExistente)
{
    return ExisteClave({IDNumero}, MensajeExistente);
}

// Looks for the tax number in both spellings, with and without hyphens, since the column may hold
// either.
bool ClsProveedo::ExisteMismaCUIT(const QString& IDNumero, const QString& IDCUIT, const QString& IDCUITSinGuiones)
{
    // A supplier not saved yet has no number of its own to leave out: every
    // holder of the tax number counts then.
    QString sentencia = QStringLiteral("SELECT NUMERO,RAZONSOC FROM PROVEEDO WHERE (CUIT=") + Comillas(IDCUIT) +
                        QStringLiteral(" OR CUIT=") + Comillas(IDCUITSinGuiones) + QStringLiteral(")");
    if (!Vb::Trim(IDNumero).isEmpty()) sentencia += QStringLiteral(" AND NUMERO<>") + Comillas(IDNumero);
    // With several holders, the first by NUMERO is the one reported, so repeated calls name the
    // same supplier.
    sentencia += QStringLiteral(" ORDER BY NUMERO");
    Recordset rs;
    const bool hay = AbrirLectura(sentencia, rs, QStringLiteral("Existe Proveedor con misma CUIT"));
    if (hay) {
        // A hit replaces the content of the object: all fields are reset and only the number and
        // name of the other supplier are filled in, enough to name it in a message. Call this on a
        // separate object if the current one holds data not saved yet. Without a hit the object
        // stays as it was.
        InicializaCampos();
        Numero(Vb::Trim(rs.Texto(QStringLiteral("NUMERO"))));
        RAZONSOC(Vb::Trim(rs.Texto(QStringLiteral("RAZONSOC"))));
    }
    CerrarLectura(rs);
    return hay;
}

bool ClsProveedo::Eliminar(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    // Stops before any DELETE is built when the key is incomplete.
    if (!ClaveCompleta(k, QStringLiteral("Eliminando Proveedor"))) return false;
    const QString clave = Comillas(k[0]);
    const QString borra = BorraDe();
    // The supplier's own row comes last, after the tables that refer to it. PROVPARSOC is cleared
    // twice, once for the supplier as a company and once for the supplier as a partner in other
    // companies. Movements and orders are not looked at here; VerificarEliminacion does that and
    // has to be called separately, beforehand.
    const bool ok = EjecutarEnOrden({
        {borra + QStringLiteral(" EMAILSPROV WHERE PROVEEDOR = ") + clave, QStringLiteral("Eliminando Emails Proveedor")},
        {borra + QStringLiteral(" DESCRIPCIONES WHERE TIPO = ") + Comillas(QStringLiteral("P")) +
             QStringLiteral(" AND CLIPROV = ") + clave,
         QStringLiteral("Eliminando Descripciones")},
        {borra + QStringLiteral(" PROVPERCEP WHERE PROVEEDOR = ") + clave, QStringLiteral("Eliminando Percepciones")},
        {borra + QStringLiteral(" PROVPARSOC WHERE PROVEEDOR = ") + clave,
         QStringLiteral("Eliminando Participacion Societaria")},
        {borra + QStringLiteral(" PROVPARSOC WHERE INTEGRANTE = ") + clave,
         QStringLiteral("Eliminando Integrante Societario")},
        {borra + QStringLiteral(" PROVRETEN WHERE PROVEEDOR = ") + clave, QStringLiteral("Eliminando Retenciones")},
        {borra + QStringLiteral(" PROVCAIS WHERE PROVEEDOR = ") + clave, QStringLiteral("Eliminando CAIS")},
        {borra + QStringLiteral(" PROVEEDO WHERE NUMERO = ") + clave, QStringLiteral("Eliminando Proveedor")},
    });
    if (!ok) return false;
    // The external system is told only after the deletes here have succeeded, and its result
    // becomes the result of the method.
    if (AlimentaSistemaExterno()) return KandrixEliminar(k[0]);
    return true;
}

bool ClsProveedo::VerificarEliminacion(const QString& IDNumero, bool MensajeEliminacion)
{
    const QStringList k = ResolverClaves({IDNumero});
    const QString clave = Comillas(k[0]);
    const QString nombre = QStringLiteral("Proveedor ") + k[0];
    // Pairs each query with the message that explains why the supplier has to stay. Withholdings
    // are searched in two columns, because a supplier can appear there as a partner of another
    // one. A new table that refers to suppliers needs an entry here.
    return VerificarEnOrden(
        {
            {QStringLiteral("SELECT PROVEEDOR FROM CTAPRO WHERE PROVEEDOR = ") + clave,
             nombre + QStringLiteral(" Con Movimientos en Cuenta Corriente. No puede ser Eliminado.")},
            {QStringLiteral("SELECT PROVEEDOR FROM OCCABEZA WHERE PROVEEDOR = ") + clave,
             nombre + QStringLiteral(" Con Ordenes de Compra. No puede ser Eliminado.")},
            {QStringLiteral("SELECT PROVEEDOR FROM OPCABEZA WHERE PROVEEDOR = ") + clave,
             nombre + QStringLiteral(" Con Ordenes de Pagos Transitorias. No puede ser Eliminado.")},
            {QStringLiteral("SELECT PROVEEDOR FROM RETENCIO WHERE (PROVEEDOR = ") + clave +
                 QStringLiteral(" OR INTEGRANTE = ") + clave + QStringLiteral(")"),
             nombre + QStringLiteral(" Con Retenciones. No puede ser Eliminado.")},
            {QStringLiteral("SELECT PROVEEDOR FROM OIITEMS WHERE PROVEEDOR = ") + clave,
             nombre + QStringLiteral(" Con Ordenes de Importación. No puede ser Eliminado.")},
        },
        MensajeEliminacion);
}

bool ClsProveedo::Buscar(const QString& IDNumero)
{
    // The columns are tried in this order and the first one with a match decides. A number that is
    // the CUIT of one supplier and the CODOTRSIS of another finds the first of them. Within a
    // column, the supplier with the latest FECALTA wins. NUMERO itself is not tried.
    for (const char* columna : {"IGRBRT", "CUIT", "CODOTRSIS"}) {
        Recordset rs;
        const bool hay = AbrirLectura(QStringLiteral("SELECT NUMERO FROM PROVEEDO WHERE ") + QLatin1String(columna) +
                                          QStringLiteral(" = ") + Comillas(IDNumero) +
                                          QStringLiteral(" ORDER BY FECALTA DESC"),
                                      rs, kTituloLeer);
        // The number is copied out before the recordset is closed, because Leer runs its own query
        // afterwards.
        const QString numero = hay ? Vb::Trim(rs.Texto(QStringLiteral("NUMERO"))) : QString();
        CerrarLectura(rs);
        if (hay) return Leer(numero, false, QString());
    }
    return false;
}

bool ClsProveedo::Buscar2(const QString& IDNumero)
{
    // Unlike Buscar, this tries the code of the other system first and then the supplier's own
    // number. If "100" is the CODOTRSIS of one supplier and the NUMERO of another, the first is
    // read. The second query needs no order, since NUMERO is the key.
    const QStringList sentencias = {
        QStringLiteral("SELECT NUMERO FROM PROVEEDO WHERE CODOTRSIS = ") + Comillas(IDNumero) +
            QStringLiteral(" ORDER BY FECALTA DESC"),
        QStringLiteral("SELECT NUMERO FROM PROVEEDO WHERE NUMERO = ") + Comillas(IDNumero)};
    for (const QString& s : sentencias) {
        Recordset rs;
        const bool hay = AbrirLectura(s, rs, kTituloLeer);
        const QString numero = hay ? Vb::Trim(rs.Texto(QStringLiteral("NUMERO"))) : QString();
        CerrarLectura(rs);
        if (hay) return Leer(numero, false, QString());
    }
    return false;
}

bool ClsProveedo::ActualizarFechaUltModificacion(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    // Stamps user and time straight into the row without saving the object, whose USRMOD and
    // FECMOD keep their former values.
    return EjecutarEnFila(QStringLiteral("UPDATE PROVEEDO SET USRMOD=") + Comillas(Usuario()) +
                              QStringLiteral(",FECMOD=") + FechaHoraNow() + QStringLiteral(" WHERE NUMERO = ") +
                              Comillas(k[0]),
                          QStringLiteral("Actualizando Proveedor"), k);
}

bool ClsProveedo::ComposicionSocietaria(const QString& IDNumero)
{
    const QStringList k = ResolverClaves({IDNumero});
    Recordset rs;
    // Only the presence of a row matters: true means the supplier has at least one partner
    // recorded, whatever the share.
    const bool hay = AbrirLectura(QStringLiteral("SELECT PROVEEDOR FROM PROVPARSOC WHERE PROVEEDOR = ") + Comillas(k[0]),
                                  rs, QStringLiteral("Leyendo Composicion Societaria"));
    CerrarLectura(rs);
    return hay;
}

bool ClsProveedo::AlimentaSistemaExterno() const { return InterfazTerceros::Alimenta(*this); }

// Sends only what the change calls for. A new supplier sends address and entity; on a
// modification, a new TELEFONOS sends the address alone, a new CUIT the entity alone, and a new
// NUMERO both. The address goes first, and if it fails the entity is not sent. With no relevant
// change the result is true.
bool ClsProveedo::KandrixGrabar(const QString& Opcion)
{
    InterfazTerceros t(*this, QStringLiteral("Insertando i_Entidades"));
    const QString pro = QStringLiteral("PRO");
    // A supplier with a disabling date is sent with false, exactly as KandrixEliminar does, and
    // its address is not sent.
    if (FECINHAB() != 0) return t.Entidad(Numero(), pro, false);
    const bool nuevo = Opcion == QLatin1String("I");
    if (nuevo || t.Cambio({"NUMERO", "TRANSPORTE", "DIRECCION", "CODPOSTAL", "LOCALIDAD", "PROVINCIA", "TELEFONOS"}))
        if (!t.Direccion(Numero() + QStringLiteral("PROAdministracion"), pro, Numero(), true)) return false;
    if (nuevo || t.Cambio({"NUMERO", "RAZONSOC", "EMAIL", "CUIT", "IGRBRT"})) return t.Entidad(Numero(), pro, true);
    return true;
}

bool ClsProveedo::KandrixEliminar(const QString& IDNumero)
{
    InterfazTerceros t(*this, QStringLiteral("Insertando i_Entidades"));
    return t.Entidad(IDNumero, QStringLiteral("PRO"), false);
}

bool ClsProveedo::DespuesDeGrabar(const QString& Opcion, bool corrioSentencia)
{
    // A save that ran no statement changed nothing, so nothing is sent on.
    if (corrioSentencia && AlimentaSistemaExterno()) return KandrixGrabar(Opcion);
    return true;
}

// ---------------------------------------------------------------- partners

namespace RutinasZebrio {

namespace {
// Brings a date to dd/MM/yyyy whether the driver delivers it as date-time, date or text. Text is
// tried with its first 19 characters and then with its first 10, so "2024-03-05 00:00:00" and
// "2024-03-05" both give "05/03/2024". Null gives an empty text, and text in another form is
// returned unchanged.
QString FechaGrilla(const Recordset& rs, const QString& columna)
{
    const QVariant v = rs.Field(columna);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QDateTime dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid()) return dt.toString(QStringLiteral("dd/MM/yyyy"));
    const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// Text that does not parse as a number, an empty cell included, counts as 0, which both callers
// treat as no share.
double Participacion(const QString& texto)
{
    bool ok = false;
    const double n = Vb::Trim(texto).toDouble(&ok);
    return ok ? n : 0;
}
} // namespace

bool CargaIntegrantesSociedad(const QString& Proveedor, GrillaIntegrantes& Grilla)
{
    // Empties the cells but keeps the rows, so a grid that arrives with ten rows still has at
    // least ten afterwards.
    for (QStringList& fila : Grilla)
        for (QString& celda : fila) celda.clear();
    Recordset rs;
    // The join drops a partner that has no row of its own in PROVEEDO. The tax columns come from
    // the partner's record and not from the company's.
    const QString sentencia =
        QStringLiteral("SELECT PROVPARSOC.*,PROVEEDO.RAZONSOC,PROVEEDO.RETGAN,PROVEEDO.FECVTOGAN,"
                       "PROVEEDO.EXCLUSIONGAN,PROVEEDO.FECVTOEXG FROM PROVPARSOC,PROVEEDO WHERE PROVPARSOC.PROVEEDOR=") +
        RutinasBaseDatos::Comillas(Proveedor) +
        QStringLiteral(" AND PROVEEDO.NUMERO=PROVPARSOC.INTEGRANTE ORDER BY PROVPARSOC.INTEGRANTE");
    RutinasBaseDatos::AbrirRecordset(rs, sentencia, ConstantesInicio::TipoCursorGestion,
                                     ConstantesInicio::UbicacionCursorGestion, ConstantesInicio::ConexionGestion);
    size_t fila = 0;
    while (rs.IsOpen() && !rs.Eof()) {
        const double parte = Participacion(rs.Texto(QStringLiteral("PARTICIPACION")));
        // The row counter moves on only for a positive share, so the grid has no gaps: shares of
        // 60, 0 and 40 fill rows 0 and 1.
        if (parte > 0) {
            if (fila >= Grilla.size()) Grilla.push_back(QStringList());
            // The reference is taken after the push_back, which may move the rows in memory and
            // would leave an earlier reference dangling.
            QStringList& f = Grilla[fila];
            while (f.size() < 7) f << QString();
            // GrabaIntegrantesSociedad reads the code from position 0 and the share from position
            // 2, so these two must move together with it. The other cells are not stored back.
            f[0] = Vb::Trim(rs.Texto(QStringLiteral("INTEGRANTE")));
            f[1] = Vb::Trim(rs.Texto(QStringLiteral("RAZONSOC")));
            f[2] = TextoNumeroPlano(parte);
            f[3] = rs.Texto(QStringLiteral("RETGAN"));
            f[4] = FechaGrilla(rs, QStringLiteral("FECVTOGAN"));
            f[5] = TextoNumeroPlano(rs.Numero(QStringLiteral("EXCLUSIONGAN")));
            f[6] = FechaGrilla(rs, QStringLiteral("FECVTOEXG"));
            ++fila;
        }
        // Stands outside the condition, as a row without a share would otherwise be read forever.
        rs.MoveNext();
    }
    if (ConstantesInicio::ConexionGestion) ConstantesInicio::ConexionGestion->CloseRecordset(rs);
    return true;
}

// The grid is taken as the complete list: the stored partners are deleted and those in the grid
// inserted. A partner missing from the grid is thereby removed, and an empty grid removes them
// all.
bool GrabaIntegrantesSociedad(const QString& Proveedor, const GrillaIntegrantes& Grilla)
{
    const auto& con = ConstantesInicio::ConexionGestion;
    if (!RutinasBaseDatos::Ejecutar(ConstantesInicio::SentenciaDeleteFrom + QStringLiteral(" PROVPARSOC WHERE PROVEEDOR=") +
                                        RutinasBaseDatos::Comillas(Proveedor),
                                    con, QStringLiteral("Eliminando Integrantes")))
        return false;
    for (const QStringList& f : Grilla) {
        const QString codigo = f.value(0);
        const double parte = Participacion(f.value(2));
        // Skips the blank rows a loaded grid may still contain, and partners whose share is not
        // positive. value() returns an empty text for a row with too few cells, so short rows end
        // up here as well.
        if (codigo.isEmpty() || parte <= 0) continue;
        if (!RutinasBaseDatos::Ejecutar(QStringLiteral("INSERT INTO PROVPARSOC (PROVEEDOR,INTEGRANTE,PARTICIPACION) VALUES (") +
                                            RutinasBaseDatos::Comillas(Proveedor) + QLatin1Char(',') +
                                            RutinasBaseDatos::Comillas(codigo) + QLatin1Char(',') + TextoNumero(parte) +
                                            QLatin1Char(')'),
                                        con, QStringLiteral("Grabando Integrantes")))
            return false;
    }
    return true;
}

} // namespace RutinasZebrio
