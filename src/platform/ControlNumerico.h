#pragma once
// A numeric input control as business code sees it: the number of decimals
// it accepts. Forms hand in their spin box through the Qt adapter; tests and
// headless callers use the plain one.
#include <QPointer>

class QDoubleSpinBox;

namespace Plataforma {

class ControlNumerico {
public:
    virtual ~ControlNumerico() = default;
    virtual int Decimales() const = 0;
    virtual void EstableceDecimales(int decimales) = 0;
};

class ControlNumericoSimple : public ControlNumerico {
public:
    int Decimales() const override { return decimales_; }
    void EstableceDecimales(int decimales) override { decimales_ = decimales; }

private:
    int decimales_ = 0;
};

class ControlNumericoQt : public ControlNumerico {
public:
    explicit ControlNumericoQt(QDoubleSpinBox* control);
    int Decimales() const override;
    void EstableceDecimales(int decimales) override;

private:
    QPointer<QDoubleSpinBox> control_;
};

} // namespace Plataforma
