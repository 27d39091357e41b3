// The widget-free grid core: statement assembly, filter-bar conditions, order
// and filter rewrites, the recordset's sort, filter and find, array reads,
// menu rules, clipboard lines, text export lines.
#include "BaseGrilla.h"

#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "grids/ExportacionGrilla.h"
#include "grids/RutinasGrilla.h"
#include "data/Vb.h"
#include "data/Types.h"

#include <QDate>

using namespace RutinasGrilla;

namespace {

RecordsetGrilla Clientes()
{
    std::vector<CampoGrilla> campos(3);
    campos[0].Name = QStringLiteral("CODIGO");
    campos[0].Type = TipoCampo::Texto;
    campos[1].Name = QStringLiteral("NOMBRE");
    campos[1].Type = TipoCampo::Texto;
    campos[2].Name = QStringLiteral("SALDO");
    campos[2].Type = TipoCampo::Doble;
    RecordsetGrilla rs = RecordsetGrilla::EnMemoria(campos);
    const char* nombres[] = {"NORTE SA", "SURTIDOR", "ESTE", "DEL SUR", "OESTE", "SURCOS"};
    for (int i = 0; i < 6; ++i)
        rs.AgregarFila({QStringLiteral("C%1").arg(i + 1), QString::fromLatin1(nombres[i]), double(10 * (6 - i))});
    rs.MoveFirst();
    return rs;
}

class Nucleo : public PruebaGrilla::ConUi {};

} // namespace

TEST_F(Nucleo, ArmaSentenciaReescribeElFiltro)
{
    struct Caso {
        const char* condicion;
        const char* filtro;
        const char* filtroDespues;
        const char* sentencia;
    } casos[] = {
        {"WHERE A=1", " WHERE B=2", " AND   B=2", "SELECT * FROM T WHERE A=1 AND   B=2 ORDER BY X"},
        {"", " AND B=2", "  WHERE B=2", "SELECT * FROM T  WHERE B=2 ORDER BY X"},
        {"where a=1", " WHERE B=2", " WHERE B=2", "SELECT * FROM T where a=1 WHERE B=2 ORDER BY X"},
        {"WHERE A=1", "", "", "SELECT * FROM T WHERE A=1  ORDER BY X"},
    };
    for (const auto& c : casos) {
        QString filtro = QString::fromLatin1(c.filtro);
        const QString s = ArmaSentencia(QStringLiteral("SELECT * FROM T"), QString::fromLatin1(c.condicion), filtro,
                                        QStringLiteral("ORDER BY X"));
        EXPECT_EQ(filtro, QString::fromLatin1(c.filtroDespues)) << c.condicion;
        EXPECT_EQ(s, QString::fromLatin1(c.sentencia)) << c.condicion;
    }
}

TEST_F(Nucleo, CondicionLikeDeLaBarraDeFiltro)
{
    Grilla g;
    g.AgregaColumna(QStringLiteral("Código"), QStringLiteral("CODIGO")).FilterText = QStringLiteral("AB");
    g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE")).FilterText = QStringLiteral("  ");
    EXPECT_EQ(AgregaCondicionLike(g), QStringLiteral(" WHERE CODIGO LIKE 'AB%'"));
    g.Columna(1).FilterText = QStringLiteral("O'H");
    EXPECT_EQ(AgregaCondicionLike(g), QStringLiteral(" WHERE CODIGO LIKE 'AB%' AND NOMBRE LIKE 'O''H%'"));
    g.Columna(0).FilterText.clear();
    g.Columna(1).FilterText.clear();
    EXPECT_EQ(AgregaCondicionLike(g), QString());
    // without a filter bar the texts stay, the variable empties
    QString filtro = QStringLiteral(" WHERE X=1");
    g.Columna(0).FilterText = QStringLiteral("Z");
    LimpiaOrdenFiltro(g, filtro);
    EXPECT_TRUE(filtro.isEmpty());
    EXPECT_EQ(g.Columna(0).FilterText, QStringLiteral("Z"));
    g.FilterBar = true;
    LimpiaOrdenFiltro(g, filtro);
    EXPECT_TRUE(g.Columna(0).FilterText.isEmpty());
}

TEST_F(Nucleo, OrdenReemplazaSoloSuClausula)
{
    EXPECT_EQ(ReemplazaOrden(QStringLiteral("GROUP BY A ORDER BY B"), QStringLiteral(" ORDER BY C ASC")),
              QStringLiteral("GROUP BY A ORDER BY C ASC"));
    EXPECT_EQ(ReemplazaOrden(QStringLiteral("GROUP BY A"), QStringLiteral(" ORDER BY C ASC")),
              QStringLiteral("GROUP BY A ORDER BY C ASC"));
    EXPECT_EQ(ReemplazaOrden(QStringLiteral("ORDER BY B"), QString()), QString());
    RecordsetGrilla rs = Clientes();
    rs.SetBaseTableName(1, QStringLiteral("clientes"));
    EXPECT_EQ(ClaveColumna(QStringLiteral("nombre"), rs), QStringLiteral("CLIENTES.NOMBRE"));
    EXPECT_EQ(ClaveColumna(QStringLiteral("codigo"), rs), QStringLiteral("CODIGO"));
    EXPECT_EQ(ClaveColumna(QStringLiteral("a.codigo"), rs), QStringLiteral("A.CODIGO"));
}

TEST_F(Nucleo, TextosDeFiltroPorTipo)
{
    ConstantesInicio::TipoBaseDatos = QStringLiteral("ACCESS");
    struct Caso {
        const char* texto;
        int tipo;
        const char* esperado;
    } casos[] = {
        {"AB | LIKE [%]", TipoCampo::Texto, "K LIKE 'AB%'"},
        {"AB | LIKE [%%]", TipoCampo::Texto, "K LIKE '%AB%'"},
        {"ABC", TipoCampo::Texto, "K = 'ABC'"},
        {"A | M", TipoCampo::Texto, "(K>='A' AND K<='M')"},
        {"5", TipoCampo::Entero, "K =  5"},
        {"10 | -2,5", TipoCampo::Doble, "(K>= 10 AND K<=-2.5)"},
    };
    for (const auto& c : casos) {
        QString cond;
        ASSERT_TRUE(CondicionFiltro(QStringLiteral("K"), QString::fromLatin1(c.texto), c.tipo, 3, cond)) << c.texto;
        EXPECT_EQ(cond, QString::fromLatin1(c.esperado)) << c.texto;
    }
    // dates: the main dialect's literal (the file engine's text form here),
    // written out; the last day counts whole, up to the next midnight
    QString cond, error;
    ASSERT_TRUE(CondicionFiltro(QStringLiteral("K"), QStringLiteral("01/03/2024 | 31/03/2024"), TipoCampo::FechaHora, 3, cond));
    EXPECT_EQ(cond, QStringLiteral("(K>='2024-03-01 00:00:00' AND K<'2024-04-01 00:00:00')"));
    ASSERT_TRUE(CondicionFiltro(QStringLiteral("K"), QStringLiteral("15/03/2024"), TipoCampo::Fecha, 3, cond));
    EXPECT_EQ(cond, QStringLiteral("(K>='2024-03-15 00:00:00' AND K<'2024-03-16 00:00:00')"));
    EXPECT_FALSE(CondicionFiltro(QStringLiteral("K"), QStringLiteral("31/02/2024"), TipoCampo::Fecha, 3, cond, &error));
    EXPECT_EQ(error, QStringLiteral("Fecha inválida"));
}

TEST_F(Nucleo, FiltrosDeLaGrillaEnMemoria)
{
    Grilla g;
    RecordsetGrilla rs = Clientes();
    g.Enlaza(rs);
    g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE")).FilterText = QStringLiteral("SUR | LIKE [%%]");
    g.AgregaColumna(QStringLiteral("Saldo"), QStringLiteral("SALDO")).FilterText = QStringLiteral("20 | 50");
    g.AgregaColumna(QStringLiteral("Otro"), QStringLiteral("NOEXISTE")).FilterText = QStringLiteral("X");
    QString sql, textoRs;
    ASSERT_TRUE(ArmaFiltros(g, rs, QStringLiteral("WHERE A=1"), sql, textoRs));
    EXPECT_EQ(sql, QStringLiteral(" AND NOMBRE LIKE '%SUR%'  AND (SALDO>= 20 AND SALDO<= 50) "));
    ASSERT_TRUE(ArmaFiltros(g, rs, QString(), sql, textoRs));
    EXPECT_TRUE(sql.startsWith(QStringLiteral(" WHERE NOMBRE")));
    clsConexion nadie;
    QString filtro;
    FiltrarGrilla(g, rs, nadie, QString(), QString(), filtro, QString(), QStringLiteral("F"), nullptr);
    EXPECT_EQ(rs.RecordCount(), 2);   // SURTIDOR 50, DEL SUR 30 (SURCOS 10 is below the range)
    EXPECT_EQ(rs.Field(QStringLiteral("NOMBRE")).toString(), QStringLiteral("SURTIDOR"));
    // removing the filters of a grid that still has rows
    FiltrarGrilla(g, rs, nadie, QString(), QString(), filtro, QString(), QStringLiteral("L"), nullptr);
    EXPECT_EQ(rs.RecordCount(), 6);
    EXPECT_TRUE(filtro.isEmpty());
    // an empty grid that never had a filter only sets the variable to one blank
    CampoGrilla a;
    a.Name = QStringLiteral("A");
    RecordsetGrilla vacio = RecordsetGrilla::EnMemoria({a});
    FiltrarGrilla(g, vacio, nadie, QString(), QString(), filtro, QString(), QStringLiteral("L"), nullptr);
    EXPECT_EQ(filtro, QStringLiteral(" "));
    FiltrarGrilla(g, vacio, nadie, QString(), QString(), filtro, QString(), QStringLiteral("F"), nullptr);
    EXPECT_EQ(ui().Ultima().texto, QStringLiteral("No hay renglónes para filtrar"));
}

// A set with no statement behind it is filtered in memory: its filter text
// is read by our parser, so the engine's escapes and date forms stay out of
// it (a backslash doubled for MariaDB would find nothing).
TEST_F(Nucleo, FiltroEnMemoriaSinLosEscapesDelMotor)
{
    std::vector<CampoGrilla> campos(2);
    campos[0].Name = QStringLiteral("NOMBRE");
    campos[1].Name = QStringLiteral("ALTA");
    campos[1].Type = TipoCampo::FechaHora;
    const QString antes = ConstantesInicio::TipoBaseDatos;
    for (const char* motor : {"MYSQL", "POSTGRESQL", "ACCESS"}) {
        ConstantesInicio::TipoBaseDatos = QString::fromLatin1(motor);
        RecordsetGrilla rs = RecordsetGrilla::EnMemoria(campos);
        const char* nombres[] = {"A\\B", "AB", "A\\BC", "O'HARA"};
        for (int i = 0; i < 4; ++i)
            rs.AgregarFila({QString::fromLatin1(nombres[i]), QDateTime(QDate(2024, 3, 1 + i), QTime(10, 30))});
        rs.MoveFirst();
        Grilla g;
        g.Enlaza(rs);
        g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE"));
        g.AgregaColumna(QStringLiteral("Alta"), QStringLiteral("ALTA"));
        clsConexion nadie;
        QString filtro;
        struct Caso {
            const char* nombre;
            const char* alta;
            int filas;
        } casos[] = {{"A\\B", "", 1}, {"A\\B | LIKE [%]", "", 2}, {"O'HARA", "", 1}, {"", "02/03/2024 | 03/03/2024", 2},
                     {"A\\B | LIKE [%]", "03/03/2024", 1}};
        for (const auto& c : casos) {
            g.Columna(0).FilterText = QString::fromLatin1(c.nombre);
            g.Columna(1).FilterText = QString::fromLatin1(c.alta);
            FiltrarGrilla(g, rs, nadie, QString(), QString(), filtro, QString(), QStringLiteral("F"), nullptr);
            EXPECT_EQ(rs.RecordCount(), c.filas) << motor << " " << c.nombre << " " << c.alta;
        }
    }
    ConstantesInicio::TipoBaseDatos = antes;
    EXPECT_TRUE(ui().cajas.empty());
}

TEST_F(Nucleo, RecordsetOrdenaFiltraYBusca)
{
    RecordsetGrilla rs = Clientes();
    ASSERT_TRUE(rs.SetSort(QStringLiteral("CLIENTES.NOMBRE DESC")));
    rs.MoveFirst();
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURTIDOR"));
    RecordsetGrilla clon = rs.Clone();
    EXPECT_EQ(clon.Field(1).toString(), QStringLiteral("NORTE SA"));   // a clone has no sort of its own
    ASSERT_TRUE(rs.Find(QStringLiteral("NOMBRE LIKE '%SUR%'"), 0, 1));
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURTIDOR"));
    ASSERT_TRUE(rs.Find(QStringLiteral("NOMBRE LIKE '%SUR%'"), 1, 1));
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("SURCOS"));
    ASSERT_TRUE(rs.Find(QStringLiteral("NOMBRE LIKE '%SUR%'"), 1, 1));
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("DEL SUR"));
    ASSERT_TRUE(rs.Find(QStringLiteral("NOMBRE LIKE '%SUR%'"), 1, 1));
    EXPECT_TRUE(rs.Eof());
    ASSERT_TRUE(rs.Find(QStringLiteral("SALDO = 30"), 0, -1));
    EXPECT_TRUE(rs.Bof());
    rs.MoveLast();
    ASSERT_TRUE(rs.Find(QStringLiteral("SALDO = 30"), 0, -1));
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("DEL SUR"));
    QString error;
    EXPECT_FALSE(rs.SetFilter(QStringLiteral("NOMBRE LIKE"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rs.RecordCount(), 6);
    ASSERT_TRUE(rs.SetFilter(QStringLiteral("(SALDO>=20 AND SALDO<=40) AND NOMBRE <> 'ESTE'")));
    EXPECT_EQ(rs.RecordCount(), 2);
}

// Long sets are kept in blocks of rows: every row keeps its own values across
// the blocks' edges, through edits, sorts, filters and bookmarks.
TEST_F(Nucleo, RecordsetLargoConservaCadaFila)
{
    std::vector<CampoGrilla> campos(2);
    campos[0].Name = QStringLiteral("NUMERO");
    campos[0].Type = TipoCampo::Entero;
    campos[1].Name = QStringLiteral("TEXTO");
    RecordsetGrilla rs = RecordsetGrilla::EnMemoria(campos);
    const int n = 1100;
    for (int i = 0; i < n; ++i) rs.AgregarFila({i, QStringLiteral("T%1").arg(i)});
    ASSERT_EQ(rs.RecordCount(), n);
    for (int fila : {0, 255, 256, 257, 511, 512, 1023, 1024, n - 1}) {
        EXPECT_EQ(rs.Valor(fila, 0).toInt(), fila);
        EXPECT_EQ(rs.Valor(fila, 1).toString(), QStringLiteral("T%1").arg(fila));
    }
    rs.SetAbsolutePosition(257);
    ASSERT_TRUE(rs.SetField(1, QStringLiteral("cambiado")));
    EXPECT_EQ(rs.Valor(255, 1).toString(), QStringLiteral("T255"));
    EXPECT_EQ(rs.Valor(256, 1).toString(), QStringLiteral("cambiado"));
    EXPECT_EQ(rs.Valor(257, 1).toString(), QStringLiteral("T257"));
    const QVariant marca = rs.Bookmark();
    ASSERT_TRUE(rs.SetSort(QStringLiteral("NUMERO DESC")));
    EXPECT_EQ(rs.Field(1).toString(), QStringLiteral("cambiado"));   // the bookmark survives the sort
    for (int fila = 0; fila < n; ++fila) ASSERT_EQ(rs.Valor(fila, 0).toInt(), n - 1 - fila);
    ASSERT_TRUE(rs.SetFilter(QStringLiteral("NUMERO >= 250 AND NUMERO < 260")));
    EXPECT_EQ(rs.RecordCount(), 10);
    EXPECT_EQ(rs.FilaDeMarca(marca), 259 - 256);
    rs.AgregarFila({5000, QStringLiteral("nueva")});
    EXPECT_EQ(rs.Field(0).toInt(), 5000);
    ASSERT_TRUE(rs.SetFilter(QString()));
    ASSERT_TRUE(rs.SetSort(QString()));
    EXPECT_EQ(rs.RecordCount(), n + 1);
    EXPECT_EQ(rs.Valor(n, 1).toString(), QStringLiteral("nueva"));
    EXPECT_EQ(rs.Valor(n - 1, 1).toString(), QStringLiteral("T%1").arg(n - 1));
}

TEST_F(Nucleo, LecturaDeArreglos)
{
    TablaTexto a(3, 1);
    for (int f = 0; f <= 3; ++f) a(f, 0) = QString::number(f);
    BufferFilas b;
    b.RowCount = 10;
    b.ColumnCount = 1;
    LeerDatosArreglo(a, b, QVariant(), false);
    ASSERT_EQ(b.FilasDevueltas, 4);
    EXPECT_EQ(b.Marcas[0], QStringLiteral(" 0"));
    EXPECT_EQ(b.Valores[3][0], QStringLiteral("3"));
    LeerDatosArreglo(a, b, QVariant(), true);
    ASSERT_EQ(b.FilasDevueltas, 4);
    EXPECT_EQ(b.Valores[0][0], QStringLiteral("3"));
    EXPECT_EQ(b.Valores[3][0], QStringLiteral("0"));
    LeerDatosArreglo(a, b, QStringLiteral(" 2"), true);
    ASSERT_EQ(b.FilasDevueltas, 2);
    EXPECT_EQ(b.Marcas[0], QStringLiteral(" 1"));
    LeerDatosArreglo(a, b, QStringLiteral(" 5"), false);
    EXPECT_EQ(b.FilasDevueltas, 0);
    EXPECT_FALSE(GrabaDatosArreglo(a, QStringLiteral(" 3"), 0, QStringLiteral("x")));
    TablaTexto c(3, 2);
    EXPECT_TRUE(GrabaDatosArreglo(c, QStringLiteral(" 2"), 1, 7));
    EXPECT_EQ(c(2, 1), QStringLiteral("7"));
    EXPECT_FALSE(GrabaDatosArreglo(c, QStringLiteral(" 2"), 2, 7));
    EXPECT_EQ(FilaDeMarcador(5, QVariant(), true), 5);
    EXPECT_EQ(FilaDeMarcador(5, QVariant(), false), -1);
    EXPECT_EQ(FilaDeMarcador(5, QStringLiteral(" 4"), false), 4);
    EXPECT_EQ(FilaDeMarcador(5, QStringLiteral(" 5"), false), -9999);
    RutinasGenerales::SeparadorDecimal = QStringLiteral(",");
    EXPECT_EQ(FiltraTeclaNumerica('.'), int(','));
    EXPECT_EQ(FiltraTeclaNumerica(','), int(','));
    EXPECT_EQ(FiltraTeclaNumerica('7'), int('7'));
    EXPECT_EQ(FiltraTeclaNumerica('a'), 0);
}

TEST_F(Nucleo, SaltoPorPrimeraLetraYEnter)
{
    Grilla g;
    g.DataMode = 1;
    g.AgregaColumna(QStringLiteral("Impresora"), QStringLiteral("NOMBRE"));
    g.Arreglo.Redim(3, 0);
    g.Arreglo(0, 0) = QStringLiteral("Alfa");
    g.Arreglo(1, 0) = QStringLiteral("beta");
    g.Arreglo(2, 0) = QStringLiteral("Bravo");
    g.Arreglo(3, 0) = QStringLiteral("Carga");
    g.Col = 0;
    g.SetFilaActual(0);
    FiltraTeclaGrilla('b', g.Arreglo, g);
    EXPECT_EQ(g.FilaActual(), 1);
    FiltraTeclaGrilla('b', g.Arreglo, g);
    EXPECT_EQ(g.FilaActual(), 2);
    FiltraTeclaGrilla('b', g.Arreglo, g);   // no wrap-around
    EXPECT_EQ(g.FilaActual(), 2);
    // Enter through the editable columns
    Grilla e;
    e.DataMode = 1;
    for (int i = 0; i < 4; ++i) e.AgregaColumna(QString::number(i), QString::number(i));
    e.Columna(0).Locked = true;
    e.Columna(3).Visible = false;
    e.Arreglo.Redim(1, 3);
    e.ApproxCount = 1;
    e.SetFilaActual(0);
    e.Col = 1;
    bool siguiente = false;
    int tecla = 13;
    AvanzaColumnaEnter(e, tecla, [&] { siguiente = true; });
    EXPECT_EQ(e.Col, 2);
    EXPECT_EQ(tecla, 0);
    tecla = 13;
    AvanzaColumnaEnter(e, tecla, [&] { siguiente = true; });
    EXPECT_EQ(e.FilaActual(), 1);
    EXPECT_EQ(e.Col, 1);
    e.Col = 2;
    tecla = 13;
    AvanzaColumnaEnter(e, tecla, [&] { siguiente = true; });
    EXPECT_TRUE(siguiente);
}

TEST_F(Nucleo, ReglasDelMenu)
{
    struct Caso {
        const char* nombre;
        EstadoMenuGrilla e;
        std::vector<int> habilitados;
    };
    EstadoMenuGrilla base;
    base.FilterBar = true;
    base.FilasSeleccionadas = 2;
    base.ColumnaActual = 0;
    auto con = [&](auto f) {
        EstadoMenuGrilla e = base;
        f(e);
        return e;
    };
    const std::vector<Caso> casos = {
        {"lleno", base, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"vacio", con([](auto& e) { e.RecordsetAlFinal = true; }), {4, 6, 8, 9, 10, 11, 12, 14, 15, 16, 17}},
        {"vacio sin barra", con([](auto& e) { e.RecordsetAlFinal = true; e.FilterBar = false; }), {6, 8, 9, 10, 11, 12, 14, 15, 16, 17}},
        {"sin nombre", con([](auto& e) { e.NombreVacio = true; }), {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17}},
        {"dividida", con([](auto& e) { e.Splits = 2; e.BloqueColumnas = true; }), {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17}},
        {"bloque", con([](auto& e) { e.BloqueColumnas = true; }), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"sin permiso", con([](auto& e) { e.PermisoExportar = QStringLiteral("N"); }), {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 17}},
        {"arreglo 1", con([](auto& e) { e.DataMode = 1; e.RecordsetLegible = false; }), {6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"arreglo 2", con([](auto& e) { e.DataMode = 2; e.RecordsetLegible = false; }), {6, 8, 9, 10, 11, 12, 14, 15, 16, 17}},
        {"sin base", con([](auto& e) { e.BaseVacia = true; }), {2, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"sin seleccion", con([](auto& e) { e.FilasSeleccionadas = 0; }), {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}},
    };
    for (const auto& c : casos) {
        const auto h = HabilitacionMenu(c.e);
        std::vector<int> on;
        for (int i = 1; i <= 17; ++i)
            if (h[i]) on.push_back(i);
        EXPECT_EQ(on, c.habilitados) << c.nombre;
    }
}

TEST_F(Nucleo, LineasDelPortapapeles)
{
    Grilla g;
    RecordsetGrilla rs = Clientes();
    g.Enlaza(rs);
    g.AgregaColumna(QStringLiteral("Código"), QStringLiteral("CODIGO")).Order = 2;
    g.AgregaColumna(QStringLiteral("Nombre"), QStringLiteral("NOMBRE")).Order = 0;
    g.AgregaColumna(QStringLiteral("Saldo"), QStringLiteral("SALDO")).Order = 1;
    g.SelBookmarks = {g.MarcaDeFila(2), g.MarcaDeFila(0), g.MarcaDeFila(1)};
    const QString t = TextoPortapapeles(g, true);
    EXPECT_EQ(t, QStringLiteral("Código\tNombre\tSaldo\r\nC3\tESTE\t40\r\nC1\tNORTE SA\t60\r\nC2\tSURTIDOR\t50\r\n"));
    // a block over display positions 1 and 2: the columns shown there, in display order
    g.SelStartCol = 1;
    g.SelEndCol = 2;
    EXPECT_EQ(TextoPortapapeles(g, false).section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("40\tC3"));
    // a line of one empty field keeps its tab
    Grilla v;
    v.DataMode = 1;
    v.AgregaColumna(QStringLiteral("A"), QStringLiteral("A"));
    v.Arreglo.Redim(0, 0);
    v.SelBookmarks = {v.MarcaDeFila(0)};
    EXPECT_EQ(TextoPortapapeles(v, false), QStringLiteral("\t\r\n"));
}

TEST_F(Nucleo, LineasDeTexto)
{
    using ExportacionGrilla::LineaTexto;
    EXPECT_EQ(LineaTexto({QStringLiteral("a;b"), QStringLiteral("c")}, QStringLiteral(";"), QStringLiteral(";")),
              QStringLiteral("\"a;b\";c"));
    // a quote, CR or LF also encloses the value (the quote doubled)
    EXPECT_EQ(LineaTexto({QStringLiteral("di \"x\""), QStringLiteral("1\r\n2")}, QStringLiteral(";"), QStringLiteral(";")),
              QStringLiteral("\"di \"\"x\"\"\";\"1\r\n2\""));
    EXPECT_EQ(LineaTexto({QString(), QString()}, QStringLiteral("\t"), QStringLiteral(";")), QStringLiteral("\t"));
    EXPECT_EQ(ExportacionGrilla::EscapaHtml(QStringLiteral("<b>&")), QStringLiteral("&lt;b&gt;&amp;"));
}

TEST_F(Nucleo, ListasDeAyudaYRutinasDeColumnas)
{
    auto& p = Types::ParametrosEmpresa;
    const auto guardado = p;
    p.ComodinAyuda = QStringLiteral("*");
    p.ModoCentroCosto = QStringLiteral("T");
    ConstantesInicio::Comodin = QStringLiteral("%");
    QString base, cond, orden;
    ASSERT_TRUE(PartesListaAyuda(QStringLiteral("A"), QStringLiteral("gran*"), QStringLiteral("FC"), base, cond, orden));
    EXPECT_EQ(base, QStringLiteral("SELECT NUMERO,DESCRIP FROM ARTICULO"));
    EXPECT_EQ(cond, QStringLiteral("WHERE DESCRIP LIKE 'gran%' AND FACTURABLE='S'"));
    EXPECT_EQ(orden, QStringLiteral("ORDER BY DESCRIP,NUMERO"));
    ASSERT_TRUE(PartesListaAyuda(QStringLiteral("P"), QStringLiteral("*gran"), QStringLiteral("FP"), base, cond, orden));
    EXPECT_EQ(cond, QStringLiteral("WHERE RAZONSOC LIKE '%gran%'"));
    ASSERT_TRUE(PartesListaAyuda(QStringLiteral("A"), QString(), QStringLiteral("FP"), base, cond, orden));
    EXPECT_TRUE(cond.isEmpty());   // the wildcard alone: the whole list
    EXPECT_FALSE(PartesListaAyuda(QStringLiteral("A"), QStringLiteral("gran"), QStringLiteral("FC"), base, cond, orden));
    EXPECT_FALSE(PartesListaAyuda(QStringLiteral("S"), QStringLiteral("*"), QString(), base, cond, orden));
    EXPECT_FALSE(PartesListaAyuda(QStringLiteral("I"), QStringLiteral("*"), QStringLiteral("FC"), base, cond, orden));
    ASSERT_TRUE(PartesListaAyuda(QStringLiteral("I"), QStringLiteral("*"), QStringLiteral("CF"), base, cond, orden));
    EXPECT_EQ(base, QStringLiteral("SELECT NROCUENTA,NOMCUENTA FROM PLANCTAS"));
    p.ModoCentroCosto = QStringLiteral("C");
    ASSERT_TRUE(PartesListaAyuda(QStringLiteral("S"), QStringLiteral("*"), QString(), base, cond, orden));
    EXPECT_EQ(cond, QStringLiteral("WHERE IMPUTABLE='S' AND IMPUTABLEO='S'"));
    p = guardado;

    Grilla g;
    for (const char* c : {"BULTO", "Bulto2", "BULTOS", "CODIGO"}) g.AgregaColumna(QString::fromLatin1(c), QString::fromLatin1(c));
    IniciaGrillaArreglo(g, QStringLiteral("BULTO"));
    ASSERT_EQ(g.CantidadColumnas(), 2);
    EXPECT_EQ(g.Columna(0).DataField, QStringLiteral("Bulto2"));
    EXPECT_TRUE(IniciaColumnaArreglo(g, QStringLiteral("CODIGO")));
    EXPECT_FALSE(IniciaColumnaArreglo(g, QStringLiteral("codigo")));
    bool estado = false;
    MarcaEstiloColumna(g, estado, 1, 2, QStringLiteral("codigo"), false, QStringLiteral("^A"));
    EXPECT_TRUE(estado);
    EXPECT_EQ(g.Columna(1).PatronEstilo, QStringLiteral("^A"));
    MarcaEstiloColumna(g, estado, 1, 2, QStringLiteral("codigo"), false, QStringLiteral("^A"));
    EXPECT_FALSE(estado);
    EXPECT_TRUE(g.Columna(1).PatronEstilo.isEmpty());
    g.SelStartCol = 0;
    g.SelEndCol = 0;
    OcultaColumnas(g, QStringLiteral("I"));
    EXPECT_FALSE(g.Columna(0).Visible);
    OcultaColumnas(g, QStringLiteral("V"));
    EXPECT_TRUE(g.Columna(0).Visible);
}
