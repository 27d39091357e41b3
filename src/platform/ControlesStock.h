#pragma once
// The input controls the stock rules fill or read on a voucher line: a text
// input (dispatch, lot), a choice list (locations) and the line's size grid.
// Forms hand in their widgets through the Qt adapters; tests and headless
// callers use the plain ones.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>

class QLineEdit;
class QComboBox;

namespace Plataforma {

class EntradaTexto {
public:
    virtual ~EntradaTexto() = default;
    virtual QString Texto() const = 0;
    virtual void PonerTexto(const QString& texto) = 0;
};

class EntradaTextoSimple : public EntradaTexto {
public:
    explicit EntradaTextoSimple(QString texto = QString()) : texto_(std::move(texto)) {}
    QString Texto() const override { return texto_; }
    void PonerTexto(const QString& texto) override { texto_ = texto; }

private:
    QString texto_;
};

class EntradaTextoQt : public EntradaTexto {
public:
    explicit EntradaTextoQt(QLineEdit* control);
    QString Texto() const override;
    void PonerTexto(const QString& texto) override;

private:
    QPointer<QLineEdit> control_;
};

class ListaSeleccion {
public:
    virtual ~ListaSeleccion() = default;
    virtual void Limpiar() = 0;
    virtual void AgregarItem(const QString& texto) = 0;
    virtual int CantidadItems() const = 0;
    // -1 selects nothing.
    virtual void Seleccionar(int indice) = 0;
    virtual void Habilitar(bool habilitado) = 0;
};

class ListaSeleccionSimple : public ListaSeleccion {
public:
    void Limpiar() override { items.clear(); seleccionado = -1; }
    void AgregarItem(const QString& texto) override { items << texto; }
    int CantidadItems() const override { return int(items.size()); }
    void Seleccionar(int indice) override { seleccionado = indice; }
    void Habilitar(bool h) override { habilitado = h; }

    QStringList items;
    int seleccionado = -1;
    bool habilitado = true;
};

class ListaSeleccionQt : public ListaSeleccion {
public:
    explicit ListaSeleccionQt(QComboBox* control);
    void Limpiar() override;
    void AgregarItem(const QString& texto) override;
    int CantidadItems() const override;
    void Seleccionar(int indice) override;
    void Habilitar(bool habilitado) override;

private:
    QPointer<QComboBox> control_;
};

// The size grid of a voucher line: columns 1 to 15 hold the quantity of each
// size in the current row and carry the size names as captions.
class GrillaTalles {
public:
    virtual ~GrillaTalles() = default;
    virtual void PrimeraFila() = 0;
    virtual QString Valor(int columna) const = 0;
    virtual QString Leyenda(int columna) const = 0;
};

class GrillaTallesSimple : public GrillaTalles {
public:
    void PrimeraFila() override {}
    QString Valor(int columna) const override { return Dentro(columna) ? valores[size_t(columna)] : QString(); }
    QString Leyenda(int columna) const override { return Dentro(columna) ? leyendas[size_t(columna)] : QString(); }

    std::array<QString, 16> valores;
    std::array<QString, 16> leyendas;

private:
    static bool Dentro(int c) { return c >= 0 && c < 16; }
};

} // namespace Plataforma
