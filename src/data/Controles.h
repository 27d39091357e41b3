#pragma once
// Input controls shared by the forms: the date edit (day/month/four-digit
// year, "_" for a missing digit) and the number edit (decimal or currency).
// The common form routines recognise them by class.
#include <QDoubleSpinBox>
#include <QLineEdit>

class EditorFecha : public QLineEdit {
    Q_OBJECT
public:
    explicit EditorFecha(QWidget* padre = nullptr);
    // OLE date; 0 while the date is incomplete or invalid.
    double Value() const;
    void setValue(double fecha);
    // The eight raw digits, "_" for a missing one ("________" = empty).
    QString RawData() const;
    void setRawData(const QString& crudo);
    double MinValue;
    double MaxValue;

protected:
    // The right button opens the calendar, as every form of the system does.
    void mousePressEvent(QMouseEvent* e) override;
};

class EditorNumero : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit EditorNumero(QWidget* padre = nullptr, bool moneda = false);
    bool EsMoneda() const { return moneda_; }
    double Value() const { return value(); }
    void setValue(double v) { QDoubleSpinBox::setValue(v); }
    double MinValue() const { return minimum(); }
    double MaxValue() const { return maximum(); }
    QLineEdit* Editor() const { return lineEdit(); }
private:
    bool moneda_;
};
