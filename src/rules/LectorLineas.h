#pragma once
// Streamed reading of large text files as bytes: lines without their CR LF
// (or LF), and fixed records by number, through one large buffer, so that a
// roll of millions of lines is read in a single pass with flat memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <cstring>

class LectorLineas {
public:
    // Largest file read: a roll of several million lines fits well within it.
    static constexpr qint64 Maximo = 4LL * 1024 * 1024 * 1024;
    // Only a regular file is opened (never a device or a FIFO).
    explicit LectorLineas(const QString& ruta, qint64 bloque = 1 << 20);
    bool Abierto() const { return archivo_.isOpen(); }
    // Why the file was not opened; empty when it was.
    const QString& Motivo() const { return motivo_; }
    qint64 Largo() const { return archivo_.size(); }
    // The next line without its end, as a view valid until the next call;
    // false at the end of the file.
    bool Vista(QByteArrayView& linea);
    bool Linea(QByteArray& linea);
    // Record n (from 1) of `largo` bytes; false when it is past the end.
    bool Registro(qint64 numero, int largo, QByteArray& datos);
    // The first line that starts at byte `desde` or later but before
    // `hasta`: where it starts, where the line after it starts, and its
    // first `guarda` bytes without the line end (a CR LF, a LF or a lone
    // CR). False when no line starts there. Reads only around the line, for
    // searches by halving.
    bool LineaDesde(qint64 desde, qint64 hasta, qint64& inicio, qint64& siguiente, QByteArray& cabeza, int guarda);
    // Up to `largo` bytes from the current position of the file; 0 at the end.
    qint64 Leer(char* destino, qint64 largo) { return archivo_.read(destino, largo); }

private:
    QFile archivo_;
    QString motivo_;
    QByteArray datos_;
    qsizetype pos_ = 0;
    qsizetype fin_ = 0;
    bool eof_ = false;
};

// Buffered writing of byte lines ended by CR LF. A symbolic link in the
// file's place is refused, never written through.
class EscritorLineas {
public:
    explicit EscritorLineas(const QString& ruta);
    ~EscritorLineas();
    bool Abierto() const { return archivo_.isOpen(); }
    const QString& Motivo() const { return motivo_; }
    void Linea(const char* datos, qsizetype largo)
    {
        if (usado_ + largo + 2 > datos_.size()) Vaciar(largo + 2);
        char* p = datos_.data() + usado_;
        std::memcpy(p, datos, static_cast<size_t>(largo));
        p[largo] = '\r';
        p[largo + 1] = '\n';
        usado_ += largo + 2;
    }
    void Linea(QByteArrayView linea) { Linea(linea.data(), linea.size()); }
    bool Cerrar();

private:
    void Vaciar(qsizetype necesario);
    QFile archivo_;
    QString motivo_;
    QByteArray datos_;
    qsizetype usado_ = 0;
    bool error_ = false;
};
