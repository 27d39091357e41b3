#pragma once
// A small modeless window that tells the person what a long step is doing
// (a note being authorised): shown with the texts of AuxiliarAlfa 0-2 and
// closed when the step ends. Qt shows a dialog, tests log what was shown,
// a headless run writes one line.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace VentanaLeyenda {

class Puerto {
public:
    virtual ~Puerto() = default;
    // modo: the legend to show (3 = authorising a voucher); textos: kind,
    // letter and number of the voucher.
    virtual void Mostrar(int modo, const QStringList& textos) = 0;
    virtual void Cerrar() = 0;
};

// The port in use: the one set, else Qt when the message boxes are Qt's,
// else the console one.
Puerto& Actual();
void Establecer(std::shared_ptr<Puerto> puerto);

// The legend text a mode shows.
QString Leyenda(int modo, const QStringList& textos);

class PuertoConsola : public Puerto {
public:
    void Mostrar(int modo, const QStringList& textos) override;
    void Cerrar() override {}
};

// For tests: every window shown and closed, in order ("+" legend / "-").
class PuertoGuionado : public Puerto {
public:
    QStringList registro;
    int abiertas = 0;
    void Mostrar(int modo, const QStringList& textos) override;
    void Cerrar() override;
};

class PuertoQt : public Puerto {
public:
    ~PuertoQt() override;
    void Mostrar(int modo, const QStringList& textos) override;
    void Cerrar() override;

private:
    class Dialogo;
    Dialogo* dialogo_ = nullptr;
};

} // namespace VentanaLeyenda
