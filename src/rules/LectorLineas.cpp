#include "rules/LectorLineas.h"

#include "platform/Archivos.h"

LectorLineas::LectorLineas(const QString& ruta, qint64 bloque) : archivo_(Archivos::RutaLocal(ruta)), bloque_(bloque)
{
    archivo_.open(QIODevice::ReadOnly);
}

bool LectorLineas::Llenar()
{
    if (fin_) return false;
    bufer_.remove(0, pos_);
    pos_ = 0;
    const QByteArray mas = archivo_.read(bloque_);
    if (mas.isEmpty()) {
        fin_ = true;
        return false;
    }
    bufer_.append(mas);
    return true;
}

bool LectorLineas::Linea(QByteArray& linea)
{
    for (;;) {
        const qsizetype lf = bufer_.indexOf('\n', pos_);
        if (lf >= 0) {
            qsizetype fin = lf;
            if (fin > pos_ && bufer_[fin - 1] == '\r') --fin;
            linea = bufer_.mid(pos_, fin - pos_);
            pos_ = lf + 1;
            return true;
        }
        if (!Llenar()) {
            if (pos_ >= bufer_.size()) return false;
            qsizetype fin = bufer_.size();
            if (bufer_[fin - 1] == '\r') --fin;
            linea = bufer_.mid(pos_, fin - pos_);
            pos_ = bufer_.size();
            return true;
        }
    }
}

bool LectorLineas::Registro(qint64 numero, int largo, QByteArray& datos)
{
    ++registros_;
    if (numero < 1 || !archivo_.seek((numero - 1) * largo)) return false;
    datos = archivo_.read(largo);
    return !datos.isEmpty();
}

EscritorLineas::EscritorLineas(const QString& ruta) : archivo_(Archivos::RutaLocal(ruta))
{
    archivo_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    bufer_.reserve(1 << 20);
}

EscritorLineas::~EscritorLineas() { Cerrar(); }

void EscritorLineas::Linea(const char* datos, qsizetype largo)
{
    bufer_.append(datos, largo);
    bufer_.append("\r\n", 2);
    if (bufer_.size() >= (1 << 20)) {
        if (archivo_.write(bufer_) != bufer_.size()) error_ = true;
        bufer_.clear();
    }
}

bool EscritorLineas::Cerrar()
{
    if (!archivo_.isOpen()) return !error_;
    if (!bufer_.isEmpty() && archivo_.write(bufer_) != bufer_.size()) error_ = true;
    bufer_.clear();
    archivo_.close();
    return !error_;
}
