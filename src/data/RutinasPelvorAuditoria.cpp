/*
 * Writes audit rows and turns the packed keys of the audited tables into labelled text.
 * AuditaTablas prepares a parameter-table change and passes it to GrabaAuditoria, which checks the
 * switches, has ClaveLegibleAuditoria rewrite the key and calls InsertaAuditoria for the insert.
 * InsertaAuditoria does not look at those switches itself, so a direct call writes regardless of
 * them. The key layouts depend on ParametrosEmpresa.LongitudSucursal, which must match the length
 * used when the key was built.
 */
#include "data/RutinasPelvorAuditoria.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/RutinasTablasParametros.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

namespace RutinasBaseDatos {

QString VersionPrograma = QStringLiteral("1.0.0");

bool InsertaAuditoria(const QString& menu, const QString& operacion, const QString& clave,
                      const QString& detalles, const QString& tabla)
{
    using namespace ConstantesInicio;
    if (!ConexionGestion) return false;
    // The order must match the column list of the INSERT below. With AuditaTablas off the row is
    // still written, with empty details.
    const QString valores[] = {
        Comillas(Vb::Trim(RutinasGenerales::UsuarioActual.Codigo)),
        FechaHoraActualSQL(),
        Comillas(menu),
        Comillas(operacion),
        Comillas(clave),
        Comillas(Types::ParametrosEmpresa.AuditaTablas ? Vb::Trim(detalles) : QString()),
        Comillas(tabla),
        Comillas(Vb::Left(NombreComputadoraSesion, 15)),
        Comillas(VersionPrograma),
    };
    QStringList v;
    for (const QString& x : valores) v << x;
    // The two Autonumerico calls supply the SECUENCIA part of the column list and of the value
    // list, so they must stay paired and in first place.
    const QString sql = QStringLiteral(" INSERT INTO ") + TablaAuditoria + QStringLiteral(" (")
                        + AutonumericoInsert(QStringLiteral("SECUENCIA"))
                        + QStringLiteral("USUARIO,FECHA,MENU,OPERACION,CLAVE,DETALLES,TABLA,COMPUTADORA,VERSION")
                        + QStringLiteral(") VALUES (") + AutonumericoValue(TablaAuditoria, QStringLiteral("SECUENCIA"))
                        + v.join(QLatin1Char(',')) + QLatin1Char(')');
    const QString titulo = QStringLiteral("Auditoria");
    // Inside the caller's transaction the row commits or rolls back with the change.
    if (ConexionGestion->TransaccionEnCurso()) return Ejecutar(sql, ConexionGestion, titulo);
    // With no transaction open, the insert gets its own, committed on success and rolled back on
    // failure.
    Transaccion(ConexionGestion, QStringLiteral("B"));
    const bool ok = Ejecutar(sql, ConexionGestion, titulo);
    Transaccion(ConexionGestion, ok ? QStringLiteral("C") : QStringLiteral("R"));
    return ok;
}

} // namespace RutinasBaseDatos

namespace RutinasPelvor {

namespace {

// Characters a..b (1-based) of the key; empty when out of range.
QString Tramo(const QString& k, int a, int b)
{
    // A start below 1 is raised to 1 and an end past the text is cut by mid. The range 1 to 0,
    // which the callers produce when the party code is empty, returns an empty text.
    if (a < 1) a = 1;
    if (b < a || a > k.size()) return {};
    return k.mid(a - 1, b - a + 1);
}

// Splits party + voucher (L + 8) + code (2), optionally followed by a second voucher number (L +
// 8). The party has no fixed width, so its length p is what remains after the fixed parts. With L
// = 4, a key of 20 characters gives p = 6, and one of 32 also gives p = 6 with the second number
// present.
QString ComprobanteConCodigo(const QString& etiqueta, const QString& k, int L)
{
    const int n = static_cast<int>(k.size()), N = L + 8;
    // Total length alone tells the two forms apart: a short key is recognised with a party of up
    // to 7 characters.
    const bool largo = n > L + 17;
    const int p = largo ? n - 2 * L - 18 : n - L - 10;
    // The key is too short for the layout, so it is returned unlabelled rather than cut in wrong
    // places.
    if (p < 0) return k;
    QString r = etiqueta + Tramo(k, 1, p) + QStringLiteral(" Comprobante=") + Tramo(k, p + 1, p + N)
                + QStringLiteral(" Codigo=") + Tramo(k, p + N + 1, p + N + 2);
    if (largo) {
        const QString real = Tramo(k, p + N + 3, p + 2 * N + 2);
        if (!Vb::Trim(real).isEmpty()) r += QStringLiteral(" Nro Real=") + real;
    }
    return r;
}

// Splits party + voucher + code + applied voucher + code, optionally followed by one more voucher
// number. With L = 4, 34 characters give p = 6, and 46 characters give p = 6 with the last number.
// When conReal is false the longer form is not considered, whatever the length.
QString CabezaAplicado(const QString& etiqueta, const QString& k, int L, bool conReal)
{
    const int n = static_cast<int>(k.size()), N = L + 8;
    const bool largo = conReal && n > 2 * L + 27;
    const int p = largo ? n - 3 * L - 28 : n - 2 * L - 20;
    if (p < 0) return k;
    QString r = etiqueta + Tramo(k, 1, p) + QStringLiteral(" Cabeza=") + Tramo(k, p + 1, p + N)
                + QStringLiteral(" Codigo=") + Tramo(k, p + N + 1, p + N + 2) + QStringLiteral(" Aplicado=")
                + Tramo(k, p + N + 3, p + 2 * N + 2) + QStringLiteral(" Codigo=")
                + Tramo(k, p + 2 * N + 3, p + 2 * N + 4);
    if (largo) {
        const QString real = Tramo(k, p + 2 * N + 5, p + 3 * N + 4);
        if (!Vb::Trim(real).isEmpty()) r += QStringLiteral(" Nro Real=") + real;
    }
    return r;
}

// Same layout as the short form of ComprobanteConCodigo, for keys that never carry a second
// number; the length is not used to choose a form.
QString ComprobanteSimple(const QString& etiqueta, const QString& k, int L)
{
    const int n = static_cast<int>(k.size());
    const int p = n - L - 10;
    if (p < 0) return k;
    return etiqueta + Tramo(k, 1, p) + QStringLiteral(" Comprobante=") + Tramo(k, p + 1, p + L + 8)
           + QStringLiteral(" Codigo=") + Vb::Right(k, 2);
}

// Splits party + voucher + item (3). With L = 4, 21 characters give p = 6, the voucher at 7 to 18
// and the item at 19 to 21. Three asterisks stand for the whole voucher.
QString ConItem(const QString& etiqueta, const QString& k, int L)
{
    const int n = static_cast<int>(k.size()), N = L + 8;
    const int p = n - L - 11;
    if (p < 0) return k;
    const QString item = Tramo(k, p + N + 1, p + N + 3);
    return etiqueta + Tramo(k, 1, p) + QStringLiteral(" Comprobante=") + Tramo(k, p + 1, p + N)
           + (item == QLatin1String("***") ? QStringLiteral(" Item=Todos") : QStringLiteral(" Item=") + item);
}

} // namespace

// Picks a layout by table name and, for CTAPRO and CTACLI, by menu and operation, ignoring case.
// Party-first layouts are measured from the end of the trimmed key, the others from its start. An
// unknown table or menu, or a key too short for a party-first layout, returns the trimmed key
// itself.
QString ClaveLegibleAuditoria(const QString& menu, const QString& operacion, const QString& claveDada,
                              const QString& tablaDada)
{
    const QString k = Vb::Trim(claveDada);
    if (k.isEmpty()) return k;
    const int L = Types::ParametrosEmpresa.LongitudSucursal;
    const int N = L + 8;
    const int n = static_cast<int>(k.size());
    const QString tabla = tablaDada.trimmed().toUpper();
    const QString m = menu.trimmed().toUpper();
    const QString op = operacion.trimmed().toUpper();
    const QString cli = QStringLiteral("Cliente="), pro = QStringLiteral("Proveedor=");

    if (tabla == QLatin1String("CTACLICOMP")) return ComprobanteConCodigo(cli, k, L);
    if (tabla == QLatin1String("CTAPROCOMP")) return ComprobanteConCodigo(pro, k, L);
    if (tabla == QLatin1String("CTAPRO")) {
        if (m == QLatin1String("OP")) return ComprobanteSimple(pro, k, L);
        if (m == QLatin1String("CP")) {
            static const QStringList propias = {QStringLiteral("V"), QStringLiteral("P"), QStringLiteral("S"),
                                                QStringLiteral("Q"), QStringLiteral("U")};
            // These five operations have one voucher in the key; the rest under this menu have a
            // head voucher and an applied one.
            if (propias.contains(op)) return ComprobanteConCodigo(pro, k, L);
            return CabezaAplicado(pro, k, L, true);
        }
        return k;
    }
    if (tabla == QLatin1String("CTACLI")) {
        // Length decides here between one voucher and two: with L = 4, up to 21 characters is read
        // as a single voucher.
        if (m == QLatin1String("RC")) return n > L + 17 ? CabezaAplicado(cli, k, L, false) : ComprobanteSimple(cli, k, L);
        if (m == QLatin1String("CC") || m == QLatin1String("FC")) return CabezaAplicado(cli, k, L, true);
        return k;
    }
    // These keys end with the voucher and carry no code, so the last N characters are the voucher
    // and the rest is the party.
    if (tabla == QLatin1String("OPCABEZA") || tabla == QLatin1String("OCCABEZA") || tabla == QLatin1String("PDCABEZA")) {
        const int p = n - N;
        if (p < 0) return k;
        return (tabla == QLatin1String("PDCABEZA") ? cli : pro) + Tramo(k, 1, p) + QStringLiteral(" Comprobante=")
               + Tramo(k, p + 1, n);
    }
    if (tabla == QLatin1String("PDITEMS")) return ConItem(cli, k, L);
    if (tabla == QLatin1String("OCITEMS")) return ConItem(pro, k, L);
    // Fixed positions from the start: date 1 to 10, code 11 to 12, then the voucher. With L = 4
    // the voucher is 13 to 24, the letter 25 and the item 26 to 29.
    if (tabla == QLatin1String("ITCABEZA") || tabla == QLatin1String("ITITEMS")) {
        QString r = QStringLiteral("Fecha=") + Tramo(k, 1, 10) + QStringLiteral(" Codigo=") + Tramo(k, 11, 12)
                    + QStringLiteral(" Comprobante=") + Tramo(k, 13, L + 20) + QStringLiteral(" Letra=")
                    + Tramo(k, L + 21, L + 21);
        if (tabla == QLatin1String("ITITEMS")) r += QStringLiteral(" Item=") + Tramo(k, L + 22, L + 25);
        return r;
    }
    if (tabla == QLatin1String("RETENCIO")) {
        // One character of type, the supplier, ten of date and N of voucher. With L = 4 and 29
        // characters, p is 6: supplier 2 to 7, date 8 to 17, voucher 18 to 29.
        const int p = n - L - 19;
        if (p < 0) return k;
        return QStringLiteral("Tipo=") + Tramo(k, 1, 1) + QStringLiteral(" Proveedor=") + Tramo(k, 2, p + 1)
               + QStringLiteral(" Fecha=") + Tramo(k, p + 2, p + 11) + QStringLiteral(" Comprobante=")
               + Tramo(k, p + 12, n);
    }
    static const QStringList numeradas = {QStringLiteral("APROBADORES"), QStringLiteral("ARTICULO"),
                                          QStringLiteral("CLIENTES"),    QStringLiteral("COMPOSIC"),
                                          QStringLiteral("CONTROL"),     QStringLiteral("VENDEDOR"),
                                          QStringLiteral("PROVEEDO"),    QStringLiteral("PLANCTAS")};
    if (numeradas.contains(tabla)) return QStringLiteral("Numero=") + k;
    if (tabla == QLatin1String("SERVICIO"))
        return QStringLiteral("Cliente=") + Vb::Left(k, n - 2) + QStringLiteral(" Item=") + Vb::Right(k, 2);
    // Position 5 belongs to neither part shown. This branch queries the database for the table's
    // description, so building the text costs a read.
    if (tabla == QLatin1String("TABLAS"))
        return QStringLiteral("Tabla=") + Tramo(k, 1, 4) + QStringLiteral(" Argumento=") + Vb::Trim(Vb::Mid(k, 6))
               + QLatin1Char(' ') + RutinasZebrio::DescripcionTablaGeneral(Tramo(k, 1, 4));
    if (tabla == QLatin1String("ORDPROD")) {
        // The item is left out when it is blank or four asterisks, and the text then names the
        // whole order.
        const QString item = Vb::Trim(Tramo(k, N + 1, N + 4));
        QString r = QStringLiteral("Numero=") + Tramo(k, 1, N);
        if (!item.isEmpty() && item != QLatin1String("****")) r += QStringLiteral(" Item=") + item;
        return r;
    }
    if (tabla == QLatin1String("EXTRACTC"))
        return QStringLiteral("Fecha=") + Tramo(k, 1, 10) + QStringLiteral(" Cuenta=") + Vb::Trim(Vb::Mid(k, 11));
    if (tabla == QLatin1String("EXTRACTI"))
        return QStringLiteral("Fecha=") + Tramo(k, 1, 10) + QStringLiteral(" Cuenta=") + Vb::Trim(Tramo(k, 11, 22))
               + QStringLiteral(" Renglon=") + Vb::Trim(Vb::Mid(k, 23));
    if (tabla == QLatin1String("VALOR"))
        return QStringLiteral("Codigo=") + Tramo(k, 1, 2) + QStringLiteral(" Sucursal=") + Tramo(k, 3, L + 2)
               + QStringLiteral(" Numero=") + Vb::Trim(Vb::Mid(k, L + 3));
    // Same positions as ITCABEZA and ITITEMS, but with the voucher split into branch (L
    // characters) and number (8).
    if (tabla == QLatin1String("MOVFDOSC") || tabla == QLatin1String("MOVFDOSI")) {
        QString r = QStringLiteral("Fecha=") + Tramo(k, 1, 10) + QStringLiteral(" Codigo=") + Tramo(k, 11, 12)
                    + QStringLiteral(" Sucursal=") + Tramo(k, 13, L + 12) + QStringLiteral(" Numero=")
                    + Tramo(k, L + 13, L + 20) + QStringLiteral(" Letra=") + Tramo(k, L + 21, L + 21);
        if (tabla == QLatin1String("MOVFDOSI")) r += QStringLiteral(" Renglon=") + Tramo(k, L + 22, L + 25);
        return r;
    }
    return k;
}

bool GrabaAuditoria(const QString& menu, const QString& operacion, const QString& clave,
                    const QString& detalles, const QString& tabla)
{
    // Returning true when auditing is off lets callers treat false as a real failure of the
    // insert.
    if (!Types::ParametrosEmpresa.AuditaOperaciones || !RutinasGenerales::SeguridadActiva) return true;
    return RutinasBaseDatos::InsertaAuditoria(menu, operacion, ClaveLegibleAuditoria(menu, operacion, clave, tabla),
                                              detalles, tabla);
}

// Insert and update modes are stored as N and M; other modes pass unchanged. Details depend on the
// mode: both texts for a change, the new one for an insert, the old one for E.
bool AuditaTablas(const QString& modoDado, const QString& clave, const QString& antes, const QString& despues)
{
    if (!Types::ParametrosEmpresa.AuditaOperaciones || !RutinasGenerales::SeguridadActiva) return true;
    QString modo = modoDado;
    if (modo == QLatin1String("I")) modo = QStringLiteral("N");
    else if (modo == QLatin1String("U")) modo = QStringLiteral("M");
    QString detalles;
    if (Types::ParametrosEmpresa.AuditaTablas) {
        if (modo == QLatin1String("M")) {
            // Both sides are trimmed, so a change in outer blanks alone leaves detalles empty and
            // no row is written.
            if (Vb::Trim(antes) != Vb::Trim(despues))
                detalles = QStringLiteral("Funcion = ") + Vb::Trim(antes) + QStringLiteral(" - ") + Vb::Trim(despues);
        } else if (modo == QLatin1String("N")) {
            detalles = QStringLiteral("Funcion = ") + Vb::Trim(despues);
        } else if (modo == QLatin1String("E")) {
            detalles = antes;
        }
    }
    // A change is recorded only with details to show. Inserts and deletions go on even when
    // AuditaTablas is off.
    if (modo == QLatin1String("M") && (!Types::ParametrosEmpresa.AuditaTablas || detalles.isEmpty())) return true;
    return GrabaAuditoria(QStringLiteral("TA"), modo, clave, detalles, QStringLiteral("TABLAS"));
}

} // namespace RutinasPelvor
