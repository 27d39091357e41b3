/*
 * Holds the lookup tables used from start-up on and fills two groups of them: the voucher types,
 * written here as fixed rows and then adapted to the country, and the VAT rates, read from the
 * parameter table TABLAS. CargaTasasIva fills the numbered rates in ParametrosEmpresa and also the
 * list of distinct rates that CalculaAlicuotaEfectiva later matches against. AlicuotaDeTasa and
 * ExistenCopiasComprobante keep nothing and query the table at each call. ParametrosEmpresa.Pais
 * steers both loads and the effective rate, so it must be set before them.
 */
#include "data/TablasInicio.h"

#include "data/Conexiones.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/RutinasGeneralesTexto.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"

#include <cmath>

namespace RutinasGenerales {

// Sized from the start, so rows 0 to 90 can be indexed, as empty texts, before
// CargaTablaComprobantes has run.
std::vector<QString> TablaComprobantes(91);
// Entry i here and entry i of Alicuotas are the same rate, as text and as number; both count only
// for i below CantidadAlicuotas.
std::array<QString, 51> CodigosAlicuota;
std::array<double, 51> Alicuotas{};
int CantidadAlicuotas = 0;
QString LeyendaProvincia = QStringLiteral("Provincia"), LeyendaLocalidad = QStringLiteral("Localidad"),
        LeyendaIva = QStringLiteral("I.V.A."), LeyendaJurisdiccion = QStringLiteral("Jurisdicción"),
        LeyendaCuit = QStringLiteral("C.U.I.T."), LeyendaIIBB = QStringLiteral("Número de IIBB"),
        LeyendaPatente = QStringLiteral("Patente");
QString CerosDespacho = QString(16, QLatin1Char('0'));
int VersionExcel = 97, VersionWord = 97;

} // namespace RutinasGenerales

namespace {

using Types::ParametrosEmpresa;

// Rows of a prefix scan of the parameter table: key and FUNCION (100 characters).
std::vector<std::pair<QString, QString>> Filas(const QString& prefijo, bool conFuncion = true)
{
    std::vector<std::pair<QString, QString>> filas;
    // The connection must already be set when a scan runs. A scan that cannot be opened gives no
    // rows, just like a prefix without matches, so callers cannot tell the two apart.
    auto& con = *ConstantesInicio::ConexionGestion;
    // The order by key decides between two rows with the same rate number: CargaTasasIva lets the
    // later one overwrite, AlicuotaDeTasa stops at the first.
    const QString sql = (conFuncion ? QStringLiteral("SELECT CLAVE,FUNCION FROM TABLAS WHERE CLAVE LIKE ")
                                    : QStringLiteral("SELECT CLAVE FROM TABLAS WHERE CLAVE LIKE "))
                        + RutinasBaseDatos::Comillas(prefijo + ConstantesInicio::Comodin) + QStringLiteral(" ORDER BY CLAVE");
    Recordset rs;
    if (RutinasBaseDatos::AbrirRecordset(rs, sql, ConstantesInicio::TipoCursorGestion,
                                         ConstantesInicio::UbicacionCursorGestion, con)) {
        while (!rs.Eof()) {
            // FUNCION is brought to a fixed length because its fields are read by position (26, 33
            // and 61 in the rate rows). Without conFuncion the column is not in the SELECT, so an
            // empty text takes its place.
            filas.emplace_back(rs.Texto(QStringLiteral("CLAVE")),
                               conFuncion ? Vb::Fijo(rs.Texto(QStringLiteral("FUNCION")), 100) : QString());
            rs.MoveNext();
        }
    }
    con.CloseRecordset(rs);
    return filas;
}

// With a two-letter code the row has 48 characters: FACTURA gives its padded name and then "| FC |
// X | X | X |", with the code at 33 and the marks at 38, 42 and 46, counting from 1. A longer code
// would shift the marks.
QString Fila(const QString& nombre, const QString& codigo, const char* m1, const char* m2, const char* m3)
{
    // Any mark but "X" becomes a blank, so the "-" written in the rows below does not reach the
    // table.
    auto marca = [](const char* m) { return QString::fromLatin1(m) == QLatin1String("X") ? QStringLiteral("X") : QStringLiteral(" "); };
    return Vb::Fijo(nombre, 30) + QStringLiteral("| ") + codigo + QStringLiteral(" | ") + marca(m1) + QStringLiteral(" | ")
           + marca(m2) + QStringLiteral(" | ") + marca(m3) + QStringLiteral(" |");
}

} // namespace

namespace RutinasPelvor {

// Writes the common rows first; the branch for Pais then replaces, adds or clears some. Rows that
// no branch fills, such as 7 and 43, stay empty texts, so a reader must expect rows without a
// code.
void CargaTablaComprobantes()
{
    auto& t = RutinasGenerales::TablaComprobantes;
    t.assign(91, QString());
    // The last call for a row wins, which is how a country branch overrides a common row. The row
    // number is not checked and must stay within 0 to 90.
    auto pon = [&t](int fila, const char* nombre, const char* codigo, const char* m1, const char* m2, const char* m3) {
        t[fila] = Fila(QString::fromUtf8(nombre), QString::fromLatin1(codigo), m1, m2, m3);
    };
    // Both ends of a range are cleared: {20, 25} empties six rows. Each branch calls it after its
    // own pon calls, so a row inside a range ends up empty whatever was written before.
    auto blanquea = [&t](std::initializer_list<std::pair<int, int>> rangos) {
        for (auto [a, b] : rangos)
            for (int i = a; i <= b; ++i) t[i].clear();
    };
    pon(1, "FACTURA", "FC", "X", "X", "X");
    pon(2, "TIQUE", "TQ", "X", "X", "X");
    pon(4, "NOTA DE DEBITO", "ND", "X", "X", "X");
    pon(5, "NOTA DE CREDITO", "NC", "X", "X", "X");
    pon(6, "RECIBO", "RC", "X", "X", "X");
    pon(8, "REMITO", "RE", "X", "X", "X");
    pon(9, "PEDIDO", "PD", "X", "-", "X");
    pon(10, "REMITIR PEDIDO", "RP", "-", "X", "-");
    pon(11, "VALE DE MOVIMIENTO", "VM", "X", "X", "X");
    pon(12, "AJUSTE DE INVENTARIO", "AI", "X", "X", "X");
    pon(13, "VALE DE PRODUCCION", "VP", "X", "X", "X");
    pon(14, "CHEQUES NUMERO INTERNO", "CH", "X", "-", "-");
    pon(15, "ORDEN DE PRODUCCION", "PR", "X", "-", "-");
    pon(16, "ORDEN DE COMPRA", "OC", "X", "-", "X");
    pon(17, "RECEPCION DE MERCADERIA", "IR", "X", "-", "X");
    pon(18, "ORDEN DE PAGO", "OP", "X", "X", "X");
    pon(19, "CERTIFICADO UNICO", "CU", "X", "-", "-");
    pon(20, "CERTIFICADO INGRESOS BRUTOS", "CB", "X", "-", "-");
    pon(21, "CERTIFICADO GANANCIAS", "CG", "X", "-", "-");
    pon(22, "CERTIFICADO I.V.A.", "CI", "X", "-", "-");
    pon(23, "CERTIFICADO EVENTUALES", "CN", "X", "-", "-");
    pon(24, "CERTIFICADO CONSTRUCTORAS", "CS", "X", "-", "-");
    pon(25, "CERTIFICADO SERVICIOS LIMPIEZA", "CL", "X", "-", "-");
    pon(26, "NOTA DE CREDITO DE PROVEEDOR", "CP", "X", "X", "X");
    pon(27, "NOTA DE DEBITO DE PROVEEDOR", "DP", "X", "X", "X");
    pon(28, "ORDEN DE PAGO TRANSITORIA", "PT", "X", "-", "X");
    pon(29, "RETENCION INGRESOS BRUTOS", "RB", "X", "-", "-");
    pon(30, "RETENCION GANANCIAS", "RG", "X", "-", "-");
    pon(31, "RETENCION I.V.A.", "RI", "X", "-", "-");
    pon(32, "RETENCION SERVICIOS EVENTUALES", "RN", "X", "-", "-");
    pon(33, "RETENCION CONSTRUCTORAS", "RS", "X", "-", "-");
    pon(34, "RETENCION SERVICIOS LIMPIEZA", "RL", "X", "-", "-");
    pon(35, "DOCUMENTO A COBRAR", "DC", "X", "X", "X");
    pon(36, "FACTURA DE PROVEEDOR", "FP", "X", "X", "X");
    pon(37, "ASIENTO CONTABLE PROVEEDORES", "IM", "-", "-", "X");
    pon(38, "BOLETA DE DEPOSITO", "BD", "X", "X", "-");
    pon(39, "NOTA DE CREDITO FONDOS", "CF", "X", "X", "X");
    pon(40, "NOTA DE DEBITO FONDOS", "DF", "X", "X", "X");
    pon(41, "DEVOLUCION DE REMITO", "DR", "-", "X", "-");
    pon(42, "DOCUMENTO A PAGAR", "DA", "X", "X", "-");
    pon(44, "FACTURA RECIBO DE PROVEEDOR", "RF", "X", "X", "X");
    pon(45, "PRESUPUESTO", "PS", "X", "-", "X");
    pon(46, "FONDO FIJO", "FF", "-", "X", "-");
    pon(47, "RETENCION SERVICIOS SEGURIDAD", "RD", "X", "-", "-");
    pon(48, "CERTIFICADO SERVICIO SEGURIDAD", "CD", "X", "-", "-");
    pon(49, "RETENCION GRAL.CONTRIBUCIONES", "RT", "X", "-", "-");
    pon(50, "CERTIFICADO G.CONTRIBUCIONES", "CT", "X", "-", "-");
    pon(51, "FACTURA RECIBO", "FO", "X", "X", "X");
    pon(52, "FONDO FIJO NOTA DE CREDITO", "FN", "-", "X", "-");
    pon(53, "CERTIFICADOS DE RETENCION", "CR", "-", "-", "X");
    pon(54, "FACTURA NUMERO INTERNO", "IF", "X", "-", "-");
    pon(55, "TIQUE NUMERO INTERNO", "IQ", "X", "-", "-");
    pon(56, "NOTA DE DEBITO NUMERO INTERNO", "ID", "X", "-", "-");
    pon(57, "NOTA DE CREDITO NUMERO INTERNO", "IC", "X", "-", "-");
    pon(58, "FACTURA RECIBO NUMERO INTERNO", "IO", "X", "-", "-");
    pon(59, "REMITO NUMERO INTERNO", "IE", "X", "-", "-");
    pon(60, "REMITO MOVIMIENTO MERCADERIA", "RS", "-", "-", "X");
    pon(61, "REQUERIMIENTO", "RQ", "X", "-", "X");
    pon(62, "PEDIDO DE COTIZACION", "CO", "X", "-", "X");
    pon(63, "PLANILLA DE COMPRAS", "PC", "X", "-", "-");
    pon(64, "REMITO ELECTRONICO", "EE", "X", "-", "-");
    pon(67, "ORDEN DE IMPORTACION", "OI", "X", "-", "-");
    pon(68, "ETIQUETAS PARA ENVIO", "ET", "-", "-", "X");
    pon(70, "TALON CHEQUE PROPIO", "TC", "X", "-", "-");

    const QString pais = ParametrosEmpresa.Pais;
    auto electronicos = [&pon] {
        pon(75, "ELECTRONICO FACTURA", "EF", "-", "-", "X");
        pon(76, "ELECTRONICO NOTA DE DEBITO", "ED", "-", "-", "X");
        pon(77, "ELECTRONICO NOTA DE CREDITO", "EC", "-", "-", "X");
    };
    if (pais == QLatin1String("P")) {
        // Rows 19 and 30 change their name but keep code and marks, so a lookup by code still
        // reaches the same rows.
        pon(19, "CERTIFICADO DE RETENCION", "CU", "X", "-", "-");
        pon(30, "RETENCION RENTAS", "RG", "X", "-", "-");
        pon(66, "COMPROBANTE ELECTRONICO", "CE", "-", "-", "X");
        pon(69, "AUTO FACTURA ELECTRONICA", "BE", "-", "-", "X");
        pon(73, "REMITO ELECTRONICO MERCADERIA", "DE", "-", "-", "X");
        electronicos();
        pon(78, "ELECTRONICO REMITO FACTURACION", "ER", "-", "-", "X");
        blanquea({{20, 25}, {29, 29}, {32, 34}, {47, 50}});
    } else if (pais == QLatin1String("U")) {
        pon(19, "RESGUARDO UNICO", "CU", "X", "-", "-");
        pon(30, "RETENCION RENTAS", "RG", "X", "-", "-");
        pon(53, "RESGUARDOS DE RETENCION", "CR", "-", "-", "X");
        pon(66, "COMPROBANTE ELECTRONICO", "CE", "-", "-", "X");
        pon(69, "BOLETA DE ENTRADA", "BE", "-", "-", "X");
        electronicos();
        blanquea({{20, 25}, {29, 29}, {32, 34}, {47, 50}});
    } else if (pais == QLatin1String("R")) {
        // Rows 20, 21, 29 and 30 are renamed here, so the ranges cleared below begin at 22 and 31
        // to leave them standing.
        pon(20, "CERTIFICADO SOLIDARIDAD", "CB", "X", "-", "-");
        pon(21, "CERTIFICADO 4ta.CATEGORIA", "CG", "X", "-", "-");
        pon(29, "RETENCION SOLIDARIDAD", "RB", "X", "-", "-");
        pon(30, "RETENCION 4ta.CATEGORIA", "RG", "X", "-", "-");
        blanquea({{22, 25}, {31, 34}, {47, 50}});
    } else if (pais == QLatin1String("B")) {
        pon(20, "CERTIFICADO IT", "CB", "X", "-", "-");
        pon(21, "CERTIFICADO IBE", "CG", "X", "-", "-");
        pon(29, "RETENCION IT", "RB", "X", "-", "-");
        pon(30, "RETENCION IBE", "RG", "X", "-", "-");
        blanquea({{22, 25}, {31, 34}, {47, 50}});
    } else if (pais == QLatin1String("C")) {
        pon(21, "CERTIFICADO RENTAS", "CG", "X", "-", "-");
        pon(30, "RETENCION RENTAS", "RG", "X", "-", "-");
        blanquea({{20, 20}, {22, 25}, {29, 29}, {31, 34}, {47, 50}});
    } else if (pais == QLatin1String("M")) {
        // Nothing is renamed here: of rows 19 to 25 and 29 to 34, only 19, 21, 22, 30 and 31
        // remain.
        blanquea({{20, 20}, {23, 25}, {29, 29}, {32, 34}, {47, 50}, {53, 53}});
    } else if (pais == QLatin1String("Z")) {
        blanquea({{20, 25}, {29, 34}, {47, 50}, {53, 53}});
    } else {
        // Any other value of Pais, an empty one included, lands here and keeps all the common
        // rows. Rows 65 and 66 share the code CE, so the code alone does not identify a row.
        pon(3, "FACTURA DE CREDITO MiPyME", "FR", "X", "X", "-");
        pon(71, "NOTA DE DEBITO MiPyME", "DJ", "X", "X", "-");
        pon(72, "NOTA DE CREDITO MiPyME", "CJ", "X", "X", "-");
        pon(65, "SOPORTE MAGNETICO RECE", "CE", "X", "-", "-");
        pon(66, "COMPROBANTE ELECTRONICO", "CE", "-", "-", "X");
        electronicos();
    }
}

} // namespace RutinasPelvor

namespace RutinasZebrio {

// Clears the slots, the hints and the list before reading, so a second run keeps nothing of the
// first. Rows of kind A with a number fill the slots; rows of kinds A, C and P all feed the
// distinct list.
void CargaTasasIva()
{
    auto& p = ParametrosEmpresa;
    // Position n in both arrays points at the fields of rate number n + 1, so one index serves
    // caption and rate.
    QString* captions[] = {&p.CaptionTasa1, &p.CaptionTasa2, &p.CaptionTasa3, &p.CaptionTasa4, &p.CaptionTasa5, &p.CaptionTasa6};
    double* tasas[] = {&p.TasaIva1, &p.TasaIva2, &p.TasaIva3, &p.TasaIva4, &p.TasaIva5, &p.TasaIva6};
    for (int i = 0; i < 6; ++i) {
        captions[i]->clear();
        *tasas[i] = 0;
    }
    p.AyudaTasas = QStringLiteral("Asigne el número según la alícuota");
    p.AyudaTasas2.clear();
    RutinasGenerales::CodigosAlicuota.fill(QString());
    RutinasGenerales::Alicuotas.fill(0);
    RutinasGenerales::CantidadAlicuotas = 0;
    // Marks the slots filled by a row. Testing the rate against 0 would not do, since a row may
    // itself give 0.
    bool fijada[6] = {};

    for (const auto& [clave, funcion] : Filas(QStringLiteral("SI021"))) {
        // The character right after SI021 is the row's kind; other kinds under the same prefix are
        // skipped.
        const QString tipo = Vb::Mid(clave, 6, 1);
        if (tipo != QLatin1String("A") && tipo != QLatin1String("C") && tipo != QLatin1String("P")) continue;
        const QString numero = Vb::Mid(funcion, 61, 1);
        // numero is one character or empty, and an empty text sorts below "1", so n stays within 0
        // to 5.
        if (tipo == QLatin1String("A") && numero >= QLatin1String("1") && numero <= QLatin1String("6")) {
            // With "3" at position 61 and 10.5 at 26, n is 2: TasaIva3 becomes 10.5 and its
            // caption "(10.5%)".
            const int n = numero.toInt() - 1;
            *tasas[n] = Vb::Val(Vb::Mid(funcion, 26, 7));
            *captions[n] = QStringLiteral("(") + QString::number(*tasas[n]) + QStringLiteral("%)");
            fijada[n] = true;
        }
        // A row can carry two rates in adjoining fields of seven characters; each is judged on its
        // own, so skipping one does not drop the other.
        for (const int pos : {26, 33}) {
            const QString texto = Vb::Trim(Vb::Mid(funcion, pos, 7));
            const double tasa = RutinasGenerales::RedondeaDecimales(Vb::Val(texto), 2);
            // The rate is already rounded, so 0.004 counts as zero and is not listed. 51 is the
            // size of both arrays; rates beyond it are left out.
            if (tasa == 0 || RutinasGenerales::CantidadAlicuotas >= 51) continue;
            const auto& codigos = RutinasGenerales::CodigosAlicuota;
            // Duplicates are told by the text and not by the value: "21" and "21.00" make two
            // entries with the same number.
            if (std::find(codigos.begin(), codigos.begin() + RutinasGenerales::CantidadAlicuotas, texto)
                != codigos.begin() + RutinasGenerales::CantidadAlicuotas)
                continue;
            RutinasGenerales::CodigosAlicuota[RutinasGenerales::CantidadAlicuotas] = texto;
            RutinasGenerales::Alicuotas[RutinasGenerales::CantidadAlicuotas] = tasa;
            ++RutinasGenerales::CantidadAlicuotas;
        }
    }
    // These defaults fill only slots that no row has set, and they do not enter the distinct list.
    // The hints are replaced in either case.
    if (p.Pais == QLatin1String("P")) {
        if (!fijada[0]) { p.CaptionTasa1 = QStringLiteral("(10%)"); p.TasaIva1 = 10; }
        if (!fijada[1]) { p.CaptionTasa2 = QStringLiteral("(5%)"); p.TasaIva2 = 5; }
        p.AyudaTasas = QStringLiteral("Asigne 1 para IVA 10% y 2 para IVA 5%");
        p.AyudaTasas2 = QStringLiteral("Tasa 1 para IVA 10% y Tasa 2 para IVA 5%");
    } else if (p.Pais == QLatin1String("U")) {
        p.AyudaTasas = QStringLiteral("Asigne 1 para Tasa Básica, 2 para Tasa Mínima, 3 para Exento/No gravado y 4 para IVA en suspenso");
        p.AyudaTasas2 = QStringLiteral("1 Tasa Básica, 2 Tasa Mínima, 3 Exento/No gravado y 4 IVA en suspenso");
    }
}

// Reads the table and not the loaded slots, so it does not need CargaTasasIva. A matching row
// whose rate is 0 gives "0", which differs from the empty text for no row.
QString AlicuotaDeTasa(const QString& tasa)
{
    for (const auto& [clave, funcion] : Filas(QStringLiteral("SI021A")))
        if (Vb::Mid(funcion, 61, 1) == tasa) return QString::number(Vb::Val(Vb::Mid(funcion, 26, 7)));
    return {};
}

// Tries an exact match in the list, then the first entry within a point, and otherwise returns the
// rate rounded to 2 decimals. For 209 on 1000 the rate is 20.9; if 21 is the only rate listed, it
// lies between 19.9 and 21.9 and is returned. Before CargaTasasIva the list is empty, so the
// rounded rate comes back.
double CalculaAlicuotaEfectiva(double iva, double neto)
{
    if (neto == 0) return 0;
    double e = iva / neto * 100;
    // For B the rate is taken on the total with tax: 13 on a net of 87 gives 13 / 100, so 13 and
    // not 14.94. That total needs its own zero test, as amounts of opposite sign can cancel out.
    if (ParametrosEmpresa.Pais == QLatin1String("B")) {
        if (neto + iva == 0) return 0;
        e = iva / (neto + iva) * 100;
    }
    const double r = RutinasGenerales::RedondeaDecimales(e, 2);
    // Only the rates filled in count: an empty entry is no configured rate.
    const int n = RutinasGenerales::CantidadAlicuotas;
    const auto& a = RutinasGenerales::Alicuotas;
    // Both sides went through the same rounding, so == can match. This pass must finish before the
    // near one: with 10 listed ahead of 10.5, an effective 10.5 would otherwise come back as 10.
    for (int i = 0; i < n; ++i)
        if (a[i] == r) return r;
    // Rounding the upper limit lets a quotient a hair under 20 still reach 21. The first entry in
    // range wins, not the nearest: 10.3 gives 10 if 10 is listed before 10.5.
    const double tope = RutinasGenerales::RedondeaDecimales(e + 1, 2);
    for (int i = 0; i < n; ++i)
        if (e - 1 <= a[i] && a[i] <= tope) return a[i];
    return r;
}

// Both codes are required: with the second one empty, the prefix would be just SI141 and the first
// code, and rows of other pairs would match.
bool ExistenCopiasComprobante(const QString& codigo1, const QString& codigo2)
{
    const QString a = Vb::Trim(codigo1), b = Vb::Trim(codigo2);
    if (a.isEmpty() || b.isEmpty()) return false;
    return !Filas(QStringLiteral("SI141") + a + b, false).empty();
}

} // namespace RutinasZebrio
