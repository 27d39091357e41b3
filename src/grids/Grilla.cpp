/*
 * Holds the grid's state apart from any widget and turns raw values into the text a cell shows.
 * Rows come from Arreglo when DataMode is not 0 and from DataSource otherwise, and the row,
 * bookmark and value methods branch on that. TextoCelda fetches through ValorCelda and passes the
 * value to the column's Texto, which uses a value item or FormateaValorGrilla. Adding or removing
 * columns and binding data call the Avisa methods, which run the view's callbacks if set. A
 * column's index in columnas_ is its identity here, while Order is its place on screen; the two
 * are independent.
 */
#include "grids/Grilla.h"

#include "data/Globales.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

QString ColumnaDatos::Texto(const QVariant& valor) const
{
    if (translate_) {
        const QString t = valor.toString();
        // Compared as text, so a number 1 matches an item holding "1". With duplicate items the
        // first one wins; with no match the value falls through to the number format.
        for (const auto& it : items_)
            if (it.Value.toString() == t) return it.DisplayValue;
    }
    return FormateaValorGrilla(valor, NumberFormat);
}

int ValoresGrilla::CantidadColumnas() const { return g_.CantidadColumnas(); }
ColumnaGrilla* ValoresGrilla::Columna(const QString& nombre) { return g_.ColumnaPorCampo(nombre); }
ColumnaGrilla* ValoresGrilla::Columna(int posicion)
{
    // Returns null outside the range, whereas Grilla::Columna throws because it uses at().
    return posicion >= 0 && posicion < g_.CantidadColumnas() ? &g_.Columna(posicion) : nullptr;
}

void ValoresGrilla::SetPie(int columna, const QString& texto, int alineacion)
{
    // Positions out of range are ignored, and the two readers below answer them with an empty text
    // and the general alignment.
    if (columna < 0 || columna >= g_.CantidadColumnas()) return;
    g_.Columna(columna).FooterText = texto;
    g_.Columna(columna).FooterAlignment = alineacion;
    g_.AvisaColumnas();
}

QString ValoresGrilla::Pie(int columna) const
{
    return columna >= 0 && columna < g_.CantidadColumnas() ? g_.Columna(columna).FooterText : QString();
}

int ValoresGrilla::AlineacionPie(int columna) const
{
    return columna >= 0 && columna < g_.CantidadColumnas() ? g_.Columna(columna).FooterAlignment
                                                           : int(AlineacionGeneral);
}

void ValoresGrilla::Refrescar() { g_.AvisaDatos(); }

Grilla::Grilla() = default;
Grilla::~Grilla() = default;

ColumnaDatos* Grilla::ColumnaPorCampo(const QString& campo)
{
    const QString c = campo.trimmed();
    for (auto& col : columnas_)
        if (col->DataField.trimmed().compare(c, Qt::CaseInsensitive) == 0) return col.get();
    return nullptr;
}

ColumnaDatos& Grilla::AgregaColumna(const QString& caption, const QString& campo)
{
    auto c = std::make_unique<ColumnaDatos>();
    c->Caption = caption;
    c->DataField = campo;
    // The new column goes last when the display positions are already 0 to n-1.
    c->Order = int(columnas_.size());
    columnas_.push_back(std::move(c));
    AvisaColumnas();
    // Columns are held by pointer, so this reference stays valid when more are added, until the
    // column itself is removed.
    return *columnas_.back();
}

void Grilla::QuitaColumna(int i)
{
    if (i < 0 || i >= CantidadColumnas()) return;
    columnas_.erase(columnas_.begin() + i);
    // Closes the gap left in the display positions: 0, 1, 2 without the middle column becomes 0,
    // 1.
    NormalizaOrden();
    AvisaColumnas();
}

void Grilla::QuitaColumnas()
{
    columnas_.clear();
    AvisaColumnas();
}

int Grilla::ColumnaEnPosicion(int posicion) const
{
    // Hidden columns keep their display position, so a position taken by a hidden column yields
    // -1.
    for (int i = 0; i < CantidadColumnas(); ++i)
        if (columnas_[i]->Order == posicion && columnas_[i]->Visible) return i;
    return -1;
}

void Grilla::NormalizaOrden()
{
    std::vector<int> idx(columnas_.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = int(i);
    // Sorts indexes, not columns, so callers' column indexes keep their meaning. Orders 5, 2, 2
    // sort to indexes 1, 2, 0 and become 2, 0, 1; the stable sort keeps the two equal ones in
    // index order.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return columnas_[a]->Order < columnas_[b]->Order; });
    for (size_t p = 0; p < idx.size(); ++p) columnas_[idx[p]]->Order = int(p);
}

void Grilla::SetOrden(int i, int posicion)
{
    if (i < 0 || i >= CantidadColumnas()) return;
    // Needed first: the next loop uses Order as a subscript, which requires 0 to n-1 without gaps
    // or repeats.
    NormalizaOrden();
    std::vector<int> orden(columnas_.size());
    for (int k = 0; k < CantidadColumnas(); ++k) orden[columnas_[k]->Order] = k;
    orden.erase(std::find(orden.begin(), orden.end(), i));
    // Clamped after the removal, so the largest position means the end. Moving column 0 of four to
    // position 2 turns 0,1,2,3 into 1,2,3 and then 1,2,0,3. No notice is sent, so a caller that
    // wants the view told calls AvisaColumnas.
    posicion = std::clamp(posicion, 0, int(orden.size()));
    orden.insert(orden.begin() + posicion, i);
    for (size_t p = 0; p < orden.size(); ++p) columnas_[orden[p]]->Order = int(p);
}

void Grilla::ColumnasDesdeOrigen()
{
    columnas_.clear();
    for (int i = 0; i < DataSource.FieldCount(); ++i) {
        auto c = std::make_unique<ColumnaDatos>();
        c->Caption = DataSource.Campo(i).Name;
        c->DataField = DataSource.Campo(i).Name;
        c->Order = i;
        columnas_.push_back(std::move(c));
    }
    AvisaColumnas();
}

void Grilla::Enlaza(const RecordsetGrilla& rs)
{
    DataSource = rs;
    AvisaDatos();
}

void Grilla::Desenlaza()
{
    DataSource = RecordsetGrilla();
    AvisaDatos();
}

int Grilla::FilasMostradas() const
{
    // An upper bound of -1, an array without rows, gives 0.
    if (DataMode != 0) return std::max(0, Arreglo.UBoundFilas() + 1);
    return DataSource.FilasLeidas();
}

QVariant Grilla::ValorCelda(int fila, int columna) const
{
    if (columna < 0 || columna >= CantidadColumnas()) return {};
    // An array is addressed by column index; the data source is addressed by field name, so a
    // column whose DataField is not in it yields an invalid value, shown as empty text.
    if (DataMode != 0) return Arreglo(fila, columna);
    const int k = DataSource.FieldIndex(columnas_[columna]->DataField);
    return k < 0 ? QVariant() : DataSource.Valor(fila, k);
}

QString Grilla::TextoCelda(int fila, int columna) const
{
    if (columna < 0 || columna >= CantidadColumnas()) return {};
    return columnas_[columna]->Texto(ValorCelda(fila, columna));
}

QVariant Grilla::MarcaDeFila(int fila) const
{
    if (DataMode != 0) {
        if (fila < 0 || fila > Arreglo.UBoundFilas()) return {};
        // A bookmark over an array is the row number as text with a leading blank, row 12 being "
        // 12". FilaDeMarca trims before parsing, so both forms are accepted there.
        return QString(QLatin1Char(' ') + QString::number(fila));
    }
    return DataSource.MarcaDeFila(fila);
}

int Grilla::FilaDeMarca(const QVariant& marca) const
{
    if (DataMode != 0) {
        bool ok = false;
        const int f = marca.toString().trimmed().toInt(&ok);
        // Text that is not a number, or a row beyond the array, gives -1, which SetBookmark takes
        // as a request to stay put.
        return ok && f >= 0 && f <= Arreglo.UBoundFilas() ? f : -1;
    }
    return DataSource.FilaDeMarca(marca);
}

QString Grilla::TextoCeldaMarca(const QVariant& marca, int columna) const
{
    return TextoCelda(FilaDeMarca(marca), columna);
}

int Grilla::FilaActual() const
{
    if (DataMode != 0) return filaArreglo_;
    return DataSource.FilaActual();
}

void Grilla::SetFilaActual(int fila)
{
    // Rows are 0-based here and the recordset's absolute position is 1-based. In bound mode a
    // negative row moves nothing, while array mode stores it as given, -1 meaning no current row.
    // The callback runs in both cases.
    if (DataMode != 0) filaArreglo_ = fila;
    else if (fila >= 0) DataSource.SetAbsolutePosition(fila + 1);
    if (AlMoverActual) AlMoverActual();
}

QVariant Grilla::Bookmark() const { return MarcaDeFila(FilaActual()); }

void Grilla::SetBookmark(const QVariant& marca)
{
    const int f = FilaDeMarca(marca);
    if (f >= 0) SetFilaActual(f);
}

void Grilla::AvisaColumnas()
{
    if (AlCambiarColumnas) AlCambiarColumnas();
}

void Grilla::AvisaDatos()
{
    if (AlCambiarDatos) AlCambiarDatos();
}

// ---------------------------------------------------------------- formats

namespace {

// Puts the separator wherever a multiple of three digits remains: "1234567" has 6 left at index 1
// and 3 left at index 4, giving "1,234,567". The digits must come without a sign.
QString Agrupa(const QString& enteros, const QString& sep)
{
    QString r;
    const int n = enteros.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += sep;
        r += enteros[i];
    }
    return r;
}

// Reads the decimals, the grouping and the least number of whole digits from the mask, then builds
// the number from its absolute value and adds the sign last. With point and comma as separators,
// 1234.5 under "#,##0.00" gives "1,234.50".
QString NumeroConMascara(double v, const QString& mascara)
{
    // the positive section only: "#,##0.00;[Red]-#,##0.00" uses its first part
    QString m = mascara.section(QLatin1Char(';'), 0, 0);
    const int punto = m.indexOf(QLatin1Char('.'));
    int decimales = 0;
    if (punto >= 0)
        for (int i = punto + 1; i < m.size() && (m[i] == QLatin1Char('0') || m[i] == QLatin1Char('#')); ++i) ++decimales;
    const bool grupos = m.left(punto < 0 ? m.size() : punto).contains(QLatin1Char(','));
    int minEnteros = 0;
    for (int i = 0; i < (punto < 0 ? m.size() : punto); ++i)
        if (m[i] == QLatin1Char('0')) ++minEnteros;
    const bool negativo = v < 0;
    QString t = QString::number(std::fabs(v), 'f', decimales);
    QString ent = t.section(QLatin1Char('.'), 0, 0), dec = t.section(QLatin1Char('.'), 1, 1);
    // A mask without a 0 before the point hides a lone zero: 0.5 under "#.00" shows ".50". With
    // "0000" the next loop pads 7 to "0007".
    if (ent == QLatin1String("0") && minEnteros == 0) ent.clear();
    while (ent.size() < minEnteros) ent.prepend(QLatin1Char('0'));
    const QString sd = RutinasGenerales::SeparadorDecimal.isEmpty() ? QStringLiteral(".") : RutinasGenerales::SeparadorDecimal;
    QString sm = RutinasGenerales::SeparadorMiles.isEmpty() ? QStringLiteral(",") : RutinasGenerales::SeparadorMiles;
    // Equal separators would make the number ambiguous, so the thousands one gives way: a decimal
    // comma takes a point, anything else a comma.
    if (sm == sd) sm = sd == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    QString r = grupos ? Agrupa(ent, sm) : ent;
    if (decimales > 0) r += sd + dec;
    if (negativo && std::fabs(v) > 0) r.prepend(QLatin1Char('-'));
    return r;
}

} // namespace

// The type of the value is tested before the mask: dates first, then the empty format, text masks
// and number masks. Null or invalid values give empty text.
QString FormateaValorGrilla(const QVariant& valor, const QString& formato)
{
    if (valor.isNull() || !valor.isValid()) return {};
    const int t = valor.typeId();
    if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
        const QDateTime d = t == QMetaType::QDate ? QDateTime(valor.toDate(), QTime(0, 0)) : valor.toDateTime();
        QString f = formato.trimmed();
        // A date under no format, or under a number mask, gets the standard date form, with the
        // time added when it is not midnight.
        if (f.isEmpty() || f.contains(QLatin1Char('#')))
            return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                           : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // In these formats mm is the month and nn the minutes, while Qt uses MM and mm. The months
        // must be replaced first, or the minutes would become months too: "dd/mm/yyyy hh:nn" gives
        // "dd/MM/yyyy hh:mm".
        f.replace(QStringLiteral("mm"), QStringLiteral("MM")).replace(QStringLiteral("nn"), QStringLiteral("mm"));
        return d.toString(f);
    }
    if (formato.isEmpty()) {
        if (t == QMetaType::Double || t == QMetaType::Float) {
            // Written with ten decimals and then stripped of trailing zeros and a bare point: 12.5
            // stays "12.5" and 100 ends as "100", since stripping stops once the point is gone.
            QString s = QString::number(valor.toDouble(), 'f', 10);
            while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.')))) s.chop(1);
            if (!RutinasGenerales::SeparadorDecimal.isEmpty()) s.replace(QLatin1Char('.'), RutinasGenerales::SeparadorDecimal);
            return s;
        }
        return valor.toString();
    }
    if (formato.contains(QLatin1Char('&')) || formato.contains(QLatin1Char('@'))) {
        // text mask: "&" takes a character of the value, anything else is literal
        const QString v = valor.toString();
        if (!formato.contains(QLatin1Char('&'))) return v;
        QString r;
        int k = 0;
        for (const QChar ch : formato) {
            // "000112345678" under "&&&&-&&&&&&&&" gives "0001-12345678". A short value is filled
            // with blanks, and characters beyond the last & are not shown.
            if (ch == QLatin1Char('&')) r += k < v.size() ? v[k++] : QChar(QLatin1Char(' '));
            else r += ch;
        }
        return r.trimmed().isEmpty() ? v : r;
    }
    bool ok = false;
    const double d = valor.toString().toDouble(&ok);
    // Text that doesn't parse as a number is shown as it is. Booleans are let through because
    // their text never parses; they are formatted as -1 for true and 0 for false.
    if (!ok && t != QMetaType::Bool) return valor.toString();
    return NumeroConMascara(t == QMetaType::Bool ? (valor.toBool() ? -1 : 0) : d, formato);
}
