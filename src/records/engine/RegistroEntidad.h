#pragma once
// The engine every entity record class shares: one object is one row of one
// table. A class gives its column table (name, type, default, flags) and a
// few hooks; reading by key, the insert, the update of the changed columns,
// the text of differences, deletes in order, access by column name and the
// error policy are written here once.
//
// Values are kept twice: the current value (the property) and the kept value
// (as last read or inserted). "U" writes only the columns whose current value
// differs from the kept one.
//
// Error policy: a failed read reports the error, closes every connection and
// ends the program; a failed write reports it and returns false.
//
// Declaring a class
// -----------------
// 1. In the header, list the columns once, in the table's insert order:
//
//      #define CLSEJEMPLO_COLUMNAS(X)    <- one X(...) per line, each ending in a backslash
//          X(NUMERO, Texto, Numero, "")
//          X(FECALTA, FechaPos, FECALTA, 0.0)
//          X(IMPORTE, Doble, Importe, 0)
//
//    X(column, kind, property, default). Kinds: Texto, Fecha, FechaPos (a
//    date that keeps only values above 0), Doble, Simple, Entero, Largo; the
//    same kind with "Propio" appended (TextoPropio, LargoPropio, ...) declares
//    the column but leaves its accessors to the class.
//
// 2. In the class body:
//
//      class ClsEjemplo : public Registros::RegistroEntidad {
//      public:
//          RIVI_COLUMNAS(CLSEJEMPLO_COLUMNAS)   // enum cNUMERO.., cCantidad, accessors
//          ClsEjemplo();
//          static const Registros::Definicion& Definicion();
//          ...
//
// 3. In the source, fill a Definicion from the same list and prepare it once:
//
//      const Registros::Definicion& ClsEjemplo::Definicion()
//      {
//          static const Registros::Definicion d = [] {
//              Registros::Definicion d(QStringLiteral("EJEMPLO"), QStringLiteral("Ejemplo"),
//                                      RIVI_DEFCOLUMNAS(CLSEJEMPLO_COLUMNAS));
//              d.clave = {cNUMERO};
//              d.Columna(cIMPORTE).banderas |= Registros::SinDiferencias;
//              return d.Preparar();
//          }();
//          return d;
//      }
//      ClsEjemplo::ClsEjemplo() : RegistroEntidad(Definicion()) {}
//
// What an entity adds to a column is set on d.Columna(c) before Preparar: flags
// (BanderaColumna: SinComparar, SiempreEnU, ClaveNula, ...), a condition on
// the connection (country, installation code, sizes), a Diferencias label, a
// key default. Stamps: d.sellos, d.sellosModificacion and the stamp column
// names (selloFecMod = "FECMODI", ...). Orders other than the table's:
// d.ordenDiferencias, d.ordenActualizacion.
//
// Then override the hooks the class needs (texts of its boxes, what happens
// before an insert or after a save, the key literal, the statement builders)
// and write its own Leer/Existe/Eliminar with the engine operations below.
#include "data/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class clsConexion;

namespace Registros {

enum class TipoCampo { Texto, Fecha, Doble, Simple, Entero, Largo };

// Flags of a column.
enum BanderaColumna : unsigned {
    SinInsertar = 1u,          // left out of the insert
    SinComparar = 2u,          // never written by "U"
    SinDiferencias = 4u,       // not listed by Diferencias
    SoloRecortaDerecha = 8u,   // read with right-trimming only
    ConHora = 16u,             // a date written with its time
    SinLeer = 32u,             // not read from the recordset
    SiempreEnU = 64u,          // written by every "U", changed or not (after the changed ones)
    ClaveNula = 128u,          // a key column whose empty value is found with IS NULL
    LeeConCondicion = 256u,    // the condition also rules the read from a recordset
    SoloLectura = 512u,        // Propiedad reads it; a write by name is an unknown name
};

// A condition on the connection's values (country, installation code, sizes);
// the column takes part in the insert, the update and Diferencias only while it
// holds. An object without a connection counts as false.
using Condicion = bool (*)(const clsConexion&);

struct DefColumna {
    const char* nombre;
    TipoCampo tipo;
    QVariant defecto;
    unsigned banderas = 0;
    Condicion condicion = nullptr;
    const char* etiqueta = nullptr;     // Diferencias shows it in place of the name
    const char* claveDefecto = nullptr; // a key value still blank after resolving takes it
};

// A long text kept in `cantidad` consecutive chunk columns starting at
// `primera` (request logs: the XML sent and returned). The whole text goes
// into the first chunk; on engines whose text columns are short (Oracle) it
// is cut into pieces of at most `corte` characters, each but the last ending
// on a character that is neither a blank nor a line break, so that the
// connection's quoting and the right-trimmed read keep it whole. Only the
// first chunk is read, inserted and updated elsewhere.
struct DefTrozado {
    const char* nombre;     // the whole text's name, for messages
    int primera;
    int cantidad;
    int corte = 3950;
    bool recortar = true;   // trailing blanks of the text removed before the split
};

// The chunks of a text: always `cantidad` entries (the unused ones empty).
// With cortar false the text goes whole into the first. *cabe is false when
// the text needs more chunks than there are; the list then holds the first
// `cantidad` pieces. The cut always ends: a piece without a non-blank within
// `corte` characters is cut at `corte`.
QStringList DividirTexto(const QString& texto, int cantidad, bool cortar, int corte = 3950, bool recortar = true,
                         bool* cabe = nullptr);
// Whether the connection's engine needs the cut (its name begins with ORACLE).
bool CortaTextos(const clsConexion& con);

// Creation stamps: none, set in the object and written from it, or written
// straight into the statement (the object keeps what it held).
enum class FormaSellos { Ninguna, Objeto, Sentencia };

struct Definicion {
    Definicion() = default;
    Definicion(QString tabla_, QString sustantivo_, std::vector<DefColumna> columnas_)
        : tabla(std::move(tabla_)), sustantivo(std::move(sustantivo_)), columnas(std::move(columnas_)) {}

    QString tabla;
    QString sustantivo;                 // noun of titles and messages
    std::vector<DefColumna> columnas;   // in insert order
    std::vector<int> clave;             // key columns, in key order
    int columnaExiste = -1;             // selected by Existe; -1 = first key column
    FormaSellos sellos = FormaSellos::Ninguna;
    bool sellosModificacion = false;    // the modification stamps
    // Names of the stamp columns: creation date and user, modification date and user.
    QString selloFecAlta = QStringLiteral("FECALTA");
    QString selloUsuario = QStringLiteral("USUARIO");
    QString selloFecMod = QStringLiteral("FECMOD");
    QString selloUsrMod = QStringLiteral("USRMOD");
    std::vector<int> ordenDiferencias;  // empty = table order
    std::vector<int> ordenActualizacion; // columns "U" compares, in order; empty = table order
    QStringList escrituraIgnorada;      // names Propiedad accepts on write and ignores
    int columnaAutonumerica = -1;       // key the database assigns (read back after an insert)
    std::vector<DefTrozado> trozados;   // long texts kept in chunk columns
    // The kept values are taken only once an insert or update has run well,
    // so that a save retried after a failure still writes.
    bool guardaTrasGrabar = false;

    DefColumna& Columna(int i) { return columnas[size_t(i)]; }
    // -1 when no column has the name (any case).
    int Indice(const QString& nombre) const;

    // Builds the name index and the cached parts of the statements; call it
    // once, after the table is complete.
    Definicion&& Preparar();
    bool Preparada() const { return preparada_; }

    // Filled by Preparar.
    struct Cache {
        // Case-insensitive open-addressing table of the names: slot -> column
        // (-1 empty); its size is a power of two at least twice the columns.
        std::vector<int> ranuras;
        QStringList ignoradas;                  // upper-case escrituraIgnorada
        int iFecAlta = -1, iUsuario = -1, iFecMod = -1, iUsrMod = -1;
        std::vector<char> esClave;              // by column
        std::vector<char> esSello;              // by column: left out of "U"
        bool conCondiciones = false;
        QString cabezaInsert;                   // "INSERT INTO T (A,B) VALUES (" when fixed
        // One number per preparation: names remembered for a table are not
        // taken for another made later at the same address.
        quint64 serie = 0;
    };
    const Cache& Cacheado() const { return cache_; }

private:
    bool preparada_ = false;
    Cache cache_;
};

// Error raised by Propiedad to its caller.
inline constexpr qint64 ErrorObjetoDefinido = -2147221504LL;
inline constexpr qint64 ErrorConversion = 13;

struct ErrorRegistro {
    qint64 numero = 0;
    QString descripcion;
    QString origen;
    bool Hay() const { return numero != 0; }
};

// The number in the basic text form the statements use: a blank before a value
// that is not negative, "." as decimal point, 15 significant digits (7 for a
// single) and exponent notation outside that range.
QString TextoNumero(double valor, bool simple = false);
// The number as the audit text shows it: the same without the leading blank.
QString TextoNumeroPlano(double valor, bool simple = false);
// A date as the audit text shows it: "dd/MM/yyyy", with " HH:mm:ss" when it
// has a time; 0 is midnight alone.
QString TextoFechaPlano(double fecha);

class RegistroEntidad {
public:
    virtual ~RegistroEntidad();
    RegistroEntidad(const RegistroEntidad&) = default;
    RegistroEntidad& operator=(const RegistroEntidad&) = default;

    // The connection every statement of the object runs on.
    void ConexionActiva(std::shared_ptr<clsConexion> conexion) { con_ = std::move(conexion); }
    std::shared_ptr<clsConexion> ConexionActiva() const { return con_; }

    // Defaults; the kept values stay as they were.
    void Limpiar();
    // Fills the object from the current row, column by column; a missing or
    // unconvertible column keeps its default. Kept values = the row.
    void LeerDeRecordset(const Recordset& RS);
    // " ; " + label + " = " + kept + " - " + current for each change, without
    // the first three characters; the label is the column name unless the
    // column gives one.
    QString Diferencias() const;
    // A column's current value by name (any case). An unknown name gives an
    // invalid QVariant and ErrorPropiedad() tells why. The value is the
    // object's own, not a copy: it follows later writes and lives as long as
    // the object (take a copy to keep it).
    const QVariant& Propiedad(const QString& strNombre) const;
    // Writes a column by name; false (and ErrorPropiedad()) for an unknown
    // name or a value that does not convert; nothing changes then.
    bool Propiedad(const QString& strNombre, const QVariant& varValor);
    const ErrorRegistro& ErrorPropiedad() const { return errorPropiedad_; }

    // "I" inserts, "U" updates the changed columns; a non-blank clause is run
    // as the statement. Any other option does nothing and returns true.
    virtual bool Grabar(const QString& Opcion, const QString& poClausula = QString());

    // A long text (index into Definicion::trozados): writing stores it as
    // given and splits it into its chunk columns; reading gives it as last
    // written or, after a row was read, its chunks joined.
    void PoneTextoTrozado(int t, const QString& texto);
    QString LeeTextoTrozado(int t) const { return trozadoTexto_[size_t(t)]; }
    // False while the text last written needs more chunks than there are.
    bool TrozadoCabe(int t) const { return !trozadoExcede_[size_t(t)]; }

    const Definicion& Def() const { return *def_; }
    int CantidadColumnas() const { return int(actual_.size()); }
    // Whether the column takes part in the statements on this connection.
    bool ColumnaActiva(int col) const;

protected:
    explicit RegistroEntidad(const Definicion& def);

    // --- hooks of a class ---
    // Before the insert statement is built (after the stamps are set).
    virtual void AntesDeInsertar() {}
    // Before the update list is built.
    virtual void AntesDeActualizar() {}
    // After a successful statement of Grabar (or none for a "U" without
    // changes when the class asks for it); its result becomes Grabar's.
    virtual bool DespuesDeGrabar(const QString& Opcion, bool corrioSentencia) { return true; }
    // After a row was read into the fields, before the kept values are taken.
    virtual void DespuesDeLeerFila() {}
    // Title under which a failed save is reported.
    virtual QString TituloErrorGrabar(const QString& tituloSentencia) const { return tituloSentencia; }
    // Whether DespuesDeGrabar also runs after a "U" that changed nothing.
    virtual bool SeguirSinCambios() const { return false; }
    virtual QString TextoInexistente(const QStringList& claves) const;
    virtual QString TextoExistente(const QStringList& claves) const;
    virtual QString TituloLeer() const { return QStringLiteral("Leyendo ") + def_->sustantivo; }
    virtual QString TituloClausula() const { return def_->sustantivo; }
    // One key column's condition: "COL = literal", or "COL IS NULL" for an
    // empty value of a ClaveNula column.
    virtual QString CondicionColumna(int col, const QString& valor, const QString& igual) const;

public:
    // --- engine operations, for the classes and for writers that hang on them ---
    // Each text key argument that is blank takes the object's own value, then
    // the column's key default when it is still blank.
    QStringList ResolverClaves(const QStringList& argumentos) const;
    // " WHERE K1 = 'a' AND K2 = 'b'" from resolved key values.
    QString CondicionClave(const QStringList& valores, const QString& igual = QStringLiteral(" = ")) const;
    QString CondicionClaveActual(const QString& igual = QStringLiteral(" = ")) const;
    bool LeerClave(const QStringList& argumentos, bool MensajeInexistente, const QString& poClausula);
    // Reads the first row of a statement into the object; the not-found box
    // (when asked) shows the text given.
    bool LeerSentencia(const QString& sentencia, const QString& titulo, bool MensajeInexistente,
                       const QString& textoInexistente);
    bool ExisteClave(const QStringList& argumentos, bool MensajeExistente);
    // Deletes the row of the key: false, with the not-found box, when a key
    // value is blank (and not NULL-aware) or no row was deleted.
    bool EliminarClave(const QStringList& argumentos, const QString& titulo);
    // Opens a read; on a database error this is the fatal path and does not return.
    bool AbrirLectura(const QString& sentencia, Recordset& rs, const QString& titulo);
    void CerrarLectura(Recordset& rs);
    // Runs a write; on a database error reports it and returns false.
    // The error is reported under tituloError when one is given.
    bool EjecutarEscritura(const QString& sentencia, const QString& titulo, qint64* afectados = nullptr,
                           const QString& tituloError = QString());
    // A read that belongs to a write: on a database error it reports under
    // tituloError and gives -1; else 1 with a row, 0 without.
    int AbrirLecturaDeEscritura(const QString& sentencia, Recordset& rs, const QString& titulo,
                                const QString& tituloError);
    // An operation meant for one row: false, with the not-found box, when a
    // key value is blank or the statement changed no row.
    bool ClaveCompleta(const QStringList& valores, const QString& titulo);
    bool EjecutarEnFila(const QString& sentencia, const QString& titulo, const QStringList& valores,
                        const QString& tituloError = QString());
    // Deletes in order, each after the previous succeeded: (statement, title).
    bool EjecutarEnOrden(const std::vector<std::pair<QString, QString>>& pasos);
    // Existence queries in order: (statement, refusal text); at the first that
    // finds a row shows the text (when asked) and returns false.
    bool VerificarEnOrden(const std::vector<std::pair<QString, QString>>& consultas, bool MensajeEliminacion,
                          const QString& titulo = QStringLiteral("Verificando Eliminación"));
    // Reports an error of the connection under the title (box, mail offer).
    void InformaError(const QString& titulo);
    void InformaError(const QString& titulo, const ErrorRegistro& error);
    // The fatal path of a failed read.
    [[noreturn]] void FallaLectura(const QString& titulo);
    // A refused operation (bad input): a box, and the caller returns false.
    void Rechazo(const QString& titulo, const QString& texto);

    // Literals of the connection.
    QString Comillas(const QString& texto) const;
    QString LiteralFecha(double fecha) const;
    QString LiteralFechaHora(double fecha) const;
    QString Usuario() const;
    QString FechaNow() const;
    QString FechaHoraNow() const;
    // Head of a delete statement of the connection.
    QString BorraDe() const;
    // The current value of a column as an SQL literal.
    QString Literal(int col) const;

    // Typed field access.
    QString LeeTexto(int col) const { return actual_[col].toString(); }
    void PoneTexto(int col, const QString& v) { actual_[col] = v; }
    double LeeFecha(int col) const { return actual_[col].toDouble(); }
    void PoneFecha(int col, double v) { actual_[col] = v; }
    void PoneFechaPositiva(int col, double v) { actual_[col] = v > 0 ? v : 0.0; }
    double LeeDoble(int col) const { return actual_[col].toDouble(); }
    void PoneDoble(int col, double v) { actual_[col] = v; }
    float LeeSimple(int col) const { return actual_[col].toFloat(); }
    void PoneSimple(int col, float v) { actual_[col] = v; }
    qint16 LeeEntero(int col) const { return qint16(actual_[col].toInt()); }
    void PoneEntero(int col, qint16 v) { actual_[col] = int(v); }
    qint32 LeeLargo(int col) const { return qint32(actual_[col].toLongLong()); }
    void PoneLargo(int col, qint32 v) { actual_[col] = qlonglong(v); }
    const QVariant& Guardado(int col) const { return guardado_[col]; }
    bool Cambio(int col) const;
    // Whether a key column differs from the key last read or inserted.
    bool ClaveCambiada() const;

protected:
    void InicializaCampos();
    void GuardaValoresOriginales();
    // The key values as texts, from the current or the kept values.
    QStringList ValoresClave(const std::vector<QVariant>& valores) const;

    // Builds the insert from the current values (stamps as the class says).
    virtual QString SentenciaInsert();
    // Builds the update of the changed columns; empty when nothing changed.
    virtual QString SentenciaUpdate();
    // The parts of the default builders, for classes that build their own.
    // Sets the stamps of an insert on the object (as the definition says).
    void SellosInsert();
    // "," + column + "=" + literal for each column "U" writes.
    QString ListaActualizacion() const;

private:
    const Definicion* def_;
    std::vector<QVariant> actual_;
    std::vector<QVariant> guardado_;
    std::shared_ptr<clsConexion> con_;
    ErrorRegistro errorPropiedad_;
    std::vector<QString> trozadoTexto_;
    std::vector<char> trozadoExcede_;
    // Refuses a save while a long text does not fit its chunks.
    bool TrozadosCaben(const QString& titulo);
    // LeerDeRecordset: the field list last read and the column of each field
    QStringList camposLeidos_;
    std::vector<int> columnaDeCampo_;
};

} // namespace Registros

// Property pairs: read with no argument, write with one.
#define RIVI_TEXTO(P, I) \
    QString P() const { return LeeTexto(I); } \
    void P(const QString& vData) { PoneTexto(I, vData); }
#define RIVI_FECHA(P, I) \
    double P() const { return LeeFecha(I); } \
    void P(double vData) { PoneFecha(I, vData); }
#define RIVI_FECHAPOS(P, I) \
    double P() const { return LeeFecha(I); } \
    void P(double vData) { PoneFechaPositiva(I, vData); }
#define RIVI_DOBLE(P, I) \
    double P() const { return LeeDoble(I); } \
    void P(double vData) { PoneDoble(I, vData); }
#define RIVI_SIMPLE(P, I) \
    float P() const { return LeeSimple(I); } \
    void P(float vData) { PoneSimple(I, vData); }
#define RIVI_ENTERO(P, I) \
    qint16 P() const { return LeeEntero(I); } \
    void P(qint16 vData) { PoneEntero(I, vData); }
#define RIVI_LARGO(P, I) \
    qint32 P() const { return LeeLargo(I); } \
    void P(qint32 vData) { PoneLargo(I, vData); }

// Column kinds of a column list: the field type and the accessor macro.
#define RIVI_TIPO_Texto Registros::TipoCampo::Texto
#define RIVI_TIPO_Fecha Registros::TipoCampo::Fecha
#define RIVI_TIPO_FechaPos Registros::TipoCampo::Fecha
#define RIVI_TIPO_Doble Registros::TipoCampo::Doble
#define RIVI_TIPO_Simple Registros::TipoCampo::Simple
#define RIVI_TIPO_Entero Registros::TipoCampo::Entero
#define RIVI_TIPO_Largo Registros::TipoCampo::Largo
#define RIVI_TIPO_TextoPropio Registros::TipoCampo::Texto
#define RIVI_TIPO_FechaPropio Registros::TipoCampo::Fecha
#define RIVI_TIPO_DoblePropio Registros::TipoCampo::Doble
#define RIVI_TIPO_SimplePropio Registros::TipoCampo::Simple
#define RIVI_TIPO_EnteroPropio Registros::TipoCampo::Entero
#define RIVI_TIPO_LargoPropio Registros::TipoCampo::Largo
#define RIVI_ACCESO_Texto(P, I) RIVI_TEXTO(P, I)
#define RIVI_ACCESO_Fecha(P, I) RIVI_FECHA(P, I)
#define RIVI_ACCESO_FechaPos(P, I) RIVI_FECHAPOS(P, I)
#define RIVI_ACCESO_Doble(P, I) RIVI_DOBLE(P, I)
#define RIVI_ACCESO_Simple(P, I) RIVI_SIMPLE(P, I)
#define RIVI_ACCESO_Entero(P, I) RIVI_ENTERO(P, I)
#define RIVI_ACCESO_Largo(P, I) RIVI_LARGO(P, I)
#define RIVI_ACCESO_TextoPropio(P, I)
#define RIVI_ACCESO_FechaPropio(P, I)
#define RIVI_ACCESO_DoblePropio(P, I)
#define RIVI_ACCESO_SimplePropio(P, I)
#define RIVI_ACCESO_EnteroPropio(P, I)
#define RIVI_ACCESO_LargoPropio(P, I)

#define RIVI_COL_ENUM(N, K, P, D) c##N,
#define RIVI_COL_ACCESO(N, K, P, D) RIVI_ACCESO_##K(P, c##N)
#define RIVI_COL_DEF(N, K, P, D) Registros::DefColumna{#N, RIVI_TIPO_##K, QVariant(D)},

// In the class body: the column enum (cNAME, ..., cCantidad) and the accessors.
#define RIVI_COLUMNAS(LISTA)                 \
    enum Columna : int { LISTA(RIVI_COL_ENUM) cCantidad }; \
    LISTA(RIVI_COL_ACCESO)

// The column table of a list, for the class's Definicion.
#define RIVI_DEFCOLUMNAS(LISTA) std::vector<Registros::DefColumna>{LISTA(RIVI_COL_DEF)}
