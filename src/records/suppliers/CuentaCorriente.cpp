/*
 * Keeps current-account tables in which a head row carries the balance of its group, the rows
 * sharing party, CABEZA and CODCABEZA. A row whose APLICADO is all zeros is a head; the others are
 * applied to it. The table name, party column and total/balance column pairs come from the
 * parameters, so the logic isn't tied to one table. Before a write the hooks fill derived columns
 * in the record; after it, the balance and head currency are recomputed in the database. Deleting
 * or annulling an applied row also recomputes the balance.
 */
#include "records/suppliers/CuentaCorriente.h"

#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

namespace Registros {

namespace {
const QString kTituloLeer = QStringLiteral("Leyendo Cuenta Corriente");
const QString kTituloSaldo = QStringLiteral("Actualizando el Saldo en Cuenta Corriente");
const QString kTituloMoneda = QStringLiteral("Actualizando la Moneda Origen Cabeza en Cuenta Corriente");

int Columna(const Definicion& d, const char* nombre)
{
    // A column missing from the definition ends the program here, so the indexes kept by the
    // constructor are never negative.
    const int i = d.Indice(QLatin1String(nombre));
    if (i < 0) qFatal("Cuenta corriente: %s sin la columna %s", qPrintable(d.tabla), nombre);
    return i;
}
} // namespace

// Only the address of the parameters is kept, so they must outlive the record. Column positions
// are resolved once here, and each total stays paired with its balance column.
CuentaCorriente::CuentaCorriente(const Definicion& def, const ParametrosCuenta& p)
    : RegistroEntidad(def), par_(&p)
{
    iParte_ = Columna(def, p.parte);
    iCabeza_ = Columna(def, "CABEZA");
    iCodCabeza_ = Columna(def, "CODCABEZA");
    iAplicado_ = Columna(def, "APLICADO");
    iCodAplicad_ = Columna(def, "CODAPLICAD");
    iNroInterno_ = Columna(def, "NROINTERNO");
    iMonedaOrig_ = Columna(def, "MONEDAORIG");
    iMonedaCab_ = Columna(def, "MONEDACAB");
    iSigno_ = Columna(def, "SIGNO");
    iSignoSaldo_ = Columna(def, "SIGNOSALDO");
    for (const auto& [total, saldo] : p.importes) iImportes_.push_back({Columna(def, total), Columna(def, saldo)});
}

QString CuentaCorriente::TextoInexistente(const QStringList& claves) const
{
    // A null name in the parameters selects the generic text, which leaves the key out.
    if (!par_->nombreEnMensajes) return QStringLiteral("Movimiento Inexistente.");
    return QLatin1String(par_->nombreEnMensajes) + claves.join(QLatin1Char(' ')) + QStringLiteral(" Inexistente.");
}

QString CuentaCorriente::TextoExistente(const QStringList& claves) const
{
    if (!par_->nombreEnMensajes) return QStringLiteral("Movimiento Existente.");
    return QLatin1String(par_->nombreEnMensajes) + claves.join(QLatin1Char(' ')) + QStringLiteral(" Existente.");
}

// True when no character differs from '0': "00000000" is a head, "00001234" is not. An empty
// string also counts as a head, because the loop finds nothing to reject.
bool CuentaCorriente::EsCabeza(const QString& aplicado)
{
    for (QChar c : aplicado)
        if (c != QLatin1Char('0')) return false;
    return true;
}

// Selects the whole group, the head and the rows applied to it. Callers append further conditions
// to it, so it must stay the last clause of the statement up to that point.
QString CuentaCorriente::CondicionCabeza(const QString& parte, const QString& cabeza, const QString& codCabeza) const
{
    return QStringLiteral(" WHERE ") + QLatin1String(par_->parte) + QStringLiteral(" = ") + Comillas(parte) +
           QStringLiteral(" AND CABEZA = ") + Comillas(cabeza) + QStringLiteral(" AND CODCABEZA = ") + Comillas(codCabeza);
}

// Narrows the group to its head row. The zeros are as many as the characters of CABEZA, so
// "00001234" looks for APLICADO "00000000"; a head stored with another number of zeros would not
// match by text.
QString CuentaCorriente::CondicionFilaCabeza(const QString& cabeza, const QString& codCabeza) const
{
    return QStringLiteral(" AND APLICADO = ") + Comillas(QString(cabeza.size(), QLatin1Char('0'))) +
           QStringLiteral(" AND CODAPLICAD = ") + Comillas(codCabeza);
}

bool CuentaCorriente::LeerPorInterno(const QString& IDParte, const QString& IDNumeroInterno, const QString& IDCodigo,
                                     bool MensajeInexistente)
{
    // A blank argument falls back to the value the record holds now; a non-blank one is used as
    // passed, without trimming.
    const QString p = Vb::Trim(IDParte).isEmpty() ? LeeTexto(iParte_) : IDParte;
    const QString n = Vb::Trim(IDNumeroInterno).isEmpty() ? LeeTexto(iNroInterno_) : IDNumeroInterno;
    const QString c = Vb::Trim(IDCodigo).isEmpty() ? LeeTexto(iCodAplicad_) : IDCodigo;
    const QString s = QStringLiteral("SELECT * FROM ") + QLatin1String(par_->tabla) + QStringLiteral(" WHERE ") +
                      QLatin1String(par_->parte) + QStringLiteral(" = ") + Comillas(p) +
                      QStringLiteral(" AND NROINTERNO = ") + Comillas(n) + QStringLiteral(" AND CODAPLICAD = ") +
                      Comillas(c) + QStringLiteral(" ORDER BY CABEZA,CODCABEZA,APLICADO,CODAPLICAD");
    return LeerSentencia(s, kTituloLeer, MensajeInexistente,
                         QStringLiteral("Cuenta Corriente ") + p + QLatin1Char(' ') + c + QLatin1Char(' ') + n +
                             QStringLiteral(" Inexistente."));
}

bool CuentaCorriente::Eliminar(const QString& IDParte, const QString& IDCabeza, const QString& IDCodcabeza,
                               const QString& IDAplicado, const QString& IDCodaplicad)
{
    const QString titulo = QStringLiteral("Eliminando Cuenta Corriente");
    // The resolved keys keep this order: party, CABEZA, CODCABEZA, APLICADO, CODAPLICAD. So k[3]
    // tells a head from an applied row and the first three identify the group.
    const QStringList k = ResolverClaves({IDParte, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad});
    if (!EjecutarEnFila(BorraDe() + QLatin1Char(' ') + QLatin1String(par_->tabla) + CondicionClave(k), titulo, k))
        return false;
    // Removing an applied row changes what the head has pending. When the head itself goes, the
    // row that holds the balance is gone, so there is nothing to update.
    if (!EsCabeza(k[3])) return ActualizarSaldo(k[0], k[1], k[2]);
    return true;
}

bool CuentaCorriente::Anular(const QString& IDParte, const QString& IDCabeza, const QString& IDCodcabeza,
                             const QString& IDAplicado, const QString& IDCodaplicad)
{
    const QString titulo = QStringLiteral("Anulando Cuenta Corriente");
    const QStringList k = ResolverClaves({IDParte, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad});
    // Every total and balance pair is set to zero, whatever pairs the parameters list. The row
    // stays in the table, stamped with date and user.
    QString ceros;
    for (const auto& [total, saldo] : par_->importes)
        ceros += QLatin1Char(',') + QLatin1String(total) + QStringLiteral("=0,") + QLatin1String(saldo) +
                 QStringLiteral("=0");
    const QString s = QStringLiteral("UPDATE ") + QLatin1String(par_->tabla) + QStringLiteral(" SET FECANULACION=") +
                      FechaNow() + QStringLiteral(",USRANULACION=") + Comillas(Usuario()) + ceros +
                      QStringLiteral(",SIGNO=0,SIGNOSALDO=0") + CondicionClave(k);
    if (!EjecutarEnFila(s, titulo, k)) return false;
    // With its amounts and signs at zero, the annulled row adds nothing to the sum, so the head's
    // balance becomes that of the remaining rows.
    if (!EsCabeza(k[3])) return ActualizarSaldo(k[0], k[1], k[2]);
    return true;
}

// Recomputes the balances from all rows of the group instead of adjusting the stored ones, so
// repeating the call gives the same result. For example, a head of 100 with sign product 1 and an
// applied row of 30 with product -1 leave 70 in the head.
bool CuentaCorriente::ActualizarSaldo(const QString& IDParte, const QString& IDCabeza, const QString& IDCodcabeza)
{
    const QString cabeza = CondicionCabeza(IDParte, IDCabeza, IDCodcabeza);
    // SALDOML -> alias SALML
    auto alias = [](const char* saldo) { return QStringLiteral("SAL") + QLatin1String(saldo).mid(5); };
    QString sumas;
    for (const auto& [total, saldo] : par_->importes)
        sumas += QStringLiteral(", SUM(") + QLatin1String(total) + QStringLiteral(" * SIGNO * SIGNOSALDO) AS ") +
                 alias(saldo);
    Recordset rs;
    // mid(2) drops the comma and space that start the list of sums.
    const int hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT ") + sumas.mid(2) + QStringLiteral(" FROM ") +
                                                QLatin1String(par_->tabla) + cabeza,
                                            rs, kTituloSaldo, kTituloSaldo);
    // A negative result is a failure, while zero means there is no row to work from and counts as
    // success.
    if (hay < 0) return false;
    if (hay == 0) {
        CerrarLectura(rs);
        return true;
    }
    QString asignaciones;
    bool primera = true;
    for (const auto& [total, saldo] : par_->importes) {
        // Rounding to two decimals keeps floating-point residue from the sums out of the stored
        // balance.
        const double v = clsConexion::Redondear(rs.Numero(alias(saldo)), 2);
        asignaciones += (primera ? QString() : QStringLiteral(",")) + QLatin1String(saldo) +
                        (primera ? QStringLiteral(" =") : QStringLiteral("=")) + TextoNumero(v);
        primera = false;
    }
    // The values are already in the text of the assignments, so the reader can be closed before
    // the update runs.
    CerrarLectura(rs);
    return EjecutarEscritura(QStringLiteral("UPDATE ") + QLatin1String(par_->tabla) + QStringLiteral(" SET ") +
                                 asignaciones + cabeza + CondicionFilaCabeza(IDCabeza, IDCodcabeza),
                             kTituloSaldo);
}

// Copies the head's original currency to MONEDACAB across the whole group, so applied rows carry
// it too.
bool CuentaCorriente::ActualizarMonedaCab(const QString& IDParte, const QString& IDCabeza, const QString& IDCodcabeza)
{
    const QString cabeza = CondicionCabeza(IDParte, IDCabeza, IDCodcabeza);
    Recordset rs;
    // Applied rows can share the head's document code. Ordering by APLICADO places the all-zero
    // value ahead of other digits, and the currency is taken from the first row.
    const int hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT MONEDAORIG FROM ") + QLatin1String(par_->tabla) +
                                                cabeza + QStringLiteral(" AND CODAPLICAD = ") + Comillas(IDCodcabeza) +
                                                QStringLiteral(" ORDER BY ") + QLatin1String(par_->parte) +
                                                QStringLiteral(",CABEZA,CODCABEZA,APLICADO,CODAPLICAD"),
                                            rs, kTituloMoneda, kTituloMoneda);
    if (hay < 0) return false;
    if (hay == 0) {
        CerrarLectura(rs);
        return true;
    }
    const QString m = Comillas(rs.Texto(QStringLiteral("MONEDAORIG")));
    CerrarLectura(rs);
    // Only rows with a different currency are written. The NULL test is needed because a
    // comparison with NULL is not true in SQL, and those rows would otherwise be skipped.
    return EjecutarEscritura(QStringLiteral("UPDATE ") + QLatin1String(par_->tabla) + QStringLiteral(" SET MONEDACAB = ") +
                                 m + cabeza + QStringLiteral(" AND (MONEDACAB <> ") + m +
                                 QStringLiteral(" OR MONEDACAB IS NULL)"),
                             kTituloMoneda);
}

void CuentaCorriente::AntesDeInsertar()
{
    const bool cabeza = EsCabeza(LeeTexto(iAplicado_));
    // An empty internal number takes the row's own document number: CABEZA for a head, APLICADO
    // for an applied row. A number already given is kept.
    if (LeeTexto(iNroInterno_).isEmpty()) PoneTexto(iNroInterno_, LeeTexto(cabeza ? iCabeza_ : iAplicado_));
    const double signo = double(LeeEntero(iSigno_)) * double(LeeEntero(iSignoSaldo_));
    // A head starts with its signed total, for example 250 with signs 1 and -1 gives -250. Applied
    // rows start at zero because the balance lives only in the head.
    for (const auto& [total, saldo] : iImportes_) PoneDoble(saldo, cabeza ? LeeDoble(total) * signo : 0.0);
    if (cabeza) PoneTexto(iMonedaCab_, LeeTexto(iMonedaOrig_));
}

void CuentaCorriente::AntesDeActualizar()
{
    // Only the currency is refreshed before an update; the balance is recomputed after the write,
    // once the table holds the new amounts.
    if (EsCabeza(LeeTexto(iAplicado_))) PoneTexto(iMonedaCab_, LeeTexto(iMonedaOrig_));
}

bool CuentaCorriente::DespuesDeGrabar(const QString&, bool)
{
    // Both arguments are ignored, so the recalculation runs for any kind of save. It needs the row
    // already written, since the sums are read from the table, and a failed balance update skips
    // the currency step.
    if (!ActualizarSaldo(LeeTexto(iParte_), LeeTexto(iCabeza_), LeeTexto(iCodCabeza_))) return false;
    return ActualizarMonedaCab(LeeTexto(iParte_), LeeTexto(iCabeza_), LeeTexto(iCodCabeza_));
}

} // namespace Registros
