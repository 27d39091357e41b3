/*
 * Lets the person narrow one grid column, starting from the value in the current record. The
 * caller leaves the column index in AuxiliarEntero[0] before construction; the constructor looks
 * up that column's field in ClonGrilla and from its type picks one of three editor pairs (date,
 * text, number) and the tipo_ code. CambioModo keeps the editors in step with the compare mode,
 * and Aceptar checks the dates, builds the text and stores it in the column's FilterText.
 * AuxiliarAlfa[0] carries the request to filter at once back to the caller, also when the dialog
 * ends through reject.
 */
#include "grids/FRMFiltro.h"

#include "data/Controles.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "grids/ComandosGrilla.h"
#include "platform/Interfaz.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace RutinasGrilla;
namespace RG = RutinasGenerales;

namespace {
// Registry section that holds the remembered compare mode, one per user code: code ANA gives
// Filtrar\ANA, and a blank code falls back to plain Filtrar. The constructor and the destructor
// both go through here, so the mode is read from the section it was written to, as long as the
// user stays the same.
QString SeccionFiltro()
{
    const QString u = RG::UsuarioActual.Codigo.trimmed();
    return u.isEmpty() ? QStringLiteral("Filtrar") : QStringLiteral("Filtrar\\") + u;
}
} // namespace

FRMFiltro::FRMFiltro(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMFiltro"));
    Interfaz::RelojArena(true);
    COMCompara = new QComboBox(this);
    COMCompara->setObjectName(QStringLiteral("COMCompara"));
    auto* criterio = new QGroupBox(QStringLiteral("Cri&terio"), this);
    (new QVBoxLayout(criterio))->addWidget(COMCompara);
    Label[0] = new QLabel(QStringLiteral("&Desde"), this);
    Label[1] = new QLabel(QStringLiteral("&Hasta"), this);
    // The date, text and number editors share the same two grid cells further down. They are
    // hidden here, and the field type later decides which pair is shown.
    TXTDesdeF = new EditorFecha(this);
    TXTHastaF = new EditorFecha(this);
    // the labels' access keys go to the editors of the column's kind (set again when it is known)
    Label[0]->setBuddy(TXTDesdeF);
    Label[1]->setBuddy(TXTHastaF);
    TXTDesdeF->setText(QStringLiteral("01/01/1990"));
    TXTHastaF->setText(QStringLiteral("31/12/2050"));
    TXTDesdeT = new QLineEdit(this);
    TXTHastaT = new QLineEdit(this);
    TXTDesdeN = new QLineEdit(this);
    TXTHastaN = new QLineEdit(this);
    for (QWidget* w : std::initializer_list<QWidget*>{TXTDesdeF, TXTHastaF, TXTDesdeT, TXTHastaT, TXTDesdeN, TXTHastaN}) w->hide();
    CMDFiltrar = new QPushButton(QStringLiteral("&Filtrar Ahora"), this);
    CMDAnular = new QPushButton(QStringLiteral("A&nular Filtro"), this);
    Command1 = new QPushButton(QStringLiteral("An&ular y Filtrar"), this);
    CMDAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    auto* l = new QGridLayout(this);
    l->addWidget(criterio, 0, 0, 1, 3);
    l->addWidget(Label[0], 1, 0);
    l->addWidget(TXTDesdeF, 1, 1);
    l->addWidget(TXTDesdeT, 1, 1);
    l->addWidget(TXTDesdeN, 1, 1);
    l->addWidget(Label[1], 2, 0);
    l->addWidget(TXTHastaF, 2, 1);
    l->addWidget(TXTHastaT, 2, 1);
    l->addWidget(TXTHastaN, 2, 1);
    auto* b = new QHBoxLayout;
    for (QPushButton* x : {CMDFiltrar, CMDAnular, Command1, CMDAceptar, CMDCancelar}) b->addWidget(x);
    l->addLayout(b, 3, 0, 1, 3);

    RG::PosicionaFormulario(this);
    // Replaces the 1990 start set above. When the current record has no date to offer, the
    // proposed range therefore runs from today to 31/12/2050.
    TXTDesdeF->setValue(Vb::Hoy());
    Grilla* g = GrillaActiva;
    const int col = RG::AuxiliarEntero[0];
    // An index outside the grid's columns, or no active grid, leaves columna_ null. The dialog
    // still opens, with an empty caption in the title and with accepting disabled below.
    if (g && col >= 0 && col < g->CantidadColumnas()) columna_ = &g->Columna(col);
    setWindowTitle(QStringLiteral("Filtrado por ") + (columna_ ? columna_->Caption : QString()));
    // The item data, not the visible text, is what Modo() returns, what goes to the registry and
    // what Aceptar compares, so the captions can change freely but the codes 0, 1 and 2 can't.
    COMCompara->addItem(QStringLiteral("Coincidir en todo el dato"), QStringLiteral("0"));
    COMCompara->addItem(QStringLiteral("Coincidir en las primeras posiciones del dato"), QStringLiteral("1"));
    COMCompara->addItem(QStringLiteral("Coincidir en cualquier posición del dato"), QStringLiteral("2"));
    // findData gives -1 when nothing usable was stored, and the first mode, whole match, is taken
    // instead.
    const int recordado = COMCompara->findData(Registry::LeerValor(SeccionFiltro(), QStringLiteral("Compara")));
    COMCompara->setCurrentIndex(recordado >= 0 ? recordado : 0);
    connect(COMCompara, &QComboBox::currentIndexChanged, this, &FRMFiltro::CambioModo);
    // The signal was connected after the index was set, so the handler is run by hand to bring
    // labels and editors into line with the remembered mode.
    CambioModo();

    // Without a matching field there is no type to choose an editor by: tipo_ stays 0, no editor
    // is shown and both accepting buttons are disabled. Clearing and cancelling stay available.
    const int k = columna_ ? ClonGrilla.FieldIndex(columna_->DataField) : -1;
    if (k < 0) {
        CMDAceptar->setEnabled(false);
        CMDFiltrar->setEnabled(false);
    } else {
        const CampoGrilla campo = ClonGrilla.Campo(k);
        const QVariant actual = ClonGrilla.Field(k);
        if (TipoCampo::EsFecha(campo.Type)) {
            tipo_ = 1;
            TXTDesdeF->show();
            TXTHastaF->show();
            Label[0]->setBuddy(TXTDesdeF);
            Label[1]->setBuddy(TXTHastaF);
            if (!actual.isNull() && actual.isValid()) {
                // The value may arrive as a date with time or as something convertible to a date;
                // the time part is dropped in the first case.
                const QDate d = actual.typeId() == QMetaType::QDateTime ? actual.toDateTime().date() : actual.toDate();
                TXTDesdeF->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
                // the range takes the whole last day, so the same day covers any time of it
                TXTHastaF->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
            }
        } else if (TipoCampo::EsNumero(campo.Type)) {
            tipo_ = 3;
            TXTDesdeN->setText(actual.toString().trimmed());
            TXTHastaN->setText(actual.toString().trimmed());
            TXTDesdeN->show();
            TXTHastaN->show();
            Label[0]->setBuddy(TXTDesdeN);
            Label[1]->setBuddy(TXTHastaN);
        } else {
            tipo_ = 2;
            // Sizes outside 1 to 50 count as 50: a field of 20 gives 20, one of 120 gives 50, one
            // of 0 gives 50. LlenadoRapidoDesde pads to this same length.
            largo_ = campo.DefinedSize > 50 || campo.DefinedSize < 1 ? 50 : campo.DefinedSize;
            TXTDesdeT->setMaxLength(largo_);
            TXTHastaT->setMaxLength(largo_);
            // A value of several lines offers just its first one, as the editor holds a single
            // line: "ABC\r\nDEF" becomes "ABC".
            const QString t = actual.toString().trimmed().section(QStringLiteral("\r\n"), 0, 0).trimmed();
            TXTDesdeT->setText(t);
            TXTHastaT->setText(t);
            TXTDesdeT->show();
            TXTHastaT->show();
            Label[0]->setBuddy(TXTDesdeT);
            Label[1]->setBuddy(TXTHastaT);
        }
        // Dates and numbers are compared as a value or a range, so the mode is fixed at 0.
        // CambioModo is called directly because setting an index that is already current emits no
        // signal.
        if (tipo_ == 1 || tipo_ == 3) {
            COMCompara->setCurrentIndex(0);
            CambioModo();
            COMCompara->setEnabled(false);
            criterio->setEnabled(false);
        }
    }
    connect(CMDAceptar, &QPushButton::clicked, this, &FRMFiltro::Aceptar);
    connect(CMDFiltrar, &QPushButton::clicked, this, [this]() {
        // Set before Aceptar because Aceptar closes the dialog; if a date is refused there, the
        // mark is cleared again.
        RG::AuxiliarAlfa[0] = QStringLiteral("F");
        Aceptar();
    });
    connect(CMDAnular, &QPushButton::clicked, this, [this]() {
        // The column's filter text is emptied even though the dialog ends as rejected, so a
        // rejected result does not mean that nothing changed.
        if (columna_) columna_->FilterText.clear();
        reject();
    });
    connect(Command1, &QPushButton::clicked, this, [this]() {
        if (columna_) columna_->FilterText.clear();
        // Same clearing as the button above, but the mark asks the caller to filter with this
        // column's text now empty.
        RG::AuxiliarAlfa[0] = QStringLiteral("F");
        reject();
    });
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    Interfaz::RelojArena(false);
}

// The combo box can still be read here, because child widgets are deleted later, by the QWidget
// base destructor.
FRMFiltro::~FRMFiltro() { Registry::GrabaValor(SeccionFiltro(), QStringLiteral("Compara"), Modo()); }

QString FRMFiltro::Modo() const { return COMCompara->currentData().toString(); }

// Mode 0 takes a from/to pair; the two LIKE modes take a single value, so the first label changes
// its wording and the to-side is disabled.
void FRMFiltro::CambioModo()
{
    const bool cero = Modo() == QLatin1String("0");
    Label[0]->setText(cero ? QStringLiteral("&Desde") : QStringLiteral("Filtrar el &valor"));
    Label[1]->setEnabled(cero);
    TXTHastaF->setEnabled(cero);
    TXTHastaT->setEnabled(cero);
    TXTHastaN->setEnabled(cero);
}

void FRMFiltro::LlenadoRapidoDesde()
{
    // Pads the from-text with z and cuts it to the field length: with largo_ 5, "AB" gives
    // "ABzzz". The cut keeps a from-text of full length unchanged.
    TXTHastaT->setText((TXTDesdeT->text() + QString(largo_, QLatin1Char('z'))).left(largo_));
    // Going through the button sets the "F" mark as a real click would, and does nothing while the
    // button is disabled.
    CMDFiltrar->click();
}

void FRMFiltro::Aceptar()
{
    if (tipo_ == 1) {
        const QString d = TXTDesdeF->RawData();
        // Eight underscores are the date mask with nothing typed. This test comes before the
        // Value() test so that an empty date gets its own message. Each refusal focuses the editor
        // at fault, clears the "F" mark and leaves the dialog open.
        if (d == QLatin1String("________") || d.trimmed().isEmpty()) {
            Interfaz::MsgBox(QStringLiteral("Falta ingresar la fecha desde."), Interfaz::vbInformation, windowTitle());
            TXTDesdeF->setFocus();
            RG::AuxiliarAlfa[0].clear();
            return;
        }
        const QString h = TXTHastaF->RawData();
        if (h == QLatin1String("________") || h.trimmed().isEmpty()) {
            Interfaz::MsgBox(QStringLiteral("Falta ingresar la fecha hasta."), Interfaz::vbInformation, windowTitle());
            TXTHastaF->setFocus();
            RG::AuxiliarAlfa[0].clear();
            return;
        }
        for (EditorFecha* e : {TXTDesdeF, TXTHastaF})
            if (e->Value() == 0) {
                Interfaz::MsgBox(QStringLiteral("Fecha inválida"), Interfaz::vbInformation, windowTitle());
                e->setFocus();
                RG::AuxiliarAlfa[0].clear();
                return;
            }
    }
    QString texto;
    if (tipo_ == 3) {
        // Equal ends collapse to one value: 10 and 20 give "10 | 20", while 10 and 10 give "10".
        texto = TXTDesdeN->text().trimmed() != TXTHastaN->text().trimmed()
                    ? TXTDesdeN->text().trimmed() + QStringLiteral(" | ") + TXTHastaN->text().trimmed()
                    : TXTDesdeN->text().trimmed();
    } else if (tipo_ == 1) {
        texto = TXTDesdeF->text() != TXTHastaF->text() ? TXTDesdeF->text() + QStringLiteral(" | ") + TXTHastaF->text()
                                                       : TXTDesdeF->text();
    } else {
        const QString d = TXTDesdeT->text().trimmed(), h = TXTHastaT->text().trimmed();
        // Here the to-text is ignored. From "ABC", mode 1 builds "ABC | LIKE [%]" and mode 2 "ABC
        // | LIKE [%%]"; mode 0 builds a pair or a single value as for numbers.
        if (Modo() == QLatin1String("1")) texto = d + QStringLiteral(" | LIKE [%]");
        else if (Modo() == QLatin1String("2")) texto = d + QStringLiteral(" | LIKE [%%]");
        else texto = d != h ? d + QStringLiteral(" | ") + h : d;
    }
    if (columna_) columna_->FilterText = texto;
    accept();
}
