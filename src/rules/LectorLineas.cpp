#include "rules/LectorLineas.h"

#include "platform/Archivos.h"

namespace {

// The first CR or LF of a block: either ends a line where lines are found
// by position.
const char* FinDeLinea(const char* p, qint64 n)
{
    for (const char* fin = p + n; p < fin; ++p)
        if (*p == '\n' || *p == '\r') return p;
    return nullptr;
}

} // namespace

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

bool LectorLineas::LineaDesde(qint64 desde, qint64 hasta, qint64& inicio, qint64& siguiente, QByteArray& cabeza, int guarda)
{
    if (!archivo_.isOpen()) return false;
    char bloque[4096];
    // Where the line after the end at byte `fin` starts: a CR LF is one end.
    auto tras = [this](qint64 fin, char c) {
        char otro = 0;
        return c == '\r' && archivo_.seek(fin + 1) && archivo_.getChar(&otro) && otro == '\n' ? fin + 2 : fin + 1;
    };
    // the start: just after the first line end at desde - 1 or later
    inicio = desde <= 0 ? 0 : -1;
    qint64 p = desde - 1;
    while (inicio < 0) {
        if (p >= hasta || !archivo_.seek(p)) return false;
        const qint64 n = archivo_.read(bloque, sizeof bloque);
        if (n <= 0) return false;
        const char* fin = FinDeLinea(bloque, n);
        if (fin) inicio = tras(p + (fin - bloque), *fin);
        else p += n;
    }
    if (inicio >= hasta || !archivo_.seek(inicio)) return false;
    // the line: its first bytes kept, the rest only run over
    cabeza.clear();
    siguiente = -1;
    p = inicio;
    while (siguiente < 0) {
        const qint64 n = archivo_.read(bloque, sizeof bloque);
        if (n <= 0) {
            siguiente = p;
            break;
        }
        const char* fin = FinDeLinea(bloque, n);
        const qint64 hastaFin = fin ? fin - bloque : n;
        if (cabeza.size() < guarda) cabeza.append(bloque, qsizetype(std::min<qint64>(hastaFin, guarda - cabeza.size())));
        if (fin) siguiente = tras(p + hastaFin, *fin);
        p += n;
    }
    return true;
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
    // the last bytes leave the buffer here: a full disk shows only now
    if (!archivo_.flush() || archivo_.error() != QFileDevice::NoError) error_ = true;
    archivo_.close();
    return !error_;
}
