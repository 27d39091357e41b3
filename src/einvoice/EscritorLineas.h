#pragma once
// Requests the tax-authority services receive are compared byte for byte, so
// every document is written line by line through one writer: each line is
// its indentation in blanks and its text, lines joined by CR LF, none after
// the last.
#include <QString>
#include <QStringList>

namespace AFIPWS {

// The value with "." as decimal separator, no thousands separator, at most
// 15 significant digits, no trailing zeros, no point for whole values, no
// digit before the point below 1 (.5, -.25), zero as "0".
QString TextoNumero(double valor);
// TextoNumero of the value rounded half away from zero to 2 decimals.
QString TextoImporte(double valor);

class EscritorLineas {
public:
    EscritorLineas() = default;
    // Room for reserva characters from the start: a long document is then
    // written into one buffer, without the copies of growing.
    explicit EscritorLineas(qsizetype reserva) { texto_.reserve(reserva); }
    // A line as it stands, after sangria blanks.
    EscritorLineas& Linea(int sangria, const QString& texto);
    // "<nombre>valor</nombre>" on one line; the value as given (callers escape).
    EscritorLineas& Hoja(int sangria, const QString& nombre, const QString& valor);
    EscritorLineas& Abre(int sangria, const QString& nombre);
    EscritorLineas& Cierra(int sangria, const QString& nombre);
    // Text added at the end of the last line.
    EscritorLineas& Agregar(const QString& texto);
    // The next line goes on the last one: no line end, no blanks before it
    // (a document that starts inside another one's element).
    EscritorLineas& Unir();
    // While on, what the lines say (tags and values, not their blanks or
    // line ends) is written with the five XML entities: a document that
    // travels as the text of another one's element, escaped as it is written.
    void Escapar(bool escapar) { escapar_ = escapar; }
    // The lines joined by CR LF, without a line end after the last.
    QString Texto() const;
    int Cantidad() const { return cantidad_; }

private:
    // one growing buffer: a request of 1,500 items has some 20,000 lines
    QChar* Empezar(int sangria, qsizetype resto);
    // Characters a text takes as written (escaped or not).
    qsizetype Largo(QStringView v) const;
    qsizetype Largo(char c) const;
    QChar* Poner(QChar* p, QStringView v) const;
    QChar* Poner(QChar* p, char c) const;
    QString texto_;
    int cantidad_ = 0;
    bool unir_ = false;
    bool escapar_ = false;
};

} // namespace AFIPWS
