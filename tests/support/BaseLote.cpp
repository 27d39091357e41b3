/*
 * Sets up a test company with an external database beside it and drives the batch import form over
 * both. Preparar resets the program's globals, has PreparaTerceros write the settings and create
 * the external table, opens the connections and sets the parameters. A test then adds rows with
 * CargarDatos and Fuente, runs Correr, and reads the outcome through Filas, Valor, Informe or
 * Avisos. The engine kept in motor decides where the external table lives and which connection
 * reaches it. Cerrar releases the form, connections and globals, since globals and named
 * connections would outlive the fixture.
 */
#include "support/BaseLote.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/Conexiones.h"
#include "data/EsquemaSql.h"
#include "data/Globales.h"
#include "data/TablasTrabajo.h"
#include "data/Vb.h"
#include "data/Types.h"
#include "data/clsConexion.h"
#include "shell/ConstantesInicio.h"

#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace PruebasLote {

using namespace ConstantesInicio;

QString Funcion(std::initializer_list<std::pair<int, QString>> partes)
{
    QString f(100, QLatin1Char(' '));
    // Parts are laid down in the order given, so a later one overwrites an earlier one: "Factura
    // de proveedor" at 1 followed by "FP" at 16 gives "Factura de provFPdor". A text must end by
    // column 100, or the row grows past its fixed width.
    for (const auto& [pos, texto] : partes) f.replace(pos - 1, texto.size(), texto);
    return f;
}

QString PrefijoTerceros(const Soporte::EmpresaPrueba& empresa, Motor motor)
{
    // a database of the shared server: named after the company's own
    if (motor == Motor::Mysql) return empresa.BaseServidor() + QStringLiteral("_terc.");
    return motor == Motor::Postgres ? QStringLiteral("terc.") : QStringLiteral("TERC.");
}

bool PreparaTerceros(Soporte::EmpresaPrueba& empresa, Motor motor, const QString& conexionFuente, QString& error)
{
    // the server's SQL forms are the installation's own (SeccionBase)
    const QString prefijo = PrefijoTerceros(empresa, motor);
    // TRANSACCIONES and E-MAIL carry no section header, so they belong to whichever section the
    // text of SeccionBase leaves open. That text must therefore come first.
    empresa.EscribirIni(empresa.SeccionBase()
                        + QStringLiteral("TRANSACCIONES=S\nE-MAIL=NULL\n\n[CONTABILIDAD]\nBASE=SIN CONEXION\n\n"
                                         "[TERCEROS]\nARCHIVO=")
                        + (motor == Motor::Sqlite ? QStringLiteral("TERC.") : prefijo) + QLatin1Char('\n'));
    const QString esquema = QStringLiteral(RIVI_SOURCE_DIR "/db/terceros/01_salida.sql");
    if (motor == Motor::Mysql) {
        QSqlDatabase b = empresa.Base();
        QSqlQuery q(b);
        // The prefix ends in the "." that qualifies a table name; CREATE DATABASE and USE need the
        // bare name.
        const QString base = prefijo.chopped(1);
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + base + QStringLiteral(" CHARACTER SET utf8mb4")) ||
            !q.exec(QStringLiteral("USE ") + base)) {
            error = q.lastError().text();
            return false;
        }
        const bool ok = EsquemaSql::EjecutarArchivo(b, esquema, &error);
        // USE changed the default database of the connection the company itself works on.
        // Switching back stands before "&& ok" so that it also happens when the script failed.
        return q.exec(QStringLiteral("USE ") + empresa.BaseServidor()) && ok;
    }
    if (motor == Motor::Postgres) {
        QSqlDatabase b = empresa.Base();
        QSqlQuery q(b);
        // With terc first in the search path, the tables the script creates without a schema name
        // land there and not in public.
        if (!q.exec(QStringLiteral("CREATE SCHEMA terc")) || !q.exec(QStringLiteral("SET search_path TO terc"))) {
            error = q.lastError().text();
            return false;
        }
        const bool ok = EsquemaSql::EjecutarArchivo(b, esquema, &error);
        return q.exec(QStringLiteral("SET search_path TO public")) && ok;
    }
    // The connection stays registered and open after this returns. Fuente finds it again by name
    // and Cerrar removes it, which is why each run uses a name of its own.
    QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexionFuente);
    f.setDatabaseName(empresa.CarpetaEmpresa() + QStringLiteral("TERC.db"));
    if (!f.open()) {
        error = f.lastError().text();
        return false;
    }
    return EsquemaSql::EjecutarArchivo(f, esquema, &error);
}

std::string NombreMotor(const ::testing::TestParamInfo<Motor>& i)
{
    return i.param == Motor::Postgres ? "postgresql" : i.param == Motor::Mysql ? "mysql" : "sqlite";
}

void BaseLote::Preparar(Motor m)
{
    motor = m;
    // Globals are shared by all tests of the process, so they are reset before anything of the new
    // company is stored in them.
    RestableceGlobales();
    Types::ParametrosEmpresa = {};
    clsConexion::EsperaBloqueoMs = 10;
    clsConexion::LimiteBloqueoMs = 1000;
    empresa = std::make_unique<Soporte::EmpresaPrueba>(m);
    ASSERT_TRUE(empresa->Valida()) << empresa->Error().toStdString();
    CargaConstantes();
    CarpetaEmpresa = empresa->CarpetaEmpresa();
    // The external database.
    conexionFuente = QStringLiteral("fuente_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    // A failed ASSERT returns from Preparar at once and leaves the later steps undone.
    // PreparaTerceros stands before AbrirConexiones because it writes the company's settings file.
    ASSERT_TRUE(PreparaTerceros(*empresa, m, conexionFuente, error)) << error.toStdString();
    ASSERT_TRUE(AbrirConexiones());
    // Runs last, so these values replace whatever opening the connections left in the same
    // parameters.
    ParametrosDeLote();
}

void ParametrosDeLote()
{
    auto& p = Types::ParametrosEmpresa;
    p.Pais = QStringLiteral(" ");
    // Must equal the length of Sucursal: "00001" has 5 characters. CargarDatos builds the same
    // five digits into its numbering keys, as in SI091FP00001A, so a change here has to be made
    // there too.
    p.LongitudSucursal = 5;
    p.Sucursal = QStringLiteral("00001");
    p.DecimalesImporte = 2;
    p.MascaraImporte = QStringLiteral("###########,##0.00");
    p.MascaraImporte2 = QStringLiteral("##########,##0.00");
    p.ControlaComprobanteDuplicado = QStringLiteral("N");
    p.ModoCentroCosto = QStringLiteral(" ");
    p.CodigoInstalacion = QStringLiteral("    ");
    RutinasGenerales::SeparadorDecimal = QStringLiteral(".");
    RutinasGenerales::SeparadorMiles = QStringLiteral(",");
}

void BaseLote::Notificaciones(std::initializer_list<const char*> acciones)
{
    RutinasGenerales::SeguridadActiva = true;
    // Fifty blanks put the "M" in column 51 of FUNCION.
    ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI1710000000','%1M')").arg(QString(50, QLatin1Char(' ')))));
    for (const char* a : acciones) {
        // The title "Aviso " plus the action is what Avisos later looks for in ASUNTO, so both
        // texts must change together.
        ConstantesInicio::TablaOpciones.push_back({QString::fromLatin1(a), QStringLiteral("Aviso ") + QLatin1String(a)});
        ASSERT_TRUE(Sql(QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION) VALUES ('SI171%1','%2')")
                            .arg(QLatin1String(a), Vb::Fijo(QStringLiteral("ANA"), 98) + QStringLiteral("N3"))));
    }
}

QStringList BaseLote::Avisos(const QString& accion)
{
    // Keeps what stands before the first trailer; a text without one comes back whole. If the
    // query fails, the list holds the single "ERROR ..." entry made by Filas, so a comparison with
    // expected messages does not pass unnoticed.
    QStringList l;
    for (const QString& t : Filas(QStringLiteral("SELECT TEXTO FROM MENSAJES WHERE ASUNTO='Aviso %1' ORDER BY ID").arg(accion)))
        l << t.section(QStringLiteral("\r\n\r\nFecha y Hora: "), 0, 0);
    return l;
}

void BaseLote::Cerrar()
{
    RutinasGenerales::SeguridadActiva = false;
    ConstantesInicio::TablaOpciones.clear();
    // The form goes before the connections are closed and the globals reset, so that it is not
    // left alive over closed connections.
    form.reset();
    for (const auto& c : {ConexionGestion, ConexionGestionDatos, ConexionContable, ConexionContableDatos})
        if (c) c->CloseDB();
    RestableceGlobales();
    // Only the SQLite branch of PreparaTerceros registers this name, so the servers skip the
    // block. The temporary handle that closes the database is gone by the end of its statement, as
    // removeDatabase requires that no handle still uses the connection.
    if (!conexionFuente.isEmpty() && QSqlDatabase::contains(conexionFuente)) {
        QSqlDatabase::database(conexionFuente).close();
        QSqlDatabase::removeDatabase(conexionFuente);
    }
    // Released last, because the SQLite source file lies in the company's folder and has to be
    // closed first.
    empresa.reset();
}

bool BaseLote::Sql(const QString& sql) { return empresa->Ejecutar(sql); }

QVariant BaseLote::Valor(const QString& sql)
{
    QSqlQuery q(empresa->Base());
    // A failed statement and a query without rows give the same invalid QVariant. A stored NULL
    // differs: it is valid but null.
    if (!q.exec(sql) || !q.next()) return {};
    return q.value(0);
}

QStringList BaseLote::Filas(const QString& sql)
{
    QStringList filas;
    QSqlQuery q(empresa->Base());
    if (!q.exec(sql)) return {QStringLiteral("ERROR ") + q.lastError().text()};
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            bool ok = false;
            // Only values the driver delivers as numbers are reformatted: 950.00 becomes "950".
            // Text that looks numeric, such as "00000100", keeps its zeros because its type is
            // QString. NULL is tested first so that it does not show up as 0 or as an empty text.
            const double d = v.toDouble(&ok);
            if (v.isNull()) c << QStringLiteral("NULL");
            else if (ok && v.typeId() != QMetaType::QString) c << QString::number(d, 'g', 15);
            else c << v.toString().trimmed();
        }
        filas << c.join(QLatin1Char('|'));
    }
    return filas;
}

bool BaseLote::Fuente(int lote, const QString& proveedor, const QString& contab, const QString& emision,
                      const QString& venc, const QString& clase, const QString& factura, const QString& cai,
                      const QString& total)
{
    // Texts go between quotes without escaping, so they must not contain an apostrophe. The total
    // is inserted without quotes and has to be written as an SQL number, for example 1210.50.
    auto t = [](const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\''); };
    // On SQLite the statement runs on TERC.db's own connection, where the table needs no prefix.
    // On the servers it runs on the company's connection and must name the other schema or
    // database.
    const QString tabla = motor == Motor::Sqlite ? QStringLiteral("SalidaTrvs_2")
                                                 : PrefijoTerceros(*empresa, motor) + QStringLiteral("SalidaTrvs_2");
    const QString sql = QStringLiteral("INSERT INTO ") + tabla
        + QStringLiteral(" (NroLote,NroProveedor,FeContabilizacion,FeEmision,FeVencimiento,Clase,NroFactura,CAI_CAE,ImporteTotal)"
                         " VALUES (")
        + QString::number(lote) + QLatin1Char(',') + t(proveedor) + QLatin1Char(',') + t(contab) + QLatin1Char(',')
        + t(emision) + QLatin1Char(',') + t(venc) + QLatin1Char(',') + t(clase) + QLatin1Char(',') + t(factura)
        + QLatin1Char(',') + t(cai) + QLatin1Char(',') + (total.isEmpty() ? QStringLiteral("NULL") : total)
        + QLatin1Char(')');
    QSqlQuery q(motor != Motor::Sqlite ? empresa->Base() : QSqlDatabase::database(conexionFuente));
    const bool ok = q.exec(sql);
    // ADD_FAILURE marks the test as failed but lets it go on; the caller decides from the result
    // whether to stop.
    if (!ok) ADD_FAILURE() << q.lastError().text().toStdString();
    return ok;
}

void BaseLote::CargarDatos()
{
    const QString tablas = QStringLiteral("INSERT INTO TABLAS (CLAVE,FUNCION,ALFA02) VALUES ('%1','%2',%3)");
    struct Fila { const char* clave; QString funcion; const char* alfa02; };
    // The rows differ on purpose of use: FSA has no text in column 50, NCP carries "-" in column
    // 60, and FSN uses the code TC, which gets no row in TABLASI09 below. A null alfa02 is stored
    // as NULL, not as an empty text.
    const Fila filas[] = {
        {"SI021A01", Funcion({{1, QStringLiteral("IVA General")}, {26, QStringLiteral("21")}, {61, QStringLiteral("1")}}), nullptr},
        {"SI021A02", Funcion({{1, QStringLiteral("IVA Reducido")}, {26, QStringLiteral("10.5")}, {61, QStringLiteral("2")}}), nullptr},
        {"SI121FCP", Funcion({{1, QStringLiteral("Factura de proveedor")}, {16, QStringLiteral("FP")}, {50, QStringLiteral("P01")}}), "FP"},
        {"SI121NCP", Funcion({{1, QStringLiteral("Nota de credito proveedor")}, {16, QStringLiteral("CP")}, {50, QStringLiteral("P01")}, {60, QStringLiteral("-")}}), "CP"},
        {"SI121FSA", Funcion({{1, QStringLiteral("Factura sin asiento")}, {16, QStringLiteral("FP")}}), "FP"},
        {"SI121FSN", Funcion({{1, QStringLiteral("Factura sin numerador")}, {16, QStringLiteral("TC")}, {50, QStringLiteral("P01")}}), "TC"},
        {"SI5610100000 01", Funcion({{1, QStringLiteral("/")}, {16, QStringLiteral("HD")}}), nullptr},
        {"SI5610100000 02", Funcion({{1, QStringLiteral("5.1.01.001")}, {16, QStringLiteral("DD")}}), nullptr},
        {"SI081CC", Funcion({{1, QStringLiteral("Cuenta corriente 30 dias")}, {31, QStringLiteral("N")}}), nullptr},
        {"SI081CO", Funcion({{1, QStringLiteral("Contado")}, {31, QStringLiteral("S")}}), nullptr},
        {"SI37120261130", Funcion({{1, QStringLiteral("    950.00")}, {12, QStringLiteral("    990.00")}}), nullptr},
    };
    for (const auto& f : filas)
        ASSERT_TRUE(Sql(tablas.arg(QString::fromLatin1(f.clave), f.funcion,
                                   f.alfa02 ? QStringLiteral("'%1'").arg(QString::fromLatin1(f.alfa02)) : QStringLiteral("NULL"))));
    const QString numerador = QStringLiteral("INSERT INTO TABLASI09 (CLAVE,FUNCION) VALUES ('%1','%2')");
    ASSERT_TRUE(Sql(numerador.arg(QStringLiteral("SI091FP00001A"), Funcion({{1, QStringLiteral("00000100")}}))));
    ASSERT_TRUE(Sql(numerador.arg(QStringLiteral("SI091CP00001A"), Funcion({{1, QStringLiteral("00000200")}}))));
    ASSERT_TRUE(Sql(numerador.arg(QStringLiteral("SI091FP00001B"), Funcion({{1, QStringLiteral("00000000")}}))));
    const QString prov = QStringLiteral(
        "INSERT INTO PROVEEDO (NUMERO,RAZONSOC,CUIT,CODFACT,CONDCPA,FISCAL,IMPUTACML,IMPUTACME,SERVICIOS,RETGAN,PROVINCIA)"
        " VALUES ('%1','%2','%3','%4','%5','%6','2.1.01.001','2.1.01.002','B','01','01')");
    ASSERT_TRUE(Sql(prov.arg("P001", "Ferreteria Industrial SA", "30-71234567-8", "FCP", "CC", "I")));
    ASSERT_TRUE(Sql(prov.arg("P002", "Transportes del Sur SRL", "30-70987654-3", "NCP", "CO", "I")));
    // ZZZ has no SI121 row above, so this supplier points to an invoice code that does not exist.
    // P004 and P005 reach the FSA and FSN rows in the same way.
    ASSERT_TRUE(Sql(prov.arg("P003", "Papelera del Norte", "30-65432109-1", "ZZZ", "CC", "I")));
    ASSERT_TRUE(Sql(prov.arg("P004", "Servicios Generales", "20-12345678-6", "FSA", "CC", "E")));
    ASSERT_TRUE(Sql(prov.arg("P005", "Insumos Sin Numero", "30-11111111-1", "FSN", "CC", "I")));
}

void BaseLote::Correr(const QString& lote)
{
    // The form is kept between calls, so a second run in one test starts with the state the first
    // one left.
    if (!form) form = std::make_unique<FRMAltaCtaPro>();
    form->TXTLote->setText(lote);
    // Placed at the front, so answers a test queued before calling Correr are used after it, in
    // their own order.
    ui().respuestas.insert(ui().respuestas.begin(), Interfaz::vbYes);   // the confirmation
    form->CMDAceptar_Click();
}

bool BaseLote::Falla(const QString& tabla, const QString& columna, const QString& valor)
{
    // Rows already in the table must satisfy the check or adding it fails. The check also stops
    // updates, while the SQLite trigger acts on inserts alone. Both have a fixed name per table,
    // so a table takes one injected failure at a time.
    if (motor != Motor::Sqlite)
        return Sql(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT falla_inyectada CHECK (%2 <> '%3')").arg(tabla, columna, valor));
    return Sql(QStringLiteral("CREATE TRIGGER falla_%1 BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                              "BEGIN SELECT RAISE(ABORT,'falla_inyectada'); END")
                   .arg(tabla, columna, valor));
}

QStringList BaseLote::Informe(const QString& lote)
{
    const QByteArray b = Soporte::LeerBytes(CarpetaEmpresa + QStringLiteral("Lote") + lote + QStringLiteral(".txt"));
    // A report ending in CR LF yields an empty last entry, which expected lists have to include.
    QStringList l = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
    // The run's date and time change; their form does not.
    static const QRegularExpression fecha(QStringLiteral("^Fecha de proceso: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    for (QString& s : l)
        if (fecha.match(s).hasMatch()) s = QStringLiteral("Fecha de proceso: *");
    return l;
}

void LoteParam::SetUp()
{
    PruebaConUi::SetUp();
    // The name function reads only the engine, so the index 0 is a filler. The check stands before
    // Preparar so that no company is built for an engine that cannot be reached.
    RIVI_REQUIERE_MOTOR(QString::fromStdString(NombreMotor({GetParam(), 0})));
    Preparar(GetParam());
}

void LoteParam::TearDown()
{
    // GoogleTest calls TearDown even when SetUp failed or skipped, so Cerrar has to cope with a
    // null company, no form and an empty connection name. The base class is torn down last, the
    // reverse of SetUp.
    Cerrar();
    PruebaConUi::TearDown();
}

} // namespace PruebasLote
