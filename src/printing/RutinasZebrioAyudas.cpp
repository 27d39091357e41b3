// Small aids around a print job.
#include "printing/RutinasZebrioImpresion.h"

#include "data/FRMMailMAPI.h"
#include "data/Vb.h"
#include "platform/Interfaz.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>

namespace RutinasZebrio {

// Small helpers around a print job: operator dialogs, mailing the printed lines, captions for text
// markers, filling a slash placeholder, and copying list and combo widgets. They do not call one
// another and keep no state, so each can be used alone. The dialogs and the mail step run DoEvents
// afterwards so that the screen repaints before the job goes on. The confirmation returns the raw
// MsgBox answer for the caller to compare.
int ConfirmaImpresion(const QString& titulo)
{
    const int r = Interfaz::MsgBox(QStringLiteral("Impresión Correcta ?"), Interfaz::vbQuestion | Interfaz::vbYesNo, titulo);
    Interfaz::DoEvents();
    return r;
}

// Shows the prompt only when preguntar is exactly "N" and the job has a code. With form "Remito",
// detail "X" and printer "LP1" it reads "Coloque el formulario de Remito X en la impresora LP1.";
// blank parts drop out together with their joining words.
void MensajeColocarFormulario(const QString& preguntar, const QString& formulario, const QString& detalle,
                              const QString& titulo, const TrabajoImpresion& trabajo)
{
    if (preguntar != QStringLiteral("N") || Vb::Trim(trabajo.Codigo).isEmpty()) return;
    QString m = QStringLiteral("Coloque el formulario");
    if (!Vb::Trim(formulario).isEmpty()) m += QStringLiteral(" de ") + Vb::Trim(formulario);
    if (!Vb::Trim(detalle).isEmpty()) m += QLatin1Char(' ') + Vb::Trim(detalle);
    if (!Vb::Trim(trabajo.Nombre).isEmpty()) m += QStringLiteral(" en la impresora ") + trabajo.Nombre;
    else if (!Vb::Trim(Vb::Fijo(trabajo.Descripcion, 50)).isEmpty())
        m += QStringLiteral(" en la impresora ") + Vb::Trim(trabajo.Descripcion);
    m += QLatin1Char('.');
    Interfaz::MsgBox(m, Interfaz::vbInformation, titulo);
    Interfaz::DoEvents();
}

void EnviaTextoPorMail(const QString& destinatarios, const QString& asunto, const std::vector<QString>& lineas,
                       const QString& adjunto)
{
    if (Vb::Trim(destinatarios).isEmpty()) return;
    // Looks backwards for the last line with text, so trailing blank lines are not mailed.
    int ultima = -1;
    for (int i = static_cast<int>(lineas.size()) - 1; i >= 0; --i)
        if (!Vb::Trim(lineas[static_cast<size_t>(i)]).isEmpty()) {
            ultima = i;
            break;
        }
    // Index 0 does not count on its own: some line from index 1 on must have text for a mail to go
    // out.
    if (ultima <= 0) return;
    Interfaz::RelojArena(true);
    QString cuerpo;
    // Blank lines inside the text are kept, so the mail has the same line order as the print.
    for (int i = 0; i <= ultima; ++i) cuerpo += Vb::RTrim(lineas[static_cast<size_t>(i)]) + QStringLiteral("\r\n");
    QString resultado;
    const qint32 r = FRMMailMAPI::Send(destinatarios, asunto, cuerpo, 0, resultado, adjunto);
    Interfaz::RelojArena(false);
    Interfaz::DoEvents();
    if (r != 0) {
        Interfaz::MsgBox(resultado, Interfaz::vbCritical, QStringLiteral("Envío del Comprobante por correo"));
        Interfaz::DoEvents();
    }
}

QString DescripcionMarcador(const QString& marcador)
{
    if (marcador == QStringLiteral("#DC#")) return QStringLiteral("Descripción del comprobante");
    if (marcador == QStringLiteral("#NC#")) return QStringLiteral("Número de comprobante");
    if (marcador == QStringLiteral("#EC#")) return QStringLiteral("Fecha de emisión del comprobante");
    if (marcador == QStringLiteral("#CN#")) return QStringLiteral("Número de Cliente");
    if (marcador == QStringLiteral("#RS#")) return QStringLiteral("Razón Social");
    if (marcador == QStringLiteral("#PF#")) return QStringLiteral("Carpeta del archivo PDF");
    if (marcador == QStringLiteral("#FN#")) return QStringLiteral("Archivo PDF");
    return {};
}

// Overwrites the first run of slashes at least as long as the value. "Nro //////" with "000123"
// gives "Nro 000123"; the length is unchanged, so later columns stay put. Without such a run the
// line is left as it is.
void ReemplazaBarras(QString& linea, const QString& valor)
{
    if (valor.isEmpty()) return;
    const int i = linea.indexOf(QString(valor.size(), QLatin1Char('/')));
    if (i >= 0) linea.replace(i, valor.size(), valor);
}

void CopiaListBox(const QListWidget* origen, QListWidget* destino)
{
    if (!origen || !destino) return;
    destino->clear();
    for (int i = 0; i < origen->count(); ++i) {
        auto* item = new QListWidgetItem(*origen->item(i));
        destino->addItem(item);
        // Selection belongs to the view, so it can only be set once the item is in the list.
        item->setSelected(origen->item(i)->isSelected());
    }
    // NoUpdate moves the current row without disturbing the selection just copied.
    if (destino->selectionModel())
        destino->selectionModel()->setCurrentIndex(destino->model()->index(origen->currentRow(), 0),
                                                   QItemSelectionModel::NoUpdate);
}

void CopiaCombo(const QComboBox* origen, QComboBox* destino)
{
    if (!origen || !destino) return;
    destino->clear();
    destino->setToolTip(origen->toolTip());
    destino->setWhatsThis(origen->whatsThis());
    destino->setInsertPolicy(origen->insertPolicy());
    destino->setMaxVisibleItems(origen->maxVisibleItems());
    // The limit must be set before the items are added, because a combo ignores entries beyond its
    // maximum.
    destino->setMaxCount(origen->maxCount());
    destino->setEditable(origen->isEditable());
    for (int i = 0; i < origen->count(); ++i) destino->addItem(origen->itemText(i), origen->itemData(i));
    // Comes last because adding items to an empty combo can change its current index.
    destino->setCurrentIndex(origen->currentIndex());
}

} // namespace RutinasZebrio
