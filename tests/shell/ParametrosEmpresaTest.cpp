// The company parameters record, the voucher-type table and the VAT rates,
// loaded from fixture parameter rows of each country.
#include "data/Conexiones.h"
#include "data/Credenciales.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasBaseDatosClave.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Types.h"
#include "data/Vb.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"
#include "shell/RutinasPelvor.h"
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include <QDate>
#include <QSqlQuery>
#include <initializer_list>
#include <utility>

namespace {

using Soporte::EmpresaPrueba;
using namespace ConstantesInicio;
// A reference to the global record, not a copy. The loader fills that object in place and SetUp
// empties it by assignment, so the expectations read whatever the latest load left there.
const Types::TipoParametrosEmpresa& P = Types::ParametrosEmpresa;

// A FUNCION text with the given values at their 1-based positions.
QString Funcion(std::initializer_list<std::pair<int, QString>> valores)
{
    // Blanks are what an unfilled position holds, so a test names just the positions it cares
    // about and the rest read as not filled in.
    QString f(100, QLatin1Char(' '));
    // Positions count from 1 as in the parameter rows, while QString counts from 0, hence the -1.
    // As many characters are taken out as are put in, so {61, "zump"} overwrites positions 61 to
    // 64 and the text stays 100 long, provided the value ends by position 100. Where two entries
    // overlap, the later one stays.
    for (const auto& [pos, valor] : valores) f.replace(pos - 1, valor.size(), valor);
    return f;
}

// Gives a test its own company database and cleared globals. The order inside a test matters: rows
// and registry values go in first through Fila and RegistroEmpresa, then Cargar opens the company
// and loads them, and after that P and the globals can be checked. A row added after Cargar would
// not be seen.
class Parametros : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        RestableceGlobales();
        // The record outlives the test, so it is emptied here. Otherwise a value left by an
        // earlier test could pass for a default that the load did not set.
        Types::ParametrosEmpresa = {};
        Registry::RaizRegistro = 0;
        empresa = std::make_unique<EmpresaPrueba>();
        // A failed assertion here leaves SetUp, and googletest then skips the test body but still
        // runs TearDown, which therefore has to cope with connections that were never opened.
        ASSERT_TRUE(empresa->Valida()) << empresa->Error().toStdString();
        CargaConstantes();
        // The folder and code are set last, after the reset and the loading of constants, so that
        // neither of those calls can overwrite them. RegistroEmpresa depends on the code being in
        // place.
        CarpetaEmpresa = empresa->CarpetaEmpresa();
        CodigoEmpresa = empresa->Codigo();
    }
    void TearDown() override
    {
        // The null check covers a test that stopped before opening, and connections that this
        // company does not have. Closing comes before the globals are reset, while the pointers
        // are still at hand, and before the company that owns the database is released.
        for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
            if (c) c->CloseDB();
        RestableceGlobales();
        empresa.reset();
        PruebaConUi::TearDown();
    }
    // Adds one parameter row to the company's table. The assertion returns from this helper alone:
    // the test is marked as failed but carries on with its next line.
    void Fila(const QString& clave, const QString& funcion)
    {
        QSqlQuery q(empresa->Base());
        // Bound values keep the text exactly as given. Some rows hold encoded passwords, whose
        // characters could otherwise end the SQL literal early.
        q.prepare(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES (?,?)"));
        q.addBindValue(clave);
        q.addBindValue(funcion);
        ASSERT_TRUE(q.exec()) << clave.toStdString();
    }
    // Stores a per-company setting: the setting's name goes into the path under Varios and the
    // company code picks the entry, so it must be written after SetUp has set CodigoEmpresa and
    // before Cargar.
    void RegistroEmpresa(const QString& nombre, const QString& valor)
    {
        Registry::GrabaValorMaquina(QStringLiteral("Varios\\") + nombre, CodigoEmpresa, valor);
    }
    // Opens the company (the load runs at the end of the opening).
    void Cargar()
    {
        // The ini section tells the opening where the database is, so it has to be written first.
        // If the opening fails, the text of the last message box explains why.
        empresa->EscribirIni(empresa->SeccionBase());
        ASSERT_TRUE(AbrirConexiones()) << ui().Ultima().texto.toStdString();
        // The voucher table is a separate load and comes after the opening, because its rows
        // depend on the country found there: row 20, for instance, is empty for Paraguay and
        // filled for Bolivia.
        RutinasPelvor::CargaTablaComprobantes();
    }
    std::unique_ptr<EmpresaPrueba> empresa;
};

// With no parameter rows at all the load must still leave a usable Argentine company and show no
// message box. These are the values that the other tests depart from.
TEST_F(Parametros, SinFilasQuedanLosValoresPorDefecto)
{
    Cargar();
    // A blank country code means Argentina; the other countries have a letter of their own.
    EXPECT_EQ(P.Pais, QStringLiteral(" "));
    EXPECT_EQ(P.NombrePais, Vb::Fijo(QStringLiteral("Argentina"), 30));
    EXPECT_EQ(P.LongitudSucursal, 5);
    EXPECT_EQ(P.MascaraComprobante, QStringLiteral("&&&&&-&&&&&&&&"));
    EXPECT_EQ(P.Sucursal, QStringLiteral("00001"));
    EXPECT_EQ(P.SucursalFiscal, QStringLiteral("00001"));
    EXPECT_EQ(P.ComodinAyuda, QStringLiteral("*"));
    EXPECT_EQ(P.ValorDG07p54, 36);
    EXPECT_EQ(P.DecimalesImporte, 0);
    EXPECT_EQ(P.DecimalesCostoME, 0);
    EXPECT_DOUBLE_EQ(P.RedondeoListasML, 1);
    EXPECT_DOUBLE_EQ(P.RedondeoDG26b, 0.01);
    EXPECT_EQ(P.LimiteSeries, 40);
    EXPECT_EQ(P.UsaNumerosSerie, QStringLiteral("S"));
    EXPECT_EQ(P.CuitNumerico, QStringLiteral("00000000000"));
    EXPECT_EQ(P.DatoDG25bNumerico, QStringLiteral("0"));
    EXPECT_TRUE(P.MascaraImporte.isEmpty());
    EXPECT_EQ(P.WSRGFE, QStringLiteral("2485"));
    EXPECT_EQ(P.WSRGFEX, QStringLiteral("2758"));
    EXPECT_EQ(P.UsarWS, QStringLiteral("N"));
    EXPECT_EQ(P.WSDllInterna, QStringLiteral("S"));
    EXPECT_EQ(P.QRURLBase, P.QRURLBaseAFIP);
    EXPECT_EQ(P.MailPuerto, QStringLiteral("25"));
    EXPECT_EQ(P.TipoEnlaceContable, QStringLiteral("M"));
    EXPECT_EQ(P.OrigenTransferenciaFCE, QStringLiteral("ADC"));
    EXPECT_EQ(P.InformarCBUPagadorFCE, QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(P.CotizacionHoy, 0);
    EXPECT_EQ(P.UltimasEmpresas, 9);
    EXPECT_EQ(CarpetaImagenes, CarpetaEmpresa);
    // The empty voucher number has as many zeros as the mask has places: 5 for the branch plus 8
    // for the number makes 13. In Paraguay it is 6 plus 8, so 14.
    EXPECT_EQ(RutinasGenerales::AplicadoVacio, QStringLiteral("0000000000000"));
    EXPECT_EQ(RutinasGenerales::SucursalInterna, QStringLiteral("88888"));
    EXPECT_EQ(RutinasGenerales::LeyendaCuit, QStringLiteral("C.U.I.T."));
    EXPECT_EQ(ConexionGestion->LongitudSucursal(), 5);
    EXPECT_EQ(ConexionGestion->PAIS(), QStringLiteral(" "));
    EXPECT_EQ(RutinasGenerales::TablaComprobantes[1], QStringLiteral("FACTURA                       | FC | X | X | X |"));
    EXPECT_TRUE(ui().cajas.empty());
}

// Loads a company with many rows filled in, mixing good values with ones that must be normalised,
// rejected or overridden by another source.
TEST_F(Parametros, Argentina)
{
    // The installation code is written in lower case on purpose: it must come back as ZUMP, both
    // in the record and from the connection.
    Fila(QStringLiteral("SI00100"), Funcion({{1, QStringLiteral("EMPRESA ARGENTINA S.A.")}, {61, QStringLiteral("zump")}}));
    // The blanks around the domain are part of the stored value and must be trimmed by the load.
    Fila(QStringLiteral("SI00101"), Funcion({{1, QStringLiteral("DATO UNO")}, {61, QStringLiteral(" empresa.com.ar ")}}));
    Fila(QStringLiteral("SI00103"), Funcion({{1, QStringLiteral("BUENOS AIRES")}, {31, QStringLiteral("02")}}));
    Fila(QStringLiteral("SI00104"), Funcion({{1, QStringLiteral("01")}, {3, QStringLiteral("30-71234567-8")}, {18, QStringLiteral("F")}}));
    // Positions are listed out of order, which makes no difference to Funcion. The lower case s at
    // 55 must read as S, and the 7 at 18 is there to be rejected.
    Fila(QStringLiteral("SI00106"), Funcion({{18, QStringLiteral("7")}, {21, QStringLiteral("2")}, {22, QStringLiteral("2")},
                                             {23, QStringLiteral("3")}, {38, QStringLiteral("C")}, {55, QStringLiteral("s")},
                                             {32, QStringLiteral("S")}, {65, QStringLiteral("S")}, {66, QStringLiteral("N")},
                                             {69, QStringLiteral("S")}, {89, QStringLiteral("%")}}));
    Fila(QStringLiteral("SI00107"), Funcion({{11, QStringLiteral("$")}, {21, QStringLiteral("U$S")}, {31, QStringLiteral("C")},
                                             {54, QStringLiteral("12")}, {62, QStringLiteral("0003")}, {80, QStringLiteral("RC")},
                                             {78, QStringLiteral("N")}}));
    Fila(QStringLiteral("SI00111"), Funcion({{31, QStringLiteral("0.05")}, {45, QStringLiteral("x")}}));
    Fila(QStringLiteral("SI00114"), Funcion({{31, QStringLiteral("03")}}));
    Fila(QStringLiteral("SI00116"), Funcion({{6, QStringLiteral("N")}, {8, QStringLiteral("S")}, {17, QStringLiteral("1")},
                                             {24, QStringLiteral("4291")}, {51, QStringLiteral("00005")}}));
    Fila(QStringLiteral("SI00152"), Funcion({{1, QStringLiteral("FO")}, {3, QStringLiteral("20240101")}, {11, QStringLiteral("20241231")},
                                             {35, QStringLiteral("S")}, {37, QStringLiteral("A")}, {45, QStringLiteral("CONTADOR")}}));
    Fila(QStringLiteral("SI00162"), Funcion({{10, QStringLiteral("S")}, {11, QStringLiteral("S")}}));
    // The whole text of this row is the encoded password, with no positions in it. Encoding it
    // here and expecting the plain word in MailClave checks that the loader decodes it.
    Fila(QStringLiteral("SI00161"), RutinasGenerales::CodificaUsuario(-1, QStringLiteral("clave")));
    // Group 14 above says 03 and this row says 07, which shows which of the two is used. The file
    // name carries no path, and the load puts the company folder in front.
    Fila(QStringLiteral("SI00170"), Funcion({{1, QStringLiteral("07")}, {15, QStringLiteral("logo.png")}}));
    // The hour shift is two characters wide and right-aligned, so blank and 3 must read as the
    // number 3.
    Fila(QStringLiteral("SICD1A1"), Funcion({{1, QStringLiteral("P")}, {2, QStringLiteral(" 3")}, {5, QStringLiteral("S")}}));
    // An empty registry value is stored on purpose: it must replace the RC that row SI00107
    // carries, which a test for "not empty" would miss.
    RegistroEmpresa(QStringLiteral("Recibo Sugerido"), QString());
    RegistroEmpresa(QStringLiteral("Moneda Sugerida"), QStringLiteral("E"));
    // XYZ is not an accepted value, so the load is expected to fall back to ADC, the same as with
    // nothing stored.
    RegistroEmpresa(QStringLiteral("Origen Transferencia FCE"), QStringLiteral("XYZ"));
    Cargar();

    EXPECT_EQ(P.NombreEmpresa, Vb::Fijo(QStringLiteral("EMPRESA ARGENTINA S.A."), 40));
    EXPECT_EQ(P.CodigoInstalacion, QStringLiteral("ZUMP"));
    EXPECT_FALSE(P.JurisdiccionExtra);
    EXPECT_EQ(ConexionGestion->NMOD(), QStringLiteral("ZUMP"));
    EXPECT_EQ(P.DominioCorreo, QStringLiteral("empresa.com.ar"));
    EXPECT_EQ(P.CodigoProvincia, QStringLiteral("02"));
    EXPECT_EQ(P.TipoPersona, QStringLiteral("F"));
    EXPECT_EQ(P.CuitNumerico, QStringLiteral("30712345678"));
    EXPECT_EQ(P.DecimalesCostoME, 2);   // "7" is out of range
    EXPECT_EQ(P.DecimalesImporte, 2);
    // Both masks are 17 characters long: the third decimal of the quantity takes the place of one
    // leading digit, so the amounts have ten marks before the comma and the quantities nine.
    EXPECT_EQ(P.MascaraImporte, QStringLiteral("##########,##0.00"));
    EXPECT_EQ(P.MascaraImporteTotal, P.MascaraImporte2);
    EXPECT_EQ(P.MascaraCantidad, QStringLiteral("#########,##0.000"));
    EXPECT_EQ(P.ModoCentroCosto, QStringLiteral("T"));   // no accounting database
    EXPECT_EQ(P.OpcionDG06p55, QStringLiteral("S"));
    EXPECT_EQ(P.OpcionDG06p32, QStringLiteral("N"));
    EXPECT_EQ(P.OpcionDG06p32b, QStringLiteral("N"));
    EXPECT_EQ(P.OpcionDG06p65, QStringLiteral("S"));
    EXPECT_EQ(P.UsaNumerosSerie, QStringLiteral("N"));
    EXPECT_EQ(P.LimiteSeries, 1200);
    EXPECT_TRUE(P.AuditaOperaciones);
    EXPECT_EQ(P.ComodinAyuda, QStringLiteral("%"));
    EXPECT_EQ(P.MonedaLocal, Vb::Fijo(QStringLiteral("$"), 10));
    EXPECT_DOUBLE_EQ(P.CotizacionDefecto, 1);   // "C" without a rate for today
    EXPECT_EQ(P.ValorDG07p54, 12);
    // Four digits, as the row has them: the value is not padded to the five of the default branch.
    EXPECT_EQ(P.Sucursal, QStringLiteral("0003"));
    EXPECT_EQ(P.ReciboSugerido, QString());        // the registry value always wins
    EXPECT_EQ(P.MonedaSugerida, QStringLiteral("E"));
    EXPECT_EQ(P.OpcionDG07p78, QStringLiteral("N"));
    EXPECT_EQ(P.OpcionDG07p79, QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(P.RedondeoListasML, 0.05);
    EXPECT_EQ(P.SignoRedondeoML, QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(P.RedondeoListasME, 0.01);
    EXPECT_EQ(P.ValorDG70, 7);                     // group 70 wins over group 14
    EXPECT_EQ(P.ArchivoDG70, CarpetaEmpresa + QStringLiteral("logo.png"));
    EXPECT_EQ(P.PrestacionServiciosFE, QStringLiteral("N"));
    EXPECT_EQ(P.UsarWS, QStringLiteral("S"));
    EXPECT_EQ(P.WSVersionXML, QStringLiteral("1"));
    EXPECT_EQ(P.WSRGFE, QStringLiteral("4291"));
    EXPECT_EQ(P.WSRGFEX, QStringLiteral("2758"));
    EXPECT_EQ(P.SucursalFE, QStringLiteral("00005"));
    EXPECT_EQ(P.WSModo, QStringLiteral("P"));
    EXPECT_EQ(P.WSCambioHorario, 3);
    EXPECT_EQ(P.WSAvisoVencimiento, QStringLiteral("S"));
    EXPECT_EQ(P.WSDllInterna, QStringLiteral("S"));
    EXPECT_EQ(P.OrigenTransferenciaFCE, QStringLiteral("ADC"));
    EXPECT_EQ(P.CodigoAsientoFondos, QStringLiteral("FO"));
    EXPECT_DOUBLE_EQ(P.FechaDesdeFondos, Vb::FechaOle(QDate(2024, 1, 1)));
    EXPECT_EQ(P.TipoEnlaceContable, QStringLiteral("M"));   // no accounting database
    EXPECT_EQ(P.UsuarioContable, QString(12, QLatin1Char(' ')));
    // A blank port is the standard port.
    EXPECT_EQ(P.MailPuerto, QStringLiteral("25"));
    EXPECT_TRUE(P.MailSSL);
    EXPECT_TRUE(P.MailUsaSMTP);
    EXPECT_EQ(P.MailClave, QStringLiteral("clave"));
    EXPECT_EQ(RutinasGenerales::TablaComprobantes[3], QStringLiteral("FACTURA DE CREDITO MiPyME     | FR | X | X |   |"));
    EXPECT_TRUE(ui().cajas.empty());
}

// The country letter at position 70 changes the branch length, the masks, the tax captions and the
// voucher table, and brings in rows of its own for the electronic invoice.
TEST_F(Parametros, Paraguay)
{
    Fila(QStringLiteral("SI00100"), Funcion({{1, QStringLiteral("EMPRESA PARAGUAYA")}, {70, QStringLiteral("P")}}));
    // The dash goes but the check letter stays, in its own case: 80012345-a becomes 80012345a.
    Fila(QStringLiteral("SI00104"), Funcion({{3, QStringLiteral("80012345-a")}}));
    Fila(QStringLiteral("SI00107"), Funcion({{84, QStringLiteral(" ")}}));
    Fila(QStringLiteral("SI00116"), Funcion({{4, QStringLiteral("N")}, {9, QStringLiteral("S")}, {19, QStringLiteral("001002")}}));
    const QString secreto = RutinasBaseDatos::CodificaClave(QStringLiteral("ABCDEFGHIJ"), true);
    Fila(QStringLiteral("SI001P0"), Funcion({{41, QStringLiteral("Prov")}, {51, QStringLiteral("Casa Central")}}));
    // The encoded key is longer than one field, so it is stored in two pieces: up to 20 characters
    // at positions 10 to 29 of this row and the rest from the start of SI001P2. The loader must
    // join them in that order before decoding.
    Fila(QStringLiteral("SI001P1"), Funcion({{1, QStringLiteral("0001")}, {10, secreto.left(20)}}));
    Fila(QStringLiteral("SI001P2"), secreto.mid(20));
    Fila(QStringLiteral("SI001P3"), Funcion({{1, QStringLiteral("X")}}));
    // This row and the next disagree on both mode and hour shift (T and 1 against P and 2), so the
    // result shows which row was used.
    Fila(QStringLiteral("SICD1A1"), Funcion({{1, QStringLiteral("T")}, {2, QStringLiteral("01")}}));
    Fila(QStringLiteral("SICD1S1"), Funcion({{1, QStringLiteral("P")}, {2, QStringLiteral("02")}}));
    Cargar();

    EXPECT_EQ(P.Pais, QStringLiteral("P"));
    EXPECT_EQ(P.NombrePais, Vb::Fijo(QStringLiteral("Paraguay"), 30));
    EXPECT_EQ(P.LongitudSucursal, 6);
    EXPECT_EQ(P.MascaraSucursal, QStringLiteral("&&&-&&&"));
    EXPECT_EQ(P.MascaraComprobante, QStringLiteral("&&&-&&&-&&&&&&&&"));
    EXPECT_EQ(P.Sucursal, QStringLiteral("001001"));
    EXPECT_EQ(P.CuitNumerico, QStringLiteral("80012345a"));
    EXPECT_EQ(P.OpcionDG07p84, QStringLiteral("N"));   // S/N in Paraguay
    EXPECT_EQ(P.KudeFacturadoresElectronicos, QStringLiteral("N"));
    EXPECT_EQ(P.WSSincronico, QStringLiteral("S"));
    EXPECT_EQ(P.SucursalFE, QStringLiteral("001002"));
    EXPECT_EQ(P.WSVersionXML, QStringLiteral("150"));
    EXPECT_EQ(P.WSGuardarXML, QStringLiteral("S"));
    EXPECT_EQ(P.UsarWS, QStringLiteral("S"));
    EXPECT_EQ(P.WSProveedor, QStringLiteral("Prov"));
    EXPECT_EQ(P.WSSucursalNombre, QStringLiteral("Casa Central"));
    EXPECT_EQ(P.WSClaveSecretaID, QStringLiteral("0001"));
    EXPECT_EQ(P.WSClaveSecreta, QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(P.WSModo, QStringLiteral("P"));          // the S-row wins
    EXPECT_EQ(P.WSCambioHorario, 2);
    // No VAT rows were added, so 10% and 5% come from the country itself.
    EXPECT_EQ(P.TasaIva1, 10);
    EXPECT_EQ(P.CaptionTasa2, QStringLiteral("(5%)"));
    EXPECT_EQ(P.AyudaTasas, QStringLiteral("Asigne 1 para IVA 10% y 2 para IVA 5%"));
    EXPECT_EQ(RutinasGenerales::AplicadoVacio, QString(14, QLatin1Char('0')));
    EXPECT_EQ(RutinasGenerales::LeyendaCuit, QStringLiteral("R.U.C."));
    EXPECT_TRUE(RutinasGenerales::TablaComprobantes[20].isEmpty());
    EXPECT_EQ(Vb::Mid(RutinasGenerales::TablaComprobantes[19], 1, 24), QStringLiteral("CERTIFICADO DE RETENCION"));
}

// Covers the lower case country letter, the four-digit branch and the settings this country fixes
// whatever the registry says.
TEST_F(Parametros, Uruguay)
{
    Fila(QStringLiteral("SI00100"), Funcion({{1, QStringLiteral("EMPRESA URUGUAYA")}, {70, QStringLiteral("u")}}));
    Fila(QStringLiteral("SI00104"), Funcion({{3, QStringLiteral("21-123456-0012")}}));
    Fila(QStringLiteral("SI00116"), Funcion({{1, QStringLiteral("0002")}, {9, QStringLiteral("P")}, {54, QStringLiteral("S")}}));
    Fila(QStringLiteral("SI001U0"), Funcion({{1, QStringLiteral("usuario")}}));
    Fila(QStringLiteral("SI001U1"), RutinasBaseDatos::CodificaClave(QStringLiteral("secreto"), true));
    // Stored as N to show that it has no effect here: the load must still leave S.
    RegistroEmpresa(QStringLiteral("WS Delegar Numeraciones"), QStringLiteral("N"));
    Cargar();

    EXPECT_EQ(P.Pais, QStringLiteral("U"));
    EXPECT_EQ(P.LongitudSucursal, 4);
    EXPECT_EQ(P.MascaraComprobante, QStringLiteral("&&&&-&&&&&&&&"));
    EXPECT_EQ(P.Sucursal, QStringLiteral("0001"));
    EXPECT_EQ(P.CuitNumerico, QStringLiteral("211234560012"));
    EXPECT_EQ(P.SucursalFE, QStringLiteral("0002"));
    EXPECT_EQ(P.WSModo, QStringLiteral("P"));
    EXPECT_EQ(P.WSDllInterna, QStringLiteral("N"));
    EXPECT_EQ(P.WSDelegarImpresion, QStringLiteral("S"));
    EXPECT_EQ(P.WSDelegarNumeraciones, QStringLiteral("S"));
    EXPECT_EQ(P.WSProveedor, QStringLiteral("Uruware"));
    EXPECT_EQ(P.WSUsuario, QStringLiteral("usuario"));
    EXPECT_EQ(P.WSClaveSecreta, QStringLiteral("secreto"));
    // the provider's password is the run's secret from the load on
    EXPECT_EQ(Credenciales::Ocultar(QStringLiteral("x=secreto y secreto")), QStringLiteral("x=**** y ****"));
    EXPECT_EQ(P.WSRGFE, QString());
    EXPECT_EQ(P.QRTipo, QStringLiteral("M"));
    EXPECT_EQ(P.QRTamanio, 106);
    EXPECT_EQ(P.AyudaTasas2, QStringLiteral("1 Tasa Básica, 2 Tasa Mínima, 3 Exento/No gravado y 4 IVA en suspenso"));
    // Row 31 stays, rows 29 and 32-34 are emptied.
    const auto& t = RutinasGenerales::TablaComprobantes;
    EXPECT_FALSE(t[31].isEmpty());
    EXPECT_TRUE(t[29].isEmpty());
    EXPECT_TRUE(t[32].isEmpty() && t[33].isEmpty() && t[34].isEmpty());
}

TEST_F(Parametros, Bolivia)
{
    Fila(QStringLiteral("SI00100"), Funcion({{1, QStringLiteral("EMPRESA BOLIVIANA")}, {61, QStringLiteral("ABCD")}, {70, QStringLiteral("B")}}));
    // The rate is 13 at position 26, numbered 1 at position 61. It also serves the last check: 13
    // over 87 plus 13 is 13%, while 13 over 87 alone would be about 14.9%, too far from 13 to be
    // snapped to it.
    Fila(QStringLiteral("SI02110001"), Funcion({{26, QStringLiteral("13")}, {61, QStringLiteral("1")}}));
    Cargar();

    EXPECT_EQ(P.Pais, QStringLiteral("B"));
    EXPECT_EQ(P.NombrePais, Vb::Fijo(QStringLiteral("Bolivia"), 30));
    EXPECT_EQ(P.MascaraComprobante, QStringLiteral("&&&&&&&&&&&&"));
    EXPECT_EQ(P.CodigoInstalacion, QStringLiteral("    "));
    EXPECT_EQ(P.Sucursal, QStringLiteral("0001"));
    EXPECT_EQ(P.CuitNumerico, QStringLiteral("0"));
    EXPECT_EQ(RutinasGenerales::LeyendaCuit, QStringLiteral("N.I.T."));
    EXPECT_EQ(Vb::Mid(RutinasGenerales::TablaComprobantes[20], 1, 14), QStringLiteral("CERTIFICADO IT"));
    // Prices include the tax: 13 on 87 net is 13%.
    EXPECT_DOUBLE_EQ(RutinasZebrio::CalculaAlicuotaEfectiva(13, 87), 13);
}

// Two rows claim rate number 1 and one rate is written in two ways, to pin down how the rates are
// listed and looked up.
TEST_F(Parametros, TasasDeIva)
{
    Fila(QStringLiteral("SI021A1"), Funcion({{26, QStringLiteral("21")}, {33, QStringLiteral("10.5")}, {61, QStringLiteral("1")}}));
    Fila(QStringLiteral("SI021A2"), Funcion({{26, QStringLiteral("27")}, {61, QStringLiteral("1")}}));
    Fila(QStringLiteral("SI021C01"), Funcion({{26, QStringLiteral("21.00")}}));
    Fila(QStringLiteral("SI021X01"), Funcion({{26, QStringLiteral("50")}}));
    Cargar();
    EXPECT_DOUBLE_EQ(P.TasaIva1, 27);   // the later row with number 1 wins
    EXPECT_EQ(P.CaptionTasa1, QStringLiteral("(27%)"));
    // The four are 21 and 10.5 from the first row, 27 from the second and 21.00 from the third.
    // The 50 of SI021X01 is left out.
    EXPECT_EQ(RutinasGenerales::CantidadAlicuotas, 4);
    EXPECT_EQ(RutinasGenerales::CodigosAlicuota[0], QStringLiteral("21"));
    EXPECT_EQ(RutinasGenerales::CodigosAlicuota[1], QStringLiteral("10.5"));
    // Codes are kept as text, so 21.00 is an entry apart from 21.
    EXPECT_EQ(RutinasGenerales::CodigosAlicuota[3], QStringLiteral("21.00"));
    // The lookup by number stops at the first row numbered 1 and gives 21, although TasaIva1 in
    // the record holds 27.
    EXPECT_EQ(RutinasZebrio::AlicuotaDeTasa(QStringLiteral("1")), QStringLiteral("21"));
    EXPECT_EQ(RutinasZebrio::AlicuotaDeTasa(QStringLiteral("5")), QString());
    struct Caso {
        // The tax is not included in the net here, so 21 on 100 is 21%. The 20.6 lies 0.4 from 21
        // and the 10.4 lies 0.1 from 10.5, so both are snapped. A net of 0 must give 0 and not a
        // division by zero.
        double iva, neto, esperado;
    } casos[] = {
        {21, 100, 21},
        {20.6, 100, 21},     // snapped to a configured rate within one point
        {10.4, 100, 10.5},
        {0.5, 100, 0.5},     // only the rates filled in count: no snap to 0
        {5, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.iva);
        EXPECT_DOUBLE_EQ(RutinasZebrio::CalculaAlicuotaEfectiva(c.iva, c.neto), c.esperado);
    }
}

TEST_F(Parametros, CondicionesPorDefecto)
{
    // Weight of a condition: its longest instalment term.
    Fila(QStringLiteral("SI08101"), Funcion({{31, QStringLiteral("NN")}, {38, QStringLiteral("V")}}));
    Fila(QStringLiteral("SI08102"), Funcion({{31, QStringLiteral("NN")}, {38, QStringLiteral("C")}}));
    Fila(QStringLiteral("SI08103"), Funcion({{31, QStringLiteral("NN")}, {33, QStringLiteral("X")}}));
    Fila(QStringLiteral("SI08104"), Funcion({{31, QStringLiteral("NN")}}));
    // Terms belong to the condition with the same last two digits and sit right-aligned in four
    // places. Condition 01 has 30 and 60 and so weighs 60, 02 weighs 15 and 04 weighs 90. The
    // lighter 01 and 02 are expected, and 03, which has no terms, is not.
    Fila(QStringLiteral("SI16101"), Funcion({{1, QStringLiteral("  30")}, {10, QStringLiteral("  60")}}));
    Fila(QStringLiteral("SI16102"), Funcion({{1, QStringLiteral("  15")}}));
    Fila(QStringLiteral("SI16104"), Funcion({{1, QStringLiteral("  90")}}));
    Cargar();
    EXPECT_EQ(P.CondicionVentaDefecto, QStringLiteral("01"));
    EXPECT_EQ(P.CondicionCompraDefecto, QStringLiteral("02"));
}

// GIRK is kept and turns on JurisdiccionExtra, while the unknown ABCD is replaced by four blanks.
TEST_F(Parametros, CodigosDeInstalacion)
{
    for (const char* codigo : {"GIRK", "ABCD"}) {
        SCOPED_TRACE(codigo);
        // Removes the row of the previous pass, so that the load finds just the code being tried.
        QSqlQuery(empresa->Base()).exec(QStringLiteral("DELETE FROM TABLAS"));
        Fila(QStringLiteral("SI00100"), Funcion({{61, QString::fromLatin1(codigo)}}));
        Cargar();
        const bool girk = QLatin1String(codigo) == QLatin1String("GIRK");
        EXPECT_EQ(P.CodigoInstalacion, girk ? QStringLiteral("GIRK") : QStringLiteral("    "));
        EXPECT_EQ(P.JurisdiccionExtra, girk);
        // The next pass opens the company again on the same database, so this pass's connections
        // are closed first.
        for (const auto& c : {ConexionGestion, ConexionGestionDatos}) c->CloseDB();
    }
}

// A yearly period that has ended is moved to the current year and written back, and one that still
// covers today is left alone.
TEST_F(Parametros, PeriodoAnualSeMueveYSeGuarda)
{
    // Read once, so that the rows and the expected dates are built from the same year.
    const int anio = QDate::currentDate().year();
    Fila(QStringLiteral("SI00150"), Funcion({{3, QStringLiteral("%1").arg(anio - 1) + QStringLiteral("0101")},
                                             {11, QStringLiteral("%1").arg(anio - 1) + QStringLiteral("1231")},
                                             {43, QStringLiteral("O")}}));
    // This period starts this year and ends with the next one, so today falls inside it and it
    // must not move.
    Fila(QStringLiteral("SI00151"), Funcion({{3, QStringLiteral("%1").arg(anio) + QStringLiteral("0101")},
                                             {11, QStringLiteral("%1").arg(anio + 1) + QStringLiteral("1231")},
                                             {43, QStringLiteral("O")}}));
    Cargar();
    EXPECT_DOUBLE_EQ(P.FechaDesdeVentas, Vb::FechaOle(QDate(anio, 1, 1)));
    EXPECT_DOUBLE_EQ(P.FechaHastaVentas, Vb::FechaOle(QDate(anio, 12, 31)));
    EXPECT_DOUBLE_EQ(P.FechaHastaProveedores, Vb::FechaOle(QDate(anio + 1, 12, 31)));
    // Read straight from the table, since the record alone would not show that the new dates were
    // saved.
    QSqlQuery q(empresa->Base());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT FUNCION FROM TABLAS WHERE CLAVE='SI00150'")));
    ASSERT_TRUE(q.next());
    // Mid counts from 0, so this takes positions 3 to 18, the two dates of eight digits. In 2025
    // they would read 2025010120251231.
    EXPECT_EQ(q.value(0).toString().mid(2, 16), QString::number(anio) + QStringLiteral("0101") + QString::number(anio) + QStringLiteral("1231"));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM TABLAS WHERE CLAVE LIKE 'SI0015%'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);   // nothing new for the module that did not move
}

} // namespace

namespace {

// Repeats the load against a real server. It is a plain test without the fixture, so the steps of
// SetUp, Cargar and TearDown are written out here in the same order.
TEST(ParametrosPostgres, CargaLasFilasDelServidor)
{
    RIVI_REQUIERE_POSTGRES();
    Soporte::EntornoGuionado entorno;
    ConstantesInicio::RestableceGlobales();
    Soporte::EmpresaPrueba e(Soporte::EmpresaPrueba::Motor::Postgres);
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    // The row is joined into the SQL text, which works because the value holds no quote. The U at
    // position 70 makes the load depart from the Argentine defaults, so the expected mask proves
    // that the row was read.
    ASSERT_TRUE(e.Ejecutar(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI00100', '")
                           + Funcion({{1, QStringLiteral("EMPRESA EN EL SERVIDOR")}, {70, QStringLiteral("U")}})
                           + QStringLiteral("')")));
    ConstantesInicio::CargaConstantes();
    ConstantesInicio::CarpetaEmpresa = e.CarpetaEmpresa();
    ConstantesInicio::CodigoEmpresa = e.Codigo();
    e.EscribirIni(e.SeccionBase());
    ASSERT_TRUE(ConstantesInicio::AbrirConexiones()) << entorno.ui().Ultima().texto.toStdString();
    // The name is padded with blanks to a fixed width, hence the trim before comparing.
    EXPECT_EQ(Vb::Trim(P.NombreEmpresa), QStringLiteral("EMPRESA EN EL SERVIDOR"));
    EXPECT_EQ(P.Pais, QStringLiteral("U"));
    EXPECT_EQ(P.MascaraComprobante, QStringLiteral("&&&&-&&&&&&&&"));
    EXPECT_TRUE(entorno.ui().cajas.empty());
    // Closed by hand while the company still exists: it is destroyed at the end of the test.
    for (const auto& c : {ConexionGestion, ConexionGestionDatos}) c->CloseDB();
    ConstantesInicio::RestableceGlobales();
}

} // namespace

namespace {

// The demo company's rows load as an Argentine company.
TEST(ParametrosDemo, DatosDeLaDemostracion)
{
    // Declared before the company, so it is destroyed after it and the test environment lasts as
    // long as the database does.
    Soporte::EntornoGuionado entorno;
    ConstantesInicio::RestableceGlobales();
    Soporte::EmpresaPrueba e;
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    QString error;
    // Runs the demo's own SQL file from the source tree, before the opening, so a change in that
    // file that breaks the load shows up here.
    ASSERT_TRUE(EsquemaSql::EjecutarArchivo(e.Base(), QStringLiteral(RIVI_SOURCE_DIR "/demo/datos.sql"), &error))
        << error.toStdString();
    ConstantesInicio::CargaConstantes();
    ConstantesInicio::CarpetaEmpresa = e.CarpetaEmpresa();
    ConstantesInicio::CodigoEmpresa = e.Codigo();
    e.EscribirIni(e.SeccionBase());
    ASSERT_TRUE(ConstantesInicio::AbrirConexiones());
    EXPECT_EQ(Vb::Trim(P.NombreEmpresa), QStringLiteral("EMPRESA DE DEMOSTRACION S.A."));
    EXPECT_EQ(P.CuitNumerico, QStringLiteral("30712345678"));
    EXPECT_EQ(P.DecimalesImporte, 2);
    EXPECT_EQ(P.LongitudCodigoArticulos, 9);
    // Five digits, the branch length of an Argentine company.
    EXPECT_EQ(P.Sucursal, QStringLiteral("00001"));
    EXPECT_TRUE(entorno.ui().cajas.empty());
    for (const auto& c : {ConexionGestion, ConexionGestionDatos}) c->CloseDB();
    ConstantesInicio::RestableceGlobales();
}

} // namespace
