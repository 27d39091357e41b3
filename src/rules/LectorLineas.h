#pragma once
// Streamed reading of large text files as bytes: lines without their CR LF
// (or LF), and fixed records by number, through one large buffer, so that a
// roll of millions of lines is read in a single pass with flat memory.
#include <QByteArray>
#include <QFile>
#include <QString>

class LectorLineas {
public:
    explicit LectorLineas(const QString& ruta, qint64 bloque = 1 << 20);
    bool Abierto() const { return archivo_.isOpen(); }
    qint64 Largo() const { return archivo_.size(); }
    // The next line without its end; false at the end of the file.
    bool Linea(QByteArray& linea);
    // Record n (from 1) of `largo` bytes; false when it is past the end.
    bool Registro(qint64 numero, int largo, QByteArray& datos);
    // Records read by Registro since the file was opened.
    int RegistrosLeidos() const { return registros_; }

private:
    bool Llenar();
    QFile archivo_;
    QByteArray bufer_;
    qsizetype pos_ = 0;
    qint64 bloque_;
    bool fin_ = false;
    int registros_ = 0;
};

// Buffered writing of byte lines ended by CR LF.
class EscritorLineas {
public:
    explicit EscritorLineas(const QString& ruta);
    ~EscritorLineas();
    bool Abierto() const { return archivo_.isOpen(); }
    void Linea(const char* datos, qsizetype largo);
    void Linea(const QByteArray& linea) { Linea(linea.constData(), linea.size()); }
    bool Cerrar();

private:
    QFile archivo_;
    QByteArray bufer_;
    bool error_ = false;
};
