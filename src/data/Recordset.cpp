#include "data/Recordset.h"

#include "data/RecordsetDatos.h"

#include "data/Vb.h"

Recordset::Recordset() : d_(std::make_shared<Datos>()) {}

int Recordset::State() const { return d_->abierto ? 1 : 0; }

void Recordset::Close()
{
    d_->consulta.reset();
    d_->abierto = false;
    d_->filas.clear();
    d_->actual.clear();
    d_->nombres.clear();
    d_->pos = -1;
    d_->modoEdicion = 0;
}

bool Recordset::Eof() const
{
    if (!d_->abierto) return true;
    if (d_->adelante) return d_->finAdelante;
    return d_->filas.empty() || d_->pos >= int(d_->filas.size());
}

bool Recordset::Bof() const
{
    if (!d_->abierto) return true;
    if (d_->adelante) return d_->vacioAdelante;
    return d_->filas.empty() || d_->pos < 0;
}

bool Recordset::MoveFirst()
{
    if (!d_->abierto) return false;
    CancelUpdate();
    if (d_->adelante) {
        d_->Reejecutar();
        return !d_->finAdelante;
    }
    d_->pos = d_->filas.empty() ? -1 : 0;
    return !d_->filas.empty();
}

bool Recordset::MoveNext()
{
    if (!d_->abierto) return false;
    CancelUpdate();
    if (d_->adelante) {
        if (d_->finAdelante) return false;
        d_->Siguiente();
        return !d_->finAdelante;
    }
    if (d_->pos >= int(d_->filas.size())) return false;
    ++d_->pos;
    return d_->pos < int(d_->filas.size());
}

bool Recordset::MovePrevious()
{
    if (!d_->abierto || d_->adelante) return false;
    CancelUpdate();
    if (d_->pos < 0) return false;
    --d_->pos;
    return d_->pos >= 0;
}

bool Recordset::MoveLast()
{
    if (!d_->abierto || d_->adelante) return false;
    CancelUpdate();
    d_->pos = int(d_->filas.size()) - 1;
    return !d_->filas.empty();
}

int Recordset::AbsolutePosition() const
{
    if (!d_->abierto) return -1;
    if (d_->adelante) return d_->finAdelante ? -1 : d_->posAdelante;
    return (d_->pos >= 0 && d_->pos < int(d_->filas.size())) ? d_->pos : -1;
}

int Recordset::RecordCount() const
{
    if (!d_->abierto) return -1;
    if (d_->adelante) return -1;
    return int(d_->filas.size());
}

int Recordset::CursorType() const { return d_->cursor; }
QString Recordset::Source() const { return d_->Fuente(); }
int Recordset::FieldCount() const { return int(d_->nombres.size()); }

QString Recordset::FieldName(int indice) const
{
    return (indice >= 0 && indice < d_->nombres.size()) ? d_->nombres.at(indice) : QString();
}

int Recordset::FieldIndex(const QString& nombre) const
{
    const QString t = nombre.trimmed();
    for (int i = 0; i < d_->nombres.size(); ++i)
        if (d_->nombres.at(i).compare(t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList Recordset::FieldNames() const { return d_->nombres; }

QVariant Recordset::Field(int indice) const
{
    if (indice < 0 || indice >= d_->nombres.size()) return {};
    if (d_->modoEdicion != 0) return d_->valores[indice];
    const auto* f = d_->FilaActual();
    return f ? (*f)[indice] : QVariant();
}

QVariant Recordset::Field(const QString& nombre) const { return Field(FieldIndex(nombre)); }

QString Recordset::Texto(const QString& nombre) const
{
    const QVariant v = Field(nombre);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

double Recordset::Numero(const QString& nombre) const
{
    const QVariant v = Field(nombre);
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return Vb::Val(v.toString());
    if (v.typeId() == QMetaType::QDateTime) return Vb::FechaOle(v.toDateTime());
    if (v.typeId() == QMetaType::QDate) return Vb::FechaOle(v.toDate());
    return v.toDouble();
}

QVariant Recordset::OriginalValue(const QString& nombre) const
{
    const int i = FieldIndex(nombre);
    if (i < 0) return {};
    if (d_->modoEdicion != 0) return d_->originales[i];
    const auto* f = d_->FilaActual();
    return f ? (*f)[i] : QVariant();
}

int Recordset::EditMode() const { return d_->modoEdicion; }

bool Recordset::AddNew()
{
    if (!d_->abierto) return false;
    CancelUpdate();
    d_->modoEdicion = 2;
    d_->originales.assign(d_->nombres.size(), QVariant());
    d_->valores.assign(d_->nombres.size(), QVariant());
    d_->cambiados.assign(d_->nombres.size(), false);
    return true;
}

bool Recordset::SetField(int indice, const QVariant& valor)
{
    if (!d_->abierto || indice < 0 || indice >= d_->nombres.size()) return false;
    if (d_->modoEdicion == 0) {
        const auto* f = d_->FilaActual();
        if (!f) return false;   // no current row
        d_->modoEdicion = 1;
        d_->originales = *f;
        d_->valores = *f;
        d_->cambiados.assign(d_->nombres.size(), false);
    }
    d_->valores[indice] = valor;
    d_->cambiados[indice] = true;
    return true;
}

bool Recordset::SetField(const QString& nombre, const QVariant& valor) { return SetField(FieldIndex(nombre), valor); }

void Recordset::CancelUpdate()
{
    d_->modoEdicion = 0;
    d_->originales.clear();
    d_->valores.clear();
    d_->cambiados.clear();
}
