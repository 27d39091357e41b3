/*
 * Shows an occasional customer's data in a modal dialog and hands the edited texts back through
 * the global AuxiliarAlfa array. The caller fills that array, AuxiliarNume[0] and
 * RespuestaFormulario before calling MostrarClienteOcasional; the constructor copies them into the
 * fields. Accepting checks the required entries and writes the editable ones back, while
 * cancelling leaves the array untouched. Mode "R" in RespuestaFormulario unlocks three more
 * entries and makes the customer number required.
 */
#include "shell/FRMClienteOcasional.h"

#include "data/Globales.h"
#include "data/TablasInicio.h"
#include "grids/ComandosGrilla.h"
#include "platform/Interfaz.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using RutinasGenerales::AuxiliarAlfa;

namespace {

const QString Titulo = QStringLiteral("Cliente Ocasional");
// The hand-over holds texts of up to 200 characters.
constexpr int LargoMaximo = 200;

// Entries in the order the form shows them.
constexpr std::array<int, 19> Orden = {6, 0, 1, 2, 3, 20, 4, 5, 14, 7, 8, 9, 10, 11, 12, 13, 15, 16, 19};

// A legend of blanks counts as missing: "  " with default "Localidad" gives "Localidad", while "
// Ciudad " gives "Ciudad". The defaults hold accented letters, hence fromUtf8.
QString ConDefecto(const QString& pais, const char* defecto)
{
    return pais.trimmed().isEmpty() ? QString::fromUtf8(defecto) : pais.trimmed();
}

// Entries that come back to the caller only in mode "R".
bool SoloModoR(int entrada) { return entrada == 6 || entrada == 7 || entrada == 19; }

} // namespace

QString FRMClienteOcasional::Leyenda(int entrada)
{
    using namespace RutinasGenerales;
    switch (entrada) {
    case 0: return QStringLiteral("Razón Social");
    case 1: return QStringLiteral("Domicilio");
    case 2: return ConDefecto(LeyendaLocalidad, "Localidad");
    case 3: return QStringLiteral("Código Postal");
    case 4: return ConDefecto(LeyendaIva, "Condición de I.V.A.");
    case 5: return ConDefecto(LeyendaCuit, "C.U.I.T.");
    case 6: return QStringLiteral("Cliente");
    case 7: return QStringLiteral("Categoría");
    case 8: return QStringLiteral("Teléfono");
    case 9: return QStringLiteral("Correo Electrónico");
    case 10: return QStringLiteral("Contacto");
    case 11: return QStringLiteral("Tipo de Documento");
    case 12: return QStringLiteral("Número de Documento");
    case 13: return QStringLiteral("País");
    case 14: return ConDefecto(LeyendaIIBB, "Ingresos Brutos");
    case 15: return QStringLiteral("Observaciones");
    case 16: return QStringLiteral("Referencia");
    case 19: return QStringLiteral("Zona");
    case 20: return ConDefecto(LeyendaProvincia, "Provincia");
    default: return {};
    }
}

FRMClienteOcasional::FRMClienteOcasional(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMClienteOcasional"));
    setWindowTitle(Titulo);
    setModal(true);
    // Taken once, before the loop below uses it to lock fields, so RespuestaFormulario must be set
    // before the dialog is built.
    modoR_ = RutinasGenerales::RespuestaFormulario == QLatin1String("R");

    auto* principal = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    for (int e : Orden) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("TXTDato%1").arg(e));
        // The limit follows the incoming text: 250 characters give a limit of 250, 10 characters
        // give 200.
        const QString& valor = AuxiliarAlfa[static_cast<size_t>(e)];
        // a longer text handed in is kept whole, never cut by the field
        t->setMaxLength(std::max<int>(LargoMaximo, int(valor.size())));
        t->setText(valor);
        // what would not go back to the caller is shown, not edited
        t->setReadOnly(SoloModoR(e) && !modoR_);
        // Indexed by entry number, not by place on the form: entry 6 is shown first but stays at
        // TXTDato[6].
        TXTDato[static_cast<size_t>(e)] = t;
        campos->addRow(Leyenda(e), t);
    }
    // Zero means no number and leaves the label empty. Fifteen digits keep 12345678 readable; the
    // default six would show 1.23457e+07.
    const double numero = RutinasGenerales::AuxiliarNume[0];
    LBLNumero = new QLabel(numero != 0 ? QStringLiteral("Número: ") + QString::number(numero, 'g', 15) : QString(), this);
    LBLNumero->setObjectName(QStringLiteral("LBLNumero"));
    principal->addLayout(campos);
    principal->addWidget(LBLNumero);

    auto* botones = new QHBoxLayout;
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDAceptar->setObjectName(QStringLiteral("CMDAceptar"));
    CMDAceptar->setDefault(true);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CMDCancelar->setObjectName(QStringLiteral("CMDCancelar"));
    botones->addStretch();
    botones->addWidget(CMDAceptar);
    botones->addWidget(CMDCancelar);
    principal->addLayout(botones);
    connect(CMDAceptar, &QPushButton::clicked, this, [this] { CMDAceptar_Click(); });
    connect(CMDCancelar, &QPushButton::clicked, this, [this] { CMDCancelar_Click(); });
}

void FRMClienteOcasional::CMDAceptar_Click()
{
    // Blanks alone count as empty, but the trimming serves this check only: an accepted text goes
    // back with its outer blanks.
    auto vacio = [this](int e) { return TXTDato[static_cast<size_t>(e)]->text().trimmed().isEmpty(); };
    if (vacio(0)) {
        Interfaz::MsgBox(QStringLiteral("Ingrese la Razón Social del Cliente Ocasional."), Interfaz::vbExclamation, Titulo);
        TXTDato[0]->setFocus();
        return;
    }
    // Outside mode "R" entry 6 is read-only, so requiring it there would leave the user unable to
    // accept.
    if (modoR_ && vacio(6)) {
        Interfaz::MsgBox(QStringLiteral("Ingrese el Número de Cliente."), Interfaz::vbExclamation, Titulo);
        TXTDato[6]->setFocus();
        return;
    }
    // Runs after both checks, so a refused accept changes nothing in the array. Entries without a
    // field (17 and 18) and locked ones are skipped.
    for (int e = 0; e < Entradas; ++e)
        if (auto* t = TXTDato[static_cast<size_t>(e)]; t && !t->isReadOnly()) AuxiliarAlfa[static_cast<size_t>(e)] = t->text();
    // in mode "R" the caller takes the mode from 17 and argument 19 from 18
    AuxiliarAlfa[17] = RutinasGenerales::RespuestaFormulario;
    // Must follow the loop, so that 18 receives the reference just typed in 16 and not the one
    // handed in.
    AuxiliarAlfa[18] = AuxiliarAlfa[16];
    done(QDialog::Accepted);
}

// Nothing was written into the entries: they go back as they came (closing
// the window or Escape is the same).
void FRMClienteOcasional::CMDCancelar_Click() { done(QDialog::Rejected); }

void MostrarClienteOcasional()
{
    // Checked before the dialog exists, so no widget is created in a run without windows; the
    // array keeps the caller's values.
    if (!Interfaz::Actual().HayVentanas()) {
        Interfaz::MsgBox(QStringLiteral("No hay pantalla para mostrar los datos del Cliente Ocasional: quedan como estaban."),
                         Interfaz::vbInformation, Titulo);
        return;
    }
    FRMClienteOcasional f;
    RutinasGrilla::MostrarModal(f);
}
