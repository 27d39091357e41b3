/*
 * Searches the shared recordset ClonGrilla and lets the active grid follow the row found.
 * CambioColumna takes the chosen column, reads its field type and prepares the matching value
 * editor. FindFirstJET has BuscaValor turn the controls into criterio_, and FindNextJET reuses
 * that same text from the current row on. Cambio switches the next-match button off once the value
 * or compare mode changes, so a stale criterion is not continued. The constructor loads the value
 * history and the destructor writes it back.
 */
#include "grids/FRMBuscar.h"

#include "data/Controles.h"
#include "data/Conexiones.h"
#include "data/Globales.h"
#include "data/Registry.h"
#include "data/RutinasGeneralesFormularios.h"
#include "data/RutinasGeneralesUsuarios.h"
#include "data/Vb.h"
#include "grids/ComandosGrilla.h"
#include "platform/Interfaz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace RutinasGrilla;
namespace RG = RutinasGenerales;

namespace {
// A user code of " ANA " gives the section "Busqueda\ANA"; a blank code gives plain "Busqueda".
// Loading and saving both build the name here, so they must keep agreeing on it.
QString SeccionBusqueda()
{
    const QString u = RG::UsuarioActual.Codigo.trimmed();
    return u.isEmpty() ? QStringLiteral("Busqueda") : QStringLiteral("Busqueda\\") + u;
}
// The searches move ClonGrilla directly, so the grid's callback has to be run by hand afterwards.
// Both the grid and its callback may be unset.
void Mueve()
{
    if (GrillaActiva && GrillaActiva->AlMoverActual) GrillaActiva->AlMoverActual();
}
} // namespace

FRMBuscar::FRMBuscar(QWidget* padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FRMBuscar"));
    setWindowTitle(QStringLiteral("Buscar"));
    Interfaz::RelojArena(true);
    COMCampo = new QComboBox(this);
    COMBuscar = new QComboBox(this);
    COMBuscar->setEditable(true);
    // Qt would otherwise add the typed text to the list on Enter; BuscaValor adds it itself,
    // trimmed and without duplicates.
    COMBuscar->setInsertPolicy(QComboBox::NoInsert);
    TXTFecha = new EditorFecha(this);
    TXTFecha->setText(QStringLiteral("01/01/1990"));
    TXTFecha->hide();
    COMCompara = new QComboBox(this);
    COMDireccion = new QComboBox(this);
    COMDireccion->addItem(QStringLiteral("Hacia adelante"), QStringLiteral("0"));
    COMDireccion->addItem(QStringLiteral("Hacia atrás"), QStringLiteral("1"));
    CHKDesde = new QCheckBox(QStringLiteral("Buscar desde el primer &renglón"), this);
    CHKDesde->setChecked(true);
    CMDFindFirst = new QPushButton(QStringLiteral("Buscar &Primero"), this);
    CMDFindNext = new QPushButton(QStringLiteral("Buscar &Siguiente"), this);
    CMDFindNext->setEnabled(false);
    CMDCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    auto* f = new QFormLayout(this);
    f->addRow(QStringLiteral("Co&lumna"), COMCampo);
    auto* valor = new QHBoxLayout;
    valor->addWidget(COMBuscar);
    // Both editors share the value row; CambioColumna shows one and hides the other.
    valor->addWidget(TXTFecha);
    f->addRow(QStringLiteral("&Valor"), valor);
    f->addRow(QStringLiteral("Cri&terio"), COMCompara);
    f->addRow(QStringLiteral("&Dirección"), COMDireccion);
    f->addRow(CHKDesde);
    auto* b = new QHBoxLayout;
    b->addWidget(CMDFindFirst);
    b->addWidget(CMDFindNext);
    b->addWidget(CMDCancelar);
    f->addRow(b);

    RG::PosicionaFormulario(this);
    COMCompara->addItem(QStringLiteral("Coincidir en todo el dato"), QStringLiteral("0"));
    COMCompara->addItem(QStringLiteral("Coincidir en las primeras posiciones del dato"), QStringLiteral("1"));
    COMCompara->addItem(QStringLiteral("Coincidir en cualquier posición del dato"), QStringLiteral("2"));
    COMCompara->setCurrentIndex(0);
    // findData gives -1 when the stored mode is missing or unknown, and the exact match at index 0
    // is taken instead.
    const int recordado = COMCompara->findData(Registry::LeerValor(SeccionBusqueda(), QStringLiteral("Compara")));
    COMCompara->setCurrentIndex(recordado >= 0 ? recordado : 0);
    COMDireccion->setCurrentIndex(0);
    Grilla* g = GrillaActiva;
    QString actual;
    if (g) {
        for (int i = 0; i < g->CantidadColumnas(); ++i) {
            const auto& c = g->Columna(i);
            // Hidden columns are not offered. The field name is stored in upper case, and the
            // current column's name is raised the same way below so that findData can match it.
            if (c.Visible) COMCampo->addItem(c.Caption.toUpper(), c.DataField.toUpper());
        }
        if (g->Col >= 0 && g->Col < g->CantidadColumnas()) actual = g->Columna(g->Col).DataField.toUpper();
    }
    // Starts on the grid's current column; if that one is hidden or there is none, the first in
    // the list is used.
    const int pos = COMCampo->findData(actual);
    COMCampo->setCurrentIndex(pos >= 0 ? pos : 0);
    for (int i = 0; i <= 20; ++i) {
        // The keys are two digits wide, "00" to "20", and the destructor must write them in the
        // same form.
        const QString v = Registry::LeerValor(SeccionBusqueda(), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        if (!v.trimmed().isEmpty()) COMBuscar->addItem(v);
    }
    // Called by hand because the signals are connected just below, after the lists are filled;
    // connecting earlier would run the handlers on half-built controls.
    CambioColumna();
    connect(COMCampo, &QComboBox::currentIndexChanged, this, &FRMBuscar::CambioColumna);
    connect(COMBuscar, &QComboBox::editTextChanged, this, &FRMBuscar::Cambio);
    connect(TXTFecha, &QLineEdit::textChanged, this, &FRMBuscar::Cambio);
    connect(COMCompara, &QComboBox::currentIndexChanged, this, &FRMBuscar::Cambio);
    connect(CMDFindFirst, &QPushButton::clicked, this, &FRMBuscar::FindFirstJET);
    connect(CMDFindNext, &QPushButton::clicked, this, &FRMBuscar::FindNextJET);
    connect(CMDCancelar, &QPushButton::clicked, this, &QDialog::reject);
    Interfaz::RelojArena(false);
}

// The child widgets still exist while this body runs, since QWidget deletes them later, so the
// combos can be read here. The history is therefore saved however the dialog was closed.
FRMBuscar::~FRMBuscar()
{
    const QString s = SeccionBusqueda();
    for (int i = 0; i <= 20 && i < COMBuscar->count(); ++i) {
        const QString v = COMBuscar->itemText(i).trimmed();
        if (!v.isEmpty()) Registry::GrabaValor(s, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), v);
    }
    Registry::GrabaValor(s, QStringLiteral("Compara"), COMCompara->currentData().toString());
}

// Gives 1 for forward and -1 for backward, the step handed to Find. It is read at each search, so
// turning round between two searches keeps the criterion and only changes the way it runs.
int FRMBuscar::Direccion() const { return COMDireccion->currentData().toString() == QLatin1String("0") ? 1 : -1; }

void FRMBuscar::Cambio()
{
    CMDFindFirst->setEnabled(true);
    CMDFindNext->setEnabled(false);
}

// Sets campo_ and tipo_, which BuscaValor relies on, and proposes the value of the recordset's
// current row as the one to look for.
void FRMBuscar::CambioColumna()
{
    campo_ = COMCampo->currentData().toString();
    const int k = ClonGrilla.FieldIndex(campo_);
    // The column has no field in the recordset, so there is nothing to search and both buttons
    // stay off.
    if (k < 0) {
        CMDFindFirst->setEnabled(false);
        CMDFindNext->setEnabled(false);
        return;
    }
    const int t = ClonGrilla.Campo(k).Type;
    const QVariant v = ClonGrilla.Field(k);
    if (TipoCampo::EsFecha(t)) {
        tipo_ = 1;
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // A null or unreadable date proposes today.
        TXTFecha->setValue(d.isValid() ? Vb::FechaOle(d) : Vb::Hoy());
        TXTFecha->show();
        COMBuscar->hide();
        // Dates and numbers are compared whole. BuscaValor tests the LIKE modes before the type,
        // so the mode must be forced to the first entry here.
        COMCompara->setCurrentIndex(0);
        COMCompara->setEnabled(false);
    } else {
        COMBuscar->show();
        COMBuscar->setEditText(v.toString().trimmed());
        TXTFecha->hide();
        if (TipoCampo::EsNumero(t)) {
            tipo_ = 3;
            COMCompara->setCurrentIndex(0);
            COMCompara->setEnabled(false);
        } else {
            tipo_ = 2;
            COMCompara->setEnabled(true);
        }
    }
    CMDFindFirst->setEnabled(true);
    CMDFindNext->setEnabled(false);
}

// Builds criterio_ for Find and mostrado_ for the messages, and may move the recordset to its
// starting end. For the text column NOMBRE and "ana", exact mode compares with =, mode 1 uses LIKE
// with "ana" plus the wildcard, and mode 2 puts the wildcard on both sides.
QString FRMBuscar::BuscaValor()
{
    CMDFindNext->setEnabled(false);
    // Backward searches start from the last row, forward ones from the first. Unchecked, the
    // search starts at the current row.
    if (CHKDesde->isChecked()) {
        if (Direccion() < 0) ClonGrilla.MoveLast();
        else ClonGrilla.MoveFirst();
    }
    QString valor;
    // the criterion is read by the recordset's own find, never by an engine:
    // plain literals, whatever the engine's escapes and date forms
    if (tipo_ == 1) {
        valor = CondicionGrilla::LiteralFecha(Vb::DesdeOleHora(TXTFecha->Value()));
        mostrado_ = TXTFecha->text();
        // This mask marks an empty date; the test further down recognises it and searches for
        // NULL.
        if (TXTFecha->Value() == 0) mostrado_ = QStringLiteral("__/__/____");
    } else {
        valor = COMBuscar->currentText().trimmed();
        bool esta = false;
        for (int i = 0; i < COMBuscar->count(); ++i)
            if (COMBuscar->itemText(i).trimmed() == valor) esta = true;
        if (!esta && !valor.isEmpty()) {
            COMBuscar->addItem(valor);
            COMBuscar->setEditText(valor);
        }
        mostrado_ = valor;
        // A blank number means zero: an empty box on SALDO gives "SALDO = 0", and mostrado_ is
        // updated too so it does not fall into the NULL case.
        if (tipo_ == 3 && valor.isEmpty()) valor = QStringLiteral("0");
        if (tipo_ == 3) mostrado_ = valor;
    }
    const QString modo = COMCompara->currentData().toString();
    const QString w = ConstantesInicio::ComodinDatos;
    if (!mostrado_.isEmpty() && mostrado_ != QLatin1String("__/__/____")) {
        if (modo == QLatin1String("1")) criterio_ = campo_ + QStringLiteral(" LIKE ") + CondicionGrilla::Literal(valor + w);
        else if (modo == QLatin1String("2")) criterio_ = campo_ + QStringLiteral(" LIKE ") + CondicionGrilla::Literal(w + valor + w);
        else if (tipo_ == 1 || tipo_ == 3) criterio_ = campo_ + QStringLiteral(" = ") + valor;
        else criterio_ = campo_ + QStringLiteral(" = ") + CondicionGrilla::Literal(valor);
    } else {
        criterio_ = campo_ + QStringLiteral(" = NULL");
    }
    return criterio_;
}

namespace {
void ErrorBusqueda(const QString& e)
{
    Interfaz::MsgBox(e + QStringLiteral("\r\n\r\nError Nº: 3001"), Interfaz::vbInformation, QStringLiteral("Búsqueda"));
}
} // namespace

// Skips no rows, so the starting row itself can match.
void FRMBuscar::FindFirstJET()
{
    // The method is public and can be called without a click, so the button state is checked here
    // too.
    if (!CMDFindFirst->isEnabled()) return;
    CMDCancelar->setEnabled(false);
    CMDFindFirst->setEnabled(false);
    // Pending events run while the buttons are disabled, so a queued second click cannot start
    // another search inside this one.
    Interfaz::DoEvents();
    // Must come before the next-match button is enabled: setting the edit text there can fire
    // Cambio, which turns that button off.
    BuscaValor();
    QString error;
    if (!ClonGrilla.Find(criterio_, 0, Direccion(), &error)) {
        ErrorBusqueda(error);
    } else if (ClonGrilla.Bof() || ClonGrilla.Eof()) {
        Interfaz::MsgBox(QStringLiteral("No existe el valor buscado ") + mostrado_, Interfaz::vbExclamation, QStringLiteral("Búsqueda"));
        // A failed search leaves the recordset past an end; going to the first row gives the grid
        // a real row again.
        ClonGrilla.MoveFirst();
        CMDFindNext->setEnabled(false);
        CMDFindFirst->setFocus();
    } else {
        CMDFindNext->setEnabled(true);
        CMDFindNext->setFocus();
    }
    Mueve();
    CMDCancelar->setEnabled(true);
    CMDFindFirst->setEnabled(true);
}

// Repeats criterio_ as FindFirstJET left it, skipping one row so that the present match is not
// found again.
void FRMBuscar::FindNextJET()
{
    if (!CMDFindNext->isEnabled()) return;
    CMDCancelar->setEnabled(false);
    CMDFindFirst->setEnabled(false);
    CMDFindNext->setEnabled(false);
    Interfaz::DoEvents();
    // Remembers the last match, to come back to it when no further one exists.
    const QVariant marca = ClonGrilla.Bookmark();
    QString error;
    if (!ClonGrilla.Find(criterio_, 1, Direccion(), &error)) {
        ErrorBusqueda(error);
    } else if (ClonGrilla.Bof() || ClonGrilla.Eof()) {
        Interfaz::MsgBox(QStringLiteral("No existen más ocurrencias para ") + mostrado_, Interfaz::vbExclamation,
                         QStringLiteral("Búsqueda"));
        ClonGrilla.SetBookmark(marca);
        // The next-match button stays disabled here, so focus goes to the one that starts a new
        // search.
        CMDFindFirst->setFocus();
    } else {
        CMDFindNext->setEnabled(true);
        CMDFindNext->setFocus();
    }
    Mueve();
    CMDCancelar->setEnabled(true);
    CMDFindFirst->setEnabled(true);
}
