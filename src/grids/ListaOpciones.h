#pragma once
// An option list: a frame of radio buttons, each with a value; items are
// given as "value;caption" or "caption;value" as the forms list them.
#include <QGroupBox>
#include <QRadioButton>
#include <QString>
#include <vector>

class QRadioButton;

class ListaOpciones : public QGroupBox {
    Q_OBJECT
public:
    ListaOpciones(const QString& titulo, QWidget* padre = nullptr);
    void Agrega(const QString& valor, const QString& texto);
    QString Valor() const;
    void SetValor(const QString& valor);
    QRadioButton* Opcion(const QString& valor) const;

Q_SIGNALS:
    void Cambio();

private:
    std::vector<std::pair<QString, QRadioButton*>> opciones_;
};
