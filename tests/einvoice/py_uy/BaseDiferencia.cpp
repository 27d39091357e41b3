/*
 * Prepares a company whose exchange differences can be turned into notes, and runs
 * RutinasPelvor::GeneraDiferenciaCambio on it with fake issuers. SetUp fills the global company
 * parameters and inserts the code, entry model, numbering, customer and supplier rows; a test adds
 * the invoices itself, since it picks their currency. Cliente and Proveedor then build an account
 * row that names such an invoice by internal number and code, and pass it on with the fixture's
 * own members. Emisores fills the global issuer table, which SetUp empties, so it has to be called
 * after SetUp.
 */
#include "BaseDiferencia.h"

#include "data/RutinasGeneralesUsuarios.h"

namespace PruebasDiferencia {

void BaseDiferencia::SetUp()
{
    ContableParam::SetUp();
    // A failed ASSERT or a skip in the base SetUp leaves only that function, so without this check
    // the inserts below would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    auto& p = Types::ParametrosEmpresa;
    // Thirteen zeros, the same width as the internal numbers used below, such as 0000100000050.
    RutinasGenerales::AplicadoVacio = QString(13, QLatin1Char('0'));
    RutinasGenerales::SucursalInterna = QStringLiteral("88888");
    p.Pais = QStringLiteral(" ");
    p.DecimalesImporte = 2;
    // Both currency names are padded with blanks to ten characters.
    p.MonedaLocal = QStringLiteral("Pesos     ");
    p.MonedaExtranjera = QStringLiteral("Dolares   ");
    // The eight code settings hold eight different codes, so the code of a generated note tells
    // which setting it came from.
    p.CodigoDG07p41 = QStringLiteral("NK");
    p.CodigoDG07p43 = QStringLiteral("DK");
    p.CodigoDifCambioNC = QStringLiteral("NL");
    p.CodigoDifCambioND = QStringLiteral("DL");
    p.CodigoDG07p45 = QStringLiteral("CX");
    p.CodigoDG07p47 = QStringLiteral("DX");
    p.CodigoDifCambio2 = QStringLiteral("CY");
    p.CodigoDifCambio4 = QStringLiteral("DY");
    p.OpcionDifCambio1 = QStringLiteral("G");
    p.OpcionDifCambio2 = QStringLiteral("G");
    p.OpcionDifCambio3 = QStringLiteral("N");
    // the kept copies are what every call restores
    p.OpcionDG06p55 = p.OpcionDG06p55b = QStringLiteral("S");
    p.NotasConNumeracionFactura = p.NotasConNumeracionFacturaOriginal = QStringLiteral("N");
    p.OpcionDG06p65 = p.OpcionDG06p65b = QStringLiteral("N");
    p.OpcionDG06p32 = p.OpcionDG06p32b = QStringLiteral(" ");
    p.SucursalFE = QStringLiteral("00005");
    p.SucursalFEX = QStringLiteral("00006");
    p.CondicionVentaDefecto = QStringLiteral("CC");
    p.CondicionCompraDefecto = QStringLiteral("CC");
    ASSERT_TRUE(Tabla(QStringLiteral("SI121FE"), Funcion({{1, QStringLiteral("Factura")}, {16, QStringLiteral("FC")}})));
    ASSERT_TRUE(Tabla(QStringLiteral("SI121FP"), Funcion({{1, QStringLiteral("Factura proveedor")}, {16, QStringLiteral("FP")}})));
    // On the customer side kind NC carries minus and ND plus; on the supplier side it is the
    // reverse, CP plus and DP minus.
    ASSERT_TRUE(Codigo(QStringLiteral("NK"), QStringLiteral("NC"), QStringLiteral("-")));
    ASSERT_TRUE(Codigo(QStringLiteral("DK"), QStringLiteral("ND"), QStringLiteral("+")));
    ASSERT_TRUE(Codigo(QStringLiteral("NL"), QStringLiteral("NC"), QStringLiteral("-")));
    ASSERT_TRUE(Codigo(QStringLiteral("DL"), QStringLiteral("ND"), QStringLiteral("+")));
    ASSERT_TRUE(Codigo(QStringLiteral("CX"), QStringLiteral("CP"), QStringLiteral("+")));
    ASSERT_TRUE(Codigo(QStringLiteral("DX"), QStringLiteral("DP"), QStringLiteral("-")));
    ASSERT_TRUE(Codigo(QStringLiteral("CY"), QStringLiteral("CP"), QStringLiteral("+")));
    ASSERT_TRUE(Codigo(QStringLiteral("DY"), QStringLiteral("DP"), QStringLiteral("-")));
    // entry model: the customer's account against the difference account
    ASSERT_TRUE(Tabla(QStringLiteral("SI561DC00001 01"), Funcion({{1, QStringLiteral("@")}, {16, QStringLiteral("D")}, {17, QStringLiteral("1")}})));
    // The DC in both keys is the model that Codigo writes at positions 51 and 52, so the two
    // places have to change together.
    ASSERT_TRUE(Tabla(QStringLiteral("SI561DC00001 02"), Funcion({{1, QStringLiteral("4.9.DIF")}, {16, QStringLiteral("H")}, {17, QStringLiteral("1")}})));
    ASSERT_TRUE(Tabla(QStringLiteral("SI021CRI"), Funcion({{1, QStringLiteral("Responsable Inscripto")}, {16, QStringLiteral("01")}, {18, QStringLiteral("A")}, {19, QStringLiteral("A")}})));
    ASSERT_TRUE(Tabla(QStringLiteral("SI081CC"), Funcion({{1, QStringLiteral("Cuenta corriente")}})));
    // Customer kinds start from 100 and supplier kinds from 300, so a note's number also shows
    // which side's counter it was drawn from.
    for (const char* tipo : {"NC", "ND"})
        ASSERT_TRUE(Numerador(QStringLiteral("SI091%1").arg(QLatin1String(tipo)) + QStringLiteral("00001A"), QStringLiteral("00000100")));
    for (const char* tipo : {"CP", "DP"})
        ASSERT_TRUE(Numerador(QStringLiteral("SI091%1").arg(QLatin1String(tipo)) + QStringLiteral("00001A"), QStringLiteral("00000300")));
    // The local and foreign currency accounts differ, 1.3.01 and 1.3.02, so an entry shows which
    // of them was used.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CLIENTES (NUMERO, RAZONSOC, IMPUESTO, CUIT, CODIGOCUIT, IMPUTACML, IMPUTACME, DIRECCION) "
                                   "VALUES ('C1', 'Cliente & Uno', 'RI', '30-71234567-8', '80', '1.3.01', '1.3.02', 'Calle 1')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO PROVEEDO (NUMERO, RAZONSOC, CUIT, IMPUTACML, IMPUTACME) "
                                   "VALUES ('P1', 'Proveedor Uno', '30-70000000-1', '2.1.01', '2.1.02')")));
    // The fixture shares ownership of the scripted window, so a test can still reach it after it
    // is installed.
    ventana = std::make_shared<VentanaLeyenda::PuertoGuionado>();
    VentanaLeyenda::Establecer(ventana);
    RutinasPelvor::Emisores() = {};
}

void BaseDiferencia::TearDown()
{
    // GoogleTest also calls TearDown after a SetUp that failed or skipped, so nothing here may
    // rely on the window or the issuers having been set.
    VentanaLeyenda::Establecer(nullptr);
    // The fakes capture this fixture by pointer; left in the global table they would write into a
    // destroyed object in the next test.
    RutinasPelvor::Emisores() = {};
    ContableParam::TearDown();
}

bool BaseDiferencia::Codigo(const QString& codigo, const QString& tipo, const QString& signo, const QString& autoriza)
{
    return Tabla(QStringLiteral("SI121") + codigo,
                 Funcion({{1, QStringLiteral("Nota ") + codigo}, {16, tipo}, {19, QStringLiteral("1")}, {26, autoriza},
                          {50, QStringLiteral("V")}, {51, QStringLiteral("DC")}, {60, signo}}));
}

bool BaseDiferencia::Numerador(const QString& clave, const QString& ultimo)
{
    // The two-argument arg fills both places in one pass, so a percent sign inside the row's text
    // is not taken for a placeholder.
    return Sql(QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('%1','%2')").arg(clave, Funcion({{1, ultimo}})));
}

// A failed ASSERT here ends only this helper, not the test that called it. The foreign amounts are
// the local ones divided by the rate: 1210 / 100 = 12.1.
void BaseDiferencia::FacturaCliente(const QString& moneda)
{
    // 1,000.00 taxed at 21 % at a rate of 100
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLICOMP (CLIENTE, NROINTERNO, CODIGO, LETRA, NROREAL, NROREALCLI, MONEDAORIG, "
                                   "FECEMISION, COTIZACION, GRAVT1ML, IVAT1ML, TOTALML, GRAVT1ME, IVAT1ME, TOTALME, RAZSOCIAL, FISCAL) "
                                   "VALUES ('C1', '0000100000050', 'FE', 'A', '0000100000050', 'C1', '%1', ")
                        .arg(moneda)
                    + F(2026, 11, 2) + QStringLiteral(", 100, 1000, 210, 1210, 10, 2.1, 12.1, 'Cliente & Uno', 'N')")));
    // The rate row repeats the head's amounts under the same internal number and code, so both
    // inserts must change together: 21 % of 1000 is 210, and of 10 is 2.1.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTACLITASAS (CLIENTE, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, NOGRAVADOML, IVAML, "
                                   "IVANOIML, EXENTOML, GRAVADOME, NOGRAVADOME, IVAME, IVANOIME, EXENTOME) "
                                   "VALUES ('C1', '0000100000050', 'FE', '1', 21, 1000, 0, 210, 0, 0, 10, 0, 2.1, 0, 0)")));
}

// Same amounts and rate as the customer's invoice, but with its own internal number, code FP and a
// date one day later.
void BaseDiferencia::FacturaProveedor(const QString& moneda)
{
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROCOMP (PROVEEDOR, NROINTERNO, CODIGO, LETRA, NROREAL, MONEDAORIG, FECEMISION, "
                                   "COTIZACION, GRAVT1ML, IVAT1ML, TOTALML, GRAVT1ME, IVAT1ME, TOTALME, RAZSOCIAL) "
                                   "VALUES ('P1', '0000100000070', 'FP', 'A', '0000100000070', '%1', ")
                        .arg(moneda)
                    + F(2026, 11, 3) + QStringLiteral(", 100, 1000, 210, 1210, 10, 2.1, 12.1, 'Proveedor Uno')")));
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO CTAPROTASAS (PROVEEDOR, NROINTERNO, CODIGO, TASA, ALICUOTA, GRAVADOML, NOGRAVADOML, IVAML, "
                                   "IVANOIML, EXENTOML, GRAVADOME, NOGRAVADOME, IVAME, IVANOIME, EXENTOME) "
                                   "VALUES ('P1', '0000100000070', 'FP', '1', 21, 1000, 0, 210, 0, 0, 10, 0, 2.1, 0, 0)")));
}

// Head number and code must match those FacturaCliente inserts. The rate stays 100 whatever ml and
// me are, so a test can pass amounts that imply another rate.
ClsCtacli BaseDiferencia::FilaCliente(double ml, double me) const
{
    ClsCtacli f;
    f.Cliente(QStringLiteral("C1"));
    f.Cabeza(QStringLiteral("0000100000050"));
    f.CODCABEZA(QStringLiteral("FE"));
    f.APLICADO(QStringLiteral("0000100000060"));
    f.CODAPLICAD(QStringLiteral("RC"));
    f.Cotizacion(100);
    f.TOTALML(ml);
    f.TOTALME(me);
    f.FecEmision(D(2026, 12, 1));
    return f;
}

ClsCtapro BaseDiferencia::FilaProveedor(double ml, double me) const
{
    ClsCtapro f;
    f.Proveedor(QStringLiteral("P1"));
    f.Cabeza(QStringLiteral("0000100000070"));
    f.CODCABEZA(QStringLiteral("FP"));
    f.APLICADO(QStringLiteral("0000100000080"));
    f.CODAPLICAD(QStringLiteral("OP"));
    f.Cotizacion(100);
    f.TOTALML(ml);
    f.TOTALME(me);
    f.FecEmision(D(2026, 12, 1));
    return f;
}

// The members respuesta, signo, totalML and totalME are not reset here, so a second call in one
// test starts with what they hold by then. The row is a local copy and cannot be inspected
// afterwards.
bool BaseDiferencia::Cliente(double ml, double me, double r, double s)
{
    ClsCtacli f = FilaCliente(ml, me);
    return RutinasPelvor::GeneraDiferenciaCambio(respuesta, QStringLiteral("C"), f, D(2026, 12, 10), signo, r, s, totalML, totalME);
}

bool BaseDiferencia::Proveedor(double ml, double me, double r, double s)
{
    ClsCtapro f = FilaProveedor(ml, me);
    return RutinasPelvor::GeneraDiferenciaCambio(respuesta, QStringLiteral("P"), f, D(2026, 12, 10), signo, r, s, totalML, totalME);
}

// Gives one line for each box, and an empty string when none was shown.
std::string BaseDiferencia::Cajas()
{
    std::string r;
    for (const auto& c : ui().cajas) r += (c.titulo + QStringLiteral(": ") + c.texto + QLatin1Char('\n')).toStdString();
    return r;
}

void BaseDiferencia::Emisores(bool acepta)
{
    // The outer lambda binds the slot's name and returns the fake for it, so one body serves all
    // six slots.
    auto falso = [this, acepta](const QString& nombre) {
        return [this, acepta, nombre](ClsCtacliWSFE& r) {
            // The copy is taken before the results are filled in, so llamadas shows the record as
            // it was handed over, for refusals too.
            llamadas.emplace_back(nombre, r);
            // A refusal leaves the record untouched.
            if (!acepta) return false;
            r.Cai = QStringLiteral("76123456789012");
            r.VTOCAI = D(2026, 12, 20);
            r.EstadoFisco = QStringLiteral("A");
            // Only this slot also returns a voucher number and a security code; a 44-digit control
            // code comes from EnviarDE alone.
            if (nombre == QLatin1String("SolicitarCFE")) {
                r.NROREAL = QStringLiteral("A0001234");
                r.CODIGOSEGURIDAD = QStringLiteral("Ab12Cd");
            }
            if (nombre == QLatin1String("EnviarDE")) r.CDC = QStringLiteral("01800000000001001000000122026121011234567891");
            return true;
        };
    };
    auto& t = RutinasPelvor::Emisores();
    t.SolicitarCFE = falso(QStringLiteral("SolicitarCFE"));
    t.EnviarDE = falso(QStringLiteral("EnviarDE"));
    t.SolicitarCAEWSFEX = falso(QStringLiteral("SolicitarCAEWSFEX"));
    t.SolicitarCAEWSMTXCA = falso(QStringLiteral("SolicitarCAEWSMTXCA"));
    t.SolicitarCAEWSFEv1 = falso(QStringLiteral("SolicitarCAEWSFEv1"));
    t.SolicitarCAEWSFE = falso(QStringLiteral("SolicitarCAEWSFE"));
}

} // namespace PruebasDiferencia
