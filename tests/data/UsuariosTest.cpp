/*
 * Checks the users file and what is decided from it: who may enter, the warnings for a locked
 * system or for working out of hours, the password rules and the list of users. The file is a
 * header and then one record per user, 7000 bytes each, with the texts enciphered under a key that
 * is global state. Most tests write a small file with Escribe, call a routine, and judge it by its
 * result, by UsuarioActual, by the raw bytes or by the message boxes the fixture records. The
 * settings, counters and hooks involved are globals, so SetUp and TearDown put them back around
 * each test. The key must be the same when a file is written and when it is read.
 */
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "platform/Ansi.h"
#include "platform/Archivos.h"
#include "support/Soporte.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace RutinasGenerales;

namespace {

// Builds a user in plain text that passes every check: not locked, not refused, no expiry, every
// hour allowed. Tests then spoil one field. Enciphering is left to the writing of the file.
// Ajustar() comes last, once the fields hold their values.
RegistroUsuario Usuario(const QString& codigo, const QString& nombre)
{
    RegistroUsuario u;
    u.Codigo = codigo;
    u.Nombre = nombre;
    u.EMail = codigo.toLower() + QStringLiteral("@empresa.com");
    u.Clave = QStringLiteral("Clave1");
    u.Nivel = QStringLiteral("5");
    // One character for each hour of the week, 7 x 24 = 168; a blank in its place forbids that
    // hour.
    u.Permisos2 = QString(168, Ansi::Caracter(128));
    u.Ajustar();
    return u;
}

} // namespace

// Fixture with a company folder of its own, security off and the built-in user as the current one.
class Usuarios : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        Soporte::PruebaConUi::SetUp();
        ConstantesInicio::CarpetaEmpresa = Carpeta();
        ConstantesInicio::ArchivoUsuarios = QStringLiteral("Kel2Pas.dat");
        EstableceClaveUsuarios(QString()); // the product key
        SeguridadActiva = false;
        AdvertenciasBloqueo = AdvertenciasHorario = 0;
        ConstantesInicio::InicializaUsuarioActual();
    }
    // The two hooks are set by tests to lambdas that capture their local variables by reference,
    // so they must not outlive the test. The wait settings go back to 2000 and 30 after the tests
    // that shorten them.
    void TearDown() override
    {
        SeguridadActiva = false;
        MuestraFormularioClave = nullptr;
        FechaHoraServidor = nullptr;
        EsperaUsuariosMilisegundos = 2000;
        IntentosUsuarios = 30;
        ConstantesInicio::CarpetaEmpresa.clear();
        Soporte::PruebaConUi::TearDown();
    }
    QString Ruta() const { return Carpeta() + QStringLiteral("Kel2Pas.dat"); }
    // Writes the users in the order given, which is the order a search meets them; a non-zero
    // bloqueado marks the whole system as locked in the header. The ASSERT ends only this helper,
    // not the test that called it.
    void Escribe(const std::vector<RegistroUsuario>& usuarios, qint16 bloqueado = 0)
    {
        CabeceraUsuarios c;
        c.SistemaBloqueado = bloqueado;
        ASSERT_TRUE(EscribeArchivoUsuarios(Ruta(), c, usuarios));
    }
};

// Pins the cipher's format, on which reading existing files depends. It runs without the fixture,
// so it sets the key itself.
TEST(UsuariosCifrado, LayoutOfTheCipher)
{
    EstableceClaveUsuarios(QString());
    // Key characters T, A, L, Q, U, I and then T again: the seventh (D) is never used.
    const QString c = CodificaUsuario(-1, QStringLiteral("  AAAAAAA  "));
    // The outer blanks are trimmed first, and each of the 7 letters becomes a group of 4 digits.
    ASSERT_EQ(c.size(), 28);
    // Each value is the letter's code plus that of the key character: "A" is 65 and "T" is 84,
    // giving 149; then "A" with "A" gives 130 and "A" with "L" gives 141. The seventh is 149 again
    // because the key has gone back to "T".
    const int esperados[] = {149, 130, 141, 146, 150, 138, 149};
    for (int i = 0; i < 7; ++i) {
        // The leading digit of a group is random from 1 to 9, so only its range can be checked.
        EXPECT_GE(c[4 * i], QLatin1Char('1'));
        EXPECT_LE(c[4 * i], QLatin1Char('9'));
        EXPECT_EQ(c.mid(4 * i + 1, 3).toInt(), esperados[i]) << i;
    }
    EXPECT_EQ(CodificaUsuario(0, c), QStringLiteral("AAAAAAA"));
    // The first digit of each group is ignored when deciphering.
    EXPECT_EQ(CodificaUsuario(0, QStringLiteral("9149 1130 ").remove(QLatin1Char(' '))), QStringLiteral("AA"));
    EXPECT_EQ(CodificaUsuario(-1, QStringLiteral("   ")), QString());

    // Random digits: two encipherings differ and decipher alike (Windows-1252 texts too).
    const QString texto = QStringLiteral("Muñoz €");
    QString a, b;
    // Two encipherings may draw the same digits by chance, so a few more tries are allowed before
    // that counts as a failure.
    for (int i = 0; i < 20 && a == b; ++i) {
        a = CodificaUsuario(-1, texto);
        b = CodificaUsuario(-1, texto);
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(CodificaUsuario(0, a), texto);
    EXPECT_EQ(CodificaUsuario(0, b), texto);
    EXPECT_EQ(DecodificaUsuarioInvertido(CodificaUsuarioInvertido(texto)), texto);

    // The key is a setting: another key writes other digits.
    EstableceClaveUsuarios(QStringLiteral("OTRACLAVE"));
    // "A" with "O" is 65 + 79 = 144; mid(1) drops the random digit.
    EXPECT_EQ(CodificaUsuario(-1, QStringLiteral("A")).mid(1), QStringLiteral("144"));
    // The key is global, so it is put back for whatever runs next.
    EstableceClaveUsuarios(QString());
    EXPECT_EQ(CodificaUsuario(-1, QStringLiteral("A")).mid(1), QStringLiteral("149"));
}

// Fixes where each field lies in the 7000 bytes: a field moved by a single byte would make
// existing files unreadable.
TEST(UsuariosRegistro, FieldPositionsAndByteExactRoundTrip)
{
    RegistroUsuario u;
    EXPECT_EQ(u.Bytes().size(), 7000);
    // Two different bytes, so that their order shows: the low one, 02, must come first.
    u.Bloqueado = 0x0102;
    u.ControlaHorario = -1;
    u.FechaVencimiento = 45000.5;
    u.Rechazado = QStringLiteral("S");
    u.Nivel = QStringLiteral("7");
    u.Permisos2 = QStringLiteral("X");
    u.Relleno = QStringLiteral("R");
    const QByteArray b = u.Bytes();
    // Positions count from 1 here, while the array counts from 0.
    auto en = [&](int posicion) { return static_cast<unsigned char>(b[posicion - 1]); };
    EXPECT_EQ(en(395), '7');
    EXPECT_EQ(en(1154), 0x02);
    EXPECT_EQ(en(1155), 0x01);
    // Offset 6577 is odd, so the double is not aligned; qFromLittleEndian reads it from any
    // address.
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 6577), 45000.5);
    EXPECT_EQ(en(6590), 0xFF);
    EXPECT_EQ(en(6591), 0xFF);
    EXPECT_EQ(en(6592), 'X');
    EXPECT_EQ(en(6768), 'S');
    EXPECT_EQ(en(6772), 'R');

    // Any bytes read come back unchanged, the uninterpreted ones included.
    QByteArray crudo(7000, '\0');
    // As 37 is odd, the values run through all 256 bytes before they repeat, including those that
    // Windows-1252 leaves without a character.
    for (int i = 0; i < 7000; ++i) crudo[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    EXPECT_EQ(RegistroUsuario::DesdeBytes(crudo).Bytes(), crudo);
    EXPECT_EQ(CabeceraUsuarios::DesdeBytes(crudo).Bytes(), crudo);
}

// Takes one user through the whole path: plain record, enciphered file, search, deciphering. BETO
// is written first, so the search also has to get past a record that does not match.
TEST_F(Usuarios, WrittenFixtureReadsBackFieldByField)
{
    RegistroUsuario u = Usuario(QStringLiteral("ANA"), QStringLiteral("Ana Muñoz"));
    u.UsuarioPerfil = QStringLiteral("JEFE");
    u.Auxiliar = QStringLiteral("A01");
    u.Entradas[3] = QStringLiteral("extra");
    u.FechasEntradas[3] = 44000;
    u.FechaVencimiento = Vb::Hoy() + 30;
    u.PermisoImprimir = QStringLiteral("N");
    Escribe({Usuario(QStringLiteral("BETO"), QStringLiteral("Beto")), u});
    // The header and two users, 3 x 7000.
    EXPECT_EQ(Soporte::LeerBytes(Ruta()).size(), 21000);

    RegistroUsuario leido;
    // The code looked for is trimmed before it is compared.
    ASSERT_TRUE(BuscaUsuario(QString(), QStringLiteral(" ANA "), leido));
    EXPECT_NE(Vb::Trim(leido.Codigo), QStringLiteral("ANA")); // returned as stored
    // Three letters enciphered take 3 x 4 = 12 digits. BuscaUsuario leaves the texts in that form,
    // and the caller deciphers them.
    EXPECT_EQ(Vb::Trim(leido.Codigo).size(), 12);
    DescifraUsuario(leido);
    EXPECT_EQ(Vb::Trim(leido.Codigo), QStringLiteral("ANA"));
    EXPECT_EQ(Vb::Trim(leido.Nombre), QStringLiteral("Ana Muñoz"));
    EXPECT_EQ(Vb::Trim(leido.EMail), QStringLiteral("ana@empresa.com"));
    EXPECT_EQ(Vb::Trim(leido.UsuarioPerfil), QStringLiteral("JEFE"));
    EXPECT_EQ(Vb::Trim(leido.Clave), QStringLiteral("Clave1"));
    EXPECT_EQ(Vb::Trim(leido.Auxiliar), QStringLiteral("A01"));
    EXPECT_EQ(Vb::Trim(leido.Entradas[3]), QStringLiteral("extra"));
    EXPECT_EQ(leido.FechasEntradas[3], 44000);
    EXPECT_EQ(leido.Nivel, QStringLiteral("5"));
    EXPECT_EQ(leido.PermisoImprimir, QStringLiteral("N"));
    EXPECT_EQ(leido.FechaVencimiento, u.FechaVencimiento);

    EXPECT_EQ(DatoUsuario(QStringLiteral("ANA")), QStringLiteral("Ana Muñoz"));
    EXPECT_EQ(MailUsuario(QStringLiteral("BETO")), QStringLiteral("beto@empresa.com"));
    EXPECT_EQ(DatoUsuario(QStringLiteral("ana")), QString()); // case counts
    EXPECT_EQ(DatoUsuario(QStringLiteral("  ")), QString());
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Usuarios, SmallFilesStillFindTheirUsers)
{
    // A header with no user after it.
    Escribe({});
    RegistroUsuario r;
    EXPECT_FALSE(BuscaUsuario(QString(), QStringLiteral("ANA"), r));
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))});
    EXPECT_TRUE(BuscaUsuario(QString(), QStringLiteral("ANA"), r));
    EXPECT_TRUE(ConstantesInicio::ValidaUsuarioComando(QStringLiteral("ANA")));
    // A missing file holds nobody, and a look-up never creates it.
    QFile::remove(Ruta());
    EXPECT_FALSE(BuscaUsuario(QString(), QStringLiteral("ANA"), r));
    EXPECT_FALSE(ConstantesInicio::ValidaUsuarioComando(QStringLiteral("ANA")));
    int n = -1;
    qint16 registros = 0;
    EXPECT_FALSE(AbrirUsuarios(QString(), n, registros, QStringLiteral("W")));
    EXPECT_FALSE(QFile::exists(Ruta()));
    // A missing file shows only in the results; no box is put up for it.
    EXPECT_TRUE(ui().cajas.empty());
}

// The company folder written without its trailing separator: the users file
// is still the one inside it, never "<folder>Kel2Pas.dat" beside it.
TEST_F(Usuarios, FolderWithoutSeparatorIsJoinedWithOne)
{
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))});
    ConstantesInicio::CarpetaEmpresa = Carpeta().chopped(1);
    RegistroUsuario r;
    EXPECT_TRUE(BuscaUsuario(QString(), QStringLiteral("ANA"), r));
    // This is the path that plain concatenation would give.
    EXPECT_FALSE(QFile::exists(Carpeta().chopped(1) + QStringLiteral("Kel2Pas.dat")));
}

// Runs codes through the command-line check. An accepted code becomes UsuarioActual; a refused one
// leaves the current user as it was.
TEST_F(Usuarios, CommandLineUserCheck)
{
    auto u = [](const char* codigo) { return Usuario(QString::fromLatin1(codigo), QStringLiteral("N ") + QString::fromLatin1(codigo)); };
    RegistroUsuario bloqueado = u("BLOQ");
    bloqueado.Bloqueado = 1;
    RegistroUsuario rechazado = u("RECH");
    rechazado.Rechazado = QStringLiteral("S");
    RegistroUsuario ayer = u("AYER");
    // The expiry date is the last valid day: yesterday's is refused, today's still enters.
    ayer.FechaVencimiento = Vb::Hoy() - 1;
    RegistroUsuario hoy = u("HOY");
    hoy.FechaVencimiento = Vb::Hoy();
    // The same code twice: the refused first record does not end the search.
    RegistroUsuario dobleBloqueado = u("DOBLE");
    // Either sign counts as locked: 1 above, -1 here.
    dobleBloqueado.Bloqueado = -1;
    RegistroUsuario doble = u("DOBLE");
    doble.Nombre = QStringLiteral("Segundo");
    // The slot also guards the last case below: an empty code must not match an empty record.
    RegistroUsuario vacio; // an empty slot
    Escribe({bloqueado, vacio, rechazado, ayer, hoy, dobleBloqueado, doble, u("MAYUS")});

    struct Caso { const char* codigo; bool aceptado; };
    const Caso casos[] = {{"BLOQ", false}, {"RECH", false}, {"AYER", false}, {"HOY", true},
                          {" HOY ", true}, {"mayus", false}, {"MAYUS", true}, {"DOBLE", true},
                          {"NADIE", false}, {"", false}};
    for (const auto& c : casos) {
        // Each case starts from the built-in user, so a refused code that changed UsuarioActual
        // anyway would be seen.
        ConstantesInicio::InicializaUsuarioActual();
        EXPECT_EQ(ConstantesInicio::ValidaUsuarioComando(QString::fromLatin1(c.codigo)), c.aceptado) << c.codigo;
        if (c.aceptado) EXPECT_EQ(Vb::Trim(UsuarioActual.Codigo), Vb::Trim(QString::fromLatin1(c.codigo)));
        else EXPECT_EQ(Vb::Trim(UsuarioActual.Codigo), QStringLiteral("DOVOZ"));
    }
    ASSERT_TRUE(ConstantesInicio::ValidaUsuarioComando(QStringLiteral("DOBLE")));
    // The name tells the two records apart: the second one was loaded, not the locked first.
    EXPECT_EQ(Vb::Trim(UsuarioActual.Nombre), QStringLiteral("Segundo"));
    EXPECT_EQ(Vb::Trim(UsuarioActual.Clave), QStringLiteral("Clave1")); // deciphered
    // The deciphered code keeps the field's full width of 32, hence the trimming in the
    // comparisons.
    EXPECT_EQ(UsuarioActual.Codigo.size(), 32);
}

TEST_F(Usuarios, BuiltInSupervisor)
{
    // Values left by an earlier user, to see which ones the reset touches: Bloqueado goes back to
    // 0, Rechazado is kept.
    UsuarioActual.Rechazado = QStringLiteral("S");
    UsuarioActual.Bloqueado = 3;
    ConstantesInicio::InicializaUsuarioActual();
    const RegistroUsuario& s = UsuarioActual;
    EXPECT_EQ(Vb::Trim(s.Codigo), QStringLiteral("DOVOZ"));
    EXPECT_EQ(Vb::Trim(s.Nombre), QStringLiteral("Supervisor Administrativo"));
    EXPECT_EQ(s.Nivel, QStringLiteral("9"));
    // 0x20AC is the euro sign, the character that byte 128 stands for in Windows-1252. The byte
    // check at the end confirms that it is stored as 128.
    EXPECT_EQ(s.Permisos, QString(5400, QChar(0x20AC)));
    EXPECT_EQ(s.Permisos2, QString(168, QChar(0x20AC)));
    // One-letter fields joined in a row, so a single comparison covers four of them.
    EXPECT_EQ(s.PermisoExportarGrilla + s.PermisoPantalla + s.PermisoImprimir + s.PermisoArchivos, QStringLiteral("SSSS"));
    EXPECT_EQ(s.Reservado11 + s.Reservado8 + s.FechaHoraUsuario + s.Reservado12, QStringLiteral("SNNN"));
    EXPECT_EQ(s.Bloqueado, 0);
    EXPECT_EQ(s.Rechazado, QStringLiteral("S")); // left as it was
    const QByteArray b = s.Bytes();
    EXPECT_EQ(static_cast<unsigned char>(b[1165]), 128);
}

TEST_F(Usuarios, StampsOnlyUnderSecurityAndKeepTheRest)
{
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana")), Usuario(QStringLiteral("BETO"), QStringLiteral("Beto"))});
    const QByteArray antes = Soporte::LeerBytes(Ruta());
    // With security off the call must not touch the file at all.
    ConstantesInicio::RegistraFechaUsuario(QStringLiteral("BETO"), QStringLiteral("LO"));
    EXPECT_EQ(Soporte::LeerBytes(Ruta()), antes);

    SeguridadActiva = true;
    const double t0 = Vb::Ahora();
    // "LO" stamps the last exit, while the "AA" of the next call stamps the last entry. In each
    // record the other date has to stay 0.
    ConstantesInicio::RegistraFechaUsuario(QStringLiteral("BETO"), QStringLiteral("LO"));
    ConstantesInicio::RegistraFechaUsuario(QStringLiteral("ANA"), QStringLiteral("AA"));
    const QByteArray despues = Soporte::LeerBytes(Ruta());
    ASSERT_EQ(despues.size(), antes.size());
    // The header takes the first 7000 bytes, so ANA starts at 7000 and BETO at 14000.
    const RegistroUsuario ana = RegistroUsuario::DesdeBytes(despues.mid(7000, 7000));
    const RegistroUsuario beto = RegistroUsuario::DesdeBytes(despues.mid(14000, 7000));
    // Dates count days, so the margin of 1e-6 is less than a tenth of a second, enough for
    // rounding.
    EXPECT_GE(beto.FechaUltimoEgreso, t0 - 1e-6);
    EXPECT_EQ(beto.FechaUltimoIngreso, 0);
    EXPECT_GE(ana.FechaUltimoIngreso, t0 - 1e-6);
    EXPECT_EQ(ana.FechaUltimoEgreso, 0);
    // Only the two stamp fields changed.
    for (int i = 0; i < despues.size(); ++i) {
        const int p = i % 7000;
        // Offsets 1131 to 1146 of a user record are the two stamps, 8 bytes each. The header has
        // none and is compared whole.
        if (i >= 7000 && p >= 1131 && p < 1147) continue;
        ASSERT_EQ(despues[i], antes[i]) << "byte " << i;
    }
}

TEST_F(Usuarios, WaitForAHeldFileIsBoundedThenReported)
{
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))});
    // A second file number holds the file exclusively, as another terminal would.
    const int otro = Archivos::LibreArchivo();
    ASSERT_TRUE(Archivos::Abrir(otro, Ruta(), Archivos::Modo::Aleatorio, 7000, Archivos::Bloqueo::Exclusivo));
    // Short waits and few tries keep the test quick.
    EsperaUsuariosMilisegundos = 1;
    IntentosUsuarios = 3;
    int n = -1;
    qint16 registros = 0;
    EXPECT_FALSE(AbrirUsuarios(QString(), n, registros, QStringLiteral("R")));
    EXPECT_EQ(n, -1);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Abriendo Usuarios y Permisos"));
    EXPECT_EQ(ui().cajas[0].texto,
              QStringLiteral("Permiso denegado\r\n\r\nError Nº: 70\r\n\r\nArchivo: \r\n\r\n") + Ruta());
    // Window events are processed during the wait, so the program does not look frozen meanwhile.
    EXPECT_GE(ui().eventosProcesados, 2);

    // Released while waiting: the open then succeeds.
    ui().cajas.clear();
    IntentosUsuarios = 5;
    // The holder lets go in the middle of the wait, so a later try finds the file free.
    ui().alProcesarEventos = [&] { Archivos::Cerrar(otro); };
    EXPECT_TRUE(AbrirUsuarios(QString(), n, registros, QStringLiteral("W")));
    // The count includes the header: ANA and it make 2.
    EXPECT_EQ(registros, 2);
    // On success the file stays open under the number returned, and closing it falls to the
    // caller.
    Archivos::Cerrar(n);
    EXPECT_TRUE(ui().cajas.empty());
}

// The work done between two pauses (window events) may outlast the wait: the
// time left is then negative and the wait must still end.
TEST_F(Usuarios, WaitEndsWhenTheTimeLeftGoesNegative)
{
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))});
    const int otro = Archivos::LibreArchivo();
    ASSERT_TRUE(Archivos::Abrir(otro, Ruta(), Archivos::Modo::Aleatorio, 7000, Archivos::Bloqueo::Exclusivo));
    EsperaUsuariosMilisegundos = 5;
    IntentosUsuarios = 2;
    // Each round of events takes 30 ms against a wait of 5, so the time left jumps from above zero
    // to below it. A wait that stopped only at exactly zero would miss its end.
    ui().alProcesarEventos = [] { QThread::msleep(30); };
    QElapsedTimer t;
    t.start();
    int n = -1;
    qint16 registros = 0;
    EXPECT_FALSE(AbrirUsuarios(QString(), n, registros, QStringLiteral("R")));
    // Only a ceiling to tell a wait that ends from one that does not.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Abriendo Usuarios y Permisos"));
    ui().alProcesarEventos = nullptr;
    Archivos::Cerrar(otro);
}

TEST_F(Usuarios, PasswordPolicy)
{
    // The numbers are the minimum length and then the minimum of upper-case letters, lower-case
    // letters, digits and symbols; 0 asks for nothing. falla is the word in the message, or null
    // where the password is accepted, and minimo is the figure the message gives.
    struct Caso { const char* clave; int largo, may, min, num, sim; const char* falla; int minimo; };
    const Caso casos[] = {
        {"abcd", 6, 0, 0, 0, 0, "dígitos", 6},
        {"Abcdef1", 1, 1, 1, 1, 1, "símbolos", 1},
        {"abcdef", 0, 0, 0, 1, 0, "números", 1},
        {"ñandu1", 0, 1, 0, 0, 0, "mayúsculas", 1},
        {"ÑANDU1", 0, 1, 1, 0, 0, "minúsculas", 1},
        {"Ab1é", 4, 1, 1, 1, 1, nullptr, 0}, // accented letters count as symbols
        {"  Ab1$  ", 5, 0, 0, 0, 0, "dígitos", 5}, // trimmed first
    };
    for (const auto& c : casos) {
        // Emptied for each case, so the count of one box below belongs to this password alone.
        ui().cajas.clear();
        const bool ok = ControlaDirectivasClave(QString::fromUtf8(c.clave), c.largo, c.may, c.min, c.num, c.sim);
        EXPECT_EQ(ok, c.falla == nullptr) << c.clave;
        if (!c.falla) {
            EXPECT_TRUE(ui().cajas.empty());
            continue;
        }
        ASSERT_EQ(ui().cajas.size(), 1u) << c.clave;
        const QString regla = QString::fromUtf8(c.falla);
        EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Directivas de Seguridad"));
        EXPECT_EQ(ui().cajas[0].texto, QStringLiteral("La contraseña no contiene la cantidad mínima de ") + regla
                                           + QStringLiteral(" según las directivas de seguridad !!!\r\n\r\nCantidad mínima de ")
                                           + regla + QLatin1Char(' ') + QString::number(c.minimo))
            << c.clave;
    }
}

TEST_F(Usuarios, SystemLockWarnsThenAsksForThePassword)
{
    // The -1 goes into the header: the system is locked, not the user.
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))}, -1);
    // An ordinary user has to be the current one, since the warnings depend on who is working.
    ASSERT_TRUE(ConstantesInicio::ValidaUsuarioComando(QStringLiteral("ANA")));
    ControlaBloqueoSistema(); // security off: nothing
    EXPECT_TRUE(ui().cajas.empty());

    SeguridadActiva = true;
    QStringList modos;
    int veces = 0;
    // Stands in for the password form, which gives its answer through the global Encontrado:
    // refused the first time, accepted the second.
    MuestraFormularioClave = [&](const QString& modo) {
        modos << modo;
        Encontrado = ++veces == 2; // accepted the second time
    };
    for (int i = 0; i < 4; ++i) ControlaBloqueoSistema();
    ASSERT_EQ(ui().cajas.size(), 4u);
    EXPECT_TRUE(ui().cajas[0].texto.startsWith(QStringLiteral("    ¡¡¡  ADVERTENCIA Nº 1  !!!\r\n\r\n")));
    EXPECT_TRUE(ui().cajas[1].texto.startsWith(QStringLiteral("    ¡¡¡  ADVERTENCIA Nº 2  !!!")));
    EXPECT_TRUE(ui().cajas[2].texto.startsWith(QStringLiteral("    ¡¡¡ ULTIMA ADVERTENCIA  !!!")));
    EXPECT_TRUE(ui().cajas[3].texto.startsWith(QStringLiteral("    ¡¡¡  ADVERTENCIA FINAL  !!!")));
    // The mask 0x70 keeps the icon bits of the box style and drops those of the buttons.
    EXPECT_EQ(ui().cajas[0].estilo & 0x70, Interfaz::vbInformation);
    EXPECT_EQ(ui().cajas[3].estilo & 0x70, Interfaz::vbCritical);
    EXPECT_EQ(ui().cajas[3].titulo, QStringLiteral("Sistema Inhabilitado Momentáneamente"));
    // Four calls gave four boxes, but the password was asked for only twice.
    EXPECT_EQ(modos, QStringList({QStringLiteral("I"), QStringLiteral("I")}));

    // The security administrator is never warned.
    ui().cajas.clear();
    // Written in lower case on purpose: the code is recognised whatever its case.
    UsuarioActual.Codigo = QStringLiteral("doroz");
    ControlaBloqueoSistema();
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Usuarios, WorkingHoursGrid)
{
    // The position is day x 24 + hour + 1, with Sunday as day 0: Monday at 0:30 gives 24 + 0 + 1 =
    // 25 and Saturday at 23:59 gives 144 + 23 + 1 = 168. Minutes do not count.
    EXPECT_EQ(PosicionHorario(QDateTime(QDate(2024, 1, 1), QTime(0, 30))), 25);   // Monday
    EXPECT_EQ(PosicionHorario(QDateTime(QDate(2024, 1, 6), QTime(23, 59))), 168); // Saturday
    EXPECT_EQ(PosicionHorario(QDateTime(QDate(2024, 1, 7), QTime(0, 0))), 1);     // Sunday

    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))});
    ASSERT_TRUE(ConstantesInicio::ValidaUsuarioComando(QStringLiteral("ANA")));
    SeguridadActiva = true;
    const QDateTime lunes(QDate(2024, 1, 1), QTime(10, 15));
    // The clock is fixed, so the result does not depend on when the test runs.
    FechaHoraServidor = [&] { return Vb::FechaOle(lunes); };
    UsuarioActual.ControlaHorario = -1;
    ControlaBloqueoSistema(); // every hour allowed
    EXPECT_TRUE(ui().cajas.empty());
    // Monday at 10:15 is position 24 + 10 + 1 = 35, character 34 of the string counted from 0. A
    // blank there closes that hour alone.
    UsuarioActual.Permisos2[PosicionHorario(lunes) - 1] = QLatin1Char(' ');
    ControlaBloqueoSistema();
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().cajas[0].titulo, QStringLiteral("Usuario Operando Fuera de Horario"));
    EXPECT_TRUE(ui().cajas[0].texto.contains(QStringLiteral("Usted NO esta habilitado para operar el sistema en este horario. ")));
    // The grid does not apply unless asked for; the counter starts again.
    UsuarioActual.ControlaHorario = 0;
    ControlaBloqueoSistema();
    // The box count stays at 1 as well: this call warned of nothing.
    EXPECT_EQ(AdvertenciasHorario, 0);
    EXPECT_EQ(ui().cajas.size(), 1u);
}

TEST_F(Usuarios, UserList)
{
    RegistroUsuario bloqueado = Usuario(QStringLiteral("BLOQ"), QStringLiteral("Bloqueado"));
    bloqueado.Bloqueado = 1;
    RegistroUsuario vencido = Usuario(QStringLiteral("VENC"), QStringLiteral("Vencido"));
    vencido.FechaVencimiento = Vb::Hoy() - 10;
    RegistroUsuario rechazado = Usuario(QStringLiteral("RECH"), QStringLiteral("Rechazado"));
    rechazado.Rechazado = QStringLiteral("S");
    Escribe({Usuario(QStringLiteral("DOROZ"), QStringLiteral("Seg")), Usuario(QStringLiteral("ZUREVA"), QStringLiteral("Z")),
             Usuario(QStringLiteral("DOVOZ"), QStringLiteral("Supervisor")), bloqueado, vencido, rechazado,
             Usuario(QStringLiteral("ANA"), QStringLiteral("  Ana  "))});
    QComboBox combo;
    // With every option off, only the ordinary user in good standing is listed, with the blanks
    // around the name removed.
    CargaUsuarios(&combo, false, false, false, false);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("ANA;Ana"));
    EXPECT_EQ(combo.currentIndex(), 0);
    // Loading again replaces the earlier items. With every option on, the users follow in file
    // order and the entry for all of them comes last and is selected. DOROZ, ZUREVA and the
    // refused user stay out even so.
    CargaUsuarios(&combo, true, true, true, true);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i).section(QLatin1Char(';'), 0, 0);
    EXPECT_EQ(items, QStringList({QStringLiteral("DOVOZ"), QStringLiteral("BLOQ"), QStringLiteral("VENC"),
                                  QStringLiteral("ANA"), QStringLiteral("Todos")}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Todos;Todos los Usuarios"));
}

// A users file that may only be read is still read, and refused for writing.
// File permissions do not bind root, so as root the checks run in a child
// process that drops to an unprivileged user first.
TEST_F(Usuarios, ReadOnlyFileIsStillRead)
{
    Escribe({Usuario(QStringLiteral("ANA"), QStringLiteral("Ana"))});
    QFile::setPermissions(Ruta(), QFileDevice::ReadOwner);
    // 0: all well; otherwise the first check that failed.
    auto comprueba = [this]() -> int {
        // The look-up only reads, so it must manage with a file it cannot write.
        if (!ConstantesInicio::ValidaUsuarioComando(QStringLiteral("ANA"))) return 1;
        int n = -1;
        qint16 registros = 0;
        if (AbrirUsuarios(QString(), n, registros, QStringLiteral("W"))) return 2;
        if (ui().Ultima().titulo != QStringLiteral("Abriendo Usuarios y Permisos")) return 3;
        return 0;
    };
    // Permissions already bind an ordinary user, so no child process is needed.
    if (::geteuid() != 0) {
        EXPECT_EQ(comprueba(), 0);
        return;
    }
    const uid_t nadie = 65534;   // "nobody"
    // The file is readable by its owner only, so it is handed to the user the child will become.
    ASSERT_EQ(::chown(QFile::encodeName(Ruta()).constData(), nadie, nadie), 0);
    // The child also needs to pass through the folder to reach the file, though not to write in
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(Carpeta()).constData(), 0755), 0);
    // Output still in the buffers would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // The groups go before the user: after setuid the process no longer has the right to
        // change them. The child leaves with _exit, so it does not run the test program's exit
        // handlers or the fixture's clean-up, which belong to the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nadie) != 0 || ::setuid(nadie) != 0) ::_exit(10);
        if (::geteuid() == 0) ::_exit(11);
        ::_exit(comprueba());
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    // A child ended by a signal has no exit code, so this comes before reading one.
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: not read, 2: opened for writing, 3: no box, 10/11: no unprivileged user";
}
