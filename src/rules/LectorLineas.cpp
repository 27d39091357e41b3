#include "rules/LectorLineas.h"

#include "platform/Archivos.h"

LectorLineas::LectorLineas(const QString& ruta, qint64 bloque)
{
    const Archivos::Lectura l = Archivos::AbrirLectura(archivo_, ruta, Maximo);
    if (l != Archivos::Lectura::Leido) motivo_ = Archivos::MotivoLectura(l, ruta, Maximo);
    datos_.resize(static_cast<qsizetype>(bloque));
}

bool LectorLineas::Vista(QByteArrayView& linea)
{
    for (;;) {
        const char* inicio = datos_.constData() + pos_;
        const qsizetype resto = fin_ - pos_;
        const auto* lf = static_cast<const char*>(resto > 0 ? std::memchr(inicio, '\n', static_cast<size_t>(resto)) : nullptr);
        if (lf) {
            const qsizetype n = lf - inicio;
            qsizetype m = n;
            if (m > 0 && inicio[m - 1] == '\r') --m;
            linea = QByteArrayView(inicio, m);
            pos_ += n + 1;
            return true;
        }
        if (eof_) {
            if (resto <= 0) return false;
            qsizetype m = resto;
            if (inicio[m - 1] == '\r') --m;
            linea = QByteArrayView(inicio, m);
            pos_ = fin_;
            return true;
        }
        // keep the partial line at the front and read on; a line longer
        // than the buffer doubles it
        std::memmove(datos_.data(), inicio, static_cast<size_t>(resto));
        fin_ = resto;
        pos_ = 0;
        if (fin_ == datos_.size()) datos_.resize(datos_.size() * 2);
        const qint64 n = archivo_.isOpen() ? archivo_.read(datos_.data() + fin_, datos_.size() - fin_) : -1;
        if (n <= 0) eof_ = true;
        else fin_ += n;
    }
}

bool LectorLineas::Linea(QByteArray& linea)
{
    QByteArrayView v;
    if (!Vista(v)) return false;
    linea = v.toByteArray();
    return true;
}

bool LectorLineas::Registro(qint64 numero, int largo, QByteArray& datos)
{
    if (numero < 1 || !archivo_.seek((numero - 1) * largo)) return false;
    datos = archivo_.read(largo);
    return !datos.isEmpty();
}

EscritorLineas::EscritorLineas(const QString& ruta)
{
    Archivos::AbrirEscrituraPropia(archivo_, ruta, &motivo_);
    datos_.resize(1 << 20);
}

EscritorLineas::~EscritorLineas() { Cerrar(); }

void EscritorLineas::Vaciar(qsizetype necesario)
{
    if (usado_ > 0 && archivo_.write(datos_.constData(), usado_) != usado_) error_ = true;
    usado_ = 0;
    if (necesario > datos_.size()) datos_.resize(necesario);
}

bool EscritorLineas::Cerrar()
{
    if (!archivo_.isOpen()) return !error_;
    Vaciar(0);
    archivo_.close();
    return !error_;
}
