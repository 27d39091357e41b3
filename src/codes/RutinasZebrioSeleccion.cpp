/*
 * Turns selected list items, separated codes, single letters or a user's RUDITEMS rows into SQL
 * conditions, and changes selections and marks in lists. The condition builders first reduce their
 * input to a list of plain values, which one shared helper quotes and joins. They differ in what
 * an empty input gives, either an empty string or a condition meant to match nothing, so a caller
 * must know which one it uses before adding AND.
 */
#include "codes/RutinasZebrioSeleccion.h"

#include "codes/FilasParametros.h"
#include "data/Recordset.h"
#include "data/RutinasBaseDatosLiterales.h"
#include "data/Vb.h"
#include "platform/ControlesLista.h"

using RutinasBaseDatos::Comillas;
using Vb::Mid;
using Vb::Trim;

namespace RutinasZebrio {

namespace {

// Each value gets the prefix inside its literal: values 01 and 02 with prefix SI261 give column IN
// ('SI26101','SI26102'). No values give an empty string, never an empty pair of brackets, which
// SQL would reject. Duplicates are kept, as they do not change the result.
QString CondicionValores(const QStringList& valores, const QString& columna, const QString& prefijo)
{
    QString r;
    for (const QString& v : valores) {
        r += r.isEmpty() ? columna + QStringLiteral(" IN (") : QStringLiteral(",");
        r += Comillas(prefijo + v);
    }
    if (!r.isEmpty()) r += QLatin1Char(')');
    return r;
}

QString CodigoItem(const QWidget* lista, int i)
{
    return Trim(Vb::Left(Controles::TextoItem(lista, i), 2));
}

QString CondicionUsuario(const QString& sql, const QString& columna, const QString& prefijo)
{
    // Only the first column of the query is read, so it must be the code. Rows are joined with ";"
    // because ArmaCondicionIn splits on it and drops blank codes.
    QString lista;
    Recordset rs;
    if (FilasParametros::Abrir(rs, sql))
        for (; !rs.Eof(); rs.MoveNext()) lista += Trim(rs.Field(0).toString()) + QLatin1Char(';');
    rs.Close();
    QString r = ArmaCondicionIn(lista, columna, prefijo);
    // Without this a user with no rows would yield an empty condition, and a query built from it
    // would lose its filter instead of finding nothing.
    if (r.isEmpty()) r = columna + QStringLiteral(" IN ('xz')");
    return r;
}

} // namespace

QString ArmaCondicionIn(const QString& lista, const QString& columna, const QString& prefijo)
{
    // Blank parts are dropped, so a closing ";" is harmless: "01; 02;" gives the two values 01 and
    // 02.
    QStringList valores;
    for (const QString& parte : lista.split(QLatin1Char(';')))
        if (!Trim(parte).isEmpty()) valores << Trim(parte);
    return CondicionValores(valores, columna, prefijo);
}

QString ArmaCondicionInLetras(const QString& letras, const QString& columna, const QString& prefijo)
{
    QStringList valores;
    for (const QChar c : letras)
        if (c != QLatin1Char(' ')) valores << QString(c);
    return CondicionValores(valores, columna, prefijo);
}

QString ArmaCondicionSeleccion(const QWidget* lista, const QString& columna, const QString& prefijo)
{
    QStringList valores;
    for (int i = 0; i < Controles::CantidadItems(lista); ++i)
        if (Controles::ItemMarcado(lista, i)) valores << CodigoItem(lista, i);
    // Here an empty selection must still filter, unlike in CondicionSeleccionLista, which returns
    // an empty string for it.
    if (valores.isEmpty()) return columna + QLatin1Char('=') + Comillas(prefijo + QStringLiteral(".."));
    if (valores.size() == 1) return columna + QLatin1Char('=') + Comillas(prefijo + valores.first());
    return CondicionValores(valores, columna, prefijo);
}

QString TextoSeleccion(const QWidget* lista)
{
    QStringList codigos;
    const int n = Controles::CantidadItems(lista);
    for (int i = 0; i < n; ++i)
        if (Controles::ItemMarcado(lista, i)) codigos << CodigoItem(lista, i);
    if (codigos.size() == n) return QStringLiteral("Todos");
    return codigos.join(QLatin1Char('-'));
}

QString CodigosSeleccionados(const QWidget* lista)
{
    QString r;
    // Padding to two characters keeps the string cuttable by position: a one-letter code "A" goes
    // in as "A" and a blank.
    for (int i = 0; i < Controles::CantidadItems(lista); ++i)
        if (Controles::ItemMarcado(lista, i)) r += Vb::Fijo(Vb::Left(Controles::TextoItem(lista, i), 2), 2);
    return r;
}

void InvierteSeleccion(QWidget* lista, qint16 modo)
{
    const int n = Controles::CantidadItems(lista);
    if (n == 0) return;
    const int actual = Controles::IndiceSeleccionado(lista);
    // The current item's state is read once, before the loop changes it, and its opposite is given
    // to every affected item. Items are not toggled one by one: if the current one is selected and
    // the others are not, all end up unselected.
    const bool estado = Controles::ItemMarcado(lista, actual);
    QString tipo;
    if (modo == 1) {
        const QString t = Controles::TextoItem(lista, actual);
        // The kind is taken only from a text shaped like "01-FA-Name", with dashes at positions 3
        // and 6, which gives FA. For any other shape the kind stays empty and mode 1 changes the
        // whole list.
        if (Mid(t, 3, 1) == QLatin1String("-") && Mid(t, 6, 1) == QLatin1String("-")) tipo = Mid(t, 4, 2);
    }
    for (int i = 0; i < n; ++i)
        if (modo != 1 || tipo.isEmpty() || Mid(Controles::TextoItem(lista, i), 4, 2) == tipo)
            Controles::MarcarItem(lista, i, !estado);
    Controles::Seleccionar(lista, 0);
}

void InvierteMarcasLista(QWidget* lista)
{
    const int n = Controles::CantidadItems(lista);
    if (n == 0) return;
    // Read before the loop, because the loop also changes the current row.
    const bool marca = Controles::ItemTildado(lista, Controles::IndiceSeleccionado(lista));
    for (int i = 0; i < n; ++i) Controles::TildarItem(lista, i, !marca);
}

QString CondicionDepartamentosUsuario(const QString& usuario, const QString& columna, const QString& prefijo)
{
    return CondicionUsuario(QStringLiteral("SELECT RUDITEMS.DEPARTAMENTO FROM RUDITEMS WHERE RUDITEMS.USUARIO=")
                                + Comillas(usuario)
                                + QStringLiteral(" GROUP BY RUDITEMS.DEPARTAMENTO ORDER BY RUDITEMS.DEPARTAMENTO"),
                            columna, prefijo);
}

QString CondicionSectoresUsuario(const QString& usuario, const QString& columna, const QString& prefijo)
{
    return CondicionUsuario(QStringLiteral("SELECT RUDITEMS.SECTOR FROM RUDITEMS WHERE RUDITEMS.USUARIO=")
                                + Comillas(Trim(usuario))
                                + QStringLiteral(" GROUP BY RUDITEMS.SECTOR ORDER BY RUDITEMS.SECTOR"),
                            columna, prefijo);
}

void SeleccionaTextoCombo(QWidget* combo, const QString& valor)
{
    const int n = Controles::CantidadItems(combo);
    const QString buscado = Trim(valor);
    if (n == 0 || buscado.isEmpty()) return;
    // The match is exact and case-sensitive, and the first equal item wins. Only the value sought
    // is trimmed, not the item text.
    for (int i = 0; i < n; ++i)
        if (Controles::TextoItem(combo, i) == buscado) {
            Controles::Seleccionar(combo, i);
            return;
        }
    // no item has that text: the selection stays
}

void MarcaItemsCombo(QWidget* combo, const MatrizTexto& tabla)
{
    const int anterior = Controles::IndiceSeleccionado(combo);
    for (int i = 0; i < Controles::CantidadItems(combo); ++i) {
        const QString texto = Controles::TextoItem(combo, i);
        QString limpio = texto;
        // An old mark is taken off before the test, so repeated calls neither add a second "*" nor
        // leave one on a code no longer in the table.
        if (Mid(limpio, 4, 1) == QLatin1String("*")) limpio.remove(3, 1);
        QString r = limpio;
        for (int f = 0; f <= tabla.UBoundFilas(); ++f)
            if (tabla(0, f) == Vb::Left(limpio, 2)) {
                // The mark goes after the code and its separator: "01;Name" becomes "01;*Name".
                r = Vb::Left(limpio, 3) + QLatin1Char('*') + Mid(limpio, 4);
                break;
            }
        if (r != texto) Controles::PonerTextoItem(combo, i, r);
    }
    // Rewriting item texts may move the current index, so the one saved at the start is put back
    // if it differs.
    if (anterior != Controles::IndiceSeleccionado(combo)) Controles::Seleccionar(combo, anterior);
}

QString CondicionSeleccionLista(const QWidget* lista, const QString& columna, qint16 largoCodigo)
{
    QStringList valores;
    for (int i = 0; i < Controles::CantidadItems(lista); ++i)
        if (Controles::ItemMarcado(lista, i)) valores << Trim(Vb::Left(Controles::TextoItem(lista, i), largoCodigo));
    if (valores.size() == 1) return columna + QLatin1Char('=') + Comillas(valores.first());
    return CondicionValores(valores, columna, QString());
}

} // namespace RutinasZebrio
