#include "records/suppliers/ClsCtapro.h"

#include "data/RutinasBaseDatos.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

using namespace Registros;

namespace {

Definicion CreaDefinicion()
{
    Definicion d(QStringLiteral("CTAPRO"), QStringLiteral("Cuenta Corriente"),
                 RIVI_DEFCOLUMNAS(CLSCTAPRO_COLUMNAS));
    d.clave = {ClsCtapro::cPROVEEDOR, ClsCtapro::cCABEZA, ClsCtapro::cCODCABEZA, ClsCtapro::cAPLICADO,
               ClsCtapro::cCODAPLICAD};
    d.sellos = FormaSellos::Sentencia;
    d.sellosModificacion = true;
    d.columnas[ClsCtapro::cUSRANULACION].banderas |= SinComparar;
    d.columnas[ClsCtapro::cMONEDACAB].banderas |= SinDiferencias;
    return d.Preparar();
}

const QString kTituloLeer = QStringLiteral("Leyendo Cuenta Corriente");
const QString kTituloSaldo = QStringLiteral("Actualizando el Saldo en Cuenta Corriente");
const QString kTituloMoneda = QStringLiteral("Actualizando la Moneda Origen Cabeza en Cuenta Corriente");

} // namespace

const Definicion& ClsCtapro::Definicion()
{
    static const Registros::Definicion d = CreaDefinicion();
    return d;
}

ClsCtapro::ClsCtapro() : RegistroEntidad(Definicion()) {}

bool ClsCtapro::EsCabeza(const QString& aplicado)
{
    for (QChar c : aplicado)
        if (c != QLatin1Char('0')) return false;
    return true;
}

bool ClsCtapro::Leer(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza,
                     const QString& IDAplicado, const QString& IDCodaplicad, bool MensajeInexistente,
                     const QString& poClausula)
{
    return LeerClave({IDProveedor, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad}, MensajeInexistente, poClausula);
}

bool ClsCtapro::LeerPorInterno(const QString& IDProveedor, const QString& IDNumeroInterno, const QString& IDCodigo,
                               bool MensajeInexistente)
{
    const QString p = Vb::Trim(IDProveedor).isEmpty() ? Proveedor() : IDProveedor;
    const QString n = Vb::Trim(IDNumeroInterno).isEmpty() ? NROINTERNO() : IDNumeroInterno;
    const QString c = Vb::Trim(IDCodigo).isEmpty() ? CODAPLICAD() : IDCodigo;
    const QString s = QStringLiteral("SELECT * FROM CTAPRO WHERE PROVEEDOR = ") + Comillas(p) +
                      QStringLiteral(" AND NROINTERNO = ") + Comillas(n) + QStringLiteral(" AND CODAPLICAD = ") +
                      Comillas(c) + QStringLiteral(" ORDER BY CABEZA,CODCABEZA,APLICADO,CODAPLICAD");
    return LeerSentencia(s, kTituloLeer, MensajeInexistente,
                         QStringLiteral("Cuenta Corriente ") + p + QLatin1Char(' ') + c + QLatin1Char(' ') + n +
                             QStringLiteral(" Inexistente."));
}

bool ClsCtapro::Existe(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza,
                       const QString& IDAplicado, const QString& IDCodaplicad, bool MensajeExistente)
{
    return ExisteClave({IDProveedor, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad}, MensajeExistente);
}

bool ClsCtapro::Eliminar(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza,
                         const QString& IDAplicado, const QString& IDCodaplicad)
{
    const QString titulo = QStringLiteral("Eliminando Cuenta Corriente");
    const QStringList k = ResolverClaves({IDProveedor, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad});
    if (!EjecutarEnFila(BorraDe() + QStringLiteral(" CTAPRO") + CondicionClave(k), titulo, k)) return false;
    if (!EsCabeza(k[3])) return ActualizarSaldo(k[0], k[1], k[2]);
    return true;
}

bool ClsCtapro::Anular(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza,
                       const QString& IDAplicado, const QString& IDCodaplicad)
{
    const QString titulo = QStringLiteral("Anulando Cuenta Corriente");
    const QStringList k = ResolverClaves({IDProveedor, IDCabeza, IDCodcabeza, IDAplicado, IDCodaplicad});
    const QString s = QStringLiteral("UPDATE CTAPRO SET FECANULACION=") + FechaNow() + QStringLiteral(",USRANULACION=") +
                      Comillas(Usuario()) +
                      QStringLiteral(",TOTALML=0,SALDOML=0,TOTALME=0,SALDOME=0,TOTALMT=0,SALDOMT=0,SIGNO=0,SIGNOSALDO=0") +
                      CondicionClave(k);
    if (!EjecutarEnFila(s, titulo, k)) return false;
    if (!EsCabeza(k[3])) return ActualizarSaldo(k[0], k[1], k[2]);
    return true;
}

bool ClsCtapro::ActualizarSaldo(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza)
{
    const QString cabeza = QStringLiteral(" WHERE PROVEEDOR = ") + Comillas(IDProveedor) + QStringLiteral(" AND CABEZA = ") +
                           Comillas(IDCabeza) + QStringLiteral(" AND CODCABEZA = ") + Comillas(IDCodcabeza);
    Recordset rs;
    const int hay = AbrirLecturaDeEscritura(
        QStringLiteral("SELECT SUM(TOTALML * SIGNO * SIGNOSALDO) AS SALML, SUM(TOTALME * SIGNO * SIGNOSALDO) AS SALME"
                       ", SUM(TOTALMT * SIGNO * SIGNOSALDO) AS SALMT FROM CTAPRO ") +
            cabeza.mid(1),
        rs, kTituloSaldo, kTituloSaldo);
    if (hay < 0) return false;
    if (hay == 0) {
        CerrarLectura(rs);
        return true;
    }
    const double ml = clsConexion::Redondear(rs.Numero(QStringLiteral("SALML")), 2);
    const double me = clsConexion::Redondear(rs.Numero(QStringLiteral("SALME")), 2);
    const double mt = clsConexion::Redondear(rs.Numero(QStringLiteral("SALMT")), 2);
    CerrarLectura(rs);
    return EjecutarEscritura(QStringLiteral("UPDATE CTAPRO SET SALDOML =") + TextoNumero(ml) + QStringLiteral(",SALDOME=") +
                                 TextoNumero(me) + QStringLiteral(",SALDOMT=") + TextoNumero(mt) + cabeza +
                                 QStringLiteral(" AND APLICADO = ") +
                                 Comillas(QString(IDCabeza.size(), QLatin1Char('0'))) +
                                 QStringLiteral(" AND CODAPLICAD = ") + Comillas(IDCodcabeza),
                             kTituloSaldo);
}

bool ClsCtapro::ActualizarMonedaCab(const QString& IDProveedor, const QString& IDCabeza, const QString& IDCodcabeza)
{
    const QString cabeza = QStringLiteral(" WHERE PROVEEDOR = ") + Comillas(IDProveedor) + QStringLiteral(" AND CABEZA = ") +
                           Comillas(IDCabeza) + QStringLiteral(" AND CODCABEZA = ") + Comillas(IDCodcabeza);
    Recordset rs;
    const int hay = AbrirLecturaDeEscritura(QStringLiteral("SELECT MONEDAORIG FROM CTAPRO") + cabeza +
                                                QStringLiteral(" AND CODAPLICAD = ") + Comillas(IDCodcabeza) +
                                                QStringLiteral(" ORDER BY PROVEEDOR,CABEZA,CODCABEZA,APLICADO,CODAPLICAD"),
                                            rs, kTituloMoneda, kTituloMoneda);
    if (hay < 0) return false;
    if (hay == 0) {
        CerrarLectura(rs);
        return true;
    }
    const QString m = RutinasBaseDatos::Comillas(rs.Texto(QStringLiteral("MONEDAORIG")));
    CerrarLectura(rs);
    return EjecutarEscritura(QStringLiteral("UPDATE CTAPRO SET MONEDACAB = ") + m + cabeza +
                                 QStringLiteral(" AND (MONEDACAB <> ") + m + QStringLiteral(" OR MONEDACAB IS NULL)"),
                             kTituloMoneda);
}

void ClsCtapro::AntesDeInsertar()
{
    const bool cabeza = EsCabeza(APLICADO());
    if (NROINTERNO().isEmpty()) NROINTERNO(cabeza ? Cabeza() : APLICADO());
    if (cabeza) {
        const double signo = double(SIGNO()) * double(SIGNOSALDO());
        SALDOML(TOTALML() * signo);
        SALDOME(TOTALME() * signo);
        SALDOMT(TOTALMT() * signo);
        MONEDACAB(MONEDAORIG());
    } else {
        SALDOML(0);
        SALDOME(0);
        SALDOMT(0);
    }
}

void ClsCtapro::AntesDeActualizar()
{
    if (EsCabeza(APLICADO())) MONEDACAB(MONEDAORIG());
}

bool ClsCtapro::DespuesDeGrabar(const QString&, bool)
{
    if (!ActualizarSaldo(Proveedor(), Cabeza(), CODCABEZA())) return false;
    return ActualizarMonedaCab(Proveedor(), Cabeza(), CODCABEZA());
}
