// Properties by name are remembered by the name text's address, per thread:
// the answer must still follow the text, the class and the thread, whatever
// the caller does with its names.
#include "records/engine/RegistroEntidad.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <thread>
#include <vector>

using namespace Registros;

namespace {

constexpr int kColumnas = 150;

// Two wide classes with the same column names in opposite orders.
const Definicion& Ancha(bool alReves)
{
    static const std::vector<QByteArray> nombres = [] {
        std::vector<QByteArray> n;
        for (int i = 0; i < kColumnas; ++i) n.push_back(QByteArray("C") + QByteArray::number(i).rightJustified(3, '0'));
        return n;
    }();
    auto hace = [](bool invertida) {
        std::vector<DefColumna> c;
        for (int i = 0; i < kColumnas; ++i)
            c.push_back(DefColumna{nombres[size_t(invertida ? kColumnas - 1 - i : i)].constData(), TipoCampo::Doble,
                                   QVariant(0.0)});
        Definicion d(QStringLiteral("ANCHA"), QStringLiteral("Ancha"), std::move(c));
        d.clave = {0};
        return d.Preparar();
    };
    static const Definicion derecha = hace(false);
    static const Definicion invertida = hace(true);
    return alReves ? invertida : derecha;
}

class Ancho : public RegistroEntidad {
public:
    explicit Ancho(bool alReves) : RegistroEntidad(Ancha(alReves))
    {
        // each column holds its own number
        for (int i = 0; i < kColumnas; ++i) PoneDoble(i, i);
    }
};

QString Nombre(int i) { return QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')); }

// The column a name stands for in the first class, from the column number of either.
int Esperado(bool alReves, int columnaDerecha) { return alReves ? kColumnas - 1 - columnaDerecha : columnaDerecha; }

TEST(NombresPropiedad, MismosTextosEnDosClasesYEnCualquierCaso)
{
    Ancho derecho(false), reves(true);
    QStringList nombres;
    for (int i = 0; i < kColumnas; ++i) nombres << (i % 2 ? Nombre(i).toUpper() : Nombre(i));
    for (int pasada = 0; pasada < 3; ++pasada)
        for (int i = 0; i < kColumnas; ++i) {
            // one text, two classes: each its own column
            ASSERT_EQ(derecho.Propiedad(nombres[i]).toDouble(), Esperado(false, i));
            ASSERT_EQ(reves.Propiedad(nombres[i]).toDouble(), Esperado(true, i));
            ASSERT_EQ(derecho.Def().Indice(nombres[i]), i);
            ASSERT_EQ(reves.Def().Indice(nombres[i]), kColumnas - 1 - i);
            // a fresh text each time: a new address, the same answer
            ASSERT_EQ(derecho.Propiedad(Nombre(i)).toDouble(), i);
        }
    EXPECT_FALSE(derecho.ErrorPropiedad().Hay());
}

TEST(NombresPropiedad, UnTextoCambiadoYLosNombresDesconocidos)
{
    Ancho r(false);
    QString n = Nombre(5);
    EXPECT_EQ(r.Propiedad(n).toDouble(), 5);
    n[3] = QLatin1Char('6');
    EXPECT_EQ(r.Propiedad(n).toDouble(), 6);
    n[0] = QLatin1Char('X');
    EXPECT_FALSE(r.Propiedad(n).isValid());
    EXPECT_EQ(r.ErrorPropiedad().numero, ErrorObjetoDefinido);
    EXPECT_EQ(r.ErrorPropiedad().descripcion, QStringLiteral("La propiedad X006 no existe."));
    // the unknown name is remembered as unknown, and says so each time
    EXPECT_FALSE(r.Propiedad(n).isValid());
    EXPECT_EQ(r.ErrorPropiedad().numero, ErrorObjetoDefinido);
    // the next good read clears the error, by either path
    EXPECT_EQ(r.Propiedad(Nombre(7)).toDouble(), 7);
    EXPECT_FALSE(r.ErrorPropiedad().Hay());
    EXPECT_TRUE(r.ErrorPropiedad().descripcion.isEmpty());
    EXPECT_FALSE(r.Propiedad(n, 1.0));
    EXPECT_TRUE(r.Propiedad(Nombre(7), 70.0));
    EXPECT_FALSE(r.ErrorPropiedad().Hay());
    EXPECT_EQ(r.Propiedad(Nombre(7)).toDouble(), 70);
    EXPECT_FALSE(r.Propiedad(QString()).isValid());
    EXPECT_TRUE(r.ErrorPropiedad().Hay());
    EXPECT_TRUE(r.Propiedad(Nombre(7), 7.0));
    // many short-lived names, more than the memo keeps
    for (int k = 0; k < 4000; ++k) ASSERT_EQ(r.Propiedad(Nombre(k % kColumnas)).toDouble(), k % kColumnas);
}

// A table made where another was, asked with the same held text, answers for itself.
TEST(NombresPropiedad, OtraTablaEnElMismoLugar)
{
    const QString nombre = Nombre(3);
    std::optional<Definicion> d;
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        const bool alReves = vuelta % 2 == 1;
        d.emplace(Ancha(alReves));   // a copy, prepared again in the same storage
        d->Preparar();
        EXPECT_EQ(d->Indice(nombre), alReves ? kColumnas - 4 : 3);
        d.reset();
    }
}

TEST(NombresPropiedad, CadaHiloConSuMemoria)
{
    QStringList nombres;
    for (int i = 0; i < kColumnas; ++i) nombres << Nombre(i);
    std::vector<int> errores(4, 0);
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; ++h)
        hilos.emplace_back([&, h] {
            const bool alReves = h % 2 == 1;
            Ancho r(alReves);
            for (int pasada = 0; pasada < 200; ++pasada)
                for (int i = 0; i < kColumnas; ++i)
                    if (r.Propiedad(nombres[i]).toDouble() != Esperado(alReves, i)) ++errores[size_t(h)];
        });
    for (auto& t : hilos) t.join();
    for (int e : errores) EXPECT_EQ(e, 0);
}

} // namespace
