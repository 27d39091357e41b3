// The program's own start-up, as main() runs it on a demo company, fills
// every hook a library leaves to a later one, and the value lists of the
// supplier grids reach their loaders. The hooks are listed here once; a test
// reads the headers so that a hook added later without a line here fails.
#include "support/EmpresaPrueba.h"
#include "support/Soporte.h"

#include "accounting/FRMAltaCtaPro.h"
#include "data/EsquemaSql.h"
#include "data/RutinasBaseDatos.h"
#include "data/RutinasGeneralesArchivos.h"
#include "data/RutinasGeneralesCorreo.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "einvoice/AFIPWS.h"
#include "einvoice/AFIPWSLogin.h"
#include "einvoice/ClsCtacliWSFE.h"
#include "einvoice/Identidad.h"
#include "einvoice/py_uy/RutinasPelvor.h"
#include "einvoice/py_uy/SETWS.h"
#include "grids/ComandosGrilla.h"
#include "grids/FRMConfigurar.h"
#include "grids/Grilla.h"
#include "grids/RutinasBaseDatosImportacion.h"
#include "grids/RutinasGrilla.h"
#include "grids/RutinasZebrioGrillas.h"
#include "lookup/FRMConsulta.h"
#include "platform/AlmacenRegistro.h"
#include "platform/ComponenteLogin.h"
#include "platform/Impresoras.h"
#include "platform/Interfaz.h"
#include "platform/Programas.h"
#include "printing/RutinasImpresion.h"
#include "rules/RutinasZebrioKits.h"
#include "rules/RutinasZebrioNumeros.h"
#include "rules/RutinasZebrioTransitorio.h"
#include "shell/ConstantesInicio.h"
#include "shell/FRMContrasenia.h"
#include "shell/Modificaciones.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One process-wide hook: the header that declares it (under src/), the
// expression that names it, whether it is filled, and why the program may
// leave it empty (null: the start-up must fill it, or it has a default).
struct Gancho {
    const char* cabecera;
    const char* expresion;
    bool (*lleno)();
    const char* vacioPorque;

    // The declared name: the last part of the expression, without "()".
    QString Nombre() const
    {
        QString e = QString::fromLatin1(expresion);
        if (e.endsWith(QLatin1String("()"))) e.chop(2);
        const qsizetype i = std::max(e.lastIndexOf(QLatin1String("::")) + 1, e.lastIndexOf(QLatin1Char('.')));
        return e.mid(i + 1);
    }
    QString Clave() const { return QString::fromLatin1(cabecera) + QLatin1Char('|') + Nombre(); }
};

#define GANCHO(cabecera, x) Gancho{cabecera, #x, [] { return static_cast<bool>(x); }, nullptr}
#define GANCHO_VACIO(cabecera, x, porque) Gancho{cabecera, #x, [] { return static_cast<bool>(x); }, porque}

const std::vector<Gancho>& Ganchos()
{
    static const std::vector<Gancho> g = {
        GANCHO("data/RutinasBaseDatos.h", RutinasBaseDatos::FRMMailMAPISend),
        GANCHO("data/RutinasGeneralesArchivos.h", RutinasGenerales::AbridorExterno),
        GANCHO("data/RutinasGeneralesCorreo.h", RutinasGenerales::LanzadorClienteCorreo),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::ControlaBloqueoInicio),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::AplicaConfiguracionGeneral),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::IniciaGrilla),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::BuscarEnGrilla),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::MostrarConsultaArticulos),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::MostrarSeleccionarImagen),
        GANCHO("data/RutinasGeneralesFormularios.h", RutinasGenerales::GrabaIdioma),
        GANCHO("data/RutinasGeneralesUsuarios.h", RutinasGenerales::MuestraFormularioClave),
        GANCHO_VACIO("data/RutinasGeneralesUsuarios.h", RutinasGenerales::FechaHoraServidor,
                     "empty: the management connection's server clock"),
        GANCHO("einvoice/AFIPWS.h", AFIPWS::ObtenerTokenYSign),
        GANCHO("einvoice/AFIPWS.h", AFIPWS::MensajeRechazoCAE),
        GANCHO("einvoice/AFIPWSLogin.h", AFIPWS::RelojLogin),
        GANCHO("einvoice/ClsCtacliWSFE.h", ClsCtacliWSFE::TextoPresentacion),
        GANCHO("einvoice/py_uy/SETWS.h", SETWS::Hoy),
        GANCHO("einvoice/py_uy/RutinasPelvor.h", RutinasPelvor::Emisores().SolicitarCFE),
        GANCHO("einvoice/py_uy/RutinasPelvor.h", RutinasPelvor::Emisores().EnviarDE),
        GANCHO("einvoice/py_uy/RutinasPelvor.h", RutinasPelvor::Emisores().SolicitarCAEWSFEX),
        GANCHO("einvoice/py_uy/RutinasPelvor.h", RutinasPelvor::Emisores().SolicitarCAEWSMTXCA),
        GANCHO("einvoice/py_uy/RutinasPelvor.h", RutinasPelvor::Emisores().SolicitarCAEWSFEv1),
        GANCHO("einvoice/py_uy/RutinasPelvor.h", RutinasPelvor::Emisores().SolicitarCAEWSFE),
        GANCHO_VACIO("einvoice/Identidad.h", Identidad::ObservadorEnvios, "tests watch the sends through it"),
        GANCHO_VACIO("grids/ComandosGrilla.h", RutinasGrilla::AlMostrarDialogo, "tests drive a dialog through it"),
        GANCHO_VACIO("grids/ComandosGrilla.h", RutinasGrilla::MostrarMenu, "empty: the menu opens at the pointer"),
        GANCHO_VACIO("grids/ComandosGrilla.h", RutinasGrilla::PreparaImpresora, "empty: the default printer"),
        GANCHO("grids/FRMConfigurar.h", FRMConfigurar::PideLetra),
        GANCHO("grids/FRMConfigurar.h", FRMConfigurar::PideColor),
        GANCHO("grids/RutinasBaseDatosImportacion.h", RutinasBaseDatos::ElegirHoja),
        GANCHO("grids/RutinasGrilla.h", RutinasGrilla::PonerFocoGrilla),
        GANCHO_VACIO("grids/RutinasGrilla.h", RutinasGrilla::AutoAjustaColumna, "empty: widths by the characters shown"),
        GANCHO_VACIO("grids/RutinasZebrioGrillas.h", RutinasZebrio::CargaValoresColumna,
                     "empty: the code tables' own loaders run"),
        GANCHO("grids/RutinasZebrioGrillas.h", RutinasZebrio::AtributosGastos),
        GANCHO("lookup/FRMConsulta.h", RutinasQuimel::MostrarFormulario),
        GANCHO_VACIO("platform/AlmacenRegistro.h", AlmacenRegistro::DesvioHiveDelSistema(),
                     "the test programs keep tests off the system hives"),
        GANCHO_VACIO("platform/ComponenteLogin.h", ComponenteLogin::Crear,
                     "the outside login component has no implementation here"),
        GANCHO_VACIO("platform/Impresoras.h", Impresoras::EstadoPuertoFalso, "tests stand for a printer port"),
        GANCHO("platform/Impresoras.h", Impresoras::ElegirFuente),
        GANCHO("platform/Impresoras.h", Impresoras::ElegirColor),
        GANCHO("platform/Impresoras.h", Impresoras::ElegirImpresora),
        GANCHO("platform/Interfaz.h", Interfaz::FiltroTexto()),
        GANCHO_VACIO("platform/Programas.h", Programas::Abridor, "empty: the desktop's opener"),
        GANCHO_VACIO("platform/Programas.h", Programas::Lanzador, "empty: the program is started"),
        GANCHO("printing/RutinasImpresion.h", RutinasImpresion::MostrarFRMImpresoras),
        GANCHO("printing/RutinasImpresion.h", RutinasImpresion::MostrarFRMSalida),
        GANCHO("printing/RutinasImpresion.h", RutinasImpresion::MostrarFRMPantalla),
        GANCHO("printing/RutinasImpresion.h", RutinasImpresion::AbrirConEscritorio),
        GANCHO("printing/RutinasImpresion.h", RutinasImpresion::CreaArchivoExcel),
        GANCHO("printing/RutinasImpresion.h", RutinasImpresion::CreaLibroExcel),
        GANCHO("rules/RutinasZebrioKits.h", RutinasZebrio::GeneraAsientoStockKit),
        GANCHO("rules/RutinasZebrioKits.h", RutinasZebrio::ActualizaCostoArticuloKit),
        GANCHO("rules/RutinasZebrioNumeros.h", RutinasZebrio::NumeradorRecibos),
        GANCHO("rules/RutinasZebrioNumeros.h", RutinasZebrio::MuestraClienteOcasional),
        GANCHO_VACIO("rules/RutinasZebrioTransitorio.h", RutinasZebrio::AntesDeGrabarTransitorio,
                     "tests stand for another terminal"),
        GANCHO("shell/FRMContrasenia.h", FRMContrasenia::LeeOpciones),
        GANCHO("shell/Modificaciones.h", Modificaciones::MostrarAltaCtaPro),
    };
    return g;
}

// ---- the hooks the headers declare ----

QString SinComentarios(QString t)
{
    static const QRegularExpression bloque(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression linea(QStringLiteral("//[^\\n]*"));
    return t.remove(bloque).remove(linea);
}

// The index after the balanced "<...>" that starts at or after i; -1 when none.
qsizetype TrasAngulos(const QString& t, qsizetype i)
{
    i = t.indexOf(QLatin1Char('<'), i);
    if (i < 0) return -1;
    int nivel = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('<')) ++nivel;
        else if (t[i] == QLatin1Char('>') && --nivel == 0) return i + 1;
    }
    return -1;
}

// The body "{...}" that starts at or after i: first and one past last index.
QPair<qsizetype, qsizetype> Cuerpo(const QString& t, qsizetype i)
{
    i = t.indexOf(QLatin1Char('{'), i);
    if (i < 0) return {-1, -1};
    int nivel = 0;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] == QLatin1Char('{')) ++nivel;
        else if (t[j] == QLatin1Char('}') && --nivel == 0) return {i + 1, j};
    }
    return {-1, -1};
}

// "header|name" of every process-wide hook the headers declare: a variable
// of a function type (std::function or an alias of it) declared extern or
// static, an accessor returning one by reference, and the members of a
// table of such functions returned by reference.
QSet<QString> GanchosDeLasCabeceras()
{
    const QString raiz = QStringLiteral(RIVI_SOURCE_DIR "/src/");
    QMap<QString, QString> textos;   // header -> text without comments
    QDirIterator it(raiz, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        textos.insert(ruta.mid(raiz.size()), SinComentarios(QString::fromUtf8(Soporte::LeerBytes(ruta))));
    }
    QStringList alias;
    static const QRegularExpression usando(QStringLiteral("\\busing\\s+(\\w+)\\s*=\\s*std::function\\s*<"));
    for (const QString& t : textos)
        for (auto m = usando.globalMatch(t); m.hasNext();) alias << m.next().captured(1);
    const QString tipoAlias = alias.isEmpty() ? QStringLiteral("(?!)") : QLatin1String("\\b(?:") + alias.join(QLatin1Char('|')) + QLatin1String(")\\b");
    // the text after a function type starting at i: its end
    auto finTipo = [](const QString& t, qsizetype i) -> qsizetype {
        return t.mid(i).startsWith(QLatin1String("std::function")) ? TrasAngulos(t, i) : -1;
    };
    const QRegularExpression tipo(QStringLiteral("std::function\\s*<|") + tipoAlias);
    const QRegularExpression variable(QStringLiteral("^\\s*(\\w+)\\s*[;={]"));
    const QRegularExpression accesor(QStringLiteral("^\\s*&\\s*(\\w+)\\s*\\(\\s*\\)"));
    const QRegularExpression antesVariable(QStringLiteral("\\b(?:extern|static)\\s+(?:inline\\s+)?$"));
    const QRegularExpression tabla(QStringLiteral("\\b(\\w+)\\s*&\\s*\\w+\\s*\\(\\s*\\)\\s*;"));

    QSet<QString> r;
    QMap<QString, QPair<QString, QString>> estructuras;   // struct -> (header, body)
    QMap<QString, QList<QPair<qsizetype, qsizetype>>> cuerpos;   // header -> class bodies
    static const QRegularExpression estructura(QStringLiteral("\\b(?:struct|class)\\s+(\\w+)[^;{()]*\\{"));
    for (auto c = textos.cbegin(); c != textos.cend(); ++c)
        for (auto m = estructura.globalMatch(c.value()); m.hasNext();) {
            const auto e = m.next();
            const auto b = Cuerpo(c.value(), e.capturedStart());
            if (b.first < 0) continue;
            cuerpos[c.key()] << b;
            estructuras.insert(e.captured(1), {c.key(), c.value().mid(b.first, b.second - b.first)});
        }
    auto enClase = [&](const QString& cabecera, qsizetype i) {
        for (const auto& b : cuerpos.value(cabecera))
            if (i >= b.first && i < b.second) return true;
        return false;
    };
    // each function type of a text: the text after it and the few characters before it
    auto recorrer = [&](const QString& t, auto&& alEncontrar) {
        for (auto m = tipo.globalMatch(t); m.hasNext();) {
            const auto d = m.next();
            const qsizetype inicio = d.capturedStart();
            qsizetype fin = finTipo(t, inicio);
            if (fin < 0) fin = d.capturedEnd();
            const QString resto = t.mid(fin, 200);
            const QString antes = t.mid(std::max<qsizetype>(0, inicio - 40), std::min<qsizetype>(40, inicio));
            alEncontrar(resto, antes);
        }
    };
    for (auto c = textos.cbegin(); c != textos.cend(); ++c) {
        recorrer(c.value(), [&](const QString& resto, const QString& antes) {
            if (antesVariable.match(antes).hasMatch())
                if (const auto v = variable.match(resto); v.hasMatch()) r.insert(c.key() + QLatin1Char('|') + v.captured(1));
            if (const auto a = accesor.match(resto); a.hasMatch()) r.insert(c.key() + QLatin1Char('|') + a.captured(1));
        });
        // a table of functions handed out by reference: each member is a hook
        for (auto m = tabla.globalMatch(c.value()); m.hasNext();) {
            const auto f = m.next();
            if (enClase(c.key(), f.capturedStart())) continue;   // an object's member, not a table of the process
            const auto e = estructuras.value(f.captured(1));
            if (e.first.isEmpty()) continue;
            recorrer(e.second, [&](const QString& resto, const QString&) {
                if (const auto v = variable.match(resto); v.hasMatch()) r.insert(e.first + QLatin1Char('|') + v.captured(1));
            });
        }
    }
    return r;
}

// ---- the start-up run ----

QStringList Items(Grilla& g, const QString& campo)
{
    QStringList r;
    if (ColumnaGrilla* c = g.Valores().Columna(campo))
        for (const auto& i : c->ValueItems()) r << i.Value.toString() + QLatin1Char('=') + i.DisplayValue;
    return r;
}

// What the run looks like while its task's form is built: the empty hooks
// and the value items of the supplier grids, one line each.
QStringList Revisar()
{
    QStringList r;
    for (const Gancho& g : Ganchos())
        if (!g.vacioPorque && !g.lleno()) r << QStringLiteral("VACIO ") + QString::fromLatin1(g.expresion);
    Grilla comprobantes;
    comprobantes.AgregaColumna(QStringLiteral("Gasto"), QStringLiteral("GASTOIMPORT"));
    RutinasZebrio::AdaptaColumnasGrilla(QStringLiteral("PC"), QString(), comprobantes);
    r << QStringLiteral("GASTOIMPORT ") + Items(comprobantes, QStringLiteral("GASTOIMPORT")).join(QLatin1Char(';'));
    for (const char* tipo : {"P", "C"}) {
        Grilla entidades;
        entidades.AgregaColumna(QStringLiteral("Estado"), QStringLiteral("ESTADOCI"));
        RutinasZebrio::AdaptaColumnasGrilla(QString::fromLatin1(tipo), QString(), entidades);
        r << QStringLiteral("ESTADOCI %1 ").arg(QLatin1String(tipo)) + Items(entidades, QStringLiteral("ESTADOCI")).join(QLatin1Char(';'));
    }
    return r;
}

// Looks at the run once, when the task's form is being built: the start-up
// is over then and the company's connections are open.
class Observador : public QObject {
public:
    QStringList informe;
    bool visto = false;

protected:
    bool eventFilter(QObject* o, QEvent*) override
    {
        // the form's own events (its children being added) come from its
        // constructor's body on
        if (!visto && dynamic_cast<FRMAltaCtaPro*>(o)) {
            visto = true;
            informe = Revisar();
        }
        return false;
    }
};

// A child process: main()'s function on the command of RIVI_COMANDO, looked
// at without changing anything of it; the report goes to RIVI_SALIDA.
int TrabajadorArranque()
{
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) qunsetenv(v);
    Observador observador;
    QCoreApplication::instance()->installEventFilter(&observador);
    QByteArray comando = qgetenv("RIVI_COMANDO");
    char nombre[] = "rivi12";
    char* argv[] = {nombre, comando.data(), nullptr};
    const int codigo = ConstantesInicio::Programa(2, argv);
    QCoreApplication::instance()->removeEventFilter(&observador);
    QStringList informe = observador.informe;
    if (!observador.visto) informe << QStringLiteral("SIN FORMULARIO");
    Soporte::EscribirSalida(informe.join(QLatin1Char('\n')).toUtf8());
    return codigo;
}
const Soporte::Trabajador kTrabajador(QStringLiteral("arranque"), TrabajadorArranque);

} // namespace

// Every hook the headers declare is listed above, and every line above names
// a hook that still exists: a hook added later without being wired and listed
// fails here first.
TEST(Ganchos, EveryHookTheHeadersDeclareIsListed)
{
    const QSet<QString> declarados = GanchosDeLasCabeceras();
    QSet<QString> listados;
    for (const Gancho& g : Ganchos()) listados.insert(g.Clave());
    ASSERT_GT(declarados.size(), 40);
    for (const QString& d : declarados)
        EXPECT_TRUE(listados.contains(d)) << "hook " << d.toStdString()
                                          << " is not listed: fill it at start-up (src/shell) and list it here";
    for (const QString& l : listados)
        EXPECT_TRUE(declarados.contains(l)) << "listed hook " << l.toStdString() << " is declared nowhere";
}

// The reader of the headers finds every shape of hook declaration.
TEST(Ganchos, TheHeaderReaderFindsEveryShape)
{
    const QSet<QString> declarados = GanchosDeLasCabeceras();
    for (const char* clave : {"rules/RutinasZebrioKits.h|ActualizaCostoArticuloKit",   // over several lines
                              "data/RutinasBaseDatos.h|FRMMailMAPISend",                // an alias
                              "shell/FRMContrasenia.h|LeeOpciones",                     // a static member
                              "platform/Interfaz.h|FiltroTexto",                        // an accessor
                              "einvoice/py_uy/RutinasPelvor.h|EnviarDE"})               // a table's member
        EXPECT_TRUE(declarados.contains(QString::fromLatin1(clave))) << clave;
    // per-object callbacks are not hooks
    EXPECT_FALSE(declarados.contains(QStringLiteral("grids/Grilla.h|AlCambiarColumnas")));
}

// main()'s own function on the demo company (the demo's data, on each
// engine): while task "00" runs, every hook is filled and the supplier grids
// get their value items.
class Arranque : public ::testing::TestWithParam<const char*> {};

TEST_P(Arranque, TheProgramsStartUpFillsEveryHookAndTheSupplierGridLists)
{
    using Motor = Soporte::EmpresaPrueba::Motor;
    const QString motor = QString::fromLatin1(GetParam());
    if (motor != QLatin1String("sqlite")) RIVI_REQUIERE_MOTOR(motor);
    const Soporte::EmpresaPrueba e(motor == QLatin1String("postgresql") ? Motor::Postgres
                                   : motor == QLatin1String("mysql")    ? Motor::Mysql
                                                                        : Motor::Sqlite,
                                   QStringLiteral("DEMO"));
    ASSERT_TRUE(e.Valida()) << e.Error().toStdString();
    {
        QSqlDatabase db = e.Base();
        QString error;
        for (const char* datos : {"/demo/datos.sql", "/demo/lote.sql"})
            ASSERT_TRUE(EsquemaSql::EjecutarArchivo(db, QStringLiteral(RIVI_SOURCE_DIR) + QLatin1String(datos), &error))
                << datos << ": " << error.toStdString();
        db.close();
    }

    QTemporaryDir dir;
    QList<QByteArray> salidas;
    ASSERT_TRUE(Soporte::CorrerALaVez(QStringLiteral("arranque"), 1, dir.path(),
                                      [](int, QProcessEnvironment& env) {
                                          env.insert(QStringLiteral("RIVI_COMANDO"), QStringLiteral("00/DEMO/DEMO"));
                                      },
                                      salidas));
    ASSERT_EQ(salidas.size(), 1);
    const QStringList lineas = QString::fromUtf8(salidas[0]).split(QLatin1Char('\n'));
    ASSERT_FALSE(lineas.contains(QStringLiteral("SIN FORMULARIO"))) << "the task's form was never built";
    for (const QString& l : lineas) EXPECT_FALSE(l.startsWith(QLatin1String("VACIO "))) << l.toStdString();
    const QString gastos = lineas.filter(QRegularExpression(QStringLiteral("^GASTOIMPORT "))).value(0);
    EXPECT_TRUE(gastos.startsWith(QLatin1String("GASTOIMPORT 01=SUB-TOTAL;02=FLETE;"))) << gastos.toStdString();
    const QString estados = QStringLiteral("S=Solicitando;A=Activo;I=Inactivo;E=Error;N=Indeterminado");
    EXPECT_TRUE(lineas.contains(QStringLiteral("ESTADOCI P ") + estados)) << salidas[0].toStdString();
    EXPECT_TRUE(lineas.contains(QStringLiteral("ESTADOCI C ") + estados)) << salidas[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Motores, Arranque, ::testing::Values("sqlite", "postgresql", "mysql"));
