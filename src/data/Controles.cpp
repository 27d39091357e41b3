/*
 * Keeps a date as masked day/month/year text and converts it to and from eight raw characters or
 * an OLE date, and sets up the number edit. Zero stands for "no date" in both directions.
 */
#include "data/Controles.h"

#include "data/RutinasGeneralesFormularios.h"
#include "data/Vb.h"

#include <QMouseEvent>

EditorFecha::EditorFecha(QWidget* padre)
    : QLineEdit(padre), MinValue(Vb::FechaOle(QDate(1900, 1, 1))), MaxValue(Vb::FechaOle(QDate(9999, 12, 31)))
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QString EditorFecha::RawData() const
{
    // displayText keeps the "_" of missing digits, which text() would drop; "1_/03/2024" gives
    // "1_032024".
    QString t = displayText();
    t.remove(QLatin1Char('/'));
    return t;
}

void EditorFecha::setRawData(const QString& crudo)
{
    const QString c = crudo.leftJustified(8, QLatin1Char('_'), true);
    QString t = c.left(2) + QLatin1Char('/') + c.mid(2, 2) + QLatin1Char('/') + c.mid(4, 4);
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    setText(t);
}

double EditorFecha::Value() const
{
    const QString t = displayText();
    if (t.contains(QLatin1Char('_'))) return 0;
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    // A full mask may still be no date: 31/02/2024 gives 0.
    return d.isValid() ? Vb::FechaOle(d) : 0;
}

void EditorFecha::setValue(double fecha)
{
    if (fecha <= 0) {
        setRawData(QStringLiteral("________"));
        return;
    }
    setText(Vb::DesdeOle(fecha).toString(QStringLiteral("dd/MM/yyyy")));
}

void EditorFecha::mousePressEvent(QMouseEvent* e)
{
    // The right press stops here, so the base class never sees it; a disabled edit opens no
    // calendar.
    if (e->button() == Qt::RightButton && isEnabled()) {
        RutinasGenerales::MuestraCalendario(window(), this);
        return;
    }
    QLineEdit::mousePressEvent(e);
}

EditorNumero::EditorNumero(QWidget* padre, bool moneda) : QDoubleSpinBox(padre), moneda_(moneda)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setRange(-999999999999.0, 999999999999.0);
    setDecimals(2);
    setGroupSeparatorShown(true);
}
