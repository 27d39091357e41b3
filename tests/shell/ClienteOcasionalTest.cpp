// The occasional-customer form, driven through its controls offscreen by the
// hand-over of the voucher rules.
#include "support/Soporte.h"

#include "data/Globales.h"
#include "grids/ComandosGrilla.h"
#include "rules/RutinasZebrioNumeros.h"
#include "shell/FRMClienteOcasional.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ClienteOcasional : public Soporte::PruebaConUi {
protected:
    void SetUp() override
    {
        PruebaConUi::SetUp();
        RutinasZebrio::MuestraClienteOcasional = &MostrarClienteOcasional;
        for (int i = 0; i < 18; ++i) datos[static_cast<size_t>(i)] = QStringLiteral("d%1").arg(i + 3);
        // what a former caller left in the entries the hand-over does not fill
        RutinasGenerales::AuxiliarAlfa[17] = QStringLiteral("X");
        RutinasGenerales::AuxiliarAlfa[18] = QStringLiteral("viejo");
    }
    void TearDown() override
    {
        RutinasZebrio::MuestraClienteOcasional = nullptr;
        RutinasGrilla::AlMostrarDialogo = nullptr;
        PruebaConUi::TearDown();
    }
    // Shows the form through the hand-over; conducir acts on it while it is open.
    void Mostrar(const std::function<void(FRMClienteOcasional&)>& conducir)
    {
        abierto = false;
        RutinasGrilla::AlMostrarDialogo = [&, conducir](QDialog& d) {
            auto* f = dynamic_cast<FRMClienteOcasional*>(&d);
            ASSERT_NE(f, nullptr);
            abierto = true;
            conducir(*f);
            if (f->isVisible()) f->CMDCancelar->click();   // never leave a test waiting
        };
        RutinasZebrio::GuardaClienteOcasional(modo, cliente, datos, numero);
    }
    static void Escribir(FRMClienteOcasional& f, int entrada, const QString& texto)
    {
        QLineEdit* t = f.TXTDato[static_cast<size_t>(entrada)];
        ASSERT_NE(t, nullptr) << entrada;
        t->selectAll();
        t->insert(texto);
    }

    QString modo = QStringLiteral("A"), cliente = QStringLiteral("990001");
    std::array<QString, 18> datos;
    double numero = 7;
    bool abierto = false;
};

} // namespace

// Outside mode "R" the fields that go back are edited and come back trimmed;
// the customer and the entries that do not go back cannot be typed into.
TEST_F(ClienteOcasional, EditedFieldsComeBackOutsideModeR)
{
    const QString largo = QString(250, QLatin1Char('x'));   // past the usual 200: kept whole
    datos[1] = largo;
    Mostrar([](FRMClienteOcasional& f) {
        EXPECT_EQ(f.TXTDato[0]->text(), QStringLiteral("d3"));
        EXPECT_EQ(f.TXTDato[20]->text(), QStringLiteral("d7"));
        EXPECT_EQ(f.TXTDato[6]->text(), QStringLiteral("990001"));
        for (int e : {6, 7, 19}) EXPECT_TRUE(f.TXTDato[static_cast<size_t>(e)]->isReadOnly()) << e;
        EXPECT_FALSE(f.TXTDato[0]->isReadOnly());
        EXPECT_FALSE(f.TXTDato[17] || f.TXTDato[18]);
        EXPECT_TRUE(f.LBLNumero->text().contains(QStringLiteral("7")));
        Escribir(f, 0, QStringLiteral("  Juan Pérez  "));
        Escribir(f, 20, QStringLiteral("Córdoba"));
        Escribir(f, 16, QStringLiteral("Ref-1"));
        f.CMDAceptar->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(abierto);
    EXPECT_TRUE(ui().cajas.empty());
    EXPECT_EQ(datos[0], QStringLiteral("Juan Pérez"));   // argument 3
    EXPECT_EQ(datos[1], largo);                          // argument 4, untouched
    EXPECT_EQ(datos[4], QStringLiteral("Córdoba"));      // argument 7
    EXPECT_EQ(datos[16], QStringLiteral("Ref-1"));       // argument 19
    EXPECT_EQ(datos[7], QStringLiteral("d10"));          // argument 10: mode "R" only
    EXPECT_EQ(cliente, QStringLiteral("990001"));
    EXPECT_EQ(modo, QStringLiteral("A"));
}

// Mode "R": the customer and the entries 7 and 19 are edited and come back,
// the mode stays "R" and argument 19 is the edited reference.
TEST_F(ClienteOcasional, ModeRGivesBackTheCustomerAndItsOwnEntries)
{
    modo = QStringLiteral("R");
    cliente = QStringLiteral("000123");
    Mostrar([](FRMClienteOcasional& f) {
        for (int e : {6, 7, 19}) EXPECT_FALSE(f.TXTDato[static_cast<size_t>(e)]->isReadOnly()) << e;
        Escribir(f, 6, QStringLiteral("990777"));
        Escribir(f, 7, QStringLiteral("Mayorista"));
        Escribir(f, 19, QStringLiteral("Norte"));
        Escribir(f, 16, QStringLiteral("Ref-2"));
        f.CMDAceptar->click();
    });
    EXPECT_EQ(cliente, QStringLiteral("990777"));
    EXPECT_EQ(modo, QStringLiteral("R"));
    EXPECT_EQ(datos[7], QStringLiteral("Mayorista"));   // argument 10
    EXPECT_EQ(datos[16], QStringLiteral("Ref-2"));      // argument 19
    EXPECT_EQ(datos[17], QStringLiteral("Norte"));      // argument 20
}

// The checks keep the form open with a box; cancel gives everything back
// as it came, the mode and argument 19 included.
TEST_F(ClienteOcasional, ChecksKeepTheFormOpenAndCancelLosesNothing)
{
    struct Caso {
        const char* modo;
        int entrada;
        const char* caja;
    };
    for (const Caso& c : {Caso{"A", 0, "Ingrese la Razón Social del Cliente Ocasional."},
                          Caso{"R", 6, "Ingrese el Número de Cliente."}}) {
        SCOPED_TRACE(c.modo);
        ui().cajas.clear();
        modo = QString::fromLatin1(c.modo);
        cliente = QStringLiteral("990001");
        const auto antes = datos;
        Mostrar([&](FRMClienteOcasional& f) {
            Escribir(f, 1, QStringLiteral("Otra calle"));
            Escribir(f, c.entrada, QStringLiteral("   "));
            f.CMDAceptar->click();
            EXPECT_TRUE(f.isVisible());
            ASSERT_EQ(ui().cajas.size(), 1u);
            EXPECT_EQ(ui().Ultima().texto, QString::fromUtf8(c.caja));
            EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Cliente Ocasional"));
            f.CMDCancelar->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(datos, antes);
        EXPECT_EQ(modo, QString::fromLatin1(c.modo));
        EXPECT_EQ(cliente, QStringLiteral("990001"));
    }
}

// Without a display the form cannot open: a box says so and nothing changes.
TEST_F(ClienteOcasional, WithoutADisplayTheDataStayAsTheyWere)
{
    ui().ventanas = false;
    modo = QStringLiteral("R");
    const auto antes = datos;
    Mostrar([](FRMClienteOcasional&) { ADD_FAILURE() << "no form without a display"; });
    EXPECT_FALSE(abierto);
    ASSERT_EQ(ui().cajas.size(), 1u);
    EXPECT_EQ(ui().Ultima().titulo, QStringLiteral("Cliente Ocasional"));
    EXPECT_EQ(ui().Ultima().estilo, Interfaz::vbInformation);
    EXPECT_EQ(datos, antes);
    EXPECT_EQ(modo, QStringLiteral("R"));
    EXPECT_EQ(cliente, QStringLiteral("990001"));
}
