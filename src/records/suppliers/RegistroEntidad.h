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
};

struct DefColumna {
    const char* nombre;
    TipoCampo tipo;
    QVariant defecto;
    unsigned banderas = 0;
};

// Creation stamps FECALTA/USUARIO: none, set in the object and written from it,
// or written straight into the statement (the object keeps what it held).
enum class FormaSellos { Ninguna, Objeto, Sentencia };

struct Definicion {
    QString tabla;
    QString sustantivo;                 // noun of titles and messages
    std::vector<DefColumna> columnas;   // in insert order
    std::vector<int> clave;             // key columns, in key order
    int columnaExiste = -1;             // selected by Existe; -1 = first key column
    FormaSellos sellos = FormaSellos::Ninguna;
    bool sellosModificacion = false;    // FECMOD and USRMOD
    std::vector<int> ordenDiferencias;  // empty = table order
    QStringList escrituraIgnorada;      // names Propiedad accepts on write and ignores
    int columnaAutonumerica = -1;       // key the database assigns (read back after an insert)

    int Indice(const QString& nombre) const;   // -1 when no column has the name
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
    // " ; " + column + " = " + kept + " - " + current for each change, without
    // the first three characters.
    QString Diferencias() const;
    // A column's current value by name (any case). An unknown name gives an
    // invalid QVariant and ErrorPropiedad() tells why.
    QVariant Propiedad(const QString& strNombre) const;
    // Writes a column by name; false (and ErrorPropiedad()) for an unknown
    // name or a value that does not convert; nothing changes then.
    bool Propiedad(const QString& strNombre, const QVariant& varValor);
    const ErrorRegistro& ErrorPropiedad() const { return errorPropiedad_; }

    // "I" inserts, "U" updates the changed columns; a non-blank clause is run
    // as the statement. Any other option does nothing and returns true.
    virtual bool Grabar(const QString& Opcion, const QString& poClausula = QString());

    const Definicion& Def() const { return *def_; }
    int CantidadColumnas() const { return int(actual_.size()); }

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

public:
    // --- engine operations, for the classes and for writers that hang on them ---
    // Each text key argument that is blank takes the object's own value.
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

protected:
    void InicializaCampos();
    void GuardaValoresOriginales();

    // Builds the insert from the current values (stamps as the class says).
    QString SentenciaInsert();
    // Builds the update of the changed columns; empty when nothing changed.
    QString SentenciaUpdate();

private:
    const Definicion* def_;
    std::vector<QVariant> actual_;
    std::vector<QVariant> guardado_;
    std::shared_ptr<clsConexion> con_;
    ErrorRegistro errorPropiedad_;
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
