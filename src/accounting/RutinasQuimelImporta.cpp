/*
 * Turns the fixed-length records of a journal file into header and line rows of the accounting
 * database. Correr picks the record length and mark from the file kind, chooses the tables and the
 * open period, then runs Revisa (for kind "1") and Importa inside one transaction. Records of the
 * other kinds are first rearranged by Convierte, so the code after it cuts fields at a single set
 * of positions. Both passes share the lookups kept in the run's members, and masters are created
 * on the connection that holds the transaction. A false from either pass rolls everything back.
 */
#include "accounting/RutinasQuimelImporta.h"

#include "accounting/RutinasQuimelContable.h"
#include "accounting/RutinasQuimelOnLine.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "platform/Interfaz.h"
#include "rules/RutinasZebrioTasas.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <memory>

using namespace ConstantesInicio;
using RutinasBaseDatos::Comillas;
using RutinasZebrio::NumeroSQL;
using Types::ParametrosEmpresa;

namespace RutinasQuimel {

namespace {

const QString kTitulo = QStringLiteral("Importación Contabilidad");
// Stands in for a blank account, and for a blank cost centre or business area when the account
// asks for one.
const QString kZuq = QStringLiteral("ZUQ");
// Largest file of entries read (some million records).
constexpr qint64 kMaximoEntrada = 4LL * 1024 * 1024 * 1024;

// Fields of the current layout: position (1-based) and length.
struct Campo { int pos, largo; };
namespace F {
// FECHA{3, 8} covers characters 3 to 10, so ASIENTO starts at 11. LIBRO is eight amounts of 16
// characters side by side (8 x 16 = 128). The names with an h feed the header row and their
// namesakes without it the line row, so one record carries both.
constexpr Campo FECHA{3, 8}, ASIENTO{11, 6}, RNG{17, 4}, CUENTA{21, 12}, CCOSTO{33, 12}, ANEGOC{45, 12},
    SUBDIARIO{57, 12}, CODIGO{69, 2}, CASA{71, 6}, NUMERO{77, 8}, NROREAL{85, 8}, DH{93, 1}, IMPLOCAL{94, 16},
    IMPEXTR{110, 16}, COTIZACION{126, 16}, CONCEPTO{142, 30}, LETRA{172, 1}, FECHAMOV{173, 8}, IMPORTE{181, 16},
    LIBRO{197, 128}, FECEMISION{325, 8}, TASAIVA{333, 6}, FECMODI{339, 8}, FECALTA{355, 8}, FAJUSTE{371, 8},
    TEXTO{421, 50}, REVERSION{471, 1}, REPETICION{472, 2}, CODTEXT{474, 3}, hCODIGO{477, 2}, hCASA{479, 6},
    hNUMERO{485, 8}, hNROREAL{493, 8}, ORIGEN{501, 2}, hFECHAMOV{503, 8}, hLETRA{511, 1}, CLTEPROV{512, 7},
    hFECALTA{519, 8}, hFECMODI{535, 8}, FECORIG{551, 8}, USRORIG{559, 8};
}

// The result has exactly c.largo characters even when the record ends early, because the missing
// part is filled with blanks.
QString Tomar(const QString& r, Campo c) { return r.mid(c.pos - 1, c.largo).leftJustified(c.largo, QLatin1Char(' ')); }
// The value is cut or padded to the field's length before it replaces that many characters, so the
// fields behind it stay where they are.
void Poner(QString& r, Campo c, const QString& v) { r.replace(c.pos - 1, c.largo, v.left(c.largo).leftJustified(c.largo, QLatin1Char(' '))); }

// An older record turned into the current layout. Sources by kind: each
// current field takes the characters at the given position (length of the
// current field unless given).
QString Convierte(const QString& v, QChar tipo, const QString& origen)
{
    // Starts as 618 blanks, so a current field that the older kind has no source for (ANEGOC in
    // the 400-character layout, for one) stays blank.
    QString r(618, QLatin1Char(' '));
    r[0] = QLatin1Char('1');
    // A source shorter than its target is padded on the right: a four-character CASA fills the
    // first four of its six positions.
    auto de = [&](Campo destino, int pos, int largo = -1) {
        Poner(r, destino, v.mid(pos - 1, largo < 0 ? destino.largo : largo));
    };
    de(F::FECHA, 3);
    de(F::ASIENTO, 11);
    de(F::RNG, 17);
    de(F::CUENTA, 21);
    de(F::CCOSTO, 33);
    Poner(r, F::ORIGEN, origen);
    if (tipo == QLatin1Char('0') || tipo == QLatin1Char('8') || tipo == QLatin1Char('6')) {
        // offsets of the lines' fields after the branch and number, and of the header part
        const bool seis = tipo == QLatin1Char('6');
        // Kind "8" lacks the eight characters of the real number, and kind "6" also has a CASA two
        // characters shorter, hence -8 and -10. DH, at 93 in kind "0", is thus read at 85 or 83.
        const int d = tipo == QLatin1Char('0') ? 0 : seis ? -10 : -8;
        de(F::ANEGOC, 45);
        de(F::SUBDIARIO, 57);
        de(F::CODIGO, 69);
        if (seis) {
            de(F::CASA, 71, 4);
            de(F::NUMERO, 75);
        } else {
            de(F::CASA, 71);
            de(F::NUMERO, 77);
        }
        // The real number repeats NUMERO in these kinds, and hNROREAL below does the same with
        // hNUMERO.
        Poner(r, F::NROREAL, Tomar(r, F::NUMERO));
        de(F::DH, 93 + d);
        de(F::IMPLOCAL, 94 + d);
        de(F::IMPEXTR, 110 + d);
        de(F::COTIZACION, 126 + d);
        de(F::CONCEPTO, 142 + d);
        de(F::LETRA, 172 + d);
        de(F::FECHAMOV, 173 + d);
        de(F::IMPORTE, 181 + d);
        de(F::LIBRO, 197 + d);
        de(F::FECEMISION, 325 + d);
        de(F::TASAIVA, 333 + d);
        de(F::FECMODI, 339 + d);
        de(F::FECALTA, 355 + d);
        de(F::FAJUSTE, 371 + d);
        de(F::TEXTO, 421 + d);
        de(F::REVERSION, 471 + d);
        de(F::REPETICION, 472 + d);
        de(F::CODTEXT, 474 + d);
        de(F::hCODIGO, 477 + d);
        if (seis) {
            de(F::hCASA, 469, 4);
            de(F::hNUMERO, 473);
        } else {
            de(F::hCASA, 479 + d);
            de(F::hNUMERO, 485 + d);
        }
        Poner(r, F::hNROREAL, Tomar(r, F::hNUMERO));
        // the header's dates and user: kind "0" as current, "8" and "6" without the real number
        const int h = tipo == QLatin1Char('0') ? 0 : seis ? -20 : -16;
        // By now two real numbers are missing (2 x 8 = 16), and in kind "6" two CASA fields are
        // short as well (2 x 2 = 4 more), which gives shifts of 16 and 20. hFECHAMOV is therefore
        // read at 487 or 483.
        de(F::hFECHAMOV, 503 + h);
        de(F::hLETRA, 511 + h);
        de(F::CLTEPROV, 512 + h);
        de(F::hFECALTA, 519 + h);
        de(F::hFECMODI, 535 + h);
        // Before the shift, the user follows hFECALTA directly (519 + 8 = 527), while the current
        // layout has USRORIG at 559.
        de(F::USRORIG, 527 + h);
    } else {
        // This layout has no business area, so SUBDIARIO follows the cost centre at 45 and the
        // later fields have positions of their own.
        de(F::SUBDIARIO, 45);
        de(F::CODIGO, 57);
        de(F::CASA, 59, 4);
        de(F::NUMERO, 63);
        Poner(r, F::NROREAL, Tomar(r, F::NUMERO));
        de(F::DH, 71);
        de(F::IMPLOCAL, 72);
        de(F::IMPEXTR, 88);
        de(F::CONCEPTO, 104);
        de(F::LETRA, 134);
        // The entry date serves as movement date of line and header and as adjustment date, since
        // no other source is read for them.
        Poner(r, F::FECHAMOV, Tomar(r, F::FECHA));
        de(F::IMPORTE, 135);
        de(F::LIBRO, 151);
        de(F::FECEMISION, 279);
        Poner(r, F::TASAIVA, QStringLiteral("000000"));
        de(F::FECMODI, 287);
        de(F::FECALTA, 287);
        Poner(r, F::FAJUSTE, Tomar(r, F::FECHA));
        de(F::TEXTO, 303);
        de(F::REVERSION, 353);
        de(F::REPETICION, 354);
        de(F::CODTEXT, 356);
        de(F::hCODIGO, 359);
        de(F::hCASA, 361, 4);
        Poner(r, F::hNUMERO, Tomar(r, F::NUMERO));
        de(F::hNROREAL, 365);
        Poner(r, F::hFECHAMOV, Tomar(r, F::FECHA));
        de(F::hFECALTA, 373);
        de(F::hFECMODI, 373);
        de(F::USRORIG, 381);
    }
    // Has to stay after both branches, since it copies the hFECALTA they have just placed.
    Poner(r, F::FECORIG, Tomar(r, F::hFECALTA));
    return r;
}

// Amounts: whole digits then decimals, without a point, read as a leading number.
double Importe(const QString& r, Campo c, int decimales)
{
    // With two decimals "0000000000012345" becomes "00000000000123.45", that is 123.45. COTIZACION
    // is read with four, so the same digits would give 1.2345.
    const QString t = Tomar(r, c);
    return Vb::Val(t.left(c.largo - decimales) + QLatin1Char('.') + t.right(decimales));
}

// An amount field that holds a number where it starts (blank is 0);
// "inf", "NaN" and other words are not amounts.
bool ImporteValido(const QString& r, Campo c)
{
    // The sign is optional, but a digit or a point must follow it, so a lone "-" is not an amount.
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9.]"));
    QString t = Tomar(r, c);
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    // The finite test catches a text that reads as an infinite number. Two decimals are enough for
    // this check; the value to be stored is read again with the field's own decimals.
    return t.isEmpty() || (numero.match(t).hasMatch() && std::isfinite(Importe(r, c, 2)));
}

// A blank date passes, because the inserts give it a meaning of their own: NULL, the current
// moment or the entry date, depending on the column.
bool FechaValida(const QString& t)
{
    return t.trimmed().isEmpty() || DiaDeTexto(t) > 0;
}

// Date literals of one run: a file holds few distinct dates, and "now" is
// the moment the run started.
class Literales {
public:
    QString Fecha(const QString& t)
    {
        const auto i = fechas_.constFind(t);
        if (i != fechas_.constEnd()) return i.value();
        const double d = DiaDeTexto(t);
        const QString l = d > 0 ? RutinasBaseDatos::FechaSQL(qint32(d)) : QStringLiteral("NULL");
        fechas_.insert(t, l);
        return l;
    }
    // The moment is taken when a row first needs it and is then reused, so the rows of the run
    // that lack a date carry one and the same stamp.
    QString FechaOAhora(const QString& t)
    {
        const QString l = Fecha(t);
        if (l != QLatin1String("NULL")) return l;
        if (ahora_.isEmpty()) ahora_ = RutinasBaseDatos::FechaHoraActualSQL();
        return ahora_;
    }

private:
    QHash<QString, QString> fechas_;
    QString ahora_;
};

QString Usuario() { return Vb::RTrim(RutinasGenerales::UsuarioActual.Codigo); }

// One object serves one run: Correr sets up the members and the two passes rely on them. The kept
// lookups are not refreshed, so the object should not outlive the run.
class Importacion {
public:
    // Only the first character of the trimmed kind counts. A blank kind leaves tipo_ empty, which
    // Correr treats as the 400-character layout.
    Importacion(const QString& origen, const QString& tipo, const QString& archivo, bool renumerar)
        : origen_(origen), tipo_(tipo.trimmed().left(1)), archivo_(archivo), renumerar_(renumerar)
    {
    }
    bool Correr();

private:
    bool Lee(qint64 n, QByteArray& bytes);
    bool Rechaza(const QByteArray& bytes);
    // Text comparison follows the calendar here because both sides are eight characters in year,
    // month, day order: "20240131" sorts before "20240201".
    bool EnRango(const QString& fecha) const { return fecha >= desde_ && fecha <= hasta_; }
    bool FechasValidas(const QString& r) const;
    bool ImportesValidos(const QString& r) const;
    // A question of the checking pass: yes once per kind of row.
    bool Pregunta(bool& permitido, const QString& texto);
    bool Falla(const QString& texto);
    bool Revisa();
    bool Importa();
    bool InsertaCabecera(const QString& r, const QString& numero);
    bool InsertaRenglon(const QString& r, const QString& numero, const QString& cuenta, const QString& ccosto,
                        const QString& anegoc);
    bool Maestros(const QString& r, QString& cuenta, QString& ccosto, QString& anegoc);

    QString origen_, tipo_, archivo_;
    bool renumerar_;
    QFile entrada_;
    // Created by the first reject, so a run without rejects leaves the earlier file as it was.
    std::unique_ptr<QFile> rechazos_;
    qint64 rechazados_ = 0;
    int largo_ = 618;
    QChar marca_;
    qint64 registros_ = 0;
    // These limits let any date of eight digits through. They stay in force when the temporary
    // tables are used or the period row is not found.
    QString desde_ = QStringLiteral("00000000"), hasta_ = QStringLiteral("99999999");
    QString tablaC_, tablaI_;
    bool avisoFecha_ = false;
    // Each flag holds a Yes already given. A No need not be kept, because it ends the run.
    bool siCuentas_ = false, siCCostos_ = false, siANegocios_ = false, siCodigos_ = false;
    // masters read or created in this run (inside its transaction): each looked up once
    QHash<QString, Cuenta> cuentas_;
    QSet<QString> ccostos_, anegocios_, codigos_;
    QHash<QString, bool> existentes_;   // FECHA + ASIENTO of the file: found in the header table
    Literales lit_;
    QString usuario_ = Comillas(Usuario());
    bool Existente(const QString& fecha, const QString& asiento);
    Cuenta LeeCuentaVista(const QString& cuenta);
    bool ExisteCodigo(const QString& tabla, const QString& codigo);
};

bool Importacion::Existente(const QString& fecha, const QString& asiento)
{
    // Both answers are kept, and the question is first put before the run inserts the entry's
    // header. A false therefore stays false afterwards, and the run's own entries do not count as
    // existing ones.
    const QString clave = fecha + asiento;
    const auto i = existentes_.constFind(clave);
    if (i != existentes_.constEnd()) return i.value();
    const bool existe = ExisteAsiento(DiaDeTexto(fecha), asiento, tablaC_);
    existentes_.insert(clave, existe);
    return existe;
}

Cuenta Importacion::LeeCuentaVista(const QString& cuenta)
{
    const auto i = cuentas_.constFind(cuenta);
    if (i != cuentas_.constEnd()) return i.value();
    const Cuenta c = LeeCuenta(cuenta, ConexionContable);
    // A missing account is not remembered, so the second call, made after GrabaCuenta, reads the
    // table again and finds the new row.
    if (c.existe) cuentas_.insert(cuenta, c);
    return c;
}

bool Importacion::ExisteCodigo(const QString& tabla, const QString& codigo)
{
    QSet<QString>& vistos = tabla == QLatin1String("CCOSTOS") ? ccostos_ : anegocios_;
    if (vistos.contains(codigo)) return true;
    // Called for its side effect: the answer is left in RutinasGenerales::Encontrado, which has to
    // be read before another lookup overwrites it.
    if (tabla == QLatin1String("CCOSTOS")) NombreCentroCosto(codigo, ConexionContable);
    else NombreAreaNegocio(codigo, ConexionContable);
    if (RutinasGenerales::Encontrado) vistos.insert(codigo);
    return RutinasGenerales::Encontrado;
}

// The position follows from n, which counts from 0: with records of 618 bytes, n = 3 starts at
// byte 1854. A short read gives false, so callers can take the first character without testing the
// length.
bool Importacion::Lee(qint64 n, QByteArray& bytes)
{
    // the passes read in order: a seek only when a pass starts over
    if (entrada_.pos() != n * largo_ && !entrada_.seek(n * largo_)) return false;
    bytes = entrada_.read(largo_);
    Interfaz::DoEvents();
    return bytes.size() == largo_;
}

// Writes the bytes as they were read, before decoding or conversion, so the rejects keep the
// layout of the input. A false makes Importa stop and the run roll back.
bool Importacion::Rechaza(const QByteArray& bytes)
{
    if (!rechazos_) {
        // a run starts its own rejects: the file of an earlier run is emptied
        // never through a link someone left in its place
        rechazos_ = std::make_unique<QFile>();
        QString motivo;
        if (!Archivos::AbrirEscrituraPropia(*rechazos_, CarpetaEmpresa + QStringLiteral("VRTRECH.DAT"), &motivo)) {
            Interfaz::MsgBox(motivo, Interfaz::vbCritical, kTitulo);
            return false;
        }
    }
    ++rechazados_;
    return rechazos_->write(bytes) == bytes.size();
}

bool Importacion::FechasValidas(const QString& r) const
{
    // The entry date is the one date that may not be blank, as it is part of the entry's key.
    if (DiaDeTexto(Tomar(r, F::FECHA)) <= 0) return false;
    for (Campo c : {F::FECHAMOV, F::FECEMISION, F::FECMODI, F::FECALTA, F::FAJUSTE, F::hFECHAMOV, F::hFECALTA,
                    F::hFECMODI, F::FECORIG})
        if (!FechaValida(Tomar(r, c))) return false;
    return true;
}

bool Importacion::ImportesValidos(const QString& r) const
{
    for (Campo c : {F::IMPLOCAL, F::IMPEXTR, F::COTIZACION, F::IMPORTE})
        if (!ImporteValido(r, c)) return false;
    // The book amounts and the rate count only on a line with a SUBDIARIO. InsertaRenglon writes
    // NULL for them on the others, so their content there is no reason to reject the record.
    if (Tomar(r, F::SUBDIARIO).trimmed().isEmpty()) return true;
    // The amounts start at 197, 213 and so on up to 309, which ends at 324, right before
    // FECEMISION.
    for (int i = 0; i < 8; ++i)
        if (!ImporteValido(r, Campo{F::LIBRO.pos + 16 * i, 16})) return false;
    return ImporteValido(r, F::TASAIVA);
}

bool Importacion::Pregunta(bool& permitido, const QString& texto)
{
    // After a Yes the question is not put again for that kind of row. A No makes the callers
    // return false, which undoes the run.
    if (permitido) return true;
    permitido = Interfaz::MsgBox(texto, Interfaz::vbQuestion | Interfaz::vbYesNo, kTitulo) == Interfaz::vbYes;
    return permitido;
}

bool Importacion::Falla(const QString& texto)
{
    Interfaz::MsgBox(texto, Interfaz::vbInformation, QStringLiteral("Control Importación"));
    return false;
}

// The checking pass: masters created (inside the run's transaction) after a
// Yes, existing entries asked about.
bool Importacion::Revisa()
{
    QString ultima;
    QByteArray bytes;
    for (qint64 n = 0; n < registros_; ++n) {
        if (!Lee(n, bytes)) return false;
        const QString r = Ansi::Decodificar(bytes);
        // Passed over in silence here, while Importa stops the run at such a record.
        if (r.at(0) != QLatin1Char('1')) continue;
        // The same tests as in Importa: a record that will be rejected there must not cause
        // masters to be created here.
        if (!FechasValidas(r) || !ImportesValidos(r)) continue;
        if (!EnRango(Tomar(r, F::FECHA))) {
            if (!avisoFecha_)
                Interfaz::MsgBox(QStringLiteral("Fecha Fuera de Rango. Algunos Asientos NO serán incorporados."),
                                 Interfaz::vbInformation, kTitulo);
            avisoFecha_ = true;
            continue;
        }
        QString cuenta = Tomar(r, F::CUENTA).trimmed();
        if (cuenta.isEmpty()) cuenta = kZuq;
        Cuenta c = LeeCuentaVista(cuenta);
        const QString ccosto = Tomar(r, F::CCOSTO).trimmed(), anegoc = Tomar(r, F::ANEGOC).trimmed();
        if (!c.existe) {
            if (!Pregunta(siCuentas_, QStringLiteral("Cuenta ") + cuenta + QStringLiteral(" No Existe. \n")
                                          + QStringLiteral("Desea agregar las Cuentas Inexistentes?")))
                return false;
            // The new account will ask for a cost centre or a business area if this line names
            // one.
            if (!GrabaCuenta(cuenta, !ccosto.isEmpty(), !anegoc.isEmpty(), ConexionContable))
                return Falla(QStringLiteral("No se pudo Agregar la Cuenta."));
            c = LeeCuentaVista(cuenta);
        }
        // a cost centre or business area the line names, or the master when the account asks for one
        const auto maestro = [&](const QString& dado, const QString& genera, const QString& tabla, bool& permitido,
                                 const QString& nombre, const QString& articulo) {
            // There is nothing to check when the line leaves the code blank and the account does
            // not ask for it. A code that the line names is checked even if the account does not
            // ask.
            if (dado.isEmpty() && genera != QLatin1String("S")) return true;
            const QString codigo = dado.isEmpty() ? kZuq : dado;
            if (ExisteCodigo(tabla, codigo)) return true;
            if (!Pregunta(permitido, nombre + QLatin1Char(' ') + codigo + QStringLiteral(" No Existe. \n")
                                         + QStringLiteral("Desea agregar ") + articulo + QLatin1Char(' ') + nombre
                                         + QStringLiteral(" Inexistentes?")))
                return false;
            if (!GrabaCodigoContable(tabla, codigo, ConexionContable))
                return Falla(QStringLiteral("No se pudo Agregar el ") + nombre + QLatin1Char('.'));
            return true;
        };
        if (!maestro(ccosto, c.genCCosto, QStringLiteral("CCOSTOS"), siCCostos_, QStringLiteral("C. Costo"),
                     QStringLiteral("los")))
            return false;
        if (!maestro(anegoc, c.genANegoc, QStringLiteral("CCOSTO2"), siANegocios_, QStringLiteral("A. Negocio"),
                     QStringLiteral("las")))
            return false;
        const QString codigo = Tomar(r, F::CODIGO).trimmed();
        // A blank code counts as present and raises no question. The creation is told not to show
        // its own message, because Falla gives one.
        if (!codigos_.contains(codigo) && !ExisteCodigoComprobante(codigo, ConexionContable)) {
            if (!Pregunta(siCodigos_, QStringLiteral("Cód.Comprobante ") + codigo + QStringLiteral(" No Existe. \n")
                                          + QStringLiteral("Desea agregar los C.Comprobante Inexistentes?")))
                return false;
            if (!GrabaCodigoComprobante(codigo, ConexionContable, false))
                return Falla(QStringLiteral("No se pudo Agregar el C.Comprobante."));
        }
        codigos_.insert(codigo);
        const QString clave = Tomar(r, F::FECHA) + Tomar(r, F::ASIENTO);
        // Renumbered entries get new numbers, so an equal key in the table is no conflict.
        // Otherwise the question is put once for consecutive lines of an entry. A Yes only lets
        // the run go on: Importa later sends the existing entry to the rejects.
        if (!renumerar_ && clave != ultima) {
            ultima = clave;
            if (Existente(Tomar(r, F::FECHA), Tomar(r, F::ASIENTO))
                && Interfaz::MsgBox(QStringLiteral("Asiento ") + Tomar(r, F::FECHA) + QLatin1Char(' ') + Tomar(r, F::ASIENTO)
                                        + QStringLiteral(" Ya Existe.\nContinua Importación?"),
                                    Interfaz::vbQuestion | Interfaz::vbYesNo, kTitulo)
                       != Interfaz::vbYes)
                return false;
        }
    }
    return true;
}

// Settles the codes the line will be written with and creates missing masters without asking. For
// kind "1" Revisa has already asked; for the other kinds, which skip that pass, this is where they
// are created.
bool Importacion::Maestros(const QString& r, QString& cuenta, QString& ccosto, QString& anegoc)
{
    cuenta = Tomar(r, F::CUENTA).trimmed();
    if (cuenta.isEmpty()) cuenta = kZuq;
    ccosto = Tomar(r, F::CCOSTO).trimmed();
    anegoc = Tomar(r, F::ANEGOC).trimmed();
    Cuenta c = LeeCuentaVista(cuenta);
    if (!c.existe) {
        if (!GrabaCuenta(cuenta, !ccosto.isEmpty(), !anegoc.isEmpty(), ConexionContable)) return false;
        c = LeeCuentaVista(cuenta);
    }
    // Unlike in Revisa, a code that the account does not ask for is not looked up; it is written
    // as it came, blank or not.
    if (c.genCCosto == QLatin1String("S")) {
        if (ccosto.isEmpty()) ccosto = kZuq;
        if (!ExisteCodigo(QStringLiteral("CCOSTOS"), ccosto)) {
            if (!GrabaCodigoContable(QStringLiteral("CCOSTOS"), ccosto, ConexionContable)) return false;
            ccostos_.insert(ccosto);
        }
    }
    if (c.genANegoc == QLatin1String("S")) {
        if (anegoc.isEmpty()) anegoc = kZuq;
        if (!ExisteCodigo(QStringLiteral("CCOSTO2"), anegoc)) {
            if (!GrabaCodigoContable(QStringLiteral("CCOSTO2"), anegoc, ConexionContable)) return false;
            anegocios_.insert(anegoc);
        }
    }
    return true;
}

// The header comes from the first record accepted for the entry, and the header parts of its later
// records are not used. When renumbering, numero differs from the record's own ASIENTO.
bool Importacion::InsertaCabecera(const QString& r, const QString& numero)
{
    const QString u = usuario_;
    const QString numeroC = Tomar(r, F::hNUMERO);
    const QString real = Tomar(r, F::hNROREAL).trimmed().isEmpty() ? numeroC : Tomar(r, F::hNROREAL);
    const QString usrOrig = Tomar(r, F::USRORIG);
    // The values follow the order of the column list. Creation and modification are signed by the
    // current user, and the file's own user, if there is one, is kept in USRORIG.
    return RutinasBaseDatos::Ejecutar(
        QStringLiteral(" INSERT INTO ") + tablaC_
            + QStringLiteral(" (FECHA,ASIENTO,CODIGO,CASA,NUMERO,NROREAL,TEXTO,CODTEXT,REVERSION,REPETICION,ORIGEN,FECHAMOV,"
                             "LETRA,CLTEPROV,FECALTA,USUARIO,FECMODI,USRMODI,FECORIG,USRORIG,FILLER) VALUES (")
            + lit_.Fecha(Tomar(r, F::FECHA)) + QLatin1Char(',') + Comillas(numero) + QLatin1Char(',')
            + Comillas(Tomar(r, F::hCODIGO)) + QLatin1Char(',') + Comillas(Tomar(r, F::hCASA)) + QLatin1Char(',')
            + Comillas(numeroC) + QLatin1Char(',') + Comillas(real) + QLatin1Char(',') + Comillas(Tomar(r, F::TEXTO))
            + QLatin1Char(',') + Comillas(Tomar(r, F::CODTEXT)) + QLatin1Char(',') + Comillas(Tomar(r, F::REVERSION))
            + QLatin1Char(',') + Comillas(Tomar(r, F::REPETICION)) + QLatin1Char(',') + Comillas(Tomar(r, F::ORIGEN))
            + QLatin1Char(',') + lit_.Fecha(Tomar(r, F::hFECHAMOV)) + QLatin1Char(',') + Comillas(Tomar(r, F::hLETRA))
            + QLatin1Char(',') + Comillas(Tomar(r, F::CLTEPROV)) + QLatin1Char(',') + lit_.FechaOAhora(Tomar(r, F::hFECALTA))
            + QLatin1Char(',') + u + QLatin1Char(',') + lit_.FechaOAhora(Tomar(r, F::hFECMODI)) + QLatin1Char(',') + u
            + QLatin1Char(',') + lit_.FechaOAhora(Tomar(r, F::FECORIG)) + QLatin1Char(',')
            + (usrOrig.trimmed().isEmpty() ? u : Comillas(usrOrig)) + QStringLiteral(",NULL)"),
        ConexionContable, QStringLiteral("Graba Cabecera Asiento"));
}

bool Importacion::InsertaRenglon(const QString& r, const QString& numero, const QString& cuenta,
                                 const QString& ccosto, const QString& anegoc)
{
    // Whatever is not "D" counts as a credit. IMPSLOCAL and IMPSEXTR repeat the amounts with a
    // sign, so a debit of 100.00 goes in as 100.00 and a credit as -100.00.
    const bool debe = Tomar(r, F::DH) == QLatin1String("D");
    const double ml = Importe(r, F::IMPLOCAL, 2);
    double me = Importe(r, F::IMPEXTR, 2);
    // Has to come before the rate is worked out, so that kind "5" gets a zero rate along with the
    // zero foreign amount.
    if (ParametrosEmpresa.EnlaceContable == QLatin1String("C")) me = 0;
    double cotizacion = Importe(r, F::COTIZACION, 4);
    // The 400-character layout has no rate, so kind "5" derives it: 1500.00 local over 100.00
    // foreign gives 15.0000. A zero on either side gives 0, which also avoids dividing by zero.
    // Other kinds read with that layout get 0.
    if (tipo_ == QLatin1String("5"))
        cotizacion = ml != 0 && me != 0 ? RutinasGenerales::RedondeaDecimales(ml / me, 4) : 0;
    else if (marca_ == QLatin1Char('5'))
        cotizacion = 0;
    const bool libro = !Tomar(r, F::SUBDIARIO).trimmed().isEmpty();
    QString valoresLibro;
    // Eight values for the columns NETOGRAVADO to RETIVA, in the order of the record. Each brings
    // its own leading comma, which is why the statement below adds none before them.
    for (int i = 0; i < 8; ++i)
        valoresLibro += QLatin1Char(',') + (libro ? NumeroSQL(Importe(r, Campo{F::LIBRO.pos + 16 * i, 16}, 2))
                                                  : QStringLiteral("NULL"));
    const QString numeroL = Tomar(r, F::NUMERO);
    const QString real = Tomar(r, F::NROREAL).trimmed().isEmpty() ? numeroL : Tomar(r, F::NROREAL);
    const QString fajuste = Tomar(r, F::FAJUSTE).trimmed().isEmpty() ? Tomar(r, F::FECHA) : Tomar(r, F::FAJUSTE);
    const QString u = usuario_;
    return RutinasBaseDatos::Ejecutar(
        QStringLiteral(" INSERT INTO ") + tablaI_
            + QStringLiteral(" (FECHA,ASIENTO,RNG,CUENTA,CCOSTO,ANEGOC,CODIGO,CASA,NUMERO,NROREAL,DH,IMPLOCAL,IMPEXTR,"
                             "IMPSLOCAL,IMPSEXTR,COTIZACION,CONCEPTO,LETRA,IMPORTE,FECHAMOV,SUBDIARIO,NETOGRAVADO,NOGRAVADO,"
                             "IMPINTERNO,IVA,IVANOINS,PRECIVA,PERCIBTOS,RETIVA,FECEMISION,TASAIVA,FAJUSTE,FECALTA,FECMODI,"
                             "USUARIO,USRMODI) VALUES (")
            + lit_.Fecha(Tomar(r, F::FECHA)) + QLatin1Char(',') + Comillas(numero) + QLatin1Char(',')
            + Comillas(Tomar(r, F::RNG)) + QLatin1Char(',') + Comillas(cuenta) + QLatin1Char(',') + Comillas(ccosto)
            + QLatin1Char(',') + Comillas(anegoc) + QLatin1Char(',') + Comillas(Tomar(r, F::CODIGO)) + QLatin1Char(',')
            + Comillas(Tomar(r, F::CASA)) + QLatin1Char(',') + Comillas(numeroL) + QLatin1Char(',') + Comillas(real)
            + QLatin1Char(',') + Comillas(Tomar(r, F::DH)) + QLatin1Char(',') + NumeroSQL(ml) + QLatin1Char(',')
            + NumeroSQL(me) + QLatin1Char(',') + NumeroSQL(debe ? ml : -ml) + QLatin1Char(',') + NumeroSQL(debe ? me : -me)
            + QLatin1Char(',') + NumeroSQL(cotizacion) + QLatin1Char(',') + Comillas(Tomar(r, F::CONCEPTO))
            + QLatin1Char(',') + Comillas(Tomar(r, F::LETRA)) + QLatin1Char(',') + NumeroSQL(Importe(r, F::IMPORTE, 2))
            + QLatin1Char(',') + lit_.Fecha(Tomar(r, F::FECHAMOV)) + QLatin1Char(',') + Comillas(Tomar(r, F::SUBDIARIO))
            + valoresLibro + QLatin1Char(',') + (libro ? lit_.Fecha(Tomar(r, F::FECEMISION)) : QStringLiteral("NULL"))
            + QLatin1Char(',') + (libro ? NumeroSQL(Importe(r, F::TASAIVA, 2)) : QStringLiteral("NULL"))
            + QLatin1Char(',') + lit_.Fecha(fajuste) + QLatin1Char(',') + lit_.FechaOAhora(Tomar(r, F::FECALTA))
            + QLatin1Char(',') + lit_.FechaOAhora(Tomar(r, F::FECMODI)) + QLatin1Char(',') + u + QLatin1Char(',') + u
            + QLatin1Char(')'),
        ConexionContable, QStringLiteral("Graba Renglón ") + Tomar(r, F::RNG));
}

bool Importacion::Importa()
{
    QHash<QString, QString> asientos;   // FECHA + ASIENTO of the file -> number in the database
    asientos.reserve(1024);
    // Key of the entry now being skipped. Its following records go to the rejects without another
    // lookup or question, until an accepted line clears it.
    QString saltada;
    qint64 cuenta = 0;
    QByteArray bytes;
    for (qint64 n = 0; n < registros_; ++n) {
        if (!Lee(n, bytes)) return false;
        const QString leido = Ansi::Decodificar(bytes);
        // The mark is tested on the record as read, since Convierte puts a "1" in the first
        // position. Kind "6" also admits records marked "7". Another mark ends the whole run
        // instead of rejecting one record.
        if (leido.at(0) != marca_ && !(tipo_ == QLatin1String("6") && leido.at(0) == QLatin1Char('7'))) {
            Interfaz::MsgBox(QStringLiteral("El Formato No Coincide"), Interfaz::vbInformation, kTitulo);
            return false;
        }
        const QString r = tipo_ == QLatin1String("1") ? leido : Convierte(leido, tipo_.isEmpty() ? QChar() : tipo_.at(0), origen_);
        // a date that is no date, an amount that is no number, or a date
        // outside the open period: rejected
        if (!FechasValidas(r) || !ImportesValidos(r) || !EnRango(Tomar(r, F::FECHA))) {
            if (!Rechaza(bytes)) return false;
            continue;
        }
        // Built from the number in the file, not the new one, so the lines of an entry still meet
        // after renumbering, even if other entries lie between them.
        const QString clave = Tomar(r, F::FECHA) + Tomar(r, F::ASIENTO);
        if (!saltada.isEmpty() && clave == saltada) {
            if (!Rechaza(bytes)) return false;
            continue;
        }
        QString numero;
        const auto hallada = asientos.constFind(clave);
        if (hallada != asientos.constEnd()) {
            numero = hallada.value();
        } else {
            const double dia = DiaDeTexto(Tomar(r, F::FECHA));
            if (renumerar_) {
                numero = ProximoAsiento(dia, Tomar(r, F::ASIENTO), ConexionContable);
                if (numero.isEmpty()) {
                    Interfaz::MsgBox(QStringLiteral("No hay un número de asiento libre para ") + Tomar(r, F::ASIENTO).trimmed()
                                         + QLatin1Char('.'),
                                     Interfaz::vbCritical, kTitulo);
                    return false;
                }
            } else {
                numero = Tomar(r, F::ASIENTO).trimmed();
                if (Existente(Tomar(r, F::FECHA), Tomar(r, F::ASIENTO))) {
                    saltada = clave;
                    if (!Rechaza(bytes)) return false;
                    continue;
                }
            }
            // Entry 20001 is the first to ask. A Yes does not import it: its records go to the
            // rejects, and the next new entry asks again. A No undoes the run.
            if (++cuenta > TopeAsientosImportacion) {
                if (Interfaz::MsgBox(QStringLiteral("Asiento ") + Tomar(r, F::FECHA) + QLatin1Char(' ') + Tomar(r, F::ASIENTO)
                                         + QStringLiteral(" Supera Tope\nContinua Importación?"),
                                     Interfaz::vbQuestion | Interfaz::vbYesNo, kTitulo)
                    != Interfaz::vbYes)
                    return false;
                saltada = clave;
                if (!Rechaza(bytes)) return false;
                continue;
            }
            if (!InsertaCabecera(r, numero)) return false;
            asientos.insert(clave, numero);
        }
        QString cuentaL, ccosto, anegoc;
        if (!Maestros(r, cuentaL, ccosto, anegoc)) return false;
        if (!InsertaRenglon(r, numero, cuentaL, ccosto, anegoc)) return false;
        saltada.clear();
    }
    return true;
}

bool Importacion::Correr()
{
    if (TipoBaseContable.isEmpty() || !ConexionContable) return false;
    if (tipo_ == QLatin1String("2") || tipo_ == QLatin1String("3") || tipo_ == QLatin1String("4")) return false;
    if (tipo_ == QLatin1String("1") && !ParametrosEmpresa.AsientoConUsuarioOrigen) {
        Interfaz::MsgBox(QStringLiteral("La Generación Directa de Asientos sólo puede ser a Contabilidad Versión 12."),
                         Interfaz::vbInformation, QStringLiteral("Generación Directa"));
        return false;
    }
    // The older lengths agree with the header shifts in Convierte: 602 - 16 = 586 and 602 - 20 =
    // 582.
    if (tipo_ == QLatin1String("1")) largo_ = 618, marca_ = QLatin1Char('1');
    else if (tipo_ == QLatin1String("0")) largo_ = 602, marca_ = QLatin1Char('0');
    else if (tipo_ == QLatin1String("8")) largo_ = 586, marca_ = QLatin1Char('8');
    else if (tipo_ == QLatin1String("6")) largo_ = 582, marca_ = QLatin1Char('6');
    else largo_ = 400, marca_ = QLatin1Char('5');
    // a regular file only: a device or a FIFO would never end
    const Archivos::Lectura l = Archivos::AbrirLectura(entrada_, archivo_, kMaximoEntrada);
    if (l != Archivos::Lectura::Leido) {
        Interfaz::MsgBox(l == Archivos::Lectura::NoRegular || l == Archivos::Lectura::Grande
                             ? Archivos::MotivoLectura(l, archivo_, kMaximoEntrada)
                             : QStringLiteral("No se puede leer ") + archivo_,
                         Interfaz::vbCritical, kTitulo);
        return false;
    }
    // A last piece shorter than a record is not counted: 1300 bytes in records of 618 give 2, and
    // 64 bytes stay unread.
    registros_ = entrada_.size() / largo_;
    if (registros_ == 0) return true;
    // The period limits are read for the definitive tables alone; entries bound for the temporary
    // ones are not held to a period.
    const bool temporales = ParametrosEmpresa.OpcionEnlaceContable4 == QLatin1String("S");
    tablaC_ = temporales ? QStringLiteral("ASIENTTC") : QStringLiteral("ASIENTOC");
    tablaI_ = temporales ? QStringLiteral("ASIENTTI") : QStringLiteral("ASIENTOI");
    if (!temporales) {
        Recordset rs;
        if (RutinasBaseDatos::AbrirRecordset(rs, QStringLiteral("SELECT FUNCION FROM TABLASC WHERE CLAVE = 'CG00107'"),
                                             TipoCursorGestion, UbicacionCursorGestion, ConexionContable)) {
            // The first eight characters are the start of the open period and the eight from
            // offset 10 its end, as in "20240101  20241231".
            const QString f = rs.Texto(QStringLiteral("FUNCION"));
            desde_ = f.mid(0, 8).leftJustified(8, QLatin1Char(' '));
            hasta_ = f.mid(10, 8).leftJustified(8, QLatin1Char(' '));
        }
        rs.Close();
    }
    // one transaction holds the masters of the checking pass and the entries
    RutinasBaseDatos::Transaccion(ConexionContable, QStringLiteral("B"), true);
    // Importa runs only if Revisa agrees, and a false from either takes back the new masters as
    // well. The rejects file lies outside the transaction and keeps what was written to it.
    bool ok = tipo_ != QLatin1String("1") || Revisa();
    ok = ok && Importa();
    RutinasBaseDatos::Transaccion(ConexionContable, ok ? QStringLiteral("C") : QStringLiteral("R"), true);
    return ok;
}

} // namespace

// True means that the run reached its end or that the file had no whole record. Some records, or
// all of them, may still have gone to the rejects.
bool ImportaAsientos(const QString& origen, const QString& tipoArchivo, const QString& archivo, bool renumerar)
{
    Importacion i(origen, tipoArchivo, archivo, renumerar);
    return i.Correr();
}

} // namespace RutinasQuimel
