/*
 * Reads and sets form controls through the Controles layer: progress bars, spin ranges, text
 * selection and limits, list choices and help texts, plus a timed wait. No state is kept here; bar
 * values and selections live in the widgets. Where a control's kind matters, Controles is asked
 * first and a control of another kind is left alone. IniciaProgreso sets the range that
 * AvanzaProgreso then steps through, while ActualizaBarraProgreso writes a percentage into
 * whatever range the bar has.
 */
#include "data/RutinasGeneralesControles.h"

#include "data/Vb.h"
#include "platform/ControlesFormulario.h"
#include "platform/ControlesLista.h"
#include "platform/Interfaz.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace RutinasZebrio {

void ActualizaBarraProgreso(QWidget* barra, qint32 total, qint32 hecho)
{
    int minimo = 0, maximo = 0, valor = 0;
    if (!Controles::Progreso(barra, minimo, maximo, valor)) return;
    // Rounded down, so 2 of 3 gives 66 and 100 appears only when the work is complete. A total of
    // 0 or less gives 0 instead of a division by zero.
    const int porcentaje = total > 0 ? static_cast<int>(std::floor(static_cast<double>(hecho) / total * 100.0)) : 0;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    Controles::PonerValorProgreso(barra, std::clamp(porcentaje, minimo, std::max(minimo, maximo)));
}

} // namespace RutinasZebrio

namespace RutinasGenerales {

void IniciaProgreso(QWidget* barra, qint32 maximo)
{
    int minimo = 0, actual = 0, valor = 0;
    if (!Controles::Progreso(barra, minimo, actual, valor)) return;
    // With nothing to count, the maximum becomes one above the minimum so that the range is never
    // empty.
    Controles::PonerMaximoProgreso(barra, maximo > 0 ? maximo : minimo + 1);
    Controles::PonerValorProgreso(barra, 0);
}

void AvanzaProgreso(QWidget* barra, qint16 paso)
{
    int minimo = 0, maximo = 0, valor = 0;
    if (!Controles::Progreso(barra, minimo, maximo, valor)) return;
    const qint64 nuevo = static_cast<qint64>(valor) + paso;
    // A step past the maximum is ignored, not cut to fit: at 95 of 100, a step of 10 leaves 95 and
    // a step of 5 gives 100. The 64-bit sum cannot overflow.
    if (nuevo <= maximo) Controles::PonerValorProgreso(barra, static_cast<int>(nuevo));
}

qint16 ControlaRangoSpin(QWidget* spin, const QString& valor, bool usaValorActual)
{
    int minimo = 0, maximo = 0, actual = 0;
    if (!Controles::RangoSpin(spin, minimo, maximo, actual)) return 0;
    const double n = std::round(Vb::Val(valor));
    // The range is tested on the double before narrowing, so a huge number cannot wrap into range,
    // and the negated form also rejects NaN. The result is only returned; the spin itself is not
    // changed.
    if (!(n >= minimo && n <= maximo)) return static_cast<qint16>(usaValorActual ? actual : minimo);
    return static_cast<qint16>(n);
}

void SeleccionaTexto(QWidget* texto)
{
    const int largo = static_cast<int>(Vb::Trim(Controles::TextoLineas(texto)).size());
    if (Controles::SeleccionarInicio(texto, largo)) Interfaz::DoEvents();
}

bool ControlaLineasTexto(QWidget* texto, const QString& titulo, qint16 maximoLineas, qint16 maximoCaracteres)
{
    return ControlaLineasTexto(Controles::TextoLineas(texto), titulo, maximoLineas, maximoCaracteres);
}

bool ControlaLineasTexto(const QString& texto, const QString& titulo, qint16 maximoLineas, qint16 maximoCaracteres)
{
    const QStringList lineas = texto.split(QStringLiteral("\r\n"));
    // Lines, not line breaks: "a", "b", "c", "d" is four lines with or
    // without a break after the last one.
    qsizetype cantidad = lineas.size();
    // "a\r\nb\r\n" splits into three parts and counts as two lines. Empty text counts as one.
    if (cantidad > 1 && lineas.last().isEmpty()) --cantidad;
    bool bien = true;
    if (maximoLineas > 0 && maximoLineas < cantidad) {
        Interfaz::MsgBox(QStringLiteral("El campo ") + titulo + QStringLiteral(" NO puede tener mas de ")
                             + QString::number(maximoLineas) + QStringLiteral(" lineas."),
                         Interfaz::vbInformation, titulo);
        bien = false;
    }
    // Checked even after too many lines were found, so both messages can appear. The first
    // overlong line ends the check; a limit of 0 or less turns it off.
    if (maximoCaracteres > 0) {
        for (const QString& l : lineas) {
            if (l.size() > maximoCaracteres) {
                Interfaz::MsgBox(QStringLiteral("El campo ") + titulo + QStringLiteral(" NO puede tener mas de ")
                                     + QString::number(maximoCaracteres) + QStringLiteral(" caracteres por linea."),
                                 Interfaz::vbInformation, titulo);
                return false;
            }
        }
    }
    return bien;
}

void AsignaValorLista(QWidget* lista, const QString& texto)
{
    if (!Controles::EsLista(lista)) return;
    const int cantidad = Controles::CantidadItems(lista);
    int i = 0;
    while (i < cantidad && Controles::TextoItem(lista, i) != texto) ++i;
    Controles::Seleccionar(lista, i < cantidad ? i : -1);
    // A text that is not in the list falls back to the first item, unlike SeleccionaCodigoLista,
    // which leaves nothing selected.
    if (Controles::IndiceSeleccionado(lista) < 0 && cantidad > 0) Controles::Seleccionar(lista, 0);
}

void SeleccionaCodigoLista(QWidget* lista, const QString& codigo)
{
    if (!Controles::EsLista(lista)) return;
    const bool primero = Controles::Propiedad(lista, "CodigoPrimero").toBool();
    auto coincide = [&](const QString& item) {
        // The ";" is part of the comparison so that only whole codes match: code "12" finds
        // "Caja;12" but not "Caja;112". The CodigoPrimero property tells that the code stands
        // before the text.
        return primero ? item.startsWith(codigo + QLatin1Char(';')) : item.endsWith(QLatin1Char(';') + codigo);
    };
    const int cantidad = Controles::CantidadItems(lista);
    int i = 0;
    while (i < cantidad && !coincide(Controles::TextoItem(lista, i))) ++i;
    Controles::Seleccionar(lista, i < cantidad ? i : -1);
}

void AyudaBusqueda(const QString& tipo, QWidget* control)
{
    if (!control) return;
    QString quien;
    if (tipo == QLatin1String("C")) quien = QStringLiteral("los Clientes");
    else if (tipo == QLatin1String("P")) quien = QStringLiteral("los Proveedores");
    else if (tipo == QLatin1String("A")) quien = QStringLiteral("los Artículos");
    else if (tipo == QLatin1String("I")) quien = QStringLiteral("las Imputaciones");
    else return;
    Controles::PonerAyuda(control, QStringLiteral("Haga clic en el botón secundario para ver ") + quien
                                       + QStringLiteral(" o use el * para la búsqueda rápida"));
}

bool FormularioCargado(const QString& nombre) { return Controles::FormularioAbierto(nombre); }

void Espera(qint16 segundos)
{
    QElapsedTimer t;
    t.start();
    const qint64 limite = static_cast<qint64>(segundos) * 1000;
    // Events are handled at least once, even for 0 or negative seconds. Handlers can run during
    // the wait, so callers must expect the form to change meanwhile; the short sleep keeps the
    // loop from occupying the processor.
    do {
        Interfaz::DoEvents();
        if (t.elapsed() < limite) QThread::msleep(10);
    } while (t.elapsed() < limite);
}

} // namespace RutinasGenerales
